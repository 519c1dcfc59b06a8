#include "Geometry/Shape.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/ShapeLoops.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeVertexMap.h"
#include "Geometry/ShapeVertices_p.h"

#include <cstddef>

int32_t shapeTime = 0;

namespace {

// Default extent of a shape: 12960 by 15840 twips in shape units.
constexpr SRECT shapeDefaultBounds = {0, 0x32a000, 0, 0x3de000};
constexpr int shapeTreeDepth = 5;

// The two vertices last found by ShapeMergeVertex, for attaching the ends
// of consecutive connected edges without a tree search.
struct ShapeVertexCache {
    SHAPE* shape = nullptr;
    SHAPE_VERTEX* vertex[2] = {nullptr, nullptr};
    int replace = 0;
};

ShapeVertexCache vertexCache;

void ShapeEdgeBoundsProc(void* item, unsigned char, SRECT* out)
{
    CurveTightBounds(&static_cast<SHAPE_EDGE*>(item)->curve, out);
}

void ShapeVertexBoundsProc(void* item, unsigned char, SRECT* out)
{
    RectSetPoint(&static_cast<SHAPE_VERTEX*>(item)->pt, out);
}

void ShapePushHead(QTREE_NODE* node, unsigned char list, QTREE_LINK* link)
{
    QTreePushHead(node, list, link);
}

namespace {

// Grows one of the shape's vertex rectangles to hold a vertex's point.
void ShapeNoteVertexAt(SRECT* rect, const SPOINT& pt)
{
    SRECT at;
    RectSetPoint(&pt, &at);
    RectUnion(rect, &at, rect);
}

} // namespace

// A vertex ring lost its last half-edge. With every ring empty a transform
// moves the vertices without marking any edge moved, so the point lookup is
// dropped then and built afresh (and checked) by the next vertex search.
void ShapeVertexEmptied(SHAPE* shape)
{
    if (--shape->occupiedVertices <= 0)
        ShapeVertexMapDrop(shape, false);
}

// Takes a half-edge out of its vertex ring (a sorted vertex first loses its
// flag and its contours).
void ShapeDetachHalf(SHAPE_EDGE_HALF* half)
{
    SHAPE_VERTEX* v = half->vertex;
    if (!v)
        return;
    if (v->flags & SHAPE_VERTEX::vertexSorted)
        ShapeVertexRingChanged(v);
    for (SHAPE_EDGE_HALF** p = &v->halves; *p; p = &(*p)->next) {
        if (*p == half) {
            *p = half->next;
            break;
        }
    }
    half->next = nullptr;
    half->vertex = nullptr;
    if (!v->halves && v->shape) {
        ShapeVertexEmptied(v->shape);
        ShapeNoteVertexAt(&v->shape->emptiedRect, v->pt);
    }
}

// Frees a chain of contours and all they hold, without recursion (a
// deep nesting would take as deep a stack): the children of each contour
// are moved in front of its followers before it goes.
void ShapeContourFreeTree(SHAPE_CONTOUR* c)
{
    while (c) {
        if (SHAPE_CONTOUR* kids = c->children) {
            SHAPE_CONTOUR* last = kids;
            while (last->next)
                last = last->next;
            last->next = c->next;
            c->next = kids;
        }
        SHAPE_CONTOUR* next = c->next;
        ShapeContourPool().Free(c);
        c = next;
    }
}

} // namespace

void ShapeDissolveHoleLinks(SHAPE_EDGE_HALF* start)
{
    int32_t stamp = ++shapeTime;
    SHAPE_EDGE_HALF* h = start;
    while (h) {
        if (h->visit == stamp) {
            h->holeLink = nullptr;
            break;
        }
        h->visit = stamp;
        if (h->contour)
            h->contour->flags &= static_cast<uint16_t>(~SHAPE_CONTOUR::contourHoleLinks);
        SHAPE_EDGE_HALF* next = ShapeLoopNext(h);
        if (next && next->holeLink) {
            SHAPE_EDGE_HALF* target = next->holeLink;
            next->holeLink = nullptr;
            next = target;
        }
        h = next;
    }
}

