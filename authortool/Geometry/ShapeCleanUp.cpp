// Clean-up after an edit: fill normalisation, meaningless edges, dangling
// ends, joinable segments, and the join flags of stroke drawing.
#include "Geometry/ShapeCleanUp.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/ContourNesting.h"
#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/QTreeIndex.h"
#include "Geometry/ShapeLoops.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeVertices_p.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <vector>

namespace {

bool cleanExactSnap = true;

// The point of c nearest to p as the clean-up takes it: the curve's point at
// the nearest 16.16 parameter (`atT`), unless that lies a grid step or more
// from the nearest point itself along an axis; then that point. Rounding the
// parameter moves the point by at most 1/65536 of the control polygon's
// length and the lerps' roundings, so only a curve whose polygon spans
// almost 2^23 units needs the nearest point worked out.
SPOINT CleanNearestOn(const CURVE& c, const SPOINT& p, const SPOINT& atT)
{
    if (!cleanExactSnap)
        return atT;
    const int64_t span = std::llabs(int64_t{c.control.x} - c.anchor1.x) + std::llabs(int64_t{c.control.y} - c.anchor1.y) +
                         std::llabs(int64_t{c.anchor2.x} - c.control.x) + std::llabs(int64_t{c.anchor2.y} - c.control.y);
    if (span < (int64_t{shapeGrid - 2} << 16))
        return atT;
    const SPOINT exact = CurveNearestPointExact(&c, &p);
    if (std::llabs(int64_t{atT.x} - exact.x) >= shapeGrid || std::llabs(int64_t{atT.y} - exact.y) >= shapeGrid)
        return exact;
    return atT;
}

// Adds a piece of a cut edge with both ends attached; frees it on failure.
int CleanAddPiece(SHAPE* shape, SHAPE_EDGE* edge)
{
    int err = ShapeMergeSplitEdge(shape, edge);
    if (err == 0 && (!edge->half[0].vertex || !edge->half[1].vertex)) {
        ShapeEdgeRemove(shape, edge);
        err = memFullErr;
    }
    if (err != 0)
        ShapeEdgePool().Free(edge);
    return err;
}

// A dangling end at vertex v through half h.
int CleanDanglingEnd(SHAPE* shape, SHAPE_VERTEX* v, SHAPE_EDGE_HALF* h, SCOORD minLength, SCOORD snapDist)
{
    SHAPE_EDGE* e = HalfEdge(h);
    if (PointDistance(&e->curve.anchor1, &e->curve.anchor2) < minLength) {
        ShapeEdgeFree(shape, e);
        return 0;
    }
    SPOINT vp = v->pt;
    SHAPE_EDGE* e2 = ShapeNearestEdge(shape, &vp, snapDist, e, nullptr);
    if (!e2)
        return 0;
    SPOINT atT;
    SFIXED t = CurveNearestPoint(&e2->curve, &vp, INT32_MAX, &atT);
    const SPOINT nearest = CleanNearestOn(e2->curve, vp, atT);
    if (PointDistance(&vp, &nearest) > snapDist)
        return 0;
    CURVE first, second;
    CurveDivide(&e2->curve, t, &first, &second);
    SPOINT p = first.anchor2;
    if (cleanExactSnap)
        p = MergeCutPoint(p, CurveNearestPointExact(&e2->curve, &vp));
    else
        GridPoint(&p);
    if (p != e2->curve.anchor1 && p != e2->curve.anchor2) {
        first.anchor2 = p;
        second.anchor1 = p;
        SHAPE_EDGE* n = nullptr;
        if (ShapeEdgeCreate(&second, &n) != 0)
            return memFullErr;
        ShapeEdgeCopyStyle(e2, n);
        n->curveId = e2->curveId;
        ShapeEdgeRemove(shape, e2);
        e2->curve = first;
        if (int err = CleanAddPiece(shape, e2)) {
            ShapeEdgePool().Free(n);
            return err;
        }
        if (int err = CleanAddPiece(shape, n))
            return err;
    }
    bool atStart = !(h->flags & SHAPE_EDGE_HALF::halfOne);
    ShapeEdgeRemove(shape, e);
    if (atStart)
        e->curve.anchor1 = p;
    else
        e->curve.anchor2 = p;
    if (e->curve.isLine) {
        SPOINT a = e->curve.anchor1, b = e->curve.anchor2;
        uint8_t user = e->curve.userFlags;
        CurveSetLine(&a, &b, &e->curve);
        e->curve.userFlags = user;
    }
    return ShapeMergeEdge(shape, e, 0, 3);
}

// Two straight segments through a vertex of degree two.
int CleanJoinPair(SHAPE* shape, SHAPE_EDGE_HALF* h, SHAPE_EDGE_HALF* h2, SCOORD joinTol)
{
    SHAPE_EDGE* e = HalfEdge(h);
    SHAPE_EDGE* e2 = HalfEdge(h2);
    if (e == e2 || e->line != e2->line || !e->curve.isLine || !e2->curve.isLine)
        return 0;
    if ((e->flags & SHAPE_EDGE::edgeStyleBit) && (e2->flags & SHAPE_EDGE::edgeStyleBit))
        return 0;
    CURVE a = e->curve, b = e2->curve;
    if (!(h->flags & SHAPE_EDGE_HALF::halfOne))
        CurveReverse(&a);
    if (h2->flags & SHAPE_EDGE_HALF::halfOne)
        CurveReverse(&b);
    SCOORD tol = joinTol;
    tol = std::min(tol, CurveLength(&a) / 16);
    tol = std::min(tol, CurveLength(&b) / 16);
    CURVE joined;
    if (!CurveMap2To1(&a, &b, tol, &joined))
        return 0;
    if (!(h->flags & SHAPE_EDGE_HALF::halfOne))
        CurveReverse(&joined);
    SHAPE_EDGE* n = nullptr;
    if (ShapeEdgeCreate(&joined, &n) != 0)
        return memFullErr;
    ShapeEdgeCopyStyle(e, n);
    n->curveId = e->curveId;
    ShapeEdgeFree(shape, e);
    ShapeEdgeFree(shape, e2);
    return ShapeMergeEdge(shape, n, 0, 3);
}

} // namespace

