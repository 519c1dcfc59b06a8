#include "TarvelDialogs/PublishPageImages.h"

#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "Dialogs/Alerts.h"
#include "Utility/Localizer.h"
#include "nubraui/controls/ColorControls.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;

PublishPageFormatSizeView::~PublishPageFormatSizeView()
{
    PublishPageFormatSizeView::DetachControls();
}

model::PublishPageFormatSizeModel* PublishPageFormatSizeView::SizeModel() const
{
    return dynamic_cast<model::PublishPageFormatSizeModel*>(m_model);
}

void PublishPageFormatSizeView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    FileBrowsePageView::InitControls(container);
    if (!container)
        return;
    const auto& engine = container->GetEngine();
    using nubraardwynilsk::GetUINodeAs;
    m_width = GetUINodeAs<UI_HotTextNumber>(engine, "UI_PUB_WIDTH");
    m_height = GetUINodeAs<UI_HotTextNumber>(engine, "UI_PUB_HEIGHT");
    m_widthLabel = GetUINodeAs<UI_StaticText>(engine, "UI_PUB_WIDTH_label");
    m_heightLabel = GetUINodeAs<UI_StaticText>(engine, "UI_PUB_HEIGHT_label");
    m_matchMovie = GetUINodeAs<UI_Checkbox>(engine, "UI_PUB_MATCH_MOVIE");
    int minimum = 0, maximum = 0;
    GetDimRange(minimum, maximum);
    SetDimMinMaxValue(minimum, maximum);
    PushDataToControls();
}

void PublishPageFormatSizeView::ConnectControls()
{
    FileBrowsePageView::ConnectControls();
    if (m_width)
        m_width->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnWidthChanged(message); });
    if (m_height)
        m_height->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnHeightChanged(message); });
    if (m_matchMovie)
        m_matchMovie->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnMatchMovieChecked(message); });
}

void PublishPageFormatSizeView::DetachControls()
{
    FileBrowsePageView::DetachControls();
    m_width.reset();
    m_height.reset();
    m_widthLabel.reset();
    m_heightLabel.reset();
    m_matchMovie.reset();
}

void PublishPageFormatSizeView::UpdateControls(bool all)
{
    // A profile switch reloads the model: show what it holds.
    if (all)
        PushDataToControls();
}

void PublishPageFormatSizeView::PushDataToControls()
{
    if (SizeModel() && m_matchMovie)
        m_matchMovie->SetValue(SizeModel()->m_matchMovie ? 1 : 0);
    const std::u16string pixels = LoadLocalizedText("$$$/IDS_PIXELS_POSTFIX=px");
    for (const auto& field : {m_width, m_height})
        if (field)
            field->SetUnitLabel(u" " + pixels);
    UpdateHeightWidth();
}

void PublishPageFormatSizeView::UpdateHeightWidth()
{
    model::PublishPageFormatSizeModel* model = SizeModel();
    if (!model)
        return;
    if (m_width)
        m_width->SetNumber(model->m_width);
    if (m_height)
        m_height->SetNumber(model->m_height);
    const bool editable = !model->m_matchMovie;
    for (const auto& field : {m_width, m_height})
        if (field)
            field->SetEnabled(editable);
    for (const auto& label : {m_widthLabel, m_heightLabel})
        if (label)
            label->SetEnabled(editable);
}

void PublishPageFormatSizeView::OnWidthChanged(UI_ControlChangedMessage* message)
{
    if (model::PublishPageFormatSizeModel* model = SizeModel()) {
        model->m_width = static_cast<int>(std::trunc(message ? message->value : m_width->GetNumber()));
        model->SyncWidthToProperties();
    }
}

void PublishPageFormatSizeView::OnHeightChanged(UI_ControlChangedMessage* message)
{
    if (model::PublishPageFormatSizeModel* model = SizeModel()) {
        model->m_height = static_cast<int>(std::trunc(message ? message->value : m_height->GetNumber()));
        model->SyncHeightToProperties();
    }
}

void PublishPageFormatSizeView::OnMatchMovieChecked(UI_ControlChangedMessage* message)
{
    model::PublishPageFormatSizeModel* model = SizeModel();
    if (!model || !m_matchMovie)
        return;
    model->m_matchMovie = m_matchMovie->GetValue() != 0;
    if (model->m_matchMovie) {
        CSketchView* view = sketch_controller::GetActiveSketchView();
        const CSketchDoc* document = view && view->GetDocument() ? view->GetDocument() : model->m_document;
        if (document)
            CPubImageProperties::GetStageSize(document, model->m_width, model->m_height);
    }
    UpdateHeightWidth();
    model->SyncDimToProperties();
}

void PublishPageFormatSizeView::SetDimMinMaxValue(int minimum, int maximum)
{
    for (const auto& field : {m_width, m_height})
        if (field) {
            field->SetMinimum(minimum);
            field->SetMaximum(maximum);
            field->SetDecimalPlaces(0);
        }
}

} // namespace tarvel::dialogs
