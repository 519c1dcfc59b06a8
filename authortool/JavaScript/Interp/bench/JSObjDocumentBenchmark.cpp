// The Document's costs on documents of growing size: reading `selection`
// over a frame of selected instances and `timelines` over many scenes, each
// one read from a script.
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

// The benchmarks build a live document through the object model, then time a short script run
// against it. Fixture brings up the interpreter, the document and the view, and its destructor
// takes them down again; this view reports a fixed screen rectangle and is the one the fake
// application views hand out. Before timing, a script reads the list's length back; a mismatch
// marks the run as an error, which also makes the timed loop run zero times.
class BenchView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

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
        // Both callbacks hold this fixture's address, so a Fixture must stay where it was built
        // and must not be copied or moved.
        fakeViews.emplace([this] { return &view; }, [this](CSketchDoc*) -> CSketchView* { return &view; });
    }
    // The order matters: the callbacks go before the view they return, the document's scope is
    // released while the document still exists, the view lets go of its page before the document
    // that owns it is deleted, and the interpreter goes last.
    ~Fixture()
    {
        fakeViews.reset();
        JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
        view.SetPage(nullptr);
        doc.reset();
        JSInterp::DestroyInstance();
    }
    CString Run(const std::u16string& script)
    {
        CString result;
        // The scope is looked up again on each call, so that lookup is part of every timed read.
        JSInterp::ExecuteScript(JSInterp::GetInstance()->GetDocumentScope(doc.get()), script, CString(u"bench.jsks"), 1,
                                CString(), &result);
        return result;
    }
    std::unique_ptr<CSketchDoc> doc;
    BenchView view;
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
};

// `selection` over n selected instances: the time of one read.
void BM_SelectionRead(benchmark::State& state)
{
    Fixture f;
    CPicFrame* frame = f.doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    for (int i = 0; i < state.range(0); ++i) {
        auto* instance = new CPicSymbol;
        MATRIX m;
        MatrixIdentity(&m);
        // Instances sit 20 units apart in a row: i = 3 gives tx = 60.
        m.tx = i * 20;
        instance->SetMatrix(&m);
        frame->AddChild(instance);
        instance->Select(true, true);
    }
    if (f.Run(u"document.selection.length").ToUtf8() != std::to_string(state.range(0)))
        state.SkipWithError("the selection has not the elements asked for");
    for (auto _ : state)
        f.Run(u"document.selection;");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelectionRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// `timelines` over n scenes, each named (every tenth name shared).
void BM_TimelinesRead(benchmark::State& state)
{
    Fixture f;
    CDocumentPage* last = f.doc->GetFirstPage();
    // Starts at 1 because the new document already has its first page: an argument of 100 adds 99
    // scenes.
    for (int i = 1; i < state.range(0); ++i) {
        auto* scene = new CDocumentPage(f.doc.get());
        scene->Create(f.doc.get(), false);
        f.doc->AddPage(scene, last);
        last = scene;
        // Scene 7 is named "Scene 7", while 10, 20, 30 and so on all become "Scene 0"; with 100
        // scenes nine of them share that name.
        const std::u16string name = u"Scene " + CString(std::to_string(i % 10 == 0 ? 0 : i).c_str()).Str();
        scene->SetLabel(name.c_str());
    }
    if (f.Run(u"document.timelines.length").ToUtf8() != std::to_string(state.range(0)))
        state.SkipWithError("the document has not the scenes asked for");
    for (auto _ : state)
        f.Run(u"document.timelines;");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TimelinesRead)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
