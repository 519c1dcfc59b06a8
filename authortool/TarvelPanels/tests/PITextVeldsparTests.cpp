// Rich text in the Properties panel without a window: the conversions
// between a classic style and a property map, what the rich text model
// reads from format data and the text tool and what it remembers for new
// text, the sections' row rules, units and undo steps, and the locale and
// behaviour popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TarvelPITextVeldspar.h"
#include "TarvelPanels/TarvelPITextVeldsparChar.h"
#include "TarvelPanels/TarvelPITextVeldsparContainer.h"
#include "TarvelPanels/TarvelPITextVeldsparPara.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "Utility/Language.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "revozodod/UTF.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"

namespace {

// A container of 100 by 20 pixels.
const SRECT kRichBox{0, 2000, 0, 400};

using namespace tarvel;
using kestoprocore::KSPreferences;
namespace nc = nubraui::controls;

// Builds a property map from name and value pairs. A value holding a tab stands for several texts
// that differ, so "12\t14" is marked mixed while "12" is not; a name given twice keeps its last
// value.
PropertyMap Map(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    PropertyMap map;
    for (const auto& [name, value] : entries)
        map[name] = PropInfo{value, std::string(value).find('\t') != std::string::npos};
    return map;
}

// ---------------------------------------------------------------------------
// Conversions

TEST(VeldsparConversion, StyleToPropertiesAndBack)
{
    // The sample has 240 twentieths, which is 12 points, red at alpha 0x80, justified and
    // subscript. Each property below comes from one of these fields.
    CTextStyle style;
    style.SetDefault(true);
    style.size = 240;
    style.color.all = 0x80FF0000;
    style.alignment = 3;
    style.characterPosition = 2;
    PropertyMap map;
    // The mask decides which properties are written; fields whose bits are not given must not
    // appear in the map.
    GetVeldsparPropertiesFromStyle(CTextStyle::kSize | CTextStyle::kColor | CTextStyle::kAlignment |
                                       CTextStyle::kCharacterPosition | CTextStyle::kBold,
                                   style, map);
    EXPECT_EQ(map["char/fontSize"].value, "12.00");
    EXPECT_EQ(map["char/color"].value, "0xff0000");
    // 0x80 is 128 of 255, about 0.502, and is written as 0.5. The alpha is kept apart from the
    // colour, whose text has just the six digits.
    EXPECT_EQ(map["char/textAlpha"].value, "0.5");
    EXPECT_EQ(map["par/textAlign"].value, "justify");
    EXPECT_EQ(map["char/baselineShift"].value, "subscript");
    // Bold asked without the font: weight and style written as normal, no family.
    EXPECT_EQ(map["char/fontWeight"].value, "normal");
    EXPECT_EQ(map["char/fontStyle"].value, "normal");
    EXPECT_EQ(map.count("char/fontFamily"), 0u);
    for (const auto& [name, entry] : map) {
        // A single style cannot disagree with itself, so no entry made from it may be marked as
        // mixed.
        EXPECT_FALSE(entry.mixed) << name;
    }

    struct Case {
        int alignment;
        const char* text;
    };
    // Each alignment goes out as text and comes back. 7 is outside the four known codes: it is
    // written as "start" and so returns as 0, not as 7.
    for (const Case& c : {Case{0, "start"}, Case{1, "end"}, Case{2, "center"}, Case{3, "justify"}, Case{7, "start"}}) {
        style.alignment = static_cast<uint8_t>(c.alignment);
        PropertyMap one;
        GetVeldsparPropertiesFromStyle(CTextStyle::kAlignment, style, one);
        EXPECT_EQ(one["par/textAlign"].value, c.text) << c.alignment;
        CTextStyle back;
        // The result names the fields that were taken from the map, and here must be the alignment
        // and nothing else.
        EXPECT_EQ(GetTextStyleFromProperties(one, back), uint32_t(CTextStyle::kAlignment));
        EXPECT_EQ(back.alignment, c.alignment == 7 ? 0 : c.alignment);
    }
}

TEST(VeldsparConversion, PropertiesToStyleTakesOnlyDefiniteEntriesAndHoldsRanges)
{
    // Each row gives a map, the expected bits and the style afterwards. Sizes are multiplied by
    // 20, cut to whole numbers and held to 0 to 65535: 12.99 gives 259.8 and so 259, while 5000
    // gives 100000 and so 65535. Alpha is held to 0 to 1 first, then 0.5 of 255 is cut to 127, or
    // 0x7F.
    struct Case {
        const char* what;
        PropertyMap map;
        uint32_t bits;
        uint16_t size;
        uint32_t color;
        int position;
    } cases[] = {
        {"a numeric shift is normal", Map({{"char/baselineShift", "3"}}), CTextStyle::kCharacterPosition, 100, 0x11223344, 0},
        {"superscript", Map({{"char/baselineShift", "superscript"}}), CTextStyle::kCharacterPosition, 100, 0x11223344, 1},
        {"colour without alpha is no colour", Map({{"char/color", "0xff0000"}}), 0, 100, 0x11223344, 9},
        {"red at half", Map({{"char/color", "#FF0000"}, {"char/textAlpha", "0.5"}}), CTextStyle::kColor, 100, 0x7FFF0000, 9},
        {"alpha above 1 held", Map({{"char/color", "255"}, {"char/textAlpha", "4"}}), CTextStyle::kColor, 100, 0xFF0000FF, 9},
        {"alpha below 0 held", Map({{"char/color", "0x10"}, {"char/textAlpha", "-2"}}), CTextStyle::kColor, 100, 0x00000010, 9},
        {"mixed colour left alone", Map({{"char/color", "0x1\t0x2"}, {"char/textAlpha", "1"}}), 0, 100, 0x11223344, 9},
        {"size 18", Map({{"char/fontSize", "18"}}), CTextStyle::kSize, 360, 0x11223344, 9},
        {"size 12.99 truncated", Map({{"char/fontSize", "12.99"}}), CTextStyle::kSize, 259, 0x11223344, 9},
        {"size beyond the field held", Map({{"char/fontSize", "5000"}}), CTextStyle::kSize, 65535, 0x11223344, 9},
        {"negative size held", Map({{"char/fontSize", "-3"}}), CTextStyle::kSize, 0, 0x11223344, 9},
        {"mixed size left alone", Map({{"char/fontSize", "12\t14"}}), 0, 100, 0x11223344, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTextStyle style;
        // Odd starting values, so a field that should be left alone can be told from one that was
        // written: 100, 0x11223344 and 9 have to survive wherever the row does not list their bit.
        style.size = 100;
        style.color.all = 0x11223344;
        style.characterPosition = 9;
        EXPECT_EQ(GetTextStyleFromProperties(c.map, style), c.bits);
        EXPECT_EQ(style.size, c.size);
        EXPECT_EQ(style.color.all, c.color);
        EXPECT_EQ(style.characterPosition, c.position);
    }
    // A definite family ends the font step; weight or style alone fold the
    // style's own bold and italic into its font.
    CTextStyle style;
    EXPECT_EQ(GetTextStyleFromProperties(Map({{"char/fontFamily", "Arial"}, {"char/fontWeight", "bold"}}), style), 0u);
    EXPECT_EQ(GetTextStyleFromProperties(Map({{"char/fontWeight", "bold"}}), style), uint32_t(CTextStyle::kFont));
    EXPECT_EQ(GetTextStyleFromProperties(Map({{"char/fontWeight", "bold\tnormal"}}), style), 0u);
}

TEST(VeldsparConversion, StyleToClassicPreferences)
{
    CTextStyle style;
    style.SetDefault(true);
    // 370 twentieths are 18.5 points; the preference holds whole points, so 18 is expected.
    style.size = 370;
    style.alignment = 2;
    KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
    // With just the colour bit given, the stored size must stay 12 although the style holds
    // another one.
    WriteStyleToPrefs(style, CTextStyle::kColor);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Point Size", 0), 12);
    WriteStyleToPrefs(style, CTextStyle::kSize | CTextStyle::kAlignment);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Point Size", 0), 18);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextParagraphPanel", u"Alignment", 0), 2);
    // The profile outlives the test, so the size and alignment are put back for the tests that
    // read them as starting values.
    KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
    KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Alignment", 0);
}

// ---------------------------------------------------------------------------
// The model

class RichPiView : public CSketchView {
public:
    // The view hands out its own selection list and a fixed screen rectangle, so the model and the
    // text menu calls can run without a window.
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// Joins a document, a view, a manager and a model without a window. The services of the model,
// which would reach real text, are replaced: reading returns formatData, and writing changes the
// objects' data and is noted in "delivered". Tests set formatData, call UpdateModel, act, and then
// look at the notes, the undo steps, the tool and the preferences.
struct RichPiFixture : ::testing::Test {
    RichPiFixture()
    {
        d.doc.SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        model.SetManager(&manager);
        // The manager's selection is what the model works from, so it needs both the view and the
        // document before the first update.
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
        tools = CKestoToolManager::GetInstance();
        CTextStyle style;
        style.SetDefault(true);
        style.size = 240;
        // The tool, the classic preference and the rich text default all start at 12 points (240
        // twentieths in the tool), so a later difference shows which of the three a change
        // reached.
        tools->Text()->ApplyTextStyle(&style, CTextStyle::kSize, false);
        KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
        KSPreferences::WriteProfileString(u"VeldsparDefaults", u"char/fontSize", u"12");
        PITextVeldsparModel::Services() = {};
        // Notes which objects were asked about and answers with the same text for them all. It
        // does not look at the objects' own data, so a change made by a test does not show in the
        // next reading unless formatData is set too.
        PITextVeldsparModel::Services().getTextObjectProperties = [this](const std::vector<CPicObj*>& objects) {
            asked = objects;
            return formatData;
        };
        PITextVeldsparModel::Services().setTextObjectProperty = [this](const CString& name, const CString& value,
                                                                       const std::vector<CPicObj*>& objects) {
            for (CPicObj* o : objects)
                if (auto* t = dynamic_cast<CPicVeldsparText*>(o)) {
                    // The old data is saved before it is replaced, as the undo step must hold the
                    // state before the change. SetData replaces the whole data, so after two
                    // changes just the last "name=value" is left.
                    t->SaveUndo();
                    t->SetData(name + u"=" + value);
                }
            // One note for a call, however many objects it covers. A change to two selected texts
            // therefore counts once.
            delivered.push_back(ToUTF8String(name) + "=" + ToUTF8String(value));
        };
        // The path for a text being edited. Its notes carry the prefix "edited:", so a test can
        // tell it from a change to selected objects.
        PITextVeldsparModel::Services().setEditedTextProperty = [this](CPicObj* o, const CString& name,
                                                                       const CString& value) {
            if (auto* t = dynamic_cast<CPicVeldsparText*>(o)) {
                t->SaveUndo();
                t->SetData(name + u"=" + value);
            }
            delivered.push_back("edited:" + ToUTF8String(name) + "=" + ToUTF8String(value));
        };
    }
    ~RichPiFixture() override
    {
        // The services are shared by the whole process and their functions hold this fixture's
        // address, so they must be emptied before it goes away.
        PITextVeldsparModel::Services() = {};
        KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
        KSPreferences::WriteProfileString(u"VeldsparDefaults", u"char/fontSize", u"12");
        // The tool manager is a single shared object; deleting it keeps the text tool's style from
        // reaching the next test.
        CKestoToolManager::DeleteInstance();
    }

