// A clip's transformation point dragged with the 3D Rotation tool on the
// live stage: mid-drag the stage's own mark of the point (the centre of
// rotation of a clip on a tween without 3D) stands where the release
// leaves it, and none stays at the old place; the clip and its frame stay
// as they are drawn, at a keyframe or an in-between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/ThreeDTools.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/ThreeDDragTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace threedcentremarks {

using livestagetest::DrawBothWays;
using threeddragtest::MotionClipOnStage;
using threeddragtest::OnStageView;
using threeddragtest::MakeTween;
using threeddragtest::ToolChosen;
using threeddragtest::Tween;
using threeddragtest::kFlat;
using threeddragtest::kNone;
using threeddragtest::kThreeD;
using threeddragtest::kTurn;

// Pixels (view pixels) that differ by more than 24 in a channel between two
// drawings, inside `around` and outside `besides`.
long DifferIn(CBitBuffer& a, CBitBuffer& b, const SRECT& around, const SRECT& besides)
{
    long n = 0;
    for (int32_t y = std::max(0, around.ymin); y < std::min(a.height(), around.ymax); ++y) {
        const auto* p = reinterpret_cast<const uint8_t*>(a.Row(y));
        const auto* q = reinterpret_cast<const uint8_t*>(b.Row(y));
        for (int32_t x = std::max(0, around.xmin); x < std::min(a.width(), around.xmax); ++x) {
            if (x >= besides.xmin && x < besides.xmax && y >= besides.ymin && y < besides.ymax) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int{p[x * 4 + c]} - int{q[x * 4 + c]}) > 24) {
                    ++n;
                    break;
                }
            }
        }
    }
    return n;
}

// The square of half-side `half` view pixels round a point given in twips.
SRECT Round(SPOINT twips, int32_t half)
{
    const int32_t x = twips.x / 20, y = twips.y / 20;
    return SRECT{x - half, x + half, y - half, y + half};
}

struct MarksCase {
    const char* name;
    Tween tween;
    int frame;
};

void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }

class ThreeDCentreDragMarks : public ::testing::TestWithParam<MarksCase> {};

// Motion's Glow under the 3D Rotation tool, its point dragged 150 by 100
// px: round where the point stood, away from the rings that now stand at
// the new place, the drawing mid-drag is the one after the release (and
// differs from the one before the drag, which had the marks there).
TEST_P(ThreeDCentreDragMarks, MidDragThePointsMarksLeaveTheOldPlaceAsTheReleaseDoes)
{
    const MarksCase& c = GetParam();
    MotionClipOnStage glow;
    ASSERT_TRUE(glow.Opened());
    OnStageView& view = glow.inView.view;
    CPicFrame* span = glow.span;
    CPicObj* clip = glow.clip;
    ASSERT_TRUE(clip && span);
    ASSERT_TRUE(clip->GetThreeDInstance());
    MakeTween(span, c.tween);
    view.SetActiveFrame(c.frame);
    clip->Select(true, true);
    const ToolChosen chosen(kTurn);
    view.SetMode(13);

    SPOINT pts[19];
    ASSERT_EQ(view.Get3DRotationPts(clip->GetThreeDInstance(), pts, nullptr), 17);
    const SPOINT at = pts[0], to{at.x + 3000, at.y + 2000};
    CBitBuffer before, mid, after;
    DrawBothWays(view, before);
    {
        // A cancelled drag puts the point and its marks back.
        ObjectThreeDXFormerCenter former(&view, at, clip, 0);
        former.DragUpdate(to, false, false, false);
        former.DragAborted(true);
        EXPECT_FALSE(view.GetStagePlayer(false)->IsInCentreDrag());
        CBitBuffer cancelled;
        DrawBothWays(view, cancelled);
        const SRECT all{0, before.width(), 0, before.height()}, nothing{0, 0, 0, 0};
        EXPECT_LE(DifferIn(before, cancelled, all, nothing), 4) << "after the cancel the drawing is as before";
    }
    {
        ObjectThreeDXFormerCenter former(&view, at, clip, 0);
        former.DragUpdate(to, false, false, false);
        DrawBothWays(view, mid);
        EXPECT_TRUE(view.GetStagePlayer(false)->IsInCentreDrag());
        former.DragFinished(false, false, false);
    }
    // A turn drag after this one frames its own preview again.
    EXPECT_FALSE(view.GetStagePlayer(false)->IsInCentreDrag());
    view.GetStagePlayer(false)->QXP_DoPlay();
    DrawBothWays(view, after);
    ASSERT_EQ(view.Get3DRotationPts(clip->GetThreeDInstance(), pts, nullptr), 17);
    ASSERT_LE(std::abs(pts[0].x - to.x) + std::abs(pts[0].y - to.y), 40) << "the point went to the drop";
    // The old place: the marks' reach (the axes are 25 px long) and a
    // little more; the rings at the new place are left out.
    const SRECT old = Round(at, 32), rings = Round(to, 64);
    const long moved = DifferIn(before, after, old, rings), stale = DifferIn(mid, after, old, rings);
    SCOPED_TRACE("round the old place: before against after " + std::to_string(moved) +
                 " px, mid-drag against after " + std::to_string(stale) + " px");
    ASSERT_GT(moved, 20) << "the marks stood at the old place before the drag";
    EXPECT_LE(stale, 4) << "mid-drag nothing stays at the old place";
    // At the new place the marks are drawn mid-drag as after the release.
    const SRECT none{0, 0, 0, 0}, now = Round(to, 32);
    const long arrived = DifferIn(before, after, now, none), missing = DifferIn(mid, after, now, none);
    EXPECT_GT(arrived, 20) << "the release drew the marks at the new place";
    EXPECT_LE(missing, 4) << "mid-drag the marks stand at the new place: " << missing << " px apart";
    // Away from the rings the point's drag changes nothing: the clip and
    // its frame (an in-between's skew included) are drawn mid-drag as after
    // the release, but for a stray edge pixel where the tween worked out
    // again after the release rounds the frame otherwise.
    const SRECT whole{0, before.width(), 0, before.height()};
    const long elsewhere = DifferIn(mid, after, whole, rings);
    EXPECT_LE(elsewhere, 20) << "mid-drag the frame stands as after the release: " << elsewhere << " px apart";
    view.SetMode(0);
}

INSTANTIATE_TEST_SUITE_P(Marks, ThreeDCentreDragMarks,
                         ::testing::Values(MarksCase{"FlatTweenAtKey", kFlat, 0}, MarksCase{"FlatTweenInBetween", kFlat, 2},
                                           MarksCase{"FlatTweenLastFrame", kFlat, 9}),
                         [](const ::testing::TestParamInfo<MarksCase>& info) { return std::string(info.param.name); });

} // namespace threedcentremarks
