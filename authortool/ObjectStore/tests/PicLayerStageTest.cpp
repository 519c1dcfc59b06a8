// The layer's live-stage answers: visibility for editing and export, the
// mask acting on a layer, keyframes by frame, onion-skin fading.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TimelineFixture.h"
#include "playerengine/Geometry.h"

namespace layer_stage_tests {

class LayerStageTest : public ::testing::Test
{
protected:
    TimelineDocument t;
};

TEST(LayerStage, OnionFramesFadeFromTheFirstToTheLastOfTheRange)
{
    // A range of five frames, 10..14.
    const struct
    {
        int frame;
        int level;
    } cases[] = {{10, 90}, {12, 142}, {14, 194}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        DrawContext ctx;
        ctx.firstFrame = 10;
        ctx.lastFrame = 14;
        ctx.frame = c.frame;

        ColorTransform fill;
        GetOnionColorTransform(ctx, false, fill);
        EXPECT_EQ(fill.aa, c.level / 2);
        EXPECT_EQ(fill.ab, 0);
        EXPECT_EQ(fill.ra, 256);
        EXPECT_EQ(fill.rb, 0);
        EXPECT_NE(fill.flags, 0);

        ColorTransform outline;
        GetOnionColorTransform(ctx, true, outline);
        EXPECT_EQ(outline.aa, 256) << "outlines keep their alpha";
        for (auto [mult, add] : {std::pair{outline.ra, outline.rb}, {outline.ga, outline.gb}, {outline.ba, outline.bb}}) {
            EXPECT_EQ(mult, c.level);
            EXPECT_EQ(add, 255 - c.level);
        }
    }
    // A one-frame range is the current frame itself: the full level.
    DrawContext one;
    one.firstFrame = one.lastFrame = one.frame = 3;
    ColorTransform t;
    GetOnionColorTransform(one, false, t);
    EXPECT_EQ(t.aa, 97);
}

TEST_F(LayerStageTest, VisibilityFollowsTheKindTheHiddenStateAndThePublishSetting)
{
    CPicLayer* normal = t.AddLayer({1}, u"normal");
    CPicLayer* hidden = t.AddLayer({1}, u"hidden");
    hidden->SetHidden(true, false);
    CPicLayer* guide = t.AddLayer({1}, u"guide");
    guide->SetGuide(true);
    CPicLayer* mask = t.AddLayer({1}, u"mask");
    mask->SetClipLayer(true);
    normal->AttachMask(mask);

    const struct
    {
        CPicLayer* layer;
        bool editing;
        bool exported;
    } cases[] = {
        {normal, true, true},
        {hidden, false, true},  // "Invisible Layer" missing: exported
        {guide, true, false},
        {mask, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer->GetName().ToUtf8());
        EXPECT_EQ(c.layer->stageIsVisible(false), c.editing);
        EXPECT_EQ(c.layer->stageIsVisible(true), c.exported);
    }

    t.doc.SetInvisibleLayerSetting(0);
    EXPECT_FALSE(hidden->stageIsVisible(true));
    EXPECT_TRUE(normal->stageIsVisible(true));
    t.doc.SetInvisibleLayerSetting(1);
    EXPECT_TRUE(hidden->stageIsVisible(true));

    // A layer outside a page shows nowhere while editing.
    CPicLayer loose;
    EXPECT_FALSE(loose.stageIsVisible(false));
}

TEST_F(LayerStageTest, ALockedMaskOverLockedLayersMasksThemInsteadOfBeingDrawn)
{
    CPicLayer* a = t.AddLayer({2}, u"a");
    CPicLayer* b = t.AddLayer({2}, u"b");
    CPicLayer* mask = t.AddLayer({1, 1}, u"mask");
    CPicLayer* free = t.AddLayer({2}, u"free");
    mask->SetClipLayer(true);
    a->AttachMask(mask);
    b->AttachMask(mask);
    // Something to mask with in the mask's first keyframe only.
    auto* drawing = new CPicShape(false);
    mask->FindFrame(0)->AddChild(drawing);

    // Nothing locked: the mask is drawn as a layer and masks nothing.
    EXPECT_TRUE(mask->stageIsVisible(false));
    EXPECT_EQ(a->stageMaskLayer(false, -1), nullptr);
    EXPECT_EQ(a->stageMaskLayer(true, -1), mask) << "forced, the lock does not matter";

    mask->SetLocked(true, false);
    a->SetLocked(true, false);
    EXPECT_TRUE(mask->stageIsVisible(false)) << "b is still unlocked";
    EXPECT_EQ(a->stageMaskLayer(false, -1), mask);
    EXPECT_EQ(b->stageMaskLayer(false, -1), nullptr) << "b is unlocked";

    b->SetLocked(true, false);
    EXPECT_FALSE(mask->stageIsVisible(false)) << "every masked layer locked";
    EXPECT_FALSE(mask->stageIsVisible(true));
    EXPECT_EQ(a->stageMaskLayer(false, 0), mask) << "the mask's keyframe at 0 has a child";
    EXPECT_EQ(a->stageMaskLayer(false, 1), nullptr) << "the keyframe at 1 is empty";
    EXPECT_EQ(a->stageMaskLayer(false, 5), nullptr) << "no keyframe at 5";
    EXPECT_EQ(free->stageMaskLayer(true, -1), nullptr) << "not under a mask";

    mask->SetHidden(true, false);
    EXPECT_EQ(a->stageMaskLayer(false, -1), nullptr) << "a hidden mask does not act";
    EXPECT_EQ(a->stageMaskLayer(true, 0), mask);
}

// A locked mask with no layer under it has nothing to mask: it is drawn as
// a layer while editing (as the renderer draws it), still not exported.
TEST_F(LayerStageTest, ALockedMaskOverNoLayerIsDrawnAsALayer)
{
    CPicLayer* mask = t.AddLayer({1}, u"mask");
    mask->SetClipLayer(true);
    mask->SetLocked(true, false);
    EXPECT_TRUE(mask->stageIsVisible(false));
    EXPECT_FALSE(mask->stageIsVisible(true));

    CPicLayer* a = t.AddLayer({1}, u"a");
    a->AttachMask(mask);
    a->SetLocked(true, false);
    EXPECT_FALSE(mask->stageIsVisible(false)) << "over a locked layer it masks";
}

TEST_F(LayerStageTest, QueriesAnswerTheLayersKindColourLockAndKeyframes)
{
    CPicLayer* layer = t.AddLayer({2, 3}, u"layer");
    t.Begin();
    layer->SetLayerColor(0x804A90E2);
    t.End();
    EXPECT_EQ(layer->stageType(), 1);
    EXPECT_EQ(layer->stageOutlineColor(), 0x4A90E2u);
    EXPECT_FALSE(layer->stageOutlineMode());
    EXPECT_FALSE(layer->stageLocked());
    EXPECT_FALSE(layer->stageCacheAsBitmap());
    layer->SetLocked(true, false);
    EXPECT_TRUE(layer->stageLocked());

    EXPECT_EQ(layer->stageFrameForFrameNumber(1), layer->FindFrame(0));
    EXPECT_EQ(layer->stageFrameForFrameNumber(4), layer->FindFrame(2));
    EXPECT_NE(layer->stageFrameForFrameNumber(4), layer->stageFrameForFrameNumber(1));
    EXPECT_EQ(layer->stageFrameForFrameNumber(5), nullptr);

    CPicLayer* mask = t.AddLayer({1}, u"mask");
    mask->SetClipLayer(true);
    EXPECT_TRUE(mask->stageCacheAsBitmap());
    CPicLayer* folder = t.AddLayer({}, u"folder");
    folder->SetFolder();
    EXPECT_EQ(folder->stageFrameForFrameNumber(0), nullptr);
}


// A layer drawn into a recording stage under one parent.
class LayerStageDrawTest : public LayerStageTest
{
protected:
    RecordingStagePlayer player;
    const int64_t parent = 7001;

