// The curve fitter on hand-like strokes of 5,000, 10,000 and 20,000 points
// at levels 0 and 9 and stroke smoothing of 5,000 points (a wandering pen
// path sampled a few twips apart with a little jitter, turning sharply now
// and then), Optimize of a pencil line of 1,000 to 4,000 edges, and the
// quick refit (Smooth) of selected pencil lines of 500 to 2,000 edges.
#include "Geometry/CurveFitShape.h"
#include "Geometry/PathFit.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeCurveCommands.h"
#include "Geometry/ShapeMerge.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

void MakeStroke(POLYGON* poly, int n)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> jitter(-1.5, 1.5);
    std::uniform_int_distribution<int> turnEvery(150, 600);
    double x = 5000, y = 5000, heading = 0, turn = 0.01;
    int nextTurn = turnEvery(rng);
    for (int i = 0; i < n; ++i) {
        if (i == nextTurn) {
            heading += (rng() % 2 ? 1 : -1) * (1.2 + (rng() % 100) / 100.0);   // a corner
            turn = ((rng() % 200) - 100) / 4000.0;
            nextTurn = i + turnEvery(rng);
        }
        heading += turn + 0.01 * std::sin(i / 37.0);
        x += 6 * std::cos(heading);
        y += 6 * std::sin(heading);
        SPOINT p{static_cast<SCOORD>(x + jitter(rng)), static_cast<SCOORD>(y + jitter(rng))};
        PolyAddPoint(poly, &p);
    }
}

void BM_CurveFit(benchmark::State& state)
{
    POLYGON poly;
    MakeStroke(&poly, static_cast<int>(state.range(0)));
    const int level = static_cast<int>(state.range(1));
    size_t segments = 0;
    for (auto _ : state) {
        std::vector<SPOINT> out;
        CubicCurveFit(&poly, 8, level, out, false, false);
        segments = out.size() / 3;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["segments"] = static_cast<double>(segments);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CurveFit)
    ->ArgsProduct({{5000, 10000, 20000}, {0}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveFit)
    ->ArgsProduct({{5000, 10000, 20000}, {9}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_PathSmooth(benchmark::State& state)
{
    // As the pencil hands it over: points and scales times 256.
    POLYGON stroke;
    MakeStroke(&stroke, static_cast<int>(state.range(0)));
    for (int32_t i = 0; i < stroke.nPoints; ++i)
        PointShift(&stroke.points[i], 8);
    // Lines within 2.5 twips, pieces within 5 twips, first tried 320 twips long.
    PATH_SMOOTH_INFO info{0x0020FF00, 0x0040FF00, 0x03000000, 30 << 16, 0x1000FF00, 0};
    size_t points = 0;
    for (auto _ : state) {
        PATH path;
        PathSmooth(&path, &info, 256 * 20, 256 * 20, &stroke);
        points = static_cast<size_t>(path.nPoints);
        benchmark::DoNotOptimize(path.points);
    }
    state.counters["pathPoints"] = static_cast<double>(points);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PathSmooth)->Arg(5000)->Arg(10000)->Arg(20000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_OptimizeShape(benchmark::State& state)
{
    // A pencil line left with smoothing off: straight edges about 24 twips
    // long along a wave with a little jitter and a sharp bend now and then.
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> jitter(-1.5, 1.5);
    PATH path;
    double y = 0;
    for (int i = 0; i <= n; ++i) {
        y = 400 * std::sin(i / 40.0) + ((i / 150) % 2 ? 300 : 0) + jitter(rng);
        SPOINT p{static_cast<SCOORD>(i * 24), static_cast<SCOORD>(std::lround(y))};
        PathAddPoint(&path, &p, 0, 0, 0);
    }
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000u;
    int32_t edges = 0;
    int32_t edgesOut = 0;
    int fitted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SHAPE shape;
        ShapeInit(&shape, nullptr);
        const uint16_t index = ShapeFindLine(&shape, &line);
        ShapeAddPath(&shape, &path, index, 0, 0);
        edges = shape.nEdges;
        state.ResumeTiming();
        fitted = 0;
        OptimizeShape(&shape, 50, false, true, &fitted);
        state.PauseTiming();
        edgesOut = shape.nEdges;
        ShapeFree(&shape);
        state.ResumeTiming();
    }
    state.counters["edgesIn"] = static_cast<double>(edges);
    state.counters["edgesOut"] = static_cast<double>(edgesOut);
    state.counters["cubics"] = static_cast<double>(fitted);
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_OptimizeShape)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_RefitShape(benchmark::State& state)
{
    // A pencil line like BM_OptimizeShape's with more jitter, selected,
    // refitted as Smooth at 100 % (pixel size and view tolerance 20 twips).
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> jitter(-6, 6);   // no straight runs to merge
    PATH path;
    for (int i = 0; i <= n; ++i) {
        const double y = 400 * std::sin(i / 40.0) + ((i / 150) % 2 ? 300 : 0) + jitter(rng);
        SPOINT p{static_cast<SCOORD>(i * 24), static_cast<SCOORD>(std::lround(y))};
        PathAddPoint(&path, &p, 0, 0, 0);
    }
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000u;
    const RefitSettings settings = RefitSettingsFor(kRefitSmooth, 0, 20);
    int32_t edges = 0;
    int32_t edgesOut = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SHAPE shape;
        ShapeInit(&shape, nullptr);
        const uint16_t index = ShapeFindLine(&shape, &line);
        ShapeAddPath(&shape, &path, static_cast<uint16_t>(index | styleSelectBit), 0, 0);
        ShapeSimplify(&shape);
        edges = shape.nEdges;
        state.ResumeTiming();
        RefitShape(&shape, settings, 20, 20, false, nullptr, nullptr);
        state.PauseTiming();
        edgesOut = shape.nEdges;
        ShapeFree(&shape);
        state.ResumeTiming();
    }
    state.counters["edgesIn"] = static_cast<double>(edges);
    state.counters["edgesOut"] = static_cast<double>(edgesOut);
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_RefitShape)->Arg(500)->Arg(1000)->Arg(2000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
