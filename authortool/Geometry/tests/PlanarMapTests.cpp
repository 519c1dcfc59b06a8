#include "Geometry/ShapeMerge.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Path.h"
#include "Geometry/QTreeIndex.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <set>
#include <tuple>
#include <vector>

namespace planar_map_tests {

using mergetest::Lcg;
using mergetest::MergeCurve;
using mergetest::LineTw;

constexpr SCOORD T = mergetest::kTwip;

// A shape with `fills` solid fills and `lines` solid lines in its tables.
struct TestShape {
    SHAPE s;
    explicit TestShape(int fills = 3, int lines = 2, uint8_t capType = 1)
    {
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, fills, 0xff000010u);
        for (int i = 0; i < lines; ++i) {
            SHAPE_LINE l;
            ShapeEmptyLine(&l);
            l.thickness = static_cast<int16_t>(20 * (i + 1));
            l.capType = capType;
            l.fill.color.all = 0xff000000u + static_cast<uint32_t>(i + 1);
            ShapeFindLine(&s, &l);
        }
    }
    ~TestShape() { ShapeFree(&s); }
    SHAPE* operator->() { return &s; }
    SHAPE* get() { return &s; }
};

// A square in twips, its inside filled with `fill`: running right along the
// top, the inside is on the side of half 1.
void Square(SHAPE* s, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, uint16_t fill, uint16_t line = 0)
{
    ASSERT_EQ(0, MergeCurve(s, LineTw(x0, y0, x1, y0), line, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x1, y0, x1, y1), line, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x1, y1, x0, y1), line, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x0, y1, x0, y0), line, 0, fill));
}

std::vector<SHAPE_EDGE*> Edges(SHAPE* s)
{
    std::vector<SHAPE_EDGE*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e);
    return out;
}

int CountVertices(SHAPE* s, bool nonEmptyOnly = true)
{
    int n = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
        n += (!nonEmptyOnly || v->halves) ? 1 : 0;
    return n;
}

SHAPE_VERTEX* VertexAt(SHAPE* s, SCOORD x, SCOORD y)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        if (v->pt.x == x && v->pt.y == y)
            return v;
    }
    return nullptr;
}

uint16_t FillAt(SHAPE* s, SCOORD xTw, SCOORD yTw)
{
    SPOINT p = {xTw * T, yTw * T};
    SHAPE_CONTOUR* c = ShapeFindContour(s, &p);
    return c ? c->fill : 0;
}

// The edges as sorted tuples of anchors and styles, for comparing shapes.
using EdgeKey = std::tuple<SCOORD, SCOORD, SCOORD, SCOORD, uint16_t, uint16_t, uint16_t>;
std::multiset<EdgeKey> EdgeKeys(SHAPE* s)
{
    std::multiset<EdgeKey> keys;
    for (SHAPE_EDGE* e : Edges(s)) {
        SPOINT a = e->curve.anchor1, b = e->curve.anchor2;
        uint16_t f0 = e->half[0].fill, f1 = e->half[1].fill;
        if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) {
            std::swap(a, b);
            std::swap(f0, f1);
        }
        keys.insert({a.x, a.y, b.x, b.y, e->line, f0, f1});
    }
    return keys;
}

std::string Describe(const std::vector<EdgeKey>& keys)
{
    std::string out;
    for (const EdgeKey& k : keys) {
        out += "(" + std::to_string(std::get<0>(k)) + "," + std::to_string(std::get<1>(k)) + ")-(" +
               std::to_string(std::get<2>(k)) + "," + std::to_string(std::get<3>(k)) + ") l" +
               std::to_string(std::get<4>(k)) + " f" + std::to_string(std::get<5>(k)) + "/" +
               std::to_string(std::get<6>(k)) + " ";
    }
    return out;
}

class PlanarMapTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        MemoryFailAfter(-1);
        ShapeMergeSetScanCache(true);
        ShapeMergeSetPieceLists(true);
        ShapeMergeSetStripGather(true);
        ShapeMergeSetSectionGather(true);
        ShapeMergeSetBentPieceLists(true);
        ShapeMergeSetLongerPieceReadsOn(true);
        ShapeMergeSetKeptLists(true);
        ShapeMergeSetExactTangentSplit(true);
        ChunkAlloc::SetReorderWhenEmpty(true);
    }
};

// ---------------------------------------------------------------------------
// Edge insertion.

TEST_F(PlanarMapTest, CrossingEdgesCutIntoFourAroundASortedVertex)
{
    TestShape s;
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 50, 100, 50), 1, 0, 0));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(50, 0, 50, 100), 1, 0, 0));
    EXPECT_EQ(4, s->nEdges);
    EXPECT_EQ(5, CountVertices(s.get()));
    ShapeSortVerticies(s.get());
    EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));

    SHAPE_VERTEX* centre = VertexAt(s.get(), 12800, 12800);
    ASSERT_NE(nullptr, centre);
    EXPECT_TRUE(centre->flags & SHAPE_VERTEX::vertexSorted);
    EXPECT_EQ(4, (centre->flags & SHAPE_VERTEX::vertexCountMask) >> SHAPE_VERTEX::vertexCountShift);
    // Going round the ring from the half leaving at 0 degrees: 90, 180, 270.
    std::vector<SFIXED> angles;
    for (SHAPE_EDGE_HALF* h = centre->halves; h; h = h->next) {
        CURVE c;
        HalfDirectedCurve(h, &c);
        angles.push_back((CurveTangentAngle(&c, 0) + 0x1680000) % 0x1680000);
    }
    ASSERT_EQ(4u, angles.size());
    auto zero = std::find(angles.begin(), angles.end(), 0);
    ASSERT_NE(angles.end(), zero);
    std::rotate(angles.begin(), zero, angles.end());
    EXPECT_EQ((std::vector<SFIXED>{0, 0x5a0000, 0xb40000, 0x10e0000}), angles);
}

TEST_F(PlanarMapTest, SameEdgeTwiceFusesByMode)
{
    struct Case {
        uint16_t mode;
        uint16_t line;
        uint16_t fill0;
        uint16_t fill1;
    };
    // The first edge: line 1, fills 1 and 0; the second: line 2, fills 2 and
    // 3, the second one's half 0 selected.
    const Case cases[] = {
        {3, 2, 2, 3},                        // the new edge wins
        {0, 1, 1 | styleSelectBit, 3},       // the shape wins; empty sides and selection bits are taken
        {1, 2, 1 | styleSelectBit, 3},       // only the line
        {2, 1, 2, 3},                        // only the fills
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TestShape s;
        ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 0, 100, 0), 1, 1, 0));
        ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 0, 100, 0), 2, 2 | styleSelectBit, 3, c.mode));
        ASSERT_EQ(1, s->nEdges);
        SHAPE_EDGE* e = Edges(s.get())[0];
        EXPECT_EQ(c.line, e->line);
        EXPECT_EQ(c.fill0 | (c.mode & 2 ? styleSelectBit : 0), e->half[0].fill | (c.mode & 2 ? styleSelectBit : 0));
        EXPECT_EQ(c.fill1, e->half[1].fill);
        EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));
    }
}

TEST_F(PlanarMapTest, ReversedDuplicatePairsOppositeHalves)
{
    TestShape s;
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 0, 100, 0), 1, 1, 0));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(100, 0, 0, 0), 1, 0, 2, 3));
    ASSERT_EQ(1, s->nEdges);
    SHAPE_EDGE* e = Edges(s.get())[0];
    // The new half 1 runs along the old half 0.
    EXPECT_EQ(2, e->half[0].fill);
    EXPECT_EQ(0, e->half[1].fill);
}

TEST_F(PlanarMapTest, EdgeSnappingToOnePointLeavesTheShapeUnchanged)
{
    TestShape s;
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 0, 100, 0), 1, 0, 0));
    CURVE tiny;
    SPOINT a = {5000, 5000}, b = {5040, 4990};
    CurveSetLine(&a, &b, &tiny);
    long before = ShapeEdgePool().InUse();
    ASSERT_EQ(0, MergeCurve(s.get(), tiny, 1, 1, 1));
    EXPECT_EQ(1, s->nEdges);
    EXPECT_EQ(2, CountVertices(s.get()));
    EXPECT_EQ(before, ShapeEdgePool().InUse());
}

TEST_F(PlanarMapTest, NearlyDegenerateCurvesBecomeStraight)
{
    TestShape s;
    CURVE c;
    SPOINT a = {0, 0}, ctl = {50 * T, 3 * T}, b = {100, 40};
    CurveSet(&a, &ctl, &b, &c);   // anchors within 128 of each other
    ASSERT_EQ(0, MergeCurve(s.get(), c, 1, 0, 0));
    ASSERT_EQ(1, s->nEdges);
    EXPECT_TRUE(Edges(s.get())[0]->curve.isLine);
}

TEST_F(PlanarMapTest, CrossingOnAnAnchorSplitsOnlyTheOtherEdge)
{
    TestShape s;
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 50, 100, 50), 1, 0, 0));
    // Ends on the middle of the first edge: a T junction.
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(50, 0, 50, 50), 1, 0, 0));
    EXPECT_EQ(3, s->nEdges);
    EXPECT_EQ(4, CountVertices(s.get()));
    // Starts on an existing vertex and crosses nothing else.
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(50, 50, 50, 100), 1, 0, 0));
    EXPECT_EQ(4, s->nEdges);
    EXPECT_EQ(5, CountVertices(s.get()));
    EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));
}

