// Speed of the renderer: fill rate at 1920 x 1080 and 3840 x 2160 with and
// without antialiasing (opaque, half transparent, linear and focal
// gradients, bitmaps turned 30 degrees, nearest and bilinear) beside a
// memset of the buffer; quadratic edges from 1k to 100k; 10k hairlines;
// 5,000 curved strokes (their outlines only, not painted); 16
// stacked half-transparent layers; 250 to 4,000 antialiased rectangles,
// opaque and half transparent, beside pixman drawing the same rectangles as
// trapezoids through an a8 mask (with how far the two pictures lie apart)
// and beside a memset of the pixels they cover; the whole page as one
// pixman trapezoid beside the renderer's whole-page fills.
// The half-transparent rectangles again with the raster's ways of making
// stacks each on and off.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "Renderer/Render.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"
#include "playerengine/Raster.h"

namespace {

constexpr int kUnits = 16;   // document units per pixel

SFIXED Fx(double v)
{
    return static_cast<SFIXED>(std::lround(v * 65536.0));
}

struct Screen {
    CBitBuffer bits;
    Screen(int w, int h) { bits.CreateBits(w, h); }
};

Screen& ScreenOf(int w, int h)
{
    static std::unique_ptr<Screen> hd, uhd;
    auto& s = w == 1920 ? hd : uhd;
    if (!s)
        s = std::make_unique<Screen>(w, h);
    return *s;
}

void SetView(CRender& r)
{
    MATRIX view{Fx(1.0 / kUnits), 0, 0, Fx(1.0 / kUnits), 0, 0};
    MATRIX view4{Fx(4.0 / kUnits), 0, 0, Fx(4.0 / kUnits), 0, 0};
    r.SetTransform(&view, &view, &view4, nullptr);
}

SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL f{};
    f.color.all = argb;
    return f;
}

void RectPath(PATH* p, int w, int h)
{
    const SPOINT pts[5] = {{0, 0}, {w * kUnits, 0}, {w * kUnits, h * kUnits}, {0, h * kUnits}, {0, 0}};
    for (const SPOINT& q : pts)
        PathAddPoint(p, &q, 0, 0, 8);
}

SBitmap& Picture()
{
    static SBitmap bm;
    if (!bm.bits) {
        bm.Create(SBitmapCore::format32, 512, 512, nullptr);
        for (int y = 0; y < 512; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(bm.bits + y * bm.rowBytes);
            for (int x = 0; x < 512; ++x)
                row[x] = 0xff000000u | static_cast<uint32_t>((x * 7) & 255) << 16 |
                         static_cast<uint32_t>((y * 3) & 255) << 8 | static_cast<uint32_t>((x ^ y) & 255);
        }
    }
    return bm;
}

enum Fill { kOpaque, kHalf, kLinear, kFocal, kBitmapNearest, kBitmapBilinear };

SHAPE_FILL MakeFill(Fill kind, int w, int h)
{
    SHAPE_FILL f = Solid(kind == kHalf ? 0x80336699u : 0xff336699u);
    const double a = 30 * M_PI / 180;
    switch (kind) {
    case kLinear:
    case kFocal:
        f.style = kind == kLinear ? SHAPE_FILL::fillLinearGradient : SHAPE_FILL::fillRadialGradient;
        f.gradCount = 3;
        f.posArray[0] = 0;
        f.posArray[1] = 128;
        f.posArray[2] = 255;
        f.colorArray[0].all = 0xffff0000u;
        f.colorArray[1].all = 0xff00ff00u;
        f.colorArray[2].all = 0xff0000ffu;
        f.focalPoint = kind == kFocal ? 160 : 0;
        f.gradFlags = SHAPE_FILL::gradReflect;
        f.matrix = MATRIX{Fx(w * kUnits / 32768.0 * std::cos(a)), Fx(w * kUnits / 32768.0 * std::sin(a)),
                          Fx(-h * kUnits / 32768.0 * std::sin(a)), Fx(h * kUnits / 32768.0 * std::cos(a)),
                          w * kUnits / 2, h * kUnits / 2};
        break;
    case kBitmapNearest:
    case kBitmapBilinear:
        f.style = kind == kBitmapNearest ? 0x42 : 0x40;
        f.bits = &Picture();
        f.matrix = MATRIX{Fx(2.5 * kUnits * std::cos(a)), Fx(2.5 * kUnits * std::sin(a)),
                          Fx(-2.5 * kUnits * std::sin(a)), Fx(2.5 * kUnits * std::cos(a)), 100, 50};
        break;
    default:
        break;
    }
    return f;
}

