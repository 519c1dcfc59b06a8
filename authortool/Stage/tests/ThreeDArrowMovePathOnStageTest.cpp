// A tweened clip moved along an arrow of the 3D Translation tool on the
// live stage: mid-drag its motion path stands where the release leaves it and
// a cancel puts it back; the undo of the move takes the path back, and the
// redo brings it again, at the keyframe (where the clip itself moves) and at
// an in-between (where the motion gains a position).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "AppFramework/SketchView.h"
#include "DrawingTools/ThreeDTools.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/ThreeDDragTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace threedarrowpath {

using livestagetest::Copy;
using livestagetest::DrawBothWays;
using threeddragtest::MakeTween;
using threeddragtest::MotionClipOnStage;
using threeddragtest::OnStageView;
using threeddragtest::Red;
using threeddragtest::RedApart;
using threeddragtest::RedPixels;
using threeddragtest::ToolChosen;
using threeddragtest::Tween;
using threeddragtest::kFlat;
using threeddragtest::kMove;
using threeddragtest::kThreeD;

struct ArrowCase {
    const char* name;
    Tween tween;
    int frame;   // the playhead
    int handle;  // 1 x, 2 y
    SPOINT by;   // the pointer's move, twips
};

void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

class ThreeDArrowMovePath : public ::testing::TestWithParam<ArrowCase> {};

// Motion's Box (its path runs along x) under the 3D Translation tool,
// dragged on the row's arrow and let go, then the step undone and redone:
// the path drawn after each, through the stage and through the renderer.
TEST_P(ThreeDArrowMovePath, TheUndoAndTheRedoPutThePathBackWithTheClip)
{
    const ArrowCase& c = GetParam();
    MotionClipOnStage box("Box");
    ASSERT_TRUE(box.Opened());
    ASSERT_TRUE(box.clip && box.span);
    ASSERT_TRUE(box.clip->GetThreeDInstance());
    OnStageView& view = box.inView.view;
    CPicObj* clip = box.clip;
    MakeTween(box.span, c.tween);
    view.SetActiveFrame(c.frame);
    clip->Select(true, true);
    const ToolChosen chosen(kMove);
    view.SetMode(14);

    SPOINT pts[19];
    ASSERT_EQ(view.Get3DTranslatePts(clip->GetThreeDInstance(), pts, nullptr), 19);
    const SPOINT at = pts[0];
    CBitBuffer before, after, undone, redone;
    DrawBothWays(view, before);
    ASSERT_GT(RedPixels(before), 100) << "the path is drawn";
    {
        ObjectThreeDXFormerTranslate former(&view, at, clip, c.handle);
        former.DragUpdate(SPOINT{at.x + c.by.x, at.y + c.by.y}, false, false, false);
        former.DragFinished(false, false, false);
    }
    view.GetStagePlayer(false)->QXP_DoPlay();
    DrawBothWays(view, after);
    box.inView.example.doc.Undo();
    view.GetStagePlayer(false)->QXP_DoPlay();
    DrawBothWays(view, undone);
    box.inView.example.doc.Redo();
    view.GetStagePlayer(false)->QXP_DoPlay();
    DrawBothWays(view, redone);
    const long moved = RedApart(before, after), back = RedApart(undone, before), again = RedApart(redone, after);
    SCOPED_TRACE("path px apart: before against after the release " + std::to_string(moved) +
                 "; undone against before " + std::to_string(back) + "; redone against after " +
                 std::to_string(again));
    ASSERT_GT(moved, 100) << "the release moved the path";
    EXPECT_LE(back, 4) << "the undo takes the path back";
    EXPECT_LE(again, 4) << "the redo brings it again, where the clip stands again";
    view.SetMode(0);
}

