// The pen and the subselection tool on a motion tween's path, driven
// through the stage node on a real tween: the pen draws nothing into a
// tween span (the caution says why), the delete and convert anchor tools
// edit the path and the motion follows in one step, and the subselection
// moves a path anchor with the curve on its other side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "DrawingTools/BezierSelectTool.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Utility/MasterHandlers.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

// The cautions shown while it lives.
struct MpAlerts : kestoprocore::alerts::AlertHandler {
    std::vector<std::u16string> shown;
    // Installing returns the handler that was in place, and the destructor puts it back. Two of
    // these alive at once must therefore end in the reverse order of their making.
    kestoprocore::alerts::AlertHandler* previous = kestoprocore::alerts::InstallMasterAlertHandler(this);
    ~MpAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        // The text is kept and 0 is returned at once, so a script runs on without waiting for an
        // answer.
        shown.push_back(text);
        return 0;
    }
};

// A symbol instance made a motion tween of 20 frames that moves 2000 twips
// right by frame 9 and then 2000 down by frame 19; the playhead at frame 5.
class PenMotionPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With snapping on, a press could land elsewhere than the twips a script names, and the
        // exact coordinates below would not hold.
        s.Run("snap off");
        auto* drawing = new CPicShape(false);
        s.Frame()->AddChild(drawing);
        // The square spans 0 to 400 both ways, so its centre is 200,200. That is where the motion
        // path starts in the tests.
        picshapetest::AddFilledRect(drawing, SRECT{0, 400, 0, 400}, 0xffff0000u);
        drawing->SetObjectBits(CPicShape::kDrawingObject);
        drawing->Select(true, true);
        CString name;
        ASSERT_NE(s.View()->DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr), nullptr);
        // The frame and the instance are fetched after the conversion, because the conversion
        // replaces the drawing with an instance of the new symbol.
        key = s.Frame();
        key->SetDuration(20);
        instance = key->GetFirstChild();
        ASSERT_NE(instance, nullptr);
        int last = 0;
        CFrameSelection grown;
        ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, grown));
        // A layer holding a motion tween is a tween layer (as the stage's
        // Create Motion Tween leaves it).
        key->Layer()->SetAnimationType(1);
        // Each move is a step from where the instance stands at that frame, not a position. The
        // path's anchors become 200,200, then 2200,200, then 2200,2200, which makes two straight
        // curves with a corner at frame 9.
        MoveAt(9, 2000, 0);
        MoveAt(19, 0, 2000);
        s.View()->SetActiveFrame(5);
        s.View()->SelectAll(false, false, true, nullptr, false);
        // Drops the undo steps of the setup, so that the undo list a test reads holds only what
        // its own script did.
        s.Doc()->FreeTransactions(0);
        path = key->GetMotionPathShape();
        ASSERT_NE(path, nullptr);
    }
    void TearDown() override
    {
        // The pen belongs to the tool manager's single instance and outlives the fixture. A path
        // left in progress would otherwise carry over into the next test.
        if (CBezierPenTool* pen = CKestoToolManager::GetInstance()->Pen())
            pen->EndPath();
        s.Run("tool arrow");
    }
    void MoveAt(int frame, SCOORD dx, SCOORD dy)
    {
        // The playhead has to be on the frame before the transform, since the tween records the
        // new position at the current frame.
        s.View()->SetActiveFrame(frame);
        MATRIX move{fixed1, 0, 0, fixed1, dx, dy};
        TransactionBlock block(s.View()->GetPage());
        block.BeginTransaction(256, TransactionDescriptor(1));
        key->GetFirstChild()->Transform(&move);
        block.EndTransaction();
    }
    CBezierCurveList* List() { return path ? path->shape.bezierList : nullptr; }

    ToolScriptStage s;
    // These three pointers are borrowed from the stage's document. The fixture never deletes them,
    // and they are of no use once the stage is gone.
    CPicFrame* key = nullptr;
    CPicObj* instance = nullptr;
    CMotionPathShape* path = nullptr;
};

