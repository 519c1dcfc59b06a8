// Turned characters of classic text (see PicTextTurn.h).
#include "ObjectStore/PicTextTurn.h"

#include <algorithm>

#include "Geometry/Path.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicText_p.h"
#include "Renderer/Draw.h"

namespace pictext_turn {

MATRIX QuarterTurn(int quarters)
{
    constexpr SFIXED one = 0x10000;
    switch (quarters & 3) {
    case 1: return MATRIX{0, one, -one, 0, 0, 0};
    case 2: return MATRIX{-one, 0, 0, -one, 0, 0};
    case 3: return MATRIX{0, -one, one, 0, 0, 0};
    default: return MATRIX{one, 0, 0, one, 0, 0};
    }
}

namespace {

// A glyph of a row turned a quarter either way: it lies across the row.
bool LiesAcrossRow(const CTextStyle& style)
{
    return style.glyphTurn == 2 || style.glyphTurn == 4;
}

} // namespace

void FitTurnedGlyphs(CPicText& text, int from, int to)
{
    from = std::max(0, from);
    to = std::min(to, text.nGlyphs);
    for (int i = from; i < to; ++i) {
        CTextChar& g = text.glyphs[size_t(i)];
        const CTextStyle& s = text.styles[size_t(g.styleIndex)];
        if (g.ch == pictext_detail::kReturn || !LiesAcrossRow(s) || s.HoldsInlineBox())
            continue;
        // Its width now stands across the row, about the middle of the
        // em box; along the row it takes the em box's height.
        const int64_t width = int64_t(g.inkRight) - g.inkLeft;
        const int64_t height = std::max<int64_t>(0, int64_t(s.ascent) + s.descent);
        const int64_t middle = (int64_t(s.ascent) - s.descent) / 2;
        g.advance = static_cast<int16_t>(std::clamp<int64_t>(height + s.letterSpacing, 0, 32767));
        g.inkLeft = 0;
        g.inkRight = static_cast<int16_t>(std::clamp<int64_t>(height, 0, 32767));
        g.inkTop = static_cast<int16_t>(std::clamp<int64_t>(-middle - width / 2, -32768, 32767));
        g.inkBottom = static_cast<int16_t>(std::clamp<int64_t>(-middle - width / 2 + width, -32768, 32767));
    }
}

bool DrawSidewaysChunk(CDraw* draw, int count, const SPOINT& origin, unsigned short* codes, SPOINT* steps,
                       const DrawTextStyle* style)
{
    if (!draw)
        return false;
    CDrawState state;
    draw->Save(&state);
    const MATRIX turn = QuarterTurn(1);
    draw->Concat(&turn);
    // The origin in the turned context: a quarter turn back.
    SPOINT turned{origin.y, SCOORD(-int64_t(origin.x))};
    const bool ok = draw->DrawTextChunk(count, &turned, codes, steps, style);
    draw->Restore(&state);
    return ok;
}

MATRIX TurnedPlacement(CPicText& text, const CTextLine& line, const CTextChar& g, const CTextStyle& drawn,
                       int64_t penX, int64_t baseline, int64_t penY)
{
    const bool vertical = text.IsVertical();
    const MATRIX turn = QuarterTurn(drawn.glyphTurn - 1);
    const auto unit = [](SFIXED v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    const int a = unit(turn.a), b = unit(turn.b), c = unit(turn.c), d = unit(turn.d);
    // Half the height of the glyph's em box above its baseline's middle.
    const int64_t middle = (int64_t(drawn.ascent) - drawn.descent) / 2;
    // The glyph's centre from its own origin, and where it goes: the
    // middle of its cell (horizontal text: where it stands upright).
    int64_t width = int64_t(g.inkRight) - g.inkLeft, cell = width;
    if (vertical && drawn.rotation && !drawn.ideographic)
        width = int64_t(g.inkBottom) - g.inkTop;
    if (!vertical && LiesAcrossRow(drawn))
        width = int64_t(g.inkBottom) - g.inkTop;   // the cell is its line's height
    int64_t gx = width / 2, gy = -middle;
    if (drawn.NeedsVerticalLayout()) {
        gx = 0;
        gy = drawn.size / 2;
    }
    int64_t px = 0, py = 0;
    if (vertical) {
        px = int64_t(line.x) + drawn.baselineShift;
        py = penY + g.dy / 2;
    } else {
        px = penX + cell / 2;
        py = baseline + gy;
    }
    MATRIX placed = turn;
    placed.tx = SCOORD(px - (a * gx + c * gy));
    placed.ty = SCOORD(py - (b * gx + d * gy));
    return placed;
}

bool DrawTurnedGlyphs(CPicText& text, CDraw* draw, const CTextLine& line, int from, int to, const SPOINT& origin,
                      int64_t penY, const SPOINT* steps, const CTextStyle& drawn, const DrawTextStyle* style)
{
    if (!draw || !style)
        return false;
    const bool vertical = text.IsVertical();
    int64_t penX = origin.x;
    bool ok = true;
    int k = 0;
    for (int i = from; i < to && i < text.nGlyphs; ++i) {
        const CTextChar& g = text.glyphs[size_t(i)];
        if (g.ch == pictext_detail::kReturn) {
            penY += vertical ? g.dy : 0;
            continue;
        }
        const MATRIX placed = TurnedPlacement(text, line, g, drawn, penX, origin.y, penY);
        CDrawState state;
        draw->Save(&state);
        draw->Concat(&placed);
        SPOINT zero{0, 0};
        unsigned short code = g.ch;
        // The font's glyph its forms chose for the character, if any.
        DrawTextStyle own = *style;
        const uint32_t glyph = g.glyph == CTextChar::kPartOfGlyph ? DrawTextStyle::kNoGlyph : g.glyph;
        if (glyph != 0)
            own.glyphIds = &glyph;
        ok = draw->DrawTextChunk(1, &zero, &code, nullptr, &own) && ok;
        draw->Restore(&state);
        penX += steps ? steps[k].x : g.dx;
        penY += g.dy;
        ++k;
    }
    return ok;
}

namespace {

bool Across(const CPicText& text, int i)
{
    const CTextChar& g = text.glyphs[size_t(i)];
    return g.ch != pictext_detail::kReturn && text.styles[size_t(g.styleIndex)].horizontalInColumn;
}

int32_t WidthOf(const CTextChar& g)
{
    return std::max<int32_t>(0, int32_t(g.inkRight) - g.inkLeft);
}

} // namespace

void FitHorizontalRuns(CPicText& text, int from, int to)
{
    from = std::max(0, from);
    to = std::min(to, text.nGlyphs);
    // Back to the start of a run the range begins in.
    while (from > 0 && from < to && Across(text, from) && Across(text, from - 1))
        --from;
    for (int i = from; i < to; ++i) {
        if (!Across(text, i))
            continue;
        CTextChar& g = text.glyphs[size_t(i)];
        if (i > 0 && Across(text, i - 1)) {
            g.advance = 0;
            continue;
        }
        const CTextStyle& s = text.styles[size_t(g.styleIndex)];
        const int64_t cell = std::max<int64_t>(0, int64_t(s.ascent) + s.descent) + s.letterSpacing;
        g.advance = static_cast<int16_t>(std::clamp<int64_t>(cell, 0, 32767));
        g.inkTop = 0;
        g.inkBottom = g.advance;
    }
}

void FitInlineBoxes(CPicText& text, int from, int to)
{
    from = std::max(0, from);
    to = std::min(to, text.nGlyphs);
    for (int i = from; i < to; ++i) {
        CTextChar& g = text.glyphs[size_t(i)];
        CTextStyle& s = text.styles[size_t(g.styleIndex)];
        if (g.ch == pictext_detail::kReturn || !s.HoldsInlineBox())
            continue;
        const int16_t width = static_cast<int16_t>(std::clamp<int32_t>(s.inlineWidth, 0, 32767));
        const int16_t height = static_cast<int16_t>(std::clamp<int32_t>(s.inlineHeight, 0, 32767));
        s.ascent = height;
        s.descent = 0;
        if (text.IsVertical()) {
            // Upright in its column, centred on the axis, as tall along it
            // as it is.
            g.advance = height;
            g.inkLeft = static_cast<int16_t>(-(width / 2));
            g.inkRight = static_cast<int16_t>(width - width / 2);
            g.inkTop = 0;
            g.inkBottom = height;
            continue;
        }
        g.advance = width;
        g.inkLeft = 0;
        g.inkRight = width;
        g.inkTop = static_cast<int16_t>(-height);
        g.inkBottom = 0;
    }
}

SPOINT AcrossOrigin(const CPicText& text, const CTextLine& line, int i, int64_t penY, SRECT* run)
{
    if (i < 0 || i >= text.nGlyphs) {
        if (run)
            RectSetEmpty(run);
        return SPOINT{line.x, SCOORD(penY)};
    }
    int start = i, end = i + 1;
    while (start > 0 && Across(text, start - 1))
        --start;
    while (end < text.nGlyphs && Across(text, end))
        ++end;
    int64_t width = 0, before = 0;
    for (int k = start; k < end; ++k) {
        width += WidthOf(text.glyphs[size_t(k)]);
        if (k < i)
            before += WidthOf(text.glyphs[size_t(k)]);
    }
    // The run's first character steps down the whole cell, the others none.
    const int64_t top = i == start ? penY : penY - text.glyphs[size_t(start)].dy;
    const CTextChar& g = text.glyphs[size_t(i)];
    const CTextStyle& style = text.styles[size_t(g.styleIndex)];
    const int64_t left = int64_t(line.x) + style.baselineShift - width / 2;
    if (run)
        *run = SRECT{SCOORD(left), SCOORD(left + width), SCOORD(top),
                     SCOORD(top + std::max<int64_t>(0, int64_t(style.ascent) + style.descent))};
    const int64_t x = left + before + g.offsetX;
    const int64_t y = top + style.ascent + g.offsetY;
    return SPOINT{SCOORD(x), SCOORD(y)};
}

bool DrawHorizontalInColumn(CPicText& text, CDraw* draw, const CTextLine& line, int from, int to, int64_t penY,
                            const CTextStyle& drawn, const DrawTextStyle* style)
{
    if (!draw || !style || from >= to)
        return false;
    // The whole run: its width, where this chunk starts in it, and its top.
    int start = from, end = to;
    while (start > 0 && Across(text, start - 1))
        --start;
    while (end < text.nGlyphs && Across(text, end))
        ++end;
    int64_t width = 0, before = 0;
    for (int i = start; i < end; ++i) {
        width += WidthOf(text.glyphs[size_t(i)]);
        if (i < from)
            before += WidthOf(text.glyphs[size_t(i)]);
    }
    const int64_t top = from == start ? penY : penY - text.glyphs[size_t(start)].dy;
    unsigned short codes[256];
    SPOINT steps[256];
    // The font's glyphs its forms chose, each moved from its pen as the
    // font places it.
    uint32_t fontGlyphs[256];
    SPOINT offsets[256];
    bool anyFontGlyph = false;
    int count = 0;
    for (int i = from; i < to && count < 256; ++i) {
        const CTextChar& g = text.glyphs[size_t(i)];
        if (g.ch == pictext_detail::kReturn)
            continue;
        codes[count] = g.ch;
        steps[count] = SPOINT{WidthOf(g), 0};
        fontGlyphs[count] = g.glyph == CTextChar::kPartOfGlyph ? DrawTextStyle::kNoGlyph : g.glyph;
        offsets[count] = SPOINT{g.offsetX, g.offsetY};
        anyFontGlyph = anyFontGlyph || g.glyph != 0;
        ++count;
    }
    SPOINT origin{SCOORD(int64_t(line.x) + drawn.baselineShift - width / 2 + before), SCOORD(top + drawn.ascent)};
    for (int k = 0; k < count; ++k) {
        const SPOINT next = k + 1 < count ? offsets[k + 1] : SPOINT{0, 0};
        steps[k].x = SCOORD(int64_t(steps[k].x) + next.x - offsets[k].x);
        steps[k].y = SCOORD(int64_t(steps[k].y) + next.y - offsets[k].y);
    }
    if (count > 0) {
        origin.x = SCOORD(int64_t(origin.x) + offsets[0].x);
        origin.y = SCOORD(int64_t(origin.y) + offsets[0].y);
    }
    DrawTextStyle upright = *style;
    upright.flags &= static_cast<uint8_t>(~DrawTextStyle::kVertical);
    if (anyFontGlyph)
        upright.glyphIds = fontGlyphs;
    return draw->DrawTextChunk(count, &origin, codes, steps, &upright);
}

namespace {

void Fill(CDraw* draw, int64_t left, int64_t right, int64_t top, int64_t bottom, SRGB colour)
{
    const SRECT r{SCOORD(left), SCOORD(right), SCOORD(top), SCOORD(bottom)};
    PATH path;
    PathMakeRect(&path, &r);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color = colour;
    draw->DrawPath(&path, nullptr, &fill);
}

} // namespace

void DrawColumnHighlight(CDraw* draw, const CTextLine& line, const CTextStyle& style, int64_t top, int64_t length)
{
    if (!draw || !(style.decoration & CTextStyle::kHighlight) || length <= 0)
        return;
    Fill(draw, int64_t(line.x) - line.columnWidth / 2, int64_t(line.x) + line.columnWidth / 2, top, top + length,
         style.highlightColor);
}

void DrawColumnRules(CDraw* draw, const CTextLine& line, const CTextStyle& style, SRGB colour, int64_t top,
                     int64_t length)
{
    if (!draw || !(style.decoration & (CTextStyle::kUnderline | CTextStyle::kLineThrough)) || length <= 0)
        return;
    // As in rows: a fifteenth of the size thick (a pixel at least). Under
    // characters lying sideways (their tops to the right) a tenth of the
    // size beyond their baseline, through them a quarter of the size on
    // the other side of it; beside upright characters at the column's
    // left edge, through them along its axis.
    const int64_t thickness = std::max<int64_t>(20, style.size / 15);
    const bool sideways =
        style.rotation && (!style.ideographic || style.glyphTurn == 2 || style.glyphTurn == 4);
    // A baseline shift moves them with the characters, up the turned
    // line: to the right.
    const int64_t axis = int64_t(line.x) + style.baselineShift;
    const int64_t baseline = axis + (int64_t(style.descent) - style.ascent) / 2;
    if (style.decoration & CTextStyle::kUnderline) {
        const int64_t right = sideways ? baseline - style.size / 10 : axis - line.columnWidth / 2 + thickness;
        Fill(draw, right - thickness, right, top, top + length, colour);
    }
    if (style.decoration & CTextStyle::kLineThrough) {
        const int64_t middle = sideways ? baseline + style.size / 4 : axis;
        Fill(draw, middle - thickness / 2, middle - thickness / 2 + thickness, top, top + length, colour);
    }
}

} // namespace pictext_turn
