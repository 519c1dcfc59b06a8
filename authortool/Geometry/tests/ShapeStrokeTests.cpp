/*
 * Turns paths and filled shapes into outline areas with ShapeStroke, ShapeInset and the FStroker
 * builder, then measures what came out. Results are checked by bounds, by whether a point is
 * filled, and by whether a vertex sits at an exact place. The tests that count pieces drive
 * FStroker directly and count before ShapeSimplify can change the number of edges. Paths hold
 * plain twips, while shapes and the curves given to FStroker hold twips times T.
 */
#include "Geometry/ShapeStroke.h"

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace shape_stroke_tests {

using mergetest::LineTw;
using mergetest::MergeCurve;
using mergetest::PointTw;

// Shape units per twip, needed for bounds and vertices but not for path points.
constexpr SCOORD T = mergetest::kTwip;

// Starts with empty style tables, so the fills and lines found later come from the code under test
// or from the test body.
struct TestShape {
    SHAPE s;
    TestShape() { ShapeInit(&s, nullptr); }
    ~TestShape() { ShapeFree(&s); }
    SHAPE* get() { return &s; }
};

struct TestPath {
    PATH p;
    ~TestPath() { PathFree(&p); }
};

// capType 0 none, 1 round, 2 square; joinType 0 miter, 1 round, 2 bevel.
SHAPE_LINE Line(int16_t width, uint8_t capType, uint8_t joinType, uint16_t miterLimit = 0x300)
{
    // Gives the fields that are not set below a defined start. The default miterLimit is the three
    // half-widths that the miter test counts on.
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = width;
    l.capType = capType;
    l.joinType = joinType;
    l.miterLimit = miterLimit;
    l.fill.color.all = 0xff102030u;
    return l;
}

// A polyline through twip points; join flags on the first and last anchors
// when asked.
void Polyline(PATH* path, std::initializer_list<SPOINT> points, bool joinFirst = false, bool joinLast = false)
{
    int i = 0;
    const int n = static_cast<int>(points.size());
    for (const SPOINT& p : points) {
        // The || terms are evaluated before the ?:, so either end alone can set the flag; anchors
        // in between get 0.
        const int8_t join = (i == 0 && joinFirst) || (i == n - 1 && joinLast) ? 1 : 0;
        // The first 0 marks an anchor; CurvesFollowTheirOffsets passes 1 there for its control
        // points. A failed ASSERT leaves only this helper, not the test.
        ASSERT_EQ(0, PathAddPoint(path, &p, 0, join, 8));
        ++i;
    }
}

// The result is in shape units despite the name, so callers compare it with multiples of T.
SRECT TightTwips(SHAPE* s)
{
    SRECT r;
    ShapeBounds(s, 0, &r, nullptr);
    return r;
}

// False both where no contour is found and where the contour has no fill. The mask removes the
// select bit before the test.
bool Filled(SHAPE* s, SCOORD x, SCOORD y)
{
    const SPOINT p = PointTw(x, y);
    SHAPE_CONTOUR* c = ShapeFindContour(s, &p);
    return c && (c->fill & styleIndexMask) != 0;
}

// Needs an exact match in shape units, so callers pass PointTw values. Vertices without halves are
// skipped, since no edge uses them.
bool HasVertex(SHAPE* s, SPOINT p)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
        if (v->halves && v->pt == p)
            return true;
    return false;
}

TEST(ShapeStroke, HairlineIsFiveTwipsWide)
{
    TestShape shape;
    TestPath path;
    Polyline(&path.p, {SPOINT{0, 0}, SPOINT{1000, 0}});
    const SHAPE_LINE hairline = Line(0, 0, 1);
    ShapeStroke(shape.get(), &path.p, &hairline);
    const SRECT r = TightTwips(shape.get());
    // A thickness of 0 still gives an area, 2.5 twips to either side of the path, so y = 10 is
    // clearly outside.
    EXPECT_EQ(r.ymax - r.ymin, 5 * T);
    // Cap type 0 adds nothing at the ends, which is why the x bounds are exact.
    EXPECT_EQ(r.xmin, 0);
    EXPECT_EQ(r.xmax, 1000 * T);
    EXPECT_EQ(PlanarMapCheck(shape.get()), "");
    EXPECT_TRUE(Filled(shape.get(), 500, 0));
    EXPECT_FALSE(Filled(shape.get(), 500, 10));
}

