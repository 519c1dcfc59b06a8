// Shape hints: the hint record, which hints are usable, and the pairing of
// two shapes steered by them.
#include "ObjectStore/MorphHint.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/DrawingAssistant.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/MorphShapeMatch.h"
#include "ObjectStore/PicFrame.h"
#include "Geometry/ShapeSelect.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "wadrel/QELTError.h"

// Pairs the outlines of a tween's start and end shapes so that hinted points meet, and keeps hint
// points on outlines that are being edited. MapShapeContoursToHints drives the pairing: it settles
// which hints are usable, gives contours bit masks of the hints they touch, matches contours by
// mask, then cuts them at the hints and pairs the runs between. A hint is known by its place in
// the list, so reordering the list changes the result. Side 1 means the start shape and side 0 the
// end shape. For editing, LocateMovingHints builds a list that the undo, update and transform
// functions share until DeleteMovingHints frees it.
IMPLEMENT_SERIAL(CMorphHintItem, CObject, 1)

namespace {

// The hints of a list with their numbers; only the first 32 can steer.
template <typename Visit>
void ForEachHint(CObList* hints, Visit visit)
{
    if (!hints)
        return;
    // A null entry is not visited but still takes a number, so the numbers stay equal to list
    // positions. The visitor returns false to stop the walk.
    int n = 0;
    for (POSITION pos = hints->GetHeadPosition(); pos; ++n) {
        auto* hint = static_cast<CMorphHintItem*>(hints->GetNext(pos));
        if (hint && !visit(hint, n))
            return;
    }
}

// Visits usable hints under their list numbers, with no renumbering after a skipped one: if hint 1
// of three is unusable, the visitor sees 0 and 2. The upper limit matters because callers shift a
// 32-bit mask by the number.
template <typename Visit>
void ForEachUsableHint(CObList* hints, Visit visit)
{
    ForEachHint(hints, [&](CMorphHintItem* hint, int n) {
        if (!hint->usable || n >= kMorphHintMaskBits)
            return true;
        return visit(hint, n);
    });
}

// The tolerance itself still counts as near. Cutting, run marking and hint counting share this
// test, so they agree on whether a hint sits on an anchor.
bool Near(const SPOINT& a, const SPOINT& b)
{
    return PointDistance(&a, &b) <= MorphHintTolerance();
}

// The number of the first usable hint whose point lies at p, or -1.
int HintAt(CObList* hints, const SPOINT& p, int side)
{
    // When several hints lie within the tolerance of p, the lowest number wins, because the walk
    // follows list order and stops at the first match.
    int found = -1;
    ForEachUsableHint(hints, [&](CMorphHintItem* hint, int n) {
        if (Near(hint->Point(side), p)) {
            found = n;
            return false;
        }
        return true;
    });
    return found;
}

// Looks a hint up by list number, whether usable or not. A negative number, one past the end, or
// the number of a null entry gives null.
CMorphHintItem* HintNumber(CObList* hints, int number)
{
    CMorphHintItem* found = nullptr;
    ForEachHint(hints, [&](CMorphHintItem* hint, int n) {
        if (n == number)
            found = hint;
        return n < number;
    });
    return found;
}

// True if the point touches a contour, an edge or a vertex of the shape; one kind of hit is
// enough. A null shape is never hit.
bool HitsShape(SHAPE* shape, const SPOINT& p)
{
    if (!shape)
        return false;
    SHAPE_HIT hit = MorphHintHit(p);
    ShapeHitTest(shape, &hit);
    return hit.hitContour || hit.hitEdge || hit.hitVertex;
}

// The usable hint inside the curve (within the tolerance of it, farther
// than the tolerance from both ends) nearest the curve's start; its curve
// parameter into `t`.
CMorphHintItem* GetNextHintOnCurve(const CURVE& curve, CObList* hints, int side, SFIXED* t)
{
    CMorphHintItem* best = nullptr;
    SFIXED bestT = 0;
    const int32_t tolerance = MorphHintTolerance();
    ForEachUsableHint(hints, [&](CMorphHintItem* hint, int) {
        const SPOINT& p = hint->Point(side);
        SPOINT nearest;
        const SFIXED at = CurveNearestPoint(&curve, &p, tolerance, &nearest);
        // A negative parameter means the curve has no point within the tolerance. Hints near
        // either anchor are skipped since the curve already ends there; without that, the hint
        // just cut at would be found again at the start of the remainder.
        if (at < 0 || Near(curve.anchor1, p) || Near(curve.anchor2, p))
            return true;
        // The strict comparison keeps the earlier hint in the list when two give the same
        // parameter.
        if (!best || at < bestT) {
            best = hint;
            bestT = at;
        }
        return true;
    });
    *t = bestT;
    return best;
}

// The vector holds owning pointers, so the runs are deleted here before it is emptied.
void DeleteRuns(std::vector<CHintsSortedCurves*>& runs)
{
    for (CHintsSortedCurves* run : runs)
        delete run;
    runs.clear();
}

// Takes the line style of the contour's first half edge to stand for the whole contour; 0 if there
// is no contour or no half edge.
uint16_t FirstLine(SHAPE_CONTOUR* c)
{
    return c && c->firstHalf ? HalfEdge(c->firstHalf)->line : 0;
}

} // namespace

