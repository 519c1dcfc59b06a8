// Drawing a classic text: chunks of up to 250 characters of one style per
// line, the selection highlight, the input-method bar, placeholders, link
// underlines, the text box, handles, and the caret's geometry.
#include <algorithm>

#include "Dodidov/VArovezu.h"
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/GlyphOutline.h"
#include "Geometry/Path.h"
#include "ObjectStore/EffectBitmapDraw.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicText_p.h"
#include "ObjectStore/PicTextBidi.h"
#include "ObjectStore/PicTextTurn.h"
#include "Renderer/Draw.h"

using namespace pictext_detail;

namespace {

// Bounds the stack arrays in Draw. Returns are not counted towards it, so a line of 600 drawn
// characters in one style goes out as chunks of 250, 250 and 100.
constexpr int kChunk = 250;


// Alpha is fixed at 0xFF, so the colour is opaque: Rgb(149, 149, 149) gives 0xFF959595.
SRGB Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    SRGB c;
    c.all = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    return c;
}

// With a null `line` the path gets no stroke at all. A given one is copied first, because DrawPath
// takes a pointer it could write through and the caller's line is const.
void FillRect(CDraw* draw, const SRECT& r, SRGB colour, const SHAPE_LINE* line)
{
    PATH path;
    PathMakeRect(&path, &r);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color = colour;
    SHAPE_LINE stroke = line ? *line : SHAPE_LINE{};
    draw->DrawPath(&path, line ? &stroke : nullptr, &fill);
}

// The fill is null, so whatever lies inside the rectangle stays visible. Callers that need a white
// ground use FillRect with a line instead.
void StrokeRect(CDraw* draw, const SRECT& r, int16_t thickness)
{
    PATH path;
    PathMakeRect(&path, &r);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = thickness;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color = Rgb(0, 0, 0);
    draw->DrawPath(&path, &line, nullptr);
}

// The style a chunk is drawn with: a missing font that is no shared font
// draws without synthetic bold and italic.
CTextStyle FauxSafeTextStyle(const CTextStyle& style)
{
    // Works on a copy, so the entry in the text's style table keeps its bold and italic for layout
    // and for a later draw. Without a font manager the copy is returned unchanged.
    CTextStyle copy = style;
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    if (fonts && fonts->IsMissingNotSharedFont(copy.fontKey)) {
        copy.bold = 0;
        copy.italic = 0;
    }
    return copy;
}

// Moves each glyph of a chunk from its pen by its offset, in the glyphs'
// own frame: the steps between glyphs take the differences of their
// offsets, the last step gives its glyph's back, so the pen after the
// chunk stays where it was; answers the first glyph's offset, by which
// the chunk's origin moves.
SPOINT PlaceByOffsets(int count, const SPOINT* offsets, SPOINT* steps)
{
    // An empty chunk has no first offset to answer, so the read of offsets[0] at the end depends
    // on this test.
    if (count <= 0)
        return SPOINT{0, 0};
    for (int k = 0; k < count; ++k) {
        // With steps 100, 100 and offsets 10, -20 the steps become 70 and 120. From an origin
        // moved by 10 the glyphs stand at 10 and 80, which is their pens 0 and 100 plus their
        // offsets, and the pen still ends at 200.
        const SPOINT next = k + 1 < count ? offsets[k + 1] : SPOINT{0, 0};
        steps[k].x = SCOORD(int64_t(steps[k].x) + next.x - offsets[k].x);
        steps[k].y = SCOORD(int64_t(steps[k].y) + next.y - offsets[k].y);
    }
    return offsets[0];
}

} // namespace

