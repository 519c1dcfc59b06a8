// The selection tool's marquee at a classic tween's in-between: a box drawn
// round where the view shows the tweened clip selects it, and a box round
// where its keyframe holds it does not, flat or placed in 3D, on the live
// stage and in a view the renderer draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/SelectionGestures.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PixelBoxTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/TweenedBallTestSupport.h"

namespace marqueeatinbetween {

using livestagetest::ExampleOnView;
using livestagetest::SelectionsOnStage;
using View = livestagetest::SizedView<1120, 840>;

// Tween's ball at its classic tween (see TweenedBallTestSupport.h), and the
// box of what the view inks at a frame.
struct TweenedBall : tweenedballtest::TweenedBall {
    using tweenedballtest::TweenedBall::TweenedBall;
    // The box (pixels) of what the view inks at `frame` apart from the
    // empty page.
    SRECT InkAt(int frame)
    {
        CBitBuffer drawn;
        DrawAt(frame, drawn);
        const pixelboxtest::PixelBox box = pixelboxtest::BoxApart(drawn, empty);
        return SRECT{box.xmin, box.xmax, box.ymin, box.ymax};
    }
};

// The page twips of the pixel box `ink` grown by `margin` pixels (the view
// at 100 %, its origin the page's).
SRECT Grown(const SRECT& ink, int margin)
{
    return SRECT{(ink.xmin - margin) * 20, (ink.xmax + 1 + margin) * 20, (ink.ymin - margin) * 20,
                 (ink.ymax + 1 + margin) * 20};
}

bool Apart(const SRECT& a, const SRECT& b)
{
    return a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin;
}

// At Tween's ball (flat, or a clip placed in 3D; on the live stage or in a
// view the renderer draws): a marquee drawn round the ball where the view
// inks it selects the key object shown there, and a marquee round where it
// is drawn elsewhere (at the other frame of the row) selects nothing. At an
// in-between of the classic tween that is the span's key, at the keyframe
// too; at frame 20, past the span, the end keyframe's ball, not the span's.
TEST(MarqueeAtClassicInBetween, SelectsTheBallWhereTheViewShowsItAndNotWhereItsKeyframeHoldsIt)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        int frame;
        int elsewhere;  // a frame that shows the ball apart from `frame`'s
    } frames[] = {{"an in-between", 6, 0},
                  {"a later in-between", 12, 0},
                  {"the keyframe itself", 0, 12},
                  {"past the span, at the end keyframe", 20, 0}};
    int checked = 0;
    for (const bool flat : {true, false}) {
        for (const bool renderer : {false, true}) {
            SCOPED_TRACE(flat ? "a flat graphic" : "a clip placed in 3D");
            SCOPED_TRACE(renderer ? "drawn by the renderer" : "drawn on the live stage");
            TweenedBall tween(flat, renderer);
            ASSERT_TRUE(tween.ready);
            for (const auto& at : frames) {
                SCOPED_TRACE(at.what);
                const SRECT elsewhere = tween.InkAt(at.elsewhere);
                const SRECT shown = tween.InkAt(at.frame);
                ASSERT_LT(shown.xmin + 10, shown.xmax) << "the ball is drawn";
                const int margin = 12;  // pixels
                const SRECT round = Grown(shown, margin), away = Grown(elsewhere, margin);
                std::printf("%s, %s, frame %d: ball %d..%d x %d..%d px, elsewhere %d..%d x %d..%d px\n",
                            flat ? "flat" : "3D", renderer ? "renderer" : "stage", at.frame, shown.xmin, shown.xmax,
                            shown.ymin, shown.ymax, elsewhere.xmin, elsewhere.xmax, elsewhere.ymin, elsewhere.ymax);
                ASSERT_TRUE(Apart(round, Grown(elsewhere, 0)) && Apart(away, Grown(shown, 0)))
                    << "the two places lie apart";
                CPicObj* shownKey = at.frame >= 20 ? tween.endKey : tween.clip;
                CPicObj* otherKey = shownKey == tween.clip ? tween.endKey : tween.clip;
                Matrix3D own3D;
                tween.clip->GetMatrix3D(&own3D);

                SelectItemsInRect(&tween.view, round, false);
                EXPECT_TRUE(shownKey->IsSelected()) << "a marquee round the ball where it is drawn";
                EXPECT_FALSE(otherKey->IsSelected());
                EXPECT_TRUE(livestagetest::Has3DMatrix(tween.clip, own3D))
                    << "compared, the clip keeps its own placement";

                SelectItemsInRect(&tween.view, away, false);
                EXPECT_FALSE(tween.clip->IsSelected()) << "a marquee round where it is drawn elsewhere";
                EXPECT_FALSE(tween.endKey->IsSelected());
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 16);
}

// The Motion example on a view with only the layer `name` shown; through
// the live stage, or by the renderer with `renderer`.
struct MotionSpanShown {
    MotionSpanShown(const char* name, bool renderer) : inView("Motion"), view(inView.view)
    {
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        target = livestagetest::KeyOn(view.PageObj(), name, &span);
        livestagetest::ShowOnly(view.PageObj(), "");
        DrawAt(0, empty);
        if (renderer)
            view.SetUseZuzorArod(false);
        DrawAt(0, empty);
        livestagetest::ShowOnly(view.PageObj(), name);
        ready = target && span->GetSpanType() == CPicFrame::kMotionSpan && view.GetUseZuzorArod() == !renderer;
    }
    void DrawAt(int frame, CBitBuffer& into)
    {
        view.SetActiveFrame(frame);
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        livestagetest::Copy(view.Bits(), into);
    }
    // The box (pixels) of what the view inks at `frame`, nothing selected
    // and another layer current (a selection makes its layer current, and
    // the current layer's motion path is drawn).
    SRECT InkAt(int frame)
    {
        view.SetActiveFrame(frame);
        view.DeselectAll();
        for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext())
            if (CPicLayer* other = row->GetCPicLayerPtr(); other && other->GetName().ToUtf8() == "Actions")
                other->SetCurrent();
        CBitBuffer drawn;
        DrawAt(frame, drawn);
        const pixelboxtest::PixelBox box = pixelboxtest::BoxApart(drawn, empty);
        return SRECT{box.xmin, box.xmax, box.ymin, box.ymax};
    }
    ExampleOnView<View> inView;
    View& view;
    CPicFrame* span = nullptr;
    CPicObj* target = nullptr;
    CBitBuffer empty;
    bool ready = false;
};