    CPicVeldsparText* Add()
    {
        auto* text = new CPicVeldsparText(&kRichBox);
        // Added at the end of the frame, so the texts follow each other in the order of the calls.
        d.key->AddChild(text, CPicObj::kLast);
        return text;
    }
    void Select(const std::vector<CPicObj*>& objects)
    {
        // The selection is kept in two places: the flag on each object, which the view goes by,
        // and the manager's list, which the model goes by. Both are cleared and filled together,
        // since a test using the view and the model would otherwise see two selections.
        for (CPicObj* o = d.key->GetFirstChild(); o; o = o->GetNext())
            o->SetSelected(false);
        manager.GetSelection().objects.clear();
        for (CPicObj* o : objects) {
            o->SetSelected(true);
            manager.GetSelection().objects.push_back(o);
        }
    }
    // In twentieths of a point, so 18 points read 360.
    int ToolSize() { return tools->Text()->GetTextStyle().size; }
    std::vector<int> StepTypes() const
    {
        std::vector<int> types;
        // Starts at the current step and goes to older ones, so front() of the result is the
        // latest step. A list of size n + 1 after an action means one step was added.
        for (CUndoTransaction* u = d.doc.GetCurrentUndo(); u; u = u->m_older)
            types.push_back(u->m_descriptor.GetEditType());
        return types;
    }

    symboltest::SymbolDocument d;
    RichPiView view;
    PIManager manager{nullptr};
    PITextVeldsparModel model;
    CKestoToolManager* tools = nullptr;
    // The answer for the next reading: lines of a name and its values, separated by tabs. More
    // than one value means the selected texts differ.
    CString formatData;
    std::vector<CPicObj*> asked;
    // The changes handed to the services, in order. Tests clear it to look at one action alone.
    std::vector<std::string> delivered;
};

TEST_F(RichPiFixture, FormatDataFillsTheLiveMapAndTheDefaultsFollowItsDefiniteEntries)
{
    PropertyMap map;
    // Six lines give two entries. A line with a name but no value and a line with no name are
    // dropped, and the second colour line replaces the first, so 0x00ff00 remains. The two sizes
    // stay joined by their tab and are marked mixed.
    PITextVeldsparModel::ApplyFormatDataToPropertyMap(
        CString(u"char/fontSize\t12\t14\nchar/color\t0xff\nsc/multiline\n\tnameless\nchar/color\t0x00ff00\n"), map);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map["char/fontSize"], (PropInfo{"12\t14", true}));
    EXPECT_EQ(map["char/color"], (PropInfo{"0x00ff00", false}));

    CPicVeldsparText* a = Add();
    CPicVeldsparText* b = Add();
    Select({a, b});
    // A mixed size, a definite alignment and a link: the size must not become a default because it
    // is mixed, and the link must not because its name is not among the defaults.
    formatData = u"char/fontSize\t12\t14\npar/textAlign\tcenter\nlink/url\thttp://x";
    model.UpdateModel();
    EXPECT_FALSE(model.InToolMode());
    ASSERT_EQ(asked.size(), 2u);
    // The texts are asked about in the order they were selected.
    EXPECT_EQ(asked[0], a);
    EXPECT_TRUE(model.GetPropertyValues()["char/fontSize"].mixed);
    EXPECT_EQ(model.GetPropertyValues()["char/fontSize"].value, "12\t14");
    // The tool keeps its size; the defaults take the definite alignment only.
    EXPECT_EQ(ToolSize(), 240);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Point Size", 0), 12);
    EXPECT_EQ(model.DefaultsMap()["char/fontSize"].value, "12");
    EXPECT_EQ(model.DefaultsMap()["par/textAlign"].value, "center");
    EXPECT_EQ(model.DefaultsMap().count("link/url"), 0u);
    EXPECT_EQ(tools->Text()->GetTextStyle().alignment, 2);
    // The alignment reached the stored defaults, so it is put back here before the second half of
    // the test.
    KSPreferences::WriteProfileString(u"VeldsparDefaults", u"par/textAlign", u"start");
    KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Alignment", 0);

    // Empty format data for a selection keeps the map as it was.
    formatData = CString();
    model.UpdateModel();
    // An empty answer is taken as no news rather than as a text without properties, so the size
    // read before is still there.
    EXPECT_EQ(model.GetPropertyValues().count("char/fontSize"), 1u);
}

TEST_F(RichPiFixture, NothingSelectedShowsTheTextToolsStyleAsDefaults)
{
    // Red with full alpha at 12 points. Both bits are given when it is applied, so the tool takes
    // the size and the colour from it.
    CTextStyle red;
    red.SetDefault(true);
    red.size = 240;
    red.color.all = 0xFFFF0000;
    tools->Text()->ApplyTextStyle(&red, CTextStyle::kSize | CTextStyle::kColor, false);
    Select({});
    model.UpdateModel();
    EXPECT_TRUE(model.InToolMode());
    // The addresses are compared: with nothing selected the model hands out the defaults map
    // itself, so writing to one is writing to the other.
    EXPECT_EQ(&model.GetPropertyValues(), &model.DefaultsMap());
    EXPECT_EQ(model.GetPropertyValues()["char/fontSize"].value, "12.00");
    EXPECT_EQ(model.GetPropertyValues()["char/color"].value, "0xff0000");
    EXPECT_EQ(model.GetPropertyValues()["char/textAlpha"].value, "1");
    // The number of default names. A name added to or removed from the table has to be followed
    // here.
    EXPECT_EQ(model.DefaultsTable().size(), 24u);
}

// With nothing selected, a colour changed alone reaches the text tool with
// the default opacity, so the next reading of the tool keeps it.
TEST_F(RichPiFixture, AColourChangedAloneWithNothingSelectedStaysTheDefault)
{
    Select({});
    model.UpdateModel();
    ASSERT_TRUE(model.InToolMode());
    // The last argument tells a finished change (1) from one still going on (0), as while a number
    // is dragged.
    model.SetPropertyValueFromUI("char/color", "0xff0000", 1);
    EXPECT_EQ(tools->Text()->GetTextStyle().color.rgb.red, 0xFF);
    EXPECT_EQ(tools->Text()->GetTextStyle().color.rgb.green, 0);
    model.UpdateModel();
    EXPECT_EQ(model.DefaultsMap()["char/color"].value, "0xff0000");
    // The changed default colour was stored in the profile, so black is written back.
    KSPreferences::WriteProfileString(u"VeldsparDefaults", u"char/color", u"0x0");
}

TEST_F(RichPiFixture, AChangeIsDeliveredAndRememberedOnlyForTheDefaultNames)
{
    CPicVeldsparText* a = Add();
    Select({a});
    formatData = u"char/fontSize\t12";
    model.UpdateModel();
    model.SetPropertyValueFromUI("char/fontSize", "18", 1);
    EXPECT_EQ(delivered, (std::vector<std::string>{"char/fontSize=18"}));
    EXPECT_EQ(KSPreferences::GetProfileString(u"VeldsparDefaults", u"char/fontSize", u""), CString(u"18"));
    EXPECT_EQ(model.DefaultsMap()["char/fontSize"].value, "18");
    // 18 points are 360 twentieths in the tool, and 18 in the classic preference checked next.
    EXPECT_EQ(ToolSize(), 360);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Point Size", 0), 18);

    // A link goes to the text only.
    delivered.clear();
    // A value is planted under the link's name, so a wrong write to the stored defaults would
    // replace "none" and be seen.
    KSPreferences::WriteProfileString(u"VeldsparDefaults", u"link/url", u"none");
    model.SetPropertyValueFromUI("link/url", "http://example.com", 1);
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_EQ(model.DefaultsMap().count("link/url"), 0u);
    EXPECT_EQ(KSPreferences::GetProfileString(u"VeldsparDefaults", u"link/url", u""), CString(u"none"));

    // Family, style and weight at once; fewer parts change nothing.
    delivered.clear();
    // The combined value is split at the bars into family, style and weight, in that order, and
    // each part is remembered under its own name.
    model.SetPropertyValueFromUI("char/fontStyleWeight", "Arial|italic|bold", 1);
    EXPECT_EQ(model.DefaultsMap()["char/fontFamily"].value, "Arial");
    EXPECT_EQ(model.DefaultsMap()["char/fontStyle"].value, "italic");
    EXPECT_EQ(KSPreferences::GetProfileString(u"VeldsparDefaults", u"char/fontWeight", u""), CString(u"bold"));
    EXPECT_EQ(ToolSize(), 360);
    delivered.clear();
    // Two parts are one too few. Nothing may be delivered and the family from the call before must
    // stay, so a half-formed value does not set a font in part.
    model.SetPropertyValueFromUI("char/fontStyleWeight", "Courier|bold", 1);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(model.DefaultsMap()["char/fontFamily"].value, "Arial");
    for (const char16_t* key : {u"char/fontFamily", u"char/fontStyle", u"char/fontWeight"})
        KSPreferences::WriteProfileString(u"VeldsparDefaults", key, u"");
    // The fonts written by this test are replaced by the plain starting values.
    KSPreferences::WriteProfileString(u"VeldsparDefaults", u"char/fontFamily", u"Times");
    KSPreferences::WriteProfileString(u"VeldsparDefaults", u"char/fontStyle", u"normal");
    KSPreferences::WriteProfileString(u"VeldsparDefaults", u"char/fontWeight", u"normal");
}

TEST_F(RichPiFixture, SelectionAnswersAndTheInstanceName)
{
    CPicVeldsparText* a = Add();
    CPicVeldsparText* b = Add();
    Select({a});
    // Two questions with different rules for mixed answers. "true" with "false" counts as having
    // several containers but not as an insertion point, and an answer left out counts as false for
    // both.
    struct Case {
        const char* data;
        bool multi;
        bool insertion;
    } cases[] = {
        {"ro/hasMultiContainer\ttrue\tfalse\nro/isInsertionPoint\ttrue\tfalse", true, false},
        {"ro/hasMultiContainer\ttrue\nro/isInsertionPoint\ttrue", true, true},
        {"ro/hasMultiContainer\tfalse", false, false},
        {"char/fontSize\t12", false, false},
    };
    // An insertion point needs a text being edited in the view as well as the answer in the format
    // data, so one is set for all four rows.
    view.SetEditedText(a);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        formatData = CString(ToCString(c.data));
        model.UpdateModel();
        EXPECT_EQ(model.SelectionHasMultiContainerFlow(), c.multi);
        EXPECT_EQ(model.IsInsertionPoint(), c.insertion);
    }
    // Without an edited text there is no insertion point.
    view.SetEditedText(nullptr);
    formatData = u"ro/isInsertionPoint\ttrue";
    model.UpdateModel();
    EXPECT_FALSE(model.IsInsertionPoint());

    Select({a, b});
    const size_t before = StepTypes().size();
    // With two texts selected a name cannot be given: the model shows "---" and leaves no undo
    // step.
    model.ApplyInstanceNameChanges(CString(u"title"));
    EXPECT_EQ(model.GetInstanceName(), CString(u"---"));
    EXPECT_EQ(StepTypes().size(), before);
}

TEST_F(RichPiFixture, OneWorkingModel)
{
    // The prototype itself does not count as the working model. NewModel makes the one that does,
    // a second call returns null while that one lives, and once it is released there is none
    // again.
    PITextVeldsparModel prototype;
    std::unique_ptr<PIModel> first = prototype.NewModel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.get(), PITextVeldsparModel::Existing());
    // Instance must find the model already made and not create another beside it.
    EXPECT_EQ(PITextVeldsparModel::Instance(), first.get());
    EXPECT_EQ(prototype.NewModel(), nullptr);
    EXPECT_EQ(first->GetModelID(), 11);
    first.reset();
    EXPECT_EQ(PITextVeldsparModel::Existing(), nullptr);
}

