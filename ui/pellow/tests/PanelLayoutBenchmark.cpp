// Rebuilding N panels in N/3 groups from a state and capturing them again,
// and asking whether each panel is shown.
#include <benchmark/benchmark.h>

#include <memory>

#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/standin/EmptyPanel.h"

namespace {

using namespace pellowhost;

// Builds every id of the Library and external Library ranges at once.
class EagerFactory : public PanelFactory {
public:
    std::uint32_t GetPanelStyle(ITabType) const override { return 0; }
};

std::unique_ptr<ContainerState> MakeState(int panels)
{
    auto state = std::make_unique<ContainerState>();
    int id = 278;
    for (int group = 0; group * 3 < panels; ++group) {
        auto record = std::make_unique<ContainerStateInfo>();
        for (int i = 0; i < 3 && id < 278 + panels; ++i, ++id) {
            record->panelIds.push_back(id);
            record->visibleIds.push_back(id);
        }
        record->selectedId = record->panelIds.front();
        record->containerIndex = group / 2 + 1;  // two groups per pane
        record->indexInPane = group % 2;
        record->floating = true;
        record->dockBarId = 0;
        record->width = 208;
        record->height = 300;
        record->rect = {float(group * 10), float(group * 5), 208, 300};
        state->records.push_back(std::move(record));
    }
    return state;
}

struct Host {
    Host()
    {
        PELLOWSetMainScreenVisibleFrame({0, 0, 1400, 900});
        workspace = std::make_unique<PellowWorkspace>(nullptr);
        workspace->InitializePellowContainers({0, 0, 1400, 900});
        PanelManager::Instance().SetFactory(std::make_unique<EagerFactory>());
        workspace->ShowWorkspace();
    }
    std::unique_ptr<PellowWorkspace> workspace;
};

// External Library ids run from 278 to 378: up to 101 panels of one kind,
// so larger layouts repeat them in further Library ids.
void BM_RebuildAndCapture(benchmark::State& st)
{
    const int panels = static_cast<int>(st.range(0));
    Host host;
    PanelManager& manager = PanelManager::Instance();
    for (auto _ : st) {
        st.PauseTiming();
        manager.SetSavedContainerState(MakeState(panels));
        st.ResumeTiming();
        manager.CreatePanelsFromState(true);
        benchmark::DoNotOptimize(manager.CreateStateFromPanels());
    }
    st.SetComplexityN(panels);
}
BENCHMARK(BM_RebuildAndCapture)->Arg(25)->Arg(50)->Arg(100)->Complexity();

void BM_IsPanelShown(benchmark::State& st)
{
    const int panels = static_cast<int>(st.range(0));
    Host host;
    PanelManager& manager = PanelManager::Instance();
    manager.SetSavedContainerState(MakeState(panels));
    manager.CreatePanelsFromState(true);
    for (auto _ : st) {
        int shown = 0;
        for (const PanelRef& panel : manager.GetPanels())
            shown += manager.IsPanelShown(panel);
        benchmark::DoNotOptimize(shown);
    }
    st.SetComplexityN(panels);
}
BENCHMARK(BM_IsPanelShown)->Arg(25)->Arg(50)->Arg(100)->Complexity();

} // namespace
