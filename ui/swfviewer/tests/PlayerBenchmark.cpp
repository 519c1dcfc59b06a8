// The embedded player's per-frame costs: drawing a full-HD player bitmap
// into a surface at scale 1 and 2, and replacing the bitmap on a resize.
#include <benchmark/benchmark.h>

#include "nubraui/drawbot/RasterDrawbot.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/swfviewer/PlayerBitmap.h"

// The players of this program: a bitmap taker (the program's player
// library hands its table here).
extern "C" std::int32_t KestoProgramPlayer_Initialize(const QXAFunctionTable*, QXPFunctionTable* table)
{
    table->entries[kQXP_SetBitmap] = QXSlotOf(static_cast<qxp::SetBitmap>([](QXP*, const QXBitmap*) -> std::int32_t { return 0; }));
    return 0;
}

namespace {

using namespace kestopro::swfviewer;

struct BenchView : PlayerViewSurface {
    double GetViewWidth() const override { return 1920; }
    double GetViewHeight() const override { return 1080; }
    void InvalidateViewArea(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
};

void BM_PlayerDraw(benchmark::State& state)
{
    BenchView view;
    KestoPlayerInstance player(view, 0);
    const double scale = static_cast<double>(state.range(0));
    player.SetScaleFactor(scale);
    nubraui::drawbot::RasterDrawbot surface(static_cast<int32_t>(1920 * scale), static_cast<int32_t>(1080 * scale));
    for (auto _ : state) {
        player.Draw(surface, 0, 0);
        benchmark::DoNotOptimize(surface.Pixel(5, 5));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(1920 * 1080 * scale * scale));
}
BENCHMARK(BM_PlayerDraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PlayerResizeBitmap(benchmark::State& state)
{
    BenchView view;
    KestoPlayerInstance player(view, 0);
    for (auto _ : state) {
        player.ResizeBitmap();
        benchmark::DoNotOptimize(player.GetBitmap());
    }
}
BENCHMARK(BM_PlayerResizeBitmap)->Unit(benchmark::kMillisecond);

} // namespace
