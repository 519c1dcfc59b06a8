/*
 * Pins the results of the Bezier helpers: cubic roots, parameter lookup, curve splitting, length
 * and the rescaling of flat point lists. The tests share no state and work on literal data small
 * enough to check by hand. Several of them fix details callers could depend on, such as the order
 * of roots or the answer for input outside the range, and a change in the helpers' arithmetic can
 * therefore fail them even if the result is closer to the exact one.
 */
#include "AnimationCore/src/datatypes/CubicBezierPoint.h"
#include "AnimationCore/src/utilities/BezierUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AnimationCore::Utilities;
using AnimationCore::DataTypes::PropertyCurvePoint;

// The polynomial is (t - 1)(t - 2)(t - 3). The roots are expected in the order 1, 3, 2, not
// sorted, and the last two differ from the whole numbers by more than the tolerance of 1e-9, so a
// solver that returned exactly 3 and 2 would fail here.
TEST(CubicRoots, ThreeRootsInFormulaOrderAndCulling)
{
    double roots[3] = {};
    ASSERT_EQ(CubicRoots(1, -6, 11, -6, roots), 3);
    EXPECT_NEAR(roots[0], 1.0, 1e-9);
    EXPECT_NEAR(roots[1], 3.0000000336, 1e-9);
    EXPECT_NEAR(roots[2], 1.9999998654, 1e-9);
    // Culling keeps the roots that lie between 0 and 1, so 3 and 2 drop out.
    EXPECT_EQ(CullRoots(3, roots), 1);
    EXPECT_NEAR(roots[0], 1.0, 1e-9);
}

// Leading zeros lower the degree: a constant has no roots, t^2 reports its double root once, 2t -
// 1 gives 0.5 and t^2 - 3t + 2 gives 1 and then 2.
TEST(CubicRoots, DegenerateCases)
{
    double roots[3] = {};
    EXPECT_EQ(CubicRoots(0, 0, 0, 5, roots), 0);
    ASSERT_EQ(CubicRoots(0, 1, 0, 0, roots), 1);
    EXPECT_EQ(roots[0], 0.0);
    ASSERT_EQ(CubicRoots(0, 0, 2, -1, roots), 1);
    EXPECT_EQ(roots[0], 0.5);
    ASSERT_EQ(CubicRoots(0, 1, -3, 2, roots), 2);
    EXPECT_EQ(roots[0], 1.0);
    EXPECT_EQ(roots[1], 2.0);
}

TEST(CubicRoots, TripleRootIsFoundInsteadOfZeroOverZero)
{
    // (t - 0.5)^3: Q and R are both zero.
    double roots[3] = {};
    // The root is reported once, not three times.
    ASSERT_EQ(CubicRoots(1, -1.5, 0.75, -0.125, roots), 1);
    EXPECT_DOUBLE_EQ(roots[0], 0.5);
    EXPECT_FALSE(std::isnan(roots[0]));
}

TEST(CullRoots, KeepsRootsWithinTolerance)
{
    // The first root is just below 0 but within tolerance, and it is kept as it is, not clamped to
    // 0. The 1.5 is dropped and 0.25 moves up into its slot.
    double roots[3] = {-5e-9, 1.5, 0.25};
    ASSERT_EQ(CullRoots(3, roots), 2);
    EXPECT_EQ(roots[0], -5e-9);
    EXPECT_EQ(roots[1], 0.25);
}

// The control points are evenly spaced at 0, 1, 2 and 3, so the position is simply 3s and 1.5 has
// to give 0.5.
TEST(BezierParameter, EndsAndOutsideTheRange)
{
    double s = -1;
    EXPECT_TRUE(FindBezierTimeAlongSpline(0, 0, 0, 1, 0, 2, 0, 3, 0, s));
    EXPECT_EQ(s, 0.0);
    EXPECT_TRUE(FindBezierTimeAlongSpline(3, 0, 0, 1, 0, 2, 0, 3, 0, s));
    EXPECT_EQ(s, 1.0);
    EXPECT_TRUE(FindBezierTimeAlongSpline(1.5, 0, 0, 1, 0, 2, 0, 3, 0, s));
    EXPECT_NEAR(s, 0.5, 1e-12);
    // A position past the end still answers true, with parameter 0, so the return value does not
    // tell a caller that the position was outside the curve.
    EXPECT_TRUE(FindBezierTimeAlongSpline(10, 0, 0, 1, 0, 2, 0, 3, 0, s));
    EXPECT_EQ(s, 0.0);
}

