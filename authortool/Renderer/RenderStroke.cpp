// Strokes turned into filled outlines (fill rule 2): widths, pixel hinting,
// thin bands and thick offset curves, round, bevel and miter joins, round,
// square and flat caps, and dots.
//
// Orientation: every outline runs with its right side forward and its left
// side backward (left being the side of the normal (dy, -dx) in y-down
// coordinates), so all pieces of a stroke wind the same way and overlaps
// stay inside under the nonzero rule. Round joins run from `from` to `to`
// by falling angle.
#include "Renderer/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Geometry/Curve.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/Spin.h"
#include "Renderer/RenderTape.h"

namespace {

constexpr SFIXED kDegree = 0x10000;
constexpr SFIXED kHalfTurn = 180 * kDegree;
// Caps are half turns; angles of the two exactly opposite points may round
// a few units past 180 degrees.
constexpr SFIXED kCapSlack = 16;
constexpr int kMaxThickDepth = 5;
constexpr int kMaxThinDepth = 8;

// Coordinates may lie anywhere in the 32-bit range: sums saturate.
SCOORD Sat(int64_t v)
{
    return static_cast<SCOORD>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

SPOINT Add(const SPOINT& a, const SPOINT& b)
{
    return SPOINT{Sat(int64_t{a.x} + b.x), Sat(int64_t{a.y} + b.y)};
}

SPOINT Sub(const SPOINT& a, const SPOINT& b)
{
    return SPOINT{Sat(int64_t{a.x} - b.x), Sat(int64_t{a.y} - b.y)};
}

void Shift(CURVE* c, int32_t dx, int32_t dy)
{
    const SPOINT d{dx, dy};
    c->anchor1 = Add(c->anchor1, d);
    c->control = Add(c->control, d);
    c->anchor2 = Add(c->anchor2, d);
}

int Sign(int64_t v)
{
    return (v > 0) - (v < 0);
}

// CurveFlatness(c) > 2 without its square root: the flatness is
// sqrt(d2) / 4 rounded (halves up), above 2 exactly when sqrt(d2) >= 10,
// that is d2 >= 100 (the double d2 is exact wherever that is in doubt).
bool FlatterThan2(const CURVE& c)
{
    if (c.isLine)
        return false;
    const int64_t dx = int64_t{c.anchor1.x} - 2 * int64_t{c.control.x} + c.anchor2.x;
    const int64_t dy = int64_t{c.anchor1.y} - 2 * int64_t{c.control.y} + c.anchor2.y;
    return static_cast<double>(dx) * dx + static_cast<double>(dy) * dy >= 100;
}

// ---------------------------------------------------------------------------
// The library's rounded trigonometry, mostly without calling it.
//
// Joins and caps place their arc points with PointPolar and size the arcs
// with _FPCos: each is a double from the maths library, scaled and rounded
// to an integer. PolarOffset and Cos16From below work out the same double to
// within far less than kSureRelative (relative to the scale) plus
// kSureAbsolute, and give the rounded integer only when every value that
// close to theirs rounds to the same integer; otherwise (for values within
// the margin of a half, as exact halves are, and beyond 2^30) they call the
// library functions. So the integers are always the library's own.
//
// Their error: the angle is reduced in integers, exactly, to a quarter
// turn; the sine and cosine of its whole degrees come from a table (the
// library's, within an ulp) and those of the rest, under a degree, from
// series within 1e-16. Its radians differ from the library's argument
// angle / 65536 * pi / 180 by under 3e-13 for any 16.16 angle, and the
// library's sine and cosine are within an ulp or two. Scaled by r, the two
// doubles differ by less than |r| 1e-12 + 2^-22 for products below 2^30;
// the margin is ten times that.

constexpr double kSureRelative = 1e-11;
constexpr double kSureAbsolute = 1e-6;

int64_t Floor(double v)
{
    const auto t = static_cast<int64_t>(v);
    return t - (static_cast<double>(t) > v);
}

// The nearest integer of every value within `margin` of v, when they all
// have the same one (no half then lies within reach, so how halves round
// does not matter); false when they may not, or when |v| nears 2^30.
// v + 0.5 is within 2^-23 of its double, less than the margin's own least
// part; its fraction is exact.
bool SureRound(double v, double margin, int64_t* out)
{
    if (!(v > -0x1p30 && v < 0x1p30))
        return false;
    const double f = v + 0.5;
    const int64_t k = Floor(f);
    const double fraction = f - static_cast<double>(k);
    if (!(fraction > margin && fraction < 1 - margin))
        return false;
    *out = k;
    return true;
}

// Sine and cosine of the whole degrees 0 to 89.
constexpr double kDegreeTable[90][2] = {
    {0x0.0p+0, 0x1.0000000000000p+0}, {0x1.1df0b2b89dd1ep-6, 0x1.ffec097f5af8ap-1},
    {0x1.1de58c9f7dc27p-5, 0x1.ffb0278bf0567p-1}, {0x1.acbc748efc90ep-5, 0x1.ff4c5ed12e61dp-1},
    {0x1.1db8f6d6a5128p-4, 0x1.fec0b7170fff6p-1}, {0x1.64fd6b8c28102p-4, 0x1.fe0d3b41815a2p-1},
    {0x1.ac2609b3c576cp-4, 0x1.fd31f94f867c6p-1}, {0x1.f32d44c4f62d3p-4, 0x1.fc2f025a23e8bp-1},
    {0x1.1d06c968d9e19p-3, 0x1.fb046a930947ap-1}, {0x1.4060b67a85375p-3, 0x1.f9b24942fe45cp-1},
    {0x1.63a1a7e0b7389p-3, 0x1.f838b8c811c17p-1}, {0x1.86c6ddd76624fp-3, 0x1.f697d6938b6c2p-1},
    {0x1.a9cd9ac4258f6p-3, 0x1.f4cfc327a0080p-1}, {0x1.ccb3236cdc675p-3, 0x1.f2e0a214e870fp-1},
    {0x1.ef74bf2e4b91dp-3, 0x1.f0ca99f79ba25p-1}, {0x1.0907dc1930690p-2, 0x1.ee8dd4748bf15p-1},
    {0x1.1a40add328e29p-2, 0x1.ec2a7e35e7b80p-1}, {0x1.2b637cf83d5c8p-2, 0x1.e9a0c6e7bdb1fp-1},
    {0x1.3c6ef372fe94fp-2, 0x1.e6f0e134454ffp-1}, {0x1.4d61bd000cddcp-2, 0x1.e41b02bfeb4cbp-1},
    {0x1.5e3a8748a0bf5p-2, 0x1.e11f642522d1cp-1}, {0x1.6ef801fced33cp-2, 0x1.ddfe40effb805p-1},
    {0x1.7f98deee59681p-2, 0x1.dab7d7997cb58p-1}, {0x1.901bd2298ffabp-2, 0x1.d74c6982c666fp-1},
    {0x1.a07f921061ad1p-2, 0x1.d3bc3aeff7f95p-1}, {0x1.b0c2d77379853p-2, 0x1.d0079302dd767p-1},
    {0x1.c0e45dabe05c8p-2, 0x1.cc2ebbb5638cap-1}, {0x1.d0e2e2b44de00p-2, 0x1.c83201d3d2c6dp-1},
    {0x1.e0bd274245079p-2, 0x1.c411b4f6d2708p-1}, {0x1.f071eedefa0edp-2, 0x1.bfce277d339c6p-1},
    {0x1.fffffffffffffp-2, 0x1.bb67ae8584cabp-1}, {0x1.07b3120fddf13p-1, 0x1.b6dea1e76eadep-1},
    {0x1.0f5193eacdd2ap-1, 0x1.b2335c2cda945p-1}, {0x1.16daed770771dp-1, 0x1.ad663a8ae2fdcp-1},
    {0x1.1e4e88411fd13p-1, 0x1.a8779cda8eea4p-1}, {0x1.25abcf87c4978p-1, 0x1.a367e59158747p-1},
    {0x1.2cf2304755a5ep-1, 0x1.9e3779b97f4a8p-1}, {0x1.342119455beb6p-1, 0x1.98e6c0ea27a14p-1},
    {0x1.3b37fb1bdc939p-1, 0x1.9376253f463d1p-1}, {0x1.4236484487abdp-1, 0x1.8de613515a328p-1},
    {0x1.491b7523c161cp-1, 0x1.8836fa2cf5039p-1}, {0x1.4fe6f81384fd4p-1, 0x1.82694b4a11c37p-1},
    {0x1.5698496e20bd8p-1, 0x1.7c7d7a833bec2p-1}, {0x1.5d2ee398c9c2bp-1, 0x1.7673fe0c86982p-1},
    {0x1.63aa430e07310p-1, 0x1.704d4e6a54d39p-1}, {0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},
    {0x1.704d4e6a54d38p-1, 0x1.63aa430e07310p-1}, {0x1.7673fe0c86982p-1, 0x1.5d2ee398c9c2bp-1},
    {0x1.7c7d7a833bec2p-1, 0x1.5698496e20bd8p-1}, {0x1.82694b4a11c37p-1, 0x1.4fe6f81384fd4p-1},
    {0x1.8836fa2cf5039p-1, 0x1.491b7523c161dp-1}, {0x1.8de613515a328p-1, 0x1.4236484487abep-1},
    {0x1.9376253f463d2p-1, 0x1.3b37fb1bdc939p-1}, {0x1.98e6c0ea27a14p-1, 0x1.342119455beb7p-1},
    {0x1.9e3779b97f4a8p-1, 0x1.2cf2304755a5ep-1}, {0x1.a367e59158747p-1, 0x1.25abcf87c4979p-1},
    {0x1.a8779cda8eea5p-1, 0x1.1e4e88411fd12p-1}, {0x1.ad663a8ae2fdcp-1, 0x1.16daed770771dp-1},
    {0x1.b2335c2cda945p-1, 0x1.0f5193eacdd2ap-1}, {0x1.b6dea1e76eadep-1, 0x1.07b3120fddf13p-1},
    {0x1.bb67ae8584caap-1, 0x1.0000000000001p-1}, {0x1.bfce277d339c6p-1, 0x1.f071eedefa0eep-2},
    {0x1.c411b4f6d2707p-1, 0x1.e0bd27424507ap-2}, {0x1.c83201d3d2c6cp-1, 0x1.d0e2e2b44de01p-2},
    {0x1.cc2ebbb5638cap-1, 0x1.c0e45dabe05c9p-2}, {0x1.d0079302dd767p-1, 0x1.b0c2d77379853p-2},
    {0x1.d3bc3aeff7f95p-1, 0x1.a07f921061ad1p-2}, {0x1.d74c6982c666fp-1, 0x1.901bd2298ffaap-2},
    {0x1.dab7d7997cb58p-1, 0x1.7f98deee59680p-2}, {0x1.ddfe40effb805p-1, 0x1.6ef801fced33ep-2},
    {0x1.e11f642522d1bp-1, 0x1.5e3a8748a0bf7p-2}, {0x1.e41b02bfeb4cap-1, 0x1.4d61bd000cdddp-2},
    {0x1.e6f0e134454ffp-1, 0x1.3c6ef372fe950p-2}, {0x1.e9a0c6e7bdb1fp-1, 0x1.2b637cf83d5c8p-2},
    {0x1.ec2a7e35e7b80p-1, 0x1.1a40add328e29p-2}, {0x1.ee8dd4748bf15p-1, 0x1.0907dc1930690p-2},
    {0x1.f0ca99f79ba25p-1, 0x1.ef74bf2e4b91bp-3}, {0x1.f2e0a214e870fp-1, 0x1.ccb3236cdc672p-3},
    {0x1.f4cfc327a007fp-1, 0x1.a9cd9ac4258fap-3}, {0x1.f697d6938b6c2p-1, 0x1.86c6ddd766253p-3},
    {0x1.f838b8c811c17p-1, 0x1.63a1a7e0b738cp-3}, {0x1.f9b24942fe45cp-1, 0x1.4060b67a85377p-3},
    {0x1.fb046a930947ap-1, 0x1.1d06c968d9e1ap-3}, {0x1.fc2f025a23e8bp-1, 0x1.f32d44c4f62d4p-4},
    {0x1.fd31f94f867c6p-1, 0x1.ac2609b3c576bp-4}, {0x1.fe0d3b41815a2p-1, 0x1.64fd6b8c28100p-4},
    {0x1.fec0b7170fff6p-1, 0x1.1db8f6d6a5123p-4}, {0x1.ff4c5ed12e61dp-1, 0x1.acbc748efc921p-5},
    {0x1.ffb0278bf0567p-1, 0x1.1de58c9f7dc37p-5}, {0x1.ffec097f5af8ap-1, 0x1.1df0b2b89dd37p-6},
};

// Sine and cosine of a 16.16 angle in degrees: those of its whole degrees
// (the table) and of the rest, under a degree, by their series to x^5 and
// x^6 (within 1e-16), put together by the sum formulas.
void SinCosDegrees(SFIXED angle, double* sine, double* cosine)
{
    constexpr int32_t kQuarter = 90 * kDegree;
    constexpr double kRadiansPerUnit = 3.14159265358979323846 / (180.0 * 65536.0);
    int32_t a = angle % (4 * kQuarter);
    if (a < 0)
        a += 4 * kQuarter;
    const int quadrant = a / kQuarter;
    const int32_t r = a - quadrant * kQuarter;
    const double* whole = kDegreeTable[r >> 16];
    const double x = (r & 0xffff) * kRadiansPerUnit;
    const double x2 = x * x;
    const double sx = x * (1 - x2 * (1.0 / 6) * (1 - x2 * (1.0 / 20)));
    const double cx = 1 - x2 * 0.5 * (1 - x2 * (1.0 / 12) * (1 - x2 * (1.0 / 30)));
    const double s = whole[0] * cx + whole[1] * sx;
    const double c = whole[1] * cx - whole[0] * sx;
    switch (quadrant) {
    case 0:
        *sine = s;
        *cosine = c;
        break;
    case 1:
        *sine = c;
        *cosine = -s;
        break;
    case 2:
        *sine = -s;
        *cosine = -c;
        break;
    default:
        *sine = -c;
        *cosine = s;
        break;
    }
}

// The offset from the centre of PointPolar(radius, angle, &centre, out),
// given the sine and cosine of the angle (within 1e-14): false when the
// library's own rounding must decide it. The offset is below 2^30.
bool PolarOffset(SCOORD radius, double s, double c, SPOINT* offset)
{
    const double r = radius;
    const double margin = std::fabs(r) * kSureRelative + kSureAbsolute;
    int64_t dx, dy;
    if (!SureRound(r * c, margin, &dx) || !SureRound(r * s, margin, &dy))
        return false;
    offset->x = static_cast<SCOORD>(dx);
    offset->y = static_cast<SCOORD>(dy);
    return true;
}

SPOINT Placed(const SPOINT& centre, const SPOINT& offset)
{
    return SPOINT{Sat(int64_t{centre.x} + offset.x), Sat(int64_t{centre.y} + offset.y)};
}

// _FPCos(angle), given its cosine (within 1e-14).
SFIXED Cos16From(double c, SFIXED angle)
{
    int64_t v;
    if (!SureRound(c * 65536.0, 65536.0 * kSureRelative + kSureAbsolute, &v))
        return _FPCos(angle);
    return static_cast<SFIXED>(v);
}

// The sine and cosine of the angle less `step` angle units, from those of
// the angle and of the step (two or three units of the last place more).
void TurnBack(double* s, double* c, double stepSine, double stepCosine)
{
    const double s0 = *s, c0 = *c;
    *s = s0 * stepCosine - c0 * stepSine;
    *c = c0 * stepCosine + s0 * stepSine;
}

// PointNormalize(v, length), which works in long double: here in double,
// within |length| 7e-16 + 2^-22 of its quotients, rounded the same way.
void Normalize(SPOINT* v, SCOORD length)
{
    if (v->x == 0 && v->y == 0)
        return;
    const double x = v->x, y = v->y, l = length;
    const double len = std::sqrt(x * x + y * y);
    const double margin = std::fabs(l) * kSureRelative + kSureAbsolute;
    int64_t nx, ny;
    if (!SureRound(x * l / len, margin, &nx) || !SureRound(y * l / len, margin, &ny)) {
        PointNormalize(v, length);
        return;
    }
    v->x = static_cast<SCOORD>(nx);
    v->y = static_cast<SCOORD>(ny);
}

// atan(k / 32) for k = 0 to 32.
constexpr double kAtanTable[33] = {
    0x0.0p+0, 0x1.ffd55bba97625p-6, 0x1.ff55bb72cfdeap-5,
    0x1.7ee182602f10fp-4, 0x1.fd5ba9aac2f6ep-4, 0x1.3d6eee8c6626cp-3,
    0x1.7b97b4bce5b02p-3, 0x1.b90d7529260a2p-3, 0x1.f5b75f92c80ddp-3,
    0x1.18bf5a30bf178p-2, 0x1.362773707ebccp-2, 0x1.530ad9951cd4ap-2,
    0x1.6f61941e4def1p-2, 0x1.8b24d394a1b25p-2, 0x1.a64eec3cc23fdp-2,
    0x1.c0db4c94ec9f0p-2, 0x1.dac670561bb4fp-2, 0x1.f40dd0b541418p-2,
    0x1.0657e94db30d0p-1, 0x1.1255d9bfbd2a9p-1, 0x1.1e00babdefeb4p-1,
    0x1.2958e59308e31p-1, 0x1.345f01cce37bbp-1, 0x1.3f13fb89e96f4p-1,
    0x1.4978fa3269ee1p-1, 0x1.538f57b89061fp-1, 0x1.5d58987169b18p-1,
    0x1.66d663923e087p-1, 0x1.700a7c5784634p-1, 0x1.78f6bbd5d315ep-1,
    0x1.819d0b7158a4dp-1, 0x1.89ff5ff57f1f8p-1, 0x1.921fb54442d18p-1,
};

// PointAngle(p, centre): the angle of p - centre in 16.16 degrees, in
// (-180, 180]. The arc tangent of the smaller over the larger component
// is atan(k / 32) (the table, within an ulp) plus that of a difference
// below 1/64, whose series to z^7 is within 1e-17. The angle is then
// within 1e-15 radians of the library's, 4e-9 angle units, against a
// rounding margin of 1e-4 units.
SFIXED Angle(const SPOINT& p, const SPOINT& centre)
{
    const double dx = double(p.x) - centre.x, dy = double(p.y) - centre.y;
    if (dx == 0 && dy == 0)
        return 0;
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    const bool steep = ay > ax;
    const double t = steep ? ax / ay : ay / ax;
    const int k = static_cast<int>(t * 32 + 0.5);
    const double c = k / 32.0;
    const double z = (t - c) / (1 + t * c);
    const double z2 = z * z;
    double a = kAtanTable[k] + z * (1 - z2 * (1.0 / 3 - z2 * (1.0 / 5 - z2 * (1.0 / 7))));
    constexpr double kPi = 3.14159265358979323846;
    if (steep)
        a = kPi / 2 - a;
    if (dx < 0)
        a = kPi - a;
    if (dy < 0)
        a = -a;
    constexpr double kUnitsPerRadian = 180.0 * 65536.0 / kPi;
    int64_t v;
    if (!SureRound(a * kUnitsPerRadian, 180.0 * 65536.0 * kSureRelative + kSureAbsolute, &v))
        return PointAngle(&p, &centre);
    return v <= -0xb40000 ? 0xb40000 : static_cast<SFIXED>(v);
}

// Whether the turn from `from` to `to` about `centre`, by falling angle,
// is surely more than a half turn, whatever the rounding of their angles:
// the join is then one straight edge, and the angles need not be worked
// out. With u and v the two points less the centre, the turn is 360
// degrees less the angle f from u to v by rising angle, where cross(u, v)
// = |u| |v| sin f > 0. Asking sin f > 1e-4 (the doubles are within 1e-15
// of it) puts f within 0.0056 degrees (367 angle units) of neither 0 nor
// 180, far more than the rounding of the two angles (an angle unit) and
// the caps' slack (kCapSlack units) could move it.
bool SurelyPastHalfTurn(const SPOINT& from, const SPOINT& to, const SPOINT& centre)
{
    const double ux = double(from.x) - centre.x, uy = double(from.y) - centre.y;
    const double vx = double(to.x) - centre.x, vy = double(to.y) - centre.y;
    const double cross = ux * vy - uy * vx;
    return cross > 0 && cross * cross > 1e-8 * (ux * ux + uy * uy) * (vx * vx + vy * vy);
}

// The left normal of a direction, of the given length.
SPOINT LeftNormal(SPOINT d, SCOORD length)
{
    int64_t nx = d.y, ny = -int64_t{d.x};
    while (nx > INT32_MAX || nx < -INT32_MAX || ny > INT32_MAX || ny < -INT32_MAX) {
        nx /= 2;
        ny /= 2;
    }
    SPOINT n{static_cast<SCOORD>(nx), static_cast<SCOORD>(ny)};
    Normalize(&n, length);
    return n;
}

} // namespace

// ---------------------------------------------------------------------------
// Beginning and pieces.

bool CRender::BeginStroke(SHAPE_LINE* line, SPOINT* start, bool joinedStart)
{
    if (calls_)
        RecordCall(RenderCalls::kBeginStroke, start, nullptr, joinedStart, nullptr, nullptr, 0, line);
    Spin();
    if (tape_)
        ++tape_->spins;
    strokeStarted = false;
    strokeMode = 0;
    pathActive = false;
    if (!line || definingClip)
        return false;
    lineFlags = ConvertLineParameterToFlag(line);
    miterLimit = line->miterLimit & SHAPE_LINE::miterLimitMask;

    const int32_t t = line->thickness;
    int64_t w;
    switch (lineFlags & 0x06) {
    case 0x04: {   // vertical only
        SPOINT v{t, t};
        MatrixDeltaTransformPoint(&lineMatrix, &v, &v);
        w = std::max<int64_t>(1, std::llabs(int64_t{v.y}));
        break;
    }
    case 0x02: {   // horizontal only
        SPOINT v{t, t};
        MatrixDeltaTransformPoint(&lineMatrix, &v, &v);
        w = std::max<int64_t>(1, std::llabs(int64_t{v.x}));
        break;
    }
    case 0x06:     // none
        w = int64_t{t} * pixelUnit / 20;
        break;
    default:
        w = MatrixTransformThickness(&lineMatrix, t);
        break;
    }
    w = std::clamp<int64_t>(w, 0, kMaxStrokeWidth);

    const int32_t pattern = line->highlight;
    if (pattern != 3)
        w = std::max<int64_t>(w, minWidth);
    else if (line->lineFlags & 0x04)
        w = std::max<int64_t>(w, 3 * int64_t{pixelUnit});
    else
        w = std::max<int64_t>(std::min<int64_t>(w, 2), pixelUnit);

    if (lineFlags & 0x01) {
        if (pixelUnit == 2 && (w & 1))
            w = std::max<int64_t>(2, w & ~int64_t{1});
        else if (pixelUnit == 4 && (w & 3))
            w = std::max<int64_t>(4, w & ~int64_t{3});
    }
    strokeWidth = static_cast<int32_t>(w);

    SHAPE_FILL f = line->fill;
    f.auxValue = static_cast<int16_t>(pattern);
    if (pattern == 3 && (f.style & (SHAPE_FILL::fillGradientBit | SHAPE_FILL::fillBitmapBit)))
        f.auxValue = 2;
    f.auxKind = line->lineFlags;
    fillRule = 2;
    color1 = GetColor(&f);
    color2 = nullptr;
    if (color1) {
        strokeMode = strokeWidth < 4 ? 1 : 2;
        pathActive = true;
    }
    if (start)
        Transform(start, &pen);
    strokeFrom_ = pen;
    joinedStart_ = joinedStart;
    joinedEnd_ = false;
    return strokeMode != 0;
}

void CRender::AddStrokeCurve(SPOINT* control, SPOINT* anchor, bool joinedEnd)
{
    if (calls_)
        RecordCall(RenderCalls::kStrokeCurve, control, anchor, joinedEnd);
    if (strokeMode == 0)
        return;
    SPOINT ctl, end;
    Transform(control, &ctl);
    Transform(anchor, &end);
    if (ctl == pen && end == pen)
        return;
    joinedEnd_ = joinedEnd;
    CURVE c;
    CurveSet(&pen, &ctl, &end, &c);
    pen = end;
    StrokeSegment(c);
}

void CRender::AddStrokeLine(SPOINT* anchor, bool joinedEnd)
{
    if (calls_)
        RecordCall(RenderCalls::kStrokeLine, anchor, nullptr, joinedEnd);
    if (strokeMode == 0)
        return;
    SPOINT end;
    Transform(anchor, &end);
    if (end == pen)
        return;
    joinedEnd_ = joinedEnd;
    CURVE c;
    CurveSetLine(&pen, &end, &c);
    pen = end;
    StrokeSegment(c);
}

void CRender::HintPoint(SPOINT* p) const
{
    const bool odd = ((strokeWidth / subPixelFactor) & 1) != 0;
    auto snap = [&](int32_t v) -> int32_t {
        switch (subPixelFactor) {
        case 4:
            return odd ? ((v & ~3) | 2) : (Sat(int64_t{v} + 2) & ~3);
        case 2:
            return odd ? (v | 1) : (Sat(int64_t{v} + 1) & ~1);
        default:
            return v;
        }
    };
    p->x = snap(p->x);
    p->y = snap(p->y);
}

void CRender::StrokeSegment(CURVE c)
{
    if (lineFlags & 0x01) {
        HintPoint(&c.anchor1);
        HintPoint(&c.control);
        HintPoint(&c.anchor2);
        if (c.isLine)
            CurveSetLine(&c.anchor1, &c.anchor2, &c);
    } else if (strokeMode == 2 && c.isLine) {
        const bool vertical = c.anchor1.x == c.anchor2.x;
        const bool horizontal = c.anchor1.y == c.anchor2.y;
        const int64_t length = std::max(std::llabs(int64_t{c.anchor2.x} - c.anchor1.x),
                                        std::llabs(int64_t{c.anchor2.y} - c.anchor1.y));
        auto snapped = [&](int32_t v) -> int32_t {
            if (subPixelFactor == 4 && (strokeWidth == 4 || strokeWidth == 12))
                return (v & ~3) | 2;
            if (subPixelFactor == 4 && strokeWidth == 8)
                return Sat(int64_t{v} + 2) & ~3;
            if (subPixelFactor == 2 && (strokeWidth == 2 || strokeWidth == 4 || strokeWidth == 6))
                return v | 1;
            return v;
        };
        const int64_t minLength = subPixelFactor == 4 ? 12 : 6;
        if ((vertical || horizontal) && length > minLength) {
            if (vertical)
                c.anchor1.x = c.anchor2.x = snapped(c.anchor1.x);
            else
                c.anchor1.y = c.anchor2.y = snapped(c.anchor1.y);
            CurveSetLine(&c.anchor1, &c.anchor2, &c);
        }
    }
    if (strokeMode == 1 && !(lineFlags & 0x01)) {
        if (c.isLine)
            StrokeThinLine(c);
        else
            StrokeThinCurve(c, 0);
    } else {
        StrokeThickCurve(c);
    }
}

// ---------------------------------------------------------------------------
// Thin strokes: bands of 1 to 3 sub-pixels along the minor axis.

void CRender::ThinBand(const CURVE& c)
{
    const int64_t dx = int64_t{c.anchor2.x} - c.anchor1.x;
    const int64_t dy = int64_t{c.anchor2.y} - c.anchor1.y;
    const bool wide = std::llabs(dx) >= std::llabs(dy);
    int u = 0;
    if (dx != 0 || dy != 0)
        u = wide ? (dx > 0 ? -1 : 1) : (dy < 0 ? -1 : 1);
    int o1, o2;
    switch (strokeWidth) {
    case 3:
        o1 = u;
        o2 = -2 * u;
        break;
    case 2:
        o1 = u;
        o2 = -u;
        break;
    default:
        o1 = u > 0 ? 1 : 0;
        o2 = u > 0 ? 0 : 1;
        break;
    }
    CURVE side1 = c, side2 = c;
    if (wide) {
        Shift(&side1, 0, o1);
        Shift(&side2, 0, o2);
    } else {
        Shift(&side1, o1, 0);
        Shift(&side2, o2, 0);
    }
    // side2 is the right side (forward), side1 the left (backward).
    AddCurveDirected(side2, 1);
    AddCurveDirected(side1, -1);
    if (!strokeStarted) {
        firstStartR_ = side2.anchor1;
        firstStartL_ = side1.anchor1;
        firstStartC_ = c.anchor1;
        strokeStarted = true;
    } else {
        AddLineEdge(prevEndR_, side2.anchor1);
        AddLineEdge(side1.anchor1, prevEndL_);
    }
    prevEndR_ = side2.anchor2;
    prevEndL_ = side1.anchor2;
    prevEndC_ = c.anchor2;
}

void CRender::StrokeThinLine(const CURVE& c)
{
    ThinBand(c);
}

void CRender::StrokeThinCurve(const CURVE& c, int depth)
{
    if (FlatterThan2(c) && depth < kMaxThinDepth) {
        const int64_t l0x = int64_t{c.control.x} - c.anchor1.x, l0y = int64_t{c.control.y} - c.anchor1.y;
        const int64_t l1x = int64_t{c.anchor2.x} - c.control.x, l1y = int64_t{c.anchor2.y} - c.control.y;
        const bool sameAxis = (std::llabs(l0x) >= std::llabs(l0y)) == (std::llabs(l1x) >= std::llabs(l1y));
        const bool monotone = Sign(l0x) * Sign(l1x) >= 0 && Sign(l0y) * Sign(l1y) >= 0;
        if (!sameAxis || !monotone) {
            CURVE a, b;
            CurveDivide(&c, 0x8000, &a, &b);
            StrokeThinCurve(a, depth + 1);
            StrokeThinCurve(b, depth + 1);
            return;
        }
    }
    ThinBand(c);
}

// ---------------------------------------------------------------------------
// Thick strokes: the curve moved by half the width to either side.

void CRender::StrokeThickCurve(const CURVE& c)
{
    if (!c.isLine && CurveIsExtreme(&c) && thickDepth_ < kMaxThickDepth) {
        CURVE a, b;
        CurveDivide(&c, 0x8000, &a, &b);
        ++thickDepth_;
        StrokeThickCurve(a);
        StrokeThickCurve(b);
        --thickDepth_;
        return;
    }
    const SCOORD h = strokeWidth / 2;
    const SPOINT chord = Sub(c.anchor2, c.anchor1);
    const SPOINT d0 = (c.isLine || c.control == c.anchor1) ? chord : Sub(c.control, c.anchor1);
    const SPOINT d1 = (c.isLine || c.control == c.anchor2) ? chord : Sub(c.anchor2, c.control);
    const SPOINT n0 = LeftNormal(d0, h);
    const SPOINT n1 = d1 == d0 ? n0 : LeftNormal(d1, h);

    CURVE left = c, right = c;
    const SPOINT l0 = Add(c.anchor1, n0), l1 = Add(c.anchor2, n1);
    const SPOINT r0 = Sub(c.anchor1, n0), r1 = Sub(c.anchor2, n1);
    CurveAdjust(&left, &l0, &l1);
    CurveAdjust(&right, &r0, &r1);
    AddCurveDirected(right, 1);
    AddCurveDirected(left, -1);
    curLeft_ = left;
    curRight_ = right;

    SPOINT centre = c.anchor1;
    if (!strokeStarted) {
        firstStartL_ = left.anchor1;
        firstStartC_ = c.anchor1;
        firstStartR_ = right.anchor1;
        firstLeft_ = left;
        firstRight_ = right;
        strokeStarted = true;
    } else {
        const uint8_t join = lineFlags & 0x30;
        if (joinedEnd_ || join == 0x00 || !(c.anchor1 == prevEndC_)) {
            StrokeJoinImpl(prevEndR_, right.anchor1, centre, false);
            StrokeJoinImpl(left.anchor1, prevEndL_, centre, false);
        } else if (join == 0x10) {
            AddLineEdge(prevEndR_, right.anchor1);
            AddLineEdge(left.anchor1, prevEndL_);
        } else if (join == 0x20) {
            StrokeMiterJoin(&prevRight_, &right, &centre, 1);
            StrokeMiterJoin(&prevLeft_, &left, &centre, 0);
        }
    }
    prevEndL_ = left.anchor2;
    prevEndC_ = c.anchor2;
    prevEndR_ = right.anchor2;
    prevLeft_ = left;
    prevRight_ = right;
}

// ---------------------------------------------------------------------------
// Joins.

void CRender::StrokeJoin(SPOINT* from, SPOINT* to, SPOINT* centre)
{
    if (calls_)
        BreakCalls();
    StrokeJoinImpl(*from, *to, *centre, false);
}

void CRender::StrokeJoinImpl(const SPOINT& from, const SPOINT& to, const SPOINT& centre, bool cap)
{
    // The join by the points less the centre (kept only where those fit).
    const int64_t ux = int64_t{from.x} - centre.x, uy = int64_t{from.y} - centre.y;
    const int64_t vx = int64_t{to.x} - centre.x, vy = int64_t{to.y} - centre.y;
    auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    JoinMemo* memo = nullptr;
    if (fits(ux) && fits(uy) && fits(vx) && fits(vy)) {
        const uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(ux)) * 0x9E3779B97F4A7C15ull) ^
                           (static_cast<uint64_t>(static_cast<uint32_t>(uy)) * 0xC2B2AE3D27D4EB4Full) ^
                           (static_cast<uint64_t>(static_cast<uint32_t>(vx)) * 0x165667B19E3779F9ull) ^
                           (static_cast<uint64_t>(static_cast<uint32_t>(vy)) * 0x27D4EB2F165667C5ull) ^
                           (static_cast<uint64_t>(static_cast<uint32_t>(strokeWidth)) * 0x85EBCA77C2B2AE63ull) ^
                           (cap ? 0x94D049BB133111EBull : 0);
        memo = &joinMemo_[(h >> 56) % kJoinMemos];
        if (memo->valid && memo->ux == ux && memo->uy == uy && memo->vx == vx && memo->vy == vy &&
            memo->width == strokeWidth && memo->cap == cap) {
            if (memo->arcs == 0) {
                AddLineEdge(from, to);
                return;
            }
            SPOINT controls[4];
            for (int k = 0; k < memo->arcs; ++k)
                controls[k] = Placed(centre, memo->offsets[k]);
            StrokeJoinArcs(from, to, memo->arcs, controls);
            return;
        }
        memo->valid = false;
    }
    auto keep = [&](int arcs, const SPOINT* offsets) {
        if (!memo)
            return;
        memo->ux = static_cast<int32_t>(ux);
        memo->uy = static_cast<int32_t>(uy);
        memo->vx = static_cast<int32_t>(vx);
        memo->vy = static_cast<int32_t>(vy);
        memo->width = strokeWidth;
        memo->cap = cap;
        memo->arcs = static_cast<uint8_t>(arcs);
        std::copy(offsets, offsets + arcs, memo->offsets);
        memo->valid = true;
    };

    if (PointFastDistance(&from, &to) < 5 || SurelyPastHalfTurn(from, to, centre)) {
        keep(0, nullptr);
        AddLineEdge(from, to);
        return;
    }
    int64_t a1 = Angle(from, centre);
    const int64_t a2 = Angle(to, centre);
    while (a1 < a2)
        a1 += 360 * int64_t{kDegree};
    int64_t turn = a1 - a2;
    if (cap && turn > kHalfTurn && turn <= kHalfTurn + kCapSlack) {
        a1 = a2 + kHalfTurn;
        turn = kHalfTurn;
    }
    if (turn <= kDegree || turn > kHalfTurn) {
        keep(0, nullptr);
        AddLineEdge(from, to);
        return;
    }
    const int n = std::max<int>(1, static_cast<int>((turn + 44 * int64_t{kDegree}) / (45 * int64_t{kDegree})));
    const int64_t step = turn / n;
    // The sine and cosine of the half step size the arcs; those of the whole
    // step (twice the half, and an angle unit more when the step is odd)
    // turn each arc point's direction into the next one's. Over four arcs
    // they stay within 1e-14 of the directions' own.
    double halfSine, halfCosine;
    SinCosDegrees(static_cast<SFIXED>(step / 2), &halfSine, &halfCosine);
    const SCOORD radius = FixedDiv(strokeWidth / 2, Cos16From(halfCosine, static_cast<SFIXED>(step / 2)));
    double stepSine = 2 * halfSine * halfCosine, stepCosine = halfCosine * halfCosine - halfSine * halfSine;
    if (step & 1) {
        constexpr double kUnit = 3.14159265358979323846 / (180.0 * 65536.0);
        constexpr double kUnitSine = kUnit, kUnitCosine = 1 - kUnit * kUnit / 2;
        TurnBack(&stepSine, &stepCosine, -kUnitSine, kUnitCosine);
    }
    // At most four arcs: the turn is at most a half turn.
    SPOINT offsets[4], controls[4];
    bool keepable = true;
    double s, c;
    SinCosDegrees(static_cast<SFIXED>((a1 - step / 2) % (360 * int64_t{kDegree})), &s, &c);
    for (int k = 0; k < n; ++k) {
        if (PolarOffset(radius, s, c, &offsets[k])) {
            controls[k] = Placed(centre, offsets[k]);
        } else {
            const int64_t angle = a1 - step / 2 - k * step;
            PointPolar(radius, static_cast<SFIXED>(angle % (360 * int64_t{kDegree})), &centre, &controls[k]);
            keepable = false;
        }
        TurnBack(&s, &c, stepSine, stepCosine);
    }
    if (keepable)
        keep(n, offsets);
    StrokeJoinArcs(from, to, n, controls);
}

