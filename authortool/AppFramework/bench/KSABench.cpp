// Saving and opening binary documents of a doubling page count, beside the
// same documents saved as packages: n symbol pages of one layer of 4
// keyframes each holding an oval, and a scene of 8 such layers. Opening
// reads the record and then every page.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicPage.h"

namespace {

namespace fs = std::filesystem;

void AddOval(CPicFrame* frame, int i)
{
    auto* oval = new CPicOval;
    frame->AddChild(oval, CPicObj::kLast);
    oval->rect = SRECT{20 * i, 20 * i + 2000, 10 * i, 10 * i + 1200};
    oval->closePath = true;
    ShapeEmptyLine(&oval->stroke);
    oval->stroke.thickness = 20;
    oval->fill = SHAPE_FILL{};
    oval->fill.color.all = 0xff3366ccu;
    oval->UpdatePrimitiveShape();
}

void FillLayer(CPicPage* content, int keyframes)
{
    auto* layer = new CPicLayer;
    content->AddChild(layer, CPicObj::kLast);
    for (int k = 0; k < keyframes; ++k) {
        CPicFrame* frame = layer->Create();
        frame->SetDuration(2);
        AddOval(frame, k);
    }
}

void MakeDocument(CSketchDoc& doc, int pages)
{
    doc.OnNewDocument();
    for (int l = 0; l < 8; ++l)
        FillLayer(doc.GetFirstPage()->GetContent(), 8);
    CDocumentPage* last = nullptr;
    for (int s = 0; s < pages; ++s) {
        auto* page = new CDocumentPage(&doc);
        page->Create(&doc, true);
        page->SetSymbolType(CDocumentPage::kMovieClip);
        FillLayer(page->GetContent(), 4);
        doc.AddSymbol(page, last, false);
        last = page;
    }
}

struct Scratch
{
    fs::path root = fs::temp_directory_path() / ("kesto_ksa_bench_" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(root); }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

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
    Scratch scratch;
    CSketchDoc doc(0);
    MakeDocument(doc, n);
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
    Scratch scratch;
    const std::string path = (scratch.root / "Doc.ksa").string();
    {
        CSketchDoc doc(0);
        MakeDocument(doc, n);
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
    Scratch scratch;
    CSketchDoc doc(0);
    MakeDocument(doc, n);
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