// ---------------------------------------------------------------------------
// Pools.

ChunkAlloc& ShapeEdgePool()
{
    static ChunkAlloc pool(sizeof(SHAPE_EDGE), 842, ChunkAlloc::chunkZeroFill | ChunkAlloc::chunkReorderWhenEmpty, 0x45444745);   // 'EDGE'
    return pool;
}

ChunkAlloc& ShapeVertexPool()
{
    static ChunkAlloc pool(sizeof(SHAPE_VERTEX), 1600, ChunkAlloc::chunkZeroFill | ChunkAlloc::chunkReorderWhenEmpty, 0x56525458);   // 'VRTX'
    return pool;
}

ChunkAlloc& ShapeContourPool()
{
    static ChunkAlloc pool(sizeof(SHAPE_CONTOUR), 400, ChunkAlloc::chunkZeroFill | ChunkAlloc::chunkReorderWhenEmpty, 0x434e5452);   // 'CNTR'
    return pool;
}

ChunkAlloc& ShapeAreaPool()
{
    static ChunkAlloc pool(sizeof(SHAPE_AREA), 1000, ChunkAlloc::chunkZeroFill | ChunkAlloc::chunkReorderWhenEmpty, 0x41524541);   // 'AREA'
    return pool;
}

ChunkAlloc& ShapeUndoChunkPool()
{
    static ChunkAlloc pool(sizeof(SHAPE_UNDO_BLOCK), 98, ChunkAlloc::chunkZeroFill, 0x554e444f);   // 'UNDO'
    return pool;
}

// ---------------------------------------------------------------------------
// Creation and freeing.

SHAPE::SHAPE()
    : contours(nullptr), areas(nullptr), changeProc(nullptr), changeContext(nullptr), dirtyRect{}, changedRect{},
      contourRect{}, flags(0), editStamp(0), undo(nullptr), fills(nullptr), nFills(0), lastFill(0), lines(nullptr),
      nLines(0), lastLine(0), nEdges(0), bezierList(nullptr), vertexMap(nullptr), vertexMapOff(false), occupiedVertices(0),
      unsortedRect{}, emptiedRect{}, topLoops(nullptr), fillQueue(nullptr)
{
}

SHAPE::~SHAPE()
{
    if (qtree.root)
        ShapeFree(this);
    delete bezierList;
    bezierList = nullptr;
    ShapeVertexMapDrop(this, false);
    ShapeTopLoopsDrop(this);
    ShapeFillQueueDrop(this);
}

int ShapeInit(SHAPE* shape, const SRECT* bounds)
{
    ShapeTopLoopsDrop(shape);
    ShapeFillQueueDrop(shape);
    shape->contours = nullptr;
    shape->areas = nullptr;
    shape->changeProc = nullptr;
    shape->changeContext = nullptr;
    shape->flags = 0;
    shape->undo = nullptr;
    shape->fills = nullptr;
    shape->nFills = shape->lastFill = 0;
    shape->lines = nullptr;
    shape->nLines = shape->lastLine = 0;
    shape->nEdges = 0;
    shape->bezierList = nullptr;
    shape->editStamp = 1;
    RectSetEmpty(&shape->dirtyRect);
    RectSetEmpty(&shape->changedRect);
    RectSetEmpty(&shape->contourRect);
    RectSetEmpty(&shape->unsortedRect);
    RectSetEmpty(&shape->emptiedRect);
    vertexCache.shape = nullptr;
    ShapeVertexMapDrop(shape, false);
    shape->vertexMapOff = false;
    shape->occupiedVertices = 0;
    int err = QTreeInit(&shape->qtree, bounds ? bounds : &shapeDefaultBounds, shapeTreeDepth);
    QTreeSetBoundsProc(&shape->qtree, 0, ShapeEdgeBoundsProc);
    QTreeSetBoundsProc(&shape->qtree, 1, ShapeVertexBoundsProc);
    return err;
}

