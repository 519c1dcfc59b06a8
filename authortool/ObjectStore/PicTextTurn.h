// Characters of classic text drawn turned: a vertical run's characters
// laid sideways along their column, glyphs that stand turned by whole
// quarter turns (a style's `glyphTurn`), each in its own cell, runs set
// side by side across a column, and the decorations of columns.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

class CDraw;
class CPicText;
struct CTextLine;
class CTextStyle;
struct CTextChar;
struct DrawTextStyle;

namespace pictext_turn {

// A turn by `quarters` quarter turns clockwise (on a screen whose y runs
// down) about the origin.
MATRIX QuarterTurn(int quarters);

// Horizontal text: the characters measured in [from, to) whose glyphs are
// turned a quarter either way lie across the row; each takes its em box's
// height along the row, and its ink stands its width tall about the em
// box's middle.
void FitTurnedGlyphs(CPicText& text, int from, int to);

// Draws a chunk of a vertical run whose characters lie sideways, their
// tops toward the column's right: the context turned a quarter for the
// chunk, `origin` (where the first glyph's baseline starts on the column)
// turned back, the steps given as they run along the turned baseline.
bool DrawSidewaysChunk(CDraw* draw, int count, const SPOINT& origin, unsigned short* codes, SPOINT* steps,
                       const DrawTextStyle* style);

// Where the glyph of a character `g` of the line that stands turned
// (`drawn.glyphTurn`) is drawn: its outline's own frame turned about the
// middle of its cell. In rows `penX` is its pen along the row and
// `baseline` the baseline it would stand on upright; in columns `penY` is
// its pen down the column.
MATRIX TurnedPlacement(CPicText& text, const CTextLine& line, const CTextChar& g, const CTextStyle& drawn,
                       int64_t penX, int64_t baseline, int64_t penY);

// Draws the characters [from, to) of a line one by one, each turned about
// the centre of its cell to stand (`drawn.glyphTurn` - 1) quarter turns
// from upright. `origin` is where the chunk would be drawn upright (the
// first character's baseline start; for vertical text its cell's top),
// `steps` the pen steps of the characters drawn (carriage returns left
// out), as the chunk has them.
bool DrawTurnedGlyphs(CPicText& text, CDraw* draw, const CTextLine& line, int from, int to, const SPOINT& origin,
                      int64_t penY, const SPOINT* steps, const CTextStyle& drawn, const DrawTextStyle* style);

// Vertical text: each run of characters whose style sets them side by side
// across the column (`horizontalInColumn`) takes one cell of the column,
// as tall as its style's line: its first character advances by that
// height, the others by nothing. For the characters measured in
// [from, to) and the runs they belong to.
void FitHorizontalRuns(CPicText& text, int from, int to);

// Where the glyph of the character at `i` of such a run is drawn from (its
// baseline's start, moved as the font places it), `penY` its pen down the
// column as the line's steps give it.
// `run`, when given, takes the whole run's cell: as wide as its characters
// side by side, as tall as its style's line.
SPOINT AcrossOrigin(const CPicText& text, const CTextLine& line, int i, int64_t penY, SRECT* run = nullptr);

// Draws the characters [from, to) of such a run (or the stretch of it a chunk
// holds) upright and side by side, the whole run centred on the column's
// axis and standing on the baseline of its cell. `penY` is the pen along
// the column at `from`.
bool DrawHorizontalInColumn(CPicText& text, CDraw* draw, const CTextLine& line, int from, int to, int64_t penY,
                            const CTextStyle& drawn, const DrawTextStyle* style);

// The characters measured in [from, to) that hold the room of an inline
// object (`CTextStyle::HoldsInlineBox`) take its width as their advance and
// ink, and their styles its height as their ascent, with no descent: the
// line is as tall as the object above its baseline and only its text
// reaches below. In vertical text the object stands upright in its column,
// centred on the axis, and advances by its height.
void FitInlineBoxes(CPicText& text, int from, int to);

// Vertical text: the highlight behind a chunk of a run (across its
// column, from `top` along `length`), and the lines under and through its
// characters, placed as a row's are once the row is turned into the
// column: under them on the side their bottoms face (the column's left),
// through them halfway toward their tops.
void DrawColumnHighlight(CDraw* draw, const CTextLine& line, const CTextStyle& style, int64_t top, int64_t length);
void DrawColumnRules(CDraw* draw, const CTextLine& line, const CTextStyle& style, SRGB colour, int64_t top,
                     int64_t length);

} // namespace pictext_turn
