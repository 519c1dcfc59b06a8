/*
 * Keeps a list of cubic curves and the quadratic paths made from them, and ties them to the edges
 * of a shape. Points are gathered four to a curve, the cubic is divided into quadratic pieces that
 * form its path, and each piece becomes a shape edge marked with the curve's index in the list.
 * That index leads from a shape vertex back to the curves that end there, while removal finds
 * edges again by comparing them with the path. The list owns its definitions and deletes them.
 * Changes to which curves are selected tick a shared change clock, and before a selected curve is
 * deleted the clock is ticked too.
 */
#include "Geometry/BezierCurveList.h"
#include "Geometry/ChangeClock.h"

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CBezierCurveDef, CObject)
IMPLEMENT_DYNAMIC(CBezierCurveList, CObject)

namespace {

constexpr int bezierScaleBits = 4;            // cubics are converted at 16 times their size
// Both tolerances are in the scaled-up units: 15 is just under one input unit, 64 is four.
constexpr SCOORD bezierStraightTolerance = 15;
constexpr SCOORD bezierInnerTolerance = 64;
constexpr int bezierMaxDepth = 3;             // depths 0 to 4: at most 16 pieces
constexpr SFIXED bezierHandleReach = 0xA0000; // handles are extended ten times

// The point p + (q - p) * f, f in 16.16.
SPOINT BezierExtend(const SPOINT& p, const SPOINT& q, SFIXED f)
{
    // The difference is widened to 64 bits before the multiplication, so the product has room
    // until the shift. With p = 100, q = 130 and f = 10.0 the result is 400.
    SPOINT r;
    r.x = static_cast<SCOORD>(p.x + ((static_cast<int64_t>(q.x) - p.x) * f >> 16));
    r.y = static_cast<SCOORD>(p.y + ((static_cast<int64_t>(q.y) - p.y) * f >> 16));
    return r;
}

// Where the lines a0-a1 and b0-b1 meet, measured along a0-a1 (alongFirst)
// or along b0-b1; false when they are parallel.
bool BezierLineIntersection(const SPOINT& a0, const SPOINT& a1, const SPOINT& b0, const SPOINT& b1, bool alongFirst,
                            SPOINT* out)
{
    double ax = static_cast<double>(a1.x) - a0.x, ay = static_cast<double>(a1.y) - a0.y;
    double bx = static_cast<double>(b1.x) - b0.x, by = static_cast<double>(b1.y) - b0.y;
    // The cross product of the two directions. It is 0 for parallel lines and also when either
    // pair of points coincides, which is why callers need a fallback.
    double den = ax * by - ay * bx;
    if (den == 0)
        return false;
    double cx = static_cast<double>(b0.x) - a0.x, cy = static_cast<double>(b0.y) - a0.y;
    if (alongFirst) {
        // For a line from (0,0) to (10,0) and one from (5,5) to (5,-5), den is -100 and t is -50 /
        // -100 = 0.5, so they meet at (5,0).
        double t = (cx * by - cy * bx) / den;
        out->x = static_cast<SCOORD>(std::lround(a0.x + t * ax));
        out->y = static_cast<SCOORD>(std::lround(a0.y + t * ay));
    } else {
        double u = (cx * ay - cy * ax) / den;
        out->x = static_cast<SCOORD>(std::lround(b0.x + u * bx));
        out->y = static_cast<SCOORD>(std::lround(b0.y + u * by));
    }
    return true;
}

// Writes one or more quadratics to `out`, in order from p[0] to p[3], and returns how many. The
// candidate has its control point where the two end tangents meet, which keeps the cubic's
// direction at both ends; if it does not fit, the cubic is halved and each half is handled the
// same way.
int BezierConvertStep(const SPOINT p[4], CURVE* out, int depth, SCOORD tolerance)
{
    SPOINT t0 = BezierExtend(p[0], p[1], bezierHandleReach);
    SPOINT t3 = BezierExtend(p[3], p[2], bezierHandleReach);
    SCOORD l0 = PointFastLength(&t0);
    SCOORD l3 = PointFastLength(&t3);
    SPOINT c;
    // A handle that lies on its anchor gives a tangent of no length, so this fallback to one of
    // the cubic's own handles also covers that case.
    if (!BezierLineIntersection(p[0], t0, p[3], t3, l0 > l3, &c))
        c = l0 > l3 ? p[1] : p[2];
    // Nearly parallel end tangents (an almost straight piece with a turn)
    // meet far away: a control point outside the cubic's control polygon,
    // grown by a quarter of its size, would make a spike. Such a piece is
    // divided, or at the last depth takes the control that matches the
    // cubic's midpoint.
    SRECT hull;
    RectSetPoint(&p[0], &hull);
    for (int i = 1; i < 4; ++i)
        RectUnionPoint(&p[i], &hull);
    // The larger side sets the margin for both directions: a hull of 400 by 100 is grown by 100 on
    // every side.
    const int64_t grow = std::max<int64_t>(int64_t{hull.xmax} - hull.xmin, int64_t{hull.ymax} - hull.ymin) / 4;
    const bool wild = c.x < hull.xmin - grow || c.x > hull.xmax + grow || c.y < hull.ymin - grow ||
                      c.y > hull.ymax + grow;
    if (wild && depth > bezierMaxDepth) {
        // Setting the quadratic's midpoint (p0 + 2c + p3) / 4 equal to the cubic's (p0 + 3p1 + 3p2
        // + p3) / 8 gives this c. For x values 0, 10, 20, 30 it is (90 - 30) / 4 = 15.
        c.x = static_cast<SCOORD>((3 * (int64_t{p[1].x} + p[2].x) - p[0].x - p[3].x) / 4);
        c.y = static_cast<SCOORD>((3 * (int64_t{p[1].y} + p[2].y) - p[0].y - p[3].y) / 4);
    }
    CURVE candidate;
    CurveSet(&p[0], &c, &p[3], &candidate);
    SPOINT first[4];
    SPOINT second[4];
    CubicDivide(p, 0x8000, first, second);
    const SPOINT& mid = second[0];
    // The depth test comes first so that the recursion ends whatever the fit. Above the last depth
    // a wild candidate is turned down without being measured, and any other is judged at the
    // cubic's midpoint, where the two halves join.
    if (depth > bezierMaxDepth || (!wild && CurveNearestPoint(&candidate, &mid, tolerance, nullptr) >= 0)) {
        *out = candidate;
        return 1;
    }
    // The second half is written straight after the n pieces of the first, which keeps the pieces
    // in path order. The caller's tolerance counts only for the undivided cubic; the halves use
    // the inner one.
    int n = BezierConvertStep(first, out, depth + 1, bezierInnerTolerance);
    return n + BezierConvertStep(second, out + n, depth + 1, bezierInnerTolerance);
}

}  // namespace

