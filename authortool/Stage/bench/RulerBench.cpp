// Speed of a ruler's redraw: a 1600-pixel top ruler in pixels and in inches
// at zooms from the least (128) to 2000 %, painted on a raster drawbot.
// Ticks come only from the visible span, so a redraw costs the same at any
// scroll position; the tick count per redraw is reported.
#include <benchmark/benchmark.h>

#include "Stage/RulerTicks.h"
#include "Stage/UI_Ruler.h"
#include "nubraui/drawbot/RasterDrawbot.h"

namespace {

void BM_RulerRedraw(benchmark::State& state)
{
    const auto scale = static_cast<int32_t>(state.range(0));
    const bool inches = state.range(1) != 0;
    const int32_t twips = inches ? 1440 : 20;
    UI_RulerView host(nullptr, kRulerHorizontal);
    host.UI_SetSize(1600, 16);
    UI_Ruler& ruler = *host.GetRuler();
    // Far into the document: the cost must not grow with the position.
    ruler.Set(-250000.0f, scale, twips, !inches);
    nubraui::drawbot::RasterDrawbot bot(1600, 16);
    for (auto _ : state) {
        ruler.UI_Paint(bot, ruler.UI_GetLocalRectF());
        benchmark::DoNotOptimize(bot.Pixels().data());
    }
    state.counters["ticks"] =
        static_cast<double>(rulerticks::Ticks(twips, scale, !inches, -250000.0f, -248400.0f).size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RulerRedraw)->ArgsProduct({{128, 3277, 13107, 65536}, {0, 1}});

} // namespace
