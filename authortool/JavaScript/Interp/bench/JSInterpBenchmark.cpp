// The script host's costs: starting the engine, opening a scope and a
// small run.
#include <memory>

#include <benchmark/benchmark.h>
#include <jsapi.h>
#include <js/Array.h>
#include <js/GCAPI.h>
#include <js/PropertyAndElement.h>

#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/standin/ScriptClasses.h"
#include "Utility/TraceHost.h"

namespace {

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

// A full collection while N host objects (a model object's script object
// each, with the host's reserved slots) are alive.
void BM_CollectHostObjects(benchmark::State& state)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
    JSContext* cx = JSInterp::GetJSContext();
    {
        JS::RootedObject window(cx, scope->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        JS::RootedObject held(cx, JS::NewArrayObject(cx, 0));
        for (int64_t i = 0; i < state.range(0); ++i) {
            JS::RootedObject obj(cx, scriptclasses::CreateInstance(cx, "Instance", window, &state));
            if (!obj || !JS_SetElement(cx, held, static_cast<uint32_t>(i), obj)) {
                state.SkipWithError("the objects could not be made");
                break;
            }
        }
        JS_DefineProperty(cx, window, "held", held, 0);
    }
    for (auto _ : state)
        JS_GC(cx);
    state.SetComplexityN(state.range(0));
    JSInterp::DestroyInstance();
}
BENCHMARK(BM_CollectHostObjects)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
