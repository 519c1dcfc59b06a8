/*
 * Builds rectangles, arcs, circles, pies and round rectangles and compares the resulting paths
 * with geometry worked out by hand. Kinds pins down the exact sequence of anchors and control
 * points, while Curves steps through the same path to get the curves that sequence stands for,
 * including anchors that are implied and not stored. The angle, distance and circle-error helpers
 * then measure those points and curves within small tolerances, since quadratic curves only
 * approximate a circle. The last test makes allocation fail and checks what each builder returns.
 */
#include "Geometry/Path.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace path_build_tests {

// One degree in 16.16 fixed point, the unit the arc builders take: 90 * deg is 0x5A0000. Dividing
// by 65536.0 turns such an angle back into degrees.
constexpr SFIXED deg = 0x10000;

// The kinds of the points, 'a' for an anchor and 'c' for a control point.
std::string Kinds(const PATH& path)
{
    std::string s;
    for (int32_t i = 0; i < path.nPoints; ++i)
        s += path.points[i].isControl ? 'c' : 'a';
    return s;
}

// PathStep fills `c` and returns nonzero for each curve, then zero at the end. Straight sides come
// out as curves too, so indexes into the result count sides and corner pieces alike.
std::vector<CURVE> Curves(PATH* path)
{
    std::vector<CURVE> curves;
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c))
        curves.push_back(c);
    return curves;
}

// Runs from -180 to 180. With y growing downwards as in these shapes, (0, 1000) about the origin
// is at 90 degrees, and an angle of 202.5 comes back as -157.5.
double AngleDeg(const SPOINT& p, const SPOINT& centre)
{
    return std::atan2(static_cast<double>(p.y) - centre.y, static_cast<double>(p.x) - centre.x) * 180 / M_PI;
}

double Distance(const SPOINT& p, const SPOINT& q)
{
    // Converting before subtracting keeps the difference from overflowing the integer coordinates.
    return std::hypot(static_cast<double>(p.x) - q.x, static_cast<double>(p.y) - q.y);
}

// The largest distance from the circle of the ends and middles of the curves.
double WorstCircleError(PATH* path, const SPOINT& centre, double radius)
{
    // The parameter runs from 0 to 0x10000, so 0x8000 is the middle of a curve, where a quadratic
    // through two points of the circle can stray from it. A path without curves gives 0, so check
    // its kinds as well.
    double worst = 0;
    for (const CURVE& c : Curves(path)) {
        SPOINT mid;
        CurveCalcPoint(&c, 0x8000, &mid);
        for (SPOINT p : {c.anchor1, mid, c.anchor2})
            worst = std::max(worst, std::abs(Distance(p, centre) - radius));
    }
    return worst;
}

TEST(PathBuilders, Rectangle)
{
    PATH path;
    // The fields go left, right, top, bottom, as the expected corners show: x from 0 to 100, y
    // from 0 to 50.
    const SRECT r = {0, 100, 0, 50};
    ASSERT_EQ(PathMakeRect(&path, &r), 0);
    const SPOINT expected[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}};
    ASSERT_EQ(path.nPoints, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(path.points[i].pt, expected[i]);
    EXPECT_EQ(Kinds(path), "aaaaa");

    // The path still holds five points here, so a count of 0 also shows that the builder replaces
    // earlier contents.
    SRECT empty;
    RectSetEmpty(&empty);
    ASSERT_EQ(PathMakeRect(&path, &empty), 0);
    EXPECT_EQ(path.nPoints, 0);
}

