// A shadow or glow does not depend on how much empty room its source
// bitmap has round what it holds: drawn from a rectangle tight round the
// source's pixels, it is what it is from one with wide empty margins.
#include "playerengine/Bitmap.h"
#include "playerengine/Raster.h"
#include "playerengine/SurfaceFilters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Angles below are multiples of this, in radians. Going by the case labels, 0 points right and
// positive angles turn towards down: +1 is down, 2 is left, -1 is up, 0.5 is down-right and 1.5 is
// down-left.
constexpr double kQuarterTurn = 3.14159265358979323846 / 2;

// Nothing here clears the pixels, so the empty margins of a source rely on a new bitmap starting
// out as all zero.
struct Bits
{
    SBitmap bitmap;
    // An ASSERT cannot stand in a constructor, because it returns a value of type void; EXPECT
    // records the failure instead.
    Bits(int32_t w, int32_t h) { EXPECT_TRUE(bitmap.Create(SBitmapCore::format32, w, h, nullptr)); }
    uint32_t& At(int32_t x, int32_t y)
    {
        // rowBytes counts bytes, so the row is found with byte arithmetic first and only then is x
        // used as a pixel index. There is no range check: x and y must lie inside the bitmap.
        return reinterpret_cast<uint32_t*>(bitmap.bits + static_cast<size_t>(y) * bitmap.rowBytes)[x];
    }
};

// A 12 by 8 pixel source, opaque red on its left half and half-transparent
// on its right, `margin` empty pixels round it; filtered by `filter` from
// the rectangle at (-margin, -margin).
struct Filtered
{
    // The rectangle is given as xmin, xmax, ymin, ymax, with the upper ends exclusive. A margin of
    // 40 gives {-40, 52, -40, 48} and a source of 92 by 88 pixels; a margin of 0 gives {0, 12, 0,
    // 8} and 12 by 8.
    Filtered(const SurfaceFilter& filter, int32_t margin)
        : in{-margin, 12 + margin, -margin, 8 + margin}, out(filter.OutputRect(in, 1.0, 1.0)),
          source(12 + 2 * margin, 8 + 2 * margin), result(out.xmax - out.xmin, out.ymax - out.ymin)
    {
        // Bitmaps count from 0 while the rectangle starts at -margin, so adding the margin puts
        // the shape's corner at (0, 0) of the source's space whatever the margin is. That lets two
        // results be compared at the same coordinates. The right half is premultiplied: red 0x80
        // under alpha 0x80.
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 12; ++x)
                source.At(x + margin, y + margin) = x < 6 ? 0xFFFF0000u : 0x80800000u;
        // The answer is kept, not checked here, so that the tests can ASSERT on it before they
        // read any pixels.
        applied = filter.Apply(source.bitmap, in, result.bitmap, out);
    }
    // The pixel at (x, y) of the source's space; clear outside the result.
    uint32_t At(int32_t x, int32_t y)
    {
        // The upper bounds are exclusive, matching the result's size of xmax - xmin by ymax -
        // ymin. Without this test a point outside would index beyond the bitmap.
        if (x < out.xmin || x >= out.xmax || y < out.ymin || y >= out.ymax)
            return 0;
        return result.At(x - out.xmin, y - out.ymin);
    }
    // Members are initialised in the order they are declared, and each step needs the one before:
    // out is computed from in, and the size of result from out. Keep in ahead of out, and both
    // ahead of the bitmaps.
    SRECT in, out;
    Bits source, result;
    bool applied = false;
};

