// The control adapters: which control each identifier gets, the sizes they
// measure from their parameters, the states they start in, their roots,
// and a layout that builds them through a dialog's factory.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/ItemTree.h"
#include "Dialogs/TarvelWizardDialog.h"
#include "Dialogs/PrefsItemTree.h"
#include "Dialogs/FontEmbeddingTree.h"
#include "Dialogs/UserPropertyParameterTree.h"
#include "nubraardwynilsk/Ilsk.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/AnchorModeButtonGroup.h"
#include "AppResources/Icons.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"
#include "ui/UI_TarvelControls_Kesto/KeypressEventEdit.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"
#include "ui/UI_TarvelControls_Kesto/BezierCurveEditor.h"
#include "ui/UI_TarvelControls_Kesto/EnvelopeEditor.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/UI_TarvelControls_Kesto/RegistrationControl.h"

namespace {

using namespace tarvel;
using namespace tarvel::custom_controls;
using corvane::dictionary_t;
using nubraardwynilsk::ClientWidgetAdapterP;
using nubraardwynilsk::FactoryToken;
using nubraardwynilsk::WidgetNode;
using nubraui::controls::MeasureText;

using Factory = ClientWidgetAdapterP (*)(const dictionary_t&, const WidgetNode&, const FactoryToken&);

// Calls an adapter factory the way the engine would, without parsing a layout. Only the identifier
// and the parameters vary between tests; the widget name and the token are fixed. A null result
// means that the factory declined the identifier or its parameters, so callers check for null
// before they use the adapter.
ClientWidgetAdapterP Make(Factory factory, const std::string& identifier, const dictionary_t& parameters = {})
{
    return factory(parameters, WidgetNode{"widget", identifier, 1}, FactoryToken{});
}

// Gives the Kesto side of an adapter, which carries the root, the container flag and the
// whole-number sizes. The pointer owns nothing and is good only as long as the adapter passed in.
// It is null for an adapter of another class, and the callers use it without a check.
UI_KestoWidgetAdapter* Kesto(const ClientWidgetAdapterP& adapter)
{
    return dynamic_cast<UI_KestoWidgetAdapter*>(adapter.get());
}

// The width a text field reserves when the layout gives no "characters" entry: ten capital O's,
// rounded up to a whole unit. Expected values are measured here instead of written as numbers
// because they depend on the font.
float TenOs(float fontSize)
{
    return std::ceil(MeasureText(u"OOOOOOOOOO", fontSize).width);
}

// Height of one text line, rounded up before it is multiplied. Three lines are therefore expected
// as 3 times the rounded height, not as the rounded height of three lines.
float LineHeight(float fontSize)
{
    return std::ceil(MeasureText(u"O", fontSize).height);
}

TEST(ControlAdapters, TextFieldsTakeTheirSizeFromWidthCharactersAndLines)
{
    // The size is taken from a field built without a layout, so the expected widths are measured
    // at the same font size as the fields under test.
    const float font = UI_TextEdit_Kesto().GetFontSize();
    struct Case {
        const char* what;
        dictionary_t parameters;
        float width;
        float height;
    };
    // Width and height are settled separately. Characters at zero or below switch off measuring
    // altogether, so "lines" 3 next to "characters" 0 still gives 18. Numbers must be stored as
    // numbers and lose their fraction: 120.9 becomes 120, not 121, while the string "120" is
    // ignored and the default 200 stays.
    const std::vector<Case> cases = {
        {"width 50 grows to ten O's", {{"width", 50.0}}, std::max(50.0f, TenOs(font)), std::max(18.0f, LineHeight(font))},
        {"characters 0 keeps the defaults", {{"characters", 0.0}}, 200, 18},
        {"no sizing with characters 0, whatever the lines", {{"characters", 0.0}, {"lines", 3.0}}, 200, 18},
        {"three lines, sized", {{"lines", 3.0}, {"height", 18.0}}, 200, std::max(18.0f, 3 * LineHeight(font))},
        {"a fraction truncates", {{"width", 120.9}, {"characters", 0.0}}, 120, 18},
        {"digits in a string are no number", {{"width", std::string("120")}, {"characters", 0.0}}, 200, 18},
        {"negative characters size nothing", {{"characters", -4.0}}, 200, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto adapter = Make(UI_TextEdit_KestoAdapterFactory, "UI_TextEdit_Kesto_Name", c.parameters);
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->GetPreferredSize().width, c.width);
        EXPECT_EQ(adapter->GetPreferredSize().height, c.height);
        // The control already has its measured width as its frame before any layout has run.
        EXPECT_EQ(adapter->GetView()->GetFrame().width, c.width);
    }
    // The cases above grow the size: ten O's are wider than 50, three lines
    // higher than 18.
    EXPECT_GT(TenOs(font), 50.0f);
    // If these measurements were smaller, std::max would pick the layout's own 50 or 18 and the
    // rows above would pass without showing any growth.
    EXPECT_GT(3 * LineHeight(font), 18.0f);
}

TEST(ControlAdapters, EachIdentifierGetsItsControlOrNone)
{
    struct Case {
        Factory factory;
        const char* identifier;
        // Tests the class of the control that was made. A null pointer here means that the factory
        // must return no adapter for the identifier.
        bool (*is)(nubraui::controls::UI_View*);
    };
    // The cast gives the null a function pointer type, so that the variable can stand in the table
    // where the other rows have a lambda.
    auto none = static_cast<bool (*)(nubraui::controls::UI_View*)>(nullptr);
    // The rows pair names that are accepted with near misses. Text after UI_TextEdit_Kesto is
    // accepted but a letter before it is not, UI_PICTURE_POPUP2 shows that the picture popup's
    // name allows no such ending, and the lower-case forms show that case counts. One factory may
    // also make different controls: UI_KEYPRESS_EVENT_EDIT gives a KeypressEventEdit where
    // UI_CLASS gives the plain text field.
    const std::vector<Case> cases = {
        {UI_TextEdit_KestoAdapterFactory, "UI_TextEdit_KestoX",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<UI_TextEdit_Kesto*>(v) != nullptr; }},
        {UI_TextEdit_KestoAdapterFactory, "UI_CLASS",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<UI_TextEdit_Kesto*>(v) != nullptr; }},
        {UI_TextEdit_KestoAdapterFactory, "UI_KEYPRESS_EVENT_EDIT",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<KeypressEventEdit*>(v) != nullptr; }},
        {UI_TextEdit_KestoAdapterFactory, "xUI_TextEdit_Kesto", none},
        {UI_TextEdit_KestoAdapterFactory, "ui_class", none},
        {UI_Checkbox_KestoAdapterFactory, "UI_Checkbox_Kesto",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<UI_Checkbox_Kesto*>(v) != nullptr; }},
        {UI_Checkbox_KestoAdapterFactory, "UI_CHECKBOX_BUNDLE",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<UI_Checkbox_Kesto*>(v) != nullptr; }},
        {UI_Checkbox_KestoAdapterFactory, "ui_checkbox_bundle", none},
        {UI_Popup_KestoAdapterFactory, "UI_POPUP_SKIN",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<UI_Popup_Kesto*>(v) != nullptr; }},
        {UI_Popup_KestoAdapterFactory, "UI_Popup_Kesto_Kind",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<UI_Popup_Kesto*>(v) != nullptr; }},
        {UI_Popup_KestoAdapterFactory, "UI_POPUP", none},
        {MenuPictureButtonAdapterFactory, "UI_PICTURE_POPUP",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<KestoPicturePopup*>(v) != nullptr; }},
        {MenuPictureButtonAdapterFactory, "UI_PICTURE_POPUP2", none},
        {FontMenuAdapterFactory, "UI_POPUP_AS_FONT",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<KestoFontNamePreviewPopup*>(v) != nullptr; }},
        {FontMenuAdapterFactory, "UI_COMBO_TEXT_STYLE",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<KestoFontStylePreviewPopup*>(v) != nullptr; }},
        {FontMenuAdapterFactory, "UI_COMBO", none},
        {RadioButtonAdapterFactory, "UI_KESTORADIO_A",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<UI_RadioButton_Kesto*>(v) != nullptr; }},
        {RadioButtonAdapterFactory, "UI_RADIO_VIDEO",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<UI_RadioButton_Kesto*>(v) != nullptr; }},
        {RadioButtonAdapterFactory, "UI_RADIO", none},
        // No identifier rule: always made.
        {SwatchAdapterFactory, "anything",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<KestoColorSwatchButton*>(v) != nullptr; }},
        {UI_RegistrationControl_KestoAdapterFactory, "",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<UI_RegistrationControl_Kesto*>(v) != nullptr; }},
        {AnchorModeButtonGroupAdapterFactory, "x",
         [](nubraui::controls::UI_View* v) { return dynamic_cast<AnchorModeButtonGroup*>(v) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto adapter = Make(c.factory, c.identifier);
        // Rows without a control end here, because everything below reads through the adapter.
        if (!c.is) {
            EXPECT_EQ(adapter, nullptr);
            continue;
        }
        ASSERT_NE(adapter, nullptr);
        EXPECT_TRUE(c.is(adapter->GetView().get()));
        // The identifier is copied to the view unchanged, even when it is empty. Dialog code
        // depends on this, since it looks controls up by that name.
        EXPECT_EQ(adapter->GetView()->GetNodeID(), c.identifier);
        EXPECT_TRUE(adapter->GetView()->IsVisible());
        ASSERT_NE(Kesto(adapter)->GetNUBRAIlskRoot(), nullptr);
        // The adapter's container and the view it hands to the engine must be one and the same
        // object, not two wrappers.
        EXPECT_EQ(Kesto(adapter)->GetContainer(), adapter->GetView());
    }
}

