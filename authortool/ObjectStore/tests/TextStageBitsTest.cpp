// A classic text's display object on the live stage: its selection framed
// in the text's own outline colour, the bit that keeps it off a tween's
// in-between state, and the bit that keeps the editing border off it; which
// drawings ask for a cacheable one. A layer's tab-order walk reaches only
// the keyframes of the frames shown.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "Utility/Colors.h"
#include "TimelineFixture.h"

namespace {

class TextStageBits : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    static CPicText* NewText(int type, SCOORD x)
    {
        auto* text = new CPicText;
        text->SetTextType(type);
        const std::u16string s = u"abc";
        text->InsertValidWideChars(s.c_str(), int(s.size()), text->glyphs[0].styleIndex);
        text->frameRect = SRECT{0, 4000, 0, 1000};
        text->InvalChars(0, 0xffff);
        text->Compose(false);
        text->matrix.tx = x;
        return text;
    }
    DrawContext Context(int frame, CStagePlayerView* view = nullptr)
    {
        DrawContext ctx;
        ctx.player = &player;
        ctx.view = view;
        ctx.parentKey = parent;
        ctx.flags = kDrawPass;
        ctx.frame = frame;
        return ctx;
    }
    CStagePlayerView* View() { return reinterpret_cast<CStagePlayerView*>(&viewStandIn); }

    fonttest::ManagedFonts fonts;
    RecordingStagePlayer player;
    int viewStandIn = 0;
    const int64_t parent = 8817;
};

// The frame's colour comes from the text (its layer's, or its kind's), not
// from the outline colour the drawing handed the display object.
TEST_F(TextStageBits, TheSelectionIsFramedInTheTextsOwnOutlineColour)
{
    const bool usedDefault = CDrawSelectionBits::s_UseDefaultHiliteColor;
    const struct
    {
        const char* name;
        bool useDefault;
    } cases[] = {{"colours by kind", true}, {"the layer's colour", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawSelectionBits::s_UseDefaultHiliteColor = c.useDefault;
        TimelineDocument t;
        CPicLayer* layer = t.AddLayer({1});
        layer->SetLayerColor(0xFF00A0C0u);
        CPicText* text = NewText(CPicText::textDynamic, 0);
        layer->FindFrame(0)->AddChild(text);
        text->SetSelected(true);

        DrawContext ctx = Context(0, View());
        ctx.outlineColor = 0x123456;
        StageDisplayObject* d = text->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->OutlineColor(), 0x123456u);
        const auto* select = player.LastCall(d->Atom(), "Select");
        ASSERT_NE(select, nullptr);
        const std::vector<double> numbers = player.Numbers(select);
        ASSERT_GE(numbers.size(), 2u);
        const uint32_t own = text->stageOutlineColor();
        EXPECT_NE(own, 0x123456u);
        EXPECT_EQ(numbers[1], double(own)) << "the text's colour";
        text->SetSelected(false);
        EXPECT_TRUE(text->ClearStage(parent, &player));
    }
    CDrawSelectionBits::s_UseDefaultHiliteColor = usedDefault;
}

