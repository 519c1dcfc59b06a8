// Carrying edits of a motion tween span's path shape back into its motion:
// the shape's curves in path order, their points matched with the motion's
// path points (changed, removed, or inserted as roving keyframes), a new
// path taken from a pasted shape, and moving and reversing the whole path.
#include "ObjectStore/PicFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/CurveFitShape.h"
#include "Geometry/ShapeMerge.h"
#include "History/Undo.h"
#include "ObjectStore/ClassicTween.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrameMotionPath_p.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Utility/DialogHandler.h"
#include "Utility/RPoint2.h"
#include "mivrel/Collections.h"
#include "playerengine/PathPreciseMover.h"

namespace AU = AnimationCore::Utilities;
using KestoMotion::CKestoAnimationCore;
using KestoMotion::Kesto2DPathPoint;
using KestoMotion::Kesto3DPathPoint;
using namespace motionpath;

namespace {

// The test is a box, not a circle: with a tolerance of 20, (100,100) and (120,80) connect, while
// (121,100) fails on x alone.
bool EndsConnect(const SPOINT& a, const SPOINT& b)
{
    return std::abs(a.x - b.x) <= kConnectTolerance && std::abs(a.y - b.y) <= kConnectTolerance;
}

// The control points of a curve in travel order (a negative entry runs
// backwards); false when the curve is missing or incomplete.
bool CurveInTravelOrder(CBezierCurveList* list, int32_t entry, SPOINT (&out)[4])
{
    // Entries are one-based so that the first curve can carry a sign too: entry -3 means curve 2
    // read as points 3, 2, 1, 0. An entry of 0 names no curve.
    const long index = std::abs(entry) - 1;
    CBezierCurveDef* def = list->GetCurveSegment(index);
    if (!def)
        return false;
    for (int k = 0; k < 4; ++k) {
        const SPOINT* p = def->GetCurveBCP(entry > 0 ? k : 3 - k);
        // A missing point ends the read halfway, so `out` may be partly overwritten when the
        // result is false.
        if (!p)
            return false;
        out[k] = *p;
    }
    return true;
}

// Whether a stored order still chains the list's curves end to end.
bool OrderStillConnects(CBezierCurveList* list, const std::vector<int32_t>& order)
{
    SPOINT previous{0, 0};
    for (size_t k = 0; k < order.size(); ++k) {
        SPOINT pts[4];
        if (order[k] == 0 || !CurveInTravelOrder(list, order[k], pts))
            return false;
        if (k > 0 && !EndsConnect(previous, pts[0]))
            return false;
        previous = pts[3];
    }
    return true;
}

// The start of the path: the curve marked as holding it, else the start of
// a connected run (which is then marked), else curve 0's first point.
void FindPathStart(CBezierCurveList* list, SPOINT& start, int& index)
{
    for (long i = 0; i < list->GetNumCurves(); ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        if (!def || !(def->startsAtAnchor0 || def->startsAtAnchor3))
            continue;
        // When both marks are set on one curve, its first point wins.
        const SPOINT* p = def->GetCurveBCP(def->startsAtAnchor0 ? 0 : 3);
        if (!p)
            continue;
        start = *p;
        index = static_cast<int>(i);
        return;
    }
    SPOINT a{0, 0}, b{0, 0};
    int ai = 0, bi = 0;
    if (list->FindStartAnchorOfConnectedList(a, ai, b, bi)) {
        start = a;
        index = ai;
        if (CBezierCurveDef* def = list->GetCurveSegment(ai)) {
            const SPOINT* p0 = def->GetCurveBCP(0);
            // The curve may touch the found start with either end, so the mark goes to the end
            // that lies within tolerance of it. Writing it down lets the loop above find the same
            // start on the next call.
            const bool atFirst = p0 && EndsConnect(*p0, a);
            def->startsAtAnchor0 = atFirst ? 1 : 0;
            def->startsAtAnchor3 = atFirst ? 0 : 1;
        }
        return;
    }
    index = 0;
    const SPOINT* p = list->GetCurveSegment(0) ? list->GetCurveSegment(0)->GetCurveBCP(0) : nullptr;
    start = p ? *p : SPOINT{0, 0};
}

// Counts marked curves rather than marks: a curve marked at both ends adds one.
int CountStartMarks(CBezierCurveList* list)
{
    int marks = 0;
    for (CBezierCurveDef* def : list->curves)
        if (def && (def->startsAtAnchor0 || def->startsAtAnchor3))
            ++marks;
    return marks;
}

// A stage point (pixels) of a 3D path taken back into the motion's space:
// unprojected through the live stage (as it is without one), the target's
// 3D centre removed.
void BackFromStage(CPicObj* target, const SPOINT3D& centre, double sx, double sy, double& x, double& y)
{
    // Shape points are in pixels and the stage works in twips, 20 to a pixel. With no change from
    // the stage, sx = 10 becomes 200 twips, and a centre at 40 then gives (200 - 40) / 20 = 8
    // pixels.
    const SPOINT stage{static_cast<SCOORD>(sx * 20.0), static_cast<SCOORD>(sy * 20.0)};
    SPOINT3D local{stage.x, stage.y, 0};
    ThreeDInstance::GetLocalLocation(target ? target->GetStagePlayer() : nullptr, &stage, &local, 1);
    x = (local.x - centre.x) / 20.0;
    y = (local.y - centre.y) / 20.0;
}

// The three stage points of a shape point back in 3D, with the z given.
Kesto3DPathPoint Back3D(CPicObj* target, const Kesto2DPathPoint& p, const SPOINT3D& centre, double prevZ,
                        double anchorZ, double nextZ)
{
    Kesto3DPathPoint q;
    BackFromStage(target, centre, p.prevX, p.prevY, q.prevX, q.prevY);
    BackFromStage(target, centre, p.anchorX, p.anchorY, q.anchorX, q.anchorY);
    BackFromStage(target, centre, p.nextX, p.nextY, q.nextX, q.nextY);
    q.prevZ = prevZ;
    q.anchorZ = anchorZ;
    q.nextZ = nextZ;
    return q;
}

// Writes a path point of the shape into the motion's point `index`. In 3D
// each coordinate whose projection still matches the shape keeps the
// motion's value; the others come back from the stage; the z stay.
void WritePathPoint(CKestoAnimationCore* motion, CPicObj* target, bool is3D, const SPOINT3D& centre, unsigned index,
    const Kesto2DPathPoint& p)
{
    if (!is3D) {
        motion->Set2DBezierPointData(index, p.prevX, p.prevY, p.anchorX, p.anchorY, p.nextX, p.nextY);
        return;
    }
    // The nine values run prev, anchor, next, each as x, y, z, so the depths sit at 2, 5 and 8.
    double v[9];
    if (!motion->Get3DBezierPointData(index, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]))
        return;
    Kesto2DPathPoint shown;
    // This must be read before the point is written: it is what the stored point projects to now,
    // and the loop below compares the edited shape with it.
    const bool projected = ReadMotionPoint(motion, target, index, shown);
    const Kesto3DPathPoint back = Back3D(target, p, centre, v[2], v[5], v[8]);
    const double stage[6] = {p.prevX, p.prevY, p.anchorX, p.anchorY, p.nextX, p.nextY};
    const double seen[6] = {shown.prevX, shown.prevY, shown.anchorX, shown.anchorY, shown.nextX, shown.nextY};
    const double returned[6] = {back.prevX, back.prevY, back.anchorX, back.anchorY, back.nextX, back.nextY};
    double* const kept[6] = {&v[0], &v[1], &v[3], &v[4], &v[6], &v[7]};
    // x and y are judged separately for the anchor and both handles. A coordinate seen at 100.0
    // and edited to 100.5 is under the 0.75 tolerance and keeps its stored value, so an untouched
    // coordinate doesn't drift by going through the stage and back. When the point can't be
    // projected, all six are replaced.
    for (int k = 0; k < 6; ++k)
        if (!projected || std::fabs(seen[k] - stage[k]) >= kPointTolerance)
            *kept[k] = returned[k];
    motion->Set3DBezierPointData(index, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

// Inserts the pending points as roving keyframes after the motion's point
// `after`; their z is the z of the motion's point `zFrom`.
void InsertPending(CKestoAnimationCore* motion, CPicObj* target, bool is3D, const SPOINT3D& centre, unsigned after,
    unsigned zFrom, const std::vector<Kesto2DPathPoint>& pending)
{
    if (pending.empty())
        return;
    if (!is3D) {
        motion->Insert2DRovingPathSegment(after, pending);
        return;
    }
    double v[9] = {};
    // Only the anchor's depth, v[5], is used below. Both handles of a new point share it, so each
    // inserted point lies flat at one depth.
    motion->Get3DBezierPointData(zFrom, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    std::vector<Kesto3DPathPoint> points;
    for (const Kesto2DPathPoint& p : pending)
        points.push_back(Back3D(target, p, centre, v[5], v[5], v[5]));
    motion->Insert3DRovingPathSegment(after, points);
}

// Replaces the motion's whole path at once. In 3D the x and y go in as they are, without
// BackFromStage, and anchors and handles all take the z of the target's centre, converted from
// twips to pixels.
void SetNewPath(CKestoAnimationCore* motion, bool is3D, const SPOINT3D& centre,
    const std::vector<Kesto2DPathPoint>& points)
{
    if (!is3D) {
        motion->SetNew2DBezierPath(points);
        return;
    }
    std::vector<Kesto3DPathPoint> points3D;
    const double z = centre.z / 20.0;
    for (const Kesto2DPathPoint& p : points) {
        Kesto3DPathPoint q;
        q.prevX = p.prevX;
        q.prevY = p.prevY;
        q.anchorX = p.anchorX;
        q.anchorY = p.anchorY;
        q.nextX = p.nextX;
        q.nextY = p.nextY;
        q.prevZ = q.anchorZ = q.nextZ = z;
        points3D.push_back(q);
    }
    motion->SetNew3DBezierPath(points3D);
}

// The path shape becomes a copy of `from`, with its curve list rebuilt.
void CopyIntoPathShape(CMotionPathShape* path, SHAPE* from)
{
    // The old geometry goes first, together with its curve list and start marks, so pointers taken
    // from the path shape's list before this call are stale. `from` must be a different shape from
    // the path's own.
    ShapeFree(&path->shape);
    ShapeInit(&path->shape, nullptr);
    path->ConnectShape();
    ShapeMerge(from, &path->shape, 3);
    // A merge that brings no curve list gets an empty one, which the revalidation below fills from
    // the shape's edges.
    if (!path->shape.bezierList) {
        path->shape.bezierList = new CBezierCurveList;
        path->shape.bezierList->shape = &path->shape;
    }
    CBezierCurveList* list = path->shape.bezierList;
    list->shape = &path->shape;
    list->listFlags |= CBezierCurveList::listKeepUnmatched;
    list->InvalidateCurveList(0);
    list->RevalidateCurveList(0, &path->shape, 0);
}

// At least five edges a frame, or a best chain from the start that leaves
// curves out.
bool PathTooComplex(CMotionPathShape* path, int spanFrames)
{
    // A span of 24 frames reaches the limit at 120 edges, whatever the curves look like.
    if (path->shape.nEdges >= 5 * spanFrames)
        return true;
    CBezierCurveList* list = path->shape.bezierList;
    SPOINT a{0, 0}, b{0, 0};
    int ai = 0, bi = 0;
    if (!list || !list->FindStartAnchorOfConnectedList(a, ai, b, bi))
        return false;
    CDWordArray chain;
    list->GetBestListOfConnectedCurves(a, ai, chain);
    // A chain shorter than the list means that some curves branch off or lie loose, so no single
    // run covers the whole shape.
    return chain.GetSize() < list->GetNumCurves();
}

// Samples the path shape's connected run at `samples` eased distances
// (from the end with the larger x + y) and makes the samples its new
// geometry: straight segments, the end nearer the stage origin the start.
bool ResamplePathShape(CMotionPathShape* path, double samples, SFIXED ease, uint32_t layerColour)
{
    CBezierCurveList* list = path->shape.bezierList;
    SPOINT a{0, 0}, b{0, 0};
    int ai = 0, bi = 0;
    if (!list || !list->FindStartAnchorOfConnectedList(a, ai, b, bi))
        return false;
    MotionPath guide;
    guide.guideShape = &path->shape;
    // The guide's coordinates carry 8 fraction bits, hence the factor of 256 here and the division
    // by 256 when a sample is read back. The run is travelled from b to a.
    guide.startPoint = SPOINT{b.x * 256, b.y * 256};
    guide.endPoint = SPOINT{a.x * 256, a.y * 256};
    guide.BuildPath();
    const std::vector<CURVE> curves = CurvesOf(&guide.path);
    CPathPreciseMover mover(curves.data(), static_cast<int>(curves.size()), guide.startPoint);
    const int whole = static_cast<int>(samples);
    std::vector<SPOINT> points;
    for (int s = 0; s < samples; ++s) {
        const SFIXED f = ClassicTweenSimpleEase(s, whole, ease);
        // The eased fraction has 16 fraction bits, and the product needs 64 bits: one half (32768)
        // of a length of 200000 is 6553600000, beyond a 32-bit integer, before the shift brings it
        // back to 100000.
        mover.MoveTo(static_cast<int>((static_cast<int64_t>(f) * guide.length) >> 16), true);
        const SPOINT p{mover.CurPoint().x / 256, mover.CurPoint().y / 256};
        // Slow easing or dense sampling can put neighbouring samples on the same coordinates.
        // Dropping the repeats avoids segments of zero length.
        if (points.empty() || points.back().x != p.x || points.back().y != p.y)
            points.push_back(p);
    }
    // This test comes before the shape is freed, so a false result leaves the path shape's
    // geometry as it was.
    if (points.size() < 2)
        return false;
    // The guide refers to this shape, so all samples have to be taken before it is emptied.
    ShapeFree(&path->shape);
    ShapeInit(&path->shape, nullptr);
    path->ConnectShape();
    path->shape.flags |= 0x24;
    SHAPE temporary;
    ShapeInit(&temporary, nullptr);
    temporary.flags |= 0x24;
    const SHAPE_LINE stroke = PathStroke(layerColour, CMotionPathShape::kUnselectedAlpha);
    const uint16_t line = ShapeFindLine(&temporary, &stroke);
    const auto distance = [](const SPOINT& p) { return std::hypot(double(p.x), double(p.y)); };
    // Distances are measured from (0,0). With samples running from (300,400) to (600,800) the
    // distances are 500 and 1000, and the first sample is the start. On a tie the last one is.
    const bool startAtFirst = distance(points.back()) > distance(points.front());
    CBezierCurveDef* firstCurve = nullptr;
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        // Doubling each end as its own handle makes the cubic a straight line.
        const SPOINT pts[4] = {points[k], points[k], points[k + 1], points[k + 1]};
        AddCubicPathToShape(&temporary, &path->shape, line, 0, 0, pts, 0);
        // The list's current curve moves on with each added segment, so the first one has to be
        // remembered now. The last one can still be asked for after the loop.
        if (k == 0 && path->shape.bezierList)
            firstCurve = path->shape.bezierList->GetCurrentBezierCurve();
    }
    if (startAtFirst) {
        if (firstCurve)
            firstCurve->startsAtAnchor0 = 1;
    } else if (path->shape.bezierList) {
        if (CBezierCurveDef* last = path->shape.bezierList->GetCurrentBezierCurve())
            last->startsAtAnchor3 = 1;
    }
    ShapeMerge(&temporary, &path->shape, 1);
    ShapeFree(&temporary);
    if (CBezierCurveList* rebuilt = path->shape.bezierList) {
        rebuilt->shape = &path->shape;
        rebuilt->listFlags |= CBezierCurveList::listKeepUnmatched;
        rebuilt->InvalidateCurveList(0);
        rebuilt->RevalidateCurveList(0, &path->shape, 0);
    }
    return true;
}

SPOINT3D TargetCentre3D(CPicObj* target)
{
    // Stays at zero without a target or a 3D placement, so callers can subtract it
    // unconditionally.
    SPOINT3D centre{0, 0, 0};
    if (ThreeDInstance* placement = target ? target->GetThreeDInstance() : nullptr)
        placement->GetCenter3D(centre, false);
    return centre;
}

} // namespace

// Fills `order` with signed one-based entries, as CurveInTravelOrder reads them. Without
// `useCache` the stored order is neither read nor changed. Even then the list may change: finding
// the start can set marks, and settling between rival starts clears some.
bool CPicFrame::GetMotionPathCurvesInOrder(CBezierCurveList* list, std::vector<int32_t>& order, bool useCache)
{
    order.clear();
    if (!m_motionData || !list)
        return false;
    std::unique_ptr<std::vector<int32_t>>& cache = m_motionData->curveOrder;
    if (list->GetNumCurves() > 0)
        list->RevalidateCurveList(0, list->shape, 0);
    // The count is taken after the revalidation, which can change how many curves there are.
    const long n = list->GetNumCurves();
    if (n == 0) {
        if (useCache)
            cache.reset();
        return false;
    }
    // A matching count isn't enough, since an edit can move or renumber curves without changing
    // how many there are. The stored order is reused only if its curves still meet end to end.
    if (useCache && cache && static_cast<long>(cache->size()) == n && OrderStillConnects(list, *cache)) {
        order = *cache;
        return true;
    }
    std::vector<int32_t> built;
    // Each pass chains from the first marked curve. Say curves 0 and 2 of four are both marked and
    // the chain from 0 covers two curves: curve 0 loses its marks and the next pass starts at 2.
    // It stops once the chain covers the list or fewer than two marked curves remain, and the pass
    // limit bounds it in any case.
    for (long attempt = 0; attempt <= n; ++attempt) {
        SPOINT start{0, 0};
        int index = 0;
        FindPathStart(list, start, index);
        CDWordArray chain;
        list->GetBestListOfConnectedCurves(start, index, chain);
        built.clear();
        for (long k = 0; k < chain.GetSize(); ++k)
            built.push_back(static_cast<int32_t>(chain[k]));
        if (static_cast<long>(built.size()) >= n || CountStartMarks(list) < 2)
            break;
        // Another curve claims the start too: this one's marks go.
        if (CBezierCurveDef* def = list->GetCurveSegment(index)) {
            def->startsAtAnchor0 = 0;
            def->startsAtAnchor3 = 0;
        }
    }
    // A chain that leaves curves out is stored as well, but its size then differs from the curve
    // count, so the next call builds it again.
    if (useCache) {
        if (!cache)
            cache = std::make_unique<std::vector<int32_t>>();
        *cache = built;
    }
    order = built;
    return !order.empty();
}

// Turns n readable curves into n + 1 points, since neighbouring curves share an anchor: a point
// takes its incoming handle from the curve before and its outgoing handle from the curve after.
// Returns 0 when there is no motion, no curve or no order.
unsigned CPicFrame::GetMotionPathPointsInOrder(std::vector<Kesto2DPathPoint>& points)
{
    points.clear();
    CMotionPathShape* path = GetMotionPathShape();
    CBezierCurveList* list = path ? path->shape.bezierList : nullptr;
    CKestoAnimationCore* motion = GetAnimationCore();
    CPicObj* target = GetKeyObject();
    if (!list || list->GetNumCurves() < 1 || !motion)
        return 0;
    // In 2D the motion's points are relative to the target's centre, so it is subtracted before
    // the matrix applies. With a centre of (200,100) and an identity matrix, the shape point
    // (400,300) becomes (200,200) twips, or (10,10) pixels. With 3D properties the offset stays
    // zero.
    SPOINT offset{0, 0};
    if (!motion->Has3DProperties() && target)
        target->GetCenter(&offset);
    MATRIX linear = path->matrix;
    // The translation is cleared so that only the matrix's scale, rotation and skew affect the
    // points.
    linear.tx = 0;
    linear.ty = 0;
    std::vector<int32_t> order;
    if (!GetMotionPathCurvesInOrder(list, order, true))
        return 0;
    auto place = [&](const SPOINT& p) {
        const SPOINT relative{p.x - offset.x, p.y - offset.y};
        SPOINT out;
        MatrixTransformPoint(&linear, &relative, &out);
        return out;
    };
    SPOINT previousP2{0, 0};
    SPOINT pts[4];
    for (size_t k = 0; k < order.size(); ++k) {
        if (!CurveInTravelOrder(list, order[k], pts))
            continue;
        // The points are placed in the array itself, because the closing point after the loop
        // reads the last curve's placed values from it.
        for (SPOINT& p : pts)
            p = place(p);
        // Nothing leads into the first anchor, so its incoming handle collapses onto it. The
        // closing point below does the same with its outgoing handle.
        const SPOINT in = k == 0 ? pts[0] : previousP2;
        points.push_back(Kesto2DPathPoint{in.x / 20.0, in.y / 20.0, pts[0].x / 20.0, pts[0].y / 20.0,
                                          pts[1].x / 20.0, pts[1].y / 20.0});
        previousP2 = pts[2];
    }
    if (!points.empty())
        points.push_back(Kesto2DPathPoint{pts[2].x / 20.0, pts[2].y / 20.0, pts[3].x / 20.0, pts[3].y / 20.0,
                                          pts[3].x / 20.0, pts[3].y / 20.0});
    return static_cast<unsigned>(points.size());
}

// Fits new curves through the anchors alone: the handles passed in are discarded. With fewer than
// three points, or when the fit yields no complete curve, `points` stays unchanged.
void CPicFrame::OptimizeMotionPathHelper(std::vector<Kesto2DPathPoint>& points)
{
    if (points.size() < 3)
        return;
    POLYGON polygon;
    PolyInit(&polygon);
    for (const Kesto2DPathPoint& p : points) {
        const SPOINT anchor{static_cast<SCOORD>(p.anchorX * 20.0), static_cast<SCOORD>(p.anchorY * 20.0)};
        PolyAddPoint(&polygon, &anchor);
    }
    std::vector<SPOINT> chain;
    CubicCurveFit(&polygon, 8, 9, chain, true, false);
    PolyFree(&polygon);
    if (chain.size() < 4)
        return;
    std::vector<Kesto2DPathPoint> fitted;
    // The fitted chain alternates one anchor with two handles, so anchors sit at every third
    // place. Seven entries give path points at 0, 3 and 6, and the one at 3 takes entry 2 as its
    // incoming and entry 4 as its outgoing handle.
    for (size_t k = 0; k < chain.size(); k += 3) {
        const SPOINT& anchor = chain[k];
        const SPOINT& in = k == 0 ? anchor : chain[k - 1];
        const SPOINT& out = k + 1 < chain.size() ? chain[k + 1] : anchor;
        fitted.push_back(Kesto2DPathPoint{in.x / 20.0, in.y / 20.0, anchor.x / 20.0, anchor.y / 20.0, out.x / 20.0,
                                          out.y / 20.0});
    }
    points = std::move(fitted);
}

// Deleted anchors leave the motion first, then the shape's points are compared with what remains.
// `replace` swaps in the whole path, equal counts are compared index by index, and differing
// counts are aligned by anchor. Points that still match are not rewritten, which leaves their
// stored values alone.
void CPicFrame::UpdateMotionObjectFromMotionPath(const std::vector<SPOINT>* deleted, bool replace)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    CMotionPathShape* path = GetMotionPathShape();
    if (!target || (motion->Has3DProperties() && !target->GetThreeDInstance()))
        return;
    const bool is3D = PathIs3D(motion, target);
    const SPOINT3D centre = TargetCentre3D(target);
    // No path returns between here and the matching end call. An early return added in between
    // would leave the batch open.
    motion->BeginBatchSpatialPathChange();
    bool changed = false;

