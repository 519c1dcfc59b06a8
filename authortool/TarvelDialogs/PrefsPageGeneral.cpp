/*
 * Loads the General page's settings into a model, shows them in the dialog's controls and writes
 * them back on saving. InitPrefsSettings has to run before the view's InitControls, which copies
 * the model's values into the controls; ConnectControls then sends user changes back into the
 * model. Brightness and shading are also applied to the interface at once, so ExecuteCancel has to
 * undo them, while the other edits stay in the model until SavePrefsSettings. The highlight
 * colours live in static members of CDrawSelectionBits rather than in this page's own preference
 * keys. Resetting the warnings is only a request until saving carries it out.
 */
#include "TarvelDialogs/PrefsPageGeneral.h"

#include <algorithm>
#include <cmath>

#include "SketchView/SketchView.h"
#include "Alerts/OptionalDialog.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/Colors.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/Theme.h"
#include "pellow/Pellow.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

using kestoprocore::KSPreferences;

namespace {

constexpr const char16_t* kApplication = u"Application";
// The font mapping and script open prompts are kept in this section, the class editor prompt and
// the launch document under "Application". Reads, writes and the reset must use the same section
// for a key, or a stored value is missed and the fallback is used.
constexpr const char16_t* kSettings = u"Settings";
constexpr const char16_t* kUndoItems = u"Undo Items";
constexpr const char16_t* kAutoRecover = u"EnableAutoRecoverDocument";
constexpr const char16_t* kAutoRecoverMinutes = u"AutoRecoverIntervalMinutes";
constexpr const char16_t* kAutocloseFlyout = u"ThemeAutocloseFlyout";
constexpr const char16_t* kNewTabGroup = u"OpenTextDocsInNewTabGroup";
constexpr const char16_t* kBrightness = u"ThemeBrightness";
constexpr const char16_t* kShading = u"ThemeShadingEnabled";
// Stored the opposite way round from the two "Dont" keys below: 1 here means the prompt appears,
// while 1 there means it is suppressed. That is why the reset writes 1 here and 0 or false there.
constexpr const char16_t* kFontMapping = u"UseFontMappingDlg";
constexpr const char16_t* kDontAskForClassEditor = u"DontAskForClassEditor";
constexpr const char16_t* kDontPromptForScriptOpen = u"DontPromptForJSKSOpen";
constexpr const char16_t* kDocOnLaunch = u"DocOnLaunch";
constexpr const char16_t* kHiliteUseDefault = u"Hilite Color Use Default";
// Names of the colour events only; the selection bits store the colours.
constexpr const char16_t* kHiliteSection = u"Hilite Color";
// The same text as the section name, so the event for the "other" colour carries this text twice.
constexpr const char16_t* kHiliteOther = u"Hilite Color";
constexpr const char16_t* kHiliteDrawingObject = u"Hilite Drawing Object Color";
constexpr const char16_t* kHiliteGroup = u"Hilite Group Color";
constexpr const char16_t* kHilitePrimitive = u"Hilite Primitive Color";
constexpr const char16_t* kHiliteSymbol = u"Hilite Symbol Color";
// Serves as the fallback when reading, the value written by the reset and the value the Reset
// Warnings button compares with. All three must agree, or the button could stay enabled just after
// a reset.
constexpr int kDefaultDocOnLaunch = 3;

// The whole packed colour as a signed number for the event calls. A colour whose top byte is 0xFF
// comes out negative: 0xFF000000 gives -16777216. It identifies a value and is not meant for
// comparing sizes.
int Bits(const SRGB& colour)
{
    return static_cast<int>(colour.all);
}

} // namespace