// The exact match of a quadratic piece of a curve's path (twips) and a
// shape edge: after both are simplified, equal control points or both
// straight, and equal ends in the same order or crossed.
bool BezierPieceMatchesEdge(const CURVE& piece, const SHAPE_EDGE* edge)
{
    // The ends first: simplifying keeps them, and most edges a search meets
    // differ there.
    const SPOINT a1{edge->curve.anchor1.x >> shapeUnitShift, edge->curve.anchor1.y >> shapeUnitShift};
    // The shift drops the part below one twip, so an edge whose ends sit a fraction of a twip off
    // the path still matches.
    const SPOINT a2{edge->curve.anchor2.x >> shapeUnitShift, edge->curve.anchor2.y >> shapeUnitShift};
    if (!((piece.anchor1 == a1 && piece.anchor2 == a2) || (piece.anchor1 == a2 && piece.anchor2 == a1)))
        return false;
    CURVE p = piece;
    CURVE e;
    CurveShift(&edge->curve, -shapeUnitShift, &e);
    CurveSimplify(&p);
    CurveSimplify(&e);
    // Two straight curves match whatever their control points are, since the position of the
    // control along a line does not change its course.
    if (!(p.isLine && e.isLine) && p.control != e.control)
        return false;
    return (p.anchor1 == e.anchor1 && p.anchor2 == e.anchor2) || (p.anchor1 == e.anchor2 && p.anchor2 == e.anchor1);
}

namespace {

constexpr SCOORD bezierRemoveSlack = 512;   // shape units around a piece searched for its edge

} // namespace