TEST(ControlAdapters, RootsNamesAndHowTheyHoldTheControl)
{
    struct Case {
        Factory factory;
        const char* identifier;
        const char* root;
        // True when the root shares ownership of the control, false when it merely points at it.
        // The end of this test shows the difference.
        bool counted;
        // Whether the adapter reports itself as a container. Among these rows the anchor group
        // alone does, and it is also the one whose root name has no "kesto_" prefix.
        bool container;
    };
    const std::vector<Case> cases = {
        {UI_TextEdit_KestoAdapterFactory, "UI_IDENTIFIER", "kesto_text_edit", false, false},
        {UI_Checkbox_KestoAdapterFactory, "UI_ENABLE_SLICE", "kesto_checkbox", false, false},
        {UI_Popup_KestoAdapterFactory, "UI_POPUP_SKIN", "kesto_popup", false, false},
        {MenuPictureButtonAdapterFactory, "UI_PICTURE_POPUP", "kesto_menuPopup", true, false},
        {SwatchAdapterFactory, "S", "kesto_swatch", true, false},
        {FontMenuAdapterFactory, "UI_COMBO_FAMILY", "kesto_preview_popup", false, false},
        {RadioButtonAdapterFactory, "UI_RADIO_EMBEDDED", "kesto_radio_button", true, false},
        {UI_RegistrationControl_KestoAdapterFactory, "G", "kesto_grid_control", true, false},
        {AnchorModeButtonGroupAdapterFactory, "A", "AnchorModeButtonGroup", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        auto adapter = Make(c.factory, c.identifier);
        ASSERT_NE(adapter, nullptr);
        // Borrowed from the adapter, which therefore has to stay alive until the checks below are
        // done.
        UI_KestoAdapterRoot* root = Kesto(adapter)->GetNUBRAIlskRoot();
        EXPECT_EQ(root->GetName(), c.root);
        EXPECT_EQ(root->HoldsCountedReference(), c.counted);
        EXPECT_EQ(Kesto(adapter)->GetIsContainer(), c.container);
    }
    // A plain-pointer root lets the control go with the layout's node.
    auto adapter = Make(UI_TextEdit_KestoAdapterFactory, "UI_IDENTIFIER");
    // The last argument, false, asks for a root that does not count a reference. It is built while
    // the adapter still exists, because the view comes from there. Once the adapter is reset
    // nothing else owns the field, so GetContainer gives null instead of a dangling pointer.
    UI_KestoAdapterRoot root("kesto_text_edit", FactoryToken{}, adapter->GetView(), false);
    adapter.reset();
    EXPECT_EQ(root.GetContainer(), nullptr);
}

TEST(ControlAdapters, StatesFixedSizesAndOptions)
{
    // Only exactly "checked" ticks a box or a radio button.
    for (const char* state : {"checked", "Checked", "CHECKED", "unchecked"}) {
        SCOPED_TRACE(state);
        // The comparison is exact, so "Checked" and "CHECKED" are expected to give 0 just like
        // "unchecked". Checkbox and radio button share the rule and are tested with the same text.
        const bool on = std::string(state) == "checked";
        auto box = Make(UI_Checkbox_KestoAdapterFactory, "UI_CHECKBOX_EXPORT", {{"state", std::string(state)}});
        EXPECT_EQ(std::dynamic_pointer_cast<UI_Checkbox_Kesto>(box->GetView())->GetValue(), on ? 1 : 0);
        auto radio = Make(RadioButtonAdapterFactory, "UI_RADIO_VIDEO", {{"state", std::string(state)}});
        EXPECT_EQ(std::dynamic_pointer_cast<UI_RadioButton_Kesto>(radio->GetView())->GetValue(), on ? 1 : 0);
    }
    // A box is as wide as its label plus 18, even for an empty label.
    auto empty = Make(UI_Checkbox_KestoAdapterFactory, "UI_Checkbox_Kesto1");
    EXPECT_EQ(empty->GetPreferredSize().width, 18);
    EXPECT_EQ(empty->GetPreferredSize().height, 15);
    auto labelled = Make(UI_Checkbox_KestoAdapterFactory, "UI_Checkbox_Kesto2", {{"label", std::string("Export")}});
    // The font size is read from the finished control, so the label is measured here exactly as it
    // will be drawn.
    const float font = labelled->GetView()->GetFontSize();
    // The 18 is added before rounding up. A label measuring 33.2 would give 51.2 and so a width of
    // 52.
    EXPECT_EQ(labelled->GetPreferredSize().width, std::ceil(MeasureText(u"Export", font).width + 18));
    EXPECT_EQ(std::dynamic_pointer_cast<UI_Checkbox_Kesto>(labelled->GetView())->GetText(), u"Export");

    // The icon chooser's popup is 46 by 24 whatever the layout says.
    auto icons = Make(MenuPictureButtonAdapterFactory, "IDC_CUSTOM_ICON_SELECT", {{"width", 100.0}});
    // The layout asked for 100, which this identifier overrides. The picture popup below comes
    // from the same factory and does keep its requested 30.
    EXPECT_EQ(icons->GetPreferredSize().width, 46);
    EXPECT_EQ(icons->GetPreferredSize().height, 24);
    auto picture = Make(MenuPictureButtonAdapterFactory, "UI_PICTURE_POPUP", {{"width", 30.0}});
    EXPECT_EQ(picture->GetPreferredSize().width, 30);
    // The layout gave no height, so this is the factory's default, while the width beside it
    // follows the layout.
    EXPECT_EQ(picture->GetPreferredSize().height, 21);

    // The swatch shows solid colours only, without alpha.
    auto swatch = Make(SwatchAdapterFactory, "UI_SWATCH", {{"width", 60.0}});
    EXPECT_EQ(std::dynamic_pointer_cast<KestoColorSwatchButton>(swatch->GetView())->GetSwatchOptions(), 9u);
    // The requested 60 is ignored as a preferred size. The frame can still differ: the layout test
    // at the end of the file gives a swatch 22.
    EXPECT_EQ(swatch->GetPreferredSize().width, 20);
    EXPECT_EQ(swatch->GetPreferredSize().height, 16);

    // This and the following checks pin the default sizes that apply when a layout passes no
    // parameters at all.
    EXPECT_EQ(Make(UI_RegistrationControl_KestoAdapterFactory, "UI_GRID_CONTROL")->GetPreferredSize().width, 24);
    auto anchors = Make(AnchorModeButtonGroupAdapterFactory, "UI_ANCHOR");
    EXPECT_EQ(anchors->GetPreferredSize().width, 80);
    EXPECT_EQ(anchors->GetPreferredSize().height, 80);
    EXPECT_EQ(Make(FontMenuAdapterFactory, "UI_COMBO_STYLE")->GetPreferredSize().width, 200);
    EXPECT_EQ(Make(UI_Popup_KestoAdapterFactory, "UI_POPUP_SKIN")->GetPreferredSize().height, 21);

    // Tool tips of the adapters that show one.
    auto tipped = Make(UI_RegistrationControl_KestoAdapterFactory, "G", {{"tooltip", std::string("$$$/k/Tip=Point")}});
    // The tip is given in the localisable form, with a key before the equals sign and the text
    // after it. The view must show "Point", not the whole string.
    EXPECT_EQ(tipped->GetView()->GetToolTip(), u"Point");
    EXPECT_EQ(tipped->GetView()->GetToolTipWidth(), 400);
    auto untipped = Make(SwatchAdapterFactory, "S", {{"tooltip", std::string("Colour")}});
    // The swatch adapter drops a "tooltip" entry without an error, so a layout that gives one
    // still gets an empty tip.
    EXPECT_EQ(untipped->GetView()->GetToolTip(), u"");
}

TEST(ControlAdapters, PictureButtonsNeedAnImage)
{
    EXPECT_EQ(Make(PictureButtonAdapterFactory, "UI_ADD"), nullptr);
    // Other parameters do not make up for the missing image: a width alone still gives no button.
    EXPECT_EQ(Make(PictureButtonEnablerAdapterFactory, "UI_ADD", {{"width", 20.0}}), nullptr);
    // Any kind of "image" entry makes the button.
    auto plain = Make(PictureButtonAdapterFactory, "UI_ADD", {{"image", std::string("Plus")}});
    ASSERT_NE(plain, nullptr);
    auto* button = dynamic_cast<UI_PictureButton_Kesto*>(plain->GetView().get());
    ASSERT_NE(button, nullptr);
    // Both factories give a UI_PictureButton_Kesto, so the check above could not tell them apart.
    // This one proves that the plain factory did not return the enabler class.
    EXPECT_EQ(dynamic_cast<UI_PictureButtonEnabler_Kesto*>(button), nullptr);
    EXPECT_EQ(button->GetImageBaseName(), "Plus");
    EXPECT_EQ(button->GetIconSize(), kestopro::kIconNone);
    EXPECT_EQ(Kesto(plain)->GetNUBRAIlskRoot()->GetName(), "kesto_pic_button");
    // The entry is a bool and not a name. The factory looks at whether "image" is present, not at
    // its type, and the button is made without a usable picture.
    auto enabler = Make(PictureButtonEnablerAdapterFactory, "UI_ADD", {{"image", true}});
    ASSERT_NE(enabler, nullptr);
    EXPECT_NE(dynamic_cast<UI_PictureButtonEnabler_Kesto*>(enabler->GetView().get()), nullptr);
    // An image that does not exist measures the margin alone.
    EXPECT_EQ(enabler->GetPreferredSize().width, 8);
}

// A picture button under each interface brightness: the dark one takes the
// layout's dark image where there is one (the light interface's image drawn
// on the dark panels was barely seen), the light one the plain image.
TEST(ControlAdapters, PictureButtonsTakeTheImageOfTheInterfaceBrightness)
{
    struct Case {
        int brightness;  // 0 dark, 1 light
        bool darkImage;
        // The base name expected on the button, which tells which of the two entries was used.
        const char* shown;
    };
    // The third row is the fallback: a dark interface without a "dark_image" entry still shows the
    // plain image instead of none. On a light interface the dark image is ignored even when it is
    // given.
    const Case cases[] = {
        {0, true, "ButtonStop_Sm"},
        {1, true, "ButtonStop_Sm_Lt"},
        {0, false, "ButtonStop_Sm_Lt"},
        {1, false, "ButtonStop_Sm_Lt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.brightness) + (c.darkImage ? " with a dark image" : ""));
        // The brightness is a default shared by all icons, not a property of one adapter, and it
        // must be set before the button is made.
        kestopro::IconOptions::SetDefaultBrightness(c.brightness);
        const dictionary_t parameters =
            c.darkImage ? dictionary_t{{"image", std::string("ButtonStop_Sm_Lt")}, {"dark_image", std::string("ButtonStop_Sm")}}
                        : dictionary_t{{"image", std::string("ButtonStop_Sm_Lt")}};
        auto adapter = Make(PictureButtonAdapterFactory, "UI_STOP", parameters);
        // Put back at once, before the first ASSERT, because a failing ASSERT leaves the test and
        // later tests would then run with the light interface. The button keeps its choice: row
        // two is read after this reset and must still show ButtonStop_Sm_Lt, so the image is
        // picked when the button is made.
        kestopro::IconOptions::SetDefaultBrightness(0);
        ASSERT_NE(adapter, nullptr);
        auto* button = dynamic_cast<UI_PictureButton_Kesto*>(adapter->GetView().get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetImageBaseName(), c.shown);
    }
}

// A layout whose application elements are built by the adapters: the
// dialog's code finds each control by its identifier, and a text field
// keeps the room its characters need beyond the layout's width.
template <class Control>
bool Is(nubraui::controls::UI_View* view)
{
    // Also true for a class derived from Control, and false for a null view. As a plain function
    // it can be named in a table, as in Is<ItemTree>, where the earlier test writes a lambda for
    // each class.
    return dynamic_cast<Control*>(view) != nullptr;
}

TEST(ControlAdapters, TreesPlaceholdersAndSubviewContainersByIdentifier)
{
    struct Case {
        Factory factory;
        const char* identifier;
        bool (*is)(nubraui::controls::UI_View*);  // null: no control
        // Null in the rows without a control. The loop leaves before it compares names, so the
        // null is not read.
        const char* root;
        bool counted;
        bool container;
    };
    using controls::ItemTree;
    // The same identifier can pass through two factories with different results. UI_ITEM_TREE from
    // the tree factory has an uncounted root and is no container, while from the placeholder
    // factory it is counted and is one. UI_UPP_ITEM_TREE even changes its root name, from
    // kesto_tree to kesto_params_tree. The names are matched whole: UI_ITEM_TREE2 is known,
    // UI_ITEM_TREE3 is not, and a trailing blank is enough to lose the subview container.
    const std::vector<Case> cases = {
        {TreeAdapterFactory, "UI_ITEM_TREE", Is<ItemTree>, "kesto_tree", false, false},
        {TreeAdapterFactory, "UI_TARGET_TREE", Is<ItemTree>, "kesto_tree", false, false},
        {TreeAdapterFactory, "UI_SHORTCUT_TREE", Is<ItemTree>, "kesto_tree", false, false},
        {TreeAdapterFactory, "UI_ITEM_TREE2", Is<ItemTree>, "kesto_tree", false, false},
        {TreeAdapterFactory, "ui_item_tree", nullptr, nullptr, false, false},
        {TreeAdapterFactory, "UI_ITEM_TREE3", nullptr, nullptr, false, false},
        {TreeAdapterFactory, "UI_PREFS_TREE", Is<dialogs::PrefsItemTree>, "kesto_tree", false, false},
        {TreeAdapterFactory, "UI_TREE_FONTS", Is<dialogs::FontEmbeddingTree>, "kesto_tree", false, false},
        {KestoPlaceholderAdapterFactory, "UI_TREE_FONTS", nullptr, nullptr, false, false},
        {TreeAdapterFactory, "UI_UPP_ITEM_TREE", Is<controls::UserPropertyParameterTree>, "kesto_tree", false, false},
        {TreeAdapterFactory, "ui_prefs_tree", nullptr, nullptr, false, false},
        {TreeAdapterFactory, "UI_TEMPLATE_PREVIEW", nullptr, nullptr, false, false},
        {KestoPlaceholderAdapterFactory, "UI_ITEM_TREE", Is<ItemTree>, "kesto_tree", true, true},
        {KestoPlaceholderAdapterFactory, "UI_ITEM_TREE1", Is<ItemTree>, "kesto_tree", true, true},
        {KestoPlaceholderAdapterFactory, "UI_TEMPLATE_PREVIEW", Is<TemplatePreview>, "kesto_template_preview", true,
         true},
        {KestoPlaceholderAdapterFactory, "UI_LINESTYLE_PREVIEW", Is<UI_LineStylePreview_Kesto>,
         "kesto_LineStyle_preview", true, true},
        {KestoPlaceholderAdapterFactory, "UI_BEZIERCURVE", Is<BezierCurveEditor>, "kesto_bezier_curve", true, true},
        {KestoPlaceholderAdapterFactory, "UI_ENVELOPEEDITOR", Is<EnvelopeEditor>, "kesto_envelope_editor", true, true},
        {KestoPlaceholderAdapterFactory, "UI_WIZARD_PAGE_TITLE", Is<TarvelWizardPageTitle>,
         "kesto_wizard_page_title", true, true},
        {KestoPlaceholderAdapterFactory, "UI_UPP_ITEM_TREE", Is<controls::UserPropertyParameterTree>,
         "kesto_params_tree", true, true},
        // Plain item trees of the tree table are no placeholders, nor is the
        // Preferences tree.
        {KestoPlaceholderAdapterFactory, "UI_PREFS_TREE", nullptr, nullptr, false, false},
        {KestoPlaceholderAdapterFactory, "UI_TARGET_TREE", nullptr, nullptr, false, false},
        {KestoPlaceholderAdapterFactory, "Spacer", nullptr, nullptr, false, false},
        {SubviewContainerAdapterFactory, "UI_MULTI_SUBVIEW_CONTAINER", Is<nubraardwynilsk::UI_IlskMultiSubViewContainer>,
         "kesto_SubviewContainer", true, false},
        {SubviewContainerAdapterFactory, "UI_SUBVIEW_CONTAINER", Is<nubraardwynilsk::UI_IlskSubViewContainer>,
         "kesto_SubviewContainer", true, false},
        {SubviewContainerAdapterFactory, "UI_MULTI_SUBVIEW_CONTAINER ", nullptr, nullptr, false, false},
        {SubviewContainerAdapterFactory, "ui_multi_subview_container", nullptr, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto adapter = Make(c.factory, c.identifier);
        // Must come before the root checks: a declined row has neither an adapter nor a root name
        // to compare with.
        if (!c.is) {
            EXPECT_EQ(adapter, nullptr);
            continue;
        }
        ASSERT_NE(adapter, nullptr);
        EXPECT_TRUE(c.is(adapter->GetView().get()));
        EXPECT_EQ(adapter->GetView()->GetNodeID(), c.identifier);
        EXPECT_TRUE(adapter->GetView()->IsVisible());
        UI_KestoAdapterRoot* root = Kesto(adapter)->GetNUBRAIlskRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetName(), c.root);
        // An uncounted root relies on the layout's node to keep the control alive, so changing
        // this flag changes how long the control lives.
        EXPECT_EQ(root->HoldsCountedReference(), c.counted);
        EXPECT_EQ(Kesto(adapter)->GetIsContainer(), c.container);
        EXPECT_EQ(Kesto(adapter)->GetContainer(), adapter->GetView());
    }
    // The wizard page title starts with no title.
    auto title = Make(KestoPlaceholderAdapterFactory, "UI_WIZARD_PAGE_TITLE");
    EXPECT_TRUE(dynamic_cast<TarvelWizardPageTitle*>(title->GetView().get())->GetTitle().IsEmpty());
}

TEST(ControlAdapters, APlaceholderPreviewNeedsTheApplicationsMaker)
{
    // The maker is set for the whole program, not for one adapter. Clearing it first makes the
    // null result below independent of tests that ran earlier.
    SetPlaceholderPlayerPreviewMaker(nullptr);
    EXPECT_EQ(Make(KestoPlaceholderAdapterFactory, "UI_PREVIEW"), nullptr);
    auto preview = std::make_shared<nubraui::controls::UI_View>();
    // The lambda holds its own shared pointer, so the maker keeps the view alive until another
    // maker replaces it.
    SetPlaceholderPlayerPreviewMaker([preview] { return preview; });
    auto adapter = Make(KestoPlaceholderAdapterFactory, "UI_PREVIEW");
    ASSERT_NE(adapter, nullptr);
    // The adapter uses the very view the maker returned, without a wrapper, and then gives it the
    // widget's identifier.
    EXPECT_EQ(adapter->GetView(), preview);
    EXPECT_EQ(preview->GetNodeID(), "UI_PREVIEW");
    EXPECT_EQ(Kesto(adapter)->GetNUBRAIlskRoot()->GetName(), "kesto_player_preview");
    // A maker that makes nothing leaves the widget to the engine.
    SetPlaceholderPlayerPreviewMaker([] { return nubraui::controls::UI_ViewP(); });
    EXPECT_EQ(Make(KestoPlaceholderAdapterFactory, "UI_PREVIEW"), nullptr);
    // Leaves no maker behind for the tests that follow.
    SetPlaceholderPlayerPreviewMaker(nullptr);
}

TEST(ControlAdapters, TreeAndContainerSizesAndTheTreesFocus)
{
    struct Case {
        Factory factory;
        const char* identifier;
        dictionary_t parameters;
        // Whole numbers, because the adapter's own width and height are whole. The loop checks
        // that GetPreferredSize gives the same values as floats.
        int width;
        int height;
    };
    // Each dimension falls back on its own. In the line style row the width 180 is a number and is
    // taken, while the height "150" is a string and gives way to the default 200. The tree row
    // cuts 150.9 down to 150. A subview container starts at 10 by 10, since its real size comes
    // from the pages put into it later.
    const std::vector<Case> cases = {
        {TreeAdapterFactory, "UI_ITEM_TREE", {}, 200, 200},
        {TreeAdapterFactory, "UI_ITEM_TREE", {{corvane::name_t("width"), corvane::any_regular_t(150.9)}}, 150, 200},
        {KestoPlaceholderAdapterFactory, "UI_TEMPLATE_PREVIEW", {}, 200, 200},
        {KestoPlaceholderAdapterFactory, "UI_LINESTYLE_PREVIEW",
         {{corvane::name_t("width"), corvane::any_regular_t(180.0)},
          {corvane::name_t("height"), corvane::any_regular_t(std::string("150"))}},
         180, 200},
        {SubviewContainerAdapterFactory, "UI_MULTI_SUBVIEW_CONTAINER", {}, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto adapter = Make(c.factory, c.identifier, c.parameters);
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(Kesto(adapter)->GetPreferredWidth(), c.width);
        EXPECT_EQ(Kesto(adapter)->GetPreferredHeight(), c.height);
        EXPECT_EQ(adapter->GetPreferredSize().width, static_cast<float>(c.width));
        EXPECT_EQ(adapter->GetPreferredSize().height, static_cast<float>(c.height));
    }
    // The tree takes the widget's focus flag; a placeholder's tree keeps its own.
    auto focused = Make(TreeAdapterFactory, "UI_ITEM_TREE");
    // Without a "focusable" entry the tree accepts the focus, so a layout has to switch it off
    // explicitly, as the next case does.
    EXPECT_TRUE(focused->GetView()->UI_WantsKeyboardFocus());
    auto unfocused = Make(TreeAdapterFactory, "UI_ITEM_TREE", {{corvane::name_t("focusable"), corvane::any_regular_t(false)}});
    EXPECT_FALSE(unfocused->GetView()->UI_WantsKeyboardFocus());
    auto placeholderTree =
        Make(KestoPlaceholderAdapterFactory, "UI_ITEM_TREE", {{corvane::name_t("focusable"), corvane::any_regular_t(false)}});
    // Compared with a fresh ItemTree and not with a fixed value: the point is that "focusable"
    // false has no effect on this path, whatever the tree's own default may be.
    EXPECT_EQ(placeholderTree->GetView()->UI_WantsKeyboardFocus(), controls::ItemTree().UI_WantsKeyboardFocus());
    // Tab moves onto an item tree but passes over the Preferences tree,
    // which a click still focuses.
    EXPECT_TRUE(focused->GetView()->UI_WantsKeyboardFocusFromAdvance());
    auto prefs = Make(TreeAdapterFactory, "UI_PREFS_TREE");
    // Both answers matter together. Refusing the focus here as well would stop a click from
    // focusing the tree, not just the Tab key.
    EXPECT_TRUE(prefs->GetView()->UI_WantsKeyboardFocus());
    EXPECT_FALSE(prefs->GetView()->UI_WantsKeyboardFocusFromAdvance());
    EXPECT_NE(dynamic_cast<dialogs::PrefsItemTree*>(prefs->GetView().get()), nullptr);
    auto parameters = Make(TreeAdapterFactory, "UI_UPP_ITEM_TREE");
    EXPECT_EQ(dynamic_cast<controls::UserPropertyParameterTree*>(parameters->GetView().get())->GetSeparatebar(), nullptr)
        << "the dialog attaches the button strip";
}

TEST(ControlAdapters, TheItemPreviewIsMadeForAnyNameAndStartsEmpty)
{
    // The empty name is included to show that this factory has no identifier rule, unlike the tree
    // and placeholder factories.
    for (const char* name : {"UI_PREVIEW", "image", ""}) {
        SCOPED_TRACE(name);
        auto adapter = Make(PreviewAdapterFactory, name);
        ASSERT_NE(adapter, nullptr);
        auto* preview = dynamic_cast<LibraryItemPreviewView*>(adapter->GetView().get());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->GetNodeID(), name);
        EXPECT_TRUE(preview->IsVisible());
        // The view comes without a library item, so code that uses it has to expect null until one
        // is set.
        EXPECT_EQ(preview->GetItem(), nullptr);
        UI_KestoAdapterRoot* root = Kesto(adapter)->GetNUBRAIlskRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetName(), "kesto_preview");
        EXPECT_TRUE(root->HoldsCountedReference());
        EXPECT_TRUE(Kesto(adapter)->GetIsContainer());
        EXPECT_EQ(adapter->GetPreferredSize().width, 100);
        EXPECT_EQ(adapter->GetPreferredSize().height, 100);
    }
    auto sized = Make(PreviewAdapterFactory, "UI_PREVIEW", {{corvane::name_t("width"), corvane::any_regular_t(160.5)}});
    // The fraction is cut off, and the height, which was not given, keeps its default of 100.
    EXPECT_EQ(Kesto(sized)->GetPreferredWidth(), 160);
    EXPECT_EQ(Kesto(sized)->GetPreferredHeight(), 100);
}

TEST(ControlAdapters, TheListBoxTakesItsOrientationCheckboxesAndWrapping)
{
    using corvane::any_regular_t;
    using corvane::name_t;
    struct Case {
        const char* identifier;
        dictionary_t parameters;
        // False when the factory must decline the identifier. The other fields of such a row are
        // fillers and are not compared.
        bool made;
        bool horizontal;
        bool checkboxes;
        bool wrap;
        int width;
        int height;
    };
    // A wrong value is not an error. "Horizontal" with a capital and "true" as a string still give
    // a list box, but an upright one without checkboxes, so a slip in a layout shows up as a
    // default and not as a missing control. A wrong identifier, even with just a trailing blank,
    // gives no control at all.
    const std::vector<Case> cases = {
        {"UI_KESTO_LISTBOX", {}, true, false, false, false, 200, 200},
        {"UI_KESTO_LISTBOX",
         {{name_t("orientation"), any_regular_t(std::string("horizontal"))},
          {name_t("useCheckboxes"), any_regular_t(true)},
          {name_t("wrap_items"), any_regular_t(true)},
          {name_t("width"), any_regular_t(320.0)}},
         true, true, true, true, 320, 200},
        // Only the exact texts and types count.
        {"UI_KESTO_LISTBOX",
         {{name_t("orientation"), any_regular_t(std::string("Horizontal"))},
          {name_t("useCheckboxes"), any_regular_t(std::string("true"))}},
         true, false, false, false, 200, 200},
        {"UI_KESTO_LISTBOX ", {}, false, false, false, false, 0, 0},
        {"ui_kesto_listbox", {}, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto adapter = Make(KestoListBoxAdapterFactory, c.identifier, c.parameters);
        if (!c.made) {
            EXPECT_EQ(adapter, nullptr);
            continue;
        }
        ASSERT_NE(adapter, nullptr);
        auto* list = dynamic_cast<UI_KestoListBox*>(adapter->GetView().get());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetNodeID(), c.identifier);
        EXPECT_TRUE(list->IsVisible());
        EXPECT_EQ(list->IsHorizontal(), c.horizontal);
        EXPECT_EQ(list->UsesCheckboxes(), c.checkboxes);
        EXPECT_EQ(list->WrapsItems(), c.wrap);
        // Holds for each row that makes a list: none of the parameters used here turns on multiple
        // selection.
        EXPECT_FALSE(list->IsMultipleSelection());
        EXPECT_EQ(Kesto(adapter)->GetPreferredWidth(), c.width);
        EXPECT_EQ(Kesto(adapter)->GetPreferredHeight(), c.height);
        UI_KestoAdapterRoot* root = Kesto(adapter)->GetNUBRAIlskRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetName(), "kesto_listbox");
        // The root does not count a reference, as with the trees from the tree factory, so the
        // list lives as long as the layout's node holds it.
        EXPECT_FALSE(root->HoldsCountedReference());
        EXPECT_FALSE(Kesto(adapter)->GetIsContainer());
    }
}