// The motion's path point `index` (relative to the target): anchor, then the handles
// before and after it, twips.
struct MpPoint {
    SPOINT anchor, previous, next;
};

MpPoint MpMotionPoint(CPicFrame* key, unsigned index)
{
    // The point stays all zero when the frame has no motion or the motion refuses the index. Tests
    // look at differences between its members, because the coordinates are relative to the target
    // and not to the stage.
    MpPoint out{};
    KestoMotion::CKestoAnimationCore* motion = key->GetAnimationCore();
    double px = 0, py = 0, ax = 0, ay = 0, nx = 0, ny = 0;
    if (!motion || !motion->Get2DBezierPointData(index, px, py, ax, ay, nx, ny))
        return out;
    // The motion keeps pixels as doubles and the tests work in whole twips, 20 to a pixel, so 20.0
    // becomes 400. lround rounds to the nearest twip, where a plain cast would cut 399.99 down to
    // 399.
    const auto tw = [](double v) { return static_cast<SCOORD>(std::lround(v * 20)); };
    out.anchor = SPOINT{tw(ax), tw(ay)};
    out.previous = SPOINT{tw(px), tw(py)};
    out.next = SPOINT{tw(nx), tw(ny)};
    return out;
}

unsigned MpMotionPoints(CPicFrame* key)
{
    KestoMotion::CKestoAnimationCore* motion = key->GetAnimationCore();
    // A path of n joined curves has n + 1 points: the two curves made in SetUp give 3, and one
    // curve gives 2. A frame without a motion counts as 0.
    return motion ? motion->GetTotalPathBezierPoints() : 0;
}

TEST_F(PenMotionPath, ThePenAndTheAddAnchorToolPutNoPointOnATweenSpan)
{
    const std::string curves = tooltest::CurveListText(List());
    const CString xml = key->GetMotionObjectXML();
    // 1200,200 is the middle of the first curve, which runs from 200,200 to 2200,200, and
    // 2200,2200 is the path's last anchor. 1200,1200 lies well off both curves.
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        {"pen on empty stage", "tool pen; click 1200,1200tw"},
        {"pen on the path", "tool pen; click 1200,200tw"},
        {"pen at the path's end", "tool pen; down 2200,2200tw; move 2400,2400tw; up 2600,2600tw"},
        {"add anchor on the path", "tool penplus; click 1200,200tw"},
        {"convert with Option", "tool penmodify; click 1200,200tw alt"},
    };
    // The cases share one stage and nothing is undone between them. This works because each must
    // leave the curves, the motion and the undo list as it found them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MpAlerts alerts;
        s.Run(c.script);
        // A new handler for each case makes this the count for one script. The case that presses,
        // drags and releases must also raise one caution, not one for each event.
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_NE(alerts.shown[0].find(u"is a tween span, which does not support drawing."), std::u16string::npos)
            << CString(alerts.shown[0].c_str()).ToUtf8() << " tween layer " << key->Layer()->IsTweenLayer();
        EXPECT_EQ(tooltest::CurveListText(List()), curves);
        EXPECT_EQ(key->GetMotionObjectXML(), xml);
        EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
    }
    // The cursors over the path: the add anchor tool says it would start a
    // path, not add a point; the pen offers no point on a segment and does
    // not continue from the path's start.
    struct Hover {
        const char* script;
        uint32_t cursor;
    } hovers[] = {
        {"tool penplus; move 1200,200tw", CBezierPenTool::kCurPenNew},
        {"tool pen; move 1200,200tw", CBezierPenTool::kCurPen},
        {"tool pen; move 2200,2200tw", CBezierPenTool::kCurPenContinue},
        {"tool pen; move 200,200tw", CBezierPenTool::kCurPenSubstract},
    };
    for (const Hover& h : hovers) {
        SCOPED_TRACE(h.script);
        // These scripts only move the pointer. No press is made, so no handler is needed to catch
        // a caution.
        s.Run(h.script);
        EXPECT_EQ(s.Cursor(), h.cursor);
    }
}

