// Snapping a dragged rectangle to a square.
#pragma once

#include "playerengine/Geometry.h"

// When the width and the height of r differ by less than `tolerance`, makes
// r a square of side (width + height) / 2 about the same centre, each side
// moving by half the difference, and returns 1; otherwise returns 0 and
// leaves r as it was.
int RectSnapAspect(SRECT* r, int tolerance);
