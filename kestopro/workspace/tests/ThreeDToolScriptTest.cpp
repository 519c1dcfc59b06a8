// The 3D rotation and translation tools driven through the stage node on a
// movie clip: ring drags turn about the axes (Shift by 45 degrees), the
// arrows move along their axes, the centre point moves and centres, each as
// one step that undoes and redoes; a cancelled capture changes nothing, and
// old publish settings warn instead of acting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/ThreeDTools.h"
#include "DrawingTools/ToolManager.h"
#include "AppMessages/ToolMessages.h"
#include "History/TransactionDescriptor.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "FrameMotion/FrameMotion.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"
#include "Utility/tests/PlayerWarningRecorder.h"

namespace {

using tooltest::ToolScriptStage;

std::string TdAt(SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; }

SPOINT TdPolar(SPOINT c, double radius, double degrees)
{
    const double r = degrees * 3.14159265358979 / 180.0;
    return SPOINT{c.x + SCOORD(std::lround(radius * std::cos(r))), c.y + SCOORD(std::lround(radius * std::sin(r)))};
}

class ThreeDScript : public ::testing::Test {
protected:
    playerwarningtest::PlayerWarningRecorder warnings;
    void SetUp() override
    {
        s.Run("snap off");
        clip = new CPicSymbol(false);
        s.Frame()->AddChild(clip, CPicObj::kLast);
        clip->Select(true, true);
        s.Doc()->FreeTransactions(0);
    }
    void Use(const char* tool)
    {
        s.Run(std::string("tool ") + tool);
        SPOINT pts[19];
        ThreeDInstance* record = clip->GetThreeDInstance();
        const int n = std::string(tool) == "ThreeDRotate" ? s.View()->Get3DRotationPts(record, pts, nullptr)
                                                          : s.View()->Get3DTranslatePts(record, pts, nullptr);
        ASSERT_GT(n, 0);
        centre = pts[0];
        for (int i = 0; i < 19; ++i)
            handle[i] = pts[i];
    }
    Matrix3D Clip3D() const
    {
        Matrix3D m;
        clip->GetMatrix3D(&m);
        return m;
    }
    std::string LastScript() const
    {
        TransactionDescriptor d;
        return s.Doc()->GetNextUndoDescriptor(d) ? std::string(d.GetScriptArgs().ToUtf8()) : std::string();
    }
    ToolScriptStage s;
    CPicSymbol* clip = nullptr;
    SPOINT centre{0, 0};
    SPOINT handle[19]{};
};

TEST(ThreeDStepAngle, ShiftRoundsToMultiplesOf45)
{
    struct Case {
        double turn;
        bool shift;
        int degrees;
    };
    const Case cases[] = {{30, false, 30}, {22, true, 0}, {23, true, 45}, {-23, true, -45}, {22.5, true, 45},
                          {-67, true, -45}, {68, true, 90}, {29.6, false, 30}, {-0.4, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        const SFIXED start = 10 << 16;
        const SFIXED current = start + SFIXED(std::lround(c.turn * 65536));
        EXPECT_EQ(ObjectThreeDRotate::StepDegrees(start, current, c.shift), c.degrees);
    }
}

TEST(ThreeDStepAngle, TheHistoryKeepsTwentyTimesEachAngleTruncated)
{
    struct Case {
        double x, y, z;
        int32_t ex, ey, ez;
    };
    const Case cases[] = {{33, 0, 0, 660, 0, 0}, {0, 12.34, 0, 0, 246, 0}, {0, -12.34, 45, 0, -246, 900},
                          {1e300, 0, 0, 2000000000, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x + c.y + c.z);
        const DescriptorPoint3 p = ObjectThreeDRotate::HistoryAngles(c.x, c.y, c.z);
        EXPECT_EQ(p.x, c.ex);
        EXPECT_EQ(p.y, c.ey);
        EXPECT_EQ(p.z, c.ez);
    }
}

TEST_F(ThreeDScript, AZRingDragTurnsAboutZAsOneStepAndACancelChangesNothing)
{
    Use("ThreeDRotate");
    EXPECT_EQ(s.View()->GetMode(), 13);
    const SPOINT from = TdPolar(centre, 1000, 45), to = TdPolar(centre, 1000, 75);
    s.Run("move " + TdAt(from));
    EXPECT_EQ(s.Cursor(), kCursor3DMoveZ);
    s.Run("down " + TdAt(from) + "; move " + TdAt(TdPolar(centre, 1000, 50)) + "; move " + TdAt(to));
    // The preview is on the clip itself.
    EXPECT_FALSE(Clip3D().isIdentity());
    s.Run("up " + TdAt(to));
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{361}) << s.History();
    const Matrix3D m = Clip3D();
    EXPECT_NEAR(std::acos(m.m[0]) * 180 / 3.14159265358979, 30, 0.5);
    EXPECT_NEAR(m.m[10], 1, 1e-4);
    // Twenty times the angle, shown in pixels as the angle itself.
    EXPECT_EQ(LastScript(), "{x:0, y:0, z:30}, true");
    // The centre stays where it was on the stage.
    float x, y, z;
    SPOINT3D c3;
    clip->GetThreeDInstance()->GetCenter3D(c3, false);
    m.apply(float(c3.x), float(c3.y), 0, &x, &y, &z);
    EXPECT_NEAR(x, c3.x, 2);
    EXPECT_NEAR(y, c3.y, 2);
    s.Doc()->Undo();
    EXPECT_TRUE(Clip3D().isIdentity());
    s.Doc()->Redo();
    EXPECT_NEAR(Clip3D().m[0], m.m[0], 1e-5);

    // A cancelled capture leaves the clip and the history alone.
    const std::string before = s.History();
    const Matrix3D kept = Clip3D();
    s.Run("down " + TdAt(from) + "; move " + TdAt(TdPolar(centre, 1000, 50)) + "; move " + TdAt(to) + "; cancel");
    EXPECT_TRUE(Clip3D().nearEqual(kept));
    EXPECT_EQ(s.History(), before);
}

TEST_F(ThreeDScript, ShiftTurnsByMultiplesOf45AndAnXRingDragRecordsTwentyTimesItsAngle)
{
    Use("ThreeDRotate");
    const SPOINT from = TdPolar(centre, 1000, 45);
    s.Run("down " + TdAt(from) + " shift; move " + TdAt(TdPolar(centre, 1000, 50)) + " shift; move " +
          TdAt(TdPolar(centre, 1000, 68)) + " shift; up " + TdAt(TdPolar(centre, 1000, 68)) + " shift");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{361});
    EXPECT_NEAR(std::acos(Clip3D().m[0]) * 180 / 3.14159265358979, 45, 0.5);
    EXPECT_EQ(LastScript(), "{x:0, y:0, z:45}, true");
}

