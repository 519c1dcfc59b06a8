// How far a filter's ink reaches past a blue thing's own pixels, for the
// stage tests of filters on things placed in 3D.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "playerengine/BitBuffer.h"

namespace filterreachtest {

// The extent of `bits`' pixels that `is` picks, [xmin, xmax) × [ymin, ymax)
// (xmin > xmax when it picks none).
template <class Pick>
SRECT ExtentOf(CBitBuffer& bits, Pick&& is)
{
    SRECT r{1 << 30, -(1 << 30), 1 << 30, -(1 << 30)};
    for (int32_t y = 0; y < bits.height(); ++y) {
        for (int32_t x = 0; x < bits.width(); ++x) {
            if (is(x, y)) {
                r = SRECT{std::min(r.xmin, x), std::max(r.xmax, x + 1), std::min(r.ymin, y), std::max(r.ymax, y + 1)};
            }
        }
    }
    return r;
}

// A strongly blue pixel.
inline bool Blue(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return b > 150 && b > r + 60 && b > g + 40;
}

// How far what the filter changes in `filtered` reaches past the blue in
// `plain` (the same view without the filter) on each side, pixels;
// negative where it stops short.
struct Reach {
    int left, right, top, bottom;
};
inline Reach ReachPast(CBitBuffer& filtered, CBitBuffer& plain)
{
    const SRECT blue = ExtentOf(plain, [&](int32_t x, int32_t y) { return Blue(plain.Row(y)[x]); });
    const SRECT changed = ExtentOf(filtered, [&](int32_t x, int32_t y) {
        const uint32_t p = filtered.Row(y)[x], q = plain.Row(y)[x];
        for (int c = 0; c < 24; c += 8) {
            if (std::abs(int((p >> c) & 0xFF) - int((q >> c) & 0xFF)) > 8) {
                return true;
            }
        }
        return false;
    });
    return Reach{blue.xmin - changed.xmin, changed.xmax - blue.xmax, blue.ymin - changed.ymin,
                 changed.ymax - blue.ymax};
}

} // namespace filterreachtest
