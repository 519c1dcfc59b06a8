#include "playerengine/PathPreciseMover.h"
#include "playerengine/SurfaceFilters.h"
#include "playerengine/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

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

// ---------------------------------------------------------------------------
// Output rectangles and pixel work

namespace {

// A 32-bit bitmap of w by h pixels filled with `fill`, with an opaque
// square of `inside` over [x0, x1) by [y0, y1).
struct TestBitmap
{
    SBitmap bitmap;
    TestBitmap(int32_t w, int32_t h) { EXPECT_TRUE(bitmap.Create(SBitmapCore::format32, w, h, nullptr)); }
    uint32_t& At(int32_t x, int32_t y)
    {
        return reinterpret_cast<uint32_t*>(bitmap.bits + static_cast<size_t>(y) * bitmap.rowBytes)[x];
    }
    void Square(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t colour)
    {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                At(x, y) = colour;
    }
};

SRECT PixelRect(SCOORD l, SCOORD r, SCOORD t, SCOORD b)
{
    return SRECT{l, r, t, b};
}

void ExpectPixelRect(const SRECT& got, const SRECT& want, const char* what)
{
    EXPECT_EQ(got.xmin, want.xmin) << what;
    EXPECT_EQ(got.xmax, want.xmax) << what;
    EXPECT_EQ(got.ymin, want.ymin) << what;
    EXPECT_EQ(got.ymax, want.ymax) << what;
}

constexpr double kHalfTurn = 3.14159265358979323846;

} // namespace

TEST(SurfaceFilters, OutputRectanglesSpreadByBlurPassesAndDistance)
{
    const SRECT in = PixelRect(0, 10, 0, 20);
    GradColorRamp ramp{};
    ramp.count = 2;
    ramp.ratio[1] = 255;
    struct Case
    {
        const char* what;
        std::unique_ptr<SurfaceFilter> filter;
        SRECT want;
    };
    Case cases[] = {
        {"blur 4 once", std::make_unique<BlurFilter>(4.0, 4.0, 1), PixelRect(-2, 12, -2, 22)},
        {"blur 5 by 2, three passes", std::make_unique<BlurFilter>(5.0, 2.0, 3), PixelRect(-6, 16, -3, 23)},
        {"blur of quality 0", std::make_unique<BlurFilter>(9.0, 9.0, 0), in},
        {"shadow 4 to the right, no blur",
         std::make_unique<DropShadowFilter>(0xFF000000u, 0.0, 0.0, 1, 0.0, 4.0, 256, false, false, true),
         PixelRect(0, 14, 0, 20)},
        {"shadow 3 down with blur 2",
         std::make_unique<DropShadowFilter>(0xFF000000u, 2.0, 2.0, 1, kHalfTurn / 2, 3.0, 256, false, false, true),
         PixelRect(-1, 11, 0, 24)},
        {"inner shadow", std::make_unique<DropShadowFilter>(0xFF000000u, 8.0, 8.0, 3, 0.0, 4.0, 256, true, false, true),
         in},
        {"glow", std::make_unique<GlowFilter>(0xFFFF0000u, 6.0, 6.0, 2, 256, false, false, true), PixelRect(-6, 16, -6, 26)},
        {"inner glow", std::make_unique<GlowFilter>(0xFFFF0000u, 6.0, 6.0, 2, 256, true, false, true), in},
        {"bevel spreads both ways",
         std::make_unique<BevelFilter>(0xFFFFFFFFu, 0xFF000000u, 2.0, 2.0, 1, 0.0, 3.0, 256, false, false, false, true),
         PixelRect(-4, 14, -1, 21)},
        {"inner bevel", std::make_unique<BevelFilter>(0xFFFFFFFFu, 0xFF000000u, 2.0, 2.0, 1, 0.0, 3.0, 256, true, false,
                                                      false, true),
         in},
        {"gradient glow with distance",
         std::make_unique<GradientGlowAndBevelFilter>(ramp, 2.0, 2.0, 1, 0.0, 3.0, 256, false, false, false, false,
                                                      true),
         PixelRect(0, 14, -1, 21)},
        {"colour matrix", std::make_unique<ColorMatrixFilter>(), in},
    };
    for (const Case& c : cases)
        ExpectPixelRect(c.filter->OutputRect(in, 1.0, 1.0), c.want, c.what);
    // Scales multiply blur and distance; NaN settings spread nothing.
    ExpectPixelRect(BlurFilter(4.0, 4.0, 1).OutputRect(in, 2.0, 0.5), PixelRect(-4, 14, -1, 21), "blur at scale 2 by 0.5");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExpectPixelRect(DropShadowFilter(0, nan, nan, 1, nan, nan, 256, false, false, true).OutputRect(in, 1.0, 1.0), in,
               "NaN settings");
}

