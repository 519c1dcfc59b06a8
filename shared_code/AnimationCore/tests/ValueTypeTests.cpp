/*
 * Checks colours, colour gradients and Bezier points as plain values: defaults, interpolation,
 * equality and what is left in an output when a call fails. Gradient results build on the colour
 * rules, so a fraction that colour interpolation refuses also shapes what a gradient returns.
 * Bezier points combine times, whose equality is exact, with values that have both exact and
 * tolerant comparisons, and the tests keep the two apart. Each test builds its own objects and
 * none depends on another.
 */
#include "AnimationCore/src/TimeMap/EasePoint.h"
#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/datatypes/CubicBezierPoint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AnimationCore::DataTypes;
using AnimationCore::Utilities::CRationalTime;

namespace {

// Takes ints so that calls need no casts; an argument outside 0 to 255 wraps modulo 256 without
// warning.
BasicRGBAColor Rgba(int r, int g, int b, int a)
{
    BasicRGBAColor c;
    c.SetColor(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
               static_cast<std::uint8_t>(a));
    return c;
}

} // namespace

TEST(Color, DefaultsAndSetters)
{
    EXPECT_EQ(BasicRGBAColor(), Rgba(0, 0, 0, 255));
    // Starting from alpha 128 shows that SetToWhite also makes the colour opaque.
    BasicRGBAColor c = Rgba(10, 20, 30, 128);
    c.SetToWhite();
    EXPECT_EQ(c, Rgba(255, 255, 255, 255));
}

