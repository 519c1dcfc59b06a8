// The 3D tools on a clip of a motion tween, with or without 3D, seen at the
// playhead: the rings and arrows stand where the clip is drawn there, the
// double click centres the point in the selection as drawn there, a frame
// change takes the handle along on screen, and a centre drag on a tween
// without 3D keeps the transformation point with the 3D centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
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

bool PhCovers(const SRECT& outer, const SRECT& inner)
{
    return !RectIsEmpty(&outer) && outer.xmin <= inner.xmin && outer.ymin <= inner.ymin &&
           outer.xmax >= inner.xmax && outer.ymax >= inner.ymax;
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
    SPOINT HandleCentre(bool rotation, CPicObj* of = nullptr)
    {
        SPOINT pts[19];
        ThreeDInstance* record = (of ? of : clip)->GetThreeDInstance();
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
    // The rings shown on the clip beside, which no tween holds, and the
    // double click made on them.
    bool onUntweened = false;
};

void PrintTo(const DoubleClickRow& row, std::ostream* os) { *os << row.name; }

class DoubleClickAtPlayhead : public AtPlayhead, public ::testing::WithParamInterface<DoubleClickRow> {
protected:
    // With a second clip selected beside the tweened one, the double click on
    // the rings' centre puts the point in the middle of the two as the stage
    // shows them at the playhead: the rings then stand there, and the tweened
    // clip keeps its place.
    void CentresInTheSelection(const DoubleClickRow& row)
    {
        // The other clip stands on a layer of its own: a tween's span holds
        // its target alone, and what else it held would travel with it.
        auto* other = new CPicSymbol(false);
        CPicLayer* beside = s.Frame()->Layer()->Page()->AddLayer(false, false);
        ASSERT_TRUE(beside && beside->FindFrame(0));
        beside->FindFrame(0)->AddChild(other, CPicObj::kLast);
        MATRIX moved{fixed1, 0, 0, fixed1, 3000, 4000};
        other->SetMatrix(&moved);
        ASSERT_NO_FATAL_FAILURE(Tween(row.tween));
        other->Select(true, false);
        clip->Select(true, false);
        s.Run("tool ThreeDRotate");
        CPicSymbol* ringed = row.onUntweened ? other : clip;
        ASSERT_TRUE(ringed->GetThreeDInstance());
        s.View()->SetSelected3DObj(ringed);
        ASSERT_EQ(s.View()->GetSelected3DObj(), ringed);
        MATRIX otherBefore;
        other->GetMatrix(&otherBefore);
        GoTo(row.frame);
        const Matrix3D drawn = DrawnAt(row.frame, row.tween.threeD);
        SPOINT3D origin;
        Matrix3DApplyPoint(drawn, SPOINT3D{0, 0, 0}, origin);
        const SPOINT3D middle{(origin.x + 3000) / 2, (origin.y + 4000) / 2, origin.z / 2};
        const SPOINT want = OnScreen(middle);
        s.Run("dbl " + PhAt(HandleCentre(true, ringed)));
        ASSERT_EQ(s.UndoTypes(), std::vector<int>{359}) << s.History();
        const SPOINT at = HandleCentre(true, ringed);
        EXPECT_TRUE(PhNear(at, want, 3)) << PhAt(at) << " for " << PhAt(want) << " (the clip drawn at " << PhAt(SPOINT{origin.x, origin.y}) << ")";
        SPOINT3D still;
        Matrix3DApplyPoint(DrawnAt(row.frame, row.tween.threeD), SPOINT3D{0, 0, 0}, still);
        EXPECT_TRUE(PhNear(SPOINT{still.x, still.y}, SPOINT{origin.x, origin.y}))
            << "the clip moved to " << PhAt(SPOINT{still.x, still.y});
        MATRIX otherAfter;
        other->GetMatrix(&otherAfter);
        EXPECT_TRUE(MatrixEqual(&otherBefore, &otherAfter)) << "the clip beside stays where it stood";
    }
};

// The same with the rings on the clip beside: its point goes to the middle
// of both as drawn at the playhead, and neither clip moves.
class DoubleClickOnUntweened : public DoubleClickAtPlayhead {};

TEST_P(DoubleClickAtPlayhead, TheCentreGoesToTheMiddleOfTheSelectionAsDrawnAtThePlayhead)
{
    CentresInTheSelection(GetParam());
}

TEST_P(DoubleClickOnUntweened, TheCentreGoesToTheMiddleOfTheSelectionAsDrawnAtThePlayhead)
{
    CentresInTheSelection(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Tweens, DoubleClickAtPlayhead,
    ::testing::Values(DoubleClickRow{"FlatAtTheKey", {false, 900, 60, 0}, 0},
                      DoubleClickRow{"FlatAtAnInBetween", {false, 900, 60, 0}, 5},
                      DoubleClickRow{"ThreeDAtTheKey", {true, 900, 60, 0}, 0},
                      DoubleClickRow{"ThreeDAtAnInBetween", {true, 900, 60, 0}, 5},
                      DoubleClickRow{"ThreeDMovedAtAnInBetween", {true, 900, 0, 0}, 3}),
    [](const ::testing::TestParamInfo<DoubleClickRow>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Tweens, DoubleClickOnUntweened,
    ::testing::Values(DoubleClickRow{"WithAFlatOneAtTheKey", {false, 900, 60, 0}, 0, true},
                      DoubleClickRow{"WithAFlatOneAtAnInBetween", {false, 900, 60, 0}, 5, true},
                      DoubleClickRow{"WithAThreeDOneAtAnInBetween", {true, 900, 60, 0}, 5, true}),
    [](const ::testing::TestParamInfo<DoubleClickRow>& info) { return std::string(info.param.name); });

// The double click on a centre dragged away from the clip takes the rings
// back onto it: the view redraws them where they stood and where they stand
// now.
TEST_P(DoubleClickAtPlayhead, TheDoubleClickRedrawsTheOldAndTheNewRings)
{
    ASSERT_NO_FATAL_FAILURE(Tween(GetParam().tween));
    s.Run("tool ThreeDRotate");
    GoTo(GetParam().frame);
    const SPOINT start = HandleCentre(true);
    const SPOINT to{start.x + 3000, start.y + 2000};
    s.Run("down " + PhAt(start) + " alt; move " + PhAt(SPOINT{start.x + 100, start.y}) + " alt; move " + PhAt(to) +
          " alt; up " + PhAt(to) + " alt");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{359}) << s.History();
    const SRECT before = RingsOnScreen();
    s.View()->ValidateBufferRect();
    s.Run("dbl " + PhAt(HandleCentre(true)));
    ASSERT_EQ(s.UndoTypes(), (std::vector<int>{359, 359})) << s.History();
    const SRECT after = RingsOnScreen(), invalid = s.View()->GetInvalidRect();
    ASSERT_FALSE(RectEqual(&before, &after)) << PhRect(before);
    EXPECT_TRUE(PhCovers(invalid, before)) << PhRect(invalid) << " leaves the old rings " << PhRect(before);
    EXPECT_TRUE(PhCovers(invalid, after)) << PhRect(invalid) << " leaves the new rings " << PhRect(after);
}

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

// The arrows of a tween without 3D, standing where the in-between draws the
// clip, take a drag there: the x arrow moves the clip drawn at the playhead
// along x by the pointer's distance, as one step that undoes.
TEST_F(AtPlayhead, AnArrowDragOnATweenWithout3DMovesTheClipWhereItIsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(Tween(TweenShape{false, 900, 0, 0}));
    s.Run("tool ThreeDXform");
    GoTo(5);
    // The press: on the x arrow, measured from where the clip's centre (its
    // registration point) is drawn.
    SPOINT pts[19];
    ASSERT_EQ(s.View()->Get3DTranslatePts(clip->GetThreeDInstance(), pts, nullptr), 19);
    SPOINT3D origin;
    Matrix3DApplyPoint(DrawnAt(5, false), SPOINT3D{0, 0, 0}, origin);
    const SPOINT drawn = OnScreen(origin);
    const SPOINT from{drawn.x + 9 * (pts[1].x - pts[0].x) / 10, drawn.y + 9 * (pts[1].y - pts[0].y) / 10};
    int kind = -1;
    SPOINT probe = from;
    ASSERT_EQ(s.View()->Hit3DHandle(&probe, &kind, nullptr, false), clip) << PhAt(from);
    ASSERT_EQ(kind, 1);
    const Matrix3D before = DrawnAt(5, false);
    const SPOINT to{from.x + 1200, from.y};
    s.Run("down " + PhAt(from) + "; move " + PhAt(SPOINT{from.x + 300, from.y}) + "; move " + PhAt(to) + "; up " +
          PhAt(to));
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{360}) << s.History();
    const Matrix3D after = DrawnAt(5, key->Has3DMotionProperties());
    EXPECT_NEAR(after.m[12] - before.m[12], 1200, 2);
    EXPECT_NEAR(after.m[13] - before.m[13], 0, 2);
    s.Doc()->Undo();
    const Matrix3D undone = DrawnAt(5, key->Has3DMotionProperties());
    EXPECT_NEAR(undone.m[12], before.m[12], 2) << "undone";
}

// With a clip of its own selected beside one on a tween without 3D, the z
// ring drag at an in-between turns the other clip about the point the rings
// stand round there.
TEST_F(AtPlayhead, AnotherSelectedClipTurnsAboutTheRingsOfATweenWithout3D)
{
    auto* other = new CPicSymbol(false);
    s.Frame()->AddChild(other, CPicObj::kLast);
    ASSERT_NO_FATAL_FAILURE(Tween(TweenShape{false, 900, 0, 0}));
    other->Select(true, false);
    clip->Select(true, false);
    tools->useGlobal3DTransform = true;
    s.Run("tool ThreeDRotate");
    s.View()->SetSelected3DObj(clip);
    ASSERT_EQ(s.View()->GetSelected3DObj(), clip);
    GoTo(5);
    const SPOINT c = HandleCentre(true);
    const SPOINT from = PhPolar(c, 1000, 45), to = PhPolar(c, 1000, 75);
    s.Run("down " + PhAt(from) + "; move " + PhAt(PhPolar(c, 1000, 50)) + "; move " + PhAt(to) + "; up " + PhAt(to));
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{361}) << s.History();
    Matrix3D m;
    other->GetMatrix3D(&m);
    EXPECT_NEAR(std::acos(std::clamp(double(m.m[0]), -1.0, 1.0)) * 180 / kPhPi, 30, 0.5) << "turned";
    float x, y, z;
    m.apply(float(c.x), float(c.y), 0, &x, &y, &z);
    EXPECT_NEAR(x, c.x, 2) << "about the rings' centre";
    EXPECT_NEAR(y, c.y, 2) << "about the rings' centre";
}