// Each entry is passed whole, key and default text together, to the warning calls, so editing even
// the text after "=" changes what is passed. The position is also the index into m_warningShown.
// The count must match kWarningCount: a surplus entry does not compile, but a shortfall leaves
// null pointers at the end.
const std::array<const char*, PrefsPageGeneralModel::kWarningCount> PrefsPageGeneralModel::kWarnings = {
    "$$$/IDS_LAST_VERSION_COMPATIBILITY_TITLE=Kesto Compatibility",
    "$$$/IDS_URL_CHANGE_TITLE=Launch and Edit Warning",
    "$$$/IDS_REQUEST_FRAMEADDTITLE=Adding frames for media",
    "$$$/IDS_EFFECTS_CONV_TITLE=Effect Settings Warning",
    "$$$/IDS_LOCAL_ROOTS_OVERLAP=Local Root Paths Overlap",
    "$$$/IDS_BEHAVIOR_SYMBOL_CONVERSION_TITLE=Behavior Converts to Symbol Warning",
    "$$$/IDS_SYMBOL_CONVERSION_TITLE=Symbol Conversion Loses Script Warning",
    "$$$/IDS_EXPORT_ENC_TITLE=Export Encoding Warning",
    "$$$/IDS_OBJECTSHAPE_TITLE=Warning",
    "$$$/IDS_WARNING_RECTANGLE_TITLE=Edit Object",
    "$$$/IDS_SCREENMODE_FULLSCREEN_WITHOUTUI_TITLE=Full Screen Mode",
    "$$$/IDS_CLASS_NOTFOUND_TITLE=ActionScript Class Warning",
    "$$$/IDS_CLASS_SWC_DEFINITION_TITLE=ActionScript Class Compiled Clip Warning",
    "$$$/IDS_CLASS_SWC_LIBPATH_DEFINITION_TITLE=ActionScript Class SWC Warning",
    "$$$/IDS_PUB_PLAYER_VERSION_WARNING=Player version warning",
    "$$$/IDS_MOTION_CONV_MULTIPLE_TO_SYMBOL_TITLE=Convert multiple selection to symbol for tween",
    "$$$/IDS_MOTION_CONV_SINGLE_TO_SYMBOL_TITLE=Convert selection to symbol for tween",
    "$$$/IDS_MOTION_REPLACE_TARGET_TITLE=Replace current tween target",
    "$$$/IDS_CREATEMOTION_WARN_FRAMESCRIPT_EXISTS_TITLE=Frame script exists when creating motion tween",
    "$$$/IDS_CREATEMOTION_WARN_OBJECTSCRIPT_EXISTS_TITLE=Object script exists on motion tween target",
    "$$$/FontEmbed/Warning=Font Embedding Warning",
    "$$$/IDS_SAVE_TEMPLATE_W_SWFHIST_TITLE=Save As Template Warning",
    "$$$/IDS_AS3_ERROR_RSLWRAPNOSTREAM_TITLE=Runtime Shared Library Preloading Warning",
    "$$$/IDS_WARNING_RSL_DEFAULT_REMOVED_TITLE=Default value removed from RSL list",
};

PrefsPageGeneralInfo::PrefsPageGeneralInfo()
    : PrefsPageInfo("$$$/Dialogs/Preferences/Page/General=General", u"PrefsGeneral", kPrefPageGeneral)
{
}

// Gives the fields usable values before InitPrefsSettings has run: the highlight colours in use
// now, and every warning taken as shown, so the model starts with nothing to reset.
PrefsPageGeneralModel::PrefsPageGeneralModel(PrefsPageInfo* info) : PrefsPageModel(info)
{
    m_otherColor = CDrawSelectionBits::s_DefaultHiliteColor;
    m_drawingObjectColor = CDrawSelectionBits::s_DrawingObjectHiliteColor;
    m_groupColor = CDrawSelectionBits::s_GroupHiliteColor;
    m_primitiveColor = CDrawSelectionBits::s_PrimitiveHiliteColor;
    m_symbolColor = CDrawSelectionBits::s_SymbolHiliteColor;
    m_warningShown.fill(true);
}

