#include "Geometry/Curve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct CvPoint {
    double x;
    double y;
};

CvPoint operator+(CvPoint a, CvPoint b) { return {a.x + b.x, a.y + b.y}; }
CvPoint operator-(CvPoint a, CvPoint b) { return {a.x - b.x, a.y - b.y}; }
CvPoint operator*(double s, CvPoint a) { return {s * a.x, s * a.y}; }
double CvDot(CvPoint a, CvPoint b) { return a.x * b.x + a.y * b.y; }
double CvCross(CvPoint a, CvPoint b) { return a.x * b.y - a.y * b.x; }
double CvLength(CvPoint a) { return std::sqrt(CvDot(a, a)); }

CvPoint CvToD(const SPOINT& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// A quadratic curve in doubles; a straight curve has its control point on
// the midpoint of its anchors.
struct CvQuad {
    CvPoint p0, p1, p2;

    CvPoint At(double t) const
    {
        double s = 1.0 - t;
        return s * s * p0 + 2.0 * s * t * p1 + t * t * p2;
    }
    CvPoint Deriv(double t) const { return 2.0 * ((1.0 - t) * (p1 - p0) + t * (p2 - p1)); }
    CvPoint Second() const { return 2.0 * (p0 - 2.0 * p1 + p2); }
    void Split(double t, CvQuad* a, CvQuad* b) const
    {
        CvPoint q0 = p0 + t * (p1 - p0);
        CvPoint q1 = p1 + t * (p2 - p1);
        CvPoint m = q0 + t * (q1 - q0);
        *a = {p0, q0, m};
        *b = {m, q1, p2};
    }
    // The search calls this for every pair of parts it meets: plain
    // comparisons, no calls.
    void Box(double* xmin, double* xmax, double* ymin, double* ymax) const
    {
        const double lx = p0.x < p1.x ? p0.x : p1.x, hx = p0.x < p1.x ? p1.x : p0.x;
        const double ly = p0.y < p1.y ? p0.y : p1.y, hy = p0.y < p1.y ? p1.y : p0.y;
        *xmin = p2.x < lx ? p2.x : lx;
        *xmax = hx < p2.x ? p2.x : hx;
        *ymin = p2.y < ly ? p2.y : ly;
        *ymax = hy < p2.y ? p2.y : hy;
    }
};

CvQuad CvToD(const CURVE& c)
{
    CvQuad q{CvToD(c.anchor1), CvToD(c.control), CvToD(c.anchor2)};
    if (c.isLine)
        q.p1 = 0.5 * (q.p0 + q.p2);
    return q;
}

int64_t CvLerp(int64_t a, int64_t b, SFIXED t)
{
    return a + (((b - a) * t + 0x8000) >> 16);
}

SCOORD CvClamp(double v)
{
    double r = std::round(v);
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<SCOORD>(r);
}

SCOORD CvClamp(int64_t v)
{
    return static_cast<SCOORD>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

SFIXED CvFixedT(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return static_cast<SFIXED>(std::lround(t * 65536.0));
}

SFIXED CvAngle(double dx, double dy)
{
    if (dx == 0.0 && dy == 0.0)
        return 0;
    SFIXED a = CvClamp(std::atan2(dy, dx) * 180.0 / 3.14159265358979323846 * 65536.0);
    return a <= -0xb40000 ? 0xb40000 : a;
}

SPOINT CvToS(CvPoint p)
{
    return {CvClamp(p.x), CvClamp(p.y)};
}

// True when the curve is straight: flagged, or its control point lies on the
// chord between its anchors.
bool CvIsStraight(const CURVE& c)
{
    if (c.isLine)
        return true;
    int64_t ax = static_cast<int64_t>(c.control.x) - c.anchor1.x;
    int64_t ay = static_cast<int64_t>(c.control.y) - c.anchor1.y;
    int64_t bx = static_cast<int64_t>(c.anchor2.x) - c.anchor1.x;
    int64_t by = static_cast<int64_t>(c.anchor2.y) - c.anchor1.y;
    __int128 cross = static_cast<__int128>(ax) * by - static_cast<__int128>(ay) * bx;
    if (cross != 0)
        return false;
    __int128 dot = static_cast<__int128>(ax) * bx + static_cast<__int128>(ay) * by;
    __int128 len2 = static_cast<__int128>(bx) * bx + static_cast<__int128>(by) * by;
    return dot >= 0 && dot <= len2;
}

// Parameter of the point of q nearest to p (double search): the ends and
// every root of the derivative of the squared distance, found by sign
// changes over fixed steps and bisection.
double CvNearestT(const CvQuad& q, CvPoint p)
{
    auto g = [&](double t) { return CvDot(q.At(t) - p, q.Deriv(t)); };
    double bestT = 0.0;
    double best = CvDot(q.p0 - p, q.p0 - p);
    auto consider = [&](double t) {
        CvPoint d = q.At(t) - p;
        double dd = CvDot(d, d);
        if (dd < best) {
            best = dd;
            bestT = t;
        }
    };
    consider(1.0);
    const int steps = 64;
    double prevT = 0.0;
    double prev = g(0.0);
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        double cur = g(t);
        if (prev < 0.0 && cur >= 0.0) {
            double lo = prevT, hi = t;
            for (int k = 0; k < 60; ++k) {
                double mid = 0.5 * (lo + hi);
                if (g(mid) < 0.0)
                    lo = mid;
                else
                    hi = mid;
            }
            consider(0.5 * (lo + hi));
        }
        prevT = t;
        prev = cur;
    }
    return bestT;
}

} // namespace

// ---------------------------------------------------------------------------
// Building and moving curves.

void CurveSet(const SPOINT* anchor1, const SPOINT* control, const SPOINT* anchor2, CURVE* out)
{
    CURVE c{};
    c.anchor1 = *anchor1;
    c.control = *control;
    c.anchor2 = *anchor2;
    *out = c;
}

void CurveSetLine(const SPOINT* anchor1, const SPOINT* anchor2, CURVE* out)
{
    CURVE c{};
    c.anchor1 = *anchor1;
    c.anchor2 = *anchor2;
    PointAverage(anchor1, anchor2, &c.control);
    c.isLine = 1;
    *out = c;
}

bool CurveEqual(const CURVE* a, const CURVE* b)
{
    return a->anchor1 == b->anchor1 && a->control == b->control && a->anchor2 == b->anchor2
        && (a->isLine != 0) == (b->isLine != 0);
}

void CurveReverse(CURVE* c)
{
    std::swap(c->anchor1, c->anchor2);
}

void CurveReverse(const CURVE* c, CURVE* out)
{
    CURVE r = *c;
    CurveReverse(&r);
    *out = r;
}

