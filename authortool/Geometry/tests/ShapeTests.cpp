/*
 * Tests the drawing model of edges, shared vertices, a quadtree, undo records and cached contours,
 * and its behaviour when memory runs out. An edge is created on its own, then merged into a shape,
 * which files it in the tree and ties both ends to vertices. An edit lasts until ShapeCalcUpdate,
 * which reports the area to redraw, clears the change marks and raises the edit stamp.
 * CheckConsistent walks the finished structure from edges to vertices and back, and the fixture
 * compares pool counts before and after a test to find leaks.
 */
#include "Geometry/Shape.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Memory.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace shape_tests {

// Coordinates run 256 to the twip, so the 1280 used throughout is 5 twips.
CURVE Line(SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2)
{
    SPOINT a = {x1, y1};
    SPOINT b = {x2, y2};
    CURVE c;
    CurveSetLine(&a, &b, &c);
    return c;
}

// Walks to the null that ends the list. The ring is cyclic only through ShapeEdgeHalfPrev, so
// following next never returns to the start.
int RingLength(const SHAPE_VERTEX* v)
{
    int n = 0;
    for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next)
        ++n;
    return n;
}

bool RingHolds(const SHAPE_VERTEX* v, const SHAPE_EDGE_HALF* half)
{
    for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
        if (h == half)
            return true;
    }
    return false;
}

// Collects the edges first, so callers can free them without disturbing a walk. The walk itself is
// not neutral: a full one also corrects the edgeCount of the nodes it visits. A null rectangle
// selects everything.
std::vector<SHAPE_EDGE*> Edges(SHAPE* shape, const SRECT* r = nullptr)
{
    std::vector<SHAPE_EDGE*> edges;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, r);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        edges.push_back(e);
    return edges;
}

std::vector<SHAPE_VERTEX*> Vertices(SHAPE* shape)
{
    std::vector<SHAPE_VERTEX*> vertices;
    QTREE_ITER iter;
    // The third argument picks the list to walk: 0 for edges, 1 for vertices, matching list[0] and
    // list[1] of a node.
    QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
        vertices.push_back(v);
    return vertices;
}

// The invariants every operation must keep, also when it fails half-way.
// Returns a description of the first broken one, empty when all hold.
std::string CheckConsistent(SHAPE* shape)
{
    std::vector<SHAPE_EDGE*> edges = Edges(shape);
    if (static_cast<int32_t>(edges.size()) != shape->nEdges)
        return "nEdges " + std::to_string(shape->nEdges) + " but " + std::to_string(edges.size()) + " in the tree";
    for (SHAPE_EDGE* e : edges) {
        for (int h = 0; h < 2; ++h) {
            SHAPE_EDGE_HALF* half = &e->half[h];
            // The masked flag must equal the position: 0 in half[0], 1 in half[1]. HalfEdge and
            // HalfPartner are checked next, as both must lead from either half to the same edge.
            if ((half->flags & SHAPE_EDGE_HALF::halfOne) != h)
                return "half flags";
            if (HalfEdge(half) != e || HalfPartner(HalfPartner(half)) != half)
                return "half-edge does not lead back to its edge";
            // A half without a vertex is permitted, because a failed vertex allocation leaves one
            // behind.
            if (!half->vertex)
                continue;
            SPOINT p;
            // A half starts at its own end of the edge: half[0] at anchor1, half[1] at anchor2.
            // Its vertex must lie exactly there, with no tolerance.
            HalfStartPoint(half, &p);
            if (half->vertex->pt != p)
                return "half-edge attached to a vertex elsewhere";
            if (!RingHolds(half->vertex, half))
                return "half-edge missing from its vertex ring";
        }
    }
    std::set<SPOINT*> seen;
    for (SHAPE_VERTEX* v : Vertices(shape)) {
        SRECT r;
        // Looks the vertex up as a newcomer to the same point would. A vertex filed in another
        // node would not be found, and a second one could be made for the point.
        RectSetPoint(&v->pt, &r);
        QTREE_NODE* node = QTreeFind(&shape->qtree, &r, 0);
        bool found = false;
        for (void* p = node ? node->list[1] : nullptr; p; p = static_cast<QTREE_LINK*>(p)->next)
            found = found || p == v;
        if (!found)
            return "vertex not in the node of its point";
        // The opposite direction of the check above: there a half had to be in its vertex's ring,
        // here whatever is in the ring must name this vertex.
        for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
            if (h->vertex != v)
                return "ring holds a half-edge of another vertex";
        }
    }
    return {};
}

class ShapeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The pools are shared by all shapes, so the counts are taken before ShapeInit and
        // compared as a difference, not with zero.
        edgesInUse_ = ShapeEdgePool().InUse();
        verticesInUse_ = ShapeVertexPool().InUse();
        ASSERT_EQ(ShapeInit(&shape_, nullptr), 0);
    }

    void TearDown() override
    {
        // Switches off a fault that a failed test may have left armed, so that it cannot reach the
        // tests that follow.
        MemoryFailAfter(-1);
        ShapeFree(&shape_);
        EXPECT_EQ(ShapeEdgePool().InUse(), edgesInUse_) << "edges leaked";
        EXPECT_EQ(ShapeVertexPool().InUse(), verticesInUse_) << "vertices leaked";
    }

    // Hands the edge over to shape_, which frees it; the returned pointer is for looking at it.
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value.
    SHAPE_EDGE* AddEdge(const CURVE& c)
    {
        SHAPE_EDGE* e = nullptr;
        EXPECT_EQ(ShapeEdgeCreate(&c, &e), 0);
        EXPECT_EQ(ShapeMergeSplitEdge(&shape_, e), 0);
        return e;
    }

    SHAPE shape_;
    long edgesInUse_ = 0;
    long verticesInUse_ = 0;
};

