/*
 * Checks paths and polygons through their public calls and by reading their fields directly. Most
 * path tests write a small table of points, feed it to PathAddPoint through one helper, and read
 * the result back as a list of curves through another, so building and stepping are exercised
 * together. The rest look at capacities, join flags, bounds and conversions. Tests of exhausted
 * memory make what they need first and then start a failure that lasts to the end of the scope, so
 * their order of statements matters.
 */
#include "Geometry/Path.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace path_tests {

// A point of a path as written in the tables below: 'a' anchor, 'c' control.
struct P {
    // Build tests only for 'c'; another letter gives an anchor.
    char kind;
    SCOORD x, y;
    int8_t join = 0;
};

// A failed ASSERT here leaves only this helper, so the calling test carries on with a path that is
// cut short.
void Build(PATH* path, std::initializer_list<P> points)
{
    for (const P& p : points) {
        SPOINT pt = {p.x, p.y};
        ASSERT_EQ(PathAddPoint(path, &pt, p.kind == 'c' ? 1 : 0, p.join, 0), 0);
    }
}

std::vector<CURVE> Steps(PATH* path)
{
    std::vector<CURVE> curves;
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c))
        curves.push_back(c);
    // The stepper's own count is compared after the last step, so each curve it handed out must
    // have been counted once.
    EXPECT_EQ(stepper.nCurves, static_cast<int32_t>(curves.size()));
    return curves;
}

void ExpectCurve(const CURVE& c, SPOINT a, SPOINT ctl, SPOINT b, bool line)
{
    EXPECT_EQ(c.anchor1, a);
    EXPECT_EQ(c.control, ctl);
    EXPECT_EQ(c.anchor2, b);
    EXPECT_EQ(c.isLine != 0, line);
}

TEST(PathStepping, EmptyAndShortPaths)
{
    PATH empty;
    EXPECT_TRUE(Steps(&empty).empty());
    SRECT r;
    PathBounds(&empty, &r);
    EXPECT_TRUE(RectIsEmpty(&r));
    EXPECT_EQ(PathLength(&empty), 0u);
    EXPECT_EQ(PathNCurves(&empty), 0);

    PATH one;
    Build(&one, {{'a', 5, 5}});
    EXPECT_EQ(PathNCurves(&one), 0);

    // A 3-4-5 triangle times ten gives the length of 50. A straight curve still carries a control
    // point, the middle of its anchors: (0 + 30) / 2 = 15 and (0 + 40) / 2 = 20.
    PATH two;
    Build(&two, {{'a', 0, 0}, {'a', 30, 40}});
    auto curves = Steps(&two);
    ASSERT_EQ(curves.size(), 1u);
    ExpectCurve(curves[0], {0, 0}, {15, 20}, {30, 40}, true);
    EXPECT_EQ(PathLength(&two), 50u);
}

TEST(PathStepping, ControlRunsHaveImpliedMidpoints)
{
    PATH path;
    // Two controls in a row imply an anchor halfway between them: (10,0) and (20,10) give (15,5),
    // which ends the first curve and starts the second.
    Build(&path, {{'a', 0, 0}, {'c', 10, 0}, {'c', 20, 10}, {'a', 20, 20}});
    auto curves = Steps(&path);
    ASSERT_EQ(curves.size(), 2u);
    ExpectCurve(curves[0], {0, 0}, {10, 0}, {15, 5}, false);
    ExpectCurve(curves[1], {15, 5}, {20, 10}, {20, 20}, false);
}

TEST(PathStepping, TrailingControlPointIsIgnored)
{
    PATH path;
    // The last control has no anchor after it to close a curve, so only the first three points
    // count.
    Build(&path, {{'a', 0, 0}, {'c', 10, 0}, {'a', 20, 0}, {'c', 30, 10}});
    auto curves = Steps(&path);
    ASSERT_EQ(curves.size(), 1u);
    ExpectCurve(curves[0], {0, 0}, {10, 0}, {20, 0}, false);
}