void ShapeFree(SHAPE* shape)
{
    // The edges go below: their halves need not forget the contours.
    ShapeTopLoopsDrop(shape);
    ShapeFillQueueDrop(shape);
    ShapeContourFreeTree(shape->contours);
    shape->contours = nullptr;
    for (unsigned char list = 0; list < 2; ++list) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, list, nullptr);
        for (void* item = iter.link;;) {
            while (item) {
                void* next = static_cast<QTREE_LINK*>(item)->next;
                (list == 0 ? ShapeEdgePool() : ShapeVertexPool()).Free(item);
                item = next;
            }
            item = QTreeIterNext(&iter);
            if (!item)
                break;
        }
    }
    QTreeFree(&shape->qtree);
    ShapeVertexMapDrop(shape, false);
    shape->vertexMapOff = false;
    shape->occupiedVertices = 0;
    RectSetEmpty(&shape->unsortedRect);
    RectSetEmpty(&shape->emptiedRect);
    if (vertexCache.shape == shape)
        vertexCache.shape = nullptr;
    for (uint16_t i = 0; i < shape->nFills; ++i) {
        if (shape->fills[i].style & SHAPE_FILL::fillBitmapBit)
            ShapeMediaRelease(shape->fills[i].media);
    }
    SFree(shape->fills);
    SFree(shape->lines);
    shape->fills = nullptr;
    shape->lines = nullptr;
    shape->nFills = shape->lastFill = shape->nLines = shape->lastLine = 0;
    shape->nEdges = 0;
    delete shape->bezierList;
    shape->bezierList = nullptr;
}

namespace {

bool SameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

// As RectSetEmpty leaves it.
bool IsEmptiedRect(const SRECT& r)
{
    return r.xmin == rectEmptyValue && r.xmax == rectEmptyValue && r.ymin == rectEmptyValue &&
           r.ymax == rectEmptyValue;
}

}  // namespace

bool ShapeHoldsNothing(const SHAPE* shape)
{
    const QTREE& tree = shape->qtree;
    const QTREE_NODE* root = tree.root;
    if (!root || root->parent || root->child[0] || root->child[1] || root->child[2] || root->child[3] ||
        root->list[0] || root->list[1] || root->flags != 0 || root->edgeCount != 0 || root->listLength != 0 ||
        root->level != 0 || root->index != 0 || !SameRect(root->box, shapeDefaultBounds))
        return false;
    if (!SameRect(tree.bounds, shapeDefaultBounds) || tree.depth != shapeTreeDepth || tree.nodeCount != 1 ||
        tree.index || tree.boundsProc[0] != ShapeEdgeBoundsProc || tree.boundsProc[1] != ShapeVertexBoundsProc)
        return false;
    return !shape->contours && !shape->areas && !shape->changeProc && !shape->changeContext && shape->flags == 0 &&
           shape->editStamp == 1 && !shape->undo && !shape->fills && shape->nFills == 0 && shape->lastFill == 0 &&
           !shape->lines && shape->nLines == 0 && shape->lastLine == 0 && shape->nEdges == 0 && !shape->bezierList &&
           !shape->vertexMap && !shape->vertexMapOff && shape->occupiedVertices == 0 && !shape->topLoops &&
           !shape->fillQueue && IsEmptiedRect(shape->dirtyRect) && IsEmptiedRect(shape->changedRect) &&
           IsEmptiedRect(shape->contourRect) && IsEmptiedRect(shape->unsortedRect) &&
           IsEmptiedRect(shape->emptiedRect);
}

void ShapeReset(SHAPE* shape)
{
    if (ShapeHoldsNothing(shape)) {
        vertexCache.shape = nullptr;
        // The tree's counts are read again, as after the tree made anew.
        QTreeNoteRecount();
        return;
    }
    ShapeFree(shape);
    ShapeInit(shape, nullptr);
}

// ---------------------------------------------------------------------------
// Edges.