// Runs in the text's own coordinates, so the caller must have the text's matrix in force, as Draw
// does. `withSpecial` adds the width handle, which Draw asks for while the text is edited and
// leaves out for a merely selected one.
void CPicText::DrawHandles(CDraw* draw, SRGB* colour, int withSpecial)
{
    if (!draw)
        return;
    // Put back after each handle, so that a change DrawHandle makes to the clip rectangle does not
    // carry over to the next handle or to the caller.
    const SRECT saved = draw->clipRect;
    const SRECT& v = visibleBounds;
    // The width handle stands where the text's own edge does: the
    // top-right corner of static rows, the bottom-right one of editable
    // rows and left-to-right columns, the bottom-left one of columns from
    // the right (whose first glyph stands at the top-right corner).
    SPOINT points[8];
    GetAllHandlePoints(points);
    SPOINT widthHandle = points[WidthHandle()];
    if (withSpecial) {
        // The kind follows the text's state: 1025 for an editable, scrollable text whatever
        // autoExpand says, otherwise 258 when it expands by itself and 257 when it does not.
        const int kind = (IsEditable() && scrollable) ? 1025 : (autoExpand ? 258 : 257);
        draw->DrawHandle(&widthHandle, kind, colour);
        draw->clipRect = saved;
    }
    const SPOINT corners[4] = {{v.xmin, v.ymin}, {v.xmin, v.ymax}, {v.xmax, v.ymax}, {v.xmax, v.ymin}};
    for (const SPOINT& c : corners) {
        // The width handle has already been drawn at this corner, and a plain one would cover it.
        // The comparison is exact, so a width handle that stands elsewhere leaves all four corners
        // in place.
        if (withSpecial && c.x == widthHandle.x && c.y == widthHandle.y)
            continue;
        SPOINT p = c;
        draw->DrawHandle(&p, 2049, colour);
        draw->clipRect = saved;
    }
    if (IsEditable()) {
        // Editable text also gets a handle at the middle of each side. The sums are taken in 64
        // bits so that two large coordinates of one sign cannot overflow before the halving.
        const SCOORD cx = SCOORD((int64_t(v.xmin) + v.xmax) / 2), cy = SCOORD((int64_t(v.ymin) + v.ymax) / 2);
        const SPOINT sides[4] = {{cx, v.ymin}, {cx, v.ymax}, {v.xmin, cy}, {v.xmax, cy}};
        for (const SPOINT& s : sides) {
            SPOINT p = s;
            draw->DrawHandle(&p, 2049, colour);
            draw->clipRect = saved;
        }
    }
}

