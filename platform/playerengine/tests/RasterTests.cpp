#include "playerengine/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RasterTestSupport.h"
#include "playerengine/BitBuffer.h"

using namespace rastertest;

namespace {

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kRed = 0xffff0000u;
constexpr uint32_t kBlue = 0xff0000ffu;
constexpr uint32_t kGreen = 0xff00ff00u;

// A pattern that differs in every byte from pixel to pixel, so that a
// stray write shows.
uint32_t Pattern(int32_t x, int32_t y)
{
    return Argb(200 + (x * 7 + y) % 50, (x * 13 + y * 5) % 200, (x * 3 + y * 11) % 180, (x + y * 17) % 190);
}

// Edges and colours made by hand, as a renderer would make them.
class Scene
{
public:
    explicit Scene(CRaster& raster) : raster_(raster) {}
    ~Scene()
    {
        for (RColor& c : colours_)
            c.FreeCache();
    }

    // A solid colour from premultiplied ARGB at a depth.
    RColor* Solid(uint32_t premultiplied, uint32_t depth, RColor* clipParent = nullptr)
    {
        RColor& c = colours_.emplace_back();
        c.SetUp(&raster_);
        c.kind = RColor::kindSolid;
        c.alpha = static_cast<uint16_t>(A(premultiplied));
        c.red = static_cast<uint16_t>(R(premultiplied));
        c.green = static_cast<uint16_t>(G(premultiplied));
        c.blue = static_cast<uint16_t>(B(premultiplied));
        c.transparent = A(premultiplied) < 255;
        c.order = uint64_t{depth} << 32;
        c.clipParent = clipParent;
        c.BuildCache();
        return &c;
    }
    RColor* Clip(uint32_t depth, RColor* parent = nullptr)
    {
        RColor& c = colours_.emplace_back();
        c.SetUp(&raster_);
        c.kind = RColor::kindClip;
        c.transparent = 1;
        c.order = uint64_t{depth} << 32;
        c.clipParent = parent ? parent : ClipChainEnd();
        return &c;
    }
    BlendStack* Blend(std::initializer_list<std::pair<int32_t, uint8_t>> levels)
    {
        BlendStack& b = blends_.emplace_back();
        b = BlendStack{};
        for (auto [depth, mode] : levels) {
            b.beginDepth[b.count] = depth;
            b.lastDepth[b.count] = depth;
            b.mode[b.count] = mode;
            ++b.count;
        }
        return &b;
    }

    // An edge in sub-pixels, in the order given (turned top first here).
    void Edge(RColor* c1, RColor* c2, int rule, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        REdge& e = edges_.emplace_back();
        e = REdge{};
        e.color1 = c1;
        e.color2 = c2;
        e.fillRule = static_cast<uint8_t>(rule);
        e.isLine = 1;
        e.dir = 1;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            e.dir = -1;
        }
        e.x0 = x0;
        e.y0 = y0;
        e.x1 = x1;
        e.y1 = y1;
        e.cx = static_cast<int32_t>((int64_t{x0} + x1) / 2);
        e.cy = static_cast<int32_t>((int64_t{y0} + y1) / 2);
        e.next = head_;
        head_ = &e;
    }
    // A closed polygon (sub-pixels), one colour.
    void Polygon(RColor* c, int rule, const std::vector<std::pair<int32_t, int32_t>>& pts)
    {
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % pts.size()];
            Edge(c, nullptr, rule, a.first, a.second, b.first, b.second);
        }
    }
    // A closed polygon of curves bulging `bulge` sub-pixels to the right of
    // each side's middle, one colour.
    void CurvedPolygon(RColor* c, int rule, const std::vector<std::pair<int32_t, int32_t>>& pts, int32_t bulge)
    {
        for (size_t i = 0; i < pts.size(); ++i) {
            Edge(c, nullptr, rule, pts[i].first, pts[i].second, pts[(i + 1) % pts.size()].first,
                 pts[(i + 1) % pts.size()].second);
            REdge& e = edges_.back();
            e.cx += bulge;
            e.isLine = 0;
        }
    }
    // A rectangle (sub-pixels), clockwise on screen.
    void Rect(RColor* c, int rule, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        Polygon(c, rule, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
    // A circle as a polygon of n sides (sub-pixels).
    void Circle(RColor* c, double cx, double cy, double r, int n = 64)
    {
        std::vector<std::pair<int32_t, int32_t>> pts;
        for (int i = 0; i < n; ++i) {
            const double t = 2 * M_PI * i / n;
            pts.emplace_back(static_cast<int32_t>(std::lround(cx + r * std::cos(t))),
                             static_cast<int32_t>(std::lround(cy + r * std::sin(t))));
        }
        Polygon(c, 1, pts);
    }

    void Paint()
    {
        AddOnly();
        raster_.PaintBits();
    }
    // The edges handed to the raster, not painted.
    void AddOnly()
    {
        raster_.BeginPaint();
        raster_.AddEdges(head_);
    }
    // The edges handed over in lists of the sizes given (the rest in a last
    // one), then painted.
    void PaintInParts(const std::vector<size_t>& sizes)
    {
        raster_.BeginPaint();
        REdge* e = head_;
        for (size_t size : sizes) {
            REdge* part = e;
            REdge* last = nullptr;
            for (size_t i = 0; i < size && e; ++i) {
                last = e;
                e = e->next;
            }
            if (last)
                last->next = nullptr;
            raster_.AddEdges(part);
        }
        raster_.AddEdges(e);
        raster_.PaintBits();
        head_ = nullptr;   // the list is cut
    }

private:
    CRaster& raster_;
    std::deque<RColor> colours_;
    std::deque<REdge> edges_;
    std::deque<BlendStack> blends_;
    REdge* head_ = nullptr;
};

struct Canvas {
    CBitBuffer bits;
    CRaster raster;
    Canvas(int32_t w, int32_t h, bool antialias, uint32_t fill = kWhite)
    {
        EXPECT_TRUE(bits.CreateBits(w, h));
        FillBuffer(bits, fill);
        raster.Attach(&bits, nullptr, antialias ? 4 : 1);
        raster.keepExistingPixels = 1;
    }
    int S() const { return raster.subPixelFactor; }
};

// The area of the pixel (px, py) inside the rectangle (pixels).
double Overlap(int px, int py, double x0, double y0, double x1, double y1)
{
    const double w = std::max(0.0, std::min(px + 1.0, x1) - std::max<double>(px, x0));
    const double h = std::max(0.0, std::min(py + 1.0, y1) - std::max<double>(py, y0));
    return w * h;
}

} // namespace

TEST(Raster, RectanglesOnPixelBoundariesPaintExactlyTheirPixels)
{
    for (bool aa : {true, false}) {
        SCOPED_TRACE(aa ? "antialiased" : "aliased");
        Canvas cv(14, 11, aa);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 14; ++x)
                cv.bits.Row(y)[x] = Pattern(x, y);
        Scene scene(cv.raster);
        const int S = cv.S();
        scene.Rect(scene.Solid(kGreen, 1), 1, 3 * S, 2 * S, 9 * S, 7 * S);
        scene.Rect(scene.Solid(0x80402000u, 2), 2, 10 * S, 1 * S, 13 * S, 10 * S);
        scene.Paint();
        Image expected(14, 11);
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 14; ++x) {
                uint32_t p = Pattern(x, y);
                if (x >= 3 && x < 9 && y >= 2 && y < 7)
                    p = kGreen;
                if (x >= 10 && x < 13 && y >= 1 && y < 10)
                    p = OverCovered(0x80402000u, p, 1.0);
                expected.at(x, y) = p;
            }
        }
        // Opaque pixels exactly, the half-transparent ones within rounding.
        ExpectImage(cv.bits, expected, 1, aa ? "aa" : "aliased");
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 10; ++x) {
                EXPECT_EQ(cv.bits.Pixel(x, y), expected.at(x, y)) << x << "," << y;
            }
    }
}

TEST(Raster, QuarterPixelEdgesCarryKSixteenthsOfTheColour)
{
    struct Case {
        int x0, y0, x1, y1;   // quarter pixels
    } cases[] = {{9, 6, 27, 21}, {10, 5, 23, 18}, {11, 7, 29, 15}, {4, 4, 8, 8}, {13, 13, 14, 14}};
    for (const Case& c : cases) {
        const std::string name = "rect-" + std::to_string(c.x0) + "-" + std::to_string(c.y0) + "-" +
                                 std::to_string(c.x1) + "-" + std::to_string(c.y1);
        SCOPED_TRACE(name);
        Canvas cv(9, 7, true);
        Scene scene(cv.raster);
        scene.Rect(scene.Solid(kBlue, 1), 1, c.x0, c.y0, c.x1, c.y1);
        scene.Paint();
        Image expected(9, 7, kWhite);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                expected.at(x, y) = OverCovered(kBlue, kWhite, Overlap(x, y, c.x0 / 4.0, c.y0 / 4.0, c.x1 / 4.0,
                                                                        c.y1 / 4.0));
        ExpectImage(cv.bits, expected, 1, name);
    }
}

TEST(Raster, WithoutAntialiasingAPixelIsPaintedWhenItsCentreIsInside)
{
    // Slopes with binary fractions, so that centres that lie exactly on an
    // edge are exact in the raster too: such a centre counts as inside on
    // a left edge and outside on a right edge.
    const std::vector<std::pair<int32_t, int32_t>> tri = {{1, 1}, {13, 5}, {3, 9}};
    Canvas cv(15, 11, false);
    Scene scene(cv.raster);
    scene.Polygon(scene.Solid(kRed, 1), 1, tri);
    scene.Paint();

    Image expected(15, 11, kWhite);
    for (int py = 0; py < 11; ++py) {
        for (int px = 0; px < 15; ++px) {
            // Crossings left of or at the centre, on the scanline through it.
            int crossings = 0;
            for (size_t i = 0; i < tri.size(); ++i) {
                auto [xa, ya] = tri[i];
                auto [xb, yb] = tri[(i + 1) % tri.size()];
                if (ya > yb) {
                    std::swap(xa, xb);
                    std::swap(ya, yb);
                }
                // yc = py + 1/2 in [ya, yb): 2ya <= 2py + 1 < 2yb.
                if (!(2 * ya <= 2 * py + 1 && 2 * py + 1 < 2 * yb))
                    continue;
                // x = xa + (yc - ya) (xb - xa) / (yb - ya) <= px + 1/2, times 2 (yb - ya):
                const int64_t lhs = int64_t{2} * xa * (yb - ya) + int64_t{2 * py + 1 - 2 * ya} * (xb - xa);
                const int64_t rhs = int64_t{2 * px + 1} * (yb - ya);
                crossings += lhs <= rhs;
            }
            if (crossings & 1)
                expected.at(px, py) = kRed;
        }
    }
    ExpectImage(cv.bits, expected, 0, "triangle");
}

