// What a stage object answers about the tweened span that holds it: whether
// it belongs to a motion tween (a 3D one), and its bounds and matrix at a
// frame of the span from the span's in-between records.
#include <gtest/gtest.h>

#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/TimelineFixture.h"

namespace {

// A stage object whose IsTweenable answer the tests can switch off in the middle of a case.
class AnimSpanObject : public EffectOwner
{
public:
    bool IsTweenable() override { return tweenable; }
    bool tweenable = true;
};

// Answers that every motion has 3D properties.
class AnimSpan3DMotion : public MotionTransform
{
public:
    bool Has3DMotionProperties(CPicFrame*) override { return true; }
};

// Gives each test a motion span on frames 2 to 7 that holds one object at (1000, 500). Only the
// record of frame 5 is filled in, so frame 4 stands for an empty record, frame 2 for the keyframe
// itself, and frames 1 and 8 for the outside.
class AnimationSpanTest : public ::testing::Test
{
protected:
    AnimationSpanTest()
    {
        layer = t.AddLayer({2, 6}); // frames 0-1 static, 2-7 the tweened span
        span = layer->FindFrame(2);
        object = new AnimSpanObject;
        object->m_matrix.tx = 1000;
        object->m_matrix.ty = 500;
        span->AddChild(object);
        span->SetKeyMode(CPicFrame::kMotionSpan);
        span->AllocateBetweenFrameData(1);
        // Records are counted from the start of the span, so index 3 is frame 2 + 3 = 5.
        CBetweenInfo* third = span->GetBetweenInfo(3, 0); // frame 5
        // Chosen not to agree with the matrix: the object's own bounds moved by 300 would run from
        // 1100 to 1500 in x. A result of 40 to 440 can come only from the stored bounds.
        third->m_bounds = SRECT{40, 440, 60, 260};
        MatrixIdentity(&third->m_matrix);
        third->m_matrix.tx = 300;
        third->m_matrix.ty = -100;
    }

    // The pointers below refer to objects reached through this document; the fixture does not
    // delete them.
    TimelineDocument t;
    CPicLayer* layer;
    CPicFrame* span;
    AnimSpanObject* object;
};

// Belonging needs both a tweenable object and a span in motion mode, and the 3D answer needs a
// motion with 3D properties as well. Each condition is taken away in turn.
TEST_F(AnimationSpanTest, OnlyTweenableObjectsOfMotionSpansBelongToThem)
{
    EXPECT_TRUE(object->BelongsToNewAnimationSpan());
    EXPECT_TRUE(object->BelongsToMotionObject());
    EXPECT_FALSE(object->BelongsTo3DMotionObject());
    AnimSpan3DMotion motion3D;
    // The replaced motion is returned and must be put back at the end, because motion3D is a local
    // object that dies with this test.
    MotionTransform* previous = SetMotionTransform(&motion3D);
    EXPECT_TRUE(object->BelongsTo3DMotionObject());
    object->tweenable = false;
    EXPECT_FALSE(object->BelongsToNewAnimationSpan());
    EXPECT_FALSE(object->BelongsTo3DMotionObject());
    object->tweenable = true;
    span->SetKeyMode(CPicFrame::kClassicTween);
    EXPECT_FALSE(object->BelongsToNewAnimationSpan());
    EXPECT_FALSE(object->BelongsTo3DMotionObject());
    SetMotionTransform(previous);
}

TEST_F(AnimationSpanTest, BoundsAndMatrixComeFromTheRecordOfTheFrame)
{
    // Bounds that no answer contains, to show that a refused call leaves the caller's rectangle as
    // it was.
    const SRECT untouched{1, 2, 3, 4};
    const SRECT own{800, 1200, 400, 600}; // the object's rectangle under its matrix
    // The frame is given in one of two ways: with atPlayhead the current frame counts and the
    // frame argument does not, otherwise the argument counts. A record's matrix is combined with
    // the object's own, so frame 5 gives 1000 + 300 = 1300 and 500 - 100 = 400.
    const struct {
        int playhead;
        unsigned frame;
        bool atPlayhead;
        bool answered;
        SRECT bounds;
        SCOORD tx, ty;
    } cases[] = {
        {5, 0, true, true, SRECT{40, 440, 60, 260}, 1300, 400}, // the record's
        {0, 5, false, true, SRECT{40, 440, 60, 260}, 1300, 400},
        {2, 0, true, true, own, 1000, 500},  // the span's first frame: its own state
        {4, 0, true, true, SRECT{0, 0, 0, 0}, 1000, 500}, // a record not filled in
        {1, 0, true, false, untouched, 0, 0}, // before the span
        {0, 8, false, false, untouched, 0, 0}, // after it
    };
    for (const auto& c : cases) {
        // Names the case in a failure: playhead 5 shows as 500, and frame 8 with playhead 0 shows
        // as 8.
        SCOPED_TRACE(c.playhead * 100 + static_cast<int>(c.frame));
        t.content->SetCurrentFrame(c.playhead);
        SRECT bounds = untouched;
        EXPECT_EQ(object->GetAnimationFrame(&bounds, c.frame, c.atPlayhead), c.answered);
        // Starts as the identity, so a refused call must leave tx and ty at 0.
        MATRIX m;
        MatrixIdentity(&m);
        EXPECT_EQ(object->GetAnimationXFormMatrix(&m, c.frame, c.atPlayhead, true), c.answered);
        EXPECT_EQ(bounds.xmin, c.bounds.xmin);
        EXPECT_EQ(bounds.xmax, c.bounds.xmax);
        EXPECT_EQ(bounds.ymin, c.bounds.ymin);
        EXPECT_EQ(bounds.ymax, c.bounds.ymax);
        EXPECT_EQ(m.tx, c.tx);
        EXPECT_EQ(m.ty, c.ty);
    }
    t.content->SetCurrentFrame(5);
    MATRIX between;
    ASSERT_TRUE(object->GetAnimationXFormMatrix(&between, 0, true, false)); // the record alone
    EXPECT_EQ(between.tx, 300);
    EXPECT_EQ(between.ty, -100);
    // A null rectangle is refused even at a frame that has a record.
    EXPECT_FALSE(object->GetAnimationFrame(nullptr, 0, true));
    object->tweenable = false;
    SRECT bounds = untouched;
    EXPECT_FALSE(object->GetAnimationFrame(&bounds, 0, true));
    EXPECT_EQ(bounds.xmin, 1);
}

} // namespace

