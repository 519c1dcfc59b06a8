// The named-property controllers bound in a test section: what an update
// shows and what a change sends, aliases and composite names, colours, the
// numeric controllers' interim values and units.
#include <gtest/gtest.h>

#include <cmath>

#include "TarvelPanels/ASPropUI.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace {

using namespace tarvel;
namespace nc = nubraui::controls;

// One call that reached the model. The defaulted comparison lets a test check a whole sequence of
// calls, order and commit flag included.
struct ApSent {
    std::string name, value;
    int commit;
    bool operator==(const ApSent&) const = default;
};

// Records what the controller sends instead of passing it on to any object. Its id, 99, is the one
// the fixture's controller is built with.
class ApModel : public ASPropertiesModel {
public:
    int GetModelID() override { return 99; }
    int GetHelpID() override { return 0; }
    void UpdateModel() override {}
    void UpdatePropertyInASObj(const std::string& name, const std::string& value, int commit) override
    {
        sent.push_back({name, value, commit});
    }
    std::vector<ApSent> sent;
};

// A model that is no ASPropertiesModel and has another id, for the refusal in SetModel.
class ApOtherModel : public PIModel {
public:
    int GetModelID() override { return 98; }
    int GetHelpID() override { return 0; }
    void UpdateModel() override {}
};

// Connects nothing by itself; each test adds just the property controllers it needs.
class ApController : public ASPropertiesUIController {
public:
    using ASPropertiesUIController::ASPropertiesUIController;
    void ConnectControls() override {}
};

struct ApFixture : ::testing::Test {
    ApFixture()
    {
        // Filled after the controller was built on this map. Tests add more ids later still and
        // expect them to bind, so the controller must see the map itself and not an early copy.
        controls["BOX"] = box = std::make_shared<nc::UI_Checkbox>();
        controls["POPUP"] = popup = std::make_shared<nc::UI_Popup>(0, false);
        controls["FIELD"] = field = std::make_shared<UI_TextEdit_Kesto>();
        controls["SWATCH"] = swatch = std::make_shared<KestoColorSwatchButton>(0);
        controls["NUMBER"] = number = std::make_shared<UI_HotTextNumber_Kesto>();
        controls["UNITS"] = units = std::make_shared<nc::UI_Popup>(0, false);
        controller.SetModel(&model);
    }
    // Swaps in a new property map and updates the controls from it. The record is cleared before
    // the update, so anything the update itself sent would show up in it.
    void Show(PropertyMap map)
    {
        model.GetPropertyValues() = std::move(map);
        model.sent.clear();
        controller.UpdateInspector();
    }

    nubraui::ui::UI_ControlIdMap controls;
    std::shared_ptr<nc::UI_Checkbox> box;
    std::shared_ptr<nc::UI_Popup> popup;
    std::shared_ptr<UI_TextEdit_Kesto> field;
    std::shared_ptr<KestoColorSwatchButton> swatch;
    std::shared_ptr<UI_HotTextNumber_Kesto> number;
    std::shared_ptr<nc::UI_Popup> units;
    // Declared after the controls and before the controller, so the controller is built last and
    // destroyed first, while the model and map it uses still exist.
    ApModel model;
    ApController controller{nullptr, 99, controls};
};

TEST_F(ApFixture, ModelsControlIdsAndRegistration)
{
    ApOtherModel other;
    // A refused model also detaches the earlier one: GetModel is null afterwards, though the
    // fixture had set a good model. The model is therefore set again before the lookups below.
    EXPECT_THROW(controller.SetModel(&other), ASPropModelError);
    EXPECT_EQ(controller.GetModel(), nullptr);
    EXPECT_THROW(controller.SetModel(nullptr), ASPropModelError);
    controller.SetModel(&model);
    // A missing id, or a control of another type, is the core library's error.
    EXPECT_THROW(controller.GetTypedControlForID<nc::UI_Popup>("BOX"), revozodod::Exception);
    EXPECT_THROW(controller.GetTypedControlForID<nc::UI_Popup>("NONE"), revozodod::Exception);
    // The second controller has a name already registered and the third is null; neither is added,
    // so the count stays at 1.
    controller.AddPropertyController(std::make_unique<CheckboxController>("a", &controller, "BOX", "off", "on"));
    controller.AddPropertyController(std::make_unique<CheckboxController>("a", &controller, "BOX", "off", "on"));
    controller.AddPropertyController(nullptr);
    EXPECT_EQ(controller.GetPropertyControllerCount(), 1u);
}

