// A 3D Rotation ring drag previewed on the live stage: mid-drag the stage
// draws the clip where the release then puts it for the same pointer, for a
// clip not tweened, on a flat motion tween and on a 3D one, at the tween's
// keyframe and at an in-between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/ThreeDTools.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/ThreeDDragTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace threedrotationpreview {

using livestagetest::DrawBothWays;
using threeddragtest::MotionClipOnStage;
using threeddragtest::OnStageView;
using threeddragtest::Blue;
using threeddragtest::BlueIn;
using threeddragtest::HrInk;
using threeddragtest::Ink;
using threeddragtest::MakeTween;
using threeddragtest::Polar;
using threeddragtest::Tween;
using threeddragtest::kFlat;
using threeddragtest::kNone;
using threeddragtest::kThreeD;

// Pixels blue in one drawing with no blue within a pixel of them in the
// other, both ways (an edge a pixel off, or a little more or less blue at
// a soft edge, is the same drawing); only left of `right` (view pixels).
long BlueApart(CBitBuffer& a, CBitBuffer& b, int32_t right = INT32_MAX)
{
    const int32_t w = std::min({a.width(), b.width(), right}), h = std::min(a.height(), b.height());
    auto blueAt = [&](CBitBuffer& bits, int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h && Blue(reinterpret_cast<const uint8_t*>(bits.Row(y)) + x * 4);
    };
    auto near = [&](CBitBuffer& bits, int32_t x, int32_t y) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (blueAt(bits, x + dx, y + dy))
                    return true;
        return false;
    };
    long n = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            n += (blueAt(a, x, y) && !near(b, x, y)) + (blueAt(b, x, y) && !near(a, x, y));
    return n;
}

// Grey pixels (a selection frame's) outside `box` grown by `margin` (view
// pixels): the white page, the blue clips and the red path are not grey.
long GreyOutside(CBitBuffer& bits, const Ink& box, int32_t margin)
{
    long n = 0;
    for (int32_t y = 0; y < bits.height(); ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(bits.Row(y));
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint8_t* p = row + x * 4;
            const int lo = std::min({int{p[0]}, int{p[1]}, int{p[2]}}), hi = std::max({int{p[0]}, int{p[1]}, int{p[2]}});
            const bool inside =
                x >= box.xmin - margin && x < box.xmax + margin && y >= box.ymin - margin && y < box.ymax + margin;
            n += !inside && hi < 235 && hi - lo < 16;
        }
    }
    return n;
}


struct TurnCase {
    const char* name;
    Tween tween;  // the tween taken off, made a flat one, or kept 3D
    int frame;    // the playhead
    int ring;     // 1 x, 2 y, 3 z, 4 free
    double degrees;
    bool withBox = false;  // Motion's Box on its tween (made alike) selected too
};

class ThreeDRotationPreviewOnStage : public ::testing::TestWithParam<TurnCase> {};

// Motion's Glow (on its tween, or with it taken off) alone on the stage, selected, the 3D
// Rotation tool's handles shown. A ring is dragged part of the way round:
// the stage's drawing then must be the one it shows after the release at
// that pointer, and not the clip's drawing before the drag.
TEST_P(ThreeDRotationPreviewOnStage, MidDragTheStageDrawsTheClipWhereTheReleasePutsIt)
{
    const TurnCase& c = GetParam();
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
        ASSERT_TRUE(tween->IsMotionObject());
        MakeTween(tween, c.tween);
        ASSERT_EQ(tween->IsMotionObject(), c.tween != kNone);
        if (c.tween != kNone) {
            ASSERT_EQ(tween->Has3DMotionProperties(), c.tween == kThreeD);
        }
    }
    if (box) {
        ASSERT_TRUE(box->GetThreeDInstance());
    }
    view.SetActiveFrame(c.frame);
    clip->Select(true, true);
    if (box) {
        box->Select(true, false);
    }
    view.SetMode(13);

    CBitBuffer before;
    DrawBothWays(view, before);
    const Ink from = BlueIn(before);
    ASSERT_GT(from.pixels, 0) << "the clip is drawn";

    SPOINT3D centre;
    {
        const CPicFrame::KeyPlacedAtPlayhead placed(clip);
        clip->GetThreeDInstance()->GetCenter3D(centre, false);
    }
    const SPOINT at{centre.x, centre.y};
    const SPOINT pointer = Polar(at, 1000, c.degrees);
    CBitBuffer mid, after;
    {
        ObjectThreeDRotate former(&view, Polar(at, 1000, 0), clip, c.ring);
        former.DragUpdate(pointer, false, false, false);
        DrawBothWays(view, mid);
        former.DragFinished(false, false, false);
    }
    view.GetStagePlayer(false)->QXP_DoPlay();
    DrawBothWays(view, after);
    const Ink during = BlueIn(mid), released = BlueIn(after);
    SCOPED_TRACE("before " + HrInk(from) + ", mid-drag " + HrInk(during) + ", after the release " + HrInk(released));
    ASSERT_GT(BlueApart(before, after), 50) << "the release turned the clip";
    if (box) {
        // Box stands left of Glow, at 128-208 px across.
        EXPECT_GT(BlueApart(before, after, 230), 50) << "the release turned Box too";
        EXPECT_GT(BlueApart(before, mid, 230), 50) << "the drag turned Box too";
    }
    // Each clip turns about its own centre: the clips stay where they stood.
    EXPECT_NEAR(released.xmin + released.xmax, from.xmin + from.xmax, 12.0) << "the release turned the clips in place";
    EXPECT_NEAR(released.ymin + released.ymax, from.ymin + from.ymax, 12.0);
    EXPECT_NEAR(during.xmin, released.xmin, 2.0) << "mid-drag where the release puts it";
    EXPECT_NEAR(during.xmax, released.xmax, 2.0);
    EXPECT_NEAR(during.ymin, released.ymin, 2.0);
    EXPECT_NEAR(during.ymax, released.ymax, 2.0);
    EXPECT_LT(BlueApart(mid, after), released.pixels / 100 + 10) << "the same drawing";
    // No selection frame stands anywhere but round what is drawn (Box, in
    // the two-clip rows, lies inside the blue box of both).
    EXPECT_LE(GreyOutside(mid, during, 6), 10) << "mid-drag no frame stands apart from the clip";
    EXPECT_LE(GreyOutside(after, released, 6), 10) << "after the release no frame stands apart from the clip";
    view.SetMode(0);
}

