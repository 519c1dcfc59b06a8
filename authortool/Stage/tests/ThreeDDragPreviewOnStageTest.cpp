// A 3D tool's drag previewed on the live stage: while the player is in its
// drag mode (its refreshes held back until the drag ends) the 3D matrix a
// tool sends for a clip places the clip's display object at once, so that
// the stage draws the clip where the drag has put it, not where it stood
// when the drag began.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/ThreeDDragTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace threeddragpreview {

using livestagetest::DrawBothWays;
using threeddragtest::MotionClipOnStage;
using threeddragtest::OnStageView;
using threeddragtest::BlueIn;
using threeddragtest::HrInk;
using threeddragtest::Ink;

struct DragCase {
    const char* name;
    float dx, dy, dz;  // the whole drag's move (twips)
    int steps;         // drag steps, each sending the move so far
};

class ThreeDDragPreviewOnStage : public ::testing::TestWithParam<DragCase> {};

// Motion's Glow, a clip placed in 3D, alone on the stage and unselected, at
// 20 twips a pixel. Each drag step goes as the 3D tools send it: the player
// in drag mode is given the clip's 3D matrix moved by the part of the move
// made so far, and runs a step. The stage then draws the clip moved by that
// much: a move across the view shifts its box by as many pixels, a move
// towards the viewer makes it larger.
TEST_P(ThreeDDragPreviewOnStage, TheStageDrawsTheClipWhereEachStepPutsIt)
{
    const DragCase& c = GetParam();
    MotionClipOnStage glow;
    ASSERT_TRUE(glow.Opened());
    OnStageView& view = glow.inView.view;
    CPicObj* clip = glow.clip;
    ASSERT_TRUE(clip);
    ASSERT_TRUE(clip->GetThreeDInstance());

    CBitBuffer first;
    DrawBothWays(view, first);
    const Ink from = BlueIn(first);
    ASSERT_LT(from.xmin, from.xmax) << "the clip is drawn";
    IStagePlayer* player = view.GetStagePlayer(false);
    ASSERT_TRUE(player);
    Matrix3D start;
    clip->GetAdjustedMatrix3D(&start, true);

    player->SetInDrag(true);
    for (int step = 1; step <= c.steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const float k = float(step) / float(c.steps);
        Matrix3D sent = start;
        sent.move(c.dx * k, c.dy * k, c.dz * k);
        player->UpdateTransform3D(clip, sent);
        player->QXP_DoPlay();
        CBitBuffer staged;
        DrawBothWays(view, staged);
        const Ink at = BlueIn(staged);
        SCOPED_TRACE("from " + HrInk(from) + " to " + HrInk(at));
        ASSERT_LT(at.xmin, at.xmax) << "the clip is drawn";
        if (c.dz == 0) {
            const double sx = c.dx * k / 20, sy = c.dy * k / 20;
            EXPECT_NEAR(at.xmin, from.xmin + sx, 1.0) << "shifted by the move so far";
            EXPECT_NEAR(at.xmax, from.xmax + sx, 1.0);
            EXPECT_NEAR(at.ymin, from.ymin + sy, 1.0);
            EXPECT_NEAR(at.ymax, from.ymax + sy, 1.0);
        } else {
            EXPECT_GT(at.xmax - at.xmin, from.xmax - from.xmin + 2) << "nearer, so larger";
            EXPECT_GT(at.ymax - at.ymin, from.ymax - from.ymin + 2);
        }
    }
    player->SetInDrag(false);
}

// How many pixels of a drawing are the pure red of a 3D x axis.
long AxisRed(CBitBuffer& bits)
{
    long n = 0;
    for (int32_t y = 0; y < bits.height(); ++y) {
        const auto* p = reinterpret_cast<const uint8_t*>(bits.Row(y));
        for (int32_t x = 0; x < bits.width(); ++x)
            n += int{p[x * 4 + 2]} > 200 && int{p[x * 4 + 1]} < 60 && int{p[x * 4]} < 60;
    }
    return n;
}

// Motion's Glow selected, then the view's handles switched from the
// selection tool's to a 3D tool's and back. The stage frames the clip with
// its 3D axes only outside the 3D tools, which draw the axes with their own
// handles: axes left over from the selection tool would be uncovered, at
// the old place, by the first drag of the handles.
TEST(ThreeDAxesOnStage, AClipsAxesGoWhileA3DToolDrawsItsHandlesAndComeBackAfter)
{
    MotionClipOnStage glow;
    ASSERT_TRUE(glow.Opened());
    OnStageView& view = glow.inView.view;
    CPicObj* clip = glow.clip;
    ASSERT_TRUE(clip);
    clip->Select(true, true);
    const struct {
        const char* what;
        int mode;
        bool axes;
    } steps[] = {{"the selection tool", 0, true}, {"the 3D translation handles", 14, false},
                 {"the selection tool again", 0, true}, {"the 3D rotation handles", 13, false},
                 {"the 3D translation handles from the rotation's", 14, false}, {"and back", 0, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        view.SetMode(step.mode);
        CBitBuffer staged;
        DrawBothWays(view, staged);
        const long red = AxisRed(staged);
        if (step.axes) {
            EXPECT_GT(red, 10) << "the stage draws the clip's axes";
        } else {
            EXPECT_EQ(red, 0) << "no axes left on the stage";
        }
    }
    view.SetMode(0);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ThreeDDragPreviewOnStage,
    ::testing::Values(DragCase{"AlongX", 1000, 0, 0, 3}, DragCase{"AlongY", 0, -800, 0, 2},
                      DragCase{"Across", -600, 400, 0, 2}, DragCase{"Nearer", 0, 0, -3000, 2}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

} // namespace threeddragpreview
