// Bitmap instances drawn on the stage and written into movies, bounds
// through a 3D matrix, the bitmap item's shared bitmap of the live stage and
// the instance's display objects there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "AppFramework/SketchDoc.h"
#include "TestDocument.h"

namespace picbitmapdrawtest {

// Records what an instance draws.
class RecordingDraw : public CDraw
{
public:
    void DrawPath(PATH*, SHAPE_LINE* line, SHAPE_FILL* fill) override
    {
        calls.push_back(std::string("path") + (line ? " line" : "") + (fill ? " fill" : ""));
    }
    void DrawBitmap(SBitmap* bitmap, int smoothing) override
    {
        calls.push_back("bitmap " + std::to_string(bitmap->width) + " " + std::to_string(smoothing));
    }
    void DrawHighlightRect(const SRECT* rect, bool, int) override
    {
        calls.push_back("highlight " + std::to_string(rect->xmin) + " " + std::to_string(rect->xmax));
    }
    std::vector<std::string> calls;
};

// Records the placements and temporary objects of a movie.
class RecordingBuilder : public IMovieBuilder
{
public:
    int FrameNum() const override { return 0; }
    int CreateNewLayerID(CPicLayer*) override { return 0; }
    void RestoreLayerID(int) override {}
    void DefineClip() override {}
    void BeginClip() override {}
    void EndClip() override {}
    int ContextVersion() const override { return version; }
    int ContextActionScriptVersion() const override { return scriptVersion; }
    void DrawObject(CKestoObject* object, int, const CString*) override { placed.push_back(object); }
    CPicObj* FindTempObj(CPicObj* object) override { return object == owner ? temporary : nullptr; }
    void AddTempObj(CPicObj* object, CPicObj* made) override
    {
        owner = object;
        temporary = made;
    }
    ~RecordingBuilder() override { delete temporary; }

    int version = 8;
    int scriptVersion = 2;
    std::vector<CKestoObject*> placed;
    CPicObj* owner = nullptr;
    CPicObj* temporary = nullptr;
};

class PicBitmapDrawTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override { t.doc.SetFirstPage(&t.docPage); }
    void TearDown() override
    {
        t.DropHistory();
        CPicObj::sDeleteContext = &t.doc;
        for (CPicObj* child = t.keyframe->GetFirstChild(); child;) {
            CPicObj* next = child->GetNext();
            child->Orphan();
            delete child;
            child = next;
        }
        CPicObj::sDeleteContext = nullptr;
        t.doc.SetFirstPage(nullptr);
        for (CMediaBits* item : m_items)
            delete item;
        ForgetMediaDocument(&t.doc);
    }
    CMediaBits* NewItem(int32_t width = 2)
    {
        SBitmap pixels;
        pixels.Create(SBitmapCore::format32, width, 2, nullptr);
        reinterpret_cast<uint32_t*>(pixels.bits)[0] = 0xFFFF0000;
        auto* item = new CMediaBits;
        item->CreateBits(&t.doc, &pixels, true);
        m_items.push_back(item);
        return item;
    }
    CPicBitmap* Place(CMediaBits* item, SCOORD tx)
    {
        auto* instance = static_cast<CPicBitmap*>(item->MakePicObj());
        t.keyframe->AddChild(instance);
        instance->matrix.tx = tx;
        return instance;
    }

    TestDocument t;
    std::vector<CMediaBits*> m_items;
};