// Reads the stored settings into the model and hands many of them to SaveProfileIntForCheck. Each
// of those calls has a partner CheckAndLogPemblyEventInt in SavePrefsSettings with the same
// section, key and number form, such as 1 or 0 for a switch. Change the two together.
void PrefsPageGeneralModel::InitPrefsSettings()
{
    // The fallback is 100 levels. No range is applied here; the limits of 2 to 300 belong to the
    // number field in the view.
    m_undoLevels = KSPreferences::GetProfileInt(kApplication, kUndoItems, 100);
    SaveProfileIntForCheck(kApplication, kUndoItems, m_undoLevels);
    m_autoRecovery = KSPreferences::GetProfileInt(kApplication, kAutoRecover, 1) != 0;
    m_autoRecoveryMinutes = KSPreferences::GetProfileInt(kApplication, kAutoRecoverMinutes, 10);
    SaveProfileIntForCheck(kApplication, kAutoRecover, m_autoRecovery ? 1 : 0);
    SaveProfileIntForCheck(kApplication, kAutoRecoverMinutes, m_autoRecoveryMinutes);
    m_autoCollapseIconPanels = KSPreferences::GetProfileBool(kApplication, kAutocloseFlyout, true);
    m_textDocsInNewTabGroup = KSPreferences::GetProfileBool(kApplication, kNewTabGroup, false);
    SaveProfileIntForCheck(kApplication, kAutocloseFlyout, m_autoCollapseIconPanels ? 1 : 0);
    SaveProfileIntForCheck(kApplication, kNewTabGroup, m_textDocsInNewTabGroup ? 1 : 0);

    // The model holds the opposite of the static flag: layer colour on means default highlight
    // colour off. The event value follows the stored sense, so m_useLayerColor true is passed as
    // 0.
    m_useLayerColor = !CDrawSelectionBits::s_UseDefaultHiliteColor;
    SaveProfileIntForCheck(kApplication, kHiliteUseDefault, m_useLayerColor ? 0 : 1);
    m_otherColor = CDrawSelectionBits::s_DefaultHiliteColor;
    m_drawingObjectColor = CDrawSelectionBits::s_DrawingObjectHiliteColor;
    m_groupColor = CDrawSelectionBits::s_GroupHiliteColor;
    m_primitiveColor = CDrawSelectionBits::s_PrimitiveHiliteColor;
    m_symbolColor = CDrawSelectionBits::s_SymbolHiliteColor;
    SaveProfileIntForCheck(kHiliteSection, kHiliteOther, Bits(m_otherColor));
    SaveProfileIntForCheck(kHiliteSection, kHiliteDrawingObject, Bits(m_drawingObjectColor));
    SaveProfileIntForCheck(kHiliteSection, kHiliteGroup, Bits(m_groupColor));
    SaveProfileIntForCheck(kHiliteSection, kHilitePrimitive, Bits(m_primitiveColor));
    SaveProfileIntForCheck(kHiliteSection, kHiliteSymbol, Bits(m_symbolColor));

    // The interface's present brightness is the fallback when no preference is stored.
    const float brightness = KSPreferences::GetProfileFloat(kApplication, kBrightness,
                                                            static_cast<float>(nubraui::ui::GetThemeBrightness()));
    // Reduces the stored fraction to the popup's two choices, split at 0.5: 0.86 becomes 1 (light)
    // and 0.268 becomes 0 (dark). A value that is not a number counts as light; without the
    // explicit test it would fail the comparison and become dark. The second copy is what
    // ExecuteCancel returns to.
    m_brightness = m_brightnessAtOpen = (std::isnan(brightness) || brightness >= 0.5) ? 1 : 0;
    m_shading = m_shadingAtOpen =
        KSPreferences::GetProfileBool(kApplication, kShading, nubraui::ui::GetThemeShadingEnabled());

    // The stored state is "don't show again", so it is turned round here: a suppressed warning
    // gives false and makes Reset Warnings available.
    for (int i = 0; i < kWarningCount; ++i)
        m_warningShown[i] = !TarvelWarningDialog::GetDontShowMeAgainState(kWarnings[i]);
    m_fontMappingPrompt = KSPreferences::GetProfileInt(kSettings, kFontMapping, 1) != 0;
    m_dontAskForClassEditor = KSPreferences::GetProfileInt(kApplication, kDontAskForClassEditor, 0) != 0;
    m_dontPromptForScriptOpen = KSPreferences::GetProfileBool(kSettings, kDontPromptForScriptOpen, false);
    m_docOnLaunch = KSPreferences::GetProfileInt(kApplication, kDocOnLaunch, kDefaultDocOnLaunch);
    // Drops a request left from an earlier use of the page, so that a later save does not reset
    // the warnings unasked.
    m_resetRequested = false;
}

