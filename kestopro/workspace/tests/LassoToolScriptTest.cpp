// The lasso and the polygon lasso driven through the stage node: clicks,
// strokes that select what they enclose (Shift adds), the Option hand-over
// to the polygon lasso, the move of a selection, and the polygon's
// vertices, finish and drop.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/LassoTools.h"
#include "DrawingTools/SelectionGestures.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BitmapTracer.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "playerengine/Bitmap.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

constexpr uint32_t kLassoRed = 0xffff0000u;
constexpr uint32_t kLassoBlue = 0xff0000ffu;

// A stroked and filled rectangle (twips) in the keyframe's own drawing.
void AddLassoRect(ToolScriptStage& s, SRECT r, uint32_t argb)
{
    // The helper returns void because the ASSERT_ macros need that; a failure in it ends the
    // helper, not the test that called it.
    SHAPE* shape = &s.Frame()->shape;
    SHAPE_LINE line{};
    line.thickness = 20;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xff000000u;
    // The outline style is found or added first, since the path below refers to it by index. The
    // two zeros after the index give the path no fill of its own; the fill comes from
    // AddFilledRect.
    const uint16_t lineIndex = ShapeFindLine(shape, &line);
    picshapetest::AddFilledRect(s.Frame(), r, argb);
    PATH path;
    PathMakeRect(&path, &r);
    ASSERT_EQ(0, ShapeAddPath(shape, &path, lineIndex, 0, 0));
    PathFree(&path);
    s.Frame()->Invalidate(CPicObj::kInvalidateSelf);
    // The drawing is built straight into the shape, and the tests then expect an empty undo list,
    // so that the step counts cover the scripted tools alone.
    s.Doc()->FreeTransactions(0);
}

// Counts the selected fill areas and strokes of the keyframe's drawing.
struct LassoSelection {
    // At most 2, because only the middles of the two rectangles are probed.
    int fills = 0;
    // Counted by edge, so one fully selected rectangle gives 4.
    int strokes = 0;
    bool operator==(const LassoSelection&) const = default;
};
LassoSelection LassoSelectedParts(ToolScriptStage& s)
{
    LassoSelection out;
    SHAPE* shape = &s.Frame()->shape;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    // Style index 0 means no stroke, so edges that only bound a fill are left out.
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        if ((e->line & styleIndexMask) && ShapeEdgeLineSelected(e))
            ++out.strokes;
    // The fill areas in the middle of the two rectangles.
    for (SPOINT centre : {SPOINT{3000, 2500}, SPOINT{7000, 2500}}) {
        // ShapeFindContour takes shape units, which are finer than twips, hence the shift.
        SPOINT units{centre.x << shapeUnitShift, centre.y << shapeUnitShift};
        SHAPE_CONTOUR* c = ShapeFindContour(shape, &units);
        // The point may lie in an area without a fill, for instance once the rectangle has been
        // dragged away; such an area does not count.
        if (c && (c->fill & styleIndexMask) && ShapeContourSelected(c))
            ++out.fills;
    }
    return out;
}

// A closed stroke round the rectangle (pixels), as a script.
std::string LassoAround(int x0, int y0, int x1, int y1, const std::string& mods)
{
    // Coordinates are pixels, 20 twips each at 100 %. LassoAround(90, 90, 210, 160, "") gives
    // "down 90,90; move 95,90; move 210,90; move 210,160; move 90,160; up 90,92": the release
    // stops 2 pixels below the press, and the tool has to close the gap. The modifiers are
    // repeated on each event, so a Shift stroke holds Shift from press to release.
    auto p = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
    const std::string m = mods.empty() ? "" : " " + mods;
    return "down " + p(x0, y0) + m + "; move " + p(x0 + 5, y0) + m + "; move " + p(x1, y0) + m + "; move " +
           p(x1, y1) + m + "; move " + p(x0, y1) + m + "; up " + p(x0, y0 + 2) + m;
}

