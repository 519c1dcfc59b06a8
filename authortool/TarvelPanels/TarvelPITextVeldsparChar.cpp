// The character and advanced character sections of rich text.
#include "TarvelPanels/TarvelPITextVeldsparChar.h"

#include "SketchView/SketchView.h"
#include "Alerts/OptionalDialog.h"
#include "DrawingTools/Tool.h"
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/FontMap.h"
#include "Dialogs/FontEmbeddingIlskDialog.h"
#include "TarvelPanels/TarvelPITextVeldsparControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"

namespace tarvel {

namespace {

// Binds the character and advanced character controls of the rich text panel to text properties,
// and leads the user to font embedding when an anti-aliasing choice calls for it. Each section
// creates its controller, whose ConnectControls registers one property controller per property and
// sets the visibility rules. A change from the UI goes through SetPropertyValueFromUI, which
// passes it to the base class and may then show the warning. Both the warning's first button and
// the panel's embed button end in OnEmbedButton, which works out a font name and opens the dialog.
// Warning and dialog are reached through two replaceable hooks shared by all character
// controllers.
constexpr const char* kRichEmbedWarningTitle = "$$$/FontEmbed/Warning=Font Embedding Warning";

// Returns the button number the caller compares with 1, so a suppressed warning and a declined one
// both leave the embedding dialog closed.
int AskToEmbedRichFonts()
{
    // Switched off by its option, the warning answers "Not now".
    if (TarvelWarningDialog::GetDontShowMeAgainState(kRichEmbedWarningTitle))
        return 2;
    // The title key is also the key under which the don't-show-again state is looked up above, so
    // both places must use the same string.
    TarvelWarningDialog dialog(kRichEmbedWarningTitle,
                               "$$$/FontEmbed/Warning/Message=The anti-alias method you selected requires embedded "
                               "fonts.^nClick ^QEmbed...^Q to to bring up the Font Embedding dialog to specify the "
                               "fonts and characters to embed.",
                               "$$$/FontEmbed/Warning/Embed=Embed...", "$$$/FontEmbed/Warning/Later=Not now", 0x418,
                               false, false, false, nullptr, false);
    return dialog.DoModal();
}

// Returns a reference to a function-local static, so SetEmbeddingHooks can assign through it. The
// default is put in place on the first call, which avoids any dependence on the start-up order of
// globals.
PIVeldsparCharacterController::EmbedWarning& RichEmbedWarning()
{
    static PIVeldsparCharacterController::EmbedWarning warning = AskToEmbedRichFonts;
    return warning;
}

// The dialog receives a pointer to the caller's string, which is valid only for the length of this
// call.
void OpenRichEmbedding(CSketchView* view, const CString& fontName)
{
    dialogs::DoFontEmbeddingIlskDialog(view, &fontName, kNoParentID);
}

PIVeldsparCharacterController::EmbedDialog& RichEmbedDialog()
{
    static PIVeldsparCharacterController::EmbedDialog dialog = OpenRichEmbedding;
    return dialog;
}

// The six baselines common to the dominant and alignment popups. Each popup puts its own first
// item in front, so an entry added here shows up in both.
const std::vector<VeldsparItem> kRichBaselines = {
    {"$$$/PI/Text/AdvCharacter/Baseline/roman=Roman", "roman"},
    {"$$$/PI/Text/AdvCharacter/Baseline/ascent=Ascent", "ascent"},
    {"$$$/PI/Text/AdvCharacter/Baseline/descent=Descent", "descent"},
    {"$$$/PI/Text/AdvCharacter/Baseline/ideographicTop=Ideographic Top", "ideographicTop"},
    {"$$$/PI/Text/AdvCharacter/Baseline/ideographicCenter=Ideographic Center", "ideographicCenter"},
    {"$$$/PI/Text/AdvCharacter/Baseline/ideographicBottom=Ideographic Bottom", "ideographicBottom"},
};

// Takes the first list by value so it can be extended and returned without touching the caller's
// data. One leading item joined with the six baselines gives seven, in that order.
std::vector<VeldsparItem> JoinItems(std::vector<VeldsparItem> first, const std::vector<VeldsparItem>& rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

} // namespace

// ---------------------------------------------------------------------------
// Character

void PIVeldsparCharacterController::SetEmbeddingHooks(EmbedWarning warning, EmbedDialog dialog)
{
    // Each hook is decided separately: passing a warning and an empty dialog replaces the first
    // and restores the default for the second. The setting lasts until the next call.
    RichEmbedWarning() = warning ? std::move(warning) : EmbedWarning(AskToEmbedRichFonts);
    RichEmbedDialog() = dialog ? std::move(dialog) : EmbedDialog(OpenRichEmbedding);
}

void PIVeldsparCharacterSection::CreateController()
{
    m_controller = std::make_unique<PIVeldsparCharacterController>(this, m_controls);
    SetLabel(LoadLocalizedText("$$$/PI/Text/Character/title=Character"));
}

// Registers the controllers first and the visibility rules last. Controllers that need extra setup
// are held in a local until they are complete, because the pointer is empty once it has been moved
// into AddPropertyController.
void PIVeldsparCharacterController::ConnectControls()
{
    using namespace veldspar;
    // One controller serves both the family and the style control, working with a combined
    // property and a multi-font property.
    AddPropertyController(
        std::make_unique<FontPropController>(COMBINED_FONT_PROP, FONT_MULTI_PROP, this, "FONT_FAMILY", "FONT_STYLE"));
    // The embed button writes no property, so it gets a plain callback. The layout must contain
    // it, as the result is used directly, and the callback holds this controller's address, so it
    // must not fire after the controller is gone.
    GetTypedControlForID<nubraui::controls::UI_TextButton>("UI_VELDSPAR_EMBED")
        ->NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage*) { OnEmbedButton(); });
    AddPropertyController(
        std::make_unique<HotNumericPropController>(FONT_SIZE_PROP, this, "POINTSIZE", 1, 720, false, 1, 1, true));
    // The limits depend on the unit: points run from 0 to 720, percent from 0 to 1000.
    auto leading = std::make_unique<HotNumWithUnitsPropController>(LEADING_PROP, this, "LEADING", "LEADING_UNITS");
    leading->AddUnit({VeldsparLocalized("$$$/PI/Text/Character/Leading/pt=pt"), "", 0, 720, 1});
    leading->AddUnit({VeldsparLocalized("$$$/PI/Text/Character/Leading/pct=%"), "%", 0, 1000, 0});
    AddPropertyController(std::move(leading));
    // Built by hand because AddNumber fixes the argument before the drag scale at 1, and tracking
    // needs 0.1 there as well as a suffix.
    auto tracking =
        std::make_unique<HotNumericPropController>(TRACKING_PROP, this, "UI_TRACKING", -100, 100, false, 0.1, 1, false);
    tracking->SetValueSuffix("%");
    AddPropertyController(std::move(tracking));
    AddToggle(*this, TCY_PROP, "UI_TATE_CHU_YOKO", "false", "true");
    // The up and down strings are the property's own values, not a common pair: underline is off
    // as "none", while strikethrough is off as "false".
    AddToggle(*this, UNDERLINE_PROP, "UNDERLINE", "none", "underline");
    AddToggle(*this, STRIKETHROUGH_PROP, "STRIKETHROUGH", "false", "true");
    AddToggle(*this, SUPERSCRIPT_PROP, "UI_VELDSPAR_SUPERSCRIPT", "0", "superscript");
    AddToggle(*this, SUBSCRIPT_PROP, "UI_VELDSPAR_SUBSCRIPT", "0", "subscript");
    auto kerning = std::make_unique<CheckboxController>(KERNING_PROP, this, "KERNING_CHECKBOX", "off", "auto");
    // The checkbox knows only "off" and "auto", but the kerning popup also offers "on". Mapping
    // "on" to "auto" lets such text show as checked instead of matching neither state.
    kerning->substitutions["on"] = "auto";
    AddPropertyController(std::move(kerning));
    AddPopup(*this, ATO_KERNING_PROP, "ATO_VELDSPAR_KERNING",
             {{"$$$/PI/Text/Character/Kerning/auto=Auto", "auto"},
              {"$$$/PI/Text/Character/Kerning/on=On", "on"},
              {"$$$/PI/Text/Character/Kerning/off=Off", "off"}});
    AddPropertyController(std::make_unique<ColorPropController>(COMBINED_TEXT_COLOR_PROP, this, "UI_VELDSPAR_COLOR", ""));
    AddPropertyController(
        std::make_unique<ColorPropController>(COMBINED_HILITE_COLOR_PROP, this, "UI_HIGHLIGHT", "transparent"));
    AddPopup(*this, ATO_ROTATION_PROP, "ATO_VELDSPAR_ROTATION",
             {{"$$$/PI/Text/Character/Rotation/auto=Auto", "auto"},
              {"$$$/PI/Text/Character/Rotation/0=0^D", "rotate0"},
              {"$$$/PI/Text/Character/Rotation/270=270^D", "rotate270"}});
    // The second and third items pack two settings into one string, parted by "|".
    // SetPropertyValueFromUI treats every value except the device fonts one as needing embedded
    // fonts, so a new item here falls under the warning too.
    AddPopup(*this, COMBINED_ANTIALIAS_PROP, "UI_VELDSPAR_ANTI_ALIAS",
             {{"$$$/PI/Text/Character/AntiAlias/useDevice=Use device fonts", USE_DEVICE_FONTS_VALUE},
              {"$$$/PI/Text/Character/AntiAlias/readability=Readability", "advanced|true"},
              {"$$$/PI/Text/Character/AntiAlias/animation=Animation", "normal|true"}});

