// The brush, the paint bucket, the ink bottle and the eraser driven through
// the stage node on a real drawing document: each edit is checked in the
// drawing, after Undo and Redo, and after saving and reading back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BrushStrokeGesture.h"
#include "DrawingTools/BrushTool.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/PaintBucketGesture.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"
#include "playerengine/Bitmap.h"
#include "revozodod/Console.h"

namespace {

using tooltest::ToolScriptStage;

// Colours are compared as the shape stores them, with alpha in the top byte. SetUp makes the
// current fill red, so kBrushRed means the fixture's default and kBrushGreen a fill that a test
// set afterwards.
constexpr uint32_t kBrushRed = 0xffff0000u;
constexpr uint32_t kBrushGreen = 0xff00ff00u;

// One entry stands for one filled contour, not for one colour: a red rectangle cut in two gives
// two entries of the same colour.
struct BrushArea {
    uint32_t colour;
    SRECT bounds;   // twips
};

// The fill areas of a shape with their colours.
std::vector<BrushArea> BrushAreasOf(SHAPE* shape)
{
    std::vector<BrushArea> out;
    // The walk below reads the shape's contours, so they are built from its edges first.
    ShapeBuildContours(shape);
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        // Skips contours that enclose no fill, such as a hole, and those whose masked fill index
        // is 0, which means no fill. The size of the result is therefore the number of painted
        // areas.
        if (!(c->flags & SHAPE_CONTOUR::contourEnclosesFill) || !(c->fill & styleIndexMask))
            continue;
        SHAPE_FILL f{};
        ShapeGetFill(shape, c->fill, &f);
        // Works on a copy, so the contour keeps its own bounds in shape units. The negative shift
        // brings the copy down to twips, 20 to a stage pixel.
        SRECT b = c->bounds;
        RectShift(&b, -shapeUnitShift);
        out.push_back({f.color.all, b});
    }
    return out;
}

// The stroked count is a subset of the edges, while the marker count goes by sides, so one edge
// can add two to it.
struct BrushEdgeCount {
    int edges = 0;
    int stroked = 0;
    int marker = 0;
};

// Walks the shape's edge tree rather than its contours, so that unfilled outlines and unstroked
// edges are counted too.
BrushEdgeCount BrushEdgesOf(SHAPE* shape)
{
    BrushEdgeCount n;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        ++n.edges;
        // A masked line index of 0 means the edge has no stroke.
        if (e->line & styleIndexMask)
            ++n.stroked;
        // An edge holds a fill index for each of its two sides. The erase marker is looked for as
        // such an index, and the eraser tests expect none left in the finished drawing.
        for (const SHAPE_EDGE_HALF& h : e->half)
            if ((h.fill & styleIndexMask) == DragGestureBrushStroke::kEraseMarker)
                ++n.marker;
    }
    return n;
}

// The colour manager and the tools are shared by the whole program, while the stage is new for
// each test. SetUp therefore has to bring the shared settings back to known values before a test
// runs its script.
class BrushToolScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Several tests leave the current fill green or the stroke wider, so the red fill, the
        // black stroke and the width of 20 twips are set again here.
        CColorManager& colours = theColorManager;
        colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
        colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
        // The lambda copies the current line and changes the thickness alone, so the other stroke
        // settings stay as they are. 20 twips are one pixel.
        colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->useObjectDrawingModel = false;
        // The manager keeps ownership of both tools. The pointers stay usable with another stage,
        // which the lock fill test relies on.
        brush = tools->Brush();
        eraser = tools->EraserTool();
        // Size index 3 gives a nib about 160 twips (8 pixels) wide. The expected bounds in the
        // tests are worked out from its radius of 80 twips.
        brush->SetToolProperty(BRUSH::kPropSize, 3);
        brush->SetToolProperty(BRUSH::kPropShape, 0);
        brush->SetToolProperty(BRUSH::kPropPaintMode, 0);
        brush->SetToolProperty(BRUSH::kPropGapSize, 0);
        brush->lockFill = false;
        brush->SetUseLiveDrawing(false);
        brush->SetSmoothness(50);
        eraser->SetToolProperty(Eraser::kPropEraserShape, 4);
        eraser->SetToolProperty(Eraser::kPropEraserMode, 0);
        eraser->SetToolProperty(Eraser::kPropFaucet, 0);
        // Snapping could move the pointer off the scripted points, and the tests compare positions
        // to within a few twips.
        s.Run("snap off");
    }
    void TearDown() override
    {
        // The manager outlives the fixture, so these two modes are switched off again for whatever
        // runs next in the same program.
        CKestoToolManager::GetInstance()->useObjectDrawingModel = false;
        brush->SetUseLiveDrawing(false);
    }
    // Asks the stage on each call instead of keeping a pointer, so the result follows the frame
    // that the stage currently works on.
    SHAPE* FrameShape() { return &s.Frame()->shape; }
    // Saves the document once as a folder and once as a package, and compares what was written
    // with what is read back. The check for an empty result keeps two empty sides from passing as
    // equal.
    void ExpectSavedAndRead()
    {
        for (bool package : {false, true}) {
            SCOPED_TRACE(package ? "package" : "folder");
            const ToolScriptStage::Reopened reopened = s.SaveAndReopen(package);
            EXPECT_FALSE(reopened.saved.empty());
            EXPECT_EQ(reopened.read, reopened.saved);
        }
    }
    // A stroked, red rectangle (0,0)-(2000,1000) drawn with the rectangle tool.
    void DrawRectangle()
    {
        // Script points are pixels unless marked tw: 100,50 becomes (2000,1000) twips.
        s.Run("tool rect; down 0,0; move 50,25; up 100,50");
        // Drops the history of the setup, so that UndoTypes later lists just the steps of the tool
        // under test.
        s.Doc()->FreeTransactions(0);
    }

    ToolScriptStage s;
    BRUSH* brush = nullptr;
    Eraser* eraser = nullptr;
};

// A press and release at one point must paint without any move between them, in both live and
// plain drawing.
TEST_F(BrushToolScript, AClickPaintsOneNibAsOneBrushStepThatUndoesRedoesAndIsSaved)
{
    for (bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "not live");
        brush->SetUseLiveDrawing(live);
        s.Run("tool brush; down 50,50; up 50,50");
        const std::vector<BrushArea> areas = BrushAreasOf(FrameShape());
        ASSERT_EQ(areas.size(), 1u) << s.Shapes();
        EXPECT_EQ(areas[0].colour, kBrushRed);
        const SRECT& b = areas[0].bounds;
        // Pixel 50 is 1000 twips, so the middle of the nib's area must lie at (1000,1000) to
        // within a pixel.
        EXPECT_NEAR((b.xmin + b.xmax) / 2, 1000, 20);
        EXPECT_NEAR((b.ymin + b.ymax) / 2, 1000, 20);
        EXPECT_NEAR(b.xmax - b.xmin, 160, 20);
        // Brush paint is a filled area without an outline, so no edge may carry a line index.
        EXPECT_EQ(BrushEdgesOf(FrameShape()).stroked, 0);
        // The list holds the types of the steps that can be undone. The tests expect 157 for a
        // brush stroke, 158 for the eraser and 159 for the ink bottle; a single entry also shows
        // that the edit is one step.
        EXPECT_EQ(s.UndoTypes(), std::vector<int>{157}) << s.History();
        s.Doc()->Undo();
        EXPECT_TRUE(BrushAreasOf(FrameShape()).empty());
        s.Doc()->Redo();
        EXPECT_EQ(BrushAreasOf(FrameShape()).size(), 1u);
        ExpectSavedAndRead();
        // The saving is checked with the stroke in place. It is then undone and the history
        // dropped, so the live pass starts from an empty drawing.
        s.Doc()->Undo();
        s.Doc()->FreeTransactions(0);
    }
}

