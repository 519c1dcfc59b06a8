// The contour tree built with the bounds index over long sibling lists is the
// tree the plain sibling scan builds: same contours, same nesting, same order
// of children, and the clean-up that reads the tree leaves the same edges.
#include "Geometry/ContourNesting.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/QTree.h"
#include "Geometry/ShapeMerge.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace contour_nesting_tests {

// Both merge the edge and fail the test on an error.
void NestLine(SHAPE* s, SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2, uint16_t line, uint16_t f0, uint16_t f1)
{
    ASSERT_EQ(0, mergetest::MergeLineTw(s, x1, y1, x2, y2, line, f0, f1));
}

void NestCurve(SHAPE* s, SCOORD x1, SCOORD y1, SCOORD cx, SCOORD cy, SCOORD x2, SCOORD y2, uint16_t f0, uint16_t f1)
{
    ASSERT_EQ(0, mergetest::MergeCurve(s, mergetest::CurveTw(x1, y1, cx, cy, x2, y2), 1, f0, f1));
}

void NestSquare(SHAPE* s, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, uint16_t fill, uint16_t line)
{
    NestLine(s, x0, y0, x1, y0, line, 0, fill);
    NestLine(s, x1, y0, x1, y1, line, 0, fill);
    NestLine(s, x1, y1, x0, y1, line, 0, fill);
    NestLine(s, x0, y1, x0, y0, line, 0, fill);
}

// The nodes of the shape's tree in pre-order with their boxes, flags and
// counts of edges (which decide when a node splits). Walking the edges
// recounts nodes, so this is taken before anything else walks them.
std::string NestNodes(SHAPE* s)
{
    std::string out;
    std::function<void(const QTREE_NODE*)> walk = [&](const QTREE_NODE* n) {
        int items = 0;
        for (void* link = n->list[0]; link; link = static_cast<QTREE_LINK*>(link)->next)
            ++items;
        out += "n" + std::to_string(n->level) + "." + std::to_string(n->index) + " " + std::to_string(n->box.xmin) +
               "," + std::to_string(n->box.ymin) + " g" + std::to_string(n->flags) + " k" +
               std::to_string(n->edgeCount) + " i" + std::to_string(items) + "\n";
        for (const QTREE_NODE* c : n->child) {
            if (c)
                walk(c);
        }
    };
    if (s->qtree.root)
        walk(s->qtree.root);
    return out;
}

// Edges in tree order with their curves and styles, then every contour in
// iteration order with its depth, first half-edge, size, bounds, fill and
// flags.
std::string NestFingerprint(SHAPE* s)
{
    std::string out;
    std::unordered_map<const SHAPE_EDGE*, int> edgeIndex;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        edgeIndex[e] = static_cast<int>(edgeIndex.size());
        const CURVE& c = e->curve;
        out += "e" + std::to_string(c.anchor1.x) + "," + std::to_string(c.anchor1.y) + "," +
               std::to_string(c.control.x) + "," + std::to_string(c.control.y) + "," + std::to_string(c.anchor2.x) +
               "," + std::to_string(c.anchor2.y) + " l" + std::to_string(e->line) + " f" +
               std::to_string(e->half[0].fill) + "/" + std::to_string(e->half[1].fill) + "\n";
    }
    SHAPE_CONTOUR_ITER it;
    ShapeContourIterInit(&it, s);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&it)) {
        const SHAPE_EDGE* e = HalfEdge(c->firstHalf);
        out += "c" + std::to_string(it.stack.size()) + " h" + std::to_string(edgeIndex[e]) + "." +
               std::to_string(c->firstHalf == &e->half[1] ? 1 : 0) + " n" + std::to_string(c->nHalves) + " b" +
               std::to_string(c->bounds.xmin) + "," + std::to_string(c->bounds.xmax) + "," +
               std::to_string(c->bounds.ymin) + "," + std::to_string(c->bounds.ymax) + " f" +
               std::to_string(c->fill) + " g" + std::to_string(c->flags) + "\n";
    }
    return out;
}

// The longest list of siblings in the contour tree.
int NestLongestList(SHAPE* s)
{
    int longest = 0;
    std::function<void(SHAPE_CONTOUR*)> walk = [&](SHAPE_CONTOUR* head) {
        int n = 0;
        for (SHAPE_CONTOUR* c = head; c; c = c->next) {
            ++n;
            walk(c->children);
        }
        longest = std::max(longest, n);
    };
    ShapeBuildContours(s);
    walk(s->contours);
    return longest;
}