TEST(SurfaceFilters, ShadowsAndGlowsPaintAroundOrInsideTheSource)
{
    // A 4 by 4 opaque red square at (2, 2) in an 8 by 8 bitmap; a hard
    // shadow (no blur) of opaque blue 2 pixels to the right.
    TestBitmap src(8, 8);
    src.Square(2, 6, 2, 6, 0xFFFF0000u);
    const SRECT srcRect = PixelRect(0, 8, 0, 8);
    struct Case
    {
        const char* what;
        bool inner, knockout, composite;
        uint32_t atSource;   // (3, 3): well inside, left of the shadow's edge
        uint32_t atOverlap;  // (5, 3): inside both the source and the moved source
        uint32_t atShadow;   // (7, 3): only the shadow
    };
    const Case cases[] = {
        {"outer", false, false, true, 0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu},
        {"outer knockout", false, true, true, 0u, 0u, 0xFF0000FFu},
        {"outer hiding the object", false, false, false, 0u, 0xFF0000FFu, 0xFF0000FFu},
        {"inner", true, false, true, 0xFF0000FFu, 0xFFFF0000u, 0u},
        {"inner knockout", true, true, true, 0xFF0000FFu, 0u, 0u},
    };
    for (const Case& c : cases) {
        DropShadowFilter shadow(0xFF0000FFu, 0.0, 0.0, 1, 0.0, 2.0, 256, c.inner, c.knockout, c.composite);
        const SRECT out = shadow.OutputRect(srcRect, 1.0, 1.0);
        TestBitmap dst(out.xmax - out.xmin, out.ymax - out.ymin);
        ASSERT_TRUE(shadow.Apply(src.bitmap, srcRect, dst.bitmap, out)) << c.what;
        EXPECT_EQ(dst.At(3, 3), c.atSource) << c.what;
        EXPECT_EQ(dst.At(5, 3), c.atOverlap) << c.what;
        if (out.xmax > 7) {
            EXPECT_EQ(dst.At(7, 3), c.atShadow) << c.what;
        }
        EXPECT_EQ(dst.At(0, 0), 0u) << c.what;
    }

    // Half strength halves the shadow's alpha (premultiplied colour too).
    DropShadowFilter half(0xFF0000FFu, 0.0, 0.0, 1, 0.0, 2.0, 128, false, false, true);
    TestBitmap dst(10, 8);
    ASSERT_TRUE(half.Apply(src.bitmap, srcRect, dst.bitmap, PixelRect(0, 10, 0, 8)));
    EXPECT_EQ(dst.At(7, 3), 0x80000080u);
}

