/*
 * Exercises a whole motion object through its public calls: the property tree and its factory,
 * transforms, path editing, colour effects, filters, keyframe groups and XML. Most tests build a
 * motion with the fixture's MakeMotion, change it by frame time and read values or keyframe counts
 * back. Position curves double as the motion path, so moving a path point can re-time roving
 * keyframes and recompute the rotation when orient-to-path is on. Frames are 1000 ticks long, and
 * the last keyframe of an n-frame motion sits at (n - 1) * 1000.
 */
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "support/KestoMotionFixture.h"

#include <gtest/gtest.h>

using namespace AnimationCore;
using namespace AnimationCore::Testing;
using namespace KestoMotion;
using Properties::CubicBezierProperty;

namespace {

// Lists ids in stored order, so a comparison checks order as well as content. A null container
// gives an empty list, because the loop tests the pointer before it asks for the count.
std::vector<UTF16String> PropertyIds(const CPropertyContainer* container)
{
    std::vector<UTF16String> ids;
    for (unsigned int i = 0; container && i < container->GetTotalProperties(); ++i)
        ids.push_back(container->GetProperty(i)->GetId());
    return ids;
}

std::vector<UTF16String> FilterIds(CKestoAnimationCore& motion)
{
    std::vector<UTF16String> ids;
    for (unsigned int i = 0; i < motion.GetTotalFilters(); ++i)
        ids.push_back(motion.GetFilterChildContainer(i)->GetId());
    return ids;
}

// A null property or a failed read is reported and returns the odd starting value, so the caller's
// own comparison fails too instead of crashing.
double ValueAt(const CubicBezierProperty* p, std::int64_t ticks)
{
    double v = -12345.0;
    EXPECT_TRUE(p && p->GetSimpleValueAtTime(Tick(ticks), v, false));
    return v;
}

BasicRGBAColor Rgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    BasicRGBAColor c;
    c.SetColor(r, g, b, a);
    return c;
}

} // namespace

// ---------------------------------------------------------------- tree and factory

TEST(KestoMotionTree, NewMotionHasNoProperties)
{
    // A motion that hasn't been initialized has no tree at all. Lookups give null, and resetting
    // must cope with that without creating containers as a side effect.
    CKestoAnimationCore motion;
    EXPECT_EQ(motion.GetTimeScale(), 2400u);
    EXPECT_EQ(motion.GetLanguageId(), u"en_US");
    EXPECT_EQ(motion.GetXProperty(), nullptr);
    EXPECT_EQ(motion.GetRotationZProperty(), nullptr);
    EXPECT_EQ(motion.GetScaleYProperty(), nullptr);
    EXPECT_FALSE(motion.Has3DProperties());
    motion.ResetAllProperties(true);
    EXPECT_EQ(motion.GetHeadContainer().GetTotalChildContainers(), 0u);
}

// Pins the order of the four containers and of the ids within the first two. Each transform
// property starts with a single keyframe, at 0 except for the scales, which start at 100 percent.
TEST(KestoMotionTree, InitializedTreeHoldsTheTransformAtItsDefaults)
{
    auto motion = MakeMotion(10);
    CPropertyContainer& head = motion->GetHeadContainer();
    ASSERT_EQ(head.GetTotalChildContainers(), 4u);
    const char16_t* containers[] = {u"Basic_Motion", u"Transformation", u"Colors", u"Filters"};
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(head.GetChildContainer(i)->GetId(), containers[i]);
    EXPECT_EQ(PropertyIds(head.GetChildContainer(0)),
              (std::vector<UTF16String>{u"Motion_X", u"Motion_Y", u"Rotation_Z"}));
    EXPECT_EQ(PropertyIds(head.GetChildContainer(1)),
              (std::vector<UTF16String>{u"Skew_X", u"Skew_Y", u"Scale_X", u"Scale_Y"}));
    EXPECT_EQ(motion->GetZProperty(), nullptr);
    EXPECT_FALSE(motion->Has3DProperties());
    const struct {
        CubicBezierProperty* property;
        double value;
    } defaults[] = {{motion->GetXProperty(), 0},       {motion->GetYProperty(), 0},
                    {motion->GetRotationZProperty(), 0}, {motion->GetSkewXProperty(), 0},
                    {motion->GetSkewYProperty(), 0},   {motion->GetScaleXProperty(), 100},
                    {motion->GetScaleYProperty(), 100}};
    for (const auto& d : defaults) {
        ASSERT_NE(d.property, nullptr);
        EXPECT_EQ(d.property->GetTotalKeyframes(), 1u);
        EXPECT_EQ(ValueAt(d.property, 0), d.value) << d.property->GetId().size();
    }
    // Only the position curves count as spatial, that is as part of the path. Rotation doesn't,
    // and a null pointer is answered with false.
    EXPECT_TRUE(motion->PropertyIsSpatial(motion->GetXProperty()));
    EXPECT_TRUE(motion->PropertyIsSpatial(motion->GetYProperty()));
    EXPECT_FALSE(motion->PropertyIsSpatial(motion->GetRotationZProperty()));
    EXPECT_FALSE(motion->PropertyIsSpatial(nullptr));
}

// Values are clipped on writing: positions to 5760 either way, scales to 7200 and skews to 360.
// The rows whose written and stored values are equal show that 7000 is still inside the scale
// range and that rotation takes several full turns.
TEST(KestoMotionTree, ValuesAreHeldToTheirRanges)
{
    auto motion = MakeMotion(10);
    const struct {
        CubicBezierProperty* property;
        double written, stored;
    } cases[] = {
        {motion->GetXProperty(), 6000, 5760},          {motion->GetYProperty(), -6000, -5760},
        {motion->GetScaleYProperty(), -8000, -7200},   {motion->GetScaleXProperty(), 7000, 7000},
        {motion->GetSkewXProperty(), 400, 360},        {motion->GetSkewYProperty(), -361, -360},
        {motion->GetRotationZProperty(), 1000, 1000},  {motion->GetRotationZProperty(), -5000, -5000},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.property->SetSimpleValueAtTime(Frame(5), c.written, true));
        EXPECT_EQ(ValueAt(c.property, 5000), c.stored);
    }
}

// With true the reset drops the later keyframes but keeps the value at time zero, so 50 now holds
// at frame 5 too. With false the property goes back to its default of 100.
TEST(KestoMotionTree, ResetsKeepOrDropTheValueAtTimeZero)
{
    auto motion = MakeMotion(10);
    CubicBezierProperty* scale = motion->GetScaleXProperty();
    scale->SetSimpleValueAtTime(Frame(0), 50, true);
    scale->SetSimpleValueAtTime(Frame(5), 200, true);
    motion->ResetScaleX(true);
    EXPECT_EQ(scale->GetTotalKeyframes(), 1u);
    EXPECT_EQ(ValueAt(scale, 5000), 50);
    motion->ResetScaleX(false);
    EXPECT_EQ(scale->GetTotalKeyframes(), 1u);
    EXPECT_EQ(ValueAt(scale, 0), 100);
}

// The scale is the rate times 1000. The call returns true only when it changed something, so
// repeating 24 gives false. Zero, negative rates and one too small to make a whole tick are
// refused and leave the scale at 24000.
TEST(KestoMotionTree, FrameRateSetsTheTimeScale)
{
    CKestoAnimationCore motion;
    EXPECT_TRUE(motion.SetFrameRate(24));
    EXPECT_EQ(motion.GetTimeScale(), 24000u);
    EXPECT_FALSE(motion.SetFrameRate(24));
    EXPECT_FALSE(motion.SetFrameRate(0));
    EXPECT_FALSE(motion.SetFrameRate(-5));
    EXPECT_FALSE(motion.SetFrameRate(1e-9));
    EXPECT_EQ(motion.GetTimeScale(), 24000u);
}