    // Anchors deleted on the shape go from the motion.
    if (deleted && path) {
        MATRIX linear = path->matrix;
        linear.tx = 0;
        linear.ty = 0;
        for (const SPOINT& d : *deleted) {
            SPOINT placed;
            MatrixTransformPoint(&linear, &d, &placed);
            Kesto2DPathPoint gone;
            gone.anchorX = placed.x / 20.0;
            gone.anchorY = placed.y / 20.0;
            // Removal shifts the later indices, so the walk goes from the last point down. It
            // doesn't stop at the first hit: all points whose anchors coincide with the deleted
            // one go.
            for (unsigned i = motion->GetTotalPathBezierPoints(); i-- > 0;) {
                Kesto2DPathPoint m;
                if (ReadMotionPointOnStage(motion, target, i, m) && AnchorsMatch(m, gone)) {
                    motion->RemoveBezierPoint(i);
                    changed = true;
                }
            }
        }
    }

    std::vector<Kesto2DPathPoint> points;
    GetMotionPathPointsInOrder(points);
    const unsigned frames = GetTotalMotionObjectFrames();
    if (replace) {
        if (!points.empty()) {
            // With at least as many points as frames, the anchors are refitted to fewer curves
            // where possible before the path is set.
            if (points.size() >= frames)
                OptimizeMotionPathHelper(points);
            SetNewPath(motion, is3D, centre, points);
            changed = true;
        }
    } else if (!points.empty() && motion->GetTotalPathBezierPoints() == points.size()) {
        for (unsigned i = 0; i < points.size(); ++i) {
            Kesto2DPathPoint m;
            if (ReadMotionPoint(motion, target, i, m) && !PointsMatch(m, points[i])) {
                WritePathPoint(motion, target, is3D, centre, i, points[i]);
                changed = true;
            }
        }
    } else if (!points.empty()) {
        // Anchors were added or removed on the shape.
        std::vector<Kesto2DPathPoint> pending;
        // `j` is the motion's point still waiting for its match. With motion A B C and shape A X B
        // C, A moves j to 1, X is held as pending, and B then matches at 1, which places X between
        // them.
        unsigned j = 0;
        for (const Kesto2DPathPoint& p : points) {
            // A shape point past the motion's last point has nothing to be
            // matched with: it is skipped.
            Kesto2DPathPoint m;
            if (!ReadMotionPoint(motion, target, j, m))
                continue;
            if (!AnchorsMatch(p, m)) {
                pending.push_back(p);
                continue;
            }
            if (!PointsMatch(p, m)) {
                WritePathPoint(motion, target, is3D, centre, j, p);
                changed = true;
            }
            if (pending.empty()) {
                ++j;
            } else if (j == 0) {
                // Insertion needs a point to follow, and there is none before index 0, so points
                // held ahead of the motion's first anchor are dropped.
                pending.clear();
                ++j;
            } else {
                InsertPending(motion, target, is3D, centre, j - 1, j, pending);
                // The insertion has pushed the matched point back by the number of new ones. In
                // the example above j goes from 1 to 3, where C now stands.
                j += static_cast<unsigned>(pending.size()) + 1;
                pending.clear();
                changed = true;
            }
        }
        // Points still pending found no later match, so they stand against the motion's tail from
        // j on. With motion A B C D and shape A X D, both X and D are pending at j = 1. D equals
        // the motion's last point and is taken off, C and B are removed, and X goes in after A,
        // leaving A X D.
        if (!pending.empty()) {
            const unsigned n = motion->GetTotalPathBezierPoints();
            unsigned t = n;
            bool trailingMatched = false;
            while (!pending.empty() && t > 0) {
                Kesto2DPathPoint m;
                if (!ReadMotionPoint(motion, target, t - 1, m) || !PointsMatch(pending.back(), m))
                    break;
                pending.pop_back();
                --t;
                trailingMatched = true;
            }
            long removeFrom = static_cast<long>(t) - 1;
            // When the shape's end doesn't match the motion's last point, that point is moved to
            // the new end rather than removed, and the removal below starts one before it.
            if (!pending.empty() && !trailingMatched && n > 0) {
                WritePathPoint(motion, target, is3D, centre, n - 1, pending.back());
                pending.pop_back();
                removeFrom = static_cast<long>(n) - 2;
            }
            // Again from the back, so that the indices still to be removed stay valid. Points
            // before j were matched and are kept.
            for (long k = removeFrom; k >= static_cast<long>(j); --k)
                motion->RemoveBezierPoint(static_cast<unsigned>(k));
            // The removals may have shortened the path, so the index that supplies the depth is
            // capped at the last point. An empty pending list inserts nothing.
            if (j > 0)
                InsertPending(motion, target, is3D, centre, j - 1, std::min(j, motion->GetTotalPathBezierPoints() - 1),
                    pending);
            changed = true;
        }
    }
    motion->EndBatchSpatialPathChange();
    if (changed) {
        if (path)
            path->boundsValid = false;
        // Frames are recalculated after the batch has ended, and only if the motion was really
        // altered.
        RecalculateMotionObjectFrames(true);
    }
}

