// A press on the stage through the tool base and the drag capture: taps,
// double taps, the drag threshold in distance and time, pressure, keys
// during a drag, aborts, tools that throw, and tools that go away.
#include <gtest/gtest.h>

#include <stdexcept>

#include "DrawingTools/tests/ToolFixture.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "DrawingTools/ToolCapture.h"

namespace {

using namespace tooltest;

// Sends presses, moves and releases to a recording tool and compares the list of calls it got, in
// order and with their points. The probe adds pressure and key lines to its base's log and can
// abort or throw on request. The fixture hands a press straight to the tool, but sends moves and
// releases through the node manager, so they reach the tool by way of the capture that the press
// has set up. A test therefore presses first, and it advances time itself through the scripted
// clock. Expected points are built by the same formatting as the recorded ones.
class ProbeTool : public RecordingToolShell<TOOL>
{
public:
    void DragPressure(double pressure, double angle) override
    {
        // std::to_string prints a double with six decimals, so full pressure without tilt reads
        // "pressure 1.000000 0.000000" in the expected lists.
        Record("pressure " + std::to_string(pressure) + " " + std::to_string(angle));
    }
    bool DragKeyDown(CSketchView*, unsigned short ch, short code, SPOINT, SPOINT, signed char, signed char,
                     signed char) override
    {
        Record("keydown " + std::to_string(ch) + " " + std::to_string(code));
        // The answer depends on the code, so a test can see it travel back through the dispatcher:
        // code 0 gives false, kKeyLeft gives true.
        return code != 0;
    }
    bool DragKeyUp(CSketchView*, unsigned short, short code, SPOINT, SPOINT, signed char, signed char,
                   signed char) override
    {
        Record("keyup " + std::to_string(code));
        return false;
    }
    void DragStarted(CSketchView* v, SPOINT s, SPOINT l, signed char o, signed char sh, signed char c) override
    {
        // The base records the call before the switches act, so "started" is in the log even when
        // the start aborts or throws.
        RecordingToolShell<TOOL>::DragStarted(v, s, l, o, sh, c);
        if (abortInStart)
            AbortDrag();
        if (throwInStart)
            throw std::runtime_error("start");
    }
    void DragUpdate(CSketchView* v, SPOINT cur, SPOINT prev, SPOINT s, signed char o, signed char sh,
                    signed char c) override
    {
        // Recorded before the throw, for the same reason as in DragStarted.
        RecordingToolShell<TOOL>::DragUpdate(v, cur, prev, s, o, sh, c);
        if (throwInUpdate)
            throw std::runtime_error("update");
    }
    bool abortInStart = false;
    bool throwInStart = false;
    bool throwInUpdate = false;
};

// Takes the position ahead of clicks, modifiers and button, unlike the MouseEvent constructor, so
// that tests can leave the usual values out: one click, no modifiers, button 1.
MouseEvent Mouse(int action, float x, float y, int clicks = 1, uint8_t mods = 0, int button = 1)
{
    return MouseEvent(action, button, clicks, PointF{x, y}, mods);
}

struct CaptureFixture : ToolFixture {
    // Passing true makes one view pixel one twip, so distances in the tests are twips as well. The
    // tick source reads `now` through this; the base destructor removes it again.
    CaptureFixture() : ToolFixture(true) { SetTickSource([this] { return now; }); }
    void Press(float x, float y, int clicks = 1, uint8_t mods = 0)
    {
        tool.UI_DoMouseEvent(view.get(), Mouse(MouseEvent::kPress, x, y, clicks, mods));
    }
    void Move(float x, float y, uint8_t mods = 0)
    {
        UI_NodeManager::Get(false)->DispatchMouseEvent(Mouse(MouseEvent::kMove, x, y, 1, mods));
    }
    void Release(float x, float y, uint8_t mods = 0)
    {
        UI_NodeManager::Get(false)->DispatchMouseEvent(Mouse(MouseEvent::kRelease, x, y, 1, mods));
    }
    // The text the recorder writes for a view position: the pixel is converted to a document point
    // first, so no test spells out document coordinates.
    std::string P(float x, float y) { return ProbeTool::Point(Doc(x, y)); }

