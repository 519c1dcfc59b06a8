/*
 * Turns sampled strokes into paths, turns paths back into chords, and finds the point of a path
 * nearest to a given one. PathSmooth cuts a stroke at its corners and hands each run that is not
 * straight to PathFitCurve, which appends only the points inside the run, so PathSmooth adds the
 * anchors at both ends. FlattenCurve likewise appends only chord ends, and PathFlatten puts in the
 * starting point itself.
 */
#include "Geometry/PathFit.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Spin.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int flattenMaxDepth = 7;
constexpr int flattenFirstPoints = 32;
constexpr SFIXED fullTurn = 360 << 16;
constexpr SFIXED halfTurn = 180 << 16;

void AddAnchor(PATH* path, const SPOINT& p)
{
    PathAddPoint(path, &p, 0, 0, 0);
}

} // namespace

// The upper bound is applied last, so it wins over the lower bound and the allowance. Word
// 0x02004010 at scale 256 allows 512: for size 1000 the bounds are 62 and 250 and the result is
// 250, for size 4000 they are 250 and 1000 and it is 512.
int32_t ErrorCalcFunc(uint32_t word, int scale, int size)
{
    const int64_t absolute = word >> 16;
    const int32_t a = static_cast<int32_t>(static_cast<uint32_t>((absolute * scale) >> 8));
    if (size == 0)
        return a;
    const int32_t lo = static_cast<int32_t>(static_cast<uint32_t>((int64_t{word & 0xFF} * size) >> 8));
    const int32_t hi = static_cast<int32_t>(static_cast<uint32_t>((int64_t{(word >> 8) & 0xFF} * size) >> 8));
    const uint32_t larger = std::max(static_cast<uint32_t>(lo), static_cast<uint32_t>(a));
    return static_cast<int32_t>(std::min(static_cast<uint32_t>(hi), larger));
}

int8_t PathFitPoint(PATH* path, const SPOINT* pt, int tolerance, SPOINT* nearest, uint32_t* position)
{
    SRECT r;
    PathBounds(path, &r);
    RectInset(-tolerance, &r);
    if (!RectPointIn(&r, pt))
        return 0;
    SCOORD tol = tolerance;
    int8_t hit = 0;
    uint32_t number = 0;
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c)) {
        ++number;
        SPOINT near;
        const SFIXED t = CurveNearestPoint(&c, pt, tol, &near);
        if (t < 0)
            continue;
        if (!nearest && !position)
            return 1;
        hit = 1;
        if (position)
            *position = (number << 17) | (static_cast<uint32_t>(t) & 0x1FFFF);
        if (nearest)
            *nearest = near;
        // Each hit narrows the search to its own distance, so a farther curve later in the path
        // cannot replace it.
        tol = PointDistance(pt, &near);
    }
    return hit;
}

// Cuts pieces off the front of the run. Neighbouring pieces share a sample, so each step uses up t
// - 1 points; t is at least 2, so the loop ends. Only differences from distances[0] count, so a
// slice of a longer table will do.
int PathFitCurve(const SPOINT* points, const int32_t* distances, int count, int maxError, int span, PATH* path)
{
    const int64_t maxE = std::max(maxError, 2);
    // The error aimed for lies between about 69% and 100% of the maximum: for maxE 100, from 69 to
    // 100. Below that band a longer piece is tried.
    const int64_t minE = (maxE * 45000 + 32768) >> 16;
    bool firstPiece = true;
    SPOINT prevControl{0, 0};
    while (count > 1) {
        const int s = count < 3 ? count : 2;
        int lo = s;
        while (lo < count && !(int64_t{distances[lo]} - distances[0] > 15))
            ++lo;
        int t = s;
        while (t < count && !(int64_t{distances[t]} - distances[0] >= span))
            ++t;
        // t is a count, so the piece ends at points[t - 1]. The search starts at the span and
        // bisects between lo and hi; a fit below the band at the full span is kept, so the span
        // limits the piece.
        int hi = t;
        CURVE piece;
        for (;;) {
            const int64_t e = CurveFitPoints(points, t, firstPiece ? nullptr : &prevControl, &piece);
            if (e >= minE && e <= maxE)
                break;
            if (e < minE) {
                if (hi - t < 3 || t >= hi)
                    break;
                lo = t;
            } else {
                // At the lower end the fit is taken even with an error above maxE, as nothing
                // shorter is tried.
                if (t <= lo)
                    break;
                hi = t;
            }
            t = (hi + lo) / 2;
        }
        if (!firstPiece) {
            SPOINT joint;
            // The joint is put on the line between the two control points, nearest to the shared
            // sample, which gives both pieces the same tangent there.
            PointNearestLine(&prevControl, &piece.control, &points[0], &joint);
            PathAddPoint(path, &joint, 0, 0, 0);
        }
        PathAddPoint(path, &piece.control, 1, 0, 0);
        prevControl = piece.control;
        firstPiece = false;
        points += t - 1;
        distances += t - 1;
        count -= t - 1;
    }
    return 0;
}

