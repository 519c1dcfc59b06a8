#include "Geometry/ShapeVertexMap.h"

#include "Geometry/Curve.h"
#include "Geometry/FMatrix.h"
#include "Geometry/Memory.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace shape_vertex_map_tests {

using mergetest::Lcg;
using mergetest::LineTw;
using mergetest::MergeCurve;

constexpr SCOORD T = mergetest::kTwip;

// Restores the default of the switch whatever a test does.
class ShapeVertexMapTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ShapeVertexMapSetEnabled(true);
        MemoryFailAfter(-1);
    }
};

void InitShape(SHAPE* s)
{
    ShapeInit(s, nullptr);
    mergetest::AddSolidFills(s, 3, 0xff000010u);
    mergetest::AddPlainLine(s, 20);
}

// Long lines (every fifth a curve) from the left quarter to the right one.
void RandomLongLines(SHAPE* s, Lcg& rng, int n, SCOORD size)
{
    for (int i = 0; i < n; ++i) {
        CURVE c = LineTw(rng.Next(size / 4), rng.Next(size), size - rng.Next(size / 4), rng.Next(size));
        if (i % 5 == 4) {
            c.isLine = 0;
            c.control = {rng.Next(size) * T, rng.Next(size) * T};
        }
        MergeCurve(s, c, 1, static_cast<uint16_t>(i % 3), 0);
    }
}

std::string PointText(const SPOINT& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Everything the vertex search can influence, in the orders the walks see:
// edges in tree order with curve, styles and flags; vertices in tree order
// with their rings (as edge numbers and halves); the contour tree.
std::string Fingerprint(SHAPE* s)
{
    std::map<const SHAPE_EDGE*, int> number;
    std::string out = "edges " + std::to_string(s->nEdges) + " nodes " + std::to_string(s->qtree.nodeCount) + "\n";
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        int n = static_cast<int>(number.size());
        number[e] = n;
        out += "E" + std::to_string(n) + " " + PointText(e->curve.anchor1) + " " + PointText(e->curve.control) + " " +
               PointText(e->curve.anchor2) + (e->curve.isLine ? " l" : " c") + " line " + std::to_string(e->line) +
               " fills " + std::to_string(e->half[0].fill) + "/" + std::to_string(e->half[1].fill) + " flags " +
               std::to_string(e->flags) + " join " + std::to_string(e->curve.userFlags) + "\n";
    }
    auto halfText = [&number](SHAPE_EDGE_HALF* h) {
        auto it = number.find(HalfEdge(h));
        return (it == number.end() ? std::string("?") : std::to_string(it->second)) +
               ((h->flags & SHAPE_EDGE_HALF::halfOne) ? "b" : "a");
    };
    QTreeIterInit(&iter, &s->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        out += "V " + PointText(v->pt) + " flags " + std::to_string(v->flags) + " ring";
        for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next)
            out += " " + halfText(h);
        out += "\n";
    }
    SHAPE_CONTOUR_ITER citer;
    ShapeContourIterInit(&citer, s);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&citer)) {
        out += "C fill " + std::to_string(c->fill) + " flags " + std::to_string(c->flags) + " halves " +
               std::to_string(c->nHalves) + " first " + (c->firstHalf ? halfText(c->firstHalf) : "-") +
               (citer.parent ? " child" : "") + "\n";
    }
    return out;
}

// Runs `script` once on the plain node scan and once with the lookup;
// the script records a fingerprint after each step. With the lookup every
// step must also leave it in step with the tree.
void ExpectSameAsPlainScan(const std::function<void(SHAPE*, std::vector<std::string>&)>& script)
{
    std::vector<std::string> prints[2];
    for (int on = 0; on < 2; ++on) {
        ShapeVertexMapSetEnabled(on != 0);
        SHAPE s;
        InitShape(&s);
        script(&s, prints[on]);
        ShapeFree(&s);
    }
    ShapeVertexMapSetEnabled(true);
    ASSERT_EQ(prints[0].size(), prints[1].size());
    for (size_t i = 0; i < prints[0].size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(prints[0][i], prints[1][i]);
    }
}

