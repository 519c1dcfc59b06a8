// Exports through the live stage on a shipped document (the bitmap painted,
// converted into fewer bits dithered or to the nearest colours, nested
// exports) and the previews' manager of the player on the stage core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePreview.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "LiveStage/ViewStage.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "TestMovie/PlayerManager.h"
#include "playerengine/BitBuffer.h"

namespace {

namespace fs = std::filesystem;

class LiveStageExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        const fs::path file = fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks";
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString()));
        ASSERT_TRUE(doc.GetFirstPage());
        page = doc.GetFirstPage()->GetContent();
        ASSERT_TRUE(page);
        SketchDocStagePlayerManager& manager = GiveLiveStage(doc);
        manager.GetPlayer(true);
        player = manager.Player();
        ASSERT_TRUE(player);
        ASSERT_TRUE(player->IsMovieLoaded());
        white.all = 0xFFFFFFFFu;
    }

    // The page's stage (550 × 400 pixels) onto the bitmap's size.
    MATRIX Fit(const CBitBuffer& bitmap) const
    {
        const SRECT twips{0, 11000, 0, 8000};
        const SRECT bitmapTwips{0, bitmap.width() * 20, 0, bitmap.height() * 20};
        MATRIX m;
        MatrixMap(&twips, &bitmapTwips, &m);
        return m;
    }

    CSketchDoc doc{0};
    CPicPage* page = nullptr;
    CStagePlayer* player = nullptr;
    SRGB white;
};

int Sum(std::uint32_t argb)
{
    return static_cast<int>((argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF));
}

// A page drawn into an 8-bit bitmap of black and white is painted through
// a 32-bit work bitmap and converted: to the nearest colour of each pixel,
// or dithered, where the colours between black and white become a mix of
// both whose lightness is near the colour's.
TEST_F(LiveStageExport, AnEightBitPageIsConvertedToTheNearestColoursOrDithered)
{
    // The page's shapes in a dark grey.
    int fills = 0;
    const auto grey = [&](auto&& self, CPicObj* object) -> void {
        if (object->IsPicShape()) {
            SHAPE& shape = static_cast<CPicShape*>(object)->shape;
            for (int i = 0; i < shape.nFills; ++i) {
                if (shape.fills[i].style == SHAPE_FILL::fillSolid) {
                    shape.fills[i].color.all = 0xFF707070u;
                    ++fills;
                }
            }
        }
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            self(self, child);
    };
    grey(grey, page);
    ASSERT_GT(fills, 0);
    const int w = 275, h = 200;
    CBitBuffer full;
    ASSERT_TRUE(full.CreateBits(w, h));
    MATRIX m = Fit(full);
    player->DrawPage(page, &m, &full, white, 0, false);

    SColorTable table{};
    table.n = 2;
    table.colors[0].all = 0xFF000000u;
    table.colors[1].all = 0xFFFFFFFFu;
    CBitBuffer nearest, dithered;
    ASSERT_TRUE(nearest.CreateBits(w, h, 8, &table));
    ASSERT_TRUE(dithered.CreateBits(w, h, 8, &table));
    player->DrawPage(page, &m, &nearest, white, 0, false);
    player->DrawPage(page, &m, &dithered, white, 0, true);
    EXPECT_EQ(player->ExportDepth(), 0u);
    EXPECT_EQ(nearest.LockCount(), 0);
    EXPECT_EQ(dithered.LockCount(), 0);

    long middle = 0, differing = 0, checked = 0;
    long trueLight = 0, nearestLight = 0, ditheredLight = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int sum = Sum(full.Pixel(x, y));
            const int n = nearest.Row8(y)[x], d = dithered.Row8(y)[x];
            ASSERT_LE(n, 1);
            ASSERT_LE(d, 1);
            differing += n != d;
            if (std::abs(sum - 382) > 40) {
                ++checked;
                EXPECT_EQ(n, sum > 382 ? 1 : 0) << x << ", " << y;
            }
            if (sum > 60 && sum < 705) {
                ++middle;
                trueLight += sum;
                nearestLight += n * 765;
                ditheredLight += d * 765;
            }
        }
    }
    ASSERT_GT(middle, 500) << "the page has colours between black and white";
    EXPECT_GT(checked, w * h / 2);
    EXPECT_GT(differing, middle / 20) << "dithering mixes the colours";
    EXPECT_LT(std::abs(ditheredLight - trueLight), std::abs(nearestLight - trueLight))
        << "and keeps their lightness better";
}

