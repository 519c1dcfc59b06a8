/*
 * Exercises the commands that rebuild, smooth, straighten, optimise, select, move and refit a
 * shape's curves, by drawing small strokes and inspecting the edges left afterwards. The fixture
 * holds one shape with two views of its geometry: edges in the quadtree, in 256ths of a twip, and
 * cubic definitions in the curve list, in twips. A test enters strokes as recorded curves or as
 * bare edges, runs a command, then looks at both views. Counting edge ends at exact points shows
 * whether free ends and junctions kept their place, which edge totals alone cannot tell.
 */
#include "Geometry/ShapeCurveCommands.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace shape_curve_commands_tests {

// Owns one shape for the length of a test, so pointers taken from it must not outlive the fixture.
// The line style is registered in the constructor because the strokes added below refer to it by
// index.
struct TestShape {
    SHAPE s;
    uint16_t line = 0;
    TestShape()
    {
        ShapeInit(&s, nullptr);
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = 20;
        l.fill.color.all = 0xff000000u;
        line = ShapeFindLine(&s, &l);
    }
    ~TestShape() { ShapeFree(&s); }

    // Makes the list on first use only. A shape drawn with AddPolyline alone keeps a null
    // bezierList, which the zero smoothing test relies on. The back pointer is set here because
    // the list is constructed without its shape.
    CBezierCurveList* List()
    {
        if (!s.bezierList) {
            s.bezierList = new CBezierCurveList;
            s.bezierList->shape = &s;
        }
        return s.bezierList;
    }

    // A cubic recorded in the list and entered into the shape as its edges.
    long AddCurve(std::initializer_list<SPOINT> four)
    {
        // Pass four points in the order anchor, handle, handle, anchor: SetNewCurveBCPS gets a
        // bare pointer and no count, so a shorter list would be read past its end.
        std::vector<SPOINT> p(four);
        auto* def = new CBezierCurveDef;
        def->SetNewCurveBCPS(p.data());
        // The path has to be built before the curve enters the shape, since its pieces become the
        // edges. Later tests compare edge totals with PathNCurves of this path.
        def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
        def->lineStyle = line;
        // Position -1 appends, so the new definition's index is the count less one. That index is
        // handed on with the edges to tie them to this definition.
        List()->InsertBezierCurveAt(def, -1);
        const long index = List()->GetNumCurves() - 1;
        // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(BezierShapeAddPath(&s, def, index), 0);
        return index;
    }

    // Straight edges through the points (twips), without curves.
    void AddPolyline(const std::vector<SPOINT>& pts)
    {
        PATH path;
        for (const SPOINT& p : pts)
            PathAddPoint(&path, &p, 0, 0, 0);
        ASSERT_EQ(ShapeAddPath(&s, &path, line, 0, 0), 0);
    }

    std::vector<SHAPE_EDGE*> Edges()
    {
        // Gathers the pointers before anything is done with them, so callers may alter edge fields
        // without touching a running iteration. Commands remove and add edges, so fetch a new
        // vector after each one.
        std::vector<SHAPE_EDGE*> out;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            out.push_back(e);
        return out;
    }

    std::vector<CURVE> Curves()
    {
        // Copies the curves by value, which lets a snapshot taken before a command survive the
        // removal of the edges it came from.
        std::vector<CURVE> out;
        for (SHAPE_EDGE* e : Edges())
            out.push_back(e->curve);
        return out;
    }

    // The number of edge ends on the point (twips).
    int EndsAt(SPOINT twips)
    {
        // Converts the by-value argument to the edges' finer unit, after which ends must match
        // exactly. A free end counts 1, a plain joint of two edges 2 and a T junction 3; a result
        // of 0 means that no edge touches the point any more.
        PointShift(&twips, shapeUnitShift);
        int n = 0;
        for (SHAPE_EDGE* e : Edges())
            n += (e->curve.anchor1 == twips) + (e->curve.anchor2 == twips);
        return n;
    }

    // Reads bezierList directly instead of through List(), so the shape must already have a list
    // and the index must be valid. k runs from 0 to 3, with the anchors at 0 and 3.
    SPOINT P(long curve, int k) { return s.bezierList->GetCurveSegment(curve)->bcps[k].pt; }
};

bool SameCurves(std::vector<CURVE> a, std::vector<CURVE> b)
{
    // Compares position by position, so the same curves in another iteration order count as
    // different. It suits shapes that a command should have left entirely alone.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!CurveEqual(&a[i], &b[i]))
            return false;
    }
    return true;
}

bool Near(const SPOINT& p, const SPOINT& q, int tolerance)
{
    // Measures each axis by itself, so the tolerance describes a square around q, not a circle.
    return std::abs(p.x - q.x) <= tolerance && std::abs(p.y - q.y) <= tolerance;
}

// ---------------------------------------------------------------------------
// The list rebuilt from the edges.

