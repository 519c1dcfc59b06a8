/*
 * Checks how cubic curves become quadratic pieces, and how curve definitions and curve lists
 * store, edit and connect such curves. The tests climb in layers: first the bare conversion, then
 * one CBezierCurveDef with its four control points and the path built from them, then lists of
 * curves, and last a list tied to the edges of a SHAPE. Units change on the way: control points
 * and paths are in twips, while shapeStart, shapeEnd and shape edges are 256 times finer, so
 * coordinates are shifted left by 8 when they cross over. Tests that read or step a curve's path
 * call BuildPathFromBCP for it beforehand.
 */
#include "Geometry/BezierCurveList.h"

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bezier_curve_list_tests {

// The result comes from new, and the tests pass it straight to InsertBezierCurveAt without
// deleting it themselves. The points go in as anchor, handle, handle, anchor.
CBezierCurveDef* NewCurve(SPOINT a, SPOINT h1, SPOINT h2, SPOINT b)
{
    auto* def = new CBezierCurveDef;
    const SPOINT pts[4] = {a, h1, h2, b};
    def->SetNewCurveBCPS(pts);
    return def;
}

// The largest distance of the cubic's points from the quadratic pieces.
double WorstDeviation(const SPOINT cubic[4], const CURVE* pieces, int n)
{
    // The cubic is sampled at 65 evenly spaced parameters, ends included, and the worst of the
    // nearest distances is kept. The measure runs one way only: a piece that strays far from the
    // cubic goes unnoticed as long as other pieces lie close, which is why the caller also bounds
    // the control points.
    double worst = 0;
    for (int i = 0; i <= 64; ++i) {
        double t = i / 64.0, u = 1 - t;
        double x = u * u * u * cubic[0].x + 3 * u * u * t * cubic[1].x + 3 * u * t * t * cubic[2].x + t * t * t * cubic[3].x;
        double y = u * u * u * cubic[0].y + 3 * u * u * t * cubic[1].y + 3 * u * t * t * cubic[2].y + t * t * t * cubic[3].y;
        // CurveNearestPoint takes integer coordinates, so the sample is rounded for the query. The
        // distance below is still taken from the unrounded x and y, so that rounding enters only
        // through the choice of the nearest point.
        SPOINT p = {static_cast<SCOORD>(std::lround(x)), static_cast<SCOORD>(std::lround(y))};
        // With n equal to 0 this start value would be returned, so an empty result fails a limit
        // check instead of passing it.
        double best = 1e18;
        for (int k = 0; k < n; ++k) {
            SPOINT near;
            CurveNearestPoint(&pieces[k], &p, 0x7fffffff, &near);
            best = std::min(best, std::hypot(near.x - x, near.y - y));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

TEST(CubicToQuadratic, StraightAndCurvedCubics)
{
    const struct {
        const char* what;
        SPOINT cubic[4];
        bool straight;
    } cases[] = {
        {"handles on the chord", {{0, 0}, {100, 0}, {200, 0}, {300, 0}}, true},
        {"a handle one twip off the chord", {{0, 0}, {100, 1}, {200, 0}, {300, 0}}, false},
        {"gentle arch", {{0, 0}, {100, 40}, {200, 40}, {300, 0}}, false},
        {"strong arch", {{0, 0}, {0, 2000}, {2000, 2000}, {2000, 0}}, false},
        {"s-bend", {{0, 0}, {3000, 3000}, {-2000, 3000}, {1000, 0}}, false},
        // End tangents that are almost parallel meet far beyond the curve.
        {"almost straight with a turn", {{0, 0}, {1000, 100}, {2000, 190}, {3000, 300}}, false},
        {"a brush outline's long side", {{1620, 1960}, {3120, 2147}, {4170, 2357}, {5445, 2570}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CURVE pieces[CBezierCurveDef::maxPieces];
        int n = BCubicToQuadratic(c.cubic, pieces, 16);
        // These two stop the test on failure, because pieces[n - 1] below would otherwise be read
        // outside the array.
        ASSERT_GE(n, 1);
        ASSERT_LE(n, CBezierCurveDef::maxPieces);
        EXPECT_EQ(pieces[0].anchor1, c.cubic[0]);
        EXPECT_EQ(pieces[n - 1].anchor2, c.cubic[3]);
        for (int k = 1; k < n; ++k)
            EXPECT_EQ(pieces[k].anchor1, pieces[k - 1].anchor2);
        // No piece reaches far beyond the cubic's control polygon.
        SRECT hull;
        RectSetPoint(&c.cubic[0], &hull);
        for (const SPOINT& q : c.cubic)
            RectUnionPoint(&q, &hull);
        // A quarter of the hull's longer side, plus one so that a tiny hull still has some slack.
        // For the gentle arch the hull is 300 by 40, so controls may lie 300 / 4 + 1 = 76 twips
        // outside it. This catches a control placed where two almost parallel end tangents meet.
        const SCOORD slack = std::max(hull.xmax - hull.xmin, hull.ymax - hull.ymin) / 4 + 1;
        for (int k = 0; k < n; ++k) {
            SCOPED_TRACE(k);
            if (pieces[k].isLine)
                continue;
            EXPECT_GE(pieces[k].control.x, hull.xmin - slack);
            EXPECT_LE(pieces[k].control.x, hull.xmax + slack);
            EXPECT_GE(pieces[k].control.y, hull.ymin - slack);
            EXPECT_LE(pieces[k].control.y, hull.ymax + slack);
        }
        if (c.straight) {
            EXPECT_EQ(n, 1);
            EXPECT_TRUE(pieces[0].isLine);
        } else {
            // One piece is allowed for a curved cubic, but not as a line: even the handle a single
            // twip off the chord has to survive as a curve.
            EXPECT_FALSE(n == 1 && pieces[0].isLine);
            EXPECT_LT(WorstDeviation(c.cubic, pieces, n), 30);
        }
    }
}

TEST(CurveDef, BuildPathAndBounds)
{
    CBezierCurveDef def;
    SRECT bounds = {1, 2, 3, 4};
    // The return value is 0 here and also after the successful build further down, so it does not
    // tell the two apart. The empty path and the untouched bounds do.
    EXPECT_EQ(def.BuildPathFromBCP(nullptr, &bounds, 1, 16), 0);   // fewer than four entries
    EXPECT_EQ(def.path.nPoints, 0);
    EXPECT_EQ(bounds.xmin, 1);

    const SPOINT pts[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    ASSERT_TRUE(def.SetNewCurveBCPS(pts));
    EXPECT_EQ(def.bcpCount, 4);
    EXPECT_EQ(def.bcps[1].flags, BCP_ENTRY::bcpHandle);
    EXPECT_EQ(def.bcps[0].flags, 0);
    // No outer handles were given, so the neighbours on both sides fall back to the curve's own
    // end anchors.
    EXPECT_EQ(def.prevBCP, pts[0]);
    EXPECT_EQ(def.nextBCP, pts[3]);
    EXPECT_EQ(def.BuildPathFromBCP(nullptr, &bounds, 1, 16), 0);
    EXPECT_GE(def.path.nPoints, 3);
    EXPECT_EQ(def.path.points[0].pt, pts[0]);
    EXPECT_EQ(def.path.points[def.path.nPoints - 1].pt, pts[3]);
    // Anchors, handles and the handles mirrored about their anchors.
    const SRECT expected = {0, 1000, -1000, 1000};
    // Handle (0, 1000) mirrored about (0, 0) gives (0, -1000), and (1000, 1000) about (1000, 0)
    // gives (1000, -1000). That stretches y down to -1000 while x stays within 0 to 1000.
    EXPECT_TRUE(RectEqual(&bounds, &expected));

    PATH other;
    // With a path passed in, the pieces go there, and bounds may be null.
    def.BuildPathFromBCP(&other, nullptr, 1, 16);
    EXPECT_EQ(other.nPoints, def.path.nPoints);
    EXPECT_TRUE(def.DeletePath());
    EXPECT_EQ(def.GetPath(), nullptr);
    EXPECT_TRUE(def.AddPath(&other));
    EXPECT_NE(def.GetPath(), nullptr);
    EXPECT_FALSE(def.AddPath(nullptr));

    // Control point indices run from 0 to 3; index 4 yields null or false rather than touching
    // memory past the array.
    EXPECT_EQ(def.GetCurveBCP(4), nullptr);
    EXPECT_TRUE(def.SelectCurveBCP(3, 1));
    EXPECT_TRUE(def.IsCurveBCPSelected(3));
    EXPECT_FALSE(def.SelectCurveBCP(4, 1));
    EXPECT_FALSE(def.IsCurveInvalid());
    // A moved mark on a single control point is enough to make the whole curve invalid.
    def.bcps[2].flags |= BCP_ENTRY::bcpMoved;
    EXPECT_TRUE(def.IsCurveInvalid());

    CBezierCurveDef copy;
    copy.Copy(&def);
    EXPECT_EQ(copy.bcpCount, 4);
    EXPECT_EQ(copy.path.nPoints, def.path.nPoints);
    // Different pointers mean the copy holds its own point array, so changing one path leaves the
    // other alone.
    EXPECT_NE(copy.path.points, def.path.points);
    EXPECT_TRUE(copy.IsCurveBCPSelected(3));
}

TEST(CurveList, PenToolBuildsCurvesPointByPoint)
{
    CBezierCurveList list;
    EXPECT_FALSE(list.AddPathWithStyle(nullptr, 1, 2, 3));   // empty list: no change
    const SPOINT pts[] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}, {50, -20}, {70, -20}, {80, 0}};
    const SPOINT handle = {-10, -20};
    // The second argument is 0 for an anchor and 1 for a handle, so a curve arrives as 0, 1, 1, 0.
    // The extra handle on the first anchor lands in prevBCP and sets validPrev.
    EXPECT_TRUE(list.AddPoint(pts[0], 0, &handle));
    EXPECT_TRUE(list.AddPoint(pts[1], 1, nullptr));
    EXPECT_TRUE(list.AddPoint(pts[2], 1, nullptr));
    EXPECT_TRUE(list.AddPoint(pts[3], 0, nullptr));
    EXPECT_EQ(list.GetNumCurves(), 1);
    CBezierCurveDef* first = list.GetCurveSegment(0);
    EXPECT_EQ(first->prevBCP, handle);
    EXPECT_EQ(first->validBCPs, CBezierCurveDef::validPrev);
    EXPECT_EQ(first->nextBCP, pts[3]);

    // The first curve already has its four points, so this one opens a second curve. The joint is
    // therefore added twice, once as the end of the first and once as the start of the second; the
    // loop then supplies two handles and the closing anchor.
    EXPECT_TRUE(list.AddPoint(pts[3], 0, nullptr));
    EXPECT_EQ(list.GetNumCurves(), 2);
    for (int i = 4; i < 7; ++i)
        list.AddPoint(pts[i], static_cast<int8_t>(i != 6), nullptr);
    EXPECT_EQ(list.GetCurrentBezierCurve()->bcpCount, 4);
    EXPECT_EQ(list.GetCurveSegment(2), nullptr);
    EXPECT_EQ(list.GetCurveSegment(-1), nullptr);

    PATH path;
    list.GetCurrentBezierCurve()->BuildPathFromBCP(&path, nullptr, 1, 16);
    EXPECT_TRUE(list.AddPathWithStyle(&path, 1, 2, 3));
    EXPECT_EQ(list.GetCurrentBezierCurve()->lineStyle, 1);
    EXPECT_EQ(list.GetCurrentBezierCurve()->fillStyle1, 3);
    EXPECT_EQ(list.GetCurrentBezierCurve()->path.nPoints, path.nPoints);

    // Tangent handles: the handle beside an anchor, the handle itself.
    EXPECT_EQ(*list.GetTangentBCP(0, 0), pts[1]);
    EXPECT_EQ(*list.GetTangentBCP(0, 3), pts[2]);
    EXPECT_EQ(*list.GetTangentBCP(0, 1), pts[1]);
    EXPECT_EQ(list.GetTangentBCP(0, 4), nullptr);
    EXPECT_EQ(list.GetTangentBCP(5, 0), nullptr);
    // Handle 2 belongs to the end anchor, index 3, hence (40, 0).
    EXPECT_EQ(*list.GetAnchorBCP(0, 2), pts[3]);

    list.SelectAllCurveSegments(1);
    EXPECT_TRUE(list.AreAnyCurvesSelected());
    EXPECT_TRUE(list.IsCurveSelected(1));
    EXPECT_FALSE(list.IsCurveSelected(7));
    list.SelectAllCurveSegments(0);
    EXPECT_FALSE(list.AreAnyCurvesSelected());
    list.SelectAllCurveBCPS(1);
    EXPECT_TRUE(list.GetCurveSegment(1)->IsCurveBCPSelected(2));
}

TEST(CurveList, CopyAppendDeleteAndTransform)
{
    SHAPE shape;
    CBezierCurveList list;
    list.shape = &shape;
    // Index -1 appends and 0 inserts at the front, so the curve inserted first ends up at index 1.
    list.InsertBezierCurveAt(NewCurve({0, 0}, {0, 10}, {10, 10}, {10, 0}), -1);
    list.InsertBezierCurveAt(NewCurve({100, 0}, {100, 10}, {110, 10}, {110, 0}), 0);
    EXPECT_FALSE(list.InsertBezierCurveAt(nullptr, 0));
    EXPECT_EQ(list.GetCurveSegment(0)->bcps[0].pt.x, 100);
    list.GetCurveSegment(1)->creationAge = 4;
    list.InvalidateCurveList(1);

    CBezierCurveList copy;
    copy.Copy(&list);
    EXPECT_EQ(copy.GetNumCurves(), 2);
    // The shape pointer is shared by the copy, whereas the curves are duplicated.
    EXPECT_EQ(copy.shape, &shape);
    EXPECT_EQ(copy.listFlags, CBezierCurveList::listInvalid | CBezierCurveList::listInvalidOdd);
    EXPECT_NE(copy.GetCurveSegment(0), list.GetCurveSegment(0));
    // Source and target are the same list, so the append must work from the count at the start:
    // two curves become four, in the order x = 100, 0, 100, 0. The last one carries creationAge 4
    // from its original.
    copy.AppendBezierCurveList(&copy);
    EXPECT_EQ(copy.GetNumCurves(), 4);

    EXPECT_TRUE(copy.DeleteBezierCurveAt(3));   // creationAge 4: the pen tool is told
    EXPECT_TRUE(copy.newestCreatedCurveWasDeleted);
    EXPECT_FALSE(copy.DeleteBezierCurveAt(3));
    EXPECT_TRUE(copy.DeleteAllBezierCurves());
    EXPECT_FALSE(copy.DeleteAllBezierCurves());

    CBezierCurveDef* def = list.GetCurveSegment(1);
    def->shapeStart = {0, 0};
    def->shapeEnd = {10 << 8, 0};
    // The path has to exist before Transform, since its first point is checked afterwards.
    def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
    MATRIX m;
    MatrixIdentity(&m);
    // In shape units the move is 5 << 8 = 1280 and 7 << 8 = 1792, which takes shapeEnd from (2560,
    // 0) to (3840, 1792).
    MatrixTranslate(&m, 5, 7);
    list.Transform(&m);
    EXPECT_EQ(def->bcps[3].pt, (SPOINT{15, 7}));
    EXPECT_EQ(def->path.points[0].pt, (SPOINT{5, 7}));
    EXPECT_EQ(def->shapeStart, (SPOINT{5 << 8, 7 << 8}));   // shape units: the move scaled by 256
    EXPECT_EQ(def->shapeEnd, (SPOINT{15 << 8, 7 << 8}));
}

TEST(CurveList, InvalidationMarks)
{
    CBezierCurveList list;
    EXPECT_FALSE(list.RevalidateCurveList(1, nullptr, 1));   // not marked
    EXPECT_EQ(list.InvalidateCurveList(3), 0);
    EXPECT_EQ(list.listFlags, CBezierCurveList::listInvalid | CBezierCurveList::listInvalidOdd);
    // An odd argument sets both marks; an even one keeps listInvalid and drops listInvalidOdd.
    list.InvalidateCurveList(2);
    EXPECT_EQ(list.listFlags, CBezierCurveList::listInvalid);
    // False is returned, yet the marks are cleared, so the result does not say whether the list
    // was marked.
    EXPECT_FALSE(list.RevalidateCurveList(-1, nullptr, 1));
    EXPECT_EQ(list.listFlags, 0);

    list.InsertBezierCurveAt(NewCurve({0, 0}, {0, 10}, {10, 10}, {10, 0}), -1);
    list.InvalidateEachBCPCurve(1);
    EXPECT_TRUE(list.GetCurveSegment(0)->IsCurveInvalid());
    list.InvalidateEachBCPCurve(0);
    EXPECT_FALSE(list.GetCurveSegment(0)->IsCurveInvalid());
}

TEST(CurveList, ConnectionsAndEdgeRemovalThroughTheShape)
{
    SHAPE shape;
    ASSERT_EQ(ShapeInit(&shape, nullptr), 0);
    auto* list = new CBezierCurveList;
    shape.bezierList = list;
    // The link is set by hand in both directions, as FindConnections takes no shape argument.
    list->shape = &shape;

    // Two curves meeting at (100, 0) twips, each drawn as the edges of its path.
    list->InsertBezierCurveAt(NewCurve({0, 0}, {0, 50}, {100, 50}, {100, 0}), -1);
    list->InsertBezierCurveAt(NewCurve({100, 0}, {100, -50}, {200, -50}, {200, 0}), -1);
    for (long i = 0; i < 2; ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
        def->shapeStart = {def->bcps[0].pt.x << 8, def->bcps[0].pt.y << 8};
        def->shapeEnd = {def->bcps[3].pt.x << 8, def->bcps[3].pt.y << 8};
        PATH_STEPPER stepper;
        PathInitStepper(&def->path, &stepper);
        CURVE piece;
        while (PathStep(&stepper, &piece)) {
            CurveShift(&piece, 8);
            SHAPE_EDGE* edge = nullptr;
            ASSERT_EQ(ShapeEdgeCreate(&piece, &edge), 0);
            // The list index stored in the edge ties it to its curve, and RemoveEdgesForCurve is
            // later called with that same index.
            edge->curveId = static_cast<int32_t>(i);
            ShapeMergeSplitEdge(&shape, edge);
        }
    }
    // The first curve lies above y = 0 and the second below, touching only at the joint. Merging
    // thus has no crossing to split, and the number of path pieces equals the number of edges.
    const int32_t edgesOfFirst = PathNCurves(&list->GetCurveSegment(0)->path);

    int indices[4] = {};
    int ends[4] = {};
    // The exact joint is (25600, 0); being 3 units off shows that near matches count.
    const SPOINT joint = {100 << 8, 3};
    ASSERT_EQ(list->FindConnections(&joint, indices, ends, 4, 16), 2);
    // The order of the two hits is left open, so the checks look up each curve's entry by its
    // index.
    EXPECT_EQ(std::min(indices[0], indices[1]), 0);
    EXPECT_EQ(std::max(indices[0], indices[1]), 1);
    EXPECT_EQ(ends[indices[0] == 0 ? 0 : 1], 3);   // the first curve ends there
    EXPECT_EQ(ends[indices[0] == 0 ? 1 : 0], 0);   // the second starts there
    // Two curves meet here, but the capacity of 1 limits both the output and the returned count.
    EXPECT_EQ(list->FindConnections(&joint, indices, ends, 1, 16), 1);
    const SPOINT start = {0, 0};
    // Null arrays are accepted when only the count is wanted.
    EXPECT_EQ(list->FindConnections(&start, nullptr, nullptr, 4, 16), 1);
    const SPOINT nowhere = {50 << 8, 90 << 8};
    EXPECT_EQ(list->FindConnections(&nowhere, indices, ends, 4, 16), 0);

    const int32_t before = shape.nEdges;
    EXPECT_TRUE(list->RemoveEdgesForCurve(0, &shape));
    EXPECT_EQ(shape.nEdges, before - edgesOfFirst);
    EXPECT_FALSE(list->RemoveEdgesForCurve(0, &shape));   // nothing of it is left
    EXPECT_FALSE(list->RemoveEdgesForCurve(9, &shape));
    ShapeFree(&shape);
}

} // namespace bezier_curve_list_tests