// Gives each test a fresh stage with a red rectangle at pixels 100 to 200 and a blue one at 300 to
// 400, both 100 to 150 high up the y axis. The strokes in the tests leave 10 pixels round them, so
// they enclose a rectangle wholly or cut it on purpose.
class LassoScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.Run("snap off");
        AddLassoRect(s, SRECT{2000, 4000, 2000, 3000}, kLassoRed);
        AddLassoRect(s, SRECT{6000, 8000, 2000, 3000}, kLassoBlue);
    }
    // The tools belong to the one tool manager, not to a stage, so these accessors also serve
    // tests that drive a second stage.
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
    // One fill and the four edges of its outline.
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{1, 4}));
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{149}));
    // Without Shift a stroke replaces the selection, with it adds.
    s.Run(LassoAround(290, 90, 410, 160, ""));
    // The counts equal those of the first stroke because blue has taken the place of red; had the
    // stroke added to the selection, they would be {2, 8}.
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{1, 4}));
    EXPECT_EQ(s.FillAt(SPOINT{7000, 2500}), kLassoBlue);
    s.Run(LassoAround(90, 90, 210, 160, "shift"));
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{2, 8}));
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{149, 149, 149}));

    // A selection is a step of its own: undo gives back the blue rectangle alone, redo both.
    s.Doc()->Undo();
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{1, 4}));
    s.Doc()->Redo();
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{2, 8}));
    // A stroke that misses half the rectangle takes nothing of its fill.
    s.Run(LassoAround(90, 90, 150, 160, ""));
    // The stroke ends at pixel 150, which is 3000 twips, halfway across the red rectangle. Only
    // the fill is checked, because the left edge of the outline does lie inside the stroke.
    EXPECT_EQ(LassoSelectedParts(s).fills, 0);
    // A click on the selection deselects everything without a step of its own.
    s.Run(LassoAround(90, 90, 210, 160, ""));
    const size_t steps = s.UndoTypes().size();
    s.Run("click 150,125");
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{0, 0}));
    // The list does grow by one, but the type at its end is not 149, so the deselection is not
    // recorded as a lasso step.
    EXPECT_EQ(s.UndoTypes().size(), steps + 1) << s.History();
    EXPECT_NE(s.UndoTypes().back(), 149);
    for (bool package : {false, true}) {
        SCOPED_TRACE(package ? "package" : "folder");
        const ToolScriptStage::Reopened r = s.SaveAndReopen(package);
        // Without this check two empty results would compare equal and the round trip would prove
        // nothing.
        EXPECT_FALSE(r.saved.empty());
        EXPECT_EQ(r.read, r.saved);
    }
}

TEST_F(LassoScript, APressOnTheSelectionMovesItAndACancelledStrokeChangesNothing)
{
    s.Run("tool lasso");
    s.Run(LassoAround(90, 90, 210, 160, ""));
    ASSERT_EQ(LassoSelectedParts(s), (LassoSelection{1, 4}));
    // The press is at 3000,2500 twips, the middle of the selected red fill. The script stops with
    // the button down so that the running gesture can be looked at.
    s.Run("down 150,125; move 155,125");
    EXPECT_NE(dynamic_cast<DragObjectsGesture*>(Lasso()->GetGesture()), nullptr);
    s.Run("move 150,225; up 150,225");
    // From y 125 to 225 is 100 pixels or 2000 twips, so the fill goes from 2500 to 4500. The x
    // returns to 150, which undoes the 5 pixels of the first move.
    EXPECT_EQ(s.FillAt(SPOINT{3000, 2500}), 0u);
    EXPECT_EQ(s.FillAt(SPOINT{3000, 4500}), kLassoRed);
    EXPECT_EQ(s.UndoTypes().back(), 175);
    s.Doc()->Undo();
    EXPECT_EQ(s.FillAt(SPOINT{3000, 2500}), kLassoRed);

    s.Run("click 20,20");
    // Taken after the deselecting click, so that only the cancelled stroke could make a
    // difference.
    const std::string before = s.History();
    s.Run("down 90,90; move 95,90; move 210,90; move 210,160; cancel");
    EXPECT_EQ(Lasso()->GetGesture(), nullptr);
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{0, 0}));
    EXPECT_EQ(s.History(), before);
}

