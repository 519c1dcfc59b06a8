// The nearest-edge search of the clean-up reads the edge index of a large
// shape; it must find the same edge as the plain walk of the quad tree (the
// first of equally near edges in the walk's order), leave the tree's counts
// as the walk does, and so give the same shape after ShapeSimplify.
#include "Geometry/ShapeCleanUp.h"

#include "Geometry/ContourNesting.h"
#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/QTreeIndex.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSoften.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace shape_clean_up_tests {

constexpr SCOORD cuTwip = mergetest::kTwip;

struct CuShape {
    SHAPE s;
    CuShape()
    {
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, 1, 0xff204060u);
        mergetest::AddPlainLine(&s, 20);
    }
    ~CuShape() { ShapeFree(&s); }
    CuShape(const CuShape&) = delete;
    CuShape& operator=(const CuShape&) = delete;
    SHAPE* get() { return &s; }
    SHAPE* operator->() { return &s; }
};

int CuInsert(SHAPE* s, SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2, const SPOINT* control = nullptr)
{
    CURVE c = mergetest::LineTw(x1, y1, x2, y2);
    if (control) {
        c.isLine = 0;
        c.control = mergetest::PointTw(control->x, control->y);
    }
    return mergetest::MergeCurve(s, c, 1);
}

// Nodes in the walk's order, read without a walk (which would recount them).
void CuNodes(QTREE_NODE* node, std::vector<QTREE_NODE*>* out)
{
    if (!node)
        return;
    out->push_back(node);
    for (QTREE_NODE* c : node->child)
        CuNodes(c, out);
}

std::vector<SHAPE_EDGE*> CuEdgesInOrder(SHAPE* s)
{
    std::vector<QTREE_NODE*> nodes;
    CuNodes(s->qtree.root, &nodes);
    std::vector<SHAPE_EDGE*> edges;
    for (QTREE_NODE* n : nodes) {
        for (void* link = n->list[0]; link; link = static_cast<QTREE_LINK*>(link)->next)
            edges.push_back(static_cast<SHAPE_EDGE*>(link));
    }
    return edges;
}

// The tree's shape and counts: where every node lies and what it holds.
std::string CuTreeState(SHAPE* s)
{
    std::vector<QTREE_NODE*> nodes;
    CuNodes(s->qtree.root, &nodes);
    std::string out;
    for (QTREE_NODE* n : nodes) {
        int items[2] = {0, 0};
        for (int list = 0; list < 2; ++list) {
            for (void* link = n->list[list]; link; link = static_cast<QTREE_LINK*>(link)->next)
                ++items[list];
        }
        out += std::to_string(n->level) + "." + std::to_string(n->index) + ":" + std::to_string(n->flags) + "/" +
               std::to_string(n->edgeCount) + "/" + std::to_string(items[0]) + "/" + std::to_string(items[1]) + " ";
    }
    return out;
}

// Vertices holding a single half-edge: the ends the clean-up tries to snap.
int CuDanglingEnds(SHAPE* s)
{
    std::vector<QTREE_NODE*> nodes;
    CuNodes(s->qtree.root, &nodes);
    int n = 0;
    for (QTREE_NODE* node : nodes) {
        for (void* link = node->list[1]; link; link = static_cast<QTREE_LINK*>(link)->next) {
            auto* v = static_cast<SHAPE_VERTEX*>(link);
            n += v->halves && !v->halves->next;
        }
    }
    return n;
}

// Where an area stands in the shape's list (-1: not there), to compare the
// areas of two shapes built alike.
int CuAreaPlace(SHAPE* s, SHAPE_AREA* a)
{
    int n = 0;
    for (SHAPE_AREA* k = s->areas; k; k = k->next, ++n) {
        if (k == a)
            return n;
    }
    return -1;
}

std::string CuPoint(const SPOINT& p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// Everything the rest of the program can see of a shape, in the orders it
// can see: edges and vertices in the walk's order with their rings, the
// contours in their order, and the tree.
std::string CuFingerprint(SHAPE* s)
{
    std::vector<SHAPE_EDGE*> edges = CuEdgesInOrder(s);
    std::string out = "edges " + std::to_string(s->nEdges) + ":";
    for (SHAPE_EDGE* e : edges) {
        out += CuPoint(e->curve.anchor1) + CuPoint(e->curve.control) + CuPoint(e->curve.anchor2) +
               (e->curve.isLine ? "L" : "C") + " l" + std::to_string(e->line) + " f" + std::to_string(e->half[0].fill) +
               "/" + std::to_string(e->half[1].fill) + " u" + std::to_string(e->curve.userFlags) + " i" +
               std::to_string(e->curveId) + ";";
    }
    std::unordered_map<const SHAPE_EDGE*, long> place;
    for (size_t i = 0; i < edges.size(); ++i)
        place.emplace(edges[i], static_cast<long>(i));
    auto edgeIndex = [&](SHAPE_EDGE* e) {
        auto at = place.find(e);
        return at == place.end() ? -1L : at->second;
    };
    out += "\nvertices:";
    std::vector<QTREE_NODE*> nodes;
    CuNodes(s->qtree.root, &nodes);
    for (QTREE_NODE* n : nodes) {
        for (void* link = n->list[1]; link; link = static_cast<QTREE_LINK*>(link)->next) {
            auto* v = static_cast<SHAPE_VERTEX*>(link);
            out += CuPoint(v->pt) + "f" + std::to_string(v->flags) + "[";
            for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next)
                out += std::to_string(edgeIndex(HalfEdge(h))) + ((h->flags & SHAPE_EDGE_HALF::halfOne) ? "b " : "a ");
            out += "]";
        }
    }
    out += "\ncontours:";
    ShapeBuildContours(s);
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, s);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        out += std::to_string(c->fill) + "/" + std::to_string(c->flags) + "/" + std::to_string(c->nHalves) + "@" +
               std::to_string(edgeIndex(HalfEdge(c->firstHalf))) + " ";
    }
    out += "\ntree:" + CuTreeState(s);
    return out;
}

class ShapeCleanUpTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ShapeCleanUpSetNearestIndex(true);
        ShapeCleanUpSetListOrderFromLinks(true);
        ShapeCleanUpSetExactSnap(true);
        ShapeJoinSetSkipsUnflagged(true);
    }
};

// A crowded shape: a grid of long lines, bent curves across it, pairs of
// lines 6 twips apart (points midway lie equally near both), and short
// strokes that stop a few twips short of others.
void CuBuildCrowded(SHAPE* s)
{
    for (int i = 0; i < 24; ++i) {
        CuInsert(s, 40 + i * 97, 10, 40 + i * 97, 2400);
        CuInsert(s, 10, 30 + i * 101, 2400, 30 + i * 101);
    }
    for (int i = 0; i < 6; ++i) {
        SPOINT c = {300 + i * 300, 2600 - i * 200};
        CuInsert(s, 20, 200 + i * 350, 2380, 400 + i * 300, &c);
    }
    for (int i = 0; i < 5; ++i) {
        CuInsert(s, 2500, 100 + i * 400, 2900, 100 + i * 400);
        CuInsert(s, 2500, 106 + i * 400, 2900, 106 + i * 400);
    }
    // Strokes starting 2 to 4 twips right of a vertical line of the grid,
    // and strokes from a point as near the ends of two paired lines.
    mergetest::Lcg rng{11};
    for (int i = 0; i < 30; ++i) {
        SCOORD x = 40 + rng.Next(24) * 97 + 2 + i % 3, y = 80 + rng.Next(2200);
        CuInsert(s, x, y, x + 20 + rng.Next(40), y + 7 + rng.Next(40));
    }
    for (int i = 0; i < 5; ++i)
        CuInsert(s, 2903, 103 + i * 400, 2960, 103 + i * 400);
}