TEST_F(ApFixture, AnEmptyMapTouchesNoControl)
{
    controller.AddPropertyController(std::make_unique<CheckboxController>("x", &controller, "BOX", "off", "on"));
    // Put into a state that a mixed or disabled display would visibly change.
    box->SetValue(1);
    box->SetEnabled(true);
    Show({});
    EXPECT_EQ(box->GetValue(), 1);
    EXPECT_TRUE(box->IsEnabled());
    // A map without the name shows it mixed and disabled.
    Show({{"y", {"1", false}}});
    EXPECT_FALSE(box->IsEnabled());
}

TEST_F(ApFixture, AliasesCompositesAndWildcards)
{
    // The name carries a "#Asian" suffix, yet both the value read and the value sent go under
    // plain "char/kerning".
    auto kerning = std::make_unique<CheckboxController>("char/kerning#Asian", &controller, "BOX", "off", "auto");
    // An incoming "on" is read as "auto", the value this checkbox treats as checked, so the box
    // shows 1.
    kerning->substitutions["on"] = "auto";
    controller.AddPropertyController(std::move(kerning));
    Show({{"char/kerning", {"on", false}}});
    EXPECT_EQ(box->GetValue(), 1);
    // Toggling from checked sends the first of the two values, "off", as a committed change.
    box->Toggle();
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0], (ApSent{"char/kerning", "off", 1}));

    model.sent.clear();
    // Names and values are split at "|" and paired by position. The "*" leaves its property alone,
    // so just par/textAlign is sent.
    controller.SetPropertyValueFromUI("par/textAlign|par/textAlignLast", "left|*", 1);
    EXPECT_EQ(model.sent, (std::vector<ApSent>{{"par/textAlign", "left", 1}}));
    model.sent.clear();
    // Three values can't be paired with two names, and then nothing is sent, not even the pairs
    // that would fit.
    controller.SetPropertyValueFromUI("par/textAlign|par/textAlignLast", "a|b|c", 1);
    EXPECT_TRUE(model.sent.empty());
    // The commit flag 0 reaches the model unchanged, and the model's own map takes the value too,
    // even for a name it didn't hold before.
    controller.SetPropertyValueFromUI("plain", "v", 0);
    EXPECT_EQ(model.sent, (std::vector<ApSent>{{"plain", "v", 0}}));
    EXPECT_EQ(model.GetPropertyValues().at("plain").value, "v");
}

TEST_F(ApFixture, PopupsAndTextFields)
{
    auto menu = std::make_unique<PopupMenuPropController>("align", &controller, "POPUP");
    menu->AddValue("Left", "left");
    menu->AddValue("Right", "right");
    // A disabled value is left out of the popup's items, so one item remains, and showing "right"
    // finds no entry and gives -1.
    menu->DisableValue("right");
    PopupMenuPropController* raw = menu.get();
    controller.AddPropertyController(std::move(menu));
    Show({{"align", {"right", false}}});
    EXPECT_EQ(popup->GetItems().size(), 1u);
    EXPECT_EQ(popup->GetValue(), -1);
    // "center" isn't in the menu, but the popup still works: choosing item 0 sends "left".
    Show({{"align", {"center", false}}});
    popup->UI_UserChose(0);
    EXPECT_EQ(model.sent.back(), (ApSent{"align", "left", 1}));
    // Takes effect in the popup at the next update, where "right" is back as the second item,
    // index 1.
    raw->EnableAllValues();
    Show({{"align", {"right", false}}});
    EXPECT_EQ(popup->GetValue(), 1);

    controller.AddPropertyController(std::make_unique<StringPropController>("name", &controller, "FIELD"));
    // A mixed value comes as the separate values joined by a tab, with the flag set.
    Show({{"name", {"a\tb", true}}});
    EXPECT_TRUE(field->IsUnknown());
    // A field still showing mixed has no text of its own to send; sending here would overwrite the
    // differing values of the selection.
    static_cast<StringPropController*>(controller.GetPropertyController("name"))->FieldChanged();
    EXPECT_TRUE(model.sent.empty());
    EXPECT_TRUE(field->IsUnknown());
}

