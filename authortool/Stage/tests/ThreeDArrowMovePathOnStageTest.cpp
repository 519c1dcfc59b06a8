// A tweened clip moved along an arrow of the 3D Translation tool on the
// live stage: the undo of the move takes its motion path back, and the redo
// brings it again, at the keyframe (where the clip itself moves) and at an
// in-between (where the motion gains a position).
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

using livestagetest::DrawBothWays;
using threeddragtest::MakeTween;
using threeddragtest::MotionClipOnStage;
using threeddragtest::OnStageView;
using threeddragtest::ToolChosen;
using threeddragtest::Tween;
using threeddragtest::kFlat;
using threeddragtest::kMove;
using threeddragtest::kThreeD;

// Whether the pixel at (x, y) is the path's red (the page is white, Box
// blue, the selection frame and the handles' marks grey, green or blue).
bool Red(CBitBuffer& bits, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= bits.width() || y >= bits.height()) {
        return false;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bits.Row(y)) + x * 4;
    return int{p[2]} > int{p[1]} + 80 && int{p[2]} > int{p[0]} + 80;
}

long RedPixels(CBitBuffer& bits)
{
    long n = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            n += Red(bits, x, y);
    return n;
}

// Red pixels of one drawing with no red within a pixel of them in the
// other, counted both ways.
long RedApart(CBitBuffer& a, CBitBuffer& b)
{
    auto near = [](CBitBuffer& bits, int32_t x, int32_t y) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (Red(bits, x + dx, y + dy))
                    return true;
        return false;
    };
    long n = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            n += (Red(a, x, y) && !near(b, x, y)) + (Red(b, x, y) && !near(a, x, y));
    return n;
}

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

INSTANTIATE_TEST_SUITE_P(
    Paths, ThreeDArrowMovePath,
    ::testing::Values(ArrowCase{"FlatTweenAtKeyAlongX", kFlat, 0, 1, {1200, 0}},
                      ArrowCase{"FlatTweenInBetweenAlongX", kFlat, 5, 1, {1200, 0}},
                      ArrowCase{"FlatTweenInBetweenAlongY", kFlat, 5, 2, {0, 800}},
                      ArrowCase{"ThreeDTweenAtKeyAlongY", kThreeD, 0, 2, {0, 800}},
                      ArrowCase{"ThreeDTweenInBetweenAlongX", kThreeD, 5, 1, {1200, 0}}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

} // namespace threedarrowpath
