// Stroke and fill features of a shape: the flag byte of a line style as the
// movie format lays it out, enhanced strokes and fills, line widths under a
// matrix, and whether a shape shows any fill or stroke.
#pragma once

#include "playerengine/Geometry.h"

#include <cstdint>

struct SHAPE;
struct SHAPE_LINE;

// Bits 7-6 start cap (1 none, 2 square or other, 0 round), 5-4 join (2 miter,
// 1 bevel or other, 0 round), bit 2 no horizontal scale, bit 1 no vertical
// scale, bit 0 pixel hinting.
uint8_t ConvertLineParameterToFlag(const SHAPE_LINE* line);
bool HasEnhancedStroke(SHAPE* shape, bool byEdges);
bool HasEnhancedFill(SHAPE* shape, bool byEdges);
void GetEnhancedFillAndStroke(SHAPE* shape, bool* fill, bool* stroke, bool scanAll);
int16_t GetLineThickness(const MATRIX* m, const SHAPE_LINE* line);
bool ShapeHasFill(SHAPE* shape);
bool ShapeHasStroke(SHAPE* shape);
