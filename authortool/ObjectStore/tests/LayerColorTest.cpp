// A layer's colour: when the live stage must redraw the layer for it, and
// the motion path shapes (drawn in the layer colour) that every change and
// every undo of the layer's attributes drops.
#include <gtest/gtest.h>

#include <algorithm>

#include "TimelineFixture.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"

namespace layer_color_tests {

class LayerColorTest : public ::testing::Test
{
protected:
    LayerColorTest() : layer(t.AddLayer({2, 3}, u"layer")) {}

    bool Cached()
    {
        const auto& layers = RecordStage(t.doc).m_changedLayers;
        return std::find(layers.begin(), layers.end(), layer) != layers.end();
    }
    // Gives the layer's second keyframe a motion tween with a path shape.
    CPicFrame* MotionSpanWithPath()
    {
        CPicFrame* span = layer->GetFirstChild()->GetNext()->GetCPicFramePtr();
        span->SetKeyMode(CPicFrame::kMotionSpan);
        span->GetMotionData()->pathShape = std::make_unique<CPicShape>(false);
        RecordStage(t.doc).m_changedLayers.clear();
        return span;
    }

    TimelineDocument t;
    CPicLayer* layer;
};

// The layer drawn on a recording stage under `parent` with the drawing
// flags, the range of frames 4 lies in and the onion mode.
void DrawOnStage(CPicLayer* layer, RecordingStagePlayer& player, int64_t parent, uint32_t flags, int first,
                 int last, int onion)
{
    DrawContext ctx;
    ctx.player = &player;
    ctx.parentKey = parent;
    ctx.flags = flags;
    ctx.frame = 4;
    ctx.firstFrame = first;
    ctx.lastFrame = last;
    ctx.onionMode = onion;
    ASSERT_NE(layer->stageDraw(&ctx), nullptr);
}

TEST_F(LayerColorTest, TheLiveStageRedrawsTheLayerOnlyWhereItsColourShows)
{
    const struct
    {
        const char* name;
        bool outlineView;
        uint32_t flags;
        int first, last, onion;
        bool cached;
    } cases[] = {
        {"plain drawing", false, 0x1, 4, 4, 0, false},
        {"outline view", true, 0x1, 4, 4, 0, true},
        {"drawn as outlines", false, 0x8, 4, 4, 0, true},
        {"drawn as a mask", false, 0x4000, 4, 4, 0, true},
        {"onion skins as outlines", false, 0x1, 2, 6, 2, true},
        {"one frame, onion mode 2", false, 0x1, 4, 4, 2, false},
        {"onion skins in colour", false, 0x1, 2, 6, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineDocument doc;
        CPicLayer* l = doc.AddLayer({1});
        if (c.outlineView)
            l->SetOutlineViewMode(true);
        RecordingStagePlayer player;
        DrawOnStage(l, player, 7, 0, 4, 4, 0);
        DrawOnStage(l, player, 9, c.flags, c.first, c.last, c.onion);
        auto& changed = RecordStage(doc.doc).m_changedLayers;
        changed.clear();
        doc.Begin();
        l->SetLayerColor(0xFF00FF00);
        EXPECT_EQ(ItemCount(CUndoTransaction::theUndo), 1);
        doc.End();
        EXPECT_EQ(l->GetLayerColor(), 0xFF00FF00u);
        EXPECT_EQ(!changed.empty(), c.cached);
    }
}

TEST_F(LayerColorTest, EveryCallDropsTheMotionPathShapesEvenWithTheSameColour)
{
    CPicFrame* span = MotionSpanWithPath();
    t.Begin();
    layer->SetLayerColor(layer->GetLayerColor());
    EXPECT_EQ(ItemCount(CUndoTransaction::theUndo), 0);  // nothing else happens
    t.End();
    EXPECT_EQ(span->GetMotionData()->pathShape, nullptr);
    EXPECT_FALSE(Cached());

    span->GetMotionData()->pathShape = std::make_unique<CPicShape>(false);
    t.Begin();
    layer->SetLayerColor(0xFF123456);
    EXPECT_NE(layer->GetUpdate().GetFlags() & CPicLayer::kRowChanged, 0);
    t.End();
    EXPECT_EQ(span->GetMotionData()->pathShape, nullptr);
    EXPECT_FALSE(Cached());  // nothing on the live stage shows the colour
}

TEST_F(LayerColorTest, UndoRestoresTheColourAndDropsThePathsToo)
{
    t.Begin();
    layer->SetLayerColor(0xFF123456);
    t.End();
    CPicFrame* span = MotionSpanWithPath();
    RecordingStagePlayer player;
    DrawOnStage(layer, player, 1, 0x8, 4, 4, 0);
    RecordStage(t.doc).m_changedLayers.clear();
    t.scene.Undo();
    EXPECT_EQ(layer->GetLayerColor(), CPicLayer::kDefaultColor);
    EXPECT_TRUE(Cached());  // its display object draws outlines
    EXPECT_EQ(span->GetMotionData()->pathShape, nullptr);

    ASSERT_TRUE(layer->ClearStage(1, &player));
    RecordStage(t.doc).m_changedLayers.clear();
    t.scene.Redo();
    EXPECT_EQ(layer->GetLayerColor(), 0xFF123456u);
    EXPECT_FALSE(Cached());
}

} // namespace layer_color_tests