void CurveShift(CURVE* c, int n)
{
    PointShift(&c->anchor1, n);
    PointShift(&c->control, n);
    PointShift(&c->anchor2, n);
}

void CurveShift(const CURVE* c, int n, CURVE* out)
{
    CURVE r = *c;
    CurveShift(&r, n);
    *out = r;
}

void CurveTransform(CURVE* c, const MATRIX* m)
{
    MatrixTransformPoint(m, &c->anchor1, &c->anchor1);
    MatrixTransformPoint(m, &c->anchor2, &c->anchor2);
    if (c->isLine)
        PointAverage(&c->anchor1, &c->anchor2, &c->control);
    else
        MatrixTransformPoint(m, &c->control, &c->control);
}

// ---------------------------------------------------------------------------
// Measuring.

namespace {

// RectSetPoint and RectUnionPoint in line: bounds are taken for every edge
// a merge passes.
inline void CvSetPoint(const SPOINT& p, SRECT* r)
{
    r->xmin = r->xmax = p.x;
    r->ymin = r->ymax = p.y;
}

inline void CvUnionPoint(const SPOINT& p, SRECT* r)
{
    if (r->xmin == rectEmptyValue) {
        CvSetPoint(p, r);
        return;
    }
    r->xmin = std::min(r->xmin, p.x);
    r->xmax = std::max(r->xmax, p.x);
    r->ymin = std::min(r->ymin, p.y);
    r->ymax = std::max(r->ymax, p.y);
}

} // namespace

void CurveBounds(const CURVE* c, SRECT* out)
{
    CvSetPoint(c->anchor1, out);
    CvUnionPoint(c->anchor2, out);
    CvUnionPoint(c->control, out);
}

void CurveTightBounds(const CURVE* c, SRECT* out)
{
    CvSetPoint(c->anchor1, out);
    CvUnionPoint(c->anchor2, out);
    if (c->isLine)
        return;
    // Along each axis the curve turns inside its span only when the control
    // value lies outside the anchors' values; the turning value is then
    // (p0 * p2 - p1 * p1) / (p0 - 2 * p1 + p2), rounded outwards.
    auto extend = [](int64_t p0, int64_t p1, int64_t p2, SCOORD* lo, SCOORD* hi) {
        if (p1 >= *lo && p1 <= *hi)
            return;
        __int128 num = static_cast<__int128>(p0) * p2 - static_cast<__int128>(p1) * p1;
        __int128 den = p0 - 2 * p1 + p2;
        if (den == 0) {
            // Only a rectangle that did not take the anchors (an anchor on
            // the empty rectangle's marker) gets here: the control point
            // still bounds the curve.
            if (p1 > *hi)
                *hi = CvClamp(p1);
            else
                *lo = CvClamp(p1);
            return;
        }
        if (den < 0) {
            num = -num;
            den = -den;
        }
        __int128 fl = num / den;
        if (num % den != 0 && num < 0)
            --fl;   // floor
        __int128 ce = fl + ((num % den != 0) ? 1 : 0);
        if (p1 > *hi)
            *hi = CvClamp(static_cast<int64_t>(std::min<__int128>(ce, p1)));
        else
            *lo = CvClamp(static_cast<int64_t>(std::max<__int128>(fl, p1)));
    };
    extend(c->anchor1.x, c->control.x, c->anchor2.x, &out->xmin, &out->xmax);
    extend(c->anchor1.y, c->control.y, c->anchor2.y, &out->ymin, &out->ymax);
}

SCOORD CurveLength(const CURVE* c)
{
    if (CvIsStraight(*c))
        return PointDistance(&c->anchor1, &c->anchor2);
    // Closed form of the arc length of a quadratic.
    CvQuad q = CvToD(*c);
    CvPoint a = q.p0 - 2.0 * q.p1 + q.p2;
    CvPoint b = 2.0 * (q.p1 - q.p0);
    double A = 4.0 * CvDot(a, a);
    double B = 4.0 * CvDot(a, b);
    double C = CvDot(b, b);
    if (A < 1e-12)
        return CvClamp(std::sqrt(C));
    double sabc = 2.0 * std::sqrt(A + B + C);
    double a2 = std::sqrt(A);
    double a32 = 2.0 * A * a2;
    double c2 = 2.0 * std::sqrt(C);
    double ba = B / a2;
    double logArg = (2.0 * a2 + ba + sabc) / (ba + c2);
    double len;
    if (!(logArg > 0.0) || !std::isfinite(logArg)) {
        // The control point lies behind an anchor on the chord line: sum the legs numerically.
        len = 0.0;
        CvPoint prev = q.p0;
        for (int i = 1; i <= 256; ++i) {
            CvPoint cur = q.At(i / 256.0);
            len += CvLength(cur - prev);
            prev = cur;
        }
    } else {
        len = (a32 * sabc + a2 * B * (sabc - c2) + (4.0 * C * A - B * B) * std::log(logArg)) / (4.0 * a32);
    }
    return CvClamp(len);
}

SFIXED CurveFindLength(const CURVE* c, SCOORD length)
{
    if (length <= 0)
        return 0;
    const CvQuad q = CvToD(*c);
    // Length from 0 to t by 8-point Gauss-Legendre quadrature of the speed,
    // on two halves of [0, t].
    static const double nodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    static const double weights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    auto lengthTo = [&](double t) {
        double sum = 0.0;
        for (int half = 0; half < 2; ++half) {
            double a = half * t / 2.0, b = (half + 1) * t / 2.0;
            double mid = 0.5 * (a + b), rad = 0.5 * (b - a);
            for (int i = 0; i < 4; ++i) {
                sum += weights[i] * rad * CvLength(q.Deriv(mid - rad * nodes[i]));
                sum += weights[i] * rad * CvLength(q.Deriv(mid + rad * nodes[i]));
            }
        }
        return sum;
    };
    if (lengthTo(1.0) <= length)
        return 0x10000;
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 40; ++i) {
        double mid = 0.5 * (lo + hi);
        if (lengthTo(mid) < length)
            lo = mid;
        else
            hi = mid;
    }
    return CvFixedT(0.5 * (lo + hi));
}

