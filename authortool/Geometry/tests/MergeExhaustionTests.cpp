// Inserting an edge that crosses many others while memory runs out at every
// possible moment: the edges the shape held keep their whole geometry, the
// map stays planar, only the inserted edge is lost, and inserting it again
// gives the shape an unlimited run gives.
#include "Geometry/Memory.h"
#include "Geometry/QTree.h"
#include "Geometry/QTreeIndex.h"
#include "Geometry/ShapeMerge.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// A named namespace: batched (unity) builds put this file beside others
// whose helpers have the same names.
namespace mergeexhaustion {

using mergetest::LineTw;
using mergetest::MergeCurve;

using EdgeKey = std::tuple<SCOORD, SCOORD, SCOORD, SCOORD, SCOORD, SCOORD, uint16_t, uint16_t, uint16_t>;

std::vector<SHAPE_EDGE*> Edges(SHAPE* s)
{
    std::vector<SHAPE_EDGE*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e);
    return out;
}

std::multiset<EdgeKey> Keys(SHAPE* s)
{
    std::multiset<EdgeKey> keys;
    for (SHAPE_EDGE* e : Edges(s)) {
        CURVE c = e->curve;
        uint16_t f0 = e->half[0].fill, f1 = e->half[1].fill;
        if (std::tie(c.anchor2.x, c.anchor2.y) < std::tie(c.anchor1.x, c.anchor1.y)) {
            std::swap(c.anchor1, c.anchor2);
            std::swap(f0, f1);
        }
        keys.insert({c.anchor1.x, c.anchor1.y, c.control.x, c.control.y, c.anchor2.x, c.anchor2.y, e->line, f0, f1});
    }
    return keys;
}

// Whether the edges lying along segment a-b (anchors within `tol` of it)
// cover it from end to end: pieces of a cut edge end on the grid near it.
bool Covered(SHAPE* s, const SPOINT& a, const SPOINT& b, double tol)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    auto param = [&](const SPOINT& p, double* t) {
        double u = ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2;
        double qx = a.x + u * dx - p.x, qy = a.y + u * dy - p.y;
        *t = u;
        return std::sqrt(qx * qx + qy * qy) <= tol;
    };
    std::vector<std::pair<double, double>> spans;
    for (SHAPE_EDGE* e : Edges(s)) {
        double t1, t2;
        if (e->curve.isLine && param(e->curve.anchor1, &t1) && param(e->curve.anchor2, &t2))
            spans.push_back({std::min(t1, t2), std::max(t1, t2)});
    }
    std::sort(spans.begin(), spans.end());
    const double slack = tol / std::sqrt(len2);
    double reached = 0;
    for (const auto& [lo, hi] : spans) {
        if (lo > reached + slack)
            break;
        reached = std::max(reached, hi);
    }
    return reached >= 1 - slack;
}

struct Segment {
    SCOORD x1, y1, x2, y2;
};

// The drawing: `rows` horizontal lines and a few slanted ones with fills and
// lines, and the long edge that crosses them all.
struct Drawing {
    std::vector<Segment> lines;
    Segment crossing;
};

Drawing MakeDrawing(int rows)
{
    Drawing d;
    for (int i = 0; i < rows; ++i)
        d.lines.push_back({0, 40 * i + 13 * (i % 3), 3000, 40 * i + 20});
    d.lines.push_back({100, 0, 700, 40 * rows});
    d.lines.push_back({2900, 10, 2300, 40 * rows - 30});
    d.crossing = {-50, -30, 3050, 40 * rows + 10};
    return d;
}

