/*
 * Exercises keyframed, constant and cubic Bezier properties: how they store values, read them at a
 * time, clamp them to a range and edit their keyframes. Most tests build a Fixture, which owns a
 * 24 fps motion and points to one property inside it, then write through the property and read
 * back values or keyframes. A reading can first pass its time through a time map of the motion,
 * and the last flag of the reading calls asks for raw time instead. The closing tests compare the
 * quick Bezier reading with the full evaluation, bit for bit, before and after edits.
 */
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "support/TestMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>
#include <memory>

using namespace AnimationCore;
using namespace AnimationCore::Properties;
using AnimationCore::DataTypes::BasicRGBAColor;
using AnimationCore::DataTypes::CubicBezierPoint;
using AnimationCore::Utilities::CRationalTime;

namespace {

// Ticks per second. At 1000 ticks to a frame this makes 24 frames a second, and it leaves room for
// times between frames, such as tick 4500 in the middle of frame 4.
constexpr std::uint64_t kPropScale = 24000;

CRationalTime PropFrame(std::int64_t frame)
{
    return CRationalTime(frame * 1000, kPropScale);
}

// A motion at 24 fps of the given frames holding one property of kind P.
template <class P>
struct Fixture {
    // The type name is asked of a throwaway P, so P needs a default constructor. The cast gives
    // null if the group built another class under that name. EXPECT_TRUE is used because the fatal
    // ASSERT forms do not compile in a constructor.
    explicit Fixture(std::int64_t frames = 31)
    {
        motion.SetTimeScale(kPropScale);
        motion.SetDuration(PropFrame(frames), false);
        auto* group = motion.GetHeadContainer().AddPropertyContainer(u"group");
        const UTF16String type = [] {
            UTF16String t;
            P().GetPropertyTypeString(t);
            return t;
        }();
        EXPECT_TRUE(group->AddProperty(u"p", type));
        property = dynamic_cast<P*>(group->GetProperty(u"p"));
    }
    Testing::TestMotion motion;
    // Borrowed from the group inside motion, so it must not be used once the fixture is gone.
    P* property = nullptr;
};

BasicRGBAColor Gray(int v)
{
    BasicRGBAColor c;
    // Each channel is cast to eight bits, so v has to lie between 0 and 255; 256 would wrap to 0.
    // Alpha is fixed at 255 so that comparisons turn on the gray alone.
    c.SetColor(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), 255);
    return c;
}

// A Bezier property reading 0 at frame 0 and 100 at frame 10 with handles in.
Fixture<CubicBezierProperty>* Linear0To100(Fixture<CubicBezierProperty>& f)
{
    // Reset leaves one keyframe at frame 0 with the value given, so the keyframe added below gets
    // index 1.
    f.property->Reset(0.0);
    CubicBezierPoint p;
    // Times inside a point are offsets from its keyframe, whose own time is passed to AddKeyframe.
    // Zero offsets with values equal to the anchor's mean that both handles are in, which makes
    // the segment a straight line.
    p.previous.time = p.anchor.time = p.next.time = CRationalTime(0, kPropScale);
    p.previous.value = p.anchor.value = p.next.value = 100.0;
    EXPECT_TRUE(f.property->AddKeyframe(PropFrame(10), p));
    return &f;
}

double ValueAt(const CubicBezierProperty& p, CRationalTime t)
{
    // NaN compares unequal to every number, so a reading that fails without writing v cannot pass
    // a later comparison by chance.
    double v = std::nan("");
    EXPECT_TRUE(p.GetSimpleValueAtTime(t, v, false)) << t.GetValue();
    return v;
}

} // namespace

TEST(PropertyBase, NewPropertyDefaults)
{
    KeyframedDoubleProperty p;
    // An index of -1 stands for no time map, which is why frame 3 comes back unchanged below.
    EXPECT_EQ(p.GetTimeMapIndex(), -1);
    EXPECT_TRUE(p.GetIsVisible());
    EXPECT_TRUE(p.GetIsEnabled());
    EXPECT_FALSE(p.GetIsReadOnly());
    EXPECT_FALSE(p.GetIsUserProperty());
    CRationalTime out;
    p.GetTimeAsAffectedByTimeMap(PropFrame(3), out);
    EXPECT_EQ(out, PropFrame(3));
    p.SetCorePointer(nullptr);
    EXPECT_EQ(p.GetCorePtr(), nullptr);
    p.SetId(u"Motion_X");
    // Ids match whole and with regard to case: neither another spelling of the letters nor a
    // leading part is enough.
    EXPECT_TRUE(p.MatchesId(u"Motion_X"));
    EXPECT_FALSE(p.MatchesId(u"motion_x"));
    EXPECT_FALSE(p.MatchesId(u"Motion"));
    // The string starts out filled to show that the type name replaces its content and is not
    // appended to it.
    UTF16String type = u"something long";
    p.GetPropertyTypeString(type);
    EXPECT_EQ(type, u"Keyframed_Double");
}

TEST(KeyframedProperty, NumbersHoldTheirValuesUntilTheNextKeyframe)
{
    Fixture<KeyframedDoubleProperty> f;
    ASSERT_TRUE(f.property->SetValueAtTime(PropFrame(0), 1.0, false));
    ASSERT_TRUE(f.property->SetValueAtTime(PropFrame(10), 3.0, false));
    double v = 0;
    // Frame 5 reads 1.0 and not the midpoint 2.0, as doubles step from keyframe to keyframe by
    // default. After the last keyframe its value holds on.
    EXPECT_TRUE(f.property->GetValueAtTime(PropFrame(5), v, false));
    EXPECT_EQ(v, 1.0);
    EXPECT_TRUE(f.property->GetValueAtTime(PropFrame(20), v, false));
    EXPECT_EQ(v, 3.0);

    // A new property has no keyframe at frame 0, so nothing answers for frame 2 when the first
    // keyframe is at 5. Allowing tweening does not change that.
    for (bool tweenable : {false, true}) {
        Fixture<KeyframedDoubleProperty> g;
        g.property->SetIsTweenable(tweenable);
        g.property->SetValueAtTime(PropFrame(5), 2.0, false);
        EXPECT_FALSE(g.property->GetValueAtTime(PropFrame(2), v, false)) << tweenable;
    }
}

