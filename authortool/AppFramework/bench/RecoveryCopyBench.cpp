// The pause the window sees while a recovery copy of a document of 1,000,
// 10,000 and 30,000 drawn shapes (benchdoc::DrawnShape, 100 to a keyframe)
// is written: written in place, the program waits for the whole write
// (BM_RecoveryCopyInPlace); written by a copy of the process, it waits only
// while that copy is made (BM_RecoveryCopyPause, which also reports the
// milliseconds until the copy was in place, "written_ms").
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "AppFramework/bench/BenchDocument.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Utility/DetachedWork.h"

namespace {

struct RecoveryBench {
    benchdoc::Scratch scratch{"kesto_recovery_bench"};
    CSketchDoc doc{0};
    CString copy;

    explicit RecoveryBench(int shapes)
    {
        static const bool initialised = [] {
            ObjectStoreClassInit();
            CSketchDoc::g_bSuppressForcedAlerts = true;
            return true;
        }();
        (void)initialised;
        doc.OnNewDocument();
        benchdoc::AddDrawnShapes(doc, shapes);
        doc.FreeTransactions(0);
        doc.SetModifiedFlag(true);
        copy = CString::FromUtf8((scratch.root / "RECOVER_Untitled-1.ksa").string());
    }
};

void BM_RecoveryCopyInPlace(benchmark::State& state)
{
    RecoveryBench bench(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!bench.doc.DoAutoRecover(bench.copy.GetString())) {
            state.SkipWithError("the copy was not written");
            break;
        }
    state.counters["shapes"] = static_cast<double>(state.range(0));
}

void BM_RecoveryCopyPause(benchmark::State& state)
{
    RecoveryBench bench(static_cast<int>(state.range(0)));
    double writtenMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<utility::DetachedWork> copy = bench.doc.StartAutoRecoverCopy(bench.copy.GetString());
        state.PauseTiming();
        if (!copy || copy->Wait(std::chrono::minutes(5)) != utility::DetachedWork::State::kSucceeded) {
            state.SkipWithError("the copy was not written");
            state.ResumeTiming();
            break;
        }
        writtenMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["shapes"] = static_cast<double>(state.range(0));
    state.counters["written_ms"] = state.iterations() ? writtenMs / static_cast<double>(state.iterations()) : 0;
}

BENCHMARK(BM_RecoveryCopyInPlace)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoveryCopyPause)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