void CurveCalcPoint(const CURVE* c, SFIXED t, SPOINT* out)
{
    // The exact value of the curve at t, rounded once (halves up).
    const __int128 tt = t, ss = 0x10000 - static_cast<__int128>(t);
    auto eval = [&](int64_t p0, int64_t p1, int64_t p2) -> SCOORD {
        __int128 num = p0 * ss * ss + 2 * p1 * ss * tt + p2 * tt * tt;
        __int128 v = (num + (static_cast<__int128>(1) << 31)) >> 32;
        return CvClamp(static_cast<int64_t>(std::clamp<__int128>(v, INT32_MIN, INT32_MAX)));
    };
    if (c->isLine) {
        out->x = CvClamp(CvLerp(c->anchor1.x, c->anchor2.x, t));
        out->y = CvClamp(CvLerp(c->anchor1.y, c->anchor2.y, t));
        return;
    }
    SPOINT r{eval(c->anchor1.x, c->control.x, c->anchor2.x), eval(c->anchor1.y, c->control.y, c->anchor2.y)};
    *out = r;
}

void CurveDivide(const CURVE* c, SFIXED t, CURVE* first, CURVE* second)
{
    const CURVE src = *c;
    SPOINT a{CvClamp(CvLerp(src.anchor1.x, src.control.x, t)), CvClamp(CvLerp(src.anchor1.y, src.control.y, t))};
    SPOINT b{CvClamp(CvLerp(src.control.x, src.anchor2.x, t)), CvClamp(CvLerp(src.control.y, src.anchor2.y, t))};
    SPOINT m;
    CurveCalcPoint(&src, t, &m);
    CURVE f = src, s = src;
    f.anchor2 = m;
    s.anchor1 = m;
    if (src.isLine) {
        PointAverage(&f.anchor1, &f.anchor2, &f.control);
        PointAverage(&s.anchor1, &s.anchor2, &s.control);
    } else {
        f.control = a;
        s.control = b;
    }
    *first = f;
    *second = s;
}

SFIXED CurveNearestPoint(const CURVE* c, const SPOINT* p, SCOORD max, SPOINT* out)
{
    SFIXED t = CvFixedT(CvNearestT(CvToD(*c), CvToD(*p)));
    SPOINT at;
    CurveCalcPoint(c, t, &at);
    if (out)
        *out = at;
    return PointDistance(p, &at) > max ? -1 : t;
}

SFIXED CurveTangentAngle(const CURVE* c, SFIXED t)
{
    // 2 * ((1 - t)(p1 - p0) + t(p2 - p1)), exact in 64 bits (scaled by 2^16).
    int64_t s = 0x10000 - static_cast<int64_t>(t);
    int64_t dx = (static_cast<int64_t>(c->control.x) - c->anchor1.x) * s + (static_cast<int64_t>(c->anchor2.x) - c->control.x) * t;
    int64_t dy = (static_cast<int64_t>(c->control.y) - c->anchor1.y) * s + (static_cast<int64_t>(c->anchor2.y) - c->control.y) * t;
    if (c->isLine || (dx == 0 && dy == 0)) {
        dx = static_cast<int64_t>(c->anchor2.x) - c->anchor1.x;
        dy = static_cast<int64_t>(c->anchor2.y) - c->anchor1.y;
    }
    return CvAngle(static_cast<double>(dx), static_cast<double>(dy));
}

// ---------------------------------------------------------------------------
// Crossings.

namespace {

struct CvSect {
    double s;
    double u;
    double err;
};

// At most the four ends of an overlap, without taking memory: the merge
// tests straight curves against each other millions of times.
struct CvSectFew {
    CvSect v[4];
    int n = 0;
    void push_back(const CvSect& c) { v[n++] = c; }
};

// Exact crossing of two straight curves.
template <typename Out>
void CvLineLineSects(const CURVE& a, const CURVE& b, Out* out)
{
    int64_t px = a.anchor1.x, py = a.anchor1.y;
    int64_t rx = static_cast<int64_t>(a.anchor2.x) - px, ry = static_cast<int64_t>(a.anchor2.y) - py;
    int64_t qx = b.anchor1.x, qy = b.anchor1.y;
    int64_t sx = static_cast<int64_t>(b.anchor2.x) - qx, sy = static_cast<int64_t>(b.anchor2.y) - qy;
    __int128 denom = static_cast<__int128>(rx) * sy - static_cast<__int128>(ry) * sx;
    int64_t wx = qx - px, wy = qy - py;
    __int128 nA = static_cast<__int128>(wx) * sy - static_cast<__int128>(wy) * sx;
    __int128 nB = static_cast<__int128>(wx) * ry - static_cast<__int128>(wy) * rx;
    if (denom != 0) {
        if (denom < 0) {
            denom = -denom;
            nA = -nA;
            nB = -nB;
        }
        if (nA < 0 || nA > denom || nB < 0 || nB > denom)
            return;
        out->push_back({static_cast<double>(nA) / static_cast<double>(denom),
                        static_cast<double>(nB) / static_cast<double>(denom), 0.0});
        return;
    }
    if (nA != 0)
        return;   // parallel, apart
    // Collinear: the ends of the overlap.
    __int128 rr = static_cast<__int128>(rx) * rx + static_cast<__int128>(ry) * ry;
    __int128 ss = static_cast<__int128>(sx) * sx + static_cast<__int128>(sy) * sy;
    auto onA = [&](int64_t x, int64_t y, double* t) {
        if (rr == 0)
            return x == px && y == py ? (*t = 0.0, true) : false;
        __int128 d = static_cast<__int128>(x - px) * rx + static_cast<__int128>(y - py) * ry;
        if (d < 0 || d > rr)
            return false;
        *t = static_cast<double>(d) / static_cast<double>(rr);
        return true;
    };
    auto onB = [&](int64_t x, int64_t y, double* t) {
        if (ss == 0)
            return x == qx && y == qy ? (*t = 0.0, true) : false;
        __int128 d = static_cast<__int128>(x - qx) * sx + static_cast<__int128>(y - qy) * sy;
        if (d < 0 || d > ss)
            return false;
        *t = static_cast<double>(d) / static_cast<double>(ss);
        return true;
    };
    double t1, t2;
    if (onA(qx, qy, &t1))
        out->push_back({t1, 0.0, 0.0});
    if (onA(qx + sx, qy + sy, &t1))
        out->push_back({t1, 1.0, 0.0});
    if (onB(px, py, &t2))
        out->push_back({0.0, t2, 0.0});
    if (onB(px + rx, py + ry, &t2))
        out->push_back({1.0, t2, 0.0});
}

struct CvSectSearch {
    double leaf;              // box size at which the search stops
    long budget;              // pairs left to examine (bounds overlapping curves)
    std::vector<CvSect> found;

