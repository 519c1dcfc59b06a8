// The timeline and element classes' costs on documents of growing size:
// reading and writing `x` of every element of a frame, `frames` of a long
// layer and `layers` of a tall timeline, all from one script.
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"

namespace {

// The benchmarks fill the first page's content through the object model, then time scripts against
// it. Run executes in the document's own scope each time, so a variable that an untimed setup
// script declares, such as `els`, `layer` or `tl`, is still there for the timed scripts. That
// keeps the path to the object out of the figures and leaves only the property under test. This
// view gives the fixture a fixed screen rectangle and is what the fake application views return.
class BenchView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

// A new document shown in a view, its scope open.
struct Fixture {
    Fixture()
    {
        JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
        JSInterp::CreateInstance();
        ObjectStoreClassInit();
        doc = std::make_unique<CSketchDoc>(0);
        doc->OnNewDocument();
        doc->FreeTransactions(0);
        view.SetPage(doc->GetFirstPage());
        // The callbacks capture this, so the fixture may not be copied or moved while they are
        // installed.
        fakeViews.emplace([this] { return &view; }, [this](CSketchDoc*) -> CSketchView* { return &view; });
    }
    // Tears down in dependency order: callbacks before the view, the document's scope while the
    // document is alive, the view's page before the document, the interpreter last.
    ~Fixture()
    {
        fakeViews.reset();
        JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
        view.SetPage(nullptr);
        doc.reset();
        JSInterp::DestroyInstance();
    }
    CPicPage* Content() { return doc->GetFirstPage()->GetContent(); }
    // Returns the value of the script's last expression as text, which is why the setup checks
    // compare it with std::to_string of the expected count.
    CString Run(const std::u16string& script)
    {
        CString result;
        JSInterp::ExecuteScript(JSInterp::GetInstance()->GetDocumentScope(doc.get()), script, CString(u"bench.jsks"), 1,
                                CString(), &result);
        return result;
    }
    std::unique_ptr<CSketchDoc> doc;
    BenchView view;
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
};

// Puts `count` unselected instances into the first frame of layer 0, each 20 units right of the
// one before, so the thousandth has tx = 19980. Call it before a script fetches `elements`, so
// that the list it keeps covers them.
void AddInstances(Fixture& f, int count)
{
    CPicFrame* frame = f.Content()->GetLayerFromIndex(0)->FindFrame(0);
    for (int i = 0; i < count; ++i) {
        auto* instance = new CPicSymbol;
        MATRIX m;
        MatrixIdentity(&m);
        m.tx = i * 20;
        instance->SetMatrix(&m);
        frame->AddChild(instance);
    }
}

// `x` of every element, read: the time a read.
void BM_ElementXRead(benchmark::State& state)
{
    Fixture f;
    AddInstances(f, static_cast<int>(state.range(0)));
    // The element list is fetched once here, so the timed script pays for the reads of `x` and not
    // for building the list.
    f.Run(u"var els = document.getTimeline().layers[0].frames[0].elements;");
    if (f.Run(u"els.length").ToUtf8() != std::to_string(state.range(0)))
        state.SkipWithError("the frame has not the elements asked for");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Run(u"var t = 0; for (var i = 0; i < els.length; i++) t += els[i].x; t"));
    // Counts each element as one item, so the report also gives a rate per read: 3 iterations over
    // 1000 elements are 3000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ElementXRead)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

// `x` of every element, written (each a move of the model).
void BM_ElementXWrite(benchmark::State& state)
{
    Fixture f;
    AddInstances(f, static_cast<int>(state.range(0)));
    // `k` lives in the document's scope and grows by one per run, so an element gets a different
    // value from one run to the next: element 0 is set to 1, then to 2. The remainder keeps x
    // between 0 and 499, so element 499 gets 0 when k is 1.
    f.Run(u"var els = document.getTimeline().layers[0].frames[0].elements; var k = 0;");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Run(u"k++; for (var i = 0; i < els.length; i++) els[i].x = (i + k) % 500; k"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ElementXWrite)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

// `frames` of a layer of N frames, every fifth a keyframe.
void BM_LayerFrames(benchmark::State& state)
{
    Fixture f;
    const int count = static_cast<int>(state.range(0));
    CPicLayer* layer = f.Content()->GetLayerFromIndex(0);
    // The layer starts with one frame, so count - 1 are added: 999 for an argument of 1000. The
    // frames must exist before the loop below splits them.
    layer->InsertFrames(1, count - 1);
    // For 1000 frames this splits at 5, 10 and so on up to 995, which is 199 calls; with frame 0
    // that makes 200 keyframes.
    for (int at = 5; at < count; at += 5)
        layer->SeparateFrame(at, true, false);
    f.Run(u"var layer = document.getTimeline().layers[0];");
    if (f.Run(u"layer.frames.length").ToUtf8() != std::to_string(count))
        state.SkipWithError("the layer has not the frames asked for");
    // `layer` is kept, but `layer.frames` is asked for again in each run, so the timing covers the
    // making of the whole list.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Run(u"layer.frames.length"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayerFrames)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

// `layers` of a timeline of N layers.
void BM_TimelineLayers(benchmark::State& state)
{
    Fixture f;
    // Counts from 1 because the new timeline already has a layer: an argument of 100 adds 99.
    for (int i = 1; i < state.range(0); ++i)
        f.Content()->AddLayer(false, false);
    f.Run(u"var tl = document.getTimeline();");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Run(u"tl.layers.length"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TimelineLayers)->Arg(100)->Arg(1000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