int ShapeEdgeCreate(const CURVE* curve, SHAPE_EDGE** out)
{
    auto* edge = static_cast<SHAPE_EDGE*>(ShapeEdgePool().Alloc());
    *out = edge;
    if (!edge)
        return memFullErr;
    edge->curve = *curve;
    edge->half[0].flags = 0;
    edge->half[1].flags = SHAPE_EDGE_HALF::halfOne;
    return 0;
}

int ShapeEdgeAdd(SHAPE* shape, SHAPE_EDGE* edge)
{
    ShapeChange(shape);
    SRECT t;
    CurveTightBounds(&edge->curve, &t);
    int err = QTreeAddLink(&shape->qtree, 0, &edge->link, &t);
    if (!edge->link.back)
        return err != 0 ? err : memFullErr;   // no node for it: the edge stays out of the tree
    if (err != 0) {
        // A split short of nodes may have kept a vertex above the node of its
        // point, where only a scan of that node would miss it.
        ShapeVertexMapDrop(shape, true);
    }
    // A split that ran short of nodes keeps its items in the splitting node:
    // the edge is in the tree either way.
    edge->flags |= SHAPE_EDGE::edgeChanged;
    if (edge->curve.userFlags & (SHAPE_EDGE::joinStart | SHAPE_EDGE::joinEnd))
        shape->flags |= SHAPE::shapeMayHoldJoinFlags;
    edge->undoStamp = static_cast<int16_t>(shape->editStamp);
    edge->redoStamp = 0;
    ++shape->nEdges;
    RectUnion(&shape->changedRect, &t, &shape->changedRect);
    RectUnion(&shape->contourRect, &t, &shape->contourRect);
    return 0;
}

int ShapeMergeSplitEdge(SHAPE* shape, SHAPE_EDGE* edge)
{
    int err = ShapeEdgeAdd(shape, edge);
    if (err != 0)
        return err;
    err = ShapeMergeVertex(shape, &edge->half[0]);
    if (err == 0)
        err = ShapeMergeVertex(shape, &edge->half[1]);
    if (err != 0) {
        // An edge without both vertices would break every ring walk: take it
        // out again, together with a vertex made only for it.
        SHAPE_VERTEX* made = edge->half[0].vertex;
        ShapeEdgeRemove(shape, edge);
        if (made && !made->halves)
            ShapeVertexFree(made);
        return err;
    }
    return 0;
}

void ShapeEdgeRemove(SHAPE* shape, SHAPE_EDGE* edge)
{
    if (!edge->link.back)
        return;
    if (!(edge->flags & SHAPE_EDGE::edgeChanged)) {
        ShapeChange(shape);
        if (shape->undo)
            ShapeUndoSaveEdge(shape->undo, edge);
        ShapeEdgeAddBounds(shape, edge, &shape->dirtyRect);
    }
    SRECT b;
    CurveBounds(&edge->curve, &b);
    RectUnion(&shape->changedRect, &b, &shape->changedRect);
    ShapeDetachHalf(&edge->half[0]);
    ShapeDetachHalf(&edge->half[1]);
    --shape->nEdges;
    QTreeRemoveLink(&edge->link);
}

void ShapeEdgeRestore(SHAPE* shape, SHAPE_EDGE* edge, SHAPE_VERTEX* v0, SHAPE_VERTEX* v1)
{
    ShapeChange(shape);
    SRECT t;
    CurveTightBounds(&edge->curve, &t);
    QTreeRelink(&shape->qtree, 0, &edge->link, &t);
    edge->flags |= SHAPE_EDGE::edgeChanged;
    edge->undoStamp = static_cast<int16_t>(shape->editStamp);
    edge->redoStamp = 0;
    ++shape->nEdges;
    RectUnion(&shape->changedRect, &t, &shape->changedRect);
    RectUnion(&shape->contourRect, &t, &shape->contourRect);
    SHAPE_VERTEX* ends[2] = {v0, v1};
    for (int i = 0; i < 2; ++i) {
        SHAPE_VERTEX* v = ends[i];
        SHAPE_EDGE_HALF* half = &edge->half[i];
        if (!v)
            continue;
        if (v->flags & SHAPE_VERTEX::vertexSorted)
            ShapeVertexRingChanged(v);
        if (!v->halves)
            ++shape->occupiedVertices;
        half->vertex = v;
        half->next = v->halves;
        v->halves = half;
    }
}

