// Speed of the stage view over a document of many layers: N layers (500 to
// 5,000), each holding one keyframe of three shapes (a filled rectangle, a
// filled oval and a stroked rectangle) scattered over a 25600 by 16000 twip
// stage, drawn through the editing view into a 1280 by 800 pixel buffer.
// BM_FirstPaint: a new view over the page, zoomed and drawn whole.
// BM_RepaintAfterZoom: a view drawn at 100 %, then zoomed to 400 % or 25 %
// and drawn again (only the second draw and the zoom are timed). The
// shapes ask again the calls their last walk made of the renderer
// (DrawEdgeCache.h); BM_RepaintAfterZoomWalked: the same with nothing kept,
// every zoom walking every shape.
// BM_FrameChange: each layer holds two keyframes of other shapes; the view
// goes to the other frame and draws it. A keyframe keeps what it gave the
// renderer (DrawEdgeCache.h): its first drawing walks its shapes, later
// ones give that again. BM_FrameChangeWalked: the same with nothing kept,
// every frame change walking every shape (what a first visit costs).
// BM_FirstVisit: a page just made (as one just opened) drawn for the first
// time at 100 %: nothing is kept yet, every shape is walked and keeps what
// it asked of the renderer. BM_FirstVisitWalked: the same keeping nothing.
// BM_ScrollRepaint: the view at 100 % scrolls by a line (30 pixels) down
// or up and draws what came into view.
// BM_PartialRepaint: a 64 by 64 pixel part of the view is invalidated (as
// a change to one object there does) and drawn.
// Times are wall-clock: large sweeps run in bands on several threads. The
// counter "pixels" hashes what the view shows (of frame 1 for BM_FrameChange).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Renderer/DrawEdgeCache.h"
#include "playerengine/BitBuffer.h"

namespace {

class LayersBenchView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 1280, 0, 800}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 1280, 800}; }
};

// A scroll view over a large content, in view pixels, that does not clamp.
class LayersBenchScroll : public SketchScrollHost
{
public:
    SRECT GetContentRect() override { return content; }
    void SetContentRect(const SRECT& r) override { content = r; }
    SRECT GetViewedContentRect() override { return SRECT{pos.x, pos.x + 1280, pos.y, pos.y + 800}; }
    void ScrollIntoView(const SRECT& r) override { pos = SPOINT{r.xmin, r.ymin}; }

    SRECT content{0, 8000, 0, 8000};
    SPOINT pos{0, 0};
};

SHAPE_FILL LayersBenchSolid(uint32_t argb)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillSolid;
    f.color.all = argb;
    return f;
}

struct LayersPage {
    CSketchDoc doc;
    CDocumentPage scene{&doc};
    CPicPage* content = new CPicPage;

    explicit LayersPage(int layers, int keyframes = 1)
    {
        doc.SetFirstPage(&scene);
        doc.SetCurrentPage(&scene);
        scene.SetContent(content);
        doc.SetPaperBounds(SRECT{0, 25600, 0, 16000});
        // The first keyframes draw from one sequence and the later ones from
        // another, so that the first frame is the same page either way.
        uint32_t seeds[2] = {777, 4242};
        for (int l = 0; l < layers; ++l) {
            auto* layer = new CPicLayer;
            content->AddChild(layer, CPicObj::kLast);
            for (int f = 0; f < keyframes; ++f) {
                uint32_t& seed = seeds[f == 0 ? 0 : 1];
                auto next = [&seed](uint32_t range) {
                    seed = seed * 1664525u + 1013904223u;
                    return static_cast<int32_t>((seed >> 8) % range);
                };
                CPicFrame* frame = layer->Create();
                frame->SetDuration(1);
                for (int k = 0; k < 3; ++k) {
                    auto* object = new CPicShape(false);
                    const SCOORD x = next(24800), y = next(15200);
                    const SRECT r{x, x + 100 + next(700), y, y + 100 + next(700)};
                    const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(next(0xFFFFFF));
                    PATH path;
                    if (k == 1)
                        PathMakeCircle(&path, &r);
                    else
                        PathMakeRect(&path, &r);
                    if (k == 2) {
                        SHAPE_LINE line;
                        ShapeEmptyLine(&line);
                        line.thickness = 40;
                        line.fill = LayersBenchSolid(colour);
                        ShapeAddPath(&object->shape, &path, ShapeFindLine(&object->shape, &line), 0, 0);
                    } else {
                        SHAPE_FILL fill = LayersBenchSolid(colour);
                        const uint16_t index = ShapeFindFill(&object->shape, &fill);
                        ShapeAddPath(&object->shape, &path, 0, 0, 0);
                        SPOINT inside{((r.xmin + r.xmax) / 2) << shapeUnitShift,
                                      ((r.ymin + r.ymax) / 2) << shapeUnitShift};
                        if (SHAPE_CONTOUR* contour = ShapeFindContour(&object->shape, &inside))
                            ShapeContourSetFill(&object->shape, contour, index);
                    }
                    frame->AddChild(object, CPicObj::kFirst);
                }
            }
        }
        // Opening a document closes its read as one update: the shapes'
        // bounds are then known, as they are after any finished edit.
        content->Resolve();
        content->CalcUpdate(nullptr);
    }
    LayersPage(const LayersPage&) = delete;
    LayersPage& operator=(const LayersPage&) = delete;
    ~LayersPage()
    {
        doc.FreeTransactions(0);
        scene.FreeContents();
    }
};

constexpr SFIXED kLayersScale100 = 3277;