TEST(ShapeStroke, SegmentWithRoundCapsIsTenPieces)
{
    // The builder alone, before the shape is simplified: two sides and four
    // arc pieces per half-circle cap.
    TestShape shape;
    const SHAPE_LINE line = Line(20, 1, 1);
    FStroker stroker;
    FStrokerInit(&stroker, shape.get(), &line);
    // The builder takes curves in shape units, hence LineTw, whereas ShapeStroke is given a path
    // in twips.
    CURVE c = LineTw(0, 0, 1000, 0);
    stroker.AddStrokeCurve(&c, 0);
    // The caps are complete only after this call, so the count must follow it: 2 sides + 2 caps x
    // 4 pieces = 10.
    stroker.EndStroke(0);
    EXPECT_EQ(shape.s.nEdges, 10);
    EXPECT_EQ(stroker.error, 0);
    ShapeSimplify(shape.get());
    const SRECT r = TightTwips(shape.get());
    // The arcs are made of curve pieces that only approximate a circle, so half a twip of error is
    // allowed.
    EXPECT_NEAR(r.xmin, -10 * T, T / 2);
    EXPECT_NEAR(r.xmax, 1010 * T, T / 2);
    EXPECT_NEAR(r.ymin, -10 * T, T / 2);
    EXPECT_NEAR(r.ymax, 10 * T, T / 2);
}

