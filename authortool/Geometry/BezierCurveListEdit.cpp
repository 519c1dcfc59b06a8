// The curve list's work through its shape: the rebuild from the shape's
// edges, connectivity through shared vertices, hit tests, chains, and the
// edits that go through the curves (moving points, deleting anchors,
// following splits).
#include "Geometry/BezierCurveList.h"

#include "Geometry/Curve.h"
#include "Geometry/PathFit.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeJoin.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr SCOORD kNearTwips = 20;           // anchors this close in x and y are one point
constexpr int kPieceTolerance = 16;
constexpr int kMaxDeadEnds = 24;
constexpr int kTraversalStack = 3000;
// A point this close (shape units, 2 twips) to a moved curve lies on it.
constexpr SCOORD kOnMovedCurve = 512;

int32_t NextStamp() { return ++shapeTime; }

bool EdgeStamped(const SHAPE_EDGE* e, int32_t stamp) { return e->half[0].visit == stamp; }

void StampEdge(SHAPE_EDGE* e, int32_t stamp)
{
    e->half[0].visit = stamp;
    e->half[1].visit = stamp;
}

bool Near(const SPOINT& a, const SPOINT& b, SCOORD d)
{
    return std::llabs(int64_t{a.x} - b.x) <= d && std::llabs(int64_t{a.y} - b.y) <= d;
}

SPOINT Shifted(SPOINT p, int bits)
{
    PointShift(&p, bits);
    return p;
}

// The pieces of a curve's path, in order.
std::vector<CURVE> PiecesOf(CBezierCurveDef* def)
{
    std::vector<CURVE> pieces;
    if (!def || def->path.nPoints < 2)
        return pieces;
    PATH_STEPPER stepper;
    PathInitStepper(&def->path, &stepper);
    CURVE piece;
    while (PathStep(&stepper, &piece))
        pieces.push_back(piece);
    return pieces;
}

// Whether the match of a piece with an edge runs against the edge.
bool MatchCrossed(const CURVE& piece, const SHAPE_EDGE* edge)
{
    CURVE p = piece;
    CurveSimplify(&p);
    const SPOINT a = Shifted(edge->curve.anchor1, -shapeUnitShift);
    return !(p.anchor1 == a);
}

uint16_t Plain(uint16_t style) { return static_cast<uint16_t>(style & ~styleSelectBit); }

// The cubic of a shape edge in twips: straight edges keep their handles on
// their anchors, curved ones are raised exactly.
void RaisedEdge(const CURVE& units, SPOINT out[4])
{
    const CURVE& c = units;
    out[0] = c.anchor1;
    out[1] = c.anchor1;
    out[2] = c.anchor2;
    out[3] = c.anchor2;
    if (!c.isLine) {
        auto third = [](SCOORD anchor, SCOORD control) {
            return static_cast<SCOORD>(anchor + (2 * (int64_t{control} - anchor)) / 3);
        };
        out[1] = {third(c.anchor1.x, c.control.x), third(c.anchor1.y, c.control.y)};
        out[2] = {third(c.anchor2.x, c.control.x), third(c.anchor2.y, c.control.y)};
    }
    for (int i = 0; i < 4; ++i)
        PointShift(&out[i], -shapeUnitShift);
}

// The shape's edges by their two ends in twips (either order): the edge
// match rule needs equal ends, so the candidates of a piece are found at
// once, whatever the size of the shape and however its tree is split.
class EdgeEndIndex
{
public:
    explicit EdgeEndIndex(SHAPE* shape)
    {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            order.push_back(e);
            byEnds.emplace(Key(Shifted(e->curve.anchor1, -shapeUnitShift), Shifted(e->curve.anchor2, -shapeUnitShift)),
                           order.size() - 1);
        }
    }
    // The edges with these ends, in the shape's iteration order.
    std::vector<SHAPE_EDGE*> Candidates(const CURVE& piece) const
    {
        std::vector<size_t> at;
        auto range = byEnds.equal_range(Key(piece.anchor1, piece.anchor2));
        for (auto it = range.first; it != range.second; ++it)
            at.push_back(it->second);
        std::sort(at.begin(), at.end());
        std::vector<SHAPE_EDGE*> edges;
        edges.reserve(at.size());
        for (size_t i : at)
            edges.push_back(order[i]);
        return edges;
    }

private:
    static uint64_t Mix(const SPOINT& p)
    {
        return (uint64_t(uint32_t(p.x)) << 32) ^ uint32_t(p.y) * 0x9E3779B97F4A7C15ull;
    }
    static uint64_t Key(const SPOINT& a, const SPOINT& b)
    {
        const uint64_t x = Mix(a), y = Mix(b);
        return x < y ? x * 31 + y : y * 31 + x;   // the same either way round
    }
    std::vector<SHAPE_EDGE*> order;
    std::unordered_multimap<uint64_t, size_t> byEnds;
};

// The curve takes the line and side fills of the edge its first piece
// matches, as the rebuild from the shape gives them; with no such edge it
// keeps its own.
void TakeEdgeStyles(CBezierCurveDef* def, const EdgeEndIndex& index)
{
    const std::vector<CURVE> pieces = PiecesOf(def);
    if (pieces.empty())
        return;
    CURVE piece = pieces.front();
    CurveSimplify(&piece);
    for (SHAPE_EDGE* e : index.Candidates(piece)) {
        if (!BezierPieceMatchesEdge(piece, e))
            continue;
        const bool crossed = MatchCrossed(piece, e);
        def->lineStyle = Plain(e->line);
        def->fillStyle0 = Plain(crossed ? e->half[1].fill : e->half[0].fill);
        def->fillStyle1 = Plain(crossed ? e->half[0].fill : e->half[1].fill);
        return;
    }
}

CBezierCurveDef* CurveOfPoints(const SPOINT pts[4], const CBezierCurveDef* styleFrom)
{
    auto* def = new CBezierCurveDef;
    def->SetNewCurveBCPS(pts);
    if (styleFrom) {
        def->lineStyle = styleFrom->lineStyle;
        def->fillStyle0 = styleFrom->fillStyle0;
        def->fillStyle1 = styleFrom->fillStyle1;
    }
    return def;
}

} // namespace

// ---------------------------------------------------------------------------
// Rebuild from the shape

