// A shape tween at a ratio: a filled and stroked ring of N curves (every
// other one straight) turning into a larger, shifted ring, evaluated at
// 17 ratios per iteration. BuildShape makes the in-between shape (with its
// simplification); Draw streams it to a renderer over a 400 by 400 buffer.
// The argument is the number of curves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "ObjectStore/DrawContext.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicShape.h"
#include "playerengine/BitBuffer.h"

namespace morphbench {

SPOINT OnRing(int i, int n, double radius, SCOORD cx)
{
    const double a = 2.0 * 3.14159265358979323846 * i / n;
    return SPOINT{cx + static_cast<SCOORD>(std::lround(radius * std::cos(a))),
                  4000 + static_cast<SCOORD>(std::lround(radius * std::sin(a)))};
}

CURVE RingCurve(int i, int n, double radius, SCOORD cx)
{
    CURVE c{};
    c.anchor1 = OnRing(i, n, radius, cx);
    c.anchor2 = OnRing(i + 1, n, radius, cx);
    if (i % 2 == 0) {
        c.control = SPOINT{(c.anchor1.x + c.anchor2.x) / 2, (c.anchor1.y + c.anchor2.y) / 2};
        c.isLine = 1;
    } else {
        // Bulge outwards a little.
        const SPOINT mid = OnRing(2 * i + 1, 2 * n, radius * 1.01, cx);
        c.control = mid;
    }
    return c;
}

std::unique_ptr<CPicMorphShape> Ring(int n)
{
    auto t = std::make_unique<CPicMorphShape>();
    auto* s = new CMorphSegment;
    for (int i = 0; i < n; ++i) {
        const CURVE a = RingCurve(i, n, 3000.0, 4000), b = RingCurve(i, n, 3800.0, 4400);
        s->AddCurve(&a, &b);
    }
    SHAPE_FILL red{}, blue{};
    red.color.all = 0xFFFF0000u;
    blue.color.all = 0xFF0000FFu;
    SHAPE_LINE line{};
    line.thickness = 40;
    line.capType = 1;
    line.joinType = 1;
    line.miterLimit = 0x300;
    line.fill.color.all = 0xFF000000u;
    s->fillIndexStart = t->AddFillStyle(&red);
    s->fillIndexEnd = t->AddFillStyle(&blue);
    s->lineIndexStart = s->lineIndexEnd = t->AddLineStyle(&line);
    t->segments.AddTail(s);
    return t;
}

void BM_BuildShape(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto t = Ring(n);
    for (auto _ : state) {
        for (int k = 0; k <= 16; ++k) {
            SHAPE shape;
            ShapeInit(&shape, nullptr);
            t->BuildShape(&shape, k * 0x1000);
            benchmark::DoNotOptimize(shape.nFills);
            ShapeFree(&shape);
        }
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_BuildShape)->Arg(100)->Arg(1000)->Arg(2000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_DrawThroughRenderer(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto t = Ring(n);
    CBitBuffer bits;
    bits.CreateBits(400, 400);
    for (auto _ : state) {
        CDrawBits draw(&bits, true, true);
        const MATRIX toPixels{0xCCD, 0, 0, 0xCCD, 0, 0};
        draw.Concat(&toPixels);
        for (int k = 0; k <= 16; ++k) {
            t->Draw(&draw, k * 0x1000);
            draw.DrawFlush();
        }
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DrawThroughRenderer)->Arg(100)->Arg(1000)->Arg(2000)->Complexity()->Unit(benchmark::kMillisecond);

// Create: two keyframe shapes, a filled and stroked star of N edges into a
// larger star of 3N/2 edges (so that the pairing cuts), with
// the distributive (0) or angular (1) blend, without hints or with four
// hints at the quarter points. The arguments are N, the blend and the hint
// switch.
std::unique_ptr<CPicShape> RingShape(int n, double radius, SCOORD cx)
{
    auto object = std::make_unique<CPicShape>(false);
    SHAPE* shape = &object->shape;
    SHAPE_FILL red{};
    red.style = SHAPE_FILL::fillSolid;
    red.color.all = 0xFFFF0000u;
    SHAPE_LINE line{};
    ShapeEmptyLine(&line);
    line.thickness = 40;
    line.fill.color.all = 0xFF000000u;
    const uint16_t fill = ShapeFindFill(shape, &red);
    const uint16_t stroke = ShapeFindLine(shape, &line);
    PATH path;
    PathInit(&path);
    // A star: every other corner pulled in, so that no two edges join.
    for (int i = 0; i <= n; ++i) {
        const SPOINT p = OnRing(i % n, n, (i % 2) ? radius * 0.9 : radius, cx);
        PathAddPoint(&path, &p, 0, 0, n + 2);
    }
    ShapeAddPath(shape, &path, stroke, 0, fill);
    PathFree(&path);
    ShapeSimplify(shape);
    return object;
}

void BM_Create(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int m = n * 3 / 2;
    auto a = RingShape(n, 3000.0, 4000);
    auto b = RingShape(m, 3800.0, 4400);
    CObList hints;
    if (state.range(2) != 0)
        for (int q = 0; q < 4; ++q) {
            auto* hint = new CMorphHintItem;
            // At outer corners (even numbers) of both stars.
            hint->startPoint = OnRing((q * n / 4) & ~1, n, 3000.0, 4000);
            hint->endPoint = OnRing((q * m / 4) & ~1, m, 3800.0, 4400);
            hints.AddTail(hint);
        }
    size_t curves = 0;
    for (auto _ : state) {
        CPicMorphShape t;
        t.blendType = static_cast<uint8_t>(state.range(1));
        t.Create(a.get(), b.get(), &hints, 0);
        curves = 0;
        for (POSITION pos = t.segments.GetHeadPosition(); pos;)
            curves += static_cast<size_t>(static_cast<CMorphSegment*>(t.segments.GetNext(pos))->curves.GetCount());
        benchmark::DoNotOptimize(curves);
    }
    state.counters["curves"] = static_cast<double>(curves);
    state.counters["edges"] = static_cast<double>(a->shape.nEdges + b->shape.nEdges);
    state.SetComplexityN(n);
    for (POSITION pos = hints.GetHeadPosition(); pos;)
        delete static_cast<CMorphHintItem*>(hints.GetNext(pos));
}
BENCHMARK(BM_Create)
    ->ArgsProduct({{100, 1000, 2000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace morphbench