TEST(Raster, FillRules)
{
    struct Case {
        const char* name;
        int rule;
        bool secondReversed;
        bool overlapPainted;
    } cases[] = {
        {"even-odd", 1, false, false},
        {"nonzero, same direction", 2, false, true},
        {"nonzero, opposite directions", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas cv(12, 8, true);
        Scene scene(cv.raster);
        RColor* red = scene.Solid(kRed, 1);
        scene.Rect(red, c.rule, 4, 4, 28, 28);
        if (c.secondReversed)
            scene.Polygon(red, c.rule, {{16, 8}, {16, 24}, {44, 24}, {44, 8}});
        else
            scene.Rect(red, c.rule, 16, 8, 44, 24);
        scene.Paint();
        WriteBuffer(cv.bits, std::string("rule-") + std::to_string(c.rule) + (c.secondReversed ? "-reversed" : ""));
        EXPECT_EQ(cv.bits.Pixel(2, 2), kRed);                               // first only
        EXPECT_EQ(cv.bits.Pixel(9, 3), kRed);                               // second only
        EXPECT_EQ(cv.bits.Pixel(5, 3), c.overlapPainted ? kRed : kWhite);   // both
        EXPECT_EQ(cv.bits.Pixel(11, 7), kWhite);
    }
}

TEST(Raster, FillsMeetingInsideAPixelLeaveNoSeam)
{
    // Red and blue meet at x = 10.25 px: once as two squares, once as one
    // edge with a colour on each side.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one edge, two colours" : "two squares");
        Canvas cv(20, 8, true);
        Scene scene(cv.raster);
        RColor* red = scene.Solid(kRed, 1);
        RColor* blue = scene.Solid(kBlue, shared ? 1 : 2);
        if (shared) {
            scene.Edge(nullptr, red, 0, 8, 4, 8, 28);       // red's left side
            scene.Edge(red, blue, 0, 41, 4, 41, 28);        // the shared edge
            scene.Edge(blue, nullptr, 0, 72, 4, 72, 28);    // blue's right side
        } else {
            scene.Rect(red, 1, 8, 4, 41, 28);
            scene.Rect(blue, 1, 41, 4, 72, 28);
        }
        scene.Paint();
        Image expected(20, 8, kWhite);
        for (int y = 1; y < 7; ++y) {
            for (int x = 2; x < 18; ++x)
                expected.at(x, y) = x < 10 ? kRed : kBlue;
            expected.at(10, y) = Argb(255, 64, 0, 191);
        }
        ExpectImage(cv.bits, expected, 1, shared ? "shared-edge" : "two-squares");
        for (int y = 1; y < 7; ++y) {
            EXPECT_EQ(A(cv.bits.Pixel(10, y)), 255);
        }
    }
}

TEST(Raster, CheckerboardOfRuleZeroEdgesHasNoWhiteInside)
{
    // 10 x 10 cells of 11 x 11 sub-pixels (2.75 px): cell edges fall inside
    // pixels in both directions.
    const int cell = 11, n = 10, x0 = 6, y0 = 5;
    Canvas cv(32, 32, true);
    Scene scene(cv.raster);
    RColor* red = scene.Solid(kRed, 1);
    RColor* blue = scene.Solid(kBlue, 1);
    auto colourOf = [&](int i, int j) -> RColor* {
        if (i < 0 || i >= n || j < 0 || j >= n)
            return nullptr;
        return ((i + j) & 1) ? blue : red;
    };
    for (int j = 0; j < n; ++j)
        for (int k = 0; k <= n; ++k)
            scene.Edge(colourOf(k - 1, j), colourOf(k, j), 0, x0 + k * cell, y0 + j * cell, x0 + k * cell,
                       y0 + (j + 1) * cell);
    scene.Paint();
    WriteBuffer(cv.bits, "checkerboard");
    // Every pixel wholly inside the board is red and blue only.
    const int first = (x0 + 3) / 4, lastX = (x0 + n * cell) / 4, firstY = (y0 + 3) / 4, lastY = (y0 + n * cell) / 4;
    for (int y = firstY; y < lastY; ++y) {
        for (int x = first; x < lastX; ++x) {
            const uint32_t p = cv.bits.Pixel(x, y);
            EXPECT_EQ(A(p), 255) << x << "," << y;
            EXPECT_EQ(G(p), 0) << x << "," << y;
            EXPECT_NEAR(R(p) + B(p), 255, 1) << x << "," << y;
        }
    }
}

TEST(Raster, HigherOrdersPaintOverLowerOnes)
{
    // Three overlapping squares, added in every order; the last is half
    // transparent and composites over the one below.
    const uint32_t halfGreen = 0x80008000u;
    int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (auto& perm : perms) {
        Canvas cv(10, 10, true);
        Scene scene(cv.raster);
        RColor* colours[3] = {scene.Solid(kRed, 1), scene.Solid(kBlue, 2), scene.Solid(halfGreen, 3)};
        const int offsets[3] = {0, 8, 16};
        for (int k : perm)
            scene.Rect(colours[k], 1, offsets[k], offsets[k], offsets[k] + 20, offsets[k] + 20);
        scene.Paint();
        Image expected(10, 10, kWhite);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                uint32_t p = kWhite;
                if (x < 5 && y < 5)
                    p = kRed;
                if (x >= 2 && x < 7 && y >= 2 && y < 7)
                    p = kBlue;
                if (x >= 4 && y >= 4 && x < 9 && y < 9)
                    p = OverCovered(halfGreen, p, 1.0);
                expected.at(x, y) = p;
            }
        }
        ExpectImage(cv.bits, expected, 1,
                    "order-" + std::to_string(perm[0]) + std::to_string(perm[1]) + std::to_string(perm[2]));
    }
}

TEST(Raster, ClipColoursLimitTheColoursThatNameThem)
{
    Canvas cv(40, 40, true);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            cv.bits.Row(y)[x] = Pattern(x, y);
    Scene scene(cv.raster);
    // A circle of radius 12 px at (20, 20), and inside it a rectangle clip
    // of the left half: the red square shows only where both are.
    RColor* circle = scene.Clip(5);
    RColor* half = scene.Clip(6, circle);
    scene.Circle(circle, 80, 80, 48, 96);
    scene.Rect(half, 1, 0, 0, 80, 160);
    RColor* red = scene.Solid(kRed, 7, half);
    scene.Rect(red, 1, 0, 0, 160, 160);
    // An unclipped colour paints as usual.
    scene.Rect(scene.Solid(kBlue, 8), 1, 148, 148, 160, 160);
    scene.Paint();
    WriteBuffer(cv.bits, "clip");
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const double dx = x + 0.5 - 20, dy = y + 0.5 - 20;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (x >= 37 && y >= 37) {
                EXPECT_EQ(cv.bits.Pixel(x, y), kBlue);
            } else if (d > 12.8 || x >= 20) {
                EXPECT_EQ(cv.bits.Pixel(x, y), Pattern(x, y)) << x << "," << y;
            } else if (d < 11.2 && x < 19) {
                EXPECT_EQ(cv.bits.Pixel(x, y), kRed) << x << "," << y;
            }
        }
    }
}

TEST(Raster, BlendLayersCompositeWithTheirModes)
{
    // A layer holding one opaque or half transparent colour over an opaque
    // colour below, both over the whole buffer. Expected values from the
    // modes' definitions, straight colour channels 0..1.
    auto straight = [](uint32_t p, int shift) { return A(p) ? ((p >> shift) & 255) / double(A(p)) : 0.0; };
    struct Case {
        const char* name;
        uint8_t mode;
        uint32_t below;
        uint32_t layer;   // premultiplied
    } cases[] = {
        {"layer", blendLayer, kWhite, 0x80800000u},
        {"multiply grey over red", blendMultiply, kRed, 0xff808080u},
        {"multiply", blendMultiply, 0xff3080c0u, 0xffc08040u},
        {"screen", blendScreen, 0xff3080c0u, 0xffc08040u},
        {"lighten", blendLighten, 0xff3080c0u, 0xffc08040u},
        {"darken", blendDarken, 0xff3080c0u, 0xffc08040u},
        {"difference", blendDifference, 0xff3080c0u, 0xffc08040u},
        {"add", blendAdd, 0xff3080c0u, 0xffc08040u},
        {"subtract", blendSubtract, 0xff3080c0u, 0xffc08040u},
        {"invert", blendInvert, 0xff3080c0u, 0xffc08040u},
        {"overlay", blendOverlay, 0xff3080c0u, 0xffc08040u},
        {"hard light", blendHardLight, 0xff3080c0u, 0xffc08040u},
        {"half multiply", blendMultiply, 0xff3080c0u, 0x80602010u},
        {"half subtract", blendSubtract, 0xff3080c0u, 0x80602010u},
        {"half invert", blendInvert, 0xff3080c0u, 0x80602010u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas cv(4, 4, true, 0xff000000u);
        Scene scene(cv.raster);
        scene.Rect(scene.Solid(c.below, 1), 1, 0, 0, 16, 16);
        RColor* top = scene.Solid(c.layer, 3);
        top->blend = scene.Blend({{2, c.mode}});
        scene.Rect(top, 1, 0, 0, 16, 16);
        scene.Paint();

        const double as = A(c.layer) / 255.0;
        uint32_t expected = 0xff000000u;
        for (int shift : {16, 8, 0}) {
            const double s = straight(c.layer, shift), d = straight(c.below, shift);
            double b = 0;   // the blended colour where both are
            switch (c.mode) {
            case blendLayer: b = s; break;
            case blendMultiply: b = s * d; break;
            case blendScreen: b = s + d - s * d; break;
            case blendLighten: b = std::max(s, d); break;
            case blendDarken: b = std::min(s, d); break;
            case blendDifference: b = std::abs(s - d); break;
            case blendAdd: b = std::min(1.0, s + d); break;
            case blendSubtract: b = std::max(0.0, d - s); break;
            case blendInvert: b = 1 - d; break;
            case blendOverlay: b = d <= 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d); break;
            case blendHardLight: b = s <= 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d); break;
            }
            // Over an opaque colour below: (1 - as) d + as b.
            const double v = (c.mode == blendAdd) ? std::min(1.0, d + s * as) : (1 - as) * d + as * b;
            expected |= static_cast<uint32_t>(std::lround(v * 255)) << shift;
        }
        Image img(4, 4, expected);
        ExpectImage(cv.bits, img, 1, std::string("blend-") + std::to_string(c.mode) + "-" + std::to_string(A(c.layer)));
    }
}

TEST(Raster, AlphaAndEraseActOnTheEnclosingLayer)
{
    struct Case {
        const char* name;
        uint8_t mode;
        bool nested;
    } cases[] = {{"alpha", blendAlpha, true}, {"erase", blendErase, true}, {"alpha outermost", blendAlpha, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas cv(8, 4, true);
        Scene scene(cv.raster);
        RColor* red = scene.Solid(kRed, 3);
        RColor* mask = scene.Solid(0x80000000u, 5);   // half transparent black, over the left half
        if (c.nested) {
            red->blend = scene.Blend({{2, blendLayer}});
            mask->blend = scene.Blend({{2, blendLayer}, {4, c.mode}});
        } else {
            mask->blend = scene.Blend({{4, c.mode}});
        }
        scene.Rect(red, 1, 0, 0, 32, 16);
        scene.Rect(mask, 1, 0, 0, 16, 16);
        scene.Paint();
        Image expected(8, 4, kRed);
        const uint32_t halfRed = OverCovered(0x80800000u, kWhite, 1.0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (!c.nested)
                    continue;   // the mask paints nothing
                if (c.mode == blendAlpha)
                    expected.at(x, y) = x < 4 ? halfRed : kWhite;
                else
                    expected.at(x, y) = x < 4 ? halfRed : kRed;
            }
        }
        ExpectImage(cv.bits, expected, 1, std::string("mask-") + c.name);
    }
}

