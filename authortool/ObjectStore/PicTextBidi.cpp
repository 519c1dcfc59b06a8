// Bidirectional text in rows (see PicTextBidi.h), with the Unicode
// bidirectional algorithm of ICU.
#include "ObjectStore/PicTextBidi.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "ObjectStore/PicText.h"
#include "ObjectStore/PicText_p.h"

using namespace pictext_detail;

namespace pictext_bidi {

namespace {

// Lets a unique_ptr own the ICU object, so that the early returns below release it too.
struct BidiCloser
{
    void operator()(UBiDi* b) const { ubidi_close(b); }
};

bool StrongRightToLeft(char16_t c)
{
    // Hebrew, Arabic, Syriac, Thaana, N'Ko and their presentation forms:
    // a quick test before the algorithm runs.
    if (c < 0x0590)
        return false;
    const UCharDirection d = u_charDirection(c);
    return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC || d == U_RIGHT_TO_LEFT_EMBEDDING ||
           d == U_RIGHT_TO_LEFT_OVERRIDE || d == U_RIGHT_TO_LEFT_ISOLATE;
}

// The smaller of the stated count and the stored glyphs. The loops below take their bounds from
// it, so a count ahead of the array cannot lead to a read past its end.
int Length(const CPicText& text)
{
    return std::min<int>(text.nGlyphs, int(text.glyphs.size()));
}

// Needs i within Length and does not check it, so callers test for empty text or an empty line
// first.
const CTextStyle& StyleAt(const CPicText& text, int i)
{
    return text.styles[size_t(text.glyphs[size_t(i)].styleIndex)];
}

// Reads the direction from a single character's style. ResolveLevels passes the start of a
// paragraph and LineLevels the start of a line, so the two agree only while a paragraph has one
// direction throughout.
bool ParagraphRightToLeft(const CPicText& text, int first)
{
    return StyleAt(text, first).paragraphDirection == CTextStyle::kRightToLeft;
}

// The line's levels, with the white space at its end at the paragraph's
// level (rule L1).
std::vector<UBiDiLevel> LineLevels(const CPicText& text, const CTextLine& line, int& first, int& count)
{
    // first and count are results: the line's range cut to the text, with count 0 for a line
    // outside it. Index k in the returned levels is character first + k.
    first = std::max(0, line.firstChar);
    count = std::max(0, std::min(line.firstChar + line.charCount, Length(text)) - first);
    std::vector<UBiDiLevel> levels(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        levels[size_t(k)] = text.glyphs[size_t(first + k)].bidiLevel;
    if (count > 0) {
        const UBiDiLevel base = ParagraphRightToLeft(text, first) ? 1 : 0;
        // Walks back from the line's end to the last character that isn't white space. In a
        // right-to-left paragraph ending in Latin text, levels 2 2 2 and a space become 2 2 2 1,
        // which puts the space at the left end.
        for (int k = count - 1; k >= 0; --k) {
            const char16_t c = char16_t(text.glyphs[size_t(first + k)].ch);
            if (c != kReturn && c != kSpace && c != u'\t' && u_charDirection(c) != U_WHITE_SPACE_NEUTRAL)
                break;
            levels[size_t(k)] = base;
        }
    }
    return levels;
}

} // namespace

void ResolveLevels(CPicText& text, int* changedFrom, int* changedTo)
{
    // Each level set, the characters whose direction turns noted.
    int from = -1, to = -1;
    // Compares only the lowest bit, which gives the direction: 0 to 1 is noted, 0 to 2 is not.
    // Calls come in ascending order, so from keeps the first change and to ends one past the last.
    // Both stay -1 when nothing turned.
    auto set = [&](int i, uint8_t level) {
        uint8_t& now = text.glyphs[size_t(i)].bidiLevel;
        if (((now ^ level) & 1) != 0) {
            if (from < 0)
                from = i;
            to = i + 1;
        }
        now = level;
    };
    auto report = [&] {
        if (changedFrom)
            *changedFrom = from;
        if (changedTo)
            *changedTo = to;
    };
    const int length = Length(text);
    // Only text whose paragraphs have a direction (rich text) is reordered.
    bool needed = false;
    // One hit is enough, and the algorithm then runs over all the paragraphs.
    for (int i = 0; i < length && !needed; ++i) {
        const uint8_t direction = StyleAt(text, i).paragraphDirection;
        needed = direction == CTextStyle::kRightToLeft ||
                 (direction == CTextStyle::kLeftToRight && StrongRightToLeft(char16_t(text.glyphs[size_t(i)].ch)));
    }
    std::unique_ptr<UBiDi, BidiCloser> bidi(needed ? ubidi_open() : nullptr);
    // Reached when no reordering is needed or ICU gave no object. Levels go back to 0 through set,
    // so that text that was right-to-left before is still reported as changed.
    if (!bidi) {
        for (int i = 0; i < length; ++i)
            set(i, 0);
        report();
        return;
    }
    std::u16string chars;
    int start = 0;
    while (start < length) {
        // The return is kept out of the characters given to ICU and gets the base level
        // afterwards. For "ab", return, "cd" the paragraphs are 0 to 2 and 3 to 5, with the return
        // at 2.
        int end = start;
        while (end < length && text.glyphs[size_t(end)].ch != kReturn)
            ++end;
        const UBiDiLevel base = ParagraphRightToLeft(text, start) ? 1 : 0;
        chars.clear();
        for (int i = start; i < end; ++i)
            chars.push_back(char16_t(text.glyphs[size_t(i)].ch));
        // A fresh status for each paragraph, since ICU calls do nothing once it holds a failure.
        // ICU also keeps a pointer to chars instead of a copy, so chars must stay unchanged until
        // the levels are read.
        UErrorCode status = U_ZERO_ERROR;
        if (!chars.empty())
            ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(chars.data()), int32_t(chars.size()), base,
                          nullptr, &status);
        const UBiDiLevel* levels = chars.empty() || U_FAILURE(status) ? nullptr : ubidi_getLevels(bidi.get(), &status);
        // ICU counts levels from the paragraph's start, hence i - start. On failure the whole
        // paragraph takes its base level.
        for (int i = start; i < end; ++i)
            set(i, levels && U_SUCCESS(status) ? uint8_t(levels[i - start]) : uint8_t(base));
        if (end < length)
            set(end, base);   // the paragraph's end
        start = end + 1;
    }
    report();
}

// Levels for a loose run of characters, with a left-to-right base. The result has one entry per
// character, all 0 if nothing needs reordering or ICU fails, and is empty for a negative count.
std::vector<uint8_t> StretchLevels(const char16_t* chars, int count)
{
    std::vector<uint8_t> out(size_t(std::max(0, count)), 0);
    bool any = false;
    // Arabic digits are not strong characters but still get level 2 in left-to-right text, so they
    // have to be tested separately.
    for (int i = 0; i < count && !any; ++i)
        any = StrongRightToLeft(chars[i]) || u_charDirection(chars[i]) == U_ARABIC_NUMBER;
    if (!any)
        return out;
    std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_open());
    if (!bidi)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(chars), int32_t(count), 0, nullptr, &status);
    const UBiDiLevel* levels = U_FAILURE(status) ? nullptr : ubidi_getLevels(bidi.get(), &status);
    if (levels && U_SUCCESS(status))
        for (int i = 0; i < count; ++i)
            out[size_t(i)] = uint8_t(levels[i]);
    return out;
}