// A straight edge leaving from an anchor of another one meets it only there
// unless the two run along the same line: then they overlap and are cut and
// fused where they do.
TEST_F(PlanarMapTest, StraightEdgesSharingAnAnchorAreCutOnlyWhereTheyOverlap)
{
    struct Case {
        const char* name;
        SCOORD x1, y1, x2, y2;   // the second edge, in twips; the first runs (0,0)-(100,0)
        std::vector<EdgeKey> edges;
    };
    auto key = [](SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2) { return EdgeKey{x1 * T, y1 * T, x2 * T, y2 * T, 1, 0, 0}; };
    const Case cases[] = {
        {"on past the end", 0, 0, 200, 0, {key(0, 0, 100, 0), key(100, 0, 200, 0)}},
        {"back from the far end", 200, 0, 0, 0, {key(0, 0, 100, 0), key(100, 0, 200, 0)}},
        {"short of the end", 0, 0, 40, 0, {key(0, 0, 40, 0), key(40, 0, 100, 0)}},
        {"back over it from its end", 100, 0, -50, 0, {key(-50, 0, 0, 0), key(0, 0, 100, 0)}},
        {"away along the line", 0, 0, -50, 0, {key(-50, 0, 0, 0), key(0, 0, 100, 0)}},
        {"at an angle", 0, 0, 100, 1, {key(0, 0, 100, 0), key(0, 0, 100, 1)}},
        {"at an angle from the far end", 100, 0, 0, -1, {key(0, -1, 100, 0), key(0, 0, 100, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape s;
        ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 0, 100, 0), 1, 0, 0));
        ASSERT_EQ(0, MergeCurve(s.get(), LineTw(c.x1, c.y1, c.x2, c.y2), 1, 0, 0));
        std::multiset<EdgeKey> keys = EdgeKeys(s.get());
        EXPECT_EQ(Describe(c.edges), Describe(std::vector<EdgeKey>(keys.begin(), keys.end())));
        EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));
    }
}

TEST_F(PlanarMapTest, CurvesCrossingTwiceAreCutAtBothPoints)
{
    TestShape s;
    CURVE arch;
    SPOINT a = {0, 100 * T}, ctl = {100 * T, -100 * T}, b = {200 * T, 100 * T};
    CurveSet(&a, &ctl, &b, &arch);
    ASSERT_EQ(0, MergeCurve(s.get(), arch, 1, 0, 0));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(-10, 30, 210, 30), 1, 0, 0));
    EXPECT_EQ(6, s->nEdges);
    EXPECT_EQ("", PlanarMapCheck(s.get(), {true, false}));
}

TEST_F(PlanarMapTest, PathsEnterAsEdgesWithTheirStyles)
{
    TestShape s;
    PATH path;
    PathInit(&path);
    SRECT r = {0, 100, 0, 100};
    ASSERT_EQ(0, PathMakeRect(&path, &r));
    ASSERT_EQ(0, ShapeAddPathWithMode(s.get(), &path, 1, 0, 2, 4 | 3));
    EXPECT_EQ(4, s->nEdges);
    for (SHAPE_EDGE* e : Edges(s.get())) {
        EXPECT_EQ(1, e->line);
        EXPECT_TRUE(e->flags & SHAPE_EDGE::edgeStyleBit);
    }
    PathFree(&path);
}

// ---------------------------------------------------------------------------
// Merging shapes.

TEST_F(PlanarMapTest, OverlappingSquaresMergeCutSimplifyAndKeepTheirFills)
{
    TestShape a, b;
    Square(a.get(), 0, 0, 100, 100, 1, 1);
    Square(b.get(), 50, 50, 150, 150, 2, 1);
    ASSERT_EQ(1, FillAt(a.get(), 50, 50));
    ASSERT_EQ(2, FillAt(b.get(), 100, 100));

    ASSERT_EQ(0, ShapeMerge(b.get(), a.get(), 3));
    EXPECT_EQ(12, a->nEdges);
    EXPECT_EQ(10, CountVertices(a.get()));
    EXPECT_EQ("", PlanarMapCheck(a.get(), {true, true}));
    EXPECT_EQ(nullptr, a->areas);

    ShapeSimplify(a.get());
    EXPECT_EQ(10, a->nEdges);
    EXPECT_EQ(9, CountVertices(a.get(), false));
    EXPECT_EQ("", PlanarMapCheck(a.get(), {true, true}));

    EXPECT_EQ(1, FillAt(a.get(), 25, 25));
    EXPECT_EQ(2, FillAt(a.get(), 75, 75));
    EXPECT_EQ(2, FillAt(a.get(), 125, 125));
    EXPECT_EQ(0, FillAt(a.get(), 200, 200) & styleIndexMask);
    // The incoming square dropped the strokes under it.
    for (SHAPE_EDGE* e : Edges(a.get())) {
        SPOINT m;
        CurveCalcPoint(&e->curve, 0x8000, &m);
        if (m.x > 50 * T && m.x < 100 * T && m.y > 50 * T && m.y < 100 * T)
            ADD_FAILURE() << "edge left inside the covering square";
    }
}

TEST_F(PlanarMapTest, MergeWithModeZeroKeepsTheShapeOnTop)
{
    TestShape a, b;
    Square(a.get(), 0, 0, 100, 100, 1);
    Square(b.get(), 50, 50, 150, 150, 2);
    ASSERT_EQ(0, ShapeMerge(b.get(), a.get(), 0));
    ShapeSimplify(a.get());
    EXPECT_EQ(1, FillAt(a.get(), 25, 25));
    EXPECT_EQ(1, FillAt(a.get(), 75, 75));
    EXPECT_EQ(2, FillAt(a.get(), 125, 125));
    EXPECT_EQ("", PlanarMapCheck(a.get(), {true, true}));
}

