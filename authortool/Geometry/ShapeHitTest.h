// What of a shape lies under a point, and the small topological edits of the
// selection and subselection tools: moving and smoothing a vertex, trimming
// short dangling stroke ends, and selecting a stroke segment, a connected
// stroke or a contour with everything nested in it.
//
// Units: callers work in twips; inside the shape coordinates are shape
// units (1/256 twip). Every length a caller gives is carried through the
// caller's matrix and then shifted left by 8. Vertex points passed to the
// vertex edits are shape units already.
//
// Stroke stacking: of two overlapping strokes the one with the larger
// stacking key (ShapeLineStackKey, unsigned) lies on top, and on equal keys
// the one with the larger gradient key (signed). The drawing code stacks
// strokes in this order and the hit test breaks its ties by it.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

struct SHAPE;
struct SHAPE_CONTOUR;
struct SHAPE_EDGE;
struct SHAPE_LINE;
struct SHAPE_VERTEX;

// The query of ShapeHitTest, which also receives its three answers.
struct SHAPE_HIT {
    MATRIX mat;                  // caller's space to the shape's own space
    SPOINT point;                // the point tested, caller's space
    int32_t tolerance;           // hit tolerance, caller's space (twips)
    int32_t minTolerance;        // carried for callers; never read here
    int8_t outlinesOnly;         // widths ignored; no fill reported unless an edge is hit
    int8_t allVertices;          // smooth two-edge vertices may be hit too
    SHAPE_CONTOUR* hitContour;   // result: the fill contour under the point
    SHAPE_EDGE* hitEdge;         // result: the edge under the point
    SHAPE_VERTEX* hitVertex;     // result: the vertex under the point
};

// How far beyond the tolerance the vertex search reaches, in twips of the
// caller's space, so that strokes wider than the tolerance are found.
inline constexpr int32_t hitVertexReach = 4000;

// The stacking key of a stroke style: its width (signed 16-bit twips)
// shifted left by 15, with a colour code in bits 0 to 14 (the top five bits
// of red, green and blue for a solid colour; the sum of the red, green and
// blue values of every entry for a gradient).
uint32_t ShapeLineStackKey(const SHAPE_LINE* line);
// The tie breaker after it: for a gradient stroke the sum (wrapping 32-bit)
// of the a, b, c and d terms of the gradient's matrix, 0 for any other.
int32_t ShapeLineGradientKey(const SHAPE_LINE* line);

// A vertex that the hit test passes over unless allVertices is set: two
// curves meeting with a continuous tangent.
bool ShapeVertexIsSmooth(const SHAPE_VERTEX* vertex);

// Fills the three results (each null when nothing is found); returns 0.
int ShapeHitTest(SHAPE* shape, SHAPE_HIT* hit);

// Moves the vertex to pt (shape units); its edges follow and are flagged to
// be merged again (ShapeMergeSelf when the drag ends). A straight edge stays
// straight: its control point moves to the new midpoint.
void ShapeReshapeVertex(SHAPE* shape, SHAPE_VERTEX* vertex, const SPOINT* pt);
// Moves a smooth vertex between two curves to the point the 16.16 weight
// gives between the two control points beside it; any other vertex stays.
void ShapeSmoothVertex(SHAPE* shape, SHAPE_VERTEX* vertex, SFIXED weight);
// Deletes every selected dangling stroke chain whose length from its free
// end up to a junction or to its other free end is at most maxLength
// twips. 0 deletes nothing. Returns 0.
int ShapeTrimLoose(SHAPE* shape, int maxLength);

// Selection (select nonzero) or deselection of strokes and fills; each
// returns 0.
// The longest run of edges through smooth vertices holding the edge.
int ShapeEdgeSelectSegment(SHAPE* shape, SHAPE_EDGE* edge, signed char select);
// Every edge reachable from the edge through shared vertices whose stroke
// equals the edge's (the same index, or two valid indices of equal styles).
int ShapeEdgeSelectConnected(SHAPE* shape, SHAPE_EDGE* edge, signed char select);
// The contour's fill and the strokes of its loop, then the same for every
// contour nested in it.
int ShapeContourSelectContained(SHAPE_CONTOUR* contour, signed char select);
