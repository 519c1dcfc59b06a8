/*
 * Drives the custom anti-aliasing dialog: the model finds the starting thickness and sharpness,
 * opens an edit step on the page and rewrites that step when a value changes. A field's handler
 * stores its number in aaSettings and calls DisplayResult, which runs ApplyStyle and then shows
 * the two strings it left behind. The pointer page stands for the open step: while it is set, an
 * abort or an end is still owed, and once it is null the document is left alone. The flag applying
 * blocks ApplyStyle, both against re-entry and after a cancelled dialog.
 */
#include "TarvelPanels/CustAASettingIlskDialog.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/NumberFieldFactories.h"
#include "JavaScript/Interp/JSDeferClose.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/TarvelPIText.h"
#include "Utility/CStringZ.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

using kestoprocore::KSPreferences;

namespace {

// Kept in each custom text's antiAlias.mode and in the "Anti-Aliasing Mode" preference, so another
// value here would no longer match what is stored.
constexpr int kCustomMode = 2;

// The first glyph's style stands for the whole text. Text without glyphs uses style 0, and so does
// a glyph whose index is out of range: with 2 styles, index 5 gives styles[0]. Null means no text
// or no styles.
const CTextStyle* FirstRunStyle(const CPicText* text)
{
    if (!text || text->styles.empty())
        return nullptr;
    const size_t index = text->nGlyphs > 0 ? static_cast<size_t>(text->glyphs[0].styleIndex) : 0;
    return index < text->styles.size() ? &text->styles[index] : &text->styles[0];
}

bool IsCustom(const CPicText* text)
{
    const CTextStyle* style = FirstRunStyle(text);
    return style && style->antiAlias.mode == kCustomMode;
}

// At least one and at most six digits after the point.
CString Decimal(float value)
{
    // The longest float needs 47 characters here (sign, 39 digits, point, 6 decimals), so 64
    // cannot truncate it.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(value));
    std::string text = buffer;
    const size_t point = text.find('.');
    // Trailing zeros go, but the digit right after the point stays: "0.250000" becomes "0.25" and
    // "2.000000" becomes "2.0".
    if (point != std::string::npos)
        while (text.size() > point + 2 && text.back() == '0')
            text.pop_back();
    return CString::FromUtf8(text);
}

} // namespace

// The view may be null: the document is then null too, the values come from the preferences and no
// step is opened.
CustAASettingIlskDialogModel::CustAASettingIlskDialogModel(CSketchView* view, PITextModel* model)
    : DialogModel(view ? view->GetDocument() : nullptr, view), textModel(model)
{
    Initialize();
}

// Sets aaSettings and, when a text is found, sampleText. The two can come from different places: a
// text without the custom mode still serves as the sample for the cut-offs while the preferences
// supply the numbers.
void CustAASettingIlskDialogModel::GetCurrentSettings()
{
    const auto fromPreferences = [this] {
        aaSettings.thickness = KSPreferences::GetProfileFloat(kTextFontPanelSection, u"Anti-Aliasing Thickness", 0.0f);
        aaSettings.sharpness = KSPreferences::GetProfileFloat(kTextFontPanelSection, u"Anti-Aliasing Sharpness", 0.0f);
    };
    const auto take = [this](const CPicText* text) {
        // Call this only after IsCustom was true for the text; that rules out the null style,
        // which is not checked here.
        const CTextStyle* style = FirstRunStyle(text);
        aaSettings.thickness = style->antiAlias.thickness;
        aaSettings.sharpness = style->antiAlias.sharpness;
    };
    if (!m_view) {
        fromPreferences();
        return;
    }
    if (CPicObj* active = m_view->ActiveText(); active && active->IsPicText()) {
        sampleText = static_cast<CPicText*>(active);
        if (IsCustom(sampleText))
            take(sampleText);
        else
            fromPreferences();
        return;
    }
    // The first selected text is the sample only until a custom one turns up. With A plain and B
    // custom at 50 and -20, sampleText ends as B with 50 and -20; with neither custom it stays A
    // and the preferences give both values.
    CViewParentIter frames(m_view, 1, nullptr);
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
            if (!object->IsSelected() || !object->IsPicText())
                continue;
            auto* text = static_cast<CPicText*>(object);
            if (!sampleText)
                sampleText = text;
            if (IsCustom(text)) {
                sampleText = text;
                take(text);
                return;
            }
        }
    fromPreferences();
}