void CRender::StrokeJoinArcs(const SPOINT& from, const SPOINT& to, int arcs, const SPOINT* controls)
{
    SPOINT prev = from;
    for (int k = 0; k < arcs; ++k) {
        SPOINT next = to;
        if (k + 1 < arcs)
            PointAverage(&controls[k], &controls[k + 1], &next);
        CURVE arc{};
        arc.anchor1 = prev;
        arc.control = controls[k];
        arc.anchor2 = next;
        AddCurveDirected(arc, 1);
        prev = next;
    }
}

void CRender::StrokeMiterJoin(CURVE* before, CURVE* after, SPOINT* centre, signed char side)
{
    // The directions at the join: the chords of the last sixteenth of
    // `before` and the first of `after` (of the whole curve where that
    // piece has no length). Only the point dividing each is needed.
    SPOINT endFrom = before->anchor1;
    if (!before->isLine) {
        SPOINT m;
        CurveCalcPoint(before, 0xF000, &m);
        if (!(m == before->anchor2))
            endFrom = m;
    }
    SPOINT startTo = after->anchor2;
    if (!after->isLine) {
        SPOINT m;
        CurveCalcPoint(after, 0x1000, &m);
        if (!(m == after->anchor1))
            startTo = m;
    }

    const SPOINT P = before->anchor2, Q = after->anchor1;
    const double dBx = double(before->anchor2.x) - endFrom.x;
    const double dBy = double(before->anchor2.y) - endFrom.y;
    const double dAx = double(startTo.x) - after->anchor1.x;
    const double dAy = double(startTo.y) - after->anchor1.y;
    const double qpx = double(Q.x) - P.x, qpy = double(Q.y) - P.y;

    SPOINT pts[4];
    int count = 0;
    pts[count++] = P;
    const double den = dBx * dAy - dBy * dAx;
    if (den != 0.0) {
        const double s = (qpx * dAy - qpy * dAx) / den;
        const double t = (qpx * dBy - qpy * dBx) / den;
        if (s > 0.0 && t < 0.0) {
            const double tipX = P.x + s * dBx, tipY = P.y + s * dBy;
            const double cx = centre->x, cy = centre->y;
            const double limit = double(miterLimit) * strokeWidth / 256.0;
            const double w = std::hypot(tipX - cx, tipY - cy);
            auto point = [](double x, double y) {
                return SPOINT{static_cast<SCOORD>(std::lround(std::clamp(x, -2.0e9, 2.0e9))),
                              static_cast<SCOORD>(std::lround(std::clamp(y, -2.0e9, 2.0e9)))};
            };
            if (limit >= 2.0 * w) {
                pts[count++] = point(tipX, tipY);
            } else if (w > 0.0) {
                // Cut by the line across the centre-tip direction at limit / 2.
                const double ux = (tipX - cx) / w, uy = (tipY - cy) / w;
                const double dist = limit / 2.0;
                const double bu = dBx * ux + dBy * uy;
                const double au = dAx * ux + dAy * uy;
                if (bu != 0.0 && au != 0.0) {
                    const double s1 = (dist - ((P.x - cx) * ux + (P.y - cy) * uy)) / bu;
                    const double t1 = (dist - ((Q.x - cx) * ux + (Q.y - cy) * uy)) / au;
                    pts[count++] = point(P.x + s1 * dBx, P.y + s1 * dBy);
                    pts[count++] = point(Q.x + t1 * dAx, Q.y + t1 * dAy);
                }
            }
        }
    }
    pts[count++] = Q;
    if (side == 0)
        std::reverse(pts, pts + count);
    for (int i = 0; i + 1 < count; ++i)
        AddLineEdge(pts[i], pts[i + 1]);
}

