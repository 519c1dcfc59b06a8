// Bring Forward with every second object of 1,000, 2,000 and 4,000
// scattered squares (on ten layers) selected: the step itself, undone
// untimed between runs.
#include <benchmark/benchmark.h>

#include "AppFramework/SketchDocHistory.h"
#include "BenchStage.h"

namespace {

void BM_BringForwardHalfSelected(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    benchstage::BenchStage stage;
    for (int i = 0; i < count; ++i) {
        CPicShape* square = stage.AddSquare(i, 0xff0000ffu);
        if (i % 2 == 0)
            square->Select(true, true);
    }
    stage.ShowAt(0);
    for (auto _ : state) {
        stage.view->OnMoveahead();
        state.PauseTiming();
        stage.view->HandleEditUndo();
        HistoryOf(stage.doc).FreeTransactions(0);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_BringForwardHalfSelected)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
