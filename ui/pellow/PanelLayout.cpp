// Capturing the live arrangement of docks, panes, groups, palettes and
// toolbars into a container state, and rebuilding panels from one.
#include "ui/pellow/PanelManager.h"

#include <algorithm>

#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowPanelPlaceholder.h"
#include "ui/pellow/WidgetQueries_p.h"

namespace pellowhost {

using namespace detail;

namespace {



FloatRect Bounds(PELLOWWidgetRef widget)
{
    PELLOWRect r;
    PELLOWWidgetGetBounds(widget, &r);
    return {r.x, r.y, r.width, r.height};
}

// A null dock counts as floating, which lets FillSelected treat a palette outside any dock like
// one in a floating dock.
std::int32_t Anchor(PELLOWWidgetRef dock)
{
    std::int32_t anchor = kPellowAnchorFloating;
    if (dock)
        PELLOWDockGetAnchor(dock, &anchor);
    return anchor;
}



// Takes the record's size, minimised flag and place from the selected palette, since a group has
// one record but may hold several palettes. A non-zero dock bar id marks the record as docked;
// zero means floating, and then the rect is the dock's frame, or stays as it was when the panel
// has no dock.
void FillSelected(ContainerStateInfo& record, std::int32_t id, PELLOWWidgetRef palette, PellowPanel& panel)
{
    record.selectedId = id;
    PELLOWPaletteGetIsMinimized(palette, &record.minimized);
    PELLOWSize size, unconstrained;
    PELLOWPaletteGetSize(palette, &size);
    PELLOWPaletteGetUnconstrainedPreferredSize(palette, &unconstrained);
    record.width = size.width;
    record.height = size.height;
    // The casts drop the fraction, so 212.7 is stored as 212 and 0.8 as 0. The rebuild reads a
    // zero in either dimension as no unconstrained size and falls back to width and height.
    record.unconstrainedWidth = static_cast<std::int32_t>(unconstrained.width);
    record.unconstrainedHeight = static_cast<std::int32_t>(unconstrained.height);
    PELLOWWidgetRef dock = panel.GetPellowDock();
    const std::int32_t dockBar = DockBarIdForAnchor(Anchor(dock));
    if (dockBar) {
        record.dockBarId = dockBar;
        record.floating = false;
        // The frame's place, so that a panel closed while docked comes back
        // floating where it stood rather than at (-1, -1).
        if (PELLOWWidgetRef pane = panel.GetPellowTabPane())
            record.rect = Bounds(pane);
    } else {
        record.floating = true;
        record.dockBarId = 0;
        if (dock)
            record.rect = Bounds(dock);
    }
}

// With no state, hands the record back; otherwise keeps it in the state, points
// `added` at it and hands back nothing.
std::unique_ptr<ContainerStateInfo> KeepIn(ContainerState* state, std::unique_ptr<ContainerStateInfo> record,
                                           ContainerStateInfo** added)
{
    if (!state)
        return record;
    // The address is taken before the move. It stays valid while the vector grows, because the
    // vector holds pointers, but not once the record is removed from the state.
    ContainerStateInfo* raw = record.get();
    state->records.push_back(std::move(record));
    if (added)
        *added = raw;
    return nullptr;
}

} // namespace

// The temporary pane is recognised by its dock's preferred origin, not by a stored handle: the
// first floating dock at exactly kTmpPaneOrigin whose first child is a tab pane. Giving that dock
// another origin would make the next call with create build a second one. The result is null
// without a workspace target, when creation fails, or when nothing is found and create is false.
PELLOWWidgetRef PanelManager::GetTmpPane(bool create)
{
    PELLOWWidgetRef target = nullptr;
    if (PELLOWGetWorkspaceTarget(&target) != kPellowOK)
        return nullptr;
    for (PELLOWWidgetRef dock : Children(target)) {
        if (!PELLOWIsDock(dock) || Anchor(dock) != kPellowAnchorFloating)
            continue;
        PELLOWPoint origin;
        PELLOWDockGetPreferredOrigin(dock, &origin);
        if (origin.x != kTmpPaneOrigin.x || origin.y != kTmpPaneOrigin.y)
            continue;
        const std::vector<PELLOWWidgetRef> panes = Children(dock);
        if (!panes.empty() && PELLOWIsTabPane(panes.front()))
            return panes.front();
    }
    if (!create)
        return nullptr;
    PELLOWWidgetRef dock = nullptr, pane = nullptr;
    if (PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock) != kPellowOK ||
        PELLOWTabPaneCreate(dock, nullptr, kPellowPaneExpanded, &pane) != kPellowOK)
        return nullptr;
    PELLOWDockChangePreferredOrigin(dock, kTmpPaneOrigin);
    return pane;
}