TEST_F(ThreeDScript, TheArrowsMoveAlongTheirAxesOnly)
{
    struct Case {
        const char* name;
        int kind;
        double angle;       // of the drag about the press (degrees, screen)
        double length;
        float dx, dy, dz;   // the clip's 3D translation afterwards
    };
    const Case cases[] = {
        {"x along", 1, 0, 400, 400, 0, 0},
        {"x against", 1, 180, 400, -400, 0, 0},
        {"x across moves nothing", 1, 90, 400, 0, 0, 0},
        {"y up is negative y", 2, -90, 300, 0, -300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage t;
        t.Run("snap off");
        auto* clip3 = new CPicSymbol(false);
        t.Frame()->AddChild(clip3, CPicObj::kLast);
        clip3->Select(true, true);
        t.Doc()->FreeTransactions(0);
        t.Run("tool ThreeDXform");
        SPOINT pts[19];
        ASSERT_EQ(t.View()->Get3DTranslatePts(clip3->GetThreeDInstance(), pts, nullptr), 19);
        // The press on the arrow's head, short of its end.
        const SPOINT from{(pts[0].x + 9 * pts[c.kind].x) / 10, (pts[0].y + 9 * pts[c.kind].y) / 10};
        int kind = -1;
        SPOINT probe = from;
        ASSERT_EQ(t.View()->Hit3DHandle(&probe, &kind, nullptr, false), clip3);
        ASSERT_EQ(kind, c.kind);
        const SPOINT to = TdPolar(from, c.length, c.angle);
        t.Run("down " + TdAt(from) + "; move " + TdAt(TdPolar(from, c.length / 2, c.angle)) + "; up " + TdAt(to));
        Matrix3D m;
        clip3->GetMatrix3D(&m);
        float x, y, z;
        m.apply(0, 0, 0, &x, &y, &z);
        EXPECT_NEAR(x, c.dx, 2);
        EXPECT_NEAR(y, c.dy, 2);
        EXPECT_NEAR(z, c.dz, 2);
        if (c.dx == 0 && c.dy == 0) {
            EXPECT_TRUE(t.UndoTypes().empty()) << t.History();
        } else {
            EXPECT_EQ(t.UndoTypes(), std::vector<int>{360});
            t.Doc()->Undo();
            clip3->GetMatrix3D(&m);
            EXPECT_TRUE(m.isIdentity());
        }
    }
}

TEST_F(ThreeDScript, OldPublishSettingsWarnAndChangeNothing)
{
    // Without stored settings the document's own player and script count:
    // a new document may use 3D.
    ASSERT_EQ(s.Doc()->GetCount(), 0);
    s.Run("tool ThreeDRotate");
    s.View()->SetMode(0);
    s.Run("click 400,400");
    EXPECT_TRUE(warnings.posted.empty());
    EXPECT_EQ(s.View()->GetMode(), 13);

    struct Case {
        const char* name;
        int version, script;
        bool warns;
    };
    const Case cases[] = {{"version 9", 9, 3, true}, {"script 2", 10, 2, true}, {"new enough", 10, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.posted.clear();
        if (!s.Doc()->GetCount())
            s.Doc()->AddProfile(CString("Default"));
        s.Doc()->WritePublishProfileInt(u"Vector", u"Version", c.version);
        s.Doc()->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", c.script);
        s.View()->SetMode(0);
        clip->Select(false, false);
        s.Run("tool ThreeDRotate");
        s.View()->SetMode(0);
        // A click on the clip's centre selects it unless the settings are old.
        CPicBounds b;
        clip->GetBounds(&b);
        s.Run("click 400,400");
        EXPECT_EQ(warnings.posted.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(std::string(warnings.posted[0].featureName.ToUtf8()), "3D Transformation");
            EXPECT_EQ(s.View()->GetMode(), 0);
        } else {
            EXPECT_EQ(s.View()->GetMode(), 13);
        }
    }
}

TEST_F(ThreeDScript, ACentreDoubleClickCentresItInTheBoundsAndADragMovesIt)
{
    Use("ThreeDRotate");
    ThreeDInstance* record = clip->GetThreeDInstance();
    // Move the centre away first, by a drag with the centre first (Option).
    const SPOINT to{centre.x + 300, centre.y + 200};
    s.Run("down " + TdAt(centre) + " alt; move " + TdAt(SPOINT{centre.x + 100, centre.y}) + " alt; up " + TdAt(to) +
          " alt");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{359}) << s.History();
    SPOINT3D c;
    record->GetCenter3D(c, false);
    EXPECT_EQ(c.x, centre.x + 300);
    EXPECT_EQ(c.y, centre.y + 200);
    EXPECT_TRUE(Clip3D().isIdentity());
    s.Doc()->Undo();
    record->GetCenter3D(c, false);
    EXPECT_EQ(c.x, centre.x);
    s.Doc()->Redo();

    // The double click on the moved centre puts it in the middle of the bounds.
    Use("ThreeDRotate");
    s.Run("dbl " + TdAt(centre));
    ASSERT_EQ(s.UndoTypes(), (std::vector<int>{359, 359})) << s.History();
    const SRECT3D box = record->GetBounds3D();
    SPOINT3D middle;
    Rect3DCenter(&box, &middle);
    record->GetCenter3D(c, false);
    EXPECT_EQ(c.x, middle.x);
    EXPECT_EQ(c.y, middle.y);
}

TEST_F(ThreeDScript, WithTheLiveStageADragShowsOnItAndATapOnAHandleChangesNothing)
{
    RecordingStagePlayer live;
    RecordingStagePlayer* player = &live;
    s.View()->SetStagePlayer(player);
    struct Unset {
        TarvelSketchView* view;
        ~Unset() { view->SetStagePlayer(nullptr); }
    } unset{s.View()};
    Use("ThreeDXform");
    s.View()->SetMode(0);
    // A tap on the x arrow: no selection change, no mode change.
    const SPOINT onX{(centre.x + 9 * handle[1].x) / 10, (centre.y + 9 * handle[1].y) / 10};
    s.Run("click " + TdAt(onX));
    EXPECT_EQ(s.View()->GetMode(), 0);
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
    s.Run("down " + TdAt(onX) + "; move " + TdAt(SPOINT{onX.x + 100, onX.y}) + "; move " +
          TdAt(SPOINT{onX.x + 300, onX.y}));
    EXPECT_TRUE(player->IsInDrag());
    s.Run("up " + TdAt(SPOINT{onX.x + 300, onX.y}));
    EXPECT_FALSE(player->IsInDrag());
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{360});
}