// ---------------------------------------------------------------------------
// The section framework

class RichController : public PIVeldsparSectionController {
public:
    using PIVeldsparSectionController::PIVeldsparSectionController;
    // There are no controls to connect here; the override lets the base class's row, unit and step
    // rules be run on bare rows.
    void ConnectControls() override {}
};

// The Text menu's view of rich text: the style of the selected containers
// read from their format data through the panel's conversions and kept
// while the same containers stay selected; a style the menu applies handed
// to them as properties, in one step.
TEST_F(RichPiFixture, TheStageViewReadsAndHandsOverTheStyleOfSelectedRichText)
{
    // Installs the functions through which the view reads and writes rich text styles. They stay
    // on the class, not on this view, so the end of the test takes them away again.
    InstallRichTextStyleServices();
    CPicVeldsparText* a = Add();
    CPicVeldsparText* b = Add();
    Select({a, b});
    ASSERT_EQ(view.GetSelectedStageObjects().size(), 2u);
    // Size 18 becomes 360 and alpha 0.5 becomes 127. The alignment has two values, so its bit must
    // be absent from the result.
    formatData = u"char/fontSize\t18\nchar/color\t0xff0000\nchar/textAlpha\t0.5\npar/textAlign\tcenter\tend";
    CTextStyle style;
    // The returned bits name the fields that are alike in the selected texts; the style's other
    // fields carry no answer.
    const uint32_t same = view.GetFastSelectionTextStyle(a, style);
    // The view may ask in another order than the one selected, so both lists are sorted by address
    // before they are compared.
    std::sort(asked.begin(), asked.end());
    std::vector<CPicObj*> both{a, b};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(asked, both);
    EXPECT_TRUE(same & CTextStyle::kSize);
    EXPECT_EQ(style.size, 360);
    EXPECT_TRUE(same & CTextStyle::kColor);
    EXPECT_EQ(style.color.rgb.red, 255);
    EXPECT_EQ(style.color.rgb.alpha, 127);
    EXPECT_FALSE(same & CTextStyle::kAlignment) << "the alignment is mixed";

    // Kept while the same texts are selected; another selection reads its own.
    formatData = u"char/fontSize\t24";
    asked.clear();
    // The format data now says 24, but the same two texts are selected, so the kept style still
    // gives 360 and nobody is asked. Asking through b instead of a makes no difference.
    view.GetFastSelectionTextStyle(b, style);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(style.size, 360);
    Select({b});
    // A different selection drops the kept style: only b is asked about, and 24 points give 480.
    view.GetFastSelectionTextStyle(b, style);
    EXPECT_EQ(asked, (std::vector<CPicObj*>{b}));
    EXPECT_EQ(style.size, 480);

    // Text > Size > 14 with both selected: one step, the size handed to both.
    Select({a, b});
    delivered.clear();
    const size_t steps = StepTypes().size();
    // The size travels as "14.00" to the texts and as 280 twentieths to the tool. Both texts
    // change in one delivery and one step, so one Undo takes back the pair.
    view.ApplyTextSize(14);
    EXPECT_EQ(StepTypes().size(), steps + 1);
    EXPECT_EQ(delivered, (std::vector<std::string>{"char/fontSize=14.00"}));
    EXPECT_EQ(ToolSize(), 280);
    EXPECT_EQ(a->GetData(), CString(u"char/fontSize=14.00"));
    EXPECT_EQ(b->GetData(), CString(u"char/fontSize=14.00"));

    // Without the panel's conversions rich text has the default style.
    CSketchView::RichTextStyle() = {};
    Select({a});
    const uint32_t none = view.GetFastSelectionTextStyle(a, style);
    // No bits and the default size of 240: nothing is claimed about the text when there is no way
    // to read it.
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(style.size, 240);
}

// Adds a controller on four bare rows, stacked without gaps in an 80 high container, so every
// expected position is a multiple of 20.
struct RichSectionFixture : RichPiFixture {
    RichSectionFixture()
    {
        container = std::make_shared<nc::UI_View>();
        container->SetFrame({0, 0, 200, 80});
        for (int i = 0; i < 4; ++i) {
            rows[i] = std::make_shared<nc::UI_View>();
            rows[i]->SetFrame({0, float(i * 20), 200, 20});
            container->AppendChild(rows[i]);
            // The controller finds rows by these ids, ROW0 to ROW3 from top to bottom.
            controls["ROW" + std::to_string(i)] = rows[i];
        }
        controller.SetModel(&model);
    }
    // Declared before the controller because the controller is constructed with this map; moving
    // it below would hand over a map not yet built.
    nubraui::ui::UI_ControlIdMap controls;
    std::shared_ptr<nc::UI_View> container;
    std::shared_ptr<nc::UI_View> rows[4];
    RichController controller{nullptr, 0, controls};
};

TEST_F(RichSectionFixture, RowsFollowThePropertyAndMoveTheRowsBelow)
{
    controller.ShowHideNodeByPrefs("ROW0", true, false, true, false);
    controller.UpdateForShowHidePrefChange();
    // Without property rows the pass never runs: the inverted group row stays.
    EXPECT_TRUE(rows[0]->IsVisible());
    // The row follows the edit policy: it shows when the text's values are all in the given list.
    // The last argument is the answer for texts without that property, here to show the row.
    controller.ShowHideNodeByProperty("ROW1", "sc/editPolicy", "readOnly\treadSelect", true);
    // "readOnly" with "readSelect" passes because both are listed; "readOnly" with "readWrite"
    // fails on the second value. Font size data alone has no policy, so the last argument decides.
    struct Case {
        const char* what;
        const char* data;
        bool shown;
    } cases[] = {
        {"read-only and selectable", "sc/editPolicy\treadOnly\treadSelect", true},
        {"one editable text", "sc/editPolicy\treadOnly\treadWrite", false},
        {"no edit policy", "char/fontSize\t12", true},
    };
    CPicVeldsparText* a = Add();
    Select({a});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        formatData = CString(ToCString(c.data));
        // The model has to read the new data before the inspector is updated, as the rows go by
        // the model's values.
        model.UpdateModel();
        controller.UpdateInspector();
        EXPECT_EQ(rows[1]->IsVisible(), c.shown);
        // This row being hidden does not move the others: with ROW1 showing, ROW2 still stands at
        // 40 and the container is still 80 high.
        EXPECT_FALSE(rows[0]->IsVisible());  // the inverted row, now the pass runs
        // Hidden, the rows below move up by its height and the container
        // shrinks to what shows.
        EXPECT_FLOAT_EQ(rows[2]->GetFrame().y, c.shown ? 40.f : 20.f);
        EXPECT_FLOAT_EQ(rows[3]->GetFrame().y, c.shown ? 60.f : 40.f);
        EXPECT_FLOAT_EQ(container->GetFrame().height, c.shown ? 80.f : 60.f);
    }
    // An id without a row is reported when the rule is set, not later when rows are updated.
    EXPECT_THROW(controller.ShowHideNodeByProperty("NONE", "x", "y", false), revozodod::Exception);
}

TEST_F(RichSectionFixture, UnitsModelsAndTheFillColour)
{
    // The last number of each unit is its kind: points, per cent, and a third one that the
    // conversion does not know.
    UnitSpec points{"pt", "", 0, 100, 1, 0}, percent{"%", "%", 0, 1000, 0, 1}, other{"px", "px", 0, 100, 0, 2};
    Select({});
    model.UpdateModel();
    model.GetPropertyValues()["char/fontSize"] = PropInfo{"12", false};
    // Per cent are taken of the font size of 12: 6 points are 50 per cent, and 150 per cent are 18
    // points. A number between equal units, or to an unknown one, comes back unchanged.
    EXPECT_DOUBLE_EQ(controller.ConvertUnit(6, points, percent, "char/lineHeight"), 50);
    EXPECT_DOUBLE_EQ(controller.ConvertUnit(150, percent, points, "char/lineHeight"), 18);
    EXPECT_DOUBLE_EQ(controller.ConvertUnit(0, points, percent, "char/lineHeight"), 0);
    EXPECT_DOUBLE_EQ(controller.ConvertUnit(7, percent, percent, "char/lineHeight"), 7);
    EXPECT_DOUBLE_EQ(controller.ConvertUnit(7, points, other, "char/lineHeight"), 7);
    // Without one positive font size there is nothing to take per cent of, so the 6 is handed back
    // as it is rather than divided by zero or by the first of two sizes.
    for (const char* size : {"0", "-4", "12\t14"}) {
        model.GetPropertyValues()["char/fontSize"] = PropInfo{size, std::string(size).find('\t') != std::string::npos};
        EXPECT_DOUBLE_EQ(controller.ConvertUnit(6, points, percent, "char/lineHeight"), 6) << size;
    }

    // Another model is a typed error and leaves none.
    struct Other : PIModel {
        int GetModelID() override { return 10; }
        int GetHelpID() override { return 0; }
        void UpdateModel() override {}
    } other10;
    EXPECT_THROW(controller.SetModel(&other10), VeldsparModelError);
    // The model set before is dropped as well, so a caller that catches the error must set a
    // proper one before going on, as is done after the next check.
    EXPECT_EQ(controller.GetModel(), nullptr);
    EXPECT_THROW(controller.SetModel(nullptr), ASPropModelError);
    controller.SetModel(&model);

    // Colour and opacity travel together, parted by a bar. The opacity of 0.5 becomes 127 in the
    // fill colour, and the red arrives as 0xFF0000.
    controller.SetPropertyValueFromUI(veldspar::COMBINED_TEXT_COLOR_PROP, "#FF0000|0.5", 1);
    TarvelColorDef fill(nubraui::drawbot::ColorRGBA{}, true);
    theColorManager.GetFillColor(&fill);
    EXPECT_EQ(fill.GetRGB().rgb.alpha, 127);
    EXPECT_EQ(fill.GetRGB().all & 0xFFFFFF, 0xFF0000u);
}