// A free turn makes a flat tween a 3D one for the drag: an aborted drag
// leaves the clip's placement and drawing as they were, at the tween's
// keyframe and at an in-between.
TEST(ThreeDRotationAbortOnStage, AnAbortedFreeTurnOfAFlatTweenLeavesTheClipAsItWas)
{
    for (const int frame : {0, 2}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        MotionClipOnStage glow;
        ASSERT_TRUE(glow.Opened());
        OnStageView& view = glow.inView.view;
        CPicFrame* span = glow.span;
        CPicObj* clip = glow.clip;
        ASSERT_TRUE(clip && span && clip->GetThreeDInstance());
        if (span->Has3DMotionProperties()) {
            span->ConvertMotionObject3Dto2D(false);
        }
        span->RecalculateMotionObjectFrames(true);
        ASSERT_FALSE(span->Has3DMotionProperties());
        view.SetActiveFrame(frame);
        clip->Select(true, true);
        view.SetMode(13);
        CBitBuffer before, aborted;
        DrawBothWays(view, before);
        MATRIX own, ownAfter;
        clip->GetMatrix(&own);
        const bool had3D = clip->HasMatrix3D() && !clip->IsMatrix3DIdentity();

        SPOINT3D centre;
        {
            const CPicFrame::KeyPlacedAtPlayhead placed(clip);
            clip->GetThreeDInstance()->GetCenter3D(centre, false);
        }
        const SPOINT at{centre.x, centre.y};
        {
            ObjectThreeDRotate former(&view, Polar(at, 1000, 0), clip, 4);
            former.DragUpdate(Polar(at, 1000, 30), false, false, false);
            former.DragAborted(true);
        }
        view.GetStagePlayer(false)->QXP_DoPlay();
        DrawBothWays(view, aborted);
        clip->GetMatrix(&ownAfter);
        EXPECT_FALSE(span->Has3DMotionProperties()) << "the tween is flat again";
        EXPECT_TRUE(MatrixEqual(&own, &ownAfter)) << "the clip's matrix is the one it had";
        EXPECT_EQ(clip->HasMatrix3D() && !clip->IsMatrix3DIdentity(), had3D);
        EXPECT_LE(BlueApart(before, aborted), 10) << "the clip is drawn as before the drag";
        view.SetMode(0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rings, ThreeDRotationPreviewOnStage,
    ::testing::Values(TurnCase{"NotTweenedByZ", kNone, 0, 3, 50}, TurnCase{"NotTweenedByY", kNone, 0, 2, 40},
                      TurnCase{"FlatTweenAtKeyByZ", kFlat, 0, 3, 50},
                      TurnCase{"FlatTweenInBetweenByZ", kFlat, 2, 3, 50},
                      TurnCase{"ThreeDTweenAtKeyByZ", kThreeD, 0, 3, 50},
                      TurnCase{"ThreeDTweenInBetweenByZ", kThreeD, 2, 3, 50},
                      TurnCase{"ThreeDTweenInBetweenByY", kThreeD, 2, 2, 40},
                      TurnCase{"ThreeDTweenAtKeyByX", kThreeD, 0, 1, 40},
                      TurnCase{"ThreeDTweenInBetweenByX", kThreeD, 2, 1, 40},
                      TurnCase{"FlatTweenAtKeyFreely", kFlat, 0, 4, 30},
                      TurnCase{"FlatTweenInBetweenFreely", kFlat, 2, 4, 30},
                      TurnCase{"ThreeDTweenAtKeyFreely", kThreeD, 0, 4, 30},
                      TurnCase{"ThreeDTweenInBetweenFreely", kThreeD, 2, 4, 30},
                      TurnCase{"NotTweenedFreely", kNone, 0, 4, 30},
                      TurnCase{"TwoFlatTweensByZ", kFlat, 2, 3, 50, true},
                      TurnCase{"TwoThreeDTweensByZ", kThreeD, 2, 3, 50, true}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

} // namespace threedrotationpreview
