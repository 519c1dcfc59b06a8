// The subselection tool driven through the stage node: presses on anchors
// select and drag them, presses on tangent handles reshape their anchor,
// presses on a segment drag the whole path (Option keeps it and adds a moved
// copy), presses on empty stage draw a marquee, and presses on a text's or
// an edited fill's handles resize the text or transform the fill. Each move is one
// "Move Point" step carrying its offset, checked after Undo, Redo and a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BezierPointDrags.h"
#include "DrawingTools/BezierSelectTool.h"
#include "DrawingTools/ObjectTransform.h"
#include "DrawingTools/ToolManager.h"
#include "DrawingTools/PenTool.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "Renderer/Draw.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

// The step number that UndoTypes gives for a drag of an anchor, a handle or a whole path and for
// an arrow key nudge. A matrix transform of selected points leaves 15 instead, so the two kinds of
// step can be told apart below.
constexpr int kSubMovePoint = 174;

// Puts a cubic into the shape's list and its edges into the shape.
long AddSubselectCurve(SHAPE* shape, SPOINT a, SPOINT h1, SPOINT h2, SPOINT b, bool rebuild = true)
{
    // The first curve added to a shape makes its curve list and ties the list back to the shape.
    // Later calls find the list and append to it.
    if (!shape->bezierList) {
        shape->bezierList = new CBezierCurveList;
        shape->bezierList->shape = shape;
    }
    SHAPE_LINE style{};
    style.thickness = 20;
    style.fill.style = SHAPE_FILL::fillSolid;
    style.fill.color.all = 0xff000000u;
    auto* def = new CBezierCurveDef;
    // The order is anchor, handle, handle, anchor, so bcps[0] and bcps[3] are the ends and bcps[1]
    // and bcps[2] their handles. Passing each handle equal to its anchor gives a straight segment
    // with corners.
    const SPOINT pts[4] = {a, h1, h2, b};
    def->SetNewCurveBCPS(pts);
    def->lineStyle = ShapeFindLine(shape, &style);
    def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
    // Counted before the insertion, which makes it the new curve's position at the end of the
    // list: 0 for the first curve, 1 for the second. The edges are then added to the shape under
    // that same index.
    const long index = shape->bezierList->GetNumCurves();
    shape->bezierList->InsertBezierCurveAt(def, -1);
    // EXPECT rather than ASSERT, because a fatal assertion can stand only in a function that
    // returns void.
    EXPECT_EQ(BezierShapeAddPath(shape, def, index), 0);
    // A caller that passes false adds many curves first and must run this pair itself afterwards,
    // invalidating before revalidating. Rebuilding once instead of after each curve matters for
    // the test with 1200 of them.
    if (rebuild) {
        shape->bezierList->InvalidateCurveList(0);
        shape->bezierList->RevalidateCurveList(1, shape, 1);
    }
    return index;
}

// The curve of the list whose points are `pts` (any order of its anchors),
// or null.
const CBezierCurveDef* SubselectCurveFrom(const CBezierCurveList* list, SPOINT a, SPOINT b)
{
    // A null list skips the loop and gives null. Handles are not compared and the first match
    // wins, so a test that reads a handle must first find out which end its anchor is at: bcps[1]
    // belongs to bcps[0], and bcps[2] to bcps[3].
    for (long i = 0; list && i < list->GetNumCurves(); ++i) {
        const CBezierCurveDef* def = list->GetCurveSegment(i);
        if ((def->bcps[0].pt == a && def->bcps[3].pt == b) || (def->bcps[0].pt == b && def->bcps[3].pt == a))
            return def;
    }
    return nullptr;
}

// One line per curve in list order, such as "(0,0)(300,300)(700,300)(1000,0) selected".
// Comparisons across an edit and its Undo pass false, since a gesture may change the selection
// while the points must come back exactly.
std::string SubselectDump(const CBezierCurveList* list, bool withSelection = true)
{
    std::string out;
    for (long i = 0; list && i < list->GetNumCurves(); ++i) {
        const CBezierCurveDef* def = list->GetCurveSegment(i);
        for (const BCP_ENTRY& e : def->bcps)
            out += "(" + std::to_string(e.pt.x) + "," + std::to_string(e.pt.y) + ")";
        out += withSelection && def->IsCurveSelected() ? " selected\n" : "\n";
    }
    return out;
}

// Walks the shape's edge tree and counts. The tests compare counts with one another and not with a
// fixed number, because how many edges a cubic becomes is decided where its path is built.
int SubselectEdgeCount(SHAPE* shape)
{
    int n = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (ShapeEdgeIterNext(&iter))
        ++n;
    return n;
}

