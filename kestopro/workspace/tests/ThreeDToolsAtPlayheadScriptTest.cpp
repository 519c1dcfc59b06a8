// The 3D tools on a clip of a motion tween, with or without 3D, seen at the
// playhead: the rings and arrows stand where the clip is drawn there, the
// double click centres the point in the selection as drawn there, a frame
// change takes the handle along on screen, and a centre drag on a tween
// without 3D keeps the transformation point with the 3D centre.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "ksadocmodel/messaging/src/Messages.h"

namespace {

using tooltest::ToolScriptStage;

constexpr double kPhPi = 3.14159265358979;

std::string PhAt(SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; }

std::string PhRect(const SRECT& r)
{
    return "(" + std::to_string(r.xmin) + "," + std::to_string(r.ymin) + ")-(" + std::to_string(r.xmax) + "," +
           std::to_string(r.ymax) + ")";
}

bool PhNear(SPOINT a, SPOINT b, int tolerance = 2)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

SPOINT PhPolar(SPOINT c, double radius, double degrees)
{
    const double r = degrees * kPhPi / 180.0;
    return SPOINT{c.x + SCOORD(std::lround(radius * std::cos(r))), c.y + SCOORD(std::lround(radius * std::sin(r)))};
}

// How a motion tween of the clip runs over its ten frames: it moves the clip
// along x to `endX` pixels at the last frame and by frame 5 has turned it
// `turn` degrees (about y with 3D, about z without) and skewed it `skewX`.
struct TweenShape {
    bool threeD;
    double endX, turn, skewX;
};

// An empty clip (its bounds its registration point) on a motion tween of
// the first layer, with a live stage that records what it is told.
class AtPlayhead : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.Run("snap off");
        clip = new CPicSymbol(false);
        s.Frame()->AddChild(clip, CPicObj::kLast);
        clip->Select(true, true);
        s.Doc()->SetStagePlayer(&player);
        tools = CKestoToolManager::GetInstance();
        wasGlobal = tools->useGlobal3DTransform;
    }
    void TearDown() override
    {
        tools->useGlobal3DTransform = wasGlobal;
        s.View()->SetStagePlayer(nullptr);
        s.Doc()->SetStagePlayer(nullptr);
    }
    void Tween(const TweenShape& shape)
    {
        s.Doc()->SetASVersionCache(3);
        clip->SetBehavior(2);
        key = s.Frame();
        key->SetDuration(10);
        int last = 0;
        CFrameSelection selection;
        ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, selection));
        if (shape.threeD) {
            key->ConvertMotionObject2Dto3D(false);
        }
        ASSERT_EQ(key->Has3DMotionProperties(), shape.threeD);
        KestoMotion::CKestoAnimationCore* motion = key->GetAnimationCore();
        motion->SetPosition(key->MotionTimeOfFrame(9), shape.endX, 0, 0);
        if (shape.turn != 0 && shape.threeD) {
            ASSERT_TRUE(motion->SetRotationY(key->MotionTimeOfFrame(5), shape.turn));
        } else if (shape.turn != 0) {
            ASSERT_TRUE(motion->SetRotationZ(key->MotionTimeOfFrame(5), shape.turn));
        }
        if (shape.skewX != 0) {
            ASSERT_TRUE(motion->SetSkewX(key->MotionTimeOfFrame(5), shape.skewX));
        }
        key->RecalculateMotionObjectFrames(true);
        clip->Select(true, true);
        s.Doc()->FreeTransactions(0);
    }
    void GoTo(int frame) { key->Layer()->Page()->SetCurrentFrame(frame); }
    // Where the clip is drawn at `frame`: its own matrix followed by the
    // in-between's, then the in-between's 3D matrix on a 3D tween (its own
    // 3D matrix at the keyframe).
    Matrix3D DrawnAt(int frame, bool threeD) const
    {
        const CBetweenInfo* record = frame > 0 ? key->GetBetweenInfo(unsigned(frame), 0) : nullptr;
        MATRIX placed;
        clip->GetMatrix(&placed);
        if (record)
            MatrixConcat(&placed, &record->m_matrix, &placed);
        Matrix3D m(placed);
        if (threeD) {
            Matrix3D own;
            clip->GetMatrix3D(&own);
            Matrix3D::mulInPlace(m, m, record ? record->m_matrix3D : own);
        }
        return m;
    }
    SPOINT OnScreen(const SPOINT3D& p)
    {
        SPOINT out{p.x, p.y};
        ThreeDInstance::GetScreenLocation(&player, &p, &out, 1);
        return out;
    }
    // The centre point of the tool's handle: the rings' or the arrows'.
    SPOINT HandleCentre(bool rotation)
    {
        SPOINT pts[19];
        ThreeDInstance* record = clip->GetThreeDInstance();
        const int n = rotation ? s.View()->Get3DRotationPts(record, pts, nullptr)
                               : s.View()->Get3DTranslatePts(record, pts, nullptr);
        EXPECT_EQ(n, rotation ? 17 : 19);
        return pts[0];
    }
    // The device square of the rings as drawn now.
    SRECT RingsOnScreen()
    {
        SPOINT pts[19];
        SRECT area;
        RectSetEmpty(&area);
        if (s.View()->Get3DRotationPts(clip->GetThreeDInstance(), pts, nullptr) != 17)
            return area;
        const int32_t outer = pts[16].y;
        RectSet(pts[0].x - outer, pts[0].y - outer, pts[0].x + outer, pts[0].y + outer, &area);
        MATRIX m;
        s.View()->DocToDevice(&m, true, true);
        SRECT device;
        MatrixTransformRect(&m, &area, &device);
        return device;
    }
    ToolScriptStage s;
    RecordingStagePlayer player;
    CPicSymbol* clip = nullptr;
    CPicFrame* key = nullptr;
    CKestoToolManager* tools = nullptr;
    bool wasGlobal = true;
};

