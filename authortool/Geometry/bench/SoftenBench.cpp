// Soften Fill Edges (4 steps of 20 twips, inward and outward) on a filled
// star of 500, 1,000 and 2,000 edges; the complexity fit gives the scaling
// exponent. Above 1,250 edges the edge cap halves the steps. The _walks
// runs look the merges' fills up by walking the trees (the reference path).
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSoften.h"
#include "Geometry/ShapeStyle.h"
#include "../tests/MergeTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A filled star of `edges` edges, corners alternately in and out.
void SoftenBenchStar(SHAPE* s, int edges)
{
    SHAPE_FILL fill{};
    fill.color.all = 0xffff0000u;
    const uint16_t index = ShapeFindFill(s, &fill);
    auto corner = [edges](int i) {
        const double a = 2.0 * 3.14159265358979 * (i % edges) / edges;
        const double r = i % 2 ? 19000.0 : 20000.0;
        return SPOINT{static_cast<SCOORD>(std::lround(r * std::cos(a))) + 30000,
                      static_cast<SCOORD>(std::lround(r * std::sin(a))) + 30000};
    };
    for (int i = 0; i < edges; ++i) {
        const SPOINT a = corner(i);
        const SPOINT b = corner(i + 1);
        mergetest::MergeCurve(s, mergetest::LineTw(a.x, a.y, b.x, b.y), 0, 0, index);
    }
    ShapeSimplify(s);
}

void BM_SoftenFillEdges(benchmark::State& state, bool expand, bool rows)
{
    ShapeMergeSetRayRows(rows);
    const int edges = static_cast<int>(state.range(0));
    SHAPE source;
    ShapeInit(&source, nullptr);
    SoftenBenchStar(&source, edges);
    for (auto _ : state) {
        state.PauseTiming();
        SHAPE work;
        ShapeInit(&work, nullptr);
        ShapeMerge(&source, &work, 3);
        ShapeSimplify(&work);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ShapeSoftenFillEdges(&work, expand, 4, 80));
        state.PauseTiming();
        ShapeFree(&work);
        state.ResumeTiming();
    }
    ShapeFree(&source);
    ShapeMergeSetRayRows(true);
    state.SetComplexityN(edges);
}

BENCHMARK_CAPTURE(BM_SoftenFillEdges, inward, false, true)
    ->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_SoftenFillEdges, outward, true, true)
    ->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_SoftenFillEdges, inward_walks, false, false)
    ->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_SoftenFillEdges, outward_walks, true, false)
    ->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
