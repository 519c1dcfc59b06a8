// The pencil driven through the stage node: Straighten, Smooth and Ink turn
// a freehand drag into edges as one "Pencil" step, live or at the release;
// a cancel leaves nothing; object drawing mode makes one drawing object per
// stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

// Endpoints are in twips, with no control point kept; a curved edge shows only as straight being
// false.
struct PencilEdge {
    SPOINT a, b;
    bool straight;
};

// Flattens the shape's quadtree into a list. The order of the edges, and which end is a or b, come
// from the stored shape and not from the drag, so callers must not read a stroke direction into
// them.
std::vector<PencilEdge> PencilEdgesOf(SHAPE* shape)
{
    std::vector<PencilEdge> edges;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const CURVE& c = e->curve;
        // Edge anchors carry eight more fraction bits than twips. The shift drops the fraction and
        // does not round, so 39.9 twips reads as 39, which matters wherever a test compares
        // exactly.
        edges.push_back({SPOINT{c.anchor1.x >> 8, c.anchor1.y >> 8}, SPOINT{c.anchor2.x >> 8, c.anchor2.y >> 8},
                         c.isLine != 0});
    }
    return edges;
}

// The tolerance applies to each axis on its own and is inclusive: with 20, an offset of (20, 20)
// still counts as near.
bool PencilNear(SPOINT p, SPOINT q, int tolerance)
{
    return std::abs(p.x - q.x) <= tolerance && std::abs(p.y - q.y) <= tolerance;
}

// down 0,0; 60 moves to (2.5 i, +-0.3) px alternating; up 150,0.
std::string WobblyLineScript()
{
    std::ostringstream out;
    out << "down 0,0";
    // Numbers marked tw are twips, 20 to the pixel; bare numbers are pixels. The first move is
    // (50, 6), the second (100, -6), and the last (3000, -6), so the release at 150 px differs
    // from it only in y.
    for (int i = 1; i <= 60; ++i)
        out << "; move " << 50 * i << "," << (i % 2 ? 6 : -6) << "tw";
    out << "; up 150,0";
    return out.str();
}

// A rough closed rectangle (0,0)-(100,60) px, 15 points a side, +-0.5 px.
std::string RoughRectangleScript()
{
    std::ostringstream out;
    // The first corner is repeated at the end so that corners[side + 1] exists for the fourth
    // side.
    const SPOINT corners[5] = {{0, 0}, {2000, 0}, {2000, 1200}, {0, 1200}, {0, 0}};
    out << "down 0,0tw";
    int n = 0;
    // n runs on across the sides, so the wobble keeps alternating round a corner: side 0 ends with
    // n = 14 at (2000, -10), and side 1 starts with n = 15 and an offset of +10.
    for (int side = 0; side < 4; ++side)
        for (int i = 1; i <= 15; ++i, ++n) {
            const SPOINT a = corners[side], b = corners[side + 1];
            const int wobble = n % 2 ? 10 : -10;
            // The wobble is added only across the side, on x for a vertical one and on y for a
            // horizontal one. Multiplying before dividing makes i = 15 land on the corner exactly,
            // apart from the wobble.
            const int x = a.x + (b.x - a.x) * i / 15 + (a.x == b.x ? wobble : 0);
            const int y = a.y + (b.y - a.y) * i / 15 + (a.y == b.y ? wobble : 0);
            out << "; move " << x << "," << y << "tw";
        }
    out << "; up 0,0tw";
    return out.str();
}