TEST(PathBuilders, ArcPieceCountsBySweep)
{
    const SRECT r = {-1000, 1000, -1000, 1000};
    const SPOINT centre = {0, 0};
    // The expected pieces span at most 45 degrees, each with its control point at its middle
    // angle: 46 degrees gives two pieces of 23, with controls at 11.5 and 34.5. Half a degree
    // becomes a straight line with no control point.
    const struct {
        const char* what;
        SFIXED start, sweep;
        const char* kinds;
        std::vector<double> controlAngles;
    } cases[] = {
        {"half a degree", 0, deg / 2, "aa", {}},
        {"30 degrees", 0, 30 * deg, "aca", {15}},
        {"46 degrees", 0, 46 * deg, "acca", {11.5, 34.5}},
        {"90 degrees", 0, 90 * deg, "acca", {22.5, 67.5}},
        {"minus 90 degrees", 0, -90 * deg, "acca", {-22.5, -67.5}},
        {"180 degrees from 90", 90 * deg, 180 * deg, "acccca", {112.5, 157.5, -157.5, -112.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PATH path;
        ASSERT_EQ(PathAppendArc(&path, &r, c.start, c.sweep), 0);
        ASSERT_EQ(Kinds(path), c.kinds);
        // The offset of 1 skips the starting anchor. The controls follow one another directly,
        // because the anchor between two of them is implied halfway.
        for (size_t i = 0; i < c.controlAngles.size(); ++i)
            EXPECT_NEAR(AngleDeg(path.points[i + 1].pt, centre), c.controlAngles[i], 0.1);
        // std::remainder brings the expected end into the range of AngleDeg: 90 + 180 = 270
        // becomes -90.
        EXPECT_NEAR(AngleDeg(path.points[path.nPoints - 1].pt, centre),
                    std::remainder((c.start + c.sweep) / 65536.0, 360.0), 0.1);
        EXPECT_LT(WorstCircleError(&path, centre, 1000), c.sweep < deg ? 1000 : 4);
    }
}

TEST(PathBuilders, CircleIsEightCurvesOnTheEllipse)
{
    PATH path;
    const SRECT r = {0, 2000, 0, 2000};
    ASSERT_EQ(PathMakeCircle(&path, &r), 0);
    EXPECT_EQ(Kinds(path), "acccccccca");
    EXPECT_EQ(path.points[0].pt, path.points[9].pt);
    EXPECT_EQ(path.points[0].pt, (SPOINT{2000, 1000}));
    EXPECT_EQ(PathNCurves(&path), 8);
    // The first control lies at 22.5 degrees, where the tangents at 0 and 45 degrees meet: y =
    // 1000 + 1000 * tan(22.5) = 1414. The implied anchor after it is halfway to the next control
    // at (1414, 2000), hence (1707, 1707).
    EXPECT_NEAR(path.points[1].pt.x, 2000, 2);
    EXPECT_NEAR(path.points[1].pt.y, 1414, 2);
    auto curves = Curves(&path);
    EXPECT_NEAR(curves[0].anchor2.x, 1707, 2);
    EXPECT_NEAR(curves[0].anchor2.y, 1707, 2);
    EXPECT_LT(WorstCircleError(&path, {1000, 1000}, 1000), 4);

    // An ellipse: every point on (x/a)^2 + (y/b)^2 = 1.
    const SRECT wide = {-3000, 3000, -1000, 1000};
    ASSERT_EQ(PathMakeCircle(&path, &wide), 0);
    for (const CURVE& c : Curves(&path)) {
        // Dividing by the half axes maps the ellipse to the unit circle, so one tolerance serves
        // both directions.
        double e = std::hypot(c.anchor2.x / 3000.0, c.anchor2.y / 1000.0);
        EXPECT_NEAR(e, 1.0, 0.002);
    }
}

TEST(PathBuilders, PiesRingsAndArcs)
{
    const SRECT r = {0, 2000, 0, 1000};
    // A pie is the arc, the centre and the start again; a ring replaces the centre with an inner
    // arc run backwards. The ratio scales the inner radii, and has no effect on an open arc or a
    // full ellipse.
    const struct {
        const char* what;
        int8_t closePath;
        SFIXED sweep;
        double ratio;
        const char* kinds;
    } cases[] = {
        {"quarter pie", 1, 90 * deg, 0, "accaaa"},
        {"quarter ring", 1, 90 * deg, 0.5, "accaaccaa"},
        {"open arc", 0, 90 * deg, 0.5, "acca"},
        {"full ellipse, no hole", 1, 360 * deg, 0.5, "acccccccca"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PATH path;
        ASSERT_EQ(PathMakePieShape(&path, &r, c.closePath, 0, c.sweep, c.ratio), 0);
        ASSERT_EQ(Kinds(path), c.kinds);
        if (c.closePath) {
            EXPECT_EQ(path.points[path.nPoints - 1].pt, path.points[0].pt);
        }
    }

    PATH pie;
    PathMakePieShape(&pie, &r, 1, 0, 90 * deg, 0);
    EXPECT_EQ(pie.points[4].pt, (SPOINT{1000, 500}));   // the centre

    PATH ring;
    PathMakePieShape(&ring, &r, 1, 0, 90 * deg, 0.5);
    // The half height of 500 times 0.5 is 250, which below the centre at y = 500 gives 750.
    EXPECT_EQ(ring.points[4].pt, (SPOINT{1000, 750}));   // the inner arc's end at 90 degrees, first
    EXPECT_EQ(ring.points[7].pt, (SPOINT{1500, 500}));   // its start at 0 degrees, last
}

TEST(PathBuilders, CircularArcsAboutACentre)
{
    const SPOINT centre = {0, 0};
    const SPOINT down = {0, 1000};   // 90 degrees
    const SPOINT right = {1000, 0};  // 0 degrees

    PATH path;
    ASSERT_EQ(PathAppendCurve(&path, &down, &right, &centre), 0);
    // Unlike PathAppendArc, this builder stores the anchor between its two pieces, here the point
    // at 45 degrees.
    EXPECT_EQ(Kinds(path), "acaca");
    EXPECT_EQ(path.points[0].pt, down);
    EXPECT_EQ(path.points[4].pt, right);
    EXPECT_NEAR(AngleDeg(path.points[2].pt, centre), 45, 0.1);
    EXPECT_LT(WorstCircleError(&path, centre, 1000), 4);

    PATH inverse;
    ASSERT_EQ(PathAppendInvCurve(&inverse, &down, &right, &centre), 0);
    ASSERT_EQ(inverse.nPoints, path.nPoints);
    for (int32_t i = 0; i < path.nPoints; ++i)
        EXPECT_EQ(inverse.points[i].pt, path.points[path.nPoints - 1 - i].pt);

    PATH none;
    // The sweep runs towards smaller angles, so going from 0 to 90 degrees takes 270. An arc that
    // is refused still returns 0 and adds no points.
    ASSERT_EQ(PathAppendCurve(&none, &right, &down, &centre), 0);   // 270 degrees: nothing
    EXPECT_EQ(none.nPoints, 0);
    const SPOINT nearly = {1000, 17};   // under a degree away
    ASSERT_EQ(PathAppendCurve(&none, &nearly, &right, &centre), 0);
    EXPECT_EQ(none.nPoints, 0);
}

TEST(PathBuilders, RoundRectangles)
{
    const SRECT r = {0, 1000, 0, 1000};
    // Four sides plus one curve per corner make 8; large corners take two curves each, making 12.
    // A radius of 400 counts as large because 3 * 400 exceeds the side of 1000, and 600 does not
    // fit because two of them exceed it.
    const struct {
        const char* what;
        SCOORD radius;
        int curves;
        const char* kinds;
    } cases[] = {
        {"small corners", 100, 8, "aacaacaacaaca"},
        {"large corners", 450, 12, nullptr},
        {"corners of 400 in a side under three radii", 400, 12, nullptr},
        {"too large: the rectangle", 600, 4, "aaaaa"},
        {"no radius: the rectangle", 0, 4, "aaaaa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PATH path;
        ASSERT_EQ(PathMakeRoundRect(&path, &r, c.radius), 0);
        EXPECT_EQ(PathNCurves(&path), c.curves);
        if (c.kinds) {
            EXPECT_EQ(Kinds(path), c.kinds);
        }
        EXPECT_EQ(path.points[0].pt, path.points[path.nPoints - 1].pt);
    }

    PATH small;
    PathMakeRoundRect(&small, &r, 100);
    EXPECT_EQ(small.points[0].pt, (SPOINT{100, 1000}));
    EXPECT_EQ(small.points[2].pt, (SPOINT{1000, 1000}));   // control point at the corner

    PATH large;
    PathMakeRoundRect(&large, &r, 450);
    SPOINT mid;
    auto curves = Curves(&large);
    // Curve 0 is the bottom side and curves 1 and 2 share the corner, so the end of curve 1 is the
    // corner's middle. The corner's centre is at 1000 - 450 = 550 both ways.
    CurveCalcPoint(&curves[1], 0x10000, &mid);   // the middle of the bottom-right corner
    EXPECT_NEAR(Distance(mid, {550, 550}), 450, 2);

    // A negative radius puts the corner points outside the rectangle.
    PATH negative;
    ASSERT_EQ(PathMakeRoundRect(&negative, &r, -50), 0);
    EXPECT_EQ(negative.points[0].pt, (SPOINT{-50, 1000}));
}

TEST(PathBuilders, FourRadii)
{
    const SRECT r = {0, 1000, 0, 1000};
    PATH path;
    // The first radius is the top-left corner's and the last the bottom-right's. With one radius
    // set, the other corners still get their three points, which puts the top-left corner at
    // indexes 7 to 9.
    ASSERT_EQ(PathMake4RoundRect(&path, &r, 100, 0, 0, 0), 0);
    EXPECT_EQ(PathNCurves(&path), 8);
    EXPECT_EQ(path.points[0].pt, (SPOINT{0, 1000}));
    // Top-left: from (100, 0) with the corner as control to (0, 100).
    EXPECT_EQ(path.points[7].pt, (SPOINT{100, 0}));
    EXPECT_EQ(path.points[8].pt, (SPOINT{0, 0}));
    EXPECT_EQ(path.points[9].pt, (SPOINT{0, 100}));
    // The bottom-right corner degenerates to a curve of zero size at the corner.
    EXPECT_EQ(path.points[1].pt, (SPOINT{1000, 1000}));
    EXPECT_EQ(path.points[2].isControl, 1);
    EXPECT_EQ(path.points[2].pt, (SPOINT{1000, 1000}));

    // A radius of -600 is clamped to -500 and becomes a concave notch.
    ASSERT_EQ(PathMake4RoundRect(&path, &r, 0, 0, 0, -600), 0);
    EXPECT_EQ(path.points[1].pt, (SPOINT{500, 1000}));
    auto curves = Curves(&path);
    SPOINT notchMiddle;
    CurveCalcPoint(&curves[1], 0x10000, &notchMiddle);
    EXPECT_NEAR(Distance(notchMiddle, {1000, 1000}), 500, 2);
    EXPECT_LT(notchMiddle.x, 1000);   // inside the rectangle
    EXPECT_LT(notchMiddle.y, 1000);
    // (800, 800) is about 283 from the corner, within the notch's radius of 500; (300, 300) is
    // about 990 away.
    SPOINT inside = {800, 800}, kept = {300, 300};
    EXPECT_EQ(PathPointIn(&path, &inside), 0);   // cut away by the notch
    EXPECT_EQ(PathPointIn(&path, &kept), 1);

    // With all four radii zero the result is the plain five-point rectangle, without zero-size
    // corner curves.
    ASSERT_EQ(PathMake4RoundRect(&path, &r, 0, 0, 0, 0), 0);
    EXPECT_EQ(Kinds(path), "aaaaa");
}

TEST(PathBuilders, ExhaustionIsReported)
{
    const SRECT r = {0, 1000, 0, 1000};
    PATH path;
    // Refuses allocations from the very first until the end of the scope. The path must be a fresh
    // one, since points it already held could spare a builder the allocation that is meant to
    // fail.
    ScopedMemoryFailure fault(0);
    EXPECT_EQ(PathMakeRect(&path, &r), memFullErr);
    EXPECT_EQ(PathMakeRoundRect(&path, &r, 100), memFullErr);
    EXPECT_EQ(PathMake4RoundRect(&path, &r, 100, 0, 0, 0), memFullErr);
    EXPECT_EQ(PathMakePieShape(&path, &r, 1, 0, 90 * deg, 0), memFullErr);
    // The return value hides the failure here, so only the missing points reveal it.
    EXPECT_EQ(PathMakeCircle(&path, &r), 0);   // arcs swallow their failures
    EXPECT_EQ(path.nPoints, 0);
}

} // namespace path_build_tests