TEST(ShapeStroke, RoundJoinPiecesBySweep)
{
    // Arcs around the origin: one piece per 45 degrees, a straight edge for
    // turns of 1 degree or less or above 180 degrees.
    struct Case {
        const char* name;
        SPOINT from;
        SPOINT to;
        // A sweep of 90 degrees gives 90 / 45 = 2 pieces and 180 gives 4. Swapping the ends of the
        // right angle makes the sweep 270, over the limit, so one edge. In the last row 3000 over
        // 256000 is about 0.67 degrees, also one edge.
        int edges;
    } cases[] = {
        {"right angle", PointTw(10, 0), PointTw(0, -10), 2},
        {"half turn", PointTw(0, -10), PointTw(0, 10), 4},
        {"inner side of a right angle", PointTw(0, -10), PointTw(10, 0), 1},
        {"under a degree", SPOINT{256000, 0}, SPOINT{256000, -3000}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        const SHAPE_LINE line = Line(20, 1, 1);
        FStroker stroker;
        FStrokerInit(&stroker, shape.get(), &line);
        const SPOINT centre{0, 0};
        // Calls the join on its own, with no curve added first, so every edge in the shape belongs
        // to the arc.
        stroker.StrokeJoin(&c.from, &c.to, &centre);
        EXPECT_EQ(shape.s.nEdges, c.edges);
    }
}

TEST(ShapeStroke, MiterTipAndClippedSharpCorners)
{
    // The L: a right angle's tip lies 1.41 half-widths out, inside the limit.
    {
        TestShape shape;
        TestPath path;
        Polyline(&path.p, {SPOINT{0, 0}, SPOINT{1000, 0}, SPOINT{1000, 1000}});
        const SHAPE_LINE line = Line(20, 0, 0);
        ShapeStroke(shape.get(), &path.p, &line);
        // The outer offsets run along y = -10 and x = 1010 and meet here, sqrt(200) = 14.1 twips
        // from the joint.
        EXPECT_TRUE(HasVertex(shape.get(), PointTw(1010, -10)));
        EXPECT_EQ(PlanarMapCheck(shape.get()), "");
    }
    // Corners sharper than about 39 degrees are cut at the limit: 30 twips
    // (three half-widths) from the joint instead of about 100.
    struct Case {
        const char* name;
        SPOINT back;
        bool clipped;
    } cases[] = {
        {"45 degrees", SPOINT{0, 1000}, false},
        {"about 37 degrees", SPOINT{0, 750}, true},
        {"about 11 degrees", SPOINT{0, 200}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        TestPath path;
        Polyline(&path.p, {SPOINT{0, 0}, SPOINT{1000, 0}, c.back});
        const SHAPE_LINE line = Line(20, 0, 0);
        ShapeStroke(shape.get(), &path.p, &line);
        const SRECT r = TightTwips(shape.get());
        // The angle between the two segments at (1000, 0). For the point (0, 1000) it is
        // atan2(1000, 1000), or 45 degrees.
        const double turn = std::atan2(double(c.back.y), double(1000 - c.back.x));
        // Distance from the joint to the unclipped tip for a half-width of 10: at 45 degrees, 10 /
        // sin(22.5) = 26.1, which is below the limit of 30.
        const double fullTip = 10 / std::sin(turn / 2);
        if (c.clipped) {
            // The limit of 30 plus some slack. Unclipped, the 11 degree corner would reach about x
            // = 1101.
            EXPECT_LE(r.xmax, (1000 + 33) * T);
        } else {
            // The tip points away from the bisector, so its x part is fullTip times the cosine:
            // 26.1 x 0.924 = 24.1, giving about 1024 twips.
            EXPECT_NEAR(r.xmax, (1000 + fullTip * std::cos(turn / 2)) * T, 2 * T);
        }
    }
}

TEST(ShapeStroke, BevelJoinConnectsTheOffsetEnds)
{
    TestShape shape;
    TestPath path;
    Polyline(&path.p, {SPOINT{0, 0}, SPOINT{1000, 0}, SPOINT{1000, 1000}});
    const SHAPE_LINE line = Line(20, 0, 2);
    ShapeStroke(shape.get(), &path.p, &line);
    EXPECT_FALSE(HasVertex(shape.get(), PointTw(1010, -10)));
    EXPECT_TRUE(HasVertex(shape.get(), PointTw(1000, -10)));
    EXPECT_TRUE(HasVertex(shape.get(), PointTw(1010, 0)));
    // The bevel runs from (1000,-10) to (1010,0). At (1008,-8) the offsets from the joint add up
    // to 16, beyond the 10 on that line; at (1004,-4) they add up to 8, inside it.
    EXPECT_FALSE(Filled(shape.get(), 1008, -8));
    EXPECT_TRUE(Filled(shape.get(), 1004, -4));
}

TEST(ShapeStroke, ClosedPathJoinsOpenPathGetsTwoCaps)
{
    struct Case {
        const char* name;
        SPOINT last;
        bool cornerFilled;
    } cases[] = {
        {"ends at its start", SPOINT{0, 0}, true},
        {"ends one twip away", SPOINT{0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        TestPath path;
        Polyline(&path.p, {SPOINT{0, 0}, SPOINT{1000, 0}, SPOINT{1000, 1000}, SPOINT{0, 1000}, c.last});
        const SHAPE_LINE line = Line(20, 0, 0);
        ShapeStroke(shape.get(), &path.p, &line);
        // Only a miter join at (0, 0) covers this point. In the open path the first segment starts
        // at x = 0 and the last ends at y = 1, so with no caps neither reaches it.
        EXPECT_EQ(Filled(shape.get(), -5, -5), c.cornerFilled);
        EXPECT_TRUE(Filled(shape.get(), 500, 5));
        // The stroke is a ring along the path; closing the path must not fill its middle.
        EXPECT_FALSE(Filled(shape.get(), 500, 500));
        EXPECT_EQ(PlanarMapCheck(shape.get()), "");
    }
}

TEST(ShapeStroke, CapsAndMultipleJoinEnds)
{
    struct Case {
        const char* name;
        uint8_t cap;
        bool joinFirst;
        SCOORD xmin;
        SCOORD xmax;
    } cases[] = {
        {"none", 0, false, 0, 1000},
        {"square reaches half the width", 2, false, -10, 1010},
        {"round", 1, false, -10, 1010},
        {"none, start at a multiple join point", 0, true, -10, 1000},
        {"square, start at a multiple join point", 2, true, -10, 1010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        TestPath path;
        // The flag goes on the first anchor only, so xmax still depends on the cap type alone.
        Polyline(&path.p, {SPOINT{0, 0}, SPOINT{1000, 0}}, c.joinFirst);
        const SHAPE_LINE line = Line(20, c.cap, 1);
        ShapeStroke(shape.get(), &path.p, &line);
        const SRECT r = TightTwips(shape.get());
        EXPECT_NEAR(r.xmin, c.xmin * T, T / 2);
        EXPECT_NEAR(r.xmax, c.xmax * T, T / 2);
        // A round start has no corner; a square one has.
        if (c.cap == 2 && !c.joinFirst) {
            // This point is 12.7 twips from the end, out of reach of a round end of radius 10 but
            // inside a square one.
            EXPECT_TRUE(Filled(shape.get(), -9, -9));
        }
        if (c.joinFirst) {
            // A start flagged as a join point is rounded whatever the cap type, so even the square
            // cap must leave this corner empty.
            EXPECT_FALSE(Filled(shape.get(), -9, -9));
        }
    }
}

TEST(ShapeStroke, GradientStrokeBecomesAGradientFill)
{
    TestShape shape;
    TestPath path;
    Polyline(&path.p, {SPOINT{0, 0}, SPOINT{1000, 0}});
    SHAPE_LINE line = Line(20, 1, 1);
    line.fill.style = SHAPE_FILL::fillLinearGradient;
    line.fill.gradCount = 2;
    line.fill.colorArray[0].all = 0xffff0000u;
    line.fill.colorArray[1].all = 0xff0000ffu;
    MatrixIdentity(&line.fill.matrix);
    ShapeStroke(shape.get(), &path.p, &line);
    // The stroke is now an area: the line's gradient has become the shape's one fill, and no line
    // style is added. The ASSERT also guards the fills[0] access below.
    ASSERT_EQ(shape.s.nFills, 1);
    EXPECT_EQ(shape.s.fills[0].style, SHAPE_FILL::fillLinearGradient);
    EXPECT_EQ(shape.s.nLines, 0);
}

TEST(ShapeStroke, CurvesFollowTheirOffsets)
{
    // A half circle of radius 500 as two quadratic curves, 40 wide: the
    // stroke lies between radius 480 and 520 everywhere.
    TestShape shape;
    TestPath path;
    const SPOINT pts[] = {SPOINT{-500, 0}, SPOINT{-500, -500}, SPOINT{0, -500}, SPOINT{500, -500}, SPOINT{500, 0}};
    ASSERT_EQ(0, PathAddPoint(&path.p, &pts[0], 0, 0, 8));
    // The 1 makes this a control point, so points 0 to 2 form the first quadratic curve and points
    // 2 to 4 the second.
    ASSERT_EQ(0, PathAddPoint(&path.p, &pts[1], 1, 0, 8));
    ASSERT_EQ(0, PathAddPoint(&path.p, &pts[2], 0, 0, 8));
    ASSERT_EQ(0, PathAddPoint(&path.p, &pts[3], 1, 0, 8));
    ASSERT_EQ(0, PathAddPoint(&path.p, &pts[4], 0, 0, 8));
    const SHAPE_LINE line = Line(40, 0, 1);
    ShapeStroke(shape.get(), &path.p, &line);
    EXPECT_EQ(PlanarMapCheck(shape.get()), "");
    // On the path, and 30 twips to either side of it (the width is 40): at
    // the joint of the two curves and in the middle of the first one.
    EXPECT_TRUE(Filled(shape.get(), 0, -500));
    EXPECT_FALSE(Filled(shape.get(), 0, -530));
    EXPECT_FALSE(Filled(shape.get(), 0, -470));
    // The middle of the first curve: a quarter of -500, half of -500 and a quarter of 0 add up to
    // -375 on both axes.
    EXPECT_TRUE(Filled(shape.get(), -375, -375));
    // 21 twips further on each axis is 29.7 along the diagonal, past the half-width of 20.
    EXPECT_FALSE(Filled(shape.get(), -396, -396));
    EXPECT_FALSE(Filled(shape.get(), -354, -354));
}

TEST(ShapeInset, OffsetsAFilledSquareByHalfTheDistance)
{
    TestShape source;
    SHAPE_FILL red{};
    red.color.all = 0xffff0000u;
    const uint16_t fill = ShapeFindFill(source.get(), &red);
    // The fill sits in the fill1 slot of all four edges, which run head to tail round the square,
    // so it lies inside.
    ASSERT_EQ(0, MergeCurve(source.get(), LineTw(0, 0, 1000, 0), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(source.get(), LineTw(1000, 0, 1000, 1000), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(source.get(), LineTw(1000, 1000, 0, 1000), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(source.get(), LineTw(0, 1000, 0, 0), 0, 0, fill));
    ShapeSimplify(source.get());

    SRECT bounds[2];
    // Runs both directions without assuming which value of reverse grows the square; that is read
    // from the bounds afterwards.
    for (int reverse = 0; reverse < 2; ++reverse) {
        SCOPED_TRACE(reverse);
        TestShape target;
        // A distance of 200 moves the outline by 100. The null means that no colour transform is
        // applied.
        ShapeInset(target.get(), 200, static_cast<int8_t>(reverse), source.get(), nullptr);
        ShapeSimplify(target.get());
        EXPECT_EQ(PlanarMapCheck(target.get()), "");
        bounds[reverse] = TightTwips(target.get());
        // Must be an ASSERT, because the next line reads fills[0].
        ASSERT_GE(target.s.nFills, 1);
        EXPECT_EQ(target.s.fills[0].color.all, 0xffff0000u);
    }
    // One side grows by 100 twips with quarter circles at the corners, the
    // other shrinks by 100.
    const int grow = bounds[0].xmin < 0 ? 0 : 1;
    EXPECT_NEAR(bounds[grow].xmin, -100 * T, T);
    EXPECT_NEAR(bounds[grow].xmax, 1100 * T, T);
    EXPECT_NEAR(bounds[grow].ymin, -100 * T, T);
    // The result that did not grow must shrink by the same amount, from 0..1000 to 100..900.
    EXPECT_NEAR(bounds[1 - grow].xmin, 100 * T, T);
    EXPECT_NEAR(bounds[1 - grow].ymax, 900 * T, T);

    TestShape grown;
    // Built again because the targets in the loop were freed at the end of each pass.
    ShapeInset(grown.get(), 200, static_cast<int8_t>(grow), source.get(), nullptr);
    ShapeSimplify(grown.get());
    // Shows that the corner is round: (1060,1060) is 84.9 from the corner of the square, within
    // 100, while (1075,1075) is 106.1 away. A square corner would fill both.
    EXPECT_TRUE(Filled(grown.get(), 1060, 1060));
    EXPECT_FALSE(Filled(grown.get(), 1075, 1075));
    EXPECT_TRUE(Filled(grown.get(), -50, 500));
    EXPECT_FALSE(Filled(grown.get(), -120, 500));

    // No fill, nothing added; a colour transform reaches the fill.
    TestShape unfilled;
    // An edge with no fill on either side gives the inset nothing to offset.
    ASSERT_EQ(0, MergeCurve(unfilled.get(), LineTw(0, 0, 1000, 0), 0, 0, 0));
    TestShape none;
    ShapeInset(none.get(), 200, 0, unfilled.get(), nullptr);
    EXPECT_EQ(none.s.nEdges, 0);

    ColorTransform cx;
    cx.Clear();
    // Drops red and adds full green, so 0xffff0000 becomes 0xff00ff00. CalcFlags comes last so
    // that it sees the final field values.
    cx.ra = 0;
    cx.gb = 255;
    cx.CalcFlags();
    TestShape tinted;
    ShapeInset(tinted.get(), 200, 0, source.get(), &cx);
    ASSERT_GE(tinted.s.nFills, 1);
    EXPECT_EQ(tinted.s.fills[0].color.all, 0xff00ff00u);
}

} // namespace shape_stroke_tests
