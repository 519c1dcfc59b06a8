/*
 * Finds the point and direction at a given distance along a chain of quadratic curves. The
 * constructor measures each curve by numeric integration; MoveTo uses those lengths to pick the
 * curve, and Place turns the distance left within it into a curve parameter and a rounded point.
 * CurAngle works from the index and parameter that the last move left behind, so it is asked after
 * MoveTo. The current index and the distance at which that curve starts must change together.
 */
#include "playerengine/PathPreciseMover.h"

#include <algorithm>
#include <cmath>

namespace {

struct QPoint {
    double x, y;
};

struct Quad {
    QPoint p0, p1, p2;
    bool line;

    QPoint At(double t) const
    {
        const double s = 1.0 - t;
        if (line)
            return {p0.x + (p2.x - p0.x) * t, p0.y + (p2.y - p0.y) * t};
        return {s * s * p0.x + 2 * s * t * p1.x + t * t * p2.x, s * s * p0.y + 2 * s * t * p1.y + t * t * p2.y};
    }
    // The length of this vector is the speed that LengthBetween integrates. A line's is constant,
    // and its control point is ignored here as in At.
    QPoint Deriv(double t) const
    {
        if (line)
            return {p2.x - p0.x, p2.y - p0.y};
        const double s = 1.0 - t;
        return {2 * (s * (p1.x - p0.x) + t * (p2.x - p1.x)), 2 * (s * (p1.y - p0.y) + t * (p2.y - p1.y))};
    }
};

Quad ToQuad(const CURVE& c)
{
    return {{static_cast<double>(c.anchor1.x), static_cast<double>(c.anchor1.y)},
            {static_cast<double>(c.control.x), static_cast<double>(c.control.y)},
            {static_cast<double>(c.anchor2.x), static_cast<double>(c.anchor2.y)},
            c.isLine != 0};
}

// Length of the curve from parameter a to b: 8-point Gauss-Legendre
// quadrature of the speed on two halves (exact for lines).
double LengthBetween(const Quad& q, double a, double b)
{
    if (q.line)
        return std::hypot(q.p2.x - q.p0.x, q.p2.y - q.p0.y) * (b - a);
    // The nodes lie symmetrically about the middle of the interval, so four of them, each used on
    // both sides, make the eight points. The factor rad scales the standard interval of -1 to 1 to
    // the half being measured.
    static const double nodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    static const double weights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    double sum = 0;
    for (int half = 0; half < 2; ++half) {
        const double lo = a + half * (b - a) / 2, hi = a + (half + 1) * (b - a) / 2;
        const double mid = 0.5 * (lo + hi), rad = 0.5 * (hi - lo);
        for (int i = 0; i < 4; ++i) {
            const QPoint d1 = q.Deriv(mid - rad * nodes[i]);
            const QPoint d2 = q.Deriv(mid + rad * nodes[i]);
            sum += weights[i] * rad * (std::hypot(d1.x, d1.y) + std::hypot(d2.x, d2.y));
        }
    }
    return sum;
}

// Halves round away from zero and NaN gives 0. The clamp works on the 64-bit result, before it is
// narrowed.
SCOORD Round(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<SCOORD>(std::clamp(std::llround(v), static_cast<long long>(INT32_MIN),
                                          static_cast<long long>(INT32_MAX)));
}

SFIXED AngleOf(double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return 0;
    SFIXED a = Round(std::atan2(dy, dx) * 180.0 / 3.14159265358979323846 * 65536.0);
    // atan2 gives -180 degrees for a dy of -0 with a negative dx; folding it to 180 (0xB40000 in
    // 16.16) leaves one value for that direction.
    if (a <= -0xB40000)
        a = 0xB40000;
    return a;
}

} // namespace