TEST_F(PicBitmapDrawTest, DrawingFollowsTheContextsFlags)
{
    CMediaBits* item = NewItem();
    CPicBitmap* instance = Place(item, 100);
    struct Case
    {
        const char* name;
        uint16_t flags;
        uint8_t flags2;
        bool smoothing;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"bitmap, smoothed", CDraw::kDrawFills, 0, true, {"bitmap 2 0"}},
        {"bitmap, not smoothed", CDraw::kDrawFills, 0, false, {"bitmap 2 2"}},
        {"outline view", 0, 0, true, {"path line"}},
        {"everything", CDraw::kDrawFills, CDraw::kDrawEverything, true, {"path fill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDraw draw;
        draw.drawFlags = c.flags;
        draw.drawFlags2 = c.flags2;
        item->allowSmoothing = c.smoothing;
        instance->Draw(&draw);
        EXPECT_EQ(draw.calls, c.expected);
    }

    // Outside the clip, only marked objects, the excluded object, an item
    // in the trash: nothing.
    RecordingDraw clipped;
    clipped.clipRect = SRECT{0, 50, 0, 50};
    instance->Draw(&clipped);
    EXPECT_TRUE(clipped.calls.empty());
    RecordingDraw marked;
    marked.drawMarkedOnly = true;
    instance->Draw(&marked);
    EXPECT_TRUE(marked.calls.empty());
    RecordingDraw excluded;
    excluded.excludedObject = instance;
    instance->Draw(&excluded);
    EXPECT_TRUE(excluded.calls.empty());

    // Selected on the frame being edited: the highlight of the placed bounds.
    instance->Select(true, true);
    RecordingDraw editing;
    editing.editableFrame = t.keyframe;
    instance->Draw(&editing);
    ASSERT_EQ(editing.calls.size(), 2u);
    EXPECT_EQ(editing.calls[1], "highlight 100 140");

    item->SetParentIDDirect(kTrashFolderID);
    RecordingDraw trashed;
    instance->Draw(&trashed);
    EXPECT_TRUE(trashed.calls.empty());
    item->SetParentIDDirect(kNoParentID);
}

TEST_F(PicBitmapDrawTest, MoviesGetAClippedBitmapShapeOrAPlacedBitmapClass)
{
    CMediaBits* item = NewItem();
    CPicBitmap* instance = Place(item, 100);
    {
        RecordingBuilder builder;
        instance->DrawMovie(&builder);
        ASSERT_NE(builder.temporary, nullptr);
        ASSERT_TRUE(builder.temporary->IsPicShape());
        SHAPE& shape = static_cast<CPicShape*>(builder.temporary)->shape;
        ASSERT_EQ(shape.nFills, 1);
        EXPECT_EQ(shape.fills[0].style, CPicBitmap::kFillClippedSmoothed);
        EXPECT_EQ(shape.fills[0].bits, &item->bitmap);
        CPicBounds bounds;
        builder.temporary->GetBounds(&bounds);
        EXPECT_EQ(bounds.m_rect.xmin, 100);
        EXPECT_EQ(bounds.m_rect.xmax, 140);
        // Met again in the same export, the same temporary is used.
        CPicObj* first = builder.temporary;
        instance->DrawMovie(&builder);
        EXPECT_EQ(builder.temporary, first);
        // The temporary shape is what the movie places.
        EXPECT_EQ(builder.placed, (std::vector<CKestoObject*>{first, first}));
    }
    {
        // A linked bitmap in a movie for scripts of version 3 is placed.
        item->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
        RecordingBuilder builder;
        builder.version = 9;
        builder.scriptVersion = 3;
        instance->DrawMovie(&builder);
        EXPECT_EQ(builder.placed, std::vector<CKestoObject*>{instance});
        EXPECT_EQ(builder.temporary, nullptr);
        builder.version = 8;
        instance->DrawMovie(&builder);
        ASSERT_NE(builder.temporary, nullptr);
        EXPECT_EQ(static_cast<CPicShape*>(builder.temporary)->shape.fills[0].style, CPicBitmap::kFillClippedSmoothed);
    }
}

TEST_F(PicBitmapDrawTest, TransformsReachTheLiveStageOnceAsATransform)
{
    CPicBitmap* instance = Place(NewItem(), 0);
    RecordingStagePlayerManager& stage = RecordStage(t.doc);
    for (bool pre : {false, true}) {
        SCOPED_TRACE(pre);
        stage.m_changed.clear();
        stage.m_transformed.clear();
        MATRIX m;
        MatrixIdentity(&m);
        m.tx = 20;
        if (pre)
            instance->PreTransform(&m);
        else
            instance->Transform(&m);
        EXPECT_EQ(stage.m_transformed, std::vector<CPicObj*>{instance});
        EXPECT_TRUE(std::find(stage.m_changed.begin(), stage.m_changed.end(), instance) == stage.m_changed.end());
        EXPECT_TRUE(CPicObj::sInvalidateUpdatesZuzorArod);
        EXPECT_TRUE(CPicObj::sTransformUpdatesZuzorArod);
    }
    EXPECT_EQ(instance->matrix.tx, 40);
}

TEST_F(PicBitmapDrawTest, PerspectiveBoundsWithoutAMatrixAreThePlacedBounds)
{
    CPicBitmap* instance = Place(NewItem(), 100);
    CPicBounds bounds;
    instance->GetPerspectiveBounds(&bounds, nullptr, nullptr);
    EXPECT_EQ(bounds.m_rect.xmin, 100);
    EXPECT_EQ(bounds.m_rect.xmax, 140);
    EXPECT_EQ(bounds.m_rect.ymax, 40);
}

TEST_F(PicBitmapDrawTest, TheSharedBitmapIsMadeOnceAndGoesWhenTheSizeChanges)
{
    RecordingStagePlayer player;
    t.doc.SetStagePlayer(&player);
    const int live = SharedQXBitmap::LiveCount();
    CMediaBits* item = NewItem();
    SharedQXBitmap* shared = item->GetSharedBitmap();
    ASSERT_NE(shared, nullptr);
    auto firstPixel = [&] { return shared->bits ? static_cast<uint32_t*>(shared->bits)[0] : 0u; };
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live + 1);
    EXPECT_EQ(shared->LockCount(), 1);
    EXPECT_EQ(shared->Owner(), item);
    EXPECT_EQ(firstPixel(), 0xFFFF0000u);
    EXPECT_EQ(item->GetSharedBitmap(), shared);

    // Same size: the preview is drawn again and the stage redrawn.
    reinterpret_cast<uint32_t*>(item->bitmap.bits)[0] = 0xFF00FF00;
    item->Update(CMediaElem::kUpdateContent);
    EXPECT_EQ(firstPixel(), 0xFF00FF00u);
    EXPECT_EQ(player.m_stageRedraws, 1);
    CPicObj::sInvalidateUpdatesZuzorArod = false;
    item->Update(CMediaElem::kUpdateContent);
    CPicObj::sInvalidateUpdatesZuzorArod = true;
    EXPECT_EQ(player.m_stageRedraws, 1);

    // Another size: the shared bitmap goes; the next one has the new size.
    SBitmap wider;
    wider.Create(SBitmapCore::format32, 5, 2, nullptr);
    item->SetBits(&wider);
    item->Update(CMediaElem::kUpdateContent);
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live);
    EXPECT_EQ(item->GetSharedBitmap()->Width(), 5);
    item->ReleaseSharedBitmap();
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live);
    t.doc.SetStagePlayer(nullptr);
}

