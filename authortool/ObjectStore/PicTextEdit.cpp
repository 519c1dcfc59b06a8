// Editing a classic text: the selection, caret movement, word selection,
// insertion with its character filter, deletion, replacement, paragraph
// and column addressing, the clipboard, and the marking of changed
// characters for layout.
#include <algorithm>
#include <unordered_map>

#include "ObjectStore/PicText.h"
#include "ObjectStore/PicText_p.h"
#include "mivrel/Archive.h"

using namespace pictext_detail;

namespace {


// Splits characters into two classes at 0xFF, so a word ends where Latin-1 letters meet any higher
// character even without a space between them: é (0xE9) stays with ASCII letters, Ж (0x416) does
// not.
bool WideClass(unsigned short ch)
{
    return ch > 0xFF;
}

// The walk of paragraph and column addressing: from index i onwards, stops
// at the first index of `paragraph` whose column reaches `column`, at the
// carriage return ending that paragraph, or at the end.
int WalkTo(const std::vector<CTextChar>& glyphs, int count, int i, int& para, int& col, int paragraph, int column)
{
    while (i < count) {
        const bool cr = glyphs[size_t(i)].ch == kReturn;
        // A column past the paragraph's end stops on its carriage return. In "ab", return, "cd",
        // paragraph 0 column 9 gives index 2 and paragraph 1 column 1 gives index 4. A paragraph
        // that is never met leaves the walk at `count`.
        if (para == paragraph && (col >= column || cr))
            break;
        if (cr) {
            ++para;
            col = 0;
        } else {
            ++col;
        }
        ++i;
    }
    return i;
}

} // namespace

bool IsIdeographicChar(unsigned short ch)
{
    // The half-width forms lie inside the 0xFF00 to 0xFFEF range accepted below, so they have to
    // be turned away first.
    if (ch >= 0xFF61 && ch <= 0xFF9F)
        return false;
    return (ch >= 0x2E80 && ch <= 0x4DBF) || (ch >= 0x4E00 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xDFFF) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFFEF);
}

// The carriage return counts as a delimiter, which keeps word walks inside their paragraph. Tabs,
// hyphens and apostrophes do not, so "don't" is one word.
bool IsTextWordDelimiter(char16_t ch)
{
    switch (ch) {
    case 13:
    case u' ':
    case u'!':
    case u'{':
    case u'}':
    case u'(':
    case u')':
    case u',':
    case u'.':
    case u'?':
    case u'[':
    case u']':
        return true;
    default:
        return false;
    }
}

bool CPicText::IsDelimiter(unsigned short ch) const
{
    return IsTextWordDelimiter(ch);
}

// Takes a rectangle in the text's own coordinates and maps it through `matrix` before adding it to
// the update region, so callers pass untransformed bounds.
void CPicText::AddUpdate(const SRECT& local)
{
    if (RectIsEmpty(&local))
        return;
    SRECT mapped;
    MatrixTransformRect(&matrix, &local, &mapped);
    m_update.Add(&mapped);
}

// ---------------------------------------------------------------------------
// Marking characters

void CPicText::InvalChars(int first, int last)
{
    // A filter bitmap shows the old characters.
    SetEffectBitmapDirty(true);
    // A range already marked needs no new bounds, and `needCompose` was set when it was marked. A
    // negative `dirtyStart` means nothing is marked.
    if (dirtyStart >= 0 && dirtyStart <= first && dirtyEnd >= last)
        return;
    const int count = std::min(nLines, int(lines.size()));
    if (count > 0) {
        // The first line that starts at or before `last` and whose successor
        // starts at or after it (lines are in character order), else the
        // last line.
        const auto after = std::lower_bound(lines.begin(), lines.begin() + count, last,
                                            [](const CTextLine& l, int v) { return l.firstChar < v; });
        const int k = int(after - lines.begin());
        int found = count - 1;
        if (k >= 1)
            found = k - 1;
        else if (lines[0].firstChar == last)
            found = 0;
        // The mark runs on to the end of the line found. With lines starting at 0, 10 and 20, a
        // `last` of 12 falls in the second line and becomes 20.
        last = std::max(last, lines[size_t(found)].firstChar + lines[size_t(found)].charCount);
    }
    SRECT box;
    RectSetEmpty(&box);
    if (dirtyStart < 0) {
        CharAddBounds(first, last, &box);
    } else {
        // With a range already marked, the bounds are asked for what lies outside it, including a
        // gap between the two. If 10 to 20 is marked and 25 to 30 comes in, the second call covers
        // 20 to 30, matching the merged range of 10 to 30 stored below.
        const int a = std::min(first, dirtyEnd);
        CharAddBounds(a, dirtyStart, &box);
        CharAddBounds(std::max(a, dirtyEnd), std::max(last, dirtyStart), &box);
    }
    AddUpdate(box);
    if (dirtyStart < 0) {
        dirtyStart = first;
        dirtyEnd = last;
    } else {
        dirtyStart = std::min(dirtyStart, first);
        dirtyEnd = std::max(dirtyEnd, last);
    }
    needCompose = true;
}