TEST(ControlAdapters, TheSingleSubviewContainerHoldsOneLayoutAtATime)
{
    auto adapter = Make(SubviewContainerAdapterFactory, "UI_SUBVIEW_CONTAINER");
    ASSERT_NE(adapter, nullptr);
    // With no layout inside, the container asks for its small default size.
    EXPECT_EQ(adapter->GetPreferredSize().width, 10);
    auto container = std::dynamic_pointer_cast<nubraardwynilsk::UI_IlskSubViewContainer>(adapter->GetView());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetSubView(), nullptr);
    // Stands in for the layout files and allows two ways to fail: an unknown name yields no text
    // at all, while "Broken" yields text whose elements are not closed and which cannot be parsed.
    const nubraardwynilsk::LayoutLoader loader = [](const std::string& name) -> std::optional<std::string> {
        if (name == "Wide")
            return std::string(R"(<layout name="Wide" kind="subview"><placeholder width="300" height="40"/></layout>)");
        if (name == "Small")
            return std::string(R"(<layout name="Small" kind="subview"><placeholder width="60" height="20"/></layout>)");
        if (name == "Broken")
            return std::string(R"(<layout name="Broken" kind="subview"><placeholder width="60")");
        return std::nullopt;
    };
    ASSERT_TRUE(container->SetSubView(loader, "Wide", corvane::name_t(), corvane::any_regular_t()));
    EXPECT_EQ(container->GetSubViewName(), "Wide");
    // At least 300 and not exactly 300, so that room the container may add around the layout does
    // not fail the test.
    EXPECT_GE(adapter->GetPreferredSize().width, 300);
    ASSERT_EQ(container->GetChildren().size(), 1u);
    // A later layout takes the place of the first, and the size follows it.
    ASSERT_TRUE(container->SetSubView(loader, "Small", corvane::name_t(), corvane::any_regular_t()));
    EXPECT_EQ(container->GetSubViewName(), "Small");
    ASSERT_EQ(container->GetChildren().size(), 1u);
    // The single child must be the root view of the layout now held. A count of 1 alone would also
    // pass if the first layout had stayed.
    EXPECT_EQ(container->GetChildren()[0], container->GetSubView()->GetContainer());
    // The size is worked out from the layout held at the moment. A container that remembered its
    // largest size would still report 300 or more here.
    EXPECT_LT(container->GetPreferredSize().width, 300);
    // A missing or damaged layout is refused and leaves the one held.
    for (const char* bad : {"Missing", "Broken"}) {
        SCOPED_TRACE(bad);
        // A refused call must change nothing: the error text is filled in, but the name and the
        // single child are still those of "Small". A caller can therefore try a layout without
        // first saving the one on show.
        EXPECT_FALSE(container->SetSubView(loader, bad, corvane::name_t(), corvane::any_regular_t()));
        EXPECT_FALSE(container->GetLastError().empty());
        EXPECT_EQ(container->GetSubViewName(), "Small");
        EXPECT_EQ(container->GetChildren().size(), 1u);
    }
}

