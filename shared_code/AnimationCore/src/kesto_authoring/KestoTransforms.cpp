// The application's motion: reading and setting position, rotation, skew and
// scale, the simple linear rotation, orientation to the path, 2D and 3D, and the
// transformation point offsets.

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"

#include "AnimationCore/src/kesto_authoring/KestoMotionIds.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"

#include <cmath>

namespace KestoMotion {

using namespace AnimationCore;
using Utilities::FloatingPointCompare;
using Utilities::FloatingPointSign;

namespace {

// Direction from one point to another in degrees, in [-180, 180); the single
// precision value of pi keeps the angles those the rest of the system computes.
double DirectionAngle(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const int sx = FloatingPointSign(dx);
    const int sy = FloatingPointSign(dy);
    // A vertical direction is settled here, because the division below would be by zero. Two equal
    // points give 0.
    if (sx == 0)
        return sy == 1 ? 90.0 : sy == -1 ? -90.0 : 0.0;
    // Straight left gives -180 rather than 180, which keeps the result inside the half-open range.
    if (sy == 0)
        return sx == 1 ? 0.0 : -180.0;
    constexpr double kPi = static_cast<double>(3.1415927410125732f);
    // The arctangent of a quotient covers the right half alone, so leftward directions are turned
    // by half a circle. For dx = -1 and dy = 1 it gives -45, and adding 180 makes 135; for dx = -1
    // and dy = -1 it gives 45, which becomes -135.
    double a = std::atan(dy / dx) * 180.0 / kPi;
    if (sx == -1)
        a += sy == 1 ? 180.0 : -180.0;
    return a;
}

bool SamePosition(double x1, double y1, double x2, double y2)
{
    return FloatingPointCompare(x1, x2) == 0 && FloatingPointCompare(y1, y2) == 0;
}

} // namespace

// ---------------------------------------------------------------- reading

bool CKestoAnimationCore::Get2DPosition(const CRationalTime& time, double& x, double& y) const
{
    return m_path.Get2DPosition(time, x, y);
}

bool CKestoAnimationCore::Get3DPosition(const CRationalTime& time, double& x, double& y, double& z) const
{
    return m_path.Get3DPosition(time, x, y, z);
}

bool CKestoAnimationCore::Get2DRotation(const CRationalTime& time, double& rotation) const
{
    const CubicBezierProperty* p = GetRotationZProperty();
    return p && p->GetSimpleValueAtTime(time, rotation, false);
}

// Stops at the first axis that fails, so x or y may already have been written when the result is
// false. Callers should use the values only on true.
bool CKestoAnimationCore::Get3DRotation(const CRationalTime& time, double& x, double& y, double& z) const
{
    if (!Has3DProperties())
        return false;
    const CubicBezierProperty* rx = GetRotationXProperty();
    const CubicBezierProperty* ry = GetRotationYProperty();
    const CubicBezierProperty* rz = GetRotationZProperty();
    return rx && rx->GetSimpleValueAtTime(time, x, false) && ry && ry->GetSimpleValueAtTime(time, y, false) && rz &&
           rz->GetSimpleValueAtTime(time, z, false);
}

bool CKestoAnimationCore::GetSkew(const CRationalTime& time, double& x, double& y) const
{
    const CubicBezierProperty* sx = GetSkewXProperty();
    const CubicBezierProperty* sy = GetSkewYProperty();
    return sx && sy && sx->GetSimpleValueAtTime(time, x, false) && sy->GetSimpleValueAtTime(time, y, false);
}

bool CKestoAnimationCore::GetScale(const CRationalTime& time, double& x, double& y) const
{
    const CubicBezierProperty* sx = GetScaleXProperty();
    const CubicBezierProperty* sy = GetScaleYProperty();
    return sx && sy && sx->GetSimpleValueAtTime(time, x, false) && sy->GetSimpleValueAtTime(time, y, false);
}

// ---------------------------------------------------------------- setting

bool CKestoAnimationCore::SetPosition(const CRationalTime& time, double x, double y, double z)
{
    const bool ok = m_path.SetPosition(time, x, y, z);
    OrientIfNeeded();
    return ok;
}

// Rotation about x exists only with the 3D properties; without them the call returns false and
// changes nothing.
bool CKestoAnimationCore::SetRotationX(const CRationalTime& time, double degrees)
{
    CubicBezierProperty* p = Has3DProperties() ? GetRotationXProperty() : nullptr;
    return p && p->SetSimpleValueAtTime(time, degrees, true);
}

bool CKestoAnimationCore::SetRotationY(const CRationalTime& time, double degrees)
{
    CubicBezierProperty* p = Has3DProperties() ? GetRotationYProperty() : nullptr;
    return p && p->SetSimpleValueAtTime(time, degrees, true);
}

bool CKestoAnimationCore::SetRotationZ(const CRationalTime& time, double degrees)
{
    CubicBezierProperty* p = GetRotationZProperty();
    if (!p)
        return false;
    // Without orientation to the path the Z rotation is an ordinary curve, and the value is set
    // right where it was asked for.
    if (!m_orientToPath)
        return p->SetSimpleValueAtTime(time, degrees, true);
    // With orientation on, the curve is rebuilt from its start value, so a value set at another
    // time would be lost. The wanted change is applied at time zero instead. If the rotation is 30
    // at the given time and 10 at zero, asking for 50 sets the start to 30; the rebuild then
    // raises the whole curve by 20 and gives 50 at that time.
    double current = 0.0, atZero = 0.0;
    p->GetSimpleValueAtTime(time, current, false);
    p->GetSimpleValueAtTime(GetZeroTime(), atZero, false);
    const bool ok = p->SetSimpleValueAtTime(GetZeroTime(), atZero + (degrees - current), true);
    CalculateRotationForOrientToPath();
    return ok;
}

// A 2D motion takes z and ignores x and y. The result is true whatever the single setters return.
bool CKestoAnimationCore::Set3DRotation(const CRationalTime& time, double x, double y, double z)
{
    if (Has3DProperties()) {
        SetRotationX(time, x);
        SetRotationY(time, y);
    }
    SetRotationZ(time, z);
    return true;
}

bool CKestoAnimationCore::SetSkewX(const CRationalTime& time, double value)
{
    CubicBezierProperty* p = GetSkewXProperty();
    return p && p->SetSimpleValueAtTime(time, value, true);
}

bool CKestoAnimationCore::SetSkewY(const CRationalTime& time, double value)
{
    CubicBezierProperty* p = GetSkewYProperty();
    return p && p->SetSimpleValueAtTime(time, value, true);
}

bool CKestoAnimationCore::SetScaleX(const CRationalTime& time, double value)
{
    CubicBezierProperty* p = GetScaleXProperty();
    return p && p->SetSimpleValueAtTime(time, value, true);
}

bool CKestoAnimationCore::SetScaleY(const CRationalTime& time, double value)
{
    CubicBezierProperty* p = GetScaleYProperty();
    return p && p->SetSimpleValueAtTime(time, value, true);
}

// A factor of zero leaves its axis alone instead of flattening the curve, so one axis can be
// scaled by passing 0 for the other. The result is true even when nothing was scaled.
bool CKestoAnimationCore::GrowScaleValues(double xFactor, double yFactor)
{
    if (CubicBezierProperty* p = GetScaleXProperty(); p && FloatingPointSign(xFactor) != 0) {
        p->ScaleValues(xFactor);
        p->NotifyCoreOfChanges();
    }
    if (CubicBezierProperty* p = GetScaleYProperty(); p && FloatingPointSign(yFactor) != 0) {
        p->ScaleValues(yFactor);
        p->NotifyCoreOfChanges();
    }
    return true;
}

// ---------------------------------------------------------------- simple linear rotation

bool CKestoAnimationCore::IsSimpleLinearZRotation() const
{
    // Being a simple linear curve is not enough: its two keyframes must also span the whole
    // motion, from time zero to the last frame. With a duration of 24000 ticks and frames of 1000,
    // the second must sit exactly at 23000.
    const CubicBezierProperty* p = GetRotationZProperty();
    double first = 0.0, last = 0.0;
    if (!p || !p->IsSimpleLinear(first, last))
        return false;
    CRationalTime t0, t1;
    if (!p->GetKeyframeTime(0, t0) || !p->GetKeyframeTime(1, t1))
        return false;
    const CRationalTime lastFrame = GetDuration() - Utilities::GetFrameDuration(GetTimeScale());
    return t0 == GetZeroTime() && t1 == lastFrame;
}

bool CKestoAnimationCore::SetSimpleLinearRotation(bool increasing, unsigned int turns, unsigned int degrees)
{
    CubicBezierProperty* p = GetRotationZProperty();
    if (!p)
        return false;
    // Orientation is switched off first, since a later rebuild would overwrite the linear curve.
    // The time map is honoured again, undoing what SetOrientToPath turned on.
    m_orientToPath = false;
    ResetByFlag(p, true, 0.0);
    p->SetIgnoreTimeMap(false);
    // The start value is read before Reset and handed back to it, so the curve begins again from
    // that one value.
    double r0 = 0.0;
    p->GetSimpleValueAtTime(GetZeroTime(), r0, false);
    p->Reset(r0);
    // Whole turns and degrees in 64 bits: a huge number of turns must not wrap
    // around into a small rotation.
    double amount = static_cast<double>(static_cast<std::uint64_t>(turns) * 360u + degrees);
    if (!increasing)
        amount = -amount;
    // The second value goes on the last frame, where IsSimpleLinearZRotation looks for it. 2 turns
    // and 45 degrees make 765, so a start of 10 ends at 775, or at -755 when decreasing.
    const CRationalTime lastFrame = GetDuration() - Utilities::GetFrameDuration(GetTimeScale());
    p->SetSimpleValueAtTime(lastFrame, r0 + amount, true);
    return true;
}

bool CKestoAnimationCore::GetSimpleLinearRotation(bool& increasing, unsigned int& turns, unsigned int& degrees) const
{
    if (m_orientToPath || !IsSimpleLinearZRotation())
        return false;
    double start = 0.0, end = 0.0;
    if (!GetRotationZProperty()->IsSimpleLinear(start, end))
        return false;
    // Equal ends count as increasing, with 0 turns and 0 degrees.
    increasing = FloatingPointCompare(end, start) >= 0;
    const double difference = std::fabs(end - start);
    // Fractions of a degree are cut off. The limit lies just below 2 to the power of 64, because
    // converting a larger, infinite or NaN double to an integer is undefined; such values become
    // the largest 64-bit number.
    const std::uint64_t amount =
        std::isfinite(difference) && difference < 1.8e19 ? static_cast<std::uint64_t>(difference) : ~std::uint64_t{0};
    // Splits the amount the way SetSimpleLinearRotation joins it: 765 becomes 2 turns and 45
    // degrees. Turns are capped at the largest 32-bit value, and degrees stay below 360.
    const std::uint64_t wholeTurns = amount / 360u;
    turns = wholeTurns > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(wholeTurns);
    degrees = static_cast<unsigned int>(amount % 360u);
    return true;
}

// ---------------------------------------------------------------- orient to path

void CKestoAnimationCore::SetOrientToPath(bool orient)
{
    CubicBezierProperty* p = GetRotationZProperty();
    if (!p)
        return;
    // The flag has to be set before the calculation, which returns at once while it is off.
    // Without a Z rotation property the flag keeps its old value.
    m_orientToPath = orient;
    if (orient) {
        p->SetIgnoreTimeMap(true);
        CalculateRotationForOrientToPath();
    } else {
        // Turning orientation off throws away the per-frame rotation, so that it doesn't stay
        // behind as an ordinary curve.
        ResetByFlag(p, true, 0.0);
        p->SetIgnoreTimeMap(false);
    }
}

void CKestoAnimationCore::OrientIfNeeded()
{
    if (m_orientToPath)
        CalculateRotationForOrientToPath();
}

// Does the same as OrientIfNeeded but reports whether orientation is on. The path helpers outside
// the class call it after their edits.
bool CKestoAnimationCore::RecalculateRotationforOrientToPath()
{
    if (!m_orientToPath)
        return false;
    CalculateRotationForOrientToPath();
    return true;
}

void CKestoAnimationCore::CalculateRotationForOrientToPath()
{
    CubicBezierProperty* rotation = GetRotationZProperty();
    if (!m_orientToPath || !rotation)
        return;
    // The curve is made writable before it is rebuilt. It ignores the time map because the values
    // below come from positions already sampled at each frame.
    rotation->SetIsReadOnly(false);
    rotation->SetIgnoreTimeMap(true);
    const CRationalTime zero = GetZeroTime();
    // The start rotation is the one value that survives a rebuild. It is read before Reset, and
    // everything else is derived from it, so repeated calls don't add up.
    double z0 = 0.0;
    rotation->GetSimpleValueAtTime(zero, z0, false);
    rotation->Reset(z0);
    // A target that stays in place has no direction, so the rotation remains constant at z0.
    if (!Has2DPositionChanges() && !Has3DPositionChanges())
        return;
    const CRationalTime duration = GetDuration();
    // A span longer than the timeline holds gets no per-frame orientation: its
    // rotation stays the one at the start rather than costing a keyframe per frame.
    if (duration.GetValue() > SpatialPath::kLastTimelineTick + 1000)
        return;
    const std::uint64_t scale = GetTimeScale();
    const CRationalTime frame = Utilities::GetFrameDuration(scale);
    // The distance looked back to measure a direction, a fiftieth of a frame: 20 ticks when a
    // frame has 1000.
    CRationalTime step(frame.GetValue() / 50, scale);

    double x0 = 0.0, y0 = 0.0;
    m_path.Get2DPosition(zero, x0, y0);
    double startAngle = 0.0;
    // Searches for the first moment the target has left its start, in tenths of a frame, because
    // it may rest there for a while. The direction from the start to that place is the start
    // angle; if it never moves away, the angle stays 0.
    const CRationalTime lookStep = step * std::int64_t{5};
    for (CRationalTime t = zero + step; t < duration; t += lookStep) {
        double x = 0.0, y = 0.0;
        m_path.Get2DPosition(t, x, y);
        if (!SamePosition(x0, y0, x, y)) {
            startAngle = DirectionAngle(x0, y0, x, y);
            break;
        }
    }
    const unsigned int frames = Utilities::GetTotalFramesForDuration(duration);
    // Long motions look back further, in whole multiples of the step. With 250 frames the factor
    // is 250 / 100 + 1 = 3, so 20 ticks become 60; up to 100 frames the step is unchanged.
    if (frames > 100)
        step *= static_cast<std::int64_t>(frames / 100 + 1);
    // Keeps the angle between target and path as it is at the start. With z0 = 10 and a start
    // angle of 90 the offset is -80, so where the path points to 120 the rotation is 40.
    const double offset = z0 - startAngle;
    double value = z0;

    const CubicBezierProperty* px = GetXProperty();
    const CubicBezierProperty* py = GetYProperty();
    // Reversal by easing is looked for only when both x and y use a time map.
    const bool eased = px && py && px->IsUsingTimeMap() && py->IsUsingTimeMap();
    for (CRationalTime t = zero + frame; t < duration; t += frame) {
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        const CRationalTime before = t - step;
        m_path.Get2DPosition(before, x1, y1);
        m_path.Get2DPosition(t, x2, y2);
        // While the target rests there is no direction to measure, and value keeps the rotation of
        // the last frame that moved.
        if (!SamePosition(x1, y1, x2, y2)) {
            double angle = DirectionAngle(x1, y1, x2, y2);
            if (eased) {
                CRationalTime xe1, xe2, ye1, ye2;
                px->GetTimeAsAffectedByTimeMap(before, xe1);
                px->GetTimeAsAffectedByTimeMap(t, xe2);
                py->GetTimeAsAffectedByTimeMap(before, ye1);
                py->GetTimeAsAffectedByTimeMap(t, ye2);
                // The ease runs the target backwards along the path here.
                if (xe1 > xe2 && ye1 > ye2)
                    angle = FloatingPointSign(angle) >= 0 ? angle - 180.0 : angle + 180.0;
            }
            value = angle + offset;
        }
        // Written for each frame after the start, resting or not, so the rotation holds still
        // between moves instead of drifting towards the next value.
        rotation->SetSimpleValueAtTime(t, value, false);
    }
}

// ---------------------------------------------------------------- position changes and 3D

bool CKestoAnimationCore::Has2DPositionChanges() const
{
    const CubicBezierProperty* x = GetXProperty();
    const CubicBezierProperty* y = GetYProperty();
    return m_path.GetTotalPathBezierPoints() >= 2 && x && y && !(x->IsSingleValue() && y->IsSingleValue());
}

// Also true when z alone changes. The orientation pass then runs, but it samples x and y, finds no
// movement and keeps the start rotation.
bool CKestoAnimationCore::Has3DPositionChanges() const
{
    if (!Has3DProperties() || m_path.GetTotalPathBezierPoints() < 2)
        return false;
    const CubicBezierProperty* x = GetXProperty();
    const CubicBezierProperty* y = GetYProperty();
    const CubicBezierProperty* z = GetZProperty();
    return x && y && z && !(x->IsSingleValue() && y->IsSingleValue() && z->IsSingleValue());
}

bool CKestoAnimationCore::Add3DProperties()
{
    CPropertyContainer* basic = FindTopContainer(Ids::kBasicMotion);
    if (Has3DProperties() || !basic)
        return false;
    // Each property is placed after the one before it, giving the order Motion_Y, Motion_Z,
    // Rotation_X, Rotation_Y. The chain stops at the first failure, since the next step needs its
    // predecessor as an anchor.
    const bool added = basic->AddPropertyAfterId(Ids::kMotionZ, Ids::kMotionY, u"") &&
                       basic->AddPropertyAfterId(Ids::kRotationX, Ids::kMotionZ, u"") &&
                       basic->AddPropertyAfterId(Ids::kRotationY, Ids::kRotationX, u"");
    CubicBezierProperty* z = added ? GetZProperty() : nullptr;
    // Takes back whatever part of the chain succeeded, so a failed call doesn't leave a motion
    // that is half 3D.
    if (!z) {
        Remove3DProperties();
        return false;
    }
    // Roving support and the limits of -10000 to 10000 are set before the path manager is given
    // the curve.
    z->SetSupportsRovingKeyframes(true);
    z->SetValidMinValue(-10000.0);
    z->SetValidMaxValue(10000.0);
    m_path.SetZProperty(z);
    ResetZ();
    ResetRotationX(true);
    ResetRotationY(true);
    m_path.ForcePropertyToBeInSync(GetXProperty(), z);
    return true;
}

bool CKestoAnimationCore::Remove3DProperties()
{
    CPropertyContainer* basic = FindTopContainer(Ids::kBasicMotion);
    if (!basic)
        return false;
    // The cached pointers and the path manager's z curve are cleared before the properties are
    // removed, so neither keeps pointing at a removed one. This also works when only some of the
    // three exist, which Add3DProperties relies on.
    m_cache[kSlotZ] = nullptr;
    m_cache[kSlotRotationX] = nullptr;
    m_cache[kSlotRotationY] = nullptr;
    m_path.SetZProperty(nullptr);
    basic->RemoveProperty(Ids::kMotionZ);
    basic->RemoveProperty(Ids::kRotationX);
    basic->RemoveProperty(Ids::kRotationY);
    return true;
}

void CKestoAnimationCore::SetOptimalXFormPointOffsets(double x, double y, double z)
{
    m_xformOffsetX = x;
    m_xformOffsetY = y;
    m_xformOffsetZ = z;
    // Records that offsets were given, so that offsets of (0, 0, 0) can be told apart from none.
    m_xformOffsetsSet = true;
}

bool CKestoAnimationCore::GetOptimalXFormPointOffsets(double& x, double& y, double& z) const
{
    // Before the first set the result is false and the caller's variables are left untouched.
    if (!m_xformOffsetsSet)
        return false;
    x = m_xformOffsetX;
    y = m_xformOffsetY;
    z = m_xformOffsetZ;
    return true;
}

} // namespace KestoMotion
