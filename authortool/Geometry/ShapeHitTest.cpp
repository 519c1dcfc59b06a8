#include "Geometry/ShapeHitTest.h"

#include <algorithm>
#include <new>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "Geometry/ShapeLoops.h"
#include "Geometry/ShapeFeatures.h"

namespace {

constexpr uint16_t vertexRingOfTwo = 2u << SHAPE_VERTEX::vertexCountShift;

SCOORD ToShapeUnits(SCOORD twips)
{
    return static_cast<SCOORD>(static_cast<uint32_t>(twips) << shapeUnitShift);
}

int RingSize(const SHAPE_VERTEX* v)
{
    int n = 0;
    for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next)
        ++n;
    return n;
}

bool VertexSkipped(const SHAPE_VERTEX* v, const SHAPE_HIT* hit)
{
    return !hit->allVertices && ShapeVertexIsSmooth(v);
}

// Stroke widths in the shape's own space as the strokes are drawn. The
// drawing gives a stroke its width in the caller's space (the object's
// matrix, the inverse of the caller's, scales it; a stroke of scale kind
// "none" keeps its width; one scaled in one direction only takes that
// direction's scale), and that width is carried back into the shape's
// space. Most edges share a few styles, so the answers are kept in a small
// table by width and scale kind.
class StrokeWidths
{
public:
    explicit StrokeWidths(const MATRIX* m) : m_matrix(m)
    {
        m_hasObjectMatrix = MatrixInvert(m, &m_objectMatrix);
    }
    SCOORD Of(const SHAPE_LINE& line)
    {
        const uint8_t kind = ConvertLineParameterToFlag(&line) & 0x06;
        Slot& slot = m_slots[(static_cast<uint16_t>(line.thickness) + kind) % kSlots];
        if (!slot.used || slot.thickness != line.thickness || slot.kind != kind) {
            slot.thickness = line.thickness;
            slot.kind = kind;
            slot.width = Compute(line.thickness, kind);
            slot.used = true;
        }
        return slot.width;
    }

private:
    SCOORD Compute(int16_t thickness, uint8_t kind) const
    {
        int64_t callerWidth = thickness;
        if (m_hasObjectMatrix && kind == 0) {
            callerWidth = MatrixTransformThickness(&m_objectMatrix, thickness);
        } else if (m_hasObjectMatrix && kind != 0x06) {
            SPOINT v{thickness, thickness};
            MatrixDeltaTransformPoint(&m_objectMatrix, &v, &v);
            callerWidth = std::llabs(int64_t{kind == 0x04 ? v.y : v.x});
        }
        return MatrixTransformThickness(m_matrix,
                                        static_cast<SCOORD>(std::clamp<int64_t>(callerWidth, 0, INT32_MAX)));
    }

    static constexpr int kSlots = 16;
    struct Slot {
        bool used = false;
        int16_t thickness = 0;
        uint8_t kind = 0;
        SCOORD width = 0;
    };
    const MATRIX* m_matrix;
    MATRIX m_objectMatrix{};
    bool m_hasObjectMatrix = false;
    Slot m_slots[kSlots];
};

// The stroke style of a line word, or null for none (index 0 or beyond the
// table, which reads as the empty style).
const SHAPE_LINE* LineOf(const SHAPE* shape, uint16_t word)
{
    const uint16_t index = word & styleIndexMask;
    return index >= 1 && index <= shape->nLines ? &shape->lines[index - 1] : nullptr;
}

// Whether p lies within r of the curve's hull box (which holds the curve).
bool HullNear(const CURVE& c, const SPOINT& p, SCOORD r)
{
    const int64_t xmin = std::min({c.anchor1.x, c.control.x, c.anchor2.x}) - int64_t{r};
    const int64_t xmax = std::max({c.anchor1.x, c.control.x, c.anchor2.x}) + int64_t{r};
    const int64_t ymin = std::min({c.anchor1.y, c.control.y, c.anchor2.y}) - int64_t{r};
    const int64_t ymax = std::max({c.anchor1.y, c.control.y, c.anchor2.y}) + int64_t{r};
    return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax;
}

bool IsLineIndexValid(const SHAPE* shape, uint16_t index)
{
    return index >= 1 && index <= shape->nLines;
}

bool SameStroke(SHAPE* shape, uint16_t a, uint16_t b)
{
    a &= styleIndexMask;
    b &= styleIndexMask;
    if (a == b)
        return true;
    if (!IsLineIndexValid(shape, a) || !IsLineIndexValid(shape, b))
        return false;
    return ShapeLineEqual(&shape->lines[a - 1], &shape->lines[b - 1]);
}

} // namespace