TEST_F(ShapeCleanUpTest, NearestEdgeThroughTheIndexIsTheEdgeTheWalkFinds)
{
    CuShape fast, plain;
    CuBuildCrowded(fast.get());
    CuBuildCrowded(plain.get());
    ASSERT_TRUE(QTreeIndexed(&fast->qtree));
    ASSERT_EQ(CuFingerprint(fast.get()), CuFingerprint(plain.get()));

    struct Query {
        SPOINT p;
        SCOORD maxDist;
        bool excludeFirst;
    };
    std::vector<Query> queries;
    for (SCOORD maxDist : {1, 1280, 3 * cuTwip + 1, 40 * cuTwip}) {
        for (SCOORD y = 0; y <= 2950; y += 131) {
            for (SCOORD x = 0; x <= 2950; x += 127)
                queries.push_back({{x * cuTwip + 17, y * cuTwip - 5}, maxDist, (x + y) % 3 == 0});
        }
        // Midway between the paired lines and their ends, and on the
        // grid's crossings.
        for (int i = 0; i < 5; ++i) {
            queries.push_back({{2700 * cuTwip, (103 + i * 400) * cuTwip}, maxDist, false});
            queries.push_back({{2903 * cuTwip, (103 + i * 400) * cuTwip}, maxDist, i % 2 == 0});
        }
        for (int i = 0; i < 24; ++i)
            queries.push_back({{(40 + i * 97) * cuTwip, (30 + i * 101) * cuTwip}, maxDist, i % 2 == 1});
    }
    int hits = 0, ties = 0;
    for (const Query& q : queries) {
        SCOPED_TRACE(CuPoint(q.p) + " within " + std::to_string(q.maxDist));
        std::vector<SHAPE_EDGE*> order[2] = {CuEdgesInOrder(fast.get()), CuEdgesInOrder(plain.get())};
        SHAPE* shapes[2] = {fast.get(), plain.get()};
        long found[2] = {-1, -1};
        SPOINT out[2] = {{-7, -7}, {-7, -7}};
        SHAPE_EDGE* excluded[2] = {nullptr, nullptr};
        for (int k = 0; k < 2; ++k) {
            ShapeCleanUpSetNearestIndex(k == 0);
            // Leave out, on request, the first edge of the walk within reach.
            SHAPE_EDGE* exclude = nullptr;
            for (SHAPE_EDGE* e : order[k]) {
                SPOINT pt;
                if (q.excludeFirst && CurveNearestPoint(&e->curve, &q.p, q.maxDist, &pt) >= 0) {
                    exclude = e;
                    break;
                }
            }
            excluded[k] = exclude;
            SHAPE_EDGE* e = ShapeNearestEdge(shapes[k], &q.p, q.maxDist, exclude, &out[k]);
            for (size_t i = 0; i < order[k].size(); ++i) {
                if (order[k][i] == e)
                    found[k] = static_cast<long>(i);
            }
            EXPECT_TRUE(!e || found[k] >= 0);
        }
        EXPECT_EQ(found[0], found[1]);
        EXPECT_EQ(out[0], out[1]);
        EXPECT_EQ(CuTreeState(fast.get()), CuTreeState(plain.get()));
        if (found[1] >= 0) {
            ++hits;
            // Queries that another edge could have answered as well.
            SPOINT winner;
            CurveNearestPoint(&order[1][found[1]]->curve, &q.p, q.maxDist, &winner);
            int equal = 0;
            for (SHAPE_EDGE* e : order[1]) {
                SPOINT pt;
                if (e != excluded[1] && CurveNearestPoint(&e->curve, &q.p, q.maxDist, &pt) >= 0 &&
                    PointDistance(&pt, &q.p) == PointDistance(&winner, &q.p))
                    ++equal;
            }
            if (equal > 1)
                ++ties;
        }
    }
    // The table reaches edges, misses them, and meets equally near pairs.
    EXPECT_GT(hits, 100);
    EXPECT_GT(ties, 20);
}

// Drawings whose clean-up snaps many dangling ends: the shape after
// ShapeSimplify is the same with the indexed search as with the walk.
TEST_F(ShapeCleanUpTest, SimplifiedShapeIsTheSameWithTheIndexedSearch)
{
    struct Case {
        const char* name;
        std::function<void(SHAPE*)> build;
    };
    auto randomLines = [](SHAPE* s) {
        mergetest::Lcg rng{2024};
        for (int i = 0; i < 60; ++i)
            CuInsert(s, rng.Next(750), rng.Next(3000), 3000 - rng.Next(750), rng.Next(3000));
        // Short strokes ending a few twips from the long lines.
        for (int i = 0; i < 40; ++i) {
            SCOORD x = 800 + rng.Next(1400), y = rng.Next(3000);
            CuInsert(s, x, y, x + 1 + rng.Next(4), y + 1 + rng.Next(4));
        }
    };
    auto parallels = [](SHAPE* s) {
        for (int i = 0; i < 200; ++i) {
            SCOORD x = 100 + i * 11800 / 200;
            CuInsert(s, x, 100, x, 11900);
        }
        ShapeSimplify(s);
        CuInsert(s, 50, 6003, 11950, 5993);
        // Lines whose ends stop short of a parallel, some midway between two.
        for (int i = 0; i < 30; ++i) {
            SCOORD x = 100 + (5 * i + 3) * 11800 / 200;
            CuInsert(s, x + 3 + (i % 3 == 0 ? 26 : 0), 300 + i * 300, x + 40, 320 + i * 300);
        }
    };
    auto crowded = [](SHAPE* s) { CuBuildCrowded(s); };
    auto curves = [](SHAPE* s) {
        mergetest::Lcg rng{77};
        std::vector<CURVE> bent;
        for (int i = 0; i < 40; ++i) {
            SPOINT c = {rng.Next(2000), rng.Next(2000)};
            SCOORD x1 = rng.Next(2000), y1 = rng.Next(2000), x2 = rng.Next(2000), y2 = rng.Next(2000);
            CuInsert(s, x1, y1, x2, y2, &c);
            CURVE k;
            SPOINT a = {x1 * cuTwip, y1 * cuTwip}, b = {x2 * cuTwip, y2 * cuTwip};
            CurveSetLine(&a, &b, &k);
            k.isLine = 0;
            k.control = {c.x * cuTwip, c.y * cuTwip};
            bent.push_back(k);
        }
        // Strokes starting a few twips beside points of the curves.
        for (int i = 0; i < 40; ++i) {
            SPOINT on;
            CurveCalcPoint(&bent[i % bent.size()], static_cast<SFIXED>(rng.Next(0x10000)), &on);
            SCOORD x = on.x / cuTwip + 1 + rng.Next(3), y = on.y / cuTwip + 1 + rng.Next(3);
            CuInsert(s, x, y, x + 10 + rng.Next(30), y + 10 + rng.Next(30));
        }
    };
    for (const Case& k : {Case{"random long lines", randomLines}, Case{"line through parallels", parallels},
                          Case{"crowded", crowded}, Case{"curves", curves}}) {
        SCOPED_TRACE(k.name);
        std::string prints[2];
        int ends[2] = {0, 0};
        for (int fastSearch = 0; fastSearch < 2; ++fastSearch) {
            ShapeCleanUpSetNearestIndex(fastSearch != 0);
            CuShape s;
            k.build(s.get());
            EXPECT_TRUE(QTreeIndexed(&s->qtree));
            ends[0] = CuDanglingEnds(s.get());
            ShapeSimplify(s.get());
            ends[1] = CuDanglingEnds(s.get());
            EXPECT_EQ("", PlanarMapCheck(s.get()));
            prints[fastSearch] = CuFingerprint(s.get());
            // More edges after a second insertion round, to see that the
            // recounted tree splits as it did.
            CuInsert(s.get(), 0, 0, 2900, 2950);
            CuInsert(s.get(), 0, 2950, 2900, 0);
            ShapeSimplify(s.get());
            prints[fastSearch] += "\nagain\n" + CuFingerprint(s.get());
        }
        // Ends were snapped onto nearby edges (or dropped as too short).
        EXPECT_LT(ends[1] + 10, ends[0]);
        EXPECT_EQ(prints[0], prints[1]);
    }
}

