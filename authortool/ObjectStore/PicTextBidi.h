// Bidirectional text in rows: each character's embedding level, resolved
// paragraph by paragraph from its characters and the paragraph's direction
// (a style's `paragraphDirection`), and each laid-out line's characters in the
// order they stand from left to right. Characters of even levels run left
// to right, of odd levels right to left; a text all of level 0 stands in
// its own order, as classic text does.
#pragma once

#include <cstdint>
#include <vector>

class CPicText;
struct CTextLine;

namespace pictext_bidi {

// Sets every character's `bidiLevel`: 0 throughout unless some paragraph
// with a direction runs right to left or holds a right-to-left character
// (classic text has none and stays in its own order). `changedFrom` and
// `changedTo`, when given, take the characters [from, to) whose direction
// changed (-1 both when none did).
void ResolveLevels(CPicText& text, int* changedFrom = nullptr, int* changedTo = nullptr);

// The levels the characters of a stretch without paragraph ends would take
// in a paragraph running left to right: where a text drawn in its own order
// (classic text, columns) holds runs of either direction, for shaping each
// run its own way.
std::vector<uint8_t> StretchLevels(const char16_t* chars, int count);

// Whether the characters of a line stand in another order than their own.
bool LineIsReordered(const CPicText& text, const CTextLine& line);

// The left edge of each character of the line (from its first character),
// its characters placed from the line's start in their visual order, each
// its pen step wide.
std::vector<int64_t> VisualLefts(const CPicText& text, const CTextLine& line);

// The caret's place along a reordered line for a position in it (the
// leading edge of the character there, the trailing edge of the last at
// the line's end).
int64_t CaretAlong(const CPicText& text, const CTextLine& line, int pos);

// The position a point along a reordered line lands on, up to `end`.
int PositionAt(const CPicText& text, const CTextLine& line, int64_t coordinate, int end);

// The caret place of a reordered line that stands next to the caret at
// `pos` on its left (`left`) or right: of the line's places (before each of
// its characters; the place after its last is the next line's), the
// nearest whose caret stands further that way, the one logically nearest
// of places that stand together. -1 when the caret stands at that end of
// the line.
int VisualNeighbour(const CPicText& text, const CTextLine& line, int pos, bool left);

// Whether the paragraph a line belongs to runs right to left.
bool LineRunsRightToLeft(const CPicText& text, const CTextLine& line);

// Where a glyph that stands for several characters (a ligature) is drawn
// in a reordered line: at the leftmost of its characters. `lefts` as
// VisualLefts gives them.
int64_t GlyphLeft(const CPicText& text, const CTextLine& line, const std::vector<int64_t>& lefts, int pos);

} // namespace pictext_bidi