// Read from the drawing assistant on each call, so the reach of a hint follows its current setting
// instead of a stored copy.
int32_t MorphHintTolerance()
{
    return gAssistant.hitMin;
}

// Prepares a hit test at a point. The matrix is the identity, so the point is given in the shape's
// own coordinates, and only outlines are asked for.
SHAPE_HIT MorphHintHit(const SPOINT& point)
{
    SHAPE_HIT hit{};
    hit.mat = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    hit.point = point;
    hit.tolerance = gAssistant.hitMin;
    hit.minTolerance = gAssistant.hitMax;
    hit.outlinesOnly = 1;
    return hit;
}

// ---------------------------------------------------------------------------
// The hint record

CMorphHintItem::CMorphHintItem(const CMorphHintItem* other)
{
    // A null source is allowed and copies nothing. Neither tag nor usable is taken over; usable is
    // worked out again by SetHintsUseablity before hints steer a pairing.
    if (other) {
        startPoint = other->startPoint;
        endPoint = other->endPoint;
        selected = other->selected;
    }
}

void CMorphHintItem::Serialize(CArchive& ar)
{
    // The order start, end, tag is the stored format and has to be the same in both branches. The
    // selected and usable flags are not stored, so they do not survive a save and load.
    CObject::Serialize(ar);
    if (ar.IsStoring())
        ar << startPoint << endPoint << tag;
    else
        ar >> startPoint >> endPoint >> tag;
}

bool CMorphHintItem::WriteXKS(wadr::IXKSHandler* handler)
{
    if (!handler)
        return false;
    // Coordinates go over as they are, without scaling, and ReadXKS takes them back the same way.
    wadr::CXKFixedPointPoint start;
    start.m_x = startPoint.x;
    start.m_y = startPoint.y;
    wadr::CXKFixedPointPoint end;
    end.m_x = endPoint.x;
    end.m_y = endPoint.y;
    xqelt::QELTError* result = handler->addMorphHint(start, end, static_cast<int>(tag));
    // PrintWriterResult returns true for a failure, hence the negation: this method returns true
    // on success.
    return !xqelt::PrintWriterResult(result);
}

bool CMorphHintItem::ReadXKS(const SPOINT& start, const SPOINT& end, int tagValue)
{
    startPoint = start;
    endPoint = end;
    tag = static_cast<uint32_t>(tagValue);
    return true;
}

// Both ends must lie on their outlines; a hint with one end off its shape cannot steer. This reads
// only the points, not the usable flag, which SetHintsUseablity derives from it.
bool CMorphHintItem::IsValidShapeHint(SHAPE* start, SHAPE* end) const
{
    return start && end && IsValidShapeHintBeginning(start) && IsValidShapeHintEnd(end);
}

bool CMorphHintItem::IsValidShapeHintBeginning(SHAPE* shape) const
{
    return HitsShape(shape, startPoint);
}

bool CMorphHintItem::IsValidShapeHintEnd(SHAPE* shape) const
{
    return HitsShape(shape, endPoint);
}

// ---------------------------------------------------------------------------
// Sorted lists and hints

void CSortedCurves::SetHintExtrema(CObList* hints, int side)
{
    // Marks the items at which a new run begins, looking only at anchor1. A hint at the far end of
    // an open list's last item therefore marks nothing. NextHintRun relies on these marks.
    for (CCurveItem& item : items)
        item.extremum = HintAt(hints, item.curve.anchor1, side) >= 0 ? 1 : 0;
}

int CSortedCurves::GetNumberOfHintSegments(CObList* hints, int side) const
{
    int count = 0;
    // A lone item has no neighbour whose start could stand for its end, so a hint at either end
    // counts. In a longer list a hint counts at the item that starts there, but not if the item is
    // so short that both anchors are near it. A loop of four items with hints at two joints gives
    // 2.
    const bool single = items.size() == 1;
    for (const CCurveItem& item : items)
        ForEachUsableHint(hints, [&](CMorphHintItem* hint, int) {
            const SPOINT& p = hint->Point(side);
            if (single ? (Near(item.curve.anchor1, p) || Near(item.curve.anchor2, p))
                       : (Near(item.curve.anchor1, p) && !Near(item.curve.anchor2, p)))
                ++count;
            return true;
        });
    return count;
}