TEST_F(RichSectionFixture, ChangesAreOneStepByDomainAndDragsLeaveOne)
{
    // Tool mode: no step.
    Select({});
    model.UpdateModel();
    // With nothing selected the change goes to the defaults and the tool, not to the document, so
    // there is nothing to undo.
    controller.SetPropertyValueFromUI("par/textAlign", "center", 1);
    EXPECT_TRUE(StepTypes().empty());

    CPicVeldsparText* a = Add();
    Select({a});
    formatData = u"char/fontSize\t12";
    model.UpdateModel();
    // Two provisional changes and a final one, as a drag makes them. Each new change takes back
    // the step of the one before, so three changes leave a single character step, 372.
    controller.SetPropertyValueFromUI("char/fontSize", "13", 0);
    controller.SetPropertyValueFromUI("char/fontSize", "14", 0);
    controller.SetPropertyValueFromUI("char/fontSize", "15", 1);
    EXPECT_EQ(StepTypes(), (std::vector<int>{372}));
    EXPECT_EQ(a->GetData(), CString(u"char/fontSize=15"));
    // Undo goes to the empty data from before the drag and not to 14, which shows that the
    // provisional steps are really gone.
    d.scene.Undo();
    EXPECT_EQ(a->GetData(), CString());
    d.scene.Redo();
    EXPECT_EQ(a->GetData(), CString(u"char/fontSize=15"));

    struct Case {
        const char* name;
        int type;
    };
    // The part of the name before the slash picks the type: par gives 373, cont and sc 374, flow
    // 375, char, link and tcy 372. A name without a known part gets the plain type 1.
    for (const Case& c : {Case{"par/textIndent", 373}, Case{"cont/columnCount", 374}, Case{"sc/borderWidth", 374},
                          Case{"flow/lineBreak", 375}, Case{"link/url", 372}, Case{"tcy/tcy", 372},
                          Case{"textEngine", 1}}) {
        controller.SetPropertyValueFromUI(c.name, "1", 1);
        // The newest step is first in the list, so this looks at the change just made.
        EXPECT_EQ(StepTypes().front(), c.type) << c.name;
        EXPECT_EQ(PIVeldsparSectionController::EditTypeOfProperty(c.name), c.type) << c.name;
    }

    // A step made between two drag steps is never taken back.
    const size_t before = StepTypes().size();
    controller.SetPropertyValueFromUI("char/fontSize", "20", 0);
    // A step from elsewhere lands in the middle of the drag. The final change must then keep the
    // first one, or it would take back the stranger's step: the provisional 20, the foreign step
    // and the final 21 make three.
    d.Begin();
    a->SaveUndo();
    a->SetData(CString(u"other"));
    d.End();
    controller.SetPropertyValueFromUI("char/fontSize", "21", 1);
    EXPECT_EQ(StepTypes().size(), before + 3);

    // At an insertion point a paragraph change is a step, a character one not.
    view.SetEditedText(a);
    formatData = u"ro/isInsertionPoint\ttrue\nchar/fontSize\t12";
    model.UpdateModel();
    const size_t atCaret = StepTypes().size();
    controller.SetPropertyValueFromUI("char/fontSize", "30", 1);
    EXPECT_EQ(StepTypes().size(), atCaret);
    controller.SetPropertyValueFromUI("par/textAlign", "end", 1);
    EXPECT_EQ(StepTypes().size(), atCaret + 1);
    EXPECT_EQ(StepTypes().front(), 373);
    view.SetEditedText(nullptr);
}

// ---------------------------------------------------------------------------
// The header

struct RichHeaderFixture : RichPiFixture {
    // The header's control map is filled by hand instead of from a layout, so every id the section
    // looks up has to be present before ConnectControls.
    RichHeaderFixture()
    {
        auto& c = header.GetControlMap();
        c["UI_TEXT_ENGINE"] = engine = std::make_shared<nc::UI_Popup>(0, false);
        c["UI_TEXT_TYPE"] = type = std::make_shared<nc::UI_Popup>(0, false);
        c["UI_ORIENTATION"] = std::make_shared<nc::UI_PicturePopup>();
        c["UI_PROXY"] = std::make_shared<nc::UI_PictureButton>();
        c["UI_INSTANCE_NAME"] = name = std::make_shared<UI_AutoGhostTextEdit_Kesto>();
        c["UI_SELECTION_TYPE"] = label = std::make_shared<nc::UI_StaticText>();
        // Hidden to begin with, so that the test can see the section show it.
        engine->SetVisible(false);
        // The order matters: the controller is made first, then tied to the controls, and gets its
        // model last.
        header.CreateController();
        header.ConnectControls();
        // The shared working model is used here, not the fixture's own "model", and is given this
        // fixture's manager so it sees the same selection.
        working = PITextVeldsparModel::Instance();
        working->SetManager(&manager);
        header.GetController()->SetModel(working);
    }
    ~RichHeaderFixture() override
    {
        // The working model outlives the fixture, so the pointer to the fixture's manager must be
        // taken out of it.
        working->SetManager(nullptr);
        // The engine choice is stored in the profile; 0, the classic tool, is written back for the
        // tests that follow.
        KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Veldspar text", 0);
    }
    void Refresh()
    {
        // The model reads first and the controller shows afterwards; the other way round the
        // header would show the previous state.
        working->UpdateModel();
        header.GetController()->UpdateInspector();
    }
    void Choose(const std::shared_ptr<nc::UI_Popup>& popup, int item)
    {
        // Acts as the user's pick, which runs the popup's change handling.
        popup->UI_UserChose(size_t(item));
    }

    PIVeldsparHeaderSection header;
    std::shared_ptr<nc::UI_Popup> engine, type;
    std::shared_ptr<UI_AutoGhostTextEdit_Kesto> name;
    std::shared_ptr<nc::UI_StaticText> label;
    PITextVeldsparModel* working = nullptr;
};

TEST_F(RichHeaderFixture, TheEngineChoiceSwitchesTheToolOnlyWithNothingSelected)
{
    EXPECT_TRUE(engine->IsVisible());
    // The header appears for a selected rich text (10) and for the text tool (42), but not for 9.
    EXPECT_TRUE(header.SectionSupportsSelectionType(42));
    EXPECT_TRUE(header.SectionSupportsSelectionType(10));
    EXPECT_FALSE(header.SectionSupportsSelectionType(9));
    EXPECT_EQ(header.GetSectionType(), 4);
    // Nothing selected: the tool's header.
    tools->Text()->SetCreateVeldsparText(true);
    // The tool and the stored preference are both set to rich text, so the header starts from an
    // agreed state.
    KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Veldspar text", 1);
    Select({});
    Refresh();
    EXPECT_TRUE(label->IsVisible());
    EXPECT_FALSE(name->IsVisible());
    // Item 0 of the engine popup is rich text and item 1 is "Classic Text".
    EXPECT_EQ(engine->GetValue(), 0);
    // With a rich text selected "Classic Text" does nothing and the popup
    // shows rich text again.
    CPicVeldsparText* a = Add();
    Select({a});
    // Two different edit policies, which leave the type popup without a value to show.
    formatData = u"sc/editPolicy\treadOnly\treadWrite";
    Refresh();
    EXPECT_FALSE(label->IsVisible());
    Choose(engine, 1);
    // Read with 0 as the fallback, so a preference that was lost would fail here instead of
    // passing as 1.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Veldspar text", 0), 1);
    Refresh();
    EXPECT_EQ(engine->GetValue(), 0);
    // A mixed type; "Editable" is one container step.
    EXPECT_TRUE(type->IsValueUnknown());
    Choose(type, 2);
    // Exactly one step in all: the refused engine choice before it must not have left one either.
    EXPECT_EQ(StepTypes(), (std::vector<int>{374}));
    EXPECT_EQ(delivered, (std::vector<std::string>{"sc/editPolicy=readWrite"}));
    // Back to nothing selected: "Classic Text" makes the tool classic, also
    // for the next start.
    Select({});
    Refresh();
    Choose(engine, 1);
    // The fallback is 1 here, so the expected 0 has to be really stored; a missing entry would not
    // pass.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Veldspar text", 1), 0);
}

// ---------------------------------------------------------------------------
// Popups

struct RichPopupFixture : RichSectionFixture {
    RichPopupFixture()
    {
        // Added after the base class has made its controller. The popup controllers in the tests
        // below look these ids up when they are constructed.
        controls["LOCALE"] = locale = std::make_shared<nc::UI_Popup>(0, false);
        controls["VELDSPAR_LINE_TYPE"] = behaviour = std::make_shared<nc::UI_Popup>(0, false);
    }
    std::shared_ptr<nc::UI_Popup> locale, behaviour;
};

TEST_F(RichPopupFixture, LocalesSortByNameAndRegionCodesSelectTheirLanguage)
{
    // The list is sorted by the names shown, so the language of the interface is fixed first; with
    // another one the first and last entries could differ.
    LangPicker::GetInstance().SetUILocale(CString(u"en_US"));
    LocaleMenuPropController popup("flow/locale", &controller, "LOCALE");
    ASSERT_EQ(popup.Items().size(), 44u);
    EXPECT_EQ(popup.Items().front().display, "Arabic");
    EXPECT_EQ(popup.Items().back().display, "Vietnamese");
    struct Case {
        const char* code;
        const char* shown;
    };
    // A region is dropped when just the language is listed, so en_GB gives en. Chinese keeps its
    // region because both forms are listed, and bare zh is taken as zh-CN. An unknown language
    // comes back unchanged, and so does "_en", which has nothing before the underscore.
    for (const Case& c : {Case{"en_GB", "en"}, Case{"pt-BR", "pt"}, Case{"zh", "zh-CN"}, Case{"zh_CN", "zh-CN"},
                          Case{"zh_TW", "zh-TW"}, Case{"de", "de"}, Case{"xx-YY", "xx-YY"}, Case{"_en", "_en"}})
        EXPECT_EQ(popup.GetSubstitution(c.code), c.shown) << c.code;
    // Returns the name the popup has chosen for a code. A position outside the list gives
    // "(none)", so a failed choice reads as such and does not index past the 44 items.
    auto shown = [&](const char* code) {
        popup.UpdateControls(Map({{"flow/locale", code}}));
        const int at = static_cast<int>(locale->GetValue());
        return at >= 0 && at < 44 ? popup.Items()[size_t(at)].display : std::string("(none)");
    };
    EXPECT_EQ(shown("en_GB"), "English");
    EXPECT_EQ(shown("pt-BR"), "Portuguese");
    EXPECT_EQ(shown("zh"), "Chinese, Simplified");
    EXPECT_EQ(shown("zh_TW"), "Chinese, Traditional");
}

TEST_F(RichPopupFixture, BehavioursTheTextCannotTakeAreWithdrawn)
{
    BehaviorPropController popup(&controller);
    using V = std::vector<std::string>;
    // The full list in its menu order; the rows below leave values out but keep this order, as
    // whole lists are compared.
    const V all{veldspar::SINGLELINE_VALUE, veldspar::MULTILINE_VALUE, veldspar::MULTILINE_NOWRAP_VALUE,
                veldspar::PASSWORD_VALUE};
    // Password needs text that is editable throughout, so a mixed policy removes it. Point text
    // has no width to wrap at and loses the wrapping multiline. Text flowing through several
    // containers loses the single-line kinds, password among them.
    struct Case {
        const char* what;
        PropertyMap map;
        V offered;
    } cases[] = {
        {"no edit policy", Map({}), all},
        {"editable", Map({{"sc/editPolicy", "readWrite"}}), all},
        {"mixed policy", Map({{"sc/editPolicy", "readOnly\treadWrite"}}),
         V{veldspar::SINGLELINE_VALUE, veldspar::MULTILINE_VALUE, veldspar::MULTILINE_NOWRAP_VALUE}},
        {"point text", Map({{"sc/editPolicy", "readWrite"}, {"sc/isPointText", "true"}}),
         V{veldspar::SINGLELINE_VALUE, veldspar::MULTILINE_NOWRAP_VALUE, veldspar::PASSWORD_VALUE}},
        {"several containers", Map({{"sc/editPolicy", "readWrite"}, {"ro/hasMultiContainer", "true"}}),
         V{veldspar::MULTILINE_VALUE, veldspar::MULTILINE_NOWRAP_VALUE}},
    };
    PITextVeldsparModel* working = PITextVeldsparModel::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The map is put into the shared working model as well as handed to the popup, so both
        // sources agree whichever one is read.
        working->GetPropertyValues() = c.map;
        popup.UpdateControls(working->GetPropertyValues());
        EXPECT_EQ(popup.OfferedValues(), c.offered);
    }
    // The working model is shared with other tests and must not keep the last row's values.
    working->GetPropertyValues().clear();
}

// ---------------------------------------------------------------------------
// The body sections