// ---------------------------------------------------------------------------
// The handles stand where the clip is drawn

struct HandleRow {
    const char* name;
    TweenShape tween;
    bool rotation; // the rings, else the arrows
    int frame;
};

void PrintTo(const HandleRow& row, std::ostream* os) { *os << row.name; }

class HandlesAtPlayhead : public AtPlayhead, public ::testing::WithParamInterface<HandleRow> {};

// The centre of the rings (or of the arrows) is the clip's transformation
// point carried from the keyframe's placement to the one the clip is drawn
// with at the playhead, as the stage shows it.
TEST_P(HandlesAtPlayhead, TheHandleStandsOnTheCentreOfTheClipAsDrawnAtThePlayhead)
{
    const HandleRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Tween(row.tween));
    s.Run(row.rotation ? "tool ThreeDRotate" : "tool ThreeDXform");
    GoTo(0);
    SPOINT3D atKey;
    clip->GetThreeDInstance()->GetCenter3D(atKey, false);
    Matrix3D local = DrawnAt(0, row.tween.threeD);
    ASSERT_TRUE(local.invert());
    SPOINT3D inClip, drawn;
    Matrix3DApplyPoint(local, atKey, inClip);
    GoTo(row.frame);
    Matrix3DApplyPoint(DrawnAt(row.frame, row.tween.threeD), inClip, drawn);
    const SPOINT want = OnScreen(drawn);
    const SPOINT at = HandleCentre(row.rotation);
    EXPECT_TRUE(PhNear(at, want)) << PhAt(at) << " for " << PhAt(want);
    // The clip's own records are given back.
    SPOINT3D after;
    clip->GetThreeDInstance()->GetCenter3D(after, false);
    EXPECT_EQ(PhAt(SPOINT{after.x, after.y}), PhAt(SPOINT{atKey.x, atKey.y}));
}