// Builds the shape, simplifies it and traces all contours once more from
// scratch; the fingerprints after both steps.
std::string NestRun(const std::function<void(SHAPE*)>& build, bool indexed, int* longest)
{
    ShapeContourSetNestingIndex(indexed);
    SHAPE s;
    ShapeInit(&s, nullptr);
    for (int i = 0; i < 4; ++i) {
        SHAPE_FILL f{};
        f.color.all = 0xff102030u + static_cast<uint32_t>(i);
        ShapeFindFill(&s, &f);
    }
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = 20;
    ShapeFindLine(&s, &l);
    build(&s);
    ShapeSimplify(&s);
    std::string out = NestNodes(&s);
    // More lines over the simplified shape: where its nodes split depends on
    // the counts the contour build left.
    mergetest::Lcg rng{99};
    for (int i = 0; i < 12; ++i)
        NestLine(&s, rng.Next(12000), rng.Next(12000), rng.Next(12000), rng.Next(12000), 1, 0, 0);
    ShapeSimplify(&s);
    out += "more\n" + NestNodes(&s) + NestFingerprint(&s);
    EXPECT_EQ("", PlanarMapCheck(&s));

    mergetest::ForgetContours(&s);
    out += "rebuilt\n" + NestFingerprint(&s) + NestNodes(&s);
    *longest = NestLongestList(&s);
    ShapeFree(&s);
    ShapeContourSetNestingIndex(true);
    return out;
}

// The first line where the two prints differ, with its number.
std::string NestFirstDifference(const std::string& a, const std::string& b)
{
    size_t start = 0;
    int line = 1;
    for (;;) {
        size_t ea = a.find('\n', start), eb = b.find('\n', start);
        std::string la = a.substr(start, ea == std::string::npos ? std::string::npos : ea - start);
        std::string lb = b.substr(start, eb == std::string::npos ? std::string::npos : eb - start);
        if (la != lb || ea != eb)
            return "line " + std::to_string(line) + ": " + la + " | " + lb;
        if (ea == std::string::npos)
            return "";
        start = ea + 1;
        ++line;
    }
}

// Long lines and curves in a frame, then small squares, each followed by a
// search for the contour under it: each square is traced by a build of its
// own rectangle, nesting against long contours made before, whose rays leave
// that rectangle. The counts of the nodes are made stale before each search
// (above the lists' lengths, as removals leave them), also where no build
// walks; with
// `nodes` the nodes after each search are printed there.
void NestLocalChanges(SHAPE* s, std::string* nodes)
{
    mergetest::Lcg rng{404};
    for (int i = 0; i < 50; ++i) {
        if (i % 5 == 2)
            NestCurve(s, rng.Next(3000), rng.Next(12000), rng.Next(12000), rng.Next(12000), 12000 - rng.Next(3000),
                      rng.Next(12000), 1, 0);
        else
            NestLine(s, rng.Next(3000), rng.Next(12000), 12000 - rng.Next(3000), rng.Next(12000), 1,
                     static_cast<uint16_t>(i % 3), 0);
    }
    NestSquare(s, 100, 100, 11900, 11900, 2, 1);
    ShapeSimplify(s);
    std::function<void(QTREE_NODE*)> stale = [&](QTREE_NODE* n) {
        if (n->list[0])
            ++n->edgeCount;
        for (QTREE_NODE* c : n->child) {
            if (c)
                stale(c);
        }
    };
    for (int i = 0; i < 16; ++i) {
        SCOORD x = 200 + rng.Next(11000), y = 200 + rng.Next(11000), w = 30 + rng.Next(300);
        NestSquare(s, x, y, x + w, y + w, static_cast<uint16_t>(1 + i % 3), 1);
        stale(s->qtree.root);
        SPOINT p = mergetest::PointTw(x + w / 2, y + w / 2);
        ShapeFindContour(s, &p);
        if (nodes)
            *nodes += "find " + std::to_string(i) + "\n" + NestNodes(s);
    }
}

struct NestCase {
    const char* name;
    std::function<void(SHAPE*)> build;
};

