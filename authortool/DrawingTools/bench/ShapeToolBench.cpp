// Speed of the rectangle tool: a drag of 200 updates, each undoing the
// previous rectangle and merging a new one, into a drawing of 5,000 to
// 20,000 edges; plain (merged into the drawing) and in object drawing mode
// (a new drawing object each update).
#include <benchmark/benchmark.h>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ShapeToolGestures.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "DrawingTools/bench/ToolBenchStage.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"

namespace {

using ShapeToolPage = benchstage::ActiveToolStage;

void BM_RectangleDrag(benchmark::State& state)
{
    ShapeToolPage page;
    const int edges = static_cast<int>(state.range(0));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->useObjectDrawingModel = state.range(1) != 0;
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
    HistoryOf(page.doc).FreeTransactions(0);
    PENCIL* pencil = tools->Pencil();
    pencil->SetMode(17);
    const SPOINT start{1030, 1030};
    for (auto _ : state) {
        pencil->LoadColours();
        DragGestureRectangleTool drag(pencil, page.view.get(), start, false);
        SPOINT last = start;
        for (int u = 1; u <= 200; ++u) {
            last = SPOINT{start.x + 200 + u * 11, start.y + 200 + u * 7};
            drag.DragUpdate(last, last, start, 0, 0, 0);
        }
        drag.DragFinished(last, start, 0, 0, 0);
        HistoryOf(page.doc).Undo();
        HistoryOf(page.doc).FreeTransactions(0);
    }
    tools->useObjectDrawingModel = false;
    state.SetComplexityN(edges);
}
BENCHMARK(BM_RectangleDrag)
    ->ArgsProduct({{5000, 10000, 20000}, {0, 1}})
    ->ArgNames({"edges", "objects"})
    ->Unit(benchmark::kMillisecond);

} // namespace