// Builds one record from the palettes of a group, in child order. Live panels write their state
// through DoSaveStateData, while placeholders pass on the id, sizes and state they hold, so a
// panel that was never built is still captured. Null comes back when the widget is no tab group,
// when no id was kept, and also when the record went into the saved state; only in that last case
// is added set.
std::unique_ptr<ContainerStateInfo> PanelManager::CreateTabGroupContainerStateInfo(PELLOWWidgetRef group,
                                                                                   bool addToState, bool saveAll,
                                                                                   ContainerStateInfo** added)
{
    if (added)
        *added = nullptr;
    if (!PELLOWIsTabGroup(group))
        return nullptr;
    auto record = std::make_unique<ContainerStateInfo>();
    record->visible = !IsClosed(group);
    PELLOWWidgetRef selected = nullptr;
    PELLOWTabGroupGetSelectedItem(group, &selected);
    for (PELLOWWidgetRef palette : Children(group)) {
        if (PanelRef panel = GetPanelFromPellowPalette(palette)) {
            // Without saveAll, a panel that does not save its state when obliterated is left out
            // altogether: its id does not enter panelIds either. CreateStateFromPanels passes true
            // and so captures such panels too.
            if (!saveAll && !panel->SaveStateWhenObliterated())
                continue;
            const std::int32_t id = panel->GetID();
            record->panelIds.push_back(id);
            if (!IsClosed(palette))
                record->visibleIds.push_back(id);
            if (palette == selected)
                FillSelected(*record, id, palette, *panel);
            auto state = std::make_unique<PanelSpecificStateInfo>(id);
            panel->DoSaveStateData(state->GetPropList());
            record->stateRecords.push_back(std::move(state));
        } else if (PellowPanelPlaceholder* placeholder = PellowPanelPlaceholder::GetPanelPlaceholder(palette)) {
            const std::int32_t id = placeholder->GetPanelID();
            record->panelIds.push_back(id);
            if (placeholder->IsVisible())
                record->visibleIds.push_back(id);
            if (palette == selected) {
                record->selectedId = id;
                PELLOWPaletteGetIsMinimized(palette, &record->minimized);
                record->width = placeholder->GetSize().width;
                record->height = placeholder->GetSize().height;
                record->unconstrainedWidth = static_cast<std::int32_t>(placeholder->GetUnconstrainedSize().width);
                record->unconstrainedHeight = static_cast<std::int32_t>(placeholder->GetUnconstrainedSize().height);
            }
            // The state is copied, so the placeholder keeps its own and can be captured again
            // later.
            if (placeholder->GetSavedState())
                record->stateRecords.push_back(std::make_unique<PanelSpecificStateInfo>(*placeholder->GetSavedState()));
        }
    }
    // A group counts as visible only if one of its palettes does: an open group with panelIds
    // {268, 275} and both palettes closed is recorded as hidden.
    if (record->visibleIds.empty())
        record->visible = false;
    if (record->panelIds.empty())
        return nullptr;
    return KeepIn(addToState ? &GetOrMakeSavedContainerState() : nullptr, std::move(record), added);
}