TEST_F(LassoScript, OptionAtTheReleaseStartsAPolygonFromTheStrokesPoints)
{
    s.Run("tool lasso");
    // Option goes down in mid-stroke and is still held at the release; that turns the stroke into
    // a polygon instead of a selection.
    s.Run("down 90,90; move 95,90; move 210,90; move 210,160; key 58 alt; up 90,160 alt");
    EXPECT_EQ(CKestoToolManager::GetInstance()->GetActiveTool(), Polygon());
    ASSERT_TRUE(Polygon()->Collecting());
    ASSERT_EQ(Polygon()->Polygons().size(), 1u);
    // The press, the three moves and the release: 90,90, 95,90, 210,90, 210,160 and 90,160.
    EXPECT_EQ(Polygon()->Polygons()[0].nPoints, 5);
    // The hand-over selects nothing yet; that waits until the polygon is finished.
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{0, 0}));
    // Releasing Option finishes the polygon through the stroke's points.
    s.Run("key 58 up");
    // The polygon lasso was only sprung in, so the lasso is active again once Option is up.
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
    // In the Shift case only the closing double click carries Shift, which is enough to add. The
    // last case has no double click at all: changing to the arrow finishes the polygon.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage t;
        t.Run("snap off");
        AddLassoRect(t, SRECT{2000, 4000, 2000, 3000}, kLassoRed);
        AddLassoRect(t, SRECT{6000, 8000, 2000, 3000}, kLassoBlue);
        t.Run("tool lasso; " + LassoAround(90, 90, 210, 160, "") + "; tool lassoPoly");
        ASSERT_EQ(LassoSelectedParts(t), (LassoSelection{1, 4}));
        // Counted after the first rectangle has been selected, so the whole polygon, however many
        // clicks it takes, must add exactly one step.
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
        // The inner scope ends the second stage, and its view with it, before the check that the
        // tool holds no view.
        ToolScriptStage other;
        ::SetActiveSketchView(s.View());
        SPOINT p{100, 100};
        // Called directly, as a pointer over the other view would do, to show that this alone
        // drops the polygon and moves the tool to that view.
        Polygon()->SetCursor(other.View(), &p);
        EXPECT_FALSE(Polygon()->Collecting());
        EXPECT_EQ(Polygon()->View(), other.View());
    }
    // The other view is gone: the tool forgot it.
    EXPECT_EQ(Polygon()->View(), nullptr);
    ::SetActiveSketchView(s.View());
    s.Run("tool lassoPoly; click 90,90; click 410,90");
    ASSERT_TRUE(Polygon()->Collecting());
    // The message is sent by hand while the view stays open, so the stage can still be used for
    // the checks below.
    GetUnlinkSketchViewBroadcaster().BroadcastMessage(UnlinkSketchViewMessage{s.View()});
    EXPECT_FALSE(Polygon()->Collecting());
    // Changing tools would finish a polygon still being collected and select with it; the empty
    // selection and history show that none was left.
    s.Run("tool arrow");
    EXPECT_EQ(LassoSelectedParts(s), (LassoSelection{0, 0}));
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
}

