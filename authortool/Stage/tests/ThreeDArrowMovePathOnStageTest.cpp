// A tweened clip moved along an arrow of the 3D Translation tool on the
// live stage: mid-drag its motion path stands where the release leaves it and
// a cancel puts it back; the undo of the move takes the path back, and the
// redo brings it again, at the keyframe (where the clip itself moves) and at
// an in-between (where the motion gains a position); the span keeps its own
// motion and in-between records while its path shows the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"

#include "SketchView/SketchView.h"
#include "DrawingTools/ThreeDTools.h"
#include "ObjectStore/BetweenInfo.h"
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
using threeddragtest::PathLineApart;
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
    const long lineBack = PathLineApart(undone, before), lineAgain = PathLineApart(redone, after);
    SCOPED_TRACE("path px apart: before against after the release " + std::to_string(moved) +
                 "; undone against before " + std::to_string(back) + ", its line " + std::to_string(lineBack) +
                 "; redone against after " + std::to_string(again) + ", its line " + std::to_string(lineAgain));
    ASSERT_GT(moved, 100) << "the release moved the path";
    EXPECT_LE(back, 4) << "the undo takes the path back";
    EXPECT_LE(again, 4) << "the redo brings it again, where the clip stands again";
    EXPECT_LE(lineBack, 4) << "the undo takes the path's line back";
    EXPECT_LE(lineAgain, 4) << "the redo brings the line again";
    view.SetMode(0);
}

// The same drag, looked at mid-drag: the path is drawn where the release
// leaves it, through the stage and through the renderer, and redrawing only
// what the step made invalid gives the whole drawing; a cancel, redrawn only
// where invalid, gives the drawing before the drag.
TEST_P(ThreeDArrowMovePath, MidDragThePathStandsWhereTheReleaseLeavesIt)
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
    // The marks and the path's ends (red), and the path's own line (faint).
    const long moved = RedApart(before, after), staged = RedApart(mid, after), drawn = RedApart(midDrawn, afterDrawn);
    const long inPart[2] = {RedApart(midInPart[0], mid), RedApart(midInPart[1], midDrawn)};
    const long back[2] = {RedApart(cancelledInPart[0], before), RedApart(cancelledInPart[1], before)};
    const long lineStaged = PathLineApart(mid, after), lineDrawn = PathLineApart(midDrawn, afterDrawn);
    const long lineInPart[2] = {PathLineApart(midInPart[0], mid), PathLineApart(midInPart[1], midDrawn)};
    const long lineBack[2] = {PathLineApart(cancelledInPart[0], before), PathLineApart(cancelledInPart[1], before)};
    SCOPED_TRACE("path px apart: before against after the release " + std::to_string(moved) +
                 "; mid-drag against after, the stage " + std::to_string(staged) + ", the renderer " +
                 std::to_string(drawn) + "; redrawn in part against whole, the stage " + std::to_string(inPart[0]) +
                 ", the renderer " + std::to_string(inPart[1]) + "; cancelled against before, the stage " +
                 std::to_string(back[0]) + ", the renderer " + std::to_string(back[1]));
    SCOPED_TRACE("path line px apart: mid-drag against after, the stage " + std::to_string(lineStaged) +
                 ", the renderer " + std::to_string(lineDrawn) + "; redrawn in part against whole, the stage " +
                 std::to_string(lineInPart[0]) + ", the renderer " + std::to_string(lineInPart[1]) +
                 "; cancelled against before, the stage " + std::to_string(lineBack[0]) + ", the renderer " +
                 std::to_string(lineBack[1]));
    ASSERT_GT(moved, 100) << "the release moved the path";
    EXPECT_LE(staged, 4) << "mid-drag the stage draws the path where the release leaves it";
    EXPECT_LE(drawn, 4) << "mid-drag the renderer draws the path there too";
    EXPECT_LE(lineStaged, 4) << "mid-drag the stage draws the path's line where the release leaves it";
    EXPECT_LE(lineDrawn, 4) << "mid-drag the renderer draws the line there too";
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "the stage" : "the renderer");
        EXPECT_LE(inPart[way], 4) << "mid-drag the path's old and new places are redrawn";
        EXPECT_LE(back[way], 4) << "a cancel puts the path back and redraws its places";
        EXPECT_LE(lineInPart[way], 4) << "mid-drag the line's old and new places are redrawn";
        EXPECT_LE(lineBack[way], 4) << "a cancel puts the line back";
    }
    view.SetMode(0);
}

// What a test reads of a span: its motion's description, its in-between
// records' placements, and its path shape's anchors (hundredths of a pixel).
std::string MotionOf(CPicFrame* span)
{
    AnimationCore::Utilities::UTF16String description;
    span->GetAnimationCore()->GetXmlDescription(description);
    return std::string(description.begin(), description.end());
}