    // This control depends on the text orientation as well as the preferences, with "rl" as the
    // value tested.
    ShowHideNodeByPrefsAndProperty("UI_TATE_CHU_YOKO", true, false, false, ORIENTATION_PROP, "rl", false);
    // The two kerning nodes use the same flags except for the third, so a change to one rule
    // should be weighed against the other.
    ShowHideNodeByPrefs("UI_KERNING_VIEW", true, false, false, false);
    ShowHideNodeByPrefs("KERNING_CHECKBOX", true, false, true, false);
}

// Decides whether to warn before applying the change, then applies it, then asks. With embedding
// at "false", picking "advanced|true" sets warn, the base class stores the choice, and an answer
// of 1 opens the dialog. Any other answer leaves the new anti-aliasing in place.
void PIVeldsparCharacterController::SetPropertyValueFromUI(const std::string& name, const std::string& value,
                                                           int commit)
{
    bool warn = false;
    if (name == veldspar::COMBINED_ANTIALIAS_PROP && value != veldspar::USE_DEVICE_FONTS_VALUE) {
        PITextVeldsparModel* model = GetVeldsparModel();
        const PropertyMap* map = model ? &model->GetPropertyValues() : nullptr;
        // The default iterator only fills the case of no model. It is never compared or read,
        // because the next line tests map first.
        const auto it = map ? map->find(veldspar::EMBEDFONTS_PROP) : PropertyMap::const_iterator();
        // A mixed selection counts as needing the warning, since embedding is not known to be on
        // for all of it. A property absent from the map gives no warning.
        warn = map && it != map->end() && (it->second.mixed || it->second.value == "false");
    }
    // Must come after the embedding state is read, as applying the value can change the very
    // properties the test looks at.
    PIVeldsparSectionController::SetPropertyValueFromUI(name, value, commit);
    if (warn && RichEmbedWarning() && RichEmbedWarning()() == 1)
        OnEmbedButton();
}

