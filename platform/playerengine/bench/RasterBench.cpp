// A paint into a part of a large page, as a drag redraws where the dragged
// object was and is: 5,000 stacked boxes at sub-pixel places over a
// 1920 x 1080 page (argument "half" 1: every other one half transparent),
// painted into a 320 x 480 rectangle in the middle, antialiased, every box
// handed to the raster as a renderer that culls nothing does (the boxes
// left of the rectangle still decide what lies inside it). Argument
// "folds" 0: each piece left of the rectangle walked at every sub-scanline,
// as before a sweep kept them as what they add up to for each colour.
// Argument "rewalks" 0: every crossing walked at each sub-scanline where
// pieces join or leave, as before a sweep walked only the stretch they
// change. Argument "lone" 0: a box of a colour of its own that joins or
// leaves walked as any other change, as before a sweep added joining boxes
// to the last intervals and walked leaving ones only where they showed.
// The time is the wall clock of a paint; the counter "cpu_ms" the
// process's processor time in it (all threads).
//
// BM_RasterMask: 400 boxes, every other one masked, under one mask of
// 1, 100 or 5,000 shapes (a chain of clip colours, each joined to the
// next), painted into the same rectangle: each stack that holds a masked
// colour asks whether the mask is inside (the count of its shapes inside,
// kept as they turn on and off). Argument "masked" 0: the same mask's
// shapes and boxes with none of the boxes masked.
#include <benchmark/benchmark.h>

#include <ctime>
#include <deque>
#include <random>
#include <utility>
#include <vector>

#include "playerengine/BitBuffer.h"
#include "playerengine/Raster.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double ProcessMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Boxes {
    CBitBuffer bits;
    CRaster raster;
    std::deque<RColor> colours;
    std::deque<REdge> edges;
    REdge* head = nullptr;

    Boxes(int count, bool half)
    {
        bits.CreateBits(kWidth, kHeight);
        const SRECT clip{800, 1120, 300, 780};
        raster.Attach(&bits, &clip, 4);
        raster.keepExistingPixels = 1;
        std::mt19937 rng(184);
        std::uniform_int_distribution<int32_t> x(0, (kWidth - 40) * 4), y(0, (kHeight - 40) * 4),
            size(10 * 4, 160 * 4);
        std::uniform_int_distribution<uint32_t> channel(0, 255);
        for (int k = 0; k < count; ++k) {
            RColor& c = colours.emplace_back();
            c.SetUp(&raster);
            c.kind = RColor::kindSolid;
            const uint32_t alpha = half && k % 2 == 1 ? 128 : 255;
            c.alpha = static_cast<uint16_t>(alpha);
            c.red = static_cast<uint16_t>(channel(rng) * alpha / 255);
            c.green = static_cast<uint16_t>(channel(rng) * alpha / 255);
            c.blue = static_cast<uint16_t>(channel(rng) * alpha / 255);
            c.transparent = alpha < 255;
            c.order = static_cast<uint64_t>(k + 1) << 32;
            c.BuildCache();
            const int32_t x0 = x(rng) + 1, y0 = y(rng) + 2;
            const int32_t x1 = x0 + size(rng), y1 = y0 + size(rng);
            const int32_t pts[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            for (int i = 0; i < 4; ++i) {
                int32_t ax = pts[i][0], ay = pts[i][1], bx = pts[(i + 1) % 4][0], by = pts[(i + 1) % 4][1];
                REdge& e = edges.emplace_back();
                e = REdge{};
                e.color1 = &c;
                e.fillRule = 1;
                e.isLine = 1;
                e.dir = 1;
                if (ay > by) {
                    std::swap(ax, bx);
                    std::swap(ay, by);
                    e.dir = -1;
                }
                e.x0 = ax;
                e.y0 = ay;
                e.x1 = bx;
                e.y1 = by;
                e.cx = (ax + bx) / 2;
                e.cy = (ay + by) / 2;
                e.next = head;
                head = &e;
            }
        }
    }
    ~Boxes()
    {
        for (RColor& c : colours)
            c.FreeCache();
    }
};

// Boxes of 10 to 160 pixels at sub-pixel places in the painted rectangle,
// each a colour's.
struct MaskedBoxes {
    CBitBuffer bits;
    CRaster raster;
    std::deque<RColor> colours;
    std::deque<REdge> edges;
    REdge* head = nullptr;
    std::mt19937 rng{213};

