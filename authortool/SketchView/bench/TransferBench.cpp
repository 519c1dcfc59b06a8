// Speed of moving objects through the clipboard: Copy (the clipboard
// document written, the PNG image drawn and encoded), Paste in Place (the
// document read and its objects placed) and Duplicate (written and read
// back in place) of 250, 500 and 1,000 filled squares on ten layers.
#include <benchmark/benchmark.h>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "BenchStage.h"
#include "nubraui/clipboard/Clipboard.h"

namespace {

struct TransferBenchStage : benchstage::BenchStage {
    explicit TransferBenchStage(int count)
    {
        for (int i = 0; i < count; ++i)
            AddSquare(i, 0xFF3366CCu)->SetObjectBits(CPicShape::kDrawingObject);
        ShowAt(3277);
        view->SelectAll(true, false, false, nullptr, false);
    }
};

void BM_Copy(benchmark::State& state)
{
    TransferBenchStage stage(static_cast<int>(state.range(0)));
    for (auto _ : state)
        stage.view->HandleEditCopy();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Copy)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_PasteInPlace(benchmark::State& state)
{
    TransferBenchStage stage(static_cast<int>(state.range(0)));
    stage.view->HandleEditCopy();
    for (auto _ : state) {
        stage.view->HandleEditPasteInPlace();
        state.PauseTiming();
        stage.view->DeleteSelection(false);
        HistoryOf(stage.doc).FreeTransactions(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PasteInPlace)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_Duplicate(benchmark::State& state)
{
    TransferBenchStage stage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        stage.view->HandleEditDuplicate();
        state.PauseTiming();
        stage.view->DeleteSelection(false);
        HistoryOf(stage.doc).FreeTransactions(0);
        stage.view->SelectAll(true, false, false, nullptr, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Duplicate)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
