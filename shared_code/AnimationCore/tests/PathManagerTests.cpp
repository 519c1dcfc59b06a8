/*
 * Checks how a motion path spreads its keyframes over time, samples its length and keeps its
 * points in order. Each test builds its own motions with MakeMotion, adds points by tick, calls
 * the motion or its path manager, and then reads keyframe times, anchors or handles back. The x
 * and y curves carry the same points, so several tests look at both. Times are in ticks, 1000 to a
 * frame. The suspendRecalculation flag on the path manager decides whether re-timing takes place,
 * and the tests that set it clear it before they recalculate for real.
 */
#include "AnimationCore/src/Path/SpatialPathManager.h"
#include "support/KestoMotionFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AnimationCore;
using namespace AnimationCore::Testing;
using KestoMotion::CKestoAnimationCore;
using Properties::CubicBezierProperty;

namespace {

struct Anchor {
    double x, y;
};

// Reads the points in index order and keeps the anchors, dropping both handles. The function
// returns a value, so it has to use EXPECT_TRUE: the fatal ASSERT forms compile only in functions
// returning void.
std::vector<Anchor> Anchors(const CKestoAnimationCore& motion)
{
    std::vector<Anchor> out;
    for (unsigned int i = 0; i < motion.GetTotalPathBezierPoints(); ++i) {
        double px, py, ax, ay, nx, ny;
        EXPECT_TRUE(motion.Get2DBezierPointData(i, px, py, ax, ay, nx, ny));
        out.push_back({ax, ay});
    }
    return out;
}

void ExpectAnchors(const CKestoAnimationCore& motion, const std::vector<Anchor>& expected)
{
    const std::vector<Anchor> got = Anchors(motion);
    // The sizes must agree before the loop uses an index of one vector on the other. A failed
    // ASSERT_EQ leaves this helper but not the test that called it.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << "point " << i;
    }
}

// A (0, 0) fixed at tick 0, B roving at bTicks, C fixed at tick 4000.
std::unique_ptr<CKestoAnimationCore> ThreePointPath(double bx, double cx, std::int64_t bTicks = 2000)
{
    // MakeMotion supplies point A, so B and C get indexes 1 and 2. Five frames put the last frame
    // at tick 4000, where C sits.
    auto motion = MakeMotion(5);
    AddPathPoint(*motion, bTicks, bx, 0.0, true);
    AddPathPoint(*motion, 4000, cx, 0.0, false);
    return motion;
}

} // namespace

// B ends up at its share of the path's length, whatever tick it was added at: 100 of 300 units
// over 4000 ticks gives 1333.
TEST(MotionPathRetiming, RovingKeyframeGoesWhereTheLengthPutsIt)
{
    auto motion = ThreePointPath(100.0, 300.0);
    motion->RecalcRovingKeyframeTimes();
    for (CubicBezierProperty* c : {motion->GetXProperty(), motion->GetYProperty()}) {
        EXPECT_EQ(KeyTicks(c, 1), 1333);
        // Handle times are offsets from their own keyframe, negative for the previous handle. Each
        // one is a third of its gap, rounded: 1333 / 3 gives 444, and 2667 / 3 gives 889.
        EXPECT_EQ(c->GetKeyframePtr(0)->Value().next.time.GetValue(), 444);
        EXPECT_EQ(c->GetKeyframePtr(1)->Value().previous.time.GetValue(), -444);
        EXPECT_EQ(c->GetKeyframePtr(1)->Value().next.time.GetValue(), 889);
        EXPECT_EQ(c->GetKeyframePtr(2)->Value().previous.time.GetValue(), -889);
        EXPECT_EQ(KeyTicks(c, 2), 4000);
    }
    // The target then moves at an even speed: a third of the way at tick 1333, and
    // half way (150) at the middle of the span.
    double x = 0, y = 0;
    ASSERT_TRUE(motion->Get2DPosition(Tick(2000), x, y));
    EXPECT_NEAR(x, 150.0, 1.0);
}

TEST(MotionPathRetiming, PathOfNoLengthSpacesRovingKeyframesEvenly)
{
    // All three points lie at the origin, so there is no length to share out and the keyframe goes
    // by count: one of two steps over 4000 ticks is 2000. Starting it at 3000 makes a keyframe
    // that stayed put fail.
    auto motion = ThreePointPath(0.0, 0.0, 3000);
    motion->RecalcRovingKeyframeTimes();
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 1), 2000);
    EXPECT_EQ(KeyTicks(motion->GetYProperty(), 1), 2000);
}