bool LineIsReordered(const CPicText& text, const CTextLine& line)
{
    const int end = std::min(line.firstChar + line.charCount, Length(text));
    for (int i = std::max(0, line.firstChar); i < end; ++i)
        if (text.glyphs[size_t(i)].bidiLevel != 0)
            return true;
    return false;
}

// Gives each character's left edge, indexed in logical order from the line's first character. With
// line.x 0, widths of 10 and levels 0 1 1, the visual order is 0 2 1 and the result 0 20 10.
std::vector<int64_t> VisualLefts(const CPicText& text, const CTextLine& line)
{
    int first = 0, count = 0;
    const std::vector<UBiDiLevel> levels = LineLevels(text, line, first, count);
    std::vector<int64_t> lefts(static_cast<size_t>(count), line.x);
    if (count == 0)
        return lefts;
    std::vector<int32_t> toVisual(static_cast<size_t>(count));
    ubidi_reorderLogical(levels.data(), count, toVisual.data());
    // Inverts ICU's map, so that widths can be added up from left to right. A visual place that no
    // character claims stays -1 and is skipped below.
    std::vector<int32_t> toLogical(static_cast<size_t>(count), -1);
    for (int k = 0; k < count; ++k)
        if (toVisual[size_t(k)] >= 0 && toVisual[size_t(k)] < count)
            toLogical[size_t(toVisual[size_t(k)])] = k;
    int64_t x = line.x;
    for (int v = 0; v < count; ++v) {
        const int k = toLogical[size_t(v)];
        if (k < 0)
            continue;
        lefts[size_t(k)] = x;
        x += text.glyphs[size_t(first + k)].dx;
    }
    return lefts;
}