// Unlike the bounds and the matrix, the centre is answered for every frame of a tweenable object.
// Outside the span, at frames 1 and 8, it is the object's own centre; at frame 5 it moves by the
// record's (300, -100).
TEST_F(AnimationSpanTest, TheCentreMovesWithTheRecordAndStaysOutsideTheSpan)
{
    SPOINT own{0, 0};
    object->GetCenter(&own);
    const struct {
        unsigned frame;
        SCOORD dx, dy;
    } cases[] = {{5, 300, -100}, {2, 0, 0}, {8, 0, 0}, {1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        SPOINT point{-1, -1};
        EXPECT_TRUE(object->GetAnimationCenterPoint(point, c.frame, false));
        EXPECT_EQ(point.x, own.x + c.dx);
        EXPECT_EQ(point.y, own.y + c.dy);
    }
    object->tweenable = false;
    SPOINT point{-1, -1};
    EXPECT_FALSE(object->GetAnimationCenterPoint(point, 5, false));
    // A refused call does not write the point.
    EXPECT_EQ(point.x, -1);
}

// Setting a matrix at an in-between frame stores it in the record relative to the object's own
// matrix, so that reading the two combined gives the wanted matrix back. At the keyframe the
// object's own matrix is changed instead.
TEST_F(AnimationSpanTest, AMatrixSetAtAFrameReadsBackAndAFlatObjectRefusesIt)
{
    const MATRIX wanted{fixed1 / 2, 0, 0, fixed1 * 2, 1500, 800};
    const struct {
        unsigned frame;
        bool answered;
        bool ownChanges; // the keyframe itself: the object's own matrix
    } cases[] = {{5, true, false}, {4, true, false}, {2, true, true}, {1, false, false}, {8, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // Reset for each case, because the keyframe case leaves the object at 1500 and the cases
        // after it expect 1000.
        object->m_matrix = MATRIX{fixed1, 0, 0, fixed1, 1000, 500};
        MATRIX set = wanted;
        EXPECT_EQ(object->SetAnimationXFormMatrix(&set, c.frame, false), c.answered);
        MATRIX read;
        if (c.answered) {
            ASSERT_TRUE(object->GetAnimationXFormMatrix(&read, c.frame, false, true));
            EXPECT_EQ(read.a, wanted.a);
            EXPECT_EQ(read.d, wanted.d);
            // The record goes through an inverse and a product, and rounding may shift the
            // position by one unit.
            EXPECT_NEAR(read.tx, wanted.tx, 1);
            EXPECT_NEAR(read.ty, wanted.ty, 1);
        }
        EXPECT_EQ(object->m_matrix.tx, c.ownChanges ? 1500 : 1000);
    }
    EXPECT_FALSE(object->SetAnimationXFormMatrix(nullptr, 5, false));

    // Scaled to nothing, the object has no inverse: the record is kept.
    object->m_matrix = MATRIX{0, 0, 0, fixed1, 1000, 500};
    // Copied by value, so that the comparison below sees the record as it was before the refused
    // call.
    const MATRIX before = span->GetBetweenInfo(3, 0)->m_matrix;
    MATRIX set = wanted;
    EXPECT_FALSE(object->SetAnimationXFormMatrix(&set, 5, false));
    const MATRIX after = span->GetBetweenInfo(3, 0)->m_matrix;
    EXPECT_EQ(after.a, before.a);
    EXPECT_EQ(after.d, before.d);
    EXPECT_EQ(after.tx, before.tx);
    EXPECT_EQ(after.ty, before.ty);
}

// Moving the object to the state of a frame overwrites its own matrix. The old one is reported to
// the caller and also kept as the key matrix, from which it can be restored.
TEST_F(AnimationSpanTest, MovingToAFramesStateKeepsTheKeyMatrixToRestore)
{
    MATRIX key;
    // There is no key matrix until the object has been moved.
    EXPECT_FALSE(object->GetKeyMatrix(&key));
    t.content->SetCurrentFrame(5);
    MATRIX out;
    ASSERT_TRUE(object->SetAnimationXFormMatToBetweenFrameState(&out, 0, true, true));
    // The matrix from before the move is reported, while the object itself now stands at 1000 +
    // 300.
    EXPECT_EQ(out.tx, 1000);
    EXPECT_EQ(object->m_matrix.tx, 1300);
    EXPECT_EQ(object->m_matrix.ty, 400);
    ASSERT_TRUE(object->GetKeyMatrix(&key));
    EXPECT_EQ(key.tx, 1000);
    EXPECT_EQ(key.ty, 500);
    // The caller restores the object by setting the key matrix.
    object->SetMatrix(&key);
    EXPECT_EQ(object->m_matrix.tx, 1000);

    // Outside the span nothing moves; the current matrix is still reported.
    EXPECT_FALSE(object->SetAnimationXFormMatToBetweenFrameState(&out, 9, false, false));
    EXPECT_EQ(out.tx, 1000);
    EXPECT_EQ(object->m_matrix.tx, 1000);
    // Without a place for the old matrix the call is refused, even inside the span.
    EXPECT_FALSE(object->SetAnimationXFormMatToBetweenFrameState(nullptr, 5, false, true));
}

TEST_F(AnimationSpanTest, TheThreeDCentreOfATargetWithoutARecordIsTheImageOfTheOrigin)
{
    SPOINT3D centre{-1, -1, -1};
    // The record of frame 5 takes the origin (0, 0) to (300, -100), and depth stays 0. Frame 8
    // lies past the last frame of the span and is refused.
    ASSERT_TRUE(object->Get3DCenterPointForMotionTarget(centre, 5, false));
    EXPECT_EQ(centre.x, 300);
    EXPECT_EQ(centre.y, -100);
    EXPECT_EQ(centre.z, 0);
    EXPECT_FALSE(object->Get3DCenterPointForMotionTarget(centre, 8, false));
}

TEST_F(AnimationSpanTest, ClassicTweensAndThreeDInvalidation)
{
    // Frames 0-1 static, 2-7 the span: a classic span and the static
    // keyframe after one belong to a classic tween, a motion span does not.
    CPicLayer* classic = t.AddLayer({2, 3});
    CPicFrame* first = classic->FindFrame(0);
    CPicFrame* second = classic->FindFrame(2);
    auto* early = new AnimSpanObject;
    auto* late = new AnimSpanObject;
    first->AddChild(early);
    second->AddChild(late);
    // The first object follows its own keyframe's mode alone. The second also belongs when its
    // keyframe is static but the one before it is a classic tween, because the tween ends there.
    const struct {
        int firstMode, secondMode;
        bool early, late;
    } cases[] = {
        {CPicFrame::kClassicTween, CPicFrame::kStatic, true, true},
        {CPicFrame::kStatic, CPicFrame::kStatic, false, false},
        {CPicFrame::kMotionSpan, CPicFrame::kStatic, false, false},
        {CPicFrame::kStatic, CPicFrame::kClassicTween, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstMode * 10 + c.secondMode);
        first->SetKeyMode(c.firstMode);
        second->SetKeyMode(c.secondMode);
        EXPECT_EQ(early->BelongsToClassicMotionTween(), c.early);
        EXPECT_EQ(late->BelongsToClassicMotionTween(), c.late);
    }
    // An object that lies in no keyframe gets a plain no.
    AnimSpanObject loose;
    EXPECT_FALSE(loose.BelongsToClassicMotionTween());

    EXPECT_FALSE(object->Invalidate3DMovie()); // nothing 3D inside
}
