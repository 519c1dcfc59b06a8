// Opening generated folder documents of 1,000, 3,000 and 10,000 shapes as
// File > Open does, and opening them and publishing the movie as
// `kestopro --publish` does. Each shape is a drawing object of its own: a
// rectangle or (every other one) an oval of curved edges, with a solid fill
// and a stroke, 100 to a keyframe, 10 keyframes to a layer: about 1.4 KB of
// DOMDocument.xml a shape. BM_OpenManyLayers: documents of 500 and 5,000
// layers of three such shapes in one keyframe, the layers numbered as new
// layers are ("Layer 1" on), opened, and opened and published
// (BM_OpenAndPublishManyLayers). Reports the bytes of DOMDocument.xml.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/bench/BenchDocument.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "SWFExport/PublishBeside.h"

namespace {

namespace fs = std::filesystem;

struct OpenBenchFiles {
    benchdoc::Scratch scratch{"kesto_open_bench"};
    std::map<std::pair<int, int>, std::string> written;

    // The folder document of `shapes` shapes, `perLayer` to a layer (named
    // as new layers are when fewer than 1,000), written on first use.
    const std::string& Document(int shapes, int perLayer)
    {
        const std::pair<int, int> key{shapes, perLayer};
        auto it = written.find(key);
        if (it != written.end())
            return it->second;
        const std::string name = "Doc" + std::to_string(shapes) + (perLayer < 1000 ? "x" + std::to_string(perLayer) : "");
        const fs::path folder = scratch.root / name;
        const std::string path = (folder / (name + ".xks")).string();
        CSketchDoc doc(0);
        doc.OnNewDocument();
        CPicPage* content = doc.GetFirstPage()->GetContent();
        CPicLayer* layer = nullptr;
        CPicFrame* frame = nullptr;
        for (int i = 0; i < shapes; ++i) {
            if (i % perLayer == 0) {
                layer = new CPicLayer;
                if (perLayer < 1000)
                    layer->SetName(CString::FromUtf8("Layer " + std::to_string(i / perLayer + 1)), true);
                content->AddChild(layer, CPicObj::kLast);
            }
            if (i % perLayer % 100 == 0) {
                frame = layer->Create();
                frame->SetDuration(1);
            }
            frame->AddChild(benchdoc::DrawnShape(i), CPicObj::kLast);
        }
        doc.SetFolderFormat(true);
        if (!doc.WriteXKS(CString::FromUtf8(path)))
            return written.emplace(key, std::string()).first->second;
        doc.FreeTransactions(0);
        return written.emplace(key, path).first->second;
    }
};

OpenBenchFiles& Files()
{
    static OpenBenchFiles files;
    return files;
}

void Open(benchmark::State& state, bool publish, int perLayer = 1000)
{
    static const bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)initialised;
    const int shapes = static_cast<int>(state.range(0)) * (perLayer < 1000 ? perLayer : 1);
    const std::string& path = Files().Document(shapes, perLayer);
    if (path.empty()) {
        state.SkipWithError("the document could not be written");
        return;
    }
    const std::string movie = (Files().scratch.root / ("Doc" + std::to_string(shapes) + ".swf")).string();
    for (auto _ : state) {
        CSketchDoc doc;
        if (!doc.OnOpenDocument(CString::FromUtf8(path).GetString())) {
            state.SkipWithError("open failed");
            break;
        }
        if (publish) {
            bool cancelled = false;
            if (!kestopro::PublishWithCurrentProfile(doc, movie, &cancelled)) {
                state.SkipWithError("publish failed");
                break;
            }
        }
        doc.FreeTransactions(0);
    }
    std::error_code ec;
    state.counters["xml_bytes"] =
        static_cast<double>(fs::file_size(fs::path(path).parent_path() / "DOMDocument.xml", ec));
    state.counters["shapes"] = shapes;
    state.SetItemsProcessed(state.iterations() * shapes);
}

void BM_OpenFolderDocument(benchmark::State& state)
{
    Open(state, false);
}

void BM_OpenAndPublish(benchmark::State& state)
{
    Open(state, true);
}

void BM_OpenManyLayers(benchmark::State& state)
{
    Open(state, false, 3);
}

void BM_OpenAndPublishManyLayers(benchmark::State& state)
{
    Open(state, true, 3);
}

BENCHMARK(BM_OpenFolderDocument)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenManyLayers)->Arg(500)->Arg(5000)->ArgName("layers")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndPublish)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndPublishManyLayers)->Arg(500)->Arg(5000)->ArgName("layers")->Unit(benchmark::kMillisecond);

} // namespace