// Adopts a shape as the span's motion path. `newPath` itself is altered: its lines are recoloured
// and its curve list rebuilt. `cancelled` becomes true only when the user declines the alert,
// which tells that apart from the other false results.
bool CPicFrame::UpdateMotionObjectWithNewPath(SHAPE* newPath, bool moveToStart, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (!newPath || !motion)
        return false;
    SaveUndo();
    const uint32_t layerColour = FrameLayerColor(this);
    // Only the colour bits change and each line keeps its own alpha: a layer colour of 0x00FF8800
    // over a line of 0x80123456 gives 0x80FF8800.
    for (int i = 0; i < newPath->nLines; ++i)
        newPath->lines[i].fill.color.all =
            (layerColour & 0x00FFFFFFu) | (newPath->lines[i].fill.color.all & 0xFF000000u);
    if (!newPath->bezierList) {
        newPath->bezierList = new CBezierCurveList;
        newPath->bezierList->shape = newPath;
    }
    newPath->bezierList->listFlags |= CBezierCurveList::listKeepUnmatched;
    newPath->bezierList->InvalidateCurveList(0);
    newPath->bezierList->RevalidateCurveList(0, newPath, 0);
    SPOINT a{0, 0}, b{0, 0};
    int ai = 0, bi = 0;
    // A shape without a connected run is turned down here, before the motion or its path shape has
    // been touched.
    if (!newPath->bezierList->FindStartAnchorOfConnectedList(a, ai, b, bi))
        return false;
    CPicObj* target = GetKeyObject();
    CMotionObjectFrameData& data = *m_motionData;
    if (!GetMotionPathShape()) {
        data.pathShape = std::make_unique<CMotionPathShape>();
        data.pathShape->SetParent(target ? target->GetParent() : this);
    }
    CMotionPathShape* path = GetMotionPathShape();
    // The stored order indexes curves of the old list, so it is dropped before the shape is
    // replaced.
    data.curveOrder.reset();
    CopyIntoPathShape(path, newPath);
    CBezierCurveList* list = path->shape.bezierList;
    // A path too dense for the span, or one whose curves do not form one
    // chain, is sampled along its length instead.
    const int spanFrames = std::max(1, m_duration);
    if (PathTooComplex(path, spanFrames)) {
        const SFIXED ease = ClassicTweenEaseFactor(GetAcceleration());
        // Starts at ten samples a frame and halves while the result has 100 or more edges a frame:
        // 10, 5, 2.5, 1.25, and then it gives up at 0.625.
        for (double density = 10.0;;) {
            if (!ResamplePathShape(path, spanFrames * density, ease, layerColour))
                break;
            if (path->shape.nEdges < 100 * spanFrames)
                break;
            density /= 2;
            if (density < 1.0)
                break;
            // Sampling has overwritten the path shape, so each sparser try begins again from the
            // given shape instead of sampling the samples.
            CopyIntoPathShape(path, newPath);
        }
        // Copying and sampling both free the old curve list, so the pointer is fetched again.
        list = path->shape.bezierList;
    }
    if (!list)
        return false;
    list->listFlags |= CBezierCurveList::listKeepUnmatched;
    ShapeSimplify(&path->shape);
    // Simplifying can change the edges the curves refer to, so the list is rebuilt before the
    // points are read.
    list->InvalidateCurveList(0);
    list->RevalidateCurveList(0, &path->shape, 0);
    path->boundsValid = false;

    std::vector<Kesto2DPathPoint> points;
    if (GetMotionPathPointsInOrder(points) == 0)
        return false;
    const unsigned frames = std::max(1u, GetTotalMotionObjectFrames());
    // For 24 frames the question comes up from 121 points on.
    if (points.size() > 5u * frames) {
        bool optimize = true, sample = false;
        if (kestoprocore::ui::GetMasterKestoDialogHandler()->DoOptimizeOrSampleMotionAlert(optimize, sample) != 1) {
            if (cancelled)
                *cancelled = true;
            // The path shape already holds the new geometry while the motion still has its old
            // path, so the shape is brought back from the motion.
            UpdateMotionPathFromMotionObject(true, false);
            return false;
        }
        if (optimize)
            OptimizeMotionPathHelper(points);
    }
    SetNewPath(motion, PathIs3D(motion, target), TargetCentre3D(target), points);
    if (moveToStart) {
        // The points are not empty here: zero was turned away above, and the fit leaves at least
        // two. The motion moves by the first anchor's offset, and the path shape is then updated
        // from the motion.
        MoveMotionPath(points[0].anchorX, points[0].anchorY, 0);
        UpdateMotionPathFromMotionObject(true, true);
        data.refreshPath = false;
    }
    RecalculateMotionObjectFrames(true);
    return true;
}

