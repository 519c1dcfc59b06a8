/*
 * Exercises property containers and the motion that owns them: adding, moving and numbering
 * children, time scale and duration changes, change stamps, time maps, paths and appending. Most
 * tests build a fresh TestMotion, fill its head container and check the effect through ids,
 * keyframe times or stamps. Tests that work in frames first set the motion's scale to kCoreScale,
 * because CoreFrame produces times in that scale and a new motion starts with another one. A
 * property kind is chosen by its name, and an empty name leaves the choice to the motion's
 * factory.
 */
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "support/TestMotion.h"

#include <gtest/gtest.h>

using namespace AnimationCore;
using namespace AnimationCore::Properties;
using AnimationCore::Utilities::CRationalTime;

namespace {

constexpr std::uint64_t kCoreScale = 24000;

// One frame is 1000 ticks, which makes 24 frames a second: CoreFrame(48) is 48000 ticks, or two
// seconds.
CRationalTime CoreFrame(std::int64_t frame)
{
    return CRationalTime(frame * 1000, kCoreScale);
}

// Lists the direct children only, in their current order.
std::vector<UTF16String> ChildIds(const CPropertyContainer& c)
{
    std::vector<UTF16String> ids;
    for (unsigned int i = 0; i < c.GetTotalChildContainers(); ++i)
        ids.push_back(c.GetChildContainer(i)->GetId());
    return ids;
}

// A host whose clock the test sets by hand, so that stamps can be compared exactly and time can be
// made to run backwards.
class CountingHost : public Core::AnimationCoreHost {
public:
    std::uint64_t GetTimeStamp() override { return stamp; }
    std::uint64_t stamp = 0;
};

// Knows a single id and answers null for others, which lets a test tell factory properties from
// those made by kind.
class Factory : public Core::CPropertyFactory {
public:
    std::unique_ptr<AnimationPropertyBase> AllocateProperty(const UTF16String& id) override
    {
        if (id == u"known")
            return std::make_unique<KeyframedIntProperty>();
        return nullptr;
    }
};

} // namespace

// Ids must be unique in the container, and an unknown kind is refused. An empty kind asks the
// motion's factory by id, so the same call fails before the factory is set and succeeds after it.
// Only the property made by kind counts as a user property.
TEST(PropertyContainer, AddingProperties)
{
    Testing::TestMotion motion;
    CPropertyContainer& head = motion.GetHeadContainer();
    EXPECT_TRUE(head.AddProperty(u"a", u"Constant_Int"));
    EXPECT_FALSE(head.AddProperty(u"a", u"Constant_Int"));
    EXPECT_FALSE(head.AddProperty(u"b", u"No_Such_Kind"));
    EXPECT_FALSE(head.AddProperty(u"known", u"")); // no factory yet
    Factory factory;
    motion.SetPropertyFactory(&factory);
    EXPECT_TRUE(head.AddProperty(u"known", u""));
    EXPECT_FALSE(head.GetProperty(u"known")->GetIsUserProperty());
    EXPECT_TRUE(head.GetProperty(u"a")->GetIsUserProperty());
    EXPECT_FALSE(head.AddPropertyAfterId(u"c", u"missing", u"Constant_Int"));
    EXPECT_TRUE(head.AddPropertyAfterId(u"c", u"a", u"Cubic_Bezier"));
    // The new property went directly behind "a", which pushed "known" from index 1 to 2.
    EXPECT_EQ(head.GetProperty(1u)->GetId(), u"c");
    EXPECT_NE(head.GetPropertyAsCubicBezier(u"c"), nullptr);
    EXPECT_EQ(head.GetPropertyAsCubicBezier(u"a"), nullptr);
    EXPECT_TRUE(head.RemoveProperty(u"c"));
    EXPECT_FALSE(head.RemoveProperty(u"c"));

    // This container belongs to no motion, and adding a property to it fails even for a valid
    // kind.
    CPropertyContainer loose;
    EXPECT_FALSE(loose.AddProperty(u"x", u"Constant_Int"));
}