TEST(KeyframedProperty, ColoursInterpolate)
{
    Fixture<BasicColorProperty> f;
    BasicRGBAColor c;
    EXPECT_FALSE(f.property->GetValueAtTime(PropFrame(5), c, false));
    f.property->SetValueAtTime(PropFrame(0), Gray(0), false);
    f.property->SetValueAtTime(PropFrame(10), Gray(200), false);
    struct Case {
        std::int64_t frame;
        int gray;
    } cases[] = {{0, 0}, {5, 100}, {10, 200}, {15, 200}};
    // Halfway between 0 and 200 each channel reads 100. Frame 15 lies past the last keyframe and
    // keeps its 200.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frame);
        ASSERT_TRUE(f.property->GetValueAtTime(PropFrame(k.frame), c, false));
        EXPECT_EQ(c, Gray(k.gray));
    }
    // Exactly at a keyframe the family answers the keyframe; the kind itself refuses.
    Keyframe::TypedKeyframe<BasicRGBAColor> a(Gray(0), PropFrame(0)), b(Gray(200), PropFrame(10));
    // InterpolateValue works between two keyframes and declines the end time itself. Callers have
    // to deal with a time that falls on a keyframe before they ask it.
    EXPECT_FALSE(f.property->InterpolateValue(a, b, PropFrame(10), c));
}

TEST(KeyframedProperty, EaseAndRawTime)
{
    Fixture<BasicColorProperty> f(11);
    f.property->SetValueAtTime(PropFrame(0), Gray(0), false);
    f.property->SetValueAtTime(PropFrame(10), Gray(100), false);
    unsigned int index = 0;
    ASSERT_TRUE(f.motion.AddSimpleTimeMap(Core::kSimpleEaseQuadratic, true, 0, index));
    f.property->SetTimeMapIndex(static_cast<int>(index));
    BasicRGBAColor c;
    ASSERT_TRUE(f.property->GetValueAtTime(PropFrame(5), c, false));
    // Eased time 6250 of 10000 gives 62.5, which the eight-bit channel holds as 62.
    EXPECT_EQ(c, Gray(62)); // tick 5000 reads at 6250
    // Raw time skips the map, so the same frame gives the plain midpoint. Telling the property to
    // ignore its map has the same effect on an ordinary reading.
    ASSERT_TRUE(f.property->GetValueAtTime(PropFrame(5), c, true));
    EXPECT_EQ(c, Gray(50));
    f.property->SetIgnoreTimeMap(true);
    ASSERT_TRUE(f.property->GetValueAtTime(PropFrame(5), c, false));
    EXPECT_EQ(c, Gray(50));
}

TEST(KeyframedProperty, SettingValues)
{
    Fixture<KeyframedIntProperty> f;
    f.property->SetValidMaxValue(100);
    // A value above the limit is stored at the limit and the call still succeeds: 250 becomes 100.
    ASSERT_TRUE(f.property->SetValueAtTime(PropFrame(0), 250, false));
    int v = 0;
    f.property->GetValueAtTime(PropFrame(0), v, false);
    EXPECT_EQ(v, 100);

    const std::uint64_t stamp = f.motion.GetChangeStamp();
    EXPECT_TRUE(f.property->SetValueAtTime(PropFrame(0), 100, true)); // unchanged: nothing written
    EXPECT_GT(f.motion.GetChangeStamp(), stamp);              // but marked
    EXPECT_EQ(f.property->GetTotalKeyframes(), 1u);

    // A read-only property refuses before it marks the motion as changed, so the stamp must stay
    // equal. This differs from the unchanged write above, which succeeds and does move the stamp.
    f.property->SetIsReadOnly(true);
    const std::uint64_t before = f.motion.GetChangeStamp();
    EXPECT_FALSE(f.property->SetValueAtTime(PropFrame(3), 5, false));
    EXPECT_EQ(f.motion.GetChangeStamp(), before);
}

TEST(KeyframedProperty, InsertingAndRemovingKeyframes)
{
    Fixture<KeyframedIntProperty> f;
    f.property->SetValueAtTime(PropFrame(0), 7, false);
    // A tick holds one keyframe at most, so inserting on an existing one fails. On a free tick the
    // new keyframe takes the value read there, here the 7 held since frame 0.
    EXPECT_FALSE(f.property->InsertKeyframe(PropFrame(0)));
    EXPECT_TRUE(f.property->InsertKeyframe(PropFrame(4)));
    int v = 0;
    f.property->GetValueAtTime(PropFrame(4), v, false);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(f.property->GetTotalKeyframes(), 2u);

    // Tick 4500 still belongs to frame 4, so frame 4 now has two keyframes, at 4000 and 4500. The
    // whole-frame removal has to take both, which brings the count from three to one.
    f.property->SetValueAtTime(CRationalTime(4500, kPropScale), 8, false);
    // The whole-frame form removes frame 4's ticks, keeps time zero and answers false.
    EXPECT_FALSE(f.property->RemoveKeyframeAtTime(PropFrame(4), true));
    EXPECT_EQ(f.property->GetTotalKeyframes(), 1u);
    EXPECT_FALSE(f.property->RemoveKeyframeAtTime(PropFrame(0), true));
    EXPECT_EQ(f.property->GetTotalKeyframes(), 1u);
    f.property->InsertKeyframe(PropFrame(9));
    // The exact form reports whether it removed something: true the first time, false once the
    // keyframe is gone.
    EXPECT_TRUE(f.property->RemoveKeyframeAtTime(PropFrame(9), false));
    EXPECT_FALSE(f.property->RemoveKeyframeAtTime(PropFrame(9), false));
}

