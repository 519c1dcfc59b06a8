// The pen driven through the stage node: every segment goes into the
// destination's curve list and edges as one "Pen" step when its end anchor
// is released; the path closes on its first anchor and ends open on a
// double click, Return or another tool. Dragging shapes the handles
// (mirrored, a cusp with Option, 45 degrees with Shift, the anchor moved
// with the space bar); on a selected path presses convert, delete and add
// anchors; the cursors tell what a press will do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BezierSelectTool.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "Renderer/Draw.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "FrameMotion/FrameMotion.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

constexpr uint32_t kPenRed = 0xffff0000u;
constexpr int kPenStep = CBezierPenTool::kEditPen;

struct PenEdge {
    SPOINT a, b;
    bool straight;
};

std::vector<PenEdge> PenEdgesOf(SHAPE* shape)
{
    std::vector<PenEdge> edges;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const CURVE& c = e->curve;
        edges.push_back({SPOINT{c.anchor1.x >> 8, c.anchor1.y >> 8}, SPOINT{c.anchor2.x >> 8, c.anchor2.y >> 8},
                         c.isLine != 0});
    }
    return edges;
}

bool PenHasEnd(const std::vector<PenEdge>& edges, SPOINT p)
{
    for (const PenEdge& e : edges)
        if ((e.a.x == p.x && e.a.y == p.y) || (e.b.x == p.x && e.b.y == p.y))
            return true;
    return false;
}

class PenScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        CColorManager& colours = theColorManager;
        colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
        colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
        colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
        tools = CKestoToolManager::GetInstance();
        tools->useObjectDrawingModel = false;
        pen = tools->Pen();
        s.Run("snap off; tool pen");
    }
    void TearDown() override
    {
        pen->EndPath();
        tools->useObjectDrawingModel = false;
        s.Run("pref Application/ShowPreciseCursors 0");
    }
    std::vector<PenEdge> Edges() { return PenEdgesOf(&s.Frame()->shape); }
    CBezierCurveList* List() { return s.Frame()->shape.bezierList; }
    long Curves() { return List() ? List()->GetNumCurves() : 0; }
    std::string CurveText() { return tooltest::CurveListText(List()); }

    ToolScriptStage s;
    CKestoToolManager* tools = nullptr;
    CBezierPenTool* pen = nullptr;
};

TEST_F(PenScript, ATriangleClosesOnItsFirstAnchorOneStepPerSegment)
{
    s.Run("click 0,0; click 100,0");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{kPenStep}) << s.History();
    EXPECT_EQ(Edges().size(), 1u) << s.Shapes();
    s.Run("click 100,100; click 0,0");
    EXPECT_FALSE(pen->Drawing()) << "closing ends the path";
    const std::vector<PenEdge> edges = Edges();
    ASSERT_EQ(edges.size(), 3u) << s.Shapes();
    for (const PenEdge& e : edges)
        EXPECT_TRUE(e.straight);
    for (SPOINT corner : {SPOINT{0, 0}, SPOINT{2000, 0}, SPOINT{2000, 2000}})
        EXPECT_TRUE(PenHasEnd(edges, corner)) << corner.x << "," << corner.y << "\n" << s.Shapes();
    EXPECT_EQ(Curves(), 3) << CurveText();
    EXPECT_NE(CurveText().find("2000,2000 2000,2000 0,0 0,0"), std::string::npos) << CurveText();
    EXPECT_EQ(s.FillAt(SPOINT{1500, 500}), kPenRed) << s.Shapes();
    EXPECT_EQ(s.FillAt(SPOINT{500, 1500}), 0u) << "outside the triangle";
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, kPenStep, kPenStep})) << s.History();
    s.Doc()->Undo();
    EXPECT_EQ(Edges().size(), 2u) << s.Shapes();
    EXPECT_EQ(Curves(), 2) << CurveText();
    s.Doc()->Redo();
    EXPECT_EQ(Edges().size(), 3u) << s.Shapes();
    EXPECT_EQ(Curves(), 3) << CurveText();
    EXPECT_EQ(s.FillAt(SPOINT{1500, 500}), kPenRed);
    for (bool package : {false, true}) {
        SCOPED_TRACE(package ? "package" : "single file");
        const ToolScriptStage::Reopened reopened = s.SaveAndReopen(package);
        EXPECT_NE(reopened.saved.find("2000"), std::string::npos) << reopened.saved;
        EXPECT_EQ(reopened.read, reopened.saved);
    }
}

