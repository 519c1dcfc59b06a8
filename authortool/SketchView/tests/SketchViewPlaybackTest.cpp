// Playback in the stage view on a fake clock: the schedule, looping, loop
// ranges, all scenes, the rate shown, the Control menu's moves, frame
// sounds and the stream sounds' sync channel; and the onion markers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchViewMessages.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "SketchView/standin/StageAlerts.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "SketchViewFixture.h"
#include "mivrel/Exceptions.h"
#include "playerengine/AuthorSound.h"

namespace {

using namespace sketchviewtest;
namespace km = kestopro::messaging;

// A global because the mix's clock is a plain function pointer, and the lambda given to it can't
// capture anything. The mix, its null output and Advance all read or move this one value, so sound
// and playhead share the same time.
int64_t gPlaybackNowMs = 0;

// The mix on the fake clock with a null output the test hears.
struct PlaybackClock {
    // The order matters: the clock is replaced and set to 1000 before the output is made, so the
    // output's first reading is already fake time. The mix is shared by the whole process, so the
    // old clock is kept and put back by the destructor.
    PlaybackClock()
    {
        saved = CAuthorSoundMix::s_clockMs;
        CAuthorSoundMix::s_clockMs = [] { return gPlaybackNowMs; };
        gPlaybackNowMs = 1000;
        auto output = std::make_unique<nubraui::audio::NullOutput>([] { return gPlaybackNowMs; });
        // The output hands over interleaved stereo, two values for each frame, hence 2 * frames.
        // In heard, index 2n is left sample n and 2n + 1 is right sample n.
        output->observer = [this](const int16_t* s, int frames) { heard.insert(heard.end(), s, s + 2 * frames); };
        CAuthorSoundMix::theSoundMix()->SetOutput(std::move(output));
    }
    // Sounds are removed and the output dropped while heard still exists, because the observer
    // holds a pointer to this object. The saved clock returns last, so the clean-up itself still
    // runs on fake time.
    ~PlaybackClock()
    {
        CAuthorSoundMix::theSoundMix()->RemoveAll();
        CAuthorSoundMix::theSoundMix()->SetOutput(nullptr);
        CAuthorSoundMix::s_clockMs = saved;
    }
    // Moves the number and nothing else. A test must then call DoPlay, or ask the mix for its
    // Time, before a frame step or new sound can show up.
    void Advance(int64_t ms) { gPlaybackNowMs += ms; }
    int64_t (*saved)();
    std::vector<int16_t> heard;
    std::vector<std::string> events;
    // Declared after events, so the list it appends to is built before it and destroyed after it.
    // Moving it above events would leave the callback with a dead vector for a moment at the end.
    sketchviewtest::ScriptEventRecorder recorder{[this](const std::string& event) { events.push_back(event); }};
};

// Collects the rates broadcast while it lives, as 16.16 fixed point, so 24 fps arrives as 24 <<
// 16. Construct it after the setup and before Play to hear playback's own reports.
struct RateEar : orrin::messaging::Listener<const km::UpdateFPSMessage&> {
    RateEar() { ListenTo(km::GetUpdateFPSMessageBroadcaster()); }
    void ListenToMessage(const km::UpdateFPSMessage& m) override { rates.push_back(m.rate); }
    std::vector<int32_t> rates;
};

// A view counting its timer and failing frame actions on request.
class PlaybackView : public TestSketchView {
public:
    // No real timer is started: both overrides only count. Frames advance just because the tests
    // call DoPlay themselves, which makes each step fall on a known millisecond.
    void StartPlaybackTimer() override { ++timerStarts; }
    void StopPlaybackTimer() override { ++timerStops; }
    // The count goes up before the throw, so actionRuns includes the failed runs. No script is
    // interpreted here; the action text on a keyframe only matters for getting playback to call
    // this.
    void DoActions(CActionContainer*) override
    {
        ++actionRuns;
        if (failActions)
            throw CUserException();
    }
    void InvalidateMotionObjectPath(CPicObj* object) override
    {
        ++pathInvalidations;
        CSketchView::InvalidateMotionObjectPath(object);
    }
    int timerStarts = 0, timerStops = 0, actionRuns = 0, pathInvalidations = 0;
    bool failActions = false;
};

// A scene of `frames` frames on one layer at 24 fps, options loop off,
// sounds on.
struct PlaybackScene {
    // The rate is 16.16 fixed point. The options sit in the upper four bits of the display flags,
    // so 0x80 is option value 8, the same layout SetOptions writes.
    explicit PlaybackScene(int frames)
    {
        layer = d.AddLayer({frames});
        d.doc.SetFrameRate(24 << 16);
        d.doc.SetDisplayFlags(0x80);
        view.SetPage(&d.scene);
    }
    // Replaces the whole flag byte rather than adding to it: passing kPlayLoop alone also turns
    // the sounds off, so options that should stay must be combined in the argument. Values above
    // 15 would lose their upper bits in the cast.
    void SetOptions(int options) { d.doc.SetDisplayFlags(static_cast<uint8_t>(options << 4)); }
    // Ticks every millisecond for `ms`, as a fast timer would.
    void Run(PlaybackClock& clock, int ms)
    {
        // Going one millisecond at a time lets a step happen on the exact millisecond it falls
        // due. At 24 fps, Run(clock, 41) from the start moves nothing and the 42nd tick moves one
        // frame.
        for (int i = 0; i < ms; ++i) {
            clock.Advance(1);
            view.DoPlay();
        }
    }
    // The document comes before the view, so the view is destroyed first, while the page it shows
    // still exists. The layer pointer belongs to the document and is not freed here.
    StageDocument d;
    CPicLayer* layer;
    PlaybackView view;
};

// A PCM sound item of `samples` 44 kHz stereo frames whose left sample n is
// n (mod 2^15) and right sample -n.
CMediaSound& PlaybackSound(CSketchDoc& doc, uint32_t samples)
{
    auto* item = new CMediaSound;
    item->Create(&doc, true);
    item->mediaNumber = 7;
    item->sound.format = 0x0F;
    // Format and sample count are filled in before SizeBytes is asked, as the buffer is sized from
    // the sound's description. The count is in stereo frames: the loop below writes two 16-bit
    // values for each, four bytes.
    item->sound.nSamples = samples;
    item->sound.samples = CSampleBuffer::Create(item->sound.SizeBytes());
    item->sound.dataLen = static_cast<uint32_t>(item->sound.SizeBytes());
    auto* out = reinterpret_cast<int16_t*>(item->sound.Data());
    // A ramp makes each value tell its position in the sound, so a test can read from the output
    // where playing began. It wraps at 32768: sample 36800 holds 36800 - 32768 = 4032. The mask
    // also keeps both signs within 16 bits.
    for (uint32_t i = 0; i < samples; ++i) {
        out[2 * i] = static_cast<int16_t>(i & 0x7FFF);
        out[2 * i + 1] = static_cast<int16_t>(-static_cast<int>(i & 0x7FFF));
    }
    return *item;
}

} // namespace

