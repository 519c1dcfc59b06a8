// In-betweening of a classic tween: a span of 600 frames whose object
// follows a branched motion guide, eased by a custom curve that runs back
// along the path, with two filters blended on every frame. The argument is
// the number of guide edges.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ObjectStore/CustomEase.h"
#include "Geometry/Curve.h"
#include "Geometry/GraphicEffectList.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/ClassicTween.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/TimelineFixture.h"

namespace classictweenbench {

constexpr int kFrames = 600;
constexpr SCOORD kStep = 200;  // twips along x per guide segment

MATRIX At(SCOORD tx, SCOORD ty)
{
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = tx;
    m.ty = ty;
    return m;
}

void AddStroke(SHAPE* shape, uint16_t line, SPOINT a, SPOINT b)
{
    PointShift(&a, shapeUnitShift);
    PointShift(&b, shapeUnitShift);
    CURVE c;
    CurveSetLine(&a, &b, &c);
    SHAPE_EDGE* e = nullptr;
    if (ShapeEdgeCreate(&c, &e) != 0)
        std::abort();
    e->line = line;
    if (ShapeMergeSplitEdge(shape, e) != 0)
        std::abort();
}

// The zigzag vertex i of the guide's main line.
SPOINT Zig(int i)
{
    return SPOINT{i * kStep, (i % 2) * (kStep / 4)};
}

// A guide of `edges` edges: a zigzag main line of edges / 2 segments that
// turns by about 28 degrees at each vertex, and at every inner vertex a
// dead-end spur at right angles, which the walk along the guide passes by.
// Answers the main line's last vertex.
SPOINT BuildGuide(SHAPE* shape, int edges)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000;
    const uint16_t index = ShapeFindLine(shape, &line);
    const int segments = edges / 2;
    for (int i = 0; i < segments; ++i)
        AddStroke(shape, index, Zig(i), Zig(i + 1));
    for (int i = 1; i < segments && segments + i <= edges; ++i) {
        const SPOINT v = Zig(i);
        const SCOORD away = i % 2 ? kStep / 2 : -kStep / 2;
        AddStroke(shape, index, v, SPOINT{v.x, v.y + away});
    }
    return Zig(segments);
}

// A curve that overshoots to 1 by 40% of the span, runs back to 0.4 and
// comes in again at the end.
CustomEase RunningBack()
{
    CustomEase ease;
    ease.AppendPoint(EasePointOf(0, 0, 0, 0, 0.3, 1));
    ease.AppendPoint(EasePointOf(0.4, 1, 0.5, 0.8, 0.6, 0.6));
    ease.AppendPoint(EasePointOf(0.7, 0.4, 1, 1, 1, 1));
    return ease;
}

struct GuidedTween {
    explicit GuidedTween(int edges)
    {
        layer = t.AddLayer({kFrames, 1});
        guide = t.AddLayer({kFrames + 1});
        guide->SetGuide(true);
        layer->AttachGuide(guide);
        SHAPE* shape = &guide->FindFrame(0)->shape;
        const SPOINT last = BuildGuide(shape, edges);
        MotionPath path;
        path.guideShape = shape;
        path.endPoint = last;
        PointShift(&path.endPoint, shapeUnitShift);
        followsGuide = path.BuildPath();

        first = layer->FindFrame(0);
        auto* start = new EffectOwner;
        start->m_matrix = At(0, 0);
        first->AddChild(start);
        auto* end = new EffectOwner;
        end->m_matrix = At(last.x, last.y);
        layer->FindFrame(kFrames)->AddChild(end);
        first->SetKeyMode(int32_t{CPicFrame::kClassicTween} | CPicFrame::kOrientToPath);

        // Two filters on each end, of the same kinds and other settings.
        FilterList a = Filters({0, 1});
        ShadowAt(a.get(), 0)->SetBlurX(8);
        start->SetGraphicEffectList(a.get(), -1, -1, false, 0);
        FilterList b = Filters({0, 1});
        ShadowAt(b.get(), 1)->SetBlurX(16);
        end->SetGraphicEffectList(b.get(), -1, -1, false, 0);

        first->SetCustomEase(CustomEase::kAll, RunningBack());
        first->SetHasCustomEase(true);
    }

    TimelineDocument t;
    CPicLayer* layer = nullptr;
    CPicLayer* guide = nullptr;
    CPicFrame* first = nullptr;
    bool followsGuide = false;
};

} // namespace classictweenbench

static void BM_CalcMotionBetween(benchmark::State& state)
{
    const int edges = static_cast<int>(state.range(0));
    classictweenbench::GuidedTween tween(edges);
    tween.first->InvalidateBetween();
    tween.first->CalcBetween();
    // The object must follow the guide, not the straight line.
    const CBetweenInfo* last = tween.first->GetBetweenInfo(classictweenbench::kFrames - 1, 0);
    if (!tween.followsGuide || tween.first->IsTweenBroken() || !last || !last->GetFilters() || last->GetFilters()->GetCount() != 2) {
        state.SkipWithError("the tween did not in-between");
        return;
    }
    for (auto _ : state) {
        tween.first->InvalidateBetween();
        tween.first->CalcBetween();
        benchmark::DoNotOptimize(tween.first->GetBetweenInfo(classictweenbench::kFrames / 2, 0));
    }
    state.SetComplexityN(edges);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * classictweenbench::kFrames,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalcMotionBetween)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();