TEST(CurveListRebuild, EachLeftoverEdgeBecomesOneRaisedCurve)
{
    TestShape shape;
    PATH path;
    const SPOINT a{0, 0}, b{900, 0}, c{900, 900}, d{0, 900};
    PathAddPoint(&path, &a, 0, 0, 0);
    PathAddPoint(&path, &b, 0, 0, 0);
    PathAddPoint(&path, &c, 1, 0, 0);   // b, c (control), d: one quadratic
    PathAddPoint(&path, &d, 0, 0, 0);
    ASSERT_EQ(ShapeAddPath(&shape.s, &path, shape.line, 0, 0), 0);
    ASSERT_EQ(shape.s.nEdges, 2);

    // A shape without a list gets one from its edges.
    ASSERT_EQ(GetNumBezierCurve(&shape.s), 2);
    CBezierCurveList* list = shape.s.bezierList;
    EXPECT_EQ(list->shape, &shape.s);
    for (SHAPE_EDGE* e : shape.Edges()) {
        // The edge's curveId serves as the index of its definition, so the check holds in whatever
        // order the quadtree yields the edges.
        CBezierCurveDef* def = list->GetCurveSegment(e->curveId);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->lineStyle, shape.line);
        SPOINT start = e->curve.anchor1, end = e->curve.anchor2;
        PointShift(&start, -8);
        PointShift(&end, -8);
        EXPECT_EQ(def->bcps[0].pt, start);
        EXPECT_EQ(def->bcps[3].pt, end);
        // A straight edge puts both handles on their anchors. For the quadratic from (900, 0) by
        // (900, 900) to (0, 900), two thirds of each 900 twip leg is 600, which gives (900, 600)
        // and (600, 900).
        if (e->curve.isLine) {
            EXPECT_EQ(def->bcps[1].pt, start);
            EXPECT_EQ(def->bcps[2].pt, end);
        } else {
            // Raised exactly: the handles two thirds of the way to the control.
            EXPECT_EQ(def->bcps[1].pt, (SPOINT{900, 600}));
            EXPECT_EQ(def->bcps[2].pt, (SPOINT{600, 900}));
        }
    }

    // A definition still in the shape stays; one whose edges are gone goes.
    const long kept = shape.AddCurve({{2000, 0}, {2000, 500}, {2500, 500}, {2500, 0}});
    const long gone = shape.AddCurve({{4000, 0}, {4000, 500}, {4500, 500}, {4500, 0}});
    // Copied before the list is rebuilt, so that the comparison below does not depend on the
    // definition it was read from.
    const SPOINT keptEnd = shape.P(kept, 3);
    // Takes away the edges while the definition stays in the list, so the two views disagree until
    // the list is marked and revalidated.
    ASSERT_TRUE(list->RemoveEdgesForCurve(gone, &shape.s));
    list->InvalidateCurveList(0);
    EXPECT_TRUE(list->RevalidateCurveList(2, &shape.s, 1));
    // Two rebuilt curves plus two added ones, less the one without edges, leave three. The kept
    // curve stays at index 2 because the dropped one stood behind it.
    ASSERT_EQ(list->GetNumCurves(), 3);
    EXPECT_EQ(list->GetCurveSegment(2)->bcps[3].pt, keptEnd);
    // Nothing more without a new mark.
    EXPECT_FALSE(list->RevalidateCurveList(2, &shape.s, 1));
}

// ---------------------------------------------------------------------------
// Smoothing.