    MaskedBoxes(int maskShapes, bool masked)
    {
        bits.CreateBits(kWidth, kHeight);
        const SRECT clip{800, 1120, 300, 780};
        raster.Attach(&bits, &clip, 4);
        raster.keepExistingPixels = 1;
        // The mask's shapes at the lowest depths, each but the first (the
        // chain's end) joined to the one before it: one mask of them all.
        RColor* mask = nullptr;
        for (int k = 0; k < maskShapes; ++k) {
            RColor& c = colours.emplace_back();
            c.SetUp(&raster);
            c.kind = RColor::kindClip;
            c.transparent = 1;
            c.order = static_cast<uint64_t>(k + 1) << 32;
            c.clipParent = mask ? mask : ClipChainEnd();
            c.clipJoinsParent = mask ? 1 : 0;
            mask = &c;
            AddBox(c, 40);
        }
        std::uniform_int_distribution<uint32_t> channel(0, 255);
        for (int k = 0; k < 400; ++k) {
            RColor& c = colours.emplace_back();
            c.SetUp(&raster);
            c.kind = RColor::kindSolid;
            c.alpha = 255;
            c.red = static_cast<uint16_t>(channel(rng));
            c.green = static_cast<uint16_t>(channel(rng));
            c.blue = static_cast<uint16_t>(channel(rng));
            c.order = static_cast<uint64_t>(maskShapes + 1 + k) << 32;
            c.clipParent = masked && k % 2 == 1 ? mask : nullptr;
            c.BuildCache();
            AddBox(c, 160);
        }
    }
    // A box of up to `largest` pixels inside the painted rectangle.
    void AddBox(RColor& c, int32_t largest)
    {
        std::uniform_int_distribution<int32_t> x(800 * 4, (1120 - 10) * 4), y(300 * 4, (780 - 10) * 4),
            size(4 * 4, largest * 4);
        const int32_t x0 = x(rng) + 1, y0 = y(rng) + 2;
        const int32_t x1 = x0 + size(rng), y1 = y0 + size(rng);
        const int32_t pts[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i) {
            int32_t ax = pts[i][0], ay = pts[i][1], bx = pts[(i + 1) % 4][0], by = pts[(i + 1) % 4][1];
            REdge& e = edges.emplace_back();
            e = REdge{};
            e.color1 = &c;
            e.fillRule = 1;
            e.isLine = 1;
            e.dir = 1;
            if (ay > by) {
                std::swap(ax, bx);
                std::swap(ay, by);
                e.dir = -1;
            }
            e.x0 = ax;
            e.y0 = ay;
            e.x1 = bx;
            e.y1 = by;
            e.cx = (ax + bx) / 2;
            e.cy = (ay + by) / 2;
            e.next = head;
            head = &e;
        }
    }
    ~MaskedBoxes()
    {
        for (RColor& c : colours)
            c.FreeCache();
    }
};

void BM_RasterMask(benchmark::State& state)
{
    MaskedBoxes b(static_cast<int>(state.range(0)), state.range(1) != 0);
    double cpu = 0;
    for (auto _ : state) {
        const double start = ProcessMs();
        b.raster.BeginPaint();
        b.raster.AddEdges(b.head);
        b.raster.PaintBits();
        cpu += ProcessMs() - start;
        benchmark::ClobberMemory();
    }
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.SetComplexityN(state.range(0));
}

void BM_RasterDirtyRect(benchmark::State& state)
{
    static Boxes opaque(5000, false), half(5000, true);
    Boxes& b = state.range(0) != 0 ? half : opaque;
    CRaster::SetFoldsPiecesLeftOfClip(state.range(1) != 0);
    CRaster::SetRewalksChangedStretch(state.range(2) != 0);
    CRaster::SetAddsJoiningShapes(state.range(3) != 0);
    double cpu = 0;
    for (auto _ : state) {
        const double start = ProcessMs();
        b.raster.BeginPaint();
        b.raster.AddEdges(b.head);
        b.raster.PaintBits();
        cpu += ProcessMs() - start;
        benchmark::ClobberMemory();
    }
    CRaster::SetFoldsPiecesLeftOfClip(true);
    CRaster::SetRewalksChangedStretch(true);
    CRaster::SetAddsJoiningShapes(true);
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_RasterDirtyRect)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"half", "folds", "rewalks", "lone"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RasterMask)
    ->ArgsProduct({{1, 100, 5000}, {1, 0}})
    ->ArgNames({"maskShapes", "masked"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