TEST(LassoWandSettings, ThePreferencesAreClampedWhenRead)
{
    struct Case {
        int threshold, smoothing, expectedThreshold, expectedSmoothing;
    };
    // The threshold is held to 0 to 340 and the smoothing to 0 to 3: -5 reads as 0, 400 as 340, 9
    // as 3. The last row tries the largest int.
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

// ---------------------------------------------------------------------------
// The magic wand

// A bitmap of premultiplied ARGB rows.
struct WandBitmap {
    SBitmap bitmap;
    // Needs at least one row, and rows as long as the first, whose length sets the width.
    explicit WandBitmap(const std::vector<std::vector<uint32_t>>& rows)
    {
        const int h = int(rows.size()), w = int(rows[0].size());
        // EXPECT_ because the ASSERT_ macros cannot be used in a constructor.
        EXPECT_TRUE(bitmap.Create(SBitmapCore::format32, w, h, nullptr));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(bitmap.bits + size_t(y) * bitmap.rowBytes)[x] = rows[y][x];
    }
};

// A rectangle (twips) of the keyframe's drawing filled with the bitmap,
// 200 twips a pixel from `origin`.
void AddWandFill(ToolScriptStage& s, SRECT r, SBitmap* bitmap, SPOINT origin)
{
    SHAPE* shape = &s.Frame()->shape;
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillBitmap;
    // The scale is 16.16 fixed point, so 200 << 16 makes one bitmap pixel 200 twips wide and high;
    // the origin is in twips.
    fill.matrix = MATRIX{200 << 16, 0, 0, 200 << 16, origin.x, origin.y};
    fill.bits = bitmap;
    const uint16_t index = ShapeFindFill(shape, &fill);
    PATH path;
    PathMakeRect(&path, &r);
    // The path goes in with neither stroke nor fill. It only bounds an area, which must exist
    // before it can be looked up by its middle and given the bitmap.
    ASSERT_EQ(0, ShapeAddPath(shape, &path, 0, 0, 0));
    PathFree(&path);
    SPOINT inside{((r.xmin + r.xmax) / 2) << shapeUnitShift, ((r.ymin + r.ymax) / 2) << shapeUnitShift};
    ASSERT_EQ(0, ShapeContourSetFill(shape, ShapeFindContour(shape, &inside), index));
    s.Frame()->Invalidate(CPicObj::kInvalidateSelf);
    s.Doc()->FreeTransactions(0);
}

// Whether the fill area round a twip point is a selected bitmap fill.
int WandSelectedAt(ToolScriptStage& s, SPOINT twips)
{
    SPOINT units{twips.x << shapeUnitShift, twips.y << shapeUnitShift};
    SHAPE_CONTOUR* c = ShapeFindContour(&s.Frame()->shape, &units);
    // -1 stands for no area or no fill, so a probe that expects 0 also proves that the area is
    // still filled.
    if (!c || !(c->fill & styleIndexMask))
        return -1;
    return ShapeContourSelected(c) ? 1 : 0;
}

TEST(LassoWand, AClickCutsOutTheAreaOfSimilarColourAsOneStep)
{
    constexpr uint32_t red = 0xffc00000u, d30 = 0xffc00a14u, d31 = 0xffc00a15u, blue = 0xff0000ffu;
    // The distance is the sum over the channels: 0x0a + 0x14 is 10 + 20 = 30, and 0x0a + 0x15 is
    // 31.
    ASSERT_EQ(TraceColorDistance(red, d30), 30);
    ASSERT_EQ(TraceColorDistance(red, d31), 31);
    // Columns 0-3 red, 4-5 at distance 30, 6-7 at 31; a blue speck at
    // (4, 1) and a blue block of 4 by 4 in the bottom left corner.
    std::vector<std::vector<uint32_t>> rows(6, std::vector<uint32_t>{red, red, red, red, d30, d30, d31, d31});
    rows[1][4] = blue;
    // The block leaves red only in rows 0 and 1, and the area of similar colour reaches the lower
    // rows through columns 4 and 5.
    for (int y = 2; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            rows[y][x] = blue;
    struct Probe {
        int px, py;   // a pixel of the bitmap
        int selected;
    };
    struct Case {
        const char* name;
        int threshold;
        SPOINT origin;     // of the bitmap (twips)
        SPOINT click;      // twips
        int tileX;         // the tile the probes lie in
        std::vector<Probe> probes;
    };
    // Three tiles of 8 pixels (1600 twips) side by side and one of 6 pixels (1200 twips) high. A
    // probe with px 9 is thus column 1 of the next tile: red again, but cut off by columns 6 and
    // 7, so it must stay unselected.
    const SRECT area{2000, 2000 + 3 * 1600, 2000, 3200};
    const Case cases[] = {
        {"threshold 10 takes a summed difference of 30",
         10, {2000, 2000}, {2040, 2040}, 0, {{3, 0, 1}, {5, 2, 1}, {6, 0, 0}, {7, 5, 0}, {9, 0, 0}}},
        {"threshold 0 only the equal colour", 0, {2000, 2000}, {2040, 2040}, 0, {{3, 0, 1}, {4, 0, 0}, {6, 0, 0}}},
        {"a speck of 1 pixel is taken, a block of 4 stays", 10, {2000, 2000}, {2040, 2040}, 0,
         {{4, 1, 1}, {1, 3, 0}, {3, 5, 0}, {4, 5, 1}}},
        {"far left of a tiled fill", 10, {2000 + 2 * 1600, 2000}, {2040, 2040}, 0,
         {{3, 0, 1}, {6, 0, 0}, {9, 0, 0}}},
    };
    // In the last case the bitmap starts at 5200 and the click at 2040 lies 15.8 pixels to its
    // left, in pixel -16, which wraps to column 0. A shift by two whole tiles leaves the pattern
    // in place, so the probes are the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage s;
        s.Run("snap off; pref Wand/Smoothing 0; pref Wand/Threshold " + std::to_string(c.threshold));
        WandBitmap b(rows);
        AddWandFill(s, area, &b.bitmap, c.origin);
        s.Run("tool magicWand");
        // The wand is the lasso tool in another mode, not a tool object of its own.
        ASSERT_EQ(CKestoToolManager::GetInstance()->Lasso()->wandMode, true);
        s.Run("move " + std::to_string(c.click.x) + "," + std::to_string(c.click.y) + "tw");
        EXPECT_EQ(s.Cursor(), CLassoTool::kCursorWand);
        s.Run("click " + std::to_string(c.click.x) + "," + std::to_string(c.click.y) + "tw");
        // Cutting the area out and selecting it must undo together.
        EXPECT_EQ(s.UndoTypes(), std::vector<int>{1}) << s.History();
        const int tileLeft = 2000 + c.tileX * 1600;
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(std::to_string(p.px) + "," + std::to_string(p.py));
            // The added 100 twips are half a pixel, so each probe hits the middle of its pixel,
            // away from the cut edges.
            const SPOINT at{tileLeft + p.px * 200 + 100, 2000 + p.py * 200 + 100};
            EXPECT_EQ(WandSelectedAt(s, at), p.selected);
        }
        s.Doc()->Undo();
        // 0 and not -1: undo brings the fill back unselected.
        EXPECT_EQ(WandSelectedAt(s, SPOINT{2100, 2100}), 0);
        s.Doc()->Redo();
        EXPECT_EQ(WandSelectedAt(s, SPOINT{2100, 2100}), 1);
        // Off the bitmap the wand is a lasso click: everything deselected.
        s.Run("move 10,10; click 10,10");
        EXPECT_EQ(s.Cursor(), CLassoTool::kCursorWandNo);
        EXPECT_EQ(WandSelectedAt(s, SPOINT{2100, 2100}), 0);
        // Preferences are not tied to this stage, so the values are set again for what runs later.
        s.Run("pref Wand/Smoothing 2; pref Wand/Threshold 10");
    }
}

