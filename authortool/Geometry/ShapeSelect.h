// The selection of a shape, kept in the shape itself: bit 15 of an edge's
// line word marks a selected stroke, bit 15 of a half-edge's fill word a
// selected face side. Also the removal and the copy of the selection, and
// clipping a shape to a contour or to the selected fills of another shape.
//
// The answer of ShapeHasSelection is cached in the shape's flags
// (shapeHasSelection, valid while shapeSelectionValid is set); every setter
// that may change the answer drops it through ShapeDropSelectionAnswer, which
// also ticks the change clock (Geometry/ChangeClock.h).
//
// Clipping marks what must disappear with the fill index shapeClipFill,
// which passes through style mapping unchanged and is removed at the end.
#pragma once

#include <cstdint>

struct PATH;
struct SHAPE;
struct SHAPE_CONTOUR;
struct SHAPE_EDGE;
struct SHAPE_EDGE_HALF;
struct SHAPE_VERTEX;
struct SRECT;

inline constexpr uint16_t shapeClipFill = 32753;   // 0x7ff1

// ---------------------------------------------------------------------------
// Queries.

int ShapeHasSelection(SHAPE* shape);
// Forgets the cached answer of ShapeHasSelection and ticks the change clock.
void ShapeDropSelectionAnswer(SHAPE* shape);
int ShapeEdgeSelected(const SHAPE_EDGE* edge);
int ShapeEdgeLineSelected(const SHAPE_EDGE* edge);
int ShapeVertexSelected(const SHAPE_VERTEX* vertex);
int ShapeContourSelected(const SHAPE_CONTOUR* contour);
// A selected cubic curve or a selected anchor or handle of one; 0 without
// a shape or a curve list.
int ShapeBezierHasSelection(SHAPE* shape);

// ---------------------------------------------------------------------------
// Setters. An edge without a line (word 0) cannot be selected; a contour
// whose fill has no index gets fill 0.

int ShapeEdgeSelectLine(SHAPE* shape, SHAPE_EDGE* edge, signed char select);
int ShapeContourSelect(SHAPE_CONTOUR* contour, signed char select);
int ShapeSelectAll(SHAPE* shape, signed char select);
int ShapeBezierSelectAll(SHAPE* shape, signed char select);

// Selects what lies inside the closed path (twips), cutting the fills
// along it: the part of a face inside carries the face's fill selected, the
// part outside unselected; lasso edges outside every filled face are
// dropped. A failure while building the lasso ends that step; the selection
// is made with the lasso edges built so far. Returns 0.
int ShapeSelectArea(SHAPE* shape, PATH* path);

// ---------------------------------------------------------------------------
// Deleting and copying the selection.

// Gives the selected strokes line 0 and the selected faces fill 0 and
// deselects everything; the edges left meaningless go at the next
// ShapeSimplify.
int ShapeClearSelected(SHAPE* shape);
// Copies the selected strokes and face sides of `from` into `to`, cut
// against `to`'s edges when it has any; `from` is not changed.
int ShapeExtractSelected(SHAPE* from, SHAPE* to);

// ---------------------------------------------------------------------------
// Clipping. On a negative result (an exhausted pool while building the clip)
// the shape is unchanged.

// Keeps what lies inside the contour (of another shape). For an outline
// (contourEnclosesFill) the contour with its children; otherwise every
// contour of the sibling list starting at it.
int ShapeClip(SHAPE* shape, SHAPE_CONTOUR* contour);
// Keeps what lies inside the selected fills of `selection` (which is
// simplified first).
int ShapeClipSelected(SHAPE* shape, SHAPE* selection);
// Adds the loop starting at the half-edge to the clip shape: its side 0
// (the loop's face) fill 0, the other side the clip marker. No cutting.
int ShapeClipAddContour(SHAPE* clip, SHAPE_EDGE_HALF* half);
// Adds to the clip shape a rectangle around its edges and `bounds`, grown
// by a quarter of its size, marked with the clip marker inside.
int ShapeAddHuge(SHAPE* clip, const SRECT* bounds);