// A hash of the view's pixels (FNV-1a over the words, 32 bits: exact as a
// counter), so that runs of two builds can be compared.
double LayersPixelHash(LayersBenchView& view)
{
    CBitBuffer& bits = view.Bits();
    uint32_t h = 2166136261u;
    for (int32_t y = 0; y < bits.height(); ++y) {
        const uint32_t* row = bits.Row(y);
        for (int32_t x = 0; x < bits.width(); ++x)
            h = (h ^ row[x]) * 16777619u;
    }
    return static_cast<double>(h);
}

SFIXED ZoomOf(int64_t percent)
{
    return static_cast<SFIXED>(kLayersScale100 * percent / 100);
}

void BM_FirstPaint(benchmark::State& state)
{
    LayersPage page(static_cast<int>(state.range(0)));
    const SFIXED scale = ZoomOf(state.range(1));
    for (auto _ : state) {
        LayersBenchView view;
        view.SetPage(&page.scene);
        view.Zoom(scale, nullptr);
        benchmark::DoNotOptimize(view.UpdateBuffer());
    }
    LayersBenchView drawn;
    drawn.SetPage(&page.scene);
    drawn.Zoom(scale, nullptr);
    drawn.UpdateBuffer();
    state.counters["pixels"] = LayersPixelHash(drawn);
    state.SetComplexityN(state.range(0));
}

void BM_RepaintAfterZoom(benchmark::State& state)
{
    LayersPage page(static_cast<int>(state.range(0)));
    const SFIXED scale = ZoomOf(state.range(1));
    LayersBenchView view;
    view.SetPage(&page.scene);
    for (auto _ : state) {
        state.PauseTiming();
        view.Zoom(kLayersScale100, nullptr);
        view.UpdateBuffer();
        state.ResumeTiming();
        view.Zoom(scale, nullptr);
        benchmark::DoNotOptimize(view.UpdateBuffer());
    }
    state.counters["pixels"] = LayersPixelHash(view);
    state.SetComplexityN(state.range(0));
}

void BM_RepaintAfterZoomWalked(benchmark::State& state)
{
    DrawEdgeCache::SetEnabled(false);
    BM_RepaintAfterZoom(state);
    DrawEdgeCache::SetEnabled(true);
}

void BM_FrameChange(benchmark::State& state)
{
    LayersPage page(static_cast<int>(state.range(0)), 2);
    LayersBenchView view;
    view.SetPage(&page.scene);
    view.UpdateBuffer();
    int frame = 0;
    for (auto _ : state) {
        frame = 1 - frame;
        view.SetActiveFrame(frame);
        benchmark::DoNotOptimize(view.UpdateBuffer());
    }
    view.SetActiveFrame(1);
    view.UpdateBuffer();
    state.counters["pixels"] = LayersPixelHash(view);
    state.SetComplexityN(state.range(0));
}

void BM_FrameChangeWalked(benchmark::State& state)
{
    DrawEdgeCache::SetEnabled(false);
    BM_FrameChange(state);
    DrawEdgeCache::SetEnabled(true);
}

void BM_FirstVisit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<LayersPage>(static_cast<int>(state.range(0)));
        auto view = std::make_unique<LayersBenchView>();
        view->SetPage(&page->scene);
        state.ResumeTiming();
        benchmark::DoNotOptimize(view->UpdateBuffer());
        state.PauseTiming();
        view.reset();
        page.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_FirstVisitWalked(benchmark::State& state)
{
    DrawEdgeCache::SetEnabled(false);
    BM_FirstVisit(state);
    DrawEdgeCache::SetEnabled(true);
}

void BM_ScrollRepaint(benchmark::State& state)
{
    LayersPage page(static_cast<int>(state.range(0)));
    LayersBenchScroll scroll;
    scroll.pos = SPOINT{0, 200};
    LayersBenchView view;
    view.SetScrollHost(&scroll);
    view.SetPage(&page.scene);
    view.UpdateBuffer();
    int32_t step = CSketchView::kScrollLine;
    for (auto _ : state) {
        scroll.pos.y += step;
        step = -step;
        benchmark::DoNotOptimize(view.UpdateBuffer());
    }
    state.SetComplexityN(state.range(0));
}

void BM_PartialRepaint(benchmark::State& state)
{
    LayersPage page(static_cast<int>(state.range(0)));
    LayersBenchView view;
    view.SetPage(&page.scene);
    view.UpdateBuffer();
    const SRECT part{608, 672, 368, 432};
    for (auto _ : state) {
        view.InvalidateBufferRect(&part);
        benchmark::DoNotOptimize(view.UpdateBuffer());
    }
    state.SetComplexityN(state.range(0));
}

void LayersArgs(benchmark::internal::Benchmark* b, bool withHundred)
{
    for (int64_t zoom : {100, 400, 25}) {
        if (zoom == 100 && !withHundred)
            continue;
        for (int64_t n : {500, 1000, 2000, 5000})
            b->Args({n, zoom});
    }
}

BENCHMARK(BM_FirstPaint)
    ->Apply([](benchmark::internal::Benchmark* b) { LayersArgs(b, true); })
    ->ArgNames({"layers", "zoom"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RepaintAfterZoom)
    ->Apply([](benchmark::internal::Benchmark* b) { LayersArgs(b, false); })
    ->ArgNames({"layers", "zoom"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RepaintAfterZoomWalked)
    ->Args({500, 25})
    ->Args({5000, 400})
    ->Args({5000, 25})
    ->ArgNames({"layers", "zoom"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_FrameChange)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->ArgName("layers")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FrameChangeWalked)
    ->Arg(500)
    ->Arg(5000)
    ->ArgName("layers")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FirstVisit)
    ->Arg(500)
    ->Arg(5000)
    ->ArgName("layers")
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FirstVisitWalked)
    ->Arg(500)
    ->Arg(5000)
    ->ArgName("layers")
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScrollRepaint)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->ArgName("layers")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PartialRepaint)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->ArgName("layers")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