TEST(SmoothShape, RightAngleJunctionByTheAngleLimits)
{
    // The corner measures 90 degrees, and it is smoothed when that lies below maxAngle or above
    // minAngle. Limits of 0 and 180 therefore ask for nothing, 120 accepts it through the first
    // limit and 45 through the second, while 60 with 180 accepts it through neither.
    struct Case {
        const char* name;
        double maxAngle, minAngle;
        bool smoothed;
    } cases[] = {
        {"nothing asked", 0, 180, false},
        {"below the largest angle", 120, 180, true},
        {"above the largest angle and not above the smallest", 60, 180, false},
        {"above the smallest angle", 0, 45, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        // Handles lying on their anchors make a straight cubic. The two curves share (1000, 0)
        // exactly, which makes it a junction.
        shape.AddCurve({{0, 0}, {0, 0}, {1000, 0}, {1000, 0}});
        shape.AddCurve({{1000, 0}, {1000, 0}, {1000, 1000}, {1000, 1000}});
        const std::vector<CURVE> before = shape.Curves();
        SmoothShape(&shape.s, 100, c.maxAngle, c.minAngle, false);
        if (!c.smoothed) {
            EXPECT_EQ(shape.s.bezierList->GetNumCurves(), 2);
            EXPECT_TRUE(SameCurves(shape.Curves(), before));
            continue;
        }
        // The joining curve is appended behind the two originals, so indices 0 and 1 still name
        // the shortened curves.
        ASSERT_EQ(shape.s.bezierList->GetNumCurves(), 3);
        // Each straight curve keeps its part away from the corner, straight;
        // the new curve joins the two cut points.
        const SPOINT cutA = shape.P(0, 3), cutB = shape.P(1, 0);
        // s = 100 / 205; a straight cubic with its handles on its anchors
        // is at 3t^2 - 2t^3 of its length at t.
        EXPECT_TRUE(Near(cutA, {518, 0}, 1));
        // With s = 0.4878, 3s^2 - 2s^3 is about 0.482, so 482 of 1000 twips are cut on either side
        // of the corner. That leaves x = 1000 - 482 = 518 on the first curve and y = 482 on the
        // second.
        EXPECT_TRUE(Near(cutB, {1000, 482}, 1));
        EXPECT_EQ(shape.P(0, 2), cutA);
        EXPECT_EQ(shape.P(1, 1), cutB);
        EXPECT_EQ(shape.P(2, 0), cutA);
        EXPECT_EQ(shape.P(2, 3), cutB);
        // Its handles point along the cut-off parts, half the gap long.
        EXPECT_EQ(shape.P(2, 1).y, 0);
        // Only the direction is tested: the first handle lies past cutA towards the old corner,
        // and the second lies between the corner and cutB.
        EXPECT_GT(shape.P(2, 1).x, cutA.x);
        EXPECT_EQ(shape.P(2, 2).x, 1000);
        EXPECT_LT(shape.P(2, 2).y, cutB.y);
        EXPECT_EQ(shape.EndsAt({1000, 0}), 0);   // the corner is gone
        // Two ends at each cut prove that the new curve meets the shortened ones on identical
        // coordinates, without a rounding gap.
        EXPECT_EQ(shape.EndsAt(cutA), 2);
        EXPECT_EQ(shape.EndsAt(cutB), 2);
    }
}

TEST(SmoothShape, StraightContinuationsAndThreeCurveJunctionsStay)
{
    TestShape straight;
    straight.AddCurve({{0, 0}, {0, 0}, {1000, 0}, {1000, 0}});
    straight.AddCurve({{1000, 0}, {1000, 0}, {2000, 0}, {2000, 0}});
    std::vector<CURVE> before = straight.Curves();
    // A right angle would pass a largest angle of 175, so what keeps this junction is that the
    // second curve carries straight on from the first.
    SmoothShape(&straight.s, 100, 175, 0, false);
    EXPECT_EQ(straight.s.bezierList->GetNumCurves(), 2);
    EXPECT_TRUE(SameCurves(straight.Curves(), before));

    TestShape three;
    three.AddCurve({{0, 0}, {0, 0}, {1000, 0}, {1000, 0}});
    three.AddCurve({{1000, 0}, {1000, 0}, {1000, 1000}, {1000, 1000}});
    // The third curve shares the corner of the first two. Their right angle lies within the limits
    // used below, so the number of curves meeting there is what keeps the junction.
    three.AddCurve({{1000, 0}, {1000, 0}, {1000, -1000}, {1000, -1000}});
    before = three.Curves();
    SmoothShape(&three.s, 100, 175, 0, false);
    EXPECT_EQ(three.s.bezierList->GetNumCurves(), 3);
    EXPECT_TRUE(SameCurves(three.Curves(), before));
}

TEST(SmoothShape, CurveCutAtBothEndsKeepsItsMiddle)
{
    TestShape shape;
    shape.AddCurve({{0, 1000}, {0, 1000}, {0, 0}, {0, 0}});
    shape.AddCurve({{0, 0}, {0, 0}, {1000, 0}, {1000, 0}});
    shape.AddCurve({{1000, 0}, {1000, 0}, {1000, 1000}, {1000, 1000}});
    SmoothShape(&shape.s, 50, 120, 180, false);   // s = 50 / 205 of each curve
    // Three curves and one joining curve for each of the two corners make five. With s = 0.2439
    // the cut is about 0.149 of the length, so the middle curve must run from 149 to 1000 - 149 =
    // 851. The cut at one end must not undo the cut at the other.
    ASSERT_EQ(shape.s.bezierList->GetNumCurves(), 5);
    EXPECT_TRUE(Near(shape.P(1, 0), {149, 0}, 1));
    EXPECT_TRUE(Near(shape.P(1, 3), {851, 0}, 1));
    EXPECT_EQ(shape.P(1, 1), shape.P(1, 0));   // still straight
    EXPECT_EQ(shape.P(1, 2), shape.P(1, 3));
    EXPECT_EQ(shape.EndsAt({0, 0}), 0);
    EXPECT_EQ(shape.EndsAt({1000, 0}), 0);
    EXPECT_EQ(shape.EndsAt({0, 1000}), 1);   // free ends stay
    EXPECT_EQ(shape.EndsAt({1000, 1000}), 1);
}

TEST(SmoothShape, SelectedOnlyLeavesOtherJunctions)
{
    TestShape shape;
    shape.AddCurve({{0, 0}, {0, 0}, {1000, 0}, {1000, 0}});
    shape.AddCurve({{1000, 0}, {1000, 0}, {1000, 1000}, {1000, 1000}});
    const std::vector<CURVE> before = shape.Curves();
    SmoothShape(&shape.s, 100, 120, 180, true);
    EXPECT_TRUE(SameCurves(shape.Curves(), before));
    // Only one of the two curves at the corner is selected, and that is enough for the junction to
    // be smoothed.
    shape.s.bezierList->GetCurveSegment(1)->SelectCurve(1);
    SmoothShape(&shape.s, 100, 120, 180, true);
    EXPECT_EQ(shape.s.bezierList->GetNumCurves(), 3);
    EXPECT_TRUE(shape.s.bezierList->IsCurveSelected(2));   // the new curve takes the selection of the curve it came from
}

// ---------------------------------------------------------------------------
// Straightening.

TEST(StraightenShape, TolerancesByStrength)
{
    // The rows fit 50 twips plus 10 for each step up to strength 50, then 20 for each step beyond
    // it: 50 gives 550, 51 gives 570 and 99 gives 550 + 49 * 20 = 1530.
    struct Case {
        int strength;
        int tolerance;
    } cases[] = {{0, 50}, {50, 550}, {51, 570}, {99, 1530}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        // Tries each limit exactly and then one twip above it. A deviation equal to the tolerance
        // still straightens, while one more twip keeps the curve.
        for (int over : {0, 1}) {
            SCOPED_TRACE(over);
            const int t = c.tolerance + over;
            TestShape shape;
            // Handles straying t in total from a long chord, and a short chord.
            shape.AddCurve({{0, 0}, {3000, t / 2}, {7000, t - t / 2}, {10000, 0}});
            // The handles stray 4000 twips, beyond every tolerance in the table, so only the chord
            // length t can cause this curve to be straightened. The first curve is the reverse:
            // its chord of 10000 is far too long, so its handles decide. Splitting t as t / 2 and
            // t - t / 2 keeps the total exact for odd values, such as 25 + 26 = 51.
            shape.AddCurve({{0, 5000}, {0, 9000}, {t, 9000}, {t, 5000}});
            StraightenShape(&shape.s, c.strength, false);
            for (long i = 0; i < 2; ++i) {
                const bool straight = shape.P(i, 1) == shape.P(i, 0) && shape.P(i, 2) == shape.P(i, 3);
                EXPECT_EQ(straight, over == 0) << "curve " << i;
            }
            // The edges follow the curves.
            EXPECT_EQ(shape.s.nEdges, PathNCurves(&shape.s.bezierList->GetCurveSegment(0)->path)
                                          + PathNCurves(&shape.s.bezierList->GetCurveSegment(1)->path));
        }
    }
}

TEST(StraightenShape, FullStrengthStraightensEveryCurveIntoOneEdge)
{
    TestShape shape;
    shape.AddCurve({{0, 0}, {0, 3000}, {3000, 3000}, {3000, 0}});
    shape.AddCurve({{3000, 0}, {3000, -3000}, {6000, -3000}, {6000, 0}});
    ASSERT_GT(shape.s.nEdges, 2);
    // Both the handle distances and the chords measure 3000 twips, more than the 1530 allowed at
    // strength 99, so full strength has to work without regard to a tolerance.
    StraightenShape(&shape.s, 100, false);
    for (long i = 0; i < 2; ++i) {
        EXPECT_EQ(shape.P(i, 1), shape.P(i, 0));
        EXPECT_EQ(shape.P(i, 2), shape.P(i, 3));
    }
    ASSERT_EQ(shape.s.nEdges, 2);
    for (SHAPE_EDGE* e : shape.Edges()) {
        EXPECT_TRUE(e->curve.isLine);
        EXPECT_TRUE(e->flags & SHAPE_EDGE::edgeStyleBit);
    }
    // Replacing the edges must leave the shared anchor common to both curves.
    EXPECT_EQ(shape.EndsAt({3000, 0}), 2);
}

// ---------------------------------------------------------------------------
// Optimising.

// A hand-drawn outline through the corners: steps of about 50 twips with a
// wobble of a few twips across the direction of travel.
std::vector<SPOINT> HandDrawn(const std::vector<SPOINT>& corners)
{
    // Consecutive corners must differ, because the unit normal divides by the distance between
    // them. Repeat the first corner at the end to get a closed outline.
    std::vector<SPOINT> out;
    int k = 0;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const SPOINT a = corners[i], b = corners[i + 1];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const int steps = std::max(1, static_cast<int>(len / 50));
        for (int j = 0; j < steps; ++j, ++k) {
            const double t = static_cast<double>(j) / steps;
            // k keeps counting across corners and cycles the offset through -4, 0 and 4 twips.
            // From (0, 0) to (2000, 0) there are 40 steps, which begin (0, 0), (50, 0), (100, 4),
            // (150, -4). Exact corners let separate strokes share a vertex.
            const int wobble = j == 0 ? 0 : (k % 3) - 1;   // corners exact
            const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
            out.push_back({static_cast<SCOORD>(std::lround(a.x + t * (b.x - a.x) + 4 * wobble * nx)),
                           static_cast<SCOORD>(std::lround(a.y + t * (b.y - a.y) + 4 * wobble * ny))});
        }
    }
    // The inner loop stops short of each segment's end, which the next segment emits as its own
    // start. Only the last corner has no successor and is added here.
    out.push_back(corners.back());
    return out;
}

