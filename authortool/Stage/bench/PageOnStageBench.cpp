// Speed of a page of N layers (1,000 to 5,000) on the live stage, each
// layer one keyframe of three shapes (a filled rectangle, a filled oval, a
// stroked rectangle) scattered over a 25600 by 16000 twip stage.
// BM_PageOnStageFirstDraw: the page drawn under a new parent sprite (every
// object makes its display object); the drawing is cleared untimed.
// BM_PageOnStageRedraw: the page drawn again under the same parent, forced
// (every display object taken again and loaded).
// BM_PageOnStagePaint: the page drawn into a bitmap through an export of
// its own (drawn, painted, cleared), whole (1280 by 800) and as a 64 by 64
// part.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StageDisplayObject.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace {

CPicShape* Box(SCOORD x, SCOORD y, SCOORD w, SCOORD h, std::uint32_t fill, bool stroked)
{
    auto* shape = new CPicShape(false);
    std::uint16_t fillIndex = 0, lineIndex = 0;
    if (stroked) {
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 20;
        line.fill.color.all = 0xFF000000u;
        lineIndex = ShapeFindLine(&shape->shape, &line);
    } else {
        mergetest::AddSolidFills(&shape->shape, 1, fill);
        fillIndex = 1;
    }
    for (const CURVE& c : {mergetest::LineTw(x, y, x + w, y), mergetest::LineTw(x + w, y, x + w, y + h),
                           mergetest::LineTw(x + w, y + h, x, y + h), mergetest::LineTw(x, y + h, x, y)})
        mergetest::MergeCurve(&shape->shape, c, lineIndex, 0, fillIndex);
    SRECT changed;
    ShapeCalcUpdate(&shape->shape, &changed);
    return shape;
}

struct LayeredPage {
    explicit LayeredPage(int layers)
    {
        WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8());
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        page = new CPicPage;
        page->SetOwner(&docPage);
        docPage.SetContent(page);
        std::uint32_t seed = 12345;
        auto next = [&seed](std::uint32_t range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<SCOORD>((seed >> 8) % range);
        };
        for (int i = 0; i < layers; ++i) {
            auto* layer = new CPicLayer;
            page->AddChild(layer, CPicObj::kLast);
            CPicFrame* key = layer->Create();
            for (int k = 0; k < 3; ++k) {
                const SCOORD x = next(25000), y = next(15400);
                key->AddChild(Box(x, y, 200 + next(400), 200 + next(400),
                                  0xFF000000u | (static_cast<std::uint32_t>(next(0xFFFFFF))), k == 2));
            }
        }
        manager = &GiveLiveStage(doc);
        manager->GetPlayer(true);
        player = manager->Player();
    }
    ~LayeredPage() { delete page; }
    std::int64_t NewSprite()
    {
        std::int64_t none[1] = {0};
        return player->CreateASObject("kesto.display.Sprite", 0, none);
    }
    DrawContext Context(std::int64_t parent, std::uint32_t flags = kDrawPass)
    {
        DrawContext ctx;
        ctx.player = player;
        ctx.parentKey = parent;
        ctx.flags = flags;
        return ctx;
    }

    CSketchDoc doc;
    CDocumentPage docPage{&doc};
    CPicPage* page = nullptr;
    SketchDocStagePlayerManager* manager = nullptr;
    CStagePlayer* player = nullptr;
};

void BM_PageOnStageFirstDraw(benchmark::State& state)
{
    LayeredPage scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::int64_t sprite = scene.NewSprite();
        DrawContext ctx = scene.Context(sprite);
        benchmark::DoNotOptimize(scene.page->stageDraw(&ctx));
        state.PauseTiming();
        scene.page->ClearStage(sprite, scene.player);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PageOnStageFirstDraw)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PageOnStageRedraw(benchmark::State& state)
{
    LayeredPage scene(static_cast<int>(state.range(0)));
    const std::int64_t sprite = scene.NewSprite();
    DrawContext first = scene.Context(sprite);
    scene.page->stageDraw(&first);
    for (auto _ : state) {
        DrawContext ctx = scene.Context(sprite, kDrawPass | 0x40);
        benchmark::DoNotOptimize(scene.page->stageDraw(&ctx));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PageOnStageRedraw)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Arguments: layers, bitmap side (0: the whole 1280 by 800 view).
void BM_PageOnStagePaint(benchmark::State& state)
{
    LayeredPage scene(static_cast<int>(state.range(0)));
    const int side = static_cast<int>(state.range(1));
    CBitBuffer bitmap;
    bitmap.CreateBits(side ? side : 1280, side ? side : 800);
    // 25600 twips across 1280 pixels; a part looks at the middle.
    MATRIX fit{fixed1, 0, 0, fixed1, 0, 0};
    if (side)
        fit = MATRIX{fixed1, 0, 0, fixed1, -(12800 - side * 10), -(8000 - side * 10)};
    SRGB white;
    white.all = 0xFFFFFFFFu;
    for (auto _ : state)
        scene.player->DrawPage(scene.page, &fit, &bitmap, white, 0, false);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PageOnStagePaint)
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({1000, 64})
    ->Args({5000, 64})
    ->Unit(benchmark::kMillisecond);

} // namespace