TEST(KeyframedProperty, OffsettingAndScalingTimes)
{
    auto frames = [](const KeyframedIntProperty& p) {
        std::vector<std::int64_t> out;
        for (unsigned int i = 0; i < p.GetTotalKeyframes(); ++i) {
            CRationalTime t;
            p.GetKeyframeTime(i, t);
            // Whole division drops any part of a frame, so the comparisons below see which frame a
            // keyframe lies in and not its exact tick.
            out.push_back(t.GetValue() / 1000);
        }
        return out;
    };
    // Keyframes from the given frame on move, earlier ones stay. With 0, 1, 2 moved by 2 from
    // frame 1, frames 1 and 2 become 3 and 4. In the second case 3 moves to 2, the place that
    // another keyframe leaves in the same call.
    struct Case {
        std::vector<std::int64_t> before;
        std::int64_t from, offset;
        std::vector<std::int64_t> after;
    } cases[] = {{{0, 1, 2}, 1, 2, {0, 3, 4}}, {{0, 2, 3}, 2, -1, {0, 1, 2}}};
    for (const Case& c : cases) {
        Fixture<KeyframedIntProperty> f;
        for (std::int64_t fr : c.before)
            f.property->SetValueAtTime(PropFrame(fr), static_cast<int>(fr), false);
        EXPECT_TRUE(f.property->OffsetKeyframeTimes(PropFrame(c.from), PropFrame(c.offset)));
        EXPECT_EQ(frames(*f.property), c.after);
    }
    Fixture<KeyframedIntProperty> f;
    for (std::int64_t fr : {0, 1, 2})
        f.property->SetValueAtTime(PropFrame(fr), 0, false);
    // The call answers true here, and the three keyframes stay in frames 0, 1 and 2, each in a
    // frame of its own.
    EXPECT_TRUE(f.property->ScaleKeyframeTimes(CRationalTime(12000, kPropScale)));
    EXPECT_EQ(frames(*f.property), (std::vector<std::int64_t>{0, 1, 2}));
}

TEST(KeyframedProperty, TrimmingIgnoresReadOnly)
{
    Fixture<KeyframedIntProperty> f;
    for (std::int64_t fr : {0, 5, 9})
        f.property->SetValueAtTime(PropFrame(fr), 1, false);
    f.property->SetIsReadOnly(true);
    // Trimming goes ahead on a read-only property, unlike setting a value. The keyframe exactly at
    // the given time stays: of 0, 5 and 9, the one at 9 goes.
    EXPECT_TRUE(f.property->TrimKeyframesAfterTime(PropFrame(5)));
    EXPECT_EQ(f.property->GetTotalKeyframes(), 2u);
}

TEST(KeyframedProperty, Sampling)
{
    Fixture<KeyframedBoolProperty> f(101);
    f.property->SetValueAtTime(PropFrame(0), true, false);
    f.property->SetValueAtTime(PropFrame(2), false, false);
    UTF16String text = u"x:";
    // The text is appended to what the string holds. Sampling stops once it reaches the last
    // keyframe, as nothing changes after it: frames 0, 1 and 2 give 1,1,0 although the range runs
    // to 100.
    EXPECT_TRUE(f.property->GetValues(PropFrame(0), PropFrame(100), PropFrame(1), text));
    EXPECT_EQ(text, u"x:1,1,0");

    Fixture<KeyframedIntProperty> g(101);
    g.property->SetValueAtTime(PropFrame(0), 1, false);
    g.property->SetValueAtTime(PropFrame(10), 2, false);
    std::vector<int> values;
    EXPECT_TRUE(g.property->GetValues(PropFrame(0), PropFrame(100), PropFrame(1), values));
    EXPECT_EQ(values.size(), 11u);
    // With the last keyframe at frame 10 the first call gave 11 samples. Once a time map index is
    // set, the early stop no longer applies and all 101 frames are read. The vector is replaced on
    // each call, or it would now hold 112.
    g.property->SetTimeMapIndex(0);
    EXPECT_TRUE(g.property->GetValues(PropFrame(0), PropFrame(100), PropFrame(1), values));
    EXPECT_EQ(values.size(), 101u);
    // A step that is not positive samples nothing instead of looping forever.
    EXPECT_FALSE(g.property->GetValues(PropFrame(0), PropFrame(100), PropFrame(0), values));
}

TEST(KeyframedProperty, AppendingNeedsAMotionAndTheSameKind)
{
    KeyframedIntProperty loose;
    KeyframedIntProperty other;
    // The first call has two properties of the same kind but no motion, the second has a motion
    // but a source of another kind. Either shortfall makes appending fail.
    EXPECT_FALSE(loose.AppendKeyframes(&other, PropFrame(10)));
    Fixture<KeyframedIntProperty> f;
    KeyframedDoubleProperty wrongKind;
    EXPECT_FALSE(f.property->AppendKeyframes(&wrongKind, PropFrame(10)));
}

TEST(ConstantProperty, ClampingOnSetAndRead)
{
    Fixture<ConstantUIntProperty> f;
    f.property->SetValidMinValue(1);
    f.property->SetValidMaxValue(100);
    unsigned int v = 0;
    f.property->SetValue(0);
    EXPECT_TRUE(f.property->GetValue(v));
    EXPECT_EQ(v, 1u);
    f.property->SetValue(500);
    f.property->GetValue(v);
    EXPECT_EQ(v, 100u);

    // This property has a lower limit but no upper one set, and the largest 32-bit unsigned value
    // must come through whole. Clamping by way of a signed int would spoil it.
    Fixture<ConstantUIntProperty> big;
    big.property->SetValidMinValue(10);
    big.property->SetValue(4294967295u);
    big.property->GetValue(v);
    EXPECT_EQ(v, 4294967295u);

    // With the limits crossed the upper one wins: 7 is raised to 10 by the lower limit and then
    // cut to 5 by the upper, so the order of the two steps matters.
    Fixture<ConstantIntProperty> crossed;
    crossed.property->SetValidMinValue(10);
    crossed.property->SetValidMaxValue(5);
    crossed.property->SetValue(7);
    int i = 0;
    crossed.property->GetValue(i);
    EXPECT_EQ(i, 5);

    Fixture<ConstantDoubleProperty> d;
    // The value is stored before the limit exists, so the limit acts on reading: 10 comes out
    // while 50 stays stored. Reset stores its value without clamping, hence 500.
    d.property->SetValue(50.0);
    d.property->SetValidMaxValue(10.0);
    double dv = 0;
    d.property->GetValue(dv);
    EXPECT_EQ(dv, 10.0);
    EXPECT_EQ(d.property->StoredValue(), 50.0);
    d.property->Reset(500.0);
    EXPECT_EQ(d.property->StoredValue(), 500.0);
    d.property->SetValidMinValue(0.0);
    // NaN is neither below nor above a limit, so it passes through the clamp and reads back as
    // NaN.
    d.property->SetValue(std::nan(""));
    d.property->GetValue(dv);
    EXPECT_TRUE(std::isnan(dv));
}