TEST(MotionPathRetiming, NothingIsRetimedWithoutSomethingToRetime)
{
    // Two points.
    auto two = MakeMotion(5);
    AddPathPoint(*two, 3000, 100.0, 0.0);
    two->RecalcRovingKeyframeTimes();
    EXPECT_EQ(KeyTicks(two->GetXProperty(), 1), 3000);

    // No roving keyframe.
    auto fixed = ThreePointPath(100.0, 300.0, 3000);
    // Roving is cleared on x and y alike because the two curves share the path's points. The
    // keyframe then stays at 3000 instead of moving to 1333, yet the call still builds a time map
    // for each of the two spans.
    fixed->GetXProperty()->SetKeyframeIsRoving(Tick(3000), false);
    fixed->GetYProperty()->SetKeyframeIsRoving(Tick(3000), false);
    fixed->RecalcRovingKeyframeTimes();
    EXPECT_EQ(KeyTicks(fixed->GetXProperty(), 1), 3000);
    EXPECT_EQ(fixed->GetXProperty()->GetInternalTimeMaps().size(), 2u);

    // The suspend flag holds re-timing and the time maps alike.
    auto held = ThreePointPath(100.0, 300.0, 3000);
    // Both calls below run while the flag is set and leave no trace: the keyframe stays at 3000
    // and the list of maps stays empty. Once the flag is cleared, a new call moves the keyframe to
    // 1333.
    held->GetPathManager().suspendRecalculation = true;
    held->RecalcRovingKeyframeTimes();
    held->RecalcSpatialPathTimeMaps();
    EXPECT_EQ(KeyTicks(held->GetXProperty(), 1), 3000);
    EXPECT_TRUE(held->GetXProperty()->GetInternalTimeMaps().empty());
    held->GetPathManager().suspendRecalculation = false;
    held->RecalcRovingKeyframeTimes();
    EXPECT_EQ(KeyTicks(held->GetXProperty(), 1), 1333);
}

// A span runs from one fixed keyframe to the next, so the roving point opens none of its own: four
// points give two maps, not three. The second span, which holds the roving point, gets a custom
// map.
TEST(MotionPathRetiming, OneTimeMapPerSpanAndTheIdentityForHandlesIn)
{
    // Fixed keyframes at 0, 2000 and 4000 with a roving one between the last two.
    auto motion = MakeMotion(5);
    AddPathPoint(*motion, 2000, 100.0, 0.0);
    AddPathPoint(*motion, 3000, 150.0, 50.0, true);
    AddPathPoint(*motion, 4000, 300.0, 0.0);
    motion->RecalcRovingKeyframeTimes();
    const auto& maps = motion->GetXProperty()->GetInternalTimeMaps();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(motion->GetYProperty()->GetInternalTimeMaps().size(), 2u);
    // The first span keeps its handles in: its map is the identity.
    for (std::int64_t ticks : {250, 1000, 1750})
        EXPECT_EQ(motion->GetXProperty()->RunTimeThroughSpatialTimeMaps(Tick(ticks)).GetValue(), ticks);
    EXPECT_TRUE(maps[1].IsCustom());
}

TEST(MotionPathSampling, FramesAreDividedByTheDistanceMoved)
{
    struct Case {
        double perFrame;
        std::size_t samples;
    };
    // Slow movement needs one sample per frame: 10 frames at 3 units give 11 samples with both
    // ends. At 20 units each frame is cut into 20 parts, so there are 10 * 20 + 1 = 201 samples, 1
    // / 200 = 0.005 apart.
    for (const Case c : {Case{3.0, 11}, Case{20.0, 201}}) {
        auto motion = MakeMotion(11);
        AddPathPoint(*motion, 10000, c.perFrame * 10.0, 0.0);
        std::vector<double> times, distances;
        ASSERT_TRUE(motion->GetPathManager().GetSpatialPathDistanceArrays(Tick(0), Tick(10000), times, distances));
        EXPECT_EQ(times.size(), c.samples);
        ASSERT_EQ(distances.size(), c.samples);
        // Times are fractions of the span asked for, while distances add up from its start to the
        // full length, 30 or 200 units here.
        EXPECT_DOUBLE_EQ(times.front(), 0.0);
        EXPECT_DOUBLE_EQ(times.back(), 1.0);
        EXPECT_NEAR(times[1], c.samples == 11 ? 0.1 : 0.005, 1e-12);
        EXPECT_NEAR(distances.back(), c.perFrame * 10.0, 1e-6);
    }
    auto motion = MakeMotion(11);
    std::vector<double> times{1.0}, distances{1.0};
    // A span must end after it starts, so an empty one and a reversed one both fail.
    EXPECT_FALSE(motion->GetPathManager().GetSpatialPathDistanceArrays(Tick(5000), Tick(5000), times, distances));
    EXPECT_FALSE(motion->GetPathManager().GetSpatialPathDistanceArrays(Tick(6000), Tick(5000), times, distances));
}

