// The library tree on its own (no screen): which items get rows (trash,
// folders in the trash, an item its own parent, the name filter), sorting by
// name, use count and date, cell texts and editability, in-place edits,
// double clicks, quiet selection, the saved layout and the keys.
#include "Library/panel/LibraryItemTree.h"
#include "Library/panel/LibraryItemModel.h"
#include "Library/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "Utility/MasterHandlers.h"
#include "AppResources/Icons.h"
#include "AppResources/LibraryItemIcons.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"
#include "AppResources/ResourceManager.h"
#include "AppFramework/SketchDocModel.h"
#include "ObjectStore/DocumentPage.h"

namespace tarvel {
namespace {

using nubraui::ui::KeyboardEvent;

TVectorOfLibraryItems TreeTestList(std::initializer_list<CLibraryItem*> items)
{
    TVectorOfLibraryItems list;
    list.insert(list.end(), items.begin(), items.end());
    return list;
}

// Gives the usage text directly, so the sort can be tried with numbers and a dash without placing
// instances in a document.
class TreeTestUsageItem : public TestItem {
public:
    TreeTestUsageItem(const char* name, const char* usage) : TestItem(CString(name)), m_usage(usage) {}
    void GetUsageStringForLibrary(CString& usage) const override { usage = m_usage; }
    CString m_usage;
};

// Writes down each call as a word and does not call the base class, so nothing is really cut,
// deleted or undone. Tests compare the whole list, which means that an extra call fails them just
// as a missing one does.
class TreeTestController : public LibraryItemTreeController {
public:
    using LibraryItemTreeController::LibraryItemTreeController;
    void SelectionChangedHandler() override { calls.push_back("selection"); }
    void DeleteSelectedRowItems() override { calls.push_back("delete"); }
    void SetFocusToSearchBox() override { calls.push_back("search"); }
    void DoubleClickHandler(CLibraryItem* item) override
    {
        CString name;
        // A null item is recorded with an empty name.
        if (item)
            item->GetNameForLibrary(name);
        calls.push_back("double " + Utf8(name));
    }
    void HandleEditCut() override { calls.push_back("cut"); }
    void HandleEditUndo() override { calls.push_back("undo"); }
    void ItemExpandedHandler(CLibraryItem* item, bool expanded) override
    {
        CString name;
        if (item)
            item->GetNameForLibrary(name);
        calls.push_back("expanded " + Utf8(name) + (expanded ? " open" : " closed"));
    }
    std::vector<std::string> calls;
};

class TreeTestAlerts : public kestoprocore::alerts::AlertHandler {
public:
    TreeTestAlerts() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~TreeTestAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    int shown = 0;

protected:
    // The comma counts the box first and then answers 1.
    int ShowAlert(const std::u16string&, const std::u16string&, unsigned) override { return ++shown, 1; }

private:
    AlertHandler* m_previous = nullptr;
};

class LibraryItemTreeTest : public ::testing::Test {
protected:
    // Members are set up in the order they are declared, so `tree` has to stand before
    // `controller`, which takes its pointer here.
    LibraryItemTreeTest() : tree(std::make_shared<LibraryItemTree>()), controller(tree.get())
    {
        tree->InitTree(&controller);
        tree->SetSketchDoc(&lib.doc);
        // Rows in view and cell rectangles follow from this frame, so it has to have a size before
        // a test calls LayoutRows.
        tree->SetFrame({0, 0, 800, 400});
    }
    void Fill(std::initializer_list<CLibraryItem*> list) { Fill(TreeTestList(list)); }
    // Rows of an earlier Fill are removed first, since a test may fill the tree several times.
    // Look rows up again with GetTreeRow afterwards instead of keeping old pointers. Tests with a
    // filter set it before they call this.
    void Fill(TVectorOfLibraryItems items)
    {
        tree->EmptyTree();
        tree->AddLibraryItems(items);
        tree->SortTree();
    }
    // The shown names, depth first, children indented by two blanks.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < tree->CountRows(false); ++i) {
            auto* row = tree->GetRow(i);
            int depth = 0;
            // The depth is the number of rows above this one: an item in a top-level folder has
            // one and is indented by two blanks.
            for (auto* p = row->GetParentRow(); p; p = p->GetParentRow())
                ++depth;
            CString name;
            tree->GetLibraryItem(row)->GetNameForLibrary(name);
            out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + Utf8(name));
        }
        return out;
    }
    // Cell calls take a column's position, while sorting and the header's widths take its id.
    // Positions change when columns are moved, so tests start from the id and convert it here.
    uint32_t PositionOf(uint32_t id) const { return static_cast<uint32_t>(tree->GetHeaderRow()->GetIndexOfColumn(id)); }
    // The header just holds the column and direction; the rows move when SortTree runs, so it
    // comes last.
    void SortBy(uint32_t id, bool ascending)
    {
        tree->GetHeaderRow()->SetSortColumn(id);
        tree->GetHeaderRow()->SetSortDirectionAscending(ascending);
        tree->SortTree();
    }

    LibraryDoc lib;
    TreeTestAlerts alerts;
    std::shared_ptr<LibraryItemTree> tree;
    TreeTestController controller;
};

