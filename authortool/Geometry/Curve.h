// Quadratic curve functions of the geometry code.
//
// Units: coordinates are 32-bit integers in whatever unit the caller uses
// (twips, or shape units of 1/256 twip); curve parameters t are 16.16
// fractions (0 the start anchor, 0x8000 the middle, 0x10000 the end
// anchor); angles are 16.16 degrees from +x towards +y (the y axis points
// down on the stage).
//
// A straight curve has isLine set and its control point at the midpoint of
// its anchors (CurveSetLine); every function keeps the control point of a
// straight curve on that midpoint. The userFlags byte of a curve is copied
// unchanged to every curve derived from it.
//
// Points on a curve are computed in integers: CurveCalcPoint and CurveDivide
// use de Casteljau steps, each lerp a + (b - a) * t rounded half up in 64-bit
// arithmetic, so that the two parts of a divided curve meet exactly at
// CurveCalcPoint of the parameter. Searches (nearest points, crossings,
// bounds of the curve itself) work in double precision and hand back
// parameters rounded to the nearest 16.16 value.
#pragma once

#include "playerengine/Geometry.h"

// Crossings of two curves: t on the first curve and t on the second curve.
struct CURVE_SECT {
    SFIXED t1;
    SFIXED t2;
    uint8_t flags;   // sectAnchors: the curves only meet at an anchor of each
    // The meeting point itself, to the nearest unit: an anchor where t1 or t2
    // is one, the exact crossing of two straight curves, else the first
    // curve's point at the crossing's parameter before it was rounded to
    // 16.16. On a long curve the point at t1 may lie units away from it
    // (1/65536 of 2^24 units is 256 of them).
    SPOINT at;
};

struct CURVE_SECT_LIST {
    enum : uint8_t { sectAnchors = 0x1 };
    enum { maxSects = 4 };

    int count;
    CURVE_SECT sect[maxSects];
};

