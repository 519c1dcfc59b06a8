// Pixels painted through the renderer, against values computed from first
// principles: exact rectangles, coverage, shared edges, limits, gradients,
// bitmaps and exhausted pools.
#include "Renderer/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Geometry/Memory.h"
#include "RenderTestSupport.h"
#include "playerengine/Bitmap.h"

using namespace rendertest;

namespace render_pixel_tests {

// Paints scenes through the renderer and checks the pixels against an independent calculation in
// doubles, against a recorded checksum, or against a second paint of the same scene. A typical
// test fills a Stage, paints it, builds the expected image pixel by pixel and compares the two
// with a tolerance of 0 where the result must be exact and 1 where rounding may differ. For
// gradients and bitmaps, Placement builds the fill's matrix and Inverse carries pixel centres back
// through it, to be looked up in a ramp or by Texel and Bilinear. The last tests also switch state
// outside the scene, the allocation budget and CRaster's static table setting, so the order of
// their steps matters.
uint32_t Pattern(int32_t x, int32_t y)
{
    return Argb(255, (x * 13 + y * 5) % 200, (x * 3 + y * 11) % 180, (x + y * 17) % 190);
}

// Inverse of a 16.16 matrix in doubles: document units to the matrix's space.
struct Inverse {
    // Used as u = a * x + c * y + tx and v = b * x + d * y + ty, the same layout as the matrix
    // being inverted.
    double a, b, c, d, tx, ty;
    explicit Inverse(const MATRIX& m)
    {
        // The four coefficients are 16.16 and are divided by 65536; tx and ty are whole document
        // units and are not.
        const double ma = m.a / 65536.0, mb = m.b / 65536.0, mc = m.c / 65536.0, md = m.d / 65536.0;
        // The matrix must not be singular, as a determinant of 0 would make every coefficient
        // infinite or not a number.
        const double det = ma * md - mb * mc;
        a = md / det;
        b = -mb / det;
        c = -mc / det;
        d = ma / det;
        // Uses the inverted coefficients set just above, so it has to come after them. With a
        // scale of 2 and a shift of 10, a is 0.5 and tx is -5, which takes x = 10 back to 0.
        tx = -(m.tx * a + m.ty * c);
        ty = -(m.tx * b + m.ty * d);
    }
    void Map(double x, double y, double* u, double* v) const
    {
        *u = a * x + c * y + tx;
        *v = b * x + d * y + ty;
    }
};

MATRIX Placement(double scale, double degrees, double tx, double ty)
{
    const double r = degrees * M_PI / 180.0;
    // A positive angle turns the x axis towards the y axis. Coefficients and shifts are rounded to
    // what the matrix can hold, so the tests invert the stored matrix, not the exact scale and
    // angle.
    return MATRIX{Fx(scale * std::cos(r)), Fx(scale * std::sin(r)), Fx(-scale * std::sin(r)), Fx(scale * std::cos(r)),
                  static_cast<SCOORD>(std::lround(tx)), static_cast<SCOORD>(std::lround(ty))};
}


// Crowds of overlapping objects, each its own depth, over a white buffer: the
// rendered pixels as recorded (a checksum of the buffer), so that the
// sweep's shortcuts for rows alike and runs of whole pixels change none.
TEST(RenderPixels, CrowdsOfOverlappingObjectsDrawAsRecorded)
{
    struct Case {
        const char* name;
        uint32_t alpha;
        bool circles;
        bool antialias;
        uint64_t checksum;
    } cases[] = {
        {"opaque rectangles", 0xff, false, true, 0xa628f8b873f82e77ull},
        {"half-transparent rectangles", 0x80, false, true, 0x2365c5b919f10f68ull},
        {"half-transparent circles", 0x80, true, true, 0xc2b68a9c5b0d6417ull},
        {"half-transparent rectangles, aliased", 0x80, false, false, 0xa509546f631a9828ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage st(320, 200, c.antialias);
        // The seed starts afresh for every case, so the three rectangle cases share the same boxes
        // and base colours and differ in alpha or antialiasing alone.
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t n) {
            // The product wraps in 32 bits by design. The lowest 8 bits are dropped because the
            // low bits of such a generator repeat after a short cycle.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < 300; ++i) {
            // The draws run in a fixed order: x, y, w, h, then the colour. Adding, removing or
            // swapping one shifts all later values and so changes the recorded checksums.
            const auto x = static_cast<SCOORD>(next(300 * 16)), y = static_cast<SCOORD>(next(180 * 16));
            // At least one pixel and at most about 81 on a side. With starts up to 300 and 180
            // pixels, some shapes run past the right and bottom edges of the buffer.
            const auto w = static_cast<SCOORD>(16 + next(80 * 16)), h = static_cast<SCOORD>(16 + next(80 * 16));
            const uint32_t argb = c.alpha << 24 | (next(0x1000000) & 0xffffff);
            PATH p;
            // Here x and y are the centre, and h goes unused but is still drawn, which keeps the
            // sequence in step with the rectangles.
            if (c.circles)
                Circle(&p, x, y, w / 2.0);
            else
                Rect(&p, x, y, x + w, y + h);
            // Raises the depth before every shape, so that later shapes lie over earlier ones
            // instead of sharing a depth with them.
            ++st.render->paintDepth;
            FillPath(*st.render, &p, argb);
        }
        st.Paint();
        uint64_t sum = 1469598103934665603ull;
        for (int32_t yy = 0; yy < st.bits.height(); ++yy) {
            for (int32_t xx = 0; xx < st.bits.width(); ++xx) {
                // Mixes the pixels in row order, with the multiplication wrapping in 64 bits. The
                // result depends on where a pixel is as well as on its value.
                sum ^= st.bits.Pixel(xx, yy);
                sum *= 1099511628211ull;
            }
        }
        EXPECT_EQ(sum, c.checksum) << std::hex << "0x" << sum;
    }
}

TEST(RenderPixels, RectanglesOnPixelBoundariesPaintExactlyTheirPixels)
{
    // Edges on pixel boundaries leave no partly covered pixel, so both modes must give the same
    // image with no tolerance.
    for (bool aa : {true, false}) {
        SCOPED_TRACE(aa ? "antialiased" : "aliased");
        Stage st(16, 12, aa);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                st.bits.Row(y)[x] = Pattern(x, y);
        FillRect(*st.render, 3 * 16, 2 * 16, 9 * 16, 7 * 16, kGreen);
        // Reaches the right and bottom edges of the buffer, so the last column and row are checked
        // too.
        FillRect(*st.render, 10 * 16, 0, 16 * 16, 12 * 16, kRed);
        st.Paint();
        Image expected(16, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                expected.at(x, y) = x >= 10 ? kRed : (x >= 3 && x < 9 && y >= 2 && y < 7) ? kGreen : Pattern(x, y);
        ExpectImage(st.bits, expected, 0, aa ? "rects-aa" : "rects");
    }
}

TEST(RenderPixels, QuarterPixelRectangleCarriesKSixteenths)
{
    Stage st(9, 7, true);
    FillRect(*st.render, 36, 24, 108, 80, kBlue);   // (2.25, 1.5) to (6.75, 5) px
    st.Paint();
    Image expected(9, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Overlap of the pixel with the rectangle along x, and below along y; max turns a miss
            // into 0. Pixel (2, 1) gets 0.75 * 0.5 = 0.375, or 6 sixteenths.
            const double w = std::max(0.0, std::min(x + 1.0, 6.75) - std::max(x + 0.0, 2.25));
            const double h = std::max(0.0, std::min(y + 1.0, 5.0) - std::max(y + 0.0, 1.5));
            expected.at(x, y) = OverCovered(kBlue, kWhite, w * h);
        }
    }
    ExpectImage(st.bits, expected, 1, "quarters");
}

TEST(RenderPixels, CoverageSumsToTheArea)
{
    struct Case {
        const char* name;
        bool circle;
        double tolerance;
    } cases[] = {{"circle r 20.3", true, 0.005}, {"square turned 30 degrees", false, 0.003}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At 256 document units per pixel, corners fall close to their true places. The background
        // is transparent, so the alpha in the buffer comes from the shape alone and its sum is the
        // covered area.
        Stage st(64, 64, true, 0, 256.0);
        PATH p;
        double area;
        if (c.circle) {
            const double r = 20.3 * 256;
            Circle(&p, 32.2 * 256, 31.7 * 256, r);
            area = M_PI * 20.3 * 20.3;
        } else {
            std::vector<SPOINT> pts;
            for (int k = 0; k < 4; ++k) {
                const double a = (30 + 90 * k) * M_PI / 180;
                // Distance from centre to corner of a square with a half side of 15 pixels. The
                // side is therefore 30 and the area 900 at whatever angle.
                const double h = 15 * std::sqrt(2.0) * 256;
                pts.push_back({static_cast<SCOORD>(std::lround(32.3 * 256 + h * std::cos(a + M_PI / 4))),
                               static_cast<SCOORD>(std::lround(31.9 * 256 + h * std::sin(a + M_PI / 4)))});
            }
            Polygon(&p, pts);
            area = 900;
        }
        FillPath(*st.render, &p, kBlack);
        st.Paint();
        WriteBuffer(st.bits, c.circle ? "circle" : "square30");
        // The tolerance is a share of the area: about 6.5 pixels of 1294.6 for the circle and 2.7
        // of 900 for the square.
        EXPECT_NEAR(AlphaSum(st.bits), area, area * c.tolerance);
    }
}

TEST(RenderPixels, FillsMeetingInsideAPixelLeaveNoWhite)
{
    Stage st(20, 10, true);
    FillRect(*st.render, 2 * 16, 2 * 16, 164, 8 * 16, kRed);    // to x = 10.25 px
    FillRect(*st.render, 164, 2 * 16, 18 * 16, 8 * 16, kBlue);
    st.Paint();
    Image expected(20, 10, kWhite);
    for (int y = 2; y < 8; ++y) {
        for (int x = 2; x < 18; ++x)
            expected.at(x, y) = x < 10 ? kRed : kBlue;
        // Red covers a quarter of this column and blue the rest: 0.25 * 255 is about 64, and 191
        // remains. Blending one fill after the other over white would leave 0.75 * 0.25 of the
        // white, about 48, in the green channel.
        expected.at(10, y) = Argb(255, 64, 0, 191);
    }
    ExpectImage(st.bits, expected, 1, "shared-column");
}

TEST(RenderPixels, CheckerboardOfTwoSidedEdgesHasNoWhiteInside)
{
    // A planar map of 10 x 10 cells of 2.75 px: each cell side an edge with
    // the fills of the cells on its two sides.
    const int n = 10, cell = 44, x0 = 24, y0 = 20;
    Stage st(34, 34, true);
    SHAPE_FILL red = Solid(kRed), blue = Solid(kBlue);
    // Cells outside the board have no fill, so the outer edges carry a colour on one side only.
    auto fill = [&](int i, int j) -> SHAPE_FILL* {
        if (i < 0 || i >= n || j < 0 || j >= n)
            return nullptr;
        return ((i + j) & 1) ? &blue : &red;
    };
    CRender& r = *st.render;
    // Raised once for the whole board, so the edges all share one depth and the two fills make
    // just two colours.
    ++r.paintDepth;
    for (int j = 0; j < n; ++j) {
        // Runs to n inclusive, as 10 cells in a row have 11 sides. Side k lies between cells k - 1
        // and k.
        for (int k = 0; k <= n; ++k) {
            SPOINT a{x0 + k * cell, y0 + j * cell}, b{x0 + k * cell, y0 + (j + 1) * cell};
            // The line is added only when BeginFill accepts the edge. The cell on the left goes
            // first and the one on the right second; for the horizontal edges below it is the cell
            // above, then the one underneath.
            if (r.BeginFill(fill(k - 1, j), fill(k, j), &a, 0))
                r.AddFillLine(&b);
            SPOINT c{x0 + j * cell, y0 + k * cell}, d{x0 + (j + 1) * cell, y0 + k * cell};
            if (r.BeginFill(fill(j, k - 1), fill(j, k), &c, 0))
                r.AddFillLine(&d);
        }
    }
    EXPECT_EQ(ColorCount(r), 2);
    st.Paint();
    WriteBuffer(st.bits, "checkerboard");
    // Pixels wholly inside the board: x from 1.5 to 29 px, y from 1.25 to 28.75 px.
    for (int y = 2; y < 28; ++y) {
        for (int x = 2; x < 29; ++x) {
            const uint32_t p = st.bits.Pixel(x, y);
            // Green could come from the white background alone, so any green here means that
            // background leaks through a joint between cells.
            ASSERT_EQ(G(p), 0) << x << "," << y;
            // The shares of red and blue in a pixel must add up to full coverage, give or take one
            // for rounding.
            ASSERT_NEAR(R(p) + B(p), 255, 1) << x << "," << y;
        }
    }
}

TEST(RenderPixels, WideBufferPaintsBeyondSixteenBitSubPixels)
{
    Stage st(6000, 300, true, 0);
    // The left edge is at 5000 * 16 = 80000 document units, more than 16 bits can hold.
    FillRect(*st.render, 5000 * 16, 100 * 16, 5100 * 16, 200 * 16, kRed);
    st.Paint();
    Image expected(6000, 300, 0);
    for (int y = 100; y < 200; ++y)
        for (int x = 5000; x < 5100; ++x)
            expected.at(x, y) = kRed;
    ExpectImage(st.bits, expected, 0, "wide");
}

TEST(RenderPixels, LaterObjectsPaintOverAfterManyDepthRaises)
{
    // Each colour has its turn as the later one, so the right result cannot come from an ordering
    // by colour.
    for (bool blueLater : {true, false}) {
        Stage st(12, 6, true);
        CRender& r = *st.render;
        FillRect(r, 0, 0, 8 * 16, 6 * 16, blueLater ? kRed : kBlue);
        // The gap between the two depths is larger than 65535.
        for (int i = 0; i < 70000; ++i)
            ++r.paintDepth;
        FillRect(r, 4 * 16, 0, 12 * 16, 6 * 16, blueLater ? kBlue : kRed);
        st.Paint();
        const uint32_t later = blueLater ? kBlue : kRed;
        // Column 5 lies in the overlap, columns 4 to 7, and column 1 under the first rectangle
        // alone.
        EXPECT_EQ(st.bits.Pixel(5, 3), later);
        EXPECT_EQ(st.bits.Pixel(1, 3), blueLater ? kRed : kBlue);
        WriteBuffer(st.bits, blueLater ? "depth-blue" : "depth-red");
    }
}

TEST(RenderPixels, GradientsFollowTheirRampAtPixelCentres)
{
    struct Case {
        const char* name;
        uint8_t style;
        uint8_t flags;
        double degrees;
    } cases[] = {
        {"linear pad", SHAPE_FILL::fillLinearGradient, 0, 0},
        {"linear reflect", SHAPE_FILL::fillLinearGradient, SHAPE_FILL::gradReflect, 0},
        {"linear repeat", SHAPE_FILL::fillLinearGradient, SHAPE_FILL::gradRepeat, 0},
        {"linear pad turned", SHAPE_FILL::fillLinearGradient, 0, 30},
        {"linear repeat turned", SHAPE_FILL::fillLinearGradient, SHAPE_FILL::gradRepeat, -50},
        {"radial pad", SHAPE_FILL::fillRadialGradient, 0, 0},
        {"radial reflect", SHAPE_FILL::fillRadialGradient, SHAPE_FILL::gradReflect, 0},
        {"radial repeat", SHAPE_FILL::fillRadialGradient, SHAPE_FILL::gradRepeat, 20},
    };
    const uint32_t c0 = 0xff20f010u, c1 = 0xffe0108cu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool aa : {true, false}) {
            Stage st(120, 90, aa);
            SHAPE_FILL g{};
            g.style = c.style;
            g.gradFlags = c.flags;
            g.gradCount = 2;
            g.posArray[0] = 0;
            g.posArray[1] = 255;
            g.colorArray[0].all = c0;
            g.colorArray[1].all = c1;
            // The gradient square onto 40 px around (61, 44) px.
            g.matrix = Placement(20.0 * 16 / 16384, c.degrees, 61 * 16, 44 * 16);
            PATH p;
            Rect(&p, 0, 0, 120 * 16, 90 * 16);
            st.render->AddPath(&p, nullptr, &g, 1);
            st.Paint();

            // Built from the matrix after its rounding, so the expected image uses the same
            // placement as the renderer.
            const Inverse inv(g.matrix);
            Image expected(120, 90);
            for (int y = 0; y < 90; ++y) {
                for (int x = 0; x < 120; ++x) {
                    double gx, gy;
                    inv.Map((x + 0.5) * 16, (y + 0.5) * 16, &gx, &gy);
                    // Position along the ramp in 256 steps. The linear square spans -16384 to
                    // 16384, so gx = 0 gives 128; the radial radius of 16384 divided by 64 gives
                    // 256 at the rim.
                    const double pos = c.style == SHAPE_FILL::fillLinearGradient ? (gx + 16384) / 128
                                                                                 : std::hypot(gx, gy) / 64;
                    // Rounds down rather than towards zero, so that -0.5 becomes -1 and falls in
                    // the step before the ramp, not in step 0.
                    int64_t i = static_cast<int64_t>(std::floor(pos));
                    if (c.flags & SHAPE_FILL::gradRepeat)
                        i = ((i % 256) + 256) % 256;
                    else if (c.flags & SHAPE_FILL::gradReflect) {
                        // The remainder of a negative number is negative in C++, so the period is
                        // added before the second remainder. Reflection has a period of 512, and
                        // its second half runs backwards: 300 becomes 511 - 300 = 211.
                        i = ((i % 512) + 512) % 512;
                        i = i < 256 ? i : 511 - i;
                    } else {
                        i = std::clamp<int64_t>(i, 0, 255);
                    }
                    auto ch = [&](int shift) {
                        const int a = (c0 >> shift) & 255, b = (c1 >> shift) & 255;
                        // The weights are in 255ths, so index 0 gives exactly the first colour and
                        // index 255 exactly the second.
                        return static_cast<int>(std::lround((a * (255.0 - i) + b * double(i)) / 255.0));
                    };
                    expected.at(x, y) = Argb(255, ch(16), ch(8), ch(0));
                }
            }
            ExpectImage(st.bits, expected, 1, std::string(c.name) + (aa ? "" : "-aliased"));
        }
    }
}