// Selected and shown in three views, one under the arrow, one under a
// transform tool (which draws the transformation point itself) and one
// hiding edges, the one under the arrow drawn last: the centre of rotation
// goes on that view's display object alone, drawn and updated.
TEST_F(PicBitmapDrawTest, ItsCentreOfRotationGoesOnlyWhereItsSelectionIsShown)
{
    RecordingStagePlayer player;
    t.doc.SetStagePlayer(&player);
    CPicBitmap* instance = Place(NewItem(), 100);
    const SPOINT center{110, 20};
    instance->SetCenter(&center);
    instance->SetSelected(true);
    int tokens[3] = {};
    CStagePlayerView* transforming = reinterpret_cast<CStagePlayerView*>(&tokens[0]);
    CStagePlayerView* hiding = reinterpret_cast<CStagePlayerView*>(&tokens[1]);
    CStagePlayerView* arrow = reinterpret_cast<CStagePlayerView*>(&tokens[2]);
    player.m_transformingViews.insert(transforming);
    player.m_edgeHidingViews.insert(hiding);
    const int selection = 0;
    std::vector<StageDisplayObject*> displays;
    for (CStagePlayerView* view : {transforming, hiding, arrow}) {
        DrawContext context;
        context.player = &player;
        context.parentKey = 200 + static_cast<std::int64_t>(displays.size());
        context.view = view;
        context.selectionContext = &selection;
        displays.push_back(instance->stageDraw(&context));
        ASSERT_NE(displays.back(), nullptr);
    }
    for (const bool updated : {false, true}) {
        SCOPED_TRACE(updated ? "updated" : "drawn");
        if (updated) {
            EXPECT_TRUE(instance->UpdateSelf(&player));
        }
        EXPECT_FALSE(player.DisplayOf(displays[2]).centersOfRotation.empty()) << "under the arrow";
        EXPECT_TRUE(player.DisplayOf(displays[0]).centersOfRotation.empty()) << "under the transform tool";
        EXPECT_TRUE(player.DisplayOf(displays[1]).centersOfRotation.empty()) << "edges hidden";
    }
    instance->SetSelected(false);
    instance->ReleaseStagePlayerDisplayObjs(&player);
    t.doc.SetStagePlayer(nullptr);
}

