// The helper record of one selection handle: its context, the handle's
// colour, and the path maker of the handle figures.
#pragma once

#include "Geometry/ShapeStyle.h"
#include "playerengine/Geometry.h"

class CDraw;
struct PATH;

class HandleDraw
{
public:
    HandleDraw(CDraw* draw, SRGB handleColour);

    // The handle figure `shape` (1 square, 2 circle, 130 diamond) of half
    // side `size` device pixels times the context's scale around the point
    // (document units), as a path in document units, and the square's
    // bounds. False (path untouched) for other shapes.
    bool createHandlePath(int shape, int size, SPOINT* point, PATH* path, SRECT* bounds);

private:
    CDraw* draw_;

public:
    SRGB handleColour;
    SHAPE_FILL fill{};
    SHAPE_LINE line{};
};
