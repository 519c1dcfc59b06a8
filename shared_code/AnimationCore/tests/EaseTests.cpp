/*
 * Pins down the easing formulas and the time maps built on them with worked numbers. The first
 * tests call the formulas on fractions from 0 to 1. The TimeMap tests go a level up: a type and a
 * strength, or a custom curve, turn a time and a duration into an eased time. Later tests edit
 * custom curves directly and read time maps from XML, where the strength follows a different rule
 * than through SetStrength. Times are ticks at 24000 per second unless a scale is spelled out,
 * with 1000 ticks to a frame.
 */
#include "AnimationCore/src/TimeMap/TimeMap.h"
#include "AnimationCore/src/utilities/EaseUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AnimationCore::Easing;
using namespace AnimationCore::Utilities;

namespace {

// Fixes the scale at 24000, so a test can write 11000 for a motion of 11 frames.
CRationalTime EaseTicks(std::int64_t ticks)
{
    return CRationalTime(ticks, 24000);
}

} // namespace

// At full strength the simple ease is 1 - (1 - t)^2, so 0.5 gives 0.75; at -100 it is t^2, giving
// 0.25. Strengths between mix that with plain t: 50 lies halfway between 0.5 and 0.75, at 0.625.
TEST(EaseFormulas, PowerEases)
{
    struct Case {
        int strength;
        double t, expected;
    } simple[] = {{100, 0.5, 0.75}, {-100, 0.5, 0.25}, {50, 0.5, 0.625}, {0, 0.3, 0.3}};
    for (const Case& c : simple) {
        SCOPED_TRACE(c.strength);
        EXPECT_DOUBLE_EQ(GetSimpleEaseValue(c.strength, 2, c.t), c.expected);
    }
    // The dual ease runs the simple one over the first half and its opposite over the second. At
    // 0.25 it is half of 0.75, and at 0.75 it is 0.5 + 0.5 * 0.25 = 0.625, so the motion is
    // slowest around the middle.
    const Case dual[] = {{100, 0.25, 0.375}, {100, 0.5, 0.5}, {100, 0.75, 0.625}};
    for (const Case& c : dual) {
        SCOPED_TRACE(c.t);
        EXPECT_DOUBLE_EQ(GetDualEaseValue(c.strength, 2, c.t), c.expected);
    }
    // Guards: outside 0..1, power below 2, strength out of range.
    EXPECT_EQ(GetSimpleEaseValue(50, 2, 1.5), 1.5);
    EXPECT_EQ(GetSimpleEaseValue(50, 1, 0.5), 0.5);
    EXPECT_EQ(GetSimpleEaseValue(150, 2, 0.5), 0.5);
}

// A single bounce is the parabola 1 - (2t - 1)^2: 0 at the start, 1 halfway and 0.75 at a quarter.
// The bounce-in form differs at the same halfway point, where it gives 0.25.
TEST(EaseFormulas, Bounces)
{
    EXPECT_DOUBLE_EQ(GetBounceValue(1, 0.5, false, 0.01), 1.0);
    EXPECT_DOUBLE_EQ(GetBounceValue(1, 0.0, false, 0.01), 0.0);
    EXPECT_DOUBLE_EQ(GetBounceValue(1, 0.25, false, 0.01), 0.75);
    EXPECT_DOUBLE_EQ(GetBounceInValue(1, 0.5, false, 0.01), 0.25);
    // Two bounces: widths 2/3 and 1/3; the second peaks at e^-1.
    EXPECT_NEAR(GetBounceValue(2, 2.0 / 3.0, false, 0.01), 0.0, 1e-7);
    EXPECT_NEAR(GetBounceValue(2, 2.0 / 3.0 + 1.0 / 6.0, false, 0.01), std::exp(-1.0), 1e-9);
}