    DrawContext Context(int frame, int first, int last, int onion, uint32_t flags = 0)
    {
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = parent;
        ctx.flags = flags;
        ctx.frame = frame;
        ctx.firstFrame = first;
        ctx.lastFrame = last;
        ctx.onionMode = onion;
        return ctx;
    }
    int64_t FrameSprite(StageDisplayObject* layer, long index)
    {
        return DisplayObject(&player, layer->contentSprite()).getChildAt(index);
    }
    int Drawn(CPicObj* object) const
    {
        return static_cast<int>(std::count_if(player.m_memory.m_made.begin(), player.m_memory.m_made.end(),
                                              [&](const auto& m) { return m.object == object; }));
    }
    int LogCount(const std::string& prefix) const
    {
        return static_cast<int>(std::count_if(player.m_log.begin(), player.m_log.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(LayerStageDrawTest, AStaticKeyframeOverTheRangeIsDrawnOnceAndALockedLayerHasOneFrameSprite)
{
    CPicLayer* layer = t.AddLayer({10}, u"layer");
    CPicFrame* key = layer->FindFrame(0);
    DrawContext ctx = Context(4, 2, 6, 1);
    StageDisplayObject* d = layer->stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(player.m_memory.m_made.front().kind, "layer");
    EXPECT_EQ(player.m_memory.m_made.front().object, layer);
    EXPECT_EQ(layer->DisplayObjectUnder(parent), d);
    EXPECT_EQ(player.ChildCount(d->contentSprite()), 5) << "one frame sprite per frame of the range";
    EXPECT_EQ(player.m_frameSpriteKeys[FrameSprite(d, 0)], key);
    for (long i = 1; i < 5; ++i) {
        EXPECT_EQ(player.m_frameSpriteKeys[FrameSprite(d, i)], nullptr) << i;
    }
    EXPECT_EQ(Drawn(key), 1) << "drawn once";
    EXPECT_EQ(player.m_colorTransforms.count(FrameSprite(d, 0)), 0u) << "as the current frame, not faded";
    EXPECT_EQ(ctx.childIndex, 1) << "the next layer goes above";
    EXPECT_EQ(ctx.frame, 4) << "the context comes back as it went in";

    layer->SetLocked(true, false);
    ctx = Context(4, 2, 6, 1);
    EXPECT_EQ(layer->stageDraw(&ctx), d) << "the same parent keeps its display object";
    EXPECT_EQ(player.ChildCount(d->contentSprite()), 1) << "a locked layer draws only the current frame";

    // Another parent gets a display object of its own.
    ctx = Context(4, 4, 4, 0);
    ctx.parentKey = parent + 1;
    StageDisplayObject* other = layer->stageDraw(&ctx);
    EXPECT_NE(other, d);
    EXPECT_EQ(layer->DisplayObjectUnder(parent + 1), other);
}

TEST_F(LayerStageDrawTest, OnionFramesAreFadedAndTheCurrentFrameIsNot)
{
    CPicLayer* layer = t.AddLayer({1, 1, 1, 1, 1}, u"layer");
    const struct
    {
        int onion;
        bool outline;
    } modes[] = {{1, false}, {2, true}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.onion);
        DrawContext ctx = Context(2, 0, 4, m.onion);
        ctx.parentKey = parent + m.onion;
        StageDisplayObject* d = layer->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        const int levels[] = {90, 116, 0, 168, 194};
        for (long i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(player.m_frameSpriteKeys[FrameSprite(d, i)], layer->FindFrame(static_cast<int>(i)));
            auto found = player.m_colorTransforms.find(FrameSprite(d, i));
            if (i == 2) {
                EXPECT_EQ(found, player.m_colorTransforms.end()) << "the current frame keeps its colours";
                continue;
            }
            ASSERT_NE(found, player.m_colorTransforms.end());
            if (m.outline) {
                EXPECT_EQ(found->second.ra, levels[i]);
                EXPECT_EQ(found->second.aa, 256);
            } else {
                EXPECT_EQ(found->second.aa, levels[i] / 2);
                EXPECT_EQ(found->second.ra, 256);
            }
        }
    }
}

// Outlines are built in white: a layer in outline view gives every frame it
// shows its colour (the faded onion skins too), and takes it back when the
// view is plain.
TEST_F(LayerStageDrawTest, ALayerInOutlineViewGivesItsShownFramesItsColour)
{
    CPicLayer* layer = t.AddLayer({1, 1, 1}, u"layer");
    layer->SetLayerColor(0xFF12AB34u);
    const struct
    {
        int first, last, onion;
        long shown;
    } ranges[] = {{1, 1, 0, 0}, {0, 2, 1, 1}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.onion);
        for (const bool outlines : {true, false, true}) {
            SCOPED_TRACE(outlines);
            layer->SetOutlineViewMode(outlines);
            player.m_log.clear();
            DrawContext ctx = Context(1, r.first, r.last, r.onion);
            ctx.parentKey = parent + r.onion;
            StageDisplayObject* d = layer->stageDraw(&ctx);
            ASSERT_NE(d, nullptr);
            const std::string sprite = std::to_string(FrameSprite(d, r.shown));
            const auto cleared = std::find(player.m_log.begin(), player.m_log.end(), "ClearColorTransform " + sprite);
            ASSERT_NE(cleared, player.m_log.end());
            const auto coloured = std::find(cleared, player.m_log.end(), "ApplyOutlineColor " + sprite + " 0x12ab34");
            EXPECT_EQ(coloured != player.m_log.end(), outlines);
            EXPECT_EQ(LogCount("ApplyOutlineColor"), outlines ? r.last - r.first + 1 : 0);
            if (r.onion == 1) {
                // The skin before the current frame fades as outlines do, toward white.
                const ColorTransform& skin = player.m_colorTransforms[FrameSprite(d, 0)];
                EXPECT_EQ(skin.ra, outlines ? 107 : 256);
                EXPECT_EQ(skin.aa, outlines ? 256 : 107 / 2);
            }
        }
    }
    // Skins shown as outlines take the layer's colour, in outline view or not.
    layer->SetOutlineViewMode(false);
    player.m_log.clear();
    DrawContext ctx = Context(1, 0, 2, 2);
    ctx.parentKey = parent + 2;
    StageDisplayObject* d = layer->stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(LogCount("ApplyOutlineColor " + std::to_string(FrameSprite(d, 0)) + " 0x12ab34"), 1);
    EXPECT_EQ(LogCount("ApplyOutlineColor"), 2) << "the two skins, not the current frame";
}

TEST_F(LayerStageDrawTest, AHiddenLayerIsHiddenOnStageUnlessForcedOrExported)
{
    CPicLayer* layer = t.AddLayer({1}, u"hidden");
    layer->SetHidden(true, false);
    DrawContext ctx = Context(0, 0, 0, 0);
    StageDisplayObject* d = layer->stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->visible());
    EXPECT_EQ(LogCount("ValidateFrameCountForLayer"), 0) << "an invisible layer stops there";

    const uint32_t drawn[] = {0x4, 0x12};  // forced; for export
    for (uint32_t flags : drawn) {
        SCOPED_TRACE(flags);
        const int before = LogCount("ValidateFrameCountForLayer");
        ctx = Context(0, 0, 0, 0, flags);
        layer->stageDraw(&ctx);
        EXPECT_EQ(LogCount("ValidateFrameCountForLayer"), before + 1);
        EXPECT_EQ(d->visible(), flags == 0x12);
    }
    t.doc.SetInvisibleLayerSetting(0);
    ctx = Context(0, 0, 0, 0, 0x12);
    layer->stageDraw(&ctx);
    EXPECT_FALSE(d->visible()) << "\"Invisible Layer\" 0 leaves it out of exports";
}

TEST_F(LayerStageDrawTest, ALockedMaskIsDrawnIntoTheMaskSpriteOfItsLockedLayerAndClearedWithIt)
{
    CPicLayer* a = t.AddLayer({1}, u"a");
    CPicLayer* mask = t.AddLayer({1}, u"mask");
    mask->SetClipLayer(true);
    a->AttachMask(mask);
    mask->FindFrame(0)->AddChild(new CPicShape(false));

    // Unlocked: no masking, the mask sprite stays empty.
    DrawContext ctx = Context(0, 0, 0, 0);
    StageDisplayObject* d = a->stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(mask->DisplayObjectUnder(d->MaskSprite()), nullptr);

    a->SetLocked(true, false);
    mask->SetLocked(true, false);
    ctx = Context(0, 0, 0, 0);
    a->stageDraw(&ctx);
    const auto* on = player.LastCall(d->Atom(), "Mask");
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(player.Numbers(on), std::vector<double>{1});
    StageDisplayObject* m = mask->DisplayObjectUnder(d->MaskSprite());
    ASSERT_NE(m, nullptr) << "the mask drew itself into the mask sprite";
    EXPECT_NE(m->Flags() & 0x4u, 0u) << "drawn even though the locked mask is not visible as a layer";
    EXPECT_EQ(m->Flags() & 0x4028u, 0u);

    EXPECT_TRUE(a->ClearStage(parent, &player));
    EXPECT_EQ(a->DisplayObjectUnder(parent), nullptr);
    EXPECT_FALSE(a->ClearStage(parent, &player)) << "nothing left under that parent";
    EXPECT_EQ(LogCount("ClearLayerFrames"), 1);
    EXPECT_NE(std::find(player.m_memory.m_returned.begin(), player.m_memory.m_returned.end(), d),
              player.m_memory.m_returned.end());

    mask->RemoveFromStage();
    EXPECT_EQ(mask->DisplayObjectUnder(d->MaskSprite()), nullptr);
}

// An object whose drawing fails.
class FailingToDraw : public CPicObj
{
public:
    FailingToDraw() : CPicObj(false) {}
    StageDisplayObject* stageDraw(DrawContext*) override { throw std::runtime_error("no display object"); }
};

TEST_F(LayerStageDrawTest, ALayerThatFailsToDrawLeavesThePageItsOtherLayersAndAnExcludedLayerIsNotDrawn)
{
    CPicLayer* failing = t.AddLayer({1}, u"failing");
    CPicLayer* above = t.AddLayer({1}, u"above");
    failing->FindFrame(0)->AddChild(new FailingToDraw, CPicObj::kLast);

    DrawContext other = Context(0, 0, 0, 0);
    other.parentKey = parent + 1;
    other.excluded = above;
    EXPECT_EQ(above->stageDraw(&other), nullptr);
    EXPECT_EQ(above->DisplayObjectUnder(parent + 1), nullptr) << "the excluded layer makes nothing";

    const int flushes = player.m_cacheFlushes;
    DrawContext alone = Context(0, 0, 0, 0);
    alone.parentKey = parent + 2;
    EXPECT_NE(above->stageDraw(&alone), nullptr);
    EXPECT_EQ(player.m_cacheFlushes, flushes + 1) << "a layer's drawing flushes the cache";

    DrawContext ctx = Context(0, 0, 0, 0);
    StageDisplayObject* page = t.content->stageDraw(&ctx);
    ASSERT_NE(page, nullptr) << "the page stays on the stage";
    EXPECT_NE(above->DisplayObjectUnder(page->contentSprite()), nullptr) << "the layer above is drawn";
    EXPECT_EQ(failing->stageDraw(&ctx), nullptr) << "the failing layer answers no display object";
}

// A symbol's timeline drawn as an instance's contents (flags 0x82): a mask
// masks its layer whether the two are locked or not, and is not drawn as a
// layer; a layer hidden for export leaves the contents.
TEST_F(LayerStageDrawTest, InASymbolsContentsAMaskMasksUnlockedLayersAndIsNotDrawnItself)
{
    CPicLayer* a = t.AddLayer({1}, u"a");
    CPicLayer* hidden = t.AddLayer({1}, u"hidden");
    CPicLayer* mask = t.AddLayer({1}, u"mask");
    mask->SetClipLayer(true);
    a->AttachMask(mask);
    mask->FindFrame(0)->AddChild(new CPicShape(false));
    hidden->SetHidden(true, false);
    t.doc.SetInvisibleLayerSetting(0);
    ASSERT_FALSE(a->IsLayerLocked());
    ASSERT_FALSE(mask->IsLayerLocked());

    DrawContext ctx = Context(0, 0, 0, 0, 0x82);
    t.content->stageDrawSymbol(&ctx);
    ASSERT_EQ(t.content->StageDisplays().count(parent), 1u);
    StageDisplayObject* page = t.content->StageDisplays().at(parent);
    ASSERT_NE(page, nullptr);
    const int64_t content = page->contentSprite();
    StageDisplayObject* d = a->DisplayObjectUnder(content);
    ASSERT_NE(d, nullptr);
    const auto* on = player.LastCall(d->Atom(), "Mask");
    ASSERT_NE(on, nullptr) << "the unlocked mask masks the unlocked layer";
    EXPECT_EQ(player.Numbers(on), std::vector<double>{1});
    EXPECT_NE(mask->DisplayObjectUnder(d->MaskSprite()), nullptr) << "the mask drew itself into the mask sprite";
    EXPECT_EQ(mask->DisplayObjectUnder(content), nullptr) << "and not as a layer of the contents";
    EXPECT_EQ(hidden->DisplayObjectUnder(content), nullptr);

    // Drawn again as the redraw of that display object rebuilds it: still
    // masked.
    a->stageRedraw(true);
    EXPECT_EQ(player.Numbers(player.LastCall(d->Atom(), "Mask")), std::vector<double>{1});

    // The page edited: the unlocked mask is a layer like the others.
    DrawContext editing = Context(0, 0, 0, 0);
    editing.parentKey = parent + 1;
    StageDisplayObject* edited = t.content->stageDraw(&editing);
    ASSERT_NE(edited, nullptr);
    StageDisplayObject* e = a->DisplayObjectUnder(edited->contentSprite());
    ASSERT_NE(e, nullptr);
    if (const auto* off = player.LastCall(e->Atom(), "Mask")) {
        EXPECT_EQ(player.Numbers(off), std::vector<double>{0}) << "not masked while edited unlocked";
    }
    EXPECT_NE(mask->DisplayObjectUnder(edited->contentSprite()), nullptr);
}

// Editing: a locked layer under a locked mask is masked; unlocking either
// switches the mask off in the next drawing and takes the mask out of the
// mask sprite, and the unlocked mask shows as a layer of its own.
TEST_F(LayerStageDrawTest, UnlockingAMaskedLayerOrItsMaskSwitchesTheMaskOffInTheNextDrawing)
{
    for (const bool unlockMask : {false, true}) {
        SCOPED_TRACE(unlockMask ? "mask unlocked" : "masked layer unlocked");
        RecordingStagePlayer stage;
        CPicLayer* a = t.AddLayer({1}, u"a");
        CPicLayer* mask = t.AddLayer({1}, u"mask");
        mask->SetClipLayer(true);
        a->AttachMask(mask);
        mask->FindFrame(0)->AddChild(new CPicShape(false));
        a->SetLocked(true, false);
        mask->SetLocked(true, false);
        // As the stage movie does, switching the mask answers the mask
        // object the display object held.
        stage.m_onInvoke = [&](int64_t, const RecordingStagePlayer::ScriptCall& call) -> int64_t {
            return call.name == "Mask" ? stage.PicObjToAtom(mask) : 0;
        };

        DrawContext ctx = Context(0, 0, 0, 0);
        ctx.player = &stage;
        StageDisplayObject* d = a->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        const int64_t maskSprite = d->MaskSprite();
        ASSERT_NE(mask->DisplayObjectUnder(maskSprite), nullptr);
        EXPECT_EQ(stage.Numbers(stage.LastCall(d->Atom(), "Mask")), std::vector<double>{1});

        (unlockMask ? mask : a)->SetLocked(false, false);
        ctx = Context(0, 0, 0, 0);
        ctx.player = &stage;
        EXPECT_EQ(a->stageDraw(&ctx), d);
        const auto* off = stage.LastCall(d->Atom(), "Mask");
        ASSERT_NE(off, nullptr);
        EXPECT_EQ(stage.Numbers(off), std::vector<double>{0}) << "the masking is switched off";
        EXPECT_EQ(mask->DisplayObjectUnder(maskSprite), nullptr) << "the mask left the mask sprite";
        EXPECT_TRUE(mask->stageIsVisible(false)) << "and shows as a layer";
    }
}

// A layer taken off its page (deleted) leaves the stage the way every
// object does: its display objects go back to the pool, their frames
// cleared, and it shows nowhere; undone, the page's next drawing brings it
// back.
TEST_F(LayerStageDrawTest, ALayerDeletedFromItsPageLeavesTheStageAndComesBackWithUndo)
{
    CPicLayer* kept = t.AddLayer({1}, u"kept");
    CPicLayer* gone = t.AddLayer({1}, u"gone");
    DrawContext ctx = Context(0, 0, 0, 0);
    StageDisplayObject* page = t.content->stageDraw(&ctx);
    ASSERT_NE(page, nullptr);
    const int64_t content = page->contentSprite();
    StageDisplayObject* d = gone->DisplayObjectUnder(content);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(gone->HasStagePresence());
    const std::string frames = "ClearLayerFrames " + std::to_string(d->contentSprite());

    t.Begin();
    gone->Clear();
    t.End();
    ASSERT_EQ(gone->GetParent(), nullptr);
    EXPECT_TRUE(gone->StageDisplays().empty());
    EXPECT_FALSE(gone->HasStagePresence());
    EXPECT_EQ(std::count(player.m_memory.m_returned.begin(), player.m_memory.m_returned.end(), d), 1)
        << "its display object went back to the pool";
    EXPECT_EQ(LogCount(frames), 1);
    EXPECT_NE(kept->DisplayObjectUnder(content), nullptr) << "the other layer stays";

    t.scene.Undo();
    ASSERT_EQ(gone->GetParent(), t.content);
    ctx = Context(0, 0, 0, 0);
    EXPECT_EQ(t.content->stageDraw(&ctx), page);
    EXPECT_NE(gone->DisplayObjectUnder(content), nullptr) << "back with the page's next drawing";
}

// The layer is drawn as every object is: redrawn on its own, only the
// display object it has is updated; held on an in-place editing level, the
// page's drawing leaves it there.
TEST_F(LayerStageDrawTest, ALayerRedrawnAloneOrHeldOnALevelIsNotDrawnAgain)
{
    CPicLayer* layer = t.AddLayer({1}, u"layer");
    DrawContext ctx = Context(0, 0, 0, 0);
    StageDisplayObject* d = layer->stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    const int drawings = LogCount("ValidateFrameCountForLayer");
    const int placed = LogCount("AddChildToParentAt " + std::to_string(d->Atom()));

    ctx = Context(0, 0, 0, 0, 0x8);
    ctx.redrawnAlone = layer;
    EXPECT_EQ(layer->stageDraw(&ctx), d);
    EXPECT_TRUE(d->IsOutlineMode()) << "given the context it is redrawn with";
    ctx.parentKey = parent + 1;
    EXPECT_EQ(layer->stageDraw(&ctx), nullptr);
    EXPECT_EQ(layer->DisplayObjectUnder(parent + 1), nullptr) << "none made under another parent";
    EXPECT_EQ(LogCount("ValidateFrameCountForLayer"), drawings) << "its frames are not drawn again";

    d->SetFlag(StageDisplayObject::kHiddenForInPlaceEdit, true);
    player.m_properties[{d->Atom(), "parent"}] = player.Atom("level sprite");
    ctx = Context(0, 0, 0, 0);
    EXPECT_EQ(layer->stageDraw(&ctx), nullptr);
    EXPECT_EQ(LogCount("ValidateFrameCountForLayer"), drawings);
    EXPECT_EQ(LogCount("AddChildToParentAt " + std::to_string(d->Atom())), placed) << "left on the level";
    EXPECT_EQ(layer->DisplayObjectUnder(parent), d);
}

// With 0x200 a tween's keyframe is current at its own first frame; without
// it only where the playhead stands on that first frame. Every other frame
// of the range is an onion skin, the playhead's own (a skin too unless the
// span starts there) marked 0x1 and 0x2000.
TEST_F(LayerStageDrawTest, ATweensFramesAreCurrentByItsFirstFrameWith0x200)
{
    const struct
    {
        int current;
        uint32_t flags;
        long unfaded;  // the frame sprite drawn as current, -1 none
    } cases[] = {{2, 0, -1}, {2, 0x200, 0}, {0, 0, 0}, {0, 0x200, 0}};
    int64_t key = parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.flags));
        CPicLayer* layer = t.AddLayer({5}, u"tween");
        CPicFrame* span = layer->FindFrame(0);
        span->SetKeyMode(CPicFrame::kClassicTween);
        DrawContext ctx = Context(c.current, 0, 4, 1, c.flags);
        ctx.parentKey = ++key;
        StageDisplayObject* d = layer->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        for (long i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const int64_t sprite = FrameSprite(d, i);
            EXPECT_EQ(player.m_colorTransforms.count(sprite), i == c.unfaded ? 0u : 1u);
            StageDisplayObject* shown = span->DisplayObjectUnder(sprite);
            ASSERT_NE(shown, nullptr) << "a tween draws every frame of its span";
            EXPECT_EQ((shown->Flags() & 0x2001u) == 0x2001u, i == c.current && i != c.unfaded);
        }
    }
}

