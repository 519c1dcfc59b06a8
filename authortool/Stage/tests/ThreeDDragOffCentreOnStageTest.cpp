// 3D tool drags on the live stage of a clip whose transformation point lies
// away from its origin: mid-drag the stage draws the clip where the release
// then puts it, the turn goes about the point and the move carries it; and
// a cancelled drag redraws the clip, its frame and its handles as they were
// before, where a view redraws only what the drag made invalid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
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

namespace threeddragoffcentre {

using livestagetest::Copy;
using livestagetest::DrawBothWays;
using threeddragtest::Apart;
using threeddragtest::BlueIn;
using threeddragtest::DragPartWay;
using threeddragtest::HandleCentre;
using threeddragtest::HrInk;
using threeddragtest::Ink;
using threeddragtest::MakeTween;
using threeddragtest::MotionClipOnStage;
using threeddragtest::OnStageView;
using threeddragtest::Tool;
using threeddragtest::ToolChosen;
using threeddragtest::Tween;
using threeddragtest::kFlat;
using threeddragtest::kMove;
using threeddragtest::kNone;
using threeddragtest::kThreeD;
using threeddragtest::kTurn;

struct DragCase {
    const char* name;
    Tool tool;
    Tween tween;
    int frame;      // the playhead
    int handle;     // 1 x, 2 y, 3 z (4 a free turn)
    double amount;  // degrees round the ring, or twips along the pointer's x
    const char* layer = "Glow";  // the clip's layer (Box moves along its tween)
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

// Motion's Glow on its tween (made as the row asks, or taken off), its
// transformation point first moved 50 by 30 px off its origin at the
// keyframe with the centre drag, then the playhead at the row's frame and
// the row's tool chosen.
struct OffCentreGlow {
    explicit OffCentreGlow(const DragCase& c) : glow(c.layer), chosen(c.tool)
    {
        if (!glow.Opened() || !glow.clip || !glow.span || !glow.clip->GetThreeDInstance()) {
            return;
        }
        OnStageView& view = glow.inView.view;
        MakeTween(glow.span, c.tween);
        view.SetActiveFrame(0);
        glow.clip->Select(true, true);
        view.SetMode(c.tool == kTurn ? 13 : 14);
        const SPOINT at = HandleCentre(view, glow.clip, c.tool);
        original = at;
        {
            ObjectThreeDXFormerCenter former(&view, at, glow.clip, 0);
            former.DragUpdate(SPOINT{at.x + kOff.x, at.y + kOff.y}, false, false, false);
            former.DragFinished(false, false, false);
        }
        moved = HandleCentre(view, glow.clip, c.tool);
        // The view is drawn at the frame before the press, as on screen (a
        // 3D tween's handles are placed through the stage there).
        view.SetActiveFrame(c.frame);
        CBitBuffer shown;
        DrawBothWays(view, shown);
        ready = true;
    }
    ~OffCentreGlow()
    {
        if (glow.Opened()) {
            glow.inView.view.SetMode(0);
        }
    }
    static constexpr SPOINT kOff{1000, 600};
    MotionClipOnStage glow;
    const ToolChosen chosen;
    SPOINT original{0, 0}, moved{0, 0};  // the point at the keyframe before and after its move
    bool ready = false;
};

class ThreeDDragOffCentre : public ::testing::TestWithParam<DragCase> {};

// The row's drag from the point the handles show, part of the way: the
// stage's drawing mid-drag against the one after the release at that
// pointer; a z turn at the keyframe turns the clip's middle about the
// point, and an x move carries the point along.
TEST_P(ThreeDDragOffCentre, MidDragTheStageDrawsTheClipWhereTheReleasePutsIt)
{
    const DragCase& c = GetParam();
    OffCentreGlow off(c);
    ASSERT_TRUE(off.ready);
    OnStageView& view = off.glow.inView.view;
    CPicObj* clip = off.glow.clip;
    ASSERT_NEAR(off.moved.x, off.original.x + off.kOff.x, 40) << "the point went off the clip's origin";
    ASSERT_NEAR(off.moved.y, off.original.y + off.kOff.y, 40);
    const SPOINT at = HandleCentre(view, clip, c.tool);
    CBitBuffer before, mid, after;
    DrawBothWays(view, before);
    const Ink from = BlueIn(before);
    ASSERT_GT(from.pixels, 0) << "the clip is drawn";
    DragPartWay(view, clip, c.tool, c.handle, at, c.amount, [&] { DrawBothWays(view, mid); });
    view.GetStagePlayer(false)->QXP_DoPlay();
    DrawBothWays(view, after);
    const Ink during = BlueIn(mid), released = BlueIn(after);
    const SPOINT now = HandleCentre(view, clip, c.tool);
    SCOPED_TRACE("point at " + std::to_string(at.x / 20) + "," + std::to_string(at.y / 20) + " px, after " +
                 std::to_string(now.x / 20) + "," + std::to_string(now.y / 20) + "; clip before " + HrInk(from) +
                 ", mid-drag " + HrInk(during) + ", after the release " + HrInk(released));
    ASSERT_GT(Apart(before, after), 200) << "the release turned or moved the clip";
    EXPECT_NEAR(during.xmin, released.xmin, 2.0) << "mid-drag the clip stands where the release puts it";
    EXPECT_NEAR(during.xmax, released.xmax, 2.0);
    EXPECT_NEAR(during.ymin, released.ymin, 2.0);
    EXPECT_NEAR(during.ymax, released.ymax, 2.0);
    EXPECT_NEAR(during.pixels, released.pixels, released.pixels / 50.0 + 10) << "the same drawing";
    if (c.tool == kTurn) {
        // A turn leaves its point where it stood.
        EXPECT_LE(std::abs(now.x - at.x) + std::abs(now.y - at.y), 60) << "the turn went about the point";
    } else {
        EXPECT_NEAR(now.x - at.x, c.amount, 60.0) << "the move carried the point along";
        EXPECT_NEAR(now.y, at.y, 60.0);
        EXPECT_NEAR(released.xmin - from.xmin, c.amount / 20, 2.0) << "and the clip with it";
    }
    if (c.tool == kTurn && c.handle == 3) {
        // The middle of the clip turns about the point on the screen.
        const double r = c.amount * 3.14159265358979 / 180.0;
        const double dx = (from.xmin + from.xmax) / 2.0 - at.x / 20.0, dy = (from.ymin + from.ymax) / 2.0 - at.y / 20.0;
        const double ex = at.x / 20.0 + dx * std::cos(r) - dy * std::sin(r);
        const double ey = at.y / 20.0 + dx * std::sin(r) + dy * std::cos(r);
        EXPECT_NEAR((released.xmin + released.xmax) / 2.0, ex, 3.0) << "the clip's middle went round the point";
        EXPECT_NEAR((released.ymin + released.ymax) / 2.0, ey, 3.0);
    }
}

// The row's drag given up mid-way: a view that redraws only what the drag
// and the cancel made invalid shows what it showed before the drag, through
// the stage and through the renderer.
TEST_P(ThreeDDragOffCentre, ACancelRedrawsTheClipAndItsHandlesAsTheyWere)
{
    const DragCase& c = GetParam();
    OffCentreGlow off(c);
    ASSERT_TRUE(off.ready);
    OnStageView& view = off.glow.inView.view;
    CPicObj* clip = off.glow.clip;
    const SPOINT at = HandleCentre(view, clip, c.tool);
    for (const bool staged : {true, false}) {
        SCOPED_TRACE(staged ? "the stage" : "the renderer");
        view.SetUseZuzorArod(staged);
        CBitBuffer before, mid, cancelled;
        view.InvalidateBufferRect(nullptr);
        ASSERT_TRUE(view.UpdateBuffer());
        Copy(view.Bits(), before);
        const auto drawInvalid = [&] {
            EXPECT_TRUE(view.UpdateBuffer());
            Copy(view.Bits(), mid);
        };
        DragPartWay(view, clip, c.tool, c.handle, at, c.amount, drawInvalid, true);
        // The player's next step, as its timer runs it.
        view.GetStagePlayer(false)->QXP_DoPlay();
        ASSERT_TRUE(view.UpdateBuffer());
        Copy(view.Bits(), cancelled);
        const long dragged = Apart(before, mid), left = Apart(before, cancelled);
        SCOPED_TRACE("px apart from before: mid-drag " + std::to_string(dragged) + ", after the cancel " +
                     std::to_string(left));
        ASSERT_GT(dragged, 200) << "the drag showed the clip turned or moved";
        EXPECT_LE(left, 4) << "after the cancel nothing of the drag is left on the view";
    }
    view.SetUseZuzorArod(true);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ThreeDDragOffCentre,
    ::testing::Values(DragCase{"TurnNotTweenedByZ", kTurn, kNone, 0, 3, 50},
                      DragCase{"TurnNotTweenedByY", kTurn, kNone, 0, 2, 40},
                      DragCase{"TurnFlatTweenAtKeyByZ", kTurn, kFlat, 0, 3, 50},
                      DragCase{"TurnFlatTweenInBetweenByZ", kTurn, kFlat, 2, 3, 50},
                      DragCase{"TurnThreeDTweenAtKeyByZ", kTurn, kThreeD, 0, 3, 50},
                      DragCase{"TurnThreeDTweenInBetweenByY", kTurn, kThreeD, 2, 2, 40},
                      DragCase{"TurnFlatTweenFreely", kTurn, kFlat, 2, 4, 30},
                      DragCase{"MoveNotTweened", kMove, kNone, 0, 1, 1000},
                      DragCase{"MoveFlatTweenInBetween", kMove, kFlat, 2, 1, 1000},
                      DragCase{"MoveThreeDTweenInBetween", kMove, kThreeD, 2, 1, 1000},
                      DragCase{"TurnFlatBoxInBetweenByZ", kTurn, kFlat, 5, 3, 50, "Box"},
                      DragCase{"MoveFlatBoxInBetween", kMove, kFlat, 5, 1, 1000, "Box"},
                      DragCase{"MoveThreeDBoxInBetween", kMove, kThreeD, 5, 1, 1000, "Box"}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

} // namespace threeddragoffcentre