// The form for a single palette, which is taken as the selected one without a test. Null means
// either that the panel does not save when obliterated or that the record was kept in the saved
// state; added tells the two apart.
std::unique_ptr<ContainerStateInfo> PanelManager::CreatePanelContainerStateInfo(PELLOWWidgetRef palette,
                                                                                bool addToState,
                                                                                ContainerStateInfo** added)
{
    if (added)
        *added = nullptr;
    auto record = std::make_unique<ContainerStateInfo>();
    if (PanelRef panel = GetPanelFromPellowPalette(palette)) {
        if (!panel->SaveStateWhenObliterated())
            return nullptr;
        const std::int32_t id = panel->GetID();
        record->visible = !IsClosed(palette);
        record->panelIds.push_back(id);
        if (!IsClosed(palette))
            record->visibleIds.push_back(id);
        FillSelected(*record, id, palette, *panel);
        auto state = std::make_unique<PanelSpecificStateInfo>(id);
        panel->DoSaveStateData(state->GetPropList());
        record->stateRecords.push_back(std::move(state));
    }
    return KeepIn(addToState ? &GetOrMakeSavedContainerState() : nullptr, std::move(record), added);
}

namespace {

// The root's docks in child order, except that the floating ones among
// them come from the back to the front: the rebuild shows each frame in
// front of those before it, so the next start stacks the floating panes
// as they were left.
std::vector<PELLOWWidgetRef> DocksFrontOrdered(PELLOWWidgetRef root)
{
    std::vector<PELLOWWidgetRef> docks = Children(root);
    std::vector<std::size_t> places;
    std::vector<std::pair<std::uint32_t, PELLOWWidgetRef>> floating;
    for (std::size_t i = 0; i < docks.size(); ++i) {
        std::int32_t anchor = -1;
        std::uint32_t order = 0;
        if (!PELLOWIsDock(docks[i]) || PELLOWDockGetAnchor(docks[i], &anchor) != kPellowOK ||
            anchor != kPellowAnchorFloating || PELLOWDockGetFrontOrder(docks[i], &order) != kPellowOK)
            continue;
        places.push_back(i);
        floating.emplace_back(order, docks[i]);
    }
    std::stable_sort(floating.begin(), floating.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Sorted floating docks go back only into the places that floating docks held, so edge docks
    // keep their position. With children {A order 5, left dock, B order 2}, places is {0, 2} and
    // the result is {B, left dock, A}.
    for (std::size_t k = 0; k < places.size(); ++k)
        docks[places[k]] = floating[k].second;
    return docks;
}

} // namespace

// Walks the docks of the workspace target and then those of the application target, making a
// record for each tab group with ids and for toolbars. The caller owns the new state; the saved
// state is not touched, and the temporary pane is only looked up, never created, so that capturing
// leaves the arrangement alone.
std::unique_ptr<ContainerState> PanelManager::CreateStateFromPanels()
{
    auto state = std::make_unique<ContainerState>();
    PELLOWWidgetRef tmpPane = GetTmpPane(false);
    PELLOWWidgetRef target = nullptr;
    PELLOWGetWorkspaceTarget(&target);
    const PELLOWWidgetRef roots[] = {target, GetAppTarget()};
    std::int32_t counter = 0;
    auto toolbarRecord = [&](PELLOWWidgetRef toolbar, std::int32_t anchor) {
        PanelRef panel = GetPanelFromPellowPalette(toolbar);
        auto record = std::make_unique<ContainerStateInfo>();
        record->visible = !IsClosed(toolbar);
        if (panel) {
            const std::int32_t id = panel->GetID();
            // The sync panel gets no record; the rebuild in turn spares it when it removes the
            // panels a layout does not mention.
            if (id == kSyncPanel)
                return;
            record->panelIds.push_back(id);
            if (!IsClosed(toolbar))
                record->visibleIds.push_back(id);
            record->selectedId = id;
        }
        record->rect = Bounds(toolbar);
        record->width = record->rect.width;
        record->height = record->rect.height;
        record->containerIndex = counter;
        record->indexInPane = 0;
        const std::int32_t dockBar = DockBarIdForAnchor(anchor);
        record->dockBarId = dockBar;
        record->floating = dockBar == 0;
        state->records.push_back(std::move(record));
    };
    for (PELLOWWidgetRef root : roots) {
        if (!root)
            continue;
        for (PELLOWWidgetRef dock : DocksFrontOrdered(root)) {
            // Windows of documents (a Test Movie window) are no panels.
            PellowWidgetKind dockKind = PellowWidgetKind::Dock;
            if (!PELLOWIsDock(dock) || (PELLOWWidgetGetKind(dock, &dockKind) == kPellowOK &&
                                        dockKind == PellowWidgetKind::DocumentDock))
                continue;
            const std::int32_t anchor = Anchor(dock);
            const std::vector<PELLOWWidgetRef> children = Children(dock);
            for (std::size_t c = 0; c < children.size(); ++c) {
                PELLOWWidgetRef child = children[c];
                // The counter numbers dock children across both roots and also moves on for the
                // skipped temporary pane. Groups of one pane share its value: a pane that is child
                // 4 with three groups gives containerIndex 4 and indexInPane 0, 1 and 2. The
                // rebuild uses equal, consecutive containerIndex values to put groups back into
                // one pane, so gaps do no harm but a reused number would merge panes.
                ++counter;
                if (child == tmpPane)
                    continue;
                if (PELLOWIsTabPane(child)) {
                    const std::vector<PELLOWWidgetRef> groups = Children(child);
                    std::int32_t mode = kPellowPaneExpanded;
                    float iconic = 0;
                    PELLOWTabPaneGetMode(child, &mode);
                    PELLOWTabPaneGetPreferredIconicLength(child, &iconic);
                    for (std::size_t j = 0; j < groups.size(); ++j) {
                        std::unique_ptr<ContainerStateInfo> record =
                            CreateTabGroupContainerStateInfo(groups[j], false, true);
                        if (!record)
                            continue;
                        record->containerIndex = counter;
                        record->indexInPane = static_cast<std::int32_t>(j);
                        record->floating = false;
                        record->dockBarId = DockBarIdForAnchor(anchor);
                        // FillSelected has already set a place for groups with a selected panel;
                        // this sets it again for every group, including those with a placeholder
                        // selected. Floating groups take the frame of the dock, docked ones that
                        // of their pane.
                        if (record->dockBarId == 0) {
                            record->floating = true;
                            // From the second child of a floating dock on, the pane is marked as
                            // stacked, which tells the rebuild to reuse the dock of the record
                            // before it instead of making another.
                            record->stacked = c > 0;
                            if (IsClosed(dock))
                                record->visible = false;
                            record->rect = Bounds(dock);
                        } else {
                            record->rect = Bounds(child);
                        }
                        record->collapsedToIcons = mode == kPellowPaneIconic ? 1 : 0;
                        record->iconicLength = static_cast<std::int32_t>(iconic);
                        state->records.push_back(std::move(record));
                    }
                } else if (PELLOWIsToolbar(child)) {
                    toolbarRecord(child, anchor);
                } else if (PELLOWIsToolbar(dock)) {
                    toolbarRecord(dock, anchor);
                }
            }
        }
    }
    return state;
}

// Builds the front panel of each visible record ahead of time, inside one group of the temporary
// pane. CreatePanelsFromState then finds these panels alive with a host widget and only has to
// move their palettes into the final groups. Records that are hidden or of kind 1 are passed over,
// as are ids that already have a panel.
void PanelManager::CreateVisiblePanelsInState()
{
    PELLOWWidgetRef pane = GetTmpPane(true);
    if (!pane)
        return;
    std::vector<PELLOWWidgetRef> groups = Children(pane);
    PELLOWWidgetRef group = groups.empty() ? nullptr : groups.front();
    if (!group && PELLOWTabGroupCreate(pane, 0, &group) != kPellowOK)
        return;
    if (!m_savedState)
        return;
    // The loop walks a list of pointers, so records appended to the saved state meanwhile neither
    // upset the iteration nor get visited. Removing a record during the loop would leave a
    // dangling pointer.
    std::vector<ContainerStateInfo*> records;
    for (const auto& record : m_savedState->records)
        records.push_back(record.get());
    for (ContainerStateInfo* record : records) {
        if (!record || !record->visible || record->kind == 1)
            continue;
        // The panel to build is the selected one, else the first visible id, else the first id at
        // all. With selectedId -1, visibleIds {275} and panelIds {268, 275} it is 275.
        std::int32_t id = record->selectedId;
        if (id == -1)
            id = !record->visibleIds.empty() ? record->visibleIds.front() : -1;
        if (id == -1)
            id = !record->panelIds.empty() ? record->panelIds.front() : -1;
        if (id == -1 || id == kNeverRebuiltID || GetPanel(id))
            continue;
        PanelRef panel = m_factory->ConstructPanel(id);
        if (!panel)
            continue;
        RegisterPanel(panel);
        PELLOWSize size{record->width, record->height};
        if (record->minimized)
            size.width = record->rect.width;
        const PELLOWSize preferred = record->unconstrainedWidth && record->unconstrainedHeight
                                         ? PELLOWSize{static_cast<float>(record->unconstrainedWidth),
                                                      static_cast<float>(record->unconstrainedHeight)}
                                         : PELLOWSize{record->width, record->height};
        // Checked anew for each record, because the group may have gone while earlier panels were
        // being created; the temporary pane is then looked up or made again.
        if (!PELLOWIsTabGroup(group)) {
            groups = Children(GetTmpPane(true));
            group = groups.empty() ? nullptr : groups.front();
            if (!group && PELLOWTabGroupCreate(GetTmpPane(true), 0, &group) != kPellowOK)
                return;
        }
        panel->CreateYourself(group, size, preferred, true);
        // Saved state is loaded only after the panel has been created and finished, the same order
        // as in the main rebuild loop.
        panel->FinishCreate();
        if (auto state = record->TakeStateRecord(id))
            panel->DoLoadStateData(state->GetPropList());
    }
}

// Rebuilds the whole arrangement from the saved state and uses that state up: its records are
// cleared at the end. Live panels are reused where a record names them, others are built now, and
// those that need not be shown yet get a placeholder palette holding their size and state. The
// result is true even if single records or panels were skipped.
bool PanelManager::CreatePanelsFromState(bool destroyUnplaced)
{
    // A rebuilt layout shows its panels.
    m_allPanelsHidden = false;
    if (PELLOWIsInitialized())
        PELLOWAdjustUIVisibility(1);
    PELLOWWidgetRef target = nullptr;
    PELLOWGetWorkspaceTarget(&target);
    // The workspace target stays closed while docks and groups are moved about and is opened again
    // as the last step.
    PELLOWWidgetChangeIsClosed(target, true);
    PellowPanelPlaceholder::DestroyAllPlaceholders();
    CreateRequiredPanels();
    ContainerState& state = GetOrMakeSavedContainerState();

    // 2. Ids the factory does not know leave both lists.
    for (const auto& record : state.records) {
        if (!record || record->panelIds.empty())
            continue;
        std::vector<std::int32_t> kept;
        for (std::int32_t id : record->panelIds) {
            if (m_factory->IsValidPanelID(id)) {
                kept.push_back(id);
                continue;
            }
            auto it = std::find(record->visibleIds.begin(), record->visibleIds.end(), id);
            if (it != record->visibleIds.end())
                record->visibleIds.erase(it);
        }
        record->panelIds = std::move(kept);
    }

    // 3. The edge docks.
    for (std::int32_t anchor : {kPellowAnchorLeft, kPellowAnchorRight, kPellowAnchorTop, kPellowAnchorBottom})
        GetOrCreatePellowDock(anchor);

    // 4. Groups of the top and bottom docks wait in the temporary pane.
    if (!m_panels.empty()) {
        if (PELLOWWidgetRef tmp = GetTmpPane(true)) {
            for (std::int32_t anchor : {kPellowAnchorTop, kPellowAnchorBottom}) {
                PELLOWWidgetRef dock = GetOrCreatePellowDock(anchor);
                for (PELLOWWidgetRef pane : Children(dock)) {
                    if (!PELLOWIsTabPane(pane))
                        continue;
                    // This is a copy of the child list, needed because moving a group changes the
                    // children of the pane it leaves.
                    std::vector<PELLOWWidgetRef> groups = Children(pane);
                    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
                        PELLOWWidgetMove(*it, tmp, -1);
                }
            }
        }
    }

    // 5.
    CreateVisiblePanelsInState();

    // 6.
    std::vector<PanelRef> unplaced = m_panels;

    // 7.
    const ContainerStateInfo* previous = nullptr;
    PELLOWWidgetRef previousPane = nullptr;
    PELLOWWidgetRef previousDock = nullptr;
    // Closing groups below records their places into the saved state: walk
    // the records as they were.
    std::vector<ContainerStateInfo*> records;
    for (const auto& record : state.records)
        records.push_back(record.get());
    for (ContainerStateInfo* record : records) {
        if (!record || record->panelIds.empty() || record->kind == 1)
            continue;
        const std::int32_t first = record->panelIds.front();
        PanelRef firstPanel = GetPanelFromList(unplaced, first, true);
        // A first panel that exists but is no longer in unplaced was placed by an earlier record.
        // If two records begin with 268, the second is skipped as a whole, so the panel keeps its
        // first place.
        if (!firstPanel && (GetPanel(first) || first == kNeverRebuiltID))
            continue;
        // Only a first panel that would be in front at once escapes deferral. If 275 has style bit
        // 8 and heads a visible record whose selectedId is 268, showNow is false and 275 gets a
        // placeholder.
        const bool showNow = first == record->selectedId && record->visible && record->IsPanelIDVisible(first);
        bool deferred = false;
        if (!firstPanel) {
            if ((m_factory->GetPanelStyle(first) & kFactoryStyleDeferred) && !showNow) {
                deferred = true;
            } else {
                firstPanel = m_factory->ConstructPanel(first);
                if (!firstPanel)
                    continue;
                RegisterPanel(firstPanel);
            }
        }
        // Style bit 1 marks a toolbar, which CreateToolbar places without pane or group; its size
        // comes from the rect, where the capture stored the toolbar's bounds.
        if (firstPanel && (firstPanel->GetPanelStyle() & 1)) {
            CreateToolbar(firstPanel, record->floating ? kDockBarFloating : record->dockBarId, {},
                          {record->rect.width, record->rect.height}, record->visible);
            previous = record;
            continue;
        }

        const std::int32_t paneMode = record->collapsedToIcons == 1 ? kPellowPaneIconic : kPellowPaneExpanded;
        bool moved = false;
        PELLOWWidgetRef pane = nullptr;
        PELLOWWidgetRef dock = nullptr;
        // The same containerIndex as the record before means the same pane. Its mode, iconic
        // length and origin were set by the first record of the pane and are not applied again.
        if (previous && previousPane && record->containerIndex == previous->containerIndex &&
            PELLOWIsTabPane(previousPane)) {
            pane = previousPane;
            dock = previousDock;
        } else {
            const std::int32_t anchor = record->floating ? kPellowAnchorFloating : AnchorForDockBarId(record->dockBarId);
            if (record->stacked && record->floating && previousDock && PELLOWIsDock(previousDock))
                dock = previousDock;
            else
                dock = GetOrCreatePellowDock(anchor);
            std::uint32_t kinds = 0;
            if (dock)
                PELLOWDockGetContentKinds(dock, &kinds);
            // A pane is made only in a dock that takes tab panes and has neither bit 4 nor bit 8
            // of its content kinds set (12 is 4 | 8).
            if (dock && (kinds & kPellowContentTabPanes) && !(kinds & 12u))
                PELLOWTabPaneCreate(dock, nullptr, paneMode, &pane);
            if (dock && (kinds & 12u) && deferred) {
                // Such a dock takes no pane; its first panel is built now.
                firstPanel = m_factory->ConstructPanel(first);
                if (firstPanel)
                    RegisterPanel(firstPanel);
                deferred = false;
            }
            // Without a pane a floating record is dropped, while a docked one is turned into a
            // floating frame at (0, 0) with a dock of its own. The moved flag then makes all its
            // panels placeholders further down. Changing record->floating here also matters below,
            // where it causes the new dock to get its origin and be opened.
            if (!pane) {
                if (record->floating)
                    continue;
                record->floating = true;
                record->dockBarId = 0;
                record->rect.x = 0;
                record->rect.y = 0;
                record->collapsedToIcons = 0;
                if (PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock) != kPellowOK ||
                    PELLOWTabPaneCreate(dock, nullptr, kPellowPaneExpanded, &pane) != kPellowOK)
                    continue;
                PELLOWWidgetShow(dock);
                moved = true;
            }
            PELLOWTabPaneChangePreferredIconicLength(pane, static_cast<float>(record->iconicLength));
            if (record->floating) {
                PELLOWDockChangePreferredOrigin(dock, {record->rect.x, record->rect.y});
                PELLOWWidgetChangeIsClosed(dock, false);
            }
        }
        PELLOWWidgetRef group = nullptr;
        if (PELLOWTabGroupCreate(pane, 0, &group) != kPellowOK)
            continue;
        // These three change together and only once the group exists, so a record that failed
        // earlier does not become the neighbour the next one is compared with.
        previous = record;
        previousPane = pane;
        previousDock = dock;

        PELLOWWidgetRef remembered = nullptr;
        const std::vector<std::int32_t> ids = record->panelIds;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::int32_t id = ids[i];
            const bool visibleId = record->IsPanelIDVisible(id);
            const PELLOWSize size{record->width, record->height};
            const PELLOWSize preferred = record->unconstrainedWidth && record->unconstrainedHeight
                                             ? PELLOWSize{static_cast<float>(record->unconstrainedWidth),
                                                          static_cast<float>(record->unconstrainedHeight)}
                                             : size;
            PanelRef panel;
            if (i == 0) {
                panel = firstPanel;
            } else {
                panel = GetPanelFromList(unplaced, id, true);
                // Later ids are built now only if they are visible in a visible record and either
                // selected or not deferred. With ids {268, 275, 276}, visibleIds {268, 275},
                // selectedId 268 and style bit 8 on 275, both 275 and 276 become placeholders,
                // provided neither has a live panel already.
                if (!panel && record->visible && visibleId && id != kNeverRebuiltID &&
                    (id == record->selectedId || !(m_factory->GetPanelStyle(id) & kFactoryStyleDeferred))) {
                    panel = m_factory->ConstructPanel(id);
                    if (!panel)
                        continue;
                    RegisterPanel(panel);
                }
            }
            std::u16string droppedName;
            // Panels of a moved record, and those with style bit 2, are replaced by a placeholder.
            // The name is read before the panel is destroyed, since the new palette still needs
            // it.
            if (panel && (moved || (panel->GetPanelStyle() & 2))) {
                droppedName = panel->GetName();
                if (panel->GetHostWidget())
                    panel->DestroyYourself();
                panel = nullptr;
            }
            PELLOWWidgetRef palette = nullptr;
            PellowPanelPlaceholder* placeholder = nullptr;
            if (!panel) {
                // The palette gets at least 1 in each direction, so 0 x 200 becomes 1 x 200, while
                // the placeholder is handed the recorded size unchanged.
                const PELLOWSize placeholderSize{size.width == 0 ? 1 : size.width, size.height == 0 ? 1 : size.height};
                palette = PellowPanel::CreatePellowPalette(id, droppedName, 1, group, kPaletteMinimum, placeholderSize,
                                                          preferred, kPaletteMaximum);
                if (!palette)
                    continue;
                placeholder = PellowPanelPlaceholder::Create(
                    id, palette, visibleId, {0, 0, size.width, size.height},
                    {0, 0, static_cast<float>(record->unconstrainedWidth), static_cast<float>(record->unconstrainedHeight)});
            } else if (panel->GetHostWidget()) {
                // The panel already has a palette, for instance from the temporary pane, so it is
                // moved rather than created. Its recorded sizes are clamped to the panel's own
                // limits, which may differ from those in force when the layout was saved.
                palette = panel->GetHostWidget();
                PELLOWWidgetMove(palette, group, -1);
                const PELLOWSize minimum = panel->GetMinSize();
                const PELLOWSize maximum = panel->GetMaxSize();
                PELLOWPaletteChangeSizes(palette, minimum, ClampSize(preferred, minimum, maximum),
                                         ClampSize(size, minimum, maximum), maximum);
            } else {
                const bool selected = record->visible && visibleId && id == record->selectedId;
                if (!panel->CreateYourself(group, size, preferred, selected))
                    continue;
                panel->FinishCreate();
                palette = panel->GetHostWidget();
            }
            // A live panel loads its state at once. A placeholder keeps it instead, and
            // CreateTabGroupContainerStateInfo copies it from there into the next record, so the
            // state outlasts sessions in which the panel is never built.
            if (auto stateRecord = record->TakeStateRecord(id)) {
                if (panel)
                    panel->DoLoadStateData(stateRecord->GetPropList());
                else if (placeholder)
                    placeholder->SetSavedState(std::move(stateRecord));
            }
            if (!palette)
                continue;
            PELLOWWidgetChangeIsClosed(palette, !visibleId);
            if (id == record->selectedId)
                remembered = palette;
        }
        // The selection waits until the loop has added every palette and set which of them are
        // closed.
        if (remembered && record->visible)
            PELLOWTabGroupChangeSelectedItem(group, remembered);
        // The group is opened before its palette is minimised; a hidden record is closed again
        // just below, so the minimised flag is applied to hidden groups as well.
        if (record->minimized && remembered) {
            PELLOWWidgetChangeIsClosed(group, false);
            PELLOWPaletteChangeIsMinimized(remembered, true);
        }
        if (!record->visible)
            PELLOWWidgetChangeIsClosed(group, true);
        else if (remembered && !record->minimized)
            PELLOWPaletteShow(remembered, 1);
    }

    // 8. Panels the layout does not mention go, except the required ones
    // and document tabs.
    std::vector<PanelRef> doomed;
    for (const PanelRef& panel : unplaced) {
        const ITabType type = panel->GetTabType();
        const ITabType id = panel->GetID();
        // The ids 266, 383 and 492 stay even when unmentioned, as do the tab types 1025 to 1028;
        // the tabs are tested by type and the panels by id.
        if (id == kTimelinePanel || id == kOutputPanel || id == kSyncPanel ||
            (type >= kStageViewTab && type <= kStartPageTab))
            continue;
        // Without destroyUnplaced, only panels that are obliterated on closing are destroyed; the
        // rest keep their palette, closed, and can be shown again.
        if (destroyUnplaced || panel->ObliterateWhenClosed())
            doomed.push_back(panel);
        else if (panel->GetHostWidget())
            PELLOWWidgetChangeIsClosed(panel->GetHostWidget(), true);
    }
    // Destruction runs in a loop of its own, and doomed holds a reference to each panel, so none
    // disappears in the middle of its own DestroyYourself. Every SuspendLayout needs its
    // ResumeLayout.
    for (const PanelRef& panel : doomed) {
        SuspendLayout();
        panel->DestroyYourself();
        ResumeLayout();
    }

    // 9.
    state.records.clear();
    // 10.
    PELLOWCloseDrawer();
    PELLOWWidgetChangeIsClosed(target, false);
    return true;
}

} // namespace pellowhost