// A range drawn without onion skins (several frames edited) shows only the
// current frame: the keyframes of the others leave their frame sprites and
// the stage, and come back when the skins are shown.
TEST_F(LayerStageDrawTest, ARangeWithoutOnionSkinsClearsTheOtherFramesKeyframes)
{
    CPicLayer* layer = t.AddLayer({1, 1, 1}, u"layer");
    CPicFrame* keys[] = {layer->FindFrame(0), layer->FindFrame(1), layer->FindFrame(2)};
    DrawContext ctx = Context(1, 0, 2, 1);
    StageDisplayObject* d = layer->stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    StageDisplayObject* skin = keys[0]->DisplayObjectUnder(FrameSprite(d, 0));
    ASSERT_NE(skin, nullptr);

    ctx = Context(1, 0, 2, 0);
    EXPECT_EQ(layer->stageDraw(&ctx), d);
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int64_t sprite = FrameSprite(d, i);
        EXPECT_EQ(player.ChildCount(sprite), i == 1 ? 1 : 0);
        EXPECT_EQ(keys[i]->DisplayObjectUnder(sprite) != nullptr, i == 1);
    }
    EXPECT_EQ(player.m_colorTransforms.count(FrameSprite(d, 1)), 0u) << "the current frame as it is";
    EXPECT_EQ(std::count(player.m_memory.m_returned.begin(), player.m_memory.m_returned.end(), skin), 1);
    EXPECT_FALSE(keys[0]->HasStagePresence()) << "nothing of it is left on the stage";

    ctx = Context(1, 0, 2, 1);
    layer->stageDraw(&ctx);
    for (long i = 0; i < 3; ++i) {
        EXPECT_EQ(player.ChildCount(FrameSprite(d, i)), 1) << i;
    }
}

