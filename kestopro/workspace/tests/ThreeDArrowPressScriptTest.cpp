// Presses on the 3D Translation tool's arrows, through the stage node's
// mouse path: every point of an arrowhead as it is drawn (its tip, the two
// corners and the middle of its base, and its middle) starts a drag of that
// axis, the dot of an arrow that points at the viewer included; points off
// the handle start none. At 100 % and 200 %, on a clip turned in depth, and
// at an in-between of a motion tween with and without 3D.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

std::string ApAt(SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; }

SPOINT ApLerp(SPOINT a, SPOINT b, double t)
{
    return SPOINT{a.x + SCOORD(std::lround((b.x - a.x) * t)), a.y + SCOORD(std::lround((b.y - a.y) * t))};
}

// `p` moved `length` twips along the direction from `from` to `to`, turned
// by `degrees`.
SPOINT ApAlong(SPOINT p, SPOINT from, SPOINT to, double length, double degrees)
{
    const double a = std::atan2(double(to.y - from.y), double(to.x - from.x)) + degrees * 3.14159265358979 / 180.0;
    return SPOINT{p.x + SCOORD(std::lround(length * std::cos(a))), p.y + SCOORD(std::lround(length * std::sin(a)))};
}

struct Scene {
    const char* name;
    int zoom;        // percent
    int tween;       // 0 none, 1 without 3D, 2 with 3D
    int frame;       // the playhead
    bool turned;     // the clip turned in depth and the arrows on its own
                     // axes, so that z shows as an arrow
};

void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

class ArrowPress : public ::testing::TestWithParam<Scene> {
protected:
    void SetUp() override
    {
        const Scene& scene = GetParam();
        s.Run("snap off");
        clip = new CPicSymbol(false);
        s.Frame()->AddChild(clip, CPicObj::kLast);
        clip->Select(true, true);
        s.Doc()->SetStagePlayer(&player);
        tools = CKestoToolManager::GetInstance();
        wasGlobal = tools->useGlobal3DTransform;
        tools->useGlobal3DTransform = !scene.turned;
        if (scene.turned) {
            // About y by 40 degrees, then about x by 30, placed at (3000, 2000) tw.
            const double y = 40 * 3.14159265358979 / 180, x = 30 * 3.14159265358979 / 180;
            const double cy = std::cos(y), sy = std::sin(y), cx = std::cos(x), sx = std::sin(x);
            double m[16] = {cy, sy * sx, -sy * cx, 0, 0, cx, sx, 0, sy, -cy * sx, cy * cx, 0, 150, 100, 0, 1};
            clip->SetMatrix3DArray(m, 16);
        }
        if (scene.tween != 0) {
            s.Doc()->SetASVersionCache(3);
            clip->SetBehavior(2);
            key = s.Frame();
            key->SetDuration(10);
            int last = 0;
            CFrameSelection selection;
            ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, selection));
            if (scene.tween == 2) {
                key->ConvertMotionObject2Dto3D(false);
            }
            key->GetAnimationCore()->SetPosition(key->MotionTimeOfFrame(9), 900, 300, 0);
            key->RecalculateMotionObjectFrames(true);
            clip->Select(true, true);
            key->Layer()->Page()->SetCurrentFrame(scene.frame);
        }
        s.Doc()->FreeTransactions(0);
        s.Run("zoom " + std::to_string(scene.zoom) + "; tool ThreeDXform");
    }
    void TearDown() override
    {
        tools->useGlobal3DTransform = wasGlobal;
        s.View()->SetStagePlayer(nullptr);
        s.Doc()->SetStagePlayer(nullptr);
    }
    int Active() const { return clip->GetThreeDInstance()->GetActive3DHandle(); }

    ToolScriptStage s;
    RecordingStagePlayer player;
    CPicSymbol* clip = nullptr;
    CPicFrame* key = nullptr;
    CKestoToolManager* tools = nullptr;
    bool wasGlobal = true;
};

struct Press {
    std::string name;
    SPOINT at;
    int axis; // 1, 2, 3; 0 for a point off the handle
};

