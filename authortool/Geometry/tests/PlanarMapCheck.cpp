/*
 * Walks a shape's tree and tests that its vertices, rings, edges and contours agree with one
 * another, then, if asked, that no two edges cross. The vertex pass comes first and records the
 * vertices and the half-edges found in their rings; the edge pass holds each half-edge against
 * those records and follows the contour loops. The first fault ends the check and comes back as
 * text, so a later fault shows only once the earlier ones are gone.
 */
#include "PlanarMapCheck.h"

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

std::string Where(const char* what, const SPOINT& p)
{
    std::ostringstream s;
    s << what << " at (" << p.x << ", " << p.y << ")";
    return s.str();
}

// The mask works only while shapeGrid is a power of two. With a grid of 16, for example, the mask
// is 15: -32 passes and 24 fails, since 24 & 15 is 8.
bool OnGrid(const SPOINT& p)
{
    return (p.x & (shapeGrid - 1)) == 0 && (p.y & (shapeGrid - 1)) == 0;
}

// The curve is taken in the half's own direction, so parameter 0 is the end at its vertex and the
// angle is the one at which it leaves.
SFIXED HalfAngle(const SHAPE_EDGE_HALF* h)
{
    CURVE c;
    HalfDirectedCurve(h, &c);
    return CurveTangentAngle(&c, 0);
}

// The partner starts where h ends, so the next half in that vertex's ring continues the loop. The
// ring is a list ending in null, hence the step back to its first half. A null result means the
// partner has no vertex.
SHAPE_EDGE_HALF* LoopNext(SHAPE_EDGE_HALF* h)
{
    SHAPE_EDGE_HALF* p = HalfPartner(h);
    if (!p->vertex)
        return nullptr;
    return p->next ? p->next : p->vertex->halves;
}

} // namespace