uint32_t ShapeLineStackKey(const SHAPE_LINE* line)
{
    uint32_t key = static_cast<uint32_t>(static_cast<int32_t>(line->thickness)) << 15;
    const SHAPE_FILL& fill = line->fill;
    uint32_t code = 0;
    if (fill.style & SHAPE_FILL::fillGradientBit) {
        const int n = std::min<int>(fill.gradCount, SHAPE_FILL::maxGradient);
        for (int i = 0; i < n; ++i) {
            const SRGB& c = fill.colorArray[i];
            code += uint32_t{c.rgb.red} + c.rgb.green + c.rgb.blue;
        }
    } else {
        code = (uint32_t{fill.color.rgb.red} >> 3) << 10 | (uint32_t{fill.color.rgb.green} >> 3) << 5 |
               (uint32_t{fill.color.rgb.blue} >> 3);
    }
    return key | (code & 0x7fff);
}

int32_t ShapeLineGradientKey(const SHAPE_LINE* line)
{
    if (!(line->fill.style & SHAPE_FILL::fillGradientBit))
        return 0;
    const MATRIX& m = line->fill.matrix;
    const uint32_t sum = static_cast<uint32_t>(m.a) + static_cast<uint32_t>(m.b) + static_cast<uint32_t>(m.c) +
                         static_cast<uint32_t>(m.d);
    return static_cast<int32_t>(sum);
}

bool ShapeVertexIsSmooth(const SHAPE_VERTEX* vertex)
{
    return (vertex->flags & SHAPE_VERTEX::vertexSmooth) &&
           (vertex->flags & SHAPE_VERTEX::vertexCountMask) == vertexRingOfTwo;
}