TEST(ConstantProperty, HasNoKeyframes)
{
    ConstantBoolProperty p;
    EXPECT_FALSE(p.InsertKeyframe(PropFrame(0)));
    EXPECT_FALSE(p.RemoveKeyframeAtTime(PropFrame(0), false));
    EXPECT_FALSE(p.KeyframeExistsAtTime(PropFrame(0), false));
    EXPECT_EQ(p.GetTotalKeyframes(), 0u);
    // Reversing and changing the time scale have nothing to work on, and that counts as success,
    // whereas inserting and removing fail.
    EXPECT_TRUE(p.ReverseKeyframes());
    EXPECT_TRUE(p.ChangeTimeScale(24000));
    p.Reset(true); // no motion: nothing happens
    // Starting from true shows that GetValue wrote the default false, and that the Reset above did
    // not take effect.
    bool v = true;
    p.GetValue(v);
    EXPECT_FALSE(v);
    p.SetIsReadOnly(true);
    EXPECT_FALSE(p.SetValue(true));
}

TEST(ConstantVersusKeyframed, SameValueOverTime)
{
    // A constant and a single keyframe at frame 0 must give the same number at the start, in
    // between and at the last frame, 30 of 31. They differ in their keyframe counts, 0 against 1.
    Fixture<ConstantDoubleProperty> constant;
    Fixture<KeyframedDoubleProperty> keyframed;
    constant.property->SetValue(4.0);
    keyframed.property->SetValueAtTime(PropFrame(0), 4.0, false);
    for (std::int64_t frame : {0, 7, 30}) {
        double a = 0, b = 0;
        constant.property->GetValue(a);
        ASSERT_TRUE(keyframed.property->GetValueAtTime(PropFrame(frame), b, false));
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(constant.property->GetTotalKeyframes(), 0u);
    EXPECT_EQ(keyframed.property->GetTotalKeyframes(), 1u);
    EXPECT_TRUE(keyframed.property->IsSingleValue());
}

// ---------------------------------------------------------------- cubic Bezier

TEST(CubicBezierProperty, StraightSegmentEndsAndMidpoint)
{
    Fixture<CubicBezierProperty> f;
    Linear0To100(f);
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(0)), 0.0);
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(5)), 50.0);
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(10)), 100.0);
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(20)), 100.0);
    double v = 0;
    // Before the first keyframe there is no value to give, while after the last one its value
    // holds, as at frame 20 above.
    EXPECT_FALSE(f.property->GetSimpleValueAtTime(CRationalTime(-1000, kPropScale), v, false));
    double first = 0, last = 0;
    EXPECT_TRUE(f.property->IsSimpleLinear(first, last));
    EXPECT_EQ(last, 100.0);
}

TEST(CubicBezierProperty, CurvedSegmentOnTheStraightLine)
{
    Fixture<CubicBezierProperty> f;
    f.property->Reset(0.0);
    CubicBezierPoint* p0 = &f.property->GetKeyframePtr(0)->Value();
    // Handle times are offsets, but handle values are absolute. The control points are therefore
    // (0, 0), (10, 30), (20, 60) and (30, 90) in frames and values, all on the line of 3 per
    // frame. The curve has handles out, yet frame 15 must read 45.
    p0->next.time = CRationalTime(10000, kPropScale);
    p0->next.value = 30.0;
    CubicBezierPoint p;
    p.previous.time = CRationalTime(-10000, kPropScale);
    p.previous.value = 60.0;
    p.anchor.time = p.next.time = CRationalTime(0, kPropScale);
    p.anchor.value = p.next.value = 90.0;
    ASSERT_TRUE(f.property->AddKeyframe(PropFrame(30), p));
    for (std::int64_t frame : {3, 15, 22}) {
        SCOPED_TRACE(frame);
        EXPECT_NEAR(ValueAt(*f.property, PropFrame(frame)), 3.0 * frame, 1e-9);
    }
}

TEST(CubicBezierProperty, QuadraticEaseGolden)
{
    // 11 frames, 0 to 100 over frames 0..10, Quadratic strength 50: frame 5 reads
    // tick 6250, value 62.5.
    Fixture<CubicBezierProperty> f(11);
    Linear0To100(f);
    unsigned int index = 0;
    ASSERT_TRUE(f.motion.AddSimpleTimeMap(Core::kSimpleEaseQuadratic, true, 0, index));
    f.property->SetTimeMapIndex(static_cast<int>(index));
    CRationalTime mapped;
    f.property->GetTimeAsAffectedByTimeMap(PropFrame(5), mapped);
    // The time and the value are checked apart, so a failure shows whether the map or the curve is
    // at fault.
    EXPECT_EQ(mapped, CRationalTime(6250, kPropScale));
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(5)), 62.5);
}

TEST(CubicBezierProperty, SettingValuesKeepsTheCurve)
{
    Fixture<CubicBezierProperty> f;
    Linear0To100(f);
    // Writing between keyframes adds one at that frame. In a straight segment the new keyframe and
    // its neighbours must keep their handles in, so both halves stay straight.
    ASSERT_TRUE(f.property->SetSimpleValueAtTime(PropFrame(5), 80.0, false));
    ASSERT_EQ(f.property->GetTotalKeyframes(), 3u);
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(5)), 80.0);
    for (unsigned int i = 0; i < 3; ++i) {
        const auto* k = f.property->GetKeyframePtr(i);
        EXPECT_TRUE(k->PreviousHandleIsIn() && k->NextHandleIsIn()) << i;
    }
    // After the last keyframe: appends; before the first: refused.
    EXPECT_TRUE(f.property->SetSimpleValueAtTime(PropFrame(20), 5.0, false));
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(20)), 5.0);
    EXPECT_FALSE(f.property->SetSimpleValueAtTime(CRationalTime(-1000, kPropScale), 1.0, false));
    f.property->SetValidMaxValue(50.0);
    f.property->SetSimpleValueAtTime(PropFrame(10), 75.0, false);
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(10)), 50.0);
    const unsigned int count = f.property->GetTotalKeyframes();
    // Writing the value that the curve already reads at frame 7 succeeds without adding a
    // keyframe.
    EXPECT_TRUE(f.property->SetSimpleValueAtTime(PropFrame(7), ValueAt(*f.property, PropFrame(7)), true));
    EXPECT_EQ(f.property->GetTotalKeyframes(), count);
}