// Every pixel of `tight`'s output equals `roomy`'s there, and `roomy`
// inks nothing outside `tight`'s output rectangle.
void ExpectTheSame(Filtered& tight, Filtered& roomy)
{
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its next case.
    ASSERT_TRUE(tight.applied);
    ASSERT_TRUE(roomy.applied);
    long differing = 0, inkedOutsideTight = 0;
    for (int32_t y = roomy.out.ymin; y < roomy.out.ymax; ++y)
        for (int32_t x = roomy.out.xmin; x < roomy.out.xmax; ++x) {
            const bool inTight = x >= tight.out.xmin && x < tight.out.xmax && y >= tight.out.ymin && y < tight.out.ymax;
            if (inTight) {
                // The comparison is exact over all four channels, with no tolerance. Counting the
                // differences gives one failure with a total in place of one for each pixel.
                differing += tight.At(x, y) != roomy.At(x, y);
            } else {
                // Only alpha, the top byte, decides whether a pixel counts as ink.
                inkedOutsideTight += (roomy.At(x, y) >> 24) != 0;
            }
        }
    EXPECT_EQ(differing, 0) << "each pixel of the tight result is the roomy one's";
    EXPECT_EQ(inkedOutsideTight, 0) << "and the tight output rectangle holds all it shows";
}

// Clear to white through grey to black.
GradColorRamp ClearToBlack()
{
    GradColorRamp ramp{};
    // Stops are pairs of ratio and color with the same index, in rising order of ratio from 0 to
    // 255; count says how many entries are in use.
    ramp.count = 3;
    ramp.ratio[0] = 0;
    ramp.ratio[1] = 128;
    ramp.ratio[2] = 255;
    ramp.color[0].all = 0x00FFFFFFu;
    ramp.color[1].all = 0xFF808080u;
    ramp.color[2].all = 0xFF000000u;
    return ramp;
}

// White on the lit side, clear where the sides balance, black on the
// shadowed side.
GradColorRamp WhiteClearBlack()
{
    GradColorRamp ramp{};
    ramp.count = 3;
    ramp.ratio[0] = 0;
    ramp.ratio[1] = 128;
    ramp.ratio[2] = 255;
    ramp.color[0].all = 0xFFFFFFFFu;
    // The middle stop has alpha 0 while both ends are opaque, so ink grows in either direction
    // away from ratio 128.
    ramp.color[1].all = 0x00808080u;
    ramp.color[2].all = 0xFF000000u;
    return ramp;
}

} // namespace