// The edges of the frame's drawing, one line each: anchors in shape units,
// side fills and line, sorted.
std::string SubselectEdges(SHAPE* shape)
{
    // The masks leave the bare style indexes, so other bits kept in the same fields do not make
    // two equal drawings differ.
    std::vector<std::string> lines;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        lines.push_back(std::to_string(e->curve.anchor1.x) + "," + std::to_string(e->curve.anchor1.y) + " " +
                        std::to_string(e->curve.anchor2.x) + "," + std::to_string(e->curve.anchor2.y) + " f" +
                        std::to_string(e->half[0].fill & styleIndexMask) + "/" +
                        std::to_string(e->half[1].fill & styleIndexMask) + " l" +
                        std::to_string(e->line & styleIndexMask));
    // The tree may hand out the same edges in another order after an Undo or Redo. Sorting makes
    // the text depend on the edges alone.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// The framework builds a new fixture for each test, so stage and document start fresh. The tool
// manager is one shared instance that outlives them, which is why tests release held keys and set
// the view's mode back to 0 at their end.
class SubselectScript : public ::testing::Test {
protected:
    // Snapping is off so that a script position is the position the gesture uses. Script
    // coordinates are pixels of 20 twips, or twips when they end in "tw": a move to 10,5 means
    // (200, 100) twips.
    void SetUp() override
    {
        tools = CKestoToolManager::GetInstance();
        s.Run("snap off; tool bezierSelect");
    }
    SHAPE* Shape() { return &s.Frame()->shape; }
    // Read from the shape on each call, so a test does not hold on to an old list. It can be null
    // as long as no curve has been added.
    CBezierCurveList* List() { return Shape()->bezierList; }
    // Drops the recorded steps, so that UndoTypes afterwards lists what the gesture under test
    // wrote and nothing from the setup. Call it when the drawing is complete and before the first
    // scripted press.
    void Settled() { s.Doc()->FreeTransactions(0); }
    // A drawing object moved to (2000, 1000) twips whose own drawing is one
    // curve from its origin to (1000, 0), settled.
    CPicShape* MovedDrawingObjectWithACurve()
    {
        auto* drawing = new CPicShape(false);
        s.Frame()->AddChild(drawing);
        drawing->SetObjectBits(CPicShape::kDrawingObject);
        AddSubselectCurve(&drawing->shape, {0, 0}, {300, 300}, {700, 300}, {1000, 0});
        MATRIX at;
        MatrixIdentity(&at);
        at.tx = 2000;
        at.ty = 1000;
        // From here a point of the object shows on the stage with (2000, 1000) added to it: the
        // far end (1000, 0) appears at (3000, 1000).
        drawing->SetMatrix(&at);
        Settled();
        return drawing;
    }
    // The anchor (0 or 3) of the curve at `at`, selected and showing its
    // handles, as the stage's drawing of the selected curves marks them.
    void SelectAnchorAt(SPOINT at)
    {
        // Goes through the whole list without stopping at a match, so curves that share the anchor
        // are all marked. Nothing is deselected, so two calls with different points select both
        // anchors.
        for (long i = 0; i < List()->GetNumCurves(); ++i) {
            CBezierCurveDef* def = List()->GetCurveSegment(i);
            for (long end : {0L, 3L})
                if (def->bcps[end].pt == at) {
                    def->SelectCurve(1);
                    def->SelectCurveBCP(end, 1);
                    // A handle can be pressed once it is shown, and this flag is what shows it.
                    def->bcps[end].flags |= BCP_ENTRY::bcpShowHandles;
                }
        }
    }
    // Looks at the step that Undo would take next, so call it before undoing. The offset is
    // argument 1 of the Move Point step, in twips.
    SPOINT LastMoveOffset()
    {
        TransactionDescriptor d;
        EXPECT_TRUE(s.Doc()->GetNextUndoDescriptor(d));
        SPOINT offset{0, 0};
        d.GetArguments(1, &offset);
        return offset;
    }

    // Declared in the fixture, so it is built before SetUp runs and destroyed after the test body.
    ToolScriptStage s;
    // Points to the shared instance; the fixture does not own it and must not delete it.
    CKestoToolManager* tools = nullptr;
};

// The curves lie 2000 twips apart, which is 100 pixels, so a click at 0,0 cannot reach the second
// curve and a click at 0,100 meets its first anchor.
TEST_F(SubselectScript, APressOnAnUnselectedAnchorSelectsItAloneAndShiftToggles)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    AddSubselectCurve(Shape(), {0, 2000}, {300, 2300}, {700, 2300}, {1000, 2000});
    Settled();
    // The second curve's anchor starts out selected, so the plain click has to do two things:
    // select the new anchor and clear this one.
    SelectAnchorAt({0, 2000});
    s.Run("click 0,0");
    EXPECT_TRUE(s.UndoTypes().empty()) << "a click selects without a step: " << s.History();
    // The curves are looked up again after each click, because the list is rebuilt when the
    // selection changes and an older pointer might no longer name a curve in it.
    const CBezierCurveDef* first = SubselectCurveFrom(List(), {0, 0}, {1000, 0});
    const CBezierCurveDef* second = SubselectCurveFrom(List(), {0, 2000}, {1000, 2000});
    ASSERT_TRUE(first && second) << SubselectDump(List());
    EXPECT_TRUE(first->IsCurveBCPSelected(0));
    EXPECT_FALSE(second->IsCurveBCPSelected(0)) << "the other anchor lost its selection";

    s.Run("click 0,100 shift");
    second = SubselectCurveFrom(List(), {0, 2000}, {1000, 2000});
    first = SubselectCurveFrom(List(), {0, 0}, {1000, 0});
    EXPECT_TRUE(second->IsCurveBCPSelected(0)) << "Shift adds";
    EXPECT_TRUE(first->IsCurveBCPSelected(0)) << "and keeps";
    s.Run("click 0,100 shift");
    second = SubselectCurveFrom(List(), {0, 2000}, {1000, 2000});
    EXPECT_FALSE(second->IsCurveBCPSelected(0)) << "Shift again takes it away";
    // Adding 0u turns the constant into a plain unsigned value, the type the cursor is compared
    // as.
    EXPECT_EQ(s.Cursor(), 0u + CBezierSelectTool::kCursorDirectSelect) << "no drag cursor left";
}

// The press lands on an anchor that is already selected, so it keeps the other one selected and
// the drag carries both. Ten pixels right and five down give one offset of (200, 100) twips for
// the two curves.
TEST_F(SubselectScript, DraggingOneOfSeveralSelectedAnchorsMovesAllInOneMovePointStep)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    AddSubselectCurve(Shape(), {0, 2000}, {300, 2300}, {700, 2300}, {1000, 2000});
    Settled();
    SelectAnchorAt({0, 0});
    SelectAnchorAt({0, 2000});
    s.Run("down 0,0; move 5,3; move 10,5; up 10,5");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{kSubMovePoint}) << s.History();
    EXPECT_EQ(LastMoveOffset(), (SPOINT{200, 100}));
    const CBezierCurveDef* first = SubselectCurveFrom(List(), {200, 100}, {1000, 0});
    const CBezierCurveDef* second = SubselectCurveFrom(List(), {200, 2100}, {1000, 2000});
    ASSERT_TRUE(first && second) << SubselectDump(List());
    // The handle to check is the one beside the moved anchor: bcps[1] if the anchor is bcps[0],
    // otherwise bcps[2]. It started at (300, 300), and adding the offset gives (500, 400).
    const long h = first->bcps[0].pt == SPOINT{200, 100} ? 1 : 2;
    EXPECT_EQ(first->bcps[h].pt, (SPOINT{500, 400})) << "the handle goes with its anchor";
    // Counted after the move, so that Redo can be held to the same number of edges and leftovers
    // or gaps would show.
    const int edges = SubselectEdgeCount(Shape());

    s.Doc()->Undo();
    EXPECT_TRUE(SubselectCurveFrom(List(), {0, 0}, {1000, 0})) << SubselectDump(List());
    EXPECT_TRUE(SubselectCurveFrom(List(), {0, 2000}, {1000, 2000})) << SubselectDump(List());
    s.Doc()->Redo();
    EXPECT_TRUE(SubselectCurveFrom(List(), {200, 100}, {1000, 0})) << SubselectDump(List());
    EXPECT_EQ(SubselectEdgeCount(Shape()), edges);
    for (bool package : {false, true}) {
        SCOPED_TRACE(package ? "package" : "single file");
        // Both storage forms are tried, and what is read back must equal what was saved, including
        // the moved curves.
        const ToolScriptStage::Reopened reopened = s.SaveAndReopen(package);
        EXPECT_EQ(reopened.read, reopened.saved);
        EXPECT_NE(reopened.saved.find("200"), std::string::npos);
    }
}

