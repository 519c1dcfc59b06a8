#include "Geometry/Shape.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace shape_undo_tests {

CURVE UndoLine(SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2)
{
    SPOINT a = {x1, y1};
    SPOINT b = {x2, y2};
    CURVE c;
    CurveSetLine(&a, &b, &c);
    return c;
}

// The shape's edges as comparable text: anchors, side fills, line, style bit.
std::multiset<std::string> Describe(SHAPE* shape)
{
    std::multiset<std::string> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        out.insert(std::to_string(e->curve.anchor1.x) + "," + std::to_string(e->curve.anchor1.y) + "-"
                   + std::to_string(e->curve.anchor2.x) + "," + std::to_string(e->curve.anchor2.y) + " f"
                   + std::to_string(e->half[0].fill) + "/" + std::to_string(e->half[1].fill) + " l"
                   + std::to_string(e->line) + ((e->flags & SHAPE_EDGE::edgeStyleBit) ? " s" : ""));
        EXPECT_NE(e->half[0].vertex, nullptr);
        EXPECT_NE(e->half[1].vertex, nullptr);
    }
    return out;
}

class ShapeUndoTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ShapeInit(&shape_, nullptr), 0); }
    void TearDown() override { ShapeFree(&shape_); }

    SHAPE_EDGE* Add(const CURVE& c, uint16_t fill0 = 0, uint16_t line = 0)
    {
        SHAPE_EDGE* e = nullptr;
        EXPECT_EQ(ShapeEdgeCreate(&c, &e), 0);
        e->half[0].fill = fill0;
        e->line = line;
        EXPECT_EQ(ShapeMergeSplitEdge(&shape_, e), 0);
        return e;
    }

    void EndEdit()
    {
        SRECT r;
        ShapeCalcUpdate(&shape_, &r);
    }

    // Applies `applied` as undo and redo do: `opposite` opens first, for
    // the other side (the redo side when `redoSide`), and the edit closes.
    int ApplyAgainst(SHAPE_UNDO* applied, SHAPE_UNDO* opposite, bool redoSide)
    {
        ShapeUndoInit(opposite, &shape_);
        opposite->redoSide = redoSide ? 1 : 0;
        const int err = ShapeUndoApply(applied);
        EndEdit();
        return err;
    }

    SHAPE shape_;
};

TEST_F(ShapeUndoTest, UndoThenRedoRestoresBothStates)
{
    SHAPE_EDGE* a = Add(UndoLine(0, 0, 2560, 0), 1, 1);
    SHAPE_EDGE* b = Add(UndoLine(2560, 0, 2560, 2560), 2, 1);
    EndEdit();
    const auto before = Describe(&shape_);

    SHAPE_UNDO edit = {};
    ShapeUndoInit(&edit, &shape_);
    ShapeEdgeChange(&shape_, a);
    a->half[0].fill = 5;
    a->flags |= SHAPE_EDGE::edgeStyleBit;
    ShapeEdgeFree(&shape_, b);
    Add(UndoLine(0, 0, 0, 2560), 3, 0);
    EndEdit();
    const auto after = Describe(&shape_);
    ASSERT_NE(before, after);

    // Undo: a record for the redo side, then the edit's record applied.
    SHAPE_UNDO redo = {};
    ASSERT_EQ(ApplyAgainst(&edit, &redo, true), 0);
    EXPECT_EQ(Describe(&shape_), before);

    SHAPE_UNDO undoAgain = {};
    ASSERT_EQ(ApplyAgainst(&redo, &undoAgain, false), 0);
    EXPECT_EQ(Describe(&shape_), after);

    // And back once more through the record the redo made.
    SHAPE_UNDO redoAgain = {};
    ASSERT_EQ(ApplyAgainst(&undoAgain, &redoAgain, true), 0);
    EXPECT_EQ(Describe(&shape_), before);

    for (SHAPE_UNDO* u : {&edit, &redo, &undoAgain, &redoAgain})
        ShapeUndoFree(u);
}

// Edges made by an edit no update closed (a drawing built outside any
// recorded edit) belong to no record: the next record saves them when its
// edit changes or removes them, and its undo brings them back. Their
// extents still reach the area to redraw.
TEST_F(ShapeUndoTest, EdgesOfAnEditNoUpdateClosedAreSavedByTheNextRecord)
{
    Add(UndoLine(5120, 5120, 7680, 5120), 1, 1);
    SHAPE_EDGE* changed = Add(UndoLine(2560, 0, 2560, 2560), 2, 1);
    SHAPE_EDGE* removed = Add(UndoLine(0, 0, 0, 2560), 3, 1);
    const auto before = Describe(&shape_);

    SHAPE_UNDO edit = {};
    ShapeUndoInit(&edit, &shape_);
    ShapeEdgeChange(&shape_, changed);
    changed->half[0].fill = 7;
    ShapeEdgeFree(&shape_, removed);
    SRECT redraw;
    ShapeCalcUpdate(&shape_, &redraw);
    EXPECT_EQ(redraw.xmin, 0) << "where the removed edge was is redrawn";
    EXPECT_EQ(redraw.ymax, 20) << "and so is the untouched edge of the open edit";
    ASSERT_NE(Describe(&shape_), before);

    SHAPE_UNDO redo = {};
    ASSERT_EQ(ApplyAgainst(&edit, &redo, true), 0);
    EXPECT_EQ(Describe(&shape_), before);
    ShapeUndoFree(&edit);
    ShapeUndoFree(&redo);
}