// `out` needs room for 16 curves, the most that the depth limit allows. `tolerance` is measured at
// 16 times the size of the points, so 16 stands for one input unit.
int BCubicToQuadratic(const SPOINT pts[4], CURVE* out, int tolerance)
{
    SPOINT p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = pts[i];
        PointShift(&p[i], bezierScaleBits);
    }
    if (PointNearestLine(&p[0], &p[3], &p[1]) <= bezierStraightTolerance
        && PointNearestLine(&p[0], &p[3], &p[2]) <= bezierStraightTolerance) {
        // Built from the caller's own points, not the scaled copies, so this result must not go
        // through the shift back below.
        CurveSetLine(&pts[0], &pts[3], out);
        return 1;
    }
    int n = BezierConvertStep(p, out, 0, tolerance);
    for (int i = 0; i < n; ++i)
        CurveShift(&out[i], -bezierScaleBits);
    return n;
}

// ---------------------------------------------------------------------------
// CBezierCurveDef

CBezierCurveDef::CBezierCurveDef() = default;

CBezierCurveDef::~CBezierCurveDef() = default;

// Replaces the path of this curve with a copy. `from` must not be the curve's own path, because
// the old path is freed before the copy is made.
bool CBezierCurveDef::AddPath(PATH* from)
{
    if (!from)
        return false;
    DeletePath();
    return PathCopy(from, &path) == 0;
}

void CBezierCurveDef::Copy(const CBezierCurveDef* from)
{
    // Copying onto itself would free the path below before it could be read.
    if (from == this)
        return;
    bcpCount = from->bcpCount;
    for (int i = 0; i < 4; ++i)
        bcps[i] = from->bcps[i];
    PathFree(&path);
    PathCopy(const_cast<PATH*>(&from->path), &path);
    shapeStart = from->shapeStart;
    shapeEnd = from->shapeEnd;
    prevBCP = from->prevBCP;
    nextBCP = from->nextBCP;
    validBCPs = from->validBCPs;
    startsAtAnchor0 = from->startsAtAnchor0;
    startsAtAnchor3 = from->startsAtAnchor3;
    creationAge = from->creationAge;
    // Compared before the flags are overwritten, so the clock ticks only if the copy changes
    // whether this curve is selected.
    if ((curveFlags ^ from->curveFlags) & curveSelected)
        changeclock::Tick();
    curveFlags = static_cast<uint16_t>(from->curveFlags & 0x1f);
    lineStyle = from->lineStyle;
    fillStyle0 = from->fillStyle0;
    fillStyle1 = from->fillStyle1;
}

void CBezierCurveDef::SetValidPrevBCP(bool valid)
{
    validBCPs = static_cast<uint8_t>(valid ? validBCPs | validPrev : validBCPs & ~validPrev);
}

void CBezierCurveDef::SetValidNextBCP(bool valid)
{
    validBCPs = static_cast<uint8_t>(valid ? validBCPs | validNext : validBCPs & ~validNext);
}

// The answer tells whether there was a path to drop; fewer than two points count as none, as in
// GetPath.
bool CBezierCurveDef::DeletePath()
{
    if (path.nPoints < 2)
        return false;
    PathFree(&path);
    return true;
}

PATH* CBezierCurveDef::GetPath()
{
    return path.nPoints >= 2 ? &path : nullptr;
}

// The return value is 0 in every case, so it does not tell whether a path was made. Without all
// four points neither the target nor `bounds` is touched.
int CBezierCurveDef::BuildPathFromBCP(PATH* target, SRECT* bounds, int8_t reset, int tolerance)
{
    if (bcpCount != 4)
        return 0;
    if (!target)
        target = &path;
    if (reset)
        PathFree(target);
    SPOINT pts[4] = {bcps[0].pt, bcps[1].pt, bcps[2].pt, bcps[3].pt};
    CURVE pieces[maxPieces];
    int n = BCubicToQuadratic(pts, pieces, tolerance);
    // After a reset, room for three points per piece is passed along; without one the pieces are
    // appended to what the target already holds.
    for (int i = 0; i < n; ++i)
        PathAddCurve(target, &pieces[i], reset ? 3 * n : 0);
    if (bounds) {
        RectSetEmpty(bounds);
        // The bounds also take in each handle mirrored through its anchor: an anchor at x = 100
        // with its handle at 130 adds 70. They can therefore be much larger than the curve itself.
        SPOINT mirror1 = {2 * pts[0].x - pts[1].x, 2 * pts[0].y - pts[1].y};
        SPOINT mirror2 = {2 * pts[3].x - pts[2].x, 2 * pts[3].y - pts[2].y};
        for (const SPOINT* p : {&pts[0], &pts[1], &mirror1, &pts[3], &pts[2], &mirror2})
            RectUnionPoint(p, bounds);
    }
    return 0;
}