bool CBezierCurveList::CreateCubicCurvesFromScene(SHAPE* target)
{
    if (!target)
        return false;
    shape = target;
    const int32_t stamp = NextStamp();
    // The open path's start.
    SPOINT startAnchor{0, 0}, otherAnchor{0, 0};
    bool haveStart = false;
    for (CBezierCurveDef* def : curves) {
        if (def && def->bcpCount == 4 && (def->startsAtAnchor0 || def->startsAtAnchor3)) {
            const bool at0 = def->startsAtAnchor0 != 0;
            startAnchor = def->bcps[at0 ? 0 : 3].pt;
            otherAnchor = def->bcps[at0 ? 3 : 0].pt;
            haveStart = true;
        }
    }

    bool changed = false;
    const EdgeEndIndex index(target);
    std::vector<SHAPE_EDGE*> matched;   // as many as the path has pieces
    for (CBezierCurveDef* def : curves) {
        if (!def)
            continue;
        const std::vector<CURVE> pieces = PiecesOf(def);
        if (pieces.empty()) {
            if (listFlags & listKeepUnmatched)
                def->curveFlags |= CBezierCurveDef::curveMatched;
            else
                def->curveFlags &= static_cast<uint16_t>(~CBezierCurveDef::curveMatched);
            continue;
        }
        matched.clear();
        matched.reserve(pieces.size());
        bool anchor0OnEnd = false, anchor3OnEnd = false;
        bool whole = true;
        for (size_t k = 0; k < pieces.size() && whole; ++k) {
            CURVE piece = pieces[k];
            CurveSimplify(&piece);
            SHAPE_EDGE* found = nullptr;
            for (SHAPE_EDGE* e : index.Candidates(piece)) {
                if (EdgeStamped(e, stamp) || std::find(matched.begin(), matched.end(), e) != matched.end())
                    continue;
                if (!BezierPieceMatchesEdge(piece, e))
                    continue;
                const bool crossed = MatchCrossed(piece, e);
                const uint16_t f0 = Plain(crossed ? e->half[1].fill : e->half[0].fill);
                const uint16_t f1 = Plain(crossed ? e->half[0].fill : e->half[1].fill);
                if (k > 0 && (Plain(e->line) != def->lineStyle || f0 != def->fillStyle0 || f1 != def->fillStyle1))
                    continue;
                found = e;
                if (k == 0) {
                    def->shapeStart = crossed ? e->curve.anchor2 : e->curve.anchor1;
                    def->lineStyle = Plain(e->line);
                    def->fillStyle0 = f0;
                    def->fillStyle1 = f1;
                }
                def->shapeEnd = crossed ? e->curve.anchor1 : e->curve.anchor2;
                break;
            }
            if (!found) {
                whole = false;
                break;
            }
            matched.push_back(found);
            for (const SPOINT& end : {pieces[k].anchor1, pieces[k].anchor2}) {
                anchor0OnEnd = anchor0OnEnd || (def->bcpCount > 0 && end == def->bcps[0].pt);
                anchor3OnEnd = anchor3OnEnd || (def->bcpCount > 3 && end == def->bcps[3].pt);
            }
        }
        if (!whole) {
            def->curveFlags &= static_cast<uint16_t>(~CBezierCurveDef::curveMatched);
            continue;
        }
        // An anchor off the path moves to the nearest piece end.
        auto snapAnchor = [&](int i) {
            SCOORD best = 100000;
            SPOINT to = def->bcps[i].pt;
            for (const CURVE& piece : pieces)
                for (const SPOINT& end : {piece.anchor1, piece.anchor2})
                    if (const SCOORD d = PointDistance(&end, &def->bcps[i].pt); d < best) {
                        best = d;
                        to = end;
                    }
            def->bcps[i].pt = to;
        };
        if (def->bcpCount == 4) {
            if (!anchor0OnEnd)
                snapAnchor(0);
            if (!anchor3OnEnd)
                snapAnchor(3);
        }
        def->curveFlags |= CBezierCurveDef::curveMatched;
        for (SHAPE_EDGE* e : matched)
            StampEdge(e, stamp);
    }

    // Curves that lost an edge go.
    int pendingFlag = 0;   // 1 anchor 0, 3 anchor 3
    for (size_t i = 0; i < curves.size();) {
        CBezierCurveDef* def = curves[i];
        const bool keepLoop = (listFlags & listKeepUnmatched) && def && def->bcpCount == 4 &&
                              def->bcps[0].pt == def->bcps[3].pt;
        if (def && ((def->curveFlags & CBezierCurveDef::curveMatched) || keepLoop)) {
            ++i;
            continue;
        }
        if (def && def->startsAtAnchor0)
            pendingFlag = 1;
        else if (def && def->startsAtAnchor3)
            pendingFlag = 3;
        RemoveAt(static_cast<long>(i));
        changed = true;
        i = 0;
    }

    // Every edge left over becomes a curve of its own.
    QTREE_ITER iter;
    QTreeIterInit(&iter, &target->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (EdgeStamped(e, stamp))
            continue;
        SPOINT raised[4];
        RaisedEdge(e->curve, raised);
        auto* def = new CBezierCurveDef;
        def->SetNewCurveBCPS(raised);
        def->shapeStart = e->curve.anchor1;
        def->shapeEnd = e->curve.anchor2;
        CURVE twips;
        CurveShift(&e->curve, -shapeUnitShift, &twips);
        PathAddCurve(&def->path, &twips, 3);
        def->lineStyle = Plain(e->line);
        def->fillStyle0 = Plain(e->half[0].fill);
        def->fillStyle1 = Plain(e->half[1].fill);
        def->curveFlags = CBezierCurveDef::curveMatched;
        if (pendingFlag) {
            const SPOINT& flagged = def->bcps[pendingFlag == 1 ? 0 : 3].pt;
            const SPOINT& other = def->bcps[pendingFlag == 1 ? 3 : 0].pt;
            if (flagged == startAnchor || other == otherAnchor) {
                (pendingFlag == 1 ? def->startsAtAnchor0 : def->startsAtAnchor3) = 1;
                pendingFlag = 0;
            }
        }
        StampEdge(e, stamp);
        curves.push_back(def);
        changed = true;
    }

    if (changed) {
        RevalidateCurveConnectivity(target);
        if (haveStart) {
            bool placed = false;
            for (CBezierCurveDef* def : curves)
                if (def && def->bcpCount == 4 && !placed) {
                    if (def->bcps[0].pt == startAnchor && def->bcps[3].pt == otherAnchor) {
                        def->startsAtAnchor0 = 1;
                        placed = true;
                    } else if (def->bcps[3].pt == startAnchor && def->bcps[0].pt == otherAnchor) {
                        def->startsAtAnchor3 = 1;
                        placed = true;
                    }
                }
            if (!placed) {
                for (auto it = curves.rbegin(); it != curves.rend(); ++it) {
                    CBezierCurveDef* def = *it;
                    if (!def || def->bcpCount != 4)
                        continue;
                    if (def->bcps[0].pt == startAnchor) {
                        def->startsAtAnchor0 = 1;
                        break;
                    }
                    if (def->bcps[3].pt == startAnchor) {
                        def->startsAtAnchor3 = 1;
                        break;
                    }
                }
            }
        }
    }
    return changed;
}