TEST(SketchViewPlayback, FramePeriodsRoundHalfUpAndNeverDivideByZero)
{
    // Rates are 16.16 fixed point, periods whole milliseconds: 1000 / 24 = 41.67 gives 42 and 1000
    // / 12 = 83.33 gives 83. A zero rate gives the largest period, so no frame falls due. The same
    // division turns a period into a rate, since 65536000 / 50 is 1310720, or 20 << 16.
    struct Case {
        int32_t rate;
        int32_t period;
    } cases[] = {{24 << 16, 42}, {12 << 16, 83}, {30 << 16, 33}, {0, INT32_MAX}, {-(24 << 16), -42},
                 {1, 65536000}, {50, 20 << 16}};   // an interval of 50 ms back to a rate: 20 fps
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(CSketchView::FramePeriod(c.rate), c.period);
    }
}

// During a step the document hears of no font change or deleted page and
// the busy cursor stays away; both come back after the step, also after a
// failing frame action.
TEST(SketchViewPlayback, AStepRunsWithQuietDocumentListenersAndNoBusyCursor)
{
    namespace dm = ksadocmodel::messaging;
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        PlaybackClock clock;
        PlaybackScene s(10);
        // The first keyframe is cut to one frame and the new one takes the other nine, so frame 1
        // is a keyframe with an action and the very first step reaches it.
        s.layer->FindFrame(0)->SetDuration(1);
        CPicFrame* key = s.layer->Create();
        key->SetDuration(9);
        key->Actions().SetActionText(CString(u"stop();"));
        s.d.doc.SetASVersionCache(2);   // frame actions play in ActionScript 2 documents only
        s.SetOptions(CSketchView::kPlayFrameActions);
        s.view.failActions = failing;
        // The document listens to several message types, each through its own base class. The
        // casts pick the base whose enabled state is looked at.
        auto& fonts = static_cast<dm::ConstListener<dm::FontsChangedMessage>&>(s.d.doc);
        auto& pages = static_cast<dm::ConstListener<dm::DocPageDeletedMessage>&>(s.d.doc);
        std::vector<std::string> during;
        // The state is written down from inside the step, when the step's own script event fires.
        // A listener that is still enabled adds its name to the line, so the expected text below,
        // with no name in front, also proves both are off.
        sketchviewtest::ScriptEventRecorder recorder([&](const std::string&) {
            during.push_back(std::string(fonts.IsEnabled() ? "fonts " : "") + (pages.IsEnabled() ? "pages " : "") +
                             "suppressed " + std::to_string(ks::Cursor::GetSuppressDepth()));
        });
        const int depth = ks::Cursor::GetSuppressDepth();
        s.view.OnVCRPlay();
        // 50 ms holds exactly one step: the first is due at 42 ms and the second not before 84 ms.
        // That is why one action run is expected.
        s.Run(clock, 50);
        EXPECT_EQ(s.view.actionRuns, 1);
        if (!failing) {
            ASSERT_FALSE(during.empty());
            EXPECT_EQ(during[0], "suppressed " + std::to_string(depth + 1));
        }
        // Checked for both rounds: when DoActions throws, the listeners and the cursor depth must
        // be restored on the way out too. Otherwise one failing script would leave the document
        // deaf to font and page changes.
        EXPECT_TRUE(fonts.IsEnabled());
        EXPECT_TRUE(pages.IsEnabled());
        EXPECT_EQ(ks::Cursor::GetSuppressDepth(), depth);
        s.view.OnVCRStop();
    }
}

// The four VCR steps hold the property inspector's updates while they move
// and let them go before the saved frame selection comes back.
TEST(SketchViewPlayback, VCRStepsSuspendTheInspectorWhileTheyMove)
{
    PlaybackClock clock;
    PlaybackScene s(10);
    s.view.ShowFrame(4, false, true);
    std::vector<std::string> log;
    // A shared pointer built from nullptr with a deleter still runs that deleter when the last
    // copy goes. The view just has to hold the returned pointer while it moves; letting go of it
    // writes "resume".
    CSketchView::s_suspendInspectorUpdates = [&]() -> std::shared_ptr<void> {
        log.push_back("suspend");
        return std::shared_ptr<void>(nullptr, [&](void*) { log.push_back("resume"); });
    };
    using Step = void (CSketchView::*)();
    // The rows depend on each other, as each starts where the one before ended: from frame 4 to 5,
    // back to 4, to the last frame 9, then to 0. Reordering them changes the expected frames.
    const struct {
        const char* name;
        Step step;
        int frame;
    } steps[] = {{"forward", &CSketchView::OnVCRStepForward, 5},
                 {"back", &CSketchView::OnVCRStepBack, 4},
                 {"to the end", &CSketchView::OnVCRFastForward, 9},
                 {"rewind", &CSketchView::OnVCRRewind, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        log.clear();
        (s.view.*step.step)();
        EXPECT_EQ(s.view.ActiveFrame(), step.frame);
        EXPECT_EQ(log, (std::vector<std::string>{"suspend", "resume"}));
    }
    // The hook is static and its lambda refers to the local log, so it must be cleared before the
    // test ends. The step that follows shows that moving also works with no hook set.
    CSketchView::s_suspendInspectorUpdates = nullptr;
    s.view.OnVCRStepForward();
    EXPECT_EQ(s.view.ActiveFrame(), 1);
}

// What playback tells the timeline and the panels, in order: the play mode
// first (before the onion skin goes off), the motion path overlay redrawn,
// the start once the timer runs; at the end the play mode, the rate, the
// selection read again and the end.
TEST(SketchViewPlayback, PlayAndStopTellTheTimelineInOrder)
{
    PlaybackClock clock;
    PlaybackScene s(10);
    // One object listens to four messages so that their order relative to each other ends up in a
    // single list. With four listener bases, ListenTo has to be qualified by the base it belongs
    // to.
    struct Log : orrin::messaging::Listener<const km::SetPlayModeMessage&>,
                 orrin::messaging::Listener<const km::ViewPlayMessage&>,
                 orrin::messaging::Listener<const km::UpdateFPSMessage&>,
                 orrin::messaging::Listener<const ksadocmodel::messaging::SelectionChangedMessage&> {
        explicit Log(PlaybackView& v) : view(v)
        {
            orrin::messaging::Listener<const km::SetPlayModeMessage&>::ListenTo(km::GetSetPlayModeMessageBroadcaster());
            orrin::messaging::Listener<const km::ViewPlayMessage&>::ListenTo(km::GetViewPlayMessageBroadcaster());
            orrin::messaging::Listener<const km::UpdateFPSMessage&>::ListenTo(km::GetUpdateFPSMessageBroadcaster());
            orrin::messaging::Listener<const ksadocmodel::messaging::SelectionChangedMessage&>::ListenTo(
                ksadocmodel::messaging::GetSelectionChangedMessageBroadcaster());
        }
        void ListenToMessage(const km::SetPlayModeMessage& m) override
        {
            EXPECT_EQ(m.view, &view);
            // The onion mode and Playing() are read at the moment the message arrives, which pins
            // down the order inside Play and Stop. "play mode on, onion 2" without ", playing"
            // means the message is sent before the mode is switched off and before the view counts
            // as playing.
            EXPECT_FALSE(m.second);
            lines.push_back(std::string(m.playing ? "play mode on" : "play mode off") + ", onion " +
                            std::to_string(view.GetOnionMode()) + (view.Playing() ? ", playing" : ""));
        }
        void ListenToMessage(const km::ViewPlayMessage& m) override
        {
            EXPECT_EQ(m.view, &view);
            // The timer count is part of the text: "started, timer 1" can only appear if
            // StartPlaybackTimer was called before the start was announced.
            lines.push_back(m.state == km::ViewPlayMessage::kStarted ? "started, timer " + std::to_string(view.timerStarts)
                                                                   : "stopped");
        }
        void ListenToMessage(const km::UpdateFPSMessage&) override { lines.push_back("rate"); }
        void ListenToMessage(const ksadocmodel::messaging::SelectionChangedMessage& m) override
        {
            lines.push_back(std::string("selection of ") + (m.page == view.GetPage() ? "the page" : "another page") +
                            (m.frameSelection ? " with frames" : ""));
        }
        PlaybackView& view;
        std::vector<std::string> lines;
    } log(s.view);
    s.view.SetOnionMode(CSketchView::kShowBetween);
    // Setting the onion mode may redraw the overlay as well, so the count is cleared to leave just
    // what Play causes.
    s.view.pathInvalidations = 0;
    s.view.Play(true);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"play mode on, onion 2", "started, timer 1"}));
    EXPECT_EQ(s.view.pathInvalidations, 1) << "the motion path overlay is redrawn at the start";
    // Playing already: nothing more is said.
    s.view.Play(true);
    EXPECT_EQ(log.lines.size(), 2u);
    log.lines.clear();
    s.view.Stop();
    // The onion mode already reads 2 again when the play mode message goes out, so Stop has
    // restored it by then. "stopped" comes last, after the selection has been announced again.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"play mode off, onion 2", "rate", "selection of the page", "stopped"}));
    // Stopped already: only the sync channel is looked at.
    log.lines.clear();
    s.view.Stop();
    EXPECT_TRUE(log.lines.empty());
}

