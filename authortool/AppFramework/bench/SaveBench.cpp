// Saving generated documents as a package and as a folder, their size
// doubling: n layers of 8 keyframes each holding an oval shape, and n/4
// symbols of one layer of 4 such keyframes. Reports the bytes written.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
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
    oval->stroke.fill.color.all = 0xff000000u;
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

void MakeDocument(CSketchDoc& doc, int n)
{
    doc.OnNewDocument();
    for (int l = 0; l < n; ++l)
        FillLayer(doc.GetFirstPage()->GetContent(), 8);
    CDocumentPage* last = nullptr;
    for (int s = 0; s < n / 4; ++s) {
        auto* page = new CDocumentPage(&doc);
        page->Create(&doc, true);
        page->SetSymbolType(CDocumentPage::kMovieClip);
        FillLayer(page->GetContent(), 4);
        doc.AddSymbol(page, last, false);
        last = page;
    }
}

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
    MakeDocument(doc, n);
    doc.SetFolderFormat(folder);
    const fs::path root = fs::temp_directory_path() / ("kesto_save_bench_" + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::string target = folder ? (root / "Doc" / "Doc.xks").string() : (root / "Doc.ksa").string();
    for (auto _ : state) {
        if (!doc.WriteXKS(CString::FromUtf8(target))) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(SizeOf(folder ? (root / "Doc").string() : target));
    state.SetComplexityN(n);
    std::error_code ec;
    fs::remove_all(root, ec);
}

void BM_SavePackage(benchmark::State& state)
{
    Save(state, false);
}

void BM_SaveFolder(benchmark::State& state)
{
    Save(state, true);
}

BENCHMARK(BM_SavePackage)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SaveFolder)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