// args: width, antialias, fill kind.
void BM_FillRate(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0));
    const int h = w == 1920 ? 1080 : 2160;
    const bool aa = state.range(1) != 0;
    const auto kind = static_cast<Fill>(state.range(2));
    Screen& s = ScreenOf(w, h);
    SHAPE_FILL f = MakeFill(kind, w, h);
    PATH p;
    RectPath(&p, w, h);
    for (auto _ : state) {
        CRender r(&s.bits, nullptr, nullptr, aa ? 1 : 0, 1);
        r.keepExistingPixels = 1;
        SetView(r);
        r.AddPath(&p, nullptr, &f, 1);
        r.Paint();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{w} * h);
}

void FillRateArgs(benchmark::internal::Benchmark* b)
{
    for (int w : {1920, 3840})
        for (int aa : {1, 0})
            for (int kind = kOpaque; kind <= kBitmapBilinear; ++kind)
                b->Args({w, aa, kind});
}

void BM_Memset(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0));
    const int h = w == 1920 ? 1080 : 2160;
    Screen& s = ScreenOf(w, h);
    for (auto _ : state) {
        std::memset(s.bits.Row(0), 0x55, static_cast<size_t>(s.bits.rowBytes()) * h);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{w} * h);
}

// n quadratic edges: circles of 16 arcs, each its own object.
void BM_QuadraticEdges(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Screen& s = ScreenOf(1920, 1080);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(0, 1920), y(0, 1080), rad(4, 40);
    std::vector<PATH> circles(static_cast<size_t>(n / 16));
    for (PATH& p : circles) {
        const double cx = x(rng) * kUnits, cy = y(rng) * kUnits, r = rad(rng) * kUnits;
        const double step = 2 * M_PI / 16, rc = r / std::cos(step / 2);
        SPOINT first{static_cast<SCOORD>(cx + r), static_cast<SCOORD>(cy)};
        PathAddPoint(&p, &first, 0, 0, 40);
        for (int i = 0; i < 16; ++i) {
            const double a = step * i;
            SPOINT c{static_cast<SCOORD>(cx + rc * std::cos(a + step / 2)), static_cast<SCOORD>(cy + rc * std::sin(a + step / 2))};
            SPOINT e = i == 15 ? first
                               : SPOINT{static_cast<SCOORD>(cx + r * std::cos(a + step)),
                                        static_cast<SCOORD>(cy + r * std::sin(a + step))};
            PathAddPoint(&p, &c, 1, 0, 0);
            PathAddPoint(&p, &e, 0, 0, 0);
        }
    }
    std::vector<SHAPE_FILL> fills;
    for (size_t i = 0; i < circles.size(); ++i)
        fills.push_back(Solid(0xff000000u | static_cast<uint32_t>(rng() & 0xffffff)));
    for (auto _ : state) {
        CRender r(&s.bits, nullptr, nullptr, 1, 1);
        r.keepExistingPixels = 1;
        SetView(r);
        for (size_t i = 0; i < circles.size(); ++i)
            r.AddPath(&circles[i], nullptr, &fills[i], 1);
        r.Paint();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Hairlines(benchmark::State& state)
{
    Screen& s = ScreenOf(1920, 1080);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> x(0, 1920 * kUnits), y(0, 1080 * kUnits), d(-60 * kUnits, 60 * kUnits);
    struct Seg {
        SPOINT a, b;
    };
    std::vector<Seg> segs(10000);
    for (Seg& g : segs) {
        g.a = {x(rng), y(rng)};
        g.b = {g.a.x + d(rng), g.a.y + d(rng)};
    }
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = kUnits;   // one pixel
    line.fill.color.all = 0xff000000u;
    const bool aa = state.range(0) != 0;
    for (auto _ : state) {
        CRender r(&s.bits, nullptr, nullptr, aa ? 1 : 0, 1);
        r.keepExistingPixels = 1;
        SetView(r);
        ++r.paintDepth;
        for (Seg& g : segs) {
            r.BeginStroke(&line, &g.a, false);
            r.AddStrokeLine(&g.b, false);
            r.EndStroke(false);
        }
        r.Paint();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

// Stroke expansion alone (no painting): 5,000 strokes of four quadratic
// curves and a line, 2 to 12 pixels wide, with round caps and joins (arg 0)
// or miter joins and square caps (arg 1). The counter "outline" hashes the
// edges the strokes make (its last six decimal digits).
void BM_CurvedStrokes(benchmark::State& state)
{
    Screen& s = ScreenOf(1920, 1080);
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> x(0, 1920 * kUnits), y(0, 1080 * kUnits), d(-40 * kUnits, 40 * kUnits);
    std::uniform_int_distribution<int> width(2 * kUnits, 12 * kUnits);
    struct Stroke {
        SPOINT start;
        SPOINT points[9];
        int16_t thickness;
    };
    std::vector<Stroke> strokes(5000);
    for (Stroke& k : strokes) {
        k.start = {x(rng), y(rng)};
        SPOINT p = k.start;
        for (SPOINT& q : k.points) {
            q = {p.x + d(rng), p.y + d(rng)};
            p = q;
        }
        k.thickness = static_cast<int16_t>(width(rng));
    }
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.fill.color.all = 0xff000000u;
    if (state.range(0) != 0) {
        line.capType = 2;
        line.joinType = 0;
    }
    uint64_t outline = 0;
    for (auto _ : state) {
        CRender r(&s.bits, nullptr, nullptr, 1, 1);
        SetView(r);
        ++r.paintDepth;
        for (Stroke& k : strokes) {
            line.thickness = k.thickness;
            SPOINT start = k.start;
            r.BeginStroke(&line, &start, false);
            for (int i = 0; i < 8; i += 2)
                r.AddStrokeCurve(&k.points[i], &k.points[i + 1], false);
            r.AddStrokeLine(&k.points[8], false);
            r.EndStroke(false);
        }
        outline = 1469598103934665603ull;
        for (const REdge* e = r.Edges(); e; e = e->next)
            for (int32_t v : {e->x0, e->y0, e->cx, e->cy, e->x1, e->y1, int32_t{e->dir}})
                outline = (outline ^ static_cast<uint32_t>(v)) * 1099511628211ull;
        r.Clear();
    }
    state.counters["outline"] = static_cast<double>(outline % 1000000);
    state.SetItemsProcessed(state.iterations() * 5000);
}

void BM_StackedLayers(benchmark::State& state)
{
    Screen& s = ScreenOf(1920, 1080);
    PATH p;
    RectPath(&p, 1920, 1080);
    SHAPE_FILL f = Solid(0x80ff8000u);
    for (auto _ : state) {
        CRender r(&s.bits, nullptr, nullptr, 1, 1);
        r.keepExistingPixels = 1;
        SetView(r);
        for (int i = 0; i < 16; ++i) {
            r.BeginBlendLayer(blendLayer);
            r.AddPath(&p, nullptr, &f, 1);
            r.EndBlendLayer();
        }
        r.Paint();
    }
    state.SetItemsProcessed(state.iterations() * 16 * int64_t{1920} * 1080);
}

// Rectangles at fractional positions across 1920 x 1080 (the first n of one
// series), each its own object with its own colour (alpha 0x80 when half
// transparent).
struct Rect {
    double x, y, w, h;
    uint32_t argb;
};

std::vector<Rect> Rectangles(bool half, size_t n)
{
    static std::vector<Rect> rects[2];
    std::vector<Rect>& out = rects[half ? 1 : 0];
    if (out.empty()) {
        std::mt19937 rng(23);
        std::uniform_real_distribution<double> x(0, 1800), y(0, 1000), size(10, 300);
        for (int i = 0; i < 4000; ++i) {
            Rect r{x(rng), y(rng), size(rng), size(rng), static_cast<uint32_t>(rng() & 0xffffff)};
            r.w = std::min(r.w, 1920 - r.x);
            r.h = std::min(r.h, 1080 - r.y);
            r.argb |= half ? 0x80000000u : 0xff000000u;
            out.push_back(r);
        }
    }
    return std::vector<Rect>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(n, out.size())));
}

// The rectangles as paths with their fills, ready for the renderer.
struct RendererRects {
    std::vector<PATH> paths;
    std::vector<SHAPE_FILL> fills;
    explicit RendererRects(const std::vector<Rect>& rects) : paths(rects.size())
    {
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i];
            const auto u = [](double v) { return static_cast<SCOORD>(std::lround(v * kUnits)); };
            const SPOINT pts[5] = {{u(r.x), u(r.y)}, {u(r.x + r.w), u(r.y)}, {u(r.x + r.w), u(r.y + r.h)},
                                   {u(r.x), u(r.y + r.h)}, {u(r.x), u(r.y)}};
            for (const SPOINT& q : pts)
                PathAddPoint(&paths[i], &q, 0, 0, 8);
            fills.push_back(Solid(r.argb));
        }
    }
};