// ---------------------------------------------------------------------------
// Selection

void CPicText::SelectCommon(int a, int b)
{
    const int last = std::max(0, nGlyphs - 1);
    a = std::clamp(a, 0, last);
    b = std::clamp(b, 0, last);
    const int lo = std::min(a, b), hi = std::max(a, b);
    const bool changed = lo != selStart || hi != selEnd;
    // A plain caret moving to another place passes without this call; it is needed when the old or
    // the new selection covers characters.
    if (changed && (selStart != selEnd || lo != hi))
        Invalidate(2);
    SaveUndo(false);
    // The anchor lands on the lower end whichever way the range was given, so a caller that
    // extends backwards must put its own anchor back afterwards.
    selAnchor = selStart = lo;
    selEnd = hi;
    goalX = kNoGoal;
    caretStyle = -1;
}

void CPicText::SetSelection(int a, int b)
{
    SelectCommon(a, b);
}

void CPicText::Select(int start, int length, bool)
{
    // A negative length selects backwards from `start`: start 10 with length -3 selects 7 to 10.
    if (length < 0)
        SelectCommon(start + length, start);
    else
        SelectCommon(start, start + length);
}

void CPicText::SetSelection(int startParagraph, int startColumn, int endParagraph, int endColumn, bool)
{
    int para = 0, col = 0;
    const int k = WalkTo(glyphs, nGlyphs, 0, para, col, startParagraph, startColumn);
    // The second walk goes on from `k` with the counts reached there, so `l` is never below `k`.
    // An end column before the start column in the same paragraph gives an empty selection at `k`.
    const int l = WalkTo(glyphs, nGlyphs, k, para, col, endParagraph, endColumn);
    SelectCommon(std::min(k, l), std::max(k, l));
}

int CPicText::GetRawIndex(int paragraph, int column)
{
    if (paragraph <= 0 && column <= 0)
        return 0;
    int para = 0, col = 0;
    // The result is not clamped: a paragraph beyond the text gives `nGlyphs`, one past the last
    // character.
    return WalkTo(glyphs, nGlyphs, 0, para, col, paragraph, column);
}

bool CPicText::GetLineAndIndexForRawIndex(int index, int& paragraph, int& column)
{
    const bool inside = index < nGlyphs;
    // An index past the end is answered with the address of the last character, a negative one
    // with 0, 0. Both return false, yet the outputs are filled in.
    const int end = std::clamp(inside ? index : nGlyphs - 1, 0, nGlyphs);
    paragraph = 0;
    column = 0;
    for (int i = 0; i < end; ++i) {
        if (glyphs[size_t(i)].ch == kReturn) {
            ++paragraph;
            column = 0;
        } else {
            ++column;
        }
    }
    return inside && index >= 0;
}

bool CPicText::GetTextAfterParagraphPosition(int paragraph, int column, CString& out)
{
    return GetTextStyleRun(paragraph, column, nullptr, nullptr, out, 0, nullptr);
}

// With `wholeWords` the ends are moved outwards by the word steps in the results alone; the
// selection itself stays as it is.
void CPicText::GetRange(int& start, int& end, bool wholeWords)
{
    start = selStart;
    end = selEnd;
    if (wholeWords) {
        start = WordLeftFrom(selStart);
        end = WordRightFrom(selEnd);
    }
}

// Widens both ends to word borders, each by the class of the character at its own end. In "ab cd"
// plus one final character, positions 3 and 4 select 3 to 5. Trailing spaces are left out, unlike
// in WordRightFrom.
void CPicText::WordSelection(int a, int b)
{
    const int last = std::max(0, nGlyphs - 1);
    const int lo = std::clamp(std::min(a, b), 0, last);
    const int hi = std::clamp(std::max(a, b), 0, last);
    const bool loClass = WideClass(glyphs[size_t(lo)].ch);
    int s = lo;
    while (s > 0 && !IsDelimiter(glyphs[size_t(s - 1)].ch) && WideClass(glyphs[size_t(s - 1)].ch) == loClass)
        --s;
    const bool hiClass = WideClass(glyphs[size_t(hi)].ch);
    int e = last;
    for (int j = hi + 1; j < last; ++j) {
        const unsigned short ch = glyphs[size_t(j)].ch;
        if (IsDelimiter(ch) || WideClass(ch) != hiClass) {
            e = j;
            break;
        }
    }
    SelectCommon(s, e);
}

