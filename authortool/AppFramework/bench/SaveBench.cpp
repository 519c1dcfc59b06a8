// Saving generated documents as a package and as a folder, their size
// doubling: n layers of 8 keyframes each holding an oval shape, and n/4
// symbols of one layer of 4 such keyframes. Reports the bytes written.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppFramework/bench/BenchDocument.h"
#include "ObjectStore/ObjectStoreInit.h"

namespace {

namespace fs = std::filesystem;

// The division is integral: n = 8 gives 8 layers and 2 symbols, n = 128 gives 32 symbols.
void MakeDocument(CSketchDoc& doc, int n)
{
    benchdoc::MakeDocument(doc, n, n / 4, true);
}

// A package is one file, while a folder document is the sum of the regular files below it. If the
// folder can't be opened, the loop has no entries and the result is 0.
uintmax_t SizeOf(const std::string& path)
{
    std::error_code ec;
    if (fs::is_regular_file(path, ec))
        return fs::file_size(path, ec);
    uintmax_t total = 0;
    for (auto& entry : fs::recursive_directory_iterator(path, ec))
        if (entry.is_regular_file(ec))
            total += entry.file_size(ec);
    return total;
}

void Save(benchmark::State& state, bool folder)
{
    static bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)initialised;
    const int n = static_cast<int>(state.range(0));
    CSketchDoc doc(0);
    // Built once before the timed loop, so the rounds time only WriteXKS, each saving the same
    // document to the same target.
    MakeDocument(doc, n);
    doc.SetFolderFormat(folder);
    benchdoc::Scratch scratch("kesto_save_bench");
    const fs::path& root = scratch.root;
    const std::string target = folder ? (root / "Doc" / "Doc.xks").string() : (root / "Doc.ksa").string();
    for (auto _ : state) {
        if (!doc.WriteXKS(CString::FromUtf8(target))) {
            state.SkipWithError("save failed");
            break;
        }
    }
    // For a folder document the size is taken of the whole Doc directory, not of Doc.xks alone.
    state.counters["bytes"] = static_cast<double>(SizeOf(folder ? (root / "Doc").string() : target));
    state.SetComplexityN(n);
}

void BM_SavePackage(benchmark::State& state)
{
    Save(state, false);
}

void BM_SaveFolder(benchmark::State& state)
{
    Save(state, true);
}

// Runs n = 8, 16, 32, 64 and 128; Complexity fits the times against the n given to SetComplexityN.
BENCHMARK(BM_SavePackage)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SaveFolder)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
