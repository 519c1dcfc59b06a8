/*
 * Holds an easing curve as a row of cubic Bézier segments and turns a time fraction into an eased
 * one. Evaluation finds the segment whose x range holds the time, solves its cubic for the
 * parameter t and reads y at that t. A curve that counts as default bypasses this and returns its
 * input. Editing, splitting and loading work on the same point list, and Normalize brings the ends
 * back to (0,0) and (1,1) after a split or a load. Points are addressed by index, and segment i
 * runs from point i to point i + 1.
 */
#include "ObjectStore/CustomEase.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOneThird = 0.3333333333333333;
constexpr double kTwoThirds = 0.6666666666666666;

EasePoint DefaultPoint(const RPoint2& in, const RPoint2& anchor, const RPoint2& out)
{
    EasePoint p;
    p.inTangent = in;
    p.anchor = anchor;
    p.outTangent = out;
    p.lockX = true;
    p.lockY = true;
    p.tangentMode = 1;
    return p;
}

// A cubic segment divided at t (de Casteljau): the first half's handles are
// q0 and r0, the second half's r1 and q2; `point` lies on the curve.
struct CubicDivision {
    RPoint2 q0, q2, r0, r1, point;
};

// With x values 0, 0, 1, 1 and t = 0.5 this gives q0 = 0, q1 = 0.5, q2 = 1, then r0 = 0.25, r1 =
// 0.75 and the point 0.5. q1 isn't returned because neither half has it as a handle.
CubicDivision DivideCubic(const RPoint2 (&p)[4], double t)
{
    CubicDivision d;
    d.q0 = p[0] + t * (p[1] - p[0]);
    const RPoint2 q1 = p[1] + t * (p[2] - p[1]);
    d.q2 = p[2] + t * (p[3] - p[2]);
    d.r0 = d.q0 + t * (q1 - d.q0);
    d.r1 = q1 + t * (d.q2 - q1);
    d.point = d.r0 + t * (d.r1 - d.r0);
    return d;
}

bool SamePoint(const EasePoint& a, const EasePoint& b)
{
    return a.inTangent == b.inTangent && a.anchor == b.anchor && a.outTangent == b.outTangent &&
           a.lockX == b.lockX && a.lockY == b.lockY && a.tangentMode == b.tangentMode;
}

// The roots of a t^2 + b t + c (leading coefficient tested first), as the
// quadratic and linear cases of the segment solver.
int QuadraticRoots(double a, double b, double c, double* roots)
{
    // Near-zero leading coefficients drop to the next lower degree, which avoids dividing by them.
    // The result is the number of entries written; with a negative `a` the larger root comes
    // first, so callers rely on CullRoots for the order.
    if (FPSign(a) != 0) {
        const double d = b * b - 4 * a * c;
        const int sign = FPSign(d);
        if (sign < 0)
            return 0;
        if (sign == 0) {
            roots[0] = -b / (2 * a);
            return 1;
        }
        const double s = std::sqrt(d);
        roots[0] = -b / (2 * a) - s / (2 * a);
        roots[1] = -b / (2 * a) + s / (2 * a);
        return 2;
    }
    if (FPSign(b) != 0) {
        roots[0] = -c / b;
        return 1;
    }
    return 0;
}

} // namespace

// A default curve is copied as an empty list, even if the source spells out its points.
CustomEase::CustomEase(const CustomEase& other)
{
    if (!other.IsDefaultEase())
        m_points = other.m_points;
}

CustomEase& CustomEase::operator=(const CustomEase& other)
{
    if (this == &other)
        return *this;
    if (other.IsDefaultEase())
        m_points.clear();
    else
        m_points = other.m_points;
    return *this;
}

// Returns a copy, so a change has to go back through SetPoint. An index out of range gives a
// default-built point.
EasePoint CustomEase::GetPoint(int index) const
{
    if (index < 0 || index >= GetNumPoints())
        return EasePoint();
    return m_points[static_cast<size_t>(index)];
}

