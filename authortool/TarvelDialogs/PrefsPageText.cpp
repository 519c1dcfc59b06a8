/*
 * Loads the default font and the font menu options from the preferences, shows them in the page's
 * controls and writes them back on save. The model's fields are the shared state: InitControls
 * copies them into the controls, the change handlers copy edits back, and SavePrefsSettings stores
 * them, so InitPrefsSettings has to run before the controls are filled. Style depends on family: a
 * family change refills the style popup, and the font is then taken from the selected style entry.
 */
#include "TarvelDialogs/PrefsPageText.h"

#include "FontManagement/FontManager.h"
#include "FontMenu/FontMenuEntries.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Language.h"
#include "nubraui/controls/Controls.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"

namespace tarvel::model {

using kestoprocore::KSPreferences;

namespace {

constexpr const char16_t* kApplication = u"Application";
constexpr const char16_t* kSettings = u"Settings";
constexpr const char16_t* kSystemDefaultFont = u"System Default Font";
constexpr const char16_t* kEnglishFontNames = u"EnglishFontNames";
constexpr const char16_t* kShowPreview = u"ShowTextMenuPreview";
constexpr const char16_t* kPreviewSize = u"TextMenuPreviewSize";

} // namespace

PrefsPageTextInfo::PrefsPageTextInfo()
    : PrefsPageInfo("$$$/Dialogs/Preferences/Page/Text=Text", u"PrefsText_mac", kPrefPageText)
{
}

CString PrefsPageTextModel::FallbackFontName()
{
    return CString(UTFMap::GetSystemLanguage(0) == 4 ? u"_ゴシック" : u"_sans");
}

// The default passed to the read covers a name that was never stored. A name stored as empty is
// caught by the IsEmpty test and replaced in the preferences at once, so that replacement stays
// even when the dialog is cancelled.
void PrefsPageTextModel::InitPrefsSettings()
{
    const CString fallback = FallbackFontName();
    m_defaultFontName = KSPreferences::GetProfileString(kSettings, kSystemDefaultFont, fallback.GetString());
    if (m_defaultFontName.IsEmpty()) {
        m_defaultFontName = fallback;
        KSPreferences::WriteProfileString(kSettings, kSystemDefaultFont, fallback.GetString());
    }
    m_englishFontNames = KSPreferences::GetProfileBool(kApplication, kEnglishFontNames, false);
    m_showFontPreview = KSPreferences::GetProfileBool(kApplication, kShowPreview, true);
    m_previewSize = KSPreferences::GetProfileInt(kApplication, kPreviewSize, 0);
    // The save compares against this record; without it CheckAndLogPemblyEventInt would log
    // nothing for the key.
    SaveProfileIntForCheck(kApplication, kShowPreview, m_showFontPreview ? 1 : 0);
}

void PrefsPageTextModel::SavePrefsSettings()
{
    // Each old value is read before its key is overwritten, since a later read would see the new
    // value and miss the change. The defaults match those in InitPrefsSettings, so a key that was
    // never stored does not count as changed by itself.
    const bool englishBefore = KSPreferences::GetProfileBool(kApplication, kEnglishFontNames, false);
    KSPreferences::WriteProfileBool(kApplication, kEnglishFontNames, m_englishFontNames);
    const bool previewBefore = KSPreferences::GetProfileBool(kApplication, kShowPreview, true);
    KSPreferences::WriteProfileBool(kApplication, kShowPreview, m_showFontPreview);
    CheckAndLogPemblyEventInt(kApplication, kShowPreview, m_showFontPreview ? 1 : 0);
    const int sizeBefore = KSPreferences::GetProfileInt(kApplication, kPreviewSize, 0);
    KSPreferences::WriteProfileInt(kApplication, kPreviewSize, m_previewSize);
    // Compared with the name the font manager reports, not with the stored preference.
    const bool fontChanged = FontaroFontManagerBase::GetSystemDefaultFontName() != m_defaultFontName;
    KSPreferences::WriteProfileString(kSettings, kSystemDefaultFont, m_defaultFontName.GetString());
    // Clearing only the preview box gives previewBefore true against false, so the fonts are
    // notified with fontChanged false. A save that changes nothing notifies nobody.
    if (englishBefore != m_englishFontNames || previewBefore != m_showFontPreview || sizeBefore != m_previewSize ||
        fontChanged)
        if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance())
            fonts->NotifyFontsAreDirty(fontChanged);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using nubraardwynilsk::GetUINodeAs;

int FontPopupChangePhase(KestoPreviewPopup& popup, int changeKind)
{
    switch (changeKind) {
    case kChangeEditing: return 1;
    case kChangeCancelled: return 3;
    case kChangeCommitted: return 2;
    // A kind not listed above is handled as a choice from the menu. The index is checked first:
    // with 5 entries 0 to 4 are copied into the field, while -1 leaves its text alone. The result
    // is the same 2 as for a committed edit, so the handlers treat both alike.
    default: {
        const int chosen = popup.GetValue();
        if (chosen >= 0 && chosen < popup.GetCount())
            popup.SetValueString(popup.GetItemValueString(chosen), true);
        popup.ForgetInteractionStart();
        return 2;
    }
    }
}

void PrefsPageTextView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    if (!container || !Model())
        return;
    const auto& engine = container->GetEngine();
    m_fontLabel = GetUINodeAs<UI_StaticText>(engine, "UI_TEXT_FONT");
    m_family = GetUINodeAs<KestoFontNamePreviewPopup>(engine, "UI_POPUP_TEXT_DEFAULT");
    m_style = GetUINodeAs<KestoPreviewPopup>(engine, "UI_COMBO_TEXT_STYLE");
    m_englishNames = GetUINodeAs<UI_Checkbox>(engine, "UI_CB_TEXT_SHOWNAME");
    m_showPreview = GetUINodeAs<UI_Checkbox>(engine, "UI_CB_TEXT_SHOWPREVIEW");
    m_previewSize = GetUINodeAs<UI_Popup>(engine, "UI_POPUP_TEXT_SIZE");
    model::PrefsPageTextModel& m = *Model();
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    // The two font popups are set up together or not at all, because the style list and the font
    // key need both of them and the font manager.
    if (m_family && m_style && fonts) {
        m_family->SetPopupType(1);
        m_style->SetPopupType(1);
        m_family->ResetContent();
        kestopro::Application* app = kestopro::Application::Get();
        fontpopups::PopulateFamiliesTarvel(*fonts, app ? app->GetActiveSketchDoc() : nullptr, *m_family, false,
                                           false);
        // A key of 0 stands for no font found; the family and style searches below are then
        // skipped and fall back to the first entry.
        const FRFontRef font = fonts->LookupFont(m.m_defaultFontName);
        m.m_fontKey = font ? fonts->GetFontMenuID(font) : 0;
        const int family = m.m_fontKey ? m_family->FindStringExact(fonts->GetFamilyName(m.m_fontKey).Str()) : -1;
        m.m_familyIndex = family >= 0 ? family : 0;
        // The family is selected before AddStyleNames runs, because that call is given the popup
        // itself and not a family name.
        m_family->SetValue(m.m_familyIndex);
        m_family->RefreshCollapsedItem(false);
        m_family->ChangeToOwnerDraw(true);
        fontpopups::AddStyleNames(*fonts, *m_family, *m_style, true);
        int style = m.m_fontKey ? m_style->FindStringExact(fonts->GetStyleName(m.m_fontKey).Str()) : -1;
        // Without a matching style the first one is shown and its key taken. The model's font name
        // is left as it was, so saving without touching the popups writes the stored name back,
        // even for a font that was not found.
        if (style < 0) {
            m.m_fontKey = m_style->GetItemData(0);
            style = 0;
        }
        m_style->SetValue(style);
        m_style->RefreshCollapsedItem(false);
        m_style->ChangeToOwnerDraw(true);
    }
    if (m_englishNames)
        tarvel::utils::CheckCtrl(*m_englishNames, m.m_englishFontNames);
    if (m_showPreview)
        tarvel::utils::CheckCtrl(*m_showPreview, m.m_showFontPreview);
    if (m_previewSize) {
        tarvel::utils::SetPopupIndex(*m_previewSize, m.m_previewSize);
        m_previewSize->SetEnabled(m.m_showFontPreview);
    }
}