// At in-betweens of Motion's motion tween spans that move their targets
// (Ball flat; Box with 3D properties, placed in 3D there), on the live stage
// and in the renderer: a marquee round where the view inks the target
// selects it, and one round where its keyframe holds it does not.
TEST(MarqueeAtMotionInBetween, SelectsTheTargetWhereTheSpanShowsItAndNotWhereItsKeyframeHoldsIt)
{
    SelectionsOnStage on;
    int checked = 0;
    for (const char* layer : {"Ball", "Box"}) {
        for (const bool renderer : {false, true}) {
            SCOPED_TRACE(layer);
            SCOPED_TRACE(renderer ? "drawn by the renderer" : "drawn on the live stage");
            MotionSpanShown motion(layer, renderer);
            ASSERT_TRUE(motion.ready);
            const SRECT atKey = motion.InkAt(0);
            for (const int frame : {3, 6}) {
                SCOPED_TRACE(frame);
                const SRECT shown = motion.InkAt(frame);
                std::printf("%s, %s, frame %d: drawn %d..%d x %d..%d px, at the keyframe %d..%d x %d..%d px\n", layer,
                            renderer ? "renderer" : "stage", frame, shown.xmin, shown.xmax, shown.ymin, shown.ymax,
                            atKey.xmin, atKey.xmax, atKey.ymin, atKey.ymax);
                const int margin = 12;
                ASSERT_TRUE(Apart(Grown(shown, margin), Grown(atKey, 0)) &&
                            Apart(Grown(atKey, margin), Grown(shown, 0)))
                    << "the two places lie apart";
                SelectItemsInRect(&motion.view, Grown(shown, margin), false);
                EXPECT_TRUE(motion.target->IsSelected()) << "a marquee round the target where it is drawn";
                SelectItemsInRect(&motion.view, Grown(atKey, margin), false);
                EXPECT_FALSE(motion.target->IsSelected()) << "a marquee round where its keyframe holds it";
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 8);
}

} // namespace marqueeatinbetween