TEST(Color, InterpolationTruncatesTowardTheStart)
{
    // The change is truncated, not the result: 255 to 0 at 0.5 is a change of -127.5, cut to -127,
    // which leaves 128. Going from 0 to 255 gives 127, so swapping the ends at 0.5 can differ by
    // one.
    struct Case {
        BasicRGBAColor from, to;
        double fraction;
        BasicRGBAColor expected;
    } cases[] = {
        {Rgba(0, 0, 0, 0), Rgba(255, 255, 255, 255), 0.5, Rgba(127, 127, 127, 127)},
        {Rgba(255, 255, 255, 255), Rgba(0, 0, 0, 0), 0.5, Rgba(128, 128, 128, 128)},
        {Rgba(10, 20, 30, 40), Rgba(50, 60, 70, 80), 0.0, Rgba(10, 20, 30, 40)},
        {Rgba(10, 20, 30, 40), Rgba(50, 60, 70, 80), 1.0, Rgba(50, 60, 70, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        BasicRGBAColor out;
        EXPECT_TRUE(out.GetInterpolatedValues(c.from, c.to, c.fraction));
        EXPECT_EQ(out, c.expected);
    }
    // A refused fraction must leave the output untouched. NaN needs its own case because it
    // compares false with everything, so a check for below 0 or above 1 would let it through.
    for (double bad : {1.5, -0.1, std::nan("")}) {
        BasicRGBAColor out = Rgba(1, 2, 3, 4);
        EXPECT_FALSE(out.GetInterpolatedValues(Rgba(0, 0, 0, 0), Rgba(255, 255, 255, 255), bad));
        EXPECT_EQ(out, Rgba(1, 2, 3, 4));
    }
}

TEST(Gradient, DefaultCountAndAccessors)
{
    BasicColorGradient g;
    ASSERT_EQ(g.GetCount(), 2u);
    BasicRGBAColor c;
    int position = -1;
    EXPECT_TRUE(g.GetColor(0, c));
    EXPECT_EQ(c, Rgba(255, 255, 255, 255));
    EXPECT_TRUE(g.GetPosition(1, position));
    EXPECT_EQ(position, 255);
    // Sentinel values show that an index equal to the count fails without writing to the output.
    c = Rgba(1, 2, 3, 4);
    position = 77;
    EXPECT_FALSE(g.GetColor(2, c));
    EXPECT_FALSE(g.GetPosition(2, position));
    EXPECT_EQ(c, Rgba(1, 2, 3, 4));
    EXPECT_EQ(position, 77);

    // Growing fills new stops with opaque black at position 0. The three-stop setter then shrinks
    // the count from 5 to 3.
    g.SetCount(5);
    EXPECT_EQ(g.colors[4], BasicRGBAColor());
    EXPECT_EQ(g.indexes[4], 0);
    g.SetSimpleGradient(0, Rgba(1, 1, 1, 1), 128, Rgba(2, 2, 2, 2), 255, Rgba(3, 3, 3, 3));
    EXPECT_EQ(g.GetCount(), 3u);
}

TEST(Gradient, InterpolationRepeatsTheShorterSidesLastStop)
{
    BasicColorGradient two, three;
    two.SetSimpleGradient(0, Rgba(0, 0, 0, 255), 100, Rgba(100, 100, 100, 255));
    three.SetSimpleGradient(0, Rgba(0, 0, 0, 255), 100, Rgba(100, 100, 100, 255), 200, Rgba(200, 0, 0, 255));
    BasicColorGradient out;
    ASSERT_TRUE(out.GetInterpolatedValues(two, three, 0.5));
    ASSERT_EQ(out.GetCount(), 3u);
    // Stop 2: the two-stop side's stop 1 with the three-stop side's stop 2.
    EXPECT_EQ(out.colors[2], Rgba(150, 50, 50, 255));
    EXPECT_EQ(out.indexes[2], 150);
}

TEST(Gradient, OutsideTheUnitRangeOnlyPositionsMove)
{
    BasicColorGradient from, to;
    from.SetSimpleGradient(0, Rgba(0, 0, 0, 255), 0, Rgba(0, 0, 0, 255));
    to.SetSimpleGradient(100, Rgba(255, 255, 255, 255), 100, Rgba(255, 255, 255, 255));
    BasicColorGradient out;
    out.SetSimpleGradient(5, Rgba(9, 9, 9, 9), 6, Rgba(9, 9, 9, 9));
    // Positions extrapolate, 0 + 2.0 * 100 = 200, while colour interpolation refuses 2.0 and
    // leaves the old colours in place. The call still returns true, so success does not mean the
    // colours were updated.
    EXPECT_TRUE(out.GetInterpolatedValues(from, to, 2.0));
    EXPECT_EQ(out.indexes[0], 200);
    EXPECT_EQ(out.colors[0], Rgba(9, 9, 9, 9));
}

TEST(Gradient, EmptySides)
{
    BasicColorGradient empty1, empty2, out;
    empty1.SetCount(0);
    empty2.SetCount(0);
    EXPECT_FALSE(out.GetInterpolatedValues(empty1, empty2, 0.5));
    // The failed call still empties the output, which began with two stops.
    EXPECT_EQ(out.GetCount(), 0u);
    // One empty side: the other gradient is the result at every fraction.
    BasicColorGradient full;
    EXPECT_TRUE(out.GetInterpolatedValues(empty1, full, 0.3));
    EXPECT_EQ(out, full);
}

TEST(CubicBezierPoint, HandleStatusIsExactButValueEqualityIsTolerant)
{
    CubicBezierPoint p;
    p.anchor.value = 5.0;
    p.PullHandlesIn();
    bool prevIn = false, nextIn = false;
    p.GetHandleStatus(prevIn, nextIn);
    EXPECT_TRUE(prevIn && nextIn);
    // An offset of 1e-9 counts as a handle pulled out, although the tolerant comparison calls the
    // values equal.
    p.previous.value = 5.0 + 1e-9;
    p.GetHandleStatus(prevIn, nextIn);
    EXPECT_FALSE(prevIn);
    EXPECT_TRUE(p.AreAnchorAndPrevYvaluesEqual());
    p.PullPrevHandleIn();
    // Changing just the scale is enough to count as out, because time equality compares the stored
    // scale too.
    p.next.time.SetScale(48000);
    p.GetHandleStatus(prevIn, nextIn);
    EXPECT_FALSE(nextIn);
}

TEST(CubicBezierPoint, PullingHandlesOut)
{
    CubicBezierPoint p;
    // The previous handle may not move later than its anchor, so a positive offset is ignored.
    p.PullPrevHandleOut(CRationalTime(10, 24000));
    EXPECT_EQ(p.previous.time.GetValue(), 0);
    p.PullPrevHandleOut(CRationalTime(-10, 24000));
    EXPECT_EQ(p.previous.time.GetValue(), -10);
    EXPECT_EQ(p.previous.value, p.anchor.value);
    p.PullPrevHandleOut(CRationalTime(-20, 24000)); // already out
    EXPECT_EQ(p.previous.time.GetValue(), -10);
    p.PullNextHandleOut(CRationalTime(30, 24000));
    EXPECT_EQ(p.next.time.GetValue(), 30);
}

TEST(CubicBezierPoint, ReverseTwiceRestoresAndTimeScaleZeroIsIgnored)
{
    CubicBezierPoint p;
    p.previous.time = CRationalTime(-300, 24000);
    p.previous.value = 1.0;
    p.anchor.time = CRationalTime(0, 24000);
    p.anchor.value = 2.0;
    p.next.time = CRationalTime(500, 24000);
    p.next.value = 3.0;
    CubicBezierPoint r = p;
    // With the anchor at tick 0, reversing swaps the handles and negates their times: -300 and 500
    // become -500 and 300, and each value moves with its handle.
    r.ReverseHandles();
    EXPECT_EQ(r.previous.time.GetValue(), -500);
    EXPECT_EQ(r.previous.value, 3.0);
    EXPECT_EQ(r.next.time.GetValue(), 300);
    r.ReverseHandles();
    EXPECT_FALSE(r != p);
    r.SetTimeScale(0);
    EXPECT_FALSE(r != p);
    // The ticks stay and the scale changes, so 500/24000 becomes 500/12000 and lasts twice as
    // long.
    r.SetTimeScale(12000);
    EXPECT_EQ(r.next.time, CRationalTime(500, 12000));
    EXPECT_FALSE(r.TimesAreInSync(p));
    r.SyncTimesWithPoint(p);
    EXPECT_TRUE(r.TimesAreInSync(p));
}

TEST(CubicBezierPoint, NaNAlwaysDiffers)
{
    CubicBezierPoint p;
    p.anchor.value = std::nan("");
    // As with a plain double, a NaN value makes a point unequal even to itself, so a change check
    // based on != keeps reporting a change.
    EXPECT_TRUE(p != p);
}