void ClearToWhite(CBitBuffer& bits)
{
    std::memset(bits.Row(0), 0xff, static_cast<size_t>(bits.rowBytes()) * static_cast<size_t>(bits.height()));
}

// White, then every rectangle, each its own object.
void DrawWithRenderer(CBitBuffer& bits, RendererRects& in)
{
    ClearToWhite(bits);
    CRender r(&bits, nullptr, nullptr, 1, 1);
    r.keepExistingPixels = 1;
    SetView(r);
    for (size_t i = 0; i < in.paths.size(); ++i) {
        ++r.paintDepth;
        r.AddPath(&in.paths[i], nullptr, &in.fills[i], 1);
    }
    r.Paint();
}

// The same rectangles through pixman: one trapezoid each, composited OVER
// with a solid source (premultiplied as the renderer's colours are) through
// an a8 mask.
struct PixmanRects {
    std::vector<Rect> rects;
    std::vector<pixman_image_t*> sources;
    explicit PixmanRects(std::vector<Rect> in) : rects(std::move(in))
    {
        for (const Rect& r : rects) {
            const uint32_t a = r.argb >> 24;
            auto c16 = [a](uint32_t v) { return static_cast<uint16_t>(((v & 255) * a / 255) * 257); };
            const pixman_color_t c{c16(r.argb >> 16), c16(r.argb >> 8), c16(r.argb), static_cast<uint16_t>(a * 257)};
            sources.push_back(pixman_image_create_solid_fill(&c));
        }
    }
    ~PixmanRects()
    {
        for (pixman_image_t* src : sources)
            pixman_image_unref(src);
    }
    PixmanRects(const PixmanRects&) = delete;
    PixmanRects& operator=(const PixmanRects&) = delete;
};

