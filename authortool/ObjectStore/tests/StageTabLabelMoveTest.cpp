// An object placed again on the live stage through the object's own rule
// takes its tab label along: the label stands at the moved bounds, or goes
// when the document's tab labels are off. The tab-order walk sets a label
// once, however many instances show the timeline that holds it. A selected
// text shows its selection only while the player draws selections and does
// not hold the feedback back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TimelineFixture.h"

namespace {

// Checks two pieces of stage feedback of a text: its tab label and its selection. NewText builds a
// composed text with tab index 4, stageDraw gives it a display object on a recording player, and
// the tests then count and read the calls made on that object's atom. Label counts are taken
// before the action under test and compared after it, because drawing already sets a label. The
// stage is cleared while the player and the objects drawn on it still exist.
class StageTabLabelMove : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running; composing the text in NewText needs
        // the fonts.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }

    static CPicText* NewText()
    {
        auto* text = new CPicText;
        text->SetTextType(CPicText::textDynamic);
        const std::u16string s = u"abc";
        text->InsertValidWideChars(s.c_str(), int(s.size()), text->glyphs[0].styleIndex);
        // The frame is 200 by 50 pixels. Compose comes after the characters and the frame are set,
        // and the range given to InvalChars reaches past all three characters.
        text->frameRect = SRECT{0, 4000, 0, 1000};
        text->InvalChars(0, 0xffff);
        text->Compose(false);
        // The tab index goes in as the text "4" and comes out in the label call as the number 4.
        text->SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(u"4"), false, false);
        return text;
    }
    // Tab labels set on the object's display objects so far.
    int Labels(CPicObj* object)
    {
        // Sums over the object's display objects, so a text shown twice counts both. It asks the
        // fixture's player, so the object has to be drawn with that one.
        int n = 0;
        for (const auto& [under, d] : object->StageDisplays())
            n += player.CallCount(d->Atom(), "tabOrder");
        return n;
    }

    fonttest::ManagedFonts fonts;
    RecordingStagePlayer player;
    const int64_t parent = 7301;
};

