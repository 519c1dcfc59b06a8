/*
 * Loads, edits and stores the code editor preferences: typing aids, font, syntax colours, file
 * handling, class editor and AS3 paths. InitPrefsSettings fills the model from the profile, the
 * view shows the model and writes each user change back into it, and SavePrefsSettings writes the
 * model to the profile and broadcasts the changes. The view needs its controls looked up and its
 * popups filled before ShowValues can select anything in them. Showing is not read-only: it also
 * settles the font id, the list indexes and the class editor choice in the model.
 */
#include "TarvelDialogs/PrefsPageActionScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "SketchView/SketchView.h"
#include "FontManagement/FontManager.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/PrefsUtils.h"
#include "TarvelDialogs/PackagesSettingsAS3PrefsIlsk.h"
#include "TarvelDialogs/PrefsPageText.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/CStringZ.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/Controls.h"
#include "Application/Application.h"
#include "AppMessages/Messages.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"

namespace tarvel::model {

using kestoprocore::KSPreferences;
using tarvel::utils::PrefsUtils;
using tarvel::utils::szActionsInspector;
using tarvel::utils::szEditorFont;
using tarvel::utils::szEditorFontSize;

namespace {

constexpr const char16_t* kDontAskForClassEditor = u"DontAskForClassEditor";
constexpr const char16_t* kClassEditorKey = u"ClassEditor";
constexpr const char16_t* kThisEditor = u"Kesto Professional";
constexpr const char16_t* kBuilderEditor = u"Kesto Builder";
constexpr const char16_t* kPackagePaths = u"AS3 Package Paths";
constexpr const char16_t* kLibraryPaths = u"AS3 Library Paths";
constexpr const char16_t* kExternalLibraryPaths = u"AS3 External Library Paths";
constexpr const char16_t* kSdkPath = u"Plyx SDK Path";
// The profile holds the code hint delay as a multiple of this step, while the model holds the
// number of steps. Loading divides and drops the remainder: a stored 600 gives 2, which is saved
// as 500.
constexpr int kDelayStep = 250;

// Ties a profile key and its default text to the model field that holds the colour. Load, save,
// revert and change logging all loop over the table of these, so a new row takes part in all four;
// the view's swatches are listed separately.
struct ColorKey {
    const char16_t* key;
    const char16_t* defaultText;
    SRGB PrefsPageActionScriptModel::*colour;
};

constexpr ColorKey kColors[] = {
    {szEditorFore, dfEditorForeColor, &PrefsPageActionScriptModel::m_foreground},
    {szEditorBack, dfEditorBackColor, &PrefsPageActionScriptModel::m_background},
    {szEditorKeyword, dfEditorKeywordColor, &PrefsPageActionScriptModel::m_keyword},
    {szEditorIdentifier, dfEditorIdentifierColor, &PrefsPageActionScriptModel::m_identifier},
    {szEditorComment, dfEditorCommentColor, &PrefsPageActionScriptModel::m_comment},
    {szEditorString, dfEditorStringColor, &PrefsPageActionScriptModel::m_string},
};

// Only the low byte of the stored number decides: 1 and 257 are true, 0 and 256 are false.
bool Flag(int stored)
{
    return (stored & 0xFF) != 0;
}

} // namespace

PrefsPageActionScriptInfo::PrefsPageActionScriptInfo()
    : PrefsPageInfo("$$$/Dialogs/Preferences/Page/CodeEditor=Code Editor", u"PrefsActionScript_mac",
                    kPrefPageCodeEditor)
{
}

// Loads the colours at once, so they have values before InitPrefsSettings runs. This does not set
// m_colorsLoaded, which SavePrefsSettings tests before it writes them.
PrefsPageActionScriptModel::PrefsPageActionScriptModel(PrefsPageInfo* info) : PrefsPageModel(info)
{
    SetEditorSyntaxColors();
}

// Reads up to three decimal numbers separated by white space as red, green and blue, and makes the
// colour opaque. After the first one that cannot be read, that channel and the rest are 0: "51 102
// x" gives 51, 102, 0, and "51,102,0" gives 51, 0, 0 because the comma stops the second read.
void PrefsPageActionScriptModel::SetIndividualDefaultColor(SRGB& colour, const CString& text)
{
    std::istringstream in(text.ToUtf8());
    int channels[3] = {0, 0, 0};
    bool failed = false;
    for (int& channel : channels) {
        int value = 0;
        if (!failed && !(in >> value)) {
            failed = true;
            value = 0;
        }
        channel = failed ? 0 : value;
    }
    // Values outside a byte wrap instead of being clamped: 300 becomes 44.
    colour.rgb.red = static_cast<uint8_t>(channels[0] & 0xFF);
    colour.rgb.green = static_cast<uint8_t>(channels[1] & 0xFF);
    colour.rgb.blue = static_cast<uint8_t>(channels[2] & 0xFF);
    colour.rgb.alpha = 255;
}

// Set and Get are seen from the model's side: the Set methods read the profile into the colour
// fields, the Get methods write the fields to the profile.
void PrefsPageActionScriptModel::SetIndividualColor(const char16_t* key, SRGB& colour, const char16_t* defaultText)
{
    SetIndividualDefaultColor(colour, KSPreferences::GetProfileString(szSettings, key, defaultText));
}

// The inverse of SetIndividualDefaultColor, and it must keep the same order and spacing so that a
// saved colour can be read again. Alpha is left out, as the parser sets it to 255 anyway.
CString PrefsPageActionScriptModel::ColorText(const SRGB& colour)
{
    return CString::FromUtf8(std::to_string(colour.rgb.red) + " " + std::to_string(colour.rgb.green) + " " +
                             std::to_string(colour.rgb.blue));
}

void PrefsPageActionScriptModel::GetIndividualColor(const SRGB& colour, const char16_t* key, const char16_t*)
{
    KSPreferences::WriteProfileString(szSettings, key, ColorText(colour).GetString());
}

void PrefsPageActionScriptModel::SetEditorSyntaxColors()
{
    for (const ColorKey& c : kColors)
        SetIndividualColor(c.key, this->*c.colour, c.defaultText);
}

void PrefsPageActionScriptModel::GetSyntaxColors() const
{
    for (const ColorKey& c : kColors)
        GetIndividualColor(this->*c.colour, c.key, c.defaultText);
}

// Asks the font manager for the name of m_fontId. An id of 0 or no font manager leaves the name
// empty, and m_psFontName is the answer then.
CString PrefsPageActionScriptModel::EditorFontName() const
{
    CString name;
    if (m_fontId)
        if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance())
            name = fonts->GetPSName(m_fontId);
    // A font the engine cannot name keeps the stored name rather than
    // erasing it.
    return name.IsEmpty() ? m_psFontName : name;
}

