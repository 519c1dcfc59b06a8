// The dialogs' item tree on its own: rows for items and their subtrees,
// selection reports through the controller, double clicks, in-place edits,
// the header row and the case-insensitive sort.
#include "Dialogs/ItemTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

namespace {

using tarvel::controls::ItemTree;
using tarvel::controls::ItemTreeController;
using tarvel::controls::ItemTreeNode;
namespace ui = nubraui::ui;

// The test's own tree item: column 1 answers `second`, any other column answers `label`. Both
// strings are plain public members, so a test can look at them afterwards and see whether the tree
// wrote to its items.
struct Item : ItemTreeNode {
    explicit Item(std::u16string label, std::u16string second = {}) : label(std::move(label)), second(std::move(second)) {}
    std::u16string GetLabel(unsigned column) const override { return column == 1 ? second : label; }
    std::u16string label;
    std::u16string second;
};

// Records what the container hears.
struct Recorder : tarvel::controls::ItemTreeContainer {
    // Each handler appends one line of text to `events`, so a test can compare the whole log at
    // once and catch reports that are missing, doubled or out of order.
    void HandleSingleClick(ItemTreeNode* node) override { events.push_back("click " + Name(node)); }
    void HandleDoubleClick(ItemTreeNode* node, unsigned column) override
    {
        events.push_back("double " + Name(node) + " " + std::to_string(column));
    }
    // The name comes from the item's present label and the text from the editor, so renaming alpha
    // logs "edit alpha renamed 0": old label, new text, column.
    void HandleEditItem(ItemTreeNode* node, const CString& text, unsigned column) override
    {
        events.push_back("edit " + Name(node) + " " + text.ToUtf8() + " " + std::to_string(column));
    }
    // One line per report however many items it has: two items give "selection alpha gamma", none
    // gives the bare word "selection".
    void UpdateSelection(std::vector<ItemTreeNode*>& selected) override
    {
        std::string line = "selection";
        for (ItemTreeNode* node : selected)
            line += " " + Name(node);
        events.push_back(line);
    }
    // Null becomes the word "null", so a report without an item shows up in the log instead of
    // crashing the test.
    static std::string Name(ItemTreeNode* node)
    {
        return node ? CString(node->GetLabel(0).c_str()).ToUtf8() : std::string("null");
    }
    std::vector<std::string> events;
};

// Wires up the usual chain: the tree reports to `controller`, which passes on to `container`.
// Members are destroyed in reverse order, so `tree`, declared last, releases its hold before the
// items and the controller it was given go away.
class ItemTreeFixture : public testing::Test {
protected:
    // InitTree hands over the controller before any column or row exists. The tree gets the
    // address of each element of `items`, so the vector must not grow or be reassigned after this;
    // reallocation would leave the rows with dangling pointers.
    void SetUp() override
    {
        tree = std::make_shared<ItemTree>();
        tree->InitTree(&controller, true, false, false, false, false, 0);
        tree->SetNumberOfColumns(2);
        for (auto& item : items)
            tree->AddOneItem(&item, nullptr);
    }
    // Builds just the second press of a double click (click count 2), at a point 4 right of and 4
    // below the cell's top left corner. The item must have a row, because the result of GetRow is
    // dereferenced unchecked.
    ui::MouseEvent DoubleClickAt(ItemTreeNode* item, unsigned column)
    {
        const auto rect = tree->GetRow(item)->GetCellRect(column);
        return ui::MouseEvent(ui::MouseEvent::kPress, 1, 2, {rect.x + 4, rect.y + 4}, 0);
    }
    Recorder container;
    ItemTreeController controller{&container};
    std::vector<Item> items{Item(u"alpha", u"one"), Item(u"Beta", u"two"), Item(u"gamma", u"three")};
    std::shared_ptr<ItemTree> tree;
};

// In single-selection mode a report is made when exactly one row is selected; a second selected
// row and the emptying of the tree add nothing to the log.
TEST_F(ItemTreeFixture, SelectionsReachTheContainerOnlyAsSingleClicksAndNeverWhileEmptying)
{
    EXPECT_EQ(tree->GetSingleSelectedItem(), nullptr);
    // The vector starts with an entry on purpose: it must come back empty, which shows that
    // GetSelectedItems replaces the contents and does not append to them.
    std::vector<ItemTreeNode*> selected{&items[0]};
    tree->GetSelectedItems(selected);
    EXPECT_TRUE(selected.empty());

    tree->SelectAndRevealRow(&items[1]);
    EXPECT_EQ(tree->GetSingleSelectedItem(), &items[1]);
    // With these flags the row joins the selection instead of replacing it, so the count goes from
    // 1 to 2. GetSingleSelectedItem then returns null just as it does for no selection; only
    // GetSelCount tells the two apart.
    tree->SelectRow(tree->GetRow(&items[2]), true, false);
    EXPECT_EQ(tree->GetSelCount(), 2u);
    EXPECT_EQ(tree->GetSingleSelectedItem(), nullptr) << "two rows selected";
    tree->GetSelectedItems(selected);
    EXPECT_EQ(selected, (std::vector<ItemTreeNode*>{&items[1], &items[2]}));
    EXPECT_EQ(container.events, (std::vector<std::string>{"click Beta"})) << "several selected: nothing reported";

    container.events.clear();
    tree->EmptyTree();
    EXPECT_TRUE(container.events.empty());
    EXPECT_EQ(tree->GetSelCount(), 0u);
    EXPECT_EQ(tree->GetSingleSelectedItem(), nullptr);
    EXPECT_EQ(tree->GetRow(&items[0]), nullptr);
    EXPECT_EQ(tree->GetItemTreeNode(nullptr), nullptr);

    // With multiple selection every change reports all selected items.
    controller.SetSupportMultipleSelections(true);
    // The same items can be added again: emptying dropped their rows, while the items still belong
    // to the fixture.
    for (auto& item : items)
        tree->AddOneItem(&item, nullptr);
    tree->SelectRow(tree->GetRow(&items[0]), true, true);
    tree->SelectRow(tree->GetRow(&items[2]), true, false);
    // Only the last report is compared, since the first SelectRow has already logged one of its
    // own.
    EXPECT_EQ(container.events.back(), "selection alpha gamma");
}

// The same double click has three outcomes, depending on the modes: an editor with inline edit on,
// a double click report with it off, and a selection report once multiple selection is supported.
TEST_F(ItemTreeFixture, ADoubleClickEditsInPlaceOrGoesToTheContainer)
{
    // Beta is selected beforehand and the log cleared, so the exact comparisons below hold only
    // what the double clicks cause.
    tree->SelectAndRevealRow(&items[1]);
    container.events.clear();
    tree->SetSupportInlineEdit(true);
    tree->UI_DoMouseEvent(tree.get(), DoubleClickAt(&items[1], 1));
    ASSERT_NE(tree->GetCellEditor(), nullptr) << "the editor opens";
    EXPECT_EQ(tree->GetEditRow(), tree->GetRow(&items[1]));
    EXPECT_EQ(tree->GetEditColumn(), 1u);
    EXPECT_TRUE(container.events.empty()) << "no HandleDoubleClick with inline edit";
    // Closes the editor before the mode changes. Ending an edit in which nothing was typed reports
    // nothing, as the next exact comparison of the log confirms.
    tree->EndEditCellOfRow();

    tree->SetSupportInlineEdit(false);
    tree->UI_DoMouseEvent(tree.get(), DoubleClickAt(&items[1], 1));
    EXPECT_EQ(container.events, (std::vector<std::string>{"double Beta 1"}));

    controller.SetSupportMultipleSelections(true);
    tree->UI_DoMouseEvent(tree.get(), DoubleClickAt(&items[1], 0));
    EXPECT_EQ(container.events.back(), "selection Beta");
}

// Follows an edit from opening to commit: the editor starts with the cell's text, the new text
// goes to the container, and storing it is left to the container. This one stores nothing, so the
// label stays "alpha".
TEST_F(ItemTreeFixture, ACommittedEditReachesTheContainerOnceAndClosesTheEditor)
{
    tree->EditItem(tree->GetRow(&items[0]), 0, true);
    auto* editor = dynamic_cast<nubraui::controls::UI_TreeCellTextEdit*>(tree->GetCellEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetText(), u"alpha");
    // This stands for the user's typing; the following call ends the change and commits it. The
    // log must then hold a single edit, not one for each of the two calls.
    editor->UI_UserEditedText(u"renamed");
    editor->FinishInteractiveChange();
    EXPECT_EQ(container.events, (std::vector<std::string>{"edit alpha renamed 0"}));
    EXPECT_FALSE(editor->IsVisible()) << "accepted although the container changed nothing";
    EXPECT_EQ(items[0].label, u"alpha") << "the tree leaves the item alone";

    // A null row opens no editor and leaves no row marked as being edited.
    tree->EditItem(nullptr, 0, true);
    EXPECT_EQ(tree->GetEditRow(), nullptr);
}

// Only `root` is added, yet its child and grandchild get rows too, because the tree follows the
// links made with AddChild. The tree is declared after the items, so it is destroyed before them.
TEST(ItemTree, SubtreesFollowTheirRootAndAnUnknownParentMeansTopLevel)
{
    Item root(u"root"), child(u"child"), grandchild(u"grandchild"), orphan(u"orphan"), stranger(u"stranger");
    root.AddChild(&child);
    child.AddChild(&grandchild);
    ItemTree tree;
    tree.InitTree(nullptr, true, false, false, false, false, 0);
    tree.AddOneItem(&root, nullptr);
    // `stranger` has no row in this tree, so `orphan` lands at the top level instead of being
    // lost. The null item in the next call adds nothing, which leaves two top-level rows: root and
    // orphan.
    tree.AddOneItem(&orphan, &stranger);
    tree.AddOneItem(nullptr, nullptr);
    ASSERT_EQ(tree.GetTopLevelRows().size(), 2u);
    EXPECT_EQ(tree.GetItemTreeNode(tree.GetTopLevelRow(1)), &orphan);
    // An index past the end gives null; the sorting test relies on this to end its loop.
    EXPECT_EQ(tree.GetTopLevelRow(2), nullptr);
    std::vector<std::u16string> shown;
    for (auto* row : tree.GetOpenedRows())
        shown.push_back(tree.GetCellString(row, 0));
    // Each item is directly followed by its subtree, and added subtrees start out open, so
    // grandchild comes before orphan.
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"root", u"child", u"grandchild", u"orphan"}));
    EXPECT_EQ(tree.GetRow(&grandchild)->GetParentRow(), tree.GetRow(&child));
    EXPECT_TRUE(tree.SetCellString(tree.GetRow(&root), 0, u"x")) << "no controller: accepted and dropped";
}

