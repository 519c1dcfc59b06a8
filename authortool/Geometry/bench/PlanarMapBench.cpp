// Cost of keeping a shape planar: long random lines merged into one shape,
// one line through many parallel lines, contours of a grid of squares, each
// followed by ShapeSimplify. N doubles from run to run; the counters give
// the resulting edges and the time per edge.
#include "Geometry/ContourNesting.h"
#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/QTreeIndex.h"
#include "Geometry/ShapeMerge.h"
#include "../tests/MergeTestSupport.h"
#include "RandomLongLines.h"
#include "ThreadTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <vector>

namespace {

constexpr SCOORD stageW = 12000;   // twips
constexpr SCOORD stageH = 12000;

// Errors are not looked at here: the tests see to them.
void AddLine(SHAPE* s, SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2, uint16_t line, uint16_t f0, uint16_t f1)
{
    mergetest::MergeLineTw(s, x1, y1, x2, y2, line, f0, f1);
}

void InitStyles(SHAPE* s)
{
    ShapeInit(s, nullptr);
    mergetest::AddSolidFills(s, 1, 0xff336699u);
    mergetest::AddPlainLine(s, 20);
}

// N lines from the left quarter of the stage to the right quarter: each one
// meets a large share of the others. The counters split the time between
// the insertions and the clean-up and give the size of the edge index.
void RandomLongLines(benchmark::State& state, bool simplify)
{
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    int64_t edges = 0;
    double mergeSeconds = 0, simplifySeconds = 0;
    QTREE_INDEX_STATS stats;
    uint32_t digest = 0;
    for (auto _ : state) {
        SHAPE s;
        InitStyles(&s);
        mergetest::Lcg rng{2024};
        Clock::time_point t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            const geometrybench::LongLine l = geometrybench::RandomLongLine(rng);
            AddLine(&s, l.x1, l.y1, l.x2, l.y2, 1, 0, 0);
        }
        Clock::time_point t1 = Clock::now();
        QTreeIndexGetStats(&s.qtree, &stats);
        digest = mergetest::EdgeDigest(&s);
        if (simplify)
            ShapeSimplify(&s);
        Clock::time_point t2 = Clock::now();
        mergeSeconds += std::chrono::duration<double>(t1 - t0).count();
        simplifySeconds += std::chrono::duration<double>(t2 - t1).count();
        edges = s.nEdges;
        ShapeFree(&s);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["edges"] = static_cast<double>(edges);
    state.counters["merge_ms"] = 1e3 * mergeSeconds / runs;
    state.counters["simplify_ms"] = 1e3 * simplifySeconds / runs;
    state.counters["merged_digest"] = digest;
    state.counters["index_MB"] = static_cast<double>(stats.bytes) / (1024.0 * 1024.0);
    state.counters["edge_MB"] = static_cast<double>(stats.items) * sizeof(SHAPE_EDGE) / (1024.0 * 1024.0);
    state.counters["ns_per_edge"] = benchmark::Counter(static_cast<double>(edges) * 1e-9,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
void BM_RandomLongLines(benchmark::State& state)
{
    RandomLongLines(state, true);
}
BENCHMARK(BM_RandomLongLines)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same insertions without the clean-up, whose contour nesting grows
// faster than the insertions do.
void BM_RandomLongLinesInsertOnly(benchmark::State& state)
{
    RandomLongLines(state, false);
}
BENCHMARK(BM_RandomLongLinesInsertOnly)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

// The whole chain a heavy drawing goes through, on N random long lines:
// merging them into one shape, the clean-up, the first walk of the contours
// (which builds what the clean-up left unbuilt) and finding the contour
// under 1000 points. One run per N: the times (processor time of the
// thread) are the counters.
// The clean-up of N random long lines with the nodes' list lengths taken
// from the tree and with the lists walked, in turn within each round (the
// first one changing from round to round): the counters give the median
// clean-up times of each and the first over the second. A round whose two
// shapes differ stops the benchmark.
void BM_SimplifyNodeLengthsFromTree(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<double> times[2];
    const std::vector<uint32_t> digests = geometrybench::InTurn(
        state,
        [&](int fromTree) {
            SHAPE s;
            InitStyles(&s);
            mergetest::Lcg rng{2024};
            for (int i = 0; i < n; ++i) {
                const geometrybench::LongLine l = geometrybench::RandomLongLine(rng);
                AddLine(&s, l.x1, l.y1, l.x2, l.y2, 1, 0, 0);
            }
            ShapeContourSetNodeLengthsFromTree(fromTree != 0);
            const double t0 = geometrybench::ThreadMs();
            ShapeSimplify(&s);
            const double t1 = geometrybench::ThreadMs();
            ShapeContourSetNodeLengthsFromTree(true);
            const uint32_t digest = mergetest::EdgeDigest(&s);
            ShapeFree(&s);
            times[fromTree].push_back(t1 - t0);
            return digest;
        },
        "the two ways of counting made different shapes");
    const double fromTree = geometrybench::MedianMs(times[1]), walked = geometrybench::MedianMs(times[0]);
    state.counters["tree_simplify_ms"] = fromTree;
    state.counters["walked_simplify_ms"] = walked;
    state.counters["tree_over_walked"] = walked > 0 ? fromTree / walked : 0;
    state.counters["simplified_digest"] = digests[1];
}
BENCHMARK(BM_SimplifyNodeLengthsFromTree)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);


void BM_LongLinesChain(benchmark::State& state)
{
    struct Clock {
        using time_point = double;
        static double now() { return geometrybench::ThreadMs(); }
    };
    auto ms = [](double a, double b) { return b - a; };
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SHAPE s;
        InitStyles(&s);
        mergetest::Lcg rng{2024};
        Clock::time_point t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            const geometrybench::LongLine l = geometrybench::RandomLongLine(rng);
            AddLine(&s, l.x1, l.y1, l.x2, l.y2, 1, 0, 0);
        }
        Clock::time_point t1 = Clock::now();
        const int32_t merged = s.nEdges;
        const uint32_t mergedDigest = mergetest::EdgeDigest(&s);
        Clock::time_point t1s = Clock::now();
        ShapeSimplify(&s);
        Clock::time_point t2 = Clock::now();
        const uint32_t simplifiedDigest = mergetest::EdgeDigest(&s);
        Clock::time_point t2s = Clock::now();
        SHAPE_CONTOUR_ITER it;
        ShapeContourIterInit(&it, &s);
        int64_t contours = 0;
        while (ShapeContourIterNext(&it))
            ++contours;
        Clock::time_point t3 = Clock::now();
        const double nestMB = static_cast<double>(ShapeContourNestingBytes()) / (1024.0 * 1024.0);
        QTREE_INDEX_STATS stats;
        QTreeIndexGetStats(&s.qtree, &stats);
        mergetest::Lcg pts{77};
        int64_t found = 0;
        for (int i = 0; i < 1000; ++i) {
            SPOINT p = mergetest::PointTw(pts.Next(stageW), pts.Next(stageH));
            found += ShapeFindContour(&s, &p) ? 1 : 0;
        }
        Clock::time_point t4 = Clock::now();
        state.counters["merged_edges"] = merged;
        state.counters["edges"] = s.nEdges;
        state.counters["contours"] = static_cast<double>(contours);
        state.counters["found"] = static_cast<double>(found);
        // Digests of the edges after the merge and after the clean-up: a
        // change of speed must leave them as they were.
        state.counters["merged_digest"] = mergedDigest;
        state.counters["simplified_digest"] = simplifiedDigest;
        state.counters["merge_ms"] = ms(t0, t1);
        state.counters["simplify_ms"] = ms(t1s, t2);
        state.counters["walk_ms"] = ms(t2s, t3);
        state.counters["find_ms"] = ms(t3, t4);
        state.counters["merge_us_per_edge"] = 1e3 * ms(t0, t1) / std::max<int32_t>(merged, 1);
        // Memory of the edges, of the edge index and of the first walk's
        // contour nesting indexes.
        state.counters["edge_MB"] = static_cast<double>(s.nEdges) * sizeof(SHAPE_EDGE) / (1024.0 * 1024.0);
        state.counters["index_MB"] = static_cast<double>(stats.bytes) / (1024.0 * 1024.0);
        state.counters["nest_MB"] = nestMB;
        ShapeFree(&s);
    }
}
BENCHMARK(BM_LongLinesChain)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One horizontal line through N parallel vertical lines (the insertion and
// the clean-up after it are timed, not the building of the parallels).
void BM_LineThroughParallels(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    int64_t edges = 0;
    double mergeSeconds = 0, simplifySeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SHAPE s;
        InitStyles(&s);
        for (int i = 0; i < n; ++i) {
            SCOORD x = 100 + i * (stageW - 200) / n;
            AddLine(&s, x, 100, x, stageH - 100, 1, 0, 0);
        }
        ShapeSimplify(&s);
        state.ResumeTiming();
        std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
        AddLine(&s, 50, stageH / 2 + 3, stageW - 50, stageH / 2 - 7, 1, 0, 0);
        std::chrono::steady_clock::time_point t1 = std::chrono::steady_clock::now();
        ShapeSimplify(&s);
        std::chrono::steady_clock::time_point t2 = std::chrono::steady_clock::now();
        state.PauseTiming();
        mergeSeconds += std::chrono::duration<double>(t1 - t0).count();
        simplifySeconds += std::chrono::duration<double>(t2 - t1).count();
        edges = s.nEdges;
        ShapeFree(&s);
        state.ResumeTiming();
    }
    state.counters["edges"] = static_cast<double>(edges);
    state.counters["merge_ms"] = 1e3 * mergeSeconds / static_cast<double>(state.iterations());
    state.counters["simplify_ms"] = 1e3 * simplifySeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LineThroughParallels)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// One path of a long edge and a thin spike back along it, a few twips off it