TEST(CubicBezierProperty, InsertingInACurvedSegmentKeepsItsShape)
{
    Fixture<CubicBezierProperty> f;
    f.property->Reset(0.0);
    // The handles sit at frame 8 with value 70 and at 20 - 3 = frame 17 with value 95, so the
    // segment bends and a new keyframe needs fitting handles to keep the shape.
    f.property->GetKeyframePtr(0)->Value().next.time = CRationalTime(8000, kPropScale);
    f.property->GetKeyframePtr(0)->Value().next.value = 70.0;
    CubicBezierPoint p;
    p.previous.time = CRationalTime(-3000, kPropScale);
    p.previous.value = 95.0;
    p.anchor.time = p.next.time = CRationalTime(0, kPropScale);
    p.anchor.value = p.next.value = 100.0;
    f.property->AddKeyframe(PropFrame(20), p);
    std::vector<double> before;
    for (std::int64_t ticks = 500; ticks < 20000; ticks += 1500)
        before.push_back(ValueAt(*f.property, CRationalTime(ticks, kPropScale)));
    ASSERT_TRUE(f.property->InsertKeyframe(PropFrame(7)));
    EXPECT_FALSE(f.property->InsertKeyframe(PropFrame(7)));
    std::size_t i = 0;
    // This loop must take the same 13 steps as the one above, since before is paired by index.
    // Handle times are whole ticks, so a split curve can differ slightly from the old one; 0.02
    // allows for that.
    for (std::int64_t ticks = 500; ticks < 20000; ticks += 1500, ++i) {
        SCOPED_TRACE(ticks);
        EXPECT_NEAR(ValueAt(*f.property, CRationalTime(ticks, kPropScale)), before[i], 0.02);
    }
}

TEST(CubicBezierProperty, PullingHandlesOut)
{
    Fixture<CubicBezierProperty> f;
    f.property->Reset(0.0);
    f.property->SetSimpleValueAtTime(PropFrame(10), 10.0, false);
    f.property->SetSimpleValueAtTime(PropFrame(30), 30.0, false);
    f.property->PullKeyframeHandlesOut(PropFrame(10), true, true);
    const CubicBezierPoint& p = f.property->GetKeyframePtr(1)->Value();
    // The handles reach just under a third of the way to each neighbour: 3329 of 10000 ticks back
    // and 6660 of 20000 forward. They start level with the anchor, so the value of each handle
    // equals the anchor's.
    EXPECT_EQ(p.previous.time.GetValue(), -3329);
    EXPECT_EQ(p.next.time.GetValue(), 6660);
    EXPECT_EQ(p.previous.value, p.anchor.value);
    // The first keyframe has no neighbour before it, so its previous handle stays in even when
    // asked for.
    f.property->PullKeyframeHandlesOut(PropFrame(0), true, false);
    EXPECT_TRUE(f.property->GetKeyframePtr(0)->PreviousHandleIsIn());
}

TEST(CubicBezierProperty, MovingKeepsHandlesWithinNeighbours)
{
    Fixture<CubicBezierProperty> f;
    f.property->Reset(0.0);
    f.property->SetSimpleValueAtTime(PropFrame(10), 10.0, false);
    f.property->SetSimpleValueAtTime(PropFrame(30), 30.0, false);
    f.property->PullKeyframeHandlesOut(PropFrame(10), true, true);
    // The last keyframe moves from frame 30 to 12. The next handle at frame 10 reached to tick
    // 16660, past the new neighbour at 12000, so it has to be cut to 2000 ticks or less. Otherwise
    // the curve would run back in time.
    ASSERT_TRUE(f.property->MoveKeyframes(PropFrame(30), PropFrame(30), PropFrame(-18), true));
    const auto* k = f.property->GetKeyframePtr(1);
    const auto* next = f.property->GetKeyframePtr(2);
    EXPECT_EQ(next->GetTime(), PropFrame(12));
    EXPECT_LE((k->GetTime() + k->Value().next.time).GetValue(), next->GetTime().GetValue());
}

TEST(CubicBezierProperty, ReversingTwiceRestores)
{
    Fixture<CubicBezierProperty> f;
    f.property->Reset(0.0);
    f.property->SetSimpleValueAtTime(PropFrame(10), 10.0, false);
    f.property->SetSimpleValueAtTime(PropFrame(30), 30.0, false);
    f.property->PullKeyframeHandlesOut(PropFrame(10), true, true);
    std::vector<CubicBezierPoint> original;
    // Whole points are copied, not pointed to, because reversing rewrites the keyframes. Handles
    // swap sides on each reversal, so comparing them after two shows that nothing is lost or left
    // on the wrong side.
    for (unsigned int i = 0; i < 3; ++i)
        original.push_back(f.property->GetKeyframePtr(i)->Value());
    ASSERT_TRUE(f.property->ReverseKeyframes());
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(0)), 30.0);
    ASSERT_TRUE(f.property->ReverseKeyframes());
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_FALSE(f.property->GetKeyframePtr(i)->Value() != original[i]) << i;
    f.property->SetIsReadOnly(true);
    EXPECT_FALSE(f.property->ReverseKeyframes());
}

TEST(CubicBezierProperty, GraphDataRoundTrip)
{
    Fixture<CubicBezierProperty> f;
    f.property->Reset(0.0);
    f.property->SetSimpleValueAtTime(PropFrame(10), 10.0, false);
    f.property->SetSimpleValueAtTime(PropFrame(30), 30.0, false);
    f.property->PullKeyframeHandlesOut(PropFrame(10), true, true);
    std::vector<double> data;
    ASSERT_TRUE(f.property->GetGraphData(data));
    // The data are pairs of time and value for anchors and the handles facing a segment. Two end
    // keyframes give two pairs each and the middle one gives three, so 7 pairs make 14 numbers.
    EXPECT_EQ(data.size(), 14u);
    std::vector<CubicBezierPoint> original;
    for (unsigned int i = 0; i < 3; ++i)
        original.push_back(f.property->GetKeyframePtr(i)->Value());
    ASSERT_TRUE(f.property->SetGraphData(data, false));
    ASSERT_EQ(f.property->GetTotalKeyframes(), 3u);
    for (unsigned int i = 0; i < 3; ++i) {
        const CubicBezierPoint& p = f.property->GetKeyframePtr(i)->Value();
        EXPECT_NEAR(p.anchor.value, original[i].anchor.value, 1e-9);
        // Times travel as fractions and come back as whole ticks, so a handle may be off by one
        // tick.
        EXPECT_NEAR(static_cast<double>(p.previous.time.GetValue()),
                    static_cast<double>(original[i].previous.time.GetValue()), 1.0);
        EXPECT_NEAR(static_cast<double>(p.next.time.GetValue()),
                    static_cast<double>(original[i].next.time.GetValue()), 1.0);
    }
}

