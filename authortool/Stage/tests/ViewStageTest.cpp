// A view's part of the live stage: the page's level, the levels entered in
// place (dimming, the stage movie's current page, the redraw after leaving)
// and the drawing pass handed to the current level, as the recording player
// library logs the stage movie calls.
#include "Stage/ViewStage.h"

#include <gtest/gtest.h>

#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Stage/LiveStage.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/testsupport/RecordingPlayer.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "TestMovie/PlayerManager.h"

namespace {

using recordingplayer::Log;

// Each test gets a fresh fixture with one view already added to a player and made active. The page
// is left unset, so a test must call SetPage itself before it expects a level or a draw.
class ViewStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is shared between tests, so it is cleared first. The answer for AddView has to
        // be in place before AddView is called further down.
        Log().Clear();
        manager.AddLinkedPlayerLibrary(CString(recordingplayer::kLibraryID), CString(u"Recording"),
                                       &recordingplayer::Initialize);
        CStagePlayer::UseLibrary(CString(recordingplayer::kLibraryID));
        // The stage movie answers "AddView" with the view's root sprite.
        Log().results["bound-AddView"] = Log().Mint("obj view root");
        player = std::make_unique<CStagePlayer>(&view, &doc, &manager);
        player->LoadStageMovie(&doc);
        player->AddView(&view);
        player->SetActiveView(&view);
        stage = player->ViewStageOf(&view);
        // A fatal failure in SetUp keeps the test body from running, so the tests use stage
        // without checking it for null.
        ASSERT_NE(stage, nullptr);
        // Stands in for the real timeline drawing. The context is stored by value, so each entry
        // keeps the flags as they were at that call even if the level's context changes later.
        stage->drawTimeline = [this](CPicObj* timeline, DrawContext& context) {
            drawn.emplace_back(timeline, context);
        };
        // An id that is easy to spot in the log: it comes back as "int 7" in the SetCurrentPage
        // lines.
        page.SetStagePlayerId(7);
    }
    // The library choice is static and outlives the fixture, so it is set back for whatever test
    // runs next.
    void TearDown() override { CStagePlayer::UseLibrary(CString(kStageCoreLibraryID)); }

    std::string Describe(std::int64_t atom) { return Log().Describe(atom); }

    PlayerManager manager;
    livestagetest::TestView view;
    livestagetest::TestDocument doc;
    // Declared after manager, view and doc, so it is destroyed before the objects whose addresses
    // it was given.
    std::unique_ptr<CStagePlayer> player;
    ViewStage* stage = nullptr;
    CPicPage page;
    std::vector<std::pair<CPicObj*, DrawContext>> drawn;
};

TEST_F(ViewStageTest, APageGetsOneLevelUnderTheViewsRootAndTheStageMovieIsToldOfIt)
{
    SPOINT p{30, 40};
    stage->AdjustPointForInPlaceEditMatrix(p);
    EXPECT_EQ(p.x, 30) << "no page: the point stays";
    EXPECT_EQ(p.y, 40);
    DrawContext unused;
    stage->Draw(&unused);
    EXPECT_TRUE(drawn.empty()) << "nothing to draw without a page";

    stage->SetPage(&page);
    ASSERT_EQ(stage->Levels().size(), 1u);
    const ViewStage::Level level = stage->Levels()[0];
    EXPECT_EQ(level.timeline, &page);
    const std::string root = Describe(stage->Atom());
    const std::string sprite = Describe(level.sprite);
    EXPECT_EQ(Log().Lines("InvokeMethod " + root + " addChild"),
              std::vector<std::string>{"InvokeMethod " + root + " addChild " + sprite});
    EXPECT_EQ(Log().Lines("InvokeMethod root SetCurrentPage"),
              std::vector<std::string>{"InvokeMethod root SetCurrentPage int 7"});

    stage->SetPage(&page);
    EXPECT_EQ(Log().Lines("InvokeMethod " + root + " addChild").size(), 1u) << "the page shown already";

    stage->SetPage(nullptr);
    EXPECT_TRUE(stage->Levels().empty());
    EXPECT_EQ(Log().Lines("InvokeMethod " + root + " removeChild"),
              std::vector<std::string>{"InvokeMethod " + root + " removeChild " + sprite});
    // With no level left the matrix falls back to unit scale and no offset.
    const MATRIX m = stage->GetCurrentViewMatrix();
    EXPECT_EQ(m.a, fixed1);
    EXPECT_EQ(m.tx, 0);
}

