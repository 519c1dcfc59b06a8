#include "ui/pellow/tests/PanelHostTestSupport.h"

#include "ui/pellow/PellowPanelPlaceholder.h"

namespace pellowhost::testing {

void PanelHostTest::SetUp()
{
    PELLOWSetMainScreenVisibleFrame({0, 0, 1400, 900});
    workspace = std::make_unique<PellowWorkspace>(nullptr);
    ASSERT_TRUE(workspace->InitializePellowContainers({0, 0, 1400, 900}));
    manager = &PanelManager::Instance();
    auto owned = std::make_unique<TestFactory>();
    factory = owned.get();
    manager->SetFactory(std::move(owned));
    workspace->ShowWorkspace();
}

void PanelHostTest::TearDown()
{
    workspace.reset();
    PellowPanel::SetFlyoutMenuRunner(nullptr);
    EXPECT_EQ(PanelManager::PeekInstance(), nullptr);
    EXPECT_EQ(PellowPanelPlaceholder::GetPlaceholderCount(), 0u);
}

PELLOWWidgetRef PanelHostTest::GroupOf(const PanelRef& panel)
{
    return panel ? panel->GetPellowTabGroup() : nullptr;
}

std::vector<PELLOWWidgetRef> PanelHostTest::ChildrenOf(PELLOWWidgetRef widget)
{
    std::vector<PELLOWWidgetRef> children;
    std::uint16_t count = 0;
    PELLOWWidgetGetChildCount(widget, &count);
    for (std::uint16_t i = 0; i < count; ++i) {
        PELLOWWidgetRef child = nullptr;
        PELLOWWidgetGetNthChild(widget, i, &child);
        children.push_back(child);
    }
    return children;
}

} // namespace pellowhost::testing
