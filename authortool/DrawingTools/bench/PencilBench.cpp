// Speed of the pencil and the curve list: a 10,000-point stroke in each
// pencil mode processed at the release; the cost of one live update (the
// undo of the previous result and the processing of the whole stroke) at
// 1,000 to 8,000 points; and, at 500 to 4,000 curves, the rebuild of a curve
// list after an edit and the move of every anchor.
#include <benchmark/benchmark.h>

#include <cmath>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/PencilStrokeGesture.h"
#include "DrawingTools/ToolManager.h"
#include "SketchView/bench/BenchStage.h"
#include "DrawingTools/Tool.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"

namespace {

// The stage at 100 %, the tools' active view.
struct PencilPage : benchstage::BenchStage {
    PencilPage()
    {
        ShowAt(fixed1);
        SetActiveSketchView(view.get());
        // The stroke goes into the first layer's drawing.
        if (CPicLayer* layer = frames[0]->GetParent()->GetCPicLayerPtr())
            layer->SetCurrent();
    }
    ~PencilPage() { SetActiveSketchView(nullptr); }
};

// Point i of a wavy stroke of n points, one point per pixel as a pointer
// samples it: a wave every 250 points, as high as a third of the length, so
// that the waves stay waves at any length.
SPOINT PencilBenchPoint(int i, int n)
{
    const double height = 20.0 * n / 6;
    return SPOINT{1000 + 20 * i, 4000 + static_cast<SCOORD>(std::lround(height * std::sin(i * 6.2831853 / 250)))};
}

void BM_PencilStroke(benchmark::State& state)
{
    PencilPage page;
    PENCIL* pencil = CKestoToolManager::GetInstance()->Pencil();
    pencil->SetMode(static_cast<int>(state.range(0)));
    pencil->SetUseLiveDrawing(false);
    pencil->LoadColours();
    const int points = 10000;
    for (auto _ : state) {
        const SPOINT start = PencilBenchPoint(0, points);
        DragGesturePencilTool drag(pencil, page.view.get(), start);
        for (int i = 1; i < points; ++i) {
            const SPOINT p = PencilBenchPoint(i, points);
            drag.DragUpdate(p, p, start, 0, 0, 0);
        }
        const SPOINT last = PencilBenchPoint(points, points);
        drag.DragFinished(last, start, 0, 0, 0);
        SHAPE* dest = page.view->DestShape(false, false);
        state.counters["edges"] = dest ? dest->nEdges : -1;
        HistoryOf(page.doc).Undo();
        HistoryOf(page.doc).FreeTransactions(0);
    }
}
BENCHMARK(BM_PencilStroke)->ArgName("mode")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One live update of a stroke that already has n points.
void BM_PencilLiveUpdate(benchmark::State& state)
{
    PencilPage page;
    PENCIL* pencil = CKestoToolManager::GetInstance()->Pencil();
    pencil->SetMode(0);
    pencil->SetUseLiveDrawing(false);
    pencil->LoadColours();
    const int points = static_cast<int>(state.range(0));
    const SPOINT start = PencilBenchPoint(0, points);
    DragGesturePencilTool drag(pencil, page.view.get(), start);
    for (int i = 1; i < points; ++i) {
        const SPOINT p = PencilBenchPoint(i, points);
        drag.DragUpdate(p, p, start, 0, 0, 0);
    }
    pencil->SetUseLiveDrawing(true);
    int i = points;
    for (auto _ : state) {
        // Back and forth over the last point, so that the stroke keeps its size.
        const SPOINT p = PencilBenchPoint(points - 1 + (i % 2), points);
        drag.DragUpdate(p, p, start, 0, 0, 0);
        ++i;
    }
    drag.DragAborted(start, start, 0, 0, 0);
    pencil->SetUseLiveDrawing(false);
    HistoryOf(page.doc).FreeTransactions(0);
    state.SetComplexityN(points);
}
BENCHMARK(BM_PencilLiveUpdate)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A frame drawing of n separate curves, each in the shape as its edges.
void FillCurves(SHAPE* shape, int n)
{
    shape->bezierList = new CBezierCurveList;
    shape->bezierList->shape = shape;
    SHAPE_LINE style{};
    style.thickness = 20;
    style.fill.style = SHAPE_FILL::fillSolid;
    style.fill.color.all = 0xff000000u;
    const uint16_t line = ShapeFindLine(shape, &style);
    for (int i = 0; i < n; ++i) {
        const SCOORD x = (i % 50) * 400, y = (i / 50) * 400;
        const SPOINT pts[4] = {{x, y}, {x + 50, y + 150}, {x + 250, y + 150}, {x + 300, y}};
        auto* def = new CBezierCurveDef;
        def->SetNewCurveBCPS(pts);
        def->lineStyle = line;
        def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
        shape->bezierList->InsertBezierCurveAt(def, -1);
        BezierShapeAddPath(shape, def, i);
    }
    SRECT changed;
    ShapeCalcUpdate(shape, &changed);
    shape->bezierList->InvalidateCurveList(0);
    shape->bezierList->RevalidateCurveList(1, shape, 1);
}

void BM_CurveListRebuild(benchmark::State& state)
{
    SHAPE shape;
    ShapeInit(&shape, nullptr);
    const int n = static_cast<int>(state.range(0));
    FillCurves(&shape, n);
    for (auto _ : state) {
        shape.bezierList->InvalidateCurveList(0);
        benchmark::DoNotOptimize(shape.bezierList->RevalidateCurveList(1, &shape, 1));
    }
    state.counters["curves"] = static_cast<double>(shape.bezierList->GetNumCurves());
    ShapeFree(&shape);
    state.SetComplexityN(n);
}
BENCHMARK(BM_CurveListRebuild)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_CurveListMoveAllAnchors(benchmark::State& state)
{
    SHAPE shape;
    ShapeInit(&shape, nullptr);
    const int n = static_cast<int>(state.range(0));
    FillCurves(&shape, n);
    shape.bezierList->SelectAllCurveSegments(1);
    int step = 0;
    int answered = 0;
    for (auto _ : state) {
        MATRIX m;
        MatrixIdentity(&m);
        m.tx = (step++ % 2) ? -20 : 20;
        answered += shape.bezierList->TransformBezierPoints(&m, nullptr, 0) ? 1 : 0;
        // The edit's end, as the drawing's update makes it.
        ShapeSimplify(&shape);
        SRECT changed;
        ShapeCalcUpdate(&shape, &changed);
        shape.bezierList->SelectAllCurveSegments(1);
    }
    state.counters["moved"] = answered;
    int edges = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
    while (ShapeEdgeIterNext(&iter))
        ++edges;
    state.counters["edges"] = edges;
    ShapeFree(&shape);
    state.SetComplexityN(n);
}
BENCHMARK(BM_CurveListMoveAllAnchors)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
