/*
 * Treats the x, y and optional z curves of a motion as one path: keyframe i of each curve together
 * forms point i, so the curves must agree in count and times. Edits such as SetPosition end in
 * RecalcRovingKeyframeTimes, which spaces roving keyframes between their fixed neighbours by path
 * length. It then calls RecalcSpatialPathTimeMaps, which gives each span between fixed keyframes
 * an internal ease for even speed. Both drop the old internal eases before measuring. While
 * suspendRecalculation is set, both return at once, so a loop over many points must clear it and
 * re-time afterwards.
 */
#include "AnimationCore/src/Path/SpatialPathManager.h"

#include "AnimationCore/src/core/AnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/utilities/BezierUtilities.h"
#include "AnimationCore/src/utilities/GeneralUtilities.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"

#include <cmath>

namespace AnimationCore::SpatialPath {

using DataTypes::CubicBezierPoint;
using Keyframe::CubicBezierKeyframe;
using Properties::CubicBezierProperty;
using namespace Utilities;

namespace {

// The curves a path operation works on, x first.
struct PathCurves {
    // The first count entries are filled and never null. There is room for x, y and z only, and
    // Add does not check for a fourth.
    CubicBezierProperty* curves[3] = {nullptr, nullptr, nullptr};
    unsigned int count = 0;

