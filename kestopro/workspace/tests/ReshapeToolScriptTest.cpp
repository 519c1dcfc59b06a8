// Reshaping with the arrow through the stage node: an unselected edge bends
// under the pointer, a corner moves, Option puts a new corner on an edge;
// each drag is one "Reshape" step that undoes and redoes exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/ShapeReshaper.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeMerge.h"
#include "History/Undo.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

// One edge in twips, with its control point; ordered for comparisons.
struct ReshapeEdge {
    // The two ends and the control point are whole twips. ReshapeEdgesOf stores the smaller end in
    // a, by x and then y, so a and b do not tell which way the edge runs in the drawing.
    SPOINT a, c, b;
    // Copied from the curve's own line flag and not worked out from the points, so a bent edge
    // that was straightened again must also have its flag back to compare equal.
    bool straight;
    // Orders by the ends first and the control point last, so an edge that bends between fixed
    // ends keeps its place among edges with other ends. The straight flag is left out here,
    // although equality looks at it.
    bool operator<(const ReshapeEdge& o) const
    {
        return std::tie(a.x, a.y, b.x, b.y, c.x, c.y) < std::tie(o.a.x, o.a.y, o.b.x, o.b.y, o.c.x, o.c.y);
    }
    bool operator==(const ReshapeEdge& o) const
    {
        return a.x == o.a.x && a.y == o.a.y && b.x == o.b.x && b.y == o.b.y && c.x == o.c.x && c.y == o.c.y &&
               straight == o.straight;
    }
};

// The edges of the frame's drawing, each from its smaller end, sorted.
std::vector<ReshapeEdge> ReshapeEdgesOf(SHAPE* shape)
{
    std::vector<ReshapeEdge> edges;
    QTREE_ITER iter;
    // The root of the quadtree holds the shape's edges, and the iterator keeps its place in iter
    // between calls. A null from ShapeEdgeIterNext ends the loop.
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const CURVE& k = e->curve;
        // Shape coordinates carry eight fraction bits below a twip, so 204800 becomes 800. The
        // shift rounds down, which means that a difference of less than a twip can go unseen in
        // the comparisons.
        ReshapeEdge r{{k.anchor1.x >> 8, k.anchor1.y >> 8}, {k.control.x >> 8, k.control.y >> 8},
                      {k.anchor2.x >> 8, k.anchor2.y >> 8}, k.isLine != 0};
        // The same edge may be stored from either end. An edge from (2000,0) to (0,0) is turned to
        // run from (0,0) to (2000,0); the control point stays, since a quadratic curve read
        // backwards has the same one.
        if (std::tie(r.b.x, r.b.y) < std::tie(r.a.x, r.a.y))
            std::swap(r.a, r.b);
        edges.push_back(r);
    }
    // The order of the tree's walk can change when edges are taken out and put back, as undo does.
    // Sorting makes two lists equal whenever they hold the same edges.
    std::sort(edges.begin(), edges.end());
    return edges;
}

// Used in failure messages: one edge on a line, as end, control point in brackets, other end, and
// the word line for a straight one.
std::string ReshapeText(const std::vector<ReshapeEdge>& edges)
{
    std::string out;
    for (const ReshapeEdge& e : edges)
        out += std::to_string(e.a.x) + "," + std::to_string(e.a.y) + " (" + std::to_string(e.c.x) + "," +
               std::to_string(e.c.y) + ") " + std::to_string(e.b.x) + "," + std::to_string(e.b.y) +
               (e.straight ? " line\n" : "\n");
    return out;
}

// Adds a stroked path (twips) of the given width to the frame's drawing,
// outside any step.
void AddReshapePath(ToolScriptStage& s, PATH* path, int16_t width)
{
    SHAPE* shape = &s.Frame()->shape;
    SHAPE_LINE line{};
    line.thickness = width;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xff000000u;
    // The style has to be in the shape's own table before the path is added, because the path
    // refers to it by this index.
    const uint16_t index = ShapeFindLine(shape, &line);
    // A failed ASSERT leaves just this helper, not the test that called it; the test's own count
    // of edges then shows that the path is not there.
    ASSERT_EQ(0, ShapeAddPath(shape, path, index, 0, 0));
    SRECT changed;
    ShapeCalcUpdate(shape, &changed);
    s.Frame()->Invalidate(CPicObj::kInvalidateSelf);
    // The tests compare the undo list with exactly one entry, so whatever the setup recorded has
    // to be gone before the drag begins.
    s.Doc()->FreeTransactions(0);
}