// Paints from back to front: box or filter bitmap, then per chunk the style's highlight, the
// selection, the characters and the rules, and last the marks of a selected object. All but the
// centre point and the tab label are drawn under the text's own matrix, between Save and Restore.
void CPicText::Draw(CDraw* draw)
{
    if (!draw || draw->excludedObject == this)
        return;
    if ((draw->drawFlags & CDraw::kDrawChangedOnly) && !(m_stateBits & kSelfChanged))
        return;
    InstallGlyphOutlines();
    // Bounds, lines and glyphs are read from here on, so the layout must be brought up to date
    // before the clip test and the loops.
    Compose(false);
    // Saved before the matrix is concatenated. A return after this point has to restore the state
    // and, for a scroll box, set the old bounds again, as the early return below does.
    CDrawState state;
    draw->Save(&state);
    // Snapping changes this local copy, not the stored position. The same copy maps the dirty area
    // at the end, so that area matches the place where the text was drawn.
    MATRIX m = matrix;
    if (IsSmallText()) {
        m.tx = SnapToPixel(m.tx);
        m.ty = SnapToPixel(m.ty);
    }
    draw->Concat(&m);
    // A thickness of 1 taken back through the view, doubled and at least 2. It is the least length
    // of a selection highlight, and half of it is the thickness of the guide frame and the link
    // underline. If the transform gives 20, these are 40 and 20.
    SCOORD minExtent = 2 * std::max<SCOORD>(1, MatrixTransformThickness(&draw->invViewMatrix, 1));
    const bool scrollBox = IsScrollBox(false);
    const SRECT savedBounds = draw->clipRect;
    if (scrollBox)
        draw->SetBounds(&visibleBounds);
    const bool everything = (draw->drawFlags2 & CDraw::kDrawEverything) != 0;
    // The edited text draws its box even while it holds no characters.
    const SRECT& drawnArea0 = (draw->textPassFlags & CDraw::kActiveTextPass) ? visibleBounds : drawnBounds;
    // kDrawEverything turns off this test and the one for single lines below, so text outside the
    // clip rectangle is drawn too.
    if (!everything && !RectTestIntersect(&drawnArea0, &draw->clipRect)) {
        if (scrollBox)
            draw->SetBounds(const_cast<SRECT*>(&savedBounds));
        draw->Restore(&state);
        return;
    }
    const uint8_t pass = draw->textPassFlags;
    const bool active = (pass & CDraw::kActiveTextPass) != 0;
    const bool plain = (pass & CDraw::kPlainMode) != 0;
    const bool vertical = IsVertical();
    SRECT drawnArea;
    RectSetEmpty(&drawnArea);
    bool filtered = false;
    // A decorations-only pass skips box, characters and dirty area but still reaches the selection
    // marks and tab labels further down.
    if (!(pass & CDraw::kDecorationsOnly)) {
        if (!active) {
            filtered = DrawFilterBitmap(draw, &state);
            const ColorTransform& cx = draw->colorTransform;
            // Zero multipliers with offsets of 255 turn every colour white. The border and the
            // guide frame are left out under such a transform.
            const bool allWhite = cx.ra == 0 && cx.ga == 0 && cx.ba == 0 && cx.rb == 255 && cx.gb == 255 && cx.bb == 255;
            if (IsEditable() && !allWhite) {
                // A bordered field gets a white ground with a black line, unless the filter bitmap
                // has been drawn, since that ground would cover it. Other fields get a thin guide
                // frame, which plain mode leaves out.
                if ((editFlags & kBorder) && !filtered) {
                    SHAPE_LINE line;
                    ShapeEmptyLine(&line);
                    line.thickness = 1;
                    line.fill.style = SHAPE_FILL::fillSolid;
                    line.fill.color = Rgb(0, 0, 0);
                    FillRect(draw, visibleBounds, Rgb(255, 255, 255), &line);
                } else if (!plain && (draw->editableFrame || !GetParent())) {
                    StrokeRect(draw, visibleBounds, SCOORD(minExtent / 2));
                }
            }
        } else {
            SHAPE_LINE line;
            ShapeEmptyLine(&line);
            line.thickness = 1;
            line.fill.style = SHAPE_FILL::fillSolid;
            line.fill.color = Rgb(0, 0, 0);
            // A clear edit box is stroked so that what lies behind stays visible; otherwise it
            // gets a white ground. Box and handles come before the characters, which therefore lie
            // on top of them.
            if (editBoxClear)
                StrokeRect(draw, visibleBounds, 1);
            else
                FillRect(draw, visibleBounds, Rgb(255, 255, 255), &line);
            SRGB black = Rgb(0, 0, 0);
            DrawHandles(draw, &black, 1);
        }

        // The same flag decides on EndClip after the lines, so the calls stay paired. With a
        // filter bitmap no characters follow and no clip is needed.
        const bool clipped = scrollBox && !unclipped && draw->renderer && !filtered;
        if (clipped) {
            // What is drawn between DefineClip and BeginClip gives the clip its shape, here the
            // visible box. Its black is not seen as a colour.
            draw->DefineClip();
            FillRect(draw, visibleBounds, Rgb(0, 0, 0), nullptr);
            draw->BeginClip();
        }
        int firstLine = 0, lastLine = nLines - 1;
        if (scrollBox) {
            // Minus one stands for a first line not yet set and is written back as 0. A negative
            // last line means up to the end of the text, and a larger one is capped at the last
            // line there is.
            if (firstVisibleLine == -1)
                firstVisibleLine = 0;
            firstLine = firstVisibleLine;
            lastLine = lastVisibleLine < 0 ? nLines - 1 : std::min(lastVisibleLine, nLines - 1);
        }
        // Lines keep their unscrolled positions; the scroll is added to their bounds, pens and
        // bands while drawing, so scrolling by itself needs no new layout here.
        const int32_t offset = scrollBox ? scrollOffset : 0;
        if (filtered)
            lastLine = -1;  // the filter bitmap shows the characters
        for (int li = std::max(0, firstLine); li <= lastLine && li < nLines; ++li) {
            const CTextLine& line = lines[size_t(li)];
            SRECT lineBounds = line.bounds;
            // An empty rectangle is left unshifted, and a line that has one is not dropped by the
            // clip test below.
            if (!RectIsEmpty(&lineBounds)) {
                lineBounds.ymin += offset;
                lineBounds.ymax += offset;
            }
            if (!everything && !RectIsEmpty(&lineBounds) && !RectTestIntersect(&lineBounds, &draw->clipRect))
                continue;
            // Capped at nGlyphs, so a line whose count runs past the stored characters does not
            // lead the loop beyond them.
            const int lineEnd = std::min(line.firstChar + line.charCount, nGlyphs);
            // Inclusive at the line's first character: for a line [10, 20) and a selection [5, 10)
            // this is true, yet no character counts as selected, so the extents stay empty and no
            // highlight is drawn.
            const bool selectionHere =
                active && HasSelection() && line.firstChar <= selEnd && selStart < lineEnd;
            RectUnion(&drawnArea, &lineBounds, &drawnArea);
            int64_t penX = line.x, penY = int64_t(line.y) + offset;
            // Bidirectional text: each character at its place from the left.
            const bool reordered = !vertical && pictext_bidi::LineIsReordered(*this, line);
            const std::vector<int64_t> lefts =
                reordered ? pictext_bidi::VisualLefts(*this, line) : std::vector<int64_t>();
            auto leftOf = [&](int at) { return lefts[size_t(at - line.firstChar)]; };
            // The highlight band across the line.
            SRECT band{0, 0, 0, 0};
            // Only the sides across the line are set here; each chunk fills in the sides along it.
            // When the selection reaches the line's end the leading is included, so the highlights
            // of successive lines meet. For columns it goes on the left if the flow is reversed,
            // else on the right.
            if (selectionHere) {
                if (!vertical) {
                    band.ymin = SCOORD(line.y + offset - line.ascent);
                    band.ymax = SCOORD(line.y + offset + line.descent + (selEnd >= lineEnd ? line.leading : 0));
                } else {
                    band.xmin = line.x - line.columnWidth / 2;
                    band.xmax = line.x + line.columnWidth / 2;
                    if (selEnd >= lineEnd) {
                        if (IsFlowReversed())
                            band.xmin -= line.leading;
                        else
                            band.xmax += line.leading;
                    }
                }
            }
            int i = line.firstChar;
            // Each turn takes one chunk. The first character passes the inner loop's tests
            // whatever it is, because both breaks need `i != chunkStart`, so `i` advances on every
            // turn and the loop ends.
            while (i < lineEnd) {
                if (reordered)
                    penX = leftOf(i);
                const int index = glyphs[size_t(i)].styleIndex;
                unsigned short codes[kChunk + 1];
                SPOINT steps[kChunk];
                // The font's glyphs the layout chose for characters (none:
                // each character's own).
                uint32_t fontGlyphs[kChunk];
                bool anyFontGlyph = false;
                // Where the font puts each glyph from its pen (marks).
                SPOINT offsets[kChunk];
                bool anyOffset = false;
                int count = 0;
                const int64_t startX = penX, startY = penY;
                int64_t extentLow = INT64_MAX, extentHigh = INT64_MIN;
                int firstHalfWidth = 0;
                bool selectedChunk = false;
                const CTextStyle& style = styles[size_t(index)];
                const bool sideways = vertical && style.rotation && !style.ideographic;
                const int chunkStart = i;
                while (i < lineEnd && glyphs[size_t(i)].styleIndex == index && count < kChunk) {
                    // Cuts the chunk at the selection's edges, since a chunk has a single colour.
                    // Ten characters with [3, 6) selected give the chunks 0 to 2, 3 to 5 and 6 to
                    // 9.
                    if (selectionHere && i != chunkStart && (i == selStart || i == selEnd))
                        break;
                    // A chunk can only run to the right from its origin. Right-to-left characters
                    // 100 wide at 200, 100 and 0 break here: after the first the pen is at 300
                    // while the next stands at 100, so they go out one by one.
                    if (reordered && i != chunkStart && leftOf(i) != penX)
                        break;
                    const CTextChar& g = glyphs[size_t(i)];
                    const bool selected = selectionHere && i >= selStart && i < selEnd;
                    // Gathers the selected stretch along the line from the pens and the ink. The
                    // extents start reversed, so a chunk without selected characters is recognised
                    // later by high being less than low.
                    if (selected) {
                        selectedChunk = true;
                        const int64_t along = vertical ? penY : penX;
                        const int64_t reach = vertical ? int64_t(g.inkBottom) - g.inkTop : g.inkRight;
                        extentLow = std::min(extentLow, along);
                        extentHigh = std::max(extentHigh, along + reach);
                    }
                    int32_t sx = g.dx, sy = g.dy;
                    // For a sideways character the layout's dy is the step down the column. After
                    // the swap it is the first component, as the glyph's own turned frame expects.
                    if (sideways)
                        std::swap(sx, sy);
                    if (style.aliasText) {
                        if (vertical) {
                            sx = SnapToPixel(sx);
                            sy = SnapToPixel(sy);
                        } else {
                            // Rounds up to a multiple of 20: 40 stays 40 and 41 becomes 60. The
                            // rounded step also moves the pen, so the chunk's advance and its
                            // rules fit the glyphs as drawn.
                            sx = (sx + 19) / 20 * 20;
                            sy = (sy + 19) / 20 * 20;
                        }
                    }
                    // A return adds no glyph, but its step still moves the pen and it still counts
                    // as a character. `count` can therefore be less than `i - chunkStart`, and a
                    // chunk made of a lone return is not drawn at all.
                    if (g.ch != kReturn) {
                        if (count == 0 && vertical)
                            firstHalfWidth = (int32_t(g.inkRight) - g.inkLeft) / 2;
                        codes[count] = g.ch;
                        // A character covered by a ligature keeps its slot, marked as having no
                        // glyph, so codes, glyphs, offsets and steps stay parallel.
                        fontGlyphs[count] = g.glyph == CTextChar::kPartOfGlyph ? DrawTextStyle::kNoGlyph : g.glyph;
                        anyFontGlyph = anyFontGlyph || g.glyph != 0;
                        offsets[count] = SPOINT{g.offsetX, g.offsetY};
                        anyOffset = anyOffset || g.offsetX != 0 || g.offsetY != 0;
                        steps[count] = SPOINT{sx, sy};
                        ++count;
                    }
                    penX += vertical ? 0 : sx;
                    // A sideways character's step along its column is the
                    // turned step's first component.
                    penY += vertical ? (sideways ? sx : sy) : 0;
                    ++i;
                }
                // The terminator can land at index 250 when the chunk is full, which is why
                // `codes` has one element more than the other arrays.
                codes[count] = 0;
                const int64_t chunkAdvance = vertical ? penY - startY : penX - startX;
                // Text of size 0 draws nothing, but the pen has already moved past it. The
                // divisions by `style.size` further down also rely on it being positive.
                if (count > 0 && style.size > 0) {
                    if ((style.decoration & CTextStyle::kHighlight) && !vertical) {
                        // The highlight behind the characters, the height of
                        // their line.
                        const SRECT back{SCOORD(startX), SCOORD(startX + chunkAdvance),
                                         SCOORD(line.y + offset - line.ascent), SCOORD(line.y + offset + line.descent)};
                        FillRect(draw, back, style.highlightColor, nullptr);
                    }
                    if (vertical)
                        pictext_turn::DrawColumnHighlight(draw, line, style, startY, chunkAdvance);
                    if (extentHigh >= extentLow) {
                        SRECT highlight = band;
                        int64_t low = extentLow, high = extentHigh;
                        // Keeps a selected character without width visible: with a minimum of 40,
                        // a stretch from 100 to 100 becomes 100 to 140.
                        if (high - low < minExtent)
                            high = low + minExtent;
                        if (!vertical) {
                            highlight.xmin = SCOORD(low);
                            highlight.xmax = SCOORD(high);
                        } else {
                            highlight.ymin = SCOORD(low);
                            highlight.ymax = SCOORD(high);
                        }
                        // A normal selection fills the whole band behind the characters. An
                        // input-method selection instead draws a black bar along the bottom edge,
                        // at least 1 thick, and the characters keep their own colour below.
                        if (!useIMESelection) {
                            FillRect(draw, highlight, s_selectedTextBackground, nullptr);
                        } else {
                            SRECT bar = highlight;
                            bar.ymin = SCOORD(highlight.ymax - std::max<int32_t>(1, style.lineSpacing));
                            FillRect(draw, bar, Rgb(0, 0, 0), nullptr);
                        }
                    }
                    CTextStyle drawn = FauxSafeTextStyle(style);
                    // The edited text may stand on a white box, where near-white characters would
                    // vanish, so they are drawn grey. All three components must exceed 240: 241,
                    // 241, 241 changes and 255, 255, 240 does not. The table's style is untouched.
                    if (active && drawn.color.rgb.red > 240 && drawn.color.rgb.green > 240 && drawn.color.rgb.blue > 240)
                        drawn.color = Rgb(149, 149, 149);
                    SPOINT origin{SCOORD(startX), SCOORD(startY)};
                    unsigned short adjusted;
                    short shift;
                    // True when the style asks for another size and a shift, as for raised or
                    // lowered text. The origin then has to be worked out from these, while the
                    // pens already come from the layout.
                    const bool positioned = drawn.CalcAdjust(&adjusted, &shift);
                    if (!positioned) {
                        // An upright character in a column: line.x is the column's middle, so the
                        // origin goes left by half the first glyph's ink width, and down by the
                        // ascent because drawing starts at the baseline.
                        if (vertical && !drawn.ideographic && !drawn.rotation) {
                            origin.x -= firstHalfWidth;
                            origin.y += drawn.ascent;
                        } else if (sideways) {
                            // Centres ascent plus descent across the column and finds the baseline
                            // from the left edge. For a column 400 wide, ascent 240 and descent
                            // 60, this is 50 + 60 - 200 = -90, leaving 50 free on either side.
                            origin.x += (line.columnWidth - drawn.ascent - drawn.descent) / 2 + drawn.descent -
                                        line.columnWidth / 2;
                        }
                    } else {
                        drawn.size = adjusted;
                        if (!vertical) {
                            origin.y += shift;
                        } else if (sideways) {
                            // The em box of the full size centred across the
                            // column, then raised (to the right) or lowered.
                            origin.x += (line.columnWidth - drawn.ascent - drawn.descent) / 2 + drawn.descent -
                                        line.columnWidth / 2 - shift;
                        } else if (!drawn.ideographic && !drawn.rotation) {
                            // A shift of 0 or less puts the first glyph's ink against the column's
                            // right edge, a positive one starts at the left edge. The ascent is
                            // scaled to the adjusted size: at 120 out of 240, an ascent of 200
                            // counts as 100.
                            origin.x += shift <= 0 ? line.columnWidth / 2 - 2 * firstHalfWidth : -line.columnWidth / 2;
                            origin.y += style.size ? SCOORD(int64_t(adjusted) * drawn.ascent / style.size) : 0;
                        }
                    }
                    if (!vertical)
                        origin.y -= style.baselineShift;
                    else
                        origin.x += style.baselineShift;   // up the turned line: to the right
                    // Snapped after the adjustments above, since a later shift could move the
                    // origin off the pixel again.
                    if (drawn.aliasText) {
                        origin.x = SnapToPixel(origin.x);
                        origin.y = SnapToPixel(origin.y);
                    }
                    drawn.document = OwnerModel();
                    // Comes after the grey substitution, so the selection's colour wins over it.
                    // The rules under and through the text use `drawn.color` and follow the same
                    // colour.
                    if (selectedChunk && !useIMESelection)
                        drawn.color = s_selectedTextColour;
                    // Small text is drawn at its bitmap size, or at its own.
                    const int32_t smallSize = drawn.bitmapSize >= 0 ? drawn.bitmapSize : drawn.size;
                    DrawTextStyle chunkStyle{drawn.color, drawn.size, smallSize, DrawTextStyle::kOutlines, &drawn};
                    if (drawn.aliasText)
                        chunkStyle.flags |= DrawTextStyle::kSmallText;
                    if (drawn.NeedsVerticalLayout())
                        chunkStyle.flags |= DrawTextStyle::kVertical;
                    // Chosen anew for each chunk from view, style and the device-font flag, and
                    // switched off again after the chunk so that rectangles and placeholders are
                    // not drawn with it.
                    draw->useDodidov = VArovezu::UseDodidov(&draw->viewMatrix, &drawn, (editFlags & kDeviceFonts) != 0);
                    draw->gridFitMode = CanUseDodidovPixelGridFit(&matrix, &drawn) ? 1 : 2;
                    // Text on the stage is drawn for a standard display.
                    VArovezu::GetInstance().ForceCRTMode(true);
                    bool ok = false;
                    // The order of the tests matters: a style set horizontally in its column goes
                    // first even if it is also turned or sideways, and glyphTurn goes before the
                    // plain sideways case. These two get the character range; the other two get
                    // the prepared codes and steps.
                    if (vertical && drawn.horizontalInColumn)
                        ok = pictext_turn::DrawHorizontalInColumn(*this, draw, line, chunkStart, i, startY, drawn,
                                                                  &chunkStyle);
                    else if (drawn.glyphTurn)
                        ok = pictext_turn::DrawTurnedGlyphs(*this, draw, line, chunkStart, i, origin, startY, steps,
                                                            drawn, &chunkStyle);
                    else if (sideways) {
                        if (anyFontGlyph)
                            chunkStyle.glyphIds = fontGlyphs;
                        // The glyphs' own frame is turned a quarter from
                        // the column's: along it is down the column.
                        SPOINT first{0, 0};
                        // Works on steps already swapped into the glyphs' frame. Turned a quarter,
                        // an offset along the glyphs' x moves the origin down the column and one
                        // along their y moves it to the left.
                        if (anyOffset)
                            first = PlaceByOffsets(count, offsets, steps);
                        origin.x = SCOORD(int64_t(origin.x) - first.y);
                        origin.y = SCOORD(int64_t(origin.y) + first.x);
                        ok = pictext_turn::DrawSidewaysChunk(draw, count, origin, codes, steps, &chunkStyle);
                    }
                    else {
                        if (anyFontGlyph)
                            chunkStyle.glyphIds = fontGlyphs;
                        if (anyOffset) {
                            const SPOINT first = PlaceByOffsets(count, offsets, steps);
                            origin.x = SCOORD(int64_t(origin.x) + first.x);
                            origin.y = SCOORD(int64_t(origin.y) + first.y);
                        }
                        // A ligature right to left stands at the leftmost of
                        // its characters.
                        if (reordered && anyFontGlyph)
                            origin.x +=
                                SCOORD(pictext_bidi::GlyphLeft(*this, line, lefts, chunkStart) - leftOf(chunkStart));
                        ok = draw->DrawTextChunk(count, &origin, codes, steps, &chunkStyle);
                    }
                    draw->useDodidov = false;
                    // When the characters could not be drawn, a box as wide as the chunk's advance
                    // marks their place: filled grey if object colours are kept, otherwise
                    // outlined.
                    if (!ok && !(pass & CDraw::kNoPlaceholders)) {
                        SRECT box;
                        if (!vertical)
                            box = SRECT{SCOORD(startX), SCOORD(startX + chunkAdvance), SCOORD(line.y + offset - line.ascent),
                                        SCOORD(line.y + offset)};
                        else
                            box = SRECT{SCOORD(startX - line.columnWidth / 2), SCOORD(startX + line.columnWidth / 2),
                                        SCOORD(startY), SCOORD(startY + chunkAdvance)};
                        if (pass & CDraw::kKeepObjectColours)
                            FillRect(draw, box, Rgb(128, 128, 128), nullptr);
                        else
                            StrokeRect(draw, box, 1);
                    }
                    // Marks a link with a black line halfway down the descent, whatever the text's
                    // colour. It is separate from the style's own underline and is left out in
                    // plain mode and in columns.
                    if (!style.url.IsEmpty() && !vertical && !plain) {
                        const SCOORD y = SCOORD(line.y + offset + line.descent / 2);
                        SRECT underline{SCOORD(startX), SCOORD(startX + chunkAdvance), y, SCOORD(y + minExtent / 2)};
                        FillRect(draw, underline, Rgb(0, 0, 0), nullptr);
                    }
                    if (style.decoration && vertical)
                        pictext_turn::DrawColumnRules(draw, line, style, drawn.color, startY, chunkAdvance);
                    if (style.decoration && !vertical) {
                        // A line a fifteenth of the size thick (one pixel at
                        // least) in the characters' colour: under them a
                        // tenth of the size below the baseline, through them
                        // at a quarter of the size above it.
                        const int64_t thickness = std::max<int64_t>(20, style.size / 15);
                        const int64_t baseline = int64_t(line.y) + offset - style.baselineShift;
                        auto rule = [&](int64_t top) {
                            SRECT bar{SCOORD(startX), SCOORD(startX + chunkAdvance), SCOORD(top), SCOORD(top + thickness)};
                            FillRect(draw, bar, drawn.color, nullptr);
                        };
                        if (style.decoration & CTextStyle::kUnderline)
                            rule(baseline + style.size / 10);
                        if (style.decoration & CTextStyle::kLineThrough)
                            rule(baseline - style.size / 4 - thickness / 2);
                    }
                }
            }
        }
        if (clipped)
            draw->EndClip();
        // Covers the bounds of the lines gone through, not the whole box. When no line was drawn,
        // as with a filter bitmap, nothing is added here.
        if (!RectIsEmpty(&drawnArea)) {
            SRECT mapped;
            MatrixTransformRect(&m, &drawnArea, &mapped);
            draw->AddDirty(&mapped);
        }
    }
    // Frame and handles need the text's matrix and so come before Restore. The centre point is
    // drawn after it, under the caller's matrix.
    if (!active && IsSelected() && draw->editableFrame == GetParent()) {
        SRECT v = visibleBounds;
        DrawHighlightRect(draw, &v, false);
        DrawHandles(draw, nullptr, 0);
    }
    if (scrollBox)
        draw->SetBounds(const_cast<SRECT*>(&savedBounds));
    draw->Restore(&state);
    if (!active && IsSelected() && draw->editableFrame == GetParent())
        DrawCenterPoint(draw);
    // Tab-order labels, when the context asks for them (fourth display
    // byte 0x02) and the document shows them.
    if (!active && (draw->drawFlags4 & 0x02)) {
        const int mode = IsTabOrderOn();
        // Bit 1 of the mode suppresses the label here, and DrawTabIndexLabel itself requires bit
        // 2, so a label needs bit 2 set and bit 1 clear.
        if (!(mode & 1))
            DrawTabIndexLabel(draw, mode);
    }
}