// Tries three sources in turn: the font manager's device font lookup, then the family name itself
// for special or mapped names, and last a search that is also given the document.
CString PIVeldsparCharacterController::EmbeddingFontName(const PropertyMap& map, CSketchDoc* document)
{
    // Gives null both for a property that is absent and for one that differs across the selection,
    // so the callers below need a single test.
    auto definite = [&](const std::string& key) -> const PropInfo* {
        const auto it = map.find(key);
        return it == map.end() || it->second.mixed ? nullptr : &it->second;
    };
    const PropInfo* family = definite(FONT_PROP);
    const PropInfo* weight = definite(FONT_WEIGHT_PROP);
    const PropInfo* style = definite(FONT_STYLE_PROP);
    CString name;
    if (!family || !weight || !style)
        return name;
    // Only an exact match counts as bold or italic; any other definite value is taken as regular.
    const bool bold = weight->value == veldspar::FONT_BOLD;
    const bool italic = style->value == veldspar::FONT_ITALIC;
    const CString familyName = ToCString(family->value);
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    if (fonts) {
        if (FRFontRef font = fonts->SWFDeviceFontLookup(familyName, bold, italic); font.get()) {
            // A font that was found yields its PostScript name, and the later sources are not
            // consulted.
            fonts->GetFontName(font, kFRNamePostScript, name, kFRScriptPreference);
            return name;
        }
    }
    const std::string& text = family->value;
    CString substitute;
    uint32_t key = 0;
    CFontMap* missing = CFontMap::PeekInstance();
    // The empty test must stay first, since front and back are undefined on an empty string. A
    // family such as "_sans", or one ending in "*", is returned unchanged, as is one the font map
    // has a mapping for. The substitute and key are filled only because the lookup demands them.
    if (!text.empty() && (text.front() == '_' || text.back() == '*' ||
                          (missing && missing->GetMappedFont(familyName, substitute, key))))
        return familyName;
    // Without a font manager the name stays empty, and the caller still opens the dialog with it.
    if (fonts)
        fonts->FindPSNameForVeldsparFont(document, name, familyName, bold, italic);
    return name;
}

