// The runaway check, on a clock the scripts move on.
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

#include "Preferences/KSPreferences.h"

namespace jstest {
namespace {

class RunawayTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        DefineAdvance(Host().GetFirstScope());
    }
    // Busy-waits a few milliseconds of real time so that the watchdog
    // interrupts between steps.
    static constexpr const char16_t* kSpin = u"function spin() { var t = Date.now(); while (Date.now() - t < 3) {} }\n";
};

TEST_F(RunawayTest, FourteenSecondsAreNeverAsked)
{
    int outcome = -1;
    Eval(std::u16string(kSpin) + u"for (var i = 0; i < 140; i++) { advance(100); spin(); } 'done'", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kSuccess);
    EXPECT_TRUE(m_alerts.boxes.empty());
}

TEST_F(RunawayTest, PastTheLimitTheUserIsAskedAndNoStopsTheScript)
{
    m_alerts.answers = {alertstyle::kAnswerYes};
    m_alerts.answer = alertstyle::kAnswerNo;
    int outcome = -1;
    const CString result = Eval(std::u16string(kSpin) + u"var asked = [];\ntry { for (;;) { advance(250); spin(); } } catch (e) {}", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    ASSERT_GE(m_alerts.boxes.size(), 2u);
    EXPECT_EQ(m_alerts.boxes[0].text,
              u"A script in file test.jsks has been running for a long time.  Do you want to continue?");
    EXPECT_EQ(m_alerts.boxes[0].flags, alertstyle::kYesNo | alertstyle::kIconQuestion);
    EXPECT_NE(result.Find(u"The user chose to stop the script."), -1) << result.ToUtf8();
    EXPECT_EQ(result.Find(u"A JavaScript error occurred.\nAt line "), 0) << result.ToUtf8();
}

TEST_F(RunawayTest, YesGivesAnotherFifteenSeconds)
{
    std::vector<uint32_t> askedAt;
    struct Clocked : RecordingAlerts {
        std::vector<uint32_t>* at;
        int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags) override
        {
            at->push_back(HostTestClock());
            return at->size() < 3 ? alertstyle::kAnswerYes : alertstyle::kAnswerNo;
        }
    } alerts;
    alerts.at = &askedAt;
    const uint32_t start = HostTestClock();
    int outcome = -1;
    Eval(std::u16string(kSpin) + u"for (;;) { advance(100); spin(); }", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    // Two Yes, one No, then the run's message.
    ASSERT_EQ(askedAt.size(), 4u);
    // Asked at the first look after the limit (the watchdog's looks come
    // a few script steps apart, more on a loaded machine).
    EXPECT_GT(askedAt[0] - start, 15000u);
    EXPECT_LE(askedAt[0] - start, 17000u);
    EXPECT_GT(askedAt[1] - askedAt[0], 15000u);
    EXPECT_LE(askedAt[1] - askedAt[0], 17000u);
}

// A minute the user takes to answer the script's own alert and question
// is not run time: 13 seconds of running are never asked about.
TEST_F(RunawayTest, TimeTheUserTakesToAnswerTheScriptDoesNotCount)
{
    struct Slow : RecordingAlerts {
        int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags) override
        {
            RecordingAlerts::ShowAlert(text, title, flags);
            HostTestClock() += 60000;
            return alertstyle::kAnswerOk;
        }
    } slow;
    int outcome = -1;
    Eval(std::u16string(kSpin) + u"advance(5000); alert('wait');\n"
                                 u"for (var i = 0; i < 40; i++) { advance(100); spin(); }\n"
                                 u"confirm('again');\n"
                                 u"for (var i = 0; i < 40; i++) { advance(100); spin(); } 'done'",
         &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kSuccess);
    ASSERT_EQ(slow.boxes.size(), 2u) << "only the script's own alert and question";
    EXPECT_EQ(slow.boxes[1].text, u"again");
}

TEST_F(RunawayTest, QuietRunsStopPastTheHardLimitWithoutAsking)
{
    Host().SetQuietMode(true);
    Host().SetQuietHardLimit(60000);
    int outcome = -1;
    const CString result = Eval(std::u16string(kSpin) + u"for (;;) { advance(1000); spin(); }", &outcome);
    Host().SetQuietMode(false);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    EXPECT_NE(result.Find(u"ran longer than 60 seconds"), -1) << result.ToUtf8();
    // The only box is the run's own message (quiet runs write it to Output
    // where the alert service is told to).
    for (const Box& box : m_alerts.boxes)
        EXPECT_EQ(box.text.find(u"Do you want to continue?"), std::u16string::npos);
}

TEST_F(RunawayTest, TheQuietHardLimitComesFromThePreferenceUnlessSet)
{
    using kestoprocore::KSPreferences;
    const int saved = KSPreferences::GetProfileInt(u"Settings", u"Quiet Script Time Limit", 300);
    // Preference value in seconds, then the limit a quiet run is held to.
    const struct {
        int seconds;
        uint32_t limitMs;
        const char16_t* said;
    } cases[] = {
        {45, 45000, u"ran longer than 45 seconds"},
        {0, 300000, u"ran longer than 300 seconds"},
        {-5, 300000, u"ran longer than 300 seconds"},
        {2000000000, UINT32_MAX, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        KSPreferences::WriteProfileInt(u"Settings", u"Quiet Script Time Limit", c.seconds);
        EXPECT_EQ(Host().GetQuietHardLimit(), c.limitMs);
        if (!c.said)
            continue;
        Host().SetQuietMode(true);
        int outcome = -1;
        const CString result = Eval(std::u16string(kSpin) + u"for (;;) { advance(5000); spin(); }", &outcome);
        Host().SetQuietMode(false);
        EXPECT_EQ(outcome, scriptoutcome::kFailed);
        EXPECT_NE(result.Find(c.said), -1) << result.ToUtf8();
    }
    // A value set on the host wins over the preference until it is cleared.
    KSPreferences::WriteProfileInt(u"Settings", u"Quiet Script Time Limit", 45);
    Host().SetQuietHardLimit(7000);
    EXPECT_EQ(Host().GetQuietHardLimit(), 7000u);
    Host().SetQuietHardLimit(std::nullopt);
    EXPECT_EQ(Host().GetQuietHardLimit(), 45000u);
    KSPreferences::WriteProfileInt(u"Settings", u"Quiet Script Time Limit", saved);
}

}  // namespace
}  // namespace jstest
