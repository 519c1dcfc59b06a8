// The line, rectangle and oval tools driven through the stage node: each
// drag draws with the colour manager's stroke and fill and leaves one step;
// Shift, Alt, the arrow keys, object drawing mode, the primitives, a
// cancel, and the oval's angles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <tuple>

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ShapeToolGestures.h"
#include "DrawingTools/ToolManager.h"
#include "AppMessages/ToolMessages.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "revozodod/Console.h"

namespace {

using tooltest::ToolScriptStage;

// Colours here are 32-bit words with alpha in the top byte, then red, green and blue, so this is
// opaque red, the fill that SetUp installs. FillAt gives 0 where nothing is filled, which differs
// even from opaque black, 0xff000000.
constexpr uint32_t kShapeToolRed = 0xffff0000u;

// One edge reduced to its two anchor points. The control point of a curve is not kept, so
// comparisons built on this type say nothing about how far a curved edge bulges.
struct ShapeToolEdge {
    SPOINT a, b;
    bool straight;
};

// The edges of a shape, in twips.
std::vector<ShapeToolEdge> ShapeToolEdgesOf(SHAPE* shape)
{
    std::vector<ShapeToolEdge> edges;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const CURVE& c = e->curve;
        // Shapes store coordinates at 256 units to the twip. The shift by 8 brings them back, so a
        // stored 512000 becomes 2000, and any fraction of a twip is lost.
        edges.push_back({SPOINT{c.anchor1.x >> 8, c.anchor1.y >> 8}, SPOINT{c.anchor2.x >> 8, c.anchor2.y >> 8},
                         c.isLine != 0});
    }
    return edges;
}

// Collects the distinct end points, so neither the order nor the direction of the edges matters to
// a test. A closed rectangle has 4 edges with 8 ends, which fall together into 4 points; a fifth
// point would mean that two edges do not meet.
std::set<std::pair<int, int>> ShapeToolVertices(const std::vector<ShapeToolEdge>& edges)
{
    std::set<std::pair<int, int>> points;
    for (const ShapeToolEdge& e : edges) {
        points.insert({e.a.x, e.a.y});
        points.insert({e.b.x, e.b.y});
    }
    return points;
}

// Bounds of the anchor points alone. For straight edges this is exact; for an oval it depends on
// where the curves are split, which is why the oval test compares with a tolerance. With no edges
// the result keeps rectEmptyValue in its fields.
SRECT ShapeToolBounds(const std::vector<ShapeToolEdge>& edges)
{
    // Starting from the empty value instead of zeros matters: with zeros the origin would count as
    // a point, and a shape lying wholly at positive coordinates would still report a minimum of 0.
    SRECT r{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    for (const ShapeToolEdge& e : edges) {
        RectUnionPoint(&e.a, &r);
        RectUnionPoint(&e.b, &r);
    }
    return r;
}

// The colour manager and the tool manager outlive a single test, so whatever one test sets is
// still there for the next. SetUp therefore puts the settings the tests rely on to known values
// before any script runs, while the stage is a member and so is new for each test.
class ShapeToolScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        CColorManager& colours = theColorManager;
        colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
        colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
        // Copies the manager's current stroke record and changes the thickness alone, so the rest
        // of the record is handed back as it was. 20 twips are one pixel.
        colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
        pencil = CKestoToolManager::GetInstance()->Pencil();
        // The drawing tools and the primitive tools read separate settings. Both are reset,
        // because radii and angles set by an earlier test would otherwise change the edge counts
        // and fills expected here.
        pencil->plainSettings = PENCIL::ShapeToolSettings{};
        pencil->primitiveSettings = PENCIL::ShapeToolSettings{};
        CKestoToolManager::GetInstance()->useObjectDrawingModel = false;
        // With snapping off a corner lands exactly on the scripted coordinates. The one test about
        // snapping turns it on itself.
        s.Run("snap off");
    }
    // Runs after a failed assertion too, so a test that stops halfway does not leave object
    // drawing mode or a wide stroke to the next one.
    void TearDown() override
    {
        CKestoToolManager::GetInstance()->useObjectDrawingModel = false;
        theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
    }
    SHAPE* FrameShape() { return &s.Frame()->shape; }
    // Reads the frame again at each call, so a test can call it before and after Undo and compare
    // two states. A vector taken earlier does not follow later changes.
    std::vector<ShapeToolEdge> FrameEdges() { return ShapeToolEdgesOf(FrameShape()); }

    ToolScriptStage s;
    // Borrowed from the tool manager in SetUp; the fixture never deletes it.
    PENCIL* pencil = nullptr;
};

TEST_F(ShapeToolScript, TheToolsDrawWithTheColourManagersStrokeRecord)
{
    CColorManager& colours = theColorManager;
    SHAPE_LINE dashed;
    InitLine(&dashed);
    dashed.style = SHAPE_LINE::lineDashed;
    dashed.param1 = 120;
    dashed.param2 = 60;
    dashed.capType = 2;
    dashed.thickness = 60;
    // The three setters each carry their own part of the record: the pattern brings the line
    // style, the parameters bring the cap, and the width brings the thickness. Passing the same
    // full record to one of them alone would not be enough for the checks below.
    colours.SetStrokePattern(dashed, true);
    colours.SetStrokeParameters(dashed, 2, true);
    colours.SetStrokeWidth(dashed, true, true, true);
    EXPECT_EQ(pencil->strokeStyle.style, SHAPE_LINE::lineDashed);
    EXPECT_EQ(pencil->strokeStyle.param1, 120);
    EXPECT_EQ(pencil->strokeStyle.capType, 2);
    EXPECT_EQ(pencil->strokeStyle.thickness, 60);
    EXPECT_EQ(pencil->strokeStyle.fill.color.all, 0xFF000000u) << "the stroke colour";
    SHAPE_LINE solid;
    InitLine(&solid);
    // The width is not sent this time, so the checks look at style and cap only, and TearDown
    // brings the thickness back to 20.
    colours.SetStrokePattern(solid, true);
    colours.SetStrokeParameters(solid, 2, true);
    EXPECT_EQ(pencil->strokeStyle.style, SHAPE_LINE::lineSolid);
    EXPECT_EQ(pencil->strokeStyle.capType, 1);
}

