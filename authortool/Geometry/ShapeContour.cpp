// Contours (boundary loops of the faces) and areas of a shape.
#include "Geometry/ShapeMerge.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Spin.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr SFIXED contourLowAngle = 0x40000;     // angles below 4 degrees count as a full turn more
constexpr SFIXED contourFullTurn = 0x1680000;
constexpr int contourShortLoop = 20;            // loops up to this many half-edges are walked directly

SHAPE_EDGE_HALF* ContourRingNext(SHAPE_EDGE_HALF* half)
{
    return half->next ? half->next : half->vertex->halves;
}

// The next half-edge of the boundary walk: the one after the partner in the
// ring of the partner's vertex; null when the partner is not attached.
SHAPE_EDGE_HALF* ContourLoopNext(SHAPE_EDGE_HALF* half)
{
    SHAPE_EDGE_HALF* partner = HalfPartner(half);
    if (!partner->vertex)
        return nullptr;
    return ContourRingNext(partner);
}

SFIXED ContourHalfAngle(const SHAPE_EDGE_HALF* h)
{
    CURVE c;
    HalfDirectedCurve(h, &c);
    SFIXED a = CurveTangentAngle(&c, 0);
    if (a < contourLowAngle)
        a += contourFullTurn;
    return a;
}

// Walks the linked outline through the contour's first half-edge, clearing
// every hole link it meets (and the link flag of the contours it passes).
void ContourDissolveLinks(SHAPE_CONTOUR* x)
{
    int32_t stamp = ++shapeTime;
    SHAPE_EDGE_HALF* h = x->firstHalf;
    while (h) {
        if (h->visit == stamp) {
            h->holeLink = nullptr;
            break;
        }
        h->visit = stamp;
        if (h->contour)
            h->contour->flags &= static_cast<uint16_t>(~SHAPE_CONTOUR::contourHoleLinks);
        SHAPE_EDGE_HALF* next = ContourLoopNext(h);
        if (next && next->holeLink) {
            SHAPE_EDGE_HALF* target = next->holeLink;
            next->holeLink = nullptr;
            next = target;
        }
        h = next;
    }
}

SHAPE_CONTOUR*& ContourChildHead(SHAPE* shape, SHAPE_CONTOUR* parent)
{
    return parent ? parent->children : shape->contours;
}

void ContourAppendChild(SHAPE* shape, SHAPE_CONTOUR* parent, SHAPE_CONTOUR* c)
{
    SHAPE_CONTOUR*& head = ContourChildHead(shape, parent);
    c->next = nullptr;
    if (!head) {
        head = c;
        c->prev = nullptr;
        c->parent = parent;
        return;
    }
    SHAPE_CONTOUR* last = head;
    while (last->next)
        last = last->next;
    last->next = c;
    c->prev = last;
    c->parent = nullptr;
}

void ContourUnlinkChild(SHAPE* shape, SHAPE_CONTOUR* parent, SHAPE_CONTOUR* k)
{
    SHAPE_CONTOUR*& head = ContourChildHead(shape, parent);
    if (k->prev)
        k->prev->next = k->next;
    else
        head = k->next;
    if (k->next) {
        k->next->prev = k->prev;
        if (!k->prev)
            k->next->parent = parent;
    }
    k->next = k->prev = nullptr;
    k->parent = nullptr;
}

// Whether the two loops share an edge, walking the loop of `walk`.
bool ContourLoopsShareEdge(SHAPE_CONTOUR* walk, SHAPE_CONTOUR* other)
{
    SHAPE_EDGE_HALF* start = walk->firstHalf;
    SHAPE_EDGE_HALF* h = start;
    int32_t guard = walk->nHalves;
    do {
        if (HalfPartner(h)->contour == other)
            return true;
        h = ContourLoopNext(h);
    } while (h && h != start && --guard > 0);
    return false;
}

void ContourMidpoint(SHAPE_CONTOUR* c, SPOINT* out)
{
    CurveCalcPoint(&HalfEdge(c->firstHalf)->curve, 0x8000, out);
}

void ContourSetLoopFill(SHAPE* shape, SHAPE_CONTOUR* c, uint16_t fill)
{
    SHAPE_EDGE_HALF* start = c->firstHalf;
    SHAPE_EDGE_HALF* h = start;
    int32_t guard = c->nHalves;
    do {
        if (h->fill != fill) {
            ShapeEdgeChange(shape, HalfEdge(h));
            h->fill = fill;
        }
        h = ContourLoopNext(h);
    } while (h && h != start && --guard > 0);
}

} // namespace

