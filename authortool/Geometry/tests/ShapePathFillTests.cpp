/*
 * Checks two ways of filling the areas that paths enclose. ShapePathFill works from the outlines
 * already in the shape, while PathFiller is also given the paths and follows their winding. The
 * tests add the paths as unfilled edges, fill, and then read the fill at points well inside each
 * area.
 */
#include "Geometry/ShapeLeak.h"

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"

#include <gtest/gtest.h>

namespace path_fill_tests {

// Shape units in a twip. RectPath takes plain twips, but a point looked up in a shape has to be
// scaled by this.
constexpr SCOORD T = 256;

struct FillShape {
    SHAPE s;
    FillShape() { ShapeInit(&s, nullptr); }
    ~FillShape() { ShapeFree(&s); }
};

// A closed rectangle path in twips, clockwise or not.
struct RectPath {
    PATH p;
    RectPath(SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, bool reverse = false)
    {
        PathInit(&p);
        SCOORD pts[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        if (reverse) {
            // Reverses the winding but keeps the start point: i = 0 swaps corners 1 and 3, and i =
            // 1 swaps corner 2 with itself, so 0 1 2 3 0 becomes 0 3 2 1 0.
            for (int i = 0; i < 2; ++i)
                std::swap(pts[i + 1][0], pts[3 - i][0]), std::swap(pts[i + 1][1], pts[3 - i][1]);
        }
        for (int i = 0; i < 4; ++i) {
            SPOINT a = {pts[i][0], pts[i][1]};
            SPOINT b = {pts[i + 1][0], pts[i + 1][1]};
            CURVE c;
            CurveSetLine(&a, &b, &c);
            PathAddCurve(&p, &c, 8);
        }
    }
    ~RectPath() { PathFree(&p); }
};

uint16_t FillAt(SHAPE* s, SCOORD xTw, SCOORD yTw)
{
    SPOINT p = {xTw * T, yTw * T};
    SHAPE_CONTOUR* c = ShapeFindContour(s, &p);
    // A point in no contour reads as 0, just like one in an unfilled contour, so an expected 0
    // does not tell the two apart.
    return c ? c->fill : 0;
}

TEST(ShapePathFill, EmptyShapeStaysEmpty)
{
    FillShape s;
    EXPECT_EQ(0, ShapePathFill(&s.s, 1, 0));
    EXPECT_EQ(0, ShapePathFill(&s.s, 1, 1));
    EXPECT_EQ(nullptr, s.s.contours);
}

TEST(ShapePathFill, NestingFillsAlternateDepths)
{
    // Three nested squares: the outer ring and the innermost square are
    // enclosed an odd number of times.
    FillShape s;
    RectPath a(0, 0, 300, 300), b(100, 100, 200, 200), c(130, 130, 170, 170);
    ASSERT_EQ(0, ShapeAddPath(&s.s, &a.p, 0, 0, 0));
    ASSERT_EQ(0, ShapeAddPath(&s.s, &b.p, 0, 0, 0));
    ASSERT_EQ(0, ShapeAddPath(&s.s, &c.p, 0, 0, 0));
    // The last argument picks the rule: 0 alternates by nesting depth, 1 fills the faces along the
    // outer outline. The points below lie at depths 1, 2, 3 and 0.
    ASSERT_EQ(0, ShapePathFill(&s.s, 5, 0));
    EXPECT_EQ(5, FillAt(&s.s, 50, 50));
    EXPECT_EQ(0, FillAt(&s.s, 110, 110));
    EXPECT_EQ(5, FillAt(&s.s, 150, 150));
    EXPECT_EQ(0, FillAt(&s.s, 400, 400));
}

TEST(ShapePathFill, TouchingFillsFacesOnTheOuterOutline)
{
    // Two squares side by side sharing an edge, a third apart inside the
    // first one's hole is not touched by the outer outline.
    FillShape s;
    RectPath a(0, 0, 100, 100), b(100, 0, 200, 100), c(40, 40, 60, 60);
    ASSERT_EQ(0, ShapeAddPath(&s.s, &a.p, 0, 0, 0));
    ASSERT_EQ(0, ShapeAddPath(&s.s, &b.p, 0, 0, 0));
    ASSERT_EQ(0, ShapeAddPath(&s.s, &c.p, 0, 0, 0));
    ASSERT_EQ(0, ShapePathFill(&s.s, 3, 1));
    EXPECT_EQ(3, FillAt(&s.s, 20, 20));
    EXPECT_EQ(3, FillAt(&s.s, 150, 50));
    EXPECT_EQ(0, FillAt(&s.s, 50, 50));
}

TEST(PathFiller, NestedPathsSameWayFollowTheRule)
{
    struct Case {
        int32_t parity;
        uint16_t ring;
        uint16_t inner;
    };
    // Both squares wind the same way, so the inner area has winding 2: even, hence empty under the
    // parity rule, but not zero, hence filled under the other.
    const Case cases[] = {{1, 7, 0}, {0, 7, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.parity);
        FillShape s;
        RectPath outer(0, 0, 300, 300), inner(100, 100, 200, 200);
        ASSERT_EQ(0, ShapeAddPath(&s.s, &outer.p, 0, 0, 0));
        ASSERT_EQ(0, ShapeAddPath(&s.s, &inner.p, 0, 0, 0));
        PathFiller filler;
        filler.parityRule = k.parity;
        // The filler gets the same paths that the shape already holds as edges.
        filler.AddPath(&outer.p);
        filler.AddPath(&inner.p);
        ASSERT_EQ(0, filler.FillShape(&s.s, 7));
        EXPECT_EQ(k.ring, FillAt(&s.s, 50, 50));
        EXPECT_EQ(k.inner, FillAt(&s.s, 150, 150));
        EXPECT_EQ(0, FillAt(&s.s, 400, 400));
    }
}

TEST(PathFiller, OppositeWindingLeavesTheInnerAreaEmptyUnderNonzero)
{
    FillShape s;
    // The reversed inner square cancels the outer one: 1 - 1 = 0, so the nonzero rule leaves the
    // middle empty, where equal winding would fill it.
    RectPath outer(0, 0, 300, 300), inner(100, 100, 200, 200, true);
    ASSERT_EQ(0, ShapeAddPath(&s.s, &outer.p, 0, 0, 0));
    ASSERT_EQ(0, ShapeAddPath(&s.s, &inner.p, 0, 0, 0));
    PathFiller filler;
    filler.parityRule = 0;
    filler.AddPath(&outer.p);
    filler.AddPath(&inner.p);
    ASSERT_EQ(0, filler.FillShape(&s.s, 7));
    EXPECT_EQ(7, FillAt(&s.s, 50, 50));
    EXPECT_EQ(0, FillAt(&s.s, 150, 150));
}

} // namespace path_fill_tests
