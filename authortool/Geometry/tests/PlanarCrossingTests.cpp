#include "Geometry/ShapeMerge.h"

#include "Geometry/Curve.h"
#include "Geometry/QTree.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace planar_crossing_tests {

using mergetest::CurveTw;
using mergetest::Lcg;
using mergetest::LineTw;
using mergetest::MergeCurve;
constexpr SCOORD T = mergetest::kTwip;

// A fresh shape with three solid fills and one line.
struct CrossingShape {
    SHAPE s;
    CrossingShape()
    {
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, 3, 0xff000010u);
        mergetest::AddPlainLine(&s, 20);
    }
    ~CrossingShape() { ShapeFree(&s); }
    CrossingShape(const CrossingShape&) = delete;
    CrossingShape& operator=(const CrossingShape&) = delete;
};

// Every edge as its anchors in twips (lower anchor first), with whether it
// is straight.
using Span = std::tuple<SCOORD, SCOORD, SCOORD, SCOORD, bool>;

std::multiset<Span> Spans(SHAPE* s)
{
    std::multiset<Span> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        std::pair<SCOORD, SCOORD> a{e->curve.anchor1.x / T, e->curve.anchor1.y / T};
        std::pair<SCOORD, SCOORD> b{e->curve.anchor2.x / T, e->curve.anchor2.y / T};
        if (b < a)
            std::swap(a, b);
        out.insert({a.first, a.second, b.first, b.second, e->curve.isLine != 0});
    }
    return out;
}

// Two edges that share one anchor and whose bounds meet along a side (not
// in a single point) may still overlap or touch elsewhere: a straight edge
// along part of another, or a flat curve ending on a straight edge. Both
// must be cut there, with the plain scan and the fast one alike.
TEST(PlanarCrossingTest, EdgesSharingAnAnchorWithBoundsMeetingAlongASideAreCut)
{
    struct Case {
        const char* name;
        std::vector<CURVE> edges;
        std::multiset<Span> expected;
    };
    const Case cases[] = {
        {"straight edge along the end of a longer one",
         {LineTw(0, 100, 200, 100), LineTw(50, 100, 200, 100)},
         {{0, 100, 50, 100, true}, {50, 100, 200, 100, true}}},
        {"upright edge along the start of a longer one",
         {LineTw(100, 0, 100, 200), LineTw(100, 0, 100, 50)},
         {{100, 0, 100, 50, true}, {100, 50, 100, 200, true}}},
        {"flat curve ending on a straight edge",
         {LineTw(0, 100, 300, 100), CurveTw(0, 100, 50, 110, 100, 100)},
         {{0, 100, 100, 100, true}, {100, 100, 300, 100, true}, {0, 100, 100, 100, false}}},
    };
    for (const Case& k : cases) {
        for (bool cache : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (cache ? " (fast scan)" : " (plain scan)"));
            ShapeMergeSetScanCache(cache);
            CrossingShape cs;
            for (const CURVE& c : k.edges)
                ASSERT_EQ(0, MergeCurve(&cs.s, c, 1, 1, 0));
            EXPECT_EQ("", PlanarMapCheck(&cs.s, {true, false}));
            EXPECT_EQ(k.expected, Spans(&cs.s));
        }
    }
    ShapeMergeSetScanCache(true);
}