// The page that holds a drawing object's artwork is no item of its own.
TEST_F(LibraryItemTreeTest, APageThatIsNotListedHasNoRow)
{
    // The page is handed to the tree through Fill alone, so it is not added to the library's
    // controller.
    auto* page = new CDocumentPage(ModelOf(&lib.doc));
    lib.owned.emplace_back(page);
    page->SetLabel(u"Drawing");
    TestItem* top = lib.AddItem("Top");
    // The same page is first listed and then not, which shows that the flag is looked at anew on
    // each fill.
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "not listed");
        page->SetListedInLibrary(listed);
        Fill({page, top});
        const std::vector<std::string> expected =
            listed ? std::vector<std::string>{"Drawing", "Top"} : std::vector<std::string>{"Top"};
        EXPECT_EQ(Shown(), expected);
    }
}

TEST_F(LibraryItemTreeTest, ColumnsTitlesAndWidth)
{
    auto* header = tree->GetHeaderRow();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(tree->GetNumberOfColumns(), 6u);
    // The sixth column has no title but counts as a column like the others.
    const std::u16string titles[] = {u"Name", u"AS Linkage", u"Use Count", u"Date Modified", u"Type", u""};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(header->GetColumnTitle(header->GetColumnAt(i)), titles[i]);
    EXPECT_EQ(tree->GetColumnWidth(0), 230);
}