TEST(LassoWand, ABitmapWithoutPixelsIsALassoClick)
{
    ToolScriptStage s;
    s.Run("snap off");
    // Never created, so it has no pixels to trace although the fill refers to it.
    SBitmap empty;
    AddWandFill(s, SRECT{2000, 4000, 2000, 3000}, &empty, SPOINT{2000, 2000});
    s.Run("tool magicWand; click 150,125");
    EXPECT_EQ(WandSelectedAt(s, SPOINT{3000, 2500}), 0);
    // Nothing was selected, so the click has nothing to deselect and records no step.
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
}

// Smoothing 0 keeps the pixel stairs; a higher level fits curves to them.
TEST(LassoWand, SmoothingZeroKeepsTheStairsAndHigherLevelsCurveThem)
{
    constexpr uint32_t red = 0xffc00000u, blue = 0xff0000ffu;
    // A red staircase on blue, 6 by 6.
    std::vector<std::vector<uint32_t>> rows(6, std::vector<uint32_t>(6, blue));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x <= y; ++x)
            rows[y][x] = red;
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        ToolScriptStage s;
        s.Run("snap off; pref Wand/Threshold 10; pref Wand/Smoothing " + std::to_string(level));
        WandBitmap b(rows);
        AddWandFill(s, SRECT{2000, 3200, 2000, 3200}, &b.bitmap, SPOINT{2000, 2000});
        // The click is 40 twips in and 1150 down: column 0, row 5, the red foot of the stairs.
        s.Run("tool magicWand; click 2040,3150tw");
        ASSERT_EQ(s.UndoTypes(), std::vector<int>{1});
        int curves = 0, edges = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s.Frame()->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            ++edges;
            curves += e->curve.isLine ? 0 : 1;
        }
        // The plain rectangle has 4 edges, so more of them show that the wand did cut; otherwise
        // the absence of curves at level 0 would say nothing.
        EXPECT_GT(edges, 4);
        if (level == 0) {
            EXPECT_EQ(curves, 0);
        } else {
            EXPECT_GT(curves, 0);
        }
        s.Run("pref Wand/Smoothing 2");
    }
}

} // namespace
