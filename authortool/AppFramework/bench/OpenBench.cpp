// Opening generated folder documents of 1,000, 3,000 and 10,000 shapes as
// File > Open does, and opening them and publishing the movie as
// `kestopro --publish` does. Each shape is a drawing object of its own: a
// rectangle or (every other one) an oval of curved edges, with a solid fill
// and a stroke, 100 to a keyframe, 10 keyframes to a layer: about 1.4 KB of
// DOMDocument.xml a shape. Reports the bytes of DOMDocument.xml.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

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

// Size, place and colours depend only on i, so each run generates the same documents. The object
// is returned without a parent; Document attaches it to a keyframe.
CPicShape* OpenBenchShape(int i)
{
    auto* object = new CPicShape(false);
    object->SetFloater(true);
    // The remainders keep the position below 10000 by 7000, the width within 300 to 799 and the
    // height within 300 to 699. For i = 30, x is 1910 and y is 6330, and the rectangle is 410 wide
    // and 690 high.
    const SCOORD x = (i * 397) % 10000, y = (i * 211) % 7000;
    const SRECT r{x, x + 300 + (i * 37) % 500, y, y + 300 + (i * 53) % 400};
    PATH path;
    if (i % 2)
        PathMakeCircle(&path, &r);
    else
        PathMakeRect(&path, &r);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    // The unsigned product wraps at 32 bits, and the shift leaves 24, so the opaque top byte stays
    // 0xFF. For i = 1 the colour is 0xFF9E3779.
    fill.color.all = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xFF000000u;
    const uint16_t fillIndex = ShapeFindFill(&object->shape, &fill);
    const uint16_t lineIndex = ShapeFindLine(&object->shape, &line);
    ShapeAddPath(&object->shape, &path, lineIndex, 0, 0);
    // The centre lies inside the rectangle and the oval alike, so one point finds the contour for
    // both; for i = 30 it is (2115, 6675) before the shift. The path must be added first, since
    // the contour comes from it.
    SPOINT inside{((r.xmin + r.xmax) / 2) << shapeUnitShift, ((r.ymin + r.ymax) / 2) << shapeUnitShift};
    if (SHAPE_CONTOUR* contour = ShapeFindContour(&object->shape, &inside))
        ShapeContourSetFill(&object->shape, contour, fillIndex);
    return object;
}

// Shares the generated documents between both benchmarks and their repeated runs, keyed by shape
// count. An empty path records a failed write, which is then not tried again. References into the
// map stay valid when later entries are added.
struct OpenBenchFiles {
    benchdoc::Scratch scratch{"kesto_open_bench"};
    std::map<int, std::string> written;

    // The folder document of `shapes` shapes, written on first use.
    const std::string& Document(int shapes)
    {
        auto it = written.find(shapes);
        if (it != written.end())
            return it->second;
        // Each document gets a folder of its own, such as Doc1000/Doc1000.xks, so that the
        // DOMDocument.xml files of different sizes don't overwrite each other.
        const fs::path folder = scratch.root / ("Doc" + std::to_string(shapes));
        const std::string path = (folder / ("Doc" + std::to_string(shapes) + ".xks")).string();
        CSketchDoc doc(0);
        doc.OnNewDocument();
        CPicPage* content = doc.GetFirstPage()->GetContent();
        CPicLayer* layer = nullptr;
        CPicFrame* frame = nullptr;
        for (int i = 0; i < shapes; ++i) {
            // The layer test comes before the keyframe test so that a keyframe starting at the
            // same index lands in the new layer. Both hold at i = 0, which sets the pointers
            // before use; 3000 shapes give 3 layers and 30 keyframes.
            if (i % 1000 == 0) {
                layer = new CPicLayer;
                content->AddChild(layer, CPicObj::kLast);
            }
            if (i % 100 == 0) {
                frame = layer->Create();
                frame->SetDuration(1);
            }
            frame->AddChild(OpenBenchShape(i), CPicObj::kLast);
        }
        doc.SetFolderFormat(true);
        if (!doc.WriteXKS(CString::FromUtf8(path)))
            return written.emplace(shapes, std::string()).first->second;
        doc.FreeTransactions(0);
        return written.emplace(shapes, path).first->second;
    }
};

OpenBenchFiles& Files()
{
    // Created on the first call and destroyed at normal program exit, which removes the scratch
    // folder.
    static OpenBenchFiles files;
    return files;
}

void Open(benchmark::State& state, bool publish)
{
    static const bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)initialised;
    const int shapes = static_cast<int>(state.range(0));
    // Fetched ahead of the timed loop, so generating the document doesn't count towards the
    // result.
    const std::string& path = Files().Document(shapes);
    if (path.empty()) {
        state.SkipWithError("the document could not be written");
        return;
    }
    const std::string movie = (Files().scratch.root / ("Doc" + std::to_string(shapes) + ".swf")).string();
    for (auto _ : state) {
        // A fresh document each round makes every open start from nothing; its construction and
        // destruction are timed too.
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
    // Turns the rate into shapes per second: 5 rounds of 3000 shapes count as 15000 items.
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

BENCHMARK(BM_OpenFolderDocument)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndPublish)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