TEST_F(PlanarMapTest, HardCasesMergeWithoutLosingFill)
{
    struct Case {
        const char* name;
        SCOORD bx0, by0, bx1, by1;
        int edges;
        int vertices;
        SCOORD px, py;   // a point of B's square that must show fill 2
    };
    const Case cases[] = {
        {"identical", 0, 0, 100, 100, 4, 4, 50, 50},
        {"touching at a corner", 100, 100, 200, 200, 8, 7, 150, 150},
        {"sharing an edge", 100, 0, 200, 100, 7, 6, 150, 50},
        {"sharing part of an edge", 100, 50, 200, 150, 9, 8, 150, 100},
        {"inside, sharing a corner", 0, 0, 50, 50, 8, 7, 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape a, b;
        Square(a.get(), 0, 0, 100, 100, 1, 1);
        Square(b.get(), c.bx0, c.by0, c.bx1, c.by1, 2, 1);
        ASSERT_EQ(0, ShapeMerge(b.get(), a.get(), 3));
        ShapeSimplify(a.get());
        EXPECT_EQ("", PlanarMapCheck(a.get(), {true, true}));
        EXPECT_EQ(c.edges, a->nEdges);
        EXPECT_EQ(c.vertices, CountVertices(a.get(), false));
        EXPECT_EQ(2, FillAt(a.get(), c.px, c.py));
        if (c.bx0 >= 100) {
            EXPECT_EQ(1, FillAt(a.get(), 50, 50));
        }
        EXPECT_EQ(0, FillAt(a.get(), 300, 300) & styleIndexMask);
    }
}

TEST_F(PlanarMapTest, MergeIntoAnEmptyShapeCopies)
{
    TestShape a, b;
    Square(b.get(), 0, 0, 100, 100, 2, 1);
    ASSERT_EQ(0, ShapeMerge(b.get(), a.get(), 3));
    EXPECT_EQ(4, a->nEdges);
    EXPECT_EQ(2, FillAt(a.get(), 50, 50));
    EXPECT_EQ(4, b->nEdges);
}

TEST_F(PlanarMapTest, MergeSelfExchangesFillsOfMirroredEdgesOnce)
{
    TestShape s;
    Square(s.get(), 0, 0, 100, 100, 1);
    for (SHAPE_EDGE* e : Edges(s.get())) {
        ShapeEdgeChange(s.get(), e);
        // A mirror about x = 50 twips.
        for (SPOINT* p : {&e->curve.anchor1, &e->curve.control, &e->curve.anchor2})
            p->x = 100 * T - p->x;
        e->flags |= SHAPE_EDGE::edgeMoved | SHAPE_EDGE::edgeSwapFills;
    }
    s->flags |= SHAPE::shapeNeedsMerge;
    ASSERT_EQ(0, ShapeMergeSelf(s.get()));
    EXPECT_FALSE(s->flags & SHAPE::shapeNeedsMerge);
    ShapeSimplify(s.get());
    EXPECT_EQ(4, s->nEdges);
    EXPECT_EQ(1, FillAt(s.get(), 50, 50));
    EXPECT_EQ(0, FillAt(s.get(), 150, 50) & styleIndexMask);
    for (SHAPE_EDGE* e : Edges(s.get())) {
        EXPECT_FALSE(e->flags & (SHAPE_EDGE::edgeMoved | SHAPE_EDGE::edgeSwapFills));
    }
}

// ---------------------------------------------------------------------------
// Sorting.

TEST_F(PlanarMapTest, RingsLongerThanTheOldSortArraySort)
{
    TestShape s;
    const int n = 300;
    for (int i = 0; i < n; ++i) {
        SPOINT centre = {0, 0};
        SPOINT end;
        PointPolar(4000 * T, static_cast<SFIXED>(int64_t{0x1680000} * i / n), &centre, &end);
        GridPoint(&end);
        CURVE c;
        CurveSetLine(&centre, &end, &c);
        ASSERT_EQ(0, MergeCurve(s.get(), c, 1, 0, 0));
    }
    ASSERT_EQ(n, s->nEdges);
    ShapeSortVerticies(s.get());
    SHAPE_VERTEX* centre = VertexAt(s.get(), 0, 0);
    ASSERT_NE(nullptr, centre);
    EXPECT_TRUE(centre->flags & SHAPE_VERTEX::vertexSorted);
    EXPECT_EQ("", PlanarMapCheck(s.get(), {false, true}));
    int ring = 0;
    for (SHAPE_EDGE_HALF* h = centre->halves; h; h = h->next)
        ++ring;
    EXPECT_EQ(n, ring);
}

TEST_F(PlanarMapTest, TangentEdgesAreSeparated)
{
    TestShape s;
    CURVE c1, c2;
    SPOINT o = {0, 0}, ctl1 = {100 * T, 0}, e1 = {200 * T, 60 * T}, ctl2 = {100 * T, 0}, e2 = {200 * T, -60 * T};
    CurveSet(&o, &ctl1, &e1, &c1);
    CurveSet(&o, &ctl2, &e2, &c2);
    ASSERT_EQ(0, MergeCurve(s.get(), c1, 1, 0, 0));
    ASSERT_EQ(0, MergeCurve(s.get(), c2, 1, 0, 0));
    ASSERT_EQ(2, s->nEdges);
    ShapeSortVerticies(s.get());
    // A joint edge now runs from the common point to where they part.
    EXPECT_EQ(3, s->nEdges);
    EXPECT_EQ("", PlanarMapCheck(s.get(), {false, true}));
    SHAPE_VERTEX* o2 = VertexAt(s.get(), 0, 0);
    ASSERT_NE(nullptr, o2);
    EXPECT_EQ(nullptr, o2->halves->next);
}

// A long edge leaving a vertex along a shorter one and passing its far end a
// quarter of a grid step away: the two are one edge up to that end, and the
// long one goes on from there. Across 2^30 units the long edge's point at
// the nearest 16.16 parameter lies up to 64 grid steps from the point
// nearest the short edge's end; the end chosen here lies 63 steps past the
// long edge's middle, where the parameter falls back to the middle. The
// former rule (the reference) parts the edges short of the end, again and
// again in every pass, and leaves a spur of the short edge beside the long
// one.
TEST_F(PlanarMapTest, ATangentLongEdgeIsPartedAtTheEndOfTheShortOne)
{
    constexpr SCOORD L = SCOORD{1} << 30;
    constexpr SCOORD x0 = (SCOORD{1} << 29) + 63 * shapeGrid;
    struct Case {
        const char* name;
        SPOINT shortEnd, longEnd;
        bool longFirst;
    };
    const Case cases[] = {
        {"level", {x0, 0}, {L, shapeGrid}, false},
        {"level, the long edge first", {x0, 0}, {L, shapeGrid}, true},
        {"upright", {0, x0}, {shapeGrid, L}, false},
        {"leftwards", {-x0, 0}, {-L, -shapeGrid}, false},
        {"up and to the left", {-x0, -x0}, {-L, -L + shapeGrid}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (int exact = 0; exact < 2; ++exact) {
            SCOPED_TRACE(exact ? "exact" : "former rule");
            ShapeMergeSetExactTangentSplit(exact != 0);
            TestShape s;
            const SPOINT o = {0, 0};
            CURVE shortC, longC;
            CurveSetLine(&o, &k.shortEnd, &shortC);
            CurveSetLine(&o, &k.longEnd, &longC);
            ASSERT_EQ(0, MergeCurve(s.get(), k.longFirst ? longC : shortC, 1, 0, 0));
            ASSERT_EQ(0, MergeCurve(s.get(), k.longFirst ? shortC : longC, 1, 0, 0));
            ASSERT_EQ(0, ShapeSortVerticies(s.get()));
            EXPECT_EQ("", PlanarMapCheck(s.get(), {false, true}));
            for (SHAPE_EDGE* e : Edges(s.get())) {
                EXPECT_NE(e->curve.anchor1, e->curve.anchor2);
                EXPECT_TRUE(PointOnShapeGrid(e->curve.anchor1) && PointOnShapeGrid(e->curve.anchor2));
            }
            // Ends with one edge: the two the strokes began with, and
            // formerly the spur's.
            int ends = 0;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &s->qtree, 1, nullptr);
            while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
                ends += v->halves && !v->halves->next;
            EXPECT_EQ(exact ? 2 : 3, ends);
            SHAPE_VERTEX* v = VertexAt(s.get(), k.shortEnd.x, k.shortEnd.y);
            ASSERT_NE(nullptr, v);
            int ring = 0;
            for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next)
                ++ring;
            // The joint edge and the long edge's rest meet at the short
            // edge's end; formerly only the spur reached it.
            EXPECT_EQ(exact ? 2 : 1, ring);
        }
    }
}

// ---------------------------------------------------------------------------
// Contours and areas.

TEST_F(PlanarMapTest, FilledSquareHasOutsideAndInsideLoops)
{
    TestShape s;
    Square(s.get(), 0, 0, 100, 100, 1);
    ASSERT_EQ(0, ShapeBuildContours(s.get()));
    SHAPE_CONTOUR* outside = s->contours;
    ASSERT_NE(nullptr, outside);
    EXPECT_EQ(nullptr, outside->next);
    EXPECT_FALSE(outside->flags & SHAPE_CONTOUR::contourEnclosesFill);
    SHAPE_CONTOUR* inside = outside->children;
    ASSERT_NE(nullptr, inside);
    EXPECT_TRUE(inside->flags & SHAPE_CONTOUR::contourEnclosesFill);
    EXPECT_EQ(1, inside->fill);
    EXPECT_EQ(outside, inside->parent);
    EXPECT_EQ(4, inside->nHalves);
    EXPECT_TRUE(RectIsEmpty(&s->contourRect));
    EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));
}

TEST_F(PlanarMapTest, OpenStrokeIsOneDegenerateContour)
{
    TestShape s;
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 0, 100, 0), 1, 0, 0));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(100, 0, 100, 100), 1, 0, 0));
    ASSERT_EQ(0, ShapeBuildContours(s.get()));
    ASSERT_NE(nullptr, s->contours);
    EXPECT_EQ(nullptr, s->contours->next);
    EXPECT_TRUE(s->contours->flags & SHAPE_CONTOUR::contourDegenerate);
    EXPECT_FALSE(s->contours->flags & SHAPE_CONTOUR::contourEnclosesFill);
    SPOINT p = {90 * T, 10 * T};
    EXPECT_EQ(nullptr, ShapeFindContour(s.get(), &p));
}

TEST_F(PlanarMapTest, HoleNestsUnderTheLoopAroundIt)
{
    TestShape s;
    Square(s.get(), 0, 0, 300, 300, 1);
    // The hole's inside has fill 2, its outside borders the square's fill.
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(100, 100, 200, 100), 0, 1, 2));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(200, 100, 200, 200), 0, 1, 2));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(200, 200, 100, 200), 0, 1, 2));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(100, 200, 100, 100), 0, 1, 2));
    SPOINT in = {150 * T, 150 * T};
    SHAPE_CONTOUR* hole = ShapeFindContour(s.get(), &in);
    ASSERT_NE(nullptr, hole);
    EXPECT_EQ(2, hole->fill);
    SHAPE_CONTOUR* around = hole->parent;
    ASSERT_NE(nullptr, around);
    EXPECT_FALSE(around->flags & SHAPE_CONTOUR::contourEnclosesFill);
    ASSERT_NE(nullptr, around->parent);
    EXPECT_TRUE(around->parent->flags & SHAPE_CONTOUR::contourEnclosesFill);
    EXPECT_EQ(1, FillAt(s.get(), 50, 50));
}

TEST_F(PlanarMapTest, MostFrequentFillWinsTheContour)
{
    TestShape s;
    // Inside fills met from the first half: 2, 3, 3, 2 (a tie: 2 was met first) and 3, 3, 2, 2.
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 0, 100, 0), 0, 0, 2));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(100, 0, 100, 100), 0, 0, 3));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(100, 100, 0, 100), 0, 0, 3));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 100, 0, 50), 0, 0, 3));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 50, 0, 0), 0, 0, 2));
    EXPECT_EQ(3, FillAt(s.get(), 50, 50));
}

TEST_F(PlanarMapTest, ChangeFillRemovesAFillEverywhere)
{
    TestShape s;
    Square(s.get(), 0, 0, 100, 100, 3);
    Square(s.get(), 200, 0, 300, 100, 3 | styleSelectBit);
    ASSERT_EQ(0, ShapeChangeFill(s.get(), 3, 0));
    for (SHAPE_EDGE* e : Edges(s.get())) {
        EXPECT_EQ(0, e->half[0].fill);
        EXPECT_EQ(0, e->half[1].fill);
    }
}

TEST_F(PlanarMapTest, ContourSetFillFillsTheHolesToo)
{
    TestShape s;
    Square(s.get(), 0, 0, 300, 300, 1);
    Square(s.get(), 100, 100, 200, 200, 0);
    SPOINT p = {50 * T, 50 * T};
    SHAPE_CONTOUR* c = ShapeFindContour(s.get(), &p);
    ASSERT_NE(nullptr, c);
    ASSERT_EQ(0, ShapeContourSetFill(s.get(), c, 2));
    EXPECT_EQ(2, c->fill);
    EXPECT_TRUE(c->flags & SHAPE_CONTOUR::contourFillAssigned);
    // The loop around the hole borders the same face.
    int withFill = 0;
    for (SHAPE_EDGE* e : Edges(s.get()))
        withFill += (e->half[0].fill == 2) + (e->half[1].fill == 2);
    EXPECT_EQ(8, withFill);
}