// The indexed search orders its candidates and recounts the nodes it reaches
// from the numbers the tree keeps instead of walking the nodes' lists: on
// random drawings crowded enough that the deepest nodes hold long lists
// (long lines with and without fills, short strokes ending near them,
// curves), the shape after ShapeSimplify, and after a second round of
// insertions and another, is the same either way.
TEST_F(ShapeCleanUpTest, ListOrderFromTheLinksGivesTheShapeTheListWalkGives)
{
    struct Case {
        uint32_t seed;
        int lines;
        bool fills;
        bool curves;
    };
    const Case cases[] = {{2024, 30, false, false}, {7, 50, true, false}, {515, 70, false, true},
                          {99, 90, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE("seed " + std::to_string(k.seed) + ", " + std::to_string(k.lines) + " lines");
        auto build = [&k](SHAPE* s, uint32_t salt) {
            mergetest::Lcg rng{k.seed + salt};
            for (int i = 0; i < k.lines; ++i) {
                SCOORD x1 = rng.Next(750), y1 = rng.Next(3000), x2 = 3000 - rng.Next(750), y2 = rng.Next(3000);
                CURVE c = mergetest::LineTw(x1, y1, x2, y2);
                if (k.curves && i % 4 == 0) {
                    c.isLine = 0;
                    c.control = mergetest::PointTw(rng.Next(3000), rng.Next(3000));
                }
                const auto f0 = k.fills ? static_cast<uint16_t>(rng.Next(2)) : uint16_t{0};
                const auto f1 = k.fills ? static_cast<uint16_t>(rng.Next(2)) : uint16_t{0};
                mergetest::MergeCurve(s, c, 1, f0, f1);
            }
            // Short strokes ending a few twips from others, some too short
            // to keep, and strokes from a point as near the ends of two
            // parallel lines (the nearest edge is then a tie that the walk's
            // order decides).
            for (int i = 0; i < k.lines / 2; ++i) {
                SCOORD x = 700 + rng.Next(1600), y = rng.Next(3000);
                CuInsert(s, x, y, x + 1 + rng.Next(i % 3 == 0 ? 4 : 60), y + 1 + rng.Next(30));
            }
            for (int i = 0; i < k.lines / 4; ++i) {
                SCOORD x = rng.Next(2600), y = rng.Next(2900);
                CuInsert(s, x, y, x + 300, y);
                CuInsert(s, x, y + 6, x + 300, y + 6);
                CuInsert(s, x + 303, y + 3, x + 320 + rng.Next(40), y + 3 + rng.Next(40));
            }
        };
        std::string prints[2];
        size_t longest = 0;
        for (int fromLinks = 0; fromLinks < 2; ++fromLinks) {
            ShapeCleanUpSetListOrderFromLinks(fromLinks != 0);
            CuShape s;
            build(s.get(), 0);
            ASSERT_TRUE(QTreeIndexed(&s->qtree));
            std::vector<QTREE_NODE*> nodes;
            CuNodes(s->qtree.root, &nodes);
            for (QTREE_NODE* n : nodes)
                longest = std::max<size_t>(longest, n->listLength);
            ShapeSimplify(s.get());
            EXPECT_EQ("", PlanarMapCheck(s.get()));
            prints[fromLinks] = CuFingerprint(s.get());
            build(s.get(), 1);
            ShapeSimplify(s.get());
            EXPECT_EQ("", PlanarMapCheck(s.get()));
            prints[fromLinks] += "\nagain\n" + CuFingerprint(s.get());
        }
        EXPECT_GT(longest, 40u);
        // The shapes are large: a difference is shown where it begins.
        const auto at = std::mismatch(prints[0].begin(), prints[0].end(), prints[1].begin(), prints[1].end());
        const auto from = static_cast<size_t>(at.first - prints[0].begin());
        EXPECT_TRUE(prints[0] == prints[1]) << "the shapes differ from character " << from << ": walked \""
                                            << prints[0].substr(from, 160) << "\", from the links \""
                                            << prints[1].substr(from, 160) << "\"";
    }
}

// Edges carrying join flags (either end) in the walk's order.
int CuJoinFlagged(SHAPE* s)
{
    int n = 0;
    for (SHAPE_EDGE* e : CuEdgesInOrder(s))
        n += (e->curve.userFlags & (SHAPE_EDGE::joinStart | SHAPE_EDGE::joinEnd)) != 0;
    return n;
}

// Without caps the join check passes over a shape whose edges can hold no
// join flags and only recounts the nodes; it must leave every edge and
// every count as the walk of all edges does. The drawings: the planar map
// benchmarks' random long lines, lines whose curves come with join flags
// (as paths give them), a lattice of square-capped strokes whose caps are
// then taken off, and a shape whose nodes count edges since freed.
TEST_F(ShapeCleanUpTest, JoinCheckPassingOverUnflaggedEdgesLeavesTheShapeTheWalkLeaves)
{
    enum class Drawing { longLines, flaggedCurves, capsTakenOff, edgesFreed };
    struct Case {
        const char* name;
        Drawing drawing;
    };
    const Case cases[] = {
        {"random long lines", Drawing::longLines},
        {"curves with join flags, no caps", Drawing::flaggedCurves},
        {"square caps taken off", Drawing::capsTakenOff},
        {"edges freed before the check", Drawing::edgesFreed},
    };
    auto longLines = [](SHAPE* s, uint32_t seed, int n, uint8_t flags) {
        mergetest::Lcg rng{seed};
        for (int i = 0; i < n; ++i) {
            SCOORD x1 = rng.Next(3000), y1 = rng.Next(12000), x2 = 12000 - rng.Next(3000), y2 = rng.Next(12000);
            CURVE c = mergetest::LineTw(x1, y1, x2, y2);
            c.userFlags = static_cast<uint8_t>(flags & (i % 4));
            mergetest::MergeCurve(s, c, 1);
        }
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string prints[2];
        for (int skips = 0; skips < 2; ++skips) {
            ShapeJoinSetSkipsUnflagged(skips != 0);
            CuShape s;
            std::string& out = prints[skips];
            switch (k.drawing) {
            case Drawing::longLines:
                longLines(s.get(), 2024, 250, 0);
                ShapeSimplify(s.get());
                EXPECT_EQ(0, s->flags & SHAPE::shapeMayHoldJoinFlags);
                break;
            case Drawing::flaggedCurves:
                longLines(s.get(), 77, 60, SHAPE_EDGE::joinStart | SHAPE_EDGE::joinEnd);
                EXPECT_NE(0, s->flags & SHAPE::shapeMayHoldJoinFlags);
                EXPECT_GT(CuJoinFlagged(s.get()), 0);
                ShapeSimplify(s.get());
                break;
            case Drawing::capsTakenOff: {
                SHAPE_LINE l;
                ShapeEmptyLine(&l);
                l.thickness = 20;
                l.capType = 2;
                l.fill.color.all = 0xff000000u;
                const uint16_t square = ShapeFindLine(s.get(), &l);
                l.capType = 1;
                l.thickness = 40;
                const uint16_t round = ShapeFindLine(s.get(), &l);
                ASSERT_NE(0, square);
                ASSERT_NE(0, round);
                for (int i = 0; i < 12; ++i) {
                    ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), 0, 200 * i, 2400, 200 * i, square, 0, 0));
                    ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), 200 * i + 100, -100, 200 * i + 100, 2300,
                                                        i % 3 ? square : round, 0, 0));
                }
                ShapeSimplify(s.get());
                EXPECT_GT(CuJoinFlagged(s.get()), 0);
                out += CuTreeState(s.get()) + "\n" + CuFingerprint(s.get()) + "\ncaps off\n";
                s->lines[square - 1].capType = 1;
                CheckShapeMultipleJoin(s.get());
                break;
            }
            case Drawing::edgesFreed: {
                longLines(s.get(), 515, 120, 0);
                ShapeSimplify(s.get());
                // Freeing takes edges out of their nodes' lists but leaves the
                // nodes' counts of edges added as they were.
                std::vector<SHAPE_EDGE*> edges = CuEdgesInOrder(s.get());
                for (size_t i = 0; i < edges.size(); i += 3)
                    ShapeEdgeFree(s.get(), edges[i]);
                CheckShapeMultipleJoin(s.get());
                break;
            }
            }
            EXPECT_EQ(0, CuJoinFlagged(s.get()));
            // Every flag is cleared, and the shape knows it.
            EXPECT_EQ(0, s->flags & SHAPE::shapeMayHoldJoinFlags);
            EXPECT_EQ("", PlanarMapCheck(s.get()));
            out += CuTreeState(s.get()) + "\n" + CuFingerprint(s.get());
            longLines(s.get(), 9, 40, 0);
            ShapeSimplify(s.get());
            out += "\nagain\n" + CuTreeState(s.get()) + "\n" + CuFingerprint(s.get());
        }
        const auto at = std::mismatch(prints[0].begin(), prints[0].end(), prints[1].begin(), prints[1].end());
        const auto from = static_cast<size_t>(at.first - prints[0].begin());
        EXPECT_TRUE(prints[0] == prints[1]) << "the shapes differ from character " << from << ": walked \""
                                            << prints[0].substr(from, 160) << "\", passed over \""
                                            << prints[1].substr(from, 160) << "\"";
    }
}

// An edge whose point is wanted in shape units, with no line or fill.
int CuInsertUnits(SHAPE* s, SPOINT a, SPOINT b)
{
    CURVE c;
    CurveSetLine(&a, &b, &c);
    return mergetest::MergeCurve(s, c, 1);
}

bool CuHasVertexAt(SHAPE* s, const SPOINT& p)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        if (v->pt == p && v->halves)
            return true;
    }
    return false;
}

