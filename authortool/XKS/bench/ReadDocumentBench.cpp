// Opening and saving again generated documents of doubling size: layers of
// keyframes with curved shapes, and symbols left for later. A document of
// size n has 4n layers of 8 keyframes, each holding a shape of 16 curved
// edges, and 2n symbols.
#include "AppFramework/SketchDocModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKS/tests/binding/XKSBindingTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace xksbind;
namespace stdfs = std::filesystem;

// Times reading generated documents, alone and followed by a save, at five sizes from 1 to 16.
// Written builds and saves the source file for a size once, and both benchmarks then open that
// same file, so building stays outside the timed loops. Files live in one temporary folder chosen
// on the first call and kept for the whole process. The size is also given to the library as the
// complexity argument, so that it can fit a growth curve over the five results.
std::string Folder()
{
    static const std::string folder = [] {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kesto-xks-read-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

void Build(TestDoc& doc, int n)
{
    CDocumentPage* scene = AddScene(SketchDocOf(doc), u"Scene 1");
    // The work grows linearly: n = 16 gives 64 layers, 512 keyframes and 8192 curved edges.
    for (int l = 0; l < 4 * n; ++l) {
        CPicLayer* layer = AddLayer(scene, u"Layer", 0);
        for (int k = 0; k < 8; ++k) {
            CPicFrame* frame = AddFrame(layer, 2);
            std::vector<TestEdge> edges;
            const int x = 40 * k, y = 40 * l;
            for (int e = 0; e < 16; ++e) {
                const int a = x + 100 * e, b = x + 100 * (e + 1);
                // The control point sits midway between the ends and 60 below or above the line:
                // for k = 0, e = 1 the edge runs from 100 to 200 with its control at 150.
                edges.push_back({a, y, b, y, 1, 0, 1, true, (a + b) / 2, y + 60});
            }
            // A straight edge back from x + 1600 to x closes the outline, so each shape has 17
            // edges in all.
            edges.push_back({x + 1600, y, x, y, 1, 0, 1});
            SetShape(frame, {Solid(0xFF336699)}, {Stroke(SHAPE_LINE::lineSolid, 20, 0xFF000000)}, edges);
        }
    }
    for (int s = 0; s < 2 * n; ++s) {
        CString path;
        path.Format(u"symbols/Symbol %d", s);
        CDocumentPage* symbol = xksdoc::MakeSymbol(ModelOf(SketchDocOf(doc)), path, CDocumentPage::kMovieClip, nullptr);
        AddFrame(AddLayer(symbol, u"Art", 0), 3);
    }
}

std::string Written(int n)
{
    const std::string path = Folder() + "/doc" + std::to_string(n) + ".ksa";
    // The second benchmark finds the file the first one left and skips the build.
    if (!stdfs::exists(path)) {
        HeldTestDoc doc = MakeTestDoc();
        Build(*doc, n);
        WriteTestDocument(SketchDocOf(*doc), path, false);
    }
    return path;
}

void BM_OpenDocument(benchmark::State& state)
{
    ObjectStoreClassInit();
    const int n = static_cast<int>(state.range(0));
    const std::string path = Written(n);
    for (auto _ : state) {
        // Each pass opens into a fresh document, so nothing read earlier is carried over; making
        // it is part of the measured time.
        HeldTestDoc doc = MakeTestDoc();
        benchmark::DoNotOptimize(OpenTestDocument(*doc, path, false));
    }
    state.SetComplexityN(n);
}

void BM_OpenAndSaveAgain(benchmark::State& state)
{
    ObjectStoreClassInit();
    const int n = static_cast<int>(state.range(0));
    const std::string path = Written(n);
    const std::string again = Folder() + "/again" + std::to_string(n) + ".ksa";
    for (auto _ : state) {
        HeldTestDoc doc = MakeTestDoc();
        OpenTestDocument(*doc, path, false);
        benchmark::DoNotOptimize(WriteTestDocument(SketchDocOf(*doc), again, false));
        // Removing the copy makes each save create a new file instead of replacing one. The
        // removal is timed too.
        stdfs::remove(again);
    }
    state.SetComplexityN(n);
}

BENCHMARK(BM_OpenDocument)->RangeMultiplier(2)->Range(1, 16)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OpenAndSaveAgain)->RangeMultiplier(2)->Range(1, 16)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