// over most of its length (a pen stroke of four clicks: a line, then a
// quadratic bent out to near the line's start and back), scaled about its
// corner by N percent. The whole merge of the path is timed.
void BM_SpikeAlongEdge(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    // A coordinate (twips) moved towards the corner at (-4000, -4000).
    auto k = [scale](SCOORD v) { return static_cast<SCOORD>(std::lround(-4000 + (v + 4000) * scale)); };
    int64_t edges = 0;
    for (auto _ : state) {
        SHAPE s;
        InitStyles(&s);
        mergetest::MergeLineTw(&s, k(975), k(800), k(-4000), k(-3968), 1, 0, 0);
        mergetest::MergeCurve(&s, mergetest::CurveTw(k(-4000), k(-3968), k(975), k(975), k(-4000), k(-4000)), 1);
        edges = s.nEdges;
        ShapeFree(&s);
    }
    state.counters["edges"] = static_cast<double>(edges);
}
BENCHMARK(BM_SpikeAlongEdge)->Arg(60)->Arg(80)->Arg(100)->Unit(benchmark::kMillisecond);

// The timed part of the rows below, apart for counting its instructions.
[[gnu::noinline]] void MergeTimed(SHAPE* s, PATH* path, const CURVE* c)
{
    if (path)
        ShapeAddPath(s, path, 1, 0, 0);
    else
        mergetest::MergeCurve(s, *c, 1);
}