// Initialize runs this after InitControls, so the values set there come before these handlers are
// attached. The callbacks hold a plain pointer to the view, which must therefore outlive every
// notification.
void PrefsPageTextView::ConnectControls()
{
    if (m_family)
        m_family->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // The phase is worked out before the handler runs, so a menu choice has already put
            // its text in the field. A missing message counts as a menu choice.
            OnDefaultMapFontChanged(FontPopupChangePhase(*m_family, message ? message->kind : kChangeSelection));
        });
    if (m_style)
        m_style->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            OnChangeStyle(FontPopupChangePhase(*m_style, message ? message->kind : kChangeSelection));
        });
    if (m_englishNames)
        m_englishNames->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (Model())
                Model()->m_englishFontNames = m_englishNames->GetValue() == 1;
        });
    if (m_showPreview)
        m_showPreview->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (!Model())
                return;
            // Just the value 1 counts as checked. The size popup follows at once, as it did in
            // InitControls.
            Model()->m_showFontPreview = m_showPreview->GetValue() == 1;
            if (m_previewSize)
                m_previewSize->SetEnabled(Model()->m_showFontPreview);
        });
    if (m_previewSize)
        m_previewSize->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (Model())
                Model()->m_previewSize = tarvel::utils::GetPopupIndex(*m_previewSize);
        });
}

