/*
 * Does the arithmetic of drawing: 16.16 fixed-point numbers, angles in 16.16 degrees, points,
 * rectangles, 2D matrices, colour transforms and 4x4 float matrices. Integer products are formed
 * in 64 or 128 bits and come back to 32 through one of two helpers, GeoWrap32, which lets an
 * overflow wrap, or GeoClamp32, which stops at the limits. Both kinds of matrix multiply row
 * vectors, so the left operand of a product acts first. An empty rectangle is a marker in xmin,
 * not a zero size, so code that moves edges has to test for it. Many functions fill a local before
 * storing it, which lets the output be one of the inputs.
 */
#include "playerengine/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double geoPi = 3.14159265358979323846;

// Rounds a double to the nearest integer (halves away from zero) and clamps
// it to the 32-bit range.
int32_t GeoRoundToInt32(double v)
{
    // The limits are tested before the cast, because converting a double outside the int32_t range
    // is undefined.
    double r = std::round(v);
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Truncates a 64-bit value to 32 bits (two's complement wrap).
int32_t GeoWrap32(int64_t v)
{
    // The detour through unsigned types gives plain modular reduction: 0x80000000 comes out as
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// 16.16 rounding of a 64-bit product sum: (v + 0x8000) >> 16.
int64_t GeoRoundShift16(int64_t v)
{
    // Halves go upward, not away from zero: 1.5 (98304) gives 2, but -1.5 gives -1. GeoDivRound
    // treats negative halves differently, so the two are not interchangeable.
    return (v + 0x8000) >> 16;
}

// Rounded integer square root of a 128-bit value: the integer nearest sqrt(n).
uint64_t GeoSqrtRound(unsigned __int128 n)
{
    // Floating point gives only an estimate, which may be off in either direction; the two loops
    // make it the exact floor before the rounding step relies on it.
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
    // Correct the floating estimate to floor(sqrt(n)).
    while (static_cast<unsigned __int128>(r) * r > n)
        --r;
    while (static_cast<unsigned __int128>(r + 1) * (r + 1) <= n)
        ++r;
    // Round: r + 0.5 <= sqrt(n)  <=>  r*r + r + 0.25 <= n  <=>  n - r*r > r.
    if (n - static_cast<unsigned __int128>(r) * r > r)
        ++r;
    return r;
}

// Division of a 128-bit numerator rounded to nearest, halves away from zero.
__int128 GeoDivRound(__int128 num, __int128 den)
{
    // Works on magnitudes so that both signs round alike: -7 / 2 becomes (14 + 2) / 4 = 4, then
    // -4. `den` must not be 0, and the doubled numerator has to fit in 128 bits.
    bool negative = (num < 0) != (den < 0);
    __int128 n = num < 0 ? -num : num;
    __int128 d = den < 0 ? -den : den;
    __int128 q = (2 * n + d) / (2 * d);
    return negative ? -q : q;
}

// Saturates where GeoWrap32 would wrap, so an oversized result keeps its sign.
int32_t GeoClamp32(__int128 v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Halving first drops the low bit of each value: 3 and 5 give 1 + 2 = 3, while the summing branch
// gives 4. Both branches round downward for negative values.
SCOORD GeoMidpoint(SCOORD a, SCOORD b, bool halves)
{
    return halves ? (a >> 1) + (b >> 1) : GeoWrap32((static_cast<int64_t>(a) + b) >> 1);
}

// Tests magnitudes only, so two large values of opposite sign qualify as well.
bool GeoBothLarge(SCOORD a, SCOORD b)
{
    auto large = [](SCOORD v) { return v >= 0x40000000 || v <= -0x40000000; };
    return large(a) && large(b);
}

// Clamps before narrowing; a plain cast would turn 256 into 0.
uint8_t GeoClampChannel(int32_t v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

// ---------------------------------------------------------------------------
// Fixed point.

SFIXED FixedMul(SFIXED a, SFIXED b)
{
    // The product of two 16.16 numbers has 32 fraction bits; the rounding shift takes it back to
    // 16. 1.5 * 2.0 is 98304 * 131072 >> 16 = 196608, or 3.0. Overflow wraps here, whereas
    // FixedDiv saturates.
    return GeoWrap32(GeoRoundShift16(static_cast<int64_t>(a) * b));
}

SFIXED FixedDiv(SFIXED a, SFIXED b)
{
    bool negative = (a < 0) != (b < 0);
    // Division by zero saturates by the sign of `a`; 0 / 0 counts as positive.
    if (b == 0)
        return negative ? INT32_MIN : INT32_MAX;
    // Widened before taking the absolute value, since that of INT32_MIN does not fit in 32 bits.
    uint64_t ua = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(a)));
    uint64_t ub = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(b)));
    // One extra quotient bit is computed and then rounded away: 1.0 / 3.0 gives 43690, and (43690
    // + 1) >> 1 = 21845. Working on magnitudes rounds halves away from zero.
    uint64_t q = ((ua << 17) / ub + 1) >> 1;
    if (negative) {
        // The negative side reaches one further than the positive: a magnitude of exactly
        // 0x80000000 is still INT32_MIN.
        if (q > 0x80000000ull)
            return INT32_MIN;
        return static_cast<SFIXED>(-static_cast<int64_t>(q));
    }
    if (q > 0x7fffffffull)
        return INT32_MAX;
    return static_cast<SFIXED>(q);
}

// Halves go away from zero: with m = 10, 4 gives 0, 5 gives 10 and -5 gives -10. The sign of m has
// no effect on the result, and m = 0 leaves v alone.
SCOORD FixedNearestMultiple(SCOORD v, SCOORD m)
{
    if (m == 0)
        return v;
    __int128 q = GeoDivRound(v, m);
    return GeoClamp32(q * m);
}

// Takes and returns 16.16: 90 degrees is 5898240 and gives 65536, which is 1.0.
SFIXED _FPSin(SFIXED degrees)
{
    return GeoRoundToInt32(std::sin(degrees / 65536.0 * geoPi / 180.0) * 65536.0);
}

SFIXED _FPCos(SFIXED degrees)
{
    return GeoRoundToInt32(std::cos(degrees / 65536.0 * geoPi / 180.0) * 65536.0);
}

SFIXED _QXCos(SFIXED degrees)
{
    return _FPCos(degrees);
}

// The result is in 16.16 degrees, measured from the x axis towards positive y. The zero vector has
// no direction and gives 0.
SFIXED _FPATan2(SCOORD y, SCOORD x)
{
    if (x == 0 && y == 0)
        return 0;
    SFIXED a = GeoRoundToInt32(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / geoPi * 65536.0);
    // atan2 gives (-180, 180]; a rounding that lands on -180 is folded back.
    if (a <= -0xb40000)
        a = 0xb40000;
    return a;
}

// ---------------------------------------------------------------------------
// Points.

void PointSet(SCOORD x, SCOORD y, SPOINT* out)
{
    out->x = x;
    out->y = y;
}

// The squares are summed exactly in 128 bits. Differences of 32-bit coordinates can exceed
// INT32_MAX, and a length beyond it is cut to that value.
static SCOORD GeoVectorLength(int64_t dx, int64_t dy)
{
    unsigned __int128 n = static_cast<unsigned __int128>(static_cast<__int128>(dx) * dx)
        + static_cast<unsigned __int128>(static_cast<__int128>(dy) * dy);
    uint64_t r = GeoSqrtRound(n);
    return r > INT32_MAX ? INT32_MAX : static_cast<SCOORD>(r);
}

SCOORD PointDistance(const SPOINT* p, const SPOINT* q)
{
    return GeoVectorLength(static_cast<int64_t>(q->x) - p->x, static_cast<int64_t>(q->y) - p->y);
}

SCOORD PointLength(const SPOINT* v)
{
    return GeoVectorLength(v->x, v->y);
}

// Measures to the segment from a to b, not to the endless line. For a = (0,0), b = (10,0), p =
// (3,4), len2 is 100 and dot is 30, so the foot lies between the ends at (3,0), and cross is -40,
// giving 40 / 10 = 4. `out` may be null.
SCOORD PointNearestLine(const SPOINT* a, const SPOINT* b, const SPOINT* p, SPOINT* out)
{
    int64_t vx = static_cast<int64_t>(b->x) - a->x;
    int64_t vy = static_cast<int64_t>(b->y) - a->y;
    int64_t wx = static_cast<int64_t>(p->x) - a->x;
    int64_t wy = static_cast<int64_t>(p->y) - a->y;
    __int128 len2 = static_cast<__int128>(vx) * vx + static_cast<__int128>(vy) * vy;
    __int128 dot = static_cast<__int128>(wx) * vx + static_cast<__int128>(wy) * vy;
    // Past an end the nearest point is that end; between the ends the
    // distance needs no foot point, which is worked out only when asked for.
    const bool between = len2 != 0 && dot > 0 && dot < len2;
    // Also the answer when a and b coincide, where len2 is 0 and there is nothing to divide by.
    SPOINT nearest = *a;
    if (len2 != 0 && dot >= len2) {
        nearest = *b;
    } else if (between && out) {
        nearest.x = GeoClamp32(a->x + GeoDivRound(dot * vx, len2));
        nearest.y = GeoClamp32(a->y + GeoDivRound(dot * vy, len2));
    }
    // The stored foot point is rounded to whole coordinates; the distance below is taken from the
    // cross product and does not inherit that rounding.
    if (out)
        *out = nearest;
    if (between) {
        // The exact perpendicular distance |w x v| / |v|, rounded.
        __int128 cross = static_cast<__int128>(wx) * vy - static_cast<__int128>(wy) * vx;
        if (cross < 0)
            cross = -cross;
        long double d = static_cast<long double>(cross) / std::sqrt(static_cast<long double>(len2));
        return GeoRoundToInt32(static_cast<double>(d));
    }
    return PointDistance(p, &nearest);
}

// The squares of the distances tell it wherever the distance lies clear
// of the rounding band [d, d + 1]; only inside it is the distance rounded.
bool PointFartherThanLine(const SPOINT* a, const SPOINT* b, const SPOINT* p, SCOORD d)
{
    // A distance is at least 0, so it exceeds any negative d.
    if (d < 0)
        return true;
    // Within ±2^25 every difference, product and sum below is an exact
    // integer in a double: the cases are told apart exactly, and only the
    // square of the cross product and the products with the bounds round,
    // by far less than the margin they are given. What stays in doubt takes
    // the exact way below.
    constexpr SCOORD reach = SCOORD{1} << 25;
    auto within = [](const SPOINT* q) { return q->x > -reach && q->x < reach && q->y > -reach && q->y < reach; };
    if (d < (1 << 20) && within(a) && within(b) && within(p)) {
        const double vx = double(b->x) - a->x, vy = double(b->y) - a->y;
        const double wx = double(p->x) - a->x, wy = double(p->y) - a->y;
        const double len2 = vx * vx + vy * vy;
        const double dot = wx * vx + wy * vy;
        // Compares with d and d + 1 because the rounded distance is what counts: with d = 5, a
        // true distance of 5.4 rounds to 5 and is not farther, while 5.6 rounds to 6 and is.
        const double lo = double(d) * d, hi = (double(d) + 1) * (double(d) + 1);
        if (len2 != 0 && dot > 0 && dot < len2) {
            const double cross = wx * vy - wy * vx;
            const double c2 = cross * cross;
            // The comparison is distance squared against `hi`, multiplied through by len2 to avoid
            // a division. The relative margin sends near ties on to the exact code.
            if (c2 > hi * len2 * (1 + 1e-9))
                return true;
            if (c2 < lo * len2 * (1 - 1e-9))
                return false;
        } else {
            // Outside the span, the nearer end decides, and n is an exact integer here, so no
            // margin is needed.
            const SPOINT* q = (len2 != 0 && dot >= len2) ? b : a;
            const double dx = double(p->x) - q->x, dy = double(p->y) - q->y;
            const double n = dx * dx + dy * dy;
            if (n > hi)
                return true;
            if (n < lo)
                return false;
        }
    }
    // Reached for large inputs and for those the doubles could not settle. The same tests are
    // repeated with exact integers.
    const int64_t vx = int64_t{b->x} - a->x, vy = int64_t{b->y} - a->y;
    const int64_t wx = int64_t{p->x} - a->x, wy = int64_t{p->y} - a->y;
    const __int128 len2 = static_cast<__int128>(vx) * vx + static_cast<__int128>(vy) * vy;
    const __int128 dot = static_cast<__int128>(wx) * vx + static_cast<__int128>(wy) * vy;
    const __int128 lo = static_cast<__int128>(d) * d, hi = (static_cast<__int128>(d) + 1) * (static_cast<__int128>(d) + 1);
    if (len2 != 0 && dot > 0 && dot < len2) {
        // The squared distance is cross^2 / len2. The products fit in 128
        // bits for the spans of any drawing; larger ones take the slow way.
        const __int128 cross = static_cast<__int128>(wx) * vy - static_cast<__int128>(wy) * vx;
        const auto absCross = static_cast<unsigned __int128>(cross < 0 ? -cross : cross);
        const auto l2 = static_cast<unsigned __int128>(len2);
        constexpr unsigned __int128 one = 1;
        // These limits keep the products inside 128 bits: cross squared stays below 2^124, and
        // `hi` (about 2^48) times l2 below about 2^118.
        if (d <= (1 << 24) && absCross < (one << 62) && l2 < (one << 70)) {
            const unsigned __int128 c2 = absCross * absCross;
            if (c2 > static_cast<unsigned __int128>(hi) * l2)
                return true;
            if (c2 < static_cast<unsigned __int128>(lo) * l2)
                return false;
        }
    } else {
        const SPOINT* q = (len2 != 0 && dot >= len2) ? b : a;
        const int64_t dx = int64_t{p->x} - q->x, dy = int64_t{p->y} - q->y;
        const __int128 n = static_cast<__int128>(dx) * dx + static_cast<__int128>(dy) * dy;
        if (n > hi)
            return true;
        if (n < lo)
            return false;
    }
    // Only the band from d to d + 1 or oversized spans are left, so the rounded distance itself
    // decides.
    return PointNearestLine(a, b, p) > d;
}

// The direction from `center` to p. Subtracting in 64 bits keeps it right for points more than
// INT32_MAX apart; coinciding points give 0.
SFIXED PointAngle(const SPOINT* p, const SPOINT* center)
{
    int64_t dx = static_cast<int64_t>(p->x) - center->x;
    int64_t dy = static_cast<int64_t>(p->y) - center->y;
    if (dx == 0 && dy == 0)
        return 0;
    SFIXED a = GeoRoundToInt32(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / geoPi * 65536.0);
    if (a <= -0xb40000)
        a = 0xb40000;
    return a;
}

// The inverse of PointDistance with PointAngle, up to rounding: radius 100 at 90 degrees lands 100
// above the centre's y value and leaves x unchanged. The offset is rounded first and then added,
// with the sum clamped.
void PointPolar(SCOORD radius, SFIXED angle, const SPOINT* center, SPOINT* out)
{
    double r = angle / 65536.0 * geoPi / 180.0;
    out->x = GeoClamp32(static_cast<__int128>(center->x) + GeoRoundToInt32(radius * std::cos(r)));
    out->y = GeoClamp32(static_cast<__int128>(center->y) + GeoRoundToInt32(radius * std::sin(r)));
}

// Scales about the origin: x = 3 with a factor of 0.5 (32768) gives 2, and x = -3 gives -1,
// following GeoRoundShift16.
void PointScale(SPOINT* p, SFIXED factor)
{
    p->x = GeoClamp32(GeoRoundShift16(static_cast<int64_t>(p->x) * factor));
    p->y = GeoClamp32(GeoRoundShift16(static_cast<int64_t>(p->y) * factor));
}

SCOORD PointFastLength(const SPOINT* v)
{
    const SPOINT origin{0, 0};
    return PointFastDistance(&origin, v);
}

void PointNormalize(SPOINT* v, SCOORD length)
{
    __int128 len2 = static_cast<__int128>(v->x) * v->x + static_cast<__int128>(v->y) * v->y;
    // The zero vector cannot be given a length and is left as it is.
    if (len2 == 0)
        return;
    long double len = std::sqrt(static_cast<long double>(len2));
    // Multiplies before dividing and rounds once: (3, 4) brought to length 10 is (30 / 5, 40 / 5)
    // = (6, 8). The length was taken before x changes, so y uses the same one.
    v->x = GeoRoundToInt32(static_cast<double>(v->x * static_cast<long double>(length) / len));
    v->y = GeoRoundToInt32(static_cast<double>(v->y * static_cast<long double>(length) / len));
}

void PointAverage(const SPOINT* p, const SPOINT* q, SPOINT* out)
{
    // One decision serves both axes: if either pair is large, x and y are both halved before
    // adding.
    bool halves = GeoBothLarge(p->x, q->x) || GeoBothLarge(p->y, q->y);
    SPOINT r;
    r.x = GeoMidpoint(p->x, q->x, halves);
    r.y = GeoMidpoint(p->y, q->y, halves);
    *out = r;
}

// Moves the fraction t from p to q: 0 gives p and 65536 gives exactly q. Values outside that range
// continue past the ends, clamped to 32 bits.
void PointAverage(const SPOINT* p, const SPOINT* q, SFIXED t, SPOINT* out)
{
    SPOINT r;
    r.x = GeoClamp32(p->x + GeoRoundShift16((static_cast<int64_t>(q->x) - p->x) * t));
    r.y = GeoClamp32(p->y + GeoRoundShift16((static_cast<int64_t>(q->y) - p->y) * t));
    *out = r;
}

void PointShift(SPOINT* p, int n)
{
    if (n >= 0) {
        // A multiplication, because left-shifting a negative value is undefined before C++20. Bits
        // pushed out at the top are lost.
        p->x = GeoWrap32(static_cast<int64_t>(p->x) * (int64_t{1} << n));
        p->y = GeoWrap32(static_cast<int64_t>(p->y) * (int64_t{1} << n));
    } else {
        // An arithmetic shift rounds downward: -5 shifted by -1 becomes -3, not -2. The count must
        // stay below 32.
        p->x >>= -n;
        p->y >>= -n;
    }
}

// ---------------------------------------------------------------------------
// Rectangles.

void RectSetEmpty(SRECT* r)
{
    r->xmin = r->xmax = r->ymin = r->ymax = rectEmptyValue;
}

// Only xmin is examined, so no real rectangle may have its left edge at rectEmptyValue.
bool RectIsEmpty(const SRECT* r)
{
    return r->xmin == rectEmptyValue;
}

// Accepts two opposite corners in either order and sorts them, so xmin <= xmax and ymin <= ymax
// hold afterwards.
void RectSet(SCOORD xmin, SCOORD ymin, SCOORD xmax, SCOORD ymax, SRECT* r)
{
    r->xmin = std::min(xmin, xmax);
    r->xmax = std::max(xmin, xmax);
    r->ymin = std::min(ymin, ymax);
    r->ymax = std::max(ymin, ymax);
}

// The result has no extent but is not empty: it contains its one point.
void RectSetPoint(const SPOINT* p, SRECT* r)
{
    r->xmin = r->xmax = p->x;
    r->ymin = r->ymax = p->y;
}

void RectSetPoint2(const SPOINT* p, const SPOINT* q, SRECT* r)
{
    RectSet(p->x, p->y, q->x, q->y, r);
}

void RectSetHuge(SRECT* r)
{
    r->xmin = r->ymin = -coordHuge;
    r->xmax = r->ymax = coordHuge;
}

// An empty operand adds nothing, so the marker value never enters the minimum. Two empty inputs
// give an empty result.
void RectUnion(const SRECT* a, const SRECT* b, SRECT* out)
{
    if (RectIsEmpty(a)) {
        *out = *b;
    } else if (RectIsEmpty(b)) {
        *out = *a;
    } else {
        SRECT r;
        r.xmin = std::min(a->xmin, b->xmin);
        r.xmax = std::max(a->xmax, b->xmax);
        r.ymin = std::min(a->ymin, b->ymin);
        r.ymax = std::max(a->ymax, b->ymax);
        *out = r;
    }
}

// Starting from RectSetEmpty and adding points one by one builds a bounding box; the first point
// replaces the marker.
void RectUnionPoint(const SPOINT* p, SRECT* r)
{
    if (RectIsEmpty(r)) {
        RectSetPoint(p, r);
        return;
    }
    r->xmin = std::min(r->xmin, p->x);
    r->xmax = std::max(r->xmax, p->x);
    r->ymin = std::min(r->ymin, p->y);
    r->ymax = std::max(r->ymax, p->y);
}

// A positive d shrinks and a negative one grows. The edges stay in order as long as d is at most
// half the shorter side.
void RectInset(SCOORD d, SRECT* r)
{
    if (RectIsEmpty(r))
        return;
    r->xmin = GeoClamp32(static_cast<__int128>(r->xmin) + d);
    r->xmax = GeoClamp32(static_cast<__int128>(r->xmax) - d);
    r->ymin = GeoClamp32(static_cast<__int128>(r->ymin) + d);
    r->ymax = GeoClamp32(static_cast<__int128>(r->ymax) - d);
    if (r->xmin == rectEmptyValue)   // grown onto the empty marker: keep it a rectangle
        r->xmin = rectEmptyValue + 1;
}

void RectShift(SRECT* r, int n)
{
    // Shifting the marker would turn an empty rectangle into an ordinary one.
    if (RectIsEmpty(r))
        return;
    SPOINT lo{r->xmin, r->ymin};
    SPOINT hi{r->xmax, r->ymax};
    // Each edge is rounded downward separately, so a right shift can change the size unevenly:
    // 1..4 shifted by -1 becomes 0..2.
    PointShift(&lo, n);
    PointShift(&hi, n);
    r->xmin = lo.x;
    r->ymin = lo.y;
    r->xmax = hi.x;
    r->ymax = hi.y;
}

// Adds without widening or clamping, so the moved edges must fit in 32 bits. Empty rectangles keep
// their marker.
void RectOffset(SCOORD dx, SCOORD dy, SRECT* r)
{
    if (RectIsEmpty(r))
        return;
    r->xmin += dx;
    r->xmax += dx;
    r->ymin += dy;
    r->ymax += dy;
}

// Edges belong to the rectangle, so two that merely touch do intersect.
bool RectTestIntersect(const SRECT* a, const SRECT* b)
{
    if (RectIsEmpty(a) || RectIsEmpty(b))
        return false;
    return a->xmin <= b->xmax && b->xmin <= a->xmax && a->ymin <= b->ymax && b->ymin <= a->ymax;
}

bool RectIntersect(const SRECT* a, const SRECT* b, SRECT* out)
{
    // `out` is written in both cases: it is marked empty when nothing is shared. Touching
    // rectangles give true with a result of zero width or height.
    if (!RectTestIntersect(a, b)) {
        RectSetEmpty(out);
        return false;
    }
    SRECT r;
    r.xmin = std::max(a->xmin, b->xmin);
    r.xmax = std::min(a->xmax, b->xmax);
    r.ymin = std::max(a->ymin, b->ymin);
    r.ymax = std::min(a->ymax, b->ymax);
    *out = r;
    return true;
}

bool RectPointIn(const SRECT* r, const SPOINT* p)
{
    if (RectIsEmpty(r))
        return false;
    return p->x >= r->xmin && p->x <= r->xmax && p->y >= r->ymin && p->y <= r->ymax;
}

bool RectEqual(const SRECT* a, const SRECT* b)
{
    // Two empty rectangles are equal whatever their other edges hold.
    if (RectIsEmpty(a) || RectIsEmpty(b))
        return RectIsEmpty(a) && RectIsEmpty(b);
    return a->xmin == b->xmin && a->xmax == b->xmax && a->ymin == b->ymin && a->ymax == b->ymax;
}

// 0 to 3 are the corners in order around the rectangle, 4 to 7 the middles of the sides, and any
// other index the centre. RectOppositePoint and MatrixTransformRect depend on this numbering.
void RectGetPoint(const SRECT* r, int i, SPOINT* out)
{
    SPOINT c;
    RectCenter(r, &c);
    switch (i) {
    case 0: *out = {r->xmin, r->ymax}; break;
    case 1: *out = {r->xmax, r->ymax}; break;
    case 2: *out = {r->xmax, r->ymin}; break;
    case 3: *out = {r->xmin, r->ymin}; break;
    case 4: *out = {c.x, r->ymax}; break;
    case 5: *out = {r->xmax, c.y}; break;
    case 6: *out = {c.x, r->ymin}; break;
    case 7: *out = {r->xmin, c.y}; break;
    default: *out = c; break;
    }
}

void RectCenter(const SRECT* r, SPOINT* out)
{
    SPOINT lo{r->xmin, r->ymin};
    SPOINT hi{r->xmax, r->ymax};
    PointAverage(&lo, &hi, out);
}

// Pairs 0 with 2, 1 with 3, 4 with 6 and 5 with 7: for 5, 4 + (1 + 2) % 4 = 7. Anything else gives
// 8, which RectGetPoint takes as the centre.
int RectOppositePoint(int i)
{
    if (i >= 0 && i < 4)
        return (i + 2) % 4;
    if (i >= 4 && i < 8)
        return 4 + (i - 4 + 2) % 4;
    return 8;
}

// The longer side. It is computed in 64 bits and clamped, since edges at opposite limits are
// almost 2^32 apart.
SCOORD RectSize(const SRECT* r)
{
    if (RectIsEmpty(r))
        return 0;
    int64_t w = static_cast<int64_t>(r->xmax) - r->xmin;
    int64_t h = static_cast<int64_t>(r->ymax) - r->ymin;
    return GeoClamp32(std::max(w, h));
}

SCOORD RectDistance(const SRECT* a, const SRECT* b)
{
    if (RectIsEmpty(a) || RectIsEmpty(b))
        return INT32_MAX;
    // The gap along an axis, or 0 where the spans overlap or touch. With both rectangles
    // overlapping on one axis the result is a straight gap; gaps of 3 and 4 give a diagonal of 5.
    int64_t dx = std::max<int64_t>({0, static_cast<int64_t>(b->xmin) - a->xmax, static_cast<int64_t>(a->xmin) - b->xmax});
    int64_t dy = std::max<int64_t>({0, static_cast<int64_t>(b->ymin) - a->ymax, static_cast<int64_t>(a->ymin) - b->ymax});
    return GeoVectorLength(dx, dy);
}

// ---------------------------------------------------------------------------
// Matrices.

void MatrixIdentity(MATRIX* m)
{
    m->a = m->d = fixed1;
    m->b = m->c = 0;
    m->tx = m->ty = 0;
}

bool MatrixIsIdentity(const MATRIX* m)
{
    return m->a == fixed1 && m->d == fixed1 && m->b == 0 && m->c == 0 && m->tx == 0 && m->ty == 0;
}

namespace {

// `ratio` is 16.16, with 65536 meaning all of b. From 0 to 255 at 32768 it gives (255 * 32768 +
// 0x8000) >> 16 = 128.
int32_t LerpTerm(int32_t a, int32_t b, int ratio)
{
    const int64_t d = static_cast<int64_t>(b) - a;
    const int64_t v = a + ((d * ratio + 0x8000) >> 16);
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void Interpolate(const MATRIX* a, const MATRIX* b, int ratio, MATRIX* out)
{
    const MATRIX r{LerpTerm(a->a, b->a, ratio), LerpTerm(a->b, b->b, ratio), LerpTerm(a->c, b->c, ratio),
                   LerpTerm(a->d, b->d, ratio), LerpTerm(a->tx, b->tx, ratio), LerpTerm(a->ty, b->ty, ratio)};
    *out = r;
}

void Interpolate(const SRGB* a, const SRGB* b, int ratio, SRGB* out)
{
    SRGB r;
    r.all = 0;
    // Works on the four bytes separately, whatever their order. A ratio outside 0 to 65536
    // overshoots, and without the clamp the excess would spill into the next byte.
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t ca = static_cast<int32_t>((a->all >> shift) & 0xFF);
        const int32_t cb = static_cast<int32_t>((b->all >> shift) & 0xFF);
        r.all |= static_cast<uint32_t>(std::clamp<int32_t>(LerpTerm(ca, cb, ratio), 0, 255)) << shift;
    }
    *out = r;
}

// `a` acts first, then `b`. A shift by 10 followed by a scale of 2 has tx = 20, while the scale
// followed by the shift has tx = 10. `out` may be `a` or `b`, which MatrixRotate and MatrixScale
// make use of.
void MatrixConcat(const MATRIX* a, const MATRIX* b, MATRIX* out)
{
    // Each term is the exact 64-bit sum of products, rounded once.
    MATRIX r;
    r.a = GeoWrap32(GeoRoundShift16(static_cast<int64_t>(a->a) * b->a + static_cast<int64_t>(a->b) * b->c));
    r.b = GeoWrap32(GeoRoundShift16(static_cast<int64_t>(a->a) * b->b + static_cast<int64_t>(a->b) * b->d));
    r.c = GeoWrap32(GeoRoundShift16(static_cast<int64_t>(a->c) * b->a + static_cast<int64_t>(a->d) * b->c));
    r.d = GeoWrap32(GeoRoundShift16(static_cast<int64_t>(a->c) * b->b + static_cast<int64_t>(a->d) * b->d));
    r.tx = GeoWrap32(GeoRoundShift16(static_cast<int64_t>(a->tx) * b->a + static_cast<int64_t>(a->ty) * b->c) + b->tx);
    r.ty = GeoWrap32(GeoRoundShift16(static_cast<int64_t>(a->tx) * b->b + static_cast<int64_t>(a->ty) * b->d) + b->ty);
    *out = r;
}

bool MatrixInvert(const MATRIX* m, MATRIX* out)
{
    // det in 32.32; each coefficient of the inverse is (cofactor << 32) / det in 16.16.
    __int128 det = static_cast<__int128>(m->a) * m->d - static_cast<__int128>(m->b) * m->c;
    // A matrix that flattens the plane cannot be undone; `out` still receives a usable matrix, and
    // the result tells the caller.
    if (det == 0) {
        MatrixIdentity(out);
        return false;
    }
    MATRIX r;
    const __int128 one = static_cast<__int128>(1) << 32;
    r.a = GeoClamp32(GeoDivRound(static_cast<__int128>(m->d) * one, det));
    r.b = GeoClamp32(GeoDivRound(-static_cast<__int128>(m->b) * one, det));
    r.c = GeoClamp32(GeoDivRound(-static_cast<__int128>(m->c) * one, det));
    r.d = GeoClamp32(GeoDivRound(static_cast<__int128>(m->a) * one, det));
    // tx' = (c*ty - d*tx) / det, ty' = (b*tx - a*ty) / det, in twips.
    __int128 ntx = static_cast<__int128>(m->c) * m->ty - static_cast<__int128>(m->d) * m->tx;
    __int128 nty = static_cast<__int128>(m->b) * m->tx - static_cast<__int128>(m->a) * m->ty;
    // For a scale of 2 with tx = 100, det is 2^34 and ntx is -13107200, so tx becomes -50 while a
    // becomes 0.5. The factor 65536 makes up for det having 32 fraction bits and ntx only 16.
    r.tx = GeoClamp32(GeoDivRound(ntx * 65536, det));
    r.ty = GeoClamp32(GeoDivRound(nty * 65536, det));
    *out = r;
    return true;
}

void MatrixTransformPoint(const MATRIX* m, const SPOINT* p, SPOINT* out)
{
    SPOINT r;
    r.x = GeoWrap32(GeoRoundShift16(static_cast<int64_t>(m->a) * p->x + static_cast<int64_t>(m->c) * p->y) + m->tx);
    r.y = GeoWrap32(GeoRoundShift16(static_cast<int64_t>(m->b) * p->x + static_cast<int64_t>(m->d) * p->y) + m->ty);
    *out = r;
}

// Leaves out tx and ty, as suits differences and directions, which a shift must not change.
void MatrixDeltaTransformPoint(const MATRIX* m, const SPOINT* p, SPOINT* out)
{
    SPOINT r;
    r.x = GeoWrap32(GeoRoundShift16(static_cast<int64_t>(m->a) * p->x + static_cast<int64_t>(m->c) * p->y));
    r.y = GeoWrap32(GeoRoundShift16(static_cast<int64_t>(m->b) * p->x + static_cast<int64_t>(m->d) * p->y));
    *out = r;
}

// Gives the upright bounding box of the four mapped corners. A rotation therefore enlarges it, and
// mapping back does not in general return the original.
void MatrixTransformRect(const MATRIX* m, const SRECT* r, SRECT* out)
{
    if (RectIsEmpty(r)) {
        RectSetEmpty(out);
        return;
    }
    SRECT result;
    RectSetEmpty(&result);
    for (int i = 0; i < 4; ++i) {
        SPOINT corner;
        SPOINT mapped;
        RectGetPoint(r, i, &corner);
        MatrixTransformPoint(m, &corner, &mapped);
        RectUnionPoint(&mapped, &result);
    }
    *out = result;
}

// Uses the root mean square of the two axis scales: a uniform 2 gives sqrt(8 / 2) = 2 and a pure
// rotation 1. Scales of 3 and 1 give sqrt(5), so a thickness of 20 becomes 45.
SCOORD MatrixTransformThickness(const MATRIX* m, SCOORD thickness)
{
    double a = m->a / 65536.0, b = m->b / 65536.0, c = m->c / 65536.0, d = m->d / 65536.0;
    double scale = std::sqrt((a * a + b * b + c * c + d * d) / 2.0);
    return GeoRoundToInt32(thickness * scale);
}

void MatrixMap(const SRECT* from, const SRECT* to, MATRIX* m)
{
    int64_t fw = static_cast<int64_t>(from->xmax) - from->xmin;
    int64_t fh = static_cast<int64_t>(from->ymax) - from->ymin;
    int64_t tw = static_cast<int64_t>(to->xmax) - to->xmin;
    int64_t th = static_cast<int64_t>(to->ymax) - to->ymin;
    m->b = m->c = 0;
    // A side without extent cannot define a scale, so that axis keeps 1.0 and is only moved.
    m->a = fw == 0 ? fixed1 : GeoClamp32(GeoDivRound(static_cast<__int128>(tw) * 65536, fw));
    m->d = fh == 0 ? fixed1 : GeoClamp32(GeoDivRound(static_cast<__int128>(th) * 65536, fh));
    // Uses the scale just rounded, so the left edge still lands exactly: 10..110 onto 50..250
    // gives a = 2.0 and tx = 50 - 20 = 30, and 10 maps to 50.
    m->tx = GeoWrap32(to->xmin - GeoRoundShift16(static_cast<int64_t>(m->a) * from->xmin));
    m->ty = GeoWrap32(to->ymin - GeoRoundShift16(static_cast<int64_t>(m->d) * from->ymin));
}

// Fits `from` inside `to` with one scale for both axes: 100 by 50 into 200 by 200 has the choice
// of 2 and 4, takes 2, and leaves the spare height split above and below.
void MatrixMapAspect(const SRECT* from, const SRECT* to, MATRIX* m)
{
    int64_t fw = static_cast<int64_t>(from->xmax) - from->xmin;
    int64_t fh = static_cast<int64_t>(from->ymax) - from->ymin;
    int64_t tw = static_cast<int64_t>(to->xmax) - to->xmin;
    int64_t th = static_cast<int64_t>(to->ymax) - to->ymin;
    // INT32_MAX marks an axis that has no say, so the minimum picks the other one. If neither has,
    // the scale falls back to 1.0.
    SFIXED sx = fw == 0 ? INT32_MAX : GeoClamp32(GeoDivRound(static_cast<__int128>(tw) * 65536, fw));
    SFIXED sy = fh == 0 ? INT32_MAX : GeoClamp32(GeoDivRound(static_cast<__int128>(th) * 65536, fh));
    SFIXED s = std::min(sx, sy);
    if (s == INT32_MAX)
        s = fixed1;
    m->a = m->d = s;
    m->b = m->c = 0;
    // Centre of `from` onto the centre of `to`.
    SPOINT fc, tc;
    RectCenter(from, &fc);
    RectCenter(to, &tc);
    m->tx = GeoWrap32(tc.x - GeoRoundShift16(static_cast<int64_t>(s) * fc.x));
    m->ty = GeoWrap32(tc.y - GeoRoundShift16(static_cast<int64_t>(s) * fc.y));
}

// Scales are the lengths of the two mapped axes and thus not negative; a mirroring shows up in the
// angles instead. A pure rotation gives the same angle twice, and a skew makes them differ. Either
// output may be null.
void MatrixDecompose(const MATRIX* m, SPOINT* scale, SPOINT* angles)
{
    if (scale) {
        scale->x = GeoVectorLength(m->a, m->b);
        scale->y = GeoVectorLength(m->c, m->d);
    }
    if (angles) {
        angles->x = _FPATan2(m->b, m->a);
        // Negated in 64 bits, because -INT32_MIN does not fit in 32; that one value is cut to
        // INT32_MAX.
        angles->y = _FPATan2(static_cast<SCOORD>(-static_cast<int64_t>(m->c) > INT32_MAX ? INT32_MAX : -static_cast<int64_t>(m->c)), m->d);
    }
}

bool MatrixIsScaled(const MATRIX* m)
{
    SPOINT scale;
    MatrixDecompose(m, &scale, nullptr);
    // One unit of 1/65536 is allowed, since the rounded sines and cosines of a rotation need not
    // give a length of exactly 1.0.
    return std::abs(scale.x - fixed1) > 1 || std::abs(scale.y - fixed1) > 1;
}

bool MatrixIsRotated(const MATRIX* m)
{
    // A half turn leaves b at 0 and shows only in the negative a; a mirroring in x is reported for
    // the same reason.
    return m->b != 0 || m->a < 0;
}

bool MatrixIsFlipped(const MATRIX* m)
{
    // A negative determinant means the order of the axes is reversed. Mirroring both axes is a
    // half turn and does not count.
    return static_cast<int64_t>(m->a) * m->d - static_cast<int64_t>(m->b) * m->c < 0;
}

bool MatrixIsSkewed(const MATRIX* m, double tolerance)
{
    double ax = m->a, ay = m->b, bx = m->c, by = m->d;
    double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
    if (la == 0.0 || lb == 0.0)
        return false;
    // This is the cosine of the angle between the mapped axes: 0 when they are perpendicular, 1
    // when parallel. The 16.16 factor cancels out, so `tolerance` is a plain cosine.
    return std::fabs((ax * bx + ay * by) / (la * lb)) > tolerance;
}

// The shift acts after the rest of the matrix, so dx and dy are not scaled or turned by it.
void MatrixTranslate(MATRIX* m, SCOORD dx, SCOORD dy)
{
    m->tx = GeoWrap32(static_cast<int64_t>(m->tx) + dx);
    m->ty = GeoWrap32(static_cast<int64_t>(m->ty) + dy);
}

void MatrixRotate(MATRIX* m, SFIXED angle)
{
    SFIXED cs = _FPCos(angle);
    SFIXED sn = _FPSin(angle);
    // Appended after m, so the turn is about the origin and carries tx and ty along. Positive
    // angles go from the x axis towards positive y.
    MATRIX rot{cs, sn, -sn, cs, 0, 0};
    MatrixConcat(m, &rot, m);
}

// Also appended, so existing tx and ty are scaled: tx = 10 with sx = 2.0 becomes 20.
void MatrixScale(MATRIX* m, SFIXED sx, SFIXED sy)
{
    MATRIX s{sx, 0, 0, sy, 0, 0};
    MatrixConcat(m, &s, m);
}

// ---------------------------------------------------------------------------
// Colour transforms.

void ColorTransform::Clear()
{
    flags = 0;
    // Multipliers have 8 fraction bits, so 256 is 1.0 and leaves a channel as it is.
    aa = ra = ga = ba = 256;
    ab = rb = gb = bb = 0;
}

// Has to run after any direct change to the fields, because Apply looks at `flags` alone to decide
// whether there is work.
void ColorTransform::CalcFlags()
{
    flags = 0;
    if (aa != 256 || ra != 256 || ga != 256 || ba != 256)
        flags |= needMultiply;
    if (ab != 0 || rb != 0 || gb != 0 || bb != 0)
        flags |= needAdd;
}

SRGB ColorTransform::Apply(SRGB color) const
{
    if (flags == 0)
        return color;
    SRGB r;
    // Multiplies, then adds, and clamps only the end result: 200 with a multiplier of 128 and an
    // addend of 30 gives 100 + 30 = 130.
    r.rgb.alpha = GeoClampChannel(((color.rgb.alpha * aa) >> 8) + ab);
    r.rgb.red = GeoClampChannel(((color.rgb.red * ra) >> 8) + rb);
    r.rgb.green = GeoClampChannel(((color.rgb.green * ga) >> 8) + gb);
    r.rgb.blue = GeoClampChannel(((color.rgb.blue * ba) >> 8) + bb);
    return r;
}

// Leaves `flags` out, as they are derived from the fields compared.
bool ColorTransform::Equal(const ColorTransform& o) const
{
    return aa == o.aa && ab == o.ab && ra == o.ra && rb == o.rb && ga == o.ga && gb == o.gb && ba == o.ba && bb == o.bb;
}

void ColorTransform::Apply(SRGB* color) const
{
    *color = Apply(*color);
}

// Folds `inner` in so that it acts first and the present transform second. Results are limited to
// 16 bits, and rounding may differ slightly from applying the two in turn.
void ColorTransform::Concat(const ColorTransform& inner)
{
    auto mul = [](int16_t outer, int16_t in) {
        return static_cast<int16_t>(std::clamp((static_cast<int32_t>(outer) * in) >> 8, -32768, 32767));
    };
    auto add = [](int16_t outerMul, int16_t outerAdd, int16_t inAdd) {
        return static_cast<int16_t>(std::clamp(((static_cast<int32_t>(inAdd) * outerMul) >> 8) + outerAdd, -32768, 32767));
    };
    // The addends come first because they need the old multipliers: with ra = 128, rb = 10 and an
    // inner rb of 40, the new rb is 20 + 10 = 30.
    ab = add(aa, ab, inner.ab);
    rb = add(ra, rb, inner.rb);
    gb = add(ga, gb, inner.gb);
    bb = add(ba, bb, inner.bb);
    aa = mul(aa, inner.aa);
    ra = mul(ra, inner.ra);
    ga = mul(ga, inner.ga);
    ba = mul(ba, inner.ba);
    CalcFlags();
}

// ---------------------------------------------------------------------------
// 3D matrices.

Matrix3D::Matrix3D(const MATRIX& mat)
{
    // The entries not set below keep their identity values, so z passes through unchanged.
    init(1.0f);
    m[0] = static_cast<float>(mat.a / 65536.0);
    m[1] = static_cast<float>(mat.b / 65536.0);
    m[4] = static_cast<float>(mat.c / 65536.0);
    m[5] = static_cast<float>(mat.d / 65536.0);
    // Translations are whole coordinates, not 16.16, so they are not divided.
    m[12] = static_cast<float>(mat.tx);
    m[13] = static_cast<float>(mat.ty);
}

// `s` scales the three axes only; m[15] stays 1 so that the perspective divisor is 1.
void Matrix3D::init(float s)
{
    for (float& v : m)
        v = 0.0f;
    m[0] = m[5] = m[10] = s;
    m[15] = 1.0f;
}

bool Matrix3D::isIdentity() const
{
    for (int i = 0; i < 16; ++i) {
        // Indexes 0, 5, 10 and 15 are the diagonal. The comparison is exact; nearEqual is the
        // tolerant one.
        float want = (i % 5 == 0) ? 1.0f : 0.0f;
        if (m[i] != want)
            return false;
    }
    return true;
}

// Adds to the translation row, so the shift acts after the existing rotation and scale.
void Matrix3D::move(float x, float y, float z)
{
    m[12] += x;
    m[13] += y;
    m[14] += z;
}

void Matrix3D::scale(float sx, float sy, float sz)
{
    // Scales columns, which places it after the existing transform; the last row is included, so
    // the translation is scaled too.
    for (int row = 0; row < 4; ++row) {
        m[row * 4 + 0] *= sx;
        m[row * 4 + 1] *= sy;
        m[row * 4 + 2] *= sz;
    }
}

void Matrix3D::mulInPlace(Matrix3D& out, const Matrix3D& a, const Matrix3D& b)
{
    // Collected apart because `out` may be `a` or `b`, as it is in both rotate methods; writing
    // directly would overwrite factors still to be read.
    float r[16];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[row * 4 + k] * b.m[k * 4 + col];
            r[row * 4 + col] = s;
        }
    }
    for (int i = 0; i < 16; ++i)
        out.m[i] = r[i];
}