TEST(GridPoint, RoundsHalfUpToTheHalfTwipGrid)
{
    // Results match adding 64 and rounding down to a multiple of 128. So 64 goes up to 128, while
    // -64 becomes 0 and -65 becomes -128: halves go towards plus infinity, not away from zero.
    const struct {
        SCOORD in, out;
    } cases[] = {
        {0, 0},     {63, 0},      {64, 128},     {-64, 0},     {-65, -128}, {127, 128},
        {191, 128}, {192, 256},   {-128, -128},  {-192, -128}, {-193, -256},
        {0x7fffff00, static_cast<SCOORD>(0x7fffff00)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        SPOINT p = {c.in, c.in};
        GridPoint(&p);
        EXPECT_EQ(p.x, c.out);
        EXPECT_EQ(p.y, c.out);
    }
}

TEST(GridPoint, CurveMovesItsControlPointWithTheAnchors)
{
    SPOINT a = {100, 10}, ctl = {1000, 1000}, b = {2000, 300};
    CURVE c;
    CurveSet(&a, &ctl, &b, &c);
    GridCurve(&c);
    // Anchors: (128, 0) and (2048, 256); moves (28, -10) and (48, -44).
    EXPECT_EQ(c.anchor1, (SPOINT{128, 0}));
    EXPECT_EQ(c.anchor2, (SPOINT{2048, 256}));
    // The control point moves by the mean of both anchor moves: 1000 + 38 = 1038 and 1000 - 27 =
    // 973.
    EXPECT_EQ(c.control, (SPOINT{1000 + (28 + 48) / 2, 1000 + (-10 - 44) / 2}));

    CURVE line = Line(100, 10, 2000, 300);
    GridCurve(&line);
    // A straight line keeps its control at the midpoint, here (1088, 128).
    EXPECT_EQ(line.control, (SPOINT{(128 + 2048) / 2, (0 + 256) / 2}));

    // Huge coordinates take the midpoint from halves.
    CURVE huge = Line(0x7fff0000, 0, 0x7ffff000, 0);
    GridCurve(&huge);
    // Adding both x values first would exceed 32 bits and turn negative. The check asks only that
    // the result lies between the anchors, leaving the rounding open.
    EXPECT_GT(huge.control.x, 0x7fff0000);
    EXPECT_LT(huge.control.x, 0x7ffff000);
}

TEST_F(ShapeTest, InitGivesTheDefaultExtentAndFirstEditStamp)
{
    EXPECT_EQ(shape_.qtree.bounds.xmin, 0);
    // 3317760 / 256 is 12960 twips and 4055040 / 256 is 15840, or 9 by 11 inches at 1440 twips to
    // the inch.
    EXPECT_EQ(shape_.qtree.bounds.xmax, 3317760);
    EXPECT_EQ(shape_.qtree.bounds.ymin, 0);
    EXPECT_EQ(shape_.qtree.bounds.ymax, 4055040);
    EXPECT_EQ(shape_.editStamp, 1);
    EXPECT_TRUE(RectIsEmpty(&shape_.dirtyRect));
    EXPECT_TRUE(RectIsEmpty(&shape_.changedRect));
    EXPECT_TRUE(RectIsEmpty(&shape_.contourRect));
    EXPECT_EQ(shape_.nEdges, 0);
    EXPECT_EQ(shape_.flags, 0);

    SRECT update;
    // An update with nothing to redraw still ends the edit, so the stamp rises from 1 to 2.
    ASSERT_EQ(ShapeCalcUpdate(&shape_, &update), 0);
    EXPECT_TRUE(RectIsEmpty(&update));
    EXPECT_EQ(shape_.editStamp, 2);

    SHAPE other;
    // Rectangles list xmin, xmax, ymin, ymax, not two corners. The same order holds in the
    // initialisers below.
    const SRECT bounds = {-1000, 1000, -2000, 2000};
    ASSERT_EQ(ShapeInit(&other, &bounds), 0);
    EXPECT_TRUE(RectEqual(&other.qtree.bounds, &bounds));
    ShapeFree(&other);
}

TEST_F(ShapeTest, ChangeNotifiesOncePerEdit)
{
    int calls = 0;
    // The callback is a plain function pointer and cannot capture, so the counter reaches it
    // through changeContext.
    shape_.changeProc = [](void* context) { ++*static_cast<int*>(context); };
    shape_.changeContext = &calls;
    shape_.flags |= SHAPE::shapeSelectionValid;
    // The first call sets shapeChangeNotified, which silences the second call and the change made
    // by AddEdge. The selection flag set above is dropped as well.
    ShapeChange(&shape_);
    ShapeChange(&shape_);
    AddEdge(Line(0, 0, 1280, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(shape_.flags & SHAPE::shapeSelectionValid);

    SRECT update;
    // Clears the notified flag; without this the next edit would stay silent.
    ShapeCalcUpdate(&shape_, &update);
    EXPECT_FALSE(shape_.flags & SHAPE::shapeChangeNotified);
    AddEdge(Line(0, 0, 0, 1280));
    EXPECT_EQ(calls, 2);
}

TEST_F(ShapeTest, AddedEdgesCarryTheEditStampAndGrowTheRectangles)
{
    SHAPE_EDGE* e = AddEdge(Line(256, 512, 2560, 5120));
    EXPECT_EQ(shape_.nEdges, 1);
    EXPECT_TRUE(e->flags & SHAPE_EDGE::edgeChanged);
    // The stamp is that of the edit in progress, 1 in a new shape.
    EXPECT_EQ(e->undoStamp, 1);
    EXPECT_EQ(e->redoStamp, 0);
    EXPECT_EQ(e->curveId, 0);
    const SRECT expected = {256, 2560, 512, 5120};
    EXPECT_TRUE(RectEqual(&shape_.changedRect, &expected));
    EXPECT_TRUE(RectEqual(&shape_.contourRect, &expected));

    SRECT update;
    ShapeCalcUpdate(&shape_, &update);
    EXPECT_FALSE(e->flags & SHAPE_EDGE::edgeChanged);
    // The update comes in twips: 256 / 256 = 1 up to 5120 / 256 = 20. The edge has no line style,
    // so nothing is added for thickness.
    const SRECT twips = {1, 10, 2, 20};
    EXPECT_TRUE(RectEqual(&update, &twips));

    SHAPE_EDGE* f = AddEdge(Line(0, 0, 1280, 0));
    EXPECT_EQ(f->undoStamp, 2);
}

TEST_F(ShapeTest, RemovingAnEdgeInNoTreeChangesNothing)
{
    CURVE c = Line(0, 0, 1280, 1280);
    SHAPE_EDGE* e = nullptr;
    ASSERT_EQ(ShapeEdgeCreate(&c, &e), 0);
    // The edge was created but not merged. Removing it must neither lower nEdges nor mark a
    // change.
    ShapeEdgeRemove(&shape_, e);
    EXPECT_EQ(shape_.nEdges, 0);
    EXPECT_TRUE(RectIsEmpty(&shape_.changedRect));
    EXPECT_TRUE(RectIsEmpty(&shape_.dirtyRect));
    EXPECT_FALSE(shape_.flags & SHAPE::shapeChangeNotified);
    // Freeing works for an edge outside the tree too and returns it to the pool, which TearDown
    // counts.
    ShapeEdgeFree(&shape_, e);
}

TEST_F(ShapeTest, EdgesMeetingAtAPointShareOneVertex)
{
    SHAPE_EDGE* a = AddEdge(Line(0, 0, 1280, 0));
    SHAPE_EDGE* b = AddEdge(Line(1280, 0, 1280, 1280));
    // Its shared end is anchor2, so half[1] joins the ring, as with a, whereas b joins with
    // half[0].
    SHAPE_EDGE* c = AddEdge(Line(2560, 2560, 1280, 0));   // ends at the shared point
    ASSERT_NE(a->half[1].vertex, nullptr);
    EXPECT_EQ(a->half[1].vertex, b->half[0].vertex);
    EXPECT_EQ(a->half[1].vertex, c->half[1].vertex);
    SHAPE_VERTEX* shared = a->half[1].vertex;
    EXPECT_EQ(RingLength(shared), 3);
    EXPECT_TRUE(RingHolds(shared, &a->half[1]));
    EXPECT_TRUE(RingHolds(shared, &b->half[0]));
    EXPECT_TRUE(RingHolds(shared, &c->half[1]));
    // Six edge ends fall on four distinct points: (0, 0), (1280, 0), (1280, 1280) and (2560,
    // 2560).
    EXPECT_EQ(Vertices(&shape_).size(), 4u);
    EXPECT_EQ(CheckConsistent(&shape_), "");

    // The ring is cyclic: the half before the first is the last.
    SHAPE_EDGE_HALF* first = shared->halves;
    SHAPE_EDGE_HALF* prev = ShapeEdgeHalfPrev(first);
    EXPECT_EQ(prev->next, nullptr);
    EXPECT_EQ(ShapeEdgeHalfPrev(first->next), first);

    CURVE directed;
    // half[1] runs against the edge, so its directed curve starts at the shared point although c
    // was drawn towards it.
    HalfDirectedCurve(&c->half[1], &directed);
    EXPECT_EQ(directed.anchor1, (SPOINT{1280, 0}));
    EXPECT_EQ(directed.anchor2, (SPOINT{2560, 2560}));

    // Removing one edge takes its half-edges out of the rings; the vertex stays.
    ShapeEdgeFree(&shape_, b);
    EXPECT_EQ(RingLength(shared), 2);
    // b is back in the pool by now. RingHolds compares its address and reads nothing from it.
    EXPECT_FALSE(RingHolds(shared, &b->half[0]));
    EXPECT_EQ(shape_.nEdges, 2);
    EXPECT_EQ(CheckConsistent(&shape_), "");
}

TEST_F(ShapeTest, NinthEdgeInAnUnsplitNodePushesEverythingDown)
{
    // Eight short edges, each inside one quarter of the root.
    const SCOORD x0 = 1000 * 128, y0 = 1000 * 128;
    std::vector<SHAPE_EDGE*> edges;
    for (int i = 0; i < 8; ++i)
        edges.push_back(AddEdge(Line(x0 + i * 1280, y0, x0 + i * 1280 + 640, y0 + 640)));
    QTREE_NODE* root = shape_.qtree.root;
    EXPECT_FALSE(root->flags & QTREE_NODE::nodeSplit);
    EXPECT_EQ(root->edgeCount, 8);
    // While the node is unsplit, the vertices sit in the root beside the edges.
    EXPECT_NE(root->list[1], nullptr);

    // A ninth edge straddling the middle stays in the root; the others go down.
    const SCOORD midX = shape_.qtree.bounds.xmax / 2;
    SHAPE_EDGE* straddler = AddEdge(Line(midX - 1280, y0, midX + 1280, y0));
    EXPECT_TRUE(root->flags & QTREE_NODE::nodeSplit);
    // The straddler must be the first and the sole edge of the root: it heads the list and has no
    // successor.
    EXPECT_EQ(root->list[0], straddler);
    EXPECT_EQ(straddler->link.next, nullptr);
    EXPECT_EQ(root->list[1], nullptr);   // every vertex lies inside a quarter
    // link.back holds the address of the pointer that leads to the edge, so this value would mean
    // an edge still heads the root's list.
    for (SHAPE_EDGE* e : edges)
        EXPECT_NE(e->link.back, &root->list[0]);
    EXPECT_EQ(Edges(&shape_).size(), 9u);
    EXPECT_EQ(CheckConsistent(&shape_), "");

    // New vertices go straight to the node of their point.
    SHAPE_EDGE* late = AddEdge(Line(x0, y0 + 12800, x0 + 128, y0 + 12800));
    EXPECT_EQ(root->list[1], nullptr);
    EXPECT_EQ(CheckConsistent(&shape_), "");
    (void)late;
}

TEST_F(ShapeTest, UnsplittableNodeKeepsAnyNumberOfEdges)
{
    // Set before any edge arrives. The ninth edge would otherwise split the node, as in the test
    // above.
    shape_.qtree.root->flags |= QTREE_NODE::nodeNoSplit;
    for (int i = 0; i < 20; ++i)
        AddEdge(Line(i * 1280, 0, i * 1280 + 640, 640));
    EXPECT_FALSE(shape_.qtree.root->flags & QTREE_NODE::nodeSplit);
    EXPECT_EQ(shape_.qtree.root->edgeCount, 20);
    EXPECT_EQ(CheckConsistent(&shape_), "");
}

TEST_F(ShapeTest, EdgeWalkRecountsNodesAfterRemovals)
{
    std::vector<SHAPE_EDGE*> edges;
    for (int i = 0; i < 6; ++i)
        edges.push_back(AddEdge(Line(i * 1280, 0, i * 1280 + 640, 640)));
    // Removing the current edge during a walk is allowed.
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape_.qtree, 0, nullptr);
    int visited = 0;
    // The walk goes on after e has been freed, so ShapeEdgeIterNext cannot depend on the edge it
    // handed out last.
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        ++visited;
        if (e == edges[2] || e == edges[5])
            ShapeEdgeFree(&shape_, e);
    }
    EXPECT_EQ(visited, 6);
    EXPECT_EQ(Edges(&shape_).size(), 4u);
    // Edges in the line above has just walked the full tree, which brought the count from 6 to 4.
    EXPECT_EQ(shape_.qtree.root->edgeCount, 4);
    ShapeEdgeFree(&shape_, edges[0]);
    // After a removal the count may be too high until the next full walk. Code that needs the
    // exact number cannot rely on edgeCount alone.
    EXPECT_EQ(shape_.qtree.root->edgeCount, 4);   // removal does not count down
    Edges(&shape_);
    EXPECT_EQ(shape_.qtree.root->edgeCount, 3);   // a full walk does
    EXPECT_EQ(CheckConsistent(&shape_), "");
}

TEST_F(ShapeTest, ChangeSavesOldExtentsOncePerEdit)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 40;   // reaches 20 twips beyond the curve
    line.fill.color.all = 0xff000000;
    SHAPE_EDGE* e = AddEdge(Line(2560, 2560, 5120, 2560));
    // Set directly on the edge, within the edit that added it, so the update below closes both the
    // edge and its style.
    e->line = ShapeFindLine(&shape_, &line);
    ASSERT_EQ(e->line, 1);
    SRECT update;
    ShapeCalcUpdate(&shape_, &update);

    SHAPE_UNDO undo = {};
    // Attaches the record to the shape and moves the stamp on: 1 at the start, 2 after the update,
    // 3 for the record.
    ShapeUndoInit(&undo, &shape_);
    // Has to come before the curve is altered, because it saves the old curve and adds the old
    // extent, line thickness included, to dirtyRect.
    ShapeEdgeChange(&shape_, e);
    e->curve = Line(2560, 2560, 7680, 2560);
    ShapeEdgeChange(&shape_, e);   // second change of the same edit: nothing saved
    ASSERT_NE(undo.blocks, nullptr);
    EXPECT_EQ(undo.blocks->count, 1);
    // The saved copy still ends at 5120 and carries stamp 1, from the edit that added the edge.
    // The second ShapeEdgeChange must not overwrite it with the curve ending at 7680.
    EXPECT_EQ(undo.blocks->edges[0].curve.anchor2.x, 5120);
    EXPECT_EQ(undo.blocks->edges[0].stamp, 1);
    EXPECT_EQ(e->undoStamp, 3);   // the record's own stamp
    // The 20 twips of line extent are 5120 units, giving -2560 to 10240 in x and -2560 to 7680 in
    // y.
    const SRECT old = {2560 - 20 * 256, 5120 + 20 * 256, 2560 - 20 * 256, 2560 + 20 * 256};
    EXPECT_TRUE(RectEqual(&shape_.dirtyRect, &old));

    ShapeCalcUpdate(&shape_, &update);
    // Covers the old and the new position together. The old line reached 20 + 20 = 40 twips to the
    // right and the new one reaches 30 + 20 = 50, so 50 wins.
    const SRECT redraw = {10 - 20, 30 + 20, 10 - 20, 10 + 20};
    EXPECT_TRUE(RectEqual(&update, &redraw));
    // The update detaches the record from the shape, but the saved edges stay with undo until
    // ShapeUndoFree.
    EXPECT_EQ(shape_.undo, nullptr);
    ShapeUndoFree(&undo);
}