int ShapeBuildContours(SHAPE* shape)
{
    if (RectIsEmpty(&shape->contourRect))
        return 0;
    ShapeSortVerticies(shape);
    SRECT r = shape->contourRect;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, &r);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        for (SHAPE_EDGE_HALF& h : e->half) {
            if (!h.contour && h.vertex) {
                SHAPE_CONTOUR* c = nullptr;
                int err = ShapeContourCreate(shape, &h, &c);
                if (err != 0)
                    return err;
            }
        }
    }
    RectSetEmpty(&shape->contourRect);
    return 0;
}

int ShapeContourCreate(SHAPE* shape, SHAPE_EDGE_HALF* first, SHAPE_CONTOUR** out)
{
    Spin();
    *out = nullptr;
    auto* c = static_cast<SHAPE_CONTOUR*>(ShapeContourPool().Alloc());
    if (!c)
        return memFullErr;
    *c = SHAPE_CONTOUR{};
    c->shape = shape;
    c->firstHalf = first;
    RectSetEmpty(&c->bounds);

    uint16_t values[16];
    int counts[16];
    int nValues = 0;
    for (SHAPE_EDGE_HALF* h = first; h && !h->contour; h = ContourLoopNext(h)) {
        h->contour = c;
        SRECT t;
        CurveTightBounds(&HalfEdge(h)->curve, &t);
        RectUnion(&c->bounds, &t, &c->bounds);
        int i = 0;
        while (i < nValues && values[i] != h->fill)
            ++i;
        if (i < nValues) {
            ++counts[i];
        } else if (nValues < 16) {
            values[nValues] = h->fill;
            counts[nValues++] = 1;
        }
        ++c->nHalves;
    }
    int best = 0;
    for (int i = 1; i < nValues; ++i) {
        if (counts[i] > counts[best])
            best = i;
    }
    c->fill = nValues ? values[best] : 0;

    // The lowest point (largest y) of the loop, and whether the loop has
    // itself on both sides of every edge.
    int32_t stamp = ++shapeTime;
    bool degenerate = true;
    bool atVertex = true;
    SHAPE_EDGE_HALF* extreme = nullptr;
    int64_t maxY = INT64_MIN;
    for (SHAPE_EDGE_HALF* h = first; h && h->contour == c && h->visit != stamp; h = ContourLoopNext(h)) {
        h->visit = stamp;
        if (h->vertex && h->vertex->pt.y > maxY) {
            maxY = h->vertex->pt.y;
            extreme = h;
            atVertex = true;
        }
        const CURVE& cv = HalfEdge(h)->curve;
        SCOORD anchorMax = std::max(cv.anchor1.y, cv.anchor2.y);
        if (cv.control.y > maxY && cv.control.y > anchorMax) {
            SPOINT ext;
            CurveExtrema(&cv, &ext);
            if (ext.y > maxY && ext.y > anchorMax) {
                maxY = ext.y;
                extreme = h;
                atVertex = false;
            }
        }
        if (HalfPartner(h)->contour != c)
            degenerate = false;
    }

    if (degenerate) {
        c->flags |= SHAPE_CONTOUR::contourDegenerate;
    } else if (extreme && atVertex) {
        c->flags |= SHAPE_CONTOUR::contourEnclosesFill;
        for (SHAPE_EDGE_HALF* hv = extreme->vertex->halves; hv; hv = hv->next) {
            if (hv->contour != c)
                continue;
            SHAPE_EDGE_HALF* hp = ShapeEdgeHalfPrev(hv);
            if (HalfEdge(hp) == HalfEdge(hv)) {
                c->flags &= static_cast<uint16_t>(~SHAPE_CONTOUR::contourEnclosesFill);
                continue;
            }
            if (ContourHalfAngle(hp) > ContourHalfAngle(hv)) {
                c->flags &= static_cast<uint16_t>(~SHAPE_CONTOUR::contourEnclosesFill);
                break;
            }
        }
    } else if (extreme) {
        SHAPE_EDGE_HALF* q = extreme;
        if (HalfPartner(q)->contour != c) {
            CURVE d;
            HalfDirectedCurve(q, &d);
            int64_t x0 = d.anchor1.x, y0 = d.anchor1.y;
            int64_t x1 = d.control.x, y1 = d.control.y;
            int64_t x2 = d.anchor2.x, y2 = d.anchor2.y;
            auto p = static_cast<int32_t>(((x1 - x0) * (y2 - y0) + 0x8000) >> 16);
            auto qv = static_cast<int32_t>(((x2 - x0) * (y1 - y0) + 0x8000) >> 16);
            bool set;
            if (p != qv) {
                set = static_cast<int32_t>(static_cast<uint32_t>(p) - static_cast<uint32_t>(qv)) < 0;
            } else if (x0 != x2) {
                set = x0 < x2;
            } else {
                CURVE before;
                HalfDirectedCurve(ShapeEdgeHalfPrev(q), &before);
                set = x0 > before.control.x;
            }
            if (set)
                c->flags |= SHAPE_CONTOUR::contourEnclosesFill;
        }
    }

    ShapeContourInsert(nullptr, c);
    *out = c;
    return 0;
}

