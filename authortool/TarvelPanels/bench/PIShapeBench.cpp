// Speed of the fill and stroke and the rectangle sections: one refresh (the
// model reads the selection, the controls show it) over 250 to 4,000
// selected stroked squares or rectangle primitives, and one live step of
// the stroke-size slider over as many squares.
#include <benchmark/benchmark.h>

#include <memory>

#include "SketchView/bench/BenchStage.h"
#include "ObjectStore/PicRect.h"
#include "TarvelPanels/TarvelPIPrimitives.h"
#include "TarvelPanels/TarvelPIShape.h"

namespace {

using namespace tarvel;

// N selected red squares with a black two-pixel stroke.
void PIShapeBenchFill(benchstage::BenchStage& stage, int n)
{
    SHAPE_LINE line;
    InitLine(&line);
    for (int i = 0; i < n; ++i) {
        CPicShape* square = stage.AddSquare(i, 0xFFFF0000u);
        const uint16_t index = ShapeFindLine(&square->shape, &line);
        QTREE_ITER iter;
        QTreeIterInit(&iter, &square->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            e->line = index;
        square->SetObjectBits(CPicShape::kDrawingObject);
        square->Select(true, false);
    }
    stage.ShowAt(3277);
}

void BM_FillAndStrokeRefresh(benchmark::State& state)
{
    benchstage::BenchStage stage;
    PIShapeBenchFill(stage, static_cast<int>(state.range(0)));
    PIManager manager(nullptr);
    manager.GetSelection().view = stage.view.get();
    PIShapeModel model;
    model.SetManager(&manager);
    auto section = PISection::Make<PIShapeDrawingSection>();
    section->CreateController();
    section->GetController()->SetModel(&model);
    for (auto _ : state) {
        model.UpdateModel();
        section->GetController()->UpdateInspector();
        benchmark::DoNotOptimize(model.strokeSize);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FillAndStrokeRefresh)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

void BM_RectangleRefresh(benchmark::State& state)
{
    benchstage::BenchStage stage;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* rect = new CPicRect;
        rect->SetObjectBits(CPicShape::kRectangleObject);
        const SCOORD x = (i * 397) % 25000, y = (i * 211) % 15400;
        rect->keyline = SRECT{x, x + 400, y, y + 400};
        rect->topLeftRadius = rect->bottomLeftRadius = rect->topRightRadius = rect->bottomRightRadius = 40 + i % 2;
        rect->UpdatePrimitiveShape();
        stage.frames[static_cast<size_t>(i % 10)]->AddChild(rect, CPicObj::kFirst);
        rect->Select(true, false);
    }
    stage.ShowAt(3277);
    PIManager manager(nullptr);
    manager.GetSelection().view = stage.view.get();
    PIRectangleModel model;
    model.SetManager(&manager);
    auto section = PISection::Make<PIRectanglePrimitivesSection>();
    section->CreateController();
    section->GetController()->SetModel(&model);
    for (auto _ : state) {
        section->GetController()->UpdateInspector();
        benchmark::DoNotOptimize(model.radius[0]);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RectangleRefresh)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

// One live slider step: the selection's strokes take a new size unrecorded
// and the shapes' edit is closed.
void BM_LiveStrokeSliderStep(benchmark::State& state)
{
    benchstage::BenchStage stage;
    PIShapeBenchFill(stage, static_cast<int>(state.range(0)));
    SHAPE_LINE line;
    InitLine(&line);
    bool wide = false;
    for (auto _ : state) {
        line.thickness = wide ? 100 : 60;
        wide = !wide;
        stage.view->ApplyTempNewStrokeSize(line, false, false, true);
        stage.content->CalcUpdate(nullptr);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LiveStrokeSliderStep)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
