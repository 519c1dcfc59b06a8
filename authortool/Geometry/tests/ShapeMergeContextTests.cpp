/*
 * Checks when MergeContext holds a small shape back and when it merges it into the target at once.
 * The shapes are strokes that do not meet, so nEdges simply adds up and shows which of the two
 * happened. Held edges reach the target through Flush, or when a later piece is too large to join
 * them.
 */
#include "Geometry/ShapeMergeContext.h"

#include "Geometry/Curve.h"

#include <gtest/gtest.h>

#include <ostream>

namespace shape_merge_context_tests {

// n separate horizontal strokes, one above the other, starting at row y0.
void AddStrokes(SHAPE* shape, int n, int y0)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000;
    const uint16_t l = ShapeFindLine(shape, &line);
    for (int i = 0; i < n; ++i) {
        // Rows are 2560 units apart and pieces start at row 1000 or 2000, clear of a target of at
        // most 160 rows. Nothing crosses, so n strokes stay n edges.
        const SPOINT a{0, (y0 + i) * 2560}, b{1280, (y0 + i) * 2560};
        CURVE c;
        CurveSetLine(&a, &b, &c);
        SHAPE_EDGE* e = nullptr;
        ASSERT_EQ(ShapeEdgeCreate(&c, &e), 0);
        e->line = l;
        ASSERT_EQ(ShapeMergeSplitEdge(shape, e), 0);
    }
}

struct MergeCase {
    int targetEdges;
    int pieceEdges;
    bool accumulates;
};

// Named by its fields (the test's name would otherwise hold its raw bytes,
// padding too, which are not set).
void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.targetEdges << " target edges, " << c.pieceEdges << " piece edges"
        << (c.accumulates ? ", gathered" : ", merged at once");
}

class MergeContextTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeContextTest, SmallShapesGatherOnlyBesideALargeTarget)
{
    const MergeCase c = GetParam();
    SHAPE target, piece;
    ShapeInit(&target, nullptr);
    ShapeInit(&piece, nullptr);
    AddStrokes(&target, c.targetEdges, 0);
    AddStrokes(&piece, c.pieceEdges, 1000);
    {
        MergeContext ctx(&target);
        ASSERT_EQ(ctx.MergeOne(&piece), 0);
        EXPECT_EQ(ctx.accumulating, c.accumulates);
        // While gathering, the target is untouched: with 151 and 5 edges it still counts 151 here,
        // and 156 after Flush.
        EXPECT_EQ(target.nEdges, c.accumulates ? c.targetEdges : c.targetEdges + c.pieceEdges);
        ASSERT_EQ(ctx.Flush(), 0);
        EXPECT_FALSE(ctx.accumulating);
    }
    EXPECT_EQ(target.nEdges, c.targetEdges + c.pieceEdges);
    // The piece keeps its own edges through the merge, so the test still has to free it.
    EXPECT_EQ(piece.nEdges, c.pieceEdges);
    ShapeFree(&target);
    ShapeFree(&piece);
}

// The cases stand on both sides of each limit: 150 against 151 target edges, and 19 against 20
// piece edges.
INSTANTIATE_TEST_SUITE_P(Counts, MergeContextTest,
                         ::testing::Values(MergeCase{150, 5, false}, MergeCase{151, 5, true}, MergeCase{151, 19, true},
                                           MergeCase{151, 20, false}, MergeCase{0, 1, false}));

TEST(MergeContext, AccumulatorFlushesWhenAPieceIsTooLargeForIt)
{
    SHAPE target, small, big;
    ShapeInit(&target, nullptr);
    ShapeInit(&small, nullptr);
    ShapeInit(&big, nullptr);
    AddStrokes(&target, 160, 0);
    AddStrokes(&small, 3, 1000);
    AddStrokes(&big, 36, 2000);
    MergeContext ctx(&target);
    ASSERT_EQ(ctx.MergeOne(&small), 0);
    ASSERT_TRUE(ctx.accumulating);
    // Flush is not called here: the larger piece ends the gathering by itself and brings the 3
    // held edges along, 199 in all.
    ASSERT_EQ(ctx.MergeOne(&big), 0);
    EXPECT_FALSE(ctx.accumulating);
    EXPECT_EQ(target.nEdges, 160 + 3 + 36);
    ShapeFree(&target);
    ShapeFree(&small);
    ShapeFree(&big);
}

} // namespace shape_merge_context_tests