void DrawWithPixman(CBitBuffer& bits, const PixmanRects& in)
{
    ClearToWhite(bits);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, bits.width(), bits.height(),
                                                   reinterpret_cast<uint32_t*>(bits.Row(0)), bits.rowBytes());
    for (size_t i = 0; i < in.rects.size(); ++i) {
        const Rect& r = in.rects[i];
        const auto f = [](double v) { return pixman_double_to_fixed(v); };
        pixman_trapezoid_t t{f(r.y), f(r.y + r.h), {{f(r.x), f(r.y)}, {f(r.x), f(r.y + r.h)}},
                             {{f(r.x + r.w), f(r.y)}, {f(r.x + r.w), f(r.y + r.h)}}};
        pixman_composite_trapezoids(PIXMAN_OP_OVER, in.sources[i], dst, PIXMAN_a8, 0, 0, 0, 0, 1, &t);
    }
    pixman_image_unref(dst);
}

// How far the renderer's picture lies from pixman's (drawn once, outside
// the timing): pixels that differ at all, and the largest difference of a
// channel; and a hash of the renderer's picture, to compare builds by.
// Reported as counters beside pixman's time.
void ComparePictures(benchmark::State& state, const std::vector<Rect>& rects)
{
    Screen ours(1920, 1080), theirs(1920, 1080);
    RendererRects r(rects);
    PixmanRects q(rects);
    DrawWithRenderer(ours.bits, r);
    DrawWithPixman(theirs.bits, q);
    int64_t differing = 0;
    int largest = 0;
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < 1080; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(ours.bits.Row(y));
        const auto* b = reinterpret_cast<const uint32_t*>(theirs.bits.Row(y));
        for (int x = 0; x < 1920; ++x) {
            hash = (hash ^ a[x]) * 1099511628211ull;
            if (a[x] == b[x])
                continue;
            ++differing;
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(static_cast<int>((a[x] >> shift) & 255) -
                                                     static_cast<int>((b[x] >> shift) & 255)));
        }
    }
    state.counters["differing_px"] = static_cast<double>(differing);
    state.counters["max_channel_diff"] = largest;
    state.counters["renderer_picture"] = static_cast<double>(hash % 1000000);   // its hash's last six digits
}