TEST(MotionPathSampling, SpansBeyondTheLongestTimelineFailCleanly)
{
    auto motion = MakeMotion(11);
    AddPathPoint(*motion, 10000, 100.0, 0.0);
    std::vector<double> times, distances;
    // The limit is on the span asked for and not on the motion's own end: 16000 frames are sampled
    // although the motion has 11.
    EXPECT_FALSE(motion->GetPathManager().GetSpatialPathDistanceArrays(
        Tick(0), Tick(std::int64_t{1} << 60), times, distances));
    EXPECT_TRUE(motion->GetPathManager().GetSpatialPathDistanceArrays(Tick(0), Tick(16000 * 1000), times, distances));
}

TEST(MotionPathManager, RovingStatusOfSinglePathKeyframes)
{
    auto motion = MakeMotion(5);
    AddPathPoint(*motion, 1400, 10.0, 0.0);
    AddPathPoint(*motion, 4000, 30.0, 0.0);
    SpatialPath::SpatialPathManager& path = motion->GetPathManager();
    // The end keyframes hold the path in place and cannot rove, so indexes 0 and 2 are refused.
    // Index 3 is past the last point.
    EXPECT_FALSE(path.SetPathKeyframeRovingStatus(0, true));
    EXPECT_FALSE(path.SetPathKeyframeRovingStatus(2, true));
    EXPECT_FALSE(path.SetPathKeyframeRovingStatus(3, false));
    EXPECT_TRUE(path.SetPathKeyframeRovingStatus(1, true));
    EXPECT_TRUE(path.GetPathKeyframeRovingStatus(1));
    // Fixing snaps the keyframe to its frame on every curve.
    EXPECT_TRUE(path.SetPathKeyframeRovingStatus(1, false));
    EXPECT_FALSE(path.GetPathKeyframeRovingStatus(1));
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 1), 1000);
    EXPECT_EQ(KeyTicks(motion->GetYProperty(), 1), 1000);

    // Fixing fails when the frame is taken.
    auto taken = MakeMotion(5);
    AddPathPoint(*taken, 1000, 10.0, 0.0);
    AddPathPoint(*taken, 1400, 20.0, 0.0, true);
    AddPathPoint(*taken, 4000, 30.0, 0.0);
    // Tick 1400 would snap to 1000, which point 1 already holds. The refusal changes neither the
    // time nor the roving status of point 2.
    EXPECT_FALSE(taken->GetPathManager().SetPathKeyframeRovingStatus(2, false));
    EXPECT_EQ(KeyTicks(taken->GetXProperty(), 2), 1400);
    EXPECT_TRUE(taken->GetPathManager().GetPathKeyframeRovingStatus(2));
}

TEST(MotionPathManager, AllPathKeyframesRoveOrAreFixedAtOnce)
{
    auto motion = MakeMotion(5);
    AddPathPoint(*motion, 1000, 100.0, 0.0);
    AddPathPoint(*motion, 2000, 200.0, 0.0);
    AddPathPoint(*motion, 4000, 300.0, 0.0);
    motion->SetPathKeyframesRovingStatus(true);
    const bool expected[] = {false, true, true, false};
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(motion->GetPathKeyframeRovingStatus(i), expected[i]) << i;
    // Re-timed once by length: 100 of 300 before point 1, 200 before point 2.
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 1), 1333);
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 2), 2667);
    motion->SetPathKeyframesRovingStatus(false);
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_FALSE(motion->GetPathKeyframeRovingStatus(i)) << i;
    // Snapping goes to the nearest frame and not downwards: 1333 becomes 1000, but 2667 becomes
    // 3000. The tick 2000 that point 2 had before roving is not restored.
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 1), 1000);
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 2), 3000);
}