// Writes the model to the preferences and brings the running application into line with it. Old
// values that decide whether something must be restarted or refreshed are read before they are
// overwritten. The application may be absent, in which case the preferences are still written and
// the calls on it are skipped.
void PrefsPageGeneralModel::SavePrefsSettings()
{
    CheckAndLogPemblyEventInt(kApplication, kUndoItems, m_undoLevels);
    KSPreferences::WriteProfileInt(kApplication, kUndoItems, m_undoLevels);

    // Must be read before the write below; afterwards the old and new values would be equal and
    // auto-recovery would never be restarted or paused.
    const bool recoveryBefore = KSPreferences::GetProfileInt(kApplication, kAutoRecover, 1) != 0;
    KSPreferences::WriteProfileInt(kApplication, kAutoRecover, m_autoRecovery ? 1 : 0);
    KSPreferences::WriteProfileInt(kApplication, kAutoRecoverMinutes, m_autoRecoveryMinutes);
    kestopro::Application* app = kestopro::Application::Get();
    // The interval is passed on at every save, even when the switch did not change, and before a
    // possible restart so that the new minutes are already set by then.
    if (app)
        app->SetAutoRecoverIntervalMinutes(m_autoRecoveryMinutes);
    // Acts only on a real change. With auto-recovery on before and after, a new interval is passed
    // on above but no restart is requested here.
    if (recoveryBefore != m_autoRecovery && app) {
        if (m_autoRecovery)
            app->RestartAutoRecover();
        else
            app->PauseAutoRecover();
    }
    CheckAndLogPemblyEventInt(kApplication, kAutoRecover, m_autoRecovery ? 1 : 0);
    CheckAndLogPemblyEventInt(kApplication, kAutoRecoverMinutes, m_autoRecoveryMinutes);

    const bool collapseBefore = KSPreferences::GetProfileBool(kApplication, kAutocloseFlyout, true);
    KSPreferences::WriteProfileBool(kApplication, kAutocloseFlyout, m_autoCollapseIconPanels);
    if (collapseBefore != m_autoCollapseIconPanels)
        CheckAndLogPemblyEventInt(kApplication, kAutocloseFlyout, m_autoCollapseIconPanels ? 1 : 0);
    // The theme setting has the opposite sense: panels that collapse by themselves mean a drawer
    // that is not persistent, so true is sent as false.
    PELLOWThemeChangeBoolean("bool:use.persistent.drawer", !m_autoCollapseIconPanels);
    KSPreferences::WriteProfileBool(kApplication, kNewTabGroup, m_textDocsInNewTabGroup);
    CheckAndLogPemblyEventInt(kApplication, kNewTabGroup, m_textDocsInNewTabGroup ? 1 : 0);

    // Null when there is no application or no active view. The colours are still stored then, and
    // only the redraw further down is skipped.
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    CDrawSelectionBits::SetDefaultHiliteColor(m_otherColor);
    CheckAndLogPemblyEventInt(kHiliteSection, kHiliteOther, Bits(m_otherColor));
    CDrawSelectionBits::SetDrawingObjectHiliteColor(m_drawingObjectColor);
    CheckAndLogPemblyEventInt(kHiliteSection, kHiliteDrawingObject, Bits(m_drawingObjectColor));
    CDrawSelectionBits::SetGroupHiliteColor(m_groupColor);
    CheckAndLogPemblyEventInt(kHiliteSection, kHiliteGroup, Bits(m_groupColor));
    CDrawSelectionBits::SetPrimitiveHiliteColor(m_primitiveColor);
    CheckAndLogPemblyEventInt(kHiliteSection, kHilitePrimitive, Bits(m_primitiveColor));
    CDrawSelectionBits::SetSymbolHiliteColor(m_symbolColor);
    CheckAndLogPemblyEventInt(kHiliteSection, kHiliteSymbol, Bits(m_symbolColor));
    // Keeps the old flag for the comparison after the change. WriteProfile comes after the five
    // colour setters and the flag, so that it runs with all the new values in place.
    const bool useDefaultBefore = CDrawSelectionBits::s_UseDefaultHiliteColor;
    CDrawSelectionBits::s_UseDefaultHiliteColor = !m_useLayerColor;
    CDrawSelectionBits::WriteProfile();
    CheckAndLogPemblyEventInt(kApplication, kHiliteUseDefault, m_useLayerColor ? 0 : 1);
    // The view is redrawn on every save, because any of the five colours may have changed. The
    // selection handles are refreshed only when the choice between layer colour and own colours
    // was switched.
    if (view) {
        view->InvalidateAllDocViewRects(nullptr, false, false);
        if (useDefaultBefore != CDrawSelectionBits::s_UseDefaultHiliteColor)
            view->RefreshSelectionHandles();
    }

    ApplyThemeChanged();
    // The stored value is one of two fixed fractions, not the popup index. Light is written as
    // 0.86 and dark as 0.268, which InitPrefsSettings turns back into 1 and 0. A stored 0.6 would
    // therefore be read as light and saved as 0.86.
    KSPreferences::WriteProfileFloat(kApplication, kBrightness, m_brightness == 1 ? kLightBrightness : kDarkBrightness);
    KSPreferences::WriteProfileBool(kApplication, kShading, m_shading);
    // The only place where a click on Reset Warnings takes effect.
    if (m_resetRequested)
        ResetAllWarning();
}