TEST_F(SubselectScript, ASmoothHandleTurnsItsTwinAtConstantLengthAndOptionMovesItAlone)
{
    struct Case {
        const char* name;
        const char* mods;
        // Where the other curve's handle must end. The drag takes the left handle to (700, 300),
        // which is (-300, 300) from the anchor at (1000, 0), so the twin points the opposite way
        // at 45 degrees: 300 / sqrt(2) is about 212 on each axis, giving (1212, -212). With Option
        // it stays at (1300, 0).
        SPOINT twin;
    } cases[] = {
        {"plain", "", SPOINT{1000 + 212, -212}},
        {"Option", " alt", SPOINT{1300, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a stage of its own, so the first case's step and changed curves cannot
        // reach the second.
        ToolScriptStage stage;
        stage.Run("snap off; tool bezierSelect");
        SHAPE* shape = &stage.Frame()->shape;
        AddSubselectCurve(shape, {0, 0}, {300, 300}, {700, 0}, {1000, 0});
        AddSubselectCurve(shape, {1000, 0}, {1300, 0}, {1700, 300}, {2000, 0});
        stage.Doc()->FreeTransactions(0);
        for (long i = 0; i < 2; ++i) {
            CBezierCurveDef* def = shape->bezierList->GetCurveSegment(i);
            // The shared anchor may be either end of a stored curve, so the matching end is worked
            // out for each. Both ends at (1000, 0) are selected and show their handles, as a
            // joined anchor needs.
            const long end = def->bcps[0].pt == SPOINT{1000, 0} ? 0 : 3;
            def->SelectCurve(1);
            def->SelectCurveBCP(end, 1);
            def->bcps[end].flags |= BCP_ENTRY::bcpShowHandles;
        }
        // The modifier is repeated on each action, so Option is held from the press through the
        // release.
        stage.Run(std::string("down 35,0") + c.mods + "; move 35,8" + c.mods + "; move 35,15" + c.mods +
                  "; up 35,15" + c.mods);
        EXPECT_EQ(stage.UndoTypes(), std::vector<int>{kSubMovePoint}) << stage.History();
        const CBezierCurveDef* left = SubselectCurveFrom(shape->bezierList, {0, 0}, {1000, 0});
        const CBezierCurveDef* right = SubselectCurveFrom(shape->bezierList, {1000, 0}, {2000, 0});
        ASSERT_TRUE(left && right) << SubselectDump(shape->bezierList);
        EXPECT_EQ(left->bcps[2].pt, (SPOINT{700, 300})) << "the dragged handle follows the pointer";
        // One twip of tolerance covers rounding the turned handle to whole coordinates.
        EXPECT_NEAR(right->bcps[1].pt.x, c.twin.x, 1) << SubselectDump(shape->bezierList);
        EXPECT_NEAR(right->bcps[1].pt.y, c.twin.y, 1) << SubselectDump(shape->bezierList);
        if (c.mods[0] == 0) {
            // Rounded to (212, -212) the length is about 299.8, well inside the tolerance around
            // 300.
            EXPECT_NEAR(std::hypot(right->bcps[1].pt.x - 1000.0, right->bcps[1].pt.y), 300.0, 1.5)
                << "the twin keeps its length";
        }
    }
}

// The two curves meet at (1000, 0), and their handles sit on the anchors, so there is no handle to
// grab at first. Dragging with Option has to pull a pair out of the anchor itself.
TEST_F(SubselectScript, OptionOnACornerPullsMirroredHandlesAndSpaceMovesTheAnchor)
{
    AddSubselectCurve(Shape(), {0, 0}, {0, 0}, {1000, 0}, {1000, 0});
    AddSubselectCurve(Shape(), {1000, 0}, {1000, 0}, {1000, 1000}, {1000, 1000});
    Settled();
    s.Run("down 50,0 alt; move 55,-10 alt; move 60,-15 alt");
    // Asked for while the button is still down, since the gesture exists for the length of the
    // drag. The cast gives null if the press started another kind of gesture.
    auto* gesture = dynamic_cast<DragGestureBezierMoveAnchor*>(tools->BezierSelect()->GetGesture());
    ASSERT_NE(gesture, nullptr);
    EXPECT_TRUE(gesture->PulledFromAnchor());
    // During the drag the moved points are in the gesture's working list and not yet in the
    // shape's own. The list and the curves found in it are not used after the release.
    const CBezierCurveList* working = gesture->WorkingList();
    const CBezierCurveDef* a = SubselectCurveFrom(working, {0, 0}, {1000, 0});
    const CBezierCurveDef* b = SubselectCurveFrom(working, {1000, 0}, {1000, 1000});
    ASSERT_TRUE(a && b) << SubselectDump(working);
    // The pointer is at 60,-15, which is (1200, -300) twips. The mirrored handle is twice the
    // anchor minus that: 2000 - 1200 = 800 and 0 + 300 = 300.
    EXPECT_EQ(a->bcps[2].pt, (SPOINT{1200, -300}));
    EXPECT_EQ(b->bcps[1].pt, (SPOINT{800, 300})) << "the mirror image through the anchor";
    // The space bar moves the anchor with its handles; released, the
    // handle drag goes on.
    s.Run("key 49; move 60,-15 alt; move 65,-15 alt; key 49 up; move 65,-20 alt; up 65,-20 alt");
    // The stretch with the space bar belongs to the same gesture, so the pull, the anchor's move
    // and the rest of the pull make one step.
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{kSubMovePoint}) << s.History();
    // With the space bar down the pointer goes from 60 to 65 pixels, so the anchor moves 100 twips
    // to (1100, 0) and its handle to (1300, -300). After the key is released, five pixels up take
    // the handle alone to (1300, -400), and its mirror image is (2200 - 1300, 400) = (900, 400).
    const CBezierCurveDef* ma = SubselectCurveFrom(List(), {0, 0}, {1100, 0});
    const CBezierCurveDef* mb = SubselectCurveFrom(List(), {1100, 0}, {1000, 1000});
    ASSERT_TRUE(ma && mb) << "the anchor moved by 100 twips: " << SubselectDump(List());
    EXPECT_EQ(ma->bcps[2].pt, (SPOINT{1300, -400}));
    EXPECT_EQ(mb->bcps[1].pt, (SPOINT{900, 400}));
    s.Doc()->Undo();
    const CBezierCurveDef* ua = SubselectCurveFrom(List(), {0, 0}, {1000, 0});
    ASSERT_TRUE(ua && SubselectCurveFrom(List(), {1000, 0}, {1000, 1000})) << SubselectDump(List());
    // The handle lies on its anchor again, so Undo has removed the pulled handles as well as the
    // move.
    EXPECT_EQ(ua->bcps[2].pt, (SPOINT{1000, 0})) << "the corner again";
}

// Counts what the stage's drawing of the path handles draws.
class SubselectHandleCounter : public CDraw
{
public:
    // Counts and draws nothing. The using declaration below keeps the base class's other
    // DrawHandle overloads visible, which this override would otherwise hide.
    void DrawHandle(SPOINT*, int, SRGB*) override { ++handles; }
    using CDraw::DrawHandle;
    // Counts the path outlines apart from the handles, so the test can tell that both were drawn.
    void DrawPath(PATH*, SHAPE_LINE*, SHAPE_FILL*) override { ++paths; }
    int handles = 0;
    int paths = 0;
};

TEST_F(SubselectScript, TheStageDrawsTheSelectedPathSoThatItsHandlesCanBeDragged)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    Settled();
    s.Run("click 0,0");
    SubselectHandleCounter draw;
    // Drawing must come before the drag below: it is drawing the selected path that marks the
    // anchor's handles as shown, and the next press needs one to grab.
    s.View()->DrawBezierHandles(&draw);
    EXPECT_GT(draw.paths, 0);
    EXPECT_GE(draw.handles, 3) << "two anchors and the selected anchor's handle";
    // The handle of the selected anchor shows and follows a drag.
    s.Run("down 15,15; move 20,20; move 25,25; up 25,25");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{kSubMovePoint}) << s.History();
    const CBezierCurveDef* def = SubselectCurveFrom(List(), {0, 0}, {1000, 0});
    ASSERT_TRUE(def) << SubselectDump(List());
    // The pointer takes the handle from (300, 300) to 25,25 pixels, which is (500, 500) twips.
    // Which index holds it depends on which end of the stored curve is at (0, 0).
    const long handle = def->bcps[0].pt == SPOINT{0, 0} ? 1 : 2;
    EXPECT_EQ(def->bcps[handle].pt, (SPOINT{500, 500})) << SubselectDump(List());
}

