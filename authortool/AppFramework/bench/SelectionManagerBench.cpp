// One drag step of a tool moving the selection: the selection manager
// measures every selected object as moved by the tool's matrix and
// broadcasts the bounds. N selected drawing objects on 10 layers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AppFramework/SelectionManager.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"

namespace {

// A view without a window: both overrides answer a fixed 1280 by 800 area. The two types order
// their numbers differently: SRECT takes both x limits and then both y limits, StageDeviceRect
// takes the left top corner and then the right bottom one.
class SelManBenchView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 1280, 0, 800}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 1280, 800}; }
};

// The document is declared first because the scene is built with its address; members are
// destroyed in reverse order, so the document outlives the scene and the view.
struct SelManBenchPage {
    CSketchDoc doc;
    CDocumentPage scene{&doc};
    std::unique_ptr<SelManBenchView> view;

    explicit SelManBenchPage(int count)
    {
        doc.SetFirstPage(&scene);
        doc.SetCurrentPage(&scene);
        auto* content = new CPicPage;
        scene.SetContent(content);
        doc.SetPaperBounds(SRECT{0, 25600, 0, 16000});
        std::vector<CPicFrame*> frames;
        for (int l = 0; l < 10; ++l) {
            auto* layer = new CPicLayer;
            content->AddChild(layer, CPicObj::kLast);
            frames.push_back(layer->Create());
        }
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillSolid;
        fill.color.all = 0xFF3366CCu;
        for (int i = 0; i < count; ++i) {
            auto* object = new CPicShape(false);
            // Spreads the objects over the paper, and the remainders keep them on it: object 100
            // lands at x = 39700 % 25000 = 14700, y = 21100 % 15400 = 5700. The largest right edge
            // is 24999 + 400, below 25600.
            const SCOORD x = (i * 397) % 25000, y = (i * 211) % 15400;
            SRECT r{x, x + 400, y, y + 400};
            PATH path;
            PathMakeRect(&path, &r);
            const uint16_t index = ShapeFindFill(&object->shape, &fill);
            ShapeAddPath(&object->shape, &path, 0, 0, 0);
            // The middle of the 400 unit square, shifted into the finer units in which the contour
            // is looked up; the contour found there takes the fill.
            SPOINT inside{(x + 200) << shapeUnitShift, (y + 200) << shapeUnitShift};
            if (SHAPE_CONTOUR* contour = ShapeFindContour(&object->shape, &inside))
                ShapeContourSetFill(&object->shape, contour, index);
            object->SetObjectBits(CPicShape::kDrawingObject);
            frames[i % 10]->AddChild(object, CPicObj::kFirst);
            object->Select(true, true);
        }
        view = std::make_unique<SelManBenchView>();
        view->SetPage(&scene);
    }
    ~SelManBenchPage()
    {
        // The view shows the scene, so it goes before the history and the scene's contents are
        // freed.
        view.reset();
        doc.FreeTransactions(0);
        scene.FreeContents();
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
        // The offset changes with each step but stays bounded: 20, 40, up to 980 at step 49, 0 at
        // step 50, then again from 20.
        move.tx = 20 * (++step % 50);
        manager.ListenToMessage(kestopro::messaging::ToolModifyingObjectMessage{move, SPOINT{0, 0}, false});
        benchmark::DoNotOptimize(manager.GetSelection().bounds);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(DragStep)->Arg(250)->Arg(500)->Arg(1000)->Complexity();

} // namespace