// ---------------------------------------------------------------------------
// Ends.

void CRender::StrokeCap(bool atEnd, bool round)
{
    const SPOINT from = atEnd ? prevEndR_ : firstStartL_;
    const SPOINT to = atEnd ? prevEndL_ : firstStartR_;
    const SPOINT centre = atEnd ? prevEndC_ : firstStartC_;
    if (round) {
        StrokeJoinImpl(from, to, centre, true);
        return;
    }
    const uint8_t caps = lineFlags & 0xC0;
    if (caps == 0x40) {
        AddLineEdge(from, to);
        return;
    }
    // Square: the end moved on by half the width.
    const SPOINT n = Sub(atEnd ? prevEndL_ : firstStartL_, centre);   // left normal, half the width long
    const SPOINT ext = atEnd ? SPOINT{Sat(-int64_t{n.y}), n.x} : SPOINT{n.y, Sat(-int64_t{n.x})};
    const SPOINT a = Add(from, ext), b = Add(to, ext);
    AddLineEdge(from, a);
    AddLineEdge(a, b);
    AddLineEdge(b, to);
}

void CRender::StrokeDot()
{
    SPOINT c = pen;
    const bool hinted = (lineFlags & 0x01) != 0;
    if (hinted)
        HintPoint(&c);
    const SCOORD h = strokeWidth / 2;
    const SCOORD h2 = strokeWidth - h;
    const uint8_t caps = lineFlags & 0xC0;
    const bool thinPlain = strokeMode == 1 && !hinted;
    auto square = [&]() {
        const SPOINT p0 = Sub(c, SPOINT{h, h}), p2 = Add(c, SPOINT{h2, h2});
        const SPOINT p1{p2.x, p0.y}, p3{p0.x, p2.y};
        AddLineEdge(p0, p1);
        AddLineEdge(p1, p2);
        AddLineEdge(p2, p3);
        AddLineEdge(p3, p0);
    };
    if (thinPlain) {
        if (caps != 0x40)
            square();
        return;
    }
    if (caps == 0x00) {
        const SPOINT top = Sub(c, SPOINT{0, h}), bottom = Add(c, SPOINT{0, h});
        StrokeJoinImpl(top, bottom, c, true);
        StrokeJoinImpl(bottom, top, c, true);
    } else if (caps != 0x40) {
        square();
    }
}