// The labels are chosen so that a case-sensitive sort would fail: by character code BANANA2 comes
// before banana. With case ignored, "banana" is a prefix of "banana2" and therefore goes first.
TEST(ItemTree, SortingIgnoresLetterCase)
{
    Item b(u"banana"), a(u"Apple"), c(u"cherry"), upperB(u"BANANA2");
    ItemTree tree;
    tree.InitTree(nullptr, true, false, false, false, false, 0);
    for (Item* item : {&c, &upperB, &b, &a})
        tree.AddOneItem(item, nullptr);
    tree.SortTree();
    std::vector<std::u16string> order;
    for (unsigned i = 0; tree.GetTopLevelRow(i); ++i)
        order.push_back(tree.GetCellString(tree.GetTopLevelRow(i), 0));
    EXPECT_EQ(order, (std::vector<std::u16string>{u"Apple", u"banana", u"BANANA2", u"cherry"}));
}

// The header takes up height above the rows but has no item: the first row starts at y =
// kHeaderHeight, and a press on the titles neither selects nor reports.
TEST(ItemTree, AHeaderRowPutsTheRowsBelowItsTitlesAndIsNoRow)
{
    Item a(u"a");
    Recorder container;
    ItemTreeController controller(&container);
    ItemTree tree;
    tree.InitTree(&controller, true, false, false, false, false, 0);
    tree.SetNumberOfColumns(2);
    auto* header = tree.CreateHeaderRow();
    header->SetColumnTitle(header->GetColumnAt(0), u"Path/URL");
    header->SetColumnTitle(header->GetColumnAt(1), u"Policy File");
    tree.AddOneItem(&a, nullptr);
    EXPECT_EQ(tree.GetRow(&a)->GetCellRect(0).y, ItemTree::kHeaderHeight);
    EXPECT_EQ(tree.GetRow(&a)->GetCellRect(1).y, ItemTree::kHeaderHeight);
    // y = 5 falls on the header; the second press, at kHeaderHeight + 5, is the same distance into
    // the first row. Only that one may appear in the log.
    tree.UI_DoMouseEvent(&tree, ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {10, 5}, 0));
    EXPECT_EQ(tree.GetSelCount(), 0u);
    tree.UI_DoMouseEvent(&tree, ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {10, ItemTree::kHeaderHeight + 5}, 0));
    EXPECT_EQ(tree.GetSingleSelectedItem(), &a);
    EXPECT_EQ(container.events, (std::vector<std::string>{"click a"}));
}