// The lookup returns null for an empty container or property id, and also for a property that
// exists but isn't a Bezier curve, like the integer added here. Callers therefore have to test the
// result.
TEST(KestoMotionTree, BezierLookupsNeedBothIdsAndACurve)
{
    auto motion = MakeMotion(10);
    EXPECT_EQ(motion->GetBezierPropertyHelper(u"", u"Motion_X"), nullptr);
    EXPECT_EQ(motion->GetBezierPropertyHelper(u"Basic_Motion", u""), nullptr);
    EXPECT_EQ(motion->GetBezierPropertyHelper(u"Basic_Motion", u"Motion_X"), motion->GetXProperty());
    ASSERT_TRUE(motion->GetHeadContainer().GetChildContainer(0)->AddProperty(u"Count", u"Constant_Int"));
    EXPECT_EQ(motion->GetBezierPropertyHelper(u"Basic_Motion", u"Count"), nullptr);
}

// Each known id must yield a property of the right type, still without an id of its own, so
// whoever asks the factory has to set it. The count of 74 (50 curves, 5 colours, 2 gradients, 8
// flags and 9 integers) catches a row lost from the table.
TEST(KestoPropertyFactory, KnowsTheApplicationsIdsExactly)
{
    const struct {
        const char16_t* type;
        std::vector<const char16_t*> ids;
    } kinds[] = {
        {u"Cubic_Bezier",
         {u"Motion_X", u"Motion_Y", u"Motion_Z", u"Rotation_X", u"Rotation_Y", u"Rotation_Z", u"Skew_X", u"Skew_Y",
          u"Scale_X", u"Scale_Y", u"Alpha_Amount", u"Brightness_Amount", u"Tint_Amount", u"AdvClr_R_Pct",
          u"AdvClr_R_Offset", u"AdvClr_G_Pct", u"AdvClr_G_Offset", u"AdvClr_B_Pct", u"AdvClr_B_Offset", u"AdvClr_A_Pct",
          u"AdvClr_A_Offset", u"DropShadow_BlurX", u"DropShadow_BlurY", u"DropShadow_Strength", u"DropShadow_Angle",
          u"DropShadow_Distance", u"Blur_BlurX", u"Blur_BlurY", u"Glow_BlurX", u"Glow_BlurY", u"Glow_Strength",
          u"Bevel_BlurX", u"Bevel_BlurY", u"Bevel_Strength", u"Bevel_Angle", u"Bevel_Distance", u"GradientGlow_BlurX",
          u"GradientGlow_BlurY", u"GradientGlow_Strength", u"GradientGlow_Angle", u"GradientGlow_Distance",
          u"GradientBevel_BlurX", u"GradientBevel_BlurY", u"GradientBevel_Strength", u"GradientBevel_Angle",
          u"GradientBevel_Distance", u"AdjColor_Brightness", u"AdjColor_Contrast", u"AdjColor_Saturation",
          u"AdjColor_Hue"}},
        {u"Keyframed_Color",
         {u"Tint_Color", u"DropShadow_Color", u"Glow_Color", u"Bevel_ShadowColor", u"Bevel_HilightColor"}},
        {u"Keyframed_Gradient", {u"GradientGlow_Gradient", u"GradientBevel_Gradient"}},
        {u"Constant_Bool",
         {u"DropShadow_Knockout", u"DropShadow_InnerShadow", u"DropShadow_HideObject", u"Glow_Knockout",
          u"Glow_InnerGlow", u"Bevel_Knockout", u"GradientGlow_Knockout", u"GradientBevel_Knockout"}},
        {u"Constant_UInt",
         {u"DropShadow_Quality", u"Blur_Quality", u"Glow_Quality", u"Bevel_Quality", u"Bevel_Type",
          u"GradientGlow_Quality", u"GradientGlow_Type", u"GradientBevel_Quality", u"GradientBevel_Type"}},
    };
    CKestoPropertyFactory factory;
    std::size_t answered = 0;
    for (const auto& kind : kinds)
        for (const char16_t* id : kind.ids) {
            std::unique_ptr<AnimationPropertyBase> p = factory.AllocateProperty(id);
            ASSERT_NE(p, nullptr);
            UTF16String type;
            p->GetPropertyTypeString(type);
            EXPECT_EQ(type, kind.type);
            EXPECT_TRUE(p->GetId().empty());
            ++answered;
        }
    EXPECT_EQ(answered, 74u);
    // Matching is exact: other case, a trailing space, an empty id and the id of a container all
    // give null.
    for (const char16_t* id : {u"motion_x", u"", u"Alpha_Color", u"Motion_X ", u"Filters"})
        EXPECT_EQ(factory.AllocateProperty(id), nullptr);
}

// ---------------------------------------------------------------- transforms

TEST(KestoMotionTransforms, SimpleLinearRotationReadsBackAsSet)
{
    // Eleven frames put the end keyframe at 10000. From a start of 10, one turn and 90 degrees
    // backwards gives 10 - 450 = -440, and the getter splits the difference back into direction,
    // turns and degrees.
    auto motion = MakeMotion(11);
    CubicBezierProperty* rotation = motion->GetRotationZProperty();
    rotation->Reset(10);
    ASSERT_TRUE(motion->SetSimpleLinearRotation(false, 1, 90));
    ASSERT_EQ(rotation->GetTotalKeyframes(), 2u);
    EXPECT_EQ(ValueAt(rotation, 0), 10);
    EXPECT_EQ(KeyTicks(rotation, 1), 10000);
    EXPECT_EQ(ValueAt(rotation, 10000), -440);
    bool increasing = true;
    unsigned int turns = 0, degrees = 0;
    ASSERT_TRUE(motion->GetSimpleLinearRotation(increasing, turns, degrees));
    EXPECT_FALSE(increasing);
    EXPECT_EQ(turns, 1u);
    EXPECT_EQ(degrees, 90u);

    // The rise is split by whole turns and the rest is cut to whole degrees, not rounded: 765 is 2
    // * 360 + 45, 400.7 gives 40 and -359.9 gives 359 backwards. A rise of 0 counts as increasing.
    const struct {
        double rise;
        bool increasing;
        unsigned int turns, degrees;
    } reads[] = {{765, true, 2, 45}, {400.7, true, 1, 40}, {-359.9, false, 0, 359}, {0, true, 0, 0}};
    for (const auto& r : reads) {
        rotation->Reset(0);
        rotation->SetSimpleValueAtTime(Frame(10), r.rise, false);
        ASSERT_TRUE(motion->GetSimpleLinearRotation(increasing, turns, degrees)) << r.rise;
        EXPECT_EQ(increasing, r.increasing) << r.rise;
        EXPECT_EQ(turns, r.turns) << r.rise;
        EXPECT_EQ(degrees, r.degrees) << r.rise;
    }

    // No amount: a single keyframe, which is not a simple linear rotation.
    ASSERT_TRUE(motion->SetSimpleLinearRotation(true, 0, 0));
    EXPECT_EQ(rotation->GetTotalKeyframes(), 1u);
    EXPECT_FALSE(motion->IsSimpleLinearZRotation());

    // A keyframe in between ends it.
    ASSERT_TRUE(motion->SetSimpleLinearRotation(true, 0, 90));
    // The inserted keyframe lies on the line and changes no value, yet the rotation no longer has
    // just its start and end keyframes.
    rotation->InsertKeyframe(Frame(4));
    EXPECT_FALSE(motion->GetSimpleLinearRotation(increasing, turns, degrees));
}

// The product with 360 doesn't fit 32 bits, so it has to be worked out in double. The result,
// about 1.5e12, is still exact there, which is why the test can compare for equality and get all
// the turns back.
TEST(KestoMotionTransforms, HugeTurnCountsDoNotWrap)
{
    auto motion = MakeMotion(11);
    ASSERT_TRUE(motion->SetSimpleLinearRotation(true, 0xFFFFFFFFu, 359));
    EXPECT_EQ(ValueAt(motion->GetRotationZProperty(), 10000), 4294967295.0 * 360.0 + 359.0);
    bool increasing = false;
    unsigned int turns = 0, degrees = 0;
    ASSERT_TRUE(motion->GetSimpleLinearRotation(increasing, turns, degrees));
    EXPECT_TRUE(increasing);
    EXPECT_EQ(turns, 0xFFFFFFFFu);
    EXPECT_EQ(degrees, 359u);
}