// A stroke ending a grid step or two beside a long edge is snapped onto the
// point of the edge nearest its end. Across an edge of 2^30 units 1/65536 of
// it is 128 grid steps, and the edge's point at the nearest 16.16 parameter
// lies up to 64 steps along it from there: the end chosen here lies 63 steps
// past the middle of the edge, where the parameter falls back to the middle.
// The end lands on the grid point under it, and the edge is cut there, on
// level, upright and diagonal edges. The former rule (the reference) takes
// the edge's distance at the parameter, 63 steps, for too far and leaves the
// end where it was.
TEST_F(ShapeCleanUpTest, AnEndSnappedOntoALongEdgeLandsOnTheGridPointNearestIt)
{
    constexpr SCOORD L = SCOORD{1} << 30;
    constexpr SCOORD x0 = (SCOORD{1} << 29) + 63 * shapeGrid;
    struct Case {
        const char* name;
        SPOINT from, to;          // the long edge
        SPOINT strokeFar, end;    // the stroke, its end near the long edge
        SPOINT foot;              // where the end belongs
    };
    const Case cases[] = {
        {"level", {0, 0}, {L, 0}, {x0, -1000 * shapeGrid}, {x0, -2 * shapeGrid}, {x0, 0}},
        {"upright", {0, 0}, {0, L}, {1000 * shapeGrid, x0}, {2 * shapeGrid, x0}, {0, x0}},
        {"level, ending below it", {-L, 5 * shapeGrid}, {0, 5 * shapeGrid}, {-x0, 1000 * shapeGrid},
         {-x0, 6 * shapeGrid}, {-x0, 5 * shapeGrid}},
        {"diagonal", {0, 0}, {L, L}, {x0 + 900 * shapeGrid, x0 - 900 * shapeGrid},
         {x0 + shapeGrid, x0 - shapeGrid}, {x0, x0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (int exact = 0; exact < 2; ++exact) {
            SCOPED_TRACE(exact ? "exact" : "former rule");
            ShapeCleanUpSetExactSnap(exact != 0);
            CuShape s;
            ASSERT_EQ(0, CuInsertUnits(s.get(), k.from, k.to));
            ASSERT_EQ(0, CuInsertUnits(s.get(), k.strokeFar, k.end));
            ASSERT_EQ(2, s->nEdges);
            ASSERT_EQ(0, ShapeCleanUp(s.get(), 1280, 1280, 1280, nullptr));
            EXPECT_EQ("", PlanarMapCheck(s.get()));
            const SPOINT want = exact ? k.foot : k.end;
            EXPECT_TRUE(CuHasVertexAt(s.get(), want)) << CuFingerprint(s.get());
            // The long edge in two pieces meeting the stroke there, or
            // formerly nothing but the stroke there.
            EXPECT_EQ(exact ? 3 : 2, s->nEdges);
            int meeting = 0;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &s->qtree, 0, nullptr);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
                meeting += (e->curve.anchor1 == want) + (e->curve.anchor2 == want);
            EXPECT_EQ(exact ? 3 : 1, meeting);
        }
    }
}

// On ordinary drawings the snapped ends land where they always did: the
// shapes simplify to the same edges, vertices, contours and tree under the
// rule from the nearest point and the former rule.
TEST_F(ShapeCleanUpTest, OrdinaryDrawingsCleanUpAlikeUnderTheExactAndTheFormerSnap)
{
    struct Case {
        const char* name;
        std::function<void(SHAPE*)> build;
    };
    auto crowded = [](SHAPE* s) { CuBuildCrowded(s); };
    auto wide = [](SHAPE* s) {
        // Lines across a page ten thousand pixels wide, and strokes ending
        // a few twips from them.
        mergetest::Lcg rng{606};
        for (int i = 0; i < 40; ++i)
            CuInsert(s, rng.Next(2000), rng.Next(200000), 200000 - rng.Next(2000), rng.Next(200000));
        for (int i = 0; i < 40; ++i) {
            SCOORD x = 3000 + rng.Next(190000), y = rng.Next(200000);
            CuInsert(s, x, y, x + 1 + rng.Next(4), y + 1 + rng.Next(4));
            CuInsert(s, x + 3, y, x + 3 + rng.Next(300), y + rng.Next(300));
        }
    };
    auto curves = [](SHAPE* s) {
        mergetest::Lcg rng{31};
        for (int i = 0; i < 30; ++i) {
            SPOINT c = {rng.Next(4000), rng.Next(4000)};
            CuInsert(s, rng.Next(4000), rng.Next(4000), rng.Next(4000), rng.Next(4000), &c);
        }
        for (int i = 0; i < 60; ++i) {
            SCOORD x = rng.Next(4000), y = rng.Next(4000);
            CuInsert(s, x, y, x + 5 + rng.Next(60), y + 5 + rng.Next(60));
        }
    };
    for (const Case& k : {Case{"crowded", crowded}, Case{"wide", wide}, Case{"curves", curves}}) {
        SCOPED_TRACE(k.name);
        std::string prints[2];
        for (int exact = 0; exact < 2; ++exact) {
            ShapeCleanUpSetExactSnap(exact != 0);
            CuShape s;
            k.build(s.get());
            ShapeSimplify(s.get());
            EXPECT_EQ("", PlanarMapCheck(s.get()));
            prints[exact] = CuFingerprint(s.get());
        }
        EXPECT_EQ(prints[0], prints[1]);
    }
}

// The fill pass after the contour build gives each loop its fill even when
// every half-edge of the loop already holds one other fill: a square drawn
// with fill 1 on both sides and, inside it, one drawn with a single fill on
// both sides. The outside of the outer square takes no fill, the space
// between the squares the outer square's, the inner square its own.
TEST(ShapeSimplifyFillTest, LoopsOfOneFillTakeTheFillOfTheFaceAroundThem)
{
    struct Case {
        uint16_t innerFill;
        uint16_t innerOutside;   // the fill the outside of the inner square gets
    };
    for (const Case& c : {Case{2, 1}, Case{1, 1}, Case{0, 1}}) {
        SCOPED_TRACE(c.innerFill);
        CuShape s;
        mergetest::AddSolidFills(s.get(), 2, 0xff306090u);
        auto square = [&](SCOORD x0, SCOORD x1, uint16_t fill) {
            ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), x0, x0, x1, x0, 1, fill, fill));
            ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), x1, x0, x1, x1, 1, fill, fill));
            ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), x1, x1, x0, x1, 1, fill, fill));
            ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), x0, x1, x0, x0, 1, fill, fill));
        };
        square(100, 4000, 1);
        square(1000, 2000, c.innerFill);
        ShapeSimplify(s.get());
        int outer = 0, inner = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            const uint16_t lo = std::min(e->half[0].fill, e->half[1].fill);
            const uint16_t hi = std::max(e->half[0].fill, e->half[1].fill);
            if (e->curve.anchor1.x <= 100 * cuTwip || e->curve.anchor1.x >= 4000 * cuTwip ||
                e->curve.anchor1.y <= 100 * cuTwip || e->curve.anchor1.y >= 4000 * cuTwip) {
                ++outer;
                EXPECT_EQ(0, lo);
                EXPECT_EQ(1, hi);
            } else {
                ++inner;
                EXPECT_EQ(std::min(c.innerFill, c.innerOutside), lo);
                EXPECT_EQ(std::max(c.innerFill, c.innerOutside), hi);
            }
        }
        EXPECT_EQ(4, outer);
        EXPECT_EQ(4, inner);
    }
}

// Squares nested in one another and side by side, simplified, and then the
// edges of one square erased: the loops that lay inside it lie in what was
// around it, and take that fill. The fill pass over the contours placed
// since the last pass gives every edge the fill the pass over the whole
// tree gives, and the loop just inside the erased square takes the fill
// around it.
TEST(ShapeSimplifyFillTest, LoopsLeftWhereASquareAroundThemIsErasedTakeTheFillAroundIt)
{
    struct Square {
        SCOORD x0, y0, x1, y1;
        uint16_t fill;
    };
    struct Case {
        const char* name;
        std::vector<Square> squares;
        size_t erased;
        size_t kept;              // a square that lay inside the erased one
        uint16_t fillAround;      // the fill outside the kept square then
    };
    const Case cases[] = {
        {"middle of three", {{0, 0, 3000, 3000, 1}, {500, 500, 2500, 2500, 2}, {1000, 1000, 2000, 2000, 3}}, 1, 2, 1},
        {"outermost of three", {{0, 0, 3000, 3000, 1}, {500, 500, 2500, 2500, 2}, {1000, 1000, 2000, 2000, 3}}, 0, 1, 0},
        {"round a row of holes",
         {{0, 0, 4000, 2000, 1}, {200, 200, 3800, 1800, 2}, {400, 400, 800, 800, 0}, {1400, 400, 1800, 800, 0},
          {2400, 400, 2800, 800, 3}, {4500, 0, 5000, 500, 2}},
         1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string prints[2];
        for (int overPlaced = 0; overPlaced < 2; ++overPlaced) {
            ShapeSimplifySetFillPassOverPlaced(overPlaced != 0);
            CuShape s;
            mergetest::AddSolidFills(s.get(), 3, 0xff306090u);
            for (const Square& q : c.squares) {
                ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), q.x0, q.y0, q.x1, q.y0, 1, 0, q.fill));
                ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), q.x1, q.y0, q.x1, q.y1, 1, 0, q.fill));
                ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), q.x1, q.y1, q.x0, q.y1, 1, 0, q.fill));
                ASSERT_EQ(0, mergetest::MergeLineTw(s.get(), q.x0, q.y1, q.x0, q.y0, 1, 0, q.fill));
                ShapeSimplify(s.get());
            }
            // The edges lying along a square's sides.
            auto along = [&](const Square& q) {
                auto on = [&](const SPOINT& p) {
                    const SCOORD x = p.x / cuTwip, y = p.y / cuTwip;
                    return ((x == q.x0 || x == q.x1) && y >= q.y0 && y <= q.y1) ||
                           ((y == q.y0 || y == q.y1) && x >= q.x0 && x <= q.x1);
                };
                std::vector<SHAPE_EDGE*> out;
                QTREE_ITER iter;
                QTreeIterInit(&iter, &s->qtree, 0, nullptr);
                while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
                    if (on(e->curve.anchor1) && on(e->curve.anchor2))
                        out.push_back(e);
                }
                return out;
            };
            const std::vector<SHAPE_EDGE*> erase = along(c.squares[c.erased]);
            ASSERT_GE(erase.size(), 4u);
            for (SHAPE_EDGE* e : erase)
                ShapeEdgeFree(s.get(), e);
            ShapeSimplify(s.get());
            EXPECT_EQ("", PlanarMapCheck(s.get()));
            // The kept square's sides hold its own fill within and the
            // fill around the erased one without.
            const uint16_t within = c.squares[c.kept].fill;
            const std::vector<SHAPE_EDGE*> kept = along(c.squares[c.kept]);
            EXPECT_GE(kept.size(), 4u);
            for (const SHAPE_EDGE* e : kept) {
                EXPECT_EQ(std::min(within, c.fillAround), std::min(e->half[0].fill, e->half[1].fill));
                EXPECT_EQ(std::max(within, c.fillAround), std::max(e->half[0].fill, e->half[1].fill));
            }
            prints[overPlaced] = CuFingerprint(s.get());
        }
        ShapeSimplifySetFillPassOverPlaced(true);
        EXPECT_EQ(prints[0], prints[1]);
    }
}

// ---------------------------------------------------------------------------
// Marks merged one by one into a drawing, as a stroke of dots, stipples or
// hatches is drawn into an outline shape: each mark is a filled path of its
// own, simplified, merged in and the drawing simplified again.

// A filled path, given in twips, merged into `target` as one mark.
void MkMergeMark(SHAPE* target, PATH* path, uint32_t color)
{
    SHAPE own;
    ShapeInit(&own, nullptr);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = color;
    if (ShapeAddPath(&own, path, 0, 0, 0) == 0) {
        ShapePathFill(&own, ShapeFindFill(&own, &fill), 0);
        ShapeSimplify(&own);
        ShapeMerge(&own, target, 3);
        // The areas built for the merge are gone, and no half-edge keeps one.
        EXPECT_EQ(nullptr, target->areas);
        int kept = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &target->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            kept += (e->half[0].area ? 1 : 0) + (e->half[1].area ? 1 : 0);
        EXPECT_EQ(0, kept);
        ShapeSimplify(target);
    }
    ShapeFree(&own);
    PathFree(path);
}