// The descriptor carries the values themselves, so a changed value needs a new step; ApplyStyle
// therefore aborts and begins again rather than continuing the old one.
TransactionDescriptor CustAASettingIlskDialogModel::GenTransDesc() const
{
    TransactionDescriptor descriptor(kEditType);
    descriptor.SetArguments(3, CString(u"customThicknessSharpness"), static_cast<double>(aaSettings.thickness),
                            static_cast<double>(aaSettings.sharpness));
    return descriptor;
}

void CustAASettingIlskDialogModel::Initialize()
{
    GetCurrentSettings();
    if (!m_view)
        return;
    page = m_view->GetPage();
    if (!page)
        return;
    try {
        // A script cannot close the document while the step is open.
        JSDeferClose guard(m_document);
        transactionID = page->BeginTransaction(CDocumentPage::kTransEdit, GenTransDesc());
    } catch (CException* e) {
        // Exceptions may be thrown as pointers or as objects, hence the two handlers. With page
        // cleared, later previews only update the strings.
        page->AbortTransaction(e);
        page = nullptr;
    } catch (CException& e) {
        page->AbortTransaction(&e);
        page = nullptr;
    }
}

void CustAASettingIlskDialogModel::UpdateStrings(float inside, float outside)
{
    // The cut-offs also stay 0 when there is no sample style to compute them from. A single zero
    // is shown as "0.0".
    if (inside == 0 && outside == 0) {
        insideText = outsideText = CString(u"---");
        return;
    }
    insideText = Decimal(inside);
    outsideText = Decimal(outside);
}

bool CustAASettingIlskDialogModel::ApplyStyle()
{
    if (applying)
        return false;
    applying = true;
    // Resets the flag on every way out, a thrown exception included; left true, it would block
    // later previews and OK.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{applying};
    float inside = 0;
    float outside = 0;
    if (const CTextStyle* style = FirstRunStyle(sampleText))
        VArovezuParms::CalcInsideOutside(style, aaSettings.thickness, aaSettings.sharpness, inside, outside);
    UpdateStrings(inside, outside);
    CTextStyle style;
    style.SetDefault(true);
    // The flags passed to the text model's ApplyStyle name just the two fields set here, apart
    // from the defaults.
    style.aliasText = 0;
    style.antiAlias = VArovezuParms(kCustomMode, aaSettings.thickness, aaSettings.sharpness);
    if (page) {
        // Dropping the previous preview first keeps a single step: after 10, 20 and 30, only the
        // change to 30 is left to undo. The new ID must be stored, because ValidateAndApply ends
        // the step by it.
        page->AbortTransaction(nullptr);
        transactionID = page->BeginTransaction(CDocumentPage::kTransEdit, GenTransDesc());
        if (textModel) {
            textModel->ApplyStyle(style, CTextStyle::kAliasText | CTextStyle::kAntiAlias, false, true);
            textModel->SetEditTextFlag(CPicText::kDeviceFonts, false);
            if (IStagePlayer* player = m_view ? m_view->GetStagePlayer(false) : nullptr)
                player->ForceRefresh(false);
            if (m_view)
                m_view->InvalidateDocRect(nullptr, false, false);
        }
    }
    return true;
}

