// A new linear gradient given to every selected face of a drawing of N
// separate squares (each face fitted on its own), and a gradient stroke
// fitted once to the whole drawing, for a doubling N.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "ColorManagement/ColorDef.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "SketchView/ShapePaint.h"

namespace {

// Sets the colour alone and leaves every other field zero. BenchGradient relies on this for the
// position of its first stop.
SHAPE_FILL BenchSolid(uint32_t argb)
{
    SHAPE_FILL f;
    std::memset(&f, 0, sizeof f);
    f.color.all = argb;
    return f;
}

// Runs from black at position 0 to white at 255. The matrix has to be set to identity because the
// zeroed fill would leave it all zeros.
SHAPE_FILL BenchGradient()
{
    SHAPE_FILL f = BenchSolid(0xFF000000u);
    f.style = SHAPE_FILL::fillLinearGradient;
    f.gradCount = 2;
    f.colorArray[0].all = 0xFF000000u;
    f.colorArray[1].all = 0xFFFFFFFFu;
    f.posArray[1] = 255;
    MatrixIdentity(&f.matrix);
    return f;
}

// N stroked, filled, selected squares of 200 twips on a 300-twip grid.
void BenchSquares(SHAPE* shape, int n)
{
    // Initialises the shape itself, so the caller passes a raw SHAPE and must call ShapeFree on it
    // afterwards.
    ShapeInit(shape, nullptr);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill = BenchSolid(0xFF000000u);
    const uint16_t lineIndex = ShapeFindLine(shape, &line);
    const SHAPE_FILL red = BenchSolid(0xFFFF0000u);
    const uint16_t fillIndex = ShapeFindFill(shape, &red);
    const int columns = 64;
    for (int i = 0; i < n; ++i) {
        // Square 65 falls in column 1 of row 1, at 300, 300. The 20-twip stroke reaches 10 twips
        // out on each side, leaving 80 clear between neighbours.
        const SCOORD x = (i % columns) * 300, y = (i / columns) * 300;
        SRECT r;
        RectSet(x, y, x + 200, y + 200, &r);
        PATH path;
        PathMakeRect(&path, &r);
        ShapeAddPath(shape, &path, lineIndex, 0, 0);
    }
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter))
        if (c->flags & SHAPE_CONTOUR::contourEnclosesFill) {
            // Only contours that enclose a fill are filled and selected, so the area around the
            // squares gets neither.
            ShapeContourSetFill(shape, c, fillIndex);
            ShapeContourSelect(c, 1);
        }
}

void BM_GradientFillOnEachFace(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const SHAPE_FILL gradient = BenchGradient();
    // The call changes the shape, so each pass gets a new one. Building and freeing it happen with
    // the clock paused.
    for (auto _ : state) {
        state.PauseTiming();
        SHAPE shape;
        BenchSquares(&shape, n);
        state.ResumeTiming();
        SetFillColor(&shape, gradient, false, false, false);
        state.PauseTiming();
        ShapeFree(&shape);
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
// Range steps through powers of two between its ends, so the sizes run are 250, 256, 512, 1024 and
// 2000.
BENCHMARK(BM_GradientFillOnEachFace)->RangeMultiplier(2)->Range(250, 2000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_GradientStrokeOnTheWholeShape(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // Made once outside the loop, so the timing covers only its use on the shape.
    const CColorDef gradient(BenchGradient());
    for (auto _ : state) {
        state.PauseTiming();
        SHAPE shape;
        BenchSquares(&shape, n);
        state.ResumeTiming();
        SetStrokeColor(&shape, gradient, true, true, false);
        state.PauseTiming();
        ShapeFree(&shape);
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_GradientStrokeOnTheWholeShape)->RangeMultiplier(2)->Range(250, 2000)->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
