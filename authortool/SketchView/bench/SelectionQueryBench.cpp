// Speed of what the idle command update asks the stage view: the kinds of
// selection the edit and modify commands ask, the count of selected objects
// and the single selected object, all in one enablement pass, over N layers
// (500 and 5,000) of one keyframe holding three squares, one selected.
// BM_CommandUpdateAfterZoom: the view zooms in or out (not timed), then the
// pass asks (timed); the zoom changes nothing the answers read, so the
// answers kept from the last pass hold. BM_CommandUpdateAfterChange: the same
// with a change of the document in between (the change clock ticked), so the
// pass walks every layer once, as every pass did before answers were kept
// across passes. BM_SubselectUpdateAfter{Zoom,Change}: the same under the
// subselection tool, the pass also asking for a selected curve and a
// floater. BM_ZoomInAndOut{,AfterChange}: a zoom in and a zoom out (timed);
// the zoom in centres on the selection's bounds, kept from the zoom before
// unless the change clock ticked in between.
#include <benchmark/benchmark.h>

#include "SketchView/bench/IdleQueryPage.h"
#include "DrawingTools/BezierSelectTool.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/ChangeClock.h"
#include "orrin/Commands.h"

namespace {

using benchstage::AskAsTheCommandUpdate;
using benchstage::QueryPage;

// The subselection tool's part of the pass: besides the above, a selected
// curve (the Bezier commands) and a floater.
int AskAsTheSubselectUpdate(CSketchView& view)
{
    orrin::uisupport::EnablementPass pass;
    int answers = AskAsTheCommandUpdate(view);
    answers += view.HasBezierSelection() ? 1 : 0;
    answers += view.DoesFloaterExist() ? 1 : 0;
    return answers;
}

void CommandUpdate(benchmark::State& state, bool changed, int (*ask)(CSketchView&) = AskAsTheCommandUpdate)
{
    QueryPage page(static_cast<int>(state.range(0)));
    CSketchView& view = *page.view;
    int answers = ask(view);
    bool in = true;
    for (auto _ : state) {
        // The zoom itself (which measures the selection) is not timed.
        state.PauseTiming();
        if (in)
            view.ZoomIn();
        else
            view.ZoomOut();
        in = !in;
        if (changed)
            changeclock::Tick();
        state.ResumeTiming();
        answers = ask(view);
        benchmark::DoNotOptimize(answers);
    }
    // The sum of the answers: the same in both benchmarks.
    state.counters["answers"] = answers;
}

void BM_CommandUpdateAfterZoom(benchmark::State& state)
{
    CommandUpdate(state, false);
}
BENCHMARK(BM_CommandUpdateAfterZoom)->ArgName("layers")->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_CommandUpdateAfterChange(benchmark::State& state)
{
    CommandUpdate(state, true);
}
BENCHMARK(BM_CommandUpdateAfterChange)->ArgName("layers")->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The subselection tool is current while `state` runs.
struct SubselectTool {
    SubselectTool()
    {
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->SetTool(tools->BezierSelect(), 0, 0, 0);
    }
    ~SubselectTool()
    {
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->SetTool(tools->Gesture(), 0, 0, 0);
    }
};

void BM_SubselectUpdateAfterZoom(benchmark::State& state)
{
    SubselectTool tool;
    CommandUpdate(state, false, AskAsTheSubselectUpdate);
}
BENCHMARK(BM_SubselectUpdateAfterZoom)->ArgName("layers")->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_SubselectUpdateAfterChange(benchmark::State& state)
{
    SubselectTool tool;
    CommandUpdate(state, true, AskAsTheSubselectUpdate);
}
BENCHMARK(BM_SubselectUpdateAfterChange)->ArgName("layers")->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void ZoomInAndOut(benchmark::State& state, bool changed)
{
    QueryPage page(static_cast<int>(state.range(0)));
    CSketchView& view = *page.view;
    view.ZoomIn();
    view.ZoomOut();
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            changeclock::Tick();
            state.ResumeTiming();
        }
        view.ZoomIn();
        view.ZoomOut();
    }
    SRECT bounds;
    view.ZoomSelectionBounds(&bounds);
    state.counters["xmin"] = bounds.xmin;
}

void BM_ZoomInAndOut(benchmark::State& state)
{
    ZoomInAndOut(state, false);
}
BENCHMARK(BM_ZoomInAndOut)->ArgName("layers")->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_ZoomInAndOutAfterChange(benchmark::State& state)
{
    ZoomInAndOut(state, true);
}
BENCHMARK(BM_ZoomInAndOutAfterChange)->ArgName("layers")->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