TEST(SketchViewPlayback, PlayFromTheLastFrameRewindsPlaysToTheEndAndStops)
{
    PlaybackClock clock;
    PlaybackScene s(10);
    s.view.ShowFrame(9, false, true);
    s.view.OnVCRPlay();
    EXPECT_TRUE(s.view.Playing());
    EXPECT_EQ(s.view.ActiveFrame(), 0);
    EXPECT_EQ(s.view.GetFramePeriod(), 42);
    EXPECT_EQ(s.view.timerStarts, 1);
    s.Run(clock, 41);
    EXPECT_EQ(s.view.ActiveFrame(), 0);
    s.Run(clock, 1);
    EXPECT_EQ(s.view.ActiveFrame(), 1);
    std::vector<int> shown;
    // The size limit ends the loop if playback fails to stop by itself. From frame 1, eight
    // periods reach frame 9; the ninth finds no further frame and stops, which is why 9 appears
    // twice.
    while (s.view.Playing() && shown.size() < 20) {
        s.Run(clock, 42);
        shown.push_back(s.view.ActiveFrame());
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 9}));   // the last frame once, then stop
    EXPECT_FALSE(s.view.Playing());
    EXPECT_EQ(s.view.timerStops, 1);
    // A second Play does nothing while playing; Play on a 0 fps document
    // never gets a frame due.
    s.d.doc.SetFrameRate(0);
    // Play(true) does not rewind as OnVCRPlay did above: the playhead stays on the last frame 9.
    // The timer count reaches 2, one from the first playback and one from here, as the repeated
    // call adds none.
    s.view.Play(true);
    s.view.Play(true);
    EXPECT_EQ(s.view.timerStarts, 2);
    s.Run(clock, 5000);
    EXPECT_EQ(s.view.ActiveFrame(), 9);
    s.view.Stop();
}

TEST(SketchViewPlayback, LoopingLoopRangesAndAllScenes)
{
    PlaybackClock clock;
    {
        SCOPED_TRACE("loop on: frame 0 again and one frameChanged");
        PlaybackScene s(10);
        s.SetOptions(CSketchView::kPlayLoop);
        s.view.ShowFrame(9, false, true);
        s.view.Play(true);
        // Starting playback may record events of its own. Clearing the list leaves those of the
        // wrap from frame 9 to 0, which must announce the change once and not once for each part
        // of the jump.
        clock.events.clear();
        s.Run(clock, 42);
        EXPECT_EQ(s.view.ActiveFrame(), 0);
        EXPECT_TRUE(s.view.Playing());
        EXPECT_EQ(clock.events, (std::vector<std::string>{"frameChanged"}));
        s.view.Stop();
    }
    {
        SCOPED_TRACE("loop range 5..9");
        PlaybackScene s(20);
        // The markers are anchored first, so that 5 and 9 are meant as frame numbers and don't
        // move with the playhead.
        s.view.SetMarkersFollowPlayhead(false);
        s.view.SetLoopRange(5, 9);
        s.view.SetLoopPlayback(true);
        s.view.ShowFrame(9, false, true);
        s.view.Play(true);
        s.Run(clock, 42);
        EXPECT_EQ(s.view.ActiveFrame(), 5);
        s.view.Stop();
        // Frame 2 lies before the range. The next step enters the range at its start, frame 5,
        // instead of moving on to frame 3.
        s.view.ShowFrame(2, false, true);
        s.view.Play(true);
        s.Run(clock, 42);
        EXPECT_EQ(s.view.ActiveFrame(), 5);
        s.view.Stop();
        // Go to End inside the range: to its end, then to the last frame.
        s.view.ShowFrame(6, false, true);
        s.view.OnVCRFastForward();
        EXPECT_EQ(s.view.ActiveFrame(), 9);
        s.view.OnVCRFastForward();
        EXPECT_EQ(s.view.ActiveFrame(), 19);
    }
    {
        SCOPED_TRACE("all scenes: the next scene outside the trash");
        // The pages are linked as scene, trashed, second. Playback must pass over the one whose
        // parent is the trash folder. The trashed page has no content here, so landing on it would
        // not give the expected frame or page.
        PlaybackScene s(3);
        // These pages live on the stack and are declared after the scene, so they are destroyed
        // before it. The links to them have to be cut by hand at the end of the block.
        CDocumentPage trashed{&s.d.doc};
        CDocumentPage second{&s.d.doc};
        auto* secondContent = new CPicPage;
        second.SetContent(secondContent);
        secondContent->AddChild(new CPicLayer, CPicObj::kLast);
        secondContent->GetFirstChild()->GetCPicLayerPtr()->Create()->SetDuration(4);
        trashed.SetParentIDDirect(kTrashFolderID);
        s.d.scene.SetNextPage(&trashed);
        trashed.SetPrevPage(&s.d.scene);
        trashed.SetNextPage(&second);
        second.SetPrevPage(&trashed);
        s.SetOptions(CSketchView::kPlayAllScenes | CSketchView::kPlaySounds);
        s.view.ShowFrame(2, false, true);
        s.view.OnVCRPlay();   // a next scene: no rewind
        EXPECT_EQ(s.view.ActiveFrame(), 2);
        clock.events.clear();
        s.Run(clock, 42);
        EXPECT_EQ(s.view.GetPage(), &second);
        EXPECT_EQ(s.view.ActiveFrame(), 0);
        EXPECT_TRUE(s.view.Playing());
        EXPECT_EQ(clock.events, (std::vector<std::string>{"layerChanged", "frameChanged"}));
        EXPECT_TRUE(s.view.StepBackEnabled());
        // Going to the first frame stops playback before the scene changes.
        struct StopWitness : orrin::messaging::Listener<const km::ViewPlayMessage&> {
            explicit StopWitness(CSketchView& v) : view(v) { ListenTo(km::GetViewPlayMessageBroadcaster()); }
            void ListenToMessage(const km::ViewPlayMessage& m) override
            {
                if (m.state == km::ViewPlayMessage::kStopped)
                    pageAtStop = view.GetPage();
            }
            CSketchView& view;
            CDocumentPage* pageAtStop = nullptr;
        } witness(s.view);
        // The witness notes the page at the moment the stop is announced. It must still be the
        // second scene; a change of page before the stop would show the first scene there.
        s.view.OnVCRRewind();
        EXPECT_FALSE(s.view.Playing());
        EXPECT_EQ(witness.pageAtStop, &second);
        EXPECT_EQ(s.view.GetPage(), &s.d.scene);
        s.view.Stop();
        // The view goes back to the first scene before the second one's content is freed, so it
        // does not show a freed page. Unlinking the chain comes last, before the stack pages
        // disappear.
        s.view.SetPage(&s.d.scene);
        second.FreeContents();
        s.d.scene.SetNextPage(nullptr);
    }
}