TEST(RenderPixels, FocalGradientsRunFromTheFocalPointToTheCircle)
{
    // The ratio at a point P is |P - F| / |E - F|, E where the ray from the
    // focal point F through P meets the gradient's circle.
    for (int focal : {0, 128, -200}) {
        SCOPED_TRACE(focal);
        Stage st(80, 80, true);
        SHAPE_FILL g{};
        g.style = SHAPE_FILL::fillRadialGradient;
        g.gradCount = 2;
        g.posArray[1] = 255;
        g.colorArray[0].all = 0xff000000u;
        g.colorArray[1].all = 0xffffffffu;
        // The focal point is given in 256ths of the radius, so 128 lies halfway from the centre to
        // the rim, at 8192 gradient units.
        g.focalPoint = static_cast<int16_t>(focal);
        g.matrix = Placement(30.0 * 16 / 16384, 0, 40 * 16, 40 * 16);
        PATH p;
        Rect(&p, 0, 0, 80 * 16, 80 * 16);
        st.render->AddPath(&p, nullptr, &g, 1);
        st.Paint();
        const Inverse inv(g.matrix);
        const double fx = focal / 256.0 * 16384;
        Image expected(80, 80);
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x) {
                double gx, gy;
                inv.Map((x + 0.5) * 16, (y + 0.5) * 16, &gx, &gy);
                const double dx = gx - fx, dy = gy, len = std::hypot(dx, dy);
                double ratio = 0;
                // A pixel centre right on the focal point has no direction and would divide 0 by
                // 0; it keeps ratio 0, the start of the ramp.
                if (len > 0) {
                    // |F + s (dx, dy) / len| = 16384 for s > 0.
                    const double b = fx * dx / len;
                    // The root with the plus sign of s * s + 2 * b * s + fx * fx - R * R = 0. The
                    // focal point is inside the circle, so the last term is negative and this root
                    // is the positive one. With fx = 8192 and a ray along +x, s = -8192 + 16384 =
                    // 8192, the distance left to the rim.
                    const double s = -b + std::sqrt(b * b - (fx * fx - 16384.0 * 16384.0));
                    ratio = len / s;
                }
                // Points beyond the circle have a ratio above 1 and are held at the last step. The
                // ramp runs from black to white, so the index is also the channel value.
                const int i = static_cast<int>(std::clamp(std::floor(ratio * 256), 0.0, 255.0));
                expected.at(x, y) = Argb(255, i, i, i);
            }
        }
        ExpectImage(st.bits, expected, 1, "focal" + std::to_string(focal));
    }
}


