// The box round the pixels in which two drawings of a view differ, for the
// stage tests that find where a view inks a thing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Stage/tests/LiveStageTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace pixelboxtest {

// A box of view pixels; xmin > xmax when empty.
struct PixelBox {
    int32_t xmin = INT32_MAX, xmax = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
    long pixels = 0;
    bool Empty() const { return xmin > xmax; }
};

// The box round the pixels of `a` that differ from `b` (by more than `by`
// levels in a channel).
inline PixelBox BoxApart(CBitBuffer& a, CBitBuffer& b, int by = 2)
{
    const std::vector<bool> differs = livestagetest::Differences(a, b, by);
    PixelBox box;
    for (int32_t y = 0; y < a.height(); ++y) {
        for (int32_t x = 0; x < a.width(); ++x) {
            if (differs[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width()) +
                        static_cast<std::size_t>(x)]) {
                box.xmin = std::min(box.xmin, x), box.xmax = std::max(box.xmax, x);
                box.ymin = std::min(box.ymin, y), box.ymax = std::max(box.ymax, y);
                ++box.pixels;
            }
        }
    }
    return box;
}

} // namespace pixelboxtest
