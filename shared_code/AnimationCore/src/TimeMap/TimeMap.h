#pragma once
// Eases. A TimeMap remaps the time at which a property is read: the animation time
// is normalised over the motion's duration, run through an ease formula chosen by
// type and strength (or a custom curve of cubic Bezier segments in the unit
// square) and scaled back to a time. Both are plain value types.

#include "AnimationCore/src/TimeMap/EasePoint.h"
#include "AnimationCore/src/utilities/RationalTime.h"

#include <xercesc/util/XercesDefs.hpp>

#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace AnimationCore::XML {
class CAnimCoreXmlWriter;
class CAnimCoreXmlNode;
} // namespace AnimationCore::XML

namespace AnimationCore::Easing {

using Utilities::CRationalTime;

// The curve behind the custom ease: anchors in order of x, segment i from point i
// to point i + 1; handles are absolute positions in the unit square.
class CustomEaseCurve {
public:
    CustomEaseCurve() { Reset(); }

    void Reset();
    bool GetValue(double x, double& y) const;
    bool BinarySearchHelper2(double x, unsigned int& first, unsigned int& second, bool& isAtStart,
                             bool& isOnAnchor) const;
    bool SetCurve(const EasePoint* points, unsigned int count);
    void AddPoint(CubicBezierEasePoint& point);
    void ReorderPoints();
    static bool SortPointsCompareMethod(const CubicBezierEasePoint& a, const CubicBezierEasePoint& b)
    {
        return a.anchor.x < b.anchor.x;
    }
    void EnforceHandleRestrctions();
    void SnapPointsToFrameBoundaries(const CRationalTime& duration);

    void ClearPoints() { points.clear(); }
    bool operator==(const CustomEaseCurve& other) const { return points == other.points; }

    std::vector<CubicBezierEasePoint> points;
};

class TimeMap {
public:
    enum TimeMapEaseTypes : int {
        kEaseLinear = 0,
        kEaseQuadratic = 1,
        kEaseCubic = 2,
        kEaseQuartic = 3,
        kEaseQuintic = 4,
        kEaseDualQuadratic = 5,
        kEaseDualCubic = 6,
        kEaseDualQuartic = 7,
        kEaseDualQuintic = 8,
        kEaseBounce = 9,
        kEaseBounceIn = 10,
        kEaseSpring = 11,
        kEaseSineWave = 12,
        kEaseSawtoothWave = 13,
        kEaseSquareWave = 14,
        kEaseRandomSquareWave = 15,
        kEaseDampedWave = 16,
        kEaseCustom = 100,
    };

    TimeMap() = default;
    virtual ~TimeMap() = default;
    TimeMap(const TimeMap&) = default;
    TimeMap& operator=(const TimeMap&) = default;

    void SetToLinear();
    void SetType(TimeMapEaseTypes type);
    TimeMapEaseTypes GetType() const { return m_type; }
    void SetStrength(int strength);
    int GetStrength() const { return m_strength; }
    int GetMinStrength() const { return m_minStrength; }
    int GetMaxStrength() const { return m_maxStrength; }
    bool IsSimpleType() const { return m_type != kEaseLinear && m_type != kEaseCustom; }
    bool IsCustom() const { return m_type == kEaseCustom; }
    // The eased time of a time of a motion of the given duration. The answer
    // of the last call is kept and given again for the same question (the
    // eased properties of a motion ask for the same time one after another);
    // ComputePropertyTime always works it out and is the reference.
    bool GetPropertyTime(CRationalTime time, CRationalTime duration, CRationalTime& propertyTime) const;
    bool ComputePropertyTime(CRationalTime time, CRationalTime duration, CRationalTime& propertyTime) const;
    bool SetCustomCurveFromLinearPoints(const EasePoint* points, unsigned int count);
    void AdjustCustomEasePointsForNewDuration(const CRationalTime& duration);
    const CustomEaseCurve& GetCustomCurve() const { return m_customCurve; }

    virtual bool WriteXml(XML::CAnimCoreXmlWriter& writer, XERCES_CPP_NAMESPACE::DOMElement* parent) const;
    virtual bool ReadXml(XML::CAnimCoreXmlNode& node, unsigned int version);

    bool operator==(const TimeMap& other) const
    {
        return m_type == other.m_type && m_strength == other.m_strength &&
               m_minStrength == other.m_minStrength && m_maxStrength == other.m_maxStrength &&
               m_customCurve == other.m_customCurve;
    }

private:
    void InstallStrengthRange(TimeMapEaseTypes type, bool setDefaultStrength);

    TimeMapEaseTypes m_type = kEaseLinear;
    int m_strength = 0;
    int m_minStrength = -100;
    int m_maxStrength = 100;
    CustomEaseCurve m_customCurve;

    // The last question GetPropertyTime answered and its answer. Everything
    // an answer depends on is part of the question (custom curves are never
    // kept), so a changed ease or strength simply misses.
    struct LastAnswer {
        bool valid = false;
        bool answered = false;
        TimeMapEaseTypes type = kEaseLinear;
        int strength = 0;
        CRationalTime time, duration, propertyTime;
    };
    mutable LastAnswer m_last;
};

} // namespace AnimationCore::Easing
