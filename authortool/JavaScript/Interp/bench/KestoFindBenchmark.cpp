// The application object's search by instance name over a document whose
// scene places a clip 10, 100 and 1,000 times; the clip holds a clip that
// holds a clip with a named text field, so every placement is walked three
// levels deep and finds the field once.
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/ObjectStoreInit.h"

namespace {

// One script builds the nested clips in a new document and searches it once, and that first search
// must find as many fields as there are placements before timing starts. The timed script then
// repeats the same search. The view stands in for the stage that the script's drawing and
// selection calls work on. Callbacks, view, document scope and document are taken down in that
// order at the end, each before the thing it refers to.
class BenchStage : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    void SEV_GetClientRect(SRECT* out) override { *out = SRECT{0, 800, 0, 600}; }
};

void BM_KestoFindObjectInDocByName(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    doc->OnNewDocument();
    doc->FreeTransactions(0);
    BenchStage view;
    view.SetPage(doc->GetFirstPage());
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
    fakeViews.emplace([&view] { return &view; }, [&view](CSketchDoc*) { return &view; });
    JsksDoc* scope = JSInterp::GetInstance()->GetDocumentScope(doc.get());
    CString result;
    // Nesting goes from the inside out: each selectAll and convertToSymbol wraps what is on the
    // stage, so L3 holds the text, L2 holds L3 and L1 holds L2. The last conversion leaves one
    // instance of L1 on the stage, so the loop starts at 1 and an argument of 10 adds nine more.
    // The last expression is the number of fields found, as a string.
    const std::u16string setup =
        u"var d = document; d.addNewText({left:0, top:0, right:80, bottom:20}, 'deep');"
        u"var t = d.getTimeline().layers[0].frames[0].elements[0]; t.textType = 'dynamic'; t.name = 'target';"
        u"d.selectAll(); d.convertToSymbol('movie clip', 'L3', 'top left');"
        u"d.selectAll(); d.convertToSymbol('movie clip', 'L2', 'top left');"
        u"d.selectAll(); var top = d.convertToSymbol('movie clip', 'L1', 'top left');"
        u"for (var i = 1; i < " +
        CString::FromUtf8(std::to_string(state.range(0))).Str() +
        u"; i++) d.addItem({x: i % 500, y: 100}, top);"
        u"d.selectNone(); String(ks.findObjectInDocByName('target', d).length)";
    // An exception in any building step becomes the script's value, so its message ends up in the
    // benchmark's error text.
    const std::u16string guarded = u"try { " + setup + u" } catch (e) { 'error ' + e.message; }";
    JSInterp::ExecuteScript(scope, guarded, CString(u"b.jsks"), 1, CString(), &result);
    if (result != CString::FromUtf8(std::to_string(state.range(0))))
        state.SkipWithError(("the document was not built: " + result.ToUtf8()).c_str());
    // `document` is this scope's own document, the same one that the setup script called `d`.
    for (auto _ : state)
        JSInterp::ExecuteScript(scope, u"ks.findObjectInDocByName('target', document).length", CString(u"b.jsks"), 1,
                                CString(), &result);
    state.SetComplexityN(state.range(0));
    fakeViews.reset();
    view.SetPage(nullptr);
    JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
    doc.reset();
    JSInterp::DestroyInstance();
}
BENCHMARK(BM_KestoFindObjectInDocByName)->Arg(10)->Arg(100)->Arg(1000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