TEST(SketchViewPlayback, TheRateShownIsMeasuredEveryFourthFrame)
{
    // At 24 fps the period is 42 ms, and five quarters of it in whole milliseconds is 42 * 5 / 4 =
    // 52. From there on the measured rate is reported, for 52 ms about 19.2 fps; at 51 ms the
    // document's own rate is still shown.
    struct Case {
        const char* name;
        int interval;
        bool measured;
    } cases[] = {{"five quarters of the period", 52, true}, {"a millisecond less", 51, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackClock clock;
        PlaybackScene s(30);
        RateEar ear;
        s.view.Play(true);
        // Each round jumps the whole interval and ticks once, unlike Run, so every frame comes
        // late by the same amount. The frame shown at Play counts as the first, so three steps
        // make the fourth.
        for (int i = 0; i < 3; ++i) {
            clock.Advance(c.interval);
            s.view.DoPlay();
        }
        ASSERT_EQ(ear.rates.size(), 1u);
        EXPECT_EQ(ear.rates[0], c.measured ? CSketchView::FramePeriod(c.interval) : (24 << 16));
        s.view.Stop();
    }
}

TEST(SketchViewPlayback, FramesClampAndStepsMove)
{
    PlaybackClock clock;
    PlaybackScene s(10);
    s.view.ShowFrame(-3, false, true);
    EXPECT_EQ(s.view.ActiveFrame(), 0);
    // A frame far past the end is brought back to the last one, 9, just as -3 became 0. Stepping
    // forward is then disabled, which depends on there being no next scene here.
    s.view.ShowFrame(16000, false, true);
    EXPECT_EQ(s.view.ActiveFrame(), 9);
    EXPECT_FALSE(s.view.StepForwardEnabled());
    s.view.OnVCRStepBack();
    EXPECT_EQ(s.view.ActiveFrame(), 8);
    s.view.OnVCRRewind();
    EXPECT_EQ(s.view.ActiveFrame(), 0);
    EXPECT_FALSE(s.view.StepBackEnabled());
    s.view.OnVCRStepBack();
    EXPECT_EQ(s.view.ActiveFrame(), 0);
}

TEST(SketchViewPlayback, FailingFrameActionsStopPlaybackAfterThreeSteps)
{
    PlaybackClock clock;
    PlaybackScene s(10);
    // A keyframe with an action on every frame.
    s.layer->FindFrame(0)->SetDuration(1);
    // Create adds a keyframe at the end, so nine of them after the shortened first one give ten
    // keyframes of one frame each. Every step then reaches a new action and can fail.
    for (int f = 1; f < 10; ++f)
        s.layer->Create()->SetDuration(1);
    for (int f = 0; f < 10; ++f)
        s.layer->FindFrame(f)->Actions().SetActionText(CString(u"stop();"));
    s.d.doc.SetASVersionCache(2);   // frame actions play in ActionScript 2 documents only
    s.SetOptions(CSketchView::kPlayFrameActions);
    s.view.failActions = true;
    s.view.Play(true);
    // Steps fall due at 42 and 84 ms; both fail and playback goes on. The third failure, at 126
    // ms, stops it. Three runs in total also show that Play itself runs no action for frame 0.
    s.Run(clock, 42 * 2);
    EXPECT_TRUE(s.view.Playing());
    EXPECT_EQ(s.view.GetFailedSteps(), 2);
    s.Run(clock, 42);
    EXPECT_FALSE(s.view.Playing());
    EXPECT_EQ(s.view.actionRuns, 3);
}

TEST(SketchViewPlayback, KeyframeSoundsReachTheOutputAndMutingStopsThem)
{
    PlaybackClock clock;
    PlaybackScene s(10);
    // 4410 samples last 100 ms, so the sound is still playing after the 50 ms run below and muting
    // has something to stop.
    CMediaSound& item = PlaybackSound(s.d.doc, 4410);
    CPicFrame* key = s.layer->FindFrame(0);
    key->SetSound(&item);
    key->SetSoundSyncMode(0);   // event
    s.view.Play(true);
    EXPECT_EQ(CAuthorSoundMix::theSoundMix()->PlayingCount(), 1u);
    s.Run(clock, 50);
    // 50 ms at 44.1 kHz is 2205 stereo frames; the test asks for 2000, which leaves room for how
    // the mix cuts its blocks. The 4000 values must match the item exactly, so nothing may be
    // scaled or resampled.
    ASSERT_GE(clock.heard.size(), 2u * 2000);
    const auto* pcm = reinterpret_cast<const int16_t*>(item.sound.Data());
    EXPECT_TRUE(std::equal(clock.heard.begin(), clock.heard.begin() + 4000, pcm));
    s.view.OnPlayMuteSounds();
    EXPECT_EQ(CAuthorSoundMix::theSoundMix()->PlayingCount(), 0u);
    EXPECT_TRUE(s.view.SoundsMuted());
    s.view.OnPlayMuteSounds();
    EXPECT_EQ(CAuthorSoundMix::theSoundMix()->PlayingCount(), 0u);   // unmuting restarts nothing
    s.view.Stop();

    // Start-mode sounds outlive Stop; event sounds stop with it.
    s.view.ShowFrame(0, false, true);
    key->SetSoundSyncMode(1);
    s.view.Play(true);
    s.view.Stop();
    EXPECT_EQ(CAuthorSoundMix::theSoundMix()->PlayingCount(), 1u);
    // The start-mode sound is still in the shared mix after Stop, so it is removed by hand before
    // the keyframe lets go of its sound.
    CAuthorSoundMix::theSoundMix()->RemoveAll();
    key->SetSound(nullptr);
}

TEST(SketchViewPlayback, StreamSoundsJoinPartWayAndDriveThePlayhead)
{
    PlaybackClock clock;
    PlaybackScene s(60);
    // A frame lasts 1840 samples by the document's count, not 44100 / 24 = 1837.5. The sample
    // positions below are all worked out from this number.
    EXPECT_EQ(s.d.doc.GetFrameDelay44(), 1840);
    CMediaSound& item = PlaybackSound(s.d.doc, 1840 * 40);
    // Ten empty frames, then a keyframe at 10 with the stream for 50 more, sixty in all. Frame 30
    // is thus 20 frames into the stream, with sound left for another 20.
    s.layer->FindFrame(0)->SetDuration(10);
    CPicFrame* stream = s.layer->Create();
    stream->SetDuration(50);
    stream->SetSound(&item);
    stream->SetSoundSyncMode(3);
    ASSERT_EQ(s.layer->FindFrame(30), stream);
    s.view.ShowFrame(30, false, true);
    s.view.Play(true);
    ASSERT_TRUE(s.view.SyncChannelRunning());
    s.Run(clock, 10);
    // The stream began 20 frames before: its samples from 20 x 1840 on.
    ASSERT_GE(clock.heard.size(), 2u);
    // 20 * 1840 is 36800, which the ramp stores as 4032. A stream started from its beginning would
    // give 0 here.
    EXPECT_EQ(clock.heard[0], static_cast<int16_t>((20 * 1840) & 0x7FFF));
    // The sync channel's clock moves the playhead: two frames of samples.
    s.Run(clock, 2 * 1840 * 1000 / 44100);
    EXPECT_EQ(s.view.ActiveFrame(), 32);
    s.view.Stop();
    EXPECT_FALSE(s.view.SyncChannelRunning());
    EXPECT_EQ(CAuthorSoundMix::theSoundMix()->PlayingCount(), 0u);

    // On a hidden layer the stream does not start the channel, but scrubs.
    s.layer->SetHidden(true, false);
    s.view.Play(true);
    EXPECT_FALSE(s.view.SyncChannelRunning());
    s.view.Stop();
    clock.heard.clear();
    s.view.DoScrubSound();
    clock.Advance(100);
    // Asking for the time makes the mix render what the clock has moved past; the result is not
    // needed. 100 ms is well over one frame of sound, so the silence after that frame is captured
    // too.
    CAuthorSoundMix::theSoundMix()->Time();
    ASSERT_GE(clock.heard.size(), 2u * 1840);
    // The stream's keyframe is at frame 10, so at frame 32 the sound would start at 22 * 1840 =
    // 40480, stored as 7712.
    EXPECT_EQ(clock.heard[0], static_cast<int16_t>(((s.view.ActiveFrame() - 10) * 1840) & 0x7FFF));
    EXPECT_EQ(clock.heard[2 * 1840], 0);   // one frame of sound only
    stream->SetSound(nullptr);
}

TEST(SketchViewPlayback, AStreamCallbackAfterTheViewClosedDoesNothing)
{
    PlaybackClock clock;
    // The scene is on the heap so that it can be destroyed in the middle of the test while the
    // clock and its output live on.
    auto s = std::make_unique<PlaybackScene>(60);
    CMediaSound& item = PlaybackSound(s->d.doc, 1840 * 40);
    CPicFrame* key = s->layer->FindFrame(0);
    key->SetSound(&item);
    key->SetSoundSyncMode(3);
    s->view.Play(true);
    ASSERT_TRUE(s->view.SyncChannelRunning());
    clock.Advance(100);
    CAuthorSoundMix::theSoundMix()->Time();
    // The view goes while it plays; the mix renders on.
    s.reset();
    clock.Advance(500);
    // The mix's time continues, 100 + 500 ms, with no view to answer the callback. The sound is
    // 73600 samples, about 1.67 s, so it did not run out by itself: it was removed once the view
    // had gone.
    EXPECT_EQ(CAuthorSoundMix::theSoundMix()->Time(), 600);
    EXPECT_EQ(CAuthorSoundMix::theSoundMix()->PlayingCount(), 0u);
}

TEST(SketchViewOnion, MarkersRelativeAndAnchored)
{
    StageDocument d;
    d.AddLayer({10});
    TestSketchView view;
    view.SetPage(&d.scene);
    // A new view: -2..+2.
    EXPECT_EQ(view.GetFrameMarkStart(), -2);
    EXPECT_EQ(view.GetFrameMarkEnd(), 2);
    view.SetOnionMode(CSketchView::kShowBetween);
    // Relative markers give -2 to 2 at frame 0, and the onion range is cut to start at 0. At frame
    // 9 its end is cut from 11 to 9, while LastFrameMarker still reports 11: markers may lie past
    // the end, onion frames may not.
    EXPECT_EQ(view.FirstOnion(), 0);
    view.ShowFrame(9, false, true);
    EXPECT_EQ(view.FirstOnion(), 7);
    EXPECT_EQ(view.LastOnion(), 9);
    EXPECT_EQ(view.FirstFrameMarker(), 7);
    EXPECT_EQ(view.LastFrameMarker(), 11);
    // Anchored 4..8 at frame 2: no onion frames.
    view.SetMarkersFollowPlayhead(false);
    view.SetOnionMarkers(4, 8);
    view.ShowFrame(2, false, true);
    // With the playhead outside anchored markers, the range shrinks to the current frame, so first
    // and last are equal. At frame 5, inside them, the whole of 4 to 8 is used.
    EXPECT_EQ(view.FirstOnion(), 2);
    EXPECT_EQ(view.LastOnion(), 2);
    view.ShowFrame(5, false, true);
    EXPECT_EQ(view.FirstOnion(), 4);
    EXPECT_EQ(view.LastOnion(), 8);
    // Show All on the 10 frames: 0..10, drawn up to 9.
    view.OnOnionShowAll();
    EXPECT_EQ(view.LastFrameMarker(), 10);
    EXPECT_EQ(view.LastOnion(), 9);
}

TEST(SketchViewOnion, AnchoringConvertsAroundTheEditFrame)
{
    StageDocument d;
    d.AddLayer({30});
    TestSketchView view;
    view.SetPage(&d.scene);
    view.ShowFrame(10, false, true);
    // Each row carries on from the one before, with the playhead at frame 10. Anchoring turns -2
    // and 2 into 8 and 12, and going back reverses it. From 12 and 15 the relative values would be
    // 2 and 5, but the start is held at 0 so that the range includes the current frame.
    struct Step {
        bool relative;
        int start, end;   // markers given (anchored frames) or -1 to keep
        int wantStart, wantEnd;
    } steps[] = {{false, -1, -1, 8, 12}, {true, -1, -1, -2, 2}, {false, 12, 15, 12, 15}, {true, -1, -1, 0, 5}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.wantStart);
        view.SetFrameMarkerMode(step.relative);
        if (step.start >= 0) {
            d.scene.SetFrameMarkStart(&view, step.start);
            d.scene.SetFrameMarkEnd(&view, step.end);
        }
        EXPECT_EQ(view.GetFrameMarkStart(), step.wantStart);
        EXPECT_EQ(view.GetFrameMarkEnd(), step.wantEnd);
    }
}

