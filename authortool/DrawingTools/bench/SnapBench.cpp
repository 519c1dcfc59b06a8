// Speed of snapping: (a) one drag move of a transform handle through DoSnap
// with the grid, guides and objects on, over a page of N rectangle shape
// objects on 10 layers; (b) SnapPath of a stroke of N points over the same
// settings and a page of 100 objects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "SketchView/bench/BenchStage.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/Tool.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "History/Undo.h"

namespace {

// A scene of `count` 400-twip squares, grid on with guides every 2000
// twips, every kind of snapping on.
struct SnapPage : benchstage::BenchStage {
    explicit SnapPage(int count)
    {
        for (int i = 0; i < count; ++i)
            AddSquare(i, 0);
        for (int g = 0; g < 12; ++g) {
            CGuideLine vertical(true, 2000 * g + 7), horizontal(false, 2000 * g + 13);
            content->AddGuide(vertical);
            content->AddGuide(horizontal);
        }
        StageOf(doc).SnapToGrid(true);
        StageOf(doc).SnapToGuides(true);
        StageOf(doc).SnapToObjects(true);
        ShowAt(3277);
        SetActiveSketchView(view.get());
    }
    ~SnapPage() { SetActiveSketchView(nullptr); }
};

void BM_DoSnapDragMove(benchmark::State& state)
{
    SnapPage page(static_cast<int>(state.range(0)));
    SPOINT reference{100, 100}, anchor{0, 0};
    int step = 0;
    for (auto _ : state) {
        // The mouse moves across the stage as a drag would.
        const SPOINT point{(step * 523) % 25600, (step * 311) % 16000};
        ++step;
        SNAP_CONTEXT context;
        benchmark::DoNotOptimize(
            DoSnap(16, point, &reference, &anchor, &context, page.view.get(), 0, 0, nullptr, 1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoSnapDragMove)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_SnapPath(benchmark::State& state)
{
    SnapPage page(100);
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        PATH path;
        for (int i = 0; i < count; ++i) {
            const SPOINT p{(i * 37) % 25600, 8000 + ((i * 53) % 400)};
            PathAddPoint(&path, &p, 0, 0, 0);
        }
        state.ResumeTiming();
        SnapPath(&path, page.view.get(), 200);
        benchmark::DoNotOptimize(path.points);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SnapPath)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
