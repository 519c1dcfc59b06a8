/*
 * Solves and reshapes cubic Bezier segments numerically. For a time lookup, a BezierTimeCurve
 * turns the x control values into cubic coefficients, CubicRoots solves for the parameter, and
 * CullRoots drops the roots outside 0..1 so that the smallest remaining one answers. Splitting and
 * y evaluation use repeated linear interpolation instead, and lengths are sums of straight chords.
 * The list functions work on flat x, y pairs and check the point count before changing any value.
 * There is no shared state; results come back through reference or pointer arguments, mostly with
 * a bool for success.
 */
#include "AnimationCore/src/utilities/BezierUtilities.h"

#include "AnimationCore/src/datatypes/CubicBezierPoint.h"
#include "AnimationCore/src/utilities/GeneralUtilities.h"

#include <algorithm>
#include <cmath>

namespace AnimationCore::Utilities {

using DataTypes::PropertyCurvePoint;

namespace {

// 2*pi and 4*pi as single-precision constants widened to double.
constexpr double kTwoPiF = 6.2831854820251465;
// Adding one and two full turns to the angle before it is divided by three gives the second and
// third roots in CubicRoots.
constexpr double kFourPiF = 12.566370964050293;

// True for magnitudes up to 1e-8, so a tiny leading coefficient picks the lower-degree formula in
// CubicRoots instead of being divided by.
bool IsZero(double v)
{
    return FloatingPointSign(v) == 0;
}

double Lerp(double a, double b, double s)
{
    return a + (b - a) * s;
}

PropertyCurvePoint LerpPoint(const PropertyCurvePoint& a, const PropertyCurvePoint& b, double s)
{
    PropertyCurvePoint r;
    r.time = a.time + (b.time - a.time) * s;
    r.value = Lerp(a.value, b.value, s);
    return r;
}

template <int N>
double PolygonLength(const double (&p)[4][N])
{
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        double sq = 0.0;
        for (int k = 0; k < N; ++k)
            sq += (p[i + 1][k] - p[i][k]) * (p[i + 1][k] - p[i][k]);
        sum += std::sqrt(sq);
    }
    return sum;
}

// Approximates the arc length with n equal parameter steps, where n is the control polygon's
// length cut to a whole number and held to 100. Points (0,0), (1,0), (2,0), (3,0) give a polygon
// of 3, so three chords of length 1 and a result of 3. A polygon shorter than 1 gives 0.
template <int N>
double ChordLength(const double (&p)[4][N])
{
    const double polygon = PolygonLength(p);
    if (!(polygon >= 0.0))
        return 0.0; // NaN coordinates
    // The cap is applied before the cast, so a huge or infinite length never reaches the
    // conversion to int.
    const int n = polygon >= 100.0 ? 100 : static_cast<int>(polygon);
    if (n == 0)
        return 0.0;
    // Power-basis coefficients per axis, so that each point is ((k3*s + k2)*s + k1)*s + p0.
    double k1[N], k2[N], k3[N];
    for (int c = 0; c < N; ++c) {
        k1[c] = 3.0 * (p[1][c] - p[0][c]);
        k2[c] = 3.0 * (p[2][c] - 2.0 * p[1][c] + p[0][c]);
        k3[c] = p[3][c] - 3.0 * (p[2][c] - p[1][c]) - p[0][c];
    }
    double previous[N];
    for (int c = 0; c < N; ++c)
        previous[c] = p[0][c];
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double s = static_cast<double>(i) / n;
        double sq = 0.0;
        for (int c = 0; c < N; ++c) {
            const double v = ((k3[c] * s + k2[c]) * s + k1[c]) * s + p[0][c];
            sq += (v - previous[c]) * (v - previous[c]);
            previous[c] = v;
        }
        sum += std::sqrt(sq);
    }
    return std::fabs(sum);
}

} // namespace