// The last value matters as much as the shape, because a motion may end away from its target. An
// odd count of 3 leaves the sine at 1 and an even count of 2 brings it back to 0, while the spring
// with 0.7 ends near 0.702.
TEST(EaseFormulas, SpringAndWaves)
{
    EXPECT_NEAR(GetDampedSineValue(5, 1.0, 0.7), 0.7 + 0.3 * std::exp(-5.0), 1e-6);
    EXPECT_NEAR(GetSineValue(3, 1.0), 1.0, 1e-6);
    EXPECT_NEAR(GetSineValue(2, 1.0), 0.0, 1e-6);
    EXPECT_EQ(GetSquareWaveValue(3, 1.0), 1.0);
    EXPECT_EQ(GetSquareWaveValue(3, 0.1), 0.0);
    EXPECT_EQ(GetPseudoRandomSquareWaveValue(3, 1.0), 0.0);
    // The pseudo-random wave must repeat: the same count and time give this same number on each
    // run, so a change to its generator shows up here.
    EXPECT_NEAR(GetPseudoRandomSquareWaveValue(3, 0.5), 0.316643317, 1e-12);
    // With a count of 2 one tooth takes half the time, so 0.25 and 0.75 both lie in the middle of
    // a tooth and give the same value.
    EXPECT_NEAR(GetSawtoothWaveValue(2, 0.25), 0.5, 1e-12);
    EXPECT_NEAR(GetSawtoothWaveValue(2, 0.75), 0.5, 1e-12);
    EXPECT_NEAR(GetDampedWaveValue(3, 0.0), 0.0, 1e-6);
    EXPECT_NEAR(GetDampedWaveValue(3, 1.0), 0.5, 1e-6);
}

// The eased span runs to the start of the last frame, 10000 ticks, and not to 11000. So 5000 is t
// = 0.5, strength 50 turns it into 0.625, and the answer is 6250. Dividing by the full duration
// would give another result.
TEST(TimeMap, QuadraticStrength50Over11Frames)
{
    TimeMap map;
    map.SetType(TimeMap::kEaseQuadratic);
    EXPECT_EQ(map.GetStrength(), 50);
    CRationalTime out;
    ASSERT_TRUE(map.GetPropertyTime(EaseTicks(5000), EaseTicks(11000), out));
    EXPECT_EQ(out, EaseTicks(6250));
}

// A linear map and an ease of strength 0 both hand the time back unchanged. The quadratic map also
// shows how times outside the eased span are treated.
TEST(TimeMap, PassThroughAndEnds)
{
    TimeMap linear;
    CRationalTime out;
    EXPECT_TRUE(linear.GetPropertyTime(EaseTicks(1234), EaseTicks(11000), out));
    EXPECT_EQ(out, EaseTicks(1234));
    TimeMap zero;
    zero.SetType(TimeMap::kEaseCubic);
    zero.SetStrength(0);
    EXPECT_TRUE(zero.GetPropertyTime(EaseTicks(1234), EaseTicks(11000), out));
    EXPECT_EQ(out, EaseTicks(1234));

    TimeMap quad;
    quad.SetType(TimeMap::kEaseQuadratic);
    // At or after the duration: like time 0; between the last frame and the end:
    // like the last frame.
    EXPECT_TRUE(quad.GetPropertyTime(EaseTicks(11000), EaseTicks(11000), out));
    EXPECT_EQ(out, EaseTicks(0));
    EXPECT_TRUE(quad.GetPropertyTime(EaseTicks(10500), EaseTicks(11000), out));
    EXPECT_EQ(out, EaseTicks(10000));
    // A one-frame motion maps every time to 0.
    EXPECT_TRUE(quad.GetPropertyTime(EaseTicks(500), EaseTicks(1000), out));
    EXPECT_EQ(out, EaseTicks(0));
}

// Setting a new type installs that type's default strength and range; bounce starts at 4.
// SetStrength then holds values to the range, so 1 becomes 2 for the square wave.
TEST(TimeMap, TypeChangesInstallRanges)
{
    TimeMap map;
    map.SetType(TimeMap::kEaseBounce);
    EXPECT_EQ(map.GetStrength(), 4);
    map.SetStrength(7);
    map.SetType(TimeMap::kEaseBounce); // same kind: strength survives
    EXPECT_EQ(map.GetStrength(), 7);
    map.SetType(TimeMap::kEaseSquareWave);
    map.SetStrength(1);
    EXPECT_EQ(map.GetStrength(), 2);
    // Going to custom leaves the old strength of 2 standing. The next SetStrength applies the
    // custom range, which turns 40 into 0.
    map.SetType(TimeMap::kEaseCustom);
    EXPECT_EQ(map.GetStrength(), 2);
    map.SetStrength(40);
    EXPECT_EQ(map.GetStrength(), 0);
    EXPECT_TRUE(map.IsCustom());
    EXPECT_FALSE(map.IsSimpleType());
}

