// The application's tree at N rows, up to 8 deep, all open: laying out the
// rows, finding the last row, one autoscroll tick, and saving and restoring
// the open state.
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace nubraui::controls;

// The scroll view is given the plain address of the tree, so an object of this type has to stay
// where it was built. Members are destroyed in reverse order, the tree before the scroll view,
// which is why the destructor detaches the content first.
struct BenchTree {
    explicit BenchTree(int64_t rows) : tree(1, 18)
    {
        scroll.UI_SetSize(300, 400);
        scroll.SetContent(&tree);
        tree.AddColumn(300);
        // Chains of eight levels, one after another.
        std::vector<UI_MultiColumnTreeRow*> chain;
        // Row 0 is a top-level row, row 1 its child, and so on to row 7 at depth 7; row 8 has
        // depth 0 again and starts the next chain. 20,000 rows thus make 2,500 chains.
        for (int64_t i = 0; i < rows; ++i) {
            auto row = std::make_shared<UI_MultiColumnTreeRow>();
            const size_t depth = static_cast<size_t>(i % 8);
            // Cuts the chain back to the ancestors of the new row, so that back() is its parent.
            // Only a return to depth 0 removes anything.
            chain.resize(depth);
            if (depth == 0)
                tree.AppendRow(row);
            else
                chain.back()->AppendChildRow(row);
            chain.push_back(row.get());
        }
        tree.OpenAllRows();
        tree.LayoutRows();
    }
    ~BenchTree() { scroll.SetContent(nullptr); }
    nubraui::ui::UI_ScrollView scroll;
    UI_MultiColumnTree_Kesto tree;
};

void BM_TreeLayoutRows(benchmark::State& state)
{
    BenchTree b(state.range(0));
    for (auto _ : state)
        b.tree.LayoutRows();
    state.SetComplexityN(state.range(0));
}
// The sizes run are 1250, 2048, 4096, 8192, 16384 and 20000.
BENCHMARK(BM_TreeLayoutRows)->RangeMultiplier(2)->Range(1250, 20000)->Complexity();

void BM_TreeFindLastRow(benchmark::State& state)
{
    BenchTree b(state.range(0));
    // Read once, outside the timing; the search point lies one pixel inside this cell's top left
    // corner.
    const RectF last = b.tree.GetOpenedRows().back()->GetCellRect(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(b.tree.FindRowAt({last.x + 1, last.y + 1}));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TreeFindLastRow)->RangeMultiplier(2)->Range(1250, 20000)->Complexity();

void BM_TreeAutoScrollTick(benchmark::State& state)
{
    BenchTree b(state.range(0));
    for (auto _ : state) {
        // Puts the view back at the same offset before each tick, so that scrolling done by one
        // tick does not carry over into the next.
        b.scroll.ScrollTo({0, 5000});
        b.tree.HandleAutoScrollDrag({150, 3});
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TreeAutoScrollTick)->RangeMultiplier(2)->Range(1250, 20000)->Complexity();

void BM_TreeSaveRestoreOpenState(benchmark::State& state)
{
    BenchTree b(state.range(0));
    for (auto _ : state) {
        std::vector<bool> status;
        b.tree.GetOpenRowStatus(status);
        // Restores exactly what was just saved, so each pass begins with the same open rows as the
        // one before.
        b.tree.SetOpenRowStatus(status);
        benchmark::DoNotOptimize(status.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TreeSaveRestoreOpenState)->RangeMultiplier(2)->Range(1250, 20000)->Complexity();

} // namespace
