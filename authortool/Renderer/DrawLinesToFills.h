// Convert Lines to Fills: strokes become the filled outlines they paint.
//
// CDrawLinesToFills is a drawing target that renders strokes into a shape
// instead of pixels: every stroked path drawn through it arrives as the
// outline of the stroke, filled with the stroke's paint, and every filled
// path (the marks styled strokes are drawn with) as a filled area.
#pragma once

#include "Renderer/Draw.h"

struct SHAPE;

class CDrawLinesToFills : public CDraw
{
public:
    // Fills are shown, so that styled strokes are handed over as their
    // plain pieces and filled marks.
    explicit CDrawLinesToFills(SHAPE* output);
    ~CDrawLinesToFills() override;

    // A filled path becomes a shape of that fill, a stroked one the
    // outline of its stroke; either goes through the geometry transform and
    // is merged into the output with the new edges winning.
    void DrawPathPlain(PATH* path, SHAPE_LINE* line, SHAPE_FILL* lineFill, bool flag) override;
    // The shape's strokes only.
    void DrawShape(SHAPE* shape, bool flag) override;

    SHAPE* output;
};

// Turns strokes of the shape into fills inside that same shape: the
// selected strokes, or all of them with allStrokes. With skipEmptyStyles,
// strokes whose line style is missing, out of range or empty stay as they
// are. Returns the number of stroked edges converted.
int BuildFillShapeFromStroke(SHAPE* shape, bool allStrokes, bool skipEmptyStyles);
