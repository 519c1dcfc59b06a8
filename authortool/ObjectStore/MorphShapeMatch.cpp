// Pairing two contours curve for curve: sorted curve lists, the
// distributive pairing by arc length, the angular pairing by corners and
// sharp bulges, and the pairing of a contour with a point.
#include "ObjectStore/MorphShapeMatch.h"

#include <algorithm>
#include <cstdlib>

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "ObjectStore/MorphShape.h"

namespace {

constexpr SFIXED kDegree = 0x10000;
constexpr SFIXED kHalfTurn = 0xB40000;
constexpr SFIXED kFullTurn = 0x1680000;
constexpr uint16_t kVertexTwoEdges = 8;

// Rounds a 16.16 angle to the nearest degree, halves upwards: 0x18000 (1.5) gives 2. The sum is
// taken in 64 bits so that an angle near the top of the range cannot overflow.
SFIXED WholeDegrees(SFIXED a)
{
    return static_cast<SFIXED>((static_cast<int64_t>(a) + 0x8000) >> 16);
}

bool SamePoint(const SPOINT& a, const SPOINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// The half-edge's curve in its own direction, in twips.
CURVE TwipCurve(const SHAPE_EDGE_HALF* half)
{
    CURVE c;
    HalfDirectedCurve(half, &c);
    CurveShift(&c, -shapeUnitShift);
    return c;
}

// A curve whose three points coincide, which lets a point go through AddCurve as the partner of a
// real curve.
CURVE PointCurve(const SPOINT& p)
{
    CURVE c{};
    c.anchor1 = c.control = c.anchor2 = p;
    return c;
}

int64_t Length(const CURVE& c)
{
    return CurveLength(&c);
}

// Lengths are summed in 64 bits, so a value is held to 0..INT32_MAX before the narrowing cast; a
// plain cast could turn a huge length negative.
SCOORD ClampLength(int64_t v)
{
    return static_cast<SCOORD>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

// (r * scale + 0x8000) >> 16 held within 64 bits.
int64_t Scaled(int64_t r, int32_t scale)
{
    // The limit is 2^32 - 1. Multiplied by the largest scale magnitude, 2^31, it still leaves room
    // for the 0x8000 added before the shift. The added half rounds to nearest: r = 3 at scale
    // 0x8000 (one half) gives 2.
    const int64_t limit = INT64_MAX / 0x80000000LL;
    r = std::clamp<int64_t>(r, -limit, limit);
    return (r * scale + 0x8000) >> 16;
}

// Cuts `cut` at `length` along it: its front goes to `first`, the rest
// stays in `cut`.
void CutFront(CURVE& cut, int64_t length, CURVE& first)
{
    const SFIXED t = CurveFindLength(&cut, ClampLength(length));
    CURVE second;
    CurveDivide(&cut, t, &first, &second);
    // Both pieces take over the source's isLine, so a cut line still counts as a line when it is
    // cut again or handed on.
    first.isLine = cut.isLine;
    second.isLine = cut.isLine;
    cut = second;
}

} // namespace

int32_t MorphScaleRatio(int64_t x, int64_t y)
{
    // A zero x counts as positive whatever the sign of y, so 0 over a negative y gives 0, and 0
    // over 0 saturates upwards.
    const bool negative = (x < 0) != (y < 0) && x != 0;
    if (y == 0)
        return negative ? INT32_MIN : INT32_MAX;
    // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude does not fit in
    // int64_t.
    uint64_t ax = x < 0 ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
    uint64_t ay = y < 0 ? 0 - static_cast<uint64_t>(y) : static_cast<uint64_t>(y);
    // Keep |x| * 2^17 within 64 bits; the ratio loses nothing that counts.
    while (ax >= (uint64_t{1} << 46)) {
        ax >>= 1;
        ay >>= 1;
    }
    // The halving above can bring a small y down to 0; the ratio is then far too large for 32 bits
    // and saturates instead of dividing by zero.
    if (ay == 0)
        return negative ? INT32_MIN : INT32_MAX;
    // The quotient carries one extra bit, and adding 1 before halving rounds it to nearest. For 2
    // / 3: 262144 / 3 = 87381, then 87382 / 2 = 43691, where the exact value is 43690.67.
    const uint64_t q = ((ax << 17) / ay + 1) / 2;
    if (q > static_cast<uint64_t>(INT32_MAX))
        return negative ? INT32_MIN : INT32_MAX;
    return negative ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}

SHAPE_EDGE_HALF* MorphContourNext(SHAPE_EDGE_HALF* half)
{
    if (!half)
        return nullptr;
    SHAPE_EDGE_HALF* partner = HalfPartner(half);
    if (!partner->vertex)
        return nullptr;
    // The partner leaves from the vertex where `half` ends. The vertex's list of halves ends in
    // null, so the step after its last entry wraps to the head. At a vertex with a single half the
    // walk therefore turns back along the same edge.
    return partner->next ? partner->next : partner->vertex->halves;
}

// ---------------------------------------------------------------------------
// Sorted curve lists

void CSortedCurves::Add(const CURVE& curve)
{
    CCurveItem item;
    item.curve = curve;
    item.isLine = curve.isLine ? 1 : 0;
    items.push_back(item);
}

// The end points must match exactly. A single curve that closes on itself does not count, so its
// joint is not tested as a corner.
bool CSortedCurves::IsClosedShape() const
{
    return items.size() >= 2 && SamePoint(items.back().curve.anchor2, items.front().curve.anchor1);
}

// Gives both contours of a pairing a comparable start and direction, because the pairings match
// items by position or by running length. A square listed from (0,0) by way of (0,10) and one
// listed by way of (10,0) both end up leaving (0,0) towards (10,0).
void CSortedCurves::Sort()
{
    const size_t n = items.size();
    if (n == 0)
        return;
    auto reverseAll = [&] {
        // Order and curve direction must be turned together; otherwise the end of one item would
        // no longer meet the start of the next.
        std::reverse(items.begin(), items.end());
        for (CCurveItem& item : items)
            CurveReverse(&item.curve);
        reversed = 1;
    };
    // A lone curve is turned by the x of its ends alone, so a vertical or self-closing one keeps
    // its direction.
    if (n == 1) {
        if (items[0].curve.anchor1.x > items[0].curve.anchor2.x) {
            CurveReverse(&items[0].curve);
            reversed = 1;
        }
        return;
    }
    if (SamePoint(items.front().curve.anchor1, items.back().curve.anchor2)) {
        size_t d = 0;
        for (size_t k = 1; k < n; ++k) {
            const SPOINT& p = items[k].curve.anchor1;
            const SPOINT& best = items[d].curve.anchor1;
            if (p.x < best.x || (p.x == best.x && p.y < best.y))
                d = k;
        }
        // Rotation keeps the cyclic order of the loop, so neighbours stay joined and just the
        // starting item changes.
        std::rotate(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(d), items.end());
        const CURVE& first = items.front().curve;
        const CURVE& last = items.back().curve;
        // Compares the two neighbours of the start point: the end of the first item and the start
        // of the last. If both lie at the same y, the control points decide, as with two curves
        // that join the same two points.
        if (last.anchor1.y < first.anchor2.y ||
            (last.anchor1.y == first.anchor2.y && last.control.y < first.control.y)) {
            // Walk the loop the other way, still from the leftmost point.
            reverseAll();
        }
        return;
    }
    if (items.front().curve.anchor1.x > items.back().curve.anchor2.x)
        reverseAll();
}

bool CSortedCurves::CornerAfter(int i) const
{
    const int n = GetCount();
    if (i < 0 || i >= n)
        return false;
    // The last item of a closed list is followed by item 0; in an open list it has no following
    // joint and so no corner.
    int j = i + 1;
    if (j == n) {
        if (!IsClosedShape())
            return false;
        j = 0;
    }
    const SFIXED end = CurveTangentAngle(&items[static_cast<size_t>(i)].curve, 0x10000);
    const SFIXED start = CurveTangentAngle(&items[static_cast<size_t>(j)].curve, 0);
    // Whole degrees absorb small tangent noise: 44.6 and 45.4 both round to 45 and make no corner,
    // while 45.4 and 45.6 round to 45 and 46 and do.
    return WholeDegrees(end) != WholeDegrees(start);
}

int CSortedCurves::GetCorners() const
{
    const int n = GetCount();
    int corners = 0;
    for (int i = 0; i + 1 < n; ++i)
        corners += CornerAfter(i) ? 1 : 0;
    if (n >= 2 && IsClosedShape() && CornerAfter(n - 1))
        ++corners;
    return corners;
}

// The angle at the control point between the directions to the two anchors, so a small value means
// a sharp bulge and one near 180 a nearly flat curve. `angle` is left unwritten when the answer is
// false.
bool CSortedCurves::ControlAngle(int i, SFIXED* angle) const
{
    const CCurveItem& item = items[static_cast<size_t>(i)];
    if (item.isLine)
        return false;
    const CURVE& c = item.curve;
    if (CurveTangentAngle(&c, 0) == CurveTangentAngle(&c, 0x10000))
        return false;
    int64_t a = std::llabs(static_cast<int64_t>(PointAngle(&c.anchor1, &c.control)) -
                           PointAngle(&c.anchor2, &c.control));
    // Directions of 350 and 10 degrees differ by 340; folding gives the real opening of 20 and
    // keeps results within 0 to 180.
    if (a > kHalfTurn)
        a = kFullTurn - a;
    *angle = static_cast<SFIXED>(a);
    return true;
}

// Counts without marking, so SegCreateVertexMapping can try several thresholds before it settles
// on one.
int CSortedCurves::GetLocalMinimaMaxima(SFIXED threshold) const
{
    int count = 0;
    for (int i = 0; i < GetCount(); ++i) {
        SFIXED a;
        if (ControlAngle(i, &a) && a <= threshold)
            ++count;
    }
    return count;
}

int CSortedCurves::SetLocalExtrema(SFIXED threshold)
{
    int count = 0;
    for (int i = 0; i < GetCount(); ++i) {
        SFIXED a;
        // The mark is rewritten for each item, so a call replaces the marks of earlier calls
        // instead of adding to them.
        const bool mark = threshold >= 1 && ControlAngle(i, &a) && a <= threshold;
        items[static_cast<size_t>(i)].extremum = mark ? 1 : 0;
        count += mark ? 1 : 0;
    }
    return count;
}

int CSortedCurves::SetLocalExtrema(const std::vector<SFIXED>& angles, int wanted)
{
    // Returns before touching the items: marks already set stay as they are.
    if (wanted < 1)
        return 0;
    int count = 0;
    for (SFIXED t : angles) {
        // Each try marks afresh with a larger threshold. With angles 20, 30 and 40 and 2 wanted,
        // the passes mark 1 and then 2 items, and the search stops at 30.
        count = SetLocalExtrema(t);
        if (count == wanted)
            return count;
    }
    return count;
}

void CSortedCurves::CreateSortedAngleArray(std::vector<SFIXED>& out) const
{
    for (int i = 0; i < GetCount(); ++i) {
        SFIXED a;
        // The binary search runs over the whole of `out`, so whatever it already holds must be
        // ascending. Equal angles are kept as separate entries, one per item that has an angle.
        if (ControlAngle(i, &a))
            out.insert(std::lower_bound(out.begin(), out.end(), a), a);
    }
}

// A run ends after a line, at a corner, at the end of the list or in the middle of a marked item.
// For three smoothly joined curves with the second marked, the first run is item 0 and the front
// half of item 1, the next is the back half and item 2, and a third call answers 0. Calls over one
// pass must share a stamp, and a new pass needs a new one.
int64_t CSortedCurves::GetSegmentLength(int& position, int& count, int& split, int32_t stamp,
                                        std::vector<CURVE>* cuts)
{
    const int n = GetCount();
    int i = position < 0 ? 0 : position;
    if (i >= n) {
        count = 0;
        return 0;
    }
    split = 0;
    count = 1;
    int64_t length = 0;
    for (;;) {
        CCurveItem& item = items[static_cast<size_t>(i)];
        if (!item.extremum) {
            item.visitStamp = stamp;
            length += Length(item.curve);
            if (cuts)
                cuts->push_back(item.curve);
            if (item.isLine || i == n - 1 || CornerAfter(i)) {
                position = i + 1;
                return length;
            }
        } else {
            CURVE first, second;
            CurveDivide(&item.curve, 0x8000, &first, &second);
            // The stamp tells the halves apart: on the first visit the run ends at the middle and
            // `position` stays on this item, so the next call finds it stamped and begins with its
            // second half.
            if (item.visitStamp != stamp) {
                item.visitStamp = stamp;
                length += Length(first);
                if (cuts)
                    cuts->push_back(first);
                split = -1;
                position = i;
                return length;
            }
            length += Length(second);
            if (cuts)
                cuts->push_back(second);
            if (i == n - 1 || CornerAfter(i)) {
                split = 1;
                position = i + 1;
                return length;
            }
        }
        ++count;
        ++i;
    }
}

// Needs the marks in place and must run before measuring, since it changes item indexes. The loop
// stays closed: the last item now ends at the middle where the new first item starts.
void CSortedCurves::ReSortBasedOnExtrema()
{
    if (!IsClosedShape() || !items.back().extremum)
        return;
    CCurveItem& last = items.back();
    CURVE first, second;
    CurveDivide(&last.curve, 0x8000, &first, &second);
    if (first.anchor2.x > items.front().curve.anchor1.x)
        return;
    CCurveItem head;
    head.curve = second;
    head.curve.isLine = 0;
    // Shorten the last item before the insert, which may reallocate the vector and leave `last`
    // dangling.
    last.curve = first;
    items.insert(items.begin(), head);
}

// ---------------------------------------------------------------------------
// Pairings of two contours

CSortedCurves* CPicMorphShape::BuildSortedCurveList(SHAPE_EDGE_HALF* h, int n, CSortedCurves* list)
{
    if (!list)
        return nullptr;
    if (h && n > 0) {
        // Start at a junction or open end when the contour has one (back
        // at h for a plain loop).
        const int32_t walk = ++shapeTime;
        h->visit = walk;
        SHAPE_EDGE_HALF* start = h;
        for (SHAPE_EDGE_HALF* cur = h;;) {
            SHAPE_EDGE_HALF* next = MorphContourNext(cur);
            if (!next) {
                start = cur;
                break;
            }
            if (next->visit == walk || !next->vertex ||
                (next->vertex->flags & SHAPE_VERTEX::vertexCountMask) != kVertexTwoEdges) {
                start = next;
                break;
            }
            next->visit = walk;
            cur = next;
        }
        const int32_t take = ++shapeTime;
        SHAPE_EDGE_HALF* half = start;
        for (int i = 0; i < n && half; ++i) {
            if (half->visit != take) {
                list->Add(TwipCurve(half));
                // Stamping both halves adds an edge once even if the walk returns along its other
                // side, so the list can hold fewer than n curves.
                half->visit = take;
                HalfPartner(half)->visit = take;
            }
            half = MorphContourNext(half);
        }
    }
    list->Sort();
    return list;
}

// Both pairings answer null when either contour is null, so the caller has to allow for a null
// result.
CMorphSegment* CPicMorphShape::SegCreateMapping(SHAPE_EDGE_HALF* a, int na, SHAPE_EDGE_HALF* b, int nb)
{
    return blendType != 0 ? SegCreateVertexMapping(a, na, b, nb) : SegCreateDistMapping(a, na, b, nb);
}

namespace {

uint16_t LineOf(SHAPE_EDGE_HALF* h)
{
    return h ? HalfEdge(h)->line : 0;
}

// Total length in twips of n curves from h along the contour.
int64_t WalkLength(SHAPE_EDGE_HALF* h, int n)
{
    int64_t total = 0;
    for (int i = 0; i < n && h; ++i, h = MorphContourNext(h)) {
        const CURVE c = TwipCurve(h);
        total += Length(c);
    }
    return total;
}


} // namespace

CMorphSegment* CPicMorphShape::SegCreate1to1Mapping(SHAPE_EDGE_HALF* a, SHAPE_EDGE_HALF* b, int n)
{
    auto* segment = new CMorphSegment;
    SetLineIndexes(segment, LineOf(a), LineOf(b));
    CSortedCurves sa, sb;
    BuildSortedCurveList(a, n, &sa);
    BuildSortedCurveList(b, n, &sb);
    // Items pair by index after sorting, so the first curves at the two canonical start points
    // meet, whatever halves the walks began at.
    for (size_t i = 0; i < sa.items.size() && i < sb.items.size(); ++i)
        segment->AddCurve(&sa.items[i].curve, &sb.items[i].curve);
    return segment;
}

CMorphSegment* CPicMorphShape::SegCreatePointMapping(SHAPE_EDGE_HALF* h, int n, const SPOINT& point, int side)
{
    auto* segment = new CMorphSegment;
    // Must come before the loop, which advances `h` itself.
    SetLineIndexes(segment, LineOf(h), LineOf(h));
    SPOINT p = point;
    // The point arrives in shape units and gets the same shift as the curves from TwipCurve, so
    // that both sides of a pair are in twips.
    PointShift(&p, -shapeUnitShift);
    const CURVE dot = PointCurve(p);
    for (int i = 0; i < n && h; ++i, h = MorphContourNext(h)) {
        const CURVE c = TwipCurve(h);
        // Side 0 makes the point the first member of the pair, so the curves belong to the second
        // shape; other values put the curves first.
        if (side == 0)
            segment->AddCurve(&dot, &c);
        else
            segment->AddCurve(&c, &dot);
    }
    return segment;
}

// Walks both lists at once and cuts the longer remainder so that pairs cover equal shares of their
// totals. With A one cut of 300 and B cuts of 100 and 50, scaleBA is 2: the first 200 of A pairs
// with B's 100, then the remaining 100 with B's 50. The branches in the loop set rA or rB to 0, so
// each round uses up a cut and the loop ends.
void CPicMorphShape::PairCuts(CMorphSegment* segment, const std::vector<CURVE>& a, const std::vector<CURVE>& b,
                                int64_t lengthA, int64_t lengthB, bool wholeAtEnd)
{
    const int32_t scaleBA = MorphScaleRatio(lengthA, lengthB);
    const int32_t scaleAB = MorphScaleRatio(lengthB, lengthA);
    size_t iA = 0, iB = 0;
    int64_t rA = 0, rB = 0;
    CURVE cutA{}, cutB{};
    bool anyA = false, anyB = false;
    CURVE lastA{}, lastB{};
    while ((iA < a.size() || rA > 0) && (iB < b.size() || rB > 0)) {
        // Tested as below 1 because rounding in the subtractions below can leave a remainder
        // slightly negative; such a cut counts as used up.
        if (rA < 1 && iA < a.size()) {
            cutA = a[iA++];
            rA = Length(cutA);
        }
        if (rB < 1 && iB < b.size()) {
            cutB = b[iB++];
            rB = Length(cutB);
        }
        const int64_t x = Scaled(rB, scaleBA);
        // True once both lists have handed out their last cut. With wholeAtEnd the two remainders
        // then pair whole, so rounding leaves no sliver behind.
        const bool atLast = iA == a.size() && iB == b.size();
        if (wholeAtEnd && (x == rA || atLast)) {
            segment->AddCurve(&cutA, &cutB);
            lastA = cutA;
            lastB = cutB;
            rA = rB = 0;
        } else if (x < rA) {
            CURVE first;
            CutFront(cutA, x, first);
            segment->AddCurve(&first, &cutB);
            lastA = first;
            lastB = cutB;
            rA -= x;
            rB = 0;
        } else {
            const int64_t y = Scaled(rA, scaleAB);
            CURVE first;
            CutFront(cutB, y, first);
            segment->AddCurve(&cutA, &first);
            lastA = cutA;
            lastB = first;
            rB -= y;
            rA = 0;
        }
        anyA = anyB = true;
    }
    // Rounding may leave cuts of one side: they shrink into (grow out of)
    // the other side's last point, so that no curve is lost or used twice.
    if (rA > 0 || iA < a.size()) {
        const CURVE dot = PointCurve(anyB ? lastB.anchor2 : (b.empty() ? cutA.anchor1 : b.front().anchor1));
        if (rA > 0)
            segment->AddCurve(&cutA, &dot);
        for (; iA < a.size(); ++iA)
            segment->AddCurve(&a[iA], &dot);
    } else if (rB > 0 || iB < b.size()) {
        const CURVE dot = PointCurve(anyA ? lastA.anchor2 : (a.empty() ? cutB.anchor1 : a.front().anchor1));
        if (rB > 0)
            segment->AddCurve(&dot, &cutB);
        for (; iB < b.size(); ++iB)
            segment->AddCurve(&dot, &b[iB]);
    }
}

namespace {

// Where a walk has no length (`a` checked first): the other walk mapped
// onto its start point; null where both have a length.
CMorphSegment* CollapsedSideMapping(CPicMorphShape* shape, SHAPE_EDGE_HALF* a, int na, SHAPE_EDGE_HALF* b, int nb)
{
    // Callers have checked both pointers, so the start point can be read even with a count below
    // 1. A null answer means both walks have length, which keeps zero totals out of the ratios in
    // PairCuts.
    if (na < 1 || WalkLength(a, na) == 0) {
        SPOINT p;
        HalfStartPoint(a, &p);
        return shape->SegCreatePointMapping(b, nb, p, 0);
    }
    if (nb < 1 || WalkLength(b, nb) == 0) {
        SPOINT p;
        HalfStartPoint(b, &p);
        return shape->SegCreatePointMapping(a, na, p, 1);
    }
    return nullptr;
}

} // namespace

CMorphSegment* CPicMorphShape::SegCreateDistMapping(SHAPE_EDGE_HALF* a, int na, SHAPE_EDGE_HALF* b, int nb)
{
    if (!a || !b)
        return nullptr;
    // Equal counts pair curve for curve whatever the lengths, and this comes before the test for a
    // collapsed side.
    if (na == nb)
        return SegCreate1to1Mapping(a, b, na);
    if (CMorphSegment* collapsed = CollapsedSideMapping(this, a, na, b, nb))
        return collapsed;
    auto* segment = new CMorphSegment;
    SetLineIndexes(segment, LineOf(a), LineOf(b));
    CSortedCurves sa, sb;
    BuildSortedCurveList(a, na, &sa);
    BuildSortedCurveList(b, nb, &sb);
    std::vector<CURVE> pa, pb;
    int64_t ta = 0, tb = 0;
    // Totals come from the sorted lists and not from WalkLength, because the ratios must match the
    // cuts actually paired.
    for (const CCurveItem& item : sa.items) {
        pa.push_back(item.curve);
        ta += Length(item.curve);
    }
    for (const CCurveItem& item : sb.items) {
        pb.push_back(item.curve);
        tb += Length(item.curve);
    }
    PairCuts(segment, pa, pb, ta, tb, false);
    return segment;
}

// Takes one run from each list at a time and scales it by its own two lengths, so run ends such as
// corners and bulge middles meet each other. The lists are changed: marks may be reset and an item
// added at the front.
CMorphSegment* CPicMorphShape::SegCreateCornerMapping(CSortedCurves* a, SFIXED thresholdA, CSortedCurves* b,
                                                      SFIXED thresholdB)
{
    if (!a || !b)
        return nullptr;
    const int32_t stamp = ++shapeTime;
    auto* segment = new CMorphSegment;
    // -1 keeps the marks the caller has set; 0 clears them, which leaves corners, lines and the
    // list end to divide the runs.
    if (thresholdA != -1)
        a->SetLocalExtrema(thresholdA);
    if (thresholdB != -1)
        b->SetLocalExtrema(thresholdB);
    a->ReSortBasedOnExtrema();
    b->ReSortBasedOnExtrema();
    int posA = -1, posB = -1;
    for (;;) {
        int countA = 0, countB = 0, splitA = 0, splitB = 0;
        std::vector<CURVE> pa, pb;
        const int64_t la = a->GetSegmentLength(posA, countA, splitA, stamp, &pa);
        const int64_t lb = b->GetSegmentLength(posB, countB, splitB, stamp, &pb);
        if (la == 0 || lb == 0)
            break;
        PairCuts(segment, pa, pb, la, lb, true);
    }
    return segment;
}

CMorphSegment* CPicMorphShape::SegCreateVertexMapping(SHAPE_EDGE_HALF* a, int na, SHAPE_EDGE_HALF* b, int nb)
{
    if (!a || !b)
        return nullptr;
    if (CMorphSegment* collapsed = CollapsedSideMapping(this, a, na, b, nb))
        return collapsed;
    CSortedCurves sa, sb;
    BuildSortedCurveList(a, na, &sa);
    BuildSortedCurveList(b, nb, &sb);
    const int cA = sa.GetCorners(), cB = sb.GetCorners();
    // Adds the line indexes that SegCreateCornerMapping does not set. SegCreateDistMapping sets
    // its own, so its results are returned without this step.
    auto lined = [&](CMorphSegment* segment) {
        if (segment)
            SetLineIndexes(segment, LineOf(a), LineOf(b));
        return segment;
    };
    if (cA == cB)
        return lined(SegCreateCornerMapping(&sa, 0, &sb, 0));
    for (int degrees = 25; degrees <= 60; degrees += 5) {
        const SFIXED t = degrees * kDegree;
        // Sharp bulges make up for missing corners. With 4 corners against 3 and one 28 degree
        // bulge on the second side, 25 gives 4 against 3 and 30 gives 4 against 4, so 30 is used.
        if (cA + sa.GetLocalMinimaMaxima(t) == cB + sb.GetLocalMinimaMaxima(t))
            if (CMorphSegment* segment = SegCreateCornerMapping(&sa, t, &sb, t))
                return lined(segment);
    }
    std::vector<SFIXED> la, lb;
    sa.CreateSortedAngleArray(la);
    sb.CreateSortedAngleArray(lb);
    if (la.empty() || lb.empty())
        return SegCreateDistMapping(a, na, b, nb);

    // Balance the counts by taking the next smallest angles of the side
    // with fewer corners.
    int d = 25;
    int kA = cA, kB = cB;
    size_t pA = 0, pB = 0;
    // Rounds up to whole degrees so that a threshold of that many degrees includes the angle
    // itself: 27.3 gives 28.
    auto degreesFor = [](SFIXED angle) { return static_cast<int>((static_cast<int64_t>(angle) + kDegree - 1) / kDegree); };
    for (;;) {
        if (pA >= la.size() || pB >= lb.size())
            return nullptr;
        if (kA != kB) {
            const bool raiseB = kA > kB;
            const SFIXED next = raiseB ? lb[pB] : la[pA];
            const int need = std::max(d, degreesFor(next));
            if (need > 60)
                break;
            d = need;
            if (raiseB) {
                ++pB;
                ++kB;
            } else {
                ++pA;
                ++kA;
            }
            continue;
        }
        if (d == 25) {
            if (pA + 1 == la.size() || pB + 1 == lb.size())
                return lined(SegCreateCornerMapping(&sa, la[pA], &sb, lb[pB]));
            if (25 * kDegree < lb[pB + 1] || 25 * kDegree < la[pA + 1]) {
                sa.SetLocalExtrema(la, kA - cA);
                sb.SetLocalExtrema(lb, kB - cB);
                // The two sides were marked with separate thresholds just above, so -1 is passed
                // to keep those marks.
                return lined(SegCreateCornerMapping(&sa, -1, &sb, -1));
            }
            return nullptr;
        }
        return lined(SegCreateCornerMapping(&sa, d * kDegree, &sb, d * kDegree));
    }

    // Past 60 degrees: mark at d, then let the side with fewer take its
    // remaining angles one by one.
    kA = cA + sa.SetLocalExtrema(d * kDegree);
    kB = cB + sb.SetLocalExtrema(d * kDegree);
    auto raise = [](CSortedCurves& s, const std::vector<SFIXED>& angles, size_t& p, int& k, int other) {
        for (; p < angles.size() && k < other; ++p) {
            for (int i = 0; i < s.GetCount(); ++i) {
                SFIXED angle;
                CCurveItem& item = s.items[static_cast<size_t>(i)];
                // Adds marks without clearing earlier ones, unlike SetLocalExtrema, so those set
                // at d survive; the -1 thresholds below then carry them into the pairing.
                if (!item.extremum && s.ControlAngle(i, &angle) && angle <= angles[p])
                    item.extremum = 1;
            }
            ++k;
        }
    };
    if (kA < kB)
        raise(sa, la, pA, kA, kB);
    else if (kB < kA)
        raise(sb, lb, pB, kB, kA);
    if (kA == kB)
        return lined(SegCreateCornerMapping(&sa, -1, &sb, -1));
    // The counts still differ, so arc length decides. That pairing builds new lists from the
    // half-edges, and the marks made here have no effect on it.
    return SegCreateDistMapping(a, na, b, nb);
}
