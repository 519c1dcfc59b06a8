// Speed of the timeline view: painting a 1600 by 600 control into the
// raster drawbot, whole and after a playhead move, over 25 to 200 layers of
// 2,000 frames of mixed spans; and taking a stage selection of 250 to 2,000
// keyframes into the frame selection.
#include <benchmark/benchmark.h>

#include <memory>

#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/TimelineEditFixture.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Timeline/TrackControl.h"
#include "nubraui/drawbot/RasterDrawbot.h"

namespace {

// Answers a constant screen rectangle, so the layout does not vary between runs.
class BenchView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

// Spans of 1 to 12 frames, every third one a classic tween, up to 2,000
// frames per layer.
void FillMixedSpans(CPicLayer* layer, int seed)
{
    int total = 0;
    for (int i = 0; total < 2000; ++i) {
        // With seed 0 the spans last 1, 8, 3, 10 frames and so on, passing through all 12 lengths
        // before repeating; the seed shifts the sequence from layer to layer. std::min cuts the
        // last span so that the total lands on exactly 2000 and ends the loop.
        const int duration = std::min(1 + (i * 7 + seed) % 12, 2000 - total);
        CPicFrame* frame = layer->Create();
        frame->SetDuration(duration);
        // Only the low byte, which holds the span type, is replaced; the other default mode bits
        // stay.
        if (i % 3 == 0)
            frame->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | 1);
        total += duration;
    }
}

struct BenchTimeline {
    explicit BenchTimeline(int layers)
    {
        kestopro::InstallKestoThemeColors();
        for (int i = 0; i < layers; ++i)
            FillMixedSpans(t.AddLayer({}, u"Layer"), i);
        // The scene is filled before the view gets it, and the control has its size before it is
        // bound to the view and works out its grid.
        view.SetPage(&t.scene);
        control = std::make_unique<tarvel::TarvelTrackControl>();
        control->UI_SetSize(1600, 600);
        control->DocumentViewActivationChanged(&view);
        control->CalcGridDims();
        control->SizeControl(0);
    }
    // The body runs before any member is destroyed, so the control lets go of the view while view
    // and document still exist. The members then go in reverse order: control, view, document.
    ~BenchTimeline() { control->DocumentViewActivationChanged(nullptr); }

    TimelineDocument t;
    BenchView view;
    std::unique_ptr<tarvel::TarvelTrackControl> control;
};

void BM_DrawWhole(benchmark::State& state)
{
    BenchTimeline bench(static_cast<int>(state.range(0)));
    nubraui::drawbot::RasterDrawbot bot(1600, 600, 0xFFFFFFFFu);
    for (auto _ : state)
        bench.control->UI_Draw(bot);
    state.SetComplexityN(state.range(0));
}
// The range runs the two ends and the powers of two between them: 25, 32, 64, 128 and 200 layers.
BENCHMARK(BM_DrawWhole)->RangeMultiplier(2)->Range(25, 200)->Complexity()->Unit(benchmark::kMillisecond);

void BM_DrawAfterPlayheadMove(benchmark::State& state)
{
    BenchTimeline bench(static_cast<int>(state.range(0)));
    nubraui::drawbot::RasterDrawbot bot(1600, 600, 0xFFFFFFFFu);
    int frame = 0;
    for (auto _ : state) {
        // Steps through frames 0 to 149, so each pass moves the playhead by one frame, except the
        // wrap from 149 back to 0.
        frame = (frame + 1) % 150;
        bench.control->SetFrameNum(frame);
        const nubraui::ui::RectF r = bench.control->UI_GetInvalidRect();
        // Saving and restoring the state drops this pass's clip; without it the clips of
        // successive passes would pile up in the one drawbot.
        bot.SaveState();
        bot.ClipToRect({r.x, r.y, r.x + r.width, r.y + r.height});
        bench.control->UI_Draw(bot);
        bot.RestoreState();
        bench.control->UI_UpdateNow();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DrawAfterPlayheadMove)->RangeMultiplier(2)->Range(25, 200)->Complexity()->Unit(benchmark::kMicrosecond);

void BM_SyncTimelineToDocument(benchmark::State& state)
{
    const int keyframes = static_cast<int>(state.range(0));
    TimelineDocument t;
    // Each keyframe gets a layer of its own with one selected drawing, so the measured size counts
    // layers and selected objects alike.
    for (int i = 0; i < keyframes; ++i) {
        CPicLayer* layer = t.AddLayer({4}, u"Layer");
        CPicShape* drawing = NewDrawing(1, i * 20, 0);
        layer->FindFrame(0)->AddChild(drawing, CPicObj::kLast);
        drawing->Select(true, true);
    }
    BenchView view;
    view.SetPage(&t.scene);
    tarvel::TarvelTrackControl control;
    control.UI_SetSize(1600, 600);
    control.DocumentViewActivationChanged(&view);
    control.CalcGridDims();
    for (auto _ : state) {
        // Emptying the list first makes each pass rebuild the whole selection; its cost is part of
        // the time measured.
        control.F4_ResetSelectionList();
        control.F4_SyncTimelineToDocument();
        benchmark::DoNotOptimize(control.NumSelections());
    }
    control.DocumentViewActivationChanged(nullptr);
    state.SetComplexityN(keyframes);
}
BENCHMARK(BM_SyncTimelineToDocument)->RangeMultiplier(2)->Range(250, 2000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