bool Matrix3D::nearEqual(const Matrix3D& other) const
{
    static const int elements[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    for (int i : elements) {
        // Written as a negated "less than" so that a NaN counts as different. The perspective
        // column (3, 7, 11, 15) is not compared.
        if (!(std::fabs(m[i] - other.m[i]) < 1e-5f))
            return false;
    }
    return true;
}

bool Matrix3D::EqualNonTranslational(const Matrix3D& other) const
{
    // The same test without 12, 13 and 14, the translation.
    static const int elements[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i : elements) {
        if (!(std::fabs(m[i] - other.m[i]) < 1e-5f))
            return false;
    }
    return true;
}

void Matrix3D::apply(float x, float y, float z, float* ox, float* oy, float* oz) const
{
    float w = x * m[3] + y * m[7] + z * m[11] + m[15];
    // A point with w = 0 has no finite image; dividing by 1 instead keeps infinities out of the
    // results.
    if (w == 0.0f)
        w = 1.0f;
    *ox = (x * m[0] + y * m[4] + z * m[8] + m[12]) / w;
    *oy = (x * m[1] + y * m[5] + z * m[9] + m[13]) / w;
    *oz = (x * m[2] + y * m[6] + z * m[10] + m[14]) / w;
}

namespace {

// The rotation matrix about one axis, row-vector convention.
Matrix3D GeoAxisRotation(int axis, float radians)
{
    Matrix3D r;
    float c = std::cos(radians), s = std::sin(radians);
    // The turn goes from y to z, z to x or x to y. About axis 2 by 90 degrees, (1, 0, 0) becomes
    // (0, 1, 0). Any axis other than 0 and 1 is taken as z.
    int i = axis == 0 ? 1 : (axis == 1 ? 2 : 0);   // the axis turned from
    int j = axis == 0 ? 2 : (axis == 1 ? 0 : 1);   // the axis turned towards
    r.m[i * 4 + i] = c;
    r.m[i * 4 + j] = s;
    r.m[j * 4 + i] = -s;
    r.m[j * 4 + j] = c;
    return r;
}

} // namespace

// Turns after the existing transform, about the origin of the outer space, so the translation
// moves as well.
void Matrix3D::rotateAxis(int axis, float radians)
{
    mulInPlace(*this, *this, GeoAxisRotation(axis, radians));
}

// Turns before the existing transform, about the object's own origin; the translation row stays as
// it was.
void Matrix3D::preRotateAboutAxis(int axis, float radians)
{
    mulInPlace(*this, GeoAxisRotation(axis, radians), *this);
}

// Gauss-Jordan elimination on the matrix with an identity beside it: the steps that reduce the
// left half to the identity turn the right half into the inverse. It runs in doubles and writes
// back only at the end, so a false result leaves the matrix unchanged.
bool Matrix3D::invert()
{
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[r * 4 + c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        // Taking the largest entry of the column as pivot avoids dividing by a small one and also
        // steps over a zero on the diagonal.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        }
        if (std::fabs(a[pivot][col]) < 1e-12)
            return false;
        for (int c = 0; c < 8; ++c)
            std::swap(a[col][c], a[pivot][c]);
        double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            // Copied out first, because the loop clears a[r][col] on its way.
            double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m[r * 4 + c] = static_cast<float>(a[r][c + 4]);
    }
    return true;
}

// Splits the matrix into the parts recomposeTRS takes: scale, then turns about x, y and z, then
// translation. Skew and perspective have no place in them and are lost. The fourth element of each
// array is not written.
void Matrix3D::decomposeTRS(float translation[4], float rotation[4], float scale[4]) const
{
    translation[0] = m[12];
    translation[1] = m[13];
    translation[2] = m[14];
    double rows[3][3];
    double len[3];
    for (int r = 0; r < 3; ++r) {
        len[r] = std::sqrt(static_cast<double>(m[r * 4]) * m[r * 4] + static_cast<double>(m[r * 4 + 1]) * m[r * 4 + 1]
                           + static_cast<double>(m[r * 4 + 2]) * m[r * 4 + 2]);
        // An axis scaled to nothing has no direction; the matching unit axis stands in for it and
        // avoids a division by zero.
        for (int c = 0; c < 3; ++c)
            rows[r][c] = len[r] > 0.0 ? m[r * 4 + c] / len[r] : (r == c ? 1.0 : 0.0);
    }
    // A mirrored matrix keeps a proper rotation with a negative x scale.
    double det = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1])
        - rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0])
        + rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
    if (det < 0.0) {
        len[0] = -len[0];
        for (double& v : rows[0])
            v = -v;
    }
    for (int i = 0; i < 3; ++i)
        scale[i] = static_cast<float>(len[i]);
    // rows = Rx * Ry * Rz: row 0 is (cy cz, cy sz, -sy), row 1 ends in sx cy, row 2 in cx cy.
    double sy = std::clamp(-rows[0][2], -1.0, 1.0);
    double y = std::asin(sy);
    double x, z;
    if (std::fabs(std::cos(y)) > 1e-6) {
        x = std::atan2(rows[1][2], rows[2][2]);
        z = std::atan2(rows[0][1], rows[0][0]);
    } else {
        // Locked: put all of the turn about x.
        z = 0.0;
        // With the y turn at a quarter, the x and z turns act about the same line and only their
        // combination is known. With z at 0, row 1 starts (sx sy, cx), and multiplying by sy,
        // which is 1 or -1, leaves sx.
        x = std::atan2(rows[1][0] * sy, rows[1][1]);
    }
    rotation[0] = static_cast<float>(x);
    rotation[1] = static_cast<float>(y);
    rotation[2] = static_cast<float>(z);
}

