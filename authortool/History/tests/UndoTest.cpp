/*
 * Tests recording, undo and redo with small stand-alone objects on a FakePage. An object's
 * SaveUndo adds an item with its present state to CUndoTransaction::theUndo, and the item's Apply
 * saves the object again before putting the old state back, which is what makes an undo redoable.
 * Saves therefore have to come before the change and inside an open transaction. Other tests cover
 * list trimming, block nesting, usage events and the recording switch, all of which involve static
 * state that a test must leave as it found it.
 */
#include "History/Undo.h"

#include "FakePage.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A value that records every save, however often it is saved.
struct Value {
    int v = 0;
    void SaveUndo();
};

class ValueItem : public CUndoItem
{
public:
    ValueItem(Value* target, int saved) : m_target(target), m_saved(saved) {}
    void Apply() override
    {
        // Saves the present value into the replay's transaction first. After the assignment below
        // it would be lost, and redo could not bring it back.
        m_target->SaveUndo();
        m_target->v = m_saved;
    }

private:
    Value* m_target;
    int m_saved;
};

void Value::SaveUndo()
{
    // Outside a transaction, or with recording off, the change goes unrecorded. There is no check
    // for an earlier save, so two calls add two items.
    if (CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
        CUndoTransaction::theUndo->AddItem(new ValueItem(this, v));
}

// A drawing and its matrix as a shape object keeps them: the first save of a
// transaction opens an undo record of the drawing and keeps the matrix.
class ShapeHolder
{
public:
    ShapeHolder() { ShapeInit(&shape, nullptr); }
    ~ShapeHolder() { ShapeFree(&shape); }

    void SaveUndo();
    // Closes the drawing's current edit.
    void EndEdit()
    {
        SRECT r;
        ShapeCalcUpdate(&shape, &r);
    }

    SHAPE shape;
    MATRIX matrix = {fixed1, 0, 0, fixed1, 0, 0};
    int savedIn = 0;   // id of the transaction that holds the last save
};

class ShapeItem : public CUndoItem
{
public:
    // Must be built while a transaction is open, since theUndo is read without a check. The matrix
    // is copied at once; the edges are not, as the record collects them when they are changed
    // later.
    explicit ShapeItem(ShapeHolder* holder) : m_holder(holder), m_matrix(holder->matrix)
    {
        ShapeUndoInit(&m_record, &holder->shape);
        // An item made during an undo replay (kind 1) ends up on the redo list, and its record is
        // marked so.
        m_record.redoSide = CUndoTransaction::theUndo->m_kind == 1 ? 1 : 0;
    }
    ~ShapeItem() override { ShapeUndoFree(&m_record); }

    void Apply() override
    {
        // The order matters. The save gives the replay its own record before any edge is put back,
        // applying the record then changes the drawing, and EndEdit closes that edit before the
        // matrix is restored.
        m_holder->SaveUndo();
        ShapeUndoApply(&m_record);
        m_holder->EndEdit();
        m_holder->matrix = m_matrix;
    }

private:
    ShapeHolder* m_holder;
    SHAPE_UNDO m_record;
    MATRIX m_matrix;
};

// Adds one item per transaction: the id of the open one is remembered and a second call returns
// early. An undo or redo replay has a new id, so the holder is saved again there.
void ShapeHolder::SaveUndo()
{
    CUndoTransaction* t = CUndoTransaction::theUndo;
    if (!t || CUndoTransaction::m_undoDisabled || savedIn == t->m_id)
        return;
    savedIn = t->m_id;
    t->AddItem(new ShapeItem(this));
}

CURVE Line(SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2)
{
    SPOINT a = {x1, y1};
    SPOINT b = {x2, y2};
    CURVE c;
    CurveSetLine(&a, &b, &c);
    return c;
}

// Describes the edges by ends, fills and line style, so drawings can be compared without relying
// on edge addresses or on the order of the tree. A multiset keeps equal edges apart, so a doubled
// edge would be noticed.
std::multiset<std::string> Edges(SHAPE* shape)
{
    std::multiset<std::string> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        out.insert(std::to_string(e->curve.anchor1.x) + "," + std::to_string(e->curve.anchor1.y) + "-" +
                   std::to_string(e->curve.anchor2.x) + "," + std::to_string(e->curve.anchor2.y) + " f" +
                   std::to_string(e->half[0].fill) + "/" + std::to_string(e->half[1].fill) + " l" +
                   std::to_string(e->line));
    }
    return out;
}

