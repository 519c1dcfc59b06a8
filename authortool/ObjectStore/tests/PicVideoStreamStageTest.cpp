// Video instances in the live stage: the display they make and load, the
// bounds they give it, the frame picture they share with the player and the
// video object it builds, and what the stage hears as items change and
// instances go.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TestDocument.h"
#include "playerengine/Bitmap.h"

namespace picvideostreamstagetest {

using Video = CMediaVideoStream;

class PicVideoStreamStageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        item = new Video(Video::kSpark);
        item->Create(&t.doc, true);
        item->mediaNumber = 1;
        item->width = 320;
        item->height = 240;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(item->Attach(Video::kVideoList, "frame", 5, 1, Video::kFromFile));
        }
        instance = new CPicVideoStream;
        t.keyframe->AddChild(instance);
    }
    void TearDown() override { ForgetMediaDocument(&t.doc); }

    static bool EndsWith(const std::string& text, const std::string& end)
    {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    TestDocument t;
    Video* item = nullptr;
    CPicVideoStream* instance = nullptr;
};

TEST_F(PicVideoStreamStageTest, DisplaysShowTheVideoFrameInTheFrameRectangle)
{
    RecordingStagePlayerManager& stage = RecordStage(t.doc);
    instance->SetVideoStream(item);
    EXPECT_TRUE(instance->QueuedForLiveStage());
    EXPECT_NE(std::find(stage.m_changed.begin(), stage.m_changed.end(), instance), stage.m_changed.end());
    EXPECT_EQ(instance->stageType(), 7);
    EXPECT_EQ(instance->stageEndPosition(), 3);
    CPicVideoStream loose;
    EXPECT_EQ(loose.stageEndPosition(), 0);

    RecordingStagePlayer player;
    StageDisplayObject parent(&player, player.Atom("parent"), nullptr);
    DrawContext context;
    context.player = &player;
    context.parentDisplay = &parent;
    context.outlineColor = 0xFF00FF00u;
    instance->matrix.tx = 100;
    // Selectable inside a parent display unless the context asks for any of
    // the flags 0x16.
    struct Case
    {
        uint32_t flags;
        bool selectable;
        double frame;
    };
    const Case cases[] = {
        {0, true, 2},
        {0x10, false, 2},
        // Outline colours (the layer's flag, the view's, or both): no video
        // frame.
        {0x4008, true, -1},
        {0x8, true, -1},
        {0x4000, true, -1},
    };
    // The frame, the colour and the bounds (pixels) the video was given.
    auto videoFrameAndBounds = [&](StageDisplayObject* display) {
        return player.Numbers(player.LastCall(display->content(), "SetVideoFrameAndBounds"));
    };
    std::vector<StageDisplayObject*> displays;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        context.flags = c.flags;
        StageDisplayObject* display = instance->CreateDisplayObject(&context);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(player.m_memory.m_made.back().selectable, c.selectable);
        ASSERT_EQ(player.m_children[display->Atom()].size(), 1u);
        instance->LoadDisplayObject(display, &context, 2);
        // Placed, then (not selected) shown without a selection.
        const auto calls = player.CallsOn(display->Atom());
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2].name, "TransformRaw");
        EXPECT_EQ(calls.back().name, "set SelectionSpriteVisible");
        EXPECT_EQ(videoFrameAndBounds(display),
                  (std::vector<double>{c.frame, double(0xff00ff00u), 0, 0, 320, 240, 1}));
        EXPECT_EQ(player.DisplayOf(display).transform.tx, 100);
        displays.push_back(display);
    }
    EXPECT_EQ(player.m_memory.m_externalShapes.size(), 5u);
    EXPECT_EQ(instance->DisplayObjects(), displays);

    // The item's size changes: every display takes the new rectangle; no
    // item: empty bounds, and a loaded display shows no frame.
    item->width = 80;
    item->height = 60;
    ++item->contentRevision;
    EXPECT_TRUE(instance->UpdateSelf(&player));
    for (StageDisplayObject* display : displays) {
        const SRECT shown = player.ShapeOf(display).bounds;
        EXPECT_EQ((std::vector<SCOORD>{shown.xmin, shown.xmax, shown.ymin, shown.ymax}),
                  (std::vector<SCOORD>{0, 1600, 0, 1200}));
    }
    instance->SetVideoStream(nullptr);
    instance->UpdateSelf(&player);
    for (StageDisplayObject* display : displays) {
        EXPECT_EQ(player.Numbers(player.LastCall(display->content(), "SetBoundsDirect")),
                  (std::vector<double>{0, 0, 0, 0}));
    }
    context.flags = 0;
    instance->LoadDisplayObject(displays[0], &context, 2);
    EXPECT_EQ(videoFrameAndBounds(displays[0]), (std::vector<double>{-1, double(0xff00ff00u), 0, 0, 0, 0, 1}));
}