// Pushes the model's brightness and shading to both interface layers. Used for the live preview,
// for saving and for taking the preview back. It writes no preference itself; SavePrefsSettings
// does that separately.
void PrefsPageGeneralModel::ApplyThemeChanged()
{
    const float brightness = m_brightness == 1 ? kLightBrightness : kDarkBrightness;
    PELLOWThemeChangeUIBrightness(brightness);
    PELLOWWorkspaceInvalidateUI();
    // Brightness and shading are both set before the announcement, so that whoever reacts to it
    // finds the new pair and not one new and one old value.
    nubraui::ui::SetThemeBrightness(brightness);
    nubraui::ui::SetThemeShadingEnabled(m_shading);
    nubraui::ui::AnnounceThemeChange();
    if (kestopro::Application* app = kestopro::Application::Get())
        app->ReloadStartPage();
}

void PrefsPageGeneralModel::ExecuteCancel()
{
    // Each change was applied as it was made, so equal values mean the interface already looks as
    // it did on opening, even after switching from dark to light and back. Returning here spares a
    // needless theme announcement and start page reload.
    if (m_brightness == m_brightnessAtOpen && m_shading == m_shadingAtOpen)
        return;
    m_brightness = m_brightnessAtOpen;
    m_shading = m_shadingAtOpen;
    ApplyThemeChanged();
}

