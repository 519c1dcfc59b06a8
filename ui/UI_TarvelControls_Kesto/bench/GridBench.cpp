// The swatch grids' work per mouse move and per resize: the item under the
// mouse, and a relayout of the whole grid, for 252 to 8,064 items.
#include "nubraui/controls/GridControl.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace nubraui::controls;

class BenchGrid : public UI_GridControl {
public:
    BenchGrid() : UI_GridControl(15, 15, false) {}
    void DrawCell(nubraui::drawbot::Drawbot&, const RectF&, int) override {}
};

std::shared_ptr<BenchGrid> MakeBenchGrid(int count, std::vector<int>& items)
{
    items.assign(static_cast<size_t>(count), 0);
    auto grid = std::make_shared<BenchGrid>();
    grid->SetFrame({0, 0, 316, 200});
    for (int& item : items)
        grid->AddItem(&item);
    return grid;
}

void BM_GridCellIndexFromPoint(benchmark::State& state)
{
    std::vector<int> items;
    auto grid = MakeBenchGrid(static_cast<int>(state.range(0)), items);
    float x = 0, y = 0;
    for (auto _ : state) {
        x = x > 300 ? 0 : x + 7;
        y = y > 190 ? 0 : y + 3;
        benchmark::DoNotOptimize(grid->GetCellIndexFromPoint({x, y}, true));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GridCellIndexFromPoint)->RangeMultiplier(2)->Range(252, 8064)->Complexity();

void BM_GridRelayout(benchmark::State& state)
{
    std::vector<int> items;
    auto grid = MakeBenchGrid(static_cast<int>(state.range(0)), items);
    float width = 316;
    for (auto _ : state) {
        width = width > 330 ? 300 : width + 15; // a new column count each time
        grid->SetFrame({0, 0, width, 200});
        benchmark::DoNotOptimize(grid->GetNumRows());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GridRelayout)->RangeMultiplier(2)->Range(252, 8064)->Complexity();

} // namespace
