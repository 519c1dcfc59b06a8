/*
 * Scans UTF-16 text one code unit at a time, for the find engine and its results list. The line
 * and column functions count LFs from the start of the text on each call, so their cost grows with
 * the position asked for. MatchString compares plain patterns itself and hands wildcard patterns
 * to the function held in PatternSearchSlot; both routes then pass the same whole-word test, which
 * can send the search onward. Apart from that slot nothing is kept between calls, so a caller
 * continues a search by passing a new start.
 */
#include "FindReplace/FindReplaceStringUtils.h"

#include <cwctype>
#include <string>

namespace kestoauth::FindReplaceStringUtils {

namespace {

constexpr char16_t kLF = u'\n';
constexpr char16_t kCR = u'\r';

// The table of word delimiters, U+0000 among them.
constexpr char16_t kDelimiters[] = u"\r\t\n .,<>\"'`|+-=*/()[]{}&!@#%^:;?\\";

// Folding maps one unit to one unit, so a match that ignores case is as long as its pattern.
char16_t Fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    // Half of a surrogate pair is no character by itself, so it stays as it is and compares
    // exactly.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    // Beyond ASCII the result depends on the C locale in force.
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
}

// Does no bounds check: the caller ensures that at + pattern.size() stays within the text.
bool SameAt(const std::u16string& text, size_t at, const std::u16string& pattern, bool matchCase)
{
    for (size_t k = 0; k < pattern.size(); ++k) {
        const char16_t a = text[at + k], b = pattern[k];
        if (a != b && (matchCase || Fold(a) != Fold(b)))
            return false;
    }
    return true;
}

}  // namespace

bool IsWordDelimiter(char16_t c)
{
    // The loop below stops at the table's terminator, so it could never report U+0000.
    if (c == 0)
        return true;
    for (const char16_t* d = kDelimiters; *d; ++d)
        if (*d == c)
            return true;
    return false;
}

void ReplaceControlCharacter(CString& text)
{
    std::u16string s = text.Str();
    // One unit replaces one unit, so the length and all indexes stay valid; a CR LF becomes two
    // blanks.
    for (char16_t& c : s)
        if (c == 0 || c == kCR || c == kLF || c == u'\t')
            c = u' ';
    text = CString(std::move(s));
}

int GetRawIndexForLineAndIndex(const CString& text, int line, int column)
{
    const std::u16string& s = text.Str();
    size_t lineStart = 0;
    for (int l = 0; l < line; ++l) {
        const size_t lf = s.find(kLF, lineStart);
        if (lf == std::u16string::npos)
            break;
        lineStart = lf + 1;
    }
    return static_cast<int>(lineStart) + column;
}

bool GetLineAndIndexForRawIndex(const CString& text, int index, int* line, int* column)
{
    const std::u16string& s = text.Str();
    // The index just past the last character is accepted, so an exclusive match end can be
    // converted too.
    if (index < 0 || static_cast<size_t>(index) > s.size())
        return false;
    int lines = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < static_cast<size_t>(index); ++i)
        if (s[i] == kLF) {
            ++lines;
            lineStart = i + 1;
        }
    if (line)
        *line = lines;
    if (column)
        *column = index - static_cast<int>(lineStart);
    return true;
}

CString GetLine(const CString& text, int line)
{
    const std::u16string& s = text.Str();
    size_t lineStart = 0;
    for (int l = 0; l < line; ++l) {
        const size_t lf = s.find(kLF, lineStart);
        if (lf == std::u16string::npos)
            return CString();
        lineStart = lf + 1;
    }
    size_t end = lineStart;
    while (end < s.size() && s[end] != kCR && s[end] != kLF)
        ++end;
    return CString(s.substr(lineStart, end - lineStart));
}

bool MatchString(const CString& text, const CString& pattern, bool matchCase, bool wholeWord, bool wildcard,
                 int& start, int& end, PatternOutcome* outcome)
{
    if (outcome)
        *outcome = PatternOutcome::kSearched;
    // A CR LF of the pattern stands for the lone CR of a line end.
    std::u16string find;
    const std::u16string& raw = pattern.Str();
    for (size_t i = 0; i < raw.size(); ++i) {
        find.push_back(raw[i]);
        if (raw[i] == kCR && i + 1 < raw.size() && raw[i + 1] == kLF)
            ++i;
    }
    if (find.empty())
        return false;
    const std::u16string& s = text.Str();
    const int length = static_cast<int>(s.size());
    const CString flags(matchCase ? u"g" : u"gi");
    const CString source(find);
    int n = start < 0 ? 0 : start;
    while (n < length) {
        int p = -1, q = -1;
        if (!wildcard) {
            const size_t count = find.size();
            // Adding count to the position, rather than subtracting it from the size, keeps the
            // unsigned arithmetic from wrapping when the pattern is longer than the text.
            for (size_t at = static_cast<size_t>(n); at + count <= s.size(); ++at)
                if (SameAt(s, at, find, matchCase)) {
                    p = static_cast<int>(at);
                    break;
                }
            if (p < 0)
                return false;
            q = p + static_cast<int>(count);
        } else {
            unsigned long matched = 0;
            bool stopped = false;
            int emptyAt = -1;
            const PatternSearch search = PatternSearchSlot();
            p = search ? search(text, source, flags, n, matched, stopped, emptyAt) : -2;
            if (p < 0) {
                // Tested before -2, so a stopped search is reported as kStopped whatever negative
                // answer came with it.
                if (stopped) {
                    if (outcome)
                        *outcome = PatternOutcome::kStopped;
                    return false;
                }
                if (p == -2) {
                    if (outcome)
                        *outcome = PatternOutcome::kRejected;
                    return false;
                }
                // An empty match finds nothing there: look again one
                // character further.
                if (emptyAt >= n) {
                    n = emptyAt + 1;
                    continue;
                }
                return false;
            }
            if (p >= length)
                return false;
            q = p + static_cast<int>(matched);
        }
        if (wholeWord) {
            const bool before = p == 0 || IsWordDelimiter(s[static_cast<size_t>(p - 1)]);
            const bool after = q >= length || IsWordDelimiter(s[static_cast<size_t>(q)]);
            if (!before || !after) {
                // Resumes one past the match's start, not at its end, so overlapping candidates
                // are tried. For "ab" in "xab ab", the match at 1 fails because of the x, n
                // becomes 2, and the match at 4 is accepted with end 6.
                n = p + 1;
                continue;
            }
        }
        start = p;
        end = q;
        return true;
    }
    return false;
}

CString RowText(const CString& text, int limit)
{
    CString row = text.GetLength() > limit ? text.Left(limit) : text;
    ReplaceControlCharacter(row);
    return row;
}

}  // namespace kestoauth::FindReplaceStringUtils
