// Walking the boundary loops of a shape.
#pragma once

#include "Geometry/Shape.h"

// The half-edge after `half` in the ring of its vertex (the ring wraps
// around to its first half-edge).
inline SHAPE_EDGE_HALF* ShapeRingSuccessor(SHAPE_EDGE_HALF* half)
{
    return half->next ? half->next : half->vertex->halves;
}

// The next half-edge of the boundary walk after `half`: the one following
// its partner in the ring of the partner's vertex; null when the partner is
// not attached.
inline SHAPE_EDGE_HALF* ShapeLoopNext(SHAPE_EDGE_HALF* half)
{
    SHAPE_EDGE_HALF* partner = HalfPartner(half);
    if (!partner->vertex)
        return nullptr;
    return ShapeRingSuccessor(partner);
}

// Dissolves the hole links of the linked outline through `start`: the walk
// follows the boundary and jumps along every link it meets, clearing it
// (and the link flag of the contours it passes).
void ShapeDissolveHoleLinks(SHAPE_EDGE_HALF* start);
