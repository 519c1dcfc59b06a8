/*
 * Checks keyframe collections through their public calls. Times are built as whole frames at a
 * scale of 24000, keyframes go in through AddKeyframe, and the contents are read back as plain
 * vectors of frames and values. Make numbers its values in list order, so a value in an
 * expectation also tells which keyframe it came from after a move or a removal. The tests share no
 * state.
 */
#include "AnimationCore/src/keyframes/KeyframeCollection.h"

#include <gtest/gtest.h>

using namespace AnimationCore::Keyframe;
using AnimationCore::Utilities::CRationalTime;

namespace {

using Collection = TypedKeyframeCollection<int>;

// A frame is 1000 units at scale 24000, so frame 3 is 3000/24000. Frames divides by the same 1000,
// and the two must change together.
CRationalTime KeyFrameTime(std::int64_t frame)
{
    return CRationalTime(frame * 1000, 24000);
}

// Frames of the keyframes in array order.
std::vector<std::int64_t> Frames(const Collection& c)
{
    std::vector<std::int64_t> frames;
    // GetNext returns the keyframe at pos and moves pos on; position 0 ends the loop, at once if
    // the collection is empty.
    Collection::Position pos = c.GetStartPos();
    while (pos != 0)
        frames.push_back(c.GetNext(pos).GetTime().GetValue() / 1000);
    return frames;
}

std::vector<int> Values(const Collection& c)
{
    std::vector<int> values;
    for (unsigned int i = 0; i < c.Count(); ++i) {
        TypedKeyframe<int> k;
        c.GetKeyframeByIndex(i, k);
        values.push_back(k.Value());
    }
    return values;
}

Collection Make(std::initializer_list<std::int64_t> frames)
{
    Collection c;
    // Values count up from 0 in list order: Make({0, 10, 20}) puts value 1 at frame 10. The result
    // of AddKeyframe is ignored, so a repeated frame would be refused and still use up a number.
    int v = 0;
    for (std::int64_t f : frames)
        c.AddKeyframe(v++, KeyFrameTime(f), false);
    return c;
}

} // namespace

TEST(KeyframeCollection, AddingKeepsTimeOrderAndRefusesOccupiedTimes)
{
    Collection c;
    EXPECT_TRUE(c.AddKeyframe(1, KeyFrameTime(0), true));
    EXPECT_FALSE(c.IsKeyframeRoving(KeyFrameTime(0))); // time zero into an empty collection never roves
    EXPECT_TRUE(c.AddKeyframe(3, KeyFrameTime(30), false));
    EXPECT_TRUE(c.AddKeyframe(2, KeyFrameTime(10), true));
    EXPECT_TRUE(c.IsKeyframeRoving(KeyFrameTime(10)));
    EXPECT_FALSE(c.AddKeyframe(9, KeyFrameTime(10), false));
    int v = 0;
    EXPECT_TRUE(c.GetKeyframeValue(KeyFrameTime(10), v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(c.AddKeyframe(4, KeyFrameTime(40), false));
    EXPECT_TRUE(c.AddKeyframe(5, KeyFrameTime(5), false));
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{0, 5, 10, 30, 40}));
    EXPECT_EQ(Values(c), (std::vector<int>{1, 5, 2, 3, 4}));
}

TEST(KeyframeCollection, FirstKeyframeAtNonZeroTimeIsFoundByTheBinarySearch)
{
    Collection c = Make({1, 2, 3, 4, 5});
    EXPECT_TRUE(c.KeyframeExistsAtTime(KeyFrameTime(1), false));
    EXPECT_FALSE(c.AddKeyframe(7, KeyFrameTime(1), false));
    EXPECT_TRUE(c.KeyframeExistsAtTime(KeyFrameTime(3), false));
    EXPECT_FALSE(c.KeyframeExistsAtTime(CRationalTime(3000, 24001), false));
}

TEST(KeyframeCollection, LinearAndBinarySearchesAgree)
{
    // Every lookup mode at every tick-ish time answers the same with and without
    // halving.
    Collection binary = Make({0, 3, 4, 9, 12, 20, 21});
    Collection linear = binary;
    linear.binaryKeyframeSearches = false;
    // Quarter-frame steps from 1.5 frames before the first keyframe to 2 frames past the last one
    // at 21 cover hits, gaps and both outer sides.
    for (std::int64_t ticks = -1500; ticks <= 23000; ticks += 250) {
        const CRationalTime t(ticks, 24000);
        for (auto mode : {Collection::kSearchAtTime, Collection::kSearchBefore, Collection::kSearchAfter}) {
            SCOPED_TRACE(testing::Message() << ticks << " mode " << mode);
            unsigned int a = 99, b = 99;
            const bool foundA = binary.SearchForKeyframe(t, mode, a);
            const bool foundB = linear.SearchForKeyframe(t, mode, b);
            EXPECT_EQ(foundA, foundB);
            if (foundA && foundB) {
                EXPECT_EQ(a, b);
            }
        }
    }
}

