// What the classic text's source files share.
#pragma once

#include <cstdint>

namespace pictext_detail {

constexpr char16_t kReturn = 13;
constexpr char16_t kSpace = 32;

// To the nearest whole pixel (20 twips), halves away from zero.
inline int32_t SnapToPixel(int32_t v)
{
    return v >= 0 ? (v + 10) / 20 * 20 : -((-v + 10) / 20 * 20);
}

} // namespace pictext_detail