// A bitmap of w x h with a colour of its own in every pixel.
void MakeBitmap(SBitmap* bm, int w, int h, bool translucent)
{
    // A failed assertion returns from this helper alone and the calling test carries on.
    ASSERT_TRUE(bm->Create(SBitmapCore::format32, w, h, nullptr));
    for (int j = 0; j < h; ++j) {
        // Rows are stepped by rowBytes, which counts bytes, so the address is worked out before
        // the cast to 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(bm->bits + j * bm->rowBytes);
        for (int i = 0; i < w; ++i) {
            // Translucent bitmaps cycle through the alphas 255, 215, 175 and 135 along the
            // diagonals.
            const int a = translucent ? 255 - 40 * ((i + j) % 4) : 255;
            auto pm = [a](int v) { return (v * a + 127) / 255; };
            // Stored premultiplied: 200 at alpha 135 becomes (200 * 135 + 127) / 255 = 106. The
            // formulas stay between 0 and 255 for i and j up to 4, so a bitmap larger than 5 x 5
            // would need others.
            row[i] = Argb(a, pm(30 + 50 * i), pm(200 - 45 * j), pm((i * 97 + j * 61) % 256));
        }
    }
    bm->transparent = translucent;
}

uint32_t Texel(const SBitmap& bm, int64_t i, int64_t j, bool clamp)
{
    if (clamp) {
        // Outside the bitmap the nearest border pixel is repeated.
        i = std::clamp<int64_t>(i, 0, bm.width - 1);
        j = std::clamp<int64_t>(j, 0, bm.height - 1);
    } else {
        // Tiles in both directions: for a width of 5, column -1 becomes (-1 + 5) % 5 = 4 and
        // column 5 becomes 0.
        i = ((i % bm.width) + bm.width) % bm.width;
        j = ((j % bm.height) + bm.height) % bm.height;
    }
    return bm.GetRGBPixel(static_cast<int32_t>(i), static_cast<int32_t>(j));
}