TEST_F(PenScript, EachWayOfEndingOpenLeavesTheSegmentsWithoutFill)
{
    struct Case {
        const char* name;
        const char* ending;
    } cases[] = {
        {"double click", "dbl 100,100"},
        {"Return", "click 100,100; key 36"},
        {"another tool", "click 100,100; tool arrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage stage;
        stage.Run("snap off; tool pen; click 0,0; click 100,0");
        stage.Run(c.ending);
        EXPECT_FALSE(pen->Drawing());
        const std::vector<PenEdge> edges = PenEdgesOf(&stage.Frame()->shape);
        EXPECT_EQ(edges.size(), 2u) << stage.Shapes();
        EXPECT_TRUE(PenHasEnd(edges, SPOINT{2000, 2000})) << stage.Shapes();
        EXPECT_EQ(stage.FillAt(SPOINT{1500, 500}), 0u) << "an open path has no fill";
        EXPECT_EQ(stage.UndoTypes(), (std::vector<int>{kPenStep, kPenStep})) << stage.History();
        // The next click starts a new path.
        stage.Run("tool pen; click 200,0; click 300,0; key 36");
        EXPECT_EQ(PenEdgesOf(&stage.Frame()->shape).size(), 3u) << stage.Shapes();
        stage.Doc()->Undo();
        EXPECT_EQ(PenEdgesOf(&stage.Frame()->shape).size(), 2u) << stage.Shapes();
        pen->EndPath();
    }
}

TEST_F(PenScript, AfterAnUndoThePathGoesOnFromTheSegmentLeft)
{
    s.Run("click 0,0; click 100,0; click 100,100");
    s.Doc()->Undo();
    ASSERT_EQ(Curves(), 1) << CurveText();
    s.Run("click 200,200; key 36");
    EXPECT_EQ(CurveText(), "0,0 0,0 2000,0 2000,0 sel\n2000,0 2000,0 4000,4000 4000,4000 sel\n");
}

// Every frame answers that it belongs to a motion tween.
class PenMotionEverywhere : public kestopro::FrameMotion
{
public:
    bool IsMotionObject(CPicFrame* span, bool) override { return span != nullptr; }
};

TEST_F(PenScript, OnAMotionTweensFrameThePenAddsNoPoints)
{
    s.Run("click 0,0; click 100,0; key 36");
    PenMotionEverywhere motion;
    kestopro::FrameMotion* previous = kestopro::SetFrameMotion(&motion);
    s.Run("click 200,200; click 300,200; key 36");
    EXPECT_EQ(Curves(), 1) << CurveText();
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{kPenStep}) << s.History();
    struct Case {
        const char* tool;
        uint32_t cursor;
    } cases[] = {
        {"penplus", CBezierPenTool::kCurPenNew},
        {"penminus", CBezierPenTool::kCurPenSubstract},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        s.Run(std::string("tool ") + c.tool + "; move 300,300");
        EXPECT_EQ(s.Cursor(), c.cursor);
    }
    // The start of the path is never deleted.
    s.Run("click 0,0");
    EXPECT_EQ(Curves(), 1) << CurveText();
    kestopro::SetFrameMotion(previous);
}

TEST_F(PenScript, AnotherCurrentLayerEndsThePath)
{
    s.Run("click 0,0; click 100,0");
    ASSERT_TRUE(pen->Drawing());
    ksadocmodel::messaging::GetLayerChangedMessageBroadcaster().BroadcastMessage({});
    EXPECT_FALSE(pen->Drawing());
    s.Run("click 200,200; click 300,200; key 36");
    EXPECT_EQ(Curves(), 2) << "a new path: " << CurveText();
    EXPECT_NE(CurveText().find("4000,4000 4000,4000 6000,4000 6000,4000"), std::string::npos) << CurveText();
}

