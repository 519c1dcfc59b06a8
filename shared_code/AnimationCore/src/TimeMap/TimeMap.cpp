/*
 * Works out eased times for a motion and keeps, edits and stores the settings behind them.
 * GetPropertyTime answers a repeated question from a one-entry cache and otherwise calls
 * ComputePropertyTime, which picks a formula by type or asks the custom curve for the y at an x.
 * The curve finds its segment by binary search, so code that pushes points directly must call
 * ReorderPoints before the next lookup. A type brings its own strength range, so SetType comes
 * before SetStrength. The XML pair stores type, strength and, for a custom ease, the points.
 */
#include "AnimationCore/src/TimeMap/TimeMap.h"

#include "AnimationCore/src/utilities/BezierUtilities.h"
#include "AnimationCore/src/utilities/EaseUtilities.h"
#include "AnimationCore/src/utilities/GeneralUtilities.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "AnimationCore/src/xml/XercesXmlReaderWrapper.h"
#include "AnimationCore/src/xml/XercesXmlWriterWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace AnimationCore::Easing {

using namespace Utilities;

namespace {

constexpr double kCurveTolerance = 1e-4;

struct EaseName {
    TimeMap::TimeMapEaseTypes type;
    const char16_t* name;
};

// WriteXml and ReadXml share this table, so a changed name no longer matches documents already
// written. kEaseLinear has no entry: such a map is written without a type and read back as
// kEaseQuadratic, which at strength 0 also returns the time unchanged.
constexpr EaseName kEaseNames[] = {
    {TimeMap::kEaseQuadratic, u"Quadratic"},
    {TimeMap::kEaseCubic, u"Cubic"},
    {TimeMap::kEaseQuartic, u"Quartic"},
    {TimeMap::kEaseQuintic, u"Quintic"},
    {TimeMap::kEaseDualQuadratic, u"DualQuadratic"},
    {TimeMap::kEaseDualCubic, u"DualCubic"},
    {TimeMap::kEaseDualQuartic, u"DualQuartic"},
    {TimeMap::kEaseDualQuintic, u"DualQuintic"},
    {TimeMap::kEaseBounce, u"Bounce"},
    {TimeMap::kEaseBounceIn, u"BounceIn"},
    {TimeMap::kEaseSpring, u"Spring"},
    {TimeMap::kEaseSineWave, u"SineWave"},
    {TimeMap::kEaseSawtoothWave, u"SawtoothWave"},
    {TimeMap::kEaseSquareWave, u"SquareWave"},
    {TimeMap::kEaseRandomSquareWave, u"RandomSquareWave"},
    {TimeMap::kEaseDampedWave, u"DampedWave"},
    {TimeMap::kEaseCustom, u"Custom"},
};

const char16_t* NameOf(TimeMap::TimeMapEaseTypes type)
{
    for (const EaseName& e : kEaseNames)
        if (e.type == type)
            return e.name;
    return nullptr;
}

int CompareCurveX(double a, double b)
{
    return FloatingPointCompare2(a, b, kCurveTolerance);
}

double ClampToUnit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Moves a point vertically so that its anchor lies in 0..1.
void MoveIntoUnitSquare(CubicBezierEasePoint& point)
{
    // The handles are absolute, so they move by the same amount as the anchor. With anchor y -0.2
    // and previous y 0.1, d is 0.2: the anchor goes to 0 and the handle to 0.3.
    if (FloatingPointSign(point.anchor.y) < 0) {
        const double d = -point.anchor.y;
        point.previous.y += d;
        point.next.y += d;
        point.anchor.y = 0.0;
        point.anchor.x = ClampToUnit(point.anchor.x);
    }
    if (FloatingPointCompare(point.anchor.y, 1.0) > 0) {
        const double d = point.anchor.y - 1.0;
        point.previous.y -= d;
        point.next.y -= d;
        point.anchor.y = 1.0;
        point.anchor.x = ClampToUnit(point.anchor.x);
    }
}

} // namespace

// ---------------------------------------------------------------- custom curve

void CustomEaseCurve::Reset()
{
    // Two opposite corners with handles on the diagonal give y = x. The outer handles,
    // first.previous and last.next, belong to no segment and sit on their anchors.
    CubicBezierEasePoint first, last;
    first.previous.SetValues(0.0, 0.0);
    first.anchor.SetValues(0.0, 0.0);
    first.next.SetValues(0.25, 0.25);
    last.previous.SetValues(0.75, 0.75);
    last.anchor.SetValues(1.0, 1.0);
    last.next.SetValues(1.0, 1.0);
    points = {first, last};
}

