/*
 * Checks that ShapeBreakAtGuides splits a shape's edges where they cross the four guide lines one
 * twip outside a grid rectangle, and that BreakAtVertical and BreakAtHorizontal do the same for
 * one line. Each test merges one edge, makes the cuts, then looks at the number of edges and where
 * the pieces lie. Several also run PlanarMapCheck, where an empty string means that no problem was
 * found in the map after cutting.
 */
#include "Geometry/ShapeGuides.h"

#include "Geometry/Curve.h"
#include "Geometry/ShapeMerge.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace shape_guides_tests {

using mergetest::CurveTw;
using mergetest::LineTw;
using mergetest::MergeCurve;

// Coordinate units in a twip. LineTw and CurveTw take twips, but the stored anchors are in these
// finer units, so they are divided by T to get back.
constexpr SCOORD T = mergetest::kTwip;

struct TestShape {
    SHAPE s;
    TestShape() { ShapeInit(&s, nullptr); }
    ~TestShape() { ShapeFree(&s); }
    SHAPE* get() { return &s; }
};

std::vector<SHAPE_EDGE*> Edges(SHAPE* s)
{
    std::vector<SHAPE_EDGE*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e);
    return out;
}

// The x coordinates (twips) of the edges' ends, sorted and without repeats.
std::vector<SCOORD> EndXs(SHAPE* s)
{
    std::vector<SCOORD> xs;
    for (SHAPE_EDGE* e : Edges(s)) {
        xs.push_back(e->curve.anchor1.x / T);
        xs.push_back(e->curve.anchor2.x / T);
    }
    // Sorting has to come first, as std::unique drops only neighbouring repeats.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    return xs;
}

// Whether every point of every edge lies on one side of the line (within
// a twip of it counts for both sides).
bool EveryPieceOnOneSide(SHAPE* s, bool vertical, SCOORD value)
{
    for (SHAPE_EDGE* e : Edges(s)) {
        bool below = false, above = false;
        // Samples 17 points from one end of the piece to the other, both included, so a bulge
        // across the line is noticed even when both ends are on one side.
        for (SFIXED t = 0; t <= fixed1; t += fixed1 / 16) {
            SPOINT p;
            CurveCalcPoint(&e->curve, t, &p);
            // Divides as double to keep fractions of a twip, which the comparison with the
            // tolerance needs.
            const double v = (vertical ? p.x : p.y) / double(T);
            below |= v < value - 1;
            above |= v > value + 1;
        }
        if (below && above)
            return false;
    }
    return true;
}

// The order is xmin, xmax, ymin, ymax, in twips. The cuts fall at 100 - 1 = 99 and 300 + 1 = 301
// in both directions.
SRECT Grid()
{
    return SRECT{100, 300, 100, 300};
}

