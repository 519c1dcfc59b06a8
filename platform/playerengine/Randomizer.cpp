/*
 * Turns a seed into a repeatable number sequence: construction scrambles it into a 64-bit state,
 * which Next steps and scrambles again for each draw. The other methods draw through Next, so call
 * order decides the results.
 */
#include "playerengine/Randomizer.h"

#include <algorithm>
#include <cstdint>

namespace {

uint64_t Mix(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

} // namespace

Randomizer::Randomizer(int32_t seed) : m_state(Mix(static_cast<uint64_t>(static_cast<uint32_t>(seed)) + 0x9e3779b97f4a7c15ull))
{
}

// A null seed counts as the point (0, 0).
Randomizer::Randomizer(const SPOINT* seed)
    : m_state(Mix((static_cast<uint64_t>(static_cast<uint32_t>(seed ? seed->x : 0)) << 32 |
                   static_cast<uint32_t>(seed ? seed->y : 0)) ^
                  0x2545f4914f6cdd1dull))
{
}

uint32_t Randomizer::Next()
{
    m_state += 0x9e3779b97f4a7c15ull;
    return static_cast<uint32_t>(Mix(m_state) >> 32);
}

int32_t Randomizer::Noise(int32_t n)
{
    // No draw is taken here, so the sequence does not advance.
    if (n <= 0)
        return 0;
    // For n = 2 the span is 5; a draw of 0x80000000 scales to 2 and returns 0.
    const uint64_t span = static_cast<uint64_t>(n) * 2 + 1;
    return static_cast<int32_t>(static_cast<int64_t>((uint64_t{Next()} * span) >> 32) - n);
}

int32_t Randomizer::Normal(int32_t n)
{
    if (n <= 0)
        return 0;
    // Summed in 64 bits, since two large draws can pass the 32-bit range.
    const int64_t sum = int64_t{Noise(n)} + Noise(n);
    return static_cast<int32_t>(sum / 2);
}

void Randomizer::JigglePoint(SPOINT* p, int32_t n)
{
    // A point near the limits of the coordinate range stays within it.
    const auto moved = [](SCOORD v, int32_t d) {
        return static_cast<SCOORD>(std::clamp<int64_t>(int64_t{v} + d, INT32_MIN, INT32_MAX));
    };
    const int32_t dx = Noise(n);
    const int32_t dy = Noise(n);
    p->x = moved(p->x, dx);
    p->y = moved(p->y, dy);
}