TEST_F(ShapeToolScript, ARectangleDragIsOneStepThatUndoesRedoesAndIsSaved)
{
    s.Run("tool rect; down 0,0; move 50,25; move 100,50; up 100,50");
    const std::vector<ShapeToolEdge> edges = FrameEdges();
    ASSERT_EQ(edges.size(), 4u) << s.Shapes();
    for (const ShapeToolEdge& e : edges)
        EXPECT_TRUE(e.straight);
    // Plain script coordinates are pixels and the shape is in twips, 20 to the pixel: the corner
    // at 100,50 becomes 2000,1000.
    EXPECT_EQ(ShapeToolVertices(edges), (std::set<std::pair<int, int>>{{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}}));
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kShapeToolRed);
    EXPECT_EQ(s.FillAt(SPOINT{3000, 3000}), 0u);
    // Two moves and a release still have to end as a single step, so the list is compared whole
    // and not just searched for 153.
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{153}) << s.History();
    TransactionDescriptor d;
    ASSERT_TRUE(s.Doc()->GetNextUndoDescriptor(d));
    // The recorded command speaks in pixels, so the 2000 by 1000 twips of the shape appear again
    // as 100 by 50.
    EXPECT_EQ(d.GetJavascript().ToUtf8(),
              "ks.getDocumentDOM().addNewRectangle({left:0, top:0, right:100, bottom:50}, 0);");
    s.Doc()->Undo();
    EXPECT_TRUE(FrameEdges().empty()) << s.Shapes();
    s.Doc()->Redo();
    EXPECT_EQ(FrameEdges().size(), 4u);
    for (bool package : {false, true}) {
        SCOPED_TRACE(package ? "package" : "folder");
        const ToolScriptStage::Reopened reopened = s.SaveAndReopen(package);
        // Without this check two empty strings would compare equal below, and a save that wrote
        // nothing would pass.
        EXPECT_FALSE(reopened.saved.empty());
        EXPECT_EQ(reopened.read, reopened.saved);
    }
}

// While a rectangle is drawn the tool tells the Properties and Info panels
// the rectangle so far and the pointer, in root twips.
TEST_F(ShapeToolScript, TheRectangleBeingDrawnIsAnnouncedWithThePointer)
{
    // Keeps a copy of each message, because the listener receives a reference and the checks run
    // after the drag is over.
    struct Heard : orrin::messaging::Listener<const kestopro::messaging::ToolCreatingObjectMessage&> {
        std::vector<kestopro::messaging::ToolCreatingObjectMessage> messages;
        void ListenToMessage(const kestopro::messaging::ToolCreatingObjectMessage& m) override
        {
            messages.push_back(m);
        }
    } heard;
    // The listener has to be connected before the script runs, since the messages are sent during
    // the drag.
    heard.ListenTo(kestopro::messaging::GetToolCreatingObjectMessageBroadcaster());
    s.Run("tool rect; down 0,0; move 50,25; move 100,50; up 100,50");
    ASSERT_FALSE(heard.messages.empty());
    const kestopro::messaging::ToolCreatingObjectMessage& last = heard.messages.back();
    EXPECT_EQ(last.bounds.xmin, 0);
    EXPECT_EQ(last.bounds.ymin, 0);
    EXPECT_EQ(last.bounds.xmax, 2000);
    EXPECT_EQ(last.bounds.ymax, 1000);
    EXPECT_EQ(last.point.x, 2000);
    EXPECT_EQ(last.point.y, 1000);
}

TEST_F(ShapeToolScript, ShiftSquaresAltCentresAndTheStrokeFitsTheRectangle)
{
    // The bounds are written in the field order of SRECT, which is xmin, xmax, ymin, ymax. The
    // narrow case {0, 100, 0, 40} is therefore 100 wide and 40 high.
    struct Case {
        const char* name;
        int16_t stroke;
        const char* script;
        SRECT bounds;
        int strokeInShape;
    } cases[] = {
        {"shift", 20, "down 0,0tw; move 500,200tw shift; up 1000,400tw shift", {0, 1000, 0, 1000}, 20},
        {"shift alt", 20, "down 0,0tw; move 500,200tw shift alt; up 1000,400tw shift alt", {-1000, 1000, -1000, 1000},
         20},
        {"narrow", 60, "down 0,0tw; move 200,200tw; up 100,40tw", {0, 100, 0, 40}, 40},
    };
    // Shift takes the longer distance for both sides: a release at 1000,400 gives a square of
    // 1000. With Alt the press point becomes the centre, so the same square reaches from -1000 to
    // 1000. In the narrow case a stroke of 60 does not fit a height of 40 and is drawn with 40.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(c.stroke); return width; }(), true, false, false);
        s.Run(std::string("tool rect; ") + c.script);
        const std::vector<ShapeToolEdge> edges = FrameEdges();
        const SRECT b = ShapeToolBounds(edges);
        EXPECT_EQ(b.xmin, c.bounds.xmin) << s.Shapes();
        EXPECT_EQ(b.xmax, c.bounds.xmax);
        EXPECT_EQ(b.ymin, c.bounds.ymin);
        EXPECT_EQ(b.ymax, c.bounds.ymax);
        SHAPE_LINE line{};
        ASSERT_TRUE(GetShapeSelectedStroke(FrameShape(), &line, true));
        EXPECT_EQ(line.thickness, c.strokeInShape);
        // The narrowing applies to the drawn rectangle alone. The tool must keep its own width, or
        // one small rectangle would make all later strokes thinner.
        EXPECT_EQ(pencil->strokeStyle.thickness, c.stroke);
        // Undo takes the rectangle out of the frame, so the next case does not measure both
        // together, and FreeTransactions then drops the history, including the step that could be
        // redone. The other loops in these tests clean up the same way and in this order.
        s.Doc()->Undo();
        s.Doc()->FreeTransactions(0);
    }
}

