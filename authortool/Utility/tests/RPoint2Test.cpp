/*
 * Checks the tolerant floating-point comparisons and the point arithmetic, whose equality follows
 * the same idea of closeness.
 */
#include "Utility/RPoint2.h"

#include <gtest/gtest.h>

namespace {

TEST(FPSign, ToleranceTable)
{
    // The tolerance lies between 1e-9, which counts as zero, and 2e-8, which already has a sign.
    const std::pair<double, int> cases[] = {{0.0, 0}, {1e-9, 0}, {-1e-9, 0}, {2e-8, 1}, {-2e-8, -1}, {5.0, 1}};
    for (const auto& [v, s] : cases) {
        SCOPED_TRACE(v);
        EXPECT_EQ(FPSign(v), s);
    }
    EXPECT_EQ(FPCmp(1.0, 1.0 + 1e-9), 0);
    EXPECT_EQ(FPCmp(1.0, 2.0), -1);
}

TEST(RPoint2, Arithmetic)
{
    RPoint2 a(3, 4), b(1, 2);
    EXPECT_EQ(a + b, RPoint2(4, 6));
    EXPECT_EQ(a - b, RPoint2(2, 2));
    EXPECT_EQ(-a, RPoint2(-3, -4));
    EXPECT_EQ(2.0 * a, a * 2.0);
    EXPECT_DOUBLE_EQ(a.Mag(), 5);
    EXPECT_DOUBLE_EQ(a.Distance(b), std::hypot(2, 2));
    EXPECT_DOUBLE_EQ(a.Dot(b), 11);
    EXPECT_DOUBLE_EQ(a.Cross(b), 2);
    RPoint2 n = a;
    // Length 5 is scaled to 10, so (3, 4) doubles to (6, 8).
    n.Normalize(10);
    EXPECT_EQ(n, RPoint2(6, 8));
    RPoint2 tiny(1e-9, 0);
    // A vector too short to have a direction collapses to zero instead of being stretched to 5.
    tiny.Normalize(5);
    EXPECT_EQ(tiny.x, 0.0);
    EXPECT_FALSE(RPoint2(1, 1) != RPoint2(1 + 1e-9, 1));
    a += b;
    EXPECT_EQ(a, RPoint2(4, 6));
}

}  // namespace