// ---------------------------------------------------------------------------
// A frame change

struct FrameChangeRow {
    const char* name;
    TweenShape tween;
};

void PrintTo(const FrameChangeRow& row, std::ostream* os) { *os << row.name; }

class FrameChangeRedraw : public AtPlayhead, public ::testing::WithParamInterface<FrameChangeRow> {};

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

// The centre drag keeps a flat tween's rule at its keyframe and at an
// in-between alike: the point stays in the target's plane (a depth drag
// with Command moves it nowhere, and the release records nothing) and the
// transformation point goes with it; a tween with 3D takes the depth and
// leaves the transformation point alone. The release keeps what the drag
// showed.
struct CentreRuleRow {
    const char* name;
    bool threeD;
    int frame;
    bool depth;  // Command: the drag moves the point in z
};

class CentreDragRule : public AtPlayhead, public ::testing::WithParamInterface<CentreRuleRow> {};

TEST_P(CentreDragRule, TheDragsPointKeepsTheTweensRule)
{
    const CentreRuleRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Tween(TweenShape{row.threeD, 900, 0, 0}));
    s.Run("tool ThreeDRotate");
    GoTo(row.frame);
    const SPOINT start = HandleCentre(true);
    const SPOINT to{start.x + 300, start.y + 200};
    const SPOINT flatBefore = clip->GetStoredCenter();
    SPOINT3D before;
    clip->GetThreeDInstance()->GetCenter3D(before, false);
    auto check = [&](const char* when) {
        SPOINT3D c;
        clip->GetThreeDInstance()->GetCenter3D(c, false);
        if (row.threeD) {
            EXPECT_NE(c.z, before.z) << when;
            EXPECT_EQ(PhAt(clip->GetStoredCenter()), PhAt(flatBefore)) << when;
        } else {
            EXPECT_EQ(c.z, 0) << when;
            EXPECT_EQ(PhAt(clip->GetStoredCenter()), PhAt(SPOINT{c.x, c.y})) << when;
            if (!row.depth)
                EXPECT_NE(PhAt(clip->GetStoredCenter()), PhAt(flatBefore)) << when;
        }
    };
    const std::string keys = row.depth ? " alt cmd" : " alt";
    s.Run("down " + PhAt(start) + " alt; move " + PhAt(SPOINT{start.x + 100, start.y}) + keys + "; move " +
          PhAt(to) + keys);
    check("during the drag");
    s.Run("up " + PhAt(to) + keys);
    if (!row.threeD && row.depth) {
        // Nowhere to go: nothing is recorded and the point stays.
        EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
        SPOINT3D c;
        clip->GetThreeDInstance()->GetCenter3D(c, false);
        EXPECT_EQ(c.x, before.x);
        EXPECT_EQ(c.y, before.y);
        EXPECT_EQ(c.z, 0);
    } else {
        ASSERT_EQ(s.UndoTypes(), std::vector<int>{359}) << s.History();
    }
    check("after the drag");
}