TEST_F(ShapeToolScript, TheDownArrowGrowsTheRadiiAndACancelChangesNothing)
{
    s.Run("tool rect; down 0,0; move 50,25; key 125; move 100,50; key 125 up; up 100,50");
    // One key press: the gesture's update and the tool's refresh; then one
    // more for the move while the key is held.
    EXPECT_EQ(pencil->plainSettings.rectRadii[0], 60);
    // Each update adds 20 twips, so the three updates make 60. The first and the last radius are
    // checked as samples of the four corners.
    EXPECT_EQ(pencil->plainSettings.rectRadii[3], 60);
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{153}) << s.History();
    // A plain rectangle has exactly 4 edges; rounded corners add more between them.
    EXPECT_GT(FrameEdges().size(), 4u);
    s.Doc()->Undo();
    s.Doc()->FreeTransactions(0);
    // The stage remembers the chosen tool between scripts, so this drag is again a rectangle
    // although no tool is named.
    s.Run("down 0,0; move 50,25; move 100,50; cancel");
    EXPECT_TRUE(FrameEdges().empty()) << s.Shapes();
    // Nothing to redo either: the cancelled rectangle is gone for good.
    EXPECT_EQ(s.History(), "|");
}

TEST_F(ShapeToolScript, InObjectDrawingModeTheRectangleIsADrawingObjectSelectedAfterTheRelease)
{
    CKestoToolManager::GetInstance()->useObjectDrawingModel = true;
    s.Run("tool rect; down 0,0; move 50,25; move 100,50");
    // The object is already in the frame while the button is down, but not yet selected. Selection
    // comes with the release, as the second listing shows.
    EXPECT_EQ(s.Objects(), "shape kind 1 at 0,0\n");
    s.Run("up 100,50");
    EXPECT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\n");
    // The frame's own shape must stay empty, otherwise the rectangle would have been drawn twice,
    // once as an object and once merged into the frame.
    EXPECT_TRUE(FrameEdges().empty());
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{153});
}

TEST_F(ShapeToolScript, ALineNeedsMoreThanFivePixelsAndShiftKeeps45Degrees)
{
    s.Run("tool line; down 0,0; up 4,0");
    EXPECT_TRUE(FrameEdges().empty());
    // Exactly 5 pixels still draws nothing; 6 pixels, 120 twips, is the first length here that
    // does. The two cases on either side fix the comparison as greater than, not greater or equal.
    s.Run("down 0,0; move 5,0; up 5,0");
    EXPECT_TRUE(FrameEdges().empty());
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{});
    s.Run("down 0,0; move 6,0; up 6,0");
    ASSERT_EQ(FrameEdges().size(), 1u);
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{148});
    TransactionDescriptor d;
    ASSERT_TRUE(s.Doc()->GetNextUndoDescriptor(d));
    // The points start at -1, a value the line cannot have, so arguments that were never filled in
    // cannot pass for the expected 0,0.
    SPOINT a{-1, -1}, b{-1, -1};
    d.GetArguments(2, &a, &b);
    EXPECT_EQ(a, (SPOINT{0, 0}));
    EXPECT_EQ(b, (SPOINT{120, 0}));
    s.Doc()->Undo();
    s.Doc()->FreeTransactions(0);
    struct Case {
        const char* to;
        // A slope of 0.38 goes to the horizontal and 0.4 to the diagonal. The change thus lies
        // slightly below half of 45 degrees, since 0.4 is about 21.8 degrees. The longer distance
        // is kept, so both lines end at x 1000.
        SPOINT end;
    } cases[] = {{"1000,380tw", {1000, 0}}, {"1000,400tw", {1000, 1000}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        s.Run(std::string("down 0,0; move 500,100tw shift; up ") + c.to + " shift");
        const std::vector<ShapeToolEdge> edges = FrameEdges();
        ASSERT_EQ(edges.size(), 1u) << s.Shapes();
        const SRECT bounds = ShapeToolBounds(edges);
        EXPECT_EQ(bounds.xmax, c.end.x);
        EXPECT_EQ(bounds.ymax, c.end.y);
        s.Doc()->Undo();
        s.Doc()->FreeTransactions(0);
    }
}