// Takes its distances in pixels and applies them as twips, so 2.5 becomes 50. A move of zero on
// all axes does nothing, and dz has no effect on a motion without 3D properties.
void CPicFrame::MoveMotionPath(double dx, double dy, double dz)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (!motion || (FPSign(dx) == 0 && FPSign(dy) == 0 && FPSign(dz) == 0))
        return;
    if (motion->Has3DProperties()) {
        Matrix3D move;
        move.init(1.0f);
        move.move(static_cast<float>(dx * 20.0), static_cast<float>(dy * 20.0), static_cast<float>(dz * 20.0));
        ApplyTransform3DToMotionObject(move, false, false, true, true, -1, false);
        return;
    }
    MATRIX move;
    MatrixIdentity(&move);
    move.tx = static_cast<SCOORD>(dx * 20.0);
    move.ty = static_cast<SCOORD>(dy * 20.0);
    ApplyTransformToMotionObject(&move, false, true, true, -1, true, false, false);
}

bool CPicFrame::ReverseMotionPath()
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (!motion)
        return false;
    SaveUndo();
    // Frames count from zero, so a span of 24 ends at frame 23. An empty span falls back to frame
    // 0.
    const AU::CRationalTime end = MotionTimeOfFrame(static_cast<unsigned>(std::max(0, m_duration - 1)));
    double x = 0, y = 0, z = 0;
    if (motion->Has3DProperties())
        motion->Get3DPosition(end, x, y, z);
    else
        motion->Get2DPosition(end, x, y);
    // The end position is read before either change, and the whole path moves by it before its
    // direction is turned.
    MoveMotionPath(x, y, z);
    motion->ReverseMotionPath();
    motion->SetHasChanges();
    // The undo item is added only while a transaction is open, which hands the item over to it.
    if (CUndoTransaction* transaction = CUndoTransaction::theUndo)
        transaction->AddItem(new CRecalcMotionObjectFramesUndoItem(this));
    RecalculateMotionObjectFrames(true);
    return true;
}
