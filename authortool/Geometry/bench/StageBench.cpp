// What the stage asks of shapes, at scale: stroking a long polyline into
// filled outlines (round joins; miter joins with square caps), hit tests in
// a shape of 20,000 edges at zoom 1 and 0.05, and the join flags of a
// lattice of square-capped strokes with and without the edge index. N
// doubles from run to run; the complexity fit gives the scaling exponent.
#include "Geometry/Path.h"
#include "Geometry/ShapeCleanUp.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStroke.h"
#include "../tests/MergeTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A wave along x: segments of about 30 twips, turning a little at every
// vertex and sharply every 50 segments.
void Wave(PATH* path, int segments)
{
    for (int i = 0; i <= segments; ++i) {
        const double x = i * 30.0;
        const double y = 300.0 * std::sin(i * 0.05) + ((i / 50) % 2 ? 60.0 : 0.0);
        const SPOINT p{static_cast<SCOORD>(x), static_cast<SCOORD>(y)};
        PathAddPoint(path, &p, 0, 0, 1024);
    }
}

void Stroke(benchmark::State& state, uint8_t cap, uint8_t join)
{
    const int n = static_cast<int>(state.range(0));
    PATH path;
    Wave(&path, n);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.capType = cap;
    line.joinType = join;
    line.fill.color.all = 0xff203040u;
    int64_t edges = 0;
    for (auto _ : state) {
        SHAPE s;
        ShapeInit(&s, nullptr);
        ShapeStroke(&s, &path, &line);
        edges = s.nEdges;
        ShapeFree(&s);
    }
    state.counters["edges"] = static_cast<double>(edges);
    state.SetComplexityN(n);
}

void BM_StrokeRoundJoins(benchmark::State& state)
{
    Stroke(state, 1, 1);
}

void BM_StrokeMiterJoinsSquareCaps(benchmark::State& state)
{
    Stroke(state, 2, 0);
}

BENCHMARK(BM_StrokeRoundJoins)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_StrokeMiterJoinsSquareCaps)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// 20,000 short strokes of several widths in a lattice of 200 by 100 cells of
// 100 twips; a filled square under part of it.
struct HitShape {
    SHAPE s;
    HitShape()
    {
        ShapeInit(&s, nullptr);
        uint16_t lines[4];
        for (int i = 0; i < 4; ++i) {
            SHAPE_LINE line;
            ShapeEmptyLine(&line);
            line.thickness = static_cast<int16_t>(10 + 20 * i);
            line.fill.color.all = 0xff000000u + static_cast<uint32_t>(i);
            lines[i] = ShapeFindLine(&s, &line);
        }
        mergetest::AddSolidFills(&s, 1, 0xff336699u);
        s.flags |= SHAPE::shapePlainAdd;
        for (int row = 0; row < 200; ++row)
            for (int col = 0; col < 100; ++col)
                mergetest::MergeLineTw(&s, col * 100, row * 100, col * 100 + 50, row * 100 + 20,
                                       lines[(row + col) % 4], 0, 0);
        s.flags &= static_cast<uint16_t>(~SHAPE::shapePlainAdd);
        ShapeSortVerticies(&s);
    }
    ~HitShape() { ShapeFree(&s); }
};

void BM_HitTest(benchmark::State& state)
{
    static HitShape shape;
    // The stage's tolerance: four pixels of the view in twips.
    const double zoom = state.range(0) / 100.0;
    const int32_t tolerance = static_cast<int32_t>(4 * 20 / zoom);
    mergetest::Lcg rng{7};
    int64_t hits = 0, tests = 0;
    for (auto _ : state) {
        SHAPE_HIT hit{};
        MatrixIdentity(&hit.mat);
        hit.point = SPOINT{rng.Next(10000), rng.Next(20000)};
        hit.tolerance = tolerance;
        ShapeHitTest(&shape.s, &hit);
        hits += hit.hitEdge ? 1 : 0;
        ++tests;
    }
    state.counters["edges"] = static_cast<double>(shape.s.nEdges);
    state.counters["hit share"] = tests ? static_cast<double>(hits) / static_cast<double>(tests) : 0;
}

// Zoom in percent: 100 and 5.
BENCHMARK(BM_HitTest)->Arg(100)->Arg(5)->Unit(benchmark::kMicrosecond);

// The join flags of a lattice of n by n crossing square-capped strokes.
void JoinFlags(benchmark::State& state, bool indexed)
{
    const int n = static_cast<int>(state.range(0));
    SHAPE s;
    ShapeInit(&s, nullptr);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.capType = 2;
    line.fill.color.all = 0xff000000u;
    const uint16_t index = ShapeFindLine(&s, &line);
    for (int i = 0; i < n; ++i) {
        mergetest::MergeLineTw(&s, 0, i * 100, n * 100, i * 100, index, 0, 0);
        mergetest::MergeLineTw(&s, i * 100 + 50, -50, i * 100 + 50, n * 100, index, 0, 0);
    }
    ShapeJoinPointSetIndex(indexed);
    for (auto _ : state)
        CheckShapeMultipleJoin(&s);
    ShapeJoinPointSetIndex(true);
    state.counters["edges"] = static_cast<double>(s.nEdges);
    state.SetComplexityN(s.nEdges);
    ShapeFree(&s);
}

void BM_JoinFlagsIndexed(benchmark::State& state)
{
    JoinFlags(state, true);
}

void BM_JoinFlagsWalked(benchmark::State& state)
{
    JoinFlags(state, false);
}

BENCHMARK(BM_JoinFlagsIndexed)->RangeMultiplier(2)->Range(32, 128)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_JoinFlagsWalked)->RangeMultiplier(2)->Range(32, 128)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
