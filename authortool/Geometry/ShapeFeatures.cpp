/*
 * Reports which line and fill features a shape uses and turns line styles into flag bytes and
 * widths. The enhanced checks scan the style tables first and walk the edges in the quadtree only
 * when a table holds such a style, since most of the cost lies in the walk. Edges refer to styles
 * by a masked, one-based index, where 0 means none.
 */
#include "Geometry/ShapeFeatures.h"

#include "Geometry/ShapeMerge.h"

#include <algorithm>
#include <cstring>

namespace {

bool FeatureStrokeEnhanced(const SHAPE_LINE& l)
{
    return l.strokeHinting == 1 || l.joinType != 1 || l.capType != 1 || l.scaleType != 0 ||
           l.fill.style != SHAPE_FILL::fillSolid;
}

bool FeatureFillEnhanced(const SHAPE_FILL& f)
{
    return (f.style & SHAPE_FILL::fillGradientBit) && (f.gradFlags != 0 || f.focalPoint != 0);
}

// The line style of an edge; a plain zero style for an index of 0, beyond
// the table or carrying only the selection bit.
SHAPE_LINE FeatureEdgeLine(SHAPE* shape, uint16_t word)
{
    uint16_t index = word & styleIndexMask;
    if (index != 0 && index <= shape->nLines)
        return shape->lines[index - 1];
    SHAPE_LINE l;
    std::memset(&l, 0, sizeof l);
    // The stroke test takes 1 as the plain cap and join, so the zeros left by memset would make a
    // missing style look enhanced.
    l.capType = 1;
    l.joinType = 1;
    l.miterLimit = 768;
    return l;
}

bool FeatureHalfFillEnhanced(SHAPE* shape, uint16_t word)
{
    uint16_t index = word & styleIndexMask;
    return index != 0 && index <= shape->nFills && FeatureFillEnhanced(shape->fills[index - 1]);
}

// Stops at the first edge for which fn returns true, so an fn that gathers results must return
// false to see the remaining edges.
template <class Fn>
bool FeatureAnyEdge(SHAPE* shape, Fn fn)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (fn(e))
            return true;
    }
    return false;
}

} // namespace

// Each field sets its own bits, so the order of the tests does not matter. For example capType 0,
// joinType 2, scaleType 3 and hinting 1 give 0x40 + 0x10 + 0x04 + 0x02 + 0x01 = 0x57.
uint8_t ConvertLineParameterToFlag(const SHAPE_LINE* line)
{
    uint8_t flags = 0;
    if (line->capType == 0)
        flags |= 0x40;
    else if (line->capType != 1)
        flags |= 0x80;
    if (line->joinType == 0)
        flags |= 0x20;
    else if (line->joinType != 1)
        flags |= 0x10;
    if (line->scaleType == 2 || line->scaleType == 3)
        flags |= 0x04;
    if (line->scaleType == 1 || line->scaleType == 3)
        flags |= 0x02;
    if (line->strokeHinting != 0)
        flags |= 0x01;
    return flags;
}

bool HasEnhancedStroke(SHAPE* shape, bool byEdges)
{
    if (!shape)
        return false;
    bool any = std::any_of(shape->lines, shape->lines + shape->nLines, FeatureStrokeEnhanced);
    if (!any)
        return false;
    // Without byEdges a style counts even when no edge uses it.
    if (!byEdges)
        return true;
    return FeatureAnyEdge(shape, [shape](SHAPE_EDGE* e) {
        SHAPE_LINE l = FeatureEdgeLine(shape, e->line);
        return l.strokeHinting != 0 || FeatureStrokeEnhanced(l);
    });
}

bool HasEnhancedFill(SHAPE* shape, bool byEdges)
{
    if (!shape)
        return false;
    bool any = std::any_of(shape->fills, shape->fills + shape->nFills, FeatureFillEnhanced);
    if (!any)
        return false;
    if (!byEdges)
        return true;
    return FeatureAnyEdge(shape, [shape](SHAPE_EDGE* e) {
        return FeatureHalfFillEnhanced(shape, e->half[0].fill) || FeatureHalfFillEnhanced(shape, e->half[1].fill);
    });
}

// With scanAll the walk ends only once both kinds are found or the edges run out. Without it the
// walk ends at the first edge showing either kind, so a false in the other result covers only the
// edges seen up to then.
void GetEnhancedFillAndStroke(SHAPE* shape, bool* fill, bool* stroke, bool scanAll)
{
    *fill = *stroke = false;
    if (!HasEnhancedFill(shape, false) && !HasEnhancedStroke(shape, false))
        return;
    bool foundFill = false, foundStroke = false;
    FeatureAnyEdge(shape, [&](SHAPE_EDGE* e) {
        if (!foundStroke)
            foundStroke = FeatureStrokeEnhanced(FeatureEdgeLine(shape, e->line));
        if (!foundFill)
            foundFill = FeatureHalfFillEnhanced(shape, e->half[0].fill) ||
                        FeatureHalfFillEnhanced(shape, e->half[1].fill);
        if (foundFill && foundStroke)
            return true;
        return !scanAll && (foundFill || foundStroke);
    });
    *fill = foundFill;
    *stroke = foundStroke;
}

int16_t GetLineThickness(const MATRIX* m, const SHAPE_LINE* line)
{
    SCOORD w = line->thickness;
    switch (line->scaleType) {
    case 0:
        return static_cast<int16_t>(MatrixTransformThickness(m, w));
    case 1:
    case 2: {
        // Both components go through the matrix and one is kept: with scales of 3 in x and 2 in y
        // and no skew, a width of 20 becomes 60 for kind 1 and 40 for kind 2. A result below 1 is
        // raised to 1.
        SPOINT v = {w, w}, out;
        MatrixDeltaTransformPoint(m, &v, &out);
        SCOORD r = line->scaleType == 1 ? out.x : out.y;
        return static_cast<int16_t>(std::max<SCOORD>(r, 1));
    }
    default:
        return static_cast<int16_t>(w);
    }
}

bool ShapeHasFill(SHAPE* shape)
{
    if (!shape || shape->nFills == 0)
        return false;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        // The mask drops the selection bit, so a selected contour with index 0 does not pass for a
        // filled one.
        if ((c->fill & styleIndexMask) && (c->flags & SHAPE_CONTOUR::contourEnclosesFill))
            return true;
    }
    return false;
}

bool ShapeHasStroke(SHAPE* shape)
{
    if (!shape || shape->nLines == 0)
        return false;
    return FeatureAnyEdge(shape, [](SHAPE_EDGE* e) { return e->line != 0; });
}