void ShapeContourInsert(SHAPE_CONTOUR* parent, SHAPE_CONTOUR* c)
{
    SHAPE* shape = c->shape;
    for (;;) {
        SHAPE_CONTOUR* k = ContourChildHead(shape, parent);
        SHAPE_CONTOUR* descend = nullptr;
        while (k) {
            SHAPE_CONTOUR* following = k->next;
            if (k != c && RectTestIntersect(&k->bounds, &c->bounds)) {
                bool touch = k->nHalves > c->nHalves ? ContourLoopsShareEdge(c, k) : ContourLoopsShareEdge(k, c);
                bool moveUnder = false;
                if (!touch) {
                    SPOINT m;
                    ContourMidpoint(c, &m);
                    if (ShapeContourPointIn(k, &m)) {
                        descend = k;
                        break;
                    }
                    ContourMidpoint(k, &m);
                    moveUnder = ShapeContourPointIn(c, &m) != 0;
                } else {
                    bool cFill = c->flags & SHAPE_CONTOUR::contourEnclosesFill;
                    bool kFill = k->flags & SHAPE_CONTOUR::contourEnclosesFill;
                    if (cFill && !kFill) {
                        descend = k;
                        break;
                    }
                    moveUnder = !cFill && kFill;
                }
                if (moveUnder) {
                    ContourUnlinkChild(shape, parent, k);
                    if (c->flags & SHAPE_CONTOUR::contourHoleLinks)
                        ContourDissolveLinks(c);
                    ContourAppendChild(shape, c, k);
                }
            }
            k = following;
        }
        if (descend) {
            parent = descend;
            continue;
        }
        if (parent && (parent->flags & SHAPE_CONTOUR::contourHoleLinks))
            ContourDissolveLinks(parent);
        ContourAppendChild(shape, parent, c);
        return;
    }
}

int ShapeContoursTouch(SHAPE_CONTOUR* a, SHAPE_CONTOUR* b)
{
    SHAPE_CONTOUR* walk = b->nHalves < a->nHalves ? b : a;
    SHAPE_CONTOUR* other = walk == a ? b : a;
    return ContourLoopsShareEdge(walk, other) ? 1 : 0;
}

int ShapeContourPointIn(SHAPE_CONTOUR* c, const SPOINT* p)
{
    if (!RectPointIn(&c->bounds, p) || (c->flags & SHAPE_CONTOUR::contourDegenerate))
        return 0;
    uint32_t sum = 0;
    if (c->nHalves <= contourShortLoop) {
        SHAPE_EDGE_HALF* start = c->firstHalf;
        SHAPE_EDGE_HALF* h = start;
        int32_t guard = c->nHalves;
        do {
            sum += static_cast<uint32_t>(CurveXRaySect(&HalfEdge(h)->curve, p, 0));
            h = ContourLoopNext(h);
        } while (h && h != start && --guard > 0);
    } else {
        SRECT ray = {p->x, c->bounds.xmax, p->y, p->y};
        QTREE_ITER iter;
        QTreeIterInit(&iter, &c->shape->qtree, 0, &ray);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            int mult = (e->half[0].contour == c ? 1 : 0) + (e->half[1].contour == c ? 1 : 0);
            if (mult)
                sum += static_cast<uint32_t>(CurveXRaySect(&e->curve, p, 0) * mult);
        }
    }
    return static_cast<int>(sum & 1);
}

SHAPE_CONTOUR* ShapeDoFindContour(SHAPE_CONTOUR* list, const SPOINT* p)
{
    SHAPE_CONTOUR* found = nullptr;
    for (SHAPE_CONTOUR* c = list; c;) {
        if (ShapeContourPointIn(c, p)) {
            found = c;
            c = c->children;
        } else {
            c = c->next;
        }
    }
    return found;
}

SHAPE_CONTOUR* ShapeFindContour(SHAPE* shape, const SPOINT* p)
{
    ShapeBuildContours(shape);
    return ShapeDoFindContour(shape->contours, p);
}

