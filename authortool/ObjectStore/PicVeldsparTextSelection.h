// Where the selection of an edited rich text container shows. A flow runs
// through its chain of linked containers: each container's laid-out text
// begins with what the containers before it could not hold, then its own
// text, and passes on what it cannot hold. The selection is kept in the
// edited container's own text; this finds the containers whose laid-out
// text holds it, and the range in each.
#pragma once

#include <string>
#include <vector>

#include "playerengine/Geometry.h"

class CPicText;
class CPicVeldsparText;

namespace veldspar2classic {

struct ShownSelection
{
    CPicVeldsparText* container = nullptr;
    CPicText* text = nullptr;  // the container's laid-out text
    int from = 0, to = 0;      // in that text; equal for a caret
};

// The pieces of `edited`'s selection in the laid-out texts of its chain, in
// chain order: one piece for a caret, one for each container a range meets.
// Empty when the chain is not laid out or the selection lies outside what
// it shows.
std::vector<ShownSelection> SelectionInChain(CPicVeldsparText* edited);

// The laid-out text that shows the caret of `edited`, its selection set to
// the caret and its matrix placing it where its container's own matrix
// puts it (in by the text's gutter); null while a range is selected or
// nothing is laid out. `shownIn`, when given, receives that container.
CPicText* CaretTextInChain(CPicVeldsparText* edited, CPicVeldsparText** shownIn = nullptr);

// The ends of the caret of `edited` (its top and bottom, or its two sides
// in a column) in the containers' parent space, where they show: flat in
// the edited container and in one not placed in depth, on its turned plane
// in another container of the chain placed in depth, as the stage shows
// its text. `toRoot` takes the parent's space to the root's (a symbol
// edited in place; identity when null). False while a range is selected or
// nothing is laid out.
bool CaretInChain(CPicVeldsparText* edited, SPOINT& top, SPOINT& bottom, const MATRIX* toRoot = nullptr);

// The caret a click at `point` (in the coordinates the containers' matrices
// map to) gives the edited container's own text: in the container of the
// chain whose box holds the point, else in the one clicked, on the line or
// column nearest to it. A point in a container before the edited one's text
// gives 0, one after it the text's length; -1 when nothing is laid out.
// The containers are taken as they show: one placed in depth turned, the
// edited one flat while `editedShownFlat` (the editor shows it so).
int IndexAtPoint(CPicVeldsparText* edited, CPicVeldsparText* clicked, SPOINT point, bool editedShownFlat = true);

// The container of `clicked`'s chain whose own text holds the place a
// click at `point` gives (each shown as it is when none is edited), and the index in that text: the container holding
// the character there, else the last whose text ends there. False when
// nothing is laid out.
bool OwnPlaceAtPoint(CPicVeldsparText* clicked, SPOINT point, CPicVeldsparText*& owner, int& index);

// Where the caret at `caret` of the edited container's own text goes when
// it moves `step` lines (rows or columns) on through the chain's laid-out
// texts, keeping its place along the line; the caret itself when there is
// no such line. The place along is the caret's own unless `along` gives
// one (kNoAlong gives none); the place used is left in `along`. In rows
// laid into several columns of a box, the place is kept within the column.
constexpr int kNoAlong = -1600000;
int LineMoveInChain(CPicVeldsparText* edited, int caret, int step, int* along = nullptr);

// Where the caret at `caret` of the edited container's own text goes at
// the start (`toEnd` false) or the end of the laid-out line or column that
// shows it: before the line's first character, or before its last (a
// paragraph end, the space where it wrapped, the text's end; as classic
// text's End does), the end of a box's text that runs on into the next
// container counting as no character. The caret itself when nothing is
// laid out.
int LineEndInChain(CPicVeldsparText* edited, int caret, bool toEnd);

// Where Left (`left`) or Right takes the caret at `caret` of the edited
// container's own text when the laid-out row that shows it stands its
// characters in another order than their own (bidirectional text): to the
// caret place shown next to it that way; past that end of the row on to
// the row after (the paragraph's way: left in a right-to-left paragraph,
// right in another) or before. -1 when the row keeps its characters' own
// order (or is a vertical column, or nothing is laid out): the caret then
// moves by characters.
int SideMoveInChain(CPicVeldsparText* edited, int caret, bool left);

// Where a Page Up (`step` -1) or Page Down (+1) takes the caret at `caret`:
// as many laid-out lines on as the caret's box shows in the caret's column
// (a box's height of rows, a box's width of vertical columns), on through
// the chain, at the place along the line `along` keeps (as for
// LineMoveInChain). Past the chain's first or last line the caret stops
// on that line.
int PageMoveInChain(CPicVeldsparText* edited, int caret, int step, int* along = nullptr);

// The words of a container's own text that hold positions `a` and `b`, as
// [from, to), by the same word boundaries as WordMove: the word around
// each (letters, digits, kana or ideographs with their marks, in any
// script), any other character alone (a space, punctuation, a tab, an
// inline graphic), or for a position at a paragraph end or the text's end
// the word that ends there. Empty at an empty text.
void WordsAround(const std::u16string& text, int a, int b, int& from, int& to);

// Where a word move takes the caret at `caret` of a container's own text,
// in the text's own order (as in classic text, also where a row stands
// its characters in another order): back (`back`) to the start of the
// word that holds the caret or the one before it, else on to the start of
// the next word; the text's start or end when there is none. A word is a
// run of letters, digits, kana or ideographs by the Unicode word
// boundaries, its marks with it, in any script and across scripts;
// spaces, punctuation, paragraph ends and inline graphics stand between
// words.
int WordMove(const std::u16string& text, int caret, bool back);

// The place along the line that a run of line moves keeps: `along` is
// remembered for `text` as its selection and characters now are, and
// given back while they stay so and no other selection is recorded
// (kNoAlong otherwise). Null `text` forgets what is remembered.
void RememberAlong(CPicVeldsparText* text, int along);
int RememberedAlong(CPicVeldsparText* text);

// Selects [anchor, caret] of a container's own text (the caret the end that
// moves), recording the selection it replaces in the open undo step. The
// place along the line remembered for line moves is forgotten.
void SelectRecorded(CPicVeldsparText* text, int anchor, int caret);

} // namespace veldspar2classic