// Fills the model from the profile, with a fallback for each value, and hands the loaded values to
// the ForCheck calls under their profile keys. It overwrites any edits still held in the model.
void PrefsPageActionScriptModel::InitPrefsSettings()
{
    m_autoCloseBraces = Flag(KSPreferences::GetProfileInt(szSettings, szAutoCloseBraces, 1));
    m_autoIndent = Flag(KSPreferences::GetProfileInt(szSettings, szAutoIndent, 1));
    m_tabSize = KSPreferences::GetProfileInt(szSettings, szTabSize, 4);
    m_fileCap = KSPreferences::GetProfileInt(szSettings, szFileCap, 800);
    m_codeHints = Flag(KSPreferences::GetProfileInt(szSettings, szCodeHints, 1));
    m_codeHintDelay = KSPreferences::GetProfileInt(szSettings, szCodeHintsDelay, 0) / kDelayStep;
    m_yenForBackslash = Flag(KSPreferences::GetProfileInt(szSettings, szYenForBackslash, 0));

    m_fontIndex = KSPreferences::GetProfileInt(szActionsInspector, szEditorFontIndex, 0);
    m_fontSize = PrefsUtils::GetFontSize(false);
    m_fontSizeIndex = KSPreferences::GetProfileInt(szActionsInspector, szEditorFontSizeIndex, 2);
    // The name must come before the id, which is derived from it, and both must be set before
    // EditorFontName is called further down.
    m_psFontName = PrefsUtils::GetPSFontName(false);
    m_fontId = static_cast<unsigned>(PrefsUtils::GetPSFontStyle(m_psFontName));

    m_importEncoding = KSPreferences::GetProfileInt(szSettings, szImportEncoding, 0);
    m_reloadFiles = KSPreferences::GetProfileInt(szSettings, szReloadFilesIndex, 2);
    // The choice is spread over two keys. While the flag is 0 the answer is to ask, whatever
    // editor name is stored; otherwise the Builder name selects Builder and any other name selects
    // this editor.
    if (KSPreferences::GetProfileInt(szSettings, kDontAskForClassEditor, 0) != 0)
        m_classEditor = KSPreferences::GetProfileString(szSettings, kClassEditorKey, kThisEditor) == kBuilderEditor
                            ? kClassEditorBuilder
                            : kClassEditorThis;
    else
        m_classEditor = kClassEditorAsk;

    SaveProfileIntForCheck(szSettings, szAutoCloseBraces, m_autoCloseBraces ? 1 : 0);
    SaveProfileIntForCheck(szSettings, szAutoIndent, m_autoIndent ? 1 : 0);
    SaveProfileIntForCheck(szSettings, szTabSize, m_tabSize);
    SaveProfileIntForCheck(szSettings, szFileCap, m_fileCap);
    SaveProfileIntForCheck(szSettings, szCodeHints, m_codeHints ? 1 : 0);
    // Converted back to the stored unit, so that it is on the same scale as the value
    // SavePrefsSettings logs under this key.
    SaveProfileIntForCheck(szSettings, szCodeHintsDelay, m_codeHintDelay * kDelayStep);
    SaveProfileIntForCheck(szSettings, szYenForBackslash, m_yenForBackslash ? 1 : 0);
    SaveProfileStrForCheck(szActionsInspector, szEditorFont, EditorFontName());
    SaveProfileIntForCheck(szActionsInspector, szEditorFontSize, m_fontSize);
    SaveProfileIntForCheck(szSettings, szImportEncoding, m_importEncoding);
    SaveProfileIntForCheck(szSettings, szReloadFilesIndex, m_reloadFiles);
    SaveProfileIntForCheck(szSettings, kClassEditorKey, m_classEditor);

    // Read again although the constructor did so, because the profile may have changed since the
    // model was made.
    SetEditorSyntaxColors();

    m_sourcePaths = KSPreferences::GetProfileString(szActionsInspector, kPackagePaths, u"");
    m_libraryPaths = KSPreferences::GetProfileString(szActionsInspector, kLibraryPaths, u"");
    m_externalLibraryPaths = KSPreferences::GetProfileString(szActionsInspector, kExternalLibraryPaths, u"");
    m_sdkPath = KSPreferences::GetProfileString(szActionsInspector, kSdkPath,
                                                SketchUtilities::GetDefaultPlyxSDKPath().GetString());
    SaveProfileStrForCheck(szActionsInspector, kPackagePaths, m_sourcePaths);
    SaveProfileStrForCheck(szActionsInspector, kLibraryPaths, m_libraryPaths);
    SaveProfileStrForCheck(szActionsInspector, kExternalLibraryPaths, m_externalLibraryPaths);
    SaveProfileStrForCheck(szActionsInspector, kSdkPath, m_sdkPath);

    // From here on SavePrefsSettings writes the colours.
    m_colorsLoaded = true;
    // Hands over the profile's own text rather than the parsed colour, with the same key and
    // default that SavePrefsSettings passes to CheckAndLogPalEntryStr.
    for (const ColorKey& c : kColors)
        SaveProfileStrForCheck(szSettings, c.key, KSPreferences::GetProfileString(szSettings, c.key, c.defaultText));
}

