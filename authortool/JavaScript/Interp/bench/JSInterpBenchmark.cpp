// The script host's costs: starting the engine, opening a scope and a
// small run.
#include <memory>

#include <benchmark/benchmark.h>

#include "JavaScript/Interp/JSInterp.h"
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

}  // namespace