TEST(Raster, BackgroundFillsTheClipUnlessExistingPixelsAreKept)
{
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(10, 6));
    FillBuffer(bits, 0xff102030u);
    CRaster raster;
    SRECT clip{2, 8, 1, 5};
    raster.Attach(&bits, &clip, 4);
    raster.FillBackground(SRGB{{0, 0, 255, 128}});   // half transparent red, straight
    const uint32_t bg = bits.Pixel(3, 3);
    EXPECT_EQ(bg, Argb(128, 128, 0, 0));
    Scene scene(raster);
    scene.Rect(scene.Solid(kBlue, 1), 1, 16, 8, 40, 16);   // (4, 2) to (10, 4): beyond the clip on the right
    scene.Paint();
    Image expected(10, 6, 0xff102030u);
    for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 8; ++x)
            expected.at(x, y) = (x >= 4 && y >= 2 && y < 4) ? kBlue : bg;
    ExpectImage(bits, expected, 0, "background");

    // Without keeping pixels, a paint starts from the background again.
    FillBuffer(bits, 0xff102030u);
    scene.Paint();
    ExpectImage(bits, expected, 0, "background-again");
}

TEST(Raster, HugeCoordinatesPaintWhatTheyCover)
{
    Canvas cv(16, 8, true);
    Scene scene(cv.raster);
    const int32_t big = 0x40000000;
    scene.Rect(scene.Solid(kRed, 1), 1, -big, -big, big, 16);            // everything above y = 4 px
    scene.Rect(scene.Solid(kBlue, 2), 1, 40, 20, big, big);              // right of x = 10 px, below y = 5 px
    scene.Rect(scene.Solid(kGreen, 3), 1, -big, 0, -big + 1, big);      // a sliver far left: nothing
    scene.Paint();
    Image expected(16, 8, kWhite);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            expected.at(x, y) = y < 4 ? kRed : (x >= 10 && y >= 5 ? kBlue : kWhite);
    ExpectImage(cv.bits, expected, 0, "huge");
}

TEST(Raster, FastPathsMatchThePlainSweep)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const bool aa = round % 4 != 3;
        Canvas fast(48, 40, aa), plain(48, 40, aa);
        plain.raster.plainSweep = 1;
        Scene a(fast.raster), b(plain.raster);
        std::uniform_int_distribution<int32_t> coord(-20, aa ? 210 : 52);
        std::uniform_int_distribution<uint32_t> channel(0, 255);
        for (int k = 0; k < 8; ++k) {
            const uint32_t alpha = k % 3 == 0 ? 255 : channel(rng);
            auto pm = [&](uint32_t v) { return (v * alpha + 127) / 255; };
            const uint32_t colour = Argb(alpha, pm(channel(rng)), pm(channel(rng)), pm(channel(rng)));
            const int rule = static_cast<int>(rng() % 3);
            std::vector<std::pair<int32_t, int32_t>> pts;
            for (int i = 0; i < 5; ++i)
                pts.emplace_back(coord(rng), coord(rng));
            a.Polygon(a.Solid(colour, k + 1), rule == 0 ? 1 : rule, pts);
            b.Polygon(b.Solid(colour, k + 1), rule == 0 ? 1 : rule, pts);
        }
        a.Paint();
        b.Paint();
        ExpectImage(fast.bits, FromBuffer(plain.bits), 0, "random-" + std::to_string(round));
    }
}

// Rectangles at sub-pixel positions (edges running straight down, whose
// sub-scanlines are not walked again until a piece joins or leaves), many
// to a row so that rows are painted from each pixel's sums, over a
// patterned background: opaque, half transparent, transparent and mixed
// crowds, with slanted polygons among them in some rounds, antialiased
// and not, against the plain sweep to the bit. Clipped on the left in
// some rounds (a target not starting at 0).
TEST(Raster, UprightRectanglesMatchThePlainSweep)
{
    std::mt19937 rng(4321);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        const bool aa = round % 3 != 2;
        const int W = 90, H = 50;
        Canvas fast(W, H, aa), plain(W, H, aa);
        for (Canvas* cv : {&fast, &plain}) {
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    cv->bits.Row(y)[x] = Pattern(x, y);
            if (round % 4 == 1) {
                SRECT clip{7, W - 3, 2, H - 1};
                cv->raster.Attach(&cv->bits, &clip, aa ? 4 : 1);
                cv->raster.keepExistingPixels = 1;
            }
        }
        plain.raster.plainSweep = 1;
        Scene a(fast.raster), b(plain.raster);
        const int S = fast.S();
        std::uniform_int_distribution<int32_t> x(-3 * S, (W + 3) * S), y(-3 * S, (H + 3) * S), size(1, 30 * S);
        std::uniform_int_distribution<uint32_t> channel(0, 255);
        const int opaqueShare = (round / 3) % 4 == 0 ? 100 : (round / 3) % 4 == 1 ? 0 : 50;
        for (int k = 0; k < 120; ++k) {
            const uint32_t alpha = static_cast<int>(rng() % 100) < opaqueShare ? 255 : channel(rng) % 255;
            auto pm = [&](uint32_t v) { return (v * alpha + 127) / 255; };
            const uint32_t colour = Argb(alpha, pm(channel(rng)), pm(channel(rng)), pm(channel(rng)));
            const int32_t x0 = x(rng), y0 = y(rng);
            const int32_t x1 = x0 + size(rng), y1 = y0 + size(rng);
            const int rule = k % 5 == 4 ? 2 : 1;
            if (round % 6 == 5 && k % 10 == 0) {
                const std::vector<std::pair<int32_t, int32_t>> pts = {{x0, y0}, {x1, y0 + S}, {x1 - S, y1}, {x0, y1}};
                a.Polygon(a.Solid(colour, k + 1), rule, pts);
                b.Polygon(b.Solid(colour, k + 1), rule, pts);
            } else {
                a.Rect(a.Solid(colour, k + 1), rule, x0, y0, x1, y1);
                b.Rect(b.Solid(colour, k + 1), rule, x0, y0, x1, y1);
            }
        }
        a.Paint();
        b.Paint();
        ExpectImage(fast.bits, FromBuffer(plain.bits), 0, "rectangles-" + std::to_string(round));
    }
}

// OVER of premultiplied pixels as the raster rounds it: each channel of d
// times (255 - alpha of s) / 255, rounded to nearest.
uint32_t CrowdOver(uint32_t s, uint32_t d)
{
    const uint32_t ia = 255 - (s >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t t = ((d >> shift) & 255) * ia + 128;
        out |= (((s >> shift) & 255) + ((t + (t >> 8)) >> 8)) << shift;
    }
    return out;
}