// Writes the whole model to the profile, whether or not a value has changed. The order matters
// around the two broadcasts: each one goes out after the values it concerns have been written.
void PrefsPageActionScriptModel::SavePrefsSettings()
{
    KSPreferences::WriteProfileInt(szSettings, szAutoCloseBraces, m_autoCloseBraces ? 1 : 0);
    KSPreferences::WriteProfileInt(szSettings, szAutoIndent, m_autoIndent ? 1 : 0);
    CheckAndLogPemblyEventIntStr(szSettings, szAutoCloseBraces, m_autoCloseBraces ? 1 : 0);
    CheckAndLogPemblyEventIntStr(szSettings, szAutoIndent, m_autoIndent ? 1 : 0);
    // Numbers that are written and logged alike. The delay is turned from steps into the stored
    // unit here, so 2 steps are saved as 500.
    const std::pair<const char16_t*, int> numbers[] = {{szTabSize, m_tabSize},
                                                       {szFileCap, m_fileCap},
                                                       {szCodeHints, m_codeHints ? 1 : 0},
                                                       {szCodeHintsDelay, m_codeHintDelay * kDelayStep}};
    for (const auto& [key, value] : numbers) {
        KSPreferences::WriteProfileInt(szSettings, key, value);
        CheckAndLogPemblyEventIntStr(szSettings, key, value);
    }
    WriteProfileInt(szSettings, szYenForBackslash, m_yenForBackslash ? 1 : 0);

    KSPreferences::WriteProfileInt(szActionsInspector, szEditorFontIndex, m_fontIndex);
    KSPreferences::WriteProfileInt(szActionsInspector, szEditorFontSize, m_fontSize);
    CheckAndLogPemblyEventIntStr(szActionsInspector, szEditorFontSize, m_fontSize);
    KSPreferences::WriteProfileInt(szActionsInspector, szEditorFontSizeIndex, m_fontSizeIndex);
    // Goes through EditorFontName, so the name follows m_fontId when the font manager can name it
    // and m_psFontName only otherwise.
    WriteProfileString(szActionsInspector, szEditorFont, EditorFontName());

    WriteProfileInt(szSettings, szImportEncoding, m_importEncoding);
    KSPreferences::WriteProfileInt(szSettings, szReloadFilesIndex, m_reloadFiles);
    CheckAndLogPemblyEventIntStr(szSettings, szReloadFilesIndex, m_reloadFiles);

    // Asking only clears the flag. The editor name stored earlier stays in the profile, and
    // InitPrefsSettings ignores it while the flag is 0.
    if (m_classEditor == kClassEditorAsk) {
        KSPreferences::WriteProfileInt(szSettings, kDontAskForClassEditor, 0);
    } else {
        KSPreferences::WriteProfileInt(szSettings, kDontAskForClassEditor, 1);
        KSPreferences::WriteProfileString(szSettings, kClassEditorKey,
                                          m_classEditor == kClassEditorBuilder ? kBuilderEditor : kThisEditor);
    }
    // The log gets the numeric choice, as in InitPrefsSettings, although the profile holds an
    // editor name under this key.
    CheckAndLogPemblyEventInt(szSettings, kClassEditorKey, m_classEditor);

    if (m_colorsLoaded)
        GetSyntaxColors();
    // Sent once the editor values and colours are in the profile, so a listener that reads them
    // back finds the new ones. The paths are not written yet at this point; they have their own
    // message below.
    kestopro::messaging::GetEditorPrefrencesChangedMessageBroadcaster().BroadcastMessage({});

    WriteProfileString(szActionsInspector, kPackagePaths, m_sourcePaths);
    WriteProfileString(szActionsInspector, kLibraryPaths, m_libraryPaths);
    WriteProfileString(szActionsInspector, kExternalLibraryPaths, m_externalLibraryPaths);
    WriteProfileString(szActionsInspector, kSdkPath, m_sdkPath);
    kestopro::messaging::GetGlobalPathPrefrencesChangedMessageBroadcaster().BroadcastMessage({});

    for (const ColorKey& c : kColors)
        CheckAndLogPalEntryStr(szSettings, c.key, c.defaultText);
}