TEST_F(PenScript, DraggingShapesTheHandles)
{
    struct Case {
        const char* name;
        const char* drag;
        const char* curve;   // the first segment's curve
    } cases[] = {
        // The incoming handle mirrors the dragged one: 2 x anchor - pointer.
        {"mirrored", "down 100,0; move 100,30; move 120,50; up 120,50", "0,0 0,0 1600,-1000 2000,0"},
        // Option keeps the incoming handle where it was: a cusp.
        {"cusp", "down 100,0; move 100,30; move 120,50 alt; up 120,50 alt", "0,0 0,0 2000,-600 2000,0"},
        // The space bar moves the anchor with the pointer, keeping the
        // handle's offset.
        {"space", "down 100,0; move 110,10; key 49; move 130,10; up 130,10", "0,0 0,0 2200,-200 2400,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage stage;
        stage.Run("snap off; tool pen; click 0,0");
        stage.Run(c.drag);
        stage.Run("key 49 up; key 36");
        const std::string curves = tooltest::CurveListText(stage.Frame()->shape.bezierList);
        EXPECT_EQ(curves.substr(0, curves.find('\n')).substr(0, std::string(c.curve).size()), c.curve) << curves;
        EXPECT_EQ(stage.UndoTypes(), std::vector<int>{kPenStep}) << stage.History();
        pen->EndPath();
    }
}

TEST_F(PenScript, ShiftPutsTheAnchorOnA45DegreeLineOrSnapsTheHandle)
{
    // Within 60 twips of the press: the anchor goes onto the diagonal.
    s.Run("click 0,0; click 100,90 shift; key 36");
    EXPECT_NE(CurveText().find("0,0 0,0 2000,2000 2000,2000"), std::string::npos) << CurveText();
    // Beyond: the handle direction snaps, the anchor stays.
    s.Run("click 200,0; down 300,0; move 340,10 shift; up 340,10 shift; key 36");
    const std::string text = CurveText();
    EXPECT_NE(text.find("4000,0 4000,0 5200,0 6000,0"), std::string::npos) << "handles on the axis: " << text;
}

TEST_F(PenScript, ACancelledDragLeavesDocumentAndHistoryAsBefore)
{
    s.Run("click 0,0; click 100,0");
    const std::string history = s.History();
    s.Run("down 100,100; move 150,150; cancel");
    EXPECT_EQ(s.History(), history);
    EXPECT_EQ(Edges().size(), 1u) << s.Shapes();
    EXPECT_EQ(Curves(), 1);
    EXPECT_TRUE(pen->Drawing());
    // The path goes on from its last anchor.
    s.Run("click 100,100; key 36");
    EXPECT_EQ(Edges().size(), 2u) << s.Shapes();
    EXPECT_TRUE(PenHasEnd(Edges(), SPOINT{2000, 2000}));
    // A first-anchor press records nothing, cancelled or not.
    s.Run("down 300,300; move 320,320; cancel; click 400,400; key 36");
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, kPenStep})) << s.History();
}

