// The application's tree headless: first-column geometry and hit tests,
// open state across rebuilds, in-place editing and its keys, drag
// reordering with its payload, feedback and autoscroll.
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace nubraui::controls {
namespace {

using tarvel::testing::DrawCall;
using tarvel::testing::RecordingDrawbot;

// A tree whose cells are its rows' texts, editable in every column, that
// moves rows on a reorder drop and records what it was asked.
class McTestTree : public UI_MultiColumnTree_Kesto {
public:
    // The cases below expect row tops 19 apart for this 18, and a first column indented by 20 when
    // the flags are 1.
    McTestTree(uint32_t flags = 1) : UI_MultiColumnTree_Kesto(flags, 18) {}
    // A value of -1 stands for no name cell, which the F2 case relies on.
    int32_t GetNameCellIndex() override { return nameColumn; }
    bool IsCellEditable(UI_MultiColumnTreeRow*, uint32_t) override { return true; }
    std::u16string GetCellString(UI_MultiColumnTreeRow* row, uint32_t column) override
    {
        return row->GetCellText(column);
    }
    bool SetCellString(UI_MultiColumnTreeRow* row, uint32_t column, const std::u16string& text) override
    {
        // Recorded before the refusal, so a rejected text can be seen to have been offered.
        written.push_back(text);
        if (!acceptValues)
            return false;
        row->SetCellText(column, text);
        return true;
    }
    void DropReorderItem(UI_MultiColumnTreeRow* dragged, UI_MultiColumnTreeRow* target) override
    {
        drops.push_back({dragged, target});
        // Holds a share of the row across the removal; without it the tree's reference could be
        // the last one, and the insertion would use a destroyed row.
        UI_MultiColumnTreeRowP keep = dragged->shared_from_this();
        RemoveRow(dragged);
        // Looked up after the removal, because taking the row out shifts the ones behind it.
        // Moving r0 before r2 leaves r1 r2 r3, where r2 is at 1, and inserting there gives r1 r0
        // r2 r3. No target, or one that is not at the top level, gives -1 and the row is appended.
        const int32_t index = target ? RowToIndex(target) : -1;
        InsertRow(index < 0 ? GetTopLevelRows().size() : static_cast<size_t>(index), keep);
        // The cases read row positions straight after a drop, so the layout has to be brought up
        // to date here.
        LayoutRows();
    }
    int32_t nameColumn = 0;
    // When false, SetCellString refuses each value and leaves the cell's text alone.
    bool acceptValues = true;
    std::vector<std::u16string> written;
    // Plain pointers that own nothing; they are good for comparing while the rows live.
    std::vector<std::pair<UI_MultiColumnTreeRow*, UI_MultiColumnTreeRow*>> drops;
};

UI_MultiColumnTreeRowP McRow(const std::u16string& text)
{
    auto row = std::make_shared<UI_MultiColumnTreeRow>();
    row->SetCellText(0, text);
    return row;
}

// A scroll view of 200 by 100 round a tree of one 200-wide column.
struct McTreeFixture : ::testing::Test {
    void SetUp() override
    {
        scroll.UI_SetSize(200, 100);
        scroll.SetContent(&tree);
        tree.AddColumn(200);
    }
    // The tree is declared after the scroll view and so is destroyed first. Detaching it here
    // keeps the scroll view from holding a pointer to a destroyed tree.
    void TearDown() override { scroll.SetContent(nullptr); }
    // Rows "r0" .. "r<n-1>" at the top level.
    void AddFlatRows(int n)
    {
        // One digit names each row, so n should stay at 10 or below; an eleventh row would get the
        // character after '9'.
        for (int i = 0; i < n; ++i)
            tree.AppendRow(McRow(u"r" + std::u16string(1, static_cast<char16_t>(u'0' + i))));
        tree.LayoutRows();
    }
    ui::UI_ScrollView scroll;
    McTestTree tree;
};

TEST(McTreeGeometry, FirstColumnIndentsByLevel)
{
    struct Case {
        uint32_t flags;
        int depth;
        float x;
    };
    // With children allowed, x is 1 plus 20 for each level including the top one: depth 2 gives 1
    // + 3 * 20 = 61. With flags 0 there is no indent and x stays 1.
    for (const Case& c : {Case{1, 0, 21}, Case{1, 1, 41}, Case{1, 2, 61}, Case{0, 0, 1}}) {
        SCOPED_TRACE(c.depth);
        McTestTree tree(c.flags);
        tree.AddColumn(200);
        auto top = McRow(u"top");
        tree.AppendRow(top);
        UI_MultiColumnTreeRow* deepest = top.get();
        for (int d = 0; d < c.depth; ++d) {
            auto child = McRow(u"child");
            deepest->AppendChildRow(child);
            // Each parent is opened on the way down; the deepest row would otherwise sit inside a
            // closed row and have no place in the layout to check.
            tree.OpenRow(deepest);
            deepest = child.get();
        }
        tree.LayoutRows();
        const RectF r = deepest->GetCellRect(0);
        EXPECT_FLOAT_EQ(r.x, c.x);
        // The indent is taken from the width, so the right edge holds still: x 21 leaves 180, x 61
        // leaves 140.
        EXPECT_FLOAT_EQ(r.width, 200 - (c.x - 1));
        EXPECT_FLOAT_EQ(r.y, 19.0f * static_cast<float>(c.depth));
    }
}

TEST_F(McTreeFixture, OverIndentedRowHasNoWidthAndIsNeverFound)
{
    // A child's text would start at 41, past the 30 of the column. The width has to stop at 0, as
    // 30 less an indent of 40 would be negative.
    tree.SetColumnWidth(0, 30);
    auto top = McRow(u"a");
    auto child = McRow(u"b");
    top->AppendChildRow(child);
    tree.AppendRow(top);
    tree.OpenRow(top.get());
    tree.LayoutRows();
    EXPECT_FLOAT_EQ(child->GetCellRect(0).width, 0);
    // The point is level with the child's row, which starts at 19, yet finds nothing because that
    // cell has no width. The same x higher up hits the parent, whose cell starts at 21.
    EXPECT_EQ(tree.FindRowAt({25, 20}), nullptr);
    EXPECT_EQ(tree.FindRowAt({25, 2}), top.get());
}

TEST_F(McTreeFixture, RowBoundaryBelongsToLowerRowForHitsAndUpperForContextMenu)
{
    AddFlatRows(3);
    UI_MultiColumnTreeRow* r0 = tree.GetRow(0);
    UI_MultiColumnTreeRow* r1 = tree.GetRow(1);
    const float boundary = r1->GetCellRect(0).y;   // 19
    // The two lookups settle the shared edge differently: at y 19 a hit test answers the lower
    // row, the context menu the upper one. Code that mixes them would act on different rows for
    // the same point.
    EXPECT_EQ(tree.FindRowAt({50, boundary}), r1);
    EXPECT_EQ(tree.FindRowForContextMenu({50, boundary}), r0);
    EXPECT_EQ(tree.FindRowAt({50, boundary - 0.5f}), r0);
    EXPECT_EQ(tree.FindRowAt({10, 5}), nullptr);   // left of the indent
    EXPECT_EQ(tree.FindRowAt({50, 500}), nullptr);
    EXPECT_EQ(tree.FindRowForContextMenu({500, 5}), r0);   // x is not looked at
}

TEST_F(McTreeFixture, RowToIndexCountsTopLevelRowsOnly)
{
    AddFlatRows(2);
    auto child = McRow(u"child");
    tree.GetRow(1)->AppendChildRow(child);
    // The index counts among siblings at the top level. A nested row and a null row both give -1,
    // which DropReorderItem above takes as a request to append.
    EXPECT_EQ(tree.RowToIndex(tree.GetTopLevelRows()[1].get()), 1);
    EXPECT_EQ(tree.RowToIndex(child.get()), -1);
    EXPECT_EQ(tree.RowToIndex(nullptr), -1);
}

TEST(McOpenStatus, RowMovedAndRemovedMirrorTheModel)
{
    const std::vector<bool> base{true, false, false, true, false, true, false};
    struct Case {
        size_t from, to;
        std::vector<bool> expected;
    };
    // The target position is counted before the row is taken out. For 1 to 4 the flag leaves
    // position 1, the rest move up, and it goes in at 3; 2 to 3 therefore changes nothing, and 7,
    // the size, means the end.
    const std::vector<Case> cases{
        {2, 3, base},
        {5, 1, {true, true, false, false, true, false, false}},
        {1, 4, {true, false, true, false, false, true, false}},
        {0, 7, {false, false, true, false, true, false, true}},
        {9, 1, base},   // outside: nothing changes
        {1, 99, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        std::vector<bool> v = base;
        UI_MultiColumnTree_Kesto::UpdateOpenRowStatusRowMoved(v, c.from, c.to);
        EXPECT_EQ(v, c.expected);
    }
    // The list keeps its length: the removed flag closes up and a false is added at the end.
    // Removing the last flag, already false, gives the same list again, and removing position 1
    // gives six flags moved up plus a false.
    std::vector<bool> v = base;
    UI_MultiColumnTree_Kesto::UpdateOpenRowStatusRowRemoved(v, 6);
    EXPECT_EQ(v, base);
    UI_MultiColumnTree_Kesto::UpdateOpenRowStatusRowRemoved(v, 1);
    EXPECT_EQ(v, (std::vector<bool>{true, false, true, false, true, false, false}));
    // An empty list must stay empty and not gain the added false.
    std::vector<bool> empty;
    UI_MultiColumnTree_Kesto::UpdateOpenRowStatusRowRemoved(empty, 0);
    EXPECT_TRUE(empty.empty());
}

TEST_F(McTreeFixture, OpenStatusSurvivesARebuildAndAnyRowsLooksAtTheTopLevel)
{
    auto a = McRow(u"a");
    a->AppendChildRow(McRow(u"a1"));
    auto b = McRow(u"b");
    tree.AppendRow(a);
    tree.AppendRow(b);
    // A row without children does not count as open, so b leaves AnyRowsOpen false although it has
    // been opened.
    tree.OpenRow(b.get());   // open, but without children
    EXPECT_FALSE(tree.AnyRowsOpen());
    EXPECT_TRUE(tree.AnyRowsClosed());
    tree.OpenAllRows();
    EXPECT_TRUE(tree.AnyRowsOpen());
    std::vector<bool> status;
    // The flags run parent first, then its children: a, a1, b. The list is matched by position, so
    // restoring it needs the same rows in the same order.
    tree.GetOpenRowStatus(status);
    EXPECT_EQ(status, (std::vector<bool>{true, false, true}));
    tree.CloseAllRows();
    EXPECT_FALSE(b->IsOpen());
    // Restoring after everything was closed proves that the state comes from the saved list; a
    // opens again and all three rows count.
    tree.SetOpenRowStatus(status);
    EXPECT_TRUE(a->IsOpen());
    EXPECT_EQ(tree.CountRows(true), 3u);
}

TEST_F(McTreeFixture, EditingOpensOnceWritesBackAndKeepsARefusedValueOpen)
{
    AddFlatRows(2);
    UI_MultiColumnTreeRow* row = tree.GetRow(0);
    tree.EditCellOfRow(row, 0);
    // Without a provider of its own the tree supplies a text editor. The cast also shows which one
    // it is, so the later checks can tell whether it was replaced.
    auto* editor = dynamic_cast<UI_TreeCellTextEdit*>(tree.GetCellEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetText(), u"r0");
    EXPECT_EQ(editor->GetSelectionStart(), 0);
    EXPECT_TRUE(editor->UI_HasKeyboardFocus());
    // One edit at a time.
    tree.EditCellOfRow(tree.GetRow(1), 0);
    EXPECT_EQ(tree.GetCellEditor(), editor);
    EXPECT_EQ(tree.GetEditRow(), row);

    // SetCellString now answers false. The text has been offered, but the editor stays visible on
    // the same row so that the user can correct it.
    tree.acceptValues = false;
    editor->UI_UserEditedText(u"bad");
    editor->FinishInteractiveChange();
    EXPECT_EQ(tree.written.back(), u"bad");
    EXPECT_TRUE(editor->IsVisible());
    EXPECT_EQ(tree.GetEditRow(), row);

    tree.acceptValues = true;
    editor->UI_UserEditedText(u"good");
    // Return takes the same way as finishing the change: the value is written, the editor hides,
    // the edit row is cleared and the focus goes back to the tree.
    EXPECT_TRUE(editor->UI_DoPreKeyboardEvent(editor, ui::KeyboardEvent(ui::KeyboardEvent::kPress, 13, ui::kKeyReturn, false)));
    EXPECT_EQ(row->GetCellText(0), u"good");
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_EQ(tree.GetEditRow(), nullptr);
    EXPECT_TRUE(tree.UI_HasKeyboardFocus());
}

TEST_F(McTreeFixture, EscapeGivesUpAndAProviderMayRefuse)
{
    AddFlatRows(1);
    tree.EditCellOfRow(tree.GetRow(0), 0);
    auto* editor = dynamic_cast<UI_TreeCellTextEdit*>(tree.GetCellEditor());
    ASSERT_NE(editor, nullptr);
    editor->UI_UserEditedText(u"typed");
    // Escape ends the edit without offering the text at all, so written stays empty and the cell
    // keeps r0.
    editor->UI_DoPreKeyboardEvent(editor, ui::KeyboardEvent(ui::KeyboardEvent::kPress, 27, ui::kKeyEscape, false));
    EXPECT_EQ(tree.GetRow(0)->GetCellText(0), u"r0");
    EXPECT_EQ(tree.GetEditRow(), nullptr);
    EXPECT_TRUE(tree.written.empty());

    // A provider that returns no control stops the edit before it starts, and the editor left from
    // the first half must not be reported any more.
    struct Refusing : CellEditControlProvider {
        std::shared_ptr<UI_InteractiveControlView> GetEditControl(UI_MultiColumnTreeRow*, uint32_t) override { return nullptr; }
        std::u16string GetEditControlValue(UI_InteractiveControlView*) override { return {}; }
    } refusing;
    tree.m_cellEditControlProvider = &refusing;
    tree.EditCellOfRow(tree.GetRow(0), 0);
    EXPECT_EQ(tree.GetCellEditor(), nullptr);
    // The provider lives in this test's body while the tree belongs to the fixture, so the tree
    // must drop its pointer before the body ends.
    tree.m_cellEditControlProvider = nullptr;
}

TEST_F(McTreeFixture, F2OpensTheSelectedOrNameCellOnly)
{
    AddFlatRows(2);
    const ui::KeyboardEvent f2(ui::KeyboardEvent::kPress, 0, UI_MultiColumnTree_Kesto::kKeyF2, false);
    struct Case {
        int32_t nameColumn;
        int selectedCell;
        bool opens;
    };
    // With neither a name cell nor a selected cell there is nothing to edit and the key is passed
    // on. Either one alone is enough.
    for (const Case& c : {Case{-1, -1, false}, Case{0, -1, true}, Case{-1, 0, true}}) {
        SCOPED_TRACE(::testing::Message() << c.nameColumn << "/" << c.selectedCell);
        // Closes the edit of the round before. Since one edit runs at a time, an open one would
        // keep the next F2 from starting its own.
        tree.EndEditCellOfRow();
        tree.nameColumn = c.nameColumn;
        tree.SelectRow(tree.GetRow(1), true, true);
        tree.SetSelectedCell(c.selectedCell);
        // Opening an editor moves the focus into it, so each round gives it back to the tree
        // before the key is sent.
        tree.UI_GainKeyboardFocus();
        EXPECT_EQ(tree.UI_DoKeyboardEvent(&tree, f2), c.opens);
        EXPECT_EQ(tree.GetEditRow() == tree.GetRow(1), c.opens);
    }
}

TEST_F(McTreeFixture, EnterCallsTheCallbackOnKeyUpAndCharactersStopWhenAsked)
{
    AddFlatRows(1);
    int enters = 0;
    // The tree takes a shared function object. A release and a press together raise the count by
    // one, and neither is used up, so Enter can still reach others.
    tree.InstallNotifyEnterKeyPressedFunction(std::make_shared<std::function<void()>>([&] { ++enters; }));
    EXPECT_FALSE(tree.UI_DoKeyboardEvent(&tree, ui::KeyboardEvent(ui::KeyboardEvent::kRelease, 13, ui::kKeyReturn, false)));
    EXPECT_FALSE(tree.UI_DoKeyboardEvent(&tree, ui::KeyboardEvent(ui::KeyboardEvent::kPress, 13, ui::kKeyReturn, false)));
    EXPECT_EQ(enters, 1);
    const ui::KeyboardEvent typed(ui::KeyboardEvent::kChar, u'x', 0, true);
    EXPECT_FALSE(tree.UI_DoKeyboardEvent(&tree, typed));
    // The flag changes only what is returned: with it a typed character is used up, without it the
    // same event passes on.
    McTestTree swallowing(UI_MultiColumnTree::kAllowChildren | UI_MultiColumnTree::kSwallowCharacters);
    EXPECT_TRUE(swallowing.UI_DoKeyboardEvent(&swallowing, typed));
}

// ----- Drag reordering.

// Records the outgoing drag of a reorder.
struct McRecordedDrag {
    std::string mime;
    std::vector<uint8_t> bytes;
    // Stays at -1 until a drag is really started, so it also tells that none was.
    int allowed = -1;
};

class McDragRecorder {
public:
    McDragRecorder()
    {
        // Swaps the factory that reorder drags are made with and keeps the old one for the
        // destructor. The lambda holds this, so the recorder has to stay in place and alive until
        // the factory is put back.
        m_previous = SetDragFactory([this](const ui::MouseEvent&) {
            struct Drag : OutgoingDrag {
                McRecordedDrag* out;
                void PutAsBytes(const std::string& m, const std::vector<uint8_t>& b) override { out->mime = m; out->bytes = b; }
                void SetDragImage(const drawbot::BufferImageP&, PointF) override {}
                // Ends at once with the allowed operation as the answer, as if a target had taken
                // it. No drop is delivered, so the cases pass the recorded bytes to the tree
                // themselves.
                int DoDragAndDrop(int allowed) override { out->allowed = allowed; return allowed; }
            };
            auto drag = std::make_unique<Drag>();
            drag->out = &recorded;
            return drag;
        });
    }
    ~McDragRecorder() { SetDragFactory(std::move(m_previous)); }
    McRecordedDrag recorded;

private:
    DragFactory m_previous;
};

// The drop data of a drag at a point of the scroll view.
DropSupportData McDropAt(const DragData& data, PointF point)
{
    // The result keeps the address of the drag data, so the data must outlive it; a temporary
    // passed here would leave a dangling pointer.
    DropSupportData drop;
    drop.position = point;
    drop.dragData = &data;
    return drop;
}

TEST_F(McTreeFixture, ReorderDragCarriesOnlyTheFirstSelectedRow)
{
    AddFlatRows(4);
    McDragRecorder recorder;
    // The last argument is false so that each row joins the selection instead of replacing it.
    for (size_t i : {1u, 2u, 3u})
        tree.SelectRow(tree.GetRow(i), true, false);
    tree.DoDragReorderDragAndDrop(u"McScene", ui::MouseEvent(3, 1, 1, {30, 30}, 0));
    EXPECT_EQ(recorder.recorded.allowed, kDropOperationMove);
    EXPECT_EQ(recorder.recorded.mime, tree.GetDragReorderMimeType());
    // Three rows are selected, yet the payload leads back to row 1 alone, the topmost of them.
    EXPECT_EQ(tree.ResolveReorderPayload(recorder.recorded.bytes), tree.GetRow(1));
}

TEST_F(McTreeFixture, DropMovesTheRowBeforeTheTargetOrToTheEnd)
{
    AddFlatRows(4);
    McDragRecorder recorder;
    tree.SelectRow(tree.GetRow(0), true, true);
    tree.DoDragReorderDragAndDrop(u"McScene", ui::MouseEvent(3, 1, 1, {30, 5}, 0));
    MemoryDragData data;
    data.Put(recorder.recorded.mime, recorder.recorded.bytes);
    struct Case {
        PointF point;
        std::u16string expectedOrder;
    };
    // Row tops are 0, 19, 38, 57; the probe is half a row lower and right.
    // A probe left of the indent or right of column 0 finds no row: the
    // row goes to the end.
    for (const Case& c : {Case{{30, 45}, u"r1 r0 r2 r3"}, Case{{215, 20}, u"r1 r2 r3 r0"}, Case{{5, 20}, u"r1 r2 r3 r0"},
                          Case{{30, 95}, u"r1 r2 r3 r0"}}) {
        SCOPED_TRACE(c.point.x);
        // The dragged row is "r0" wherever it went.
        std::vector<uint8_t> payload;
        // Finds the row by its text, as its position depends on the drop. The payload is rebuilt
        // from the row itself, which is removed and inserted again between rounds.
        for (size_t i = 0; i < 4; ++i)
            if (tree.GetRow(i)->GetCellText(0) == u"r0")
                payload = UI_MultiColumnTree_Kesto::ReorderPayloadOf(*tree.GetRow(i));
        data.Put(recorder.recorded.mime, payload);
        // With the probe 9 lower, y 45 is tested at 54, inside r2, so r0 lands before it. For x 5
        // the probe is at 14, short of the indent at 21, and for x 215 it is past 200.
        DropSupportData over = McDropAt(data, c.point);
        EXPECT_TRUE(tree.DragReorderSupport(kDropDraggedOver, &over));
        EXPECT_TRUE(over.accept);
        EXPECT_EQ(over.dropOperation, kDropOperationMove);
        EXPECT_TRUE(tree.IsReorderFeedbackVisible());
        // A fresh record for the drop, since the drag-over call has already written its answer
        // into the other one.
        DropSupportData drop = McDropAt(data, c.point);
        tree.DragReorderSupport(kDropDropped, &drop);
        std::u16string order;
        for (const auto& row : tree.GetTopLevelRows())
            order += (order.empty() ? u"" : u" ") + row->GetCellText(0);
        // The drop also has to end the drag: the feedback goes and the autoscroll timer stops
        // without a separate leave message.
        EXPECT_EQ(order, c.expectedOrder);
        EXPECT_FALSE(tree.IsReorderFeedbackVisible());
        EXPECT_FALSE(tree.IsAutoScrollTimerRunning());
        // Back to r0 r1 r2 r3.
        auto first = tree.GetTopLevelRows();
        // Walks a copy of the top-level list, since removing and inserting would change the list
        // itself in mid-loop. The copy's entry also keeps the row alive while it is out of the
        // tree.
        for (const auto& row : first)
            if (row->GetCellText(0) == u"r0") {
                tree.RemoveRow(row.get());
                tree.InsertRow(0, row);
            }
        tree.LayoutRows();
    }
}

TEST_F(McTreeFixture, ForeignStaleOrMalformedPayloadsReorderNothing)
{
    AddFlatRows(3);
    McDragRecorder recorder;
    tree.SelectRow(tree.GetRow(0), true, true);
    // Run just to learn the right type name, so each payload below fails by its bytes and not by
    // its type.
    tree.DoDragReorderDragAndDrop(u"McScene", ui::MouseEvent(3, 1, 1, {30, 5}, 0));
    McTestTree other;
    other.AddColumn(100);
    auto foreign = McRow(u"foreign");
    other.AppendRow(foreign);
    auto stale = McRow(u"stale");
    // First a row of another tree, then a row that is in no tree, then bytes that are no payload,
    // of lengths 8, 7, 9 and 0.
    const std::vector<std::vector<uint8_t>> payloads{
        UI_MultiColumnTree_Kesto::ReorderPayloadOf(*foreign),
        UI_MultiColumnTree_Kesto::ReorderPayloadOf(*stale),
        std::vector<uint8_t>(8, 0),
        std::vector<uint8_t>(7, 1),
        std::vector<uint8_t>(9, 1),
        {},
    };
    for (const auto& payload : payloads) {
        SCOPED_TRACE(payload.size());
        MemoryDragData data;
        data.Put(recorder.recorded.mime, payload);
        DropSupportData drop = McDropAt(data, {30, 5});
        // The tree still reports the drop as handled; that nothing moved is seen from the empty
        // drops list.
        EXPECT_TRUE(tree.DragReorderSupport(kDropDropped, &drop));
    }
    EXPECT_TRUE(tree.drops.empty());
    // A drag without the reorder type is refused.
    MemoryDragData text;
    text.Put("text/plain", {'h', 'i'});
    DropSupportData over = McDropAt(text, {30, 5});
    tree.DragReorderSupport(kDropDraggedOver, &over);
    EXPECT_FALSE(over.accept);
    EXPECT_EQ(over.dropOperation, kDropOperationNone);
    EXPECT_FALSE(tree.IsReorderFeedbackVisible());
    // Leaving carries no drop data, so the tree has to accept a null record here.
    tree.DragReorderSupport(kDropLeft, nullptr);
}

TEST_F(McTreeFixture, InsertionLineSitsTwoPixelsLowerOverTheFirstRow)
{
    AddFlatRows(3);
    McDragRecorder recorder;
    tree.SelectRow(tree.GetRow(2), true, true);
    tree.DoDragReorderDragAndDrop(u"McScene", ui::MouseEvent(3, 1, 1, {30, 5}, 0));
    MemoryDragData data;
    data.Put(recorder.recorded.mime, recorder.recorded.bytes);
    struct Case {
        float dragY;
        size_t drawnRow;
        float lineY;
    };
    // Over row 0 (target row 0): its top + 2; over row 1: its top; below
    // the last row: under the last top-level row.
    for (const Case& c : {Case{-5, 0, 2}, Case{14, 1, 19}, Case{90, 2, 38 + 18}}) {
        SCOPED_TRACE(c.dragY);
        DropSupportData over = McDropAt(data, {30, c.dragY});
        tree.DragReorderSupport(kDropDraggedOver, &over);
        RecordingDrawbot drawbot;
        // Feedback is drawn row by row, as in painting. All rows are offered and the tree decides
        // which of them carries the line.
        for (size_t i = 0; i < 3; ++i) {
            UI_MultiColumnTreeRow* row = tree.GetRow(i);
            tree.DrawDragReorderFeedback(drawbot, row, row->GetCellRect(0));
        }
        const auto lines = drawbot.Of(DrawCall::kLine);
        // The ellipse's outline falls back to four lines, then the line.
        ASSERT_FALSE(lines.empty());
        EXPECT_FLOAT_EQ(lines.back().rect.top, c.lineY);
        EXPECT_FLOAT_EQ(lines.back().rect.left, 21 - 3 + 2);
        (void)c.drawnRow;
    }
    tree.DragReorderSupport(kDropLeft, nullptr);
}

TEST_F(McTreeFixture, DropIntoHighlightAndSaveSelectionDotSitWhereTheRowsNeedThem)
{
    // Without rounded shapes the surface draws their rectangles.
    RecordingDrawbot drawbot;
    tree.DrawDragHiliteRect(drawbot, {30, 19, 100, 18});
    tree.DrawSaveSelectionDot(drawbot, {30, 19});
    const auto fills = drawbot.Of(DrawCall::kFill);
    const auto outlines = drawbot.Of(DrawCall::kRect);
    ASSERT_EQ(fills.size(), 2u);
    ASSERT_EQ(outlines.size(), 2u);
    // The fill reaches 4 left of the row and 1 above and below it: 30 becomes 26, and 19 to 37
    // becomes 18 to 38. The outline is 2 wide and starts one further in, at 27.
    EXPECT_FLOAT_EQ(fills[0].rect.left, 26);
    EXPECT_FLOAT_EQ(fills[0].rect.top, 18);
    EXPECT_FLOAT_EQ(fills[0].rect.bottom, 38);
    EXPECT_FLOAT_EQ(fills[0].color.alpha, 0.25f);
    EXPECT_FLOAT_EQ(outlines[0].rect.left, 27);
    EXPECT_FLOAT_EQ(outlines[0].rect.right, 27 + 98);
    EXPECT_FLOAT_EQ(outlines[0].width, 2);
    // The dot goes left of the given point: 10 back and 5 down from (30, 19), and 5 wide, giving
    // 20 to 25 from y 24.
    EXPECT_FLOAT_EQ(fills[1].rect.left, 20);
    EXPECT_FLOAT_EQ(fills[1].rect.top, 24);
    EXPECT_FLOAT_EQ(fills[1].rect.right, 25);
}

TEST_F(McTreeFixture, AutoscrollStepsByTheDepthIntoTheBand)
{
    // Thirty rows are about 570 high against a view of 100, so from 200 there is room to scroll
    // either way and no step is cut short.
    for (int i = 0; i < 30; ++i)
        tree.AppendRow(McRow(u"row"));
    tree.LayoutRows();
    struct Case {
        PointF point;
        float startY;
        float expectedY;
    };
    // The bands are 20 deep at the top and bottom of the view. The step is the depth into the band
    // but at least 5: y 3 is 17 deep and gives 17, y 19 is 1 deep and gives 5, y 20 is outside. At
    // the bottom 97 - 80 is 17.
    const std::vector<Case> cases{
        {{100, 3}, 200, 200 - 17},
        {{100, 19}, 200, 200 - 5},
        {{100, 20}, 200, 200},
        {{100, 50}, 200, 200},
        {{100, 97}, 200, 200 + 17},
        {{100, 81}, 200, 200 + 5},
        {{100, 120}, 200, 200},   // outside the tree
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.y);
        scroll.ScrollTo({0, c.startY});
        tree.HandleAutoScrollDrag(c.point);
        EXPECT_FLOAT_EQ(scroll.GetScrollPosition().y, c.expectedY);
    }
    // The timer runs while the drag is over the tree and scrolls each tick.
    McDragRecorder recorder;
    // Holds no reorder type, yet entering still starts the timer, so scrolling does not depend on
    // what is dragged.
    MemoryDragData nothing;
    DropSupportData over = McDropAt(nothing, {100, 3});
    scroll.ScrollTo({0, 200});
    tree.DragReorderSupport(kDropEntered, &over);
    EXPECT_TRUE(tree.IsAutoScrollTimerRunning());
    EXPECT_DOUBLE_EQ(tree.UI_GetTimerInterval(tree.GetAutoScrollTimerID()), 0.05);
    // A tick carries no position; it scrolls by the point given on entering, 17 up from 200 to
    // 183.
    EXPECT_TRUE(tree.UI_DoTimerNotify(tree.GetAutoScrollTimerID()));
    // Another timer's id must be answered with false and must not scroll, which the position check
    // below confirms.
    EXPECT_FALSE(tree.UI_DoTimerNotify(tree.GetAutoScrollTimerID() + 1000));
    EXPECT_FLOAT_EQ(scroll.GetScrollPosition().y, 183);
    tree.DragReorderSupport(kDropLeft, &over);
    EXPECT_FALSE(tree.IsAutoScrollTimerRunning());
    // A negative interval is the answer for a timer that is not running.
    EXPECT_LT(tree.UI_GetTimerInterval(tree.GetAutoScrollTimerID()), 0);
}

TEST_F(McTreeFixture, CellStringsDrawInTheTreeFontAndEmptyTextDrawsNothing)
{
    RecordingDrawbot drawbot;
    tree.DrawCellString(drawbot, {10, 0, 100, 18}, u"");
    EXPECT_TRUE(drawbot.Of(DrawCall::kText).empty());
    tree.DrawCellString(drawbot, {10, 0, 100, 18}, u"Layer 1");
    const auto texts = drawbot.Of(DrawCall::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Layer 1");
    // The text starts 5 inside the cell, 10 + 5, and its recorded height lies in the lower half of
    // the 18.
    EXPECT_FLOAT_EQ(texts[0].rect.left, 15);
    EXPECT_GT(texts[0].rect.top, 9);
    EXPECT_LT(texts[0].rect.top, 18);
    // Measuring works without a surface, so columns can be sized before anything is drawn.
    EXPECT_GT(tree.MeasureCellString(nullptr, u"Layer 1"), 0);
    EXPECT_EQ(tree.MeasureCellString(nullptr, u""), 0);
}

TEST_F(McTreeFixture, ContextClickSelectsTheRowOrClearsTheSelection)
{
    AddFlatRows(3);
    tree.SelectRow(tree.GetRow(0), true, true);
    // y 25 lies in row 1, which replaces the selected row 0. y 90 is below the third row, which
    // ends before 57, and clears the selection.
    tree.SelectBeforeContextMenu({50, 25});
    EXPECT_EQ(tree.GetSelectedRows(), (std::vector<UI_MultiColumnTreeRow*>{tree.GetRow(1)}));
    tree.SelectBeforeContextMenu({50, 90});
    EXPECT_TRUE(tree.GetSelectedRows().empty());
}

TEST_F(McTreeFixture, RevealOpensEveryAncestor)
{
    auto a = McRow(u"a");
    auto b = McRow(u"b");
    auto c = McRow(u"c");
    a->AppendChildRow(b);
    b->AppendChildRow(c);
    tree.AppendRow(a);
    // Opens the rows above c but leaves c itself closed; one call has to reach both levels. A null
    // row is accepted and ignored.
    tree.RevealRow(c.get());
    EXPECT_TRUE(a->IsOpen());
    EXPECT_TRUE(b->IsOpen());
    EXPECT_FALSE(c->IsOpen());
    EXPECT_EQ(tree.CountRows(true), 3u);
    tree.RevealRow(nullptr);
}

// Rows that report the user's actions on them.
class ActionReportingTree : public UI_MultiColumnTree_Kesto {
public:
    ActionReportingTree() : UI_MultiColumnTree_Kesto(1, 18) {}
    void NotifyOfRowDoubleClicked(UI_MultiColumnTreeRow* row, PointF, uint8_t, int clicks) override
    {
        heard.push_back("double " + std::to_string(clicks) + " " + Name(row));
        // Taken inside the hook, so a case can tell what was selected at the moment of the report
        // and not just afterwards.
        selectedAtDoubleClick = GetSelectedRows();
    }
    bool NotifyOfRowContextMenu(UI_MultiColumnTreeRow* row, PointF) override
    {
        heard.push_back("menu " + Name(row));
        return true;
    }
    void NotifyOfRowOpenChanged(UI_MultiColumnTreeRow* row, bool open) override
    {
        heard.push_back(std::string(open ? "open " : "close ") + Name(row));
    }
    static std::string Name(const UI_MultiColumnTreeRow* row)
    {
        const std::u16string& t = row->GetCellText(0);
        // Narrows each character to one byte, which is enough for the plain ASCII names used here.
        return std::string(t.begin(), t.end());
    }
    std::vector<std::string> heard;
    std::vector<UI_MultiColumnTreeRow*> selectedAtDoubleClick;
};

UI_MultiColumnTreeRowP ActionReportingRow(const char16_t* name)
{
    auto row = std::make_shared<UI_MultiColumnTreeRow>();
    row->SetCellText(0, name);
    return row;
}

TEST(MultiColumnTreeActions, ClicksTriangleAndKeysReachTheHooks)
{
    ActionReportingTree tree;
    tree.AddColumn(200);
    auto folder = ActionReportingRow(u"folder");
    folder->AppendChildRow(ActionReportingRow(u"child"));
    tree.AppendRow(folder);
    tree.AppendRow(ActionReportingRow(u"loose"));
    tree.LayoutRows();
    const RectF cell = folder->GetCellRect(0);
    using ui::MouseEvent;
    const PointF onText{cell.x + 10, cell.y + 5};
    // The events build up in order: a single click is not heard, the press with count 2 is the
    // double click, and button 2 asks for the menu.
    tree.UI_DoMouseEvent(&tree, MouseEvent(MouseEvent::kPress, 1, 1, onText, 0));
    tree.UI_DoMouseEvent(&tree, MouseEvent(MouseEvent::kRelease, 1, 1, onText, 0));
    tree.UI_DoMouseEvent(&tree, MouseEvent(MouseEvent::kPress, 1, 2, onText, 0));
    tree.UI_DoMouseEvent(&tree, MouseEvent(MouseEvent::kPress, 2, 1, onText, 0));
    // Ten left of the text is x 11, inside the indent, where the triangle is; the press opens the
    // folder.
    tree.UI_DoMouseEvent(&tree, MouseEvent(MouseEvent::kPress, 1, 1, {cell.x - 10, cell.y + 5}, 0));
    tree.SelectRow(folder.get(), true, true);
    // The first Left closes the open folder. The second finds it closed and at the top level, so
    // nothing more is heard, which the exact list below checks.
    tree.UI_DoKeyboardEvent(&tree, ui::KeyboardEvent(ui::KeyboardEvent::kPress, 0, ui::kKeyLeft, false));
    tree.UI_DoKeyboardEvent(&tree, ui::KeyboardEvent(ui::KeyboardEvent::kPress, 0, ui::kKeyLeft, false));
    EXPECT_EQ(tree.heard, (std::vector<std::string>{"double 2 folder", "menu folder", "open folder", "close folder"}));
}

// A double click whose first press went elsewhere (it closed a popup's
// list over the tree) is reported on the row it hits, selected by then.
TEST(MultiColumnTreeActions, ADoubleClickAloneSelectsTheRowItHits)
{
    ActionReportingTree tree;
    tree.AddColumn(200);
    auto a = ActionReportingRow(u"a");
    auto b = ActionReportingRow(u"b");
    tree.AppendRow(a);
    tree.AppendRow(b);
    tree.LayoutRows();
    tree.SelectRow(a.get(), true, true);
    const RectF cell = b->GetCellRect(0);
    using ui::MouseEvent;
    // Sent with count 2 and no press before it, while a is selected. The tree has to select b
    // before it calls the hook.
    tree.UI_DoMouseEvent(&tree, MouseEvent(MouseEvent::kPress, 1, 2, {cell.x + 10, cell.y + 5}, 0));
    EXPECT_EQ(tree.heard, (std::vector<std::string>{"double 2 b"}));
    EXPECT_EQ(tree.selectedAtDoubleClick, (std::vector<UI_MultiColumnTreeRow*>{b.get()}));
    // On a selected row the selection stays as it is.
    tree.SelectRow(a.get(), true, false);
    const RectF onA = a->GetCellRect(0);
    tree.UI_DoMouseEvent(&tree, MouseEvent(MouseEvent::kPress, 1, 2, {onA.x + 10, onA.y + 5}, 0));
    // Both rows were selected before the double click on a, so the hook must see both, in row
    // order.
    EXPECT_EQ(tree.selectedAtDoubleClick, (std::vector<UI_MultiColumnTreeRow*>{a.get(), b.get()}));
}

TEST(MultiColumnTreeHeader, IdsOrderWidthsAndAStableSort)
{
    UI_MultiColumnTree_Kesto tree(1, 18);
    tree.AddColumn(100);
    tree.AddColumn(50);
    UI_MultiColumnTreeHeaderRow* header = tree.CreateHeaderRow();
    ASSERT_EQ(header, tree.CreateHeaderRow());
    // Added after the header was made, so the header has to pick up later columns too.
    tree.AddColumn(25);
    ASSERT_EQ(header->GetNumberOfColumns(), 3u);
    // These are ids, which stay with their columns when the order changes. 0 is the answer for a
    // position past the end, so it cannot be used as a column.
    const uint32_t a = header->GetColumnAt(0), b = header->GetColumnAt(1), c = header->GetColumnAt(2);
    EXPECT_EQ(header->GetColumnAt(3), 0u);
    EXPECT_EQ(header->GetIndexOfColumn(999), -1);
    header->MoveColumn(c, 0);
    EXPECT_EQ(header->GetColumnAt(0), c);
    EXPECT_EQ(header->GetColumnAt(1), a);
    EXPECT_EQ(header->GetColumnAt(2), b);
    // The tree counts by position and the header by id: position 0 is now the moved column of 25,
    // while the id a still gives 100.
    EXPECT_EQ(tree.GetColumnWidth(0), 25);
    EXPECT_EQ(header->GetColumnWidth(a), 100);
    header->MoveColumn(c, 99);  // beyond the end: the last position
    EXPECT_EQ(header->GetColumnAt(2), c);

    // Rows equal under the order keep their order; children sort within
    // their parent.
    const char16_t* names[] = {u"b1", u"a1", u"b2", u"a2"};
    for (const char16_t* name : names)
        tree.AppendRow(ActionReportingRow(name));
    auto parent = tree.GetTopLevelRows().front();
    parent->AppendChildRow(ActionReportingRow(u"z"));
    parent->AppendChildRow(ActionReportingRow(u"y"));
    // Compares first letters only, so b1 and b2 count as equal and just a stable sort keeps them
    // in the order they were added.
    tree.SortRows([](UI_MultiColumnTreeRow* x, UI_MultiColumnTreeRow* y) {
        return x->GetCellText(0)[0] < y->GetCellText(0)[0];
    });
    std::vector<std::string> order;
    // Counting with false takes in the children of closed rows, and GetRow numbers them too. That
    // is how y and z show up under b1, which was never opened.
    for (size_t i = 0; i < tree.CountRows(false); ++i)
        order.push_back(ActionReportingTree::Name(tree.GetRow(i)));
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2", "b1", "y", "z", "b2"}));
}

// Moving columns by the user is off unless allowed; the header row, made
// before or after, follows the tree.
TEST(MultiColumnTreeHeader, ColumnMovingByTheUserFollowsTheTree)
{
    // In one round the header exists before the setting changes and has to be told; in the other
    // it is made afterwards and has to take the setting over from the tree.
    for (const bool headerFirst : {false, true}) {
        SCOPED_TRACE(headerFirst);
        UI_MultiColumnTree_Kesto tree(1, 18);
        tree.AddColumn(100);
        if (headerFirst)
            tree.CreateHeaderRow();
        EXPECT_FALSE(tree.IsColumnMovingByUserAllowed());
        tree.SetAllowColumnMovingByUser(true, true);
        EXPECT_TRUE(tree.CreateHeaderRow()->IsUserColumnMoveAllowed());
        // By now the header exists in both rounds, so switching off has to reach it there.
        tree.SetAllowColumnMovingByUser(false, false);
        EXPECT_FALSE(tree.IsColumnMovingByUserAllowed());
        EXPECT_FALSE(tree.GetHeaderRow()->IsUserColumnMoveAllowed());
    }
}

} // namespace
} // namespace nubraui::controls