// Puts defaults into the model only; the profile stays as it is until SavePrefsSettings. The
// import encoding and the four AS3 paths keep their current values.
void PrefsPageActionScriptModel::RevertPrefsSettings()
{
    m_autoCloseBraces = true;
    m_autoIndent = true;
    m_tabSize = 4;
    m_fileCap = 800;
    m_codeHints = true;
    m_codeHintDelay = 0;
    m_yenForBackslash = false;
    m_fontIndex = 0;
    // Provisional: when the page is shown again, SelectFontSize works out the index from
    // m_fontSize.
    m_fontSizeIndex = 0;
    m_fontSize = PrefsUtils::GetFontSize(true);
    m_psFontName = PrefsUtils::GetPSFontName(true);
    m_fontId = static_cast<unsigned>(PrefsUtils::GetPSFontStyle(m_psFontName));
    m_reloadFiles = 2;
    m_classEditor = kClassEditorAsk;
    // Parses the default texts directly and so passes by any colours stored in the profile.
    for (const ColorKey& c : kColors)
        SetIndividualDefaultColor(this->*c.colour, c.defaultText);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using nubraardwynilsk::GetUINodeAs;
using Model_t = model::PrefsPageActionScriptModel;

namespace {

uint32_t SwatchColor(const SRGB& colour)
{
    return colour.all;
}

} // namespace

// Looks up the controls by id, sets their ranges and lists, then shows the model. Without a
// container or a model nothing is looked up, and the control members stay as they were.
void PrefsPageActionScriptView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    if (!container || !Model())
        return;
    const auto& engine = container->GetEngine();
    m_autoClose = GetUINodeAs<UI_Checkbox>(engine, "UI_CB_AS_AUTOCLOSE");
    m_autoIndent = GetUINodeAs<UI_Checkbox>(engine, "UI_CB_AS_AUTOINDENT");
    m_tabSize = GetUINodeAs<UI_HotTextNumber>(engine, "UI_IEN_AS_TABSIZE");
    m_cacheSize = GetUINodeAs<UI_HotTextNumber>(engine, "UI_IEN_AS_CACHESIZE");
    m_codeHints = GetUINodeAs<UI_Checkbox>(engine, "UI_CB_AS_CODEHINTS");
    m_yen = GetUINodeAs<UI_Checkbox>(engine, "UI_CB_AS_YEN_BACKSLASH");
    m_font = GetUINodeAs<KestoFontNamePreviewPopup>(engine, "UI_POPUP_AS_FONT");
    m_size = GetUINodeAs<UI_Popup>(engine, "UI_POPUP_AS_SIZE");
    m_style = GetUINodeAs<KestoPreviewPopup>(engine, "UI_POPUP_AS_STYLE");
    m_openImport = GetUINodeAs<UI_Popup>(engine, "UI_POPUP_AS_OPENIMPORT");
    m_reload = GetUINodeAs<UI_Popup>(engine, "UI_POPUP_AS_RELOAD");
    m_classEditor = GetUINodeAs<UI_Popup>(engine, "UI_POPUP_AS_CLASSEDITOR");
    m_fore = GetUINodeAs<UI_ColorSwatchButton>(engine, "UI_SWATCH_AUTOFORMAT_FOREGROUND");
    m_back = GetUINodeAs<UI_ColorSwatchButton>(engine, "UI_SWATCH_AUTOFORMAT_BACKGROUND");
    m_keyword = GetUINodeAs<UI_ColorSwatchButton>(engine, "UI_SWATCH_AUTOFORMAT_KEYWORD");
    m_comments = GetUINodeAs<UI_ColorSwatchButton>(engine, "UI_SWATCH_AUTOFORMAT_COMMENTS");
    m_identifier = GetUINodeAs<UI_ColorSwatchButton>(engine, "UI_SWATCH_AUTOFORMAT_ID");
    m_string = GetUINodeAs<UI_ColorSwatchButton>(engine, "UI_SWATCH_AUTOFORMAT_STRING");
    m_as3Settings = GetUINodeAs<UI_TextButton>(engine, "UI_BTN_AS_AS3SETTING");

    // The table points at the members so that one loop can set up both fields. They take whole
    // numbers from 1, up to 64 for the tab size and up to 5000 for the cache size.
    const std::pair<std::shared_ptr<UI_HotTextNumber>*, double> limits[] = {{&m_tabSize, 64}, {&m_cacheSize, 5000}};
    for (const auto& [field, maximum] : limits)
        if (*field) {
            (*field)->SetMinimum(1);
            (*field)->SetMaximum(maximum);
            (*field)->SetDecimalPlaces(0);
            (*field)->SetFormatFlags(UI_HotTextNumber::kFormatClampToRange);
        }
    // The family and style popups are set up only as a pair, because the style list depends on the
    // chosen family. Without an application the list is filled with no document.
    if (m_font && m_style) {
        m_font->SetPopupType(1);
        m_style->SetPopupType(1);
        if (FontaroFontManager* fonts = FontaroFontManager::GetInstance()) {
            m_font->ResetContent();
            kestopro::Application* app = kestopro::Application::Get();
            fontpopups::PopulateFamiliesTarvel(*fonts, app ? app->GetActiveSketchDoc() : nullptr, *m_font, false,
                                               false);
        }
    }
    // The sizes must be in the popup before ShowValues, where SelectFontSize searches its items.
    AddFontSizesToBox();
    // Shown only here and not in ShowValues. Reset does not need it there, since
    // RevertPrefsSettings leaves the encoding alone.
    if (m_openImport)
        tarvel::utils::SetPopupIndex(*m_openImport, Model()->m_importEncoding);
    if (m_as3Settings)
        m_as3Settings->SetWantsKeyboardFocus(true);
    ShowValues();
}

