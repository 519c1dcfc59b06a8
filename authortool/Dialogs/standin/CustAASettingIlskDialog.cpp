/*
 * Edits two numbers of a text's anti-aliasing and applies them to that text as one undoable step.
 * The model copies the current values from the text model, the field callbacks overwrite them as
 * the user types, and ValidateAndApply limits them, applies the style and stores the result back
 * in the text model. The model and dialog hold plain pointers, so the view and the text have to
 * outlive the modal run.
 */
#include "Dialogs/standin/CustAASettingIlskDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "TarvelPanels/TarvelPIText.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

namespace {

constexpr int kEditCustomRendering = 94;

} // namespace

CustAASettingModel::CustAASettingModel(CSketchView* view, PITextModel* text)
    : DialogModel(view ? view->GetDocument() : nullptr, view), m_text(text)
{
    if (m_text) {
        m_thickness = m_text->antiAliasParms.thickness;
        m_sharpness = m_text->antiAliasParms.sharpness;
    }
}

bool CustAASettingModel::ValidateAndApply()
{
    // This has to come before the clamping: comparisons with NaN are false, so std::clamp would
    // hand it through unchanged. FieldNumber already keeps such values out, which leaves those
    // copied from the text in the constructor.
    if (!std::isfinite(m_thickness) || !std::isfinite(m_sharpness))
        return false;
    // A thickness of 250 becomes 200 and a sharpness of -500 becomes -400. The limited values stay
    // in the model even if there is no page to apply them to.
    m_thickness = std::clamp(m_thickness, -kThicknessLimit, kThicknessLimit);
    m_sharpness = std::clamp(m_sharpness, -kSharpnessLimit, kSharpnessLimit);
    // Having nothing to apply to counts as accepted rather than as a bad entry.
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    if (!page || !m_text)
        return true;
    CTextStyle style;
    // The defaults only fill the rest of the style; the mask given to ApplyStyle names just the
    // two fields set below.
    style.SetDefault(true);
    style.aliasText = 0;
    style.antiAlias = VArovezuParms(2, static_cast<float>(m_thickness), static_cast<float>(m_sharpness));
    TransactionDescriptor descriptor(kEditCustomRendering);
    descriptor.SetArguments(3, CString(u"customThicknessSharpness"), m_thickness, m_sharpness);
    TryAsUndoStep(page, descriptor, [&] {
        m_text->ApplyStyle(style, CTextStyle::kAliasText | CTextStyle::kAntiAlias, false, true);
        m_text->SetEditTextFlag(CPicText::kDeviceFonts, false);
    });
    // The constructor reads its starting values from here, so the next dialog for this text begins
    // with what was just applied.
    m_text->antiAliasParms = style.antiAlias;
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// Reads the number at the start of the field and writes it out only on success. "abc" and an empty
// text are refused, and so is "1e999", which overflows to infinity; "12 pt" gives 12. The field
// must not be null.
bool FieldNumber(const UI_TextEditP& field, double& value)
{
    CString text;
    utils::GetStringValue(*field, text);
    const std::string s = text.ToUtf8();
    char* end = nullptr;
    const double parsed = std::strtod(s.c_str(), &end);
    if (s.empty() || end == s.c_str() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Rounds to two decimals, then trims what to_string pads: 12.5 goes from "12.500000" to "12.5",
// and 200 from "200.000000" to "200." to "200". The point stops the loop, so the zeros of 200
// itself survive.
CString NumberText(double value)
{
    std::string s = std::to_string(std::round(value * 100) / 100);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return CString(s.c_str());
}

} // namespace

void CustAASettingIlskDialog::InitControls()
{
    m_thickness = GetNode<UI_TextEdit>("UI_THICKNESS");
    m_sharpness = GetNode<UI_TextEdit>("UI_SHARPNESS");
    if (m_thickness)
        utils::SetStringValue(*m_thickness, NumberText(m_model->m_thickness));
    if (m_sharpness)
        utils::SetStringValue(*m_sharpness, NumberText(m_model->m_sharpness));
}

void CustAASettingIlskDialog::ConnectControls()
{
    // A text that is no number leaves the value as it was.
    if (m_thickness)
        m_thickness->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            FieldNumber(m_thickness, m_model->m_thickness);
        });
    if (m_sharpness)
        m_sharpness->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            FieldNumber(m_sharpness, m_model->m_sharpness);
        });
}

int DoCustAASettingIlskDialog(CSketchView* view, PITextModel* text)
{
    if (!view || !text)
        return 2;
    auto model = std::make_unique<model::CustAASettingModel>(view, text);
    auto dialog = std::make_unique<CustAASettingIlskDialog>(model.get());
    dialog->Launch(u"CustAASetting", u"", nullptr);
    const bool ok = dialog->GetResponse() == 1;
    // The dialog goes first because it holds a plain pointer to the model.
    dialog.reset();
    model.reset();
    return ok ? 1 : 2;
}

} // namespace tarvel::dialogs