// A 32-bit bitmap is painted itself; a bitmap of fewer bits through a work
// bitmap of its size, deleted when the export ends. Exports nest: the
// inner one's end gives the outer one its view stage and bitmaps back.
TEST_F(LiveStageExport, OnlyAnEightBitTargetIsPaintedThroughAWorkBitmapAndNestedExportsRestoreTheirs)
{
    CBitBuffer deep, shallow;
    ASSERT_TRUE(deep.CreateBits(40, 30));
    SColorTable table{};
    table.n = 2;
    table.colors[0].all = 0xFF000000u;
    table.colors[1].all = 0xFFFFFFFFu;
    ASSERT_TRUE(shallow.CreateBits(40, 30, 8, &table));

    player->BeginSpriteSheetExport(&deep, white, true);
    ViewStage* outer = player->ExportStage();
    ASSERT_TRUE(outer);
    EXPECT_EQ(player->ExportWorkBitmap(), &deep) << "no work bitmap";
    EXPECT_EQ(player->ExportTargetBitmap(), nullptr);

    player->BeginSpriteSheetExport(&shallow, white, false);
    ViewStage* inner = player->ExportStage();
    EXPECT_NE(inner, outer);
    CBitBuffer* work = player->ExportWorkBitmap();
    ASSERT_TRUE(work);
    EXPECT_NE(work, &shallow);
    EXPECT_EQ(work->depth(), 32);
    EXPECT_EQ(work->width(), 40);
    EXPECT_EQ(work->height(), 30);
    EXPECT_EQ(player->ExportTargetBitmap(), &shallow);
    player->FinishSpriteSheetExport();

    EXPECT_EQ(player->ExportStage(), outer);
    EXPECT_EQ(player->ExportWorkBitmap(), &deep);
    EXPECT_EQ(player->ExportTargetBitmap(), nullptr);
    EXPECT_EQ(player->ExportDepth(), 1u);
    player->FinishSpriteSheetExport();
    EXPECT_EQ(player->ExportStage(), nullptr);
    EXPECT_EQ(player->ExportWorkBitmap(), nullptr);
    EXPECT_EQ(player->ExportDepth(), 0u);
    EXPECT_EQ(deep.Pixel(20, 15), 0xFFFFFFFFu) << "the background";

    // Without any bitmap the export still runs the stage movie until it is
    // clean and closes.
    player->BeginSpriteSheetExport(nullptr, white, false);
    EXPECT_EQ(player->ExportWorkBitmap(), nullptr);
    player->FinishSpriteSheetExport();
    EXPECT_EQ(player->ExportDepth(), 0u);
}

const CString kType(u"StageExportTestKind");
const CString kNoLibraries(u"pkg.NotInTheStageMovie");
const CString kOwnClass(u"Object");
const CString kPaths[] = {CString(u"lib/a.swc"), CString(u"lib/b.swc")};

// The player's previews' manager is the stage movie's: it loads a type's
// libraries once. A type whose preview class the stage movie lacks gets
// the null preview and stays uninitialised; one it has gets a preview
// that takes instances in a batch the player finishes.
TEST_F(LiveStageExport, ThePreviewManagerLoadsATypeOnceAndItsPreviewAddsInstancesInABatch)
{
    StagePreviewManager& previews = player->Previews();
    ASSERT_NE(previews.Object(), 0);
    EXPECT_EQ(previews.Player(), player);
    EXPECT_EQ(player->GetProperty(player->Root(), "previewManager"), previews.Object()) << "handed to the root";
    EXPECT_EQ(player->GetProperty(previews.Object(), "anything"), 0) << "the stage movie reads nothing of it";

    const SRECT box{0, 2000, 0, 1000};
    CPicASObj plain(&box, CString(u"state"), false);
    plain.Init(&kType, &kType, &kType, &kNoLibraries, kPaths, 2);
    const QXAtom info = previews.LoadLibraries(&plain);
    ASSERT_TRUE(StagePreview::IsObject(player, info));
    EXPECT_EQ(previews.LoadLibraries(&plain), info) << "loaded once";
    EXPECT_EQ(player->AtomToInt(player->GetProperty(info, "numLeftToDownload")), 0);
    EXPECT_EQ(player->GetProperty(info, "preview"), player->NullObjectAtom());
    StagePreview none;
    none.Initialize(player, &plain);
    EXPECT_FALSE(none.Initialized());
    EXPECT_EQ(none.InvokeInt("getRawIndex", {player->IntToAtom(0), player->IntToAtom(0)}), -1);

    const CString otherType(u"StageExportTestOwnKind");
    CPicASObj shown(&box, CString(u"state"), false);
    shown.Init(&otherType, &otherType, &otherType, &kOwnClass, nullptr, 0);
    StagePreview preview;
    preview.Initialize(player, &shown);
    ASSERT_TRUE(preview.Initialized());
    stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
    const stagecore::Object* wrapper = core->heap().ObjectOf(preview.WrapperAtom());
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->host, shown.GetWrapper());
    EXPECT_EQ(wrapper->locks, 1);

    EXPECT_FALSE(player->InstancesPending());
    preview.addInstance(nullptr);
    EXPECT_TRUE(player->InstancesPending());
    previews.finishAddInstances();
    EXPECT_FALSE(player->InstancesPending());
    preview.Shutdown();
    EXPECT_EQ(wrapper->locks, 0);
    EXPECT_FALSE(preview.Initialized());
}