TEST(ControlAdapters, ASubviewContainerMeasuresAtLeastItsLargestPage)
{
    auto adapter = Make(SubviewContainerAdapterFactory, "UI_MULTI_SUBVIEW_CONTAINER");
    ASSERT_NE(adapter, nullptr);
    auto container = std::dynamic_pointer_cast<nubraardwynilsk::UI_IlskMultiSubViewContainer>(adapter->GetView());
    ASSERT_NE(container, nullptr);
    // The two pages are each the larger in one direction, so neither of them alone can give the
    // expected size.
    const nubraardwynilsk::LayoutLoader loader = [](const std::string& name) -> std::optional<std::string> {
        if (name == "Wide")
            return std::string(R"(<layout name="Wide" kind="subview"><placeholder width="300" height="40"/></layout>)");
        if (name == "Tall")
            return std::string(R"(<layout name="Tall" kind="subview"><placeholder width="60" height="220"/></layout>)");
        return std::nullopt;
    };
    ASSERT_TRUE(container->InsertSubView(loader, "Wide", corvane::name_t(), corvane::any_regular_t()));
    ASSERT_TRUE(container->InsertSubView(loader, "Tall", corvane::name_t(), corvane::any_regular_t()));
    // Asked after both pages are in. Wide is 300 by 40 and Tall is 60 by 220, so the container
    // must be at least 300 by 220, with the width from one page and the height from the other. The
    // result has to equal the container's own needed size, which shows that the adapter passes the
    // question on and does not return the 10 by 10 it started with.
    const nubraui::controls::SizeF size = adapter->GetPreferredSize();
    EXPECT_GE(size.width, 300);
    EXPECT_GE(size.height, 220);
    EXPECT_EQ(size.width, container->GetNeededWidth());
    EXPECT_EQ(size.height, container->GetNeededHeight());
    // The layout's own size still counts when the pages are smaller.
    auto large = Make(SubviewContainerAdapterFactory, "UI_MULTI_SUBVIEW_CONTAINER",
                      {{corvane::name_t("width"), corvane::any_regular_t(900.0)}});
    // This container has no pages at all, so the 900 can come from nowhere but the layout.
    EXPECT_EQ(large->GetPreferredSize().width, 900);
}