int ShapeRemoveMeaningless(SHAPE* shape, const SRECT* rect)
{
    // Freeing an edge changes neither the line nor the fills of another: the
    // edges are picked in one walk of the tree and freed after it, in its
    // order.
    std::vector<SHAPE_EDGE*> meaningless;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, rect);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (!(e->line & styleIndexMask) && e->half[0].fill == e->half[1].fill)
            meaningless.push_back(e);
    }
    for (SHAPE_EDGE* e : meaningless)
        ShapeEdgeFree(shape, e);
    return 0;
}

namespace {

bool cleanNearestIndex = true;
bool cleanListOrderFromLinks = true;

// Points of a curve lie this far outside its index pieces at most (the
// rounding of the point computed on it), with room to spare.
constexpr SCOORD cleanNearestSlack = 8;

// Whether edge e comes nearer to p than `best`; if so `best` and `bestPt`
// become its distance and nearest point.
bool CleanNearer(SHAPE_EDGE* e, const SPOINT* p, SCOORD* best, SPOINT* bestPt)
{
    // No point of the curve lies nearer than its bounds.
    SRECT b;
    CurveBounds(&e->curve, &b);
    RectInset(-*best, &b);
    if (!RectPointIn(&b, p))
        return false;
    SPOINT atT;
    CurveNearestPoint(&e->curve, p, INT32_MAX, &atT);
    const SPOINT pt = CleanNearestOn(e->curve, *p, atT);
    SCOORD d = PointDistance(&pt, p);
    if (d >= *best)
        return false;
    *best = d;
    *bestPt = pt;
    return true;
}

// The plain search: every edge of the nodes near p, in the order of the
// walk; the first of equally near edges wins.
SHAPE_EDGE* CleanNearestWalk(SHAPE* shape, const SPOINT* p, const SRECT& r, SCOORD maxDist, SHAPE_EDGE* exclude,
                             SPOINT* bestPt)
{
    SCOORD best = maxDist;
    SHAPE_EDGE* found = nullptr;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, &r);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (e != exclude && CleanNearer(e, p, &best, bestPt))
            found = e;
    }
    return found;
}

// An edge's place in the walk of the tree: the child indices from the root
// down to its node (pre-order puts a node before its children and children
// in index order), then its place in the node's list (its distance from the
// head, or its push number negated: either orders a list's edges as the
// walk meets them).
struct CleanPlace {
    SHAPE_EDGE* edge;
    std::vector<uint8_t> path;
    long pos;
};

