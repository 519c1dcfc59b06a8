// The stage view and the timeline: a frame change redraws what differs
// between the frames and tells the timeline, page changes ask for track and
// layer refreshes, and rate changes reach the status bar.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchViewMessages.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicUpdate.h"
#include "SketchViewFixture.h"
#include "ksadocmodel/messaging/src/Messages.h"

namespace {

using namespace sketchviewtest;
namespace km = kestopro::messaging;

// Hears what the view tells the timeline.
struct TimelineEar : orrin::messaging::Listener<const km::UpdateTracksMessage&>,
                     orrin::messaging::Listener<const km::UpdateLayersMessage&>,
                     orrin::messaging::Listener<const km::UpdateFPSMessage&>,
                     orrin::messaging::Listener<const km::ActiveFrameChangedMessage&>
{
    TimelineEar()
    {
        orrin::messaging::Listener<const km::UpdateTracksMessage&>::ListenTo(km::GetUpdateTracksMessageBroadcaster());
        orrin::messaging::Listener<const km::UpdateLayersMessage&>::ListenTo(km::GetUpdateLayersMessageBroadcaster());
        orrin::messaging::Listener<const km::UpdateFPSMessage&>::ListenTo(km::GetUpdateFPSMessageBroadcaster());
        orrin::messaging::Listener<const km::ActiveFrameChangedMessage&>::ListenTo(
            km::GetActiveFrameChangedMessageBroadcaster());
    }
    void ListenToMessage(const km::UpdateTracksMessage& m) override { tracks.emplace_back(m.first, m.last); }
    void ListenToMessage(const km::UpdateLayersMessage&) override { ++layers; }
    void ListenToMessage(const km::UpdateFPSMessage& m) override { rates.push_back(m.rate); }
    void ListenToMessage(const km::ActiveFrameChangedMessage& m) override
    {
        frames.push_back(m.frame);
        activeLayers.push_back(m.layer);
    }
    void Clear()
    {
        tracks.clear();
        layers = 0;
        rates.clear();
        frames.clear();
        activeLayers.clear();
    }
    std::vector<std::pair<int, int>> tracks;
    int layers = 0;
    std::vector<int32_t> rates;
    std::vector<int> frames;
    std::vector<CPicLayer*> activeLayers;
};

// Five frames. "moving": a square at 0..1000 in frame 0 and at 4000..5000
// in frame 1, then an empty keyframe over frames 2-4; "still": one keyframe
// over all frames, far away; "later" changes at frame 4 only.
struct TwoFrames {
    StageDocument d;
    CPicLayer* moving = d.AddLayer({1, 1, 3});
    CPicLayer* still = d.AddLayer({5});
    CPicLayer* later = d.AddLayer({4, 1});
    TwoFrames()
    {
        AddFilledRect(moving->FindFrame(0), SRECT{0, 1000, 0, 1000}, kRed);
        AddFilledRect(moving->FindFrame(1), SRECT{4000, 5000, 0, 1000}, kRed);
        AddFilledRect(still->FindFrame(0), SRECT{9000, 10000, 6000, 7000}, kRed);
        AddFilledRect(later->FindFrame(4), SRECT{0, 500, 6000, 7000}, kRed);
        moving->SetCurrent();
    }
};

TEST(SketchViewTimeline, AFrameChangeRedrawsWhatDiffers)
{
    TwoFrames p;
    TestSketchView view;
    view.SetPage(&p.d.scene);
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    view.ValidateBufferRect();
    TimelineEar ear;
    view.SetActiveFrame(1);
    EXPECT_EQ(view.ActiveFrame(), 1);
    EXPECT_EQ(p.d.content->GetCurrentFrame(), 1);
    EXPECT_EQ(p.d.scene.GetEditFrame(&view), 1);
    // The moving square's two places (0..250 px), not the still layer's
    // nor the later one's.
    const SRECT r = view.GetInvalidRect();
    EXPECT_EQ(r.xmin, -5);
    EXPECT_EQ(r.xmax, 256);
    EXPECT_EQ(r.ymin, -5);
    EXPECT_EQ(r.ymax, 56);
    EXPECT_EQ(ear.frames, std::vector<int>{1});
    EXPECT_EQ(ear.activeLayers, std::vector<CPicLayer*>{p.moving});
    // The page reported the change before and after: the timeline redraws
    // those frames.
    EXPECT_EQ(ear.tracks, (std::vector<std::pair<int, int>>{{0, 1}, {0, 1}}));
    EXPECT_EQ(ear.layers, 0);

    // The same frame again changes nothing.
    view.ValidateBufferRect();
    ear.Clear();
    view.SetActiveFrame(1);
    EXPECT_TRUE(InvalidEmpty(view));
    EXPECT_TRUE(ear.frames.empty());

    // Redrawn at once: into the buffer, without a page report.
    view.ShowFrame(0, true, false);
    EXPECT_EQ(view.ActiveFrame(), 0);
    EXPECT_EQ(view.GetInvalidRect().xmax, 256);
    EXPECT_TRUE(ear.tracks.empty());
    EXPECT_EQ(ear.frames, std::vector<int>{0});

    // From 2 to 3 every layer shows the same keyframe: nothing to redraw,
    // the frame still changes.
    view.ShowFrame(2, true, false);
    view.ValidateBufferRect();
    view.ShowFrame(3, true, false);
    EXPECT_EQ(view.ActiveFrame(), 3);
    EXPECT_TRUE(InvalidEmpty(view));
    // Clamped into the page.
    view.SetActiveFrame(40);
    EXPECT_EQ(view.ActiveFrame(), 4);
    view.SetActiveFrame(-3);
    EXPECT_EQ(view.ActiveFrame(), 0);
}

TEST(SketchViewTimeline, OnionSkinsRedrawTheirRange)
{
    TwoFrames p;
    TestSketchView view;
    view.SetPage(&p.d.scene);
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    view.SetOnionMode(CSketchView::kShowBetween);
    view.SetMarkersFollowPlayhead(false);   // anchored on frames 0..4
    view.SetOnionMarkers(0, 4);
    view.ValidateBufferRect();
    view.ShowFrame(1, true, false);
    // Every keyframe of the range on the layers that change in it: the
    // later square at the bottom left too.
    const SRECT r = view.GetInvalidRect();
    EXPECT_EQ(r.xmin, -5);
    EXPECT_EQ(r.ymax, 7000 * 3277 / 65536 + 6);
    // A locked layer compares only the two frames.
    p.later->SetLocked(true, false);
    view.ShowFrame(0, true, false);
    view.ValidateBufferRect();
    view.ShowFrame(1, true, false);
    EXPECT_EQ(view.GetInvalidRect().ymax, 56);
}

TEST(SketchViewTimeline, AFrameChangeEndsGroupAndTextEditing)
{
    TwoFrames p;
    TestSketchView view;
    view.SetPage(&p.d.scene);
    auto* group = new CPicShape(false);
    p.moving->FindFrame(0)->AddChild(group);
    group->AddChild(new CPicShape(false));
    view.EditGroup(group, true);
    CPicObj text(false);
    view.SetEditedText(&text);
    view.SetActiveFrame(1);
    EXPECT_FALSE(view.InGroup());
    EXPECT_EQ(view.ActiveText(), nullptr);
}

TEST(SketchViewTimeline, PageReportsAskTheTimelineToRefresh)
{
    TwoFrames p;
    TestSketchView view;
    view.SetPage(&p.d.scene);
    TimelineEar ear;
    CPicUpdate tracks;
    SRECT r{0, 10, 0, 10};
    tracks.Add(&r, 2, 3);
    view.Invalidate(&tracks, view.PageObj());
    EXPECT_EQ(ear.tracks, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_EQ(ear.layers, 0);
    ear.Clear();
    CPicUpdate layers;
    layers.Add(&r, 0, 1);
    layers.AddFlags(1);
    view.Invalidate(&layers, view.PageObj());
    EXPECT_EQ(ear.layers, 1);
    EXPECT_EQ(ear.tracks.size(), 1u);
}

class CaretView : public TestSketchView
{
public:
    void StartBlinkingTextCursor() override { calls.push_back("start"); }
    void StopBlinkingTextCursor() override { calls.push_back("stop"); }
    std::vector<std::string> calls;
};

TEST(SketchViewTimeline, RateAndActivationMessages)
{
    TwoFrames p;
    CaretView view;
    view.SetPage(&p.d.scene);
    TimelineEar ear;
    namespace dm = ksadocmodel::messaging;
    // The document's change reaches its view; a notice of a rate this
    // document does not run at is another document's.
    p.d.doc.SetFrameRate(30 << 16);
    EXPECT_EQ(ear.rates, std::vector<int32_t>{30 << 16});
    dm::GetFramePerSecondChangedMessageBroadcaster().BroadcastMessage(
        dm::FramePerSecondChangedMessage{12 << 16, 15 << 16});
    EXPECT_EQ(ear.rates, std::vector<int32_t>{30 << 16});
    // The caret follows the application only while a text is edited.
    view.AppActivated(false);
    EXPECT_TRUE(view.calls.empty());
    CPicObj text(false);
    view.SetEditedText(&text);
    view.AppActivated(false);
    view.AppActivated(true);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"stop", "start"}));
    view.SetEditedText(nullptr);
}

} // namespace