// The tool manager, its pencil and the colour manager are shared by all tests, while each
// ToolScriptStage has its own document state. Settings made on the pencil therefore carry over to
// stages created later, and TearDown has to put them back.
class PencilScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        CColorManager& colours = theColorManager;
        colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
        // Copies the current stroke line and changes only its thickness, to 20 twips or 1 px, so
        // the other line settings stay as they were.
        colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
        tools = CKestoToolManager::GetInstance();
        tools->useObjectDrawingModel = false;
        pencil = tools->Pencil();
        // Read before any test can change it, because TearDown restores this value.
        liveBefore = pencil->UseLiveDrawing();
        s.Run("snap off; tool pencil");
    }
    void TearDown() override
    {
        tools->useObjectDrawingModel = false;
        pencil->SetUseLiveDrawing(liveBefore);
        pencil->SetToolProperty(PENCIL::kPropMode, 0);
        // The mode and this preference go back to fixed values, not to values saved in SetUp. Init
        // comes after the write so that the assistant starts again with the restored setting.
        kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"AssistantShape", 2);
        gAssistant.Init();
    }
    // 0 is Straighten, 1 Smooth and 2 Ink. The value stays on the shared pencil until the next
    // call or TearDown.
    void Mode(int mode) { pencil->SetToolProperty(PENCIL::kPropMode, mode); }
    // Reads the fixture's own stage s; tests that build a local stage call PencilEdgesOf on that
    // one instead.
    std::vector<PencilEdge> FrameEdges() { return PencilEdgesOf(&s.Frame()->shape); }

    ToolScriptStage s;
    CKestoToolManager* tools = nullptr;
    PENCIL* pencil = nullptr;
    bool liveBefore = false;
};

TEST_F(PencilScript, AWobblyStraightenedLineIsOneStraightEdgeInOneStepLiveOrNot)
{
    for (bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "at the release");
        ToolScriptStage stage;
        stage.Run("snap off; tool pencil");
        Mode(0);
        pencil->SetUseLiveDrawing(live);
        stage.Run(WobblyLineScript());
        const std::vector<PencilEdge> edges = PencilEdgesOf(&stage.Frame()->shape);
        ASSERT_EQ(edges.size(), 1u) << stage.Shapes();
        EXPECT_TRUE(edges[0].straight);
        // Orders the two ends by x, since the edge may be stored in either direction.
        const SPOINT a = edges[0].a.x < edges[0].b.x ? edges[0].a : edges[0].b;
        const SPOINT b = edges[0].a.x < edges[0].b.x ? edges[0].b : edges[0].a;
        EXPECT_TRUE(PencilNear(a, SPOINT{0, 0}, 20)) << a.x << "," << a.y;
        EXPECT_TRUE(PencilNear(b, SPOINT{3000, 0}, 20)) << b.x << "," << b.y;
        EXPECT_EQ(stage.UndoTypes(), std::vector<int>{156}) << stage.History();
        // Holds only when the bar is the last character of the history. With no bar at all, npos +
        // 1 wraps to 0, which fails for any history that is not empty.
        EXPECT_EQ(stage.History().find('|') + 1, stage.History().size()) << "nothing to redo: " << stage.History();
        stage.Doc()->Undo();
        EXPECT_TRUE(PencilEdgesOf(&stage.Frame()->shape).empty()) << stage.Shapes();
        stage.Doc()->Redo();
        EXPECT_EQ(PencilEdgesOf(&stage.Frame()->shape).size(), 1u) << stage.Shapes();
    }
}

TEST_F(PencilScript, ARoughRectangleBecomesFourAxisAlignedEdgesUnlessShapesAreOff)
{
    Mode(0);
    s.Run(RoughRectangleScript());
    EXPECT_EQ(pencil->lastStrokeRoute, PENCIL::StrokeRoute::figure);
    const std::vector<PencilEdge> edges = FrameEdges();
    ASSERT_EQ(edges.size(), 4u) << s.Shapes();
    for (const PencilEdge& e : edges) {
        EXPECT_TRUE(e.straight);
        // Compared without a tolerance: a side even one twip off its axis fails.
        EXPECT_TRUE(e.a.x == e.b.x || e.a.y == e.b.y) << e.a.x << "," << e.a.y << " " << e.b.x << "," << e.b.y;
    }

    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"AssistantShape", 0);
    gAssistant.Init();
    ToolScriptStage plain;
    plain.Run("snap off; tool pencil");
    plain.Run(RoughRectangleScript());
    // The field still holds figure from the first stroke, so this also fails if the second stroke
    // does not set it.
    EXPECT_NE(pencil->lastStrokeRoute, PENCIL::StrokeRoute::figure);
    EXPECT_NE(pencil->lastStrokeRoute, PENCIL::StrokeRoute::arc);
    EXPECT_FALSE(PencilEdgesOf(&plain.Frame()->shape).empty());
}

