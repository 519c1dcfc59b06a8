#include "ObjectStore/PicVeldsparTextSelection.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "History/Undo.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicTextBidi.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"

namespace veldspar2classic {

namespace {

// A character of the laid-out texts: its container's place in the chain
// and its index in that container's text.
struct LaidChar
{
    char16_t ch;
    std::size_t container;
    int index;
};

// The chain of `edited`, its containers' own texts one after the other and
// their laid-out characters, each own character matched with the laid-out
// one that shows it (-1 for none).
struct ChainMap
{
    std::vector<CPicVeldsparText*> chain;
    std::u16string own;
    int offset = -1;            // where the edited container's own text begins
    std::vector<LaidChar> laid;
    std::vector<int> match;
    std::vector<int> matchEnd;  // after the last laid-out character that shows it
    std::vector<int> laidStart; // each container's first laid-out character
};

// What a stretch of characters reads as, whatever its case and marks: its
// case folded, decomposed and without its marks ("SS" and the sharp s both
// "ss", a capital alpha and a small one with an accent both "α").
std::u16string CaseFreeKey(std::u16string_view chars)
{
    std::u16string folded(chars.size() * 3 + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(folded.data(), int32_t(folded.size()), chars.data(), int32_t(chars.size()),
                                    U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status) || n < 0)
        return std::u16string(chars);
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    std::u16string decomposed(std::size_t(n) * 4 + 8, u'\0');
    const int32_t d = nfd ? unorm2_normalize(nfd, folded.data(), n, decomposed.data(), int32_t(decomposed.size()), &status)
                          : -1;
    if (U_FAILURE(status) || d < 0)
        return folded.substr(0, std::size_t(n));
    std::u16string key;
    for (int32_t i = 0; i < d;) {
        UChar32 c = 0;
        U16_NEXT(decomposed.data(), i, d, c);
        if (u_charType(c) != U_NON_SPACING_MARK) {
            char16_t units[2];
            int k = 0;
            U16_APPEND_UNSAFE(units, k, c);
            key.append(units, std::size_t(k));
        }
    }
    return key;
}

// The code units of the character at `i` of `chars` (two for a pair of
// surrogates).
std::size_t UnitsAt(std::u16string_view chars, std::size_t i)
{
    return i + 1 < chars.size() && U16_IS_LEAD(chars[i]) && U16_IS_TRAIL(chars[i + 1]) ? 2 : 1;
}

// Where an own character and the laid-out ones differ by the case the
// layout shows (a sharp s as "SS", a ligature as its capitals, an i that
// takes or drops a dot): the laid-out characters, from the start of
// `laid`, that show the own character at the start of `own`, the one to
// three characters that read as it. 0 when none do.
std::size_t CasedSpan(std::u16string_view own, std::u16string_view laid)
{
    const std::u16string key = CaseFreeKey(own.substr(0, UnitsAt(own, 0)));
    if (key.empty())
        return 0;
    // The longest that reads as it, so that a mark the case adds goes
    // with its letter.
    std::size_t ends[3] = {0, 0, 0};
    std::size_t at = 0;
    for (std::size_t& end : ends) {
        if (at >= laid.size() || laid[at] == u'\r')
            break;
        at += UnitsAt(laid, at);
        end = at;
    }
    for (int m = 2; m >= 0; --m)
        if (ends[m] > 0 && CaseFreeKey(laid.substr(0, ends[m])) == key)
            return ends[m];
    return 0;
}

bool MapChain(CPicVeldsparText* edited, ChainMap& m)
{
    if (!edited || !edited->getVeldsparPreviewManager())
        return false;
    edited->GetOrderedLinkedContainerList(m.chain);
    if (m.chain.empty())
        m.chain.push_back(edited);
    for (CPicVeldsparText* container : m.chain) {
        if (container == edited)
            m.offset = static_cast<int>(m.own.size());
        m.own += VeldsparDozade::getTextInFlow(container, false, false).Str();
    }
    if (m.offset < 0)
        return false;
    // The laid-out texts one after the other (each ends with its
    // terminator, which holds no character).
    for (std::size_t k = 0; k < m.chain.size(); ++k) {
        m.laidStart.push_back(static_cast<int>(m.laid.size()));
        if (CPicText* text = m.chain[k]->StageText())
            for (int i = 0; i + 1 < text->GetLength() && static_cast<std::size_t>(i) < text->glyphs.size(); ++i)
                m.laid.push_back({static_cast<char16_t>(text->glyphs[static_cast<std::size_t>(i)].ch), k, i});
    }
    // The two agree but for inline graphics, which have no place in the
    // laid-out texts, and paragraph ends, which a container boundary may
    // take or add: each character of the own texts that is laid out gets
    // its laid-out character.
    m.match.assign(m.own.size(), -1);
    m.matchEnd.assign(m.own.size(), -1);
    std::u16string shown;
    for (const LaidChar& c : m.laid)
        shown.push_back(c.ch);
    const std::u16string_view own = m.own, laid = shown;
    auto take = [&](std::size_t i, std::size_t units, std::size_t j, std::size_t count) {
        for (std::size_t u = i; u < i + units; ++u) {
            m.match[u] = static_cast<int>(j);
            m.matchEnd[u] = static_cast<int>(j + count);
        }
    };
    for (std::size_t i = 0, j = 0; i < own.size() && j < laid.size();) {
        if (own[i] == laid[j]) {
            take(i++, 1, j++, 1);
        } else if (own[i] == u'\uFFFC' || own[i] == u'\r') {
            ++i;
        } else if (laid[j] == u'\r') {
            ++j;
        } else if (laid[j] == u'*' ||
                   (!U16_IS_SURROGATE(own[i]) && !U16_IS_SURROGATE(laid[j]) &&
                    u_foldCase(own[i], U_FOLD_CASE_DEFAULT) == u_foldCase(laid[j], U_FOLD_CASE_DEFAULT))) {
            take(i++, 1, j++, 1);   // a password's asterisk, a letter in the other case
        } else if (const std::size_t count = CasedSpan(own.substr(i), laid.substr(j)); count > 0) {
            const std::size_t units = UnitsAt(own, i);
            take(i, units, j, count);
            i += units;
            j += count;
        } else if (CaseFreeKey(own.substr(i, 1)).empty()) {
            ++i;   // a mark the case drops
        } else if (CaseFreeKey(laid.substr(j, 1)).empty()) {
            // A mark the case adds: it goes with the character before.
            if (i > 0 && m.matchEnd[i - 1] == static_cast<int>(j))
                ++m.matchEnd[i - 1];
            ++j;
        } else {
            take(i++, 1, j++, 1);
        }
    }
    return true;
}

// Where the caret before own character `from` (in the chain's own texts)
// stands in the laid-out texts: the container's place and the index in its
// laid-out text. False when nothing shows it.
bool LaidCaret(const ChainMap& map, CPicVeldsparText* edited, int from, std::size_t& k, int& index)
{
    const std::vector<CPicVeldsparText*>& chain = map.chain;
    const std::u16string& own = map.own;
    const std::vector<LaidChar>& laid = map.laid;
    const std::vector<int>& match = map.match;
    const int offset = map.offset;
    auto at = [&](const LaidChar& c, int i) {
        k = c.container;
        index = i;
        return true;
    };
    // After the character before it in the container's own text, else
    // before the one after it. Between a box's last character and the
    // next container's first, where the flow runs on, it stands at the
    // next container's start, as a caret between wrapped lines stands at
    // the next line's.
    if (from > offset && match[static_cast<std::size_t>(from - 1)] >= 0) {
        // The last of the laid-out characters that show it (a sharp s
        // shown as "SS" takes both).
        const LaidChar& c = laid[static_cast<std::size_t>(map.matchEnd[static_cast<std::size_t>(from - 1)] - 1)];
        if (from < static_cast<int>(own.size()) && match[static_cast<std::size_t>(from)] >= 0) {
            const LaidChar& next = laid[static_cast<std::size_t>(match[static_cast<std::size_t>(from)])];
            if (next.container != c.container)
                return at(next, next.index);
        }
        return at(c, c.index + 1);
    }
    for (int i = from; i < static_cast<int>(own.size()); ++i)
        if (match[static_cast<std::size_t>(i)] >= 0) {
            const LaidChar& c = laid[static_cast<std::size_t>(match[static_cast<std::size_t>(i)])];
            return at(c, c.index);
        }
    // Nothing laid out after it: at the end of the last text, when
    // that is in the edited container or after it; an edited
    // container that holds no text shows its caret in its own box.
    const std::size_t editedAt = static_cast<std::size_t>(std::find(chain.begin(), chain.end(), edited) - chain.begin());
    if (!laid.empty() && laid.back().container >= editedAt)
        return at(laid.back(), laid.back().index + 1);
    if (editedAt < chain.size() && chain[editedAt]->StageText()) {
        k = editedAt;
        index = 0;
        return true;
    }
    return false;
}

} // namespace

std::vector<ShownSelection> SelectionInChain(CPicVeldsparText* edited)
{
    std::vector<ShownSelection> out;
    ChainMap map;
    if (!MapChain(edited, map))
        return out;
    const std::vector<CPicVeldsparText*>& chain = map.chain;
    const int offset = map.offset;
    const std::vector<LaidChar>& laid = map.laid;
    const std::vector<int>& match = map.match;
    const int size = static_cast<int>(VeldsparDozade::getTextInFlow(edited, false, false).GetLength());
    int from = std::clamp(VeldsparDozade::getStartSelection(edited), 0, size) + offset;
    int to = std::clamp(VeldsparDozade::getEndSelection(edited), 0, size) + offset;
    if (from > to)
        std::swap(from, to);
    auto shown = [&](std::size_t k, int a, int b) {
        return ShownSelection{chain[k], chain[k]->StageText(), a, b};
    };
    if (from == to) {
        std::size_t k = 0;
        int index = 0;
        if (LaidCaret(map, edited, from, k, index))
            out.push_back(shown(k, index, index));
        return out;
    }
    // A range: in each container, from its first selected character to
    // after its last; a character shown as several (a sharp s as "SS")
    // that a box's end splits shows in both containers.
    for (int i = from; i < to; ++i) {
        const int first = match[static_cast<std::size_t>(i)];
        if (first < 0)
            continue;
        const int end = std::max(first + 1, map.matchEnd[static_cast<std::size_t>(i)]);
        for (int j = first; j < end && j < static_cast<int>(laid.size()); ++j) {
            const LaidChar& c = laid[static_cast<std::size_t>(j)];
            if (!out.empty() && out.back().container == chain[c.container])
                out.back().to = std::max(out.back().to, c.index + 1);
            else
                out.push_back(shown(c.container, c.index, c.index + 1));
        }
    }
    return out;
}

CPicText* CaretTextInChain(CPicVeldsparText* edited, CPicVeldsparText** shownIn)
{
    const std::vector<ShownSelection> shown = SelectionInChain(edited);
    if (shown.size() != 1 || shown.front().from != shown.front().to)
        return nullptr;
    const ShownSelection& caret = shown.front();
    // Placed as the stage places it: the container's matrix, in by the
    // text's gutter of two pixels.
    caret.container->GetMatrix(&caret.text->matrix);
    caret.text->matrix.tx += 40;
    caret.text->matrix.ty += 40;
    caret.text->SetSelection(caret.from, caret.from);
    if (shownIn)
        *shownIn = caret.container;
    return caret.text;
}

bool CaretInChain(CPicVeldsparText* edited, SPOINT& top, SPOINT& bottom, const MATRIX* toRoot)
{
    CPicVeldsparText* container = nullptr;
    CPicText* text = CaretTextInChain(edited, &container);
    if (!text || !container)
        return false;
    const MATRIX origin{fixed1, 0, 0, fixed1, 0, 0};
    // The edited container shows flat while it is edited, as does one
    // not placed in depth.
    if (container == edited || !container->HasMatrix3D()) {
        text->GetTextCursorPos(&origin, &top, &bottom);
        return true;
    }
    // Another one placed in depth shows its text turned: the caret's ends
    // in its own space, in by the gutter, and each taken onto its plane.
    // The plane's perspective keeps a straight caret straight.
    const MATRIX flat = text->matrix;
    text->matrix = MATRIX{fixed1, 0, 0, fixed1, 40, 40};
    SPOINT a, b;
    text->GetTextCursorPos(&origin, &a, &b);
    text->matrix = flat;
    return container->ShownPointOf(a, top, toRoot) && container->ShownPointOf(b, bottom, toRoot);
}

namespace {

// A container's laid-out text placed as the stage places it: the
// container's matrix, in by the text's gutter of two pixels.
void PlaceLaidText(CPicVeldsparText* container, CPicText* text)
{
    container->GetMatrix(&text->matrix);
    text->matrix.tx += 40;
    text->matrix.ty += 40;
}

// The line of a laid-out text that holds position `index`.
int LaidLineOf(CPicText* text, int index)
{
    int found = 0;
    for (int i = 0; i < text->nLines; ++i)
        if (text->lines[static_cast<std::size_t>(i)].firstChar <= index)
            found = i;
    return found;
}

// The extent of a laid-out line along itself: from its start by the steps
// of its characters.
void AlongExtent(CPicText* text, const CTextLine& l, int64_t& lo, int64_t& hi)
{
    const bool vertical = text->IsVertical();
    lo = vertical ? l.y : l.x;
    int64_t used = 0;
    const int end = std::min(l.firstChar + l.charCount, text->nGlyphs);
    for (int i = std::max(0, l.firstChar); i < end; ++i)
        used += vertical ? text->glyphs[static_cast<std::size_t>(i)].dy : text->glyphs[static_cast<std::size_t>(i)].dx;
    hi = lo + std::max<int64_t>(used, 0);
}

// The line of a laid-out text nearest to a point of the text's own space:
// across its rows by their extents, across its columns by their axes, as
// the stage places them (a box's alignment may move them off the edge
// the text starts from); of lines as near across, the one nearest along
// itself (a box's columns hold lines side by side).
int LaidLineAt(CPicText* text, const SPOINT& p)
{
    const bool vertical = text->IsVertical();
    int best = 0;
    int64_t bestOff = INT64_MAX, bestAlong = INT64_MAX;
    for (int i = 0; i < text->nLines; ++i) {
        const CTextLine& l = text->lines[static_cast<std::size_t>(i)];
        const int64_t lo = vertical ? int64_t(l.x) - l.columnWidth / 2 : int64_t(l.y) - l.ascent;
        const int64_t hi = vertical ? int64_t(l.x) + l.columnWidth / 2 : int64_t(l.y) + l.descent;
        const int64_t at = vertical ? p.x : p.y;
        const int64_t off = at < lo ? lo - at : at > hi ? at - hi : 0;
        int64_t from = 0, to = 0;
        AlongExtent(text, l, from, to);
        const int64_t on = vertical ? p.y : p.x;
        const int64_t along = on < from ? from - on : on > to ? on - to : 0;
        if (off < bestOff || (off == bestOff && along < bestAlong)) {
            bestOff = off;
            bestAlong = along;
            best = i;
        }
    }
    return best;
}

// The index in the edited container's own text of a laid-out position:
// before laid-out character `index` of container `k`, or at its text's
// end. Clamped to the edited container's own text.
int OwnIndexOfLaid(const ChainMap& map, CPicVeldsparText* edited, std::size_t k, int index)
{
    const int size = static_cast<int>(VeldsparDozade::getTextInFlow(edited, false, false).GetLength());
    const int j = map.laidStart[k] + index;
    int own = static_cast<int>(map.own.size());
    for (std::size_t i = 0; i < map.match.size(); ++i)
        if (map.match[i] >= j) {
            own = static_cast<int>(i);
            break;
        }
    return std::clamp(own - map.offset, 0, size);
}

// Whether the place before laid-out character `index` of container `k`
// stands inside the laid-out characters that show one own character (a
// sharp s shown as "SS"), where no caret of the own text stands.
bool InsideShownCharacter(const ChainMap& map, std::size_t k, int index)
{
    const int j = map.laidStart[k] + index;
    for (std::size_t i = 0; i < map.match.size(); ++i)
        if (map.match[i] >= 0 && map.match[i] < j && j < map.matchEnd[i])
            return true;
    return false;
}

// Whether the flow runs on from laid-out character `index` of container
// `k` straight into a later container: the own character after the one it
// shows is laid out there (no paragraph end lies between).
bool RunsOnAfter(const ChainMap& map, std::size_t k, int index)
{
    const int j = map.laidStart[k] + index;
    for (std::size_t i = 0; i < map.match.size(); ++i)
        if (map.match[i] == j)
            return i + 1 < map.match.size() && map.match[i + 1] >= 0 &&
                   map.laid[static_cast<std::size_t>(map.match[i + 1])].container > k;
    return false;
}

} // namespace

namespace {

// The laid-out position a click at `point` gives: in the container of the
// chain whose box holds the point as it shows, else in `clicked`, on the
// line or column nearest to it. A container placed in depth shows turned,
// but flat while it is edited (`edited`). False when that container shows
// nothing.
bool LaidAtPoint(const ChainMap& map, CPicVeldsparText* clicked, CPicVeldsparText* edited, SPOINT shown,
                 std::size_t& k, int& index)
{
    // The point on each container as it is drawn flat.
    auto flatPoint = [&](CPicVeldsparText* container, SPOINT& flat) {
        return container->FlatPointOf(shown, container == edited, flat);
    };
    k = map.chain.size();
    for (std::size_t i = 0; i < map.chain.size() && k == map.chain.size(); ++i) {
        CPicVeldsparText* container = map.chain[i];
        if (!container->StageText())
            continue;
        SPOINT flat;
        if (!flatPoint(container, flat))
            continue;
        SRECT box;
        if (container->HasMatrix3D()) {
            box = container->FlatBox();
        } else {
            CPicBounds bounds;
            container->GetBounds(&bounds);
            box = bounds.m_rect;
        }
        if (RectPointIn(&box, &flat))
            k = i;
    }
    if (k == map.chain.size())
        k = static_cast<std::size_t>(std::find(map.chain.begin(), map.chain.end(), clicked) - map.chain.begin());
    if (k == map.chain.size() || !map.chain[k]->StageText())
        return false;
    SPOINT point;
    if (!flatPoint(map.chain[k], point))
        point = shown;
    CPicText* text = map.chain[k]->StageText();
    index = 0;
    if (text->nLines <= 0)
        return true;
    PlaceLaidText(map.chain[k], text);
    MATRIX inverse;
    if (!MatrixInvert(&text->matrix, &inverse))
        return false;
    SPOINT p;
    MatrixTransformPoint(&inverse, &point, &p);
    const CTextLine& line = text->lines[static_cast<std::size_t>(LaidLineAt(text, p))];
    index = text->FindPosFromX(&line, text->IsVertical() ? p.y : p.x);
    // Past the end of a box's last line, where the line wrapped at a space
    // and the flow runs on into the next container: before the space, as
    // past the end of a wrapped line.
    if (index + 1 == text->GetLength() && index > line.firstChar &&
        text->glyphs[static_cast<std::size_t>(index - 1)].ch == u' ' && RunsOnAfter(map, k, index - 1))
        --index;
    return true;
}

} // namespace

int IndexAtPoint(CPicVeldsparText* edited, CPicVeldsparText* clicked, SPOINT point, bool editedShownFlat)
{
    ChainMap map;
    std::size_t k = 0;
    int index = 0;
    if (!MapChain(edited, map) || !LaidAtPoint(map, clicked, editedShownFlat ? edited : nullptr, point, k, index))
        return -1;
    return OwnIndexOfLaid(map, edited, k, index);
}

bool OwnPlaceAtPoint(CPicVeldsparText* clicked, SPOINT point, CPicVeldsparText*& owner, int& index)
{
    owner = nullptr;
    ChainMap map;
    std::size_t k = 0;
    int laid = 0;
    if (!MapChain(clicked, map) || !LaidAtPoint(map, clicked, nullptr, point, k, laid))
        return false;
    // The place in the chain's own texts, then the container whose own
    // text holds it: the one holding the character there, else the last
    // one whose text ends there.
    const int j = map.laidStart[k] + laid;
    int at = static_cast<int>(map.own.size());
    for (std::size_t i = 0; i < map.match.size(); ++i)
        if (map.match[i] >= j) {
            at = static_cast<int>(i);
            break;
        }
    int start = 0;
    for (CPicVeldsparText* container : map.chain) {
        const int length = static_cast<int>(VeldsparDozade::getTextInFlow(container, false, false).GetLength());
        if (at < start + length || (at == start + length && length > 0)) {
            owner = container;
            index = at - start;
            if (at < start + length)
                return true;
        }
        start += length;
    }
    if (!owner) {
        owner = clicked;
        index = 0;
    }
    return true;
}

namespace {

// Whether line `i` of a laid-out text begins another column of its box:
// rows begin one with a line standing no lower than the one before it,
// vertical columns with a line standing no further on across the box.
bool StartsColumn(CPicText* text, int i)
{
    if (i <= 0)
        return true;
    const CTextLine& l = text->lines[static_cast<std::size_t>(i)];
    const CTextLine& before = text->lines[static_cast<std::size_t>(i - 1)];
    if (!text->IsVertical())
        return l.y <= before.y;
    return text->IsFlowReversed() ? l.x >= before.x : l.x <= before.x;
}

// How far along the lines the column of a box holding line `line` lies
// from the text's first column (right of it for rows, below it for
// vertical text): as far as its lines' earliest start lies from the first
// column's.
int64_t ColumnShift(CPicText* text, int line)
{
    if (!text || line <= 0 || line >= text->nLines)
        return 0;
    const bool vertical = text->IsVertical();
    std::vector<int64_t> start;
    std::size_t own = 0;
    for (int i = 0; i < text->nLines; ++i) {
        const CTextLine& l = text->lines[static_cast<std::size_t>(i)];
        const int64_t along = vertical ? l.y : l.x;
        if (StartsColumn(text, i))
            start.push_back(along);
        else
            start.back() = std::min<int64_t>(start.back(), along);
        if (i == line)
            own = start.size() - 1;
    }
    return start[own] - start.front();
}

} // namespace

namespace {

// Where the caret stands in the laid-out texts: its container's place in
// the chain, that container's laid-out text, the index in it and its line.
struct LaidPlace
{
    std::size_t k = 0;
    CPicText* text = nullptr;
    int index = 0;
    int line = 0;
};

bool CaretPlace(const ChainMap& map, CPicVeldsparText* edited, int caret, LaidPlace& at)
{
    const int size = static_cast<int>(VeldsparDozade::getTextInFlow(edited, false, false).GetLength());
    if (!LaidCaret(map, edited, std::clamp(caret, 0, size) + map.offset, at.k, at.index))
        return false;
    at.text = map.chain[at.k]->StageText();
    if (!at.text || at.text->nLines <= 0)
        return false;
    at.line = LaidLineOf(at.text, at.index);
    return true;
}

// The lines [first, end) of the column of a box that holds line `line`
// (StartsColumn); all the text's lines in a box of one column.
void ColumnOfLine(CPicText* text, int line, int& first, int& end)
{
    first = 0;
    end = text->nLines;
    for (int i = 1; i < text->nLines; ++i) {
        if (!StartsColumn(text, i))
            continue;
        if (i <= line) {
            first = i;
        } else {
            end = i;
            break;
        }
    }
}

// The caret `step` lines on from its place, on through the chain's
// containers (past those that show nothing), at its place along the line
// or the one `along` gives. Past the chain's first or last line the caret
// stays where it is, or with `stopAtEnds` goes to that line.
int MoveLines(const ChainMap& map, CPicVeldsparText* edited, int caret, const LaidPlace& from, int step, int* along,
              bool stopAtEnds)
{
    CPicText* text = from.text;
    // The caret's place along its line, kept on the line it moves to; the
    // containers' texts share their origin at the box's corner, so the
    // place holds in the next container's first line too.
    const int place = along && *along != kNoAlong
                          ? *along
                          : static_cast<int>(std::clamp<int64_t>(text->FindXFromPos(from.index) -
                                                                     ColumnShift(text, from.line),
                                                                 -0x7FFFFFF, 0x7FFFFFF));
    if (along)
        *along = place;
    auto linesOf = [&](std::size_t c) {
        CPicText* t = map.chain[c]->StageText();
        return t ? t->nLines : 0;
    };
    std::size_t k = from.k;
    int64_t line = int64_t(from.line) + step;
    while (line < 0 || line >= linesOf(k)) {
        // On into the container before or after, the lines left to go
        // counted on in it.
        const bool back = line < 0;
        if (back ? k == 0 : k + 1 >= map.chain.size()) {
            if (!stopAtEnds)
                return caret;
            // The chain's first or last line: in the nearest container
            // that shows any, which the caret's own container does.
            while (linesOf(k) == 0)
                k = back ? k + 1 : k - 1;
            line = back ? 0 : linesOf(k) - 1;
            break;
        }
        if (back) {
            --k;
            line += linesOf(k);
        } else {
            line -= linesOf(k);
            ++k;
        }
    }
    text = map.chain[k]->StageText();
    const int target = static_cast<int>(line);
    const int64_t at = std::clamp<int64_t>(place + ColumnShift(text, target), -0x7FFFFFF, 0x7FFFFFF);
    const int to = text->FindPosFromX(&text->lines[static_cast<std::size_t>(target)], static_cast<int>(at));
    return OwnIndexOfLaid(map, edited, k, to);
}

// The index in the edited container's own text just after the own
// character that laid-out character `index` of container `k` shows;
// before the laid-out position after it when it shows none. Clamped to
// the edited container's own text.
int OwnIndexAfterLaid(const ChainMap& map, CPicVeldsparText* edited, std::size_t k, int index)
{
    const int j = map.laidStart[k] + index;
    for (std::size_t i = 0; i < map.match.size(); ++i)
        if (map.match[i] == j) {
            const int size = static_cast<int>(VeldsparDozade::getTextInFlow(edited, false, false).GetLength());
            return std::clamp(static_cast<int>(i) + 1 - map.offset, 0, size);
        }
    return OwnIndexOfLaid(map, edited, k, index + 1);
}

} // namespace

int LineMoveInChain(CPicVeldsparText* edited, int caret, int step, int* along)
{
    ChainMap map;
    LaidPlace at;
    if (!MapChain(edited, map) || !CaretPlace(map, edited, caret, at))
        return caret;
    return MoveLines(map, edited, caret, at, step, along, false);
}

int PageMoveInChain(CPicVeldsparText* edited, int caret, int step, int* along)
{
    ChainMap map;
    LaidPlace at;
    if (!MapChain(edited, map) || !CaretPlace(map, edited, caret, at))
        return caret;
    int first = 0, end = 0;
    ColumnOfLine(at.text, at.line, first, end);
    const int page = std::max(1, end - first);
    return MoveLines(map, edited, caret, at, step < 0 ? -page : page, along, true);
}

int SideMoveInChain(CPicVeldsparText* edited, int caret, bool left)
{
    ChainMap map;
    LaidPlace at;
    if (!MapChain(edited, map) || !CaretPlace(map, edited, caret, at) || at.text->IsVertical())
        return -1;
    const CTextLine& line = at.text->lines[static_cast<std::size_t>(at.line)];
    if (!pictext_bidi::LineIsReordered(*at.text, line))
        return -1;
    // Places inside the laid-out characters that show one own character
    // (a sharp s shown as "SS") are passed over.
    for (int from = at.index, steps = 0; steps <= line.charCount; ++steps) {
        const int to = pictext_bidi::VisualNeighbour(*at.text, line, from, left);
        if (to < 0)
            break;
        from = to;
        if (InsideShownCharacter(map, at.k, to))
            continue;
        const int own = OwnIndexOfLaid(map, edited, at.k, to);
        if (own != caret)
            return own;
    }
    // At the row's end that way: on to the next row's start when that is
    // the way its paragraph runs, else to the end of the row before.
    if (left == pictext_bidi::LineRunsRightToLeft(*at.text, line))
        return OwnIndexOfLaid(map, edited, at.k, line.firstChar + line.charCount);
    return std::max(0, OwnIndexOfLaid(map, edited, at.k, line.firstChar) - 1);
}

int LineEndInChain(CPicVeldsparText* edited, int caret, bool toEnd)
{
    ChainMap map;
    LaidPlace at;
    if (!MapChain(edited, map) || !CaretPlace(map, edited, caret, at))
        return caret;
    const CTextLine& line = at.text->lines[static_cast<std::size_t>(at.line)];
    // The line's last character is a paragraph end, a space where it
    // wrapped or the text's end, none of which the caret goes past; a
    // line broken inside a word ends before its last character, as a
    // caret after it stands at the next line's start.
    const int last = line.firstChar + line.charCount - 1;
    if (!toEnd || last <= line.firstChar)
        return OwnIndexOfLaid(map, edited, at.k, line.firstChar);
    // A box's last line from which the flow runs on into the next
    // container ends before its last character too: a caret after it
    // stands at the next container's start.
    if (last + 1 == at.text->GetLength() && RunsOnAfter(map, at.k, last - 1))
        return OwnIndexOfLaid(map, edited, at.k, last - 1);
    return OwnIndexAfterLaid(map, edited, at.k, last - 1);
}

namespace {

// The Unicode word boundaries (root locale), one iterator a thread, on
// `text`; null when the library offers none.
icu::BreakIterator* WordsOf(const std::u16string& text, icu::UnicodeString& chars)
{
    thread_local std::unique_ptr<icu::BreakIterator> words;
    UErrorCode status = U_ZERO_ERROR;
    if (!words) {
        words.reset(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            words.reset();
    }
    if (!words)
        return nullptr;
    chars.setTo(false, text.data(), static_cast<int32_t>(text.size()));
    words->setText(chars);
    return words.get();
}

// The word that holds position `p` by the same boundaries as word moves:
// the stretch of letters, digits, kana or ideographs around it (its marks
// with it); anything else (a space, punctuation, a tab, an inline graphic)
// alone; at a paragraph's or the text's end the word that ends there.
void WordAt(const std::u16string& text, int p, int& from, int& to)
{
    const int n = static_cast<int>(text.size());
    p = std::clamp(p, 0, n);
    auto at = [&](int i) { return text[static_cast<std::size_t>(i)]; };
    // One character, a surrogate pair whole.
    auto alone = [&](int i) {
        from = i;
        to = i + 1;
        if (U16_IS_LEAD(at(i)) && to < n && U16_IS_TRAIL(at(to)))
            ++to;
        else if (U16_IS_TRAIL(at(i)) && i > 0 && U16_IS_LEAD(at(i - 1)))
            --from;
    };
    const bool atEnd = p == n || at(p) == u'\r';
    if (atEnd && p == 0) {
        from = to = p;
        return;
    }
    icu::UnicodeString chars;
    icu::BreakIterator* words = WordsOf(text, chars);
    const int inside = atEnd ? p - 1 : p;
    if (!words) {
        if (atEnd)
            from = to = p;
        else
            alone(p);
        return;
    }
    // The stretch between the boundaries around `inside`.
    const int32_t end = words->following(inside);
    const bool word = end != icu::BreakIterator::DONE && words->getRuleStatus() >= UBRK_WORD_NONE_LIMIT;
    const int32_t begin = words->preceding(inside + 1);
    if (word && begin != icu::BreakIterator::DONE) {
        from = begin;
        to = end;
    } else if (atEnd) {
        from = to = p;
    } else {
        alone(p);
    }
}

} // namespace

void WordsAround(const std::u16string& text, int a, int b, int& from, int& to)
{
    int af = 0, at = 0, bf = 0, bt = 0;
    WordAt(text, a, af, at);
    WordAt(text, b, bf, bt);
    from = std::min(af, bf);
    to = std::max(at, bt);
}

int WordMove(const std::u16string& text, int caret, bool back)
{
    const int n = static_cast<int>(text.size());
    caret = std::clamp(caret, 0, n);
    if (back ? caret == 0 : caret == n)
        return caret;
    icu::UnicodeString chars;
    icu::BreakIterator* words = WordsOf(text, chars);
    if (!words)
        return back ? 0 : n;
    // The boundary that starts a word: the stretch after it has a word's
    // status.
    auto startsWord = [&](int32_t at) {
        if (words->following(at) == icu::BreakIterator::DONE)
            return false;
        return words->getRuleStatus() >= UBRK_WORD_NONE_LIMIT;
    };
    if (back) {
        for (int32_t at = words->preceding(caret); at != icu::BreakIterator::DONE && at > 0;
             at = words->preceding(at))
            if (startsWord(at))
                return at;
        return 0;
    }
    for (int32_t at = words->following(caret); at != icu::BreakIterator::DONE && at < n;) {
        const int32_t next = words->following(at);
        if (next == icu::BreakIterator::DONE)
            break;
        if (words->getRuleStatus() >= UBRK_WORD_NONE_LIMIT)
            return at;
        at = next;
    }
    return n;
}

namespace {

// The place along the line that the last line move kept, and the text
// and selection it left.
struct RememberedPlace
{
    CPicVeldsparText* text = nullptr;
    int anchor = 0, caret = 0;
    std::u16string chars;
    int along = kNoAlong;
};

RememberedPlace& Remembered()
{
    static RememberedPlace place;
    return place;
}

} // namespace

void RememberAlong(CPicVeldsparText* text, int along)
{
    RememberedPlace& r = Remembered();
    r.text = text;
    r.along = along;
    if (!text)
        return;
    r.anchor = VeldsparDozade::getStartSelection(text);
    r.caret = VeldsparDozade::getEndSelection(text);
    r.chars = VeldsparDozade::getTextInFlow(text, false, false).Str();
}

int RememberedAlong(CPicVeldsparText* text)
{
    const RememberedPlace& r = Remembered();
    if (!text || r.text != text || r.anchor != VeldsparDozade::getStartSelection(text) ||
        r.caret != VeldsparDozade::getEndSelection(text) || r.chars != VeldsparDozade::getTextInFlow(text, false, false).Str())
        return kNoAlong;
    return r.along;
}

namespace {

// A container's selection as it was before a change: applied, it puts
// that selection back and records the one it replaces.
class SelectionUndoItem : public CUndoItem
{
public:
    SelectionUndoItem(CPicVeldsparText* text, int anchor, int caret) : m_text(text), m_anchor(anchor), m_caret(caret) {}
    static void Record(CPicVeldsparText* text)
    {
        if (CUndoTransaction* open = CUndoTransaction::theUndo; open && !CUndoTransaction::m_undoDisabled)
            open->AddItem(new SelectionUndoItem(text, VeldsparDozade::getStartSelection(text),
                                                VeldsparDozade::getEndSelection(text)));
    }
    void Apply() override
    {
        Record(m_text);
        VeldsparDozade::setSelection(m_text, m_anchor, m_caret, false);
    }

private:
    CPicVeldsparText* m_text;
    int m_anchor, m_caret;
};

} // namespace

void SelectRecorded(CPicVeldsparText* text, int anchor, int caret)
{
    Remembered().text = nullptr;
    if (!text)
        return;
    SelectionUndoItem::Record(text);
    VeldsparDozade::setSelection(text, anchor, caret, false);
}

} // namespace veldspar2classic