TEST_F(PenScript, TheModesFollowOptionAndCommand)
{
    struct Case {
        const char* tool;
        int base, option, both;
    } cases[] = {
        {"pen", 0, 3, 0},
        {"penplus", 1, 2, 0},
        {"penminus", 2, 1, 0},
        {"penmodify", 3, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        s.Run(std::string("tool ") + c.tool);
        EXPECT_EQ(pen->GetCurrentMode(false, false), c.base);
        EXPECT_EQ(pen->GetCurrentMode(false, true), c.base);
        EXPECT_EQ(pen->GetCurrentMode(true, false), c.option);
        EXPECT_EQ(pen->GetCurrentMode(true, true), c.both);
    }
}

TEST_F(PenScript, TheCursorsTellWhatAPressDoes)
{
    // Another path's open end first, no longer selected.
    s.Run("click 0,200; click 100,200; key 36");
    List()->SelectAllCurveSegments(0);
    List()->SelectAllCurveBCPS(0);
    s.Run("click 0,0; click 100,0; click 100,100");
    struct Case {
        const char* move;
        uint32_t cursor;
    } cases[] = {
        {"move 0,0", CBezierPenTool::kCurPenClose},
        {"move 0,200", CBezierPenTool::kCurPenWeld},
        {"move 100,100", CBezierPenTool::kCurPenCorner},
        // Option makes the press a convert: neither close nor weld.
        {"move 0,0 alt", CBezierPenTool::kCurEditAnchor},
        {"move 0,200 alt", CBezierPenTool::kCurEditAnchor},
        {"move 300,300", CBezierPenTool::kCurPen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        s.Run(c.move);
        EXPECT_EQ(s.Cursor(), c.cursor);
    }
    s.Run("key 36; move 300,300");
    EXPECT_EQ(s.Cursor(), CBezierPenTool::kCurPenNew);
}

TEST_F(PenScript, CapsLockGivesThePreciseTwinsOfThePenCursorsOnly)
{
    s.Run("click 0,0; click 100,0; click 100,100");
    struct Case {
        int preference;
        const char* move;
        uint32_t cursor;
    } cases[] = {
        {0, "move 0,0 caps", 15375},
        {0, "move 100,100 caps", 15376},
        {0, "move 300,300 caps", CBezierPenTool::kCurPrecisePath},
        {1, "move 0,0 caps", CBezierPenTool::kCurPenClose},
        {1, "move 0,0", 15375},
        {0, "move 0,0", CBezierPenTool::kCurPenClose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        s.Run("pref Application/ShowPreciseCursors " + std::to_string(c.preference));
        s.Run(c.move);
        EXPECT_EQ(s.Cursor(), c.cursor);
    }
    // The anchor tools' cursors stay plain.
    s.Run("pref Application/ShowPreciseCursors 0; tool penplus; move 300,300 caps");
    EXPECT_EQ(s.Cursor(), CBezierPenTool::kCurPenAdd);
    s.Run("tool penminus; move 300,300 caps");
    EXPECT_EQ(s.Cursor(), CBezierPenTool::kCurPenSubstract);
    s.Run("tool penmodify; move 300,300 caps");
    EXPECT_EQ(s.Cursor(), CBezierPenTool::kCurEditAnchor);
}

TEST_F(PenScript, TheStrokeSizeKeysStepByAPixelWithinBounds)
{
    struct Case {
        int16_t width;
        bool increase;
        int16_t expected;
    } cases[] = {
        {20, false, 20},
        {30, false, 10},
        {40, true, 60},
        {3990, true, 4000},
        {4000, true, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(c.width); return width; }(), true, false, false);
        if (c.increase)
            pen->IncreaseStrokeSize();
        else
            pen->DecreaseStrokeSize();
        EXPECT_EQ(theColorManager.m_strokeLine.thickness, c.expected);
        EXPECT_EQ(pen->strokeStyle.thickness, c.expected);
    }
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
}

TEST_F(PenScript, InObjectDrawingModeTheFirstSegmentPutsOneDrawingObjectOnStage)
{
    tools->useObjectDrawingModel = true;
    s.Run("click 0,0; click 100,0");
    EXPECT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\n");
    s.Run("click 100,100; click 0,0");
    EXPECT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\n");
    EXPECT_TRUE(Edges().empty()) << "nothing merges into the frame: " << s.Shapes();
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, kPenStep, kPenStep})) << s.History();
    auto* drawing = static_cast<CPicShape*>(s.Frame()->GetFirstChild());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->shape.bezierList ? drawing->shape.bezierList->GetNumCurves() : 0, 3);
}