// A text in a classic tween from x = 0 to 800 twips over four frames: at
// frame 2 its display object stands at the in-between, 20 px, unless it is
// marked not to follow tweens; then it stands where the text is, and its
// tab label with it.
TEST_F(TextStageBits, ADisplayObjectMarkedNotToFollowTweensShowsTheTextAsItStands)
{
    const struct
    {
        const char* name;
        bool marked;
        double x;
    } cases[] = {{"following the tween", false, 20}, {"not following tweens", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineDocument t;
        t.doc.SetTabOrderMode(0);
        CPicLayer* layer = t.AddLayer({4, 1});
        CPicText* start = NewText(CPicText::textDynamic, 0);
        start->SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(u"3"), false, false);
        layer->FindFrame(0)->AddChild(start);
        layer->FindFrame(4)->AddChild(NewText(CPicText::textDynamic, 800));
        layer->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);

        DrawContext ctx = Context(2);
        StageDisplayObject* d = start->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        d->SetNotFollowingTweens(c.marked);
        start->UpdateDisplayObject(d, &ctx);
        const std::vector<double> placed = player.Numbers(player.LastCall(d->Atom(), "TransformRaw"));
        ASSERT_EQ(placed.size(), 6u);
        EXPECT_EQ(placed[4], c.x) << "pixels";

        CPicBounds bounds;
        start->GetBounds(&bounds);
        const std::vector<double> label = player.Numbers(player.LastCall(d->Atom(), "tabOrder"));
        ASSERT_EQ(label.size(), 3u);
        EXPECT_EQ(label[0], 3);
        EXPECT_EQ(label[1], bounds.m_rect.xmin / 20.0 + c.x) << "the label where the text is shown";
        EXPECT_TRUE(start->ClearStage(parent, &player));
    }
}

// An input field without a border of its own shows the editing border in
// a view, unless its display object is marked to show none.
TEST_F(TextStageBits, ADisplayObjectMarkedWithoutBorderShowsNoEditingBorder)
{
    const struct
    {
        const char* name;
        bool marked;
        bool shown;
    } cases[] = {{"unmarked", false, true}, {"marked without border", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPicText* text = NewText(CPicText::textInput, 0);
        text->editFlags &= ~CPicText::kBorder;
        ASSERT_TRUE(text->stageNeedsBorder());
        DrawContext ctx = Context(0, View());
        StageDisplayObject* d = text->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        const int before = player.CallCount(d->Atom(), "DrawTextOutlineShape");
        ASSERT_EQ(before, 1) << "drawn with the border";
        d->SetNoBorder(c.marked);
        text->UpdateDisplayObject(d, &ctx);
        EXPECT_EQ(player.CallCount(d->Atom(), "DrawTextOutlineShape"), before + (c.shown ? 1 : 0));
        EXPECT_EQ(d->Flags() & StageDisplayObject::kNoBorder, c.marked ? StageDisplayObject::kNoBorder : 0u)
            << "the mark stays through the update";
        EXPECT_TRUE(text->ClearStage(parent, &player));
        delete text;
    }
}

// Two keyframes, frames 0-1 and 2, each with a labelled text: the layer is
// drawn at frame 2, then at frame 0 (or, onion skins on, over 0..2). The
// walk labels the texts of the frames the layer now shows; the text of a
// frame no longer shown has left the stage with its keyframe (its frame
// sprite was given the other keyframe). A range given walks the keyframes
// that meet it.
TEST_F(TextStageBits, ALayersTabOrderWalkReachesOnlyTheKeyframesOfTheFramesShown)
{
    const struct
    {
        const char* name;
        int first, last;
        int firstLabels, secondLabels;
    } cases[] = {
        {"frame 0 shown", 0, 0, 1, 0},
        {"frames 0 to 2 shown", 0, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineDocument t;
        t.doc.SetTabOrderMode(0);
        CPicLayer* layer = t.AddLayer({2, 1});
        CPicText* texts[2] = {NewText(CPicText::textDynamic, 0), NewText(CPicText::textDynamic, 2000)};
        layer->FindFrame(0)->AddChild(texts[0]);
        layer->FindFrame(2)->AddChild(texts[1]);
        for (CPicText* text : texts)
            text->SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(u"2"), false, false);

        DrawContext ctx = Context(2);
        ctx.firstFrame = ctx.lastFrame = 2;
        ASSERT_NE(layer->stageDraw(&ctx), nullptr);
        ctx = Context(0);
        ctx.firstFrame = c.first;
        ctx.lastFrame = c.last;
        ctx.onionMode = c.last > c.first ? 1 : 0;
        ASSERT_NE(layer->stageDraw(&ctx), nullptr);
        const int expected[2] = {c.firstLabels, c.secondLabels};
        int before[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(texts[i]->StageDisplays().empty(), expected[i] == 0) << i;
            before[i] = 0;
            for (const auto& [under, d] : texts[i]->StageDisplays())
                before[i] += player.CallCount(d->Atom(), "tabOrder");
        }

        std::vector<CPicObj*> seen;
        layer->stageUpdateTabOrderMode(seen);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            int after = 0;
            for (const auto& [under, d] : texts[i]->StageDisplays())
                after += player.CallCount(d->Atom(), "tabOrder");
            EXPECT_EQ(after - before[i], expected[i] * int(texts[i]->StageDisplays().size()));
        }

        // A range of its own: frame 2 alone.
        std::vector<CPicObj*> again;
        int second = 0;
        for (const auto& [under, d] : texts[1]->StageDisplays())
            second += player.CallCount(d->Atom(), "tabOrder");
        layer->stageUpdateTabOrderMode(2, 2, again);
        int secondAfter = 0;
        for (const auto& [under, d] : texts[1]->StageDisplays())
            secondAfter += player.CallCount(d->Atom(), "tabOrder");
        EXPECT_EQ(secondAfter - second, int(texts[1]->StageDisplays().size())) << "the keyframe at 2 is reached";
        EXPECT_EQ(again.size(), 1u) << "and no other";
        layer->ClearStage(parent, &player);
    }
}