uint32_t Bilinear(const SBitmap& bm, double u, double v, bool clamp)
{
    // Pixel centres lie at half coordinates, so half a pixel is taken off first. At u = 2.5 the
    // sample is pixel 2 alone; at u = 0.25 it is a quarter of pixel -1 and three quarters of pixel
    // 0, which is why Texel must accept indices outside the bitmap.
    const double su = u - 0.5, sv = v - 0.5;
    const double fu = su - std::floor(su), fv = sv - std::floor(sv);
    const auto i = static_cast<int64_t>(std::floor(su)), j = static_cast<int64_t>(std::floor(sv));
    const uint32_t t00 = Texel(bm, i, j, clamp), t10 = Texel(bm, i + 1, j, clamp);
    const uint32_t t01 = Texel(bm, i, j + 1, clamp), t11 = Texel(bm, i + 1, j + 1, clamp);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The four weights add up to 1, so the rounded result stays within a byte and cannot spill
        // into the next channel. Alpha is mixed just like the premultiplied colours.
        const double ch = ((t00 >> shift) & 255) * (1 - fu) * (1 - fv) + ((t10 >> shift) & 255) * fu * (1 - fv) +
                          ((t01 >> shift) & 255) * (1 - fu) * fv + ((t11 >> shift) & 255) * fu * fv;
        out |= static_cast<uint32_t>(std::lround(ch)) << shift;
    }
    return out;
}