// The added rotation is measured from the direction in which the path starts, not from the x axis.
// A straight path therefore adds nothing, whichever way it points, and the author's 30 degrees
// stay in each of the 10 frames.
TEST(KestoMotionTransforms, OrientToPathKeepsTheStartRotationOnAStraightPath)
{
    for (const auto& [ex, ey] : {std::pair{100.0, 0.0}, std::pair{0.0, 100.0}, std::pair{-50.0, -50.0}}) {
        auto motion = MakeMotion(10);
        AddPathPoint(*motion, 9000, ex, ey);
        motion->GetRotationZProperty()->Reset(30);
        motion->SetOrientToPath(true);
        EXPECT_TRUE(motion->GetOrientToPath());
        CubicBezierProperty* rotation = motion->GetRotationZProperty();
        // The rotation now has a keyframe per frame worked out from the path, so the flag keeps an
        // ease from being applied to it again.
        EXPECT_TRUE(rotation->GetIgnoreTimeMap());
        EXPECT_EQ(rotation->GetTotalKeyframes(), 10u);
        for (std::int64_t frame = 0; frame < 10; ++frame)
            EXPECT_NEAR(ValueAt(rotation, frame * 1000), 30.0, 1e-9) << frame;
        bool increasing;
        unsigned int turns, degrees;
        EXPECT_FALSE(motion->GetSimpleLinearRotation(increasing, turns, degrees));
    }
}

TEST(KestoMotionTransforms, OrientToPathFollowsATurnAndTheAuthorsOffset)
{
    // From +x at the origin round to +y at (100, 100).
    auto motion = MakeMotion(21);
    // The end point is added first and the handles are set afterwards. Both handles sit at (100,
    // 0), so the curve leaves along +x and arrives along +y.
    AddPathPoint(*motion, 20000, 100.0, 100.0);
    ASSERT_TRUE(motion->Set2DBezierPointData(0, 0, 0, 0, 0, 100, 0));
    ASSERT_TRUE(motion->Set2DBezierPointData(1, 100, 0, 100, 100, 100, 100));
    motion->SetOrientToPath(true);
    CubicBezierProperty* rotation = motion->GetRotationZProperty();
    std::vector<double> before;
    for (std::int64_t frame = 0; frame < 21; ++frame)
        before.push_back(ValueAt(rotation, frame * 1000));
    // The rotation starts at 0, never falls and ends near 90. The wide tolerance applies to the
    // last frame only.
    EXPECT_EQ(before[0], 0.0);
    EXPECT_GT(before[10], 30.0);
    EXPECT_NEAR(before[20], 90.0, 5.0);
    for (std::size_t i = 2; i < before.size(); ++i)
        EXPECT_GE(before[i], before[i - 1] - 1e-9) << i;

    // The author's rotation at a frame becomes an offset of every frame.
    ASSERT_TRUE(motion->SetRotationZ(Frame(5), before[5] + 35.0));
    for (std::int64_t frame = 0; frame < 21; ++frame)
        EXPECT_NEAR(ValueAt(rotation, frame * 1000), before[static_cast<std::size_t>(frame)] + 35.0, 1e-6) << frame;

    // Off again: one keyframe with the value at time zero.
    motion->SetOrientToPath(false);
    // Frame 0 was 0 + 35, so 35 is what remains when the option is switched off.
    EXPECT_EQ(rotation->GetTotalKeyframes(), 1u);
    EXPECT_FALSE(rotation->GetIgnoreTimeMap());
    EXPECT_NEAR(ValueAt(rotation, 7000), 35.0, 1e-6);
}

// A sine ease sends the target back along its path for part of the time. If the direction were
// taken from the movement between frames, the rotation would flip by 180 degrees there; it must
// come from the path itself.
TEST(KestoMotionTransforms, OrientToPathTurnsRoundWhereTheEaseRunsBack)
{
    auto motion = MakeMotion(30);
    AddPathPoint(*motion, 29000, 290.0, 0.0);
    unsigned int ease = 0;
    ASSERT_TRUE(motion->AddSimpleTimeMap(Core::kSimpleEaseSineWave, true, 0, ease));
    // Both position curves need the same time map, or x and y would be eased apart and the target
    // would leave the path.
    motion->GetXProperty()->SetTimeMapIndex(static_cast<int>(ease));
    motion->GetYProperty()->SetTimeMapIndex(static_cast<int>(ease));
    motion->GetRotationZProperty()->Reset(30);
    motion->SetOrientToPath(true);
    // The target runs backwards somewhere, yet faces the way of the path all along.
    bool backwards = false;
    // Keeps the last x so that a step back can be seen. Without the final check on the flag the
    // test would pass even if the ease never reversed.
    double previous = 0.0;
    for (std::int64_t frame = 0; frame < 30; ++frame) {
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(motion->Get2DPosition(Frame(frame), x, y));
        backwards = backwards || x < previous - 1e-6;
        previous = x;
        EXPECT_NEAR(ValueAt(motion->GetRotationZProperty(), frame * 1000), 30.0, 1e-9) << frame;
    }
    EXPECT_TRUE(backwards);
}

// Without movement there is no direction to follow, so the rotation keeps its single keyframe and
// its value of 12.
TEST(KestoMotionTransforms, OrientToPathWithoutMovementOrBeyondTheTimeline)
{
    auto still = MakeMotion(10);
    still->GetRotationZProperty()->Reset(12);
    still->SetOrientToPath(true);
    EXPECT_EQ(still->GetRotationZProperty()->GetTotalKeyframes(), 1u);
    EXPECT_EQ(ValueAt(still->GetRotationZProperty(), 5000), 12);

    // A span longer than the timeline holds gets no keyframe per frame.
    auto endless = MakeMotion(10);
    AddPathPoint(*endless, 9000, 100.0, 100.0);
    // 2^40 frames would mean about a million million keyframes. The option leaves the rotation at
    // one keyframe instead of trying to fill the span.
    endless->SetDuration(Frame(std::int64_t{1} << 40), false);
    endless->SetOrientToPath(true);
    EXPECT_EQ(endless->GetRotationZProperty()->GetTotalKeyframes(), 1u);
}

// Adding the third dimension puts Motion_Z behind Motion_Y and the two new rotations in front of
// Rotation_Z, so Rotation_Z is no longer third in its container.
TEST(KestoMotionTransforms, ThreeDPropertiesComeAndGo)
{
    auto motion = MakeMotion(5);
    AddPathPoint(*motion, 2000, 10.0, 0.0);
    AddPathPoint(*motion, 4000, 20.0, 0.0);
    ASSERT_TRUE(motion->Add3DProperties());
    EXPECT_TRUE(motion->Has3DProperties());
    EXPECT_EQ(PropertyIds(motion->GetHeadContainer().GetChildContainer(0)),
              (std::vector<UTF16String>{u"Motion_X", u"Motion_Y", u"Motion_Z", u"Rotation_X", u"Rotation_Y",
                                        u"Rotation_Z"}));
    CubicBezierProperty* z = motion->GetZProperty();
    // The path needs a Z keyframe at each X keyframe, so the new curve copies their times and
    // holds 0 at each of them.
    ASSERT_EQ(z->GetTotalKeyframes(), 3u);
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(KeyTicks(z, i), KeyTicks(motion->GetXProperty(), i));
        EXPECT_EQ(z->GetKeyframePtr(i)->Value().anchor.value, 0.0);
    }
    EXPECT_TRUE(motion->PropertyIsSpatial(z));
    // Adding twice is refused with false, while removing twice, at the end of the test, succeeds
    // both times.
    EXPECT_FALSE(motion->Add3DProperties());
    double x, y, zz;
    EXPECT_TRUE(motion->Get3DRotation(Frame(1), x, y, zz));
    EXPECT_TRUE(motion->SetRotationX(Frame(1), 15));
    EXPECT_TRUE(motion->SetPosition(Frame(4), 20, 0, 20000));
    EXPECT_TRUE(motion->Get3DPosition(Frame(4), x, y, zz));
    // Z has a wider range than x and y: 20000 is held to 10000, not to 5760.
    EXPECT_EQ(zz, 10000.0);

    ASSERT_TRUE(motion->Remove3DProperties());
    // Once the properties are gone, the 3D calls fail instead of bringing them back.
    EXPECT_EQ(motion->GetZProperty(), nullptr);
    EXPECT_FALSE(motion->Get3DPosition(Frame(1), x, y, zz));
    EXPECT_FALSE(motion->SetRotationX(Frame(1), 15));
    EXPECT_FALSE(motion->Has3DProperties());
    EXPECT_TRUE(motion->Remove3DProperties());
}

