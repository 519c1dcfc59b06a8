/*
 * Turns a run of points into a chain of cubic curves. CurveFit drives the stages in a fixed order
 * over one FibRec, which points at the caller's run and output list instead of holding its own.
 * The early stages mark points as corners, tangents or ends, and move or erase points on the way;
 * the output walk then fits each stretch between neighbouring marked points, adding knots where
 * one curve does not do. Erasing shifts indexes, so the helpers that erase hand back new indexes
 * or the number of points removed, and their callers must go on from those.
 */
#include "Geometry/CurveFit.h"

#include "Geometry/CurveFit_p.h"

#include <algorithm>

// Piecewise linear table read by SlopeAngleS32: entry i is the value at the start of the i-th
// sixteenth of the ratio, in degrees scaled by 2^24.
const uint32_t gOffsets[16] = {
    8388608u,   68389542u,  127926546u, 186556858u, 243877696u, 299540828u, 353261819u, 404823782u,
    454076210u, 500929980u, 545349835u, 587345552u, 626962845u, 664274723u, 699373771u, 732365571u,
};

// Growth within the same sixteenth, per unit of the 12-bit remainder. Both tables must keep 16
// entries and be changed together, or the pieces no longer join.
const uint32_t gSlopes[16] = {
    14649u, 14535u, 14314u, 13994u, 13590u, 13115u, 12588u, 12025u,
    11439u, 10845u, 10253u, 9672u,  9109u,  8569u,  8055u,  7568u,
};

namespace {

// CalcFibPathLen stops adding here, so a longer stretch is measured as exactly this length.
constexpr int32_t fitPathLenCap = 32700;
// Stands in for a distance that does not fit 32 bits.
constexpr int32_t fitOverflowDistance = 29000;
constexpr int32_t fitRunMaxPasses = 3;   // further tidy passes of a closed run
constexpr int32_t fitCornerMerge = 16;   // corners at most this far apart merge

int64_t FitManhattan(const SPOINT& a, const SPOINT& b)
{
    return FitAbs(int64_t{a.x} - b.x) + FitAbs(int64_t{a.y} - b.y);
}

// Removes the points of the run from index `from` (inclusive) to `to`
// (exclusive).
void FitErase(FibRec& fib, int from, int to)
{
    if (to > from)
        fib.pts->erase(fib.pts->begin() + from, fib.pts->begin() + to);
}

// Removes the points strictly between a and b, across the end of a closed
// run when the stretch wraps; returns a's index afterwards and writes b's.
int FitEraseBetween(FibRec& fib, int a, int b, int* bOut)
{
    int n = fib.N();
    // With a < b nothing before a is erased, so a keeps its index and b moves to the place right
    // after it.
    if (a < b) {
        FitErase(fib, a + 1, b);
        *bOut = a + 1;
        return a;
    }
    // Wrapping: a + 1 .. n - 1, then 0 .. b - 1.
    FitErase(fib, a + 1, n);
    // The tail goes first, while its indexes still hold. With n = 10, a = 8 and b = 2, points 9, 0
    // and 1 go; old 2 becomes 0 and old 8 becomes 6, which is a - b.
    FitErase(fib, 0, b);
    *bOut = 0;
    return a - b;
}

} // namespace

// ---------------------------------------------------------------------------
// Index operations.

int FibRec::SuccIdx(int i) const
{
    // At the end of an open run the last point is its own successor; loops over the run test for
    // that to stop.
    int n = N();
    if (i + 1 >= n)
        return closed ? 0 : n - 1;
    return i + 1;
}

int FibRec::PredIdx(int i) const
{
    // Mirrors SuccIdx: the first point of an open run is its own predecessor, so distances to it
    // come out as 0.
    int n = N();
    if (i - 1 < 0)
        return closed ? n - 1 : 0;
    return i - 1;
}

int FibRec::Ptnum(int a, int b) const
{
    // Steps forward from a to b, across the end when b lies before a. Equal indexes give 0, not a
    // full turn.
    return b >= a ? b - a : b - a + N();
}

int FibRec::CalcMidPt(int a, int b) const
{
    // Rounds up, so for two adjacent points the middle is b: 3 and 4 give 4.
    if (a <= b)
        return (a + b + 1) >> 1;
    int n = N();
    // A wrapped stretch rounds down. With n = 10, 8 to 4 gives (12 - 10) / 2 = 1, three steps on
    // from 8; 8 to 1 gives -1, which becomes 9. Callers that need a point strictly inside must
    // check for both a and b.
    int m = (a + b - n) >> 1;
    return m < 0 ? m + n : m;
}