TEST(CubicBezierProperty, GraphDataIsValidatedBeforeTheCurveIsTouched)
{
    Fixture<CubicBezierProperty> f;
    Linear0To100(f);
    // Valid lengths are 8 for two keyframes and 6 more for each further one, so 10 fits no curve
    // and is refused.
    std::vector<double> ten(10, 0.5);
    EXPECT_FALSE(f.property->SetGraphData(ten, false));
    EXPECT_EQ(f.property->GetTotalKeyframes(), 2u);
    // A crossed range makes the rescaling refuse: the old curve must survive.
    f.property->SetValidMinValue(50.0);
    f.property->SetValidMaxValue(10.0);
    std::vector<double> eight{0, 1, 0.3, 2, 0.6, 3, 1, 4};
    EXPECT_FALSE(f.property->SetGraphData(eight, false));
    ASSERT_EQ(f.property->GetTotalKeyframes(), 2u);
    // The stored anchor is read straight from the keyframe, so the crossed limits have no part in
    // the result.
    EXPECT_EQ(f.property->GetKeyframePtr(1)->Value().anchor.value, 100.0);
}

TEST(CubicBezierProperty, GraphDataOfTwoKeyframes)
{
    Fixture<CubicBezierProperty> f;
    Linear0To100(f);
    // Four pairs: the first anchor with value 1, its next handle, the previous handle of the last
    // keyframe, and the last anchor with value 4. Time fractions run from 0 to 1.
    std::vector<double> eight{0, 1, 0.3, 2, 0.6, 3, 1, 4};
    ASSERT_TRUE(f.property->SetGraphData(eight, false));
    EXPECT_EQ(f.property->GetTotalKeyframes(), 2u);
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(30)), 4.0);
}

TEST(CubicBezierProperty, SpatialTimeMapsRemapInsideTheirSegment)
{
    Fixture<CubicBezierProperty> f;
    Linear0To100(f);
    Easing::TimeMap map;
    map.SetType(Easing::TimeMap::kEaseQuadratic);
    // One segment takes one map. The map bends time within the segment and leaves its end alone,
    // so frame 10 still reads 100. Clearing the maps brings back the straight line.
    f.property->SetInternalTimeMaps({map});
    // Segment 0..10 lasts 11 frames with the extra frame: 5000 maps to 6250.
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(5)), 62.5);
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(10)), 100.0);
    f.property->ClearInternalTimeMaps();
    EXPECT_DOUBLE_EQ(ValueAt(*f.property, PropFrame(5)), 50.0);
}

TEST(CubicBezierProperty, TimesAtAnotherScaleFindNoKeyframe)
{
    Fixture<CubicBezierProperty> f;
    Linear0To100(f);
    double v = 0;
    // 20000 at scale 48000 is the same moment as 10000 at 24000, where a keyframe sits, yet the
    // reading is refused. Times should be asked in the scale of the keyframes.
    EXPECT_FALSE(f.property->GetSimpleValueAtTime(CRationalTime(20000, 48000), v, true));
}

TEST(CubicBezierProperty, TrimmingPullsTheNewLastNextHandleIn)
{
    Fixture<CubicBezierProperty> f;
    f.property->Reset(0.0);
    f.property->SetSimpleValueAtTime(PropFrame(10), 10.0, false);
    f.property->SetSimpleValueAtTime(PropFrame(30), 30.0, false);
    f.property->PullKeyframeHandlesOut(PropFrame(10), true, true);
    EXPECT_FALSE(f.property->SetKeyframeIsRoving(PropFrame(10), true)); // roving not supported
    ASSERT_TRUE(f.property->TrimKeyframesAfterTime(PropFrame(20)));
    ASSERT_EQ(f.property->GetTotalKeyframes(), 2u);
    // Without the keyframe at 30 there is no segment after frame 10, so that handle has to go in.
    // The previous handle still shapes the segment before it and stays out.
    EXPECT_TRUE(f.property->GetKeyframePtr(1)->NextHandleIsIn());
    EXPECT_FALSE(f.property->GetKeyframePtr(1)->PreviousHandleIsIn());
}

TEST(CubicBezierProperty, HandleRestrictionsAtTheEnds)
{
    Fixture<CubicBezierProperty> f;
    Linear0To100(f);
    CubicBezierPoint& first = f.property->GetKeyframePtr(0)->Value();
    // Four broken rules are set up by writing to the points directly: outer handles out at both
    // ends, a next handle pointing backwards, and a previous handle reaching before frame 0.
    first.previous.time = CRationalTime(-500, kPropScale);
    first.previous.value = 7.0;
    first.next.time = CRationalTime(-200, kPropScale); // wrong side
    first.next.value = 3.0;
    CubicBezierPoint& last = f.property->GetKeyframePtr(1)->Value();
    last.next.time = CRationalTime(900, kPropScale);
    last.previous.time = CRationalTime(-25000, kPropScale); // beyond the neighbour
    last.previous.value = 50.0;
    f.property->EnforceHandleRestrictions();
    EXPECT_TRUE(f.property->GetKeyframePtr(0)->PreviousHandleIsIn());
    EXPECT_EQ(first.next.time.GetValue(), 0);
    EXPECT_TRUE(f.property->GetKeyframePtr(1)->NextHandleIsIn());
    // From tick 10000 an offset of -25000 would land before the first keyframe, so it is cut to
    // -10000, exactly on that neighbour.
    EXPECT_EQ(last.previous.time.GetValue(), -10000);
}

