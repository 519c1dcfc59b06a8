// Speed of the motion tween inspector's model: reading 1,000 to 16,000
// selected motion tween spans (one layer, two frames each, every other one
// named, eased and turning) with their mixed flags and path places.
#include <benchmark/benchmark.h>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TarvelPanels/PIMotionTweenModel.h"
#include "TarvelPanels/TarvelPIManager.h"

namespace {

using namespace tarvel;

// Turns each keyframe of one layer into a motion tween holding a symbol instance, selects the
// whole span and times the motion tween model reading it. The manager carries the view and the
// document to the model, so it is filled before the first update. The passes only read; the spans
// are not edited once the loop starts.
class MotionBenchView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

void BM_MotionTweenModelUpdate(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    symboltest::SymbolDocument d;
    CDocumentPage* symbol = d.AddSymbol(1, {1});
    CPicLayer* layer = d.key->Layer();
    d.key->SetDuration(2);
    // Starts at 1 because the fixture's own keyframe, stretched to two frames above, is the first
    // span.
    for (int i = 1; i < count; ++i)
        layer->Create()->SetDuration(2);
    d.Begin();
    int i = 0;
    for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext()) {
        CPicFrame* key = child->GetCPicFramePtr();
        // Skipping before the increment keeps i a count of keyframes, not of children.
        if (!key)
            continue;
        auto* instance = new CPicSymbol(false);
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
        // Gives each instance a place of its own: number 3 is moved by 60 and 30.
        MATRIX m{fixed1, 0, 0, fixed1, 20 * i, 10 * i};
        instance->SetMatrix(&m);
        int last = 0;
        CFrameSelection selection;
        // The instance is already in the keyframe, attached to its symbol and placed, so the
        // motion object is made for a frame with content.
        key->CreateNewMotionObject(nullptr, last, selection);
        // Name, ease and rotation go on even spans only, so these settings differ across the
        // selection.
        if (i % 2 == 0) {
            key->SetTweenInstanceName(u"walker");
            key->SetSimpleEaseForMotion(i % 100);
            key->GetAnimationCore()->SetSimpleLinearRotation(true, 1, 0);
        }
        ++i;
    }
    d.End();
    HistoryOf(d.doc).FreeTransactions(0);
    MotionBenchView view;
    view.SetPage(&d.scene);
    view.frames.AddItem(CFrameSelection(layer, 0, 2 * count));
    PIManager manager(nullptr);
    manager.GetSelection().view = &view;
    manager.GetSelection().document = &d.doc;
    PIMotionTweenModel model;
    model.SetManager(&manager);
    for (auto _ : state) {
        model.UpdateModel();
        benchmark::DoNotOptimize(model.easeMixed);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_MotionTweenModelUpdate)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Complexity();

} // namespace
