/*
 * Projects a rectangle's four corners through a 3D matrix and returns the upright rectangle around
 * the results.
 */
#include "ObjectStore/standin/ThreeDInstance.h"

#include <cmath>

#include "ObjectStore/standin/StagePlayer.h"

void ThreeDInstance::Project2DBounds(CStagePlayer* player, const Matrix3D* matrix, const SRECT* rect, SRECT* out,
                                     SPOINT* corners)
{
    // Only `out` is set on this path; `corners` keeps what the caller had in it.
    if (!matrix) {
        *out = *rect;
        return;
    }
    if (!player) {
        *out = SRECT{0, 0, 0, 0};
        if (corners)
            for (int i = 0; i < 4; ++i)
                corners[i] = SPOINT{0, 0};
        return;
    }
    const SPOINT in[4] = {{rect->xmin, rect->ymin}, {rect->xmin, rect->ymax}, {rect->xmax, rect->ymin},
                          {rect->xmax, rect->ymax}};
    // Emptied before the loop so that the union holds nothing but the four projected corners.
    RectSetEmpty(out);
    for (int i = 0; i < 4; ++i) {
        float x, y, z;
        matrix->apply(static_cast<float>(in[i].x), static_cast<float>(in[i].y), 0.0f, &x, &y, &z);
        SPOINT p;
        // The test is exact, so even a tiny nonzero z goes to the stage's projection. lround takes
        // halves away from zero: 10.5 becomes 11 and -10.5 becomes -11.
        if (z == 0.0f)
            p = SPOINT{static_cast<SCOORD>(std::lround(x)), static_cast<SCOORD>(std::lround(y))};
        else
            p = player->World3DToScreenGlobal(x / 20.0f, y / 20.0f, z / 20.0f);
        RectUnionPoint(&p, out);
        if (corners)
            corners[i] = p;
    }
}