    void Run(const CvQuad& a, double s0, double s1, const CvQuad& b, double u0, double u1, int depth)
    {
        if (--budget < 0)
            return;
        double ax0, ax1, ay0, ay1, bx0, bx1, by0, by1;
        a.Box(&ax0, &ax1, &ay0, &ay1);
        b.Box(&bx0, &bx1, &by0, &by1);
        if (ax0 > bx1 || bx0 > ax1 || ay0 > by1 || by0 > ay1)
            return;
        double sizeA = std::max(ax1 - ax0, ay1 - ay0);
        double sizeB = std::max(bx1 - bx0, by1 - by0);
        if ((sizeA <= leaf && sizeB <= leaf) || depth >= 48) {
            found.push_back({0.5 * (s0 + s1), 0.5 * (u0 + u1), -1.0});
            return;
        }
        double sm = 0.5 * (s0 + s1), um = 0.5 * (u0 + u1);
        if (sizeA > leaf && sizeB > leaf) {
            CvQuad a1, a2, b1, b2;
            a.Split(0.5, &a1, &a2);
            b.Split(0.5, &b1, &b2);
            Run(a1, s0, sm, b1, u0, um, depth + 1);
            Run(a1, s0, sm, b2, um, u1, depth + 1);
            Run(a2, sm, s1, b1, u0, um, depth + 1);
            Run(a2, sm, s1, b2, um, u1, depth + 1);
        } else if (sizeA > leaf) {
            CvQuad a1, a2;
            a.Split(0.5, &a1, &a2);
            Run(a1, s0, sm, b, u0, u1, depth + 1);
            Run(a2, sm, s1, b, u0, u1, depth + 1);
        } else {
            CvQuad b1, b2;
            b.Split(0.5, &b1, &b2);
            Run(a, s0, s1, b1, u0, um, depth + 1);
            Run(a, s0, s1, b2, um, u1, depth + 1);
        }
    }
};

// Newton steps on A(s) - B(u) = 0 from a candidate; keeps the candidate when
// the steps do not come closer. A step that would leave a span stops at its
// end, and the steps go on along the other curve alone: two curves that leave
// a shared anchor at a small angle lie within the search's precision of each
// other for a stretch, and the candidates there belong to that anchor, which
// lies just outside where the plain steps would take them.
void CvRefine(const CvQuad& a, const CvQuad& b, CvSect* c)
{
    double s = c->s, u = c->u;
    bool endS = false, endU = false;
    for (int i = 0; i < 12 && !(endS && endU); ++i) {
        CvPoint f = a.At(s) - b.At(u);
        CvPoint da = a.Deriv(s);
        CvPoint db = b.Deriv(u);
        double ds = 0, du = 0;
        if (endS || endU) {
            // Nearest point of one curve to a fixed point of the other.
            const CvPoint d = endS ? db : da;
            const double dd = CvDot(d, d);
            if (dd < 1e-12)
                break;
            (endS ? du : ds) = (endS ? 1.0 : -1.0) * CvDot(f, d) / dd;
        } else {
            double det = -da.x * db.y + da.y * db.x;   // Jacobian [da, -db]
            if (std::fabs(det) < 1e-12)
                break;
            ds = (-f.x * -db.y - -f.y * -db.x) / det;
            du = (da.x * -f.y - da.y * -f.x) / det;
        }
        double ns = s + ds, nu = u + du;
        if (ns < -1e-9 || ns > 1 + 1e-9)
            endS = true;
        if (nu < -1e-9 || nu > 1 + 1e-9)
            endU = true;
        s = std::clamp(ns, 0.0, 1.0);
        u = std::clamp(nu, 0.0, 1.0);
        if (std::fabs(ds) < 1e-12 && std::fabs(du) < 1e-12)
            break;
    }
    CvPoint f0 = a.At(c->s) - b.At(c->u);
    CvPoint f1 = a.At(s) - b.At(u);
    if (CvDot(f1, f1) <= CvDot(f0, f0)) {
        c->s = s;
        c->u = u;
        c->err = CvLength(f1);
    } else {
        c->err = CvLength(f0);
    }
}


bool CvSectAlongA(const CvSect& x, const CvSect& y)
{
    return x.s < y.s || (x.s == y.s && x.u < y.u);
}

// n / d rounded to the nearest integer, halves upwards (d > 0).
int64_t CvRoundDiv(__int128 n, __int128 d)
{
    __int128 q = (2 * n + d) / (2 * d);
    if ((2 * n + d) % (2 * d) < 0)
        --q;   // towards minus infinity
    return static_cast<int64_t>(q);
}

// The point where the chords of a and b cross, exactly, rounded to the
// nearest unit; false when they are parallel.
bool CvChordsCross(const CURVE& a, const CURVE& b, SPOINT* out)
{
    const int64_t px = a.anchor1.x, py = a.anchor1.y;
    const int64_t rx = int64_t{a.anchor2.x} - px, ry = int64_t{a.anchor2.y} - py;
    const int64_t sx = int64_t{b.anchor2.x} - b.anchor1.x, sy = int64_t{b.anchor2.y} - b.anchor1.y;
    const int64_t wx = int64_t{b.anchor1.x} - px, wy = int64_t{b.anchor1.y} - py;
    __int128 denom = static_cast<__int128>(rx) * sy - static_cast<__int128>(ry) * sx;
    __int128 nA = static_cast<__int128>(wx) * sy - static_cast<__int128>(wy) * sx;
    if (denom == 0)
        return false;
    if (denom < 0) {
        denom = -denom;
        nA = -nA;
    }
    out->x = CvClamp(px + CvRoundDiv(nA * rx, denom));
    out->y = CvClamp(py + CvRoundDiv(nA * ry, denom));
    return true;
}

// The meeting point of a crossing (see CURVE_SECT::at).
SPOINT CvSectPoint(const CvSect& c, const CURVE* a, const CURVE* b)
{
    if (c.s == 0.0 || c.s == 1.0)
        return c.s == 0.0 ? a->anchor1 : a->anchor2;
    if (c.u == 0.0 || c.u == 1.0)
        return c.u == 0.0 ? b->anchor1 : b->anchor2;
    SPOINT p;
    if (CvIsStraight(*a) && CvIsStraight(*b) && CvChordsCross(*a, *b, &p))
        return p;
    return CvToS(CvToD(*a).At(c.s));
}

// Fills the list (empty) with the crossings in order, each once after rounding.
int CvListSects(const CvSect* begin, const CvSect* end, const CURVE* a, const CURVE* b, CURVE_SECT_LIST* list)
{
    for (const CvSect* it = begin; it != end; ++it) {
        const CvSect& c = *it;
        if (list->count == CURVE_SECT_LIST::maxSects)
            break;
        CURVE_SECT& out = list->sect[list->count];
        out.t1 = CvFixedT(c.s);
        out.t2 = CvFixedT(c.u);
        out.flags = 0;
        out.at = CvSectPoint(c, a, b);
        bool endA = out.t1 == 0 || out.t1 == 0x10000;
        bool endB = out.t2 == 0 || out.t2 == 0x10000;
        if (endA && endB) {
            const SPOINT& pa = out.t1 == 0 ? a->anchor1 : a->anchor2;
            const SPOINT& pb = out.t2 == 0 ? b->anchor1 : b->anchor2;
            if (pa == pb)
                out.flags |= CURVE_SECT_LIST::sectAnchors;
        }
        // A crossing may repeat after rounding; keep it once.
        if (list->count > 0) {
            const CURVE_SECT& prev = list->sect[list->count - 1];
            if (prev.t1 == out.t1 && prev.t2 == out.t2)
                continue;
        }
        ++list->count;
    }
    return list->count;
}

} // namespace