// The kept last answer against working it out every time: every ease, both
// signs of strength, questions asked twice, alternated, with other scales and
// durations, and ease, strength or curve changed between two equal questions.
TEST(TimeMap, KeptAnswersEqualWorkingThemOut)
{
    const TimeMap::TimeMapEaseTypes types[] = {
        TimeMap::kEaseLinear, TimeMap::kEaseQuadratic, TimeMap::kEaseCubic, TimeMap::kEaseQuartic,
        TimeMap::kEaseQuintic, TimeMap::kEaseDualQuadratic, TimeMap::kEaseDualCubic, TimeMap::kEaseDualQuartic,
        TimeMap::kEaseDualQuintic, TimeMap::kEaseBounce, TimeMap::kEaseBounceIn, TimeMap::kEaseSpring,
        TimeMap::kEaseSineWave, TimeMap::kEaseSawtoothWave, TimeMap::kEaseSquareWave,
        TimeMap::kEaseRandomSquareWave, TimeMap::kEaseDampedWave};
    const CRationalTime durations[] = {EaseTicks(11000), EaseTicks(250000), CRationalTime(7000, 30000),
                                       CRationalTime(1000, 24000)};
    const EasePoint curve[] = {{0, 0}, {0.3, 0.7}, {1, 1}};
    // Asks the keeping and the non-keeping method the same question. The two outputs start with
    // different values, so a call that left its output unwritten would fail the comparison instead
    // of passing by accident.
    auto same = [](const TimeMap& map, CRationalTime time, CRationalTime duration) {
        CRationalTime kept(-1, 1), worked(-2, 1);
        const bool a = map.GetPropertyTime(time, duration, kept);
        const bool b = map.ComputePropertyTime(time, duration, worked);
        EXPECT_EQ(a, b);
        EXPECT_EQ(kept, worked) << kept.GetValue() << "/" << kept.GetScale() << " against " << worked.GetValue()
                                << "/" << worked.GetScale();
    };
    for (const auto type : types) {
        for (const int strength : {100, -100, 37, 3, -7, 0}) {
            SCOPED_TRACE(testing::Message() << "ease " << type << " strength " << strength);
            TimeMap map;
            map.SetType(type);
            map.SetStrength(strength);
            for (const CRationalTime& duration : durations) {
                const std::int64_t end = duration.GetValue();
                // Starts before time zero and runs past the end in quarter frames, so negative
                // times, times between frames and times after the duration are covered as well as
                // frame starts.
                for (std::int64_t ticks = -500; ticks <= end + 1500; ticks += 250) {
                    const CRationalTime t(ticks, duration.GetScale());
                    same(map, t, duration);
                    same(map, t, duration);   // asked again: the kept answer
                    same(map, CRationalTime(ticks * 2, duration.GetScale() * 2), duration);   // the same instant
                    same(map, t, EaseTicks(end + 3000));   // another duration
                    same(map, t, duration);
                }
            }
            // Changed between two equal questions.
            same(map, EaseTicks(4000), EaseTicks(11000));
            // The new strength must differ from the one in force, or a stale kept answer could
            // still be right. That is why 100 goes to 50 here, and why the type below switches to
            // quartic when it was already cubic.
            map.SetStrength(strength == 100 ? 50 : 100);
            same(map, EaseTicks(4000), EaseTicks(11000));
            map.SetType(type == TimeMap::kEaseCubic ? TimeMap::kEaseQuartic : TimeMap::kEaseCubic);
            map.SetStrength(60);
            same(map, EaseTicks(4000), EaseTicks(11000));
            map.SetCustomCurveFromLinearPoints(curve, 3);
            same(map, EaseTicks(4000), EaseTicks(11000));
            TimeMap copy = map;   // a copy answers for its own ease
            copy.SetType(TimeMap::kEaseDualCubic);
            copy.SetStrength(80);
            same(copy, EaseTicks(4000), EaseTicks(11000));
            same(map, EaseTicks(4000), EaseTicks(11000));
        }
    }
}

