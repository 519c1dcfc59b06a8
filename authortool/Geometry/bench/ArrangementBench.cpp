// The shape merge against an exact arrangement library on the same segments:
// N random long lines (as in the planar map benchmarks) merged into one
// shape and the shape simplified, and the same segments inserted one by one
// into a 2D arrangement with an exact kernel. Both are timed in the same
// process in alternating rounds; the counters give the median times, the
// edges each makes and the median of the project's time over the library's. The shape snaps its
// crossings to its grid and the library does not, so the edge counts differ
// slightly; the work is the same. The second argument chooses how the
// clean-up's nearest-edge search finds an edge's place in its node's list:
// 1 from the numbers the tree keeps, 0 by walking the list (the reference
// path), so that both are measured beside the library in one run. The
// third chooses how a straight edge gathers the edges near it from the
// edge index: 0 through boxes along it (ShapeMergeSetStripGather(false)),
// 1 along its whole strip at once (ShapeMergeSetSectionGather(false)), 2 a
// section at a time as the scan comes to it (the default), 3 both the
// sections and the whole strip in each round.
// Built
// only where the library is installed. Before each side's timed work the
// allocator is made to merge the small blocks freed before it (see
// SettleFreedBlocks), so that neither side pays for the other's frees.
// The memory counters give what each side holds at the end of a round per
// edge it made: the shape's edges, vertices and contours in their pools and
// its edge index, and the C library heap the arrangement took.
#include "Geometry/Memory.h"
#include "Geometry/QTreeIndex.h"
#include "Geometry/ShapeCleanUp.h"
#include "Geometry/ShapeMerge.h"
#include "../tests/MergeTestSupport.h"

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Arr_segment_traits_2<Kernel>;
using Arrangement = CGAL::Arrangement_2<Traits>;

constexpr SCOORD stageW = 12000;   // twips
constexpr SCOORD stageH = 12000;

struct Segment {
    SPOINT a, b;   // shape units
};

// The segments of the planar map benchmarks' random long lines.
std::vector<Segment> LongLines(int n)
{
    std::vector<Segment> out;
    mergetest::Lcg rng{2024};
    for (int i = 0; i < n; ++i) {
        SCOORD x1 = rng.Next(stageW / 4), y1 = rng.Next(stageH);
        SCOORD x2 = stageW - rng.Next(stageW / 4), y2 = rng.Next(stageH);
        out.push_back({mergetest::PointTw(x1, y1), mergetest::PointTw(x2, y2)});
    }
    return out;
}