TEST_F(SubselectScript, TheCursorTellsAnchorSegmentAndEmptyStageApart)
{
    AddSubselectCurve(Shape(), {0, 0}, {0, 0}, {1000, 0}, {1000, 0});
    Settled();
    // The straight segment is 50 pixels long. 0,0 is its anchor, 25,0 the middle of the line and
    // away from both anchors, and 25,60 lies 60 pixels from it, on empty stage.
    struct Case {
        const char* at;
        unsigned cursor;
    } cases[] = {
        {"move 0,0", CBezierSelectTool::kCursorDirectSelectAnchor},
        {"move 25,0", CBezierSelectTool::kCursorDirectSelectBBox},
        {"move 25,60", CBezierSelectTool::kCursorDirectSelect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        s.Run(c.at);
        EXPECT_EQ(s.Cursor(), c.cursor);
    }
}

TEST_F(SubselectScript, AnArrowKeyNudgesTheSelectedAnchorInOneMovePointStep)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    Settled();
    // The click selects the anchor and leaves no step, so the nudge is the sole entry. Key 124
    // moves the anchor 20 twips to the right, one pixel.
    s.Run("click 0,0; key 124");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{kSubMovePoint}) << s.History();
    EXPECT_TRUE(SubselectCurveFrom(List(), {20, 0}, {1000, 0})) << SubselectDump(List());
}

// The pointer moves in stage coordinates while the curve is stored in the object's. Ten pixels
// each way are (200, 200) twips, and as the object is just shifted, its anchor goes from (0, 0) to
// (200, 200) in its own space.
TEST_F(SubselectScript, AnAnchorOfAMovedDrawingObjectIsDraggedInTheObjectsOwnSpace)
{
    CPicShape* drawing = MovedDrawingObjectWithACurve();
    // The object's first anchor shows at 100,50 pixels.
    s.Run("down 100,50; move 105,55; move 110,60; up 110,60");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{kSubMovePoint}) << s.History();
    EXPECT_TRUE(SubselectCurveFrom(drawing->shape.bezierList, {200, 200}, {1000, 0}))
        << SubselectDump(drawing->shape.bezierList);
    // The lookup gives null for a missing list as well, so this holds whether or not the frame has
    // a curve list.
    EXPECT_TRUE(SubselectCurveFrom(List(), {0, 0}, {0, 0}) == nullptr) << "the frame's drawing is left alone";
}

// No anchor is selected beforehand, so the press itself must take each curve end at (1000, 0). If
// one were missed, its curve would stay behind and the joint would break. The offset of 5,10
// pixels puts the joint at (1100, 200).
TEST_F(SubselectScript, AnAnchorOfThreeCurvesMovesAllThreeEnds)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 0}, {700, 0}, {1000, 0});
    AddSubselectCurve(Shape(), {1000, 0}, {1300, 0}, {1700, 0}, {2000, 0});
    AddSubselectCurve(Shape(), {1000, 0}, {1000, 300}, {1000, 700}, {1000, 1000});
    Settled();
    s.Run("down 50,0; move 52,5; move 55,10; up 55,10");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{kSubMovePoint}) << s.History();
    const SPOINT moved{1100, 200};
    EXPECT_TRUE(SubselectCurveFrom(List(), {0, 0}, moved)) << SubselectDump(List());
    EXPECT_TRUE(SubselectCurveFrom(List(), moved, {2000, 0})) << SubselectDump(List());
    EXPECT_TRUE(SubselectCurveFrom(List(), moved, {1000, 1000})) << SubselectDump(List());
}

TEST_F(SubselectScript, OptionOnAPathKeepsItAndAddsAMovedCopy)
{
    AddSubselectCurve(Shape(), {0, 0}, {0, 0}, {1000, 0}, {1000, 0});
    Settled();
    // The edge count of the single path is the measure for the copy: twice as many with it, and
    // the same number again after Undo.
    const int edges = SubselectEdgeCount(Shape());
    // Pressed at 25,0, the middle of the segment and away from its anchors, so the whole path is
    // taken. Fifty pixels down are the 1000 twips checked in the step's offset.
    s.Run("down 25,0 alt; move 25,20 alt; move 25,50 alt; up 25,50 alt");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{kSubMovePoint}) << s.History();
    EXPECT_EQ(LastMoveOffset(), (SPOINT{0, 1000}));
    ASSERT_EQ(List()->GetNumCurves(), 2) << SubselectDump(List());
    EXPECT_TRUE(SubselectCurveFrom(List(), {0, 0}, {1000, 0})) << SubselectDump(List());
    EXPECT_TRUE(SubselectCurveFrom(List(), {0, 1000}, {1000, 1000})) << SubselectDump(List());
    EXPECT_EQ(SubselectEdgeCount(Shape()), 2 * edges);
    s.Doc()->Undo();
    EXPECT_EQ(List()->GetNumCurves(), 1) << SubselectDump(List());
    EXPECT_EQ(SubselectEdgeCount(Shape()), edges);

    // Without Option the path moves.
    s.Run("down 25,0; move 25,30; up 25,30");
    // One curve after the move shows that nothing was left behind at the old place. Thirty pixels
    // put the path at y = 600.
    ASSERT_EQ(List()->GetNumCurves(), 1) << SubselectDump(List());
    EXPECT_TRUE(SubselectCurveFrom(List(), {0, 600}, {1000, 600})) << SubselectDump(List());
    EXPECT_TRUE(List()->IsCurveSelected(0)) << "the path at the release point is selected";
}