TEST(SketchViewOnion, LoopRangePlaybackStartsAroundTheCurrentFrame)
{
    // The first loop range reaches seven frames to each side and is cut to the layer's frames: 3
    // gives -4 to 10, cut to 0 to 10, and 45 gives 38 to 52, cut to 38 to 49.
    struct Case {
        int frame, first, last;
    } cases[] = {{3, 0, 10}, {45, 38, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        StageDocument d;
        d.AddLayer({50});
        TestSketchView view;
        view.SetPage(&d.scene);
        view.SetMarkersFollowPlayhead(false);
        view.ShowFrame(c.frame, false, true);
        view.SetLoopPlayback(true);
        EXPECT_EQ(view.FirstFrameMarker(), c.first);
        EXPECT_EQ(view.LastFrameMarker(), c.last);
        // The popup's presets now set the loop range.
        view.OnOnionShowThree();
        // Two frames to each side, so 1 to 5 at frame 3 and 43 to 47 at frame 45. The onion
        // markers keep their own start of -2: the two ranges are stored apart.
        EXPECT_EQ(view.GetLoopStartFrame(), c.frame - 2);
        EXPECT_EQ(view.GetLoopEndFrame(), c.frame + 2);
        EXPECT_EQ(view.GetFrameMarkStart(), -2);
    }
}

TEST(SketchViewHints, AddShowAndRemoveShapeHints)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({10, 5});
    CPicFrame* first = layer->FindFrame(0);
    CPicFrame* second = layer->FindFrame(10);
    AddFilledRect(first, SRECT{0, 1000, 0, 1000}, kRed);
    AddFilledRect(second, SRECT{0, 2000, 0, 1000}, kRed);
    // The tween type is the low byte of the key mode. The other default bits are kept and just
    // that byte is replaced.
    first->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
    layer->SetCurrent();
    TestSketchView view;
    view.SetPage(&d.scene);
    stagealerts::RecordingAlerts alerts;
    auto hints = [&] { return first->GetHints() ? first->GetHints()->GetCount() : 0; };

    // Inside the span, not at its keyframe: nothing applies.
    view.ShowFrame(3, false, true);
    // Set to true beforehand, so that the check below proves the call clears it and does not
    // merely leave it alone.
    bool inMode = true;
    EXPECT_FALSE(view.CanShowShapeHintsOnActiveFrame(inMode));
    EXPECT_FALSE(inMode);
    EXPECT_FALSE(view.CanAddShapeHints());
    view.OnToolsAddHint();
    EXPECT_EQ(hints(), 0);

    view.ShowFrame(0, false, true);
    EXPECT_TRUE(view.CanAddShapeHints());
    // Twenty-six hints are the limit and raise no alert. The next attempt adds nothing and shows
    // the caution once.
    for (int i = 0; i < CPicFrame::kMaxShapeHints; ++i)
        view.OnToolsAddHint();
    EXPECT_EQ(hints(), 26);
    EXPECT_TRUE(alerts.calls.empty());
    EXPECT_EQ(view.GetMode(), 4);
    view.OnToolsAddHint();
    EXPECT_EQ(hints(), 26);
    ASSERT_EQ(alerts.calls.size(), 1u);
    EXPECT_EQ(alerts.calls[0], "caution Number of Shape Hints has been exceeded.");

    // The end keyframe shows them too but takes none.
    view.ShowFrame(10, false, true);
    EXPECT_TRUE(view.CanShowShapeHintsOnActiveFrame(inMode));
    EXPECT_FALSE(view.CanAddShapeHints());
    EXPECT_FALSE(view.CanRemoveShapeHints());
    view.ShowFrame(0, false, true);

    // The command switches between mode 4, which adding hints had entered, and mode 0. The hints
    // themselves stay.
    view.OnToolsShowHints();
    EXPECT_EQ(view.GetMode(), 0);
    view.OnToolsShowHints();
    EXPECT_EQ(view.GetMode(), 4);

    view.OnToolsRemoveHints();
    EXPECT_EQ(hints(), 0);
    // One undo brings back all 26 hints, so removing them is recorded as a single step.
    d.scene.Undo();
    EXPECT_EQ(hints(), 26);
}

