// A drawing target that collects what the strokes of the shapes drawn into
// it paint, as a shape: plain strokes arrive as their centre lines and stay
// stroked edges; styled strokes (dashes, dots, ragged and hatched lines)
// arrive as the plain pieces or filled marks they are drawn with. The movie
// writer turns a shape's strokes into such an outline shape, and the stage
// measures the extent of styled strokes with it.
#pragma once

#include "Renderer/Draw.h"

struct SHAPE;

class CDrawShapeLines : public CDraw
{
public:
    // Fills are shown, so that strokes are handed over as paths.
    explicit CDrawShapeLines(SHAPE* target);
    ~CDrawShapeLines() override;

    // Until the first filled path, a path with a stroke and no fill goes into
    // the target curve by curve as edges with the stroke's style. Otherwise
    // the path becomes a shape of its own (stroked with the line, its inside
    // filled with the fill), merged into the target with the new edges
    // winning, and the target is simplified. Both go through the geometry
    // transform, or without one through the drawing's matrix (which places
    // the dots and blobs of styled strokes).
    void DrawPathPlain(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill, bool flag) override;
    // The shape's strokes only (its fills are not wanted here). An empty
    // target first gets an edge tree over the whole of what the shape's
    // strokes may paint, so that the marks of a long styled stroke spread
    // over the tree's nodes and not pile up in its root.
    void DrawShape(SHAPE* shape, bool showSelection) override;

    // Off, the target keeps the tree it was made with (the reference the
    // tree over the drawing is compared with). On by default.
    static void SetTreeOverDrawing(bool on);

    SHAPE* target;
    bool firstPath = true;
};