// A path of four points (a pen stroke of four clicks): a long line, then a
// thin spike out along it and back across it, leaving the line's end at one
// degree and running within a few twips of it for thousands of twips. It
// merges as the line and the spike cut once, where they cross, at every
// size and in either order, with both scans: nothing zips the two together
// a grid step at a time from their shared anchor.
TEST(PlanarCrossingTest, ASpikeAlongALineFromItsEndIsCutOnlyWhereItCrosses)
{
    struct Case {
        double scale;   // about the corner at (-4000, -4000)
        bool spikeFirst;
    };
    const Case cases[] = {{1.0, false}, {0.8, false}, {0.6, false}, {1.0, true}, {0.6, true}};
    for (const Case& k : cases) {
        for (bool cache : {false, true}) {
            SCOPED_TRACE(std::to_string(k.scale) + (k.spikeFirst ? " spike first" : " line first") +
                         (cache ? " (fast scan)" : " (plain scan)"));
            ShapeMergeSetScanCache(cache);
            auto at = [&](double x, double y) {
                return SPOINT{static_cast<SCOORD>(std::lround(-4000 + (x + 4000) * k.scale)) * T,
                              static_cast<SCOORD>(std::lround(-4000 + (y + 4000) * k.scale)) * T};
            };
            const SPOINT start = at(975, 800), corner = at(-4000, -3968), tip = at(975, 975), end = at(-4000, -4000);
            CURVE line, spike;
            CurveSetLine(&start, &corner, &line);
            CurveSet(&corner, &tip, &end, &spike);
            CrossingShape cs;
            for (const CURVE& c : k.spikeFirst ? std::vector<CURVE>{spike, line} : std::vector<CURVE>{line, spike})
                ASSERT_EQ(0, MergeCurve(&cs.s, c, 1, 1, 0));
            EXPECT_EQ("", PlanarMapCheck(&cs.s, {true, false}));
            // Where the spike comes back across the line.
            auto side = [&](double t) {
                const double u = 1 - t;
                const double x = u * u * corner.x + 2 * u * t * tip.x + t * t * end.x;
                const double y = u * u * corner.y + 2 * u * t * tip.y + t * t * end.y;
                return (double(start.x) - corner.x) * (y - corner.y) - (double(start.y) - corner.y) * (x - corner.x);
            };
            double lo = 0.5, hi = 1.0;
            for (int i = 0; i < 60; ++i)
                (side(lo) * side(0.5 * (lo + hi)) > 0 ? lo : hi) = 0.5 * (lo + hi);
            const double u = 1 - lo;
            const double cx = u * u * corner.x + 2 * u * lo * tip.x + lo * lo * end.x;
            const double cy = u * u * corner.y + 2 * u * lo * tip.y + lo * lo * end.y;
            ASSERT_EQ(4, cs.s.nEdges);
            int straight = 0;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &cs.s.qtree, 0, nullptr);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
                straight += e->curve.isLine ? 1 : 0;
                // One anchor of each edge is a point of the path, the other
                // the crossing, within a twip.
                const SPOINT& a = e->curve.anchor1;
                const SPOINT& b = e->curve.anchor2;
                const bool aInput = a == start || a == corner || a == end;
                EXPECT_NE(aInput, b == start || b == corner || b == end);
                const SPOINT& cut = aInput ? b : a;
                EXPECT_NEAR(cut.x, cx, T);
                EXPECT_NEAR(cut.y, cy, T);
            }
            EXPECT_EQ(2, straight);
        }
    }
    ShapeMergeSetScanCache(true);
}

// Long lines across a square of 3000 twips, each rising or falling by at
// most 4 twips; every fifth is a curve pulled towards a random point.
void AddNearlyParallel(SHAPE* s, Lcg& rng, int count)
{
    for (int i = 0; i < count; ++i) {
        SCOORD y1 = rng.Next(3000);
        SCOORD y2 = y1 + rng.Next(9) - 4;
        SCOORD x2 = 3000 - rng.Next(750);
        SCOORD x1 = rng.Next(750);
        CURVE c = LineTw(x1, y1, x2, y2);
        if (i % 5 == 4) {
            SCOORD cx = rng.Next(3000);
            SCOORD cy = rng.Next(3000);
            c.isLine = 0;
            c.control = {cx * T, cy * T};
        }
        ASSERT_EQ(0, MergeCurve(s, c, 1, static_cast<uint16_t>(i % 3), 0));
    }
}

// Nearly parallel long lines and flat curves over a shape that was
// simplified once: their pieces snap onto the grid lines of the edges they
// cut and run along them or end on them. Both scans must leave a planar map.
TEST(PlanarCrossingTest, NearlyParallelLongEdgesLeaveNoCrossing)
{
    std::vector<uint32_t> seeds{3, 13, 20, 22, 43, 51, 54, 56};
    for (uint32_t seed : seeds) {
        SCOPED_TRACE(seed);
        std::multiset<Span> spans[2];
        for (int cache = 0; cache < 2; ++cache) {
            SCOPED_TRACE(cache != 0 ? "fast scan" : "plain scan");
            ShapeMergeSetScanCache(cache != 0);
            CrossingShape cs;
            Lcg rng{seed};
            auto addSome = [&](int count) { AddNearlyParallel(&cs.s, rng, count); };
            addSome(70);
            ShapeSimplify(&cs.s);
            addSome(23);
            EXPECT_EQ("", PlanarMapCheck(&cs.s, {true, false}));
            spans[cache] = Spans(&cs.s);
        }
        EXPECT_EQ(spans[0], spans[1]);
    }
    ShapeMergeSetScanCache(true);
}

