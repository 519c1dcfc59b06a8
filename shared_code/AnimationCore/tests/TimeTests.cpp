/*
 * Pins down the arithmetic, ordering and rounding of times held as a signed 64-bit tick count over
 * an unsigned scale, then the frame helpers, tolerant comparisons and tokenizer used beside them.
 * Expected values are largely literals, but two tests recompute the answer independently: one with
 * the plain cross-product formula on small numbers, one with 128-bit sums and a comparison of
 * seconds. The tests share no state and can run in any order. At the scale 24000 one frame is 1000
 * ticks, so 5000 ticks is the start of frame 5.
 */
#include "AnimationCore/src/utilities/GeneralUtilities.h"
#include "AnimationCore/src/utilities/RationalTime.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace AnimationCore::Utilities;

// 1000/24000 and 2000/48000 are both 1/24 of a second, yet == is false because it compares ticks
// and scale as stored. < and > see equal seconds and are false, and <= and >= are false as well.
// Code that mixes scales therefore cannot infer equality from neither time being less.
TEST(RationalTime, EqualityIsRepresentationalAndOrderIsTolerant)
{
    EXPECT_TRUE(CRationalTime(2400, 2400) == CRationalTime(2400, 2400));
    const CRationalTime a(1000, 24000), b(2000, 48000);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a <= b);
    EXPECT_FALSE(a >= b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(CRationalTime(5, 24000) < CRationalTime(6, 24000));
    EXPECT_TRUE(CRationalTime(5, 24000) <= CRationalTime(5, 24000));
}

TEST(RationalTime, ConstructorNeverStoresAZeroScale)
{
    // The constructor replaces a zero scale with 1. A zero set later through SetScale must still
    // read as 0.0 seconds rather than divide by zero.
    EXPECT_EQ(CRationalTime(7, 0).GetScale(), 1u);
    CRationalTime t(7, 10);
    t.SetScale(0);
    EXPECT_EQ(t.GetTime(), 0.0);
}

