// Switch for the bounds index used while contours are nested into the
// contour tree.
#pragma once

#include <cstddef>

// On (the default), long sibling lists are searched through a bounds index
// while contours are built; off, every sibling is tested in turn. Both give
// the same tree; tests compare them.
void ShapeContourSetNestingIndex(bool on);

// About the memory the indexes of the last indexed contour build took when
// it ended (sibling lists' bounds indexes and long loops' band tables); they
// only grow while a build runs and go when it ends.
size_t ShapeContourNestingBytes();