// Evenly spaced points make time and value linear in the parameter, so each expected number is a
// plain midpoint.
TEST(BezierSplit, DeCasteljauOfTimesAndValues)
{
    PropertyCurvePoint p[4];
    const double values[4] = {0, 30, 60, 90};
    for (int i = 0; i < 4; ++i) {
        p[i].time = CRationalTime(i * 10000, 24000);
        p[i].value = values[i];
    }
    PropertyCurvePoint prev, point, next, p0Next, p3Prev;
    ASSERT_TRUE(CalculatePointInSpline(p[0], p[1], p[2], p[3], 0.5, prev, point, next, p0Next, p3Prev));
    // The halves of the outer legs are 5000 and 25000, and the middle leg's is 15000. Halving
    // again gives 10000 and 20000 for the new handles, and once more gives 15000 for the split
    // point.
    EXPECT_EQ(point.time.GetValue(), 15000);
    EXPECT_DOUBLE_EQ(point.value, 45.0);
    EXPECT_EQ(p0Next.time.GetValue(), 5000);
    EXPECT_EQ(p3Prev.time.GetValue(), 25000);
    EXPECT_EQ(prev.time.GetValue(), 10000);
    EXPECT_EQ(next.time.GetValue(), 20000);
    // Refused: the ends, a negative parameter, mixed time scales.
    EXPECT_FALSE(CalculatePointInSpline(p[0], p[1], p[2], p[3], 0.0, prev, point, next, p0Next, p3Prev));
    EXPECT_FALSE(CalculatePointInSpline(p[0], p[1], p[2], p[3], 1.0, prev, point, next, p0Next, p3Prev));
    EXPECT_FALSE(CalculatePointInSpline(p[0], p[1], p[2], p[3], -0.2, prev, point, next, p0Next, p3Prev));
    // Only the scale differs from the last point; the tick count stays at 30000.
    PropertyCurvePoint other = p[3];
    other.time.SetScale(48000);
    EXPECT_FALSE(CalculatePointInSpline(p[0], p[1], p[2], other, 0.5, prev, point, next, p0Next, p3Prev));
}

// With nothing but zeros for the values, the answer is the offset itself.
TEST(BezierSplit, ValueFormAddsItsOffset)
{
    double y = 0;
    ASSERT_TRUE(CalculatePointInSpline(0.5, 0, 0, 0, 0, 0, 0, 1, 0, y));
    EXPECT_DOUBLE_EQ(y, 0.000001);
    EXPECT_FALSE(CalculatePointInSpline(0.5, 1, 0, 0, 0, 0, 0, 1, 0, y));
    EXPECT_FALSE(CalculatePointInSpline(1.5, 0, 0, 0, 0, 0, 0, 1, 0, y));
}

TEST(SplineLength, ChordCountFollowsThePolygon)
{
    double length = -1;
    EXPECT_TRUE(CalculateSplineLength(0, 0, 0.3, 0, 0.6, 0, 0.9, 0, length));
    EXPECT_EQ(length, 0.0);
    EXPECT_TRUE(CalculateSplineLength(0, 0, 50, 0, 200, 0, 250, 0, length));
    EXPECT_NEAR(length, 250.0, 1e-9);
    EXPECT_TRUE(CalculateSplineLength(0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0, length));
    EXPECT_NEAR(length, 30.0, 1e-9);
}

