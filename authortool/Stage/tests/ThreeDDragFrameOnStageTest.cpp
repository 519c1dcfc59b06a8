// The selection frame of a clip dragged with a 3D tool on the live stage:
// mid-drag it stands round the clip where the drag shows it, as it stands
// after the release at the same pointer, and no frame is left where the
// clip was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/ThreeDTools.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/ThreeDDragTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace threeddragframe {

using livestagetest::DrawBothWays;
using threeddragtest::MotionClipOnStage;
using threeddragtest::OnStageView;
using threeddragtest::BlueIn;
using threeddragtest::DragPartWay;
using threeddragtest::HrInk;
using threeddragtest::Ink;
using threeddragtest::MakeTween;
using threeddragtest::Tool;
using threeddragtest::ToolChosen;
using threeddragtest::Tween;
using threeddragtest::kFlat;
using threeddragtest::kMove;
using threeddragtest::kNone;
using threeddragtest::kThreeD;
using threeddragtest::kTurn;

// A selection frame's pixel: grey (the page is white, Motion's clips blue,
// its path red).
bool Grey(CBitBuffer& bits, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= bits.width() || y >= bits.height()) {
        return false;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bits.Row(y)) + x * 4;
    const int lo = std::min({int{p[0]}, int{p[1]}, int{p[2]}}), hi = std::max({int{p[0]}, int{p[1]}, int{p[2]}});
    return hi < 235 && hi - lo < 16;
}

long GreyPixels(CBitBuffer& bits)
{
    long n = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            n += Grey(bits, x, y);
    return n;
}

// Grey pixels of one drawing with no grey within `reach` pixels of them in
// the other, counted both ways.
long GreyApart(CBitBuffer& a, CBitBuffer& b, int32_t reach)
{
    auto near = [&](CBitBuffer& bits, int32_t x, int32_t y) {
        for (int32_t dy = -reach; dy <= reach; ++dy)
            for (int32_t dx = -reach; dx <= reach; ++dx)
                if (Grey(bits, x + dx, y + dy))
                    return true;
        return false;
    };
    long n = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            n += (Grey(a, x, y) && !near(b, x, y)) + (Grey(b, x, y) && !near(a, x, y));
    return n;
}

struct FrameCase {
    const char* name;
    Tool tool;
    Tween tween;  // the tween taken off, made a flat one, or kept 3D
    int frame;    // the playhead
    int handle;   // the ring or arrow: 1 x, 2 y, 3 z (4 a free turn)
    double amount;  // degrees round the ring, or twips along the pointer's x
    bool withBox = false;  // Motion's Box on its tween (made alike) selected too
};

class ThreeDDragFrameOnStage : public ::testing::TestWithParam<FrameCase> {};

// Motion's Glow (and Box) selected under a 3D tool, a ring or an arrow
// dragged part of the way: the grey frame drawn mid-drag must be the one
// drawn after the release at that pointer, and must have moved off where
// it stood before the drag.
TEST_P(ThreeDDragFrameOnStage, MidDragTheFrameStandsWhereTheReleaseFramesTheClip)
{
    const FrameCase& c = GetParam();
    MotionClipOnStage glow;
    ASSERT_TRUE(glow.Opened());
    OnStageView& view = glow.inView.view;
    CPicFrame* span = glow.span;
    CPicObj* clip = glow.clip;
    ASSERT_TRUE(clip && span);
    ASSERT_TRUE(clip->GetThreeDInstance());
    CPicFrame* boxSpan = nullptr;
    CPicObj* box = c.withBox ? glow.AlsoShown("Box", &boxSpan) : nullptr;
    for (CPicFrame* tween : {span, boxSpan}) {
        if (!tween) {
            continue;
        }
        MakeTween(tween, c.tween);
        ASSERT_EQ(tween->IsMotionObject(), c.tween != kNone);
    }
    if (box) {
        ASSERT_TRUE(box->GetThreeDInstance());
    }
    view.SetActiveFrame(c.frame);
    clip->Select(true, true);
    if (box) {
        box->Select(true, false);
    }
    const ToolChosen chosen(c.tool);
    view.SetMode(c.tool == kTurn ? 13 : 14);

    CBitBuffer before, mid, after;
    DrawBothWays(view, before);
    const long framedBefore = GreyPixels(before);
    ASSERT_GT(framedBefore, 100) << "the selection is framed before the drag";

    SPOINT3D centre;
    {
        const CPicFrame::KeyPlacedAtPlayhead placed(clip);
        clip->GetThreeDInstance()->GetCenter3D(centre, false);
    }
    const SPOINT at{centre.x, centre.y};
    DragPartWay(view, clip, c.tool, c.handle, at, c.amount, [&] { DrawBothWays(view, mid); });
    view.GetStagePlayer(false)->QXP_DoPlay();
    DrawBothWays(view, after);
    const long framedMid = GreyPixels(mid), framedAfter = GreyPixels(after);
    const Ink during = BlueIn(mid), released = BlueIn(after);
    SCOPED_TRACE("grey px before " + std::to_string(framedBefore) + ", mid-drag " + std::to_string(framedMid) +
                 ", after the release " + std::to_string(framedAfter) + "; clips mid-drag " + HrInk(during) +
                 ", after the release " + HrInk(released));
    ASSERT_GT(GreyApart(before, after, 1), 50) << "the release moved the frame";
    EXPECT_GT(framedMid, framedAfter / 2) << "mid-drag the selection is framed";
    EXPECT_LT(GreyApart(mid, after, 1), framedAfter / 20 + 10) << "mid-drag the frame stands where the release puts it";
    // The clips themselves go where the frame goes.
    EXPECT_NEAR(during.xmin, released.xmin, 2.0) << "mid-drag the clips stand where the release puts them";
    EXPECT_NEAR(during.xmax, released.xmax, 2.0);
    EXPECT_NEAR(during.ymin, released.ymin, 2.0);
    EXPECT_NEAR(during.ymax, released.ymax, 2.0);
    view.SetMode(0);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ThreeDDragFrameOnStage,
    ::testing::Values(FrameCase{"TurnNotTweened", kTurn, kNone, 0, 2, 40},
                      FrameCase{"TurnFlatTweenAtKey", kTurn, kFlat, 0, 3, 50},
                      FrameCase{"TurnFlatTweenInBetween", kTurn, kFlat, 2, 3, 50},
                      FrameCase{"TurnThreeDTweenAtKeyByX", kTurn, kThreeD, 0, 1, 40},
                      FrameCase{"TurnThreeDTweenInBetweenByY", kTurn, kThreeD, 2, 2, 40},
                      FrameCase{"TurnFlatTweenFreely", kTurn, kFlat, 2, 4, 30},
                      FrameCase{"TurnTwoThreeDTweens", kTurn, kThreeD, 2, 3, 50, true},
                      FrameCase{"MoveNotTweened", kMove, kNone, 0, 1, 1000},
                      FrameCase{"MoveFlatTweenAtKey", kMove, kFlat, 0, 1, 1000},
                      FrameCase{"MoveFlatTweenInBetween", kMove, kFlat, 2, 1, 1000},
                      FrameCase{"MoveThreeDTweenAtKey", kMove, kThreeD, 0, 1, 1000},
                      FrameCase{"MoveThreeDTweenInBetween", kMove, kThreeD, 2, 1, 1000},
                      FrameCase{"MoveTwoFlatTweens", kMove, kFlat, 2, 1, 1000, true}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

} // namespace threeddragframe