// Live drawing may change the drawing while the pointer is still down, yet the history must end up
// the same as without it: one step for a finished drag and none for a cancelled one.
TEST_F(BrushToolScript, ADragLeavesOneStepLiveOrNotAndACancelLeavesNothing)
{
    for (bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "not live");
        brush->SetUseLiveDrawing(live);
        s.Run("tool brush; down 20,20; move 40,20; move 60,30; move 80,30; up 100,30");
        EXPECT_EQ(s.UndoTypes(), std::vector<int>{157}) << s.History();
        // Pixel 60,25 lies beside the path's point 60,30 and must be painted; pixel 60,60 in the
        // next check is well below the path and must stay empty.
        EXPECT_EQ(s.FillAt(SPOINT{1200, 500}), kBrushRed);
        EXPECT_EQ(s.FillAt(SPOINT{1200, 1200}), 0u);
        s.Doc()->Undo();
        s.Doc()->FreeTransactions(0);
        // The brush is still the chosen tool from the script before, so this one starts with the
        // press.
        s.Run("down 20,20; move 40,20; move 60,30; cancel");
        EXPECT_TRUE(BrushAreasOf(FrameShape()).empty()) << s.Shapes();
        // A bare bar is the text of a history with nothing in it, so the cancelled stroke has left
        // no step behind.
        EXPECT_EQ(s.History(), "|");
    }
}


// A black, 20-twip outline of the square (0,0)-(4000,4000) with a 100-twip
// gap in its top side, unfilled, drawn with the line tool.
void DrawGappedSquare(ToolScriptStage& s)
{
    // Five drags go round the square, each starting where the one before ended, so the corners
    // join. The first starts at x 2050 and the last ends at x 1950, which leaves just the 100
    // twips between them open.
    s.Run("tool line; down 2050,0tw; up 4000,0tw; down 4000,0tw; up 4000,4000tw; down 4000,4000tw; up 0,4000tw;"
          "down 0,4000tw; up 0,0tw; down 0,0tw; up 1950,0tw");
    s.Doc()->FreeTransactions(0);
}

// The plug that closes a gap is a real edge in the drawing. The test therefore checks not only the
// fill but also that the plug has no stroke and goes away again with Undo.
TEST_F(BrushToolScript, TheBucketClosesGapsFromLevelTwoWithAnUnstrokedPlugAsOneFillStep)
{
    // Level 3 gives the same distance with 20 and with 400 as the other arguments. Levels of 0 and
    // below give 0, and a level as large as 1 << 30 is held at 0x3fffffff instead of overflowing.
    EXPECT_EQ(DragGesturePaintBucket::PlugDistance(3, 20, 20), 51200);
    EXPECT_EQ(DragGesturePaintBucket::PlugDistance(3, 400, 400), 51200);
    EXPECT_EQ(DragGesturePaintBucket::PlugDistance(0, 20, 20), 0);
    EXPECT_EQ(DragGesturePaintBucket::PlugDistance(-4, 20, 20), 0);
    EXPECT_EQ(DragGesturePaintBucket::PlugDistance(1 << 30, 20, 20), 0x3fffffff);
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 1, 0, 1}, true), false);
    // The square's gap is 100 twips wide: levels 0 and 1 leave it open, so the click fills
    // nothing, and levels 2 and 3 bridge it.
    struct Case {
        int gap;
        bool fills;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        DrawGappedSquare(s);
        // Counted before the click, so that the plug shows up as a difference and the square's own
        // five lines need no fixed number here.
        const BrushEdgeCount before = BrushEdgesOf(FrameShape());
        brush->SetToolProperty(BRUSH::kPropGapSize, c.gap);
        // Pixel 100,100 is (2000,2000) in twips, the middle of the square.
        s.Run("tool bucket; click 100,100");
        const std::vector<BrushArea> areas = BrushAreasOf(FrameShape());
        if (!c.fills) {
            EXPECT_TRUE(areas.empty()) << s.Shapes();
        } else {
            ASSERT_EQ(areas.size(), 1u) << s.Shapes();
            EXPECT_EQ(areas[0].colour, kBrushGreen);
            const BrushEdgeCount after = BrushEdgesOf(FrameShape());
            EXPECT_GT(after.edges, before.edges);
            EXPECT_EQ(after.stroked, before.stroked);
            // The gap has two loose ends, so a single edge from one to the other closes the
            // outline.
            EXPECT_EQ(after.edges - before.edges, 1) << "one unstroked plug";
            // Plug and fill share one step. Two steps would leave a stray plug in the drawing
            // after a single Undo.
            EXPECT_EQ(s.UndoTypes(), std::vector<int>{170}) << s.History();
            TransactionDescriptor d;
            ASSERT_TRUE(s.Doc()->GetNextUndoDescriptor(d));
            EXPECT_NE(d.GetJavascript().ToUtf8().find("setFillColor"), std::string::npos) << d.GetJavascript().ToUtf8();
            s.Doc()->Undo();
            EXPECT_TRUE(BrushAreasOf(FrameShape()).empty());
            // The edge count, unlike the list of areas, also shows that the plug itself is gone.
            EXPECT_EQ(BrushEdgesOf(FrameShape()).edges, before.edges);
            s.Doc()->Redo();
            EXPECT_EQ(BrushAreasOf(FrameShape()).size(), 1u);
            ExpectSavedAndRead();
        }
        // The levels that fill nothing leave an empty history, so Undo is called only when there
        // is a step to take back.
        if (!s.UndoTypes().empty())
            s.Doc()->Undo();
        // The outline was drawn before the history was dropped, so Undo cannot remove it. It is
        // selected and deleted instead, and that deletion is dropped from the history too.
        s.Run("tool arrow");
        s.View()->SelectAll(true, false, true, nullptr, false);
        s.View()->DeleteSelection(false);
        s.Doc()->FreeTransactions(0);
        // A leftover edge would spoil the counts of the next level, so the test stops here if the
        // drawing is not empty.
        ASSERT_EQ(BrushEdgesOf(FrameShape()).edges, 0);
    }
}

// The bucket also follows a drag, and its moves must neither add steps nor leave traces in the
// shape.
TEST_F(BrushToolScript, ABucketDragUndoesToTheExactShapeAndACancelRemovesTheFill)
{
    DrawRectangle();
    // The rectangle was drawn in red; the change to green comes after it, so the old and the new
    // fill can be told apart.
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 1, 0, 1}, true), false);
    const std::string before = s.Shapes();
    s.Run("tool bucket; down 50,25; move 60,30; move 70,30; move 80,40; up 80,40");
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kBrushGreen);
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{170}) << s.History();
    s.Doc()->Undo();
    // Compares the whole text of the shape, which also catches edges or fills left behind that the
    // colour at one point would not show.
    EXPECT_EQ(s.Shapes(), before);
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kBrushRed);
    s.Doc()->FreeTransactions(0);
    s.Run("down 50,25; move 60,30; cancel");
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kBrushRed);
    EXPECT_EQ(s.History(), "|");
}

