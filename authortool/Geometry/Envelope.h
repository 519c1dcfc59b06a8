// Envelopes: vector artwork bent through a boundary of four sides, each a
// path of two cubic curves, held in one ring of 25 envelope points (twips;
// point 24 repeats point 0). The ring runs from a corner along the first
// side (points 0 to 6), down the second corner's side (6 to 12), back
// along the opposite side (12 to 18) and home along the fourth (18 to 24);
// the anchors are the multiples of 3, the other points tangent handles.
//
// A Coons patch blended from the four sides maps the rectangle of the
// artwork's unbent bounds onto the area the sides enclose: the first side
// is the patch's v = 0, the third v = 1, the fourth u = 0 and the second
// u = 1. Which rectangle side is v = 0 follows the ring: the side on which
// the untouched ring (CSketchView::MakeEnvelopeFromBounds) puts point 0,
// the bounds' ymax.
//
// Every bent edge keeps its source quadratic (twips); its mapped edge is
// the quadratic through the mapped anchors and the mapped curve midpoint,
// halved, up to four levels, while it strays 40 twips or more from the
// true mapped curve.
#pragma once

#include <cstdint>

#include "Geometry/Shape.h"
#include "mivrel/Collections.h"

struct CubicBezier {
    CubicBezier() = default;
    ~CubicBezier();
    CubicBezier(const CubicBezier&) = delete;
    CubicBezier& operator=(const CubicBezier&) = delete;

    // Drops the children, stores the points, forgets the cached index.
    void Reset(const SPOINT& p0, const SPOINT& p1, const SPOINT& p2, const SPOINT& p3);
    // The Bernstein point at s in [0, 1], truncated toward zero.
    SPOINT PointAt(double s) const;

    SPOINT points[4]{};
    int32_t index = -1;
    CubicBezier* left = nullptr;
    CubicBezier* right = nullptr;
};

// One side: two cubics through seven points, the middle one shared.
struct EnvelopeSurface {
    void Reset(const SPOINT* points);
    // The side at t in [0, 1]: the first cubic below one half, the second
    // from it.
    void PointAtLength(double t, SPOINT* out) const;

    CubicBezier first;
    CubicBezier second;
};

enum EnvelopeCurve { kEnvelopeTop = 0, kEnvelopeBottom = 1, kEnvelopeLeft = 2, kEnvelopeRight = 3 };

// The seven points of one side in the direction its parameter grows; any
// other side value writes nothing.
void GetCurvePoints(const SPOINT* points, int side, SPOINT* out);
// The side anchors 3, 9, 15 and 21.
bool HandleIsEnvelopeEdge(int handle);
// The patch point at (u, v), both clamped to [0, 1].
void EvalSurface(const EnvelopeSurface& top, const EnvelopeSurface& bottom, const EnvelopeSurface& left,
                 const EnvelopeSurface& right, double u, double v, SPOINT* out);

// One source shape edge or a half, quarter, eighth or sixteenth of it. A
// leaf holds the shape edge that shows it; a split node none. Deleting a
// node deletes its subtree, never shape edges.
class EnvelopeEdge : public CObject
{
public:
    EnvelopeEdge() = default;
    ~EnvelopeEdge() override;
    EnvelopeEdge(const EnvelopeEdge&) = delete;
    EnvelopeEdge& operator=(const EnvelopeEdge&) = delete;

    struct Sides {
        const EnvelopeSurface& top;
        const EnvelopeSurface& bottom;
        const EnvelopeSurface& left;
        const EnvelopeSurface& right;
        const SRECT& bounds;
    };
    void Refine(const Sides& sides, unsigned depth);
    void UpdateValues(const Sides& sides);
    int EstimateError(int t, const Sides& sides) const;
    // Two halves meeting exactly; the node's shape edge goes back to the
    // pool when it is in no shape.
    void Split();
    void SetPoints(const SPOINT& start, const SPOINT& control, const SPOINT& end);
    // Merges every leaf's shape edge into the shape, left to right.
    void AddToShape();
    // One fresh shape edge from the source curve, the subtrees gone.
    void RestoreOriginalEdge();
    // Leaves of the tree.
    int CountLeaves() const;
    // A deep copy sharing the shape and the leaves' shape edges.
    EnvelopeEdge* Clone() const;

    SHAPE* shape = nullptr;
    CURVE source{};
    SHAPE_EDGE* edge = nullptr;
    // The edge is held here, in no shape (a shape that took it owns it).
    bool ownsEdge = false;
    EnvelopeEdge* left = nullptr;
    EnvelopeEdge* right = nullptr;
    // The line and side fills of the source edge, for the edges made from it.
    uint16_t line = 0;
    uint16_t fill0 = 0;
    uint16_t fill1 = 0;
    uint16_t styleFlags = 0;

private:
    void CopyStyleTo(SHAPE_EDGE* to) const;
};

// Maps every envelope edge of the array through the envelope of the points
// whose untouched state is `bounds`, and rebuilds the shapes.
void DoEnvelope(CObArray* edges, const SPOINT* points, const SRECT* bounds);
// Every edge of the shape becomes a root envelope edge appended to the
// array; the shape keeps none of them.
void SetupEnvelopeEdges(SHAPE* shape, CObArray* edges);
// The shape's edges go back to the pool; every root of the array that
// belongs to the shape gets a fresh shape edge from its source curve.
void ResetupEnvelopeEdges(SHAPE* shape, CObArray* edges);
// Deletes every envelope edge of the array and empties it; null ignored.
void ClearEnvelopeEdges(CObArray* edges);
