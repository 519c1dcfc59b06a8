// Speed of timeline playback in the stage view: N symbol instances (100 or
// 1,000), each classic-tweened across the stage on a layer of its own over
// 24 frames, played at 24 fps with onion skins off and on (two frames each
// side, drawn). One step is DoPlay at a due frame and the redraw of what it
// invalidated. BM_PlaybackStep times steps; BM_PlaybackTenSeconds plays 10
// seconds on a fake clock that also moves by the time each step really
// took, and reports the frames dropped against those due (10 s / 42 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "playerengine/AuthorSound.h"

namespace {

int64_t gPlaybackBenchNowMs = 0;

class PlaybackBenchView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 1280, 0, 800}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 1280, 800}; }
};

struct PlaybackBenchStage {
    HeldDocument doc = MakeHeldDocument();
    CDocumentPage scene{doc.get()};
    CDocumentPage dot{doc.get()};
    CPicPage* content = new CPicPage;
    std::unique_ptr<PlaybackBenchView> view;

    PlaybackBenchStage(int instances, bool onion)
    {
        CAuthorSoundMix::s_clockMs = [] { return gPlaybackBenchNowMs; };
        CAuthorSoundMix::theSoundMix()->SetOutput(
            std::make_unique<nubraui::audio::NullOutput>([] { return gPlaybackBenchNowMs; }));
        PagesOf(*doc).SetFirstPage(&scene);
        PagesOf(*doc).SetCurrentPage(&scene);
        StageOf(*doc).SetFrameRate(24 << 16);
        StageOf(*doc).SetDisplayFlags(0x10);   // loop, no sounds
        scene.SetContent(content);
        StageOf(*doc).SetPaperBounds(SRECT{0, 25600, 0, 16000});
        // The symbol: one filled 400-twip square.
        dot.SetSymbolNumber(1);
        dot.SetContent(new CPicPage);
        auto* dotLayer = new CPicLayer;
        dot.GetContent()->AddChild(dotLayer, CPicObj::kLast);
        CPicFrame* dotFrame = dotLayer->Create();
        auto* square = new CPicShape(false);
        SRECT r{0, 400, 0, 400};
        PATH path;
        PathMakeRect(&path, &r);
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillSolid;
        fill.color.all = 0xFF3366CCu;
        const uint16_t index = ShapeFindFill(&square->shape, &fill);
        ShapeAddPath(&square->shape, &path, 0, 0, 0);
        SPOINT inside{200 << shapeUnitShift, 200 << shapeUnitShift};
        if (SHAPE_CONTOUR* contour = ShapeFindContour(&square->shape, &inside))
            ShapeContourSetFill(&square->shape, contour, index);
        dotFrame->AddChild(square, CPicObj::kLast);

        for (int i = 0; i < instances; ++i) {
            auto* layer = new CPicLayer;
            content->AddChild(layer, CPicObj::kLast);
            CPicFrame* from = layer->Create();
            from->SetDuration(23);
            CPicFrame* to = layer->Create();
            to->SetDuration(1);
            const SCOORD y = (i * 211) % 15400;
            for (CPicFrame* key : {from, to}) {
                auto* instance = new CPicSymbol(false);
                key->AddChild(instance, CPicObj::kLast);
                instance->Attach(&dot);
                MATRIX at;
                MatrixIdentity(&at);
                at.tx = key == from ? (i * 397) % 4000 : 20000 + (i * 397) % 4000;
                at.ty = y;
                instance->SetMatrix(&at);
            }
            from->SetKeyMode(CPicFrame::kClassicTween);
        }
        view = std::make_unique<PlaybackBenchView>();
        view->SetPage(&scene);
        view->Zoom(3277 / 4, nullptr);
        if (onion) {
            view->SetOnionMode(CSketchView::kShowBetween);
        }
        view->UpdateBuffer();
    }
    PlaybackBenchStage(const PlaybackBenchStage&) = delete;
    PlaybackBenchStage& operator=(const PlaybackBenchStage&) = delete;
    ~PlaybackBenchStage()
    {
        view->Stop();
        view.reset();
        CAuthorSoundMix::theSoundMix()->SetOutput(nullptr);
        HistoryOf(*doc).FreeTransactions(0);
        CPicObj::sDeleteContext = doc.get();
        scene.FreeContents();
        dot.FreeContents();
        CPicObj::sDeleteContext = nullptr;
    }
    // Plays one frame: the clock moves to the next frame's time.
    void Step()
    {
        gPlaybackBenchNowMs += view->GetFramePeriod();
        view->DoPlay();
        view->UpdateBuffer();
    }
};

// Onion skins are off while playing; the step with them on measures what
// the saved mode costs (nothing, if playback turns them off as it should).
void BM_PlaybackStep(benchmark::State& state)
{
    gPlaybackBenchNowMs = 1000;
    PlaybackBenchStage stage(static_cast<int>(state.range(0)), state.range(1) != 0);
    stage.view->Play(true);
    for (auto _ : state)
        stage.Step();
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlaybackStep)
    ->ArgsProduct({{100, 1000}, {0, 1}})
    ->ArgNames({"instances", "onion"})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_PlaybackTenSeconds(benchmark::State& state)
{
    int64_t dropped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gPlaybackBenchNowMs = 1000;
        PlaybackBenchStage stage(static_cast<int>(state.range(0)), state.range(1) != 0);
        state.ResumeTiming();
        stage.view->Play(true);
        int shown = 0;
        const int64_t end = gPlaybackBenchNowMs + 10000;
        int last = stage.view->ActiveFrame();
        while (gPlaybackBenchNowMs < end) {
            // The timer ticks every millisecond; a step lasts what it
            // really took.
            const auto start = std::chrono::steady_clock::now();
            stage.view->DoPlay();
            stage.view->UpdateBuffer();
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
            gPlaybackBenchNowMs += std::max<int64_t>(1, took);
            if (stage.view->ActiveFrame() != last) {
                ++shown;
                last = stage.view->ActiveFrame();
            }
        }
        const int64_t due = 10000 / CSketchView::FramePeriod(24 << 16);
        dropped = std::max<int64_t>(0, due - shown);
    }
    state.counters["dropped"] = static_cast<double>(dropped);
}
BENCHMARK(BM_PlaybackTenSeconds)
    ->ArgsProduct({{100, 1000}, {0, 1}})
    ->ArgNames({"instances", "onion"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