// Finds the two neighbouring points whose segment holds x by halving the range until lo and hi are
// adjacent. For anchors at 0, 0.5 and 1 and x = 0.5, mid is 1 and compares equal, so the result is
// points 0 and 1 with isOnAnchor set. Returns false with fewer than two points.
bool CustomEaseCurve::BinarySearchHelper2(double x, unsigned int& first, unsigned int& second, bool& isAtStart,
                                          bool& isOnAnchor) const
{
    if (points.size() < 2)
        return false;
    const unsigned int last = static_cast<unsigned int>(points.size() - 1);
    // x = 0 is answered before the search because the range test below wants x to be greater than
    // the first anchor and would refuse it.
    if (CompareCurveX(x, 0.0) == 0) {
        first = 0;
        second = 1;
        isAtStart = true;
        isOnAnchor = false;
        return true;
    }
    if (CompareCurveX(x, 1.0) == 0) {
        first = last - 1;
        second = last;
        isAtStart = false;
        isOnAnchor = true;
        return true;
    }
    isAtStart = false;
    isOnAnchor = false;
    if (!(CompareCurveX(x, points.front().anchor.x) > 0 && CompareCurveX(x, points.back().anchor.x) <= 0))
        return false;
    unsigned int lo = 0, hi = last;
    while (hi - lo > 1) {
        const unsigned int mid = (lo + hi) / 2;
        const int c = CompareCurveX(points[mid].anchor.x, x);
        if (c > 0) {
            hi = mid;
        } else if (c == 0) {
            // An equal anchor becomes the upper end and the search goes on to its left, so of
            // several anchors at one x the first is found.
            hi = mid;
            isOnAnchor = true;
        } else {
            lo = mid;
        }
    }
    first = lo;
    second = hi;
    return true;
}

// Takes y straight from an anchor when x falls on one; otherwise finds the Bezier parameter s that
// gives x and evaluates y there. y is written only on success.
bool CustomEaseCurve::GetValue(double x, double& y) const
{
    unsigned int first = 0, second = 0;
    bool atStart = false, onAnchor = false;
    if (std::isnan(x) || !BinarySearchHelper2(x, first, second, atStart, onAnchor))
        return false;
    const CubicBezierEasePoint& a = points[first];
    const CubicBezierEasePoint& b = points[second];
    double result = 0.0;
    if (CompareCurveX(x, a.anchor.x) == 0) {
        result = a.anchor.y;
    } else if (CompareCurveX(x, b.anchor.x) == 0) {
        result = b.anchor.y;
    } else {
        double s = 0.0;
        if (!FindBezierTimeAlongSpline(x, a.anchor.x, a.anchor.y, a.next.x, a.next.y, b.previous.x, b.previous.y,
                                       b.anchor.x, b.anchor.y, s))
            return false;
        if (!CalculatePointInSpline(s, a.anchor.x, a.anchor.y, a.next.x, a.next.y, b.previous.x, b.previous.y,
                                    b.anchor.x, b.anchor.y, result))
            return false;
    }
    // Handles are not limited in y, so a segment can overshoot between its anchors; a y of 1.2 is
    // returned as 1.
    if (!IsNormalizedValue(result))
        result = ClampToUnit(result);
    y = result;
    return true;
}

// Reads a flat list of anchor, handle, handle, anchor and so on, so count must be 3k + 1 with k at
// least 1. With 7 entries the anchors are 0, 3 and 6, and the loop runs once, taking entries 2, 3
// and 4 as one point. A refused list leaves the old curve in place. Nothing is sorted here: the
// anchors must come in order of x.
bool CustomEaseCurve::SetCurve(const EasePoint* list, unsigned int count)
{
    if (!list || count < 4 || (count - 1) % 3 != 0)
        return false;
    points.clear();
    auto clampAnchor = [](EasePoint p) {
        p.x = ClampToUnit(p.x);
        p.y = ClampToUnit(p.y);
        return p;
    };
    CubicBezierEasePoint first;
    first.previous = list[0];
    first.anchor = clampAnchor(list[0]);
    first.next = list[1];
    points.push_back(first);
    for (unsigned int i = 2; i < count - 2; i += 3) {
        CubicBezierEasePoint p;
        p.previous = list[i];
        p.anchor = clampAnchor(list[i + 1]);
        p.next = list[i + 2];
        points.push_back(p);
    }
    CubicBezierEasePoint last;
    last.previous = list[count - 2];
    last.anchor = clampAnchor(list[count - 1]);
    last.next = list[count - 1];
    points.push_back(last);
    return true;
}

void CustomEaseCurve::AddPoint(CubicBezierEasePoint& point)
{
    MoveIntoUnitSquare(point);
    points.push_back(point);
    ReorderPoints();
}

