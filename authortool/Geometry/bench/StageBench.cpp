// What the stage asks of shapes, at scale: stroking a long polyline into
// filled outlines (round joins; miter joins with square caps), hit tests in
// a shape of 20,000 edges at zoom 1 and 0.05, the join flags of a lattice
// of square-capped strokes with and without the edge index, and the
// simplify of random long lines with the join check passing over edges that
// can carry no join flags and walking them. N doubles from run to run; the
// complexity fit gives the scaling exponent.
#include "Geometry/Path.h"
#include "Geometry/ShapeCleanUp.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStroke.h"
#include "../tests/MergeTestSupport.h"
#include "RandomLongLines.h"
#include "ThreadTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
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

// The planar map benchmarks' `n` random long lines, of one plain line
// style, merged into `s` (made here).
void MergeRandomLongLines(SHAPE* s, int n)
{
    ShapeInit(s, nullptr);
    mergetest::AddPlainLine(s, 20);
    mergetest::Lcg rng{2024};
    for (int i = 0; i < n; ++i) {
        const geometrybench::LongLine l = geometrybench::RandomLongLine(rng);
        mergetest::MergeLineTw(s, l.x1, l.y1, l.x2, l.y2, 1, 0, 0);
    }
}

// The simplify of the planar map benchmarks' N random long lines (no stroke
// has caps), with the join check passing over a shape whose edges carry no
// join flags and with it walking every edge, in turn within each round (the
// first one changing from round to round); then the join check once more
// on its own. Thread processor time; the counters give the medians and the
// first over the second. A round whose two shapes differ stops the
// benchmark.
void BM_SimplifyJoinCheckPassesOver(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<double> simplify[2], check[2];
    const std::vector<uint32_t> digests = geometrybench::InTurn(
        state,
        [&](int passes) {
            SHAPE s;
            MergeRandomLongLines(&s, n);
            ShapeJoinSetSkipsUnflagged(passes != 0);
            const double t0 = geometrybench::ThreadMs();
            ShapeSimplify(&s);
            const double t1 = geometrybench::ThreadMs();
            CheckShapeMultipleJoin(&s);
            const double t2 = geometrybench::ThreadMs();
            ShapeJoinSetSkipsUnflagged(true);
            const uint32_t digest = mergetest::EdgeDigest(&s);
            ShapeFree(&s);
            simplify[passes].push_back(t1 - t0);
            check[passes].push_back(t2 - t1);
            return digest;
        },
        "the two join checks made different shapes");
    const double passing = geometrybench::MedianMs(simplify[1]), walking = geometrybench::MedianMs(simplify[0]);
    state.counters["passing_simplify_ms"] = passing;
    state.counters["walking_simplify_ms"] = walking;
    state.counters["passing_over_walking"] = walking > 0 ? passing / walking : 0;
    state.counters["passing_check_ms"] = geometrybench::MedianMs(check[1]);
    state.counters["walking_check_ms"] = geometrybench::MedianMs(check[0]);
    state.counters["simplified_digest"] = digests[1];
}

BENCHMARK(BM_SimplifyJoinCheckPassesOver)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

// What laying the edges and vertices out in the tree's order would give the
// simplify. The same N random long lines merged as the merge leaves them in
// memory, and the edges of that merge added again in the order of a walk of
// the tree (edges one after another in memory, vertices in the order of
// their first half-edge; the last edge is merged, which sets up the edge
// index as in the merged shape), each simplified, in turn within each round.
// The pools are empty between the shapes, so each hands its records out in
// memory order. The two shapes hold the same edges; their lists can hold
// them in other orders, so the simplified shapes need not be equal
// (`same_digest` tells).
void BM_SimplifyLaidOutInTreeOrder(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto merged = [n](SHAPE* s) { MergeRandomLongLines(s, n); };
    struct Kept {
        CURVE curve;
        uint16_t line, fill0, fill1;
    };
    std::vector<Kept> inTreeOrder;
    {
        SHAPE s;
        merged(&s);
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            inTreeOrder.push_back({e->curve, e->line, e->half[0].fill, e->half[1].fill});
        ShapeFree(&s);
    }
    std::vector<double> times[2];
    uint32_t digests[2] = {0, 0};
    bool same = true;
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const int laidOut = (round % 2 == 0) == (k == 0) ? 1 : 0;
            SHAPE s;
            if (laidOut) {
                ShapeInit(&s, nullptr);
                mergetest::AddPlainLine(&s, 20);
                s.flags |= SHAPE::shapePlainAdd;
                for (size_t i = 0; i < inTreeOrder.size(); ++i) {
                    if (i + 1 == inTreeOrder.size())
                        s.flags &= static_cast<uint16_t>(~SHAPE::shapePlainAdd);
                    const Kept& e = inTreeOrder[i];
                    mergetest::MergeCurve(&s, e.curve, e.line, e.fill0, e.fill1);
                }
            } else {
                merged(&s);
            }
            const double t0 = geometrybench::ThreadMs();
            ShapeSimplify(&s);
            const double t1 = geometrybench::ThreadMs();
            digests[laidOut] = mergetest::EdgeDigest(&s);
            ShapeFree(&s);
            times[laidOut].push_back(t1 - t0);
        }
        same = same && digests[0] == digests[1];
        ++round;
    }
    const double laid = geometrybench::MedianMs(times[1]), asMerged = geometrybench::MedianMs(times[0]);
    state.counters["laid_out_simplify_ms"] = laid;
    state.counters["as_merged_simplify_ms"] = asMerged;
    state.counters["laid_out_over_as_merged"] = asMerged > 0 ? laid / asMerged : 0;
    state.counters["edges"] = static_cast<double>(inTreeOrder.size());
    state.counters["same_digest"] = same ? 1 : 0;
}

BENCHMARK(BM_SimplifyLaidOutInTreeOrder)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

} // namespace
