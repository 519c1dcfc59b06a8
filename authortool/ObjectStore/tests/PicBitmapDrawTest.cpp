// Bitmap instances drawn on the stage and written into movies, bounds
// through a 3D matrix, and the bitmap item's shared bitmap of the live
// stage.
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
#include "AppFramework/MediaDocument.h"
#include "ObjectStore/standin/SharedQXBitmap.h"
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
    CStagePlayerManager& stage = t.doc.GetStagePlayerManager();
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
    CStagePlayer player;
    t.doc.SetStagePlayer(&player);
    CMediaBits* item = NewItem();
    SharedQXBitmap* shared = item->GetSharedBitmap();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(SharedQXBitmap::s_live, 1);
    EXPECT_EQ(shared->Locks(), 1);
    EXPECT_EQ(shared->Owner(), item);
    EXPECT_EQ(shared->Previews(), 1);
    EXPECT_EQ(shared->FirstPixel(), 0xFFFF0000u);
    EXPECT_EQ(item->GetSharedBitmap(), shared);

    // Same size: the preview is drawn again and the stage redrawn.
    item->Update(CMediaElem::kUpdateContent);
    EXPECT_EQ(shared->Previews(), 2);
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
    EXPECT_EQ(SharedQXBitmap::s_live, 0);
    EXPECT_EQ(item->GetSharedBitmap()->Width(), 5);
    item->ReleaseSharedBitmap();
    EXPECT_EQ(SharedQXBitmap::s_live, 0);
    t.doc.SetStagePlayer(nullptr);
}

}  // namespace picbitmapdrawtest
