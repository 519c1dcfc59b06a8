// A tweened clip selected with its motion path shown: the path lies over
// the clip's selection frame and registration cross on the stage as in the
// renderer, so where selecting marks the view the two drawings agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace motionpathoverselection {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::Differences;
using livestagetest::DrawBothWays;
using livestagetest::DrawBothWaysInto;
using livestagetest::ExampleOnView;
using livestagetest::KeyOn;
using livestagetest::SelectionsOnStage;
using livestagetest::ShowOnly;

// What selecting a clip changes of two drawings of it (the stage's and the
// renderer's), among the pixels the drawings of it unselected show alike:
// how many pixels selecting changes; how many of those lie apart within
// `frameBand` pixels of the frame's sides, and further from it and from the
// centre (beyond `centreReach`) and near it; and at the centre, how many
// pixels of the path's dot (its red core, as the path shows it with the
// clip unselected) there are, and how many of them lie apart.
struct Apart {
    long marked = 0;
    long frame = 0, centre = 0, elsewhere = 0;
    long dot = 0, dotApart = 0;
};

Apart ApartWhereMarked(CBitBuffer& staged, CBitBuffer& drawn, CBitBuffer& plainStaged, CBitBuffer& plainDrawn,
                       const SRECT& box, double frameBand, double centreReach)
{
    const std::vector<bool> unalike = Differences(plainStaged, plainDrawn);
    const std::vector<bool> markedStaged = Differences(staged, plainStaged);
    const std::vector<bool> markedDrawn = Differences(drawn, plainDrawn);
    const std::vector<bool> apart = Differences(staged, drawn);
    const double cx = (box.xmin + box.xmax) / 2.0, cy = (box.ymin + box.ymax) / 2.0;
    auto red = [](CBitBuffer& bits, int32_t x, int32_t y) {
        const uint32_t p = bits.Row(y)[x];
        return ((p >> 16) & 0xFF) >= 250 && ((p >> 8) & 0xFF) <= 8 && (p & 0xFF) <= 8;
    };
    Apart out;
    for (int32_t y = 0; y < staged.height(); ++y)
        for (int32_t x = 0; x < staged.width(); ++x) {
            const std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(staged.width()) + static_cast<std::size_t>(x);
            if (unalike[i])
                continue;
            const double px = x + 0.5, py = y + 0.5;
            const bool central = std::hypot(px - cx, py - cy) <= centreReach;
            if (central && red(plainStaged, x, y) && red(plainDrawn, x, y)) {
                ++out.dot;
                out.dotApart += apart[i];
            }
            if (!(markedStaged[i] || markedDrawn[i]))
                continue;
            ++out.marked;
            if (!apart[i])
                continue;
            if (central) {
                ++out.centre;
                continue;
            }
            const double outside = std::max({box.xmin - px, px - box.xmax, box.ymin - py, py - box.ymax});
            const double inside = std::min({px - box.xmin, box.xmax - px, py - box.ymin, box.ymax - py});
            if (outside <= frameBand && inside <= frameBand)
                ++out.frame;
            else
                ++out.elsewhere;
        }
    return out;
}