// A round mark of eight bent curves.
void MkDot(SHAPE* target, SCOORD cx, SCOORD cy, SCOORD r, uint32_t color)
{
    PATH path;
    PathInit(&path);
    const double k = 1.0 / std::cos(M_PI / 8);
    for (int i = 0; i <= 8; ++i) {
        const double a = i * M_PI / 4;
        const SPOINT on{cx + static_cast<SCOORD>(std::lround(r * std::cos(a))),
                        cy + static_cast<SCOORD>(std::lround(r * std::sin(a)))};
        PathAddPoint(&path, &on, 0, 0, 17);
        if (i < 8) {
            const double m = a + M_PI / 8;
            const SPOINT ctl{cx + static_cast<SCOORD>(std::lround(r * k * std::cos(m))),
                             cy + static_cast<SCOORD>(std::lround(r * k * std::sin(m)))};
            PathAddPoint(&path, &ctl, 1, 0, 17);
        }
    }
    MkMergeMark(target, &path, color);
}

// A straight-sided mark through the given corners (closed for it).
void MkPolygon(SHAPE* target, std::initializer_list<SPOINT> corners, uint32_t color)
{
    PATH path;
    PathInit(&path);
    for (const SPOINT& q : corners)
        PathAddPoint(&path, &q, 0, 0, 8);
    PathAddPoint(&path, corners.begin(), 0, 0, 8);
    MkMergeMark(target, &path, color);
}

// The switches of the lookups behind the merging of marks, all on by default.
struct MkLookups {
    bool apartAmongLoops = true;
    bool hullCheck = true;
    bool nestingIndex = true;
    bool areasOnDemand = true;
    bool vertexWalksWithinChanges = true;
    bool loopsSkipSubtrees = true;
    bool topLoopIndex = true;
    bool fillPassOverPlaced = true;
    bool areasNearMark = true;
    bool rayRows = true;
};

void MkSetLookups(const MkLookups& l)
{
    ShapeMergeSetApartAmongLoops(l.apartAmongLoops);
    ShapeMergeSetAreasOnDemand(l.areasOnDemand);
    ShapeSetVertexWalksWithinChanges(l.vertexWalksWithinChanges);
    ShapeLoopsMeetingSetSkipsSubtrees(l.loopsSkipSubtrees);
    ShapeLoopsMeetingSetTopIndex(l.topLoopIndex);
    ShapeSimplifySetFillPassOverPlaced(l.fillPassOverPlaced);
    ShapeMergeSetAreasNearMark(l.areasNearMark);
    ShapeFindAreaSetHullCheck(l.hullCheck);
    ShapeContourSetNestingIndex(l.nestingIndex);
    ShapeMergeSetRayRows(l.rayRows);
}

class ShapeMarkMergeTest : public ::testing::Test {
protected:
    void TearDown() override { MkSetLookups({}); }
};

// Rows of dots (apart, drawn from right to left along the axis, over a
// filled square and a stroke), dots that overlap along a diagonal, stipples
// of every size over a ring, and hatches across a curved stroke: the
// drawing comes out the same, edge for edge, vertex for vertex, in the same
// contours and the same tree, whether the areas around a mark are found by
// the loops around each point, without the hull check, without the nesting
// index, with the areas built for every mark, with the vertex passes over
// every node, without the index of the top-level loops, with the fill pass
// over the whole tree, with the areas of every loop built for a mark near
// others, or all by the plain walks. No half-edge keeps an area after a
// merge.
TEST_F(ShapeMarkMergeTest, MarksMergedOneByOneMakeTheDrawingThePlainLookupsMake)
{
    struct Case {
        const char* name;
        std::function<void(SHAPE*)> build;
    };
    auto dottedRow = [](SHAPE* s) {
        MkPolygon(s, {{1000, -600}, {3000, -600}, {3000, 600}, {1000, 600}}, 0xff2060a0u);
        CuInsert(s, 3500, 0, 5200, 0);
        for (int i = 59; i >= 0; --i)
            MkDot(s, 100 * i, 0, 20, 0xff000000u);
    };
    auto dottedOverlapping = [](SHAPE* s) {
        MkPolygon(s, {{0, 0}, {1500, 0}, {1500, 1500}, {0, 1500}}, 0xff30a050u);
        for (int i = 0; i < 50; ++i)
            MkDot(s, 35 * i - 100, 30 * i - 50, 20, 0xff000000u);
    };
    auto stippled = [](SHAPE* s) {
        MkDot(s, 800, 800, 700, 0xff806040u);
        MkDot(s, 800, 800, 300, 0xffffffffu);
        mergetest::Lcg rng{150};
        for (int i = 0; i < 90; ++i)
            MkDot(s, rng.Next(1800) - 100, rng.Next(1800) - 100, 5 + rng.Next(40), 0xff000000u + (i % 3));
    };
    auto hatched = [](SHAPE* s) {
        const SPOINT bend{1200, 2400};
        CuInsert(s, 0, 200, 2400, 400, &bend);
        MkPolygon(s, {{1500, 1500}, {2600, 1500}, {2600, 2600}, {1500, 2600}}, 0xffa02020u);
        for (int i = 0; i < 60; ++i) {
            const SCOORD x = 40 * i, y = 300 + 20 * i;
            MkPolygon(s, {{x, y}, {x + 12, y}, {x + 52, y + 160}, {x + 40, y + 160}}, 0xff000000u);
        }
    };
    const struct {
        const char* name;
        MkLookups lookups;
    } fastPaths[] = {
        {"every fast path", {}},
        {"walk for marks apart", {false, true, true, true, true, true, true, true, true}},
        {"no hull check", {true, false, true, true, true, true, true, true, true}},
        {"no nesting index", {true, true, false, true, true, true, true, true, true}},
        {"areas built for every mark", {true, true, true, false, true, true, true, true, true}},
        {"vertex passes over every node", {true, true, true, true, false, true, true, true, true}},
        {"loops near a mark from the whole tree", {true, true, true, true, true, false, true, true, true}},
        {"top-level loops without their index", {true, true, true, true, true, true, false, true, true}},
        {"fill pass over the whole tree", {true, true, true, true, true, true, true, false, true}},
        {"areas of every loop for marks near others", {true, true, true, true, true, true, true, true, false}},
        {"fill lookups walking the trees", {true, true, true, true, true, true, true, true, true, false}},
    };
    for (const Case& k : {Case{"dotted row", dottedRow}, Case{"overlapping dots", dottedOverlapping},
                          Case{"stippled", stippled}, Case{"hatched", hatched}}) {
        SCOPED_TRACE(k.name);
        MkSetLookups({false, false, false, false, false, false, false, false, false, false});
        CuShape plain;
        k.build(plain.get());
        EXPECT_EQ("", PlanarMapCheck(plain.get()));
        const std::string expected = CuFingerprint(plain.get());
        EXPECT_GT(plain->nEdges, 100);
        for (const auto& f : fastPaths) {
            SCOPED_TRACE(f.name);
            MkSetLookups(f.lookups);
            CuShape s;
            k.build(s.get());
            EXPECT_EQ(expected, CuFingerprint(s.get()));
        }
    }
}