TEST_F(PlanarMapTest, AreasAnswerWhichFaceHeldAPoint)
{
    TestShape s;
    Square(s.get(), 0, 0, 100, 100, 1);
    Square(s.get(), 200, 0, 300, 100, 2);
    ASSERT_EQ(0, ShapeBuildAreas(s.get()));
    SPOINT p1 = {50 * T, 50 * T}, p2 = {250 * T, 50 * T}, out = {150 * T, 50 * T};
    SHAPE_AREA* a1 = ShapeFindArea(s.get(), &p1);
    SHAPE_AREA* a2 = ShapeFindArea(s.get(), &p2);
    SHAPE_AREA* root = ShapeFindArea(s.get(), &out);
    ASSERT_NE(nullptr, a1);
    ASSERT_NE(nullptr, a2);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(1, a1->fill);
    EXPECT_EQ(2, a2->fill);
    EXPECT_EQ(0, root->level);
    ShapeFreeAreas(s.get());
    EXPECT_EQ(nullptr, s->areas);
    for (SHAPE_EDGE* e : Edges(s.get())) {
        EXPECT_EQ(nullptr, e->half[0].area);
    }
}

TEST_F(PlanarMapTest, DeepNestingIsWalkedCompletely)
{
    // 210 nested squares: a tree deeper than 400 levels of contours.
    TestShape s(1, 1);
    const int n = 210;
    for (int i = 0; i < n; ++i)
        Square(s.get(), 10 * i, 10 * i, 10000 - 10 * i, 10000 - 10 * i, 0, 1);
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, s.get());
    int count = 0;
    size_t deepest = 0;
    while (ShapeContourIterNext(&iter)) {
        ++count;
        deepest = std::max(deepest, iter.stack.size());
    }
    EXPECT_EQ(2 * n, count);
    EXPECT_GE(deepest, static_cast<size_t>(2 * n - 1));
    SPOINT p = {5000 * T, 5000 * T};
    SHAPE_CONTOUR* inner = ShapeFindContour(s.get(), &p);
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(nullptr, inner->children);
}

// ---------------------------------------------------------------------------
// Fill paths.

TEST_F(PlanarMapTest, FillPathRunsAroundTheOutlineAndThroughEachHole)
{
    struct Case {
        const char* name;
        int holes;
        int curves;
    };
    const Case cases[] = {{"no hole", 0, 4}, {"one hole", 1, 10}, {"two holes", 2, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape s;
        Square(s.get(), 0, 0, 1000, 1000, 1);
        if (c.holes >= 1)
            Square(s.get(), 100, 100, 300, 300, 0);
        if (c.holes >= 2)
            Square(s.get(), 600, 600, 800, 800, 0);
        ShapeSimplify(s.get());
        SPOINT p = {50 * T, 500 * T};
        SHAPE_CONTOUR* face = ShapeFindContour(s.get(), &p);
        ASSERT_NE(nullptr, face);
        ASSERT_EQ(1, face->fill);
        PATH path;
        PathInit(&path);
        ASSERT_EQ(0, ShapeContourMakeFill(face, &path));
        EXPECT_TRUE(face->flags & SHAPE_CONTOUR::contourHoleLinks);
        // The outline, each hole's four sides, and a link there and back per
        // hole (the last way back may be the path's own closing).
        int32_t sides = c.curves - 2 * c.holes;
        EXPECT_GE(PathNCurves(&path), sides + c.holes);
        EXPECT_LE(PathNCurves(&path), c.curves);
        int32_t first = PathNCurves(&path);
        // The path holds the face: inside the outline, outside the holes.
        SPOINT in = {50, 500}, hole = {200, 200};
        EXPECT_EQ(1, PathPointIn(&path, &in));
        if (c.holes >= 1) {
            EXPECT_EQ(0, PathPointIn(&path, &hole));
        }
        PathFree(&path);
        // A second call reuses the links and gives the same path.
        PATH again;
        PathInit(&again);
        ASSERT_EQ(0, ShapeContourMakeFill(face, &again));
        EXPECT_EQ(first, PathNCurves(&again));
        PathFree(&again);
    }
}

TEST_F(PlanarMapTest, FillPathOfALoopWithoutFillIsItsOwnLoop)
{
    TestShape s;
    Square(s.get(), 0, 0, 1000, 1000, 0, 1);
    Square(s.get(), 100, 100, 300, 300, 0, 1);
    ShapeSimplify(s.get());
    SPOINT p = {50 * T, 500 * T};
    SHAPE_CONTOUR* face = ShapeFindContour(s.get(), &p);
    ASSERT_NE(nullptr, face);
    PATH path;
    PathInit(&path);
    ASSERT_EQ(0, ShapeContourMakeFill(face, &path));
    EXPECT_EQ(4, PathNCurves(&path));
    PathFree(&path);
}

// ---------------------------------------------------------------------------
// Style setting.

TEST_F(PlanarMapTest, StrokeChainRestylesThroughVerticesOfDegreeTwo)
{
    TestShape s(1, 3);
    Square(s.get(), 0, 0, 100, 100, 0, 1);
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(200, 0, 300, 0), 1, 0, 0));
    SHAPE_EDGE* one = nullptr;
    for (SHAPE_EDGE* e : Edges(s.get())) {
        if (e->curve.anchor1.x < 150 * T && e->curve.anchor2.x < 150 * T && e->curve.anchor1.y == 0 && e->curve.anchor2.y == 0)
            one = e;
    }
    ASSERT_NE(nullptr, one);
    ASSERT_EQ(0, ShapeSetLineStyle(s.get(), one, 2));
    int restyled = 0;
    for (SHAPE_EDGE* e : Edges(s.get()))
        restyled += e->line == 2;
    EXPECT_EQ(4, restyled);   // the whole loop, not the separate line

    // A third edge at a corner ends the chain there; a selected edge too.
    TestShape t(1, 3);
    ASSERT_EQ(0, MergeCurve(t.get(), LineTw(0, 0, 100, 0), 1, 0, 0));
    ASSERT_EQ(0, MergeCurve(t.get(), LineTw(100, 0, 200, 0), 1, 0, 0));
    ASSERT_EQ(0, MergeCurve(t.get(), LineTw(200, 0, 300, 0), 1 | styleSelectBit, 0, 0));
    ASSERT_EQ(0, MergeCurve(t.get(), LineTw(0, 0, -100, 0), 1, 0, 0));
    ASSERT_EQ(0, MergeCurve(t.get(), LineTw(0, 0, 0, 100), 1, 0, 0));
    SHAPE_EDGE* mid = nullptr;
    for (SHAPE_EDGE* e : Edges(t.get())) {
        if (e->curve.anchor1.x == 100 * T)
            mid = e;
    }
    ASSERT_NE(nullptr, mid);
    ASSERT_EQ(0, ShapeSetLineStyle(t.get(), mid, 3));
    int changed = 0;
    for (SHAPE_EDGE* e : Edges(t.get()))
        changed += (e->line & styleIndexMask) == 3;
    EXPECT_EQ(2, changed);
}

TEST_F(PlanarMapTest, LineAndFillStylesOfTheSelectionOrOfEverything)
{
    TestShape s(2, 1);
    Square(s.get(), 0, 0, 100, 100, 1 | styleSelectBit, 1 | styleSelectBit);
    Square(s.get(), 200, 0, 300, 100, 2, 0);
    SHAPE_LINE wide;
    ShapeEmptyLine(&wide);
    wide.thickness = 100;
    wide.fill.color.all = 0xff000005u;
    ASSERT_EQ(0, ShapeLineStyle(s.get(), 1, &wide));
    int wideEdges = 0;
    for (SHAPE_EDGE* e : Edges(s.get()))
        wideEdges += (e->line & styleIndexMask) == 2;
    EXPECT_EQ(4, wideEdges);   // the selected strokes only
    ASSERT_EQ(0, ShapeLineStyle(s.get(), 3, &wide));
    for (SHAPE_EDGE* e : Edges(s.get())) {
        EXPECT_EQ(2, e->line & styleIndexMask);
    }
    SHAPE_LINE read;
    ASSERT_EQ(0, ShapeLineStyle(s.get(), 0, &read));
    EXPECT_EQ(100, read.thickness);

    SHAPE_FILL got;
    EXPECT_TRUE(GetShapeSelectedFill(s.get(), &got, false));
    SHAPE_FILL none{};
    ASSERT_EQ(0, ShapeFillStyle(s.get(), 1, &none));
    EXPECT_EQ(0, FillAt(s.get(), 50, 50));
    EXPECT_EQ(2, FillAt(s.get(), 250, 50));
    EXPECT_FALSE(GetShapeSelectedFill(s.get(), &got, false));
    EXPECT_TRUE(GetShapeSelectedFill(s.get(), &got, true));
    ASSERT_EQ(0, ShapeFillStyle(s.get(), 2, &got));
    EXPECT_EQ(0xff000011u, got.color.all);
}

TEST_F(PlanarMapTest, SelectedStrokeQueryNeedsASelectionUnlessAll)
{
    TestShape s(1, 1);
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 0, 100, 0), 1, 0, 0));
    SHAPE_LINE out;
    ShapeEmptyLine(&out);
    EXPECT_FALSE(GetShapeSelectedStroke(s.get(), &out, false));
    EXPECT_EQ(0, out.thickness);
    EXPECT_TRUE(GetShapeSelectedStroke(s.get(), &out, true));
    EXPECT_EQ(20, out.thickness);
}