TEST(ShadowEdges, ABevelOrGradientFilterFromATightSourceIsTheSameAsFromOneWithEmptyMargins)
{
    const GradColorRamp ramp = ClearToBlack(), bevelRamp = WhiteClearBlack();
    // The unique_ptr makes a Case impossible to copy, which is why the loop takes each one by
    // reference.
    struct Case
    {
        const char* what;
        std::unique_ptr<SurfaceFilter> filter;
    };
    // A plain array builds its rows in place; a std::vector filled from a braced list would have
    // to copy them. After the colours or ramp come the two blurs, the passes, the angle and the
    // distance. The first of the closing flags is set in the inner rows, and the last is false
    // where the object is hidden.
    Case cases[] = {
        {"bevel 4 down-right, blur 6",
         std::make_unique<BevelFilter>(0xFFFFFFFFu, 0xFF000000u, 6.0, 6.0, 1, kQuarterTurn / 2, 4.0, 256, false,
                                       false, false, true)},
        {"inner bevel 5 right, blur 8",
         std::make_unique<BevelFilter>(0xFFFFFFFFu, 0xFF000000u, 8.0, 8.0, 1, 0.0, 5.0, 256, true, false, false,
                                       true)},
        {"inner bevel 3 up, blur 4, three passes",
         std::make_unique<BevelFilter>(0xFFFFFF00u, 0xFF0000FFu, 4.0, 4.0, 3, -kQuarterTurn, 3.0, 512, true, false,
                                       false, true)},
        {"bevel on top 6 left, blur 6, two passes, knockout",
         std::make_unique<BevelFilter>(0xFFFFFFFFu, 0xFF000000u, 6.0, 6.0, 2, 2 * kQuarterTurn, 6.0, 256, false,
                                       true, true, true)},
        {"bevel 8 down, blur 4, hiding the object",
         std::make_unique<BevelFilter>(0xFFFFFFFFu, 0xFF000000u, 4.0, 4.0, 1, kQuarterTurn, 8.0, 256, false, false,
                                       false, false)},
        {"gradient bevel 4 down-right, blur 6",
         std::make_unique<GradientGlowAndBevelFilter>(bevelRamp, 6.0, 6.0, 1, kQuarterTurn / 2, 4.0, 256, false, true,
                                                      false, false, true)},
        {"inner gradient bevel 5 right, blur 8, two passes",
         std::make_unique<GradientGlowAndBevelFilter>(bevelRamp, 8.0, 8.0, 2, 0.0, 5.0, 256, true, true, false, false,
                                                      true)},
        {"gradient glow 10 right, blur 8",
         std::make_unique<GradientGlowAndBevelFilter>(ramp, 8.0, 8.0, 1, 0.0, 10.0, 256, false, false, false,
                                                      false, true)},
        {"inner gradient glow 6 down, blur 8",
         std::make_unique<GradientGlowAndBevelFilter>(ramp, 8.0, 8.0, 1, kQuarterTurn, 6.0, 256, true, false,
                                                      false, false, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One filter object serves both runs, so the margin is the only input that differs. 40
        // pixels is more than the widest reach in the table, even counting the whole blur for each
        // pass: 8 * 2 + 5 = 21.
        Filtered tight(*c.filter, 0), roomy(*c.filter, 40);
        ExpectTheSame(tight, roomy);
    }
}

TEST(ShadowEdges, AShadowOrGlowFromATightSourceIsTheSameAsFromOneWithEmptyMargins)
{
    struct Case
    {
        const char* what;
        std::unique_ptr<SurfaceFilter> filter;
    };
    // The row with the longest reach is the shadow with three passes: 6 * 3 + 7 = 25 pixels at
    // most, still within the margin of 40 used below.
    Case cases[] = {
        {"shadow 10 right, blur 8",
         std::make_unique<DropShadowFilter>(0xFF000000u, 8.0, 8.0, 1, 0.0, 10.0, 256, false, false, true)},
        {"shadow 7 down-left, blur 6, three passes",
         std::make_unique<DropShadowFilter>(0xFF000000u, 6.0, 6.0, 3, kQuarterTurn * 1.5, 7.0, 256, false, false,
                                            true)},
        {"shadow 5 up, blur 12, knockout",
         std::make_unique<DropShadowFilter>(0xFF0000FFu, 12.0, 12.0, 1, -kQuarterTurn, 5.0, 200, false, true, true)},
        {"shadow 4 right, blur 4, hiding the object",
         std::make_unique<DropShadowFilter>(0xFF000000u, 4.0, 4.0, 2, 0.0, 4.0, 256, false, false, false)},
        {"inner shadow 6 down, blur 8",
         std::make_unique<DropShadowFilter>(0xFF000000u, 8.0, 8.0, 1, kQuarterTurn, 6.0, 256, true, false, true)},
        {"glow, blur 8, two passes", std::make_unique<GlowFilter>(0xFFFF0000u, 8.0, 8.0, 2, 512, false, false, true)},
        {"inner glow, blur 10", std::make_unique<GlowFilter>(0xFF00FF00u, 10.0, 10.0, 1, 256, true, false, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Filtered tight(*c.filter, 0), roomy(*c.filter, 40);
        // These ASSERTs stand in the test body itself, so a filter that fails to apply ends the
        // whole test and the later cases do not run.
        ASSERT_TRUE(tight.applied);
        ASSERT_TRUE(roomy.applied);
        long differing = 0, inkedOutsideTight = 0;
        for (int32_t y = roomy.out.ymin; y < roomy.out.ymax; ++y)
            for (int32_t x = roomy.out.xmin; x < roomy.out.xmax; ++x) {
                const bool inTight =
                    x >= tight.out.xmin && x < tight.out.xmax && y >= tight.out.ymin && y < tight.out.ymax;
                if (inTight) {
                    differing += tight.At(x, y) != roomy.At(x, y);
                } else {
                    inkedOutsideTight += (roomy.At(x, y) >> 24) != 0;
                }
            }
        EXPECT_EQ(differing, 0) << "each pixel of the tight result is the roomy one's";
        EXPECT_EQ(inkedOutsideTight, 0) << "and the tight output rectangle holds all it shows";
    }
}