TEST_F(PenMotionPath, DeletingAPathAnchorRefitsTheMotionInOnePenStep)
{
    const CString xml = key->GetMotionObjectXML();
    ASSERT_EQ(MpMotionPoints(key), 3u);
    // Taken before the edit, to show later that removing the middle anchor leaves the tween's end
    // position where it was.
    const SPOINT end = key->GetFramePositionMarker(19);
    // The start of the path stays.
    s.Run("tool penminus; click 200,200tw");
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
    EXPECT_EQ(List()->GetNumCurves(), 2);

    // No tool is named because the delete anchor tool is still active from the script before.
    // 2200,200 is the corner shared by the two curves.
    s.Run("click 2200,200tw");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{CBezierPenTool::kEditPen}) << s.History();
    EXPECT_EQ(tooltest::CurveListText(List()), "200,200 200,200 2200,2200 2200,2200 sel\n");
    EXPECT_EQ(MpMotionPoints(key), 2u);
    // Halfway in time is halfway along the one straight line left.
    key->CalcMotionObjectBetween(0, -1);
    const SPOINT atEnd = key->GetFramePositionMarker(19);
    EXPECT_NEAR(atEnd.x, end.x, 2);
    EXPECT_NEAR(atEnd.y, end.y, 2);
    const SPOINT middle = key->GetFramePositionMarker(9);
    // The x and y offsets from the start are compared with each other, not with a fixed distance.
    // Any place on the diagonal from 200,200 to 2200,2200 passes, so frame 9 need not be exactly
    // half way: at an even speed it would be 9/19 of 2000, about 947 each way.
    EXPECT_NEAR(middle.x - key->GetFramePositionMarker(0).x, middle.y - key->GetFramePositionMarker(0).y, 20);

    s.Doc()->Undo();
    EXPECT_EQ(key->GetMotionObjectXML(), xml);
    EXPECT_EQ(MpMotionPoints(key), 3u);
    // The path is asked from the frame again here, so the check sees the one the frame holds after
    // the undo.
    EXPECT_EQ(key->GetMotionPathShape()->shape.bezierList->GetNumCurves(), 2);
    s.Doc()->Redo();
    EXPECT_EQ(MpMotionPoints(key), 2u);
    for (bool package : {false, true}) {
        SCOPED_TRACE(package ? "package" : "single file");
        // Saved in the redone state, with the anchor deleted. What is read back must equal what
        // was saved, in both file forms.
        const ToolScriptStage::Reopened r = s.SaveAndReopen(package);
        EXPECT_EQ(r.read, r.saved);
    }
}

TEST_F(PenMotionPath, AConvertDragCurvesPathAndMotionAndAConvertClickMakesTheCornerAgain)
{
    const CString xml = key->GetMotionObjectXML();
    // The press is on the corner at 2200,200 and the release is 400 right and 400 down of it. The
    // anchor stays and only its handles move.
    s.Run("tool penmodify; down 2200,200tw; move 2400,400tw; move 2600,600tw; up 2600,600tw");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{CBezierCurveEdit::kEditMovePoint}) << s.History();
    // The handle pulled out and its mirror image, in the motion (whose
    // points are relative to the target) and on the path shown.
    const MpPoint smooth = MpMotionPoint(key, 1);
    // The dragged handle becomes the one before the anchor and its mirror the one after. The
    // margin of 2 twips allows for rounding on the way through pixels.
    EXPECT_NEAR(smooth.previous.x - smooth.anchor.x, 400, 2);
    EXPECT_NEAR(smooth.previous.y - smooth.anchor.y, 400, 2);
    EXPECT_NEAR(smooth.next.x - smooth.anchor.x, -400, 2);
    EXPECT_NEAR(smooth.next.y - smooth.anchor.y, -400, 2);
    const std::string curved = tooltest::CurveListText(List());
    EXPECT_NE(curved.find("200,200 200,200 2600,600 2200,200"), std::string::npos) << curved;
    // The mirrored handle is twice the anchor less the pointer: 2 x 2200 - 2600 = 1800 and 2 x 200
    // - 600 = -200.
    EXPECT_NE(curved.find("2200,200 1800,-200 2200,2200 2200,2200"), std::string::npos) << curved;

    // The convert tool is still active. A press without a drag puts both handles back onto the
    // anchor, and it is recorded as a pen step where the drag was a move point step.
    s.Run("click 2200,200tw");
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{CBezierCurveEdit::kEditMovePoint, CBezierPenTool::kEditPen}))
        << s.History();
    const MpPoint corner = MpMotionPoint(key, 1);
    EXPECT_EQ(corner.previous, corner.anchor);
    EXPECT_EQ(corner.next, corner.anchor);
    EXPECT_EQ(tooltest::CurveListText(List()).find("2600,600"), std::string::npos) << tooltest::CurveListText(List());

    // The first undo brings back the curve of the drag, and the second the motion exactly as it
    // was before either edit.
    s.Doc()->Undo();
    EXPECT_NEAR(MpMotionPoint(key, 1).previous.x - MpMotionPoint(key, 1).anchor.x, 400, 2);
    s.Doc()->Undo();
    EXPECT_EQ(key->GetMotionObjectXML(), xml);
}

