// Small helpers shared by the tests, benchmarks and fuzzers that build shapes
// by merging edges: twip coordinates, straight and curved edges from them,
// merging an edge with its styles, a repeatable number sequence and solid
// styles for a fresh shape. Header only, without the test framework, so the
// benchmarks and fuzzers can use it too.
#pragma once

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"

#include <cstdint>

namespace mergetest {

inline constexpr SCOORD kTwip = SCOORD{1} << shapeUnitShift;   // one twip in shape units

inline SPOINT PointTw(SCOORD x, SCOORD y)
{
    return SPOINT{x * kTwip, y * kTwip};
}

// A straight curve between two points given in twips.
inline CURVE LineTw(SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2)
{
    SPOINT a = PointTw(x1, y1);
    SPOINT b = PointTw(x2, y2);
    CURVE c;
    CurveSetLine(&a, &b, &c);
    return c;
}

// A quadratic curve through the control point (cx, cy), all in twips.
inline CURVE CurveTw(SCOORD x1, SCOORD y1, SCOORD cx, SCOORD cy, SCOORD x2, SCOORD y2)
{
    SPOINT a = PointTw(x1, y1);
    SPOINT m = PointTw(cx, cy);
    SPOINT b = PointTw(x2, y2);
    CURVE c;
    CurveSet(&a, &m, &b, &c);
    return c;
}

// Makes an edge of `c` with the line and the fills of its two halves and
// merges it into the shape. Returns the first error (0 when all went well).
inline int MergeCurve(SHAPE* s, const CURVE& c, uint16_t line, uint16_t fill0 = 0, uint16_t fill1 = 0,
                      uint16_t mode = 3, uint32_t mergeId = 0)
{
    SHAPE_EDGE* e = nullptr;
    if (int err = ShapeEdgeCreate(&c, &e))
        return err;
    e->line = line;
    e->half[0].fill = fill0;
    e->half[1].fill = fill1;
    return ShapeMergeEdge(s, e, mergeId, mode);
}

// MergeCurve of a straight edge given in twips.
inline int MergeLineTw(SHAPE* s, SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2, uint16_t line, uint16_t fill0,
                       uint16_t fill1)
{
    return MergeCurve(s, LineTw(x1, y1, x2, y2), line, fill0, fill1);
}

// A path of n + 1 points zigzagging across the x axis, `step` twips apart,
// from x = -step n / 2 to step n / 2 twips (or back), alternately `low` and
// `high` twips off the axis (in twips, as paths are).
inline void ZigzagPath(PATH* path, int n, bool leftward, SCOORD step = 4, SCOORD low = -20, SCOORD high = 50)
{
    for (int i = 0; i <= n; ++i) {
        const int k = leftward ? n - i : i;
        const SPOINT p{step * (2 * k - n) / 2, k % 2 ? high : low};
        PathAddPoint(path, &p, 0, 0, n + 1);
    }
}

// The long edge such a zigzag crosses n times, from 100 twips before its
// first point to 100 after its last (or back): straight, rising by `rise`
// twips, or bent, `rise` twips out at its middle.
inline CURVE ZigzagLongEdge(int n, bool bent, bool leftward, SCOORD step = 4, SCOORD rise = 30)
{
    const SCOORD x = step * n / 2 + 100;
    CURVE c = bent ? CurveTw(-x, 0, 0, 2 * rise, x, 0) : LineTw(-x, 0, x, rise);
    if (leftward)
        CurveReverse(&c);
    return c;
}

// Linear congruential numbers: the same seed gives the same sequence on every
// machine. Next(range) answers from 0 to range - 1.
struct Lcg {
    uint32_t state = 0;
    uint32_t multiplier = 1664525u;
    uint32_t increment = 1013904223u;
    SCOORD Next(SCOORD range)
    {
        state = state * multiplier + increment;
        return static_cast<SCOORD>((state >> 8) % static_cast<uint32_t>(range));
    }
};

// Adds `count` solid fills coloured firstColor, firstColor + 1, ...
inline void AddSolidFills(SHAPE* s, int count, uint32_t firstColor)
{
    for (int i = 0; i < count; ++i) {
        SHAPE_FILL f{};
        f.color.all = firstColor + static_cast<uint32_t>(i);
        ShapeFindFill(s, &f);
    }
}

// Adds a line of the given thickness (twips), otherwise as ShapeEmptyLine
// leaves it; returns its index.
inline uint16_t AddPlainLine(SHAPE* s, int16_t thickness)
{
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = thickness;
    return ShapeFindLine(s, &l);
}

// Frees every contour and clears the edges' references to them; the whole
// shape is then due for a new contour build.
inline void ForgetContours(SHAPE* s)
{
    ShapeContourFreeAll(s);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        e->half[0].contour = e->half[1].contour = nullptr;
    RectSetHuge(&s->contourRect);
    RectShift(&s->contourRect, shapeUnitShift);
}

// A 32-bit digest of the edges in the tree's walk order (curves, styles and
// the order itself), for comparing the shapes two builds of the code make
// from the same input. Walks the lists directly, leaving the nodes' counts
// alone.
inline uint32_t EdgeDigest(SHAPE* s)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int64_t v) {
        h ^= static_cast<uint64_t>(v);
        h *= 1099511628211ull;
    };
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    void* link = iter.link;
    for (;;) {
        for (; link; link = static_cast<QTREE_LINK*>(link)->next) {
            const SHAPE_EDGE* e = static_cast<const SHAPE_EDGE*>(link);
            const CURVE& c = e->curve;
            for (int64_t v : {int64_t{c.anchor1.x}, int64_t{c.anchor1.y}, int64_t{c.control.x}, int64_t{c.control.y},
                              int64_t{c.anchor2.x}, int64_t{c.anchor2.y}, int64_t{c.isLine}, int64_t{e->line},
                              int64_t{e->half[0].fill}, int64_t{e->half[1].fill}})
                mix(v);
        }
        link = QTreeIterNext(&iter);
        if (!link)
            break;
    }
    return static_cast<uint32_t>(h ^ (h >> 32));
}

} // namespace mergetest
