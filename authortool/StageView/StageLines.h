// The lines the stage views draw guides and the grid with.
#pragma once

#include <cstdint>

struct SHAPE_LINE;

// A hairline of the given stroke style and colour (0xAARRGGBB).
SHAPE_LINE StageHairline(uint8_t style, uint32_t colour);
// The dashed line of a symbol's scale-9 guides.
SHAPE_LINE Scale9GuideLine();
