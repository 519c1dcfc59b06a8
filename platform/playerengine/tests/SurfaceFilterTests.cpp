#include "playerengine/PathPreciseMover.h"
#include "playerengine/SurfaceFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

CURVE Line(SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2)
{
    CURVE c{};
    c.anchor1 = {x1, y1};
    c.anchor2 = {x2, y2};
    c.control = {(x1 + x2) / 2, (y1 + y2) / 2};
    c.isLine = 1;
    return c;
}

CURVE Quad(SCOORD x1, SCOORD y1, SCOORD cx, SCOORD cy, SCOORD x2, SCOORD y2)
{
    CURVE c{};
    c.anchor1 = {x1, y1};
    c.control = {cx, cy};
    c.anchor2 = {x2, y2};
    return c;
}

constexpr SFIXED kDeg = 0x10000;

} // namespace

TEST(SurfaceFilters, KeepTheirArguments)
{
    DropShadowFilter shadow(0xFF000000u, 4.0, 5.0, 2, 0.5, 3.0, 0x100, true, false, true);
    EXPECT_EQ(shadow.Kind(), SurfaceFilterKind::kDropShadow);
    EXPECT_EQ(shadow.color, 0xFF000000u);
    EXPECT_EQ(shadow.blurY, 5.0);
    EXPECT_EQ(shadow.quality, 2);
    EXPECT_TRUE(shadow.inner);
    EXPECT_TRUE(shadow.compositeSource);

    BevelFilter bevel(0xFFFFFFFFu, 0xFF000000u, 1, 2, 3, 0.1, 4, 0x80, true, true, false, true);
    EXPECT_EQ(bevel.highlightColor, 0xFFFFFFFFu);
    EXPECT_EQ(bevel.shadowColor, 0xFF000000u);
    EXPECT_EQ(bevel.strength, 0x80);

    GradColorRamp ramp{};
    ramp.count = 40;
    ramp.ratio[15] = 9;
    GradientGlowAndBevelFilter gradient(ramp, 1, 1, 1, 0, 0, 0x100, false, true, false, false, true);
    EXPECT_EQ(gradient.ramp.count, GradientGlowAndBevelFilter::kMaxStops);
    EXPECT_EQ(gradient.ramp.ratio[15], 0);
    EXPECT_TRUE(gradient.doBevel);
}

TEST(SurfaceFilters, ColorMatrixOptimisation)
{
    ColorMatrixFilter identity;
    identity.GenerateOptimizedMatrix();
    EXPECT_TRUE(identity.isIdentity);
    EXPECT_EQ(identity.fixedMatrix[0], 0x10000);
    EXPECT_EQ(identity.fixedMatrix[4], 0);

    ColorMatrixFilter m;
    m.matrix[4] = 50.0f;
    m.matrix[5] = std::numeric_limits<float>::quiet_NaN();
    m.matrix[6] = 1e30f;
    m.matrix[7] = -1e30f;
    m.GenerateOptimizedMatrix();
    EXPECT_FALSE(m.isIdentity);
    EXPECT_EQ(m.fixedMatrix[4], 50 * 0x10000);
    EXPECT_EQ(m.fixedMatrix[5], 0);
    EXPECT_EQ(m.fixedMatrix[6], INT32_MAX);
    EXPECT_EQ(m.fixedMatrix[7], INT32_MIN);
}

TEST(PathPreciseMover, WalksStraightSegmentsByDistance)
{
    const CURVE curves[] = {Line(0, 0, 1000, 0), Line(1000, 0, 1000, 2000)};
    CPathPreciseMover mover(curves, 2);
    EXPECT_DOUBLE_EQ(mover.Length(), 3000.0);
    EXPECT_EQ(mover.CurPoint(), (SPOINT{0, 0}));

    struct Case {
        int distance;
        bool back;
        SPOINT point;
        SFIXED angle;
    };
    const Case cases[] = {
        {250, false, {250, 0}, 0},
        {1500, false, {1000, 500}, 90 * kDeg},
        // Without moving back, an earlier distance stays on the current curve.
        {500, false, {1000, 0}, 90 * kDeg},
        {500, true, {500, 0}, 0},
        {99999, false, {1000, 2000}, 90 * kDeg},
        {-10, true, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        mover.MoveTo(c.distance, c.back);
        EXPECT_EQ(mover.CurPoint(), c.point);
        EXPECT_EQ(mover.CurAngle(), c.angle);
    }
}

TEST(PathPreciseMover, FollowsAQuadraticAndItsTangent)
{
    // A quarter-like arc from (0, 0) to (10000, 10000) bulging through (10000, 0).
    const CURVE curve = Quad(0, 0, 10000, 0, 10000, 10000);
    CPathPreciseMover mover(&curve, 1);
    const double length = mover.Length();
    EXPECT_GT(length, 14142.0);
    EXPECT_LT(length, 20000.0);
    mover.MoveTo(static_cast<int>(length / 2), false);
    // By symmetry the middle of the length is the middle of the curve.
    EXPECT_NEAR(mover.CurPoint().x, 7500, 2);
    EXPECT_NEAR(mover.CurPoint().y, 2500, 2);
    EXPECT_NEAR(mover.CurAngle(), 45 * kDeg, kDeg / 100);  // the distance was truncated
    mover.MoveTo(0, true);
    EXPECT_EQ(mover.CurAngle(), 0);
    mover.MoveTo(static_cast<int>(length) + 5, false);
    EXPECT_EQ(mover.CurPoint(), (SPOINT{10000, 10000}));
    EXPECT_EQ(mover.CurAngle(), 90 * kDeg);
}

TEST(PathPreciseMover, TinyOrEmptyPaths)
{
    const CURVE tiny = Line(0, 0, 10, 0);
    CPathPreciseMover mover(&tiny, 1);
    mover.MoveTo(5, false);
    EXPECT_EQ(mover.CurAngle(), 0);  // both parts 5 units: no direction
    CPathPreciseMover empty(nullptr, 0, SPOINT{7, 9});
    empty.MoveTo(100, true);
    EXPECT_EQ(empty.CurPoint(), (SPOINT{7, 9}));
    EXPECT_EQ(empty.CurAngle(), 0);
}