struct RichBodyFixture : RichPiFixture {
    // The active view is a member of this fixture, and the hooks may refer to local variables of a
    // finished test, so both are taken out of their shared places here.
    ~RichBodyFixture() override
    {
        SetActiveSketchView(nullptr);
        PIVeldsparCharacterController::SetEmbeddingHooks({}, {});
    }
    // A section of class S on its own layout, bound to the model.
    template <class S> std::shared_ptr<S> Build()
    {
        auto section = PISection::Make<S>();
        // The section names its own layout, and the file of that name in the resource folder is
        // read, so the tests work on the controls that are really laid out.
        const std::string name = revozodod::utility::UTF16to8(section->GetLayoutName());
        std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / (name + ".xml"));
        std::stringstream layout;
        layout << in.rdbuf();
        nubraui::ui::UI_NodeBuilder builder(layout.str(), name);
        nubraui::ui::UI_ControlIdMap built;
        // The root is kept for the whole test, so the tree of views built from the layout lives on
        // while the controls in it are used.
        roots.push_back(builder.Build(nullptr, built, &PISection::InstantiateCustomControl));
        // The controls come first, then the controller, then the connection between them, and the
        // model last; each call uses what the one before has set up.
        section->InitControls(builder, built);
        section->CreateController();
        section->ConnectControls();
        section->GetController()->SetModel(&model);
        return section;
    }
    template <class T> static std::shared_ptr<T> Get(PIVeldsparSection& section, const std::string& id)
    {
        // Looks a control up by id and type in the section's own map, so a control that is missing
        // or of another kind shows at the place of use.
        return nubraui::ui::GetTypedControlForID<T>(section.GetControlMap(), id);
    }
    // One selected rich text with this format data, shown by the section.
    void Show(PIVeldsparSection& section, const std::string& data)
    {
        // The text is made and selected at the first call only. Later calls change the format data
        // alone, so the selection stays the same and undo steps can be counted across a whole
        // table of cases.
        if (!text) {
            text = Add();
            Select({text});
        }
        formatData = CString(ToCString(data));
        model.UpdateModel();
        section.GetController()->UpdateInspector();
        // Cleared last, so what the test finds there afterwards comes from its own action and not
        // from showing the section.
        delivered.clear();
    }
    // A number typed or dragged to n and let go: a provisional change, then
    // the final one.
    void Enter(PIVeldsparSection& section, const std::string& name, const std::string& id, double n)
    {
        auto* controller = static_cast<PIVeldsparSectionController*>(section.GetController());
        auto field = Get<UI_HotTextNumber_Kesto>(section, id);
        ASPropUIControllerBase* bound = controller->GetPropertyController(name);
        // The field is set without sending anything; the two messages below carry the change, 1
        // while it is going on and 2 when it is finished.
        field->SetNumber(n);
        // Plain numbers and numbers with a unit popup have separate controllers, so both kinds are
        // tried. If the property is bound to neither, nothing is sent, and the missing delivery
        // fails the case.
        if (auto* number = dynamic_cast<HotNumericPropController*>(bound)) {
            number->HotTextControlChanged({field.get(), 1});
            number->HotTextControlChanged({field.get(), 2});
        } else if (auto* units = dynamic_cast<HotNumWithUnitsPropController*>(bound)) {
            units->HotTextControlChanged({field.get(), 1});
            units->HotTextControlChanged({field.get(), 2});
        }
    }
    void Choose(PIVeldsparSection& section, const std::string& id, size_t item)
    {
        Get<nc::UI_Popup>(section, id)->UI_UserChose(item);
    }

    std::vector<nc::UI_ViewP> roots;
    // Set by the first Show; null until then.
    CPicVeldsparText* text = nullptr;
};

// Every property the character sections bind, with a value.
const char* const kCharacterData =
    "char/fontFamily\t_nowhere\nchar/fontStyle\tnormal\nchar/fontWeight\tnormal\nchar/fontSize\t12\n"
    "char/lineHeight\t120%\nchar/trackingRight\t0%\ntcy/tcy\tfalse\nchar/textDecoration\tnone\n"
    "char/lineThrough\tfalse\nchar/baselineShift\t0\nchar/kerning\tauto\nchar/color\t0x0\nchar/textAlpha\t1\n"
    "char/backgroundColor\ttransparent\nchar/backgroundAlpha\t1\nchar/textRotation\tauto\n"
    "sc/antiAliasType\tadvanced\nsc/embedFonts\ttrue\nflow/blockProgression\ttb\nlink/url\t\nlink/target\t\n"
    "char/typographicCase\tdefault\nchar/digitCase\tdefault\nchar/digitWidth\tdefault\n"
    "char/dominantBaseline\tauto\nchar/alignmentBaseline\tuseDominantBaseline\nchar/ligatureLevel\tcommon\n"
    "char/breakOpportunity\tauto\nchar/locale\ten\nsc/editPolicy\treadOnly\n";

// The data with one line replaced (or added).
std::string With(const std::string& data, const std::string& name, const std::string& value)
{
    std::string out;
    std::istringstream in(data);
    bool replaced = false;
    for (std::string line; std::getline(in, line);) {
        // The tab is part of the comparison, so replacing "par/textAlign" leaves the line of
        // "par/textAlignLast" alone.
        if (line.rfind(name + "\t", 0) == 0) {
            line = name + "\t" + value;
            replaced = true;
        }
        out += line + "\n";
    }
    // A name that was not in the data is added as a last line.
    return replaced ? out : out + name + "\t" + value + "\n";
}