TEST_F(PenMotionPath, TheSubselectionMovesASharedPathAnchorOnBothCurvesInOneMovePointStep)
{
    const SPOINT before = key->GetFramePositionMarker(9);
    s.Run("tool bezierSelect; click 2200,200tw");
    ASSERT_EQ(List()->GetNumCurves(), 2);
    // Point 3 of the first curve and point 0 of the second are the same anchor, stored once in
    // each curve. Both copies must be selected, or the drag below would pull the curves apart.
    EXPECT_TRUE(List()->GetCurveSegment(0)->IsCurveBCPSelected(3));
    EXPECT_TRUE(List()->GetCurveSegment(1)->IsCurveBCPSelected(0));
    EXPECT_FALSE(List()->GetCurveSegment(0)->IsCurveBCPSelected(0));
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();

    s.Run("down 2200,200tw; move 2400,400tw; move 2600,600tw; up 2600,600tw");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{CBezierCurveEdit::kEditMovePoint}) << s.History();
    const std::string moved = tooltest::CurveListText(List());
    // The handles lie on the corner, so they travel with it. Both curves must end up with the same
    // new anchor, 2600,600.
    EXPECT_NE(moved.find("200,200 200,200 2600,600 2600,600"), std::string::npos) << moved;
    EXPECT_NE(moved.find("2600,600 2600,600 2200,2200 2200,2200"), std::string::npos) << moved;
    key->CalcMotionObjectBetween(0, -1);
    const SPOINT after = key->GetFramePositionMarker(9);
    // Frame 9 is the one whose position made this corner, so its marker shifts by the full drag of
    // 400 each way.
    EXPECT_NEAR(after.x, before.x + 400, 2);
    EXPECT_NEAR(after.y, before.y + 400, 2);
    s.Doc()->Undo();
    key->CalcMotionObjectBetween(0, -1);
    EXPECT_NEAR(key->GetFramePositionMarker(9).x, before.x, 2);
}

TEST_F(PenMotionPath, ASubselectionClickOnThePathSelectsItAsAnObject)
{
    ASSERT_FALSE(path->IsSelected());
    s.Run("tool bezierSelect; click 1200,200tw");
    EXPECT_TRUE(path->IsSelected());
    // The click lands on the first curve only, yet the second is selected too, since the path is
    // taken as one object.
    EXPECT_TRUE(List()->GetCurveSegment(0)->IsCurveSelected());
    EXPECT_TRUE(List()->GetCurveSegment(1)->IsCurveSelected());
}

