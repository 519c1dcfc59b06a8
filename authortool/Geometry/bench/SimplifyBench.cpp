// The clean-up after a merge on its own: N random long lines (the lines of
// the arrangement benchmark) merged into one shape, then `ShapeSimplify`
// timed alone, in processor time of the thread. Plain lines, and lines with
// random fills on both sides. The counters give the median time and digests
// of what the clean-up leaves: the edges in tree order, the contour tree in
// iteration order (depth, first half-edge, size, bounds, fill, flags) and
// the areas the edges are given; a change of speed must leave all three as
// they were.
#include "Geometry/ShapeMerge.h"
#include "../tests/MergeTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

constexpr SCOORD simplifyBenchStageW = 12000;   // twips
constexpr SCOORD simplifyBenchStageH = 12000;

double SimplifyBenchThreadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

struct SimplifyBenchHash {
    uint64_t h = 1469598103934665603ull;
    void Mix(int64_t v)
    {
        h ^= static_cast<uint64_t>(v);
        h *= 1099511628211ull;
    }
    uint32_t Value() const { return static_cast<uint32_t>(h ^ (h >> 32)); }
};

// The contour tree in iteration order, each contour by its depth, the place
// of its first half-edge in the tree's walk, its size, bounds, fill and
// flags.
uint32_t SimplifyBenchContourDigest(SHAPE* s, const std::unordered_map<const SHAPE_EDGE*, int64_t>& place)
{
    SimplifyBenchHash d;
    SHAPE_CONTOUR_ITER it;
    ShapeContourIterInit(&it, s);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&it)) {
        const SHAPE_EDGE* e = HalfEdge(c->firstHalf);
        auto at = place.find(e);
        for (int64_t v : {static_cast<int64_t>(it.stack.size()), at == place.end() ? int64_t{-1} : at->second,
                          int64_t{c->firstHalf == &e->half[1]}, int64_t{c->nHalves}, int64_t{c->bounds.xmin},
                          int64_t{c->bounds.xmax}, int64_t{c->bounds.ymin}, int64_t{c->bounds.ymax},
                          int64_t{c->fill}, int64_t{c->flags}})
            d.Mix(v);
    }
    return d.Value();
}

// The areas of the edges' halves, numbered in the order the walk of the
// edges meets them, with their fills and levels.
uint32_t SimplifyBenchAreaDigest(SHAPE* s, const std::vector<SHAPE_EDGE*>& edges)
{
    ShapeBuildAreas(s);
    SimplifyBenchHash d;
    std::unordered_map<const SHAPE_AREA*, int64_t> number;
    for (const SHAPE_EDGE* e : edges) {
        for (const SHAPE_EDGE_HALF& h : e->half) {
            if (!h.area) {
                d.Mix(-1);
                continue;
            }
            auto [at, added] = number.emplace(h.area, static_cast<int64_t>(number.size()));
            d.Mix(at->second);
            if (added) {
                d.Mix(h.area->fill);
                d.Mix(h.area->level);
            }
        }
    }
    ShapeFreeAreas(s);
    return d.Value();
}

void SimplifyLongLines(benchmark::State& state, bool filled)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<double> times;
    uint32_t edgeDigest = 0, contourDigest = 0, areaDigest = 0;
    int64_t mergedEdges = 0, edges = 0, contours = 0;
    for (auto _ : state) {
        SHAPE s;
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, 3, 0xff336699u);
        mergetest::AddPlainLine(&s, 20);
        mergetest::Lcg rng{2024};
        mergetest::Lcg fills{515};
        for (int i = 0; i < n; ++i) {
            SCOORD x1 = rng.Next(simplifyBenchStageW / 4), y1 = rng.Next(simplifyBenchStageH);
            SCOORD x2 = simplifyBenchStageW - rng.Next(simplifyBenchStageW / 4), y2 = rng.Next(simplifyBenchStageH);
            const auto f0 = filled ? static_cast<uint16_t>(fills.Next(4)) : uint16_t{0};
            const auto f1 = filled ? static_cast<uint16_t>(fills.Next(4)) : uint16_t{0};
            CURVE c;
            SPOINT a = mergetest::PointTw(x1, y1), b = mergetest::PointTw(x2, y2);
            CurveSetLine(&a, &b, &c);
            mergetest::MergeCurve(&s, c, 1, f0, f1);
        }
        mergedEdges = s.nEdges;
        const double t0 = SimplifyBenchThreadSeconds();
        ShapeSimplify(&s);
        const double t1 = SimplifyBenchThreadSeconds();
        times.push_back(t1 - t0);
        state.SetIterationTime(t1 - t0);
        edges = s.nEdges;
        edgeDigest = mergetest::EdgeDigest(&s);
        std::vector<SHAPE_EDGE*> walk;
        std::unordered_map<const SHAPE_EDGE*, int64_t> place;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            place.emplace(e, static_cast<int64_t>(walk.size()));
            walk.push_back(e);
        }
        contourDigest = SimplifyBenchContourDigest(&s, place);
        areaDigest = SimplifyBenchAreaDigest(&s, walk);
        contours = 0;
        SHAPE_CONTOUR_ITER it;
        ShapeContourIterInit(&it, &s);
        while (ShapeContourIterNext(&it))
            ++contours;
        ShapeFree(&s);
    }
    std::sort(times.begin(), times.end());
    state.counters["simplify_ms"] = times.empty() ? 0.0 : 1e3 * times[times.size() / 2];
    state.counters["merged_edges"] = static_cast<double>(mergedEdges);
    state.counters["edges"] = static_cast<double>(edges);
    state.counters["contours"] = static_cast<double>(contours);
    state.counters["edge_digest"] = edgeDigest;
    state.counters["contour_digest"] = contourDigest;
    state.counters["area_digest"] = areaDigest;
}

void BM_SimplifyLongLines(benchmark::State& state)
{
    SimplifyLongLines(state, false);
}
BENCHMARK(BM_SimplifyLongLines)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SimplifyFilledLongLines(benchmark::State& state)
{
    SimplifyLongLines(state, true);
}
BENCHMARK(BM_SimplifyFilledLongLines)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