// Edges made without an update since (a reader's, a paste's) belong to no
// edit: undoing the next edit keeps them and removes only what it made.
TEST_F(ShapeTest, UndoKeepsEdgesMadeBeforeTheRecordWithoutAnUpdate)
{
    AddEdge(Line(0, 0, 2560, 0));
    AddEdge(Line(2560, 0, 2560, 2560));
    SHAPE_UNDO undo = {};
    // If the record shared the stamp of the two edges above, undoing it would take them for its
    // own. Starting a record therefore has to begin a new stamp.
    ShapeUndoInit(&undo, &shape_);
    AddEdge(Line(0, 5120, 2560, 5120));
    ASSERT_EQ(Edges(&shape_).size(), 3u);
    // Removes the third edge, the one added while the record was attached.
    ASSERT_EQ(ShapeUndoApply(&undo), 0);
    EXPECT_EQ(Edges(&shape_).size(), 2u);
    SRECT update;
    ShapeCalcUpdate(&shape_, &update);
    ShapeUndoFree(&undo);
    EXPECT_EQ(CheckConsistent(&shape_), "");
}

TEST_F(ShapeTest, ThirtyThirdSavedEdgeOpensASecondBlock)
{
    std::vector<SHAPE_EDGE*> edges;
    for (int i = 0; i < 33; ++i)
        edges.push_back(AddEdge(Line(i * 1280, 0, i * 1280 + 640, 640)));
    SRECT update;
    ShapeCalcUpdate(&shape_, &update);
    SHAPE_UNDO undo = {};
    ShapeUndoInit(&undo, &shape_);
    // Freeing an edge while a record is attached saves it first, so 33 edges need 33 places.
    for (SHAPE_EDGE* e : edges)
        ShapeEdgeFree(&shape_, e);
    ASSERT_NE(undo.blocks, nullptr);
    // New blocks go in front: the head holds the 33rd edge, and the full block of 32 follows it.
    EXPECT_EQ(undo.blocks->count, 1);
    ASSERT_NE(undo.blocks->next, nullptr);
    EXPECT_EQ(undo.blocks->next->count, 32);
    ShapeUndoFree(&undo);
    EXPECT_EQ(undo.blocks, nullptr);
}

