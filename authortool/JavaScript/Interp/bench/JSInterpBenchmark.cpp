// The script host's costs: starting the engine, opening a scope and a
// small run.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <jsapi.h>
#include <js/Array.h>
#include <js/GCAPI.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/PluginTool.h"
#include "JavaScript/Interp/JSInterp.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "JavaScript/Interp/JSMenuCaller.h"
#include "JavaScript/Interp/ScriptClasses.h"
#include "Utility/TraceHost.h"
#include "orrin/Commands.h"

namespace {

// The first start of the process: the engine library itself and its own
// library code compiled from source (later starts decode the code kept
// from this one). Measured only when it runs first
// (--benchmark_filter=BM_FirstEngineStart, one process a figure).
void BM_FirstEngineStart(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    for (auto _ : state) {
        if (JSInterp::EngineGeneration() != 0) {
            state.SkipWithError("the engine already started in this process: measure the first start first");
            break;
        }
        std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
        scope->OpenJsksDoc();
        benchmark::DoNotOptimize(scope->GetJavaScriptRoot());
        scope->CloseJsksDoc();
    }
}
BENCHMARK(BM_FirstEngineStart)->Iterations(1)->Unit(benchmark::kMillisecond);

// The engine from nothing to its first scope and back (the engine library
// itself starts once a process).
void BM_EngineStart(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    for (auto _ : state) {
        std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
        scope->OpenJsksDoc();
        benchmark::DoNotOptimize(scope->GetJavaScriptRoot());
        scope->CloseJsksDoc();
    }
}
BENCHMARK(BM_EngineStart)->Unit(benchmark::kMillisecond);

// A further scope while the engine runs.
void BM_OpenScope(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    for (auto _ : state) {
        std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
        scope->OpenJsksDoc();
        benchmark::DoNotOptimize(scope->GetJavaScriptRoot());
        scope->CloseJsksDoc();
    }
    JSInterp::DestroyInstance();
}
BENCHMARK(BM_OpenScope)->Unit(benchmark::kMillisecond);

// A run of a short command in the first scope.
void BM_RunScript(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
    CString result;
    for (auto _ : state)
        JSInterp::ExecuteScript(scope, u"var s = 0; for (var i = 0; i < 100; i++) s += i; s", CString(u"b.jsks"), 1,
                                CString(), &result);
    JSInterp::DestroyInstance();
}
BENCHMARK(BM_RunScript)->Unit(benchmark::kMicrosecond);

// A listener called for each of N events (a listener on every completed
// transaction of a long edit).
void BM_ListenerEvents(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
    JSInterp::ExecuteScript(scope, u"var n = 0; ks.addEventListener('frameChanged', function () { n++; });",
                            CString(u"b.jsks"), 1, CString(), nullptr);
    for (auto _ : state)
        for (int64_t i = 0; i < state.range(0); ++i)
            JSInterp::RunJSEventListener(JSInterp::kFrameChanged);
    state.SetComplexityN(state.range(0));
    JSInterp::DestroyInstance();
}
BENCHMARK(BM_ListenerEvents)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

// Makes N objects and holds them in the window's "held" array; false (the
// benchmark skipped) when one cannot be made.
template <class Make>
bool HoldObjects(benchmark::State& state, JsksDoc* scope, Make make)
{
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    JS::RootedObject held(cx, JS::NewArrayObject(cx, 0));
    for (int64_t i = 0; i < state.range(0); ++i) {
        JS::RootedObject obj(cx, make(cx, window));
        if (!obj || !JS_SetElement(cx, held, static_cast<uint32_t>(i), obj)) {
            state.SkipWithError("the objects could not be made");
            return false;
        }
    }
    return JS_DefineProperty(cx, window, "held", held, 0);
}

// A full collection while N host objects (a model object's script object
// each, with the host's reserved slots) are alive. "Instance" itself is a
// parent class only, never made: its placed symbols stand for it.
void BM_CollectHostObjects(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    const bool held =
        HoldObjects(state, JSInterp::GetInstance()->GetFirstScope(), [&state](JSContext* cx, JS::HandleObject window) {
            return scriptclasses::CreateInstance(cx, "SymbolInstance", window, &state);
        });
    JSContext* cx = JSInterp::GetJSContext();
    if (held)
        for (auto _ : state)
            JS_GC(cx);
    state.SetComplexityN(state.range(0));
    JSInterp::DestroyInstance();
}
BENCHMARK(BM_CollectHostObjects)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

// A full collection with N tools whose links alone keep their objects.
void BM_CollectRootedLinks(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    JSContext* cx = JSInterp::GetJSContext();
    JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
    std::vector<std::unique_ptr<JSObjToolPeer>> tools;
    for (int64_t i = 0; i < state.range(0); ++i) {
        tools.push_back(std::make_unique<JSObjToolPeer>());
        if (!JSInterp::ToolToJSObject(tools.back().get(), scope)) {
            state.SkipWithError("the objects could not be made");
            break;
        }
    }
    for (auto _ : state)
        JS_GC(cx);
    state.SetComplexityN(state.range(0));
    tools.clear();
    JSInterp::DestroyInstance();
}
BENCHMARK(BM_CollectRootedLinks)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

// A full collection with N peers whose objects a script holds: each link
// is looked at after the collection.
void BM_CollectPeerLinks(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    doc->OnNewDocument();
    JSContext* cx = JSInterp::GetJSContext();
    HoldObjects(state, JSInterp::GetInstance()->GetDocumentScope(doc.get()),
                [&doc](JSContext*, JS::HandleObject) { return JSInterp::PointToJSObject(new JSScriptPeer, doc.get()); });
    for (auto _ : state)
        JS_GC(cx);
    state.SetComplexityN(state.range(0));
    JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
    JSInterp::DestroyInstance();
}
BENCHMARK(BM_CollectPeerLinks)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

// "File.Publish" enabled by the one handler of the chain.
struct PublishChain {
    PublishChain()
    {
        auto& registry = orrin::uisupport::CommandRegistry::Get();
        if (!registry.CommandIDForName(u"File.Publish"))
            registry.LoadFromXml(R"(<CommandRegistry><Group name="File"><Command name="Publish" id="32800"/></Group></CommandRegistry>)");
        handler.RegisterCommandFunctions(registry.CommandIDForName(u"File.Publish"), [](int32_t) { return true; },
                                         [](orrin::uisupport::EnablementParms& parms) {
                                             parms.enabled = true;
                                             return true;
                                         });
        orrin::uisupport::CommandHandlerBase::SetCurrentCommandHandler(&handler);
    }
    ~PublishChain() { orrin::uisupport::CommandHandlerBase::SetCurrentCommandHandler(nullptr); }
    orrin::uisupport::CommandDispatcher<orrin::uisupport::CommandHandler> handler;
};

// N calls of the Document's canPublish() from one script: the binding's
// trampoline, the class check, the document lookup and the chain.
void BM_DocumentCanPublishFromScript(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    PublishChain chain;
    JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
    const std::u16string script = u"var d = document, n = 0; for (var i = 0; i < " +
                                  CString::FromUtf8(std::to_string(state.range(0))).Str() +
                                  u"; i++) if (d.canPublish()) n++; n";
    CString result;
    for (auto _ : state)
        JSInterp::ExecuteScript(scope, script, CString(u"b.jsks"), 1, CString(), &result);
    if (result != CString::FromUtf8(std::to_string(state.range(0))))
        state.SkipWithError("canPublish did not answer true");
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    JSInterp::DestroyInstance();
}
BENCHMARK(BM_DocumentCanPublishFromScript)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

// The same N questions asked from C++ for the same Document object.
void BM_DocumentCanPublishFromCpp(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    PublishChain chain;
    JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    JS::RootedValue document(cx);
    JS_GetProperty(cx, window, "document", &document);
    JS::RootedObject obj(cx, &document.toObject());
    for (auto _ : state) {
        int n = 0;
        for (int64_t i = 0; i < state.range(0); ++i)
            n += jsmenucaller::AskMenuHandlerIfEnabled(u"File.Publish", obj);
        benchmark::DoNotOptimize(n);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    JSInterp::DestroyInstance();
}
BENCHMARK(BM_DocumentCanPublishFromCpp)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

// The smallest native call through the trampoline: an asking method whose
// command the registry does not hold (class check, document lookup, one
// registry look-up).
void BM_AskingNativeFromScript(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
    CString result;
    for (auto _ : state)
        JSInterp::ExecuteScript(scope, u"var d = document; for (var i = 0; i < 100000; i++) d.canEditSymbol(); 1",
                                CString(u"b.jsks"), 1, CString(), &result);
    state.SetItemsProcessed(state.iterations() * 100000);
    JSInterp::DestroyInstance();
}
BENCHMARK(BM_AskingNativeFromScript)->Unit(benchmark::kMillisecond);

}  // namespace