// Picks the linear, quadratic or cubic formula by which leading coefficients are zero within the
// tolerance. Roots come out unsorted and may lie anywhere on the real line; CullRoots does the
// filtering and ordering. When a, b and c all vanish the count is 0, whatever d is.
int CubicRoots(double a, double b, double c, double d, double* roots)
{
    if (IsZero(a) && IsZero(b)) {
        if (IsZero(c))
            return 0;
        roots[0] = -d / c;
        return 1;
    }
    if (IsZero(a)) {
        const double disc = c * c - 4.0 * b * d;
        if (FloatingPointSign(disc) < 0)
            return 0;
        // A discriminant within the tolerance of zero counts as a double root and is reported
        // once.
        if (FloatingPointSign(disc) == 0) {
            roots[0] = -c / (2.0 * b);
            return 1;
        }
        const double root = std::sqrt(disc);
        roots[0] = -c / (2.0 * b) - root / (2.0 * b);
        roots[1] = -c / (2.0 * b) + root / (2.0 * b);
        return 2;
    }
    // Dividing by a gives t^3 + bp*t^2 + cp*t + dp; offset undoes the shift that removes the
    // squared term.
    const double bp = b / a, cp = c / a, dp = d / a;
    const double q = (bp * bp - 3.0 * cp) / 9.0;
    const double r = (2.0 * bp * bp * bp - 9.0 * bp * cp + 27.0 * dp) / 54.0;
    const double offset = bp / 3.0;
    // A triple root: Q and R both vanish and the three-root formula would divide
    // zero by zero; the one root is -b'/3.
    if (q == 0.0 && r == 0.0) {
        roots[0] = -offset;
        return 1;
    }
    // Three real roots, by the trigonometric formula. For t^3 - 1.5t^2 + 0.5t, q is 0.0833, r is 0
    // and offset is -0.5, which gives about 0, 1 and 0.5, in that order.
    if (q * q * q - r * r >= 0.0) {
        // Rounding can push the ratio just past 1 or -1, where acos would return NaN.
        const double ratio = std::clamp(r / std::sqrt(q * q * q), -1.0, 1.0);
        const double theta = std::acos(ratio);
        const double m = -2.0 * std::sqrt(q);
        roots[0] = m * std::cos(theta / 3.0) - offset;
        roots[1] = m * std::cos((theta + kTwoPiF) / 3.0) - offset;
        roots[2] = m * std::cos((theta + kFourPiF) / 3.0) - offset;
        return 3;
    }
    // One real root. For t^3 - 8, q is 0 and r is -4, so big is the cube root of 4 + 4, which is
    // 2, and the root is 2.
    const double big = std::pow(std::fabs(r) + std::sqrt(r * r - q * q * q), 0.3333333333333333);
    const int sign = FloatingPointSign(r);
    if (big == 0.0) {
        roots[0] = -offset;
        return 1;
    }
    roots[0] = -sign * (big + q / big) - offset;
    return 1;
}

// Filters in place by overwriting a rejected root with the last one and shrinking the count. Kept
// roots are not clamped, so one may lie up to 1e-8 outside 0..1.
int CullRoots(int count, double* roots)
{
    int i = 0;
    while (i < count) {
        if (FloatingPointSign(roots[i]) < 0 || FloatingPointCompare(roots[i], 1.0) > 0 || std::isnan(roots[i])) {
            // The index stays put so that the root just moved in is tested too: -0.5, 0.3, 2
            // becomes 2, 0.3, then 0.3 alone.
            roots[i] = roots[count - 1];
            --count;
        } else {
            ++i;
        }
    }
    std::sort(roots, roots + count);
    return count;
}

// Expands x(s) into a*s^3 + b*s^2 + c*s + x0. The constant term is left out because Find folds the
// sought x into it. Evenly spaced values 0, 1, 2, 3 give a = 0, b = 0, c = 3, so x = 1.5 is solved
// as a linear equation with s = 0.5.
BezierTimeCurve::BezierTimeCurve(double x0_, double x1, double x2, double x3_)
    : x0(x0_), x3(x3_), a(-x0_ + 3.0 * x1 - 3.0 * x2 + x3_), b(3.0 * x0_ - 6.0 * x1 + 3.0 * x2),
      c(-3.0 * x0_ + 3.0 * x1)
{
}

