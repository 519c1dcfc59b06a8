// The arrow keys with a classic tween's key object selected: at an
// in-between, where nothing there can be moved, the key moves nothing and
// leaves the undo history as it was; at the keyframe it moves the ball and
// records one "Move" step.
#include <gtest/gtest.h>

#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/GESTURE.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PixelBoxTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace nudgeatinbetween {

using livestagetest::ExampleOnView;
using livestagetest::SelectionsOnStage;
using pixelboxtest::BoxApart;
using pixelboxtest::PixelBox;
using View = livestagetest::SizedView<1120, 840>;

std::vector<TransactionDescriptor> UndoSteps(CSketchDoc& doc)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    doc.GetUndoDescriptors(undo, redo, out);
    return undo;
}

// Tween's ball (its end keyframe 80 px lower) clicked where `frame` draws
// it, then the right arrow key pressed, with and without Shift.
TEST(NudgeAtClassicInBetween, MovesAndRecordsOnlyAtTheKeyframe)
{
    SelectionsOnStage on;
    struct Case {
        int frame;
        bool shift;
        int32_t moved;  // twips to the right; 0: nothing moves, no step
    };
    const Case cases[] = {{12, false, 0}, {12, true, 0}, {6, false, 0}, {0, false, 20}, {0, true, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        SCOPED_TRACE(c.shift ? "Shift+Right" : "Right");
        ExampleOnView<View> inView("Tween");
        ASSERT_TRUE(inView.example.opened);
        View& view = inView.view;
        view.DeselectAll();
        CPicFrame* span = nullptr;
        CPicObj* clip = nullptr;
        CPicObj* endKey = nullptr;
        ASSERT_TRUE(livestagetest::BallTweenEndLowered(view.PageObj(), 1600, span, clip, endKey));
        livestagetest::Retween(span);
        const auto draw = [&](CBitBuffer& into) {
            view.SetActiveFrame(c.frame);
            view.InvalidateBufferRect(nullptr);
            EXPECT_TRUE(view.UpdateBuffer());
            livestagetest::Copy(view.Bits(), into);
        };
        CBitBuffer empty, plain;
        livestagetest::ShowOnly(view.PageObj(), "");
        draw(empty);
        livestagetest::ShowOnly(view.PageObj(), "Ball");
        draw(plain);
        const PixelBox ink = BoxApart(plain, empty);
        ASSERT_LT(ink.xmin + 10, ink.xmax) << "the ball is drawn";
        GESTURE::DoTap(&view, SPOINT{(ink.xmin + ink.xmax + 1) * 10, (ink.ymin + ink.ymax + 1) * 10}, false, true);
        ASSERT_TRUE(clip->IsSelected());

        MATRIX before;
        clip->GetMatrix(&before);
        const std::vector<TransactionDescriptor> stepsBefore = UndoSteps(inView.example.doc);
        EXPECT_TRUE(view.HandleNavigationKeyDown(124, 0, 0, c.shift, false, false));
        MATRIX after;
        clip->GetMatrix(&after);
        EXPECT_EQ(after.tx - before.tx, c.moved);
        EXPECT_EQ(after.ty, before.ty);
        const std::vector<TransactionDescriptor> stepsAfter = UndoSteps(inView.example.doc);
        if (c.moved == 0) {
            EXPECT_EQ(stepsAfter.size(), stepsBefore.size()) << "no step for a nudge that moves nothing";
        } else {
            ASSERT_EQ(stepsAfter.size(), stepsBefore.size() + 1);
            EXPECT_EQ(stepsAfter.back().GetUndoString().ToUtf8(), "Move");
        }
    }
}

} // namespace nudgeatinbetween