int PathSmooth(PATH* path, const PATH_SMOOTH_INFO* info, int lineScale, int curveScale, const POLYGON* stroke)
{
    PathFree(path);
    const int n = stroke ? stroke->nPoints : 0;
    if (n < 2)
        return 0;
    const SPOINT* P = stroke->points;
    const int64_t N = std::max<int64_t>((int64_t{static_cast<int32_t>(info->cornerScale) >> 16} * lineScale) >> 8, 8);

    // Cumulative distances, kept within 32 bits.
    std::vector<int32_t> D(static_cast<size_t>(n));
    D[0] = 0;
    for (int i = 1; i < n; ++i)
        D[static_cast<size_t>(i)] = static_cast<int32_t>(
            std::min<int64_t>(int64_t{D[static_cast<size_t>(i - 1)]} + PointDistance(&P[i - 1], &P[i]), INT32_MAX));
    auto d = [&D](int i) -> int64_t { return D[static_cast<size_t>(i)]; };
    const int64_t G = info->maxGap ? info->maxGap : 0x7FFFFFFF;

    // Corner candidates as indices wide enough for any stroke.
    std::vector<int32_t> cand;
    cand.push_back(0);
    int back = -1, fwd = 1;
    for (int i = 1; i + 1 < n; ++i) {
        bool corner = d(i) - d(i - 1) > G || d(i + 1) - d(i) > G;
        if (!corner) {
            // back is the last point more than N behind i, fwd the first more than N ahead. Both
            // only move forward, so the scan stays linear; near the ends the first or last point
            // stands in.
            while (back + 1 < i && d(i) - d(back + 1) > N)
                ++back;
            fwd = std::max(fwd, i + 1);
            while (fwd < n && d(fwd) - d(i) <= N)
                ++fwd;
            const SPOINT& B = back >= 0 ? P[back] : P[0];
            const SPOINT& F = fwd < n ? P[fwd] : P[n - 1];
            const SFIXED a1 = PointAngle(&B, &P[i]);
            const SFIXED a2 = PointAngle(&P[i], &F);
            // Folds the difference into 0 to 180 degrees: directions of 350 and 10 differ by 340,
            // which becomes 20.
            int64_t turn = std::abs(int64_t{a1} - a2);
            if (turn > halfTurn)
                turn = fullTurn - turn;
            corner = turn > info->cornerAngle;
        }
        if (corner)
            cand.push_back(i);
    }
    cand.push_back(n - 1);

    // Thinning: each group of close candidates keeps its middle member.
    std::vector<int32_t> K;
    const size_t k = cand.size() - 1;
    size_t g = 0;
    for (size_t j = 0; j < k; ++j) {
        // With N = 10 and candidates at distances 0, 4, 50, 55, 58 and 200, the groups {0, 4} and
        // {50, 55, 58} leave 0 and 55. The second test stops a chain of small gaps from stretching
        // a group beyond 3 * N.
        if (d(cand[j + 1]) - d(cand[j]) > N || d(cand[j + 1]) - d(cand[g]) > 3 * N) {
            K.push_back(cand[(g + j) / 2]);
            g = j + 1;
        }
    }
    if (K.empty())
        K.push_back(0);
    // The stroke's own ends replace the first group's choice and any last group still open, so the
    // runs cover the whole stroke.
    K.front() = 0;
    K.push_back(n - 1);

    for (size_t s = 0; s + 1 < K.size(); ++s) {
        const int a = K[s], b = K[s + 1];
        if (b <= a)
            continue;
        const int L = static_cast<int>(d(b) - d(a));
        bool straight = info->lineError != 0;
        if (straight) {
            const int32_t tol = ErrorCalcFunc(info->lineError, lineScale, L);
            for (int i = a; i < b && straight; ++i)
                straight = PointNearestLine(&P[a], &P[b], &P[i]) <= tol;
        }
        if (straight) {
            CURVE line;
            CurveSetLine(&P[a], &P[b], &line);
            line.userFlags = 0;
            PathAddCurve(path, &line, 0);
        } else {
            AddAnchor(path, P[a]);
            PathFitCurve(P + a, D.data() + a, b - a + 1, ErrorCalcFunc(info->curveError, curveScale, L),
                         ErrorCalcFunc(info->curveSpan, curveScale, L), path);
            AddAnchor(path, P[b]);
        }
        Spin();
    }
    return 0;
}

int FlattenCurve(const CURVE* curve, FLATTEN_INFO* info)
{
    // The depth limit of 7 caps one curve at 128 chords, however strict the other limits are.
    const bool split = !curve->isLine
        && (CurveFlatness(curve) > info->flatness
            || (info->maxLength != 0 && PointDistance(&curve->anchor1, &curve->anchor2) >= info->maxLength))
        && info->depth < flattenMaxDepth;
    if (!split)
        return PolyAddPoint(info->poly, &curve->anchor2);
    CURVE first, second;
    CurveDivide(curve, 0x8000, &first, &second);
    ++info->depth;
    int err = FlattenCurve(&first, info);
    if (err == 0)
        err = FlattenCurve(&second, info);
    --info->depth;
    return err;
}

int PathFlatten(PATH* path, int flatness, int maxLength, const SRECT* clip, POLYGON* out)
{
    PolyFree(out);
    FLATTEN_INFO info{out, flatness, maxLength, 0};
    if (!path || path->nPoints == 0)
        return 0;
    // Room for the first chords; without it the first point is left out and
    // the chords grow the polygon as usual.
    SPOINT* points = nullptr;
    if (SResize(static_cast<long>(flattenFirstPoints * sizeof(SPOINT)), &points) == 0) {
        out->points = points;
        out->capacity = flattenFirstPoints;
        PolyAddPoint(out, &path->points[0].pt);
    }
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c)) {
        int err;
        SRECT bounds;
        CurveBounds(&c, &bounds);
        // A curve outside the clip becomes a single chord, which keeps the polygon connected.
        if (clip && !RectTestIntersect(&bounds, clip))
            err = PolyAddPoint(out, &c.anchor2);
        else
            err = FlattenCurve(&c, &info);
        if (err != 0)
            return err;
    }
    return 0;
}