    void Add(CubicBezierProperty* p)
    {
        // Skipping null lets callers pass the z curve without asking whether there is one; a 2D
        // path then ends up with a count of 2.
        if (p)
            curves[count++] = p;
    }
    CubicBezierProperty** begin() { return curves; }
    CubicBezierProperty** end() { return curves + count; }
};

// Compares within the library's tolerance, so a handle a rounding error away from its anchor still
// counts as lying on it.
bool PathValuesEqual(double a, double b)
{
    return FloatingPointCompare(a, b) == 0;
}

// Remembers and sets the ignore-ease flag of each curve, and switches keyframe
// searches by halving off when asked; restores both when it ends.
class RawCurveScope {
public:
    // Holds pointers to the curves, which must outlive the scope. Each curve's own flag is saved
    // before it is overwritten, as they may differ.
    RawCurveScope(PathCurves curves, bool linearSearches) : m_curves(curves), m_linear(linearSearches)
    {
        for (unsigned int i = 0; i < m_curves.count; ++i) {
            m_ignored[i] = m_curves.curves[i]->GetIgnoreTimeMap();
            m_curves.curves[i]->SetIgnoreTimeMap(true);
            if (m_linear)
                m_curves.curves[i]->DisableBinaryKeyframeSearches();
        }
    }
    ~RawCurveScope()
    {
        for (unsigned int i = 0; i < m_curves.count; ++i) {
            if (m_linear)
                m_curves.curves[i]->EnableBinaryKeyframeSearches();
            m_curves.curves[i]->SetIgnoreTimeMap(m_ignored[i]);
        }
    }
    // A copy would restore the flags a second time, possibly in the middle of another scope.
    RawCurveScope(const RawCurveScope&) = delete;
    RawCurveScope& operator=(const RawCurveScope&) = delete;

private:
    PathCurves m_curves;
    bool m_linear;
    bool m_ignored[3] = {false, false, false};
};

} // namespace

SpatialPathManager::~SpatialPathManager()
{
    // Only lets go of the curves; they are not deleted here.
    m_x = m_y = m_z = nullptr;
}

bool SpatialPathManager::IsUsable() const
{
    // Index-based work relies on x and y having equally many keyframes. The z curve is not part of
    // this test, so code that indexes it has to check what it gets back.
    return m_core && m_x && m_y && m_x->GetTotalKeyframes() == m_y->GetTotalKeyframes();
}

void SpatialPathManager::MarkChanged()
{
    if (m_core)
        m_core->SetHasChanges();
}

bool SpatialPathManager::PropertyIsSpatial(const Properties::AnimationPropertyBase* property) const
{
    // Null is ruled out first, because in a 2D path it would otherwise match the null z curve.
    return property && (property == m_x || property == m_y || property == m_z);
}

unsigned int SpatialPathManager::GetTotalPathBezierPoints() const
{
    // An unusable path reports 0 points just like an empty one, so loops over the points do not
    // run.
    return IsUsable() ? m_x->GetTotalKeyframes() : 0;
}

bool SpatialPathManager::GetPathKeyframeRovingStatus(unsigned int index) const
{
    if (!IsUsable() || index >= m_x->GetTotalKeyframes())
        return false;
    CubicBezierKeyframe k;
    // The x curve speaks for all of them; SetPathKeyframeRovingStatus keeps their flags alike.
    return m_x->GetKeyframe(index, k) && k.GetIsRoving();
}

// ---------------------------------------------------------------- positions

bool SpatialPathManager::Get2DPosition(const CRationalTime& time, double& x, double& y) const
{
    // Reads by time rather than by index, so unlike the point functions it does not ask for equal
    // keyframe counts.
    if (!m_x || !m_y)
        return false;
    return m_x->GetSimpleValueAtTime(time, x, false) && m_y->GetSimpleValueAtTime(time, y, false);
}

bool SpatialPathManager::Get3DPosition(const CRationalTime& time, double& x, double& y, double& z) const
{
    if (!Is3D())
        return false;
    return m_x->GetSimpleValueAtTime(time, x, false) && m_y->GetSimpleValueAtTime(time, y, false) &&
           m_z->GetSimpleValueAtTime(time, z, false);
}

bool SpatialPathManager::ReadPosition(const CRationalTime& time, double& x, double& y, double& z) const
{
    // A 2D path is read as a 3D one lying at z = 0, which lets distances be measured the same way
    // for both.
    z = 0.0;
    return Is3D() ? Get3DPosition(time, x, y, z) : Get2DPosition(time, x, y);
}

bool SpatialPathManager::SetPosition(const CRationalTime& time, double x, double y, double z)
{
    if (!m_x || !m_y)
        return false;
    // Stops at the first curve that refuses the value. An earlier curve may have changed by then,
    // so the change is marked and the path re-timed even on failure.
    bool ok = m_x->SetSimpleValueAtTime(time, x, false);
    if (ok)
        ok = m_y->SetSimpleValueAtTime(time, y, false);
    if (ok && Is3D())
        ok = m_z->SetSimpleValueAtTime(time, z, false);
    MarkChanged();
    RecalcRovingKeyframeTimes();
    return ok;
}

// ---------------------------------------------------------------- path points

bool SpatialPathManager::Get2DBezierPointData(unsigned int index, double& prevX, double& prevY, double& anchorX,
                                              double& anchorY, double& nextX, double& nextY) const
{
    if (!IsUsable() || index >= m_x->GetTotalKeyframes())
        return false;
    CubicBezierKeyframe kx, ky;
    if (!m_x->GetKeyframe(index, kx) || !m_y->GetKeyframe(index, ky))
        return false;
    prevX = kx.Value().previous.value;
    prevY = ky.Value().previous.value;
    anchorX = kx.Value().anchor.value;
    anchorY = ky.Value().anchor.value;
    nextX = kx.Value().next.value;
    nextY = ky.Value().next.value;
    return true;
}

bool SpatialPathManager::Get3DBezierPointData(unsigned int index, double& prevX, double& prevY, double& prevZ,
                                              double& anchorX, double& anchorY, double& anchorZ, double& nextX,
                                              double& nextY, double& nextZ) const
{
    if (!IsUsable() || !m_z || index >= m_x->GetTotalKeyframes())
        return false;
    CubicBezierKeyframe kx, ky, kz;
    // The z curve may hold fewer keyframes than x and y, so its answer decides too.
    if (!m_x->GetKeyframe(index, kx) || !m_y->GetKeyframe(index, ky) || !m_z->GetKeyframe(index, kz))
        return false;
    prevX = kx.Value().previous.value;
    prevY = ky.Value().previous.value;
    prevZ = kz.Value().previous.value;
    anchorX = kx.Value().anchor.value;
    anchorY = ky.Value().anchor.value;
    anchorZ = kz.Value().anchor.value;
    nextX = kx.Value().next.value;
    nextY = ky.Value().next.value;
    nextZ = kz.Value().next.value;
    return true;
}

bool SpatialPathManager::SetPointData(unsigned int index, const double* prev, const double* anchor,
                                      const double* next, unsigned int axes)
{
    // Shared by the 2D and 3D setters, with values given x first. With two axes the z curve keeps
    // its values, even when the path has one.
    if (!IsUsable() || (axes == 3 && !m_z))
        return false;
    const unsigned int count = m_x->GetTotalKeyframes();
    if (index >= count)
        return false;
    CubicBezierProperty* curves[3] = {m_x, m_y, axes == 3 ? m_z : nullptr};
    // Every keyframe is looked up before anything is changed, so a missing one leaves the point as
    // it was.
    for (unsigned int a = 0; a < axes; ++a)
        if (!curves[a]->GetKeyframePtr(index))
            return false;

    bool prevIn = false, nextIn = false;
    curves[0]->GetKeyframePtr(index)->Value().GetHandleStatus(prevIn, nextIn);
    // A handle counts as pulled in only if it lies on the anchor on every axis. With the anchor at
    // (10, 20) and the previous handle at (10, 25), x alone would say in, but y differs, so the
    // handle is out on both curves.
    bool newPrevIn = true, newNextIn = true;
    for (unsigned int a = 0; a < axes; ++a) {
        newPrevIn = newPrevIn && PathValuesEqual(prev[a], anchor[a]);
        newNextIn = newNextIn && PathValuesEqual(next[a], anchor[a]);
    }
    const CRationalTime keyTime = curves[0]->GetKeyframePtr(index)->GetTime();
    // The first point has no segment before it, and the last, further down, has none after it, so
    // those handles are not pulled. The others are pulled only when their state changes.
    if (index != 0 && newPrevIn != prevIn)
        for (unsigned int a = 0; a < axes; ++a) {
            if (newPrevIn)
                curves[a]->PullKeyframeHandlesIn(keyTime, true, false);
            else
                curves[a]->PullKeyframeHandlesOut(keyTime, true, false);
        }
    if (index + 1 != count && newNextIn != nextIn)
        for (unsigned int a = 0; a < axes; ++a) {
            if (newNextIn)
                curves[a]->PullKeyframeHandlesIn(keyTime, false, true);
            else
                curves[a]->PullKeyframeHandlesOut(keyTime, false, true);
        }
    // The values go in after the pulling, so whatever that did to the handles' values, the
    // caller's numbers are the ones that stay.
    for (unsigned int a = 0; a < axes; ++a) {
        CubicBezierKeyframe* k = curves[a]->GetKeyframePtr(index);
        if (!k)
            return false;
        CubicBezierPoint& p = k->Value();
        p.previous.value = prev[a];
        p.anchor.value = anchor[a];
        p.next.value = next[a];
    }
    MarkChanged();
    // The values were written straight into the keyframes, past the curves' own setters, so the
    // change times are updated by hand.
    m_x->TouchLastChangeTime();
    m_y->TouchLastChangeTime();
    if (m_z)
        m_z->TouchLastChangeTime();
    RecalcRovingKeyframeTimes();
    return true;
}

bool SpatialPathManager::Set2DBezierPointData(unsigned int index, double prevX, double prevY, double anchorX,
                                              double anchorY, double nextX, double nextY)
{
    const double prev[2] = {prevX, prevY};
    const double anchor[2] = {anchorX, anchorY};
    const double next[2] = {nextX, nextY};
    return SetPointData(index, prev, anchor, next, 2);
}

bool SpatialPathManager::Set3DBezierPointData(unsigned int index, double prevX, double prevY, double prevZ,
                                              double anchorX, double anchorY, double anchorZ, double nextX,
                                              double nextY, double nextZ)
{
    const double prev[3] = {prevX, prevY, prevZ};
    const double anchor[3] = {anchorX, anchorY, anchorZ};
    const double next[3] = {nextX, nextY, nextZ};
    return SetPointData(index, prev, anchor, next, 3);
}

bool SpatialPathManager::RemoveBezierPoint(unsigned int index)
{
    // The only point of a path cannot be removed; at least one has to remain.
    if (!IsUsable() || m_x->GetTotalKeyframes() < 2)
        return false;
    const unsigned int last = m_x->GetTotalKeyframes() - 1;
    double x1 = 0.0, y1 = 0.0, z1 = 0.0;
    // Point 1 becomes the start of the path, so its anchor is read while it still has index 1.
    if (index == 0) {
        CubicBezierKeyframe k;
        if (m_x->GetKeyframe(1, k))
            x1 = k.Value().anchor.value;
        if (m_y->GetKeyframe(1, k))
            y1 = k.Value().anchor.value;
        if (Is3D() && m_z->GetKeyframe(1, k))
            z1 = k.Value().anchor.value;
    }
    PathCurves curves;
    curves.Add(m_x);
    curves.Add(m_y);
    curves.Add(m_z);
    for (CubicBezierProperty* c : curves)
        c->RemoveKeyframe(index);
    // The new first point moves to time zero and the whole path shifts so that it starts at the
    // origin. If point 1 was at (30, 40), every point moves by (-30, -40). It must also be fixed,
    // as the start of the first span.
    if (index == 0) {
        const CRationalTime zero = m_core->GetZeroTime();
        for (CubicBezierProperty* c : curves)
            c->SetKeyframeTime(0u, zero, true, false);
        OffsetPathPoints(-x1, -y1, -z1, false);
        SetPathKeyframeRovingStatus(0, false);
    }
    // Compares with the last index from before the removal. With 5 points, removing index 4 leaves
    // index 3 as the end, which must be fixed because a roving keyframe needs fixed ones on both
    // sides.
    if (index == last && m_x->GetTotalKeyframes() > 0)
        SetPathKeyframeRovingStatus(m_x->GetTotalKeyframes() - 1, false);
    RecalcRovingKeyframeTimes();
    return true;
}

bool SpatialPathManager::OffsetPathPointsInRange(double dx, double dy, double dz, unsigned int first,
                                                 unsigned int last)
{
    // Each point set below would otherwise re-time the whole path. The flag is cleared at the end
    // rather than put back, so this must not be called from within another suspended run.
    suspendRecalculation = true;
    const unsigned int count = GetTotalPathBezierPoints();
    const bool threeD = Is3D();
    bool ok = true;
    if (count == 0) {
        ok = false;
    } else {
        // Lets callers pass a huge index to mean "to the end". The count is known to be above 0
        // here, so count - 1 cannot wrap. A first index beyond the last moves nothing and
        // succeeds.
        if (last > count - 1)
            last = count - 1;
        // Stops at the first point that fails; the points before it stay moved.
        for (unsigned int i = first; i <= last && ok; ++i) {
            if (threeD) {
                double px, py, pz, ax, ay, az, nx, ny, nz;
                ok = Get3DBezierPointData(i, px, py, pz, ax, ay, az, nx, ny, nz) &&
                     Set3DBezierPointData(i, px + dx, py + dy, pz + dz, ax + dx, ay + dy, az + dz, nx + dx, ny + dy,
                                          nz + dz);
            } else {
                double px, py, ax, ay, nx, ny;
                ok = Get2DBezierPointData(i, px, py, ax, ay, nx, ny) &&
                     Set2DBezierPointData(i, px + dx, py + dy, ax + dx, ay + dy, nx + dx, ny + dy);
            }
        }
    }
    suspendRecalculation = false;
    RecalcRovingKeyframeTimes();
    return ok;
}

bool SpatialPathManager::OffsetPathPoints(double dx, double dy, double dz, bool skipFirst)
{
    if (GetTotalPathBezierPoints() == 0) {
        // Nothing to move: the loop is empty and the run counts as complete.
        suspendRecalculation = false;
        RecalcRovingKeyframeTimes();
        return true;
    }
    return OffsetPathPointsInRange(dx, dy, dz, skipFirst ? 1u : 0u, 0xFFFFFFFFu);
}

void SpatialPathManager::ClearBezierPath()
{
    for (CubicBezierProperty* c : {m_x, m_y, m_z})
        if (c)
            c->Reset(0.0);
    ClearInternalSpatialTimeMaps();
    MarkChanged();
}

void SpatialPathManager::ReverseMotionPath()
{
    if (!IsUsable())
        return;
    m_x->ReverseKeyframes();
    m_y->ReverseKeyframes();
    if (m_z)
        m_z->ReverseKeyframes();
    double x = 0.0, y = 0.0, z = 0.0;
    // The old end now comes first, so the path is moved back to start at the origin: (0, 0) to
    // (100, 50) reverses to (100, 50) to (0, 0) and becomes (0, 0) to (-100, -50).
    ReadPosition(m_core->GetZeroTime(), x, y, z);
    OffsetPathPoints(-x, -y, -z, false);
    ValidatePathKeyframes();
    MarkChanged();
    RecalcRovingKeyframeTimes();
}

// ---------------------------------------------------------------- roving status and keyframes

bool SpatialPathManager::SetPathKeyframeRovingStatus(unsigned int index, bool roving)
{
    const unsigned int count = GetTotalPathBezierPoints();
    // Only inner points may rove: of 5 points, 1 to 3 can be set roving, while 0 to 4 can all be
    // fixed. With no points both tests fail.
    bool ok = roving ? (index > 0 && index + 1 < count) : index < count;
    CubicBezierKeyframe* kx = ok ? m_x->GetKeyframePtr(index) : nullptr;
    CubicBezierKeyframe* ky = ok ? m_y->GetKeyframePtr(index) : nullptr;
    CubicBezierKeyframe* kz = ok && m_z ? m_z->GetKeyframePtr(index) : nullptr;
    ok = ok && kx && ky;
    // Re-timing can leave a roving keyframe between frames, say at tick 12340 with frames of 1000
    // ticks. A fixed keyframe belongs on a frame, so it is snapped first.
    if (ok && !roving) {
        const CRationalTime t = kx->GetTime();
        CRationalTime s = t;
        SnapTimeToFrameBoundry(s);
        if (s != t) {
            // If the frame already has a keyframe, the request is refused before the flag or any
            // time has been changed.
            if (m_x->KeyframeExistsAtTime(s, false)) {
                ok = false;
            } else {
                // All curves take the same time, which keeps them in step.
                for (CubicBezierKeyframe* k : {kx, ky, kz})
                    if (k)
                        k->SetTime(s);
            }
        }
    }
    if (ok) {
        for (CubicBezierKeyframe* k : {kx, ky, kz})
            if (k)
                k->SetIsRoving(roving);
        if (!roving) {
            // A handle is pulled in only when it has its anchor's value on every curve. Pulling it
            // on one curve alone would leave the curves with different handle states.
            bool nextEqual = true, prevEqual = true;
            for (CubicBezierKeyframe* k : {kx, ky, kz})
                if (k) {
                    nextEqual = nextEqual && k->Value().AreAnchorAndNextYvaluesEqual();
                    prevEqual = prevEqual && k->Value().AreAnchorAndPrevYvaluesEqual();
                }
            for (CubicBezierKeyframe* k : {kx, ky, kz})
                if (k) {
                    if (nextEqual)
                        k->Value().PullNextHandleIn();
                    if (prevEqual)
                        k->Value().PullPrevHandleIn();
                }
        }
    }
    // Neither sorts nor re-times, so a caller can change several points and re-time once.
    MarkChanged();
    return ok;
}

void SpatialPathManager::SetPathKeyframesRovingStatus(bool roving)
{
    if (!IsUsable())
        return;
    suspendRecalculation = true;
    const unsigned int count = m_x->GetTotalKeyframes();
    // Written as i + 1 < count because count - 1 would wrap for an empty path.
    for (unsigned int i = 1; i + 1 < count; ++i)
        SetPathKeyframeRovingStatus(i, roving);
    // The ends are left out of the loop, since they can never be set roving, but fixing them still
    // snaps them to frames and tidies their handles.
    if (!roving && count > 0) {
        SetPathKeyframeRovingStatus(0, false);
        SetPathKeyframeRovingStatus(count - 1, false);
    }
    MarkChanged();
    m_x->TouchLastChangeTime();
    m_y->TouchLastChangeTime();
    if (m_z)
        m_z->TouchLastChangeTime();
    suspendRecalculation = false;
    RecalcRovingKeyframeTimes();
}

void SpatialPathManager::InsertKeyframeAtTime(const CRationalTime& time)
{
    if (!IsUsable())
        return;
    // Inserted in every curve at the same time, so the counts stay equal and index i still means
    // one point.
    m_x->InsertKeyframe(time);
    m_y->InsertKeyframe(time);
    if (m_z)
        m_z->InsertKeyframe(time);
    ValidatePathKeyframes();
    MarkChanged();
    RecalcRovingKeyframeTimes();
}

void SpatialPathManager::RemoveKeyframeAtTime(const CRationalTime& time, bool wholeFrame)
{
    if (!IsUsable())
        return;
    m_x->RemoveKeyframeAtTime(time, wholeFrame);
    m_y->RemoveKeyframeAtTime(time, wholeFrame);
    if (m_z)
        m_z->RemoveKeyframeAtTime(time, wholeFrame);
    // The first or last point may be the one that went, so its successor still has to be fixed
    // and, at the start, moved to time zero and the origin.
    ValidatePathKeyframes();
    MarkChanged();
    RecalcRovingKeyframeTimes();
}

void SpatialPathManager::ValidatePathKeyframes()
{
    // Restores the rules the other methods build on: the first keyframe is fixed, at time zero and
    // at the origin, the last one is fixed, and all curves have the same times. It does not
    // re-time by itself unless the path has to be shifted.
    if (!IsUsable())
        return;
    const bool threeD = Is3D();
    m_x->EnforceHandleRestrictions();
    m_y->EnforceHandleRestrictions();
    if (threeD)
        m_z->EnforceHandleRestrictions();
    const unsigned int count = m_x->GetTotalKeyframes();
    if (count == 0)
        return;
    // Asked first, because setting the status marks the motion as changed even if nothing differs.
    if (GetPathKeyframeRovingStatus(0))
        SetPathKeyframeRovingStatus(0, false);
    const CRationalTime zero = m_core->GetZeroTime();
    for (CubicBezierProperty* c : {m_x, m_y, threeD ? m_z : nullptr}) {
        CRationalTime t;
        if (c && c->GetKeyframeTime(0, t) && t != zero)
            c->SetKeyframeTime(0u, zero, true, false);
    }
    // Moving keyframe 0 may have replaced a keyframe already at time zero.
    if (!IsUsable() || m_x->GetTotalKeyframes() == 0)
        return;
    // Counted again, because the count taken above may be too high by now.
    const unsigned int n = m_x->GetTotalKeyframes();
    if (n >= 2 && GetPathKeyframeRovingStatus(n - 1))
        SetPathKeyframeRovingStatus(n - 1, false);
    CubicBezierKeyframe k;
    double x0 = 0.0, y0 = 0.0, z0 = 0.0;
    if (m_x->GetKeyframe(0, k))
        x0 = k.Value().anchor.value;
    if (m_y->GetKeyframe(0, k))
        y0 = k.Value().anchor.value;
    if (threeD && m_z->GetKeyframe(0, k))
        z0 = k.Value().anchor.value;
    // The test has a tolerance, so a rounding error at the start does not set off a shift and a
    // re-timing of the whole path.
    if (FloatingPointSign(x0) != 0 || FloatingPointSign(y0) != 0 || FloatingPointSign(z0) != 0)
        OffsetPathPoints(-x0, -y0, -z0, false);

    // One difference is enough to stop, as the repair goes through all keyframes anyway. A
    // keyframe missing from y or z counts as a difference, and so do handle times that do not
    // match.
    bool inStep = true;
    for (unsigned int i = 0; i < n && inStep; ++i) {
        CubicBezierKeyframe kx, other;
        if (!m_x->GetKeyframe(i, kx))
            break;
        for (CubicBezierProperty* c : {m_y, threeD ? m_z : nullptr}) {
            if (!c)
                continue;
            if (!c->GetKeyframe(i, other) || other.GetTime() != kx.GetTime() ||
                !other.Value().TimesAreInSync(kx.Value())) {
                inStep = false;
                break;
            }
        }
    }
    if (!inStep) {
        // The x curve is the reference: the others take over its times, never the reverse.
        ForcePropertyToBeInSync(m_x, m_y);
        if (threeD)
            ForcePropertyToBeInSync(m_x, m_z);
    }
}

void SpatialPathManager::ForcePropertyToBeInSync(const CubicBezierProperty* source, CubicBezierProperty* target) const
{
    // Keyframes are only added or moved, never deleted, so a target with more of them than the
    // source is left alone.
    if (!source || !target || source->GetTotalKeyframes() < 2 ||
        target->GetTotalKeyframes() > source->GetTotalKeyframes())
        return;
    const unsigned int startCount = target->GetTotalKeyframes();
    for (unsigned int i = 0; i < source->GetTotalKeyframes(); ++i) {
        CubicBezierKeyframe s;
        if (!source->GetKeyframe(i, s))
            break;
        // The target's keyframes are matched by index, and only those lacking at the end are
        // inserted. With a source at 0, 10, 20 and a target at 0, 12, the second moves to 10 and a
        // third is added at 20. The count from before the loop is used because the target grows
        // meanwhile.
        if (i >= startCount)
            target->InsertKeyframe(s.GetTime());
        CubicBezierKeyframe* t = target->GetKeyframePtr(i);
        if (!t)
            continue;
        if (t->GetTime() != s.GetTime())
            t->SetTime(s.GetTime());
        // Roving flag, time and handle times are copied; the values stay the target's own.
        t->SetIsRoving(s.GetIsRoving());
        if (!t->Value().TimesAreInSync(s.Value()))
            t->Value().SyncTimesWithPoint(s.Value());
    }
}

// ---------------------------------------------------------------- re-timing

bool SpatialPathManager::HasRovingKeyframes() const
{
    return IsUsable() && m_x->HasRovingKeyframes();
}

bool SpatialPathManager::GetNonRovingKeyframeIndexes(std::vector<unsigned int>& indexes) const
{
    indexes.clear();
    // One keyframe bounds no span. The list comes out in rising order, so neighbouring entries are
    // the two ends of a span.
    if (!IsUsable() || m_x->GetTotalKeyframes() < 2)
        return false;
    const auto& keys = m_x->Keyframes();
    for (unsigned int i = 0; i < keys.Count(); ++i)
        if (!keys.GetKeyframePtrByIndex(i)->GetIsRoving())
            indexes.push_back(i);
    return !indexes.empty();
}

void SpatialPathManager::ClearInternalSpatialTimeMaps()
{
    if (!IsUsable())
        return;
    m_x->ClearInternalTimeMaps();
    m_y->ClearInternalTimeMaps();
    if (m_z)
        m_z->ClearInternalTimeMaps();
    MarkChanged();
}

bool SpatialPathManager::SegmentLength(unsigned int j, double& length) const
{
    // The curve runs from anchor j by its next handle and the previous handle of j + 1 to anchor j
    // + 1. On failure the length is 0, so a caller that ignores the result adds nothing.
    length = 0.0;
    if (Is3D()) {
        double p0[3], a0[3], n0[3], p1[3], a1[3], n1[3];
        if (!Get3DBezierPointData(j, p0[0], p0[1], p0[2], a0[0], a0[1], a0[2], n0[0], n0[1], n0[2]) ||
            !Get3DBezierPointData(j + 1, p1[0], p1[1], p1[2], a1[0], a1[1], a1[2], n1[0], n1[1], n1[2]))
            return false;
        CalculateSplineLength(a0[0], a0[1], a0[2], n0[0], n0[1], n0[2], p1[0], p1[1], p1[2], a1[0], a1[1], a1[2],
                              length);
    } else {
        double p0[2], a0[2], n0[2], p1[2], a1[2], n1[2];
        if (!Get2DBezierPointData(j, p0[0], p0[1], a0[0], a0[1], n0[0], n0[1]) ||
            !Get2DBezierPointData(j + 1, p1[0], p1[1], a1[0], a1[1], n1[0], n1[1]))
            return false;
        CalculateSplineLength(a0[0], a0[1], n0[0], n0[1], p1[0], p1[1], a1[0], a1[1], length);
    }
    // A length that is not a finite number (values beyond the range of doubles)
    // measures nothing.
    if (!std::isfinite(length)) {
        length = 0.0;
        return false;
    }
    return true;
}

bool SpatialPathManager::RetimeSpan(unsigned int a, unsigned int b, bool& moved, bool& escaped,
                                    std::unordered_map<std::int64_t, unsigned int>& at)
{
    // Moves the roving keyframes between the fixed ones a and b so that each one's share of the
    // time equals its share of the length. Segments of 30, 10 and 60 over ticks 0 to 10000 put
    // them at 3000 and 4000. The curves must be in step, and at must map ticks to x keyframe
    // indexes. A false result can leave part of the span already moved.
    PathCurves curves;
    curves.Add(m_x);
    curves.Add(m_y);
    curves.Add(Is3D() ? m_z : nullptr);

    double total = 0.0;
    for (unsigned int j = a; j < b; ++j) {
        double l = 0.0;
        if (SegmentLength(j, l))
            total += l;
    }
    if (!std::isfinite(total))
        total = 0.0;
    const CubicBezierKeyframe* ka = m_x->GetKeyframePtr(a);
    const CubicBezierKeyframe* kb = m_x->GetKeyframePtr(b);
    if (!ka || !kb)
        return false;
    const CRationalTime tA = ka->GetTime();
    const CRationalTime tB = kb->GetTime();
    const CRationalTime span = tB - tA;
    const std::uint64_t scale = tA.GetScale();
    // If all points lie in one place there is no length to divide by, and the keyframes are spread
    // evenly instead.
    const bool measurable = total > kFloatingPointTolerance;
    // Counts the roving keyframes from the current one to the end of the span.
    std::int64_t remaining = static_cast<std::int64_t>(b - a) - 1;
    double covered = 0.0;
    std::int64_t segment = 0;
    for (unsigned int j = a; j < b; ++j) {
        const unsigned int k = j + 1;
        double l = 0.0;
        SegmentLength(j, l);
        const double f = measurable ? (covered + l) / total : 0.0;
        CubicBezierKeyframe* kk = m_x->GetKeyframePtr(k);
        CubicBezierKeyframe* kj = m_x->GetKeyframePtr(j);
        if (!kk || !kj)
            return false;
        for (CubicBezierProperty* c : curves)
            if (!c->GetKeyframePtr(k) || !c->GetKeyframePtr(j))
                return false;
        CRationalTime T = kk->GetTime();
        if (kk->GetIsRoving()) {
            T = tA + span * f;
            // Segments of no length can put keyframes right on a fixed end. At the far end they
            // queue up 50 ticks apart: with three left they land at 150, 100 and 50 ticks before
            // tB. At the near end they follow tA by 50, 100 and so on. Without any length, four
            // segments over 8000 ticks give 2000, 4000 and 6000.
            if (T == tB) {
                T -= CRationalTime(remaining * 50, scale);
            } else if (T == tA) {
                if (measurable)
                    T += CRationalTime((segment + 1) * 50, scale);
                else
                    T = tA + span * (static_cast<double>(segment + 1) / static_cast<double>(b - a));
            }
            // The index of the x keyframe exactly at a time, if any.
            auto keyframeAt = [&](const CRationalTime& time, unsigned int& index) {
                const auto found = at.find(time.GetValue());
                if (found == at.end())
                    return false;
                const CubicBezierKeyframe* key = m_x->GetKeyframePtr(found->second);
                index = found->second;
                return key && key->GetTime() == time;
            };
            unsigned int hit = 0;
            // Another keyframe holds this time. If it comes later in the path, the new time moves
            // back, otherwise forward, by 50 ticks or by half the gap next to that keyframe if the
            // gap is under 50: a gap of 30 gives 15.
            if (keyframeAt(T, hit) && hit != k) {
                std::int64_t shift = 0, step = 0;
                if (hit > k) {
                    const CubicBezierKeyframe* before = m_x->GetKeyframePtr(hit - 1);
                    const std::int64_t g = before ? (T - before->GetTime()).GetValue() : 0;
                    shift = g > 49 ? -50 : -(g / 2);
                    step = -5;
                } else {
                    const CubicBezierKeyframe* after = m_x->GetKeyframePtr(hit + 1);
                    const std::int64_t g = after ? (after->GetTime() - T).GetValue() : 0;
                    shift = g > 49 ? 50 : g / 2;
                    step = 5;
                }
                T += CRationalTime(shift, scale);
                // Up to five further steps of 5 ticks are tried; if the fifth still lands on a
                // keyframe, the span is given up.
                int tries = 0;
                while (keyframeAt(T, hit) && hit != k) {
                    if (tries == 5)
                        return false;
                    T += CRationalTime(step, scale);
                    ++tries;
                }
            }
            if (T != kk->GetTime()) {
                moved = true;
                // The entry goes only if it still belongs to this keyframe; another one may have
                // taken over that tick since.
                if (const auto old = at.find(kk->GetTime().GetValue()); old != at.end() && old->second == k)
                    at.erase(old);
                at[T.GetValue()] = k;
                // Outside its span the keyframe can pass a fixed one, which changes indexes beyond
                // this span, so the caller has to sort at once.
                if (T < tA || T > tB)
                    escaped = true;
                // The curves are in step (the caller checked), so no curve has a
                // keyframe at T: the keyframe takes the time without a search.
                for (CubicBezierProperty* c : curves) {
                    c->GetKeyframePtr(k)->SetTime(T);
                    c->NotifyCoreOfChanges();
                }
            }
        }
        const CubicBezierKeyframe* start = m_x->GetKeyframePtr(j);
        if (!start)
            return false;
        // With handle times at a third of the segment from each end, time runs evenly along the
        // Bezier parameter. For 3000 ticks they are +1000 and -1000. This covers the last segment
        // too, whose end is fixed and keeps its time.
        const CRationalTime h = (T - start->GetTime()) * (1.0 / 3.0);
        const CRationalTime minusH = CRationalTime(0, h.GetScale()) - h;
        for (CubicBezierProperty* c : curves) {
            CubicBezierKeyframe* first = c->GetKeyframePtr(j);
            CubicBezierKeyframe* second = c->GetKeyframePtr(k);
            if (!first || !second)
                return false;
            first->Value().next.time = h;
            second->Value().previous.time = minusH;
        }
        --remaining;
        covered += l;
        ++segment;
    }
    return true;
}

void SpatialPathManager::RecalcRovingKeyframeTimes()
{
    if (suspendRecalculation || !IsUsable())
        return;
    const bool threeD = Is3D();
    // Without three keyframes there is no inner one to rove. One read-only curve stops the
    // re-timing of all, since moving the others alone would put them out of step.
    if (m_x->GetTotalKeyframes() >= 3 && HasRovingKeyframes() && !m_x->GetIsReadOnly() && !m_y->GetIsReadOnly() &&
        !(threeD && m_z->GetIsReadOnly())) {
        PathCurves curves;
        curves.Add(m_x);
        curves.Add(m_y);
        curves.Add(threeD ? m_z : nullptr);
        // Keyframes can be out of time order until they are sorted below, and a search by halving
        // needs them in order.
        RawCurveScope raw(curves, true);
        for (CubicBezierProperty* c : curves)
            c->ClearInternalTimeMaps();
        std::vector<unsigned int> fixed;
        GetNonRovingKeyframeIndexes(fixed);
        // Only curves whose keyframe times are in step are re-timed; a path read
        // out of step from damaged motion XML waits for its validation.
        const unsigned int count = m_x->GetTotalKeyframes();
        bool inStep = true;
        for (unsigned int i = 0; i < count && inStep; ++i)
            for (CubicBezierProperty* c : curves) {
                const CubicBezierKeyframe* k = c->GetKeyframePtr(i);
                if (!k || k->GetTime() != m_x->GetKeyframePtr(i)->GetTime()) {
                    inStep = false;
                    break;
                }
            }
        if (inStep && fixed.size() != count) {
            // From a tick to the index of the x keyframe there, so RetimeSpan can look for
            // collisions without walking through all keyframes.
            std::unordered_map<std::int64_t, unsigned int> at;
            auto index = [&]() {
                at.clear();
                at.reserve(m_x->GetTotalKeyframes());
                for (unsigned int i = 0; i < m_x->GetTotalKeyframes(); ++i)
                    at.emplace(m_x->GetKeyframePtr(i)->GetTime().GetValue(), i);
            };
            index();
            // A span whose times stay within its fixed keyframes only reorders its
            // own keyframes: sorting once at the end gives every later span the
            // same indexes that sorting after each span would.
            bool unsorted = false;
            for (std::size_t i = 0; i + 1 < fixed.size(); ++i) {
                const unsigned int a = fixed[i];
                const unsigned int b = fixed[i + 1];
                // Neighbouring fixed keyframes have nothing roving between them.
                if (b - a < 2)
                    continue;
                bool moved = false, escaped = false;
                const bool completed = RetimeSpan(a, b, moved, escaped, at);
                unsorted = unsorted || moved;
                // The order across spans may have changed, so the curves are sorted and the index
                // rebuilt before the next span relies on either.
                if (escaped) {
                    for (CubicBezierProperty* c : curves)
                        c->EnsureKeyframeTimeOrder();
                    unsorted = false;
                    index();
                }
                // The remaining spans keep their old times, but the sorting below still takes
                // place for what has moved.
                if (!completed)
                    break;
            }
            if (unsorted)
                for (CubicBezierProperty* c : curves)
                    c->EnsureKeyframeTimeOrder();
        }
    }
    // Also reached by paths without roving keyframes, as every span between fixed ones needs its
    // ease. The scope above has ended, so the keyframes are sorted and the curves' flags restored.
    RecalcSpatialPathTimeMaps();
}

bool SpatialPathManager::GetSpatialPathDistanceArrays(const CRationalTime& start, const CRationalTime& end,
                                                      std::vector<double>& times,
                                                      std::vector<double>& distances) const
{
    // Fills times with fractions of the span from 0 to 1, and distances with the path length
    // covered up to each, as a sum of chords. The curves are read as they stand, so the caller
    // must have switched their eases off.
    if (!m_core || !(end > start))
        return false;
    times.clear();
    distances.clear();
    const CRationalTime frame = GetFrameDuration(m_core->GetTimeScale());
    const CRationalTime span = end - start;
    const std::int64_t spanTicks = span.GetValue();
    // Keeps the sample arrays bounded, counting 1000 ticks as a frame.
    if (spanTicks <= 0 || spanTicks / 1000 >= static_cast<std::int64_t>(kLongestSpanFrames))
        return false;
    // The extra frame makes both ends count: a span of 10 frames is read at 11 positions.
    const unsigned int n = GetTotalFramesForDuration(span + frame);
    if (n < 2)
        return false;

    // First pass: whole-number distances between frame positions decide how finely
    // each frame is divided.
    std::vector<std::uint32_t> covered(n, 0);
    double px = 0.0, py = 0.0, pz = 0.0;
    ReadPosition(start, px, py, pz);
    std::uint32_t sum = 0;
    for (unsigned int i = 0; i < n; ++i) {
        // Starts from the previous position, so a coordinate the reading leaves untouched counts
        // as no movement.
        double x = px, y = py, z = pz;
        ReadPosition(start + frame * static_cast<std::int64_t>(i), x, y, z);
        const double d = CalcDistance(px, py, pz, x, y, z);
        // Truncated to a whole number in 32 bits, within the model's tolerance (a
        // step of 19.999999999 is a step of 20); what does not fit, or is not a
        // number, divides the frame as finely as any large step does.
        const double rounded = d + kFloatingPointTolerance;
        const std::uint32_t whole = std::isfinite(rounded) && rounded >= 0.0
                                        ? static_cast<std::uint32_t>(std::fmin(rounded, 4294967295.0))
                                        : 50u;
        // The running sum may wrap, but unsigned subtraction of neighbours still gives the exact
        // step.
        sum += whole;
        covered[i] = sum;
        px = x;
        py = y;
        pz = z;
    }
    const double last = static_cast<double>(n - 1);
    for (unsigned int i = 0; i + 1 < n; ++i) {
        const double u0 = static_cast<double>(i) / last;
        const double u1 = static_cast<double>(i + 1) / last;
        times.push_back(u0);
        const std::uint32_t d = covered[i + 1] - covered[i];
        // A frame covering up to 5 units is not divided. Beyond that it gets one part per unit, at
        // most 50: a step of 8 adds 7 times in between, a step of 120 adds 49.
        if (d > 5) {
            const std::uint32_t k = d > 50 ? 50 : d;
            for (std::uint32_t s = 1; s < k; ++s)
                times.push_back(u0 + static_cast<double>(s) * (u1 - u0) / static_cast<double>(k));
        }
    }
    // The loop adds only the start of each frame, so the end of the span is added here, as exactly
    // 1.
    times.push_back(1.0);

    distances.reserve(times.size());
    double qx = 0.0, qy = 0.0, qz = 0.0;
    ReadPosition(start + span * times[0], qx, qy, qz);
    distances.push_back(0.0);
    // The second pass measures at the finer times. Each entry is the one before it plus a chord,
    // so the distances never fall and the last one is the whole length.
    for (std::size_t i = 1; i < times.size(); ++i) {
        double x = qx, y = qy, z = qz;
        ReadPosition(start + span * times[i], x, y, z);
        distances.push_back(distances.back() + CalcDistance(qx, qy, qz, x, y, z));
        qx = x;
        qy = y;
        qz = z;
    }
    return true;
}

void SpatialPathManager::RecalcSpatialPathTimeMaps()
{
    if (!m_core || !m_x || !m_y || suspendRecalculation)
        return;
    const unsigned int count = m_x->GetTotalKeyframes();
    if (count != m_y->GetTotalKeyframes() || count < 2)
        return;
    const bool threeD = Is3D();
    PathCurves curves;
    curves.Add(m_x);
    curves.Add(m_y);
    curves.Add(threeD ? m_z : nullptr);
    std::vector<Easing::TimeMap> maps;
    {
        // The old eases have to go before the path is sampled, or the new ones would be worked out
        // on top of them.
        for (CubicBezierProperty* c : curves)
            c->ClearInternalTimeMaps();
        // Nothing is moved here, so the keyframes stay in order and searches by halving can remain
        // on.
        RawCurveScope raw(curves, false);
        std::vector<unsigned int> fixed;
        GetNonRovingKeyframeIndexes(fixed);
        // One ease for each pair of neighbouring fixed keyframes: three of them give two maps.
        // With fewer than two the list stays empty.
        if (fixed.size() >= 2)
            maps.resize(fixed.size() - 1);
        // A span skipped further down keeps this linear ease, so the maps still line up with the
        // spans by position.
        for (Easing::TimeMap& map : maps)
            map.SetToLinear();
        const CRationalTime frame = GetFrameDuration(m_core->GetTimeScale());
        std::vector<double> times, distances;
        std::vector<Easing::EasePoint> points;
        for (std::size_t i = 0; i + 1 < fixed.size(); ++i) {
            const CubicBezierKeyframe* ka = m_x->GetKeyframePtr(fixed[i]);
            const CubicBezierKeyframe* kb = m_x->GetKeyframePtr(fixed[i + 1]);
            if (!ka || !kb)
                continue;
            const CRationalTime tA = ka->GetTime();
            const CRationalTime tB = kb->GetTime();
            // Spans outside the longest timeline keep the linear ease: sampling them
            // would cost time and memory in proportion to their length.
            if (tA.GetValue() < 0 || tB.GetValue() > kLastTimelineTick || !(tB > tA))
                continue;
            const unsigned int n = GetTotalFramesForDuration(frame + tB - tA);
            if (n < 2)
                continue;
            points.assign(n, Easing::EasePoint{});
            // With the handles facing into the span pulled in at both ends, the ease is simply y =
            // x and no sampling is needed.
            const bool identity = ka->NextHandleIsIn() && kb->PreviousHandleIsIn();
            if (identity) {
                for (unsigned int j = 0; j < n; ++j) {
                    const double x = static_cast<double>(j) / static_cast<double>(n - 1);
                    points[j].SetValues(x, x);
                }
            } else {
                if (!GetSpatialPathDistanceArrays(tA, tB, times, distances))
                    continue;
                const double length = distances.back();
                // For each even step of time this finds when the raw curves have covered the same
                // share of the length. If they reach half the length only at 0.7 of the span, the
                // point is (0.5, 0.7): halfway through, the curves are read at 0.7, and the speed
                // along the path comes out even.
                for (unsigned int j = 0; j < n; ++j) {
                    const double x = static_cast<double>(j) / static_cast<double>(n - 1);
                    points[j].SetValues(x, FindTimeForDistanceInChordedApproximation(length * x, times, distances));
                }
            }
            maps[i].SetCustomCurveFromLinearPoints(points.data(), n);
        }
    }
    // Every curve gets the same maps; with different ones x and y would be read at different
    // moments and leave the path. By now the curves have their own ease flags back.
    for (CubicBezierProperty* c : curves)
        c->SetInternalTimeMaps(maps);
}

} // namespace AnimationCore::SpatialPath
