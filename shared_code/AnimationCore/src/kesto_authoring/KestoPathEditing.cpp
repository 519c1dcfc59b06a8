// The application's motion: replacing, inserting into, editing and batching edits
// of the motion path. Every edit that changes the path's shape recomputes the
// orientation when orient to path is on.

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"

#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"

namespace KestoMotion {

using namespace AnimationCore;
using DataTypes::CubicBezierPoint;
using Utilities::FloatingPointSign;

namespace {

// All three times are 0 in the given scale, so the point carries values alone; the time of the
// keyframe is passed separately to AddKeyframe.
CubicBezierPoint PathPoint(double previous, double anchor, double next, std::uint64_t scale)
{
    CubicBezierPoint p;
    p.previous.time = p.anchor.time = p.next.time = CRationalTime(0, scale);
    p.previous.value = previous;
    p.anchor.value = anchor;
    p.next.value = next;
    return p;
}

// The values of one axis of a path point, for both point types.
struct AxisValues {
    double previous, anchor, next;
};

// Axis 0 is x and any other number is y. The two overloads let the path templates loop over axes
// without knowing the point type.
AxisValues Axis(const Kesto2DPathPoint& p, int axis)
{
    return axis == 0 ? AxisValues{p.prevX, p.anchorX, p.nextX} : AxisValues{p.prevY, p.anchorY, p.nextY};
}

AxisValues Axis(const Kesto3DPathPoint& p, int axis)
{
    switch (axis) {
    case 0:
        return {p.prevX, p.anchorX, p.nextX};
    case 1:
        return {p.prevY, p.anchorY, p.nextY};
    default:
        return {p.prevZ, p.anchorZ, p.nextZ};
    }
}

// The z offset is accepted and ignored, so that ReplacePath can make the same call for 2D and 3D
// points.
bool WritePoint(SpatialPath::SpatialPathManager& path, unsigned int index, const Kesto2DPathPoint& p, double ox,
                double oy, double)
{
    return path.Set2DBezierPointData(index, p.prevX + ox, p.prevY + oy, p.anchorX + ox, p.anchorY + oy, p.nextX + ox,
                                     p.nextY + oy);
}

bool WritePoint(SpatialPath::SpatialPathManager& path, unsigned int index, const Kesto3DPathPoint& p, double ox,
                double oy, double oz)
{
    return path.Set3DBezierPointData(index, p.prevX + ox, p.prevY + oy, p.prevZ + oz, p.anchorX + ox, p.anchorY + oy,
                                     p.anchorZ + oz, p.nextX + ox, p.nextY + oy, p.nextZ + oz);
}

// Tests the handle coordinates against zero, not against the anchor. With an anchor and both
// handles at (10, 20) the result is true.
bool HasHandles(const Kesto2DPathPoint& p)
{
    return FloatingPointSign(p.prevX) != 0 || FloatingPointSign(p.prevY) != 0 || FloatingPointSign(p.nextX) != 0 ||
           FloatingPointSign(p.nextY) != 0;
}

bool HasHandles(const Kesto3DPathPoint& p)
{
    return FloatingPointSign(p.prevX) != 0 || FloatingPointSign(p.prevY) != 0 || FloatingPointSign(p.prevZ) != 0 ||
           FloatingPointSign(p.nextX) != 0 || FloatingPointSign(p.nextY) != 0 || FloatingPointSign(p.nextZ) != 0;
}

bool AnchorOffOrigin(const Kesto2DPathPoint& p)
{
    return FloatingPointSign(p.anchorX) != 0 || FloatingPointSign(p.anchorY) != 0;
}

bool AnchorOffOrigin(const Kesto3DPathPoint& p)
{
    return FloatingPointSign(p.anchorX) != 0 || FloatingPointSign(p.anchorY) != 0 ||
           FloatingPointSign(p.anchorZ) != 0;
}

// Lets ReplacePath compute a z offset for either point type; for 2D points it comes out as zero.
double AnchorZ(const Kesto2DPathPoint&)
{
    return 0.0;
}

double AnchorZ(const Kesto3DPathPoint& p)
{
    return p.anchorZ;
}

// Replaces the whole path; curves holds x, y and (for 3D points) z.
template <class Point>
void ReplacePath(CKestoAnimationCore& motion, SpatialPath::SpatialPathManager& path,
                 CubicBezierProperty* const* curves, int axes, const std::vector<Point>& points)
{
    // Recalculation is suspended while the path is half built. Each return below has to lift it
    // again, or the path would stay suspended after the call.
    path.suspendRecalculation = true;
    path.ClearBezierPath();
    motion.RecalculateRotationforOrientToPath();
    // Shared way out when a point can't be written: the path ends up cleared instead of partly
    // replaced, and the orientation is brought in line with that.
    auto fail = [&]() {
        path.ClearBezierPath();
        path.suspendRecalculation = false;
        motion.RecalculateRotationforOrientToPath();
    };
    if (points.empty()) {
        // Nothing to read: the path stays cleared.
        path.suspendRecalculation = false;
        motion.RecalcRovingKeyframeTimes();
        return;
    }
    const Point& first = points[0];
    // The new path is shifted so that its first anchor lies on the origin. With a first anchor at
    // (10, 20) the offset is (-10, -20), and a second anchor at (15, 20) is stored as (5, 0).
    // Handles move by the same amount because they are positions, not distances from the anchor.
    double offset[3] = {0.0, 0.0, 0.0};
    if (AnchorOffOrigin(first)) {
        offset[0] = -first.anchorX;
        offset[1] = -first.anchorY;
        offset[2] = -AnchorZ(first);
    }
    // Point 0 is written when it has handles to store. Without them, the start point is left as
    // clearing the path left it.
    if (HasHandles(first)) {
        const bool written = WritePoint(path, 0, first, offset[0], offset[1], offset[2]);
        motion.RecalculateRotationforOrientToPath();
        if (!written) {
            fail();
            return;
        }
    }
    const std::uint64_t scale = motion.GetTimeScale();
    const CRationalTime frame = Utilities::GetFrameDuration(scale);
    const CRationalTime duration = motion.GetDuration();
    const CRationalTime lastFrame = duration - frame;
    // A step is a hundredth of a frame, which packs the new keyframes closely before the last
    // frame until the roving pass at the end spreads them. With frames of 1000 ticks, q is 10.
    const std::int64_t q = frame.GetValue() / 100;
    const std::size_t n = points.size();
    // Inner and last points go at steps of q ticks ending on the last frame; they
    // must all lie after time zero, so points beyond the room there are dropped.
    const std::int64_t room = lastFrame.GetValue() > 0 ? lastFrame.GetValue() / q : 0;
    // Counts without the first point, which stays at time zero. With 6 points and room for 3,
    // surplus is 2 and added is 3, so points 1 to 3 are kept and points 4 and 5 are left out.
    const std::size_t surplus = n - 1 > static_cast<std::size_t>(room) ? n - 1 - static_cast<std::size_t>(room) : 0;
    const std::size_t added = n - 1 - surplus;
    if (added > 0) {
        // Starts so that the last added point lands exactly on the last frame. With q at 10, a
        // last frame at 23000 and 4 points to add, the times are 22970, 22980, 22990 and 23000.
        CRationalTime t = lastFrame - CRationalTime(q * static_cast<std::int64_t>(added - 1), scale);
        for (std::size_t i = 1; i <= added; ++i) {
            for (int a = 0; a < axes; ++a) {
                const AxisValues v = Axis(points[i], a);
                // All axes get a keyframe at the same time t, since a path point is made of one
                // keyframe per axis. If one axis refuses, the whole replacement is given up.
                if (!curves[a]->AddKeyframe(
                        t, PathPoint(v.previous + offset[a], v.anchor + offset[a], v.next + offset[a], scale))) {
                    fail();
                    return;
                }
            }
            t += CRationalTime(q, scale);
        }
        for (int a = 0; a < axes; ++a)
            curves[a]->SetKeyframeTime(static_cast<unsigned int>(added), lastFrame, true, false);
        // Only the inner points become roving. Index 0 and index added keep their fixed times,
        // which gives the roving points two ends to be spread between.
        for (std::size_t i = 1; i < added; ++i) {
            path.SetPathKeyframeRovingStatus(static_cast<unsigned int>(i), true);
            motion.RecalculateRotationforOrientToPath();
        }
    }
    // Order matters: the keyframes are validated while recalculation is still suspended, then
    // roving times are worked out, and the orientation comes last because it samples the path by
    // time.
    path.ValidatePathKeyframes();
    path.suspendRecalculation = false;
    motion.RecalcRovingKeyframeTimes();
    motion.RecalculateRotationforOrientToPath();
}

// Inserts roving points behind point index; curves holds x, y and (3D) z.
template <class Point>
void InsertRovingSegment(CKestoAnimationCore& motion, SpatialPath::SpatialPathManager& path,
                         CubicBezierProperty* const* curves, int axes, unsigned int index,
                         const std::vector<Point>& points)
{
    // The segment needs a keyframe at both index and index + 1, read from the x curve. The largest
    // index is refused first, because adding 1 to it would wrap round to 0. Nothing has changed
    // yet when this returns.
    CRationalTime ta, tb;
    if (points.empty() || index == 0xFFFFFFFFu || !curves[0]->GetKeyframeTime(index, ta) ||
        !curves[0]->GetKeyframeTime(index + 1, tb))
        return;
    path.suspendRecalculation = true;
    // Divides the segment into one more part than there are points, so none falls on an end.
    // Between 0 and 4000 ticks, 3 points get a step of 1000 and land on 1000, 2000 and 3000.
    const CRationalTime step = (tb - ta) * (1.0 / static_cast<double>(points.size() + 1));
    CRationalTime t = ta + step;
    for (std::size_t j = 0; j < points.size(); ++j) {
        for (int a = 0; a < axes; ++a) {
            // The keyframe must exist on every axis before WritePoint can address it as a path
            // point. It is placed by time here and then filled in by index below.
            curves[a]->InsertKeyframe(t);
            curves[a]->SetKeyframeIsRoving(t, true);
        }
        // Earlier insertions have each moved the end of the segment up by one, so point j sits at
        // index + 1 + j. With index 2, the points go to 3, 4 and 5.
        const std::size_t target = static_cast<std::size_t>(index) + 1 + j;
        const bool written = target < 0xFFFFFFFFu && WritePoint(path, static_cast<unsigned int>(target), points[j],
                                                                0.0, 0.0, 0.0);
        motion.RecalculateRotationforOrientToPath();
        // Stops at the first failed write. Points inserted up to then stay in the path, and the
        // code after the loop still lifts the suspension.
        if (!written)
            break;
        t += step;
    }
    path.suspendRecalculation = false;
    motion.RecalcRovingKeyframeTimes();
}

} // namespace

bool CKestoAnimationCore::Get2DBezierPointData(unsigned int index, double& prevX, double& prevY, double& anchorX,
                                               double& anchorY, double& nextX, double& nextY) const
{
    return m_path.Get2DBezierPointData(index, prevX, prevY, anchorX, anchorY, nextX, nextY);
}

bool CKestoAnimationCore::Get3DBezierPointData(unsigned int index, double& prevX, double& prevY, double& prevZ,
                                               double& anchorX, double& anchorY, double& anchorZ, double& nextX,
                                               double& nextY, double& nextZ) const
{
    return m_path.Get3DBezierPointData(index, prevX, prevY, prevZ, anchorX, anchorY, anchorZ, nextX, nextY, nextZ);
}

// The orientation is refreshed whatever the path reports, and the result tells about the path edit
// alone. The other editing methods here that return ok work the same way.
bool CKestoAnimationCore::Set2DBezierPointData(unsigned int index, double prevX, double prevY, double anchorX,
                                               double anchorY, double nextX, double nextY)
{
    const bool ok = m_path.Set2DBezierPointData(index, prevX, prevY, anchorX, anchorY, nextX, nextY);
    OrientIfNeeded();
    return ok;
}

bool CKestoAnimationCore::Set3DBezierPointData(unsigned int index, double prevX, double prevY, double prevZ,
                                               double anchorX, double anchorY, double anchorZ, double nextX,
                                               double nextY, double nextZ)
{
    const bool ok =
        m_path.Set3DBezierPointData(index, prevX, prevY, prevZ, anchorX, anchorY, anchorZ, nextX, nextY, nextZ);
    OrientIfNeeded();
    return ok;
}

bool CKestoAnimationCore::RemoveBezierPoint(unsigned int index)
{
    const bool ok = m_path.RemoveBezierPoint(index);
    OrientIfNeeded();
    return ok;
}

void CKestoAnimationCore::ClearBezierPath()
{
    m_path.ClearBezierPath();
    OrientIfNeeded();
}

// Does nothing when the motion has 3D properties or lacks an x or y curve; the existing path is
// then left as it was.
void CKestoAnimationCore::SetNew2DBezierPath(const std::vector<Kesto2DPathPoint>& points)
{
    CubicBezierProperty* curves[2] = {GetXProperty(), GetYProperty()};
    if (Has3DProperties() || !curves[0] || !curves[1])
        return;
    ReplacePath(*this, m_path, curves, 2, points);
}

void CKestoAnimationCore::SetNew3DBezierPath(const std::vector<Kesto3DPathPoint>& points)
{
    CubicBezierProperty* curves[3] = {GetXProperty(), GetYProperty(), GetZProperty()};
    if (!Has3DProperties() || !curves[0] || !curves[1] || !curves[2])
        return;
    ReplacePath(*this, m_path, curves, 3, points);
}

// The suspension is a plain flag, not a counter, so batches don't nest: the first
// EndBatchSpatialPathChange ends them all. ReplacePath and InsertRovingSegment also clear the flag
// when they finish, which ends a batch around them early.
void CKestoAnimationCore::BeginBatchSpatialPathChange()
{
    m_path.suspendRecalculation = true;
}

// The flag is lifted first, so that validation and the roving times run with recalculation active
// again.
void CKestoAnimationCore::EndBatchSpatialPathChange()
{
    m_path.suspendRecalculation = false;
    m_path.ValidatePathKeyframes();
    RecalcRovingKeyframeTimes();
}

void CKestoAnimationCore::Insert2DRovingPathSegment(unsigned int index, const std::vector<Kesto2DPathPoint>& points)
{
    CubicBezierProperty* curves[2] = {GetXProperty(), GetYProperty()};
    if (!curves[0] || !curves[1])
        return;
    InsertRovingSegment(*this, m_path, curves, 2, index, points);
}

void CKestoAnimationCore::Insert3DRovingPathSegment(unsigned int index, const std::vector<Kesto3DPathPoint>& points)
{
    CubicBezierProperty* curves[3] = {GetXProperty(), GetYProperty(), GetZProperty()};
    if (!Has3DProperties() || !curves[0] || !curves[1] || !curves[2])
        return;
    InsertRovingSegment(*this, m_path, curves, 3, index, points);
}

void CKestoAnimationCore::OffsetPathPoints(double dx, double dy, double dz, bool skipFirst)
{
    m_path.OffsetPathPoints(dx, dy, dz, skipFirst);
}

// Moving part of a path changes its direction where moved and unmoved points meet, so the
// orientation has to be worked out again.
bool CKestoAnimationCore::OffsetPathPointsInRange(double dx, double dy, double dz, unsigned int first,
                                                  unsigned int last)
{
    const bool ok = m_path.OffsetPathPointsInRange(dx, dy, dz, first, last);
    OrientIfNeeded();
    return ok;
}

void CKestoAnimationCore::ValidatePathKeyframes()
{
    m_path.ValidatePathKeyframes();
}

// Null is answered with false here and never reaches the path manager.
bool CKestoAnimationCore::PropertyIsSpatial(const AnimationPropertyBase* property) const
{
    return property && m_path.PropertyIsSpatial(property);
}

// Roving affects when the target reaches each point, and the orientation is sampled frame by
// frame, so it must follow.
void CKestoAnimationCore::SetPathKeyframesRovingStatus(bool roving)
{
    m_path.SetPathKeyframesRovingStatus(roving);
    OrientIfNeeded();
}

} // namespace KestoMotion
