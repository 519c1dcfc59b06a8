// Speed of the 3D rotation tool: a z-ring drag of 100 updates, each update
// restoring every clip and turning it again, then the one 3D Rotation step
// and its undo, over 25, 50 and 100 selected clips.
#include <benchmark/benchmark.h>

#include <cmath>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "SketchView/bench/BenchStage.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ThreeDTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"

namespace {

// Turns one set of selected clips through the same quarter circle in each iteration and undoes it,
// so every drag starts from the same state. The tool, the view's mode and the active view are set
// by hand before the loop and put back after it, since the tool manager is a shared instance that
// later benchmarks use too.
void BM_RotateClips(benchmark::State& state)
{
    benchstage::BenchStage page;
    page.ShowAt(3277);
    CSketchView* view = page.view.get();
    SetActiveSketchView(view);
    const int count = static_cast<int>(state.range(0));
    CPicSymbol* first = nullptr;
    for (int i = 0; i < count; ++i) {
        auto* clip = new CPicSymbol(false);
        page.frames[0]->AddChild(clip, CPicObj::kLast);
        clip->Select(true, false);
        if (!first)
            first = clip;
    }
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->SetTool(tools->ThreeDRotation(), 0, 0, 0);
    view->SetMode(13);
    view->SetSelected3DObj(first);
    SPOINT pts[19];
    view->Get3DRotationPts(first->GetThreeDInstance(), pts, nullptr);
    // The drag circles around the first of the returned points.
    const SPOINT c = pts[0];
    // A point 1000 units from c at the given angle: 45 degrees gives c + (707, 707).
    auto on = [&](double degrees) {
        const double r = degrees * 3.14159265358979 / 180.0;
        return SPOINT{c.x + SCOORD(std::lround(1000 * std::cos(r))), c.y + SCOORD(std::lround(1000 * std::sin(r)))};
    };
    for (auto _ : state) {
        ObjectThreeDRotate former(view, on(45), first, 3);
        // Steps of 0.9 degrees: the first update is at 45.9, the hundredth at 135.
        for (int u = 1; u <= 100; ++u)
            former.DragUpdate(on(45 + u * 0.9), false, false, false);
        former.DragFinished(false, false, false);
        TransactionDescriptor step;
        // Without this check, a drag that recorded nothing would still yield a plausible time. The
        // break is needed because SkipWithError does not leave the loop itself; the clean-up below
        // still runs.
        if (!HistoryOf(page.doc).GetNextUndoDescriptor(step) || step.GetEditType() != 361) {
            state.SkipWithError("the drag recorded no rotation");
            break;
        }
        HistoryOf(page.doc).Undo();
        HistoryOf(page.doc).FreeTransactions(0);
    }
    tools->SetTool(tools->Gesture(), 0, 0, 0);
    view->SetMode(0);
    // Must come before page goes out of scope and takes the view with it.
    SetActiveSketchView(nullptr);
    state.SetComplexityN(count);
}
BENCHMARK(BM_RotateClips)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