    ProbeTool tool;
    // Milliseconds. Time stands still unless a test adds to it, so a drag in a test that leaves it
    // alone is started by distance or by the tool's own flag.
    uint32_t now = 1000;
};

// The release is 200 pixels from the press, far over the drag threshold, yet it gives a tap: no
// move came in between, and the tap reports the press point. The three digits are option, shift,
// and command or control, so shift with command reads 011.
TEST(ToolCapture, PressAndReleaseGiveOneTapAtThePressPoint)
{
    CaptureFixture f;
    f.Press(100, 100, 1, kModShift | kModCommand);
    f.Release(300, 300, kModShift | kModCommand);
    EXPECT_EQ(f.tool.calls, (std::vector<std::string>{"tap " + f.P(100, 100) + " 011"}));
    EXPECT_EQ(UI_NodeManager::Get(false)->GetInputCapture(), nullptr);
}

// Both limits are exclusive, and the distance is taken per axis: 80 on x and 80 on y together are
// about 113 twips along the diagonal and still a tap. After a hold of 501 ms a move of a single
// pixel is enough.
TEST(ToolCapture, TheDragStartsBeyondFourPixelsOrAfterAHoldOf501Milliseconds)
{
    // Pixel size 20 with one twip per view pixel: the threshold is 80 twips.
    struct Case {
        const char* name;
        float dx, dy;
        uint32_t held;
        bool drags;
    } cases[] = {
        {"81 on x", 81, 0, 0, true},       {"80 on x", 80, 0, 0, false},
        {"81 on y", 0, -81, 0, true},      {"80 on both", 80, -80, 0, false},
        {"501 ms, 1 px", 1, 0, 501, true}, {"500 ms, 1 px", 1, 0, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureFixture f;
        // The table's numbers hold only at this pixel size and scale, so both are checked before
        // the events are sent.
        ASSERT_EQ(f.view->GetPixelSize(), 20);
        ASSERT_EQ(f.Doc(181, 100).x - f.Doc(100, 100).x, 81);
        f.Press(100, 100);
        // The clock moves between press and move, so the move is the event that sees the elapsed
        // time.
        f.now += c.held;
        f.Move(100 + c.dx, 100 + c.dy);
        f.Release(100 + c.dx, 100 + c.dy);
        const std::string start = f.P(100, 100), at = f.P(100 + c.dx, 100 + c.dy);
        // The move that crosses the threshold yields two calls: "started" with the press point
        // twice, then "update" with the current, previous and start points. A pressure line
        // precedes the update and the finish, but not the start.
        if (c.drags)
            EXPECT_EQ(f.tool.calls, (std::vector<std::string>{"started " + start + " " + start + " 000",
                                                              "pressure 1.000000 0.000000",
                                                              "update " + at + " " + start + " " + start + " 000",
                                                              "pressure 1.000000 0.000000",
                                                              "finished " + at + " " + start + " 000"}));
        else
            EXPECT_EQ(f.tool.calls, (std::vector<std::string>{"tap " + start + " 000"}));
    }
}

// Ten times the hold limit passes, but no move arrives to turn it into a drag, so the release is a
// tap.
TEST(ToolCapture, HoldingStillNeverStartsTheDrag)
{
    CaptureFixture f;
    f.Press(100, 100);
    f.now += 5000;
    f.Release(100, 100);
    ASSERT_EQ(f.tool.calls.size(), 1u);
    // rfind with position 0 matches only at the beginning, which makes this a prefix test.
    EXPECT_EQ(f.tool.calls[0].rfind("tap", 0), 0u);
}

// The second update has the first move's point as its previous point, while the start point stays
// the same. Modifiers are those of the current event: the press had none, yet "started" shows the
// option key of the move that began the drag, and "finished" shows 000 from the release.
TEST(ToolCapture, UpdatesCarryThePreviousPointAndEachFollowsItsPressure)
{
    CaptureFixture f;
    f.Press(100, 100);
    f.Move(200, 100, kModOption);
    f.Move(300, 150, kModOption);
    f.Release(300, 150);
    const std::string a = f.P(100, 100), b = f.P(200, 100), c = f.P(300, 150);
    EXPECT_EQ(f.tool.calls, (std::vector<std::string>{
                                "started " + a + " " + a + " 100", "pressure 1.000000 0.000000",
                                "update " + b + " " + a + " " + a + " 100", "pressure 1.000000 0.000000",
                                "update " + c + " " + b + " " + a + " 100", "pressure 1.000000 0.000000",
                                "finished " + c + " " + a + " 000"}));
}

// Counts 2 and 4 report at the press and need no release. Count 3 is handled like a single click:
// it takes the capture and becomes a tap on release.
TEST(ToolCapture, ClickCountsTwoAndFourDoubleTapThreeCaptures)
{
    CaptureFixture f;
    f.tool.tapOnPress = true;   // a double click is still a double tap
    f.Press(100, 100, 2, kModOption | kModControl);
    f.Press(100, 100, 4);
    f.tool.tapOnPress = false;
    f.Press(100, 100, 3);
    EXPECT_NE(UI_NodeManager::Get(false)->GetInputCapture(), nullptr);
    f.Release(100, 100);
    const std::string p = f.P(100, 100);
    EXPECT_EQ(f.tool.calls, (std::vector<std::string>{"doubletap " + p + " 101", "doubletap " + p + " 000",
                                                      "tap " + p + " 000"}));
}

TEST(ToolCapture, OtherButtonsAndActionsAreNotTheToolsAndTapOnPressTapsAtOnce)
{
    CaptureFixture f;
    EXPECT_FALSE(f.tool.UI_DoMouseEvent(f.view.get(), Mouse(MouseEvent::kPress, 1, 1, 1, 0, 2)));
    EXPECT_FALSE(f.tool.UI_DoMouseEvent(f.view.get(), Mouse(MouseEvent::kMove, 1, 1)));
    EXPECT_FALSE(f.tool.UI_DoMouseEvent(f.view.get(), Mouse(MouseEvent::kTablet, 1, 1)));
    EXPECT_TRUE(f.tool.calls.empty());
    f.tool.tapOnPress = true;
    EXPECT_TRUE(f.tool.UI_DoMouseEvent(f.view.get(), Mouse(MouseEvent::kPress, 10, 10, 1, kModControl)));
    EXPECT_EQ(f.tool.calls, (std::vector<std::string>{"tap " + f.P(10, 10) + " 001"}));
    EXPECT_EQ(UI_NodeManager::Get(false)->GetInputCapture(), nullptr);
}

// The start comes with the press itself, without any move. A release on the same spot then
// finishes the drag with no update, where other tools would get a tap.
TEST(ToolCapture, DragStartsOnPressForToolsThatAskAndAReleaseFinishes)
{
    CaptureFixture f;
    f.tool.dragStartsOnPress = true;
    f.Press(100, 100);
    f.Release(100, 100);
    const std::string p = f.P(100, 100);
    // The release is an event of the drag: its pressure comes first.
    EXPECT_EQ(f.tool.calls, (std::vector<std::string>{"started " + p + " " + p + " 000", "pressure 1.000000 0.000000",
                                                      "finished " + p + " " + p + " 000"}));
}

// The abort is called from inside DragStarted, while the move to 300 is still being handled. That
// same move then gives neither pressure nor update, and "aborted" carries the press point, not
// 300.
TEST(ToolCapture, AbortDragEndsWithDragAbortedAndNoUpdateFollows)
{
    CaptureFixture f;
    f.tool.abortInStart = true;
    f.Press(100, 100);
    f.Move(300, 100);
    EXPECT_EQ(UI_NodeManager::Get(false)->GetInputCapture(), nullptr);
    const std::string p = f.P(100, 100);
    EXPECT_EQ(f.tool.calls,
              (std::vector<std::string>{"started " + p + " " + p + " 000", "aborted " + p + " " + p + " 000"}));
}

TEST(ToolCapture, ExceptionsOfTheToolAreTracedAndTheDragGoesOn)
{
    CaptureFixture f;
    f.tool.throwInStart = true;
    f.tool.throwInUpdate = true;
    // The counter is static and keeps what earlier tests added, so only the difference counts.
    // Three are expected: the first move throws in the start and again in its update, the second
    // move in its update.
    const int before = ToolCapture::GetDroppedExceptionCount();
    f.Press(100, 100);
    f.Move(300, 100);
    f.Move(400, 100);
    f.Release(400, 100);
    EXPECT_EQ(ToolCapture::GetDroppedExceptionCount() - before, 3);
    ASSERT_FALSE(f.tool.calls.empty());
    EXPECT_EQ(f.tool.calls.back().rfind("finished", 0), 0u);
}

// The letter reaches the tool as character 97 with code 0, which the probe declines; the left
// arrow has code 123 and is accepted. Action 7 is neither press nor release, so it returns false
// and leaves no line.
TEST(ToolCapture, KeysDuringADragPrintableAsZeroOthersWithTheirCode)
{
    CaptureFixture f;
    f.Press(100, 100);
    f.Move(300, 100);
    UI_NodeManager* nodes = UI_NodeManager::Get(false);
    EXPECT_FALSE(nodes->DispatchKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, u'a', 0, true)));
    EXPECT_TRUE(nodes->DispatchKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyLeft, false)));
    EXPECT_FALSE(nodes->DispatchKeyboardEvent(KeyboardEvent(KeyboardEvent::kRelease, 0, kKeyUp, false)));
    EXPECT_FALSE(nodes->DispatchKeyboardEvent(KeyboardEvent(7, 0, kKeyUp, false)));
    f.Release(300, 100);
    std::vector<std::string> keys;
    for (const std::string& c : f.tool.calls)
        if (c.rfind("key", 0) == 0)
            keys.push_back(c);
    EXPECT_EQ(keys, (std::vector<std::string>{"keydown 97 0", "keydown 0 123", "keyup 126"}));
}