TEST(KeyframeCollection, ExistenceQueries)
{
    Collection one = Make({0});
    EXPECT_FALSE(one.KeyframeExistsAfterTime(KeyFrameTime(0)));
    Collection two = Make({0, 50});
    EXPECT_TRUE(two.KeyframeExistsAfterTime(KeyFrameTime(0)));
    EXPECT_FALSE(two.KeyframeExistsBeforeTime(KeyFrameTime(0)));
    EXPECT_TRUE(two.KeyframeExistsBeforeTime(KeyFrameTime(60)));
    EXPECT_FALSE(two.KeyframeExistsAfterTime(KeyFrameTime(50)));
    EXPECT_TRUE(two.KeyframeExistsAfterTime(CRationalTime(-5, 24000)));
    Collection roving;
    roving.AddKeyframe(0, KeyFrameTime(0), false);
    roving.AddKeyframe(1, KeyFrameTime(5), true);
    // With true as the second argument a roving keyframe is passed over, so the one at frame 5 is
    // found only with false.
    EXPECT_FALSE(roving.KeyframeExistsAtTime(KeyFrameTime(5), true));
    EXPECT_TRUE(roving.KeyframeExistsAtTime(KeyFrameTime(5), false));
}

TEST(KeyframeCollection, NeighboursOfATime)
{
    Collection c = Make({0, 10, 20});
    TypedKeyframe<int> before, after;
    bool hasBefore = false, hasAfter = false;
    // A -1 marks a side that has no neighbour; it is not compared, since the checks below read a
    // keyframe only when its flag is set.
    struct Case {
        std::int64_t ticks;
        bool result, hasBefore, hasAfter;
        int before, after;
    } cases[] = {
        {5000, true, true, true, 0, 1},   // between 0 and 10
        {10000, true, true, true, 0, 1},  // exactly on keyframe 1: 0 and 1
        {25000, true, true, false, 2, -1}, // past the last
        {0, true, false, true, -1, 1},    // time zero: only after, the second keyframe
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ticks);
        EXPECT_EQ(c.GetKeyframesBeforeAndAfter(CRationalTime(k.ticks, 24000), before, after, hasBefore, hasAfter),
                  k.result);
        EXPECT_EQ(hasBefore, k.hasBefore);
        EXPECT_EQ(hasAfter, k.hasAfter);
        if (hasBefore) {
            EXPECT_EQ(before.Value(), k.before);
        }
        if (hasAfter) {
            EXPECT_EQ(after.Value(), k.after);
        }
    }
    Collection single = Make({0});
    // A lone keyframe at the asked time gives success with no neighbour on either side, so callers
    // have to look at the flags as well as the result.
    EXPECT_TRUE(single.GetKeyframesBeforeAndAfter(KeyFrameTime(0), before, after, hasBefore, hasAfter));
    EXPECT_FALSE(hasBefore || hasAfter);
    Collection empty;
    EXPECT_FALSE(empty.GetKeyframesBeforeAndAfter(KeyFrameTime(3), before, after, hasBefore, hasAfter));
}

TEST(KeyframeCollection, Removal)
{
    Collection c = Make({0, 1, 2, 3});
    // Both ends of the range are included. The last argument decides whether a keyframe at time
    // zero may go: with false frame 0 survives, with true only frame 3 is left.
    EXPECT_TRUE(c.RemoveKeyframesInRange(KeyFrameTime(0), KeyFrameTime(2), false));
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{0, 3}));
    c = Make({0, 1, 2, 3});
    c.RemoveKeyframesInRange(KeyFrameTime(0), KeyFrameTime(2), true);
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{3}));

    c = Make({0, 1, 2});
    c.SelectAllKeyframes(true);
    // Frame 0 is selected too, yet removal by selection keeps it; removal by index further down
    // does not spare it.
    c.RemoveSelectedKeyframes();
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{0}));

    c = Make({0, 1, 2});
    EXPECT_FALSE(c.RemoveKeyframe(Collection::Position{0}));
    EXPECT_FALSE(c.RemoveKeyframe(Collection::Position{4}));
    EXPECT_TRUE(c.RemoveKeyframeByIndex(0));
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{1, 2}));
    EXPECT_FALSE(c.RemoveKeyframe(KeyFrameTime(7)));
    EXPECT_TRUE(c.RemoveKeyframe(KeyFrameTime(2)));
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{1}));
}

TEST(KeyframeCollection, MovingOneKeyframe)
{
    Collection c = Make({0, 10, 20});
    // True as the last argument refuses a target time held by another keyframe. Moving a keyframe
    // onto its own time still succeeds.
    EXPECT_TRUE(c.MoveKeyframe(KeyFrameTime(10), KeyFrameTime(10), true, true));
    EXPECT_FALSE(c.MoveKeyframe(KeyFrameTime(10), KeyFrameTime(20), true, true));
    EXPECT_EQ(Values(c), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(c.MoveKeyframe(KeyFrameTime(11), KeyFrameTime(12), true, false));
    // With false the keyframe at the target is replaced: value 1 now sits at frame 20 and value 2
    // is gone.
    EXPECT_TRUE(c.MoveKeyframe(KeyFrameTime(10), KeyFrameTime(20), true, false));
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{0, 20}));
    EXPECT_EQ(Values(c), (std::vector<int>{0, 1}));
    // Without resort the array may be out of order until it is sorted.
    c = Make({0, 10, 20});
    // Halving needs times in order, so it stays off while the array reads 0, 30, 20 and comes back
    // only after EnsureProperTimeOrder.
    c.binaryKeyframeSearches = false;
    EXPECT_TRUE(c.MoveKeyframe(KeyFrameTime(10), KeyFrameTime(30), false, true));
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{0, 30, 20}));
    c.EnsureProperTimeOrder();
    c.binaryKeyframeSearches = true;
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{0, 20, 30}));
}