// Motion's ball and box, each alone on the view and selected at its span's
// keyframe and at an in-between, at 100 and 200 %: the path shown through
// the clip's frame and cross.
TEST(MotionPathOverSelection, ThePathLiesOverTheFrameAndCrossOnTheStageAsInTheRenderer)
{
    SelectionsOnStage on;
    const struct {
        const char* layer;
        int frame;
        bool threeD;     // its tween made 3D, turned about y towards its end
        bool at200;      // (Motion's ball lies below the view at 200 %)
    } cases[] = {{"Ball", 0, false, false}, {"Ball", 4, false, false}, {"Box", 4, true, true}, {"Box", 0, true, true}};
    int checked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " at frame " + std::to_string(c.frame));
        ExampleOnView<OnStageView> inView("Motion");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        ShowOnly(view.PageObj(), c.layer);
        CPicFrame* span = nullptr;
        CPicObj* clip = KeyOn(view.PageObj(), c.layer, &span);
        ASSERT_TRUE(clip && clip->IsPicSymbol() && span);
        if (c.threeD) {
            span->ConvertMotionObject2Dto3D(false);
            ASSERT_TRUE(span->GetAnimationCore()->Set3DRotation(span->MotionTimeOfFrame(9), 0, 60, 0));
            span->RecalculateMotionObjectFrames(true);
            ASSERT_TRUE(clip->BelongsTo3DMotionObject());
        }
        view.SetActiveFrame(c.frame);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            if (zoom > 3277 && !c.at200)
                continue;
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            view.DeselectAll();
            CBitBuffer plainStaged, plainDrawn;
            DrawBothWaysInto(view, plainStaged, plainDrawn);
            clip->Select(true, false);
            ASSERT_TRUE(view.DrawsOnStage()) << "the view stays on the stage";
            CBitBuffer staged;
            DrawBothWays(view, staged);
            // The frame: where selecting adds the selection's grey in the
            // renderer's drawing.
            SRECT box{view.Bits().width(), 0, view.Bits().height(), 0};
            for (int32_t y = 0; y < view.Bits().height(); ++y)
                for (int32_t x = 0; x < view.Bits().width(); ++x)
                    if ((view.Bits().Row(y)[x] & 0xFFFFFFu) == 0x878787u &&
                        (plainDrawn.Row(y)[x] & 0xFFFFFFu) != 0x878787u)
                        box = SRECT{std::min(box.xmin, x), std::max(box.xmax, x + 1), std::min(box.ymin, y),
                                    std::max(box.ymax, y + 1)};
            ASSERT_LT(box.xmin + 10, box.xmax) << "the renderer frames the clip";
            const Apart apart = ApartWhereMarked(staged, view.Bits(), plainStaged, plainDrawn, box, 3.0, 8.0);
            std::printf("%-4s frame %d%s at %3d %%: frame %d %d %d %d px; %ld px marked, apart %ld at the frame, %ld "
                        "at the centre, %ld elsewhere; the dot %ld px, %ld apart\n",
                        c.layer, c.frame, c.threeD ? " (3D)" : "", zoom * 100 / 3277, box.xmin, box.ymin, box.xmax,
                        box.ymax, apart.marked, apart.frame, apart.centre, apart.elsewhere, apart.dot, apart.dotApart);
            EXPECT_GT(apart.marked, 100) << "selecting marks the view";
            EXPECT_EQ(apart.frame, 0) << "the path over the frame on both";
            if (c.threeD) {
                // The stage draws its 3D axes, the renderer a centre ring:
                // at the centre the path's dot lies over both.
                EXPECT_GE(apart.dot, 4) << "the path's dot at the clip's centre";
                EXPECT_EQ(apart.dotApart, 0) << "the path's dot over the cross and axes";
            } else {
                EXPECT_EQ(apart.centre, 0) << "the path over the cross on both";
                EXPECT_EQ(apart.elsewhere, 0);
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6);
}

// The clip made 3D on its tween (turned about y towards the span's end), or
// left flat; false where the layer holds no motion-tweened clip.
bool TweenedClip(OnStageView& view, const char* layer, bool threeD, CPicObj*& clip)
{
    CPicFrame* span = nullptr;
    clip = KeyOn(view.PageObj(), layer, &span);
    if (!clip || !clip->IsPicSymbol() || !span)
        return false;
    if (threeD) {
        span->ConvertMotionObject2Dto3D(false);
        if (!span->GetAnimationCore()->Set3DRotation(span->MotionTimeOfFrame(9), 0, 60, 0))
            return false;
        span->RecalculateMotionObjectFrames(true);
    }
    return clip->BelongsTo3DMotionObject() == threeD;
}