void CustomEase::SetPoint(int index, const EasePoint& point)
{
    if (index >= 0 && index < GetNumPoints())
        m_points[static_cast<size_t>(index)] = point;
}

void CustomEase::RemovePoint(int index)
{
    if (index >= 0 && index < GetNumPoints())
        m_points.erase(m_points.begin() + index);
}

// With handles at one and two thirds, x(t) and y(t) both equal t, so the curve is the straight
// line run at even speed.
void CustomEase::AllocateDefaultPoints()
{
    m_points.clear();
    m_points.push_back(DefaultPoint(RPoint2(0, 0), RPoint2(0, 0), RPoint2(kOneThird, kOneThird)));
    m_points.push_back(DefaultPoint(RPoint2(kTwoThirds, kTwoThirds), RPoint2(1, 1), RPoint2(1, 1)));
}

bool CustomEase::PointsAreActuallyDefaultEase() const
{
    if (m_points.size() != 2)
        return false;
    CustomEase reference;
    reference.AllocateDefaultPoints();
    return SamePoint(m_points[0], reference.m_points[0]) && SamePoint(m_points[1], reference.m_points[1]);
}

void CustomEase::ResetFromAcceleration(int acceleration)
{
    m_points.clear();
    if (acceleration == 0)
        return;
    const RPoint2 p0(0, 0), p3(1, 1);
    // m is the middle control point of a quadratic curve, and the two-thirds steps below raise it
    // to an equal cubic. Acceleration 100 gives m = (0.5, 0) and handles (1/3, 0) and (2/3, 1/3),
    // which is y = x * x, a slow start; -100 gives m = (0.5, 1), a slow end.
    const RPoint2 m(0.5, (acceleration / -100.0 + 1.0) * 0.5);
    const RPoint2 c1 = p0 + (2.0 / 3.0) * (m - p0);
    const RPoint2 c2 = p3 + (2.0 / 3.0) * (m - p3);
    m_points.push_back(DefaultPoint(p0, p0, c1));
    m_points.push_back(DefaultPoint(c2, p3, p3));
}

bool CustomEase::GetCubicBezierPoints(int segment, RPoint2 out[4]) const
{
    if (!ValidSegment(segment))
        return true;
    const EasePoint& a = m_points[static_cast<size_t>(segment)];
    const EasePoint& b = m_points[static_cast<size_t>(segment) + 1];
    // A segment takes the outgoing handle of its left point and the incoming handle of its right
    // one.
    out[0] = a.anchor;
    out[1] = a.outTangent;
    out[2] = b.inTangent;
    out[3] = b.anchor;
    return true;
}

RPoint2 CustomEase::EvalPoint(int segment, double t) const
{
    if (!ValidSegment(segment)) {
        // The last point is where the curve ends; any other index has no
        // segment.
        if (segment >= 0 && segment == GetNumPoints() - 1)
            return m_points.back().anchor;
        return RPoint2();
    }
    RPoint2 p[4];
    GetCubicBezierPoints(segment, p);
    return DivideCubic(p, t).point;
}

// Adds a point without changing the curve's shape: the neighbours' facing handles are shortened to
// fit the two halves.
void CustomEase::InsertPoint(int segment, double t)
{
    if (!ValidSegment(segment))
        return;
    RPoint2 p[4];
    GetCubicBezierPoints(segment, p);
    const CubicDivision d = DivideCubic(p, t);
    EasePoint inserted;
    inserted.inTangent = d.r0;
    inserted.anchor = d.point;
    inserted.outTangent = d.r1;
    inserted.tangentMode = 1;
    // Both neighbours are updated before the insert, which moves the right one to segment + 2.
    m_points[static_cast<size_t>(segment)].outTangent = d.q0;
    m_points[static_cast<size_t>(segment) + 1].inTangent = d.q2;
    m_points.insert(m_points.begin() + segment + 1, inserted);
}