TEST_F(SubselectScript, AMarqueeSelectsTheAnchorsInsideAndASubPixelOneIsAClick)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    Settled();
    // The marquee runs from -10,-10 to 20,20 pixels, that is from -200 to 400 twips on both axes.
    // The anchor at (0, 0) is inside and the one at (1000, 0) outside.
    s.Run("down -10,-10; move 10,10; move 20,20; up 20,20");
    const CBezierCurveDef* def = List()->GetCurveSegment(0);
    // Selecting is not an edit, so the marquee changes flags on the curve and the history stays
    // empty.
    EXPECT_TRUE(def->IsCurveBCPSelected(0));
    EXPECT_FALSE(def->IsCurveBCPSelected(3)) << "outside the marquee";
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();

    // A click on empty stage clears the selection; with Shift it stays.
    s.Run("click 30,80 shift");
    EXPECT_TRUE(List()->GetCurveSegment(0)->IsCurveBCPSelected(0));
    s.Run("click 30,80");
    EXPECT_FALSE(List()->GetCurveSegment(0)->IsCurveBCPSelected(0));
    EXPECT_FALSE(List()->GetCurveSegment(0)->IsCurveSelected());

    // A marquee smaller than a device pixel selects the path where it ends.
    CDWordArray none;
    // Built and finished by hand to control the exact size of the rectangle, which is 5 twips
    // wide, a quarter of a pixel.
    DragGestureBezierSelectRect click(tools->BezierSelect(), s.View(), false, s.Frame(), List(), none, nullptr);
    // The curve's midpoint is (500, 225): y is (3 * 300 + 3 * 300) / 8. The marquee therefore
    // starts on the curve itself and ends 5 twips beside it, close enough to hit the path.
    click.DragFinished(SPOINT{500, 225}, SPOINT{505, 225}, 0, 0, 0);
    EXPECT_TRUE(List()->GetCurveSegment(0)->IsCurveSelected()) << SubselectDump(List());
}

TEST_F(SubselectScript, APressOnAnotherLayersDrawingMakesThatLayerCurrentAndEditsIt)
{
    CPicPage* page = s.Doc()->GetCurrentPage()->GetContent();
    CPicLayer* first = page->GetLayerFromIndex(0);
    CPicLayer* other = page->AddLayer(false, true);
    ASSERT_NE(other, nullptr);
    SHAPE* otherShape = &other->FindFrame(0)->shape;
    AddSubselectCurve(otherShape, {0, 0}, {0, 0}, {1000, 0}, {1000, 0});
    // The first layer is made current after the new one has been added, so that the press really
    // has to change layers.
    first->SetCurrent();
    Settled();
    s.Run("down 25,0; move 25,10; up 25,10");
    // The drawing under the pointer decides the layer, and the drag goes on in it without a second
    // press.
    EXPECT_EQ(s.View()->ActiveLayer(), other);
    // The layer change is a step of its own that the history does not list.
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{kSubMovePoint}) << s.History();
    EXPECT_TRUE(SubselectCurveFrom(otherShape->bezierList, {0, 200}, {1000, 200}))
        << SubselectDump(otherShape->bezierList);
    // One Undo must take the drag back although the layer change came before it.
    s.Doc()->Undo();
    EXPECT_TRUE(SubselectCurveFrom(otherShape->bezierList, {0, 0}, {1000, 0})) << SubselectDump(otherShape->bezierList);
}

TEST_F(SubselectScript, ACancelledDragLeavesDocumentAndHistoryAsBefore)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    Settled();
    // The pointer travels 20 pixels before the cancel, so the drag is well under way and has
    // something to take back.
    s.Run("down 0,0; move 10,10; move 20,20; cancel");
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
    EXPECT_EQ(s.History(), "|") << "nothing to redo either";
    EXPECT_TRUE(SubselectCurveFrom(List(), {0, 0}, {1000, 0})) << SubselectDump(List());
}

TEST_F(SubselectScript, WithCommandAFreeTransformHandleTransformsTheSelectedPoints)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    Settled();
    // The marquee reaches from (-200, -200) to (1200, 400) twips and so encloses both anchors. The
    // transform then has the whole curve to work on.
    s.Run("down -10,-10; move 10,10; move 60,20; up 60,20");
    ASSERT_TRUE(List()->GetCurveSegment(0)->IsCurveBCPSelected(3)) << SubselectDump(List());
    // The point mode lasts while this key is held. The later key up ends it, and the mode returns
    // to 0.
    s.Run("key 55 cmd");
    EXPECT_EQ(s.View()->GetMode(), CBezierSelectTool::kBezierHandleMode);
    const SRECT handles = s.View()->GetHandleRect();
    ASSERT_FALSE(RectIsEmpty(&handles));
    // The corner is read from the view, since the handle rectangle comes from the selection. The
    // positions are written in twips to hit the handle exactly.
    const SPOINT corner{handles.xmax, handles.ymax};
    const std::string at = std::to_string(corner.x) + "," + std::to_string(corner.y) + "tw";
    const std::string further = std::to_string(corner.x + 400) + "," + std::to_string(corner.y + 400) + "tw";
    s.Run("down " + at + " cmd; move " + further + " cmd; up " + further + " cmd");
    EXPECT_FALSE(s.UndoTypes().empty()) << s.History();
    // The resulting points are not spelled out. It is enough that the curve no longer has its old
    // ends and that a step was written.
    EXPECT_FALSE(SubselectCurveFrom(List(), {0, 0}, {1000, 0})) << "transformed: " << SubselectDump(List());
    s.Run("key 55 up");
    EXPECT_EQ(s.View()->GetMode(), 0);
}

// A transform in the point mode moves the selected curve as one Reshape
// step, and the pen's path in progress with them.
TEST_F(SubselectScript, ATransformInThePointModeMovesTheSelectedPointsAndThePensPath)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    Settled();
    // This selects the curve along with its anchor at (1000, 0), so the transform carries the
    // whole curve: the other end goes from (0, 0) to (300, 0) as well.
    SelectAnchorAt({1000, 0});
    s.View()->SetMode(CBezierSelectTool::kBezierHandleMode);
    // The pen's pending points are static and shared by all stages, so they are kept here and put
    // back later.
    const int pending = CBezierPenTool::numPointsForCubic;
    const SPOINT kept[2] = {CBezierPenTool::cubicPoints[0], CBezierPenTool::cubicPoints[1]};
    CBezierPenTool::numPointsForCubic = 2;
    CBezierPenTool::cubicPoints[0] = SPOINT{100, 100};
    CBezierPenTool::cubicPoints[1] = SPOINT{200, 150};
    MATRIX right;
    MatrixIdentity(&right);
    right.tx = 300;
    s.View()->TransformSelection(&right, false, false, false, true, true);
    // The results are copied and the pen's state restored before the first expectation, so a
    // failing check cannot leave the changed points to a later test.
    const SPOINT first = CBezierPenTool::cubicPoints[0], second = CBezierPenTool::cubicPoints[1];
    CBezierPenTool::numPointsForCubic = pending;
    CBezierPenTool::cubicPoints[0] = kept[0];
    CBezierPenTool::cubicPoints[1] = kept[1];
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{15}) << s.History();
    EXPECT_TRUE(SubselectCurveFrom(List(), {300, 0}, {1300, 0})) << SubselectDump(List());
    // Both pending points take the same shift of 300: 100 becomes 400 and 200 becomes 500, while y
    // stays as it was.
    EXPECT_EQ(first.x, 400);
    EXPECT_EQ(second.x, 500);
    EXPECT_EQ(second.y, 150);
    s.View()->SetMode(0);
}