SPOINT CurveNearestPointExact(const CURVE* c, const SPOINT* p)
{
    if (!CvIsStraight(*c)) {
        const CvQuad q = CvToD(*c);
        return CvToS(q.At(CvNearestT(q, CvToD(*p))));
    }
    const int64_t rx = int64_t{c->anchor2.x} - c->anchor1.x, ry = int64_t{c->anchor2.y} - c->anchor1.y;
    const int64_t wx = int64_t{p->x} - c->anchor1.x, wy = int64_t{p->y} - c->anchor1.y;
    const __int128 len2 = static_cast<__int128>(rx) * rx + static_cast<__int128>(ry) * ry;
    const __int128 along = static_cast<__int128>(wx) * rx + static_cast<__int128>(wy) * ry;
    if (len2 == 0 || along <= 0)
        return c->anchor1;
    if (along >= len2)
        return c->anchor2;
    return SPOINT{CvClamp(c->anchor1.x + CvRoundDiv(along * rx, len2)),
                  CvClamp(c->anchor1.y + CvRoundDiv(along * ry, len2))};
}

int CurveIntersectionPoints(const CURVE* a, const CURVE* b, CURVE_SECT_LIST* list, SCOORD precision)
{
    list->count = 0;
    // Exact crossings of straight curves need no grouping: sorted along a,
    // they are the result.
    auto straightSects = [&] {
        CvSectFew few;
        CvLineLineSects(*a, *b, &few);
        for (int k = 1; k < few.n; ++k) {
            for (int j = k; j > 0 && CvSectAlongA(few.v[j], few.v[j - 1]); --j)
                std::swap(few.v[j], few.v[j - 1]);
        }
        return CvListSects(few.v, few.v + few.n, a, b, list);
    };
    // Straight curves whose bounds miss each other have no crossing, which
    // the exact test finds as soon as comparing bounds would. Bounds start
    // at the leftmost point at the least, so only a point on the empty
    // marker's x can make them empty (and the curves meet nowhere).
    auto onMarker = [](const CURVE* c) {
        return c->anchor1.x == rectEmptyValue || c->anchor2.x == rectEmptyValue || c->control.x == rectEmptyValue;
    };
    const bool straight = CvIsStraight(*a) && CvIsStraight(*b);
    if (straight && !onMarker(a) && !onMarker(b))
        return straightSects();
    SRECT ra, rb;
    CurveBounds(a, &ra);
    CurveBounds(b, &rb);
    if (!RectTestIntersect(&ra, &rb))
        return 0;
    if (straight)
        return straightSects();

    const double leaf = precision > 0 ? static_cast<double>(precision) : 1.0;
    std::vector<CvSect> cands;
    const CvQuad qa = CvToD(*a), qb = CvToD(*b);
    bool sameAnchors = a->anchor1 == b->anchor1 && a->anchor2 == b->anchor2;
    bool reversedAnchors = a->anchor1 == b->anchor2 && a->anchor2 == b->anchor1;
    bool exact = true;   // exact crossings need no grouping
    if ((sameAnchors || reversedAnchors) && a->control == b->control) {
        // One curve twice: it overlaps itself from end to end.
        cands.push_back({0.0, sameAnchors ? 0.0 : 1.0, 0.0});
        cands.push_back({1.0, sameAnchors ? 1.0 : 0.0, 0.0});
    } else {
        exact = false;
        CvSectSearch search{leaf, 20000, {}};
        search.Run(qa, 0.0, 1.0, qb, 0.0, 1.0, 0);
        cands = std::move(search.found);
        for (CvSect& c : cands)
            CvRefine(qa, qb, &c);
        // The anchors themselves, where they meet exactly.
        const SPOINT* ea[2] = {&a->anchor1, &a->anchor2};
        const SPOINT* eb[2] = {&b->anchor1, &b->anchor2};
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                if (*ea[i] == *eb[j])
                    cands.push_back({static_cast<double>(i), static_cast<double>(j), 0.0});
            }
        }
    }
    if (cands.empty())
        return 0;

    // Group candidates that lie within the precision of each other along a;
    // a group that stretches farther is an overlap and gives both its ends.
    std::sort(cands.begin(), cands.end(), CvSectAlongA);
    std::vector<CvSect> result;
    const double join = 2.0 * leaf + 1.0;
    size_t i = 0;
    if (exact) {
        result = cands;
        i = cands.size();
    }
    while (i < cands.size()) {
        size_t j = i;
        while (j + 1 < cands.size() && CvLength(qa.At(cands[j + 1].s) - qa.At(cands[j].s)) <= join)
            ++j;
        const CvSect& first = cands[i];
        const CvSect& last = cands[j];
        if (CvLength(qa.At(last.s) - qa.At(first.s)) > 2.0 * join) {
            result.push_back(first);
            result.push_back(last);
        } else {
            // The best of the group: exact anchors first, then the smallest gap.
            const CvSect* best = &cands[i];
            for (size_t k = i; k <= j; ++k) {
                const CvSect& c = cands[k];
                bool cAnchor = (c.s == 0.0 || c.s == 1.0) && (c.u == 0.0 || c.u == 1.0) && c.err == 0.0;
                bool bAnchor = (best->s == 0.0 || best->s == 1.0) && (best->u == 0.0 || best->u == 1.0) && best->err == 0.0;
                if ((cAnchor && !bAnchor) || (cAnchor == bAnchor && c.err < best->err))
                    best = &c;
            }
            result.push_back(*best);
        }
        i = j + 1;
    }

    return CvListSects(result.data(), result.data() + result.size(), a, b, list);
}