// args: half transparent, number of rectangles.
void BM_Rectangles(benchmark::State& state)
{
    RendererRects in(Rectangles(state.range(0) != 0, static_cast<size_t>(state.range(1))));
    Screen& s = ScreenOf(1920, 1080);
    for (auto _ : state)
        DrawWithRenderer(s.bits, in);
    state.SetItemsProcessed(state.iterations() * int64_t(in.paths.size()));
}

// The half-transparent rectangles with the raster's ways of making stacks
// on or off. args: number of rectangles, whether a new stack starts from
// the bottom it shares with the one made before it, whether a set of
// colours inside notes that it shows every colour it holds.
void BM_RectanglesStacks(benchmark::State& state)
{
    RendererRects in(Rectangles(true, static_cast<size_t>(state.range(0))));
    Screen& s = ScreenOf(1920, 1080);
    CRaster::SetSharesStackFloors(state.range(1) != 0);
    CRaster::SetKnowsWholeSets(state.range(2) != 0);
    for (auto _ : state)
        DrawWithRenderer(s.bits, in);
    CRaster::SetSharesStackFloors(true);
    CRaster::SetKnowsWholeSets(true);
    state.SetItemsProcessed(state.iterations() * int64_t(in.paths.size()));
}

// The rectangles with rows that differ from those their noted steps were
// made for only within a stretch working out that stretch alone, or the
// whole row. args: half transparent, number of rectangles, stretch alone.
void BM_RectanglesRowStretch(benchmark::State& state)
{
    RendererRects in(Rectangles(state.range(0) != 0, static_cast<size_t>(state.range(1))));
    Screen& s = ScreenOf(1920, 1080);
    CRaster::SetRebuildsChangedStretchOfRows(state.range(2) != 0);
    for (auto _ : state)
        DrawWithRenderer(s.bits, in);
    CRaster::SetRebuildsChangedStretchOfRows(true);
    state.SetItemsProcessed(state.iterations() * int64_t(in.paths.size()));
}

void BM_RectanglesPixman(benchmark::State& state)
{
    const auto rects = Rectangles(state.range(0) != 0, static_cast<size_t>(state.range(1)));
    PixmanRects in(rects);
    Screen& s = ScreenOf(1920, 1080);
    for (auto _ : state) {
        DrawWithPixman(s.bits, in);
        benchmark::ClobberMemory();
    }
    ComparePictures(state, rects);
    state.SetItemsProcessed(state.iterations() * int64_t(rects.size()));
}