// A frame sprite given another keyframe (the playhead moved on a locked
// layer or the range moved on, a static span's later frame) is emptied by
// the stage: the keyframe it showed leaves the stage with it, its display
// object back to the pool, and is drawn afresh when shown there again.
TEST_F(LayerStageDrawTest, AFrameSpriteGivenAnotherKeyframeTakesTheOneItShowedOffTheStage)
{
    struct Draw {
        int frame, first, last;
    };
    const struct
    {
        const char* what;
        std::vector<int> spans;
        bool locked;
        Draw before, after;
        long sprites;  // frame sprites the second drawing has
    } cases[] = {
        {"a locked layer moved on a frame", {1, 1}, true, {0, 0, 0}, {1, 1, 1}, 1},
        {"a range moved on a frame", {1, 1, 1}, false, {0, 0, 1}, {1, 1, 2}, 2},
        {"a range moved onto a static span", {1, 2}, false, {0, 0, 1}, {0, 1, 2}, 2},
    };
    int64_t key = parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPicLayer* layer = t.AddLayer(c.spans, u"layer");
        layer->SetLocked(c.locked, false);
        CPicFrame* gone = layer->FindFrame(0);
        DrawContext ctx = Context(c.before.frame, c.before.first, c.before.last, 1);
        ctx.parentKey = ++key;
        StageDisplayObject* d = layer->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        StageDisplayObject* shown = gone->DisplayObjectUnder(FrameSprite(d, 0));
        ASSERT_NE(shown, nullptr);

        ctx = Context(c.after.frame, c.after.first, c.after.last, 1);
        ctx.parentKey = key;
        EXPECT_EQ(layer->stageDraw(&ctx), d);
        EXPECT_EQ(player.ChildCount(d->contentSprite()), c.sprites);
        for (long i = 0; i < c.sprites; ++i) {
            SCOPED_TRACE(i);
            const int64_t sprite = FrameSprite(d, i);
            CPicFrame* now = layer->FindFrame(c.after.first + i);
            const bool drawn = now && now->FrameNum() == c.after.first + i;
            EXPECT_EQ(player.ChildCount(sprite), drawn ? 1 : 0);
            for (CPicObj* k = layer->GetFirstChild(); k; k = k->GetNext()) {
                EXPECT_EQ(k->DisplayObjectUnder(sprite) != nullptr, drawn && k == now)
                    << "keyframe at " << k->GetCPicFramePtr()->FrameNum();
            }
        }
        EXPECT_FALSE(gone->HasStagePresence()) << "nothing of the first keyframe is left on the stage";
        EXPECT_EQ(std::count(player.m_memory.m_returned.begin(), player.m_memory.m_returned.end(), shown), 1);

        ctx = Context(c.before.frame, c.before.first, c.before.last, 1);
        ctx.parentKey = key;
        layer->stageDraw(&ctx);
        EXPECT_EQ(player.ChildCount(FrameSprite(d, 0)), 1);
        EXPECT_NE(gone->DisplayObjectUnder(FrameSprite(d, 0)), nullptr) << "shown again";
    }
}

