// Control point solvers of the curve fitter: each makes the cubic
// B(t) = (1 - t)^3 P0 + 3t(1 - t)^2 c1 + 3t^2(1 - t) c2 + t^3 P3 pass through
// samples of the run at fixed parameters, using the coordinates that an end
// with a vertical or horizontal tangent fixes in advance. With Q1 = B(1/3) and
// Q2 = B(2/3): A1 = (27 Q1 - 8 P0 - P3) / 6 = 2 c1 + c2 and
// A2 = (27 Q2 - P0 - 8 P3) / 6 = c1 + 2 c2.
//
// The products are taken in 64 (or 128) bits, which gives the same integers
// as 32-bit arithmetic wherever that does not overflow, and stays defined for
// coordinates far beyond a stage.
#include "Geometry/CurveFit.h"

#include "Geometry/CurveFit_p.h"

namespace {

using i128 = __int128;

int64_t Round(double x)
{
    return FitRound(x);
}

// c1 and c2 of one coordinate from the samples q1, q2 (the other coordinate
// of the ends fixed by the tangents): A1 = 9 q1 / 2 - 4 p0 / 3 - p3 / 6,
// A2 = 9 q2 / 2 - 4 p3 / 3 - p0 / 6.
void SolveThirds(int64_t q1, int64_t q2, int64_t p0, int64_t p3, int32_t& c1, int32_t& c2)
{
    int64_t A1 = (9 * q1) / 2 - (4 * p0) / 3 - p3 / 6;
    int64_t A2 = (9 * q2) / 2 - (4 * p3) / 3 - p0 / 6;
    c1 = FitClamp32((2 * A1) / 3 - A2 / 3);
    c2 = FitClamp32((2 * A2) / 3 - A1 / 3);
}

int32_t Coord(const SPOINT& p, bool y)
{
    return y ? p.y : p.x;
}

int32_t& Coord(SPOINT& p, bool y)
{
    return y ? p.y : p.x;
}

SPOINT NearPt(FibRec& fib, int i, int w, int64_t d0, int64_t target, bool y)
{
    if (w <= 1)
        return fib.Pt(i);
    int64_t best = FitAbs(d0);
    int cand = i;
    int j = i;
    for (int k = 0; k < w - 1; ++k) {
        j = fib.PredIdx(j);
        int64_t d = FitAbs(int64_t{Coord(fib.Pt(j), y)} - target);
        if (d < best) {
            best = d;
            cand = j;
        }
    }
    j = i;
    for (int k = 0; k < w - 1; ++k) {
        j = fib.SuccIdx(j);
        int64_t d = FitAbs(int64_t{Coord(fib.Pt(j), y)} - target);
        if (d < best) {
            best = d;
            cand = j;
        }
    }
    return fib.Pt(cand);
}

// Both ends with a fixed tangent along `y` == false: vertical (x fixed).
void SolveBoth(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2, bool y)
{
    const SPOINT A = fib.Pt(a), B = fib.Pt(b);
    const int64_t fa = Coord(A, y), fb = Coord(B, y);
    Coord(c1, y) = Coord(A, y);
    Coord(c2, y) = Coord(B, y);
    const int w = W / 6;
    int64_t E1 = Round(7.0 * static_cast<double>(fb) / 27) + Round(20.0 * static_cast<double>(fa) / 27);
    int64_t E2 = Round(7.0 * static_cast<double>(fa) / 27) + Round(20.0 * static_cast<double>(fb) / 27);
    SPOINT Q1 = NearPt(fib, i1, w, Coord(fib.Pt(i1), y) - E1, E1, y);
    SPOINT Q2 = NearPt(fib, i2, w, Coord(fib.Pt(i2), y) - E2, E2, y);
    SolveThirds(Coord(Q1, !y), Coord(Q2, !y), Coord(A, !y), Coord(B, !y), Coord(c1, !y), Coord(c2, !y));
}

// A fixed tangent at the start (y == false: vertical), a free end.
void SolveStartFixed(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2, bool y)
{
    const SPOINT A = fib.Pt(a), B = fib.Pt(b);
    const SPOINT Q1 = fib.Pt(i1);
    const double fa = Coord(A, y), fb = Coord(B, y);
    Coord(c1, y) = Coord(A, y);
    int64_t c2f = Round(9.0 * Coord(Q1, y) / 2) - Round(10.0 * fa / 3) - int64_t{Coord(B, y)} / 6;
    Coord(c2, y) = FitClamp32(c2f);
    int64_t E2 = Round(7.0 * fa / 27) + Round(4.0 * static_cast<double>(Coord(c2, y)) / 9) + Round(8.0 * fb / 27);
    SPOINT Q2 = NearPt(fib, i2, W / 5, Coord(fib.Pt(i2), y) - E2, E2, y);
    SolveThirds(Coord(Q1, !y), Coord(Q2, !y), Coord(A, !y), Coord(B, !y), Coord(c1, !y), Coord(c2, !y));
}

// A free start, a fixed tangent at the end (y == false: vertical).
void SolveEndFixed(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2, bool y)
{
    const SPOINT A = fib.Pt(a), B = fib.Pt(b);
    const SPOINT Q2 = fib.Pt(i2);
    const double fa = Coord(A, y), fb = Coord(B, y);
    Coord(c2, y) = Coord(B, y);
    int64_t c1f = Round(9.0 * Coord(Q2, y) / 2) - Round(10.0 * fb / 3) - int64_t{Coord(A, y)} / 6;
    Coord(c1, y) = FitClamp32(c1f);
    int64_t E1 = Round(7.0 * fb / 27) + Round(4.0 * static_cast<double>(Coord(c1, y)) / 9) + Round(8.0 * fa / 27);
    SPOINT Q1 = NearPt(fib, i1, W / 5, Coord(fib.Pt(i1), y) - E1, E1, y);
    SolveThirds(Coord(Q1, !y), Coord(Q2, !y), Coord(A, !y), Coord(B, !y), Coord(c1, !y), Coord(c2, !y));
}

// A point P + V * len / |V|, per coordinate.
SPOINT AlongVector(SPOINT P, int64_t vx, int64_t vy, int64_t len, int64_t vlen)
{
    return FitPoint(P.x + static_cast<int64_t>(static_cast<i128>(vx) * len / vlen),
                    P.y + static_cast<int64_t>(static_cast<i128>(vy) * len / vlen));
}

} // namespace

