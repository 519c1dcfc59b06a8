// Rectangles in the bounds tests: written out for a failure's message, and
// compared side by side within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "playerengine/Geometry.h"

namespace recttest {

// "(xmin,ymin)-(xmax,ymax)".
inline std::string Text(const SRECT& r)
{
    return "(" + std::to_string(r.xmin) + "," + std::to_string(r.ymin) + ")-(" + std::to_string(r.xmax) + "," +
           std::to_string(r.ymax) + ")";
}

// Each side of `measured` within `within` of the same side of `expected`.
inline void ExpectNear(const SRECT& measured, const SRECT& expected, SCOORD within)
{
    EXPECT_NEAR(measured.xmin, expected.xmin, within) << Text(measured) << " against " << Text(expected);
    EXPECT_NEAR(measured.xmax, expected.xmax, within) << Text(measured) << " against " << Text(expected);
    EXPECT_NEAR(measured.ymin, expected.ymin, within) << Text(measured) << " against " << Text(expected);
    EXPECT_NEAR(measured.ymax, expected.ymax, within) << Text(measured) << " against " << Text(expected);
}

} // namespace recttest
