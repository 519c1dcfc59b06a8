/*
 * Tests whether points, curves, paths and rectangles lie inside, outside or across an outline. The
 * helpers fill a PATH from corner points, Prepare may then attach the index, and the queries run
 * last, so one set of expectations covers plain and indexed paths. Two further tests compare a
 * plain path with an indexed twin on random probes, and make memory run out while the index is
 * being built. The random generators have fixed seeds, so a failing probe comes back on the next
 * run.
 */
#include "Geometry/Path.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"

#include <gtest/gtest.h>

#include <random>

namespace path_contain_tests {

// PathFree comes first so that the points replace any earlier outline instead of extending it.
// ASSERT_EQ needs a void function and returns only from this one: after a failed add the calling
// test is marked as failed but still runs on.
void Polyline(PATH* path, std::initializer_list<SPOINT> points)
{
    PathFree(path);
    for (const SPOINT& p : points)
        ASSERT_EQ(PathAddPoint(path, &p, 0, 0, 0), 0);
}

// The closed form repeats the first corner as a fifth point. The open form stops at four, so for
// size 100 at (0, 0) the side from (0, 100) back to (0, 0) is left to the query.
void Square(PATH* path, SCOORD x0, SCOORD y0, SCOORD size, bool closed = true)
{
    if (closed)
        Polyline(path, {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}});
    else
        Polyline(path, {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
}

CURVE ContainLine(SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2)
{
    SPOINT a = {x1, y1};
    SPOINT b = {x2, y2};
    CURVE c;
    CurveSetLine(&a, &b, &c);
    return c;
}

// Every test runs without and with the cached curve index.
class PathContain : public testing::TestWithParam<bool> {
protected:
    // Call this once the outline is complete and before the first query. With the parameter false
    // the path stays plain.
    void Prepare(PATH* path)
    {
        if (GetParam()) {
            ASSERT_EQ(PathCacheTree(path), 0);
        }
    }
};

TEST_P(PathContain, PointsAgainstOpenAndClosedOutlines)
{
    PATH ell;
    Polyline(&ell, {{0, 0}, {100, 0}, {100, 100}});
    Prepare(&ell);
    // The closing side is the diagonal y = x. (90, 10) lies on the same side of it as the corner
    // (100, 0); (10, 90) is within the bounding box but beyond the diagonal, so the box alone
    // cannot give the answer.
    SPOINT in = {90, 10}, out = {10, 90}, far = {500, 500};
    EXPECT_EQ(PathPointIn(&ell, &in), 1);    // closed by the segment from (0,0) to (100,100)
    EXPECT_EQ(PathPointIn(&ell, &out), 0);
    EXPECT_EQ(PathPointIn(&ell, &far), 0);

    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        PATH square;
        Square(&square, 0, 0, 100, closed);
        Prepare(&square);
        SPOINT centre = {50, 50}, outside = {150, 50};
        EXPECT_EQ(PathPointIn(&square, &centre), 1);
        EXPECT_EQ(PathPointIn(&square, &outside), 0);
    }
}

TEST_P(PathContain, CurvesAgainstAnOutline)
{
    PATH tri;   // the triangle (0,0) (100,0) (100,100), closed by its closing segment
    Polyline(&tri, {{0, 0}, {100, 0}, {100, 100}});
    Prepare(&tri);
    // The curve from (80, 50) to (20, 50) meets the diagonal at (50, 50), but its start has x > y
    // and so counts as inside. The one from (5, 60) to (30, 95) keeps y > x while staying in the
    // box 0 to 100.
    const struct {
        const char* what;
        CURVE curve;
        int expected;
    } cases[] = {
        {"crosses the outline", ContainLine(50, 10, 150, 10), pathCrossing},
        // The closing segment is never intersected: only the start decides.
        {"crosses the closing segment only", ContainLine(80, 50, 20, 50), pathInside},
        {"wholly inside", ContainLine(60, 10, 90, 40), pathInside},
        {"outside within the bounds", ContainLine(5, 60, 30, 95), pathOutside},
        {"far outside", ContainLine(500, 500, 600, 600), pathOutside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PathCurveIn(&tri, &c.curve), c.expected);
    }
}

TEST_P(PathContain, PathsAndRectanglesAgainstAnOutline)
{
    PATH large, small, apart, dot;
    Square(&large, 0, 0, 1000);
    Square(&small, 400, 400, 100);
    Square(&apart, 2000, 2000, 100);
    Polyline(&dot, {{500, 500}});
    Prepare(&large);
    Prepare(&small);
    EXPECT_EQ(PathPathIn(&large, &small), pathInside);
    EXPECT_EQ(PathPathIn(&small, &large), pathCrossing);   // the small one lies inside the large one
    EXPECT_EQ(PathPathIn(&large, &apart), pathOutside);
    EXPECT_EQ(PathPathIn(&large, &dot), pathInside);       // no curve to test

    // The order is xmin, xmax, ymin, ymax: `across` covers x 900 to 1100 and straddles the side at
    // x = 1000.
    const SRECT inside = {100, 200, 100, 200};
    const SRECT across = {900, 1100, 100, 200};
    const SRECT away = {3000, 3100, 0, 100};
    SRECT empty;
    RectSetEmpty(&empty);
    EXPECT_EQ(PathRectIn(&large, &inside, nullptr), pathInside);
    EXPECT_EQ(PathRectIn(&large, &across, nullptr), pathCrossing);
    EXPECT_EQ(PathRectIn(&large, &away, nullptr), pathOutside);
    EXPECT_EQ(PathRectIn(&large, &empty, nullptr), pathOutside);
    MATRIX m;
    MatrixIdentity(&m);
    // x 3000 to 3100 becomes 150 to 250 and y 0 to 100 becomes 400 to 500, both within 0 to 1000.
    MatrixTranslate(&m, -2850, 400);   // carries `away` inside
    EXPECT_EQ(PathRectIn(&large, &away, &m), pathInside);
}

TEST_P(PathContain, CurvedOutlineAgreesWithItsShape)
{
    // A circle of radius 1000 about (0, 0): points clearly inside or outside
    // the circle answer as the circle does, with and without the index.
    PATH circle;
    const SRECT r = {-1000, 1000, -1000, 1000};
    ASSERT_EQ(PathMakeCircle(&circle, &r), 0);
    Prepare(&circle);
    std::mt19937 random(7);
    std::uniform_int_distribution<SCOORD> coord(-1200, 1200);
    int checked = 0;
    for (int i = 0; i < 2000; ++i) {
        SPOINT p = {coord(random), coord(random)};
        double d = std::hypot(p.x, p.y);
        // The outline only approximates a circle, so points within 15 units of the radius have no
        // certain answer and are skipped.
        if (std::abs(d - 1000) < 15)
            continue;
        ++checked;
        EXPECT_EQ(PathPointIn(&circle, &p), d < 1000 ? 1 : 0) << p.x << "," << p.y;
    }
    // The skipped ring covers about 3% of the sampled square, some 65 of 2000 points. The bound
    // catches a change that would skip nearly everything and let the test pass empty.
    EXPECT_GT(checked, 1800);
}

INSTANTIATE_TEST_SUITE_P(Index, PathContain, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Cached" : "Plain"; });

TEST(PathContainIndex, CachedAndPlainAnswersAgree)
{
    // A zig-zag outline of many pieces, so that the index spreads over cells.
    PATH plain;
    PATH cached;
    std::mt19937 random(11);
    std::uniform_int_distribution<SCOORD> jitter(-300, 300);
    for (PATH* path : {&plain, &cached}) {
        // Seeded anew for each path, so both outlines get identical points; one shared generator
        // would give them different shapes.
        std::mt19937 same(3);
        std::uniform_int_distribution<SCOORD> j(-300, 300);
        for (int i = 0; i < 150; ++i) {
            SPOINT p = {i * 100, 2000 + j(same)};
            // Points 1, 4, 7 and so on are control points, so curved pieces alternate with
            // straight ones. The last index, 149, gives remainder 2 and ends the run on an anchor.
            ASSERT_EQ(PathAddPoint(path, &p, static_cast<int8_t>(i % 3 == 1), 0, 0), 0);
        }
        SPOINT end = {14900, 0};
        PathAddPoint(path, &end, 0, 0, 0);
        SPOINT start = {0, 0};
        PathAddPoint(path, &start, 0, 0, 0);
    }
    ASSERT_EQ(PathCacheTree(&cached), 0);
    // Without this check the comparison could pass on an index that had never split.
    EXPECT_GT(cached.tree->qtree.nodeCount, 1);
    // The ranges reach past the outline, which spans x 0 to 14900 and y 0 to at most 2300, so
    // probes land outside it on every side too.
    std::uniform_int_distribution<SCOORD> x(-100, 15000), y(-100, 2500);
    for (int i = 0; i < 3000; ++i) {
        SPOINT p = {x(random), y(random)};
        ASSERT_EQ(PathPointIn(&plain, &p), PathPointIn(&cached, &p)) << p.x << "," << p.y;
        CURVE c = ContainLine(p.x, p.y, p.x + jitter(random), p.y + jitter(random));
        ASSERT_EQ(PathCurveIn(&plain, &c), PathCurveIn(&cached, &c)) << p.x << "," << p.y;
    }
}

TEST(PathContainIndex, ExhaustionWhileCachingLeavesThePathPlain)
{
    PATH path;
    for (int i = 0; i < 120; ++i) {
        SPOINT p = {i * 100, (i % 2) * 3000 + (i % 7) * 100};
        ASSERT_EQ(PathAddPoint(&path, &p, 0, 0, 0), 0);
    }
    // The edge from (5000, 100) to (5100, 3200) passes x = 5050 at y = 1650, so the probe sits
    // close to the outline, where a lost curve could change the answer.
    const SPOINT probe = {5050, 1500};
    const int8_t expected = PathPointIn(&path, &probe);
    bool cached = false;
    long n = 0;
    // Each round lets the failure strike later, until caching succeeds. The same path is used
    // throughout, so a failed attempt must leave it fit for another. The limit of 100 ends the
    // loop if success never comes.
    for (; n < 100 && !cached; ++n) {
        SCOPED_TRACE(n);
        int err;
        {
            // The inner block ends the simulated failure before the checks and the next query run.
            ScopedMemoryFailure fault(n);
            err = PathCacheTree(&path);
        }
        if (err != 0) {
            EXPECT_EQ(err, memFullErr);
            EXPECT_EQ(path.tree, nullptr);
        } else {
            cached = true;
            ASSERT_NE(path.tree, nullptr);
            EXPECT_EQ(path.tree->nCurves, 119);
        }
        EXPECT_EQ(PathPointIn(&path, &probe), expected);
    }
    EXPECT_TRUE(cached);
    // ++n also runs after the successful round, so n > 3 means success came at 3 or later, after
    // failures at 0, 1 and 2.
    EXPECT_GT(n, 3);   // the index needs several allocations: each failure was met
}

} // namespace path_contain_tests
