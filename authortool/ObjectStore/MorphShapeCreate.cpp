// Filling a shape tween from two keyframe shape objects: the working
// shapes, the pairing, and the clean-up of the paired segments.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/PathFit.h"
#include "Geometry/PathRecognize.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/MorphShapeMatch.h"
#include "ObjectStore/PicShape.h"

namespace {

bool SamePoint(const SPOINT& a, const SPOINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// The differences are formed in 64 bits and clamped, so that points far apart cannot overflow the
// SCOORD fields handed to PointLength.
int64_t Distance(const SPOINT& a, const SPOINT& b)
{
    SPOINT d{static_cast<SCOORD>(std::clamp<int64_t>(int64_t{b.x} - a.x, -0x7FFFFFFF, 0x7FFFFFFF)),
             static_cast<SCOORD>(std::clamp<int64_t>(int64_t{b.y} - a.y, -0x7FFFFFFF, 0x7FFFFFFF))};
    return PointLength(&d);
}

// A drawing object or group of drawing objects among a shape's children.
bool IsDrawingObject(CPicObj* child)
{
    return child->IsFloater() || child->GetObjectBits() != 0 || child->GetMultiPicObj();
}

// A working shape: the object's own, or one made for the tween (freed here).
class WorkingShape
{
public:
    ~WorkingShape()
    {
        if (m_owned) {
            ShapeFree(m_owned);
            delete m_owned;
        }
    }
    // The result is either the object's own shape or the one held here, so it must not be used
    // after this object is gone. If ShapeInit fails, the object's own shape is used and the
    // destructor still releases the allocation. Create calls this once for each instance.
    SHAPE* Prepare(CPicShape* object, bool construct, int level, bool optimise)
    {
        if (!object)
            return nullptr;
        if (!construct)
            return &object->shape;
        m_owned = new SHAPE;
        if (ShapeInit(m_owned, nullptr) != 0)
            return &object->shape;
        ConstructShape(object, m_owned);
        ShapeSimplify(m_owned);
        if (optimise)
            CPicMorphShape::OptimizeShape(level, m_owned);
        return m_owned;
    }

private:
    SHAPE* m_owned = nullptr;
};

} // namespace

// Merges the object's own shape and those of its direct drawing-object children into out, which
// must already be initialised. Children that are not CPicShape objects are passed over, and deeper
// levels are not visited.
SHAPE* ConstructShape(CPicShape* object, SHAPE* out)
{
    if (!object || !out)
        return out;
    ShapeMerge(&object->shape, out, 3);
    if (!object->GetFirstChild())
        return out;
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext()) {
        if (!child->IsKindOf(RUNTIME_CLASS(CPicShape)) || !IsDrawingObject(child))
            continue;
        auto* member = static_cast<CPicShape*>(child);
        // The child's matrix is applied to a copy, so the child's own shape keeps its coordinates
        // and arrives in the parent's space.
        SHAPE copy;
        if (ShapeInit(&copy, nullptr) != 0) {
            ShapeFree(&copy);
            continue;
        }
        ShapeMerge(&member->shape, &copy, 3);
        MATRIX m;
        member->GetMatrix(&m);
        if (!MatrixIsIdentity(&m))
            ShapeTransform(&copy, &m, true);
        ShapeSimplify(&copy);
        ShapeMerge(&copy, out, 3);
        ShapeFree(&copy);
    }
    ShapeSimplify(out);
    return out;
}

// Matches contours in one of four ways, tried in order: by hints, by groups, directly, or by the
// complex mapping. The segments they produce are then cleaned up by PostProcessCurveReduction. If
// either object is null the tween is left as it is.
void CPicMorphShape::Create(CPicShape* start, CPicShape* end, CObList* hintList, int32_t level)
{
    if (!start || !end)
        return;
    bool hintsBad = false;
    // Hints are checked only from level 1 up. When they fail the check, the pairing ignores them
    // and works on constructed, smoothed shapes instead of the objects' own.
    if (level >= 1)
        hintsBad = !AreHintsValid(&start->shape, &end->shape, hintList);
    ShapeBuildContours(&start->shape);
    ShapeBuildContours(&end->shape);

    // These must outlive the whole pairing: startShape and endShape point into them, and the
    // contour lists point at contours of those shapes.
    WorkingShape workStart, workEnd;
    startShape = workStart.Prepare(start, start->GetFirstChild() != nullptr || hintsBad, level, hintsBad);
    start->GetMatrix(&startMatrix);
    endShape = workEnd.Prepare(end, end->GetFirstChild() != nullptr || hintsBad, level, hintsBad);
    end->GetMatrix(&endMatrix);

    if (hintList && !hintList->IsEmpty() && !hintsBad) {
        MapShapeContoursToHints(hintList);
    } else if (IsMultiShapes(startShape) || IsMultiShapes(endShape)) {
        CContourSegmentList* a = CreateMultiShapeList(startShape);
        CContourSegmentList* b = CreateMultiShapeList(endShape);
        // A list is null when its shape has no contours; the pairing is then skipped, and deleting
        // the null pointer does nothing.
        if (a && b)
            MapMultiShapeContours(a, b);
        delete a;
        delete b;
    } else if (IsSimpleShapeMapping(startShape, endShape)) {
        MapSimpleShapeContours(startShape, endShape);
    } else {
        MapComplexShapeContours(startShape, endShape);
    }
    // The working shapes are freed when this function returns, so the members must not keep
    // pointing at them.
    startShape = nullptr;
    endShape = nullptr;
    PostProcessCurveReduction();
}