TEST_F(ApFixture, ColoursAreTruncatedAndNoColourIsNamed)
{
    controller.AddPropertyController(
        std::make_unique<ColorPropController>("char/color|char/textAlpha", &controller, "SWATCH", ""));
    auto* colour = static_cast<ColorPropController*>(controller.GetPropertyController("char/color|char/textAlpha"));
    // Without a no-colour name the options are 8; the highlight controller below, given
    // "transparent", has 10.
    EXPECT_EQ(colour->GetSwatchOptions(), 8u);
    // 0.999 * 255 is 254.7, which truncates to 254, or 0xfe; rounding would have given 0xff. The
    // alpha goes out separately as the second property.
    swatch->SetColor(nubraui::drawbot::ColorRGBA{0.999f, 0, 0, 0.5f});
    colour->SwatchChanged();
    ASSERT_EQ(model.sent.size(), 2u);
    EXPECT_EQ(model.sent[0].value, "0xfe0000");
    EXPECT_EQ(model.sent[1].value, NumberToValueString(0.5));

    // Added to the map before the controller that names it, which looks the control up by this id.
    controls["HIGHLIGHT"] = std::make_shared<KestoColorSwatchButton>(0);
    controller.AddPropertyController(
        std::make_unique<ColorPropController>("char/highlight|char/highlightAlpha", &controller, "HIGHLIGHT",
                                              "transparent"));
    auto* highlight =
        static_cast<ColorPropController*>(controller.GetPropertyController("char/highlight|char/highlightAlpha"));
    EXPECT_EQ(highlight->GetSwatchOptions(), 10u);
    model.sent.clear();
    // The no-colour name is sent as it stands and isn't turned into a hex number.
    controller.SetPropertyValueFromUI("char/highlight|char/highlightAlpha", "transparent|1.0", 1);
    EXPECT_EQ(model.sent.front().value, "transparent");
}

TEST_F(ApFixture, NumbersScaleDragAndFollowTheDocumentUnit)
{
    // The 0.1 is the scale between stored and shown numbers: a stored 5 shows as 5 / 0.1 = 50, and
    // a shown 60 is sent as 60 * 0.1 = 6 with the suffix "%".
    auto tracking = std::make_unique<HotNumericPropController>("char/tracking", &controller, "NUMBER", -100, 100,
                                                               false, 0.1, 1.0f, false);
    tracking->SetValueSuffix("%");
    HotNumericPropController* raw = tracking.get();
    controller.AddPropertyController(std::move(tracking));
    Show({{"char/tracking", {"5", false}}});
    EXPECT_DOUBLE_EQ(number->GetNumber(), 50);
    // The second member is the stage of the interaction: 0 begins it, 1 reports a change and sends
    // it uncommitted, 2 ends it and sends the last value again as committed.
    raw->HotTextControlChanged({number.get(), 0});
    number->SetNumber(60);
    raw->HotTextControlChanged({number.get(), 1});
    raw->HotTextControlChanged({number.get(), 2});
    EXPECT_EQ(model.sent, (std::vector<ApSent>{{"char/tracking", "6%", 0}, {"char/tracking", "6%", 1}}));
    // An end after no change sends nothing.
    model.sent.clear();
    raw->HotTextControlChanged({number.get(), 0});
    raw->HotTextControlChanged({number.get(), 2});
    EXPECT_TRUE(model.sent.empty());

    controls["INDENT"] = std::make_shared<UI_HotTextNumber_Kesto>();
    // The true argument makes this controller follow the document unit, where the tracking one
    // above had false.
    auto indent =
        std::make_unique<HotNumericPropController>("par/indent", &controller, "INDENT", -999, 999, true, 1, 1, false);
    HotNumericPropController* inches = indent.get();
    controller.AddPropertyController(std::move(indent));
    // The unit function is shared by all controllers of this class and is asked at the update, so
    // it is set before Show.
    HotNumericPropController::DocumentUnitFunction() = [] { return 1; };
    Show({{"par/indent", {"72", false}}});
    auto* field = static_cast<UI_HotTextNumber_Kesto*>(controls["INDENT"].get());
    // With unit 1 the scale becomes 72, so the stored 72 shows as 72 / 72 = 1, in finer steps and
    // with two decimals.
    EXPECT_EQ(inches->GetScale(), 72);
    EXPECT_EQ(field->GetIncrement(), 0.01);
    EXPECT_EQ(field->GetDecimalPlaces(), 2);
    EXPECT_DOUBLE_EQ(field->GetNumber(), 1);
    // Under unit 5 the scale is 1, and the step goes back to 0.1. The same controller changes over
    // at the next update without being built again.
    HotNumericPropController::DocumentUnitFunction() = [] { return 5; };
    Show({{"par/indent", {"72", false}}});
    EXPECT_EQ(inches->GetScale(), 1);
    EXPECT_EQ(field->GetIncrement(), 0.1);
    // Reset because the function is static and would otherwise stay in force for the tests that
    // run after this one.
    HotNumericPropController::DocumentUnitFunction() = {};
}

