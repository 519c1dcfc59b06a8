// Switch for the bounds index used while contours are nested into the
// contour tree, and the contour build of the clean-up's fill pass.
#pragma once

#include <cstddef>
#include <cstdint>

struct SHAPE;

// On (the default), long sibling lists are searched through a bounds index
// while contours are built; off, every sibling is tested in turn. Both give
// the same tree; tests compare them.
void ShapeContourSetNestingIndex(bool on);

// On (the default), a build that sets a node's count of edges to the length
// of its list takes the length the tree keeps; off, it walks the list (once
// a node in each build). Both give the same counts; tests compare them.
void ShapeContourSetNodeLengthsFromTree(bool on);

// About the memory the indexes of the last indexed contour build took when
// it ended (sibling lists' bounds indexes and long loops' band tables); they
// only grow while a build runs and go when it ends.
size_t ShapeContourNestingBytes();

// A contour flag beside those of SHAPE_CONTOUR, set only by the build below:
// the contour was made just now, and every half-edge of its loop holds the
// contour's fill. The caller clears it from every contour of the tree before
// anything else reads the tree.
inline constexpr uint16_t shapeContourOneFillLoop = 0x8000;

// ShapeBuildContours, marking the contours it makes whose loops hold a
// single fill (shapeContourOneFillLoop), so that a fill pass that follows at
// once can pass over those loops when they already hold the fill it sets.
int ShapeBuildContoursMarkingOneFill(SHAPE* shape);