std::vector<NestCase> NestCases()
{
    std::vector<NestCase> cases;
    cases.push_back({"sixty random long lines", [](SHAPE* s) {
                         mergetest::Lcg rng{2024};
                         for (int i = 0; i < 60; ++i)
                             NestLine(s, rng.Next(3000), rng.Next(12000), 12000 - rng.Next(3000), rng.Next(12000), 1,
                                      0, 0);
                     }});
    // Long slivers whose bounds span many cells of the finer levels of the
    // index, so that queries walk the cells that exist row by row.
    cases.push_back({"a hundred and twenty random long lines", [](SHAPE* s) {
                         mergetest::Lcg rng{4048};
                         for (int i = 0; i < 120; ++i)
                             NestLine(s, rng.Next(3000), rng.Next(12000), 12000 - rng.Next(3000), rng.Next(12000), 1,
                                      0, 0);
                     }});
    cases.push_back({"line through two hundred parallels", [](SHAPE* s) {
                         for (int i = 0; i < 200; ++i) {
                             SCOORD x = 100 + i * 11800 / 200;
                             NestLine(s, x, 100, x, 11900, 1, 0, 0);
                         }
                         ShapeSimplify(s);
                         NestLine(s, 50, 6003, 11950, 5993, 1, 0, 0);
                     }});
    cases.push_back({"filled random long lines", [](SHAPE* s) {
                         mergetest::Lcg rng{77};
                         for (int i = 0; i < 50; ++i) {
                             auto f0 = static_cast<uint16_t>(rng.Next(4));
                             auto f1 = static_cast<uint16_t>(rng.Next(4));
                             NestLine(s, rng.Next(12000), rng.Next(12000), rng.Next(12000), rng.Next(12000),
                                      static_cast<uint16_t>(rng.Next(2)), f0, f1);
                         }
                     }});
    cases.push_back({"random curves and lines", [](SHAPE* s) {
                         mergetest::Lcg rng{31};
                         for (int i = 0; i < 40; ++i) {
                             auto f0 = static_cast<uint16_t>(rng.Next(3));
                             auto f1 = static_cast<uint16_t>(rng.Next(3));
                             if (i % 2)
                                 NestCurve(s, rng.Next(12000), rng.Next(12000), rng.Next(12000), rng.Next(12000),
                                           rng.Next(12000), rng.Next(12000), f0, f1);
                             else
                                 NestLine(s, rng.Next(3000), rng.Next(12000), 12000 - rng.Next(3000),
                                          rng.Next(12000), 1, f0, f1);
                         }
                     }});
    cases.push_back({"squares with holes, nested and side by side", [](SHAPE* s) {
                         // Rings of nested squares in a row, with filled
                         // squares scattered over and between them.
                         for (int r = 0; r < 6; ++r) {
                             SCOORD x = 200 + r * 1900;
                             for (int d = 0; d < 8; ++d)
                                 NestSquare(s, x + 100 * d, 200 + 100 * d, x + 1800 - 100 * d, 2000 - 100 * d,
                                            static_cast<uint16_t>(1 + (d + r) % 3), 1);
                         }
                         mergetest::Lcg rng{5};
                         for (int i = 0; i < 120; ++i) {
                             SCOORD x = rng.Next(11500), y = rng.Next(11500), w = 20 + rng.Next(400);
                             NestSquare(s, x, y, x + w, y + w, static_cast<uint16_t>(1 + rng.Next(3)),
                                        static_cast<uint16_t>(rng.Next(2)));
                         }
                     }});
    cases.push_back({"small changes to long lines and curves, contours found between",
                     [](SHAPE* s) { NestLocalChanges(s, nullptr); }});
    // Separate squares inside squares drawn with short edges: the walk of
    // the tree meets loops of small squares before the loops around them,
    // so loops of both kinds find siblings that lie inside them.
    cases.push_back({"separate squares inside squares of short edges", [](SHAPE* s) {
                         mergetest::Lcg rng{808};
                         auto brokenSquare = [&](SCOORD x0, SCOORD y0, SCOORD side, uint16_t f0, uint16_t f1) {
                             const SCOORD step = side / 24;
                             for (SCOORD t = 0; t < side; t += step) {
                                 const SCOORD u = std::min(side, t + step);
                                 NestLine(s, x0 + t, y0, x0 + u, y0, 1, f0, f1);
                                 NestLine(s, x0 + side, y0 + t, x0 + side, y0 + u, 1, f0, f1);
                                 NestLine(s, x0 + side - t, y0 + side, x0 + side - u, y0 + side, 1, f0, f1);
                                 NestLine(s, x0, y0 + side - t, x0, y0 + side - u, 1, f0, f1);
                             }
                         };
                         for (int by = 0; by < 2; ++by) {
                             for (int bx = 0; bx < 2; ++bx) {
                                 const SCOORD x0 = 300 + bx * 5800, y0 = 300 + by * 5800;
                                 brokenSquare(x0, y0, 5400, static_cast<uint16_t>(rng.Next(3)),
                                              static_cast<uint16_t>(rng.Next(3)));
                                 for (int i = 0; i < 25; ++i) {
                                     const SCOORD x = x0 + 300 + (i % 5) * 1000 + rng.Next(300);
                                     const SCOORD y = y0 + 300 + (i / 5) * 1000 + rng.Next(300);
                                     NestSquare(s, x, y, x + 200 + rng.Next(300), y + 200 + rng.Next(300),
                                                static_cast<uint16_t>(1 + rng.Next(3)),
                                                static_cast<uint16_t>(rng.Next(2)));
                                 }
                             }
                         }
                     }});
    // Loose segments across the middle, in the rings between concentric
    // squares: a segment's loop (itself on both sides) is met before the
    // loops of the square around it, which must take it in.
    cases.push_back({"loose segments between concentric squares", [](SHAPE* s) {
                         for (int i = 0; i < 8; ++i) {
                             const SCOORD r = 700 + 600 * i;
                             NestSquare(s, 6000 - r, 6000 - r, 6000 + r, 6000 + r, static_cast<uint16_t>(i % 3),
                                        1);
                             NestLine(s, 5900, 6000 - r + 200, 6100, 6000 - r + 260, 1, 0, 0);
                             NestLine(s, 6000 + r - 200, 5900, 6000 + r - 250, 6100, 1, 0, 0);
                         }
                     }});
    // Loops far smaller than the index's finest cells, dozens to a cell, of
    // both kinds and each around a smaller one: the index passes over most
    // of a cell's loops by their kind and midpoint alone.
    cases.push_back({"tiny squares inside tiny squares, crowded", [](SHAPE* s) {
                         for (int j = 0; j < 24; ++j) {
                             for (int i = 0; i < 24; ++i) {
                                 const SCOORD x = 3000 + i * 12 + (j % 2) * 5, y = 3000 + j * 12;
                                 NestSquare(s, x, y, x + 10, y + 10, static_cast<uint16_t>(1 + (i + j) % 3), 1);
                                 NestSquare(s, x + 3, y + 3, x + 7, y + 7, static_cast<uint16_t>((i * j) % 3), 1);
                             }
                         }
                     }});
    cases.push_back({"grid of filled squares", [](SHAPE* s) {
                         for (int i = 0; i <= 14; ++i) {
                             NestLine(s, 100 + i * 700, 100, 100 + i * 700, 100 + 14 * 700, 1, 1, 2);
                             NestLine(s, 100, 100 + i * 700, 100 + 14 * 700, 100 + i * 700, 1, 3, 1);
                         }
                         for (int i = 0; i < 14; ++i)
                             NestSquare(s, 300 + i * 700, 300 + i * 700, 500 + i * 700, 500 + i * 700, 2, 0);
                     }});
    return cases;
}