TEST(ChordedApproximation, Lookups)
{
    const std::vector<double> parameters{0.0, 0.5, 1.0};
    const std::vector<double> distances{0.0, 10.0, 30.0};
    EXPECT_EQ(FindTimeForDistanceInChordedApproximation(40, parameters, distances), 1.0);
    EXPECT_EQ(FindTimeForDistanceInChordedApproximation(0, parameters, distances), 0.0);
    EXPECT_EQ(FindTimeForDistanceInChordedApproximation(-1, parameters, distances), 0.0);
    // 20 lies halfway between the distances 10 and 30, so the result is halfway between 0.5 and 1.
    EXPECT_DOUBLE_EQ(FindTimeForDistanceInChordedApproximation(20, parameters, distances), 0.75);
    // Tables of different lengths answer 0.
    EXPECT_EQ(FindTimeForDistanceInChordedApproximation(5, parameters, {0.0, 10.0}), 0.0);
    // A table that does not start at 0 answers its first parameter below its start.
    EXPECT_EQ(FindTimeForDistanceInChordedApproximation(2, {0.2, 1.0}, {5.0, 10.0}), 0.2);
}

// Curves share their end points, so valid counts are one more than a multiple of three, starting
// at 4.
TEST(CurvePointLists, ValidCountsAndScaling)
{
    for (unsigned int n : {4u, 7u, 10u})
        EXPECT_TRUE(IsValidNumberOfCubicBezierPoints(n)) << n;
    for (unsigned int n : {0u, 3u, 5u, 6u, 8u})
        EXPECT_FALSE(IsValidNumberOfCubicBezierPoints(n)) << n;

    // The list holds x and y in turn. Scaling changes only the y values, in place, and the second
    // list receives the values from before. An odd count cannot form pairs and is refused.
    std::vector<double> points{0, 1, 0.25, 2, 0.75, 3, 1, 4};
    std::vector<double> copy;
    ASSERT_TRUE(ScaleCurvePointYValues(points, copy, 10));
    EXPECT_EQ(points, (std::vector<double>{0, 10, 0.25, 20, 0.75, 30, 1, 40}));
    EXPECT_EQ(copy, (std::vector<double>{0, 1, 0.25, 2, 0.75, 3, 1, 4}));
    std::vector<double> odd{1, 2, 3};
    EXPECT_FALSE(ScaleCurvePointYValues(odd, copy, 2));
}

// The x values from 0.1 to 1 are stretched to start at 0. The y values from -20 to 150 span 170
// and are mapped onto 0 to 100, so 40 becomes 60 * 100 / 170, about 35.3.
TEST(CurvePointLists, RescalingIntoARange)
{
    std::vector<double> result;
    const std::vector<double> points{0.1, -20, 0.3, 150, 0.6, 40, 1, 0};
    ASSERT_TRUE(RescaleCurvePointData(points, result, 0, 100, false));
    ASSERT_EQ(result.size(), points.size());
    EXPECT_NEAR(result[0], 0.0, 1e-12);
    EXPECT_NEAR(result[1], 0.0, 1e-12);
    EXPECT_NEAR(result[3], 100.0, 1e-9);
    EXPECT_NEAR(result[5], 60.0 * 100.0 / 170.0, 1e-9);

    // A curve that fits is left alone.
    const std::vector<double> fits{0, 10, 0.5, 20, 0.7, 30, 1, 40};
    ASSERT_TRUE(RescaleCurvePointData(fits, result, 0, 100, false));
    EXPECT_EQ(result, fits);

    // Largest value at or below zero: nothing flips or divides by zero.
    const std::vector<double> negative{0, -50, 0.5, -40, 0.7, -30, 1, -20};
    ASSERT_TRUE(RescaleCurvePointData(negative, result, -100, 100, false));
    EXPECT_EQ(result, negative);

    // A curve above a range that lies below zero lands inside it, unflipped.
    const std::vector<double> above{0, 10, 0.5, 20, 0.7, 30, 1, 50};
    ASSERT_TRUE(RescaleCurvePointData(above, result, -100, -50, false));
    for (std::size_t i = 1; i < result.size(); i += 2) {
        EXPECT_GE(result[i], -100.0);
        EXPECT_LE(result[i], -50.0);
    }
    // The lowest input, 10, has to stay below the highest, 50.
    EXPECT_LT(result[1], result[7]);

    // An empty range is refused, yet the result still receives an unchanged copy of the input.
    EXPECT_FALSE(RescaleCurvePointData(points, result, 100, 100, false));
    EXPECT_EQ(result, points);
}