// Answers whether the bitmap stands in for the characters; Draw then runs no lines, clip or
// bordered ground. On false the text is drawn directly, without its filters.
bool CPicText::DrawFilterBitmap(CDraw* draw, CDrawState* saved)
{
    // (In a mask its glyphs mask, unfiltered, as the stage masks with them.)
    if (!GetFilters() || !saved || !draw->renderer || draw->DefiningClip() || !draw->ShouldDrawBitmap(this) ||
        !::ShouldDrawBitmap(this) || RectIsEmpty(&draw->clipRect) || IsDrawingIntoBitmap())
        return false;
    // Made under the matrices the field is placed with; Draw applies the
    // field's own matrix inside. Kept while drawn under the same view with
    // fills shown or not as then (a layer above in outline view, or the
    // whole view in outlines, draws it into the bitmap outlined) and, in
    // outlines, in the same colour.
    const PlacedMatrices placed(draw, saved);
    const bool fills = draw->FillsShown();
    const uint32_t outline = draw->outlineStyle.fill.color.all;
    // The kept bitmap is reused if it is not dirty and was made under an equal view with the same
    // fill setting. The outline colour matters only while fills are hidden, so changing it does
    // not force a new bitmap in the normal view.
    bool drawn = GetEffectBitmap() && !IsEffectBitmapDirty() && MatrixEqual(&m_effectBitmapView, &draw->viewMatrix) &&
                 m_effectBitmapFills == fills && (fills || m_effectBitmapOutline == outline);
    if (!drawn) {
        drawn = GenerateGraphicEffectBitmap(draw);
        // Recorded together as the key the next draw compares against; a new condition that
        // changes the bitmap's look has to be stored here and tested above.
        m_effectBitmapView = draw->viewMatrix;
        m_effectBitmapFills = fills;
        m_effectBitmapOutline = outline;
        SetEffectBitmapDirty(false);
    }
    if (SBitmap* bitmap = drawn ? GetEffectBitmap() : nullptr)
        DrawEffectBitmapOnPixels(draw, bitmap);
    return drawn;
}