TEST_F(ShapeUndoTest, UndoingAnAddOnlyEditRemovesExactlyTheAddedEdges)
{
    Add(UndoLine(0, 0, 2560, 0));
    EndEdit();
    const auto before = Describe(&shape_);
    SHAPE_UNDO edit = {};
    ShapeUndoInit(&edit, &shape_);
    Add(UndoLine(2560, 0, 5120, 0));
    Add(UndoLine(5120, 0, 5120, 5120));
    EndEdit();
    EXPECT_EQ(edit.blocks, nullptr);   // adding saves nothing
    EXPECT_EQ(shape_.nEdges, 3);

    SHAPE_UNDO redo = {};
    ASSERT_EQ(ApplyAgainst(&edit, &redo, true), 0);
    EXPECT_EQ(Describe(&shape_), before);
    EXPECT_EQ(shape_.nEdges, 1);
    ShapeUndoFree(&edit);
    ShapeUndoFree(&redo);
}

TEST_F(ShapeUndoTest, ManySavedEdgesComeBackAndExhaustionIsReported)
{
    std::vector<SHAPE_EDGE*> edges;
    for (int i = 0; i < 40; ++i)
        edges.push_back(Add(UndoLine(i * 2560, 0, i * 2560 + 1280, 1280), static_cast<uint16_t>(i + 1)));
    EndEdit();
    const auto before = Describe(&shape_);
    SHAPE_UNDO edit = {};
    ShapeUndoInit(&edit, &shape_);
    for (SHAPE_EDGE* e : edges)
        ShapeEdgeFree(&shape_, e);
    EndEdit();
    ASSERT_NE(edit.blocks, nullptr);
    EXPECT_EQ(edit.blocks->count, 8);   // the newest block is the second one
    EXPECT_EQ(shape_.nEdges, 0);

    {
        SHAPE_UNDO redo = {};
        ShapeUndoInit(&redo, &shape_);
        ShapeEdgePool().SetLimit(ShapeEdgePool().InUse() + 5);
        EXPECT_EQ(ShapeUndoApply(&edit), memFullErr);
        ShapeEdgePool().SetLimit(-1);
        EndEdit();
        EXPECT_EQ(shape_.nEdges, 5);
        // The newest block comes back first, in the order it was saved:
        // the edges removed last (fills 33 to 37).
        std::set<uint16_t> fills;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape_.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            fills.insert(e->half[0].fill);
        EXPECT_EQ(fills, (std::set<uint16_t>{33, 34, 35, 36, 37}));
        ShapeUndoFree(&redo);
    }
    ShapeUndoFree(&edit);
}

TEST_F(ShapeUndoTest, CurveListIsCopiedAndRestoredMarkedForRebuilding)
{
    shape_.bezierList = new CBezierCurveList;
    shape_.bezierList->shape = &shape_;
    SPOINT four[4] = {{0, 0}, {10, 10}, {20, 10}, {30, 0}};
    auto* def = new CBezierCurveDef;
    def->SetNewCurveBCPS(four);
    shape_.bezierList->InsertBezierCurveAt(def, -1);
    // The curve's edges are in the shape, so the rebuild after the undo
    // keeps it.
    def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
    ASSERT_EQ(BezierShapeAddPath(&shape_, def, 0), 0);

    SHAPE_UNDO edit = {};
    ShapeUndoInit(&edit, &shape_);
    ASSERT_NE(edit.bezierCopy, nullptr);
    EXPECT_EQ(edit.bezierCopy->GetNumCurves(), 1);
    shape_.bezierList->DeleteAllBezierCurves();
    EndEdit();

    SHAPE_UNDO redo = {};
    ASSERT_EQ(ApplyAgainst(&edit, &redo, false), 0);
    ASSERT_NE(shape_.bezierList, nullptr);
    EXPECT_EQ(shape_.bezierList->GetNumCurves(), 1);
    EXPECT_EQ(shape_.bezierList->shape, &shape_);
    EXPECT_TRUE(shape_.bezierList->newestCreatedCurveWasDeleted);
    EXPECT_EQ(shape_.bezierList->GetCurveSegment(0)->bcps[3].pt, (SPOINT{30, 0}));
    ShapeUndoFree(&edit);
    ShapeUndoFree(&redo);
}

