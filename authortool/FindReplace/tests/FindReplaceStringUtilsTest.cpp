// The string utilities of find and replace: matching with the three
// options, regular expressions through the script host (its runaway check
// included), lines and columns.
#include <gtest/gtest.h>

#include "FindReplace/FindReplaceModels.h"

#include "FindReplace/FindReplaceStringUtils.h"
#include "JavaScript/Interp/JSInterp.h"
#include "Utility/MasterHandlers.h"

namespace {

namespace strings = kestoauth::FindReplaceStringUtils;

class StringUtilsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { JSInterp::CreateInstance(); }
};

struct Match {
    bool found;
    int start;
    int end;
    bool operator==(const Match& o) const { return found == o.found && (!found || (start == o.start && end == o.end)); }
};

std::ostream& operator<<(std::ostream& out, const Match& m)
{
    return m.found ? out << "[" << m.start << "," << m.end << ")" : out << "none";
}

Match Find(const char16_t* text, const char16_t* pattern, bool matchCase, bool wholeWord, bool wildcard, int from = 0)
{
    int start = from, end = -7;
    const bool found = strings::MatchString(CString(text), CString(pattern), matchCase, wholeWord, wildcard, start, end);
    if (!found) {
        EXPECT_EQ(start, from) << "a failed search leaves its position";
        EXPECT_EQ(end, -7);
    }
    return Match{found, start, end};
}