TEST(KeyframeCollection, MovingARangeCopiesWithoutRemovingTheSource)
{
    Collection c = Make({0, 2, 4});
    c.SelectAllKeyframes(true);
    // The range keeps its spacing from the new start: 0 goes to 10 and 2 to 12. With false as the
    // last argument the source stays, and it keeps its selection while the copies arrive
    // unselected.
    EXPECT_TRUE(c.MoveKeyframes(KeyFrameTime(0), KeyFrameTime(2), KeyFrameTime(10), false));
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{0, 2, 4, 10, 12}));
    EXPECT_FALSE(c.IsKeyframeSelected(KeyFrameTime(10)));
    EXPECT_TRUE(c.IsKeyframeSelected(KeyFrameTime(2)));

    c = Make({0, 2, 4});
    EXPECT_TRUE(c.MoveKeyframes(KeyFrameTime(0), KeyFrameTime(2), KeyFrameTime(10), true));
    // The keyframe at time zero stays; the range arrives 10 frames later.
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{0, 4, 10, 12}));
}

TEST(KeyframeCollection, ReversalAndTimeScale)
{
    Collection c;
    c.AddKeyframe(1, KeyFrameTime(0), false);
    c.AddKeyframe(2, KeyFrameTime(10), false);
    c.AddKeyframe(3, KeyFrameTime(30), false);
    // Times are mirrored within the span 0 to 30, so frame 10 with value 2 lands on 30 - 10 = 20
    // and the end values swap.
    EXPECT_TRUE(c.ReverseKeyframes());
    EXPECT_EQ(Frames(c), (std::vector<std::int64_t>{0, 20, 30}));
    EXPECT_EQ(Values(c), (std::vector<int>{3, 2, 1}));

    // The units stay and only the scale changes: 30000/24000 is 1.25 seconds, 30000/240000 is
    // 0.125, so the keyframes move in real time.
    EXPECT_TRUE(c.ChangeTimeScale(240000));
    TypedKeyframe<int> k;
    c.GetKeyframeByIndex(2, k);
    EXPECT_EQ(k.GetTime(), CRationalTime(30000, 240000));
    Collection empty;
    EXPECT_FALSE(empty.ChangeTimeScale(24000));
}

TEST(KeyframeCollection, IterationAndRanges)
{
    Collection c = Make({0, 5, 9});
    Collection::Position pos = c.GetEndPos();
    std::vector<int> backwards;
    while (pos != 0)
        backwards.push_back(c.GetPrev(pos).Value());
    EXPECT_EQ(backwards, (std::vector<int>{2, 1, 0}));
    CRationalTime first, last;
    EXPECT_FALSE(c.GetTimeRangeOfKeyframes(first, last, true));
    c.SelectKeyframe(KeyFrameTime(5), true);
    EXPECT_TRUE(c.GetTimeRangeOfKeyframes(first, last, true));
    EXPECT_EQ(first, KeyFrameTime(5));
    EXPECT_EQ(last, KeyFrameTime(5));
    EXPECT_EQ(c.GetNumSelectedKeyframes(), 1u);
}

TEST(CubicBezierKeyframe, TimeScaleRelabelsHandles)
{
    CubicBezierKeyframe k;
    k.SetTime(KeyFrameTime(3));
    k.Value().next.time = CRationalTime(400, 24000);
    // The scale is set on the keyframe's own time and on its handles, while the units 3000 and 400
    // are left as they were.
    k.SetTimeScale(48000);
    EXPECT_EQ(k.GetTime(), CRationalTime(3000, 48000));
    EXPECT_EQ(k.Value().next.time, CRationalTime(400, 48000));
    // A scale of zero reaches the keyframe's time but not the handles, which stay at 48000.
    k.SetTimeScale(0);
    EXPECT_EQ(k.GetTime().GetScale(), 0u);
    EXPECT_EQ(k.Value().next.time.GetScale(), 48000u);

    CubicBezierKeyframeCollection c;
    c.AddKeyframe(k.Value(), KeyFrameTime(0), false);
    CubicBezierKeyframe found;
    EXPECT_TRUE(c.GetKeyframeAtTime(KeyFrameTime(0), found));
    // Zero is the same instant at either scale, but the lookup wants the scale to match too.
    EXPECT_FALSE(c.GetKeyframeAtTime(CRationalTime(0, 48000), found));
}
