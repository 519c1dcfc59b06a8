// Switch for the bounds index used while contours are nested into the
// contour tree.
#pragma once

// On (the default), long sibling lists are searched through a bounds index
// while contours are built; off, every sibling is tested in turn. Both give
// the same tree; tests compare them.
void ShapeContourSetNestingIndex(bool on);
