// The embedded player's per-frame costs: drawing a full-HD player bitmap
// into a surface at scale 1 and 2, and replacing the bitmap on a resize.
#include <benchmark/benchmark.h>

#include "nubraui/drawbot/RasterDrawbot.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/swfviewer/PlayerBitmap.h"

namespace {

using namespace kestopro::swfviewer;

int s_benchPlayer = 0;

PlayerEntryTable BenchEntries()
{
    PlayerEntryTable t;
    t.setBitmap = [](QXPlayerHandle, const QXBitmap*) { return 0; };
    return t;
}
const PlayerEntryTable kBenchEntries = BenchEntries();

struct BenchView : PlayerViewSurface {
    double GetViewWidth() const override { return 1920; }
    double GetViewHeight() const override { return 1080; }
    void InvalidateViewArea(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
};

struct BenchLibrary {
    BenchLibrary()
    {
        PlayerHosting::InstallPlayerLibrary(&kBenchEntries,
                                            [](const std::string&, PlayerInstance&) -> QXPlayerHandle {
                                                return &s_benchPlayer;
                                            });
    }
    ~BenchLibrary() { PlayerHosting::InstallPlayerLibrary(nullptr, nullptr); }
};

void BM_PlayerDraw(benchmark::State& state)
{
    BenchLibrary library;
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
    BenchLibrary library;
    BenchView view;
    KestoPlayerInstance player(view, 0);
    for (auto _ : state) {
        player.ResizeBitmap();
        benchmark::DoNotOptimize(player.GetBitmap());
    }
}
BENCHMARK(BM_PlayerResizeBitmap)->Unit(benchmark::kMillisecond);

} // namespace