// ---------------------------------------------------------------------------
// Clean-up.

TEST_F(PlanarMapTest, MeaninglessEdgesAreRemoved)
{
    TestShape s;
    Square(s.get(), 0, 0, 100, 100, 1);
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 50, 100, 50), 0, 1, 1));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(50, 0, 50, 50), 0, 1, 1 | styleSelectBit));
    ASSERT_EQ(10, s->nEdges);
    ASSERT_EQ(0, ShapeRemoveMeaningless(s.get(), nullptr));
    // The middle line went; the piece whose sides differ in the selection bit stayed.
    EXPECT_EQ(8, s->nEdges);
    // Simplifying gives the face one fill, drops that piece too and joins
    // the straight pieces left at vertices of degree two.
    ShapeSimplify(s.get());
    EXPECT_EQ(4, s->nEdges);
    EXPECT_EQ(1, FillAt(s.get(), 50, 50));
    EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));
}

TEST_F(PlanarMapTest, CleanUpDropsShortDanglesAndSnapsNearEnds)
{
    TestShape s;
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 0, 100, 0), 1, 0, 0));
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(200, 200, 203, 200), 1, 0, 0));   // 3 twips, alone
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(50, 100, 50, 3), 1, 0, 0));       // ends 3 twips short
    ShapeSimplify(s.get());
    EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));
    EXPECT_EQ(nullptr, VertexAt(s.get(), 200 * T, 200 * T));
    SHAPE_VERTEX* joint = VertexAt(s.get(), 50 * T, 0);
    ASSERT_NE(nullptr, joint);
    int ring = 0;
    for (SHAPE_EDGE_HALF* h = joint->halves; h; h = h->next)
        ++ring;
    EXPECT_EQ(3, ring);
}

TEST_F(PlanarMapTest, CleanUpJoinsAlmostStraightSegments)
{
    struct Case {
        SCOORD midY;
        uint16_t flags1, flags2;
        int edges;
    };
    const Case cases[] = {
        {1, 0, 0, 1},                                                  // nearly straight
        {60, 0, 0, 2},                                                 // a corner
        {1, SHAPE_EDGE::edgeStyleBit, SHAPE_EDGE::edgeStyleBit, 2},    // both carry the style bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.midY);
        TestShape s;
        SHAPE_EDGE* e1 = nullptr;
        SHAPE_EDGE* e2 = nullptr;
        CURVE l1 = LineTw(0, 0, 100, c.midY), l2 = LineTw(100, c.midY, 200, 0);
        ASSERT_EQ(0, ShapeEdgeCreate(&l1, &e1));
        ASSERT_EQ(0, ShapeEdgeCreate(&l2, &e2));
        e1->line = e2->line = 1;
        e1->flags = c.flags1;
        e2->flags = c.flags2;
        ASSERT_EQ(0, ShapeMergeEdge(s.get(), e1, 0, 3));
        ASSERT_EQ(0, ShapeMergeEdge(s.get(), e2, 0, 3));
        ShapeSimplify(s.get());
        EXPECT_EQ(c.edges, s->nEdges);
    }
}

TEST_F(PlanarMapTest, JoinFlagsDoNotDependOnTheOrderOfEdges)
{
    // Three square-capped strokes meet at (100, 100); unstroked edges lie
    // before and after them in the tree.
    const CURVE strokes[] = {LineTw(0, 100, 100, 100), LineTw(100, 100, 200, 100), LineTw(100, 100, 100, 0)};
    const CURVE plain[] = {LineTw(300, 300, 400, 300), LineTw(10, 300, 50, 350)};
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        TestShape s(1, 1, 2);
        if (order == 0) {
            for (const CURVE& c : plain) {
                ASSERT_EQ(0, MergeCurve(s.get(), c, 0, 1, 0));
            }
        }
        for (const CURVE& c : strokes) {
            ASSERT_EQ(0, MergeCurve(s.get(), c, 1, 0, 0));
        }
        if (order == 1) {
            for (const CURVE& c : plain) {
                ASSERT_EQ(0, MergeCurve(s.get(), c, 0, 1, 0));
            }
        }
        CheckShapeMultipleJoin(s.get());
        int flagged = 0;
        for (SHAPE_EDGE* e : Edges(s.get())) {
            if (e->line == 0) {
                EXPECT_EQ(0, e->curve.userFlags & 3);
                continue;
            }
            SPOINT centre = {100 * T, 100 * T};
            bool startHere = e->curve.anchor1 == centre;
            EXPECT_EQ(startHere, (e->curve.userFlags & SHAPE_EDGE::joinStart) != 0);
            EXPECT_EQ(!startHere, (e->curve.userFlags & SHAPE_EDGE::joinEnd) != 0);
            ++flagged;
        }
        EXPECT_EQ(3, flagged);
    }
}

TEST_F(PlanarMapTest, BoundsWithStrokesGrowByHalfTheWidth)
{
    TestShape s(1, 2);
    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(0, 0, 100, 0), 2, 0, 0));   // 40 twips wide
    SRECT tight, wide;
    ASSERT_EQ(0, ShapeBounds(s.get(), 0, &tight, &wide));
    EXPECT_EQ(0, tight.xmin);
    EXPECT_EQ(100 * T, tight.xmax);
    EXPECT_EQ(-20 * T, wide.xmin);
    EXPECT_EQ(20 * T, wide.ymax);
    ASSERT_EQ(0, ShapeBounds(s.get(), 1, &tight, &wide));
    EXPECT_TRUE(RectIsEmpty(&tight));
    EXPECT_TRUE(RectIsEmpty(&wide));
}

// ---------------------------------------------------------------------------
// The fast scan against the plain one, and exhausted pools.

TEST_F(PlanarMapTest, RememberedScanGivesTheSameShapeAsThePlainScan)
{
    for (uint32_t seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        std::multiset<EdgeKey> keys[2];
        for (int cache = 0; cache < 2; ++cache) {
            ShapeMergeSetScanCache(cache != 0);
            TestShape s;
            Lcg rng{seed};
            for (int i = 0; i < 40; ++i) {
                CURVE c = LineTw(rng.Next(2000), rng.Next(2000), rng.Next(2000), rng.Next(2000));
                if (i % 3 == 0) {
                    c.isLine = 0;
                    c.control = {rng.Next(2000) * T, rng.Next(2000) * T};
                }
                ASSERT_EQ(0, MergeCurve(s.get(), c, 1, static_cast<uint16_t>(i % 3), 0));
            }
            // Then lines through the existing vertices, which cut edges without being cut.
            std::vector<SPOINT> pts;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &s->qtree, 1, nullptr);
            while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
                pts.push_back(v->pt);
            for (size_t i = 0; i + 1 < pts.size() && i < 20; i += 2) {
                CURVE c;
                CurveSetLine(&pts[i], &pts[i + 1], &c);
                ASSERT_EQ(0, MergeCurve(s.get(), c, 2, 0, 0));
            }
            EXPECT_EQ("", PlanarMapCheck(s.get(), {true, false}));
            keys[cache] = EdgeKeys(s.get());
        }
        std::vector<EdgeKey> onlyPlain, onlyFast;
        std::set_difference(keys[0].begin(), keys[0].end(), keys[1].begin(), keys[1].end(), std::back_inserter(onlyPlain));
        std::set_difference(keys[1].begin(), keys[1].end(), keys[0].begin(), keys[0].end(), std::back_inserter(onlyFast));
        EXPECT_TRUE(onlyPlain.empty() && onlyFast.empty()) << Describe(onlyPlain) << " | " << Describe(onlyFast);
    }
}

// Long lines and curves across a crowded shape: the fast scan gathers its
// candidates from the edge index (which grows finer as the shape grows, and
// follows the edges the clean-up removes) and must cut exactly as the plain
// scan does.
TEST_F(PlanarMapTest, IndexedScanOfLongEdgesGivesTheSameShapeAsThePlainScan)
{
    struct Case {
        uint32_t seed;
        int lines;
        SCOORD size;   // twips
        bool nearlyParallel;
    };
    for (const Case& k : {Case{3, 90, 3000, false}, Case{19, 60, 800, false}, Case{23, 70, 3000, true}}) {
        SCOPED_TRACE(k.seed);
        std::multiset<EdgeKey> keys[2];
        for (int cache = 0; cache < 2; ++cache) {
            ShapeMergeSetScanCache(cache != 0);
            TestShape s;
            Lcg rng{k.seed};
            auto addSome = [&](int count) {
                for (int i = 0; i < count; ++i) {
                    SCOORD y1 = rng.Next(k.size), y2 = k.nearlyParallel ? y1 + rng.Next(9) - 4 : rng.Next(k.size);
                    CURVE c = LineTw(rng.Next(k.size / 4), y1, k.size - rng.Next(k.size / 4), y2);
                    if (i % 5 == 4) {
                        c.isLine = 0;
                        c.control = {rng.Next(k.size) * T, rng.Next(k.size) * T};
                    }
                    ASSERT_EQ(0, MergeCurve(s.get(), c, 1, static_cast<uint16_t>(i % 3), 0));
                }
            };
            addSome(k.lines);
            ShapeSimplify(s.get());
            addSome(k.lines / 3);
            EXPECT_EQ("", PlanarMapCheck(s.get(), {true, false}));
            if (cache != 0) {
                QTREE_INDEX_STATS stats;
                QTreeIndexGetStats(&s->qtree, &stats);
                EXPECT_TRUE(QTreeIndexed(&s->qtree));
                EXPECT_EQ(s->nEdges, stats.items);
            }
            keys[cache] = EdgeKeys(s.get());
        }
        std::vector<EdgeKey> onlyPlain, onlyFast;
        std::set_difference(keys[0].begin(), keys[0].end(), keys[1].begin(), keys[1].end(), std::back_inserter(onlyPlain));
        std::set_difference(keys[1].begin(), keys[1].end(), keys[0].begin(), keys[0].end(), std::back_inserter(onlyFast));
        EXPECT_TRUE(onlyPlain.empty() && onlyFast.empty()) << Describe(onlyPlain) << " | " << Describe(onlyFast);
        EXPECT_GT(keys[1].size(), 500u);
    }
}