TEST_F(PencilScript, SmoothInkAndShortStrokesAreNeverFiguresOrArcs)
{
    // A quarter arc: Straighten recognises it, the others do not.
    std::ostringstream arc;
    // A radius of 100 px in 20 steps of 4.5 degrees: i = 10 gives (1414, 1414), and i = 20 gives
    // (0, 2000), the same point as the release.
    arc << "down 100,0";
    for (int i = 1; i <= 20; ++i) {
        const double a = 1.5707963 * i / 20;
        arc << "; move " << std::lround(2000 * std::cos(a)) << "," << std::lround(2000 * std::sin(a)) << "tw";
    }
    arc << "; up 0,100";
    // The same arc and rectangle run through different modes, so only the mode can explain a
    // different route. The last case shows that three points are too few for Straighten to
    // recognise anything: it takes the route Ink takes.
    struct Case {
        const char* name;
        int mode;
        std::string script;
        PENCIL::StrokeRoute route;
    } cases[] = {
        {"straighten arc", 0, arc.str(), PENCIL::StrokeRoute::arc},
        {"smooth arc", 1, arc.str(), PENCIL::StrokeRoute::curveFit},
        {"ink arc", 2, arc.str(), PENCIL::StrokeRoute::smoothedPath},
        {"smooth rectangle", 1, RoughRectangleScript(), PENCIL::StrokeRoute::curveFit},
        {"ink rectangle", 2, RoughRectangleScript(), PENCIL::StrokeRoute::smoothedPath},
        {"three points", 0, "down 0,0; move 100,0; up 100,60", PENCIL::StrokeRoute::smoothedPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage stage;
        stage.Run("snap off; tool pencil");
        Mode(c.mode);
        // The pencil outlives the stage. Without this reset the last case could pass on the
        // smoothedPath left by the ink rectangle before it.
        pencil->lastStrokeRoute = PENCIL::StrokeRoute::none;
        stage.Run(c.script);
        EXPECT_EQ(pencil->lastStrokeRoute, c.route);
        EXPECT_FALSE(PencilEdgesOf(&stage.Frame()->shape).empty()) << stage.Shapes();
        EXPECT_EQ(stage.UndoTypes(), std::vector<int>{156}) << stage.History();
    }
}

TEST_F(PencilScript, ACancelledStrokeLeavesNothingLiveOrNot)
{
    for (bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "at the release");
        ToolScriptStage stage;
        stage.Run("snap off; tool pencil");
        pencil->SetUseLiveDrawing(live);
        // There is no "up" here, so the stroke is still open when the next check looks at the
        // frame.
        stage.Run("down 0,0; move 20,5; move 40,-5; move 60,5; move 80,0");
        // Live, the stroke so far is on the stage while it is drawn.
        EXPECT_EQ(PencilEdgesOf(&stage.Frame()->shape).empty(), !live) << stage.Shapes();
        stage.Run("cancel");
        EXPECT_TRUE(PencilEdgesOf(&stage.Frame()->shape).empty()) << stage.Shapes();
        EXPECT_TRUE(stage.UndoTypes().empty()) << stage.History();
        // Nothing may follow the bar: a cancelled stroke must not be left behind as a step to
        // redo.
        EXPECT_EQ(stage.History().find('|') + 1, stage.History().size()) << stage.History();
    }
}

TEST_F(PencilScript, InObjectDrawingModeEachStrokeIsItsOwnDrawingObject)
{
    tools->useObjectDrawingModel = true;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ToolScriptStage stage;
        stage.Run("snap off; tool pencil");
        Mode(mode);
        stage.Run(WobblyLineScript());
        stage.Run("down 0,100; move 40,130; move 80,120; move 120,150; up 150,100");
        // The frame's own shape has to stay empty, as the edges belong to the child objects
        // collected below.
        EXPECT_TRUE(PencilEdgesOf(&stage.Frame()->shape).empty()) << stage.Shapes();
        std::vector<CPicShape*> drawings;
        for (CPicObj* child = stage.Frame()->GetFirstChild(); child; child = child->GetNext())
            if (child->IsPicShape())
                drawings.push_back(child->GetCPicShapePtr());
        ASSERT_EQ(drawings.size(), 2u) << stage.Objects();
        for (CPicShape* drawing : drawings) {
            // Tests for equality and not for a single bit, so an object with further bits set
            // fails as well.
            EXPECT_EQ(drawing->GetObjectBits(), CPicShape::kDrawingObject);
            EXPECT_FALSE(PencilEdgesOf(&drawing->shape).empty());
            // A Smooth stroke must also leave its curves in the object's bezier list. The ASSERT
            // guards the dereference after it.
            if (mode == 1) {
                ASSERT_NE(drawing->shape.bezierList, nullptr);
                EXPECT_GT(drawing->shape.bezierList->GetNumCurves(), 0);
            }
        }
        // Only the last child, expected to be the newest stroke, is selected; drawing it must
        // deselect the one before.
        EXPECT_TRUE(drawings.back()->IsSelected());
        EXPECT_FALSE(drawings.front()->IsSelected());
        EXPECT_EQ(stage.UndoTypes(), (std::vector<int>{156, 156})) << stage.History();
    }
}