void CBezierCurveDef::SelectCurve(int8_t select)
{
    // Ticks only on a real change, so selecting a selected curve again leaves the clock alone.
    if (IsCurveSelected() != (select != 0))
        changeclock::Tick();
    curveFlags = static_cast<uint16_t>(select ? curveFlags | curveSelected : curveFlags & ~curveSelected);
}

bool CBezierCurveDef::IsCurveSelected() const
{
    return (curveFlags & curveSelected) != 0;
}

bool CBezierCurveDef::SelectCurveBCP(long i, int8_t select)
{
    // An index has to lie within the four slots and also below the number of points added so far;
    // the other point accessors use the same test.
    if (i < 0 || i > 3 || i >= bcpCount)
        return false;
    uint16_t& f = bcps[i].flags;
    f = static_cast<uint16_t>(select ? f | BCP_ENTRY::bcpSelected : f & ~BCP_ENTRY::bcpSelected);
    return true;
}

bool CBezierCurveDef::IsCurveBCPSelected(long i) const
{
    if (i < 0 || i > 3 || i >= bcpCount)
        return false;
    return (bcps[i].flags & BCP_ENTRY::bcpSelected) != 0;
}

SPOINT* CBezierCurveDef::GetCurveBCP(long i)
{
    if (i < 0 || i > 3 || i >= bcpCount)
        return nullptr;
    return &bcps[i].pt;
}

// A curve is invalid through its own flag or through any one moved point, so both kinds have to be
// cleared to make it valid.
bool CBezierCurveDef::IsCurveInvalid() const
{
    if (curveFlags & curveInvalid)
        return true;
    for (int64_t i = 0; i < bcpCount && i < 4; ++i) {
        if (bcps[i].flags & BCP_ENTRY::bcpMoved)
            return true;
    }
    return false;
}

// Takes four points and drops the path, which has to be built again afterwards.
bool CBezierCurveDef::SetNewCurveBCPS(const SPOINT* pts)
{
    if (!pts)
        return false;
    DeletePath();
    // The shape's points of anchors that move are no longer known.
    if (bcpCount < 1 || bcps[0].pt != pts[0])
        shapeStart = {shapePointUnknown, shapePointUnknown};
    // These comparisons must come before the points are overwritten. An anchor that stays where it
    // was keeps its exact place in the shape; with fewer than four points there is no old end to
    // compare with.
    if (bcpCount < 4 || bcps[3].pt != pts[3])
        shapeEnd = {shapePointUnknown, shapePointUnknown};
    for (int i = 0; i < 4; ++i) {
        bcps[i].pt = pts[i];
        // Selection is cleared and the handle mark is set afresh by position, on points 1 and 2
        // only; the other flags, such as the moved mark, survive.
        uint16_t f = bcps[i].flags & static_cast<uint16_t>(~(BCP_ENTRY::bcpSelected | BCP_ENTRY::bcpHandle));
        if (i == 1 || i == 2)
            f |= BCP_ENTRY::bcpHandle;
        bcps[i].flags = f;
    }
    prevBCP = pts[0];
    nextBCP = pts[3];
    bcpCount = 4;
    return true;
}

bool CBezierCurveDef::GetNewCurveBCPS(SPOINT* out) const
{
    if (!out)
        return false;
    // Copies all four slots without looking at the count, so `out` needs room for four.
    for (int i = 0; i < 4; ++i)
        out[i] = bcps[i].pt;
    return true;
}

// ---------------------------------------------------------------------------
// CBezierCurveList

CBezierCurveList::~CBezierCurveList()
{
    // The test reads the definitions, so it has to come before they are deleted.
    if (AreAnyCurvesSelected())
        changeclock::Tick();
    for (CBezierCurveDef* def : curves)
        delete def;
}

// The answer can be null for a valid index too, as the list may hold null entries.
CBezierCurveDef* CBezierCurveList::GetCurveSegment(long i) const
{
    if (i < 0 || i >= GetNumCurves())
        return nullptr;
    return curves[static_cast<size_t>(i)];
}

