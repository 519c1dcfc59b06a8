// Speed of the snap-align correction asked on every mouse move of a drag:
// GetSnapAlignDelta over 1,000 and 10,000 filled squares on 10 layers at
// 100 %, the dragged box in the middle of the stage.
#include <benchmark/benchmark.h>

#include "SketchView/SketchView.h"
#include "BenchStage.h"

namespace {

void BM_SnapAlignDelta(benchmark::State& state)
{
    benchstage::BenchStage stage;
    for (int i = 0; i < state.range(0); ++i)
        stage.AddSquare(i, 0xFF0000FFu);
    stage.ShowAt(3277);
    const SRECT box{12000, 12500, 7000, 7600};
    int32_t step = 0;
    for (auto _ : state) {
        SPOINT delta;
        // A drag offset that changes as the mouse moves.
        const SPOINT offset{step % 300, (step * 7) % 300};
        ++step;
        benchmark::DoNotOptimize(stage.view->GetSnapAlignDelta(box, offset, &delta));
        benchmark::DoNotOptimize(delta);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SnapAlignDelta)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