void CustomEaseCurve::ReorderPoints()
{
    std::stable_sort(points.begin(), points.end(), SortPointsCompareMethod);
}

// Holds a handle's x between its own anchor and the neighbouring one. x then does not run
// backwards along a segment, so an x has a single y, which GetValue depends on. The handles' y
// stays free.
void CustomEaseCurve::EnforceHandleRestrctions()
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        CubicBezierEasePoint& p = points[i];
        p.anchor.x = ClampToUnit(p.anchor.x);
        p.anchor.y = ClampToUnit(p.anchor.y);
        if (CompareCurveX(p.previous.x, p.anchor.x) > 0)
            p.previous.x = p.anchor.x;
        if (CompareCurveX(p.next.x, p.anchor.x) < 0)
            p.next.x = p.anchor.x;
        if (i > 0 && CompareCurveX(p.previous.x, points[i - 1].anchor.x) < 0)
            p.previous.x = points[i - 1].anchor.x;
        if (i + 1 < points.size() && CompareCurveX(p.next.x, points[i + 1].anchor.x) > 0)
            p.next.x = points[i + 1].anchor.x;
    }
}

void CustomEaseCurve::SnapPointsToFrameBoundaries(const CRationalTime& duration)
{
    if (points.size() < 3)
        return;
    // The last frame starts one frame before the end, so x = 1 stands for that time. With 11
    // frames, x = 0.33 lies at frame 3.3; if that snaps to frame 3 and normalises to 0.3, d is
    // -0.03 and the anchor and both handles shift by it.
    const CRationalTime span = duration - GetFrameDuration(duration.GetScale());
    bool changed = false;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        CubicBezierEasePoint& p = points[i];
        const CRationalTime t = ConvertTimeToRationalTime(span.GetTime() * p.anchor.x, duration.GetScale());
        CRationalTime snapped = t;
        SnapTimeToFrameBoundry(snapped);
        if (snapped == t)
            continue;
        const double d = GetNormalizedTimeForFrameTime(snapped, duration) - p.anchor.x;
        p.previous.x += d;
        p.next.x += d;
        p.anchor.x = ClampToUnit(p.anchor.x + d);
        p.anchor.y = ClampToUnit(p.anchor.y);
        changed = true;
    }
    if (!changed)
        return;
    // Snapping can put two points on one frame. Sorting brings them side by side for the
    // comparison with the predecessor, and the handles come last because their limits are the
    // anchors that remain.
    ReorderPoints();
    // Drop every point whose anchor x equals its predecessor's, in one pass.
    std::vector<CubicBezierEasePoint> kept;
    kept.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        if (i == 0 || CompareCurveX(points[i].anchor.x, points[i - 1].anchor.x) != 0)
            kept.push_back(points[i]);
    points.swap(kept);
    EnforceHandleRestrctions();
}

// ---------------------------------------------------------------- time map

void TimeMap::SetToLinear()
{
    m_type = kEaseLinear;
    m_strength = 0;
    m_customCurve.Reset();
}

// Sets the range for a type and, when asked, its default strength. ReadXml passes false so that
// the strength it has just read survives. kEaseCustom makes no use of a strength and keeps the
// present one in either case.
void TimeMap::InstallStrengthRange(TimeMapEaseTypes type, bool setDefaultStrength)
{
    int minimum = m_minStrength, maximum = m_maxStrength, strength = m_strength;
    switch (type) {
    case kEaseLinear:
        minimum = maximum = strength = 0;
        break;
    case kEaseQuadratic: case kEaseCubic: case kEaseQuartic: case kEaseQuintic:
    case kEaseDualQuadratic: case kEaseDualCubic: case kEaseDualQuartic: case kEaseDualQuintic:
        minimum = -100, maximum = 100, strength = 50;
        break;
    case kEaseBounce: case kEaseBounceIn:
        minimum = -100, maximum = 100, strength = 4;
        break;
    case kEaseSpring:
        minimum = 0, maximum = 100, strength = 5;
        break;
    case kEaseSineWave: case kEaseDampedWave:
        minimum = 0, maximum = 100, strength = 3;
        break;
    case kEaseSawtoothWave:
        minimum = 1, maximum = 100, strength = 3;
        break;
    case kEaseSquareWave:
        minimum = 2, maximum = 100, strength = 3;
        break;
    case kEaseRandomSquareWave:
        minimum = 3, maximum = 100, strength = 3;
        break;
    case kEaseCustom:
        minimum = maximum = 0;
        break;
    default:
        break;
    }
    m_minStrength = minimum;
    m_maxStrength = maximum;
    if (setDefaultStrength)
        m_strength = strength;
}