// The rectangle (0,0)-(2000,1200) twips, stroked.
void AddReshapeRectangle(ToolScriptStage& s, int16_t width = 20)
{
    // SRECT takes both x values first and then both y values: 0 to 2000 across, 0 to 1200 down.
    SRECT r{0, 2000, 0, 1200};
    PATH path;
    PathMakeRect(&path, &r);
    AddReshapePath(s, &path, width);
    // AddReshapePath leaves the path to its caller, so it is freed here.
    PathFree(&path);
}

class ReshapeScript : public ::testing::Test {
protected:
    // With snapping off, the points in the scripts are the points where the drag ends, which lets
    // the tests expect exact twips.
    void SetUp() override { s.Run("snap off; tool arrow"); }
    std::vector<ReshapeEdge> Edges() { return ReshapeEdgesOf(&s.Frame()->shape); }
    ToolScriptStage s;
};

// A quadratic curve passes its middle at a quarter of each end plus half of the control point.
// With both ends at y 0 and the pointer let go at y 400, the control point must be at 800; in x,
// 500 + 500 leaves half of the control point to be 0, unless the ends are weighed as 0 and 2000: 0
// + 500 + 500 gives 1000.
TEST_F(ReshapeScript, AnEdgeGrabbedAtItsMiddleBendsTwiceAsFarInOneStepThatUndoesAndRedoes)
{
    AddReshapeRectangle(s);
    const std::vector<ReshapeEdge> before = Edges();
    ASSERT_EQ(before.size(), 4u);
    s.Run("down 1000,0tw; move 1000,200tw; move 1000,300tw; up 1000,400tw");
    std::vector<ReshapeEdge> after = Edges();
    ASSERT_EQ(after.size(), 4u) << ReshapeText(after);
    // Collects the three sides that do not lie on y 0, to show that bending the top edge leaves
    // them exactly as they were.
    std::vector<ReshapeEdge> untouched;
    for (const ReshapeEdge& e : after)
        if (e.a.y == 0 && e.b.y == 0) {
            EXPECT_FALSE(e.straight);
            EXPECT_EQ(e.c.x, 1000);
            EXPECT_EQ(e.c.y, 800);
        } else {
            untouched.push_back(e);
        }
    // The list before the drag without its top edge. Both lists come from sorted ones and removal
    // keeps the order, so they can be compared directly.
    std::vector<ReshapeEdge> sides(before.begin(), before.end());
    sides.erase(std::remove_if(sides.begin(), sides.end(), [](const ReshapeEdge& e) { return e.a.y == 0 && e.b.y == 0; }),
                sides.end());
    EXPECT_EQ(untouched, sides) << ReshapeText(after);
    // Comparing the whole list checks the number of steps as well as the kind: the two moves and
    // the release together make one entry.
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{ReshapeDragGesture::kEditReshape}) << s.History();
    s.Doc()->Undo();
    EXPECT_EQ(Edges(), before) << ReshapeText(Edges());
    s.Doc()->Redo();
    EXPECT_EQ(Edges(), after) << ReshapeText(Edges());
    // The bent edge also has to survive a save in both forms of the document; what is read back is
    // compared with what was written.
    for (bool package : {false, true}) {
        SCOPED_TRACE(package ? "package" : "folder");
        const ToolScriptStage::Reopened reopened = s.SaveAndReopen(package);
        EXPECT_FALSE(reopened.saved.empty());
        EXPECT_EQ(reopened.read, reopened.saved);
    }
}