TEST(ContourNestingTest, IndexedNestingBuildsTheSameTreeAsTheSiblingScan)
{
    for (const NestCase& c : NestCases()) {
        SCOPED_TRACE(c.name);
        int longestScan = 0, longestIndexed = 0;
        std::string scan = NestRun(c.build, false, &longestScan);
        std::string indexed = NestRun(c.build, true, &longestIndexed);
        EXPECT_EQ(longestScan, longestIndexed);
        EXPECT_EQ("", NestFirstDifference(scan, indexed));
    }
}

// Builds of a small rectangle test points against long contours made
// before: the nodes their rays would walk outside that rectangle are left
// counted as those walks leave them.
TEST(ContourNestingTest, BuildsOfSmallChangesLeaveTheCountsOfTheWalksAlongTheirRays)
{
    std::string nodes[2];
    for (int indexed = 0; indexed < 2; ++indexed) {
        ShapeContourSetNestingIndex(indexed != 0);
        SHAPE s;
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, 3, 0xff102030u);
        mergetest::AddPlainLine(&s, 20);
        NestLocalChanges(&s, &nodes[indexed]);
        ShapeFree(&s);
    }
    ShapeContourSetNestingIndex(true);
    EXPECT_EQ("", NestFirstDifference(nodes[0], nodes[1]));
}

// A build that sets a node's count to the length of its list takes the
// length the tree keeps instead of walking the list: the nodes' counts, the
// trees and the contours after each step must be those the walks give, for
// every case, with the index and with the sibling scan, and through the
// builds of small changes whose rays recount nodes the builds never walk.
TEST(ContourNestingTest, NodeLengthsFromTheTreeCountAsWalkingTheLists)
{
    struct Restore {
        ~Restore() { ShapeContourSetNodeLengthsFromTree(true); }
    } restore;
    for (const NestCase& c : NestCases()) {
        for (int indexed = 0; indexed < 2; ++indexed) {
            SCOPED_TRACE(testing::Message() << c.name << (indexed ? ", indexed" : ", scanned"));
            std::string prints[2];
            int longest[2] = {0, 0};
            for (int fromTree = 0; fromTree < 2; ++fromTree) {
                ShapeContourSetNodeLengthsFromTree(fromTree != 0);
                prints[fromTree] = NestRun(c.build, indexed != 0, &longest[fromTree]);
            }
            EXPECT_EQ(longest[0], longest[1]);
            EXPECT_EQ("", NestFirstDifference(prints[0], prints[1]));
        }
    }
    std::string nodes[2];
    for (int fromTree = 0; fromTree < 2; ++fromTree) {
        ShapeContourSetNodeLengthsFromTree(fromTree != 0);
        SHAPE s;
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, 3, 0xff102030u);
        mergetest::AddPlainLine(&s, 20);
        NestLocalChanges(&s, &nodes[fromTree]);
        ShapeFree(&s);
    }
    EXPECT_FALSE(nodes[0].empty());
    EXPECT_EQ("", NestFirstDifference(nodes[0], nodes[1]));
}