// Keeps the roots within [0, 1], sorts them upwards and returns how many are left. The limits use
// the tolerant compare, so a root a rounding outside is kept as it is.
int CustomEase::CullRoots(int count, double* roots)
{
    int i = 0;
    while (i < count) {
        const double r = roots[i];
        // A NaN (a degenerate segment) is no root.
        if (std::isnan(r) || FPSign(r) < 0 || FPCmp(r, 1) > 0) {
            // The last root fills the hole and i stays, so the moved root is tested too: 1.4, 0.6,
            // 0.2 becomes 0.2, 0.6.
            roots[i] = roots[count - 1];
            --count;
        } else {
            ++i;
        }
    }
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            if (roots[b] < roots[a])
                std::swap(roots[a], roots[b]);
    return count;
}

// Finds the t at which x(t) equals x. The segment must be valid, because the control points are
// used unchecked. Roots may lie outside [0, 1] and come unsorted.
int CustomEase::SolveSegment(int segment, double x, double roots[3]) const
{
    RPoint2 p[4];
    GetCubicBezierPoints(segment, p);
    const double x0 = p[0].x, x1 = p[1].x, x2 = p[2].x, x3 = p[3].x;
    const double a3 = -x0 + 3 * x1 - 3 * x2 + x3;
    const double a2 = 3 * x0 - 6 * x1 + 3 * x2;
    const double a1 = 3 * x1 - 3 * x0;
    const double c = x0 - x;
    // A straight segment with evenly spaced handles has no cubic term. For the default points a1
    // is 1 and c is -x, so the root is x itself.
    if (FPSign(a3) == 0)
        return QuadraticRoots(a2, a1, c, roots);
    const double pp = a2 / a3, q = a1 / a3, r = c / a3;
    const double Q = (pp * pp - 3 * q) / 9;
    const double R = (2 * pp * pp * pp - 9 * pp * q + 27 * r) / 54;
    const double Q3 = Q * Q * Q;
    // Here all three roots are real and come from the cosine form; otherwise there is one real
    // root.
    if (Q3 - R * R >= 0) {
        // A ratio a rounding puts just past 1 is taken as 1; a zero Q (and
        // so R) is a triple root.
        const double ratio = Q3 > 0 ? std::clamp(R / std::sqrt(Q3), -1.0, 1.0) : 1.0;
        const double theta = std::acos(ratio);
        const double s = -2 * std::sqrt(std::max(Q, 0.0));
        roots[0] = s * std::cos(theta / 3) - pp / 3;
        roots[1] = s * std::cos((theta + 6.283185307179586) / 3) - pp / 3;
        roots[2] = s * std::cos((theta + 12.566370614359172) / 3) - pp / 3;
        return 3;
    }
    // e can't be zero: R * R > Q3 means that R is nonzero or Q3 is negative, so the division below
    // holds.
    const double e = std::pow(std::fabs(R) + std::sqrt(R * R - Q3), 0.3333333333333333);
    roots[0] = -FPSign(R) * (e + Q / e) - pp / 3;
    return 1;
}

// With fewer than two points the answer stays segment 0, t 0. Where the curve folds back and x is
// met more than once, the smallest t is taken.
void CustomEase::ConvertParamToLocal(double x, int& segment, double& t) const
{
    segment = 0;
    t = 0;
    const int n = GetNumPoints();
    if (n < 2)
        return;
    // A curve read as it was stored may end before x: the search stops at
    // its last anchor.
    int b = 1;
    while (b < n - 1 && FPCmp(x, m_points[static_cast<size_t>(b)].anchor.x) > 0)
        ++b;
    const int a = b - 1;
    if (FPCmp(x, m_points[static_cast<size_t>(a)].anchor.x) == 0) {
        segment = a;
        return;
    }
    if (FPCmp(x, m_points[static_cast<size_t>(b)].anchor.x) == 0) {
        // At the last anchor this index is n - 1, which is no segment. EvalPoint returns the end
        // anchor for it, and Split limits its cut to it.
        segment = b;
        return;
    }
    double roots[3];
    const int kept = CullRoots(SolveSegment(a, x, roots), roots);
    segment = a;
    t = kept > 0 ? roots[0] : 0.0;
}