// An object added to a keyframe marks the display objects above it to show
// their frame afresh; the layer's keep the frame they show, so the layer's
// forced redraw that follows draws the same frames (a locked layer its
// current one, a range with the current frame unfaded).
TEST_F(LayerStageDrawTest, AnObjectAddedToAKeyframeLeavesTheLayersRedrawAtItsFrames)
{
    int64_t key = parent;
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "a range");
        CPicLayer* layer = t.AddLayer({1, 1, 1}, u"layer");
        layer->SetLocked(locked, false);
        DrawContext ctx = Context(1, 0, 2, 1);
        ctx.parentKey = ++key;
        StageDisplayObject* d = layer->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        CPicFrame* current = layer->FindFrame(1);
        const int64_t sprite = FrameSprite(d, locked ? 0 : 1);
        ASSERT_EQ(player.m_frameSpriteKeys[sprite], current);

        current->AddChild(new CPicShape(false), CPicObj::kLast);
        EXPECT_EQ(d->FrameNumber(), 1);
        layer->stageRedraw(true);
        EXPECT_EQ(player.m_frameSpriteKeys[sprite], current) << "the current frame drawn again";
        EXPECT_EQ(player.m_colorTransforms.count(sprite), 0u) << "as the current frame";
        StageDisplayObject* shown = current->DisplayObjectUnder(sprite);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(player.ChildCount(shown->Atom()), 1) << "with the added object";
    }
}