// Gives the edge to the shape and returns it for later changes. The tests place their lines apart
// from one another, so that none is split when merged in.
SHAPE_EDGE* AddEdge(SHAPE* shape, const CURVE& c, uint16_t fill)
{
    SHAPE_EDGE* e = nullptr;
    EXPECT_EQ(ShapeEdgeCreate(&c, &e), 0);
    e->half[0].fill = fill;
    EXPECT_EQ(ShapeMergeSplitEdge(shape, e), 0);
    return e;
}

// Compares exactly, without tolerance, because undo puts back a stored copy and computes nothing.
bool SameMatrix(const MATRIX& a, const MATRIX& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

class UndoTest : public testing::Test
{
protected:
    // The open transaction and the current block are static, so one left behind would reach into
    // the next test.
    void TearDown() override
    {
        EXPECT_EQ(CUndoTransaction::theUndo, nullptr);
        EXPECT_EQ(TransactionBlock::GetCurrentTransBlock(), nullptr);
    }
    FakePage page;
};

} // namespace

// The shape object's undo at the level of the drawing and its undo record:
// one step changes 40 edges (two blocks of the record) and the matrix.
TEST_F(UndoTest, UndoRestoresEdgesAndMatrixAndRedoTheEditedOnes)
{
    ShapeHolder holder;
    std::vector<SHAPE_EDGE*> edges;
    // Edge i runs from x = i * 2560 to i * 2560 + 1280, which leaves a gap of 1280 before the
    // next. Fill i + 1 makes each one distinct.
    for (int i = 0; i < 40; ++i)
        edges.push_back(AddEdge(&holder.shape, Line(i * 2560, 0, i * 2560 + 1280, 1280), static_cast<uint16_t>(i + 1)));
    holder.EndEdit();
    const auto before = Edges(&holder.shape);
    const MATRIX matrixBefore = holder.matrix;

    {
        TransactionBlock block(page.Page());
        TransactionBlock::GetCurrentTransBlock()->BeginTransaction(256, TransactionDescriptor(15));
        holder.SaveUndo();
        holder.SaveUndo();   // once per transaction
        for (SHAPE_EDGE* e : edges) {
            // Announces the edge before the line style is set, so the record can keep the old
            // style.
            ShapeEdgeChange(&holder.shape, e);
            e->line = 3;
        }
        holder.matrix.tx = 400;
        holder.matrix.a = 2 * fixed1;
        holder.EndEdit();
        TransactionBlock::GetCurrentTransBlock()->EndTransaction();
    }
    const auto after = Edges(&holder.shape);
    const MATRIX matrixAfter = holder.matrix;
    // If the edit had changed nothing, the comparisons after undo and redo would prove nothing.
    ASSERT_NE(before, after);
    ASSERT_EQ(page.UndoCount(), 1);
    int items = 0;
    for (CUndoItem* i = page.undoList->m_items; i; i = i->m_next)
        ++items;
    EXPECT_EQ(items, 1);

    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(Edges(&holder.shape), before);
    EXPECT_TRUE(SameMatrix(holder.matrix, matrixBefore));
    EXPECT_EQ(page.RedoCount(), 1);

    ASSERT_TRUE(page.Redo());
    EXPECT_EQ(Edges(&holder.shape), after);
    EXPECT_TRUE(SameMatrix(holder.matrix, matrixAfter));

    // This undo replays the item that the redo recorded, not the one from the original edit.
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(Edges(&holder.shape), before);
}