TEST_F(LibraryItemTreeTest, RowsLeaveOutTrashAndHonourTheFilter)
{
    CLibraryFolder* folder = lib.AddFolder("Buttons");
    TestItem* child = lib.AddItem("BTn child", folder);
    TestItem* other = lib.AddItem("Other child", folder);
    CLibraryFolder* trashed = lib.AddFolder("Gone");
    // The parent id alone puts an item in the trash; the item below, whose parent is this folder,
    // is left out through it.
    trashed->SetParentIDDirect(kTrashFolderID);
    TestItem* inTrashedFolder = lib.AddItem("In gone", trashed);
    TestItem* inTrash = lib.AddItem("Trashed");
    inTrash->SetParentIDDirect(kTrashFolderID);
    TestItem* ownParent = lib.AddItem("Loop");
    // Walking up from an item that is its own parent would never reach the top level, so it gets
    // no row at all.
    ownParent->SetParentIDDirect(ownParent->GetID());
    TestItem* top = lib.AddItem("Top");
    // A child listed before its folder still goes under it.
    const TVectorOfLibraryItems all = TreeTestList({child, other, folder, trashed, inTrashedFolder, inTrash, ownParent, top});

    struct Case {
        const char16_t* filter;
        std::vector<std::string> shown;
    };
    // The filter matches anywhere in the name and ignores case: "t" finds "Buttons" as well as
    // "Top". "BT" does not find "Buttons", so its child moves to the top level and loses its
    // indent. A folder that matches does not bring its children along, as "but" shows. "Trashed"
    // contains a "t" too and still stays out.
    const Case cases[] = {
        {u"", {"Buttons", "  BTn child", "  Other child", "Top"}},
        {u"BT", {"BTn child"}},
        {u"t", {"Buttons", "  BTn child", "  Other child", "Top"}},
        {u"but", {"Buttons"}},
        {u"OTHER", {"Other child"}},
        {u"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(CString(c.filter)));
        tree->SetFilter(c.filter);
        Fill(all);
        EXPECT_EQ(Shown(), c.shown);
        // Children count as well, not just top-level rows: the empty filter gives 4 for two
        // top-level rows and two children.
        EXPECT_EQ(tree->NumItemsInTree(), static_cast<int32_t>(c.shown.size()));
    }
    // While filtering, a row's tip is its item's path.
    tree->SetFilter(u"BT");
    Fill(all);
    // Cell rectangles come from the layout, so it has to run after the fill and before
    // GetCellRect.
    tree->LayoutRows();
    const auto cell = tree->GetTreeRow(child)->GetCellRect(0);
    EXPECT_EQ(tree->UI_GetToolTipAt({cell.x + 5, cell.y + 5}), u"Buttons/BTn child");
    tree->SetFilter(u"");
    Fill(all);
    tree->LayoutRows();
    // The rectangle was taken while the child was the sole row. The same point now lies on the
    // first row of the full tree, which has no tip without a filter.
    EXPECT_EQ(tree->UI_GetToolTipAt({cell.x + 5, cell.y + 5}), u"");
    // The filter is kept lower-cased.
    tree->SetFilter(u"BuT");
    EXPECT_EQ(tree->GetFilter(), CString(u"but"));
    EXPECT_TRUE(tree->FilterIsActive());
}

TEST_F(LibraryItemTreeTest, FolderCycleEndsAtTheTopLevel)
{
    CLibraryFolder* a = lib.AddFolder("A");
    CLibraryFolder* b = lib.AddFolder("B", a);
    // B was created inside A, so this closes the circle. Unlike an item that is its own parent,
    // both folders keep a row.
    a->SetParentIDDirect(b->GetID());
    Fill({a, b});
    EXPECT_EQ(tree->NumItemsInTree(), 2);
}

TEST_F(LibraryItemTreeTest, SortingByNameUseCountAndDate)
{
    TestItem* n10 = lib.AddItem("N10");
    TestItem* n2 = lib.AddItem("n2");
    TestItem* a = lib.AddItem("a");
    Fill({n10, n2, a});
    // Without any SortBy the tree sorts by name, ascending. Digits compare as a number and case is
    // ignored, so "n2" comes before "N10"; a plain character comparison would put "N10" first.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "n2", "N10"}));
    SortBy(tree->GetNameColumnID(), false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"N10", "n2", "a"}));

    auto* twelve = new TreeTestUsageItem("twelve", "12");
    auto* dash = new TreeTestUsageItem("dash", "-");
    auto* three = new TreeTestUsageItem("three", "3");
    for (TestItem* item : {static_cast<TestItem*>(twelve), static_cast<TestItem*>(dash), static_cast<TestItem*>(three)}) {
        lib.owned.emplace_back(item);
        item->SetDocument(ModelOf(&lib.doc));
        lib.controller.Add(item);
    }
    Fill({twelve, dash, three});
    SortBy(tree->GetUseCountColumnID(), true);
    // Use counts sort by value: 3 comes before 12, although "12" is the smaller text. The dash
    // comes before the numbers.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"dash", "three", "twelve"}));

    twelve->m_modified = CTime(int64_t(3000));
    dash->m_modified = CTime(int64_t(1000));
    three->m_modified = CTime(int64_t(2000));
    SortBy(tree->GetDateColumnID(), true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"dash", "three", "twelve"}));
    SortBy(tree->GetDateColumnID(), false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"twelve", "three", "dash"}));

    // Equal texts are equal both ways, whichever row the cache holds.
    TestItem* same1 = lib.AddItem("Same");
    // Differs from the first name in case alone, which the name sort ignores, so the two must
    // compare as equal.
    auto* same2 = new TestItem(CString("same"));
    lib.owned.emplace_back(same2);
    same2->SetDocument(ModelOf(&lib.doc));
    Fill({same1, same2});
    SortBy(tree->GetNameColumnID(), true);
    auto* r1 = tree->GetTreeRow(same1);
    auto* r2 = tree->GetTreeRow(same2);
    // Neither row may be less than the other, or the comparison would be no valid ordering for a
    // sort. The third call repeats the first after the arguments were swapped, so a text
    // remembered for the wrong row would show up.
    EXPECT_FALSE(tree->OnSortIsRowLess(r1, r2));
    EXPECT_FALSE(tree->OnSortIsRowLess(r2, r1));
    EXPECT_FALSE(tree->OnSortIsRowLess(r1, r2));
}