TEST(ContourNestingTest, CasesNestAndHaveSiblingListsLongEnoughForTheIndex)
{
    // The comparison above only means something when sibling lists are
    // longer than those scanned directly and contours nest.
    // (The line through parallels is a tree of edges: one loop runs round it.)
    int longLists = 0;
    int nesting = 0;
    for (const NestCase& c : NestCases()) {
        int longest = 0;
        std::string print = NestRun(c.build, true, &longest);
        longLists += longest >= 64 ? 1 : 0;
        nesting += print.find("\nc2 ") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(longLists, 4);
    EXPECT_GE(nesting, 2);
}

// A sibling chain that loops back on itself (a damaged tree: once, a contour
// record the pool handed out twice) ends where it loops when a build meets
// it, instead of being walked, and its index grown, until memory runs out.
// The build runs in a child that an alarm ends within seconds, before such
// a walk could take much of the machine's memory.
int NestBuildOverLoopingChain()
{
    SHAPE s;
    ShapeInit(&s, nullptr);
    mergetest::AddSolidFills(&s, 1, 0xff102030u);
    for (int i = 0; i < 3; ++i)
        NestSquare(&s, 1000 * i, 0, 1000 * i + 500, 500, 1, 0);
    if (ShapeBuildContours(&s) != 0 || !s.contours)
        return 2;
    SHAPE_CONTOUR* last = s.contours;
    while (last->next)
        last = last->next;
    last->next = s.contours;
    SPOINT inside = {250 * mergetest::kTwip, 250 * mergetest::kTwip};
    SHAPE_CONTOUR* innermost = ShapeDoFindContour(s.contours, &inside);
    if (!innermost || !innermost->parent)
        return 3;   // not the child of a loop round the square
    ShapeContourFree(innermost);

    if (ShapeBuildContours(&s) != 0)
        return 4;
    int top = 0;
    for (SHAPE_CONTOUR* c = s.contours; c && top <= 3; c = c->next)
        ++top;
    if (top != 3)
        return 5;
    for (int i = 0; i < 3; ++i) {
        SPOINT p = {(1000 * i + 250) * mergetest::kTwip, 250 * mergetest::kTwip};
        SHAPE_CONTOUR* c = ShapeFindContour(&s, &p);
        if (!c || c->fill != 1)
            return 6;
    }
    ShapeFree(&s);
    return 0;
}

TEST(ContourNestingTest, SiblingChainThatLoopsEndsWhereItLoops)
{
    auto build = [] {
        ::alarm(5);
        std::_Exit(NestBuildOverLoopingChain());
    };
    EXPECT_EXIT(build(), ::testing::ExitedWithCode(0), "");
}

// Squares added without cutting their crossings make loops that cross: a
// loop placed below another may then reach beyond its bounds. The loops
// meeting a rectangle are the same, with the same owners, whether the walk
// passes over the contours below one whose bounds miss the rectangle or
// walks the whole tree.
TEST(ContourNestingTest, LoopsMeetingARectangleAreTheWholeWalksOverCrossingLoops)
{
    struct Square {
        SCOORD x0, y0, x1, y1;
    };
    const std::vector<std::vector<Square>> drawings = {
        {{0, 0, 1000, 1000}, {300, 300, 1600, 700}},
        {{0, 0, 1000, 1000}, {200, 200, 800, 800}, {400, 400, 1400, 600}},
        {{0, 0, 2000, 2000}, {100, 100, 900, 900}, {300, 300, 1200, 500}, {1500, 1500, 1700, 2400}},
    };
    int spilling = 0;
    int freedMarked = 0;
    int deepMarked = 0;
    for (size_t d = 0; d < drawings.size(); ++d) {
        SCOPED_TRACE(d);
        SHAPE s;
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, 1, 0xff102030u);
        s.flags |= SHAPE::shapePlainAdd;
        for (const Square& q : drawings[d])
            NestSquare(&s, q.x0, q.y0, q.x1, q.y1, 1, 0);
        s.flags &= static_cast<uint16_t>(~SHAPE::shapePlainAdd);
        ASSERT_EQ(0, ShapeBuildContours(&s));
        SHAPE_CONTOUR_ITER iter;
        iter.next = s.contours;
        while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter))
            spilling += (c->flags & SHAPE_CONTOUR::contourChildSpills) ? 1 : 0;
        std::vector<SHAPE_CONTOUR*> skipped, skippedOwners, whole, wholeOwners;
        auto compare = [&] {
            for (SCOORD y = -200; y <= 2600; y += 100) {
                for (SCOORD x = -200; x <= 2200; x += 100) {
                    const SRECT r = {x * mergetest::kTwip, (x + 60) * mergetest::kTwip, y * mergetest::kTwip,
                                     (y + 60) * mergetest::kTwip};
                    ShapeLoopsMeeting(&s, &r, &skipped, &skippedOwners);
                    ShapeLoopsMeetingSetSkipsSubtrees(false);
                    ShapeLoopsMeeting(&s, &r, &whole, &wholeOwners);
                    ShapeLoopsMeetingSetSkipsSubtrees(true);
                    ASSERT_EQ(whole, skipped) << x << "," << y;
                    ASSERT_EQ(wholeOwners, skippedOwners) << x << "," << y;
                }
            }
        };
        // Every contour above a marked one is marked (the walk's stack holds
        // the contours above the one it hands out, and that one when it has
        // children).
        auto marksHold = [&] {
            SHAPE_CONTOUR_ITER walk;
            walk.next = s.contours;
            while (SHAPE_CONTOUR* c = ShapeContourIterNext(&walk)) {
                if (!(c->flags & SHAPE_CONTOUR::contourChildSpills))
                    continue;
                for (SHAPE_CONTOUR* above : walk.stack) {
                    EXPECT_TRUE(above == c || (above->flags & SHAPE_CONTOUR::contourChildSpills));
                }
            }
        };
        compare();
        marksHold();
        // The deepest contour marked by hand marks every one above it.
        {
            SHAPE_CONTOUR_ITER walk;
            walk.next = s.contours;
            SHAPE_CONTOUR* deepest = nullptr;
            size_t depth = 0;
            while (SHAPE_CONTOUR* c = ShapeContourIterNext(&walk)) {
                const size_t above = walk.stack.size() - (c->children ? 1 : 0);
                if (!deepest || above > depth) {
                    deepest = c;
                    depth = above;
                }
            }
            ASSERT_NE(nullptr, deepest);
            if (depth >= 2) {
                ++deepMarked;
                ShapeContourMarkSpills(deepest);
                marksHold();
                compare();
            }
        }
        // A marked contour below another, freed: its children rise to its
        // parent, which its mark had marked already.
        SHAPE_CONTOUR* raised = nullptr;
        iter = SHAPE_CONTOUR_ITER{};
        iter.next = s.contours;
        while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
            if ((c->flags & SHAPE_CONTOUR::contourChildSpills) && c->children && iter.parent) {
                raised = c;
                break;
            }
        }
        if (raised) {
            ++freedMarked;
            ShapeContourFree(raised);
            compare();
            marksHold();
        }
        ShapeFree(&s);
    }
    EXPECT_GT(spilling, 0);
    EXPECT_GT(freedMarked, 0);
    EXPECT_GT(deepMarked, 0);
}