// The floor for opaque rectangles: after the same clearing, a memset of every
// pixel any rectangle touches, row by row (each rectangle's area rounded out
// to whole pixels).
void BM_RectanglesMemset(benchmark::State& state)
{
    const auto rects = Rectangles(false, static_cast<size_t>(state.range(0)));
    Screen& s = ScreenOf(1920, 1080);
    struct Span {
        int x0, x1, y0, y1;
        int byte;
    };
    std::vector<Span> spans;
    int64_t pixels = 0;
    for (const Rect& r : rects) {
        const Span g{static_cast<int>(std::floor(r.x)), static_cast<int>(std::ceil(r.x + r.w)),
                     static_cast<int>(std::floor(r.y)), static_cast<int>(std::ceil(r.y + r.h)),
                     static_cast<int>(r.argb & 255)};
        spans.push_back(g);
        pixels += int64_t{g.x1 - g.x0} * (g.y1 - g.y0);
    }
    for (auto _ : state) {
        ClearToWhite(s.bits);
        for (const Span& g : spans)
            for (int y = g.y0; y < g.y1; ++y)
                std::memset(s.bits.Row(y) + g.x0, g.byte, 4 * static_cast<size_t>(g.x1 - g.x0));
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(pixels);
    state.SetItemsProcessed(state.iterations() * int64_t(rects.size()));
}

// The whole page as one antialiased trapezoid through pixman, beside the
// renderer's whole-page fill (BM_FillRate at 1920, antialiased, opaque or
// half transparent): the same colour composited OVER what is there.
void BM_FullPagePixman(benchmark::State& state)
{
    const bool half = state.range(0) != 0;
    Screen& s = ScreenOf(1920, 1080);
    const Rect page{0, 0, 1920, 1080, half ? 0x80336699u : 0xff336699u};
    PixmanRects in({page});
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1920, 1080,
                                                   reinterpret_cast<uint32_t*>(s.bits.Row(0)), s.bits.rowBytes());
    const auto f = [](double v) { return pixman_double_to_fixed(v); };
    const pixman_trapezoid_t t{f(0), f(1080), {{f(0), f(0)}, {f(0), f(1080)}}, {{f(1920), f(0)}, {f(1920), f(1080)}}};
    for (auto _ : state) {
        pixman_composite_trapezoids(PIXMAN_OP_OVER, in.sources[0], dst, PIXMAN_a8, 0, 0, 0, 0, 1, &t);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * int64_t{1920} * 1080);
}

} // namespace

BENCHMARK(BM_Rectangles)
    ->ArgsProduct({{0, 1}, {250, 500, 1000, 2000, 4000}})
    ->ArgNames({"half", "n"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectanglesPixman)
    ->ArgsProduct({{0, 1}, {250, 500, 1000, 2000, 4000}})
    ->ArgNames({"half", "n"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectanglesStacks)
    ->ArgsProduct({{1000, 4000}, {0, 1}, {0, 1}})
    ->ArgNames({"n", "floors", "whole"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectanglesRowStretch)
    ->ArgsProduct({{0, 1}, {250, 1000}, {0, 1}})
    ->ArgNames({"half", "n", "stretch"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectanglesMemset)->Arg(250)->Arg(1000)->Arg(4000)->ArgNames({"n"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullPagePixman)->Arg(0)->Arg(1)->ArgNames({"half"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memset)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRate)->Apply(FillRateArgs)->ArgNames({"width", "aa", "fill"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadraticEdges)->RangeMultiplier(2)->Range(1 << 10, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hairlines)->Arg(1)->Arg(0)->ArgNames({"aa"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurvedStrokes)->Arg(0)->Arg(1)->ArgNames({"miter"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackedLayers)->Unit(benchmark::kMillisecond);