// Long lines all passing within a twip of one point, over a shape crowded
// enough to be indexed: their crossings near the point move to a handful of
// grid points, so a line often cuts an existing edge at the end where it
// was cut itself a moment before and goes on scanning from where it stood;
// the pieces of its later cuts look again at the edges it passed before.
// It must cut exactly as the plain scan, which starts over each time. (The
// seeds are some where forgetting the edges passed changes the shape.)
TEST_F(PlanarMapTest, LinesThroughNearlyOnePointGiveTheSameShapeAsThePlainScan)
{
    for (uint32_t seed : {9u, 16u, 50u}) {
        SCOPED_TRACE(seed);
        std::multiset<EdgeKey> keys[2];
        for (int cache = 0; cache < 2; ++cache) {
            ShapeMergeSetScanCache(cache != 0);
            TestShape s;
            Lcg rng{seed};
            for (int i = 0; i < 30; ++i) {
                ASSERT_EQ(0, MergeCurve(s.get(),
                                        LineTw(rng.Next(750), rng.Next(3000), 3000 - rng.Next(750), rng.Next(3000)), 1,
                                        static_cast<uint16_t>(i % 3), 0));
            }
            for (int i = 0; i < 40; ++i) {
                SCOORD a = 300 + rng.Next(1200), b = rng.Next(3000) - 1500;
                SCOORD jx = rng.Next(3) - 1, jy = rng.Next(3) - 1;
                ASSERT_EQ(0, MergeCurve(s.get(), LineTw(1500 - a, 1500 - b, 1500 + a + jx, 1500 + b + jy), 2,
                                        static_cast<uint16_t>(i % 3), 0));
            }
            EXPECT_EQ("", PlanarMapCheck(s.get(), {true, false}));
            EXPECT_EQ(cache != 0, QTreeIndexed(&s->qtree));
            keys[cache] = EdgeKeys(s.get());
        }
        std::vector<EdgeKey> onlyPlain, onlyFast;
        std::set_difference(keys[0].begin(), keys[0].end(), keys[1].begin(), keys[1].end(),
                            std::back_inserter(onlyPlain));
        std::set_difference(keys[1].begin(), keys[1].end(), keys[0].begin(), keys[0].end(),
                            std::back_inserter(onlyFast));
        EXPECT_TRUE(onlyPlain.empty() && onlyFast.empty()) << Describe(onlyPlain) << " | " << Describe(onlyFast);
    }
}

// Hundreds of long lines and bent edges over the whole stage: the pieces of
// an edge cut at every crossing read on in the list gathered for the edge
// only while they stay close to it; a bent edge cut many times drifts from
// its first curve and its pieces must gather anew. Reading on must cut
// exactly as gathering anew for every piece does (which the tests above
// hold to the plain scan; at this size the plain scan takes too long).
TEST_F(PlanarMapTest, EdgesCutHundredsOfTimesCutAlikeWithAndWithoutPieceLists)
{
    std::multiset<EdgeKey> keys[2];
    for (int lists = 0; lists < 2; ++lists) {
        ShapeMergeSetPieceLists(lists != 0);
        TestShape s;
        Lcg rng{2024};
        for (int i = 0; i < 250; ++i) {
            SCOORD x1 = rng.Next(3000), y1 = rng.Next(12000), x2 = 12000 - rng.Next(3000), y2 = rng.Next(12000);
            CURVE c = LineTw(x1, y1, x2, y2);
            if (i % 7 == 3) {
                c.isLine = 0;
                c.control = {rng.Next(12000) * T, rng.Next(12000) * T};
            }
            ASSERT_EQ(0, MergeCurve(s.get(), c, 1, static_cast<uint16_t>(i % 2), 0));
        }
        keys[lists] = EdgeKeys(s.get());
    }
    std::vector<EdgeKey> onlyFresh, onlyLists;
    std::set_difference(keys[0].begin(), keys[0].end(), keys[1].begin(), keys[1].end(), std::back_inserter(onlyFresh));
    std::set_difference(keys[1].begin(), keys[1].end(), keys[0].begin(), keys[0].end(), std::back_inserter(onlyLists));
    EXPECT_TRUE(onlyFresh.empty() && onlyLists.empty())
        << onlyFresh.size() << " only gathering anew, " << onlyLists.size() << " only reading on";
    EXPECT_GT(keys[1].size(), 27000u);
}

// A straight edge gathers the edges near it from the index's cells along
// it, each read once, and leaves out what meets only the corners of the
// boxes along it: the drawing must be the one the boxes give, merged and
// simplified. Long random lines over a wide page (long candidate lists that
// the pieces read on in), crowded into a small square (cells about as wide
// as the gathering's margin, so that the boxes overlap), and nearly
// parallel (pieces that stray from their list and gather again).
TEST_F(PlanarMapTest, EdgesGatheredAlongTheirStripCutAsThoseGatheredThroughBoxes)
{
    struct Case {
        uint32_t seed;
        int lines;
        SCOORD size;   // twips
        bool nearlyParallel;
        size_t leastEdges;
    };
    for (const Case& k : {Case{2024, 250, 12000, false, 27000}, Case{5, 150, 650, false, 8000},
                          Case{41, 120, 4000, true, 1000}}) {
        SCOPED_TRACE(k.seed);
        std::multiset<EdgeKey> merged[2], simplified[2];
        for (int strip = 0; strip < 2; ++strip) {
            ShapeMergeSetStripGather(strip != 0);
            TestShape s;
            Lcg rng{k.seed};
            for (int i = 0; i < k.lines; ++i) {
                SCOORD y1 = rng.Next(k.size), y2 = k.nearlyParallel ? y1 + rng.Next(9) - 4 : rng.Next(k.size);
                CURVE c = LineTw(rng.Next(k.size / 4), y1, k.size - rng.Next(k.size / 4), y2);
                if (i % 7 == 3) {
                    c.isLine = 0;
                    c.control = {rng.Next(k.size) * T, rng.Next(k.size) * T};
                }
                ASSERT_EQ(0, MergeCurve(s.get(), c, 1, static_cast<uint16_t>(i % 2), 0));
            }
            EXPECT_TRUE(QTreeIndexed(&s->qtree));
            merged[strip] = EdgeKeys(s.get());
            ShapeSimplify(s.get());
            if (s->nEdges < 20000) { // the check's time grows fast with the edges
                EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));
            }
            simplified[strip] = EdgeKeys(s.get());
        }
        EXPECT_TRUE(merged[0] == merged[1]) << merged[0].size() << " edges through boxes, " << merged[1].size()
                                            << " along the strip";
        EXPECT_TRUE(simplified[0] == simplified[1]);
        EXPECT_GT(merged[1].size(), k.leastEdges);
    }
}

// A long straight edge gathers its list a section at a time as its scan
// comes to each, along the piece the scan has come to: the drawing must be
// the one the whole strip gathered at once gives, merged and simplified.
// Long random lines left to right and right to left (whose cuts come in
// another order along the edge), steep ones (whose sections hold long
// stretches), nearly parallel ones (pieces near an edge all along it, and
// pieces that stray from where their sections were gathered), lines along
// the page's border (long pieces where the drawing is sparse, which reach
// far back from the sections they lie in), a crowded square, and a few long
// lines close together through a comb of short teeth (cut so many times
// that their pieces stray far from where they started, among long pieces
// of the others).
TEST_F(PlanarMapTest, EdgesGatheredBySectionsCutAsThoseGatheredAlongTheWholeStrip)
{
    enum Kind { leftToRight, rightToLeft, steep, nearlyParallel, alongTheBorder, comb };
    struct Case {
        uint32_t seed;
        int lines;
        SCOORD size;   // twips
        Kind kind;
        size_t leastEdges;
    };
    for (const Case& k : {Case{2024, 220, 12000, leftToRight, 20000}, Case{77, 200, 12000, rightToLeft, 15000},
                          Case{8, 160, 6000, steep, 8000}, Case{41, 140, 4000, nearlyParallel, 1000},
                          Case{13, 220, 12000, alongTheBorder, 13000}, Case{5, 150, 650, leftToRight, 8000},
                          Case{3, 10, 12000, comb, 20000}}) {
        SCOPED_TRACE(k.seed);
        std::multiset<EdgeKey> merged[2], simplified[2];
        uint32_t digests[2] = {0, 0};
        for (int sections = 0; sections < 2; ++sections) {
            ShapeMergeSetSectionGather(sections != 0);
            TestShape s;
            Lcg rng{k.seed};
            if (k.kind == comb) {
                for (SCOORD x = 100; x < k.size - 100; x += 7)
                    ASSERT_EQ(0, MergeCurve(s.get(), LineTw(x, k.size / 2 - 300, x + 2, k.size / 2 + 300), 2, 0, 0));
            }
            for (int i = 0; i < k.lines; ++i) {
                const SCOORD a = rng.Next(k.size / 4), b = k.size - rng.Next(k.size / 4);
                SCOORD y1 = rng.Next(k.size), y2 = rng.Next(k.size);
                if (k.kind == comb) {
                    y1 = k.size / 2 - 8 + rng.Next(17);
                    y2 = k.size / 2 - 8 + rng.Next(17);
                }
                if (k.kind == nearlyParallel)
                    y2 = y1 + rng.Next(9) - 4;
                if (k.kind == alongTheBorder && i % 2 == 0) {
                    y1 = rng.Next(k.size / 40);
                    y2 = rng.Next(k.size / 40);
                }
                CURVE c = k.kind == steep ? LineTw(y1, a, y2, b) : k.kind == rightToLeft ? LineTw(b, y1, a, y2)
                                                                                          : LineTw(a, y1, b, y2);
                if (i % 7 == 3) {
                    c.isLine = 0;
                    c.control = {rng.Next(k.size) * T, rng.Next(k.size) * T};
                }
                ASSERT_EQ(0, MergeCurve(s.get(), c, 1, static_cast<uint16_t>(i % 2), 0));
            }
            EXPECT_TRUE(QTreeIndexed(&s->qtree));
            merged[sections] = EdgeKeys(s.get());
            digests[sections] = mergetest::EdgeDigest(s.get());
            ShapeSimplify(s.get());
            if (s->nEdges < 20000) { // the check's time grows fast with the edges
                EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));
            }
            simplified[sections] = EdgeKeys(s.get());
        }
        EXPECT_EQ(digests[0], digests[1]);
        EXPECT_TRUE(merged[0] == merged[1]) << merged[0].size() << " edges along the whole strip, " << merged[1].size()
                                            << " by sections";
        EXPECT_TRUE(simplified[0] == simplified[1]);
        EXPECT_GT(merged[1].size(), k.leastEdges);
    }
}

