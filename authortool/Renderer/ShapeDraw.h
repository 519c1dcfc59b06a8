// A shape turned into calls on a drawing context: the fill of every visible
// face contour, and its strokes gathered into chains, each handed over as
// one continuous stroke to the context's renderer or as a path with a
// stroke style to the context itself.
//
// The context is the stage's (Renderer/Draw.h); this code reads
// its fields and calls its virtual operations only, so the renderer links
// nothing of the object tree.
//
// Units: everything handed to the context is in twips (curves shifted right
// by 8 from shape units); the context's clip rectangle is shifted left by 8
// to select edges.
//
// Stacking: overlapping strokes are drawn in the order of their stacking
// keys (ShapeLineStackKey, then ShapeLineGradientKey), thinner strokes
// first, so the hit test (ShapeHitTest.h) finds the one drawn on top.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

class CDraw;
struct SHAPE;
struct SHAPE_CONTOUR;
struct SHAPE_EDGE_HALF;

// One chain of stroked edges found by ShapeDrawLines.
struct SHAPE_LINE_SEGMENT {
    SHAPE_EDGE_HALF* startHalf;   // at one end of the chain, pointing into it
    int32_t stamp;                // the visit stamp on every half-edge of the chain
    uint32_t stackKey;
    int32_t gradientKey;
};

// A chain drawn as a path is handed over whenever it reaches this many
// units (a straight edge counts 1, a curve 8).
inline constexpr int shapeDrawPathFlush = 801;
// How far beyond the clip rectangle strokes are collected, twips, so that
// wide strokes of edges just outside it still reach it.
inline constexpr SCOORD shapeDrawStrokeMargin = 4000;
// Pieces shorter than this in both x and y (twips) join with a round join
// when the style's join is not round.
inline constexpr SCOORD shapeDrawShortPiece = 25;

// Builds the contours when needed and draws the fills; returns 0.
int ShapeDrawFill(SHAPE* shape, CDraw* draw);
// The fills of a list of sibling contours and, within those that meet the
// clip rectangle, of their children; returns 0.
int ShapeContourDrawFill(SHAPE_CONTOUR* list, CDraw* draw);
// Every stroke (fills drawn) or every edge in the outline style (outline
// view); returns 0.
int ShapeDrawLines(SHAPE* shape, CDraw* draw);
// By stackKey (unsigned), then gradientKey (signed): -1, 0 or 1.
int ShapeLineSegmentCompare(const SHAPE_LINE_SEGMENT* a, const SHAPE_LINE_SEGMENT* b);
// Tight bounds in twips of the contour's loop carried through the matrix.
int ShapeContourXBounds(SHAPE_CONTOUR* contour, MATRIX* matrix, SRECT* out);
