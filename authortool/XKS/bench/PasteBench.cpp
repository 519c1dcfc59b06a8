// Pasting n symbols (each placed once on the copied keyframe) into a
// document whose library holds 10n symbols: none of them at the pasted
// paths, or every pasted path taken (the existing symbols kept, asked
// nothing). Building the documents is not timed.
#include "AppFramework/SketchDocModel.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicSymbol.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "XKS/tests/binding/XKSBindingTestSupport.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

using namespace xksbind;

// Gives source and target documents the same shape: one scene with one layer, whose frame is
// returned.
CPicFrame* Stage(TestDoc& doc)
{
    return AddFrame(AddLayer(AddScene(SketchDocOf(doc), u"Scene 1"), u"Layer 1", 0), 1);
}

// The same prefix and count give the same paths in two documents, which is how conflicts are
// produced. With a null placeOn the symbols exist in the library only.
void AddSymbols(TestDoc& doc, int count, const char16_t* prefix, CPicFrame* placeOn, int64_t modified)
{
    for (int s = 0; s < count; ++s) {
        CString path;
        path.Format(u"%s/Symbol %d", prefix, s);
        CDocumentPage* symbol =
            xksdoc::MakeSymbol(ModelOf(SketchDocOf(doc)), path, CDocumentPage::kMovieClip, nullptr);
        symbol->SetModDateForLibrary(CTime(modified));
        if (placeOn) {
            auto* instance = new CPicSymbol;
            instance->Attach(symbol);
            placeOn->AddChild(instance, CPicObj::kLast);
        }
    }
}

// The clipboard bytes of n placed symbols, made once per size.
const std::vector<unsigned char>& Copied(int n)
{
    static std::map<int, std::vector<unsigned char>> copies;
    // An empty entry means that the bytes are not made yet, so a failed copy is tried again at the
    // next call. Later insertions into a std::map leave the returned reference valid.
    std::vector<unsigned char>& bytes = copies[n];
    if (bytes.empty()) {
        HeldTestDoc source = MakeTestDoc();
        CPicFrame* frame = Stage(*source);
        AddSymbols(*source, n, u"pasted", frame, 1700000000);
        // Holds plain pointers into the source document, which therefore has to live until the
        // copy is done.
        TVectorOfPicObj objects;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            objects.AddFast(child);
        const char* data = nullptr;
        uint64_t length = 0;
        if (XKSClipboardUtilities::CopyObjectsToClipboard(ModelOf(SketchDocOf(*source)), objects, data, length))
            bytes.assign(data, data + length);
        delete[] data;
    }
    return bytes;
}

void Paste(benchmark::State& state, bool conflicts)
{
    ObjectStoreClassInit();
    const int n = static_cast<int>(state.range(0));
    // Fetched before the loop, so making the bytes is never timed.
    const std::vector<unsigned char>& bytes = Copied(n);
    for (auto _ : state) {
        state.PauseTiming();
        HeldTestDoc target = MakeTestDoc();
        CPicFrame* frame = Stage(*target);
        // The total stays 10n in both cases. For n = 125 it is 1250, or 1125 here and 125 at the
        // pasted paths.
        AddSymbols(*target, 10 * n - (conflicts ? n : 0), u"existing", nullptr, 1600000000);
        if (conflicts)
            AddSymbols(*target, n, u"pasted", nullptr, 1600000000);
        // Set without conflicts too, so that both benchmarks take the same steps.
        ModelOf(SketchDocOf(*target))->SetPasteConflictPreset(2);
        TVectorOfPicObj objects;
        state.ResumeTiming();
        XKSClipboardUtilities::ReadObjectsFromClipboard(ModelOf(SketchDocOf(*target)), nullptr, kNoParentID, bytes, objects,
                                                        false);
        state.PauseTiming();
        for (CPicObj* object : objects)
            frame->AddChild(object, CPicObj::kLast);
        target.reset();
        // The timer has to run again here, because the next round begins by pausing it.
        state.ResumeTiming();
    }
    // The complexity is fitted against the pasted symbols, not the size of the library.
    state.SetComplexityN(n);
}

void BM_PasteWithoutConflicts(benchmark::State& state)
{
    Paste(state, false);
}

void BM_PasteAllConflicting(benchmark::State& state)
{
    Paste(state, true);
}

// Range takes both ends and the powers of 2 between them, so the sizes are 125, 128, 256 and 500.
BENCHMARK(BM_PasteWithoutConflicts)->RangeMultiplier(2)->Range(125, 500)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PasteAllConflicting)->RangeMultiplier(2)->Range(125, 500)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