TEST_F(RichBodyFixture, SectionsTheirTypesTitlesAndWhereTheyShow)
{
    // What each section must report. forTool is the answer for the text tool (42), forSelection
    // the one for the two selection types 10 and 11; the advanced paragraph section answers no to
    // all three.
    struct Case {
        // Held as functions, so each section is built inside its own row's trace and not all of
        // them beforehand.
        std::function<std::shared_ptr<PIVeldsparSection>()> build;
        int type;
        bool open;
        bool forTool;
        const char* title;
        unsigned number;
        bool forSelection = true;
    };
    const Case cases[] = {
        {[this] { return Build<PIVeldsparCharacterSection>(); }, 5, true, true, "Character", 1483},
        {[this] { return Build<PIVeldsparAdvCharacterSection>(); }, 6, false, false, "ADVANCED CHARACTER", 0},
        {[this] { return Build<PIVeldsparParagraphSection>(); }, 7, true, true, "Paragraph", 0},
        {[this] { return Build<PIVeldsparAdvParagraphSection>(); }, 8, false, false, "ADVANCED PARAGRAPH", 0, false},
        {[this] { return Build<PIVeldsparContainerSection>(); }, 9, false, false, "CONTAINER AND FLOW", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::shared_ptr<PIVeldsparSection> section = c.build();
        EXPECT_EQ(section->GetSectionType(), c.type);
        EXPECT_EQ(section->GetDefaultIsOpen(), c.open);
        EXPECT_EQ(section->GetModelID(), 11);
        EXPECT_EQ(section->SectionSupportsSelectionType(10), c.forSelection);
        EXPECT_EQ(section->SectionSupportsSelectionType(11), c.forSelection);
        EXPECT_EQ(section->SectionSupportsSelectionType(42), c.forTool);
        for (int other : {0, 9, 31})
            EXPECT_FALSE(section->SectionSupportsSelectionType(other)) << other;
        EXPECT_EQ(revozodod::utility::UTF16to8(section->GetLabel()->GetText()), c.title);
        EXPECT_EQ(section->GetController()->GetControllerID(), c.number);
        // A section makes a fresh one of its own kind; it must agree in type and layout, as the
        // inspector would show it in the same place.
        PISectionP again = section->NewSection();
        EXPECT_EQ(again->GetSectionType(), c.type);
        // Turned into strings so the text of the two layout names is compared.
        EXPECT_EQ(std::u16string(again->GetLayoutName()), std::u16string(section->GetLayoutName()));
    }
}

TEST_F(RichBodyFixture, EachCharacterControlWritesItsPropertyAsOneStep)
{
    auto section = Build<PIVeldsparCharacterSection>();
    PIVeldsparSection& s = *section;
    using V = std::vector<std::string>;
    // One row for each action: what is written, in order, and the type of the step. An action may
    // write two properties and still make one step.
    struct Case {
        const char* what;
        std::function<void()> act;
        V written;
        int type;
    };
    // Returns an action to be run later. The id is copied into it, since the parameter is gone by
    // then, while the section is taken by reference and lives to the end of the test.
    auto click = [&](const char* id) { return [&s, id] { Get<nc::UI_PictureButton>(s, id)->Click(); }; };
    // Numbers are held to their field's range before they are written: 800 becomes 720 and 0.2
    // becomes 1. Tracking is entered in tenths, so 25 writes 2.5% and 5000 is held to 1000, or
    // 100%. Changing the leading from 120% to points writes 14.4, which is 120 per cent of the 12
    // point size.
    const Case cases[] = {
        {"underline", click("UNDERLINE"), {"char/textDecoration=underline"}, 372},
        {"strikethrough", click("STRIKETHROUGH"), {"char/lineThrough=true"}, 372},
        {"superscript", click("UI_VELDSPAR_SUPERSCRIPT"), {"char/baselineShift=superscript"}, 372},
        {"subscript", click("UI_VELDSPAR_SUBSCRIPT"), {"char/baselineShift=subscript"}, 372},
        {"tate-chu-yoko", click("UI_TATE_CHU_YOKO"), {"tcy/tcy=true"}, 372},
        {"kerning popup", [&] { Choose(s, "ATO_VELDSPAR_KERNING", 1); }, {"char/kerning=on"}, 372},
        {"kerning box", [&] { Get<nc::UI_Checkbox>(s, "KERNING_CHECKBOX")->Toggle(); }, {"char/kerning=off"}, 372},
        {"rotation", [&] { Choose(s, "ATO_VELDSPAR_ROTATION", 2); }, {"char/textRotation=rotate270"}, 372},
        {"device fonts", [&] { Choose(s, "UI_VELDSPAR_ANTI_ALIAS", 0); }, {"sc/embedFonts=false"}, 374},
        {"animation", [&] { Choose(s, "UI_VELDSPAR_ANTI_ALIAS", 2); },
         {"sc/antiAliasType=normal", "sc/embedFonts=true"}, 374},
        {"size", [&] { Enter(s, "char/fontSize", "POINTSIZE", 18); }, {"char/fontSize=18"}, 372},
        {"size above the range", [&] { Enter(s, "char/fontSize", "POINTSIZE", 800); }, {"char/fontSize=720"}, 372},
        {"size below the range", [&] { Enter(s, "char/fontSize", "POINTSIZE", 0.2); }, {"char/fontSize=1"}, 372},
        {"tracking", [&] { Enter(s, "char/trackingRight", "UI_TRACKING", 25); }, {"char/trackingRight=2.5%"}, 372},
        {"tracking above the range", [&] { Enter(s, "char/trackingRight", "UI_TRACKING", 5000); },
         {"char/trackingRight=100%"}, 372},
        {"leading", [&] { Enter(s, "char/lineHeight", "LEADING", 150); }, {"char/lineHeight=150%"}, 372},
        {"leading above the range", [&] { Enter(s, "char/lineHeight", "LEADING", 4000); },
         {"char/lineHeight=1000%"}, 372},
        {"leading in points", [&] { Choose(s, "LEADING_UNITS", 0); }, {"char/lineHeight=14.4"}, 372},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shown afresh for each row, so every action starts from the same stored values and not
        // from what the previous one left in the controls.
        Show(s, kCharacterData);
        const size_t before = StepTypes().size();
        c.act();
        // A number is delivered while it changes and again when let go;
        // the first is taken back with its step.
        delivered.erase(std::unique(delivered.begin(), delivered.end()), delivered.end());
        EXPECT_EQ(delivered, c.written);
        // One step even for numbers, which arrive as two changes. It is asserted, because front()
        // on an empty list would have nothing to look at.
        ASSERT_EQ(StepTypes().size(), before + 1);
        EXPECT_EQ(StepTypes().front(), c.type);
    }
    // The tracking field counts tenths of a per cent.
    Show(s, With(kCharacterData, "char/trackingRight", "2.5%"));
    auto tracking = Get<UI_HotTextNumber_Kesto>(s, "UI_TRACKING");
    // The stored 2.5% shows as 25, and the range of 1000 either way stands for 100 per cent.
    EXPECT_DOUBLE_EQ(tracking->GetNumber(), 25);
    EXPECT_DOUBLE_EQ(tracking->GetMinimum(), -1000);
    EXPECT_DOUBLE_EQ(tracking->GetMaximum(), 1000);
}

TEST_F(RichBodyFixture, CharacterControlsShowStoredMixedAndMissingValues)
{
    auto section = Build<PIVeldsparCharacterSection>();
    PIVeldsparSection& s = *section;
    auto box = Get<nc::UI_Checkbox>(s, "KERNING_CHECKBOX");
    auto kerning = Get<nc::UI_Popup>(s, "ATO_VELDSPAR_KERNING");
    auto antiAlias = Get<nc::UI_Popup>(s, "UI_VELDSPAR_ANTI_ALIAS");
    auto size = Get<UI_HotTextNumber_Kesto>(s, "POINTSIZE");
    auto underline = Get<nc::UI_PictureButton>(s, "UNDERLINE");

    // "on" checks the box and the popup names it.
    Show(s, With(kCharacterData, "char/kerning", "on"));
    EXPECT_EQ(box->GetValue(), 1);
    // The box and the popup share one property, so a stored "on" has to reach both.
    EXPECT_EQ(kerning->GetValue(), 1);
    // Any anti-aliasing without embedded fonts is device fonts.
    struct Shown {
        const char* type;
        const char* embed;
        int item;
    };
    // Embedding decides first: without it item 0 shows whatever the anti-aliasing says. With
    // embedded fonts "advanced" is item 1 and "normal" item 2.
    for (const Shown& c : {Shown{"normal", "false", 0}, Shown{"advanced", "false", 0}, Shown{"advanced", "true", 1},
                           Shown{"normal", "true", 2}}) {
        Show(s, With(With(kCharacterData, "sc/antiAliasType", c.type), "sc/embedFonts", c.embed));
        EXPECT_EQ(antiAlias->GetValue(), c.item) << c.type << " " << c.embed;
    }
    Show(s, With(kCharacterData, "char/textDecoration", "underline"));
    EXPECT_TRUE(underline->IsDown());

    // Two texts that differ show no value.
    Show(s, With(With(With(kCharacterData, "char/fontSize", "12\t14"), "char/kerning", "auto\toff"),
                 "char/textDecoration", "underline\tnone"));
    // Number fields, boxes and popups can show that there is no common value. A push button has no
    // such state, so a mixed underline shows as not pressed.
    EXPECT_TRUE(size->IsValueUnknown());
    EXPECT_TRUE(box->IsValueUnknown());
    EXPECT_TRUE(kerning->IsValueUnknown());
    EXPECT_FALSE(underline->IsDown());
    // A property the texts do not have disables its control.
    Show(s, "char/fontSize\t12\n");
    // The size is the one property in this data, so its field stays usable while the others are
    // switched off.
    EXPECT_TRUE(size->IsEnabled());
    EXPECT_FALSE(box->IsEnabled());
    EXPECT_FALSE(underline->IsEnabled());
}

TEST_F(RichBodyFixture, CharacterRowsFollowTheOrientation)
{
    auto section = Build<PIVeldsparCharacterSection>();
    auto tcy = Get<nc::UI_View>(*section, "UI_TATE_CHU_YOKO");
    // The button belongs to vertical text. It shows when the stored orientation is "rl" alone; one
    // horizontal text among vertical ones hides it, and texts without an orientation keep it.
    struct Case {
        const char* what;
        std::string data;
        bool shown;
    } cases[] = {
        {"vertical", With(kCharacterData, "flow/blockProgression", "rl"), true},
        {"horizontal", kCharacterData, false},
        {"both", With(kCharacterData, "flow/blockProgression", "rl\ttb"), false},
        {"no orientation", "char/fontSize\t12\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(*section, c.data);
        EXPECT_EQ(tcy->IsVisible(), c.shown);
        // The kerning popup row shows, the box that shares its property not.
        EXPECT_TRUE(Get<nc::UI_View>(*section, "UI_KERNING_VIEW")->IsVisible());
        EXPECT_FALSE(Get<nc::UI_View>(*section, "KERNING_CHECKBOX")->IsVisible());
    }
}

TEST_F(RichBodyFixture, AntiAliasingThatNeedsEmbeddedFontsWarnsAfterTheChange)
{
    auto section = Build<PIVeldsparCharacterSection>();
    // The answer to the warning: 1 embeds and opens the dialog, 2 is "Not now".
    int warnings = 0, answer = 2;
    size_t deliveredAtWarning = 0;
    std::vector<CString> opened;
    // The first hook stands in for the warning and the second for the embedding dialog. The
    // warning notes how much had been delivered when it came, which gives the order of change and
    // warning.
    PIVeldsparCharacterController::SetEmbeddingHooks(
        [&] {
            ++warnings;
            deliveredAtWarning = delivered.size();
            return answer;
        },
        [&](CSketchView*, const CString& font) { opened.push_back(font); });
    // The dialog is opened for the active stage view, so there has to be one.
    SetActiveSketchView(&view);
    // A warning is due when the chosen anti-aliasing needs embedded fonts and they are not on in
    // all the texts; "true" with "false" counts as not on. The dialog opens just when the warning
    // is answered with 1.
    struct Case {
        const char* what;
        const char* embedded;
        size_t item;
        int answer;
        int warnings;
        size_t dialogs;
    } cases[] = {
        {"readability, fonts off, not now", "false", 1, 2, 1, 0},
        {"animation, fonts on", "true", 2, 1, 0, 0},
        {"animation, fonts mixed, embed", "true\tfalse", 2, 1, 1, 1},
        {"device fonts, fonts off", "false", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(*section, With(kCharacterData, "sc/embedFonts", c.embedded));
        // Reset after Show, so the counts belong to this choice alone.
        warnings = 0;
        deliveredAtWarning = 0;
        opened.clear();
        answer = c.answer;
        Choose(*section, "UI_VELDSPAR_ANTI_ALIAS", c.item);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(opened.size(), c.dialogs);
        if (c.warnings) {
            // Warned once the change was made: "Not now" keeps it.
            EXPECT_EQ(deliveredAtWarning, 2u);
            // Nothing more is delivered after the warning, so the answer does not alter or repeat
            // the change.
            EXPECT_EQ(deliveredAtWarning, delivered.size());
        }
    }
    // The list is emptied for every row, so this speaks for the last one: device fonts open no
    // dialog.
    EXPECT_EQ(opened, std::vector<CString>{});
}

TEST_F(RichBodyFixture, TheEmbeddingDialogStartsWithTheSelectionsFont)
{
    // A device font name with its underscore and a shared font name with its asterisk are handed
    // on as they are. Without one definite family, or with the weight missing, there is no single
    // font to name and the result is empty.
    struct Case {
        const char* what;
        PropertyMap map;
        const char16_t* font;
    } cases[] = {
        {"device font name", Map({{"char/fontFamily", "_nowhere"}, {"char/fontWeight", "normal"},
                                  {"char/fontStyle", "normal"}}),
         u"_nowhere"},
        {"shared font name", Map({{"char/fontFamily", "Titles*"}, {"char/fontWeight", "bold"},
                                  {"char/fontStyle", "italic"}}),
         u"Titles*"},
        {"two families", Map({{"char/fontFamily", "A\tB"}, {"char/fontWeight", "normal"}, {"char/fontStyle", "normal"}}),
         u""},
        {"no weight", Map({{"char/fontFamily", "_nowhere"}, {"char/fontStyle", "normal"}}), u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PIVeldsparCharacterController::EmbeddingFontName(c.map, &d.doc), CString(c.font)) << c.what;

    auto section = Build<PIVeldsparCharacterSection>();
    std::vector<CString> opened;
    PIVeldsparCharacterController::SetEmbeddingHooks(
        [] { return 2; }, [&](CSketchView*, const CString& font) { opened.push_back(font); });
    // The stored family is "_nowhere", the name expected to reach the dialog below.
    Show(*section, kCharacterData);
    auto embed = Get<nc::UI_TextButton>(*section, "UI_VELDSPAR_EMBED");
    // Without a stage view the button does nothing.
    embed->Click();
    EXPECT_TRUE(opened.empty());
    SetActiveSketchView(&view);
    embed->Click();
    EXPECT_EQ(opened, std::vector<CString>{CString(u"_nowhere")});
    // Opening the dialog is not a change to the text, so no property is written.
    EXPECT_TRUE(delivered.empty());
}

TEST_F(RichBodyFixture, TheEmbeddingDialogNamesAnInstalledFontByItsPostScriptName)
{
    // Kept for the whole test, since the names looked up below come from the fonts it manages.
    fonttest::ManagedFonts fonts;
    ASSERT_TRUE(fonts.Complete());
    // Family, weight and style together pick one installed face: bold gives DejaVuSans-Bold, the
    // same family with normal weight DejaVuSans. A family nobody knows gives an empty name instead
    // of the family as typed.
    struct Case {
        const char* family;
        const char* weight;
        const char* style;
        const char16_t* font;
    } cases[] = {
        {"DejaVu Sans", "bold", "normal", u"DejaVuSans-Bold"},
        {"DejaVu Sans", "normal", "normal", u"DejaVuSans"},
        // Neither installed nor known to the document.
        {"Nowhere Sans", "normal", "normal", u""},
    };
    for (const Case& c : cases) {
        const PropertyMap map =
            Map({{"char/fontFamily", c.family}, {"char/fontWeight", c.weight}, {"char/fontStyle", c.style}});
        EXPECT_EQ(PIVeldsparCharacterController::EmbeddingFontName(map, &d.doc), CString(c.font))
            << c.family << " " << c.weight;
    }
}

TEST_F(RichBodyFixture, AdvancedCharacterLinksShowForTextThatCannotBeEdited)
{
    auto section = Build<PIVeldsparAdvCharacterSection>();
    PIVeldsparSection& s = *section;
    auto links = Get<nc::UI_View>(s, "LINK_CONTROLS");
    auto casePopup = Get<nc::UI_View>(s, "UI_CASE");
    // Measured from the fresh layout, before a row has been hidden; the positions expected below
    // are all worked out from these two numbers.
    const float linksHeight = links->GetFrame().height;
    const float caseTop = casePopup->GetFrame().y;
    // The links show when none of the texts can be edited, so a single "readWrite" is enough to
    // hide them.
    struct Case {
        const char* policy;
        bool shown;
    } cases[] = {
        {"readOnly\treadSelect", true}, {"readOnly\treadWrite", false}, {"readWrite", false}, {"readSelect", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        Show(s, With(kCharacterData, "sc/editPolicy", c.policy));
        EXPECT_EQ(links->IsVisible(), c.shown);
        // With the links hidden the case popup moves up by exactly their height; shown again, it
        // has to return to its first place and not drift from row to row.
        EXPECT_FLOAT_EQ(casePopup->GetFrame().y, c.shown ? caseTop : caseTop - linksHeight);
        EXPECT_TRUE(Get<nc::UI_View>(s, "asianLabels")->IsVisible());
        EXPECT_TRUE(Get<nc::UI_View>(s, "asianControls")->IsVisible());
    }
}

TEST_F(RichBodyFixture, EachAdvancedCharacterControlWritesItsProperty)
{
    auto section = Build<PIVeldsparAdvCharacterSection>();
    PIVeldsparSection& s = *section;
    // Each action writes one property. The first target item writes an empty value, which takes a
    // target away.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string written;
    };
    // The numbers given to the popups are item positions, so a reordered list changes what is
    // written. The shift of -900 is held to -720.
    const Case cases[] = {
        {"target none", [&] { Choose(s, "UI_URL_TARGET", 0); }, "link/target="},
        {"target top", [&] { Choose(s, "UI_URL_TARGET", 4); }, "link/target=_top"},
        {"case", [&] { Choose(s, "UI_CASE", 3); }, "char/typographicCase=capsToSmallCaps"},
        {"digit case", [&] { Choose(s, "UI_DIGIT_CASE", 2); }, "char/digitCase=oldStyle"},
        {"digit width", [&] { Choose(s, "UI_DIGIT_WIDTH", 2); }, "char/digitWidth=tabular"},
        {"dominant baseline", [&] { Choose(s, "UI_DOMINANT_BASELINE", 6); }, "char/dominantBaseline=ideographicBottom"},
        {"alignment baseline", [&] { Choose(s, "UI_ALIGNMENT_BASELINE", 0); },
         "char/alignmentBaseline=useDominantBaseline"},
        {"ligatures", [&] { Choose(s, "UI_LIGATURES", 3); }, "char/ligatureLevel=exotic"},
        {"break", [&] { Choose(s, "UI_BREAK", 3); }, "char/breakOpportunity=none"},
        {"shift superscript", [&] { Choose(s, "BASELINESHIFT_UNITS", 3); }, "char/baselineShift=superscript"},
        {"shift number", [&] { Enter(s, "char/baselineShift", "BASELINESHIFT", -900); }, "char/baselineShift=-720"},
        {"link", [&] {
             auto url = Get<UI_TextEdit_Kesto>(s, "UI_LINK_URL");
             // Editing the text and committing it are separate, as for a user who types and then
             // leaves the field; the link is expected once.
             url->UI_UserEditedText(u"http://example.com");
             url->UI_UserCommitted();
         }, "link/url=http://example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shift starts as the number 2, so its number field has something to change and
        // "superscript" is a real change of kind.
        Show(s, With(kCharacterData, "char/baselineShift", "2"));
        const size_t before = StepTypes().size();
        c.act();
        delivered.erase(std::unique(delivered.begin(), delivered.end()), delivered.end());
        EXPECT_EQ(delivered, std::vector<std::string>{c.written});
        ASSERT_EQ(StepTypes().size(), before + 1);
        // Links count as character changes too, so every row makes the same type of step.
        EXPECT_EQ(StepTypes().front(), 372);
    }
    // Both baseline popups list their own first item and the six baselines.
    EXPECT_EQ(Get<nc::UI_Popup>(s, "UI_DOMINANT_BASELINE")->GetItems().size(), 7u);
    EXPECT_EQ(Get<nc::UI_Popup>(s, "UI_ALIGNMENT_BASELINE")->GetItems().size(), 7u);
    // The shift's unit popup: points, per cent, a separator, two names.
    EXPECT_EQ(Get<nc::UI_Popup>(s, "BASELINESHIFT_UNITS")->GetItems().size(), 5u);
    EXPECT_EQ(Get<nc::UI_Popup>(s, "UI_LOCALE")->GetItems().size(), 44u);
}

// Every property the paragraph and container sections bind, with a value.
const char* const kParagraphData =
    "par/textAlign\tstart\npar/textAlignLast\tjustify\npar/textIndent\t0\npar/paragraphStartIndent\t0\n"
    "par/paragraphEndIndent\t0\npar/paragraphSpaceBefore\t0\npar/paragraphSpaceAfter\t0\npar/direction\tltr\n"
    "par/textJustify\tinterWord\npar/justificationRule\tauto\npar/justificationStyle\tauto\npar/leadingModel\tauto\n"
    "flow/blockProgression\ttb\ncont/columnCount\t1\ncont/columnGap\t20\ncont/verticalAlign\tinherit\n"
    "sc/paddingLock\tfalse\ncont/paddingLeft\t2\ncont/paddingRight\t2\ncont/paddingTop\t2\ncont/paddingBottom\t2\n"
    "sc/borderWidth\t1\nsc/borderColor\tnone\nsc/borderAlpha\t1.0\nsc/backgroundColor\tnone\n"
    "sc/backgroundAlpha\t1.0\nflow/lineBreak\ttoFit\nsc/multiline\ttrue\nsc/displayAsPassword\tfalse\n"
    "sc/editPolicy\treadWrite\nflow/direction\tltr\nsc/maxChars\t0\nflow/locale\ten\n"
    "cont/firstBaselineOffset\tauto\n";

// Numbers in the ruler's units are pixels here.
struct RichLayoutFixture : RichBodyFixture {
    // The ruler's unit normally comes from the document. A fixed answer keeps the numbers typed
    // and written equal; the function is shared, so the destructor takes it away again.
    RichLayoutFixture() { HotNumericPropController::DocumentUnitFunction() = [] { return 5; }; }
    ~RichLayoutFixture() override { HotNumericPropController::DocumentUnitFunction() = {}; }
    // One action's deliveries, a drag's repeated one counted once.
    std::vector<std::string> Written()
    {
        // Works on a copy, so "delivered" itself stays complete. Just neighbours that are equal
        // are joined: a value written, changed and written again would still show.
        std::vector<std::string> out = delivered;
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    std::vector<std::string> Down(PIVeldsparSection& s, const std::vector<const char*>& ids)
    {
        // Keeps the order of the ids given, so an expected list has to name its buttons in that
        // order.
        std::vector<std::string> down;
        for (const char* id : ids)
            if (Get<nc::UI_PictureButton>(s, id)->IsDown())
                down.push_back(id);
        return down;
    }
};

// The seven alignment buttons, of which at most one may be down; the tests search the whole list
// so that a second pressed button is noticed.
const std::vector<const char*> kAlignButtons = {"UI_ALIGN_LEFT",      "UI_ALIGN_CENTER",      "UI_ALIGN_RIGHT",
                                                "UI_ALIGN_LAST_LEFT", "UI_ALIGN_LAST_CENTER", "UI_ALIGN_LAST_RIGHT",
                                                "UI_ALIGN_JUSTIFY"};

TEST_F(RichLayoutFixture, AlignmentButtonsWriteBothAlignmentsAndShowTheOneThatMatches)
{
    auto section = Build<PIVeldsparParagraphSection>();
    PIVeldsparSection& s = *section;
    using V = std::vector<std::string>;
    // The three plain buttons write the alignment alone. The last-line buttons need the text
    // justified as well, so they write both properties.
    struct Press {
        const char* button;
        V written;
    } presses[] = {
        {"UI_ALIGN_RIGHT", {"par/textAlign=end"}},
        {"UI_ALIGN_CENTER", {"par/textAlign=center"}},
        {"UI_ALIGN_LAST_RIGHT", {"par/textAlign=justify", "par/textAlignLast=end"}},
        {"UI_ALIGN_LAST_LEFT", {"par/textAlign=justify", "par/textAlignLast=start"}},
        {"UI_ALIGN_JUSTIFY", {"par/textAlign=justify", "par/textAlignLast=justify"}},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.button);
        Show(s, kParagraphData);
        const size_t before = StepTypes().size();
        Get<nc::UI_PictureButton>(s, p.button)->Click();
        EXPECT_EQ(Written(), p.written);
        // Two properties written by one press still make one step, so one Undo restores both.
        ASSERT_EQ(StepTypes().size(), before + 1);
        EXPECT_EQ(StepTypes().front(), 373);
        // Looked at without showing the section again, so the buttons have to follow the press
        // itself; the stored "start" would otherwise still have the left one down.
        EXPECT_EQ(Down(s, kAlignButtons), V{p.button});
    }
    // The last line's alignment counts only in justified text: "end" with "justify" is plain
    // right. Justified with "inherit" fits none of the buttons, and two differing alignments press
    // none.
    struct Stored {
        const char* align;
        const char* last;
        V down;
    } stored[] = {
        {"end", "justify", {"UI_ALIGN_RIGHT"}},
        {"center", "start", {"UI_ALIGN_CENTER"}},
        {"justify", "end", {"UI_ALIGN_LAST_RIGHT"}},
        {"justify", "justify", {"UI_ALIGN_JUSTIFY"}},
        {"justify", "inherit", {}},
        {"start\tend", "start", {}},
    };
    for (const Stored& c : stored) {
        SCOPED_TRACE(std::string(c.align) + "|" + c.last);
        Show(s, With(With(kParagraphData, "par/textAlign", c.align), "par/textAlignLast", c.last));
        EXPECT_EQ(Down(s, kAlignButtons), c.down);
        // No button being down does not mean the property is missing, so the buttons stay usable
        // for setting one alignment.
        EXPECT_TRUE(Get<nc::UI_PictureButton>(s, "UI_ALIGN_LEFT")->IsEnabled());
    }
    // Without an alignment every button is disabled.
    Show(s, "par/textIndent\t0\n");
    for (const char* id : kAlignButtons)
        EXPECT_FALSE(Get<nc::UI_PictureButton>(s, id)->IsEnabled()) << id;
}

TEST_F(RichLayoutFixture, ParagraphPicturesFollowOrientationAndDirection)
{
    auto section = Build<PIVeldsparParagraphSection>();
    PIVeldsparSection& s = *section;
    // The buttons keep their ids and values while their pictures change. Right-to-left swaps the
    // left and right pictures, and vertical text turns left and right into top and bottom. The
    // margin's picture follows the orientation but not the direction.
    struct Case {
        const char* orientation;
        const char* direction;
        const char* left;
        const char* right;
        const char* lastLeft;
        const char* center;
        const char* margin;
    } cases[] = {
        {"tb", "ltr", "SP_TextAlignLeft_Sm_N", "SP_TextAlignRight_Sm_N", "SP_TextJustifyLastLeft_Sm_N",
         "SP_TextAlignCenter_Sm_N", "SP_MarginLeft_Md_N"},
        {"tb", "rtl", "SP_TextAlignRight_Sm_N", "SP_TextAlignLeft_Sm_N", "SP_TextJustifyLastRight_Sm_N",
         "SP_TextAlignCenter_Sm_N", "SP_MarginLeft_Md_N"},
        {"rl", "ltr", "SP_VertTextAlignTop_Sm_N", "SP_VertTextAlignBottom_Sm_N", "SP_VertTextJustifyLastTop_Sm_N",
         "SP_VertTextAlignCenter_Sm_N", "SP_MarginTop_Md_N"},
        {"rl", "rtl", "SP_VertTextAlignBottom_Sm_N", "SP_VertTextAlignTop_Sm_N", "SP_VertTextJustifyLastBottom_Sm_N",
         "SP_VertTextAlignCenter_Sm_N", "SP_MarginTop_Md_N"},
        // A mixed orientation counts as its first value.
        {"rl\ttb", "rtl", "SP_VertTextAlignBottom_Sm_N", "SP_VertTextAlignTop_Sm_N",
         "SP_VertTextJustifyLastBottom_Sm_N", "SP_VertTextAlignCenter_Sm_N", "SP_MarginTop_Md_N"},
    };
    // The name of the picture a button has at the moment, to be compared with the table.
    auto icon = [&](const char* id) { return Get<nc::UI_PictureButton>(s, id)->GetImageBaseName(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + c.direction);
        Show(s, With(With(kParagraphData, "flow/blockProgression", c.orientation), "par/direction", c.direction));
        EXPECT_EQ(icon("UI_ALIGN_LEFT"), c.left);
        EXPECT_EQ(icon("UI_ALIGN_RIGHT"), c.right);
        EXPECT_EQ(icon("UI_ALIGN_LAST_LEFT"), c.lastLeft);
        EXPECT_EQ(icon("UI_ALIGN_CENTER"), c.center);
        EXPECT_EQ(icon("UI_LEFT_MARGIN_ICON"), c.margin);
        // The pictures change, the button down stays.
        EXPECT_EQ(Down(s, kAlignButtons), std::vector<std::string>{"UI_ALIGN_LEFT"});
    }
    // Every picture named is one of ours.
    auto* controller = static_cast<PIVeldsparParagraphController*>(s.GetController());
    // One for each button or icon in this section that changes its picture; a new one has to be
    // counted here.
    EXPECT_EQ(controller->GetSwappers().size(), 12u);
    // Only the pictures for the last row shown are looked up, so this checks the vertical
    // right-to-left set.
    for (const auto& swapper : controller->GetSwappers())
        EXPECT_TRUE(std::ifstream(kestopro::ResourceManager::FindResourceFolder() / "png" /
                                  (swapper->GetCurrentIcon() + ".png"))
                        .good())
            << swapper->GetCurrentIcon();
}

TEST_F(RichLayoutFixture, ParagraphFieldsAndPopupsWriteInRangeAsParagraphSteps)
{
    auto section = Build<PIVeldsparParagraphSection>();
    auto advanced = Build<PIVeldsparAdvParagraphSection>();
    PIVeldsparSection& s = *section;
    PIVeldsparSection& a = *advanced;
    // Every action writes one paragraph property, whichever of the two sections its control sits
    // in.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string written;
    };
    // Indents and margins are held to 999 either way, so -5000 gives -999 and 5000 gives 999. The
    // space before a paragraph cannot be negative, so -4 gives 0.
    const Case cases[] = {
        {"indent", [&] { Enter(s, "par/textIndent", "PARAGRAPH_INDENT", -12); }, "par/textIndent=-12"},
        {"indent below the range", [&] { Enter(s, "par/textIndent", "PARAGRAPH_INDENT", -5000); },
         "par/textIndent=-999"},
        {"left margin above the range", [&] { Enter(s, "par/paragraphStartIndent", "LEFT_MARGIN", 5000); },
         "par/paragraphStartIndent=999"},
        {"right margin", [&] { Enter(s, "par/paragraphEndIndent", "RIGHT_MARGIN", 8); }, "par/paragraphEndIndent=8"},
        {"space before below the range", [&] { Enter(s, "par/paragraphSpaceBefore", "SPACE_BEFORE", -4); },
         "par/paragraphSpaceBefore=0"},
        {"space after", [&] { Enter(s, "par/paragraphSpaceAfter", "SPACE_AFTER", 6.5); },
         "par/paragraphSpaceAfter=6.5"},
        {"direction", [&] { Choose(s, "PARAGRAPH_DIRECTION", 1); }, "par/direction=rtl"},
        {"justify", [&] { Choose(s, "TEXT_JUSTIFY", 0); }, "par/textJustify=distribute"},
        {"rule", [&] { Choose(a, "UI_JUST_RULE", 2); }, "par/justificationRule=eastAsian"},
        {"style", [&] { Choose(a, "UI_JUST_STYLE", 3); }, "par/justificationStyle=pushOutOnly"},
        {"leading model", [&] { Choose(a, "UI_LEADING_MODEL", 6); }, "par/leadingModel=ascentDescentUp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(s, kParagraphData);
        // Show updates the first section alone. The advanced one shares the model, so it needs
        // just its own update to start from the same data.
        a.GetController()->UpdateInspector();
        const size_t before = StepTypes().size();
        c.act();
        EXPECT_EQ(Written(), std::vector<std::string>{c.written});
        ASSERT_EQ(StepTypes().size(), before + 1);
        EXPECT_EQ(StepTypes().front(), 373);
    }
    // Two paragraphs that differ show no number.
    Show(s, With(kParagraphData, "par/textIndent", "0\t4"));
    // "0" and "4" have no common number, so the field is left without one instead of showing the
    // first.
    EXPECT_TRUE(Get<UI_HotTextNumber_Kesto>(s, "PARAGRAPH_INDENT")->IsValueUnknown());
    EXPECT_TRUE(Get<nc::UI_View>(s, "RTLlabels")->IsVisible());
}

TEST_F(RichLayoutFixture, ContainerControlsWriteTheirPropertiesByDomain)
{
    auto section = Build<PIVeldsparContainerSection>();
    PIVeldsparSection& s = *section;
    using V = std::vector<std::string>;
    // One row for each action, with all that it writes and the type of the single step it makes.
    struct Case {
        const char* what;
        std::function<void()> act;
        V written;
        int type;
    };
    // Held ranges: columns 1 to 10, padding up to 200, characters up to 65535. The behaviour
    // choice writes three properties in one step of type 375, that of its first, flow/lineBreak,
    // although the other two belong to the container.
    const Case cases[] = {
        {"columns above the range", [&] { Enter(s, "cont/columnCount", "UI_ColumnCount", 12); },
         {"cont/columnCount=10"}, 374},
        {"columns below the range", [&] { Enter(s, "cont/columnCount", "UI_ColumnCount", 0); },
         {"cont/columnCount=1"}, 374},
        {"gutter", [&] { Enter(s, "cont/columnGap", "UI_GutterWidth", 30); }, {"cont/columnGap=30"}, 374},
        {"middle", [&] { Get<nc::UI_PictureButton>(s, "ALIGN_MIDDLE")->Click(); }, {"cont/verticalAlign=middle"},
         374},
        {"lock", [&] { Get<nc::UI_PictureButton>(s, "UI_LOCK_PADDING")->Click(); }, {"sc/paddingLock=true"}, 374},
        {"padding above the range", [&] { Enter(s, "cont/paddingTop", "PAD_TOP", 300); }, {"cont/paddingTop=200"},
         374},
        {"border width", [&] { Enter(s, "sc/borderWidth", "CONTAINER_BORDER_WIDTH", 3); }, {"sc/borderWidth=3"},
         374},
        {"characters above the range", [&] { Enter(s, "sc/maxChars", "UI_VELDSPAR_MAX_CHARS", 70000); },
         {"sc/maxChars=65535"}, 374},
        {"direction", [&] { Choose(s, "VELDSPAR_CONTAINER_DIRECTION", 1); }, {"flow/direction=rtl"}, 375},
        {"behaviour", [&] { Choose(s, "VELDSPAR_LINE_TYPE", 3); },
         {"flow/lineBreak=explicit", "sc/multiline=false", "sc/displayAsPassword=true"}, 375},
        {"first line in points", [&] { Choose(s, "FIRST_LINE_TYPES", 0); }, {"cont/firstBaselineOffset=0"}, 374},
        {"first line ascent", [&] { Choose(s, "FIRST_LINE_TYPES", 3); }, {"cont/firstBaselineOffset=ascent"}, 374},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(s, kParagraphData);
        const size_t before = StepTypes().size();
        c.act();
        // The behaviour's three values are compared in order, so a change in the order of writing
        // shows here.
        EXPECT_EQ(Written(), c.written);
        ASSERT_EQ(StepTypes().size(), before + 1);
        EXPECT_EQ(StepTypes().front(), c.type);
    }
    // "inherit" shows as top.
    Show(s, kParagraphData);
    EXPECT_EQ(Down(s, {"ALIGN_TOP", "ALIGN_MIDDLE", "ALIGN_BOTTOM", "VERTICAL_JUSTIFY"}), V{"ALIGN_TOP"});
    // With the padding locked a padding field still writes only its own side.
    Show(s, With(kParagraphData, "sc/paddingLock", "true"));
    // The lock shows as pressed, yet the entry below is expected to deliver the left side alone.
    EXPECT_TRUE(Get<nc::UI_PictureButton>(s, "UI_LOCK_PADDING")->IsDown());
    Enter(s, "cont/paddingLeft", "PAD_LEFT", 9);
    EXPECT_EQ(Written(), V{"cont/paddingLeft=9"});
    // From a name to points starts at 0; a number typed then is written.
    Show(s, With(kParagraphData, "cont/firstBaselineOffset", "0"));
    // The stored offset is a number, so the number field has to be on show before one is typed
    // into it.
    EXPECT_TRUE(Get<nc::UI_View>(s, "FIRST_LINE_OFFSET")->IsVisible());
    Enter(s, "cont/firstBaselineOffset", "FIRST_LINE_OFFSET", 12);
    EXPECT_EQ(Written(), V{"cont/firstBaselineOffset=12"});
    // Both colours offer no colour.
    auto* controller = static_cast<PIVeldsparSectionController*>(s.GetController());
    for (const std::string* name : {&veldspar::COMBINED_BORDER_COLOR_PROP, &veldspar::COMBINED_BACK_COLOR_PROP}) {
        // A property bound to another kind of controller gives null here and fails by name at the
        // assertion.
        auto* colour = dynamic_cast<ColorPropController*>(controller->GetPropertyController(*name));
        ASSERT_NE(colour, nullptr);
        EXPECT_TRUE(colour->GetSwatchOptions() & KestoColorSwatchButton::kSwatchAllowNone) << *name;
    }
}

TEST_F(RichLayoutFixture, ContainerPicturesFollowTheOrientation)
{
    auto section = Build<PIVeldsparContainerSection>();
    PIVeldsparSection& s = *section;
    // The picture a button shows now, read after each of the two orientations.
    auto icon = [&](const char* id) { return Get<nc::UI_PictureButton>(s, id)->GetImageBaseName(); };
    Show(s, With(kParagraphData, "flow/blockProgression", "rl"));
    // In vertical text the lines follow each other from right to left, so the button for the top
    // shows a right edge and the one for the bottom a left edge.
    EXPECT_EQ(icon("UI_COLUMNCOUNT_ICON"), "SP_VertColumnCount_Sm_N");
    EXPECT_EQ(icon("UI_COLUMNGUTTER_ICON"), "SP_VertGutterSize_Sm_N");
    EXPECT_EQ(icon("ALIGN_TOP"), "SP_VertRightAlign_Sm_N");
    EXPECT_EQ(icon("ALIGN_BOTTOM"), "SP_VertLeftAlign_Sm_N");
    EXPECT_EQ(icon("VERTICAL_JUSTIFY"), "SP_VertJustifyLines_Sm_N");
    // Back to horizontal with the same section, which shows that the pictures are changed in both
    // directions and not just once.
    Show(s, kParagraphData);
    EXPECT_EQ(icon("UI_COLUMNCOUNT_ICON"), "SP_ColumnCount_Sm_N");
    EXPECT_EQ(icon("ALIGN_MIDDLE"), "SP_TextAlignMiddle_Sm_N");
    // The option rows keep what their layout gives them.
    for (const char* id : {"RTLlabels", "RTLcontrols", "intlLabels", "intlControls"})
        EXPECT_TRUE(Get<nc::UI_View>(s, id)->IsVisible()) << id;
    auto* controller = static_cast<PIVeldsparContainerController*>(s.GetController());
    // Every picture in use after the return to horizontal has to exist as a file in the resource
    // folder; a misspelt name would leave a button without one.
    for (const auto& swapper : controller->GetSwappers())
        EXPECT_TRUE(std::ifstream(kestopro::ResourceManager::FindResourceFolder() / "png" /
                                  (swapper->GetCurrentIcon() + ".png"))
                        .good())
            << swapper->GetCurrentIcon();
}

} // namespace
