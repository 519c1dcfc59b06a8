/*
 * Drives the panel manager through building, showing, hiding, closing and restoring panels, and
 * checks the outcome on the widgets and in the saved container state. Panels come from the
 * fixture's test factory, whose constructed counts show whether one was built twice and whose make
 * hooks set how a panel answers a close. Closing a panel can leave a record of its place, and a
 * later ShowPanel may use that record up. Tests that hold a PanelRef can go on examining a panel
 * after the manager has closed it.
 */
#include "ui/pellow/tests/PanelHostTestSupport.h"

#include <algorithm>

#include "ui/pellow/PellowPanelPlaceholder.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace pellowhost::testing {
namespace {

using ManagerTest = PanelHostTest;

TEST_F(ManagerTest, RequiredPanelsAreBuiltOnce)
{
    manager->CreateRequiredPanels();
    // The second call must find the panels of the first and build nothing, so the counts stay at
    // 1.
    manager->CreateRequiredPanels();
    for (ITabType id : {383, 266, 492}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(factory->constructed[id], 1);
        EXPECT_NE(manager->GetPanel(id), nullptr);
    }
    EXPECT_EQ(manager->GetPanels().size(), 3u);
    EXPECT_FALSE(manager->IsPanelShown(266)) << "built hidden";
    EXPECT_EQ(manager->GetPanel(492)->GetHostWidget(), manager->GetPanel(492)->GetHostView())
        << "the settings panel lives in the container's host view";
}

TEST_F(ManagerTest, TogglingShowsAFloatingPaletteAndHidesIt)
{
    manager->CreateRequiredPanels();
    PellowWorkspaceUtil::ToggleTabState(workspace.get(), 266);
    PanelRef timeline = manager->GetPanel(266);
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(manager->IsPanelShown(266));
    EXPECT_TRUE(timeline->IsFloating());
    PELLOWRect bounds;
    PELLOWWidgetGetBounds(timeline->GetPellowDock(), &bounds);
    // The palette is centred on the 1400 by 900 screen: (1400 - 600) / 2 = 400 and (900 - 180) / 2
    // = 360.
    EXPECT_EQ(bounds.x, 400);
    EXPECT_EQ(bounds.y, 360);
    EXPECT_EQ(bounds.width, 600);
    EXPECT_EQ(bounds.height, 180);
    PellowWorkspaceUtil::ToggleTabState(workspace.get(), 266);
    EXPECT_FALSE(manager->IsPanelShown(266));
    // Toggling 1024 adds no panel, so the three required ones remain the whole list.
    PellowWorkspaceUtil::ToggleTabState(workspace.get(), 1024);
    EXPECT_EQ(manager->GetPanels().size(), 3u);
}

// The palettes the manager connected are destroyed after it at the end
// (the workspace lets go of the manager first, saving the arrangement): the
// close events they send then reach no manager. A sanitized build sees the
// freed manager touched otherwise.
TEST_F(ManagerTest, PalettesDestroyedAfterTheManagerReachNothingOfIt)
{
    manager->CreateRequiredPanels();
    PellowWorkspaceUtil::ToggleTabState(workspace.get(), 266);
    PanelRef timeline = manager->GetPanel(266);
    ASSERT_NE(timeline, nullptr);
    // The widget is kept by its bare reference so that it can still be destroyed once the panel
    // and the manager are gone.
    PELLOWWidgetRef dock = timeline->GetPellowDock();
    ASSERT_NE(dock, nullptr);
    // Gives up the test's own share of the panel, which would otherwise keep it alive past the
    // manager.
    timeline.reset();
    PanelManager::DestroyInstance();
    // The fixture's pointer would dangle after DestroyInstance.
    manager = nullptr;
    EXPECT_EQ(PELLOWWidgetDestroy(dock), kPellowOK);
    EXPECT_EQ(PanelManager::PeekInstance(), nullptr);
}

TEST_F(ManagerTest, APlaceholdersPanelIsBuiltFromIt)
{
    PELLOWWidgetRef dock = nullptr, pane = nullptr, group = nullptr;
    PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock);
    PELLOWTabPaneCreate(dock, nullptr, 1, &pane);
    PELLOWTabGroupCreate(pane, 0, &group);
    PELLOWWidgetRef palette = PellowPanel::CreatePellowPalette(274, u"", 1, group, kPaletteMinimum, {200, 150},
                                                               {200, 150}, kPaletteMaximum);
    // Stands in for panel 274 on an existing palette; ShowPanel then builds the real panel around
    // that palette instead of making a new one.
    PellowPanelPlaceholder::Create(274, palette, false, {0, 0, 200, 150}, {0, 0, 0, 0});
    PanelRef panel = manager->ShowPanel(274, PanelManager::kShow);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetHostWidget(), palette) << "the placeholder's palette becomes the panel's";
    EXPECT_EQ(factory->constructed[274], 1);
    EXPECT_EQ(PellowPanelPlaceholder::GetPanelPlaceholder(palette), nullptr);
    EXPECT_NE(PellowPanelPlaceholder::GetPanelPlaceholder(274), nullptr) << "still found by id";
    EXPECT_TRUE(manager->IsPanelShown(panel));
    EXPECT_EQ(manager->ShowPanel(274, PanelManager::kShow), panel) << "nothing is built twice";
    EXPECT_EQ(factory->constructed[274], 1);
}