// Three passes whose order matters: segments without fill or stroke go first, then crowded curves
// are thinned, and last the filled segments are closed, so that thinning cannot touch the closing
// line.
void CPicMorphShape::PostProcessCurveReduction()
{
    // Segments that draw nothing.
    for (POSITION pos = segments.GetHeadPosition(); pos;) {
        // GetNext has already moved pos on when the element is removed, so the walk stays valid.
        const POSITION here = pos;
        auto* segment = static_cast<CMorphSegment*>(segments.GetNext(pos));
        if (!segment)
            continue;
        SHAPE_LINE a, b;
        GetLineStyle(segment->lineIndexStart, &a);
        GetLineStyle(segment->lineIndexEnd, &b);
        if (segment->fillIndexStart == -1 && segment->fillIndexEnd == -1 && a.thickness == 0 && b.thickness == 0) {
            segments.RemoveAt(here);
            delete segment;
        }
    }
    // Closely spaced curves: each side has a budget of 64 twips per segment.
    for (POSITION pos = segments.GetHeadPosition(); pos;) {
        auto* segment = static_cast<CMorphSegment*>(segments.GetNext(pos));
        if (!segment || segment->curves.IsEmpty())
            continue;
        // The budgets are spent over the whole segment and never refilled. Take anchors at 20, 40
        // and 60 from the kept one on both sides: 20 is under 64 and goes, leaving 44; 40 goes,
        // leaving 4; 60 stays and becomes the new reference.
        int64_t budgetStart = 64, budgetEnd = 64;
        POSITION c = segment->curves.GetHeadPosition();
        // The first curve is kept without a test, as the reference for those that follow.
        auto* kept = static_cast<CMorphCurve*>(segment->curves.GetNext(c));
        while (c) {
            const POSITION here = c;
            auto* curve = static_cast<CMorphCurve*>(segment->curves.GetNext(c));
            const bool last = c == nullptr;
            if (!curve)
                continue;
            const int64_t ds = kept ? Distance(kept->anchorStart, curve->anchorStart) : INT64_MAX;
            const int64_t de = kept ? Distance(kept->anchorEnd, curve->anchorEnd) : INT64_MAX;
            // Both sides must be close, because a curve is one object with a start and an end
            // form, and dropping it changes both. The last curve is kept whatever its distance, so
            // the segment still ends at the same anchors.
            if (!last && ds < budgetStart && de < budgetEnd) {
                segment->curves.RemoveAt(here);
                delete curve;
                budgetStart -= ds;
                budgetEnd -= de;
                if (budgetStart < 1)
                    budgetStart = 0;
                if (budgetEnd < 1)
                    budgetEnd = 0;
                continue;
            }
            kept = curve;
        }
    }
    // Filled segments end at their origins.
    for (POSITION pos = segments.GetHeadPosition(); pos;) {
        auto* segment = static_cast<CMorphSegment*>(segments.GetNext(pos));
        if (!segment || segment->curves.IsEmpty() || !segment->AnyFill())
            continue;
        const auto* last = static_cast<const CMorphCurve*>(segment->curves.GetTail());
        // A gap on one side alone is enough to add a line. The other side then gets a line of zero
        // length, which keeps start and end paired curve for curve.
        if (!last || (SamePoint(last->anchorStart, segment->originStart) &&
                      SamePoint(last->anchorEnd, segment->originEnd)))
            continue;
        CURVE a{}, b{};
        a.anchor1 = a.control = last->anchorStart;
        a.anchor2 = segment->originStart;
        a.isLine = 1;
        b.anchor1 = b.control = last->anchorEnd;
        b.anchor2 = segment->originEnd;
        b.isLine = 1;
        segment->AddCurve(&a, &b);
    }
}

// ---------------------------------------------------------------------------
// Smoothing a working shape