TEST_F(ViewStageTest, EnteringAnObjectDimsThePageAndLeavingItUndimsAndRedrawsOnce)
{
    stage->SetPage(&page);
    CPicShape shape;
    stage->PushInPlaceEditing(&shape);
    ASSERT_EQ(stage->Levels().size(), 2u);
    const std::string pageSprite = Describe(stage->Levels()[0].sprite);
    EXPECT_EQ(Log().Lines("InvokeMethod root ApplyInPlaceColorTranform"),
              std::vector<std::string>{"InvokeMethod root ApplyInPlaceColorTranform " + pageSprite + " true"});
    // The bit is clear on the page's level while an object above it is being edited, and set again
    // once that object is left.
    EXPECT_EQ(stage->Levels()[0].context.flags & 0x20u, 0u);
    EXPECT_EQ(Log().Lines("InvokeMethod root SetCurrentPage").size(), 1u)
        << "an object that edits itself is no page for the stage movie";
    stage->PushInPlaceEditing(&shape);
    EXPECT_EQ(stage->Levels().size(), 2u) << "entered already";

    CPicShape other;
    stage->PopInPlaceEditing(&other);
    EXPECT_EQ(stage->Levels().size(), 2u) << "not the current level's object";
    // This time the object matches the current level, so the level goes and the stage movie is
    // told of page 7 again.
    stage->PopInPlaceEditing(&shape);
    ASSERT_EQ(stage->Levels().size(), 1u);
    EXPECT_NE(stage->Levels()[0].context.flags & 0x20u, 0u);
    EXPECT_EQ(Log().Lines("InvokeMethod root SetCurrentPage").back(), "InvokeMethod root SetCurrentPage int 7");
    stage->PopInPlaceEditing(&page);
    EXPECT_EQ(stage->Levels().size(), 1u) << "the page's level stays";

    // The 0x40 bit is good for one draw: leaving the object arms it, the first Draw carries it and
    // the second no longer does.
    DrawContext first, second;
    stage->Draw(&first);
    stage->Draw(&second);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NE(drawn[0].second.flags & 0x40u, 0u) << "the first draw after leaving";
    EXPECT_EQ(drawn[1].second.flags & 0x40u, 0u);

    // Three levels with the dimming applied again: all but the top.
    stage->PushInPlaceEditing(&shape);
    stage->PushInPlaceEditing(&other);
    // Counted after both pushes, so that only the calls made by the update itself add to it: one
    // each for the page and shape, none for other.
    const std::size_t before = Log().Lines("InvokeMethod root ApplyInPlaceColorTranform").size();
    stage->UpdateInPlaceColorTransforms();
    EXPECT_EQ(Log().Lines("InvokeMethod root ApplyInPlaceColorTranform").size(), before + 2);
    // Clearing the page also drops the entered objects, with no pops needed beforehand.
    stage->SetPage(nullptr);
    EXPECT_TRUE(stage->Levels().empty()) << "every level left";
}

TEST_F(ViewStageTest, TheDrawingPassReachesTheCurrentLevelWithTheViewsFlags)
{
    stage->SetPage(&page);
    // Plays the stage movie's part in the drawing pass. DrawStage logs a line ending in a number,
    // and the hook hands that number back to the host callback, which leads to the draw. A line
    // ending in "DrawStage int 12" would call back with 12; other InvokeMethod lines pass
    // untouched.
    Log().hooks["InvokeMethod"] = [&](QXP* handle, const std::string& line) {
        const std::string head = "InvokeMethod root DrawStage int ";
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind(head, 0) == 0)
            Log().CallHost(handle, "ZuzorArod.StagePlayerCallback", player.get(), 0,
                           {QXIntAtom(std::stoll(line.substr(head.size())))});
    };
    player->DrawStage(&view, 0, -1);
    // The callback runs inside DrawStage, so the draw is already recorded when the call returns.
    ASSERT_EQ(drawn.size(), 1u);
    const DrawContext& context = drawn[0].second;
    EXPECT_EQ(drawn[0].first, &page);
    EXPECT_EQ(context.parentKey, stage->Levels()[0].sprite);
    EXPECT_EQ(context.view, &view);
    EXPECT_EQ(context.player, player.get());
    // Compared for equality, so a stray bit fails too; 0x40 is absent because no object has been
    // left.
    EXPECT_EQ(context.flags, kDrawPass | kDrawActiveView | kDrawViewDrawing | 0x20u);
    EXPECT_EQ(stage->Levels()[0].context.flags, context.flags) << "the level keeps its context";

    stage->RedrawStage(false);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].second.flags & kDrawActiveView, 0u) << "redrawn as another view";
    EXPECT_NE(drawn[1].second.flags & kDrawViewDrawing, 0u);

    // After this the lookup gives null, so the stage pointer cached in SetUp must not be used any
    // more.
    player->RemoveView(&view);
    EXPECT_EQ(player->ViewStageOf(&view), nullptr);
}

} // namespace
