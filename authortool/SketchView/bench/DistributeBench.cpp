// Distribute to Layers of 50, 100 and 200 selected squares (scattered over
// ten layers): the step that makes a layer for each, undone untimed between
// runs.
#include <benchmark/benchmark.h>

#include "AppFramework/SketchDocHistory.h"
#include "BenchStage.h"

namespace {

void BM_DistributeToLayers(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    benchstage::BenchStage stage;
    for (int i = 0; i < count; ++i)
        stage.AddSquare(i, 0xff00ff00u)->Select(true, true);
    stage.frames.front()->GetParent()->GetCPicLayerPtr()->SetCurrent();
    stage.ShowAt(0);
    for (auto _ : state) {
        stage.view->OnDistributeToLayers();
        state.PauseTiming();
        stage.view->HandleEditUndo();
        HistoryOf(stage.doc).FreeTransactions(0);
        // Back where they were, selected, with the first layer current.
        stage.frames.front()->GetParent()->GetCPicLayerPtr()->SetCurrent();
        for (CPicFrame* frame : stage.frames)
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                child->Select(true, true);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_DistributeToLayers)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