INSTANTIATE_TEST_SUITE_P(
    Tweens, HandlesAtPlayhead,
    ::testing::Values(HandleRow{"FlatMovedRingsAtKey", {false, 900, 0, 0}, true, 0},
                      HandleRow{"FlatMovedRings", {false, 900, 0, 0}, true, 5},
                      HandleRow{"FlatSkewedRings", {false, 300, 0, 25}, true, 7},
                      HandleRow{"FlatMovedAndTurnedArrows", {false, 900, 60, 0}, false, 5},
                      HandleRow{"ThreeDMovedAndTurnedRings", {true, 900, 60, 0}, true, 5}),
    [](const ::testing::TestParamInfo<HandleRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The double click

struct DoubleClickRow {
    const char* name;
    TweenShape tween;
    int frame;
};

void PrintTo(const DoubleClickRow& row, std::ostream* os) { *os << row.name; }

class DoubleClickAtPlayhead : public AtPlayhead, public ::testing::WithParamInterface<DoubleClickRow> {};

// With a second clip selected beside the tweened one, the double click on
// the rings' centre puts the point in the middle of the two as the stage
// shows them at the playhead: the rings then stand there, and the tweened
// clip keeps its place.
TEST_P(DoubleClickAtPlayhead, TheCentreGoesToTheMiddleOfTheSelectionAsDrawnAtThePlayhead)
{
    const DoubleClickRow& row = GetParam();
    auto* other = new CPicSymbol(false);
    s.Frame()->AddChild(other, CPicObj::kLast);
    MATRIX moved{fixed1, 0, 0, fixed1, 3000, 4000};
    other->SetMatrix(&moved);
    ASSERT_NO_FATAL_FAILURE(Tween(row.tween));
    other->Select(true, false);
    clip->Select(true, false);
    s.Run("tool ThreeDRotate");
    s.View()->SetSelected3DObj(clip);
    ASSERT_EQ(s.View()->GetSelected3DObj(), clip);
    GoTo(row.frame);
    const Matrix3D drawn = DrawnAt(row.frame, row.tween.threeD);
    SPOINT3D origin;
    Matrix3DApplyPoint(drawn, SPOINT3D{0, 0, 0}, origin);
    const SPOINT3D middle{(origin.x + 3000) / 2, (origin.y + 4000) / 2, origin.z / 2};
    const SPOINT want = OnScreen(middle);
    s.Run("dbl " + PhAt(HandleCentre(true)));
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{359}) << s.History();
    const SPOINT at = HandleCentre(true);
    EXPECT_TRUE(PhNear(at, want, 3)) << PhAt(at) << " for " << PhAt(want) << " (the clip drawn at " << PhAt(SPOINT{origin.x, origin.y}) << ")";
    SPOINT3D still;
    Matrix3DApplyPoint(DrawnAt(row.frame, row.tween.threeD), SPOINT3D{0, 0, 0}, still);
    EXPECT_TRUE(PhNear(SPOINT{still.x, still.y}, SPOINT{origin.x, origin.y}))
        << "the clip moved to " << PhAt(SPOINT{still.x, still.y});
}

INSTANTIATE_TEST_SUITE_P(
    Tweens, DoubleClickAtPlayhead,
    ::testing::Values(DoubleClickRow{"FlatAtTheKey", {false, 900, 60, 0}, 0},
                      DoubleClickRow{"FlatAtAnInBetween", {false, 900, 60, 0}, 5},
                      DoubleClickRow{"ThreeDAtTheKey", {true, 900, 60, 0}, 0},
                      DoubleClickRow{"ThreeDAtAnInBetween", {true, 900, 60, 0}, 5},
                      DoubleClickRow{"ThreeDMovedAtAnInBetween", {true, 900, 0, 0}, 3}),
    [](const ::testing::TestParamInfo<DoubleClickRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A ring drag on a tween without 3D

// The pointer's angle is measured about the rings where they stand: a z ring
// drag that turns the pointer 30 degrees about them at an in-between turns
// the clip drawn there 30 degrees, as one step.
TEST_F(AtPlayhead, AZRingDragOnATweenWithout3DTurnsByThePointersAngleAboutTheRings)
{
    ASSERT_NO_FATAL_FAILURE(Tween(TweenShape{false, 900, 0, 0}));
    s.Run("tool ThreeDRotate");
    GoTo(5);
    const SPOINT c = HandleCentre(true);
    const Matrix3D before = DrawnAt(5, false);
    const SPOINT from = PhPolar(c, 1000, 45), to = PhPolar(c, 1000, 75);
    int kind = -1;
    SPOINT probe = from;
    ASSERT_EQ(s.View()->Hit3DHandle(&probe, &kind, nullptr, false), clip);
    ASSERT_EQ(kind, 3);
    s.Run("down " + PhAt(from) + "; move " + PhAt(PhPolar(c, 1000, 50)) + "; move " + PhAt(to) + "; up " + PhAt(to));
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{361}) << s.History();
    const Matrix3D after = DrawnAt(5, key->Has3DMotionProperties());
    auto direction = [](const Matrix3D& m) {
        float x0, y0, z0, x1, y1, z1;
        m.apply(0, 0, 0, &x0, &y0, &z0);
        m.apply(1000, 0, 0, &x1, &y1, &z1);
        return std::atan2(double(y1 - y0), double(x1 - x0)) * 180 / kPhPi;
    };
    EXPECT_NEAR(direction(after) - direction(before), 30, 1);
}

// ---------------------------------------------------------------------------
// A frame change

struct FrameChangeRow {
    const char* name;
    TweenShape tween;
};

void PrintTo(const FrameChangeRow& row, std::ostream* os) { *os << row.name; }

class FrameChangeRedraw : public AtPlayhead, public ::testing::WithParamInterface<FrameChangeRow> {};

bool PhCovers(const SRECT& outer, const SRECT& inner)
{
    return !RectIsEmpty(&outer) && outer.xmin <= inner.xmin && outer.ymin <= inner.ymin &&
           outer.xmax >= inner.xmax && outer.ymax >= inner.ymax;
}

// The playhead moves the rings with the clip: the view redraws them where
// they stood and where they stand now (and a drag started there knows where
// they were drawn).
TEST_P(FrameChangeRedraw, TheRingsAreRedrawnWhereTheyStoodAndWhereTheyStandNow)
{
    ASSERT_NO_FATAL_FAILURE(Tween(GetParam().tween));
    s.Run("tool ThreeDRotate");
    const SRECT atKey = RingsOnScreen();
    s.View()->ValidateBufferRect();
    s.View()->ShowFrame(5, false, false);
    ASSERT_EQ(key->Layer()->Page()->GetCurrentFrame(), 5);
    const SRECT atFive = RingsOnScreen();
    ASSERT_FALSE(RectEqual(&atKey, &atFive)) << PhRect(atKey);
    const SRECT invalid = s.View()->GetInvalidRect();
    EXPECT_TRUE(PhCovers(invalid, atKey)) << PhRect(invalid) << " leaves the rings at the keyframe " << PhRect(atKey);
    EXPECT_TRUE(PhCovers(invalid, atFive)) << PhRect(invalid) << " leaves the rings at frame 5 " << PhRect(atFive);

}

INSTANTIATE_TEST_SUITE_P(Tweens, FrameChangeRedraw,
                         ::testing::Values(FrameChangeRow{"ThreeD", {true, 900, 60, 0}},
                                           FrameChangeRow{"Flat", {false, 900, 0, 0}}),
                         [](const ::testing::TestParamInfo<FrameChangeRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// A centre drag on a tween without 3D

// During the drag the point stays in the stage's plane, the transformation
// point (which the tween turns about) goes with it and the rings follow the
// pointer where the in-between shows them; a cancel puts both back. The
// finished move queues the clip for the live stage, and the view refreshes
// its stage.
TEST_F(AtPlayhead, ACentreDragOnATweenWithout3DCarriesTheTransformationPoint)
{
    ASSERT_NO_FATAL_FAILURE(Tween(TweenShape{false, 900, 60, 0}));
    s.Run("tool ThreeDRotate");
    GoTo(5);
    const SPOINT start = HandleCentre(true);
    const SPOINT to{start.x + 300, start.y + 200};
    const SPOINT centreBefore = clip->GetStoredCenter();
    auto sameAs3D = [&](const char* when) {
        SPOINT3D c;
        clip->GetThreeDInstance()->GetCenter3D(c, false);
        EXPECT_EQ(c.z, 0) << when;
        EXPECT_EQ(PhAt(clip->GetStoredCenter()), PhAt(SPOINT{c.x, c.y})) << when;
    };
    const std::string drag = "down " + PhAt(start) + " alt; move " + PhAt(SPOINT{start.x + 100, start.y}) +
                             " alt; move " + PhAt(to) + " alt";
    s.Run(drag);
    sameAs3D("during the drag");
    EXPECT_TRUE(PhNear(HandleCentre(true), to)) << PhAt(HandleCentre(true)) << " for " << PhAt(to);
    s.Run("cancel");
    EXPECT_EQ(PhAt(clip->GetStoredCenter()), PhAt(centreBefore)) << "cancelled";
    EXPECT_TRUE(PhNear(HandleCentre(true), start)) << "cancelled";
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();

    // The view's own live stage from here on.
    s.View()->SetStagePlayer(&player);
    player.m_changed.clear();
    ksadocmodel::messaging::GetViewDraw3DBoundMessageBroadcaster().BroadcastMessage({false});
    ASSERT_FALSE(s.View()->GetRefreshFlag());
    s.Run(drag + "; up " + PhAt(to) + " alt");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{359}) << s.History();
    sameAs3D("after the drag");
    EXPECT_TRUE(PhNear(HandleCentre(true), to)) << PhAt(HandleCentre(true)) << " for " << PhAt(to);
    EXPECT_NE(std::find(player.m_changed.begin(), player.m_changed.end(), clip), player.m_changed.end());
    EXPECT_TRUE(s.View()->GetRefreshFlag());
}

} // namespace