int CurveXRaySect(const CURVE* c, const SPOINT* p, int flags)
{
    (void)flags;
    // A curve lies within the triangle of its three points: a ray that
    // passes above or below the triangle, or starts right of it, meets
    // nothing (by at least a whole unit, far more than the rounding of the
    // search below), and needs no search.
    if (!CvIsStraight(*c)) {
        const SCOORD lowY = std::min({c->anchor1.y, c->control.y, c->anchor2.y});
        const SCOORD highY = std::max({c->anchor1.y, c->control.y, c->anchor2.y});
        const SCOORD highX = std::max({c->anchor1.x, c->control.x, c->anchor2.x});
        if (p->y < lowY || p->y > highY || highX < p->x)
            return 0;
    }
    return CurveXRaySectFull(c, p);
}

int CurveXRaySectFull(const CURVE* c, const SPOINT* p)
{
    const int64_t px = p->x, py = p->y;
    if (CvIsStraight(*c)) {
        int64_t x0 = c->anchor1.x, y0 = c->anchor1.y, x1 = c->anchor2.x, y1 = c->anchor2.y;
        if ((y0 <= py) == (y1 <= py))
            return 0;
        // x of the crossing > px  <=>  (x0 - px)(y1 - y0) + (py - y0)(x1 - x0) has the sign of (y1 - y0).
        __int128 v = static_cast<__int128>(x0 - px) * (y1 - y0) + static_cast<__int128>(py - y0) * (x1 - x0);
        return ((y1 > y0) ? v > 0 : v < 0) ? 1 : 0;
    }
    const CvQuad q = CvToD(*c);
    const double y0 = q.p0.y, y1 = q.p1.y, y2 = q.p2.y;
    const double fy = static_cast<double>(py);
    // Pieces monotone in y: split where the curve turns in y.
    double cuts[3] = {0.0, 1.0, 1.0};
    int nPieces = 1;
    double den = y0 - 2.0 * y1 + y2;
    if (den != 0.0) {
        double te = (y0 - y1) / den;
        if (te > 0.0 && te < 1.0) {
            cuts[1] = te;
            cuts[2] = 1.0;
            nPieces = 2;
        }
    }
    int count = 0;
    for (int k = 0; k < nPieces; ++k) {
        double ta = cuts[k], tb = cuts[k + 1];
        double ya = (ta == 0.0) ? y0 : q.At(ta).y;
        double yb = (tb == 1.0) ? y2 : q.At(tb).y;
        if ((ya <= fy) == (yb <= fy))
            continue;
        // y(t) = fy on [ta, tb]: bisection on the monotone piece.
        double lo = ta, hi = tb;
        bool rising = yb > ya;
        for (int i = 0; i < 64; ++i) {
            double mid = 0.5 * (lo + hi);
            double ym = q.At(mid).y;
            if ((ym <= fy) == rising)
                lo = mid;
            else
                hi = mid;
        }
        double x = q.At(0.5 * (lo + hi)).x;
        if (x > static_cast<double>(px))
            ++count;
    }
    return count;
}

void CurveExtrema(const CURVE* c, SPOINT* out)
{
    auto axis = [](int64_t p0, int64_t p1, int64_t p2) -> SCOORD {
        int64_t den = p0 - 2 * p1 + p2;
        if (den == 0)
            return static_cast<SCOORD>(p0);
        double t = static_cast<double>(p0 - p1) / static_cast<double>(den);
        if (!(t > 0.0 && t < 1.0))
            return static_cast<SCOORD>(p0);
        double s = 1.0 - t;
        return CvClamp(s * s * p0 + 2.0 * s * t * p1 + t * t * p2);
    };
    if (c->isLine) {
        *out = c->anchor1;
        return;
    }
    out->x = axis(c->anchor1.x, c->control.x, c->anchor2.x);
    out->y = axis(c->anchor1.y, c->control.y, c->anchor2.y);
}

bool CurveTestLine(const CURVE* c, SCOORD tol)
{
    if (c->isLine)
        return true;
    // The curve strays from its chord by half the control point's distance from it.
    SCOORD d = PointNearestLine(&c->anchor1, &c->anchor2, &c->control);
    return static_cast<int64_t>(d) <= 2 * static_cast<int64_t>(tol);
}

void CurveSimplify(CURVE* c)
{
    if (CvIsStraight(*c)) {
        c->isLine = 1;
        PointAverage(&c->anchor1, &c->anchor2, &c->control);
    }
}

bool CurveMap2To1(const CURVE* a, const CURVE* b, SCOORD tol, CURVE* out)
{
    if (a->anchor2 != b->anchor1)
        return false;
    CURVE joined{};
    if (CvIsStraight(*a) && CvIsStraight(*b)) {
        CurveSetLine(&a->anchor1, &b->anchor2, &joined);
    } else {
        CvPoint p0 = CvToD(a->anchor1), p2 = CvToD(b->anchor2);
        CvPoint d0 = CvToD(a->isLine ? a->anchor2 : a->control) - p0;
        if (d0.x == 0 && d0.y == 0)
            d0 = CvToD(a->anchor2) - p0;
        CvPoint d1 = CvToD(b->isLine ? b->anchor1 : b->control) - p2;
        if (d1.x == 0 && d1.y == 0)
            d1 = CvToD(b->anchor1) - p2;
        double den = CvCross(d0, d1);
        if (std::fabs(den) < 1e-9)
            return false;
        double k = CvCross(p2 - p0, d1) / den;
        if (!(k > 0.0))
            return false;
        CvPoint ctrl = p0 + k * d0;
        SPOINT sc = CvToS(ctrl);
        CurveSet(&a->anchor1, &sc, &b->anchor2, &joined);
    }
    // Every sampled point of both curves must lie within tol of the joined curve.
    const CURVE* parts[2] = {a, b};
    for (const CURVE* part : parts) {
        for (int i = 0; i <= 8; ++i) {
            SPOINT p;
            CurveCalcPoint(part, i * 0x2000, &p);
            if (CurveNearestPoint(&joined, &p, tol, nullptr) < 0)
                return false;
        }
    }
    joined.userFlags = a->userFlags;
    *out = joined;
    return true;
}

void CurveAdjust(CURVE* c, const SPOINT* start, const SPOINT* end)
{
    if (c->isLine) {
        uint8_t user = c->userFlags;
        CurveSetLine(start, end, c);
        c->userFlags = user;
        return;
    }
    CvPoint d0 = CvToD(c->control) - CvToD(c->anchor1);
    CvPoint d1 = CvToD(c->control) - CvToD(c->anchor2);
    CvPoint s = CvToD(*start), e = CvToD(*end);
    double den = CvCross(d0, d1);
    bool placed = false;
    if (std::fabs(den) > 1e-9) {
        double k = CvCross(e - s, d1) / den;
        CvPoint ctrl = s + k * d0;
        double chord = std::max(CvLength(e - s), 1.0);
        if (k > 0.0 && CvLength(ctrl - 0.5 * (s + e)) <= 4.0 * chord) {
            c->control = CvToS(ctrl);
            placed = true;
        }
    }
    if (!placed) {
        CvPoint move = 0.5 * ((s - CvToD(c->anchor1)) + (e - CvToD(c->anchor2)));
        c->control = CvToS(CvToD(c->control) + move);
    }
    c->anchor1 = *start;
    c->anchor2 = *end;
}