// Each drag step hands the live stage the new 3D matrix of every dragged
// clip (the one it shows while in drag mode) and tells the panels that
// follow tool drags, as a 3D change the selection manager lets pass.
TEST_F(ThreeDScript, EachDragStepUpdatesTheLiveStageAndTellsThePanels)
{
    struct TdHeard : orrin::messaging::Listener<const kestopro::messaging::ToolModifyingObjectMessage&> {
        TdHeard() { ListenTo(kestopro::messaging::GetToolModifyingObjectBroadcaster()); }
        void ListenToMessage(const kestopro::messaging::ToolModifyingObjectMessage& m) override
        {
            ++count;
            allIgnored = allIgnored && m.ignore;
        }
        int count = 0;
        bool allIgnored = true;
    } heard;
    auto* second = new CPicSymbol(false);
    s.Frame()->AddChild(second, CPicObj::kLast);
    second->Select(true, true);
    RecordingStagePlayer live;
    s.View()->SetStagePlayer(&live);
    struct Unset {
        TarvelSketchView* view;
        ~Unset() { view->SetStagePlayer(nullptr); }
    } unset{s.View()};
    struct Case {
        const char* tool;
        bool rotate;
    };
    for (const Case& c : {Case{"ThreeDRotate", true}, Case{"ThreeDXform", false}}) {
        SCOPED_TRACE(c.tool);
        live.m_transforms3D.clear();
        live.m_transform3DUpdates = 0;
        heard.count = 0;
        Use(c.tool);
        SPOINT from, mid, to;
        if (c.rotate) {
            from = TdPolar(centre, 1000, 45);
            mid = TdPolar(centre, 1000, 55);
            to = TdPolar(centre, 1000, 75);
        } else {
            from = SPOINT{(centre.x + 9 * handle[1].x) / 10, (centre.y + 9 * handle[1].y) / 10};
            mid = SPOINT{from.x + 100, from.y};
            to = SPOINT{from.x + 300, from.y};
        }
        s.Run("down " + TdAt(from) + "; move " + TdAt(mid) + "; move " + TdAt(to));
        ASSERT_EQ(live.m_transforms3D.size(), 2u);
        EXPECT_GE(live.m_transform3DUpdates, 2 * 2);
        EXPECT_GE(heard.count, 2);
        EXPECT_TRUE(heard.allIgnored);
        // What the live stage shows is what the clips carry.
        for (CPicSymbol* object : {clip, second}) {
            Matrix3D m;
            object->GetAdjustedMatrix3D(&m, true);
            ASSERT_EQ(live.m_transforms3D.count(object), 1u);
            EXPECT_TRUE(live.m_transforms3D[object].nearEqual(m));
            EXPECT_FALSE(m.isIdentity());
        }
        s.Run("up " + TdAt(to));
        EXPECT_EQ(s.UndoTypes().size(), c.rotate ? 1u : 2u) << s.History();
    }
}

} // namespace

namespace {

// The motion interface as a tween would answer it: the clip's keyframe is a
// motion tween that drives the clip, with or without 3D properties; the
// conversions and recalculations asked of it are logged.
class TdTweenMotion : public kestopro::FrameMotion
{
public:
    bool IsMotionObject(CPicFrame* span, bool) override { return span == key; }
    bool HasMotionTargetObject(CPicFrame* span) override { return span == key; }
    CPicObj* GetMotionTargetObject(CPicFrame* span) override { return span == key ? target : nullptr; }
    bool Has3DMotionProperties(CPicFrame* span) override { return span == key && threeD; }
    void ConvertMotionObject2Dto3D(CPicFrame*) override { log += "to3D "; }
    void ConvertMotionObject3Dto2D(CPicFrame*) override { log += "to2D "; }
    void RecalculateMotionObjectFrames(CPicFrame*) override { log += "recalc "; }
    CPicFrame* key = nullptr;
    CPicObj* target = nullptr;
    bool threeD = false;
    std::string log;
};

// A tweened clip: a free rotation makes its two-dimensional tween 3D for
// the drag and back at its end (a cancel too); the turn goes to the tween
// as a change of its angles, in one step that undoes; a 3D tween is not
// converted. An arrow drag moves it and recalculates the tween's frames.
TEST_F(ThreeDScript, TweenedClipsTurnThroughTheirTween)
{
    TdTweenMotion motion;
    motion.key = s.Frame();
    motion.target = clip;
    kestopro::FrameMotion* previous = kestopro::SetFrameMotion(&motion);
    struct Reset {
        kestopro::FrameMotion* previous;
        ~Reset() { kestopro::SetFrameMotion(previous); }
    } reset{previous};
    ASSERT_EQ(MotionTweenOf(clip), s.Frame());
    auto angles = [&] {
        double x = 0, y = 0, z = 0;
        clip->GetThreeDInstance()->Get3DRotationAngle(x, y, z);
        return std::vector<long>{std::lround(x), std::lround(y), std::lround(z)};
    };

    struct Case {
        const char* name;
        bool threeD;
        bool free;      // on the outer circle, else the z ring
        bool cancel;
        const char* log;
    };
    const Case cases[] = {
        {"free, 2D tween", false, true, false, "to3D recalc to2D recalc "},
        {"free, 2D tween, cancelled", false, true, true, "to3D recalc to2D recalc "},
        {"free, 3D tween", true, true, false, ""},
        {"z ring, 2D tween", false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        motion.threeD = c.threeD;
        motion.log.clear();
        s.Doc()->FreeTransactions(0);
        clip->GetThreeDInstance()->Set3DRotationAngle(0, 0, 0);
        Use("ThreeDRotate");
        SPOINT from, to;
        if (c.free) {
            // Just inside the outer circle, dragged right: a turn about y.
            int kind = -1;
            from = SPOINT{centre.x, centre.y};
            for (int r = 100; r < 4000 && kind != 4; r += 10) {
                from = SPOINT{centre.x, centre.y - r};
                SPOINT probe = from;
                s.View()->Hit3DHandle(&probe, &kind, nullptr, false);
            }
            ASSERT_EQ(kind, 4);
            to = SPOINT{from.x + 400, from.y};
        } else {
            from = TdPolar(centre, 1000, 45);
            to = TdPolar(centre, 1000, 75);
        }
        const Matrix3D before = Clip3D();
        s.Run("down " + TdAt(from) + "; move " + TdAt(SPOINT{(from.x + to.x) / 2, (from.y + to.y) / 2}) + "; move " +
              TdAt(to));
        if (c.free && !c.threeD) {
            EXPECT_EQ(motion.log, "to3D recalc ");
        }
        s.Run(c.cancel ? std::string("cancel") : "up " + TdAt(to));
        EXPECT_EQ(motion.log, c.log);
        // The clip's own matrix is the tween's to set; it is back as it was.
        EXPECT_TRUE(Clip3D().nearEqual(before));
        if (c.cancel) {
            EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
            EXPECT_EQ(angles(), (std::vector<long>{0, 0, 0}));
            continue;
        }
        ASSERT_EQ(s.UndoTypes(), std::vector<int>{361}) << s.History();
        const std::vector<long> turned = angles();
        if (c.free) {
            EXPECT_NE(turned[1], 0);
        } else {
            EXPECT_EQ(turned, (std::vector<long>{0, 0, 30}));
        }
        s.Doc()->Undo();
        EXPECT_EQ(angles(), (std::vector<long>{0, 0, 0}));
        s.Doc()->Redo();
        EXPECT_EQ(angles(), turned);
    }

    // The x arrow on a tweened clip: moved, one step, the tween recalculated.
    motion.threeD = false;
    motion.log.clear();
    s.Doc()->FreeTransactions(0);
    Use("ThreeDXform");
    const SPOINT onX{(centre.x + 9 * handle[1].x) / 10, (centre.y + 9 * handle[1].y) / 10};
    s.Run("down " + TdAt(onX) + "; move " + TdAt(SPOINT{onX.x + 100, onX.y}) + "; up " +
          TdAt(SPOINT{onX.x + 300, onX.y}));
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{360}) << s.History();
    EXPECT_EQ(motion.log, "recalc ");
    float x, y, z;
    Clip3D().apply(0, 0, 0, &x, &y, &z);
    EXPECT_NEAR(x, 300, 2);
}

} // namespace