int FibRec::FirstKnownPoint() const
{
    int n = N();
    int i = 0;
    // The last point is not tested: a result of n - 1 means no marked point lies before it, and
    // callers take it as nothing to do.
    while (i < n - 1 && (*pts)[static_cast<size_t>(i)].kind == kUnknown)
        ++i;
    return std::max(0, std::min(i, n - 1));
}

int FibRec::NextKnownPoint(int i) const
{
    // Returns i itself when no other marked point can be reached, so callers compare the result
    // with their start. In an open run an unmarked last point is not reported, which is why the
    // stages mark the ends before they walk.
    int j = i;
    for (;;) {
        int next = SuccIdx(j);
        if (next == i || next == j)
            return i;   // came back round, or stuck at the end of an open run
        j = next;
        if ((*pts)[static_cast<size_t>(j)].kind != kUnknown)
            return j;
    }
}

// ---------------------------------------------------------------------------
// Distances, angles and slopes.

int32_t FitOctDistance(const SPOINT& a, const SPOINT& b)
{
    int64_t dx = FitAbs(int64_t{a.x} - b.x);
    int64_t dy = FitAbs(int64_t{a.y} - b.y);
    int64_t d = std::max(dx, dy) + (std::min(dx, dy) >> 1);
    return d > 0x7fffffff ? fitOverflowDistance : static_cast<int32_t>(d);
}

int SlopeAngleS32(int dx, int dy)
{
    // Whole degrees from +x towards +y. The result may be 360 as well as 0, when a small negative
    // dy rounds to angle 0; FitTurnAngle treats the two as equal.
    if (dy == 0)
        return dx >= 0 ? 0 : 180;
    if (dx == 0)
        return dy > 0 ? 90 : 270;
    int64_t a = FitAbs(dx);
    int64_t b = FitAbs(dy);
    // Halving both keeps their ratio; the larger one cannot reach 0, so the divisions below are
    // defined.
    while ((a | b) > 32766) {
        a >>= 1;
        b >>= 1;
    }
    int angle;
    // Equal sides need their own case: the ratio would be 65536 and its table index 16, one past
    // the end.
    if (a == b) {
        angle = 45;
    } else if (a < b) {
        // Steeper than 45 degrees: the ratio is inverted to stay below 1 and the angle is taken
        // from 90. For (1, 2), r is 32768, i is 8 and f is 0, which reads 27 and returns 63.
        uint32_t r = static_cast<uint32_t>((a * 65536) / b);
        uint32_t i = r >> 12, f = r & 0xFFF;
        angle = 90 - static_cast<int>((f * gSlopes[i] + gOffsets[i]) >> 24);
    } else {
        uint32_t r = static_cast<uint32_t>((b * 65536) / a);
        uint32_t i = r >> 12, f = r & 0xFFF;
        angle = static_cast<int>((f * gSlopes[i] + gOffsets[i]) >> 24);
    }
    // The angle was found for the first quadrant; the signs now mirror it into the right one. (-2,
    // 1) reads 27 and becomes 153.
    if (dx < 0)
        angle = 180 - angle;
    if (dy < 0)
        angle = 360 - angle;
    return angle;
}

int FitTurnAngle(int angle1, int angle2)
{
    // The smaller way round between two directions, 0 to 180: 350 and 10 differ by 340, which
    // becomes 20.
    int d = angle1 > angle2 ? angle1 - angle2 : angle2 - angle1;
    return d > 180 ? 360 - d : d;
}