bool CurveIsExtreme(const CURVE* c)
{
    if (CvIsStraight(*c))
        return false;
    CvPoint d0 = CvToD(c->control) - CvToD(c->anchor1);
    CvPoint d1 = CvToD(c->anchor2) - CvToD(c->control);
    double l0 = CvLength(d0), l1 = CvLength(d1);
    if (l0 == 0.0 || l1 == 0.0)
        return false;
    return CvDot(d0, d1) < 0.70710678 * l0 * l1;   // turns by more than 45 degrees
}

SCOORD CurveFlatness(const CURVE* c)
{
    if (c->isLine)
        return 0;
    int64_t dx = static_cast<int64_t>(c->anchor1.x) - 2 * static_cast<int64_t>(c->control.x) + c->anchor2.x;
    int64_t dy = static_cast<int64_t>(c->anchor1.y) - 2 * static_cast<int64_t>(c->control.y) + c->anchor2.y;
    return CvClamp(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy) / 4.0);
}

SCOORD CurveFitPoints(const SPOINT* points, int n, const SPOINT* tangentPoint, CURVE* out)
{
    if (n <= 0) {
        *out = CURVE{};
        return 0;
    }
    if (n < 3) {
        CurveSetLine(&points[0], &points[n - 1], out);
        return 0;
    }
    std::vector<double> u(static_cast<size_t>(n), 0.0);
    for (int i = 1; i < n; ++i)
        u[i] = u[i - 1] + CvLength(CvToD(points[i]) - CvToD(points[i - 1]));
    if (u[n - 1] <= 0.0) {
        CurveSetLine(&points[0], &points[n - 1], out);
        return 0;
    }
    for (double& v : u)
        v /= u[n - 1];
    const CvPoint p0 = CvToD(points[0]), p2 = CvToD(points[n - 1]);
    const CvPoint d = tangentPoint ? p0 - CvToD(*tangentPoint) : CvPoint{0.0, 0.0};
    // Least squares for the control point at the parameters u_i: r_i is what
    // the control point's term must supply at u_i, w_i its weight.
    auto fit = [&](const std::vector<double>& params) {
        double sww = 0.0, num = 0.0;
        CvPoint swr{0.0, 0.0};
        for (int i = 0; i < n; ++i) {
            double s = 1.0 - params[i];
            double w = 2.0 * s * params[i];
            CvPoint r = CvToD(points[i]) - s * s * p0 - params[i] * params[i] * p2;
            sww += w * w;
            swr = swr + w * r;
            num += w * CvDot(d, r - w * p0);
        }
        if (sww <= 0.0)
            return 0.5 * (p0 + p2);
        if (CvDot(d, d) > 0.0)
            return p0 + (num / (CvDot(d, d) * sww)) * d;
        return (1.0 / sww) * swr;
    };
    auto error = [&](const CvQuad& q) {
        double e = 0.0;
        for (int i = 0; i < n; ++i)
            e = std::max(e, CvLength(q.At(CvNearestT(q, CvToD(points[i]))) - CvToD(points[i])));
        return e;
    };
    // Start from chord-length parameters, then move each parameter to the
    // nearest point of the last fit while that improves the fit.
    CvPoint ctrl = fit(u);
    CvQuad q{p0, ctrl, p2};
    double bestErr = error(q);
    for (int pass = 0; pass < 8 && bestErr > 0.5; ++pass) {
        std::vector<double> nu(u);
        for (int i = 1; i < n - 1; ++i)
            nu[i] = CvNearestT(q, CvToD(points[i]));
        CvPoint c2 = fit(nu);
        CvQuad q2{p0, c2, p2};
        double e2 = error(q2);
        if (e2 >= bestErr)
            break;
        u = nu;
        ctrl = c2;
        q = q2;
        bestErr = e2;
    }
    SPOINT sc = CvToS(ctrl);
    CurveSet(&points[0], &sc, &points[n - 1], out);
    SCOORD err = 0;
    for (int i = 0; i < n; ++i) {
        SPOINT near;
        CurveNearestPoint(out, &points[i], INT32_MAX, &near);
        err = std::max(err, PointDistance(&points[i], &near));
    }
    return err;
}

SCOORD CurveNearestApproach(const CURVE* a, const CURVE* b, SCOORD searchDist, SFIXED precision, SFIXED* t1,
                            SFIXED* t2)
{
    const CvQuad qa = CvToD(*a), qb = CvToD(*b);
    const double step = std::max(precision, 1) / 65536.0;
    double best = static_cast<double>(searchDist);
    double bestS = -1.0, bestU = -1.0;
    long budget = 20000;
    // Branch and bound over pairs of pieces: a pair is searched only when the
    // gap between their boxes is below the best distance so far.
    auto run = [&](auto&& self, const CvQuad& pa, double s0, double s1, const CvQuad& pb, double u0, double u1) -> void {
        if (--budget < 0)
            return;
        double ax0, ax1, ay0, ay1, bx0, bx1, by0, by1;
        pa.Box(&ax0, &ax1, &ay0, &ay1);
        pb.Box(&bx0, &bx1, &by0, &by1);
        double gx = std::max({0.0, bx0 - ax1, ax0 - bx1});
        double gy = std::max({0.0, by0 - ay1, ay0 - by1});
        if (std::sqrt(gx * gx + gy * gy) >= best)
            return;
        double sm = 0.5 * (s0 + s1), um = 0.5 * (u0 + u1);
        double d = CvLength(pa.At(0.5) - pb.At(0.5));
        if (d < best) {
            best = d;
            bestS = sm;
            bestU = um;
        }
        if (s1 - s0 <= step && u1 - u0 <= step)
            return;
        CvQuad a1, a2, b1, b2;
        pa.Split(0.5, &a1, &a2);
        pb.Split(0.5, &b1, &b2);
        self(self, a1, s0, sm, b1, u0, um);
        self(self, a1, s0, sm, b2, um, u1);
        self(self, a2, sm, s1, b1, u0, um);
        self(self, a2, sm, s1, b2, um, u1);
    };
    run(run, qa, 0.0, 1.0, qb, 0.0, 1.0);
    // The ends of both curves against the other curve.
    for (int end = 0; end < 2; ++end) {
        CvPoint pa = end ? qa.p2 : qa.p0;
        double u = CvNearestT(qb, pa);
        double d = CvLength(qb.At(u) - pa);
        if (d < best) {
            best = d;
            bestS = end;
            bestU = u;
        }
        CvPoint pb = end ? qb.p2 : qb.p0;
        double s = CvNearestT(qa, pb);
        d = CvLength(qa.At(s) - pb);
        if (d < best) {
            best = d;
            bestS = s;
            bestU = end;
        }
    }
    if (bestS < 0.0)
        return searchDist;
    *t1 = CvFixedT(bestS);
    *t2 = CvFixedT(bestU);
    SPOINT pa, pb;
    CurveCalcPoint(a, *t1, &pa);
    CurveCalcPoint(b, *t2, &pb);
    return std::min(PointDistance(&pa, &pb), searchDist);
}