TEST_F(ShapeToolScript, AnOvalIsOneFilledContourAndItsSweepFollowsTheAngles)
{
    s.Run("tool oval; down 0,0; move 50,25; up 100,50");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{152}) << s.History();
    const SRECT b = ShapeToolBounds(FrameEdges());
    // The outline is made of curves, so the extreme anchors may miss the dragged box slightly;
    // half a pixel is allowed on each side.
    EXPECT_NEAR(b.xmin, 0, 10);
    EXPECT_NEAR(b.xmax, 2000, 10);
    EXPECT_NEAR(b.ymin, 0, 10);
    EXPECT_NEAR(b.ymax, 1000, 10);
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kShapeToolRed);
    // This point is inside the bounding box but outside the oval. Measured from the centre it is
    // 0.9 of each half axis away, and 0.81 + 0.81 is more than 1. A plain rectangle would fail
    // here.
    EXPECT_EQ(s.FillAt(SPOINT{100, 50}), 0u);
    struct Case {
        double start, end;
        float sweep;
    } cases[] = {{0, 0, 360}, {90, 45, 315}, {45, 90, 45}, {-90, 630, 360}, {720.5, 0, 359.5f}};
    // The sweep runs from start to end, with 360 added when the end lies behind: 90 to 45 is -45,
    // so 315. Equal angles, or angles a whole number of turns apart such as -90 and 630, mean the
    // full oval and not an empty one. 720.5 counts as 0.5, which leaves 359.5 up to 0.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(OvalSweep(c.start, c.end), c.sweep) << c.start << " " << c.end;
}

TEST_F(ShapeToolScript, AnOvalPrimitiveWithAHoleIsSelectedAndSaved)
{
    pencil->primitiveSettings.ovalInnerRadius = 50;
    // The sweep is still the full circle, so this value does not show in the fill checks; it has
    // to be read back from the object.
    pencil->primitiveSettings.ovalClosePath = false;
    s.Run("tool ovalPrimitive; down 0,0; move 50,25; up 100,50");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{154}) << s.History();
    EXPECT_EQ(s.Objects(), "oval kind 2 at 0,0 selected\n");
    CPicOval* oval = dynamic_cast<CPicOval*>(s.Frame()->GetFirstChild());
    ASSERT_NE(oval, nullptr);
    EXPECT_FLOAT_EQ(oval->innerRadius, 50);
    EXPECT_FALSE(oval->closePath);
    // The centre falls into the hole. The second point, 800 twips from the centre along a half
    // axis of 1000, lies in the ring and is filled.
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), 0u);
    EXPECT_EQ(s.FillAt(SPOINT{200, 500}), kShapeToolRed);
    const ToolScriptStage::Reopened reopened = s.SaveAndReopen(false);
    EXPECT_EQ(reopened.read, reopened.saved);
}

TEST_F(ShapeToolScript, ARectanglePrimitiveTakesTheRadiiAndTheColours)
{
    // Only the first radius is set, and it must arrive as the top left one. The primitive tool
    // reads primitiveSettings; the same value in plainSettings would have no effect on it.
    pencil->primitiveSettings.rectRadii[0] = 100;
    s.Run("tool rectPrimitive; down 0,0; move 50,25; up 100,50");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{155}) << s.History();
    EXPECT_EQ(s.Objects(), "rect kind 4 at 0,0 selected\n");
    auto* rectangle = dynamic_cast<CPicRect*>(s.Frame()->GetFirstChild());
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->topLeftRadius, 100);
    EXPECT_EQ(rectangle->fill.color.all, kShapeToolRed);
    EXPECT_EQ(rectangle->stroke.thickness, 20);
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kShapeToolRed);
    s.Doc()->Undo();
    EXPECT_EQ(s.Objects(), "");
}

TEST_F(ShapeToolScript, OvalAnglesThatAreNotNumbersStillDraw)
{
    // These values defeat simple angle reduction. At 1e30 neighbouring doubles are so far apart
    // that subtracting 360 changes nothing, so a loop taking off one turn at a time would never
    // end, and infinity and NaN never come into range either.
    const double odd[] = {-std::numeric_limits<double>::infinity(), std::nan(""), 1e30, -1e30};
    for (double angle : odd) {
        SCOPED_TRACE(angle);
        for (const char* tool : {"oval", "ovalPrimitive"}) {
            // Both sets of settings get the angle, because the two tools in the loop read
            // different ones.
            pencil->plainSettings.ovalStartAngle = pencil->primitiveSettings.ovalStartAngle = angle;
            pencil->plainSettings.ovalEndAngle = pencil->primitiveSettings.ovalEndAngle = 90;
            s.Run(std::string("tool ") + tool + "; down 0,0; move 50,25; up 100,50");
            // What counts is that the drag finishes and leaves one step. The outline is not
            // compared, since such an angle has no single right picture.
            EXPECT_EQ(s.UndoTypes().size(), 1u) << s.History();
            s.Doc()->Undo();
            s.Doc()->FreeTransactions(0);
        }
    }
}

TEST_F(ShapeToolScript, CursorsFollowTheModeAndStrokeKeysStopAtTheirLimits)
{
    struct CursorCase {
        const char* tool;
        uint32_t cursor;
    } cursors[] = {{"rect", PENCIL::kCursorPrecise},    {"ovalPrimitive", PENCIL::kCursorPrecise},
                   {"line", PENCIL::kCursorPrecise},    {"pencil", PENCIL::kCursorEdit},
                   {"inkBottle", PENCIL::kCursorInkBottle}};
    for (const CursorCase& c : cursors) {
        SCOPED_TRACE(c.tool);
        // The pointer moves with no button down, so this is the cursor of the tool itself. During
        // a drag the gesture answers instead, which is checked separately after the loop.
        s.Run(std::string("tool ") + c.tool + "; move 300,300; move 310,300");
        EXPECT_EQ(s.Cursor(), c.cursor);
    }
    s.Run("tool rect; down 0,0; move 50,25");
    EXPECT_EQ(s.Cursor(), ShapeToolDragGesture::kCursorPrecise);
    s.Run("up 50,25");
    CColorManager& colours = theColorManager;
    // One key step is 20 twips. From 25 a step down gives 5, but from 20 it would give 0, so the
    // width stays at 20. At the other end 3990 would become 4010 and is held at 4000.
    struct KeyCase {
        int16_t from;
        bool increase;
        int16_t to;
    } keys[] = {{20, false, 20}, {25, false, 5}, {20, true, 40}, {3990, true, 4000}};
    for (const KeyCase& k : keys) {
        colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(k.from); return width; }(), true, false, false);
        k.increase ? pencil->IncreaseStrokeSize() : pencil->DecreaseStrokeSize();
        // The result is read from the colour manager, not from the pencil: the keys have to change
        // the shared width that the tools then take up.
        EXPECT_EQ(colours.m_strokeLine.thickness, k.to) << k.from;
    }
}