int64_t Pt2LineSeg2(SPOINT a, SPOINT b, SPOINT q)
{
    double ux = static_cast<double>(q.x) - a.x, uy = static_cast<double>(q.y) - a.y;
    double vx = static_cast<double>(b.x) - a.x, vy = static_cast<double>(b.y) - a.y;
    // t / vv is the position of q's foot on the segment. The division is put off until both end
    // cases are out; when a equals b, t and vv are 0 and the first case returns before it.
    double t = ux * vx + uy * vy;
    double vv = vx * vx + vy * vy;
    if (t <= 0) {
        int64_t dx = int64_t{q.x} - a.x, dy = int64_t{q.y} - a.y;
        return static_cast<int64_t>(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    }
    if (t >= vv) {
        int64_t dx = int64_t{q.x} - b.x, dy = int64_t{q.y} - b.y;
        __int128 d = static_cast<__int128>(dx) * dx + static_cast<__int128>(dy) * dy;
        return d > INT64_MAX ? INT64_MAX : static_cast<int64_t>(d);
    }
    double ex = ux - vx * t / vv, ey = uy - vy * t / vv;
    double d = ex * ex + ey * ey;
    // Dropping the fraction makes any distance under one unit count as 0, which the straightness
    // test in FitTidyPasses relies on when its limit is 0.
    return d >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(d);
}

void SlopeAverage(const SPOINT& a, const SPOINT& b, SPOINT& sum)
{
    // The vectors are added unscaled, so the longer one weighs more; the sum is formed in 64 bits
    // because two 32-bit values can overflow.
    sum = FitDirection(int64_t{a.x} + b.x, int64_t{a.y} + b.y);
}

namespace {

void FitSlopeAxisRule(FibRec& fib, int i, SPOINT& dir)
{
    // A point marked as an extremum in x has a vertical tangent and one in y a horizontal one, so
    // the other component of the estimated slope is dropped.
    uint8_t kind = fib.P(i).kind;
    if (kind == kVertTangent)
        dir.x = 0;
    else if (kind == kHorzTangent)
        dir.y = 0;
}

} // namespace

void SlopeLeft(FibRec& fib, int i, SPOINT& dir)
{
    // Sums the vectors from the points before i to i, so the result points in the direction of
    // travel. Each vector counts with its full length, which gives farther points more weight.
    int n = fib.N();
    dir = SPOINT{0, 0};
    // Besides having no slope, a single open point would make SlopeLeft and SlopeRight call each
    // other without end.
    if (n < 2)
        return;
    // The start of an open run has nothing before it and borrows the slope ahead.
    if (i == 0 && !fib.closed) {
        SlopeRight(fib, 0, dir);
        return;
    }
    const FitParmRec& p = fib.parms;
    int j = i == 0 ? n - 1 : i - 1;
    bool wrapped = false;
    bool first = true;
    int64_t sx = 0, sy = 0;
    int count = 0;
    const SPOINT pi = fib.Pt(i);
    for (;;) {
        // At most slopeCount points enter the sum, 5 with GetFitParms.
        if (count >= p.slopeCount || j < 0)
            break;
        int32_t d = FitOctDistance(pi, fib.Pt(j));
        // A point well outside the radius is left out, unless it is the nearest neighbour: with
        // widely spaced points that one is all there is to give a direction.
        if (d >= p.slopeRadius + 20 && !first)
            break;
        first = false;
        sx += int64_t{pi.x} - fib.Pt(j).x;
        sy += int64_t{pi.y} - fib.Pt(j).y;
        // A corner, or the first point at the radius, still counts but ends the sum, so the slope
        // does not reach round a corner.
        if (fib.P(j).kind == kCorner || d >= p.slopeRadius)
            break;
        if (j > 0) {
            --j;
        } else if (fib.closed && !wrapped) {
            j = n - 1;
            wrapped = true;
        } else {
            break;
        }
        ++count;
    }
    dir = FitDirection(sx, sy);
    FitSlopeAxisRule(fib, i, dir);
}

void SlopeRight(FibRec& fib, int i, SPOINT& dir)
{
    // Counterpart of SlopeLeft over the points after i, with the vectors taken from i to them so
    // that both slopes point along the travel.
    int n = fib.N();
    dir = SPOINT{0, 0};
    if (n < 2)
        return;
    int j;
    if (i == n - 1) {
        if (!fib.closed) {
            SlopeLeft(fib, n - 1, dir);
            return;
        }
        j = 0;
    } else {
        j = i + 1;
    }
    const FitParmRec& p = fib.parms;
    bool wrapped = false;
    bool first = true;
    int64_t sx = 0, sy = 0;
    int count = 0;
    const SPOINT pi = fib.Pt(i);
    for (;;) {
        // The test comes before the count grows, so up to slopeCount + 1 points are taken.
        if (count > p.slopeCount || j > n - 1)
            break;
        int32_t d = FitOctDistance(pi, fib.Pt(j));
        if (d >= p.slopeRadius + 20 && !first)
            break;
        first = false;
        sx += int64_t{fib.Pt(j).x} - pi.x;
        sy += int64_t{fib.Pt(j).y} - pi.y;
        if (fib.P(j).kind == kCorner || d >= p.slopeRadius)
            break;
        if (j == n - 1) {
            if (fib.closed && !wrapped) {
                j = 0;
                wrapped = true;
            } else {
                break;
            }
        } else {
            ++j;
        }
        ++count;
    }
    dir = FitDirection(sx, sy);
    FitSlopeAxisRule(fib, i, dir);
}

// ---------------------------------------------------------------------------
// Records.

void GetFitParms(FitParmRec& rec, int level)
{
    // Distances are in the units of the run. FitSetUp multiplies the tolerance by 4 for the error
    // limit, so level 0 gives a limit of 40.
    rec.tolerance = level + 10;
    rec.chordPercent = 2;
    rec.chordExtra = 0;
    rec.closeDist = 24;
    rec.slopeRadius = 48;
    rec.slopeCount = 5;
    rec.cornerAngle = 75;
    rec.minRunSpan = 32;
    rec.maxSegPoints = 1000;
    rec.cornerDist = 1000;
    rec.findExtrema = 1;
    // At 0 this turns off both the extra corner tests in FitCornerPass and the removal of straight
    // stretches in FitTidyPasses.
    rec.strictCorners = 0;
}

void BuildPoint(FibRec& fib, SPOINT start, SPOINT control1, SPOINT control2)
{
    // Writes no end point: the next curve's start serves as one, and FitOutputWalk adds the last.
    fib.out->push_back(start);
    fib.out->push_back(control1);
    fib.out->push_back(control2);
}

void CalcFibPathLen(FibRec& fib, int a, int b)
{
    int n = fib.N();
    b = std::min(b, n - 1);
    // CurveErr reads these and pathLen, so this must run for a stretch before its error is
    // measured.
    fib.segStart = a;
    fib.segEnd = b;
    int64_t sum = 0;
    int i = a;
    // The test stands at the bottom so that a equal to b in a closed run measures the full turn
    // instead of 0.
    do {
        int j = fib.SuccIdx(i);
        if (j == i)
            break;   // the end of an open run
        sum += FitOctDistance(fib.Pt(i), fib.Pt(j));
        i = j;
    } while (i != b && sum < fitPathLenCap);
    fib.pathLen = static_cast<int32_t>(std::min<int64_t>(sum, fitPathLenCap));
}

void CurveErr(FibRec& fib)
{
    fib.maxErr = 0;
    fib.splitIndex = fib.segStart;
    // The path length serves as the parameter scale: w runs from 0 to L while the cubic runs from
    // start to end.
    const int64_t L = fib.pathLen;
    if (L == 0)
        return;
    const SPOINT P0 = fib.Pt(fib.segStart);
    const SPOINT P3 = fib.Pt(fib.segEnd);
    const SPOINT c1 = fib.c1, c2 = fib.c2;
    // The cubic at t = w / L, nested as the fitter's integer evaluation
    // (64-bit, so that long stretches of large coordinates cannot overflow).
    const int64_t kx = int64_t{P3.x} - P0.x + 3 * (int64_t{c1.x} - c2.x);
    const int64_t ky = int64_t{P3.y} - P0.y + 3 * (int64_t{c1.y} - c2.y);
    const int64_t bx = 3 * (int64_t{c2.x} - 2 * int64_t{c1.x} + P0.x);
    const int64_t by = 3 * (int64_t{c2.y} - 2 * int64_t{c1.y} + P0.y);
    const int64_t cx = 3 * (int64_t{c1.x} - P0.x);
    const int64_t cy = 3 * (int64_t{c1.y} - P0.y);
    auto distanceAt = [&](int64_t w, const SPOINT& q) -> int64_t {
        int64_t x = P0.x + ((((kx * w) / L + bx) * w) / L + cx) * w / L;
        int64_t y = P0.y + ((((ky * w) / L + by) * w) / L + cy) * w / L;
        return FitLength(q.x - x, q.y - y);
    };

    // w carries over from point to point and does not go back, so the points are matched to the
    // curve in order, even where it loops near itself.
    int64_t w = 0;
    int n = fib.N();
    int i = fib.segStart;
    for (;;) {
        const SPOINT q = fib.Pt(i);
        int64_t best = 32000;
        int64_t bestW = w;
        int64_t ww = w;
        int64_t err;
        for (;;) {
            int64_t d = distanceAt(ww, q);
            // Steps of 4 go on while the distance does not grow; the first increase ends the
            // search and keeps the last best position. A point farther than 32000 at once is given
            // that value as its error.
            if (d > best) {
                err = best;
                w = bestW;
                break;
            }
            best = d;
            bestW = ww;
            // The next step would pass the end, so w is set to L exactly and leaves no penalty for
            // the rest.
            if (ww + 4 > L) {
                err = d;
                w = L;
                break;
            }
            ww += 4;
        }
        if (err > fib.maxErr)
            fib.maxErr = static_cast<int32_t>(err);
        // Past the limit the remaining points cannot change the verdict, so the walk stops early.
        if (err > fib.errLimit || i == fib.segEnd)
            break;
        i = i + 1 >= n ? 0 : i + 1;
    }
    // The part of the curve left over after the last matched point counts as error. With L = 100,
    // w = 60 and an error of 10, maxErr becomes 50; a rest of 8 or less is ignored as step noise.
    int64_t penalty = FitAbs(L - w);
    if (penalty >= 9)
        fib.maxErr = FitClamp32(int64_t{fib.maxErr} + penalty);
    // The split is at the middle of the stretch, not at the point with the largest error.
    fib.splitIndex = fib.CalcMidPt(fib.segStart, fib.segEnd);
}

// ---------------------------------------------------------------------------
// Stages.

void FitSetUp(FibRec& fib, const FitParmRec& parms, std::vector<PtRec>& run, std::vector<SPOINT>& out)
{
    fib = FibRec{};
    fib.parms = parms;
    // Only pointers are kept: run and out must outlive fib, and every stage edits the caller's run
    // in place.
    fib.pts = &run;
    fib.out = &out;
    fib.stepBase = 8;
    fib.closed = 0;
    fib.segStart = -1;
    fib.segEnd = -1;
    // With a tolerance of 10 this is 40, and with a cornerDist of 1000 runLimit is 1500.
    fib.errLimit = FitClamp32(4 * int64_t{parms.tolerance});
    fib.runLimit = FitClamp32(FitRound(1.5 * parms.cornerDist));
}

void FitRemoveDuplicates(FibRec& fib)
{
    std::vector<PtRec>& run = *fib.pts;
    if (run.size() < 2)
        return;
    // Only neighbours are compared, so an outline that ends on its first point keeps both copies
    // for FitClose to see.
    auto last = std::unique(run.begin(), run.end(),
                            [](const PtRec& a, const PtRec& b) { return a.pt == b.pt; });
    run.erase(last, run.end());
}

void FitClose(FibRec& fib)
{
    int n = fib.N();
    // The ends need only come nearer than closeDist, not coincide. A single point counts as
    // closed, an empty run as open.
    fib.closed = n >= 1 && FitOctDistance(fib.Pt(0), fib.Pt(n - 1)) < fib.parms.closeDist ? 1 : 0;
}

void FitCornerPass(FibRec& fib)
{
    int n = fib.N();
    if (n < 3)
        return;
    const FitParmRec& p = fib.parms;
    // With GetFitParms, a step of more than 4000 makes a corner of both its ends whatever the
    // angle.
    const int64_t lim = 4 * int64_t{p.cornerDist};
    const int64_t near = (int64_t{p.tolerance} * 4 * p.cornerDist) / 400;
    SPOINT R;
    // R is the slope leaving the current point. Each round computes the next point's before
    // changing any mark or position and hands it on at the bottom.
    SlopeRight(fib, 0, R);
    int prev = 0;
    uint8_t prevKind = kUnknown;
    for (int i = 0; i < n; ++i) {
        SPOINT L;
        // The points before i are already classified, so this slope stops at a corner found
        // earlier in the pass.
        SlopeLeft(fib, i, L);
        int theta = FitTurnAngle(SlopeAngleS32(L.x, L.y), SlopeAngleS32(R.x, R.y));
        fib.P(i).angle = static_cast<uint8_t>(theta);
        int s = fib.SuccIdx(i);
        SPOINT R2;
        SlopeRight(fib, s, R2);

        int64_t dNext = FitManhattan(fib.Pt(i), fib.Pt(s));
        int64_t dPrev = FitManhattan(fib.Pt(i), fib.Pt(fib.PredIdx(i)));
        bool corner = theta > p.cornerAngle || dNext > lim || dPrev > lim;
        if (!corner && p.strictCorners) {
            corner = (dNext > near && theta > 30) || (dPrev > near && theta > 30) || dPrev > p.cornerDist
                || dNext > p.cornerDist || (dPrev > 4 * near && dNext > 4 * near && theta >= 16);
        }
        if (corner) {
            fib.P(i).kind = kCorner;
        } else {
            // A square corner rounded over two points: snap both directions
            // to the axes.
            auto snap = [](SPOINT v) {
                int64_t x = FitAbs(v.x), y = FitAbs(v.y);
                if (x != 0 && y / x >= 6)
                    x = 0;
                else if (y != 0 && x / y >= 6)
                    y = 0;
                return SPOINT{static_cast<int32_t>(x > 0x7fffffff ? 0x7fffffff : x),
                              static_cast<int32_t>(y > 0x7fffffff ? 0x7fffffff : y)};
            };
            SPOINT sl = snap(L), sr = snap(R2);
            bool verticalThenHorizontal = sl.x == 0 && sr.y == 0;
            bool horizontalThenVertical = sl.y == 0 && sr.x == 0;
            if (verticalThenHorizontal || horizontalThenVertical) {
                SPOINT L2;
                SlopeLeft(fib, s, L2);
                // The point moves to where the two sides would meet, provided the step between the
                // points slants: (100, 90) followed by (110, 100) becomes (100, 100).
                if (verticalThenHorizontal) {
                    if (R.y != 0 && L2.x != 0)
                        fib.P(i).pt.y = fib.Pt(s).y;
                } else {
                    if (R.x != 0 && L2.y != 0)
                        fib.P(i).pt.x = fib.Pt(s).x;
                }
                fib.P(i).angle = 90;
                fib.P(i).kind = kCorner;
                if (s != i)
                    fib.P(s).kind = kUnknown;
            }
        }

        // Of two close corners the later one stays. The earlier one's angle is halved until it is
        // below cornerAngle, 120 becoming 60 with the limit at 75. Clearing prevKind keeps the
        // next corner from being merged with this one too.
        if (prevKind == kCorner && fib.P(i).kind == kCorner && prev != i
            && FitOctDistance(fib.Pt(prev), fib.Pt(i)) <= fitCornerMerge) {
            PtRec& pr = fib.P(prev);
            pr.kind = kUnknown;
            int a = pr.angle;
            do {
                a >>= 1;
            } while (a >= p.cornerAngle && a > 0);
            pr.angle = static_cast<uint8_t>(a);
            prevKind = kUnknown;
        } else {
            prev = i;
            prevKind = fib.P(i).kind;
        }
        R = R2;
    }
    if (!fib.closed) {
        fib.P(0).kind = kEnd;
        fib.P(n - 1).kind = kEnd;
    }
}

int StuffExtrema(FibRec& fib, int s, int e, int kind)
{
    int n = fib.N();
    // Extrema that touch the ends of the run are left alone. Returns how many points were erased,
    // all between s and e, so the caller can move its index back.
    if (n == 0 || s < 0 || e >= n - 1 || s + 2 > n - 1 || e < 2)
        return 0;
    const FitParmRec& p = fib.parms;
    if (kind != kCorner && fib.P(s).kind == kUnknown && fib.P(e).kind == kUnknown) {
        uint8_t mark = static_cast<uint8_t>(kind);
        if (s == e) {
            // A corner right beside a one-point extremum moves onto it.
            for (int nb : {fib.PredIdx(s), fib.SuccIdx(s)}) {
                if (nb != s && fib.P(nb).kind == kCorner && FitOctDistance(fib.Pt(nb), fib.Pt(s)) <= p.minRunSpan) {
                    fib.P(nb).kind = kUnknown;
                    mark = kCorner;
                }
            }
        }
        // The flat stretch gets one mark at its middle index, and that point moves to the middle
        // of the two ends.
        int m = fib.CalcMidPt(s, e);
        if (fib.P(m).kind == kUnknown) {
            fib.P(m).kind = mark;
            const SPOINT ps = fib.Pt(s), pe = fib.Pt(e);
            fib.P(m).pt = SPOINT{static_cast<int32_t>((int64_t{ps.x} + pe.x) >> 1),
                                 static_cast<int32_t>((int64_t{ps.y} + pe.y) >> 1)};
        }
        return 0;
    }
    if (FitOctDistance(fib.Pt(s), fib.Pt(e)) <= p.minRunSpan)
        return 0;
    // Reached for a straight run, or when an end is already marked: the stretch becomes a plain
    // line between its ends, whose existing marks are kept.
    if (fib.P(s).kind == kUnknown)
        fib.P(s).kind = kCorner;
    if (fib.P(e).kind == kUnknown)
        fib.P(e).kind = kCorner;
    if (e > s + 1) {
        FitErase(fib, s + 1, e);
        return e - s - 1;
    }
    return 0;
}

namespace {

// One extremum scan over the coordinate `axis` (0 x, 1 y).
void FitExtremumScan(FibRec& fib, int axis, bool minimum, int start, uint8_t kind, bool closeOpenCandidate)
{
    auto coord = [&](int i) { return axis == 0 ? fib.Pt(i).x : fib.Pt(i).y; };
    auto other = [&](int i) { return axis == 0 ? fib.Pt(i).y : fib.Pt(i).x; };
    // The other coordinate must keep its direction into and across the flat part, so a run that
    // doubles back is no extremum. For a single point this holds by itself.
    auto test = [&](int s, int e) {
        if (s < 0)
            return false;
        int64_t o = other(s), a = other(fib.PredIdx(s)), b = other(e);
        return (a <= o && o <= b) || (b <= o && o <= a);
    };
    // With stepBase 8 a turn must be left by more than 14 units to count. Minimum scan over 20, 5,
    // 5, 12, 30: the two 5s become s and e, 12 is still within 19, and 30 confirms them.
    const int64_t tol = 2 * int64_t{fib.stepBase} - 2;
    int64_t ref = coord(0);
    int s = start, e = start;
    for (int i = 1; i < fib.N(); ++i) {
        int64_t c = coord(i);
        bool beyond = minimum ? c < ref : c > ref;
        bool away = minimum ? c > ref + tol : c < ref - tol;
        if (beyond) {
            s = e = i;
            ref = c;
        } else if (c == ref) {
            e = i;
        } else if (away) {
            if (test(s, e))
                i -= StuffExtrema(fib, s, e, kind);
            // No candidate until the coordinate turns again; meanwhile ref follows it away from
            // the old extremum.
            s = e = -1;
            ref = c;
        }
    }
    if (closeOpenCandidate && s >= 0 && test(s, e))
        StuffExtrema(fib, s, e, kind);
}

} // namespace

void FitExtremumScans(FibRec& fib)
{
    if (!fib.parms.findExtrema || fib.N() < 3)
        return;
    // Extrema in y have horizontal tangents, those in x vertical ones. The scans share the marks,
    // and an earlier scan's mark is not overwritten by a later one.
    FitExtremumScan(fib, 1, true, 0, kHorzTangent, false);
    FitExtremumScan(fib, 1, false, -1, kHorzTangent, false);
    FitExtremumScan(fib, 0, true, -1, kVertTangent, true);
    FitExtremumScan(fib, 0, false, -1, kVertTangent, false);
}

void FitDropClosingPoint(FibRec& fib)
{
    // In a closed run the last point repeats the start, and SuccIdx already leads from the end
    // back to 0. This waits until the scans are done, as they run over plain indexes without
    // wrapping.
    if (fib.closed && fib.N() >= 3)
        fib.pts->pop_back();
}

namespace {

void FitCollapsePass(FibRec& fib, int axis)
{
    auto along = [&](int i) { return axis == 0 ? fib.Pt(i).y : fib.Pt(i).x; };   // equal along the run
    auto span = [&](int i) { return axis == 0 ? fib.Pt(i).x : fib.Pt(i).y; };    // its length
    int s = 0;
    for (int i = 1; i < fib.N(); ++i) {
        int n = fib.N();
        // The last point ends the run even when it is level with it, so a run reaching the end is
        // still examined.
        if (i != n - 1 && along(i) == along(s))
            continue;
        int e = i - 1;
        if (e > s && FitAbs(int64_t{span(e)} - span(s)) > fib.runLimit) {
            int f = s;
            for (int k = s + 1; k <= e; ++k) {
                if (fib.P(k).kind != kUnknown) {
                    f = k;
                    break;
                }
            }
            // A marked point well inside a long run keeps it whole; one within three points of
            // either end, or none, lets it collapse. With s = 10 and i = 21, a mark at 15 prevents
            // it and one at 12 does not.
            if (f <= s + 3 || f >= i - 3)
                i -= StuffExtrema(fib, s, e, kCorner);
        }
        s = i;
    }
}

} // namespace

void FitCollapseRuns(FibRec& fib)
{
    if (!fib.parms.findExtrema || fib.N() < 3)
        return;
    FitCollapsePass(fib, 0);
    if (fib.N() >= 3)
        FitCollapsePass(fib, 1);
}

void FitTidyPasses(FibRec& fib)
{
    const FitParmRec& p = fib.parms;
    for (int pass = 0; pass <= fitRunMaxPasses; ++pass) {
        int n = fib.N();
        if (n < 3)
            return;
        if (!fib.closed) {
            if (fib.P(0).kind == kUnknown)
                fib.P(0).kind = kCorner;
            if (fib.P(n - 1).kind == kUnknown)
                fib.P(n - 1).kind = kCorner;
        }
        int first = fib.FirstKnownPoint();
        if (first >= n - 1)
            return;
        bool changed = false;
        int a = first;
        for (;;) {
            int b = fib.NextKnownPoint(a);
            if (b == a)
                return;
            if (fib.Pt(a) == fib.Pt(b)) {
                // b and everything between go; the walk goes on from a.
                int nb;
                a = FitEraseBetween(fib, a, b, &nb);
                FitErase(fib, nb, nb + 1);
                // When the stretch wrapped, b was at index 0 and its removal shifts a down by one.
                if (nb < a)
                    --a;
                if (fib.N() < 3)
                    return;
                continue;
            }
            if (b != fib.SuccIdx(a) && p.strictCorners) {
                int64_t D = FitOctDistance(fib.Pt(a), fib.Pt(b));
                // The allowed distance from the chord: 0 below cornerDist, else a percentage of
                // the chord capped by the second term. The values of GetFitParms make that cap 0
                // as well.
                int64_t t = D < p.cornerDist
                    ? 0
                    : std::min<int64_t>(D * p.chordPercent / 100, int64_t{p.chordExtra} + 2 * int64_t{p.chordPercent} - 4);
                if (t < 0)
                    t = 0;
                bool straight = true;
                for (int k = fib.SuccIdx(a); k != b; k = fib.SuccIdx(k)) {
                    if (Pt2LineSeg2(fib.Pt(a), fib.Pt(b), fib.Pt(k)) > t * t) {
                        straight = false;
                        break;
                    }
                }
                if (straight) {
                    int64_t dx = FitAbs(int64_t{fib.Pt(b).x} - fib.Pt(a).x);
                    int64_t dy = FitAbs(int64_t{fib.Pt(b).y} - fib.Pt(a).y);
                    // The ends are adjusted before the erase changes their indexes. A tangent mark
                    // survives only when the chord is within 1 in 8 of its axis; otherwise the
                    // line would contradict it.
                    for (int end : {a, b}) {
                        uint8_t& k = fib.P(end).kind;
                        if (k == kKnot)
                            k = kCorner;
                        else if (k == kVertTangent && !(dy > 8 * dx))
                            k = kCorner;
                        else if (k == kHorzTangent && !(dx > 8 * dy))
                            k = kCorner;
                    }
                    int newB;
                    a = FitEraseBetween(fib, a, b, &newB);
                    changed = true;
                    b = newB;
                    if (fib.N() < 3)
                        return;
                }
            }
            // The first marked point is looked up again because erasing may have moved it.
            if (fib.closed ? b == fib.FirstKnownPoint() : b >= fib.N() - 1)
                break;
            a = b;
        }
        // One pass is enough for an open run; a closed one is walked again after a removal, up to
        // the fixed number of passes.
        if (!fib.closed || !changed)
            return;
    }
}

void FitOutputWalk(FibRec& fib)
{
    int n = fib.N();
    if (!fib.closed && n > 0) {
        if (fib.P(0).kind == kUnknown)
            fib.P(0).kind = kCorner;
        if (fib.P(n - 1).kind == kUnknown)
            fib.P(n - 1).kind = kCorner;
    }
    if (n == 0)
        return;
    int first = fib.FirstKnownPoint();
    if (first >= n - 1)
        return;
    fib.c1 = fib.c2 = fib.Pt(0);
    int a = first;
    for (;;) {
        int b = fib.NextKnownPoint(a);
        if (b == a) {
            // When a is still the first point no curve was written, so no lone end point is added.
            if (a != first)
                fib.out->push_back(fib.Pt(a));
            return;
        }
        // Neighbouring plain points make a straight piece: each control point lies on its own
        // anchor.
        if (b == fib.SuccIdx(a) && FitKindPlain(fib.P(a).kind) && FitKindPlain(fib.P(b).kind)) {
            fib.P(a).kind = kCorner;
            fib.P(b).kind = kCorner;
            BuildPoint(fib, fib.Pt(a), fib.Pt(a), fib.Pt(b));
            fib.c1 = fib.Pt(a);
            fib.c2 = fib.Pt(b);
        } else {
            FitSegment(fib, a, b);
        }
        // A closed run ends by writing its first point again, which closes the outline.
        if (b == first) {
            fib.out->push_back(fib.Pt(b));
            return;
        }
        a = b;
    }
}

void FitSegment(FibRec& fib, int a, int b)
{
    // Long stretches are halved before fitting: with a limit of 1000, 2500 steps are cut at 1250
    // and that half again at 625.
    while (fib.Ptnum(a, b) > fib.parms.maxSegPoints) {
        int m = fib.CalcMidPt(a, b);
        fib.P(m).kind = kKnot;
        FitSegment(fib, a, m);
        a = m;
    }
    for (;;) {
        int split = b;
        if (NewFitSpline(fib, a, b, split))
            return;
        int n = fib.N();
        int s = split;
        // The split must lie strictly between a and b, or the same stretch would be tried again
        // for ever. It is moved one step inwards from either end, and when that lands on b there
        // is no point left to split at.
        if (s == b) {
            s = b - 1;
            if (s < 0)
                s = n - 1;
        }
        if (s == a) {
            s = a + 1;
            if (s >= n)
                s = 0;
        }
        if (s == b)
            return;
        // The part before the knot is finished first and the loop goes on with the rest, which
        // keeps the curves in run order.
        fib.P(s).kind = kKnot;
        FitSegment(fib, a, s);
        a = s;
    }
}

void CurveFit(const FitParmRec& parms, std::vector<PtRec>& run, std::vector<SPOINT>& out)
{
    // The run is changed in place and out is appended to without being cleared. Corners come
    // before the extremum scans, which move or respect them, and marks must be final before the
    // output walk.
    FibRec fib;
    FitSetUp(fib, parms, run, out);
    FitRemoveDuplicates(fib);
    FitClose(fib);
    if (fib.N() == 0)
        return;
    FitCornerPass(fib);
    FitExtremumScans(fib);
    FitDropClosingPoint(fib);
    FitCollapseRuns(fib);
    FitTidyPasses(fib);
    FitOutputWalk(fib);
}