int64_t CaretAlong(const CPicText& text, const CTextLine& line, int pos)
{
    int first = 0, count = 0;
    const std::vector<UBiDiLevel> levels = LineLevels(text, line, first, count);
    const std::vector<int64_t> lefts = VisualLefts(text, line);
    if (count == 0)
        return line.x;
    // The leading edge is the left one at an even level and the right one at an odd level. With
    // lefts 0 20 10 and levels 0 1 1, the carets for positions 0, 1 and 2 are at 0, 30 and 20.
    auto edge = [&](int k, bool leading) {
        const bool odd = (levels[size_t(k)] & 1) != 0;
        const int64_t width = text.glyphs[size_t(first + k)].dx;
        return leading != odd ? lefts[size_t(k)] : lefts[size_t(k)] + width;
    };
    const int k = pos - first;
    if (k >= 0 && k < count)
        return edge(k, true);
    // A position before the line takes the first character's leading edge, one past it the last
    // character's trailing edge, which is 10 in the example above.
    return edge(k < 0 ? 0 : count - 1, k < 0);
}

int PositionAt(const CPicText& text, const CTextLine& line, int64_t coordinate, int end)
{
    int first = 0, count = 0;
    const std::vector<UBiDiLevel> levels = LineLevels(text, line, first, count);
    const std::vector<int64_t> lefts = VisualLefts(text, line);
    // Characters from end on cannot be hit, though they still took part in the layout that gave
    // lefts.
    count = std::min(count, end - first);
    if (count <= 0)
        return std::max(first, std::min(end, first));
    // The character under the point, else the nearest at either end.
    int best = -1;
    int64_t leftmost = INT64_MAX, rightmost = INT64_MIN;
    int atLeft = 0, atRight = 0;
    for (int k = 0; k < count; ++k) {
        const int64_t a = lefts[size_t(k)], b = a + text.glyphs[size_t(first + k)].dx;
        // The range is half open, so a point on a shared edge belongs to the character on its
        // right, and one without width is never hit directly.
        if (coordinate >= a && coordinate < b)
            best = k;
        if (a < leftmost) {
            leftmost = a;
            atLeft = k;
        }
        if (b > rightmost) {
            rightmost = b;
            atRight = k;
        }
    }
    bool leftHalf;
    if (best < 0) {
        best = coordinate < leftmost ? atLeft : atRight;
        leftHalf = coordinate < leftmost;
    } else {
        leftHalf = coordinate < lefts[size_t(best)] + text.glyphs[size_t(first + best)].dx / 2;
    }
    const bool odd = (levels[size_t(best)] & 1) != 0;
    // The left half means before the character at an even level but after it at an odd one. For an
    // odd character 1 spanning 20 to 30, a point at 27 gives position 1 and one at 22 gives
    // position 2.
    const int pos = first + best + (leftHalf != odd ? 0 : 1);
    return std::min(pos, end);
}

// Finds the position whose caret is next on the screen, whatever its logical order. With carets at
// 0, 30 and 20, going left from position 1 leads to 2. The place after the last character is not a
// candidate, and -1 means there is none on that side.
int VisualNeighbour(const CPicText& text, const CTextLine& line, int pos, bool left)
{
    const int first = std::max(0, line.firstChar);
    const int last = std::min(line.firstChar + line.charCount, Length(text)) - 1;
    if (last < first)
        return -1;
    const int64_t from = CaretAlong(text, line, pos);
    int best = -1;
    int64_t bestAt = 0;
    for (int q = first; q <= last; ++q) {
        if (q == pos)
            continue;
        const int64_t at = CaretAlong(text, line, q);
        // Carets at the same place are passed over as well, so a move always shows.
        if (left ? at >= from : at <= from)
            continue;
        // Where two positions share a caret place, the one logically closer to pos wins.
        const bool nearer = best < 0 || (left ? at > bestAt : at < bestAt) ||
                            (at == bestAt && std::abs(q - pos) < std::abs(best - pos));
        if (nearer) {
            best = q;
            bestAt = at;
        }
    }
    return best;
}

// Goes by the paragraph's direction, not by the levels of the line. A line starting at the end of
// the text has no style to read and counts as left-to-right.
bool LineRunsRightToLeft(const CPicText& text, const CTextLine& line)
{
    const int first = std::max(0, line.firstChar);
    return first < Length(text) && ParagraphRightToLeft(text, first);
}

// lefts must come from VisualLefts for the same line, as both count from the same first character.
int64_t GlyphLeft(const CPicText& text, const CTextLine& line, const std::vector<int64_t>& lefts, int pos)
{
    const int first = std::max(0, line.firstChar);
    const int end = std::min<int>(first + int(lefts.size()), Length(text));
    if (pos < first || pos >= end)
        return line.x;
    int64_t left = lefts[size_t(pos - first)];
    // Later characters drawn as part of this glyph lie further left in a right-to-left run, so the
    // smallest left edge is the glyph's: with 20 for pos and 10 for its part, the result is 10.
    for (int j = pos + 1; j < end && text.glyphs[size_t(j)].glyph == CTextChar::kPartOfGlyph; ++j)
        left = std::min(left, lefts[size_t(j - first)]);
    return left;
}

} // namespace pictext_bidi