TEST(CubicBezierProperty, SampledAnchorsAsText)
{
    Fixture<CubicBezierProperty> f;
    Linear0To100(f);
    UTF16String text;
    // The end time is sampled too, so steps of 5 over frames 0 to 10 give three values.
    EXPECT_TRUE(f.property->GetSimpleValues(PropFrame(0), PropFrame(10), PropFrame(5), text));
    EXPECT_EQ(text, u"0,50,100");
    std::vector<double> values;
    EXPECT_TRUE(f.property->GetSimpleValues(PropFrame(0), PropFrame(10), PropFrame(5), values));
    EXPECT_EQ(values, (std::vector<double>{0, 50, 100}));
    EXPECT_FALSE(f.property->IsSingleValue());
    // A factor of zero makes both keyframes 0, and two equal anchors count as a single value.
    f.property->ScaleValues(0.0);
    EXPECT_TRUE(f.property->IsSingleValue());
}

TEST(KeyframedProperty, ReadingWithoutAMotionAppliesOnlyTheFlags)
{
    const UTF16String text =
        u"<Property id=\"p\" visible=\"0\" readonly=\"1\" TimeMapIndex=\"3\"><Keyframe roving=\"0\" timevalue=\"0\" "
        u"value=\"4\"/></Property>";
    XML::CAnimCoreXmlReader reader;
    ASSERT_TRUE(reader.Initialize(false));
    ASSERT_TRUE(reader.LoadXmlBuffer(text.data(), text.size()));
    KeyframedIntProperty p;
    // Without a motion the reading reports failure, but by then the flags and the time map index
    // have been taken over. The keyframe in the text is not, so a false result does not mean an
    // unchanged property.
    EXPECT_FALSE(p.ReadXml(*reader.GetRootNode(), 1));
    EXPECT_FALSE(p.GetIsVisible());
    EXPECT_TRUE(p.GetIsReadOnly());
    EXPECT_EQ(p.GetTimeMapIndex(), 3);
    EXPECT_EQ(p.GetTotalKeyframes(), 0u);
}

TEST(AnimationCoreTimeScale, KeyframesStayOnTheirFrames)
{
    Fixture<CubicBezierProperty> f;
    Linear0To100(f);
    f.property->PullKeyframeHandlesOut(PropFrame(10), true, false);
    // Changing the scale keeps tick numbers and thereby frames: tick 10000 is still frame 10,
    // though it moves from about 0.417 to 0.333 seconds. The handle times and the motion's
    // duration must take the new scale along with the anchors.
    f.motion.SetTimeScale(30000);
    CRationalTime t;
    ASSERT_TRUE(f.property->GetKeyframeTime(1, t));
    EXPECT_EQ(t, CRationalTime(10000, 30000));
    EXPECT_EQ(f.property->GetKeyframePtr(1)->Value().previous.time.GetScale(), 30000u);
    double v = 0;
    ASSERT_TRUE(f.property->GetSimpleValueAtTime(CRationalTime(10000, 30000), v, false));
    EXPECT_EQ(v, 100.0);
    EXPECT_EQ(f.motion.GetDuration(), CRationalTime(31000, 30000));
}

// The quick reading of a Bezier property (the segment of the last reading,
// the anchor alone) gives what the whole point's evaluation gives, to the
// last bit, for times in any order: on keyframes, between them (on and off
// frames), before the first and after the last, through an ease or raw,
// with the values held to a range or not, in a motion of another time scale,
// and asked in a scale other than the keyframes'.
TEST(CubicBezierReading, QuickValueIsTheWholePointsAnchor)
{
    // Variant 0 reads raw curves with both handles pulled out, and 1 pulls only the next ones.
    // From 2 on the ease is set as well; 3 adds a range, 4 another motion scale and 5 another
    // asking scale.
    for (int variant = 0; variant < 6; ++variant) {
        SCOPED_TRACE(variant);
        Fixture<CubicBezierProperty> f(400);
        unsigned int ease = 0;
        ASSERT_TRUE(f.motion.AddSimpleTimeMap(Core::kSimpleEaseDualCubic, true, 0, ease));
        CubicBezierProperty* p = f.property;
        p->Reset(0.0);
        // The steps vary from 7 to 11 frames, so segments differ in length. Values fall between
        // -50 and 50, and some pass the range of variant 3: frame 16 gives 87 - 50 = 37, above its
        // limit of 30.
        for (std::int64_t frame = 7; frame < 400; frame += 7 + frame % 5)
            p->SetSimpleValueAtTime(PropFrame(frame), static_cast<double>((frame * 37) % 101) - 50.0, false);
        // Steps of 21 meet some keyframes, such as 7 and 70, and miss others, such as 16 and 24.
        // The curve thus has keyframes with handles out and with handles in.
        for (std::int64_t frame = 7; frame < 400; frame += 21)
            p->PullKeyframeHandlesOut(PropFrame(frame), variant != 1, true);
        if (variant >= 2)
            p->SetTimeMapIndex(static_cast<int>(ease));
        if (variant == 3) {
            p->SetValidMinValue(-20.0);
            p->SetValidMaxValue(30.0);
        }
        std::uint64_t askScale = kPropScale;
        std::int64_t askFactor = 1;
        if (variant == 4) {
            f.motion.SetTimeScale(30000);
            askScale = 30000;
        } else if (variant == 5) {
            askScale = 2 * kPropScale;
            askFactor = 2;
        }
        std::vector<std::int64_t> ticks;
        // Forward from before the first keyframe to past the last, then backwards, then in
        // scattered order. A reading that starts from the last segment used has to cope with each
        // of these.
        for (std::int64_t t = -2000; t < 402000; t += 1000)
            ticks.push_back(t);
        for (std::int64_t t = 401000; t > -1000; t -= 1000)
            ticks.push_back(t);
        std::uint32_t state = 12345;
        for (int i = 0; i < 3000; ++i) {
            // A fixed start value gives the same times on each run, so a failure can be repeated.
            // The unsigned arithmetic wraps by definition, and the remainder keeps times below
            // 402000.
            state = state * 1664525u + 1013904223u;
            ticks.push_back(static_cast<std::int64_t>(state >> 8) % 402000);
        }
        if (variant == 5) {
            for (std::int64_t t = 0; t < 402000; t += 997)
                ticks.push_back(t);   // halves of ticks in the asking scale
        }
        for (bool raw : {false, true}) {
            for (std::int64_t t : ticks) {
                // Doubling the ticks along with the scale names the same moments. For multiples of
                // 997, variant 5 adds one tick, giving an odd number that has no whole tick in the
                // keyframes' scale.
                const CRationalTime time(t * askFactor + (variant == 5 && t % 997 == 0 ? 1 : 0), askScale);
                CubicBezierPoint point;
                const bool whole = p->GetValueAtTime(time, point, raw);
                // Far outside the curve's values, so a reading that answers true without writing
                // its result shows up.
                double quick = 1e300;
                const bool answered = p->GetSimpleValueAtTime(time, quick, raw);
                ASSERT_EQ(whole, answered) << t << (raw ? " raw" : "");
                if (whole) {
                    // Comparing bytes is stricter than ==, which would take 0.0 and -0.0 for
                    // equal.
                    ASSERT_EQ(0, std::memcmp(&point.anchor.value, &quick, sizeof quick)) << t << (raw ? " raw" : "");
                }
            }
        }
    }
}

