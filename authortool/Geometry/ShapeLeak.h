// Leak plugging: closing small gaps in outlines so that a paint-bucket
// click can fill an area whose outline does not quite meet.
//
// Giving fills to the areas enclosed by paths whose curves were added to a
// shape as edges (ShapeAddPath): by nesting depth in the contour tree, by
// contact with the outer outline, or by a ray test against the path curves
// themselves with the even-odd or the nonzero winding rule.
#pragma once

#include <cstdint>

class ChunkAlloc;
struct PATH;
struct SHAPE;
struct SHAPE_CONTOUR;
struct SHAPE_EDGE_HALF;
struct SRECT;

// Adds a straight, unstyled edge across each place where two stretches of
// the outline of `contour` and its holes (or, for null, of the shape's
// top-level contours) come within `gap` (shape units) of each other while
// lying far apart along the outline, inside the area being filled. Only
// gaps meeting `clip` (shape units, may be null) are plugged. A gap below
// 8 units counts as 8. Returns 0.
int ShapePlugLeaks(SHAPE* shape, SHAPE_CONTOUR* contour, int gap, SRECT* clip);
// While plugging: whether two points (half-edge and 16.16 parameter) lie
// within five gap lengths of each other along one loop.
bool SeqAdjacent(SHAPE_EDGE_HALF* a, int ta, SHAPE_EDGE_HALF* b, int tb);

// Without `touching`: every face contour at nesting depth 2, 3, 6, 7, ...
// (the top level being depth 1) gets the fill. With it: every face contour
// sharing an edge with the first top-level contour. Returns 0.
int ShapePathFill(SHAPE* shape, unsigned short fill, signed char touching);
int ShapeDoPathFill(SHAPE_CONTOUR* list, int fill, int depth);

// Holds the curves of one or more paths (shape units) for the ray test.
// Built, fed with paths, used once by FillShape and destroyed with its pool.
class PathFiller {
public:
    struct Node;

    PathFiller();
    ~PathFiller();
    PathFiller(const PathFiller&) = delete;
    PathFiller& operator=(const PathFiller&) = delete;

    // Copies the path's curves (twips) into shape units; a curve that cannot
    // be stored is skipped.
    void AddPath(PATH* path);
    // Gives the fill to every face contour of the shape whose inside the
    // held curves enclose under the rule in force. Returns 0.
    int FillShape(SHAPE* shape, unsigned short fill);

    Node* curves;          // newest first
    ChunkAlloc* alloc;
    int32_t parityRule;    // nonzero: even-odd; zero: nonzero winding
};