bool CBezierCurveList::RevalidateCurveConnectivity(SHAPE* target)
{
    if (!target)
        return false;
    QTREE_ITER all;
    QTreeIterInit(&all, &target->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&all))
        e->curveId = -1;
    const EdgeEndIndex index(target);
    for (size_t i = 0; i < curves.size(); ++i) {
        for (const CURVE& piece : PiecesOf(curves[i])) {
            for (SHAPE_EDGE* e : index.Candidates(piece))
                if (BezierPieceMatchesEdge(piece, e)) {
                    e->curveId = static_cast<int32_t>(i);
                    break;
                }
        }
    }
    return true;
}

bool CBezierCurveList::SyncSharedAnchorSelection()
{
    if (!shape)
        return true;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
    std::vector<CBezierCurveDef*> met;
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        met.clear();
        bool selected = false;
        for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
            CBezierCurveDef* def = GetCurveSegment(HalfEdge(h)->curveId);
            if (!def || def->bcpCount < 4 || std::find(met.begin(), met.end(), def) != met.end())
                continue;
            met.push_back(def);
            selected = selected || (def->shapeStart == v->pt && def->IsCurveBCPSelected(0)) ||
                       (def->shapeEnd == v->pt && def->IsCurveBCPSelected(3));
        }
        if (!selected)
            continue;
        for (CBezierCurveDef* def : met) {
            if (def->shapeStart == v->pt)
                def->SelectCurveBCP(0, 1);
            if (def->shapeEnd == v->pt)
                def->SelectCurveBCP(3, 1);
            def->SelectCurve(1);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Hit tests

bool CBezierCurveList::FindBezierPoints(tagBezierFindInfo* info) const
{
    if (!info)
        return false;
    if (info->flags & tagBezierFindInfo::findReset) {
        info->Reset();
        info->flags = static_cast<uint16_t>(info->flags & ~tagBezierFindInfo::findReset);
    }
    const bool skip = (info->flags & tagBezierFindInfo::findSkip) != 0;
    if (info->flags & tagBezierFindInfo::findSelectedAnchor) {
        for (size_t i = 0; i < curves.size(); ++i) {
            CBezierCurveDef* def = curves[i];
            if (!def || (skip && static_cast<int64_t>(i) == info->skipIndex))
                continue;
            for (int a : {0, 3})
                if (a < def->bcpCount && def->IsCurveBCPSelected(a)) {
                    info->curveIndex = static_cast<int64_t>(i);
                    info->bcpIndex = a;
                    info->hitKind = tagBezierFindInfo::hitAnchor;
                    info->hitPoint = def->bcps[a].pt;
                    break;
                }
        }
        return info->hitKind < tagBezierFindInfo::hitNothing;
    }
    int64_t accepted = 0;   // the distance of the candidate accepted last
    auto offer = [&](int32_t kind, int64_t distance, size_t curve, int64_t bcp, const SPOINT& at) {
        const bool better = info->hitKind > kind && distance < info->tolerance;
        const bool nearer = info->hitKind == kind && distance < accepted;
        if (!better && !nearer)
            return;
        info->hitKind = kind;
        info->curveIndex = static_cast<int64_t>(curve);
        info->bcpIndex = bcp;
        info->hitPoint = at;
        accepted = distance;
    };
    for (size_t i = 0; i < curves.size(); ++i) {
        CBezierCurveDef* def = curves[i];
        if (!def || (skip && static_cast<int64_t>(i) == info->skipIndex))
            continue;
        for (int a : {0, 3})
            if (a < def->bcpCount)
                offer(tagBezierFindInfo::hitAnchor, PointDistance(&def->bcps[a].pt, &info->point), i, a,
                      def->bcps[a].pt);
        if (def->bcpCount == 4) {
            if (def->bcps[0].flags & BCP_ENTRY::bcpShowHandles)
                offer(tagBezierFindInfo::hitHandle, PointDistance(&def->bcps[1].pt, &info->point), i, 1,
                      def->bcps[1].pt);
            if (def->bcps[3].flags & BCP_ENTRY::bcpShowHandles)
                offer(tagBezierFindInfo::hitHandle, PointDistance(&def->bcps[2].pt, &info->point), i, 2,
                      def->bcps[2].pt);
            if ((def->validBCPs & CBezierCurveDef::validPrev) && def->IsCurveBCPSelected(0))
                offer(tagBezierFindInfo::hitHandle, PointDistance(&def->prevBCP, &info->point), i, 0, def->prevBCP);
            if ((def->validBCPs & CBezierCurveDef::validNext) && def->IsCurveBCPSelected(3))
                offer(tagBezierFindInfo::hitHandle, PointDistance(&def->nextBCP, &info->point), i, 3, def->nextBCP);
        }
        if (info->hitKind >= tagBezierFindInfo::hitBody && def->path.nPoints >= 2) {
            SPOINT nearest{0, 0};
            uint32_t position = 0;
            if (PathFitPoint(&def->path, &info->point, info->tolerance, &nearest, &position))
                offer(tagBezierFindInfo::hitBody, PointDistance(&nearest, &info->point), i, -1, nearest);
        }
    }
    return info->hitKind < tagBezierFindInfo::hitNothing;
}

long CBezierCurveList::GetCurveIndexFromPt(const SPOINT* p, int tolerance) const
{
    if (!p)
        return -1;
    tagBezierFindInfo info;
    info.point = *p;
    info.tolerance = tolerance;
    FindBezierPoints(&info);
    if (info.hitKind == tagBezierFindInfo::hitAnchor || info.hitKind == tagBezierFindInfo::hitBody)
        return static_cast<long>(info.curveIndex);
    return -1;
}

bool CBezierCurveList::IsCurveRangeClosed(const SPOINT* p, int tolerance, const SPOINT* q, long* index,
                                          SPOINT* hit) const
{
    if (!p || !q || Near(*p, *q, tolerance))
        return false;
    tagBezierFindInfo info;
    info.point = *p;
    info.tolerance = tolerance;
    FindBezierPoints(&info);
    if (index)
        *index = static_cast<long>(info.curveIndex);
    if (hit)
        *hit = info.hitPoint;
    if (info.hitKind != tagBezierFindInfo::hitAnchor)
        return false;
    const SPOINT units = Shifted(info.hitPoint, shapeUnitShift);
    return FindConnections(&units, nullptr, nullptr, 128, 256) == 1;
}

// ---------------------------------------------------------------------------
// Connectivity

namespace {

// The other curve of exactly two curve ends at a point; -1 otherwise.
long SharedAt(const CBezierCurveList& list, long i, const SPOINT& at)
{
    int indices[3] = {-1, -1, -1};
    int ends[3] = {0, 0, 0};
    // Three are asked for, so that a vertex of three curve ends is told
    // from one of two.
    if (list.FindConnections(&at, indices, ends, 3, 16) != 2)
        return -1;
    const long other = indices[0] == i ? indices[1] : indices[0];
    return list.GetCurveSegment(other) ? other : -1;
}

} // namespace

long CBezierCurveList::GetNextSharedCurveIndex(long i, long* end) const
{
    CBezierCurveDef* def = GetCurveSegment(i);
    if (!def)
        return -1;
    const long other = SharedAt(*this, i, def->shapeEnd);
    if (other >= 0 && end)
        *end = GetCurveSegment(other)->shapeStart == def->shapeEnd ? 0 : 3;
    return other;
}

long CBezierCurveList::GetPrevSharedCurveIndex(long i, long* end) const
{
    CBezierCurveDef* def = GetCurveSegment(i);
    if (!def)
        return -1;
    const long other = SharedAt(*this, i, def->shapeStart);
    if (other >= 0 && end)
        *end = GetCurveSegment(other)->shapeStart == def->shapeStart ? 0 : 3;
    return other;
}

long CBezierCurveList::GetOtherConnectedCurveIndex(long i, long next, long* end) const
{
    return next ? GetNextSharedCurveIndex(i, end) : GetPrevSharedCurveIndex(i, end);
}

long CBezierCurveList::GetListOfConnectedCurves(long start, long, CDWordArray& out, int8_t forward, int8_t noBacktrack,
                                                int8_t append)
{
    out.RemoveAll();
    for (CBezierCurveDef* def : curves)
        if (def)
            def->curveFlags &= static_cast<uint16_t>(~CBezierCurveDef::curveMark);
    if (!GetCurveSegment(start))
        return 0;
    out.Add(static_cast<uint32_t>(start));
    auto listed = [&out](long c) {
        for (int k = 0; k < out.GetSize(); ++k)
            if (static_cast<long>(out[k]) == c)
                return true;
        return false;
    };
    auto walk = [&](bool next, bool second) {
        long left = -1, current = start;
        for (size_t steps = 0; steps <= curves.size(); ++steps) {
            long end = 0;
            long reached = GetOtherConnectedCurveIndex(current, next, &end);
            if (noBacktrack && reached >= 0 && reached == left)
                reached = GetOtherConnectedCurveIndex(current, !next, &end);
            if (reached < 0 || listed(reached))
                return;
            curves[static_cast<size_t>(reached)]->curveFlags |= CBezierCurveDef::curveMark;
            if (second && append)
                out.Add(static_cast<uint32_t>(reached));
            else
                out.InsertAt(0, static_cast<uint32_t>(reached));
            left = current;
            current = reached;
        }
    };
    walk(forward != 0, false);
    walk(forward == 0, true);
    return out.GetSize();
}

bool CBezierCurveList::FindStartAnchor(SPOINT* p, int& index) const
{
    index = -1;
    if (p)
        *p = {0, 0};
    for (size_t i = 0; i < curves.size(); ++i) {
        CBezierCurveDef* def = curves[i];
        if (!def || def->bcpCount < 4)
            continue;
        if (def->startsAtAnchor0 || def->startsAtAnchor3) {
            index = static_cast<int>(i);
            if (p)
                *p = def->bcps[def->startsAtAnchor0 ? 0 : 3].pt;
            return true;
        }
    }
    return false;
}

bool CBezierCurveList::FindStartAnchorOfConnectedList(SPOINT& a, int& aIndex, SPOINT& b, int& bIndex) const
{
    aIndex = bIndex = -1;
    a = b = {0, 0};
    struct SPOINTITEM {
        SPOINT point;
        int32_t curveIndex;
        int32_t count;
    };
    std::vector<SPOINTITEM> items;
    for (size_t i = 0; i < curves.size(); ++i) {
        CBezierCurveDef* def = curves[i];
        if (!def || def->bcpCount < 4)
            continue;
        for (int k : {0, 3}) {
            const SPOINT p = def->bcps[k].pt;
            bool placed = false;
            for (size_t j = 0; j < items.size() && !placed; ++j) {
                if (Near(items[j].point, p, kNearTwips)) {
                    ++items[j].count;
                    placed = true;
                } else if (int64_t{items[j].point.x} + items[j].point.y < int64_t{p.x} + p.y) {
                    items.insert(items.begin() + static_cast<long>(j), SPOINTITEM{p, static_cast<int32_t>(i), 1});
                    placed = true;
                }
            }
            if (!placed)
                items.push_back(SPOINTITEM{p, static_cast<int32_t>(i), 1});
        }
    }
    int odd = 0;
    for (const SPOINTITEM& item : items) {
        if (item.count % 2 == 0)
            continue;
        if (odd == 0) {
            b = item.point;
            bIndex = item.curveIndex;
        } else if (odd == 1) {
            a = item.point;
            aIndex = item.curveIndex;
        }
        ++odd;
    }
    return odd == 2;
}

long CBezierCurveList::GetBestListOfConnectedCurves(SPOINT p, int curve, CDWordArray& out)
{
    out.RemoveAll();
    CDWordArray path, best;
    int deadEnds = 0;
    BestChainSearch(curve, p, path, best, deadEnds, nullptr);
    out.Copy(best);
    return out.GetSize();
}

int32_t CBezierCurveList::BestChainSearch(int curve, SPOINT p, CDWordArray& path, CDWordArray& best, int& deadEnds,
                                          const std::vector<uint8_t>* callerVisited)
{
    CBezierCurveDef* def = GetCurveSegment(curve);
    if (!def || def->bcpCount < 4)
        return path.GetSize();
    bool forward;
    if (Near(def->bcps[0].pt, p, kNearTwips))
        forward = true;
    else if (Near(def->bcps[3].pt, p, kNearTwips))
        forward = false;
    else
        return path.GetSize();
    std::vector<uint8_t> visited = callerVisited ? *callerVisited : std::vector<uint8_t>(curves.size() / 8 + 1, 0);
    auto mark = [&visited](size_t c) { visited[c / 8] = static_cast<uint8_t>(visited[c / 8] | (1u << (c % 8))); };
    auto seen = [&visited](size_t c) { return (visited[c / 8] >> (c % 8)) & 1u; };
    mark(static_cast<size_t>(curve));
    path.Add(static_cast<uint32_t>(forward ? curve + 1 : -(curve + 1)));
    const int total = static_cast<int>(curves.size());
    bool done = false;
    int current = curve;
    bool currentForward = forward;
    for (;;) {
        if (deadEnds > kMaxDeadEnds || done)
            break;
        CBezierCurveDef* c = curves[static_cast<size_t>(current)];
        const SPOINT exit = c->bcps[currentForward ? 3 : 0].pt;
        const SPOINT handle = c->bcps[currentForward ? 2 : 1].pt;
        const SPOINT other = c->bcps[currentForward ? 0 : 3].pt;
        const SPOINT from = Near(handle, exit, kNearTwips) ? other : handle;
        const double a0 = std::atan2(double(exit.y) - from.y, double(exit.x) - from.x);
        struct edgeData {
            int32_t curveIndex;
            double angleDiff;
            bool forward;
            CBezierCurveDef* curve;
        };
        std::vector<edgeData> candidates;
        for (int i = 0; i < total; ++i) {
            CBezierCurveDef* d = curves[static_cast<size_t>(i)];
            if (!d || d->bcpCount < 4 || seen(static_cast<size_t>(i)))
                continue;
            bool entersForward;
            if (Near(d->bcps[0].pt, exit, kNearTwips))
                entersForward = true;
            else if (Near(d->bcps[3].pt, exit, kNearTwips))
                entersForward = false;
            else
                continue;
            SPOINT dir;
            if (entersForward)
                dir = !Near(d->bcps[2].pt, d->bcps[3].pt, kNearTwips)
                          ? SPOINT{d->bcps[1].pt.x - d->bcps[0].pt.x, d->bcps[1].pt.y - d->bcps[0].pt.y}
                          : SPOINT{d->bcps[3].pt.x - d->bcps[0].pt.x, d->bcps[3].pt.y - d->bcps[0].pt.y};
            else
                dir = !Near(d->bcps[1].pt, d->bcps[0].pt, kNearTwips)
                          ? SPOINT{d->bcps[2].pt.x - d->bcps[3].pt.x, d->bcps[2].pt.y - d->bcps[3].pt.y}
                          : SPOINT{d->bcps[0].pt.x - d->bcps[3].pt.x, d->bcps[0].pt.y - d->bcps[3].pt.y};
            const edgeData candidate{i, std::fabs(a0 - std::atan2(double(dir.y), double(dir.x))), entersForward, d};
            if (Near(d->bcps[0].pt, d->bcps[3].pt, kNearTwips)) {
                candidates.push_back(candidate);
                break;
            }
            auto at = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const edgeData& e) { return e.angleDiff > candidate.angleDiff; });
            candidates.insert(at, candidate);
        }
        if (candidates.empty()) {
            done = true;
            continue;
        }
        if (candidates.size() == 1) {
            const edgeData& only = candidates.front();
            mark(static_cast<size_t>(only.curveIndex));
            path.Add(static_cast<uint32_t>(only.forward ? only.curveIndex + 1 : -(only.curveIndex + 1)));
            current = only.curveIndex;
            currentForward = only.forward;
            continue;
        }
        const int remembered = path.GetSize();
        for (const edgeData& candidate : candidates) {
            if (done || deadEnds > kMaxDeadEnds)
                break;
            const SPOINT entry = candidate.curve->bcps[candidate.forward ? 0 : 3].pt;
            if (BestChainSearch(candidate.curveIndex, entry, path, best, deadEnds, &visited) == total)
                done = true;
            else
                path.SetSize(remembered);
        }
        break;
    }
    if (path.GetSize() > best.GetSize())
        best.Copy(path);
    if (deadEnds <= kMaxDeadEnds && path.GetSize() < total)
        ++deadEnds;
    return path.GetSize();
}