// The quick reading keeps its segment's numbers between readings; every
// kind of edit in between must let the next reading see the edited curve.
// After each edit the property is read all over in a fixed order, with the
// kept numbers and without (the reference), and both are checked against
// the whole point's evaluation to the last bit.
TEST(CubicBezierReading, KeptSegmentNumbersFollowEveryEdit)
{
    Fixture<CubicBezierProperty> f(200);
    Fixture<CubicBezierProperty> other(200);
    CubicBezierProperty* p = f.property;
    // Puts keyframes 10 frames apart, with values that depend on the seed, and pulls handles out
    // at 10, 30, 50 and so on. Those at 20, 40 and onwards stay in, which the edits below make use
    // of.
    auto build = [](CubicBezierProperty* q, int seed) {
        q->Reset(0.0);
        for (std::int64_t frame = 10; frame < 200; frame += 10)
            q->SetSimpleValueAtTime(PropFrame(frame), static_cast<double>((frame * seed) % 53), false);
        for (std::int64_t frame = 10; frame < 200; frame += 20)
            q->PullKeyframeHandlesOut(PropFrame(frame), true, true);
    };
    build(p, 7);
    build(other.property, 11);

    // The name goes into failure messages. The warm frame must lie in a segment whose shape apply
    // changes, or old numbers would still give the right answer and the check would prove nothing.
    struct Edit {
        const char* name;
        std::int64_t warmFrame;   // inside a segment the edit changes
        std::function<void()> apply;
    };
    // The edits run in this order, each on the curve the last one left. The keyframe inserted at
    // 15 is the one removed two steps later, and handles go out at frame 20, where build left them
    // in. Moving or dropping an entry changes what the later ones work on.
    const std::vector<Edit> edits = {
        {"anchor moved", 21, [&] { p->SetSimpleValueAtTime(PropFrame(20), 90.0, false); }},
        {"handles in", 11, [&] { p->PullKeyframeHandlesIn(PropFrame(10), true, true); }},
        {"handles out", 21, [&] { p->PullKeyframeHandlesOut(PropFrame(20), true, true); }},
        {"keyframe inserted", 14, [&] { p->InsertKeyframe(PropFrame(15)); }},
        {"value between keyframes", 12, [&] { p->SetSimpleValueAtTime(PropFrame(13), -40.0, false); }},
        {"keyframe removed", 14, [&] { p->RemoveKeyframeAtTime(PropFrame(15), true); }},
        {"values scaled", 21, [&] { p->ScaleValues(1.5); }},
        {"keyframes moved", 21, [&] { p->MoveKeyframes(PropFrame(20), PropFrame(40), PropFrame(3), true); }},
        {"times offset", 101, [&] { p->OffsetKeyframeTimes(PropFrame(100), PropFrame(-2)); }},
        {"reversed", 21, [&] { p->ReverseKeyframes(); }},
        {"range set", 21, [&] { p->SetValidMaxValue(25.0); }},
        {"keyframes removed between", 45, [&] { p->RemoveKeyframesBetweenTimes(PropFrame(50), PropFrame(90)); }},
        {"keyframes appended", 125, [&] { p->AppendKeyframes(other.property, PropFrame(120)); }},
        {"trimmed", 155, [&] { p->TrimKeyframesAfterTime(PropFrame(150)); }},
        {"rebuilt", 21, [&] { build(p, 13); }},
    };
    std::vector<std::int64_t> ticks;
    for (std::int64_t t = 0; t < 200000; t += 250)
        ticks.push_back(t);
    for (std::int64_t t = 199000; t > 0; t -= 3000)
        ticks.push_back(t + 17);
    auto readOne = [&](const char* edit, std::int64_t t) {
        const CRationalTime time(t, kPropScale);
        CubicBezierPoint point;
        const bool whole = p->GetValueAtTime(time, point, true);
        double kept = 1e300, reference = 1e300;
        const bool answered = p->GetSimpleValueAtTime(time, kept, true);
        // The switch is static and so affects every Bezier property. It is turned back on before
        // the first ASSERT, because a failed one returns at once and would leave caching off for
        // later readings.
        CubicBezierProperty::SetSegmentCaching(false);
        const bool referenceAnswered = p->GetSimpleValueAtTime(time, reference, true);
        CubicBezierProperty::SetSegmentCaching(true);
        ASSERT_EQ(whole, answered) << edit << " at " << t;
        ASSERT_EQ(referenceAnswered, answered) << edit << " at " << t;
        if (whole) {
            ASSERT_EQ(0, std::memcmp(&point.anchor.value, &kept, sizeof kept)) << edit << " at " << t;
            ASSERT_EQ(0, std::memcmp(&reference, &kept, sizeof kept)) << edit << " at " << t;
        }
    };
    for (std::int64_t t : ticks)
        ASSERT_NO_FATAL_FAILURE(readOne("none", t));
    for (const Edit& edit : edits) {
        // Keep the numbers of a segment the edit changes, edit, and read
        // there first.
        const std::int64_t warm = edit.warmFrame * 1000 + 300;
        // This reading is 100 ticks before the warm time and in the same segment, so its numbers
        // are the ones kept when the edit is applied.
        double v = 0.0;
        p->GetSimpleValueAtTime(CRationalTime(warm - 100, kPropScale), v, true);
        edit.apply();
        // The full sweep must come after this reading, since it starts in another segment and
        // would replace the kept numbers. An ASSERT inside readOne ends that lambda alone, and the
        // wrapper makes it end the test.
        ASSERT_NO_FATAL_FAILURE(readOne(edit.name, warm));
        for (std::int64_t t : ticks)
            ASSERT_NO_FATAL_FAILURE(readOne(edit.name, t));
    }
}
