#pragma once
// The numeric curve property: keyframes hold Bezier points, so the value between
// two keyframes follows the cubic segment shaped by the first keyframe's next
// handle and the second's previous handle. Callers mostly read and write it as a
// plain number over time; edits keep the curve's shape where they can.
//
// Graph data (the graph editor's form) is a flat list of x, y pairs: the first
// keyframe's anchor and next handle, every middle keyframe's previous handle,
// anchor and next handle, the last keyframe's previous handle and anchor; x is the
// time in seconds over the motion's duration less one frame, y the value.

#include "AnimationCore/src/TimeMap/TimeMap.h"
#include "AnimationCore/src/properties/KeyframedProperty.h"
#include "AnimationCore/src/utilities/BezierUtilities.h"

#include <vector>

namespace AnimationCore::Properties {

using CubicBezierBase = KeyframedAnimationProperty<Keyframe::CubicBezierKeyframeCollection,
                                                   Keyframe::CubicBezierKeyframe, DataTypes::CubicBezierPoint>;

class CubicBezierProperty final : public CubicBezierBase {
public:
    CubicBezierProperty();
    ~CubicBezierProperty() override;

    void GetPropertyTypeString(UTF16String& out) const override;

    bool GetSimpleValueAtTime(const CRationalTime& time, double& value, bool rawTime) const;
    // Whether GetSimpleValueAtTime keeps the last segment's numbers between
    // readings (on unless turned off; off, every reading works them out
    // from the keyframes again). The answers are the same either way; the
    // switch is there to measure and check the kept numbers.
    static void SetSegmentCaching(bool on);
    bool SetSimpleValueAtTime(const CRationalTime& time, double value, bool onlyIfChanged);
    bool GetSimpleValues(const CRationalTime& from, const CRationalTime& to, const CRationalTime& step,
                         std::vector<double>& values) const;
    bool GetSimpleValues(const CRationalTime& from, const CRationalTime& to, const CRationalTime& step,
                         UTF16String& text) const;

    bool GetValidMinValue(double& value) const;
    bool GetValidMaxValue(double& value) const;
    void SetValidMinValue(double value);
    void SetValidMaxValue(double value);
    void LegalizeValue(DataTypes::CubicBezierPoint& point) const override;
    void Reset(double value);

    bool IsSingleValue() const override;
    bool IsSimpleLinear(double& first, double& last) const;

    bool InsertKeyframe(const CRationalTime& time) override;
    void PullKeyframeHandlesIn(const CRationalTime& time, bool previous, bool next);
    void PullKeyframeHandlesOut(const CRationalTime& time, bool previous, bool next);
    void ScaleValues(double factor);
    void EnforceHandleRestrictions();
    bool ReverseKeyframes() override;
    bool ScaleKeyframeTimes(CRationalTime factor) override;
    bool MoveKeyframes(const CRationalTime& start, const CRationalTime& end, const CRationalTime& offset,
                       bool removeSource) override;
    bool InterpolateValue(const Keyframe::CubicBezierKeyframe& before, const Keyframe::CubicBezierKeyframe& after,
                          const CRationalTime& time, DataTypes::CubicBezierPoint& point) const override;
    bool InterpolateHelper(const Keyframe::CubicBezierKeyframe& before, const Keyframe::CubicBezierKeyframe& after,
                           const CRationalTime& time, DataTypes::CubicBezierPoint& point,
                           DataTypes::PropertyCurvePoint& beforeNext,
                           DataTypes::PropertyCurvePoint& afterPrevious) const;

    bool CanCopyGraphData() const override;
    bool CanPasteGraphData() const override;
    bool GetGraphData(std::vector<double>& data) const override;
    bool SetGraphData(std::vector<double>& data, bool scaleByHundred) override;
    void PreProcessTimeThroughTimeMap(CRationalTime& time) const override;
    void PostProcessTimeThroughTimeMap(CRationalTime& time) const override;
    CRationalTime RunTimeThroughSpatialTimeMaps(const CRationalTime& time) const;
    void SetInternalTimeMaps(const std::vector<Easing::TimeMap>& maps);
    void ClearInternalTimeMaps();
    const std::vector<Easing::TimeMap>& GetInternalTimeMaps() const { return m_internalTimeMaps; }

private:
    // Writes a point through the family's value setter.
    bool StorePoint(const CRationalTime& time, const DataTypes::CubicBezierPoint& point);
    // The anchor value InterpolateHelper gives, without the handles.
    bool InterpolateAnchorValue(const Keyframe::CubicBezierKeyframe& before,
                                const Keyframe::CubicBezierKeyframe& after, const CRationalTime& time,
                                double& value) const;

    // What InterpolateAnchorValue needs of one segment, worked out once:
    // kept for segments of one time scale whose ticks order as their seconds
    // do, while the keyframes keep their revision.
    struct SegmentNumbers {
        std::uint64_t revision = 0;   // 0: nothing kept
        std::uint64_t scale = 0;
        std::int64_t start = 0, end = 0;   // the keyframes' ticks
        bool straight = false;             // both handles pulled in
        double startSeconds = 0.0, spanSeconds = 0.0;
        double anchor = 0.0, next = 0.0, previous = 0.0, endAnchor = 0.0;
        Utilities::BezierTimeCurve curve;
    };
    void KeepSegmentNumbers(unsigned int index) const;
    // The value at ticks strictly inside the kept segment (false where
    // InterpolateAnchorValue refuses).
    bool KeptSegmentValue(std::int64_t ticks, double& value) const;

    // The segment (index of its first keyframe) the last evaluation fell in:
    // playing a motion asks for the same segment, or the next, again and again.
    mutable unsigned int m_lastSegment = 0;
    mutable SegmentNumbers m_segment;

    std::vector<Easing::TimeMap> m_internalTimeMaps;
};

} // namespace AnimationCore::Properties