// A preview instance handed on after its object's connections changed
// waits for the next batch the player finishes.
TEST_F(LiveStageExport, AnInstanceHandedOnToBeFinishedWaitsForTheNextBatch)
{
    EXPECT_FALSE(player->InstancesPending());
    IStagePlayer* seen = player;
    seen->addInstanceToFinish(player->NullObjectAtom(), player->NullObjectAtom());
    EXPECT_TRUE(player->InstancesPending());
    player->Previews().finishAddInstances();
    EXPECT_FALSE(player->InstancesPending());
}

// A compiled clip's display object is told which preview movie to show:
// the clip's identifier, its size and parameters, the movie's key; and it
// forgets them when unloaded.
TEST_F(LiveStageExport, AClipsDisplayObjectKeepsThePreviewMovieItShowsUntilUnloaded)
{
    auto* item = new CSwfPage;
    item->Create(&doc, true);
    item->SetLabel(u"Clip");
    item->SetMovieRect(SRECT{0, 2000, 0, 1000});
    CPicSwf* clip = item->MakeInstance();
    ASSERT_TRUE(clip);
    DrawContext context;
    context.player = player;
    QXAtom none[1] = {0};
    context.parentKey = player->CreateASObject("kesto.display.Sprite", 0, none);
    StageDisplayObject* display = clip->CreateDisplayObject(&context);
    ASSERT_TRUE(display);
    clip->LoadDisplayObject(display, &context);
    stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
    const stagecore::Object* shown = core->heap().ObjectOf(display->Atom());
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->props.count("previewKey"));
    EXPECT_EQ(player->AtomToInt(shown->props.at("previewObject")),
              player->GetMemoryManager().GetStagePlayerIDForPicObj(clip));
    EXPECT_EQ(player->AtomToDouble(shown->props.at("previewWidth")), -0.05) << "no size of its own: -1 twip";
    EXPECT_EQ(player->AtomToString(shown->props.at("previewKey")), CString()) << "no preview movie in the item";
    const stagecore::Object* parameters = core->heap().ObjectOf(shown->props.at("previewParameters"));
    ASSERT_TRUE(parameters);
    EXPECT_TRUE(parameters->elements.empty());

    clip->UnloadDisplayObject();
    EXPECT_FALSE(shown->props.count("previewKey"));
    EXPECT_FALSE(shown->props.count("previewParameters"));
    delete clip;
}

// A view that fills what lies under the stage with a colour and records
// the rectangles of both layers.
class LayeredView : public livestagetest::TestView {
public:
    void DrawUnderOverLay(CBitBuffer* buffer, const StageDeviceRect& rect, bool under) override
    {
        layers.push_back({rect, under});
        if (!under || !buffer)
            return;
        for (int y = std::max(0, rect.y); y < std::min(buffer->height(), rect.y + rect.height); ++y)
            for (int x = std::max(0, rect.x); x < std::min(buffer->width(), rect.x + rect.width); ++x)
                buffer->Row(y)[x] = 0xFF0000FFu;
    }
    struct Layer {
        StageDeviceRect rect;
        bool under;
    };
    std::vector<Layer> layers;
};