TEST_F(ShapeToolScript, TheToolFollowsColourChangesAndKeepsASpecialFill)
{
    s.Run("tool rect");
    CColorManager& colours = theColorManager;
    colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(60); return width; }(), true, false, false);
    colours.SetNoneFill(true);
    EXPECT_EQ(pencil->strokeStyle.thickness, 60);
    EXPECT_TRUE(pencil->fillIsNone);
    // Stroke only: an outline and no fill.
    s.Run("down 0,0; move 50,25; up 100,50");
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), 0u);
    EXPECT_EQ(FrameEdges().size(), 4u);
    s.Doc()->Undo();
    s.Doc()->FreeTransactions(0);
    colours.SetNoneFill(false);
    // A fill handed over whole (the eyedropper's) is drawn as it is.
    SHAPE_FILL special{};
    special.style = SHAPE_FILL::fillSolid;
    special.color.all = 0xff00ff00u;
    pencil->SetSpecialColor(&special, 0);
    s.Run("down 0,0; move 50,25; up 100,50");
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), 0xff00ff00u);
    // Neither stroke nor fill: no drag gesture, nothing drawn.
    s.Doc()->Undo();
    s.Doc()->FreeTransactions(0);
    colours.SetNoneFill(true);
    colours.SetNoneStroke(true);
    s.Run("down 0,0; move 50,25; up 100,50");
    EXPECT_TRUE(FrameEdges().empty());
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{});
    // The none flags stay in the shared colour manager, and SetUp makes no call for them, so they
    // have to be cleared here.
    colours.SetNoneFill(false);
    colours.SetNoneStroke(false);
}

// A two-colour gradient of the kind, as the colour manager hands it out.
TarvelColorDef ShapeToolGradient(uint8_t kind)
{
    TarvelColorDef def(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true);
    SHAPE_FILL fill = *def.GetShapeFill();
    fill.style = kind;
    fill.gradCount = 2;
    fill.colorArray[0].all = 0xffff0000u;
    fill.colorArray[1].all = 0xff0000ffu;
    fill.posArray[1] = 255;
    def.SetShapeFill(fill);
    return def;
}