void CPicText::ExtendSelection(int position, bool byWord)
{
    // SelectCommon resets the anchor to the lower end, so it is kept here and restored. With
    // anchor 10, position 4 selects 4 to 10, and a following position 12 selects 10 to 12.
    const int anchor = selAnchor;
    if (byWord)
        WordSelection(anchor, position);
    else
        SelectCommon(std::min(position, anchor), std::max(position, anchor));
    selAnchor = anchor;
}

int CPicText::WordLeftFrom(int p)
{
    if (p < 1 || p >= nGlyphs)
        return std::clamp(p, 0, std::max(0, nGlyphs - 1));
    const unsigned short k = glyphs[size_t(p)].ch;
    // Moves at least one character, so repeated calls make progress from a word's start. In "ab
    // cd", starting on the c at 4, this loop passes both spaces to 1 and the next one reaches 0.
    do {
        --p;
    } while (p > 0 && glyphs[size_t(p)].ch == u' ');
    while (p > 0 && !IsDelimiter(glyphs[size_t(p - 1)].ch) && WideClass(glyphs[size_t(p - 1)].ch) == WideClass(k))
        --p;
    return p;
}

int CPicText::WordRightFrom(int p)
{
    const int last = nGlyphs - 1;
    p = std::clamp(p, 0, std::max(0, last));
    const unsigned short k = glyphs[size_t(p)].ch;
    // Also steps before testing, so starting on a delimiter still moves. In "ab  cd" from 0 it
    // stops at the space at 2, and the loop below skips on to the c at 4.
    while (p < last) {
        ++p;
        const unsigned short ch = glyphs[size_t(p)].ch;
        if (WideClass(ch) != WideClass(k) || IsDelimiter(ch))
            break;
    }
    while (p < last && glyphs[size_t(p)].ch == u' ')
        ++p;
    return p;
}

void CPicText::Arrow(int code, bool extend)
{
    if (IsScrollBox(false))
        ScrollUpdate(code, -1);
    // The moving end is the one that is not the anchor.
    int p = selStart == selAnchor ? selEnd : selStart;
    int g = goalX;
    const bool range = selStart != selEnd;
    const bool collapse = !extend && range;
    const bool vertical = IsVertical();
    const bool reversed = IsFlowReversed();
    // Moves to the neighbouring line at the goal position `g`. The goal is measured once and kept
    // over further line moves, so the caret comes back to its column after crossing a short line.
    // On the first or last line `p` stays put.
    auto lineMove = [&](bool backward, int reference) {
        if (g == kNoGoal)
            g = FindXFromPos(reference);
        const int line = FindLineFromPos(reference, nullptr);
        if (backward) {
            if (line > 0)
                p = FindPosFromX(&lines[size_t(line - 1)], g);
        } else if (line + 1 < nLines) {
            p = FindPosFromX(&lines[size_t(line + 1)], g);
        }
    };
    // Without extending, a selected range collapses to its edge instead of stepping past it: from
    // 3 to 7, backward gives 3 and forward gives 7. The result may be one outside the text, which
    // the clamp after the switch corrects.
    auto charMove = [&](bool backward) {
        if (collapse)
            p = backward ? selStart : selEnd;
        else
            p += backward ? -1 : 1;
        g = kNoGoal;
    };
    switch (code) {
    case 0:
    case 5: {
        const bool backward = code == 0;
        // In vertical text the lines are columns, so codes 0 and 5 step by character and codes 1
        // and 2 change line.
        if (vertical) {
            charMove(backward);
        } else {
            const int reference = collapse ? (backward ? selStart : selEnd) : p;
            lineMove(backward, reference);
        }
        break;
    }
    case 1:
    case 2: {
        const bool left = code == 1;
        if (vertical) {
            // With reversed flow the next column lies to the left, so left moves forward through
            // the lines.
            const bool backward = reversed ? !left : left;
            const int reference = collapse ? (left ? selStart : selEnd) : p;
            lineMove(backward, reference);
        } else {
            charMove(left);
        }
        break;
    }
    case 3:
        p = WordLeftFrom(collapse ? selStart : p);
        g = kNoGoal;
        break;
    case 4:
        p = WordRightFrom(collapse ? selEnd : p);
        g = kNoGoal;
        break;
    case 6:
    case 7: {
        const int line = FindLineFromPos(p, nullptr);
        // The line's end is the position before its last character, not after it, as that index
        // already belongs to the next line: start 10 with 6 characters gives 15.
        if (line >= 0 && line < nLines)
            p = code == 6 ? lines[size_t(line)].firstChar
                          : lines[size_t(line)].firstChar + lines[size_t(line)].charCount - 1;
        g = kNoGoal;
        break;
    }
    case 8:
        p = 0;
        g = kNoGoal;
        break;
    case 9:
        // `lines` and `nLines` are read after this call, so the last line is that of the current
        // layout.
        Compose(false);
        if (nLines > 0)
            p = lines[size_t(nLines - 1)].firstChar + lines[size_t(nLines - 1)].charCount - 1;
        g = kNoGoal;
        break;
    case 10:
    case 11:
        if (ScrollingMode()) {
            Compose(false);
            const int line = code == 10 ? firstVisibleLine : lastVisibleLine;
            if (line >= 0 && line < nLines) {
                if (g == kNoGoal)
                    g = FindXFromPos(p);
                p = FindPosFromX(&lines[size_t(line)], g);
            }
        } else if (collapse) {
            p = selStart;
        }
        break;
    default:
        break;
    }
    const int last = std::max(0, nGlyphs - 1);
    p = std::clamp(p, 0, last);
    // The fields are set here directly instead of through SelectCommon, which would drop the goal
    // column and move the anchor.
    if (!extend) {
        if (range)
            Invalidate(2);
        SaveUndo(false);
        selStart = selEnd = selAnchor = p;
    } else {
        const int anchor = selAnchor;
        const int lo = std::min(p, anchor), hi = std::max(p, anchor);
        if ((lo != selStart || hi != selEnd) && (range || lo != hi))
            Invalidate(2);
        SaveUndo(false);
        selStart = lo;
        selEnd = hi;
        selAnchor = anchor;
    }
    caretStyle = -1;
    goalX = g;
}