// A drawing object's selected curve takes the transform in its own space:
// scaled by 2 about the stage's origin, the object's curve from (2000,
// 1000) to (3000, 1000) on the stage runs from (4000, 2000) to (6000, 2000).
TEST_F(SubselectScript, ADrawingObjectsSelectedCurveIsTransformedInItsOwnSpace)
{
    CPicShape* drawing = MovedDrawingObjectWithACurve();
    ASSERT_TRUE(drawing->GetMultiPicObj());
    drawing->shape.bezierList->GetCurveSegment(0)->SelectCurve(1);
    s.View()->SetMode(CBezierSelectTool::kBezierHandleMode);
    MATRIX twice;
    MatrixIdentity(&twice);
    // Matrix scales are fixed point numbers with fixed1 as one, so this doubles both axes. The
    // shift stays at zero, which makes the stage's origin the centre of the scaling.
    twice.a = twice.d = 2 * fixed1;
    s.View()->TransformSelection(&twice, false, false, false, false, true);
    // Own point q at stage point q + T goes to 2 (q + T), that is 2 q + T
    // in its own space.
    EXPECT_TRUE(SubselectCurveFrom(drawing->shape.bezierList, {2000, 1000}, {4000, 1000}))
        << SubselectDump(drawing->shape.bezierList);
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{15}) << s.History();
    auto right = [&] {
        CPicBounds b;
        drawing->GetBounds(&b, false, false);
        return b.m_rect.xmax;
    };
    // The tolerance leaves room for the line's thickness, which the bounds may take in.
    EXPECT_NEAR(right(), 6000, 40) << "the curve's end, 4000 in the object, at 6000 on the stage";
    s.View()->SetMode(0);
}

// Undo in the point mode takes the curves connected to the selection again:
// a curve joined to the selected one is selected with it.
TEST_F(SubselectScript, UndoInThePointModeSelectsTheCurvesConnectedToTheSelection)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    AddSubselectCurve(Shape(), {1000, 0}, {1300, -300}, {1700, -300}, {2000, 0});
    Settled();
    ASSERT_EQ(List()->GetNumCurves(), 2);
    // Just one of the two joined curves is selected. They meet at (1000, 0), which is the
    // connection the selection has to follow.
    List()->GetCurveSegment(0)->SelectCurve(1);
    List()->GetCurveSegment(1)->SelectCurve(0);
    s.View()->SetMode(CBezierSelectTool::kBezierHandleMode);
    // The history was emptied by Settled, so what this call shows is the selection being taken
    // again and not an edit being reversed.
    s.View()->HandleEditUndo();
    EXPECT_TRUE(List()->GetCurveSegment(0)->IsCurveSelected());
    EXPECT_TRUE(List()->GetCurveSegment(1)->IsCurveSelected()) << SubselectDump(List());
    s.View()->SetMode(0);
}

// An area enclosed by moved curves keeps its fill: a red square drawn as
// four curves, all of them moved 3000 twips to the right, is still red
// inside where it now stands and gone where it stood: when the curves know
// their fills; when their fill styles are out of date (the square was
// filled after the curves were last matched to the drawing); and when the
// older lines of a zigzag cross the place it moves to, so that each part of
// the square is bounded more by those lines than by its own sides.
TEST_F(SubselectScript, AnAreaEnclosedByMovedCurvesKeepsItsFill)
{
    const struct {
        const char* name;
        // Whether the curve list is matched to the drawing again after the fill was set. When
        // false, the transform starts from a list that is still marked out of date.
        bool curvesLearn;
        bool zigzag;
    } cases[] = {
        {"the curves know their fills", true, false},
        {"their fill styles are out of date", false, false},
        {"older lines cross the place it moves to", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage stage;
        stage.Run("snap off; tool bezierSelect");
        SHAPE* shape = &stage.Frame()->shape;
        const SPOINT corners[4] = {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}};
        for (int i = 0; i < 4; ++i) {
            // The remainder closes the outline: the fourth side runs from corner 3 back to corner
            // 0. A gap would leave no enclosed area to fill.
            const SPOINT a = corners[i], b = corners[(i + 1) % 4];
            AddSubselectCurve(shape, a, a, b, b, false);
        }
        if (c.zigzag) {
            // The zigzag runs around y = 1000 from x = 2500 to 5500, so it passes right through
            // the square's destination, 3000 to 5000, and cuts it into an upper and a lower part.
            const SPOINT zig[7] = {{2500, 1000}, {3500, 800}, {3800, 1200}, {4100, 800},
                                   {4400, 1200}, {4700, 800}, {5500, 1000}};
            for (int i = 0; i < 6; ++i)
                AddSubselectCurve(shape, zig[i], zig[i], zig[i + 1], zig[i + 1], false);
        }
        // The curves learn the sides of their edges.
        shape->bezierList->InvalidateCurveList(0);
        shape->bezierList->RevalidateCurveList(1, shape, 1);
        SHAPE_FILL red{};
        red.style = SHAPE_FILL::fillSolid;
        red.color.all = 0xffff0000u;
        const uint16_t fill = ShapeFindFill(shape, &red);
        // The square's inside takes the fill.
        SPOINT inside{1000 << shapeUnitShift, 1000 << shapeUnitShift};
        ASSERT_EQ(ShapeContourSetFill(shape, ShapeFindContour(shape, &inside), fill), 0);
        // As after any edit of the drawing the list is out of date; the
        // stage rebuilds it when the selection changes.
        shape->bezierList->InvalidateCurveList(0);
        if (c.curvesLearn)
            shape->bezierList->RevalidateCurveList(1, shape, 1);
        stage.Doc()->FreeTransactions(0);
        // Checks the starting point: if the fill had not taken, the checks after the move would
        // say nothing about keeping it.
        ASSERT_EQ(stage.FillAt(SPOINT{1000, 1000}), 0xffff0000u) << stage.Shapes();
        CBezierCurveList* list = shape->bezierList;
        for (long i = 0; i < list->GetNumCurves(); ++i) {
            CBezierCurveDef* def = list->GetCurveSegment(i);
            // The square's points have x up to 2000 and the zigzag starts at 2500, so this selects
            // the four sides and leaves the older lines where they are.
            def->SelectCurve(def->bcps[0].pt.x <= 2000 && def->bcps[3].pt.x <= 2000 ? 1 : 0);
        }
        stage.View()->SetMode(CBezierSelectTool::kBezierHandleMode);
        MATRIX right;
        MatrixIdentity(&right);
        right.tx = 3000;
        stage.View()->TransformSelection(&right, false, false, false, true, true);
        stage.View()->SetMode(0);
        // The square now covers x from 3000 to 5000 and y from 0 to 2000. The first two points lie
        // above and below the zigzag, the other two near the left and right sides, so each part
        // cut off by the lines is sampled.
        for (const SPOINT at : {SPOINT{4000, 500}, SPOINT{4000, 1500}, SPOINT{3200, 1000}, SPOINT{4800, 1000}})
            EXPECT_EQ(stage.FillAt(at), 0xffff0000u) << at.x << "," << at.y << "\n" << SubselectEdges(shape);
        EXPECT_EQ(stage.FillAt(SPOINT{1000, 1000}), 0u) << SubselectEdges(shape);
        // This point is right of the moved square's side at 5000 and of the zigzag's end at 5500.
        // Colour here would mean the fill had leaked out.
        EXPECT_EQ(stage.FillAt(SPOINT{5800, 1000}), 0u) << "nothing outside the square is filled";
        // Undo brings the square back where it stood.
        stage.Doc()->Undo();
        EXPECT_EQ(stage.FillAt(SPOINT{1000, 1000}), 0xffff0000u) << SubselectEdges(shape);
        EXPECT_EQ(stage.FillAt(SPOINT{4000, 500}), 0u) << SubselectEdges(shape);
    }
}

