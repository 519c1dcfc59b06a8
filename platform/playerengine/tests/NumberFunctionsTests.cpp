#include "playerengine/NumberFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Equal as the player shows them: NaN equals NaN, and the sign of zero
// counts.
::testing::AssertionResult Same(double expected, double actual)
{
    if (std::isnan(expected) && std::isnan(actual))
        return ::testing::AssertionSuccess();
    if (expected == actual && std::signbit(expected) == std::signbit(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

const double kNaN = KestoNaN();
const double kInf = KestoInf();

}  // namespace

TEST(NumberFunctions, DivisionRemainderAndEquality)
{
    struct Row {
        double a, b, quotient, remainder;
        bool equal;
    };
    for (const Row& r : std::vector<Row>{
             {7, 2, 3.5, 1, false},
             {-7, 2, -3.5, -1, false},
             {7, -2, -3.5, 1, false},
             {1, 0, kInf, kNaN, false},
             {-1, 0, -kInf, kNaN, false},
             {1, -0.0, -kInf, kNaN, false},
             {0, 0, kNaN, kNaN, true},
             {kInf, 2, kInf, kNaN, false},
             {5, kInf, 0, 5, false},
             {kNaN, kNaN, kNaN, kNaN, false},
             {0, -0.0, kNaN, kNaN, true},
             {5.5, 5.5, 1, 0, true},
         }) {
        SCOPED_TRACE(testing::Message() << r.a << " and " << r.b);
        EXPECT_TRUE(Same(r.quotient, KestoDiv(r.a, r.b)));
        EXPECT_TRUE(Same(r.remainder, KestoMod(r.a, r.b)));
        EXPECT_EQ(KestoNumEquals(r.a, r.b), r.equal);
    }
    EXPECT_EQ(KestoIsInf(kInf), 1);
    EXPECT_EQ(KestoIsInf(-kInf), -1);
    EXPECT_EQ(KestoIsInf(1e308), 0);
    EXPECT_EQ(KestoIsInf(kNaN), 0);
    EXPECT_TRUE(KestoIsNaN(kNaN));
    EXPECT_FALSE(KestoIsNaN(kInf));
}

TEST(NumberFunctions, RoundingAndTheTwoArgumentFunctions)
{
    struct Row {
        double x, rounded;
    };
    for (const Row& r : std::vector<Row>{{2.5, 3},
                                         {-2.5, -2},
                                         {-2.6, -3},
                                         {0.49999999999999994, 0},
                                         {-0.4, -0.0},
                                         {-0.5, -0.0},
                                         {-0.0, -0.0},
                                         {4503599627370497.0, 4503599627370497.0},
                                         {kNaN, kNaN},
                                         {-kInf, -kInf}}) {
        SCOPED_TRACE(r.x);
        EXPECT_TRUE(Same(r.rounded, KestoRound(r.x)));
    }
    EXPECT_TRUE(Same(-0.0, KestoMin(0, -0.0)));
    EXPECT_TRUE(Same(0, KestoMax(-0.0, 0)));
    EXPECT_TRUE(Same(kNaN, KestoMin(1, kNaN)));
    EXPECT_TRUE(Same(kNaN, KestoMax(kNaN, 1)));
    EXPECT_TRUE(Same(2, KestoMax(1, 2)));
    EXPECT_TRUE(Same(kNaN, KestoPow(1, kNaN)));
    EXPECT_TRUE(Same(kNaN, KestoPow(-1, kInf)));
    EXPECT_TRUE(Same(1, KestoPow(kNaN, 0)));
    EXPECT_TRUE(Same(1024, KestoPow(2, 10)));
    EXPECT_TRUE(Same(kInf, KestoPow(0, -1)));
    EXPECT_TRUE(Same(kNaN, KestoSqrt(-1)));
    EXPECT_TRUE(Same(-kInf, KestoLog(0)));
    EXPECT_TRUE(Same(std::atan2(1, -1), KestoAtan2(1, -1)));
}

TEST(NumberFunctions, IntegersFromText)
{
    struct Row {
        const char16_t* text;
        int base;
        bool whole;
        bool ok;
        int value;
    };
    for (const Row& r : std::vector<Row>{
             {u"1F", 16, true, true, 31},
             {u"ff", 16, true, true, 255},
             {u"FFFFFFFF", 16, true, true, -1},
             {u"100000001", 16, true, true, 1},
             {u"017", 8, true, true, 15},
             {u"-017", 8, true, true, -15},
             {u"0", 8, true, true, 0},
             {u"018", 8, true, false, 0},
             {u"018", 8, false, true, 1},
             {u"", 16, true, false, 0},
             {u"-", 8, true, false, 0},
             {u"x1F", 16, true, false, 0},
             {u"12", 1, true, false, 0},
         }) {
        SCOPED_TRACE(testing::Message() << r.base << " " << static_cast<int>(r.text[0]));
        int value = 12345;
        EXPECT_EQ(ConvertStringToIntegerW(r.text, &value, r.base, r.whole), r.ok);
        EXPECT_EQ(value, r.ok ? r.value : 12345);
    }
    EXPECT_FALSE(ConvertStringToIntegerW(nullptr, nullptr, 10, true));
}