void CurveSet(const SPOINT* anchor1, const SPOINT* control, const SPOINT* anchor2, CURVE* out);
// A straight curve from anchor1 to anchor2 with its control point at their midpoint.
void CurveSetLine(const SPOINT* anchor1, const SPOINT* anchor2, CURVE* out);
bool CurveEqual(const CURVE* a, const CURVE* b);
// The same curve run backwards (anchors exchanged).
void CurveReverse(CURVE* c);
void CurveReverse(const CURVE* c, CURVE* out);
// Shifts every coordinate by n bits: left for positive n, right (arithmetic) for negative n.
void CurveShift(CURVE* c, int n);
void CurveShift(const CURVE* c, int n, CURVE* out);
// Maps the three points through m (a straight curve stays straight).
void CurveTransform(CURVE* c, const MATRIX* m);
// Bounds of the anchors and the control point.
void CurveBounds(const CURVE* c, SRECT* out);
// Bounds of the curve itself: the anchors and the extreme points of the
// curve, rounded outwards so that every point of the curve lies inside.
void CurveTightBounds(const CURVE* c, SRECT* out);
// Arc length, rounded to nearest.
SCOORD CurveLength(const CURVE* c);
// The parameter at which the length along the curve from its start reaches
// `length` (0 for a length of 0 or less, 0x10000 beyond the curve's length).
SFIXED CurveFindLength(const CURVE* c, SCOORD length);
// The point at parameter t.
void CurveCalcPoint(const CURVE* c, SFIXED t, SPOINT* out);
// Splits c at t into the part before (first) and after (second); they meet
// at CurveCalcPoint(c, t). first and second may be c itself.
void CurveDivide(const CURVE* c, SFIXED t, CURVE* first, CURVE* second);
// The parameter of the point of c nearest to p, its point into `out`
// (when not null); -1 when that point lies farther than `max` from p.
SFIXED CurveNearestPoint(const CURVE* c, const SPOINT* p, SCOORD max, SPOINT* out);
// The point of c nearest to p itself, to the nearest unit: exact for a
// straight curve, else the curve's point at the nearest parameter before it
// is rounded to 16.16. CurveNearestPoint's point lies at the rounded
// parameter, which on a long curve may be units away from it.
SPOINT CurveNearestPointExact(const CURVE* c, const SPOINT* p);
// Direction of travel at t (16.16 degrees in (-180, 180]); where the curve
// has no speed (a control point on an anchor) the direction of its chord.
SFIXED CurveTangentAngle(const CURVE* c, SFIXED t);
// Where a meets b, in order of t on a: at most maxSects crossings. Curves
// that overlap along a stretch report both ends of the overlap. `precision`
// is the size (in coordinate units) down to which crossings are searched;
// 0 or less means 1. Returns list->count.
int CurveIntersectionPoints(const CURVE* a, const CURVE* b, CURVE_SECT_LIST* list, SCOORD precision);
// Crossings of c with the ray from p towards larger x. A crossing at an
// anchor counts for the curve that leaves the anchor upwards or downwards
// on the side of larger y (the half-open rule), so that a ray through the
// vertex of a closed outline counts consistently. `flags` is reserved (0).
int CurveXRaySect(const CURVE* c, const SPOINT* p, int flags);
// The same count searched along the whole curve, without the shortcut for
// rays that miss the curve's triangle (the reference CurveXRaySect keeps).
int CurveXRaySectFull(const CURVE* c, const SPOINT* p);
// The extreme values of the curve inside its span: out->x the x where the
// curve turns in x, out->y the y where it turns in y; an axis along which
// the curve does not turn takes the start anchor's value.
void CurveExtrema(const CURVE* c, SPOINT* out);
// True when c is straight or bends away from its chord by at most tol.
bool CurveTestLine(const CURVE* c, SCOORD tol);
// One curve standing for a followed by b (a's end must be b's start) within
// tol: true with the curve in *out, false (out untouched) when none fits.
bool CurveMap2To1(const CURVE* a, const CURVE* b, SCOORD tol, CURVE* out);
// Brings a curve to its normal form: a straight curve (flagged, or with its
// control point on the chord between the anchors) gets the straight flag and
// its control point on the midpoint.
void CurveSimplify(CURVE* c);
// Moves the anchors to start and end and the control point so that the
// curve keeps the directions it had at its ends (where the two end
// directions meet); when they do not meet, the control point moves by the
// mean of the two anchor moves.
void CurveAdjust(CURVE* c, const SPOINT* start, const SPOINT* end);
// True when the curve turns by more than 45 degrees between its ends, too
// bent to be offset in one piece.
bool CurveIsExtreme(const CURVE* c);
// One quadratic through points[0] and points[n - 1] fitted to the points
// between (least squares over chord-length parameters). With tangentPoint,
// the control point lies on the line from tangentPoint through points[0]
// (the fit continues a curve smoothly). Returns the largest distance of a
// point from the curve.
SCOORD CurveFitPoints(const SPOINT* points, int n, const SPOINT* tangentPoint, CURVE* out);
// How far the curve bends away from its chord: the distance of its middle
// point from the chord's middle, rounded; 0 for a straight curve.
SCOORD CurveFlatness(const CURVE* c);
// The nearest approach of a and b within `searchDist`: the distance, and the
// parameters of the two nearest points in t1 and t2. The search stops at
// parameter steps of `precision` (16.16). Returns searchDist (t1 and t2
// untouched) when the curves come no nearer than that.
SCOORD CurveNearestApproach(const CURVE* a, const CURVE* b, SCOORD searchDist, SFIXED precision, SFIXED* t1,
                            SFIXED* t2);

// Cubic curves: four points, anchor, control, control, anchor.

// Splits a cubic where the curve's start has the weight w (16.16): at the
// parameter 1 - w. 0x8000 halves it.
void CubicDivide(const SPOINT cubic[4], SFIXED w, SPOINT first[4], SPOINT second[4]);
// The parameter of the point of the cubic nearest to p; the point into out.
SFIXED CubicNearestPoint(const SPOINT cubic[4], const SPOINT* p, SPOINT* out);
// Approximates a cubic by at most maxCurves quadratic curves in `out`, as
// few as keep within `accuracy` of the cubic (maxCurves when even that many
// do not). Returns the number of curves.
int CubicToQuadratic(const SPOINT cubic[4], CURVE* out, int maxCurves, SCOORD accuracy);