void ShapeEdgeFree(SHAPE* shape, SHAPE_EDGE* edge)
{
    ShapeEdgeRemove(shape, edge);
    ShapeEdgePool().Free(edge);
}

void ShapeEdgeChange(SHAPE* shape, SHAPE_EDGE* edge)
{
    if (!(edge->flags & SHAPE_EDGE::edgeChanged)) {
        ShapeChange(shape);
        if (shape->undo)
            ShapeUndoSaveEdge(shape->undo, edge);
        ShapeEdgeAddBounds(shape, edge, &shape->dirtyRect);
        edge->flags |= SHAPE_EDGE::edgeChanged;
    }
    SRECT b;
    CurveBounds(&edge->curve, &b);
    RectUnion(&shape->changedRect, &b, &shape->changedRect);
}

void ShapeChange(SHAPE* shape)
{
    // Every change may change what is selected, also after the owner was
    // told of the first one.
    ShapeDropSelectionAnswer(shape);
    if (shape->flags & SHAPE::shapeChangeNotified)
        return;
    if (shape->changeProc)
        shape->changeProc(shape->changeContext);
    shape->flags |= SHAPE::shapeChangeNotified;
}

void ShapeEdgeAddBounds(SHAPE* shape, const SHAPE_EDGE* edge, SRECT* r)
{
    SRECT b;
    CurveBounds(&edge->curve, &b);
    uint16_t index = edge->line & styleIndexMask;
    if (index != 0) {
        SHAPE_LINE line;
        ShapeGetLine(shape, index, &line);
        SCOORD extent = ShapeLineExtent(&line);
        RectInset(-static_cast<SCOORD>(static_cast<uint32_t>(extent) << shapeUnitShift), &b);
    }
    RectUnion(r, &b, r);
}

// ---------------------------------------------------------------------------
// Half-edges, vertices and rings.

SHAPE_EDGE* HalfEdge(SHAPE_EDGE_HALF* half)
{
    SHAPE_EDGE_HALF* first = half - (half->flags & SHAPE_EDGE_HALF::halfOne);
    return reinterpret_cast<SHAPE_EDGE*>(reinterpret_cast<char*>(first) - offsetof(SHAPE_EDGE, half));
}

SHAPE_EDGE_HALF* HalfPartner(SHAPE_EDGE_HALF* half)
{
    return (half->flags & SHAPE_EDGE_HALF::halfOne) ? half - 1 : half + 1;
}

void HalfStartPoint(const SHAPE_EDGE_HALF* half, SPOINT* out)
{
    const SHAPE_EDGE* edge = HalfEdge(const_cast<SHAPE_EDGE_HALF*>(half));
    *out = (half->flags & SHAPE_EDGE_HALF::halfOne) ? edge->curve.anchor2 : edge->curve.anchor1;
}

void HalfDirectedCurve(const SHAPE_EDGE_HALF* half, CURVE* out)
{
    const SHAPE_EDGE* edge = HalfEdge(const_cast<SHAPE_EDGE_HALF*>(half));
    if (half->flags & SHAPE_EDGE_HALF::halfOne)
        CurveReverse(&edge->curve, out);
    else
        *out = edge->curve;
}

SHAPE_EDGE_HALF* ShapeEdgeHalfPrev(SHAPE_EDGE_HALF* half)
{
    if (!half->vertex)
        return nullptr;
    SHAPE_EDGE_HALF* h = half;
    for (;;) {
        SHAPE_EDGE_HALF* next = ShapeRingSuccessor(h);
        if (next == half)
            return h;
        h = next;
    }
}

