/*
 * Works out how strokes meet at their ends and does edge work that finishes in the merge code. The
 * join-cap and contour-copy walks step from a half-edge to the next one in the ring at its far
 * vertex and mark progress with stamps from the shared shapeTime counter, so a walk needs a fresh
 * stamp before it starts. The miter walk uses scratch bits in the edges' userFlags instead and
 * clears them first. Splitting, copying and moving back share one order: an edge gets its curve
 * and styles while outside the shape and is merged in afterwards.
 */
#include "Geometry/ShapeJoin.h"
#include "Geometry/ChangeClock.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeVertices_p.h"
#include "Geometry/Spin.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The pointers are gathered before the caller starts work, so a loop such as those of
// ResetupOriginalShape can free or detach edges without disturbing a running quadtree iterator.
std::vector<SHAPE_EDGE*> JoinEdges(SHAPE* shape)
{
    std::vector<SHAPE_EDGE*> edges;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        edges.push_back(e);
    return edges;
}

// The line style of an index, with the given empty record for 0, an index
// beyond the table or one that carries only the selection bit.
void JoinLineOf(SHAPE* shape, uint16_t word, SHAPE_LINE* out)
{
    uint16_t index = word & styleIndexMask;
    // Indices count from one, so an index equal to nLines still names the last style.
    if (index == 0 || index > shape->nLines)
        ShapeEmptyLine(out);
    else
        ShapeGetLine(shape, index, out);
}

// Coordinates of the miter arithmetic are held within +-(2^31 - 1): a
// damaged shape may bring points near the 32-bit ends, and the crossing of
// two nearly parallel lines may lie arbitrarily far away.
SCOORD JoinCoord(int64_t v)
{
    // INT32_MIN is left out of the range so that a clamped difference can be negated, as
    // JoinOffset and CalculateMiterLimit do, without overflow.
    return static_cast<SCOORD>(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX));
}

SCOORD JoinCoord(float v)
{
    // NaN and out-of-range values are dealt with before the cast, because converting them to an
    // integer is undefined. The bound is written as 2147483648.0f since a float cannot hold
    // INT32_MAX exactly; infinities end at the limits too.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return -INT32_MAX;
    return JoinCoord(static_cast<int64_t>(v));
}

SPOINT JoinDiff(const SPOINT& p, const SPOINT& q)
{
    // The subtraction is done in 64 bits, as two 32-bit coordinates of opposite sign can differ by
    // more than 32 bits hold.
    return SPOINT{JoinCoord(int64_t{p.x} - q.x), JoinCoord(int64_t{p.y} - q.y)};
}

SPOINT JoinSum(const SPOINT& p, const SPOINT& q)
{
    return SPOINT{JoinCoord(int64_t{p.x} + q.x), JoinCoord(int64_t{p.y} + q.y)};
}

SFIXED JoinAngle(const SPOINT* v)
{
    SPOINT origin = {0, 0};
    SFIXED a = PointAngle(v, &origin);
    // Negative angles are brought up by a full turn in 16.16 degrees, so -90 becomes 270 and
    // JoinOffset can compare two angles by their plain difference.
    if (a < 0)
        a += 360 << 16;
    return a;
}

// The offset of width h from p, perpendicular to d and turned away from the
// direction `away`; false when d is zero.
bool JoinOffset(const SPOINT* p, const SPOINT& d, const SPOINT& away, SCOORD h, SPOINT* out)
{
    SPOINT w = {-d.y, d.x};
    if (w.x == 0 && w.y == 0)
        return false;
    PointNormalize(&w, h);
    // More than 90 and less than 270 degrees apart means that w points against `away`, so it is
    // turned round. Angles of 350 and 10 differ by 340 and are kept, being really 20 apart. At
    // exactly 90 the side stays as computed.
    int64_t diff = std::llabs(int64_t{JoinAngle(&w)} - JoinAngle(&away));
    if (diff > (int64_t{90} << 16) && diff < (int64_t{270} << 16)) {
        w.x = -w.x;
        w.y = -w.y;
    }
    *out = JoinSum(*p, w);
    return true;
}