// Updates the model as well as the stored state, so IsResetAllWarningEnable returns false
// afterwards. Called directly, it takes effect at once and cannot be undone by ExecuteCancel; the
// button therefore only sets m_resetRequested.
void PrefsPageGeneralModel::ResetAllWarning()
{
    m_warningShown.fill(true);
    m_fontMappingPrompt = true;
    m_dontAskForClassEditor = false;
    m_dontPromptForScriptOpen = false;
    m_docOnLaunch = kDefaultDocOnLaunch;
    for (const char* warning : kWarnings)
        CheckAndLogWarningState(warning, false);
    // These four writes must match the four model values set above, including the font mapping
    // prompt, where 1 means ask.
    KSPreferences::WriteProfileInt(kSettings, kFontMapping, 1);
    KSPreferences::WriteProfileInt(kApplication, kDontAskForClassEditor, 0);
    KSPreferences::WriteProfileBool(kSettings, kDontPromptForScriptOpen, false);
    KSPreferences::WriteProfileInt(kApplication, kDocOnLaunch, kDefaultDocOnLaunch);
}

// Judges by the model's copy taken in InitPrefsSettings, without reading the preferences again.
// One suppressed warning, or a launch choice other than 3, is enough to return true.
bool PrefsPageGeneralModel::IsResetAllWarningEnable() const
{
    const bool allShown = std::all_of(m_warningShown.begin(), m_warningShown.end(), [](bool shown) { return shown; });
    return !(allShown && m_fontMappingPrompt && !m_dontAskForClassEditor && !m_dontPromptForScriptOpen &&
             m_docOnLaunch == kDefaultDocOnLaunch);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using nubraardwynilsk::GetUINodeAs;
using Model_t = model::PrefsPageGeneralModel;

namespace {

// The position links a swatch with its label and its colour member, in the order object,
// primitive, group, symbol, other. A new colour needs an entry at the same place in all three
// tables and a larger size for m_swatches and m_labels.
constexpr const char* kSwatchNames[] = {"UI_SWATCH_UI_OBJ", "UI_SWATCH_UI_PRIMITIVE", "UI_SWATCH_UI_GROUP",
                                        "UI_SWATCH_UI_SYMBOL", "UI_SWATCH_UI_OTHER"};
constexpr const char* kLabelNames[] = {"UI_SWATCH_LABEL_OBJ", "UI_SWATCH_LABEL_PRIMITIVE", "UI_SWATCH_LABEL_GROUP",
                                       "UI_SWATCH_LABEL_SYMBOL", "UI_SWATCH_LABEL_OTHER"};
// The swatches' colours, in the order of their names.
SRGB Model_t::* const kSwatchColors[] = {&Model_t::m_drawingObjectColor, &Model_t::m_primitiveColor,
                                         &Model_t::m_groupColor, &Model_t::m_symbolColor, &Model_t::m_otherColor};

// Sets up a whole-number field with its range and unit. The blank put before the unit keeps it
// apart from the number, as in "100 levels" with the default text.
void Limit(UI_HotTextNumber& field, double minimum, double maximum, const char* unitKey)
{
    field.SetMinimum(minimum);
    field.SetMaximum(maximum);
    field.SetDecimalPlaces(0);
    CStringZ unit;
    unit.LoadString(unitKey);
    field.SetUnitLabel((CString(u" ") + unit).Str());
    field.SetFormatFlags(UI_HotTextNumber::kFormatClampToRange | UI_HotTextNumber::kFormatShowUnit);
}

} // namespace

void PrefsPageGeneralView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    // Without a container or model the control pointers are left as they were. ConnectControls
    // skips those that are null.
    if (!container || !Model())
        return;
    const auto& engine = container->GetEngine();
    m_resetWarnings = GetUINodeAs<UI_TextButton>(engine, "UI_RESET_WARNINGS");
    m_undoLevels = GetUINodeAs<UI_HotTextNumber>(engine, "UI_UNDO_LEVEL");
    m_autoRecovery = GetUINodeAs<UI_Checkbox>(engine, "UI_AUTO_RECOVERY");
    m_saveMinutes = GetUINodeAs<UI_HotTextNumber>(engine, "UI_SAVE_MINS");
    m_autoCollapse = GetUINodeAs<UI_Checkbox>(engine, "UI_WORKSPACE_AUTO_COLLAPSE_ICON_PANELS");
    m_newTabGroup = GetUINodeAs<UI_Checkbox>(engine, "UI_WORKSPACE_OPEN_TEXT_DOC_IN_NEW_TABGROUP");
    m_useLayer = GetUINodeAs<UI_RadioButton>(engine, "UI_RADIO_UI_USELAYER");
    m_useOther = GetUINodeAs<UI_RadioButton>(engine, "UI_RADIO_UI_OTHER");
    for (size_t i = 0; i < m_swatches.size(); ++i) {
        m_swatches[i] = GetUINodeAs<UI_ColorSwatchButton>(engine, kSwatchNames[i]);
        m_labels[i] = GetUINodeAs<UI_StaticText>(engine, kLabelNames[i]);
    }
    m_gradients = GetUINodeAs<UI_Checkbox>(engine, "UI_CB_UI_USEGRADIENTS");
    m_brightness = GetUINodeAs<UI_Popup>(engine, "UI_USER_INTERFACE");

    // From here the controls are filled from the model. Every lookup is tested first, so a control
    // missing from the layout is passed over and the rest of the page still works.
    Model_t& m = *Model();
    if (m_undoLevels) {
        Limit(*m_undoLevels, 2, 300, "$$$/PrefsGeneralNew/Label/Level=levels");
        m_undoLevels->SetNumber(m.m_undoLevels);
    }
    if (m_saveMinutes) {
        Limit(*m_saveMinutes, 1, 1440, "$$$/PrefsGeneralNew/Label/mins=minutes");
        m_saveMinutes->SetNumber(m.m_autoRecoveryMinutes);
        // The minutes can be edited only while auto-recovery is on; the handler for the check box
        // keeps this rule afterwards.
        m_saveMinutes->SetEnabled(m.m_autoRecovery);
    }
    if (m_autoRecovery)
        tarvel::utils::CheckCtrl(*m_autoRecovery, m.m_autoRecovery);
    if (m_autoCollapse)
        tarvel::utils::CheckCtrl(*m_autoCollapse, m.m_autoCollapseIconPanels);
    if (m_newTabGroup)
        tarvel::utils::CheckCtrl(*m_newTabGroup, m.m_textDocsInNewTabGroup);
    if (m_resetWarnings) {
        m_resetWarnings->SetEnabled(m.IsResetAllWarningEnable());
        m_resetWarnings->SetWantsKeyboardFocus(true);
    }
    if (m_useLayer)
        tarvel::utils::CheckCtrl(*m_useLayer, m.m_useLayerColor);
    if (m_useOther)
        tarvel::utils::CheckCtrl(*m_useOther, !m.m_useLayerColor);
    // Reads each colour through a member pointer, so one loop serves the five separate model
    // fields.
    for (size_t i = 0; i < m_swatches.size(); ++i)
        if (m_swatches[i])
            tarvel::utils::SetColorValue(*m_swatches[i], (m.*kSwatchColors[i]).all);
    // Own colours have no use while the layer colour is chosen, so the swatches start disabled in
    // that case.
    SetThisColorDisabled(m.m_useLayerColor);
    // The opening values are shown here and in the popup below. They equal the current ones right
    // after InitPrefsSettings, before any preview.
    if (m_gradients)
        tarvel::utils::CheckCtrl(*m_gradients, m.m_shadingAtOpen);
    if (m_brightness)
        tarvel::utils::SetPopupIndex(*m_brightness, m.m_brightnessAtOpen);
}