TEST_F(ShapeTest, DisabledUndoSavesNothing)
{
    SHAPE_EDGE* e = AddEdge(Line(0, 0, 1280, 0));
    SRECT update;
    ShapeCalcUpdate(&shape_, &update);
    SHAPE_UNDO undo = {};
    ShapeUndoInit(&undo, &shape_);
    // The hook is global, not part of the shape, so it is taken out again right after the call
    // under test.
    ShapeSetUndoDisabledProc([] { return true; });
    ShapeEdgeChange(&shape_, e);
    ShapeSetUndoDisabledProc(nullptr);
    EXPECT_EQ(undo.blocks, nullptr);
    // The stamp stays at the value from AddEdge. With undo off the edge is not marked as saved, so
    // a later change in the same record could still save it.
    EXPECT_EQ(e->undoStamp, 1);
    ShapeUndoFree(&undo);
}

TEST_F(ShapeTest, ExhaustedEdgePoolReportsAndLeavesNoEdge)
{
    CURVE c = Line(0, 0, 1280, 0);
    // Starts as a non-null pointer so that the test can see ShapeEdgeCreate set it to null on
    // failure.
    SHAPE_EDGE* e = reinterpret_cast<SHAPE_EDGE*>(&c);
    // A limit equal to the number in use makes the next Alloc fail. The pool is shared, so -1
    // lifts the limit again straight afterwards.
    ShapeEdgePool().SetLimit(ShapeEdgePool().InUse());
    EXPECT_EQ(ShapeEdgeCreate(&c, &e), memFullErr);
    ShapeEdgePool().SetLimit(-1);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(CheckConsistent(&shape_), "");
}