void CSortedCurves::CreateSortedHintsList(int& count, CObList* hints, int side)
{
    // Taken before the cutting, since the steps below treat a loop and an open list differently.
    const bool closed = IsClosedShape();
    // Cut every item at the hints inside it.
    std::vector<CCurveItem> cut;
    for (const CCurveItem& item : items) {
        // The piece before the nearest hint is split off and the search goes on in the remainder,
        // so the pieces come out in curve order. Hints at 0.25 and 0.75 of a curve give three
        // pieces. The guard bounds the loop even if a cut point does not land near its hint.
        CURVE rest = item.curve;
        for (int guard = 0; guard <= kMorphHintMaskBits; ++guard) {
            SFIXED t = 0;
            // Parameters are 16.16 fixed point, with 0x10000 as the end of the curve. A cut at or
            // beyond either end would leave an empty piece, so it ends the cutting.
            if (!GetNextHintOnCurve(rest, hints, side, &t) || t <= 0 || t >= 0x10000)
                break;
            CCurveItem first = item;
            CURVE second;
            CurveDivide(&rest, t, &first.curve, &second);
            // Both halves take over the kind of the curve they were cut from, so a line stays a
            // line.
            first.curve.isLine = item.curve.isLine;
            second.isLine = item.curve.isLine;
            cut.push_back(first);
            rest = second;
        }
        CCurveItem last = item;
        last.curve = rest;
        cut.push_back(last);
    }
    items = std::move(cut);

    // Which way the hints run along the list.
    int first = -1;
    // For an open list, the first two hints met at item starts decide: 1 then 3 keeps the order, 3
    // then 1 reverses it. The flag is needed because returning false ends only the inner walk over
    // the hints, not the loop over the items.
    bool reverse = false, stopped = false;
    int last = -1;
    // A closed list: the numbers of the hints at item starts, in the order
    // the list meets them.
    std::vector<int> met;
    for (size_t k = 0; k < items.size() && !stopped; ++k) {
        const CURVE& c = items[k].curve;
        ForEachUsableHint(hints, [&](CMorphHintItem* hint, int j) {
            const SPOINT& p = hint->Point(side);
            if (Near(c.anchor1, p)) {
                if (closed) {
                    met.push_back(j);
                } else if (first < 0) {
                    first = j;
                } else {
                    reverse = j < first;
                    stopped = true;
                    return false;
                }
            }
            if (Near(c.anchor2, p)) {
                last = j;
                // The only hint sits at the very end of an open list. Reversing the list puts it
                // at the beginning, where a run can start from it.
                if (!closed && k + 1 == items.size() && first < 0) {
                    reverse = true;
                    stopped = true;
                    return false;
                }
            }
            return true;
        });
    }
    if (closed && met.size() >= 2) {
        // The loop has no end: the list's own start may fall anywhere between
        // two hints, so the direction is the one in which the numbers rise
        // from each hint to the next round the loop (wrapping from the last
        // to the first); with as many steps up as down, the first two met.
        size_t up = 0, down = 0;
        // Met in the order 2, 3, 1, the steps are up, down and, wrapping to 2, up, so the list
        // keeps its direction. Met as 3, 2, 1 there are two steps down and one up, so it is
        // reversed. Two hints give one step each way, which is why the tie rule is needed.
        for (size_t i = 0; i < met.size(); ++i) {
            const int next = met[(i + 1) % met.size()];
            up += next > met[i];
            down += next < met[i];
        }
        first = met[0];
        reverse = down > up || (down == up && met[1] < met[0]);
        stopped = true;
    }
    bool openCase = false;
    // One hint was met at an item start and another at an item end. If the end carries the lower
    // number, say 2 at the start and 1 at the end, the list runs against the numbering and is
    // turned round.
    if (!stopped && !closed && first >= 0 && last >= 0 && last < first) {
        reverse = true;
        openCase = true;
    }
    if (stopped || openCase) {
        if (!closed) {
            if (reverse) {
                // Reversing the order alone would leave the curves pointing the old way; swapping
                // the ends of each one as well keeps anchor2 of an item joined to anchor1 of the
                // next.
                std::reverse(items.begin(), items.end());
                for (CCurveItem& item : items)
                    CurveReverse(&item.curve);
                reversed = 1;
            }
        } else {
            // Begin at the first hint (in list order) lying at an item's start.
            size_t s = items.size();
            ForEachUsableHint(hints, [&](CMorphHintItem* hint, int) {
                for (size_t k = 0; k < items.size(); ++k)
                    if (Near(items[k].curve.anchor1, hint->Point(side))) {
                        s = k;
                        return false;
                    }
                return true;
            });
            if (s < items.size()) {
                // The rotation has to come before the reversal. With items 0 to 3 and the hint at
                // the start of item 1, it gives 1, 2, 3, 0, and reversing gives 0, 3, 2, 1.
                // Reversed item 0 starts where item 1 did, so the list still begins at the hint.
                std::rotate(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(s), items.end());
                if (reverse) {
                    // Backwards from the item before it, each curve reversed.
                    std::reverse(items.begin(), items.end());
                    for (CCurveItem& item : items)
                        CurveReverse(&item.curve);
                    reversed = 1;
                }
            }
        }
    }
    // Done last, because cutting, rotating and reversing all change which anchors are item starts.
    // The count depends on the final order too.
    SetHintExtrema(hints, side);
    count = GetNumberOfHintSegments(hints, side);
}

// Hands out the items from position up to the next marked one and moves position past them. Start
// with position 0 and call until it returns false. With five items and marks on 0 and 3, the runs
// are items 0 to 2 and items 3 to 4.
bool CSortedCurves::NextHintRun(size_t& position, std::vector<CURVE>& cuts, int64_t& length) const
{
    cuts.clear();
    length = 0;
    if (position >= items.size())
        return false;
    size_t i = position;
    // The first item is taken without looking at its mark, since that mark opens this very run.
    // Testing it first would return an empty run and never advance.
    do {
        cuts.push_back(items[i].curve);
        length += CurveLength(&items[i].curve);
        ++i;
    } while (i < items.size() && !items[i].extremum);
    position = i;
    return true;
}