void PrefsPageGeneralView::SetThisColorDisabled(bool disabled)
{
    for (size_t i = 0; i < m_swatches.size(); ++i) {
        if (m_swatches[i])
            m_swatches[i]->SetEnabled(!disabled);
        if (m_labels[i])
            m_labels[i]->SetEnabled(!disabled);
    }
}

// Keeps the model, both radio buttons and the swatches in step. The two buttons are set explicitly
// as opposites, so exactly one is checked whichever was clicked.
void PrefsPageGeneralView::UseLayerColor(bool use)
{
    if (!Model())
        return;
    Model()->m_useLayerColor = use;
    if (m_useLayer)
        tarvel::utils::CheckCtrl(*m_useLayer, use);
    if (m_useOther)
        tarvel::utils::CheckCtrl(*m_useOther, !use);
    SetThisColorDisabled(use);
}

void PrefsPageGeneralView::ConnectControls()
{
    // Attaches a handler only if the control was found, which is why the handlers below use their
    // own control without testing it. They test other controls, and the model, themselves. The
    // handlers hold a plain pointer to this view, so the view must still exist whenever a control
    // reports a change.
    auto on = [](const auto& control, std::function<void()> handler) {
        if (control)
            control->NotifyWhenChanged([handler = std::move(handler)](UI_ControlChangedMessage*) { handler(); });
    };
    // Only notes the request and disables the button as a sign that it was taken. Nothing is reset
    // until SavePrefsSettings runs, so cancelling leaves the warnings as they were.
    on(m_resetWarnings, [this] {
        if (!Model())
            return;
        Model()->m_resetRequested = true;
        m_resetWarnings->SetEnabled(false);
    });
    on(m_undoLevels, [this] {
        if (Model())
            Model()->m_undoLevels = HeldNumberValue(*m_undoLevels);
    });
    // Stores the switch first, then uses the stored value to enable or disable the minutes field.
    on(m_autoRecovery, [this] {
        if (!Model())
            return;
        Model()->m_autoRecovery = m_autoRecovery->GetValue() == 1;
        if (m_saveMinutes)
            m_saveMinutes->SetEnabled(Model()->m_autoRecovery);
    });
    on(m_saveMinutes, [this] {
        if (Model())
            Model()->m_autoRecoveryMinutes = HeldNumberValue(*m_saveMinutes);
    });
    on(m_autoCollapse, [this] {
        if (Model())
            Model()->m_autoCollapseIconPanels = m_autoCollapse->GetValue() == 1;
    });
    on(m_newTabGroup, [this] {
        if (Model())
            Model()->m_textDocsInNewTabGroup = m_newTabGroup->GetValue() == 1;
    });
    on(m_useLayer, [this] { UseLayerColor(true); });
    on(m_useOther, [this] { UseLayerColor(false); });
    // The index is copied into each handler, because the loop has ended by the time a swatch
    // changes. The top byte of the picked colour is forced to 0xFF, so 0x00336699 is stored as
    // 0xFF336699. Afterwards keyboard focus passes to the swatch's parent, if it has one.
    for (size_t i = 0; i < m_swatches.size(); ++i)
        on(m_swatches[i], [this, i] {
            if (!Model())
                return;
            (Model()->*kSwatchColors[i]).all = tarvel::utils::GetColorValue(*m_swatches[i]) | 0xFF000000u;
            if (nubraui::ui::UI_SubView* parent = m_swatches[i]->UI_GetParent())
                parent->UI_GainKeyboardFocus(3);
        });
    // Shading is previewed at once. The value from opening stays in m_shadingAtOpen, so
    // ExecuteCancel can put it back.
    on(m_gradients, [this] {
        if (!Model())
            return;
        Model()->m_shading = m_gradients->GetValue() == 1;
        Model()->ApplyThemeChanged();
    });
    on(m_brightness, [this] {
        if (!Model())
            return;
        // Only index 1 means light. Any other result, including one for no selection, counts as
        // dark, so the model holds nothing but 0 or 1.
        Model()->m_brightness = tarvel::utils::GetPopupIndex(*m_brightness) == 1 ? 1 : 0;
        Model()->ApplyThemeChanged();
    });
}

} // namespace tarvel::dialogs