// Processor time of this thread, so that other work on the machine counts
// against neither side.
double ThreadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The allocator keeps small freed blocks aside and merges them only when a
// large block is next asked for: the merge's first large allocation after
// an arrangement was torn down paid for merging its millions of small blocks
// (about 7 s of a 52 s merge of 4,000 segments, growing faster than the work
// itself). One large allocation outside the timers settles them.
void SettleFreedBlocks()
{
    void* block = std::malloc(size_t{1} << 16);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

// Bytes of the C library heap in use (small blocks and mapped ones).
double HeapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

// What the shape holds: its records in the pools (the only shape of the
// process) and its edge index.
double ShapeBytes(const SHAPE* s)
{
    QTREE_INDEX_STATS stats;
    QTreeIndexGetStats(&s->qtree, &stats);
    double bytes = static_cast<double>(stats.bytes);
    for (ChunkAlloc* pool : {&ShapeEdgePool(), &ShapeVertexPool(), &ShapeContourPool()})
        bytes += static_cast<double>(pool->InUse()) * static_cast<double>(pool->ItemSize());
    return bytes;
}

// The median of `values` (sorted in place).
double MedianOf(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Each round merges the lines into a shape and simplifies it, and inserts
// them into an arrangement, the two in turn (the first one changes from
// round to round); the counters give the medians over the rounds. With the
// third argument 3 each round merges both ways, the whole strip and the
// sections, with the arrangement between them (the order turning from
// round to round): the ref_ counters give the whole strip beside the
// sections' counters, each against the same arrangement rounds, and a round
// whose two shapes differ stops the benchmark.
void BM_MergeAgainstArrangement(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool fromLinks = state.range(1) != 0;
    const bool both = state.range(2) == 3;
    const int gather = both ? 2 : static_cast<int>(state.range(2));
    const std::vector<Segment> lines = LongLines(n);
    struct Way {
        std::vector<double> mergeTimes, simplifyTimes, shapeTimes, ratios;
        int64_t edges = 0;
        double bytes = 0;
        uint32_t digest = 0, simplifiedDigest = 0;
    };
    Way ways[2];   // the whole strip (with both), the way measured
    std::vector<double> arrTimes;
    int64_t arrEdges = 0;
    double arrBytes = 0;
    auto shapeRound = [&](int way) {
        Way& w = ways[way == gather ? 1 : 0];
        SHAPE s;
        ShapeInit(&s, nullptr);
        mergetest::AddPlainLine(&s, 20);
        ShapeMergeSetStripGather(way != 0);
        ShapeMergeSetSectionGather(way == 2);
        SettleFreedBlocks();
        const double t0 = ThreadSeconds();
        for (const Segment& g : lines) {
            CURVE c;
            SPOINT a = g.a, b = g.b;
            CurveSetLine(&a, &b, &c);
            mergetest::MergeCurve(&s, c, 1);
        }
        const double t1 = ThreadSeconds();
        w.digest = mergetest::EdgeDigest(&s);
        ShapeCleanUpSetListOrderFromLinks(fromLinks);
        SettleFreedBlocks();
        const double t2 = ThreadSeconds();
        ShapeSimplify(&s);
        const double t3 = ThreadSeconds();
        ShapeCleanUpSetListOrderFromLinks(true);
        ShapeMergeSetStripGather(true);
        ShapeMergeSetSectionGather(true);
        w.simplifiedDigest = mergetest::EdgeDigest(&s);
        w.edges = s.nEdges;
        w.bytes = ShapeBytes(&s);
        ShapeFree(&s);
        w.mergeTimes.push_back(t1 - t0);
        w.simplifyTimes.push_back(t3 - t2);
        w.shapeTimes.push_back((t1 - t0) + (t3 - t2));
        return (t1 - t0) + (t3 - t2);
    };
    auto arrangementRound = [&] {
        const double heapBefore = HeapBytesInUse();
        Arrangement arr;
        SettleFreedBlocks();
        const double t0 = ThreadSeconds();
        for (const Segment& g : lines) {
            Traits::Segment_2 seg(Kernel::Point_2(g.a.x, g.a.y), Kernel::Point_2(g.b.x, g.b.y));
            CGAL::insert(arr, seg);
        }
        const double t1 = ThreadSeconds();
        arrEdges = static_cast<int64_t>(arr.number_of_edges());
        arrBytes = HeapBytesInUse() - heapBefore;
        arrTimes.push_back(t1 - t0);
        return t1 - t0;
    };
    // One untimed round of each side first: the first merge of a process
    // grows the shape pools (AddChunk) and its pages are faulted in and
    // zeroed, and the first arrangement grows the heap likewise. With three
    // rounds the median left that round out anyway, but with two (the
    // largest size) it was half of the figure (a 500-segment shape took
    // 370 ms in its first round against 270 ms in the next ones). The first
    // rounds are given apart in the first_ counters.
    const double firstShape = shapeRound(gather);
    const double firstArrangement = arrangementRound();
    for (Way& w : ways) {
        w.mergeTimes.clear();
        w.simplifyTimes.clear();
        w.shapeTimes.clear();
    }
    arrTimes.clear();
    int round = 0;
    for (auto _ : state) {
        double shapeSeconds[2] = {0, 0}, arrSeconds = 0;
        if (both) {
            const bool refFirst = round % 2 == 0;
            shapeSeconds[refFirst ? 0 : 1] = shapeRound(refFirst ? 1 : 2);
            arrSeconds = arrangementRound();
            shapeSeconds[refFirst ? 1 : 0] = shapeRound(refFirst ? 2 : 1);
            if (ways[0].digest != ways[1].digest || ways[0].simplifiedDigest != ways[1].simplifiedDigest) {
                state.SkipWithError("the two gatherings made different shapes");
                break;
            }
            ways[0].ratios.push_back(shapeSeconds[0] / arrSeconds);
            ways[1].ratios.push_back(shapeSeconds[1] / arrSeconds);
        } else if (round % 2 == 0) {
            shapeSeconds[0] = shapeRound(gather);
            arrSeconds = arrangementRound();
        } else {
            arrSeconds = arrangementRound();
            shapeSeconds[0] = shapeRound(gather);
        }
        if (!both)
            ways[1].ratios.push_back(shapeSeconds[0] / arrSeconds);
        ++round;
    }
    auto report = [&](const char* prefix, Way& w) {
        const std::string p = prefix;
        const double shapeMs = 1e3 * MedianOf(w.shapeTimes);
        state.counters[p + "merge_ms"] = 1e3 * MedianOf(w.mergeTimes);
        state.counters[p + "simplify_ms"] = 1e3 * MedianOf(w.simplifyTimes);
        state.counters[p + "shape_ms"] = shapeMs;
        state.counters[p + "ratio"] = MedianOf(w.ratios);
        state.counters[p + "shape_edges"] = static_cast<double>(w.edges);
        // A change of speed must leave the merged shape as it was.
        state.counters[p + "shape_digest"] = w.digest;
        state.counters[p + "simplified_digest"] = w.simplifiedDigest;
        state.counters[p + "shape_us_per_edge"] = 1e3 * shapeMs / static_cast<double>(std::max<int64_t>(w.edges, 1));
        state.counters[p + "shape_MB"] = w.bytes / (1024.0 * 1024.0);
        state.counters[p + "shape_bytes_per_edge"] = w.bytes / static_cast<double>(std::max<int64_t>(w.edges, 1));
    };
    report("", ways[1]);
    if (both)
        report("ref_", ways[0]);
    const double arrMs = 1e3 * MedianOf(arrTimes);
    state.counters["arrangement_ms"] = arrMs;
    state.counters["arrangement_edges"] = static_cast<double>(arrEdges);
    state.counters["first_shape_ms"] = 1e3 * firstShape;
    state.counters["first_arrangement_ms"] = 1e3 * firstArrangement;
    state.counters["arrangement_us_per_edge"] = 1e3 * arrMs / static_cast<double>(std::max<int64_t>(arrEdges, 1));
    state.counters["arrangement_MB"] = arrBytes / (1024.0 * 1024.0);
    state.counters["arrangement_bytes_per_edge"] = arrBytes / static_cast<double>(std::max<int64_t>(arrEdges, 1));
}
// Each size with the ways one after the other, so that a change in the
// machine's load between them stays small; the largest size, at about four
// minutes a round, in two rounds.
void MergeArgs(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> sizes)
{
    for (int64_t n : sizes) {
        b->Args({n, 0, 2});
        b->Args({n, 1, 0});
        b->Args({n, 1, 1});
        b->Args({n, 1, 2});
        b->Args({n, 1, 3});
    }
}
BENCHMARK(BM_MergeAgainstArrangement)
    ->ArgNames({"segments", "order_from_links", "gather"})
    ->Apply([](benchmark::internal::Benchmark* b) { MergeArgs(b, {125, 250, 500, 1000, 2000}); })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeAgainstArrangement)
    ->ArgNames({"segments", "order_from_links", "gather"})
    ->Apply([](benchmark::internal::Benchmark* b) { MergeArgs(b, {4000}); })
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