struct Shape {
    SHAPE s;
    Shape(const Drawing& d)
    {
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, 3, 0xff000010u);
        mergetest::AddPlainLine(&s, 20);
        mergetest::AddPlainLine(&s, 40);
        for (size_t i = 0; i < d.lines.size(); ++i) {
            const Segment& g = d.lines[i];
            EXPECT_EQ(0, MergeCurve(&s, LineTw(g.x1, g.y1, g.x2, g.y2), static_cast<uint16_t>(1 + i % 2),
                                    static_cast<uint16_t>(i % 3), static_cast<uint16_t>((i + 1) % 3)));
        }
    }
    ~Shape() { ShapeFree(&s); }
    int Cross(const Drawing& d) { return MergeCurve(&s, LineTw(d.crossing.x1, d.crossing.y1, d.crossing.x2, d.crossing.y2), 2, 2, 1); }
};

// One way of running short: set for the `k`-th step, and lifted.
struct Fault {
    const char* name;
    bool mayFail;
    std::function<void(long k)> set;
    std::function<void()> lift;
};

std::vector<Fault> Faults()
{
    auto capped = [](const char* name, bool mayFail, ChunkAlloc& (*pool)()) {
        return Fault{name, mayFail, [pool](long k) { pool().SetLimit(pool().InUse() + k); }, [pool] { pool().SetLimit(-1); }};
    };
    return {
        Fault{"every allocation", true, [](long k) { MemoryFailAfter(k); }, [] { MemoryFailAfter(-1); }},
        capped("edges", true, &ShapeEdgePool),
        capped("vertices", true, &ShapeVertexPool),
        capped("tree nodes", false, &QTreeNodePool),
        capped("undo records", false, &ShapeUndoChunkPool),
    };
}

class MergeExhaustionTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override
    {
        for (const Fault& f : Faults())
            f.lift();
    }
};

// The smallest case: one line, no vertex to spare, a crossing line.
TEST_F(MergeExhaustionTest, CrossingLineWithNoVertexToSpareLeavesTheLineWhole)
{
    SHAPE s;
    ShapeInit(&s, nullptr);
    ASSERT_EQ(0, MergeCurve(&s, LineTw(0, 50, 100, 50), 0));
    std::multiset<EdgeKey> before = Keys(&s);
    ShapeVertexPool().SetLimit(ShapeVertexPool().InUse());
    EXPECT_EQ(memFullErr, MergeCurve(&s, LineTw(50, 0, 50, 100), 0));
    ShapeVertexPool().SetLimit(-1);
    EXPECT_EQ(before, Keys(&s));
    EXPECT_EQ("", PlanarMapCheck(&s, {true, true}));
    ASSERT_EQ(0, MergeCurve(&s, LineTw(50, 0, 50, 100), 0));
    EXPECT_EQ(4, s.nEdges);
    ShapeFree(&s);
}

// Rows of lines (a few, and enough for the edge index) crossed by one long
// edge, with each fault at each step until the insertion goes through; an
// undo record is open so that saving edges for undo runs short too.
TEST_P(MergeExhaustionTest, EveryEarlierEdgeSurvivesAFailureAnywhereInTheCut)
{
    const Drawing d = MakeDrawing(GetParam());
    std::multiset<EdgeKey> unlimited;
    {
        Shape ref(d);
        ASSERT_EQ(0, ref.Cross(d));
        ASSERT_EQ("", PlanarMapCheck(&ref.s, {true, false}));
        unlimited = Keys(&ref.s);
    }
    const long edgesInUse = ShapeEdgePool().InUse(), verticesInUse = ShapeVertexPool().InUse();
    for (const Fault& fault : Faults()) {
        SCOPED_TRACE(fault.name);
        int failures = 0;
        bool through = false;
        for (long k = 0; k < 5000 && !through; ++k) {
            SCOPED_TRACE(k);
            Shape sh(d);
            SHAPE_UNDO undo;
            ShapeUndoInit(&undo, &sh.s);
            fault.set(k);
            int err = sh.Cross(d);
            fault.lift();
            ASSERT_TRUE(err == 0 || err == memFullErr) << err;
            ASSERT_EQ("", PlanarMapCheck(&sh.s, {true, false}));
            for (const Segment& g : d.lines) {
                ASSERT_TRUE(Covered(&sh.s, mergetest::PointTw(g.x1, g.y1), mergetest::PointTw(g.x2, g.y2), 2 * shapeGrid))
                    << g.x1 << "," << g.y1 << " - " << g.x2 << "," << g.y2;
            }
            if (err == 0) {
                through = true;
            } else {
                ++failures;
                ASSERT_EQ(0, sh.Cross(d));
            }
            ASSERT_EQ(unlimited, Keys(&sh.s));
            ShapeUndoFree(&undo);
            sh.s.undo = nullptr;
        }
        EXPECT_TRUE(through);
        // A tree short of nodes keeps items in the node that failed to split,
        // and the undo pool falls back on the heap: neither fails an edit.
        if (fault.mayFail) {
            EXPECT_GT(failures, 0);
        }
        EXPECT_EQ(edgesInUse, ShapeEdgePool().InUse());
        EXPECT_EQ(verticesInUse, ShapeVertexPool().InUse());
    }
}

