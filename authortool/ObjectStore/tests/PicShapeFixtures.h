// Shapes of a known number of edges for the shape object tests: parallel
// strokes that never touch, so merging and simplifying keep each one.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicShape.h"

namespace picshapetest {

// Adds one straight stroke of 20 twips (or `thickness` twips), opaque black
// unless `argb` says otherwise, from a to b (shape units), its edge carrying
// `edgeFlags`.
inline void AddStrokeEdge(SHAPE* shape, SPOINT a, SPOINT b, uint16_t edgeFlags = 0, uint32_t argb = 0xff000000,
                          int thickness = 20)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = thickness;
    line.fill.color.all = argb;
    const uint16_t index = ShapeFindLine(shape, &line);
    CURVE c;
    CurveSetLine(&a, &b, &c);
    SHAPE_EDGE* e = nullptr;
    ASSERT_EQ(ShapeEdgeCreate(&c, &e), 0);
    e->line = index;
    e->flags |= edgeFlags;
    ASSERT_EQ(ShapeMergeSplitEdge(shape, e), 0);
}

// Adds `count` strokes from (x, y + 1280 i) to (x + 2560, y + 1280 i).
inline void AddStrokes(SHAPE* shape, int count, SCOORD x = 0, SCOORD y = 0)
{
    for (int i = 0; i < count; ++i)
        AddStrokeEdge(shape, SPOINT{x, y + 1280 * i}, SPOINT{x + 2560, y + 1280 * i});
}

// One long stroke from (0, y) to (25600, y).
inline void AddLongStroke(SHAPE* shape, SCOORD y, uint16_t edgeFlags = 0)
{
    AddStrokeEdge(shape, SPOINT{0, y}, SPOINT{25600, y}, edgeFlags);
}

// The edges' start points, sorted, as "x,y" pairs.
inline std::vector<std::pair<SCOORD, SCOORD>> EdgeStarts(SHAPE* shape)
{
    std::vector<std::pair<SCOORD, SCOORD>> starts;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const SPOINT& p = e->curve.anchor1.x < e->curve.anchor2.x ? e->curve.anchor1 : e->curve.anchor2;
        starts.emplace_back(p.x, p.y);
    }
    std::sort(starts.begin(), starts.end());
    return starts;
}

// Counts the edges whose stroke is selected.
inline int SelectedStrokes(SHAPE* shape)
{
    int n = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        if (e->line & styleSelectBit)
            ++n;
    return n;
}

inline MATRIX Translation(SCOORD tx, SCOORD ty)
{
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = tx;
    m.ty = ty;
    return m;
}

// Puts a filled rectangle (twips) into a keyframe's drawing.
inline void AddFilledRect(CPicShape* frame, SRECT r, uint32_t argb)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = argb;
    const uint16_t index = ShapeFindFill(&frame->shape, &fill);
    PATH path;
    PathMakeRect(&path, &r);
    ASSERT_EQ(0, ShapeAddPath(&frame->shape, &path, 0, 0, 0));
    SPOINT inside{((r.xmin + r.xmax) / 2) << shapeUnitShift, ((r.ymin + r.ymax) / 2) << shapeUnitShift};
    SHAPE_CONTOUR* contour = ShapeFindContour(&frame->shape, &inside);
    ASSERT_NE(contour, nullptr);
    ASSERT_EQ(0, ShapeContourSetFill(&frame->shape, contour, index));
    frame->Invalidate(CPicObj::kInvalidateSelf);
}

} // namespace picshapetest
