// The description reader and the layout tree it builds: standard buttons,
// control ids, the control map, sizes from attributes, visibility, radio
// groups, grids, list entries, separators and "script" elements.
#include "xmlToUI/tests/XmlDialogTestSupport.h"

namespace {

using xmltest::DialogTest;

// The fixture adds nothing of its own; Build, Item, ItemOfControlId and Run, and the members
// dialog, values, scripts and onScript, come from DialogTest.
class ReaderTest : public DialogTest {};

// One value of the buttons attribute and the row it must give. The two lists run in parallel:
// ids[i] is the control id of the button labelled labels[i]. Empty lists mean that no row is added
// at all.
struct ButtonsCase {
    const char16_t* buttons;
    std::vector<std::u16string> labels;  // left to right
    std::vector<unsigned> ids;
};

// The text is searched for the button names, so separators don't matter: "helpaccept" gives Help
// and OK. The search minds case, so "Accept" gives nothing. The order in the row is the reader's,
// not the attribute's: "cancel help accept" still comes out as Help, Cancel, OK.
TEST_F(ReaderTest, TheButtonsAttributeAddsTheStandardButtonRow)
{
    const ButtonsCase cases[] = {
        {u"accept, cancel", {u"Cancel", u"OK"}, {2, 1}},
        {u"accept", {u"OK"}, {1}},
        {u"Accept", {}, {}},
        {u"helpaccept", {u"Help", u"OK"}, {9, 1}},
        {u"cancel help accept", {u"Help", u"Cancel", u"OK"}, {9, 2, 1}},
    };
    for (const ButtonsCase& c : cases) {
        SCOPED_TRACE(std::string(CString(c.buttons).ToUtf8()));
        // The single label makes the child count of the root tell the outcome: one child without a
        // button row, two with it, the row being the second.
        Build(std::u16string(u"<dialog buttons=\"") + c.buttons + u"\"><label value=\"x\"/></dialog>");
        LayoutNode* root = dialog->GetRoot();
        ASSERT_TRUE(root);
        if (c.labels.empty()) {
            EXPECT_EQ(root->GetChildCount(), 1u);
            continue;
        }
        ASSERT_EQ(root->GetChildCount(), 2u);
        LayoutNode* row = root->GetChild(1);
        EXPECT_EQ(row->kind, layoutkind::kHBox);
        // A spacer stands before the buttons, so the row has one child more than there are labels,
        // and button i is child i + 1. For "accept" that is two children: the spacer and OK.
        ASSERT_EQ(row->GetChildCount(), c.labels.size() + 1);
        EXPECT_EQ(row->GetChild(0)->kind, layoutkind::kSpacer);
        for (size_t i = 0; i < c.labels.size(); ++i) {
            // For a button leaf, the kind of the node is the control id of its item, here 1, 2 or
            // 9. That is how a node is matched with its entry in the item list.
            EXPECT_EQ(row->GetChild(i + 1)->kind, c.ids[i]);
            const LayoutItem* item = ItemOfControlId(c.ids[i]);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->text.Str(), c.labels[i]);
            // A standard button takes its label as its id, so the lookup in values below asks for
            // "OK", "Cancel" or "Help".
            EXPECT_EQ(item->id.Str(), c.labels[i]);
            EXPECT_EQ(item->isDefaultButton, c.ids[i] == 1);
            EXPECT_EQ(item->isCancelButton, c.ids[i] == 2);
            EXPECT_FALSE(values.count(item->id)) << "a standard button has no entry";
        }
        // The buttons are the last items, after every parsed one.
        EXPECT_EQ(dialog->GetLayoutItems().back().controlId, c.ids.back());
    }
}