namespace {

// In local mode the others turn about the main clip's own axes, unless the
// main clip is tweened: then about the stage's (its own matrix is not where
// the tween shows it).
TEST_F(ThreeDScript, InLocalModeATweenedMainClipLendsTheOthersNoAxes)
{
    auto* second = new CPicSymbol(false);
    s.Frame()->AddChild(second, CPicObj::kLast);
    second->Select(true, true);
    Matrix3D tilted;
    tilted.rotateAxis(0, float(60 * 3.14159265358979 / 180));
    clip->SetMatrix3D(tilted, false);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    const bool wasGlobal = tools->useGlobal3DTransform;
    tools->useGlobal3DTransform = false;
    TdTweenMotion motion;
    motion.key = s.Frame();
    kestopro::FrameMotion* previous = kestopro::SetFrameMotion(&motion);
    struct Reset {
        kestopro::FrameMotion* previous;
        CKestoToolManager* tools;
        bool wasGlobal;
        ~Reset()
        {
            kestopro::SetFrameMotion(previous);
            tools->useGlobal3DTransform = wasGlobal;
        }
    } reset{previous, tools, wasGlobal};
    for (bool tweened : {false, true}) {
        SCOPED_TRACE(tweened ? "tweened" : "not tweened");
        motion.target = tweened ? clip : nullptr;
        second->SetMatrix3D(Matrix3D(), false);
        clip->SetMatrix3D(tilted, false);
        SPOINT3D c;
        clip->GetThreeDInstance()->GetCenter3D(c, false);
        const SPOINT at{c.x, c.y};
        ObjectThreeDRotate former(s.View(), TdPolar(at, 1000, 0), clip, 3);
        former.DragUpdate(TdPolar(at, 1000, 30), false, false, false);
        former.DragFinished(false, false, false);
        Matrix3D m;
        second->GetMatrix3D(&m);
        EXPECT_FALSE(m.isIdentity());
        // About the stage's z the second clip stays in the stage's plane.
        const bool flat = std::fabs(m.m[2]) < 1e-3 && std::fabs(m.m[6]) < 1e-3;
        EXPECT_EQ(flat, tweened);
    }
}

} // namespace

