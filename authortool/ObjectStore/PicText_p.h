// What the classic text's source files share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictext_detail {

constexpr char16_t kReturn = 13;
constexpr char16_t kSpace = 32;

// To the nearest whole pixel (20 twips), halves away from zero.
inline int32_t SnapToPixel(int32_t v)
{
    return v >= 0 ? (v + 10) / 20 * 20 : -((-v + 10) / 20 * 20);
}

// Calls `visit` with the style index of the first of the `count` first
// characters and of each of them whose style index differs from the one
// before it: once per run of one style.
template <class Glyphs, class Visit>
void ForEachStyleRun(const Glyphs& glyphs, int count, Visit visit)
{
    for (int i = 0; i < count; ++i)
        if (i == 0 || glyphs[size_t(i)].styleIndex != glyphs[size_t(i - 1)].styleIndex)
            visit(int(glyphs[size_t(i)].styleIndex));
}

} // namespace pictext_detail
