// The 3D tools' handles follow a drag on screen: after every step, and at
// the release, the view redraws where the rings (or the arrows) and the
// centre point were drawn and where they stand now, so that nothing of the
// handle is left behind and the moved handle shows at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

std::string HrAt(SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; }

std::string HrRect(const SRECT& r)
{
    return "(" + std::to_string(r.xmin) + "," + std::to_string(r.ymin) + ")-(" + std::to_string(r.xmax) + "," +
           std::to_string(r.ymax) + ")";
}

bool HrCovers(const SRECT& outer, const SRECT& inner)
{
    return !RectIsEmpty(&outer) && outer.xmin <= inner.xmin && outer.ymin <= inner.ymin &&
           outer.xmax >= inner.xmax && outer.ymax >= inner.ymax;
}

struct RedrawCase {
    const char* name;
    bool rotation;        // the 3D Rotation tool, else the 3D Translation tool
    int handle;           // 0 the centre point (pressed with Option), 3 the z ring, 1 the x arrow
    SPOINT first, second; // the two pointer steps, from the press (twips)
};

class ThreeDHandleRedraw : public ::testing::TestWithParam<RedrawCase> {
protected:
    void SetUp() override
    {
        s.Run("snap off");
        clip = new CPicSymbol(false);
        s.Frame()->AddChild(clip, CPicObj::kLast);
        clip->Select(true, true);
        s.Doc()->FreeTransactions(0);
        s.Run(GetParam().rotation ? "tool ThreeDRotate" : "tool ThreeDXform");
    }
    // The device pixels the handle covers now: the outer ring's square, or
    // every point of the arrows.
    SRECT Drawn()
    {
        SPOINT pts[19];
        SRECT area;
        RectSetEmpty(&area);
        ThreeDInstance* record = clip->GetThreeDInstance();
        if (GetParam().rotation) {
            if (s.View()->Get3DRotationPts(record, pts, nullptr) != 17)
                return area;
            const int32_t outer = pts[16].y;
            RectSet(pts[0].x - outer, pts[0].y - outer, pts[0].x + outer, pts[0].y + outer, &area);
        } else {
            if (s.View()->Get3DTranslatePts(record, pts, nullptr) != 19)
                return area;
            for (const SPOINT& p : pts)
                RectUnionPoint(&p, &area);
        }
        MATRIX m;
        s.View()->DocToDevice(&m, true, true);
        SRECT device;
        MatrixTransformRect(&m, &area, &device);
        return device;
    }
    SPOINT Press()
    {
        SPOINT pts[19];
        ThreeDInstance* record = clip->GetThreeDInstance();
        if (GetParam().rotation) {
            s.View()->Get3DRotationPts(record, pts, nullptr);
            if (GetParam().handle == 3) {
                const double r = 45 * 3.14159265358979 / 180.0, d = pts[16].x;
                return SPOINT{pts[0].x + SCOORD(std::lround(d * std::cos(r))),
                              pts[0].y + SCOORD(std::lround(d * std::sin(r)))};
            }
            return pts[0];
        }
        s.View()->Get3DTranslatePts(record, pts, nullptr);
        const int k = GetParam().handle;
        return k == 0 ? pts[0] : SPOINT{(pts[0].x + 9 * pts[k].x) / 10, (pts[0].y + 9 * pts[k].y) / 10};
    }
    // Runs one step of the pointer and checks that the view was asked to
    // redraw the handle where it was and where it is now.
    void StepRedraws(const std::string& step, const char* what)
    {
        SCOPED_TRACE(what);
        const SRECT before = Drawn();
        s.View()->ValidateBufferRect();
        s.Run(step);
        const SRECT after = Drawn();
        const SRECT invalid = s.View()->GetInvalidRect();
        EXPECT_TRUE(HrCovers(invalid, before)) << HrRect(invalid) << " leaves the old handle " << HrRect(before);
        EXPECT_TRUE(HrCovers(invalid, after)) << HrRect(invalid) << " leaves the new handle " << HrRect(after);
    }
    ToolScriptStage s;
    CPicSymbol* clip = nullptr;
};

TEST_P(ThreeDHandleRedraw, EachStepAndTheReleaseRedrawTheOldAndTheNewHandle)
{
    const RedrawCase& c = GetParam();
    const SPOINT from = Press();
    int kind = -1;
    SPOINT probe = from;
    ASSERT_EQ(s.View()->Hit3DHandle(&probe, &kind, nullptr, c.handle == 0), clip);
    ASSERT_EQ(kind, c.handle);
    const std::string mods = c.handle == 0 ? " alt" : "";
    const SPOINT first{from.x + c.first.x, from.y + c.first.y};
    const SPOINT second{from.x + c.second.x, from.y + c.second.y};
    s.Run("down " + HrAt(from) + mods);
    StepRedraws("move " + HrAt(first) + mods, "first step");
    const SRECT moved = Drawn();
    StepRedraws("move " + HrAt(second) + mods, "second step");
    StepRedraws("up " + HrAt(second) + mods, "release");
    // A dragged centre point takes the handle with it at each step.
    const SRECT last = Drawn();
    if (c.handle == 0) {
        EXPECT_FALSE(RectEqual(&moved, &last)) << HrRect(moved) << " then " << HrRect(last);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Handles, ThreeDHandleRedraw,
    ::testing::Values(RedrawCase{"RotationCentre", true, 0, {1000, 800}, {2000, 1600}},
                      RedrawCase{"RotationCentreAwayAndBack", true, 0, {1000, 800}, {0, 0}},
                      RedrawCase{"RotationZRing", true, 3, {-300, 300}, {-700, 500}},
                      RedrawCase{"TranslationCentre", false, 0, {1000, 800}, {2000, 1600}},
                      RedrawCase{"TranslationXArrow", false, 1, {600, 0}, {1400, 0}},
                      RedrawCase{"TranslationXArrowAwayAndBack", false, 1, {600, 0}, {0, 0}}),
    [](const ::testing::TestParamInfo<RedrawCase>& info) { return std::string(info.param.name); });

} // namespace