// Growth multiplies each keyframe: 100 becomes 200 and 4000 becomes 8000. That is past the 7200
// which a plain write is held to, so growing isn't clipped. A factor of 0 leaves the vertical
// scale alone.
TEST(KestoMotionTransforms, ScaleGrowthOffsetsAndPositionChanges)
{
    auto motion = MakeMotion(5);
    EXPECT_FALSE(motion->Has2DPositionChanges());
    motion->SetScaleX(Frame(3), 4000);
    ASSERT_TRUE(motion->GrowScaleValues(2, 0));
    EXPECT_EQ(ValueAt(motion->GetScaleXProperty(), 3000), 8000);
    EXPECT_EQ(ValueAt(motion->GetScaleXProperty(), 0), 200);
    EXPECT_EQ(ValueAt(motion->GetScaleYProperty(), 0), 100);

    double x = 1, y = 2, z = 3;
    // The offsets are optional. Until they are set, the getter fails and leaves the caller's
    // values as they were.
    EXPECT_FALSE(motion->GetOptimalXFormPointOffsets(x, y, z));
    EXPECT_EQ(x, 1);
    motion->SetOptimalXFormPointOffsets(0.5, 0.5, 0);
    ASSERT_TRUE(motion->GetOptimalXFormPointOffsets(x, y, z));
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, 0.5);
    EXPECT_EQ(z, 0);

    // A second keyframe at the same place isn't a position change; only a differing value makes
    // the answer true.
    AddPathPoint(*motion, 4000, 0.0, 0.0);
    EXPECT_FALSE(motion->Has2DPositionChanges());
    motion->SetPosition(Frame(4), 10, 0, 0);
    EXPECT_TRUE(motion->Has2DPositionChanges());
    EXPECT_FALSE(motion->Has3DPositionChanges());
}

// ---------------------------------------------------------------- path editing

TEST(KestoMotionPathEditing, NewPathIsMovedToTheOriginAndRetimed)
{
    // The new path replaces the old one, shifted by (-50, -50) so that it starts at the origin.
    // The end points are pinned to the first and last frame, and the point between them roves.
    auto motion = MakeMotion(11);
    std::vector<Kesto2DPathPoint> points;
    for (const auto& [x, y] : {std::pair{50.0, 50.0}, std::pair{150.0, 50.0}, std::pair{250.0, 100.0}})
        points.push_back({x, y, x, y, x, y});
    motion->SetNew2DBezierPath(points);
    ASSERT_EQ(motion->GetTotalPathBezierPoints(), 3u);
    const double expected[3][2] = {{0, 0}, {100, 0}, {200, 50}};
    for (unsigned int i = 0; i < 3; ++i) {
        double px, py, ax, ay, nx, ny;
        ASSERT_TRUE(motion->Get2DBezierPointData(i, px, py, ax, ay, nx, ny));
        EXPECT_EQ(ax, expected[i][0]);
        EXPECT_EQ(ay, expected[i][1]);
    }
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 0), 0);
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 2), 10000);
    EXPECT_FALSE(motion->GetPathKeyframeRovingStatus(0));
    EXPECT_TRUE(motion->GetPathKeyframeRovingStatus(1));
    EXPECT_FALSE(motion->GetPathKeyframeRovingStatus(2));
    // Re-timed by length: 100 of 100 + sqrt(100^2 + 50^2).
    const double share = 100.0 / (100.0 + std::sqrt(12500.0));
    // The share is 100 / 211.8, about 0.472, so the middle point lands near tick 4721. X and Y
    // must get the same time, since a path point is a keyframe in both curves.
    EXPECT_NEAR(static_cast<double>(KeyTicks(motion->GetXProperty(), 1)), 10000.0 * share, 1.0);
    EXPECT_EQ(KeyTicks(motion->GetYProperty(), 1), KeyTicks(motion->GetXProperty(), 1));
    // Setting a path must leave later re-timing switched on.
    EXPECT_FALSE(motion->GetPathManager().suspendRecalculation);

    // The kinds must match the motion.
    std::vector<Kesto3DPathPoint> points3D(2);
    // A 3D path on a 2D motion is ignored without a report, and so is a 2D path once the 3D
    // properties exist. The point count is the only sign of it.
    points3D[1].anchorX = 10;
    motion->SetNew3DBezierPath(points3D);
    EXPECT_EQ(motion->GetTotalPathBezierPoints(), 3u);
    ASSERT_TRUE(motion->Add3DProperties());
    motion->SetNew2DBezierPath(points);
    EXPECT_EQ(motion->GetTotalPathBezierPoints(), 3u);
    motion->SetNew3DBezierPath(points3D);
    EXPECT_EQ(motion->GetTotalPathBezierPoints(), 2u);
}

// Keyframes need times of their own. The first point takes 0, 99 points fill 10 to 990 and the
// last takes 1000, which makes 101 of the 150. Rising times show that no two points share a tick
// and none falls before zero.
TEST(KestoMotionPathEditing, MorePointsThanTheSpanHoldsAreDroppedNotPutBeforeTimeZero)
{
    // One frame of 1000 ticks gives room for 99 points after the first at steps of 10.
    auto motion = MakeMotion(2);
    std::vector<Kesto2DPathPoint> points;
    for (int i = 0; i < 150; ++i)
        points.push_back({double(i), 0, double(i), 0, double(i), 0});
    motion->SetNew2DBezierPath(points);
    const unsigned int count = motion->GetTotalPathBezierPoints();
    EXPECT_EQ(count, 101u);
    for (unsigned int i = 1; i < count; ++i)
        EXPECT_GT(KeyTicks(motion->GetXProperty(), i), KeyTicks(motion->GetXProperty(), i - 1)) << i;
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), count - 1), 1000);
}

// The two new points go behind point 1, between 3000 and 6000. They cut the stretch from 100 to
// 400 into thirds, which gives the times 4000 and 5000. Only they rove, so the four existing
// points keep their times.
TEST(KestoMotionPathEditing, RovingSegmentsAreInsertedBetweenTwoPoints)
{
    auto motion = MakeMotion(10);
    AddPathPoint(*motion, 3000, 100.0, 0.0);
    AddPathPoint(*motion, 6000, 400.0, 0.0);
    AddPathPoint(*motion, 9000, 500.0, 0.0);
    motion->Insert2DRovingPathSegment(1, {{200, 0, 200, 0, 200, 0}, {300, 0, 300, 0, 300, 0}});
    ASSERT_EQ(motion->GetTotalPathBezierPoints(), 6u);
    // Evenly along the straight segment, so the re-timing keeps 4000 and 5000.
    const std::int64_t ticks[] = {0, 3000, 4000, 5000, 6000, 9000};
    const double xs[] = {0, 100, 200, 300, 400, 500};
    for (unsigned int i = 0; i < 6; ++i) {
        EXPECT_EQ(KeyTicks(motion->GetXProperty(), i), ticks[i]) << i;
        EXPECT_EQ(KeyTicks(motion->GetYProperty(), i), ticks[i]) << i;
        double px, py, ax, ay, nx, ny;
        ASSERT_TRUE(motion->Get2DBezierPointData(i, px, py, ax, ay, nx, ny));
        EXPECT_EQ(ax, xs[i]) << i;
        EXPECT_EQ(motion->GetPathKeyframeRovingStatus(i), i == 2 || i == 3) << i;
    }

    // Nothing behind the last point.
    motion->Insert2DRovingPathSegment(5, {{1, 1, 1, 1, 1, 1}});
    motion->Insert2DRovingPathSegment(2, {});
    EXPECT_EQ(motion->GetTotalPathBezierPoints(), 6u);
}