CPathPreciseMover::CPathPreciseMover(const CURVE* curves, int count, const SPOINT& start)
    : m_point(start)
{
    if (curves && count > 0) {
        m_curves.assign(curves, curves + count);
        m_lengths.reserve(m_curves.size());
        for (const CURVE& c : m_curves) {
            m_lengths.push_back(LengthBetween(ToQuad(c), 0.0, 1.0));
            m_total += m_lengths.back();
        }
        m_point = m_curves.front().anchor1;
    }
}

void CPathPreciseMover::MoveTo(int distance, bool mayMoveBack)
{
    if (m_curves.empty()) {
        m_done = true;
        return;
    }
    const double d = distance;
    // With lengths 100 and 50, MoveTo(120) leaves curve 1 starting at 100. MoveTo(80, true) then
    // walks again from curve 0, while MoveTo(80, false) stays on curve 1 and Place holds it at
    // that curve's start.
    if (mayMoveBack && d <= m_curveStart && m_index > 0) {
        m_index = 0;
        m_curveStart = 0;
    }
    // Forward, curve by curve, while the distance lies past the current one.
    while (m_index + 1 < static_cast<int>(m_curves.size()) && d > m_curveStart + m_lengths[m_index]) {
        m_curveStart += m_lengths[m_index];
        ++m_index;
    }
    // Past the loop this can hold only on the last curve. The test is strict, so a distance equal
    // to the total length is at the end but not done.
    m_done = d > m_curveStart + m_lengths[m_index];
    Place(d - m_curveStart);
}

// Needs at least one curve, which MoveTo checks first. Distances outside the curve are held at its
// ends, and a curve of no length stays at parameter 0, which also avoids dividing by zero.
void CPathPreciseMover::Place(double within)
{
    const Quad q = ToQuad(m_curves[m_index]);
    const double length = m_lengths[m_index];
    double t;
    if (within <= 0 || length <= 0) {
        t = 0;
    } else if (within >= length) {
        t = 1;
    } else if (q.line) {
        t = within / length;
    } else {
        // The length from the start never shrinks as the parameter grows, so bisection closes in
        // on the wanted distance; 40 halvings leave an interval of 2^-40.
        double lo = 0, hi = 1;
        for (int i = 0; i < 40; ++i) {
            const double mid = 0.5 * (lo + hi);
            if (LengthBetween(q, 0.0, mid) < within)
                lo = mid;
            else
                hi = mid;
        }
        t = 0.5 * (lo + hi);
    }
    m_t = t;
    const QPoint p = q.At(t);
    m_point = SPOINT{Round(p.x), Round(p.y)};
}

SFIXED CPathPreciseMover::CurAngle() const
{
    if (m_curves.empty())
        return 0;
    const Quad q = ToQuad(m_curves[m_index]);
    const double travelled = LengthBetween(q, 0.0, m_t);
    const double remaining = m_lengths[m_index] - travelled;
    // Both parts must be short: halfway along a 12-unit curve they are 6 and 6, giving 0, but with
    // 10 travelled and 2 left the direction is still worked out.
    if (travelled <= 7.0 && remaining <= 7.0)
        return 0;
    // The two parts of a split quadratic share their tangent at the split;
    // the longer part gives the steadier direction of its own handles.
    const QPoint at = q.At(m_t);
    if (q.line)
        return AngleOf(q.p2.x - q.p0.x, q.p2.y - q.p0.y);
    // Near either end of the curve the shorter part's handle shrinks towards nothing, and at
    // parameter 0 the first part's is the zero vector, which has no direction.
    if (travelled >= remaining) {
        // End of the first part: from its control point to the split point.
        const QPoint c{q.p0.x + (q.p1.x - q.p0.x) * m_t, q.p0.y + (q.p1.y - q.p0.y) * m_t};
        return AngleOf(at.x - c.x, at.y - c.y);
    }
    const QPoint c{q.p1.x + (q.p2.x - q.p1.x) * m_t, q.p1.y + (q.p2.y - q.p1.y) * m_t};
    return AngleOf(c.x - at.x, c.y - at.y);
}
