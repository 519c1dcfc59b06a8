#pragma once
// A keyframe value of a numeric curve: the anchor with its previous and next
// handles. Handle times are offsets (in ticks of the motion's time scale) from the
// keyframe's own time; the anchor's time is 0 in points the curve operations build.
// A handle is "in" when it coincides exactly with the anchor in time and value.

#include "AnimationCore/src/utilities/RationalTime.h"

namespace AnimationCore::DataTypes {

struct PropertyCurvePoint {
    Utilities::CRationalTime time;
    double value = 0.0;
};

class CubicBezierPoint {
public:
    void OffsetValues(double offset);
    void ScaleValues(double factor);
    // Relabels the three times; 0 is ignored.
    void SetTimeScale(std::uint64_t timeScale);
    void PullHandlesIn();
    void PullPrevHandleIn() { previous = anchor; }
    void PullNextHandleIn() { next = anchor; }
    void PullPrevHandleOut(const Utilities::CRationalTime& offset);
    void PullNextHandleOut(const Utilities::CRationalTime& offset);
    void GetHandleStatus(bool& previousIsIn, bool& nextIsIn) const;
    bool AreAnchorAndPrevYvaluesEqual() const;
    bool AreAnchorAndNextYvaluesEqual() const;
    void ReverseHandles();
    bool operator!=(const CubicBezierPoint& other) const;
    bool operator==(const CubicBezierPoint& other) const { return !(*this != other); }
    bool TimesAreInSync(const CubicBezierPoint& other) const;
    void SyncTimesWithPoint(const CubicBezierPoint& other);

    PropertyCurvePoint previous;
    PropertyCurvePoint anchor;
    PropertyCurvePoint next;
};

} // namespace AnimationCore::DataTypes
