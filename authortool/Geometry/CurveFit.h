// Curve fitting of point runs: a run of sampled points (a drawn stroke, a
// chain of shape edges flattened to points, a motion path) becomes a chain of
// cubic Bezier segments with corners.
//
// CurveFit simplifies the run, decides which points are known points
// (corners, ends, extrema, knots) and covers the run stretch by stretch
// between consecutive known points: two adjacent plain known points are
// joined by a straight segment, every other stretch is fitted by FitSegment,
// which asks NewFitSpline for one cubic over the whole stretch and splits the
// stretch at its middle index where that fit fails.
//
// Units: coordinates are 32-bit signed integers in the caller's units. All
// arithmetic is integer unless said otherwise; a quotient truncates toward
// zero and round() rounds half away from zero. Products that could leave 32
// bits for coordinates far beyond a stage are taken wider, with the same
// results wherever 32 bits suffice.
//
// Distances: the octagonal distance of two points is max(dx, dy) plus
// min(dx, dy) halved (29000 when it does not fit 32 bits); the Manhattan
// distance is dx + dy; the Euclidean distance is the truncated square root
// of dx^2 + dy^2 in double precision.
//
// Output: a flat array of points, for every segment its start point and its
// two control points, and after the last segment the final end point: k
// segments give 3k + 1 points. A straight segment has its first control
// point on its start and its second on its end. A closed run ends on its
// first point.
#pragma once

#include "playerengine/Geometry.h"

#include <cstdint>
#include <vector>

struct FitParmRec {
    int32_t tolerance;      // largest accepted point error of a segment
    int32_t chordPercent;   // chord simplification tolerance, percent of the chord
    int32_t chordExtra;     // caps that tolerance at chordExtra + 2 * chordPercent - 4
    int32_t closeDist;      // first and last point closer than this: the run is closed
    int32_t slopeRadius;    // a slope walk stops this far away (and skips points 20 beyond)
    int32_t slopeCount;     // points summed by a slope walk
    int32_t cornerAngle;    // turning angle (degrees) above which a point is a corner
    int32_t minRunSpan;     // plateaus and runs no longer than this are not collapsed
    int32_t maxSegPoints;   // a stretch of more index steps is halved before fitting
    int32_t cornerDist;     // distance scale of the corner tests and the chord simplification
    uint8_t findExtrema;    // mark extrema and collapse long axis-parallel runs
    uint8_t strictCorners;  // strict corner tests and chord simplification
};

// Kinds of the points of a run. A point whose kind is not kUnknown is a
// known point; segments run from known point to known point. The three
// smooth kinds share the low five bits 00010.
enum : uint8_t {
    kUnknown = 0xF0,       // interior point of a stretch
    kCorner = 0x00,        // the tangents on its two sides are independent
    kEnd = 0x20,           // first or last point of an open run
    kKnot = 0x22,          // a stretch was split here; the tangent is continuous
    kVertTangent = 0x62,   // x-extremum: the curve is vertical here
    kHorzTangent = 0x82,   // y-extremum: the curve is horizontal here
};

inline bool FitKindSmooth(uint8_t kind)
{
    return (kind & 0x1F) == 0x02;
}

inline bool FitKindPlain(uint8_t kind)
{
    return kind == kCorner || kind == kEnd;
}

struct PtRec {
    SPOINT pt;
    uint8_t kind;    // kUnknown, kCorner, ...
    uint8_t angle;   // turning angle in whole degrees, 0 to 180
};

// The working context of one CurveFit call; it owns nothing.
struct FibRec {
    FitParmRec parms;
    std::vector<PtRec>* pts;
    std::vector<SPOINT>* out;
    int32_t stepBase;       // 8: the error measure steps by 4, the extremum scans allow 14
    int32_t closed;         // 1 for a closed run
    int32_t segStart;       // current (or previous, or held) segment; -1 before the first
    int32_t segEnd;
    SPOINT startTangent;    // direction at the segment start
    SPOINT c1;
    SPOINT endTangent;      // direction at the segment end, pointing back into it
    SPOINT c2;
    int32_t splitIndex;     // where FitSegment splits a stretch whose fit failed
    int32_t maxErr;         // largest point error of the last error measure
    int32_t pathLen;        // octagonal path length of the current segment, at most 32700
    int32_t errLimit;       // 4 * tolerance
    int32_t runLimit;       // round(1.5 * cornerDist)

    int N() const { return static_cast<int>(pts->size()); }
    PtRec& P(int i) { return (*pts)[static_cast<size_t>(i)]; }
    const SPOINT& Pt(int i) const { return (*pts)[static_cast<size_t>(i)].pt; }