TEST_F(ApFixture, NumbersWithUnitsAndNamedValues)
{
    auto leading = std::make_unique<HotNumWithUnitsPropController>("char/lineHeight", &controller, "NUMBER", "UNITS");
    // The second text is the suffix that tells units apart in a stored value: "120%" ends in "%",
    // while "14" has no suffix and so falls to "pt".
    leading->AddUnit({"pt", "", 0, 720, 1});
    leading->AddUnit({"%", "%", 0, 1000, 0});
    leading->AddEnumValue("Auto", "auto");
    HotNumWithUnitsPropController* raw = leading.get();
    controller.AddPropertyController(std::move(leading));

    Show({{"char/lineHeight", {"120%", false}}});
    EXPECT_EQ(raw->GetCurrentUnit(), "%");
    EXPECT_DOUBLE_EQ(number->GetNumber(), 120);
    Show({{"char/lineHeight", {"14", false}}});
    EXPECT_EQ(raw->GetCurrentUnit(), "pt");
    // A named value takes the place of number and unit, so the number field is hidden rather than
    // left showing the earlier 14.
    Show({{"char/lineHeight", {"auto", false}}});
    EXPECT_EQ(raw->GetCurrentEnum(), "auto");
    EXPECT_FALSE(number->IsVisible());
    // Leaving auto for a unit shows the unit's EnumToUnit number.
    raw->UnitsControlChanged(1);
    EXPECT_EQ(model.sent.back(), (ApSent{"char/lineHeight", "0%", 1}));
    // Mixed units show both mixed.
    Show({{"char/lineHeight", {"12\t150%", true}}});
    EXPECT_TRUE(number->IsValueUnknown());
    EXPECT_TRUE(units->IsValueUnknown());

    // The third and fourth members are the range. The number chosen is the one nearest 0 within
    // it: 1 for 1 to 720, -1 for -10 to -1, and 0 where the range holds it.
    const UnitSpec above{"a", "", 1, 720, 0}, below{"b", "", -10, -1, 0}, around{"c", "", 0, 1000, 0};
    EXPECT_EQ(controller.EnumToUnit("auto", above, ""), 1);
    EXPECT_EQ(controller.EnumToUnit("auto", below, ""), -1);
    EXPECT_EQ(controller.EnumToUnit("auto", around, ""), 0);
}

TEST(ASPropMenuItems, OrderIgnoresCaseAndPutsPrefixesFirst)
{
    auto item = [](const char* text) {
        MenuItemSpec s;
        s.display = text;
        return s;
    };
    // By character code "B" sorts before "a", so this holds only when case is ignored.
    EXPECT_TRUE(item("apple") < item("Banana"));
    // The shared letters are equal without case, and the shorter text comes first.
    EXPECT_TRUE(item("Ab") < item("abc"));
    // Texts that differ only in case are equal to the order; neither may be less, or sorting would
    // lose its strict weak ordering.
    EXPECT_FALSE(item("abc") < item("ABC"));
}

// The font controller over the fixture fonts (families of one, two and four
// faces): what a value shows, what a choice writes, and that every written
// value reads back to the family and style chosen.
struct FontControllerFixture : ApFixture {
    FontControllerFixture()
    {
        // The base constructor has already run, so these two join a map the controller was built
        // on; Bind must come after them.
        controls["FAMILY"] = family = std::make_shared<KestoFontNamePreviewPopup>(260, 1000);
        controls["STYLE"] = style = std::make_shared<KestoFontStylePreviewPopup>(260, 1000);
    }
    // Hands the controller over to the fixture's controller and returns a plain pointer to it,
    // valid for as long as that one keeps it. It reads the three properties of kName and writes to
    // the single name "char/fontStyleWeight".
    FontPropController* Bind()
    {
        auto font = std::make_unique<FontPropController>(kName, "char/fontStyleWeight", &controller, "FAMILY", "STYLE");
        FontPropController* raw = font.get();
        controller.AddPropertyController(std::move(font));
        return raw;
    }
    // The mixed flag is put on the family alone; for a mixed selection the name holds
    // tab-separated families.
    void ShowFont(const std::string& name, const std::string& italic, const std::string& weight, bool mixed = false)
    {
        Show({{"char/fontFamily", {name, mixed}}, {"char/fontStyle", {italic, false}}, {"char/fontWeight", {weight, false}}});
    }
    // A completed choice in a popup: the interaction starts, the item is
    // chosen, the interaction ends.
    template <class Popup>
    void Choose(Popup& popup, FontPropController* font, const std::u16string& text, bool isFamily)
    {
        // Each popup reports through its own handler, so the flag must agree with the popup passed
        // in.
        const auto notify = [&](int kind) { isFamily ? font->FamilyPopupChanged(kind) : font->StylePopupChanged(kind); };
        // The start has to come before the new value is set, and 2, the end, is what makes the
        // controller send the choice.
        notify(0);
        popup.SetValue(popup.FindStringExact(text));
        notify(2);
    }
    // Reads the style names in popup order, as they stand after the latest update or choice.
    std::vector<std::u16string> Styles() const
    {
        std::vector<std::u16string> names;
        for (int i = 0; i < style->GetCount(); ++i)
            names.push_back(style->GetItemValueString(i));
        return names;
    }

