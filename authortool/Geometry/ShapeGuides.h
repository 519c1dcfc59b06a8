// Cuts at the guides of nine-slice scaling: the player scales the nine
// regions between two vertical and two horizontal guide lines differently,
// so no edge of a shape may cross a guide.
//
// Units: the grid rectangle and the guide lines are twips in the symbol's
// space, into which `matrix` (null: the identity) maps the shape's twips;
// the shape's own coordinates are shape units (1/256 twip). The lines lie
// one twip outside the grid rectangle: x = xmin - 1 and xmax + 1, y = ymin - 1
// and ymax + 1. An edge is cut only where it crosses a line strictly; one
// ending on a line is not.
#pragma once

#include "playerengine/Geometry.h"

struct SHAPE;

// Cuts every edge at the four lines. Every piece ends up on one side of
// each line (a curve crossing one line twice is cut twice); the pieces keep
// the edge's styles. When an edge cannot be allocated, the rest of that
// edge stays whole.
void ShapeBreakAtGuides(SHAPE* shape, SRECT& grid, MATRIX* matrix);
// The cuts at one line, x = const or y = const in the space of matrix.
void BreakAtVertical(SHAPE* shape, int x, MATRIX* matrix);
void BreakAtHorizontal(SHAPE* shape, int y, MATRIX* matrix);
