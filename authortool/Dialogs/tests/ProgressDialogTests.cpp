// Progress windows on a fake clock: when a window opens, what it shows,
// the estimated time, cancelling with and without the confirmation, the
// pump's rate, the busy cursor and the closer of handed-over indicators.
#include <gtest/gtest.h>

#include <deque>

#include "Cursor/KsCursor.h"
#include "Alerts/Alerts.h"
#include "Dialogs/TarvelProgressDialog.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "Utility/MasterHandlers.h"

namespace {

using namespace tarvel::dialogs;
using dialogtest::ScriptedRun;

// Time moves only when a test moves it, so waits of seconds or hours cost nothing and the limits
// can be met exactly.
class FakeClock : public ProgressClock {
public:
    std::int64_t NowMicroseconds() override { return now; }
    // The cast drops fractions of a microsecond: 2.5 seconds add 2500000.
    void Advance(double seconds) { now += static_cast<std::int64_t>(seconds * 1.0e6); }
    std::int64_t now = 1000000000;
};

// Takes the place of the user at alert boxes: it records each text and hands out the queued
// answers in order.
class AnsweringAlerts : public kestoprocore::alerts::AlertHandler {
public:
    std::deque<int> answers;
    std::vector<std::u16string> texts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(text);
        // With nothing queued the answer is 0, which is neither of the two answers, 6 and 7, that
        // the confirmation test queues.
        if (answers.empty())
            return 0;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Only the address matters: it serves as a main window that is not null.
int s_window = 0;

class ProgressDialogTest : public testing::Test {
protected:
    // The clock must be in place before a test makes an indicator, because the time is measured
    // from the indicator's creation.
    ProgressDialogTest() : app(KESTO_SOURCE_RESOURCES_DIR)
    {
        previousClock = SetProgressClock(&clock);
        tarvel::sketch_controller::SetPlatformWindowSource([] { return static_cast<void*>(&s_window); });
    }
    // Undoes the set-up in reverse order. The clock is a member and is destroyed right after this
    // body, so the earlier clock has to be back by then.
    ~ProgressDialogTest() override
    {
        tarvel::sketch_controller::SetPlatformWindowSource(nullptr);
        SetProgressClock(previousClock);
    }
    dialogtest::TestApp app;
    FakeClock clock;
    ProgressClock* previousClock = nullptr;
};

TEST_F(ProgressDialogTest, AWindowOpensOnlyForLongWorkLessThanHalfDoneAndOnlyOne)
{
    struct Case {
        double after;
        int position;
        bool opens;
    };
    // Both limits are strict: 2.0 seconds is not long enough and 50 is already half done, so
    // neither opens a window.
    const Case cases[] = {{2.5, 10, true}, {2.5, 60, false}, {2.5, 50, false}, {1.5, 10, false}, {2.0, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.after << " s at " << c.position);
        // A new indicator for each case, destroyed at the end of the round together with its
        // window. A window left open would keep the next case from opening one.
        TarvelProgressDialog indicator(u"Work", 0);
        clock.Advance(c.after);
        indicator.SetPos(c.position);
        EXPECT_EQ(indicator.GetWindow() != nullptr, c.opens);
        EXPECT_EQ(TarvelProgressDialog::GetOpenWindowCount(), c.opens ? 1 : 0);
    }
    EXPECT_EQ(TarvelProgressDialog::GetOpenWindowCount(), 0);

    // At once with 0x10; a second indicator meanwhile opens none.
    TarvelProgressDialog first(u"Outer", 0x10);
    ASSERT_TRUE(first.GetWindow());
    EXPECT_TRUE(first.GetWindow()->InModalSession());
    EXPECT_EQ(first.GetWindow()->UI_GetTitle(), u"Outer");
    TarvelProgressDialog second(u"Inner", 0x10);
    // Five seconds at position 1 would be enough for a window, so only the one already open can be
    // what keeps this one from appearing.
    clock.Advance(5);
    second.SetPos(1);
    second.ShowWindowNow();
    EXPECT_FALSE(second.GetWindow());
    EXPECT_FALSE(second.CheckCancelButton());
    EXPECT_EQ(TarvelProgressDialog::GetOpenWindowCount(), 1);
}

TEST_F(ProgressDialogTest, WithoutAMainWindowNothingOpens)
{
    tarvel::sketch_controller::SetPlatformWindowSource(nullptr);
    // These flags open a window at once elsewhere, and 10 seconds at position 1 would do so too;
    // the missing main window overrules both.
    TarvelProgressDialog indicator(u"Work", 0x11);
    clock.Advance(10);
    indicator.SetPos(1);
    EXPECT_FALSE(indicator.GetWindow());
    EXPECT_FALSE(indicator.CheckCancelButton());
}

TEST_F(ProgressDialogTest, LayoutsByFlagsAndThePercentage)
{
    struct Case {
        unsigned flags;
        bool cancel;
        bool time;
    };
    // Read against one another, the rows show that adding 0x1 brings the Cancel button and adding
    // 0x8 the time field. The focus goes to the Cancel button when there is one.
    for (const Case& c : {Case{0x10, false, false}, Case{0x11, true, false}, Case{0x19, true, true}}) {
        SCOPED_TRACE(c.flags);
        TarvelProgressDialog indicator(u"Work", c.flags);
        PrivateProgressDialog* window = indicator.GetWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->IsBuilt()) << window->GetLastError();
        EXPECT_EQ(window->GetPercentageText(), u"0%");
        EXPECT_EQ(window->GetCancelButton() != nullptr, c.cancel);
        EXPECT_EQ(window->GetNode("EstimatedTimeField") != nullptr, c.time);
        if (c.cancel) {
            EXPECT_TRUE(window->GetCancelButton()->UI_HasKeyboardFocus());
        }
        indicator.SetPos(50);
        EXPECT_EQ(window->GetPercentageText(), u"50%");
        EXPECT_EQ(window->GetProgressBar()->GetCurrent(), 50u);
    }
    TarvelProgressDialog indicator(u"Work", 0x10);
    PrivateProgressDialog& window = *indicator.GetWindow();
    struct Percent {
        unsigned current;
        unsigned maximum;
        const char16_t* text;
    };
    // A maximum of 0 counts as finished, and a position past the maximum stays at 100%. 50000000
    // times 100 is 5000000000, more than 32 bits hold. In the last row 4000000000 / 4294967295 is
    // 93.1%, and the fraction is dropped.
    const Percent percents[] = {
        {5, 0, u"100%"},
        {150, 100, u"100%"},
        {50000000, 100000000, u"50%"},  // beyond 32 bits once multiplied
        {4000000000u, 4294967295u, u"93%"},
    };
    for (const Percent& p : percents) {
        window.SetProgress(p.current, p.maximum, u"");
        EXPECT_EQ(window.GetPercentageText(), p.text) << p.current;
    }
}

TEST_F(ProgressDialogTest, TheEstimatedTimeRemaining)
{
    TarvelProgressDialog indicator(u"Work", 0x18);
    PrivateProgressDialog& window = *indicator.GetWindow();
    EXPECT_EQ(window.GetTimeText(), u"");
    clock.Advance(30);
    // 30 seconds for a quarter of the work make 120 in all, which leaves 90.
    window.SetProgress(25, 100, u"");
    EXPECT_EQ(window.GetTimeText(), u"Estimated Time Remaining: 1 Minute, 30 Seconds");
    window.SetProgress(0, 100, u"");  // current 0: untouched
    EXPECT_EQ(window.GetTimeText(), u"Estimated Time Remaining: 1 Minute, 30 Seconds");
    // A text passed in takes the place of the estimate.
    window.SetProgress(25, 100, u"Almost");
    EXPECT_EQ(window.GetTimeText(), u"Almost");
    // The clock stands at 30 seconds, so this brings the total to 3660.5. Half the work is done,
    // so as much again remains, and it is shown as 3661 seconds with the half rounded up.
    clock.Advance(3660.5 - 30);
    window.SetProgress(50, 100, u"");
    EXPECT_EQ(window.GetTimeText(), u"Estimated Time Remaining: 1 Hour, 1 Minute, 1 Second");
    // A huge estimate is clamped; a clock set back gives no estimate.
    window.SetProgress(1, 4294967295u, u"");
    EXPECT_NE(window.GetTimeText().find(u"Hours"), std::u16string::npos);
    // 100000 seconds back, which puts the time before the window was opened and makes the elapsed
    // time negative.
    clock.now -= 100000000000;
    window.SetProgress(50, 100, u"");
    EXPECT_EQ(window.GetTimeText(), u"");
}

TEST(ProgressTimeTextTest, PartsAndSeparators)
{
    struct Case {
        std::uint32_t seconds;
        unsigned percentage;
        const char16_t* text;
    };
    // 7230 seconds are 2 hours, 0 minutes and 30 seconds: the empty part leaves no gap, and the
    // seconds show at 5 percent but not at 3. 7261 seconds at 4 percent lose their single second
    // likewise. Below a minute the seconds are the only part and stay even at 1 percent. The
    // singular is used for exactly 1.
    const Case cases[] = {
        {7230, 3, u"2 Hours"},
        {7230, 5, u"2 Hours, 30 Seconds"},
        {3661, 50, u"1 Hour, 1 Minute, 1 Second"},
        {7261, 4, u"2 Hours, 1 Minute"},
        {90, 25, u"1 Minute, 30 Seconds"},
        {120, 1, u"2 Minutes"},
        {1, 1, u"1 Second"},
        {59, 1, u"59 Seconds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRemainingTime(c.seconds, c.percentage), c.text) << c.seconds;
}

TEST_F(ProgressDialogTest, CancelRequestsAndTheConfirmation)
{
    AnsweringAlerts alerts;
    kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
    {
        // The Cancel button pressed while the window pumps.
        TarvelProgressDialog indicator(u"Work", 0x11);
        // The click comes only when the window pumps, so a cancel found later proves that a pump
        // took place.
        ScriptedRun run([&](nubraui::controls::UI_Dialog&) { indicator.GetWindow()->GetCancelButton()->Click(); });
        EXPECT_FALSE(indicator.CheckCancelButton());  // not pumped yet: under 101 ms
        // 200 ms is past the pumping interval, so the next check pumps, runs the click and finds
        // the request.
        clock.Advance(0.2);
        EXPECT_TRUE(indicator.CheckCancelButton());
        EXPECT_EQ(run.Runs(), 1);
    }
    {
        // Return always asks to cancel; Escape only with the confirmation.
        TarvelProgressDialog indicator(u"Work", 0x11);
        PrivateProgressDialog& window = *indicator.GetWindow();
        // The clock stands still in this block, so no pump is involved and the requests alone
        // decide the results.
        window.RequestCancel();
        EXPECT_FALSE(indicator.CheckCancelButton());
        window.RequestDefault();
        EXPECT_TRUE(indicator.CheckCancelButton());
        EXPECT_FALSE(indicator.CheckCancelButton());  // cleared
        window.RequestClose();                         // no confirmation flag: nothing
        EXPECT_TRUE(window.InModalSession());
    }
    {
        // Without a Cancel button a request is never honoured.
        TarvelProgressDialog indicator(u"Work", 0x10);
        indicator.GetWindow()->RequestDefault();
        EXPECT_FALSE(indicator.CheckCancelButton());
    }
    {
        // With the confirmation: No goes on and the Cancel button has the focus; Yes cancels.
        TarvelProgressDialog indicator(u"Work", 0x15);
        // 0x15 is the 0x11 from above plus 0x4, which brings in the confirmation.
        PrivateProgressDialog& window = *indicator.GetWindow();
        // The button has the focus from the start; it is taken away here so that the later check
        // shows that answering No put it back.
        window.GetCancelButton()->UI_LoseKeyboardFocus();
        window.RequestCancel();
        // 7 is No and 6 is Yes. The answer can be queued after the request because the question is
        // asked by CheckCancelButton.
        alerts.answers = {7};
        EXPECT_FALSE(indicator.CheckCancelButton());
        EXPECT_EQ(alerts.texts, std::vector<std::u16string>{u"Are you sure you want to Cancel?"});
        EXPECT_TRUE(window.GetCancelButton()->UI_HasKeyboardFocus());
        window.GetCancelButton()->Click();
        alerts.answers = {6};
        EXPECT_TRUE(indicator.CheckCancelButton());
        // The close box asks; Yes closes the window and the work is asked to stop, once.
        alerts.texts.clear();
        alerts.answers = {7, 6};
        // Unlike a cancel request, the close box asks at once, so each of these two calls uses up
        // one queued answer.
        window.RequestClose();
        EXPECT_TRUE(window.InModalSession());
        window.RequestClose();
        EXPECT_FALSE(window.InModalSession());
        EXPECT_TRUE(indicator.CheckCancelButton());
        // One question per close request: CheckCancelButton reported the confirmed close without
        // asking again.
        EXPECT_EQ(alerts.texts.size(), 2u);
    }
    // The handler lives on this function's stack and must be taken out before the test returns.
    kestoprocore::alerts::InstallMasterAlertHandler(nullptr);
}

TEST_F(ProgressDialogTest, TheWindowPumpsAtMostEvery101Milliseconds)
{
    // Opened before the script is installed, so that only pumps caused by SetPos are counted.
    TarvelProgressDialog indicator(u"Work", 0x10);
    ScriptedRun run(nullptr);
    // Time moves in steps of 10 ms, so the first step past 101 ms is at 110. Counting starts anew
    // from each pump, and nine times 110 fit into the second.
    for (int i = 0; i < 100; ++i) {
        clock.Advance(0.01);
        indicator.SetPos(i);
    }
    // One second: pumped after each 101 ms (at 110, 220, ... 990 ms).
    EXPECT_EQ(run.Runs(), 9);
}

TEST_F(ProgressDialogTest, TheBusyCursorStaysAwayWhileTheWindowIsOpen)
{
    // The depth is shared state, so the checks compare with the value found here and not with 0.
    const int before = ks::Cursor::GetSuppressDepth();
    {
        TarvelProgressDialog indicator(u"Work", 0x30);
        EXPECT_EQ(ks::Cursor::GetSuppressDepth(), before + 1);
    }
    EXPECT_EQ(ks::Cursor::GetSuppressDepth(), before);
    {
        // No window means that nothing was suppressed; the destructor must then not lift a
        // suppression, or the depth would fall below its starting value.
        TarvelProgressDialog indicator(u"Work", 0x20);  // never opened
        indicator.SetPos(1);
    }
    EXPECT_EQ(ks::Cursor::GetSuppressDepth(), before);
}

TEST_F(ProgressDialogTest, HandedOverIndicatorsCloseWithTheirCloser)
{
    // No closer exists yet, so the indicator is turned down. The temporary pointer was its last
    // owner, and the window it opened on creation goes with it.
    EXPECT_FALSE(AutoProgressDialogCloser::Open(std::make_shared<TarvelProgressDialog>(u"Lost", 0x10)));
    EXPECT_EQ(TarvelProgressDialog::GetOpenWindowCount(), 0);
    {
        AutoProgressDialogCloser outer;
        {
            AutoProgressDialogCloser inner;
            // The innermost closer takes the indicator: the window is gone once inner ends,
            // although outer is still alive.
            EXPECT_TRUE(AutoProgressDialogCloser::Open(std::make_shared<TarvelProgressDialog>(u"Import", 0x10)));
            EXPECT_EQ(TarvelProgressDialog::GetOpenWindowCount(), 1);
        }
        EXPECT_EQ(TarvelProgressDialog::GetOpenWindowCount(), 0);
        // With inner gone, the indicator falls to outer, and an explicit Close ends it before the
        // closer itself is destroyed.
        EXPECT_TRUE(AutoProgressDialogCloser::Open(std::make_shared<TarvelProgressDialog>(u"Import", 0x10)));
        outer.Close();
        EXPECT_EQ(TarvelProgressDialog::GetOpenWindowCount(), 0);
    }
    // The factory makes these indicators.
    kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<TarvelProgressDialogFactory>());
    {
        // The block ends the indicator and its window before the factory is removed.
        auto indicator = kestoprocore::ui::GetProgressIndicator(u"Export", 0x10);
        EXPECT_TRUE(dynamic_cast<TarvelProgressDialog*>(indicator.get()));
        EXPECT_EQ(TarvelProgressDialog::GetOpenWindowCount(), 1);
    }
    // The factory is global, so it is taken out again to keep later tests from getting these
    // indicators.
    kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
}

} // namespace