// Every edge in full, in tree order: its curve in shape units, its line and
// the fills of its halves. Two shapes printing alike hold the same edges in
// the same places of the same tree.
std::string FullShape(SHAPE* s)
{
    std::string out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const CURVE& c = e->curve;
        out += std::to_string(c.anchor1.x) + "," + std::to_string(c.anchor1.y) + " " + std::to_string(c.control.x) +
               "," + std::to_string(c.control.y) + " " + std::to_string(c.anchor2.x) + "," +
               std::to_string(c.anchor2.y) + (c.isLine ? " L" : " Q") + " l" + std::to_string(e->line) + " f" +
               std::to_string(e->half[0].fill) + "/" + std::to_string(e->half[1].fill) + "\n";
    }
    return out;
}

// The fast scan walks the tree less often than the plain one, but a node
// must split at the same moment with both: a walk recounts the edges of the
// nodes it passes, and the ninth edge counted splits a node. Nodes split at
// other moments order their edges differently, and simplifying then joins
// other pairs of edges.
TEST(PlanarCrossingTest, FastScanSplitsNodesWhenThePlainScanDoes)
{
    for (uint32_t seed : {48u, 3u, 22u}) {
        SCOPED_TRACE(seed);
        std::string shapes[2];
        for (int cache = 0; cache < 2; ++cache) {
            ShapeMergeSetScanCache(cache != 0);
            CrossingShape cs;
            Lcg rng{seed};
            auto addSome = [&](int count) { AddNearlyParallel(&cs.s, rng, count); };
            addSome(70);
            ShapeSimplify(&cs.s);
            addSome(23);
            ShapeSimplify(&cs.s);
            shapes[cache] = FullShape(&cs.s);
        }
        EXPECT_FALSE(shapes[0].empty());
        // The first line that differs, rather than both dumps.
        size_t at = 0;
        while (at < shapes[0].size() && at < shapes[1].size() && shapes[0][at] == shapes[1][at])
            ++at;
        size_t line = shapes[0].rfind('\n', at);
        line = line == std::string::npos ? 0 : line + 1;
        EXPECT_EQ(shapes[0].substr(line, 200), shapes[1].substr(line, 200)) << "edge " << std::count(shapes[0].begin(), shapes[0].begin() + static_cast<std::ptrdiff_t>(line), '\n');
    }
    ShapeMergeSetScanCache(true);
}