TEST_F(ShapeTest, ExhaustedVertexPoolLeavesTheHalfEdgeUnattached)
{
    CURVE c = Line(0, 0, 1280, 0);
    SHAPE_EDGE* e = nullptr;
    ASSERT_EQ(ShapeEdgeCreate(&c, &e), 0);
    // Edge and shape exist already; from here the vertices alone cannot be had.
    ShapeVertexPool().SetLimit(ShapeVertexPool().InUse());
    // The edge is refused whole: out of the tree, both halves unattached.
    EXPECT_EQ(ShapeMergeSplitEdge(&shape_, e), memFullErr);
    EXPECT_EQ(ShapeMergeVertex(&shape_, &e->half[0]), memFullErr);
    ShapeVertexPool().SetLimit(-1);
    EXPECT_EQ(e->half[0].vertex, nullptr);
    EXPECT_EQ(e->half[1].vertex, nullptr);
    EXPECT_EQ(e->link.back, nullptr);
    EXPECT_EQ(shape_.nEdges, 0);
    EXPECT_EQ(CheckConsistent(&shape_), "");
    // Once memory is back the edge goes in with both ends attached.
    EXPECT_EQ(ShapeMergeSplitEdge(&shape_, e), 0);
    EXPECT_NE(e->half[0].vertex, nullptr);
    EXPECT_NE(e->half[1].vertex, nullptr);
    EXPECT_EQ(shape_.nEdges, 1);
    EXPECT_EQ(CheckConsistent(&shape_), "");
}

// Builds a small drawing with every allocating operation of the model, the
// n-th allocation failing: whatever fails is reported, and the shape stays
// consistent and frees cleanly.
TEST_F(ShapeTest, ExhaustionAtEveryAllocationKeepsTheShapeConsistent)
{
    long undoInUse = ShapeUndoChunkPool().InUse();
    bool completedWithoutFault = false;
    long n = 0;
    // Round n lets n allocations through before the fault. The loop ends with the first round in
    // which nothing failed, which means the faults have passed beyond the last allocation.
    for (; n < 200 && !completedWithoutFault; ++n) {
        SCOPED_TRACE(n);
        SHAPE shape;
        // Zeroed and declared outside the fault block, so ShapeUndoFree is valid even when
        // ShapeInit failed and no record was started.
        SHAPE_UNDO undo = {};
        int failures = 0;
        {
            ScopedMemoryFailure fault(n);
            if (ShapeInit(&shape, nullptr) != 0) {
                ++failures;
            } else {
                SHAPE_FILL fill = {};
                fill.color.all = 0xff336699;
                int err = 0;
                uint16_t f = ShapeFindFill(&shape, &fill, &err);
                if (f == 0) {
                    EXPECT_EQ(err, memFullErr);
                    EXPECT_EQ(shape.nFills, 0);
                    ++failures;
                }
                SHAPE_LINE line;
                ShapeEmptyLine(&line);
                line.thickness = 20;
                line.fill.color.all = 0xff000000;
                uint16_t l = ShapeFindLine(&shape, &line, &err);
                if (l == 0) {
                    EXPECT_EQ(err, memFullErr);
                    EXPECT_EQ(shape.nLines, 0);
                    ++failures;
                }
                std::vector<SHAPE_EDGE*> added;
                // Twelve edges are more than an unsplit node takes, so node splits are among the
                // allocations tried. Where i % 3 is 0 the edge ends where the next begins, so some
                // vertices are shared and others new.
                for (int i = 0; i < 12; ++i) {
                    CURVE c = Line(i * 2560, 0, (i + 1) * 2560, 2560 * (i % 3));
                    SHAPE_EDGE* e = nullptr;
                    if (ShapeEdgeCreate(&c, &e) != 0) {
                        EXPECT_EQ(e, nullptr);
                        ++failures;
                        continue;
                    }
                    e->line = l;
                    e->half[0].fill = f;
                    // Adds the edge and attaches its ends in separate steps, unlike
                    // ShapeMergeSplitEdge, which refuses the edge whole. Here an edge may stay in
                    // the shape with an end unattached.
                    if (ShapeEdgeAdd(&shape, e) != 0) {
                        EXPECT_EQ(e->link.back, nullptr);
                        // An edge that was not added remains the caller's. It goes straight back
                        // to the pool because the shape holds nothing of it.
                        ShapeEdgePool().Free(e);
                        ++failures;
                        continue;
                    }
                    for (SHAPE_EDGE_HALF& h : e->half) {
                        if (ShapeMergeVertex(&shape, &h) != 0) {
                            EXPECT_EQ(h.vertex, nullptr);
                            ++failures;
                        }
                    }
                    added.push_back(e);
                }
                SRECT update;
                ShapeCalcUpdate(&shape, &update);
                ShapeUndoInit(&undo, &shape);
                // Frees half of the edges with a record attached, so that saving them allocates as
                // well.
                for (size_t i = 0; i < added.size(); i += 2) {
                    SHAPE_EDGE* e = added[i];
                    SHAPE_UNDO_BLOCK* before = undo.blocks;
                    int count = before ? before->count : 0;
                    ShapeEdgeFree(&shape, e);
                    // A successful save shows either as a new head block or as a higher count in
                    // the old one; neither means it failed.
                    if (undo.blocks == before && (before ? before->count : 0) == count)
                        ++failures;   // the save failed; the edge went anyway
                }
            }
            EXPECT_EQ(CheckConsistent(&shape), "");
        }
        // A failed ShapeInit may leave no root, and there is then no tree to compare with nEdges.
        if (shape.qtree.root) {
            std::vector<SHAPE_EDGE*> left = Edges(&shape);
            EXPECT_EQ(static_cast<int32_t>(left.size()), shape.nEdges);
        }
        ShapeUndoFree(&undo);
        // Runs after a failed ShapeInit too, so ShapeInit has to leave a shape that ShapeFree can
        // take.
        ShapeFree(&shape);
        completedWithoutFault = failures == 0;
    }
    EXPECT_TRUE(completedWithoutFault) << "the drawing needs more than 200 allocations";
    // The loop raises n once more after the round without a fault, so n above 20 means at least 20
    // rounds did fail somewhere.
    EXPECT_GT(n, 20) << "the faults were not injected";
    EXPECT_EQ(ShapeUndoChunkPool().InUse(), undoInUse);
}