// The recording memory manager, noting the two flags each text display
// object is asked for with.
class TextAskingMemory : public RecordingStageMemory
{
public:
    using RecordingStageMemory::RecordingStageMemory;
    StageDisplayObject* CreateStageDisplayText(CPicObj* object, bool first, bool cacheable) override
    {
        asked.push_back({first, cacheable});
        return RecordingStageMemory::CreateStageDisplayText(object, first, cacheable);
    }
    std::vector<std::pair<bool, bool>> asked;
};

class TextAskingPlayer : public RecordingStagePlayer
{
public:
    StageMemoryManager& GetMemoryManager() override { return memory; }
    TextAskingMemory memory{this};
};

// A text's display object is asked for as cacheable (and so of the
// selectable kind, showing the text's selection) only when a view draws it
// and the drawing is none of those that never cache: not for editing
// (0x2), a probe (0x4), a thumbnail (0x10). The first flag is always set.
TEST_F(TextStageBits, ATextsDisplayObjectIsCacheableOnlyWhereAViewDrawsItForEditing)
{
    const struct
    {
        const char* name;
        bool view;
        uint32_t flags;
        bool cacheable;
    } cases[] = {
        {"a view's drawing", true, 0, true},
        {"a view's outlined redraw", true, 0x2008, true},
        {"a drawing without a view", false, 0, false},
        {"a view's drawing not for editing", true, 0x2, false},
        {"a view's probe", true, 0x4, false},
        {"a view's thumbnail", true, 0x10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextAskingPlayer asking;
        CPicText* text = NewText(CPicText::textDynamic, 0);
        text->SetSelected(true);
        DrawContext ctx = Context(0, c.view ? View() : nullptr);
        ctx.player = &asking;
        ctx.flags |= c.flags;
        StageDisplayObject* d = text->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(asking.memory.asked.size(), 1u);
        EXPECT_TRUE(asking.memory.asked[0].first) << "the first flag";
        EXPECT_EQ(asking.memory.asked[0].second, c.cacheable) << "cacheable";
        ASSERT_EQ(asking.memory.m_made.size(), 1u);
        EXPECT_EQ(asking.memory.m_made[0].selectable, c.cacheable) << "the kind made";
        EXPECT_EQ((d->Flags() & StageDisplayObject::kOwnFlag) != 0, c.cacheable);
        EXPECT_EQ(asking.LastCall(d->Atom(), "Select") != nullptr, c.cacheable) << "the selection shown";
        text->SetSelected(false);
        EXPECT_TRUE(text->ClearStage(parent, &asking));
        delete text;
    }
}

} // namespace
