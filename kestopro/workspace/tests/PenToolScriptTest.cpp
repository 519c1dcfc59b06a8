// The pen driven through the stage node: clicks put corners, a dragged press
// a smooth anchor with mirrored handles; the path ends closed on its first
// anchor or open on a double click, Return or another tool, each time as
// one "Pen" step that undoes and redoes whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColorManagement/standin/ColorManager.h"
#include "AppFramework/SketchDoc.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicFrame.h"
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

bool HasEnd(const std::vector<PenEdge>& edges, SPOINT p)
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
        ColorManager& colours = theColorManager();
        colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true));
        colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true));
        colours.SetStrokeWidth(20);
        tools = CKestoToolManager::GetInstance();
        tools->useObjectDrawingModel = false;
        pen = tools->Pen();
        s.Run("snap off; tool pen");
    }
    void TearDown() override
    {
        pen->DropPath();
        tools->useObjectDrawingModel = false;
    }
    std::vector<PenEdge> Edges() { return PenEdgesOf(&s.Frame()->shape); }

    ToolScriptStage s;
    CKestoToolManager* tools = nullptr;
    CBezierPenTool* pen = nullptr;
};

TEST_F(PenScript, ClickingTheFirstAnchorClosesAFilledTriangleInOneStep)
{
    s.Run("click 0,0; click 100,0; click 100,100");
    EXPECT_TRUE(s.UndoTypes().empty()) << "nothing is drawn before the path ends: " << s.History();
    EXPECT_TRUE(Edges().empty()) << s.Shapes();
    s.Run("click 0,0");
    EXPECT_FALSE(pen->Drawing());
    std::vector<PenEdge> edges = Edges();
    ASSERT_EQ(edges.size(), 3u) << s.Shapes();
    for (const PenEdge& e : edges)
        EXPECT_TRUE(e.straight);
    for (SPOINT corner : {SPOINT{0, 0}, SPOINT{2000, 0}, SPOINT{2000, 2000}})
        EXPECT_TRUE(HasEnd(edges, corner)) << corner.x << "," << corner.y << "\n" << s.Shapes();
    EXPECT_EQ(s.FillAt(SPOINT{1500, 500}), kPenRed);
    EXPECT_EQ(s.FillAt(SPOINT{500, 1500}), 0u) << "outside the triangle";
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{kPenStep}) << s.History();
    s.Doc()->Undo();
    EXPECT_TRUE(Edges().empty()) << s.Shapes();
    s.Doc()->Redo();
    EXPECT_EQ(Edges().size(), 3u) << s.Shapes();
    EXPECT_EQ(s.FillAt(SPOINT{1500, 500}), kPenRed);
    for (bool package : {false, true}) {
        SCOPED_TRACE(package ? "package" : "single file");
        const ToolScriptStage::Reopened reopened = s.SaveAndReopen(package);
        EXPECT_NE(reopened.saved.find("2000"), std::string::npos) << reopened.saved;
        EXPECT_EQ(reopened.read, reopened.saved);
    }
}

TEST_F(PenScript, EachWayOfEndingOpenLeavesTwoStrokedEdgesWithoutFill)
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
        EXPECT_TRUE(HasEnd(edges, SPOINT{2000, 2000})) << stage.Shapes();
        EXPECT_EQ(stage.FillAt(SPOINT{1500, 500}), 0u) << "an open path has no fill";
        EXPECT_EQ(stage.UndoTypes(), std::vector<int>{kPenStep}) << stage.History();
        // The next click starts a new path.
        stage.Run("tool pen; click 200,0; click 300,0; key 36");
        EXPECT_EQ(PenEdgesOf(&stage.Frame()->shape).size(), 3u) << stage.Shapes();
        EXPECT_EQ(stage.UndoTypes(), (std::vector<int>{kPenStep, kPenStep})) << stage.History();
        stage.Doc()->Undo();
        EXPECT_EQ(PenEdgesOf(&stage.Frame()->shape).size(), 2u) << stage.Shapes();
        pen->DropPath();
    }
}

TEST_F(PenScript, DraggingAnAnchorMirrorsItsHandlesAndCurvesBothSegments)
{
    s.Run("click 0,0; down 100,0; move 100,30; move 120,50; up 120,50");
    ASSERT_EQ(pen->Anchors().size(), 2u);
    const CBezierPenTool::Anchor& smooth = pen->Anchors()[1];
    EXPECT_EQ(smooth.point.x, 2000);
    EXPECT_EQ(smooth.point.y, 0);
    EXPECT_EQ(smooth.out.x, 2400);
    EXPECT_EQ(smooth.out.y, 1000);
    EXPECT_EQ(smooth.in.x, 2 * 2000 - 2400);
    EXPECT_EQ(smooth.in.y, -1000);
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
    s.Run("click 200,0; key 36");
    const std::vector<PenEdge> edges = Edges();
    ASSERT_GE(edges.size(), 2u) << s.Shapes();
    for (const PenEdge& e : edges)
        EXPECT_FALSE(e.straight) << e.a.x << "," << e.a.y << " - " << e.b.x << "," << e.b.y;
    EXPECT_TRUE(HasEnd(edges, SPOINT{0, 0}));
    EXPECT_TRUE(HasEnd(edges, SPOINT{4000, 0}));
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{kPenStep}) << s.History();
}

TEST_F(PenScript, ACancelledDragTakesBackOnlyItsOwnAnchor)
{
    s.Run("click 0,0; click 100,0; down 100,100; move 150,150; cancel");
    EXPECT_EQ(pen->Anchors().size(), 2u);
    // A cancelled closing drag leaves the first anchor a corner.
    s.Run("down 0,0; move 0,50; cancel");
    ASSERT_EQ(pen->Anchors().size(), 2u);
    EXPECT_EQ(pen->Anchors()[0].out.y, 0);
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
    EXPECT_TRUE(Edges().empty()) << s.Shapes();
    s.Run("key 36");
    EXPECT_EQ(Edges().size(), 1u) << s.Shapes();
}

TEST_F(PenScript, ASingleAnchorDrawsNothingAndRecordsNothing)
{
    s.Run("dbl 50,50; click 60,60; tool arrow");
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
    EXPECT_TRUE(Edges().empty()) << s.Shapes();
}

TEST_F(PenScript, InObjectDrawingModeThePathIsOneSelectedDrawingObject)
{
    tools->useObjectDrawingModel = true;
    s.Run("click 0,0; click 100,0; click 100,100; click 0,0");
    EXPECT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\n");
    EXPECT_TRUE(Edges().empty()) << "nothing merges into the frame: " << s.Shapes();
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{kPenStep}) << s.History();
    s.Doc()->Undo();
    EXPECT_EQ(s.Objects(), "");
}

} // namespace