// Fingerprint of the step, and with the lookup on its agreement with a walk
// over every vertex.
void Step(SHAPE* s, std::vector<std::string>& prints)
{
    std::string why;
    EXPECT_TRUE(ShapeVertexMapCheck(s, &why)) << why;
    prints.push_back(Fingerprint(s));
}

void EndEdit(SHAPE* s)
{
    SRECT r;
    ShapeCalcUpdate(s, &r);
}

TEST_F(ShapeVertexMapTest, LookupFindsWhatTheNodeScanFinds)
{
    SHAPE s;
    InitShape(&s);
    MergeCurve(&s, LineTw(0, 100, 200, 100), 1, 0, 0);
    MergeCurve(&s, LineTw(100, 0, 100, 200), 1, 0, 0);
    EXPECT_TRUE(ShapeVertexMapInUse(&s));
    EXPECT_EQ(4, s.nEdges);
    std::string why;
    EXPECT_TRUE(ShapeVertexMapCheck(&s, &why)) << why;
    // The crossing holds the four halves of the cut lines.
    int atCentre = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s.qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        if (v->pt == SPOINT{100 * T, 100 * T}) {
            for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next)
                ++atCentre;
        }
    }
    EXPECT_EQ(4, atCentre);
    ShapeFree(&s);
    EXPECT_FALSE(ShapeVertexMapInUse(&s));
}

TEST_F(ShapeVertexMapTest, LongLinesThroughMergeSimplifyUndoAndCleanUpMatchThePlainScan)
{
    for (uint32_t seed : {5u, 77u}) {
        SCOPED_TRACE(seed);
        ExpectSameAsPlainScan([seed](SHAPE* s, std::vector<std::string>& prints) {
            Lcg rng{seed};
            RandomLongLines(s, rng, 60, 3000);
            Step(s, prints);
            EXPECT_TRUE(!ShapeVertexMapEnabled() || ShapeVertexMapInUse(s));
            EXPECT_EQ("", PlanarMapCheck(s, {true, false}));
            ShapeSimplify(s);
            EndEdit(s);
            Step(s, prints);

            // An edit with more lines and freed edges, then undone.
            SHAPE_UNDO undo = {};
            ShapeUndoInit(&undo, s);
            RandomLongLines(s, rng, 12, 3000);
            std::vector<SHAPE_EDGE*> some;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &s->qtree, 0, nullptr);
            int k = 0;
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
                if (k++ % 7 == 0)
                    some.push_back(e);
            }
            for (SHAPE_EDGE* e : some)
                ShapeEdgeFree(s, e);
            ShapeSimplify(s);
            EndEdit(s);
            Step(s, prints);
            SHAPE_UNDO redo = {};
            ShapeUndoInit(&redo, s);
            redo.redoSide = 1;
            EXPECT_EQ(0, ShapeUndoApply(&undo));
            EndEdit(s);
            Step(s, prints);
            ShapeSimplify(s);
            EndEdit(s);
            Step(s, prints);
            ShapeUndoFree(&undo);
            ShapeUndoFree(&redo);
            s->undo = nullptr;

            // Clean-up snaps short dangling ends and joins segments.
            ShapeCleanUp(s, 40 * T, 20 * T, 10 * T, nullptr);
            Step(s, prints);
            ShapeSimplify(s);
            EndEdit(s);
            Step(s, prints);
            ShapeBuildContours(s);
            Step(s, prints);
        });
    }
}

TEST_F(ShapeVertexMapTest, LineThroughParallelsMatchesThePlainScan)
{
    ExpectSameAsPlainScan([](SHAPE* s, std::vector<std::string>& prints) {
        for (int i = 0; i < 200; ++i)
            MergeCurve(s, LineTw(10 + 10 * i, 0, 10 + 10 * i, 1000), 1, 1, 2);
        Step(s, prints);
        MergeCurve(s, LineTw(0, 500, 2100, 500), 1, 0, 0);
        Step(s, prints);
        MergeCurve(s, LineTw(0, 700, 2100, 300), 1, 0, 0);
        Step(s, prints);
        ShapeSimplify(s);
        Step(s, prints);
        ShapeBuildContours(s);
        Step(s, prints);
    });
}