TEST_F(ShapeUndoTest, ExhaustedUndoPoolStillSavesEveryChangedEdge)
{
    std::vector<SHAPE_EDGE*> edges;
    for (int i = 0; i < 40; ++i)
        edges.push_back(Add(UndoLine(i * 2560, 0, i * 2560 + 1280, 1280), static_cast<uint16_t>(i + 1)));
    EndEdit();
    const auto before = Describe(&shape_);

    SHAPE_UNDO edit = {};
    ShapeUndoInit(&edit, &shape_);
    ShapeUndoChunkPool().SetLimit(ShapeUndoChunkPool().InUse());   // no block left in the pool
    for (SHAPE_EDGE* e : edges) {
        ShapeEdgeChange(&shape_, e);
        e->half[0].fill = 99;
    }
    ShapeUndoChunkPool().SetLimit(-1);
    EndEdit();
    ASSERT_NE(edit.blocks, nullptr);
    EXPECT_EQ(edit.blocks->fromHeap, 1);
    const auto after = Describe(&shape_);
    ASSERT_NE(before, after);

    SHAPE_UNDO redo = {};
    EXPECT_EQ(ApplyAgainst(&edit, &redo, true), 0);
    EXPECT_EQ(Describe(&shape_), before);

    SHAPE_UNDO again = {};
    EXPECT_EQ(ApplyAgainst(&redo, &again, false), 0);
    EXPECT_EQ(Describe(&shape_), after);

    ShapeUndoFree(&again);
    ShapeUndoFree(&redo);
    ShapeUndoFree(&edit);   // heap blocks go back to the heap, pool blocks to the pool
}

// An edit appends the styles it brings to the shape's tables; its undo
// takes them away and its redo brings them back, so the tables are those of
// each state. Where an edge the record never saw still uses an appended
// entry, the tables stay whole.
TEST_F(ShapeUndoTest, StyleTablesFollowUndoAndRedo)
{
    SHAPE_FILL red{};
    red.color.all = 0xffff0000u;
    SHAPE_FILL black{};
    black.color.all = 0xff000000u;
    SHAPE_LINE thin{};
    ShapeEmptyLine(&thin);
    thin.thickness = 20;
    thin.fill.color.all = 0xff0000ffu;

    struct Case {
        const char* name;
        bool unrecordedEdgeUsesTheNewFill;
        uint16_t fillsAfterUndo;
    };
    for (const Case c : {Case{"the edit alone", false, 1}, Case{"an unrecorded edge on the new fill", true, 2}}) {
        SCOPED_TRACE(c.name);
        ShapeFree(&shape_);
        ASSERT_EQ(ShapeInit(&shape_, nullptr), 0);
        const uint16_t r = ShapeFindFill(&shape_, &red);
        Add(UndoLine(0, 0, 2560, 0), r, 0);
        EndEdit();

        SHAPE_UNDO edit = {};
        ShapeUndoInit(&edit, &shape_);
        const uint16_t b = ShapeFindFill(&shape_, &black);
        const uint16_t l = ShapeFindLine(&shape_, &thin);
        Add(UndoLine(0, 2560, 2560, 2560), b, l);
        EndEdit();
        ASSERT_EQ(shape_.nFills, 2);
        ASSERT_EQ(shape_.nLines, 1);
        if (c.unrecordedEdgeUsesTheNewFill) {
            Add(UndoLine(0, 5120, 2560, 5120), b, 0);
            EndEdit();
        }
        const auto after = Describe(&shape_);

        SHAPE_UNDO redo = {};
        ASSERT_EQ(ApplyAgainst(&edit, &redo, true), 0);
        EXPECT_EQ(shape_.nFills, c.fillsAfterUndo);
        EXPECT_EQ(shape_.nLines, c.unrecordedEdgeUsesTheNewFill ? 1 : 0);
        SHAPE_FILL first{};
        ShapeGetFill(&shape_, 1, &first);
        EXPECT_EQ(first.color.all, 0xffff0000u);
        // A style asked for again is found or appended in the restored table.
        EXPECT_EQ(ShapeFindFill(&shape_, &red), 1);

        SHAPE_UNDO undoAgain = {};
        ASSERT_EQ(ApplyAgainst(&redo, &undoAgain, false), 0);
        EXPECT_EQ(Describe(&shape_), after);
        EXPECT_EQ(shape_.nFills, 2);
        EXPECT_EQ(shape_.nLines, 1);
        SHAPE_FILL second{};
        ShapeGetFill(&shape_, 2, &second);
        EXPECT_EQ(second.color.all, 0xff000000u);
        for (SHAPE_UNDO* u : {&edit, &redo, &undoAgain})
            ShapeUndoFree(u);
    }
}

} // namespace shape_undo_tests