// Each display object of an instance is a leaf over an external shape that
// shows the item's bounds through the instance matrix; outline drawing
// colours it and marks the display; the bounds follow the item.
TEST_F(PicBitmapDrawTest, DisplayObjectsShowTheItemsBoundsThroughTheInstanceMatrix)
{
    RecordingStagePlayer player;
    t.doc.SetStagePlayer(&player);
    CMediaBits* item = NewItem();
    CPicBitmap* instance = Place(item, 100);
    EXPECT_EQ(instance->GetPIID(), 1);
    EXPECT_EQ(instance->stageType(), 6);
    const int selection = 0;
    struct Case
    {
        const char* name;
        uint32_t flags;
        bool withSelection;
        bool selectable;
        bool outlined;
    };
    const Case cases[] = {
        {"selectable", 0, true, true, false},
        {"no selection", 0, false, false, false},
        {"flag 0x2", 0x2, true, false, false},
        {"flag 0x10", 0x10, true, false, false},
        {"outlines", StageDisplayObject::kOutlineMode, true, true, true},
        {"the view's outline flag alone", 0x4000, true, true, true},
        {"the layer's outline flag alone", 0x8, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawContext context;
        context.player = &player;
        context.flags = c.flags;
        context.outlineColor = 0x00FF00;
        context.selectionContext = c.withSelection ? &selection : nullptr;
        player.m_log.clear();
        StageDisplayObject* display = instance->CreateDisplayObject(&context);
        ASSERT_NE(display, nullptr);
        display->SetFlags(c.outlined ? 0 : CPicBitmap::kDisplayOutlined);   // a stale state is replaced
        instance->LoadDisplayObject(display, &context);

        EXPECT_EQ(player.m_memory.m_made.back().selectable, c.selectable);
        EXPECT_EQ((display->Flags() & CPicBitmap::kDisplayOutlined) != 0, c.outlined);
        const std::int64_t shape = display->content();
        EXPECT_EQ(player.Text(shape).rfind("external shape", 0), 0u);
        const std::string handle = std::to_string(shape);
        EXPECT_EQ(player.m_log, std::vector<std::string>{c.outlined ? "ApplyOutlineColor " + handle + " 0xff00"
                                                                    : "ClearColorTransform " + handle});
        // Every case changes the outline state: the shape's first word asks
        // for the outline rectangle in an opaque pen, or for the bitmap again.
        ASSERT_EQ(player.CallsOn(shape).size(), 2u);
        const auto* words = player.LastCall(shape, "SetFlagsAndBounds");
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(player.Numbers(words).front(), c.outlined ? double{0xFF000000u} : 0.0);
        EXPECT_EQ(player.Numbers(player.LastCall(shape, "SetBoundsDirect")), (std::vector<double>{0, 0, 2, 2}));
        EXPECT_EQ(player.DisplayOf(display).transform.tx, 100);
        // No selection sprite: the selection feedback hides it.
        EXPECT_EQ(player.CallsOn(display->Atom()).back().name, "set SelectionSpriteVisible");
        EXPECT_FALSE(player.DisplayOf(display).selectionSprite);
    }
    ASSERT_EQ(instance->displayObjects.size(), std::size(cases));

    // Another item, none, and a changed item: every display follows.
    CMediaBits* wide = NewItem(5);
    instance->SetBits(wide);
    EXPECT_EQ(player.ShapeOf(instance->displayObjects.back()).bounds.xmax, 100);
    instance->SetBits(nullptr);
    EXPECT_EQ(player.Numbers(player.LastCall(instance->displayObjects.front()->content(), "SetBoundsDirect")),
              (std::vector<double>{0, 0, 0, 0}));
    instance->SetBits(item);
    item->bitmap.frame.xmax = 60;
    EXPECT_TRUE(instance->UpdateSelf(&player));
    for (StageDisplayObject* display : instance->displayObjects)
        EXPECT_EQ(player.ShapeOf(display).bounds.xmax, 60);

    // The centre of rotation is marked only when the instance has one, on
    // the display object given alone.
    instance->DrawSelectionDecorators(instance->displayObjects.front(), SRECT{});
    EXPECT_TRUE(player.DisplayOf(instance->displayObjects.front()).centersOfRotation.empty());
    const SPOINT center{110, 20};
    instance->SetCenter(&center);
    instance->DrawSelectionDecorators(instance->displayObjects.front(), SRECT{});
    ASSERT_EQ(player.DisplayOf(instance->displayObjects.front()).centersOfRotation.size(), 1u);
    for (StageDisplayObject* other : instance->displayObjects)
        if (other != instance->displayObjects.front()) {
            EXPECT_TRUE(player.DisplayOf(other).centersOfRotation.empty());
        }
    EXPECT_EQ(player.DisplayOf(instance->displayObjects.front()).centersOfRotation[0].x, 110);
    EXPECT_EQ(player.DisplayOf(instance->displayObjects.front()).centersOfRotation[0].y, 20);
    t.doc.SetStagePlayer(nullptr);
}

// The player builds an instance from its item's shared bitmap and holds a
// lock on it while it shows it; the bitmap lives until its last lock goes,
// and an owner still set then forgets it.
TEST_F(PicBitmapDrawTest, ThePlayersBitmapsHoldTheSharedBitmapLocked)
{
    RecordingStagePlayer player;
    const int live = SharedQXBitmap::LiveCount();
    CMediaBits* item = NewItem();
    CPicBitmap* instance = Place(item, 0);

    // Outline mode builds only the rectangle; no item, an item in the
    // trash or one not loaded builds nothing.
    EXPECT_TRUE(instance->BuildEdges(&player, -1, nullptr));
    EXPECT_EQ(player.m_log.back().rfind("BuildOutlineBitmap", 0), 0u);
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live);
    CPicBitmap loose;
    EXPECT_FALSE(loose.BuildEdges(&player, 0, nullptr));
    CMediaBits* trashed = NewItem();
    CPicBitmap* inTrash = Place(trashed, 0);
    trashed->SetParentIDDirect(kTrashFolderID);
    EXPECT_FALSE(inTrash->BuildEdges(&player, 0, nullptr));
    CMediaBits* unloaded = NewItem();
    CPicBitmap* notLoaded = Place(unloaded, 0);
    unloaded->FreeContents();
    EXPECT_FALSE(notLoaded->BuildEdges(&player, 0, nullptr));
    EXPECT_EQ(player.m_heldBitmaps.size(), 0u);

    ASSERT_TRUE(instance->BuildEdges(&player, 0, nullptr));
    EXPECT_EQ(player.m_log.back().rfind("BuildBitmap", 0), 0u);
    SharedQXBitmap* shared = item->GetSharedBitmap();
    EXPECT_EQ(shared->LockCount(), 2);   // the item's and the player's
    auto released = [&] {
        const auto& list = SharedQXBitmap::Released();
        return std::find(list.begin(), list.end(), shared) != list.end();
    };
    EXPECT_FALSE(released());

    // The player lets go: the item's bitmap stays and waits on the released
    // list; the next build takes it off again.
    player.ReleaseBitmaps();
    EXPECT_EQ(shared->LockCount(), 1);
    EXPECT_EQ(item->sharedBitmap, shared);
    EXPECT_TRUE(released());
    ASSERT_TRUE(instance->BuildEdges(&player, 0, nullptr));
    EXPECT_FALSE(released());
    player.ReleaseBitmaps();

    // The item lets go first: the player's lock keeps the bitmap alive.
    ASSERT_TRUE(instance->BuildEdges(&player, 0, nullptr));
    item->ReleaseSharedBitmap();
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live + 1);
    EXPECT_EQ(shared->Owner(), nullptr);
    EXPECT_FALSE(released());
    player.ReleaseBitmaps();
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live);
}

}  // namespace picbitmapdrawtest