// ---------------------------------------------------------------------------
// Insertion and deletion

bool CPicText::InsertValidWideChars(const char16_t* chars, int count, int styleIndex)
{
    SaveUndo(true);
    Invalidate(2);
    if (!chars || count <= 0 || styleIndex < 0 || size_t(styleIndex) >= styles.size())
        return false;
    if (nGlyphs + count > kMaxGlyphs)
        return false;
    try {
        // Getting the memory first means a failure returns before glyphs, lines or marks have been
        // touched.
        glyphs.reserve(size_t(nGlyphs) + size_t(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int at = std::clamp(selStart, 0, nGlyphs);
    // Must come before the insertion, while indices and lines still describe the laid out text.
    InvalChars(at, at);
    glyphs.insert(glyphs.begin() + at, size_t(count), CTextChar{});
    for (int i = 0; i < nLines; ++i) {
        CTextLine& line = lines[size_t(i)];
        if (line.firstChar > at)
            line.firstChar += count;
        else if (at < line.firstChar + line.charCount)
            line.charCount += count;
    }
    if (dirtyStart > at) {
        dirtyStart += count;
        dirtyEnd += count;
    } else if (dirtyStart >= 0 && at <= dirtyEnd) {
        dirtyEnd += count;
    }
    nGlyphs += count;
    // Remembers the style found for each distinct character, so the font choice is made once per
    // character however often it repeats in the batch.
    std::unordered_map<char16_t, int> done;
    for (int i = 0; i < count; ++i) {
        const char16_t ch = chars[i];
        CTextChar& g = glyphs[size_t(at + i)];
        g.ch = ch;
        auto it = done.find(ch);
        if (it != done.end()) {
            g.styleIndex = int16_t(it->second);
            continue;
        }
        // A fresh copy of the base style each time keeps one character's ideographic flag and
        // chain font from reaching the next.
        CTextStyle copy = styles[size_t(styleIndex)];
        copy.ideographic = copy.aliasText ? 0 : (IsIdeographicChar(ch) ? 1 : 0);
        copy.SetChainFont(GetChainFontName(ch, &copy));
        const int index = FindStyle(&copy);
        done.emplace(ch, index);
        g.styleIndex = int16_t(index);
    }
    if (dirtyStart < 0) {
        dirtyStart = at;
        dirtyEnd = at + count;
    } else {
        dirtyStart = std::min(dirtyStart, at);
        dirtyEnd = std::max(dirtyEnd, at + count);
    }
    needCompose = true;
    const int caret = std::min(at + count, nGlyphs - 1);
    selStart = selEnd = at;
    SelectCommon(caret, caret);
    // The text's last character takes the base style given by the caller, not one adapted to a
    // single character's font.
    if (caret == nGlyphs - 1)
        glyphs[size_t(caret)].styleIndex = int16_t(styleIndex);
    return true;
}

// Leaves out tabs and line feeds, so a return and line feed pair becomes one paragraph end. Each
// batch goes in at the caret the previous one left, which keeps the order: 600 characters are
// inserted as 511 and then 89.
void CPicText::InsertValidChars(const char16_t* chars, int count, int styleIndex)
{
    std::vector<char16_t> batch;
    batch.reserve(511);
    for (int i = 0; i < count; ++i) {
        const char16_t ch = chars[i];
        if (ch == 9 || ch == 10)
            continue;
        batch.push_back(ch);
        if (batch.size() == 511) {
            InsertValidWideChars(batch.data(), int(batch.size()), styleIndex);
            batch.clear();
        }
    }
    if (!batch.empty())
        InsertValidWideChars(batch.data(), int(batch.size()), styleIndex);
}

void CPicText::InsertChars(const CString& text)
{
    CTextStyle style;
    GetStyle(&style, true);
    const int index = FindStyle(&style);
    int length = 0;
    const char16_t* units = text.GetString();
    // Stops at the first zero unit even if the string's length goes further.
    while (length < text.GetLength() && units[length] != 0)
        ++length;
    InsertValidChars(units, length, index);
}

void CPicText::SetText(const CString& text)
{
    Invalidate(1);
    // The last character stays outside the range, so the text never becomes empty and the caret
    // keeps a character to stand before.
    SelectCommon(0, std::min(nGlyphs - 1, 65535));
    ClearSelection();
    InsertChars(text);
}

void CPicText::ClearSelection()
{
    if (selEnd - selStart < 1)
        return;
    SaveUndo(true);
    Invalidate(2);
    // Bounds and lines are looked up by the old indices, so this has to precede the erase.
    InvalChars(selStart, selEnd);
    const int from = selStart, to = std::min(selEnd, nGlyphs - 1);
    const int n = to - from;
    if (n <= 0)
        return;
    glyphs.erase(glyphs.begin() + from, glyphs.begin() + to);
    // Carries an old position over the deletion of `from` to `to`. Deleting 3 to 7 leaves 2 at 2,
    // turns 5 into 3 and 9 into 5. A line wholly inside ends with a count of 0 until the text is
    // composed again.
    auto map = [&](int p) { return p <= from ? p : (p >= to ? p - n : from); };
    for (int i = 0; i < nLines; ++i) {
        CTextLine& line = lines[size_t(i)];
        const int s = map(line.firstChar), e = map(line.firstChar + line.charCount);
        line.firstChar = s;
        line.charCount = e - s;
    }
    if (dirtyStart >= 0) {
        dirtyStart = map(dirtyStart);
        dirtyEnd = map(dirtyEnd);
    }
    nGlyphs -= n;
    SelectCommon(from, from);
}

void CPicText::DeleteText(int start, int length)
{
    Select(start, length, false);
    ClearSelection();
}

void CPicText::ReplaceText(const CString& text, int start, int length)
{
    // The style is read at a position inside the text (a script may pass
    // any start).
    const int at = std::clamp(start, 0, std::max(0, nGlyphs - 1));
    // Copied before the deletion, as the character it belongs to may be among those removed.
    const CTextStyle style = StyleOf(at);
    Select(start, length, false);
    ClearSelection();
    // Goes in as one batch without the tab and line feed filter, unlike the overload below. An
    // empty text makes this a plain deletion.
    InsertValidWideChars(text.GetString(), text.GetLength(), FindStyle(&style));
}

void CPicText::ReplaceText(const CString& text, int startParagraph, int startColumn, int endParagraph, int endColumn)
{
    SetSelection(startParagraph, startColumn, endParagraph, endColumn, false);
    CTextStyle style;
    GetStyle(&style, true);
    // The style is settled while the old characters are still selected, so the replacement follows
    // them and not what is left after clearing.
    const int index = FindStyle(&style);
    ClearSelection();
    InsertValidChars(text.GetString(), text.GetLength(), index);
    Invalidate(1);
}

// ---------------------------------------------------------------------------
// Clipboard

void CPicText::CopySelection(CArchive& ar)
{
    SaveStream(ar, selStart, selEnd - selStart, true);
}

void CPicText::Paste(CArchive& ar)
{
    CTextStyle caret;
    // Read before the stream changes the text. It is then applied, as far as the mask says, to the
    // whole text and not just the pasted part; `nGlyphs` is the count after reading.
    GetStyle(&caret, true);
    ReadStream(ar, false);
    DoApplyStyle(&caret, 0x1130000, 0, nGlyphs);
}