// Point 1 roves, so its time depends on the path lengths around it. Inside the batch it stays at
// 3000 while the points move, and the end of the batch places it once from the final shape: 200 /
// 800 of 4000 ticks is 1000. Stopping after the second change would have given 1333.
TEST(KestoMotionPathEditing, ABatchRetimesOnceAtItsEnd)
{
    auto motion = MakeMotion(5);
    AddPathPoint(*motion, 3000, 100.0, 0.0, true);
    AddPathPoint(*motion, 4000, 300.0, 0.0);
    motion->BeginBatchSpatialPathChange();
    ASSERT_TRUE(motion->Set2DBezierPointData(2, 600, 0, 600, 0, 600, 0));
    ASSERT_TRUE(motion->Set2DBezierPointData(1, 200, 0, 200, 0, 200, 0));
    ASSERT_TRUE(motion->Set2DBezierPointData(2, 800, 0, 800, 0, 800, 0));
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 1), 3000);
    EXPECT_TRUE(motion->GetPathManager().suspendRecalculation);
    motion->EndBatchSpatialPathChange();
    EXPECT_FALSE(motion->GetPathManager().suspendRecalculation);
    // 200 of 800.
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 1), 1000);
}

// Resetting the rotation to one keyframe serves as a marker: if the keyframes per frame come back,
// the orientation was worked out again. The first offset, with true as its last argument, leaves
// the marker alone. The ranged offset recomputes even though it moves the points by zero.
TEST(KestoMotionPathEditing, OffsetsAndOrientation)
{
    auto motion = MakeMotion(10);
    AddPathPoint(*motion, 9000, 0.0, 100.0);
    motion->SetOrientToPath(true);
    const unsigned int keyframes = motion->GetRotationZProperty()->GetTotalKeyframes();
    motion->GetRotationZProperty()->Reset(0);
    motion->OffsetPathPoints(10, 10, 0, true);
    EXPECT_EQ(motion->GetRotationZProperty()->GetTotalKeyframes(), 1u);
    ASSERT_TRUE(motion->OffsetPathPointsInRange(0, 0, 0, 1, 1));
    EXPECT_EQ(motion->GetRotationZProperty()->GetTotalKeyframes(), keyframes);
}

// ---------------------------------------------------------------- colour effects