// The index's work in the timed part, per cut.
struct IndexWork {
    uint64_t read = 0, written = 0;
    void Before(SHAPE* s)
    {
        QTREE_INDEX_STATS stats;
        QTreeIndexGetStats(&s->qtree, &stats);
        read -= stats.cellsRead;
        written -= stats.cellsWritten;
    }
    void After(SHAPE* s)
    {
        QTREE_INDEX_STATS stats;
        QTreeIndexGetStats(&s->qtree, &stats);
        read += stats.cellsRead;
        written += stats.cellsWritten;
    }
    void Report(benchmark::State& state, int cuts) const
    {
        const double per = static_cast<double>(state.iterations()) * cuts;
        state.counters["cells_read_per_cut"] = static_cast<double>(read) / per;
        state.counters["cells_written_per_cut"] = static_cast<double>(written) / per;
    }
};

// A long edge cut N times by a zigzag (mergetest::ZigzagPath, 4 twips a
// step: as dense whatever its length, so that each cut finds the same around
// it), straight or bent, rightward or leftward: the zigzag merged across the
// edge (zigzagLast: the path's N short edges each cut the long existing
// edge), or the edge across the zigzag, which the shape holds (the long edge
// is cut N times, each existing edge once). The time per cut stays about the
// same as N grows.
void CutsOfALongEdge(benchmark::State& state, bool zigzagLast, bool bent, bool leftward)
{
    const int n = static_cast<int>(state.range(0));
    int64_t edges = 0;
    uint32_t digest = 0;
    IndexWork work;
    for (auto _ : state) {
        state.PauseTiming();
        SHAPE s;
        InitStyles(&s);
        PATH path;
        CURVE c{};
        if (zigzagLast) {
            mergetest::MergeCurve(&s, mergetest::ZigzagLongEdge(n, bent, false), 1);
            mergetest::ZigzagPath(&path, n, leftward);
        } else {
            mergetest::ZigzagPath(&path, n, false);
            ShapeAddPath(&s, &path, 1, 0, 0);
            c = mergetest::ZigzagLongEdge(n, bent, leftward);
        }
        work.Before(&s);
        state.ResumeTiming();
        MergeTimed(&s, zigzagLast ? &path : nullptr, &c);
        state.PauseTiming();
        work.After(&s);
        edges = s.nEdges;
        digest = mergetest::EdgeDigest(&s);
        PathFree(&path);
        ShapeFree(&s);
        state.ResumeTiming();
    }
    state.counters["edges"] = static_cast<double>(edges);
    // The edges made: a change of speed must leave them as they were.
    state.counters["digest"] = digest;
    work.Report(state, n);
    state.counters["us_per_cut"] = benchmark::Counter(static_cast<double>(n) * 1e-6,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
    state.SetComplexityN(n);
}

void BM_ZigzagAcrossALongEdge(benchmark::State& state, bool bent, bool leftward)
{
    CutsOfALongEdge(state, true, bent, leftward);
}

void BM_LongEdgeAcrossAZigzag(benchmark::State& state, bool bent, bool leftward)
{
    CutsOfALongEdge(state, false, bent, leftward);
}

BENCHMARK_CAPTURE(BM_ZigzagAcrossALongEdge, straight, false, false)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_ZigzagAcrossALongEdge, bent, true, false)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_ZigzagAcrossALongEdge, straight_leftward, false, true)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_ZigzagAcrossALongEdge, bent_leftward, true, true)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_LongEdgeAcrossAZigzag, straight, false, false)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_LongEdgeAcrossAZigzag, bent, true, false)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_LongEdgeAcrossAZigzag, straight_leftward, false, true)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_LongEdgeAcrossAZigzag, bent_leftward, true, true)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

// A grid of N by N filled squares built from long lines; the contours of the
// whole grid are traced from scratch, then the shape is simplified.
void BM_GridContours(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const SCOORD cell = (stageW - 200) / n;
    SHAPE s;
    InitStyles(&s);
    for (int i = 0; i <= n; ++i) {
        AddLine(&s, 100 + i * cell, 100, 100 + i * cell, 100 + n * cell, 1, 1, 1);
        AddLine(&s, 100, 100 + i * cell, 100 + n * cell, 100 + i * cell, 1, 1, 1);
    }
    ShapeSimplify(&s);
    int64_t contours = 0;
    for (auto _ : state) {
        mergetest::ForgetContours(&s);
        ShapeBuildContours(&s);
        RectUnion(&s.changedRect, &s.contourRect, &s.changedRect);
        ShapeSimplify(&s);
        SHAPE_CONTOUR_ITER it;
        ShapeContourIterInit(&it, &s);
        contours = 0;
        while (ShapeContourIterNext(&it))
            ++contours;
    }
    state.counters["edges"] = static_cast<double>(s.nEdges);
    state.counters["contours"] = static_cast<double>(contours);
    ShapeFree(&s);
}
BENCHMARK(BM_GridContours)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