// Every point of each arrowhead as drawn starts a drag of its axis that
// moves the clip as one step; the shaft near the centre, the side of a head
// and the space past a tip start none and leave the history empty.
TEST_P(ArrowPress, APressOnAnArrowheadAsDrawnStartsItsDragAndOneOffTheHandleDoesNot)
{
    SPOINT pts[19];
    ASSERT_EQ(s.View()->Get3DTranslatePts(clip->GetThreeDInstance(), pts, nullptr), 19);
    const SPOINT c = pts[0];
    const int32_t tol = s.View()->HitHandleErr();
    std::vector<Press> presses;
    int arrows = 0;
    for (int i = 1; i <= 3; ++i) {
        const SPOINT* head = pts + 5 * i - 1;
        const SPOINT tip = pts[i];
        const std::string axis = i == 1 ? "x " : i == 2 ? "y " : "z ";
        if (head[0].x == c.x && head[0].y == c.y) {
            // Drawn as a dot on the centre: a press there takes the axis
            // (the centre is taken first only with Option).
            presses.push_back({axis + "dot", c, i});
            continue;
        }
        ++arrows;
        const SPOINT base = ApLerp(head[0], head[4], 0.5);
        const double length = std::hypot(double(tip.x - base.x), double(tip.y - base.y));
        presses.push_back({axis + "tip", tip, i});
        presses.push_back({axis + "base corner 1", head[0], i});
        presses.push_back({axis + "base corner 2", head[4], i});
        presses.push_back({axis + "base middle", base, i});
        presses.push_back({axis + "head middle", ApLerp(base, tip, 0.5), i});
        // Off the handle: the shaft half-way to the centre, twice the head's
        // length beside its base, twice its length past the tip.
        const SPOINT shaft = ApLerp(c, tip, 0.5);
        if (std::hypot(double(shaft.x - c.x), double(shaft.y - c.y)) > 2.0 * tol) {
            presses.push_back({axis + "shaft", shaft, 0});
        }
        presses.push_back({axis + "beside the head", ApAlong(base, c, tip, 2 * length, 90), 0});
        presses.push_back({axis + "past the tip", ApAlong(tip, c, tip, 2 * length, 0), 0});
    }
    ASSERT_GE(arrows, GetParam().turned ? 3 : 2);
    size_t steps = 0;
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name + " at " + ApAt(press.at) + ", centre " + ApAt(c));
        ASSERT_FALSE(Active() >= 1 && Active() <= 3) << "a drag left over";
        // The pointer goes a quarter of d away along the pressed axis (down
        // for an axis that points at the viewer, right off the handle), past
        // the drag threshold.
        SPOINT axisEnd = press.axis != 0 ? pts[press.axis] : SPOINT{c.x + 1000, c.y};
        if (axisEnd.x == c.x && axisEnd.y == c.y) {
            axisEnd.y += 1000;
        }
        const SPOINT to = ApAlong(press.at, c, axisEnd, 250.0 * 100 / GetParam().zoom, 0);
        s.Run("down " + ApAt(press.at) + "; move " + ApAt(ApLerp(press.at, to, 0.5)) + "; move " + ApAt(to));
        if (press.axis != 0) {
            EXPECT_EQ(Active(), press.axis) << "mid-drag";
        } else {
            EXPECT_FALSE(Active() >= 1 && Active() <= 3) << "mid-drag " << Active();
        }
        s.Run("up " + ApAt(to));
        if (press.axis != 0) {
            ++steps;
        }
        ASSERT_EQ(s.UndoTypes().size(), steps) << s.History();
        if (press.axis != 0) {
            EXPECT_EQ(s.UndoTypes().back(), 360) << s.History();
            // Back to where the next press was measured.
            s.Doc()->Undo();
            --steps;
            s.Doc()->FreeTransactions(0);
            SPOINT again[19];
            ASSERT_EQ(s.View()->Get3DTranslatePts(clip->GetThreeDInstance(), again, nullptr), 19);
            ASSERT_TRUE(again[0].x == c.x && again[0].y == c.y) << "undone to " << ApAt(again[0]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ArrowPress,
                         ::testing::Values(Scene{"AtHundredPercent", 100, 0, 0, false},
                                           Scene{"AtTwoHundredPercent", 200, 0, 0, false},
                                           Scene{"AtFiftyPercent", 50, 0, 0, false},
                                           Scene{"TurnedInDepth", 100, 0, 0, true},
                                           Scene{"TurnedInDepthAtTwoHundredPercent", 200, 0, 0, true},
                                           Scene{"FlatTweenAtTheKey", 100, 1, 0, false},
                                           Scene{"FlatTweenInBetween", 100, 1, 5, false},
                                           Scene{"ThreeDTweenInBetween", 100, 2, 5, false},
                                           Scene{"ThreeDTweenTurnedInBetweenAtTwoHundredPercent", 200, 2, 5, true}),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

} // namespace