bool CustAASettingIlskDialogModel::ValidateAndApply()
{
    if (!ApplyStyle())
        return false;
    if (page) {
        page->EndTransaction(transactionID);
        // The step is now closed, so a later ApplyStyle must not find a page to abort.
        page = nullptr;
    }
    // Reached without a page too, so the values become the defaults even when no text could be
    // edited.
    KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Use Device Fonts", 0);
    KSPreferences::WriteProfileInt(kTextFontPanelSection, u"Small Text", 0);
    KSPreferences::WriteProfileInt(kTextFontPanelSection, u"Anti-Aliasing Mode", kCustomMode);
    KSPreferences::WriteProfileFloat(kTextFontPanelSection, u"Anti-Aliasing Thickness", aaSettings.thickness);
    KSPreferences::WriteProfileFloat(kTextFontPanelSection, u"Anti-Aliasing Sharpness", aaSettings.sharpness);
    if (textModel)
        textModel->antiAliasParms = VArovezuParms(kCustomMode, aaSettings.thickness, aaSettings.sharpness);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

CustAASettingIlskDialog::~CustAASettingIlskDialog() = default;

void CustAASettingIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    AddNumberFieldFactories(map);
}

void CustAASettingIlskDialog::InitControls()
{
    m_thickness = GetNode<UI_HotTextNumber>("UI_THICKNESS");
    m_sharpness = GetNode<UI_HotTextNumber>("UI_SHARPNESS");
    m_inside = GetNode<UI_StaticText>("UI_DISPLAY_INSIDE");
    m_outside = GetNode<UI_StaticText>("UI_DISPLAY_OUTSIDE");
    // The clamp flag relies on the limits set below: -200 to 200 for thickness, -400 to 400 for
    // sharpness. A control absent from the layout is skipped.
    const auto setUp = [](UI_HotTextNumber* field, double limit, double value, const char* tip) {
        if (!field)
            return;
        field->SetFormatFlags(UI_HotTextNumber::kFormatClampToRange);
        field->SetDecimalPlaces(2);
        field->SetMinimum(-limit);
        field->SetMaximum(limit);
        field->SetNumber(value);
        CStringZ text;
        text.LoadString(tip);
        field->SetToolTip(text.Str());
    };
    setUp(m_thickness.get(), model::CustAASettingIlskDialogModel::kThicknessLimit, m_model->aaSettings.thickness,
          "$$$/CustAASettingIlskDialog/InlineNumber/Thickness=Thickness");
    setUp(m_sharpness.get(), model::CustAASettingIlskDialogModel::kSharpnessLimit, m_model->aaSettings.sharpness,
          "$$$/CustAASettingIlskDialog/InlineNumber/Sharpness=Sharpness");
    // Runs the first preview before any value is changed, so the text takes the custom mode as
    // soon as the controls are set up.
    DisplayResult();
}

void CustAASettingIlskDialog::ConnectControls()
{
    if (m_thickness)
        m_thickness->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnThicknessEditChanged(); });
    if (m_sharpness)
        m_sharpness->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSharpnessEditChanged(); });
}

void CustAASettingIlskDialog::OnThicknessEditChanged()
{
    if (!m_thickness)
        return;
    m_model->aaSettings.thickness = static_cast<float>(m_thickness->GetNumber());
    DisplayResult();
}

void CustAASettingIlskDialog::OnSharpnessEditChanged()
{
    if (!m_sharpness)
        return;
    m_model->aaSettings.sharpness = static_cast<float>(m_sharpness->GetNumber());
    DisplayResult();
}

void CustAASettingIlskDialog::DisplayResult()
{
    // The result is ignored on purpose of display: when the call is blocked, the strings of the
    // last run are shown again.
    m_model->ApplyStyle();
    if (m_inside)
        utils::SetStringValue(*m_inside, m_model->insideText);
    if (m_outside)
        utils::SetStringValue(*m_outside, m_model->outsideText);
}

void DoCustAASettingIlskDialog(CSketchView* view, PITextModel* textModel)
{
    auto model = std::make_unique<model::CustAASettingIlskDialogModel>(view, textModel);
    auto dialog = std::make_unique<CustAASettingIlskDialog>(model.get());
    dialog->Launch(u"CustAASetting", u"", nullptr);
    if (dialog->GetResponse() != 1) {
        // Late change messages apply nothing; the preview is undone.
        model->applying = true;
        if (model->page)
            model->page->AbortTransaction(nullptr);
    }
    // The dialog holds a raw pointer to the model, so it must go first.
    dialog.reset();
    model.reset();
}

} // namespace tarvel::dialogs