TEST(RationalTime, SumsAndDifferencesUseTheLeftScale)
{
    // The right side is converted within one division, which truncates toward zero. For 1/2 + 1/3
    // the ticks are (1*3 + 1*2) / 3 = 1. For -6/3 + 1/2 they are (-12 + 3) / 2 = -4, where
    // rounding down would give -5.
    struct Case {
        CRationalTime left, right, sum, difference;
    } cases[] = {
        {{1, 2}, {1, 3}, {1, 2}, {0, 2}},
        {{-6, 3}, {1, 2}, {-4, 3}, {-7, 3}},
        {{1000, 24000}, {500, 24000}, {1500, 24000}, {500, 24000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left.GetValue());
        EXPECT_EQ(c.left + c.right, c.sum);
        EXPECT_EQ(c.left - c.right, c.difference);
    }
    // A left operand whose scale was set to 0 makes the whole sum 0/1, whatever the right side
    // adds.
    CRationalTime zeroScale(5, 1);
    zeroScale.SetScale(0);
    EXPECT_EQ(zeroScale + CRationalTime(1, 2), CRationalTime(0, 1));
}

TEST(RationalTime, CrossProductsThatOverflowSaturateInsteadOfWrapping)
{
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t big = max / 2;
    const CRationalTime a(max, 3);
    const CRationalTime b(max, 7);
    // a + b in a's scale is max + max*3/7: the cross products need more than 64
    // bits and the result does not fit, so it saturates.
    EXPECT_EQ((a + b).GetValue(), max);
    // -max - max*3/7 falls below the range, so it stops at the minimum, which is one further from
    // zero than -max.
    EXPECT_EQ((CRationalTime(-max, 3) - b).GetValue(), std::numeric_limits<std::int64_t>::min());
    // Cross products beyond 64 bits whose result fits are exact.
    EXPECT_EQ((CRationalTime(max, 7) - CRationalTime(max, 7 * 2)).GetValue(), max / 2);
    // Same-scale sums saturate as well.
    EXPECT_EQ((CRationalTime(big * 2, 5) + CRationalTime(big * 2, 5)).GetValue(),
              std::numeric_limits<std::int64_t>::max());
    // big * 4 is about twice the maximum, so scaling by an integer has to saturate too.
    EXPECT_EQ((CRationalTime(big, 3) * std::int64_t{4}).GetValue(), std::numeric_limits<std::int64_t>::max());
}

TEST(RationalTime, DivisionByZeroTicksGivesZero)
{
    const CRationalTime r = CRationalTime(47000, 24000) / CRationalTime(0, 24000);
    EXPECT_EQ(r, CRationalTime(0, 24000));
}

TEST(RationalTime, MultiplicationRoundsHalfUpTowardZero)
{
    // The results match adding one half and then truncating: -3330 + 0.5 = -3329.5 becomes -3329,
    // while 6660.5 becomes 6660. An exact negative product therefore moves one tick toward zero.
    EXPECT_EQ((CRationalTime(10000, 24000) * -0.333).GetValue(), -3329);
    EXPECT_EQ((CRationalTime(20000, 24000) * 0.333).GetValue(), 6660);
    CRationalTime t(1000, 24000);
    // A time used as a factor counts as its seconds: 12000/24000 is 0.5, so 1000 ticks become 500.
    t *= CRationalTime(12000, 24000);
    EXPECT_EQ(t.GetValue(), 500);
}

TEST(TimeUtilities, FrameRatesAndScales)
{
    EXPECT_EQ(GetTimeScaleForFrameRate(24.0), 24000u);
    EXPECT_EQ(GetTimeScaleForFrameRate(29.97), 29970u);
    // The two invalid rates differ: zero gives scale 0, a negative rate gives 1. A caller that
    // divides by the result must handle the 0.
    EXPECT_EQ(GetTimeScaleForFrameRate(0.0), 0u);
    EXPECT_EQ(GetTimeScaleForFrameRate(-1.0), 1u);
    // A fractional frame rate survives the round trip through its time scale.
    EXPECT_DOUBLE_EQ(GetFrameRateForTimeScale(29970), 29.97);
    EXPECT_DOUBLE_EQ(GetFrameRateForTimeScale(24000), 24.0);
    EXPECT_EQ(ConvertFrameIndexToRationalTime(5, 24.0), CRationalTime(5000, 24000));
    EXPECT_EQ(ConvertTimeToRationalTime(0.5, 24000), CRationalTime(12000, 24000));
    EXPECT_EQ(ConvertTimeToRationalTime(0.5, 0), CRationalTime(0, 1));
}

TEST(TimeUtilities, FrameArithmetic)
{
    // Partial frames are dropped: 2999 ticks hold two whole frames and 999 ticks left over.
    EXPECT_EQ(GetTotalFramesForDuration(CRationalTime(2999, 24000)), 2u);
    EXPECT_EQ(GetTotalFramesForDuration(CRationalTime(0, 24000)), 0u);
    EXPECT_TRUE(DurationIsSingleFrame(CRationalTime(1000, 24000)));
    // Snapping goes to the nearest multiple of 1000 ticks, and an exact half goes up.
    struct Snap {
        std::int64_t in, out;
    } snaps[] = {{1499, 1000}, {1500, 2000}, {0, 0}, {2000, 2000}};
    for (const Snap& s : snaps) {
        SCOPED_TRACE(s.in);
        CRationalTime t(s.in, 24000);
        SnapTimeToFrameBoundry(t);
        EXPECT_EQ(t.GetValue(), s.out);
    }
    std::int64_t frames = 0, ticks = 0;
    CRationalTime(2500, 24000).GetTime(frames, ticks);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(ticks, 500);
}

TEST(TimeUtilities, DurationScaleFactor)
{
    CRationalTime factor;
    ASSERT_TRUE(GetDurationScaleFactor(CRationalTime(48000, 24000), CRationalTime(96000, 24000), factor));
    // One frame is taken off both durations before dividing: (96000 - 1000) / (48000 - 1000) =
    // 95000/47000, or 48510.6 ticks at 24000, truncated to 48510. Plain division would give 48000.
    EXPECT_EQ(factor, CRationalTime(48510, 24000));
    EXPECT_FALSE(GetDurationScaleFactor(CRationalTime(48000, 24000), CRationalTime(96000, 48000), factor));
    EXPECT_FALSE(GetDurationScaleFactor(CRationalTime(0, 24000), CRationalTime(96000, 24000), factor));
    // A one-frame duration has no span to scale: refused instead of dividing by zero.
    EXPECT_FALSE(GetDurationScaleFactor(CRationalTime(1000, 24000), CRationalTime(5000, 24000), factor));
}

TEST(TimeUtilities, NormalisedAndPercentTimes)
{
    // The span ends at the start of the last frame, 25000 - 1000 = 24000 ticks, so that frame maps
    // to 1.0. A time equal to the duration is out of range and gives 0.0.
    const CRationalTime duration(25000, 24000);
    EXPECT_DOUBLE_EQ(GetNormalizedTimeForFrameTime(CRationalTime(24000, 24000), duration), 1.0);
    EXPECT_DOUBLE_EQ(GetNormalizedTimeForFrameTime(CRationalTime(25000, 24000), duration), 0.0);
    EXPECT_DOUBLE_EQ(GetNormalizedTimeForFrameTime(CRationalTime(12000, 24000), duration), 0.5);
    // A one-frame duration: no division by a zero span.
    EXPECT_DOUBLE_EQ(GetNormalizedTimeForFrameTime(CRationalTime(500, 24000), CRationalTime(1000, 24000)), 0.0);

    const CRationalTime start(0, 24000), end(24000, 24000);
    EXPECT_DOUBLE_EQ(CalculatePercentBetweenTimes(start, end, CRationalTime(6000, 24000)), 0.25);
    // A time past the end gives 0.0 and is not clamped to 1.0.
    EXPECT_DOUBLE_EQ(CalculatePercentBetweenTimes(start, end, CRationalTime(30000, 24000)), 0.0);
}

TEST(GeneralUtilities, ToleranceAndNormalisedValues)
{
    // The tolerance lies between 5e-9 and 2e-8: closer values compare as 0, and -1 means the first
    // is smaller. IsNormalizedValue allows a similar overshoot, so 1.000000005 still passes.
    EXPECT_EQ(FloatingPointCompare(1.0, 1.0 + 5e-9), 0);
    EXPECT_EQ(FloatingPointCompare(1.0, 1.0 + 2e-8), -1);
    EXPECT_EQ(FloatingPointCompare2(1.0, 1.05, 0.1), 0);
    EXPECT_TRUE(IsNormalizedValue(1.000000005));
    EXPECT_FALSE(IsNormalizedValue(-0.00001));
    EXPECT_DOUBLE_EQ(CalcDistance(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(CalcDistance(0, 0, 0, 2, 3, 6), 7.0);
}

TEST(GeneralUtilities, Tokenizer)
{
    // An empty token between two separators is kept, but a separator at the end adds none. That is
    // why "a,b," gives two tokens and a lone "," gives one empty token.
    struct Case {
        const char16_t* text;
        std::vector<UTF16String> tokens;
    } cases[] = {
        {u"a,b,,c", {u"a", u"b", u"", u"c"}},
        {u"a,b,", {u"a", u"b"}},
        {u",", {u""}},
        {u"abc", {u"abc"}},
    };
    for (const Case& c : cases) {
        std::vector<UTF16String> tokens;
        EXPECT_TRUE(ParseTokenizedString(c.text, u",", tokens));
        EXPECT_EQ(tokens, c.tokens);
    }
    // Empty text fails, and it also clears tokens left from an earlier call.
    std::vector<UTF16String> tokens{u"left over"};
    EXPECT_FALSE(ParseTokenizedString(u"", u",", tokens));
    EXPECT_TRUE(tokens.empty());
}

TEST(TimeUtilities, SnappingNearTheEndsOfTheRangeSaturates)
{
    // max - 3 ends in 804, so it would round up to a multiple of 1000 beyond the range. It stops
    // at the maximum, which is not itself a frame boundary.
    CRationalTime high(std::numeric_limits<std::int64_t>::max() - 3, 24000);
    SnapTimeToFrameBoundry(high);
    EXPECT_EQ(high.GetValue(), std::numeric_limits<std::int64_t>::max());
    CRationalTime low(std::numeric_limits<std::int64_t>::min() + 3, 24000);
    SnapTimeToFrameBoundry(low);
    // The nearest boundary lies below the minimum, so the check asks just for some multiple of
    // 1000, not the nearest.
    EXPECT_EQ(low.GetValue() % 1000, 0);
    // A negative half also goes up, toward zero here: -1500 becomes -1000, not -2000.
    CRationalTime negative(-1500, 24000);
    SnapTimeToFrameBoundry(negative);
    EXPECT_EQ(negative.GetValue(), -1000);
}

TEST(RationalTime, MixedScaleArithmeticMatchesTheCrossProductFormula)
{
    // The reference: (a*B +- b*A) / B truncated toward zero, on small numbers.
    for (std::int64_t a = -20; a <= 20; ++a)
        for (std::int64_t b = -20; b <= 20; b += 3)
            for (std::uint64_t sa = 1; sa <= 7; ++sa)
                for (std::uint64_t sb = 1; sb <= 7; ++sb) {
                    if (sa == sb)
                        continue;
                    const std::int64_t A = static_cast<std::int64_t>(sa), B = static_cast<std::int64_t>(sb);
                    const CRationalTime left(a, sa), right(b, sb);
                    ASSERT_EQ((left + right).GetValue(), (a * B + b * A) / B) << a << " " << b << " " << sa << " " << sb;
                    ASSERT_EQ((left - right).GetValue(), (a * B - b * A) / B) << a << " " << b << " " << sa << " " << sb;
                }
}

TEST(RationalTime, ExtremeScalesSaturateWithoutOverflow)
{
    // Each cross product of the first sum is just under 2^127 in magnitude and fits a signed
    // 128-bit integer, but their sum is close to 2^128 and does not.
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ((CRationalTime(min, huge) + CRationalTime(min, huge - 1)).GetValue(), min);
    // min + 2^63 / (2^64 - 1) is min + 0.5 and a little: truncated toward zero.
    EXPECT_EQ((CRationalTime(min, 1) - CRationalTime(min, huge)).GetValue(), min + 1);
    EXPECT_EQ((CRationalTime(0, huge) - CRationalTime(min, 1)).GetValue(), std::numeric_limits<std::int64_t>::max());
}

// Times of one small scale are ordered by their ticks, the others by their
// seconds under the tolerance; both must answer as the seconds do. Sums of one
// scale saturate as the wide sum does.
TEST(RationalTime, OrderAndSumsAnswerAsSecondsAndWideSumsDo)
{
    // At 1000000000 one tick is 1e-9 seconds, inside the tolerance, so neighbouring ticks tie
    // there. At 24000 they do not, except where doubles run out of precision.
    const std::uint64_t scales[] = {1, 24000, 30000, 10000000, 100000000, 1000000000};
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t values[] = {0, 1, -1, 999, 1000, 1001, 24000, 1LL << 40, -(1LL << 40),
                                   2400000000000000LL, 2400000000000001LL, 1LL << 52, (1LL << 53) + 1, big - 1,
                                   big, -big, -big - 1};
    for (std::uint64_t scale : scales) {
        for (std::int64_t a : values) {
            for (std::int64_t b : values) {
                SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b) + " / " + std::to_string(scale));
                const CRationalTime x(a, scale), y(b, scale);
                const int seconds = FloatingPointCompare(x.GetTime(), y.GetTime());
                EXPECT_EQ(x < y, seconds == -1);
                EXPECT_EQ(x > y, seconds == 1);
                // Widening before adding keeps the reference exact even for max + max, which would
                // overflow 64 bits.
                const __int128 sum = static_cast<__int128>(a) + b, difference = static_cast<__int128>(a) - b;
                auto saturated = [&](__int128 v) {
                    return v > big ? big : v < -big - 1 ? -big - 1 : static_cast<std::int64_t>(v);
                };
                EXPECT_EQ((x + y).GetValue(), saturated(sum));
                EXPECT_EQ((x - y).GetValue(), saturated(difference));
                EXPECT_EQ((x + y).GetScale(), scale);
            }
        }
    }
}