// ---------------------------------------------------------------------------
// Creation history and selection

long CBezierCurveList::GetNewestCreatedCurveIndex() const
{
    long index = -1;
    int64_t newest = -1;
    for (size_t i = 0; i < curves.size(); ++i)
        if (curves[i] && curves[i]->creationAge > newest) {
            newest = curves[i]->creationAge;
            index = static_cast<long>(i);
        }
    return index;
}

bool CBezierCurveList::SetNewestCreatedCurveWasDeleted(int8_t on)
{
    const bool was = newestCreatedCurveWasDeleted;
    newestCreatedCurveWasDeleted = on != 0;
    return was;
}

void CBezierCurveList::SelectCurveSegmentsInList(const CDWordArray& list, int8_t select)
{
    for (int k = 0; k < list.GetSize(); ++k)
        if (CBezierCurveDef* def = GetCurveSegment(static_cast<long>(list[k])))
            def->SelectCurve(select);
}

bool CBezierCurveList::AreCurvesInSegmentListSelected(const CDWordArray& list, int8_t any) const
{
    if (curves.empty() || list.GetSize() == 0)
        return false;
    bool all = true, one = false;
    for (int k = 0; k < list.GetSize(); ++k) {
        const bool selected = IsCurveSelected(static_cast<long>(list[k]));
        all = all && selected;
        one = one || selected;
    }
    return any ? one : all;
}