// Merges a path given in twips.
int MergePathTw(SHAPE* s, const std::vector<SPOINT>& points, uint16_t line)
{
    PATH path;
    for (const SPOINT& p : points)
        PathAddPoint(&path, &p, 0, 0, static_cast<int>(points.size()));
    return ShapeAddPath(s, &path, line, 0, 0);
}

int MergeZigzag(SHAPE* s, int n, bool leftward, SCOORD step = 4, SCOORD low = -20, SCOORD high = 50)
{
    PATH path;
    mergetest::ZigzagPath(&path, n, leftward, step, low, high);
    return ShapeAddPath(s, &path, 1, 0, 0);
}

// Drawings in which one long edge is cut again and again: a path zigzagging
// across an existing long edge (whose long piece keeps a list of the edges
// near it from one cut to the next), a long edge merged across a zigzag
// (whose pieces read on in its list, the longer piece of a cut reading on
// when the edge runs leftward), straight and bent, rightward and leftward;
// a zigzag across two long edges cut by turns; a zigzag there and back,
// the second across the pieces of the first; a random path close along and
// across a long slanting edge; a zigzag flat along its edge; and a zigzag
// interrupted by hundreds and by thousands of edges far off, after which
// the long piece gathers again. Each must come out as the plain scan makes it, and as
// the fast scan makes it without each of the ways it reads on.
TEST_F(PlanarMapTest, EdgesCutAgainAndAgainCutAsThePlainScanCutsThem)
{
    struct Case {
        const char* name;
        std::function<void(SHAPE*)> draw;
    };
    auto zigzagAcross = [](bool bent, bool leftward) {
        return [=](SHAPE* s) {
            ASSERT_EQ(0, MergeCurve(s, mergetest::ZigzagLongEdge(300, bent, false), 1));
            ASSERT_EQ(0, MergeZigzag(s, 300, leftward));
        };
    };
    auto edgeAcross = [](bool bent, bool leftward) {
        return [=](SHAPE* s) {
            ASSERT_EQ(0, MergeZigzag(s, 300, false));
            ASSERT_EQ(0, MergeCurve(s, mergetest::ZigzagLongEdge(300, bent, leftward), 1));
        };
    };
    const Case cases[] = {
        {"zigzag across a straight edge", zigzagAcross(false, false)},
        {"zigzag leftward across a straight edge", zigzagAcross(false, true)},
        {"zigzag across a bent edge", zigzagAcross(true, false)},
        {"zigzag leftward across a bent edge", zigzagAcross(true, true)},
        {"straight edge across a zigzag", edgeAcross(false, false)},
        {"straight edge leftward across a zigzag", edgeAcross(false, true)},
        {"bent edge across a zigzag", edgeAcross(true, false)},
        {"bent edge leftward across a zigzag", edgeAcross(true, true)},
        {"zigzag across two edges by turns",
         [](SHAPE* s) {
             ASSERT_EQ(0, MergeCurve(s, mergetest::ZigzagLongEdge(300, false, false), 1));
             ASSERT_EQ(0, MergeCurve(s, mergetest::ZigzagLongEdge(300, true, true, 4, 15), 1));
             ASSERT_EQ(0, MergeZigzag(s, 300, false, 4, -20, 70));
         }},
        {"zigzag there and back",
         [](SHAPE* s) {
             ASSERT_EQ(0, MergeCurve(s, mergetest::ZigzagLongEdge(300, false, false), 1));
             ASSERT_EQ(0, MergeZigzag(s, 300, false));
             ASSERT_EQ(0, MergeZigzag(s, 200, true, 5, -7, 41));
         }},
        {"random path along and across a slanting edge",
         [](SHAPE* s) {
             ASSERT_EQ(0, MergeCurve(s, LineTw(-1500, -900, 1500, 1100), 1));
             Lcg rng{71};
             std::vector<SPOINT> points;
             for (int i = 0; i <= 300; ++i) {
                 const SCOORD x = -1450 + 10 * i + rng.Next(7);
                 const SCOORD off = rng.Next(4) == 0 ? rng.Next(3) - 1 : (i % 2 ? 1 : -1) * (2 + rng.Next(40));
                 points.push_back({x, -900 + (x + 1500) * 2 / 3 + off});
             }
             ASSERT_EQ(0, MergePathTw(s, points, 2));
         }},
        {"flat zigzag along a straight edge", [](SHAPE* s) {
             ASSERT_EQ(0, MergeCurve(s, mergetest::ZigzagLongEdge(300, false, false, 4, 3), 1));
             ASSERT_EQ(0, MergeZigzag(s, 300, false, 4, -1, 4));
         }},
        {"zigzag with hundreds and thousands of edges far off between its parts",
         [](SHAPE* s) {
             ASSERT_EQ(0, MergeCurve(s, mergetest::ZigzagLongEdge(200, false, false), 1));
             PATH path;
             mergetest::ZigzagPath(&path, 200, false);
             auto part = [&](int from, int to) {
                 std::vector<SPOINT> points;
                 for (int i = from; i <= to; ++i)
                     points.push_back(path.points[i].pt);
                 ASSERT_EQ(0, MergePathTw(s, points, 1));
             };
             int far = 0;
             auto farOff = [&](int count) {
                 for (int i = 0; i < count; ++i, ++far) {
                     ASSERT_EQ(0, mergetest::MergeLineTw(s, 3 * (far % 100), 3000 + 3 * (far / 100),
                                                         3 * (far % 100) + 2, 3001 + 3 * (far / 100), 1, 0, 0));
                 }
             };
             // Cut again and again, then again after more edges than the
             // index tells of; then once more, and again long after.
             part(0, 60);
             farOff(5000);
             part(60, 61);
             farOff(400);
             part(61, 200);
         }},
    };
    enum Way { plain, fast, withoutKeptLists, withoutLongerReadingOn, withoutBentPieceLists, ways };
    const char* const wayNames[] = {"plain scan", "fast scan", "without kept lists", "without the longer piece reading on",
                                    "without bent pieces reading on"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::multiset<EdgeKey> keys[ways];
        uint32_t digests[ways] = {};
        for (int way = 0; way < ways; ++way) {
            SCOPED_TRACE(wayNames[way]);
            ShapeMergeSetScanCache(way != plain);
            ShapeMergeSetKeptLists(way != withoutKeptLists);
            ShapeMergeSetLongerPieceReadsOn(way != withoutLongerReadingOn);
            ShapeMergeSetBentPieceLists(way != withoutBentPieceLists);
            TestShape s;
            k.draw(s.get());
            EXPECT_TRUE(QTreeIndexed(&s->qtree) || way == plain);
            keys[way] = EdgeKeys(s.get());
            digests[way] = mergetest::EdgeDigest(s.get());
            if (way == fast) {
                EXPECT_EQ("", PlanarMapCheck(s.get(), {true, false}));
            }
        }
        for (int way = fast; way < ways; ++way) {
            std::vector<EdgeKey> onlyPlain, onlyThis;
            std::set_difference(keys[plain].begin(), keys[plain].end(), keys[way].begin(), keys[way].end(),
                                std::back_inserter(onlyPlain));
            std::set_difference(keys[way].begin(), keys[way].end(), keys[plain].begin(), keys[plain].end(),
                                std::back_inserter(onlyThis));
            EXPECT_TRUE(onlyPlain.empty() && onlyThis.empty())
                << wayNames[way] << ": " << Describe(onlyPlain) << " | " << Describe(onlyThis);
            EXPECT_EQ(digests[plain], digests[way]) << wayNames[way];
        }
        EXPECT_GT(keys[plain].size(), 600u);
    }
}

