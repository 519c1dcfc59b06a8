/*
 * Builds a fresh workspace, manager and test factory on a 1400 by 900 screen for each test, and
 * checks afterwards that no manager or placeholder is left.
 */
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
    // Taken before the move, since the manager owns the factory from then on.
    factory = owned.get();
    manager->SetFactory(std::move(owned));
    PanelFactory::RegisterHostViewPanelClass(kSyncPanel, [](ITabType id, PELLOWWidgetRef hostView) {
        return std::make_shared<HostViewTestPanel>(id, hostView);
    });
    workspace->ShowWorkspace();
}

void PanelHostTest::TearDown()
{
    // The workspace goes first, as its end must also take the manager down.
    workspace.reset();
    PanelFactory::RegisterHostViewPanelClass(kSyncPanel, nullptr);
    PellowPanel::SetFlyoutMenuRunner(nullptr);
    EXPECT_EQ(PanelManager::PeekInstance(), nullptr);
    EXPECT_EQ(PellowPanelPlaceholder::GetPlaceholderCount(), 0u);
}

} // namespace pellowhost::testing