void ShapeVertexRingChanged(SHAPE_VERTEX* vertex)
{
    vertex->flags &= static_cast<uint16_t>(~SHAPE_VERTEX::vertexSorted);
    if (vertex->shape)
        ShapeNoteVertexAt(&vertex->shape->unsortedRect, vertex->pt);
    for (SHAPE_EDGE_HALF* h = vertex->halves; h; h = h->next) {
        if (h->contour)
            ShapeContourFree(h->contour);
    }
}

int ShapeMergeVertex(SHAPE* shape, SHAPE_EDGE_HALF* half)
{
    SPOINT p;
    HalfStartPoint(half, &p);
    SHAPE_VERTEX* v = nullptr;
    if (vertexCache.shape == shape) {
        for (SHAPE_VERTEX* cached : vertexCache.vertex) {
            if (cached && cached->pt == p) {
                v = cached;
                break;
            }
        }
    }
    if (!v) {
        SRECT r;
        RectSetPoint(&p, &r);
        // The transforms move vertices in place, leaving them in the nodes of
        // their old points: while moved edges wait to be merged again the
        // lookup may be stale and the scan decides. Only a shape without
        // edges at its vertices is moved without that mark, so the lookup is
        // built afresh (and checked) when every ring is empty.
        if (!ShapeVertexMapTrusted(shape))
            ShapeVertexMapDrop(shape, false);
        if (!shape->vertexMap && !shape->vertexMapOff && ShapeVertexMapEnabled() &&
            !(shape->flags & SHAPE::shapeNeedsMerge))
            ShapeVertexMapBuild(shape);
        QTREE_NODE* node = nullptr;
        if (shape->vertexMap) {
            // No two vertices share a point and each lives in the node of its
            // point: the lookup finds what the scan below would. The node is
            // needed only for a new vertex (the nodes down to a vertex found
            // exist already, so looking for it would make none).
            v = shape->vertexMap->Find(p);
        }
        if (!v) {
            node = QTreeFind(&shape->qtree, &r, 1);
            if (!node)
                return memFullErr;
        }
        if (!v && !shape->vertexMap) {
            for (auto* link = static_cast<QTREE_LINK*>(node->list[1]); link; link = static_cast<QTREE_LINK*>(link->next)) {
                auto* candidate = reinterpret_cast<SHAPE_VERTEX*>(link);
                if (candidate->pt == p) {
                    v = candidate;
                    break;
                }
            }
        }
        if (!v) {
            v = static_cast<SHAPE_VERTEX*>(ShapeVertexPool().Alloc());
            if (!v)
                return memFullErr;
            v->pt = p;
            v->shape = shape;
            ShapeNoteVertexAt(&shape->unsortedRect, p);
            ShapePushHead(node, 1, &v->link);
            if (shape->vertexMap && !shape->vertexMap->Insert(v))
                ShapeVertexMapDrop(shape, true);
        }
        if (vertexCache.shape != shape) {
            vertexCache.shape = shape;
            vertexCache.vertex[0] = vertexCache.vertex[1] = v;
            vertexCache.replace = 0;
        } else {
            vertexCache.vertex[vertexCache.replace] = v;
            vertexCache.replace ^= 1;
        }
    }
    if (v->flags & SHAPE_VERTEX::vertexSorted)
        ShapeVertexRingChanged(v);
    if (!v->halves)
        ++shape->occupiedVertices;
    half->vertex = v;
    half->next = v->halves;
    v->halves = half;
    return 0;
}

void ShapeVertexHint(SHAPE* shape, SHAPE_VERTEX* a, SHAPE_VERTEX* b)
{
    if (!a || !b || a->shape != shape || b->shape != shape || !ShapeVertexMapTrusted(shape))
        return;
    vertexCache.shape = shape;
    vertexCache.vertex[0] = a;
    vertexCache.vertex[1] = b;
    vertexCache.replace = 0;
}