TEST_F(ShapeToolScript, AGradientFillAndStrokeAreFittedToTheDrawnShape)
{
    CColorManager& colours = theColorManager;
    colours.SetFillColor(false, ShapeToolGradient(SHAPE_FILL::fillLinearGradient), false);
    colours.SetStrokeColor(false, ShapeToolGradient(SHAPE_FILL::fillRadialGradient), false);
    struct Case {
        const char* tool;
        // Twice the width and height of the box, so 4000 and 2000, placed on the middle at
        // 1000,500.
        MATRIX fill;     // over (0, 0)-(2000, 1000)
        // Four times the distance from the middle to the farthest point, half the stroke included.
        // For the rectangle the corner is 1118.03 away; with 10 added and times 4 that is 4512.
        // For the oval it is 1000 + 10, times 4, so 4040. Width and height use the same scale, so
        // the gradient stays round.
        MATRIX stroke;   // around its middle, to the corners and half the stroke beyond
    } cases[] = {
        {"rect", {4000, 0, 0, 2000, 1000, 500}, {4512, 0, 0, 4512, 1000, 500}},
        // The oval's farthest points are the ends of its long axis.
        {"oval", {4000, 0, 0, 2000, 1000, 500}, {4040, 0, 0, 4040, 1000, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        s.Run(std::string("tool ") + c.tool + "; down 0,0; move 50,25; up 100,50");
        // ShapeFindContour works in the shape's finer units, so the twips are shifted up first;
        // unshifted values would point close to the origin.
        SPOINT middle{1000 << shapeUnitShift, 500 << shapeUnitShift};
        SHAPE_CONTOUR* face = ShapeFindContour(FrameShape(), &middle);
        // The index is masked because the field carries other bits too. An index of 0 means no
        // fill, which would leave nothing to read in ShapeGetFill.
        ASSERT_TRUE(face && (face->fill & styleIndexMask)) << s.Shapes();
        SHAPE_FILL fill;
        ShapeGetFill(FrameShape(), face->fill & styleIndexMask, &fill);
        EXPECT_EQ(fill.style, SHAPE_FILL::fillLinearGradient);
        EXPECT_TRUE(MatrixEqual(&fill.matrix, &c.fill))
            << fill.matrix.a << " " << fill.matrix.d << " " << fill.matrix.tx << " " << fill.matrix.ty;
        int strokes = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &FrameShape()->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            SHAPE_LINE line;
            ShapeGetLine(FrameShape(), e->line & styleIndexMask, &line);
            ++strokes;
            EXPECT_EQ(line.thickness, 20);
            EXPECT_EQ(line.fill.style, SHAPE_FILL::fillRadialGradient);
            EXPECT_TRUE(MatrixEqual(&line.fill.matrix, &c.stroke))
                << line.fill.matrix.a << " " << line.fill.matrix.tx << " " << line.fill.matrix.ty;
        }
        // The checks inside the loop run once per edge and would all pass silently on an empty
        // shape, so the edges are counted.
        EXPECT_GT(strokes, 0);
        s.Doc()->Undo();
        s.Doc()->FreeTransactions(0);
    }
    colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
    colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
}

TEST_F(ShapeToolScript, StrokeSettingsReachTheToolAndKeepItsColour)
{
    s.Run("tool rect");
    CColorManager& colours = theColorManager;
    colours.SetNoneStroke(true);
    // The bytes are given lowest first, so 40 30 20 ff is the word 0xff203040 expected below. The
    // colour is unlike the manager's black, so a setter that copied the manager's colour along
    // with the stroke would be noticed.
    pencil->SetColor(SRGB{{0x40, 0x30, 0x20, 0xff}}, 0);
    SHAPE_LINE dashed;
    ShapeEmptyLine(&dashed);
    dashed.thickness = 80;
    dashed.style = SHAPE_LINE::lineDashed;
    dashed.capType = 2;
    // The steps build on each other and must run in this order. After the size step the style is
    // still solid although the record passed in was dashed; the pattern step changes the style and
    // leaves the cap at 1; the parameter step then brings cap 2.
    struct Step {
        const char* name;
        std::function<void()> change;
        int16_t width;
        uint8_t style, cap;
    } steps[] = {
        {"size", [&] { colours.SetStrokeWidth(dashed, 1, true, false); }, 80, SHAPE_LINE::lineSolid, 1},
        {"pattern", [&] { colours.SetStrokePattern(dashed, 1); }, 80, SHAPE_LINE::lineDashed, 1},
        {"parameter", [&] { colours.SetStrokeParameters(dashed, 2, 1); }, 80, SHAPE_LINE::lineDashed, 2},
        {"style", [&] {
             SHAPE_LINE thin = dashed;
             thin.thickness = 40;
             colours.SetStrokeStyle(thin, 1, true);
         }, 40, SHAPE_LINE::lineDashed, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Set again before every step, so each setter has to clear the flag by itself and cannot
        // profit from the one before it.
        pencil->strokeIsNone = true;
        step.change();
        EXPECT_FALSE(pencil->strokeIsNone);
        EXPECT_EQ(pencil->strokeStyle.thickness, step.width);
        EXPECT_EQ(pencil->strokeStyle.style, step.style);
        EXPECT_EQ(pencil->strokeStyle.capType, step.cap);
        EXPECT_EQ(pencil->strokeStyle.fill.color.all, 0xff203040u) << "the tool's own colour word stays";
    }
    SHAPE_LINE plain;
    ShapeEmptyLine(&plain);
    plain.thickness = 20;
    plain.fill.color.all = 0xff000000u;
    colours.SetStrokeStyle(plain, 1, true);
    colours.SetNoneStroke(false);
}

TEST_F(ShapeToolScript, StrokeSettingsOfTheColourManagerReachTheSelectedStrokes)
{
    s.Run("tool rect; down 0,0; move 50,25; up 100,50");
    CColorManager& colours = theColorManager;
    // Gathers the distinct strokes of all edges. As long as the four sides agree there is one
    // entry, so a setter that reached just some of them would show up as a second entry.
    auto strokes = [&] {
        std::set<std::tuple<int, int, int>> out;   // width, kind, cap
        QTREE_ITER iter;
        QTreeIterInit(&iter, &FrameShape()->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            SHAPE_LINE line;
            ShapeGetLine(FrameShape(), e->line & styleIndexMask, &line);
            out.insert({line.thickness, line.style, line.capType});
        }
        return out;
    };
    using Set = std::set<std::tuple<int, int, int>>;
    SHAPE_LINE given = colours.m_strokeLine;
    given.thickness = 100;
    // Nothing selected: nothing changes.
    colours.SetStrokeWidth(given, 0, true, false);
    // Compared with the whole set, which would also catch a change to part of the outline.
    EXPECT_EQ(strokes(), (Set{{20, SHAPE_LINE::lineSolid, 1}}));
    s.View()->SelectAll(true, false, true, nullptr, false);
    // A change that came from the selection is not handed back to it.
    colours.SetStrokeWidth(given, 1, true, false);
    EXPECT_EQ(strokes(), (Set{{20, SHAPE_LINE::lineSolid, 1}}));
    colours.SetStrokeWidth(given, 0, true, false);
    EXPECT_EQ(strokes(), (Set{{100, SHAPE_LINE::lineSolid, 1}}));
    EXPECT_EQ(s.UndoTypes().back(), 96) << s.History();
    given.style = SHAPE_LINE::lineDashed;
    colours.SetStrokePattern(given, 0);
    EXPECT_EQ(strokes(), (Set{{100, SHAPE_LINE::lineDashed, 1}}));
    // From here on the same record is changed bit by bit, and each setter is followed by a full
    // comparison, so a setter that also applied a field it does not own would be seen.
    given.capType = 0;
    colours.SetStrokeParameters(given, 2, 0);
    EXPECT_EQ(strokes(), (Set{{100, SHAPE_LINE::lineDashed, 0}}));
    EXPECT_EQ(s.UndoTypes().back(), 327) << s.History();
    given.thickness = 40;
    given.style = SHAPE_LINE::lineSolid;
    colours.SetStrokeStyle(given, 0, false);
    EXPECT_EQ(strokes(), (Set{{40, SHAPE_LINE::lineSolid, 0}}));
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kShapeToolRed) << "the fill stays";
    // The stroke keys publish the width the same way.
    pencil->IncreaseStrokeSize();
    EXPECT_EQ(strokes(), (Set{{60, SHAPE_LINE::lineSolid, 0}}));
    EXPECT_EQ(pencil->strokeStyle.thickness, 60);
    EXPECT_EQ(s.UndoTypes().back(), 96) << s.History();
    SHAPE_LINE plain;
    ShapeEmptyLine(&plain);
    plain.thickness = 20;
    plain.fill.color.all = 0xff000000u;
    colours.SetStrokeStyle(plain, 1, true);
}

TEST_F(ShapeToolScript, ThePencilModePropertyIsSavedOnceForEachNewPencilMode)
{
    using kestoprocore::KSPreferences;
    // Counts the broadcast and ignores its content; the test needs to know how often it was sent,
    // not for which target.
    struct TargetCounter : ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::MovieTargetChangedMessage> {
        void ListenToMessage(const ksadocmodel::messaging::MovieTargetChangedMessage&) override { ++count; }
        int count = 0;
    } counter;
    counter.ListenTo(ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster());
    // Puts the mode at 0 first, so that the later change to 1 really is a new mode. The counter is
    // cleared afterwards, because this call may already have sent a message.
    pencil->SetToolProperty(PENCIL::kPropMode, 0);
    counter.count = 0;
    KSPreferences::WriteProfileInt(u"Stroke", u"Pencil Mode", 0);
    pencil->SetToolProperty(PENCIL::kPropMode, 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Stroke", u"Pencil Mode", -1), 1);
    EXPECT_EQ(counter.count, 1);
    // Again, the ink bottle or a shape mode: nothing written or sent.
    KSPreferences::WriteProfileInt(u"Stroke", u"Pencil Mode", 7);
    for (int mode : {1, 3, 17}) {
        pencil->SetToolProperty(PENCIL::kPropMode, mode);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Stroke", u"Pencil Mode", -1), 7) << mode;
    }
    EXPECT_EQ(counter.count, 1);
    // The current mode has moved on to 17, while the remembered pencil mode is still 1. Activate
    // below depends on this difference.
    EXPECT_EQ(pencil->pencilMode, 1);
    EXPECT_TRUE(pencil->tapOnPress == false);
    pencil->SetMode(3);
    EXPECT_TRUE(pencil->tapOnPress);
    // The pencil entry, or any index of no shape entry, brings the saved
    // pencil mode back, also from the ink bottle.
    pencil->Activate(true, 0, 0, 99);
    EXPECT_EQ(pencil->GetMode(), 1);
    EXPECT_FALSE(pencil->tapOnPress);
    struct NoneCase {
        int mode;
        bool strokeMayBeNone;
    } none[] = {{17, true}, {18, true}, {20, true}, {21, true}, {19, false}, {1, false}, {3, false}};
    for (const NoneCase& c : none) {
        pencil->SetMode(c.mode);
        EXPECT_EQ(pencil->IsNoneValidStrokeColor(), c.strokeMayBeNone) << c.mode;
    }
    // The chip starts as a gradient, so the solid style and the black below must have been written
    // by GetColor and cannot be left over.
    SHAPE_FILL chip{};
    chip.style = SHAPE_FILL::fillLinearGradient;
    pencil->SetMode(17);
    pencil->GetColor(&chip);
    EXPECT_EQ(chip.style, SHAPE_FILL::fillSolid);
    EXPECT_EQ(chip.color.all, 0xff000000u);
    // The preference is stored outside the fixture, so it is set back by hand.
    KSPreferences::WriteProfileInt(u"Stroke", u"Pencil Mode", 0);
}

TEST_F(ShapeToolScript, TheLiveDrawingCommandAndTheSmoothnessKeepToTheirValues)
{
    struct Case {
        const char16_t* argument;
        bool before;
        const char16_t* answer;
    } cases[] = {
        {u"ENABLE", false, u"pencil tool live drawing is: ON\n"},
        {u"on", false, u"pencil tool live drawing is: ON\n"},
        {u"enabled", false, u"pencil tool live drawing is: OFF\n"},
        {u"", true, u"pencil tool live drawing is: ON\n"},
        {u"Off", true, u"pencil tool live drawing is: OFF\n"},
    };
    for (const Case& c : cases) {
        // Where the argument should switch the state, the state before is the opposite of the
        // answer, so a command that did nothing would fail. The word enabled is not accepted and
        // leaves the state off, while ENABLE and Off show that case does not matter.
        pencil->SetUseLiveDrawing(c.before);
        revozodod::oUTF16StringStream out;
        ASSERT_TRUE(revozodod::console::CommandRegistry::ExecuteCommand(u"tools.pencil.live", c.argument, out));
        EXPECT_EQ(out.str(), std::u16string(c.answer));
    }
    pencil->SetUseLiveDrawing(false);
    // The last value has its low 32 bits all zero. Cut to 32 bits before the limit is applied it
    // would become 0, but the right answer is 100.
    for (int64_t value : {int64_t{-5}, int64_t{40}, int64_t{1} << 40}) {
        pencil->SetSmoothness(value);
        EXPECT_EQ(pencil->GetSmoothness(), std::clamp<int64_t>(value, 0, 100));
    }
    pencil->SetSmoothness(50);
}

TEST_F(ShapeToolScript, AnAltClickDrawsThePresetSizeAsOneStep)
{
    int asked = 0;
    PENCIL::PresetSize answer;
    answer.width = 100;
    answer.height = 50;
    answer.cornerRadius = 10;
    answer.fromCenter = true;
    bool confirm = true;
    // The hook replaces the dialog for the whole class. It captures the local variables by
    // reference, so later changes to answer and confirm take effect at the next click without
    // setting it again.
    PENCIL::presetDialog = [&](bool, PENCIL::PresetSize& size) {
        ++asked;
        size = answer;
        return confirm;
    };
    // No Alt, or a mode without presets: no dialog.
    s.Run("tool rect; click 1000,1000tw; tool line; click 1000,1000tw alt; tool pencil; click 1000,1000tw alt");
    EXPECT_EQ(asked, 0);
    s.Run("tool rect; click 1000,1000tw alt");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{153}) << s.History();
    // The size is in pixels and becomes 2000 by 1000 twips. With fromCenter the click at 1000,1000
    // is the middle, so x runs from 0 to 2000 and y from 500 to 1500.
    const SRECT b = ShapeToolBounds(FrameEdges());
    EXPECT_EQ(b.xmin, 0) << s.Shapes();
    EXPECT_EQ(b.ymin, 500);
    EXPECT_EQ(b.xmax, 2000);
    EXPECT_EQ(b.ymax, 1500);
    // One radius of 10 pixels is given and all corners take it, as 200 twips. The tool's settings
    // change with it, so it also holds for the next drag.
    for (int32_t radius : pencil->plainSettings.rectRadii)
        EXPECT_EQ(radius, 200);
    EXPECT_TRUE(pencil->plainSettings.rectRadiiLocked);
    // The preference keeps the height in pixels as entered, not the 1000 twips drawn.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Pencil", u"Rectangle height", 0), 50);
    s.Doc()->Undo();
    s.Doc()->FreeTransactions(0);
    // Beyond the coordinate range, not a number, or cancelled: nothing.
    for (double width : {1e9, 5e5, std::nan("")}) {
        answer.width = width;
        s.Run("click 1000,1000tw alt");
        EXPECT_EQ(s.UndoTypes(), std::vector<int>{}) << width;
    }
    answer.width = 100;
    confirm = false;
    s.Run("tool oval; click 1000,1000tw alt");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{});
    // The same click with the same size now draws, so the refusal just before came from the
    // dialog's answer alone.
    confirm = true;
    s.Run("click 1000,1000tw alt");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{152});
    // The hook refers to local variables of this test and must not outlive them.
    PENCIL::presetDialog = nullptr;
}

