// Walking the boundary loops of a shape.
#pragma once

#include "Geometry/Shape.h"

#include <vector>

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

// The bounds index of a shape's top-level contours (see ShapeLoopsMeeting),
// kept while it exists by the code that changes the top list. Each call does
// nothing when the shape has none.
// Forgets it (the top list changed in a way it does not follow).
void ShapeTopLoopsDrop(SHAPE* shape);
// Whether the index holds `c`, that is whether `c` stands in the top list.
bool ShapeTopLoopsHolds(const SHAPE* shape, const SHAPE_CONTOUR* c);
// The last contour of the top list; null when unknown.
SHAPE_CONTOUR* ShapeTopLoopsTail(const SHAPE* shape);
// `c` has just been appended to the top list.
void ShapeTopLoopsPlaced(SHAPE* shape, SHAPE_CONTOUR* c);
// `c` is about to leave the top list (still linked in it).
void ShapeTopLoopsLeft(SHAPE* shape, SHAPE_CONTOUR* c);
// `c`, in the top list, has just been marked contourChildSpills.
void ShapeTopLoopsSpills(SHAPE* shape, SHAPE_CONTOUR* c);

// The contours placed in the tree (made, moved or raised) since the last
// fill pass of ShapeSimplify, followed while the shape has a queue. Each call
// does nothing when it has none.
// Stops following them (the next fill pass walks the whole tree).
void ShapeFillQueueDrop(SHAPE* shape);
// `c` has just been placed below another contour or at the top.
void ShapeFillQueueNote(SHAPE* shape, SHAPE_CONTOUR* c);
// `c` is being freed.
void ShapeFillQueueForget(SHAPE* shape, SHAPE_CONTOUR* c);
// Follows the placements from now on, none so far (after a pass over the
// whole tree).
void ShapeFillQueueStart(SHAPE* shape);
// The contours placed since the pass, leaving out those below another of
// them, and none followed from now on until ShapeFillQueueStart; false when
// they were not followed.
bool ShapeFillQueueTake(SHAPE* shape, std::vector<SHAPE_CONTOUR*>* placed);
