// Speed of a stage view's redraw through the renderer: a generated page of
// N shapes (rectangles, ovals, strokes, a tenth with linear gradients) on
// 10 layers into a 1280 x 800 view at 100 % and 25 %, pixel ratio 1 and 2;
// a full redraw and a redraw of a 100 x 100 pixel invalidated region.
// Frames per second are items per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocStage.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "StageView/StageView.h"
#include "AppFramework/SketchDocModel.h"

namespace {

// Reports a fixed rectangle in place of a real window's client area, so a run needs no window. The
// rectangle is in device pixels, so a run at ratio 2 must enlarge it.
class BenchView : public CStageView
{
public:
    SRECT GetScreenRect() override { return screen; }
    SRECT screen{0, 1280, 0, 800};
};

SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillSolid;
    f.color.all = argb;
    return f;
}

SHAPE_FILL Gradient(uint32_t from, uint32_t to, const SRECT& r)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillLinearGradient;
    f.gradCount = 2;
    f.posArray[0] = 0;
    f.posArray[1] = 255;
    f.colorArray[0].all = from;
    f.colorArray[1].all = to;
    // The gradient square is 32768 units wide, so the scale is width / 32768 in 16.16: 1000 twips
    // give 2000, and 32768 * 2000 / 65536 is 1000 again. The shift is done in 64 bits because a
    // width from 32768 twips on would overflow 32. Only the width counts; the height does not
    // change the scale.
    const SFIXED s = static_cast<SFIXED>((int64_t{r.xmax - r.xmin} << 16) / 32768);
    f.matrix = MATRIX{s, 0, 0, s, (r.xmin + r.xmax) / 2, (r.ymin + r.ymax) / 2};
    return f;
}

// A page of `count` shapes spread over a 1280 x 800 pixel stage.
struct GeneratedPage {
    HeldDocument doc = MakeHeldDocument();
    // Needs `doc` declared above it: the scene is built from the document's model and must be
    // destroyed before the document.
    CDocumentPage scene{ModelOf(doc.get())};
    explicit GeneratedPage(int count)
    {
        PagesOf(*doc).SetFirstPage(&scene);
        StageOf(*doc).SetPaperBounds(SRECT{0, 25600, 0, 16000});
        SRGB white;
        white.all = 0xFFFFFFFFu;
        StageOf(*doc).SetBackgroundColor(white);
        auto* content = new CPicPage;
        scene.SetContent(content);
        CPicFrame* frames[10];
        for (CPicFrame*& frame : frames) {
            auto* layer = new CPicLayer;
            content->AddChild(layer, CPicObj::kLast);
            frame = layer->Create();
        }
        // The fixed seed makes a given count produce the same page on every run, so timings can be
        // compared. The multiplication wraps modulo 2^32, and the low 8 bits are dropped because
        // they repeat with a short period.
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int32_t>((seed >> 8) % range);
        };
        for (int i = 0; i < count; ++i) {
            auto* object = new CPicShape(false);
            SHAPE* shape = &object->shape;
            const int32_t x = next(24000), y = next(14400);
            // Braces evaluate left to right, which fixes the order of the random draws. The
            // largest right edge is 23999 + 200 + 1399 = 25598 and the largest bottom edge 15998,
            // so each shape stays on the 25600 x 16000 stage.
            const SRECT r{x, x + 200 + next(1400), y, y + 200 + next(1400)};
            const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(next(0xFFFFFF));
            PATH path;
            const int kind = i % 3;
            if (kind == 0)
                PathMakeRect(&path, &r);
            else
                PathMakeCircle(&path, &r);
            if (kind == 2) {
                SHAPE_LINE line;
                ShapeEmptyLine(&line);
                line.thickness = static_cast<int16_t>(20 + next(80));
                line.fill = Solid(colour);
                const uint16_t index = ShapeFindLine(shape, &line);
                ShapeAddPath(shape, &path, index, 0, 0);
            } else {
                // Strokes never get here, so index 11 (kind 2) stays solid while 1 and 21 get
                // gradients. Since the layer is also chosen by i % 10, the gradients all lie on
                // the second layer.
                SHAPE_FILL fill = i % 10 == 1 ? Gradient(colour, 0xFF0000FFu, r) : Solid(colour);
                const uint16_t index = ShapeFindFill(shape, &fill);
                ShapeAddPath(shape, &path, 0, index, 0);
            }
            frames[i % 10]->AddChild(object);
        }
    }
    ~GeneratedPage() { scene.FreeContents(); }
};

void BM_StageRedraw(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // 819 is 3277 / 4 rounded down.
    const SFIXED zoom = state.range(1) == 100 ? 3277 : 819;
    const int ratio = static_cast<int>(state.range(2));
    const bool region = state.range(3) != 0;
    GeneratedPage page(count);
    // Declared after the page, so the view is destroyed first, while the page it shows still
    // exists.
    BenchView view;
    view.SetPage(&page.scene);
    view.SetPasteboardMode(CStageView::kWithPasteboard);
    view.SetScreenScalefactor(ratio);
    view.SetZoomMatrix(MATRIX{zoom, 0, 0, zoom, 0, 0});
    view.screen = SRECT{0, 1280 * ratio, 0, 800 * ratio};
    // Draws once before the timed loop, so that setting up the buffer is not measured.
    view.UpdateBuffer();
    // The region grows with the ratio to cover the same part of the page: 100 x 100 device pixels
    // at ratio 1, 200 x 200 at ratio 2.
    const SRECT small{400 * ratio, 500 * ratio, 300 * ratio, 400 * ratio};
    for (auto _ : state) {
        // Invalidates in each pass so that there is something to redraw; null stands for the whole
        // view.
        view.InvalidateBufferRect(region ? &small : nullptr);
        benchmark::DoNotOptimize(view.UpdateBuffer());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["shapes"] = count;
}

void Args(benchmark::internal::Benchmark* b)
{
    // The order of the values must match state.range(0) to range(3) and the names given to
    // ArgNames. The shape counts are 1250, 2500, 5000 and 10000, which makes 32 combinations.
    for (int64_t region : {0, 1})
        for (int64_t ratio : {1, 2})
            for (int64_t zoom : {100, 25})
                for (int64_t n = 1250; n <= 10000; n *= 2)
                    b->Args({n, zoom, ratio, region});
}

BENCHMARK(BM_StageRedraw)->Apply(Args)->Unit(benchmark::kMillisecond)->ArgNames({"shapes", "zoom", "ratio", "region"});

} // namespace
