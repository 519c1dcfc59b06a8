// A rectangle of the bin packer, in whole pixels: (x, y) is the top-left
// corner and y grows downward.
#pragma once

#include <cstdint>

namespace SpriteSheets {

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// `a` lies within `b`; edges may coincide.
inline bool IsContainedIn(const Rect& a, const Rect& b)
{
    return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
}

}  // namespace SpriteSheets