// Transforms move vertices in place, away from the nodes of their points;
// edges merged before the shape is simplified again, and after it, must
// find the vertices the node scan finds.
TEST_F(ShapeVertexMapTest, TransformsThenMergesMatchThePlainScan)
{
    ExpectSameAsPlainScan([](SHAPE* s, std::vector<std::string>& prints) {
        Lcg rng{11};
        RandomLongLines(s, rng, 40, 2000);
        ShapeSimplify(s);
        EndEdit(s);
        Step(s, prints);
        MATRIX m{};
        m.a = 0x18000;   // 1.5
        m.d = 0x8000;    // 0.5
        m.b = 0x4000;
        m.tx = 300;
        m.ty = -100;
        ASSERT_EQ(0, ShapeTransform(s, &m, true));
        // Edges merged while the moved edges still wait.
        RandomLongLines(s, rng, 8, 2000);
        Step(s, prints);
        ShapeSimplify(s);
        EndEdit(s);
        Step(s, prints);
        RandomLongLines(s, rng, 15, 2000);
        Step(s, prints);
        MATRIX mirror{};
        mirror.a = -0x10000;
        mirror.d = 0x10000;
        mirror.tx = 4000;
        ASSERT_EQ(0, ShapeTransform(s, &mirror, true));
        ShapeSimplify(s);
        EndEdit(s);
        Step(s, prints);
        RandomLongLines(s, rng, 10, 2000);
        ShapeSimplify(s);
        Step(s, prints);
        // A projective map that squeezes the top: vertices may land on one point.
        FMATRIX f;
        FMatrixIdentity(&f);
        f.py = 1.0 / (4000.0 * T);
        ASSERT_EQ(0, ShapeProjectiveTransform(s, &f));
        RandomLongLines(s, rng, 5, 2000);
        Step(s, prints);
        ShapeSimplify(s);
        Step(s, prints);
    });
}

// A random mix of the operations that add, move and free vertices, with
// the lookup checked against the tree after every one.
TEST_F(ShapeVertexMapTest, RandomEditsKeepTheLookupInStep)
{
    for (uint32_t seed : {2u, 9u, 31u}) {
        SCOPED_TRACE(seed);
        ExpectSameAsPlainScan([seed](SHAPE* s, std::vector<std::string>& prints) {
            Lcg rng{seed};
            for (int op = 0; op < 40; ++op) {
                switch (rng.Next(7)) {
                case 0:
                case 1:
                    RandomLongLines(s, rng, 1 + rng.Next(6), 1500);
                    break;
                case 2: {   // free a few edges, leaving empty vertices behind
                    std::vector<SHAPE_EDGE*> edges;
                    QTREE_ITER iter;
                    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
                    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
                        edges.push_back(e);
                    for (size_t i = 0; i < edges.size(); i += 1 + rng.Next(5))
                        ShapeEdgeFree(s, edges[i]);
                    break;
                }
                case 3: {
                    MATRIX m{};
                    m.a = 0x10000 + rng.Next(0x4000);
                    m.d = 0x10000 - rng.Next(0x4000);
                    m.c = rng.Next(0x2000);
                    m.tx = rng.Next(200) - 100;
                    m.ty = rng.Next(200) - 100;
                    ShapeTransform(s, &m, rng.Next(2) != 0);
                    break;
                }
                case 4:
                    ShapeSimplify(s);
                    break;
                case 5:
                    ShapeCleanUp(s, 20 * T, 10 * T, 5 * T, nullptr);
                    break;
                default:
                    EndEdit(s);
                    ShapeBuildContours(s);
                    break;
                }
                Step(s, prints);
            }
        });
    }
}

