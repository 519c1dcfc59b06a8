// Segment fitting: one cubic from known point a to known point b of a run.
//
// The ends' kinds choose the method: an end with a vertical or horizontal
// tangent fixes one coordinate of its control point, and each pair of end
// kinds has its own fixed sequence of attempts, each measured by CurveErr and
// accepted within the tolerance. Nearly straight and very short stretches get
// simple control points without a measure.
//
// A segment that ends at a knot (a split point of a stretch that did not
// fit) is held instead of emitted; the next call starts at that knot, aims
// both legs along one direction through it and emits the held segment before
// its own, so that the tangent is continuous across every knot.
#include "Geometry/CurveFit.h"

#include "Geometry/CurveFit_p.h"

#include <algorithm>

namespace {

using i128 = __int128;

enum class Method { vv, hh, vh, hv, vFree, hFree, freeV, freeH, freeFree };

bool IsTangentKind(uint8_t k)
{
    return k == kVertTangent || k == kHorzTangent;
}

// The index a + off, reduced by n once when it reaches n.
int Wrap(int i, int n)
{
    return i >= n ? i - n : i;
}

// Integer squared distance of q from the segment a-b, with the projection
// outside the segment measured to the nearer end.
i128 StraightDistance2(SPOINT a, SPOINT b, SPOINT q)
{
    const i128 vx = int64_t{b.x} - a.x, vy = int64_t{b.y} - a.y;
    const i128 ux = int64_t{q.x} - a.x, uy = int64_t{q.y} - a.y;
    const i128 dot = ux * vx + uy * vy;
    const i128 vv = vx * vx + vy * vy;
    if (dot < 0 || vv == 0)
        return ux * ux + uy * uy;
    if (dot > vv) {
        const i128 wx = int64_t{q.x} - b.x, wy = int64_t{q.y} - b.y;
        return wx * wx + wy * wy;
    }
    const i128 cross = ux * vy - uy * vx;
    // The squared cross product can pass 128 bits only for coordinates far
    // beyond any stage; it is taken in double precision then.
    const double c = static_cast<double>(cross);
    if (c * c > 1e36)
        return static_cast<i128>((c * c) / static_cast<double>(vv));
    return (cross * cross) / vv;
}

// P + V * len / |V| per coordinate; P when V has no length.
SPOINT ReAim(SPOINT P, int64_t vx, int64_t vy, int64_t len)
{
    const int64_t vlen = FitLength(vx, vy);
    if (vlen == 0)
        return P;
    return FitPoint(P.x + static_cast<int64_t>(static_cast<i128>(vx) * len / vlen),
                    P.y + static_cast<int64_t>(static_cast<i128>(vy) * len / vlen));
}

int64_t RoundDiv(int64_t num, double den)
{
    return FitRound(static_cast<double>(num) / den);
}

} // namespace