TEST(SurfaceFilters, BlurBevelAndColourMatrixPixels)
{
    // One opaque white pixel blurred by a 3-pixel box once spreads over 3
    // by 3 pixels of a ninth each, premultiplied.
    TestBitmap dot(1, 1);
    dot.At(0, 0) = 0xFFFFFFFFu;
    BlurFilter blur(3.0, 3.0, 1);
    const SRECT out = blur.OutputRect(PixelRect(0, 1, 0, 1), 1.0, 1.0);
    ExpectPixelRect(out, PixelRect(-1, 2, -1, 2), "blurred dot");
    TestBitmap spread(3, 3);
    ASSERT_TRUE(blur.Apply(dot.bitmap, PixelRect(0, 1, 0, 1), spread.bitmap, out));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(spread.At(x, y), 0x1C1C1C1Cu) << x << "," << y;

    // A bevel lit from the left: the highlight on the source's left edge,
    // the shadow colour on its right edge, nothing in the middle (inner).
    TestBitmap bar(9, 3);
    bar.Square(2, 7, 0, 3, 0xFF808080u);
    BevelFilter bevel(0xFFFFFFFFu, 0xFF000000u, 0.0, 0.0, 1, 0.0, 1.0, 256, true, false, false, true);
    TestBitmap lit(9, 3);
    ASSERT_TRUE(bevel.Apply(bar.bitmap, PixelRect(0, 9, 0, 3), lit.bitmap, PixelRect(0, 9, 0, 3)));
    EXPECT_EQ(lit.At(2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(lit.At(4, 1), 0xFF808080u);
    EXPECT_EQ(lit.At(6, 1), 0xFF000000u);
    EXPECT_EQ(lit.At(0, 1), 0u);

    // Colour matrices work on straight colours: red and blue swapped and
    // alpha halved on a half-transparent pixel.
    TestBitmap px(1, 1);
    px.At(0, 0) = 0x80800040u;   // alpha 128, straight red 255, blue 127
    ColorMatrixFilter swap;
    const float m[20] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0};
    std::copy(m, m + 20, swap.matrix);
    TestBitmap swapped(1, 1);
    ASSERT_TRUE(swap.Apply(px.bitmap, PixelRect(0, 1, 0, 1), swapped.bitmap, PixelRect(0, 1, 0, 1)));
    EXPECT_EQ(swapped.At(0, 0), 0x40200040u);
    ColorMatrixFilter identity;
    ASSERT_TRUE(identity.Apply(px.bitmap, PixelRect(0, 1, 0, 1), swapped.bitmap, PixelRect(0, 1, 0, 1)));
    EXPECT_EQ(swapped.At(0, 0), 0x80800040u);
}

TEST(SurfaceFilters, ApplyRefusesBitmapsThatDoNotFitTheirRectangles)
{
    TestBitmap src(4, 4), dst(4, 4);
    dst.At(1, 1) = 0x12345678u;
    BlurFilter blur(2.0, 2.0, 1);
    EXPECT_FALSE(blur.Apply(src.bitmap, PixelRect(0, 5, 0, 4), dst.bitmap, PixelRect(0, 4, 0, 4)));
    EXPECT_FALSE(blur.Apply(src.bitmap, PixelRect(0, 4, 0, 4), dst.bitmap, PixelRect(0, 4, 0, 3)));
    SBitmap indexed;
    ASSERT_TRUE(indexed.Create(SBitmapCore::format8, 4, 4, nullptr));
    EXPECT_FALSE(blur.Apply(indexed, PixelRect(0, 4, 0, 4), dst.bitmap, PixelRect(0, 4, 0, 4)));
    SBitmap none;
    EXPECT_FALSE(blur.Apply(none, PixelRect(0, 1, 0, 1), dst.bitmap, PixelRect(0, 4, 0, 4)));
    EXPECT_EQ(dst.At(1, 1), 0x12345678u);
    // A source lying partly outside the destination is cut.
    src.Square(0, 4, 0, 4, 0xFF00FF00u);
    ColorMatrixFilter copy;
    ASSERT_TRUE(copy.Apply(src.bitmap, PixelRect(2, 6, 2, 6), dst.bitmap, PixelRect(0, 4, 0, 4)));
    EXPECT_EQ(dst.At(1, 1), 0u);
    EXPECT_EQ(dst.At(3, 3), 0xFF00FF00u);
}