CBezierCurveDef* CBezierCurveList::GetCurrentBezierCurve() const
{
    return curves.empty() ? nullptr : curves.back();
}

// The list takes ownership of `def`. An index out of range appends; otherwise the later curves
// move up by one, and the indexes held by shape edges are not adjusted here.
bool CBezierCurveList::InsertBezierCurveAt(CBezierCurveDef* def, long i)
{
    if (!def)
        return false;
    if (def->IsCurveSelected())
        changeclock::Tick();
    if (i < 0 || i >= GetNumCurves())
        curves.push_back(def);
    else
        curves.insert(curves.begin() + i, def);
    return true;
}

// The caller must pass a valid index, as nothing is checked here. Later curves move down by one.
void CBezierCurveList::RemoveAt(long i)
{
    CBezierCurveDef* def = curves[static_cast<size_t>(i)];
    if (def && def->creationAge != -1)
        newestCreatedCurveWasDeleted = true;
    // Asked while the definition still exists, since it is deleted below.
    if (def && def->IsCurveSelected())
        changeclock::Tick();
    curves.erase(curves.begin() + i);
    delete def;
}

bool CBezierCurveList::DeleteBezierCurveAt(long i)
{
    if (i < 0 || i >= GetNumCurves())
        return false;
    RemoveAt(i);
    return true;
}

bool CBezierCurveList::DeleteAllBezierCurves()
{
    if (curves.empty())
        return false;
    // Goes from the back so that no remaining curve has to move and each index stays valid.
    for (long i = GetNumCurves() - 1; i >= 0; --i)
        RemoveAt(i);
    return true;
}

// Replaces the contents with copies of the other list's curves; the shape pointer is shared, not
// copied. The self test matters because the curves are deleted before the copying starts.
void CBezierCurveList::Copy(const CBezierCurveList* from)
{
    if (from == this)
        return;
    if (AreAnyCurvesSelected())
        changeclock::Tick();
    for (CBezierCurveDef* def : curves)
        delete def;
    curves.clear();
    shape = from->shape;
    // Only the two invalid bits come from the other list; this list keeps its remaining flags.
    listFlags = static_cast<uint8_t>((listFlags & ~(listInvalid | listInvalidOdd))
                                     | (from->listFlags & (listInvalid | listInvalidOdd)));
    newestCreatedCurveWasDeleted = from->newestCreatedCurveWasDeleted;
    penPathOpen = from->penPathOpen;
    AppendBezierCurveList(from);
}

void CBezierCurveList::AppendBezierCurveList(const CBezierCurveList* from)
{
    // The count is fixed first, so appending a list to itself doubles it instead of running on as
    // it grows.
    size_t n = from->curves.size();   // from may be this list
    for (size_t i = 0; i < n; ++i) {
        auto* def = new CBezierCurveDef;
        // A null entry becomes an empty definition, which keeps the copied curves at the same
        // distance from each other.
        if (from->curves[i])
            def->Copy(from->curves[i]);   // ticks for a selected curve
        curves.push_back(def);
    }
}

void CBezierCurveList::Transform(const MATRIX* m)
{
    // The shape's points are 256 times finer than twips, so only the translation is scaled: a tx
    // of 20 becomes 5120. The other matrix entries are ratios and serve both units.
    MATRIX shapeMatrix = *m;
    shapeMatrix.tx = static_cast<SCOORD>(static_cast<int64_t>(m->tx) * 256);
    shapeMatrix.ty = static_cast<SCOORD>(static_cast<int64_t>(m->ty) * 256);
    for (CBezierCurveDef* def : curves) {
        if (!def)
            continue;
        for (BCP_ENTRY& e : def->bcps)
            MatrixTransformPoint(m, &e.pt, &e.pt);
        MatrixTransformPoint(m, &def->prevBCP, &def->prevBCP);
        MatrixTransformPoint(m, &def->nextBCP, &def->nextBCP);
        PathTransform(&def->path, m);
        MatrixTransformPoint(&shapeMatrix, &def->shapeStart, &def->shapeStart);
        MatrixTransformPoint(&shapeMatrix, &def->shapeEnd, &def->shapeEnd);
    }
}