bool CBezierCurveList::SelectCurvesAndBCPSinRect(const SRECT* rect, int8_t select, SHAPE*, int8_t toggle)
{
    if (!rect || !shape)
        return true;
    const bool toggling = toggle && select;
    PATH box;
    PathMakeRect(&box, rect);
    const int32_t stamp = NextStamp();
    std::vector<SHAPE_EDGE*> reached;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (EdgeStamped(e, stamp))
            continue;
        CURVE twips;
        CurveShift(&e->curve, -shapeUnitShift, &twips);
        const int where = PathCurveIn(&box, &twips);
        if (where != 2 && where != 3)
            continue;
        std::vector<SHAPE_VERTEX*> stack;
        if (e->half[0].vertex)
            stack.push_back(e->half[0].vertex);
        StampEdge(e, stamp);
        reached.push_back(e);
        while (!stack.empty()) {
            SHAPE_VERTEX* v = stack.back();
            stack.pop_back();
            for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
                SHAPE_EDGE* edge = HalfEdge(h);
                if (h->visit == stamp)
                    continue;
                StampEdge(edge, stamp);
                reached.push_back(edge);
                SHAPE_VERTEX* far = edge->half[0].vertex == v ? edge->half[1].vertex : edge->half[0].vertex;
                if (far && stack.size() < kTraversalStack)
                    stack.push_back(far);
            }
        }
    }
    PathFree(&box);
    std::vector<CBezierCurveDef*> handled;
    for (SHAPE_EDGE* e : reached) {
        CBezierCurveDef* def = GetCurveSegment(e->curveId);
        if (!def)
            continue;
        int8_t value0 = select, value3 = select;
        if (toggling) {
            if (std::find(handled.begin(), handled.end(), def) != handled.end())
                continue;
            handled.push_back(def);
            if (def->IsCurveBCPSelected(0))
                value0 = 0;
            if (def->IsCurveBCPSelected(3))
                value3 = 0;
        }
        def->SelectCurve(select);
        if (def->bcpCount > 0 && RectPointIn(rect, &def->bcps[0].pt))
            def->SelectCurveBCP(0, value0);
        if (def->bcpCount > 3 && RectPointIn(rect, &def->bcps[3].pt))
            def->SelectCurveBCP(3, value3);
    }
    return true;
}