void ShapeVertexFree(SHAPE_VERTEX* vertex)
{
    if (vertex->flags & SHAPE_VERTEX::vertexSorted)
        ShapeVertexRingChanged(vertex);
    if (vertex->halves && vertex->shape)
        ShapeVertexEmptied(vertex->shape);
    for (SHAPE_EDGE_HALF* h = vertex->halves; h;) {
        SHAPE_EDGE_HALF* next = h->next;
        h->vertex = nullptr;
        h->next = nullptr;
        h = next;
    }
    vertex->halves = nullptr;
    if (SHAPE* shape = vertex->shape; shape && shape->vertexMap) {
        // A lookup the next search would not trust goes now (its vertices
        // may have moved since they went in).
        if (ShapeVertexMapTrusted(shape))
            shape->vertexMap->Erase(vertex);
        else
            ShapeVertexMapDrop(shape, false);
    }
    vertex->shape = nullptr;
    QTreeRemoveLink(&vertex->link);
    vertexCache.shape = nullptr;
    ShapeVertexPool().Free(vertex);
}

// ---------------------------------------------------------------------------
// Contours (the cache the contour code builds).

void ShapeContourMarkSpills(SHAPE_CONTOUR* contour)
{
    // A contour's parent is held by the first of its siblings.
    SHAPE* shape = contour ? contour->shape : nullptr;
    int64_t left = shape ? 2 * int64_t{shape->nEdges} + 1 : 0;
    SHAPE_CONTOUR* top = nullptr;
    while (contour && !(contour->flags & SHAPE_CONTOUR::contourChildSpills)) {
        contour->flags |= SHAPE_CONTOUR::contourChildSpills;
        top = contour;
        SHAPE_CONTOUR* first = contour;
        while (first->prev && left-- > 0)
            first = first->prev;
        if (first->prev)
            return;   // a damaged chain
        contour = first->parent;
    }
    // The highest contour marked now, when it stands at the top, is met by
    // every lookup of the loops near a rectangle from now on.
    if (top && !contour && shape)
        ShapeTopLoopsSpills(shape, top);
}

void ShapeContourFree(SHAPE_CONTOUR* contour)
{
    SHAPE* shape = contour->shape;
    if (shape)
        RectUnion(&shape->contourRect, &contour->bounds, &shape->contourRect);

    // The loop's half-edges forget the contour.
    SHAPE_EDGE_HALF* h = contour->firstHalf;
    while (h && h->contour == contour) {
        if (h->holeLink)
            ShapeDissolveHoleLinks(h);
        h->contour = nullptr;
        h = ShapeLoopNext(h);
    }

    // Children become siblings, appended after the last of the chain. The
    // marks stay true with nothing more to do: if the contour is unmarked,
    // its children lie within its bounds and so within its parent's (or the
    // parent is marked); if it is marked, every contour above it is marked
    // already, since a mark is only ever set together with its ancestors'.
    // A contour at the top raises its children to the end of the top list,
    // whose last member the index of the top-level contours keeps.
    const bool atTop = shape && ShapeTopLoopsHolds(shape, contour);
    if (SHAPE_CONTOUR* child = contour->children) {
        child->parent = nullptr;
        SHAPE_CONTOUR* last = atTop ? ShapeTopLoopsTail(shape) : nullptr;
        if (!last || last->next)
            last = contour;
        while (last->next)
            last = last->next;
        last->next = child;
        child->prev = last;
        contour->children = nullptr;
        for (SHAPE_CONTOUR* k = child; k; k = k->next) {
            k->above = contour->above;
            if (atTop)
                ShapeTopLoopsPlaced(shape, k);
            if (shape)
                ShapeFillQueueNote(shape, k);
        }
    }
    if (atTop)
        ShapeTopLoopsLeft(shape, contour);
    if (shape)
        ShapeFillQueueForget(shape, contour);

    // Leave the sibling chain.
    if (contour->prev) {
        contour->prev->next = contour->next;
    } else if (contour->parent) {
        contour->parent->children = contour->next;
    } else if (shape && shape->contours == contour) {
        shape->contours = contour->next;
    }
    if (contour->next) {
        contour->next->prev = contour->prev;
        if (!contour->prev)
            contour->next->parent = contour->parent;
    }
    ShapeContourPool().Free(contour);
}

