// How the strokes of a shape meet, and edge-level operations other tools
// build on: multiple join points and the derived line styles that give such
// stroke ends round caps, the extent of mitered corners, copying a contour
// with its nested contours, and splitting an edge at a curve parameter.
//
// Join flags live in each edge's curve.userFlags (SHAPE_EDGE::joinStart,
// joinEnd); joinScratch1 and joinScratch2 are marks of the miter-bound walk
// and mean nothing outside it.
#pragma once

#include "Geometry/Shape.h"

class CBezierCurveList;
struct CURVE;

// Bit 14 of a line's miter word: a derived style for stroke segments that
// start at a multiple join point; bit 15 for segments that end at one.
inline constexpr uint16_t miterJoinStartCap = 0x4000;
inline constexpr uint16_t miterJoinEndCap = 0x8000;

// True when any edge carries a join flag; false for no shape.
bool HasMultipleJoinPoint(SHAPE* shape);

// Gives the stroke segments that start or end at multiple join points
// derived line styles (the miter word's bit 14 or 15 set) on their first
// edge. memFullErr (or shapeStyleTableFull) when the line table cannot take
// a derived style; the segments handled so far keep theirs.
int AddMultipleJoinCap(SHAPE* shape);

// Enlarges `bounds` (twips) by the corners of the shape's mitered strokes.
// m (may be null) maps the curves; thicknessMatrix (may be null) scales the
// widths.
void ShapeGetMiterBound(SHAPE* shape, const MATRIX* m, SRECT* bounds, const MATRIX* thicknessMatrix);
// Adds the corner between a stroke end at p (coming from a) and the ends of
// `other` that lie at p and have not been used in a corner yet.
void CalculateCurveMiter(const SPOINT* p, const SPOINT* a, SHAPE_EDGE* other, const CURVE* otherCurve, SRECT* bounds,
                         const SHAPE_LINE* line);
// Adds the miter corner at p between the directions from a and from b (twips).
void CalculateMiterLimit(SRECT* bounds, const SPOINT* p, const SPOINT* a, const SPOINT* b, const SHAPE_LINE* line);

// Copies a contour and every contour nested in it into `target`, mapping
// the styles; each edge is copied once even when both its sides are copied.
// memFullErr when the target cannot take an edge (edges copied so far stay).
int ShapeCopyContour(SHAPE_CONTOUR* contour, SHAPE* target);
int DoShapeCopyContour(SHAPE_CONTOUR* first, SHAPE* target, int32_t stamp);
int DoShapeCopyOneContour(SHAPE_CONTOUR* contour, SHAPE* target, int32_t stamp);

// Splits an edge at the 16.16 curve parameter t; nothing unless
// 1 <= t <= 65535. Both parts keep the edge's styles. memFullErr, with the
// shape unchanged, when the second part cannot be made.
int ShapeEdgeSplit(SHAPE* shape, SHAPE_EDGE* edge, SFIXED t);

// Lets the shape's change hook see `list` as the shape's cubic curve list
// (so that an undo record opened now saves it); the shape keeps its own list.
void SaveOriginalCurveList(SHAPE* shape, CBezierCurveList* list);

// Replaces the shape's edges by the edges of `saved` (the envelope
// transform's copy of the shape before it was distorted): the shape's own
// edges are freed, saved's edges move over with their styles mapped into the
// shape's tables and both ends attached. `saved` is left an empty shape that
// may still be freed. memFullErr when an edge could not be attached (it is
// freed; the others still move).
int ResetupOriginalShape(SHAPE* shape, SHAPE* saved);
