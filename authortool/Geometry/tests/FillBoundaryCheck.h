// Whether a shape's fills are closed: along any horizontal line, the edges
// with a fill on exactly one side must cross it an even number of times, or
// a painter sweeping that row would fill from the last crossing to the edge
// of its clip. Header only, without the test framework.
#pragma once

#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace fillboundary {

// How often the curve crosses the row y (shape units; a half unit off the
// grid, so no anchor or flat stretch lies on it).
inline int Crossings(const CURVE& c, double y)
{
    const double y0 = c.anchor1.y, y1 = c.control.y, y2 = c.anchor2.y;
    if (c.isLine)
        return (y0 < y) != (y2 < y) ? 1 : 0;
    // y(t) = (y0 - 2 y1 + y2) t^2 + 2 (y1 - y0) t + y0
    const double a = y0 - 2 * y1 + y2, b = 2 * (y1 - y0), k = y0 - y;
    int n = 0;
    auto count = [&n](double t) { n += t > 0 && t < 1; };
    if (std::fabs(a) < 1e-9) {
        if (b != 0)
            count(-k / b);
        return n;
    }
    const double disc = b * b - 4 * a * k;
    if (disc < 0)
        return 0;
    const double root = std::sqrt(disc);
    count((-b - root) / (2 * a));
    if (root > 0)
        count((-b + root) / (2 * a));
    return n;
}

// The rows (shape units, one every `step` over the shape's height) that the
// boundary of `fill` crosses an odd number of times: none for a closed fill.
inline std::vector<double> OddRows(SHAPE* shape, uint16_t fill, SCOORD step)
{
    std::vector<const SHAPE_EDGE*> edges;
    double top = 1e300, bottom = -1e300;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    do {
        for (void* link = iter.link; link; link = static_cast<QTREE_LINK*>(link)->next) {
            const auto* e = static_cast<const SHAPE_EDGE*>(link);
            const bool one = (e->half[0].fill & ~styleSelectBit) == fill;
            const bool other = (e->half[1].fill & ~styleSelectBit) == fill;
            if (one == other)
                continue;
            edges.push_back(e);
            for (const SPOINT& p : {e->curve.anchor1, e->curve.control, e->curve.anchor2}) {
                top = std::fmin(top, p.y);
                bottom = std::fmax(bottom, p.y);
            }
        }
    } while (QTreeIterNext(&iter));
    std::vector<double> odd;
    for (double y = std::floor(top) + 0.5; y < bottom; y += step) {
        int n = 0;
        for (const SHAPE_EDGE* e : edges)
            n += Crossings(e->curve, y);
        if (n % 2)
            odd.push_back(y);
    }
    return odd;
}

// The vertices (shape units) round which two neighbouring half-edges
// disagree on the fill between them (the one's partner holds one fill, the
// next one round the ring another): none when every face's fill is settled.
// The rings are sorted first.
inline std::vector<SPOINT> DisagreeingVertices(SHAPE* shape)
{
    ShapeSortVerticies(shape);
    std::vector<SPOINT> found;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
    do {
        for (void* link = iter.link; link; link = static_cast<QTREE_LINK*>(link)->next) {
            const auto* v = static_cast<const SHAPE_VERTEX*>(link);
            for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
                SHAPE_EDGE_HALF* after = h->next ? h->next : v->halves;
                if ((HalfPartner(h)->fill & ~styleSelectBit) != (after->fill & ~styleSelectBit)) {
                    found.push_back(v->pt);
                    break;
                }
            }
        }
    } while (QTreeIterNext(&iter));
    return found;
}

} // namespace fillboundary