// Loops come and go at the top of the tree while its index is kept: squares
// drawn in steps, some added without cutting their crossings (so that a
// loop standing at the top comes to hold one reaching beyond it), one drawn
// round loops at the top (which go below it), and top-level loops holding
// others freed by hand (which raise those to the top). After every step the
// loops meeting each small rectangle, with their owners, are those found
// without the index and by the walk of the whole tree, and the tree is the
// one built with the index never made.
TEST(ContourNestingTest, TheIndexOfTheTopLevelLoopsFollowsLoopsThatComeAndGo)
{
    struct Square {
        SCOORD x0, y0, x1, y1;
    };
    struct Step {
        std::vector<Square> squares;
        bool plainAdd = false;   // crossings left uncut
        bool freeTop = false;    // free the first top-level loop holding others, then build
    };
    std::vector<Square> grid;
    for (int i = 0; i < 48; ++i)
        grid.push_back({(i % 8) * 250, (i / 8) * 250, (i % 8) * 250 + 120, (i / 8) * 250 + 120});
    const std::vector<std::vector<Step>> drawings = {
        {{{{0, 0, 1000, 1000}}}, {{{300, 300, 1600, 700}}, true}, {{}, false, true}, {{{2000, 0, 2400, 400}}}},
        {{grid}, {{{-100, -100, 2100, 1600}}}, {{{600, 600, 2600, 700}}, true}, {{}, false, true},
         {{}, false, true}, {{{1900, 1900, 2300, 2300}}}},
        {{{{0, 0, 2000, 2000}}}, {{{200, 200, 1800, 1800}}}, {{{400, 400, 2400, 600}}, true},
         {{{2200, 100, 2600, 2500}}, true}, {{}, false, true}, {{{500, 500, 900, 900}}}},
    };
    int spillingTops = 0, freed = 0, compared = 0;
    for (size_t d = 0; d < drawings.size(); ++d) {
        SCOPED_TRACE(d);
        std::vector<std::string> trees[2];
        for (int indexed = 1; indexed >= 0; --indexed) {
            ShapeLoopsMeetingSetTopIndex(indexed != 0);
            SHAPE s;
            ShapeInit(&s, nullptr);
            mergetest::AddSolidFills(&s, 1, 0xff102030u);
            std::vector<SHAPE_CONTOUR*> near, nearOwners, plain, plainOwners, whole, wholeOwners;
            auto compare = [&] {
                for (SCOORD y = -200; y <= 2600; y += 100) {
                    for (SCOORD x = -200; x <= 2700; x += 100) {
                        const SRECT r = {x * mergetest::kTwip, (x + 60) * mergetest::kTwip,
                                         y * mergetest::kTwip, (y + 60) * mergetest::kTwip};
                        ShapeLoopsMeeting(&s, &r, &near, &nearOwners);
                        ShapeLoopsMeetingSetTopIndex(false);
                        ShapeLoopsMeeting(&s, &r, &plain, &plainOwners);
                        ShapeLoopsMeetingSetSkipsSubtrees(false);
                        ShapeLoopsMeeting(&s, &r, &whole, &wholeOwners);
                        ShapeLoopsMeetingSetSkipsSubtrees(true);
                        ShapeLoopsMeetingSetTopIndex(indexed != 0);
                        ASSERT_EQ(whole, near) << x << "," << y;
                        ASSERT_EQ(wholeOwners, nearOwners) << x << "," << y;
                        ASSERT_EQ(whole, plain) << x << "," << y;
                        ++compared;
                    }
                }
            };
            for (size_t i = 0; i < drawings[d].size(); ++i) {
                SCOPED_TRACE(i);
                const Step& step = drawings[d][i];
                if (step.plainAdd)
                    s.flags |= SHAPE::shapePlainAdd;
                for (const Square& q : step.squares)
                    NestSquare(&s, q.x0, q.y0, q.x1, q.y1, 1, 0);
                s.flags &= static_cast<uint16_t>(~SHAPE::shapePlainAdd);
                if (step.freeTop) {
                    ASSERT_EQ(0, ShapeBuildContours(&s));
                    SHAPE_CONTOUR* top = s.contours;
                    while (top && !top->children)
                        top = top->next;
                    ASSERT_NE(nullptr, top);
                    ShapeContourFree(top);
                    freed += indexed;
                    compare();
                }
                ASSERT_EQ(0, ShapeBuildContours(&s));
                compare();
                for (SHAPE_CONTOUR* c = s.contours; c; c = c->next)
                    spillingTops += indexed && (c->flags & SHAPE_CONTOUR::contourChildSpills) ? 1 : 0;
                trees[indexed].push_back(NestFingerprint(&s));
            }
            ShapeFree(&s);
        }
        ShapeLoopsMeetingSetTopIndex(true);
        EXPECT_EQ(trees[0], trees[1]);
    }
    EXPECT_GT(spillingTops, 0);
    EXPECT_GT(freed, 0);
    EXPECT_GT(compared, 10000);
}