TEST_F(ShapeToolScript, WithSnappingTheCornerMeetsAVertexNearby)
{
    s.Run("tool rect; down 0,0; move 50,25; up 100,50");
    s.Run("snap on");
    // Pixel snapping is switched off so that the corner can be drawn to the vertex alone and not
    // to a pixel position nearby.
    s.Doc()->SetSnapToPixels(0);
    // The pointer stops 30 and 20 twips from the corner of the first rectangle at 2000,1000, and
    // the snap point has to be that corner exactly.
    s.Run("down 3000,3000tw; move 2500,2000tw; move 2030,1020tw");
    // The pencil holds a gesture only from press to release. This pointer is no longer valid after
    // the up below, so it is fetched again for the next drag.
    auto* drag = dynamic_cast<ShapeToolDragGesture*>(pencil->GetGesture());
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->Snapped());
    EXPECT_EQ(drag->SnapPoint(), (SPOINT{2000, 1000}));
    s.Run("up 2030,1020tw");
    EXPECT_EQ(pencil->GetGesture(), nullptr);
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{153, 153}));
    // Near the diagonal of the square on the press point (the pointer's
    // whole pixels decide where exactly), the corner makes the square.
    s.Run("down 6000,6000tw; move 6500,6500tw; move 7013,7031tw");
    drag = dynamic_cast<ShapeToolDragGesture*>(pencil->GetGesture());
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->Snapped());
    EXPECT_EQ(drag->SnapPoint().x, drag->SnapPoint().y);
    // The pointer is at 7013,7031, and the nearest point of the diagonal is their mean, 7022. One
    // pixel of tolerance covers the rounding of the pointer.
    EXPECT_NEAR(drag->SnapPoint().x, 7022, 20);
    s.Run("cancel; snap off");
}