TEST_F(ShapeTest, FreeReleasesBitmapMediaAndTheCurveList)
{
    // Static because the hooks are plain function pointers. It is set to 0 again below, since the
    // initialiser runs once even if the test is repeated.
    static int refs = 0;
    refs = 0;
    ShapeSetMediaRefProcs([](CMediaElem*) { ++refs; }, [](CMediaElem*) { --refs; });
    SHAPE_FILL bitmap = {};
    bitmap.style = SHAPE_FILL::fillBitmap;
    bitmap.media = reinterpret_cast<CMediaElem*>(&bitmap);   // any distinct address
    EXPECT_EQ(ShapeFindFill(&shape_, &bitmap), 1);
    EXPECT_EQ(ShapeFindFill(&shape_, &bitmap), 1);
    // The reference is taken when the record is appended; the second lookup finds it and takes
    // none. ShapeFree gives back that one.
    EXPECT_EQ(refs, 1);
    // The list now belongs to the shape: ShapeFree deletes it and clears the pointer.
    shape_.bezierList = new CBezierCurveList;
    shape_.bezierList->shape = &shape_;
    ShapeFree(&shape_);
    EXPECT_EQ(refs, 0);
    EXPECT_EQ(shape_.bezierList, nullptr);
    EXPECT_EQ(shape_.nFills, 0);
    ShapeSetMediaRefProcs(nullptr, nullptr);
    // TearDown frees shape_ once more, so it is made valid again here.
    ASSERT_EQ(ShapeInit(&shape_, nullptr), 0);
}

TEST_F(ShapeTest, CurveHooksReachTheList)
{
    EXPECT_EQ(ShapeBezierInvalidate(nullptr, 1), 0);
    EXPECT_EQ(ShapeBezierInvalidate(&shape_, 1), 0);   // no list: nothing
    shape_.bezierList = new CBezierCurveList;
    ShapeBezierInvalidate(&shape_, 1);
    // The odd flag follows the number passed: 1 sets it, and 2 afterwards clears it while the list
    // stays invalid.
    EXPECT_EQ(shape_.bezierList->listFlags, CBezierCurveList::listInvalid | CBezierCurveList::listInvalidOdd);
    ShapeBezierInvalidate(&shape_, 2);
    EXPECT_EQ(shape_.bezierList->listFlags, CBezierCurveList::listInvalid);
    ShapeBezierInvalidate(&shape_, -1);   // drops the invalidation
    EXPECT_EQ(shape_.bezierList->listFlags, 0);
    ShapeBezierInvalidate(&shape_, 3);
    ShapeBezierRevalidate(&shape_, 1);
    EXPECT_EQ(shape_.bezierList->listFlags & CBezierCurveList::listInvalid, 0);
}

// Contours are a cache: a change of a vertex ring frees every contour that
// passes through the vertex, and their nested contours move up a level.
TEST_F(ShapeTest, RingChangeFreesTheContoursThroughTheVertex)
{
    const SCOORD s = 12800;
    // The edges run head to tail around the square, so the four half[0] lie on one face and the
    // four half[1] on the other.
    SHAPE_EDGE* e[4] = {AddEdge(Line(0, 0, s, 0)), AddEdge(Line(s, 0, s, s)), AddEdge(Line(s, s, 0, s)),
                        AddEdge(Line(0, s, 0, 0))};
    SHAPE_EDGE* apart = AddEdge(Line(5 * s, 5 * s, 6 * s, 5 * s));
    // Set by hand so that the end of the test can tell which vertices the ring change touched.
    for (SHAPE_VERTEX* v : Vertices(&shape_))
        v->flags |= SHAPE_VERTEX::vertexSorted;
    // Drops what the AddEdge calls above gathered, so the final rectangle shows the ring change
    // alone.
    RectSetEmpty(&shape_.contourRect);

    // Sets three fields; the links not assigned below stay as Alloc delivers them. Contours come
    // from the pool because the shape frees them there.
    auto newContour = [&](SHAPE_EDGE_HALF* first, SRECT bounds) {
        auto* c = static_cast<SHAPE_CONTOUR*>(ShapeContourPool().Alloc());
        c->shape = &shape_;
        c->firstHalf = first;
        c->bounds = bounds;
        return c;
    };
    const SRECT square = {0, s, 0, s};
    const SRECT far = {5 * s, 6 * s, 5 * s, 5 * s};
    SHAPE_CONTOUR* outer = newContour(&e[0]->half[1], square);   // the loop around the outside
    SHAPE_CONTOUR* inner = newContour(&e[0]->half[0], square);   // the face inside
    SHAPE_CONTOUR* island = newContour(&apart->half[0], far);    // nested in inner, for the test
    SHAPE_CONTOUR* other = newContour(&apart->half[1], far);
    for (SHAPE_EDGE* edge : e) {
        edge->half[0].contour = inner;
        edge->half[1].contour = outer;
    }
    apart->half[0].contour = island;
    apart->half[1].contour = other;
    // The top level becomes outer, then other; inner hangs below outer and island below inner.
    shape_.contours = outer;
    outer->next = other;
    other->prev = outer;
    outer->children = inner;
    inner->parent = outer;
    inner->children = island;
    island->parent = inner;
    e[0]->half[0].holeLink = &apart->half[0];   // a hole link that must be dissolved
    inner->flags |= SHAPE_CONTOUR::contourHoleLinks;
    // Taken with all four contours in place, so the expected drop of 2 is exactly outer and inner.
    const long contoursInUse = ShapeContourPool().InUse();

    // An edge attached at the square's corner (s, 0).
    AddEdge(Line(s, 0, 2 * s, 0));
    EXPECT_EQ(ShapeContourPool().InUse(), contoursInUse - 2);
    for (SHAPE_EDGE* edge : e) {
        EXPECT_EQ(edge->half[0].contour, nullptr);
        EXPECT_EQ(edge->half[1].contour, nullptr);
    }
    EXPECT_EQ(e[0]->half[0].holeLink, nullptr);
    EXPECT_EQ(apart->half[0].contour, island);
    // The top level now holds the untouched contour and the island.
    ASSERT_EQ(shape_.contours, other);
    EXPECT_EQ(other->prev, nullptr);
    EXPECT_EQ(other->next, island);
    EXPECT_EQ(island->prev, other);
    EXPECT_EQ(island->parent, nullptr);
    EXPECT_EQ(island->next, nullptr);
    // xmax goes from 12800 to 25600, the end of the new edge; the other sides are those of the
    // square.
    SRECT grown = square;
    grown.xmax = 2 * s;
    EXPECT_TRUE(RectEqual(&shape_.contourRect, &grown));   // the freed loops and the new edge
    SHAPE_VERTEX* corner = e[0]->half[1].vertex;
    // The corner's ring has to be sorted anew. The vertex at (s, s), where e[2] starts, kept its
    // ring and so its mark.
    EXPECT_FALSE(corner->flags & SHAPE_VERTEX::vertexSorted);
    EXPECT_TRUE(e[2]->half[0].vertex->flags & SHAPE_VERTEX::vertexSorted);
}