// Adds the visible box, not the characters' own extent, so text scrolled out of the box does not
// enlarge the result. The base class then adds its share to the same bounds.
void CPicText::GetEffectBounds(CPicBounds* bounds, MATRIX* m)
{
    Compose(false);
    // The text's own matrix applies first, then the caller's. With a null `m` the result is in the
    // parent's coordinates.
    MATRIX placement = matrix;
    if (m)
        MatrixConcat(&matrix, m, &placement);
    SRECT r;
    MatrixTransformRect(&placement, &visibleBounds, &r);
    // Filters grow the rectangle after it has been placed, so the text's matrix does not scale
    // that growth. An empty rectangle is not grown and adds nothing.
    if (GetFilters() && !RectIsEmpty(&r)) {
        CPicBounds grown;
        grown.Add(&r);
        AddGraphicEffectBbox(&grown, nullptr);
        r = grown.m_rect;
    }
    if (!RectIsEmpty(&r))
        bounds->Add(&r);
    CPicObj::GetEffectBounds(bounds, m);
}

void CPicText::DrawTabIndexLabel(CDraw* draw, int mode)
{
    if (!draw || !CanHaveInstanceName() || !(mode & 2))
        return;
    // An index of 0 means there is no number to show.
    const uint16_t index = GetAccRelativeTabIndexWORD();
    if (index == 0)
        return;
    CPicBounds bounds;
    GetBounds(&bounds, false, true);
    SPOINT corner;
    RectGetPoint(&bounds.m_rect, 3, &corner);
    // The number travels in the upper 16 bits above the handle kind 0x90: index 3 gives 0x30090.
    draw->DrawHandle(&corner, 0x90 | int(uint32_t(index) << 16), nullptr);
}