TEST(Raster, CrowdsOfRectanglesShowTheStackInsideAtEveryPixel)
{
    // Pixel-aligned rectangles cover whole pixels, so every pixel shows
    // exactly the colours inside at its centre: stacked by depth, clip
    // colours limiting the colours that name them, down to the first
    // opaque one, composited bottom up and then over the pixel below.
    struct CrowdCase {
        const char* name;
        uint32_t seed;
        int colours;
        int rectsPerColour;
        int opaquePercent; // the share of opaque colours
        int rule;          // 1 even-odd, 2 nonzero
        int clips;         // clip colours, each naming the one before it
        bool antialias;
    };
    const CrowdCase cases[] = {
        {"transparent", 1, 60, 1, 0, 1, 0, true},
        {"transparent-aliased", 2, 60, 1, 0, 1, 0, false},
        {"mixed", 3, 50, 1, 25, 1, 0, true},
        {"opaque", 4, 40, 1, 100, 1, 0, true},
        {"even-odd-repeats", 5, 20, 3, 20, 1, 0, true},
        {"nonzero-repeats", 6, 20, 3, 20, 2, 0, true},
        {"clipped", 7, 40, 1, 33, 1, 2, true},
        {"clipped-nested", 8, 30, 2, 0, 2, 3, false},
        // Mostly opaque: the few transparent colours over and under them.
        {"mostly-opaque", 9, 60, 1, 85, 1, 0, true},
        {"mostly-opaque-clipped", 10, 50, 2, 90, 2, 2, true},
        {"mostly-opaque-even-odd-aliased", 11, 40, 3, 80, 1, 1, false},
    };
    const int W = 40, H = 32;
    for (const CrowdCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        Canvas cv(W, H, cc.antialias);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                cv.bits.Row(y)[x] = Pattern(x, y);
        Scene scene(cv.raster);
        std::mt19937 rng(cc.seed);
        std::uniform_int_distribution<int32_t> px(-2, W + 1), py(-2, H + 1), channel(0, 255);
        struct Box {
            int32_t x0, y0, x1, y1;
        };
        auto randomBox = [&]() {
            Box b{px(rng), py(rng), px(rng), py(rng)};
            if (b.x0 > b.x1)
                std::swap(b.x0, b.x1);
            if (b.y0 > b.y1)
                std::swap(b.y0, b.y1);
            return b;
        };
        const int S = cv.S();
        auto addBox = [&](RColor* c, int rule, const Box& b) {
            if (b.x0 < b.x1 && b.y0 < b.y1)
                scene.Rect(c, rule, b.x0 * S, b.y0 * S, b.x1 * S, b.y1 * S);
        };
        // Clip colours at the lowest depths, a chain each naming the one
        // before; painted colours name the last of the chain.
        std::vector<std::pair<RColor*, Box>> clips;
        RColor* clipParent = nullptr;
        for (int k = 0; k < cc.clips; ++k) {
            const Box b = randomBox();
            clipParent = scene.Clip(static_cast<uint32_t>(k + 1), clipParent);
            addBox(clipParent, 1, b);
            clips.emplace_back(clipParent, b);
        }
        struct Painted {
            uint32_t value;
            bool clipped;
            std::vector<Box> boxes;
        };
        std::vector<Painted> painted;
        for (int k = 0; k < cc.colours; ++k) {
            const bool opaque = (k * 37 + 11) % 100 < cc.opaquePercent;
            const uint32_t alpha = opaque ? 255 : static_cast<uint32_t>(channel(rng) % 254 + 1);
            auto pm = [&](uint32_t v) { return (v * alpha + 127) / 255; };
            const uint32_t value = Argb(static_cast<int>(alpha), static_cast<int>(pm(channel(rng))),
                                        static_cast<int>(pm(channel(rng))), static_cast<int>(pm(channel(rng))));
            const bool clipped = clipParent && k % 2 == 1;
            RColor* c = scene.Solid(value, static_cast<uint32_t>(100 + k), clipped ? clipParent : nullptr);
            Painted p{value, clipped, {}};
            for (int r = 0; r < cc.rectsPerColour; ++r) {
                p.boxes.push_back(randomBox());
                addBox(c, cc.rule, p.boxes.back());
            }
            painted.push_back(p);
        }
        scene.Paint();

        auto inside = [](const Box& b, int x, int y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; };
        int wrong = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                bool clipOn = true;
                for (const auto& [clip, box] : clips)
                    clipOn &= inside(box, x, y);
                // The visible colours from the top down.
                std::vector<uint32_t> visible;
                for (auto it = painted.rbegin(); it != painted.rend(); ++it) {
                    int count = 0;
                    for (const Box& b : it->boxes)
                        count += inside(b, x, y) ? 1 : 0;
                    const bool on = cc.rule == 2 ? count > 0 : count % 2 == 1;
                    if (!on || (it->clipped && !clipOn))
                        continue;
                    visible.push_back(it->value);
                    if ((it->value >> 24) == 255)
                        break;
                }
                uint32_t stack = 0;
                for (auto it = visible.rbegin(); it != visible.rend(); ++it)
                    stack = CrowdOver(*it, stack);
                const uint32_t expected = visible.empty() ? Pattern(x, y) : CrowdOver(stack, Pattern(x, y));
                if (cv.bits.Pixel(x, y) != expected && ++wrong <= 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << cv.bits.Pixel(x, y) << " not " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Raster, MasksOfSeveralShapesLimitTheColoursThatNameThem)
{
    // Clip colours by index, each naming the one before it or none (-1),
    // some of one mask with the one they name; pixel-aligned rectangles, so
    // every pixel shows the colours inside at its centre. A colour shows
    // where each mask of its chain is inside: any colour of the mask is.
    struct ClipColour {
        int next;
        bool joins;
    };
    struct MaskCase {
        const char* name;
        uint32_t seed;
        std::vector<ClipColour> clips;
        std::vector<int> names;   // the clip colour each painted colour names in turn (-1: none)
        int opaquePercent;
        bool antialias;
    };
    const MaskCase cases[] = {
        {"one-mask-of-three", 21, {{-1, false}, {0, true}, {1, true}}, {2, -1}, 100, true},
        {"one-mask-of-three-transparent", 22, {{-1, false}, {0, true}, {1, true}}, {-1, 2}, 0, false},
        {"two-inside-three", 23, {{-1, false}, {0, true}, {1, true}, {2, false}, {3, true}}, {4, -1, 2}, 70, true},
        {"named-from-inside-a-mask", 24, {{-1, false}, {0, true}, {1, true}}, {2, 1, -1, 0}, 100, true},
        {"two-joined-into-one", 25, {{-1, false}, {0, true}, {0, true}}, {1, 2, -1}, 50, false},
        {"inside-a-mask-named-from-inside", 26, {{-1, false}, {0, true}, {1, false}, {2, true}, {3, true}},
         {4, 3, 1}, 100, true},
    };
    const int W = 40, H = 32;
    struct Box {
        int32_t x0, y0, x1, y1;
    };
    auto inside = [](const Box& b, int x, int y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; };
    for (const MaskCase& mc : cases) {
        SCOPED_TRACE(mc.name);
        Canvas cv(W, H, mc.antialias);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                cv.bits.Row(y)[x] = Pattern(x, y);
        Scene scene(cv.raster);
        std::mt19937 rng(mc.seed);
        std::uniform_int_distribution<int32_t> px(-2, W + 1), py(-2, H + 1), channel(0, 255);
        auto randomBox = [&]() {
            Box b{px(rng), py(rng), px(rng), py(rng)};
            if (b.x0 > b.x1)
                std::swap(b.x0, b.x1);
            if (b.y0 > b.y1)
                std::swap(b.y0, b.y1);
            return b;
        };
        const int S = cv.S();
        auto addBox = [&](RColor* c, const Box& b) {
            if (b.x0 < b.x1 && b.y0 < b.y1)
                scene.Rect(c, 1, b.x0 * S, b.y0 * S, b.x1 * S, b.y1 * S);
        };
        std::vector<RColor*> clips;
        std::vector<Box> clipBoxes;
        for (size_t k = 0; k < mc.clips.size(); ++k) {
            const ClipColour& cc = mc.clips[k];
            RColor* c = scene.Clip(static_cast<uint32_t>(k + 1), cc.next >= 0 ? clips[static_cast<size_t>(cc.next)] : nullptr);
            c->clipJoinsParent = cc.joins ? 1 : 0;
            clips.push_back(c);
            clipBoxes.push_back(randomBox());
            addBox(c, clipBoxes.back());
        }
        auto clipOn = [&](int at, int x, int y) {
            bool maskInside = false;
            for (; at >= 0; at = mc.clips[static_cast<size_t>(at)].next) {
                maskInside |= inside(clipBoxes[static_cast<size_t>(at)], x, y);
                if (mc.clips[static_cast<size_t>(at)].joins)
                    continue;
                if (!maskInside)
                    return false;
                maskInside = false;
            }
            return true;
        };
        struct Painted {
            uint32_t value;
            int names;
            Box box;
        };
        std::vector<Painted> painted;
        for (int k = 0; k < 40; ++k) {
            const bool opaque = (k * 37 + 11) % 100 < mc.opaquePercent;
            const uint32_t alpha = opaque ? 255 : static_cast<uint32_t>(channel(rng) % 254 + 1);
            auto pm = [&](uint32_t v) { return (v * alpha + 127) / 255; };
            const uint32_t value = Argb(static_cast<int>(alpha), static_cast<int>(pm(channel(rng))),
                                        static_cast<int>(pm(channel(rng))), static_cast<int>(pm(channel(rng))));
            const int names = mc.names[static_cast<size_t>(k) % mc.names.size()];
            RColor* c = scene.Solid(value, static_cast<uint32_t>(100 + k), names >= 0 ? clips[static_cast<size_t>(names)] : nullptr);
            painted.push_back({value, names, randomBox()});
            addBox(c, painted.back().box);
        }
        scene.Paint();

        int wrong = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                std::vector<uint32_t> visible;   // from the top down
                for (auto it = painted.rbegin(); it != painted.rend(); ++it) {
                    if (!inside(it->box, x, y) || (it->names >= 0 && !clipOn(it->names, x, y)))
                        continue;
                    visible.push_back(it->value);
                    if ((it->value >> 24) == 255)
                        break;
                }
                uint32_t stack = 0;
                for (auto it = visible.rbegin(); it != visible.rend(); ++it)
                    stack = CrowdOver(*it, stack);
                const uint32_t expected = visible.empty() ? Pattern(x, y) : CrowdOver(stack, Pattern(x, y));
                if (cv.bits.Pixel(x, y) != expected && ++wrong <= 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << cv.bits.Pixel(x, y) << " not " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Raster, LinearRampIsReadAtPixelCentres)
{
    // Gradient space x = 128 (px + 1/2) - 16384: ramp position px.
    Canvas cv(300, 2, true, 0);
    Scene scene(cv.raster);
    RColor* g = scene.Solid(kWhite, 1);
    g->kind = RColor::kindGradient;
    g->fillType = 0x10;
    g->transparent = 1;
    g->ramp.count = 2;
    g->ramp.ratio[0] = 0;
    g->ramp.ratio[1] = 255;
    g->ramp.color[0].all = 0xff000000u;
    g->ramp.color[1].all = 0x00ffffffu;
    g->invMatrix = MATRIX{128 << 16, 0, 0, 0, -16384 * 256, 0};
    ASSERT_TRUE(g->BuildCache());
    scene.Rect(g, 1, 0, 0, 1200, 8);
    scene.Paint();
    Image expected(300, 2);
    for (int x = 0; x < 300; ++x) {
        const int i = std::min(x, 255);
        const int a = 255 - i;
        for (int y = 0; y < 2; ++y)
            expected.at(x, y) = Argb(a, (i * a + 127) / 255, (i * a + 127) / 255, (i * a + 127) / 255);
    }
    ExpectImage(cv.bits, expected, 1, "ramp");
}

TEST(BitBuffer, SizesAndLocks)
{
    CBitBuffer bits;
    EXPECT_FALSE(bits.CreateBits(0, 10));
    EXPECT_FALSE(bits.CreateBits(40000, 10));
    EXPECT_FALSE(bits.CreateBits(30000, 30000));
    ASSERT_TRUE(bits.CreateBits(5, 3));
    EXPECT_EQ(bits.rowBytes(), 32);
    EXPECT_EQ(bits.Pixel(4, 2), 0u);
    EXPECT_NE(bits.LockBits(), nullptr);
    EXPECT_FALSE(bits.FreeBits());
    EXPECT_FALSE(bits.CreateBits(6, 6));
    bits.UnlockBits();
    bits.UnlockBits();
    EXPECT_EQ(bits.LockCount(), 0);
    EXPECT_TRUE(bits.FreeBits());
    EXPECT_FALSE(bits.BitsValid());
}

TEST(Raster, LargeSweepsOnSeveralThreadsPaintWhatOneThreadPaints)
{
    // Enough sloped polygons for the sweep to run in bands of rows on
    // threads (some reaching above, below and past the sides, some under a
    // clip or in a multiply layer); the same scene swept by the calling
    // thread alone gives the reference, and so do threads started for the
    // paint alone and helpers kept from an earlier paint, also while other
    // threads paint through the same helpers at once.
    struct BandCase {
        const char* name;
        uint32_t seed;
        int opaquePercent;
        int rule;
        bool antialias;
        bool clipped;   // every third colour inside a clip polygon
        int layered;    // every colour (1) or every other one (2) in one multiply layer
        bool curved;    // sides bulge, each flattened into several pieces
        bool inParts;   // the edges come in three lists: long, short, long
        int clipShapes = 1;   // the clip's mask: as many polygons, joined
    };
    const BandCase cases[] = {
        {"opaque-even-odd", 41, 100, 1, true, false, 0, false, false},
        {"mixed-nonzero", 42, 60, 2, true, false, 0, false, false},
        {"transparent-aliased", 43, 0, 1, false, false, 0, false, false},
        {"clipped", 44, 80, 2, true, true, 0, false, false},
        {"in-a-layer", 45, 70, 1, true, false, 1, false, false},
        {"half-in-a-layer", 46, 70, 2, true, false, 2, false, false},
        {"curved", 47, 90, 2, true, false, 0, true, false},
        {"curved-aliased-in-parts", 48, 100, 1, false, false, 0, true, true},
        {"in-parts", 49, 60, 2, true, true, 0, false, true},
        {"clipped-by-a-mask-of-three", 50, 80, 2, true, true, 0, false, false, 3},
    };
    const int W = 120, H = 150;
    for (const BandCase& bc : cases) {
        SCOPED_TRACE(bc.name);
        std::vector<uint32_t> painted[4];
        // One thread; five started for the paint; five among kept helpers;
        // five among them while three other threads paint the same.
        auto paint = [&](int threads, std::vector<uint32_t>& out) {
            Canvas cv(W, H, bc.antialias);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    cv.bits.Row(y)[x] = Pattern(x, y);
            cv.raster.maxSweepThreads = threads;
            Scene scene(cv.raster);
            const int S = cv.S();
            std::mt19937 rng(bc.seed);
            std::uniform_int_distribution<int32_t> px(-4 * S, (W + 4) * S), py(-4 * S, (H + 4) * S),
                channel(0, 255), size(1, 12 * S), corners(3, 5);
            RColor* clip = nullptr;
            if (bc.clipped) {
                clip = scene.Clip(50);
                scene.Polygon(clip, 1, {{10 * S, 5 * S}, {(W - 8) * S, 30 * S}, {(W / 2) * S, (H - 3) * S}});
                // More shapes of the same mask: bands across the page.
                for (int k = 1; k < bc.clipShapes; ++k) {
                    clip = scene.Clip(static_cast<uint32_t>(50 + k), clip);
                    clip->clipJoinsParent = 1;
                    const int32_t y = H * k / bc.clipShapes;
                    scene.Rect(clip, 1, 0, (y - 6) * S, W * S, (y + 6) * S);
                }
            }
            BlendStack* layer = bc.layered ? scene.Blend({{2, blendMultiply}}) : nullptr;
            int edges = 0;
            const int polygons = bc.inParts ? 3200 : 2200;
            for (int k = 0; k < polygons; ++k) {
                const bool opaque = (k * 37 + 11) % 100 < bc.opaquePercent;
                const uint32_t alpha = opaque ? 255 : static_cast<uint32_t>(channel(rng) % 254 + 1);
                auto pm = [&](uint32_t v) { return (v * alpha + 127) / 255; };
                const uint32_t value = Argb(static_cast<int>(alpha), static_cast<int>(pm(channel(rng))),
                                            static_cast<int>(pm(channel(rng))), static_cast<int>(pm(channel(rng))));
                RColor* c = scene.Solid(value, static_cast<uint32_t>(100 + k), clip && k % 3 == 0 ? clip : nullptr);
                c->blend = bc.layered == 1 || (bc.layered == 2 && k % 2 == 0) ? layer : nullptr;
                const int32_t cx = px(rng), cy = py(rng);
                std::vector<std::pair<int32_t, int32_t>> pts;
                for (int n = corners(rng), i = 0; i < n; ++i)
                    pts.emplace_back(cx + size(rng) - 6 * S, cy + size(rng) - 6 * S);
                if (bc.curved)
                    scene.CurvedPolygon(c, bc.rule, pts, (k % 7 - 3) * S);
                else
                    scene.Polygon(c, bc.rule, pts);
                edges += static_cast<int>(pts.size());
            }
            ASSERT_GT(edges, 8000);   // far more than a sweep needs to run on threads
            if (bc.inParts) {
                ASSERT_GT(edges, 12000);   // the first and the last lists long enough for threads too
                scene.PaintInParts({6000, 37});
            } else {
                scene.Paint();
            }
            for (int y = 0; y < H; ++y)
                out.insert(out.end(), cv.bits.Row(y), cv.bits.Row(y) + W);
        };
        paint(1, painted[0]);
        CRaster::SetKeepsHelperThreads(false);
        paint(5, painted[1]);
        CRaster::SetKeepsHelperThreads(true);
        paint(5, painted[2]);
        {
            std::vector<uint32_t> others[3];
            std::vector<std::thread> threads;
            for (std::vector<uint32_t>& other : others)
                threads.emplace_back([&paint, &other] { paint(5, other); });
            paint(5, painted[3]);
            for (std::thread& t : threads)
                t.join();
            for (const std::vector<uint32_t>& other : others) {
                EXPECT_EQ(other, painted[0]);
            }
        }
        for (int k = 1; k < 4; ++k) {
            SCOPED_TRACE(k == 1 ? "threads of its own" : k == 2 ? "kept helpers" : "kept helpers, painting at once");
            int differing = 0;
            for (size_t i = 0; i < painted[0].size(); ++i)
                differing += painted[0][i] != painted[k][i];
            EXPECT_EQ(differing, 0);
        }
        EXPECT_NE(painted[0], std::vector<uint32_t>(painted[0].size(), painted[0][0]));
    }
}

TEST(Raster, PiecesOfAnEarlierPaintNeverShowInALaterOne)
{
    // A raster painting many pieces, then others painting a few: later
    // paints (on new rasters, which take the storage an earlier one left,
    // or while the earlier one still stands) show just their own pieces.
    struct LaterCase {
        const char* name;
        int crowd;             // polygons of the first paint
        bool firstStillThere;  // the first raster lives on through the later paints
        bool firstPainted;     // else its edges are handed over, never painted
    };
    const LaterCase cases[] = {
        {"after a large paint", 3000, false, true},
        {"after a small paint", 3, false, true},
        {"beside a large raster", 3000, true, true},
        {"after a large raster never painted", 3000, false, false},
    };
    const int W = 64, H = 48;
    for (const LaterCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        auto first = std::make_unique<Canvas>(W, H, true);
        {
            Scene scene(first->raster);
            const int S = first->S();
            RColor* red = scene.Solid(Argb(255, 255, 0, 0), 1);
            for (int k = 0; k < lc.crowd; ++k)
                scene.Rect(red, 2, (k % W) * S, 0, (k % W + 1) * S, H * S);
            if (lc.firstPainted)
                scene.Paint();
            else
                scene.AddOnly();
        }
        EXPECT_EQ(first->bits.Pixel(0, H - 1), lc.firstPainted ? Argb(255, 255, 0, 0) : kWhite);
        if (!lc.firstStillThere)
            first.reset();
        for (int later = 0; later < 2; ++later) {
            Canvas cv(W, H, true);
            Scene scene(cv.raster);
            const int S = cv.S();
            RColor* blue = scene.Solid(Argb(255, 0, 0, 255), 1);
            scene.Rect(blue, 1, (8 + later) * S, 8 * S, 20 * S, 20 * S);
            scene.Paint();
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    const bool inside = x >= 8 + later && x < 20 && y >= 8 && y < 20;
                    ASSERT_EQ(cv.bits.Pixel(x, y), inside ? Argb(255, 0, 0, 255) : kWhite)
                        << "paint " << later << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(Raster, CrowdsOfSlopedPolygonsMatchASweepOfEverySubScanline)
{
    // Many small polygons with sloped edges starting and ending on many
    // sub-scanlines (some above and below the canvas): each sub-scanline
    // is worked out alone here, from every edge crossing it, and the
    // pixels summed from the parts of it each stack covers, in 1/256 of a
    // pixel as the raster places crossings.
    struct SlopedCase {
        const char* name;
        uint32_t seed;
        int polygons;
        int opaquePercent;
        int rule;          // 1 even-odd, 2 nonzero
        bool antialias;
        bool pastRight;    // polygons also reach past the right side, some wholly
    };
    const SlopedCase cases[] = {
        {"opaque-even-odd", 21, 120, 100, 1, true, false},
        {"mostly-opaque-nonzero", 22, 120, 90, 2, true, false},
        {"transparent-even-odd", 23, 60, 0, 1, true, false},
        {"mixed-nonzero-aliased", 24, 100, 60, 2, false, false},
        {"opaque-aliased", 25, 150, 100, 1, false, false},
        // The last column takes the parts of pixels up to the right side
        // and the windings of edges clamped to it.
        {"mostly-opaque-nonzero-past-right", 26, 120, 90, 2, true, true},
        {"transparent-nonzero-past-right", 27, 80, 0, 2, true, true},
        {"mixed-nonzero-past-right-aliased", 28, 100, 60, 2, false, true},
        {"opaque-even-odd-past-right", 29, 120, 100, 1, true, true},
        // More colours than a sweep keeps in one word of its bits of the
        // colours inside, and than in one word of their summary.
        {"many-colours-opaque", 30, 5000, 100, 1, true, false},
        {"many-colours-mostly-opaque-nonzero", 31, 4500, 90, 2, true, true},
    };
    const int W = 40, H = 32;
    for (const SlopedCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        Canvas cv(W, H, sc.antialias);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                cv.bits.Row(y)[x] = Pattern(x, y);
        Scene scene(cv.raster);
        const int S = cv.S();
        std::mt19937 rng(sc.seed);
        const int32_t rightmost = (sc.pastRight ? W + 4 : W - 4) * S;
        std::uniform_int_distribution<int32_t> px(-2 * S, rightmost), py(-2 * S, (H + 2) * S), channel(0, 255),
            size(1, 6 * S), corners(3, 5);
        struct SlopedEdge {
            double xTop, yTop, yBot, dxdy;
            int colour;
            int dir;
        };
        std::vector<SlopedEdge> edges;
        std::vector<uint32_t> values;   // by colour, lowest depth first
        for (int k = 0; k < sc.polygons; ++k) {
            const bool opaque = (k * 37 + 11) % 100 < sc.opaquePercent;
            const uint32_t alpha = opaque ? 255 : static_cast<uint32_t>(channel(rng) % 254 + 1);
            auto pm = [&](uint32_t v) { return (v * alpha + 127) / 255; };
            const uint32_t value = Argb(static_cast<int>(alpha), static_cast<int>(pm(channel(rng))),
                                        static_cast<int>(pm(channel(rng))), static_cast<int>(pm(channel(rng))));
            RColor* c = scene.Solid(value, static_cast<uint32_t>(100 + k));
            values.push_back(value);
            const int32_t cx = px(rng), cy = py(rng);
            std::vector<std::pair<int32_t, int32_t>> pts;
            for (int n = corners(rng), i = 0; i < n; ++i)
                pts.emplace_back(cx + size(rng) - 3 * S, cy + size(rng) - 3 * S);
            scene.Polygon(c, sc.rule, pts);
            for (size_t i = 0; i < pts.size(); ++i) {
                double xa = pts[i].first, ya = pts[i].second;
                double xb = pts[(i + 1) % pts.size()].first, yb = pts[(i + 1) % pts.size()].second;
                int dir = 1;
                if (ya == yb)
                    continue;
                if (ya > yb) {
                    std::swap(xa, xb);
                    std::swap(ya, yb);
                    dir = -1;
                }
                edges.push_back({xa, ya, yb, (xb - xa) / (yb - ya), k, dir});
            }
        }
        scene.Paint();

        const int32_t xMin = 0, xMax = W * 256;
        auto fixedX = [&](double x) {
            double v = S == 1 ? std::ceil(x - 0.5) * 256.0 : std::floor(x * (256.0 / S) + 0.5);
            if (!(v > xMin))
                return xMin;
            if (v >= xMax)
                return xMax;
            return static_cast<int32_t>(v);
        };
        // Per pixel: the channels times their weights (256 a sub-scanline).
        std::vector<std::array<uint64_t, 4>> acc(static_cast<size_t>(W) * H, std::array<uint64_t, 4>{0, 0, 0, 0});
        std::vector<uint8_t> touched(static_cast<size_t>(W) * H, 0);
        for (int row = 0; row < H; ++row) {
            for (int s = 0; s < S; ++s) {
                const double y = static_cast<double>(row) * S + s + 0.5;
                std::vector<std::pair<int32_t, const SlopedEdge*>> at;
                for (const SlopedEdge& e : edges) {
                    if (e.yTop <= y && e.yBot > y)
                        at.emplace_back(fixedX(e.xTop + (y - e.yTop) * e.dxdy), &e);
                }
                std::sort(at.begin(), at.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
                std::vector<int> count(values.size(), 0);
                for (size_t i = 0; i < at.size();) {
                    const int32_t x0 = at[i].first;
                    while (i < at.size() && at[i].first == x0) {
                        count[static_cast<size_t>(at[i].second->colour)] += sc.rule == 2 ? at[i].second->dir : 1;
                        ++i;
                    }
                    const int32_t x1 = i < at.size() ? at[i].first : xMax;
                    if (x1 <= x0)
                        continue;
                    std::vector<uint32_t> visible;   // from the top down
                    for (size_t k = values.size(); k-- > 0;) {
                        const bool on = sc.rule == 2 ? count[k] != 0 : count[k] % 2 != 0;
                        if (!on)
                            continue;
                        visible.push_back(values[k]);
                        if ((values[k] >> 24) == 255)
                            break;
                    }
                    if (visible.empty())
                        continue;
                    uint32_t stack = 0;
                    for (auto it = visible.rbegin(); it != visible.rend(); ++it)
                        stack = CrowdOver(*it, stack);
                    for (int32_t p = x0 >> 8; p < W && p * 256 < x1; ++p) {
                        const int32_t w = std::min(x1, (p + 1) * 256) - std::max(x0, p * 256);
                        if (w <= 0)
                            continue;
                        const size_t at2 = static_cast<size_t>(row) * W + p;
                        touched[at2] = 1;
                        for (int ch = 0; ch < 4; ++ch)
                            acc[at2][ch] += static_cast<uint64_t>((stack >> (24 - 8 * ch)) & 255) * w;
                    }
                }
            }
        }
        const uint64_t den = static_cast<uint64_t>(S) * 256;
        int wrong = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const size_t i = static_cast<size_t>(y) * W + x;
                uint32_t expected = Pattern(x, y);
                if (touched[i]) {
                    uint32_t v = 0;
                    for (int ch = 0; ch < 4; ++ch)
                        v |= static_cast<uint32_t>((acc[i][ch] + den / 2) / den) << (24 - 8 * ch);
                    expected = CrowdOver(v, expected);
                }
                if (cv.bits.Pixel(x, y) != expected && ++wrong <= 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << cv.bits.Pixel(x, y) << " not " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A sweep keeps the pieces running straight down left of the clip as what
// they add up to for each colour, and leaves out those right of it: scenes
// painted into a clip rectangle with shapes wholly left of it, across its
// sides, inside and wholly right of it, against the same paint walking
// every piece, and against the plain sweep, to the bit.
TEST(Raster, PiecesLeftOfTheClipAddUpAsWalkingEachOne)
{
    struct LeftCase {
        const char* name;
        uint32_t seed;
        int shapes;
        int opaquePercent;
        bool antialias;
        int32_t clipLeft;   // pixels
        bool gradients;     // some shapes filled with a ramp
        bool clips;         // some shapes shown only inside a clip colour
        bool slanted;       // some shapes with sloped sides
        bool lone;          // some edges left of the clip without a partner
    };
    const LeftCase cases[] = {
        {"opaque-rectangles", 41, 150, 100, true, 30, false, false, false, false},
        {"half-transparent", 42, 150, 0, true, 30, false, false, false, false},
        {"mixed-aliased", 43, 150, 60, false, 25, false, false, false, false},
        {"gradients", 44, 100, 50, true, 35, true, false, false, false},
        {"clip-colours", 45, 100, 70, true, 30, false, true, false, false},
        {"slanted-among-upright", 46, 120, 60, true, 20, false, false, true, false},
        {"clip-at-the-left-side", 47, 120, 60, true, 0, true, true, true, false},
        {"many-on-threads", 48, 3000, 80, true, 40, false, false, false, false},
        // An edge without a partner fills all the way to the right side:
        // alone with the few others it may be the only change in a
        // sub-scanline, or all that is left of a row.
        {"lone-edges", 49, 12, 50, true, 30, false, false, false, true},
        {"lone-edges-aliased", 50, 12, 50, false, 30, false, false, false, true},
    };
    const int W = 96, H = 64;
    for (const LeftCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        const SRECT clip{lc.clipLeft, W - 9, 5, H - 4};
        auto paint = [&](Canvas& cv, bool folds, bool plain) {
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    cv.bits.Row(y)[x] = Pattern(x, y);
            cv.raster.Attach(&cv.bits, &clip, lc.antialias ? 4 : 1);
            cv.raster.keepExistingPixels = 1;
            cv.raster.plainSweep = plain ? 1 : 0;
            CRaster::SetFoldsPiecesLeftOfClip(folds);
            Scene scene(cv.raster);
            const int S = cv.S();
            std::mt19937 rng(lc.seed);
            std::uniform_int_distribution<int32_t> px(-4 * S, (W + 4) * S), py(-4 * S, (H + 4) * S),
                width(1, 50 * S), height(1, 30 * S);
            std::uniform_int_distribution<uint32_t> channel(0, 255);
            RColor* clipColour = nullptr;
            if (lc.clips) {
                clipColour = scene.Clip(1);
                scene.Rect(clipColour, 1, (lc.clipLeft - 10) * S, 8 * S, (lc.clipLeft + 30) * S, (H - 12) * S);
            }
            for (int k = 0; k < lc.shapes; ++k) {
                const bool opaque = static_cast<int>(rng() % 100) < lc.opaquePercent;
                const uint32_t alpha = opaque ? 255 : channel(rng) % 254 + 1;
                auto pm = [&](uint32_t v) { return (v * alpha + 127) / 255; };
                const uint32_t value = Argb(alpha, pm(channel(rng)), pm(channel(rng)), pm(channel(rng)));
                RColor* c = scene.Solid(value, static_cast<uint32_t>(10 + k),
                                        clipColour && k % 4 == 1 ? clipColour : nullptr);
                if (lc.gradients && k % 3 == 0) {
                    c->kind = RColor::kindGradient;
                    c->fillType = 0x10;
                    c->transparent = 1;
                    c->ramp.count = 2;
                    c->ramp.ratio[0] = 0;
                    c->ramp.ratio[1] = 255;
                    c->ramp.color[0].all = 0xff000000u | (value & 0xffffff);
                    c->ramp.color[1].all = 0x40ffffffu;
                    c->invMatrix = MATRIX{(200 + k) << 16, 0, 0, 0, -16384 * 256, 0};
                    EXPECT_TRUE(c->BuildCache());
                }
                const int32_t x0 = px(rng), y0 = py(rng);
                const int32_t x1 = x0 + width(rng), y1 = y0 + height(rng);
                const int rule = k % 5 == 4 ? 2 : 1;
                if (lc.lone && k % 2 == 0) {
                    const int32_t xl = std::min(x0, (lc.clipLeft - 2) * S);
                    scene.Edge(c, nullptr, rule, xl, y0, xl, y0 + height(rng) / 2 + S);
                } else if (lc.slanted && k % 4 == 0) {
                    scene.Polygon(c, rule, {{x0, y0}, {x1, y0 + 3 * S}, {x1 - 2 * S, y1}, {x0 + S, y1}});
                } else if (k % 7 == 3) {
                    // Two colours on one edge list, each side of the other.
                    RColor* inner = scene.Solid(Argb(255, 0, channel(rng), 0), static_cast<uint32_t>(10 + k));
                    const int32_t xm = (x0 + x1) / 2;
                    scene.Edge(c, nullptr, 0, x0, y0, x0, y1);
                    scene.Edge(c, inner, 0, xm, y0, xm, y1);
                    scene.Edge(inner, nullptr, 0, x1, y0, x1, y1);
                    scene.Edge(c, nullptr, 0, x0, y0, x1, y0);
                    scene.Edge(c, nullptr, 0, x0, y1, x1, y1);
                } else {
                    scene.Rect(c, rule, x0, y0, x1, y1);
                }
            }
            scene.Paint();
        };
        Canvas folded(W, H, lc.antialias), walked(W, H, lc.antialias), plain(W, H, lc.antialias);
        paint(folded, true, false);
        paint(walked, false, false);
        paint(plain, true, true);
        CRaster::SetFoldsPiecesLeftOfClip(true);
        ExpectImage(folded.bits, FromBuffer(walked.bits), 0, std::string("left-walked-") + lc.name);
        ExpectImage(folded.bits, FromBuffer(plain.bits), 0, std::string("left-plain-") + lc.name);
    }
}

TEST(Raster, ChangedStretchesWalkedAloneDrawAsWalkingEveryCrossing)
{
    struct StretchCase {
        const char* name;
        uint32_t seed;
        int shapes;
        int opaquePercent;
        bool antialias;
        int32_t grid;      // corners on multiples of this many sub-pixels: shared sides and rows
        int32_t clipLeft;  // pixels
        bool slanted;      // some shapes with sloped sides
        bool twoColours;   // some edges with a colour on each side
        bool lone;         // some edges without a partner
        bool clips;        // some shapes shown only inside a clip colour
        bool curves;       // some shapes with curved sides
        int32_t widest = 50;   // pixels
    };
    const StretchCase cases[] = {
        {"opaque-rectangles", 61, 160, 100, true, 1, 0, false, false, false, false, false},
        {"opaque-on-a-grid", 62, 160, 100, true, 8, 0, false, false, false, false, false},
        {"half-transparent", 63, 160, 0, true, 1, 0, false, false, false, false, false},
        {"half-transparent-on-a-grid", 64, 160, 30, true, 4, 0, false, false, false, false, false},
        {"mixed-aliased", 65, 160, 60, false, 1, 0, false, false, false, false, false},
        {"two-colour-edges", 66, 120, 70, true, 2, 0, false, true, false, false, false},
        {"slanted-among-upright", 67, 120, 60, true, 1, 0, true, false, false, false, false},
        {"curved-among-upright", 68, 80, 60, true, 4, 0, false, false, false, false, true},
        {"lone-edges", 69, 40, 50, true, 4, 0, false, false, true, false, false},
        {"clip-colours", 70, 100, 70, true, 1, 0, false, false, false, true, false},
        {"clip-inside-the-page", 71, 160, 80, true, 2, 20, false, true, true, false, false},
        // Pieces folded at the clip's left side in the same sub-scanlines as
        // boxes inside (corners on a coarse grid).
        {"lone-edges-left-of-a-clip", 75, 300, 70, true, 16, 20, false, false, true, false, false},
        {"many-on-threads", 72, 3000, 80, true, 2, 0, false, false, false, false, false},
        // Many crossings in every sub-scanline, each box changing a short
        // stretch among them: walks start from the kept states.
        {"crowded-narrow", 73, 700, 90, true, 1, 0, false, false, false, false, false, 6},
        {"crowded-narrow-half-transparent", 74, 700, 20, true, 1, 0, false, false, false, false, false, 6},
    };
    const int W = 96, H = 64;
    for (const StretchCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        const SRECT clip{sc.clipLeft, W - (sc.clipLeft ? 9 : 0), sc.clipLeft ? 5 : 0, H - (sc.clipLeft ? 4 : 0)};
        auto paint = [&](Canvas& cv, bool rewalks, bool plain) {
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    cv.bits.Row(y)[x] = Pattern(x, y);
            cv.raster.Attach(&cv.bits, &clip, sc.antialias ? 4 : 1);
            cv.raster.keepExistingPixels = 1;
            cv.raster.plainSweep = plain ? 1 : 0;
            CRaster::SetRewalksChangedStretch(rewalks);
            Scene scene(cv.raster);
            const int S = cv.S();
            std::mt19937 rng(sc.seed);
            std::uniform_int_distribution<int32_t> px(-4 * S, (W + 4) * S), py(-4 * S, (H + 4) * S),
                width(1, sc.widest * S), height(1, 30 * S);
            std::uniform_int_distribution<uint32_t> channel(0, 255);
            auto snap = [&](int32_t v) { return v / sc.grid * sc.grid; };
            RColor* clipColour = nullptr;
            if (sc.clips) {
                clipColour = scene.Clip(1);
                scene.Rect(clipColour, 1, 10 * S, 8 * S, 60 * S, (H - 12) * S);
            }
            for (int k = 0; k < sc.shapes; ++k) {
                const bool opaque = static_cast<int>(rng() % 100) < sc.opaquePercent;
                const uint32_t alpha = opaque ? 255 : channel(rng) % 254 + 1;
                auto pm = [&](uint32_t v) { return (v * alpha + 127) / 255; };
                const uint32_t value = Argb(alpha, pm(channel(rng)), pm(channel(rng)), pm(channel(rng)));
                RColor* c = scene.Solid(value, static_cast<uint32_t>(10 + k),
                                        clipColour && k % 4 == 1 ? clipColour : nullptr);
                const int32_t x0 = snap(px(rng)), y0 = snap(py(rng));
                const int32_t x1 = x0 + std::max(sc.grid, snap(width(rng)));
                const int32_t y1 = y0 + std::max(sc.grid, snap(height(rng)));
                const int rule = k % 5 == 4 ? 2 : 1;
                if (sc.lone && k % 3 == 0) {
                    scene.Edge(c, nullptr, rule, x0, y0, x0, y1);
                } else if (sc.slanted && k % 4 == 0) {
                    scene.Polygon(c, rule, {{x0, y0}, {x1, y0 + 3 * S}, {x1 - 2 * S, y1}, {x0 + S, y1}});
                } else if (sc.curves && k % 3 == 0) {
                    scene.CurvedPolygon(c, 1, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, 3 * S);
                } else if (sc.twoColours && k % 3 == 1) {
                    // Two colours on one edge list, each side of the other.
                    RColor* inner = scene.Solid(Argb(255, 0, channel(rng), 0), static_cast<uint32_t>(10 + k));
                    const int32_t xm = snap((x0 + x1) / 2);
                    scene.Edge(c, nullptr, 0, x0, y0, x0, y1);
                    scene.Edge(c, inner, 0, xm, y0, xm, y1);
                    scene.Edge(inner, nullptr, 0, x1, y0, x1, y1);
                    scene.Edge(c, nullptr, 0, x0, y0, x1, y0);
                    scene.Edge(c, nullptr, 0, x0, y1, x1, y1);
                } else if (k % 6 == 5) {
                    // The same colour twice, overlapping: winding 2 inside both.
                    scene.Rect(c, rule, x0, y0, x1, y1);
                    scene.Rect(c, rule, snap((x0 + x1) / 2), snap((y0 + y1) / 2), x1 + 6 * S, y1 + 4 * S);
                } else {
                    scene.Rect(c, rule, x0, y0, x1, y1);
                }
            }
            scene.Paint();
        };
        Canvas stretches(W, H, sc.antialias), walked(W, H, sc.antialias), plain(W, H, sc.antialias);
        paint(stretches, true, false);
        paint(walked, false, false);
        paint(plain, true, true);
        CRaster::SetRewalksChangedStretch(true);
        ExpectImage(stretches.bits, FromBuffer(walked.bits), 0, std::string("stretch-walked-") + sc.name);
        ExpectImage(stretches.bits, FromBuffer(plain.bits), 0, std::string("stretch-plain-") + sc.name);
    }
}

namespace {

// Random scenes of shapes of the kinds listed, taken in turn, on a
// patterned background, for comparing a fast path with its reference.
enum class Shape { kBox, kFrame, kLine, kTwice, kSlanted, kSameWay, kCurved, kNoWidth, kSameWayCovered };
struct MixedScene {
    const char* name;
    uint32_t seed;
    int shapes;
    int opaquePercent;
    int gradientPercent;
    bool antialias;
    int32_t grid;      // corners on multiples of this many sub-pixels
    int32_t clipLeft;  // pixels
    bool folds;        // pieces at the clip's sides kept as sums
    std::vector<Shape> kinds;
    int32_t widest = 40;   // pixels
    int clipEvery = 0;     // every this many shapes shown only inside a clip colour (0: none)
};

constexpr int kMixedW = 96, kMixedH = 64;

void PaintMixedScene(Canvas& cv, const MixedScene& ms, bool plain)
{
    const int W = kMixedW, H = kMixedH;
    const SRECT clip{ms.clipLeft, W - (ms.clipLeft ? 9 : 0), ms.clipLeft ? 5 : 0, H - (ms.clipLeft ? 4 : 0)};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            cv.bits.Row(y)[x] = Pattern(x, y);
    cv.raster.Attach(&cv.bits, &clip, ms.antialias ? 4 : 1);
    cv.raster.keepExistingPixels = 1;
    cv.raster.plainSweep = plain ? 1 : 0;
    CRaster::SetFoldsPiecesLeftOfClip(ms.folds);
    Scene scene(cv.raster);
    const int S = cv.S();
    std::mt19937 rng(ms.seed);
    std::uniform_int_distribution<int32_t> px(-4 * S, (W + 4) * S), py(-4 * S, (H + 4) * S), width(1, ms.widest * S),
        height(1, 30 * S);
    std::uniform_int_distribution<uint32_t> channel(0, 255);
    auto snap = [&](int32_t v) { return v / ms.grid * ms.grid; };
    RColor* clipColour = nullptr;
    if (ms.clipEvery > 0) {
        clipColour = scene.Clip(1);
        scene.Rect(clipColour, 1, 10 * S, 8 * S, 60 * S, (H - 12) * S);
    }
    for (int k = 0; k < ms.shapes; ++k) {
        const bool opaque = static_cast<int>(rng() % 100) < ms.opaquePercent;
        const bool gradient = static_cast<int>(rng() % 100) < ms.gradientPercent;
        const uint32_t alpha = opaque ? 255 : channel(rng) % 254 + 1;
        auto pm = [&](uint32_t v) { return (v * alpha + 127) / 255; };
        RColor* c = scene.Solid(Argb(alpha, pm(channel(rng)), pm(channel(rng)), pm(channel(rng))),
                                static_cast<uint32_t>(10 + k),
                                clipColour && k % ms.clipEvery == 0 ? clipColour : nullptr);
        if (gradient) {
            c->kind = RColor::kindGradient;
            c->fillType = RColor::fillGradientBit;
            c->transparent = opaque ? 0 : 1;
            c->ramp.count = 2;
            c->ramp.ratio[0] = 0;
            c->ramp.ratio[1] = 255;
            c->ramp.color[0].all = (alpha << 24) | (channel(rng) << 16) | channel(rng);
            c->ramp.color[1].all = (alpha << 24) | (channel(rng) << 8) | channel(rng);
            c->invMatrix = MATRIX{(256 + static_cast<int32_t>(channel(rng))) << 16, 0, 0,
                                  (64 + static_cast<int32_t>(channel(rng))) << 14, -16384 * 256, -8192 * 256};
            EXPECT_TRUE(c->BuildCache());
        }
        const int32_t x0 = snap(px(rng)), y0 = snap(py(rng));
        const int32_t x1 = x0 + std::max(ms.grid, snap(width(rng)));
        const int32_t y1 = y0 + std::max(ms.grid, snap(height(rng)));
        const int rule = k % 3 == 2 ? 2 : 1;
        switch (ms.kinds[static_cast<size_t>(k) % ms.kinds.size()]) {
        case Shape::kBox:
            scene.Rect(c, rule, x0, y0, x1, y1);
            break;
        case Shape::kFrame: {
            // A stroked box's outline: the inner side turned, so that
            // nonzero winding leaves it out too.
            const int32_t t = std::max(1, S / 2 + static_cast<int32_t>(rng() % 3) * S);
            scene.Rect(c, 2, x0, y0, x1 + 2 * t, y1 + 2 * t);
            scene.Polygon(c, 2, {{x0 + t, y0 + t}, {x0 + t, y1 + t}, {x1 + t, y1 + t}, {x1 + t, y0 + t}});
            break;
        }
        case Shape::kLine:
            // A stroked upright line, a half pixel or one sub-pixel wide.
            scene.Rect(c, rule, x0, y0, x0 + (k % 2 ? std::max(1, S / 2) : 1), y1);
            break;
        case Shape::kTwice:
            scene.Rect(c, rule, x0, y0, x1, y1);
            scene.Rect(c, rule, snap((x0 + x1) / 2), y0, x1 + 6 * S, y1 + 4 * S);
            break;
        case Shape::kSameWay:
            // Two edges of one colour, both running down.
            scene.Edge(c, nullptr, 2, x0, y0, x0, y1);
            scene.Edge(c, nullptr, 2, x1, y0, x1, y1);
            break;
        case Shape::kSlanted:
            scene.Polygon(c, rule, {{x0, y0}, {x1, y0 + 3 * S}, {x1 - 2 * S, y1}, {x0 + S, y1}});
            break;
        case Shape::kSameWayCovered:
            // The same, with an opaque box above it between the two edges
            // and a little beyond, past their bottom: it shows right of
            // the box alone.
            scene.Edge(c, nullptr, 2, x0, y0, x0, y1);
            scene.Edge(c, nullptr, 2, x1, y0, x1, y1);
            scene.Rect(scene.Solid(Argb(255, 0, channel(rng), 0), static_cast<uint32_t>(100000 + k)), 1, x0 - S,
                       y0 - S, x1 + S, y1 + S);
            break;
        case Shape::kNoWidth:
            // Both sides at one place: nothing inside.
            scene.Rect(c, rule, x0, y0, x0, y1);
            break;
        case Shape::kCurved:
            scene.CurvedPolygon(c, 1, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, 3 * S);
            break;
        }
    }
    scene.Paint();
    CRaster::SetFoldsPiecesLeftOfClip(true);
}

// Paints each scene with `set(true)` and `set(false)` and through the plain
// sweep: the three pictures are the same.
template <class Set>
void ExpectFastPathDrawsAsItsReference(const std::vector<MixedScene>& scenes, Set set)
{
    for (const MixedScene& ms : scenes) {
        SCOPED_TRACE(ms.name);
        Canvas fast(kMixedW, kMixedH, ms.antialias), reference(kMixedW, kMixedH, ms.antialias),
            plain(kMixedW, kMixedH, ms.antialias);
        set(true);
        PaintMixedScene(fast, ms, false);
        set(false);
        PaintMixedScene(reference, ms, false);
        set(true);
        PaintMixedScene(plain, ms, true);
        ExpectImage(fast.bits, FromBuffer(reference.bits), 0, std::string("fast-reference-") + ms.name);
        ExpectImage(fast.bits, FromBuffer(plain.bits), 0, std::string("fast-plain-") + ms.name);
    }
}

} // namespace

namespace {

// Scenes of boxes, lines and frames, each of a colour of its own, among
// shapes that are not (two boxes of one colour, sloped sides, edges
// without partner).
std::vector<MixedScene> LoneShapeScenes()
{
    using enum Shape;
    return {
        {"overlapping-opaque", 81, 200, 100, 0, true, 1, 0, true, {kBox}},
        // Mostly transparent colours: the walk alone.
        {"overlapping-half-transparent", 82, 200, 0, 0, true, 1, 0, true, {kBox}},
        {"half-pixel-edges-mixed", 83, 200, 85, 0, true, 2, 0, true, {kBox}},
        // Many boxes joining in one sub-scanline, side by side and inside
        // each other.
        {"shared-tops-on-a-grid", 84, 240, 70, 0, true, 16, 0, true, {kBox}},
        {"gradients-among-solids", 85, 160, 85, 40, true, 1, 0, true, {kBox}},
        {"strokes-frames-and-lines", 86, 160, 80, 10, true, 1, 0, true, {kFrame, kLine, kBox}},
        {"same-colour-twice-and-slanted", 87, 160, 85, 0, true, 2, 0, true, {kBox, kTwice, kSlanted, kBox}},
        // Nonzero winding holds the colour inside right of the second edge
        // too.
        {"two-edges-running-down", 91, 120, 85, 0, true, 2, 0, true, {kBox, kSameWay}},
        {"edges-running-down-under-boxes", 95, 60, 85, 0, true, 1, 0, true, {kSameWayCovered, kBox}},
        {"few-edges-running-down-under-boxes", 97, 8, 100, 0, true, 1, 0, true, {kSameWayCovered}},
        {"boxes-of-no-width", 92, 200, 80, 0, true, 1, 0, true, {kBox, kNoWidth}},
        // Many crossings in every sub-scanline: walks start from kept
        // states, some of them inside boxes that joined since.
        {"crowded-narrow", 93, 900, 90, 0, true, 1, 0, true, {kBox}, 8},
        {"crowded-narrow-some-transparent", 94, 900, 80, 0, true, 1, 0, true, {kBox}, 8},
        {"crowded-wider", 98, 1200, 85, 0, true, 1, 0, true, {kBox, kBox, kLine}, 16},
        {"aliased", 88, 200, 85, 20, false, 1, 0, true, {kBox, kLine}},
        {"clip-inside-the-page", 89, 200, 80, 0, true, 4, 20, true, {kBox, kLine}},
        {"clip-inside-the-page-unfolded", 90, 200, 80, 0, true, 4, 20, false, {kBox, kLine}},
    };
}

} // namespace

TEST(Raster, JoiningShapesAddedToTheLastIntervalsDrawAsWalkingTheirStretch)
{
    ExpectFastPathDrawsAsItsReference(LoneShapeScenes(), [](bool on) { CRaster::SetAddsJoiningShapes(on); });
    CRaster::SetAddsJoiningShapes(true);
}

TEST(Raster, LeavingShapesWalkedWhereTheyShowedDrawAsWalkingBetweenTheirSides)
{
    ExpectFastPathDrawsAsItsReference(LoneShapeScenes(),
                                      [](bool on) { CRaster::SetWalksWhereLeavingShapesShowed(on); });
    CRaster::SetWalksWhereLeavingShapesShowed(true);
}

TEST(Raster, RowsBuiltOnceForAlikeSubScanlinesDrawAsBuildingEach)
{
    using enum Shape;
    const std::vector<MixedScene> scenes = {
        {"opaque-boxes-at-any-sub-pixel", 101, 200, 100, 0, true, 1, 0, true, {kBox}},
        {"half-transparent-boxes", 102, 200, 0, 0, true, 1, 0, true, {kBox}},
        {"half-pixel-edges-mixed", 103, 200, 60, 0, true, 2, 0, true, {kBox, kLine}},
        {"gradients-among-solids", 104, 160, 60, 40, true, 1, 0, true, {kBox, kFrame}},
        // Every sub-scanline its own where sides slope or curve.
        {"slanted-and-curved", 105, 120, 70, 20, true, 1, 0, true, {kSlanted, kCurved, kBox}},
        {"strokes-and-windings", 106, 160, 80, 0, true, 1, 0, true, {kFrame, kTwice, kLine, kSameWay}},
        {"clip-inside-the-page", 107, 200, 80, 10, true, 1, 20, true, {kBox, kSlanted}},
        {"aliased", 108, 200, 60, 20, false, 1, 0, true, {kBox, kSlanted}},
    };
    ExpectFastPathDrawsAsItsReference(scenes, [](bool on) { CRaster::SetBuildsAlikeSubScanlinesOnce(on); });
    CRaster::SetBuildsAlikeSubScanlinesOnce(true);
}

// Scenes of many transparent colours over one another, with some opaque
// ones, gradients, sloped sides, windings and clips among them.
std::vector<MixedScene> DeepStackScenes()
{
    using enum Shape;
    return {
        // Many transparent colours over one another: deep stacks that
        // differ near the top.
        {"deep-half-transparent", 111, 400, 0, 0, true, 1, 0, true, {kBox}, 80},
        {"deep-with-some-opaque", 112, 400, 10, 0, true, 1, 0, true, {kBox, kLine}, 80},
        // Gradients inside deep stacks: the shared floor ends at them.
        {"deep-with-gradients", 113, 300, 5, 15, true, 1, 0, true, {kBox, kFrame}, 80},
        {"deep-slanted-and-curved", 114, 240, 0, 10, true, 1, 0, true, {kSlanted, kCurved, kBox}, 80},
        {"deep-clip-inside-the-page", 115, 300, 0, 0, true, 1, 20, true, {kBox, kTwice}, 80},
        {"deep-aliased", 116, 300, 5, 10, false, 1, 0, true, {kBox, kSlanted}, 80},
    };
}

// The lone shapes' scenes followed by the deep stacks'.
std::vector<MixedScene> LoneAndDeepScenes()
{
    std::vector<MixedScene> scenes = LoneShapeScenes();
    const std::vector<MixedScene> deep = DeepStackScenes();
    scenes.insert(scenes.end(), deep.begin(), deep.end());
    return scenes;
}

TEST(Raster, StacksStartedFromTheFloorTheyShareDrawAsWorkingOutEachColour)
{
    std::vector<MixedScene> scenes = LoneAndDeepScenes();
    ExpectFastPathDrawsAsItsReference(scenes, [](bool on) { CRaster::SetSharesStackFloors(on); });
    CRaster::SetSharesStackFloors(true);
}

TEST(Raster, SetsKnownToShowEveryColourDrawAsLookingThroughEachSet)
{
    using enum Shape;
    std::vector<MixedScene> scenes = LoneAndDeepScenes();
    const std::vector<MixedScene> more = {
        // An opaque colour in a set the walk came to through transparent
        // ones, and sets made by leaving it again.
        {"deep-half-opaque", 121, 300, 40, 0, true, 1, 0, true, {kBox, kFrame}, 80},
        // Colours twice over and crossing edges: sets made from sets where
        // one colour enters and leaves more than once.
        {"deep-windings", 122, 300, 5, 0, true, 1, 0, true, {kTwice, kFrame, kSameWay}, 80},
        {"deep-gradients-and-opaque", 123, 240, 20, 30, true, 1, 10, true, {kBox, kCurved}, 80},
        // Colours shown only inside a clip colour, in sets with those that
        // are not.
        {"deep-clip-colours", 124, 300, 0, 0, true, 1, 0, true, {kBox}, 80, 4},
        {"deep-clip-colours-some-opaque", 125, 300, 20, 10, true, 1, 0, true, {kBox, kTwice}, 80, 3},
        {"deep-clip-colours-aliased", 126, 240, 5, 0, false, 1, 0, true, {kBox, kSlanted}, 80, 5},
    };
    scenes.insert(scenes.end(), more.begin(), more.end());
    ExpectFastPathDrawsAsItsReference(scenes, [](bool on) { CRaster::SetKnowsWholeSets(on); });
    CRaster::SetKnowsWholeSets(true);
}

TEST(Raster, RowsRepeatingTheStepsOfTheRowBeforeDrawAsWorkingThemOut)
{
    using enum Shape;
    std::vector<MixedScene> scenes = LoneAndDeepScenes();
    const std::vector<MixedScene> more = {
        // Tall boxes: many rows between the tops and bottoms of edges, with
        // partly covered pixels at their sides, half-transparent colours
        // over the opaque ones and gradients (which are not plain solid
        // steps) among them.
        {"tall-opaque", 131, 60, 100, 0, true, 1, 0, true, {kBox}, 40},
        {"tall-with-half-transparent", 132, 60, 70, 0, true, 1, 0, true, {kBox, kLine}, 40},
        {"tall-with-gradients", 133, 60, 80, 20, true, 1, 0, true, {kBox, kFrame}, 40},
        {"tall-aliased", 134, 60, 80, 0, false, 1, 0, true, {kBox}, 40},
        {"tall-clip-inside-the-page", 135, 60, 90, 0, true, 2, 20, true, {kBox, kSlanted}, 40},
    };
    scenes.insert(scenes.end(), more.begin(), more.end());
    ExpectFastPathDrawsAsItsReference(scenes, [](bool on) { CRaster::SetRepeatsRowSteps(on); });
    CRaster::SetRepeatsRowSteps(true);
}

TEST(Raster, OpaqueSpansFilledWidelyDrawAsFilledPixelByPixel)
{
    using enum Shape;
    std::vector<MixedScene> scenes = LoneShapeScenes();
    const std::vector<MixedScene> more = {
        // Wide opaque boxes: spans longer than the wide fill's least, short
        // ones at their sides and between them, and colours shown only
        // inside a clip colour among them.
        {"wide-opaque", 141, 40, 100, 0, true, 1, 0, true, {kBox}, 90},
        {"wide-opaque-aliased", 142, 40, 100, 0, false, 1, 0, true, {kBox, kSlanted}, 90},
        {"wide-with-half-transparent-and-gradients", 143, 60, 70, 15, true, 1, 0, true, {kBox, kFrame}, 90},
        {"wide-clip-inside-the-page", 144, 50, 90, 0, true, 2, 20, true, {kBox, kCurved}, 90},
        {"wide-clip-colours", 145, 60, 80, 0, true, 1, 0, true, {kBox}, 90, 3},
        {"wide-clip-colours-aliased", 146, 60, 90, 10, false, 1, 0, true, {kBox, kTwice}, 90, 4},
    };
    scenes.insert(scenes.end(), more.begin(), more.end());
    ExpectFastPathDrawsAsItsReference(scenes, [](bool on) { CRaster::SetWidelyFillsSpans(on); });
    CRaster::SetWidelyFillsSpans(true);
}

TEST(Raster, RowsWorkingOutTheirChangedStretchAloneDrawAsWorkingOutTheWholeRow)
{
    using enum Shape;
    std::vector<MixedScene> scenes = LoneAndDeepScenes();
    const std::vector<MixedScene> more = {
        // Few wide boxes: most rows differ from the row before only where
        // a box starts or ends, the spans noted around them cut at that
        // stretch, some reaching past both its sides.
        {"few-wide-opaque", 151, 12, 100, 0, true, 1, 0, true, {kBox}, 90},
        {"few-wide-opaque-on-a-grid", 152, 16, 100, 0, true, 4, 0, true, {kBox}, 90},
        {"few-wide-aliased", 153, 14, 100, 0, false, 1, 0, true, {kBox, kLine}, 90},
        // Half-transparent colours and gradients: steps that are not plain
        // solid in the stretch, or beside it.
        {"few-wide-with-half-transparent", 154, 16, 60, 0, true, 1, 0, true, {kBox, kLine}, 90},
        {"few-wide-with-gradients", 155, 16, 80, 30, true, 2, 0, true, {kBox, kFrame}, 90},
        // Sloped and curved sides: every sub-scanline its own.
        {"few-wide-slanted-and-curved", 156, 14, 90, 0, true, 1, 0, true, {kBox, kSlanted, kCurved}, 90},
        // The stretch at the clip's sides, and colours shown only inside a
        // clip colour.
        {"few-wide-clip-inside-the-page", 157, 16, 90, 0, true, 1, 20, true, {kBox, kTwice}, 90},
        {"few-wide-clip-colours", 158, 18, 90, 0, true, 1, 0, true, {kBox}, 90, 3},
        {"thin-lines-among-wide", 159, 24, 100, 0, true, 1, 0, true, {kBox, kLine, kLine}, 90},
    };
    scenes.insert(scenes.end(), more.begin(), more.end());
    ExpectFastPathDrawsAsItsReference(scenes, [](bool on) { CRaster::SetRebuildsChangedStretchOfRows(on); });
    CRaster::SetRebuildsChangedStretchOfRows(true);
}