// Freeing the whole tree leaves no half-edge with a contour or a hole link
// (a later ring change would free its contour a second time, and the pool
// hand the record out twice), and frees a nesting of any depth.
TEST_F(ShapeTest, FreeingAllContoursClearsTheHalvesAtAnyDepth)
{
    const SCOORD s = 12800;
    SHAPE_EDGE* e[4] = {AddEdge(Line(0, 0, s, 0)), AddEdge(Line(s, 0, s, s)), AddEdge(Line(s, s, 0, s)),
                        AddEdge(Line(0, s, 0, 0))};
    for (SHAPE_VERTEX* v : Vertices(&shape_))
        v->flags |= SHAPE_VERTEX::vertexSorted;
    const long contoursInUse = ShapeContourPool().InUse();
    auto newContour = [&](SHAPE_EDGE_HALF* first, SHAPE_CONTOUR* parent) {
        auto* c = static_cast<SHAPE_CONTOUR*>(ShapeContourPool().Alloc());
        c->shape = &shape_;
        c->firstHalf = first;
        c->bounds = {0, s, 0, s};
        // Overwrites the parent's first child, which is enough here because a parent gets one
        // child and the nesting forms a chain.
        if (parent) {
            parent->children = c;
            c->parent = parent;
        }
        return c;
    };
    SHAPE_CONTOUR* outer = newContour(&e[0]->half[1], nullptr);
    SHAPE_CONTOUR* inner = newContour(&e[0]->half[0], outer);
    for (SHAPE_EDGE* edge : e) {
        edge->half[0].contour = inner;
        edge->half[1].contour = outer;
    }
    e[0]->half[0].holeLink = &e[2]->half[0];
    shape_.contours = outer;
    // Far deeper than a stack frame for each level would allow.
    constexpr int depth = 400000;
    SHAPE_CONTOUR* deepest = inner;
    // These contours have no first half, so freeing must also accept a contour without a loop to
    // clear.
    for (int i = 0; i < depth; ++i)
        deepest = newContour(nullptr, deepest);
    SHAPE_CONTOUR* sibling = newContour(nullptr, nullptr);
    outer->next = sibling;
    sibling->prev = outer;
    // The 3 are outer, inner and sibling, on top of the chain.
    ASSERT_EQ(ShapeContourPool().InUse(), contoursInUse + depth + 3);

    ShapeContourFreeAll(&shape_);
    EXPECT_EQ(shape_.contours, nullptr);
    EXPECT_EQ(ShapeContourPool().InUse(), contoursInUse);
    for (SHAPE_EDGE* edge : e) {
        for (const SHAPE_EDGE_HALF& h : edge->half) {
            EXPECT_EQ(h.contour, nullptr);
            EXPECT_EQ(h.holeLink, nullptr);
        }
    }
    // A ring change at a corner finds nothing more to free.
    AddEdge(Line(s, 0, 2 * s, 0));
    EXPECT_EQ(ShapeContourPool().InUse(), contoursInUse);
}

} // namespace shape_tests

namespace shape_tests {

// What ShapeInit sets, as text: two shapes in the same state read the same.
std::string InitState(const SHAPE& s)
{
    auto rect = [](const SRECT& r) {
        return std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) + "," +
               std::to_string(r.ymax) + ";";
    };
    const QTREE_NODE* root = s.qtree.root;
    std::string text = rect(s.qtree.bounds) + std::to_string(s.qtree.depth) + " " + std::to_string(s.qtree.nodeCount) +
                       " " + std::to_string(s.qtree.index != nullptr) + " ";
    // A shape without a root gives a shorter text, so it cannot pass for one that has a tree.
    if (root)
        text += rect(root->box) + std::to_string(root->flags) + " " + std::to_string(root->edgeCount) + " " +
                std::to_string(root->listLength) + " " + std::to_string(root->list[0] != nullptr) +
                std::to_string(root->list[1] != nullptr) + std::to_string(root->child[0] != nullptr) + " ";
    const void* pointers[] = {s.contours, s.areas, reinterpret_cast<const void*>(s.changeProc), s.changeContext, s.undo,
                              s.fills, s.lines, s.bezierList, s.vertexMap, s.topLoops, s.fillQueue};
    for (const void* p : pointers)
        text += p ? "1" : "0";
    text += " " + rect(s.dirtyRect) + rect(s.changedRect) + rect(s.contourRect) + rect(s.unsortedRect) +
            rect(s.emptiedRect) + std::to_string(s.flags) + " " + std::to_string(s.editStamp) + " " +
            std::to_string(s.nFills) + " " + std::to_string(s.lastFill) + " " + std::to_string(s.nLines) + " " +
            std::to_string(s.lastLine) + " " + std::to_string(s.nEdges) + " " + std::to_string(s.vertexMapOff) + " " +
            std::to_string(s.occupiedVertices);
    return text;
}