// The edge index's work for each cut of a long edge, straight or bent,
// rightward or leftward, whether a path zigzags across it or it is merged
// across a zigzag: the cells looked up and written do not grow with the
// number of cuts (the zigzag as dense, its long edge four times as long).
// Each cut cost as much as the part of the edge still to be cut once: its
// long piece was gathered for and registered again all along (and a bent
// edge's pieces, or a leftward edge's, gathered along all the rest).
TEST_F(PlanarMapTest, TheIndexWorksAsMuchForEachCutOfALongEdgeHoweverManyCutsItHas)
{
    struct Case {
        const char* name;
        bool zigzagLast;   // the zigzag merged across the edge, or the edge across it
        bool bent;
        bool leftward;
    };
    const Case cases[] = {
        {"zigzag across a straight edge", true, false, false},
        {"zigzag leftward across a straight edge", true, false, true},
        {"zigzag across a bent edge", true, true, false},
        {"zigzag leftward across a bent edge", true, true, true},
        {"straight edge across a zigzag", false, false, false},
        {"straight edge leftward across a zigzag", false, false, true},
        {"bent edge across a zigzag", false, true, false},
        {"bent edge leftward across a zigzag", false, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        double perCut[2] = {};
        const int cuts[2] = {400, 1600};
        for (int i = 0; i < 2; ++i) {
            const int n = cuts[i];
            TestShape s;
            if (k.zigzagLast)
                ASSERT_EQ(0, MergeCurve(s.get(), mergetest::ZigzagLongEdge(n, k.bent, false), 1));
            else
                ASSERT_EQ(0, MergeZigzag(s.get(), n, false));
            QTREE_INDEX_STATS before;
            QTreeIndexGetStats(&s->qtree, &before);
            if (k.zigzagLast)
                ASSERT_EQ(0, MergeZigzag(s.get(), n, k.leftward));
            else
                ASSERT_EQ(0, MergeCurve(s.get(), mergetest::ZigzagLongEdge(n, k.bent, k.leftward), 1));
            QTREE_INDEX_STATS after;
            QTreeIndexGetStats(&s->qtree, &after);
            ASSERT_EQ(3 * n + 1, s->nEdges);
            perCut[i] = static_cast<double>(after.cellsRead - before.cellsRead + after.cellsWritten -
                                            before.cellsWritten) /
                        n;
        }
        EXPECT_LT(perCut[1], 1.5 * perCut[0] + 10) << perCut[0] << " cells a cut of " << cuts[0] << ", "
                                                  << perCut[1] << " of " << cuts[1];
    }
}

TEST_F(PlanarMapTest, ExhaustedPoolsLeaveAValidShapeAndLeakNothing)
{
    for (long failAfter = 0; failAfter < 40; ++failAfter) {
        SCOPED_TRACE(failAfter);
        long edgesBefore = ShapeEdgePool().InUse();
        long verticesBefore = ShapeVertexPool().InUse();
        {
            TestShape s;
            Square(s.get(), 0, 0, 100, 100, 1, 1);
            int result = 0;
            {
                ScopedMemoryFailure fail(failAfter);
                for (int i = 0; i < 6 && result == 0; ++i)
                    result = MergeCurve(s.get(), LineTw(-20 + 7 * i, -10, 50 + 20 * i, 130), 1, 2, 0);
                if (result == 0)
                    ShapeSimplify(s.get());
            }
            EXPECT_TRUE(result == 0 || result == memFullErr);
            EXPECT_EQ("", PlanarMapCheck(s.get(), {true, false}));
            ShapeSimplify(s.get());
            EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));
        }
        EXPECT_EQ(edgesBefore, ShapeEdgePool().InUse());
        EXPECT_EQ(verticesBefore, ShapeVertexPool().InUse());
    }
}

// A drawing built on the items a freed drawing left behind is the drawing
// built on fresh ones, whether an emptied pool hands its items out in memory
// order again or last-in first-out: random long lines, plain and with fills,
// merged and simplified, then compared by their edges in the tree's order and
// their contour trees.
TEST_F(PlanarMapTest, ADrawingOnReorderedPoolItemsIsTheDrawingOnReusedOnes)
{
    struct Case {
        uint32_t seed;
        int lines;
        bool filled;
    };
    const Case cases[] = {{1, 12, false}, {7, 40, false}, {2024, 90, false}, {3, 30, true}, {99, 70, true}};
    auto build = [](const Case& k, uint32_t* edges, uint32_t* contours) {
        TestShape s;
        Lcg rng{k.seed};
        for (int i = 0; i < k.lines; ++i) {
            SCOORD x1 = rng.Next(3000), y1 = rng.Next(12000);
            SCOORD x2 = 12000 - rng.Next(3000), y2 = rng.Next(12000);
            const auto f0 = k.filled ? static_cast<uint16_t>(rng.Next(4)) : uint16_t{0};
            const auto f1 = k.filled ? static_cast<uint16_t>(rng.Next(4)) : uint16_t{0};
            ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), x1, y1, x2, y2, 1, f0, f1));
        }
        ShapeSimplify(s.get());
        EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));
        *edges = mergetest::EdgeDigest(s.get());
        uint64_t h = 1469598103934665603ull;
        SHAPE_CONTOUR_ITER it;
        ShapeContourIterInit(&it, s.get());
        while (SHAPE_CONTOUR* c = ShapeContourIterNext(&it)) {
            for (int64_t v : {static_cast<int64_t>(it.stack.size()), int64_t{c->nHalves}, int64_t{c->bounds.xmin},
                              int64_t{c->bounds.xmax}, int64_t{c->bounds.ymin}, int64_t{c->bounds.ymax},
                              int64_t{c->fill}, int64_t{c->flags}}) {
                h ^= static_cast<uint64_t>(v);
                h *= 1099511628211ull;
            }
        }
        *contours = static_cast<uint32_t>(h ^ (h >> 32));
    };
    const bool poolsEmpty = ShapeEdgePool().InUse() == 0 && ShapeVertexPool().InUse() == 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << k.seed << ", " << k.lines << " lines");
        uint32_t edges[3], contours[3];
        // Fresh or reordered items, then items reused last-in first-out
        // after a free in the tree's order, then the same put back in order.
        build(k, &edges[0], &contours[0]);
        ChunkAlloc::SetReorderWhenEmpty(false);
        build(k, &edges[1], &contours[1]);
        build(k, &edges[1], &contours[1]);
        ChunkAlloc::SetReorderWhenEmpty(true);
        build(k, &edges[2], &contours[2]);
        build(k, &edges[2], &contours[2]);
        EXPECT_EQ(edges[0], edges[1]);
        EXPECT_EQ(edges[0], edges[2]);
        EXPECT_EQ(contours[0], contours[1]);
        EXPECT_EQ(contours[0], contours[2]);
    }
    // Without other drawings alive the pools empty between builds, so both
    // ways of reuse were taken.
    EXPECT_TRUE(poolsEmpty);
}

// A drawing whose records lie in large regions is the drawing whose records
// lie in the pools' small chunks: every free item of the edge and vertex
// pools is held aside first (and more, until each holds a large block's
// worth), so that each drawing is built on chunks made for it, large ones
// or small ones as switched.
TEST_F(PlanarMapTest, ADrawingInLargeRegionsIsTheDrawingInSmallChunks)
{
    struct Case {
        uint32_t seed;
        int lines;
        bool filled;
    };
    const Case cases[] = {{1, 12, false}, {2024, 90, false}, {3, 30, true}, {99, 70, true}};
    auto build = [](const Case& k, bool large, uint32_t* edges, uint32_t* simplified) {
        MemorySetLargePages(large);
        ChunkAlloc* const pools[2] = {&ShapeEdgePool(), &ShapeVertexPool()};
        std::vector<void*> aside[2];
        for (int p = 0; p < 2; ++p) {
            ChunkAlloc& pool = *pools[p];
            while (pool.InUse() < pool.Capacity() ||
                   static_cast<size_t>(pool.Capacity()) * pool.ItemSize() < memoryLargeBlock)
                aside[p].push_back(pool.Alloc());
        }
        const long largeBefore = ShapeEdgePool().LargeChunks();
        {
            TestShape s;
            Lcg rng{k.seed};
            for (int i = 0; i < k.lines; ++i) {
                SCOORD x1 = rng.Next(3000), y1 = rng.Next(12000);
                SCOORD x2 = 12000 - rng.Next(3000), y2 = rng.Next(12000);
                const auto f0 = k.filled ? static_cast<uint16_t>(rng.Next(4)) : uint16_t{0};
                const auto f1 = k.filled ? static_cast<uint16_t>(rng.Next(4)) : uint16_t{0};
                ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), x1, y1, x2, y2, 1, f0, f1));
            }
            *edges = mergetest::EdgeDigest(s.get());
            ShapeSimplify(s.get());
            EXPECT_EQ("", PlanarMapCheck(s.get(), {true, true}));
            *simplified = mergetest::EdgeDigest(s.get());
        }
        EXPECT_EQ(large, ShapeEdgePool().LargeChunks() > largeBefore);
        for (int p = 0; p < 2; ++p) {
            for (void* item : aside[p])
                pools[p]->Free(item);
        }
        MemorySetLargePages(true);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << k.seed << ", " << k.lines << " lines");
        uint32_t edges[2], simplified[2];
        build(k, false, &edges[0], &simplified[0]);
        build(k, true, &edges[1], &simplified[1]);
        EXPECT_EQ(edges[0], edges[1]);
        EXPECT_EQ(simplified[0], simplified[1]);
    }
}

} // namespace planar_map_tests
