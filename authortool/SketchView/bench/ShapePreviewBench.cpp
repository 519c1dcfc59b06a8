// One preview step of the strength and soften dialogs: the standing preview
// undone and the command run again, as the dialog does on every change. On
// a filled zigzag outline of 1,000 and 10,000 edges drawn on the
// keyframe and selected whole: Smooth Curves (strength 50, 180 and 360
// degrees) and Soften Fill Edges (4 steps of 80 twips, expand). Soften
// leaves a shape of more than 5,000 edges alone, so its 10,000 edges are
// ten outlines of 1,000, one on each layer's keyframe. Soften runs with the
// merges' fill lookups reading the rows of the edges and, for comparison,
// walking the trees.
#include <benchmark/benchmark.h>

#include <cmath>

#include "AppFramework/SketchDocHistory.h"
#include "Geometry/ShapeMerge.h"
#include "BenchStage.h"
#include "History/Undo.h"

namespace {

// A closed outline of `edges` straight edges of about 125 twips around
// (cx, cy), its corners in turn a two-hundredth outside and inside the
// circle, filled with a solid colour.
void AddOutline(SHAPE* shape, int edges, SCOORD cx, SCOORD cy)
{
    PATH path;
    PathInit(&path);
    const double radius = 20.0 * edges;
    const double turn = 2 * 3.14159265358979323846 / edges;
    for (int i = 0; i <= edges; ++i) {
        const int at = i % edges;
        const double r = radius * (at % 2 ? 1.005 : 0.995);
        SPOINT p{static_cast<SCOORD>(std::lround(cx + r * std::cos(at * turn))),
                 static_cast<SCOORD>(std::lround(cy + r * std::sin(at * turn)))};
        PathAddPoint(&path, &p, 0, 0, edges + 1);
    }
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xff3366ccu;
    const uint16_t index = ShapeFindFill(shape, &fill);
    ShapeAddPath(shape, &path, 0, 0, 0);
    SPOINT inside{cx << shapeUnitShift, cy << shapeUnitShift};
    if (SHAPE_CONTOUR* contour = ShapeFindContour(shape, &inside))
        ShapeContourSetFill(shape, contour, index);
    PathFree(&path);
}

// The stage with `outlines` (at most 10) outlines of `edges` each, one on
// each layer's keyframe, all selected.
void Fill(benchstage::BenchStage& stage, int outlines, int edges)
{
    for (int i = 0; i < outlines; ++i)
        AddOutline(&stage.frames[i]->shape, edges, 12800, 8000);
    stage.ShowAt(0);
    stage.view->SelectAll(true, false, true, nullptr, true);
}

template <class Command>
void PreviewStep(benchmark::State& state, benchstage::BenchStage& stage, Command command)
{
    CUndoTransaction* before = stage.doc.GetCurrentUndo();
    int64_t edges = 0;
    for (CPicFrame* frame : stage.frames)
        edges += frame->shape.nEdges;
    state.counters["edges"] = static_cast<double>(edges);
    command();
    if (stage.doc.GetCurrentUndo() == before) {
        state.SkipWithError("the command made no step");
        return;
    }
    for (auto _ : state) {
        stage.view->HandleEditUndo();
        command();
    }
    stage.view->HandleEditUndo();
    HistoryOf(stage.doc).FreeTransactions(0);
}

void BM_SmoothPreviewStep(benchmark::State& state)
{
    const int edges = static_cast<int>(state.range(0));
    benchstage::BenchStage stage;
    Fill(stage, 1, edges);
    PreviewStep(state, stage, [&] { stage.view->SmoothCurves(50, 180, 360); });
    state.SetComplexityN(edges);
}
BENCHMARK(BM_SmoothPreviewStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// `rows`: the merges' fill lookups read the rows of the edges (as the
// program does); else they walk the trees (the reference path).
void BM_SoftenPreviewStep(benchmark::State& state, bool rows)
{
    const int edges = static_cast<int>(state.range(0));
    benchstage::BenchStage stage;
    Fill(stage, edges / 1000, 1000);
    ShapeMergeSetRayRows(rows);
    PreviewStep(state, stage, [&] { stage.view->SoftenFillEdges(true, 4, 80); });
    ShapeMergeSetRayRows(true);
    state.SetComplexityN(edges);
}
BENCHMARK_CAPTURE(BM_SoftenPreviewStep, rows, true)
    ->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_SoftenPreviewStep, walks, false)
    ->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