// Runs `body` on a thread with a small stack (256 KB): merging an edge must
// not need stack in proportion to the number of edges it crosses.
void RunOnSmallStack(const std::function<void()>& body)
{
    pthread_attr_t attr;
    ASSERT_EQ(0, pthread_attr_init(&attr));
    ASSERT_EQ(0, pthread_attr_setstacksize(&attr, 256 * 1024));
    pthread_t thread;
    auto entry = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(0, pthread_create(&thread, &attr, entry, const_cast<std::function<void()>*>(&body)));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// One straight edge across a comb of upright ones, drawn either way, is cut
// at every crossing, and so is every tooth.
TEST(PlanarCrossingTest, AnEdgeAcrossThousandsOfEdgesIsCutAtEachOnASmallStack)
{
    constexpr int teeth = 3000;
    for (bool leftToRight : {true, false}) {
        for (bool cache : {false, true}) {
            SCOPED_TRACE(std::string(leftToRight ? "left to right" : "right to left") +
                         (cache ? " (fast scan)" : " (plain scan)"));
            ShapeMergeSetScanCache(cache);
            CrossingShape cs;
            for (int i = 0; i < teeth; ++i)
                ASSERT_EQ(0, MergeCurve(&cs.s, LineTw(20 * (i + 1), 0, 20 * (i + 1), 400), 1, 0, 0));
            int err = -1;
            const SCOORD from = leftToRight ? 0 : 20 * (teeth + 1), to = leftToRight ? 20 * (teeth + 1) : 0;
            RunOnSmallStack([&] { err = MergeCurve(&cs.s, LineTw(from, 200, to, 200), 1, 0, 0); });
            ASSERT_EQ(0, err);
            const std::multiset<Span> spans = Spans(&cs.s);
            EXPECT_EQ(spans.size(), size_t{3 * teeth + 1});
            EXPECT_EQ(spans.count({0, 200, 20, 200, true}), 1u);
            EXPECT_EQ(spans.count({20 * teeth, 200, 20 * (teeth + 1), 200, true}), 1u);
            EXPECT_EQ(spans.count({20, 0, 20, 200, true}), 1u);
            EXPECT_EQ(spans.count({20, 200, 20, 400, true}), 1u);
        }
    }
    ShapeMergeSetScanCache(true);
}

// Random polylines that cross themselves hundreds of times, as a freehand
// stroke or an imported path may: merged on a small stack, they leave a
// planar map, the same with both scans.
TEST(PlanarCrossingTest, SelfCrossingPathsMergeOnASmallStack)
{
    for (uint32_t seed : {1u, 7u, 19u}) {
        SCOPED_TRACE(seed);
        std::multiset<Span> spans[2];
        for (int cache = 0; cache < 2; ++cache) {
            SCOPED_TRACE(cache != 0 ? "fast scan" : "plain scan");
            ShapeMergeSetScanCache(cache != 0);
            CrossingShape cs;
            Lcg rng{seed};
            RunOnSmallStack([&] {
                SCOORD x = rng.Next(4000), y = rng.Next(4000);
                for (int i = 0; i < 100; ++i) {
                    const SCOORD nx = rng.Next(4000), ny = rng.Next(4000);
                    CURVE c = i % 3 == 2 ? CurveTw(x, y, rng.Next(4000), rng.Next(4000), nx, ny)
                                         : LineTw(x, y, nx, ny);
                    if (MergeCurve(&cs.s, c, 1, static_cast<uint16_t>(i % 4), 0) != 0)
                        return;
                    x = nx;
                    y = ny;
                }
            });
            EXPECT_EQ("", PlanarMapCheck(&cs.s, {true, false}));
            spans[cache] = Spans(&cs.s);
        }
        EXPECT_GT(spans[0].size(), 1000u);
        EXPECT_EQ(spans[0], spans[1]);
    }
    ShapeMergeSetScanCache(true);
}

// A rectangle in units of `unit` shape units, filled with `fill` inside, in
// a shape of its own, merged over `target` as a whole (covering it).
void MergeFilledRect(SHAPE* target, const SRECT& r, SCOORD unit, uint16_t fill)
{
    CrossingShape piece;
    const SCOORD x0 = r.xmin * unit, x1 = r.xmax * unit, y0 = r.ymin * unit, y1 = r.ymax * unit;
    auto line = [&](SCOORD ax, SCOORD ay, SCOORD bx, SCOORD by) {
        SPOINT a{ax, ay}, b{bx, by};
        CURVE c;
        CurveSetLine(&a, &b, &c);
        ASSERT_EQ(0, MergeCurve(&piece.s, c, 0, 0, fill));
    };
    line(x0, y0, x1, y0);
    line(x1, y0, x1, y1);
    line(x1, y1, x0, y1);
    line(x0, y1, x0, y0);
    ASSERT_EQ(0, ShapeMerge(&piece.s, target, 3));
}

uint16_t FillAtUnits(SHAPE* s, SCOORD x, SCOORD y)
{
    SPOINT p{x, y};
    SHAPE_CONTOUR* c = ShapeFindContour(s, &p);
    return c ? c->fill : 0;
}

// A text box 5400 twips wide and its border of four pieces 40 twips thick,
// each merged over the box in turn, built at 1 to 256 units per twip: every
// corner the border's pieces make with each other and with the box lands on
// its own point, however long the edges it lies on, and the box keeps its
// fill up to the border on every side. The long top edge (5440 twips) once
// put its crossing with the right piece a few units off the grid point at 16
// units per twip and beyond, and the box's right side lost its fill.
TEST(PlanarCrossingTest, ABordersCornersOnAWideBoxLandExactlyAtEveryScale)
{
    const SRECT box{0, 5400, 0, 2000};
    const SRECT border[] = {{-20, 20, 20, 1980}, {-20, 5420, -20, 20}, {-20, 5420, 1980, 2020}, {5380, 5420, 20, 1980}};
    std::multiset<Span> atOne;
    for (SCOORD k : {1, 4, 8, 16, 32, 64, 128, 256}) {
        SCOPED_TRACE("units per twip " + std::to_string(k));
        const SCOORD unit = k * T;   // one twip at this scale, in shape units
        CrossingShape cs;
        MergeFilledRect(&cs.s, box, unit, 1);
        for (const SRECT& r : border)
            MergeFilledRect(&cs.s, r, unit, 2);
        EXPECT_EQ("", PlanarMapCheck(&cs.s, {true, false}));
        // Every anchor on a multiple of 20 twips, as every side is.
        std::multiset<Span> spans;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &cs.s.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            for (const SPOINT& p : {e->curve.anchor1, e->curve.anchor2}) {
                if (p.x % (20 * unit) != 0 || p.y % (20 * unit) != 0) {
                    ADD_FAILURE() << "anchor off its point: " << p.x << "," << p.y << " (" << double(p.x) / unit
                                  << "," << double(p.y) / unit << " twips)";
                }
            }
            // Filled on both sides but along the border's outside.
            const SPOINT &p1 = e->curve.anchor1, &p2 = e->curve.anchor2;
            const bool outside = (p1.x == -20 * unit && p2.x == -20 * unit) || (p1.y == -20 * unit && p2.y == -20 * unit) ||
                                 (p1.x == 5420 * unit && p2.x == 5420 * unit) || (p1.y == 2020 * unit && p2.y == 2020 * unit);
            if (!outside && ((e->half[0].fill & styleIndexMask) == 0 || (e->half[1].fill & styleIndexMask) == 0)) {
                ADD_FAILURE() << "an inside edge without fill: " << e->curve.anchor1.x / double(unit) << ","
                              << e->curve.anchor1.y / double(unit) << " to " << e->curve.anchor2.x / double(unit) << ","
                              << e->curve.anchor2.y / double(unit) << " fills " << e->half[0].fill << "/"
                              << e->half[1].fill;
            }
            std::pair<SCOORD, SCOORD> a{e->curve.anchor1.x / unit, e->curve.anchor1.y / unit};
            std::pair<SCOORD, SCOORD> b{e->curve.anchor2.x / unit, e->curve.anchor2.y / unit};
            if (b < a)
                std::swap(a, b);
            spans.insert({a.first, a.second, b.first, b.second, e->curve.isLine != 0});
        }
        // The same edges at every scale.
        if (k == 1)
            atOne = spans;
        EXPECT_EQ(atOne, spans);
        struct Probe {
            SCOORD x, y;
            uint16_t fill;
        };
        const Probe probes[] = {{2700, 1000, 1}, {5370, 1000, 1}, {5390, 1000, 2}, {5410, 1000, 2}, {30, 1000, 1},
                                {2700, 30, 1},   {2700, 1970, 1}, {5370, 30, 1},   {5370, 1970, 1}, {5500, 1000, 0}};
        for (const Probe& p : probes) {
            EXPECT_EQ(p.fill, FillAtUnits(&cs.s, p.x * unit, p.y * unit) & styleIndexMask)
                << "at " << p.x << "," << p.y << " twips";
        }
    }
}