// Over a drawing of filled squares with holes and islands, rows of round
// loops and a bent blob, the lookup among the loops finds, at points inside,
// outside, on edges and on the rows of vertices, the area the walk finds,
// and leaves the tree's counts as the walk leaves them, looking at every
// loop or only at those near the point.
TEST_F(ShapeMarkMergeTest, TheLookupAmongTheLoopsFindsTheAreaTheWalkFinds)
{
    auto build = [](SHAPE* s) {
        MkPolygon(s, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, 0xff102030u);
        MkPolygon(s, {{400, 400}, {1600, 400}, {1600, 1600}, {400, 1600}}, 0xffffffffu);
        MkPolygon(s, {{700, 700}, {1300, 700}, {1000, 1300}}, 0xff405060u);
        for (int i = 0; i < 40; ++i)
            MkDot(s, 2400 + 60 * i, 1000, 20, 0xff000000u);
        MkDot(s, 1000, 3000, 600, 0xff708090u);
        CuInsert(s, -200, 2600, 5000, 2600);
    };
    CuShape walked, among, unbuilt;
    build(walked.get());
    build(among.get());
    build(unbuilt.get());
    // (A fingerprint builds the contours first, which sorts the rings: each
    // shape is read once.)
    const std::string print = CuFingerprint(walked.get());
    ASSERT_EQ(print, CuFingerprint(among.get()));
    ASSERT_EQ(print, CuFingerprint(unbuilt.get()));
    ASSERT_EQ(0, ShapeBuildAreas(walked.get()));
    ASSERT_EQ(0, ShapeBuildAreas(among.get()));
    int inside = 0, sure = 0, filled = 0;
    std::vector<SHAPE_CONTOUR*> near, nearUnbuilt, owners, wholeNear, wholeUnbuilt, wholeOwners;
    for (SCOORD y = -100; y <= 3700; y += 100) {
        for (SCOORD x = -300; x <= 5100; x += 50) {
            for (SCOORD dy : {0, 20}) {
                const SPOINT p = mergetest::PointTw(x, y + dy);
                SCOPED_TRACE(CuPoint(p));
                SHAPE_AREA* a = ShapeFindArea(walked.get(), &p);
                SHAPE_AREA* b = ShapeFindAreaAmongLoops(among.get(), &p);
                // The loops meeting a small square round the point suffice.
                SRECT around;
                RectSetPoint(&p, &around);
                RectInset(-40 * cuTwip, &around);
                ShapeLoopsMeeting(among.get(), &around, &near);
                SHAPE_AREA* c = ShapeFindAreaAmongLoops(among.get(), &p, &near);
                ASSERT_NE(nullptr, a);
                ASSERT_NE(nullptr, b);
                EXPECT_EQ(CuAreaPlace(walked.get(), a), CuAreaPlace(among.get(), b));
                EXPECT_EQ(b, c);
                inside += a->level != 0;
                // Without the areas, the loops and their owners give the
                // fill of the area found, wherever the lookup is sure.
                ShapeLoopsMeeting(unbuilt.get(), &around, &nearUnbuilt, &owners);
                EXPECT_EQ(near.size(), nearUnbuilt.size());
                // Walking the whole tree finds the same loops and owners
                // as passing over the subtrees that miss the square.
                ShapeLoopsMeetingSetSkipsSubtrees(false);
                ShapeLoopsMeeting(among.get(), &around, &wholeNear);
                ShapeLoopsMeeting(unbuilt.get(), &around, &wholeUnbuilt, &wholeOwners);
                ShapeLoopsMeetingSetSkipsSubtrees(true);
                EXPECT_EQ(near, wholeNear);
                EXPECT_EQ(nearUnbuilt, wholeUnbuilt);
                EXPECT_EQ(owners, wholeOwners);
                uint16_t fill = 0xffff;
                if (ShapeFindFillAmongLoops(unbuilt.get(), &p, nearUnbuilt, owners, &fill)) {
                    ++sure;
                    filled += fill != 0;
                    EXPECT_EQ(a->fill, fill);
                } else {
                    // Where it is unsure the walk answers, as it does above.
                    ShapeFindArea(unbuilt.get(), &p);
                }
            }
        }
        ASSERT_EQ(CuTreeState(walked.get()), CuTreeState(among.get()));
        ASSERT_EQ(CuTreeState(walked.get()), CuTreeState(unbuilt.get()));
    }
    EXPECT_GT(inside, 1000);
    EXPECT_GT(sure, 7000);
    EXPECT_GT(filled, 1000);
    ShapeFreeAreas(walked.get());
    ShapeFreeAreas(among.get());
}

// Over drawings of filled squares with holes and islands, a bent blob, a
// stroke and dots strewn at random, the rows of the edges find, at random
// points, the area (whole build and the build near a rectangle) and the
// innermost contour the walks along the rays find, and leave the tree's
// counts as the walks leave them.
TEST_F(ShapeMarkMergeTest, TheRowsOfTheEdgesFindWhatTheWalksFind)
{
    for (const uint32_t seed : {3u, 77u, 1024u}) {
        SCOPED_TRACE(seed);
        auto build = [seed](SHAPE* s) {
            MkPolygon(s, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, 0xff102030u);
            MkPolygon(s, {{400, 400}, {1600, 400}, {1600, 1600}, {400, 1600}}, 0xffffffffu);
            MkPolygon(s, {{700, 700}, {1300, 700}, {1000, 1300}}, 0xff405060u);
            MkDot(s, 1000, 3000, 600, 0xff708090u);
            CuInsert(s, -200, 2600, 5000, 2600);
            mergetest::Lcg rng{seed};
            for (int i = 0; i < 60; ++i)
                MkDot(s, rng.Next(5000) - 200, rng.Next(3800) - 100, 10 + rng.Next(120), 0xff000000u + (i % 4));
        };
        CuShape walked, rowed;
        build(walked.get());
        build(rowed.get());
        ASSERT_EQ(CuFingerprint(walked.get()), CuFingerprint(rowed.get()));
        auto contourPlace = [](SHAPE* s, SHAPE_CONTOUR* c) {
            SHAPE_CONTOUR_ITER iter;
            ShapeContourIterInit(&iter, s);
            int n = 0;
            for (SHAPE_CONTOUR* k = ShapeContourIterNext(&iter); k; k = ShapeContourIterNext(&iter), ++n) {
                if (k == c)
                    return n;
            }
            return -1;
        };
        const ShapeRayRows rows(rowed.get());
        mergetest::Lcg points{seed * 7 + 1};
        // Counts out of step with the lists (as additions leave them), so
        // that each lookup shows which lists it recounts.
        auto unsettle = [](SHAPE* s) {
            std::vector<QTREE_NODE*> nodes;
            CuNodes(s->qtree.root, &nodes);
            for (QTREE_NODE* n : nodes)
                n->edgeCount = 1;
        };
        auto randomPoint = [&] {
            return mergetest::PointTw(points.Next(5600) - 300, points.Next(4000) - 200);
        };
        // The contours and the whole areas.
        ASSERT_EQ(0, ShapeBuildContours(walked.get()));
        ASSERT_EQ(0, ShapeBuildContours(rowed.get()));
        ASSERT_EQ(0, ShapeBuildAreas(walked.get()));
        ASSERT_EQ(0, ShapeBuildAreas(rowed.get()));
        int inside = 0;
        for (int i = 0; i < 3000; ++i) {
            const SPOINT p = randomPoint();
            SCOPED_TRACE(CuPoint(p));
            unsettle(walked.get());
            unsettle(rowed.get());
            SHAPE_AREA* a = ShapeFindArea(walked.get(), &p);
            SHAPE_AREA* b = ShapeFindArea(rowed.get(), &p, rows);
            ASSERT_EQ(CuAreaPlace(walked.get(), a), CuAreaPlace(rowed.get(), b));
            ASSERT_EQ(CuTreeState(walked.get()), CuTreeState(rowed.get()));
            inside += a->level != 0;
            unsettle(walked.get());
            unsettle(rowed.get());
            ASSERT_EQ(contourPlace(walked.get(), ShapeDoFindContour(walked->contours, &p)),
                      contourPlace(rowed.get(), ShapeDoFindContour(rowed->contours, &p, rows)));
            ASSERT_EQ(CuTreeState(walked.get()), CuTreeState(rowed.get()));
        }
        ASSERT_EQ(CuTreeState(walked.get()), CuTreeState(rowed.get()));
        EXPECT_GT(inside, 300);
        ShapeFreeAreas(walked.get());
        ShapeFreeAreas(rowed.get());
        // The areas near a rectangle, read as far as they reach.
        const SRECT b = {mergetest::PointTw(300, 0).x, mergetest::PointTw(2600, 0).x, mergetest::PointTw(0, 200).y,
                         mergetest::PointTw(0, 2400).y};
        SRECT touchedWalked, touchedRowed;
        ASSERT_EQ(0, ShapeBuildAreasNear(walked.get(), &b, &touchedWalked));
        ASSERT_EQ(0, ShapeBuildAreasNear(rowed.get(), &b, &touchedRowed));
        for (int i = 0; i < 3000; ++i) {
            const SPOINT p = {b.xmin + points.Next(b.xmax - b.xmin), b.ymin + points.Next(b.ymax - b.ymin)};
            SCOPED_TRACE(CuPoint(p));
            unsettle(walked.get());
            unsettle(rowed.get());
            ASSERT_EQ(CuAreaPlace(walked.get(), ShapeFindAreaNear(walked.get(), &p, &touchedWalked)),
                      CuAreaPlace(rowed.get(), ShapeFindAreaNear(rowed.get(), &p, &touchedRowed, rows)));
            ASSERT_EQ(CuTreeState(walked.get()), CuTreeState(rowed.get()));
        }
        ASSERT_EQ(CuTreeState(walked.get()), CuTreeState(rowed.get()));
        ShapeFreeAreasNear(walked.get(), &touchedWalked);
        ShapeFreeAreasNear(rowed.get(), &touchedRowed);
    }
}

// Soften Fill Edges, inward and outward, over random stars, a star with a
// hole and strewn dots: the drawing comes out the same, edge for edge and
// in the same tree, whether the merges' fill lookups read the rows of the
// edges or walk the trees.
TEST_F(ShapeMarkMergeTest, SoftenedDrawingsAreTheSameWithTheRowsOrTheWalks)
{
    auto star = [](SHAPE* s, mergetest::Lcg& rng, SCOORD cx, SCOORD cy, int corners, uint32_t color) {
        PATH path;
        PathInit(&path);
        SPOINT first{};
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * M_PI * i / corners;
            const double r = 300 + rng.Next(500);
            const SPOINT q{cx + static_cast<SCOORD>(std::lround(r * std::cos(a))),
                           cy + static_cast<SCOORD>(std::lround(r * std::sin(a)))};
            if (i == 0)
                first = q;
            PathAddPoint(&path, &q, 0, 0, 8);
        }
        PathAddPoint(&path, &first, 0, 0, 8);
        MkMergeMark(s, &path, color);
    };
    for (const uint32_t seed : {5u, 91u, 4242u}) {
        for (const bool expand : {false, true}) {
            SCOPED_TRACE(std::to_string(seed) + (expand ? " outward" : " inward"));
            auto build = [&](SHAPE* s) {
                mergetest::Lcg rng{seed};
                star(s, rng, 1200, 1200, 60 + rng.Next(200), 0xffc02040u);
                star(s, rng, 3200, 1400, 40 + rng.Next(100), 0xff2040c0u);
                MkDot(s, 1200, 1200, 150, 0xffffffffu);
                for (int i = 0; i < 12; ++i)
                    MkDot(s, rng.Next(4400), rng.Next(2800), 20 + rng.Next(80), 0xff000000u + (i % 3));
            };
            const int steps = 2 + static_cast<int>(seed % 4);
            MkSetLookups({});
            ShapeMergeSetRayRows(false);
            CuShape walked;
            build(walked.get());
            ASSERT_GT(ShapeSoftenFillEdges(walked.get(), expand, steps, 80).steps, 0);
            ShapeMergeSetRayRows(true);
            CuShape rowed;
            build(rowed.get());
            ASSERT_GT(ShapeSoftenFillEdges(rowed.get(), expand, steps, 80).steps, 0);
            EXPECT_GT(rowed->nEdges, 300);
            EXPECT_EQ(CuFingerprint(walked.get()), CuFingerprint(rowed.get()));
            EXPECT_EQ(CuTreeState(walked.get()), CuTreeState(rowed.get()));
        }
    }
}