// Gives the caret's two ends in the view's coordinates. If a pointer is null nothing is written,
// so the caller's points keep their old values.
void CPicText::GetTextCursorPos(const MATRIX* view, SPOINT* top, SPOINT* bottom)
{
    if (!view || !top || !bottom)
        return;
    Compose(false);
    // During input-method entry the caret stands inside the text being composed, counted from the
    // start of the selection.
    const int caret = selStart + (useIMESelection ? imeCursorIndex : 0);
    int lineTop = 0;
    const int line = FindLineFromPos(caret, &lineTop);
    const int along = FindXFromPos(caret);
    SPOINT a, b;
    // When no line holds the position both ends coincide, giving a caret without length. The test
    // also guards the reads of `lines` below.
    if (line < 0 || line >= nLines) {
        a = b = SPOINT{along, lineTop};
    } else if (!IsVertical()) {
        a = SPOINT{along, lineTop};
        b = SPOINT{along, lineTop + lines[size_t(line)].ascent + lines[size_t(line)].descent};
    } else {
        // In columns the caret lies across the column, both ends at the same height. With reversed
        // flow `lineTop` is the column's right edge and the width is taken to the left: an edge at
        // 500 and a width of 80 give 420 to 500.
        const int width = lines[size_t(line)].columnWidth;
        if (IsFlowReversed()) {
            a = SPOINT{lineTop - width, along};
            b = SPOINT{lineTop, along};
        } else {
            a = SPOINT{lineTop, along};
            b = SPOINT{lineTop + width, along};
        }
    }
    MATRIX full;
    // The text's matrix comes first and the view second. The unsnapped `matrix` is used here, not
    // the pixel-snapped copy Draw makes for small text.
    MatrixConcat(&matrix, view, &full);
    MatrixTransformPoint(&full, &a, top);
    MatrixTransformPoint(&full, &b, bottom);
}