// The three cases end with the same edges but not the same history. Released 15 twips away, the
// edge goes straight again and the drag still counts as a step; released at (1001,1), one twip off
// in x and y, or cancelled, it leaves none.
TEST_F(ReshapeScript, ANearlyStraightResultEndsStraightAndOneTwipChangesNothing)
{
    struct Case {
        const char* name;
        const char* script;
        bool stepExpected;
    } cases[] = {
        {"nearly straight", "down 1000,0tw; move 1000,200tw; up 1000,15tw", true},
        {"back within a twip", "down 1000,0tw; move 1000,200tw; move 1001,1tw; up 1001,1tw", false},
        {"cancelled", "down 1000,0tw; move 1000,200tw; move 1000,300tw; cancel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stage of its own for each case, so that the history starts empty and the counts below
        // belong to one drag.
        ToolScriptStage stage;
        stage.Run("snap off; tool arrow");
        AddReshapeRectangle(stage);
        const std::vector<ReshapeEdge> before = ReshapeEdgesOf(&stage.Frame()->shape);
        stage.Run(c.script);
        const std::vector<ReshapeEdge> after = ReshapeEdgesOf(&stage.Frame()->shape);
        EXPECT_EQ(after, before) << ReshapeText(after);
        EXPECT_EQ(stage.UndoTypes().size(), c.stepExpected ? 1u : 0u) << stage.History();
        // The edges would also match if a reshape had been made and then undone. The bar at the
        // end of the history shows that no such step waits to be redone.
        EXPECT_EQ(stage.History().back(), '|') << "nothing to redo: " << stage.History();
    }
}

TEST_F(ReshapeScript, NearASmoothEndTheNeighbourBendsToo)
{
    // Two curves meeting smoothly at (1000,0): their control points and the
    // joint lie on one line.
    PATH path;
    // Ends and control points alternate. The step from (500,-400) to (1000,0) equals the one from
    // (1000,0) to (1500,400), which makes the joint smooth.
    const SPOINT pts[] = {{0, 0}, {500, -400}, {1000, 0}, {1500, 400}, {2000, 0}};
    // The third argument is 0 for a point on the curve and 1 for a control point. The middle point
    // is added once and serves both curves.
    PathAddPoint(&path, &pts[0], 0, 0, 8);
    PathAddPoint(&path, &pts[1], 1, 0, 8);
    PathAddPoint(&path, &pts[2], 0, 0, 8);
    PathAddPoint(&path, &pts[3], 1, 0, 8);
    PathAddPoint(&path, &pts[4], 0, 0, 8);
    AddReshapePath(s, &path, 20);
    PathFree(&path);
    std::vector<ReshapeEdge> before = Edges();
    ASSERT_EQ(before.size(), 2u) << ReshapeText(before);
    // The first curve grabbed three quarters of the way along, near the
    // smooth joint.
    SPOINT grab;
    CURVE first;
    CurveSet(&pts[0], &pts[1], &pts[2], &first);
    // 0xC000 is 0.75 in 16.16 fixed point. There the curve is at x 0.375 * 500 + 0.5625 * 1000 =
    // 750 and y 0.375 * -400 = -150, close to the joint but not on it.
    CurveCalcPoint(&first, 0xC000, &grab);
    const std::string press = std::to_string(grab.x) + "," + std::to_string(grab.y) + "tw";
    const std::string moved = std::to_string(grab.x) + "," + std::to_string(grab.y + 300) + "tw";
    s.Run("down " + press + "; move " + moved + "; up " + moved);
    const std::vector<ReshapeEdge> after = Edges();
    ASSERT_EQ(after.size(), 2u) << ReshapeText(after);
    // The list is sorted by the smaller end, so index 0 is the curve from (0,0) and index 1 the
    // one from the joint. The checks ask that both control points move in y, not how far.
    EXPECT_NE(after[0].c.y, before[0].c.y) << ReshapeText(after);
    EXPECT_NE(after[1].c.y, before[1].c.y) << "the neighbour bends: " << ReshapeText(after);
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{ReshapeDragGesture::kEditReshape}) << s.History();
}