void ShapeContourIterInit(SHAPE_CONTOUR_ITER* iter, SHAPE* shape)
{
    ShapeBuildContours(shape);
    iter->current = nullptr;
    iter->parent = nullptr;
    iter->next = shape->contours;
    iter->stack.clear();
}

SHAPE_CONTOUR* ShapeContourIterNext(SHAPE_CONTOUR_ITER* iter)
{
    SHAPE_CONTOUR* c = iter->next;
    while (!c && !iter->stack.empty()) {
        c = iter->stack.back()->next;
        iter->stack.pop_back();
    }
    if (!c) {
        iter->current = iter->parent = nullptr;
        return nullptr;
    }
    iter->current = c;
    iter->parent = iter->stack.empty() ? nullptr : iter->stack.back();
    if (c->children) {
        iter->stack.push_back(c);
        iter->next = c->children;
    } else {
        iter->next = c->next;
    }
    return c;
}

int ShapeContourSetFill(SHAPE* shape, SHAPE_CONTOUR* c, uint16_t fill)
{
    c->fill = fill;
    c->flags |= SHAPE_CONTOUR::contourFillAssigned;
    ContourSetLoopFill(shape, c, fill);
    for (SHAPE_CONTOUR* k = c->children; k; k = k->next) {
        if (k->flags & SHAPE_CONTOUR::contourEnclosesFill)
            continue;
        k->fill = fill;
        k->flags |= SHAPE_CONTOUR::contourFillAssigned;
        ContourSetLoopFill(shape, k, fill);
    }
    return 0;
}

int ShapeChangeFill(SHAPE* shape, uint16_t from, uint16_t to)
{
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        if ((c->fill & styleIndexMask) != from)
            continue;
        uint16_t value = to == 0 ? 0 : static_cast<uint16_t>(to | (c->fill & styleSelectBit));
        c->fill = value;
        c->flags |= SHAPE_CONTOUR::contourFillAssigned;
        ContourSetLoopFill(shape, c, value);
    }
    return 0;
}

int ShapeBuildAreas(SHAPE* shape)
{
    auto* root = static_cast<SHAPE_AREA*>(ShapeAreaPool().Alloc());
    if (!root)
        return memFullErr;
    *root = SHAPE_AREA{};
    root->next = shape->areas;
    shape->areas = root;

    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        SHAPE_AREA* area;
        if (c->flags & SHAPE_CONTOUR::contourEnclosesFill) {
            area = static_cast<SHAPE_AREA*>(ShapeAreaPool().Alloc());
            if (!area)
                return memFullErr;
            *area = SHAPE_AREA{};
            area->fill = c->fill;
            area->level = 1;
            area->next = shape->areas;
            shape->areas = area;
        } else {
            area = iter.parent && iter.parent->firstHalf->area ? iter.parent->firstHalf->area : root;
        }
        int32_t stamp = ++shapeTime;
        for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != stamp; h = ContourLoopNext(h)) {
            h->visit = stamp;
            h->area = area;
        }
    }
    return 0;
}

int ShapeFreeAreas(SHAPE* shape)
{
    for (SHAPE_AREA* a = shape->areas; a;) {
        SHAPE_AREA* next = a->next;
        ShapeAreaPool().Free(a);
        a = next;
    }
    shape->areas = nullptr;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        e->half[0].area = e->half[1].area = nullptr;
    return 0;
}

SHAPE_AREA* ShapeFindArea(SHAPE* shape, const SPOINT* p)
{
    SRECT ray = {p->x, 0x1fffffff, p->y, p->y};
    int32_t stamp = ++shapeTime;
    SHAPE_AREA* hits = nullptr;
    auto count = [&](SHAPE_AREA* a, int n) {
        if (a->visit != stamp) {
            a->visit = stamp;
            a->crossings = 0;
            a->hitNext = hits;
            hits = a;
        }
        a->crossings = static_cast<uint16_t>(a->crossings + n);
    };
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, &ray);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (!e->half[0].area)
            continue;
        int n = CurveXRaySect(&e->curve, p, 0);
        if (n == 0)
            continue;
        count(e->half[0].area, n);
        if (e->half[1].area)
            count(e->half[1].area, n);
    }
    SHAPE_AREA* best = nullptr;
    for (SHAPE_AREA* a = hits; a; a = a->hitNext) {
        if ((a->crossings & 1) && (!best || a->level > best->level))
            best = a;
    }
    if (best)
        return best;
    // No face counts the point as inside: it lies outside every figure, in
    // the root area (the oldest on the list).
    SHAPE_AREA* root = shape->areas;
    while (root && root->next)
        root = root->next;
    return root;
}