// Replaces all 16 entries. The order of scale and turns must match what decomposeTRS assumes, or a
// round trip would give another matrix.
void Matrix3D::recomposeTRS(const float translation[4], const float rotation[4], const float scale[4])
{
    init(1.0f);
    m[0] = scale[0];
    m[5] = scale[1];
    m[10] = scale[2];
    rotateAxis(0, rotation[0]);
    rotateAxis(1, rotation[1]);
    rotateAxis(2, rotation[2]);
    // Set last, so that the rotations above do not turn the translation.
    m[12] = translation[0];
    m[13] = translation[1];
    m[14] = translation[2];
}

// Blends the decomposed parts instead of the raw entries, so a turn halfway through keeps its size
// rather than shrinking. `s` runs from 0 (this matrix) to 1 (`end`); perspective is not carried
// over.
void Matrix3D::interpolateTo(const Matrix3D& end, float s)
{
    float t0[4] = {}, r0[4] = {}, s0[4] = {}, t1[4] = {}, r1[4] = {}, s1[4] = {};
    decomposeTRS(t0, r0, s0);
    end.decomposeTRS(t1, r1, s1);
    float t[4] = {}, r[4] = {}, sc[4] = {};
    for (int i = 0; i < 3; ++i) {
        t[i] = t0[i] + (t1[i] - t0[i]) * s;
        sc[i] = s0[i] + (s1[i] - s0[i]) * s;
        // Turn the short way round.
        float d = r1[i] - r0[i];
        const float twoPi = static_cast<float>(2.0 * geoPi);
        // From 170 to -170 degrees the difference is -340; adding a full turn makes it 20, so
        // halfway lies at 180 and not at 0.
        while (d > static_cast<float>(geoPi))
            d -= twoPi;
        while (d < -static_cast<float>(geoPi))
            d += twoPi;
        r[i] = r0[i] + d * s;
    }
    recomposeTRS(t, r, sc);
}

namespace {

SCOORD RoundToCoord(float v)
{
    // Only a NaN differs from itself; it becomes 0.
    if (!(v == v))
        return 0;
    // 2147483520 is the largest float below 2^31, so everything from there up saturates and the
    // rounding below stays in range.
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<SCOORD>(std::lround(v));
}

} // namespace

// Goes through floats, which hold whole numbers exactly only up to 2^24, so larger coordinates
// lose their lowest bits. `in` and `out` may be the same point.
void Matrix3DApplyPoint(const Matrix3D& m, const SPOINT3D& in, SPOINT3D& out)
{
    float x, y, z;
    m.apply(static_cast<float>(in.x), static_cast<float>(in.y), static_cast<float>(in.z), &x, &y, &z);
    out = SPOINT3D{RoundToCoord(x), RoundToCoord(y), RoundToCoord(z)};
}
