// The player engine's seeded random generator, used by artistic strokes and
// special fills: marks are made again at every redraw from generators
// seeded with positions, so they come out the same every time.
//
// The same seed gives the same sequence on every run and platform
// (a 64-bit mixing generator; no state is shared between generators).
//
// Ranges:
//  - Noise(n): an integer spread evenly over the closed range -n..n
//    (0 for n of 0 or less).
//  - Normal(n): a bell-shaped integer around 0, the sum of two Noise(n)
//    halved: within the closed range -n..n, most often near 0 (0 for n of
//    0 or less).
//  - JigglePoint(p, n): p moved by Noise(n) in x and, after it, in y.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

class Randomizer
{
public:
    explicit Randomizer(int32_t seed);
    // Seeded with a point (x and y both count).
    explicit Randomizer(const SPOINT* seed);

    // The next raw 32 bits.
    uint32_t Next();
    int32_t Noise(int32_t n);
    int32_t Normal(int32_t n);
    void JigglePoint(SPOINT* p, int32_t n);

private:
    uint64_t m_state;
};
