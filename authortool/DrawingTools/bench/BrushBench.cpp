// Speed of the brush and the paint bucket: a brush stroke of 2,500 to
// 10,000 points, live drawing off and on, into an empty drawing and one of
// 20,000 edges, at smoothness 50 (curve fitting) and 20 (path smoothing); a
// bucket click into a 100 x 100 grid of lines (about 20,000 edges), gap
// closing 0 and 3, at 100 % and 5 %; and a bucket drag of 50 updates.
#include <benchmark/benchmark.h>

#include <cmath>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BrushStrokeGesture.h"
#include "DrawingTools/BrushTool.h"
#include "DrawingTools/PaintBucketGesture.h"
#include "DrawingTools/ToolManager.h"
#include "DrawingTools/bench/ToolBenchStage.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"

namespace {

using BrushPage = benchstage::ActiveToolStage;

// Unfilled, unstroked squares of 4 edges each, apart.
void AddBrushBenchSquares(SHAPE* shape, int edges)
{
    for (int i = 0; i < edges / 4; ++i) {
        const SCOORD x = (i % 100) * 250, y = (i / 100) * 250 % 16000 + (i / 6400) * 60;
        SRECT r{x, x + 100, y, y + 100};
        PATH path;
        PathMakeRect(&path, &r);
        ShapeAddPath(shape, &path, 0, 0, 0);
        PathFree(&path);
    }
    SRECT ignored;
    ShapeCalcUpdate(shape, &ignored);
}

// A grid of black 20-twip lines, `cells` by `cells` cells of `pitch` twips.
void AddBrushBenchGrid(SHAPE* shape, int cells, SCOORD pitch)
{
    SHAPE_LINE line{};
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000u;
    const uint16_t index = ShapeFindLine(shape, &line);
    const SCOORD size = cells * pitch;
    for (int i = 0; i <= cells; ++i) {
        const SCOORD at = i * pitch;
        const SPOINT h[2] = {{0, at}, {size, at}}, v[2] = {{at, 0}, {at, size}};
        for (const SPOINT* ends : {h, v}) {
            PATH path;
            PathAddPoint(&path, &ends[0], 0, 0, 2);
            PathAddPoint(&path, &ends[1], 0, 0, 2);
            ShapeAddPath(shape, &path, index, 0, 0);
            PathFree(&path);
        }
    }
    ShapeSimplify(shape);
    SRECT ignored;
    ShapeCalcUpdate(shape, &ignored);
}

void BM_BrushStroke(benchmark::State& state)
{
    BrushPage page;
    const int points = static_cast<int>(state.range(0));
    const bool live = state.range(1) != 0;
    const int edges = static_cast<int>(state.range(2));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    BRUSH* brush = tools->Brush();
    const bool wasLive = brush->UseLiveDrawing();
    const int64_t wasSmooth = brush->GetSmoothness();
    brush->SetUseLiveDrawing(live);
    brush->SetSmoothness(state.range(3));
    brush->SetToolProperty(BRUSH::kPropSize, 3);
    brush->SetToolProperty(BRUSH::kPropPaintMode, 0);
    AddBrushBenchSquares(&page.frames[0]->shape, edges);
    HistoryOf(page.doc).FreeTransactions(0);
    // A wave across the stage, row by row, 3 pixels a point.
    std::vector<SPOINT> path;
    for (int i = 0; i < points; ++i) {
        const int row = i / 400, col = i % 400;
        const double x = 60.0 * (row % 2 ? 400 - col : col);
        path.push_back(SPOINT{static_cast<SCOORD>(600 + x),
                              static_cast<SCOORD>(800 + row * 600 + 200 * std::sin(col / 20.0))});
    }
    for (auto _ : state) {
        DragGestureBrushStroke drag(brush, page.view.get(), path[0], path[0]);
        for (int i = 1; i < points; ++i)
            drag.DragUpdate(path[i], path[i - 1], path[0], 0, 0, 0);
        drag.DragFinished(path.back(), path[0], 0, 0, 0);
        HistoryOf(page.doc).Undo();
        HistoryOf(page.doc).FreeTransactions(0);
    }
    brush->SetUseLiveDrawing(wasLive);
    brush->SetSmoothness(wasSmooth);
    state.SetComplexityN(points);
}
BENCHMARK(BM_BrushStroke)
    ->ArgsProduct({{2500, 5000, 10000}, {0}, {0, 20000}, {50, 20}})
    ->ArgNames({"points", "live", "edges", "smooth"})
    ->Unit(benchmark::kMillisecond);
// Live drawing merges the stroke so far at every update, so a stroke costs
// about the square of its length: the longest strokes take minutes.
BENCHMARK(BM_BrushStroke)
    ->ArgsProduct({{2500, 5000}, {1}, {0, 20000}, {50}})
    ->ArgNames({"points", "live", "edges", "smooth"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrushStroke)
    ->Args({1250, 1, 0, 20})
    ->Args({2500, 1, 0, 20})
    ->ArgNames({"points", "live", "edges", "smooth"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_BucketClick(benchmark::State& state)
{
    BrushPage page;
    page.view->Zoom(static_cast<SFIXED>(state.range(1)), nullptr);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    BRUSH* brush = tools->Brush();
    brush->SetToolProperty(BRUSH::kPropGapSize, static_cast<int>(state.range(0)));
    brush->fill = SHAPE_FILL{};
    brush->fill.color.all = 0xff00ff00u;
    AddBrushBenchGrid(&page.frames[0]->shape, 100, 200);
    HistoryOf(page.doc).FreeTransactions(0);
    const SPOINT inside{10100, 10100};
    const int updates = static_cast<int>(state.range(2));
    for (auto _ : state) {
        DragGesturePaintBucket drag(brush, page.view.get(), inside, inside);
        for (int u = 1; u <= updates; ++u) {
            const SPOINT at{inside.x + u * 20, inside.y + u * 10};
            drag.DragUpdate(at, at, inside, 0, 0, 0);
        }
        drag.DragFinished(inside, inside, 0, 0, 0);
        HistoryOf(page.doc).Undo();
        HistoryOf(page.doc).FreeTransactions(0);
    }
    brush->SetToolProperty(BRUSH::kPropGapSize, 0);
}
BENCHMARK(BM_BucketClick)
    ->ArgsProduct({{0, 3}, {3277, 164}, {0}})
    ->ArgNames({"gap", "zoom", "updates"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BucketClick)
    ->Args({0, 3277, 50})
    ->ArgNames({"gap", "zoom", "updates"})
    ->Unit(benchmark::kMillisecond);

} // namespace
