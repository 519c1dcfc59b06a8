// Path helpers of the artistic strokes and special fills: walking a path by
// length, batching many small strokes or fills into one drawn object, a
// y-banded curve index for inside tests and exact clipping, random blobs,
// and the clamp CheckRange.
//
// Units: twips (or whatever unit the path is in; the helpers only pass it
// on); curve parameters 16.16.
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "playerengine/Geometry.h"

class CDraw;
class CRender;
class Randomizer;
struct SHAPE_CONTOUR;

// The most marks (strokes, dots, hatches) one artistic stroke or special
// fill sends; the rest are dropped. A small drawing area takes fewer: half
// its device pixels, at least kMinMarks.
inline constexpr int32_t kMaxMarks = 250000;
inline constexpr int32_t kMinMarks = 2000;
// The most steps a mover takes along one artistic stroke, per mark its
// helper may send (marks outside the view cost a step each).
inline constexpr int32_t kStepsPerMark = 4;

// The value clamped to low..high; low wins when high is below it.
int CheckRange(int low, int value, int high);

// The 16.16 parameter at which the length along the curve reaches
// `distance`, 0x10000 when the curve is shorter; *length gets the curve's
// length (lines exact, curves by 16 chords).
SFIXED CurveFindLengthX(const CURVE* curve, int distance, int* length);

// Lengths along a curve are cut at 16.16 parameters, which on a curve of L
// twips lie up to L / 131072 apart: a step of 200 twips does not move on
// from the start of a curve of 26 million. Curves longer than this are
// walked in halves.
inline constexpr int64_t kWalkLength = int64_t{1} << 16;

class CStrokeHelper;

// Steps a path curve by curve, a curve longer than kWalkLength in halves
// (of halves) of at most that length, in order.
class CWalkSteps
{
public:
    explicit CWalkSteps(PATH* path);
    bool Next(CURVE* curve);
    // Whether the last curve handed on is a half of a longer one.
    bool Halved() const { return halved_; }
    // Hands the curves not yet stepped to the helper.
    void StrokeRest(CStrokeHelper* helper);

private:
    PATH_STEPPER stepper_{};
    std::vector<CURVE> halves_;   // of a long curve, the next last
    bool halved_ = false;
    bool ended_ = false;
};

// Walks a path by length: the passed part of the current segment and the
// rest of it (whose start is the mover's position). A long curve is walked
// in halves (see CWalkSteps); the distance carried from one half into the
// next is worked out from the half's whole length, so that it is the same
// whether the half was walked or passed over.
class CPathMover
{
public:
    explicit CPathMover(PATH* path);
    void Move(int distance);
    const SPOINT& Position() const { return current.anchor1; }
    // Passes over the halves ahead that cannot reach `reach`, by whole
    // `step`s: the mover stands where stepping across them puts it. Does
    // nothing on a curve that is not halved.
    void PassOver(const SRECT& reach, int step);
    // Whether the mover stands on a half that cannot reach `reach`.
    bool Beyond(const SRECT& reach) const;
    // Counts the halves entered (0 on a path of short curves), and the
    // start of the last one entered.
    int32_t Halves() const { return halves_; }
    const SPOINT& HalfStart() const { return halfStart_; }
    // Draws what the mover has not passed as a plain stroke of `line`.
    void StrokeRest(CDraw* draw, const SHAPE_LINE& line);

    CURVE passed{};
    CURVE current{};
    bool done = false;

private:
    bool StepOn();
    void Enter();

    CWalkSteps steps_;
    int32_t halves_ = 0;
    SPOINT halfStart_{0, 0};
    int halfLength_ = 0;    // of the half being walked
    int64_t along_ = 0;     // moved along it
};

// Collects curves into strokes with round caps and joins, all one drawn
// object: a curve that does not start where the last ended begins a new
// stroke. Without a renderer the strokes are drawn as paths of at most 80
// points. Curves that cannot reach the context's document bounds are left
// out (the stroke breaks there).
class CStrokeHelper
{
public:
    CStrokeHelper(CDraw* draw, const SHAPE_LINE* line);
    ~CStrokeHelper();
    CStrokeHelper(const CStrokeHelper&) = delete;
    CStrokeHelper& operator=(const CStrokeHelper&) = delete;