TEST_F(BrushToolScript, TheInkBottleOutlinesAFillAndItsHolesOrRestylesTheSelectedStrokes)
{
    // A red square with a square hole, no outline.
    brush->SetToolProperty(BRUSH::kPropSize, 9);
    SHAPE* shape = FrameShape();
    SHAPE_FILL red{};
    red.color.all = kBrushRed;
    // The edges refer to a fill by its index in this shape, so the fill needs an index before the
    // path can be filled.
    const uint16_t fill = ShapeFindFill(shape, &red);
    // The outer loop runs clockwise on the screen and the inner one the other way. The ring
    // between them lies on the same side of both, so one fill index on that side colours the ring
    // and leaves the hole empty.
    const SPOINT outer[] = {{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}};
    const SPOINT inner[] = {{1000, 1000}, {1000, 3000}, {3000, 3000}, {3000, 1000}, {1000, 1000}};
    for (const auto* loop : {outer, inner}) {
        PATH path;
        for (int i = 0; i < 5; ++i)
            PathAddPoint(&path, &loop[i], 0, 0, 5);
        ShapeAddPath(shape, &path, 0, 0, 0);
    }
    ShapePathFill(shape, fill, 0);
    ShapeSimplify(shape);
    // Settled, as the end of the step that drew it leaves a drawing.
    SRECT changed;
    ShapeCalcUpdate(shape, &changed);
    // The hole is not counted as an area, so the ring gives exactly one entry.
    ASSERT_EQ(BrushAreasOf(shape).size(), 1u) << s.Shapes();
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(60); return width; }(), true, false, false);
    s.Run("tool inkBottle");
    // The ink bottle takes its line style from the pencil's settings, which is why 'dashed' is
    // expected in the text of the step below.
    CKestoToolManager::GetInstance()->Pencil()->strokeStyle.style = SHAPE_LINE::lineDashed;
    s.Run("click 25,25");
    BrushEdgeCount n = BrushEdgesOf(shape);
    // One click inside the fill must give a stroke to the four outer edges and the four edges of
    // the hole, eight in all.
    EXPECT_EQ(n.stroked, n.edges) << s.Shapes();
    EXPECT_EQ(n.edges, 8);
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{159});
    TransactionDescriptor d;
    ASSERT_TRUE(s.Doc()->GetNextUndoDescriptor(d));
    EXPECT_NE(d.GetJavascript().ToUtf8().find("'dashed'"), std::string::npos) << d.GetJavascript().ToUtf8();
    // The step gives the stroke width in pixels: 60 twips are 3 pixels.
    EXPECT_NE(d.GetJavascript().ToUtf8().find("3"), std::string::npos) << d.GetJavascript().ToUtf8();
    s.Doc()->Undo();
    EXPECT_EQ(BrushEdgesOf(shape).stroked, 0);
    s.Doc()->Redo();
    EXPECT_EQ(BrushEdgesOf(shape).stroked, 8);
    ExpectSavedAndRead();
}

TEST_F(BrushToolScript, TheEraserCutsTheRectangleInTwoAndEraseLinesKeepsTheFill)
{
    DrawRectangle();
    const std::vector<BrushArea> whole = BrushAreasOf(FrameShape());
    ASSERT_EQ(whole.size(), 1u);
    // The drag runs down the middle at x 50, from above the rectangle to below it, so it crosses
    // the whole height of 0 to 50 pixels.
    s.Run("tool eraser; down 50,-10; move 50,25; up 50,60");
    std::vector<BrushArea> areas = BrushAreasOf(FrameShape());
    ASSERT_EQ(areas.size(), 2u) << s.Shapes();
    for (const BrushArea& a : areas)
        EXPECT_EQ(a.colour, kBrushRed);
    EXPECT_EQ(BrushEdgesOf(FrameShape()).marker, 0);
    // The top and bottom strokes are cut where the eraser crossed them.
    EXPECT_EQ(BrushEdgesOf(FrameShape()).stroked, 6) << s.Shapes();
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), 0u);
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{158}) << s.History();
    s.Doc()->Undo();
    EXPECT_EQ(BrushAreasOf(FrameShape()).size(), 1u);
    s.Doc()->Redo();
    EXPECT_EQ(BrushAreasOf(FrameShape()).size(), 2u);
    ExpectSavedAndRead();
    // Puts the whole rectangle back for the second half and drops the eraser's step, which could
    // otherwise be redone.
    s.Doc()->Undo();
    s.Doc()->FreeTransactions(0);

    // Mode index 2 erases lines alone, so the same drag must leave the fill whole.
    eraser->SetToolProperty(Eraser::kPropEraserMode, 2);
    const int strokedBefore = BrushEdgesOf(FrameShape()).stroked;
    s.Run("down 50,-10; move 50,25; up 50,60");
    EXPECT_EQ(BrushAreasOf(FrameShape()).size(), 1u) << s.Shapes();
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kBrushRed);
    EXPECT_EQ(BrushEdgesOf(FrameShape()).marker, 0);
    // The outline goes from four stroked edges to more, because the sides that were crossed are
    // left in pieces on either side of the eraser.
    EXPECT_GT(BrushEdgesOf(FrameShape()).stroked, strokedBefore) << "the outline is cut where covered";
}

// Shows that one double click reaches the drawing without any pointer input on the stage, passes
// over locked layers and can be undone as one step.
TEST_F(BrushToolScript, ADoubleClickOnTheEraserButtonErasesTheEditableLayersAsOneStep)
{
    CPicPage* page = s.Doc()->GetCurrentPage()->GetContent();
    CPicLayer* first = page->GetLayerFromIndex(0);
    // The new layer becomes the current one, so the first rectangle below lands on it. The first
    // layer is then made current for the second rectangle.
    CPicLayer* locked = page->AddLayer(false, true);
    ASSERT_NE(locked, nullptr);
    DrawRectangle();
    first->SetCurrent();
    DrawRectangle();
    // The lock comes after the drawing, because a locked layer accepts no drawing.
    locked->SetLocked(true, false);
    eraser->OnToolDblClk();
    EXPECT_TRUE(BrushAreasOf(FrameShape()).empty()) << s.Shapes();
    EXPECT_EQ(BrushAreasOf(&locked->FindFrame(0)->shape).size(), 1u) << "the locked layer keeps its drawing";
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{158});
    TransactionDescriptor d;
    ASSERT_TRUE(s.Doc()->GetNextUndoDescriptor(d));
    EXPECT_NE(d.GetUndoString().ToUtf8().find("Eraser"), std::string::npos) << d.GetUndoString().ToUtf8();
    s.Doc()->Undo();
    EXPECT_EQ(BrushAreasOf(FrameShape()).size(), 1u);
}

TEST_F(BrushToolScript, TheToolPropertiesMapThroughTheirTables)
{
    // Sets the size past the property table, so that reading it back has to search the table:
    // 0xA001 reads as index 4.
    brush->nibDef.size = 0xA000 + 1;
    EXPECT_EQ(brush->GetToolProperty(BRUSH::kPropSize), 4);
    brush->SetToolProperty(BRUSH::kPropSize, 7);
    // Stepping up stops at index 7. Indices 8 and 9 can still be set directly, as the loop below
    // shows.
    brush->IncreaseStrokeSize();
    EXPECT_EQ(brush->GetToolProperty(BRUSH::kPropSize), 7);
    for (int i : {8, 9}) {
        brush->SetToolProperty(BRUSH::kPropSize, i);
        EXPECT_EQ(brush->GetToolProperty(BRUSH::kPropSize), i);
    }
    // The panel's index is not the stored mode: index 2 is stored as 3 and index 3 as 5. Reading
    // must turn the stored mode back into the index.
    const int modes[] = {0, 1, 3, 5, 4};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        brush->SetToolProperty(BRUSH::kPropPaintMode, i);
        EXPECT_EQ(brush->paintMode, modes[i]);
        EXPECT_EQ(brush->GetToolProperty(BRUSH::kPropPaintMode), i);
    }
    brush->SetToolProperty(BRUSH::kPropPaintMode, 2);
    // Brush and bucket are one tool object. Choosing the bucket replaces its paint mode for the
    // time being, and going back to the brush must bring the mode of index 2 back.
    s.Run("tool bucket");
    EXPECT_EQ(brush->paintMode, BRUSH::kPaintBucket);
    s.Run("tool brush");
    EXPECT_EQ(brush->paintMode, BRUSH::kPaintBehind);

    // The tablet's eraser end follows the pen pressure; the panel's eraser not.
    Eraser* tip = CKestoToolManager::GetInstance()->EraserTip();
    EXPECT_TRUE(tip->nibDef.usePressure);
    EXPECT_FALSE(eraser->nibDef.usePressure);
    EXPECT_EQ(tip->GetToolProperty(Eraser::kPropEraserShape), 4);
    EXPECT_TRUE(tip->GetErase());
    EXPECT_FALSE(brush->GetErase());
    eraser->SetToolProperty(Eraser::kPropEraserShape, 4);
    // The eraser's index selects shape and size together, so a step up from 4 to 5 changes to
    // shape 1 with size 0x4000 instead of just enlarging the nib.
    eraser->IncreaseStrokeSize();
    EXPECT_EQ(eraser->GetToolProperty(Eraser::kPropEraserShape), 5);
    EXPECT_EQ(eraser->nibDef.shape, 1);
    EXPECT_EQ(eraser->nibDef.size, 0x4000);
    eraser->SetToolProperty(Eraser::kPropEraserMode, 3);
    EXPECT_EQ(eraser->paintMode, BRUSH::kPaintSelection);
    // The faucet takes over the paint mode while it is on. The eraser mode is remembered apart
    // from it, so index 3 reads back once the faucet is off.
    eraser->SetToolProperty(Eraser::kPropFaucet, 1);
    EXPECT_EQ(eraser->paintMode, BRUSH::kPaintBucket);
    eraser->SetToolProperty(Eraser::kPropFaucet, 0);
    EXPECT_EQ(eraser->GetToolProperty(Eraser::kPropEraserMode), 3);

    // Runs the console command and returns what it printed. The command is expected to succeed for
    // an unknown argument too, where it just reports the state.
    auto run = [](const char16_t* argument) {
        revozodod::oUTF16StringStream out;
        EXPECT_TRUE(revozodod::console::CommandRegistry::ExecuteCommand(u"tools.brush.live", argument, out));
        return out.str();
    };
    brush->SetUseLiveDrawing(false);
    // "yes" is not taken as a value, so live drawing stays off and the answer says so; "ON" in
    // capitals switches it on.
    EXPECT_EQ(run(u"yes"), u"brush tool live drawing is: OFF\n");
    EXPECT_FALSE(brush->UseLiveDrawing());
    EXPECT_EQ(run(u"ON"), u"brush tool live drawing is: ON\n");
    EXPECT_TRUE(brush->UseLiveDrawing());
}