TEST(PathStepping, MixedSegmentsAndJoinFlags)
{
    PATH path;
    // Bit 0x1 of userFlags comes from the join flag of a curve's first anchor and 0x2 from that of
    // its last. The third curve runs from an unflagged anchor to a flagged one, hence 0x2.
    Build(&path, {{'a', 0, 0}, {'a', 100, 0, 1}, {'a', 100, 100}, {'c', 50, 150, 0}, {'a', 0, 100, 1}});
    auto curves = Steps(&path);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0].userFlags, 0x2);   // A-B: the end is a join point, the start is not
    EXPECT_EQ(curves[1].userFlags, 0x1);   // B-C starts at the join point
    ExpectCurve(curves[2], {100, 100}, {50, 150}, {0, 100}, false);
    EXPECT_EQ(curves[2].userFlags, 0x2);
}

TEST(PathStepping, ImpliedMidpointOfHugeCoordinatesDoesNotOverflow)
{
    PATH path;
    // The sum is 0xfffffef0, too big for a signed 32-bit value, while half of it, 0x7fffff78,
    // fits. A sum that wrapped would turn negative and fail the lower bound below.
    const SCOORD big1 = 0x7ffffff0, big2 = 0x7fffff00;
    Build(&path, {{'a', 0, 0}, {'c', big1, 0}, {'c', big2, 0}, {'a', 0, 0}});
    auto curves = Steps(&path);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_GT(curves[0].anchor2.x, big2);
    EXPECT_LT(curves[0].anchor2.x, big1);
}

TEST(PathBuilding, RepeatedAnchorsAreDroppedAndGrowthFollowsTheRule)
{
    PATH path;
    SPOINT p = {5, 5};
    ASSERT_EQ(PathAddPoint(&path, &p, 0, 0, 0), 0);
    ASSERT_EQ(PathAddPoint(&path, &p, 0, 1, 0), 0);
    EXPECT_EQ(path.nPoints, 1);
    EXPECT_EQ(path.points[0].joinPoint, 0);   // the dropped anchor's join flag is lost
    // Same place, but a control: only an anchor repeating an anchor is dropped, so this one is
    // kept.
    ASSERT_EQ(PathAddPoint(&path, &p, 1, 0, 0), 0);
    EXPECT_EQ(path.nPoints, 2);
    EXPECT_EQ(path.capacity, 32);

    PATH hinted;
    // The last argument is a capacity hint; the first allocation takes it as it is, where 0 gave
    // 32.
    ASSERT_EQ(PathAddPoint(&hinted, &p, 0, 0, 500), 0);
    EXPECT_EQ(hinted.capacity, 500);

    PATH grown;
    // All the points differ, so none is dropped. Point 128 fills the array exactly and point 129
    // makes it grow by 32 rather than double.
    for (SCOORD i = 0; i < 129; ++i) {
        SPOINT q = {i, 0};
        ASSERT_EQ(PathAddPoint(&grown, &q, 0, 0, 0), 0);
        if (i == 127) {
            EXPECT_EQ(grown.capacity, 128);
        }
    }
    EXPECT_EQ(grown.capacity, 160);

    // A point taken from the path's own array survives the array moving.
    PATH self;
    for (SCOORD i = 0; i < 32; ++i) {
        SPOINT q = {i, i};
        PathAddPoint(&self, &q, 1, 0, 0);
    }
    // The array has to be full here, or the next add would not move it and the case would prove
    // nothing.
    ASSERT_EQ(self.nPoints, self.capacity);
    ASSERT_EQ(PathAddPoint(&self, &self.points[3].pt, 1, 0, 0), 0);
    EXPECT_EQ(self.points[32].pt, (SPOINT{3, 3}));
}