// Fills the last curve point by point and opens a new one when that has four. Nothing is carried
// over from the finished curve, so the caller adds the shared anchor again as the first point of
// the next.
bool CBezierCurveList::AddPoint(SPOINT p, int8_t isHandle, const SPOINT* handle)
{
    bool started = false;
    if (curves.empty() || (curves.back() && curves.back()->bcpCount >= 4)) {
        curves.push_back(new CBezierCurveDef);
        started = true;
    }
    CBezierCurveDef* def = curves.back();
    if (!def)
        return false;
    BCP_ENTRY& e = def->bcps[def->bcpCount];
    e.pt = p;
    e.flags = static_cast<uint16_t>(isHandle ? BCP_ENTRY::bcpHandle : 0);
    // Without a handle of its own the outer tangent point falls on the anchor. A given handle
    // replaces this default further down, so that step must stay last.
    if (def->bcpCount == 0)
        def->prevBCP = p;
    ++def->bcpCount;
    if (def->bcpCount == 4)
        def->nextBCP = def->bcps[3].pt;
    if (handle) {
        // A handle given with the first point belongs to the side before the curve, one given with
        // a later point to the side after it.
        if (started) {
            def->prevBCP = *handle;
            def->SetValidPrevBCP(true);
        } else {
            def->nextBCP = *handle;
            def->SetValidNextBCP(true);
        }
    }
    return true;
}

bool CBezierCurveList::AddPath(PATH* path)
{
    CBezierCurveDef* def = GetCurrentBezierCurve();
    if (!def)
        return false;
    return def->AddPath(path);
}

// Acts on the last curve in the list, so the points come first. The styles are set even when no
// path was copied, and BezierShapeAddPath later passes them on to the edges.
bool CBezierCurveList::AddPathWithStyle(PATH* path, uint16_t line, uint16_t fill0, uint16_t fill1)
{
    CBezierCurveDef* def = GetCurrentBezierCurve();
    if (!def)
        return false;
    def->AddPath(path);
    def->lineStyle = line;
    def->fillStyle0 = fill0;
    def->fillStyle1 = fill1;
    return true;
}

SPOINT* CBezierCurveList::GetAnchorBCP(long curve, long bcp) const
{
    CBezierCurveDef* def = GetCurveSegment(curve);
    if (!def || bcp < 0 || bcp > 3)
        return nullptr;
    // A handle leads to the anchor on its side, 1 to 0 and 2 to 3; an anchor leads to itself. The
    // result is null while that point has not been added.
    long anchor = bcp == 1 ? 0 : bcp == 2 ? 3 : bcp;
    return def->GetCurveBCP(anchor);
}

SPOINT* CBezierCurveList::GetTangentBCP(long curve, long bcp) const
{
    CBezierCurveDef* def = GetCurveSegment(curve);
    if (!def || bcp < 0 || bcp > 3)
        return nullptr;
    // A point marked as a handle is its own answer; otherwise anchor 0 gives point 1 and anchor 3
    // gives point 2.
    if (bcp < def->bcpCount && (def->bcps[bcp].flags & BCP_ENTRY::bcpHandle))
        return &def->bcps[bcp].pt;
    return def->GetCurveBCP(bcp == 0 ? 1 : 2);
}

bool CBezierCurveList::IsCurveSelected(long i) const
{
    CBezierCurveDef* def = GetCurveSegment(i);
    return def && def->IsCurveSelected();
}

void CBezierCurveList::SelectAllCurveSegments(int8_t select)
{
    for (CBezierCurveDef* def : curves) {
        if (def)
            def->SelectCurve(select);
    }
}

void CBezierCurveList::SelectAllCurveBCPS(int8_t select)
{
    for (CBezierCurveDef* def : curves) {
        if (!def)
            continue;
        for (long i = 0; i < def->bcpCount && i < 4; ++i)
            def->SelectCurveBCP(i, select);
    }
}

bool CBezierCurveList::AreAnyCurvesSelected() const
{
    for (CBezierCurveDef* def : curves) {
        if (def && def->IsCurveSelected())
            return true;
    }
    return false;
}