TEST_F(LibraryItemTreeTest, CellsAndEditability)
{
    CLibraryFolder* folder = lib.AddFolder("Folder");
    TestItem* symbol = lib.AddItem("Ball", folder);
    symbol->m_modified = CLibraryItem::s_EarliestValidModDate;
    Fill({folder, symbol});
    auto* folderRow = tree->GetTreeRow(folder);
    auto* symbolRow = tree->GetTreeRow(symbol);
    struct Case {
        // The column's id; each check turns it into the current position first.
        uint32_t id;
        bool folderEditable;
        bool symbolEditable;
        const char16_t* folderText;
        const char16_t* symbolText;
    };
    // The name can be edited for both kinds of row and the linkage just for the symbol. The last
    // row is the untitled column, which is found by its position and stays empty.
    const Case cases[] = {
        {tree->GetNameColumnID(), true, true, u"Folder", u"Ball"},
        {tree->GetLinkageColumnID(), false, true, u"", u""},
        {tree->GetUseCountColumnID(), false, false, u"", u"0"},
        {tree->GetDateColumnID(), false, false, u"", u"-"},
        {tree->GetTypeColumnID(), false, false, u"Folder", u"Test"},
        {tree->GetHeaderRow()->GetColumnAt(5), false, false, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const uint32_t at = PositionOf(c.id);
        EXPECT_EQ(tree->IsCellEditable(folderRow, at), c.folderEditable);
        EXPECT_EQ(tree->IsCellEditable(symbolRow, at), c.symbolEditable);
        EXPECT_EQ(tree->GetCellString(symbolRow, at), c.symbolText);
        // The folder's text in the type column is not compared, so `folderText` has no effect in
        // that row of the table.
        if (c.id != tree->GetTypeColumnID()) {
            EXPECT_EQ(tree->GetCellString(folderRow, at), c.folderText);
        }
    }
}

TEST_F(LibraryItemTreeTest, NameEditsRenameOnceAndAnswerTrue)
{
    TestItem* ball = lib.AddItem("Ball");
    TestItem* taken = lib.AddItem("Taken");
    Fill({ball, taken});
    const uint32_t at = PositionOf(tree->GetNameColumnID());
    // True does not mean renamed: the name is taken, one box is shown and the cell keeps "Ball".
    EXPECT_TRUE(tree->SetCellString(tree->GetTreeRow(ball), at, u"Taken"));
    EXPECT_EQ(alerts.shown, 1);
    // The row is looked up again for each call, because a name edit can re-sort the tree.
    EXPECT_EQ(tree->GetCellString(tree->GetTreeRow(ball), at), u"Ball");
    EXPECT_TRUE(tree->SetCellString(tree->GetTreeRow(ball), at, u"Zed"));
    // The refused edit left no step, so this one belongs to "Zed".
    EXPECT_EQ(lib.UndoCount(), 1);
    // Re-sorted by name: "Zed" now follows "Taken".
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Taken", "Zed"}));

    const uint32_t linkage = PositionOf(tree->GetLinkageColumnID());
    EXPECT_TRUE(tree->SetCellString(tree->GetTreeRow(ball), linkage, u"Cls"));
    EXPECT_EQ(ball->GetLinkageProps()->GetLinkageType(), CLinkageProps::kExported);
    // False does not mean that the edit failed: the next line reads the new import linkage back
    // from the cell.
    EXPECT_FALSE(tree->SetCellString(tree->GetTreeRow(ball), linkage, u"import:Other"));
    EXPECT_EQ(tree->GetCellString(tree->GetTreeRow(ball), linkage), u"Import: Other");
}

TEST_F(LibraryItemTreeTest, DoubleClicksEditTextOrCallTheController)
{
    CLibraryFolder* folder = lib.AddFolder("Folder");
    Fill({folder});
    tree->LayoutRows();
    auto* row = tree->GetTreeRow(folder);
    // The text rectangle is narrower than the cell, so the point is taken from it to be sure that
    // the click lands on the name itself.
    const auto nameRect = tree->GetCellTextRect(row, PositionOf(tree->GetNameColumnID()));
    tree->NotifyOfRowDoubleClicked(row, {nameRect.x + 2, nameRect.y + 4}, 0, 2);
    EXPECT_EQ(tree->GetEditRow(), row);
    EXPECT_TRUE(controller.calls.empty());
    // The edit is closed before the second double click, so that one starts without an open text
    // field.
    tree->EndEditCellOfRow();
    // The type can't be edited, so a double click on its text goes to the controller instead.
    const auto typeRect = tree->GetCellTextRect(row, PositionOf(tree->GetTypeColumnID()));
    tree->NotifyOfRowDoubleClicked(row, {typeRect.x + 2, typeRect.y + 4}, 0, 2);
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"double Folder"}));
}