TEST(PathBuilding, AddCurveAddsItsPoints)
{
    // A line adds its two anchors and a curve its control as well. When the path already ends at
    // the start anchor, that anchor is a repeat and is dropped, which makes each count one less.
    const struct {
        const char* what;
        bool line;
        bool repeatStart;
        int added;
    } cases[] = {
        {"straight", true, false, 2},
        {"straight after its start", true, true, 1},
        {"curved", false, false, 3},
        {"curved after its start", false, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PATH path;
        SPOINT a = {0, 0}, ctl = {10, 20}, b = {40, 0};
        if (c.repeatStart)
            PathAddPoint(&path, &a, 0, 0, 0);
        int before = path.nPoints;
        CURVE curve;
        if (c.line)
            CurveSetLine(&a, &b, &curve);
        else
            CurveSet(&a, &ctl, &b, &curve);
        // Both ends are marked as joins; the check on the last point sees the end's bit arrive
        // there.
        curve.userFlags = 0x3;
        ASSERT_EQ(PathAddCurve(&path, &curve, 0), 0);
        EXPECT_EQ(path.nPoints - before, c.added);
        EXPECT_EQ(path.points[path.nPoints - 1].joinPoint, 1);
    }
}

TEST(PathBuilding, CubicBecomesQuadraticPieces)
{
    PATH path;
    const SPOINT cubic[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    EXPECT_EQ(PathAddCubic(&path, cubic), 0);
    auto curves = Steps(&path);
    ASSERT_GE(curves.size(), 2u);
    ASSERT_LE(curves.size(), 12u);
    // The outer ends must be exact, while the top of the arch below is allowed 4 units for the
    // approximation by quadratics.
    EXPECT_EQ(curves.front().anchor1, cubic[0]);
    EXPECT_EQ(curves.back().anchor2, cubic[3]);
    MATRIX identity;
    MatrixIdentity(&identity);
    SRECT r;
    PathXBounds(&path, &identity, &r);
    EXPECT_NEAR(r.ymax, 750, 4);   // the cubic's top lies at 3/4 of its handles' height

    // Exhausted memory: the failing pieces are skipped and the result is 0.
    PATH starved;
    ScopedMemoryFailure fault(0);
    EXPECT_EQ(PathAddCubic(&starved, cubic), 0);
    EXPECT_EQ(starved.nPoints, 0);
}

TEST(PathBuilding, CopyAppendAndExhaustion)
{
    PATH a;
    Build(&a, {{'a', 0, 0}, {'c', 10, 10}, {'a', 20, 0}});
    PATH b;
    ASSERT_EQ(PathCopy(&a, &b), 0);
    EXPECT_EQ(b.nPoints, 3);
    // A copy is allocated to fit its points, without the spare room that adding points leaves.
    EXPECT_EQ(b.capacity, 3);
    ASSERT_EQ(PathAppend(&b, &a), 0);
    EXPECT_EQ(b.nPoints, 6);   // no repeat is dropped at the seam
    EXPECT_EQ(b.points[3].pt, (SPOINT{0, 0}));
    // Source and target are the same path, so the append must work from the six points it started
    // with, even if the array moves or the count changes on the way.
    ASSERT_EQ(PathAppend(&b, &b), 0);
    EXPECT_EQ(b.nPoints, 12);
    EXPECT_EQ(b.points[11].pt, (SPOINT{20, 0}));

    PATH c;
    ScopedMemoryFailure fault(0);
    EXPECT_EQ(PathCopy(&a, &c), memFullErr);
    EXPECT_EQ(c.nPoints, 0);
    // A failed append must leave the points already there untouched, so the count stays at 12
    // rather than stopping part way.
    EXPECT_EQ(PathAppend(&b, &a), memFullErr);
    EXPECT_EQ(b.nPoints, 12);
    PATH d;
    SPOINT p = {1, 1};
    EXPECT_EQ(PathAddPoint(&d, &p, 0, 0, 0), memFullErr);
    EXPECT_EQ(d.nPoints, 0);
    EXPECT_EQ(PathCacheTree(&a), memFullErr);
    EXPECT_EQ(a.tree, nullptr);
}

TEST(PathBuilding, TransformShiftAndBounds)
{
    PATH path;
    Build(&path, {{'a', 0, 0}, {'c', 10, -20}, {'a', 20, 0}});
    SRECT r;
    PathBounds(&path, &r);
    // The fields run xmin, xmax, ymin, ymax. PathBounds takes in the control point, so ymin is the
    // control's -20.
    const SRECT withControl = {0, 20, -20, 0};
    EXPECT_TRUE(RectEqual(&r, &withControl));
    MATRIX m;
    MatrixIdentity(&m);
    PathXBounds(&path, &m, &r);
    // At its middle the curve is at (0 + 2 * -20 + 0) / 4 = -10.
    EXPECT_EQ(r.ymin, -10);   // the curve itself only reaches half way

    // Eight bits are a factor of 256: 10 becomes 2560 and -20 becomes -5120. Shifting back loses
    // nothing, so the translation below starts from the first coordinates: (10 + 5, -20 + 7).
    PathShift(&path, 8);
    EXPECT_EQ(path.points[1].pt, (SPOINT{2560, -5120}));
    PathShift(&path, -8);
    MatrixTranslate(&m, 5, 7);
    PathTransform(&path, &m);
    EXPECT_EQ(path.points[1].pt, (SPOINT{15, -13}));
}

TEST(PathBuilding, CachedBoundsAreASnapshot)
{
    PATH path;
    Build(&path, {{'a', 0, 0}, {'a', 100, 0}, {'a', 100, 100}});
    ASSERT_EQ(PathCacheTree(&path), 0);
    ASSERT_NE(path.tree, nullptr);
    EXPECT_EQ(path.tree->nCurves, 2);
    // Writing to the array directly does not reach the tree, so PathBounds goes on answering from
    // the tree until it is flushed.
    path.points[2].pt = {500, 500};
    SRECT r;
    PathBounds(&path, &r);
    EXPECT_EQ(r.xmax, 100);
    PathFlushTree(&path);
    PathBounds(&path, &r);
    EXPECT_EQ(r.xmax, 500);
}

TEST(Polygons, GrowCopyCompareAndConvert)
{
    POLYGON poly;
    for (SCOORD i = 0; i < 40; ++i) {
        SPOINT p = {i, i * 2};
        ASSERT_EQ(PolyAddPoint(&poly, &p), 0);
        ASSERT_EQ(PolyAddPoint(&poly, &p), 0);   // a repeat is dropped
    }
    EXPECT_EQ(poly.nPoints, 40);
    EXPECT_EQ(poly.capacity, 64);

    POLYGON copy(poly);
    // Unlike PathCopy, copying a polygon keeps the capacity of its source and not just room for
    // its 40 points.
    EXPECT_EQ(copy.capacity, 64);
    EXPECT_TRUE(PolyEqual(&poly, &copy));
    copy.points[5].x = -1;
    EXPECT_FALSE(PolyEqual(&poly, &copy));
    EXPECT_FALSE(PolyEqual(&poly, nullptr));
    const POLYGON& self = copy;
    // Self-assignment must keep the points; freeing the old array before reading the source would
    // lose them.
    copy = self;
    EXPECT_EQ(copy.nPoints, 40);
    copy = poly;
    EXPECT_TRUE(PolyEqual(&poly, &copy));

    SRECT r;
    PolyBounds(&poly, &r);
    const SRECT expected = {0, 39, 0, 78};
    EXPECT_TRUE(RectEqual(&r, &expected));

    PATH path;
    Build(&path, {{'a', 0, 0}, {'c', 5, 5}, {'a', 10, 0}});
    POLYGON flat;
    // A polygon has no controls, so the control (5,5) becomes a plain corner. Converting back
    // cannot restore it: the path that was one curve returns as three anchors and two lines.
    ASSERT_EQ(PathToPolygon(&path, &flat), 0);
    EXPECT_EQ(flat.nPoints, 3);
    EXPECT_EQ(flat.capacity, 3);
    EXPECT_EQ(flat.points[1], (SPOINT{5, 5}));

    PATH back;
    ASSERT_EQ(PathFromPolygon(&back, &flat), 0);
    EXPECT_EQ(back.nPoints, 3);
    EXPECT_EQ(back.points[1].isControl, 0);
    EXPECT_EQ(PathNCurves(&back), 2);

    ScopedMemoryFailure fault(0);
    // A constructor has no error to return, so a failed copy shows as an empty polygon with a null
    // array.
    POLYGON starved(poly);
    EXPECT_EQ(starved.nPoints, 0);
    EXPECT_EQ(starved.points, nullptr);
    POLYGON none;
    EXPECT_EQ(PathToPolygon(&path, &none), memFullErr);
    EXPECT_EQ(none.nPoints, 0);
    PATH partial;
    EXPECT_EQ(PathFromPolygon(&partial, &flat), memFullErr);
    // The point must differ from the last one, (10,0), or it would be dropped as a repeat without
    // needing memory. With three points in room for three, adding it has to grow the array.
    SPOINT far = {1000, 1000};
    EXPECT_EQ(PolyAddPoint(&flat, &far), memFullErr);
    EXPECT_EQ(flat.nPoints, 3);
}

} // namespace path_tests
