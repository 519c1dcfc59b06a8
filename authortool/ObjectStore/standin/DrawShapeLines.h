// Stand-in for the movie builder's line collector, holding what the shape
// objects use: a drawing target over a shape that receives the strokes of
// the shapes drawn into it as filled outlines. The movie builder replaces
// this header's content; callers keep including it.
#pragma once

#include "ObjectStore/DrawContext.h"

struct SHAPE;

class CDrawShapeLines : public CDraw
{
public:
    explicit CDrawShapeLines(SHAPE* target) : m_target(target) {}

    // The shape's strokes only, each chain stroked into the target through
    // the geometry transforms applied so far.
    void DrawShape(SHAPE* shape, bool showSelection) override;
    void DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill) override;

private:
    SHAPE* m_target;
};