namespace {

int RingCount(const SHAPE_VERTEX* v)
{
    return v ? (v->flags & SHAPE_VERTEX::vertexCountMask) >> SHAPE_VERTEX::vertexCountShift : 0;
}

// The other half-edge leaving a vertex where exactly two edges meet.
SHAPE_EDGE_HALF* OtherHalf(SHAPE_VERTEX* v, SHAPE_EDGE_HALF* not_)
{
    if (RingCount(v) != 2)
        return nullptr;
    for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next)
        if (h != not_)
            return h;
    return nullptr;
}

// A chain of edges through two-edge vertices of one line style, as
// half-edges in walking order.
struct Chain
{
    std::vector<SHAPE_EDGE_HALF*> halves;
    bool loop = false;
};

// Starts at the seed's first half-edge and extends forward, then backward unless the chain has
// closed on itself. Extension ends at loose ends, junctions and changes of line style. The result
// always holds at least the seed, so front and back are valid.
Chain CollectChain(SHAPE* shape, SHAPE_EDGE* seed)
{
    Chain chain;
    const uint16_t line = seed->line & styleIndexMask;
    chain.halves.push_back(&seed->half[0]);
    // A walk cannot need more steps than the shape has edges, so the limit keeps both loops
    // finite.
    const int limit = shape->nEdges + 1;
    // Forward from the seed's end.
    for (int guard = 0; guard < limit; ++guard) {
        SHAPE_EDGE_HALF* last = chain.halves.back();
        // The partner of a half-edge leaves from the far vertex, so the other half-edge there is
        // the next one in walking order.
        SHAPE_EDGE_HALF* arrive = HalfPartner(last);
        SHAPE_EDGE_HALF* next = OtherHalf(arrive->vertex, arrive);
        if (!next)
            break;
        if (HalfEdge(next) == seed) {
            chain.loop = true;
            break;
        }
        if ((HalfEdge(next)->line & styleIndexMask) != line)
            break;
        chain.halves.push_back(next);
    }
    if (chain.loop)
        return chain;
    // Backward from the seed's start.
    for (int guard = 0; guard < limit; ++guard) {
        SHAPE_EDGE_HALF* first = chain.halves.front();
        SHAPE_EDGE_HALF* leave = OtherHalf(first->vertex, first);
        if (!leave)
            break;
        // leave points away from the chain; its partner runs towards the chain's start and so fits
        // the walking order.
        SHAPE_EDGE_HALF* previous = HalfPartner(leave);
        if (HalfEdge(previous) == HalfEdge(chain.halves.back()) || (HalfEdge(previous)->line & styleIndexMask) != line)
            break;
        chain.halves.insert(chain.halves.begin(), previous);
    }
    return chain;
}

// Starts a new iteration on every call, because OptimizeShape frees edges between calls and an
// iterator kept over that could point at a freed one.
SHAPE_EDGE* FirstSelectedEdge(SHAPE* shape)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        if (ShapeEdgeSelected(e))
            return e;
    return nullptr;
}

// Makes r a square about its centre when its sides differ by less than
// the tolerance.
void SnapSquare(SRECT* r, int tolerance)
{
    const int64_t w = int64_t{r->xmax} - r->xmin, h = int64_t{r->ymax} - r->ymin;
    if (std::llabs(w - h) >= tolerance)
        return;
    const int64_t side = (w + h) / 2;
    const int64_t cx = (int64_t{r->xmin} + r->xmax) / 2, cy = (int64_t{r->ymin} + r->ymax) / 2;
    r->xmin = static_cast<SCOORD>(cx - side / 2);
    r->xmax = static_cast<SCOORD>(r->xmin + side);
    r->ymin = static_cast<SCOORD>(cy - side / 2);
    r->ymax = static_cast<SCOORD>(r->ymin + side);
}

// The smoother path of a chain (twips), or false when none was made.
bool SmoothChain(PATH* old, bool closed, int level, int t, PATH* fresh)
{
    // The attempts run from the most regular form to the least: a template for closed chains, then
    // an arc, then general smoothing. fresh must be initialised by the caller, who also frees it,
    // whatever the result.
    POLYGON poly;
    if (PathFlatten(old, 2, (t * 100) / 4, nullptr, &poly) != 0 || poly.nPoints < 2)
        return false;
    if (closed) {
        SRECT r;
        const int kind = PolyFitTemplate(&poly, &r, 0x1004000, t);
        if (kind != templateNone) {
            SRECT bounds;
            RectSetEmpty(&bounds);
            for (int i = 0; i < poly.nPoints; ++i)
                RectUnionPoint(&poly.points[i], &bounds);
            const int smaller = static_cast<int>(std::min<int64_t>(int64_t{bounds.xmax} - bounds.xmin,
                                                                   int64_t{bounds.ymax} - bounds.ymin));
            SnapSquare(&r, ErrorCalcFunc(0x1004000, t, smaller));
            if (PathMakeTemplate(fresh, kind, &r) == 0 && fresh->nPoints > 0)
                return true;
            // Clears what the failed attempt may have left, so that the next one does not add to
            // it.
            PathFree(fresh);
        }
    }
    ARC_SPEC arc{};
    if (PolyFitArc(&poly, &arc, 0x1004000, t) && PathMakeArc(fresh, &arc) == 0 && fresh->nPoints > 0)
        return true;
    PathFree(fresh);
    const PATH_SMOOTH_INFO info{0x1004000,
                                static_cast<uint32_t>(level) * 0x170000u + 0x40FF00u,
                                0x100FF00,
                                0x1E0000,
                                0x2C00FF00u,
                                t * 100};
    PathSmooth(fresh, &info, t, t, &poly);
    return fresh->nPoints > 0;
}

} // namespace

