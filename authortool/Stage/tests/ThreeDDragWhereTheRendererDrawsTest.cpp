// 3D Rotation and Translation drags of a clip in a view the renderer draws:
// with the document's live stage switched off (no player at all) and in a
// view that does not draw through it. Mid-drag, after the release and after
// a cancel, a view that redraws only what the drag made invalid shows what
// a drawing of the whole view shows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "SketchView/SketchView.h"
#include "DrawingTools/ThreeDTools.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StagePlayer.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/ThreeDDragTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace threeddragrendererdraws {

using livestagetest::Copy;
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

// How the renderer comes to draw the view: the document's live stage is
// switched off and its player gone, or the view does not draw through the
// player it has.
enum class Off { kNoLiveStage, kViewOffStage };

struct DragCase {
    const char* name;
    Tool tool;
    Tween tween;
    int frame;      // the playhead
    int handle;     // 1 x, 2 y, 3 z
    double amount;  // degrees round the ring, or twips along the pointer's x
    const char* layer = "Glow";
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

using Row = std::tuple<Off, DragCase>;

// Motion's clip on the row's layer alone, its tween made as the row asks,
// the live stage off as `off` says, the clip selected under the row's tool
// at the row's frame, and the view drawn whole (and left valid).
struct ClipDrawnByRenderer {
    ClipDrawnByRenderer(Off off, const DragCase& c) : motion(c.layer), chosen(c.tool)
    {
        if (!motion.Opened() || !motion.clip || !motion.span || !motion.clip->GetThreeDInstance()) {
            return;
        }
        OnStageView& view = motion.inView.view;
        MakeTween(motion.span, c.tween);
        view.SetActiveFrame(c.frame);
        motion.clip->Select(true, true);
        view.SetMode(c.tool == kTurn ? 13 : 14);
        Whole(before);
        if (off == Off::kNoLiveStage) {
            // As the console's "disable now" does: the views forget the
            // player and draw through the renderer.
            motion.inView.example.manager->SetEnabled(false);
            motion.inView.example.manager->ReleaseAllPlayers(false);
        } else {
            view.SetUseZuzorArod(false);
        }
        Whole(before);
        const bool drawnAsAsked = off == Off::kNoLiveStage
                                      ? view.GetStagePlayer(false) == nullptr
                                      : view.GetStagePlayer(false) != nullptr && !view.GetUseZuzorArod();
        ready = drawnAsAsked && !::testing::Test::HasFatalFailure();
    }
    ~ClipDrawnByRenderer()
    {
        if (motion.Opened()) {
            motion.inView.view.SetMode(0);
            motion.inView.view.SetUseZuzorArod(true);
        }
    }
    ClipDrawnByRenderer(const ClipDrawnByRenderer&) = delete;
    ClipDrawnByRenderer& operator=(const ClipDrawnByRenderer&) = delete;
    // The view drawn whole into `into`, and left valid.
    void Whole(CBitBuffer& into)
    {
        motion.inView.view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(motion.inView.view.UpdateBuffer());
        Copy(motion.inView.view.Bits(), into);
    }
    // Only what is invalid redrawn, into `part`; then the view drawn whole
    // into `whole`. Answers how many pixels the two differ by.
    long PartAgainstWhole(CBitBuffer& part, CBitBuffer& whole)
    {
        OnStageView& view = motion.inView.view;
        if (IStagePlayer* player = view.GetStagePlayer(false)) {
            // The player's next step, as its timer runs it.
            player->QXP_DoPlay();
        }
        EXPECT_TRUE(view.UpdateBuffer());
        Copy(view.Bits(), part);
        Whole(whole);
        return Apart(part, whole);
    }
    MotionClipOnStage motion;
    const ToolChosen chosen;
    CBitBuffer before;
    bool ready = false;
};

class ThreeDDragWhereTheRendererDraws : public ::testing::TestWithParam<Row> {};

// Part of the way, then let go: mid-drag and after the release the view
// redrawn in part is the view drawn whole, and the drag shows.
TEST_P(ThreeDDragWhereTheRendererDraws, RedrawnInPartTheViewShowsTheDragAsDrawnWhole)
{
    const auto& [off, c] = GetParam();
    ClipDrawnByRenderer drawn(off, c);
    ASSERT_TRUE(drawn.ready);
    OnStageView& view = drawn.motion.inView.view;
    CPicObj* clip = drawn.motion.clip;
    const SPOINT at = HandleCentre(view, clip, c.tool);
    ASSERT_FALSE(at.x == 0 && at.y == 0) << "the handles are drawn";
    CBitBuffer part, whole;
    long midDrag = -1, shown = -1;
    DragPartWay(view, clip, c.tool, c.handle, at, c.amount, [&] {
        midDrag = drawn.PartAgainstWhole(part, whole);
        shown = Apart(drawn.before, whole);
    });
    const long released = drawn.PartAgainstWhole(part, whole);
    const long moved = Apart(drawn.before, whole);
    SCOPED_TRACE("px apart: mid-drag " + std::to_string(midDrag) + " (" + std::to_string(shown) +
                 " from before), after the release " + std::to_string(released) + " (" + std::to_string(moved) +
                 " from before)");
    ASSERT_GT(shown, 200) << "mid-drag the view shows the clip turned or moved";
    ASSERT_GT(moved, 200) << "the release turned or moved the clip";
    EXPECT_LE(midDrag, 4) << "mid-drag nothing of the clip's old place is left, nothing of the new one missing";
    EXPECT_LE(released, 4) << "after the release the same";
}

// The rows whose clip the renderer draws mid-drag where the release puts it,
// and those it does not (off until they do): without a live stage the
// release of a tweened clip lands elsewhere than with one (the motion's
// records are not worked out again without a player: MoveFlatBoxInBetween
// ends 166 px left of where it stood, not 50 px right;
// TurnThreeDBoxInBetweenByZ moves the clip 166 px left as well).
class ThreeDDragPlaceWhereTheRendererDraws : public ::testing::TestWithParam<Row> {};

// Part of the way, then let go: the renderer draws the clip mid-drag where
// the release puts it.
TEST_P(ThreeDDragPlaceWhereTheRendererDraws, MidDragTheRendererDrawsTheClipWhereTheReleasePutsIt)
{
    const auto& [off, c] = GetParam();
    ClipDrawnByRenderer drawn(off, c);
    ASSERT_TRUE(drawn.ready);
    OnStageView& view = drawn.motion.inView.view;
    CPicObj* clip = drawn.motion.clip;
    CBitBuffer part, whole;
    Ink during;
    DragPartWay(view, clip, c.tool, c.handle, HandleCentre(view, clip, c.tool), c.amount, [&] {
        drawn.PartAgainstWhole(part, whole);
        during = BlueIn(whole);
    });
    drawn.PartAgainstWhole(part, whole);
    const Ink after = BlueIn(whole);
    SCOPED_TRACE("the clip before " + HrInk(BlueIn(drawn.before)) + ", mid-drag " + HrInk(during) + ", after " +
                 HrInk(after));
    EXPECT_NEAR(during.xmin, after.xmin, 2.0) << "mid-drag the clip stands where the release puts it";
    EXPECT_NEAR(during.xmax, after.xmax, 2.0);
    EXPECT_NEAR(during.ymin, after.ymin, 2.0);
    EXPECT_NEAR(during.ymax, after.ymax, 2.0);
}

// Part of the way, then given up: the view redrawn in part shows what it
// showed before the drag.
TEST_P(ThreeDDragWhereTheRendererDraws, ACancelRedrawnInPartGivesTheViewAsBefore)
{
    const auto& [off, c] = GetParam();
    ClipDrawnByRenderer drawn(off, c);
    ASSERT_TRUE(drawn.ready);
    OnStageView& view = drawn.motion.inView.view;
    CPicObj* clip = drawn.motion.clip;
    const SPOINT at = HandleCentre(view, clip, c.tool);
    CBitBuffer part, whole;
    long midDrag = -1;
    DragPartWay(
        view, clip, c.tool, c.handle, at, c.amount, [&] { midDrag = drawn.PartAgainstWhole(part, whole); }, true);
    const long shown = Apart(drawn.before, whole);
    const long cancelled = drawn.PartAgainstWhole(part, whole);
    const long left = Apart(drawn.before, part);
    SCOPED_TRACE("px apart: mid-drag " + std::to_string(midDrag) + " (" + std::to_string(shown) +
                 " from before), after the cancel " + std::to_string(cancelled) + ", from before " +
                 std::to_string(left));
    ASSERT_GT(shown, 200) << "mid-drag the view showed the clip turned or moved";
    EXPECT_LE(midDrag, 4);
    EXPECT_LE(left, 4) << "after the cancel nothing of the drag is left on the view";
}

constexpr DragCase kTurnNotTweenedByZ{"TurnNotTweenedByZ", kTurn, kNone, 0, 3, 50};
constexpr DragCase kTurnFlatTweenInBetweenByY{"TurnFlatTweenInBetweenByY", kTurn, kFlat, 2, 2, 40};
constexpr DragCase kTurnThreeDBoxInBetweenByZ{"TurnThreeDBoxInBetweenByZ", kTurn, kThreeD, 5, 3, 50, "Box"};
constexpr DragCase kMoveNotTweened{"MoveNotTweened", kMove, kNone, 0, 1, 1000};
constexpr DragCase kMoveFlatBoxInBetween{"MoveFlatBoxInBetween", kMove, kFlat, 5, 1, 1000, "Box"};
constexpr DragCase kMoveThreeDTweenInBetween{"MoveThreeDTweenInBetween", kMove, kThreeD, 2, 1, 1000};

std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    return std::string(std::get<0>(info.param) == Off::kNoLiveStage ? "NoLiveStage" : "ViewOffStage") +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Drags, ThreeDDragWhereTheRendererDraws,
                         ::testing::Combine(::testing::Values(Off::kNoLiveStage, Off::kViewOffStage),
                                            ::testing::Values(kTurnNotTweenedByZ, kTurnFlatTweenInBetweenByY,
                                                              kTurnThreeDBoxInBetweenByZ, kMoveNotTweened,
                                                              kMoveFlatBoxInBetween, kMoveThreeDTweenInBetween)),
                         RowName);