// The crossing of the line through o1 along u with the line through o2
// along v, in single precision, each coordinate truncated toward zero.
bool JoinCross(const SPOINT& o1, const SPOINT& u, const SPOINT& o2, const SPOINT& v, SPOINT* x)
{
    if (u.x == 0 && v.x == 0)
        return false;
    // The lines are handled as slopes. A vertical line has none, so its slope is set to 0 here and
    // the two branches below take its x directly.
    float su = u.x != 0 ? static_cast<float>(u.y) / static_cast<float>(u.x) : 0.0f;
    float sv = v.x != 0 ? static_cast<float>(v.y) / static_cast<float>(v.x) : 0.0f;
    if (u.x == 0) {
        x->x = o1.x;
        x->y = JoinCoord(static_cast<float>(o2.y) + static_cast<float>(int64_t{o1.x} - o2.x) * sv);
        return true;
    }
    if (v.x == 0) {
        x->x = o2.x;
        x->y = JoinCoord(static_cast<float>(o1.y) + su * static_cast<float>(int64_t{o2.x} - o1.x));
        return true;
    }
    if (su == sv)
        return false;
    // Both lines are written as y = o.y + (x - o.x) * slope and solved for x. With o1 (0,10), u
    // (1,0), o2 (20,0) and v (1,1) this gives (0 + 0 - 20 - 10) / (0 - 1) = 30, and y follows as
    // 10.
    float fx = (static_cast<float>(o2.y) + static_cast<float>(o1.x) * su - static_cast<float>(o2.x) * sv -
                static_cast<float>(o1.y)) /
               (su - sv);
    x->x = JoinCoord(fx);
    x->y = JoinCoord(static_cast<float>(o1.y) + static_cast<float>(int64_t{x->x} - o1.x) * su);
    return true;
}

// The curve of an edge in twips, mapped by m when given.
CURVE JoinTwipCurve(const SHAPE_EDGE* edge, const MATRIX* m)
{
    CURVE c;
    // The curve goes to twips before the matrix is applied, so m must map twips, the unit of the
    // bounds and of the stroke widths.
    CurveShift(&edge->curve, -shapeUnitShift, &c);
    if (m) {
        MatrixTransformPoint(m, &c.anchor1, &c.anchor1);
        MatrixTransformPoint(m, &c.control, &c.control);
        MatrixTransformPoint(m, &c.anchor2, &c.anchor2);
    }
    return c;
}

} // namespace

// ---------------------------------------------------------------------------
// Multiple join points.

bool HasMultipleJoinPoint(SHAPE* shape)
{
    if (!shape)
        return false;
    for (SHAPE_EDGE* e : JoinEdges(shape)) {
        if (e->curve.userFlags & (SHAPE_EDGE::joinStart | SHAPE_EDGE::joinEnd))
            return true;
    }
    return false;
}

namespace {

// The derived style of a segment with its start and end flags; 0 and err
// set when the table cannot take it.
uint16_t JoinDerivedLine(SHAPE* shape, uint16_t word, bool startFlag, bool endFlag, int* err)
{
    SHAPE_LINE line;
    uint16_t index = word & styleIndexMask;
    if (index == 0 || index > shape->nLines) {
        ShapeEmptyLine(&line);
        // A word without a valid style gets a record of its own. The value 768 leaves bits 14 and
        // 15 clear for the flags added below.
        line.capType = 1;
        line.joinType = 1;
        line.miterLimit = 768;
    } else {
        ShapeGetLine(shape, index, &line);
    }
    if (startFlag)
        line.miterLimit |= miterJoinStartCap;
    if (endFlag)
        line.miterLimit |= miterJoinEndCap;
    *err = 0;
    uint16_t found = ShapeFindLine(shape, &line, err);
    // Index 0 without an error code is turned into an error, so the caller can rely on err alone.
    if (found == 0 && *err == 0)
        *err = memFullErr;
    return found;
}

// Two half-edges match when the fills on the same side of the direction of travel agree, hence the
// comparison of partner with partner. The whole line words are compared, so a selected and an
// unselected edge do not match.
bool JoinSameStyles(SHAPE_EDGE_HALF* a, SHAPE_EDGE_HALF* b)
{
    SHAPE_EDGE* ea = HalfEdge(a);
    SHAPE_EDGE* eb = HalfEdge(b);
    return ea->line == eb->line && a->fill == b->fill && HalfPartner(a)->fill == HalfPartner(b)->fill;
}

} // namespace