void CRender::EndStroke(bool joinedEnd)
{
    if (calls_)
        RecordCall(RenderCalls::kEndStroke, nullptr, nullptr, joinedEnd);
    if (strokeMode == 0) {
        strokeStarted = false;
        return;
    }
    joinedEnd_ = joinedEnd;
    const bool thinPlain = strokeMode == 1 && !(lineFlags & 0x01);
    if (!strokeStarted) {
        StrokeDot();
    } else if (prevEndC_ == firstStartC_ || pen == strokeFrom_) {
        // Closed: the last end is the first start, or the pen came back to
        // where the stroke began and lines along an axis were moved apart
        // onto the stroke's rows. Ends moved apart are joined round, as a
        // segment that does not start where the previous one ended is.
        SPOINT centre = firstStartC_;
        const uint8_t join = lineFlags & 0x30;
        const bool apart = !(prevEndC_ == firstStartC_);
        if (thinPlain) {
            AddLineEdge(prevEndR_, firstStartR_);
            AddLineEdge(firstStartL_, prevEndL_);
        } else if (joinedStart_ || join == 0x00 || apart) {
            StrokeJoinImpl(prevEndR_, firstStartR_, centre, false);
            StrokeJoinImpl(firstStartL_, prevEndL_, centre, false);
        } else if (join == 0x10) {
            AddLineEdge(prevEndR_, firstStartR_);
            AddLineEdge(firstStartL_, prevEndL_);
        } else if (join == 0x20) {
            StrokeMiterJoin(&prevRight_, &firstRight_, &centre, 1);
            StrokeMiterJoin(&prevLeft_, &firstLeft_, &centre, 0);
        }
    } else if (thinPlain) {
        AddLineEdge(prevEndR_, prevEndL_);
        AddLineEdge(firstStartL_, firstStartR_);
    } else {
        const uint8_t caps = lineFlags & 0xC0;
        StrokeCap(false, joinedStart_ || caps == 0x00);
        StrokeCap(true, joinedEnd_ || caps == 0x00);
    }
    strokeMode = 0;
    strokeStarted = false;
    pathActive = false;
}