// Vertices left without edges are moved by a transform without any mark;
// an edge ending where one of them now lies must meet the same vertex (or
// none) as with the scan.
TEST_F(ShapeVertexMapTest, MovedEmptyVerticesMatchThePlainScan)
{
    for (SCOORD shift : {0, 1, 64, 1000}) {
        SCOPED_TRACE(shift);
        ExpectSameAsPlainScan([shift](SHAPE* s, std::vector<std::string>& prints) {
            std::vector<SHAPE_EDGE*> edges;
            for (int i = 0; i < 12; ++i) {
                CURVE c = LineTw(100 * i, 0, 100 * i + 50, 400);
                SHAPE_EDGE* e = nullptr;
                ASSERT_EQ(0, ShapeEdgeCreate(&c, &e));
                ASSERT_EQ(0, ShapeMergeSplitEdge(s, e));
                edges.push_back(e);
            }
            for (SHAPE_EDGE* e : edges)
                ShapeEdgeFree(s, e);
            Step(s, prints);
            // Attach nothing to the empty vertices yet: move them.
            MATRIX m{};
            m.a = m.d = 0x10000;
            m.tx = shift;
            ASSERT_EQ(0, ShapeTransform(s, &m, false));
            Step(s, prints);
            // Edges ending at the old and at the moved points.
            for (int i = 0; i < 12; ++i) {
                MergeCurve(s, LineTw(100 * i, 0, 100 * i + 50, 400), 1, 0, 0);
                MergeCurve(s, LineTw(100 * i + shift, 0, 100 * i + shift, 900), 1, 0, 0);
            }
            Step(s, prints);
            ShapeSimplify(s);
            Step(s, prints);
        });
    }
}

TEST_F(ShapeVertexMapTest, MergingShapesAndCoincidentEdgesMatchThePlainScan)
{
    ExpectSameAsPlainScan([](SHAPE* s, std::vector<std::string>& prints) {
        SHAPE other;
        InitShape(&other);
        for (int i = 0; i < 6; ++i) {
            SCOORD x = 40 * i, y = 30 * i;
            MergeCurve(&other, LineTw(x, y, x + 100, y), 0, 0, 2);
            MergeCurve(&other, LineTw(x + 100, y, x + 100, y + 100), 0, 0, 2);
            MergeCurve(&other, LineTw(x + 100, y + 100, x, y + 100), 0, 0, 2);
            MergeCurve(&other, LineTw(x, y + 100, x, y), 0, 0, 2);
        }
        for (int i = 0; i < 6; ++i)
            MergeCurve(s, LineTw(0, 20 * i, 400, 20 * i + 5), 1, 1, 0);
        Step(s, prints);
        ASSERT_EQ(0, ShapeMerge(&other, s, 3));
        Step(s, prints);
        ASSERT_EQ(0, ShapeMerge(&other, s, 3));   // the same edges again
        Step(s, prints);
        ShapeSimplify(s);
        ShapeBuildContours(s);
        Step(s, prints);
        ShapeFree(&other);
    });
}

// Exhausted memory anywhere in a run (tree nodes included, which can keep a
// vertex in a splitting node) changes nothing against the scan.
TEST_F(ShapeVertexMapTest, ExhaustedMemoryMatchesThePlainScan)
{
    for (long after : {50L, 300L, 700L, 1500L, 4000L}) {
        SCOPED_TRACE(after);
        ExpectSameAsPlainScan([after](SHAPE* s, std::vector<std::string>& prints) {
            Lcg rng{3};
            RandomLongLines(s, rng, 20, 2500);
            {
                ScopedMemoryFailure fail(after);
                RandomLongLines(s, rng, 40, 2500);
            }
            Step(s, prints);
            RandomLongLines(s, rng, 20, 2500);
            Step(s, prints);
            ShapeSimplify(s);
            Step(s, prints);
        });
    }
}

} // namespace shape_vertex_map_tests