void BCPvv(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2)
{
    SolveBoth(fib, a, b, W, i1, i2, c1, c2, false);
}

void BCPhh(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2)
{
    SolveBoth(fib, a, b, W, i1, i2, c1, c2, true);
}

void BCP3v0(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2)
{
    SolveStartFixed(fib, a, b, W, i1, i2, c1, c2, false);
}

void BCP3h0(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2)
{
    SolveStartFixed(fib, a, b, W, i1, i2, c1, c2, true);
}

void BCP30v(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2)
{
    SolveEndFixed(fib, a, b, W, i1, i2, c1, c2, false);
}

void BCP30h(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2)
{
    SolveEndFixed(fib, a, b, W, i1, i2, c1, c2, true);
}

SPOINT NearPtX(FibRec& fib, int i, int w, int d0, int target)
{
    return NearPt(fib, i, w, d0, target, false);
}

SPOINT NearPtY(FibRec& fib, int i, int w, int d0, int target)
{
    return NearPt(fib, i, w, d0, target, true);
}

namespace {

// The solve of BCPs in 128 bits; `wide` is set when one of its products
// leaves 32 bits, where the integers would have wrapped.
void SolveChord(SPOINT P0, SPOINT P3, SPOINT Q1, SPOINT Q2, SPOINT& c1, SPOINT& c2, bool& wide)
{
    auto chk = [&wide](i128 v) {
        if (v > INT32_MAX || v < INT32_MIN)
            wide = true;
        return v;
    };
    const int64_t D = FitDistance(P0, P3);
    if (D == 0)
        return;
    struct Sample {
        i128 s, u, alpha, beta;
        SPOINT q;
    } k[2];
    const SPOINT Q[2] = {Q1, Q2};
    for (int i = 0; i < 2; ++i) {
        int64_t d = Pt2LineSeg2(P0, P3, Q[i]);
        double qx = static_cast<double>(Q[i].x) - P0.x, qy = static_cast<double>(Q[i].y) - P0.y;
        double along = qx * qx + qy * qy - static_cast<double>(d);
        int64_t s = along > 0 ? static_cast<int64_t>(std::sqrt(along)) : 0;
        k[i].s = s;
        k[i].u = D - s;
        k[i].alpha = chk(chk(k[i].u * k[i].s) * k[i].u) / D;
        k[i].beta = chk(chk(k[i].s * k[i].s) * k[i].u) / D;
        k[i].q = Q[i];
    }
    const i128 a1 = k[0].alpha, b1 = k[0].beta, a2 = k[1].alpha, b2 = k[1].beta;
    const bool scaled = (D < a1 || D < b2) && (D < b1 || D < a2);
    const i128 delta = scaled ? chk(b2 * a1) / D - chk(a2 * b1) / D : chk(chk(b2 * a1) - chk(a2 * b1));
    if (delta == 0) {
        c1 = Q1;
        c2 = Q2;
        return;
    }
    auto R = [&](int i, bool y) -> i128 {
        const double p0 = y ? P0.y : P0.x, p3 = y ? P3.y : P3.x;
        const double u = static_cast<double>(k[i].u), s = static_cast<double>(k[i].s), dd = static_cast<double>(D);
        return chk(chk(chk(static_cast<i128>(D) * Coord(k[i].q, y))
                       - chk(static_cast<i128>(Round(u * p0 / dd)) * Round(u * u / dd)))
                   - chk(static_cast<i128>(Round(s * p3 / dd)) * Round(s * s / dd)));
    };
    auto clamp = [](i128 v) -> int32_t {
        if (v > INT32_MAX)
            return INT32_MAX;
        if (v < INT32_MIN)
            return INT32_MIN;
        return static_cast<int32_t>(v);
    };
    for (bool y : {false, true}) {
        const i128 R1 = R(0, y), R2 = R(1, y);
        i128 v1, v2;
        if (scaled || delta / D != 0) {
            const i128 dv = scaled ? delta : delta / D;
            v1 = (chk(R1 * b2) / dv - chk(R2 * b1) / dv) / 3;
            v2 = (chk(R2 * a1) / dv - chk(R1 * a2) / dv) / 3;
        } else {
            v1 = chk(chk((chk(b2 * D) / delta) * R1) / 3 - chk((chk(b1 * D) / delta) * R2) / 3);
            v2 = chk(chk((chk(a1 * D) / delta) * R2) / 3 - chk((chk(a2 * D) / delta) * R1) / 3);
        }
        Coord(c1, y) = clamp(v1);
        Coord(c2, y) = clamp(v2);
    }
}

} // namespace

