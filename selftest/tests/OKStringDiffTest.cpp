/*
 * Checks the line-by-line text comparison DiffStringContents and the list of allowed differences
 * it consults. A test fills an OKStringDiffVector with entries, compares two texts and looks at
 * the verdict, and in the main table also at the exact report appended to the message.
 * Table-driven tests run their rows through one loop, so a new case is a new row. Other tests
 * cover the limit on reports, the failures thrown for malformed entries and unequal texts, the
 * attribute edits on a tag line, and the version list line.
 */
#include "selftest/harness/OKStringDiff.h"

#include "Publish/DetectionSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace KestoUnitTests;

namespace {

constexpr unsigned long kAny = OKStringDiff::kAnyLine;

// Puts a carriage return before each line feed without looking at what stands there already, so
// text with CRLF line ends would come out with two carriage returns. The caller passes bare line
// feeds.
std::string CRLF(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

// The message starts as "heading". Identical texts leave it untouched, while texts that differ in
// some way get a line break after it even when the verdict is equal. That is why the first row
// expects "heading" and the other equal rows "heading\n".
TEST(OKStringDiffTest, TextsWithTheirAllowedDifferences)
{
    using Fill = std::function<void(OKStringDiffVector&)>;
    // An empty Fill stands for a row without allowed differences. The loop has to test for it,
    // since calling an empty std::function throws std::bad_function_call.
    struct Row {
        const char* what;
        std::string str1, str2;
        Fill fill;
        bool equal;
        std::string msg;
    };
    // line1 is the fourth line, counted from 1 as in the entries and reports below.
    const std::string lines = "this is it\nthat is it\nwhat is what\nline1\nfoo foo\nblah\n\n\n";
    std::string changed = CRLF(lines);
    // The copy has CRLF line ends too, so rows using it also show that line ends alone are not
    // reported. The text must contain line1: otherwise find gives npos and replace throws
    // std::out_of_range.
    changed.replace(changed.find("line1"), 5, "line2");
    const Row rows[] = {
        {"equal", "a\nb\n", "a\nb\n", {}, true, "heading"},
        {"line ends only", "a\nb\r\nc\rd", "a\r\nb\nc\nd", {}, true, "heading\n"},
        // The number of line ends counts: the pair of line 2, then string 2 has
        // run out (its unfinished line read again).
        {"line ends count", "a\n\nb", "a\nb", {}, false,
         "heading\nDiff at line 2, 2:\n< \n> b\n\nString 1 ended early:\nDiff at line 3, 2:\n< b\n> b\n\n"},
        {"one replaced line", lines, changed, [](OKStringDiffVector& v) { v.m_diffs.push_back(new OKStringDiff("line1", "line2", 4)); }, true,
         "heading\n"},
        {"uncovered", lines, changed, {}, false, "heading\nDiff at line 4, 4:\n< line1\n> line2\n"},
        {"at another line only", lines, changed,
         [](OKStringDiffVector& v) { v.m_diffs.push_back(new OKStringDiff("line1", "line2", 3)); }, false,
         "heading\nDiff at line 4, 4:\n< line1\n> line2\n"},
        {"string 2 ran out", "good\nbad\nugly\none more\ntwo more\n", "good\nbad\nugly\n",
         [](OKStringDiffVector& v) {
             v.m_diffs.push_back(new OKStringDiff("one more", OKStringDiff::kMissingFromString2, 4, 4));
             v.m_diffs.push_back(new OKStringDiff("two more", OKStringDiff::kMissingFromString2, 5, 4));
         },
         true, "heading\n"},
        {"three kinds", "good\nugly\none more\ntwo more\n\n", "good\nugly bad\nugly\nwhat more\n\n",
         [](OKStringDiffVector& v) {
             v.m_diffs.push_back(new OKStringDiff("ugly bad", OKStringDiff::kMissingFromString1, 2, 2));
             v.m_diffs.push_back(new OKStringDiff("one more", "what more", 3, 4));
             // Skipping a line of string 1 closes the gap, so the empty fifth lines meet again.
             v.m_diffs.push_back(new OKStringDiff("two more", OKStringDiff::kMissingFromString2, 4, 5));
         },
         true, "heading\n"},
        // The first entry reads ahead and misses: the next ones see the same lines.
        {"a miss after reading ahead restores", "a\nx\ny\n", "a\nX\nY\n",
         [](OKStringDiffVector& v) {
             v.m_diffs.push_back(new OKStringDiff({"x", "y"}, {"X", "Q"}, kAny, kAny));
             v.m_diffs.push_back(new OKStringDiff("x", "X", kAny, kAny));
             v.m_diffs.push_back(new OKStringDiff("y", "Y", kAny, kAny));
         },
         true, "heading\n"},
        {"several lines for several", "a\nx\ny\nz\n", "a\nX\nY\nz\n",
         [](OKStringDiffVector& v) { v.m_diffs.push_back(new OKStringDiff({"x", "y"}, {"X", "Y"}, 2, 2)); }, true,
         "heading\n"},
        {"two lines for one", "a\nx\ny\nz\n", "a\nXY\nz\n",
         [](OKStringDiffVector& v) { v.m_diffs.push_back(new OKStringDiff({"x", "y"}, "XY", 2, 2)); }, true,
         "heading\n"},
        {"string 2 ended early", "a\nb\n", "a\nb\nc\n", {}, false,
         "heading\n\nString 2 ended early:\nDiff at line 3, 3:\n< \n> c\n\n"},
        {"string 2's extra line allowed", "a\nb\n", "a\nb\nc\n",
         [](OKStringDiffVector& v) { v.m_diffs.push_back(new OKStringDiff("c", OKStringDiff::kMissingFromString1, 3, 3)); },
         true, "heading\n"},
        {"string 1 ended early", "a\nb\nc\nd\n", "a\nb\n",
         [](OKStringDiffVector& v) { v.m_diffs.push_back(new OKStringDiff("c", OKStringDiff::kMissingFromString2, 3, 3)); },
         false, "heading\n\nString 1 ended early:\nDiff at line 4, 3:\n< d\n> \n\n"},
        // An entry that would cover the ended text's empty line for ever.
        {"no progress is no cover", "a\n", "a\nb\n",
         [](OKStringDiffVector& v) { v.m_diffs.push_back(new OKStringDiff("", OKStringDiff::kMissingFromString2, kAny, kAny)); },
         false, "heading\n\nString 2 ended early:\nDiff at line 2, 2:\n< \n> b\n\n"},
        {"numbers within", "<p x=\"3.5\"/>\n", "<p x=\"4.5\"/>\n",
         [](OKStringDiffVector& v) { v.m_diffs.push_back(new NumbersVaryOKStringDiff("<p x=\"", "\"/>", 1)); }, true,
         "heading\n"},
        {"numbers beyond", "<p x=\"3.5\"/>\n", "<p x=\"4.6\"/>\n",
         [](OKStringDiffVector& v) { v.m_diffs.push_back(new NumbersVaryOKStringDiff("<p x=\"", "\"/>", 1)); }, false,
         "heading\nDiff at line 1, 1:\n< <p x=\"3.5\"/>\n> <p x=\"4.6\"/>\n"},
        {"numbers without the prefix", "<q x=\"3.5\"/>\n", "<q x=\"3.6\"/>\n",
         [](OKStringDiffVector& v) { v.m_diffs.push_back(new NumbersVaryOKStringDiff("<p x=\"", "\"/>", 1)); }, false,
         "heading\nDiff at line 1, 1:\n< <q x=\"3.5\"/>\n> <q x=\"3.6\"/>\n"},
        {"two numbers, each its tolerance", "<p x=\"1\" y=\"10\"/>", "<p x=\"1.5\" y=\"12\"/>",
         [](OKStringDiffVector& v) {
             // The differences equal the tolerances exactly: 1 to 1.5 is 0.5, and 10 to 12 is 2.
             // The row thus fixes that the bound itself is still allowed, as 3.5 to 4.5 with
             // tolerance 1 does above.
             auto* d = new NumbersVaryOKStringDiff("<p x=\"", "\"/>", 0.5);
             // The text between the first and the second number. Each separator added here needs a
             // further tolerance, in the same order as the numbers.
             d->m_string1Lines.push_back("\" y=\"");
             d->m_tolerances.push_back(2);
             v.m_diffs.push_back(d);
         },
         true, "heading\n"},
        {"not a number", "<p x=\"1\"/>", "<p x=\"one\"/>",
         [](OKStringDiffVector& v) { v.m_diffs.push_back(new NumbersVaryOKStringDiff("<p x=\"", "\"/>", 5)); }, false,
         "heading\nDiff at line 1, 1:\n< <p x=\"1\"/>\n> <p x=\"one\"/>\n"},
    };
    for (const Row& row : rows) {
        // A new list for each row, so that entries of one row cannot cover a difference in the
        // next.
        OKStringDiffVector diffs;
        if (row.fill)
            row.fill(diffs);
        // DiffStringContents appends to the message, so it has to start afresh for the exact
        // comparison below.
        std::string msg = "heading";
        EXPECT_EQ(DiffStringContents(row.str1, row.str2, msg, diffs), row.equal) << row.what;
        EXPECT_EQ(msg, row.msg) << row.what;
    }
}

// 101 lines differ, one more than is reported, so the last pair must give the notice instead of a
// report.
TEST(OKStringDiffTest, ReportsStopAfterAHundred)
{
    std::string a, b;
    for (int i = 0; i < 101; ++i) {
        a += "a" + std::to_string(i) + "\n";
        b += "b" + std::to_string(i) + "\n";
    }
    OKStringDiffVector none;
    std::string msg;
    EXPECT_FALSE(DiffStringContents(a, b, msg, none));
    std::size_t reports = 0;
    // Going on from at + 1 finds the next report without counting the same one twice.
    for (std::size_t at = msg.find("Diff at line"); at != std::string::npos; at = msg.find("Diff at line", at + 1))
        ++reports;
    EXPECT_EQ(reports, 100u);
    EXPECT_NE(msg.find("Diff at line 100, 100:\n< a99\n> b99\n"), std::string::npos);
    const std::string notice = "\nMore than 100 diffs found, no more will be shown.\n";
    // The notice has to be the very end of the message, not just somewhere in it.
    EXPECT_EQ(msg.substr(msg.size() - notice.size()), notice);
    EXPECT_EQ(msg.find("a100"), std::string::npos);
}

// The first three entries are refused by their constructors; the fourth is built without complaint
// and fails when a comparison tries it.
TEST(OKStringDiffTest, FaultyDifferencesFailWhenMadeOrTried)
{
    // The failure count is shared with whatever ran earlier in the process, so the test checks the
    // increase and not the total.
    const int before = sFailureCount;
    // Gives the text of the TestFailure that make throws, or "no failure" if it returns normally.
    // Exceptions of other types pass through to the test framework.
    auto message = [](const std::function<void()>& make) -> std::string {
        try {
            make();
        } catch (const nubraunittesting::TestFailure& failure) {
            return revozodod::utility::UTF16to8(failure.Message());
        }
        return "no failure";
    };
    // rfind with position 0 can match at the start only, so a result of 0 means that the message
    // begins with this text.
    EXPECT_EQ(message([] { OKStringDiff d("x", static_cast<OKStringDiff::WhichMissing>(2), 1, 1); }).rfind("FALSE; file: ", 0), 0u);
    EXPECT_NE(message([] { OKStringDiff d(std::vector<std::string>{}, std::vector<std::string>{}, 1, 1); })
                  .find("; function: OKStringDiff"),
              std::string::npos);
    EXPECT_EQ(message([] { OKStringDiff d(std::vector<std::string>{}, OKStringDiff::kMissingFromString1, 1, 1); })
                  .rfind("FALSE", 0),
              0u);
    // A separator more than tolerances for the numbers.
    EXPECT_EQ(message([] {
                  OKStringDiffVector v;
                  auto* d = new NumbersVaryOKStringDiff("<", ">", 1);
                  d->m_string1Lines.push_back(",");
                  v.m_diffs.push_back(d);
                  std::string msg;
                  // The lines differ in the second number, for which the entry has a separator but
                  // no tolerance.
                  DiffStringContents("<1,2>", "<1,3>", msg, v);
              }).rfind("FALSE", 0),
              0u);
    // Each of the four faults adds exactly one to the count, although the exceptions were caught.
    EXPECT_EQ(sFailureCount, before + 4);
}

TEST(OKStringDiffTest, AssertingEqualityFailsWithTheReport)
{
    OKStringDiffVector none;
    // Must return without throwing, since only the line ends differ. An exception here would end
    // the test before the real check.
    AssertStringContentsEqual("a\r\n", "a\n", "x", none);
    try {
        AssertStringContentsEqual("a\nb\n", "a\nc\n", "Comparing: ", none);
        ADD_FAILURE() << "no failure";
    } catch (const nubraunittesting::TestFailure& failure) {
        const std::string text = revozodod::utility::UTF16to8(failure.Message());
        // The failure text starts with the failed expression, followed by the caller's heading and
        // the whole diff report, and then the place.
        EXPECT_EQ(text.rfind("DiffStringContents(str1, str2, msg, okDiffs) : Comparing: \nDiff at line 2, 2:\n< b\n> c\n; file: ", 0),
                  0u)
            << text;
        // 37 is the length of the expected ending: 12 characters for "; function: " and 25 for the
        // name.
        EXPECT_EQ(text.substr(text.size() - 37), "; function: AssertStringContentsEqual");
    }
}

// The edits return whether they changed the line, and a refused edit must leave it as it was.
TEST(OKStringDiffTest, AttributeRewrites)
{
    // Conditions and anchors are passed by address, so these values need names. A null pointer in
    // that place means no condition for replacing or removing, and the end of the tag for
    // inserting.
    const std::string t = "true", f = "false", deflate = "Deflate", size = "size";
    struct Row {
        std::function<bool(std::string&)> op;
        std::string line, after;
        bool changed;
    };
    // The refusals matter as much as the edits: another old value, a longer attribute name that
    // merely ends in the wanted one, a value without closing quote, a missing anchor, and text
    // without a tag name.
    const Row rows[] = {
        {[&](std::string& l) { return OKStringDiff::ReplaceAttribute(l, "compressed", f, &t); },
         "<swf compressed=\"true\" algorithm=\"Deflate\">", "<swf compressed=\"false\" algorithm=\"Deflate\">", true},
        {[&](std::string& l) { return OKStringDiff::ReplaceAttribute(l, "compressed", f, &t); },
         "<swf compressed=\"yes\">", "<swf compressed=\"yes\">", false},
        {[&](std::string& l) { return OKStringDiff::ReplaceAttribute(l, "compressed", f, nullptr); },
         "<swf xcompressed=\"true\">", "<swf xcompressed=\"true\">", false},
        {[&](std::string& l) { return OKStringDiff::ReplaceAttribute(l, "a", f, nullptr); }, "<x a=\"open>",
         "<x a=\"open>", false},
        {[&](std::string& l) { return OKStringDiff::RemoveAttribute(l, "algorithm", nullptr); },
         "<swf compressed=\"true\" algorithm=\"LZMA\">", "<swf compressed=\"true\">", true},
        {[&](std::string& l) { return OKStringDiff::RemoveAttribute(l, "algorithm", &deflate); },
         "<swf algorithm=\"LZMA\">", "<swf algorithm=\"LZMA\">", false},
        {[&](std::string& l) { return OKStringDiff::InsertAttribute(l, "v", t, nullptr); }, "<swf a=\"1\" />",
         "<swf a=\"1\" v=\"true\" />", true},
        {[&](std::string& l) { return OKStringDiff::InsertAttribute(l, "v", t, nullptr); }, "<swf>",
         "<swf v=\"true\">", true},
        {[&](std::string& l) { return OKStringDiff::InsertAttribute(l, "v", t, &size); }, "<swf a=\"1\" size=\"2\">",
         "<swf a=\"1\" v=\"true\" size=\"2\">", true},
        {[&](std::string& l) { return OKStringDiff::InsertAttribute(l, "v", t, &size); }, "<swf a=\"1\">",
         "<swf a=\"1\">", false},
        {[&](std::string& l) { return OKStringDiff::InsertAttribute(l, "v", t, nullptr); }, " />", " />", false},
        {[&](std::string& l) { return OKStringDiff::InsertAttribute(l, "v", t, nullptr); }, "no tag", "no tag", false},
    };
    for (const Row& row : rows) {
        // The operation edits in place and the row is const, so it works on a copy.
        std::string line = row.line;
        EXPECT_EQ(row.op(line), row.changed) << row.line;
        EXPECT_EQ(line, row.after) << row.line;
    }
}

// The allowed rewriting is what CVersionInfoList makes of the stored text, so the expected line is
// built with that class instead of being spelled out.
TEST(OKStringDiffTest, VersionInfoLineAsTheSettingsWriteIt)
{
    const std::string stored = "11,2,0,0;12,0,0,0;";
    CVersionInfoList list;
    list.InitializeFromProfileString(CString::FromUtf8(stored));
    const std::string written = "    <VersionInfo>" + list.GenerateProfileString().ToUtf8() + "</VersionInfo>";
    OKStringDiffVector diffs;
    diffs.m_diffs.push_back(new VersionInfoOKStringDiff);
    std::string msg;
    // The line "z" after the covered one shows that both texts move on by one line and the
    // comparison continues.
    EXPECT_TRUE(DiffStringContents("    <VersionInfo>" + stored + "</VersionInfo>\nz\n", written + "\nz\n", msg, diffs))
        << msg;
    // A list that is not the rewritten form of the stored one stays a difference, although the
    // line has the right tags and indentation.
    EXPECT_FALSE(DiffStringContents("    <VersionInfo>" + stored + "</VersionInfo>\n",
                                    "    <VersionInfo>9,9,9,9;</VersionInfo>\n", msg, diffs));
    EXPECT_FALSE(DiffStringContents("<VersionInfo>1</VersionInfo>\n", "<VersionInfo>2</VersionInfo>\n", msg, diffs));
}
