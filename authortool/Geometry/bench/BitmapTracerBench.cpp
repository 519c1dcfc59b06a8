// The tracer on photo-like bitmaps of 256, 512 and 1,024 pixels square
// (soft colour fields with blobs and a little grain) at the trace command's
// default settings, and the wand's seed fill over 512 to 2,048 pixels
// square of one colour with grain inside the threshold.
#include "Geometry/BitmapTracer.h"
#include "Geometry/Region.h"
#include "Geometry/Shape.h"
#include "playerengine/Bitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

void MakePhoto(SBitmap& b, int side)
{
    b.Create(SBitmapCore::format32, side, side, nullptr);
    // The fixed seed makes each run trace the same picture, so timings stay comparable.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> grain(-3, 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double u = double(x) / side, v = double(y) / side;
            const double blob = std::sin(u * 9.0) * std::cos(v * 7.0);
            auto channel = [&](double base) {
                const int c = int(base) + grain(rng);
                // Grain cannot reach these limits with the bases below: red spans 28 to 228, so at
                // most 25 to 231 with grain.
                return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c);
            };
            const uint32_t r = channel(128 + 100 * blob), g = channel(60 + 150 * u), bl = channel(200 - 120 * v);
            // Steps rows by rowBytes, not by side, so row padding does no harm; alpha is always
            // opaque.
            reinterpret_cast<uint32_t*>(b.bits + size_t(y) * b.rowBytes)[x] = 0xff000000u | r << 16 | g << 8 | bl;
        }
}

void BM_TraceBitmap(benchmark::State& state)
{
    SBitmap b;
    MakePhoto(b, int(state.range(0)));
    // Scales by 20 in 16.16 fixed point on both axes, without skew or offset.
    const MATRIX pixels{20 << 16, 0, 0, 20 << 16, 0, 0};
    for (auto _ : state) {
        // A new shape each pass keeps earlier traces from adding fills and edges; its setup and
        // release are timed too.
        SHAPE shape;
        ShapeInit(&shape, nullptr);
        BRegionTracer tracer(&b, &pixels, &shape);
        tracer.colorThreshold = 100;
        tracer.minimumArea = 8;
        tracer.Build();
        tracer.Trace();
        benchmark::DoNotOptimize(shape.nFills);
        ShapeFree(&shape);
    }
    // Complexity is fitted against the pixel count, not the side: 256 gives 65,536.
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(BM_TraceBitmap)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SeedTraceBits(benchmark::State& state)
{
    const int side = int(state.range(0));
    SBitmap b;
    b.Create(SBitmapCore::format32, side, side, nullptr);
    std::mt19937 rng(5);
    // Adding 0 to 3 changes only the lowest byte, 0x40 to 0x43, with no carry into the next
    // channel, so pixels differ by at most 3 against the threshold of 30.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            reinterpret_cast<uint32_t*>(b.bits + size_t(y) * b.rowBytes)[x] = 0xff806040u + uint32_t(rng() % 4);
    const SPOINT seed{side / 2, side / 2};
    for (auto _ : state) {
        // Declared inside the loop so that each fill starts from an empty region.
        REGION region;
        SeedTraceBits(&b, &seed, 30, &region);
        benchmark::DoNotOptimize(region.rows);
    }
    state.SetComplexityN(int64_t(side) * side);
}
BENCHMARK(BM_SeedTraceBits)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