int ShapeHitTest(SHAPE* shape, SHAPE_HIT* hit)
{
    hit->hitContour = nullptr;
    hit->hitEdge = nullptr;
    hit->hitVertex = nullptr;

    SPOINT p;
    MatrixTransformPoint(&hit->mat, &hit->point, &p);
    PointShift(&p, shapeUnitShift);
    const SCOORD tol = ToShapeUnits(MatrixTransformThickness(&hit->mat, hit->tolerance));
    const SCOORD bound = std::max(tol, ToShapeUnits(MatrixTransformThickness(&hit->mat, hitVertexReach)));

    SRECT search;
    RectSetPoint(&p, &search);
    RectInset(-(hit->outlinesOnly ? tol : bound), &search);

    // Vertices: within the tolerance, or within the widest stroke that
    // leaves them. A vertex no nearer than the best so far cannot win, so
    // its strokes are only looked at when it is.
    StrokeWidths widths(&hit->mat);
    {
        // No vertex farther than the widest reach in x or y can be taken.
        SCOORD widest = tol;
        if (!hit->outlinesOnly) {
            for (uint16_t i = 0; i < shape->nLines; ++i)
                widest = std::max(widest, ToShapeUnits(widths.Of(shape->lines[i]) / 2));
        }
        SCOORD best = bound;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 1, &search);
        while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
            if (std::llabs(int64_t{v->pt.x} - p.x) >= widest || std::llabs(int64_t{v->pt.y} - p.y) >= widest)
                continue;
            if (VertexSkipped(v, hit))
                continue;
            const SCOORD d = PointDistance(&v->pt, &p);
            if (d >= best)
                continue;
            SCOORD reach = tol;
            if (!hit->outlinesOnly) {
                for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
                    if (const SHAPE_LINE* line = LineOf(shape, HalfEdge(h)->line))
                        reach = std::max(reach, ToShapeUnits(widths.Of(*line) / 2));
                }
            }
            if (d < reach) {
                hit->hitVertex = v;
                best = d;
            }
        }
    }

    // Edges: the nearest, a point inside a stroke counting as distance 0;
    // among strokes all covering the point the topmost one. An edge whose
    // hull, grown by its search radius, misses the point is passed over:
    // its nearest point would lie beyond that radius.
    SCOORD edgeHalfWidth = 0;
    {
        SCOORD best = tol;
        uint32_t bestKey = 0;
        int32_t bestGradient = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, &search);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            SCOORD half = 0;
            SCOORD radius = tol;
            const SHAPE_LINE* line = hit->outlinesOnly ? nullptr : LineOf(shape, e->line);
            if (line) {
                half = static_cast<SCOORD>(
                    std::clamp<int64_t>(int64_t{widths.Of(*line)} * 128, 0, INT32_MAX));
                radius = std::max(tol, half);
            }
            if (!HullNear(e->curve, p, radius))
                continue;
            SPOINT nearest;
            if (CurveNearestPoint(&e->curve, &p, radius, &nearest) < 0)
                continue;
            const SCOORD d = std::max<SCOORD>(0, PointDistance(&nearest, &p) - half);
            if (d > best || (d == best && d != 0))
                continue;
            const uint32_t key = line ? ShapeLineStackKey(line) : 0;
            const int32_t gradient = line ? ShapeLineGradientKey(line) : 0;
            if (d < best || key > bestKey || (key == bestKey && gradient > bestGradient)) {
                hit->hitEdge = e;
                best = d;
                bestKey = key;
                bestGradient = gradient;
                edgeHalfWidth = line ? ToShapeUnits(widths.Of(*line) / 2) : 0;
            }
        }
    }

    // An edge hit without a vertex: its ends get a second, wider chance.
    if (hit->hitEdge && !hit->hitVertex) {
        SHAPE_EDGE* e = hit->hitEdge;
        SCOORD reach = static_cast<SCOORD>(std::min<int64_t>(int64_t{tol} * 2, INT32_MAX));
        if (!hit->outlinesOnly && e->line != 0)
            reach = std::max(reach, static_cast<SCOORD>(std::min<int64_t>(int64_t{tol} + edgeHalfWidth, INT32_MAX)));
        for (SHAPE_EDGE_HALF& side : e->half) {
            SHAPE_VERTEX* v = side.vertex;
            if (!v || VertexSkipped(v, hit))
                continue;
            const SCOORD d = PointDistance(&v->pt, &p);
            if (d < reach) {
                hit->hitVertex = v;
                reach = d;
            }
        }
    }

    if (hit->outlinesOnly && !hit->hitEdge)
        return 0;

    // The fill under the point, or else the fill beside the edge hit.
    SHAPE_CONTOUR* contour = ShapeFindContour(shape, &p);
    if (contour && (contour->fill & styleIndexMask)) {
        hit->hitContour = contour;
    } else if (hit->hitEdge) {
        SHAPE_CONTOUR* side = nullptr;
        for (SHAPE_EDGE_HALF& h : hit->hitEdge->half) {
            if (h.contour && (h.contour->fill & styleIndexMask)) {
                side = h.contour;
                break;
            }
        }
        if (side && !(side->flags & SHAPE_CONTOUR::contourEnclosesFill))
            side = side->parent;
        hit->hitContour = side;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Vertex edits.

void ShapeReshapeVertex(SHAPE* shape, SHAPE_VERTEX* vertex, const SPOINT* pt)
{
    vertex->pt = *pt;
    for (SHAPE_EDGE_HALF* h = vertex->halves; h; h = h->next) {
        SHAPE_EDGE* e = HalfEdge(h);
        ShapeEdgeChange(shape, e);
        shape->flags |= SHAPE::shapeNeedsMerge;
        e->flags |= SHAPE_EDGE::edgeMoved;
        if (h->flags & SHAPE_EDGE_HALF::halfOne)
            e->curve.anchor2 = *pt;
        else
            e->curve.anchor1 = *pt;
        if (e->curve.isLine)
            PointAverage(&e->curve.anchor1, &e->curve.anchor2, &e->curve.control);
    }
}

void ShapeSmoothVertex(SHAPE* shape, SHAPE_VERTEX* vertex, SFIXED weight)
{
    if (!ShapeVertexIsSmooth(vertex) || RingSize(vertex) != 2)
        return;
    SHAPE_EDGE_HALF* first = vertex->halves;
    SHAPE_EDGE_HALF* second = ShapeRingSuccessor(first);
    const SHAPE_EDGE* a = HalfEdge(first);
    const SHAPE_EDGE* b = HalfEdge(second);
    if (a->curve.isLine || b->curve.isLine)
        return;
    SPOINT pt;
    PointAverage(&a->curve.control, &b->curve.control, weight, &pt);
    ShapeReshapeVertex(shape, vertex, &pt);
}

int ShapeTrimLoose(SHAPE* shape, int maxLength)
{
    if (maxLength == 0)
        return 0;
    // Deleting edges leaves vertices in the tree, so the list stays valid.
    std::vector<SHAPE_VERTEX*> vertices;
    {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
        while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
            vertices.push_back(v);
    }
    std::vector<SHAPE_EDGE*> chain;
    for (SHAPE_VERTEX* start : vertices) {
        if (!start->halves || start->halves->next || !ShapeEdgeSelected(HalfEdge(start->halves)))
            continue;
        chain.clear();
        int64_t total = 0;
        bool keep = false;
        SHAPE_EDGE_HALF* h = start->halves;
        for (;;) {
            SHAPE_EDGE* e = HalfEdge(h);
            if (!ShapeEdgeSelected(e)) {
                keep = true;
                break;
            }
            CURVE twips;
            CurveShift(&e->curve, -shapeUnitShift, &twips);
            total += CurveLength(&twips);
            if (total > maxLength || chain.size() > static_cast<size_t>(shape->nEdges)) {
                keep = true;
                break;
            }
            chain.push_back(e);
            SHAPE_EDGE_HALF* twin = HalfPartner(h);
            SHAPE_VERTEX* far = twin->vertex;
            if (!far || RingSize(far) != 2)
                break;
            h = ShapeRingSuccessor(twin);
        }
        if (keep)
            continue;
        for (SHAPE_EDGE* e : chain)
            ShapeEdgeFree(shape, e);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Selection.

int ShapeEdgeSelectSegment(SHAPE* shape, SHAPE_EDGE* edge, signed char select)
{
    // Forward to the end of the run, then back over all of it.
    const int32_t forward = ++shapeTime;
    SHAPE_EDGE_HALF* last = &edge->half[0];
    for (SHAPE_EDGE_HALF* h = last; h;) {
        h->visit = forward;
        last = h;
        SHAPE_EDGE_HALF* twin = HalfPartner(h);
        if (!twin->vertex || !ShapeVertexIsSmooth(twin->vertex))
            break;
        SHAPE_EDGE_HALF* next = ShapeRingSuccessor(twin);
        if (next->visit == forward)
            break;
        h = next;
    }
    const int32_t back = ++shapeTime;
    for (SHAPE_EDGE_HALF* h = HalfPartner(last); h;) {
        h->visit = back;
        ShapeEdgeSelectLine(shape, HalfEdge(h), select);
        SHAPE_EDGE_HALF* twin = HalfPartner(h);
        if (!twin->vertex || !ShapeVertexIsSmooth(twin->vertex))
            break;
        SHAPE_EDGE_HALF* next = ShapeRingSuccessor(twin);
        if (next->visit == back)
            break;
        h = next;
    }
    return 0;
}

int ShapeEdgeSelectConnected(SHAPE* shape, SHAPE_EDGE* edge, signed char select)
{
    const int32_t stamp = ++shapeTime;
    const uint16_t stroke = edge->line;
    // The stack grows with the stroke; a vertex that finds no room (the heap
    // exhausted) is not walked further.
    std::vector<SHAPE_VERTEX*> pending;
    try {
        pending.reserve(400);
    } catch (const std::bad_alloc&) {
    }
    if (edge->half[0].vertex)
        pending.push_back(edge->half[0].vertex);
    while (!pending.empty()) {
        SHAPE_VERTEX* v = pending.back();
        pending.pop_back();
        for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
            if (h->visit == stamp)
                continue;
            SHAPE_EDGE* e = HalfEdge(h);
            if (!SameStroke(shape, e->line, stroke))
                continue;
            e->half[0].visit = e->half[1].visit = stamp;
            ShapeEdgeSelectLine(shape, e, select);
            SHAPE_VERTEX* far = HalfPartner(h)->vertex;
            if (!far)
                continue;
            try {
                pending.push_back(far);
            } catch (const std::bad_alloc&) {
            }
        }
    }
    return 0;
}

int ShapeContourSelectContained(SHAPE_CONTOUR* contour, signed char select)
{
    // Nesting may be deep: the contours still to visit are kept on the heap.
    std::vector<SHAPE_CONTOUR*> pending{contour};
    while (!pending.empty()) {
        SHAPE_CONTOUR* c = pending.back();
        pending.pop_back();
        ShapeContourSelect(c, select);
        const int32_t stamp = ++shapeTime;
        for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != stamp; h = ShapeLoopNext(h)) {
            h->visit = stamp;
            ShapeEdgeSelectLine(c->shape, HalfEdge(h), select);
        }
        for (SHAPE_CONTOUR* child = c->children; child; child = child->next)
            pending.push_back(child);
    }
    return 0;
}