// One change of a scratch shape, as its users make them.
void Touch(SHAPE* s, int kind, uint32_t value)
{
    // Whole twips from 0 to 4999 in both directions, well inside the default bounds of 12960 by
    // 15840.
    const SCOORD x = static_cast<SCOORD>(value % 5000) * 256, y = static_cast<SCOORD>(value / 5000 % 5000) * 256;
    switch (kind) {
    case 0: {
        SHAPE_EDGE* e = nullptr;
        CURVE c = Line(x, y, x + 2560, y + 1280);
        if (ShapeEdgeCreate(&c, &e) == 0)
            ShapeMergeSplitEdge(s, e);
        break;
    }
    case 1: {
        SHAPE_FILL fill = {};
        fill.style = SHAPE_FILL::fillSolid;
        // The value is used as a colour as it stands. 77 has an alpha byte of 0 and still makes a
        // fill; just the all-zero colour is refused.
        fill.color.all = value;
        ShapeFindFill(s, &fill);
        break;
    }
    case 2: {
        SRECT update;
        ShapeCalcUpdate(s, &update);
        break;
    }
    case 3:
        ShapeChange(s);
        break;
    case 4:
        s->flags |= SHAPE::shapeScratch;
        break;
    default: {
        std::vector<SHAPE_EDGE*> edges = Edges(s);
        // The value picks the edge by remainder, and a shape without edges is left alone.
        if (!edges.empty())
            ShapeEdgeFree(s, edges[value % edges.size()]);
        break;
    }
    }
}

// A reset of a cached shape against freeing and making it again: the same
// state after random changes (none at all in a third of the rounds, where
// the reset keeps the shape's tree as it is), and nothing left in the pools.
TEST_F(ShapeTest, ResetLeavesAShapeAsFreeingAndMakingItAgain)
{
    // A fixed seed gives the same changes in every run, so a failing round number can be repeated.
    std::mt19937 random(256);
    SHAPE fast;
    SHAPE reference;
    ASSERT_EQ(ShapeInit(&fast, nullptr), 0);
    ASSERT_EQ(ShapeInit(&reference, nullptr), 0);
    const std::string initial = InitState(reference);
    int kept = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // A third of the rounds change nothing; the others make 1 to 12 changes.
        const int changes = random() % 3 == 0 ? 0 : static_cast<int>(random() % 12) + 1;
        for (int i = 0; i < changes; ++i) {
            const int kind = static_cast<int>(random() % 6);
            const uint32_t value = static_cast<uint32_t>(random());
            Touch(&fast, kind, value);
            Touch(&reference, kind, value);
        }
        // Confirms that both shapes went through the same changes before the two ways of clearing
        // them are compared.
        ASSERT_EQ(InitState(fast), InitState(reference));
        // Root and emptiness are noted before the reset, since afterwards ShapeHoldsNothing is
        // true in any case.
        const QTREE_NODE* root = fast.qtree.root;
        const bool holdsNothing = ShapeHoldsNothing(&fast);
        ShapeReset(&fast);
        ShapeFree(&reference);
        ASSERT_EQ(ShapeInit(&reference, nullptr), 0);
        EXPECT_EQ(InitState(fast), initial);
        EXPECT_EQ(InitState(reference), initial);
        EXPECT_TRUE(ShapeHoldsNothing(&fast));
        EXPECT_TRUE(CheckConsistent(&fast).empty());
        if (holdsNothing) {
            EXPECT_EQ(fast.qtree.root, root) << "a shape holding nothing keeps its tree";
            ++kept;
        }
    }
    // About 100 of the 300 rounds make no change, so 60 leaves room for chance and still shows
    // that the short way was taken.
    EXPECT_GT(kept, 60) << "the reset never kept a shape as it was";
    ShapeFree(&fast);
    ShapeFree(&reference);
}

// Each kind of content or state ShapeInit clears makes a shape one that
// holds something.
TEST_F(ShapeTest, AnyContentMakesAShapeHoldSomething)
{
    EXPECT_TRUE(ShapeHoldsNothing(&shape_));
    // Kind 5 is left out: on an empty shape it finds no edge to remove and changes nothing.
    for (int kind = 0; kind < 5; ++kind) {
        SCOPED_TRACE(kind);
        Touch(&shape_, kind, 77);
        EXPECT_FALSE(ShapeHoldsNothing(&shape_));
        ShapeReset(&shape_);
        EXPECT_TRUE(ShapeHoldsNothing(&shape_));
    }
    // An edge added and taken out again, before and after the edit's end.
    for (bool ended : {false, true}) {
        Touch(&shape_, 0, 77);
        if (ended) {
            SRECT update;
            ShapeCalcUpdate(&shape_, &update);
        }
        // With a single edge, 0 % 1 picks that edge. The count returns to 0, yet the shape still
        // differs from a new one, so nEdges cannot decide the question alone.
        Touch(&shape_, 5, 0);
        EXPECT_EQ(shape_.nEdges, 0);
        EXPECT_FALSE(ShapeHoldsNothing(&shape_));
        ShapeReset(&shape_);
    }
    ShapeReset(&shape_);
    const SRECT other = {-1000, 1000, -2000, 2000};
    ASSERT_EQ(ShapeInit(&shape_, &other), 0);
    EXPECT_FALSE(ShapeHoldsNothing(&shape_)) << "bounds other than the default";
    // The reset also brings back the default bounds, not just an empty tree.
    ShapeReset(&shape_);
    EXPECT_TRUE(ShapeHoldsNothing(&shape_));
}

}  // namespace shape_tests
