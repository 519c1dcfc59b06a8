/*
 * Loads menu XML through UI_XMLMenuParser and checks the resulting model, its editing calls, its
 * refusals and the item texts made from command names. LoadMenus resolves command names through a
 * CommandRegistry, so commands are registered before any menu is loaded. Menus are then fetched by
 * id from the parser, which shares them with the model: an edit or comparison through such a
 * pointer concerns the same menu object. A failed load must leave the parser's menus as they were.
 */
#include "orrin/Menus.h"

#include "orrin/Commands.h"

#include <gtest/gtest.h>

using namespace orrin::uisupport;

namespace {

// MainMenu and GotoMenu are the two top-level menus that the size checks count. BreakApart has no
// title, so its text must be derived, and Nobody.Knows is absent from the fixture's registry.
const char* const kMenus = R"(<MenuResource>
  <Menu id="MainMenu">
    <Menu id="FileMenu" title="File">
      <Item command="File.New" title="New" shortcut="Ctrl+N"/>
      <Separator/>
      <Item command="Modify.BreakApart"/>
      <Item command="Nobody.Knows"/>
      <Menu id="RecentFilesMenu" title="Open Recent"/>
    </Menu>
  </Menu>
  <Menu id="GotoMenu" title="Go To"/>
</MenuResource>)";

// GoogleTest builds a new fixture object for each test, so registrations and loaded menus do not
// carry over. The registry is declared before the parser and is therefore destroyed after it.
class MenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry.RegisterCommand(u"File.New", 32800);
        registry.RegisterCommand(u"Modify.BreakApart", 32810);
    }
    CommandRegistry registry;
    UI_XMLMenuParser parser;
};

TEST_F(MenusTest, BuildsTheModelFromTheResource)
{
    parser.LoadMenus(kMenus, "MainMenu", registry);
    ASSERT_EQ(parser.GetTopLevelMenus().size(), 2u);
    auto file = parser.GetMenuForID(u"FileMenu");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetTitle(), u"File");
    // Separators and submenus count as items, so they take up indexes: the separator is 1 and the
    // submenu is 4.
    ASSERT_EQ(file->GetItemCount(), 5);

    const MenuItem& item = file->GetItem(0);
    EXPECT_EQ(item.kind, MenuItem::Kind::kCommand);
    EXPECT_EQ(item.text, u"New");
    EXPECT_EQ(item.commandID, 32800);
    EXPECT_EQ(item.shortcut, u"Ctrl+N");
    EXPECT_TRUE(item.enabled);
    EXPECT_EQ(file->GetItem(1).kind, MenuItem::Kind::kSeparator);
    EXPECT_EQ(file->GetItemText(2), u"Break Apart");
    EXPECT_EQ(file->GetItemCommand(2), 32810);
    // A command the registry does not know has no id and shows disabled.
    EXPECT_EQ(file->GetItemCommand(3), 0);
    EXPECT_FALSE(file->GetItem(3).enabled);
    EXPECT_EQ(file->GetItem(4).kind, MenuItem::Kind::kSubmenu);
    // Nested look-ups hand out the very menu the bar holds.
    EXPECT_EQ(parser.GetMenuForID(u"RecentFilesMenu"), file->GetItem(4).submenu);
    EXPECT_TRUE(parser.GetMenuForID(u"GotoMenu"));
    EXPECT_FALSE(parser.GetMenuForID(u"TextSizeMenu"));
    EXPECT_EQ(file->FindItemByCommand(32810), 2);
    // A miss gives -1, because 0 is a valid index.
    EXPECT_EQ(file->FindItemByCommand(1), -1);
}

