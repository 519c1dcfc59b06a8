// Containment queries against a lasso of N points, with and without the
// cached curve index, and edges added to a shape: N doubles from run to run.
#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A star-shaped closed lasso of n points around (50000, 50000) twips.
void MakeLasso(PATH* path, int n)
{
    PathFree(path);
    // Runs to n inclusive so that the last point closes the path on the first. This needs an even
    // n: with 64, i = 64 gives angle 0 and radius 25000 again, while an odd n would end on the
    // other radius.
    for (int i = 0; i <= n; ++i) {
        double a = 2 * M_PI * (i % n) / n;
        double r = (i % 2) ? 40000 : 25000;
        SPOINT p = {static_cast<SCOORD>(50000 + r * std::cos(a)), static_cast<SCOORD>(50000 + r * std::sin(a))};
        PathAddPoint(path, &p, 0, 0, 0);
    }
}

void BM_PathPointIn(benchmark::State& state, bool cached)
{
    PATH lasso;
    MakeLasso(&lasso, static_cast<int>(state.range(0)));
    // Built before the loop, so the cached run times the queries without the cost of the index.
    if (cached)
        PathCacheTree(&lasso);
    uint32_t seed = 1;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        // Both coordinates fall in 10000 to 89999, the square around the outer radius, so the
        // queries mix points inside and outside the star.
        SPOINT p = {static_cast<SCOORD>(10000 + (seed >> 8) % 80000), static_cast<SCOORD>(10000 + (seed >> 12) % 80000)};
        benchmark::DoNotOptimize(PathPointIn(&lasso, &p));
    }
    state.SetComplexityN(state.range(0));
}

void BM_ShapeAddEdges(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SHAPE shape;
        ShapeInit(&shape, nullptr);
        // Restarting the seed makes each iteration add the same edges to an empty shape.
        uint32_t seed = 7;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Clearing the low seven bits snaps to multiples of 128: 300 becomes 256.
            SCOORD x = static_cast<SCOORD>((seed >> 8) % 0x300000) & ~127;
            SCOORD y = static_cast<SCOORD>((seed >> 4) % 0x3c0000) & ~127;
            SPOINT a = {x, y}, b = {x + 0x1000, y + 0x800};
            CURVE c;
            CurveSetLine(&a, &b, &c);
            SHAPE_EDGE* e = nullptr;
            // An edge that cannot be created is skipped, and the run goes on.
            if (ShapeEdgeCreate(&c, &e) == 0)
                ShapeMergeSplitEdge(&shape, e);
        }
        ShapeFree(&shape);
    }
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK_CAPTURE(BM_PathPointIn, plain, false)->RangeMultiplier(2)->Range(64, 8192)->Complexity();
BENCHMARK_CAPTURE(BM_PathPointIn, cached, true)->RangeMultiplier(2)->Range(64, 8192)->Complexity();
BENCHMARK(BM_ShapeAddEdges)->RangeMultiplier(2)->Range(256, 16384)->Complexity();