void ShapeContourFreeAll(SHAPE* shape)
{
    ShapeTopLoopsDrop(shape);
    ShapeFillQueueDrop(shape);
    ShapeContourFreeTree(shape->contours);
    shape->contours = nullptr;
    // No half-edge may keep a freed contour: a later change of its ring
    // would free it again, and the pool would hand it out twice.
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        for (SHAPE_EDGE_HALF& h : e->half) {
            h.contour = nullptr;
            h.holeLink = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------
// Iteration.

namespace {

// Asks for the cache lines of the item at `item` (null asks for nothing).
inline void IterPrefetch(const void* item, size_t bytes)
{
    if (!item)
        return;
    const auto* p = static_cast<const char*>(item);
    for (size_t at = 0; at < bytes; at += 64)
        __builtin_prefetch(p + at);
}

} // namespace

SHAPE_EDGE* ShapeEdgeIterNext(QTREE_ITER* iter)
{
    for (;;) {
        if (iter->link) {
            auto* edge = static_cast<SHAPE_EDGE*>(iter->link);
            // At the head of its node's list no edge handed out before it is
            // still in the node: start the count afresh.
            if (iter->node && iter->node->list[0] == edge) {
                iter->node->edgeCount = 0;
                QTreeNoteRecount();
            }
            iter->link = edge->link.next;
            if (iter->node)
                ++iter->node->edgeCount;
            // The next edge of the list is asked for while the caller works
            // on this one (edges lie scattered in memory).
            IterPrefetch(iter->link, sizeof(SHAPE_EDGE));
            return edge;
        }
        if (!QTreeIterNext(iter))
            return nullptr;
    }
}

SHAPE_VERTEX* ShapeVertexIterNext(QTREE_ITER* iter)
{
    for (;;) {
        if (iter->link) {
            auto* vertex = static_cast<SHAPE_VERTEX*>(iter->link);
            iter->link = vertex->link.next;
            IterPrefetch(iter->link, sizeof(SHAPE_VERTEX));
            return vertex;
        }
        if (!QTreeIterNext(iter))
            return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Grid.

namespace {

SCOORD GridSnap(SCOORD v)
{
    return static_cast<SCOORD>(static_cast<uint32_t>(v + int64_t{shapeGrid / 2}) & ~static_cast<uint32_t>(shapeGrid - 1));
}

} // namespace

void GridPoint(SPOINT* pt)
{
    pt->x = GridSnap(pt->x);
    pt->y = GridSnap(pt->y);
}

void GridCurve(CURVE* curve)
{
    SPOINT a = curve->anchor1;
    SPOINT b = curve->anchor2;
    GridPoint(&a);
    GridPoint(&b);
    if (curve->isLine) {
        PointAverage(&a, &b, &curve->control);
    } else {
        int64_t dx = (int64_t{a.x} - curve->anchor1.x) + (int64_t{b.x} - curve->anchor2.x);
        int64_t dy = (int64_t{a.y} - curve->anchor1.y) + (int64_t{b.y} - curve->anchor2.y);
        curve->control.x = static_cast<SCOORD>(curve->control.x + (dx >> 1));
        curve->control.y = static_cast<SCOORD>(curve->control.y + (dy >> 1));
    }
    curve->anchor1 = a;
    curve->anchor2 = b;
}

// ---------------------------------------------------------------------------
// Cubic curve hooks.

int ShapeBezierInvalidate(SHAPE* shape, long n)
{
    if (!shape || !shape->bezierList)
        return 0;
    if (n < 0)
        shape->bezierList->RevalidateCurveList(-1, shape, 1);
    else
        shape->bezierList->InvalidateCurveList(n);
    return 0;
}

int ShapeBezierRevalidate(SHAPE* shape, long n)
{
    if (!shape || !shape->bezierList)
        return 0;
    shape->bezierList->RevalidateCurveList(n, shape, 1);
    return 0;
}