void BCPs(SPOINT P0, SPOINT P3, SPOINT Q1, SPOINT Q2, SPOINT& c1, SPOINT& c2)
{
    bool wide = false;
    SPOINT r1 = c1, r2 = c2;
    SolveChord(P0, P3, Q1, Q2, r1, r2, wide);
    if (!wide) {
        c1 = r1;
        c2 = r2;
        return;
    }
    // Far from the origin the solve runs relative to P0, where its
    // products (mostly) fit again, and moves back.
    auto rel = [&P0](SPOINT p) { return FitPoint(int64_t{p.x} - P0.x, int64_t{p.y} - P0.y); };
    SPOINT t1 = rel(c1), t2 = rel(c2);
    SolveChord(SPOINT{0, 0}, rel(P3), rel(Q1), rel(Q2), t1, t2, wide);
    c1 = FitPoint(int64_t{t1.x} + P0.x, int64_t{t1.y} + P0.y);
    c2 = FitPoint(int64_t{t2.x} + P0.x, int64_t{t2.y} + P0.y);
}

void CornerMod(FibRec& fib, int e, int o, int k, SPOINT& C)
{
    const SPOINT pe = fib.Pt(e), pk = fib.Pt(k);
    int64_t dChord = Pt2LineSeg2(pe, fib.Pt(o), pk);
    int64_t dLeg = Pt2LineSeg2(pe, C, pk);
    if (pk == pe || !(static_cast<i128>(dChord) * 2 < dLeg))
        return;
    int64_t kx = int64_t{pk.x} - pe.x, ky = int64_t{pk.y} - pe.y;
    int64_t klen = FitLength(kx, ky);
    if (klen == 0)
        return;
    C = AlongVector(pe, kx, ky, FitDistance(C, pe), klen);
}

void BCPmod1(SPOINT& C, SPOINT P, SPOINT T, bool apply, bool wide)
{
    const int64_t tlen = FitLength(T.x, T.y);
    if (!apply || tlen == 0)
        return;
    const int64_t cx = int64_t{C.x} - P.x, cy = int64_t{C.y} - P.y;
    const int64_t len = FitLength(cx, cy);
    const i128 l = static_cast<i128>(tlen) * len;
    const i128 g = static_cast<i128>(T.x) * cx + static_cast<i128>(T.y) * cy;
    const i128 threshold = (g * 1000) / (wide ? 866 : 966);
    if (threshold > l)
        return;
    C = AlongVector(P, T.x, T.y, len, tlen);
}