    void AddCurve(const CURVE* curve);
    void Flush();
    // Whether a curve can reach the drawing (AddCurve leaves out those that
    // cannot).
    bool Reaches(const CURVE& curve) const;
    // Changes the width of the strokes that follow (flush first).
    void SetThickness(int16_t thickness) { style_.thickness = thickness; }
    int16_t Thickness() const { return style_.thickness; }
    int32_t Marks() const { return marks_; }
    bool Full() const { return marks_ >= limit_; }
    int32_t MaxSteps() const { return limit_ * kStepsPerMark; }

private:
    CDraw* draw_;
    CRender* render_;
    SHAPE_LINE style_;
    SRECT reach_{};   // marks wholly outside this (twips) are not drawn
    PATH path_;
    bool started_ = false;
    SPOINT last_{0, 0};
    int32_t marks_ = 0;
    int32_t limit_ = kMaxMarks;
};

// Fills many small paths as one object with the same fill (overlaps united).
class CFillPathHelper
{
public:
    CFillPathHelper(CDraw* draw, const SHAPE_FILL* fill);
    // Paths of 2 points or fewer are ignored. `matrix` may be null.
    void DrawPath(PATH* path, const MATRIX* matrix);
    void Flush();
    int32_t Marks() const { return marks_; }
    bool Full() const { return marks_ >= limit_; }
    int32_t MaxSteps() const { return limit_ * kStepsPerMark; }

private:
    SHAPE_FILL fill_;
    CDraw* draw_;
    CRender* render_;
    SRECT reach_{};
    int32_t marks_ = 0;
    int32_t limit_ = kMaxMarks;
};

// A closed random blob: `lobes` points on a circle of the radius (the first
// at 13 degrees), each jiggled, joined by quadratic curves through their
// midpoints. No lobes: the single point (0, 0).
void PathMakeDot(PATH* path, Randomizer* random, int radius, int lobes, int jiggle);

// Splits a y-monotone curve where it reaches y: `first` from its start,
// `second` to its end; the cut lies exactly at y and both halves stay
// monotone.
void CurveDivideAtY(const CURVE* curve, int y, CURVE* first, CURVE* second);

// The curves of a contour (with its holes) or a path, cut into y-monotone
// pieces and filed in up to 64 horizontal bands, each band's pieces sorted
// by their right edge, largest first.
class CCurveTree
{
public:
    enum { kBands = 64, kOutside = 1, kInside = 2, kCrossing = 3 };

    // One of contour and path. The contour's shape units are shifted to
    // twips, or carried through `matrix` (twips to the tree's space) when
    // given; the path is carried through `matrix` too. The tree's bounds are
    // the source's meeting `clip` (null: none), grown by `grow`.
    CCurveTree(SHAPE_CONTOUR* contour, PATH* path, int grow, const SRECT* clip, const MATRIX* matrix);
    ~CCurveTree();
    CCurveTree(const CCurveTree&) = delete;
    CCurveTree& operator=(const CCurveTree&) = delete;

    void AddCurve(const CURVE* curve);
    bool PointIn(const SPOINT* p) const;
    // kOutside, kInside or kCrossing.
    int CurveIn(const CURVE* curve) const;
    int PathIn(PATH* path, const MATRIX* matrix) const;
    // The parts of the curve inside go to the helper.
    void StrokeClipped(const CURVE* curve, CStrokeHelper* helper) const;

    SRECT bounds{};         // the tree's (clipped, grown) bounds
    SRECT sourceBounds{};
    int shift = 0;
    int firstBand = 0;
    int lastBand = -1;

private:
    struct Piece {
        Piece* next;
        CURVE curve;
        SRECT bounds;
    };
    void AddMonotone(const CURVE& c);
    void Insert(const CURVE& c);
    int BandOf(SCOORD y) const;
    void Clip(const CURVE& c, CStrokeHelper* helper, int depth) const;

    Piece* bands_[kBands] = {};
    std::vector<Piece*> blocks_;
    int32_t used_ = 0;
    int32_t capacity_ = 0;
};