TEST_F(StringUtilsTest, MatchStringWithItsOptions)
{
    const struct {
        const char16_t* text;
        const char16_t* pattern;
        bool matchCase, wholeWord, wildcard;
        int from;
        Match expected;
    } cases[] = {
        {u"a+b", u"b", true, true, false, 0, {true, 2, 3}},
        {u"ab", u"b", true, true, false, 0, {false, 0, 0}},
        {u"ab b", u"b", true, true, false, 0, {true, 3, 4}},
        {u"xfOo", u"Foo", false, false, false, 0, {true, 1, 4}},
        {u"xfOo", u"Foo", true, false, false, 0, {false, 0, 0}},
        {u"abc", u"a.c", true, false, true, 0, {true, 0, 3}},
        {u"abc", u"A.C", false, false, true, 0, {true, 0, 3}},
        {u"abc", u"A.C", true, false, true, 0, {false, 0, 0}},
        // A CR LF of the pattern finds a lone CR.
        {u"one\rtwo", u"e\r\nt", true, false, false, 0, {true, 2, 5}},
        // An expression that can match nothing ends; one that matches
        // nothing first still finds what follows.
        {u"abc", u"x*", true, false, true, 0, {false, 0, 0}},
        {u"abc", u"b*", true, false, true, 0, {true, 1, 2}},
        // The pattern is the expression's source: no script runs.
        {u"xa/g;1;/y", u"a/g;1;/", true, false, true, 0, {true, 1, 8}},
        {u"abc", u"(", true, false, true, 0, {false, 0, 0}},
        // From a start; at or past the end nothing is found.
        {u"ab ab", u"ab", true, false, false, 1, {true, 3, 5}},
        {u"ab", u"ab", true, false, false, 2, {false, 0, 0}},
        {u"", u"a", true, false, false, 0, {false, 0, 0}},
        {u"abc", u"", true, false, false, 0, {false, 0, 0}},
        // Whole words with a regular expression go on one further.
        {u"ab b", u"b", true, true, true, 0, {true, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8() + " / " + CString(c.pattern).ToUtf8());
        EXPECT_EQ(Find(c.text, c.pattern, c.matchCase, c.wholeWord, c.wildcard, c.from), c.expected);
    }
}

// A pattern that backtracks for ever is stopped by the runaway check (no
// one asked: the time limit of a quiet run) and reported as stopped.
TEST_F(StringUtilsTest, ARunawayExpressionIsStopped)
{
    JSInterp* host = JSInterp::GetInstance();
    host->SetQuietMode(true);
    host->SetQuietHardLimit(200);
    JSInterp::SetWatchdogPeriod(20);
    int start = 0, end = 0;
    strings::PatternOutcome outcome = strings::PatternOutcome::kSearched;
    const CString text(u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!");
    EXPECT_FALSE(strings::MatchString(text, CString(u"(a+)+$"), true, false, true, start, end, &outcome));
    EXPECT_EQ(outcome, strings::PatternOutcome::kStopped);
    // The next search runs normally.
    EXPECT_TRUE(strings::MatchString(text, CString(u"a+!"), true, false, true, start, end, &outcome));
    EXPECT_EQ(outcome, strings::PatternOutcome::kSearched);
    host->SetQuietHardLimit(std::nullopt);
    host->SetQuietMode(false);
}

// A user's search with a pattern that backtracks without end (the search
// dialogs' case: someone to ask, the runaway question after its limit) is
// stopped at the pattern search limit without asking: every text searched
// would otherwise hold the program until the question and ask it again.
TEST_F(StringUtilsTest, AUsersRunawayExpressionIsStoppedWithoutAQuestion)
{
    struct Questions : kestoprocore::alerts::AlertHandler {
        Questions() : previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
        ~Questions() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
        int ShowAlert(const std::u16string&, const std::u16string&, unsigned) override
        {
            ++asked;
            return alertstyle::kAnswerNo;
        }
        kestoprocore::alerts::AlertHandler* previous;
        int asked = 0;
    } questions;
    JSInterp* host = JSInterp::GetInstance();
    const uint32_t runaway = host->GetRunawayTimeLimit();
    // The engine looks at the clock once in 300 ms: the first look of a
    // search past its limit stops it, before the question's time.
    host->SetRunawayTimeLimit(1000);
    JSInterp::SetPatternSearchLimit(100);
    JSInterp::SetWatchdogPeriod(300);
    const CString text(u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!");
    for (const char16_t* pattern : {u"(a+)+$", u"^(a?){40}a{40}$", u"(.*a){20}$"}) {
        SCOPED_TRACE(CString(pattern).ToUtf8());
        int start = 0, end = 0;
        strings::PatternOutcome outcome = strings::PatternOutcome::kSearched;
        EXPECT_FALSE(strings::MatchString(text, CString(pattern), true, false, true, start, end, &outcome));
        EXPECT_EQ(outcome, strings::PatternOutcome::kStopped);
    }
    EXPECT_EQ(questions.asked, 0);
    // A search that ends in time finds as always.
    int start = 0, end = 0;
    strings::PatternOutcome outcome = strings::PatternOutcome::kStopped;
    EXPECT_TRUE(strings::MatchString(text, CString(u"a+!"), true, false, true, start, end, &outcome));
    EXPECT_EQ(outcome, strings::PatternOutcome::kSearched);
    JSInterp::SetPatternSearchLimit(JSInterp::kPatternSearchLimitMs);
    JSInterp::SetWatchdogPeriod(250);
    host->SetRunawayTimeLimit(runaway);
}

TEST_F(StringUtilsTest, LinesAndColumns)
{
    const CString text(u"a\nbc\r\nd");
    const struct {
        int index;
        bool ok;
        int line, column;
    } cases[] = {{0, true, 0, 0}, {1, true, 0, 1}, {2, true, 1, 0}, {4, true, 1, 2},
                 {6, true, 2, 0}, {7, true, 2, 1}, {8, false, 0, 0}, {-1, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        int line = -1, column = -1;
        EXPECT_EQ(strings::GetLineAndIndexForRawIndex(text, c.index, &line, &column), c.ok);
        if (c.ok) {
            EXPECT_EQ(line, c.line);
            EXPECT_EQ(column, c.column);
            EXPECT_EQ(strings::GetRawIndexForLineAndIndex(text, line, column), c.index);
        }
    }
    // Past the last line the start of the last line is used.
    EXPECT_EQ(strings::GetRawIndexForLineAndIndex(text, 9, 1), 7);
    EXPECT_EQ(strings::GetLine(CString(u"a\nb"), 1), CString(u"b"));
    EXPECT_EQ(strings::GetLine(CString(u"a\nb"), 2), CString());
    EXPECT_EQ(strings::GetLine(text, 1), CString(u"bc"));
    CString row(u"a\tb\r\nc");
    strings::ReplaceControlCharacter(row);
    EXPECT_EQ(row, CString(u"a b  c"));
    EXPECT_EQ(strings::RowText(CString(u"0123456789\n0123456789abcde"), 20), CString(u"0123456789 012345678"));
}

// The code header's histories: newest first, each text once (case counts),
// at most ten; an empty find text is not kept, an empty replace text is.
TEST(FindReplaceCodeHistories, NewestFirstEachTextOnceTenAtMostAndAnEmptyReplaceKept)
{
    kestoauth::FindReplaceCodeHeaderModel model;
    for (int i = 1; i <= 11; ++i) {
        model.SetFindString(CString(std::u16string(u"find") + char16_t(u'a' + i - 1)));
        model.UpdateFindHistory();
    }
    ASSERT_EQ(model.m_findHistoryList.size(), 10u) << "the ten newest";
    EXPECT_EQ(model.m_findHistoryList.front(), CString(u"findk"));
    EXPECT_EQ(model.m_findHistoryList.back(), CString(u"findb"));
    model.SetFindString(CString(u"findf"));
    model.UpdateFindHistory();
    EXPECT_EQ(model.m_findHistoryList.front(), CString(u"findf"));
    EXPECT_EQ(model.m_findHistoryList.size(), 10u) << "a text given again moves to the front";
    model.SetFindString(CString());
    model.UpdateFindHistory();
    EXPECT_EQ(model.m_findHistoryList.front(), CString(u"findf")) << "an empty find text adds nothing";

    for (const char16_t* text : {u"Abc", u"abc", u"", u"x", u""}) {
        model.SetReplaceString(CString(text));
        model.UpdateReplaceHistory();
    }
    const std::vector<CString> expected{CString(u""), CString(u"x"), CString(u"abc"), CString(u"Abc")};
    EXPECT_EQ(model.m_replaceHistoryList, expected) << "an empty replace text stands once, first; case counts";
}

// Choosing the colour or the library name shown again is no change: the
// search is not restarted.
TEST(FindReplaceHeaderModels, ChoosingTheValueShownAgainIsNoChange)
{
    kestoauth::FindReplaceColorHeaderModel colors;
    colors.SetFindColor(0xFF112233u);
    colors.SetReplaceColor(0xFF445566u);
    // The processor time is never negative: a stamp overwrites -1.
    colors.m_changeStamp = -1;
    colors.SetFindColor(0xFF112233u);
    colors.SetReplaceColor(0xFF445566u);
    EXPECT_EQ(colors.m_changeStamp, -1);
    colors.SetReplaceColor(0xFF000000u);
    EXPECT_NE(colors.m_changeStamp, -1);

    kestoauth::FindReplaceSymbolHeaderModel names;
    names.SelectSearchName(CString(u"Ball"));
    names.SelectReplaceName(CString(u"Box"));
    names.m_changeStamp = -1;
    names.SelectSearchName(CString(u"Ball"));
    names.SelectReplaceName(CString(u"Box"));
    EXPECT_EQ(names.m_changeStamp, -1);
    names.SelectSearchName(CString(u"Box"));
    EXPECT_NE(names.m_changeStamp, -1);
}

}  // namespace