// Builds a segment in which the whole run shrinks to, or grows out of, one point. Here side 0
// means the run belongs to the start shape and the point to the end shape, the reverse of the
// numbering used to read hint points. The caller takes over the new segment.
CMorphSegment* CHintsSortedCurves::MapToPoint(const SPOINT& point, int side) const
{
    auto* segment = new CMorphSegment;
    CURVE dot{};
    dot.anchor1 = dot.control = dot.anchor2 = point;
    for (const CCurveItem& item : items) {
        if (side == 0)
            segment->AddCurve(&item.curve, &dot);
        else
            segment->AddCurve(&dot, &item.curve);
    }
    // The point has no style of its own, so both ends of the tween use the run's line and fill.
    segment->lineIndexStart = segment->lineIndexEnd = lineIndex;
    segment->fillIndexStart = segment->fillIndexEnd = fillIndex;
    return segment;
}

// ---------------------------------------------------------------------------
// Contour entries with hints

int CContourSegmentList::GetUnusedHintSegmentCount(int32_t stamp) const
{
    // An entry counts as used when it carries the stamp of the current pass. A new stamp makes all
    // entries unused again without clearing them.
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const CContourSegment* e) {
        return e->usedStamp != stamp && e->hintMask != 0;
    }));
}

CContourSegment* CContourSegmentList::GetNextUnusedHintSegment(int32_t stamp, bool withHints) const
{
    // With withHints false the first unused entry is returned, even one that touches no hint. The
    // caller has to set the stamp, or the next call returns the same entry.
    for (CContourSegment* e : entries)
        if (e->usedStamp != stamp && (!withHints || e->hintMask != 0))
            return e;
    return nullptr;
}

CContourSegment* CContourSegmentList::GetNextClosedHintSeg(int32_t stamp) const
{
    // Considers only hinted contours that carry the contourEnclosesFill flag, in list order.
    for (CContourSegment* e : entries)
        if (e->usedStamp != stamp && e->hintMask != 0 &&
            (e->contour->flags & SHAPE_CONTOUR::contourEnclosesFill))
            return e;
    return nullptr;
}