TEST_F(PicVideoStreamStageTest, TheFramePictureIsSharedWithThePlayerUntilTheContentOrTheInstanceGoes)
{
    RecordingStagePlayerManager& stage = RecordStage(t.doc);
    // A codec without a player: the pictures here are the test's own.
    item->mediaType = Video::kOtherCodec;
    instance->SetVideoStream(item);
    RecordingStagePlayer player;
    const int live = SharedQXBitmap::LiveCount();

    // No frame picture: the video object is built with nothing shared.
    EXPECT_TRUE(instance->BuildEdges(&player, 1));
    EXPECT_EQ(instance->SharedBitmap(), nullptr);
    ASSERT_EQ(player.m_log.size(), 1u);
    EXPECT_TRUE(player.m_log[0].rfind("BuildVideo ", 0) == 0 && EndsWith(player.m_log[0], " none"));

    // A frame picture is shared (made once, locked by the instance) and
    // takes the pixels of each frame built; frame -1 (as 16 bits) prepares
    // none.
    auto* picture = new SBitmap;
    picture->Create(SBitmapCore::format32, 4, 3, nullptr);
    reinterpret_cast<uint32_t*>(picture->bits)[0] = 0xFF0000FF;
    instance->SetBitmap(picture);
    instance->BuildEdges(&player, 1);
    SharedQXBitmap* shared = instance->SharedBitmap();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live + 1);
    EXPECT_EQ(shared->LockCount(), 1);
    EXPECT_EQ(shared->Owner(), nullptr) << "a video frame never waits on the released list";
    ASSERT_NE(shared->bits, nullptr);
    EXPECT_EQ(static_cast<uint32_t*>(shared->bits)[0], 0xFF0000FFu);
    EXPECT_TRUE(EndsWith(player.m_log.back(), " 4x3"));
    reinterpret_cast<uint32_t*>(picture->bits)[0] = 0xFF00FF00;
    instance->BuildEdges(&player, 2);
    EXPECT_EQ(instance->SharedBitmap(), shared);
    EXPECT_EQ(static_cast<uint32_t*>(shared->bits)[0], 0xFF00FF00u) << "each frame built copies the pixels";
    reinterpret_cast<uint32_t*>(picture->bits)[0] = 0xFFFFFFFF;
    instance->BuildEdges(&player, 0xFFFF);
    EXPECT_EQ(static_cast<uint32_t*>(shared->bits)[0], 0xFF00FF00u) << "frame -1 prepares none";
    EXPECT_EQ(player.m_log.size(), 4u);
    EXPECT_TRUE(EndsWith(player.m_log.back(), " none")) << "and shows none: the crossed box";

    // New content gives the shared picture back.
    ++item->contentRevision;
    instance->UpdateSelf(&player);
    EXPECT_EQ(instance->SharedBitmap(), nullptr);
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live);

    // An instance that goes leaves the live stage and gives its picture back.
    instance->SetBitmap(new SBitmap);
    instance->BuildEdges(&player, 1);
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live + 1);
    CPicObj* gone = instance;
    delete instance;
    instance = nullptr;
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live);
    EXPECT_NE(std::find(stage.m_deleted.begin(), stage.m_deleted.end(), gone), stage.m_deleted.end());
    EXPECT_EQ(item->useCount, 0);
}

}  // namespace picvideostreamstagetest

namespace picvideostreamstagetest {

// Drawn on the stage: one display per parent, taken again by later drawings
// and given the clip's frame at the drawing's frame; a display the stage
// lets go leaves the instance's list.
TEST_F(PicVideoStreamStageTest, DrawnOnTheStageEachParentHasOneDisplayShowingTheFrameDrawn)
{
    RecordStage(t.doc);
    instance->SetVideoStream(item);
    RecordingStagePlayer player;
    StageDisplayObject parent(&player, player.Atom("parent"), nullptr);
    DrawContext context;
    context.player = &player;
    context.parentDisplay = &parent;
    context.parentKey = player.Atom("first sprite");
    std::vector<double> frames;
    StageDisplayObject* first = nullptr;
    for (int frame : {1, 2}) {
        context.frame = frame;
        StageDisplayObject* display = instance->stageDraw(&context);
        ASSERT_NE(display, nullptr);
        if (!first)
            first = display;
        EXPECT_EQ(display, first) << "taken again";
        frames.push_back(player.Numbers(player.LastCall(display->content(), "SetVideoFrameAndBounds"))[0]);
    }
    EXPECT_EQ(frames, (std::vector<double>{1, 2}));
    EXPECT_EQ(instance->ActiveObjectForView(nullptr), first);

    context.parentKey = player.Atom("second sprite");
    StageDisplayObject* second = instance->stageDraw(&context);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(instance->DisplayObjects(), (std::vector<StageDisplayObject*>{first, second}));
    instance->ClearStage(player.Atom("first sprite"), &player);
    EXPECT_EQ(instance->DisplayObjects(), std::vector<StageDisplayObject*>{second});
    instance->ReleaseStagePlayerDisplayObjs(&player);
    EXPECT_TRUE(instance->DisplayObjects().empty());
    EXPECT_FALSE(instance->HasStagePresence());
}

} // namespace picvideostreamstagetest