TEST(OptimizeShape, SmoothingZeroChangesNothing)
{
    TestShape shape;
    shape.AddPolyline(HandDrawn({{0, 0}, {2000, 0}, {2000, 1000}}));
    const std::vector<CURVE> before = shape.Curves();
    // A start value other than zero tells a counter that was left alone from one that was reset to
    // 0.
    int count = 7;
    OptimizeShape(&shape.s, 0, false, true, &count);
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(SameCurves(shape.Curves(), before));
    EXPECT_EQ(shape.s.bezierList, nullptr);
}

TEST(OptimizeShape, HandDrawnClosedRectangleBecomesARectangle)
{
    struct Case {
        int w, h;
        SRECT expected;   // squared when the sides differ by less than the tolerance (40)
    } cases[] = {
        {2000, 1000, {0, 2000, 0, 1000}},
        {1000, 1030, {0, 1015, 0, 1015}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        TestShape shape;
        // The outline begins and ends on the same exact point, so it forms a closed loop with
        // nothing attached, the condition for being recognised as a figure.
        shape.AddPolyline(HandDrawn({{0, 0}, {c.w, 0}, {c.w, c.h}, {0, c.h}, {0, 0}}));
        ASSERT_GT(shape.s.nEdges, 50);
        int count = 0;
        OptimizeShape(&shape.s, 100, false, true, &count);
        std::vector<SHAPE_EDGE*> edges = shape.Edges();
        ASSERT_EQ(edges.size(), 4u);
        EXPECT_EQ(count, 4);
        SRECT bounds;
        RectSetEmpty(&bounds);
        for (SHAPE_EDGE* e : edges) {
            EXPECT_TRUE(e->curve.isLine);
            // An edge is parallel to an axis when its two anchors agree in x or in y, so the
            // recognised rectangle must have lost the wobble's tilt.
            EXPECT_TRUE(e->curve.anchor1.x == e->curve.anchor2.x || e->curve.anchor1.y == e->curve.anchor2.y);
            EXPECT_EQ(e->line, shape.line);
            RectUnionPoint(&e->curve.anchor1, &bounds);
            RectUnionPoint(&e->curve.anchor2, &bounds);
        }
        RectShift(&bounds, -8);
        const int w = bounds.xmax - bounds.xmin, h = bounds.ymax - bounds.ymin;
        const int ew = c.expected.xmax - c.expected.xmin, eh = c.expected.ymax - c.expected.ymin;
        // The slack of 12 twips leaves room for the wobble, which moves points up to 4 twips to
        // either side of the true outline.
        EXPECT_NEAR(w, ew, 12);
        EXPECT_NEAR(h, eh, 12);
        // Only the second row comes out square. Its difference of 30 halves to 15 and then to 7,
        // so moving opposite sides by 7 each turns 1000 by 1030 into 1014 by 1016, two twips
        // apart.
        if (ew == eh) {
            // Each side moves by half of half the difference (integer
            // divisions): square within a twip either way.
            EXPECT_NEAR(w, h, 2);
        }
    }
}

TEST(OptimizeShape, TrimsShortSpursAndKeepsAttachedChainsOnTheirVertices)
{
    TestShape shape;
    // A wavy stroke with a spur of 5 twips, one of 6, and a long attached branch.
    auto wave = [](int x) { return SPOINT{x, static_cast<SCOORD>(std::lround(200 * std::sin(x / 500.0)))}; };
    std::vector<SPOINT> stroke;
    for (int x = 0; x <= 3000; x += 50)
        stroke.push_back(wave(x));
    shape.AddPolyline(stroke);
    // The stroke has a vertex at every multiple of 50, so x = 1000, 1500 and 2000 hit existing
    // vertices and the additions share their coordinates exactly. At another x they might only lie
    // beside the stroke.
    const SPOINT spur5 = wave(1000), spur6 = wave(2000), branch = wave(1500);
    shape.AddPolyline({spur5, {spur5.x, spur5.y + 5}});
    shape.AddPolyline({spur6, {spur6.x, spur6.y + 6}});
    shape.AddPolyline(HandDrawn({branch, {1500, 1500}, {2500, 2000}}));
    ShapeSelectAll(&shape.s, 1);
    ASSERT_EQ(shape.EndsAt({spur5.x, spur5.y + 5}), 1);
    ASSERT_EQ(shape.EndsAt({spur6.x, spur6.y + 6}), 1);
    // Two ends belong to the stroke passing through and one to the branch. This confirms the
    // attachment before the command runs, so that the same count afterwards means something.
    ASSERT_EQ(shape.EndsAt(branch), 3);
    const int32_t edgesBefore = shape.s.nEdges;

    int count = 0;
    OptimizeShape(&shape.s, 100, false, true, &count);
    EXPECT_GT(count, 0);
    EXPECT_LT(shape.s.nEdges, edgesBefore);
    // Only the tip is tested here. Without its spur, the foot is an ordinary point of the wave,
    // which redrawing is free to drop.
    EXPECT_EQ(shape.EndsAt({spur5.x, spur5.y + 5}), 0);   // 5 twips: trimmed
    EXPECT_EQ(shape.EndsAt({spur6.x, spur6.y + 6}), 1);   // 6 twips: an attached chain, on its vertices
    EXPECT_EQ(shape.EndsAt(spur6), 3);
    EXPECT_EQ(shape.EndsAt(branch), 3);
    EXPECT_EQ(shape.EndsAt({2500, 2000}), 1);
    EXPECT_EQ(shape.EndsAt(wave(0)), 1);
    EXPECT_EQ(shape.EndsAt(wave(3000)), 1);
}

TEST(OptimizeShape, EveryArmOfAJunctionStaysOnIt)
{
    // A T: a hand-drawn bar through (2000, 0) and a stem hanging from it.
    // Each of the three arms is a chain of its own, whichever is redrawn
    // first.
    TestShape shape;
    // The bar is drawn as two strokes that meet at (2000, 0), so the junction is an exact corner
    // of all three arms.
    shape.AddPolyline(HandDrawn({{0, 0}, {2000, 0}}));
    shape.AddPolyline(HandDrawn({{2000, 0}, {4000, 0}}));
    shape.AddPolyline(HandDrawn({{2000, 0}, {2000, 2000}}));
    ASSERT_EQ(shape.EndsAt({2000, 0}), 3);
    int count = 0;
    OptimizeShape(&shape.s, 100, false, true, &count);
    EXPECT_EQ(shape.EndsAt({2000, 0}), 3);
    EXPECT_EQ(shape.EndsAt({0, 0}), 1);
    EXPECT_EQ(shape.EndsAt({4000, 0}), 1);
    EXPECT_EQ(shape.EndsAt({2000, 2000}), 1);
    // The arms start with about 40 steps each, so at most 16 edges per arm shows that they were
    // really redrawn and not merely kept.
    EXPECT_LE(shape.s.nEdges, 3 * 16);
}

TEST(OptimizeShape, ALoopWithAStemIsNoFigure)
{
    // A hand-drawn rectangle with a stem hanging from the middle of a side,
    // in four directions: whichever chain is redrawn first, the loop is
    // attached (no figure is recognised) and the stem stays on it.
    for (int dir = 0; dir < 4; ++dir) {
        SCOPED_TRACE(dir);
        const int dx = dir == 0 ? 1 : dir == 1 ? -1 : 0;
        const int dy = dir == 2 ? 1 : dir == 3 ? -1 : 0;
        // J is the middle of the side facing the stem.
        const SPOINT J{3000 + dx * 1000, 3000 + dy * 600};
        const SPOINT tip{J.x + dx * 1500, J.y + dy * 1500};
        std::vector<SPOINT> corners = {{2000, 2400}, {4000, 2400}, {4000, 3600}, {2000, 3600}, {2000, 2400}};
        // One closed polyline from J round the rectangle back to J: the side
        // holding J first, from J on.
        std::vector<SPOINT> loop;
        // Finds the side whose line holds J. For J = (4000, 3000) the search stops at k = 1, the
        // side x = 4000, and the loop becomes J, (4000, 3600), (2000, 3600), (2000, 2400), (4000,
        // 2400), J. The modulo skips the repeated fifth corner.
        size_t k = 0;
        while (k < 4 && !((corners[k].x == corners[k + 1].x && corners[k].x == J.x)
                          || (corners[k].y == corners[k + 1].y && corners[k].y == J.y)))
            ++k;
        loop.push_back(J);
        for (size_t i = 1; i <= 4; ++i)
            loop.push_back(corners[(k + i) % 4]);
        loop.push_back(J);
        TestShape shape;
        shape.AddPolyline(HandDrawn(loop));
        shape.AddPolyline(HandDrawn({J, tip}));
        // Both ends of the loop and the start of the stem meet at J.
        ASSERT_EQ(shape.EndsAt(J), 3);
        int count = 0;
        OptimizeShape(&shape.s, 100, false, true, &count);
        EXPECT_EQ(shape.EndsAt(J), 3);
        EXPECT_EQ(shape.EndsAt(tip), 1);
        // The loop was fitted with cubics, each recorded in the list.
        ASSERT_NE(shape.s.bezierList, nullptr);
        EXPECT_GE(shape.s.bezierList->GetNumCurves(), 1);
        // Four straight sides and a single stem edge would make five, so a larger total speaks
        // against the loop having been replaced by a rectangle.
        EXPECT_GT(shape.s.nEdges, 5);
    }
}

TEST(OptimizeShape, SelectedCurvesOnlyWithoutSelectedCurvesKeepsEveryChain)
{
    TestShape shape;
    shape.AddCurve({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
    shape.AddCurve({{1000, 0}, {1000, -1000}, {2000, -1000}, {2000, 0}});
    const std::vector<CURVE> before = shape.Curves();
    int count = 0;
    // The third argument limits the work to selected curves. Both curves are recorded but neither
    // is selected, so no chain may be counted as refitted.
    OptimizeShape(&shape.s, 100, true, true, &count);
    EXPECT_EQ(count, 0);
    // Every point was on whole twips already: the chain is as it was.
    std::vector<CURVE> after = shape.Curves();
    // Compares the number of edges and the ends instead of using SameCurves, which would also
    // demand the same iteration order.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(shape.EndsAt({0, 0}), 1);
    EXPECT_EQ(shape.EndsAt({2000, 0}), 1);
    EXPECT_EQ(shape.EndsAt({1000, 0}), 2);

    // With the curve selected the chain is refitted.
    TestShape selected;
    selected.AddCurve({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
    selected.AddCurve({{1000, 0}, {1000, -1000}, {2000, -1000}, {2000, 0}});
    selected.s.bezierList->SelectAllCurveSegments(1);
    count = 0;
    OptimizeShape(&selected.s, 100, true, true, &count);
    EXPECT_GT(count, 0);
}

// ---------------------------------------------------------------------------
// Selection and moving curves.

TEST(CurveSelection, EdgesOfSelectedCurvesAreSelected)
{
    TestShape shape;
    shape.AddCurve({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
    shape.AddCurve({{3000, 0}, {3000, 1000}, {4000, 1000}, {4000, 0}});
    shape.s.bezierList->GetCurveSegment(1)->SelectCurve(1);
    SelectShapeFromBezier(&shape.s);
    for (SHAPE_EDGE* e : shape.Edges()) {
        // Anchors are stored in 256ths of a twip, hence the shift by 8. The first curve lies
        // within x = 0 to 1000 and the second within 3000 to 4000, so this bound separates their
        // edges wherever the curves were split.
        const bool second = e->curve.anchor1.x >= (3000 << 8);
        EXPECT_EQ(ShapeEdgeLineSelected(e) != 0, second);
    }
}

TEST(CurveSelection, CurvesWithASelectedEndMoveToAnotherShape)
{
    TestShape from, to;
    from.AddCurve({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
    from.AddCurve({{3000, 0}, {3000, 1000}, {4000, 1000}, {4000, 0}});
    // Selects only the last anchor, not the whole curve, because a single selected end should be
    // enough to move it.
    from.s.bezierList->GetCurveSegment(1)->SelectCurveBCP(3, 1);
    // The destination holds another style first: the moved curve's style is mapped.
    SHAPE_LINE other;
    ShapeEmptyLine(&other);
    other.thickness = 99;
    other.fill.color.all = 0xff00ff00u;
    SHAPE_LINE mine;
    ShapeGetLine(&from.s, from.line, &mine);
    // The fixture's constructor already gave this shape the source's style. Starting again lets
    // the other style take index 1, so an index copied over without mapping would show up as the
    // wrong style.
    ShapeFree(&to.s);   // a destination without the source's style
    ShapeInit(&to.s, nullptr);
    const uint16_t otherIndex = ShapeFindLine(&to.s, &other);
    ASSERT_EQ(otherIndex, 1);

    const int32_t edgesBefore = from.s.nEdges;
    EXPECT_EQ(ShapeSelectFromBezier(&from.s, &to.s), 2);
    // The source list still holds the definition after its edges have left, so its path tells how
    // many edges must have moved.
    const int32_t moved = PathNCurves(&from.s.bezierList->GetCurveSegment(1)->path);
    EXPECT_EQ(from.s.nEdges, edgesBefore - moved);
    EXPECT_EQ(to.s.nEdges, moved);
    ASSERT_NE(to.s.bezierList, nullptr);
    ASSERT_EQ(to.s.bezierList->GetNumCurves(), 1);
    EXPECT_EQ(to.s.bezierList->GetCurveSegment(0)->bcps[3].pt, (SPOINT{4000, 0}));
    const uint16_t mapped = ShapeFindLine(&to.s, &mine);
    // The other style took index 1 in the destination, so the moved style must be found at 2. The
    // mask below strips the bits that share the field with the index, such as the selection bit.
    EXPECT_EQ(mapped, 2);
    for (SHAPE_EDGE* e : to.Edges())
        EXPECT_EQ(e->line & styleIndexMask, mapped);
}

// ---------------------------------------------------------------------------
// Recording changes and the grid.

TEST(CurveChanges, SecondCutTakesTheEndThatChanged)
{
    CBezierCurveList list;
    auto* def = new CBezierCurveDef;
    const SPOINT orig[4] = {{0, 0}, {100, 0}, {900, 0}, {1000, 0}};
    def->SetNewCurveBCPS(orig);
    list.InsertBezierCurveAt(def, -1);
    std::vector<CurveIdxRec> records;
    // Each cut describes the whole curve, with one anchor still equal to the original. This one
    // keeps 0 and moves the end from 1000 to 500; the next keeps 1000 and moves the start to 300.
    const SPOINT endCut[4] = {{0, 0}, {50, 0}, {400, 0}, {500, 0}};
    InsertReplaceCurve(&list, records, 0, endCut);
    ASSERT_EQ(records.size(), 1u);
    const SPOINT startCut[4] = {{300, 0}, {350, 0}, {950, 0}, {1000, 0}};
    InsertReplaceCurve(&list, records, 0, startCut);
    ASSERT_EQ(records.size(), 1u);
    // Each handle goes with the anchor beside it: 300 and 350 come from the start cut, 400 and 500
    // from the end cut. The handles at 50 and 950 belong to anchors that are replaced, so they
    // disappear. A single record must hold the result.
    const SPOINT middle[4] = {{300, 0}, {350, 0}, {400, 0}, {500, 0}};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(records[0].points[k], middle[k]);

    // Cut first at the start: the second cut takes the end.
    records.clear();
    // The same two cuts in reverse order must give the same points, so the outcome does not depend
    // on which end is treated first.
    InsertReplaceCurve(&list, records, 0, startCut);
    InsertReplaceCurve(&list, records, 0, endCut);
    const SPOINT other[4] = {{300, 0}, {350, 0}, {400, 0}, {500, 0}};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(records[0].points[k], other[k]);
}

TEST(CurveChanges, GridAlignmentJoinsTheHalves)
{
    SPOINT first[4] = {{0, 0}, {10, 10}, {20, 10}, {31, 7}};
    SPOINT second[4] = {{30, 7}, {40, 5}, {50, 0}, {60, 0}};
    AlignPointsToGrid(first, second);
    // The halves start one twip apart, at x = 31 and x = 30. The check asks only that they meet,
    // not which of them moved.
    EXPECT_EQ(second[0], first[3]);
    SPOINT p{-7, 12};
    GridBezierPoint(&p);
    EXPECT_EQ(p, (SPOINT{-7, 12}));   // whole twips are on the grid
}

// ---------------------------------------------------------------------------
// Quick refit.

TEST(RefitSettings, TableByModeAndRepeat)
{
    // The mode and the repeat count choose a row. Repeats above 2 use the row for 2, as the entry
    // with 9 shows. At 20 twips to a pixel, the gaps of 2000 and 300 equal 100 and 15 pixels.
    struct Case {
        int mode, repeat;
        uint32_t word0, word1, word4, fit, trim;
        int32_t maxGap;   // at a pixel size of 20 twips
    } cases[] = {
        {kRefitSmooth, 0, 0x01004000, 0x0080FF00, 0x2800FF00, 0x01004000, 0, 2000},
        {kRefitSmooth, 1, 0x01004000, 0x0300FF00, 0x6400FF00, 0x01004000, 0x0C00FF00, 2000},
        {kRefitSmooth, 2, 0x01004000, 0x0600FF00, 0x7800FF00, 0x01004000, 0x1000FF00, 2000},
        {kRefitSmooth, 9, 0x01004000, 0x0600FF00, 0x7800FF00, 0x01004000, 0x1000FF00, 2000},
        {kRefitStraighten, 0, 0x0A004010, 0x0100FF00, 0x5000FF00, 0x0A004010, 0x0A00FF00, 300},
        {kRefitStraighten, 1, 0x0E004015, 0x0200FF00, 0x6400FF00, 0x10004010, 0x0D00FF00, 300},
        {kRefitStraighten, 2, 0x14004020, 0x0300FF00, 0x7800FF00, 0x1E004010, 0x1000FF00, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.repeat);
        const RefitSettings r = RefitSettingsFor(c.mode, c.repeat, 20);
        EXPECT_EQ(r.info.lineError, c.word0);
        EXPECT_EQ(r.info.curveError, c.word1);
        // The corner scale and the corner angle are the same for every mode and repeat, so they
        // are tested as constants and have no column in the table.
        EXPECT_EQ(static_cast<uint32_t>(r.info.cornerScale), 0x0100FF00u);
        EXPECT_EQ(r.info.cornerAngle, 0x001E0000);
        EXPECT_EQ(r.info.curveSpan, c.word4);
        EXPECT_EQ(r.info.maxGap, c.maxGap);
        EXPECT_EQ(r.fitError, c.fit);
        EXPECT_EQ(r.trimError, c.trim);
    }
}

// Marks the edges with both anchors inside the rectangle (twips) selected.
void RefitTestSelectIn(TestShape& shape, SRECT twips)
{
    // The rectangle is a copy, converted to the edges' unit before the comparison. An edge with
    // just one anchor inside stays unselected, so a stroke that leaves the rectangle is not caught
    // by its first edge.
    RectShift(&twips, shapeUnitShift);
    for (SHAPE_EDGE* e : shape.Edges())
        if (RectPointIn(&twips, &e->curve.anchor1) && RectPointIn(&twips, &e->curve.anchor2))
            e->line |= styleSelectBit;
    shape.s.flags &= ~SHAPE::shapeHasSelection;
}

TEST(RefitShape, ClosedHandDrawnLoopsBecomeTheirFigure)
{
    // A wobbly rectangle gives four straight sides.
    TestShape rect;
    rect.AddPolyline(HandDrawn({{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}, {0, 0}}));
    ShapeSelectAll(&rect.s, 1);
    int before = 0, after = 0;
    EXPECT_TRUE(RefitShape(&rect.s, RefitSettingsFor(kRefitSmooth, 0, 20), 20, 20, false, &before, &after));
    EXPECT_GT(before, 50);
    // The figure must replace the old edges, leaving no wobbly remains beside its four sides.
    ASSERT_EQ(rect.s.nEdges, 4);
    EXPECT_EQ(after, 4);
    for (SHAPE_EDGE* e : rect.Edges()) {
        EXPECT_TRUE(e->curve.isLine);
        EXPECT_TRUE(ShapeEdgeSelected(e));   // a repeat finds them again
    }

    // A wobbly ellipse gives curves close to the true one.
    TestShape oval;
    std::vector<SPOINT> ring;
    for (int k = 0; k <= 72; ++k) {
        // The radius cycles through 0.996, 1 and 1.004 times the true one, a wobble of at most 4
        // twips on the longer axis. The ellipse has its centre at (1000, 600) and half axes of
        // 1000 and 600.
        const double a = k * 2 * M_PI / 72, r = 1 + ((k % 3) - 1) * 0.004;
        ring.push_back({static_cast<SCOORD>(std::lround(1000 + 1000 * r * std::cos(a))),
                        static_cast<SCOORD>(std::lround(600 + 600 * r * std::sin(a)))});
    }
    // Copying the first point closes the ring exactly, without depending on how the sine and
    // cosine of a full turn round.
    ring.back() = ring.front();
    oval.AddPolyline(ring);
    ShapeSelectAll(&oval.s, 1);
    ASSERT_TRUE(RefitShape(&oval.s, RefitSettingsFor(kRefitSmooth, 0, 20), 20, 20, false, nullptr, nullptr));
    EXPECT_LT(oval.s.nEdges, 20);
    for (SHAPE_EDGE* e : oval.Edges()) {
        EXPECT_FALSE(e->curve.isLine);
        SPOINT p = e->curve.anchor1;
        PointShift(&p, -shapeUnitShift);
        const double dx = (p.x - 1000) / 1000.0, dy = (p.y - 600) / 600.0;
        // Dividing by the half axes maps the true ellipse to the unit circle, so the squared
        // distance should be 1. A deviation of 0.03 allows about 1.5 percent of the radius.
        EXPECT_NEAR(dx * dx + dy * dy, 1.0, 0.03);
    }
}

TEST(RefitShape, AttachedChainsKeepTheirEndsAndStopAtJunctionsAndStyleChanges)
{
    TestShape shape;
    auto wave = [](int x) { return SPOINT{x, static_cast<SCOORD>(std::lround(300 * std::sin(x / 400.0)))}; };
    std::vector<SPOINT> stroke;
    for (int x = 0; x <= 3000; x += 40)
        stroke.push_back(wave(x));
    shape.AddPolyline(stroke);
    // 1520 is 38 steps of 40, so the branch starts on an existing vertex of the stroke. The far
    // end at 3000 is a vertex too, being step 75.
    const SPOINT junction = wave(1520);
    shape.AddPolyline(HandDrawn({junction, {1500, 1500}, {2500, 2000}}));
    // A stroke of another line style continues the first one's far end.
    SHAPE_LINE other;
    ShapeEmptyLine(&other);
    other.thickness = 60;
    other.fill.color.all = 0xff0000ffu;
    const uint16_t otherLine = ShapeFindLine(&shape.s, &other);
    const SPOINT joint = wave(3000);
    {
        PATH path;
        for (const SPOINT& p : HandDrawn({joint, {4000, 1000}}))
            PathAddPoint(&path, &p, 0, 0, 0);
        ASSERT_EQ(ShapeAddPath(&shape.s, &path, otherLine, 0, 0), 0);
    }
    // A separate stroke that stays unselected.
    shape.AddPolyline(HandDrawn({{0, 3000}, {1000, 3200}, {2000, 3000}}));
    ShapeSimplify(&shape.s);   // as every merge leaves a shape
    // Takes in the wave and its branch, whose y reaches 2000. The stroke in the other style leaves
    // x = 3000 by about 41 twips in its first step, past the limit of 3010, and the separate
    // stroke lies near y = 3000, so both stay unselected.
    RefitTestSelectIn(shape, {-10, 3010, -400, 2100});
    ASSERT_EQ(shape.EndsAt(junction), 3);
    ASSERT_EQ(shape.EndsAt(joint), 2);
    // Collected after ShapeSimplify, which may itself change the number of edges.
    std::vector<CURVE> untouched;
    for (SHAPE_EDGE* e : shape.Edges())
        if (!ShapeEdgeSelected(e))
            untouched.push_back(e->curve);
    const int32_t edgesBefore = shape.s.nEdges;

    // The second mode works on the result of the first, with the selection carried over. The
    // chains must hold their ends through both passes.
    for (int mode : {kRefitSmooth, kRefitStraighten}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(RefitShape(&shape.s, RefitSettingsFor(mode, 2, 20), 20, 20, false, nullptr, nullptr));
        EXPECT_LT(shape.s.nEdges, edgesBefore);
        EXPECT_EQ(shape.EndsAt(junction), 3);
        // One end comes from each line style. The chain has to stop here, since going on would
        // draw the other stroke in the wrong style.
        EXPECT_EQ(shape.EndsAt(joint), 2);
        EXPECT_EQ(shape.EndsAt(wave(0)), 1);
        EXPECT_EQ(shape.EndsAt({2500, 2000}), 1);
        std::vector<CURVE> still;
        for (SHAPE_EDGE* e : shape.Edges())
            if (!ShapeEdgeSelected(e))
                still.push_back(e->curve);
        // This total also grows if redrawn edges come back unselected, so it covers both the
        // strokes left alone and the selection kept for a repeat.
        EXPECT_EQ(still.size(), untouched.size());
    }
}

TEST(RefitShape, NothingSelectedChangesNothing)
{
    TestShape shape;
    shape.AddPolyline(HandDrawn({{0, 0}, {2000, 0}, {2000, 1000}}));
    ShapeSimplify(&shape.s);
    // Taken after simplifying, so that any difference found below comes from the refit alone.
    const std::vector<CURVE> before = shape.Curves();
    EXPECT_FALSE(RefitShape(&shape.s, RefitSettingsFor(kRefitSmooth, 2, 20), 20, 20, false, nullptr, nullptr));
    EXPECT_TRUE(SameCurves(shape.Curves(), before));
    // All edges: the same stroke is refitted without a selection.
    EXPECT_TRUE(RefitShape(&shape.s, RefitSettingsFor(kRefitSmooth, 0, 20), 20, 20, true, nullptr, nullptr));
    EXPECT_LT(shape.s.nEdges, static_cast<int32_t>(before.size()));
}

} // namespace shape_curve_commands_tests
