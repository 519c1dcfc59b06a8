// The filters that blur the source's alpha on a plane padded round it (a
// drop shadow 8 px away, an inner bevel 4 px deep, an outer glow), against
// the plain blur of all four channels on the output alone, over a
// 256 x 256 opaque square: blurs of 4, 16 and 64 px at quality 1 and 3. The
// padded plane grows by the offset and the blur's spread on each side, so
// its cost grows with the blur even where the output does not (the inner
// bevel's output is the source's rectangle). The counter "out_px" is the
// output's pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "playerengine/Bitmap.h"
#include "playerengine/SurfaceFilters.h"

namespace {

constexpr int32_t kSide = 256;

std::unique_ptr<SurfaceFilter> Made(int64_t kind, double blur, int quality)
{
    switch (kind) {
    case 0:
        return std::make_unique<DropShadowFilter>(0xFF000000u, blur, blur, quality, 0.785398, 8.0, 256, false, false,
                                                  true);
    case 1:
        return std::make_unique<BevelFilter>(0xFFFFFFFFu, 0xFF000000u, blur, blur, quality, 0.785398, 4.0, 256, true,
                                             false, false, true);
    case 2:
        return std::make_unique<GlowFilter>(0xFFFF0000u, blur, blur, quality, 256, false, false, true);
    default:
        return std::make_unique<BlurFilter>(blur, blur, quality);
    }
}

void BM_PaddedFilter(benchmark::State& state)
{
    const auto filter = Made(state.range(0), static_cast<double>(state.range(1)), static_cast<int>(state.range(2)));
    SBitmap source;
    if (!source.Create(SBitmapCore::format32, kSide, kSide, nullptr)) {
        state.SkipWithError("no source bitmap");
        return;
    }
    for (int32_t y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(source.bits + static_cast<size_t>(y) * source.rowBytes);
        for (int32_t x = 0; x < kSide; ++x)
            row[x] = 0xFF3060C0u;
    }
    const SRECT in{0, kSide, 0, kSide};
    const SRECT out = filter->OutputRect(in, 1.0, 1.0);
    SBitmap destination;
    if (!destination.Create(SBitmapCore::format32, out.xmax - out.xmin, out.ymax - out.ymin, nullptr)) {
        state.SkipWithError("no destination bitmap");
        return;
    }
    for (auto _ : state) {
        if (!filter->Apply(source, in, destination, out)) {
            state.SkipWithError("the filter refused its bitmaps");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.counters["out_px"] = static_cast<double>(out.xmax - out.xmin) * (out.ymax - out.ymin);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_PaddedFilter)
    ->ArgsProduct({{0, 1, 2, 3}, {4, 16, 64}, {1, 3}})
    ->ArgNames({"kind", "blur", "quality"})
    ->Unit(benchmark::kMillisecond);