namespace {

// A clip shown through its cached bitmap shows itself while it is turned or
// moved, from the first step that changes it, and its bitmap is rebuilt at
// the release or the cancel; a drag that changes nothing leaves it alone.
TEST_F(ThreeDScript, CachedBitmapsAreOffWhileTheDragChangesTheClip)
{
    ASSERT_TRUE(clip->SetBitmapMode(2));
    ASSERT_TRUE(clip->IsBitmapObjectEnabled());
    struct Case {
        const char* name;
        bool change;
        const char* end;
    };
    for (const Case& c : {Case{"released", true, "up"}, Case{"cancelled", true, "cancel"},
                          Case{"unchanged", false, "up"}}) {
        SCOPED_TRACE(c.name);
        Use("ThreeDRotate");
        const SPOINT from = TdPolar(centre, 1000, 45);
        const SPOINT to = c.change ? TdPolar(centre, 1000, 75) : from;
        s.Run("down " + TdAt(from) + "; move " + TdAt(TdPolar(centre, 1000, c.change ? 50 : 45)) + "; move " +
              TdAt(to));
        EXPECT_EQ(clip->IsBitmapObjectEnabled(), !c.change);
        s.Run(std::string(c.end) + (std::string(c.end) == "up" ? " " + TdAt(to) : std::string()));
        EXPECT_TRUE(clip->IsBitmapObjectEnabled());
    }
}

// A clip on a real 3D motion tween, at an in-between frame: the drag shows
// the tween's matrix there turned (on the clip and in the frame's record);
// a cancel puts both back, and a finished turn goes into the tween. The
// drag is made round the rings, which stand where the in-between carries the
// transformation point, and its angle is measured about that same point:
// one row's tween does not move (the rings stand at the keyframe's place),
// the others move the clip along x, near and far.
struct TweenMove {
    const char* name;
    double endX;        // the tween's x at its last frame
    int32_t minOffset;  // the rings' centre at the in-between off the keyframe's, at least (twips)
};

class ThreeDScriptOnTween : public ThreeDScript, public ::testing::WithParamInterface<TweenMove> {};

TEST_P(ThreeDScriptOnTween, AClipOnA3DTweenPreviewsTheTurnAtTheTweensFrame)
{
    RecordingStagePlayer player;
    s.Doc()->SetStagePlayer(&player);
    struct Reset {
        CSketchDoc* doc;
        ~Reset() { doc->SetStagePlayer(nullptr); }
    } reset{s.Doc()};
    s.Doc()->SetASVersionCache(3);
    clip->SetBehavior(2);
    CPicFrame* key = s.Frame();
    key->SetDuration(10);
    int last = 0;
    CFrameSelection selection;
    ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, selection));
    key->ConvertMotionObject2Dto3D(false);
    ASSERT_TRUE(key->Has3DMotionProperties());
    key->GetAnimationCore()->SetPosition(key->MotionTimeOfFrame(9), GetParam().endX, 0, 0);
    key->RecalculateMotionObjectFrames(true);
    clip->Select(true, true);
    Use("ThreeDRotate");
    const SPOINT atKey = centre;
    key->Layer()->Page()->SetCurrentFrame(5);
    clip->Select(true, true);
    s.Doc()->FreeTransactions(0);
    Use("ThreeDRotate");
    const int64_t dx = centre.x - atKey.x, dy = centre.y - atKey.y;
    const double offset = std::sqrt(double(dx * dx + dy * dy));
    EXPECT_GE(offset, GetParam().minOffset);
    if (GetParam().minOffset == 0) {
        EXPECT_LT(offset, 2);
    }
    const Matrix3D record = key->GetBetweenInfo(5, 0)->m_matrix3D;
    const Matrix3D own = Clip3D();

    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        Use("ThreeDRotate");
        const SPOINT from = TdPolar(centre, 1000, 45), to = TdPolar(centre, 1000, 75);
        s.Run("down " + TdAt(from) + "; move " + TdAt(TdPolar(centre, 1000, 50)) + "; move " + TdAt(to));
        const Matrix3D preview = key->GetBetweenInfo(5, 0)->m_matrix3D;
        EXPECT_FALSE(preview.nearEqual(record));
        EXPECT_TRUE(Clip3D().nearEqual(preview));
        // Turned about z, at the tween's place.
        EXPECT_NEAR(std::acos(preview.m[0]) * 180 / 3.14159265358979, 30, 0.5);
        s.Run(cancel ? std::string("cancel") : "up " + TdAt(to));
        if (cancel) {
            EXPECT_TRUE(key->GetBetweenInfo(5, 0)->m_matrix3D.nearEqual(record));
            EXPECT_TRUE(Clip3D().nearEqual(own));
            continue;
        }
        double rx = 0, ry = 0, rz = 0;
        key->GetAnimationCore()->Get3DRotation(key->MotionTimeOfFrame(5), rx, ry, rz);
        EXPECT_NEAR(std::fabs(rz), 30, 0.5);
    }

    // A move along x previews the tween's matrix moved, and then goes into
    // the tween as a position keyframe.
    const Matrix3D turned = key->GetBetweenInfo(5, 0)->m_matrix3D;
    double x0 = 0, y0 = 0, z0 = 0;
    key->GetAnimationCore()->Get3DPosition(key->MotionTimeOfFrame(5), x0, y0, z0);
    Use("ThreeDXform");
    const SPOINT onX{(centre.x + 9 * handle[1].x) / 10, (centre.y + 9 * handle[1].y) / 10};
    s.Run("down " + TdAt(onX) + "; move " + TdAt(SPOINT{onX.x + 100, onX.y}) + "; move " +
          TdAt(SPOINT{onX.x + 300, onX.y}));
    const Matrix3D moved = key->GetBetweenInfo(5, 0)->m_matrix3D;
    EXPECT_TRUE(moved.EqualNonTranslational(turned));
    EXPECT_GT(moved.m[12], turned.m[12] + 100);
    EXPECT_TRUE(Clip3D().nearEqual(moved));
    s.Run("up " + TdAt(SPOINT{onX.x + 300, onX.y}));
    double x1 = 0, y1 = 0, z1 = 0;
    key->GetAnimationCore()->Get3DPosition(key->MotionTimeOfFrame(5), x1, y1, z1);
    EXPECT_GT(x1, x0 + 5);
}

