// The paint bucket and the faucet: a click fills (or, for the eraser,
// clears) the enclosed area under the press, closing small gaps in its
// outline first when asked; a drag refills from the press with the current
// point. The ink bottle's click restyles strokes (PENCIL::DoPencilBucket).
#pragma once

#include "DrawingTools/DragGesture.h"
#include "Geometry/ShapeStyle.h"

class BRUSH;
struct SHAPE;
struct SHAPE_CONTOUR;

class DragGesturePaintBucket : public DragGesture
{
public:
    // Fills at once from the press.
    DragGesturePaintBucket(BRUSH* tool, CSketchView* view, SPOINT press, SPOINT current);

    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT, SPOINT, signed char, signed char, signed char) override {}
    // Takes back the gesture's fill when it changed the document.
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift,
                     signed char command) override;
    bool DragSetCursor(SPOINT, signed char, signed char, signed char) override { return false; }

    // One fill in its own step; false when it recorded nothing.
    bool DoPaintBucket(SPOINT press, SPOINT current);
    void FloodFill(SPOINT press, SPOINT current);

    // The plug distance (shape units) of a gap level at a view pixel size
    // (twips) and hit unit.
    static int PlugDistance(int gapLevel, int pixelSize, int hitUnit);

private:
    BRUSH* Brush() const;
    // Whether a step of this gesture is on the undo list.
    bool m_recorded = false;
};

// The edit type of a bucket fill: 170 solid, 171 gradient, 172 bitmap.
int PaintBucketEditType(const SHAPE_FILL& fill);

// Gives every edge around the area and its holes the style (selection bit
// kept from the area).
int ShapeContourSetLineStyle(SHAPE_CONTOUR* contour, SHAPE_LINE* style);
// Places a gradient stroke's paint over bounds (shape units).
void CalGradientFill(SHAPE_LINE* stroke, SRECT bounds);