// The target is an insertion slot counted before the child is taken out. Moving 0 to 2 therefore
// puts A in front of C, and 3, one past the last index, means the end. A slot of 4 is refused and
// the order stays as it was.
TEST(PropertyContainer, MovingChildren)
{
    struct Case {
        unsigned int from, to;
        bool ok;
        std::vector<UTF16String> result;
    } cases[] = {
        {0, 2, true, {u"B", u"A", u"C"}},
        {0, 3, true, {u"B", u"C", u"A"}},
        {2, 0, true, {u"C", u"A", u"B"}},
        {0, 4, false, {u"A", u"B", u"C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to);
        CPropertyContainer parent;
        for (const char16_t* id : {u"A", u"B", u"C"})
            parent.AddPropertyContainer(id);
        EXPECT_EQ(parent.MovePropertyContainer(c.from, c.to), c.ok);
        EXPECT_EQ(ChildIds(parent), c.result);
    }
    CPropertyContainer parent;
    parent.AddPropertyContainer(u"A");
    parent.AddPropertyContainer(u"B");
    // The index goes in and comes back: 7 is beyond the two children, so the new one is appended
    // and its real position, 2, is returned.
    unsigned int index = 7;
    parent.InsertPropertyContainer(u"Z", index);
    EXPECT_EQ(index, 2u);
}

// The numbering walks the tree depth first, with the start container as 0: A is 1, a1 to a3 are 2
// to 4, B is 5, b1 is 6 and b2 is 7.
TEST(PropertyContainer, FlattenedNumbering)
{
    Testing::TestMotion motion;
    CPropertyContainer& head = motion.GetHeadContainer();
    CPropertyContainer* a = head.AddPropertyContainer(u"A");
    CPropertyContainer* b = head.AddPropertyContainer(u"B");
    for (const char16_t* id : {u"a1", u"a2", u"a3"})
        a->AddProperty(id, u"Constant_Int");
    for (const char16_t* id : {u"b1", u"b2"})
        b->AddProperty(id, u"Constant_Int");
    EXPECT_EQ(head.GetTotalChildren(), 7u);
    // Number 5 is container B, so asking for a property there gives null; number 3 below is a
    // property, so asking for a container gives null as well.
    EXPECT_EQ(head.GetPropertyFromPropIndex(0, 5), nullptr);
    EXPECT_EQ(head.GetPropertyFromPropIndex(0, 7)->GetId(), u"b2");
    EXPECT_EQ(head.GetPropertyFromPropIndex(0, 2)->GetId(), u"a1");
    EXPECT_EQ(head.GetChildContainerFromIndex(0, 5), b);
    EXPECT_EQ(head.GetChildContainerFromIndex(0, 3), nullptr);
    EXPECT_EQ(head.GetChildContainerFromIndex(0, 0), &head);
    // A container's own properties are numbered after its child containers, so this one becomes 8
    // and the earlier numbers do not shift.
    head.AddProperty(u"own", u"Constant_Int");
    EXPECT_EQ(head.GetPropertyFromPropIndex(0, 8)->GetId(), u"own");
    // The motion's numbering leaves out the head container and so runs one lower: b2 is 6 here and
    // 7 above.
    EXPECT_EQ(motion.GetProperty(6u)->GetId(), u"b2");
    EXPECT_EQ(motion.GetPropertyContainer(0u), a);
}

// Matching compares the structure and not the names of the containers. Once one side has an extra
// property, both the container's and the motion's append are refused.
TEST(PropertyContainer, MatchingIgnoresContainerIds)
{
    Testing::TestMotion m1, m2;
    m1.GetHeadContainer().AddPropertyContainer(u"one")->AddProperty(u"p", u"Cubic_Bezier");
    m2.GetHeadContainer().AddPropertyContainer(u"two")->AddProperty(u"p", u"Cubic_Bezier");
    EXPECT_TRUE(m1.GetHeadContainer().PropertyContainerMatches(m2.GetHeadContainer()));
    m2.GetHeadContainer().GetChildContainer(0)->AddProperty(u"q", u"Cubic_Bezier");
    EXPECT_FALSE(m1.GetHeadContainer().PropertyContainerMatches(m2.GetHeadContainer()));
    EXPECT_FALSE(m1.GetHeadContainer().AppendProperties(m2.GetHeadContainer(), CoreFrame(5)));
    EXPECT_FALSE(m1.AppendAnimation(&m2));
    EXPECT_FALSE(m1.AppendAnimation(nullptr));
}

TEST(AnimationCore, NewMotion)
{
    Testing::TestMotion motion;
    EXPECT_EQ(motion.GetTimeScale(), 2400u);
    EXPECT_EQ(motion.GetDuration(), CRationalTime(0, 2400));
    EXPECT_EQ(motion.GetTotalTimeMaps(), 0u);
    EXPECT_EQ(motion.GetHeadContainer().GetId(), u"headContainer");
    EXPECT_FALSE(motion.HasChanges());
}

// Changing the scale keeps the tick count and so changes the length: 48000 ticks are 20 seconds at
// 2400 but 2 seconds at 24000.
TEST(AnimationCore, TimeScaleRelabelsTicks)
{
    Testing::TestMotion motion;
    motion.SetDuration(CRationalTime(48000, 2400), false);
    motion.ClearHasChanges();
    motion.SetTimeScale(24000);
    EXPECT_EQ(motion.GetDuration(), CRationalTime(48000, 24000));
    EXPECT_TRUE(motion.HasChanges());
    motion.ClearHasChanges();
    // Neither a zero scale nor the scale already set counts as a change.
    motion.SetTimeScale(0);
    motion.SetTimeScale(24000);
    EXPECT_FALSE(motion.HasChanges());
}

TEST(AnimationCore, DurationScalesAndTrimsKeyframes)
{
    for (bool scale : {true, false}) {
        Testing::TestMotion motion;
        motion.SetTimeScale(kCoreScale);
        motion.SetDuration(CoreFrame(48), false);
        CPropertyContainer* group = motion.GetHeadContainer().AddPropertyContainer(u"g");
        group->AddProperty(u"p", u"Keyframed_Int");
        auto* p = dynamic_cast<KeyframedIntProperty*>(group->GetProperty(u"p"));
        p->SetValueAtTime(CoreFrame(0), 1, false);
        p->SetValueAtTime(CoreFrame(47), 2, false);
        motion.SetDuration(CoreFrame(96), scale);
        CRationalTime t;
        ASSERT_TRUE(p->GetKeyframeTime(1, t));
        // Scaling keeps a keyframe on the last frame there: 47 of 48 becomes 95 of 96, where plain
        // doubling would give 94. Without scaling it keeps its time.
        EXPECT_EQ(t, scale ? CoreFrame(95) : CoreFrame(47));
        ASSERT_TRUE(p->GetKeyframeTime(0, t));
        EXPECT_EQ(t, CoreFrame(0));
        // Only one frame is left, so the two keyframes come down to one, whichever way the motion
        // was lengthened before.
        motion.SetDuration(CoreFrame(1), true);
        EXPECT_EQ(p->GetTotalKeyframes(), 1u);
    }
    Testing::TestMotion motion;
    motion.SetDuration(CRationalTime(5000, 2400), false);
    motion.SetDuration(CRationalTime(6000, 24000), false); // other scale: ignored
    motion.SetDuration(CRationalTime(0, 2400), false);     // zero: ignored
    EXPECT_EQ(motion.GetDuration(), CRationalTime(5000, 2400));
}

// Without a host the change stamp simply counts up by one while the time stamp stays 0. With a
// host it takes the host's time if that is ahead, and otherwise the old stamp plus one, which is
// how a clock reading of 50 after 100 gives 101.
TEST(AnimationCore, ChangeStamps)
{
    Testing::TestMotion motion;
    motion.SetHasChanges();
    motion.SetHasChanges();
    motion.SetHasChanges();
    EXPECT_EQ(motion.GetChangeStamp(), 3u);
    EXPECT_EQ(motion.GetTimeStamp(), 0u);
    CountingHost host;
    host.stamp = 100;
    motion.SetHost(&host);
    motion.SetHasChanges();
    EXPECT_EQ(motion.GetChangeStamp(), 100u);
    host.stamp = 50; // a host going back never moves the stamp back
    motion.SetHasChanges();
    EXPECT_EQ(motion.GetChangeStamp(), 101u);
}

TEST(AnimationCore, TimeMapsAndPaths)
{
    Testing::TestMotion motion;
    unsigned int index = 99;
    // A value outside the known ease types is refused, and the next call shows that no map was
    // added, since it gets index 0.
    EXPECT_FALSE(motion.AddSimpleTimeMap(static_cast<Core::SimpleEaseTypes>(16), true, 0, index));
    ASSERT_TRUE(motion.AddSimpleTimeMap(Core::kSimpleEaseQuadratic, false, 20, index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(motion.GetTimeMapConst(0)->GetType(), Easing::TimeMap::kEaseQuadratic);
    EXPECT_EQ(motion.GetTimeMapConst(0)->GetStrength(), 20);
    CRationalTime out;
    // There is no map 1, so the call answers false, but it still passes the input time through to
    // the output.
    EXPECT_FALSE(motion.GetPropertyTime(1, CRationalTime(7, 2400), out));
    EXPECT_EQ(out, CRationalTime(7, 2400));
    EXPECT_TRUE(motion.SetTimeMapStrength(0, 70));
    EXPECT_EQ(motion.GetTimeMapConst(0)->GetStrength(), 70);

    CPropertyContainer* group = motion.GetHeadContainer().AddPropertyContainer(u"Basic_Motion");
    group->AddPropertyContainer(u"inner")->AddProperty(u"deep", u"Cubic_Bezier");
    group->AddProperty(u"Motion_X", u"Cubic_Bezier");
    // This property sits directly in the head container, and the lookup below does not find it by
    // its bare id.
    motion.GetHeadContainer().AddProperty(u"top", u"Cubic_Bezier");
    // Path parts are separated by backslashes: container ids from the head's children downwards,
    // then the property id.
    EXPECT_EQ(motion.GetPropertyFromPath(u"Basic_Motion\\Motion_X")->GetId(), u"Motion_X");
    EXPECT_EQ(motion.GetPropertyFromPath(u"Basic_Motion\\inner\\deep")->GetId(), u"deep");
    EXPECT_EQ(motion.GetPropertyFromPath(u"top"), nullptr);
    EXPECT_EQ(motion.GetPropertyFromPath(u""), nullptr);
    EXPECT_EQ(motion.GetPropertyFromPath(u"Basic_Motion\\missing"), nullptr);

    // The map has to reach the nested property and the one in the head container too, or the
    // checks below would fail.
    motion.ApplyTimeMapToAllProperties(0);
    EXPECT_TRUE(motion.AreAllPropertiesUsingTimeMap(0));
    EXPECT_TRUE(motion.AllPropertiesHaveTimeMap());
    EXPECT_FALSE(motion.AreAllPropertiesUsingTimeMap(1));
}

TEST(AnimationCore, AllocatingProperties)
{
    Testing::TestMotion motion;
    EXPECT_EQ(motion.AllocateProperty(u"x", u""), nullptr);
    Factory factory;
    EXPECT_FALSE(motion.SetPropertyFactory(nullptr));
    motion.SetPropertyFactory(&factory);
    // A kind that is given but unknown does not fall back to the factory, even though the factory
    // knows this id.
    EXPECT_EQ(motion.AllocateProperty(u"known", u"Not_A_Kind"), nullptr);
    const char16_t* kinds[] = {u"Keyframed_Int",   u"Keyframed_UInt",    u"Keyframed_Double",
                               u"Keyframed_Float", u"Keyframed_Bool",    u"Keyframed_Color",
                               u"Keyframed_Gradient", u"Cubic_Bezier",   u"Constant_Int",
                               u"Constant_UInt",   u"Constant_Double",   u"Constant_Float",
                               u"Constant_Bool",   u"Constant_Color",    u"Constant_Gradient"};
    // Each kind has to report the same type string it was created from, and the new property must
    // already carry its id and its motion. The trace shows the length of the kind's name, not its
    // text.
    for (const char16_t* kind : kinds) {
        SCOPED_TRACE(testing::Message() << UTF16String(kind).size());
        auto p = motion.AllocateProperty(u"id", kind);
        ASSERT_NE(p, nullptr);
        UTF16String type;
        p->GetPropertyTypeString(type);
        EXPECT_EQ(type, kind);
        EXPECT_EQ(p->GetCorePtr(), &motion);
        EXPECT_EQ(p->GetId(), u"id");
    }
}

// Both motions need the same scale and matching containers. The first runs from 0 to 9 over ten
// frames, and the second from 9 to 20.
TEST(AnimationCore, AppendingAnotherMotion)
{
    Testing::TestMotion a, b;
    for (Testing::TestMotion* m : {&a, &b}) {
        m->SetTimeScale(kCoreScale);
        m->SetDuration(CoreFrame(10), false);
        m->GetHeadContainer().AddPropertyContainer(u"g")->AddProperty(u"x", u"Cubic_Bezier");
    }
    auto* x = a.GetHeadContainer().GetChildContainer(0)->GetPropertyAsCubicBezier(u"x");
    auto* y = b.GetHeadContainer().GetChildContainer(0)->GetPropertyAsCubicBezier(u"x");
    x->Reset(0.0);
    x->SetSimpleValueAtTime(CoreFrame(9), 9.0, false);
    y->Reset(9.0);
    y->SetSimpleValueAtTime(CoreFrame(9), 20.0, false);
    ASSERT_TRUE(a.CanAppendAnimation(&b));
    ASSERT_TRUE(a.AppendAnimation(&b));
    double v = 0;
    // Frame 9 of the appended motion lands on 10 + 9 = 19, and its frame 0 lands on 10. The values
    // on both sides of the seam are 9, so this does not show what happens when they differ.
    ASSERT_TRUE(x->GetSimpleValueAtTime(CoreFrame(19), v, false));
    EXPECT_DOUBLE_EQ(v, 20.0);
    ASSERT_TRUE(x->GetSimpleValueAtTime(CoreFrame(10), v, false));
    EXPECT_DOUBLE_EQ(v, 9.0);
}

// The steps build on each other: the keyframes left by one operation are the starting point of the
// next, so their order matters.
TEST(PropertyContainer, SubtreeKeyframeOperations)
{
    Testing::TestMotion motion;
    motion.SetTimeScale(kCoreScale);
    motion.SetDuration(CoreFrame(40), false);
    CountingHost host;
    motion.SetHost(&host);
    CPropertyContainer& head = motion.GetHeadContainer();
    CPropertyContainer* group = head.AddPropertyContainer(u"g");
    group->AddProperty(u"moving", u"Cubic_Bezier");
    group->AddProperty(u"still", u"Cubic_Bezier");
    group->AddProperty(u"flag", u"Constant_Bool");
    auto* moving = group->GetPropertyAsCubicBezier(u"moving");
    auto* still = group->GetPropertyAsCubicBezier(u"still");
    moving->Reset(0.0);
    moving->SetSimpleValueAtTime(CoreFrame(20), 20.0, false);
    still->Reset(5.0);

    // Only properties that change after the time get a pinning keyframe.
    group->LockChangingPropertiesValuesAtTime(CoreFrame(10));
    EXPECT_EQ(moving->GetTotalKeyframes(), 3u);
    EXPECT_EQ(still->GetTotalKeyframes(), 1u);

    const int recalcs = motion.recalcCount;
    // Keyframes from frame 5 onwards move by 2, so 10 and 20 become 12 and 22 while the one at 0
    // stays.
    EXPECT_TRUE(head.OffsetKeyframeTimes(CoreFrame(5), CoreFrame(2), true, false, true));
    EXPECT_EQ(motion.recalcCount, recalcs + 2); // once for each container of the walk
    CRationalTime t;
    moving->GetKeyframeTime(2, t);
    EXPECT_EQ(t, CoreFrame(22));

    // The range from 1 to 15 contains only the keyframe at 12, which leaves those at 0 and 22.
    head.RemoveKeyframesOnAllProperties(CoreFrame(1), CoreFrame(15), true, false);
    EXPECT_EQ(moving->GetTotalKeyframes(), 2u);

    // An ease strength change touches exactly the properties that use it.
    unsigned int index = 0;
    motion.AddSimpleTimeMap(Core::kSimpleEaseCubic, true, 0, index);
    moving->SetTimeMapIndex(0);
    // Far above the stamps counted so far, so a property that carries 5000 must have been touched
    // by the notification below.
    host.stamp = 5000;
    bool touched = false;
    head.TimeMapChangeNotify(0, touched);
    EXPECT_TRUE(touched);
    EXPECT_EQ(moving->GetLastChangeTime(), 5000u);
    EXPECT_NE(still->GetLastChangeTime(), 5000u);
    // The flag is still true from the first call, so this also shows that the call resets it when
    // no property uses the map.
    head.TimeMapChangeNotify(1, touched);
    EXPECT_FALSE(touched);

    EXPECT_TRUE(head.AllPropertiesAreEnabled());
    group->SetPropertiesEnabled(false);
    EXPECT_FALSE(group->AllPropertiesAreEnabled());

    double first = 0, last = 0;
    // Pulling out the handles at the last keyframe bends the curve, so it no longer counts as
    // linear. The two outputs of that check are not looked at.
    moving->PullKeyframeHandlesOut(CoreFrame(22), true, false);
    EXPECT_FALSE(moving->IsSimpleLinear(first, last));
}
