/*
 * Strokes are drawn into shapes instead of pixels, and chosen strokes of a shape are replaced by
 * the areas they cover. BuildFillShapeFromStroke moves the edges into one scratch shape, plays
 * that through a CDrawLinesToFills into a second one, and merges the fills back into the source.
 * DrawPathPlain builds each path as a shape of its own before merging, so a failure there leaves
 * the output as it was.
 */
#include "Renderer/DrawLinesToFills.h"

#include "Geometry/Path.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Renderer/ShapeDraw.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStroke.h"
#include "Geometry/ShapeStyle.h"

CDrawLinesToFills::CDrawLinesToFills(SHAPE* out) : output(out)
{
    drawFlags |= kDrawFills;
}

CDrawLinesToFills::~CDrawLinesToFills() = default;

void CDrawLinesToFills::DrawPathPlain(PATH* path, SHAPE_LINE* line, SHAPE_FILL* lineFill, bool)
{
    if (!output || !path || path->nPoints < 2 || (!line && !lineFill))
        return;
    PATH placed;
    if (PathCopy(path, &placed) != 0)
        return;
    PathTransform(&placed, &geomMatrix);

    SHAPE own;
    if (ShapeInit(&own, nullptr) != 0)
        return;
    bool made = false;
    // A fill takes precedence: when both styles are given, `line` is ignored and only the inside
    // of the path is filled.
    if (lineFill) {
        if (ShapeAddPath(&own, &placed, 0, 0, 0) == 0) {
            ShapePathFill(&own, ShapeFindFill(&own, lineFill), 0);
            made = true;
        }
    } else if (line->thickness > 0) {
        ShapeStroke(&own, &placed, line);
        made = true;
    }
    if (made) {
        ShapeSimplify(&own);
        ShapeMerge(&own, output, 3);
        ShapeSimplify(output);
    }
    ShapeFree(&own);
}

void CDrawLinesToFills::DrawShape(SHAPE* shape, bool)
{
    if (shape)
        ShapeDrawLines(shape, this);
}

int BuildFillShapeFromStroke(SHAPE* shape, bool allStrokes, bool skipEmptyStyles)
{
    if (!shape)
        return 0;
    // Both shapes first: a stroke leaves the shape only when its outline
    // has a place to go.
    SHAPE strokes;
    SHAPE fills;
    if (ShapeInit(&strokes, nullptr) != 0)
        return 0;
    if (ShapeInit(&fills, nullptr) != 0) {
        ShapeFree(&strokes);
        return 0;
    }

    int converted = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        // The mask strips the selection bit. Indices count from 1, with 0 for no stroke, so index
        // 1 reads lines[0].
        const uint16_t index = e->line & styleIndexMask;
        if (index == 0)
            continue;
        if (skipEmptyStyles && (index > shape->nLines || shape->lines[index - 1].thickness == 0))
            continue;
        if (!allStrokes && !(e->line & styleSelectBit))
            continue;
        SHAPE_LINE line;
        ShapeGetLine(shape, e->line, &line);
        SHAPE_EDGE* copy = nullptr;
        if (ShapeEdgeCreate(&e->curve, &copy) != 0 || !copy)
            break;
        // Style indices belong to one shape, so the copy needs the index under which `strokes`
        // holds this style.
        copy->line = ShapeFindLine(&strokes, &line);
        if (ShapeMergeSplitEdge(&strokes, copy) != 0) {
            ShapeEdgeFree(&strokes, copy);
            break;
        }
        // The stroke is cleared only after its copy is merged. A failure above ends the loop with
        // this edge still stroked, and the edges already moved are still converted below.
        ShapeEdgeChange(shape, e);
        e->line = 0;
        ++converted;
    }
    ShapeSimplify(&strokes);
    ShapeSimplify(shape);

    {
        CDrawLinesToFills drawer(&fills);
        ShapeDrawLines(&strokes, &drawer);
    }
    ShapeSimplify(&fills);
    ShapeSelectAll(&fills, 1);
    ShapeMerge(&fills, shape, 3);
    ShapeFree(&fills);
    ShapeFree(&strokes);
    ShapeSimplify(shape);
    return converted;
}