TEST_F(LibraryItemTreeTest, SelectionQuietAndLoud)
{
    TestItem* a = lib.AddItem("a");
    TestItem* b = lib.AddItem("b");
    Fill({a, b});
    // With both flags true the controller hears nothing of the selection; with both false, further
    // down, it is told once.
    tree->SelectItems(TreeTestList({a, b}), true, true);
    EXPECT_TRUE(controller.calls.empty());
    EXPECT_EQ(tree->GetSelCount(), 2);
    // Null stands for several selected rows, so callers can't take it to mean that nothing is
    // selected.
    EXPECT_EQ(tree->GetSingleSelectedItem(), nullptr);
    TVectorOfLibraryItems selected;
    tree->GetSelectedItems(selected);
    EXPECT_EQ(selected.size(), 2u);
    tree->DeselectAllRows(false);
    tree->SelectItems(TreeTestList({a}), false, false);
    // One call in all, so deselecting with false just before was quiet too.
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"selection"}));
    EXPECT_EQ(tree->GetSingleSelectedItem(), a);
}

TEST_F(LibraryItemTreeTest, ExpandAndReveal)
{
    CLibraryFolder* folder = lib.AddFolder("Folder");
    TestItem* child = lib.AddItem("child", folder);
    // Left out of the fill on purpose of the toggle further down: it belongs to the library but
    // has no row.
    TestItem* loose = lib.AddItem("loose");
    // The stored state is set before the fill, because the folder's row takes its open or closed
    // state from it.
    folder->SetExpanded(0);
    Fill({folder, child});
    auto* folderRow = tree->GetTreeRow(folder);
    EXPECT_FALSE(folderRow->IsOpen());
    EXPECT_TRUE(tree->ItemHasChild(folder));
    EXPECT_FALSE(tree->ItemHasChild(child));
    // Revealing a child opens the closed folder above it, as otherwise its row could not be seen.
    tree->SelectAndRevealItem(child);
    EXPECT_TRUE(folderRow->IsOpen());
    EXPECT_EQ(tree->GetSingleSelectedItem(), child);
    tree->ToggleItemExpand(folder);
    EXPECT_FALSE(folderRow->IsOpen());
    tree->ToggleItemExpand(loose);  // no row: nothing changes
    EXPECT_FALSE(folderRow->IsOpen());
    // Asked while the one folder with a row is closed; the call after it then opens that folder.
    EXPECT_TRUE(tree->AnyFoldersExpandCollapse(false));
    tree->ExpandCollapseAllFolders(true);
    EXPECT_TRUE(folderRow->IsOpen());
}

TEST_F(LibraryItemTreeTest, SavedLayoutSkipsUnknownColumns)
{
    auto* header = tree->GetHeaderRow();
    // Read before the layout is applied, since the columns change places afterwards.
    const uint32_t six = header->GetColumnAt(5);
    // 999 belongs to no column. It is skipped together with its width of 60, so the others keep
    // their own widths, and the columns after it move up: the name lands at position 1 with 70.
    const uint32_t ids[6] = {tree->GetTypeColumnID(), 999, tree->GetNameColumnID(), tree->GetLinkageColumnID(),
                             tree->GetUseCountColumnID(), tree->GetDateColumnID()};
    const float widths[6] = {50, 60, 70, 80, 90, 100};
    tree->InitTreeState(ids, widths, tree->GetDateColumnID(), false);
    EXPECT_EQ(header->GetColumnAt(0), tree->GetTypeColumnID());
    EXPECT_EQ(header->GetColumnAt(1), tree->GetNameColumnID());
    // The untitled column is not in the saved list and stays at the end.
    EXPECT_EQ(header->GetColumnAt(5), six);
    EXPECT_EQ(header->GetColumnWidth(tree->GetNameColumnID()), 70);
    // The tree takes a position here, while the header above takes an id. Position 0 is now the
    // type column, hence 50.
    EXPECT_EQ(tree->GetColumnWidth(0), 50);
    EXPECT_EQ(header->GetSortColumn(), tree->GetDateColumnID());
    EXPECT_FALSE(header->IsSortDirectionAscending());
    // Follows the name column to its new place; code that needs the name cell must ask for it and
    // not assume 0.
    EXPECT_EQ(tree->GetNameCellIndex(), 1);
}

