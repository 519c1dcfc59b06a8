// Speed of the drawing context: special fill 0x20 (hatching) over a
// 1920 x 1080 view; dashed and ragged polylines of 2,500 to 10,000
// segments (with their scaling); a shape of about 20,000 stroked edges drawn
// at 1920 x 1080 and into a 64 x 64 dirty rectangle; a dotted stroke of
// 1,000 to 16,000 dots drawn into an outline shape without a renderer, along
// a straight line and along a zigzag within a page.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "Renderer/Draw.h"
#include "Renderer/DrawShapeLines.h"
#include "Renderer/Render.h"
#include "playerengine/BitBuffer.h"

namespace {

struct View {
    CBitBuffer bits;
    std::unique_ptr<CDrawBits> draw;
    View(int w, int h, SCOORD originX = 0, SCOORD originY = 0)
    {
        bits.CreateBits(w, h);
        draw = std::make_unique<CDrawBits>(&bits, true, true);
        MATRIX view{65536 / 20, 0, 0, 65536 / 20, -originX, -originY};
        draw->Concat(&view);
    }
};

void RectPath(PATH* p, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1)
{
    const SPOINT pts[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (const SPOINT& q : pts)
        PathAddPoint(p, &q, 0, 0, 5);
}

void BM_SpecialFillHatching1080p(benchmark::State& state)
{
    View view(1920, 1080);
    PATH path;
    RectPath(&path, 0, 0, 1920 * 20, 1080 * 20);
    SHAPE_FILL hatch{};
    hatch.style = 0x20;
    hatch.color.all = 0xff000000u;
    hatch.color2.all = 0xffffffe0u;
    for (auto _ : state) {
        view.draw->DrawPath(&path, nullptr, &hatch);
        view.draw->DrawFlush();
    }
}
BENCHMARK(BM_SpecialFillHatching1080p)->Unit(benchmark::kMillisecond);

// A zigzag polyline across the view, `segments` long.
void Polyline(PATH* p, int segments)
{
    for (int i = 0; i <= segments; ++i) {
        const SPOINT q{200 + (i % 400) * 90, 400 + (i / 400) * 700 + (i % 2) * 300};
        PathAddPoint(p, &q, 0, 0, segments + 1);
    }
}

void StrokeBench(benchmark::State& state, uint8_t kind)
{
    View view(1920, 1080);
    PATH path;
    Polyline(&path, static_cast<int>(state.range(0)));
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.style = kind;
    line.thickness = 60;
    line.param1 = kind == SHAPE_LINE::lineDashed ? 120 : 2;
    line.param2 = kind == SHAPE_LINE::lineDashed ? 60 : 2;
    line.param3 = 1;
    line.fill.color.all = 0xff000000u;
    for (auto _ : state) {
        view.draw->DrawPath(&path, &line, nullptr);
        view.draw->DrawFlush();
    }
    state.SetComplexityN(state.range(0));
}

void BM_DashedPolyline(benchmark::State& state)
{
    StrokeBench(state, SHAPE_LINE::lineDashed);
}
BENCHMARK(BM_DashedPolyline)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_RaggedPolyline(benchmark::State& state)
{
    StrokeBench(state, SHAPE_LINE::lineRagged);
}
BENCHMARK(BM_RaggedPolyline)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

// A grid of 100 x 100 stroked cells: about 20,000 edges.
// Made once and kept to the end of the run (the shape pools are gone by
// the time static objects are destroyed).
SHAPE* GridShape()
{
    static SHAPE* kept = nullptr;
    if (kept)
        return kept;
    kept = new SHAPE;
    SHAPE& shape = *kept;
    ShapeInit(&shape, nullptr);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000u;
    const uint16_t lineIndex = ShapeFindLine(&shape, &line);
    constexpr int cells = 100;
    constexpr SCOORD cell = 360;   // twips: 18 pixels at 100 %
    for (int i = 0; i <= cells; ++i) {
        PATH h, v;
        const SPOINT h0{0, i * cell}, h1{cells * cell, i * cell};
        const SPOINT v0{i * cell, 0}, v1{i * cell, cells * cell};
        PathAddPoint(&h, &h0, 0, 0, 2);
        PathAddPoint(&h, &h1, 0, 0, 2);
        PathAddPoint(&v, &v0, 0, 0, 2);
        PathAddPoint(&v, &v1, 0, 0, 2);
        ShapeAddPath(&shape, &h, lineIndex, 0, 0);
        ShapeAddPath(&shape, &v, lineIndex, 0, 0);
    }
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xff3080c0u;
    ShapePathFill(&shape, ShapeFindFill(&shape, &fill), 0);
    return kept;
}

void BM_DrawShape20kEdges(benchmark::State& state)
{
    SHAPE* shape = GridShape();
    const bool dirty = state.range(0) != 0;
    View view(dirty ? 64 : 1920, dirty ? 64 : 1080, dirty ? 18000 : 0, dirty ? 18000 : 0);
    for (auto _ : state) {
        view.draw->DrawShape(shape, false);
        view.draw->DrawFlush();
    }
    state.counters["edges"] = shape->nEdges;
}
BENCHMARK(BM_DrawShape20kEdges)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A black dotted line 40 twips thick, its dots `gap` apart.
SHAPE_LINE DottedLine(int16_t gap = 60)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 40;
    line.style = SHAPE_LINE::lineDotted;
    line.param1 = gap;
    line.fill.color.all = 0xff000000u;
    return line;
}

// `source`'s strokes drawn into an outline shape once a round of `state`,
// with the outline's edge count as a counter.
void DrawOutlines(benchmark::State& state, SHAPE& source)
{
    int32_t edges = 0;
    for (auto _ : state) {
        SHAPE outline;
        ShapeInit(&outline, nullptr);
        {
            CDrawShapeLines draw(&outline);
            draw.DrawShape(&source, false);
        }
        edges = outline.nEdges;
        ShapeFree(&outline);
    }
    state.counters["edges"] = edges;
}

// A dotted stroke of `marks` dots 40 wide with `gap` between (100 twips
// from one to the next by default), drawn without a renderer into an
// outline shape, as the movie writer does.
void DottedStrokeOutline(benchmark::State& state, int16_t gap = 60)
{
    const int marks = static_cast<int>(state.range(0));
    SHAPE source;
    ShapeInit(&source, nullptr);
    const SHAPE_LINE line = DottedLine(gap);
    PATH path;
    const SPOINT from{0, 0}, to{marks * (40 + gap), 0};
    PathAddPoint(&path, &from, 0, 0, 2);
    PathAddPoint(&path, &to, 0, 0, 2);
    ShapeAddPath(&source, &path, ShapeFindLine(&source, &line), 0, 0);
    DrawOutlines(state, source);
    ShapeFree(&source);
}

void BM_DottedStrokeOutline(benchmark::State& state)
{
    DottedStrokeOutline(state);
}
BENCHMARK(BM_DottedStrokeOutline)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

// The same, with the outline's areas built and freed for every dot merged
// into it (the reference the dots apart from the rest skip).
void BM_DottedStrokeOutlineAreasForEveryMark(benchmark::State& state)
{
    ShapeMergeSetAreasOnDemand(false);
    DottedStrokeOutline(state);
    ShapeMergeSetAreasOnDemand(true);
}
BENCHMARK(BM_DottedStrokeOutlineAreasForEveryMark)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

// Dots 4 twips apart, each merged near the one before it: the outline's
// areas are built for the loops near each dot alone.
void BM_CloseDottedStrokeOutline(benchmark::State& state)
{
    DottedStrokeOutline(state, 4);
}
BENCHMARK(BM_CloseDottedStrokeOutline)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

// The same, with the areas of every loop of the outline built for each dot
// (the reference of the build near a dot).
void BM_CloseDottedStrokeOutlineAreasOfEveryLoop(benchmark::State& state)
{
    ShapeMergeSetAreasNearMark(false);
    DottedStrokeOutline(state, 4);
    ShapeMergeSetAreasNearMark(true);
}
BENCHMARK(BM_CloseDottedStrokeOutlineAreasOfEveryLoop)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

// The same dots on a zigzag of rows 12,000 twips long and 110 apart, so that
// the marks lie within the bounds an outline shape's tree starts with (the
// straight stroke above leaves most of them outside, in its root).
void BM_DottedZigzagOutline(benchmark::State& state)
{
    const int marks = static_cast<int>(state.range(0));
    SHAPE source;
    ShapeInit(&source, nullptr);
    const SHAPE_LINE line = DottedLine();
    const uint16_t lineIndex = ShapeFindLine(&source, &line);
    constexpr int perRow = 120;
    const int rows = (marks + perRow - 1) / perRow;
    PATH path;
    for (int r = 0; r < rows; ++r) {
        const SCOORD y = 200 + r * 110;
        const SPOINT a{r % 2 ? 12200 : 200, y}, b{r % 2 ? 200 : 12200, y};
        if (r == 0)
            PathAddPoint(&path, &a, 0, 0, 2 * rows);
        PathAddPoint(&path, &b, 0, 0, 2 * rows);
    }
    ShapeAddPath(&source, &path, lineIndex, 0, 0);
    DrawOutlines(state, source);
    ShapeFree(&source);
}
BENCHMARK(BM_DottedZigzagOutline)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

} // namespace
