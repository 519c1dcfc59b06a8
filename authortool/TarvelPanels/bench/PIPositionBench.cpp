// Speed of the position and size section over 250 to 4,000 selected
// squares: one live step of a width scrub (the selection is mapped onto the
// new size) and one refresh (the fields read the selection's bounds, the
// controls are shown and enabled).
#include <benchmark/benchmark.h>

#include <memory>

#include "SketchView/bench/BenchStage.h"
#include "TarvelPanels/PIPositionSection.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace {

using namespace tarvel;

// The stage with n selected squares, the section's controls and its
// controller over a model of the stage's selection.
struct PIPositionBenchSetup {
    explicit PIPositionBenchSetup(int n) : manager(nullptr)
    {
        for (int i = 0; i < n; ++i) {
            CPicShape* square = stage.AddSquare(i, 0xFFFF0000u);
            square->SetObjectBits(CPicShape::kDrawingObject);
            square->Select(true, false);
        }
        stage.ShowAt(3277);
        manager.GetSelection().view = stage.view.get();
        SRECT bounds;
        stage.view->SelectionBounds(&bounds, false);
        manager.GetSelection().SetSelectedFrame(bounds);
        model.SetManager(&manager);
        section = PISection::Make<PIPositionSection>();
        section->widthField = std::make_shared<UI_HotTextNumber_Kesto>();
        section->heightField = std::make_shared<UI_HotTextNumber_Kesto>();
        section->xField = std::make_shared<UI_HotTextNumber_Kesto>();
        section->yField = std::make_shared<UI_HotTextNumber_Kesto>();
        section->lockButton = std::make_shared<UI_LockButton_Kesto>();
        for (auto* field : {&section->widthField, &section->heightField, &section->xField, &section->yField})
            (*field)->SetNumericInput(2);
        section->CreateController();
        controller = section->GetPositionController();
        controller->SetModel(&model);
        controller->ConnectControls();
        controller->SyncXYWH(false, false);
    }

    benchstage::BenchStage stage;
    PIManager manager;
    PIPositionModel model;
    std::shared_ptr<PIPositionSection> section;
    PIPositionController* controller = nullptr;
};

void BM_PositionScrubStep(benchmark::State& state)
{
    PIPositionBenchSetup setup(static_cast<int>(state.range(0)));
    UI_HotTextNumber_Kesto& width = *setup.section->widthField;
    auto mouse = [&](int action, float x) {
        width.UI_DoMouseEvent(nullptr, nubraui::ui::MouseEvent(action, 1, 1, nubraui::ui::PointF{x, 5}, 0));
    };
    mouse(nubraui::ui::MouseEvent::kPress, 0);
    float x = 0;
    for (auto _ : state) {
        // Back and forth by a pixel: every step maps the selection anew.
        x = x > 0 ? 0 : 1;
        mouse(nubraui::ui::MouseEvent::kMove, x);
        benchmark::DoNotOptimize(setup.model.current);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PositionScrubStep)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

void BM_PositionRefresh(benchmark::State& state)
{
    PIPositionBenchSetup setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        setup.controller->SyncXYWH(false, false);
        setup.controller->SyncInfo();
        benchmark::DoNotOptimize(setup.model.width);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PositionRefresh)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

} // namespace