// Ids count up from 32768 in the order of the elements. An entry the caller already has in the map
// wins over the value attribute, and entries without a matching element are left alone.
TEST_F(ReaderTest, ControlsTakeIdsInOrderAndValueCarryingOnesEnterTheMap)
{
    // The last argument fills the map before the reading. "kept" is there already, so its value
    // "new" must lose to "caller". The button repeats the id "name" and must not disturb the
    // "Ball" stored by the textbox.
    Build(u"<dialog><label id=\"caption\" value=\"Name:\"/>"
          u"<textbox id=\"name\" value=\"Ball\"/><textbox id=\"kept\" value=\"new\"/>"
          u"<checkbox id=\"check\" checked=\"true\" label=\"On\"/>"
          u"<property id=\"p\" value=\"x\"/><button id=\"name\" label=\"again\"/></dialog>",
          {{CString(u"kept"), CString(u"caller")}, {CString(u"extra"), CString(u"stays")}});
    const auto& items = dialog->GetLayoutItems();
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0].controlId, 32768u);
    EXPECT_EQ(items[1].controlId, 32769u);
    EXPECT_EQ(items[2].controlId, 32770u);
    const std::map<CString, CString> expected = {
        {CString(u"check"), CString()},  // its state is stored when its control is made
        {CString(u"extra"), CString(u"stays")},
        {CString(u"kept"), CString(u"caller")},
        {CString(u"name"), CString(u"Ball")},
        {CString(u"p"), CString(u"x")},
    };
    // Comparing whole maps also catches an entry that should not be there, which lookups of single
    // ids would miss.
    EXPECT_EQ(values, expected);
    EXPECT_FALSE(values.count(CString(u"caption")));
}

TEST_F(ReaderTest, ACheckBoxEntersTheMapEmptyWhateverItsCheckedText)
{
    // Read without making controls: the builder's own map.
    RuntimeDialogInfo info;
    // The null owner means that no dialog takes part, so what the map holds afterwards comes from
    // the reading alone.
    CNodeListBuilder builder(nullptr, info);
    std::vector<LayoutItem> items;
    std::unique_ptr<LayoutNode> root(builder.BuildNodeList(
        items, CString(u"<dialog><checkbox id=\"c\" checked=\"true\"/><menulist id=\"m\"/></dialog>"), true));
    // at() throws for a missing key, so this checks both that the id was entered and that its
    // value is still empty.
    EXPECT_EQ(builder.GetControlMap().at(CString(u"c")), CString());
    EXPECT_EQ(builder.GetControlMap().at(CString(u"m")), CString());
    ASSERT_EQ(items.size(), 2u);
    // The attribute's text is kept on the item, where it waits until the control is made; the map
    // says nothing of it yet.
    EXPECT_EQ(items[0].checked, CString(u"true"));
}

// One element and the fixed width its item must get. A width of 0 also stands for an item without
// a fixed width.
struct WidthCase {
    const char16_t* element;
    float width;
};

// An explicit width wins over size. Otherwise a size counts two spaces for each unit: 10 gives 10
// * 2 * 10 = 200 for a textbox, and 20 gives 400 for a choosefile. For an actiontext the size is
// the width itself, so 10 stays 10. The result is held between 0 and 10000.
TEST_F(ReaderTest, WidthAndSizeGiveTheFixedWidth)
{
    // A space is 10 pixels wide here.
    const WidthCase cases[] = {
        {u"<textbox id=\"t\" width=\"80\" size=\"10\"/>", 80},
        {u"<textbox id=\"t\" size=\"10\"/>", 200},
        {u"<choosefile id=\"t\" size=\"20\"/>", 400},
        {u"<actiontext id=\"t\" size=\"10\"/>", 10},
        {u"<textbox id=\"t\" width=\"99999\"/>", 10000},
        {u"<textbox id=\"t\" width=\"-5\"/>", 0},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(std::string(CString(c.element).ToUtf8()));
        RuntimeDialogInfo info;
        std::map<CString, CString> map;
        std::vector<LayoutItem> items;
        CRuntimeDialog owner(CString(u"<dialog/>"), map, nullptr, nullptr, true);
        // The builder is given the address of the owner, which is declared first and therefore
        // outlives it. Info, map and items are new in each round, so nothing carries over from one
        // case to the next.
        CNodeListBuilder builder(&owner, info);
        std::unique_ptr<LayoutNode> root(
            builder.BuildNodeList(items, CString(std::u16string(u"<dialog>") + c.element + u"</dialog>"), true));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].fixedWidth, c.width);
        // A width that ends at 0, as -5 does, is not a fixed width of nothing but no fixed width.
        EXPECT_EQ(items[0].hasFixedWidth, c.width != 0);
    }
}

