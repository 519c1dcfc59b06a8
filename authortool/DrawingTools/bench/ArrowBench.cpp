// Speed of the arrow: (a) a drag of 200 updates moving 1, 100 or 1,000
// selected shape objects, each update a trial step undone by the next,
// then the one real step; (b) 1,000 cursor choices (pointer moves without
// a button) over a drawing of 5,000 to 20,000 edges.
#include <benchmark/benchmark.h>

#include <memory>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/SelectionGestures.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "DrawingTools/bench/ToolBenchStage.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"

namespace {

using ArrowPage = benchstage::ActiveToolStage;

void BM_MoveSelection(benchmark::State& state)
{
    ArrowPage page;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        page.AddSquare(i, 0xffff0000u)->Select(true, false);
    for (auto _ : state) {
        DragObjectsGesture drag(nullptr, page.view.get(), SPOINT{100, 100}, false);
        SPOINT last{100, 100};
        for (int u = 1; u <= 200; ++u) {
            last = SPOINT{100 + u * 7, 100 + u * 3};
            drag.DragUpdate(last, last, SPOINT{100, 100}, 0, 0, 0);
        }
        drag.DragFinished(last, SPOINT{100, 100}, 0, 0, 0);
        HistoryOf(page.doc).Undo();
        HistoryOf(page.doc).FreeTransactions(0);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_MoveSelection)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_HoverCursor(benchmark::State& state)
{
    ArrowPage page;
    const int edges = static_cast<int>(state.range(0));
    // Unfilled squares of 4 edges each in the first layer's drawing, apart.
    CPicFrame* frame = page.frames[0];
    for (int i = 0; i < edges / 4; ++i) {
        const SCOORD x = (i % 100) * 250, y = (i / 100) * 250 % 16000 + (i / 6400) * 60;
        SRECT r{x, x + 100, y, y + 100};
        PATH path;
        PathMakeRect(&path, &r);
        ShapeAddPath(&frame->shape, &path, 0, 0, 0);
        PathFree(&path);
    }
    SRECT ignored;
    ShapeCalcUpdate(&frame->shape, &ignored);
    GESTURE* arrow = CKestoToolManager::GetInstance()->Gesture();
    for (auto _ : state) {
        for (int m = 0; m < 1000; ++m) {
            SPOINT p{(m * 523) % 25600, (m * 311) % 16000};
            benchmark::DoNotOptimize(arrow->SetCursor(page.view.get(), &p));
        }
    }
    state.SetComplexityN(edges);
}
BENCHMARK(BM_HoverCursor)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