// On selected points the handle drag only shows itself (the selection
// proxy follows it) until the release writes one step; a cancel leaves
// points, proxy and history as they were.
TEST_F(SubselectScript, AHandleDragOnSelectedPointsWritesNothingBeforeTheRelease)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    Settled();
    s.Run("down -10,-10; move 10,10; move 60,20; up 60,20");
    s.Run("key 55 cmd");
    ASSERT_EQ(s.View()->GetMode(), CBezierSelectTool::kBezierHandleMode);
    const SRECT handles = s.View()->GetHandleRect();
    ASSERT_FALSE(RectIsEmpty(&handles));
    // The steps are counted relative to this number, so whatever the selection and the key left in
    // the history does not matter.
    const size_t steps = s.UndoTypes().size();
    const auto tw = [](SCOORD x, SCOORD y) { return std::to_string(x) + "," + std::to_string(y) + "tw"; };
    // The cancel comes first because it must leave the drawing untouched: the release then starts
    // from the same curve and the same handle rectangle.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "release");
        // There is no release in this script, so the gesture is still alive for the checks that
        // follow.
        s.Run("down " + tw(handles.xmax, handles.ymax) + " cmd; move " + tw(handles.xmax + 200, handles.ymax + 200) +
              " cmd; move " + tw(handles.xmax + 400, handles.ymax + 400) + " cmd");
        auto* drag = dynamic_cast<TransformObjectsDragGesture*>(
            CKestoToolManager::GetInstance()->BezierSelect()->GetGesture());
        ASSERT_NE(drag, nullptr);
        EXPECT_EQ(drag->GetType() & 0x0F, 1);
        EXPECT_EQ(s.UndoTypes().size(), steps) << s.History();
        // In mid-drag the document's curve still has its old ends. What the user sees moving is
        // the proxy matrix read next.
        EXPECT_TRUE(SubselectCurveFrom(List(), {0, 0}, {1000, 0})) << SubselectDump(List());
        MATRIX shown;
        s.View()->GetSelProxyMat(&shown);
        EXPECT_FALSE(MatrixIsIdentity(&shown));
        s.Run(std::string(cancel ? "cancel" : "up " + tw(handles.xmax + 400, handles.ymax + 400) + " cmd"));
        if (cancel) {
            EXPECT_EQ(s.UndoTypes().size(), steps) << s.History();
            EXPECT_TRUE(SubselectCurveFrom(List(), {0, 0}, {1000, 0})) << SubselectDump(List());
        } else {
            EXPECT_EQ(s.UndoTypes().size(), steps + 1) << s.History();
            EXPECT_FALSE(SubselectCurveFrom(List(), {0, 0}, {1000, 0})) << SubselectDump(List());
            // One Undo is enough, which confirms that the two moves and the release were written
            // as a single step.
            s.Doc()->Undo();
            EXPECT_TRUE(SubselectCurveFrom(List(), {0, 0}, {1000, 0})) << SubselectDump(List());
        }
        // However the drag ended, the proxy must be back at identity, or the selection would go on
        // being shown displaced from the real points.
        s.View()->GetSelProxyMat(&shown);
        EXPECT_TRUE(MatrixIsIdentity(&shown));
    }
    s.Run("key 55 up");
}

TEST_F(SubselectScript, MovingAnAnchorInTwelveHundredCurvesUndoesExactly)
{
    SHAPE* shape = Shape();
    // The curves are stacked 100 twips apart, five pixels, and none is rebuilt on its own. The
    // list is matched to the shape once, after the loop.
    for (int i = 0; i < 1200; ++i)
        AddSubselectCurve(shape, {0, 100 * i}, {100, 100 * i + 40}, {250, 100 * i + 10}, {300, 100 * i}, false);
    shape->bezierList->InvalidateCurveList(0);
    shape->bezierList->RevalidateCurveList(1, shape, 1);
    Settled();
    ASSERT_EQ(List()->GetNumCurves(), 1200);
    // Taken without the selection marks, because the press selects an anchor and that would make
    // the texts differ although the points agree.
    const std::string before = SubselectDump(List(), false);
    // The drag goes 10 pixels to the left, away from the column of curves, so the anchor does not
    // come to lie on a neighbour.
    s.Run("down 0,0; move -5,0; move -10,0; up -10,0");
    ASSERT_EQ(s.UndoTypes(), std::vector<int>{kSubMovePoint}) << s.History();
    s.Doc()->Undo();
    // Compares the anchors and handles of all 1200 curves and their order in the list, so a curve
    // that Undo rebuilt slightly off or put elsewhere would show.
    EXPECT_EQ(SubselectDump(List(), false), before) << "every cubic as it was";
}

} // namespace

