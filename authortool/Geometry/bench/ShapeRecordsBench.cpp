// Saving and restoring a shape of 100,000 edges in the binary record and
// in the XML shape elements.
#include "Geometry/ShapeRecords.h"

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeXKS.h"
#include "Geometry/tests/ShapeXKSCollector.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A grid of 50,000 horizontal and 50,000 vertical strokes, every other one curved.
void BuildRecordBenchShape(SHAPE* shape)
{
    ShapeInit(shape, nullptr);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000;
    // Looked up once; the index is then stored in each edge.
    const uint16_t l = ShapeFindLine(shape, &line);
    constexpr SCOORD step = 2560;
    for (int i = 0; i < 100000; ++i) {
        // Two strokes share each grid point, 250 points to a row and 200 rows: i = 502 gives point
        // 251, so row 1, column 1 and a start at (2560, 2560). Even i goes along x, odd i along y.
        const int row = (i / 2) / 250, col = (i / 2) % 250;
        SPOINT a{col * step, row * step};
        SPOINT b = (i % 2) ? SPOINT{a.x, a.y + step} : SPOINT{a.x + step, a.y};
        CURVE c;
        // Picks every second horizontal stroke; the vertical ones stay straight, which makes
        // 25,000 curves.
        if (i % 4 == 0) {
            // From (0, 0) to (2560, 0) the control point is (1580, 700). The curve rises only 350
            // and stays between its end columns, so strokes meet at grid points alone and the
            // merge has no crossings to cut.
            SPOINT ctl{(a.x + b.x) / 2 + 300, (a.y + b.y) / 2 + 700};
            CurveSet(&a, &ctl, &b, &c);
        } else {
            CurveSetLine(&a, &b, &c);
        }
        SHAPE_EDGE* e = nullptr;
        // Leaves the shape with the edges added so far. The runs below count items by nEdges, not
        // by 100,000, so their rates still hold.
        if (ShapeEdgeCreate(&c, &e) != 0)
            return;
        e->line = l;
        ShapeMergeSplitEdge(shape, e);
    }
}

std::vector<uint8_t> SaveRecordBench(SHAPE* shape)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ShapeSave(shape, ar, 4);
        // The archive is closed and destroyed before the file's bytes are copied, so that the copy
        // holds the complete record.
        ar.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

void BM_ShapeSaveBinary(benchmark::State& state)
{
    SHAPE shape;
    BuildRecordBenchShape(&shape);
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveRecordBench(&shape));
    state.SetItemsProcessed(state.iterations() * shape.nEdges);
    ShapeFree(&shape);
}
BENCHMARK(BM_ShapeSaveBinary)->Unit(benchmark::kMillisecond);

void BM_ShapeRestoreBinary(benchmark::State& state)
{
    SHAPE shape;
    BuildRecordBenchShape(&shape);
    std::vector<uint8_t> bytes = SaveRecordBench(&shape);
    for (auto _ : state) {
        SHAPE back;
        ShapeInit(&back, nullptr);
        // Reads from the one saved buffer in each iteration, so bytes must outlive the loop.
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        benchmark::DoNotOptimize(ShapeRestore(&back, ar, 4));
        ShapeFree(&back);
    }
    state.SetItemsProcessed(state.iterations() * shape.nEdges);
    ShapeFree(&shape);
}
BENCHMARK(BM_ShapeRestoreBinary)->Unit(benchmark::kMillisecond);

void BM_ShapeSaveXKS(benchmark::State& state)
{
    SHAPE shape;
    BuildRecordBenchShape(&shape);
    for (auto _ : state) {
        wadr::shapetest::Collector c;
        c.keepCalls = false;
        ShapeSaveXKS(&shape, &c, nullptr, 6, nullptr);
        benchmark::DoNotOptimize(c.edges.data());
    }
    state.SetItemsProcessed(state.iterations() * shape.nEdges);
    ShapeFree(&shape);
}
BENCHMARK(BM_ShapeSaveXKS)->Unit(benchmark::kMillisecond);

void BM_ShapeRestoreXKS(benchmark::State& state)
{
    SHAPE shape;
    BuildRecordBenchShape(&shape);
    // Filled once outside the timing; the loop reads its edges and cubics directly, so it has to
    // stay alive and unchanged.
    wadr::shapetest::Collector c;
    c.keepCalls = false;
    ShapeSaveXKS(&shape, &c, nullptr, 6, nullptr);
    std::vector<SHAPE_FILL*> fills = c.FillTable();
    std::vector<SHAPE_LINE*> lines = c.LineTable();
    for (auto _ : state) {
        SHAPE back;
        ShapeInit(&back, nullptr);
        // Fills and lines go in before the edges, which refer to their styles by index.
        FillsRestoreXKS(&back, 6, fills.data());
        LinesRestoreXKS(&back, 6, lines.data());
        benchmark::DoNotOptimize(EdgesRestoreXKS(&back, 6, c.edges, c.cubics, false));
        ShapeFree(&back);
    }
    state.SetItemsProcessed(state.iterations() * shape.nEdges);
    ShapeFree(&shape);
}
BENCHMARK(BM_ShapeRestoreXKS)->Unit(benchmark::kMillisecond);

} // namespace