namespace {

SRECT ScaleTestBounds(CPicLayer* layer)
{
    CPicBounds b;
    layer->GetBounds(&b, true, true);
    return b.m_rect;
}

} // namespace

TEST(SketchViewScaleContent, ContentScalesWithTheStage)
{
    // The stage doubles from 11000 by 8000 to 22000 by 16000. In the second row the smallest
    // margin is at the bottom, 8000 - 7950 = 50, and the anchor -1 selects no anchor point; 1000
    // to 10900 still becomes 2000 to 21800.
    struct Case {
        const char* name;
        SRECT content;
        int anchor;
        bool locked, includeLocked;
        SRECT want;
    } cases[] = {
        {"doubled, anchored top left", {0, 11000, 0, 8000}, 0, false, false, {0, 22000, 0, 16000}},
        {"margin 50 gives the factor", {1000, 10900, 1000, 7950}, -1, false, false, {2000, 21800, 2000, 15900}},
        {"a locked layer stays", {0, 11000, 0, 8000}, 0, true, false, {0, 11000, 0, 8000}},
        {"unless asked", {0, 11000, 0, 8000}, 0, true, true, {0, 22000, 0, 16000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageDocument d;
        CPicLayer* layer = d.AddLayer({1});
        AddFilledRect(layer->FindFrame(0), c.content, kRed);
        layer->SetCurrent();
        if (c.locked)
            layer->SetLocked(true, false);
        TestSketchView view;
        view.SetPage(&d.scene);
        // The old bounds are passed in, while the new ones are read from the document, so the
        // paper must be resized before the call and not after it.
        SRECT old{0, 11000, 0, 8000};
        d.doc.SetPaperBounds(SRECT{0, 22000, 0, 16000});
        EXPECT_TRUE(view.ScaleContentWithStage(&old, c.includeLocked, c.anchor));
        const SRECT got = ScaleTestBounds(layer);
        // Strokes and rounding: within a twip or two.
        EXPECT_NEAR(got.xmin, c.want.xmin, 2);
        EXPECT_NEAR(got.xmax, c.want.xmax, 2);
        EXPECT_NEAR(got.ymin, c.want.ymin, 2);
        EXPECT_NEAR(got.ymax, c.want.ymax, 2);
        EXPECT_EQ(view.GetPage(), &d.scene);
    }
    // Unchanged and tiny stages leave the content alone.
    StageDocument d;
    TestSketchView view;
    view.SetPage(&d.scene);
    // This equals the document's stage, so there is no factor to apply. A false result tells the
    // caller that nothing was scaled; a missing old rectangle gives the same answer.
    SRECT same{0, 11000, 0, 8000};
    EXPECT_FALSE(view.ScaleContentWithStage(&same, false, 0));
    SRECT tiny{0, 20, 0, 8000};
    EXPECT_FALSE(view.ScaleContentWithStage(&tiny, false, 0));
    EXPECT_FALSE(view.ScaleContentWithStage(nullptr, false, 0));
}

namespace {

// A scene whose layer "Art" holds a movie clip made from a drawing, turned
// in 3D; the symbol it shows is the document's only one.
struct TurnedClipScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1}, u"Art");
    TestSketchView view;
    CPicSymbol* clip = nullptr;
    // The drawing has to be selected on the current layer of the shown page before it is
    // converted. If the conversion fails, clip stays null, which is why the tests assert it before
    // use.
    TurnedClipScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        AddDrawingBox(layer->FindFrame(0), SRECT{0, 2000, 0, 2000})->Select(true, false);
        CString name;
        CDocumentPage* symbol = view.DoConvertToSymbol(2, name, 0, kNoParentID, false, nullptr);
        clip = symbol ? symbol->GetFirstInstance() : nullptr;
        if (clip) {
            // A quarter turn around the y axis, far from identity, so the clip counts as a 3D
            // object. The matrix has four values to a row.
            const double turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
            clip->SetMatrix3DArray(turned, 16);
        }
        view.SelectAll(false, false, true, nullptr, true);
        d.doc.FreeTransactions(0);
    }
    int Symbols()
    {
        std::vector<CLibraryItem*> items;
        d.doc.BuildLibraryItemList(items, 2);
        return int(items.size());
    }
};

} // namespace