// Copies the model into the controls, at start and after every refresh. It needs a model, which
// both callers check, and it passes over controls that were not found.
void PrefsPageActionScriptView::ShowValues()
{
    Model_t& m = *Model();
    const std::pair<std::shared_ptr<UI_Checkbox>*, bool> boxes[] = {
        {&m_autoClose, m.m_autoCloseBraces}, {&m_autoIndent, m.m_autoIndent}, {&m_codeHints, m.m_codeHints},
        {&m_yen, m.m_yenForBackslash}};
    for (const auto& [box, on] : boxes)
        if (*box)
            tarvel::utils::CheckCtrl(**box, on);
    if (m_tabSize)
        m_tabSize->SetNumber(m.m_tabSize);
    if (m_cacheSize)
        m_cacheSize->SetNumber(m.m_fileCap);
    // The order is fixed: the family is selected first, the style list is then refilled for that
    // family, and only then can the style be looked up in it.
    UpdateFontNameIndex();
    RefillStyles();
    UpdateStyleNameIndex();
    SelectFontSize();
    if (m_reload)
        tarvel::utils::SetPopupIndex(*m_reload, m.m_reloadFiles);
    ApplyClassEditorRule();
    const std::pair<std::shared_ptr<UI_ColorSwatchButton>*, SRGB> swatches[] = {
        {&m_fore, m.m_foreground}, {&m_back, m.m_background},     {&m_keyword, m.m_keyword},
        {&m_comments, m.m_comment}, {&m_identifier, m.m_identifier}, {&m_string, m.m_string}};
    for (const auto& [swatch, colour] : swatches)
        if (*swatch)
            tarvel::utils::SetColorValue(**swatch, SwatchColor(colour));
    // The foreground and background swatches are not in this list and stay visible whatever the
    // flag says.
    for (const auto& swatch : {m_keyword, m_identifier, m_comments, m_string})
        if (swatch)
            swatch->SetVisible(m.m_syntaxSwatchesShown);
}