// A tree whose chain of siblings, or of children, comes back on itself is
// walked to an end: the walk of the contours, the areas' build over them and
// a search for a point's contour each meet at most two contours per edge.
// Each runs in a child that an alarm ends within seconds; the link that
// made the loop is undone before the shape is freed.
int NestWalkOverLoopingTree(bool children)
{
    SHAPE s;
    ShapeInit(&s, nullptr);
    mergetest::AddSolidFills(&s, 1, 0xff102030u);
    for (int i = 0; i < 3; ++i)
        NestSquare(&s, 1000 * i, 0, 1000 * i + 500, 500, 1, 0);
    if (ShapeBuildContours(&s) != 0 || !s.contours)
        return 2;
    SHAPE_CONTOUR** damaged = nullptr;
    if (children) {
        // The innermost contour of the first square holds the whole top list.
        SPOINT inside = {250 * mergetest::kTwip, 250 * mergetest::kTwip};
        SHAPE_CONTOUR* innermost = ShapeDoFindContour(s.contours, &inside);
        if (!innermost || innermost->children)
            return 3;
        innermost->children = s.contours;
        damaged = &innermost->children;
    } else {
        SHAPE_CONTOUR* last = s.contours;
        while (last->next)
            last = last->next;
        last->next = s.contours;
        damaged = &last->next;
    }
    const int64_t most = 2 * int64_t{s.nEdges} + 1;
    SHAPE_CONTOUR_ITER iter;
    iter.next = s.contours;
    int64_t met = 0;
    while (ShapeContourIterNext(&iter))
        ++met;
    if (met < 6 || met > most)
        return 4;
    ShapeBuildAreasOfContours(&s);
    if (!s.areas)
        return 5;
    *damaged = nullptr;
    ShapeFree(&s);
    return 0;
}