// The paths are ordered by their first differing index, a path before the
// longer paths it begins. Written out with std::mismatch: GCC 12 at -O3
// takes the inlined comparison of the vectors for a read of huge length.
bool CleanPathLess(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ib == b.end())
        return false;
    return ia == a.end() || *ia < *ib;
}

bool CleanPlaceLess(const CleanPlace& a, const CleanPlace& b)
{
    if (a.path != b.path)
        return CleanPathLess(a.path, b.path);
    return a.pos < b.pos;
}

// Finds the node holding e where its bounds lead and e's place in its list,
// and whether a walk of rectangle r reaches that node. False when e is not
// in that node (its place is then unknown).
bool CleanFindPlace(SHAPE* shape, SHAPE_EDGE* e, const SRECT& r, CleanPlace* out, bool* visited)
{
    SRECT t;
    CurveTightBounds(&e->curve, &t);
    QTREE_NODE* node = QTreeFind(&shape->qtree, &t, 0);
    if (!node)
        return false;
    long pos = 0;
    if (cleanListOrderFromLinks) {
        // Numbers fall along a list: the larger, the nearer the head.
        if (e->link.node != node || (e->link.order & 1))
            return false;
        pos = -static_cast<long>(e->link.order >> 1);
    } else {
        void* link = node->list[0];
        while (link && link != static_cast<void*>(e)) {
            link = static_cast<QTREE_LINK*>(link)->next;
            ++pos;
        }
        if (!link)
            return false;
    }
    out->edge = e;
    out->pos = pos;
    out->path.clear();
    *visited = true;
    for (QTREE_NODE* n = node; n->parent; n = n->parent) {
        out->path.push_back(n->index);
        if (!RectTestIntersect(&n->box, &r))
            *visited = false;
    }
    std::reverse(out->path.begin(), out->path.end());
    return true;
}

// What a walk of rectangle r leaves behind: every node it reaches holding
// edges has its count of edges recounted. A split node never splits again,
// so only the others need it. Adding an edge keeps a node's count and the
// length of its list in step; everything else that can set them apart moves
// the tree's count epoch. So a node recounted once stays counted for the
// rest of the epoch, and a drawing whose edges crowd into a few deepest
// nodes is not walked along their lists again for every point.
uint16_t CleanListLength(const QTREE_NODE* node)
{
    if (cleanListOrderFromLinks)
        return static_cast<uint16_t>(node->listLength);
    uint16_t n = 0;
    for (void* link = node->list[0]; link; link = static_cast<QTREE_LINK*>(link)->next)
        ++n;
    return n;
}

std::unordered_set<const QTREE_NODE*> cleanCounted;
const QTREE* cleanCountedTree = nullptr;
uint64_t cleanCountedEpoch = 0;

void CleanRecountNode(QTREE_NODE* node, const SRECT& r)
{
    if (node->parent && !RectTestIntersect(&node->box, &r))
        return;
    if (!(node->flags & QTREE_NODE::nodeSplit) && node->list[0] && cleanCounted.insert(node).second)
        node->edgeCount = CleanListLength(node);
    for (QTREE_NODE* c : node->child) {
        if (c)
            CleanRecountNode(c, r);
    }
}

void CleanRecountWalked(QTREE* tree, const SRECT& r)
{
    if (!tree->root)
        return;
    if (cleanCountedTree != tree || cleanCountedEpoch != QTreeCountEpoch()) {
        cleanCounted.clear();
        cleanCountedTree = tree;
        cleanCountedEpoch = QTreeCountEpoch();
    }
    CleanRecountNode(tree->root, r);
}