// Sets or clears the point marks together with the curve's own flag, because IsCurveInvalid looks
// at both.
void CBezierCurveList::InvalidateEachBCPCurve(int8_t on)
{
    for (CBezierCurveDef* def : curves) {
        if (!def)
            continue;
        for (long i = 0; i < def->bcpCount && i < 4; ++i) {
            uint16_t& f = def->bcps[i].flags;
            f = static_cast<uint16_t>(on ? f | BCP_ENTRY::bcpMoved : f & ~BCP_ENTRY::bcpMoved);
        }
        uint16_t& f = def->curveFlags;
        f = static_cast<uint16_t>(on ? f | CBezierCurveDef::curveInvalid : f & ~CBezierCurveDef::curveInvalid);
    }
}

int CBezierCurveList::InvalidateCurveList(long mode)
{
    listFlags |= listInvalid;
    // The last call decides: an even mode clears the odd mark that an earlier odd mode had set.
    if (mode & 1)
        listFlags |= listInvalidOdd;
    else
        listFlags &= static_cast<uint8_t>(~listInvalidOdd);
    return 0;
}

// Does nothing unless the list was marked invalid. True means that making curves from the target's
// scene reported a change, not merely that the list was revalidated.
bool CBezierCurveList::RevalidateCurveList(long mode, SHAPE* target, int8_t)
{
    if (!(listFlags & listInvalid))
        return false;
    // A negative mode only takes the mark away and rebuilds nothing.
    if (mode < 0) {
        listFlags &= static_cast<uint8_t>(~listInvalid);
        return false;
    }
    bool changed = false;
    if (target) {
        if (target->bezierList)
            changed = target->bezierList->CreateCubicCurvesFromScene(target);
        SyncSharedAnchorSelection();
        RevalidateCurveConnectivity(target);
        listFlags &= static_cast<uint8_t>(~listInvalidOdd);
    }
    SyncSharedAnchorSelection();
    listFlags &= static_cast<uint8_t>(~listInvalid);
    return target && target->bezierList && changed;
}

// Finds the edges by geometry, so it has to run while the curve still has the path its edges were
// made from. An edge whose ends no longer agree with a piece, for instance after being split, is
// left in the shape.
bool CBezierCurveList::RemoveEdgesForCurve(long i, SHAPE* target)
{
    CBezierCurveDef* def = GetCurveSegment(i);
    if (!def || !target || !def->GetPath())
        return false;
    bool removed = false;
    PATH_STEPPER stepper;
    PathInitStepper(&def->path, &stepper);
    CURVE piece;
    while (PathStep(&stepper, &piece)) {
        CURVE shifted;
        CurveShift(&piece, shapeUnitShift, &shifted);
        SRECT r;
        CurveBounds(&shifted, &r);
        // A negative inset makes the rectangle larger.
        RectInset(-bezierRemoveSlack, &r);
        QTREE_ITER iter;
        QTreeIterInit(&iter, &target->qtree, 0, &r);
        while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
            if (BezierPieceMatchesEdge(piece, edge)) {
                ShapeEdgeFree(target, edge);
                removed = true;
                // One edge is removed per piece, and the search stops here because the iterator
                // should not go on over a tree that has just lost an edge.
                break;
            }
        }
    }
    return removed;
}

// Where the shape holds an anchor (0 or 3) of a definition: the point it
// last saw there, else the anchor's twips in shape units.
static SPOINT BezierAnchorUnits(const CBezierCurveDef* def, int i)
{
    // The remembered point is preferred because it can hold a position between two twips, which
    // scaling the anchor cannot give back.
    const SPOINT& known = i == 0 ? def->shapeStart : def->shapeEnd;
    if (known.x != CBezierCurveDef::shapePointUnknown)
        return known;
    SPOINT p = def->bcps[i].pt;
    PointShift(&p, shapeUnitShift);
    return p;
}