// The result is a 16.16 fixed-point fraction from 0 to 65536, cut off rather than rounded: a
// default curve gives 32768 for 0.5.
int CustomEase::EvalEase(double x) const
{
    // Fractions are in [0, 1]; anything else is held to the nearer end.
    if (std::isnan(x))
        x = 0;
    x = std::clamp(x, 0.0, 1.0);
    double y = x;
    if (!IsDefaultEase() && FPSign(x) != 0 && FPCmp(x, 1) != 0) {
        int segment = 0;
        double t = 0;
        ConvertParamToLocal(x, segment, t);
        y = EvalPoint(segment, t).y;
        // Handles can carry y beyond the ends; such overshoot is flattened to 0 or 1.
        y = std::isnan(y) ? 0.0 : std::clamp(y, 0.0, 1.0);
    }
    return static_cast<int>(static_cast<float>(y) * 65536.0f);
}

void CustomEase::Transform(const EaseMat& m)
{
    auto map = [&m](RPoint2& p) {
        p.x = p.x * m.scaleX + m.offsetX;
        p.y = p.y * m.scaleY + m.offsetY;
    };
    for (EasePoint& p : m_points) {
        map(p.inTangent);
        map(p.anchor);
        map(p.outTangent);
    }
}

// The end is read after the shift, so it equals the curve's extent. Anchors from (0.5, 0.25) to
// (1, 1) give an end of (0.5, 0.75) and scales of 2 and 4/3. Without extent in x or y the scale
// can't be formed and the curve is emptied.
void CustomEase::Normalize()
{
    if (m_points.empty())
        return;
    EaseMat shift;
    shift.offsetX = -m_points.front().anchor.x;
    shift.offsetY = -m_points.front().anchor.y;
    Transform(shift);
    const RPoint2 end = m_points.back().anchor;
    if (FPSign(end.x) == 0 || FPSign(end.y) == 0) {
        m_points.clear();
        return;
    }
    EaseMat scale;
    scale.scaleX = 1.0 / end.x;
    scale.scaleY = 1.0 / end.y;
    Transform(scale);
    const double y0 = m_points.front().anchor.y, y1 = m_points.back().anchor.y;
    auto clampY = [y0, y1](RPoint2& p) {
        if (p.y < y0)
            p.y = y0;
        if (p.y > y1)
            p.y = y1;
    };
    for (EasePoint& p : m_points) {
        clampY(p.anchor);
        clampY(p.outTangent);
        clampY(p.inTangent);
    }
    // The outer handles belong to no segment, so they are folded onto their anchors.
    m_points.front().inTangent = m_points.front().anchor;
    m_points.back().outTangent = m_points.back().anchor;
}

// Keeps the part up to x in this curve and returns the rest, each stretched to the full range. The
// point at the cut goes into both. A cut at an end leaves one part with a single point, which
// Normalize empties.
CustomEase CustomEase::Split(double x)
{
    CustomEase after;
    if (IsDefaultEase())
        return after;
    int segment = 0;
    double t = 0;
    ConvertParamToLocal(x, segment, t);
    int cut = segment;
    // A t of 1 is the right-hand point and needs no insertion; a second point there would make a
    // segment without length.
    if (FPCmp(t, 1) == 0) {
        cut = segment + 1;
    } else if (FPSign(t) != 0) {
        InsertPoint(segment, t);
        cut = segment + 1;
    }
    cut = std::min(cut, GetNumPoints() - 1);
    after.m_points.assign(m_points.begin() + cut, m_points.end());
    m_points.erase(m_points.begin() + cut + 1, m_points.end());
    Normalize();
    after.Normalize();
    return after;
}

bool CustomEase::CurveIsSingleValued(int segment) const
{
    if (!ValidSegment(segment))
        return true;
    RPoint2 p[4];
    GetCubicBezierPoints(segment, p);
    const double x0 = p[0].x, x1 = p[1].x, x2 = p[2].x, x3 = p[3].x;
    const double a3 = -x0 + 3 * x1 - 3 * x2 + x3;
    const double a2 = 3 * x0 - 6 * x1 + 3 * x2;
    const double a1 = 3 * x1 - 3 * x0;
    double roots[3];
    // The coefficients are those of the derivative of x(t). A root in [0, 1] means x may stop or
    // turn there, and that includes the ends: a handle straight above its anchor gives a1 = 0 and
    // a root at t = 0.
    return CullRoots(QuadraticRoots(3 * a3, 2 * a2, a1, roots), roots) == 0;
}

