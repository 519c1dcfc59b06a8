// Custom ease curves of classic tweens: which fraction of the change between
// two keyframes has happened after a given fraction of the span's frames.
//
// A curve is a chain of cubic Bezier segments in the unit square: x is the
// fraction of elapsed time (0 at the first keyframe, 1 at the next), y the
// fraction of change. An empty curve is the default, straight ease y = x.
// With n points there are n - 1 segments; segment i runs from the anchor of
// point i through its outTangent and the inTangent of point i + 1 to the
// anchor of point i + 1.
//
// Invariants of a curve with points (kept by Normalize and by the ease
// editor): the first anchor is (0, 0), the last (1, 1), anchor x values
// increase, every y (handles included) lies in [0, 1]; handle x values are
// free. Curves read from stored forms are taken as they are.
//
// Tolerance: equality, zero and sign tests use FPSign and FPCmp (1e-8).
//
// Copies are canonical: copying, assigning or building an undo record from
// a curve that holds exactly the default points gives an empty curve; only
// the editor's working copy holds the default points explicitly.
#pragma once

#include <vector>

#include "Utility/RPoint2.h"

struct EasePoint
{
    RPoint2 inTangent;
    RPoint2 anchor;
    RPoint2 outTangent;
    bool lockX = false;
    bool lockY = false;
    // 1: smooth (both handles on one line through the anchor); 0: corner.
    int tangentMode = 0;
};

// A point as the stored forms give it: six coordinates, locks off, corner.
inline EasePoint EasePointOf(double inX, double inY, double x, double y, double outX, double outY)
{
    EasePoint p;
    p.inTangent = RPoint2(inX, inY);
    p.anchor = RPoint2(x, y);
    p.outTangent = RPoint2(outX, outY);
    return p;
}

// An affine map of ease coordinates: (x, y) to (x * scaleX + offsetX,
// y * scaleY + offsetY).
struct EaseMat
{
    double scaleX = 1;
    double scaleY = 1;
    double offsetY = 0;
    double offsetX = 0;
};

// What the ease editor's hit test found: the point `index`, and for a
// handle its `side` (0 the inTangent, 1 the outTangent).
struct HitRecord
{
    int kind = 0;  // 0 nothing, 1 anchor, 2 tangent handle, 3 segment
    int index = -1;
    int side = 0;
    double parameter = 0;
    bool flag = false;
};

class CustomEase
{
public:
    // The curve targets of a classic tween keyframe.
    enum Target : int { kPosition = 0, kRotation = 1, kScale = 2, kColor = 3, kFilters = 4, kAll = 5 };
    static constexpr int kTargetCount = 6;

    CustomEase() = default;
    CustomEase(const CustomEase& other);
    CustomEase& operator=(const CustomEase& other);
    virtual ~CustomEase() = default;
    void InitFrom(const CustomEase& other) { *this = other; }

    int GetNumPoints() const { return static_cast<int>(m_points.size()); }
    // A zero point for an index out of range.
    EasePoint GetPoint(int index) const;
    // Ignored for an index out of range.
    void SetPoint(int index, const EasePoint& point);
    void AppendPoint(const EasePoint& point) { m_points.push_back(point); }
    void RemovePoint(int index);
    // Splits segment i (0 to n - 2) at t; other indexes are ignored.
    void InsertPoint(int segment, double t);
    void RemoveAllPoints() { m_points.clear(); }
    void Reset() { m_points.clear(); }
    void AllocateDefaultPoints();
    const std::vector<EasePoint>& Points() const { return m_points; }

    bool IsDefaultEase() const { return m_points.empty() || PointsAreActuallyDefaultEase(); }
    bool PointsAreActuallyDefaultEase() const;
    // The curve of a classic tween's acceleration value (-100 to 100;
    // positive values start slowly).
    void ResetFromAcceleration(int acceleration);

    // P0 to P3 of segment i (0 to n - 2); other indexes leave `out` as it is.
    bool GetCubicBezierPoints(int segment, RPoint2 out[4]) const;
    // The point of segment i at t; (0, 0) for a segment out of range.
    RPoint2 EvalPoint(int segment, double t) const;
    // The eased fraction of time fraction x as 16.16 fixed point. x is taken
    // within [0, 1].
    int EvalEase(double x) const;
    // The segment and parameter where time fraction x lies.
    void ConvertParamToLocal(double x, int& segment, double& t) const;

    void Transform(const EaseMat& m);
    // Onto the unit square; a degenerate curve becomes the default ease.
    void Normalize();
    // Keeps the part before x; answers the part after it. Both normalised.
    CustomEase Split(double x);
    // Whether x grows monotonically over segment i.
    bool CurveIsSingleValued(int segment) const;
    // Shortens the handle opposite the one the editor dragged until the
    // segment it shapes is single valued again (at most 20 halvings).
    void AdjustOppositeTangent(const HitRecord& hit);

    friend bool operator==(const CustomEase& a, const CustomEase& b);
    friend bool operator!=(const CustomEase& a, const CustomEase& b) { return !(a == b); }

    // Keeps the roots within [0, 1] (with the tolerance) and sorts them;
    // answers how many were kept.
    static int CullRoots(int count, double* roots);

    // The pair form of the document folder and the scripts: 3n - 2 (x, y)
    // pairs, the first point's anchor and outTangent, each middle point's
    // inTangent, anchor and outTangent, the last point's inTangent and
    // anchor. Locks and tangent modes are not part of it.
    std::vector<RPoint2> ToPairs() const;
    // A curve read from pairs: the first pair is the first anchor (and its
    // inTangent), each later point takes a pair as its inTangent and the
    // next as its anchor (an inTangent without its anchor is dropped), a
    // point's outTangent is the pair after its anchor or the anchor itself.
    // Then normalised, and emptied when that leaves the default ease.
    static CustomEase FromPairs(const std::vector<RPoint2>& pairs);

private:
    bool ValidSegment(int segment) const { return segment >= 0 && segment + 1 < GetNumPoints(); }
    // The roots of x(t) = x on segment i, or of its derivative.
    int SolveSegment(int segment, double x, double roots[3]) const;

    std::vector<EasePoint> m_points;
};

// The ease editor's undo record: a canonical copy of the curve and links to
// the newer and older records of the editor's chain (the editor owns them).
struct CEaseUndo
{
    explicit CEaseUndo(const CustomEase& curve) : ease(curve) {}
    CustomEase ease;
    CEaseUndo* newer = nullptr;
    CEaseUndo* older = nullptr;
};
