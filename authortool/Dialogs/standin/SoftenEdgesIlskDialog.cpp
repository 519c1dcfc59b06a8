#include "Dialogs/standin/SoftenEdgesIlskDialog.h"

#include <string>

#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "Preferences/KSPreferences.h"

namespace tarvel::model {

namespace {

constexpr const char16_t* kSection = u"Soften Edges";
constexpr int kTwipsPerPixel = 20;

CString NumberText(int value)
{
    return CString::FromUtf8(std::to_string(value));
}

} // namespace

SoftenEdgesModel::SoftenEdgesModel(CSketchDoc* document) : DialogModel(document)
{
    using kestoprocore::KSPreferences;
    m_expand = KSPreferences::GetProfileInt(kSection, u"Expand", 0) != 0;
    m_stepsText = NumberText(KSPreferences::GetProfileInt(kSection, u"Steps", 4));
    m_distanceText = NumberText(KSPreferences::GetProfileInt(kSection, u"Distance", 80) / kTwipsPerPixel);
}

bool SoftenEdgesModel::ValidateAndApply()
{
    int pixels = 0;
    int steps = 0;
    if (!utils::ParseWholeNumber(m_distanceText, 0, 10000, pixels) || !utils::ParseWholeNumber(m_stepsText, 1, 10000, steps))
        return false;
    using kestoprocore::KSPreferences;
    KSPreferences::WriteProfileInt(kSection, u"Expand", m_expand ? 1 : 0);
    KSPreferences::WriteProfileInt(kSection, u"Steps", steps);
    KSPreferences::WriteProfileInt(kSection, u"Distance", pixels * kTwipsPerPixel);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void SoftenEdgesIlskDialog::InitControls()
{
    m_distance = GetNode<UI_TextEdit>("UI_DISTANCE");
    m_steps = GetNode<UI_TextEdit>("UI_STEPS");
    m_direction = GetNode<UI_Popup>("UI_DIRECTION");
    if (m_distance)
        utils::SetStringValue(*m_distance, m_model->m_distanceText);
    if (m_steps)
        utils::SetStringValue(*m_steps, m_model->m_stepsText);
    if (m_direction)
        m_direction->SetValue(m_model->m_expand ? 1.0 : 0.0);
}

void SoftenEdgesIlskDialog::ConnectControls()
{
    if (m_distance)
        m_distance->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_distance, m_model->m_distanceText); });
    if (m_steps)
        m_steps->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_steps, m_model->m_stepsText); });
    if (m_direction)
        m_direction->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_expand = m_direction->GetValue() >= 0.5; });
}

int DoSoftenEdgesIlskDialog(CSketchDoc* document)
{
    auto model = std::make_unique<model::SoftenEdgesModel>(document);
    auto dialog = std::make_unique<SoftenEdgesIlskDialog>(model.get());
    dialog->Launch(u"SoftenEdges", u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