// A pixel is 20 twips. For (435,265) the nearest pixel corner is (440,260), used for the 40 twip
// stroke; the pixel holding the point has its centre at (430,270), used for the strokes of 30 and
// 20. Without pixel snapping the point stays as it is.
TEST_F(ReshapeScript, ACornerDragMovesTheVertexAndPixelSnappingPutsItOnPixelsOrOddStrokesOnCentres)
{
    struct Case {
        int16_t stroke;
        bool pixels;
        SPOINT expected;
    } cases[] = {
        {40, false, {435, 265}},
        {40, true, {440, 260}},
        {30, true, {430, 270}},
        {20, true, {430, 270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stroke) + (c.pixels ? " pixels" : ""));
        ToolScriptStage stage;
        // At 400 % a device pixel is 5 twips, a quarter of a document pixel.
        stage.Run("snap off; tool arrow; zoom 400");
        // Pixel snapping is a setting of the document, apart from the snapping that the script
        // turned off, so it can act alone here.
        stage.Doc()->SetSnapToPixels(c.pixels ? 1 : 0);
        AddReshapeRectangle(stage, c.stroke);
        stage.Run("down 0,0tw; move 200,200tw; up 435,265tw");
        const std::vector<ReshapeEdge> edges = ReshapeEdgesOf(&stage.Frame()->shape);
        ASSERT_EQ(edges.size(), 4u) << ReshapeText(edges);
        // Counts edge ends at the expected point. Two means that both sides of the corner followed
        // it and still meet; one would mean that the outline had come apart.
        int meeting = 0;
        for (const ReshapeEdge& e : edges) {
            EXPECT_TRUE(e.straight) << ReshapeText(edges);
            for (SPOINT p : {e.a, e.b})
                meeting += p.x == c.expected.x && p.y == c.expected.y;
        }
        EXPECT_EQ(meeting, 2) << ReshapeText(edges);
        EXPECT_EQ(stage.UndoTypes(), std::vector<int>{ReshapeDragGesture::kEditReshape}) << stage.History();
    }
}

// The new corner splits the top edge in two, so four edges become five, and both halves end at the
// release point (1000,400). They stay straight, unlike in the same drag without Option, which
// bends the edge.
TEST_F(ReshapeScript, OptionOnAnEdgePutsANewCornerThereAndMovesIt)
{
    AddReshapeRectangle(s);
    const std::vector<ReshapeEdge> before = Edges();
    s.Run("down 1000,0tw alt; move 1000,200tw alt; up 1000,400tw alt");
    const std::vector<ReshapeEdge> after = Edges();
    ASSERT_EQ(after.size(), 5u) << ReshapeText(after);
    int atCorner = 0;
    for (const ReshapeEdge& e : after) {
        EXPECT_TRUE(e.straight);
        for (SPOINT p : {e.a, e.b})
            atCorner += p.x == 1000 && p.y == 400;
    }
    EXPECT_EQ(atCorner, 2) << ReshapeText(after);
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{ReshapeDragGesture::kEditReshape}) << s.History();
    // One undo has to take back the move and the split together, leaving the four edges of before.
    s.Doc()->Undo();
    EXPECT_EQ(Edges(), before) << ReshapeText(Edges());
}

TEST_F(ReshapeScript, AShapeHintOnADraggedCornerFollowsIt)
{
    // A shape tween from the rectangle to a wider one, with a hint on the
    // rectangle's top left corner.
    AddReshapeRectangle(s);
    CPicFrame* first = s.Frame();
    CPicLayer* layer = first->GetParent()->GetCPicLayerPtr();
    ASSERT_NE(layer, nullptr);
    first->SetDuration(10);
    CPicFrame* second = layer->Create();
    second->SetDuration(5);
    SRECT wide{0, 4000, 0, 1200};
    PATH path;
    PathMakeRect(&path, &wide);
    ShapeAddPath(&second->shape, &path, 0, 0, 0);
    PathFree(&path);
    // Replaces the low byte of the default key mode with the shape tween and keeps the flags above
    // it.
    first->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
    first->SetMorphDirty();
    bool limit = false;
    first->AddNewShapeHint(limit);
    ASSERT_NE(first->GetHints(), nullptr);
    auto* hint = static_cast<CMorphHintItem*>(first->GetHints()->GetHead());
    // The hint is put on the corner directly, at the very point where the drag will press, so that
    // it can follow the vertex.
    hint->startPoint = SPOINT{0, 0};
    hint->endPoint = SPOINT{0, 0};
    // Drops what the tween and the hint recorded, so that the drag's step is the only one counted.
    s.Doc()->FreeTransactions(0);

    s.Run("down 0,0tw; move 200,200tw; up 300,200tw");
    // Each update's undo brings the hints back as new records.
    ASSERT_NE(s.Frame()->GetHints(), nullptr);
    hint = static_cast<CMorphHintItem*>(s.Frame()->GetHints()->GetHead());
    EXPECT_EQ(hint->startPoint.x, 300);
    EXPECT_EQ(hint->startPoint.y, 200);
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{ReshapeDragGesture::kEditReshape}) << s.History();
    s.Doc()->Undo();
    // Fetched again after the undo, since a pointer taken earlier may refer to a record that has
    // been replaced.
    hint = static_cast<CMorphHintItem*>(s.Frame()->GetHints()->GetHead());
    EXPECT_EQ(hint->startPoint.x, 0);
    EXPECT_EQ(hint->startPoint.y, 0);
}