std::vector<std::string> RecordsOf(CPicFrame* span)
{
    std::vector<std::string> records;
    for (unsigned u = 0; u < span->GetTotalMotionObjectFrames(); ++u) {
        const CBetweenInfo* record = span->GetBetweenInfo(u, 0);
        if (!record) {
            records.push_back("none");
            continue;
        }
        const MATRIX& m = record->m_matrix;
        std::string placed = std::to_string(m.a) + " " + std::to_string(m.b) + " " + std::to_string(m.c) + " " +
                             std::to_string(m.d) + " " + std::to_string(m.tx) + " " + std::to_string(m.ty) + " |";
        for (const float v : record->m_matrix3D.m)
            placed += " " + std::to_string(std::lround(v * 100.0f));
        records.push_back(placed);
    }
    return records;
}

std::vector<std::pair<long, long>> PathOf(CPicFrame* span)
{
    std::vector<KestoMotion::Kesto2DPathPoint> points;
    span->GetMotionPathPointsInOrder(points);
    std::vector<std::pair<long, long>> anchors;
    for (const auto& p : points)
        anchors.emplace_back(std::lround(p.anchorX * 100.0), std::lround(p.anchorY * 100.0));
    return anchors;
}

struct SpanCase {
    const char* name;
    const char* layer;  // Motion's layer whose clip is moved
    Tween tween;
    int frame;  // the playhead
    SPOINT by;  // the move, twips
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class ThreeDMovePathOfSpan : public ::testing::TestWithParam<SpanCase> {};

// The path shown for the row's move, asked of the span itself: the span's
// motion and its in-between records stay its own (the copy the path is
// read from leaves nothing in the span), the span's own updates of its
// path leave the shown one until the move ends, and no move brings the
// span's own path back.
TEST_P(ThreeDMovePathOfSpan, ThePathShownForAMoveLeavesTheSpanItsOwn)
{
    const SpanCase& c = GetParam();
    MotionClipOnStage on(c.layer);
    ASSERT_TRUE(on.Opened());
    ASSERT_TRUE(on.clip && on.span);
    OnStageView& view = on.inView.view;
    CPicFrame* span = on.span;
    MakeTween(span, c.tween);
    view.SetActiveFrame(c.frame);
    CBitBuffer drawn;
    DrawBothWays(view, drawn);
    const std::string motion = MotionOf(span);
    const std::vector<std::string> records = RecordsOf(span);
    const auto own = PathOf(span);  // none where the clip does not move
    ASSERT_EQ(std::count(records.begin(), records.end(), "none"), 0) << "every frame has its record";
    Matrix3D move;
    move.move(float(c.by.x), float(c.by.y), 0);
    span->UpdateMotionPathForMove(move);
    const auto shown = PathOf(span);
    EXPECT_NE(shown, own) << "the path shows the move";
    EXPECT_EQ(MotionOf(span), motion) << "the span's motion is untouched";
    EXPECT_EQ(RecordsOf(span), records) << "the span keeps its in-between records";
    span->UpdateMotionPathFromMotionObject(false, true);
    span->ShowMotionPathOnStage();
    view.GetStagePlayer(false)->QXP_DoPlay();
    EXPECT_EQ(PathOf(span), shown) << "the span's own updates leave the path shown for the move";
    span->UpdateMotionPathForMove(Matrix3D());
    EXPECT_EQ(PathOf(span), own) << "no move: the span's own path again";
    EXPECT_EQ(MotionOf(span), motion);
    EXPECT_EQ(RecordsOf(span), records);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, ThreeDMovePathOfSpan,
    ::testing::Values(SpanCase{"BoxFlatAtKey", "Box", kFlat, 0, {1200, 0}},
                      SpanCase{"BoxFlatInBetween", "Box", kFlat, 5, {0, 800}},
                      SpanCase{"BoxThreeDAtKey", "Box", kThreeD, 0, {0, 800}},
                      SpanCase{"BoxThreeDInBetween", "Box", kThreeD, 5, {1200, 0}},
                      SpanCase{"GlowWithoutAPathThreeDInBetween", "Glow", kThreeD, 2, {1000, 0}}),
    [](const ::testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Paths, ThreeDArrowMovePath,
    ::testing::Values(ArrowCase{"FlatTweenAtKeyAlongX", kFlat, 0, 1, {1200, 0}},
                      ArrowCase{"FlatTweenInBetweenAlongX", kFlat, 5, 1, {1200, 0}},
                      ArrowCase{"FlatTweenInBetweenAlongY", kFlat, 5, 2, {0, 800}},
                      ArrowCase{"ThreeDTweenAtKeyAlongY", kThreeD, 0, 2, {0, 800}},
                      ArrowCase{"ThreeDTweenInBetweenAlongX", kThreeD, 5, 1, {1200, 0}}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

} // namespace threedarrowpath
