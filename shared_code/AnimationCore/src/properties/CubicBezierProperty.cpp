/*
 * Evaluates and edits a numeric curve whose keyframes carry an anchor and two handles, joined by
 * straight or cubic Bezier segments. Handle times are offsets from their keyframe, while handle
 * values are absolute, and the code converts between offsets and absolute times wherever a spline
 * is solved. InterpolateHelper splits a segment and serves both evaluation and insertion;
 * InterpolateAnchorValue and KeptSegmentValue repeat its arithmetic for the anchor alone, so a
 * change to one has to be made in all three. Edits that may push handles past neighbouring
 * keyframes end in EnforceHandleRestrictions.
 */
#include "AnimationCore/src/properties/CubicBezierProperty.h"

#include "AnimationCore/src/core/AnimationCore.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "AnimationCore/src/utilities/BezierUtilities.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"

#include <cmath>
#include <cstdint>

namespace AnimationCore::Properties {

using DataTypes::CubicBezierPoint;
using DataTypes::PropertyCurvePoint;
using Keyframe::CubicBezierKeyframe;
using namespace Utilities;

namespace {

// One switch for all properties of this type. It governs only the numbers kept in m_segment; the
// m_lastSegment hint works either way.
bool s_segmentCaching = true;

// Builds a flat point: zero offsets put both handles at the keyframe's own time, and the three
// equal values give them no slope.
CubicBezierPoint PointWithValue(double value, std::uint64_t scale)
{
    CubicBezierPoint p;
    const CRationalTime zero(0, scale);
    p.previous.time = p.anchor.time = p.next.time = zero;
    p.previous.value = p.anchor.value = p.next.value = value;
    return p;
}

// Moves the three values so that the anchor's becomes value.
void MoveAnchorTo(CubicBezierPoint& point, double value)
{
    // Handles move along with the anchor, so the local shape survives. With values 8, 10, 12 and a
    // new anchor of 15, the shift is 5 and the result is 13, 15, 17.
    point.OffsetValues(value - point.anchor.value);
}

} // namespace

CubicBezierProperty::CubicBezierProperty()
{
    m_tweenable = true;
    m_editableAsGraph = true;
}

CubicBezierProperty::~CubicBezierProperty() = default;

void CubicBezierProperty::GetPropertyTypeString(UTF16String& out) const
{
    out = TypeNames::kCubicBezier;
}

bool CubicBezierProperty::StorePoint(const CRationalTime& time, const CubicBezierPoint& point)
{
    return CubicBezierBase::SetValueAtTime(time, point, false);
}

// ---------------------------------------------------------------- values

bool CubicBezierProperty::GetSimpleValueAtTime(const CRationalTime& time, double& value, bool rawTime) const
{
    // The value GetValueAtTime gives, found faster: strictly between two
    // keyframes of a collection in time order (where the lookups answer the
    // keyframe before and no keyframe at the time), starting with the
    // segment of the last evaluation, and interpolating the anchor alone.
    CubicBezierPoint point;
    // The shortcut relies on ordered keyframes and on blending between them. Without either, the
    // general evaluation decides.
    if (!m_supportsKeyframes || !m_tweenable || !m_keyframes.binaryKeyframeSearches) {
        if (!GetValueAtTime(time, point, rawTime))
            return false;
        value = point.anchor.value;
        return true;
    }
    CRationalTime t = time;
    if (!rawTime)
        GetTimeAsAffectedByTimeMap(time, t);
    // Equal revision means the keyframes have not changed since the numbers were kept, and equal
    // scale makes raw ticks comparable. The bounds are exclusive because a time exactly on a
    // keyframe must give that keyframe's value: for a segment from 0 to 600, tick 300 is served
    // here and tick 600 is not.
    if (s_segmentCaching && m_segment.revision == m_keyframes.Revision() && t.GetScale() == m_segment.scale &&
        t.GetValue() > m_segment.start && t.GetValue() < m_segment.end && !t.IsZero()) {
        if (!KeptSegmentValue(t.GetValue(), point.anchor.value))
            return false;
        // Only the anchor of point has been filled in, and that is the only part LegalizeValue
        // touches.
        LegalizeValue(point);
        value = point.anchor.value;
        return true;
    }
    const unsigned int count = m_keyframes.Count();
    // The index test comes first, so a hint left over from a longer curve is rejected before a
    // keyframe is fetched. With no keyframes it is false for index 0 as well.
    auto between = [&](unsigned int i) {
        return i + 1 < count && m_keyframes.GetKeyframePtrByIndex(i)->GetTime() < t &&
               t < m_keyframes.GetKeyframePtrByIndex(i + 1)->GetTime();
    };
    unsigned int i = m_lastSegment;
    // Tries the last segment and then the one after it, so steady forward playback needs no
    // search. With a hint of 3 and a time in segment 4, the first test fails, i becomes 4 and the
    // second succeeds.
    if (t.IsZero() || (!between(i) && !between(++i))) {
        unsigned int before = 0;
        if (!t.IsZero() && m_keyframes.SearchForKeyframe(t, Keyframe::CubicBezierKeyframeCollection::kSearchBefore, before) &&
            between(before)) {
            i = before;
        } else {
            // Reached at a keyframe, outside the keyframed range or at zero. The property-time
            // variant is needed because t has already been through the time maps; GetValueAtTime
            // would map it a second time.
            if (!GetValueAtPropertyTime(t, point))
                return false;
            value = point.anchor.value;
            return true;
        }
    }
    // Evaluation is const yet updates m_lastSegment and m_segment: they record where the last
    // evaluation was and are not part of the curve.
    m_lastSegment = i;
    if (s_segmentCaching)
        KeepSegmentNumbers(i);
    if (!InterpolateAnchorValue(*m_keyframes.GetKeyframePtrByIndex(i), *m_keyframes.GetKeyframePtrByIndex(i + 1), t,
                                point.anchor.value))
        return false;
    LegalizeValue(point);
    value = point.anchor.value;
    return true;
}

void CubicBezierProperty::SetSegmentCaching(bool on)
{
    // Switching off leaves m_segment as it is. After switching on again the revision test still
    // decides whether those numbers may be used.
    s_segmentCaching = on;
}

void CubicBezierProperty::KeepSegmentNumbers(unsigned int index) const
{
    // Kept only where InterpolateAnchorValue's one-scale arithmetic applies
    // and the keyframes' ticks order as their seconds (one tick at least ten
    // times the comparison tolerance, at most 1e8 seconds), so that a time
    // strictly between the ticks is the one the collection's lookups place
    // in this segment.
    m_segment.revision = 0;
    const CubicBezierKeyframe* before = m_keyframes.GetKeyframePtrByIndex(index);
    const CubicBezierKeyframe* after = m_keyframes.GetKeyframePtrByIndex(index + 1);
    if (!before || !after)
        return;
    const CRationalTime t1 = before->GetTime();
    const CRationalTime t2 = after->GetTime();
    const std::uint64_t scale = t1.GetScale();
    constexpr std::uint64_t kMaxScale = 10000000;
    constexpr std::int64_t kMaxSeconds = 100000000;
    if (scale == 0 || scale > kMaxScale || t2.GetScale() != scale)
        return;
    // The largest limit is 1e7 * 1e8 = 1e15 ticks, which fits a signed 64-bit integer and stays
    // below 2^53, so a double holds each tick count exactly.
    const std::int64_t limit = static_cast<std::int64_t>(scale) * kMaxSeconds;
    // The last test also refuses keyframes that share a time or are out of order, which keeps the
    // span above zero for the later division.
    if (t1.GetValue() < -limit || t2.GetValue() > limit || !(t1.GetValue() < t2.GetValue()))
        return;
    const CubicBezierPoint& p1 = before->Value();
    const CubicBezierPoint& p2 = after->Value();
    SegmentNumbers n;
    n.scale = scale;
    n.start = t1.GetValue();
    n.end = t2.GetValue();
    n.anchor = p1.anchor.value;
    n.endAnchor = p2.anchor.value;
    const double d = static_cast<double>(scale);
    // Only the two handles facing into the segment matter; with both pulled in, the segment is a
    // straight line and needs no spline.
    if (before->NextHandleIsIn() && after->PreviousHandleIsIn()) {
        n.straight = true;
        n.startSeconds = t1.GetTime();
        n.spanSeconds = t2.GetTime() - t1.GetTime();
    } else {
        std::int64_t c1Ticks = 0, c2Ticks = 0;
        // Offsets become absolute ticks here: keyframes at 0 and 600 with offsets 200 and -200
        // give control points at 200 and 400. A mixed scale or an overflowing sum keeps nothing,
        // and InterpolateAnchorValue then handles the segment with the time class's own operators.
        if (p1.next.time.GetScale() != scale || p2.previous.time.GetScale() != scale ||
            __builtin_add_overflow(t1.GetValue(), p1.next.time.GetValue(), &c1Ticks) ||
            __builtin_add_overflow(t2.GetValue(), p2.previous.time.GetValue(), &c2Ticks))
            return;
        n.next = p1.next.value;
        n.previous = p2.previous.value;
        n.curve = BezierTimeCurve(static_cast<double>(t1.GetValue()) / d, static_cast<double>(c1Ticks) / d,
                                  static_cast<double>(c2Ticks) / d, static_cast<double>(t2.GetValue()) / d);
    }
    // Set last, and on the local copy, so an early return above leaves m_segment with revision 0
    // and not with a half-filled set marked as current.
    n.revision = m_keyframes.Revision();
    m_segment = n;
}

bool CubicBezierProperty::KeptSegmentValue(std::int64_t ticks, double& value) const
{
    // InterpolateAnchorValue's arithmetic, step for step, on the kept numbers.
    const SegmentNumbers& n = m_segment;
    const double d = static_cast<double>(n.scale);
    if (n.straight) {
        // Linear blend by elapsed time. At scale 600, from tick 0 to 600 and value 10 to 20, tick
        // 150 gives r = 0.25 over a span of 1 second, so the value is 12.5.
        const double r = static_cast<double>(ticks - n.start) / d;
        value = n.anchor + (n.endAnchor - n.anchor) * (r / n.spanSeconds);
        return true;
    }
    double s = 0.0;
    // Finds the curve parameter at which the time axis reaches the wanted second. It is generally
    // not the plain time fraction, because the handles bend time as well as value.
    n.curve.Find(static_cast<double>(ticks) / d, s);
    if (std::isnan(s) || FloatingPointSign(s) < 0)
        return false;
    // A parameter at either end counts as a failure, just as in InterpolateAnchorValue, so kept
    // and freshly computed segments give the same answer.
    if (FloatingPointSign(s) == 0 || FloatingPointCompare(s, 1.0) == 0)
        return false;
    auto lerp = [s](double a, double b) { return a + (b - a) * s; };
    // Repeated blending of the four values. For 0, 0, 10, 10 at s = 0.5 the first round gives 0,
    // 5, 10, the second 2.5 and 7.5, and the last 5.
    const double q0 = lerp(n.anchor, n.next);
    const double q1 = lerp(n.next, n.previous);
    const double q2 = lerp(n.previous, n.endAnchor);
    value = lerp(lerp(q0, q1), lerp(q1, q2));
    return true;
}

bool CubicBezierProperty::InterpolateAnchorValue(const CubicBezierKeyframe& before, const CubicBezierKeyframe& after,
                                                 const CRationalTime& time, double& value) const
{
    // Step for step the arithmetic of InterpolateHelper and
    // CalculatePointInSpline, on the values only.
    const CRationalTime t1 = before.GetTime();
    const CRationalTime t2 = after.GetTime();
    // Only times strictly inside the segment are accepted. Times on a keyframe belong to the
    // collection lookups.
    if (!(time > t1) || !(time < t2))
        return false;
    const CubicBezierPoint& p1 = before.Value();
    const CubicBezierPoint& p2 = after.Value();
    if (before.NextHandleIsIn() && after.PreviousHandleIsIn()) {
        const double r = (time - t1).GetTime();
        const double span = t2.GetTime() - t1.GetTime();
        value = p1.anchor.value + (p2.anchor.value - p1.anchor.value) * (r / span);
        return true;
    }
    const std::uint64_t scale = t1.GetScale();
    double s = 0.0;
    std::int64_t c1Ticks = 0, c2Ticks = 0;
    if (scale != 0 && time.GetScale() == scale && t2.GetScale() == scale && p1.next.time.GetScale() == scale &&
        p2.previous.time.GetScale() == scale &&
        !__builtin_add_overflow(t1.GetValue(), p1.next.time.GetValue(), &c1Ticks) &&
        !__builtin_add_overflow(t2.GetValue(), p2.previous.time.GetValue(), &c2Ticks)) {
        // Everything in one scale and the handle sums in range: the sums and
        // seconds below are those of the times' own operators, with the scale
        // converted once.
        const double d = static_cast<double>(scale);
        // The value coordinates are passed as 0.0 because only the time axis is needed to find s;
        // the values are blended afterwards.
        FindBezierTimeAlongSpline(static_cast<double>(time.GetValue()) / d, static_cast<double>(t1.GetValue()) / d,
                                  0.0, static_cast<double>(c1Ticks) / d, 0.0, static_cast<double>(c2Ticks) / d, 0.0,
                                  static_cast<double>(t2.GetValue()) / d, 0.0, s);
        if (std::isnan(s) || FloatingPointSign(s) < 0)
            return false;
    } else {
        const CRationalTime c1 = t1 + p1.next.time;
        const CRationalTime c2 = t2 + p2.previous.time;
        FindBezierTimeAlongSpline(time.GetTime(), t1.GetTime(), 0.0, c1.GetTime(), 0.0, c2.GetTime(), 0.0,
                                  t2.GetTime(), 0.0, s);
        if (std::isnan(s) || FloatingPointSign(s) < 0)
            return false;
        // The evaluated time may be in another scale, but the segment's start, both control points
        // and its end must agree on one, otherwise there is no result.
        if (c1.GetScale() != scale || c2.GetScale() != scale || t2.GetScale() != scale)
            return false;
    }
    if (FloatingPointSign(s) == 0 || FloatingPointCompare(s, 1.0) == 0)
        return false;
    auto lerp = [s](double a, double b) { return a + (b - a) * s; };
    const double q0 = lerp(p1.anchor.value, p1.next.value);
    const double q1 = lerp(p1.next.value, p2.previous.value);
    const double q2 = lerp(p2.previous.value, p2.anchor.value);
    value = lerp(lerp(q0, q1), lerp(q1, q2));
    return true;
}

bool CubicBezierProperty::SetSimpleValueAtTime(const CRationalTime& time, double value, bool onlyIfChanged)
{
    // Handles three cases: a keyframe at the time is shifted, a time between two keyframes splits
    // the segment, and a time after the last keyframe appends one. A time before the first
    // keyframe, or an empty curve, is refused.
    if (m_readOnly)
        return false;
    // Clamping comes before the comparison below. With a maximum of 100 and a current value of
    // 100, a request for 150 becomes 100 and counts as unchanged.
    if (m_min && value < m_min->anchor.value)
        value = m_min->anchor.value;
    if (m_max && value > m_max->anchor.value)
        value = m_max->anchor.value;
    if (onlyIfChanged) {
        double current = 0.0;
        if (!GetSimpleValueAtTime(time, current, false))
            current = 0.0;
        if (FloatingPointCompare(current, value) == 0)
            return true;
    }
    // The whole point is read and shifted, so the existing handles keep their position relative to
    // the anchor.
    if (KeyframeExistsAtTime(time, false)) {
        CubicBezierPoint point;
        if (!GetValueAtTime(time, point, false))
            return false;
        MoveAnchorTo(point, value);
        StorePoint(time, point);
        return true;
    }
    if (!KeyframeExistsBeforeTime(time))
        return false;
    CubicBezierKeyframe before, after;
    bool hasBefore = false, hasAfter = false;
    m_keyframes.GetKeyframesBeforeAndAfter(time, before, after, hasBefore, hasAfter);
    if (hasBefore && hasAfter) {
        CubicBezierPoint point;
        PropertyCurvePoint beforeNext, afterPrevious;
        // A segment that cannot be evaluated (mixed time scales) changes nothing.
        if (!InterpolateHelper(before, after, time, point, beforeNext, afterPrevious))
            return false;
        MoveAnchorTo(point, value);
        // Pulled in again after the move, so a straight segment becomes two straight ones and does
        // not gain curved handles.
        if (before.NextHandleIsIn() && after.PreviousHandleIsIn())
            point.PullHandlesIn();
        StorePoint(time, point);
        // The split shortens the neighbours' facing handles, and both have to be stored or the two
        // halves would no longer follow the old curve's handles. before and after are local
        // copies, so changing them alone would not reach the collection.
        CubicBezierPoint first = before.Value();
        first.next = beforeNext;
        StorePoint(before.GetTime(), first);
        CubicBezierPoint second = after.Value();
        second.previous = afterPrevious;
        StorePoint(after.GetTime(), second);
        return true;
    }
    if (!hasBefore)
        return false;
    CubicBezierPoint point = before.Value();
    const std::uint64_t scale = before.GetTime().GetScale();
    // Past the last keyframe there is no segment to split. The last point is reused with zero
    // handle offsets in that keyframe's scale, then shifted to the requested value.
    point.previous.time = point.anchor.time = point.next.time = CRationalTime(0, scale);
    MoveAnchorTo(point, value);
    StorePoint(time, point);
    return true;
}

bool CubicBezierProperty::GetSimpleValues(const CRationalTime& from, const CRationalTime& to,
                                          const CRationalTime& step, std::vector<double>& values) const
{
    // The answer rests on whether samples were produced; earlier contents of values are dropped
    // even when none are.
    values.clear();
    std::vector<CubicBezierPoint> points;
    GetValues(from, to, step, points);
    for (const CubicBezierPoint& p : points)
        values.push_back(p.anchor.value);
    return !values.empty();
}

bool CubicBezierProperty::GetSimpleValues(const CRationalTime& from, const CRationalTime& to,
                                          const CRationalTime& step, UTF16String& text) const
{
    return GetValues(from, to, step, text);
}

bool CubicBezierProperty::GetValidMinValue(double& value) const
{
    if (!m_min)
        return false;
    value = m_min->anchor.value;
    return true;
}

bool CubicBezierProperty::GetValidMaxValue(double& value) const
{
    if (!m_max)
        return false;
    value = m_max->anchor.value;
    return true;
}

void CubicBezierProperty::SetValidMinValue(double value)
{
    // A bound is stored as a full point because the base keeps bounds in the curve's value type.
    // The code here reads only its anchor value, so the scale of 1 plays no part in clamping.
    m_min = PointWithValue(value, 1);
}

void CubicBezierProperty::SetValidMaxValue(double value)
{
    m_max = PointWithValue(value, 1);
}

// Clamps the anchor only, so handles may lie outside the bounds. The minimum is applied first;
// should the bounds cross, the maximum wins: value 3 with minimum 10 and maximum 5 becomes 10 and
// then 5.
void CubicBezierProperty::LegalizeValue(CubicBezierPoint& point) const
{
    if (m_min && point.anchor.value < m_min->anchor.value)
        point.anchor.value = m_min->anchor.value;
    if (m_max && point.anchor.value > m_max->anchor.value)
        point.anchor.value = m_max->anchor.value;
}

void CubicBezierProperty::Reset(double value)
{
    if (!m_core || m_readOnly)
        return;
    // The point is built in the motion's time scale so that its zero offsets match keyframes in
    // that scale. This is why a core is required above.
    CubicBezierBase::Reset(PointWithValue(value, CoreTimeScale()));
}

bool CubicBezierProperty::IsSingleValue() const
{
    // Without keyframe support, or with fewer than two keyframes, there is nothing for the value
    // to vary between.
    if (!m_supportsKeyframes || m_keyframes.Count() < 2)
        return true;
    const CubicBezierPoint& first = m_keyframes.GetKeyframePtrByIndex(0)->Value();
    for (unsigned int i = 1; i < m_keyframes.Count(); ++i) {
        const CubicBezierPoint& p = m_keyframes.GetKeyframePtrByIndex(i)->Value();
        if (FloatingPointCompare(p.previous.value, first.anchor.value) != 0 ||
            FloatingPointCompare(p.anchor.value, first.anchor.value) != 0 ||
            FloatingPointCompare(p.next.value, first.next.value) != 0)
            return false;
    }
    return true;
}

// Recognises a curve that two numbers describe completely. A single keyframe reports its value for
// both, and two keyframes qualify only when the handles between them are pulled in. For no
// keyframes, or three and more, the answer is false and the outputs stay untouched.
bool CubicBezierProperty::IsSimpleLinear(double& first, double& last) const
{
    const unsigned int count = m_keyframes.Count();
    if (count == 1) {
        const CubicBezierKeyframe* k = m_keyframes.GetKeyframePtrByIndex(0);
        if (!k->NextHandleIsIn())
            return false;
        first = last = k->Value().anchor.value;
        return true;
    }
    if (count == 2) {
        const CubicBezierKeyframe* a = m_keyframes.GetKeyframePtrByIndex(0);
        const CubicBezierKeyframe* b = m_keyframes.GetKeyframePtrByIndex(1);
        if (!a->NextHandleIsIn() || !b->PreviousHandleIsIn())
            return false;
        first = a->Value().anchor.value;
        last = b->Value().anchor.value;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- curve editing

bool CubicBezierProperty::InsertKeyframe(const CRationalTime& time)
{
    // Adds a keyframe without changing the curve's shape: inside a segment the spline is split at
    // the time, and outside the keyframed range the nearest keyframe's point is copied. An empty
    // curve has no value to copy and is refused.
    CubicBezierKeyframe before, after;
    bool hasBefore = false, hasAfter = false;
    m_keyframes.GetKeyframesBeforeAndAfter(time, before, after, hasBefore, hasAfter);
    if (!hasBefore && !hasAfter)
        return false;
    if (hasBefore != hasAfter) {
        const CubicBezierKeyframe& only = hasBefore ? before : after;
        if (!m_keyframes.AddKeyframe(only.Value(), time, false))
            return false;
        NotifyCoreOfChanges();
        return true;
    }
    CubicBezierPoint point;
    PropertyCurvePoint beforeNext, afterPrevious;
    if (!InterpolateHelper(before, after, time, point, beforeNext, afterPrevious))
        return false;
    // A curved segment may have one handle pulled in. The new keyframe then gets its handle on
    // that side pulled in too, so the side stays without a handle.
    if (before.NextHandleIsIn())
        point.PullPrevHandleIn();
    if (after.PreviousHandleIsIn())
        point.PullNextHandleIn();
    // Added before the neighbours are touched, so a refusal leaves the curve as it was.
    if (!m_keyframes.AddKeyframe(point, time, false))
        return false;
    unsigned int index = 0;
    // The index is looked up after the insertion, when the neighbours sit directly at index - 1
    // and index + 1. The pointer test covers a missing following keyframe.
    if (m_keyframes.GetKeyframeIndex(time, index)) {
        if (index > 0)
            m_keyframes.GetKeyframePtrByIndex(index - 1)->Value().next = beforeNext;
        if (CubicBezierKeyframe* k = m_keyframes.GetKeyframePtrByIndex(index + 1))
            k->Value().previous = afterPrevious;
    }
    NotifyCoreOfChanges();
    return true;
}

void CubicBezierProperty::PullKeyframeHandlesIn(const CRationalTime& time, bool previous, bool next)
{
    unsigned int index = 0;
    // Without a keyframe at this time nothing changes and the core is not notified.
    if (!m_keyframes.GetKeyframeIndex(time, index))
        return;
    CubicBezierPoint& p = m_keyframes.GetKeyframePtrByIndex(index)->Value();
    if (previous)
        p.PullPrevHandleIn();
    if (next)
        p.PullNextHandleIn();
    NotifyCoreOfChanges();
}

void CubicBezierProperty::PullKeyframeHandlesOut(const CRationalTime& time, bool previous, bool next)
{
    unsigned int index = 0;
    if (!m_keyframes.GetKeyframeIndex(time, index))
        return;
    CubicBezierKeyframe* k = m_keyframes.GetKeyframePtrByIndex(index);
    const CRationalTime t = k->GetTime();
    // A handle is pulled out only when it is in and a neighbour exists on that side, so handles
    // already placed are kept. The neighbour is needed to derive a length.
    if (previous && index > 0 && k->PreviousHandleIsIn()) {
        // About a third of the gap, negative because the handle points back in time: with
        // keyframes 600 ticks apart the offset is roughly -200.
        const CRationalTime offset = (t - m_keyframes.GetKeyframePtrByIndex(index - 1)->GetTime()) * -0.333;
        k->Value().PullPrevHandleOut(offset);
    }
    if (next && index + 1 < m_keyframes.Count() && k->NextHandleIsIn()) {
        const CRationalTime offset = (m_keyframes.GetKeyframePtrByIndex(index + 1)->GetTime() - t) * 0.333;
        k->Value().PullNextHandleOut(offset);
    }
    NotifyCoreOfChanges();
}

void CubicBezierProperty::ScaleValues(double factor)
{
    // Scales the stored points in place without clamping; the bounds come into play when a value
    // is read or set later.
    for (unsigned int i = 0; i < m_keyframes.Count(); ++i)
        m_keyframes.GetKeyframePtrByIndex(i)->Value().ScaleValues(factor);
}

// Keeps each handle between its own keyframe and the neighbour it faces. With both control points
// inside the segment, time never runs backwards along the spline, so a time does not match several
// separate points. Pulled-in handles are skipped.
void CubicBezierProperty::EnforceHandleRestrictions()
{
    const unsigned int count = m_keyframes.Count();
    for (unsigned int i = 0; i < count; ++i) {
        CubicBezierKeyframe* k = m_keyframes.GetKeyframePtrByIndex(i);
        // Kept for the comparison at the end of the loop, so an already legal curve causes no
        // notification.
        const CubicBezierPoint original = k->Value();
        CubicBezierPoint& p = k->Value();
        const CRationalTime t = k->GetTime();
        if (!k->PreviousHandleIsIn()) {
            // No segment lies before the first keyframe, so its previous handle collapses onto the
            // anchor. The last keyframe's next handle is treated likewise below.
            if (i == 0) {
                p.previous.time.SetValue(0);
                p.previous.value = p.anchor.value;
            } else {
                if (p.previous.time.GetValue() > 0)
                    p.previous.time.SetValue(0);
                const CRationalTime prior = m_keyframes.GetKeyframePtrByIndex(i - 1)->GetTime();
                // With keyframes at 100 and 300 and an offset of -250, the handle would sit at 50,
                // before the prior keyframe. The offset becomes 100 - 300 = -200, which puts it
                // exactly on that keyframe.
                if (t + p.previous.time < prior)
                    p.previous.time = prior - t;
            }
        }
        if (!k->NextHandleIsIn()) {
            if (i + 1 == count) {
                p.next.time.SetValue(0);
                p.next.value = p.anchor.value;
            } else {
                if (p.next.time.GetValue() < 0)
                    p.next.time.SetValue(0);
                const CRationalTime following = m_keyframes.GetKeyframePtrByIndex(i + 1)->GetTime();
                if (t + p.next.time > following)
                    p.next.time = following - t;
            }
        }
        if (p != original)
            NotifyCoreOfChanges();
    }
}

bool CubicBezierProperty::ReverseKeyframes()
{
    if (!CubicBezierBase::ReverseKeyframes())
        return false;
    // Reversing time turns the outgoing side of each keyframe into its incoming side, so the
    // handles have to be swapped after the base has reordered the keyframes.
    for (unsigned int i = 0; i < m_keyframes.Count(); ++i)
        m_keyframes.GetKeyframePtrByIndex(i)->Value().ReverseHandles();
    return true;
}

bool CubicBezierProperty::ScaleKeyframeTimes(CRationalTime factor)
{
    if (!CubicBezierBase::ScaleKeyframeTimes(factor))
        return false;
    for (unsigned int i = 0; i < m_keyframes.Count(); ++i) {
        CubicBezierKeyframe* k = m_keyframes.GetKeyframePtrByIndex(i);
        // Both states are read before either offset changes. Handles that are out scale with the
        // keyframe times, so an offset of 200 becomes 400 for a factor of 2, while pulled-in ones
        // are left alone.
        const bool previousIn = k->PreviousHandleIsIn();
        const bool nextIn = k->NextHandleIsIn();
        if (!previousIn)
            k->Value().previous.time *= factor;
        if (!nextIn)
            k->Value().next.time *= factor;
    }
    return true;
}

bool CubicBezierProperty::MoveKeyframes(const CRationalTime& start, const CRationalTime& end,
                                        const CRationalTime& offset, bool removeSource)
{
    if (!CubicBezierBase::MoveKeyframes(start, end, offset, removeSource))
        return false;
    // A move can bring keyframes closer together than their handles reach, so the handles are cut
    // back afterwards.
    EnforceHandleRestrictions();
    return true;
}

bool CubicBezierProperty::InterpolateValue(const CubicBezierKeyframe& before, const CubicBezierKeyframe& after,
                                           const CRationalTime& time, CubicBezierPoint& point) const
{
    // Plain evaluation needs only the point itself; the neighbours' shortened handles are computed
    // and dropped.
    PropertyCurvePoint beforeNext, afterPrevious;
    return InterpolateHelper(before, after, time, point, beforeNext, afterPrevious);
}

// Besides the point, returns the handles the two neighbours would need if a keyframe were inserted
// here. The keyframes themselves are not modified, so a caller that inserts has to store
// beforeNext and afterPrevious itself.
bool CubicBezierProperty::InterpolateHelper(const CubicBezierKeyframe& before, const CubicBezierKeyframe& after,
                                            const CRationalTime& time, CubicBezierPoint& point,
                                            PropertyCurvePoint& beforeNext, PropertyCurvePoint& afterPrevious) const
{
    const CRationalTime t1 = before.GetTime();
    const CRationalTime t2 = after.GetTime();
    if (!(time > t1) || !(time < t2))
        return false;
    const CubicBezierPoint& p1 = before.Value();
    const CubicBezierPoint& p2 = after.Value();
    if (before.NextHandleIsIn() && after.PreviousHandleIsIn()) {
        const double r = (time - t1).GetTime();
        const double span = t2.GetTime() - t1.GetTime();
        CubicBezierPoint split;
        // A keyframe's anchor has offset zero, since the keyframe holds the time. Splitting a line
        // leaves the neighbours' handles unchanged, so they are passed back as they are.
        split.anchor.time = CRationalTime(0, p1.anchor.time.GetScale());
        split.anchor.value = p1.anchor.value + (p2.anchor.value - p1.anchor.value) * (r / span);
        split.PullHandlesIn();
        point = split;
        beforeNext = p1.next;
        afterPrevious = p2.previous;
        return true;
    }
    PropertyCurvePoint c0, c1, c2, c3;
    c0.time = t1;
    c0.value = p1.anchor.value;
    // The solver works in absolute times, so the keyframe time is added to each handle offset; the
    // values are absolute already.
    c1.time = t1 + p1.next.time;
    c1.value = p1.next.value;
    c2.time = t2 + p2.previous.time;
    c2.value = p2.previous.value;
    c3.time = t2;
    c3.value = p2.anchor.value;
    double s = 0.0;
    FindBezierTimeAlongSpline(time.GetTime(), c0.time.GetTime(), 0.0, c1.time.GetTime(), 0.0, c2.time.GetTime(),
                              0.0, c3.time.GetTime(), 0.0, s);
    PropertyCurvePoint newPrevious, newPoint, newNext, q0, q2;
    // Splits the spline at s. Control times 0, 200, 400, 600 at s = 0.5 give outer handles at 100
    // and 500 and new handles at 200 and 400 around the point at 300.
    if (!CalculatePointInSpline(c0, c1, c2, c3, s, newPrevious, newPoint, newNext, q0, q2))
        return false;
    CubicBezierPoint split;
    split.previous = newPrevious;
    split.anchor = newPoint;
    split.next = newNext;
    split.anchor.time.SetValue(0);
    // Back to offsets from the new keyframe: absolute handles at 200 and 400 around time 300
    // become -100 and 100.
    split.previous.time -= time;
    split.next.time -= time;
    point = split;
    beforeNext = q0;
    // The neighbours' handles become offsets from their own keyframes: 100 from a start at 0 stays
    // 100, and 500 from an end at 600 becomes -100.
    beforeNext.time -= t1;
    afterPrevious = q2;
    afterPrevious.time -= t2;
    return true;
}

// ---------------------------------------------------------------- graph data

bool CubicBezierProperty::CanCopyGraphData() const
{
    return true;
}

bool CubicBezierProperty::CanPasteGraphData() const
{
    return !m_readOnly;
}

bool CubicBezierProperty::GetGraphData(std::vector<double>& data) const
{
    data.clear();
    const unsigned int count = m_keyframes.Count();
    if (!m_core || count == 0)
        return false;
    const CRationalTime duration = m_core->GetDuration();
    // The last frame starts one frame before the duration ends, so a keyframe on that frame gets
    // the horizontal position 1.0.
    const double span = (duration - GetFrameDuration(duration.GetScale())).GetTime();
    if (!(span > 0.0))
        return false;
    // Writes a pair: the absolute time as a fraction of the span, then the value unscaled.
    auto push = [&](const CRationalTime& keyTime, const PropertyCurvePoint& p) {
        data.push_back((keyTime + p.time).GetTime() / span);
        data.push_back(p.value);
    };
    for (unsigned int i = 0; i < count; ++i) {
        const CubicBezierKeyframe* k = m_keyframes.GetKeyframePtrByIndex(i);
        // The outermost handles are left out because no segment uses them. That leaves 3 * count -
        // 2 points, so two keyframes give 4 points or 8 numbers.
        if (i > 0)
            push(k->GetTime(), k->Value().previous);
        push(k->GetTime(), k->Value().anchor);
        if (i + 1 < count)
            push(k->GetTime(), k->Value().next);
    }
    return data.size() == 6u * count - 4u;
}

bool CubicBezierProperty::SetGraphData(std::vector<double>& data, bool scaleByHundred)
{
    // The size must be even, as the list holds pairs, and the point count must fit an unsigned int
    // before the cast, otherwise a truncated count would be checked.
    if (m_readOnly || !m_core || data.size() % 2 != 0 || data.size() / 2 > 0xFFFFFFFFu ||
        !IsValidNumberOfCubicBezierPoints(static_cast<unsigned int>(data.size() / 2)))
        return false;
    const std::uint64_t scale = CoreTimeScale();
    const CRationalTime duration = m_core->GetDuration();
    const CRationalTime span = duration - GetFrameDuration(scale);
    if (span.GetValue() <= 0)
        return false;
    // Without a bound, a wide default range stands in so that the rescaling still has limits to
    // work with.
    const double low = m_min ? m_min->anchor.value : -1e9;
    const double high = m_max ? m_max->anchor.value : 1e9;
    if (scaleByHundred) {
        std::vector<double> copy;
        ScaleCurvePointYValues(data, copy, 100.0);
    }
    // Validated before the curve is touched: a refused list leaves the old curve.
    std::vector<double> fitted;
    if (!RescaleCurvePointData(data, fitted, low, high, false))
        return false;

    CubicBezierBase::Reset(PointWithValue(0.0, scale));
    const std::size_t points = fitted.size() / 2;
    // The reverse of GetGraphData's horizontal scaling: with a span of 540 ticks, a position of
    // 0.5 becomes tick 270.
    auto timeOf = [&](std::size_t point) { return CRationalTime(0, scale) + span * fitted[2 * point]; };
    auto valueOf = [&](std::size_t point) { return fitted[2 * point + 1]; };

    // The list runs anchor, next, then previous, anchor, next for each inner keyframe, and ends
    // with previous, anchor. The first keyframe sits at time 0, so the absolute time of point 1
    // also serves as its handle offset.
    CubicBezierPoint first = PointWithValue(valueOf(0), scale);
    first.next.time = timeOf(1);
    first.next.value = valueOf(1);
    CubicBezierBase::SetValueAtTime(CRationalTime(0, scale), first, true);

    auto addKeyframe = [&](std::size_t previous, std::size_t anchor, std::size_t next) {
        CRationalTime keyTime = timeOf(anchor);
        // Snapped before the offsets are taken, so the handles keep their intended absolute times
        // even when the anchor moves.
        SnapTimeToFrameBoundry(keyTime);
        CubicBezierPoint p;
        p.previous.time = timeOf(previous) - keyTime;
        p.previous.value = valueOf(previous);
        p.anchor.time = CRationalTime(0, scale);
        p.anchor.value = valueOf(anchor);
        p.next.time = timeOf(next) - keyTime;
        p.next.value = valueOf(next);
        // Two anchors may snap to the same frame; the one added first is kept and the later one is
        // dropped.
        if (!KeyframeExistsAtTime(keyTime, false))
            AddKeyframe(keyTime, p);
    };
    // Inner anchors sit at 3, 6, 9 and so on. With 7 points the loop handles anchor 3 with handles
    // 2 and 4 and stops before 6, which the call after it adds as the last keyframe.
    for (std::size_t anchor = 3; anchor + 1 < points; anchor += 3)
        addKeyframe(anchor - 1, anchor, anchor + 1);
    // The final anchor has no following handle, so its own index fills that place.
    addKeyframe(points - 2, points - 1, points - 1);
    // Snapping can carry an anchor past one of its handles, so offsets with the wrong sign or too
    // much reach are corrected once all keyframes are in.
    EnforceHandleRestrictions();
    NotifyCoreOfChanges();
    return true;
}

void CubicBezierProperty::PreProcessTimeThroughTimeMap(CRationalTime&) const {}

void CubicBezierProperty::PostProcessTimeThroughTimeMap(CRationalTime& time) const
{
    // The internal maps run after the core's ease, so they receive the already eased time.
    time = RunTimeThroughSpatialTimeMaps(time);
}

CRationalTime CubicBezierProperty::RunTimeThroughSpatialTimeMaps(const CRationalTime& time) const
{
    if (m_internalTimeMaps.empty())
        return time;
    // A time exactly on a keyframe at a frame boundary is passed through unmapped, so that the
    // keyframe's own value is found.
    if (time.TimeIsOnFrameBoundary() && m_keyframes.KeyframeExistsAtTime(time, true))
        return time;
    // Maps belong to the stretches between non-roving keyframes, counted here from the end. With
    // such keyframes at 0, 10 and 20 and two maps, time 5 steps past 20 and 10, bringing the index
    // from 2 to 0, and stops at 0 as the start; time 15 ends with index 1.
    long long mapIndex = static_cast<long long>(m_internalTimeMaps.size());
    const CubicBezierKeyframe* start = nullptr;
    const CubicBezierKeyframe* end = nullptr;
    for (unsigned int i = m_keyframes.Count(); i-- > 0;) {
        const CubicBezierKeyframe* k = m_keyframes.GetKeyframePtrByIndex(i);
        if (k->GetIsRoving())
            continue;
        if (!(k->GetTime() < time)) {
            --mapIndex;
            if (k->GetTime() > time)
                end = k;
        } else {
            start = k;
            break;
        }
    }
    // Outside the non-roving keyframes, or when no map matches the stretch, the time is left
    // unchanged.
    if (!start || !end || mapIndex < 0 || mapIndex >= static_cast<long long>(m_internalTimeMaps.size()))
        return time;
    const CRationalTime segment = end->GetTime() - start->GetTime() + GetFrameDuration(start->GetTime().GetScale());
    CRationalTime mapped = time;
    // The map works on time relative to the stretch, so the start is subtracted going in and added
    // back to the result.
    m_internalTimeMaps[static_cast<std::size_t>(mapIndex)].GetPropertyTime(time - start->GetTime(), segment, mapped);
    return mapped + start->GetTime();
}

void CubicBezierProperty::SetInternalTimeMaps(const std::vector<Easing::TimeMap>& maps)
{
    // The list is copied and replaces the old one. Its order has to follow the stretches between
    // non-roving keyframes, since maps are chosen by position alone.
    m_internalTimeMaps = maps;
}

void CubicBezierProperty::ClearInternalTimeMaps()
{
    m_internalTimeMaps.clear();
}

} // namespace AnimationCore::Properties