TEST(ContourNestingTest, WalksOfATreeWhoseChainsLoopEnd)
{
    for (bool children : {false, true}) {
        SCOPED_TRACE(children ? "children" : "siblings");
        auto walk = [children] {
            ::alarm(5);
            std::_Exit(NestWalkOverLoopingTree(children));
        };
        EXPECT_EXIT(walk(), ::testing::ExitedWithCode(0), "");
    }
}

// A build that runs out of memory part-way leaves the contours it made and
// the tree's counts as the sibling scan leaves them.
class ContourNestingFailTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override
    {
        MemoryFailAfter(-1);
        ShapeContourSetNestingIndex(true);
    }
};

std::string NestFailedBuild(bool indexed, int allocations)
{
    SHAPE s;
    ShapeInit(&s, nullptr);
    mergetest::Lcg rng{2024};
    for (int i = 0; i < 60; ++i)
        NestLine(&s, rng.Next(3000), rng.Next(12000), 12000 - rng.Next(3000), rng.Next(12000), 1, 0, 0);
    ShapeSimplify(&s);
    // Cutting edges leaves node counts above the lengths of their lists.
    for (int i = 0; i < 12; ++i)
        NestLine(&s, rng.Next(12000), rng.Next(12000), rng.Next(12000), rng.Next(12000), 1, 0, 0);
    ShapeContourSetNestingIndex(indexed);
    MemoryFailAfter(allocations);
    int err = ShapeBuildContours(&s);
    MemoryFailAfter(-1);
    std::string out = "err " + std::to_string(err) + "\n" + NestNodes(&s);
    int made = 0;
    std::function<void(SHAPE_CONTOUR*, int)> walk = [&](SHAPE_CONTOUR* head, int depth) {
        for (SHAPE_CONTOUR* c = head; c; c = c->next) {
            ++made;
            out += "c" + std::to_string(depth) + " n" + std::to_string(c->nHalves) + " b" +
                   std::to_string(c->bounds.xmin) + "," + std::to_string(c->bounds.ymin) + "\n";
            walk(c->children, depth + 1);
        }
    };
    walk(s.contours, 0);
    out += "made " + std::to_string(made) + "\n";
    ShapeFree(&s);
    ShapeContourSetNestingIndex(true);
    return out;
}

TEST_P(ContourNestingFailTest, StoppedBuildLeavesWhatTheScanLeaves)
{
    std::string scan = NestFailedBuild(false, GetParam());
    std::string indexed = NestFailedBuild(true, GetParam());
    EXPECT_EQ(0u, scan.find("err -")) << scan.substr(0, 20);
    EXPECT_EQ("", NestFirstDifference(scan, indexed));
}

INSTANTIATE_TEST_SUITE_P(Allocations, ContourNestingFailTest, ::testing::Values(20, 100, 250, 400, 550));

// The chain benchmark's drawing of 1000 random long lines: merged, cleaned
// up and walked, with the bounds index and band tables and with the plain
// sibling scan. Run by hand (--gtest_also_run_disabled_tests): the plain
// scan takes many minutes at this size.
TEST(ContourNestingTest, DISABLED_ThousandLongLinesNestAsTheSiblingScanDoes)
{
    std::string prints[2];
    for (int indexed = 0; indexed < 2; ++indexed) {
        ShapeContourSetNestingIndex(indexed != 0);
        SHAPE s;
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, 1, 0xff336699u);
        mergetest::AddPlainLine(&s, 20);
        mergetest::Lcg rng{2024};
        for (int i = 0; i < 1000; ++i)
            NestLine(&s, rng.Next(3000), rng.Next(12000), 12000 - rng.Next(3000), rng.Next(12000), 1, 0, 0);
        ShapeSimplify(&s);
        prints[indexed] = NestNodes(&s);
        prints[indexed] += NestFingerprint(&s) + NestNodes(&s);
        ShapeFree(&s);
    }
    ShapeContourSetNestingIndex(true);
    EXPECT_EQ("", NestFirstDifference(prints[0], prints[1]));
    EXPECT_GT(prints[1].size(), 1000000u);
}

} // namespace contour_nesting_tests
