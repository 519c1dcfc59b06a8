// The lasso and the polygon lasso driven through the stage node: clicks,
// strokes that select what they enclose (Shift adds), the Option hand-over
// to the polygon lasso, the move of a selection, and the polygon's
// vertices, finish and drop.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/LassoTools.h"
#include "DrawingTools/SelectionGestures.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

constexpr uint32_t kLassoRed = 0xffff0000u;
constexpr uint32_t kLassoBlue = 0xff0000ffu;

// A stroked and filled rectangle (twips) in the keyframe's own drawing.
void AddLassoRect(ToolScriptStage& s, SRECT r, uint32_t argb)
{
    SHAPE* shape = &s.Frame()->shape;
    SHAPE_LINE line{};
    line.thickness = 20;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xff000000u;
    const uint16_t lineIndex = ShapeFindLine(shape, &line);
    picshapetest::AddFilledRect(s.Frame(), r, argb);
    PATH path;
    PathMakeRect(&path, &r);
    ASSERT_EQ(0, ShapeAddPath(shape, &path, lineIndex, 0, 0));
    PathFree(&path);
    s.Frame()->Invalidate(CPicObj::kInvalidateSelf);
    s.Doc()->FreeTransactions(0);
}

// Counts the selected fill areas and strokes of the keyframe's drawing.
struct LassoSelection {
    int fills = 0;
    int strokes = 0;
    bool operator==(const LassoSelection&) const = default;
};
LassoSelection LassoSelectedParts(ToolScriptStage& s)
{
    LassoSelection out;
    SHAPE* shape = &s.Frame()->shape;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        if ((e->line & styleIndexMask) && ShapeEdgeLineSelected(e))
            ++out.strokes;
    // The fill areas in the middle of the two rectangles.
    for (SPOINT centre : {SPOINT{3000, 2500}, SPOINT{7000, 2500}}) {
        SPOINT units{centre.x << shapeUnitShift, centre.y << shapeUnitShift};
        SHAPE_CONTOUR* c = ShapeFindContour(shape, &units);
        if (c && (c->fill & styleIndexMask) && ShapeContourSelected(c))
            ++out.fills;
    }
    return out;
}

// A closed stroke round the rectangle (pixels), as a script.
std::string LassoAround(int x0, int y0, int x1, int y1, const std::string& mods)
{
    auto p = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
    const std::string m = mods.empty() ? "" : " " + mods;
    return "down " + p(x0, y0) + m + "; move " + p(x0 + 5, y0) + m + "; move " + p(x1, y0) + m + "; move " +
           p(x1, y1) + m + "; move " + p(x0, y1) + m + "; up " + p(x0, y0 + 2) + m;
}

class LassoScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.Run("snap off");
        AddLassoRect(s, SRECT{2000, 4000, 2000, 3000}, kLassoRed);
        AddLassoRect(s, SRECT{6000, 8000, 2000, 3000}, kLassoBlue);
    }
    CLassoTool* Lasso() const { return CKestoToolManager::GetInstance()->Lasso(); }
    CPolygonSelectTool* Polygon() const { return CKestoToolManager::GetInstance()->PolygonLasso(); }
    ToolScriptStage s;
};

TEST_F(LassoScript, AStrokeSelectsWhatItEnclosesAndShiftAddsAsLassoSteps)
{
    s.Run("tool lasso");
    // A click on empty stage with nothing selected changes nothing, and
    // the history keeps no empty step.
    s.Run("click 20,20");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{});

    s.Run(LassoAround(90, 90, 210, 160, ""));
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{1, 4}));
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{149}));
    // Without Shift a stroke replaces the selection, with it adds.
    s.Run(LassoAround(290, 90, 410, 160, ""));
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{1, 4}));
    EXPECT_EQ(s.FillAt(SPOINT{7000, 2500}), kLassoBlue);
    s.Run(LassoAround(90, 90, 210, 160, "shift"));
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{2, 8}));
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{149, 149, 149}));

    s.Doc()->Undo();
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{1, 4}));
    s.Doc()->Redo();
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{2, 8}));
    // A stroke that misses half the rectangle takes nothing of its fill.
    s.Run(LassoAround(90, 90, 150, 160, ""));
    EXPECT_EQ(LassoSelectedParts(s).fills, 0);
    // A click on the selection deselects everything without a step of its own.
    s.Run(LassoAround(90, 90, 210, 160, ""));
    const size_t steps = s.UndoTypes().size();
    s.Run("click 150,125");
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{0, 0}));
    EXPECT_EQ(s.UndoTypes().size(), steps + 1) << s.History();
    EXPECT_NE(s.UndoTypes().back(), 149);
    for (bool package : {false, true}) {
        SCOPED_TRACE(package ? "package" : "folder");
        const ToolScriptStage::Reopened r = s.SaveAndReopen(package);
        EXPECT_FALSE(r.saved.empty());
        EXPECT_EQ(r.read, r.saved);
    }
}