// The cursor is read after a pointer move, so a change of setting is followed by a move to a new
// point before the check.
TEST_F(BrushToolScript, TheCursorFollowsDestinationModeAndPressure)
{
    CPicLayer* layer = s.Doc()->GetCurrentPage()->GetContent()->GetLayerFromIndex(0);
    layer->SetLocked(true, false);
    s.Run("tool brush; move 29,30");
    EXPECT_EQ(s.Cursor(), BRUSH::kCursorNoDest);
    // A full drag on the locked layer must leave the history empty, in keeping with the cursor
    // shown.
    s.Run("down 30,30; move 40,30; up 50,30");
    EXPECT_TRUE(s.UndoTypes().empty()) << "nothing is painted without a destination";
    layer->SetLocked(false, false);
    s.Run("tool bucket; move 30,30");
    EXPECT_EQ(s.Cursor(), BRUSH::kCursorBucket);
    brush->SetToolProperty(BRUSH::kPropLockFill, 1);
    s.Run("move 31,30");
    EXPECT_EQ(s.Cursor(), BRUSH::kCursorLockFill);
    brush->SetToolProperty(BRUSH::kPropLockFill, 0);
    s.Run("tool brush; move 32,30");
    EXPECT_EQ(s.Cursor(), BRUSH::kCursorNib);
    ASSERT_NE(brush->CachedCursor(), nullptr);
    brush->SetToolProperty(BRUSH::kPropPressure, 1);
    s.Run("move 33,30");
    EXPECT_EQ(s.Cursor(), BRUSH::kCursorPressureBrush);
    // SetUp does not reset the pressure settings, so they have to be switched off here, and again
    // for the eraser below, or later tests would inherit them.
    brush->SetToolProperty(BRUSH::kPropPressure, 0);
    s.Run("tool eraser");
    eraser->nibDef.usePressure = true;
    s.Run("move 34,30");
    EXPECT_EQ(s.Cursor(), Eraser::kCursorPressureEraser);
    eraser->nibDef.usePressure = false;
    eraser->SetToolProperty(Eraser::kPropFaucet, 1);
    s.Run("move 35,30");
    EXPECT_EQ(s.Cursor(), Eraser::kCursorBucketErase);
}

TEST_F(BrushToolScript, SmoothnessChoosesCurveFittingOrPathSmoothingAndIsHeldInRange)
{
    // The middle setting is pinned to exact words. The casts compare two of the fields as plain
    // bit patterns.
    const PATH_SMOOTH_INFO words = BrushSmoothWords(50);
    EXPECT_EQ(words.lineError, 0u);
    EXPECT_EQ(words.curveError, 0x0080FF00u);
    EXPECT_EQ(static_cast<uint32_t>(words.cornerScale), 0x0080FF00u);
    EXPECT_EQ(static_cast<uint32_t>(words.cornerAngle), 0x001E0000u);
    EXPECT_EQ(words.curveSpan, 0x1E00FF00u);
    EXPECT_EQ(words.maxGap, 0);
    // Out of range values are held to 0 to 100 (no overflow of the words).
    EXPECT_EQ(BrushSmoothWords(int64_t{1} << 40).curveSpan, BrushSmoothWords(100).curveSpan);
    EXPECT_EQ(BrushSmoothWords(-7).curveSpan, 0u);
    // Values from 40 to 60 use curve fitting, and the cases stand on both sides of each limit. The
    // level is 0 at 40 and 30 at 60; outside the range the path is smoothed and the level is 0.
    struct Case {
        int64_t smoothness;
        bool curveFit;
        int level;
    } cases[] = {{39, false, 0}, {40, true, 0}, {60, true, 30}, {61, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothness);
        std::vector<BrushSmoothing> seen;
        // The hook is shared by all strokes and keeps a reference to the local list.
        DragGestureBrushStroke::smoothingSpy = [&seen](const BrushSmoothing& b) { seen.push_back(b); };
        brush->SetSmoothness(c.smoothness);
        s.Run("tool brush; down 20,20; move 60,20; up 100,20");
        // Cleared before the first ASSERT, which would leave the test and the list's scope with
        // the hook still set.
        DragGestureBrushStroke::smoothingSpy = nullptr;
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen[0].curveFit, c.curveFit);
        EXPECT_EQ(seen[0].level, c.level);
        // With path smoothing the stroke must use the same words that BrushSmoothWords gives for
        // this smoothness.
        if (!c.curveFit) {
            EXPECT_EQ(seen[0].info.curveSpan, BrushSmoothWords(c.smoothness).curveSpan);
        }
        EXPECT_EQ(s.FillAt(SPOINT{1200, 400}), kBrushRed) << s.Shapes();
        s.Doc()->Undo();
        s.Doc()->FreeTransactions(0);
    }
    brush->SetSmoothness(int64_t{1} << 40);
    EXPECT_EQ(brush->GetSmoothness(), 100);
}

TEST_F(BrushToolScript, PaintModesOnAStrokedFilledRectangle)
{
    // Index 3, painting on the selection, is left out: it needs a selection and has a test of its
    // own.
    struct Case {
        const char* name;
        int modeIndex;
        uint32_t inside;     // the fill where the stroke crosses the rectangle
        uint32_t outside;    // where it passes outside
        bool strokesCut;     // the outline loses the part under the stroke
    } cases[] = {
        {"normal", 0, kBrushGreen, kBrushGreen, true},
        {"fills", 1, kBrushGreen, kBrushGreen, false},
        {"behind", 2, kBrushRed, kBrushGreen, false},
        {"inside", 4, kBrushGreen, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
        DrawRectangle();
        // The rectangle is drawn in red before the switch to green, so the colour at a point tells
        // whether the stroke covered it.
        theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 1, 0, 1}, true), false);
        const int strokedBefore = BrushEdgesOf(FrameShape()).stroked;
        brush->SetToolProperty(BRUSH::kPropPaintMode, c.modeIndex);
        // Starts inside at y 10 and leaves through the bottom side at y 50, so one stroke covers
        // the fill, an outline and the empty stage.
        s.Run("tool brush; down 50,10; move 50,30; move 50,55; up 50,70");
        EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), c.inside) << s.Shapes();
        // Pixel 50,65 lies below the rectangle, under the end of the stroke. Pixel 15,25 in the
        // next check is inside the rectangle but away from the stroke, so it stays red in each
        // mode.
        EXPECT_EQ(s.FillAt(SPOINT{1000, 1300}), c.outside);
        EXPECT_EQ(s.FillAt(SPOINT{300, 500}), kBrushRed);
        const int strokedAfter = BrushEdgesOf(FrameShape()).stroked;
        if (c.strokesCut) {
            EXPECT_GT(strokedAfter, strokedBefore);   // each cut side leaves two pieces
        }
        EXPECT_EQ(s.UndoTypes(), std::vector<int>{157});
        s.Doc()->Undo();
        s.Doc()->Undo();
        s.Doc()->FreeTransactions(0);
        s.Run("tool arrow");
        s.View()->SelectAll(true, false, true, nullptr, false);
        s.View()->DeleteSelection(false);
        s.Doc()->FreeTransactions(0);
    }
}