// Setting the present type again keeps the chosen strength; a real change replaces it by the
// default. The curve is reset only on a change to linear, so going from custom to bounce and back
// finds the same points.
void TimeMap::SetType(TimeMapEaseTypes type)
{
    if (type == m_type)
        return;
    InstallStrengthRange(type, true);
    if (type == kEaseLinear)
        m_customCurve.Reset();
    m_type = type;
}

void TimeMap::SetStrength(int strength)
{
    if (strength == m_strength)
        return;
    // std::clamp is undefined when the lower limit is above the upper one; the inner std::min
    // rules that out. For a quadratic ease 150 becomes 100.
    m_strength = std::clamp(strength, std::min(m_minStrength, m_maxStrength), m_maxStrength);
}

bool TimeMap::GetPropertyTime(CRationalTime time, CRationalTime duration, CRationalTime& propertyTime) const
{
    // These cases bypass the cache: linear and strength 0 just return the time, and a custom curve
    // can change while type and strength stay the same.
    if (m_type == kEaseCustom || m_type == kEaseLinear || m_strength == 0)
        return ComputePropertyTime(time, duration, propertyTime);
    if (m_last.valid && m_last.type == m_type && m_last.strength == m_strength && m_last.time == time &&
        m_last.duration == duration) {
        propertyTime = m_last.propertyTime;
        return m_last.answered;
    }
    const bool answered = ComputePropertyTime(time, duration, propertyTime);
    m_last = LastAnswer{true, answered, m_type, m_strength, time, duration, propertyTime};
    return answered;
}

// Turns the time into a fraction n of the motion, eases it to v and scales v back to a time.
// propertyTime starts out as time, which is also what the caller finds there when the method
// returns false.
bool TimeMap::ComputePropertyTime(CRationalTime time, CRationalTime duration, CRationalTime& propertyTime) const
{
    propertyTime = time;
    if (m_type == kEaseLinear)
        return true;
    if (m_type != kEaseCustom && m_strength == 0)
        return true;
    double n = GetNormalizedTimeForFrameTime(time, duration);
    if (FloatingPointCompare(n, 1.0) > 0)
        n = 1.0;
    else if (FloatingPointSign(n) < 0)
        n = 0.0;
    if (!IsNormalizedValue(n))
        return false;
    const int s = m_strength;
    double v = n;
    switch (m_type) {
    // The second argument is worked out from the enum's numbers: kEaseCubic is 2 and gives 3,
    // kEaseDualCubic is 6 and also gives 3. Renumbering the enum would change the eases.
    case kEaseQuadratic: case kEaseCubic: case kEaseQuartic: case kEaseQuintic:
        v = GetSimpleEaseValue(s, static_cast<unsigned int>(m_type) + 1, n);
        break;
    case kEaseDualQuadratic: case kEaseDualCubic: case kEaseDualQuartic: case kEaseDualQuintic:
        v = GetDualEaseValue(s, static_cast<unsigned int>(m_type) - 3, n);
        break;
    case kEaseBounce: case kEaseBounceIn: {
        const double input = s < 0 ? 1.0 - n : n;
        // A strength read from a document may lie outside the range; the bounce
        // count is held to the range's 100 so that a hostile strength cannot ask
        // for billions of bounces.
        const unsigned int bounces =
            static_cast<unsigned int>(std::min<long long>(std::abs(static_cast<long long>(s)), 100));
        // The snap flag and a step of one frame are used only with enough frames per bounce: for 4
        // bounces, 13 frames pass (13 > 12) and the step is 1/12, while 12 frames do not and it is
        // 0.01. Above 20 frames the ratio no longer counts.
        const unsigned int frames = GetTotalFramesForDuration(duration);
        const bool snap = frames != 0 && bounces >= 2 && (frames > 20 || frames > 3ull * bounces);
        const double step = snap && frames > 1 ? 1.0 / (frames - 1) : 0.01;
        if (m_type == kEaseBounce) {
            v = GetBounceValue(bounces, input, snap && frames > 1, step);
        } else {
            v = GetBounceInValue(bounces, input, snap && frames > 1, step);
            if (s < 0)
                v = 1.0 - v;
        }
        break;
    }
    // ReadXml does not clamp, so a strength can be negative here. It is raised to 0 first, as the
    // cast to unsigned would make it a huge count.
    case kEaseSpring:
        v = GetDampedSineValue(static_cast<unsigned int>(std::max(s, 0)), n, 0.7);
        break;
    case kEaseSineWave:
        v = GetSineValue(static_cast<unsigned int>(std::max(s, 0)), n);
        break;
    case kEaseSawtoothWave:
        v = GetSawtoothWaveValue(static_cast<unsigned int>(std::max(s, 0)), n);
        break;
    case kEaseSquareWave:
        v = GetSquareWaveValue(static_cast<unsigned int>(std::max(s, 0)), n);
        break;
    case kEaseRandomSquareWave:
        v = GetPseudoRandomSquareWaveValue(static_cast<unsigned int>(std::max(s, 0)), n);
        break;
    case kEaseDampedWave:
        v = GetDampedWaveValue(s, n);
        break;
    case kEaseCustom:
        if (!m_customCurve.GetValue(n, v))
            return false;
        break;
    default:
        v = GetSimpleEaseValue(s, 1, n);
        break;
    }
    // Scaled by the start of the last frame, not the full duration, so v = 1 lands on that frame.
    const CRationalTime span = duration - GetFrameDuration(duration.GetScale());
    propertyTime = ConvertTimeToRationalTime(span.GetTime() * v, time.GetScale());
    return true;
}