TEST_F(LassoScript, APressOnTheSelectionMovesItAndACancelledStrokeChangesNothing)
{
    s.Run("tool lasso");
    s.Run(LassoAround(90, 90, 210, 160, ""));
    ASSERT_EQ(LassoSelectedParts(s), (LassoSelection{1, 4}));
    s.Run("down 150,125; move 155,125");
    EXPECT_NE(dynamic_cast<DragObjectsGesture*>(Lasso()->GetGesture()), nullptr);
    s.Run("move 150,225; up 150,225");
    EXPECT_EQ(s.FillAt(SPOINT{3000, 2500}), 0u);
    EXPECT_EQ(s.FillAt(SPOINT{3000, 4500}), kLassoRed);
    EXPECT_EQ(s.UndoTypes().back(), 175);
    s.Doc()->Undo();
    EXPECT_EQ(s.FillAt(SPOINT{3000, 2500}), kLassoRed);

    s.Run("click 20,20");
    const std::string before = s.History();
    s.Run("down 90,90; move 95,90; move 210,90; move 210,160; cancel");
    EXPECT_EQ(Lasso()->GetGesture(), nullptr);
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{0, 0}));
    EXPECT_EQ(s.History(), before);
}

TEST_F(LassoScript, OptionAtTheReleaseStartsAPolygonFromTheStrokesPoints)
{
    s.Run("tool lasso");
    s.Run("down 90,90; move 95,90; move 210,90; move 210,160; key 58 alt; up 90,160 alt");
    EXPECT_EQ(CKestoToolManager::GetInstance()->GetActiveTool(), Polygon());
    ASSERT_TRUE(Polygon()->Collecting());
    ASSERT_EQ(Polygon()->Polygons().size(), 1u);
    EXPECT_EQ(Polygon()->Polygons()[0].nPoints, 5);
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{0, 0}));
    // Releasing Option finishes the polygon through the stroke's points.
    s.Run("key 58 up");
    EXPECT_EQ(CKestoToolManager::GetInstance()->GetActiveTool(), Lasso());
    EXPECT_FALSE(Polygon()->Collecting());
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{1, 4}));
    EXPECT_EQ(s.UndoTypes().back(), 149);
}

TEST_F(LassoScript, PolygonClicksAndADoubleClickSelectTheClosedPolygon)
{
    struct Case {
        const char* name;
        const char* script;
        LassoSelection expected;
    };
    // The first rectangle is selected beforehand.
    const Case cases[] = {
        {"replaces", "click 90,90; click 410,90; click 410,160; dbl 90,160", {2, 8}},
        {"the first only", "click 90,90; click 210,90; click 210,160; dbl 90,160", {1, 4}},
        {"shift adds", "click 290,90; click 410,90; click 410,160; dbl 290,160 shift", {2, 8}},
        {"without shift replaces", "click 290,90; click 410,90; click 410,160; dbl 290,160", {1, 4}},
        {"another tool finishes", "click 290,90; click 410,90; click 410,160; click 290,160; tool arrow", {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage t;
        t.Run("snap off");
        AddLassoRect(t, SRECT{2000, 4000, 2000, 3000}, kLassoRed);
        AddLassoRect(t, SRECT{6000, 8000, 2000, 3000}, kLassoBlue);
        t.Run("tool lasso; " + LassoAround(90, 90, 210, 160, "") + "; tool lassoPoly");
        ASSERT_EQ(LassoSelectedParts(t), (LassoSelection{1, 4}));
        const size_t steps = t.UndoTypes().size();
        t.Run(c.script);
        EXPECT_FALSE(Polygon()->Collecting());
        EXPECT_EQ(LassoSelectedParts(t), c.expected);
        EXPECT_EQ(t.UndoTypes().size(), steps + 1) << t.History();
        EXPECT_EQ(t.UndoTypes().back(), 149);
        t.Doc()->Undo();
        EXPECT_EQ(LassoSelectedParts(t), (LassoSelection{1, 4}));
    }
}

TEST_F(LassoScript, APolygonIsDroppedWhenItsViewClosesOrThePointerEntersAnotherDocument)
{
    s.Run("tool lassoPoly; click 90,90; click 410,90; click 410,160");
    ASSERT_TRUE(Polygon()->Collecting());
    ASSERT_EQ(Polygon()->View(), s.View());
    {
        ToolScriptStage other;
        ::SetActiveSketchView(s.View());
        SPOINT p{100, 100};
        Polygon()->SetCursor(other.View(), &p);
        EXPECT_FALSE(Polygon()->Collecting());
        EXPECT_EQ(Polygon()->View(), other.View());
    }
    // The other view is gone: the tool forgot it.
    EXPECT_EQ(Polygon()->View(), nullptr);
    ::SetActiveSketchView(s.View());
    s.Run("tool lassoPoly; click 90,90; click 410,90");
    ASSERT_TRUE(Polygon()->Collecting());
    GetUnlinkSketchViewBroadcaster().BroadcastMessage(UnlinkSketchViewMessage{s.View()});
    EXPECT_FALSE(Polygon()->Collecting());
    s.Run("tool arrow");
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{0, 0}));
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
}

TEST(LassoWandSettings, ThePreferencesAreClampedWhenRead)
{
    struct Case {
        int threshold, smoothing, expectedThreshold, expectedSmoothing;
    };
    const Case cases[] = {{10, 2, 10, 2}, {-5, -1, 0, 0}, {400, 9, 340, 3}, {0x7fffffff, 3, 340, 3}};
    ToolScriptStage s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        s.Run("pref Wand/Threshold " + std::to_string(c.threshold) + "; pref Wand/Smoothing " +
              std::to_string(c.smoothing));
        EXPECT_EQ(CLassoTool::ReadWandThreshold(), c.expectedThreshold);
        EXPECT_EQ(CLassoTool::ReadWandSmoothing(), c.expectedSmoothing);
    }
    s.Run("pref Wand/Threshold 10; pref Wand/Smoothing 2");
}

} // namespace