TEST_F(PencilScript, ShiftKeepsTheStrokeOnTheDirectionItStartedIn)
{
    Mode(2);   // Ink: the stroke stays close to the points
    // The first move is the constrainer's origin; the wobble of 80 twips and
    // the release 200 twips down stay on its line.
    std::ostringstream script;
    // The first move is (100, 40), because 1 % 3 * 40 = 40. The later moves ask for y = 80, 0, 40
    // and so on, and all of them should be held at 40.
    script << "down 0,0tw shift";
    for (int i = 1; i <= 30; ++i)
        script << "; move " << 100 * i << "," << (i % 3) * 40 << "tw shift";
    script << "; up 3000,200tw shift";
    s.Run(script.str());
    const std::vector<PencilEdge> edges = FrameEdges();
    ASSERT_FALSE(edges.empty()) << s.Shapes();
    SPOINT rightmost{-1, 0};
    for (const PencilEdge& e : edges)
        for (const SPOINT& p : {e.a, e.b}) {
            // The stroke starts at (0, 0) and has to climb to y = 40, so points left of 500 twips
            // are not checked.
            if (p.x >= 500) {
                EXPECT_EQ(p.y, 40) << p.x;
            }
            if (p.x > rightmost.x)
                rightmost = p;
        }
    EXPECT_EQ(rightmost.x, 3000);
    EXPECT_EQ(rightmost.y, 40);
}

// A gradient stroke of the tool is fitted once to each whole stroke, in
// every mode: all its edges share one gradient line style, centred on it.
TEST_F(PencilScript, AGradientStrokeIsFittedToTheWholeStrokeInEveryMode)
{
    CColorManager& colours = theColorManager;
    TarvelColorDef gradient(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true);
    // Works on a copy of the solid fill: fields not set here keep their values, and the colour
    // changes only when SetShapeFill hands the copy back.
    SHAPE_FILL ramp = *gradient.GetShapeFill();
    ramp.style = SHAPE_FILL::fillLinearGradient;
    ramp.gradCount = 2;
    ramp.colorArray[0].all = 0xffff0000u;
    ramp.colorArray[1].all = 0xff0000ffu;
    ramp.posArray[1] = 255;
    gradient.SetShapeFill(ramp);
    colours.SetStrokeColor(false, gradient, false);
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        ToolScriptStage stage;
        stage.Run("snap off; tool pencil");
        Mode(mode);
        stage.Run(WobblyLineScript());
        SHAPE* shape = &stage.Frame()->shape;
        std::vector<uint16_t> styles;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            styles.push_back(static_cast<uint16_t>(e->line & styleIndexMask));
        ASSERT_FALSE(styles.empty()) << stage.Shapes();
        for (uint16_t style : styles)
            EXPECT_EQ(style, styles.front());
        SHAPE_LINE line;
        // One lookup is enough, since the loop above has checked that the edges share this style
        // index.
        ShapeGetLine(shape, styles.front(), &line);
        EXPECT_EQ(line.fill.style, SHAPE_FILL::fillLinearGradient);
        EXPECT_EQ(line.thickness, 20);
        // The line runs from (0, 0) to (3000, 0) twips: the ramp is centred on
        // its middle.
        EXPECT_NEAR(line.fill.matrix.tx, 1500, 40);
        EXPECT_NEAR(line.fill.matrix.ty, 0, 40);
        EXPECT_EQ(stage.UndoTypes(), std::vector<int>{156}) << stage.History();
    }
    // TearDown does not touch the colour, so black is put back here; SetUp also sets it before
    // each test of this fixture.
    colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
}

} // namespace