TEST_F(ReaderTest, VisibleTrueTakesAControlOutOfTheLayout)
{
    Build(u"<dialog><vbox><kesto id=\"hidden\" visible=\"true\" width=\"40\" height=\"30\"/>"
          u"<kesto id=\"shown\" visible=\"false\" width=\"40\" height=\"30\"/></vbox></dialog>");
    const LayoutItem* hidden = Item(CString(u"hidden"));
    const LayoutItem* shown = Item(CString(u"shown"));
    ASSERT_TRUE(hidden && shown);
    // The item is still in the list and can be found by its id, but it takes up no room, although
    // the element asks for 40 by 30.
    EXPECT_EQ(hidden->width, 0);
    EXPECT_EQ(hidden->height, 0);
    EXPECT_EQ(shown->width, 40);
    EXPECT_EQ(shown->height, 30);
}

// The radios come out as items of their own. The first becomes the head and carries the id of the
// group, while tab index and command script go to both radios.
TEST_F(ReaderTest, ARadioAfterItsGroupTakesTheGroupsIdAndScripts)
{
    Build(u"<dialog><radiogroup id=\"size\" tabindex=\"4\" oncommand=\"cmd()\" onchange=\"chg()\" oncreate=\"made()\" "
          u"orientation=\"horizontal\" label=\"Size\">"
          u"<radio id=\"own\" label=\"Small\" value=\"s\" oncommand=\"mine()\"/>"
          u"<radio label=\"Large\" selected=\"true\"/></radiogroup></dialog>");
    const auto& items = dialog->GetLayoutItems();
    for (const LayoutItem& item : items)
        EXPECT_NE(item.itemClass, RADIOGROUP) << "the group's own item goes";
    ASSERT_GE(items.size(), 2u);
    const LayoutItem& head = items[0];
    EXPECT_EQ(head.itemClass, RADIO);
    // The group's id replaces the radio's own "own", so the value of the group is found under
    // "size". In the same way "cmd()" replaces "mine()" below.
    EXPECT_EQ(head.id, CString(u"size"));
    EXPECT_EQ(head.tabIndex, 4);
    EXPECT_EQ(head.oncommand, CString(u"cmd()"));
    EXPECT_EQ(head.onchange, CString(u"chg()"));
    EXPECT_TRUE(head.oncreate.IsEmpty()) << "a radio reads no scripts of its own";
    EXPECT_EQ(head.radioHeadMarker, 0x20000u);
    // The head collects the choices of the whole group. Values are looked up by label, and a radio
    // without a value attribute uses its label: "Small" gives "s", but "Large" gives "Large".
    EXPECT_EQ(head.itemLabels, (std::vector<CString>{CString(u"Small"), CString(u"Large")}));
    EXPECT_EQ(head.itemValues.at(CString(u"Small")), CString(u"s"));
    EXPECT_EQ(head.itemValues.at(CString(u"Large")), CString(u"Large"));
    const LayoutItem& second = items[1];
    EXPECT_EQ(second.tabIndex, 4);
    EXPECT_EQ(second.oncommand, CString(u"cmd()"));
    // The item holds the label of the chosen radio, not the "true" of the attribute.
    EXPECT_EQ(second.selected, CString(u"Large"));
    // The group lives on as a horizontal box holding the radios.
    LayoutNode* group = dialog->GetRoot()->GetChild(0);
    EXPECT_EQ(group->kind, layoutkind::kHBox);
    EXPECT_EQ(group->caption, CString(u"Size"));
    EXPECT_EQ(group->GetChildCount(), 2u);
}

TEST_F(ReaderTest, GridsListsAndSeparatorsAreBuiltWhereTheirElementsEnd)
{
    Build(u"<dialog><grid><columns><column/><column/></columns>"
          u"<rows><row><label value=\"a\"/><label value=\"b\"/></row><row><label value=\"c\"/></row></rows></grid>"
          u"<listbox id=\"l\"><listitem label=\"one\" value=\"1\"/><listitem label=\"one\" value=\"2\" selected=\"true\"/>"
          u"<listitem label=\"\"/></listbox>"
          u"<hbox><label value=\"x\"/><separator/></hbox><separator/></dialog>");
    LayoutNode* root = dialog->GetRoot();
    // The four children are the grid, the listbox, the hbox and the last separator. The separator
    // inside the hbox belongs to that box and is not counted here.
    ASSERT_EQ(root->GetChildCount(), 4u);
    LayoutNode* grid = root->GetChild(0);
    EXPECT_EQ(grid->kind, layoutkind::kGrid);
    // The count comes from the column elements, not from the rows; the second row has just one
    // label.
    EXPECT_EQ(grid->columnCount, 2);
    ASSERT_EQ(grid->GetChildCount(), 2u);
    EXPECT_EQ(grid->GetChild(0)->kind, layoutkind::kGridRow);
    EXPECT_EQ(grid->GetChild(0)->GetChildCount(), 2u);
    const LayoutItem* list = Item(CString(u"l"));
    ASSERT_TRUE(list);
    // The entry with the empty label is dropped, while the repeated label "one" is kept twice.
    // Values are stored by label, so the second "one" overwrites the first and the value is "2".
    EXPECT_EQ(list->itemLabels, (std::vector<CString>{CString(u"one"), CString(u"one")}));
    EXPECT_EQ(list->itemValues.at(CString(u"one")), CString(u"2"));
    EXPECT_EQ(list->selected, CString(u"one"));
    // Separators are gathered in item order. The one inside the hbox stands upright between its
    // neighbours; the one directly in the dialog lies flat.
    std::vector<bool> vertical;
    for (const LayoutItem& item : dialog->GetLayoutItems())
        if (item.itemClass == SEPARATOR)
            vertical.push_back(item.verticalSeparator);
    EXPECT_EQ(vertical, (std::vector<bool>{true, false}));
}