void PrefsPageActionScriptView::RefreshControls(bool)
{
    if (Model())
        ShowValues();
}

void PrefsPageActionScriptView::ApplyClassEditorRule()
{
    if (!m_classEditor)
        return;
    // Without Kesto Builder there is nothing to choose, so the model is set to this editor and the
    // popup is disabled before the index is shown. This replaces a loaded or default choice to
    // ask.
    if (!CSketchView::IsKestoBuilderInstalled()) {
        Model()->m_classEditor = Model_t::kClassEditorThis;
        m_classEditor->SetEnabled(false);
    }
    tarvel::utils::SetPopupIndex(*m_classEditor, Model()->m_classEditor);
}

void PrefsPageActionScriptView::AddFontSizesToBox()
{
    if (!m_size)
        return;
    m_size->RemoveAllItems();
    for (const char16_t* size : fontSizes)
        m_size->AddItem(size);
}

// Finds the row whose text equals the model's size. A size that is not in the list gives index -1,
// and m_fontSize itself is kept, so an unusual stored size survives being shown.
void PrefsPageActionScriptView::SelectFontSize()
{
    if (!m_size)
        return;
    const std::u16string text = CString::FromUtf8(std::to_string(Model()->m_fontSize)).Str();
    const auto& items = m_size->GetItems();
    const auto at = std::find(items.begin(), items.end(), text);
    Model()->m_fontSizeIndex = at == items.end() ? -1 : static_cast<int>(at - items.begin());
    m_size->SetValue(Model()->m_fontSizeIndex);
}

// Goes from the stored font name to a font, from there to its menu id and family, and selects that
// family's row. An unknown font or a family missing from the list selects row 0; for an unknown
// font m_fontId is left unchanged.
void PrefsPageActionScriptView::UpdateFontNameIndex()
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!m_font || !fonts)
        return;
    Model_t& m = *Model();
    if (const FRFontRef font = fonts->LookupFont(m.m_psFontName)) {
        m.m_fontId = fonts->GetFontMenuID(font);
        const int at = m_font->FindStringExact(fonts->GetFamilyName(m.m_fontId).Str());
        m.m_fontIndex = at >= 0 ? at : 0;
    } else {
        m.m_fontIndex = 0;
    }
    m_font->SetValue(m.m_fontIndex);
    m_font->RefreshCollapsedItem(false);
    m_font->ChangeToOwnerDraw(true);
}

