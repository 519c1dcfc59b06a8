// The library's lists in script loops: `lib.items[i]` over every item of a
// library of 1,000 and 10,000 folders, and one findItemIndex over 10,000.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSInterp.h"
#include "Library/LibraryController.h"
#include "ObjectStore/ObjectStoreInit.h"

namespace {

// RunOnLibrary fills a new document's library with folders named F0, F1 and so on, as many as the
// argument says, then times the given script in that document's scope. Each script must end in the
// text 'ok', and the last run's result is checked after the loop. The folders are made through the
// library controller, so making them costs no script time.
void RunOnLibrary(benchmark::State& state, const std::u16string& script)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    doc->OnNewDocument();
    CLibraryController* controller = doc->GetLibraryController();
    for (int64_t i = 0; i < state.range(0); ++i)
        controller->MakeFolder(CString::FromUtf8("F" + std::to_string(i)));
    doc->FreeTransactions(0);
    JsksDoc* scope = JSInterp::GetInstance()->GetDocumentScope(doc.get());
    CString result;
    for (auto _ : state)
        JSInterp::ExecuteScript(scope, script, CString(u"b.jsks"), 1, CString(), &result);
    if (result != CString(u"ok"))
        state.SkipWithError("the script failed");
    state.SetComplexityN(state.range(0));
    JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
    doc.reset();
    JSInterp::DestroyInstance();
}

void BM_LibraryItemsIndexed(benchmark::State& state)
{
    // `n` is read once, but `lib.items` is evaluated again on every pass, so the loop measures n
    // reads of the whole list, each followed by one index.
    RunOnLibrary(state, u"var lib = document.library, n = lib.items.length, x;"
                        u"for (var i = 0; i < n; i++) x = lib.items[i]; x ? 'ok' : 'none'");
}
BENCHMARK(BM_LibraryItemsIndexed)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LibraryFindItemIndex(benchmark::State& state)
{
    // F9999 is the last folder made at the argument of 10000; with a smaller argument no folder
    // would have that name.
    RunOnLibrary(state, u"document.library.findItemIndex('F9999').length <= 1 ? 'ok' : 'none'");
}
BENCHMARK(BM_LibraryFindItemIndex)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