// Does nothing without an active view. Without a model it goes on with an empty map, which gives
// an empty font name, so the dialog still opens but with no font to start from.
void PIVeldsparCharacterController::OnEmbedButton()
{
    CSketchView* view = ::GetActiveSketchView();
    if (!view)
        return;
    PITextVeldsparModel* model = GetVeldsparModel();
    const PropertyMap map = model ? model->GetPropertyValues() : PropertyMap();
    const CString fontName = EmbeddingFontName(map, view->GetDocument());
    if (RichEmbedDialog())
        RichEmbedDialog()(view, fontName);
}

// ---------------------------------------------------------------------------
// Advanced character

void PIVeldsparAdvCharacterSection::CreateController()
{
    m_controller = std::make_unique<PIVeldsparAdvCharacterController>(this, m_controls);
    SetLabel(LoadLocalizedText("$$$/PI/Text/AdvCharacter/title=ADVANCED CHARACTER"));
}

// Follows the same pattern as the character section: mostly popups whose second string is the
// value written to the property, then the visibility rules.
void PIVeldsparAdvCharacterController::ConnectControls()
{
    AddPropertyController(std::make_unique<StringPropController>(LINK_URL_PROP, this, "UI_LINK_URL"));
    AddPopup(*this, LINK_TARGET_PROP, "UI_URL_TARGET",
             {{"$$$/PI/Text/AdvCharacter/Target/None=None", ""},
              {"$$$/private/PI/Text/AdvCharacter/Target/self=_self", "_self"},
              {"$$$/private/PI/Text/AdvCharacter/Target/blank=_blank", "_blank"},
              {"$$$/private/PI/Text/AdvCharacter/Target/parent=_parent", "_parent"},
              {"$$$/private/PI/Text/AdvCharacter/Target/top=_top", "_top"}});
    AddPopup(*this, CASE_PROP, "UI_CASE",
             {{"$$$/PI/Text/AdvCharacter/Case/default=Default", "default"},
              {"$$$/PI/Text/AdvCharacter/Case/uppercase=Upper Case", "uppercase"},
              {"$$$/PI/Text/AdvCharacter/Case/lowercase=Lower Case", "lowercase"},
              {"$$$/PI/Text/AdvCharacter/Case/capsToSmall=Caps to Small Caps", "capsToSmallCaps"},
              {"$$$/PI/Text/AdvCharacter/Case/lowerToSmall=Lower Case to Small Caps", "lowercaseToSmallCaps"}});
    AddPopup(*this, DIGITCASE_PROP, "UI_DIGIT_CASE",
             {{"$$$/PI/Text/AdvCharacter/DigitCase/default=Default", "default"},
              {"$$$/PI/Text/AdvCharacter/DigitCase/lining=Lining", "lining"},
              {"$$$/PI/Text/AdvCharacter/DigitCase/oldStyle=Old Style", "oldStyle"}});
    AddPopup(*this, DIGITWIDTH_PROP, "UI_DIGIT_WIDTH",
             {{"$$$/PI/Text/AdvCharacter/DigitWidth/default=Default", "default"},
              {"$$$/PI/Text/AdvCharacter/DigitWidth/proportional=Proportional", "proportional"},
              {"$$$/PI/Text/AdvCharacter/DigitWidth/tabular=Tabular", "tabular"}});
    // The two baseline popups differ only in their first item, "auto" here and
    // "useDominantBaseline" in the next.
    AddPopup(*this, DOMINANT_BASELINE_PROP, "UI_DOMINANT_BASELINE",
             JoinItems({{"$$$/PI/Text/AdvCharacter/Baseline/auto=Auto", "auto"}}, kRichBaselines));
    AddPopup(*this, ALIGNMENT_BASELINE_PROP, "UI_ALIGNMENT_BASELINE",
             JoinItems({{"$$$/PI/Text/AdvCharacter/Baseline/useDominantBaseline=Use Dominant", "useDominantBaseline"}},
                  kRichBaselines));
    AddPopup(*this, LIGATURES_PROP, "UI_LIGATURES",
             {{"$$$/PI/Text/AdvCharacter/Ligatures/minimum=Minimum", "minimum"},
              {"$$$/PI/Text/AdvCharacter/Ligatures/common=Common", "common"},
              {"$$$/PI/Text/AdvCharacter/Ligatures/uncommon=Uncommon", "uncommon"},
              {"$$$/PI/Text/AdvCharacter/Ligatures/exotic=Exotic", "exotic"}});
    AddPopup(*this, BREAK_PROP, "UI_BREAK",
             {{"$$$/PI/Text/AdvCharacter/Break/auto=Auto", "auto"},
              {"$$$/PI/Text/AdvCharacter/Break/all=All", "all"},
              {"$$$/PI/Text/AdvCharacter/Break/any=Any", "any"},
              {"$$$/PI/Text/AdvCharacter/Break/none=No Break", "none"}});
    auto shift =
        std::make_unique<HotNumWithUnitsPropController>(BASELINE_SHIFT_PROP, this, "BASELINESHIFT", "BASELINESHIFT_UNITS");
    // Unlike leading, the shift may be negative, so both ranges are symmetric around zero.
    shift->AddUnit({VeldsparLocalized("$$$/PI/Text/Character/baselineShift/pt=pt"), "", -720, 720, 1});
    shift->AddUnit({VeldsparLocalized("$$$/PI/Text/Character/baselineShift/pct=%"), "%", -1000, 1000, 1});
    // These two choices sit beside the units but write a keyword instead of a number.
    shift->AddEnumValue(VeldsparLocalized("$$$/PI/Text/Character/baselineShift/superscript=Superscript"), "superscript");
    shift->AddEnumValue(VeldsparLocalized("$$$/PI/Text/Character/baselineShift/subscript=Subscript"), "subscript");
    AddPropertyController(std::move(shift));
    AddPropertyController(std::make_unique<LocaleMenuPropController>(CHAR_LOCALE_PROP, this, "UI_LOCALE"));

    ShowHideNodeByPrefs("asianLabels", true, false, false, true);
    ShowHideNodeByPrefs("asianControls", true, false, false, true);
    // Names two edit policies in one string, joined by the delimiter, so the rule for the link
    // controls covers both "readOnly" and "readSelect".
    ShowHideNodeByProperty("LINK_CONTROLS", EDIT_POLICY_PROP, "readOnly" + ASPROP_VALUE_DELIM + "readSelect", true);
}

} // namespace tarvel
