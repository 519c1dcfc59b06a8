// Soften Fill Edges on a shape: its fills give way to a stack of
// translucent copies grown or shrunk step by step. Shrinking, the copies
// run from the outline inwards, so the fill fades just inside its edge;
// growing, from the furthest out inwards, so it fades outside the edge.
//
// Work is bounded per shape: edges x steps may not exceed softenEdgeCap.
// A shape above the cap takes fewer, wider steps; a shape with more edges
// than the cap (no step left under it) is left as it is.
#pragma once

#include <cstdint>
#include <vector>

struct SHAPE;

inline constexpr int64_t softenEdgeCap = 5000;

// The steps a shape is softened in.
struct SoftenPlan {
    int steps = 0;          // 0: the shape is left as it is
    int stepDistance = 0;   // twips
    bool overCap = false;   // more edges than softenEdgeCap
};

// One translucent copy: the ShapeInset distance (twips) and side, and the
// alpha multiplier of its colours (1/256 units).
struct SoftenBand {
    int distance;
    int8_t reverse;
    int16_t alpha;
};

// The plan for a shape of `edges` edges from the configured steps and total
// distance (twips). Fewer than one step counts as one; a shape without edges
// has nothing to soften.
SoftenPlan SoftenPlanForShape(int64_t edges, int steps, int distance);
// The copies of a plan, in the order they are stacked: the alpha
// multiplier rises by 256 / steps, the distance falls (growing) or rises
// (shrinking) by the step distance.
std::vector<SoftenBand> SoftenBands(const SoftenPlan& plan, bool expand);
// Replaces the shape's content by the softened copies of its fills. The
// plan used is returned; with no step (nothing to soften, or over the cap)
// the shape is unchanged.
SoftenPlan ShapeSoftenFillEdges(SHAPE* shape, bool expand, int steps, int distance);