// Painting a view paints its dirty part only: the view's under-layer, the
// stage movie's painting over it (its background transparent), then the
// over-layer; a later invalid rectangle without width keeps the dirty
// part, and once painted nothing is dirty.
TEST(LiveStageDrawToBitmap, TheDirtyPartIsPaintedBetweenTheViewsLayers)
{
    ASSERT_TRUE(WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    PlayerManager manager;
    LayeredView view;
    livestagetest::TestDocument doc;
    CStagePlayer player(&view, &doc, &manager);
    // Shape 9 an opaque red square from 10 to 30 pixels, shape 10 a half
    // transparent green one from 5 to 9 pixels.
    player.buildEdgesHook = [&](std::int64_t id, std::uint32_t, void* shape) {
        if (id != 9 && id != 10)
            return;
        player.QXP_BeginShape(shape, 1, 0);
        player.QXP_AddSolidFill(shape, id == 9 ? QXColorRecord{255, 0, 0, 255} : QXColorRecord{0, 255, 0, 128});
        const std::int32_t a = id == 9 ? 200 : 100, b = id == 9 ? 600 : 180;
        const QXEdgePoint p[5] = {{a, a}, {b, a}, {b, b}, {a, b}, {a, a}};
        for (int i = 0; i < 4; ++i)
            player.QXP_AddEdge(shape, i == 0, p[i], nullptr, p[i + 1], true, 0, 1, 0);
    };
    player.LoadStageMovie(&doc);
    ASSERT_NE(player.ViewRoot(&view), 0);
    for (const int id : {9, 10}) {
        QXAtom args[2] = {0, player.IntToAtom(id)};
        const QXAtom shape = player.CreateASObject("authoring.authExternalShape", 1, args);
        player.AddChildToParentAt(shape, player.ViewRoot(&view), -1);
    }
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(64, 64));
    ASSERT_TRUE(player.SetViewAndBitmap(&view, &buffer));
    player.QXP_DoPlay();
    for (int y = 0; y < 64; ++y)
        std::fill(buffer.Row(y), buffer.Row(y) + 64, 0xFF00FF00u);

    player.mPendingDirtyRect = {};
    view.pending = StageDeviceRect{5, 5, 20, 10};
    player.DrawToBitmap();
    ASSERT_EQ(view.layers.size(), 2u);
    EXPECT_TRUE(view.layers[0].under);
    EXPECT_FALSE(view.layers[1].under);
    const StageDeviceRect r = view.layers[0].rect;
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{5, 5, 20, 10}));
    EXPECT_EQ(buffer.Pixel(15, 12), 0xFFFF0000u) << "the stage's square";
    EXPECT_EQ(buffer.Pixel(22, 7), 0xFF0000FFu) << "the under-layer where the stage is clear";
    // Half transparent green over the blue under-layer.
    const std::uint32_t mixed = buffer.Pixel(7, 7);
    const int expected[4] = {255, 0, 128, 127};   // alpha, red, green, blue
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(static_cast<int>(mixed >> (24 - 8 * c) & 0xFF), expected[c], 2) << c;
    EXPECT_EQ(buffer.Pixel(15, 20), 0xFF00FF00u) << "outside the dirty part nothing is painted";
    EXPECT_TRUE(player.mPendingDirtyRect.Empty());
    EXPECT_EQ(buffer.LockCount(), 1) << "the player's own lock only";

    // A dirty part already there grows by a real invalid rectangle only.
    view.layers.clear();
    player.mPendingDirtyRect = {10, 20, 4, 4};
    view.pending = StageDeviceRect{0, 0, 0, 30};
    player.DrawToBitmap();
    ASSERT_EQ(view.layers.size(), 2u);
    const StageDeviceRect kept = view.layers[0].rect;
    EXPECT_EQ((std::vector<int>{kept.x, kept.y, kept.width, kept.height}), (std::vector<int>{10, 20, 4, 4}));
    view.layers.clear();
    player.mPendingDirtyRect = {10, 20, 4, 4};
    view.pending = StageDeviceRect{30, 30, 2, 2};
    player.DrawToBitmap();
    const StageDeviceRect grown = view.layers[0].rect;
    EXPECT_EQ((std::vector<int>{grown.x, grown.y, grown.width, grown.height}), (std::vector<int>{10, 20, 22, 12}));

    // Nothing dirty, or no drawing view: nothing is painted.
    view.layers.clear();
    view.pending = StageDeviceRect{};
    player.DrawToBitmap();
    EXPECT_TRUE(view.layers.empty());
    EXPECT_TRUE(player.SetViewAndBitmap(&view, nullptr));
    EXPECT_EQ(buffer.LockCount(), 0);
}

} // namespace

namespace {

class ScaledView : public livestagetest::TestView {
public:
    double GetScreenScalefactor() override { return 2.0; }
};

} // namespace