TEST_F(PenScript, EndingOnAnotherDrawingObjectsOpenEndMergesBothIntoOne)
{
    tools->useObjectDrawingModel = true;
    s.Run("click 0,200; click 100,200; key 36");
    s.Run("click 0,0; click 100,0");
    ASSERT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\nshape kind 1 at 0,0 selected\n");
    s.Run("move 100,200");
    EXPECT_EQ(s.Cursor(), CBezierPenTool::kCurPenWeld);
    s.Run("click 100,200");
    EXPECT_FALSE(pen->Drawing()) << "the join ends the path";
    ASSERT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\n");
    auto* joined = static_cast<CPicShape*>(s.Frame()->GetFirstChild());
    CBezierCurveList* list = joined->shape.bezierList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetNumCurves(), 3) << tooltest::CurveListText(list);
    for (long i = 0; i < list->GetNumCurves(); ++i)
        EXPECT_TRUE(list->IsCurveSelected(i)) << i;
    EXPECT_EQ(PenEdgesOf(&joined->shape).size(), 3u) << s.Shapes();
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, kPenStep, kPenStep})) << s.History();
    s.Doc()->Undo();
    EXPECT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\nshape kind 1 at 0,0 selected\n");
    s.Doc()->Redo();
    EXPECT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\n");
}

TEST_F(PenScript, UndoingThePenShapesFirstSegmentLetsThePenDropIt)
{
    tools->useObjectDrawingModel = true;
    s.Run("click 0,0; click 100,0");
    ASSERT_NE(s.Objects(), "");
    s.Doc()->Undo();
    EXPECT_EQ(s.Objects(), "");
    // The pen no longer holds the object the undo took away.
    s.Run("click 200,200; click 300,200; key 36");
    EXPECT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\n");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{kPenStep}) << s.History();
}

TEST_F(PenScript, OnASelectedPathAPressConvertsDeletesOrAddsAnAnchor)
{
    // An open path with a smooth anchor between two segments.
    s.Run("click 0,0; down 100,0; move 120,50; up 120,50; click 200,0; key 36");
    ASSERT_EQ(Curves(), 2) << CurveText();
    ASSERT_NE(CurveText().find("1600,-1000 2000,0"), std::string::npos) << CurveText();
    // The smooth anchor becomes a corner: its handles go onto it.
    s.Run("click 100,0");
    EXPECT_EQ(CurveText(), "0,0 0,0 2000,0 2000,0 sel\n2000,0 2000,0 4000,0 4000,0 sel\n");
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, kPenStep, kPenStep})) << s.History();
    // The corner is deleted: one curve is left.
    s.Run("click 100,0");
    EXPECT_EQ(Curves(), 1) << CurveText();
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, kPenStep, kPenStep, kPenStep})) << s.History();
    s.Doc()->Undo();
    EXPECT_EQ(Curves(), 2) << CurveText();
    s.Doc()->Undo();
    EXPECT_NE(CurveText().find("1600,-1000 2000,0"), std::string::npos) << CurveText();
    s.Doc()->Redo();
    s.Doc()->Redo();
    EXPECT_EQ(Curves(), 1) << CurveText();
}

TEST_F(PenScript, EachWayOfConvertingASmoothAnchorGivesACorner)
{
    struct Case {
        const char* name;
        const char* press;
    } cases[] = {
        {"convert tool", "tool penmodify; click 100,0"},
        {"pen with Option", "click 100,0 alt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage stage;
        stage.Run("snap off; tool pen; click 0,0; down 100,0; move 120,50; up 120,50; key 36");
        stage.Run(c.press);
        EXPECT_EQ(tooltest::CurveListText(stage.Frame()->shape.bezierList), "0,0 0,0 2000,0 2000,0 sel\n");
        EXPECT_EQ(stage.UndoTypes(), (std::vector<int>{kPenStep, kPenStep})) << stage.History();
        pen->EndPath();
    }
}

TEST_F(PenScript, ASegmentClickAddsAnAnchorAloneSelectedInAddMode)
{
    s.Run("click 0,0; click 200,0; key 36");
    s.Run("tool penplus; click 100,0");
    EXPECT_EQ(CurveText(), "0,0 0,0 2000,0 2000,0 sel\n2000,0 2000,0 4000,0 4000,0 sel\n");
    EXPECT_EQ(Edges().size(), 2u) << s.Shapes();
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, kPenStep})) << s.History();
    CBezierCurveList* list = List();
    int selectedAnchors = 0;
    for (long i = 0; i < list->GetNumCurves(); ++i)
        for (long k : {0L, 3L})
            if (list->GetCurveSegment(i)->IsCurveBCPSelected(k)) {
                ++selectedAnchors;
                EXPECT_EQ(list->GetAnchorBCP(i, k)->x, 2000);
            }
    EXPECT_GE(selectedAnchors, 1);
    // The delete tool takes it away again.
    s.Run("tool penminus; click 100,0");
    EXPECT_EQ(Curves(), 1) << CurveText();
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, kPenStep, kPenStep})) << s.History();
}