// With a live stage player the corner and edge drags keep one "Reshape"
// transaction open for the whole drag and end where the step-by-step drags
// end; a cancel or a drag back within a twip leaves nothing. The player
// knows of the drag while it lasts, and the library waits for an edge drag.
TEST_F(ReshapeScript, OnTheLiveStageADragIsOneOpenTransactionEndingAsStepByStep)
{
    struct Case {
        const char* name;
        const char* drag;   // up to the last move
        const char* end;
        bool edge;
    } cases[] = {
        {"edge at its middle", "down 1000,0tw; move 1000,200tw; move 1000,300tw", "up 1000,400tw", true},
        {"nearly straight edge", "down 1000,0tw; move 1000,200tw", "up 1000,15tw", true},
        {"edge back within a twip", "down 1000,0tw; move 1000,200tw; move 1001,1tw", "up 1001,1tw", true},
        {"edge cancelled", "down 1000,0tw; move 1000,200tw; move 1000,300tw", "cancel", true},
        {"corner", "down 0,0tw; move 200,200tw", "up 435,265tw", false},
        {"corner cancelled", "down 0,0tw; move 200,200tw", "cancel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference result: the same drag, run to its end with no stage player attached.
        ToolScriptStage plain;
        plain.Run("snap off; tool arrow");
        AddReshapeRectangle(plain);
        plain.Run(std::string(c.drag) + "; " + c.end);

        ToolScriptStage stage;
        stage.Run("snap off; tool arrow");
        AddReshapeRectangle(stage);
        const std::vector<ReshapeEdge> before = ReshapeEdgesOf(&stage.Frame()->shape);
        RecordingStagePlayer player;
        stage.View()->SetStagePlayer(&player);
        // Runs the drag without its end, so that the state in the middle of the gesture can be
        // looked at before the second script finishes or cancels it.
        stage.Run(c.drag);
        EXPECT_TRUE(player.m_reshapeInProgress);
        EXPECT_EQ(stage.Doc()->IsLibraryRefreshEnabled(), !c.edge);
        EXPECT_NE(TransactionBlock::GetCurrentTransBlock(), nullptr) << "still open: " << stage.History();
        stage.Run(c.end);
        EXPECT_EQ(TransactionBlock::GetCurrentTransBlock(), nullptr);
        EXPECT_FALSE(player.m_reshapeInProgress);
        EXPECT_FALSE(player.m_snapPointShown);
        EXPECT_TRUE(stage.Doc()->IsLibraryRefreshEnabled());
        // The player is declared after the stage and so is destroyed first; the view must let go
        // of it before that.
        stage.View()->SetStagePlayer(nullptr);

        const std::vector<ReshapeEdge> after = ReshapeEdgesOf(&stage.Frame()->shape);
        EXPECT_EQ(after, ReshapeEdgesOf(&plain.Frame()->shape)) << ReshapeText(after);
        EXPECT_EQ(stage.UndoTypes(), plain.UndoTypes()) << stage.History();
        EXPECT_EQ(stage.History().back(), '|') << "nothing to redo: " << stage.History();
        // Drags that left a step must go back to the first edges and forward to the last ones. The
        // others have nothing to undo, so their edges must already equal those of before.
        if (!stage.UndoTypes().empty()) {
            stage.Doc()->Undo();
            EXPECT_EQ(ReshapeEdgesOf(&stage.Frame()->shape), before);
            stage.Doc()->Redo();
            EXPECT_EQ(ReshapeEdgesOf(&stage.Frame()->shape), after);
        } else {
            EXPECT_EQ(after, before) << ReshapeText(after);
        }
    }
}

} // namespace