// The answer depends on the stroke in whole pixels, rounded down: 30 twips are 1.5 pixels and
// count as 1, which is odd, while 40 twips are 2 and do not need the half pixel. Width 0 counts as
// even, and a stroke switched off never asks for it.
TEST(ShapeToolPencil, HalfPixelSnapFollowsOddPixelStrokes)
{
    PENCIL pencil;
    struct Case {
        int16_t width;
        bool none;
        bool half;
    } cases[] = {{20, false, true}, {30, false, true}, {60, false, true},
                 {40, false, false}, {0, false, false}, {20, true, false}};
    for (const Case& c : cases) {
        pencil.strokeStyle.thickness = c.width;
        pencil.strokeIsNone = c.none;
        EXPECT_EQ(pencil.SnapToHalfPixel(), c.half) << c.width << " " << c.none;
    }
}

// The rectangle first spans both points and is then widened in place, so that the far side mirrors
// the pointer across the press point: a pointer at 1000 gives -1000 on the other side. Dragging up
// and to the left must give the same rectangle.
TEST(ShapeToolPencil, CentringMakesThePressPointTheCentre)
{
    struct Case {
        SPOINT p1, p2;
        SRECT expected;
    } cases[] = {
        {{0, 0}, {1000, 400}, {-1000, 1000, -400, 400}},
        {{0, 0}, {-1000, -400}, {-1000, 1000, -400, 400}},
    };
    for (const Case& c : cases) {
        SPOINT p1 = c.p1, p2 = c.p2;
        SRECT r;
        RectSetPoint2(&p1, &p2, &r);
        RecalcWithPt1AtCenter(p1, p2, r);
        EXPECT_EQ(r.xmin, c.expected.xmin);
        EXPECT_EQ(r.xmax, c.expected.xmax);
        EXPECT_EQ(r.ymin, c.expected.ymin);
        EXPECT_EQ(r.ymax, c.expected.ymax);
    }
}

} // namespace
