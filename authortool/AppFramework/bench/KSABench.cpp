// Saving and opening binary documents of a doubling page count, beside the
// same documents saved as packages: n symbol pages of one layer of 4
// keyframes each holding an oval, and a scene of 8 such layers. Opening
// reads the record and then every page.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "AppFramework/bench/BenchDocument.h"
#include "ObjectStore/ObjectStoreInit.h"

namespace {

namespace fs = std::filesystem;
using benchdoc::Scratch;

void MakeKsaBenchDocument(CSketchDoc& doc, int pages)
{
    benchdoc::MakeDocument(doc, 8, pages, false);
}

void Init()
{
    static bool initialised = [] {
        ObjectStoreClassInit();
        CSketchDoc::g_bSuppressForcedAlerts = true;
        return true;
    }();
    (void)initialised;
}

bool SaveBinary(CSketchDoc& doc, const std::string& path)
{
    // A save marks the document as coming from its target; each round
    // saves the same new document again.
    doc.SetOpenedVersionChar(-1);
    doc.SetKsaVersionForSaveAs(10);
    doc.SetRealSave(false);
    const bool ok = doc.OnSaveDocument(CString::FromUtf8(path).GetString());
    doc.SetKsaVersionForSaveAs(130);
    return ok;
}

void BM_SaveBinary(benchmark::State& state)
{
    Init();
    const int n = static_cast<int>(state.range(0));
    Scratch scratch("kesto_ksa_bench");
    CSketchDoc doc(0);
    MakeKsaBenchDocument(doc, n);
    const std::string path = (scratch.root / "Doc.ksa").string();
    for (auto _ : state)
        if (!SaveBinary(doc, path)) {
            state.SkipWithError("save failed");
            break;
        }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    state.SetComplexityN(n);
}

void BM_OpenBinary(benchmark::State& state)
{
    Init();
    const int n = static_cast<int>(state.range(0));
    Scratch scratch("kesto_ksa_bench");
    const std::string path = (scratch.root / "Doc.ksa").string();
    {
        CSketchDoc doc(0);
        MakeKsaBenchDocument(doc, n);
        if (!SaveBinary(doc, path)) {
            state.SkipWithError("save failed");
            return;
        }
    }
    for (auto _ : state) {
        CSketchDoc doc(0);
        if (!doc.OnOpenDocument(CString::FromUtf8(path).GetString())) {
            state.SkipWithError("open failed");
            break;
        }
        for (CDocumentPage* page = doc.GetFirstSymbol(); page; page = page->GetNextPage()) {
            page->AddRef();
            page->Release();
        }
    }
    state.SetComplexityN(n);
}

void BM_SavePackageBeside(benchmark::State& state)
{
    Init();
    const int n = static_cast<int>(state.range(0));
    Scratch scratch("kesto_ksa_bench");
    CSketchDoc doc(0);
    MakeKsaBenchDocument(doc, n);
    const std::string path = (scratch.root / "Doc.ksa").string();
    for (auto _ : state)
        if (!doc.WriteXKS(CString::FromUtf8(path).GetString())) {
            state.SkipWithError("save failed");
            break;
        }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    state.SetComplexityN(n);
}

BENCHMARK(BM_SaveBinary)->RangeMultiplier(2)->Range(8, 256)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OpenBinary)->RangeMultiplier(2)->Range(8, 256)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SavePackageBeside)->RangeMultiplier(2)->Range(8, 256)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