TEST_F(BrushToolScript, ObjectDrawingMakesOneObjectPerStrokeAndNoEmptyObject)
{
    CKestoToolManager::GetInstance()->useObjectDrawingModel = true;
    s.Run("tool brush; down 20,20; move 40,20; up 60,20");
    s.Run("down 20,80; move 40,80; up 60,80");
    // Two separate strokes give two objects, and the newer one is selected.
    EXPECT_EQ(s.Objects(), "shape kind 1 at 0,0\nshape kind 1 at 0,0 selected\n");
    EXPECT_TRUE(BrushAreasOf(FrameShape()).empty());
    // A stroke of a nib too small to leave an outline adds nothing.
    brush->nibDef.size = 0x100;
    s.Run("down 20,140; up 20,140");
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{157, 157}));
    // The empty stroke must not clear the selection of the object before it either.
    EXPECT_NE(s.Objects().find("selected"), std::string::npos);
    size_t objects = 0;
    for (CPicObj* o = s.Frame()->GetFirstChild(); o; o = o->GetNext())
        ++objects;
    EXPECT_EQ(objects, 2u);
    // Any other paint mode paints into the frame's own drawing.
    brush->SetToolProperty(BRUSH::kPropSize, 3);
    brush->SetToolProperty(BRUSH::kPropPaintMode, 1);
    s.Run("down 20,200; move 40,200; up 60,200");
    EXPECT_EQ(BrushAreasOf(FrameShape()).size(), 1u);
    const std::string objects2 = s.Objects();
    // The list has one line for each object, so two line ends mean that the last stroke made no
    // third object.
    EXPECT_EQ(std::count(objects2.begin(), objects2.end(), '\n'), 2) << objects2;
}

TEST_F(BrushToolScript, PaintInsideFromOutsideTheShapesKeepsToTheEmptyOutside)
{
    DrawRectangle();
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 1, 0, 1}, true), false);
    brush->SetToolProperty(BRUSH::kPropPaintMode, 4);
    // The start at y 70 lies below the rectangle, so the empty outside is the area to keep to. The
    // stroke goes on over the rectangle and comes out above it at y -10.
    s.Run("tool brush; down 50,70; move 50,30; move 50,10; up 50,-10");
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kBrushRed) << s.Shapes();
    EXPECT_EQ(s.FillAt(SPOINT{1000, 1300}), kBrushGreen);
    // Twips -100 is pixel -5, above the rectangle. Paint there shows that the stroke continues
    // past the shape instead of ending at it.
    EXPECT_EQ(s.FillAt(SPOINT{1000, -100}), kBrushGreen);
}

TEST_F(BrushToolScript, AStrokeStaysWithinTheSweptBand)
{
    // Thin nibs along a slanted path, the smoothing ways: no part of the
    // painted area reaches beyond the nib's reach of the path.
    for (int sizeIndex : {1, 3}) {
        for (int64_t smoothness : {0, 20, 50, 100}) {
            SCOPED_TRACE(std::to_string(sizeIndex) + " " + std::to_string(smoothness));
            brush->SetToolProperty(BRUSH::kPropSize, sizeIndex);
            brush->SetSmoothness(smoothness);
            // The path rises slowly from 81,100 to 271,130. The integer division makes uneven
            // steps like those of a real pointer: y is 100 for k 0, 101 for k 1 and 103 for k 2.
            std::string script = "tool brush; down 81,100";
            for (int k = 0; k <= 18; ++k)
                script += "; move " + std::to_string(91 + 10 * k) + "," + std::to_string(100 + 10 * k / 6);
            script += "; up 271,130";
            s.Run(script);
            // Starts from the empty rectangle, so the first union takes over the bounds of the
            // first area as they are.
            SRECT all{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
            for (const BrushArea& a : BrushAreasOf(FrameShape()))
                RectUnion(&all, &a.bounds, &all);
            ASSERT_FALSE(RectIsEmpty(&all)) << s.Shapes();
            // 160 twips are the full width of the larger nib, twice its radius. The path spans x
            // 1620 to 5420 and y 2000 to 2600, so the limits leave room for rounding but not for a
            // spike thrown out by the smoothing.
            const int reach = 20 * 8;
            EXPECT_GE(all.xmin, 1600 - reach);
            EXPECT_LE(all.xmax, 5400 + reach);
            EXPECT_GE(all.ymin, 2000 - reach);
            EXPECT_LE(all.ymax, 2620 + reach);
            s.Doc()->Undo();
            s.Doc()->FreeTransactions(0);
        }
    }
}

// The stroke widths of a shape's stroked edges.
std::vector<int> BrushStrokeWidthsOf(SHAPE* shape)
{
    std::vector<int> widths;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (!(e->line & styleIndexMask))
            continue;
        SHAPE_LINE line{};
        ShapeGetLine(shape, e->line, &line);
        widths.push_back(line.thickness);
    }
    // Sorted, so a comparison does not depend on the order in which the tree returns the edges.
    std::sort(widths.begin(), widths.end());
    return widths;
}

TEST_F(BrushToolScript, TheInkBottleRestylesTheClickedRunOrEverySelectedStroke)
{
    DrawRectangle();
    // A second rectangle apart from the first, its outline not touching.
    s.Run("tool rect; down 0,100; move 50,125; up 100,150");
    s.Doc()->FreeTransactions(0);
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(60); return width; }(), true, false, false);
    // The click lands on the top side of the first rectangle. The new width runs along the joined
    // strokes round its four sides and leaves the separate rectangle at 20.
    s.Run("tool inkBottle; click 50,0");
    EXPECT_EQ(BrushStrokeWidthsOf(FrameShape()), (std::vector<int>{20, 20, 20, 20, 60, 60, 60, 60}));
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{159});
    s.Doc()->Undo();
    // Both fills selected: a click on one restyles the strokes of both.
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(80); return width; }(), true, false, false);
    // A double click takes the fill together with its strokes, and shift adds the second rectangle
    // to the selection.
    s.Run("tool arrow; dbl 50,25; dbl 50,125 shift");
    EXPECT_EQ(BrushStrokeWidthsOf(FrameShape()), std::vector<int>(8, 20));
    // The click meets one fill, but since that fill is selected, the width goes to the eight
    // selected strokes of both rectangles.
    s.Run("tool inkBottle; click 50,25");
    EXPECT_EQ(BrushStrokeWidthsOf(FrameShape()), std::vector<int>(8, 80)) << s.Shapes();
}

