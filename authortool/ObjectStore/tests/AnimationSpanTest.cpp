// What a stage object answers about the tweened span that holds it: whether
// it belongs to a motion tween (a 3D one), and its bounds and matrix at a
// frame of the span from the span's in-between records.
#include <gtest/gtest.h>

#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/TimelineFixture.h"

namespace {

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
        CBetweenInfo* third = span->GetBetweenInfo(3, 0); // frame 5
        third->m_bounds = SRECT{40, 440, 60, 260};
        MatrixIdentity(&third->m_matrix);
        third->m_matrix.tx = 300;
        third->m_matrix.ty = -100;
    }

    TimelineDocument t;
    CPicLayer* layer;
    CPicFrame* span;
    AnimSpanObject* object;
};

TEST_F(AnimationSpanTest, OnlyTweenableObjectsOfMotionSpansBelongToThem)
{
    EXPECT_TRUE(object->BelongsToNewAnimationSpan());
    EXPECT_TRUE(object->BelongsToMotionObject());
    EXPECT_FALSE(object->BelongsTo3DMotionObject());
    AnimSpan3DMotion motion3D;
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
    const SRECT untouched{1, 2, 3, 4};
    const SRECT own{800, 1200, 400, 600}; // the object's rectangle under its matrix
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
        SCOPED_TRACE(c.playhead * 100 + static_cast<int>(c.frame));
        t.content->SetCurrentFrame(c.playhead);
        SRECT bounds = untouched;
        EXPECT_EQ(object->GetAnimationFrame(&bounds, c.frame, c.atPlayhead), c.answered);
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
    EXPECT_FALSE(object->GetAnimationFrame(nullptr, 0, true));
    object->tweenable = false;
    SRECT bounds = untouched;
    EXPECT_FALSE(object->GetAnimationFrame(&bounds, 0, true));
    EXPECT_EQ(bounds.xmin, 1);
}

} // namespace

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
    EXPECT_EQ(point.x, -1);
}