// The new edges have no earlier state to restore, so undo must take them out: four edges go back
// to the first two.
TEST_F(UndoTest, AnEditThatOnlyAddsEdgesSavesNothingAndUndoRemovesThem)
{
    ShapeHolder holder;
    AddEdge(&holder.shape, Line(0, 0, 2560, 0), 1);
    AddEdge(&holder.shape, Line(0, 2560, 2560, 2560), 2);
    holder.EndEdit();
    const auto before = Edges(&holder.shape);
    {
        TransactionBlock block(page.Page());
        block.BeginTransaction(256, TransactionDescriptor(148));
        holder.SaveUndo();
        AddEdge(&holder.shape, Line(0, 5120, 2560, 5120), 3);
        AddEdge(&holder.shape, Line(0, 7680, 2560, 7680), 4);
        holder.EndEdit();
        block.EndTransaction();
    }
    EXPECT_EQ(Edges(&holder.shape).size(), 4u);
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(Edges(&holder.shape), before);
}

// The step holds the values 1 and 2, and 1 must be applied last. Undo saves 3 and sets 2, then
// saves 2 and sets 1. Redo walks the same way back and ends at 3.
TEST_F(UndoTest, AnObjectSavedTwiceEndsInItsFirstSavedState)
{
    Value value;
    value.v = 1;
    {
        TransactionBlock block(page.Page());
        block.BeginTransaction(256, TransactionDescriptor(30));
        value.SaveUndo();
        value.v = 2;
        value.SaveUndo();
        value.v = 3;
        block.EndTransaction();
    }
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(value.v, 1);
    ASSERT_TRUE(page.Redo());
    EXPECT_EQ(value.v, 3);
}

// Whether a transaction without items counts as empty depends on its edit type: 23, 38 and 277 do
// not, 22 does until it has an item. A page may drop an empty step, so this decides which ones
// stay in the history.
TEST_F(UndoTest, EmptyCopyStaysAndEmptyCutGoes)
{
    CUndoTransaction copy(nullptr), cut(nullptr), enter(nullptr), ksa(nullptr);
    copy.m_descriptor = TransactionDescriptor(23);
    cut.m_descriptor = TransactionDescriptor(22);
    enter.m_descriptor = TransactionDescriptor(38);
    ksa.m_descriptor = TransactionDescriptor(277);
    EXPECT_FALSE(copy.IsEmpty());
    EXPECT_TRUE(cut.IsEmpty());
    EXPECT_FALSE(enter.IsEmpty());
    EXPECT_FALSE(ksa.IsEmpty());
    Value v;
    cut.AddItem(new ValueItem(&v, 0));
    EXPECT_FALSE(cut.IsEmpty());
}

namespace {

// A list newest first of transactions of the given edit types.
CUndoTransaction* MakeList(std::initializer_list<EDIT_TYPE> newestFirst, std::vector<int>* ids)
{
    CUndoTransaction* newest = nullptr;
    CUndoTransaction* last = nullptr;
    for (EDIT_TYPE type : newestFirst) {
        auto* t = new CUndoTransaction(nullptr);
        t->m_descriptor = TransactionDescriptor(type);
        ids->push_back(t->m_id);
        if (!newest)
            newest = t;
        if (last) {
            last->m_older = t;
            t->m_newer = last;
        }
        last = t;
    }
    return newest;
}

std::vector<int> Ids(CUndoTransaction* newest)
{
    std::vector<int> out;
    for (CUndoTransaction* t = newest; t; t = t->m_older)
        out.push_back(t->m_id);
    return out;
}

} // namespace

TEST(DeleteTransactions, PhantomStepsAreKeptWithoutBeingCounted)
{
    struct Case {
        int keep;
        size_t kept;
    };
    // With keep 1 the phantom on top is not counted and the first plain step is, so two remain.
    // Keep 2 leaves all three, and larger values change nothing. Keep 0 removes the phantom as
    // well and sets the list to null.
    const Case cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 3}, {16001, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        std::vector<int> ids;
        CUndoTransaction* list = MakeList({13, 30, 34}, &ids);   // phantom, plain, plain
        DeleteTransactions(list, c.keep);
        const std::vector<int> left = Ids(list);
        EXPECT_EQ(left, std::vector<int>(ids.begin(), ids.begin() + c.kept));
        if (c.kept == 0) {
            EXPECT_EQ(list, nullptr);
        }
        DeleteTransactions(list, 0);
    }
}