TEST(RenderPixels, BitmapFillsSampleNearestExactlyAndBilinearWithinOne)
{
    struct Case {
        const char* name;
        uint8_t style;
        double scale;     // pixels per bitmap pixel
        double degrees;
        bool translucent;
        bool cx;          // a colour transform
    } cases[] = {
        {"repeat nearest", 0x42, 3.5, 0, false, false},
        {"clipped nearest", 0x43, 3.0, 0, false, false},
        {"repeat nearest turned", 0x42, 4.25, 30, false, false},
        {"clipped nearest turned, translucent", 0x43, 5.0, -20, true, false},
        {"repeat bilinear", 0x40, 3.5, 0, false, false},
        {"clipped bilinear turned", 0x41, 6.0, 25, false, false},
        {"repeat bilinear translucent", 0x40, 4.5, 10, true, false},
        {"nearest with a colour transform", 0x42, 3.0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Translucent bitmaps over transparent black, so that the pixel is
        // the sample itself.
        const uint32_t background = c.translucent ? 0 : kWhite;
        Stage st(72, 56, true, background);
        ColorTransform cx;
        cx.Clear();
        if (c.cx) {
            cx.ra = 128;
            cx.bb = 64;
            // The fields must be set before the flags are worked out from them, and both before
            // SetView takes the transform.
            cx.CalcFlags();
            st.SetView(st.view, &cx);
        }
        SBitmap bm;
        MakeBitmap(&bm, 5, 4, c.translucent);
        SHAPE_FILL f{};
        f.style = c.style;
        f.bits = &bm;
        // Bitmap space has one unit per bitmap pixel, so the scale in pixels is multiplied by 16
        // to reach document units.
        f.matrix = Placement(c.scale * 16, c.degrees, 17 * 16 + 5, 13 * 16 + 3);
        PATH p;
        Rect(&p, 0, 0, 72 * 16, 56 * 16);
        st.render->AddPath(&p, nullptr, &f, 1);
        st.Paint();

        // The lowest bit of the style chooses clamping over repeating, and the next one nearest
        // over bilinear sampling: 0x43 is clamped and nearest.
        const bool clamp = (c.style & 1) != 0;
        const bool nearest = (c.style & 2) != 0;
        const Inverse inv(f.matrix);
        Image expected(72, 56);
        int checked = 0;
        for (int y = 0; y < 56; ++y) {
            for (int x = 0; x < 72; ++x) {
                double u, v;
                inv.Map((x + 0.5) * 16, (y + 0.5) * 16, &u, &v);
                uint32_t t;
                if (nearest) {
                    // Centres within 1/100 of a bitmap pixel of a pixel edge
                    // may fall either way.
                    const double du = u - std::round(u), dv = v - std::round(v);
                    if (std::fabs(du) < 0.01 || std::fabs(dv) < 0.01) {
                        // Copying the painted pixel makes the comparison pass here, which exempts
                        // it. The counter is skipped as well, and the check after the loops makes
                        // sure that over half the pixels were really compared.
                        expected.at(x, y) = st.bits.Pixel(x, y);
                        continue;
                    }
                    t = Texel(bm, static_cast<int64_t>(std::floor(u)), static_cast<int64_t>(std::floor(v)), clamp);
                } else {
                    t = Bilinear(bm, u, v, clamp);
                }
                if (c.cx) {
                    SRGB s;
                    // The transform works on plain colours, so the sample is divided by its alpha
                    // first and multiplied by the new alpha afterwards. Alpha 0 must not be
                    // divided by, and min holds back a quotient that rounding could push above
                    // 255.
                    const int a = A(t);
                    s.rgb.alpha = static_cast<uint8_t>(a);
                    s.rgb.red = static_cast<uint8_t>(a ? std::min(255, (R(t) * 255 + a / 2) / a) : 0);
                    s.rgb.green = static_cast<uint8_t>(a ? std::min(255, (G(t) * 255 + a / 2) / a) : 0);
                    s.rgb.blue = static_cast<uint8_t>(a ? std::min(255, (B(t) * 255 + a / 2) / a) : 0);
                    s = cx.Apply(s);
                    const int na = s.rgb.alpha;
                    t = Argb(na, (s.rgb.red * na + 127) / 255, (s.rgb.green * na + 127) / 255,
                             (s.rgb.blue * na + 127) / 255);
                }
                expected.at(x, y) = OverCovered(t, background, 1.0);
                ++checked;
            }
        }
        EXPECT_GT(checked, 72 * 56 / 2);
        // Nearest samples of an opaque bitmap without a transform are plain copies and must match
        // exactly; the other cases involve rounding and may be off by one.
        ExpectImage(st.bits, expected, (nearest && !c.translucent && !c.cx) ? 0 : 1,
                    std::string("bitmap-") + std::to_string(&c - cases));
    }
}

TEST(RenderPixels, DrawBitmapCoversItsFrame)
{
    // The value 2 is expected to pick the nearest pixel and 0 to smooth.
    for (int smoothing : {2, 0}) {
        SCOPED_TRACE(smoothing);
        Stage st(40, 30, true);
        SBitmap bm;
        MakeBitmap(&bm, 5, 4, false);
        // The frame: 20 x 16 px at (8, 6) px.
        RectSet(8 * 16, 6 * 16, 28 * 16, 22 * 16, &bm.frame);
        ASSERT_TRUE(st.render->DrawBitmap(&bm, smoothing));
        EXPECT_EQ(st.render->paintDepth, 2);
        st.Paint();
        Image expected(40, 30, kWhite);
        for (int y = 6; y < 22; ++y) {
            for (int x = 8; x < 28; ++x) {
                // The frame is four times the bitmap's 5 x 4 pixels both ways, so the first column
                // has u = 0.5 / 4 = 0.125. No value is negative inside the frame, so the casts
                // below round down.
                const double u = (x + 0.5 - 8) / 4, v = (y + 0.5 - 6) / 4;
                // Both samples clamp, so at the frame's edges the bitmap's border colour carries
                // on instead of mixing with the opposite side.
                expected.at(x, y) = smoothing ? Texel(bm, static_cast<int64_t>(u), static_cast<int64_t>(v), true)
                                              : Bilinear(bm, u, v, true);
            }
        }
        ExpectImage(st.bits, expected, smoothing ? 0 : 1, smoothing ? "drawbitmap-nearest" : "drawbitmap-smooth");
    }
}

TEST(RenderPixels, ExhaustedPoolsCrashNothing)
{
    // A scene that takes edges and colours of every kind; each allocation in
    // turn is made to fail (and every one after it).
    SBitmap bm;
    // Made before any failure is set up, so its own allocation always works and is not counted.
    MakeBitmap(&bm, 3, 3, true);
    RectSet(0, 0, 10 * 16, 10 * 16, &bm.frame);
    auto scene = [&](CBitBuffer* bits) {
        // The renderer lives and dies inside the scene, so its set-up and its clean-up both run
        // while allocations are failing.
        CRender r(bits, nullptr, nullptr, 1, 1);
        MATRIX view{Fx(1.0 / 16), 0, 0, Fx(1.0 / 16), 0, 0}, view4{Fx(0.25), 0, 0, Fx(0.25), 0, 0};
        r.SetTransform(&view, &view, &view4, nullptr);
        FillRect(r, 16, 16, 200, 200, 0x80ff0000u);
        PATH circle;
        Circle(&circle, 300, 300, 200, 8);
        SHAPE_LINE line = Line(40, kBlue);
        r.AddPath(&circle, &line, nullptr, 1);
        SHAPE_FILL g{};
        g.style = SHAPE_FILL::fillLinearGradient;
        g.gradCount = 2;
        g.posArray[1] = 255;
        g.colorArray[0].all = kRed;
        g.colorArray[1].all = 0x800000ffu;
        g.matrix = MATRIX{Fx(0.02), 0, 0, Fx(0.02), 300, 300};
        r.DefineClip();
        FillPath(r, &circle, kBlack);
        r.BeginClip();
        r.AddPath(&circle, nullptr, &g, 1);
        r.EndClip();
        // With no memory left a layer may not open. Its content and its EndBlendLayer belong to a
        // successful begin only, so the whole block is skipped.
        if (r.BeginBlendLayer(blendMultiply)) {
            r.DrawBitmap(&bm, 0);
            FillRect(r, 100, 0, 400, 150, 0xff808080u);
            r.EndBlendLayer();
        }
        r.Paint();
    };
    // Count the allocations of a whole run: fail after a million, then see
    // how many are left.
    CBitBuffer reference;
    ASSERT_TRUE(reference.CreateBits(32, 32));
    constexpr long kBudget = 1000000;
    long total;
    {
        ScopedMemoryFailure fail(kBudget);
        scene(&reference);
        long left = 0;
        // MemoryTakeAllocation returns true once the budget is spent, so the loop uses up and
        // counts what the scene left. If the scene took 50, 999950 remain and the total is 50.
        while (!MemoryTakeAllocation())
            ++left;
        total = kBudget - left;
    }
    WriteBuffer(reference, "reference");
    // Guards against a count near zero, with which the loop below would test next to nothing.
    EXPECT_GT(total, 20);
    // The first k allocations succeed and the later ones fail. The last round, k equal to the
    // total, has enough for the whole scene and must reproduce the reference exactly; earlier
    // rounds may draw less but must finish.
    for (long k = 0; k <= total; ++k) {
        CBitBuffer bits;
        ASSERT_TRUE(bits.CreateBits(32, 32));
        {
            // Starts after the buffer exists and ends with the block, so neither CreateBits nor
            // the checks below meet a failing allocation.
            ScopedMemoryFailure fail(k);
            scene(&bits);
        }
        // A paint that gives up halfway must still release its lock on the buffer.
        EXPECT_EQ(bits.LockCount(), 0);
        if (k == total)
            ExpectImage(bits, FromBuffer(reference), 0, "all-allocations");
    }
}

// Paints of different sizes, modes and colour counts, one after another:
// the second takes the tables the first left (colour buckets, the sort's
// counts by sub-scanline), and draws as when every table is made anew.
struct TableScene {
    const char* name;
    int32_t w, h;
    bool antialias;
    // The same seed gives the same shapes again, which lets one scene be painted twice and
    // compared.
    uint32_t seed;
    int shapes;
    int colours;   // distinct colours among the shapes
};

void PaintTableScene(const TableScene& ts, CBitBuffer& out)
{
    Stage st(ts.w, ts.h, ts.antialias);
    std::mt19937 rng(ts.seed);
    // Corners may fall up to 8 pixels outside the buffer on every side, so shapes also cross its
    // edges.
    std::uniform_int_distribution<int32_t> x(-8 * 16, (ts.w + 8) * 16), y(-8 * 16, (ts.h + 8) * 16);
    std::uniform_int_distribution<int> which(0, ts.colours - 1);
    PATH p;
    for (int i = 0; i < ts.shapes; ++i) {
        const auto c = static_cast<uint32_t>(which(rng));
        // Half of the colours half transparent.
        const uint32_t argb = ((c & 1) ? 0x80000000u : 0xff000000u) | ((c * 2654435761u) & 0xffffffu);
        // The same four draws are made for circles and rectangles, so the kind of shape does not
        // disturb the sequence.
        const int32_t x0 = x(rng), y0 = y(rng), x1 = x(rng), y1 = y(rng);
        if (i % 3 == 2) {
            // The added 1 keeps the radius above zero when both x values are equal.
            Circle(&p, (x0 + x1) / 2.0, (y0 + y1) / 2.0, 1 + std::abs(x1 - x0) / 4.0, 16);
        } else {
            // The corners come in either order and are sorted first. The 5 and 7 units added keep
            // the box from being empty when two draws coincide.
            Rect(&p, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 5, std::max(y0, y1) + 7);
        }
        FillPath(*st.render, &p, argb, i % 2 ? 1 : 2);
    }
    // One path serves all the shapes and is released once, after the last fill.
    PathFree(&p);
    st.Paint();
    out.CreateBits(ts.w, ts.h);
    // The Stage ends with this function, so its picture is copied out. A single copy from row 0
    // relies on the rows lying one after another and on both buffers having the same row length,
    // as they do at equal widths.
    std::memcpy(out.Row(0), st.bits.Row(0), static_cast<size_t>(st.bits.rowBytes()) * ts.h);
}

TEST(RenderPixels, PaintsTakingTheTablesOfThePaintBeforeDrawAsMakingThemAnew)
{
    const std::vector<TableScene> scenes = {
        {"tall-many-colours", 90, 260, true, 11, 300, 250},
        {"wide-few-colours", 300, 40, true, 12, 60, 3},
        {"aliased-many-colours", 160, 120, false, 13, 400, 400},
        {"small", 17, 9, true, 14, 12, 12},
        // Enough edges that their pieces are built and counted on threads.
        {"many-edges-on-threads", 200, 180, true, 15, 1200, 300},
    };
    for (const TableScene& first : scenes) {
        // Tries every ordered pair, a scene after itself included, so tables are handed on from
        // large to small as well as from small to large.
        for (const TableScene& second : scenes) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            CBitBuffer kept, fresh, unused;
            CRaster::SetKeepsTablesBetweenPaints(true);
            // This picture is not looked at; the paint is there to leave its tables behind for the
            // next one.
            PaintTableScene(first, unused);
            PaintTableScene(second, kept);
            // Has to follow the paint into kept. From here the second scene is drawn again without
            // the leftovers, as the reference.
            CRaster::SetKeepsTablesBetweenPaints(false);
            PaintTableScene(second, fresh);
            ExpectImage(kept, FromBuffer(fresh), 0, std::string("kept-fresh-") + second.name);
        }
    }
    // The setting is static and outlives this test, so it is switched on again for whatever paints
    // next.
    CRaster::SetKeepsTablesBetweenPaints(true);
}

} // namespace render_pixel_tests
