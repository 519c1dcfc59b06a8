// Speed of the builders: a document shape of N edges (a grid of separate
// squares, each filled and stroked) handed to the stage movie as one
// external shape, and a drawing of it alone into a 512 × 512 bitmap through
// an export. Edges per second are items per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "AppFramework/SketchDoc.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StageDisplayObject.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace {

// Puts one merged shape on a page and draws it once under a new sprite, so that both benchmarks
// start from a shape that already has its display object. Of the pointers kept here, the
// destructor deletes only page.
struct Scene {
    explicit Scene(int squares)
    {
        WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8());
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        page = new CPicPage;
        page->SetOwner(&docPage);
        docPage.SetContent(page);
        manager = &GiveLiveStage(doc);
        manager->GetPlayer(true);
        player = manager->Player();
        shape = new CPicShape(false);
        page->AddChild(shape);
        mergetest::AddSolidFills(&shape->shape, 1, 0xFF3366CCu);
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 20;
        line.fill.color.all = 0xFF000000u;
        const std::uint16_t stroke = ShapeFindLine(&shape->shape, &line);
        // Finds the smallest square grid that holds all the squares: 250 gives a side of 16, as 15
        // × 15 is only 225, and 25000 gives 159.
        int side = 1;
        while (side * side < squares)
            ++side;
        for (int i = 0; i < squares; ++i) {
            // Squares of 200 twips stand 400 apart, so neighbours share no edge or corner for the
            // merge to join. With a side of 16, square 17 starts at 400, 400.
            const SCOORD x = (i % side) * 400, y = (i / side) * 400;
            // The four lines run round the square in one direction, which keeps its inside on the
            // same side of each. That is why one pair of fill indices, 0 and 1, serves them all.
            for (const CURVE& c : {mergetest::LineTw(x, y, x + 200, y), mergetest::LineTw(x + 200, y, x + 200, y + 200),
                                   mergetest::LineTw(x + 200, y + 200, x, y + 200), mergetest::LineTw(x, y + 200, x, y)})
                mergetest::MergeCurve(&shape->shape, c, stroke, 0, 1);
        }
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        std::int64_t none[1] = {0};
        DrawContext ctx;
        ctx.player = player;
        ctx.parentKey = player->CreateASObject("kesto.display.Sprite", 0, none);
        shape->stageDraw(&ctx);
        // Asked for only after stageDraw, the step that puts the shape on the stage.
        display = shape->ActiveObjectForView(nullptr);
    }
    ~Scene() { delete page; }

    CSketchDoc doc;
    // Takes the address of doc, so doc must stay declared before it.
    CDocumentPage docPage{&doc};
    CPicPage* page = nullptr;
    SketchDocStagePlayerManager* manager = nullptr;
    CStagePlayer* player = nullptr;
    CPicShape* shape = nullptr;
    StageDisplayObject* display = nullptr;
};

// One external shape built again from the document shape.
void BM_BuildShapeEdges(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    stagecore::Player* core = stagecore::Player::Of(scene.player->GetPlayer());
    const QXAtom content = scene.display->content();
    stagecore::DisplayNode* node = core->NodeOf(content);
    stagecore::Object* object = core->heap().ObjectOf(content);
    const SRECT bounds = scene.shape->strokeBounds;
    for (auto _ : state) {
        // Set again on every pass inside the timed loop, so the result covers this call as well as
        // BuildShape.
        scene.display->Shape().SetFlagsAndBounds(0, 0, bounds, false, 0);
        core->BuildShape(object, static_cast<std::uint32_t>(node->flag1));
        benchmark::DoNotOptimize(node->shape->edges.size());
    }
    // Counts the edges left in the document shape after merging. For 250 squares, 1,000 lines go
    // in.
    state.SetItemsProcessed(state.iterations() * scene.shape->shape.nEdges);
    state.counters["edges"] = static_cast<double>(scene.shape->shape.nEdges);
}
BENCHMARK(BM_BuildShapeEdges)->Arg(250)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond);

// The shape drawn alone into a bitmap: an export of its own, built,
// painted and cleared again.
void BM_DrawObjectIntoABitmap(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    CBitBuffer bitmap;
    bitmap.CreateBits(512, 512);
    // One eighth scale makes a pixel 160 twips. The largest grid, 159 squares wide, spans 63400
    // twips or about 396 pixels, so it fits the bitmap whole.
    MATRIX fit{fixed1 / 8, 0, 0, fixed1 / 8, 0, 0};
    SRGB white;
    white.all = 0xFFFFFFFFu;
    for (auto _ : state)
        scene.player->DrawObject(scene.shape, &fit, &bitmap, white);
    state.SetItemsProcessed(state.iterations() * scene.shape->shape.nEdges);
}
BENCHMARK(BM_DrawObjectIntoABitmap)->Arg(250)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond);

} // namespace