// An object that records the drawing flags it is drawn with.
class RecordsItsDrawing : public CPicObj
{
public:
    RecordsItsDrawing() : CPicObj(false) {}
    StageDisplayObject* stageDraw(DrawContext* ctx) override
    {
        flags.push_back(ctx->flags);
        return CPicObj::stageDraw(ctx);
    }
    std::vector<uint32_t> flags;
};

// A redraw rebuilds the context from the display object: the low 24 bits
// of the flags it was drawn with, 0x40 set when forced and cleared
// otherwise (a keyframe that did not change is then not drawn again).
TEST_F(LayerStageDrawTest, ARedrawTakesTheLow24BitsOfTheDrawingWith0x40AsForced)
{
    const struct
    {
        bool force;
        uint32_t layerFlags;
        size_t drawings;
    } cases[] = {{false, 0x2, 1}, {true, 0x42, 2}};
    int64_t key = parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.force);
        CPicLayer* layer = t.AddLayer({1}, u"layer");
        auto* recorder = new RecordsItsDrawing;
        layer->FindFrame(0)->AddChild(recorder, CPicObj::kLast);
        DrawContext ctx = Context(0, 0, 0, 0, 0x01000042);
        ctx.parentKey = ++key;
        StageDisplayObject* d = layer->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(recorder->flags.size(), 1u);
        EXPECT_EQ(recorder->flags[0] & 0x01000040u, 0x01000040u);

        layer->stageRedraw(c.force);
        EXPECT_EQ(d->Flags() & 0x00FFFFFFu, c.layerFlags);
        ASSERT_EQ(recorder->flags.size(), c.drawings);
        if (c.force) {
            EXPECT_EQ(recorder->flags.back() & 0xFF000000u, 0u) << "no bit above the low 24";
            EXPECT_NE(recorder->flags.back() & 0x42u, 0u);
        }
    }
}