long CBezierCurveList::GetSelectedCurvesAndBCPS(std::vector<unsigned>& out) const
{
    out.clear();
    out.push_back(static_cast<unsigned>(curves.size()));
    for (CBezierCurveDef* def : curves)
        for (long i = 0; def && i < def->bcpCount && i < 4; ++i)
            out.push_back(def->IsCurveBCPSelected(i) ? 1u : 0u);
    return static_cast<long>(out.size());
}

bool CBezierCurveList::SetSelectedCurvesAndBCPS(const std::vector<unsigned>& in)
{
    if (in.empty())
        throw std::out_of_range("empty selection vector");
    if (in[0] != curves.size())
        return false;
    size_t k = 1;
    for (CBezierCurveDef* def : curves)
        for (long i = 0; def && i < def->bcpCount && i < 4; ++i) {
            if (k >= in.size())
                throw std::out_of_range("selection vector too short");
            def->SelectCurveBCP(i, in[k++] ? 1 : 0);
        }
    return true;
}

void CBezierCurveList::SelectionBounds(SRECT* r, const MATRIX* m) const
{
    if (!r)
        return;
    MATRIX identity;
    MatrixIdentity(&identity);
    for (CBezierCurveDef* def : curves) {
        if (!def || !def->IsCurveSelected() || def->path.nPoints < 2)
            continue;
        SRECT b;
        PathXBounds(&def->path, m ? m : &identity, &b);
        RectUnion(r, &b, r);
    }
}

// ---------------------------------------------------------------------------
// Edits

bool CBezierCurveList::UpdateShapeForInvalidCurves()
{
    return RebuildInvalidCurves(true);
}

bool CBezierCurveList::RebuildInvalidCurves(bool takeStyles)
{
    if (!shape)
        return false;
    // The moved curves alone, with their fills, tell afterwards which
    // places they enclose.
    SHAPE scratch;
    if (ShapeInit(&scratch, &shape->qtree.bounds) != 0)
        return false;
    struct ScratchGuard {
        SHAPE* s;
        ~ScratchGuard() { ShapeFree(s); }
    } scratchGuard{&scratch};

    std::vector<CBezierCurveDef*> invalid;
    {
        // The edges of every invalid curve go, each found through its ends.
        const EdgeEndIndex index(shape);
        std::unordered_set<const SHAPE_EDGE*> gone;
        for (CBezierCurveDef* def : curves) {
            if (!def || !def->IsCurveInvalid())
                continue;
            invalid.push_back(def);
            if (takeStyles)
                TakeEdgeStyles(def, index);
            for (const CURVE& piece : PiecesOf(def))
                for (SHAPE_EDGE* e : index.Candidates(piece))
                    if (!gone.count(e) && BezierPieceMatchesEdge(piece, e)) {
                        gone.insert(e);
                        ShapeEdgeFree(shape, e);
                        break;
                    }
        }
    }
    // Every edge left gets an area and a stamp other than 0; an edge the
    // merges below cut or land on takes stamp 0 and keeps its area, while
    // the moved curves' own edges come without an area.
    ShapeBuildAreas(shape);
    bool rebuilt = false;
    for (CBezierCurveDef* def : invalid) {
        if (!def->lineStyle && !def->fillStyle0 && !def->fillStyle1)
            continue;
        PATH fresh;
        def->BuildPathFromBCP(&fresh, nullptr, 1, kPieceTolerance);
        def->AddPath(&fresh);
        PathFree(&fresh);
        def->curveFlags &= static_cast<uint16_t>(~CBezierCurveDef::curveInvalid);
        for (BCP_ENTRY& e : def->bcps)
            e.flags &= static_cast<uint16_t>(~BCP_ENTRY::bcpMoved);
        BezierShapeAddPath(shape, def, -1);
        CBezierCurveDef copy;
        copy.Copy(def);
        copy.fillStyle0 = ShapeMapFill(shape, def->fillStyle0, &scratch);
        copy.fillStyle1 = ShapeMapFill(shape, def->fillStyle1, &scratch);
        BezierShapeAddPath(&scratch, &copy, -1);
        rebuilt = true;
    }
    std::vector<SHAPE_EDGE*> crossed;
    {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            if (e->half[0].visit == 0 && e->half[0].area)
                crossed.push_back(e);
    }
    ShapeFreeAreas(shape);
    if (!crossed.empty()) {
        // An edge that was there before and now runs inside an area the
        // moved curves enclose takes that area's fill on both sides, and so
        // do the areas it bounds: the enclosed area keeps its fill however
        // the old edges cut it. An edge the moved curves' own edges landed
        // on has its sides from them already.
        ShapeBuildContours(shape);
        for (SHAPE_EDGE* e : crossed) {
            SPOINT mid;
            CurveCalcPoint(&e->curve, 0x8000, &mid);
            SPOINT onScratch;
            if (ShapeNearestEdge(&scratch, &mid, kOnMovedCurve, nullptr, &onScratch))
                continue;
            SHAPE_CONTOUR* around = ShapeFindContour(&scratch, &mid);
            if (!around || !(around->flags & SHAPE_CONTOUR::contourEnclosesFill) || !(around->fill & styleIndexMask))
                continue;
            const uint16_t fill = ShapeMapFill(&scratch, around->fill & styleIndexMask, shape);
            if (!fill)
                continue;
            ShapeEdgeChange(shape, e);
            for (SHAPE_EDGE_HALF& h : e->half)
                h.fill = static_cast<uint16_t>(fill | (h.fill & styleSelectBit));
            for (SHAPE_EDGE_HALF& h : e->half)
                if (h.contour)
                    ShapeContourSetFill(shape, h.contour, h.fill);
        }
    }
    return rebuilt;
}