TEST(ToolCapture, TabletPressureAndTiltReachTheTool)
{
    CaptureFixture f;
    // A static flag, cleared before the test so that the tablet event must be what raises it, and
    // cleared afterwards so that later tests don't inherit it.
    ToolCaptureInk::s_havePressure = false;
    f.Press(100, 100);
    PlatformEvent tablet;
    tablet.type = 23;
    tablet.pressure = 0.5f;
    tablet.tiltX = 1;
    tablet.tiltY = 1;
    UI_NodeManager::Get(false)->DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 1, 1, PointF{300, 100}, 0, tablet));
    f.Release(300, 100);
    // Entry 0 is "started"; the pressure line of the same move follows it. The pressure 0.5 passes
    // through unchanged, and equal tilts of 1 give the angle 0.
    EXPECT_EQ(f.tool.calls[1], "pressure 0.500000 0.000000");
    EXPECT_TRUE(f.Manager()->HavePressure());
    ToolCaptureInk::s_havePressure = false;
}

TEST(ToolCapture, TheLiveStageStepsOncePerEventWhileDragging)
{
    CaptureFixture f;
    RecordingStagePlayer player;
    f.view->SetStagePlayer(&player);
    f.Press(100, 100);
    f.Move(102, 100);   // below the threshold: no step
    f.Move(300, 100);
    f.Move(310, 100);
    f.Release(310, 100);
    EXPECT_EQ(player.m_playSteps, 3);   // two moves and the release
    // The player is declared after the fixture and so destroyed before it; the view must let go of
    // the pointer first.
    f.view->SetStagePlayer(nullptr);
}