// A tweened clip selected, deselected and selected again, each step shown by
// the view's own redraw of what it changed: what that leaves on the view is
// what the stage paints afresh, the path included (held back over the frame
// and marks of a clip in 3D, among the page's objects without them), at the
// keyframe and at an in-between, at 100 and 200 %. Its layer alone, or
// every layer shown, with the ball (on a layer above) moved onto the far
// end of the box's path at the keyframe: selecting the box in 3D lays its
// path over the ball there, far from what the selection changes. The flat
// ball, whose frame is painted in place, is the control. (Every layer
// shown, partial redraws of antialiased edges may differ from a whole
// painting by a level where they meet, with or without a path: within 2 a
// channel is alike here.)
TEST(MotionPathOverSelection, SelectingAndDeselectingLeavesNoStalePathPixels)
{
    SelectionsOnStage on;
    const struct {
        const char* layer;
        bool threeD;
        bool alone;       // its layer alone shown, or every layer
        bool ballOnPath;  // the ball moved onto the far end of the box's path
        std::vector<int> frames;
        bool at200;
    } cases[] = {
        {"Box", true, true, false, {4, 0}, true},   {"Glow", true, true, false, {4, 0}, true},
        {"Ball", false, true, false, {4, 0}, false}, {"Box", true, false, false, {4, 0}, true},
        {"Box", true, false, true, {0}, true},       {"Ball", false, false, false, {4, 0}, false},
    };
    int checked = 0;
    for (const auto& c : cases) {
        const std::string what = std::string(c.layer) + (c.alone ? " alone" : " among the layers") +
                                 (c.ballOnPath ? ", the ball on its path" : "");
        SCOPED_TRACE(what);
        ExampleOnView<OnStageView> inView("Motion");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        if (c.alone)
            ShowOnly(view.PageObj(), c.layer);
        if (c.ballOnPath) {
            // The ball's middle from (60, 300) to (330, 150) px at the
            // keyframe; the box's path runs along y 150 from x 100 to 400.
            CPicFrame* ballSpan = nullptr;
            CPicObj* ball = KeyOn(view.PageObj(), "Ball", &ballSpan);
            ASSERT_TRUE(ball && ballSpan);
            view.SetActiveFrame(0);
            ball->Select(true, false);
            MATRIX by;
            MatrixIdentity(&by);
            by.tx = 270 * 20, by.ty = -150 * 20;
            view.TransformSelection(&by, false, false, false, false, true);
            view.DeselectAll();
        }
        CPicObj* clip = nullptr;
        ASSERT_TRUE(TweenedClip(view, c.layer, c.threeD, clip));
        for (const int frame : c.frames) {
            view.SetActiveFrame(frame);
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                if (zoom > 3277 && !c.at200)
                    continue;
                SCOPED_TRACE("frame " + std::to_string(frame) + " at " + std::to_string(zoom * 100 / 3277) + " %");
                view.Zoom(zoom, nullptr);
                view.DeselectAll();
                CBitBuffer settled;
                DrawBothWays(view, settled);
                // The stage's whole painting on the view, where the steps
                // start.
                view.InvalidateBufferRect(nullptr);
                ASSERT_TRUE(view.UpdateBuffer());
                long stepPixels = 0;
                for (const bool selected : {true, false, true}) {
                    SCOPED_TRACE(selected ? "selected" : "deselected");
                    clip->Select(selected, false);
                    // The change told to the view, as the document tells it
                    // once the click is done.
                    view.PageObj()->CalcUpdate(nullptr);
                    CBitBuffer before;
                    livestagetest::Copy(view.Bits(), before);
                    ASSERT_TRUE(view.UpdateBuffer());
                    CBitBuffer shown;
                    livestagetest::Copy(view.Bits(), shown);
                    const std::vector<bool> changed = Differences(shown, before, 0);
                    view.InvalidateBufferRect(nullptr);
                    ASSERT_TRUE(view.UpdateBuffer());
                    const std::vector<bool> stale = Differences(shown, view.Bits(), c.alone ? 0 : 2);
                    const long stalePixels = std::count(stale.begin(), stale.end(), true);
                    const long changedPixels = std::count(changed.begin(), changed.end(), true);
                    std::printf("%-40s frame %d at %3d %%, %-10s: %ld px changed by the step's redraw, %ld px "
                                "stale\n",
                                what.c_str(), frame, zoom * 100 / 3277, selected ? "selected" : "deselected",
                                changedPixels, stalePixels);
                    EXPECT_EQ(stalePixels, 0) << "the step's redraw leaves what a whole painting shows";
                    stepPixels += changedPixels;
                }
                EXPECT_GT(stepPixels, 300) << "the steps' redraws show the selection come and go";
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 18);
}

} // namespace motionpathoverselection
