// Speed of the Transform and Info panels' drag previews over 1, 100 and
// 1,000 selected shapes and symbol instances (each step puts the selection
// back as it started and applies one preview), and of the colour under the
// cursor on a page of 1,000 shapes (one lookup per mouse move).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "TarvelPanels/InfoPanel.h"
#include "TarvelPanels/PanelActiveView.h"
#include "TarvelPanels/TransformModel.h"
#include "TarvelPanels/tests/SelectionPanelsFixture.h"
#include "AppResources/ResourceManager.h"

namespace {

using namespace sketchviewtest;


// A page of `count` selected boxes in rows of 40.
struct BoxPage {
    explicit BoxPage(int count, bool selected = true)
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
        for (int i = 0; i < count; ++i) {
            auto* object = new CPicShape(false);
            object->SetObjectBits(CPicShape::kDrawingObject);
            // Box 41 falls in column 1 of row 1, at 300, 300. Boxes are 200 wide on a pitch of
            // 300, so neighbours never touch.
            const SCOORD x = (i % 40) * 300, y = (i / 40) * 300;
            AddFilledRect(object, SRECT{x, x + 200, y, y + 200}, 0xff0000ffu);
            ShapeSimplify(&object->shape);
            SRECT changed;
            ShapeCalcUpdate(&object->shape, &changed);
            frame->AddChild(object, CPicObj::kLast);
            if (selected)
                object->Select(true, true);
        }
        // Shared by all panels and bound to this page's address. Just one page may be alive at a
        // time, and the destructor empties the source before the view goes.
        kestoauth::SetPanelActiveViewSource([this] { return &view; });
    }
    ~BoxPage() { kestoauth::SetPanelActiveViewSource({}); }
    StageDocument d;
    // These initializers run in order of declaration, before the constructor body: the document
    // makes the layer, and the layer gives the frame.
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
};

// The same number of selected boxes as drawing objects, in rows of 40.
struct Shapes : BoxPage {
    explicit Shapes(int count) : BoxPage(count) {}
};

// A page of `count` selected instances of one symbol, in rows of 40.
struct Instances {
    explicit Instances(int count)
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
        for (int i = 0; i < count; ++i) {
            CPicSymbol* instance = d.Place(symbol);
            // The same grid as the boxes, made by moving each instance: number 41 is shifted by
            // 300 and 300.
            MATRIX m{fixed1, 0, 0, fixed1, (i % 40) * 300, (i / 40) * 300};
            instance->SetMatrix(&m);
            instance->Select(true, true);
        }
        kestoauth::SetPanelActiveViewSource([this] { return &view; });
    }
    ~Instances() { kestoauth::SetPanelActiveViewSource({}); }
    symboltest::SymbolDocument d;
    CDocumentPage* symbol = d.AddSymbol(1, {1});
    // The layer comes from the fixture's keyframe, since the instances are placed there and that
    // layer has to be the current one.
    CPicLayer* layer = d.key->GetParent()->GetCPicLayerPtr();
    TestSketchView view;
};

// Page can be any type built from a count that selects its objects and sets the active view
// source. It is built before the model, which is given no view here and depends on that source.
template <class Page> void BM_TransformDragStep(benchmark::State& state)
{
    Page page(static_cast<int>(state.range(0)));
    kestoauth::TransformModel model;
    model.CleanupSavedData();
    double percent = 100;
    for (auto _ : state) {
        // Starts with 101, climbs to 150 and drops back to 100, so each preview differs from the
        // last.
        percent = percent >= 150 ? 100 : percent + 1;
        model.ApplyTransform(true, percent, percent, false, 0, false, 0, 0, false);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK_TEMPLATE(BM_TransformDragStep, Shapes)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_TEMPLATE(BM_TransformDragStep, Instances)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

template <class Page> void BM_InfoDragStep(benchmark::State& state)
{
    Page page(static_cast<int>(state.range(0)));
    kestoauth::InfoPanel panel(kestoauth::InfoPanel::kPanelID, u"Info");
    panel.BuildControls(selectionpanelstest::PanelLayout("infopanel.xml"));
    kestoauth::InfoController* c = panel.GetController();
    c->UpdateInspector(false, false);
    // Read after the inspector's update, so it is the selection's rectangle before any preview,
    // and every step below is measured from it.
    const SRECT start = c->GetLastRect();
    c->FieldChanged(true, 0, false);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 50;
        SRECT to = start;
        // Both edges move by the same amount, so the rectangle shifts without changing width: step
        // 3 moves it by 60. Step 0 comes round every 50 passes and leaves it at the start.
        to.xmin += step * 20;
        to.xmax += step * 20;
        // Going back to the start first keeps the shifts from adding up; the pair of calls
        // together is one drag step.
        c->Apply(true, false, &start, false);
        c->Apply(true, false, &to, false);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK_TEMPLATE(BM_InfoDragStep, Shapes)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_TEMPLATE(BM_InfoDragStep, Instances)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ColourUnderCursor(benchmark::State& state)
{
    // Left unselected, as this lookup is about what lies under the cursor and not about the
    // selection.
    BoxPage page(static_cast<int>(state.range(0)), false);
    kestoauth::InfoPanel panel(kestoauth::InfoPanel::kPanelID, u"Info");
    panel.BuildControls(selectionpanelstest::PanelLayout("infopanel.xml"));
    kestoauth::InfoController* c = panel.GetController();
    MATRIX m;
    page.view.DocToDevice(&m, false, false);
    int i = 0;
    for (auto _ : state) {
        // 7 and 1,000 share no factor, so the walk visits all 1,000 grid places before repeating.
        // With 100 boxes only places 0 to 99 hold one, and the other lookups land on empty page.
        i = (i + 7) % 1000;
        // The boxes' pitch of 300 units is 15 pixels at 20 units to the pixel, and the extra 5
        // aims at the middle of a 10-pixel box. Place 7 gives 110 pixels from the origin, inside
        // the box that spans 105 to 115.
        c->CursorReadout({m.tx + (i % 40) * 15 + 5, m.ty + (i / 40) * 15 + 5});
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ColourUnderCursor)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