// Over the same kind of drawing (filled squares inside one another, rows of
// round loops, a bent blob, a stroke), the areas built for the loops near a
// rectangle alone find, at every point within it, an area of the fill and
// level the whole build finds there (also reading each ray only as far as
// those areas reach); freeing them leaves no half-edge with
// one, and the tree's counts as building and freeing the whole areas leave
// them (some edges of the dots erased first).
TEST_F(ShapeMarkMergeTest, AreasBuiltNearARectangleFindWithinItWhatTheWholeBuildFinds)
{
    auto build = [](SHAPE* s) {
        MkPolygon(s, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, 0xff102030u);
        MkPolygon(s, {{400, 400}, {1600, 400}, {1600, 1600}, {400, 1600}}, 0xffffffffu);
        MkPolygon(s, {{700, 700}, {1300, 700}, {1000, 1300}}, 0xff405060u);
        for (int i = 0; i < 40; ++i)
            MkDot(s, 2400 + 60 * i, 1000, 20, 0xff000000u);
        MkDot(s, 1000, 3000, 600, 0xff708090u);
        CuInsert(s, -200, 2600, 5000, 2600);
    };
    CuShape whole, near, twin;
    build(whole.get());
    build(near.get());
    build(twin.get());
    // Every fifth edge of the dots erased.
    for (SHAPE* s : {whole.get(), near.get(), twin.get()}) {
        std::vector<SHAPE_EDGE*> erase;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s->qtree, 0, nullptr);
        int n = 0;
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            if (e->curve.anchor1.x > 2300 * cuTwip && e->curve.anchor1.y < 1100 * cuTwip && ++n % 5 == 0)
                erase.push_back(e);
        }
        ASSERT_GT(erase.size(), 20u);
        for (SHAPE_EDGE* e : erase)
            ShapeEdgeFree(s, e);
    }
    ASSERT_EQ(0, ShapeBuildAreas(whole.get()));
    int points = 0, filled = 0;
    for (SCOORD y0 = -200; y0 <= 3600; y0 += 350) {
        for (SCOORD x0 = -300; x0 <= 5000; x0 += 350) {
            SRECT b = {x0 * cuTwip, (x0 + 300) * cuTwip, y0 * cuTwip, (y0 + 300) * cuTwip};
            SRECT touched;
            ASSERT_EQ(0, ShapeBuildAreasNear(near.get(), &b, &touched));
            for (SCOORD y = y0; y <= y0 + 300; y += 30) {
                for (SCOORD x = x0; x <= x0 + 300; x += 30) {
                    const SPOINT p = mergetest::PointTw(x, y);
                    SCOPED_TRACE(CuPoint(p));
                    const SHAPE_AREA* a = ShapeFindArea(whole.get(), &p);
                    const SHAPE_AREA* c = ShapeFindArea(near.get(), &p);
                    ASSERT_NE(nullptr, a);
                    ASSERT_NE(nullptr, c);
                    // Reading the ray only as far as the areas reach finds
                    // the same area.
                    EXPECT_EQ(c, ShapeFindAreaNear(near.get(), &p, &touched));
                    EXPECT_EQ(a->fill, c->fill);
                    EXPECT_EQ(a->level, c->level);
                    ++points;
                    filled += a->fill != 0;
                }
            }
            ShapeFreeAreasNear(near.get(), &touched);
            ASSERT_EQ(0, ShapeBuildAreas(twin.get()));
            ShapeFreeAreas(twin.get());
            EXPECT_EQ(CuTreeState(twin.get()), CuTreeState(near.get())) << x0 << "," << y0;
            EXPECT_EQ(nullptr, near->areas);
            int kept = 0;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &near->qtree, 0, nullptr);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
                kept += (e->half[0].area ? 1 : 0) + (e->half[1].area ? 1 : 0);
            ASSERT_EQ(0, kept) << x0 << "," << y0;
        }
    }
    EXPECT_GT(points, 20000);
    EXPECT_GT(filled, 5000);
    ShapeFreeAreas(whole.get());
}

// ---------------------------------------------------------------------------
// Filled squares merged one by one, each from a shape of its own, with the
// merged-in square winning where they overlap: whatever the order, the
// drawing must show each point in the colour of the last square holding it.

// A square (or oblong) in twips and its colour.
struct SqSquare {
    SCOORD x0, y0, x1, y1;
    uint32_t color;
};

// The colour the squares laid in this order show at `p` (shape units): the
// last one holding it, or 0 outside them all.
uint32_t SqColorAt(const std::vector<SqSquare>& laid, const SPOINT& p)
{
    uint32_t color = 0;
    for (const SqSquare& q : laid) {
        if (p.x > q.x0 * cuTwip && p.x < q.x1 * cuTwip && p.y > q.y0 * cuTwip && p.y < q.y1 * cuTwip)
            color = q.color;
    }
    return color;
}

// The colour of a fill index of `s`, 0 for none.
uint32_t SqColorOf(SHAPE* s, uint16_t fill)
{
    if (!(fill & styleIndexMask))
        return 0;
    SHAPE_FILL f{};
    ShapeGetFill(s, fill & styleIndexMask, &f);
    return f.color.all;
}

// Merges the square, filled, into `target` from a shape of its own (mode 3),
// its path run the other way round with `reversed` (which puts its fill on
// the other half of its edges), and simplifies the target after it with
// `simplify`.
void SqMerge(SHAPE* target, const SqSquare& q, bool reversed, bool simplify)
{
    PATH path;
    PathInit(&path);
    SPOINT corners[5] = {{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}, {q.x0, q.y0}};
    if (reversed)
        std::swap(corners[1], corners[3]);
    for (const SPOINT& c : corners)
        PathAddPoint(&path, &c, 0, 0, 5);
    SHAPE one;
    ShapeInit(&one, nullptr);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = q.color;
    ASSERT_EQ(0, ShapeAddPath(&one, &path, 0, 0, 0));
    ShapePathFill(&one, ShapeFindFill(&one, &fill), 0);
    ShapeMerge(&one, target, 3);
    EXPECT_EQ(nullptr, target->areas);
    if (simplify)
        ShapeSimplify(target);
    ShapeFree(&one);
    PathFree(&path);
}

// What the drawing shows against the squares laid: every side of every
// edge whose colour is not the colour just beside it, and every colour
// whose area differs from the squares' own (in square twips), one a line.
std::string SqFaults(SHAPE* s, const std::vector<SqSquare>& laid)
{
    std::string out;
    std::unordered_map<uint32_t, int64_t> twice;   // twice the area of each colour, shape units
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const SPOINT a = e->curve.anchor1, b = e->curve.anchor2;
        if (!e->curve.isLine || (a.x != b.x && a.y != b.y)) {
            out += "not a side " + CuPoint(a) + CuPoint(b) + "\n";
            continue;
        }
        // Half 1 runs along the side to the right of the edge's direction
        // (y grows downwards), half 0 along its left.
        const SCOORD dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
        const SCOORD off = cuTwip / 4;
        const SPOINT m{a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2};
        const SPOINT right{m.x - dy * off, m.y + dx * off}, left{m.x + dy * off, m.y - dx * off};
        const uint32_t shown[2] = {SqColorOf(s, e->half[0].fill), SqColorOf(s, e->half[1].fill)};
        const uint32_t wanted[2] = {SqColorAt(laid, left), SqColorAt(laid, right)};
        for (int h = 0; h < 2; ++h) {
            if (shown[h] != wanted[h]) {
                char line[160];
                std::snprintf(line, sizeof line, "edge (%d,%d)-(%d,%d) half %d: %08x, beside it %08x\n",
                              a.x / cuTwip, a.y / cuTwip, b.x / cuTwip, b.y / cuTwip, h, shown[h], wanted[h]);
                out += line;
            }
        }
        const int64_t cross = int64_t{a.x} * b.y - int64_t{b.x} * a.y;
        twice[shown[1]] += cross;
        twice[shown[0]] -= cross;
    }
    // The squares' own areas, cell by cell of the grid of their sides.
    std::vector<SCOORD> xs, ys;
    for (const SqSquare& q : laid) {
        xs.insert(xs.end(), {q.x0, q.x1});
        ys.insert(ys.end(), {q.y0, q.y1});
    }
    for (std::vector<SCOORD>* v : {&xs, &ys}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    std::unordered_map<uint32_t, int64_t> expected;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            const SPOINT c{(xs[i] + xs[i + 1]) * cuTwip / 2, (ys[j] + ys[j + 1]) * cuTwip / 2};
            expected[SqColorAt(laid, c)] += int64_t{xs[i + 1] - xs[i]} * (ys[j + 1] - ys[j]);
        }
    }
    expected.erase(0);
    twice.erase(0);
    const int64_t unit = int64_t{2} * cuTwip * cuTwip;
    for (const SqSquare& q : laid) {
        const int64_t want = expected.count(q.color) ? expected[q.color] : 0;
        const int64_t got = twice.count(q.color) ? twice[q.color] / unit : 0;
        if (want != got || (twice.count(q.color) && twice[q.color] % unit != 0)) {
            out += "colour " + std::to_string(q.color & 0xffffffu) + ": area " + std::to_string(got) +
                   ", the squares show " + std::to_string(want) + "\n";
        }
    }
    return out;
}