bool CBezierCurveList::TransformBezierPoints(const MATRIX* m, SHAPE*, int8_t)
{
    if (!m)
        return false;
    // The list as it was goes to the shape's undo, whatever its size.
    std::unique_ptr<CBezierCurveList> copy = std::make_unique<CBezierCurveList>();
    copy->Copy(this);
    const bool mirror = (m->a < 0) != (m->d < 0);
    // The curves move with the styles their edges carry now (the list may
    // not have seen the last edit of the drawing), a mirror then exchanging
    // their sides.
    std::unique_ptr<EdgeEndIndex> index = shape ? std::make_unique<EdgeEndIndex>(shape) : nullptr;
    bool moved = false;
    for (CBezierCurveDef* def : curves) {
        if (!def || !def->IsCurveSelected())
            continue;
        if (index)
            TakeEdgeStyles(def, *index);
        for (long i = 0; i < def->bcpCount && i < 4; ++i) {
            MatrixTransformPoint(m, &def->bcps[i].pt, &def->bcps[i].pt);
            def->bcps[i].flags |= BCP_ENTRY::bcpMoved;
        }
        if (mirror)
            std::swap(def->fillStyle0, def->fillStyle1);
        if (def->validBCPs & CBezierCurveDef::validPrev)
            MatrixTransformPoint(m, &def->prevBCP, &def->prevBCP);
        if (def->validBCPs & CBezierCurveDef::validNext)
            MatrixTransformPoint(m, &def->nextBCP, &def->nextBCP);
        moved = true;
    }
    if (shape && moved)
        SaveOriginalCurveList(shape, copy.get());
    copy.reset();
    index.reset();
    if (!RebuildInvalidCurves(false))
        return false;
    listFlags = static_cast<uint8_t>((listFlags | listInvalid) & ~listInvalidOdd);
    RevalidateCurveList(1, shape, 1);
    SyncSharedAnchorSelection();
    return true;
}

void CBezierCurveList::SplitAt(CURVE* whole, CURVE* first, CURVE* second)
{
    if (!whole || !first || !second || ignoreSplits)
        return;
    CURVE w, f, s;
    CurveShift(whole, -shapeUnitShift, &w);
    CurveShift(first, -shapeUnitShift, &f);
    CurveShift(second, -shapeUnitShift, &s);
    CurveSimplify(&w);
    CurveSimplify(&f);
    CurveSimplify(&s);
    if (Near(f.anchor1, f.anchor2, 40) || Near(s.anchor1, s.anchor2, 40))
        return;
    long index = -1;
    size_t matchedPiece = 0;
    std::vector<CURVE> pieces;
    for (long i = 0; i < GetNumCurves() && index < 0; ++i) {
        CBezierCurveDef* def = curves[static_cast<size_t>(i)];
        if (!def || def->bcpCount < 4)
            continue;
        pieces = PiecesOf(def);
        for (size_t k = 0; k < pieces.size(); ++k) {
            CURVE piece = pieces[k];
            CurveSimplify(&piece);
            const bool same = piece.anchor1 == w.anchor1 && piece.anchor2 == w.anchor2;
            const bool crossed = piece.anchor1 == w.anchor2 && piece.anchor2 == w.anchor1;
            if (!(same || crossed) || (!(piece.isLine && w.isLine) && piece.control != w.control))
                continue;
            if (crossed) {
                CURVE newFirst, newSecond;
                CurveReverse(&s, &newFirst);
                CurveReverse(&f, &newSecond);
                f = newFirst;
                s = newSecond;
            }
            index = i;
            matchedPiece = k;
            break;
        }
    }
    if (index < 0)
        return;
    CBezierCurveDef* def = curves[static_cast<size_t>(index)];
    const SPOINT x = f.anchor2;
    SPOINT cubic[4] = {def->bcps[0].pt, def->bcps[1].pt, def->bcps[2].pt, def->bcps[3].pt};
    SPOINT left[4], right[4];
    const bool noHandles = cubic[1] == cubic[0] && cubic[2] == cubic[3];
    if (noHandles) {
        const SPOINT l[4] = {cubic[0], cubic[0], x, x};
        const SPOINT r[4] = {x, x, cubic[3], cubic[3]};
        std::copy(l, l + 4, left);
        std::copy(r, r + 4, right);
    } else {
        const SFIXED t = CubicNearestPoint(cubic, &x, nullptr);
        CubicDivide(cubic, 0x10000 - t, left, right);
        left[3] = x;
        right[0] = x;
    }
    CBezierCurveDef* a = CurveOfPoints(left, def);
    CBezierCurveDef* b = CurveOfPoints(right, def);
    if (def->IsCurveBCPSelected(0))
        a->SelectCurveBCP(0, 1);
    if (def->IsCurveBCPSelected(3))
        b->SelectCurveBCP(3, 1);
    a->shapeStart = def->shapeStart;
    a->shapeEnd = b->shapeStart = Shifted(x, shapeUnitShift);
    b->shapeEnd = def->shapeEnd;
    a->startsAtAnchor0 = def->startsAtAnchor0;
    b->startsAtAnchor3 = def->startsAtAnchor3;
    for (size_t k = 0; k < matchedPiece; ++k)
        PathAddCurve(&a->path, &pieces[k], 3);
    PathAddCurve(&a->path, &f, 3);
    PathAddCurve(&b->path, &s, 3);
    for (size_t k = matchedPiece + 1; k < pieces.size(); ++k)
        PathAddCurve(&b->path, &pieces[k], 3);
    RemoveAt(index);
    a->SelectCurve(1);
    b->SelectCurve(1);
    InsertBezierCurveAt(a, index);
    InsertBezierCurveAt(b, index + 1);
}