// Here the phantom is the oldest. The two plain steps use up the count of 2 before it is reached,
// so it goes.
TEST(DeleteTransactions, PhantomStepsBelowTheOldestKeptGo)
{
    std::vector<int> ids;
    CUndoTransaction* list = MakeList({30, 34, 13}, &ids);
    DeleteTransactions(list, 2);
    EXPECT_EQ(Ids(list), std::vector<int>(ids.begin(), ids.begin() + 2));
    DeleteTransactions(list, 0);
}

// A keep above 16000 with media in the newest step used to clear the whole
// history; it trims like any other keep.
TEST(DeleteTransactions, MediaInTheNewestStepLosesNoHistory)
{
    // The values lie on and above 16000, and the list has three steps, so nothing may be trimmed.
    for (int keep : {16000, 16001, 20000}) {
        SCOPED_TRACE(keep);
        std::vector<int> ids;
        CUndoTransaction* list = MakeList({30, 34, 30}, &ids);
        list->m_holdsMedia = true;
        DeleteTransactions(list, keep);
        EXPECT_EQ(Ids(list), ids);
        DeleteTransactions(list, 0);
    }
}

TEST_F(UndoTest, BlocksNestAndTheMediaMarkFollowsTheStep)
{
    EXPECT_EQ(TransactionBlock::GetCurrentTransBlock(), nullptr);
    Value v;
    {
        TransactionBlock outer(page.Page());
        // Constructing a block takes no reference to the page. BeginTransaction does, as the count
        // below shows.
        EXPECT_EQ(page.refs, 0);
        {
            TransactionBlock inner(page.Page());
            EXPECT_EQ(TransactionBlock::GetCurrentTransBlock(), &inner);
        }
        // The end of the inner block makes the outer one current again.
        EXPECT_EQ(TransactionBlock::GetCurrentTransBlock(), &outer);
        outer.BeginTransaction(256, TransactionDescriptor(30));
        EXPECT_EQ(page.refs, 1);
        v.SaveUndo();
        CUndoTransaction::theUndo->m_holdsMedia = true;
        outer.EndTransaction();
    }
    ASSERT_TRUE(page.Undo());
    ASSERT_NE(page.redoList, nullptr);
    // The redo step is a new transaction to which FakePage passes just the kind and descriptor, so
    // the mark has to come across when the undone step is applied.
    EXPECT_TRUE(page.redoList->m_holdsMedia);
}

TEST_F(UndoTest, UsageEventsForEditsThatAskForThem)
{
    // Static, so that the lambda can reach it without a capture, and cleared in case the test is
    // run more than once.
    static std::vector<std::string> events;
    events.clear();
    TransactionBlock::SetUsageLogProc([](const char* category, const CString& name) {
        events.push_back(std::string(category) + ":" + name.ToUtf8());
    });
    {
        TransactionBlock block(page.Page());
        block.BeginTransaction(256, TransactionDescriptor(34));
        block.EndTransaction();
        block.BeginTransaction(256, TransactionDescriptor(11));   // Select None logs nothing
        block.EndTransaction();
    }
    // The log function is shared by all blocks and would otherwise stay in place for later tests.
    TransactionBlock::SetUsageLogProc(nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"Command:Break Apart"});
}

TEST_F(UndoTest, ShapesSaveNothingWhileRecordingIsOff)
{
    ShapeHolder holder;
    SHAPE_EDGE* e = AddEdge(&holder.shape, Line(0, 0, 2560, 0), 1);
    holder.EndEdit();
    SHAPE_UNDO record = {};
    // Ties the record to the drawing. The edge change that follows would normally save into it,
    // but recording is off, so it must stay without blocks.
    ShapeUndoInit(&record, &holder.shape);
    CUndoTransaction::m_undoDisabled = true;
    ShapeEdgeChange(&holder.shape, e);
    CUndoTransaction::m_undoDisabled = false;
    holder.EndEdit();
    EXPECT_EQ(record.blocks, nullptr);
    // The same change with recording on. EndEdit closed the first edit, so this one starts afresh
    // and the record gets a block.
    ShapeUndoInit(&record, &holder.shape);
    ShapeEdgeChange(&holder.shape, e);
    holder.EndEdit();
    EXPECT_NE(record.blocks, nullptr);
    ShapeUndoFree(&record);
}