TEST_F(BrushToolScript, TheFaucetRemovesTheClickedStrokeRunOrTheClickedFill)
{
    DrawRectangle();
    eraser->SetToolProperty(Eraser::kPropFaucet, 1);
    // The four sides join at the corners, so one click on the top side takes away the whole
    // outline and leaves the fill.
    s.Run("tool eraser; click 50,0");
    EXPECT_EQ(BrushEdgesOf(FrameShape()).stroked, 0) << s.Shapes();
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kBrushRed);
    s.Run("click 50,25");
    EXPECT_TRUE(BrushAreasOf(FrameShape()).empty()) << s.Shapes();
    // The faucet works through the bucket's paint mode, and its steps carry the bucket's type 170.
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{170, 170}));
    // Undo goes backwards: the fill returns first and the four strokes with the second call.
    s.Doc()->Undo();
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kBrushRed);
    s.Doc()->Undo();
    EXPECT_EQ(BrushEdgesOf(FrameShape()).stroked, 4);
}

TEST_F(BrushToolScript, TheBucketOnASelectedAreaFillsEverySelectedAreaAndKeepsItSelected)
{
    DrawRectangle();
    s.Run("tool rect; down 0,100; move 50,125; up 100,150");
    s.Doc()->FreeTransactions(0);
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 1, 0, 1}, true), false);
    // Single clicks select the fills without their outlines; shift keeps the first one selected.
    // The check that follows shows that selecting alone changes no colour.
    s.Run("tool arrow; click 50,25; click 50,125 shift");
    EXPECT_EQ(s.FillAt(SPOINT{1000, 2500}), kBrushRed);
    s.Run("tool bucket; click 50,25");
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kBrushGreen);
    EXPECT_EQ(s.FillAt(SPOINT{1000, 2500}), kBrushGreen);
    // The area is looked up again after the fill, by a point in the second rectangle, which the
    // bucket never clicked.
    CSketchViewTarget target;
    target.point = SPOINT{1000, 2500};
    s.View()->FindTarget(&target);
    ASSERT_NE(target.contour, nullptr);
    EXPECT_TRUE(ShapeContourSelected(target.contour));
}

TEST_F(BrushToolScript, PaintSelectionKeepsToTheSelectedFill)
{
    DrawRectangle();
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 1, 0, 1}, true), false);
    s.Run("tool arrow; click 50,25");
    brush->SetToolProperty(BRUSH::kPropPaintMode, 3);
    // In this mode the selection marks where the brush may paint.
    EXPECT_FALSE(brush->AllowFillChangeOnSelection());
    s.Run("tool brush; down 50,10; move 50,30; move 50,55; up 50,70");
    EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), kBrushGreen) << s.Shapes();
    // The part of the stroke below the rectangle is outside the selected fill, so nothing is
    // painted there.
    EXPECT_EQ(s.FillAt(SPOINT{1000, 1300}), 0u);
    EXPECT_EQ(s.FillAt(SPOINT{300, 500}), kBrushRed);
}

