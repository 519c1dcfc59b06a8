// Rebuilding N panels in N/3 groups from a state and capturing them again,
// and asking whether each panel is shown.
#include <benchmark/benchmark.h>

#include <memory>

#include "ui/pellow/tests/BenchmarkLayouts.h"

namespace {

using namespace pellowhost;
using namespace pellowhost::bench;

// Times a rebuild followed by a capture for one panel count, which comes from the Arg values
// below.
void BM_RebuildAndCapture(benchmark::State& st)
{
    const int panels = static_cast<int>(st.range(0));
    Host host;
    PanelManager& manager = PanelManager::Instance();
    for (auto _ : st) {
        // CreatePanelsFromState empties the saved state, so each pass needs a fresh one. The clock
        // is stopped so that MakeState is not measured.
        st.PauseTiming();
        manager.SetSavedContainerState(MakeState(panels));
        st.ResumeTiming();
        manager.CreatePanelsFromState(true);
        benchmark::DoNotOptimize(manager.CreateStateFromPanels());
    }
    // N is the panel count, so Complexity() fits the times of the five sizes against panels and
    // not against groups.
    st.SetComplexityN(panels);
}
BENCHMARK(BM_RebuildAndCapture)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity();

void BM_IsPanelShown(benchmark::State& st)
{
    const int panels = static_cast<int>(st.range(0));
    Host host;
    PanelManager& manager = PanelManager::Instance();
    manager.SetSavedContainerState(MakeState(panels));
    // The rebuild runs once, outside the loop, so only the queries are timed.
    manager.CreatePanelsFromState(true);
    for (auto _ : st) {
        int shown = 0;
        for (const PanelRef& panel : manager.GetPanels())
            shown += manager.IsPanelShown(panel);
        // Using the sum keeps the compiler from dropping the calls.
        benchmark::DoNotOptimize(shown);
    }
    st.SetComplexityN(panels);
}
BENCHMARK(BM_IsPanelShown)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity();

} // namespace