// The same drag, looked at mid-drag: the path is drawn where the release
// leaves it, through the stage and through the renderer, and redrawing only
// what the step made invalid gives the whole drawing; a cancel, redrawn only
// where invalid, gives the drawing before the drag.
TEST_P(ThreeDArrowMovePath, MidDragThePathStandsWhereTheReleaseLeavesIt)
{
    const ArrowCase& c = GetParam();
    if (c.tween == kThreeD && c.frame != 0) {
        GTEST_SKIP() << "at an in-between of a tween with 3D the path stays where it was until the release";
    }
    MotionClipOnStage box("Box");
    ASSERT_TRUE(box.Opened());
    ASSERT_TRUE(box.clip && box.span);
    ASSERT_TRUE(box.clip->GetThreeDInstance());
    OnStageView& view = box.inView.view;
    CPicObj* clip = box.clip;
    MakeTween(box.span, c.tween);
    view.SetActiveFrame(c.frame);
    clip->Select(true, true);
    const ToolChosen chosen(kMove);
    view.SetMode(14);

    SPOINT pts[19];
    ASSERT_EQ(view.Get3DTranslatePts(clip->GetThreeDInstance(), pts, nullptr), 19);
    const SPOINT at = pts[0], to{at.x + c.by.x, at.y + c.by.y};
    CBitBuffer before, mid, midDrawn, after, afterDrawn;
    // [0] the stage's drawing, [1] the renderer's.
    CBitBuffer midInPart[2], cancelledInPart[2];
    DrawBothWays(view, before);
    ASSERT_GT(RedPixels(before), 100) << "the path is drawn";
    for (const bool staged : {true, false}) {
        view.SetUseZuzorArod(staged);
        ObjectThreeDXFormerTranslate former(&view, at, clip, c.handle);
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        former.DragUpdate(to, false, false, false);
        EXPECT_TRUE(view.UpdateBuffer());
        Copy(view.Bits(), midInPart[staged ? 0 : 1]);
        former.DragAborted(true);
        EXPECT_TRUE(view.UpdateBuffer());
        Copy(view.Bits(), cancelledInPart[staged ? 0 : 1]);
    }
    view.SetUseZuzorArod(true);
    {
        ObjectThreeDXFormerTranslate former(&view, at, clip, c.handle);
        former.DragUpdate(to, false, false, false);
        DrawBothWays(view, mid);
        Copy(view.Bits(), midDrawn);
        former.DragFinished(false, false, false);
    }
    view.GetStagePlayer(false)->QXP_DoPlay();
    DrawBothWays(view, after);
    Copy(view.Bits(), afterDrawn);
    const long moved = RedApart(before, after), staged = RedApart(mid, after), drawn = RedApart(midDrawn, afterDrawn);
    const long inPart[2] = {RedApart(midInPart[0], mid), RedApart(midInPart[1], midDrawn)};
    const long back[2] = {RedApart(cancelledInPart[0], before), RedApart(cancelledInPart[1], before)};
    SCOPED_TRACE("path px apart: before against after the release " + std::to_string(moved) +
                 "; mid-drag against after, the stage " + std::to_string(staged) + ", the renderer " +
                 std::to_string(drawn) + "; redrawn in part against whole, the stage " + std::to_string(inPart[0]) +
                 ", the renderer " + std::to_string(inPart[1]) + "; cancelled against before, the stage " +
                 std::to_string(back[0]) + ", the renderer " + std::to_string(back[1]));
    ASSERT_GT(moved, 100) << "the release moved the path";
    EXPECT_LE(staged, 4) << "mid-drag the stage draws the path where the release leaves it";
    EXPECT_LE(drawn, 4) << "mid-drag the renderer draws the path there too";
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "the stage" : "the renderer");
        EXPECT_LE(inPart[way], 4) << "mid-drag the path's old and new places are redrawn";
        EXPECT_LE(back[way], 4) << "a cancel puts the path back and redraws its places";
    }
    view.SetMode(0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ThreeDArrowMovePath,
    ::testing::Values(ArrowCase{"FlatTweenAtKeyAlongX", kFlat, 0, 1, {1200, 0}},
                      ArrowCase{"FlatTweenInBetweenAlongX", kFlat, 5, 1, {1200, 0}},
                      ArrowCase{"FlatTweenInBetweenAlongY", kFlat, 5, 2, {0, 800}},
                      ArrowCase{"ThreeDTweenAtKeyAlongY", kThreeD, 0, 2, {0, 800}},
                      ArrowCase{"ThreeDTweenInBetweenAlongX", kThreeD, 5, 1, {1200, 0}}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

} // namespace threedarrowpath
