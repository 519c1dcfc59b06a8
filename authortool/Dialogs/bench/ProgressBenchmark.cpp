// Progress reports: SetPos called N times on an indicator without a window
// and on one with its window open (pumped at most every 101 ms).
#include "Alerts/Alerts.h"
#include "Dialogs/TarvelProgressDialog.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Only the address of this variable is used. It is handed out as the platform window, so the
// source returns a non-null pointer without a real window being created.
int s_window = 0;

struct Setup {
    Setup()
    {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        tarvel::sketch_controller::SetPlatformWindowSource([] { return static_cast<void*>(&s_window); });
    }
    kestopro::App app;
};

Setup& TheSetup()
{
    // Built on the first benchmark run rather than during static initialisation, then shared by
    // both benchmarks.
    static Setup setup;
    return setup;
}

void Run(benchmark::State& state, unsigned options)
{
    // Called ahead of the timed loop, so that building the app does not count towards the first
    // measurement.
    TheSetup();
    const int calls = static_cast<int>(state.range(0));
    for (auto _ : state) {
        tarvel::dialogs::TarvelProgressDialog indicator(u"Bench", options);
        indicator.SetRange(0, calls);
        for (int i = 0; i < calls; ++i)
            indicator.SetPos(i);
        benchmark::DoNotOptimize(indicator.GetPos());
    }
    state.SetItemsProcessed(state.iterations() * calls);
    // kIsRate divides by the elapsed time and kInvert flips the result into seconds per call: 10
    // iterations of 100000 calls in 0.5 s show as 0.5 microseconds.
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SetPosWithoutWindow(benchmark::State& state)
{
    Run(state, 0);
}

void BM_SetPosWithOpenWindow(benchmark::State& state)
{
    Run(state, 0x19);
}

void Sizes(benchmark::internal::Benchmark* bench)
{
    for (int calls = 100000; calls <= 1600000; calls *= 2)
        bench->Arg(calls);
    bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SetPosWithoutWindow)->Apply(Sizes);
BENCHMARK(BM_SetPosWithOpenWindow)->Apply(Sizes);

} // namespace