void BezierTimeCurve::Find(double x, double& s) const
{
    // Both ends are answered without solving, so they give exactly 0 and 1. If the ends coincide,
    // the start wins.
    if (FloatingPointCompare(x, x0) == 0) {
        s = 0.0;
        return;
    }
    if (FloatingPointCompare(x, x3) == 0) {
        s = 1.0;
        return;
    }
    double roots[3] = {0.0, 0.0, 0.0};
    const int count = CullRoots(CubicRoots(a, b, c, x0 - x, roots), roots);
    // Where the curve passes x more than once, the smallest parameter is taken; with no root in
    // range the answer is 0.
    s = count > 0 ? roots[0] : 0.0;
}

// The y values play no part in the lookup, and the result is true even when Find fell back to 0.
bool FindBezierTimeAlongSpline(double x, double x0, double, double x1, double, double x2, double, double x3,
                               double, double& s)
{
    BezierTimeCurve(x0, x1, x2, x3).Find(x, s);
    return true;
}

// De Casteljau split: three rounds of interpolation give the new point and the four handles that
// keep both halves on the original curve. On false the outputs are left untouched.
bool CalculatePointInSpline(const PropertyCurvePoint& p0, const PropertyCurvePoint& p1,
                            const PropertyCurvePoint& p2, const PropertyCurvePoint& p3, double s,
                            PropertyCurvePoint& newPrevious, PropertyCurvePoint& newPoint,
                            PropertyCurvePoint& newNext, PropertyCurvePoint& p0Next, PropertyCurvePoint& p3Previous)
{
    if (std::isnan(s) || FloatingPointSign(s) < 0)
        return false;
    // All four times must share one scale before they are interpolated together.
    const std::uint64_t scale = p0.time.GetScale();
    if (p1.time.GetScale() != scale || p2.time.GetScale() != scale || p3.time.GetScale() != scale)
        return false;
    // A split at either end would leave one half with no extent, so it is refused.
    if (FloatingPointSign(s) == 0 || FloatingPointCompare(s, 1.0) == 0)
        return false;
    const PropertyCurvePoint q0 = LerpPoint(p0, p1, s);
    const PropertyCurvePoint q1 = LerpPoint(p1, p2, s);
    const PropertyCurvePoint q2 = LerpPoint(p2, p3, s);
    const PropertyCurvePoint r0 = LerpPoint(q0, q1, s);
    const PropertyCurvePoint r1 = LerpPoint(q1, q2, s);
    // The inputs are not read after this point, so an output may be the same object as an input.
    newPrevious = r0;
    newPoint = LerpPoint(r0, r1, s);
    newNext = r1;
    p0Next = q0;
    p3Previous = q2;
    return true;
}

// Evaluates only y; the x ends serve just to require that the segment runs forward by more than
// the tolerance. The value returned lies 0.000001 above the interpolated one, so s = 0 gives y0 +
// 0.000001.
bool CalculatePointInSpline(double s, double x0, double y0, double, double y1, double, double y2, double x3,
                            double y3, double& y)
{
    if (std::isnan(s) || FloatingPointSign(s) < 0 || FloatingPointCompare(s, 1.0) > 0)
        return false;
    if (!(FloatingPointCompare(x3, x0) > 0))
        return false;
    const double q0 = Lerp(y0, y1, s), q1 = Lerp(y1, y2, s), q2 = Lerp(y2, y3, s);
    const double r0 = Lerp(q0, q1, s), r1 = Lerp(q1, q2, s);
    y = Lerp(r0, r1, s) + 0.000001;
    return true;
}

bool CalculateSplineLength(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                           double y3, double& length)
{
    const double p[4][2] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
    length = ChordLength(p);
    return true;
}

bool CalculateSplineLength(double x0, double y0, double z0, double x1, double y1, double z1, double x2,
                           double y2, double z2, double x3, double y3, double z3, double& length)
{
    const double p[4][3] = {{x0, y0, z0}, {x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}};
    length = ChordLength(p);
    return true;
}