INSTANTIATE_TEST_SUITE_P(Moves, ThreeDScriptOnTween,
                         ::testing::Values(TweenMove{"InPlace", 0, 0}, TweenMove{"Near", 90, 900},
                                           TweenMove{"Far", 900, 9000}),
                         [](const ::testing::TestParamInfo<TweenMove>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// On a live stage every step of an arrow drag that moves the clip runs one
// player step after the new matrices are handed over; a target of a flat
// (2D) motion tween steps under the global axes flag, which is back as it
// was afterwards.
TEST_F(ThreeDScript, EachMovingArrowStepRunsOnePlayerStepAFlatTweensUnderTheGlobalFlag)
{
    RecordingStagePlayer live;
    s.View()->SetStagePlayer(&live);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    const bool wasGlobal = tools->useGlobal3DTransform;
    TdTweenMotion motion;
    motion.key = s.Frame();
    kestopro::FrameMotion* previous = kestopro::SetFrameMotion(&motion);
    struct Reset {
        TarvelSketchView* view;
        kestopro::FrameMotion* previous;
        CKestoToolManager* tools;
        bool wasGlobal;
        ~Reset()
        {
            view->SetStagePlayer(nullptr);
            kestopro::SetFrameMotion(previous);
            tools->useGlobal3DTransform = wasGlobal;
        }
    } reset{s.View(), previous, tools, wasGlobal};
    std::vector<bool> flagAtStep;
    live.m_onPlayStep = [&] { flagAtStep.push_back(tools->useGlobal3DTransform); };

    struct Case {
        const char* name;
        bool tweened;
        bool threeD;
        bool global;
        bool flagExpected;
    };
    const Case cases[] = {
        {"not tweened, local", false, false, false, false},
        {"flat tween, local", true, false, false, true},
        {"3D tween, local", true, true, false, false},
        {"flat tween, global", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        motion.target = c.tweened ? clip : nullptr;
        motion.threeD = c.threeD;
        tools->useGlobal3DTransform = c.global;
        flagAtStep.clear();
        live.m_qxpPlaySteps = 0;
        s.Doc()->FreeTransactions(0);
        Use("ThreeDXform");
        const SPOINT onX{(centre.x + 9 * handle[1].x) / 10, (centre.y + 9 * handle[1].y) / 10};
        // The second move is across the arrow, which moves nothing: no step.
        s.Run("down " + TdAt(onX) + "; move " + TdAt(SPOINT{onX.x + 100, onX.y}) + "; move " +
              TdAt(SPOINT{onX.x, onX.y + 200}) + "; move " + TdAt(SPOINT{onX.x + 300, onX.y}));
        EXPECT_EQ(flagAtStep, (std::vector<bool>{c.flagExpected, c.flagExpected}));
        s.Run("up " + TdAt(SPOINT{onX.x + 300, onX.y}));
        EXPECT_EQ(live.m_qxpPlaySteps, 2);
        EXPECT_EQ(tools->useGlobal3DTransform, c.global);
        EXPECT_EQ(s.UndoTypes(), std::vector<int>{360}) << s.History();
    }
}

} // namespace

namespace {

// A clip on a real 3D motion tween, seen at its in-between frame 5: the
// tween moves it along x to `endX` at its last frame and has turned it
// `turnY` degrees about y by frame 5.
class ThreeDScriptAtInBetween : public ThreeDScript
{
protected:
    void SetUp() override
    {
        ThreeDScript::SetUp();
        s.Doc()->SetStagePlayer(&player);
        tools = CKestoToolManager::GetInstance();
        wasGlobal = tools->useGlobal3DTransform;
    }
    void TearDown() override
    {
        tools->useGlobal3DTransform = wasGlobal;
        s.Doc()->SetStagePlayer(nullptr);
    }
    void TweenTo(double endX, double turnY, bool threeD = true, double skewX = 0)
    {
        s.Doc()->SetASVersionCache(3);
        clip->SetBehavior(2);
        key = s.Frame();
        key->SetDuration(10);
        int last = 0;
        CFrameSelection selection;
        ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, selection));
        if (threeD) {
            key->ConvertMotionObject2Dto3D(false);
        }
        ASSERT_EQ(key->Has3DMotionProperties(), threeD);
        key->GetAnimationCore()->SetPosition(key->MotionTimeOfFrame(9), endX, 0, 0);
        if (turnY != 0 && threeD) {
            ASSERT_TRUE(key->GetAnimationCore()->SetRotationY(key->MotionTimeOfFrame(5), turnY));
        } else if (turnY != 0) {
            ASSERT_TRUE(key->GetAnimationCore()->SetRotationZ(key->MotionTimeOfFrame(5), turnY));
        }
        if (skewX != 0) {
            ASSERT_TRUE(key->GetAnimationCore()->SetSkewX(key->MotionTimeOfFrame(5), skewX));
        }
        key->RecalculateMotionObjectFrames(true);
        key->Layer()->Page()->SetCurrentFrame(5);
        clip->Select(true, true);
        s.Doc()->FreeTransactions(0);
    }
    Matrix3D AtFive() const { return key->GetBetweenInfo(5, 0)->m_matrix3D; }
    // The point the 3D Rotation tool's rings stand round (the first of their
    // 17 points).
    SPOINT RingsCentre()
    {
        SPOINT pts[19];
        EXPECT_EQ(s.View()->Get3DRotationPts(clip->GetThreeDInstance(), pts, nullptr), 17);
        return pts[0];
    }
    RecordingStagePlayer player;
    CKestoToolManager* tools = nullptr;
    bool wasGlobal = true;
    CPicFrame* key = nullptr;
};

// The turn on the stage, in degrees, that takes the clip's x axis placed
// by `before` to its direction placed by `after` (the stage's y pointing
// down, as the pointer's angles are measured).
double TurnOnStage(const Matrix3D& before, const Matrix3D& after)
{
    auto direction = [](const Matrix3D& m) {
        float x0, y0, z0, x1, y1, z1;
        m.apply(0, 0, 0, &x0, &y0, &z0);
        m.apply(1000, 0, 0, &x1, &y1, &z1);
        return std::atan2(double(y1 - y0), double(x1 - x0)) * 180 / 3.14159265358979;
    };
    double turn = direction(after) - direction(before);
    while (turn > 180)
        turn -= 360;
    while (turn <= -180)
        turn += 360;
    return turn;
}

struct RingFacing {
    const char* name;
    bool tweened;
    double keyTurnY;    // about y, at the keyframe (on the clip itself when not tweened)
    double turnY;       // about y, at the tween's in-between
    bool global;
};

class ThreeDScriptRingFacing : public ThreeDScriptAtInBetween, public ::testing::WithParamInterface<RingFacing> {};

// A z ring drag that turns the pointer 30 degrees about the rings' centre
// turns the clip 30 degrees the same way on the stage, in the preview and
// once it is one step, in either mode and whichever way the clip faces. A
// clip of its own, turned to face away, turns about its own z axis (which
// then points away): the angle is reversed for it. A tween takes the turn
// about the stage's axes (and the others of the selection turn so too),
// whichever way its keyframe or its in-between faces.
TEST_P(ThreeDScriptRingFacing, AZRingDragTurnsTheClipOnTheStageAsThePointerTurns)
{
    const RingFacing& row = GetParam();
    if (row.tweened) {
        ASSERT_NO_FATAL_FAILURE(TweenTo(90, row.turnY));
        if (row.keyTurnY != 0) {
            ASSERT_TRUE(key->GetAnimationCore()->SetRotationY(key->MotionTimeOfFrame(0), row.keyTurnY));
            key->RecalculateMotionObjectFrames(true);
        }
    } else {
        Matrix3D turned;
        turned.rotateAxis(1, float(row.keyTurnY * 3.14159265358979 / 180));
        clip->SetMatrix3D(turned, false);
    }
    tools->useGlobal3DTransform = row.global;
    auto shown = [&] { return row.tweened ? AtFive() : Clip3D(); };
    const Matrix3D before = shown();
    Use("ThreeDRotate");
    const SPOINT from = TdPolar(centre, 1000, 45), to = TdPolar(centre, 1000, 75);
    s.Run("down " + TdAt(from) + "; move " + TdAt(TdPolar(centre, 1000, 50)) + "; move " + TdAt(to));
    EXPECT_NEAR(TurnOnStage(before, shown()), 30, 1) << "the preview";
    s.Run("up " + TdAt(to));
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{361}) << s.History();
    EXPECT_NEAR(TurnOnStage(before, shown()), 30, 1) << "the step";
}