TEST_F(LibraryItemTreeTest, KeysReachTheController)
{
    struct Case {
        KeyboardEvent key;
        const char* call;
    };
    // Cut arrives with a control character instead of a letter, so the key code has to identify
    // it. Undo comes with a capital "Z", so the case of the letter must not matter. Both delete
    // keys lead to the same call.
    const Case cases[] = {
        {KeyboardEvent(KeyboardEvent::kPress, u'f', 3, true, false, nubraui::ui::kModCommand), "search"},
        {KeyboardEvent(KeyboardEvent::kPress, 0x18, nubraui::ui::kKeyX, false, false, nubraui::ui::kModCommand), "cut"},
        {KeyboardEvent(KeyboardEvent::kPress, u'Z', 6, true, false, nubraui::ui::kModCommand), "undo"},
        {KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::ui::kKeyBackspace, false), "delete"},
        {KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::ui::kKeyForwardDelete, false), "delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The controller lives for the whole test, so the calls of the row before are dropped
        // first.
        controller.calls.clear();
        EXPECT_TRUE(tree->UI_DoKeyboardEvent(tree.get(), c.key));
        EXPECT_EQ(controller.calls, (std::vector<std::string>{c.call}));
    }
    // Without a controller the keys go to the base tree.
    LibraryItemTree bare;
    EXPECT_FALSE(bare.UI_DoKeyboardEvent(&bare, KeyboardEvent(KeyboardEvent::kPress, 0x18, nubraui::ui::kKeyX, false,
                                                               false, nubraui::ui::kModCommand)));
}

} // namespace
} // namespace tarvel

