// Consistency checks of a shape's planar map, shared by the tests and the
// fuzzer: tree membership and counts, grid anchors, vertex rings, sorted
// rings, contour loops and, on request, that no two edges cross.
#pragma once

#include <string>

struct SHAPE;

struct PlanarCheckOptions {
    bool planar = false;          // no two edges meet except at common anchors
    bool noEmptyVertices = false; // every vertex holds at least one half-edge
};

// Empty when the shape is consistent, otherwise the first fault found.
std::string PlanarMapCheck(SHAPE* shape, const PlanarCheckOptions& options = {});
