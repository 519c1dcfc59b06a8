// Speed of the colour effect and display models over N selected clips:
// reading the selection with its mixed states, one live step of a slider
// drag (each step writes every marked clip), and the display section's
// mixed states.
#include <benchmark/benchmark.h>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TarvelPanels/TarvelPISymbolEffects.h"

namespace {

using namespace tarvel;

// Times two models, one for colour effects and one for display settings, over tinted and blended
// symbol instances. Both read the same manager, whose object list the stage fills as it places the
// instances. The read benchmarks update a model again and again over unchanged objects. The drag
// benchmark updates once, names the kind of edit, then sends one new tint percentage per pass and
// ends the drag after the loop.
class FxBenchView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

struct FxBenchStage {
    explicit FxBenchStage(int count)
    {
        PagesOf(d.doc).SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        colour.SetManager(&manager);
        display.SetManager(&manager);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
        CDocumentPage* page = d.AddSymbol(1, {1});
        for (int i = 0; i < count; ++i) {
            CPicSymbol* s = d.Place(page);
            s->SetBehavior(2);
            // Alternate tints: the percentage is mixed.
            SRGB red;
            red.all = 0xFFFF0000;
            // Even instances get 60 percent and odd ones 40 in the same red, so only the amount
            // differs.
            s->SetColorEffectTint(i % 2 ? 40 : 60, red, 0);
            // Two blend modes alternate as well, which gives the display benchmark its mixed
            // state.
            s->SetBlendMode(static_cast<unsigned char>(i % 2 ? 3 : 4));
            s->SetSelected(true);
            manager.GetSelection().objects.push_back(s);
        }
    }

    symboltest::SymbolDocument d;
    FxBenchView view;
    // Declared before the models, which are handed its address, so it is destroyed after them.
    PIManager manager{nullptr};
    PIColorStyleModel colour;
    PICompositionModel display;
};

void FxBenchColorRead(benchmark::State& state)
{
    FxBenchStage stage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        stage.colour.UpdateModel();
        benchmark::DoNotOptimize(stage.colour.mixedTintPercent);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(FxBenchColorRead)->Arg(100)->Arg(1000)->Arg(4000)->Complexity();

void FxBenchLiveTintStep(benchmark::State& state)
{
    FxBenchStage stage(static_cast<int>(state.range(0)));
    stage.colour.UpdateModel();
    // Set before the first step, so that the live drag knows which of the model's values to write.
    stage.colour.pendingEditType = PIColorStyleModel::kEditTint;
    int percent = 0;
    for (auto _ : state) {
        stage.colour.tintPercent = static_cast<int16_t>(percent);
        // Runs through 0 to 100 and wraps: after 100 comes 101 % 101 = 0. Each step therefore
        // carries a percentage unlike the one before.
        percent = (percent + 1) % 101;
        stage.colour.DoLiveDrag(0);
    }
    // Outside the loop, so all passes belong to one drag and its closing work is not timed.
    stage.colour.EndLiveDrag();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(FxBenchLiveTintStep)->Arg(100)->Arg(1000)->Complexity();

void FxBenchDisplayRead(benchmark::State& state)
{
    FxBenchStage stage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        stage.display.UpdateModel();
        benchmark::DoNotOptimize(stage.display.blendMixed);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(FxBenchDisplayRead)->Arg(100)->Arg(1000)->Arg(4000)->Complexity();

} // namespace
