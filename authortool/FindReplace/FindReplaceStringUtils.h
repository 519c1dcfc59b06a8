// Text helpers of find and replace over UTF-16 strings: the next occurrence
// of a find string (whole word, match case, regular expression), line and
// column from a character index and back, one line of a text, and the
// blanking of control characters for a row of the results list. Every index
// and length counts code units. Lines are separated by LF alone; a CR is an
// ordinary character, except that it ends the text of a line in GetLine.
#pragma once

#include "mivrel/String.h"

namespace kestoauth::FindReplaceStringUtils {

// U+0000, CR, LF and TAB become blanks, in place.
void ReplaceControlCharacter(CString& text);

// The index of the first character of line `line` plus `column`; with fewer
// lines than that, the start of the last line is used. `column` may reach
// beyond the line.
int GetRawIndexForLineAndIndex(const CString& text, int line, int column);

// For 0 <= index <= length: the number of LFs before `index` and the
// characters between the last of them (or the start) and `index`; false for
// any other index. Either output may be null.
bool GetLineAndIndexForRawIndex(const CString& text, int index, int* line, int* column);

// Line `line` (from 0) without its CR or LF; empty beyond the last line.
CString GetLine(const CString& text, int line);

// How the last wildcard search of MatchString ended.
enum class PatternOutcome {
    kSearched,  // searched (found or not)
    kRejected,  // the expression does not compile, or no script host runs
    kStopped,   // stopped by the runaway check: nothing found for that reason
};

// The regular-expression search of the script engine, which the script
// host installs as it starts (JSInterp::SearchRegExp tells the answers):
// the expression made from `source` and `flags` searched in `text` from
// `start`; -2 when it does not compile or no host runs. Without it every
// wildcard pattern is rejected.
using PatternSearch = int (*)(const CString& text, const CString& source, const CString& flags, int start,
                              unsigned long& matchLength, bool& stopped, int& emptyAt);
inline PatternSearch& PatternSearchSlot()
{
    static PatternSearch search = nullptr;
    return search;
}
inline void SetPatternSearch(PatternSearch search)
{
    PatternSearchSlot() = search;
}

// Searches `text` for `pattern` from `start`. On success `start` and `end`
// hold the match (end exclusive) and the answer is true; otherwise both stay
// as they were. With `wildcard` the pattern is a regular expression of the
// script engine, made from the pattern as its source (never as script
// text); an empty match counts as none. A CR LF in the pattern matches a
// lone CR. With `outcome`, a wildcard search tells how it ended.
bool MatchString(const CString& text, const CString& pattern, bool matchCase, bool wholeWord, bool wildcard,
                 int& start, int& end, PatternOutcome* outcome = nullptr);

// Whether the character delimits words (CR, TAB, LF, blank, U+0000 and the
// ASCII punctuation of the word table).
bool IsWordDelimiter(char16_t c);

// The first `limit` characters of `text` with control characters as blanks.
CString RowText(const CString& text, int limit);

}  // namespace kestoauth::FindReplaceStringUtils