    static constexpr const char* kName = "char/fontFamily|char/fontStyle|char/fontWeight";
    fonttest::ManagedFonts fonts;
    std::shared_ptr<KestoFontNamePreviewPopup> family;
    std::shared_ptr<KestoFontStylePreviewPopup> style;
};

TEST_F(FontControllerFixture, ValuesShowTheirFamilyAndFace)
{
    // The expected names and face counts below hold for the complete fixture fonts only, so the
    // test stops here without them.
    ASSERT_TRUE(fonts.Complete());
    FontPropController* font = Bind();
    EXPECT_EQ(family->GetPopupType(), 1);
    EXPECT_TRUE(family->IsStageTextMenu());
    ASSERT_GE(family->FindStringExact(u"DejaVu Sans"), 0);
    // Device fonts stand in the same family list as the installed ones.
    EXPECT_GE(family->FindStringExact(u"_sans"), 0);

    struct Case {
        const char* name;
        const char* italic;
        const char* weight;
        const char16_t* family;
        const char16_t* style;
        // The number of faces listed for the family; with a single face, as in the last case,
        // there is nothing to choose and the style popup is off.
        size_t styles;
        bool styleEnabled;
    } cases[] = {
        {"DejaVu Sans", "italic", "bold", u"DejaVu Sans", u"Bold Oblique", 4, true},
        {"DejaVu Sans", "normal", "normal", u"DejaVu Sans", u"Book", 4, true},
        {"DejaVu Serif", "normal", "bold", u"DejaVu Serif", u"Bold", 2, true},
        {"DejaVu Sans Mono", "normal", "normal", u"DejaVu Sans Mono", u"Book", 1, false},
    };
    // Italic and weight pick the face by its traits, not its name: italic with bold shows "Bold
    // Oblique", and normal with normal shows "Book".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.italic + " " + c.weight);
        ShowFont(c.name, c.italic, c.weight);
        EXPECT_TRUE(family->IsEnabled());
        EXPECT_EQ(family->GetValueString(), c.family);
        EXPECT_EQ(style->GetValueString(), c.style);
        EXPECT_EQ(Styles().size(), c.styles);
        EXPECT_EQ(style->IsEnabled(), c.styleEnabled);
        EXPECT_TRUE(model.sent.empty()) << "an update sends nothing";
    }

    // A device font: its family, no style.
    std::string fam, sty;
    // Asked directly as well as through the popups, since the result tells a known name from an
    // unknown one.
    EXPECT_TRUE(font->FontNameToFamilyAndStyle("_sans", 0, fam, sty));
    EXPECT_EQ(fam, "_sans");
    EXPECT_EQ(sty, "");
    // A shared font's name stands as it is.
    EXPECT_TRUE(font->FontNameToFamilyAndStyle("Shared*", 0, fam, sty));
    EXPECT_EQ(fam, "Shared*");
    EXPECT_FALSE(font->FontNameToFamilyAndStyle("No Such Font", 0, fam, sty));
    // The string still held "Shared*" from the call before, so an empty one shows that a failed
    // lookup clears it.
    EXPECT_EQ(fam, "");

    // A name the fonts do not resolve leaves the popups as they were.
    ShowFont("DejaVu Serif", "normal", "bold");
    ShowFont("No Such Font", "normal", "normal");
    EXPECT_EQ(family->GetValueString(), u"DejaVu Serif");
    EXPECT_EQ(style->GetValueString(), u"Bold");
    EXPECT_FALSE(family->IsValueUnknown());

    // Mixed: one family shows it and a mixed style; two families show both
    // mixed, the style popup empty and off.
    ShowFont("DejaVu Sans\tDejaVu Sans", "normal", "normal", true);
    // Both entries name the same family, so it isn't mixed and its four faces stay on offer; only
    // the face is in doubt.
    EXPECT_EQ(family->GetValueString(), u"DejaVu Sans");
    EXPECT_FALSE(family->IsValueUnknown());
    EXPECT_TRUE(style->IsValueUnknown());
    EXPECT_EQ(Styles().size(), 4u);
    ShowFont("DejaVu Sans\tDejaVu Serif", "normal", "normal", true);
    EXPECT_TRUE(family->IsValueUnknown());
    EXPECT_EQ(family->GetCurSel(), -1);
    EXPECT_TRUE(style->IsValueUnknown());
    // No face list fits two families, so the earlier four entries must be gone.
    EXPECT_EQ(style->GetCount(), 0);
    EXPECT_FALSE(style->IsEnabled());

    // Absent: both mixed and off.
    Show({});
    // The empty map before it touches no control. A map that has some entry but not the font names
    // is what switches the popups off.
    Show({{"other", {"1", false}}});
    EXPECT_FALSE(family->IsEnabled());
    EXPECT_FALSE(style->IsEnabled());
    EXPECT_TRUE(family->IsValueUnknown());
}

