// The join points of stroke ends looked up through the edge index against
// the plain walk of the quad-tree nodes.
#include "Geometry/ShapeCleanUp.h"
#include "Geometry/QTreeIndex.h"
#include "Geometry/ShapeMerge.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace shape_join_index_tests {

using mergetest::LineTw;
using mergetest::MergeCurve;
using mergetest::PointTw;

struct TestShape {
    SHAPE s;
    TestShape() { ShapeInit(&s, nullptr); }
    ~TestShape() { ShapeFree(&s); }
    SHAPE* get() { return &s; }
};

// A lattice of crossing strokes with square caps (every crossing a join
// point of four ends), some long strokes across it and a few loose ones.
void Lattice(SHAPE* s)
{
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = 20;
    l.capType = 2;
    l.fill.color.all = 0xff000000u;
    const uint16_t square = ShapeFindLine(s, &l);
    l.capType = 1;
    l.thickness = 40;
    const uint16_t round = ShapeFindLine(s, &l);
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(0, MergeCurve(s, LineTw(0, 200 * i, 3200, 200 * i), square));
        // Verticals 0, 3, 6, 9, 12 and 15 are round and the other ten square, so both cap types
        // meet the square horizontals. Running from -100 to 3100 takes each vertical across all 16
        // horizontals.
        ASSERT_EQ(0, MergeCurve(s, LineTw(200 * i + 100, -100, 200 * i + 100, 3100), i % 3 ? square : round));
    }
    ASSERT_EQ(0, MergeCurve(s, LineTw(-50, -50, 3300, 3250), square));
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(0, MergeCurve(s, LineTw(4000 + 100 * i, 0, 4000 + 100 * i, 500), square));
    ShapeSimplify(s);
}

using EdgeKey = std::tuple<SCOORD, SCOORD, SCOORD, SCOORD, int>;

// The keys stay in the iterator's order and are not sorted, so comparing two lists also compares
// the order of the edges in the two trees.
std::vector<EdgeKey> JoinFlags(SHAPE* s)
{
    std::vector<EdgeKey> keys;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        keys.emplace_back(e->curve.anchor1.x, e->curve.anchor1.y, e->curve.anchor2.x, e->curve.anchor2.y,
                          e->curve.userFlags & (SHAPE_EDGE::joinStart | SHAPE_EDGE::joinEnd));
    return keys;
}

// Writes the tree from the root down with -1 for a missing child, so equal lists mean the same
// tree structure as well as the same edge count in each node.
void NodeCounts(const QTREE_NODE* n, std::vector<int>* out)
{
    out->push_back(n ? n->edgeCount : -1);
    if (n)
        for (const QTREE_NODE* c : n->child)
            NodeCounts(c, out);
}

// The setting belongs to no single shape. The destructor turns the index on instead of restoring
// the earlier state, so a switch nested inside an off switch would end the outer one's effect
// early.
struct IndexSwitch {
    explicit IndexSwitch(bool on) { ShapeJoinPointSetIndex(on); }
    ~IndexSwitch() { ShapeJoinPointSetIndex(true); }
};

TEST(ShapeJoinPoints, IndexedLookupAgreesWithTheWalk)
{
    TestShape indexed, walked;
    {
        // The switch has to span the whole build, since ShapeSimplify at the end of Lattice is
        // where the join flags are set.
        IndexSwitch on(true);
        Lattice(indexed.get());
    }
    {
        IndexSwitch off(false);
        Lattice(walked.get());
    }
    ASSERT_TRUE(QTreeIndexed(&indexed.s.qtree));
    EXPECT_EQ(JoinFlags(indexed.get()), JoinFlags(walked.get()));
    std::vector<int> a, b;
    NodeCounts(indexed.s.qtree.root, &a);
    NodeCounts(walked.s.qtree.root, &b);
    EXPECT_EQ(a, b);

    // Single questions, each asked both ways of both shapes.
    const SPOINT points[] = {PointTw(100, 0), PointTw(300, 200), PointTw(0, 0), PointTw(3200, 0),
                             PointTw(4000, 0), PointTw(1700, 1700), PointTw(-50, -50)};
    for (const SPOINT& p : points) {
        SCOPED_TRACE(p.x);
        bool answers[2];
        for (int i = 0; i < 2; ++i) {
            IndexSwitch sw(i == 0);
            answers[i] = IsMultipleJoinPoint(i == 0 ? indexed.get() : walked.get(), &p);
        }
        EXPECT_EQ(answers[0], answers[1]);
    }
    // The switches of the loop are gone by now, so these two questions use the index. (300, 200)
    // is a crossing of square-capped strokes, (4000, 0) the free end of a loose one.
    EXPECT_TRUE(IsMultipleJoinPoint(indexed.get(), &points[1]));
    EXPECT_FALSE(IsMultipleJoinPoint(indexed.get(), &points[4]));
    a.clear();
    b.clear();
    // Compared once more because asking about a point must not make the trees differ.
    NodeCounts(indexed.s.qtree.root, &a);
    NodeCounts(walked.s.qtree.root, &b);
    EXPECT_EQ(a, b);

    // Some ends carry the flag: the crossings of square-capped strokes.
    int flagged = 0;
    for (const EdgeKey& k : JoinFlags(indexed.get()))
        flagged += std::get<4>(k) ? 1 : 0;
    EXPECT_GT(flagged, 100);
}

} // namespace shape_join_index_tests