namespace tarvel {
namespace {

// Reports a fixed kind index in place of one worked out from a real item.
class TreeTestKindItem : public TestItem {
public:
    TreeTestKindItem(const char* name, int index) : TestItem(CString(name)), m_index(index) {}
    int GetBitmapIndexForLibrary() override { return m_index; }
    int m_index;
};

TEST(LibraryItemTreeIcons, KindIconsByIndexAndFolderState)
{
    LibraryDoc lib;
    CLibraryFolder* folder = lib.AddFolder("Folder");
    // The two items stay out of the library: the icon index is found by a static function that is
    // handed the item and the two folder flags.
    TreeTestKindItem combo("combo", 16 + 8);
    TreeTestKindItem custom("custom", 16);
    struct Case {
        CLibraryItem* item;
        bool children;
        bool open;
        const char* name;
    };
    // The open folder icon needs both children and an open row, so an open but empty folder still
    // looks closed. For the components the index decides: 16 + 8 gives "ComboBox", and 16 alone
    // the general "Component".
    const Case cases[] = {
        {folder, true, false, "Folder"}, {folder, true, true, "FolderOpen"}, {folder, false, true, "Folder"},
        {&combo, false, false, "ComboBox"}, {&custom, false, false, "Component"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(kestopro::LibraryItemIcons::GetPngNameForLibraryBitmapIndex(
                         LibraryItemTree::GetIconIndexForLibraryItem(c.item, c.children, c.open)),
                     c.name);
    }
    // An index outside the range gives an empty string and not null, so the result can be compared
    // as text. 51 is the last one with a name, 52 the first without.
    EXPECT_STREQ(kestopro::LibraryItemIcons::GetPngNameForLibraryBitmapIndex(-1), "");
    EXPECT_STREQ(kestopro::LibraryItemIcons::GetPngNameForLibraryBitmapIndex(52), "");
    EXPECT_STREQ(kestopro::LibraryItemIcons::GetPngNameForLibraryBitmapIndex(51), "FullscreenMode");
}

TEST_F(LibraryItemTreeTest, TextStartsThreePixelsRightOfTheIcon)
{
    // Declared before the provider that points to it, so it is destroyed after it.
    const kestopro::ResourceManager resources(KESTO_SOURCE_RESOURCES_DIR);
    kestopro::IconProvider icons(&resources);
    // The provider is shared by all library icons and this one lives on the stack, so the earlier
    // one is put back before the test ends.
    kestopro::IconProvider* old = kestopro::LibraryItemIcons::SetIconProvider(&icons);
    TreeTestKindItem* bitmap = new TreeTestKindItem("Bitmap 1", 2);
    lib.owned.emplace_back(bitmap);
    bitmap->SetDocument(ModelOf(&lib.doc));
    Fill({bitmap});
    tree->LayoutRows();
    auto* row = tree->GetTreeRow(bitmap);
    const LibraryItemTree::RowIcon icon = tree->GetIconForLibraryItem(bitmap, false, false);
    ASSERT_TRUE(icon.icon) << "the Image icon is among the resources";
    // In the name cell the text starts after the icon and a gap of 3: with an icon 16 wide that is
    // 19 from the cell's left edge. The next check shows that other cells have the gap alone.
    EXPECT_EQ(tree->GetCellTextRect(row, 0).x, row->GetCellRect(0).x + icon.width + 3);
    EXPECT_EQ(tree->GetCellTextRect(row, 1).x, row->GetCellRect(1).x + 3);

    // The icon sits on the bottom of the name cell, half transparent while
    // the tree is disabled.
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        tree->SetEnabled(enabled);
        // A new recorder for each pass, so the single image expected below comes from this
        // drawing.
        tarvel::testing::RecordingDrawbot bot;
        tree->DrawCell(bot, *row, 0, row->GetCellRect(0));
        const auto images = bot.Of(tarvel::testing::DrawCall::kImage);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].color.alpha, enabled ? 1.0f : 0.5f);
        EXPECT_EQ(images[0].rect.left, row->GetCellRect(0).x);
        // Coordinates grow downwards, so the bottom edge is y plus the height.
        EXPECT_EQ(images[0].rect.bottom, row->GetCellRect(0).y + row->GetCellRect(0).height);
    }
    kestopro::LibraryItemIcons::SetIconProvider(old);
}

// A folder row opened or closed behind the controller's back (a reveal, a
// saved state) is told to the controller when its rows come into view or
// leave it, so the folder's stored state follows; rows in step tell nothing.
TEST_F(LibraryItemTreeTest, RowsComingIntoViewBringTheFoldersStoredStateInStep)
{
    CLibraryFolder* folder = lib.AddFolder("Folder");
    TestItem* child = lib.AddItem("child", folder);
    TestItem* loose = lib.AddItem("loose");
    // Stored as closed before the fill, so row and folder agree and the first layout has nothing
    // to report.
    folder->SetExpanded(0);
    Fill({folder, child, loose});
    tree->LayoutRows();
    EXPECT_TRUE(controller.calls.empty());  // every row as stored

    auto* folderRow = tree->GetTreeRow(folder);
    // Opening the row does not itself tell the controller. The layout after it brings the child
    // into view, and there the difference to the stored state is noticed.
    tree->OpenRow(folderRow);
    tree->LayoutRows();
    EXPECT_EQ(controller.calls, std::vector<std::string>{"expanded Folder open"});
    // The test's controller just records the call, so the state is stored by hand. Otherwise row
    // and folder would still disagree at the next layout.
    folder->SetExpanded(1);  // what the panel's controller stores

    controller.calls.clear();
    // The other direction: the child leaves the view, and the closed row no longer matches the
    // stored open state.
    tree->CloseRow(folderRow);
    tree->LayoutRows();
    EXPECT_EQ(controller.calls, std::vector<std::string>{"expanded Folder closed"});
    folder->SetExpanded(0);

    controller.calls.clear();
    // Row and stored state agree again, so a repeated layout must stay silent.
    tree->LayoutRows();  // nothing came or went
    EXPECT_TRUE(controller.calls.empty());
}

} // namespace
} // namespace tarvel