    // Index operations over the run's current size n.
    int SuccIdx(int i) const;            // i + 1; at the end 0 (closed) or n - 1 (open)
    int PredIdx(int i) const;            // i - 1; below 0 n - 1 (closed) or 0 (open)
    int Ptnum(int a, int b) const;       // steps from a forward to b
    int CalcMidPt(int a, int b) const;   // middle index, across the end of a closed run
    int FirstKnownPoint() const;         // leading unknown points, at most n - 1
    int NextKnownPoint(int i) const;     // the next known index after i; i when none
};

// 8.24 arctangent tables: the arctangent in degrees of i/16 plus one half, and
// the slope to the next entry per 1/65536.
extern const uint32_t gOffsets[16];
extern const uint32_t gSlopes[16];

// Fills every field; only the tolerance depends on the level (level + 10).
void GetFitParms(FitParmRec& rec, int level);

// Fits the run and appends the chain to `out`. The run is edited in place
// (points removed, kinds and angles written, some points moved). An empty
// output means that no segment could be formed.
void CurveFit(const FitParmRec& parms, std::vector<PtRec>& run, std::vector<SPOINT>& out);

// The stages of CurveFit, in the order it runs them; each reads and writes
// the run through the context.
void FitSetUp(FibRec& fib, const FitParmRec& parms, std::vector<PtRec>& run, std::vector<SPOINT>& out);
void FitRemoveDuplicates(FibRec& fib);
void FitClose(FibRec& fib);
void FitCornerPass(FibRec& fib);
void FitExtremumScans(FibRec& fib);
void FitDropClosingPoint(FibRec& fib);
void FitCollapseRuns(FibRec& fib);
void FitTidyPasses(FibRec& fib);
void FitOutputWalk(FibRec& fib);

// Appends start, control1 and control2 to the output.
void BuildPoint(FibRec& fib, SPOINT start, SPOINT control1, SPOINT control2);
// segStart = a, segEnd = min(b, n - 1), pathLen the octagonal length from a
// to b (at least one step), at most 32700.
void CalcFibPathLen(FibRec& fib, int a, int b);
// The error of the current segment: maxErr and splitIndex.
void CurveErr(FibRec& fib);
// Fits the stretch from known point a to known point b.
void FitSegment(FibRec& fib, int a, int b);
// Marks (smooth kinds) or collapses (kCorner) the plateau s..e; returns the
// number of points removed.
int StuffExtrema(FibRec& fib, int s, int e, int kind);
// Direction estimates at point i: how the run arrives and how it leaves.
void SlopeLeft(FibRec& fib, int i, SPOINT& dir);
void SlopeRight(FibRec& fib, int i, SPOINT& dir);
// sum = a + b (only the direction counts; halved on both axes while it does
// not fit 32 bits).
void SlopeAverage(const SPOINT& a, const SPOINT& b, SPOINT& sum);
// Direction angle in whole degrees, 0 to 360.
int SlopeAngleS32(int dx, int dy);
// The turning angle between two directions, 0 to 180.
int FitTurnAngle(int angle1, int angle2);
// Squared distance of q from the segment ab.
int64_t Pt2LineSeg2(SPOINT a, SPOINT b, SPOINT q);
int32_t FitOctDistance(const SPOINT& a, const SPOINT& b);

// ---------------------------------------------------------------------------
// Segment fitting.

// Fits one cubic from point a to point b. True when the segment was emitted,
// held (it ends at a knot and is emitted with the next segment) or a = b;
// false with the split index when no attempt fitted within the tolerance.
bool NewFitSpline(FibRec& fib, int a, int b, int& split);

// ---------------------------------------------------------------------------
// Control point solvers. W is the number of steps from a to b, i1 and i2 the
// one-third and two-thirds sample indices.

void BCPvv(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2);
void BCPhh(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2);
void BCP3v0(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2);
void BCP3h0(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2);
void BCP30v(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2);
void BCP30h(FibRec& fib, int a, int b, int W, int i1, int i2, SPOINT& c1, SPOINT& c2);
// c1 and c2 through two samples whose parameters come from their projection
// onto the chord P0-P3; unchanged when P0 = P3.
void BCPs(SPOINT P0, SPOINT P3, SPOINT Q1, SPOINT Q2, SPOINT& c1, SPOINT& c2);
// Turns the control point C at end e towards sample k when the leg strays
// from the run near its end.
void CornerMod(FibRec& fib, int e, int o, int k, SPOINT& C);
// Turns the leg P-C onto the tangent T when it deviates by 15 degrees or
// more (30 when wide), keeping its length.
void BCPmod1(SPOINT& C, SPOINT P, SPOINT T, bool apply, bool wide);
// The point near index i (window w) whose x (y) is nearest to target.
SPOINT NearPtX(FibRec& fib, int i, int w, int d0, int target);
SPOINT NearPtY(FibRec& fib, int i, int w, int d0, int target);