// Replaces runs of selected edges by simpler paths, in up to three passes, and stops early when a
// pass has simplified nothing. Unselected edges do not start a chain, but one of the same line
// style can be drawn into it.
void CPicMorphShape::OptimizeShape(int level, SHAPE* shape)
{
    if (level < 1 || !shape)
        return;
    level = std::min(level, 64);
    // The tolerance grows with the level in whole steps: level 1 gives 5, level 32 gives 22 and
    // level 64 gives 40, the largest because of the cap above.
    const int t = (35 * level) / 64 + 5;
    for (int pass = 0; pass < 3; ++pass) {
        ShapeTrimLoose(shape, ErrorCalcFunc(static_cast<uint32_t>(level) * 0x200000u + 0x800FF00u, t, 0));
        ShapeSimplify(shape);
        bool changed = false;
        std::vector<SHAPE_EDGE*> made;
        // Each round frees the edges of its chain, and the new ones are held back in made until
        // the loop is over. Merging them at once could offer them as seeds again and keep the loop
        // running.
        while (SHAPE_EDGE* seed = FirstSelectedEdge(shape)) {
            const Chain chain = CollectChain(shape, seed);
            SHAPE_EDGE_HALF* first = chain.halves.front();
            SHAPE_EDGE_HALF* last = chain.halves.back();
            // The ends, line style and fills are copied now, since the edges they come from are
            // freed before the new ones are made.
            SPOINT from, to;
            HalfStartPoint(first, &from);
            HalfStartPoint(HalfPartner(last), &to);
            // A chain with two loose ends is also tried against the templates, so a nearly closed
            // outline can still become a regular form.
            const bool closed = chain.loop || (RingCount(first->vertex) == 1 && RingCount(HalfPartner(last)->vertex) == 1);
            const uint16_t line = HalfEdge(first)->line;
            const uint16_t fillSame = first->fill, fillOther = HalfPartner(first)->fill;
            PATH old;
            PathInit(&old);
            for (SHAPE_EDGE_HALF* h : chain.halves) {
                CURVE c;
                HalfDirectedCurve(h, &c);
                // Paths are smoothed in coarser units than shapes use. The shift back cannot
                // restore the lost low bits, which is why the ends are set from the saved points.
                CurveShift(&c, -shapeUnitShift);
                PathAddCurve(&old, &c, static_cast<int>(chain.halves.size()) * 2 + 2);
            }
            for (SHAPE_EDGE_HALF* h : chain.halves)
                ShapeEdgeFree(shape, HalfEdge(h));
            PATH fresh;
            PathInit(&fresh);
            PATH* use = &old;
            // The new path must have strictly fewer curves. With the same number the old path is
            // put back and does not count as a change.
            if (SmoothChain(&old, closed, level, t, &fresh) && PathNCurves(&fresh) < PathNCurves(&old)) {
                use = &fresh;
                changed = true;
            }
            PathShift(use, shapeUnitShift);
            if (!chain.loop && use->nPoints > 1) {
                // An open chain keeps its ends exactly.
                use->points[0].pt = from;
                use->points[use->nPoints - 1].pt = to;
            }
            PATH_STEPPER step;
            PathInitStepper(use, &step);
            CURVE c;
            while (PathStep(&step, &c)) {
                SHAPE_EDGE* edge = nullptr;
                if (ShapeEdgeCreate(&c, &edge) != 0 || !edge)
                    break;
                edge->line = line;
                // The path runs in walking order, so the two halves take their fills from the
                // first half-edge and its partner in that same order.
                edge->half[0].fill = fillSame;
                edge->half[1].fill = fillOther;
                made.push_back(edge);
            }
            PathFree(&fresh);
            PathFree(&old);
        }
        for (SHAPE_EDGE* edge : made)
            ShapeMergeEdge(shape, edge, 0, 3);
        ShapeSimplify(shape);
        if (!changed)
            break;
    }
}