// Before scaling, 3D-turned objects may become movie clips so that they
// keep their look: asked once; the layer's name goes with the content.
TEST(SketchViewScaleContent, TurnedObjectsBecomeMovieClipsBeforeScaling)
{
    // The function returns true in every row, even when the answer is no. Yes adds one symbol
    // around the clip and the scene's layer gets a fresh name, as "Art" moved inside. A locked
    // clip raises no question, whatever the answer would be.
    struct Case {
        const char* name;
        bool locked;
        int answer;
        int questions, symbols;
        const char* layerName;
    } cases[] = {
        {"answered no", false, alertstyle::kAnswerNo, 1, 1, "Art"},
        {"answered yes", false, alertstyle::kAnswerYes, 1, 2, "Layer 1"},
        {"a locked object is left alone", true, alertstyle::kAnswerYes, 0, 1, "Art"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnedClipScene s;
        ASSERT_NE(s.clip, nullptr);
        ASSERT_FALSE(s.clip->IsMatrix3DIdentity());
        ASSERT_EQ(s.Symbols(), 1);
        s.clip->Lock(c.locked, false);
        RecordingAlerts alerts;
        alerts.answer = c.answer;
        EXPECT_TRUE(s.view.PreScaleContentWithStage(false));
        EXPECT_EQ(alerts.texts.size(), size_t(c.questions));
        EXPECT_EQ(s.Symbols(), c.symbols);
        EXPECT_EQ(s.layer->GetName().ToUtf8(), c.layerName);
        EXPECT_EQ(s.view.GetPage(), &s.d.scene);
        CPicObj* front = s.layer->FindFrame(0)->GetLastChild();
        ASSERT_NE(front, nullptr);
        // If nothing was converted, the front object is still the same clip. Otherwise it is the
        // new clip, whose own matrix is flat because the 3D turn stays on the clip inside it.
        EXPECT_EQ(front == s.clip, c.symbols == 1);
        if (c.symbols == 2) {
            // The new movie clip holds the turned clip on a layer named as
            // the scene's layer was.
            CDocumentPage* made = front->GetCPicSymbolPtr()->GetLibraryPage();
            CPicObj* top = made->GetContent()->GetLastChild();
            EXPECT_EQ(top->GetCPicLayerPtr()->GetName().ToUtf8(), "Art");
            EXPECT_TRUE(front->IsMatrix3DIdentity());
        }
    }
    // An instance that cannot be converted (it has no symbol) is offered
    // once and the scan ends.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1}, u"Art");
    // The frame takes the instance over through AddChild. It stays 3D after the failed conversion,
    // so a scan that simply looked again for turned objects would ask about it for ever; one
    // question proves it ends.
    auto* orphan = new CPicSymbol(false);
    const double turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    orphan->SetMatrix3DArray(turned, 16);
    layer->FindFrame(0)->AddChild(orphan, CPicObj::kLast);
    TestSketchView view;
    view.SetPage(&d.scene);
    RecordingAlerts alerts;
    alerts.answer = alertstyle::kAnswerYes;
    EXPECT_TRUE(view.PreScaleContentWithStage(false));
    EXPECT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(layer->FindFrame(0)->GetFirstChild(), orphan);
}

// With 3D content the vanishing point follows the content's factor, and a
// live stage takes it.
TEST(SketchViewScaleContent, TheVanishingPointScalesWith3DContent)
{
    // The factor is 2, so the point 5500, 4000 moves to 11000, 8000 when the clip is turned. With
    // the identity matrix it stays, the stage player hears nothing and no refresh is requested.
    for (bool threeD : {false, true}) {
        SCOPED_TRACE(threeD);
        TurnedClipScene s;
        ASSERT_NE(s.clip, nullptr);
        if (!threeD) {
            const double flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            s.clip->SetMatrix3DArray(flat, 16);
        }
        RecordingStagePlayer player;
        s.view.SetStagePlayer(&player);
        ksadocmodel::messaging::GetViewDraw3DBoundMessageBroadcaster().BroadcastMessage({false});
        // The flag must be clear before the scaling, or finding it set afterwards would prove
        // nothing.
        ASSERT_FALSE(s.view.GetRefreshFlag());
        s.d.doc.SetVanishingPoint(SPOINT{5500, 4000});
        SRECT old{0, 11000, 0, 8000};
        s.d.doc.SetPaperBounds(SRECT{0, 22000, 0, 16000});
        EXPECT_TRUE(s.view.ScaleContentWithStage(&old, false, 0));
        const SPOINT vanish = s.d.doc.GetVanishingPoint();
        const SPOINT want = threeD ? SPOINT{11000, 8000} : SPOINT{5500, 4000};
        EXPECT_EQ(vanish.x, want.x);
        EXPECT_EQ(vanish.y, want.y);
        EXPECT_EQ(player.m_vanishPoints.size(), threeD ? 1u : 0u);
        EXPECT_EQ(s.view.GetRefreshFlag(), threeD);
        // The player is a local declared after the scene and goes first, so the view has to let go
        // of it here.
        s.view.SetStagePlayer(nullptr);
    }
}

TEST(SketchViewScaleContent, AnchorPointsRowByRow)
{
    // Rectangles list x from and to, then y from and to. Anchors count 0 to 8, three to a row: 5
    // is row 1, column 2, giving the right edge and middle height, so b yields 20 and (30 + 40) /
    // 2 = 35. With -1 the points are left as they were.
    SRECT a{0, 100, 0, 50}, b{10, 20, 30, 40};
    SPOINT pa{-1, -1}, pb{-1, -1};
    CSketchView::GetAnchorBounds(&a, &b, &pa, &pb, -1);
    EXPECT_EQ(pa.x, -1);
    CSketchView::GetAnchorBounds(&a, &b, &pa, &pb, 5);   // middle right
    EXPECT_EQ(pa.x, 100);
    EXPECT_EQ(pa.y, 25);
    EXPECT_EQ(pb.x, 20);
    EXPECT_EQ(pb.y, 35);
    CSketchView::GetAnchorBounds(&a, &b, &pa, &pb, 7);   // bottom centre
    EXPECT_EQ(pa.x, 50);
    EXPECT_EQ(pa.y, 50);
}

namespace {

// A three-state button symbol placed at 0..1000 twips on a one-frame scene.
struct LiveButtonStage {
    LiveButtonStage()
    {
        symbol.SetSymbolNumber(1);
        symbol.SetContent(new CPicPage);
        auto* layer = new CPicLayer;
        symbol.GetContent()->AddChild(layer, CPicObj::kLast);
        // Each frame gets its own keyframe with the same square, so the button can be hit in any
        // state and the frame number alone tells the states apart.
        for (int f = 0; f < 4; ++f) {
            CPicFrame* key = layer->Create();
            AddFilledRect(key, SRECT{0, 1000, 0, 1000}, kRed);
        }
        CPicLayer* sceneLayer = d.AddLayer({1});
        button = new CPicSymbol(false);
        sceneLayer->FindFrame(0)->AddChild(button, CPicObj::kLast);
        button->Attach(&symbol);
        button->SetBehavior(1);
        view.SetPage(&d.scene);
        // 3277 in 16.16 is about 0.05, one pixel for 20 twips. The button's 1000 twips cover 50
        // pixels, so the mouse at 20 is on it and at 200 is off it.
        view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    }
    // The scene goes first, as its button instance is attached to the symbol. The delete context
    // is set around both calls and cleared again, because it is static and would otherwise point
    // to a dead document.
    ~LiveButtonStage()
    {
        CPicObj::sDeleteContext = &d.doc;
        d.scene.FreeContents();
        symbol.FreeContents();
        CPicObj::sDeleteContext = nullptr;
    }
    nubraui::ui::MouseEvent Mouse(int action, float x, float y, int clicks = 1, uint8_t modifiers = 0)
    {
        return nubraui::ui::MouseEvent(action, action == nubraui::ui::MouseEvent::kMove ? 0 : 1, clicks,
                                       nubraui::ui::PointF{x, y}, modifiers);
    }
    StageDocument d;
    CDocumentPage symbol{&d.doc};
    CPicSymbol* button = nullptr;
    TestSketchView view;
};

} // namespace

TEST(SketchViewLiveButtons, ButtonsShowOverDownAndUp)
{
    using nubraui::ui::MouseEvent;
    LiveButtonStage s;
    // Off: buttons ignore the mouse.
    EXPECT_FALSE(s.view.HandleMouseEventsOnHitButton(s.Mouse(MouseEvent::kPress, 20, 20)));
    EXPECT_EQ(s.button->GetButtonState(), 0);
    s.view.OnViewButtonsActive();
    ASSERT_TRUE(s.view.ButtonsActive());
    ASSERT_EQ(s.view.HitButton(nubraui::ui::PointF{20, 20}), s.button);
    EXPECT_EQ(s.view.HitButton(nubraui::ui::PointF{200, 200}), nullptr);

    // The rows form one sequence. While the button is held, moving off is still taken and shows
    // over instead of up; without a press the same move is refused and gives up. Releasing outside
    // ends the hold and is still taken, but leaves the button up.
    struct Step {
        const char* name;
        int action;
        float x;
        bool taken;
        int state;
    } steps[] = {
        {"over", MouseEvent::kMove, 20, true, 1},       {"press", MouseEvent::kPress, 20, true, 2},
        {"drag off: over", MouseEvent::kMove, 200, true, 1}, {"back: down", MouseEvent::kMove, 20, true, 2},
        {"release on it: over", MouseEvent::kRelease, 20, true, 1}, {"leave: up", MouseEvent::kMove, 200, false, 0},
        {"press again", MouseEvent::kPress, 20, true, 2}, {"release outside: up", MouseEvent::kRelease, 200, true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(s.view.HandleMouseEventsOnHitButton(s.Mouse(step.action, step.x, 20)), step.taken);
        EXPECT_EQ(s.button->GetButtonState(), step.state);
        // The instance shows its state's frame.
        EXPECT_EQ(s.button->CalcFrameNum(0), step.state);
    }
    // A double click with Option is left to the tools.
    EXPECT_FALSE(s.view.HandleMouseEventsOnHitButton(s.Mouse(MouseEvent::kPress, 20, 20, 2, nubraui::ui::kModOption)));
    // In outline mode no button is hit.
    s.view.SetDrawMode(0);
    EXPECT_EQ(s.view.HitButton(nubraui::ui::PointF{20, 20}), nullptr);
}

TEST(SketchViewPlayback, SetFPSIsOneUndoableStep)
{
    StageDocument d;
    d.AddLayer({1});
    d.doc.SetFrameRate(12 << 16);
    TestSketchView view;
    view.SetPage(&d.scene);
    view.SetFPS(30 << 16);
    EXPECT_EQ(d.doc.GetFrameRate(), 30 << 16);
    d.scene.Undo();
    EXPECT_EQ(d.doc.GetFrameRate(), 12 << 16);
}

namespace {

// Gives the view a frame selection list of its own, standing for the timeline's, so the test can
// empty it during playback and see what the view puts back.
class SelectionKeepingView : public PlaybackView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    CFrameSelectionList frames;
};

} // namespace

TEST(SketchViewPlayback, TheSelectionIsKeptAcrossPlayback)
{
    PlaybackClock clock;
    StageDocument d;
    CPicLayer* layer = d.AddLayer({10});
    layer->SetCurrent();
    d.doc.SetFrameRate(24 << 16);
    auto* object = new CPicShape(false);
    layer->FindFrame(0)->AddChild(object, CPicObj::kLast);
    AddFilledRect(object, SRECT{0, 1000, 0, 1000}, kRed);
    SelectionKeepingView view;
    view.SetPage(&d.scene);
    object->Select(true, false);
    const size_t selected = view.GetSelectedStageObjects().size();
    ASSERT_GE(selected, 1u);
    // The selection is made before playback because the view has to remember it at the start. Both
    // selections are then emptied, so what Stop shows can only come from that memory.
    view.frames.AddItem(CFrameSelection(layer, 0, 3));
    view.OnVCRPlay();
    ASSERT_TRUE(view.Playing());
    // The timeline and the stage lose their selections meanwhile.
    view.frames.ResetList();
    object->Select(false, false);
    view.Stop();
    EXPECT_EQ(view.frames.GetCount(), 1);
    EXPECT_EQ(view.GetSelectedStageObjects().size(), selected);
    // A step keeps the timeline's selection too.
    view.frames.ResetList();
    // The selected frame 2 is not the frame stepped to, so the move from 0 to 1 must neither clear
    // the selection nor add to it.
    view.frames.AddItem(CFrameSelection(layer, 2, 1));
    view.OnVCRStepForward();
    EXPECT_EQ(view.ActiveFrame(), 1);
    EXPECT_EQ(view.frames.GetCount(), 1);
}