// The search through the edge index: only the edges near p are measured,
// and those that can win are then tried in the order the walk meets them.
// False when the index cannot answer or an edge's place is unknown; the
// caller then walks.
bool CleanNearestIndexed(SHAPE* shape, const SPOINT* p, const SRECT& r, SCOORD maxDist, SHAPE_EDGE* exclude,
                         SHAPE_EDGE** found, SPOINT* bestPt)
{
    QTREE* tree = &shape->qtree;
    if (!cleanNearestIndex || maxDist <= 0 || !tree->root || !QTreeIndexed(tree))
        return false;
    static std::vector<SRECT> boxes;
    static std::vector<void*> nearby;
    static std::vector<CleanPlace> places;
    boxes.assign(1, r);
    RectInset(-cleanNearestSlack, &boxes[0]);
    nearby.clear();
    if (!QTreeIndexQuery(tree, boxes, &nearby))
        return false;
    // Only an edge nearer than maxDist can ever be taken, whatever the
    // order; the others leave the search as it was.
    places.clear();
    for (void* item : nearby) {
        auto* e = static_cast<SHAPE_EDGE*>(item);
        if (e == exclude || !e->link.back)
            continue;
        SCOORD alone = maxDist;
        SPOINT pt;
        if (!CleanNearer(e, p, &alone, &pt))
            continue;
        CleanPlace place;
        bool visited = false;
        if (!CleanFindPlace(shape, e, r, &place, &visited))
            return false;
        if (visited)
            places.push_back(std::move(place));
    }
    std::sort(places.begin(), places.end(), CleanPlaceLess);
    SCOORD best = maxDist;
    *found = nullptr;
    for (const CleanPlace& place : places) {
        if (CleanNearer(place.edge, p, &best, bestPt))
            *found = place.edge;
    }
    CleanRecountWalked(tree, r);
    return true;
}

} // namespace

void ShapeCleanUpSetExactSnap(bool on)
{
    cleanExactSnap = on;
}

void ShapeCleanUpSetNearestIndex(bool on)
{
    cleanNearestIndex = on;
}

void ShapeCleanUpSetListOrderFromLinks(bool on)
{
    cleanListOrderFromLinks = on;
}

SHAPE_EDGE* ShapeNearestEdge(SHAPE* shape, const SPOINT* p, SCOORD maxDist, SHAPE_EDGE* exclude, SPOINT* out)
{
    SRECT r;
    RectSetPoint(p, &r);
    RectInset(-maxDist, &r);
    SHAPE_EDGE* found = nullptr;
    SPOINT bestPt = {0, 0};
    if (!CleanNearestIndexed(shape, p, r, maxDist, exclude, &found, &bestPt))
        found = CleanNearestWalk(shape, p, r, maxDist, exclude, &bestPt);
    if (found && out) {
        *out = bestPt;
        PointShift(out, -shapeUnitShift);
    }
    return found;
}

int ShapeCleanUp(SHAPE* shape, SCOORD minLength, SCOORD snapDist, SCOORD joinTol, const SRECT* rect)
{
    std::vector<SHAPE_VERTEX*> vertices;
    {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 1, rect);
        while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
            vertices.push_back(v);
    }
    // Repairs add and remove edges but free no vertex, so the vertices
    // collected stay valid.
    for (SHAPE_VERTEX* v : vertices) {
        SHAPE_EDGE_HALF* h = v->halves;
        if (!h)
            continue;
        int err = 0;
        if (!h->next)
            err = CleanDanglingEnd(shape, v, h, minLength, snapDist);
        else if (!h->next->next)
            err = CleanJoinPair(shape, h, h->next, joinTol);
        if (err != 0)
            return err;
    }
    return 0;
}

namespace {

bool fillPassOverPlaced = true;

// The fill pass at one contour: the contour takes the fill of the face it
// bounds (its own when it encloses a fill, else the fill of the contour it
// lies in, `parent`, or none at the top), and so do the half-edges of its
// loop when it had none or another.
void FillPassContour(SHAPE* shape, SHAPE_CONTOUR* c, const SHAPE_CONTOUR* parent)
{
    // A loop just made whose half-edges all hold the fill it is given is left
    // as it is.
    const bool oneFill = (c->flags & shapeContourOneFillLoop) != 0;
    c->flags &= static_cast<uint16_t>(~shapeContourOneFillLoop);
    uint16_t target = (c->flags & SHAPE_CONTOUR::contourEnclosesFill) ? c->fill : parent ? parent->fill : 0;
    if (!(c->flags & SHAPE_CONTOUR::contourFillAssigned) || c->fill != target) {
        const bool holds = oneFill && c->fill == target;
        c->fill = target;
        c->flags |= SHAPE_CONTOUR::contourFillAssigned;
        if (holds)
            return;
        SHAPE_EDGE_HALF* start = c->firstHalf;
        SHAPE_EDGE_HALF* h = start;
        int32_t guard = c->nHalves;
        do {
            if (h->fill != target) {
                ShapeEdgeChange(shape, HalfEdge(h));
                h->fill = target;
            }
            SHAPE_EDGE_HALF* partner = HalfPartner(h);
            h = partner->vertex ? (partner->next ? partner->next : partner->vertex->halves) : nullptr;
        } while (h && h != start && --guard > 0);
    }
}

// After a pass every contour holds the fill of the face it bounds, and only
// a contour placed since (made, moved or raised) and those below it can
// need another: the pass over those alone. A shape keeping undo records
// takes the whole walk, whose order of changed edges the records follow.
// False when it did not run.
bool FillPassOverPlaced(SHAPE* shape)
{
    if (!fillPassOverPlaced || shape->undo || !shape->fillQueue)
        return false;
    ShapeBuildContours(shape);   // as the walk's start does
    std::vector<SHAPE_CONTOUR*> placed;
    if (!ShapeFillQueueTake(shape, &placed))
        return false;
    struct At {
        SHAPE_CONTOUR* c;
        const SHAPE_CONTOUR* parent;
    };
    std::vector<At> stack;
    const int64_t most = 2 * int64_t{shape->nEdges} + 1;
    int64_t met = 0;
    for (SHAPE_CONTOUR* top : placed) {
        stack.push_back({top, top->above});
        while (!stack.empty()) {
            const At at = stack.back();
            stack.pop_back();
            if (++met > most)
                return true;   // a damaged tree, as the walk's bound
            FillPassContour(shape, at.c, at.parent);
            for (SHAPE_CONTOUR* k = at.c->children; k; k = k->next)
                stack.push_back({k, at.c});
        }
    }
    return true;
}

} // namespace

