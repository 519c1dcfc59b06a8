// The editing keys and feedback of the cubic curves on the stage node:
// arrow keys nudge selected points once per press in one "Move Point" step,
// the delete key removes anchors in one "Pen" step, the connected-curve walk
// keeps to its time budget on the tick clock, and the anchor squares follow
// the solid-anchors preference.
#include <gtest/gtest.h>

#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/BezierCurveEdit.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"
#include "nubraui/ui/Input.h"

namespace {

using tooltest::ToolScriptStage;

// Puts a curve into a shape's list and its edges into the shape.
long AddEditCurve(SHAPE* shape, SPOINT a, SPOINT h1, SPOINT h2, SPOINT b, bool rebuild = true)
{
    // The list is made on the first curve a shape gets and points back to that shape; later calls
    // for the same shape add to the same list.
    if (!shape->bezierList) {
        shape->bezierList = new CBezierCurveList;
        shape->bezierList->shape = shape;
    }
    SHAPE_LINE style{};
    style.thickness = 20;
    style.fill.style = SHAPE_FILL::fillSolid;
    style.fill.color.all = 0xff000000u;
    auto* def = new CBezierCurveDef;
    const SPOINT pts[4] = {a, h1, h2, b};
    def->SetNewCurveBCPS(pts);
    // The curve's line style is one looked up in the shape itself, so the style on the stack is
    // needed only for this call.
    def->lineStyle = ShapeFindLine(shape, &style);
    def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
    // Read before the insert, the count is the place the curve takes at the end of the list: 0 for
    // the first, 1 for the second. The edges are then added to the shape under the same index.
    const long index = shape->bezierList->GetNumCurves();
    shape->bezierList->InsertBezierCurveAt(def, -1);
    EXPECT_EQ(BezierShapeAddPath(shape, def, index), 0);
    // The rebuild works on the whole list, so a caller adding many curves passes false and runs
    // these two calls once at the end. The returned index dates from before the rebuild.
    if (rebuild) {
        shape->bezierList->InvalidateCurveList(0);
        shape->bezierList->RevalidateCurveList(1, shape, 1);
    }
    return index;
}

// gtest builds a new fixture for each test, so every test starts with its own stage; only the tick
// source and the preference outlive it.
class CurveEditScript : public ::testing::Test {
protected:
    // With snapping off, the coordinates expected below are plain sums of a start point and a
    // nudge.
    void SetUp() override { s.Run("snap off; tool arrow"); }
    // Runs even when a failed ASSERT leaves a test early, so neither a replaced clock nor a
    // changed preference reaches the next test.
    void TearDown() override
    {
        nubraui::ui::SetTickSource(nullptr);
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"ShowAnchorsAsSolid", 0);
    }
    SHAPE* FrameShape() { return &s.Frame()->shape; }
    // Call this after building the curves and before the edit under test: it drops the
    // transactions of the setup, so UndoTypes() then lists the steps of the edit alone.
    void Settled()
    {
        s.Frame()->Invalidate(CPicObj::kInvalidateSelf);
        s.Doc()->FreeTransactions(0);
    }
    ToolScriptStage s;
};

TEST_F(CurveEditScript, ShiftRightMovesSelectedAnchorsTenViewPixelsOnceAcrossTwoLists)
{
    AddEditCurve(FrameShape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    auto* drawing = new CPicShape(false);
    s.Frame()->AddChild(drawing);
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    AddEditCurve(&drawing->shape, {0, 2000}, {300, 2300}, {700, 2300}, {1000, 2000});
    Settled();
    for (SHAPE* shape : {FrameShape(), &drawing->shape}) {
        // Both shapes get a selected curve with just its first anchor selected. The handle at
        // index 1 is not selected, yet it has to travel with its anchor.
        CBezierCurveDef* def = shape->bezierList->GetCurveSegment(0);
        def->SelectCurve(1);
        def->SelectCurveBCP(0, 1);
    }
    ASSERT_TRUE(CBezierCurveEdit::KeyDown(s.View(), 124, true));
    // The vector must hold exactly one entry: two lists changed by one press still make a single
    // undo step.
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{CBezierCurveEdit::kEditMovePoint}) << s.History();
    for (SHAPE* shape : {FrameShape(), &drawing->shape}) {
        CBezierCurveList* list = shape->bezierList;
        ASSERT_EQ(list->GetNumCurves(), 1);
        const CBezierCurveDef* def = list->GetCurveSegment(0);
        // The curves differ only in height, so one set of sums serves both. Ten view pixels come
        // to 200 units here, so the anchor goes from x 0 to 200 and its handle from 300 to 500; a
        // nudge applied twice would give 400.
        const int y = shape == FrameShape() ? 0 : 2000;
        EXPECT_EQ(def->bcps[0].pt, (SPOINT{200, y})) << "the anchor, once";
        EXPECT_EQ(def->bcps[1].pt, (SPOINT{500, y + 300})) << "its handle";
        EXPECT_EQ(def->bcps[3].pt, (SPOINT{1000, y})) << "the other anchor stays";
    }
}

