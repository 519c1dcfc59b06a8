// Speed of the pen: one segment committed by a click into a frame drawing
// that already holds 500 to 2,000 pen curves (the curve list written, the
// edges merged, the list rebuilt and the connected curves selected).
#include <benchmark/benchmark.h>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "SketchView/bench/BenchStage.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"

namespace {

struct PenBenchPage : benchstage::BenchStage {
    PenBenchPage()
    {
        ShowAt(fixed1);
        SetActiveSketchView(view.get());
        if (CPicLayer* layer = frames[0]->GetParent()->GetCPicLayerPtr())
            layer->SetCurrent();
    }
    ~PenBenchPage() { SetActiveSketchView(nullptr); }
};

void BM_PenSegmentCommit(benchmark::State& state)
{
    PenBenchPage page;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->useObjectDrawingModel = false;
    tools->SetTool(tools->Pen(), 0, 0, 0);
    CBezierPenTool* pen = tools->Pen();
    CSketchView* view = page.view.get();
    const int n = static_cast<int>(state.range(0));
    // n one-segment paths in a grid, drawn by the pen.
    for (int i = 0; i < n; ++i) {
        const SCOORD x = 400 + (i % 50) * 400, y = 400 + (i / 50) * 300;
        pen->Tap(view, SPOINT{x, y}, 0, 0, 0);
        pen->Tap(view, SPOINT{x + 300, y + 100}, 0, 0, 0);
        pen->EndPath();
    }
    HistoryOf(page.doc).FreeTransactions(0);
    SHAPE* shape = view->DestShape(false, true);
    const SPOINT a{300, 15500}, b{20000, 15000};
    for (auto _ : state) {
        state.PauseTiming();
        pen->EndPath();
        pen->Tap(view, a, 0, 0, 0);
        state.ResumeTiming();
        pen->Tap(view, b, 0, 0, 0);
        state.PauseTiming();
        HistoryOf(page.doc).Undo();
        HistoryOf(page.doc).FreeTransactions(0);
        state.ResumeTiming();
    }
    pen->EndPath();
    state.counters["curves"] = static_cast<double>(shape && shape->bezierList ? shape->bezierList->GetNumCurves() : 0);
    state.SetComplexityN(n);
    tools->ActivateTool(33508);
}
BENCHMARK(BM_PenSegmentCommit)
    ->ArgName("curves")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