namespace {

// A press that meets no curve but a handle of the fill being edited goes to
// the fill transform tool: the fill's side handle, off the rectangle,
// widens the gradient in one fill transform step.
TEST_F(SubselectScript, APressOnAFillHandleOffTheCurvesTransformsTheFill)
{
    CColorManager& colours = theColorManager;
    // Set before the rectangle is drawn, so that the rectangle takes this red, which is then
    // looked up and replaced by the gradient.
    colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
    s.Run("tool rect; down 1000,1000tw; move 2000,1500tw; up 3000,2000tw");
    SHAPE* shape = Shape();
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    gradient.gradCount = 2;
    // The second colour stands at the far end of the range; the first position stays at 0 from the
    // initialization.
    gradient.posArray[1] = 255;
    gradient.colorArray[0].all = 0xFF0000FFu;
    gradient.colorArray[1].all = 0xFFFFFFFFu;
    // Twice as wide as the rectangle: its side handles stand off it.
    gradient.matrix = MATRIX{(4000 << 16) / 32768, 0, 0, (1000 << 16) / 32768, 2000, 1500};
    SHAPE_FILL red{};
    red.color.all = 0xFFFF0000u;
    const uint16_t redIndex = ShapeFindFill(shape, &red);
    // Fill indexes start at 1, and 0 means no fill.
    ASSERT_NE(redIndex, 0);
    const uint16_t index = ShapeFindFill(shape, &gradient);
    // Edges filled with the red now refer to the gradient, so the drawing has a fill to edit
    // without a gradient having been drawn by hand.
    ShapeChangeFill(shape, redIndex, index);
    s.Run("tool bezierSelect");
    s.View()->EditFill(s.Frame(), index, nullptr, nullptr);
    // The handles are brought up to date for the fill now being edited, so that the press below
    // finds them.
    s.View()->UpdateHandles();
    SHAPE_FILL before{};
    s.View()->GetEditFill(shape, &before);
    SPOINT side;
    const SPOINT boxSide = CSketchView::HandlePoint(s.View()->GetFillHandleBox(), 5);
    MatrixTransformPoint(&before.matrix, &boxSide, &side);
    // The handle is 2000 twips from the centre and 1000 beyond the rectangle's side, so the press
    // cannot meet a curve.
    ASSERT_EQ(side, (SPOINT{4000, 1500}));
    Settled();

    s.Run("down 4000,1500tw; move 4100,1500tw; move 4400,1500tw; up 4400,1500tw");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{160}) << s.History();
    SHAPE_FILL after{};
    s.View()->GetEditFill(shape, &after);
    // The half width grows from 2000 to 2400 twips, a factor of 6/5, so the scale goes from 8000
    // to about 9600. The vertical scale must not change with it.
    EXPECT_NEAR(after.matrix.a, before.matrix.a * 6 / 5, 2) << "2400 twips from the centre instead of 2000";
    EXPECT_EQ(after.matrix.d, before.matrix.d);
    // The width of the gradient the rectangle's edges fill with.
    const auto filledWidth = [this] {
        // Reads the fill through the drawing's edges and not through the view's editing state, so
        // Undo and Redo are checked in the document. The mask leaves the index, which is 1-based
        // and hence f - 1. The first filled edge decides, and 0 means none was found.
        SHAPE* now = Shape();
        QTREE_ITER iter;
        QTreeIterInit(&iter, &now->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            for (const SHAPE_EDGE_HALF& half : e->half)
                if (const uint16_t f = half.fill & 0x7fff; f && f <= now->nFills)
                    return now->fills[f - 1].matrix.a;
        return 0;
    };
    EXPECT_EQ(filledWidth(), after.matrix.a);
    s.Doc()->Undo();
    EXPECT_EQ(filledWidth(), before.matrix.a);
    s.Doc()->Redo();
    EXPECT_EQ(filledWidth(), after.matrix.a);
}

// A press on a handle of a selected text resizes it, for the subselection
// and for the pen's convert drag (which the subselection carries), as one
// text resize step.
TEST_F(SubselectScript, ASelectedTextsHandleResizesItFromTheSubselectionAndThePen)
{
    s.Run("tool text; click 100,100");
    CPicText* text = nullptr;
    // The click made the text object, and this finds it among the frame's children.
    for (CPicObj* o = s.Frame()->GetFirstChild(); o; o = o->GetNext())
        if (o->IsPicText())
            text = static_cast<CPicText*>(o);
    ASSERT_NE(text, nullptr);
    text->SetText(CString(u"Hello there"));
    // Laid out before its frame and handle are read, since both depend on the new text.
    text->Compose(false);
    // Ends the text editing that the click began, so the text can be selected as an object and
    // shows its resize handle.
    s.View()->ActivateText(nullptr);
    SPOINT handle;
    text->GetHandlePoint(&handle);
    // The handle and the width are taken once for both tools. That works because each round ends
    // with an Undo that gives the text its old frame back.
    const SCOORD width = text->frameRect.xmax - text->frameRect.xmin;
    const auto tw = [](SCOORD x, SCOORD y) { return std::to_string(x) + "," + std::to_string(y) + "tw"; };
    for (const char* tool : {"bezierSelect", "penmodify"}) {
        SCOPED_TRACE(tool);
        s.Run(std::string("tool ") + tool);
        // Selected after the tool has been chosen, so that changing tools cannot drop the
        // selection before the press.
        text->Select(true, true);
        Settled();
        s.Run("down " + tw(handle.x, handle.y) + "; move " + tw(handle.x + 300, handle.y) + "; move " +
              tw(handle.x + 1000, handle.y) + "; up " + tw(handle.x + 1000, handle.y));
        const std::vector<int> steps = s.UndoTypes();
        ASSERT_FALSE(steps.empty());
        // Other steps may come before the resize, so the test looks at the last one and counts
        // that there is just one of its kind.
        EXPECT_EQ(steps.back(), 164) << s.History();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), 164), 1) << s.History();
        EXPECT_NEAR(text->frameRect.xmax - text->frameRect.xmin, width + 1000, 40);
        s.Doc()->Undo();
        EXPECT_EQ(text->frameRect.xmax - text->frameRect.xmin, width);
    }
}

// A drawing made outside any recorded edit, its points then transformed by
// a free transform handle in the point mode: Undo brings back the edges and
// curves as they were, Redo the transformed ones, again and again.
TEST_F(SubselectScript, UndoOfAPointTransformBringsBackTheDrawingsEdges)
{
    AddSubselectCurve(Shape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    AddSubselectCurve(Shape(), {0, 2000}, {300, 2300}, {700, 2300}, {1000, 2000});
    Settled();
    // Both forms of the drawing are kept, the edges of the shape and the cubics of the list,
    // because Undo has to restore the two together.
    const std::string edges = SubselectEdges(Shape()), curves = SubselectDump(List(), false);
    // Selected as the stage marks a selection, so that no step closes the
    // drawing's edit before the transform.
    SelectAnchorAt({1000, 0});
    s.Run("key 55 cmd");
    ASSERT_EQ(s.View()->GetMode(), CBezierSelectTool::kBezierHandleMode);
    const SRECT handles = s.View()->GetHandleRect();
    ASSERT_FALSE(RectIsEmpty(&handles));
    const auto tw = [](SCOORD x, SCOORD y) { return std::to_string(x) + "," + std::to_string(y) + "tw"; };
    s.Run("down " + tw(handles.xmax, handles.ymax) + " cmd; move " + tw(handles.xmax + 400, handles.ymax + 400) +
          " cmd; up " + tw(handles.xmax + 400, handles.ymax + 400) + " cmd; key 55 up");
    // Taken before the first Undo, as the state each Redo must reach again.
    const std::string movedEdges = SubselectEdges(Shape()), movedCurves = SubselectDump(List(), false);
    // If the transform had changed nothing, the rounds below would pass without testing anything.
    ASSERT_NE(movedCurves, curves) << s.History();
    // The second round undoes what a Redo wrote and not the original edit, so a Redo that restores
    // the picture but records too little for the next Undo would fail here.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.Doc()->Undo();
        EXPECT_EQ(SubselectEdges(Shape()), edges);
        EXPECT_EQ(SubselectDump(List(), false), curves);
        s.Doc()->Redo();
        EXPECT_EQ(SubselectEdges(Shape()), movedEdges);
        EXPECT_EQ(SubselectDump(List(), false), movedCurves);
    }
}

} // namespace
