#include "Renderer/DrawShapeLines.h"

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Renderer/ShapeDraw.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"

CDrawShapeLines::CDrawShapeLines(SHAPE* t) : target(t)
{
    drawFlags |= kDrawFills;
}

CDrawShapeLines::~CDrawShapeLines() = default;

void CDrawShapeLines::DrawPathPlain(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill, bool)
{
    if (!target || !path || path->nPoints < 2 || (!line && !fill))
        return;
    PATH placed;
    if (PathCopy(path, &placed) != 0)
        return;
    // The marks a styled stroke lays one by one (dots, stipples) come under
    // the matrix that places each.
    PathTransform(&placed, Geometry() ? &geomMatrix : &viewMatrix);

    if (!firstPath || fill) {
        SHAPE own;
        if (ShapeInit(&own, nullptr) != 0)
            return;
        const uint16_t lineIndex = line ? ShapeFindLine(&own, line) : 0;
        if (ShapeAddPath(&own, &placed, lineIndex, 0, 0) == 0) {
            if (fill)
                ShapePathFill(&own, ShapeFindFill(&own, fill), 0);
            ShapeSimplify(&own);
            ShapeMerge(&own, target, 3);
            ShapeSimplify(target);
        }
        ShapeFree(&own);
        if (fill)
            firstPath = false;
        return;
    }

    const uint16_t lineIndex = ShapeFindLine(target, line);
    if (lineIndex == 0)
        return;
    PATH_STEPPER stepper;
    PathInitStepper(&placed, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c)) {
        CurveShift(&c, shapeUnitShift);
        SHAPE_EDGE* edge = nullptr;
        if (ShapeEdgeCreate(&c, &edge) != 0 || !edge)
            return;
        edge->line = lineIndex;
        if (ShapeMergeEdge(target, edge, 0, 3) != 0)
            return;
    }
}

void CDrawShapeLines::DrawShape(SHAPE* shape, bool)
{
    if (!shape)
        return;
    const uint16_t saved = drawFlags;
    drawFlags = kDrawFills;
    ShapeDrawLines(shape, this);
    drawFlags = saved;
}