// One point can't describe a curve, so the map falls back to a linear type. With three points the
// ease is straight between neighbours: 0.25 is halfway to the anchor at 0.5, so it gives half of
// 0.8. The anchor itself is met exactly, values between only to 1e-5.
TEST(TimeMap, LinearPointsMakeAPolylineEase)
{
    TimeMap map;
    const EasePoint single[] = {{0.5, 0.5}};
    map.SetCustomCurveFromLinearPoints(single, 1);
    EXPECT_EQ(map.GetType(), TimeMap::kEaseLinear);
    const EasePoint points[] = {{0, 0}, {0.5, 0.8}, {1, 1}};
    map.SetCustomCurveFromLinearPoints(points, 3);
    ASSERT_TRUE(map.IsCustom());
    double y = 0;
    ASSERT_TRUE(map.GetCustomCurve().GetValue(0.25, y));
    EXPECT_NEAR(y, 0.4, 1e-5);
    ASSERT_TRUE(map.GetCustomCurve().GetValue(0.5, y));
    EXPECT_DOUBLE_EQ(y, 0.8);
}

// A fresh curve has two points and returns its input. Outside 0..1 GetValue fails and leaves the
// output alone, which the -1 shows.
TEST(CustomEaseCurve, DefaultIsTheDiagonal)
{
    CustomEaseCurve curve;
    double y = -1;
    ASSERT_TRUE(curve.GetValue(0.5, y));
    EXPECT_NEAR(y, 0.5, 1e-5);
    y = -1;
    EXPECT_FALSE(curve.GetValue(1.5, y));
    EXPECT_EQ(y, -1);
}

// The flat list holds anchor, next handle, previous handle, anchor and so on, so n anchors need 3n
// - 2 entries: 4 for two anchors, 7 for three. Five fits no n; the call is refused and the curve
// keeps the points it had.
TEST(CustomEaseCurve, SetCurveCounts)
{
    CustomEaseCurve curve;
    const EasePoint five[5] = {};
    EXPECT_FALSE(curve.SetCurve(five, 5));
    EXPECT_EQ(curve.points.size(), 2u);
    const EasePoint four[4] = {{0, 0}, {0.3, 0.1}, {0.7, 0.9}, {1, 1}};
    ASSERT_TRUE(curve.SetCurve(four, 4));
    ASSERT_EQ(curve.points.size(), 2u);
    EXPECT_EQ(curve.points[0].next.x, 0.3);
    EXPECT_EQ(curve.points[1].previous.x, 0.7);
}

// The anchor's y of -0.2 is raised to 0 and both handles move by the same 0.2, which keeps the
// shape around the point. The handles themselves aren't held to the square: the previous one ends
// at -0.1. The new point lands between the two end points by its x.
TEST(CustomEaseCurve, AddPointMovesIntoTheUnitSquare)
{
    CustomEaseCurve curve;
    CubicBezierEasePoint p;
    p.anchor = {0.3, -0.2};
    p.previous = {0.2, -0.3};
    p.next = {0.4, 0.1};
    curve.AddPoint(p);
    ASSERT_EQ(curve.points.size(), 3u);
    const CubicBezierEasePoint& stored = curve.points[1];
    EXPECT_DOUBLE_EQ(stored.anchor.y, 0.0);
    EXPECT_NEAR(stored.previous.y, -0.1, 1e-12);
    EXPECT_NEAR(stored.next.y, 0.3, 1e-12);
}

// Ten entries make four anchors. After snapping, the two that share a frame leave one point behind
// and the ends stay at exactly 0 and 1. Which of the heights 0.3 and 0.5 survives isn't checked.
TEST(CustomEaseCurve, SnappingMergesAnchorsOnOneFrame)
{
    CustomEaseCurve curve;
    const EasePoint points[] = {{0, 0}, {0, 0}, {0.32, 0.3}, {0.32, 0.3}, {0.32, 0.3},
                                {0.34, 0.5}, {0.34, 0.5}, {0.34, 0.5}, {1, 1}, {1, 1}};
    ASSERT_TRUE(curve.SetCurve(points, 10));
    ASSERT_EQ(curve.points.size(), 4u);
    // 11 frames: the span is 10 frames, so 0.32 and 0.34 both snap to frame 3 (0.3).
    curve.SnapPointsToFrameBoundaries(EaseTicks(11000));
    ASSERT_EQ(curve.points.size(), 3u);
    EXPECT_NEAR(curve.points[1].anchor.x, 0.3, 1e-9);
    EXPECT_EQ(curve.points.front().anchor.x, 0.0);
    EXPECT_EQ(curve.points.back().anchor.x, 1.0);
}