TEST_F(CurveEditScript, ASelectedCurveWithoutSelectedAnchorsMovesWholeAndDeleteRemovesAnchors)
{
    AddEditCurve(FrameShape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    AddEditCurve(FrameShape(), {1000, 0}, {1300, -200}, {1700, -500}, {2000, 0});
    Settled();
    CBezierCurveList* list = FrameShape()->bezierList;
    ASSERT_EQ(list->GetNumCurves(), 2);
    list->GetCurveSegment(0)->SelectCurve(1);
    ASSERT_TRUE(CBezierCurveEdit::KeyDown(s.View(), 125, false));
    // The moved curve is found by its new start, (0, 0) plus 20 down, and not by index, so its
    // place in the list after the edit doesn't matter. If neither curve moved, the fallback fails
    // the checks below.
    const CBezierCurveDef* moved = list->GetCurveSegment(0)->bcps[0].pt == SPOINT{0, 20} ? list->GetCurveSegment(0)
                                                                                          : list->GetCurveSegment(1);
    EXPECT_EQ(moved->bcps[0].pt, (SPOINT{0, 20}));
    EXPECT_EQ(moved->bcps[3].pt, (SPOINT{1000, 20}));
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{CBezierCurveEdit::kEditMovePoint}) << s.History();
    // Undo brings back the shared anchor at (1000, 0), and freeing the transactions leaves the
    // delete as the only step for the later UndoTypes() check. The list is fetched anew after
    // this, not reused from before the undo.
    s.Doc()->Undo();
    s.Doc()->FreeTransactions(0);

    // The shared anchor of the two curves, deleted: one curve remains.
    list = FrameShape()->bezierList;
    list->SelectAllCurveSegments(0);
    list->SelectAllCurveBCPS(0);
    for (long i = 0; i < list->GetNumCurves(); ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        // Indices 0 and 3 are the ends of a curve, 1 and 2 its handles. The shared anchor is
        // stored twice, as the end of one curve and the start of the other, so it is marked in
        // both.
        for (int a : {0, 3})
            if (def->bcps[a].pt == SPOINT{1000, 0}) {
                def->SelectCurve(1);
                def->SelectCurveBCP(a, 1);
            }
    }
    ASSERT_TRUE(CBezierCurveEdit::KeyDown(s.View(), 51, false));
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{CBezierCurveEdit::kEditPen}) << s.History();
    list = FrameShape()->bezierList;
    ASSERT_EQ(list->GetNumCurves(), 1);
    // The remaining curve spans the outer ends of the former pair, from (0, 0) to (2000, 0).
    EXPECT_EQ(list->GetCurveSegment(0)->bcps[0].pt, (SPOINT{0, 0}));
    EXPECT_EQ(list->GetCurveSegment(0)->bcps[3].pt, (SPOINT{2000, 0}));
}