void ShapeSimplifySetFillPassOverPlaced(bool on)
{
    fillPassOverPlaced = on;
}

void ShapeSimplify(SHAPE* shape)
{
    ShapeMergeSelf(shape);
    if (!RectIsEmpty(&shape->changedRect)) {
        ShapeBuildContoursMarkingOneFill(shape);
        ShapeBuildContoursMarkingOneFill(shape);
        if (!FillPassOverPlaced(shape)) {
            SHAPE_CONTOUR_ITER iter;
            ShapeContourIterInit(&iter, shape);
            while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter))
                FillPassContour(shape, c, iter.parent);
        }
        if (fillPassOverPlaced)
            ShapeFillQueueStart(shape);
        else
            ShapeFillQueueDrop(shape);
        SRECT changed = shape->changedRect;
        ShapeRemoveMeaningless(shape, &changed);
        ShapeCleanUp(shape, 1280, 1280, 1280, &changed);
        ShapeSortVerticies(shape);
        RectSetEmpty(&shape->changedRect);
        if (shape->bezierList)
            shape->bezierList->InvalidateCurveList(0);
    }
    ShapeFreeEmptyVertices(shape);
    QTreeSimplify(&shape->qtree);
    CheckShapeMultipleJoin(shape);
}

// ---------------------------------------------------------------------------
// Join flags. Edges without a stroke are passed over wherever they lie in
// the tree, so the flags do not depend on the order of the edges.

namespace {

SCOORD JoinLineWidth(SHAPE* shape, uint16_t line)
{
    uint16_t index = line & styleIndexMask;
    if (index == 0 || index > shape->nLines)
        return 0;
    SHAPE_LINE rec;
    ShapeGetLine(shape, index, &rec);
    return rec.thickness;
}

bool JoinNear(const SPOINT& a, const SPOINT& b, SCOORD w)
{
    return std::llabs(int64_t{a.x} - b.x) <= w && std::llabs(int64_t{a.y} - b.y) <= w;
}

} // namespace