// The player's bitmap description follows the bound buffer: its pixels,
// size and depth, a copy of an 8-bit buffer's colours and whether it holds
// transparency; the scale factor is the bound buffer's (1 without one).
TEST_F(LiveStageExport, ThePlayersBitmapDescriptionAndScaleFollowTheBoundBuffer)
{
    EXPECT_EQ(player->GetScaleFactor(), 1.0);
    CBitBuffer indexed;
    SColorTable table{};
    table.n = 3;
    table.colors[0].all = 0xFF000000u;
    table.colors[1].all = 0xFF808080u;
    table.colors[2].all = 0xFFFFFFFFu;
    ASSERT_TRUE(indexed.CreateBits(10, 4, 8, &table));
    player->SetupKestoBitmap(&indexed);
    const QXBitmap& described = player->PlayerBitmap();
    EXPECT_EQ(described.width, 10);
    EXPECT_EQ(described.height, 4);
    EXPECT_EQ(described.bitsPerPixel, 8);
    EXPECT_EQ(described.rowBytes, indexed.rowBytes());
    EXPECT_EQ(described.pixelFormat, CBitBuffer::kFormat8);
    ASSERT_EQ(described.reserved1, 3u);
    const auto* colours = reinterpret_cast<const std::uint32_t*>(described.reserved0);
    ASSERT_NE(colours, nullptr);
    EXPECT_NE(static_cast<const void*>(colours), static_cast<const void*>(indexed.ColorTable()->colors))
        << "a copy of the colours";
    EXPECT_EQ(colours[1], 0xFF808080u);
    EXPECT_EQ(described.reserved3, 0);

    CBitBuffer full;
    ASSERT_TRUE(full.CreateBits(8, 6));
    full.SetHasAlpha(true);
    ScaledView view;
    ASSERT_TRUE(player->SetViewAndBitmap(&view, &full));
    EXPECT_EQ(player->GetScaleFactor(), 2.0);
    EXPECT_EQ(player->PlayerBitmap().bitsPerPixel, 32);
    EXPECT_EQ(player->PlayerBitmap().pixelFormat, 8);
    EXPECT_EQ(player->PlayerBitmap().reserved1, 0u);
    EXPECT_EQ(player->PlayerBitmap().reserved0, 0u);
    EXPECT_EQ(player->PlayerBitmap().reserved3, 1);
    EXPECT_EQ(player->PlayerBitmap().bits, static_cast<void*>(full.Row8(0)));
    ASSERT_TRUE(player->SetViewAndBitmap(nullptr, nullptr));
    EXPECT_EQ(player->GetScaleFactor(), 1.0);
    EXPECT_EQ(full.LockCount(), 0) << "the buffer is let go";
}

// One object drawn alone: its pixels at the matrix's place over the
// background, nothing else of its page.
TEST_F(LiveStageExport, AnObjectDrawnAloneShowsItsPixelsOverTheBackground)
{
    CPicObj* shape = nullptr;
    const auto find = [&](auto&& self, CPicObj* object) -> void {
        CPicBounds bounds;
        if (!shape && object->IsPicShape() && !object->GetFirstChild()) {
            object->GetBounds(&bounds);
            if (!RectIsEmpty(&bounds.m_rect))
                shape = object;
        }
        for (CPicObj* child = object->GetFirstChild(); child && !shape; child = child->GetNext())
            self(self, child);
    };
    find(find, page);
    ASSERT_TRUE(shape);
    CBitBuffer bitmap;
    ASSERT_TRUE(bitmap.CreateBits(275, 200));
    MATRIX fit = Fit(bitmap);
    const std::size_t displays = shape->StageDisplays().size();
    player->DrawObject(shape, &fit, &bitmap, white);
    int painted = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 275; ++x)
            painted += bitmap.Row(y)[x] != 0xFFFFFFFFu;
    EXPECT_GT(painted, 100);
    EXPECT_EQ(shape->StageDisplays().size(), displays) << "no display is left under the export's root";

    // Neither does a compiled clip instance drawn alone.
    auto* item = new CSwfPage;
    item->Create(&doc, true);
    item->SetMovieRect(SRECT{0, 2000, 0, 1000});
    CPicSwf* clip = item->MakeInstance();
    ASSERT_TRUE(clip);
    player->DrawObject(clip, &fit, &bitmap, white);
    EXPECT_TRUE(clip->StageDisplays().empty());
    EXPECT_TRUE(clip->DisplayObjects().empty());
    delete clip;
}