// Picks the vertex nearest to `pt` and reports the curves that start or end there, at most `max`
// of them. Either output array may be null if only the count or the other array is wanted.
int CBezierCurveList::FindConnections(const SPOINT* pt, int* indices, int* ends, int max, int radius) const
{
    if (!shape || !pt)
        return 0;
    SRECT r;
    RectSetPoint(pt, &r);
    RectInset(-radius, &r);
    SHAPE_VERTEX* nearest = nullptr;
    // The distance must be strictly smaller than the radius, so a radius of 0 finds nothing, not
    // even a vertex exactly at the point.
    SCOORD best = radius;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 1, &r);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        // The tree search may also offer vertices outside the rectangle, so each is tested again.
        if (!RectPointIn(&r, &v->pt))
            continue;
        SCOORD d = PointFastDistance(&v->pt, pt);
        if (d < best) {
            best = d;
            nearest = v;
        }
    }
    if (!nearest)
        return 0;
    int count = 0;
    for (SHAPE_EDGE_HALF* h = nearest->halves; h && count < max; h = h->next) {
        const SHAPE_EDGE* edge = HalfEdge(h);
        const CBezierCurveDef* def = GetCurveSegment(edge->curveId);
        if (!def)
            continue;
        if (def->bcpCount < 4)
            continue;
        int end;
        // Compared exactly, in shape units. The start is tried first, so a closed curve with both
        // ends at this vertex is reported with end 0 each time.
        if (nearest->pt == BezierAnchorUnits(def, 0))
            end = 0;
        else if (nearest->pt == BezierAnchorUnits(def, 3))
            end = 3;
        else
            continue;
        if (indices)
            indices[count] = edge->curveId;
        if (ends)
            ends[count] = end;
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Edges of a definition.

int BezierShapeAddPath(SHAPE* shape, CBezierCurveDef* def, long index)
{
    if (!shape || !def)
        return 0;
    // Both handles lying on their anchors make the cubic a straight line.
    const bool straight = def->bcpCount >= 4 && def->bcps[1].pt == def->bcps[0].pt && def->bcps[2].pt == def->bcps[3].pt;
    const bool styleBit = straight || (shape->flags & SHAPE::shapePlainAdd);
    // The anchors in shape units: where the shape last saw them, else the
    // twips scaled.
    auto anchorUnits = [def](int i, const SPOINT& known) {
        if (known.x != CBezierCurveDef::shapePointUnknown)
            return known;
        SPOINT p = def->bcps[i].pt;
        PointShift(&p, shapeUnitShift);
        return p;
    };
    // With fewer than four points the ends are not known, and the edges then follow the path
    // alone.
    const bool whole = def->bcpCount >= 4;
    const SPOINT startUnits = whole ? anchorUnits(0, def->shapeStart) : SPOINT{0, 0};
    const SPOINT endUnits = whole ? anchorUnits(3, def->shapeEnd) : SPOINT{0, 0};
    auto sameTwip = [](const SPOINT& units, const SPOINT& twips) {
        // With 256 units to a twip, as Transform scales them, 25700 belongs to twip 100. A
        // remembered point that has left the path's end twip is not used.
        return (units.x >> shapeUnitShift) == twips.x && (units.y >> shapeUnitShift) == twips.y;
    };
    const int32_t n = PathNCurves(&def->path);
    CBezierCurveList* list = shape->bezierList;
    const bool ignoring = list && list->ignoreSplits;
    if (list)
        list->ignoreSplits = true;
    // Puts the earlier value back on every way out, including the error returns in the loop, and
    // leaves it set if it was already set on entry.
    struct Restore {
        CBezierCurveList* list;
        bool was;
        ~Restore()
        {
            if (list)
                list->ignoreSplits = was;
        }
    } restore{list, ignoring};
    PATH_STEPPER stepper;
    PathInitStepper(&def->path, &stepper);
    CURVE piece;
    for (int32_t i = 0; PathStep(&stepper, &piece); ++i) {
        CURVE units;
        CurveShift(&piece, shapeUnitShift, &units);
        // The path holds whole twips, so its outermost ends are replaced by the exact shape
        // points. A path of a single piece gets both.
        if (whole && i == 0 && sameTwip(startUnits, piece.anchor1))
            units.anchor1 = startUnits;
        if (whole && i == n - 1 && sameTwip(endUnits, piece.anchor2))
            units.anchor2 = endUnits;
        SHAPE_EDGE* edge = nullptr;
        // An error ends the work at once; the pieces merged before it stay in the shape.
        if (int err = ShapeEdgeCreate(&units, &edge))
            return err;
        edge->line = def->lineStyle;
        edge->half[0].fill = def->fillStyle0;
        edge->half[1].fill = def->fillStyle1;
        // This index is what FindConnections uses to get from an edge back to its curve. It is
        // set, like the styles, before the edge is merged.
        edge->curveId = static_cast<int32_t>(index);
        if (styleBit)
            edge->flags |= SHAPE_EDGE::edgeStyleBit;
        if (int err = ShapeMergeEdge(shape, edge, 0, 3))
            return err;
    }
    return 0;
}
