// Pairing two shapes contour by contour: valid contours, the direct
// pairing of simple shapes, contour lists and groups of overlapping
// contours paired left to right, and one contour against many.
#include <algorithm>

#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/MorphShapeMatch.h"

namespace {

// The loops below that count, group and pair contours skip one whose box is no larger than this in
// both directions, so specks do not take part in the matching.
constexpr int64_t kValidContourSize = 5000;   // shape units (about 19.5 twips)

// Shared by all pairing passes, so successive passes get different stamps whichever lists they
// work on.
int32_t s_passCounter = 1;

// Builds the contours on demand, so callers need not have done it. False covers both a null shape
// and a shape that ends up with no contours.
bool HasContours(SHAPE* shape)
{
    if (!shape)
        return false;
    ShapeBuildContours(shape);
    return shape->contours != nullptr;
}

// A return inside visit ends only the current contour; the walk itself cannot be stopped early.
// IsMultiShapes and CreateMultiShapeList use this to leave a contour once it has found a home.
template <typename Visit>
void ForEachValidContour(SHAPE* shape, Visit visit)
{
    if (!HasContours(shape))
        return;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = IterNextValidContour(&iter))
        visit(c);
}

SRECT GroupBounds(const CContourSegment* group)
{
    SRECT r;
    RectSetEmpty(&r);
    for (; group; group = group->next)
        RectUnion(&r, &group->contour->bounds, &r);
    return r;
}

// Joins the whole chain headed by from, and with it the duty to delete it. A chain that was an
// entry of a list must then leave that list's entries, or the list's destructor would delete it
// twice. to must not be null.
void AppendChain(CContourSegment* to, CContourSegment* from)
{
    while (to->next)
        to = to->next;
    to->next = from;
}

bool Closed(const SHAPE_CONTOUR* c)
{
    return (c->flags & SHAPE_CONTOUR::contourEnclosesFill) != 0;
}

} // namespace

// One long side is enough: a box of 60000 by 10 passes, 5001 by 5001 passes, 5000 by 5000 does
// not. The differences are taken in 64 bits because the span of two SCOORD values may not fit in
// one.
bool IsValidMorphContour(const SHAPE_CONTOUR* contour)
{
    if (!contour || RectIsEmpty(&contour->bounds))
        return false;
    const int64_t w = int64_t{contour->bounds.xmax} - contour->bounds.xmin;
    const int64_t h = int64_t{contour->bounds.ymax} - contour->bounds.ymin;
    return w > kValidContourSize || h > kValidContourSize;
}

SHAPE_CONTOUR* IterNextValidContour(SHAPE_CONTOUR_ITER* iter)
{
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(iter))
        if (IsValidMorphContour(c))
            return c;
    return nullptr;
}

// An entry counts as used when its usedStamp equals the stamp of the running pass. Drawing a new
// stamp therefore frees all entries at once, with no reset loop.
int32_t NextContourPassStamp()
{
    return s_passCounter++;
}

// ---------------------------------------------------------------------------
// Contour lists

CContourSegmentList::~CContourSegmentList()
{
    // Each entry heads a chain, so the nodes behind it are freed as well. The contours they point
    // to stay with the shape.
    for (CContourSegment* group : entries)
        while (group) {
            CContourSegment* next = group->next;
            delete group;
            group = next;
        }
}

// Gives each valid contour an entry of its own, in iterator order. CreateMultiShapeList instead
// chains overlapping contours behind one entry.
void CContourSegmentList::CreateFromShape()
{
    ForEachValidContour(shape, [&](SHAPE_CONTOUR* c) {
        auto* entry = new CContourSegment;
        entry->contour = c;
        entries.push_back(entry);
    });
}

// Counts entries, so a chain of overlapping contours counts once.
int CContourSegmentList::GetUnusedSegmentCount(int32_t stamp) const
{
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [&](const CContourSegment* e) { return e->usedStamp != stamp; }));
}

CContourSegment* CContourSegmentList::GetNextUnusedSegment(int32_t stamp) const
{
    for (CContourSegment* e : entries)
        if (e->usedStamp != stamp)
            return e;
    return nullptr;
}