// Puts both handles of a point on its anchor, which makes the segments straight lines. Three
// points A, B, C become A A B B B C C, the 3 * 3 - 2 = 7 entries that SetCurve accepts. A null
// list or fewer than two points changes nothing and still returns true.
bool TimeMap::SetCustomCurveFromLinearPoints(const EasePoint* list, unsigned int count)
{
    if (!list || count < 2)
        return true;
    std::vector<EasePoint> bezier(3u * count - 2);
    for (unsigned int k = 0; k < count; ++k) {
        bezier[3 * k] = list[k];
        if (k > 0)
            bezier[3 * k - 1] = list[k];
        if (k + 1 < count)
            bezier[3 * k + 1] = list[k];
    }
    m_customCurve.SetCurve(bezier.data(), static_cast<unsigned int>(bezier.size()));
    SetType(kEaseCustom);
    return true;
}

void TimeMap::AdjustCustomEasePointsForNewDuration(const CRationalTime& duration)
{
    if (IsCustom())
        m_customCurve.SnapPointsToFrameBoundaries(duration);
}

bool TimeMap::WriteXml(XML::CAnimCoreXmlWriter& writer, XERCES_CPP_NAMESPACE::DOMElement* parent) const
{
    if (!parent)
        return false;
    XML::DOMElement* element = writer.CreateElement(u"TimeMap");
    if (!element)
        return false;
    if (const char16_t* name = NameOf(m_type))
        writer.SetElementAttribute(element, u"type", name);
    writer.SetElementAttribute(element, u"strength", m_strength);
    if (m_type == kEaseCustom) {
        for (const CubicBezierEasePoint& p : m_customCurve.points) {
            XML::DOMElement* child = writer.CreateElement(u"CustomTimeMapPoint");
            if (!child)
                continue;
            writer.SetElementAttribute(child, u"point", p);
            writer.AppendChild(element, child);
        }
    }
    return writer.AppendChild(parent, element);
}

// Returns false only for a custom ease without points; the type is then already custom and the
// curve is what it was before. A missing or unknown type reads as kEaseQuadratic.
bool TimeMap::ReadXml(XML::CAnimCoreXmlNode& node, unsigned int)
{
    UTF16String typeName;
    TimeMapEaseTypes type = kEaseQuadratic;
    if (node.GetElementAttrValue(u"type", typeName)) {
        for (const EaseName& e : kEaseNames)
            if (typeName == e.name) {
                type = e.type;
                break;
            }
    }
    m_type = type;
    int strength = 0;
    if (node.GetElementAttrValue(u"strength", strength))
        m_strength = strength;
    InstallStrengthRange(type, false);
    if (type != kEaseCustom) {
        m_customCurve.Reset();
        return true;
    }
    const unsigned int count = node.GetTotalChildren(u"CustomTimeMapPoint");
    if (count == 0)
        return false;
    m_customCurve.ClearPoints();
    CubicBezierEasePoint record;
    for (unsigned int i = 0; i < count; ++i) {
        XML::CAnimCoreXmlNode* child = node.GetChildNode(u"CustomTimeMapPoint", i);
        // One unreadable point discards the whole list in favour of the default diagonal, and the
        // read still counts as a success.
        if (!child || !child->GetElementAttrValue(record)) {
            m_customCurve.Reset();
            return true;
        }
        // As AddPoint does, but sorted once at the end: a long list stays n log n.
        MoveIntoUnitSquare(record);
        m_customCurve.points.push_back(record);
    }
    m_customCurve.ReorderPoints();
    return true;
}

} // namespace AnimationCore::Easing
