// What tools ask of a classic text about points and paths (clicks tested
// on the glyph outlines of static text, the character under a point, lasso
// paths, outline bounds), keeping a scroll box's view on the caret, and
// breaking a text apart into one text per character or into a shape.
#include <algorithm>

#include "FontManagement/GlyphOutline.h"
#include "Geometry/Path.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicText_p.h"
#include "ObjectStore/PicTextBidi.h"
#include "ObjectStore/PicTextTurn.h"
#include "Renderer/Draw.h"
#include "Utility/Language.h"
#include "ksadocmodel/src/BreakApart.h"

using namespace pictext_detail;

namespace {

constexpr uint32_t kBlackHitColour = 0x00010101;

bool Visible(char16_t ch)
{
    return ch != kReturn && ch != kSpace;
}

SRECT InkBox(const CTextChar& g, const SPOINT& pen)
{
    return SRECT{SCOORD(pen.x + g.inkLeft), SCOORD(pen.x + g.inkRight), SCOORD(pen.y + g.inkTop),
                 SCOORD(pen.y + g.inkBottom)};
}

int16_t InkClamp(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

SRECT Grown(SRECT r, SCOORD by)
{
    if (!RectIsEmpty(&r))
        RectInset(-by, &r);
    return r;
}

// Whether a character of a column lies sideways there, drawn as a row
// turned a quarter (down the column is along its row).
bool LiesSideways(CPicText& text, const CTextChar& g)
{
    if (!text.IsVertical())
        return false;
    const CTextStyle& s = text.styles[size_t(g.styleIndex)];
    return s.rotation && !s.ideographic && !s.horizontalInColumn && !s.glyphTurn;
}

// Where the outline of a character lying sideways at `pen` (on the
// column's axis, down the column) starts, as drawn: its baseline placed
// across the column by the em box's place in it.
SPOINT SidewaysOrigin(const CTextStyle& style, const CTextLine& line, SPOINT pen)
{
    // A superscript's or subscript's baseline moves across from there by its
    // shift, raised to the right (towards the glyphs' tops).
    unsigned short adjusted = 0;
    short shift = 0;
    style.CalcAdjust(&adjusted, &shift);
    int64_t x = pen.x;
    x += (int64_t(line.columnWidth) - style.ascent - style.descent) / 2 + style.descent - line.columnWidth / 2 - shift;
    x += style.baselineShift;
    SPOINT origin{SCOORD(x), pen.y};
    if (style.aliasText) {
        origin.x = SnapToPixel(origin.x);
        origin.y = SnapToPixel(origin.y);
    }
    return origin;
}

// Where the outline of a character standing upright in a column (not
// lying sideways) starts, as drawn, from its pen on the column's axis: an
// ideograph hangs from the axis; a letter stands left of the axis by half
// its ink with its baseline an ascent down, a superscript's or subscript's
// at its smaller ascent and against the column's right or left edge. Rich
// text's own baseline shift moves either across the column.
SPOINT UprightColumnOrigin(const CTextStyle& style, const CTextLine& line, const CTextChar& g, SPOINT pen)
{
    unsigned short adjusted = 0;
    short shift = 0;
    const bool positioned = style.CalcAdjust(&adjusted, &shift);
    int64_t x = line.x, y = pen.y;
    if (!style.ideographic && !style.rotation) {
        const int64_t half = (int64_t(g.inkRight) - g.inkLeft) / 2;
        if (!positioned) {
            x -= half;
            y += style.ascent;
        } else {
            x += shift <= 0 ? line.columnWidth / 2 - 2 * half : -(line.columnWidth / 2);
            y += style.size ? int64_t(adjusted) * style.ascent / style.size : 0;
        }
    }
    x += style.baselineShift;
    SPOINT origin{SCOORD(x), SCOORD(y)};
    if (style.aliasText) {
        origin.x = SnapToPixel(origin.x);
        origin.y = SnapToPixel(origin.y);
    }
    return origin;
}

// The box a character's glyph is drawn in, from its pen as visited: in
// rows its ink raised by rich text's own baseline shift; in a column its
// cell along the column, across it where its origin stands (a sideways
// superscript's or subscript's em box at its smaller size; a run set
// across the column the whole run's cell).
SRECT DrawnBox(CPicText& text, const CTextLine& line, int i, const CTextChar& g, SPOINT pen, bool sideways)
{
    const CTextStyle& style = text.styles[size_t(g.styleIndex)];
    SRECT ink = InkBox(g, pen);
    if (!text.IsVertical()) {
        RectOffset(0, SCOORD(-style.baselineShift), &ink);
        return ink;
    }
    if (style.horizontalInColumn) {
        SRECT run;
        pictext_turn::AcrossOrigin(text, line, i, pen.y, &run);
        return run;
    }
    unsigned short adjusted = 0;
    short shift = 0;
    if (!style.CalcAdjust(&adjusted, &shift) || style.glyphTurn || style.horizontalInColumn) {
        RectOffset(style.baselineShift, 0, &ink);
        return ink;
    }
    const int64_t length = int64_t(g.inkBottom) - g.inkTop;
    if (sideways) {
        const SPOINT origin = SidewaysOrigin(style, line, pen);
        const int64_t a = style.size ? int64_t(style.ascent) * adjusted / style.size : 0;
        const int64_t d = style.size ? int64_t(style.descent) * adjusted / style.size : 0;
        return SRECT{SCOORD(origin.x - d), SCOORD(origin.x + a), ink.ymin, ink.ymax};
    }
    if (style.ideographic) {
        const int64_t x = int64_t(line.x) + style.baselineShift;
        return SRECT{SCOORD(x - adjusted / 2), SCOORD(x + adjusted / 2), pen.y, SCOORD(pen.y + length)};
    }
    const SPOINT origin = UprightColumnOrigin(style, line, g, pen);
    return SRECT{origin.x, SCOORD(int64_t(origin.x) + g.inkRight - g.inkLeft), pen.y, SCOORD(pen.y + length)};
}

// Calls visit(index, glyph, pen) for each visible glyph of the line, the pen
// at the glyph's origin, until visit answers true; answers whether it did.
// A glyph that stands for several characters (a ligature) is visited once,
// at its first character, its ink across all of theirs; characters of
// bidirectional rows at their places from the left. A mark placed off its
// pen is visited where it is drawn: in rows moved by its offset, lying
// sideways in a column moved by it turned a quarter (along its row is down
// the column, its downwards to the column's left), its ink box put back
// relative to that pen.
template <class Visit>
bool VisitVisibleGlyphs(CPicText& text, const CTextLine& line, Visit&& visit)
{
    const std::vector<CTextChar>& glyphs = text.glyphs;
    int64_t px = line.x, py = line.y;
    const int end = std::min(line.firstChar + line.charCount, text.nGlyphs);
    const bool reordered = !text.IsVertical() && pictext_bidi::LineIsReordered(text, line);
    const std::vector<int64_t> lefts = reordered ? pictext_bidi::VisualLefts(text, line) : std::vector<int64_t>();
    for (int i = line.firstChar; i < end; ++i) {
        CTextChar g = glyphs[size_t(i)];
        SPOINT pen{SCOORD(px), SCOORD(py)};
        if (reordered)
            pen.x = SCOORD(pictext_bidi::GlyphLeft(text, line, lefts, i));
        px += g.dx;
        py += g.dy;
        if (g.glyph == CTextChar::kPartOfGlyph)
            continue;
        // A mark where the font places it over its base (its ink box
        // reaches from its own pen).
        const bool sideways = LiesSideways(text, g);
        if (g.offsetX != 0 || g.offsetY != 0) {
            if (!text.IsVertical()) {
                pen.x = SCOORD(int64_t(pen.x) + g.offsetX);
                pen.y = SCOORD(int64_t(pen.y) + g.offsetY);
                g.inkLeft = InkClamp(int64_t(g.inkLeft) - g.offsetX);
                g.inkRight = InkClamp(int64_t(g.inkRight) - g.offsetX);
                g.inkTop = InkClamp(int64_t(g.inkTop) - g.offsetY);
                g.inkBottom = InkClamp(int64_t(g.inkBottom) - g.offsetY);
            } else if (sideways) {
                pen.x = SCOORD(int64_t(pen.x) - g.offsetY);
                pen.y = SCOORD(int64_t(pen.y) + g.offsetX);
                g.inkLeft = InkClamp(int64_t(g.inkLeft) + g.offsetY);
                g.inkRight = InkClamp(int64_t(g.inkRight) + g.offsetY);
                g.inkTop = InkClamp(int64_t(g.inkTop) - g.offsetX);
                g.inkBottom = InkClamp(int64_t(g.inkBottom) - g.offsetX);
            }
        }
        if (g.glyph != 0)
            for (int j = i + 1; j < end && glyphs[size_t(j)].glyph == CTextChar::kPartOfGlyph; ++j) {
                if (sideways)
                    g.inkBottom = InkClamp(int32_t(g.inkBottom) + glyphs[size_t(j)].dy);
                else
                    g.inkRight = InkClamp(int32_t(g.inkRight) + glyphs[size_t(j)].dx);
            }
        if (Visible(g.ch) && visit(i, g, pen))
            return true;
    }
    return false;
}

// Where a visited glyph's outline is drawn, from its own frame into the
// text's: a row's at its pen (already moved by its shifts), a column's
// across the column (`own` its style at full size, `sized` at the size
// drawn); a glyph lying sideways turned a quarter from its origin there;
// a turned glyph turned about the middle of its cell; one of a run set
// across its column where its place in the run puts it.
MATRIX OutlinePlacement(CPicText& text, const CTextStyle& own, const CTextStyle& sized, const CTextLine& line,
                        int i, const CTextChar& g, SPOINT pen, bool sideways)
{
    const bool vertical = text.IsVertical();
    if (own.glyphTurn && !(vertical && own.horizontalInColumn) && !sideways)
        return pictext_turn::TurnedPlacement(text, line, g, sized, pen.x, pen.y, pen.y);
    SPOINT origin = pen;
    if (vertical && sideways) {
        origin = SidewaysOrigin(sized, line, pen);
        return MATRIX{0, fixed1, -fixed1, 0, origin.x, origin.y};
    }
    if (vertical && own.horizontalInColumn)
        origin = pictext_turn::AcrossOrigin(text, line, i, pen.y);
    else if (vertical)
        origin = UprightColumnOrigin(own, line, g, pen);
    return MATRIX{fixed1, 0, 0, fixed1, origin.x, origin.y};
}

// The glyph outline placed by `at` and then by `m`.
MATRIX Placed(const MATRIX& at, const MATRIX& m)
{
    MATRIX out;
    MatrixConcat(&at, &m, &out);
    return out;
}

// Prepares an outline consumer for a glyph of `style` (already carrying the
// superscript or subscript size).
void PrepareGlyph(CGlyphOutline& consumer, const CTextStyle& style)
{
    if (style.aliasText)
        consumer.context.SetSmallTextFlag(true, style.size);
    consumer.SetStyle(&style);
}

} // namespace

CTextStyle CPicText::GlyphStyleAt(int index, SPOINT* pen)
{
    CTextStyle style = StyleOf(index);
    unsigned short adjusted = 0;
    short shift = 0;
    // A row's superscript or subscript moves up or down by its shift, and
    // a row by rich text's own baseline shift; a column's characters are
    // placed across it by their callers.
    const bool vertical = IsVertical();
    if (style.CalcAdjust(&adjusted, &shift)) {
        style.size = adjusted;
        if (pen && !vertical)
            pen->y = SCOORD(int64_t(pen->y) + shift);
    }
    if (pen && !vertical)
        pen->y = SCOORD(int64_t(pen->y) - style.baselineShift);
    if (style.aliasText && pen) {
        pen->x = SnapToPixel(pen->x);
        pen->y = SnapToPixel(pen->y);
    }
    style.document = OwnerModel();
    return style;
}

// ---------------------------------------------------------------------------
// Hit testing

bool CPicText::HitTest(CPicHitTest* probe)
{
    return HitTestText(probe, false);
}

bool CPicText::HitTestText(CPicHitTest* probe, bool wholeBox)
{
    if (!probe)
        return false;
    CPicHitTest local = *probe;
    local.InverseTransform(&matrix);
    Compose(false);
    const SPOINT& p = local.point;
    const SCOORD tolerance = local.tolerance;
    bool hit = false;
    if (!IsEditable() && !IsSelected() && !wholeBox) {
        const SRECT drawn = Grown(drawnBounds, tolerance);
        if (!RectPointIn(&drawn, &p))
            return false;
        InstallGlyphOutlines();
        const bool vertical = IsVertical();
        for (int li = 0; li < nLines && !hit; ++li) {
            const CTextLine& line = lines[size_t(li)];
            const SRECT box = Grown(line.bounds, tolerance);
            if (RectIsEmpty(&box) || !RectPointIn(&box, &p))
                continue;
            if (vertical) {
                hit = true;
                break;
            }
            hit = VisitVisibleGlyphs(*this, line, [&](int i, const CTextChar& g, SPOINT pen) {
                const SRECT ink = Grown(DrawnBox(*this, line, i, g, pen, false), tolerance);
                if (RectIsEmpty(&ink) || !RectPointIn(&ink, &p))
                    return false;
                const CTextStyle style = GlyphStyleAt(i, &pen);
                CHitTestGlyph tester;
                PrepareGlyph(tester, style);
                tester.fontGlyph = g.glyph;
                // The point in the glyph's own frame (a turned glyph's
                // turned back).
                const MATRIX at = OutlinePlacement(*this, StyleOf(i), style, line, i, g, pen, false);
                MATRIX back;
                if (!MatrixInvert(&at, &back))
                    return false;
                SPOINT relative;
                MatrixTransformPoint(&back, &p, &relative);
                const bool read = tester.HitTest(g.ch, relative, tolerance);
                return !read || tester.Hit();
            });
        }
    } else {
        const SRECT box = Grown(visibleBounds, tolerance);
        hit = RectPointIn(&box, &p);
    }
    if (hit && probe->colour && probe->colourFound) {
        SPOINT stage = probe->point;
        const int pos = std::clamp(PointToPos(&stage, nullptr), 0, std::max(0, nGlyphs - 1));
        const uint32_t colour = StyleOf(pos).color.all & 0x00FFFFFFu;
        *probe->colour = colour == 0 ? kBlackHitColour : colour;
        *probe->colourFound = true;
    }
    return hit;
}

int CPicText::PointToPos(SPOINT* stagePoint, bool* outsideView)
{
    if (outsideView)
        *outsideView = false;
    Compose(false);
    if (nLines <= 0 || !stagePoint)
        return 0;
    MATRIX placement = PlacementMatrix(), inverse;
    if (!MatrixInvert(&placement, &inverse))
        MatrixIdentity(&inverse);
    SPOINT p;
    MatrixTransformPoint(&inverse, stagePoint, &p);
    if (IsVertical()) {
        const int column = FindLineFromY(p.x);
        return FindPosFromX(&lines[size_t(column)], p.y);
    }
    const int line = FindLineFromY(p.y);
    const CTextLine& l = lines[size_t(line)];
    const int pos = FindPosFromX(&l, p.x);
    if (outsideView && IsScrollBox(false)) {
        const int counted = pos >= l.firstChar + l.charCount ? line + 1 : line;
        *outsideView = counted < firstVisibleLine || (lastVisibleLine >= 0 && counted > lastVisibleLine);
    }
    return pos;
}

// ---------------------------------------------------------------------------
// Lassos and outline bounds

int CPicText::PathCompare(PATH* path, int, bool)
{
    if (!path)
        return 1;
    Compose(false);
    const int whole = PathRectIn(path, &drawnBounds, &matrix);
    if (whole != 3)
        return whole;
    InstallGlyphOutlines();
    int inside = 0, outside = 0;
    // Counts one answer; true when both kinds have now been met.
    auto count = [&](int answer) {
        if (answer == 2)
            ++inside;
        else if (answer == 1)
            ++outside;
        return inside > 0 && outside > 0;
    };
    for (int li = 0; li < nLines; ++li) {
        const CTextLine& line = lines[size_t(li)];
        if (RectIsEmpty(&line.bounds))
            continue;
        const int lineAnswer = PathRectIn(path, &line.bounds, &matrix);
        if (lineAnswer != 3) {
            if (count(lineAnswer))
                return 3;
            continue;
        }
        const bool decided = VisitVisibleGlyphs(*this, line, [&](int i, const CTextChar& g, SPOINT pen) {
            const bool sideways = LiesSideways(*this, g);
            const SRECT ink = DrawnBox(*this, line, i, g, pen, sideways);
            if (RectIsEmpty(&ink) || (ink.xmin == ink.xmax && ink.ymin == ink.ymax))
                return false;
            int answer = PathRectIn(path, &ink, &matrix);
            if (answer == 3) {
                const CTextStyle style = GlyphStyleAt(i, IsVertical() ? nullptr : &pen);
                CCompareGlyph comparer;
                PrepareGlyph(comparer, style);
                comparer.fontGlyph = g.glyph;
                const MATRIX placed =
                    Placed(OutlinePlacement(*this, StyleOf(i), style, line, i, g, pen, sideways), matrix);
                answer = comparer.ComparePath(g.ch, path, &placed);
                if (answer == 3)
                    return true;
            }
            return count(answer);
        });
        if (decided)
            return 3;
    }
    return inside > 0 ? 2 : 1;
}

void CPicText::OutlineBounds(SRECT* rect)
{
    if (!rect)
        return;
    Compose(false);
    RectSetEmpty(rect);
    InstallGlyphOutlines();
    const bool vertical = IsVertical();
    for (int li = 0; li < nLines; ++li) {
        const CTextLine& line = lines[size_t(li)];
        VisitVisibleGlyphs(*this, line, [&](int i, const CTextChar& g, SPOINT pen) {
            const bool sideways = LiesSideways(*this, g);
            if (vertical) {
                // The cell on the column's axis; a mark lying sideways over
                // its base takes its cluster's, reaching back from its pen.
                // A run set across the column takes one cell together.
                const int32_t half = line.columnWidth / 2;
                const bool mark = sideways && (g.offsetX != 0 || g.offsetY != 0);
                const int64_t top = mark ? int64_t(pen.y) + g.inkTop : pen.y;
                SRECT cell{SCOORD(int64_t(line.x) - half), SCOORD(int64_t(line.x) + half), SCOORD(top),
                           SCOORD(top + g.inkBottom - g.inkTop)};
                if (StyleOf(i).horizontalInColumn) {
                    SRECT run;
                    pictext_turn::AcrossOrigin(*this, line, i, pen.y, &run);
                    cell.ymin = run.ymin;
                    cell.ymax = run.ymax;
                }
                RectUnion(rect, &cell, rect);
            }
            const CTextStyle style = GlyphStyleAt(i, vertical ? nullptr : &pen);
            const MATRIX at = OutlinePlacement(*this, StyleOf(i), style, line, i, g, pen, sideways);
            CGlyphBounds measure;
            PrepareGlyph(measure, style);
            measure.fontGlyph = g.glyph;
            SRECT glyph;
            if (measure.GetBounds(g.ch, &glyph) && !RectIsEmpty(&glyph)) {
                // Sideways or turned glyphs turned as drawn.
                SRECT placed;
                MatrixTransformRect(&at, &glyph, &placed);
                RectUnion(rect, &placed, rect);
            }
            return false;
        });
    }
}

void CPicText::GetStyleFromPos(CTextStyle* out, int pos)
{
    if (!out || nGlyphs <= 0)
        return;
    *out = StyleOf(std::clamp(pos, 0, nGlyphs - 1));
}

// ---------------------------------------------------------------------------
// Scrolling

int32_t CPicText::LineHeight(int line) const
{
    if (line < 0 || line >= nLines)
        return 0;
    const CTextLine& l = lines[size_t(line)];
    return int32_t(l.ascent) + l.descent + l.leading;
}

bool CPicText::LineFullyVisible(int line) const
{
    if (line < 0 || line >= nLines)
        return false;
    const CTextLine& l = lines[size_t(line)];
    return visibleBounds.ymin < int64_t(scrollOffset) + l.y - l.ascent &&
           int64_t(scrollOffset) + l.y + l.descent < visibleBounds.ymax;
}

void CPicText::ScrollUpTo(int line)
{
    while (firstVisibleLine > 0 && firstVisibleLine > line) {
        scrollOffset += LineHeight(firstVisibleLine - 1);
        --firstVisibleLine;
    }
    while (lastVisibleLine > firstVisibleLine && !LineFullyVisible(lastVisibleLine))
        --lastVisibleLine;
}

void CPicText::ScrollDownTo(int line)
{
    while (lastVisibleLine + 1 < nLines && lastVisibleLine < line) {
        scrollOffset -= LineHeight(lastVisibleLine + 1);
        ++lastVisibleLine;
    }
    while (firstVisibleLine < lastVisibleLine && !LineFullyVisible(firstVisibleLine))
        ++firstVisibleLine;
}

void CPicText::FindVisibleLines()
{
    int first = -1;
    for (int i = 0; i < nLines; ++i)
        if (LineFullyVisible(i)) {
            first = i;
            break;
        }
    if (first < 0)
        return;
    int last = first;
    while (last + 1 < nLines && LineFullyVisible(last + 1))
        ++last;
    firstVisibleLine = first;
    lastVisibleLine = last;
}

int CPicText::CaretLine()
{
    const int caret = selStart == selAnchor ? selEnd : selStart;
    return FindLineFromPos(std::clamp(caret, 0, std::max(0, nGlyphs - 1)), nullptr);
}

bool CPicText::ScrollUpdate(int kind, int line)
{
    Compose(false);
    if (!IsScrollBox(false) || nLines <= 0)
        return false;
    if (firstVisibleLine < 0 || lastVisibleLine < 0) {
        firstVisibleLine = lastVisibleLine = 0;
        FindVisibleLines();
    }
    const int32_t oldOffset = scrollOffset;
    const int oldFirst = firstVisibleLine, oldLast = lastVisibleLine;
    const int caret = std::clamp(selStart == selAnchor ? selEnd : selStart, 0, nGlyphs - 1);
    const int caretLine = CaretLine();
    auto lineOf = [&](int pos) { return FindLineFromPos(std::clamp(pos, 0, nGlyphs - 1), nullptr); };
    // Word starts: spaces skipped, then characters of the starting class
    // that are no delimiters passed.
    auto delimiter = [](char16_t ch) { return IsTextWordDelimiter(ch); };
    auto wordStart = [&](bool forward) {
        int p = caret;
        if (forward) {
            while (p < nGlyphs - 1 && glyphs[size_t(p)].ch == kSpace)
                ++p;
            const bool wide = glyphs[size_t(p)].ch >= 256;
            while (p < nGlyphs - 1 && !delimiter(glyphs[size_t(p)].ch) && (glyphs[size_t(p)].ch >= 256) == wide)
                ++p;
        } else {
            while (p > 0 && glyphs[size_t(p - 1)].ch == kSpace)
                --p;
            const bool wide = p > 0 && glyphs[size_t(p - 1)].ch >= 256;
            while (p > 0 && !delimiter(glyphs[size_t(p - 1)].ch) && (glyphs[size_t(p - 1)].ch >= 256) == wide)
                --p;
        }
        return p;
    };
    const bool fixedTarget = line >= 0;
    switch (fixedTarget ? -1 : kind) {
    case 0:
    case 1: {
        if (kind == 0 && caretLine == 0)
            break;
        const int target = kind == 0 ? caretLine - 1 : lineOf(caret - 1);
        if (target < firstVisibleLine)
            ScrollUpTo(firstVisibleLine - 1);
        break;
    }
    case 2:
    case 5: {
        const int target = kind == 5 ? caretLine + 1 : lineOf(caret + 1);
        if (target < nLines && target > lastVisibleLine)
            ScrollDownTo(lastVisibleLine + 1);
        break;
    }
    case 3:
        ScrollUpTo(lineOf(wordStart(false)));
        break;
    case 4:
        ScrollDownTo(lineOf(wordStart(true)));
        break;
    case 6:
        ScrollUpTo(lineOf(lines[size_t(caretLine)].firstChar));
        break;
    case 7:
        ScrollDownTo(lineOf(lines[size_t(caretLine)].firstChar + lines[size_t(caretLine)].charCount - 1));
        break;
    case 8:
        if (caretLine == 0)
            break;
        scrollOffset = 0;
        firstVisibleLine = 0;
        while (lastVisibleLine > firstVisibleLine && !LineFullyVisible(lastVisibleLine))
            --lastVisibleLine;
        break;
    case 9:
        ScrollDownTo(nLines - 1);
        break;
    case 10:
    case 11: {
        const int page = std::max(1, lastVisibleLine - firstVisibleLine);
        for (int k = 0; k < page; ++k) {
            if (kind == 10) {
                if (firstVisibleLine <= 0)
                    break;
                scrollOffset += LineHeight(firstVisibleLine - 1);
                --firstVisibleLine;
                --lastVisibleLine;
            } else {
                if (lastVisibleLine + 1 >= nLines)
                    break;
                scrollOffset -= LineHeight(lastVisibleLine + 1);
                ++firstVisibleLine;
                ++lastVisibleLine;
            }
        }
        FindVisibleLines();
        break;
    }
    default: {
        const int target = fixedTarget ? std::min(line, nLines - 1) : caretLine;
        if (target > lastVisibleLine)
            ScrollDownTo(target);
        else if (target < firstVisibleLine)
            ScrollUpTo(target);
        break;
    }
    }
    const bool scrolled = scrollOffset != oldOffset;
    if (scrolled || firstVisibleLine != oldFirst || lastVisibleLine != oldLast)
        Invalidate(1);
    return scrolled;
}

void CPicText::ToggleScrollingMode()
{
    SaveUndo(false);
    scrollable = scrollable ? 0 : 1;
    Invalidate(1);
    InvalChars(0, 0xffff);
}

// ---------------------------------------------------------------------------
// Break apart

bool CPicText::BreakIntoShape(ksadocmodel::IBreakApartManager* manager)
{
    CPicObj* parent = GetParent();
    auto* shape = new CPicShape;
    shape->SetFloater(true);
    ksadocmodel::IBreakApartManager::Select(manager, shape);
    parent->AddChild(shape, kAfterSibling, this);
    InstallGlyphOutlines();
    bool drawn = false;
    {
        CDrawShape draw(&shape->shape);
        draw.textPassFlags |= CDraw::kKeepObjectColours;
        Draw(&draw);
        drawn = !draw.Failed();
    }
    shape->Invalidate(kInvalidateAdded);
    Clear();
    return drawn;
}

int CPicText::BreakApart(int mode, ksadocmodel::IBreakApartManager* manager)
{
    CPicFrame* frame = GetFrameFromPicObj();
    if ((frame && frame->IsMotionObject()) || ScrollingMode() || Empty())
        return 0;
    if (mode == -32000)
        return 1;
    CPicObj* parent = GetParent();
    if (!parent)
        return 0;
    Compose(false);
    int visible = 0;
    for (int i = 0; i < nGlyphs && visible < 2; ++i)
        if (Visible(glyphs[size_t(i)].ch))
            ++visible;
    if (visible == 1)
        return BreakIntoShape(manager) ? 1 : 0;

    const bool vertical = IsVertical();
    const bool japanese = UTFMap::GetSystemLanguage(0) == 4;
    const uint32_t kept = kBorder | kSelectableStatic | kDeviceFonts;
    const bool selectableDynamic = GetTextType() == textDynamic && !(editFlags & kNotSelectable);
    CPicObj* previous = this;
    for (int li = 0; li < nLines; ++li) {
        const CTextLine& line = lines[size_t(li)];
        const int end = std::min(line.firstChar + line.charCount, nGlyphs);
        int64_t px = line.x, py = line.y;
        for (int i = line.firstChar; i < end; ++i) {
            const CTextChar& g = glyphs[size_t(i)];
            SPOINT pen{SCOORD(px), SCOORD(py)};
            px += g.dx;
            py += g.dy;
            if (!Visible(g.ch))
                continue;
            auto* piece = new CPicText;
            ksadocmodel::IBreakApartManager::Select(manager, piece);
            parent->AddChild(piece, kAfterSibling, previous);
            previous = piece;
            char16_t chars[2] = {char16_t(g.ch), 0};
            int count = 1;
            if (japanese && g.ch >= 0xFF61 && g.ch <= 0xFF9F && i + 1 < end &&
                (glyphs[size_t(i + 1)].ch == 0xFF9E || glyphs[size_t(i + 1)].ch == 0xFF9F)) {
                chars[1] = char16_t(glyphs[size_t(i + 1)].ch);
                count = 2;
            }
            piece->InsertValidWideChars(chars, count, piece->glyphs[0].styleIndex);
            CTextStyle style = StyleOf(i);
            piece->ApplyStyle(&style, int(kAllAttributes), false);
            piece->matrix = matrix;
            piece->editFlags = (piece->editFlags & ~kept) | (editFlags & kept);
            if (selectableDynamic)
                piece->editFlags |= kSelectableStatic;
            SPOINT at = pen;
            if (vertical) {
                const int32_t w = std::max<int32_t>(int32_t(g.inkRight) - g.inkLeft, style.size);
                unsigned short adjusted = 0;
                short shift = 0;
                if (style.CalcAdjust(&adjusted, &shift) && !style.rotation)
                    at.x = shift <= 0 ? SCOORD(int64_t(pen.x) + line.columnWidth / 2 - w)
                                      : SCOORD(int64_t(pen.x) - line.columnWidth / 2);
                else
                    at.x = SCOORD(int64_t(pen.x) - w / 2);
            }
            SPOINT stage;
            MatrixTransformPoint(&matrix, &at, &stage);
            piece->PositionText(&stage, 24);
            piece->Invalidate(kInvalidateSelf);
            piece->autoExpand = true;
            piece->InvalChars(0, 0xffff);
            if (count == 2) {
                // The mark went with its katakana.
                ++i;
                px += glyphs[size_t(i)].dx;
                py += glyphs[size_t(i)].dy;
            }
        }
    }
    Clear();
    return 1;
}