namespace {

// Join points are looked up through the edge index (when the shape has one)
// unless a test switches it off.
bool joinPointIndex = true;

SCOORD JoinWidestLine(SHAPE* shape)
{
    SCOORD widest = 0;
    for (uint16_t i = 0; i < shape->nLines; ++i)
        widest = std::max<SCOORD>(widest, shape->lines[i].thickness);
    return widest;
}

int JoinEndsNear(SHAPE* shape, const SHAPE_EDGE* e, const SPOINT& pt)
{
    if (e->line == 0)
        return 0;
    SCOORD w = JoinLineWidth(shape, e->line);
    return (JoinNear(e->curve.anchor1, pt, w) ? 1 : 0) + (JoinNear(e->curve.anchor2, pt, w) ? 1 : 0);
}

// Whether more than two stroke ends lie within their widths of pt. Only
// anchors within the widest stroke count, so the edges near that square
// are all that is looked at: those the edge index gives, or those of the
// quad-tree nodes meeting the square. Both leave the nodes' edge counts as
// the walk does.
bool JoinPointWithin(SHAPE* shape, const SPOINT* pt, SCOORD widest)
{
    SRECT r;
    RectSetPoint(pt, &r);
    RectInset(-widest, &r);
    QTREE* tree = &shape->qtree;
    if (joinPointIndex && tree->root && QTreeIndexed(tree)) {
        static std::vector<SRECT> boxes;
        static std::vector<void*> nearby;
        boxes.assign(1, r);
        nearby.clear();
        if (QTreeIndexQuery(tree, boxes, &nearby)) {
            int count = 0;
            for (void* item : nearby) {
                auto* e = static_cast<SHAPE_EDGE*>(item);
                if (e->link.back)
                    count += JoinEndsNear(shape, e, *pt);
            }
            CleanRecountWalked(tree, r);
            return count > 2;
        }
    }
    int count = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, tree, 0, &r);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        count += JoinEndsNear(shape, e, *pt);
    return count > 2;
}

} // namespace

void ShapeJoinPointSetIndex(bool on)
{
    joinPointIndex = on;
}

bool IsMultipleJoinPoint(SHAPE* shape, const SPOINT* pt)
{
    if (!shape)
        return false;
    return JoinPointWithin(shape, pt, JoinWidestLine(shape));
}

namespace {

// Whether the join check passes over a shape none of whose edges can carry
// join flags when no stroke has caps; a test switches it off.
bool joinSkipsUnflagged = true;

// What the join check's walk of every edge leaves in the tree when it
// changes no edge: each node holding edges has its count of edges recounted
// (as ShapeEdgeIterNext does at the head of a list), node by node.
void JoinRecountNodes(QTREE_NODE* node)
{
    if (node->list[0]) {
        node->edgeCount = CleanListLength(node);
        QTreeNoteRecount();
    }
    for (QTREE_NODE* c : node->child) {
        if (c)
            JoinRecountNodes(c);
    }
}

} // namespace

void ShapeJoinSetSkipsUnflagged(bool on)
{
    joinSkipsUnflagged = on;
}

void CheckShapeMultipleJoin(SHAPE* shape)
{
    if (!shape)
        return;
    bool anyCap = false;
    for (uint16_t i = 0; i < shape->nLines; ++i) {
        if (shape->lines[i].capType != 1)
            anyCap = true;
    }
    // Without caps the walk below only clears flags. When no edge can hold
    // one, it would change nothing but the nodes' counts, and those need no
    // visit to the edges.
    if (!anyCap && joinSkipsUnflagged && !(shape->flags & SHAPE::shapeMayHoldJoinFlags)) {
        if (shape->qtree.root)
            JoinRecountNodes(shape->qtree.root);
        return;
    }
    // One walk clears the flags of every edge (and keeps the edges when
    // some stroke has caps) before any is set again.
    std::vector<SHAPE_EDGE*> edges;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    constexpr uint8_t joinFlags = SHAPE_EDGE::joinStart | SHAPE_EDGE::joinEnd;
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (e->curve.userFlags & joinFlags)   // (edges without the flags are only read)
            e->curve.userFlags &= static_cast<uint8_t>(~joinFlags);
        if (anyCap)
            edges.push_back(e);
    }
    shape->flags &= static_cast<uint16_t>(~SHAPE::shapeMayHoldJoinFlags);
    if (!anyCap)
        return;
    const SCOORD widest = JoinWidestLine(shape);
    for (SHAPE_EDGE* e : edges) {
        uint16_t index = e->line & styleIndexMask;
        if (index == 0 || index > shape->nLines || shape->lines[index - 1].capType == 1)
            continue;
        if (!(e->curve.userFlags & SHAPE_EDGE::joinStart) && JoinPointWithin(shape, &e->curve.anchor1, widest)) {
            e->curve.userFlags |= SHAPE_EDGE::joinStart;
            shape->flags |= SHAPE::shapeMayHoldJoinFlags;
        }
        if (!(e->curve.userFlags & SHAPE_EDGE::joinEnd) && JoinPointWithin(shape, &e->curve.anchor2, widest)) {
            e->curve.userFlags |= SHAPE_EDGE::joinEnd;
            shape->flags |= SHAPE::shapeMayHoldJoinFlags;
        }
    }
}