// Inverse lookup in a table of cumulative distances, which must not decrease. With parameters 0,
// 0.5, 1 and distances 0, 10, 30, a distance of 20 falls halfway between the last two entries and
// gives 0.75.
double FindTimeForDistanceInChordedApproximation(double distance, const std::vector<double>& parameters,
                                                 const std::vector<double>& distances)
{
    // The empty check must come before the call to back() below.
    if (FloatingPointSign(distance) < 0 || parameters.empty() || parameters.size() != distances.size())
        return 0.0;
    if (FloatingPointCompare(distance, distances.back()) > 0)
        return 1.0;
    if (FloatingPointSign(distance) == 0)
        return 0.0;
    for (std::size_t i = 0; i < distances.size(); ++i) {
        if (FloatingPointCompare(distances[i], distance) < 0)
            continue;
        // A table whose first distance already reaches the one sought has no
        // entry before it: the first parameter answers.
        if (i == 0)
            return parameters[0];
        const double span = distances[i] - distances[i - 1];
        // Two equal distances would divide by zero; the later parameter answers.
        if (span == 0.0)
            return parameters[i];
        return parameters[i - 1] +
               (distance - distances[i - 1]) * (parameters[i] - parameters[i - 1]) / span;
    }
    return 1.0;
}

bool IsValidNumberOfCubicBezierPoints(unsigned int count)
{
    // Four points make the first segment and each further one adds three: 4, 7, 10. The lower
    // bound must be tested first, since 0 - 4 wraps to 4294967292, a multiple of 3.
    return count >= 4 && (count - 4) % 3 == 0;
}

namespace {
bool IsValidCurvePointList(const std::vector<double>& points)
{
    // The size limit keeps the cast from dropping high bits and accepting a wrong count.
    return points.size() % 2 == 0 && points.size() / 2 <= 0xFFFFFFFFu &&
           IsValidNumberOfCubicBezierPoints(static_cast<unsigned int>(points.size() / 2));
}
} // namespace

bool ScaleCurvePointYValues(std::vector<double>& points, std::vector<double>& copy, double factor)
{
    // The copy holds the unscaled list even when the check below fails; points itself changes only
    // on success.
    copy = points;
    if (!IsValidCurvePointList(points))
        return false;
    for (std::size_t i = 1; i < points.size(); i += 2)
        points[i] *= factor;
    return true;
}

// Shifts x so the smallest is 0, then raises and, if needed, squeezes y into the range. With
// limits 0 and 100, y values from -50 to 150 are first raised to 0..200 and then halved, so an
// original 50 ends at 50. On false, result is a plain copy of points.
bool RescaleCurvePointData(const std::vector<double>& points, std::vector<double>& result, double minimum,
                           double maximum, bool)
{
    result = points;
    if (!IsValidCurvePointList(points) || !(minimum < maximum))
        return false;
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        minX = std::min(minX, points[i]);
        maxX = std::max(maxX, points[i]);
        minY = std::min(minY, points[i + 1]);
        maxY = std::max(maxY, points[i + 1]);
    }
    double base = minY;
    if (minY < minimum) {
        const double raise = minimum - minY;
        for (std::size_t i = 1; i < result.size(); i += 2)
            result[i] += raise;
        maxY += raise;
        base = minimum;
    }
    // Kept apart from base, which may be moved to the minimum below while the values are still
    // measured from here.
    const double low = base; // the smallest y of result
    if (minX != 0.0)
        for (std::size_t i = 0; i < result.size(); i += 2)
            result[i] -= minX;
    // A curve reaching above the maximum is squeezed toward its base so that its
    // largest value lands on the maximum. The ratio is taken over the curve's own
    // span, so it is never negative: a curve lying wholly above the range is
    // anchored at the minimum instead, and a flat one is moved onto the maximum.
    if (maxY > maximum) {
        if (base >= maximum)
            base = minimum;
        const double span = maxY - low;
        for (std::size_t i = 1; i < result.size(); i += 2)
            result[i] = span > 0.0 ? base + (result[i] - low) * ((maximum - base) / span) : maximum;
    }
    return true;
}

} // namespace AnimationCore::Utilities