// Runs for every phase of an interaction. The index is stored and selected again each time, but
// the style list and the font change only when the popup reports the change as taken; with no
// entry selected (-1) they stay as they are.
void PrefsPageTextView::OnDefaultMapFontChanged(int phase)
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!Model() || !m_family || !m_style || !fonts)
        return;
    model::PrefsPageTextModel& m = *Model();
    const int index = m_family->GetValue();
    m.m_familyIndex = index;
    // Asked before the entry is selected again, which ends the interaction.
    const bool taken = index != -1 && m_family->PreviewChangedInteractively(phase);
    m_family->SetValue(index);
    m_family->RefreshCollapsedItem(false);
    if (!taken)
        return;
    // The style's text is kept before the list is refilled for the new family, so the same style
    // can be looked for there.
    const std::u16string style = m_style->GetValueString();
    fontpopups::AddStyleNames(*fonts, *m_family, *m_style, true);
    m_style->ChangeToOwnerDraw(true);
    // If "Bold" was selected and the new family has it at index 2, entry 2 is chosen; if the
    // family lacks it, the search gives -1 and entry 0 is used.
    const int at = m_style->FindStringExact(style);
    m_style->SetValue(at >= 0 ? at : 0);
    m_style->RefreshCollapsedItem(false);
    // Each style entry's item data is a font key, so the key can be read only once the style is
    // selected; the name is then derived from it. Nothing reaches the preferences until
    // SavePrefsSettings.
    m.m_fontKey = m_style->GetItemData(m_style->GetValue());
    m.m_defaultFontName = fonts->GetPSName(m.m_fontKey);
    CFontInfo::InvalidateMappedKeys();
}

// The family stays the same here, so the key and name come straight from the selected style entry,
// and both are set together to keep them describing one font.
void PrefsPageTextView::OnChangeStyle(int phase)
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!Model() || !m_style || !fonts || !m_style->PreviewChangedInteractively(phase))
        return;
    Model()->m_fontKey = m_style->GetItemData(m_style->GetValue());
    Model()->m_defaultFontName = fonts->GetPSName(Model()->m_fontKey);
}

} // namespace tarvel::dialogs
