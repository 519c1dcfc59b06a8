#include "Geometry/RectSnapAspect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

int RectSnapAspect(SRECT* r, int tolerance)
{
    const int64_t w = int64_t{r->xmax} - r->xmin;
    const int64_t h = int64_t{r->ymax} - r->ymin;
    if (!(std::llabs(w - h) < tolerance))
        return 0;
    // The wider axis shrinks and the narrower grows, each by half the
    // difference on either side.
    const int64_t dx = (w - h) / 2 / 2;
    const int64_t dy = (h - w) / 2 / 2;
    auto clamp = [](int64_t v) { return static_cast<SCOORD>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    r->xmin = clamp(r->xmin + dx);
    r->xmax = clamp(r->xmax - dx);
    r->ymin = clamp(r->ymin + dy);
    r->ymax = clamp(r->ymax - dy);
    return 1;
}