#include "AnimationCore/src/xml/XercesXmlReaderWrapper.h"

namespace {

// Parses the text and lets the map read itself from the root node. The buffer size is given in
// UTF-16 units, not bytes. The checks are EXPECT because ASSERT can't be used in a function that
// returns a value.
bool ReadTimeMap(const UTF16String& text, TimeMap& map)
{
    AnimationCore::XML::CAnimCoreXmlReader reader;
    EXPECT_TRUE(reader.Initialize(false));
    EXPECT_TRUE(reader.LoadXmlBuffer(text.data(), text.size()));
    return map.ReadXml(*reader.GetRootNode(), 1);
}

} // namespace

// Points arrive in the order 1, 0, 0.5 and must be stored by rising x. Reading keeps strength 5,
// although SetStrength on a custom map would have turned it into 0.
TEST(TimeMapXml, CustomPointsAreSortedAndStrengthIsTakenAsWritten)
{
    TimeMap map;
    ASSERT_TRUE(ReadTimeMap(u"<TimeMap type=\"Custom\" strength=\"5\">"
                            u"<CustomTimeMapPoint previous=\"0.9,1\" anchor=\"1,1\" next=\"1,1\"/>"
                            u"<CustomTimeMapPoint previous=\"0,0\" anchor=\"0,0\" next=\"0.2,0.2\"/>"
                            u"<CustomTimeMapPoint previous=\"0.4,0.5\" anchor=\"0.5,1.5\" next=\"0.6,1.7\"/>"
                            u"</TimeMap>",
                            map));
    EXPECT_TRUE(map.IsCustom());
    EXPECT_EQ(map.GetStrength(), 5);
    const auto& points = map.GetCustomCurve().points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].anchor.x, 0.0);
    EXPECT_EQ(points[1].anchor.x, 0.5);
    EXPECT_EQ(points[1].anchor.y, 1.0); // moved down into the square with its handles
    EXPECT_NEAR(points[1].next.y, 1.2, 1e-12);
    EXPECT_EQ(points[2].anchor.x, 1.0);

    TimeMap none;
    none.SetCustomCurveFromLinearPoints(std::vector<EasePoint>{{0, 0}, {0.5, 0.9}, {1, 1}}.data(), 3);
    // A custom map without points is a failed read, and the curve set before stays in place with
    // its three points.
    EXPECT_FALSE(ReadTimeMap(u"<TimeMap type=\"Custom\" strength=\"0\"/>", none));
    EXPECT_EQ(none.GetCustomCurve().points.size(), 3u);

    TimeMap strong;
    ASSERT_TRUE(ReadTimeMap(u"<TimeMap type=\"SquareWave\" strength=\"500\"/>", strong));
    // Reading takes 500 as written; only the later SetStrength holds the value to the upper limit
    // of 100.
    EXPECT_EQ(strong.GetStrength(), 500);
    strong.SetStrength(400);
    EXPECT_EQ(strong.GetStrength(), 100);
    TimeMap unknown;
    ASSERT_TRUE(ReadTimeMap(u"<TimeMap type=\"Wobble\" strength=\"20\"/>", unknown));
    // An unknown type name isn't an error: the read succeeds and yields the quadratic ease.
    EXPECT_EQ(unknown.GetType(), TimeMap::kEaseQuadratic);
}

// Reading doesn't limit the strength, so evaluation has to. The largest int must give the same
// answer as 100 bounces, which keeps the work per call bounded. The answer also stays within
// 0..10000, up to the start of the last frame.
TEST(TimeMapXml, AHostileBounceStrengthStaysCheap)
{
    TimeMap map;
    ASSERT_TRUE(ReadTimeMap(u"<TimeMap type=\"Bounce\" strength=\"2147483647\"/>", map));
    CRationalTime out;
    ASSERT_TRUE(map.GetPropertyTime(EaseTicks(5000), EaseTicks(11000), out));
    EXPECT_GE(out.GetValue(), 0);
    EXPECT_LE(out.GetValue(), 10000);
    TimeMap reference;
    reference.SetType(TimeMap::kEaseBounce);
    reference.SetStrength(100);
    CRationalTime expected;
    reference.GetPropertyTime(EaseTicks(5000), EaseTicks(11000), expected);
    EXPECT_EQ(out, expected);
}