TEST(KestoMotionColorEffects, NewEffectsHoldTheirDefaults)
{
    // A tint starts as red with an amount of 0. Asking it for an alpha value fails and leaves the
    // output untouched.
    auto motion = MakeMotion(10);
    EXPECT_FALSE(motion->HasActiveColorTransform());
    ASSERT_TRUE(motion->SetColorTransform(u"Tint_ColorXform"));
    EXPECT_TRUE(motion->ActiveColorXformIsTint());
    EXPECT_EQ(PropertyIds(motion->GetActiveColorXformContainer()),
              (std::vector<UTF16String>{u"Tint_Color", u"Tint_Amount"}));
    double amount = -1;
    BasicRGBAColor color;
    ASSERT_TRUE(motion->GetTintValues(Frame(3), amount, color));
    EXPECT_EQ(amount, 0);
    EXPECT_FALSE(color != Rgba8(255, 0, 0, 255));
    double alpha = -1;
    EXPECT_FALSE(motion->GetAlphaValue(Frame(3), alpha));
    EXPECT_EQ(alpha, -1);

    ASSERT_TRUE(motion->SetColorTransform(u"Advanced_ColorXform"));
    double v[8];
    ASSERT_TRUE(motion->GetAdvancedColorValues(Frame(2), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
    // The eight values come in pairs of percentage and offset, so even places default to 100 and
    // odd ones to 0.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], i % 2 == 0 ? 100 : 0) << i;
}

// Alpha stops at 100, brightness at -100 on the low side and the advanced offsets at 255. Each
// effect brings its own ranges, so this has to hold right after the effect is chosen.
TEST(KestoMotionColorEffects, ValuesAreHeldToTheKindsRanges)
{
    auto motion = MakeMotion(10);
    double value = 0;
    ASSERT_TRUE(motion->SetColorTransform(u"Alpha_ColorXform"));
    ASSERT_TRUE(motion->SetAlphaValue(Frame(4), 150));
    ASSERT_TRUE(motion->GetAlphaValue(Frame(4), value));
    EXPECT_EQ(value, 100);
    ASSERT_TRUE(motion->SetColorTransform(u"Brightness_ColorXform"));
    ASSERT_TRUE(motion->SetBrightnessValue(Frame(4), -150));
    ASSERT_TRUE(motion->GetBrightnessValue(Frame(4), value));
    EXPECT_EQ(value, -100);
    ASSERT_TRUE(motion->SetColorTransform(u"Advanced_ColorXform"));
    ASSERT_TRUE(motion->SetAdvancedColorValues(Frame(4), 100, 300, 100, 0, 100, 0, 100, 0));
    double v[8];
    ASSERT_TRUE(motion->GetAdvancedColorValues(Frame(4), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
    EXPECT_EQ(v[1], 255);
    // The value it already has adds no keyframe.
    CubicBezierProperty* redPct = motion->GetColorTransformBezierProperty(u"AdvClr_R_Pct");
    EXPECT_EQ(redPct->GetTotalKeyframes(), 1u);
}

// Choosing a kind always starts afresh, even if it is the present kind: the alpha keyed to 40 is
// back at 100. A caller who wants to keep the values must not choose the kind again.
TEST(KestoMotionColorEffects, ChoosingAKindDiscardsThePresentEffect)
{
    auto motion = MakeMotion(10);
    ASSERT_TRUE(motion->SetColorTransform(u"Alpha_ColorXform"));
    ASSERT_TRUE(motion->SetAlphaValue(Frame(4), 40));
    ASSERT_TRUE(motion->SetColorTransform(u"Alpha_ColorXform"));
    EXPECT_EQ(motion->GetColorTransformBezierProperty(u"Alpha_Amount")->GetTotalKeyframes(), 1u);
    double alpha = 0;
    ASSERT_TRUE(motion->GetAlphaValue(Frame(4), alpha));
    EXPECT_EQ(alpha, 100);

    // An unknown kind fails, but the effect that was there is already gone by then.
    EXPECT_FALSE(motion->SetColorTransform(u"ColorXform"));
    EXPECT_FALSE(motion->HasActiveColorTransform());
    ASSERT_TRUE(motion->SetColorTransform(u"Tint_ColorXform"));
    ASSERT_TRUE(motion->RemoveColorTransform());
    EXPECT_FALSE(motion->HasActiveColorTransform());
}

// The first argument limits the reset to the property named by the second. A name the effect
// doesn't have, or no name, then resets nothing; false resets the whole effect.
TEST(KestoMotionColorEffects, ResettingAllOrOneProperty)
{
    auto motion = MakeMotion(10);
    ASSERT_TRUE(motion->SetColorTransform(u"Tint_ColorXform"));
    // Gives both tint properties a second keyframe. The ASSERT leaves only this lambda, so the
    // test itself goes on after a failure here.
    auto dirty = [&]() { ASSERT_TRUE(motion->SetTintValues(Frame(4), 60, Rgba8(0, 0, 255, 255))); };
    auto keyframes = [&]() {
        return std::pair{motion->GetColorTransformBezierProperty(u"Tint_Amount")->GetTotalKeyframes(),
                         motion->GetColorTransformColorProperty(u"Tint_Color")->GetTotalKeyframes()};
    };
    const UTF16String tintColor = u"Tint_Color", alphaAmount = u"Alpha_Amount";
    dirty();
    motion->ResetColorTransform(true, &tintColor);
    EXPECT_EQ(keyframes(), (std::pair{2u, 1u}));
    motion->ResetColorTransform(true, &alphaAmount);
    motion->ResetColorTransform(true, nullptr);
    EXPECT_EQ(keyframes(), (std::pair{2u, 1u}));
    motion->ResetColorTransform(false, nullptr);
    EXPECT_EQ(keyframes(), (std::pair{1u, 1u}));

    // Alpha resets whatever it is asked.
    ASSERT_TRUE(motion->SetColorTransform(u"Alpha_ColorXform"));
    ASSERT_TRUE(motion->SetAlphaValue(Frame(4), 40));
    // The same call that did nothing for a tint does reset alpha, which has just one property.
    motion->ResetColorTransform(true, nullptr);
    EXPECT_EQ(motion->GetColorTransformBezierProperty(u"Alpha_Amount")->GetTotalKeyframes(), 1u);
}

// Only a single effect container counts as active. With two, neither reading nor writing picks one
// of them; both fail. Choosing a kind clears the container list first, which puts the motion right
// again.
TEST(KestoMotionColorEffects, TwoEffectContainersMeanNoActiveEffect)
{
    auto motion = MakeMotion(10);
    CPropertyContainer* colors = motion->GetHeadContainer().GetFirstContainerWithId(u"Colors");
    ASSERT_TRUE(motion->SetColorTransform(u"Alpha_ColorXform"));
    colors->AddPropertyContainer(u"Brightness_ColorXform");
    EXPECT_FALSE(motion->HasActiveColorTransform());
    double alpha = 0;
    EXPECT_FALSE(motion->GetAlphaValue(Frame(1), alpha));
    EXPECT_FALSE(motion->SetAlphaValue(Frame(1), 20));
    ASSERT_TRUE(motion->SetColorTransform(u"Brightness_ColorXform"));
    EXPECT_EQ(colors->GetTotalChildContainers(), 1u);
}

// Writes a current motion and renames its effect container to the older id in the text. After
// reading it must still count as advanced, and its offsets must be clipped at 255 and -255, so the
// ranges have to be attached for the older id as well.
TEST(KestoMotionColorEffects, OlderEffectIdsReadAsTheirKindWithTheirRanges)
{
    auto motion = MakeMotion(10);
    ASSERT_TRUE(motion->SetColorTransform(u"Advanced_ColorXform"));
    UTF16String xml;
    ASSERT_TRUE(motion->GetXmlDescription(xml));
    const UTF16String current = u"Advanced_ColorXform";
    const std::size_t at = xml.find(current);
    ASSERT_NE(at, UTF16String::npos);
    xml.replace(at, current.size(), u"Advanced_Color");

    CKestoAnimationCore read;
    ASSERT_TRUE(read.SetXmlDescription(xml, true));
    EXPECT_TRUE(read.ActiveColorXformIsAdvanced());
    ASSERT_TRUE(read.SetAdvancedColorValues(Frame(4), 100, 300, 100, 0, 100, 0, 100, -300));
    double v[8];
    ASSERT_TRUE(read.GetAdvancedColorValues(Frame(4), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
    EXPECT_EQ(v[1], 255);
    EXPECT_EQ(v[7], -255);
}

// ---------------------------------------------------------------- filters

TEST(KestoMotionFilters, AddingAndInsertingFilters)
{
    // The index works both ways: adding reports the place taken, while inserting reads the wanted
    // place and writes back the real one. With three filters present, 7 is cut to 3, the end of
    // the list.
    auto motion = MakeMotion(10);
    unsigned int index = 99;
    ASSERT_TRUE(motion->AddFilter(u"Blur_Filter", index));
    EXPECT_EQ(index, 0u);
    ASSERT_TRUE(motion->AddFilter(u"Glow_Filter", index));
    EXPECT_EQ(index, 1u);
    index = 0;
    ASSERT_TRUE(motion->InsertFilter(u"Bevel_Filter", index));
    EXPECT_EQ(index, 0u);
    index = 7;
    ASSERT_TRUE(motion->InsertFilter(u"AdjustColor_Filter", index));
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(FilterIds(*motion),
              (std::vector<UTF16String>{u"Bevel_Filter", u"Blur_Filter", u"Glow_Filter", u"AdjustColor_Filter"}));
    // Even a refused insert has the index cut to the present count of 4, so the output isn't proof
    // of success.
    index = 9;
    EXPECT_FALSE(motion->InsertFilter(u"Shadow_Filter", index));
    EXPECT_EQ(index, 4u);
    EXPECT_EQ(motion->GetTotalFilters(), 4u);
    // An index without a filter counts as enabled.
    EXPECT_TRUE(motion->FilterIsEnabled(5));
    motion->EnableFilter(1, false);
    EXPECT_FALSE(motion->FilterIsEnabled(1));
    // The list shrinks to three filters, so index 3, valid a moment ago, is now out of range.
    ASSERT_TRUE(motion->RemoveFilter(0));
    EXPECT_FALSE(motion->RemoveFilter(3));
    EXPECT_TRUE(motion->RemoveAllFilters());
    EXPECT_FALSE(motion->HasFilters());
    EXPECT_TRUE(motion->RemoveAllFilters());
}

// The target place is counted before the filter is taken out. Moving 0 to 2 lands in front of the
// third filter, giving BAC, and 3 means the end. Moving a filter to its own place or the one right
// behind it changes nothing but succeeds; 4 lies past the end and fails.
TEST(KestoMotionFilters, MovingAFilterNamesThePlaceInFrontOfWhichItLands)
{
    const struct {
        unsigned int from, to;
        bool ok;
        const char16_t* order;
    } moves[] = {{0, 2, true, u"BAC"}, {0, 3, true, u"BCA"}, {2, 0, true, u"CAB"},
                 {1, 1, true, u"ABC"}, {1, 2, true, u"ABC"}, {0, 4, false, u"ABC"}};
    for (const auto& m : moves) {
        auto motion = MakeMotion(10);
        const char16_t* kinds[] = {u"Blur_Filter", u"Glow_Filter", u"Bevel_Filter"};
        unsigned int index = 0;
        for (const char16_t* kind : kinds)
            ASSERT_TRUE(motion->AddFilter(kind, index));
        EXPECT_EQ(motion->MoveFilter(m.from, m.to), m.ok);
        // Turns the letters into filter ids, with A for the first one added, so the table can
        // state each order as three letters.
        std::vector<UTF16String> expected;
        for (const char16_t* c = m.order; *c; ++c)
            expected.push_back(kinds[*c - u'A']);
        EXPECT_EQ(FilterIds(*motion), expected) << m.from << " to " << m.to;
    }
}

TEST(KestoMotionFilters, NewFiltersHoldTheirDefaultsAndRanges)
{
    auto motion = MakeMotion(10);
    unsigned int index = 0;
    ASSERT_TRUE(motion->AddFilter(u"DropShadow_Filter", index));
    double blurX, blurY, strength, angle, distance;
    BasicRGBAColor color;
    // The flags start as true and the quality as 9, so the defaults below can only come from the
    // call.
    bool knockout = true, inner = true, hide = true;
    unsigned int quality = 9;
    ASSERT_TRUE(motion->GetDropShadowFilterValues(0, Frame(5), blurX, blurY, strength, angle, distance, color,
                                                  knockout, inner, hide, quality));
    EXPECT_EQ(std::vector<double>({blurX, blurY, strength, angle, distance}),
              std::vector<double>({4, 4, 100, 45, 4}));
    EXPECT_FALSE(color != Rgba8(0, 0, 0, 255));
    EXPECT_FALSE(knockout || inner || hide);
    // The getter reports at least 1, while the stored property holds 0. Code that reads the
    // property directly sees the raw number.
    EXPECT_EQ(quality, 1u);
    EXPECT_EQ(motion->GetFilterUintProperty(0, u"DropShadow_Quality")->StoredValue(), 0u);

    ASSERT_TRUE(motion->AddFilter(u"Blur_Filter", index));
    // Blur is held to 0..255 and quality to 1..3, as the rows show at both ends and in the middle.
    const struct {
        double blur;
        unsigned int quality;
        double storedBlur;
        unsigned int storedQuality;
    } blurs[] = {{300, 7, 255, 3}, {-4, 0, 0, 1}, {12, 2, 12, 2}};
    for (const auto& b : blurs) {
        ASSERT_TRUE(motion->SetBlurFilterValues(1, Frame(5), b.blur, b.blur, b.quality));
        ASSERT_TRUE(motion->GetBlurFilterValues(1, Frame(5), blurX, blurY, quality));
        EXPECT_EQ(blurX, b.storedBlur);
        EXPECT_EQ(quality, b.storedQuality);
    }
    blurX = -1;
    quality = 77;
    // Filter 0 is a drop shadow, so reading blur values from it fails and leaves the outputs
    // alone.
    EXPECT_FALSE(motion->GetBlurFilterValues(0, Frame(5), blurX, blurY, quality));
    EXPECT_EQ(blurX, -1);
    EXPECT_EQ(quality, 77u);

    ASSERT_TRUE(motion->AddFilter(u"GradientGlow_Filter", index));
    BasicColorGradient gradient;
    unsigned int type = 9;
    ASSERT_TRUE(motion->GetGradientGlowFilterValues(2, Frame(1), blurX, blurY, strength, angle, distance, knockout,
                                                    type, gradient, quality));
    EXPECT_EQ(type, 1u);
    ASSERT_EQ(gradient.GetCount(), 2u);
    // The first gradient colour is white with alpha 0, so the glow starts out fully transparent.
    EXPECT_FALSE(gradient.colors[0] != Rgba8(255, 255, 255, 0));
    // The lookup gives null when the id names a property of another type, and also when the id
    // belongs to a different filter.
    EXPECT_EQ(motion->GetFilterBezierProperty(0, u"DropShadow_Color"), nullptr);
    EXPECT_EQ(motion->GetFilterBezierProperty(0, u"Blur_BlurX"), nullptr);
    EXPECT_NE(motion->GetFilterBezierProperty(1, u"Blur_BlurX"), nullptr);
}

// Works like the colour effect reset: true without an id does nothing, and an id must match in
// full, so the name missing its last letter has no effect. The full id resets the colour alone and
// leaves the blur at two keyframes.
TEST(KestoMotionFilters, ResettingAFilterOrOneParameter)
{
    auto motion = MakeMotion(10);
    unsigned int index = 0;
    ASSERT_TRUE(motion->AddFilter(u"Glow_Filter", index));
    ASSERT_TRUE(motion->SetGlowFilterValues(0, Frame(5), 10, 10, 200, Rgba8(0, 255, 0, 255), true, true, 3));
    CPropertyContainer* glow = motion->GetFilterChildContainer(0);
    auto colorKeys = [&]() { return motion->GetFilterColorProperty(0, u"Glow_Color")->GetTotalKeyframes(); };
    auto blurKeys = [&]() { return motion->GetFilterBezierProperty(0, u"Glow_BlurX")->GetTotalKeyframes(); };
    motion->ResetFilter(glow, true, nullptr);
    const UTF16String shortId = u"Glow_Colo", colorId = u"Glow_Color";
    motion->ResetFilter(glow, true, &shortId);
    EXPECT_EQ(colorKeys(), 2u);
    motion->ResetFilter(glow, true, &colorId);
    EXPECT_EQ(colorKeys(), 1u);
    EXPECT_EQ(blurKeys(), 2u);
    // The full reset also returns the constant flags, which have no keyframes, to their defaults.
    motion->ResetFilter(glow, false, nullptr);
    EXPECT_EQ(blurKeys(), 1u);
    bool knockout = true;
    motion->GetFilterBoolProperty(0, u"Glow_Knockout")->GetValue(knockout);
    EXPECT_FALSE(knockout);
}

// ---------------------------------------------------------------- groups

TEST(KestoMotionGroups, KeyframeTestLooksOnlyAtTheSelectedGroups)
{
    // Puts keyframes of different properties on different frames, so that a hit can be traced to
    // one group: path at 6, scale at 4, tint at 5, blur at 7 and drop shadow at 8.
    auto motion = MakeMotion(10);
    AddPathPoint(*motion, 3000, 10.0, 0.0, true);
    AddPathPoint(*motion, 6000, 20.0, 0.0);
    AddPathPoint(*motion, 9000, 30.0, 0.0);
    // Later changes could otherwise re-time the roving point and move it away from 3000.
    motion->GetPathManager().suspendRecalculation = true; // keep the roving keyframe at 3000
    motion->SetScaleX(Frame(4), 50);
    ASSERT_TRUE(motion->SetColorTransform(u"Tint_ColorXform"));
    ASSERT_TRUE(motion->SetTintValues(Frame(5), 0, Rgba8(0, 0, 255, 255)));
    unsigned int index = 0;
    ASSERT_TRUE(motion->AddFilter(u"DropShadow_Filter", index));
    ASSERT_TRUE(motion->AddFilter(u"Blur_Filter", index));
    motion->GetFilterBezierProperty(1, u"Blur_BlurY")->SetSimpleValueAtTime(Frame(7), 9, true);
    motion->GetFilterBezierProperty(0, u"DropShadow_Angle")->SetSimpleValueAtTime(Frame(8), 9, true);
    // A mask of 0 never hits, and neither do the high bits from 0xFFE00000 up. The roving keyframe
    // at frame 3 isn't reported for 0x1, though the fixed one at frame 6 is. Frame 2 has no
    // keyframe, so the full mask misses there.
    const struct {
        std::uint32_t groups;
        std::int64_t frame;
        bool hit;
    } cases[] = {
        {0, 6, false},       {0x2, 6, false},      {0x1, 6, true},      {0x1, 3, false},
        {0x18, 4, true},     {0x60, 4, false},     {0x400, 5, false},   {0x800, 5, true},
        {0x3C00, 5, true},   {0x8000, 8, false},   {0x8000, 7, true},   {0x4000, 8, true},
        {0x1FC000, 7, true}, {0xFFE00000, 4, false}, {0xFFFFFFFF, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(motion->PropertiesHaveKeyframeAtTime(c.groups, Frame(c.frame)), c.hit)
            << std::hex << c.groups << " at " << std::dec << c.frame;
}

TEST(KestoMotionGroups, InsertRemoveAndLock)
{
    auto motion = MakeMotion(10);
    ASSERT_TRUE(motion->SetColorTransform(u"Tint_ColorXform"));
    // The motion holds a tint, yet inserting with the alpha group keys both of its properties.
    // Insertion goes to whichever effect is active, unlike the test above, where the colour groups
    // are told apart.
    motion->InsertKeyframeAtTime(kMotionGroupAlpha, Frame(3));
    EXPECT_EQ(motion->GetColorTransformBezierProperty(u"Tint_Amount")->GetTotalKeyframes(), 2u);
    EXPECT_EQ(motion->GetColorTransformColorProperty(u"Tint_Color")->GetTotalKeyframes(), 2u);
    motion->RemoveKeyframeAtTime(kMotionGroupTint, Frame(3), false);
    EXPECT_EQ(motion->GetColorTransformBezierProperty(u"Tint_Amount")->GetTotalKeyframes(), 1u);

    // Locking keys only what still changes after the time.
    motion->SetSkewX(Frame(8), 30);
    motion->SetSkewY(Frame(2), 30);
    // Skew X runs from 0 to 30 over 8 frames, so it is pinned at frame 4 with 15. Skew Y stopped
    // changing at frame 2 and the x position never changes, so neither gets a keyframe.
    motion->LockChangingPropertiesValuesAtTime(0xFFFFFFFF, Frame(4));
    CubicBezierProperty* skewX = motion->GetSkewXProperty();
    EXPECT_EQ(skewX->GetTotalKeyframes(), 3u);
    EXPECT_EQ(KeyTicks(skewX, 1), 4000);
    EXPECT_NEAR(skewX->GetKeyframePtr(1)->Value().anchor.value, 15.0, 1e-9);
    EXPECT_EQ(motion->GetSkewYProperty()->GetTotalKeyframes(), 2u);
    EXPECT_EQ(motion->GetXProperty()->GetTotalKeyframes(), 1u);

    // The modes 0 and 4 select no operation, so the helper must leave the tree as it is.
    for (int mode : {0, 4})
        motion->InsertRemoveLockHelper(0xFFFFFFFF, Frame(6), mode, false);
    EXPECT_EQ(skewX->GetTotalKeyframes(), 3u);
    motion->InsertKeyframeAtTime(kMotionGroupRotation, Frame(6));
    EXPECT_EQ(motion->GetRotationZProperty()->GetTotalKeyframes(), 2u);
    // A position keyframe has to go into both curves together, because a path point needs its x
    // and y at the same time.
    motion->InsertKeyframeAtTime(kMotionGroupPosition, Frame(6));
    EXPECT_EQ(motion->GetXProperty()->GetTotalKeyframes(), 2u);
    EXPECT_EQ(motion->GetYProperty()->GetTotalKeyframes(), 2u);
}

// Scale and rotation just swap their ends. The path must still start at the origin, so running it
// backwards from (100, 50) to (0, 0) is shifted by (-100, -50) and ends at (-100, -50).
TEST(KestoMotionGroups, ReversingEveryProperty)
{
    auto motion = MakeMotion(10);
    AddPathPoint(*motion, 9000, 100.0, 50.0);
    motion->SetScaleX(Frame(9), 50);
    motion->SetRotationZ(Frame(9), 90);
    motion->ReverseAllProperties();
    EXPECT_EQ(ValueAt(motion->GetScaleXProperty(), 0), 50);
    EXPECT_EQ(ValueAt(motion->GetScaleXProperty(), 9000), 100);
    EXPECT_EQ(ValueAt(motion->GetRotationZProperty(), 0), 90);
    double x = 0, y = 0;
    ASSERT_TRUE(motion->Get2DPosition(Frame(9), x, y));
    EXPECT_EQ(x, -100);
    EXPECT_EQ(y, -50);
}

// ---------------------------------------------------------------- motion XML

namespace {

// Builds a valid motion text whose metadata element is exchanged for the given one, so a test
// writes just the part it is about. The 11 is the length of the closing tag, which has to go along
// with the rest.
UTF16String MetadataMotion(const UTF16String& metadata)
{
    auto motion = MakeMotion(10);
    UTF16String xml;
    EXPECT_TRUE(motion->GetXmlDescription(xml));
    const std::size_t start = xml.find(u"<metadata>");
    const std::size_t end = xml.find(u"</metadata>");
    EXPECT_NE(start, UTF16String::npos);
    EXPECT_NE(end, UTF16String::npos);
    xml.replace(start, end + 11 - start, metadata);
    return xml;
}

} // namespace

// The motion asks for en_US, which neither name has. It then takes the last name and adopts that
// name's language, so a later write uses fr_FR. When the language is set before reading, the
// matching name wins even though it comes first.
TEST(KestoMotionXml, NamesPickTheLanguageOrTheLastName)
{
    const UTF16String twoOthers = MetadataMotion(
        u"<metadata><names><name langID=\"de_DE\" value=\"Eins\"/><name langID=\"fr_FR\" value=\"Deux\"/></names>"
        u"<Settings orientToPath=\"1\"/></metadata>");
    CKestoAnimationCore motion;
    ASSERT_TRUE(motion.SetXmlDescription(twoOthers, true));
    EXPECT_EQ(motion.GetLanguageId(), u"fr_FR");
    EXPECT_EQ(motion.GetName(), u"Deux");
    EXPECT_TRUE(motion.GetOrientToPath());

    CKestoAnimationCore first;
    first.SetLanguageId(u"de_DE");
    ASSERT_TRUE(first.SetXmlDescription(twoOthers, true));
    EXPECT_EQ(first.GetLanguageId(), u"de_DE");
    EXPECT_EQ(first.GetName(), u"Eins");
}

// The offsets count as a set. With z missing, the two that are present are ignored and the ones
// set before reading are dropped as well. The written text then has no offset attributes at all.
TEST(KestoMotionXml, SettingsNeedAllThreeOffsets)
{
    CKestoAnimationCore motion;
    motion.SetOptimalXFormPointOffsets(0.25, 0.75, 3);
    ASSERT_TRUE(motion.SetXmlDescription(
        MetadataMotion(u"<metadata><Settings orientToPath=\"0\" xformPtXOffsetPct=\"0.5\" "
                       u"xformPtYOffsetPct=\"0.5\"/></metadata>"),
        true));
    double x = -1, y = -1, z = -1;
    EXPECT_FALSE(motion.GetOptimalXFormPointOffsets(x, y, z));
    UTF16String xml;
    ASSERT_TRUE(motion.GetXmlDescription(xml));
    EXPECT_EQ(xml.find(u"xformPt"), UTF16String::npos);

    ASSERT_TRUE(motion.SetXmlDescription(
        MetadataMotion(u"<metadata><Settings orientToPath=\"0\" xformPtXOffsetPct=\"0.5\" "
                       u"xformPtYOffsetPct=\"0.25\" xformPtZOffsetPixels=\"-2\"/></metadata>"),
        true));
    ASSERT_TRUE(motion.GetOptimalXFormPointOffsets(x, y, z));
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, 0.25);
    EXPECT_EQ(z, -2);
}

// Reading replaces the setting instead of merging it: a motion that had the option on loses it
// when the text has no Settings element.
TEST(KestoMotionXml, WithoutSettingsOrientToPathIsOff)
{
    auto motion = MakeMotion(10);
    motion->SetOrientToPath(true);
    ASSERT_TRUE(motion->GetOrientToPath());
    ASSERT_TRUE(motion->SetXmlDescription(MetadataMotion(u"<metadata/>"), true));
    EXPECT_FALSE(motion->GetOrientToPath());
    // Text with another root element, or none, is refused, and the motion must remain usable
    // afterwards.
    EXPECT_FALSE(motion->SetXmlDescription(u"<NotMotion/>", true));
    EXPECT_FALSE(motion->SetXmlDescription(u"", true));
    // The position curves of the tree it holds still form the path.
    EXPECT_EQ(motion->GetPathManager().GetXProperty(), motion->GetXProperty());
    EXPECT_NE(motion->GetXProperty(), nullptr);
    EXPECT_TRUE(motion->SetPosition(Frame(5), 10, 10, 0));
}

// Fills a motion with a bit of each part, writes it, reads it into a fresh object and writes that
// again. Comparing the two texts catches a value lost or altered in either direction, provided it
// shows in the text; the checks after it name the main parts one by one.
TEST(KestoMotionXml, AFullMotionReadsBackToTheSameText)
{
    auto motion = MakeMotion(30);
    ASSERT_TRUE(motion->Add3DProperties());
    std::vector<Kesto3DPathPoint> points(3);
    points[1] = {40, 0, 50, 10, 60, 20, 0, 5, 10};
    points[2] = {100, 100, 100, 100, 100, 100, 20, 20, 20};
    motion->SetNew3DBezierPath(points);
    motion->SetRotationX(Frame(10), 45);
    motion->SetScaleY(Frame(20), 150);
    ASSERT_TRUE(motion->SetColorTransform(u"Tint_ColorXform"));
    ASSERT_TRUE(motion->SetTintValues(Frame(10), 50, Rgba8(0, 128, 255, 255)));
    unsigned int index = 0;
    // Adds all seven filter kinds. The blur is the second one, hence index 1 in the calls below.
    for (const char16_t* kind : {u"DropShadow_Filter", u"Blur_Filter", u"Glow_Filter", u"Bevel_Filter",
                                 u"GradientGlow_Filter", u"GradientBevel_Filter", u"AdjustColor_Filter"})
        ASSERT_TRUE(motion->AddFilter(kind, index));
    ASSERT_TRUE(motion->SetBlurFilterValues(1, Frame(10), 20, 30, 2));
    motion->SetName(u"Spin");
    motion->SetLanguageId(u"en_GB");
    motion->SetOptimalXFormPointOffsets(0.5, 0.25, 1);
    motion->SetOrientToPath(true);

    UTF16String first, second;
    ASSERT_TRUE(motion->GetXmlDescription(first));
    CKestoAnimationCore read;
    read.SetLanguageId(u"en_GB");
    ASSERT_TRUE(read.SetXmlDescription(first, true));
    ASSERT_TRUE(read.GetXmlDescription(second));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(read.Has3DProperties());
    EXPECT_TRUE(read.GetOrientToPath());
    EXPECT_EQ(read.GetName(), u"Spin");
    EXPECT_EQ(read.GetTotalFilters(), 7u);
    EXPECT_EQ(read.GetTotalPathBezierPoints(), 3u);
    EXPECT_TRUE(read.GetPathKeyframeRovingStatus(1));
    // Ranges come back with the tree.
    ASSERT_TRUE(read.SetBlurFilterValues(1, Frame(12), 999, 999, 9));
    double bx, by;
    unsigned int q;
    ASSERT_TRUE(read.GetBlurFilterValues(1, Frame(12), bx, by, q));
    EXPECT_EQ(bx, 255);
    EXPECT_EQ(q, 3u);
}
