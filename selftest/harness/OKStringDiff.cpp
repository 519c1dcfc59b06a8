/*
 * Compares two texts character by character and, at a mismatch, reads the whole line of each and
 * offers the pair to the allowed differences. DiffStringContents drives two StringCompareData
 * cursors; _FormatDiffAndSkipToNextLine saves their state and calls CheckForMatch on the entries
 * of the list, which may read on through GetNextLine or put a text back. The entries tried on a
 * pair share those cursors and saved states, so one that fails has to undo its reading.
 * AssertStringContentsEqual turns a false result into a test failure.
 */
#include "selftest/harness/OKStringDiff.h"

#include "Publish/DetectionSettings.h"
#include "revozodod/NumberText.h"

#include <cmath>

namespace KestoUnitTests {

// ---------------------------------------------------------------------------
// Line readers

void StringCompareData::SaveStateAndReadNextDiffLine(bool save)
{
    // The position is copied before anything moves, because reading a line end overwrites line
    // start and number; GetDiffLineNum answers from this copy later.
    const StringCompareDataBase before = *this;
    const std::size_t end = m_text->size();
    const std::size_t lineStart = m_lineStartOffset;
    bool consumed = false;
    while (m_cursorOffset < end) {
        const char c = (*m_text)[m_cursorOffset++];
        if (c == '\n') {
            consumed = true;
            break;
        }
        // CR LF is taken as one line end; otherwise the LF left behind would be read as a further,
        // empty line.
        if (c == '\r') {
            if (m_cursorOffset < end && (*m_text)[m_cursorOffset] == '\n')
                ++m_cursorOffset;
            consumed = true;
            break;
        }
    }
    // An unfinished last line is not counted.
    if (consumed) {
        m_lineStartOffset = m_cursorOffset;
        ++m_lineNumber;
    }
    // The line is cut from its start, not from the cursor, which may stand in mid-line: for "abX"
    // with the cursor at 2 the result is still "abX".
    m_currentLine = m_text->substr(lineStart, m_cursorOffset - lineStart);
    while (!m_currentLine.empty() && (m_currentLine.back() == '\n' || m_currentLine.back() == '\r'))
        m_currentLine.pop_back();
    if (save) {
        m_prevLineState = before;
        // The assignment keeps only the position members of the base class, so the text of the
        // line needs its own copy in m_savedLine.
        m_currentLineState = *this;
        m_savedLine = m_currentLine;
    }
}

bool StringCompareData::GetNextLine()
{
    if (AtEnd())
        return false;
    // Nothing is saved here, so the diff line number and both restore points stay with the first
    // line of the pair, however many lines a difference reads.
    SaveStateAndReadNextDiffLine(false);
    return true;
}

void StringCompareData::RestoreStateToPrevLine()
{
    static_cast<StringCompareDataBase&>(*this) = m_prevLineState;
    // The saved cursor may stand in mid-line, where the mismatch was met; going to the line start
    // lets the whole line be compared again.
    m_cursorOffset = m_prevLineState.m_lineStartOffset;
}

void StringCompareData::RestoreStateToCurrentLine()
{
    static_cast<StringCompareDataBase&>(*this) = m_currentLineState;
    m_cursorOffset = m_currentLineState.m_lineStartOffset;
    // GetNextLine may have overwritten m_currentLine, and both the next difference tried and the
    // report need the text of the diff line.
    m_currentLine = m_savedLine;
}

// The cursor must be on a line end: the last branch steps over one character whatever it is, and
// the line number rises in any case.
void StringCompareData::ConsumeLineEnd()
{
    const std::size_t end = m_text->size();
    if (m_cursorOffset < end && (*m_text)[m_cursorOffset] == '\r') {
        ++m_cursorOffset;
        if (m_cursorOffset < end && (*m_text)[m_cursorOffset] == '\n')
            ++m_cursorOffset;
    } else if (m_cursorOffset < end) {
        ++m_cursorOffset;
    }
    m_lineStartOffset = m_cursorOffset;
    ++m_lineNumber;
}

// ---------------------------------------------------------------------------
// Allowed differences

OKStringDiff::OKStringDiff() = default;

// The one number is required of both texts, so kAnyLine frees both. Each list gets exactly one
// line, which is why RequireLines is not called.
OKStringDiff::OKStringDiff(const UTF8String& line1, const UTF8String& line2, unsigned long lineNum)
    : m_string1Lines{line1}, m_string2Lines{line2}, m_string1LineNum(lineNum), m_string2LineNum(lineNum)
{
}

OKStringDiff::OKStringDiff(const char* line1, const char* line2, unsigned long lineNum)
    : OKStringDiff(line1, line2, lineNum, lineNum)
{
}

OKStringDiff::OKStringDiff(const char* line1, const char* line2, unsigned long lineNum1, unsigned long lineNum2)
    : m_string1LineNum(lineNum1), m_string2LineNum(lineNum2)
{
    // Null is refused before the lists are filled from the pointers, hence the assignments in the
    // body instead of the initializer list.
    if (!line1 || !line2)
        ThrowTestFailure("FALSE", __FILE__, __LINE__, "OKStringDiff");
    m_string1Lines = {line1};
    m_string2Lines = {line2};
}

OKStringDiff::OKStringDiff(const UTF8String& line, WhichMissing which, unsigned long lineNum1,
                           unsigned long lineNum2)
    : m_string1LineNum(lineNum1), m_string2LineNum(lineNum2)
{
    Place({line}, which);
}

OKStringDiff::OKStringDiff(const char* line, WhichMissing which, unsigned long lineNum1, unsigned long lineNum2)
    : m_string1LineNum(lineNum1), m_string2LineNum(lineNum2)
{
    if (!line)
        ThrowTestFailure("FALSE", __FILE__, __LINE__, "OKStringDiff");
    Place({line}, which);
}

// One of the lists may be empty, which makes this a difference of lines missing from that text;
// only two empty lists are refused.
OKStringDiff::OKStringDiff(const std::vector<UTF8String>& lines1, const std::vector<UTF8String>& lines2,
                           unsigned long lineNum1, unsigned long lineNum2)
    : m_string1Lines(lines1), m_string2Lines(lines2), m_string1LineNum(lineNum1), m_string2LineNum(lineNum2)
{
    RequireLines();
}

OKStringDiff::OKStringDiff(const std::vector<UTF8String>& lines, WhichMissing which, unsigned long lineNum1,
                           unsigned long lineNum2)
    : m_string1LineNum(lineNum1), m_string2LineNum(lineNum2)
{
    Place(lines, which);
}

OKStringDiff::OKStringDiff(const std::vector<UTF8String>& lines1, const char* line2, unsigned long lineNum1,
                           unsigned long lineNum2)
    : m_string1Lines(lines1), m_string1LineNum(lineNum1), m_string2LineNum(lineNum2)
{
    if (!line2)
        ThrowTestFailure("FALSE", __FILE__, __LINE__, "OKStringDiff");
    m_string2Lines = {line2};
    RequireLines();
}

// The constant names the text that lacks the lines, so they go to the list of the other one. The
// list left empty tells DoCheckForMatch which text to put back.
void OKStringDiff::Place(std::vector<UTF8String> lines, WhichMissing which)
{
    if (which == kMissingFromString2)
        m_string1Lines = std::move(lines);
    else if (which == kMissingFromString1)
        m_string2Lines = std::move(lines);
    else
        ThrowTestFailure("FALSE", __FILE__, __LINE__, "OKStringDiff");
    RequireLines();
}

// A difference made from lines must have one: its matching starts from the first.
void OKStringDiff::RequireLines() const
{
    if (m_string1Lines.empty() && m_string2Lines.empty())
        ThrowTestFailure("FALSE", __FILE__, __LINE__, "OKStringDiff");
}

// Line numbers are tested first, so DoCheckForMatch, which may move the cursors, runs only on
// pairs at the wanted lines.
bool OKStringDiff::CheckForMatch(IStringCompareData& string1, IStringCompareData& string2) const
{
    return CheckForLineMatch(string1, string2) && DoCheckForMatch(string1, string2);
}

bool OKStringDiff::CheckForLineMatch(IStringCompareData& string1, IStringCompareData& string2) const
{
    if (m_string1LineNum != kAnyLine && string1.GetDiffLineNum() != m_string1LineNum)
        return false;
    if (m_string2LineNum == kAnyLine)
        return true;
    return string2.GetDiffLineNum() == m_string2LineNum;
}

// The first line of each list is compared with the diff lines already read, so a failure there has
// nothing to undo. Later lines are fetched with GetNextLine, and a failure among them goes through
// miss.
bool OKStringDiff::DoCheckForMatch(IStringCompareData& string1, IStringCompareData& string2) const
{
    // A default-made difference holds no lines and covers nothing; without this test the code
    // below would index an empty list.
    if (m_string1Lines.empty() && m_string2Lines.empty())
        return false;
    if (m_string1Lines.empty()) {
        if (m_string2Lines[0] != string2.m_currentLine)
            return false;
    } else {
        if (m_string1Lines[0] != string1.m_currentLine)
            return false;
        if (!m_string2Lines.empty() && m_string2Lines[0] != string2.m_currentLine)
            return false;
    }
    auto miss = [&] {
        string1.RestoreStateToCurrentLine();
        string2.RestoreStateToCurrentLine();
        return false;
    };
    const std::size_t both = std::min(m_string1Lines.size(), m_string2Lines.size());
    for (std::size_t i = 1; i < both; ++i) {
        // When only string 2 has run out, string 1 has already moved on by a line; miss puts both
        // back.
        if (!string1.GetNextLine() || !string2.GetNextLine())
            return miss();
        if (m_string1Lines[i] != string1.m_currentLine || m_string2Lines[i] != string2.m_currentLine)
            return miss();
    }
    // The first line of each list was matched above.
    const std::size_t rest = std::max<std::size_t>(both, 1);
    // With lists of 3 and 1 lines, rest is 1 and string 1 must supply two more. With 0 and 3
    // lines, both is 0 but rest is still 1, so the first line of string 2 is not asked for twice.
    for (std::size_t i = rest; i < m_string1Lines.size(); ++i)
        if (!string1.GetNextLine() || m_string1Lines[i] != string1.m_currentLine)
            return miss();
    for (std::size_t i = rest; i < m_string2Lines.size(); ++i)
        if (!string2.GetNextLine() || m_string2Lines[i] != string2.m_currentLine)
            return miss();
    // The text that lacks the lines keeps its diff line for what follows.
    if (m_string1Lines.empty())
        string1.RestoreStateToPrevLine();
    else if (m_string2Lines.empty())
        string2.RestoreStateToPrevLine();
    return true;
}

namespace {

// The attribute ` name="` from the start of the line: the offsets of the
// blank, of the value and of the closing quotation mark; false when absent.
bool FindAttribute(const UTF8String& line, const UTF8String& name, std::size_t& blank, std::size_t& value,
                   std::size_t& close)
{
    // The leading blank keeps the name id from being found inside grid.
    blank = line.find(" " + name + "=\"");
    if (blank == UTF8String::npos)
        return false;
    // The 3 covers the blank, the equals sign and the opening quotation mark. For the name id in
    // the line x id="7" the blank is at 1, the value at 1 + 2 + 3 = 6 and the closing mark at 7.
    value = blank + name.size() + 3;
    close = line.find('"', value);
    return close != UTF8String::npos;
}

} // namespace

bool OKStringDiff::ReplaceAttribute(UTF8String& line, const UTF8String& name, const UTF8String& value,
                                    const UTF8String* oldValue)
{
    std::size_t blank, start, close;
    if (!FindAttribute(line, name, blank, start, close))
        return false;
    if (oldValue && line.compare(start, close - start, *oldValue) != 0)
        return false;
    // The value is written as given, without any XML escaping.
    line.replace(start, close - start, value);
    return true;
}

bool OKStringDiff::RemoveAttribute(UTF8String& line, const UTF8String& name, const UTF8String* value)
{
    std::size_t blank, start, close;
    if (!FindAttribute(line, name, blank, start, close))
        return false;
    if (value && line.compare(start, close - start, *value) != 0)
        return false;
    // The blank before the attribute goes with it, so x id="7" y="8" becomes x y="8" with a single
    // blank.
    line.erase(blank, close + 1 - blank);
    return true;
}

bool OKStringDiff::InsertAttribute(UTF8String& line, const UTF8String& name, const UTF8String& value,
                                   const UTF8String* beforeName)
{
    std::size_t at;
    if (beforeName) {
        at = line.find(" " + *beforeName + "=\"");
        if (at == UTF8String::npos)
            return false;
    } else {
        // Without an anchor the attribute goes to the end of the first tag. Stepping back over
        // blanks and the slash turns x /> into x id="7" /> and keeps the closing as it was.
        at = line.find('>');
        if (at == UTF8String::npos)
            return false;
        while (at > 0 && (line[at - 1] == '\t' || line[at - 1] == '\n' || line[at - 1] == '\r' ||
                          line[at - 1] == ' ' || line[at - 1] == '/'))
            --at;
        if (at == 0)
            return false;
    }
    line.insert(at, " " + name + "=\"" + value + "\"");
    return true;
}

namespace {

// The line begins with the prefix and ends with the suffix, apart.
bool HasFrame(const UTF8String& line, const UTF8String& prefix, const UTF8String& suffix)
{
    // The size test stops prefix and suffix from sharing characters: "abc" does not have the frame
    // "ab" and "bc". It also keeps the subtraction below from wrapping.
    return line.size() >= prefix.size() + suffix.size() && line.compare(0, prefix.size(), prefix) == 0 &&
           line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// No separator is set, which means one number. For each further number a separator goes into
// m_string1Lines and a tolerance into m_tolerances.
NumbersVaryOKStringDiff::NumbersVaryOKStringDiff(const UTF8String& prefix, const UTF8String& suffix, double tolerance)
    : m_prefix(prefix), m_suffix(suffix), m_tolerances{tolerance}
{
}

bool NumbersVaryOKStringDiff::DoCheckForMatch(IStringCompareData& string1, IStringCompareData& string2) const
{
    // One tolerance per number: a list short of one is the test's own fault.
    if (m_tolerances.size() < m_string1Lines.size() + 1)
        ThrowTestFailure("FALSE", __FILE__, __LINE__, "DoCheckForMatch");
    const UTF8String& a = string1.m_currentLine;
    const UTF8String& b = string2.m_currentLine;
    if (!HasFrame(a, m_prefix, m_suffix) || !HasFrame(b, m_prefix, m_suffix))
        return false;
    // With prefix "x=", suffix ";" and separator ",", the line "x=1,2;" has its numbers between 2
    // and 5; the separator at 3 yields "1", and the rest from 4 yields "2".
    std::size_t posA = m_prefix.size(), posB = m_prefix.size();
    const std::size_t endA = a.size() - m_suffix.size(), endB = b.size() - m_suffix.size();
    std::vector<std::pair<UTF8String, UTF8String>> numbers;
    for (const UTF8String& separator : m_string1Lines) {
        const std::size_t sa = a.find(separator, posA), sb = b.find(separator, posB);
        if (sa == UTF8String::npos || sb == UTF8String::npos || sa > endA || sb > endB)
            return false;
        numbers.emplace_back(a.substr(posA, sa - posA), b.substr(posB, sb - posB));
        posA = sa + separator.size();
        posB = sb + separator.size();
    }
    // A separator that starts before the suffix can still reach into it; the subtraction in the
    // next step would then wrap.
    if (posA > endA || posB > endB)
        return false;
    numbers.emplace_back(a.substr(posA, endA - posA), b.substr(posB, endB - posB));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        double x = 0, y = 0;
        if (!revozodod::utility::StringToNumber(revozodod::utility::UTF8to16(numbers[i].first), x,
                                                revozodod::utility::kAllowBlanks) ||
            !revozodod::utility::StringToNumber(revozodod::utility::UTF8to16(numbers[i].second), y,
                                                revozodod::utility::kAllowBlanks))
            return false;
        // The limit itself is allowed. The negated form also refuses a NaN, which a plain
        // greater-than test would let through.
        if (!(std::fabs(x - y) <= m_tolerances[i]))
            return false;
    }
    return true;
}

VersionInfoOKStringDiff::VersionInfoOKStringDiff() : m_prefix("    <VersionInfo>"), m_suffix("</VersionInfo>") {}

// Only the text of string 1 is parsed and written out anew, and the result must equal the line of
// string 2 exactly, so the two texts cannot be swapped.
bool VersionInfoOKStringDiff::DoCheckForMatch(IStringCompareData& string1, IStringCompareData& string2) const
{
    const UTF8String& a = string1.m_currentLine;
    const UTF8String& b = string2.m_currentLine;
    const std::size_t frame = m_prefix.size() + m_suffix.size();
    if (!HasFrame(a, m_prefix, m_suffix) || !HasFrame(b, m_prefix, m_suffix))
        return false;
    CVersionInfoList list;
    list.InitializeFromProfileString(CString::FromUtf8(a.substr(m_prefix.size(), a.size() - frame)));
    return m_prefix + list.GenerateProfileString().ToUtf8() + m_suffix == b;
}

OKStringDiffVector::~OKStringDiffVector()
{
    Clear();
}

void OKStringDiffVector::Clear()
{
    // Entries must come from new and stand in the list once, since each is deleted here; a null
    // entry does no harm.
    for (OKStringDiff* diff : m_diffs)
        delete diff;
    m_diffs.clear();
}

// ---------------------------------------------------------------------------
// Comparing

namespace {

UTF8String DiffReport(const StringCompareData& string1, const StringCompareData& string2)
{
    return "Diff at line " + std::to_string(string1.GetDiffLineNum()) + ", " +
           std::to_string(string2.GetDiffLineNum()) + ":\n< " + string1.m_currentLine + "\n> " +
           string2.m_currentLine + "\n";
}

} // namespace

bool _FormatDiffAndSkipToNextLine(StringCompareData& string1, StringCompareData& string2, UTF8String& diffText,
                                  const OKStringDiffVector& okDiffs)
{
    string1.SaveStateAndReadNextDiffLine(true);
    string2.SaveStateAndReadNextDiffLine(true);
    // The first entry that matches ends the search, so order counts when several could cover a
    // pair. On success diffText stays as it was.
    for (const OKStringDiff* diff : okDiffs.m_diffs)
        if (diff && diff->CheckForMatch(string1, string2))
            return true;
    diffText = DiffReport(string1, string2);
    return false;
}

bool DiffStringContents(const UTF8String& str1, const UTF8String& str2, UTF8String& msg,
                        const OKStringDiffVector& okDiffs)
{
    if (str1 == str2)
        return true;
    // From here msg gains a line break even if all differences turn out to be allowed.
    msg += "\n";
    StringCompareData s1(str1), s2(str2);
    bool result = true;
    int reported = 0;
    constexpr int kMaxReports = 100;
    auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
    while (!s1.AtEnd() && !s2.AtEnd()) {
        const char a = s1.Current(), b = s2.Current();
        // Equal line ends are left to the next branch, because stepping over them singly would not
        // advance the line number.
        if (a == b && !isLineEnd(a)) {
            s1.StepOn();
            s2.StepOn();
        } else if (isLineEnd(a) && isLineEnd(b)) {
            s1.ConsumeLineEnd();
            s2.ConsumeLineEnd();
        } else {
            UTF8String diffText;
            if (_FormatDiffAndSkipToNextLine(s1, s2, diffText, okDiffs))
                continue;
            // The first 100 uncovered pairs are shown; the next one adds only this note and ends
            // the comparison.
            if (++reported > kMaxReports) {
                msg += "\nMore than " + std::to_string(kMaxReports) + " diffs found, no more will be shown.\n";
                return false;
            }
            result = false;
            msg += diffText;
        }
    }
    if (s1.AtEnd() && s2.AtEnd())
        return result;
    // One text has run out: the rest of the other must be covered.
    const bool firstLonger = !s1.AtEnd();
    StringCompareData& longer = firstLonger ? s1 : s2;
    while (!longer.AtEnd()) {
        const std::size_t before = longer.m_cursorOffset;
        UTF8String diffText;
        bool covered = _FormatDiffAndSkipToNextLine(s1, s2, diffText, okDiffs);
        // A difference that keeps the longer text where it was would cover
        // the same line for ever: the line counts as not covered.
        if (covered && longer.m_cursorOffset <= before) {
            covered = false;
            s1.RestoreStateToCurrentLine();
            s2.RestoreStateToCurrentLine();
            // The call reported success and left diffText empty, so the report is made here, after
            // the diff lines are restored.
            diffText = DiffReport(s1, s2);
        }
        if (!covered) {
            msg += firstLonger ? "\nString 1 ended early:\n" : "\nString 2 ended early:\n";
            msg += diffText + "\n";
            return false;
        }
    }
    // The remainder was covered, but a pair reported in the main loop still makes the result
    // false.
    return result;
}

void AssertStringContentsEqual(const UTF8String& str1, const UTF8String& str2, const UTF8String& msg,
                               const OKStringDiffVector& okDiffs)
{
    UTF8String report = msg;
    if (!DiffStringContents(str1, str2, report, okDiffs)) {
        // The failure carries the file and line of this function, not of its caller, so msg has to
        // tell which comparison failed.
        const UTF8String text = "DiffStringContents(str1, str2, msg, okDiffs) : " + report;
        ThrowTestFailure(text.c_str(), __FILE__, __LINE__, "AssertStringContentsEqual");
    }
}

} // namespace KestoUnitTests