std::string PlanarMapCheck(SHAPE* shape, const PlanarCheckOptions& options)
{
    std::vector<SHAPE_EDGE*> edges;
    {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            edges.push_back(e);
    }
    if (static_cast<int32_t>(edges.size()) != shape->nEdges)
        return "edge count differs from nEdges";

    std::set<SHAPE_VERTEX*> vertices;
    // Filled from the vertices' side; the edge pass uses it to find halves that name a vertex
    // whose ring does not hold them.
    std::set<const SHAPE_EDGE_HALF*> inRings;
    std::map<std::pair<SCOORD, SCOORD>, SHAPE_VERTEX*> byPoint;
    {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
        while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
            // The pointer is tested before the point, so the next message can only mean two
            // distinct vertices at one place.
            if (!vertices.insert(v).second)
                return Where("vertex listed twice", v->pt);
            if (!byPoint.emplace(std::make_pair(v->pt.x, v->pt.y), v).second)
                return Where("two vertices", v->pt);
            if (options.noEmptyVertices && !v->halves)
                return Where("empty vertex", v->pt);
            int n = 0;
            for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
                inRings.insert(h);
                if (h->vertex != v)
                    return Where("ring half-edge names another vertex", v->pt);
                SPOINT s;
                HalfStartPoint(h, &s);
                if (s != v->pt)
                    return Where("ring half-edge starts elsewhere", v->pt);
                // A ring that loops back on itself would never reach null; the limit turns that
                // into a report.
                if (++n > 1000000)
                    return Where("ring does not end", v->pt);
            }
            if (v->flags & SHAPE_VERTEX::vertexSorted) {
                // The stored count stops at 4: a ring of 2 must say 2, and a ring of 7 must say 4.
                int count = (v->flags & SHAPE_VERTEX::vertexCountMask) >> SHAPE_VERTEX::vertexCountShift;
                if (count != (n < 4 ? n : 4))
                    return Where("sorted vertex with a wrong count", v->pt);
                // One or two halves have a single cyclic order, so only larger rings are tested.
                // Equal angles pass, as edges may leave a vertex along the same tangent.
                if (n >= 3) {
                    SFIXED last = -0x7fffffff;
                    for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
                        SFIXED a = HalfAngle(h);
                        if (a < last)
                            return Where("sorted ring out of order", v->pt);
                        last = a;
                    }
                }
            }
        }
    }

    std::set<SHAPE_EDGE*> edgeSet(edges.begin(), edges.end());
    std::set<const SHAPE_CONTOUR*> walked;
    std::map<const SHAPE_CONTOUR*, int32_t> naming;   // half-edges naming each contour
    for (SHAPE_EDGE* e : edges) {
        const CURVE& c = e->curve;
        if (!e->link.back)
            return Where("listed edge out of the tree", c.anchor1);
        if (c.anchor1 == c.anchor2)
            return Where("edge of zero length", c.anchor1);
        if (!OnGrid(c.anchor1) || !OnGrid(c.anchor2))
            return Where("anchor off the grid", c.anchor1);
        for (SHAPE_EDGE_HALF& h : e->half) {
            if (!h.vertex)
                return Where("half-edge without vertex", c.anchor1);
            if (!vertices.count(h.vertex))
                return Where("half-edge names a vertex out of the tree", c.anchor1);
            if (!inRings.count(&h))
                return Where("half-edge missing from its ring", c.anchor1);
            // Each contour's loop is walked once, from the first of its
            // half-edges met here.
            if (h.contour)
                ++naming[h.contour];
            if (SHAPE_CONTOUR* k = h.contour; k && walked.insert(k).second) {
                // The loop through h holds only half-edges of k and returns to h.
                SHAPE_EDGE_HALF* x = &h;
                int32_t steps = 0;
                do {
                    if (x->contour != k)
                        return Where("contour loop mixes contours", c.anchor1);
                    if (!edgeSet.count(HalfEdge(x)))
                        return Where("contour loop leaves the shape", c.anchor1);
                    x = LoopNext(x);
                    // Bounds the walk: a loop that never comes back to h is reported one step past
                    // the contour's count.
                    if (++steps > k->nHalves)
                        return Where("contour loop longer than its count", c.anchor1);
                } while (x && x != &h);
                // A null x means the chain broke; a smaller step count means the loop closed
                // early.
                if (!x || steps != k->nHalves)
                    return Where("contour loop count differs", c.anchor1);
            }
        }
    }

    // Every half-edge naming a contour lies on the loop walked for it.
    for (const auto& [k, count] : naming) {
        // The walk above covers one loop per contour, so a second loop naming the same contour
        // shows only here. With nHalves 4, four halves on the loop and two elsewhere make 6.
        if (count != k->nHalves)
            return "a half-edge names a contour whose loop does not pass it";
    }

    // Every pair of edges is compared, so the cost grows with the square of their number; the
    // bounds test spares distant pairs the exact intersection.
    if (options.planar) {
        for (size_t i = 0; i < edges.size(); ++i) {
            SRECT a;
            CurveBounds(&edges[i]->curve, &a);
            for (size_t j = i + 1; j < edges.size(); ++j) {
                SRECT b;
                CurveBounds(&edges[j]->curve, &b);
                if (!RectTestIntersect(&a, &b))
                    continue;
                const CURVE& c1 = edges[i]->curve;
                const CURVE& c2 = edges[j]->curve;
                if ((c1.anchor1 == c2.anchor1 && c1.anchor2 == c2.anchor2) ||
                    (c1.anchor1 == c2.anchor2 && c1.anchor2 == c2.anchor1)) {
                    // Two lines between the same anchors must coincide, while a line and a curve,
                    // or two different curves, may share both ends.
                    if (CurveEqual(&c1, &c2) || (c1.isLine && c2.isLine))
                        return Where("two edges between the same anchors", c1.anchor1);
                }
                CURVE_SECT_LIST sects;
                CurveIntersectionPoints(&c1, &c2, &sects, 32);
                for (int k = 0; k < sects.count; ++k) {
                    SPOINT p;
                    CurveCalcPoint(&c1, sects.sect[k].t1, &p);
                    bool atCommon = false;
                    // Meeting at a shared anchor is allowed. The computed point may miss it
                    // slightly, so up to 256 units on each axis are accepted: 256 off passes, 257
                    // is a crossing. An anchor of one edge resting inside the other is not shared,
                    // so that is reported too. Widening to 64 bits keeps the difference of
                    // far-apart coordinates from overflowing.
                    for (const SPOINT* q : {&c1.anchor1, &c1.anchor2}) {
                        if ((*q == c2.anchor1 || *q == c2.anchor2) && std::llabs(int64_t{q->x} - p.x) <= 256 &&
                            std::llabs(int64_t{q->y} - p.y) <= 256)
                            atCommon = true;
                    }
                    if (!atCommon)
                        return Where("edges cross", p);
                }
            }
        }
    }
    return {};
}