TEST(ToolCapture, ACaptureWithoutToolDoesNothingAndAToolThatGoesEndsItsCapture)
{
    CaptureFixture f;
    // With a null tool each handler has to decline the event, and End must cope as well.
    ToolCapture empty(f.view.get(), Mouse(MouseEvent::kPress, 1, 1), nullptr);
    EXPECT_FALSE(empty.DoKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyLeft, false)));
    EXPECT_FALSE(empty.DoCursor(PointF{1, 1}, 0));
    EXPECT_FALSE(empty.DoMouseEvent(Mouse(MouseEvent::kMove, 50, 50)));
    empty.End();

    // A press with the hand, then the tools are deleted under the capture.
    CHandTool* hand = f.Manager()->Hand();
    hand->UI_DoMouseEvent(f.view.get(), Mouse(MouseEvent::kPress, 100, 100));
    // Without this check the last expectation could pass simply because no capture had ever been
    // set.
    ASSERT_NE(UI_NodeManager::Get(false)->GetInputCapture(), nullptr);
    EXPECT_TRUE(UI_NodeManager::Get(false)->DispatchCursor(PointF{100, 100}, 0));
    EXPECT_EQ(GetAppResourceManager().GetShown(), (ResourceManager::Shown{false, CHandTool::kHandCursor}));
    CKestoToolManager::DeleteInstance();
    EXPECT_EQ(UI_NodeManager::Get(false)->GetInputCapture(), nullptr);
}

// The frames follow one another without a pause, much faster than 30 a second, and BeginFrame
// still agrees to each.
TEST(ToolCapture, FPSLimiterDrawsEveryFrame)
{
    FPSLimiter limiter(30);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limiter.BeginFrame());
        limiter.EndFrame();
    }
    EXPECT_EQ(limiter.GetRate(), 30u);
}

} // namespace