TEST(ControlAdapters, ALayoutBuildsTheControlsAndMeasuresThem)
{
    nubraardwynilsk::UI_Ilsk engine(nullptr, nullptr);
    // The one hook through which the engine asks for application controls. It chooses the factory
    // by the element's name, and the factory then judges the identifier. Returning null, from here
    // or from a factory, hands the element back to the engine.
    engine.SetClientWidgetAdpaterFactory([](const corvane::name_t& widget, const dictionary_t& parameters,
                                            const WidgetNode& node, const FactoryToken& token) -> ClientWidgetAdapterP {
        if (widget.str() == "kesto_edit")
            return UI_TextEdit_KestoAdapterFactory(parameters, node, token);
        if (widget.str() == "swatch")
            return SwatchAdapterFactory(parameters, node, token);
        return nullptr;
    });
    // Each element covers one path: a field that grows beyond its width, a field element whose
    // identifier the text factory declines, and a swatch sized by the layout.
    std::istringstream layout(R"(<layout name="T" kind="dialog" title="T">
  <row>
    <kesto_edit name="UI_IDENTIFIER" width="50" characters="30"/>
    <kesto_edit name="NOT_A_FIELD" width="40" height="12"/>
    <swatch name="UI_SWATCH" width="22" height="22"/>
  </row>
</layout>)");
    // The caller owns the root that the parser returns, hence the unique_ptr. The engine still
    // knows it until Release is called below.
    std::unique_ptr<nubraardwynilsk::UI_NUBRAIlskRoot> root(engine.ParseIlskScript(layout, nullptr, nullptr));
    ASSERT_NE(root, nullptr);
    auto field = nubraardwynilsk::GetUINodeAs<UI_TextEdit_Kesto>(engine, "UI_IDENTIFIER");
    ASSERT_NE(field, nullptr);
    // Thirty O's replace the usual ten because the layout says characters="30". They are measured
    // in one piece and then rounded up, since rounding each letter would give a larger sum.
    const float thirty = std::ceil(MeasureText(std::u16string(30, u'O'), field->GetFontSize()).width);
    EXPECT_EQ(field->GetFrame().width, std::max(50.0f, thirty));
    auto swatch = nubraardwynilsk::GetUINodeAs<KestoColorSwatchButton>(engine, "UI_SWATCH");
    ASSERT_NE(swatch, nullptr);
    // The frame follows the layout's 22, although the swatch's preferred width stays 20 whatever
    // the parameters say.
    EXPECT_EQ(swatch->GetFrame().width, 22);
    // The identifier no adapter knows is left to the engine: an empty view.
    auto other = engine.GetUINodePtr("NOT_A_FIELD");
    // A declined element still has a node under its name, so looking it up gives a view. Code that
    // needs the field has to check the class, as the next line does.
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<UI_TextEdit_Kesto>(other), nullptr);
    // The engine must let go of the root while it still exists. The root is declared after the
    // engine and is therefore destroyed first when the test ends.
    engine.Release(root.get());
}

} // namespace