TEST(MotionPathManager, PointEditsKeepThePathInShape)
{
    auto removeFirst = MakeMotion(5);
    AddPathPoint(*removeFirst, 2000, 10.0, 5.0);
    AddPathPoint(*removeFirst, 4000, 20.0, 0.0);
    // The first point must be the origin at tick 0. Once (10, 5) comes first it is subtracted from
    // the points, so (20, 0) becomes (10, -5), and its keyframe moves from tick 2000 to 0.
    ASSERT_TRUE(removeFirst->RemoveBezierPoint(0));
    ExpectAnchors(*removeFirst, {{0, 0}, {10, -5}});
    EXPECT_EQ(KeyTicks(removeFirst->GetXProperty(), 0), 0);
    EXPECT_EQ(KeyTicks(removeFirst->GetYProperty(), 0), 0);
    EXPECT_FALSE(removeFirst->GetPathKeyframeRovingStatus(0));

    auto reversed = MakeMotion(5);
    AddPathPoint(*reversed, 4000, 100.0, 50.0);
    // The old end (100, 50) becomes the start and is shifted to the origin, which puts the old
    // start at (-100, -50).
    reversed->ReverseMotionPath();
    ExpectAnchors(*reversed, {{0, 0}, {-100, -50}});
    EXPECT_EQ(KeyTicks(reversed->GetXProperty(), 1), 4000);

    auto offset = MakeMotion(5);
    AddPathPoint(*offset, 4000, 100.0, 50.0);
    offset->OffsetPathPoints(5, 5, 0, true);
    ExpectAnchors(*offset, {{0, 0}, {105, 55}});

    auto validated = MakeMotion(5);
    // A point at tick 0 replaces the first one, which leaves a path starting at (3, 4). Validation
    // subtracts that from both points, so (13, 4) becomes (10, 0).
    AddPathPoint(*validated, 0, 3.0, 4.0);
    AddPathPoint(*validated, 4000, 13.0, 4.0);
    validated->ValidatePathKeyframes();
    ExpectAnchors(*validated, {{0, 0}, {10, 0}});

    auto single = MakeMotion(5);
    EXPECT_FALSE(single->RemoveBezierPoint(0));
    EXPECT_FALSE(single->Set2DBezierPointData(1, 0, 0, 0, 0, 0, 0));
}

TEST(MotionPathManager, WritingHandlesPullsThemOutAndIn)
{
    auto motion = MakeMotion(5);
    AddPathPoint(*motion, 2000, 100.0, 0.0);
    AddPathPoint(*motion, 4000, 200.0, 0.0);
    // Handles placed away from the anchor must get a time of their own, negative before and
    // positive after. Writing both back onto the anchor pulls them in again. The pointer k is read
    // after both writes, so a write has to edit the keyframe in place.
    ASSERT_TRUE(motion->Set2DBezierPointData(1, 80, -20, 100, 0, 120, 20));
    const auto* k = motion->GetXProperty()->GetKeyframePtr(1);
    EXPECT_LT(k->Value().previous.time.GetValue(), 0);
    EXPECT_GT(k->Value().next.time.GetValue(), 0);
    double px, py, ax, ay, nx, ny;
    ASSERT_TRUE(motion->Get2DBezierPointData(1, px, py, ax, ay, nx, ny));
    EXPECT_EQ(px, 80);
    EXPECT_EQ(py, -20);
    EXPECT_EQ(ny, 20);
    ASSERT_TRUE(motion->Set2DBezierPointData(1, 100, 0, 100, 0, 100, 0));
    EXPECT_TRUE(k->PreviousHandleIsIn());
    EXPECT_TRUE(k->NextHandleIsIn());
}

TEST(MotionPathManager, ThreeDPathWithAShortZCurve)
{
    auto motion = MakeMotion(5);
    AddPathPoint(*motion, 2000, 100.0, 0.0);
    ASSERT_TRUE(motion->Add3DProperties());
    AddPathPoint(*motion, 4000, 200.0, 0.0);
    // x and y got the new point; take it out of z again.
    ASSERT_TRUE(motion->GetZProperty()->RemoveKeyframe(2));
    double v[9];
    EXPECT_TRUE(motion->Get3DBezierPointData(1, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]));
    // With two keyframes left in z, point 2 exists in x and y alone and cannot be read as a 3D
    // point. Validation gives z the missing keyframe at tick 4000, taken from the other curves'
    // timing.
    EXPECT_FALSE(motion->Get3DBezierPointData(2, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]));
    motion->ValidatePathKeyframes();
    EXPECT_EQ(motion->GetZProperty()->GetTotalKeyframes(), 3u);
    EXPECT_EQ(KeyTicks(motion->GetZProperty(), 2), 4000);
    EXPECT_TRUE(motion->Get3DBezierPointData(2, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]));
}

TEST(MotionPathManager, PointWritesWaitForTheSuspendFlag)
{
    auto motion = ThreePointPath(100.0, 300.0, 3000);
    motion->GetPathManager().suspendRecalculation = true;
    // Moving the end point changes the length from 300 to 600, but the roving keyframe stays at
    // 3000 while the flag is set.
    ASSERT_TRUE(motion->SetPosition(Tick(4000), 600.0, 0.0, 0.0));
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 1), 3000);
    motion->GetPathManager().suspendRecalculation = false;
    motion->RecalcRovingKeyframeTimes();
    // 100 of 600.
    EXPECT_EQ(KeyTicks(motion->GetXProperty(), 1), 667);
}