// A 16 by 16 picture.
struct Picture : nubraui::drawbot::BufferImage {
    int32_t Width() const override { return 16; }
    int32_t Height() const override { return 16; }
    int32_t RowBytes() const override { return 64; }
    // There are no pixels behind the picture. The icon test measures the room it takes and does
    // not draw it, so the size alone matters.
    const uint8_t* Data() const override { return nullptr; }
};

// Covers two independent things: a key that the container claims counts as handled by the tree,
// and an icon shifts and narrows the text of its row.
TEST(ItemTree, KeysGoToTheContainerFirstAndIconsMakeRoomForTheText)
{
    struct KeyTaker : Recorder {
        bool HandleKeyboardEvent(const ui::KeyboardEvent& key) override
        {
            events.push_back("key " + std::to_string(key.GetKeyCode()));
            // Every key is logged but only code 65 is claimed; this result is what makes
            // UI_DoKeyboardEvent return true below.
            return key.GetKeyCode() == 65;
        }
    } container;
    struct IconController : ItemTreeController {
        using ItemTreeController::ItemTreeController;
        // The column is ignored, so the pictured item has an icon whichever column is asked about.
        nubraui::drawbot::BufferImageP GetPngForTreeItem(ItemTreeNode* item, unsigned) override
        {
            return item == withIcon ? std::make_shared<Picture>() : nullptr;
        }
        ItemTreeNode* withIcon = nullptr;
    } controller(&container);
    Item plain(u"plain"), pictured(u"pictured");
    controller.withIcon = &pictured;
    ItemTree tree;
    tree.InitTree(&controller, true, false, false, false, false, 0);
    tree.SetNumberOfColumns(2);
    tree.AddOneItem(&plain, nullptr);
    tree.AddOneItem(&pictured, nullptr);

    EXPECT_TRUE(tree.UI_DoKeyboardEvent(&tree, ui::KeyboardEvent(ui::KeyboardEvent::kPress, u'a', 65, true)));
    EXPECT_EQ(container.events, (std::vector<std::string>{"key 65"}));

    for (unsigned column : {0u, 1u}) {
        const auto cell = tree.GetRow(&plain)->GetCellRect(column);
        const auto text = tree.GetCellTextRect(tree.GetRow(&plain), column);
        // Without an icon the text starts 3 in from the cell's left edge.
        EXPECT_EQ(text.x, cell.x + 3);
        const auto iconCell = tree.GetRow(&pictured)->GetCellRect(column);
        const auto iconText = tree.GetCellTextRect(tree.GetRow(&pictured), column);
        // The icon's width of 16 and another 3 of spacing come on top of the usual 3, so the text
        // starts 22 in. Its width shrinks by the same 22, which keeps the right edge at the cell's
        // edge.
        EXPECT_EQ(iconText.x, iconCell.x + 16 + 3 + 3) << "the column-0 icon makes room in every column";
        EXPECT_EQ(iconText.width, iconCell.width - 22);
    }
    EXPECT_NE(tree.GetPngForTreeItem(tree.GetRow(&pictured), 1), nullptr);
    EXPECT_EQ(tree.GetPngForTreeItem(nullptr, 0), nullptr);
}

} // namespace