TEST_F(FontControllerFixture, ChoicesWriteTheFaceAndKeepTheStyleName)
{
    ASSERT_TRUE(fonts.Complete());
    FontPropController* font = Bind();
    struct Case {
        const char* shownItalic;
        const char* shownWeight;
        const char16_t* chosenFamily;
        // The three parts are family, italic and weight in the order of kName, joined into one
        // value.
        const char* sent;
    } cases[] = {
        // Bold is kept: the serif family has a Bold face.
        {"normal", "bold", u"DejaVu Serif", "DejaVu Serif|normal|bold"},
        // Oblique is not: the family's own face of the item is taken.
        {"italic", "normal", u"DejaVu Serif", "DejaVu Serif|normal|normal"},
        {"italic", "bold", u"DejaVu Sans Mono", "DejaVu Sans Mono|normal|normal"},
    };
    // Each case starts from a face of DejaVu Sans. The style is matched by its whole name: "Bold
    // Oblique" isn't in the one-face Mono family, so even the bold part is dropped and its own
    // face is sent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        ShowFont("DejaVu Sans", c.shownItalic, c.shownWeight);
        Choose(*family, font, c.chosenFamily, true);
        // One choice must give one change, though three properties are behind it. The assert also
        // guards the call to back() below.
        ASSERT_EQ(model.sent.size(), 1u);
        EXPECT_EQ(model.sent.back(), (ApSent{"char/fontStyleWeight", c.sent, 1}));
    }
    // No interaction end, no choice: nothing is sent.
    ShowFont("DejaVu Sans", "normal", "normal");
    // Just the start of an interaction, with no value set and no end.
    font->FamilyPopupChanged(0);
    EXPECT_TRUE(model.sent.empty());

    // Every face of every family, chosen in the style popup, writes a value
    // that shows that family and face again.
    for (const char16_t* name : {u"DejaVu Sans", u"DejaVu Serif"}) {
        ShowFont(CString(name).ToUtf8(), "normal", "normal");
        // A copy, because the popup is filled again on each pass of the loop below.
        const std::vector<std::u16string> faces = Styles();
        ASSERT_GT(faces.size(), 1u);
        for (const std::u16string& face : faces) {
            SCOPED_TRACE(CString(face).ToUtf8());
            ShowFont(CString(name).ToUtf8(), "normal", "normal");
            // The face already showing is skipped, as choosing it would be no change. Of the four
            // faces of DejaVu Sans that leaves three choices, and of the two of DejaVu Serif one.
            if (face == style->GetValueString())
                continue;
            Choose(*style, font, face, false);
            ASSERT_EQ(model.sent.size(), 1u);
            std::vector<std::string> parts;
            SplitString(model.sent.back().value, "|", parts);
            // Checked before the parts are used by index; a family name holding "|" would break
            // the count.
            ASSERT_EQ(parts.size(), 3u);
            // Feeding the sent parts back as shown values closes the circle: the update must
            // arrive at the family and face that were chosen.
            ShowFont(parts[0], parts[1], parts[2]);
            EXPECT_EQ(family->GetValueString(), name);
            EXPECT_EQ(style->GetValueString(), face);
        }
    }
}

} // namespace