// The active objects follow the frames a layer shows: over a range only the
// current frame's keyframe, for a locked layer (one frame sprite) the
// current one in its only sprite. The layer is drawn under two parents; the
// second is made active.
TEST_F(LayerStageDrawTest, ActiveObjectsAreThoseOfTheCurrentFrameOverARangeAndOnALockedLayer)
{
    int64_t key = parent;
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "a range");
        CPicLayer* layer = t.AddLayer({1, 1, 1}, u"layer");
        layer->SetLocked(locked, false);
        DrawContext first = Context(1, 0, 2, 1);
        first.parentKey = ++key;
        StageDisplayObject* before = layer->stageDraw(&first);
        DrawContext ctx = Context(1, 0, 2, 1);
        ctx.parentKey = ++key;
        StageDisplayObject* d = layer->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d, before);
        ASSERT_EQ(player.ChildCount(d->contentSprite()), locked ? 1 : 3);
        const long sprites = locked ? 1 : 3;

        DrawContext active = Context(1, 0, 2, 1);
        active.parentKey = key;
        layer->stageSetActiveObjects(&active);
        EXPECT_EQ(layer->ActiveObjectForView(nullptr), d);
        for (long i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            CPicFrame* frame = layer->FindFrame(static_cast<int>(i));
            const long sprite = locked ? i - 1 : i;
            StageDisplayObject* shown =
                sprite >= 0 && sprite < sprites ? frame->DisplayObjectUnder(FrameSprite(d, sprite)) : nullptr;
            if (i == 1) {
                ASSERT_NE(shown, nullptr);
                EXPECT_EQ(frame->ActiveObjectForView(nullptr), shown);
            } else if (shown) {
                EXPECT_NE(frame->ActiveObjectForView(nullptr), shown) << "a skin's keyframe is not made active";
            }
        }
    }
}

} // namespace layer_stage_tests
