/*
 * Edits and compares one keyframe value made of an anchor and two handles. Handle times are
 * offsets from the keyframe, so reversing or pulling out a handle works on signs and needs no
 * keyframe time. Whether a handle is in is not stored but worked out from exact equality with the
 * anchor, so any edit of a time or value can change it.
 */
#include "AnimationCore/src/datatypes/CubicBezierPoint.h"

#include "AnimationCore/src/utilities/GeneralUtilities.h"

#include <cmath>

namespace AnimationCore::DataTypes {

using Utilities::CRationalTime;

namespace {

bool SamePoint(const PropertyCurvePoint& a, const PropertyCurvePoint& b)
{
    return a.time == b.time && a.value == b.value;
}

CRationalTime Negated(const CRationalTime& t)
{
    return t * std::int64_t{-1};
}

} // namespace

void CubicBezierPoint::OffsetValues(double offset)
{
    previous.value += offset;
    anchor.value += offset;
    next.value += offset;
}

void CubicBezierPoint::ScaleValues(double factor)
{
    previous.value *= factor;
    anchor.value *= factor;
    next.value *= factor;
}

void CubicBezierPoint::SetTimeScale(std::uint64_t timeScale)
{
    // A scale of 0 would leave the times without a valid unit, so the point stays as it was.
    if (timeScale == 0)
        return;
    previous.time.SetScale(timeScale);
    anchor.time.SetScale(timeScale);
    next.time.SetScale(timeScale);
}

void CubicBezierPoint::PullHandlesIn()
{
    previous = anchor;
    next = anchor;
}

// Acts only on a handle that is in, and only with a negative offset, since this handle lies before
// the keyframe. The value stays equal to the anchor's, so the handle comes out level.
void CubicBezierPoint::PullPrevHandleOut(const CRationalTime& offset)
{
    if (SamePoint(previous, anchor) && offset.GetValue() < 0)
        previous.time = offset;
}

void CubicBezierPoint::PullNextHandleOut(const CRationalTime& offset)
{
    if (SamePoint(next, anchor) && offset.GetValue() > 0)
        next.time = offset;
}

void CubicBezierPoint::GetHandleStatus(bool& previousIsIn, bool& nextIsIn) const
{
    previousIsIn = SamePoint(previous, anchor);
    nextIsIn = SamePoint(next, anchor);
}

// Looks at values only: a handle pulled out level still counts as equal here, although
// GetHandleStatus reports it as out.
bool CubicBezierPoint::AreAnchorAndPrevYvaluesEqual() const
{
    return Utilities::FloatingPointCompare(previous.value, anchor.value) == 0;
}

bool CubicBezierPoint::AreAnchorAndNextYvaluesEqual() const
{
    return Utilities::FloatingPointCompare(next.value, anchor.value) == 0;
}

void CubicBezierPoint::ReverseHandles()
{
    // The old previous handle is saved because the next two lines overwrite it. Offsets change
    // sign as they change sides: previous -10 and next 20 become previous -20 and next 10. The
    // anchor is untouched.
    const PropertyCurvePoint oldPrevious = previous;
    previous.value = next.value;
    previous.time = Negated(next.time);
    next.value = oldPrevious.value;
    next.time = Negated(oldPrevious.time);
}

bool CubicBezierPoint::operator!=(const CubicBezierPoint& other) const
{
    // != on doubles is true for NaN, so a NaN value always differs.
    return previous.time != other.previous.time || previous.value != other.previous.value ||
           anchor.time != other.anchor.time || anchor.value != other.anchor.value ||
           next.time != other.next.time || next.value != other.next.value;
}

bool CubicBezierPoint::TimesAreInSync(const CubicBezierPoint& other) const
{
    return anchor.time == other.anchor.time && next.time == other.next.time &&
           previous.time == other.previous.time;
}

// Copies times only; this point keeps its three values.
void CubicBezierPoint::SyncTimesWithPoint(const CubicBezierPoint& other)
{
    anchor.time = other.anchor.time;
    next.time = other.next.time;
    previous.time = other.previous.time;
}

} // namespace AnimationCore::DataTypes