// Long straight edges crossed where their crossing is a point of the grid:
// the pieces meet exactly there, on edges up to 2^30 units long (the
// parameter of such a crossing, kept to 1/65536 of the edge, is hundreds of
// units away from it).
TEST(PlanarCrossingTest, LongEdgesAreCutExactlyWhereTheyCrossOnTheGrid)
{
    constexpr SCOORD G = shapeGrid;
    struct Case {
        const char* name;
        SPOINT a1, a2, b1, b2;
        SPOINT at;
    };
    const SCOORD L = SCOORD{1} << 29;
    const Case cases[] = {
        {"upright across a long level edge", {-L, 0}, {L, 0}, {12345 * G, -1000 * G}, {12345 * G, 1000 * G}, {12345 * G, 0}},
        {"level across a long upright edge", {777 * G, -L}, {777 * G, L}, {-1000 * G, -99991 * G}, {5000 * G, -99991 * G},
         {777 * G, -99991 * G}},
        {"long level and long upright", {-L, 3 * G}, {L, 3 * G}, {-54321 * G, -L}, {-54321 * G, L}, {-54321 * G, 3 * G}},
        {"upright across a long diagonal", {-L, -L}, {L, L}, {1234567 * G, 0}, {1234567 * G, L}, {1234567 * G, 1234567 * G}},
        {"upright across a long slope of 1 in 2", {-L, -L / 2}, {L, L / 2}, {-2468 * G, -L}, {-2468 * G, L},
         {-2468 * G, -1234 * G}},
        {"two long diagonals", {-L, -L}, {L, L}, {-L, L - 2 * 4096 * G}, {L, -L - 2 * 4096 * G}, {-4096 * G, -4096 * G}},
    };
    for (const Case& k : cases) {
        for (bool second : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (second ? " (the short edge first)" : " (the long edge first)"));
            CrossingShape cs;
            CURVE a, b;
            CurveSetLine(&k.a1, &k.a2, &a);
            CurveSetLine(&k.b1, &k.b2, &b);
            ASSERT_EQ(0, MergeCurve(&cs.s, second ? b : a, 1));
            ASSERT_EQ(0, MergeCurve(&cs.s, second ? a : b, 1));
            EXPECT_EQ("", PlanarMapCheck(&cs.s, {true, false}));
            std::multiset<std::pair<SCOORD, SCOORD>> ends;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &cs.s.qtree, 0, nullptr);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
                ends.insert({e->curve.anchor1.x, e->curve.anchor1.y});
                ends.insert({e->curve.anchor2.x, e->curve.anchor2.y});
            }
            EXPECT_EQ(4u, ends.count({k.at.x, k.at.y})) << "four pieces end at the crossing";
            EXPECT_EQ(8u, ends.size());
        }
    }
}

} // namespace planar_crossing_tests
