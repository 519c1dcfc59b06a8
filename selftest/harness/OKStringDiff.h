// Comparing generated text with an expected text line by line, allowing
// the differences a test describes in advance.
//
// Both texts are walked together in one forward pass; the style of line
// ends (CR, LF, CR LF) does not count. At any other mismatch the current
// line of each text becomes a diff line pair, and the allowed differences
// of the list are tried on it in order; one may consume further lines of
// either text. A pair that none covers is reported, and both texts go on
// with their next lines.
#pragma once

#include "selftest/harness/KestoUnitTests.h"

#include <climits>
#include <string>
#include <vector>

namespace KestoUnitTests {

// What an allowed difference sees of one of the two texts.
class IStringCompareData {
public:
    virtual ~IStringCompareData() = default;
    virtual unsigned long GetDiffLineNum() const = 0;
    virtual void RestoreStateToPrevLine() = 0;
    virtual void RestoreStateToCurrentLine() = 0;
    // Reads one further line into m_currentLine; false at the end of the text.
    virtual bool GetNextLine() = 0;

    UTF8String m_currentLine; // the line last read, without its line end
};

// A reading position (byte offsets from the start of the text).
class StringCompareDataBase {
public:
    virtual ~StringCompareDataBase() = default;

    std::size_t m_cursorOffset = 0;
    std::size_t m_lineStartOffset = 0;
    unsigned long m_lineNumber = 1;
};

class StringCompareData : public StringCompareDataBase, public IStringCompareData {
public:
    explicit StringCompareData(const UTF8String& text) : m_text(&text) {}

    // Reads the rest of the line the cursor is in (the whole line is
    // returned); with save it becomes the current diff line.
    void SaveStateAndReadNextDiffLine(bool save);
    bool GetNextLine() override;
    unsigned long GetDiffLineNum() const override { return m_prevLineState.m_lineNumber; }
    void RestoreStateToPrevLine() override;
    void RestoreStateToCurrentLine() override;

    bool AtEnd() const { return m_cursorOffset >= m_text->size(); }
    char Current() const { return (*m_text)[m_cursorOffset]; }
    void StepOn() { ++m_cursorOffset; }
    // Consumes one line end (LF, CR or CR LF) at the cursor and starts a new line.
    void ConsumeLineEnd();

    StringCompareDataBase m_prevLineState;
    StringCompareDataBase m_currentLineState;
    UTF8String m_savedLine;
    const UTF8String* m_text;
};

// An allowed difference: these lines of string 1 (the expected text) stand
// where those lines of string 2 stand, or lines present in one text only.
class OKStringDiff {
public:
    static constexpr unsigned long kAnyLine = ULONG_MAX;
    enum WhichMissing {
        kMissingFromString1 = 0, // the lines are in string 2 only
        kMissingFromString2 = 1, // the lines are in string 1 only
    };

    OKStringDiff();
    OKStringDiff(const UTF8String& line1, const UTF8String& line2, unsigned long lineNum);
    OKStringDiff(const char* line1, const char* line2, unsigned long lineNum);
    OKStringDiff(const char* line1, const char* line2, unsigned long lineNum1, unsigned long lineNum2);
    OKStringDiff(const UTF8String& line, WhichMissing which, unsigned long lineNum1, unsigned long lineNum2);
    OKStringDiff(const char* line, WhichMissing which, unsigned long lineNum1, unsigned long lineNum2);
    OKStringDiff(const std::vector<UTF8String>& lines1, const std::vector<UTF8String>& lines2, unsigned long lineNum1,
                 unsigned long lineNum2);
    OKStringDiff(const std::vector<UTF8String>& lines, WhichMissing which, unsigned long lineNum1,
                 unsigned long lineNum2);
    OKStringDiff(const std::vector<UTF8String>& lines1, const char* line2, unsigned long lineNum1,
                 unsigned long lineNum2);
    virtual ~OKStringDiff() = default;

    virtual bool CheckForMatch(IStringCompareData& string1, IStringCompareData& string2) const;
    virtual bool CheckForLineMatch(IStringCompareData& string1, IStringCompareData& string2) const;
    virtual bool DoCheckForMatch(IStringCompareData& string1, IStringCompareData& string2) const;

    // Rewriting XML lines: each answers whether it changed the line; a null
    // pointer is no condition (no anchor).
    static bool ReplaceAttribute(UTF8String& line, const UTF8String& name, const UTF8String& value,
                                 const UTF8String* oldValue);
    static bool RemoveAttribute(UTF8String& line, const UTF8String& name, const UTF8String* value);
    static bool InsertAttribute(UTF8String& line, const UTF8String& name, const UTF8String& value,
                                const UTF8String* beforeName);

    std::vector<UTF8String> m_string1Lines;
    std::vector<UTF8String> m_string2Lines;
    unsigned long m_string1LineNum = kAnyLine;
    unsigned long m_string2LineNum = kAnyLine;

private:
    void Place(std::vector<UTF8String> lines, WhichMissing which);
    void RequireLines() const;
};

// Lines that carry the same prefix and suffix around numbers that may
// differ by a tolerance each; m_string1Lines holds the separators between
// the numbers, m_tolerances one tolerance per number.
class NumbersVaryOKStringDiff : public OKStringDiff {
public:
    NumbersVaryOKStringDiff(const UTF8String& prefix, const UTF8String& suffix, double tolerance);
    bool DoCheckForMatch(IStringCompareData& string1, IStringCompareData& string2) const override;

    UTF8String m_prefix;
    UTF8String m_suffix;
    std::vector<double> m_tolerances;
};

// The detection settings' version line of string 1, as the settings write
// it back, stands for the line of string 2.
class VersionInfoOKStringDiff : public OKStringDiff {
public:
    VersionInfoOKStringDiff();
    bool DoCheckForMatch(IStringCompareData& string1, IStringCompareData& string2) const override;

    UTF8String m_prefix;
    UTF8String m_suffix;
};

// The allowed differences of a comparison, tried in order; owns them.
class OKStringDiffVector {
public:
    OKStringDiffVector() = default;
    OKStringDiffVector(const OKStringDiffVector&) = delete;
    OKStringDiffVector& operator=(const OKStringDiffVector&) = delete;
    virtual ~OKStringDiffVector();
    // Deletes every entry and empties the list.
    void Clear();

    std::vector<OKStringDiff*> m_diffs;
};

bool _FormatDiffAndSkipToNextLine(StringCompareData& string1, StringCompareData& string2, UTF8String& diffText,
                                  const OKStringDiffVector& okDiffs);
// True when the texts are equal up to the allowed differences; the report
// of what differs is appended to msg.
bool DiffStringContents(const UTF8String& str1, const UTF8String& str2, UTF8String& msg,
                        const OKStringDiffVector& okDiffs);
// Fails the test when DiffStringContents finds a difference; msg heads the
// failure's report.
void AssertStringContentsEqual(const UTF8String& str1, const UTF8String& str2, const UTF8String& msg,
                               const OKStringDiffVector& okDiffs);

} // namespace KestoUnitTests