TEST_F(PenScript, AClickOnAnOpenEndContinuesThePathWithItsOutHandle)
{
    s.Run("click 0,0; down 100,0; move 120,50; up 120,50; key 36");
    ASSERT_EQ(Curves(), 1);
    s.Run("move 100,0");
    EXPECT_EQ(s.Cursor(), CBezierPenTool::kCurPenContinue);
    s.Run("click 100,0; click 200,0; key 36");
    ASSERT_EQ(Curves(), 2) << CurveText();
    EXPECT_NE(CurveText().find("2000,0 2400,1000 4000,0 4000,0"), std::string::npos) << CurveText();
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, kPenStep})) << s.History();
}

TEST_F(PenScript, ADragFromAnOpenEndContinuesFromExactlyThatEnd)
{
    s.Run("click 0,0; click 100,0; key 36");
    // Pressed a pixel off the end, dragged: the end keeps its place.
    s.Run("move 101,1; down 101,1; move 120,30; up 120,30; click 200,100; key 36");
    ASSERT_EQ(Curves(), 2) << CurveText();
    EXPECT_NE(CurveText().find("2000,0 2400,600 4000,2000 4000,2000"), std::string::npos) << CurveText();
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, kPenStep})) << s.History();
}

TEST_F(PenScript, ALineCrossingAPenCurveSplitsItIntoTwoCubics)
{
    s.Run("click 0,0; down 200,0; move 220,50; up 220,50; key 36");
    ASSERT_EQ(Curves(), 1) << CurveText();
    s.Run("tool line; down 100,-100; up 100,100");
    // The pen's curve: two cubics meeting where the line crosses it.
    int penHalves = 0;
    CBezierCurveList* list = List();
    for (long i = 0; i < list->GetNumCurves(); ++i) {
        const SPOINT* a = list->GetAnchorBCP(i, 0);
        const SPOINT* b = list->GetAnchorBCP(i, 3);
        if ((a->x == 0 && a->y == 0) || (b->x == 4000 && b->y == 0) || (a->x == 4000 && a->y == 0) ||
            (b->x == 0 && b->y == 0))
            ++penHalves;
    }
    EXPECT_EQ(penHalves, 2) << CurveText();
}

TEST_F(PenScript, WithAPathInProgressOnlyTheBezierKeysReachTheCurves)
{
    s.Run("click 0,0; click 100,0");
    const std::string curves = CurveText(), shapes = s.Shapes();
    s.Run("key 123");
    EXPECT_EQ(CurveText(), curves) << "no nudge while drawing";
    EXPECT_EQ(s.Shapes(), shapes);
    EXPECT_TRUE(pen->Drawing());
    // Ended, the arrow keys nudge the selected anchor in one "Move Point".
    s.Run("key 36; key 123");
    EXPECT_NE(CurveText(), curves);
    EXPECT_EQ(s.UndoTypes().back(), 174) << s.History();
}

TEST_F(PenScript, CommandPutsTheViewIntoBezierSelectionMode)
{
    // A selected drawing object keeps the view's handles.
    tools->useObjectDrawingModel = true;
    s.Run("click 0,0; click 100,0; key 36");
    ASSERT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\n");
    s.Run("key 55 cmd");
    EXPECT_EQ(s.View()->GetMode(), 12);
    s.Run("key 55 up");
    EXPECT_EQ(s.View()->GetMode(), 0);
}