TEST_F(BrushToolScript, EraserModesTakeFillsOnlySelectedFillsOrTheStartArea)
{
    // The second case erases nothing, because its mode needs a selected fill. The last one presses
    // inside the rectangle, at y 20 instead of -10, because its mode goes by the area where the
    // stroke starts.
    struct Case {
        const char* name;
        int modeIndex;
        bool selectFirst;
        const char* script;
        uint32_t crossed;    // fill where the stroke crossed the rectangle
        bool linesCut;
    } cases[] = {
        {"fills", 1, false, "down 50,-10; move 50,25; up 50,60", 0, false},
        {"selected fills, none selected", 3, false, "down 50,-10; move 50,25; up 50,60", kBrushRed, false},
        {"selected fills", 3, true, "down 50,-10; move 50,25; up 50,60", 0, false},
        {"inside", 4, false, "down 50,20; move 50,25; up 50,60", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawRectangle();
        const int strokedBefore = BrushEdgesOf(FrameShape()).stroked;
        if (c.selectFirst)
            s.Run("tool arrow; click 50,25");
        eraser->SetToolProperty(Eraser::kPropEraserMode, c.modeIndex);
        s.Run(std::string("tool eraser; ") + c.script);
        EXPECT_EQ(s.FillAt(SPOINT{1000, 500}), c.crossed) << s.Shapes();
        EXPECT_EQ(s.FillAt(SPOINT{300, 500}), kBrushRed);
        EXPECT_EQ(BrushEdgesOf(FrameShape()).marker, 0);
        if (!c.linesCut) {
            // These modes must not take strokes away. More edges than before are allowed, since an
            // outline may be split where the eraser crossed it.
            EXPECT_GE(BrushEdgesOf(FrameShape()).stroked, strokedBefore);
        }
        s.Run("tool arrow");
        s.View()->SelectAll(true, false, true, nullptr, false);
        s.View()->DeleteSelection(false);
        s.Doc()->FreeTransactions(0);
    }
}

// A two-colour gradient of a kind with a placement of its own.
SHAPE_FILL BrushGradient(uint8_t kind, uint32_t a, uint32_t b, MATRIX placement)
{
    SHAPE_FILL f{};
    f.style = kind;
    // Just the first two stops count, at the ends 0 and 255 of the gradient; the others stay zero.
    f.gradCount = 2;
    f.posArray[0] = 0;
    f.posArray[1] = 255;
    f.colorArray[0].all = a;
    f.colorArray[1].all = b;
    f.matrix = placement;
    return f;
}

// The colour manager's current fill set to a whole fill.
void BrushSetManagerFill(const SHAPE_FILL& fill)
{
    TarvelColorDef def(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true);
    def.SetShapeFill(fill);
    // The placement is passed by a call of its own, so the manager's fill holds the matrix along
    // with the colours.
    def.SetMatrix(fill.matrix);
    theColorManager.SetFillColor(false, def, false);
}

// The fill of the area under a document point (twips) of a shape.
SHAPE_FILL BrushFillAt(SHAPE* shape, SPOINT twips)
{
    // Contours are searched in shape units. The point is a copy, so the caller's twips stay
    // unchanged.
    PointShift(&twips, shapeUnitShift);
    SHAPE_FILL f{};
    // Where no contour is found, the result is the zeroed fill.
    if (SHAPE_CONTOUR* c = ShapeFindContour(shape, &twips))
        ShapeGetFill(shape, c->fill & styleIndexMask, &f);
    return f;
}

std::string BrushMatrixText(const MATRIX& m)
{
    return std::to_string(m.a) + " " + std::to_string(m.b) + " " + std::to_string(m.c) + " " +
           std::to_string(m.d) + " " + std::to_string(m.tx) + " " + std::to_string(m.ty);
}

TEST_F(BrushToolScript, TheBucketKeepsAGradientsPlacementOnlyForOtherColoursOfTheSameKind)
{
    DrawRectangle();
    const MATRIX toolPlacement{fixed1, 0, 0, fixed1, 300, 0};
    const MATRIX userPlacement{fixed1, 0, 0, fixed1, 700, 0};
    // The bucket is chosen first, because choosing the tool loads the current fill and would
    // replace the gradient given to it afterwards.
    s.Run("tool bucket");
    SHAPE_FILL first = BrushGradient(SHAPE_FILL::fillLinearGradient, 0xffff0000u, 0xff0000ffu, toolPlacement);
    brush->SetSpecialColor(&first, 0);
    s.Run("click 50,25");
    EXPECT_EQ(s.UndoTypes().back(), 171);
    // Fitted to the area (0,0)-(2000,1000), not the tool's placement.
    const MATRIX fitted{4000, 0, 0, 2000, 1000, 500};
    SHAPE_FILL placed = BrushFillAt(FrameShape(), SPOINT{1000, 500});
    EXPECT_EQ(placed.style, SHAPE_FILL::fillLinearGradient);
    EXPECT_TRUE(MatrixEqual(&placed.matrix, &fitted)) << BrushMatrixText(placed.matrix);
    struct Case {
        const char* name;
        uint32_t a, b;
        bool lock;
        MATRIX expected;
    } cases[] = {
        {"other colours keep the user's placement", 0xffff0000u, 0xff0000ffu, false, userPlacement},
        {"the same colours are fitted to the area again", 0xff00ff00u, 0xff0000ffu, false, fitted},
        {"lock fill takes the tool's placement", 0xffffffffu, 0xff000000u, true, toolPlacement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The area as the user placed its gradient, in green and blue.
        const SHAPE_FILL user = BrushGradient(SHAPE_FILL::fillLinearGradient, 0xff00ff00u, 0xff0000ffu,
                                              userPlacement);
        SPOINT middle{1000 << shapeUnitShift, 500 << shapeUnitShift};
        SHAPE_CONTOUR* area = ShapeFindContour(FrameShape(), &middle);
        ASSERT_NE(area, nullptr);
        // Changes the shape directly and without a tool. The area gets the user's gradient again
        // in each pass, so no case depends on what the one before it placed.
        ShapeChangeFill(FrameShape(), area->fill & styleIndexMask, ShapeFindFill(FrameShape(), &user));
        SHAPE_FILL next = BrushGradient(SHAPE_FILL::fillLinearGradient, c.a, c.b, toolPlacement);
        brush->SetSpecialColor(&next, 0);
        brush->lockFill = c.lock;
        s.Run("click 50,25");
        placed = BrushFillAt(FrameShape(), SPOINT{1000, 500});
        EXPECT_TRUE(MatrixEqual(&placed.matrix, &c.expected)) << BrushMatrixText(placed.matrix);
        // The colours change in each case; the cases differ in the placement alone.
        EXPECT_EQ(placed.colorArray[0].all, c.a);
    }
    brush->lockFill = false;
}

// Two unstroked-apart rectangles (0,0)-(2000,1000) and (0,1500)-(2000,2500).
void DrawTwoBrushRectangles(ToolScriptStage& s)
{
    // The second rectangle spans y 75 to 125 pixels, which is 1500 to 2500 twips.
    s.Run("tool rect; down 0,0; move 50,25; up 100,50; down 0,75; move 50,100; up 100,125");
    s.Doc()->FreeTransactions(0);
}

TEST_F(BrushToolScript, TheBucketFitsEachKindToTheClickedAreaAndLockFillKeepsOnePlacement)
{
    // Static because the fills hold its address, and the shared brush keeps its fill after this
    // test has ended.
    static SBitmap bitmap;   // 50 x 20 pixels
    bitmap.width = 50;
    bitmap.height = 20;
    SHAPE_FILL bitmapFill{};
    bitmapFill.style = SHAPE_FILL::fillBitmap;
    bitmapFill.bits = &bitmap;
    const MATRIX held{fixed1, 0, 0, fixed1, 11, 22};
    // The radial size follows from its reach: twice 1118 is 2236 twips across, and by the 32768 to
    // 65536 ratio the matrix holds 4472. The bitmap starts half its size before the middle: 1000 -
    // 500 = 500 and 500 - 200 = 300.
    struct Case {
        const char* name;
        SHAPE_FILL fill;
        MATRIX top, bottom;   // fitted to each rectangle
        int editType;
    } cases[] = {
        {"linear spans the area", BrushGradient(SHAPE_FILL::fillLinearGradient, 0xffff0000u, 0xff0000ffu, held),
         {4000, 0, 0, 2000, 1000, 500}, {4000, 0, 0, 2000, 1000, 2000}, 171},
        // Around the middle, reaching the corners (1118 twips away).
        {"radial sits in the middle", BrushGradient(SHAPE_FILL::fillRadialGradient, 0xffff0000u, 0xff0000ffu, held),
         {4472, 0, 0, 4472, 1000, 500}, {4472, 0, 0, 4472, 1000, 2000}, 171},
        // 20 twips a pixel, centred: 1000 x 400 twips.
        {"a bitmap at natural size, centred", bitmapFill, {20 * fixed1, 0, 0, 20 * fixed1, 500, 300},
         {20 * fixed1, 0, 0, 20 * fixed1, 500, 1800}, 172},
    };
    for (const Case& c : cases) {
        for (bool lock : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (lock ? ", locked" : ""));
            // A stage for each pass gives a fresh drawing and history, while the brush stays the
            // same object and is set up again below.
            ToolScriptStage stage;
            stage.Run("snap off");
            DrawTwoBrushRectangles(stage);
            stage.Run("tool bucket");
            SHAPE_FILL tool = c.fill;
            // Starts from a placement that differs from both fitted ones, so an area that was not
            // fitted can be recognised.
            tool.matrix = held;
            brush->SetSpecialColor(&tool, 0);
            brush->lockFill = lock;
            stage.Run("click 50,25; click 50,100");
            SHAPE* shape = &stage.Frame()->shape;
            const SHAPE_FILL top = BrushFillAt(shape, SPOINT{1000, 500});
            const SHAPE_FILL bottom = BrushFillAt(shape, SPOINT{1000, 2000});
            EXPECT_EQ(top.style, c.fill.style);
            EXPECT_EQ(bottom.style, c.fill.style);
            EXPECT_TRUE(MatrixEqual(&top.matrix, lock ? &held : &c.top)) << BrushMatrixText(top.matrix);
            EXPECT_TRUE(MatrixEqual(&bottom.matrix, lock ? &held : &c.bottom)) << BrushMatrixText(bottom.matrix);
            // The tool keeps the last placement.
            EXPECT_TRUE(MatrixEqual(&brush->fill.matrix, lock ? &held : &c.bottom))
                << BrushMatrixText(brush->fill.matrix);
            EXPECT_EQ(stage.UndoTypes(), (std::vector<int>{c.editType, c.editType})) << stage.History();
            stage.Doc()->Undo();
            // One Undo must take back the second click alone and return that rectangle to its
            // solid fill.
            EXPECT_EQ(BrushFillAt(shape, SPOINT{1000, 2000}).style, SHAPE_FILL::fillSolid);
        }
    }
    brush->lockFill = false;
}

TEST_F(BrushToolScript, ABucketDragPlacesALinearGradientAlongTheDrag)
{
    DrawRectangle();
    s.Run("tool bucket");
    // The tool's own matrix is left at zero, so a usable placement can come only from the drag.
    SHAPE_FILL tool = BrushGradient(SHAPE_FILL::fillLinearGradient, 0xffff0000u, 0xff0000ffu, MATRIX{});
    brush->SetSpecialColor(&tool, 0);
    // From x 20 to 60 are 40 pixels, 800 twips, with the middle at pixel 40, also 800. The upright
    // drag from y 10 to 40 is 600 twips long, with its middle at 25 * 20 = 500.
    struct Case {
        const char* script;
        bool vertical;
        SPOINT middle;   // twips
        SCOORD length;   // twips
    } cases[] = {
        {"down 20,25; move 40,25; up 60,25", false, {800, 500}, 800},
        {"down 50,10; move 50,20; up 50,40", true, {1000, 500}, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        s.Run(c.script);
        const SHAPE_FILL placed = BrushFillAt(FrameShape(), SPOINT{1000, 500});
        EXPECT_EQ(placed.style, SHAPE_FILL::fillLinearGradient);
        const MATRIX& m = placed.matrix;
        // The gradient's axis runs along the drag and spans its length.
        const double along = std::hypot(double(m.a), double(m.b)) * 32768.0 / 65536.0;
        EXPECT_NEAR(along, c.length, 2) << BrushMatrixText(m);
        // For a level drag the axis must lie wholly in a, for an upright one wholly in b. The
        // absolute value leaves the direction open.
        EXPECT_NEAR(c.vertical ? std::abs(m.b) : std::abs(m.a), std::hypot(double(m.a), double(m.b)), 2)
            << BrushMatrixText(m);
        EXPECT_NEAR(c.vertical ? m.ty : m.tx, c.vertical ? c.middle.y : c.middle.x, 2) << BrushMatrixText(m);
        EXPECT_EQ(s.UndoTypes().back(), 171);
    }
}

TEST_F(BrushToolScript, ABrushStrokeTakesTheWholeCurrentFillFittedToTheStrokeUnlessLocked)
{
    const MATRIX held{fixed1, 0, 0, fixed1, 123, 456};
    for (uint8_t kind : {SHAPE_FILL::fillLinearGradient, SHAPE_FILL::fillRadialGradient}) {
        for (bool lock : {false, true}) {
            SCOPED_TRACE(std::to_string(kind) + (lock ? " locked" : ""));
            BrushSetManagerFill(BrushGradient(kind, 0xffff0000u, 0xff0000ffu, held));
            // After the first pass the brush is already chosen. Going by way of the arrow makes it
            // load the manager's new fill.
            s.Run("tool arrow; tool brush");
            EXPECT_EQ(brush->fill.style, kind);
            EXPECT_TRUE(MatrixEqual(&brush->fill.matrix, &held)) << BrushMatrixText(brush->fill.matrix);
            brush->lockFill = lock;
            s.Run("down 20,20; move 40,20; move 60,30; move 80,30; up 100,30");
            SHAPE_FILL painted{};
            SRECT bounds{};
            SHAPE_CONTOUR_ITER iter;
            ShapeContourIterInit(&iter, FrameShape());
            // Walks the contours itself, because BrushAreasOf returns the colour but not the style
            // and matrix needed here.
            int areas = 0;
            while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
                if (!(c->flags & SHAPE_CONTOUR::contourEnclosesFill) || !(c->fill & styleIndexMask))
                    continue;
                ++areas;
                ShapeGetFill(FrameShape(), c->fill & styleIndexMask, &painted);
                bounds = c->bounds;
                RectShift(&bounds, -shapeUnitShift);
            }
            ASSERT_EQ(areas, 1) << s.Shapes();
            EXPECT_EQ(painted.style, kind);
            if (lock) {
                EXPECT_TRUE(MatrixEqual(&painted.matrix, &held)) << BrushMatrixText(painted.matrix);
            } else {
                // Centred on the stroke, and kept by the tool for the rest of the stroke.
                EXPECT_NEAR(painted.matrix.tx, (bounds.xmin + bounds.xmax) / 2, 2) << BrushMatrixText(painted.matrix);
                EXPECT_NEAR(painted.matrix.ty, (bounds.ymin + bounds.ymax) / 2, 40) << BrushMatrixText(painted.matrix);
                // Scaled to twips, the gradient must reach across the stroke's width: a linear one
                // matches it, a radial one is larger because it reaches the corners.
                EXPECT_GE(painted.matrix.a * 32768.0 / 65536.0, bounds.xmax - bounds.xmin - 2);
                // The brush takes over the fitted matrix, so its fill and the painted area must
                // agree to the last unit.
                EXPECT_TRUE(MatrixEqual(&brush->fill.matrix, &painted.matrix));
            }
            s.Doc()->Undo();
            s.Doc()->FreeTransactions(0);
        }
    }
    brush->lockFill = false;
}

TEST_F(BrushToolScript, TheNibCursorShowsTheNibWhiteOverBlack)
{
    CNibDef def;
    def.size = 0x10000;   // index 7: 16 pixels
    const std::unique_ptr<NibCursorImage> image = BRUSH::MakeCursor(def, 0x10000);
    int covered = 0, black = 0;
    // Starts outside the 32 by 32 image on both sides, so an image with nothing drawn gives a
    // width of -32 and fails.
    int left = 32, right = -1;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = image->At(x, y);
            // A pixel with any alpha counts as part of the nib. The black ones are the body, and
            // the rest is the light rim.
            if (p >> 24) {
                ++covered;
                left = std::min(left, x);
                right = std::max(right, x);
            }
            if (p == 0xff000000u)
                ++black;
        }
    EXPECT_NEAR(right - left + 1, 16, 1);
    EXPECT_NEAR(covered, 201, 30);   // about pi * 8 * 8
    EXPECT_GT(black, covered / 2);
    EXPECT_EQ(image->At(16, 16), 0xff000000u);
    EXPECT_EQ(image->At(0, 0), 0u);
    // A brush-shape index reads back through the shape table.
    for (int index = 0; index <= 8; ++index) {
        SCOPED_TRACE(index);
        brush->SetToolProperty(BRUSH::kPropShape, index);
        EXPECT_EQ(brush->GetToolProperty(BRUSH::kPropShape), index);
        NIB nib;
        // CreateNib returns 0 on success. First not above last shows that the nib made from this
        // shape is not empty.
        EXPECT_EQ(CreateNib(&nib, brush->nibDef, 0x40000), 0);
        EXPECT_LE(nib.first, nib.last);
    }
    // An index beyond the table falls back to shape 0 instead of reading past its end.
    brush->SetToolProperty(BRUSH::kPropShape, 12);
    EXPECT_EQ(brush->GetToolProperty(BRUSH::kPropShape), 0);
}