// Only the head contour of a chain is looked at, and only its x is compared. On equal x the entry
// that comes first in the list wins, because the comparison is strict. Null means that the pass
// has used up all entries.
CContourSegment* CContourSegmentList::GetLeftTopRuleSegment(int32_t stamp) const
{
    CContourSegment* best = nullptr;
    SCOORD bestX = 0;
    for (CContourSegment* e : entries) {
        if (e->usedStamp == stamp)
            continue;
        SPOINT p;
        RectGetPoint(&e->contour->bounds, 0, &p);
        if (!best || p.x < bestX) {
            best = e;
            bestX = p.x;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Shape pairing

void CPicMorphShape::AppendContourSegment(CMorphSegment* segment, SHAPE* shapeA, SHAPE_CONTOUR* a, SHAPE* shapeB,
                                          SHAPE_CONTOUR* b)
{
    // The mapping functions may hand over null; nothing is added then and the caller's loop goes
    // on.
    if (!segment)
        return;
    // Gives -1 for a missing contour or one without a fill. The select bit is masked off first, so
    // a selected contour with style 0 still counts as unfilled.
    auto fillIndex = [&](SHAPE* shape, SHAPE_CONTOUR* c) {
        if (!shape || !c || (c->fill & ~styleSelectBit) == 0)
            return -1;
        SHAPE_FILL fill{};
        ShapeGetFill(shape, c->fill, &fill);
        return AddFillStyle(&fill);
    };
    segment->fillIndexStart = fillIndex(shapeA, a);
    segment->fillIndexEnd = fillIndex(shapeB, b);
    // One open contour on either side is enough to switch the fill off for the whole segment,
    // while the fill indices stay recorded.
    if (!a || !b || !Closed(a) || !Closed(b))
        segment->fillEnabled = false;
    segments.AddTail(segment);
}

// True when the valid contours fall into at least two clusters whose boxes do not touch. Without
// any valid contour the answer is false.
bool CPicMorphShape::IsMultiShapes(SHAPE* shape)
{
    std::vector<SRECT> rects;
    ForEachValidContour(shape, [&](SHAPE_CONTOUR* c) {
        for (SRECT& r : rects)
            if (RectTestIntersect(&r, &c->bounds)) {
                RectUnion(&r, &c->bounds, &r);
                return;
            }
        rects.push_back(c->bounds);
    });
    // Growing a box can make it meet one that was added earlier. With boxes at x 0 to 10 and 20 to
    // 30, a contour from 5 to 25 joins the first and makes it 0 to 25, which now overlaps the
    // second. This pass repeats the joining until no two boxes intersect.
    for (size_t p = 0; p < rects.size(); ++p) {
        for (size_t q = 0; q < rects.size();) {
            if (q != p && RectTestIntersect(&rects[p], &rects[q])) {
                RectUnion(&rects[p], &rects[q], &rects[p]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(q));
                // Removing an entry before p shifts p's box down one place, so p follows it. The
                // scan for q restarts because the larger box may now reach boxes already passed.
                if (q < p)
                    --p;
                q = 0;
                continue;
            }
            ++q;
        }
    }
    return rects.size() > 1;
}

// The counts run over both shapes together. One unfilled contour in each gives u = 2 and passes. A
// filled contour directly followed by its child in each gives f = 2 and nested = 2 and passes too.
// One plain filled contour in each gives f = 2 with nested = 0, which fails, so Create takes the
// complex way.
bool CPicMorphShape::IsSimpleShapeMapping(SHAPE* start, SHAPE* end)
{
    int u = 0, f = 0, nested = 0;
    SHAPE_CONTOUR* remembered = nullptr;
    auto count = [&](SHAPE_CONTOUR* c) {
        if (remembered && c == remembered) {
            ++nested;
            return;
        }
        if ((c->fill & ~styleSelectBit) != 0)
            ++f;
        else
            ++u;
        remembered = c->children;
    };
    ForEachValidContour(start, count);
    remembered = nullptr;
    ForEachValidContour(end, count);
    if (u == 2)
        return nested == 0 && f == 0;
    if (nested == 2)
        return u == 0 && f == 2;
    return (f <= 1 && nested == 0 && u <= 1) || (f == 0 && nested == 1 && u <= 1);
}

// Pairs contours in iterator order and stops when either shape runs out, so surplus contours of
// the other shape get no segment.
void CPicMorphShape::MapSimpleShapeContours(SHAPE* start, SHAPE* end)
{
    if (!HasContours(start) || !HasContours(end))
        return;
    SHAPE_CONTOUR_ITER ia, ib;
    ShapeContourIterInit(&ia, start);
    ShapeContourIterInit(&ib, end);
    for (;;) {
        SHAPE_CONTOUR* a = IterNextValidContour(&ia);
        SHAPE_CONTOUR* b = a ? IterNextValidContour(&ib) : nullptr;
        if (!a || !b)
            return;
        CMorphSegment* segment = blendType != 0
                                     ? SegCreateVertexMapping(a->firstHalf, a->nHalves, b->firstHalf, b->nHalves)
                                     : SegCreateDistMapping(a->firstHalf, a->nHalves, b->firstHalf, b->nHalves);
        AppendContourSegment(segment, start, a, end, b);
    }
}

void CPicMorphShape::MapComplexShapeContours(SHAPE* start, SHAPE* end)
{
    CContourSegmentList listA(start), listB(end);
    listA.CreateFromShape();
    listB.CreateFromShape();
    int unfilledA = 0, unfilledB = 0;
    bool anyFill = false;
    auto tally = [&](const CContourSegmentList& list, int& unfilled) {
        for (const CContourSegment* e : list.entries) {
            if ((e->contour->fill & ~styleSelectBit) != 0)
                anyFill = true;
            else
                ++unfilled;
        }
    };
    tally(listA, unfilledA);
    tally(listB, unfilledB);
    // One unfilled contour against a list without fills is spread over all contours of the other
    // side. If both sides have exactly one, the first branch takes them, with the same single pair
    // as result.
    if (!anyFill && unfilledA == 1)
        MapOneToMany(&listA, &listB, 0);
    else if (!anyFill && unfilledB == 1)
        MapOneToMany(&listA, &listB, 1);
    else
        MapMultiShapeContours(&listA, &listB);
}

// Returns a new list that the caller must delete, or null if the shape has no contours. A contour
// joins the first group whose joint box it meets, and groups that have grown together are chained
// up afterwards.
CContourSegmentList* CPicMorphShape::CreateMultiShapeList(SHAPE* shape)
{
    if (!HasContours(shape))
        return nullptr;
    auto* list = new CContourSegmentList(shape);
    ForEachValidContour(shape, [&](SHAPE_CONTOUR* c) {
        auto* entry = new CContourSegment;
        entry->contour = c;
        for (CContourSegment* group : list->entries) {
            const SRECT r = GroupBounds(group);
            if (RectTestIntersect(&r, &c->bounds)) {
                AppendChain(group, entry);
                return;
            }
        }
        list->entries.push_back(entry);
    });
    auto& groups = list->entries;
    for (size_t p = 0; p < groups.size(); ++p) {
        for (size_t q = 0; q < groups.size();) {
            if (q != p) {
                const SRECT rp = GroupBounds(groups[p]), rq = GroupBounds(groups[q]);
                if (RectTestIntersect(&rp, &rq)) {
                    AppendChain(groups[p], groups[q]);
                    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(q));
                    if (q < p)
                        --p;
                    q = 0;
                    continue;
                }
            }
            ++q;
        }
    }
    return list;
}

void CPicMorphShape::MapMultiShapeContours(CContourSegmentList* a, CContourSegmentList* b)
{
    if (!a || !b)
        return;
    const int32_t stamp = NextContourPassStamp();
    for (;;) {
        const int uA = a->GetUnusedSegmentCount(stamp);
        const int uB = b->GetUnusedSegmentCount(stamp);
        if (uA == 0 || uB == 0)
            return;
        CContourSegment* gA = a->GetLeftTopRuleSegment(stamp);
        CContourSegment* gB = b->GetLeftTopRuleSegment(stamp);
        // The last unused group of a side stays unmarked while the other side still has several,
        // so it is paired again. With one group against three, the counts run 1 and 3, 1 and 2, 1
        // and 1; the last round marks both and the loop ends after three pairs.
        if (!(uA == 1 && uB != 1))
            gA->usedStamp = stamp;
        if (!(uB == 1 && uA != 1))
            gB->usedStamp = stamp;
        MapContourSegments(a->shape, gA, b->shape, gB);
    }
}

// Walks two chains in step, and the shorter one repeats its last contour. Chains of two and four
// give the pairs 1-1, 2-2, 2-3 and 2-4.
void CPicMorphShape::MapContourSegments(SHAPE* shapeA, CContourSegment* a, SHAPE* shapeB, CContourSegment* b)
{
    while (a && b) {
        CMorphSegment* segment =
            SegCreateMapping(a->contour->firstHalf, a->contour->nHalves, b->contour->firstHalf, b->contour->nHalves);
        AppendContourSegment(segment, shapeA, a->contour, shapeB, b->contour);
        if (!a->next && !b->next)
            return;
        if (a->next)
            a = a->next;
        if (b->next)
            b = b->next;
    }
}

void CPicMorphShape::MapOneToMany(CContourSegmentList* a, CContourSegmentList* b, int side)
{
    if (!a || !b)
        return;
    const int32_t stamp = NextContourPassStamp();
    CContourSegmentList* single = side == 0 ? a : b;
    CContourSegmentList* many = side == 0 ? b : a;
    if (single->entries.empty())
        return;
    SHAPE_CONTOUR* one = single->entries.front()->contour;
    while (many->GetUnusedSegmentCount(stamp) > 0) {
        CContourSegment* e = many->GetLeftTopRuleSegment(stamp);
        e->usedStamp = stamp;
        // The single contour may belong to either side, but the start shape's contour must come
        // first in the mapping, so the pair is put in order here.
        SHAPE_CONTOUR* ca = side == 0 ? one : e->contour;
        SHAPE_CONTOUR* cb = side == 0 ? e->contour : one;
        CMorphSegment* segment = SegCreateMapping(ca->firstHalf, ca->nHalves, cb->firstHalf, cb->nHalves);
        AppendContourSegment(segment, a->shape, ca, b->shape, cb);
    }
}