int AddMultipleJoinCap(SHAPE* shape)
{
    if (!shape)
        return 0;
    // Two stamps are taken at once: `seen` marks half-edges met on the way back to a chain start,
    // `done` those already cut into segments. A half that is only `seen` can still be taken by the
    // forward walk.
    int32_t done = shapeTime += 2;
    int32_t seen = done - 1;
    for (SHAPE_EDGE* e : JoinEdges(shape)) {
        // Testing one half is enough, since the forward walk stamps both halves of an edge
        // together.
        if (e->half[0].visit == done)
            continue;

        // The chain start: walk back while the edge before has the same styles.
        SHAPE_EDGE_HALF* start = &e->half[0];
        start->visit = seen;
        for (;;) {
            // This is the forward step reversed: the partner of the previous ring member arrives
            // at the vertex where `start` leaves. A ring holding only `start` is a free end, and
            // meeting a stamped half ends the walk on a closed loop.
            SHAPE_EDGE_HALF* ringPrev = ShapeEdgeHalfPrev(start);
            if (!ringPrev || ringPrev == start)
                break;
            SHAPE_EDGE_HALF* before = HalfPartner(ringPrev);
            if (before->visit == seen || before->visit == done || !JoinSameStyles(before, start))
                break;
            before->visit = seen;
            start = before;
        }

        // Walk forward, cutting the chain into segments.
        SHAPE_EDGE* segFirst = nullptr;
        uint16_t segLine = 0;
        bool segStart = false;
        bool segEnd = false;
        bool prevEndFlag = false;
        auto finish = [&]() -> int {
            // Segments without a flagged end keep their style, so the line table grows only for
            // those that need a derived one.
            if (!segFirst || (!segStart && !segEnd))
                return 0;
            int err = 0;
            uint16_t index = JoinDerivedLine(shape, segLine, segStart, segEnd, &err);
            if (err != 0)
                return err;
            ShapeEdgeChange(shape, segFirst);
            // JoinDerivedLine returns a bare index, so the edge's selection bit is carried over by
            // hand.
            segFirst->line = static_cast<uint16_t>((segFirst->line & styleSelectBit) | index);
            return 0;
        };
        for (SHAPE_EDGE_HALF* h = start; h;) {
            SHAPE_EDGE_HALF* twin = HalfPartner(h);
            h->visit = done;
            twin->visit = done;
            SHAPE_EDGE* edge = HalfEdge(h);
            CURVE c;
            HalfDirectedCurve(h, &c);
            // The second half runs against the stored curve, so for it the start and end flags
            // change places.
            bool reversed = (h->flags & SHAPE_EDGE_HALF::halfOne) != 0;
            uint8_t flags = edge->curve.userFlags;
            bool startFlag = (flags & (reversed ? SHAPE_EDGE::joinEnd : SHAPE_EDGE::joinStart)) != 0;
            bool endFlag = (flags & (reversed ? SHAPE_EDGE::joinStart : SHAPE_EDGE::joinEnd)) != 0;
            // A segment ends after an edge flagged at its end or where the line word changes. For
            // edges A, B and C of one style with only B's end flagged, the segments are A-B and C,
            // and A receives the style with bit 15 set.
            if (!segFirst || prevEndFlag || edge->line != segLine) {
                if (int err = finish())
                    return err;
                segFirst = edge;
                segLine = edge->line;
                segStart = startFlag;
            }
            segEnd = endFlag;
            prevEndFlag = endFlag;

            SHAPE_EDGE_HALF* next = nullptr;
            if (twin->vertex) {
                next = twin->next ? twin->next : twin->vertex->halves;
                // When the ring's next half is already done, any other half at the vertex not yet
                // done continues the walk; if there is none, the walk ends.
                if (next->visit == done) {
                    next = nullptr;
                    for (SHAPE_EDGE_HALF* r = twin->vertex->halves; r; r = r->next) {
                        if (r->visit != done) {
                            next = r;
                            break;
                        }
                    }
                }
            }
            h = next;
        }
        // The last segment has no following edge to close it, so it is closed here.
        if (int err = finish())
            return err;
        Spin();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Miter bounds.

void CalculateMiterLimit(SRECT* bounds, const SPOINT* p, const SPOINT* a, const SPOINT* b, const SHAPE_LINE* line)
{
    SCOORD h = line->thickness / 2;
    // Both directions run from the neighbouring point towards p, so the offsets below fall on the
    // outer side of the corner. If a or b equals p there is no direction and no corner is added.
    SPOINT u = JoinDiff(*p, *a);
    SPOINT v = JoinDiff(*p, *b);
    SPOINT o1, o2;
    if (!JoinOffset(p, u, v, h, &o1))
        return;
    if (!JoinOffset(p, v, u, h, &o2))
        return;
    SPOINT x;
    if (!JoinCross(o1, u, o2, v, &x))
        return;
    // The limit counts in 256ths of half the width: 768 with a thickness of 20 gives 30 twips. For
    // p (0,0), a (-100,0) and b (0,-100) the offsets are (0,10) and (10,0), the tip is (10,10),
    // and its distance of about 14.1 is within the limit.
    float limit = static_cast<float>(line->miterLimit) * static_cast<float>(line->thickness) / 512.0f;
    float dx = static_cast<float>(int64_t{x.x} - p->x);
    float dy = static_cast<float>(int64_t{x.y} - p->y);
    if (std::sqrt(dx * dx + dy * dy) <= limit) {
        RectUnionPoint(&x, bounds);
        return;
    }
    // The miter is cut at the limit, perpendicular to its direction.
    SPOINT d = JoinDiff(x, *p);
    PointNormalize(&d, static_cast<SCOORD>(limit));
    SPOINT q = JoinSum(*p, d);
    SPOINT cut = {-d.y, d.x};
    SPOINT c;
    // The cut line meets the two outer stroke sides in the two corners of the shortened miter, and
    // both are added.
    if (JoinCross(q, cut, o1, u, &c))
        RectUnionPoint(&c, bounds);
    if (JoinCross(q, cut, o2, v, &c))
        RectUnionPoint(&c, bounds);
}

void CalculateCurveMiter(const SPOINT* p, const SPOINT* a, SHAPE_EDGE* other, const CURVE* otherCurve, SRECT* bounds,
                         const SHAPE_LINE* line)
{
    SPOINT b = otherCurve->control;
    // The scratch bit lets an end of `other` take part in one corner only; ShapeGetMiterBound must
    // have cleared it beforehand. Ends count as meeting only when the mapped points are exactly
    // equal.
    if (!(other->curve.userFlags & SHAPE_EDGE::joinScratch1) && otherCurve->anchor1 == *p) {
        other->curve.userFlags |= SHAPE_EDGE::joinScratch1;
        // A control point lying on p gives no direction, so the far anchor is used instead.
        if (otherCurve->control == *p)
            b = otherCurve->anchor2;
        CalculateMiterLimit(bounds, p, a, &b, line);
    }
    if (!(other->curve.userFlags & SHAPE_EDGE::joinScratch2) && otherCurve->anchor2 == *p) {
        other->curve.userFlags |= SHAPE_EDGE::joinScratch2;
        if (b == *p)
            b = otherCurve->anchor1;
        CalculateMiterLimit(bounds, p, a, &b, line);
    }
}

void ShapeGetMiterBound(SHAPE* shape, const MATRIX* m, SRECT* bounds, const MATRIX* thicknessMatrix)
{
    if (!shape || !bounds)
        return;
    // Join type 0 is the miter. If no style in the table is both mitered and wider than 0, the
    // pairwise walk is avoided.
    bool anyMiter = false;
    for (uint16_t i = 0; i < shape->nLines; ++i) {
        if (shape->lines[i].thickness > 0 && shape->lines[i].joinType == 0)
            anyMiter = true;
    }
    if (!anyMiter)
        return;
    std::vector<SHAPE_EDGE*> edges = JoinEdges(shape);
    // The bits outlive a call in userFlags, so marks left from an earlier walk would suppress
    // corners if they stayed.
    for (SHAPE_EDGE* e : edges)
        e->curve.userFlags &= static_cast<uint8_t>(~(SHAPE_EDGE::joinScratch1 | SHAPE_EDGE::joinScratch2));
    for (size_t i = 0; i < edges.size(); ++i) {
        SHAPE_EDGE* e = edges[i];
        SHAPE_LINE style;
        JoinLineOf(shape, e->line, &style);
        SCOORD w = thicknessMatrix ? GetLineThickness(thicknessMatrix, &style) : style.thickness;
        if (w < 1 || style.joinType != 0)
            continue;
        // The scaled width replaces the style's own, so that both the half width and the miter
        // limit are computed from it.
        style.thickness = static_cast<int16_t>(w);
        e->curve.userFlags |= SHAPE_EDGE::joinScratch1 | SHAPE_EDGE::joinScratch2;
        CURVE c = JoinTwipCurve(e, m);
        // An end flagged as a multiple join point gets no miter.
        bool useStart = !(e->curve.userFlags & SHAPE_EDGE::joinStart);
        bool useEnd = !(e->curve.userFlags & SHAPE_EDGE::joinEnd);
        SPOINT aStart = c.control == c.anchor1 ? c.anchor2 : c.control;
        SPOINT aEnd = c.control == c.anchor2 ? c.anchor1 : c.control;
        // Starting behind i meets each pair once. When edges 0, 1 and 2 share a point, 0 pairs
        // with 1 and with 2.
        for (size_t j = i + 1; j < edges.size(); ++j) {
            SHAPE_EDGE* other = edges[j];
            if (other->line != e->line)
                continue;
            CURVE oc = JoinTwipCurve(other, m);
            if (useStart)
                CalculateCurveMiter(&c.anchor1, &aStart, other, &oc, bounds, &style);
            if (useEnd)
                CalculateCurveMiter(&c.anchor2, &aEnd, other, &oc, bounds, &style);
        }
    }
}

// ---------------------------------------------------------------------------
// Contour copy.

int DoShapeCopyOneContour(SHAPE_CONTOUR* contour, SHAPE* target, int32_t stamp)
{
    SHAPE* from = contour->shape;
    for (SHAPE_EDGE_HALF* h = contour->firstHalf; h && h->visit != stamp;) {
        h->visit = stamp;
        SHAPE_EDGE_HALF* twin = HalfPartner(h);
        // A stamped partner means that the edge was already copied from its other side, either in
        // this loop or in another contour copied under the same stamp.
        if (twin->visit != stamp) {
            SHAPE_EDGE* source = HalfEdge(h);
            SHAPE_EDGE* copy = nullptr;
            if (int err = ShapeEdgeCreate(&source->curve, &copy))
                return err;
            ShapeEdgeCopyStyleDiffShape(from, source, target, copy);
            // Until the merge succeeds the copy belongs to no shape, so it is freed here on
            // failure.
            if (int err = ShapeMergeSplitEdge(target, copy)) {
                ShapeEdgePool().Free(copy);
                return err;
            }
        }
        if (!twin->vertex)
            break;
        h = twin->next ? twin->next : twin->vertex->halves;
    }
    return 0;
}

int DoShapeCopyContour(SHAPE_CONTOUR* first, SHAPE* target, int32_t stamp)
{
    for (SHAPE_CONTOUR* c = first; c; c = c->next) {
        if (int err = DoShapeCopyOneContour(c, target, stamp))
            return err;
        if (int err = DoShapeCopyContour(c->children, target, stamp))
            return err;
    }
    return 0;
}

int ShapeCopyContour(SHAPE_CONTOUR* contour, SHAPE* target)
{
    // One fresh stamp serves the whole nest; a new one per contour would copy an edge shared by
    // two of them twice.
    int32_t stamp = ++shapeTime;
    // The contour is copied on its own first because DoShapeCopyContour also follows `next` and
    // would take in its siblings.
    if (int err = DoShapeCopyOneContour(contour, target, stamp))
        return err;
    return DoShapeCopyContour(contour->children, target, stamp);
}

// ---------------------------------------------------------------------------
// Edge split.

int ShapeEdgeSplit(SHAPE* shape, SHAPE_EDGE* edge, SFIXED t)
{
    // 0 and 65536 are the curve's ends, and dividing there would leave one part without length.
    if (t < 1 || t > 65535)
        return 0;
    CURVE first, second;
    CurveDivide(&edge->curve, t, &first, &second);
    // The second edge is made first, so that running out of edges leaves
    // the shape as it was.
    auto* added = static_cast<SHAPE_EDGE*>(ShapeEdgePool().Alloc());
    if (!added)
        return memFullErr;
    *added = SHAPE_EDGE{};
    // The edge leaves the shape before its curve is overwritten, and both parts then enter through
    // the normal merge.
    ShapeEdgeRemove(shape, edge);
    edge->curve = first;
    added->curve = second;
    // The walks tell the two halves apart by halfOne, so an edge built by hand must carry it on
    // half[1].
    added->half[0].flags = 0;
    added->half[1].flags = SHAPE_EDGE_HALF::halfOne;
    added->line = edge->line;
    added->half[0].fill = edge->half[0].fill;
    added->half[1].fill = edge->half[1].fill;
    added->half[0].area = edge->half[0].area;
    added->half[1].area = edge->half[1].area;
    added->flags = static_cast<uint16_t>(edge->flags & SHAPE_EDGE::edgeStyleBit);
    int err = ShapeMergeEdge(shape, edge, 0, 3);
    if (err != 0) {
        ShapeEdgePool().Free(added);
        return err;
    }
    return ShapeMergeEdge(shape, added, 0, 3);
}

// ---------------------------------------------------------------------------
// Cubic curve list seen by the change hook.

void SaveOriginalCurveList(SHAPE* shape, CBezierCurveList* list)
{
    if (!shape)
        return;
    // `list` is only lent for the duration of the hook. The shape's own pointer is kept here and
    // put back before returning, so neither list changes owner.
    CBezierCurveList* own = shape->bezierList;
    shape->flags &= static_cast<uint16_t>(~SHAPE::shapeChangeNotified);
    shape->bezierList = list;
    if (shape->changeProc)
        shape->changeProc(shape->changeContext);
    shape->flags |= SHAPE::shapeChangeNotified;
    ShapeDropSelectionAnswer(shape);
    shape->bezierList = own;
    changeclock::Tick();
}

// ---------------------------------------------------------------------------
// Moving a saved shape's edges back.

int ResetupOriginalShape(SHAPE* shape, SHAPE* saved)
{
    // With one shape given twice, the loop below would free the very edges that are to be moved.
    if (!shape || !saved || shape == saved)
        return 0;
    for (SHAPE_EDGE* e : JoinEdges(shape))
        ShapeEdgeFree(shape, e);
    ShapeFreeEmptyVertices(shape);

    // The contours go first, since the half-edges about to move still point to them.
    ShapeContourFreeAll(saved);
    int result = 0;
    for (SHAPE_EDGE* e : JoinEdges(saved)) {
        ShapeEdgeRemove(saved, e);
        for (SHAPE_EDGE_HALF& h : e->half) {
            // These links lead into structures of `saved` and must not travel into the other
            // shape.
            h.contour = nullptr;
            h.area = nullptr;
            h.holeLink = nullptr;
        }
        // The edge is both source and destination, so its style indices are rewritten in place
        // from saved's tables to those of the shape.
        ShapeEdgeCopyStyleDiffShape(saved, e, shape, e);
        // An edge that fails here belongs to neither shape and is freed. The first error is kept
        // for the result while the remaining edges still move.
        if (int err = ShapeMergeSplitEdge(shape, e)) {
            ShapeEdgePool().Free(e);
            if (result == 0)
                result = err;
        }
    }
    ShapeFreeEmptyVertices(saved);
    return result;
}
