// Layout states and a started host for the panel host's benchmarks: N
// panels of the external Library range in N/3 floating groups, two groups
// to a pane.
#pragma once

#include <memory>

#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/standin/EmptyPanel.h"

namespace pellowhost::bench {

// Ids 600 to 1023 name no panel of the application: the benchmarks build
// empty panels for them, at once (no deferred ones), so that layouts of up
// to 424 panels can be had.
constexpr int kFirstBenchID = 600;

class EagerFactory : public PanelFactory {
public:
    PanelRef ConstructPanel(ITabType id) override
    {
        if (id >= kFirstBenchID && id < kFirstTabType)
            return EmptyPanel::Make(id, u"Bench");
        return PanelFactory::ConstructPanel(id);
    }
    bool IsValidPanelID(ITabType id) const override
    {
        return (id >= kFirstBenchID && id < kFirstTabType) || PanelFactory::IsValidPanelID(id);
    }
    std::uint32_t GetPanelStyle(ITabType) const override { return 0; }
};

inline std::unique_ptr<ContainerState> MakeState(int panels)
{
    auto state = std::make_unique<ContainerState>();
    int id = kFirstBenchID;
    for (int group = 0; group * 3 < panels; ++group) {
        auto record = std::make_unique<ContainerStateInfo>();
        for (int i = 0; i < 3 && id < kFirstBenchID + panels; ++i, ++id) {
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


} // namespace pellowhost::bench