void PrefsPageActionScriptView::RefillStyles()
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!m_font || !m_style || !fonts)
        return;
    // Takes the family popup as input, so the family must already be selected there.
    fontpopups::AddStyleNames(*fonts, *m_font, *m_style, true);
    m_style->ChangeToOwnerDraw(true);
    // With a single style there is nothing to choose and the popup is disabled; from two styles on
    // it is enabled.
    tarvel::utils::EnableCtrl(*m_style, m_style->GetCount() > 1);
}

// Selects the style that belongs to m_fontId. With id 0, or a style the current list lacks, it
// takes the first row and makes that row's item data the font id, so the model agrees with what is
// shown. RefillStyles has to run first.
void PrefsPageActionScriptView::UpdateStyleNameIndex()
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!m_style || !fonts)
        return;
    Model_t& m = *Model();
    int at = m.m_fontId ? m_style->FindStringExact(fonts->GetStyleName(m.m_fontId).Str()) : -1;
    if (at < 0) {
        m.m_fontId = m_style->GetItemData(0);
        at = 0;
    }
    m_style->SetValue(at);
    m_style->RefreshCollapsedItem(false);
    m_style->ChangeToOwnerDraw(true);
}

// Carries the chosen style over to the new family: if "Bold" was selected and the new list has it,
// it stays selected, otherwise the first row is taken. The font id and name then come from the
// selected row.
void PrefsPageActionScriptView::OnFontChanged()
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!m_style || !fonts)
        return;
    // Read before RefillStyles, which replaces the items this text comes from.
    const std::u16string style = m_style->GetValueString();
    RefillStyles();
    const int at = m_style->FindStringExact(style);
    m_style->SetValue(at >= 0 ? at : 0);
    m_style->RefreshCollapsedItem(false);
    Model()->m_fontId = m_style->GetItemData(m_style->GetValue());
    Model()->m_psFontName = fonts->GetPSName(Model()->m_fontId);
}

// Records the family row on every notification, but refills the styles and changes the font only
// when PreviewChangedInteractively returns true for this phase.
void PrefsPageActionScriptView::OnFontChangedInteractive(int changeKind)
{
    if (!m_font || !Model())
        return;
    const int phase = FontPopupChangePhase(*m_font, changeKind);
    Model()->m_fontIndex = m_font->GetValue();
    if (m_font->PreviewChangedInteractively(phase))
        OnFontChanged();
    else if (phase == 2 && m_font->UI_Popup::GetValueString().empty())
        m_font->SetValue(Model()->m_fontIndex);
}

void PrefsPageActionScriptView::OnStyleChanged(int changeKind)
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!m_style || !Model() || !fonts)
        return;
    const int phase = FontPopupChangePhase(*m_style, changeKind);
    const int index = m_style->GetValue();
    // Id and name are updated together, because EditorFontName prefers the id and falls back to
    // the name. An index of -1 means that no row is selected and leaves both alone.
    if (m_style->PreviewChangedInteractively(phase) && index != -1) {
        Model()->m_fontId = m_style->GetItemData(index);
        Model()->m_psFontName = fonts->GetPSName(Model()->m_fontId);
    } else if (phase == 2 && m_style->UI_Popup::GetValueString().empty()) {
        m_style->SetValue(index);
    }
}

void PrefsPageActionScriptView::OnAS3SettingButton()
{
    if (!Model())
        return;
    Model_t& m = *Model();
    DoPackagesSettingsAS3PrefsIlskDialog(m.m_sourcePaths, m.m_libraryPaths, m.m_externalLibraryPaths, m.m_sdkPath);
    // Gives the focus back to the button once the dialog call has returned; InitControls made the
    // button accept it.
    if (m_as3Settings)
        m_as3Settings->UI_GainKeyboardFocus(3);
}

