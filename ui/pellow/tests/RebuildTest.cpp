/*
 * Fills the manager's saved state with records, rebuilds the panels from it, and checks the
 * outcome through a new capture, the panels or the host widgets. Each record describes one tab
 * group, and records with the same container index belong to one pane. A rebuild empties the saved
 * state, so rebuilding twice means setting it again. Tabs that are not selected may wait as
 * placeholders, so a null GetPanel does not mean that the tab is missing.
 */
#include "ui/pellow/tests/PanelHostTestSupport.h"

#include <algorithm>

#include "ui/pellow/PellowPanelPlaceholder.h"

namespace pellowhost::testing {
namespace {

class RebuildTest : public PanelHostTest {
protected:
    // Adds one record to the saved state. A dockBar of 0 means floating, and the index also
    // spreads the rectangles out, so index 2 starts at x 200. The returned reference lets a test
    // change further fields; it stays valid while more records are added, because each record has
    // its own allocation, but not after the rebuild.
    ContainerStateInfo& Add(std::vector<std::int32_t> ids, std::vector<std::int32_t> visible, std::int32_t selected,
                            std::int32_t index, std::int32_t dockBar = 0)
    {
        auto record = std::make_unique<ContainerStateInfo>();
        record->panelIds = std::move(ids);
        record->visibleIds = std::move(visible);
        record->selectedId = selected;
        record->containerIndex = index;
        record->floating = dockBar == 0;
        record->dockBarId = dockBar;
        record->width = 250;
        record->height = 200;
        record->rect = {100.0f * index, 50, 250, 200};
        // Taken before the move, which leaves the unique_ptr empty.
        ContainerStateInfo& raw = *record;
        manager->GetOrMakeSavedContainerState().records.push_back(std::move(record));
        return raw;
    }
    // The panel ids of every captured record, in order.
    std::vector<std::vector<std::int32_t>> CapturedIds()
    {
        std::vector<std::vector<std::int32_t>> ids;
        const std::unique_ptr<ContainerState> state = manager->CreateStateFromPanels();
        for (const auto& record : state->records)
            ids.push_back(record->panelIds);
        return ids;
    }
};

TEST_F(RebuildTest, UnknownIdsLeaveBothLists)
{
    Add({274, 9999, 275}, {274, 9999, 275}, 274, 1);
    ASSERT_TRUE(manager->CreatePanelsFromState(true));
    const auto ids = CapturedIds();
    const std::vector<std::int32_t> expected{274, 275};
    // Searches all captured groups because the capture may hold others besides this one, such as
    // the required panels.
    EXPECT_NE(std::find(ids.begin(), ids.end(), expected), ids.end());
    EXPECT_EQ(manager->GetSavedContainerState()->records.size(), 0u) << "the rebuild empties the saved state";
}

TEST_F(RebuildTest, ARepeatedFirstIdIsPassedOver)
{
    Add({274}, {274}, 274, 1);
    // The second record starts with 274, which the first has already placed, so the whole record
    // is skipped and 275 is lost with it.
    Add({274, 275}, {274, 275}, 274, 2);
    manager->CreatePanelsFromState(true);
    int groupsWith274 = 0;
    for (const auto& ids : CapturedIds())
        groupsWith274 += static_cast<int>(std::count(ids.begin(), ids.end(), 274));
    EXPECT_EQ(groupsWith274, 1);
    // Counting constructions shows that no second 274 was built and then thrown away.
    EXPECT_EQ(factory->constructed[274], 1);
    EXPECT_EQ(manager->GetPanel(275), nullptr) << "its record was passed over";
}

TEST_F(RebuildTest, UnplacedPanelsGoExceptTheRequiredOnes)
{
    manager->CreateRequiredPanels();
    ASSERT_NE(manager->ShowPanel(274, PanelManager::kShow), nullptr);
    for (ITabType type : {1025, 1026, 1027, 1028, 1029})
        manager->RegisterPanel(EmptyPanel::Make(type, u"tab"));
    // No record was saved, so nothing has a place. The required panels and the kinds 1025 to 1028
    // stay, while 274 and 1029 go.
    manager->CreatePanelsFromState(true);
    EXPECT_EQ(manager->GetPanel(274), nullptr);
    for (ITabType id : {266, 383, 492, 1025, 1026, 1027, 1028})
        EXPECT_NE(manager->FindFirstTabOfType(id), nullptr) << id;
    EXPECT_EQ(manager->FindFirstTabOfType(1029), nullptr) << "not a document tab kind";
}

TEST_F(RebuildTest, DeferredPanelsOfAGroupWaitAsPlaceholdersWithTheFactoryTitles)
{
    // Only the selected 275 is built at once; 274 and 276 get placeholder tabs.
    Add({274, 275, 276}, {274, 275, 276}, 275, 1);
    manager->CreatePanelsFromState(true);
    EXPECT_NE(manager->GetPanel(275), nullptr) << "the selected panel is built";
    EXPECT_EQ(manager->GetPanel(274), nullptr);
    PellowPanelPlaceholder* placeholder = PellowPanelPlaceholder::GetPanelPlaceholder(276);
    ASSERT_NE(placeholder, nullptr);
    std::u16string title;
    PELLOWWidgetGetLabel(placeholder->GetPalette(), 0, &title);
    EXPECT_EQ(title, u"Swatches");
    // Choosing the tab builds the panel in the placeholder's palette.
    PELLOWWidgetRef palette = placeholder->GetPalette();
    PELLOWUserSelectTab(palette);
    ASSERT_NE(manager->GetPanel(276), nullptr);
    EXPECT_EQ(manager->GetPanel(276)->GetHostWidget(), palette);
    EXPECT_TRUE(manager->IsPanelShown(276));
}

TEST_F(RebuildTest, AMinimisedGroupReturnsOpenWithItsPaletteMinimised)
{
    Add({274}, {274}, 274, 1).minimized = true;
    manager->CreatePanelsFromState(true);
    PanelRef panel = manager->GetPanel(274);
    ASSERT_NE(panel, nullptr);
    // Each flag starts at the opposite of the expected value, so a getter that wrote nothing would
    // fail the test.
    bool minimized = false, closed = true;
    PELLOWPaletteGetIsMinimized(panel->GetHostWidget(), &minimized);
    PELLOWWidgetGetIsClosed(panel->GetPellowTabGroup(), &closed);
    EXPECT_TRUE(minimized);
    EXPECT_FALSE(closed);
}

TEST_F(RebuildTest, GroupsOfOnePaneStayInOnePane)
{
    // 274 and 275 share container index 1 and differ in their place in the pane, so they become
    // two groups in one pane. 276 and 277 have different indexes and get separate panes, but the
    // stacked flag puts 277 into the dock of 276.
    Add({274}, {274}, 274, 1, kDockBarRight);
    Add({275}, {275}, 275, 1, kDockBarRight).indexInPane = 1;
    Add({276}, {276}, 276, 2);
    Add({277}, {277}, 277, 3).stacked = true;
    manager->CreatePanelsFromState(true);
    PanelRef a = manager->GetPanel(274), b = manager->GetPanel(275), c = manager->GetPanel(276),
             d = manager->GetPanel(277);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(a->GetPellowTabPane(), b->GetPellowTabPane());
    EXPECT_NE(a->GetPellowTabGroup(), b->GetPellowTabGroup());
    EXPECT_FALSE(a->IsFloating());
    EXPECT_NE(c->GetPellowTabPane(), d->GetPellowTabPane());
    EXPECT_EQ(c->GetPellowDock(), d->GetPellowDock()) << "a stacked frame shares the floating dock";
}

TEST_F(RebuildTest, ADockedRecordWhoseDockTakesNoPaneComesBackFloatingAsPlaceholders)
{
    PELLOWWidgetRef left = manager->GetOrCreatePellowDock(kPellowAnchorLeft);
    // Once the dock takes only toolbars, the docked record cannot get a tab pane there and has to
    // go elsewhere.
    PELLOWDockChangeContentKinds(left, kPellowContentToolbars);
    Add({274, 275}, {274, 275}, 274, 1, kDockBarLeft);
    manager->CreatePanelsFromState(true);
    PellowPanelPlaceholder* placeholder = PellowPanelPlaceholder::GetPanelPlaceholder(275);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(manager->GetPanel(275), nullptr);
    PELLOWWidgetRef dock = placeholder->GetPalette();
    // Climbs from the palette through its parents to the dock. It also ends on a null parent.
    while (dock && !PELLOWIsDock(dock))
        PELLOWWidgetGetParent(dock, &dock);
    std::int32_t anchor = -1;
    PELLOWDockGetAnchor(dock, &anchor);
    EXPECT_EQ(anchor, kPellowAnchorFloating);
    // Starts at -1, so the zeros below must have been written by the call.
    PELLOWPoint origin{-1, -1};
    PELLOWDockGetPreferredOrigin(dock, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
}

TEST_F(RebuildTest, CaptureRebuildCaptureGivesAnEqualState)
{
    // The records cover two docked groups in one pane, a group whose second panel 379 is not
    // visible, and a hidden group.
    Add({274, 275}, {274, 275}, 275, 1, kDockBarLeft);
    Add({276}, {276}, 276, 1, kDockBarLeft).indexInPane = 1;
    Add({277, 379}, {277}, 277, 2);
    Add({267}, {267}, 267, 3).visible = false;
    manager->CreatePanelsFromState(true);
    std::unique_ptr<ContainerState> first = manager->CreateStateFromPanels();
    // Captures a second time because SetSavedContainerState takes ownership, and the first capture
    // is needed for the comparison.
    manager->SetSavedContainerState(manager->CreateStateFromPanels());
    manager->CreatePanelsFromState(true);
    std::unique_ptr<ContainerState> second = manager->CreateStateFromPanels();
    ASSERT_EQ(first->records.size(), second->records.size());
    ASSERT_EQ(first->records.size(), 6u) << "the four groups and the hidden required panels";
    for (std::size_t i = 0; i < first->records.size(); ++i) {
        SCOPED_TRACE(i);
        const ContainerStateInfo& a = *first->records[i];
        const ContainerStateInfo& b = *second->records[i];
        EXPECT_EQ(a.panelIds, b.panelIds);
        EXPECT_EQ(a.visibleIds, b.visibleIds);
        EXPECT_EQ(a.selectedId, b.selectedId);
        EXPECT_EQ(a.dockBarId, b.dockBarId);
        EXPECT_EQ(a.floating, b.floating);
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.minimized, b.minimized);
        EXPECT_EQ(a.indexInPane, b.indexInPane);
        EXPECT_EQ(a.stacked, b.stacked);
        EXPECT_EQ(a.rect, b.rect);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        if (i > 0) {
            // The index numbers themselves may change between captures. What must hold is whether
            // neighbouring records share a container: 1, 1, 2 matches 4, 4, 7.
            EXPECT_EQ(a.containerIndex == first->records[i - 1]->containerIndex,
                      b.containerIndex == second->records[i - 1]->containerIndex);
        }
    }
    // Two captures could agree even if the docked groups had come back floating both times, so
    // this makes sure that one is still on the left.
    EXPECT_TRUE(std::any_of(first->records.begin(), first->records.end(),
                            [](const auto& record) { return record->dockBarId == kDockBarLeft; }));
}

} // namespace
} // namespace pellowhost::testing