// Pulls the hit handle towards its anchor when its segment is no longer single-valued. Side 1 is
// the incoming handle and the segment before the point, side 0 the outgoing handle and the segment
// after it.
void CustomEase::AdjustOppositeTangent(const HitRecord& hit)
{
    const int n = GetNumPoints();
    if (hit.index < 0 || hit.index >= n)
        return;
    int segment;
    bool inHandle;
    if (hit.side == 1) {
        if (hit.index == 0 || CurveIsSingleValued(hit.index - 1))
            return;
        segment = hit.index - 1;
        inHandle = true;
    } else if (hit.side == 0) {
        if (hit.index >= n - 1 || CurveIsSingleValued(hit.index))
            return;
        segment = hit.index;
        inHandle = false;
    } else {
        return;
    }
    EasePoint& point = m_points[static_cast<size_t>(hit.index)];
    RPoint2& handle = inHandle ? point.inTangent : point.outTangent;
    RPoint2 good = point.anchor;
    RPoint2 bad = handle;
    // Bisection along the line from anchor to handle, which keeps the handle's direction. An x gap
    // of 0.5 falls below 0.001 after 9 halvings; 20 is the upper limit.
    for (int i = 0; i < 20; ++i) {
        if (!(static_cast<float>(std::fabs(good.x - bad.x)) > 0.001f))
            break;
        const RPoint2 mid = (good + bad) * 0.5;
        // `handle` refers into m_points, so the test on the next line sees the trial position.
        handle = mid;
        if (CurveIsSingleValued(segment))
            good = mid;
        else
            bad = mid;
    }
}

bool operator==(const CustomEase& a, const CustomEase& b)
{
    // Two default curves are equal however they are stored, so this is settled before the points
    // are compared.
    const bool aDefault = a.IsDefaultEase(), bDefault = b.IsDefaultEase();
    if (aDefault || bDefault)
        return aDefault && bDefault;
    if (a.m_points.size() != b.m_points.size())
        return false;
    for (size_t i = 0; i < a.m_points.size(); ++i)
        if (!SamePoint(a.m_points[i], b.m_points[i]))
            return false;
    return true;
}

// Writes anchor, outgoing handle, incoming handle, anchor and so on, leaving out the two outer
// handles: n points give 3n - 2 pairs. Lock flags and tangent mode aren't part of the result.
std::vector<RPoint2> CustomEase::ToPairs() const
{
    std::vector<RPoint2> pairs;
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (i > 0)
            pairs.push_back(m_points[i].inTangent);
        pairs.push_back(m_points[i].anchor);
        if (i + 1 < m_points.size())
            pairs.push_back(m_points[i].outTangent);
    }
    return pairs;
}

// Reads the order that ToPairs writes. Four pairs give two points: pairs 0 and 1 are the first
// anchor and its handle, pairs 2 and 3 the second point's handle and anchor.
CustomEase CustomEase::FromPairs(const std::vector<RPoint2>& pairs)
{
    CustomEase curve;
    size_t next = 0;
    while (next < pairs.size()) {
        EasePoint point;
        if (curve.m_points.empty()) {
            point.anchor = pairs[next];
            point.inTangent = point.anchor;
            ++next;
        } else {
            // A handle without an anchor after it can't form a point and is dropped.
            if (next + 1 >= pairs.size())
                break;
            point.inTangent = pairs[next];
            point.anchor = pairs[next + 1];
            next += 2;
        }
        point.outTangent = next < pairs.size() ? pairs[next] : point.anchor;
        if (next < pairs.size())
            ++next;
        curve.m_points.push_back(point);
    }
    curve.Normalize();
    if (curve.IsDefaultEase())
        curve.Reset();
    return curve;
}