TEST_F(MenusTest, DynamicItemsCanBeEdited)
{
    parser.LoadMenus(kMenus, "MainMenu", registry);
    auto go = parser.GetMenuForID(u"GotoMenu");
    go->AppendItem(u"Scene 1", 37000);
    go->AppendItem(u"Scene 3", 37002);
    // Inserting at 1 pushes "Scene 3" to index 2, which is the item EnableItem disables below.
    go->InsertItem(1, u"Scene 2", 37001);
    go->CheckItem(1, true);
    go->EnableItem(2, false);
    go->SetItemText(0, u"First");
    ASSERT_EQ(go->GetItemCount(), 3);
    EXPECT_EQ(go->GetItemText(0), u"First");
    EXPECT_EQ(go->GetItemText(1), u"Scene 2");
    EXPECT_TRUE(go->GetItem(1).checked);
    EXPECT_FALSE(go->GetItem(2).enabled);
    // Removes index 1 and everything after it, leaving the single item at 0.
    go->RemoveItemsFrom(1);
    EXPECT_EQ(go->GetItemCount(), 1);
    go->RemoveItem(0);
    EXPECT_EQ(go->GetItemCount(), 0);
    // The menu is empty by now, so even index 0 is out of range, and inserting at 2 would leave a
    // gap.
    EXPECT_THROW(go->RemoveItem(0), std::out_of_range);
    EXPECT_THROW(go->InsertItem(2, u"x", 1), std::out_of_range);
    EXPECT_THROW(go->GetItem(-1), std::out_of_range);
}

TEST_F(MenusTest, BadResourcesAddNothing)
{
    // A good load comes first, which gives the "id already loaded" case its FileMenu and the size
    // check its 2.
    parser.LoadMenus(kMenus, "MainMenu", registry);
    const struct {
        const char* what;
        const char* xml;
    } cases[] = {
        {"not XML", "<MenuResource><Menu id='x'>"},
        {"wrong root", "<Menus/>"},
        {"menu without id", "<MenuResource><Menu title='x'/></MenuResource>"},
        {"item without command", "<MenuResource><Menu id='New1'><Item title='x'/></Menu></MenuResource>"},
        {"unknown element", "<MenuResource><Menu id='New2'><Button/></Menu></MenuResource>"},
        {"id used twice", "<MenuResource><Menu id='New3'><Menu id='New3'/></Menu></MenuResource>"},
        {"id already loaded", "<MenuResource><Menu id='New4'><Menu id='FileMenu'/></Menu></MenuResource>"},
        {"entity declaration", "<!DOCTYPE m [<!ENTITY a 'aaaa'>]><MenuResource/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Most of the cases open a menu before the fault appears. With New4, for instance, the
        // outer menu is fine and the nested FileMenu is the clash; a third top-level menu would
        // mean New4 had been kept.
        EXPECT_THROW(parser.LoadMenus(c.xml, "Bad", registry), ResourceError);
        EXPECT_EQ(parser.GetTopLevelMenus().size(), 2u);
    }
    // Nesting deeper than the limit is refused.
    std::string deep = "<MenuResource>";
    // The ids d0 to d39 differ and the tags balance, so depth is the one thing left to refuse. The
    // test shows that 40 levels are too many, not where the limit lies.
    for (int i = 0; i < 40; ++i)
        deep += "<Menu id='d" + std::to_string(i) + "'>";
    for (int i = 0; i < 40; ++i)
        deep += "</Menu>";
    deep += "</MenuResource>";
    EXPECT_THROW(parser.LoadMenus(deep, "Deep", registry), ResourceError);
}

TEST(DefaultItemTextTest, PutsBlanksBeforeCapitals)
{
    // The group before the dot is dropped, and a name without a dot is used whole. A run of
    // capitals stays together, so "SessionAS3" becomes "Session AS3", and digits get no blank, as
    // in "Percent100".
    const struct {
        const char16_t* name;
        const char16_t* text;
    } cases[] = {
        {u"Modify.BreakApart", u"Break Apart"},
        {u"File.New", u"New"},
        {u"Control.StepForwardOneFrame", u"Step Forward One Frame"},
        {u"Magnification.Percent100", u"Percent100"},
        {u"Debug.BeginRemoteDebugSessionAS3", u"Begin Remote Debug Session AS3"},
        {u"NoGroup", u"No Group"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultItemTextForCommand(c.name), c.text);
}

} // namespace
