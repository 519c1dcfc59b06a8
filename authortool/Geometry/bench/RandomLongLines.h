// The random long lines the planar map and stage benchmarks merge.
#pragma once

#include "../tests/MergeTestSupport.h"

namespace geometrybench {

struct LongLine {
    SCOORD x1, y1, x2, y2;
};

// A random long line across a 12,000 twip square stage, from its left
// quarter to its right quarter at any heights. The four numbers are drawn
// from `rng` one after another in this order (as arguments of one call
// their order would be the compiler's).
inline LongLine RandomLongLine(mergetest::Lcg& rng)
{
    constexpr SCOORD stage = 12000;
    LongLine l{};
    l.x1 = rng.Next(stage / 4);
    l.y1 = rng.Next(stage);
    l.x2 = stage - rng.Next(stage / 4);
    l.y2 = rng.Next(stage);
    return l;
}

} // namespace geometrybench