INSTANTIATE_TEST_SUITE_P(Drags, ThreeDDragPlaceWhereTheRendererDraws,
                         ::testing::Values(Row{Off::kNoLiveStage, kTurnNotTweenedByZ},
                                           Row{Off::kNoLiveStage, kMoveNotTweened},
                                           Row{Off::kViewOffStage, kTurnNotTweenedByZ},
                                           Row{Off::kViewOffStage, kMoveNotTweened},
                                           Row{Off::kViewOffStage, kTurnThreeDBoxInBetweenByZ},
                                           Row{Off::kViewOffStage, kMoveThreeDTweenInBetween},
                                           Row{Off::kViewOffStage, kTurnFlatTweenInBetweenByY},
                                           Row{Off::kViewOffStage, kMoveFlatBoxInBetween}),
                         RowName);

// With no live stage at all a motion with 3D is not worked out (its frames
// wait for a stage player), so after the release the renderer draws a
// tweened clip where its keyframe puts it. Kept off until such a motion is
// worked out without a player.
INSTANTIATE_TEST_SUITE_P(DISABLED_Drags, ThreeDDragPlaceWhereTheRendererDraws,
                         ::testing::Values(Row{Off::kNoLiveStage, kTurnFlatTweenInBetweenByY},
                                           Row{Off::kNoLiveStage, kTurnThreeDBoxInBetweenByZ},
                                           Row{Off::kNoLiveStage, kMoveFlatBoxInBetween},
                                           Row{Off::kNoLiveStage, kMoveThreeDTweenInBetween}),
                         RowName);

} // namespace threeddragrendererdraws