TEST_F(StageTabLabelMove, ATextPlacedAgainAsAnObjectTakesItsTabLabelToItsNewBounds)
{
    const struct
    {
        const char* name;
        // 0 shows the labels and 1 turns them off; with labels off the index sent is 0.
        int modeWhenMoved;
        int index;
    } cases[] = {
        {"labels on", 0, 4},
        {"labels turned off before the move", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineDocument t;
        CPicLayer* layer = t.AddLayer({1});
        CPicText* text = NewText();
        text->matrix.tx = 400;
        text->matrix.ty = 200;
        layer->FindFrame(0)->AddChild(text);
        t.doc.SetTabOrderMode(0);

        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = parent;
        ctx.flags = kDrawPass;
        StageDisplayObject* d = text->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        // A label call carries three numbers: the tab index, then x and y in pixels.
        const std::vector<double> drawn = player.Numbers(player.LastCall(d->Atom(), "tabOrder"));
        ASSERT_EQ(drawn.size(), 3u);
        ASSERT_EQ(drawn[0], 4) << "drawn with its label";

        t.doc.SetTabOrderMode(c.modeWhenMoved);
        text->matrix.tx += 3000;
        text->matrix.ty += 1000;
        // Counted after the mode change and right before the update, so the one extra call
        // expected has to come from UpdateDisplayMatrix.
        const int labelsBefore = player.CallCount(d->Atom(), "tabOrder");
        // Called through a CPicObj reference, so the name is looked up in the base class and not
        // in CPicText.
        static_cast<CPicObj&>(*text).UpdateDisplayMatrix(true);

        EXPECT_EQ(player.CallCount(d->Atom(), "tabOrder"), labelsBefore + 1) << "the label is set again";
        const std::vector<double> label = player.Numbers(player.LastCall(d->Atom(), "tabOrder"));
        ASSERT_EQ(label.size(), 3u);
        EXPECT_EQ(label[0], c.index);
        // Turning the labels off still makes one call, with index 0; a position matters only for a
        // label that shows.
        if (c.index != 0) {
            CPicBounds bounds;
            text->GetBounds(&bounds);
            EXPECT_EQ(label[1], bounds.m_rect.xmin / 20.0) << "at the moved bounds";
            EXPECT_EQ(label[2], bounds.m_rect.ymin / 20.0);
            // The move is 3000 / 20 = 150 pixels, and a margin of 100 is enough to tell the new
            // position from the drawn one.
            EXPECT_GT(label[1], drawn[1] + 100) << "moved 150 px right";
        }
        EXPECT_TRUE(text->ClearStage(parent, &player));
    }
}

// Two instances of one symbol show its keyframe's text twice: one walk
// labels each of the text's two display objects once, and a second walk
// with the same record labels nothing.
TEST_F(StageTabLabelMove, TheWalkSetsTheLabelsOfASymbolsKeyframeOnceForAllItsInstances)
{
    CDocumentPage outer;
    outer.SetContent(new CPicPage);
    auto* symbolLayer = new CPicLayer;
    outer.GetContent()->AddChild(symbolLayer, CPicObj::kLast);
    CPicText* text = NewText();
    // Both symbols reach this text through outer, so there is one text with two display objects.
    symbolLayer->Create()->AddChild(text);

    TimelineDocument t;
    CPicLayer* shown = t.AddLayer({1});
    auto* first = new CPicSymbol(false);
    first->SetLibraryPageLink(&outer);
    auto* second = new CPicSymbol(false);
    second->SetLibraryPageLink(&outer);
    shown->FindFrame(0)->AddChild(first);
    shown->FindFrame(0)->AddChild(second);

    DrawContext ctx;
    ctx.player = &player;
    ctx.parentKey = parent;
    ctx.flags = kDrawPass;
    ASSERT_NE(t.content->stageDraw(&ctx), nullptr);
    ASSERT_EQ(text->StageDisplays().size(), 2u) << "shown inside each instance";
    const int before = Labels(text);

    // Remembers what the walk has handled. Reaching the same timeline through the second symbol
    // adds nothing, so the count grows by 2 and not by 4.
    std::vector<CPicObj*> seen;
    t.content->stageUpdateTabOrderMode(seen);
    EXPECT_EQ(Labels(text), before + 2) << "each display object once";
    t.content->stageUpdateTabOrderMode(seen);
    EXPECT_EQ(Labels(text), before + 2) << "already done in this walk";

    t.content->ClearStage(parent, &player);
    // Both symbols let go of outer while it and they still exist.
    first->SetLibraryPageLink(nullptr);
    second->SetLibraryPageLink(nullptr);
}

// A player that can hold selection feedback back, or draw no selections.
class SelectionStatePlayer : public RecordingStagePlayer
{
public:
    bool SuppressesSelectionFeedback() const override { return suppress; }
    bool DrawsSelections() const override { return draws; }
    bool suppress = false;
    bool draws = true;
};

TEST_F(StageTabLabelMove, ASelectedTextShowsItsSelectionOnlyWhileThePlayerDrawsSelections)
{
    int viewStandIn = 0;
    CStagePlayerView* view = reinterpret_cast<CStagePlayerView*>(&viewStandIn);
    const struct
    {
        const char* name;
        bool suppress, draws, shown;
    } cases[] = {
        {"feedback on", false, true, true},
        {"feedback held back", true, true, false},
        {"no selections drawn", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so the rectangle count below starts at zero.
        SelectionStatePlayer states;
        states.suppress = c.suppress;
        states.draws = c.draws;
        CPicText* text = NewText();
        text->SetSelected(true);
        DrawContext ctx;
        ctx.player = &states;
        ctx.view = view;
        ctx.parentKey = parent;
        ctx.flags = kDrawPass;
        StageDisplayObject* d = text->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        // The answer tells whether the selection was shown, and it goes together with a Select
        // call and at least one filled rectangle on the display object.
        EXPECT_EQ(text->PrepareSelectionFeedback(d), c.shown);
        EXPECT_EQ(states.LastCall(d->Atom(), "Select") != nullptr, c.shown);
        EXPECT_EQ(states.CallCount(d->Atom(), "drawFilledRectangle") > 0, c.shown) << "handles with the selection";
        // The text was added to no layer, so the test takes it off the stage and deletes it
        // itself, while states is still alive.
        text->SetSelected(false);
        EXPECT_TRUE(text->ClearStage(parent, &states));
        delete text;
    }
}

} // namespace