CContourSegment* CContourSegmentList::GetBestClosedHintSeg(int32_t stamp, uint32_t mask) const
{
    // Picks the entry sharing the most hints with the mask. On equal counts the one whose lowest
    // shared hint is higher wins: for a mask of hints 1, 2 and 3, an entry sharing 2 and 3 beats
    // one sharing 1 and 2. If that is equal too, the earlier entry stays.
    CContourSegment* best = nullptr;
    int bestCount = 0, bestLow = -1;
    for (CContourSegment* e : entries) {
        if (e->usedStamp == stamp || e->hintMask == 0 || (e->contour->flags & SHAPE_CONTOUR::contourEnclosesFill))
            continue;
        // Hint 0 does not count.
        const uint32_t shared = e->hintMask & mask & ~uint32_t{1};
        // An entry that shares nothing but hint 0 drops out here, so the result can be null
        // although the masks overlap.
        if (shared == 0)
            continue;
        int count = 0, low = -1;
        for (int n = 1; n < kMorphHintMaskBits; ++n)
            if (shared & (uint32_t{1} << n)) {
                ++count;
                if (low < 0)
                    low = n;
            }
        if (count > bestCount || (count == bestCount && low > bestLow)) {
            best = e;
            bestCount = count;
            bestLow = low;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// The hint-driven pairing

bool CPicMorphShape::AreHintsValid(SHAPE* start, SHAPE* end, CObList* hints)
{
    if (!hints || hints->IsEmpty() || !start || !end)
        return false;
    // One hint that fits both shapes is enough. The usable flags are neither read nor changed, so
    // this can be asked before SetHintsUseablity has run.
    bool any = false;
    ForEachHint(hints, [&](CMorphHintItem* hint, int) {
        any = hint->IsValidShapeHint(start, end);
        return !any;
    });
    return any;
}

void CPicMorphShape::SetHintsUseablity(CObList* hints)
{
    if (!hints || hints->IsEmpty())
        return;
    std::vector<CMorphHintItem*> list;
    ForEachHint(hints, [&](CMorphHintItem* hint, int) {
        // Starts from usable for all hints, which clears the outcome of an earlier call. If either
        // shape is absent, they stay that way.
        hint->usable = true;
        list.push_back(hint);
        return true;
    });
    if (!startShape || !endShape)
        return;
    for (size_t i = 0; i < list.size(); ++i) {
        CMorphHintItem* hint = list[i];
        // Of hints that share an exact start point or an exact end point, the last in the list
        // survives. If hints 0 and 2 start at the same spot, 0 is switched off and 2 keeps its
        // number. The later hint need not be usable itself to displace an earlier one.
        bool later = false;
        for (size_t k = i + 1; k < list.size() && !later; ++k)
            later = (list[k]->startPoint.x == hint->startPoint.x && list[k]->startPoint.y == hint->startPoint.y) ||
                    (list[k]->endPoint.x == hint->endPoint.x && list[k]->endPoint.y == hint->endPoint.y);
        hint->usable = hint->usable && hint->IsValidShapeHint(startShape, endShape) && !later;
    }
}

bool CPicMorphShape::MapShapeContoursToHints(CObList* hints)
{
    // CreateContourHintMapping draws a stamp of its own, so the entries it marks as used still
    // count as unused under this one.
    const int32_t stamp = NextContourPassStamp();
    // This has to come before the mapping, which builds its masks from usable hints only.
    SetHintsUseablity(hints);
    CContourSegmentList listA(startShape), listB(endShape);
    listA.CreateFromShape();
    listB.CreateFromShape();
    CreateContourHintMapping(&listA, &listB, hints);
    for (;;) {
        const int nA = listA.GetUnusedSegmentCount(stamp);
        const int nB = listB.GetUnusedSegmentCount(stamp);
        if (nA == 0 || nB == 0)
            break;
        CContourSegment* a = listA.GetNextUnusedSegment(stamp);
        CContourSegment* b = listB.GetNextUnusedSegment(stamp);
        // The last contour left on one side stays available while the other side has more. With
        // one in A and three in B, A's contour is paired with all three and marked only in the
        // final round. Both exceptions cannot hold at once, so a round marks at least one contour
        // and the loop ends.
        if (!(nA == 1 && nB != 1))
            a->usedStamp = stamp;
        if (!(nB == 1 && nA != 1))
            b->usedStamp = stamp;
        CSortedCurves sa, sb;
        BuildSortedCurveList(a->contour->firstHalf, a->contour->nHalves, &sa);
        BuildSortedCurveList(b->contour->firstHalf, b->contour->nHalves, &sb);
        CMorphSegment* segment = SegCreateFromSortedCurves(&sa, &sb, hints);
        // The two contours carry different numbers of hint segments, so this pair adds nothing.
        // The entries marked above stay marked, so the loop still moves on.
        if (!segment)
            continue;
        SetLineIndexes(segment, FirstLine(a->contour), FirstLine(b->contour));
        AppendContourSegment(segment, startShape, a->contour, endShape, b->contour);
    }
    return true;
}

void CPicMorphShape::CreateContourHintMapping(CContourSegmentList* a, CContourSegmentList* b, CObList* hints)
{
    if (!a || !b)
        return;
    const int32_t e = NextContourPassStamp();
    const int32_t tolerance = MorphHintTolerance();
    // Sets bit n of an entry's mask if hint n lies within the tolerance of some edge of the
    // contour. A contour touched by hints 0 and 2 gets 5.
    auto masks = [&](CContourSegmentList* list, int side) {
        for (CContourSegment* entry : list->entries) {
            entry->hintMask = 0;
            ForEachUsableHint(hints, [&](CMorphHintItem* hint, int n) {
                const SPOINT& p = hint->Point(side);
                SHAPE_EDGE_HALF* h = entry->contour->firstHalf;
                for (int i = 0; i < entry->contour->nHalves && h; ++i, h = MorphContourNext(h)) {
                    CURVE c;
                    HalfDirectedCurve(h, &c);
                    // Half edges are held in finer units than hint points; the shift brings the
                    // curve to the hint's units before distances are compared.
                    CurveShift(&c, -shapeUnitShift);
                    if (CurveNearestPoint(&c, &p, tolerance, nullptr) >= 0) {
                        entry->hintMask |= uint32_t{1} << n;
                        break;
                    }
                }
                return true;
            });
        }
    };
    masks(a, 1);
    masks(b, 0);

    std::vector<CContourSegment*> orderA, orderB;
    // Both orders grow together, so partners hold the same index in the refilled lists.
    auto pair = [&](CContourSegment* x, CContourSegment* y) {
        x->usedStamp = e;
        y->usedStamp = e;
        orderA.push_back(x);
        orderB.push_back(y);
    };
    // Equal masks pair.
    for (CContourSegment* x : a->entries) {
        // A mask of 0 would equal that of any other contour without hints, so those are left to
        // the position rule further down.
        if (x->hintMask == 0 || x->usedStamp == e)
            continue;
        for (CContourSegment* y : b->entries)
            if (y->usedStamp != e && y->hintMask == x->hintMask) {
                pair(x, y);
                break;
            }
    }
    if (a->GetUnusedSegmentCount(e) > 0 || b->GetUnusedSegmentCount(e) > 0) {
        if (a->GetUnusedHintSegmentCount(e) > 0 && b->GetUnusedHintSegmentCount(e) > 0) {
            while (CContourSegment* x = a->GetNextClosedHintSeg(e)) {
                CContourSegment* y = b->GetBestClosedHintSeg(e, x->hintMask);
                // The loop must end here: x has not been stamped, so the next call would return it
                // again. It stays available for the matching by runs.
                if (!y)
                    break;
                pair(x, y);
            }
        }
        // Contours whose hints are spread differently over the two shapes, such as one outline
        // against two, cannot pair whole and are taken apart into runs.
        if (a->GetUnusedHintSegmentCount(e) > 0 && b->GetUnusedHintSegmentCount(e) > 0)
            CreateSubSegmentHintMatching(a, b, e, hints);
        // What remains is ordered by position and appended behind the pairs. Contours taken apart
        // into runs already carry the stamp, so they are not picked up again.
        while (CContourSegment* x = a->GetLeftTopRuleSegment(e)) {
            x->usedStamp = e;
            orderA.push_back(x);
        }
        while (CContourSegment* y = b->GetLeftTopRuleSegment(e)) {
            y->usedStamp = e;
            orderB.push_back(y);
        }
    }
    // Refill the lists in pairing order; entries consumed run by run go.
    auto refill = [](CContourSegmentList* list, std::vector<CContourSegment*>& order) {
        for (CContourSegment*& entry : list->entries)
            if (std::find(order.begin(), order.end(), entry) == order.end()) {
                delete entry;
                entry = nullptr;
            }
        list->entries = order;
    };
    // Comes after all matching, since it deletes entries that the steps above still read. The
    // runs' segments have been added by then, so dropping their contours loses nothing.
    refill(a, orderA);
    refill(b, orderB);
}

CMorphSegment* CPicMorphShape::SegCreateFromSortedCurves(CSortedCurves* a, CSortedCurves* b, CObList* hints)
{
    if (!a || !b)
        return nullptr;
    int countA = 0, countB = 0;
    // Both lists are reordered in place so that they begin at a hint and run the same way where
    // the hints allow it. Only then do the runs match up one by one.
    a->CreateSortedHintsList(countA, hints, 1);
    b->CreateSortedHintsList(countB, hints, 0);
    // With unequal counts the runs cannot be matched in order, so the caller gets null. Contours
    // without hints give 0 on both sides and are paired as one whole run.
    if (countA != countB)
        return nullptr;
    auto* segment = new CMorphSegment;
    size_t posA = 0, posB = 0;
    std::vector<CURVE> pa, pb;
    int64_t la = 0, lb = 0;
    while (a->NextHintRun(posA, pa, la) && b->NextHintRun(posB, pb, lb)) {
        // A run without length gives nothing to divide in proportion, so pairing ends here and the
        // segment keeps what it has so far.
        if (la == 0 || lb == 0)
            break;
        PairCuts(segment, pa, pb, la, lb, true);
    }
    return segment;
}

int CPicMorphShape::CreateHintsSortedCurves(CContourSegmentList* list, std::vector<CHintsSortedCurves*>& out,
                                            int32_t stamp, CObList* hints, int side)
{
    if (!list)
        return 0;
    SHAPE* shape = side ? startShape : endShape;
    while (CContourSegment* entry = list->GetNextUnusedHintSegment(stamp, true)) {
        // Stamping takes the contour out of the pairing of whole contours, and it also lets the
        // loop reach its end.
        entry->usedStamp = stamp;
        CSortedCurves sorted;
        BuildSortedCurveList(entry->contour->firstHalf, entry->contour->nHalves, &sorted);
        int count = 0;
        sorted.CreateSortedHintsList(count, hints, side);
        SHAPE_LINE line{};
        if (shape)
            ShapeGetLine(shape, FirstLine(entry->contour), &line);
        int fillIndex = -1;
        // The selection bit is masked off so that a selected contour without a fill does not pass
        // for a filled one. An unfilled contour keeps the fill index -1.
        if (shape && (entry->contour->fill & ~styleSelectBit) != 0) {
            SHAPE_FILL fill{};
            ShapeGetFill(shape, entry->contour->fill, &fill);
            fillIndex = AddFillStyle(&fill);
        }
        const int lineIndex = shape ? AddLineStyle(&line) : -1;
        size_t pos = 0;
        std::vector<CURVE> cuts;
        int64_t length = 0;
        while (sorted.NextHintRun(pos, cuts, length)) {
            if (cuts.empty())
                continue;
            auto* run = new CHintsSortedCurves;
            for (const CURVE& c : cuts)
                run->Add(c);
            // Run ends are identified by hint number, -1 where no usable hint lies. A run from
            // hint 1 to the open end of a contour gets 1 and -1.
            run->firstHint = HintAt(hints, cuts.front().anchor1, side);
            run->lastHint = HintAt(hints, cuts.back().anchor2, side);
            run->lineIndex = lineIndex;
            run->fillIndex = fillIndex;
            out.push_back(run);
        }
    }
    return static_cast<int>(out.size());
}

void CPicMorphShape::CreateSubSegmentHintMatching(CContourSegmentList* a, CContourSegmentList* b, int32_t stamp,
                                                  CObList* hints)
{
    std::vector<CHintsSortedCurves*> runsA, runsB;
    if (CreateHintsSortedCurves(a, runsA, stamp, hints, 1) == 0 ||
        CreateHintsSortedCurves(b, runsB, stamp, hints, 0) == 0) {
        DeleteRuns(runsA);
        DeleteRuns(runsB);
        return;
    }
    // A run bounded by a hint at just one end has no counterpart between two hints, so it
    // collapses to that hint's point on the other shape. Runs without a hint at either end get no
    // segment here.
    auto oneEnd = [](const CHintsSortedCurves* run) { return (run->firstHint < 0) != (run->lastHint < 0); };
    auto endHint = [&](const CHintsSortedCurves* run) {
        return HintNumber(hints, run->firstHint >= 0 ? run->firstHint : run->lastHint);
    };
    for (const CHintsSortedCurves* run : runsA)
        if (oneEnd(run))
            if (CMorphHintItem* hint = endHint(run))
                segments.AddTail(run->MapToPoint(hint->endPoint, 0));
    // The mirror case: a run of the end shape grows out of the hint's point on the start shape.
    for (const CHintsSortedCurves* run : runsB)
        if (oneEnd(run))
            if (CMorphHintItem* hint = endHint(run))
                segments.AddTail(run->MapToPoint(hint->startPoint, 1));
    for (const CHintsSortedCurves* ra : runsA) {
        if (ra->firstHint < 0 || ra->lastHint < 0)
            continue;
        for (const CHintsSortedCurves* rb : runsB) {
            // Both numbers must agree, in order: a run from 1 to 2 matches another from 1 to 2,
            // but not one from 2 to 1. The search does not stop at a match, so every run with the
            // same pair of ends gets a segment.
            if (rb->firstHint != ra->firstHint || rb->lastHint != ra->lastHint)
                continue;
            CMorphSegment* segment = SegCreateHintsSortedCurves(ra, rb, false);
            segment->lineIndexStart = ra->lineIndex;
            segment->fillIndexStart = ra->fillIndex;
            segment->lineIndexEnd = rb->lineIndex;
            segment->fillIndexEnd = rb->fillIndex;
            segments.AddTail(segment);
        }
    }
    DeleteRuns(runsA);
    DeleteRuns(runsB);
}

CMorphSegment* CPicMorphShape::SegCreateHintsSortedCurves(const CHintsSortedCurves* a, const CHintsSortedCurves* b,
                                                          bool reverse)
{
    auto* segment = new CMorphSegment;
    // A null argument gives an empty segment instead of null, so the result can be used without a
    // test.
    if (!a || !b)
        return segment;
    std::vector<CURVE> pa, pb;
    int64_t la = 0, lb = 0;
    for (const CCurveItem& item : a->items) {
        pa.push_back(item.curve);
        la += CurveLength(&item.curve);
    }
    // Turns only the first run round, both the order of its curves and their direction. Its total
    // length does not change.
    if (reverse) {
        std::reverse(pa.begin(), pa.end());
        for (CURVE& c : pa)
            CurveReverse(&c);
    }
    for (const CCurveItem& item : b->items) {
        pb.push_back(item.curve);
        lb += CurveLength(&item.curve);
    }
    PairCuts(segment, pa, pb, la, lb, false);
    return segment;
}

// ---------------------------------------------------------------------------
// Movable hints

namespace {

// Gives the hint's place along the edge as a fraction from 0 to 1: a fixed-point result of 0x8000
// becomes 0.5. If no point is near enough, the negative result is raised to 0, the start of the
// edge.
double EdgeParam(SHAPE_EDGE* edge, const SPOINT& point)
{
    CURVE c = edge->curve;
    CurveShift(&c, -shapeUnitShift);
    const SFIXED t = CurveNearestPoint(&c, &point, 20, nullptr);
    return std::max<SFIXED>(t, 0) / 65536.0;
}

// The counterpart of EdgeParam. The point is worked out in the edge's finer units and shifted down
// afterwards, so rounding happens once, on the result.
SPOINT EdgePoint(SHAPE_EDGE* edge, double param)
{
    SPOINT p;
    CurveCalcPoint(&edge->curve, static_cast<SFIXED>(std::clamp(param, 0.0, 1.0) * 65536.0), &p);
    PointShift(&p, -shapeUnitShift);
    return p;
}

// The two half edges hold the two end vertices of the edge. Null is accepted because a hit may
// have found no edge.
bool EdgeEndsAt(const SHAPE_EDGE* edge, const SHAPE_VERTEX* vertex)
{
    return edge && vertex && (edge->half[0].vertex == vertex || edge->half[1].vertex == vertex);
}

// Lets callers pass on the neighbour of the first or last frame without a test of their own; null
// simply means no frame.
CPicFrame* SiblingFrame(CPicObj* object)
{
    return object ? object->GetCPicFramePtr() : nullptr;
}

template <typename Visit>
void ForEachMovable(CObList* list, Visit visit)
{
    if (!list)
        return;
    // The position moves on before the visitor runs, so the visitor may delete the object it is
    // given.
    for (POSITION pos = list->GetHeadPosition(); pos;)
        if (auto* movable = static_cast<MovableHint*>(list->GetNext(pos)))
            visit(movable);
}

} // namespace

MovableHint::MovableHint(SHAPE* startShape, SHAPE* endShape, CMorphHintItem* hintItem, int sideOfEdit)
    : hint(hintItem), side(static_cast<uint8_t>(sideOfEdit))
{
    if (!hint)
        return;
    // The hits keep pointers to vertices and edges of the shapes, and the fractions record where
    // on the edge the hint sat. Later updates work from these, so the object is of use only as
    // long as those edges exist.
    startHit = MorphHintHit(hint->startPoint);
    endHit = MorphHintHit(hint->endPoint);
    if (startShape)
        ShapeHitTest(startShape, &startHit);
    if (endShape)
        ShapeHitTest(endShape, &endHit);
    if (startHit.hitEdge)
        startParam = EdgeParam(startHit.hitEdge, hint->startPoint);
    if (endHit.hitEdge)
        endParam = EdgeParam(endHit.hitEdge, hint->endPoint);
}

CObList* LocateMovingHints(CPicFrame* frame, bool selectedOnly)
{
    if (!frame)
        return nullptr;
    if (selectedOnly && !ShapeHasSelection(&frame->shape))
        return nullptr;
    // A frame's outline is touched by hints from two tweens: the end points of the one leading
    // into it, and the start points of the one leaving it. The first group gets side 0, the second
    // side 1.
    auto* list = new CObList;
    CPicFrame* previous = SiblingFrame(frame->GetPrev());
    if (previous && previous->GetSpanType() == CPicFrame::kShapeTween && previous->GetHints())
        ForEachHint(previous->GetHints(), [&](CMorphHintItem* hint, int) {
            if (!hint->IsValidShapeHintEnd(&frame->shape))
                return true;
            auto* movable = new MovableHint(&previous->shape, &frame->shape, hint, 0);
            // With selectedOnly, a hint stays only if its point on this frame lies on a selected
            // edge. Deleting the wrapper leaves the hint itself in its frame's list.
            if (selectedOnly && !(movable->endHit.hitEdge && ShapeEdgeSelected(movable->endHit.hitEdge)))
                delete movable;
            else
                list->AddTail(movable);
            return true;
        });
    CPicFrame* next = SiblingFrame(frame->GetNext());
    if (next && frame->GetSpanType() == CPicFrame::kShapeTween && frame->GetHints())
        ForEachHint(frame->GetHints(), [&](CMorphHintItem* hint, int) {
            if (!hint->IsValidShapeHintBeginning(&frame->shape))
                return true;
            auto* movable = new MovableHint(&frame->shape, &next->shape, hint, 1);
            if (selectedOnly && !(movable->startHit.hitEdge && ShapeEdgeSelected(movable->startHit.hitEdge)))
                delete movable;
            else
                list->AddTail(movable);
            return true;
        });
    // Callers get null instead of an empty list. Any other result is theirs to release with
    // DeleteMovingHints.
    if (list->IsEmpty()) {
        delete list;
        return nullptr;
    }
    return list;
}

// A hint on the vertex takes its new position; a hint on an adjoining edge is placed again at its
// recorded fraction. The vertex must not be null, since a hit without a vertex holds null and
// would compare equal.
void UpdateHintVertex(CObList* list, SHAPE_VERTEX* vertex, const SPOINT& position)
{
    ForEachMovable(list, [&](MovableHint* m) {
        if (m->startHit.hitVertex == vertex)
            m->hint->startPoint = position;
        else if (EdgeEndsAt(m->startHit.hitEdge, vertex))
            UpdateHintEdge(list, m->startHit.hitEdge);
        if (m->endHit.hitVertex == vertex)
            m->hint->endPoint = position;
        else if (EdgeEndsAt(m->endHit.hitEdge, vertex))
            UpdateHintEdge(list, m->endHit.hitEdge);
    });
}

// Reads the edge's present curve, so it has to be called after the curve has changed. A hint
// recorded at 0.25 goes to the point at 0.25 of the new curve. Repeating the call for the same
// edge gives the same points.
void UpdateHintEdge(CObList* list, SHAPE_EDGE* edge)
{
    if (!edge)
        return;
    ForEachMovable(list, [&](MovableHint* m) {
        if (m->startHit.hitEdge == edge)
            m->hint->startPoint = EdgePoint(edge, m->startParam);
        if (m->endHit.hitEdge == edge)
            m->hint->endPoint = EdgePoint(edge, m->endParam);
    });
}

bool SaveHintVertexUndo(CPicFrame* frame, CObList* list, SHAPE_VERTEX* vertex)
{
    if (!frame || !list || list->IsEmpty())
        return false;
    bool depends = false;
    ForEachMovable(list, [&](MovableHint* m) {
        // These are the same conditions under which UpdateHintVertex moves a point, so the two
        // must be changed together. The undo is saved once, however many hints depend on the
        // vertex, and has to be saved before they move.
        depends = depends || m->startHit.hitVertex == vertex || m->endHit.hitVertex == vertex ||
                  EdgeEndsAt(m->startHit.hitEdge, vertex) || EdgeEndsAt(m->endHit.hitEdge, vertex);
    });
    if (depends)
        frame->SaveHintUndo();
    return depends;
}

bool SaveHintEdgeUndo(CPicFrame* frame, CObList* list, SHAPE_EDGE* edge)
{
    if (!frame || !list || list->IsEmpty() || !edge)
        return false;
    bool sits = false;
    // Covers the hints UpdateHintEdge would move. If none sits on the edge, no undo is saved and
    // the result is false.
    ForEachMovable(list, [&](MovableHint* m) { sits = sits || m->startHit.hitEdge == edge || m->endHit.hitEdge == edge; });
    if (sits)
        frame->SaveHintUndo();
    return sits;
}

void TransformMorphHints(CPicFrame* frame, CObList* list, const MATRIX* matrix)
{
    if (!list || list->IsEmpty() || !matrix)
        return;
    // The undo has to be saved before the points change. Without a frame the hints are moved with
    // no undo.
    if (frame)
        frame->SaveHintUndo();
    ForEachMovable(list, [&](MovableHint* m) {
        // Only the point on the edited frame moves. With side 1 that is the start point, with side
        // 0 the end point; the other end belongs to the neighbouring frame's shape.
        SPOINT& p = m->side ? m->hint->startPoint : m->hint->endPoint;
        SPOINT moved;
        MatrixTransformPoint(matrix, &p, &moved);
        p = moved;
    });
}

void DeleteMovingHints(CObList** list)
{
    if (!list || !*list)
        return;
    // CObList does not delete its elements, so the wrappers are freed before the list. The
    // caller's pointer is then cleared, and a second call returns at the first test.
    ForEachMovable(*list, [](MovableHint* m) { delete m; });
    (*list)->RemoveAll();
    delete *list;
    *list = nullptr;
}