bool CBezierCurveList::DeleteAnchors(const SPOINT* anchor, std::vector<SPOINT>* deleted)
{
    for (CBezierCurveDef* def : curves)
        if (def)
            def->curveFlags &= static_cast<uint16_t>(~CBezierCurveDef::curveMark);
    bool anyMarked = false;
    int ends = 0;
    CBezierCurveDef* collected[2] = {nullptr, nullptr};
    int collectedAt[2] = {0, 0};   // the anchor deleted of each collected curve
    int nCollected = 0;
    SPOINT newStart{0, 0};
    int newStartFlag = 0;   // 1 anchor 0, 3 anchor 3
    long insertAt = -1;
    auto collect = [&](CBezierCurveDef* def, int at) {
        ++ends;
        if (nCollected < 2) {
            collected[nCollected] = def;
            collectedAt[nCollected] = at;
            ++nCollected;
        }
    };
    for (long i = 0; i < GetNumCurves(); ++i) {
        CBezierCurveDef* def = curves[static_cast<size_t>(i)];
        if (!def || def->bcpCount < 4)
            continue;
        if (anchor) {
            for (int at : {0, 3}) {
                if (!(def->bcps[at].pt == *anchor))
                    continue;
                def->curveFlags |= CBezierCurveDef::curveMark;
                anyMarked = true;
                if (deleted)
                    deleted->push_back(*anchor);
                const bool wasCollecting = nCollected < 2;
                collect(def, at);
                if (wasCollecting) {
                    if (at == 0 && def->startsAtAnchor3) {
                        newStart = def->bcps[3].pt;
                        newStartFlag = 3;
                        insertAt = i;
                    } else if (at == 0 && def->startsAtAnchor0) {
                        newStart = def->bcps[3].pt;
                        newStartFlag = 1;
                    } else if (at == 3 && def->startsAtAnchor0) {
                        newStart = def->bcps[0].pt;
                        newStartFlag = 1;
                        insertAt = i;
                    } else if (at == 3 && def->startsAtAnchor3) {
                        newStart = def->bcps[0].pt;
                        newStartFlag = 3;
                    }
                }
                break;
            }
        } else if (def->IsCurveBCPSelected(0)) {
            def->curveFlags |= CBezierCurveDef::curveMark;
            anyMarked = true;
            if (deleted)
                deleted->push_back(def->bcps[0].pt);
            if (!def->IsCurveBCPSelected(3))
                collect(def, 0);
        } else if (def->IsCurveBCPSelected(3)) {
            def->curveFlags |= CBezierCurveDef::curveMark;
            anyMarked = true;
            if (deleted)
                deleted->push_back(def->bcps[3].pt);
            collect(def, 3);
        }
    }
    if (!anyMarked)
        return false;

    CBezierCurveDef* joined = nullptr;
    if (ends == 2 && nCollected == 2) {
        CBezierCurveDef* s = collected[0];
        CBezierCurveDef* t = collected[1];
        auto farOf = [](CBezierCurveDef* d, int deletedAt, SPOINT& anchorOut, SPOINT& handleOut, SPOINT& unitsOut) {
            const bool far3 = deletedAt == 0;
            anchorOut = d->bcps[far3 ? 3 : 0].pt;
            handleOut = d->bcps[far3 ? 2 : 1].pt;
            unitsOut = far3 ? d->shapeEnd : d->shapeStart;
        };
        SPOINT sAnchor, sHandle, sUnits, tAnchor, tHandle, tUnits;
        farOf(s, collectedAt[0], sAnchor, sHandle, sUnits);
        farOf(t, collectedAt[1], tAnchor, tHandle, tUnits);
        if (!Near(sUnits, tUnits, 20)) {
            const SPOINT pts[4] = {sAnchor, sHandle, tHandle, tAnchor};
            joined = new CBezierCurveDef;
            joined->SetNewCurveBCPS(pts);
            joined->shapeStart = sUnits;
            joined->shapeEnd = tUnits;
            joined->BuildPathFromBCP(nullptr, nullptr, 1, kPieceTolerance);
            joined->lineStyle = s->lineStyle;
            // J runs from s's far anchor: s's own direction when s lost its
            // anchor 3.
            const bool sameWay = collectedAt[0] == 3;
            joined->fillStyle0 = sameWay ? s->fillStyle0 : s->fillStyle1;
            joined->fillStyle1 = sameWay ? s->fillStyle1 : s->fillStyle0;
            if (s->startsAtAnchor0 || s->startsAtAnchor3) {
                joined->startsAtAnchor0 = s->startsAtAnchor0;
                joined->startsAtAnchor3 = s->startsAtAnchor0 ? 0 : s->startsAtAnchor3;
                newStartFlag = 0;
            }
        }
    }
    for (long i = GetNumCurves() - 1; i >= 0; --i) {
        CBezierCurveDef* def = curves[static_cast<size_t>(i)];
        if (!def || !(def->curveFlags & CBezierCurveDef::curveMark))
            continue;
        if (shape)
            RemoveEdgesForCurve(i, shape);
        RemoveAt(i);
        if (insertAt > i)
            --insertAt;
    }
    if (joined) {
        joined->SelectCurve(1);
        joined->creationAge = -1;
        InsertBezierCurveAt(joined, insertAt);
        if (shape) {
                        BezierShapeAddPath(shape, joined, -1);
                    }
    }
    if (newStartFlag)
        for (CBezierCurveDef* def : curves)
            if (def && def->bcpCount == 4 && def->bcps[newStartFlag == 1 ? 0 : 3].pt == newStart) {
                (newStartFlag == 1 ? def->startsAtAnchor0 : def->startsAtAnchor3) = 1;
                break;
            }
    if (shape) {
        ShapeSimplify(shape);
        listFlags = static_cast<uint8_t>((listFlags | listInvalid) & ~listInvalidOdd);
        RevalidateCurveList(1, shape, 1);
        SyncSharedAnchorSelection();
    }
    return true;
}