// ---------------------------------------------------------------------------
// Cubic curves.

void CubicDivide(const SPOINT cubic[4], SFIXED w, SPOINT first[4], SPOINT second[4])
{
    // Every point of the de Casteljau steps is computed exactly from the
    // original points and rounded once (halves up), so the halves meet at the
    // rounded point of the cubic.
    const __int128 t = 0x10000 - static_cast<__int128>(w);
    const __int128 s = w;
    auto round = [](__int128 num, int bits) {
        __int128 v = (num + (static_cast<__int128>(1) << (bits - 1))) >> bits;
        return static_cast<SCOORD>(std::clamp<__int128>(v, INT32_MIN, INT32_MAX));
    };
    auto level1 = [&](int64_t a, int64_t b) { return round(a * s + b * t, 16); };
    auto level2 = [&](int64_t a, int64_t b, int64_t c) { return round(a * s * s + 2 * b * s * t + c * t * t, 32); };
    auto level3 = [&](int64_t a, int64_t b, int64_t c, int64_t d) {
        return round(a * s * s * s + 3 * b * s * s * t + 3 * c * s * t * t + d * t * t * t, 48);
    };
    const SPOINT p0 = cubic[0], p1 = cubic[1], p2 = cubic[2], p3 = cubic[3];
    SPOINT m{level3(p0.x, p1.x, p2.x, p3.x), level3(p0.y, p1.y, p2.y, p3.y)};
    SPOINT f1{level1(p0.x, p1.x), level1(p0.y, p1.y)};
    SPOINT f2{level2(p0.x, p1.x, p2.x), level2(p0.y, p1.y, p2.y)};
    SPOINT s1{level2(p1.x, p2.x, p3.x), level2(p1.y, p2.y, p3.y)};
    SPOINT s2{level1(p2.x, p3.x), level1(p2.y, p3.y)};
    first[0] = p0;
    first[1] = f1;
    first[2] = f2;
    first[3] = m;
    second[0] = m;
    second[1] = s1;
    second[2] = s2;
    second[3] = p3;
}

namespace {

CvPoint CvCubicAt(const CvPoint c[4], double t)
{
    double s = 1.0 - t;
    return s * s * s * c[0] + 3.0 * s * s * t * c[1] + 3.0 * s * t * t * c[2] + t * t * t * c[3];
}

} // namespace

SFIXED CubicNearestPoint(const SPOINT cubic[4], const SPOINT* p, SPOINT* out)
{
    CvPoint c[4] = {CvToD(cubic[0]), CvToD(cubic[1]), CvToD(cubic[2]), CvToD(cubic[3])};
    CvPoint q = CvToD(*p);
    auto dist2 = [&](double t) {
        CvPoint d = CvCubicAt(c, t) - q;
        return CvDot(d, d);
    };
    const int steps = 128;
    int bestI = 0;
    double best = dist2(0.0);
    for (int i = 1; i <= steps; ++i) {
        double d = dist2(static_cast<double>(i) / steps);
        if (d < best) {
            best = d;
            bestI = i;
        }
    }
    // Golden-section refinement around the best sample.
    double lo = std::max(0, bestI - 1) / static_cast<double>(steps);
    double hi = std::min(steps, bestI + 1) / static_cast<double>(steps);
    const double g = 0.6180339887498949;
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = dist2(x1), f2 = dist2(x2);
    for (int i = 0; i < 60; ++i) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = dist2(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = dist2(x2);
        }
    }
    double t = 0.5 * (lo + hi);
    if (dist2(bestI / static_cast<double>(steps)) < dist2(t))
        t = bestI / static_cast<double>(steps);
    if (out)
        *out = CvToS(CvCubicAt(c, t));
    return CvFixedT(t);
}

int CubicToQuadratic(const SPOINT cubic[4], CURVE* out, int maxCurves, SCOORD accuracy)
{
    if (maxCurves <= 0)
        return 0;
    CvPoint c[4] = {CvToD(cubic[0]), CvToD(cubic[1]), CvToD(cubic[2]), CvToD(cubic[3])};
    // A single quadratic with control (3 (P1 + P2) - (P0 + P3)) / 4 strays from
    // the cubic by at most sqrt(3) / 36 |P3 - 3 P2 + 3 P1 - P0|; n equal pieces
    // cut that by n^3.
    double err = std::sqrt(3.0) / 36.0 * CvLength(c[3] - 3.0 * c[2] + 3.0 * c[1] - c[0]);
    double acc = std::max<double>(accuracy, 1);
    int n = 1;
    while (n < maxCurves && err / (static_cast<double>(n) * n * n) > acc)
        ++n;
    SPOINT prevEnd = cubic[0];
    for (int i = 0; i < n; ++i) {
        double t0 = static_cast<double>(i) / n, t1 = static_cast<double>(i + 1) / n;
        // The piece's own control points: derivative 3 (P1 - P0) scaled to the piece.
        auto deriv = [&](double t) {
            double s = 1.0 - t;
            return 3.0 * s * s * (c[1] - c[0]) + 6.0 * s * t * (c[2] - c[1]) + 3.0 * t * t * (c[3] - c[2]);
        };
        double h = t1 - t0;
        CvPoint q0 = CvCubicAt(c, t0), q3 = CvCubicAt(c, t1);
        CvPoint q1 = q0 + (h / 3.0) * deriv(t0);
        CvPoint q2 = q3 - (h / 3.0) * deriv(t1);
        CvPoint ctrl = 0.25 * (3.0 * (q1 + q2) - (q0 + q3));
        SPOINT end = (i == n - 1) ? cubic[3] : CvToS(q3);
        SPOINT sc = CvToS(ctrl);
        CurveSet(&prevEnd, &sc, &end, &out[i]);
        prevEnd = end;
    }
    return n;
}