// Squares sharing sides in a row, a bar and a square meeting at a corner,
// and two squares side by side within a frame, each laid with its path run
// either way round (which puts its fill on the other half of its edges):
// the areas built near a rectangle over the left end alone, where the
// loops further right miss it but share sides with those meeting it, find
// at every point within it what the whole build finds.
TEST_F(ShapeMarkMergeTest, AreasBuiltNearARectangleCountLoopsSharingSidesWithOnesLeftOut)
{
    const struct {
        const char* name;
        std::vector<std::array<SCOORD, 4>> squares;   // in the order laid
    } drawings[] = {
        {"three in a row", {{20, 0, 30, 10}, {10, 0, 20, 10}, {0, 0, 10, 10}}},
        {"a bar on a corner", {{210, 10, 220, 20}, {10, 10, 210, 20}, {0, 0, 10, 10}}},
        {"two side by side within a frame", {{0, 0, 100, 40}, {40, 10, 60, 30}, {60, 10, 80, 30}}},
    };
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.name);
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "paths reversed" : "paths as drawn");
            CuShape whole, near;
            uint32_t color = 0xff000001u;
            for (const auto& q : d.squares) {
                for (SHAPE* s : {whole.get(), near.get()})
                    SqMerge(s, {q[0], q[1], q[2], q[3], color}, reversed, true);
                ++color;
            }
            ASSERT_EQ(0, ShapeBuildAreas(whole.get()));
            for (SCOORD x0 : {-5, 0, 5, 35}) {
                const SRECT b = {x0 * cuTwip, (x0 + 12) * cuTwip, -5 * cuTwip, 25 * cuTwip};
                SRECT touched;
                ASSERT_EQ(0, ShapeBuildAreasNear(near.get(), &b, &touched));
                for (SCOORD y = -4; y <= 24; y += 2) {
                    for (SCOORD x = x0 + 1; x < x0 + 12; x += 2) {
                        const SPOINT p = mergetest::PointTw(x, y);
                        SCOPED_TRACE(CuPoint(p));
                        const SHAPE_AREA* a = ShapeFindArea(whole.get(), &p);
                        const SHAPE_AREA* c = ShapeFindAreaNear(near.get(), &p, &touched);
                        ASSERT_NE(nullptr, a);
                        ASSERT_NE(nullptr, c);
                        EXPECT_EQ(a->fill, c->fill);
                        EXPECT_EQ(a->level, c->level);
                    }
                }
                ShapeFreeAreasNear(near.get(), &touched);
            }
            ShapeFreeAreas(whole.get());
        }
    }
}

// Squares sharing sides, meeting at corners, lying within one another and
// laid at random on a grid fine enough for many sides to share a line,
// merged in every order (all orders of the small sets, shuffles of the
// random ones), with their paths run either way round, with the drawing
// simplified after each merge or not: each side of every edge shows the
// colour of the squares beside it, and every colour keeps its area. With
// the areas built for every merge (near other edges or not), with those of
// every loop built for each merge near other edges, and with the plain
// walks, the drawing comes out the same, edge for edge.
TEST_F(ShapeMarkMergeTest, FilledSquaresMergedInAnyOrderShowTheLastSquareOnEverySide)
{
    struct Row {
        const char* name;
        std::vector<SqSquare> squares;   // none: made from `seed`
        uint32_t seed = 0;
    };
    auto random = [](uint32_t seed) {
        mergetest::Lcg rng{seed};
        std::vector<SqSquare> out;
        for (uint32_t i = 0; i < 14; ++i) {
            const SCOORD x = 10 * rng.Next(12), y = 10 * rng.Next(12);
            const SCOORD w = 10 * (1 + rng.Next(5)), h = rng.Next(3) == 0 ? 10 * (1 + rng.Next(5)) : w;
            out.push_back({x, y, x + w, y + h, 0xff000001u + i});
        }
        return out;
    };
    std::vector<Row> rows = {
        // A row of three squares, the outer side of the last one on the
        // line of none of the others.
        {"three in a row", {{20, 0, 30, 10, 0xff000001u}, {10, 0, 20, 10, 0xff000002u}, {0, 0, 10, 10, 0xff000003u}}},
        // A long bar touching a square at a corner and ending on a small one.
        {"bar between a small square and a corner",
         {{210, 10, 220, 20, 0xff000001u}, {10, 10, 210, 20, 0xff000002u}, {0, 0, 10, 10, 0xff000003u}}},
        // A square on the end of a bar, the bar touching a third at a corner.
        {"square over the end of a bar, a corner beside it",
         {{10, 10, 70, 20, 0xff000001u}, {60, 10, 70, 20, 0xff000002u}, {0, 0, 10, 10, 0xff000003u}}},
        {"four about one corner",
         {{0, 0, 10, 10, 0xff000001u}, {10, 0, 20, 10, 0xff000002u}, {0, 10, 10, 20, 0xff000003u},
          {10, 10, 20, 20, 0xff000004u}}},
        {"a diagonal of corners",
         {{0, 0, 10, 10, 0xff000001u}, {10, 10, 20, 20, 0xff000002u}, {20, 20, 30, 30, 0xff000003u},
          {30, 30, 40, 40, 0xff000004u}}},
        {"nested on one side",
         {{0, 0, 40, 40, 0xff000001u}, {0, 10, 20, 30, 0xff000002u}, {0, 15, 10, 25, 0xff000003u},
          {40, 0, 50, 40, 0xff000004u}}},
        // A square well inside one of two sharing a side, the other
        // further off than the square's margin.
        {"inside one of two sharing a side",
         {{0, 0, 100, 40, 0xff000001u}, {100, 0, 140, 40, 0xff000002u}, {40, 10, 50, 20, 0xff000003u}}},
        {"a row sharing its sides",
         {{0, 0, 10, 10, 0xff000001u}, {10, 0, 30, 10, 0xff000002u}, {30, 0, 40, 10, 0xff000003u},
          {40, 0, 300, 10, 0xff000004u}}},
    };
    for (uint32_t seed = 1; seed <= 12; ++seed)
        rows.push_back({"random", {}, seed});
    const struct {
        const char* name;
        MkLookups lookups;
    } paths[] = {
        {"every fast path", {}},
        {"areas built for every mark", {true, true, true, false, true, true, true, true, true}},
        {"areas of every loop for marks near others", {true, true, true, true, true, true, true, true, false}},
        {"plain walks", {false, false, false, false, false, false, false, false, false}},
    };
    int drawings = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.seed));
        const std::vector<SqSquare> squares = row.seed ? random(row.seed) : row.squares;
        // Every order of a small set; of a large one, as made, backwards
        // and shuffled.
        std::vector<std::vector<SqSquare>> orders;
        if (squares.size() <= 4) {
            std::vector<size_t> at(squares.size());
            for (size_t i = 0; i < at.size(); ++i)
                at[i] = i;
            do {
                std::vector<SqSquare> o;
                for (size_t i : at)
                    o.push_back(squares[i]);
                orders.push_back(o);
            } while (std::next_permutation(at.begin(), at.end()));
        } else {
            orders.push_back(squares);
            orders.emplace_back(squares.rbegin(), squares.rend());
            mergetest::Lcg rng{row.seed * 7919u};
            for (int k = 0; k < 2; ++k) {
                std::vector<SqSquare> o = squares;
                for (size_t i = o.size() - 1; i > 0; --i)
                    std::swap(o[i], o[static_cast<size_t>(rng.Next(static_cast<SCOORD>(i + 1)))]);
                orders.push_back(o);
            }
        }
        for (size_t k = 0; k < orders.size(); ++k) {
            for (bool reversed : {false, true}) {
                for (bool simplify : {true, false}) {
                    SCOPED_TRACE("order " + std::to_string(k) + (reversed ? ", paths reversed" : "") +
                                 (simplify ? ", simplified" : ""));
                    std::string first;
                    for (const auto& path : paths) {
                        SCOPED_TRACE(path.name);
                        MkSetLookups(path.lookups);
                        CuShape s;
                        for (const SqSquare& q : orders[k])
                            SqMerge(s.get(), q, reversed, simplify);
                        ASSERT_EQ("", PlanarMapCheck(s.get()));
                        EXPECT_EQ("", SqFaults(s.get(), orders[k]));
                        const std::string print = CuFingerprint(s.get());
                        if (first.empty())
                            first = print;
                        else
                            EXPECT_TRUE(first == print) << "the drawing differs from the one of every fast path";
                        ++drawings;
                    }
                }
            }
        }
    }
    EXPECT_GT(drawings, 500);
}

} // namespace shape_clean_up_tests
