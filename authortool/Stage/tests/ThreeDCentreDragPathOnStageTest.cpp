// A clip's transformation point dragged with a 3D tool on the live stage:
// the clip's motion path, and its frames' markers, run through the point.
// Mid-drag they stand where the release draws them, in the stage's drawing
// and in the renderer's, and a view that redraws only what the drag made
// invalid shows no path left at the old place; a cancel puts them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "SketchView/SketchView.h"
#include "DrawingTools/ThreeDTools.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/ThreeDDragTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace threedcentrepath {

using livestagetest::Copy;
using livestagetest::DrawBothWays;
using threeddragtest::MakeTween;
using threeddragtest::MotionClipOnStage;
using threeddragtest::OnStageView;
using threeddragtest::PathLineApart;
using threeddragtest::Red;
using threeddragtest::RedApart;
using threeddragtest::RedPixels;
using threeddragtest::ToolChosen;
using threeddragtest::Tween;
using threeddragtest::kFlat;
using threeddragtest::kThreeD;
using threeddragtest::kTurn;

// The view drawn through the stage anew, and left valid (what a drag then
// invalidates is all a later update redraws).
void DrawWhole(OnStageView& view)
{
    view.InvalidateBufferRect(nullptr);
    EXPECT_TRUE(view.UpdateBuffer());
}

// What the view shows after an update that redraws only its invalid part.
void DrawInvalid(OnStageView& view, CBitBuffer& into)
{
    EXPECT_TRUE(view.UpdateBuffer());
    Copy(view.Bits(), into);
}

struct PathCase {
    const char* name;
    Tween tween;
    int frame;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class ThreeDCentreDragPath : public ::testing::TestWithParam<PathCase> {};

// Motion's Box (its path runs along x through its point) under the 3D
// Rotation tool, its point dragged 60 by 40 px and let go; the drawings
// before, mid-drag and after the release, each drawn whole, and the
// stage's drawing mid-drag redrawn where the drag made the view invalid.
TEST_P(ThreeDCentreDragPath, MidDragThePathRunsThroughThePointAsAfterTheRelease)
{
    const PathCase& c = GetParam();
    MotionClipOnStage box("Box");
    ASSERT_TRUE(box.Opened());
    ASSERT_TRUE(box.clip && box.span);
    ASSERT_TRUE(box.clip->GetThreeDInstance());
    OnStageView& view = box.inView.view;
    CPicObj* clip = box.clip;
    MakeTween(box.span, c.tween);
    view.SetActiveFrame(c.frame);
    clip->Select(true, true);
    const ToolChosen chosen(kTurn);
    view.SetMode(13);

    SPOINT pts[19];
    ASSERT_EQ(view.Get3DRotationPts(clip->GetThreeDInstance(), pts, nullptr), 17);
    const SPOINT at = pts[0], to{at.x + 1200, at.y + 800};
    CBitBuffer before, mid, midDrawn, after, afterDrawn;
    // What each way of drawing shows when only what the drag made invalid
    // is redrawn: mid-drag and after a cancel; [0] the stage's, [1] the
    // renderer's.
    CBitBuffer midInPart[2], cancelledInPart[2];
    DrawBothWays(view, before);
    ASSERT_GT(RedPixels(before), 100) << "the path is drawn";
    for (const bool staged : {true, false}) {
        view.SetUseZuzorArod(staged);
        ObjectThreeDXFormerCenter former(&view, at, clip, 0);
        DrawWhole(view);
        former.DragUpdate(to, false, false, false);
        DrawInvalid(view, midInPart[staged ? 0 : 1]);
        former.DragAborted(true);
        DrawInvalid(view, cancelledInPart[staged ? 0 : 1]);
    }
    view.SetUseZuzorArod(true);
    {
        ObjectThreeDXFormerCenter former(&view, at, clip, 0);
        former.DragUpdate(to, false, false, false);
        DrawBothWays(view, mid);
        Copy(view.Bits(), midDrawn);
        former.DragFinished(false, false, false);
    }
    view.GetStagePlayer(false)->QXP_DoPlay();
    DrawBothWays(view, after);
    Copy(view.Bits(), afterDrawn);
    // The undo takes the path back with the point, the redo brings it again.
    CBitBuffer undone, redone;
    box.inView.example.doc.Undo();
    view.GetStagePlayer(false)->QXP_DoPlay();
    DrawBothWays(view, undone);
    box.inView.example.doc.Redo();
    view.GetStagePlayer(false)->QXP_DoPlay();
    DrawBothWays(view, redone);
    const long moved = RedApart(before, after), staged = RedApart(mid, after), drawn = RedApart(midDrawn, afterDrawn);
    const long inPart[2] = {RedApart(midInPart[0], mid), RedApart(midInPart[1], midDrawn)};
    const long back[2] = {RedApart(cancelledInPart[0], before), RedApart(cancelledInPart[1], before)};
    SCOPED_TRACE("path px apart: before against after the release " + std::to_string(moved) +
                 "; mid-drag against after, the stage " + std::to_string(staged) + ", the renderer " +
                 std::to_string(drawn) + "; redrawn in part against whole, the stage " + std::to_string(inPart[0]) +
                 ", the renderer " + std::to_string(inPart[1]) + "; cancelled against before, the stage " +
                 std::to_string(back[0]) + ", the renderer " + std::to_string(back[1]));
    ASSERT_GT(moved, 100) << "the release moved the path with the point";
    EXPECT_LE(staged, 4) << "mid-drag the stage draws the path where the release leaves it";
    EXPECT_LE(drawn, 4) << "mid-drag the renderer draws the path there too";
    EXPECT_LE(RedApart(undone, before), 4) << "the undo takes the path back";
    EXPECT_LE(RedApart(redone, after), 4) << "the redo brings it again";
    // The path's own line (fainter than its marks) goes with them.
    EXPECT_LE(PathLineApart(mid, after), 4) << "mid-drag the stage draws the path's line where the release leaves it";
    EXPECT_LE(PathLineApart(midDrawn, afterDrawn), 4) << "mid-drag the renderer draws the line there too";
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "the stage" : "the renderer");
        EXPECT_LE(inPart[way], 4) << "mid-drag the path's old and new places are redrawn";
        EXPECT_LE(back[way], 4) << "a cancel puts the path back and redraws its places";
    }
    view.SetMode(0);
}

INSTANTIATE_TEST_SUITE_P(Paths, ThreeDCentreDragPath,
                         ::testing::Values(PathCase{"FlatTweenAtKey", kFlat, 0}, PathCase{"FlatTweenInBetween", kFlat, 5},
                                           PathCase{"ThreeDTweenAtKey", kThreeD, 0},
                                           PathCase{"ThreeDTweenInBetween", kThreeD, 5}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

} // namespace threedcentrepath