// A path zigzagging across a long edge in a shape large enough for the
// edge index: the long edge's piece keeps the list of the edges near it and
// lies among the index's wide items from one cut to the next. Memory runs
// short at each step of each of the last cuts in turn (the edge that failed
// goes in again at once): the map stays planar and the drawing comes out as
// an unlimited run makes it.
TEST_F(MergeExhaustionTest, AnEdgeCutAgainAndAgainSurvivesAFailureAnywhereInItsLaterCuts)
{
    constexpr int cuts = 90, before = 70;
    PATH path;
    mergetest::ZigzagPath(&path, cuts, false);
    // Reaching far beyond the zigzag, so that its piece stays long.
    const CURVE longEdge = LineTw(-200, 0, 4000, 30);
    auto zigzagEdge = [&](int i) {
        SPOINT a = path.points[i].pt, b = path.points[i + 1].pt;
        return LineTw(a.x, a.y, b.x, b.y);
    };
    auto draw = [&](SHAPE* s, int upTo) {
        ShapeInit(s, nullptr);
        mergetest::AddSolidFills(s, 3, 0xff000010u);
        mergetest::AddPlainLine(s, 20);
        ASSERT_EQ(0, MergeCurve(s, longEdge, 1, 1, 2));
        for (int i = 0; i < upTo; ++i)
            ASSERT_EQ(0, MergeCurve(s, zigzagEdge(i), 1, 0, 1));
    };
    std::multiset<EdgeKey> unlimited;
    {
        SHAPE s;
        draw(&s, cuts);
        ASSERT_TRUE(QTreeIndexed(&s.qtree));
        unlimited = Keys(&s);
        ShapeFree(&s);
    }
    const long edgesInUse = ShapeEdgePool().InUse(), verticesInUse = ShapeVertexPool().InUse();
    for (const Fault& fault : Faults()) {
        if (!fault.mayFail)
            continue;
        SCOPED_TRACE(fault.name);
        int failures = 0;
        for (long k = 0; k < 120; k += 3) {
            SCOPED_TRACE(k);
            SHAPE s;
            draw(&s, before);
            for (int i = before; i < cuts; ++i) {
                fault.set(k);
                const int err = MergeCurve(&s, zigzagEdge(i), 1, 0, 1);
                fault.lift();
                ASSERT_TRUE(err == 0 || err == memFullErr) << err;
                ASSERT_EQ("", PlanarMapCheck(&s, {true, false}));
                if (err != 0) {
                    ++failures;
                    ASSERT_EQ(0, MergeCurve(&s, zigzagEdge(i), 1, 0, 1));
                }
            }
            EXPECT_EQ(unlimited, Keys(&s));
            ShapeFree(&s);
        }
        EXPECT_GT(failures, 0);
        EXPECT_EQ(edgesInUse, ShapeEdgePool().InUse());
        EXPECT_EQ(verticesInUse, ShapeVertexPool().InUse());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MergeExhaustionTest, ::testing::Values(6, 60));

} // namespace mergeexhaustion