namespace {

// Records the cells the tree asks its host to draw.
struct CellLog {
    std::vector<std::string> cells;
};

// Lets UI_Draw run without a surface: drawing calls do nothing, and text is measured by a fixed
// rule so that results do not depend on a font.
struct NullDrawbot : nubraui::drawbot::Drawbot {
    void DrawPixels(const uint8_t*, int32_t, int32_t, int32_t, const nubraui::drawbot::PixelRect&, int32_t,
                    int32_t) override
    {
    }
    void DrawImage(const nubraui::drawbot::BufferImage&, int32_t, int32_t) override {}
    void DrawText(const char16_t*, float, float, float, const nubraui::drawbot::ColorRGBA&) override {}
    float TextWidth(const char16_t* text, float size) override
    {
        // Every character counts as half the text size: three characters at size 12 measure 18.
        return static_cast<float>(std::char_traits<char16_t>::length(text)) * size / 2;
    }
};

} // namespace

// A box is tied to an item's row and can be looked up both ways, from item to box and from box to
// item. The tie ends when the box is replaced, removed or the tree is emptied.
TEST_F(ItemTreeFixture, CellCheckBoxesToggleByPressLeadBackToTheirRowAndGoWithTheRows)
{
    auto box = std::make_shared<nubraui::controls::UI_Checkbox>();
    int changes = 0;
    box->NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage*) { ++changes; });
    tree->SetCellCheckBox(&items[1], box);
    EXPECT_EQ(tree->GetCellCheckBox(&items[1]), box);
    EXPECT_EQ(tree->GetCellCheckBox(&items[0]), nullptr);
    EXPECT_EQ(tree->GetItemNodeFromCheckBox(box.get()), &items[1]);
    // A box that was not put in any cell has no item, and neither has null; both lookups answer
    // null.
    nubraui::controls::UI_Checkbox stray;
    EXPECT_EQ(tree->GetItemNodeFromCheckBox(&stray), nullptr);
    EXPECT_EQ(tree->GetItemNodeFromCheckBox(nullptr), nullptr);

    // A press on the box toggles it and selects nothing; one on the label
    // selects the row.
    const auto cell = tree->GetRow(&items[1])->GetCellRect(0);
    const float middle = cell.y + cell.height / 2;
    // 6 in from the cell's left edge hits the box, while 40 in, used further down, hits the label.
    // Both presses are at half the cell's height.
    tree->UI_DoMouseEvent(tree.get(), ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {cell.x + 6, middle}, 0));
    EXPECT_EQ(box->GetValue(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tree->GetSingleSelectedItem(), nullptr);
    EXPECT_TRUE(container.events.empty());
    // The label starts right of the box, also for the cell's editor.
    EXPECT_GE(tree->GetCellTextRect(tree->GetRow(&items[1]), 0).x, cell.x + ItemTree::kCheckBoxSize);
    tree->UI_DoMouseEvent(tree.get(), ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {cell.x + 40, middle}, 0));
    EXPECT_EQ(tree->GetSingleSelectedItem(), &items[1]);
    EXPECT_EQ(box->GetValue(), 1);

    // A disabled box, or a disabled tree, keeps its state.
    box->SetEnabled(false);
    // Box and tree are disabled one after the other, each with the other enabled, so either alone
    // has to block the press. The value and the change count are checked once for both presses.
    tree->UI_DoMouseEvent(tree.get(), ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {cell.x + 6, middle}, 0));
    box->SetEnabled(true);
    tree->SetEnabled(false);
    tree->UI_DoMouseEvent(tree.get(), ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {cell.x + 6, middle}, 0));
    tree->SetEnabled(true);
    EXPECT_EQ(box->GetValue(), 1);
    EXPECT_EQ(changes, 1);

    // Replacing keeps one box per row; null takes it away; emptying the
    // tree forgets every box.
    auto other = std::make_shared<nubraui::controls::UI_Checkbox>();
    tree->SetCellCheckBox(&items[1], other);
    EXPECT_EQ(tree->GetCellCheckBox(&items[1]), other);
    // The replaced box must no longer lead to Beta, or a late message from it would be taken for
    // the new box's.
    EXPECT_EQ(tree->GetItemNodeFromCheckBox(box.get()), nullptr);
    tree->SetCellCheckBox(&items[1], nullptr);
    EXPECT_EQ(tree->GetCellCheckBox(&items[1]), nullptr);
    // After its removal from Beta the same box can serve another row.
    tree->SetCellCheckBox(&items[2], other);
    tree->EmptyTree();
    EXPECT_EQ(tree->GetCellCheckBox(&items[2]), nullptr);
    EXPECT_EQ(tree->GetItemNodeFromCheckBox(other.get()), nullptr);
    tree->SetCellCheckBox(&items[2], other); // no row: nothing happens
    EXPECT_EQ(tree->GetCellCheckBox(&items[2]), nullptr);
}

