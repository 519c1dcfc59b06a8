#include "Renderer/DrawShapeLines.h"

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Renderer/ShapeDraw.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/QTree.h"

#include <algorithm>
#include <cstdint>

namespace {

bool treeOverDrawing = true;

// The tree depth a new shape gets, and the box it starts with, in shape
// units: a tree over a larger drawing gets as many more levels as keep its
// smallest nodes no larger than those.
constexpr int outlineTreeDepth = 5;
constexpr int outlineTreeMaxDepth = 8;
constexpr int64_t outlineTreeCellWidth = (int64_t{12960} << shapeUnitShift) >> (outlineTreeDepth - 1);
constexpr int64_t outlineTreeCellHeight = (int64_t{15840} << shapeUnitShift) >> (outlineTreeDepth - 1);
// Points beyond this stay out of any tree box (the area walk's rays end there).
constexpr int64_t outlineTreeLimit = 0x1fffffff;

// Gives the empty `target` a tree over `twips` (what the drawn shape paints,
// after the matrix), taken together with the box the tree had. Nothing when
// the target holds anything or the box would not grow.
void CoverDrawing(SHAPE* target, const SRECT& twips)
{
    if (target->nEdges != 0 || target->contours || !target->qtree.root || target->qtree.root->list[0]
        || target->qtree.root->list[1] || RectIsEmpty(&twips)) {
        return;
    }
    const SRECT& had = target->qtree.bounds;
    const int64_t grow = int64_t{1} << shapeUnitShift;
    const int64_t xmin = std::min<int64_t>(had.xmin, (int64_t{twips.xmin} << shapeUnitShift) - grow);
    const int64_t xmax = std::max<int64_t>(had.xmax, (int64_t{twips.xmax} << shapeUnitShift) + grow);
    const int64_t ymin = std::min<int64_t>(had.ymin, (int64_t{twips.ymin} << shapeUnitShift) - grow);
    const int64_t ymax = std::max<int64_t>(had.ymax, (int64_t{twips.ymax} << shapeUnitShift) + grow);
    if (xmin < -outlineTreeLimit || ymin < -outlineTreeLimit || xmax > outlineTreeLimit || ymax > outlineTreeLimit)
        return;
    if (xmin == had.xmin && xmax == had.xmax && ymin == had.ymin && ymax == had.ymax)
        return;
    int depth = outlineTreeDepth;
    while (depth < outlineTreeMaxDepth
           && ((xmax - xmin) >> (depth - 1) > outlineTreeCellWidth
               || (ymax - ymin) >> (depth - 1) > outlineTreeCellHeight)) {
        ++depth;
    }
    const SRECT bounds{static_cast<int32_t>(xmin), static_cast<int32_t>(xmax), static_cast<int32_t>(ymin),
                       static_cast<int32_t>(ymax)};
    const SRECT before = had;
    const int beforeDepth = target->qtree.depth;
    if (QTreeInit(&target->qtree, &bounds, depth) != 0)
        QTreeInit(&target->qtree, &before, beforeDepth);
}

} // namespace

void CDrawShapeLines::SetTreeOverDrawing(bool on)
{
    treeOverDrawing = on;
}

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
    if (treeOverDrawing && target) {
        SRECT painted;
        if (ShapeBounds(shape, 0, nullptr, &painted) == 0 && !RectIsEmpty(&painted)) {
            const SRECT twips{painted.xmin >> shapeUnitShift, (painted.xmax >> shapeUnitShift) + 1,
                              painted.ymin >> shapeUnitShift, (painted.ymax >> shapeUnitShift) + 1};
            SRECT placed;
            MatrixTransformRect(Geometry() ? &geomMatrix : &viewMatrix, &twips, &placed);
            CoverDrawing(target, placed);
        }
    }
    const uint16_t saved = drawFlags;
    drawFlags = kDrawFills;
    ShapeDrawLines(shape, this);
    drawFlags = saved;
}
