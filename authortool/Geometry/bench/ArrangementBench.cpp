// The shape merge against an exact arrangement library on the same segments:
// N random long lines (as in the planar map benchmarks) merged into one
// shape, and inserted one by one into a 2D arrangement with an exact kernel.
// Both are timed in the same run; the counters give the times, the edges
// each makes and the project's time over the library's. The shape snaps its
// crossings to its grid and the library does not, so the edge counts differ
// slightly; the work is the same. Built only where the library is installed.
#include "Geometry/ShapeMerge.h"
#include "../tests/MergeTestSupport.h"

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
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

void BM_MergeAgainstArrangement(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<Segment> lines = LongLines(n);
    double shapeSeconds = 0, arrSeconds = 0;
    int64_t shapeEdges = 0, arrEdges = 0;
    uint32_t digest = 0;
    for (auto _ : state) {
        SHAPE s;
        ShapeInit(&s, nullptr);
        mergetest::AddPlainLine(&s, 20);
        double t0 = ThreadSeconds();
        for (const Segment& g : lines) {
            CURVE c;
            SPOINT a = g.a, b = g.b;
            CurveSetLine(&a, &b, &c);
            mergetest::MergeCurve(&s, c, 1);
        }
        double t1 = ThreadSeconds();
        shapeEdges = s.nEdges;
        digest = mergetest::EdgeDigest(&s);
        ShapeFree(&s);

        Arrangement arr;
        double t2 = ThreadSeconds();
        for (const Segment& g : lines) {
            Traits::Segment_2 seg(Kernel::Point_2(g.a.x, g.a.y), Kernel::Point_2(g.b.x, g.b.y));
            CGAL::insert(arr, seg);
        }
        double t3 = ThreadSeconds();
        arrEdges = static_cast<int64_t>(arr.number_of_edges());
        shapeSeconds += t1 - t0;
        arrSeconds += t3 - t2;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["shape_ms"] = 1e3 * shapeSeconds / runs;
    state.counters["arrangement_ms"] = 1e3 * arrSeconds / runs;
    state.counters["ratio"] = shapeSeconds / arrSeconds;
    state.counters["shape_edges"] = static_cast<double>(shapeEdges);
    state.counters["arrangement_edges"] = static_cast<double>(arrEdges);
    // A change of speed must leave the shape as it was.
    state.counters["shape_digest"] = digest;
    state.counters["shape_us_per_edge"] = 1e6 * shapeSeconds / runs / static_cast<double>(shapeEdges);
    state.counters["arrangement_us_per_edge"] = 1e6 * arrSeconds / runs / static_cast<double>(arrEdges);
}
BENCHMARK(BM_MergeAgainstArrangement)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
