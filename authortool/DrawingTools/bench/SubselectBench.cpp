// Speed of the subselection's "Move Point": the press on one of n selected
// anchors (n separate curves, each with its first anchor selected), one
// update that moves them all by a pixel, and the finish that hands the
// working list to the drawing and rebuilds the moved curves' edges in one
// step, at 250 to 1,000 anchors.
#include <benchmark/benchmark.h>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "SketchView/bench/BenchStage.h"
#include "DrawingTools/BezierPointDrags.h"
#include "DrawingTools/BezierSelectTool.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"

namespace {

// Drags the same curves again and again: the shape is filled once, and each iteration starts from
// the positions the last one left. The selection and the hit are prepared with the timer paused,
// so the time covers the gesture from its construction through one update and the finish to its
// destruction. The page's destructor clears the active view before the base stage, which owns the
// view, is torn down.
struct SubselectPage : benchstage::BenchStage {
    SubselectPage()
    {
        ShowAt(fixed1);
        SetActiveSketchView(view.get());
        if (CPicLayer* layer = frames[0]->GetParent()->GetCPicLayerPtr())
            layer->SetCurrent();
    }
    ~SubselectPage() { SetActiveSketchView(nullptr); }
};

// n separate curves in the shape, each first anchor selected.
void FillSelectedAnchors(SHAPE* shape, int n)
{
    // Expects a shape without a curve list, since the pointer is overwritten. An empty list also
    // makes the loop's i the index of the curve just appended, which BezierShapeAddPath is given
    // below.
    shape->bezierList = new CBezierCurveList;
    shape->bezierList->shape = shape;
    SHAPE_LINE style{};
    style.thickness = 20;
    style.fill.style = SHAPE_FILL::fillSolid;
    style.fill.color.all = 0xff000000u;
    const uint16_t line = ShapeFindLine(shape, &style);
    for (int i = 0; i < n; ++i) {
        // Forty curves to a row, 500 apart and 300 wide, so neighbours never touch: curve 41
        // starts at x 1500, y 1500.
        const SCOORD x = 1000 + (i % 40) * 500, y = 1000 + (i / 40) * 500;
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

// Filling the shape selects nothing; this does, and it runs before each drag so that all n anchors
// are selected whatever the previous finish left.
void SelectFirstAnchors(CBezierCurveList* list)
{
    for (long i = 0; i < list->GetNumCurves(); ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        def->SelectCurve(1);
        def->SelectCurveBCP(0, 1);
    }
}

void BM_SubselectMovePointFinish(benchmark::State& state)
{
    SubselectPage page;
    CBezierSelectTool* tool = CKestoToolManager::GetInstance()->BezierSelect();
    SHAPE* shape = &page.frames[0]->shape;
    const int n = static_cast<int>(state.range(0));
    FillSelectedAnchors(shape, n);
    int step = 0;
    long curves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Drops the step the previous drag recorded, so that the history does not grow with the
        // iterations.
        HistoryOf(page.doc).FreeTransactions(0);
        SelectFirstAnchors(shape->bezierList);
        tagBezierFindInfo hit;
        hit.curveIndex = 0;
        hit.bcpIndex = 0;
        hit.hitKind = tagBezierFindInfo::hitAnchor;
        // Read afresh each time, because the previous drag moved this anchor.
        hit.hitPoint = shape->bezierList->GetCurveSegment(0)->bcps[0].pt;
        state.ResumeTiming();
        const SPOINT press = hit.hitPoint;
        // Alternates +20 and -20 in x, so the anchors swing between two positions and do not drift
        // however many iterations run.
        const SPOINT to{press.x + ((step++ % 2) ? -20 : 20), press.y};
        DragGestureBezierMoveAnchor drag(tool, page.view.get(), press, false, false, false, shape, hit, nullptr, press,
                                         false);
        drag.DragUpdate(to, press, press, 0, 0, 0);
        drag.DragFinished(to, press, 0, 0, 0);
        curves = shape->bezierList->GetNumCurves();
    }
    state.counters["curves"] = static_cast<double>(curves);
    state.SetComplexityN(n);
}
BENCHMARK(BM_SubselectMovePointFinish)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