TEST_F(CurveEditScript, TheConnectedWalkPastItsBudgetSelectsEveryCurve)
{
    // Two separate chains of two curves each.
    AddEditCurve(FrameShape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    AddEditCurve(FrameShape(), {1000, 0}, {1300, -300}, {1700, -300}, {2000, 0});
    AddEditCurve(FrameShape(), {0, 3000}, {300, 3300}, {700, 3300}, {1000, 3000});
    AddEditCurve(FrameShape(), {1000, 3000}, {1300, 2700}, {1700, 2700}, {2000, 3000});
    Settled();
    s.View()->SetDisplayBezierCurveHandles(true);
    // With 0 ms per reading the clock stands still, and the walk selects just the chain of two it
    // started in. With 300 ms per reading the time runs out, and all four curves end up selected.
    struct Case {
        const char* name;
        uint32_t msPerTick;
        int selected;
    } cases[] = {{"in time", 0, 2}, {"past the budget", 300, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t clock = 1000;
        // Each reading advances the clock first, so the slow case returns 1300, 1600, 1900 and so
        // on. The lambda holds references to locals of this loop pass, so it must be removed
        // before the pass ends.
        nubraui::ui::SetTickSource([&clock, &c] { return clock += c.msPerTick; });
        CBezierCurveList* list = FrameShape()->bezierList;
        // Clears what the previous case selected; otherwise its curves would be counted again.
        list->SelectAllCurveSegments(0);
        list->GetCurveSegment(0)->SelectCurve(1);
        CBezierCurveEdit::GetListOfConnectedCurves(FrameShape(), s.View());
        int selected = 0;
        for (long i = 0; i < list->GetNumCurves(); ++i)
            selected += list->IsCurveSelected(i);
        EXPECT_EQ(selected, c.selected);
        nubraui::ui::SetTickSource(nullptr);
    }
}

TEST_F(CurveEditScript, MovingTwelveHundredCurvesUndoesWithTheirCurves)
{
    SHAPE* shape = FrameShape();
    for (int i = 0; i < 1200; ++i)
        AddEditCurve(shape, {0, 100 * i}, {100, 100 * i + 40}, {200, 100 * i + 40}, {300, 100 * i}, false);
    // One rebuild for all 1200 curves. They lie 100 units apart and their control points rise only
    // 40, so no curve meets the next and the count stays 1200.
    shape->bezierList->InvalidateCurveList(0);
    shape->bezierList->RevalidateCurveList(1, shape, 1);
    Settled();
    CBezierCurveList* list = shape->bezierList;
    ASSERT_EQ(list->GetNumCurves(), 1200);
    // Only curves are selected, no anchors, so each one moves whole.
    list->SelectAllCurveSegments(1);
    ASSERT_TRUE(CBezierCurveEdit::KeyDown(s.View(), 124, false));
    EXPECT_EQ(FrameShape()->bezierList->GetCurveSegment(0)->bcps[0].pt, (SPOINT{20, 0}));
    s.Doc()->Undo();
    list = FrameShape()->bezierList;
    ASSERT_EQ(list->GetNumCurves(), 1200);
    // Samples seven curves, from index 0 to 1194. Every curve started at x 0, so the check holds
    // whatever the order in the list; one left out of the undo would still stand at 20.
    for (long i = 0; i < list->GetNumCurves(); i += 199)
        EXPECT_EQ(list->GetCurveSegment(i)->bcps[0].pt.x, 0) << i;
}

// Keeps the kinds of the handles drawn.
class HandleRecorder : public CDraw
{
public:
    // Records the call and draws nothing. Overriding one overload hides the others of the base
    // class, hence the using line.
    void DrawHandle(SPOINT*, int kind, SRGB*) override { kinds.push_back(kind); }
    using CDraw::DrawHandle;
    std::vector<int> kinds;
};

TEST_F(CurveEditScript, TheSolidAnchorsPreferenceSwapsSolidAndHollowSquares)
{
    const SPOINT pts[4] = {{0, 0}, {300, 300}, {700, 300}, {1000, 0}};
    constexpr int solid = CBezierCurveDragDraw::kSquare;
    constexpr int hollow = CBezierCurveDragDraw::kSquare + CBezierCurveDragDraw::kHollow;
    for (int preference : {0, 1}) {
        SCOPED_TRACE(preference);
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"ShowAnchorsAsSolid", preference);
        HandleRecorder draw;
        // The first anchor selected, the last not; no handles shown.
        CBezierCurveDragDraw::AddCurveControlPoints(&draw, pts, 4, true, true, false, false, true, false, false,
                                                    nullptr, nullptr, nullptr, false);
        // Selection and preference together decide the square. With 0 the selected first anchor is
        // solid and the unselected last one hollow; with 1 they swap.
        const std::vector<int> expected = preference ? std::vector<int>{hollow, solid} : std::vector<int>{solid, hollow};
        EXPECT_EQ(draw.kinds, expected);
    }
}

// Keeps the anchors and dots drawn with the colour they were given.
class HandlePointRecorder : public CDraw
{
public:
    void DrawHandle(SPOINT* p, int kind, SRGB* colour) override
    {
        if (kind != CBezierCurveDragDraw::kCircle)   // handle dots aside
            anchors.push_back(*p);
        // Colours are kept for the handle dots too, so this list can be longer than the anchors. A
        // null colour is stored as 0, which can't equal the opaque layer colour and so fails the
        // comparison.
        colours.push_back(colour ? colour->all : 0);
    }
    using CDraw::DrawHandle;
    std::vector<SPOINT> anchors;
    std::vector<uint32_t> colours;
};

bool HasHandlePoint(const std::vector<SPOINT>& points, SPOINT p)
{
    for (const SPOINT& q : points)
        if (q.x == p.x && q.y == p.y)
            return true;
    return false;
}

// The view draws the selected curves of the frame's drawing and of its
// drawing objects (through their matrix) in the layer's colour; curves not
// selected, and those of a hidden or locked layer, are not drawn.
TEST_F(CurveEditScript, ThePathHandlesShowTheSelectedCurvesOfTheVisibleUnlockedLayers)
{
    AddEditCurve(FrameShape(), {0, 0}, {300, 300}, {700, 300}, {1000, 0});
    AddEditCurve(FrameShape(), {0, 4000}, {300, 4300}, {700, 4300}, {1000, 4000});
    auto* drawing = new CPicShape(false);
    s.Frame()->AddChild(drawing);
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    // The shift makes the matrix visible in the result: the anchor at (0, 2000) must be drawn at
    // (500, 2000), and (1000, 2000) at (1500, 2000).
    drawing->matrix.tx = 500;
    AddEditCurve(&drawing->shape, {0, 2000}, {300, 2300}, {700, 2300}, {1000, 2000});
    Settled();
    FrameShape()->bezierList->GetCurveSegment(0)->SelectCurve(1);
    drawing->shape.bezierList->GetCurveSegment(0)->SelectCurve(1);
    CPicLayer* layer = s.Frame()->Layer();
    ASSERT_NE(layer, nullptr);
    // The alpha bits are forced on because the handles are expected in the opaque form of the
    // layer's colour.
    const uint32_t layerColour = layer->GetLayerColor() | 0xFF000000u;
    struct Case {
        const char* name;
        bool hidden, locked;
        // Four is two selected curves with two anchors each; the frame's second curve, at y 4000,
        // would add two more if selection were ignored.
        size_t anchors;
    } cases[] = {{"shown", false, false, 4}, {"hidden", true, false, 0}, {"locked", false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->SetHidden(c.hidden, false);
        layer->SetLocked(c.locked, false);
        HandlePointRecorder draw;
        s.View()->DrawBezierHandles(&draw);
        EXPECT_EQ(draw.anchors.size(), c.anchors);
        if (c.anchors) {
            EXPECT_TRUE(HasHandlePoint(draw.anchors, {0, 0}));
            EXPECT_TRUE(HasHandlePoint(draw.anchors, {1000, 0}));
            EXPECT_TRUE(HasHandlePoint(draw.anchors, {500, 2000}));
            EXPECT_TRUE(HasHandlePoint(draw.anchors, {1500, 2000}));
            EXPECT_FALSE(HasHandlePoint(draw.anchors, {0, 4000})) << "not selected";
            for (uint32_t colour : draw.colours)
                EXPECT_EQ(colour, layerColour);
        }
    }
    layer->SetHidden(false, false);
    layer->SetLocked(false, false);
}

} // namespace