INSTANTIATE_TEST_SUITE_P(
    Facing, ThreeDScriptRingFacing,
    ::testing::Values(RingFacing{"OwnFacingLocal", false, 0, 0, false},
                      RingFacing{"OwnTurnedAwayLocal", false, 180, 0, false},
                      RingFacing{"OwnTurnedAwayGlobal", false, 180, 0, true},
                      RingFacing{"TweenFacingLocal", true, 0, 0, false},
                      RingFacing{"TweenTurnedAwayAtTheInBetweenLocal", true, 0, 180, false},
                      RingFacing{"TweenTurnedAwayFromTheKeyframeLocal", true, 180, 180, false},
                      RingFacing{"TweenTurnedAwayFromTheKeyframeGlobal", true, 180, 180, true}),
    [](const ::testing::TestParamInfo<RingFacing>& info) { return std::string(info.param.name); });

struct CentreAtInBetween {
    const char* name;
    double endX, turnY;
};

class ThreeDScriptCentreAtInBetween : public ThreeDScriptAtInBetween,
                                      public ::testing::WithParamInterface<CentreAtInBetween> {};

// A drag of the centre point at an in-between moves the point the rings
// stand round with the pointer, during the drag and once it is one step;
// the undo puts it back.
TEST_P(ThreeDScriptCentreAtInBetween, TheCentrePointFollowsThePointerWhereTheInBetweenShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(TweenTo(GetParam().endX, GetParam().turnY));
    Use("ThreeDRotate");
    const SPOINT start = centre;
    const SPOINT to{start.x + 300, start.y + 200};
    auto near = [](SPOINT a, SPOINT b) { return std::abs(a.x - b.x) <= 2 && std::abs(a.y - b.y) <= 2; };
    s.Run("down " + TdAt(start) + " alt; move " + TdAt(SPOINT{start.x + 100, start.y}) + " alt; move " + TdAt(to) +
          " alt");
    EXPECT_TRUE(near(RingsCentre(), to)) << TdAt(RingsCentre()) << " during the drag, for " << TdAt(to);
    s.Run("up " + TdAt(to) + " alt");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{359}) << s.History();
    EXPECT_TRUE(near(RingsCentre(), to)) << TdAt(RingsCentre()) << " after it, for " << TdAt(to);
    s.Doc()->Undo();
    EXPECT_TRUE(near(RingsCentre(), start)) << TdAt(RingsCentre()) << " undone, for " << TdAt(start);
}

INSTANTIATE_TEST_SUITE_P(Tweens, ThreeDScriptCentreAtInBetween,
                         ::testing::Values(CentreAtInBetween{"Moved", 90, 0}, CentreAtInBetween{"Turned", 0, 60},
                                           CentreAtInBetween{"MovedAndTurned", 900, 60}),
                         [](const ::testing::TestParamInfo<CentreAtInBetween>& info) {
                             return std::string(info.param.name);
                         });

struct CentreMoveOnTween {
    const char* name;
    double endX, turn;
    bool threeD;   // else a flat tween, turned about z
    double skewX;  // at frame 5
};

class ThreeDScriptCentreMoveOnTween : public ThreeDScriptAtInBetween,
                                      public ::testing::WithParamInterface<CentreMoveOnTween> {};

// A centre move at an in-between, dragged or by the double click, leaves
// the clip where the in-between shows it, also once the tween's frames are
// worked out again; the rings stand where the author dropped the point. The
// undo puts the point back and leaves the clip in place; the redo moves the
// point again, and the clip still stays.
TEST_P(ThreeDScriptCentreMoveOnTween, ACentreMoveLeavesTheClipWhereTheInBetweenShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(TweenTo(GetParam().endX, GetParam().turn, GetParam().threeD, GetParam().skewX));
    Use("ThreeDRotate");
    const SPOINT start = centre;
    const SPOINT to{start.x + 300, start.y + 200};
    // Points of the clip's own space, placed at each frame of the tween
    // (by the clip's own matrix at the keyframe).
    using Frames = std::vector<std::vector<float>>;
    auto frames = [&] {
        Frames out;
        for (unsigned u = 0; u < 10; ++u) {
            const CBetweenInfo* record = u > 0 ? key->GetBetweenInfo(u, 0) : nullptr;
            MATRIX placed;
            clip->GetMatrix(&placed);
            if (record)
                MatrixConcat(&placed, &record->m_matrix, &placed);
            Matrix3D m(placed);
            if (GetParam().threeD)
                Matrix3D::mulInPlace(m, m, record ? record->m_matrix3D : Clip3D());
            std::vector<float>& at = out.emplace_back();
            for (const SPOINT p : {SPOINT{0, 0}, SPOINT{2000, 0}, SPOINT{0, 1000}, SPOINT{2000, 1000}}) {
                float x, y, z;
                m.apply(float(p.x), float(p.y), 0, &x, &y, &z);
                at.insert(at.end(), {x, y, z});
            }
        }
        return out;
    };
    auto moved = [](const std::vector<float>& a, const std::vector<float>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i] - b[i]) > 2)
                return true;
        return false;
    };
    // The frames whose placement differs from `then`, those that stood
    // otherwise than the tween works them out again, and frame 5 if the
    // clip left its place there.
    auto check = [&](const Frames& original, bool wholeTweenBack) {
        const Frames standing = frames();
        key->RecalculateMotionObjectFrames(true);
        const Frames again = frames();
        std::string faults;
        for (unsigned u = 0; u < 10; ++u) {
            if (moved(standing[u], again[u]))
                faults += " stale at " + std::to_string(u) + ";";
            if ((wholeTweenBack || u == 5) && moved(original[u], again[u]))
                faults += " moved at " + std::to_string(u) + ";";
        }
        return faults;
    };
    // A 3D tween's rings stand where the point was dropped at the in-between.
    // A flat tween turns about the 2D transformation point, which goes with
    // the 3D centre.
    auto ringsAt = [&](SPOINT p, const char* when) {
        if (GetParam().threeD) {
            const SPOINT at = RingsCentre();
            EXPECT_TRUE(std::abs(at.x - p.x) <= 2 && std::abs(at.y - p.y) <= 2) << TdAt(at) << " " << when << ", for "
                                                                                 << TdAt(p);
        } else {
            SPOINT3D c;
            clip->GetThreeDInstance()->GetCenter3D(c, false);
            EXPECT_EQ(TdAt(clip->GetStoredCenter()), TdAt(SPOINT{c.x, c.y})) << when;
        }
    };
    const Frames placed = frames();
    s.Run("down " + TdAt(start) + " alt; move " + TdAt(SPOINT{start.x + 100, start.y}) + " alt; move " + TdAt(to) +
          " alt; up " + TdAt(to) + " alt");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{359}) << s.History();
    ringsAt(to, "after the drag");
    EXPECT_EQ(check(placed, false), "") << "after the drag";
    s.Doc()->Undo();
    ringsAt(start, "undone");
    EXPECT_EQ(check(placed, true), "") << "undone";
    s.Doc()->Redo();
    ringsAt(to, "redone");
    EXPECT_EQ(check(placed, false), "") << "redone";
    Use("ThreeDRotate");
    s.Run("dbl " + TdAt(RingsCentre()));
    ASSERT_EQ(s.UndoTypes(), (std::vector<int>{359, 359})) << s.History();
    EXPECT_EQ(check(placed, false), "") << "after the double click";
}