// The walk over opened rows goes parent, children, next sibling: top, child, last. It gives null
// at either end, for an item without a row and for null.
TEST(ItemTree, OpenedRowsWalkInDisplayOrderAndTheHostMayDrawTheCells)
{
    Item top(u"top"), child(u"child"), last(u"last");
    top.AddChild(&child);
    ItemTree tree;
    tree.InitTree(nullptr, true, false, false, false, false, 0);
    tree.AddOneItem(&top, nullptr);
    tree.AddOneItem(&last, nullptr);
    EXPECT_EQ(tree.GetOpenedItems(), (std::vector<ItemTreeNode*>{&top, &child, &last}));
    EXPECT_EQ(tree.GetNextOpenedRow(&top), &child);
    EXPECT_EQ(tree.GetNextOpenedRow(&child), &last);
    EXPECT_EQ(tree.GetNextOpenedRow(&last), nullptr);
    EXPECT_EQ(tree.GetPreviousOpenedRow(&top), nullptr);
    EXPECT_EQ(tree.GetPreviousOpenedRow(&last), &child);
    Item stranger(u"stranger");
    EXPECT_EQ(tree.GetNextOpenedRow(&stranger), nullptr);
    EXPECT_EQ(tree.GetPreviousOpenedRow(nullptr), nullptr);
    EXPECT_TRUE(tree.IsRowVisible(&child));
    EXPECT_FALSE(tree.IsRowVisible(&stranger));

    // A closed row's children leave the walk.
    tree.CloseRow(tree.GetRow(&top));
    // The layout is brought up to date after closing, before the visibility and walk checks.
    tree.LayoutRows();
    EXPECT_FALSE(tree.IsRowVisible(&child));
    EXPECT_EQ(tree.GetNextOpenedRow(&top), &last);
    // `child` still belongs to `top`, but being hidden it has no place in the walk, so it gets
    // null and not `last`.
    EXPECT_EQ(tree.GetNextOpenedRow(&child), nullptr);

    CellLog log;
    // The callback holds `log` by reference, so the tree must not draw once the log is gone.
    tree.SetDrawCellOfRowCallback([&](nubraui::drawbot::Drawbot&, ItemTreeNode* item, uint32_t column,
                                      const nubraui::controls::RectF&) {
        log.cells.push_back(CString(item->GetLabel(0).c_str()).ToUtf8() + " " + std::to_string(column));
    });
    NullDrawbot drawbot;
    // The frame gives the drawing an area of 200 by 100, in which both opened rows fit.
    tree.SetFrame({0, 0, 200, 100});
    tree.UI_Draw(drawbot);
    // One call for each opened row, in display order and with column 0 only, as no further columns
    // were set up; the closed `child` is not drawn.
    EXPECT_EQ(log.cells, (std::vector<std::string>{"top 0", "last 0"}));
}
