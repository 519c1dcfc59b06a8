/*
 * Collects strokes as outlines: each path that has a line style is copied, moved by geomMatrix and
 * stroked into the target shape.
 */
#include "ObjectStore/standin/DrawShapeLines.h"

#include "Geometry/Path.h"
#include "Geometry/ShapeDraw.h"
#include "Geometry/ShapeStroke.h"

void CDrawShapeLines::DrawShape(SHAPE* shape, bool)
{
    const uint16_t saved = drawFlags;
    drawFlags = kDrawFills;
    ShapeDrawLines(shape, this);
    drawFlags = saved;
}

void CDrawShapeLines::DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL*)
{
    if (!line || path->nPoints < 2)
        return;
    PATH placed;
    if (PathCopy(path, &placed) != 0)
        return;
    // The transform changes points in place, hence the copy.
    PathTransform(&placed, &geomMatrix);
    ShapeStroke(m_target, &placed, line);
}
