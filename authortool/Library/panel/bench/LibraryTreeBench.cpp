// The library tree at N items (2,500 to 40,000), a tenth of them folders in
// chains four deep, a third of the others in use: building the item list,
// adding the rows with and without a name filter, and sorting by each column.
#include "Library/panel/LibraryItemTree.h"
#include "Library/panel/LibraryPanelModel.h"
#include "Library/tests/LibraryTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include "AppFramework/SketchDocModel.h"

namespace {

class BenchUsedItem : public TestItem {
public:
    BenchUsedItem(const CString& name, int uses) : TestItem(name), m_uses(uses) {}
    void GetUsageStringForLibrary(CString& usage) const override { usage.Format(u"%i", m_uses); }
    int m_uses;
};

struct BenchLibrary {
    explicit BenchLibrary(int64_t n)
    {
        std::vector<CLibraryFolder*> folders;
        for (int64_t i = 0; i < n / 10; ++i) {
            CLibraryItem* parent = (i % 4) ? folders.back() : nullptr;
            folders.push_back(lib.AddFolder(("folder " + std::to_string(i)).c_str(), parent));
        }
        for (int64_t i = folders.size(); i < n; ++i) {
            auto* item = new BenchUsedItem(CString(("item " + std::to_string(n - i)).c_str()), i % 3 == 0 ? int(i % 17) : 0);
            lib.owned.emplace_back(item);
            item->SetDocument(ModelOf(&lib.doc));
            item->SetParentIDDirect(folders.empty() ? kNoParentID : folders[static_cast<size_t>(i) % folders.size()]->GetID());
            item->m_modified = CTime(int64_t(1'000'000'000 + (i * 7919) % 100'000));
            lib.controller.Add(item);
        }
        tree->InitTree(nullptr);
        tree->SetSketchDoc(&lib.doc);
        tarvel::LibraryPanelModel::GetLibraryItemList(&lib.doc, items);
    }
    LibraryDoc lib;
    std::shared_ptr<tarvel::LibraryItemTree> tree = std::make_shared<tarvel::LibraryItemTree>();
    TVectorOfLibraryItems items;
};

void BM_LibraryItemList(benchmark::State& state)
{
    BenchLibrary b(state.range(0));
    TVectorOfLibraryItems list;
    for (auto _ : state) {
        tarvel::LibraryPanelModel::GetLibraryItemList(&b.lib.doc, list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LibraryItemList)->RangeMultiplier(2)->Range(2500, 40000)->Complexity();

void AddRows(benchmark::State& state, const char16_t* filter)
{
    BenchLibrary b(state.range(0));
    b.tree->SetFilter(filter);
    for (auto _ : state) {
        b.tree->EmptyTree();
        b.tree->AddLibraryItems(b.items);
    }
    state.SetComplexityN(state.range(0));
}

void BM_LibraryAddRows(benchmark::State& state)
{
    AddRows(state, u"");
}
BENCHMARK(BM_LibraryAddRows)->RangeMultiplier(2)->Range(2500, 40000)->Complexity();

void BM_LibraryAddRowsFiltered(benchmark::State& state)
{
    AddRows(state, u"m 1");
}
BENCHMARK(BM_LibraryAddRowsFiltered)->RangeMultiplier(2)->Range(2500, 40000)->Complexity();

// Argument 1: the column's display position (Name, AS Linkage, Use Count,
// Date Modified, Type).
void BM_LibrarySortTree(benchmark::State& state)
{
    BenchLibrary b(state.range(0));
    b.tree->AddLibraryItems(b.items);
    auto* header = b.tree->GetHeaderRow();
    header->SetSortColumn(header->GetColumnAt(static_cast<uint32_t>(state.range(1))));
    bool ascending = true;
    for (auto _ : state) {
        // Each turn sorts the other way round, so that every turn moves rows.
        ascending = !ascending;
        header->SetSortDirectionAscending(ascending);
        b.tree->SortTree();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LibrarySortTree)
    ->ArgsProduct({benchmark::CreateRange(2500, 40000, 2), {0, 1, 2, 3, 4}})
    ->Complexity();

} // namespace
