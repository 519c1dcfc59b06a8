// Speed of the free transform tool: a corner scale drag of 200 updates,
// each update a live step undone by the next, then the one Scale step, on
// 1, 100 or 1,000 selected shape objects, and on one selected drawing
// object of a growing number of stroked edges; an envelope drag of 100
// updates on a selected drawing of a growing number of stroked edges.
#include <benchmark/benchmark.h>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "SketchView/bench/BenchStage.h"
#include "DrawingTools/ObjectEnvelope.h"
#include "DrawingTools/ObjectTransform.h"
#include "DrawingTools/Tool.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"

namespace {

struct XformPage : benchstage::BenchStage {
    XformPage()
    {
        ShowAt(3277);
        SetActiveSketchView(view.get());
    }
    ~XformPage() { SetActiveSketchView(nullptr); }
};

// A corner drag of 200 updates on the selection, then its undo.
void ScaleDrag(XformPage& page)
{
    CSketchView* view = page.view.get();
    view->SetMode(7);
    view->UpdateHandles();
    SRECT r;
    MATRIX m;
    SPOINT centre;
    CPicObj* single = nullptr;
    if (!TransformHandleFrame(view, r, m, centre, single))
        return;
    SPOINT corner = CSketchView::HandlePoint(r, 2), start;
    MatrixTransformPoint(&m, &corner, &start);
    TransformObjectsDragGesture drag(nullptr, view, 7, 2, single, r, m, start, false, false, false);
    SPOINT last = start;
    for (int u = 1; u <= 200; ++u) {
        last = SPOINT{start.x + u * 7, start.y + u * 3};
        drag.DragUpdate(last, last, start, 0, 0, 0);
    }
    drag.DragFinished(last, start, 0, 0, 0);
    HistoryOf(page.doc).Undo();
    HistoryOf(page.doc).FreeTransactions(0);
}

void BM_ScaleObjects(benchmark::State& state)
{
    XformPage page;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        page.AddSquare(i, 0xffff0000u)->Select(true, false);
    for (auto _ : state)
        ScaleDrag(page);
    state.SetComplexityN(count);
}
BENCHMARK(BM_ScaleObjects)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

// One selected drawing object of unfilled, stroked squares (4 edges each),
// apart: a live step of a drawing object moves its matrix, but the undo of
// the previous step and the new step each measure and tidy all its edges.
void BM_ScaleDrawing(benchmark::State& state)
{
    XformPage page;
    const int edges = static_cast<int>(state.range(0));
    auto* object = new CPicShape(false);
    SHAPE_LINE stroke;
    ShapeEmptyLine(&stroke);
    stroke.thickness = 20;
    stroke.fill.style = SHAPE_FILL::fillSolid;
    stroke.fill.color.all = 0xff000000u;
    const uint16_t line = ShapeFindLine(&object->shape, &stroke);
    for (int i = 0; i < edges / 4; ++i) {
        const SCOORD x = (i % 100) * 250, y = (i / 100) * 250 % 16000 + (i / 6400) * 60;
        SRECT r{x, x + 100, y, y + 100};
        PATH path;
        PathMakeRect(&path, &r);
        ShapeAddPath(&object->shape, &path, line, 0, 0);
        PathFree(&path);
    }
    SRECT ignored;
    ShapeCalcUpdate(&object->shape, &ignored);
    object->SetObjectBits(CPicShape::kDrawingObject);
    page.frames[0]->AddChild(object, CPicObj::kFirst);
    object->Select(true, false);
    HistoryOf(page.doc).FreeTransactions(0);
    for (auto _ : state)
        ScaleDrag(page);
    state.SetComplexityN(edges);
}
BENCHMARK(BM_ScaleDrawing)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// The top side's middle anchor of the envelope of a selected drawing of
// stroked squares pulled up in 100 updates, each bending the drawing anew
// from the state before the drag, then the one Envelope step undone.
void BM_EnvelopeDrawing(benchmark::State& state)
{
    XformPage page;
    const int edges = static_cast<int>(state.range(0));
    SHAPE* shape = &page.frames[0]->shape;
    SHAPE_LINE stroke;
    ShapeEmptyLine(&stroke);
    stroke.thickness = 20;
    stroke.fill.style = SHAPE_FILL::fillSolid;
    stroke.fill.color.all = 0xff000000u;
    const uint16_t line = ShapeFindLine(shape, &stroke);
    for (int i = 0; i < edges / 4; ++i) {
        const SCOORD x = (i % 50) * 250, y = (i / 50) * 250;
        SRECT r{x, x + 100, y, y + 100};
        PATH path;
        PathMakeRect(&path, &r);
        ShapeAddPath(shape, &path, line, 0, 0);
        PathFree(&path);
    }
    SRECT ignored;
    ShapeCalcUpdate(shape, &ignored);
    CSketchView* view = page.view.get();
    view->SelectAll(true, true, false, nullptr, false);
    HistoryOf(page.doc).FreeTransactions(0);
    for (auto _ : state) {
        view->SetMode(9);
        view->UpdateHandles();
        SPOINT points[25];
        MATRIX m;
        if (!EnvelopeHandleFrame(view, points, m))
            break;
        SPOINT start;
        MatrixTransformPoint(&m, &points[15], &start);
        EnvelopeObjectsDragGesture drag(nullptr, view, 15, points[15], m, start, false, false, false);
        SPOINT last = start;
        for (int u = 1; u <= 100; ++u) {
            last = SPOINT{start.x, start.y - u * 10};
            drag.DragUpdate(last, last, start, 0, 0, 0);
        }
        drag.DragFinished(last, start, 0, 0, 0);
        while (HistoryOf(page.doc).GetCurrentUndo())
            HistoryOf(page.doc).Undo();
        HistoryOf(page.doc).FreeTransactions(0);
        view->SetProxyEnvelopePoints(nullptr);
    }
    state.SetComplexityN(edges);
}
BENCHMARK(BM_EnvelopeDrawing)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
