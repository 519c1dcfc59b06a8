// Speed of the symbol instance model over N selected instances: reading
// the selection (kind, names and mixed states) and a kind change that
// replaces every instance in one step.
#include <benchmark/benchmark.h>

#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TarvelPanels/TarvelPISymbol.h"

namespace {

using namespace tarvel;

// Times a symbol model over instances whose names alternate, first reading the selection and then
// changing the kind of them all. The model works from the object list in the manager, which the
// stage fills by walking the keyframe's children. A kind change replaces the instances, so that
// list is rebuilt after each change, with the timer stopped, before the model reads it again.
class SymBenchView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

struct SymBenchStage {
    explicit SymBenchStage(int count)
    {
        PagesOf(d.doc).SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        model.SetManager(&manager);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
        CDocumentPage* page = d.AddSymbol(1, {10});
        for (int i = 0; i < count; ++i) {
            CPicSymbol* s = d.Place(page);
            s->SetBehavior(2);
            // Odd instances are named a and even ones b, so from two instances on the names are
            // mixed.
            s->SetInstanceName(CString(i % 2 ? u"a" : u"b"));
        }
        SelectAll();
    }
    void SelectAll()
    {
        // Emptied first: after a kind change the old pointers stand for replaced instances, and
        // appending to them would also grow the list on every pass.
        manager.GetSelection().objects.clear();
        // Walks the keyframe instead of keeping the pointers from the constructor, so it picks up
        // the replacements too.
        for (CPicObj* o = d.key->GetFirstChild(); o; o = o->GetNext()) {
            o->SetSelected(true);
            manager.GetSelection().objects.push_back(o);
        }
    }

    symboltest::SymbolDocument d;
    SymBenchView view;
    PIManager manager{nullptr};
    PISymbolModel model;
};

void SymBenchSetTargetInfo(benchmark::State& state)
{
    SymBenchStage stage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        stage.model.SetTargetInfo();
        benchmark::DoNotOptimize(stage.model.instanceNameMixed);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SymBenchSetTargetInfo)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

void SymBenchKindChange(benchmark::State& state)
{
    SymBenchStage stage(static_cast<int>(state.range(0)));
    int index = 1;
    for (auto _ : state) {
        // Movie clips to buttons and back, one step each.
        stage.model.SetTargetInfo();
        // The first pass sends 0 with index 1, the second 1 with index 0, so each pass asks for a
        // change from the one before.
        stage.model.OnBehaviorChanged(index == 1 ? 0 : 1, index);
        index = 1 - index;
        // Reselecting and dropping the recorded step are upkeep for the next pass and stay out of
        // the measured time.
        state.PauseTiming();
        stage.SelectAll();
        HistoryOf(stage.d.doc).FreeTransactions(0);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SymBenchKindChange)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

} // namespace
