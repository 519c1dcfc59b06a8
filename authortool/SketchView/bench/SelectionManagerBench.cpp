// One drag step of a tool moving the selection: the selection manager
// measures every selected object as moved by the tool's matrix and
// broadcasts the bounds. N selected drawing objects on 10 layers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "SketchView/SelectionManager.h"
#include "SketchView/SketchView.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "BenchStage.h"

namespace {

// `count` selected drawing objects, each a filled 400-twip square.
struct SelManBenchPage : benchstage::BenchStage {
    explicit SelManBenchPage(int count)
    {
        for (int i = 0; i < count; ++i) {
            CPicShape* object = AddSquare(i, 0xFF3366CCu);
            object->SetObjectBits(CPicShape::kDrawingObject);
            object->Select(true, true);
        }
        ShowAt(0);
    }
};

void DragStep(benchmark::State& state)
{
    SelManBenchPage page(static_cast<int>(state.range(0)));
    tarvel::SelectionManager manager;
    manager.SetActiveView(page.view.get());
    MATRIX move;
    MatrixIdentity(&move);
    int step = 0;
    for (auto _ : state) {
        move.tx = 20 * (++step % 50);
        manager.ListenToMessage(kestopro::messaging::ToolModifyingObjectMessage{move, SPOINT{0, 0}, false});
        benchmark::DoNotOptimize(manager.GetSelection().bounds);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(DragStep)->Arg(250)->Arg(500)->Arg(1000)->Complexity();

} // namespace