INSTANTIATE_TEST_SUITE_P(Tweens, CentreDragRule,
                         ::testing::Values(CentreRuleRow{"FlatAtTheKeyframe", false, 0, false},
                                           CentreRuleRow{"FlatAtTheKeyframeInDepth", false, 0, true},
                                           CentreRuleRow{"FlatAtAnInBetweenInDepth", false, 5, true},
                                           CentreRuleRow{"ThreeDInDepth", true, 5, true}),
                         [](const ::testing::TestParamInfo<CentreRuleRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Ring drags of a tweened clip about x and y, and the free rotation

// A point of the rings' handle `kind` at about `fraction` of the ring size
// from their centre, and the angle it stands at (degrees, the stage's y
// down); false when no such point is found.
bool PhPointOfHandle(CSketchView* view, CPicObj* clip, int kind, double fraction, SPOINT& out, double& degrees)
{
    SPOINT pts[19];
    if (view->Get3DRotationPts(clip->GetThreeDInstance(), pts, nullptr) != 17)
        return false;
    const double radius = fraction * pts[16].x;
    for (int a = 0; a < 360; a += 3) {
        SPOINT p = PhPolar(pts[0], radius, a);
        int hit = -1;
        SPOINT probe = p;
        if (view->Hit3DHandle(&probe, &hit, nullptr, false) == clip && hit == kind) {
            out = p;
            degrees = a;
            return true;
        }
    }
    return false;
}

// The angle in degrees between where `before` and `after` take a unit
// vector of the clip's own space (the direction `axis`: 0 x, 1 y).
double PhTurnOf(const Matrix3D& before, const Matrix3D& after, int axis)
{
    auto direction = [axis](const Matrix3D& m) {
        float x0, y0, z0, x1, y1, z1;
        m.apply(0, 0, 0, &x0, &y0, &z0);
        m.apply(axis == 0 ? 1000.0f : 0.0f, axis == 1 ? 1000.0f : 0.0f, 0, &x1, &y1, &z1);
        const double v[3] = {x1 - x0, y1 - y0, z1 - z0};
        const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::vector<double>{v[0] / n, v[1] / n, v[2] / n};
    };
    const std::vector<double> a = direction(before), b = direction(after);
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::acos(std::clamp(dot, -1.0, 1.0)) * 180 / kPhPi;
}

struct AxisRingRow {
    const char* name;
    int kind;      // 1 the x ring, 2 the y ring
    double awayY;  // the tween's turn about y from its keyframe on
    // A tween without 3D (made 3D by the turn), turned `turnZ` degrees
    // about z by frame 5; then the clip's own axis `turned` (0 x, 1 y) is
    // the one the ring turns out of the stage's plane, the other one kept.
    bool flat = false;
    double turnZ = 0;
    int turned = -1;
    // The clip's own 3D placement turned this many degrees about y before
    // the drag (its own axes are then not the stage's: only local against
    // global mode is compared).
    double ownTurnY = 0;
};

void PrintTo(const AxisRingRow& row, std::ostream* os) { *os << row.name; }

class AxisRingOnTween : public AtPlayhead, public ::testing::WithParamInterface<AxisRingRow> {};

// An x or y ring drag that turns the pointer 30 degrees about the rings at
// an in-between turns the tweened clip 30 degrees there (the other axis in
// the clip's plane keeps its direction), and local mode turns it just as
// global mode does: a tween takes the turn about the stage's axes,
// whichever way it faces.
TEST_P(AxisRingOnTween, LocalModeTurnsATweenAsGlobalModeDoes)
{
    const AxisRingRow& row = GetParam();
    std::vector<Matrix3D> results;
    for (const bool global : {true, false}) {
        SCOPED_TRACE(global ? "global" : "local");
        AtPlayhead::TearDown();
        s.~ToolScriptStage();
        new (&s) ToolScriptStage();
        AtPlayhead::SetUp();
        ASSERT_NO_FATAL_FAILURE(Tween(TweenShape{!row.flat, 900, row.turnZ, 0}));
        if (row.awayY != 0) {
            for (int f : {0, 9}) {
                ASSERT_TRUE(key->GetAnimationCore()->SetRotationY(key->MotionTimeOfFrame(f), row.awayY));
            }
            key->RecalculateMotionObjectFrames(true);
        }
        if (row.ownTurnY != 0) {
            Matrix3D own;
            own.rotateAxis(1, float(row.ownTurnY * kPhPi / 180.0));
            clip->SetMatrix3D(own, false);
            key->RecalculateMotionObjectFrames(true);
            ASSERT_TRUE(clip->HasMatrix3D());
            s.Doc()->FreeTransactions(0);
        }
        tools->useGlobal3DTransform = global;
        s.Run("tool ThreeDRotate");
        GoTo(5);
        // A 3D tween's turn is its in-between's 3D matrix; a tween without
        // 3D draws the clip by its flat in-between until the turn.
        const auto placed = [&] {
            return row.flat ? DrawnAt(5, key->Has3DMotionProperties()) : key->GetBetweenInfo(5, 0)->m_matrix3D;
        };
        const Matrix3D before = placed();
        SPOINT from;
        double at = 0;
        ASSERT_TRUE(PhPointOfHandle(s.View(), clip, row.kind, 0.8, from, at));
        // The pointer's later points go further out, where whole pixels
        // change its angle less.
        const SPOINT c = HandleCentre(true);
        const double radius = 4 * std::hypot(double(from.x - c.x), double(from.y - c.y));
        const SPOINT to = PhPolar(c, radius, at + 30);
        s.Run("down " + PhAt(from) + "; move " + PhAt(PhPolar(c, radius, at + 5)) + "; move " + PhAt(to) + "; up " +
              PhAt(to));
        ASSERT_EQ(s.UndoTypes(), std::vector<int>{361}) << s.History();
        const Matrix3D after = placed();
        // An x ring turns the clip's y axis out of the stage's plane and
        // keeps its x axis; a y ring the other way round (a clip turned
        // about z by a right angle the other way again).
        const int turned = row.turned >= 0 ? row.turned : (row.kind == 1 ? 1 : 0);
        if (row.ownTurnY == 0) {
            EXPECT_NEAR(PhTurnOf(before, after, turned), 30, 1.5);
            EXPECT_NEAR(PhTurnOf(before, after, 1 - turned), 0, 1);
        }
        results.push_back(after);
    }
    ASSERT_EQ(results.size(), 2u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(results[1].m[i], results[0].m[i], 0.02f + 0.002f * std::abs(results[0].m[i])) << "element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rings, AxisRingOnTween,
                         ::testing::Values(AxisRingRow{"XRingFacing", 1, 0}, AxisRingRow{"YRingFacing", 2, 0},
                                           AxisRingRow{"XRingTurnedAway", 1, 180},
                                           AxisRingRow{"YRingTurnedAway", 2, 180},
                                           AxisRingRow{"XRingFlat", 1, 0, true, 0, 1},
                                           AxisRingRow{"YRingFlat", 2, 0, true, 0, 0},
                                           AxisRingRow{"XRingFlatTurnedAboutZ", 1, 0, true, 90, 0},
                                           AxisRingRow{"YRingFlatTurnedAboutZ", 2, 0, true, 90, 1},
                                           AxisRingRow{"XRingFlatOwnPlacementTurned", 1, 0, true, 0, -1, 40}),
                         [](const ::testing::TestParamInfo<AxisRingRow>& info) {
                             return std::string(info.param.name);
                         });

// The free rotation of a clip on a tween without 3D: the tween takes 3D for
// the drag, and a cancel gives it back without; a finished drag turns the
// clip at the in-between out of the stage's plane about the rings' centre,
// as one step, and the undo gives back the tween without 3D and the clip
// where it was drawn.
TEST_F(AtPlayhead, AFreeRotationOfATweenWithout3DTurnsItOutOfThePlaneAndUndoesBackToFlat)
{
    ASSERT_NO_FATAL_FAILURE(Tween(TweenShape{false, 900, 0, 0}));
    s.Run("tool ThreeDRotate");
    GoTo(5);
    const SPOINT c = HandleCentre(true);
    const Matrix3D before = DrawnAt(5, false);
    SPOINT from;
    double at = 0;
    ASSERT_TRUE(PhPointOfHandle(s.View(), clip, 4, 1.2, from, at) || PhPointOfHandle(s.View(), clip, 4, 1.1, from, at));
    const std::string drag = "down " + PhAt(from) + "; move " + PhAt(SPOINT{from.x + 100, from.y}) + "; move " +
                             PhAt(SPOINT{from.x + 600, from.y});
    s.Run(drag);
    EXPECT_TRUE(key->Has3DMotionProperties()) << "during the drag";
    s.Run("cancel");
    EXPECT_FALSE(key->Has3DMotionProperties()) << "cancelled";
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();

    s.Run(drag + "; up " + PhAt(SPOINT{from.x + 600, from.y}));
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{361}) << s.History();
    ASSERT_TRUE(key->Has3DMotionProperties());
    const Matrix3D after = DrawnAt(5, true);
    // A pointer moved across turns the clip about the stage's y axis: its x
    // axis leaves the plane, its y axis stays.
    float x0, y0, z0, x1, y1, z1;
    after.apply(0, 0, 0, &x0, &y0, &z0);
    after.apply(1000, 0, 0, &x1, &y1, &z1);
    EXPECT_GT(std::abs(z1 - z0), 50) << "the x axis stays in the plane";
    EXPECT_NEAR(PhTurnOf(before, after, 1), 0, 1);
    EXPECT_TRUE(PhNear(HandleCentre(true), c)) << PhAt(HandleCentre(true)) << " for " << PhAt(c);

    s.Doc()->Undo();
    EXPECT_FALSE(key->Has3DMotionProperties()) << "undone";
    const Matrix3D undone = DrawnAt(5, key->Has3DMotionProperties());
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(undone.m[i], before.m[i], 0.5f) << "undone, element " << i;
    }
}

} // namespace
namespace {

void PrintTo(const TweenShape& shape, std::ostream* os) { *os << (shape.threeD ? "3D" : "flat"); }

class RingTurnUndo : public AtPlayhead, public ::testing::WithParamInterface<TweenShape> {};

// A z ring turn of a tweened clip at an in-between is one step that the
// undo takes back whole (the clip drawn there as before, a tween without 3D
// without 3D again) and the redo makes again.
TEST_P(RingTurnUndo, TheUndoGivesBackTheTweenAndTheRedoTurnsItAgain)
{
    const TweenShape& shape = GetParam();
    ASSERT_NO_FATAL_FAILURE(Tween(shape));
    s.Run("tool ThreeDRotate");
    GoTo(5);
    const SPOINT c = HandleCentre(true);
    auto drawn = [&] { return DrawnAt(5, key->Has3DMotionProperties()); };
    auto same = [](const Matrix3D& a, const Matrix3D& b) {
        for (int i = 0; i < 16; ++i)
            if (std::abs(a.m[i] - b.m[i]) > 0.01f + 0.001f * std::abs(b.m[i]))
                return false;
        return true;
    };
    const Matrix3D before = drawn();
    const SPOINT from = PhPolar(c, 1000, 45), to = PhPolar(c, 1000, 75);
    s.Run("down " + PhAt(from) + "; move " + PhAt(PhPolar(c, 1000, 50)) + "; move " + PhAt(to) + "; up " + PhAt(to));
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{361}) << s.History();
    const Matrix3D after = drawn();
    ASSERT_FALSE(same(after, before)) << "not turned";
    s.Doc()->Undo();
    EXPECT_TRUE(same(drawn(), before)) << "undone";
    EXPECT_EQ(key->Has3DMotionProperties(), shape.threeD) << "undone";
    s.Doc()->Redo();
    EXPECT_TRUE(same(drawn(), after)) << "redone";
}