// With Command the pen is the subselection tool: over an anchor the pointer
// shows the subselection's anchor cursor and a drag moves the anchor in one
// "Move Point" step; the path in progress goes on from the moved last anchor.
TEST_F(PenScript, WithCommandThePenMovesAnchorsAndThePathFollows)
{
    s.Run("click 0,0; click 100,0");
    s.Run("move 100,0 cmd");
    EXPECT_EQ(s.Cursor(), CBezierSelectTool::kCursorDirectSelectAnchor);
    s.Run("move 50,40 cmd");
    EXPECT_EQ(s.Cursor(), CBezierSelectTool::kCursorDirectSelect);
    s.Run("down 100,0 cmd; move 100,20 cmd; move 100,50 cmd; up 100,50 cmd");
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, CBezierCurveEdit::kEditMovePoint})) << s.History();
    EXPECT_NE(CurveText().find("0,0 0,0 2000,1000 2000,1000"), std::string::npos) << CurveText();
    ASSERT_TRUE(pen->Drawing());
    s.Run("click 200,50; key 36");
    EXPECT_NE(CurveText().find("2000,1000 2000,1000 4000,1000 4000,1000"), std::string::npos) << CurveText();
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, CBezierCurveEdit::kEditMovePoint, kPenStep}))
        << s.History();
    s.Doc()->Undo();
    s.Doc()->Undo();
    EXPECT_EQ(CurveText().find("2000,1000"), std::string::npos) << CurveText();
}

// A drag from the last anchor of the path in progress pulls the handle of
// the next segment out of it: the segment before takes the mirrored handle
// (one "Move Point" step) and the next segment leaves along the pulled one.
TEST_F(PenScript, DraggingTheLastAnchorPullsTheNextSegmentsHandle)
{
    s.Run("click 0,0; click 100,0; move 100,0");
    EXPECT_EQ(s.Cursor(), CBezierPenTool::kCurPenCorner);
    s.Run("down 100,0; move 110,15; move 120,30; up 120,30");
    EXPECT_EQ(CurveText(), "0,0 0,0 1600,-600 2000,0 sel\n");
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, CBezierCurveEdit::kEditMovePoint})) << s.History();
    EXPECT_EQ(CBezierPenTool::cubicPoints[1], (SPOINT{2400, 600}));
    ASSERT_TRUE(pen->Drawing());
    s.Run("click 200,0; key 36");
    ASSERT_EQ(Curves(), 2) << CurveText();
    EXPECT_NE(CurveText().find("2000,0 2400,600 4000,0 4000,0"), std::string::npos) << CurveText();
    const ToolScriptStage::Reopened reopened = s.SaveAndReopen(false);
    EXPECT_EQ(reopened.read, reopened.saved);
}