TEST(ShapeBreakAtGuides, StraightEdgesAreCutOneTwipOutsideTheGrid)
{
    struct Case {
        const char* name;
        CURVE edge;
        // The diagonal meets x = 99 and y = 99 in the same point, and likewise at 301, so four
        // guides make only two cuts and three edges.
        int edges;
        // Distinct values only: the edge along x = 99 is cut into three pieces, yet all their ends
        // share the single value 99.
        std::vector<SCOORD> xs;
    } cases[] = {
        {"across the grid", LineTw(0, 200, 400, 200), 3, {0, 99, 301, 400}},
        {"ending on a guide line", LineTw(0, 200, 99, 200), 1, {0, 99}},
        {"inside the grid", LineTw(120, 120, 280, 280), 1, {120, 280}},
        {"along a guide line, across the others", LineTw(99, 0, 99, 400), 3, {99}},
        {"diagonal through a corner region", LineTw(0, 0, 400, 400), 3, {0, 99, 301, 400}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        const uint16_t line = mergetest::AddPlainLine(shape.get(), 2);
        ASSERT_EQ(0, MergeCurve(shape.get(), c.edge, line));
        SRECT grid = Grid();
        ShapeBreakAtGuides(shape.get(), grid, nullptr);
        EXPECT_EQ(shape.s.nEdges, c.edges);
        EXPECT_EQ(EndXs(shape.get()), c.xs);
        // Each piece must keep the line style of the edge it was cut from.
        for (SHAPE_EDGE* e : Edges(shape.get()))
            EXPECT_EQ(e->line, line);
        EXPECT_EQ(PlanarMapCheck(shape.get()), "");
    }
}

TEST(ShapeBreakAtGuides, ACurveCrossingOneGuideTwiceEndsOnOneSideOfItEverywhere)
{
    // Anchors below the line y = 99, the curve rising above it and back.
    TestShape shape;
    mergetest::AddSolidFills(shape.get(), 2, 0xff000010u);
    // The curve peaks at y = 200/4 - 400/2 + 200/4 = -100, so it crosses y = 99 on the way up and
    // again on the way down, which makes three pieces. Its x stays between 150 and 250, clear of
    // the vertical guides.
    ASSERT_EQ(0, MergeCurve(shape.get(), CurveTw(150, 200, 200, -400, 250, 200), 0, 1, 2));
    SRECT grid = Grid();
    ShapeBreakAtGuides(shape.get(), grid, nullptr);
    EXPECT_EQ(shape.s.nEdges, 3);
    EXPECT_TRUE(EveryPieceOnOneSide(shape.get(), false, 99));
    // The cuts must not swap or lose the fills: each piece keeps 1 on its first half and 2 on its
    // second.
    for (SHAPE_EDGE* e : Edges(shape.get())) {
        EXPECT_EQ(e->half[0].fill, 1);
        EXPECT_EQ(e->half[1].fill, 2);
    }
    EXPECT_EQ(PlanarMapCheck(shape.get()), "");
}

TEST(ShapeBreakAtGuides, CurvesAreCutOnlyWhereTheyCross)
{
    struct Case {
        const char* name;
        CURVE curve;
        // One more than the number of crossings. The last curve meets x = 99, y = 99, x = 301 and
        // y = 301 in that order. The middle two are close together, near (299, 99) and (301, 101),
        // so the piece between them is only about two twips long.
        int edges;
    } cases[] = {
        // The control point beyond y = 99, the curve itself not (it peaks
        // at 105).
        {"hull spans, curve does not", CurveTw(150, 120, 200, 90, 250, 120), 1},
        {"crosses once", CurveTw(150, 50, 150, 150, 250, 150), 2},
        {"crosses two vertical guides", CurveTw(0, 200, 200, 100, 400, 200), 3},
        {"across all four lines", CurveTw(0, 0, 400, 0, 400, 400), 5},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        const uint16_t line = mergetest::AddPlainLine(shape.get(), 2);
        ASSERT_EQ(0, MergeCurve(shape.get(), c.curve, line));
        SRECT grid = Grid();
        ShapeBreakAtGuides(shape.get(), grid, nullptr);
        EXPECT_EQ(shape.s.nEdges, c.edges);
        // Tests the pieces against all four lines, so a cut made at the wrong place fails even
        // when the count is right.
        for (bool vertical : {true, false}) {
            EXPECT_TRUE(EveryPieceOnOneSide(shape.get(), vertical, 99));
            EXPECT_TRUE(EveryPieceOnOneSide(shape.get(), vertical, 301));
        }
        EXPECT_EQ(PlanarMapCheck(shape.get()), "");
    }
}

TEST(ShapeBreakAtGuides, ThroughTheMatrixIntoTheSymbolsSpace)
{
    // The shape is drawn at half size: the guides at 99 and 301 fall at
    // 49.5 and 150.5 of its own twips.
    TestShape shape;
    const uint16_t line = mergetest::AddPlainLine(shape.get(), 2);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 100, 200, 100), line));
    MATRIX m;
    MatrixIdentity(&m);
    // Maps the shape's x of 200 to 400 and its y of 100 to 200, so in the grid's space the line
    // crosses both vertical guides and neither horizontal one.
    m.a = m.d = 2 * fixed1;
    SRECT grid = Grid();
    ShapeBreakAtGuides(shape.get(), grid, &m);
    ASSERT_EQ(shape.s.nEdges, 3);
    // Collects the raw coordinates instead of calling EndXs, whose division to whole twips would
    // lose the half in 49.5 and 150.5.
    std::vector<SCOORD> xs;
    for (SHAPE_EDGE* e : Edges(shape.get())) {
        xs.push_back(e->curve.anchor1.x);
        xs.push_back(e->curve.anchor2.x);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    EXPECT_EQ(xs, (std::vector<SCOORD>{0, 49 * T + T / 2, 150 * T + T / 2, 200 * T}));
}

TEST(ShapeBreakAtGuides, OneLineAtATime)
{
    TestShape shape;
    const uint16_t line = mergetest::AddPlainLine(shape.get(), 2);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 400, 400), line));
    // The diagonal is cut at (200, 200), then at (100, 100) by the horizontal line, giving pieces
    // 0 to 100, 100 to 200 and 200 to 400.
    BreakAtVertical(shape.get(), 200, nullptr);
    EXPECT_EQ(shape.s.nEdges, 2);
    BreakAtHorizontal(shape.get(), 100, nullptr);
    EXPECT_EQ(shape.s.nEdges, 3);
    // Repeating a cut changes nothing, because the pieces now end on the line instead of crossing
    // it.
    BreakAtHorizontal(shape.get(), 100, nullptr);
    EXPECT_EQ(shape.s.nEdges, 3);
}

} // namespace shape_guides_tests