TEST_F(ManagerTest, AnOccludedPaletteIsNotShown)
{
    PanelRef panel = manager->ShowPanel(274, PanelManager::kShow);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(manager->IsPanelShown(panel));
    // Nothing is closed or hidden here: being covered is enough for IsPanelShown to say no, even
    // though the panel still exists.
    PELLOWWidgetChangeIsOccluded(panel->GetHostWidget(), true);
    EXPECT_FALSE(manager->IsPanelShown(panel));
}

TEST_F(ManagerTest, ClosingAGroupsOnlyPaletteRecordsTheGroup)
{
    PanelRef panel = manager->ShowPanel(274, PanelManager::kShow);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(manager->ClosePanel(panel.get()));
    EXPECT_TRUE(panel->IsClosedByHost());
    EXPECT_TRUE(panel->IsPanelClosed());
    ASSERT_NE(manager->GetSavedContainerState(), nullptr);
    ContainerStateInfo* record = manager->GetSavedContainerState()->GetInfo(274);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->selectedId, 274);
    EXPECT_EQ(record->width, 208) << "the initial width clamped to the minimum";
}

TEST_F(ManagerTest, AClosedDockedPanelReturnsFloatingAtItsOrigin)
{
    // With obliterate set, a close removes the panel from the manager, so the later ShowPanel has
    // to build a new one.
    factory->make[274] = [](TestPanel& panel) { panel.obliterate = true; };
    auto record = std::make_unique<ContainerStateInfo>();
    record->panelIds = record->visibleIds = {274};
    record->selectedId = 274;
    record->containerIndex = 1;
    record->floating = false;
    record->dockBarId = kDockBarLeft;
    record->width = 182;
    record->height = 182;
    manager->GetOrMakeSavedContainerState().records.push_back(std::move(record));
    // The hand-made record is the input here: it puts the panel into the left dock bar, which
    // gives the close below a docked place to remember.
    manager->CreatePanelsFromState(true);
    PanelRef panel = manager->GetPanel(274);
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->IsFloating());
    PELLOWRect paneBounds;
    // Read before the close, while the pane still exists; the reopened palette is expected at this
    // origin.
    PELLOWWidgetGetBounds(panel->GetPellowTabPane(), &paneBounds);

    manager->ClosePanel(panel.get());
    EXPECT_EQ(manager->GetPanel(274), nullptr) << "closed for good";
    ContainerStateInfo* saved = manager->GetSavedContainerState()->GetInfo(274);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->dockBarId, kDockBarLeft);

    PanelRef again = manager->ShowPanel(274, PanelManager::kShow);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsFloating());
    PELLOWPoint origin;
    PELLOWDockGetPreferredOrigin(again->GetPellowDock(), &origin);
    EXPECT_EQ(origin.x, paneBounds.x);
    EXPECT_EQ(origin.y, paneBounds.y);
    // Showing the panel uses its record up, so the old docked place is not applied a second time.
    EXPECT_EQ(manager->GetSavedContainerState()->GetInfo(274), nullptr) << "the place was taken";
}

TEST_F(ManagerTest, ARefusedCloseThroughADockAnswersRefusedAndLeavesTheOtherTabs)
{
    for (ITabType id : {274, 275, 276})
        factory->make[id] = [id](TestPanel& panel) {
            // Closed tabs leave the manager, so GetPanel tells which ones really closed; 275 alone
            // refuses.
            panel.obliterate = true;
            panel.refuseClose = id == 275;
        };
    PELLOWWidgetRef dock = nullptr, pane = nullptr, group = nullptr;
    PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock);
    PELLOWTabPaneCreate(dock, nullptr, 1, &pane);
    PELLOWTabGroupCreate(pane, 0, &group);
    for (ITabType id : {274, 275, 276}) {
        PanelRef panel = factory->ConstructPanel(id);
        // The panel is registered first, then created in the shared group, and finished last. All
        // three end up as tabs of one dock.
        manager->RegisterPanel(panel);
        ASSERT_TRUE(panel->CreateYourself(group, {}, {}, true));
        panel->FinishCreate();
    }
    std::int32_t answer = 0;
    // One event to the dock closes its tabs in order: 274 goes, 275 refuses, and the walk stops
    // there, so 276 is not even asked.
    ASSERT_EQ(PELLOWHostEventSend(dock, PellowFourCC("ddcl"), nullptr, &answer), kPellowOK);
    EXPECT_EQ(answer, kPellowRefused);
    EXPECT_EQ(manager->GetPanel(274), nullptr) << "the tab before the refusal closed";
    EXPECT_NE(manager->GetPanel(275), nullptr);
    ASSERT_NE(manager->GetPanel(276), nullptr) << "the tab after the refusal stays";
    EXPECT_EQ(static_cast<TestPanel&>(*manager->GetPanel(276)).closeRequests, 0);

    // Once the refusal is lifted, the same event closes the two tabs left and answers handled.
    static_cast<TestPanel&>(*manager->GetPanel(275)).refuseClose = false;
    ASSERT_EQ(PELLOWHostEventSend(dock, PellowFourCC("ddcl"), nullptr, &answer), kPellowOK);
    EXPECT_EQ(answer, kPellowHandled);
    EXPECT_EQ(manager->GetPanels().size(), 0u);
}

TEST_F(ManagerTest, LastTouchedPanelOfAType)
{
    // Before any panel of the type exists the answer is null, not a newly built panel.
    EXPECT_EQ(manager->GetLastTouchedTabPanel(274), nullptr);
    PanelRef a = manager->ShowPanel(274, PanelManager::kShow);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(manager->GetLastTouchedTabPanel(274), a);
    EXPECT_GT(a->GetLastTouched(), 0u);
}

} // namespace
} // namespace pellowhost::testing