// A Convert drag on an open end pulls handles out of the corner; in mode 4
// (Convert with Option) the path stays as it was and the pulled curve is
// added as a copy.
TEST_F(PenScript, AConvertDragPullsHandlesAndModeFourCopiesTheCurve)
{
    struct Case {
        const char* name;
        const char* drag;
        const char* curves;
        size_t edges;   // the straight segment's one, the curve's two
    } cases[] = {
        {"convert", "down 100,0; move 110,15; move 120,30; up 120,30", "0,0 0,0 1600,-600 2000,0 sel\n", 2},
        {"mode 4", "down 100,0 alt; move 110,15 alt; move 120,30 alt; up 120,30 alt",
         "0,0 0,0 2000,0 2000,0 sel\n0,0 0,0 1600,-600 2000,0 sel\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage stage;
        stage.Run("snap off; tool pen; click 0,0; click 100,0; key 36; tool penmodify");
        stage.Run(c.drag);
        EXPECT_EQ(tooltest::CurveListText(stage.Frame()->shape.bezierList), c.curves);
        EXPECT_EQ(stage.UndoTypes(), (std::vector<int>{kPenStep, CBezierCurveEdit::kEditMovePoint}))
            << stage.History();
        EXPECT_EQ(PenEdgesOf(&stage.Frame()->shape).size(), c.edges) << stage.Shapes();
        stage.Doc()->Undo();
        EXPECT_EQ(tooltest::CurveListText(stage.Frame()->shape.bezierList), "0,0 0,0 2000,0 2000,0 sel\n");
        pen->EndPath();
    }
}

// Counts the anchors the stage's path handles draw.
class PenHandleCounter : public CDraw
{
public:
    void DrawHandle(SPOINT*, int, SRGB*) override { ++handles; }
    using CDraw::DrawHandle;
    int handles = 0;
};

// The pen shows the curve handles while it is the tool, so the selected
// path's anchors are drawn on the stage; the arrow hides them again.
TEST_F(PenScript, ThePenShowsTheSelectedPathsAnchorsOnTheStage)
{
    s.Run("click 0,0; click 100,0; key 36");
    EXPECT_TRUE(s.View()->CurveHandlesShown());
    PenHandleCounter draw;
    s.View()->DrawBezierHandles(&draw);
    EXPECT_GE(draw.handles, 2) << "both anchors of the segment";
    struct Case {
        const char* tool;
        bool shown;
    } cases[] = {{"bezierSelect", true}, {"arrow", false}, {"pen", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        s.Run(std::string("tool ") + c.tool);
        EXPECT_EQ(s.View()->CurveHandlesShown(), c.shown);
    }
}

// After a Command drag the view's point handles frame the points where they
// are now, not where they were.
TEST_F(PenScript, AfterACommandDragTheHandlesFrameTheMovedPoints)
{
    s.Run("click 0,0; click 100,0; key 36");
    s.Run("key 55 cmd; down 100,0 cmd; move 100,20 cmd; move 100,50 cmd; up 100,50 cmd");
    ASSERT_EQ(s.View()->GetMode(), 12);
    ASSERT_EQ(s.UndoTypes().back(), CBezierCurveEdit::kEditMovePoint) << s.History();
    const SRECT handles = s.View()->GetHandleRect();
    EXPECT_GE(handles.ymax, 1000) << handles.ymin << ".." << handles.ymax;
    s.Run("key 55 up");
}

// In object drawing mode the pulled handle and the next segment stay in the
// pen's drawing object.
TEST_F(PenScript, InObjectDrawingModeTheLastAnchorsPullKeepsThePathInItsObject)
{
    tools->useObjectDrawingModel = true;
    s.Run("click 0,0; click 100,0; down 100,0; move 110,15; move 120,30; up 120,30; click 200,0; key 36");
    ASSERT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\n");
    CPicShape* drawing = s.Frame()->GetFirstChild()->GetCPicShapePtr();
    ASSERT_TRUE(drawing);
    EXPECT_EQ(tooltest::CurveListText(drawing->shape.bezierList),
              "0,0 0,0 1600,-600 2000,0 sel\n2000,0 2400,600 4000,0 4000,0 sel\n");
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kPenStep, CBezierCurveEdit::kEditMovePoint, kPenStep}))
        << s.History();
}

// A press on an anchor that could start a path also goes to the
// subselection tool: with Option and Command on a path not selected the pen
// goes no further, and the subselection's gesture pulls the anchor's handles.
TEST_F(PenScript, OptionCommandOnAnUnselectedPathsEndPullsItsHandles)
{
    s.Run("click 0,0; click 100,0; key 36");
    List()->SelectAllCurveSegments(0);
    List()->SelectAllCurveBCPS(0);
    s.Doc()->FreeTransactions(0);
    s.Run("down 100,0 alt cmd; move 110,15 alt cmd; move 120,30 alt cmd; up 120,30 alt cmd");
    EXPECT_FALSE(pen->Drawing());
    EXPECT_EQ(CurveText(), "0,0 0,0 1600,-600 2000,0 sel\n");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{CBezierCurveEdit::kEditMovePoint}) << s.History();
    s.Doc()->Undo();
    EXPECT_EQ(CurveText(), "0,0 0,0 2000,0 2000,0 sel\n");
}

} // namespace