TEST_F(ReaderTest, AScriptElementRunsOnceBeforeAnyControlExists)
{
    // Both start values are the opposite of what is expected, so the checks below fail if the
    // script never runs.
    size_t itemsWhenRun = 99;
    bool windowWhenRun = true;
    onScript = [&](CRuntimeDialog& running, const std::u16string&) {
        itemsWhenRun = running.GetDialogItems().size();
        windowWhenRun = running.GetWindow() != nullptr;
        EXPECT_EQ(XMLtoUI::GetInstance()->GetCurrentDialog(), &running);
    };
    Build(u"<dialog buttons=\"accept\"><script>function f() { return 1; }</script>"
          u"<textbox id=\"t\" oncreate=\"f()\"/></dialog>");
    // Build alone has run the element's script; the textbox's oncreate must wait, because its
    // control is not made until the dialog runs.
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], u"function f() { return 1; }");
    EXPECT_EQ(itemsWhenRun, 0u);
    EXPECT_FALSE(windowWhenRun);
    // The callback describes the moment when no control exists and writes to locals of this test.
    // Without it, the oncreate script is still recorded in scripts.
    onScript = nullptr;
    EXPECT_EQ(Run([](CMainDialogBox& window) { window.RequestCancel(); }), 2);
    EXPECT_EQ(scripts, (std::vector<std::u16string>{u"function f() { return 1; }", u"f()"}));
}

TEST_F(ReaderTest, ScriptAttributesCountOnlyOnControls)
{
    // Every script text names the element it sits on, so the recorded list shows at once which of
    // them ran.
    Build(u"<dialog oncreate=\"s('dialog')\" buttons=\"accept\"><property id=\"p\" oncreate=\"s('property')\"/>"
          u"<radiogroup id=\"g\"><radio label=\"a\" oncreate=\"s('radio')\"/></radiogroup>"
          u"<separator oncreate=\"s('separator')\"/>"
          u"<menulist id=\"m\"><menupop><menuitem label=\"x\" oncreate=\"s('menuitem')\"/></menupop></menulist>"
          u"<label value=\"l\" oncreate=\"s('label')\"/></dialog>");
    // Creation scripts run when the controls are made, so the dialog has to be run before the list
    // means anything. Cancel gives the result 2.
    EXPECT_EQ(Run([](CMainDialogBox& window) { window.RequestCancel(); }), 2);
    EXPECT_EQ(scripts, (std::vector<std::u16string>{u"s('label')"}));
}

TEST_F(ReaderTest, ElementsBeforeTheDialogAndDescriptionsWithoutOneBuildNothing)
{
    Build(u"<root><label value=\"before\"/><dialog buttons=\"accept\"><label value=\"in\"/></dialog></root>");
    // The two items are the inner label and the OK button. The label before the dialog element
    // leaves no trace.
    ASSERT_EQ(dialog->GetLayoutItems().size(), 2u);
    EXPECT_EQ(dialog->GetLayoutItems()[0].text, CString(u"in"));
    Build(u"<vbox><label value=\"x\"/></vbox>");
    // A description without a dialog element still has a root node, just an empty one, so callers
    // test its children and not the pointer.
    EXPECT_EQ(dialog->GetRoot()->GetChildCount(), 0u);
    EXPECT_TRUE(dialog->GetLayoutItems().empty());
}

}  // namespace
