// Speed of the Filters section over N selected movie clips with three
// filters each: a refresh of the section (equal lists rebuild nothing) and
// one step of a blur drag (the value written to every clip).
#include <benchmark/benchmark.h>

#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffect.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TarvelPanels/FilterSection.h"
#include "mivrel/Collections.h"

namespace {

using namespace tarvel;

// Times a filter section's controller over symbol instances that each carry a drop shadow, a blur
// and a glow. The stage routes the controller to its own view through a class-wide function,
// selects the instances as it builds them and synchronizes once, so the timed loops start from a
// filled section. One benchmark repeats that synchronize; the other takes a row id from the tree
// and writes values to it between a pre-set and a post-set call.
class FiBenchView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

struct FiBenchStage {
    explicit FiBenchStage(int count)
    {
        PagesOf(d.doc).SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        // Held by the class rather than by one section and bound to this stage's address, so two
        // stages must not be alive together and the destructor has to empty it.
        FilterSectionController::SetActiveViewFunction([this] { return &view; });
        section = PISection::Make<FilterSection>();
        section->SetupFiltersPITree(std::make_shared<nubraui::controls::FilterEditor_MultiColumnTree>(1, 18));
        CDocumentPage* page = d.AddSymbol(1, {10});
        for (int i = 0; i < count; ++i) {
            CPicSymbol* s = d.Place(page);
            s->SetBehavior(2);
            CObList list;
            CDropShadowEffect shadow;
            CBlurEffect blur;
            CGlowEffect glow;
            // The order fixes the tree's top-level rows: shadow 0, blur 1, glow 2. The drag
            // benchmark picks the blur as top[1].
            list.AddTail(&shadow);
            list.AddTail(&blur);
            list.AddTail(&glow);
            s->ChangeGraphicEffectsList(&list, false, false, -1, -1);
            s->SetSelected(true);
        }
        section->GetFilterController()->SynchronizeToCurrentSelection();
    }
    ~FiBenchStage()
    {
        // Releases the section while the view function still answers; the view and the document
        // are members and outlive this body.
        section.reset();
        FilterSectionController::SetActiveViewFunction({});
    }

    symboltest::SymbolDocument d;
    FiBenchView view;
    std::shared_ptr<FilterSection> section;
};

void FiBenchRefresh(benchmark::State& state)
{
    FiBenchStage stage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        stage.section->GetFilterController()->SynchronizeToCurrentSelection();
        benchmark::DoNotOptimize(stage.section->GetRowCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(FiBenchRefresh)->Arg(1)->Arg(100)->Arg(1000)->Complexity();

void FiBenchBlurDragStep(benchmark::State& state)
{
    FiBenchStage stage(static_cast<int>(state.range(0)));
    FilterSectionController& controller = *stage.section->GetFilterController();
    // Blur X of the second filter (drop shadow rows come first).
    const auto& top = stage.section->GetTree()->GetTopLevelRows();
    const int64_t row = stage.section->RecordOf(top[1]->GetChildRows()[0].get())->rowId;
    controller.PreSetPropertyValue(row);
    double value = 4;
    for (auto _ : state) {
        // Each write differs from the last: value starts at 4, so the passes write 5, 4, 5 and so
        // on.
        value = value == 4 ? 5 : 4;
        controller.SetPropertyValue(row, value);
    }
    controller.PostSetPropertyValue(row);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(FiBenchBlurDragStep)->Arg(100)->Arg(1000)->Complexity();

} // namespace