INSTANTIATE_TEST_SUITE_P(Tweens, ThreeDScriptCentreMoveOnTween,
                         ::testing::Values(CentreMoveOnTween{"Moved", 90, 0, true, 0},
                                           CentreMoveOnTween{"Turned", 0, 60, true, 0},
                                           CentreMoveOnTween{"MovedAndTurned", 900, 60, true, 0},
                                           CentreMoveOnTween{"TurnedAndSkewed", 0, 60, true, 20},
                                           CentreMoveOnTween{"FlatMovedAndTurned", 900, 60, false, 0},
                                           CentreMoveOnTween{"FlatSkewed", 900, 0, false, 20}),
                         [](const ::testing::TestParamInfo<CentreMoveOnTween>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// A clip of a classic tween, even one placed in 3D, is no 3D object for the
// tools: it is not the view's current 3D object, has no handles to hit, and
// a drag where a ring would be turns nothing and records nothing; the same
// clip on a frame without a tween takes the drag.
TEST_F(ThreeDScript, AClassicTweensClipPlacedIn3DHasNoHandlesAndTakesNoTurn)
{
    struct Case {
        const char* name;
        int keyMode;
        bool handles;
    };
    const Case cases[] = {{"no tween", CPicFrame::kStatic, true}, {"classic tween", CPicFrame::kClassicTween, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage t;
        t.Run("snap off");
        auto* placed = new CPicSymbol(false);
        t.Frame()->AddChild(placed, CPicObj::kLast);
        Matrix3D tilted;
        tilted.rotateAxis(1, float(30 * 3.14159265358979 / 180));
        placed->SetMatrix3D(tilted, false);
        t.Frame()->SetKeyMode(c.keyMode);
        ASSERT_EQ(t.Frame()->GetSpanType(), c.keyMode);
        placed->Select(true, true);
        t.Doc()->FreeTransactions(0);
        t.Run("tool ThreeDRotate");
        EXPECT_EQ(t.View()->GetSelected3DObj(), c.handles ? placed : nullptr);
        SPOINT3D c3;
        placed->GetThreeDInstance()->GetCenter3D(c3, false);
        const SPOINT at{c3.x, c3.y};
        int kind = -1;
        SPOINT probe = at;
        EXPECT_EQ(t.View()->Hit3DHandle(&probe, &kind, nullptr, false) != nullptr, c.handles);
        const SPOINT from = TdPolar(at, 1000, 45), to = TdPolar(at, 1000, 75);
        t.Run("down " + TdAt(from) + "; move " + TdAt(TdPolar(at, 1000, 50)) + "; move " + TdAt(to) + "; up " +
              TdAt(to));
        Matrix3D m;
        placed->GetMatrix3D(&m);
        EXPECT_EQ(m.nearEqual(tilted), !c.handles);
        EXPECT_EQ(t.UndoTypes(), c.handles ? std::vector<int>{361} : std::vector<int>{}) << t.History();
    }
}

} // namespace

namespace {

// With a clip of its own selected beside the tweened one, a z ring drag at
// the tween's in-between turns the other clip about the point the rings
// stand round there: that point keeps its place under the other clip's new
// placement, as the turn keeps it for the tweened clip.
TEST_F(ThreeDScriptAtInBetween, AnotherSelectedClipTurnsAboutTheRingsCentreAtTheInBetween)
{
    auto* other = new CPicSymbol(false);
    s.Frame()->AddChild(other, CPicObj::kLast);
    ASSERT_NO_FATAL_FAILURE(TweenTo(900, 0));
    other->Select(true, false);
    clip->Select(true, false);
    Use("ThreeDRotate");
    s.View()->SetSelected3DObj(clip);
    ASSERT_EQ(s.View()->GetSelected3DObj(), clip);
    const SPOINT from = TdPolar(centre, 1000, 45), to = TdPolar(centre, 1000, 75);
    s.Run("down " + TdAt(from) + "; move " + TdAt(TdPolar(centre, 1000, 50)) + "; move " + TdAt(to) + "; up " +
          TdAt(to));
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{361}) << s.History();
    Matrix3D m;
    other->GetMatrix3D(&m);
    EXPECT_NEAR(std::acos(m.m[0]) * 180 / 3.14159265358979, 30, 0.5) << "turned";
    float x, y, z;
    m.apply(float(centre.x), float(centre.y), 0, &x, &y, &z);
    EXPECT_NEAR(x, centre.x, 2) << "about the rings' centre";
    EXPECT_NEAR(y, centre.y, 2) << "about the rings' centre";
}

} // namespace