TEST_F(PenMotionPath, APathShownScaledIsRebuiltFromItsMotionBeforeAPressEditsIt)
{
    const std::string curves = tooltest::CurveListText(List());
    // Shown twice as wide about the origin; the tween's own points stay.
    struct Case {
        const char* name;
        MATRIX shown;
        bool rebuilt;
    } cases[] = {
        {"moved only", MATRIX{fixed1, 0, 0, fixed1, 100, 0}, false},
        {"scaled", MATRIX{2 * fixed1, 0, 0, fixed1, 0, 0}, true},
        {"turned", MATRIX{0, fixed1, -fixed1, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path->matrix = c.shown;
        // The click is far from the path, so nothing is picked or edited. The press alone must
        // bring about the rebuild.
        s.Run("tool bezierSelect; click 5000,5000tw");
        // A rebuild resets the matrix to identity. The path that is only moved keeps its shift of
        // 100, as a shift alone does not call for a rebuild.
        EXPECT_EQ(MatrixIsIdentity(&path->matrix), c.rebuilt);
        if (c.rebuilt) {
            EXPECT_EQ(tooltest::CurveListText(List()), curves);
        }
        // The case without a rebuild leaves its matrix in place, so it is cleared here to keep it
        // from the next case and from later use of the path.
        MatrixIdentity(&path->matrix);
    }
}

TEST_F(PenMotionPath, TheMotionNeighbourOfAnAnchorFollowsThePathsOrder)
{
    CBezierCurveList copy;
    copy.Copy(List());
    // Clears the link to the shape, so that the copy is a list of its own and not tied to the path
    // on the stage.
    copy.shape = nullptr;
    ASSERT_EQ(copy.GetNumCurves(), 2);
    // The table below names curves by index, so the list's first curve has to be the one that
    // starts the path.
    ASSERT_EQ(copy.GetCurveSegment(0)->bcps[0].pt, (SPOINT{200, 200}));
    struct Case {
        const char* name;
        bool reverseSecond;
        // -1 means there is no neighbour. Points 0 and 3 are a curve's two anchors.
        long curve, point, other, otherPoint;
    } cases[] = {
        {"end of the first", false, 0, 3, 1, 0},
        {"start of the second", false, 1, 0, 0, 3},
        {"start of the path", false, 0, 0, -1, -1},
        {"end of the path", false, 1, 3, -1, -1},
        {"the second reversed, where it is entered", true, 1, 3, 0, 3},
        {"the first, before a reversed second", true, 0, 3, 1, 3},
        {"the reversed second's far end", true, 1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBezierCurveList list;
        list.Copy(&copy);
        list.shape = nullptr;
        if (c.reverseSecond) {
            CBezierCurveDef* second = list.GetCurveSegment(1);
            // Swapping both the anchors and the handles keeps the curve's form and turns only its
            // direction. The corner 2200,200 is then point 3 of the second curve, and the path's
            // end is its point 0.
            std::swap(second->bcps[0], second->bcps[3]);
            std::swap(second->bcps[1], second->bcps[2]);
        }
        long otherPoint = -1;
        EXPECT_EQ(GetMotionConnectedCurveIndex(&list, c.curve, c.point, &otherPoint, key, nullptr), c.other);
        // The other point is compared only where a neighbour is expected, since it has no meaning
        // without one.
        if (c.other >= 0) {
            EXPECT_EQ(otherPoint, c.otherPoint);
        }
    }
    // Only a motion frame has a motion path to follow.
    ToolScriptStage plain;
    long otherPoint = -1;
    EXPECT_EQ(GetMotionConnectedCurveIndex(&copy, 0, 3, &otherPoint, plain.Frame(), nullptr), -1);
    // A neighbour farther than 20 twips is no neighbour.
    CBezierCurveList held;
    held.Copy(&copy);
    held.shape = nullptr;
    CBezierCurveDef* moved = held.GetCurveSegment(0);
    // Only the curve handed over as the last argument changes, while the list keeps its corner at
    // x 2200. At 2221 the gap is 21 and there is no neighbour. One twip back, at 2220, the gap is
    // 20 and the second curve is found, so the limit itself still counts as near.
    moved->bcps[3].pt.x += 21;
    EXPECT_EQ(GetMotionConnectedCurveIndex(&copy, 0, 3, &otherPoint, key, moved), -1);
    moved->bcps[3].pt.x -= 1;
    EXPECT_EQ(GetMotionConnectedCurveIndex(&copy, 0, 3, &otherPoint, key, moved), 1);
}

} // namespace