TEST_F(BrushToolScript, AStrokeFarBelowAndAboveTheStageIsKeptWhole)
{
    // From above the stage to far below it: the region grows with the
    // stroke, so no part of it is cut off.
    s.Run("tool brush; down 50,-300; move 50,0; move 50,400; move 50,1200; up 50,2000");
    const std::vector<BrushArea> areas = BrushAreasOf(FrameShape());
    ASSERT_EQ(areas.size(), 1u) << s.Shapes();
    EXPECT_NEAR(areas[0].bounds.ymin, -6000 - 80, 40);
    EXPECT_NEAR(areas[0].bounds.ymax, 40000 + 80, 40);
    // Twips 30000 is pixel 1500, between the last two pointer points, so the long way between them
    // must be filled too.
    EXPECT_EQ(s.FillAt(SPOINT{1000, 30000}), kBrushRed);
}

TEST_F(BrushToolScript, ShiftKeepsTheStrokeInTheDirectionFromItsStart)
{
    s.Run("tool brush; down 20,20 shift; move 40,22 shift; move 60,26 shift; move 80,31 shift; up 100,35 shift");
    const std::vector<BrushArea> areas = BrushAreasOf(FrameShape());
    ASSERT_EQ(areas.size(), 1u) << s.Shapes();
    // A horizontal band of the nib's height (8 pixels) at the start's row;
    // only the move that shows the direction is taken as it is.
    EXPECT_NEAR(areas[0].bounds.ymin, 400 - 80, 20);
    EXPECT_LE(areas[0].bounds.ymax, 440 + 80 + 20);
    EXPECT_NEAR(areas[0].bounds.xmax, 2000 + 80, 20);
    EXPECT_EQ(s.FillAt(SPOINT{1800, 400}), kBrushRed);
    // Twips 660 is pixel 33, just where the pointer's own path passes at x 90. Without shift there
    // would be paint here.
    EXPECT_EQ(s.FillAt(SPOINT{1800, 660}), 0u);
}

// Brush strokes make new objects in this mode, but the eraser must change the object it crosses
// and add none.
TEST_F(BrushToolScript, TheEraserCutsDrawingObjectsAndMakesNone)
{
    CKestoToolManager::GetInstance()->useObjectDrawingModel = true;
    s.Run("tool rect; down 0,0; move 50,25; up 100,50");
    s.Doc()->FreeTransactions(0);
    ASSERT_EQ(s.Objects(), "shape kind 1 at 0,0 selected\n");
    // The pointer is kept to show that the same object is still in the frame afterwards, cut in
    // place and not replaced.
    CPicObj* object = s.Frame()->GetFirstChild();
    s.Run("tool eraser; down 50,-10; move 50,25; up 50,60");
    // The areas are counted in the object's own shape, since the frame's shape does not hold the
    // rectangle in this mode.
    EXPECT_EQ(BrushAreasOf(&object->GetCPicShapePtr()->shape).size(), 2u) << s.Shapes();
    EXPECT_EQ(s.Frame()->GetFirstChild(), object);
    EXPECT_EQ(object->GetNext(), nullptr) << "no drawing object for the eraser";
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{158});
    s.Doc()->Undo();
    EXPECT_EQ(BrushAreasOf(&object->GetCPicShapePtr()->shape).size(), 1u);
}

} // namespace