class ArrowMoveUndo : public AtPlayhead, public ::testing::WithParamInterface<TweenShape> {};

// An x arrow drag of a tweened clip at an in-between likewise: one step,
// the undo gives back the clip as drawn there before, the redo the move.
TEST_P(ArrowMoveUndo, TheUndoGivesBackTheTweenAndTheRedoMovesItAgain)
{
    const TweenShape& shape = GetParam();
    ASSERT_NO_FATAL_FAILURE(Tween(shape));
    s.Run("tool ThreeDXform");
    GoTo(5);
    SPOINT pts[19];
    ASSERT_EQ(s.View()->Get3DTranslatePts(clip->GetThreeDInstance(), pts, nullptr), 19);
    const SPOINT from{(pts[0].x + 9 * pts[1].x) / 10, (pts[0].y + 9 * pts[1].y) / 10};
    int kind = -1;
    SPOINT probe = from;
    ASSERT_EQ(s.View()->Hit3DHandle(&probe, &kind, nullptr, false), clip) << PhAt(from);
    ASSERT_EQ(kind, 1);
    auto drawn = [&] {
        key->RecalcInvalidMotionObjectFrames(false);
        return DrawnAt(5, key->Has3DMotionProperties());
    };
    const Matrix3D before = drawn();
    const SPOINT to{from.x + 1200, from.y};
    s.Run("down " + PhAt(from) + "; move " + PhAt(SPOINT{from.x + 300, from.y}) + "; move " + PhAt(to) + "; up " +
          PhAt(to));
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{360}) << s.History();
    const Matrix3D after = drawn();
    EXPECT_NEAR(after.m[12] - before.m[12], 1200, 2) << "moved along x";
    EXPECT_NEAR(after.m[13] - before.m[13], 0, 2);
    s.Doc()->Undo();
    const Matrix3D undone = drawn();
    EXPECT_NEAR(undone.m[12], before.m[12], 2) << "undone";
    EXPECT_NEAR(undone.m[13], before.m[13], 2) << "undone";
    EXPECT_EQ(key->Has3DMotionProperties(), shape.threeD) << "undone";
    s.Doc()->Redo();
    const Matrix3D redone = drawn();
    EXPECT_NEAR(redone.m[12], after.m[12], 2) << "redone";
    EXPECT_NEAR(redone.m[13], after.m[13], 2) << "redone";
}

std::string UndoTweenName(const ::testing::TestParamInfo<TweenShape>& info)
{
    return std::string(info.param.threeD ? "ThreeD" : "Flat") + (info.param.turn != 0 ? "Turned" : "Moved");
}

INSTANTIATE_TEST_SUITE_P(Tweens, RingTurnUndo,
                         ::testing::Values(TweenShape{true, 900, 0, 0}, TweenShape{false, 900, 0, 0},
                                           TweenShape{true, 0, 60, 0}),
                         UndoTweenName);
INSTANTIATE_TEST_SUITE_P(Tweens, ArrowMoveUndo,
                         ::testing::Values(TweenShape{true, 900, 0, 0}, TweenShape{false, 900, 0, 0},
                                           TweenShape{true, 0, 60, 0}),
                         UndoTweenName);

} // namespace
