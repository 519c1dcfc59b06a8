// The application object's calls that scripts make in loops: a preference,
// the version text and the list of open documents, each 10,000 times a run,
// with 5, 10 and 20 drawings open.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Utility/TraceHost.h"

namespace {

// RunCalls starts the interpreter, opens as many documents as the benchmark's argument says, and
// offers them to the application object through AppServices. It then times one script that
// evaluates the given expression in a loop, so a reported time covers 10,000 calls and not one.
// The benchmarks below it differ only in that expression. The services refer to local documents,
// so they are replaced with empty ones before the documents are released.
void RunCalls(benchmark::State& state, const std::u16string& call)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    ObjectStoreClassInit();
    std::vector<std::unique_ptr<CSketchDoc>> docs;
    for (int64_t i = 0; i < state.range(0); ++i) {
        docs.push_back(std::make_unique<CSketchDoc>(0));
        docs.back()->OnNewDocument();
        docs.back()->FreeTransactions(0);
    }
    JSObjKesto::AppServices services;
    // Captures `docs` by reference and builds a new list of plain pointers at each call; ownership
    // stays with `docs`, so this callback must not outlive it.
    services.openDrawings = [&docs] {
        std::vector<CSketchDoc*> out;
        for (auto& doc : docs)
            out.push_back(doc.get());
        return out;
    };
    services.hasStageView = [](CSketchDoc*) { return true; };
    JSObjKesto::SetAppServices(std::move(services));
    JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
    // Ending with `typeof x` gives the check after the loop a word to test: a number for the
    // preference, a string for the version and an object for the document list. An expression that
    // yields undefined fails the check.
    const std::u16string script = u"var x; for (var i = 0; i < 10000; i++) x = " + call + u"; typeof x";
    CString result;
    for (auto _ : state)
        JSInterp::ExecuteScript(scope, script, CString(u"b.jsks"), 1, CString(), &result);
    if (result != CString(u"number") && result != CString(u"string") && result != CString(u"object"))
        state.SkipWithError("the call failed");
    state.SetComplexityN(state.range(0));
    // Dropped first, because openDrawings still points at `docs`, which is emptied below once each
    // document's scope has been released.
    JSObjKesto::SetAppServices({});
    for (auto& doc : docs)
        JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
    docs.clear();
    JSInterp::DestroyInstance();
}

void BM_KestoGetPrefInteger(benchmark::State& state)
{
    RunCalls(state, u"ks.getPrefInteger('Settings', 'BenchmarkKey')");
}
BENCHMARK(BM_KestoGetPrefInteger)->Arg(5)->Arg(10)->Arg(20)->Complexity()->Unit(benchmark::kMillisecond);

void BM_KestoVersion(benchmark::State& state)
{
    RunCalls(state, u"ks.version");
}
BENCHMARK(BM_KestoVersion)->Arg(5)->Arg(10)->Arg(20)->Complexity()->Unit(benchmark::kMillisecond);

void BM_KestoDocuments(benchmark::State& state)
{
    RunCalls(state, u"ks.documents");
}
BENCHMARK(BM_KestoDocuments)->Arg(5)->Arg(10)->Arg(20)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
