// Speed of the frame inspector's model: reading 1,000 to 16,000 selected
// keyframes (one layer, two frames each, every other one labelled and with
// an ease) with the mixed flags and tweenability.
#include <benchmark/benchmark.h>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "TarvelPanels/PIFrameModel.h"
#include "TarvelPanels/TarvelPIManager.h"

namespace {

using namespace tarvel;

// Builds one layer of two-frame keyframes, selects the whole span through the view's frame list,
// and times the frame model reading it back. The model reaches the selection through a manager
// that is given the view and the document, so both are set before the loop. Nothing changes
// between passes, so each one reads the same frames.
class FrameBenchView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

void BM_FrameModelUpdate(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer(std::vector<int>(static_cast<size_t>(count), 2));
    t.Begin();
    int i = 0;
    // The index advances with each child, so only even children get the tween, ease and label; the
    // rest stay as created, which leaves the selection mixed.
    for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext(), ++i)
        if (CPicFrame* frame = child->GetCPicFramePtr(); frame && i % 2 == 0) {
            frame->SetKeyMode(CPicFrame::kClassicTween);
            // Even indexes only, so the eases run through 0, 2, up to 98 and then repeat.
            frame->SetAcceleration(i % 100);
            frame->SetLabel(CString(u"label"), CPicFrame::kLabelName);
        }
    t.End();
    HistoryOf(t.doc).FreeTransactions(0);
    FrameBenchView view;
    view.SetPage(&t.scene);
    // Each keyframe lasts two frames: 1,000 keyframes need the range 0 to 2,000.
    view.frames.AddItem(CFrameSelection(layer, 0, 2 * count));
    PIManager manager(nullptr);
    manager.GetSelection().view = &view;
    manager.GetSelection().document = &t.doc;
    PIFrameModel model;
    model.SetManager(&manager);
    for (auto _ : state) {
        model.UpdateModel();
        benchmark::DoNotOptimize(model.easeMixed);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_FrameModelUpdate)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Complexity();

} // namespace

