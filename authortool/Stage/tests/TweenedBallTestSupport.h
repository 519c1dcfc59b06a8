// Tween's ball at a classic tween's in-betweens, for the stage tests that
// select, box or drag it there: the example on a view, the ball a movie clip
// placed in 3D at both keyframes or a flat graphic, its end keyframe lower.
#pragma once

#include <gtest/gtest.h>

#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace tweenedballtest {

// Tween on a `ViewType` (by default a view of 1120 by 840 pixels), its ball
// a movie clip placed in 3D at both keyframes (left a flat graphic with
// `flat`), the end keyframe (frame 20) 80 px lower; only the ball's layer
// shown; the view drawn through the live stage, or by the renderer with
// `renderer`. `empty` is the view drawn with no layer shown; `ready` says
// that all this holds.
template <class ViewType = livestagetest::SizedView<1120, 840>>
struct TweenedBallOn {
    using View = ViewType;

    TweenedBallOn(bool flat, bool renderer) : inView("Tween"), view(inView.view)
    {
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        if (!livestagetest::BallTweenEndLowered(view.PageObj(), 1600, span, clip, endKey))
            return;
        if (!flat)
            for (CPicObj* key : {clip, endKey})
                livestagetest::TurnedClipAtKeyframe(key, 0, 50, 0, SPOINT3D{200, 200, 3000});
        livestagetest::Retween(span);
        // The first drawing makes the document's stage player.
        livestagetest::ShowOnly(view.PageObj(), "");
        DrawAt(0, empty);
        if (renderer)
            view.SetUseZuzorArod(false);
        DrawAt(0, empty);
        livestagetest::ShowOnly(view.PageObj(), "Ball");
        ready = !::testing::Test::HasFatalFailure() && view.GetUseZuzorArod() == !renderer &&
                (renderer || view.DrawsOnStage()) && (flat || clip->GetStagePlayer());
    }
    // The view drawn at `frame` into `into`.
    void DrawAt(int frame, CBitBuffer& into)
    {
        view.SetActiveFrame(frame);
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        livestagetest::Copy(view.Bits(), into);
    }

    livestagetest::ExampleOnView<View> inView;
    View& view;
    CPicFrame* span = nullptr;
    CPicObj* clip = nullptr;
    CPicObj* endKey = nullptr;
    CBitBuffer empty;
    bool ready = false;
};

using TweenedBall = TweenedBallOn<>;

} // namespace tweenedballtest