bool NewFitSpline(FibRec& fib, int a, int b, int& split)
{
    const int n = fib.N();
    const FitParmRec& parms = fib.parms;

    // The previous-segment record.
    int prevStart = fib.segStart, prevEnd = fib.segEnd;
    SPOINT prevC1 = fib.c1, prevC2 = fib.c2;
    if (prevStart < 0 || prevStart >= n || prevEnd < 0 || prevEnd >= n) {
        fib.segStart = a;
        fib.segEnd = b;
        prevStart = a;
        prevEnd = b;
    }
    const int entryStart = fib.segStart, entryEnd = fib.segEnd;
    const SPOINT entryC1 = fib.c1, entryC2 = fib.c2;

    const int first = fib.FirstKnownPoint();
    const bool continues = fib.P(a).kind == kKnot && a != first && prevC2 != fib.Pt(a);

    CalcFibPathLen(fib, a, b);
    const int W = fib.Ptnum(a, b);
    const int q18 = Wrap(a + W / 8, n);
    const int q78 = Wrap(a + static_cast<int>(RoundDiv(7 * int64_t{W}, 8)), n);
    const int q14 = Wrap(a + (W + 2) / 4, n);
    const int q34 = Wrap(a + static_cast<int>(RoundDiv(3 * int64_t{W}, 4)), n);
    const int q13 = Wrap(a + W / 3, n);
    const int q23 = Wrap(a + static_cast<int>(RoundDiv(2 * int64_t{W}, 3)), n);
    const int qmid = fib.CalcMidPt(a, b);

    auto emitHeld = [&] { BuildPoint(fib, fib.Pt(prevStart), prevC1, prevC2); };

    if (a == b) {
        if (continues)
            emitHeld();
        return true;
    }

    // A corner a short link away from a knot takes the tangent of the known
    // point behind it when that one lies on its row or column.
    auto cornerToTangent = [&](int e, int neighbour) {
        if (fib.P(neighbour).kind == kUnknown)
            return;
        if (FitAbs(int64_t{fib.Pt(e).x} - fib.Pt(neighbour).x) <= 4)
            fib.P(e).kind = kVertTangent;
        else if (FitAbs(int64_t{fib.Pt(e).y} - fib.Pt(neighbour).y) <= 4)
            fib.P(e).kind = kHorzTangent;
    };
    if (fib.P(a).kind == kCorner && fib.P(b).kind == kKnot && FitDistance(fib.Pt(a), fib.Pt(b)) <= 49)
        cornerToTangent(a, fib.PredIdx(a));
    else if (fib.P(b).kind == kCorner && fib.P(a).kind == kKnot && FitDistance(fib.Pt(a), fib.Pt(b)) <= 49)
        cornerToTangent(b, fib.SuccIdx(b));

    // Tangents: T0 leaves a, T3 points from b back into the segment.
    const SPOINT P0 = fib.Pt(a), P3 = fib.Pt(b);
    SPOINT T0, T3, t;
    SlopeRight(fib, a, T0);
    SPOINT V{0, 0};
    if (FitKindSmooth(fib.P(a).kind)) {
        SlopeLeft(fib, a, t);
        SlopeAverage(T0, t, T0);
        if (prevEnd == a)
            V = FitDirection(int64_t{P0.x} - prevC2.x, int64_t{P0.y} - prevC2.y);
    }
    SlopeLeft(fib, b, T3);
    if (FitKindSmooth(fib.P(b).kind)) {
        SlopeRight(fib, b, t);
        SlopeAverage(T3, t, T3);
    }
    T3 = FitDirection(-int64_t{T3.x}, -int64_t{T3.y});
    if (fib.P(b).kind == kKnot && fib.P(b).angle > std::min(50, parms.cornerAngle - 20))
        fib.P(b).kind = kCorner;

    // Straightness of the stretch.
    int32_t h;
    if (FitAbs(int64_t{P3.x} - P0.x) > 20 && FitAbs(int64_t{P3.y} - P0.y) > 20) {
        h = 1000;
    } else {
        i128 worst = 0;
        h = -1;
        for (int k = fib.SuccIdx(a); k != b; k = fib.SuccIdx(k)) {
            i128 d = StraightDistance2(P0, P3, fib.Pt(k));
            if (d > 100) {
                h = 11;
                break;
            }
            worst = std::max(worst, d);
            if (fib.SuccIdx(k) == k)
                break;
        }
        if (h < 0)
            h = static_cast<int32_t>(std::sqrt(static_cast<double>(worst)));
    }
    fib.maxErr = h;

    const uint8_t kindA = fib.P(a).kind, kindB = fib.P(b).kind;
    SPOINT c1, c2;
    // The combined direction through a knot: the new start leg plus the held
    // segment's arriving leg.
    int64_t Xx = 0, Xy = 0;
    auto reAimStart = [&] {
        Xx = int64_t{c1.x} - P0.x + V.x;
        Xy = int64_t{c1.y} - P0.y + V.y;
        c1 = ReAim(P0, Xx, Xy, FitDistance(c1, P0));
    };
    auto release = [&] {
        if (!continues)
            return;
        prevC2 = ReAim(P0, -Xx, -Xy, FitDistance(prevC2, P0));
        emitHeld();
    };
    auto holdOrEmit = [&](bool freeEnd) {
        fib.c1 = c1;
        fib.c2 = c2;
        if (freeEnd && fib.P(b).kind == kKnot && b != first && c2 != P3)
            return true;
        BuildPoint(fib, P0, c1, c2);
        return true;
    };

    if (h <= 10 || W <= 3) {
        if (kindA == kVertTangent)
            c1 = SPOINT{P0.x, FitClamp32(P0.y < P3.y ? int64_t{P0.y} + 20 : int64_t{P0.y} - 20)};
        else if (kindA == kHorzTangent)
            c1 = SPOINT{FitClamp32(P0.x < P3.x ? int64_t{P0.x} + 20 : int64_t{P0.x} - 20), P0.y};
        else
            c1 = fib.Pt(q13);
        if (kindB == kVertTangent)
            c2 = SPOINT{P3.x, FitClamp32(P0.y < P3.y ? int64_t{P3.y} - 20 : int64_t{P3.y} + 20)};
        else if (kindB == kHorzTangent)
            c2 = SPOINT{FitClamp32(P0.x < P3.x ? int64_t{P3.x} - 20 : int64_t{P3.x} + 20), P3.y};
        else
            c2 = fib.Pt(q23);
        if (continues)
            reAimStart();
        release();
        return holdOrEmit(true);
    }

    // Samples at a third, a half and two thirds of the Euclidean length.
    int s13 = -1, s12 = -1, s23 = -1;
    {
        const int64_t L = fib.pathLen;
        const int64_t L3 = L / 3, L2 = L >> 1, L23 = (2 * L) / 3;
        int64_t u = 0;
        for (int i = a; i != b;) {
            int j = fib.SuccIdx(i);
            if (j == i)
                break;
            int64_t v = u + FitDistance(fib.Pt(i), fib.Pt(j));
            auto nearer = [&](int64_t target) { return v - target < target - u ? j : i; };
            if (L3 >= u && L3 <= v)
                s13 = nearer(L3);
            else if (L2 >= u && L2 <= v)
                s12 = nearer(L2);
            else if (L23 >= u && L23 <= v)
                s23 = nearer(L23);
            else if (L23 < u)
                break;
            u = v;
            i = j;
        }
        if (s13 < 0 || s12 < 0 || s23 < 0) {
            s12 = qmid;
            s13 = q13;
            s23 = q23;
        }
    }

    // Whether the run near each end lies within 45 degrees of its tangent.
    auto closeTo = [](SPOINT T, SPOINT Q, SPOINT P, bool rounded) {
        const double qx = static_cast<double>(Q.x) - P.x, qy = static_cast<double>(Q.y) - P.y;
        const double lhs = static_cast<double>(FitLength(T.x, T.y)) * static_cast<double>(FitLength(
                               int64_t{Q.x} - P.x, int64_t{Q.y} - P.y));
        const double rhs = 1000.0 * (qx * T.x + qy * T.y) / 707;
        return lhs <= (rounded ? static_cast<double>(FitRound(rhs)) : rhs);
    };
    const bool startClose = closeTo(T0, fib.Pt(q14), P0, true);
    const bool endClose = closeTo(T3, fib.Pt(q34), P3, false);

    Method method;
    if (kindA == kVertTangent)
        method = kindB == kVertTangent ? Method::vv : kindB == kHorzTangent ? Method::vh : Method::vFree;
    else if (kindA == kHorzTangent)
        method = kindB == kVertTangent ? Method::hv : kindB == kHorzTangent ? Method::hh : Method::hFree;
    else
        method = kindB == kVertTangent ? Method::freeV : kindB == kHorzTangent ? Method::freeH : Method::freeFree;

    const bool freeStart = !IsTangentKind(kindA);
    const bool freeEnd = !IsTangentKind(kindB);

    // The solves of the table of methods, by attempt.
    const int64_t xa = P0.x, ya = P0.y, xb = P3.x, yb = P3.y;
    auto middle = [&](int m) {
        const SPOINT M = fib.Pt(m);
        if (method == Method::vh) {
            c1.x = P0.x;
            c2.y = P3.y;
            c2.x = FitClamp32(RoundDiv(8 * int64_t{M.x}, 3) - RoundDiv(4 * xa, 3) - xb / 3);
            c1.y = FitClamp32(RoundDiv(8 * int64_t{M.y}, 3) - RoundDiv(4 * yb, 3) - ya / 3);
        } else {
            c1.y = P0.y;
            c2.x = P3.x;
            c1.x = FitClamp32(RoundDiv(8 * int64_t{M.x}, 3) - RoundDiv(4 * xb, 3) - xa / 3);
            c2.y = FitClamp32(RoundDiv(8 * int64_t{M.y}, 3) - RoundDiv(4 * ya, 3) - yb / 3);
        }
    };
    // The quarter solve of one fixed tangent; `y` exchanges the axes.
    auto quarter = [&](bool startFixed, bool y) {
        auto co = [y](const SPOINT& p) -> int64_t { return y ? p.y : p.x; };
        auto ot = [y](const SPOINT& p) -> int64_t { return y ? p.x : p.y; };
        auto set = [y](SPOINT& p, int64_t fixed, int64_t other) {
            (y ? p.y : p.x) = FitClamp32(fixed);
            (y ? p.x : p.y) = FitClamp32(other);
        };
        auto near = [&](int i, int64_t d0, int64_t target) {
            const int dd = FitClamp32(d0), tt = FitClamp32(target);
            return y ? NearPtY(fib, i, W / 6, dd, tt) : NearPtX(fib, i, W / 6, dd, tt);
        };
        SPOINT Q1, Q3;
        int64_t f1, f2;
        if (startFixed) {
            Q1 = fib.Pt(q14);
            f1 = co(P0);
            f2 = RoundDiv(64 * co(Q1), 9) - 6 * co(P0) - co(P3) / 9;
            const int64_t E = RoundDiv(10 * co(P0), 64) + RoundDiv(27 * int64_t{FitClamp32(f2)}, 64)
                + RoundDiv(27 * co(P3), 64);
            Q3 = near(q34, co(fib.Pt(q34)) - E, E);
        } else {
            Q3 = fib.Pt(q34);
            f2 = co(P3);
            f1 = RoundDiv(64 * co(Q3), 9) - 6 * co(P3) - co(P0) / 9;
            const int64_t E = RoundDiv(10 * co(P3), 64) + RoundDiv(27 * int64_t{FitClamp32(f1)}, 64)
                + RoundDiv(27 * co(P0), 64);
            Q1 = near(q14, co(fib.Pt(q14)) - E, E);
        }
        const int64_t u = (64 * ot(Q1)) / 9 - 3 * ot(P0) - ot(P3) / 9;
        const int64_t v = (64 * ot(Q3)) / 9 - 3 * ot(P3) - ot(P0) / 9;
        set(c1, f1, (3 * u) / 8 - v / 8);
        set(c2, f2, (3 * v) / 8 - u / 8);
    };
    auto thirds = [&](int i1, int i2) {
        const SPOINT Q1 = fib.Pt(i1), Q2 = fib.Pt(i2);
        auto one = [](int64_t q1, int64_t q2, int64_t p0, int64_t p3, int32_t& r1, int32_t& r2) {
            const int64_t A1 = 27 * q1 - 8 * p0 - p3, A2 = 27 * q2 - p0 - 8 * p3;
            r1 = FitClamp32((A1 - A2 / 2) / 9);
            r2 = FitClamp32((A2 - A1 / 2) / 9);
        };
        one(Q1.x, Q2.x, xa, xb, c1.x, c2.x);
        one(Q1.y, Q2.y, ya, yb, c1.y, c2.y);
    };
    auto quarters = [&](int i1, int i3) {
        const SPOINT Q1 = fib.Pt(i1), Q3 = fib.Pt(i3);
        auto one = [](int64_t q1, int64_t q3, int64_t p0, int64_t p3, int32_t& r1, int32_t& r2) {
            const int64_t B1 = 64 * q1 - 27 * p0 - p3, B3 = 64 * q3 - p0 - 27 * p3;
            r1 = FitClamp32((B1 - B3 / 3) / 24);
            r2 = FitClamp32((B3 - B1 / 3) / 24);
        };
        one(Q1.x, Q3.x, xa, xb, c1.x, c2.x);
        one(Q1.y, Q3.y, ya, yb, c1.y, c2.y);
    };

    auto attempt = [&](int index) -> bool {
        switch (method) {
        case Method::vv:
        case Method::hh: {
            auto solve = method == Method::vv ? BCPvv : BCPhh;
            if (index == 0)
                solve(fib, a, b, W, q13, q23, c1, c2);
            else if (index == 1)
                solve(fib, a, b, W, s13, s23, c1, c2);
            else
                return false;
            return true;
        }
        case Method::vh:
        case Method::hv:
            if (index > 1)
                return false;
            middle(index == 0 ? qmid : s12);
            return true;
        case Method::vFree:
        case Method::hFree:
        case Method::freeV:
        case Method::freeH: {
            const bool y = method == Method::hFree || method == Method::freeH;
            const bool startFixed = method == Method::vFree || method == Method::hFree;
            auto solve = startFixed ? (y ? BCP3h0 : BCP3v0) : (y ? BCP30h : BCP30v);
            if (index == 0)
                solve(fib, a, b, W, q13, q23, c1, c2);
            else if (index == 1)
                quarter(startFixed, y);
            else if (index == 2)
                solve(fib, a, b, W, s13, s23, c1, c2);
            else
                return false;
            return true;
        }
        case Method::freeFree:
            switch (index) {
            case 0: thirds(q13, q23); break;
            case 1: BCPs(P0, P3, fib.Pt(q13), fib.Pt(q23), c1, c2); break;
            case 2: quarters(q14, q34); break;
            case 3: BCPs(P0, P3, fib.Pt(q14), fib.Pt(q34), c1, c2); break;
            case 4: thirds(s13, s23); break;
            default: return false;
            }
            return true;
        }
        return false;
    };

    c1 = entryC1;
    c2 = entryC2;
    bool accepted = false;
    for (int index = 0; attempt(index); ++index) {
        if (freeEnd) {
            CornerMod(fib, b, a, q78, c2);
            BCPmod1(c2, P3, T3, endClose, fib.P(b).kind == kCorner);
        }
        if (freeStart) {
            CornerMod(fib, a, b, q18, c1);
            if (!continues) {
                BCPmod1(c1, P0, T0, startClose, fib.P(a).kind == kCorner);
            } else {
                BCPmod1(c1, P0, T0, startClose, false);
                reAimStart();
            }
        }
        fib.c1 = c1;
        fib.c2 = c2;
        CurveErr(fib);
        if (fib.maxErr <= parms.tolerance) {
            accepted = true;
            break;
        }
    }
    if (!accepted) {
        split = fib.splitIndex;
        if (freeStart) {
            fib.segStart = entryStart;
            fib.segEnd = entryEnd;
            fib.c1 = entryC1;
            fib.c2 = entryC2;
        }
        return false;
    }

    // A control point at a fixed-tangent end that would make the curve back
    // up past an end through which the run passes straight is pulled just
    // inside.
    auto clamp = [&](bool atStart, bool yCoord) {
        SPOINT& C = atStart ? c1 : c2;
        const SPOINT E = atStart ? P0 : P3, O = atStart ? P3 : P0;
        auto co = [yCoord](const SPOINT& p) -> int64_t { return yCoord ? p.y : p.x; };
        const int64_t e = co(E), c = co(C), o = co(O);
        if (!((c < e && e < o) || (o < e && e < c)))
            return;
        int p;
        if (atStart) {
            p = fib.PredIdx(a);
            while (p != a && fib.P(p).kind == kUnknown) {
                int q = fib.PredIdx(p);
                if (q == p)
                    break;
                p = q;
            }
        } else {
            p = fib.NextKnownPoint(b);
        }
        const int64_t pc = co(fib.Pt(p));
        if ((c < e && pc < e) || (c > e && pc > e))
            (yCoord ? C.y : C.x) = FitClamp32(o > e ? e + 3 : e - 3);
    };
    if (kindA == kVertTangent)
        clamp(true, true);
    else if (kindA == kHorzTangent)
        clamp(true, false);
    if (kindB == kVertTangent)
        clamp(false, true);
    else if (kindB == kHorzTangent)
        clamp(false, false);

    if (freeStart)
        release();
    return holdOrEmit(freeEnd);
}