// Connects each control to a model field through small helpers that take a pointer to the member.
// The handlers change the model only, and the profile follows with SavePrefsSettings. They fetch
// Model() at each notification, so they follow a later SetModel, and they capture this, so the
// view must exist as long as they can be called.
void PrefsPageActionScriptView::ConnectControls()
{
    auto box = [this](const std::shared_ptr<UI_Checkbox>& control, bool Model_t::*field) {
        // The raw pointer is captured on purpose: a shared_ptr held by the control's own handler
        // would keep the control alive for ever.
        if (control)
            control->NotifyWhenChanged([this, c = control.get(), field](UI_ControlChangedMessage*) {
                if (Model())
                    Model()->*field = c->GetValue() == 1;
            });
    };
    box(m_autoClose, &Model_t::m_autoCloseBraces);
    box(m_autoIndent, &Model_t::m_autoIndent);
    box(m_codeHints, &Model_t::m_codeHints);
    box(m_yen, &Model_t::m_yenForBackslash);
    auto number = [this](const std::shared_ptr<UI_HotTextNumber>& control, int Model_t::*field) {
        if (control)
            control->NotifyWhenChanged([this, c = control.get(), field](UI_ControlChangedMessage*) {
                if (Model())
                    Model()->*field = HeldNumberValue(*c);
            });
    };
    number(m_tabSize, &Model_t::m_tabSize);
    number(m_cacheSize, &Model_t::m_fileCap);
    auto popup = [this](const std::shared_ptr<UI_Popup>& control, int Model_t::*field) {
        if (control)
            control->NotifyWhenChanged([this, c = control.get(), field](UI_ControlChangedMessage*) {
                if (Model())
                    Model()->*field = tarvel::utils::GetPopupIndex(*c);
            });
    };
    popup(m_openImport, &Model_t::m_importEncoding);
    popup(m_reload, &Model_t::m_reloadFiles);
    if (m_classEditor)
        m_classEditor->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (!Model())
                return;
            Model()->m_classEditor = tarvel::utils::GetPopupIndex(*m_classEditor);
            if (!m_classEditor->IsEnabled())
                Model()->m_classEditor = Model_t::kClassEditorAsk;
        });
    if (m_size)
        m_size->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (!Model())
                return;
            const int index = tarvel::utils::GetPopupIndex(*m_size);
            Model()->m_fontSizeIndex = index;
            // The range test keeps the current size when no listed row is selected, as with the -1
            // that SelectFontSize sets for an unlisted size.
            if (index >= 0 && index < static_cast<int>(std::size(fontSizes)))
                Model()->m_fontSize = std::stoi(CString(fontSizes[index]).ToUtf8());
        });
    auto swatch = [this](const std::shared_ptr<UI_ColorSwatchButton>& control, SRGB Model_t::*field) {
        if (control)
            control->NotifyWhenChanged([this, c = control.get(), field](UI_ControlChangedMessage*) {
                // The top byte is forced to 0xFF whatever the swatch returns: 0x00336699 is kept
                // as 0xFF336699.
                if (Model())
                    (Model()->*field).all = tarvel::utils::GetColorValue(*c) | 0xFF000000u;
            });
    };
    swatch(m_fore, &Model_t::m_foreground);
    swatch(m_back, &Model_t::m_background);
    swatch(m_keyword, &Model_t::m_keyword);
    swatch(m_comments, &Model_t::m_comment);
    swatch(m_identifier, &Model_t::m_identifier);
    swatch(m_string, &Model_t::m_string);
    if (m_font)
        m_font->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // A notification without a message counts as an ordinary selection change.
            OnFontChangedInteractive(message ? message->kind : kChangeSelection);
        });
    if (m_style)
        m_style->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            OnStyleChanged(message ? message->kind : kChangeSelection);
        });
    if (m_as3Settings)
        m_as3Settings->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnAS3SettingButton(); });
}

// Lines up the right edges of the three popups. The first pass finds the edge furthest to the
// right, the second widens each popup up to it and leaves its left edge in place. With x 100,
// width 80 and x 120, width 90 the edge is 210, and the widths become 110 and 90.
void PrefsPageActionScriptView::ChangeInitialSize()
{
    float right = 0;
    for (const auto& popup : {m_openImport, m_reload, m_classEditor})
        if (popup)
            right = std::max(right, popup->GetFrame().x + popup->GetFrame().width);
    for (const auto& popup : {m_openImport, m_reload, m_classEditor})
        if (popup) {
            RectF frame = popup->GetFrame();
            frame.width = right - frame.x;
            popup->SetFrame(frame);
        }
}

} // namespace tarvel::dialogs
