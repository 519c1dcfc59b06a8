#include "mivrel/Time.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace {

// Calendar fields in these tests are read in UTC.
class TimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (tz)
            m_oldTz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    bool m_hadTz = false;
    std::string m_oldTz;
};

TEST_F(TimeTest, FieldsRoundTrip)
{
    struct Case
    {
        int y, mo, d, h, mi, s;
        int64_t seconds;
        int dayOfWeek;  // 1 Sunday
    };
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 1, 1, 5},
        {1999, 5, 7, 0, 0, 0, 926035200, 6},
        {2001, 2, 3, 4, 5, 6, 981173106, 7},
        {2038, 1, 19, 3, 14, 8, 2147483648ll, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        CTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.GetTime(), c.seconds);
        EXPECT_EQ(t.GetYear(), c.y);
        EXPECT_EQ(t.GetMonth(), c.mo);
        EXPECT_EQ(t.GetDay(), c.d);
        EXPECT_EQ(t.GetHour(), c.h);
        EXPECT_EQ(t.GetMinute(), c.mi);
        EXPECT_EQ(t.GetSecond(), c.s);
        EXPECT_EQ(t.GetDayOfWeek(), c.dayOfWeek);
        CTime::SystemTime st{};
        ASSERT_TRUE(t.GetAsSystemTime(st));
        EXPECT_EQ(st.year, c.y);
        EXPECT_EQ(st.month, c.mo);
        EXPECT_EQ(st.dayOfWeek, c.dayOfWeek - 1);
        EXPECT_EQ(CTime(st).GetTime(), c.seconds);
    }
}

TEST_F(TimeTest, ZeroFieldsMeanNever)
{
    EXPECT_EQ(CTime(0, 0, 0, 0, 0, 0, -1).GetTime(), 0);
    EXPECT_EQ(CTime().GetTime(), 0);
}

TEST_F(TimeTest, ArithmeticOrderAndFormat)
{
    CTime a(2001, 2, 3, 4, 5, 6);
    CTime b = a + CTimeSpan(1, 2, 3, 4);
    EXPECT_EQ((b - a).GetTotalSeconds(), 93784);
    EXPECT_EQ((b - a).GetDays(), 1);
    EXPECT_EQ((b - a).GetHours(), 2);
    EXPECT_EQ((b - a).GetMinutes(), 3);
    EXPECT_EQ((b - a).GetSeconds(), 4);
    EXPECT_GT(b - a, CTimeSpan(0, 0, 0, 2));
    EXPECT_LT(a, b);
    EXPECT_EQ(b - CTimeSpan(93784), a);
    EXPECT_EQ(a.Format(u"%Y-%m-%d %H:%M:%S"), u"2001-02-03 04:05:06");
    EXPECT_EQ(a.FormatGmt(u"%H:%M"), u"04:05");
    EXPECT_GT(CTime::GetCurrentTime().GetTime(), a.GetTime());
}

} // namespace
