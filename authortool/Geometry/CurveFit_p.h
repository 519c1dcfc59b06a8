// Arithmetic helpers shared by the curve fitter's files.
#pragma once

#include "Geometry/CurveFit.h"

#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t FitClamp32(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

inline int32_t FitClamp32(__int128 v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// round(x), half away from zero, kept within 64 bits.
inline int64_t FitRound(double x)
{
    if (!(x == x))
        return 0;
    if (x >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (x <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return std::llround(x);
}

// The truncated Euclidean length of (dx, dy).
inline int64_t FitLength(int64_t dx, int64_t dy)
{
    double x = static_cast<double>(dx), y = static_cast<double>(dy);
    return static_cast<int64_t>(std::sqrt(x * x + y * y));
}

inline int64_t FitDistance(const SPOINT& a, const SPOINT& b)
{
    return FitLength(int64_t{a.x} - b.x, int64_t{a.y} - b.y);
}

inline SPOINT FitPoint(int64_t x, int64_t y)
{
    return SPOINT{FitClamp32(x), FitClamp32(y)};
}

// A direction vector brought into 32 bits by halving both components while
// either does not fit.
inline SPOINT FitDirection(int64_t x, int64_t y)
{
    while (x > 0x3fffffff || x < -0x3fffffff || y > 0x3fffffff || y < -0x3fffffff) {
        x /= 2;
        y /= 2;
    }
    return SPOINT{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

inline int64_t FitAbs(int64_t v)
{
    return v < 0 ? -v : v;
}
