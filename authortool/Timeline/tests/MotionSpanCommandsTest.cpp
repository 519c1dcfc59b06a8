// The timeline's motion tween commands on real motions: property keyframes
// inserted and cleared on the selected frames, reversing, and dragging
// frames within a span, each one undo step.
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/PicPage.h"
#include "FrameMotion/FrameMotion.h"
#include "TimelineTestSupport.h"

namespace {

class MotionSpanCommandsTest : public TimelineCommandTest
{
protected:
    // A layer holding one motion tween span of `duration` frames whose
    // motion has no target.
    CPicFrame* MotionSpan(int duration)
    {
        CPicLayer* layer = t.AddLayer({duration}, u"M");
        layer->SetToTweenLayer();
        CPicFrame* span = layer->FindFrame(0);
        span->SetKeyMode(CPicFrame::kMotionSpan);
        span->AllocateAnimationCore(nullptr);
        span->SetTotalMotionObjectFrames(static_cast<unsigned>(duration), false);
        return span;
    }
    static bool ScaleKeyAt(CPicFrame* span, int frame)
    {
        return span->GetAnimationCore()->PropertiesHaveKeyframeAtTime(KestoMotion::kMotionGroupScale,
            span->MotionTimeOfFrame(static_cast<unsigned>(frame)));
    }
};

TEST_F(MotionSpanCommandsTest, PropertyKeyframesComeAndGoOnTheSelectedFrames)
{
    CPicFrame* span = MotionSpan(10);
    CFrameSelectionList frames = Select({CFrameSelection(span->Layer(), 3, 2)});
    ExpectUndoRedo([&] { Model().OnInsertPropertyKey(&frames, KestoMotion::kMotionGroupScale); });
    EXPECT_TRUE(ScaleKeyAt(span, 3));
    EXPECT_TRUE(ScaleKeyAt(span, 4));
    EXPECT_FALSE(ScaleKeyAt(span, 5));
    CFrameSelectionList one = Select({CFrameSelection(span->Layer(), 4, 1)});
    ExpectUndoRedo([&] { Model().OnClearPropertyKey(&one, KestoMotion::kMotionGroupScale); });
    EXPECT_TRUE(ScaleKeyAt(span, 3));
    EXPECT_FALSE(ScaleKeyAt(span, 4));
}

TEST_F(MotionSpanCommandsTest, DraggingFramesInsideASpanMovesTheirKeyframes)
{
    CPicFrame* span = MotionSpan(12);
    span->InsertKeyframeOnMotionProperty(4, 1, false, KestoMotion::kMotionGroupScale);
    span->GetAnimationCore()->SetScaleX(span->MotionTimeOfFrame(4), 50);
    kestopro::GetFrameMotion().MoveAllMotionPropertyKeyframes(span, 4, 4, 3, true);
    EXPECT_FALSE(ScaleKeyAt(span, 4));
    EXPECT_TRUE(ScaleKeyAt(span, 7));
    double x = 0, y = 0;
    span->GetAnimationCore()->GetScale(span->MotionTimeOfFrame(7), x, y);
    EXPECT_NEAR(x, 50, 1e-6);
}

TEST_F(MotionSpanCommandsTest, AWholeSpanStandsForThePlayheadAndALaterFrameLengthensTheLastSpan)
{
    CPicFrame* span = MotionSpan(10);
    t.content->SetCurrentFrame(6);
    CFrameSelectionList whole = Select({CFrameSelection(span->Layer(), 0, 10)});
    ExpectUndoRedo([&] { Model().OnInsertPropertyKey(&whole, KestoMotion::kMotionGroupScale); });
    EXPECT_TRUE(ScaleKeyAt(span, 6));
    EXPECT_FALSE(ScaleKeyAt(span, 5));
    EXPECT_FALSE(ScaleKeyAt(span, 7));
    // Past the layer's end: the span grows to the selected frame.
    CFrameSelectionList after = Select({CFrameSelection(span->Layer(), 13, 1)});
    ExpectUndoRedo([&] { Model().OnInsertPropertyKey(&after, KestoMotion::kMotionGroupScale); });
    EXPECT_EQ(span->GetDuration(), 14);
    EXPECT_TRUE(ScaleKeyAt(span, 13));
    // Without a selection nothing happens.
    const std::string before = Dump();
    Model().OnInsertPropertyKey(nullptr, KestoMotion::kMotionGroupScale);
    EXPECT_EQ(Dump(), before);
}

} // namespace
