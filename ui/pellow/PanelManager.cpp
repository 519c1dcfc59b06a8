/*
 * Keeps the one registry of live panels and turns requests to create, show, hide and close them
 * into calls on the host's widget tree of docks, panes, groups and palettes. A request by id looks
 * in m_panels first, then tries a placeholder, then the factory, and takes size and position from
 * m_savedState, the caller or the factory's default. Traffic also runs the other way: a handler on
 * the workspace connects widgets as they are added, and their close events come back here to
 * notify or destroy the matching panels. The singleton slot ties both directions together, since
 * events are accepted only while it holds the manager they were registered for. Closing code
 * records a group's arrangement before it destroys panels, because the record is built from the
 * live widgets.
 */
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPlatformMenuHelper.h"

#include <algorithm>

#include "Utility/CStringZ.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowPanelPlaceholder.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/WorkspacePaths.h"
#include "ui/pellow/WidgetQueries_p.h"

namespace pellowhost {

using namespace detail;

namespace {

// Function-local static, so the slot is built on first use. PeekInstance and HostEventHandler read
// it without creating a manager.
std::unique_ptr<PanelManager>& InstanceSlot()
{
    static std::unique_ptr<PanelManager> instance;
    return instance;
}

struct ThemeText {
    const char* key;
    const char* text;
};
// Maps a theme string key to a localisable text, whose English wording follows the equals sign.
// The constructor pushes each pair to the host once.
const ThemeText kThemeTexts[] = {
    {"string:contextmenu.group.close", "$$$/IDS_PELLOW_STRING_CONTEXTMENU_CLOSETABGROUP=Close Tab Group"},
    {"string:contextmenu.group.minimize", "$$$/IDS_PELLOW_STRING_CONTEXTMENU_MINIMIZEGROUP=Minimize"},
    {"string:contextmenu.group.restore", "$$$/IDS_PELLOW_STRING_CONTEXTMENU_RESTOREGROUP=Expand Tab Group"},
    {"string:contextmenu.tabpane.close", "$$$/IDS_PELLOW_STRING_CONTEXTMENU_CLOSEPANE=Close"},
    {"string:contextmenu.palette.close", "$$$/IDS_PELLOW_STRING_CONTEXTMENU_CLOSEPALETTE=Close"},
    {"string:contextmenu.palette.minimize", "$$$/IDS_PELLOW_STRING_CONTEXTMENU_MINIMIZEPALETTE=Minimize"},
    {"string:contextmenu.palette.restore", "$$$/IDS_PELLOW_STRING_CONTEXTMENU_RESTOREPALETTE=Expand Panel"},
    {"string:contextmenu.tabpane.collapse", "$$$/IDS_PELLOW_STRING_CONTEXTMENU_COLLAPSETOICONS=Collapse to Icons"},
    {"string:contextmenu.tabpane.expand", "$$$/IDS_PELLOW_STRING_CONTEXTMENU_EXPANDPANE=Expand Panels"},
    {"string:contextmenu.drawers.keep-open",
     "$$$/IDS_PELLOW_STRING_CONTEXTMENU_PERSISTANTDRAWERS=Auto-Collapse Iconic Panels"},
    {"string:contextmenu.reveal-strip.autoshow", "$$$/IDS_PELLOW_STRING_CONTEXTMENU_REVEALSTRIP=Auto-Show Hidden Panels"},
    {"string:contextmenu.uioptions.show", "$$$/IDS_PELLOW_STRING_CONTEXTMENU_SHOWUIOPTIONS=Preferences..."},
    {"string:tooltip.tabpane.collapse", "$$$/IDS_PELLOW_STRING_TOOLTIP_COLLAPSETOICONS=Collapse to Icons"},
    {"string:tooltip.tabpane.expand", "$$$/IDS_PELLOW_STRING_TOOLTIP_EXPANDPANE=Expand Panels"},
    {"string:windowchrome.close.tooltip", "$$$/IDS_PELLOW_STRING_WINDOW_CHROME_CLOSE=Close"},
    {"string:windowchrome.minimize.tooltip", "$$$/IDS_PELLOW_STRING_WINDOW_CHROME_MINIMIZE=Minimize"},
    {"string:windowchrome.restore.tooltip", "$$$/IDS_PELLOW_STRING_WINDOW_CHROME_RESTORE=Restore"},
    {"string:windowchrome.maximize.tooltip", "$$$/IDS_PELLOW_STRING_WINDOW_CHROME_MAXIMIZE=Maximize"},
};

// Codes watched on the workspace itself. HandleHostEvent answers them by installing the second
// list, kAddedWidgetCodes, on the widget that was added.
constexpr PELLOWFourCC kWorkspaceCodes[] = {PellowFourCC("dck+"), PellowFourCC("tgc+"), PellowFourCC("tbg+")};
constexpr PELLOWFourCC kAddedWidgetCodes[] = {PellowFourCC("dlet"), PellowFourCC("wevc"), PellowFourCC("wedi"),
                                              PellowFourCC("ddcl"), PellowFourCC("plt-"), PellowFourCC("pldc")};





} // namespace

PanelManager& PanelManager::Instance()
{
    auto& slot = InstanceSlot();
    // The slot is filled after the constructor returns. If the constructor throws, it stays empty
    // and the next call tries again; an event arriving during construction finds no manager and is
    // reported as not handled.
    if (!slot)
        slot.reset(new PanelManager());
    return *slot;
}

PanelManager* PanelManager::PeekInstance()
{
    return InstanceSlot().get();
}

void PanelManager::DestroyInstance()
{
    // The arrangement goes into the current workspace while the manager
    // is still whole (its palettes and placeholders all in place).
    if (PanelManager* manager = InstanceSlot().get())
        manager->SaveCurrentPanelSetAtEnd();
    // unique_ptr::reset empties the slot before it runs the destructor, so HostEventHandler
    // already turns away events raised by the teardown.
    InstanceSlot().reset();
}

PanelManager::PanelManager() : m_factory(std::make_unique<PanelFactory>())
{
    for (const ThemeText& text : kThemeTexts) {
        CStringZ localised;
        localised.LoadString(text.text);
        PELLOWThemeChangeString(text.key, localised.Str());
    }
    PELLOWWidgetRef target = nullptr;
    // A manager without workspace events would never learn of added or closed widgets, so each
    // failure here throws instead of leaving a half-connected instance.
    if (PELLOWGetWorkspaceTarget(&target) != kPellowOK || !target ||
        PELLOWWidgetGetHostEventTarget(target, &m_workspaceTarget) != kPellowOK || !m_workspaceTarget)
        ThrowPanelHostError("the workspace has no host event target");
    if (PELLOWHostEventInstallHandler(m_workspaceTarget, this, &HostEventHandler,
                                      static_cast<std::int32_t>(std::size(kWorkspaceCodes)), kWorkspaceCodes) != kPellowOK)
        ThrowPanelHostError("the panel manager's handler could not be installed");
}

PanelManager::~PanelManager()
{
    // Set first because the steps below can close widgets, and PellowWidgetClosed returns at once
    // while this flag is on.
    m_destroying = true;
    PellowPanelPlaceholder::DestroyAllPlaceholders();
    m_savedState.reset();
    PELLOWWidgetRef target = nullptr;
    // The handler is removed only while the host library is still initialised and still has a
    // workspace target; otherwise m_workspaceTarget may no longer be usable.
    if (PELLOWIsInitialized() && PELLOWGetWorkspaceTarget(&target) == kPellowOK)
        PELLOWHostEventRemoveHandler(m_workspaceTarget, this, &HostEventHandler);
    std::vector<PanelRef> panels;
    // The panels move to a local vector before they are released. Anything a panel's destruction
    // looks up or removes in m_panels then meets an empty list, not a vector in the middle of
    // clearing. The factory goes last, after the panels it made.
    panels.swap(m_panels);
    panels.clear();
    m_factory.reset();
}

void PanelManager::SetFactory(std::unique_ptr<PanelFactory> factory)
{
    // Null is ignored, which keeps m_factory non-null until the destructor; callers here use it
    // unchecked.
    if (factory)
        m_factory = std::move(factory);
}

// ---- registry

PanelRef PanelManager::GetPanel(ITabType id) const
{
    for (const PanelRef& panel : m_panels)
        if (panel->GetID() == id)
            return panel;
    return nullptr;
}

PanelRef PanelManager::GetPanelFromList(std::vector<PanelRef>& list, ITabType id, bool remove)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->GetID() == id) {
            // Copied before the erase, which invalidates the iterator and may drop the list's
            // reference. The caller gets a live panel whether or not it was removed.
            PanelRef panel = *it;
            if (remove)
                list.erase(it);
            return panel;
        }
    return nullptr;
}

PanelRef PanelManager::GetPanelFromPellowPalette(PELLOWWidgetRef widget) const
{
    // Panels that are not yet created have a null host widget, so a null argument would otherwise
    // match the first of them.
    if (!widget)
        return nullptr;
    for (const PanelRef& panel : m_panels)
        if (panel->GetHostWidget() == widget)
            return panel;
    return nullptr;
}

void PanelManager::RegisterPanel(const PanelRef& panel)
{
    // Null and already listed panels are ignored, so creation paths may register the same panel
    // twice without producing duplicates.
    if (panel && std::find(m_panels.begin(), m_panels.end(), panel) == m_panels.end())
        m_panels.push_back(panel);
}

bool PanelManager::RemovePanelFromList(PellowPanel* panel)
{
    // Compares raw pointers, so a panel can be removed when the caller holds no shared reference
    // to it. Erasing may release the last reference, after which the pointer must not be used.
    auto it = std::find_if(m_panels.begin(), m_panels.end(), [&](const PanelRef& p) { return p.get() == panel; });
    if (it == m_panels.end())
        return false;
    m_panels.erase(it);
    return true;
}

PanelRef PanelManager::ConstructTabPanel(ITabType type, PELLOWWidgetRef view)
{
    PanelRef panel = m_factory->ConstructTabPanel(type, view);
    RegisterPanel(panel);
    return panel;
}

PanelRef PanelManager::FindFirstTabOfType(ITabType type) const
{
    // Below kFirstTabType the type doubles as the panel's id, so there is one panel to find. From
    // kFirstTabType up, several tabs can share a type and the first registered wins.
    if (type < kFirstTabType)
        return GetPanel(type);
    for (const PanelRef& panel : m_panels)
        if (panel->GetTabType() == type)
            return panel;
    return nullptr;
}

void PanelManager::FindAllTabsOfType(ITabType type, std::vector<PanelRef>& out) const
{
    for (const PanelRef& panel : m_panels)
        if (panel->GetTabType() == type)
            out.push_back(panel);
}

void PanelManager::FindAllTabsOfTypes(const std::vector<ITabType>& types, std::vector<PanelRef>& out) const
{
    for (const PanelRef& panel : m_panels)
        if (std::find(types.begin(), types.end(), panel->GetTabType()) != types.end())
            out.push_back(panel);
}

PanelRef PanelManager::GetLastTouchedTabPanel(ITabType type) const
{
    PanelRef best;
    std::uint32_t stamp = 0;
    // Strictly greater, starting from 0: a tab whose stamp is still 0 is not returned, and on
    // equal stamps the earlier registered tab stays. Stamps 4, 9, 9 give the second tab.
    for (const PanelRef& panel : m_panels)
        if (panel->GetTabType() == type && panel->GetLastTouched() > stamp) {
            best = panel;
            stamp = panel->GetLastTouched();
        }
    return best;
}

bool PanelManager::IsAnyPanelShownOfType(ITabType type) const
{
    for (const PanelRef& panel : m_panels)
        if (panel->GetTabType() == type && IsPanelShown(panel))
            return true;
    return false;
}

PELLOWWidgetRef PanelManager::GetAppTarget() const
{
    // The workspace's own container takes precedence; the host is asked only when there is no
    // workspace or it has no container. Null means there is nowhere to put panels yet.
    if (PellowWorkspace* workspace = PellowWorkspace::Get())
        if (workspace->GetApplicationContainer())
            return workspace->GetApplicationContainer();
    PELLOWWidgetRef container = nullptr;
    return PELLOWGetApplicationContainer(&container) == kPellowOK ? container : nullptr;
}

// ---- creation

void PanelManager::CreateRequiredPanels()
{
    for (ITabType id : kRequiredPanels)
        if (!GetPanel(id))
            GetOrCreatePanel(id, kCreate);
}

PanelRef PanelManager::GetOrCreatePanel(ITabType id, CreateType create, float x, float y, float width, float height)
{
    // Without an application container even an existing panel is not returned, so callers must be
    // ready for null at startup and shutdown.
    if (!GetAppTarget())
        return nullptr;
    if (PanelRef panel = GetPanel(id))
        return panel;
    return create == kCreate ? CreatePanel(id, x, y, width, height) : nullptr;
}

PanelRef PanelManager::CreatePanel(ITabType id, float x, float y, float width, float height)
{
    if (!GetAppTarget())
        return nullptr;
    // While a workspace loads, a panel with a saved record is built in the temporary pane. The
    // record is read with GetInfo and stays in m_savedState, unlike the TakeInfo path further
    // down, which takes ownership.
    if (m_loading && m_savedState && m_savedState->GetInfo(id)) {
        ContainerStateInfo* record = m_savedState->GetInfo(id);
        PanelRef panel = m_factory->ConstructPanel(id);
        if (!panel)
            return nullptr;
        RegisterPanel(panel);
        PELLOWWidgetRef pane = GetTmpPane(true);
        // The pane's first group is reused if there is one, so panels loaded one after another
        // gather in the same group.
        std::vector<PELLOWWidgetRef> groups = Children(pane);
        PELLOWWidgetRef group = groups.empty() ? nullptr : groups.front();
        if (!group && (!pane || PELLOWTabGroupCreate(pane, 0, &group) != kPellowOK))
            return panel;
        const PELLOWSize size{record->width, record->height};
        // The unconstrained size counts only when both parts are non-zero. A record of 240 by 300
        // with unconstrained 260 by 0 therefore prefers 240 by 300.
        const PELLOWSize preferred = record->unconstrainedWidth && record->unconstrainedHeight
                                         ? PELLOWSize{static_cast<float>(record->unconstrainedWidth),
                                                      static_cast<float>(record->unconstrainedHeight)}
                                         : size;
        panel->CreateYourself(group, size, preferred, true);
        panel->FinishCreate();
        // Saved state is applied after FinishCreate, when the panel's contents exist to receive
        // it. The state record is taken out of the container record, so it is applied once.
        if (auto state = record->TakeStateRecord(panel->GetID()))
            panel->DoLoadStateData(state->GetPropList());
        return panel;
    }
    PanelRef panel =
        PellowPanelPlaceholder::CreatePanelFromPlaceholder(PellowPanelPlaceholder::GetPanelPlaceholder(id), nullptr);
    if (!panel)
        panel = m_factory->ConstructPanel(id);
    if (!panel)
        return nullptr;
    RegisterPanel(panel);
    // An odd style value marks a toolbar. It gets no dock, pane and group of its own: the default
    // record's dockBarId chooses the edge, and without a record it floats.
    if (panel->GetPanelStyle() & 1) {
        std::unique_ptr<ContainerStateInfo> record = m_factory->GetDefaultState(panel->GetID(), panel.get());
        return CreateToolbar(panel, record ? record->dockBarId : kDockBarFloating, {}, {0, 0}, true) ? panel : nullptr;
    }
    if (panel->IsCreated() && panel->GetHostWidget())
        return panel;  // built from its placeholder, already in place
    std::unique_ptr<ContainerStateInfo> record;
    if (m_savedState)
        record = m_savedState->TakeInfo(panel->GetID());
    PELLOWWidgetRef dock = nullptr, pane = nullptr, group = nullptr;
    // A tabbed panel needs the full chain of floating dock, pane and group before CreateYourself
    // can place its palette in the group.
    if (PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock) != kPellowOK ||
        PELLOWTabPaneCreate(dock, nullptr, kPellowPaneExpanded, &pane) != kPellowOK ||
        PELLOWTabGroupCreate(pane, 0, &group) != kPellowOK)
        return nullptr;
    bool isNew = false;
    if (!record) {
        // A size of -1 means the caller gave none, so the factory's default is used. Otherwise x
        // and y are offsets from the screen origin, with -1 read as 0: on a screen starting at
        // 100, x 20 gives 120 and x -1 gives 100.
        if (width != -1 && height != -1) {
            record = std::make_unique<ContainerStateInfo>();
            record->width = width;
            record->height = height;
            record->floating = true;
            const FloatRect screen = GetScreenRect(1);
            record->rect = {screen.x + (x == -1 ? 0 : x), screen.y + (y == -1 ? 0 : y), width, height};
            // emplace_back returns the new element, so the panel becomes both the sole member and
            // the selected one. The record is marked not visible, which leaves showing to the
            // caller; ShowPellowPanel does so right after creation.
            record->selectedId = record->panelIds.emplace_back(panel->GetID());
            record->visible = false;
        } else {
            record = m_factory->GetDefaultState(panel->GetID(), panel.get());
        }
        if (!record)
            return nullptr;
        isNew = true;
    }
    const PELLOWSize size{record->width, record->height};
    if (!panel->CreateYourself(group, size, size, false))
        return nullptr;
    panel->FinishCreate();
    if (auto state = record->TakeStateRecord(panel->GetID()))
        panel->DoLoadStateData(state->GetPropList());
    // Only a record made just now may be adjusted to the panel's own initial size; one taken from
    // the saved state keeps the user's geometry. The new rectangle is centred: on a screen at 0
    // that is 1000 wide, a 300 wide panel starts at 0 + 500 - 150 = 350.
    if (isNew) {
        const PELLOWSize initial = panel->GetInitialSize();
        if (initial.width != 0 && initial.height != 0 && initial.width != record->width &&
            initial.height != record->height && record->floating) {
            const FloatRect screen = GetScreenRect(1);
            record->width = initial.width;
            record->height = initial.height;
            record->rect = {screen.x + screen.width / 2 - initial.width / 2,
                            screen.y + screen.height / 2 - initial.height / 2, initial.width, initial.height};
            panel->SetCurrentSize(static_cast<int>(initial.width), static_cast<int>(initial.height));
        }
    }
    PELLOWDockChangePreferredOrigin(dock, {record->rect.x, record->rect.y});
    if (record->visible && panel->GetHostWidget()) {
        PELLOWPaletteShow(panel->GetHostWidget(), 1);
        PELLOWWidgetShow(dock);
        PELLOWWorkspacePerformLayout();
    }
    return panel;
}

PELLOWWidgetRef PanelManager::CreateToolbar(const PanelRef& panel, std::int32_t dockBarId, PELLOWPoint,
                                            PELLOWSize size, bool visible)
{
    if (!panel)
        return nullptr;
    PELLOWWidgetRef dock = nullptr;
    // Floating leaves dock null, and the move below then parents the toolbar to the workspace
    // target. An unrecognised id falls back to the left edge.
    switch (dockBarId) {
    case kDockBarTop: dock = GetOrCreatePellowDock(kPellowAnchorTop); break;
    case kDockBarRight: dock = GetOrCreatePellowDock(kPellowAnchorRight); break;
    case kDockBarBottom: dock = GetOrCreatePellowDock(kPellowAnchorBottom); break;
    case kDockBarFloating: break;
    default: dock = GetOrCreatePellowDock(kPellowAnchorLeft); break;
    }
    if (panel->IsCreated()) {
        // CreatePanel passes a size of 0 by 0, so a toolbar that already exists gets variant 1
        // whenever its maximum width is above 0.
        PELLOWToolbarChangeSizeVariant(panel->GetHostWidget(), panel->GetMaxSize().width > size.width ? 1 : 0);
    } else {
        if (!panel->CreateYourself(nullptr, size, size, visible))
            return nullptr;
        panel->FinishCreate();
    }
    PELLOWWidgetRef host = panel->GetHostWidget();
    if (!host)
        return nullptr;
    PELLOWWidgetRef target = nullptr;
    PELLOWGetWorkspaceTarget(&target);
    PELLOWWidgetMove(host, dock ? dock : target, -1);
    if (visible)
        PELLOWWidgetShow(host);
    else
        PELLOWWidgetChangeIsClosed(host, true);
    return host;
}

PELLOWWidgetRef PanelManager::GetOrCreatePellowDock(std::int32_t anchor)
{
    // Anchors 0 to 3 hold one shared dock each, which is looked up among the container's children.
    // For other anchors the search is skipped and a new dock is made on each call.
    if (anchor >= 0 && anchor <= 3) {
        PELLOWWidgetRef container = GetAppTarget();
        if (!container)
            return nullptr;
        for (PELLOWWidgetRef child : Children(container)) {
            std::int32_t a = -1;
            PellowWidgetKind kind;
            if (PELLOWWidgetGetKind(child, &kind) == kPellowOK && kind == PellowWidgetKind::Dock &&
                PELLOWDockGetAnchor(child, &a) == kPellowOK && a == anchor)
                return child;
        }
    }
    PELLOWWidgetRef dock = nullptr;
    // Left and right docks accept one more content kind than the others: 3 sets bits 1 and 2,
    // while 2 leaves bit 1 out.
    const std::uint32_t kinds = anchor == kPellowAnchorLeft || anchor == kPellowAnchorRight ? 3u : 2u;
    if (PELLOWDockCreate(anchor, kinds, &dock) != kPellowOK)
        return nullptr;
    PELLOWDockChangeMode(dock, 0);
    PELLOWWidgetShow(dock);
    return dock;
}

// ---- showing and hiding

PanelRef PanelManager::ShowPanel(ITabType id, ShowType show, bool flag)
{
    return ShowPellowPanel(id, show, flag, -1, -1, -1, -1);
}

PanelRef PanelManager::ShowPellowPanel(ITabType id, ShowType show, bool, float x, float y, float width, float height)
{
    if (!m_factory->IsValidPanelID(id))
        return nullptr;
    PanelRef panel;
    // A placeholder that already has a palette is turned into the real panel before the normal
    // lookup, so the panel keeps the place the layout gave it. If that yields null, the code falls
    // through to GetOrCreatePanel.
    if (show == kShow)
        if (PellowPanelPlaceholder* placeholder = PellowPanelPlaceholder::GetPanelPlaceholder(id))
            if (placeholder->GetPalette()) {
                panel = PellowPanelPlaceholder::CreatePanelFromPlaceholder(placeholder, nullptr);
                RegisterPanel(panel);
            }
    // Hiding uses kFindOnly, so a request to hide a panel that was never created does not build
    // one.
    if (!panel)
        panel = GetOrCreatePanel(id, show == kShow ? kCreate : kFindOnly, x, y, width, height);
    if (!panel)
        return nullptr;
    ShowPanel(panel, show, false);
    return panel;
}

void PanelManager::ShowPanel(const PanelRef& panel, ShowType show, bool)
{
    if (!panel)
        return;
    // The two low style bits choose the host calls: 0 is a tabbed palette, 2 is also brought to
    // the front, and 1 or 3 just has its closed flag cleared. A style of 6, for example, masks to
    // 2.
    const std::uint32_t bits = panel->GetPanelStyle() & 3;
    PELLOWWidgetRef host = panel->GetHostWidget();
    if (show == kShow) {
        if (!host)
            return;
        // A panel asked for while all are hidden brings them all back.
        if (m_allPanelsHidden)
            ToggleAllPanels();
        if (bits == 2) {
            PELLOWWidgetChangeIsClosed(host, false);
            PELLOWWidgetShow(host);
            PELLOWWidgetBringToFront(host);
        } else if (bits & 1) {
            PELLOWWidgetChangeIsClosed(host, false);
        } else {
            PELLOWPaletteShow(host, 1);
        }
        return;
    }
    if (bits != 0) {
        if (host)
            PELLOWWidgetChangeIsClosed(host, true);
        return;
    }
    // Tested before the host check, so a panel of this sort is destroyed on hiding even when it
    // has no widget.
    if (panel->ObliterateWhenClosed()) {
        panel->DestroyYourself();
        return;
    }
    if (!host)
        return;
    if (PELLOWIsPalette(host))
        PELLOWPaletteHide(host);
    else if (PELLOWIsDocument(host))
        PellowWorkspaceUtil::CloseTab(PellowWorkspace::Get(), panel.get());
    else
        PELLOWWidgetChangeIsClosed(host, true);
}

void PanelManager::ToggleInspector(ITabType id, bool flag)
{
    // Ignored during loading, when the panels on screen do not yet reflect the arrangement being
    // restored.
    if (m_loading)
        return;
    if (IsPanelShown(id))
        ShowPellowPanel(id, kHide, false, -1, -1, -1, -1);
    else
        ShowPellowPanel(id, kShow, flag, -1, -1, -1, -1);
}

bool PanelManager::IsPanelShown(ITabType id)
{
    // Looks up without creating, so asking has no side effect; a missing panel gives null and
    // counts as not shown.
    return IsPanelShown(GetOrCreatePanel(id, kFindOnly));
}

bool PanelManager::IsPanelShown(const PanelRef& panel) const
{
    if (!panel || !panel->GetHostWidget())
        return false;
    PELLOWWidgetRef host = panel->GetHostWidget();
    if (IsClosed(host) || !IsVisible(host))
        return false;
    // A visible palette can still be covered, for instance behind another tab, so the host's
    // occluded list decides. The first call offers 50 slots and reports the full count; with 70
    // the buffer grows and the call is repeated. If either call fails, the panel counts as shown.
    std::vector<PELLOWWidgetRef> occluded(50);
    std::int32_t count = 0;
    if (PELLOWWidgetGetOccludedWidgets(occluded.data(), 50, &count) != kPellowOK)
        return true;
    if (count > 50) {
        occluded.resize(static_cast<std::size_t>(count));
        if (PELLOWWidgetGetOccludedWidgets(occluded.data(), count, &count) != kPellowOK)
            return true;
    }
    // Trims unused slots when the count is smaller, and caps it at the buffer size in case the
    // count rose between the two calls: 72 reported against 70 slots leaves 70.
    occluded.resize(static_cast<std::size_t>(std::min<std::int32_t>(count, static_cast<std::int32_t>(occluded.size()))));
    return std::find(occluded.begin(), occluded.end(), host) == occluded.end();
}

void PanelManager::ToggleAllPanels()
{
    if (m_loading)
        return;
    m_allPanelsHidden = !m_allPanelsHidden;
    PELLOWAdjustUIVisibility(0);
}

// ---- closing

bool PanelManager::ClosePanel(PellowPanel* panel)
{
    if (!panel || !PELLOWIsPalette(panel->GetHostWidget()))
        return false;
    // Holds a reference until return, because DestroyYourself may lead to the registry dropping
    // its own while this method still uses the panel.
    const PanelRef keep = panel->weak_from_this().lock();
    panel->SetClosedByHost(true);
    PELLOWWidgetRef palette = panel->GetHostWidget();
    PELLOWWidgetRef group = ParentGroup(palette);
    // Closing the last tab closes the whole group, so no empty group remains. CloseTabGroup then
    // does the notifying and destroying.
    if (group && Children(group).size() == 1)
        return CloseTabGroup(group);
    if (panel->ObliterateWhenClosed()) {
        // The container state is captured while the palette is still open in its place; after the
        // close and destroy there would be nothing to read it from.
        CreatePanelContainerStateInfo(palette, true);
        PELLOWWidgetChangeIsClosed(palette, true);
        panel->NotifyClosed();
        panel->DestroyYourself();
    } else {
        PELLOWWidgetChangeIsClosed(palette, true);
        panel->NotifyClosed();
    }
    return true;
}

void PanelManager::SuspendLayout()
{
    // Calls nest: each one is passed on to the host, so each needs its own ResumeLayout. The count
    // stops at zero on the way down.
    ++m_layoutSuspendCount;
    PELLOWWorkspaceSuspendResumeLayout(1, 1);
}

void PanelManager::ResumeLayout()
{
    if (m_layoutSuspendCount > 0)
        --m_layoutSuspendCount;
    PELLOWWorkspaceSuspendResumeLayout(0, 1);
}

bool PanelManager::CloseTabGroup(PELLOWWidgetRef group)
{
    if (!PELLOWIsTabGroup(group))
        return false;
    // Panels that must be destroyed are collected first and handled after the loop. The group's
    // state is then recorded while their palettes are still in it, and the vector's references
    // keep the panels alive through their own destruction.
    std::vector<PanelRef> obliterate;
    bool anyClosed = false;
    for (PELLOWWidgetRef palette : Children(group)) {
        PanelRef panel = GetPanelFromPellowPalette(palette);
        if (!panel)
            continue;
        panel->SetClosedByHost(true);
        if (panel->ObliterateWhenClosed()) {
            obliterate.push_back(panel);
        } else {
            PELLOWWidgetChangeIsClosed(palette, true);
            panel->NotifyClosed();
            anyClosed = true;
        }
    }
    if (!obliterate.empty()) {
        CreateTabGroupContainerStateInfo(group, true, false);
        SuspendLayout();
        for (const PanelRef& panel : obliterate) {
            if (panel->GetHostWidget())
                PELLOWWidgetChangeIsClosed(panel->GetHostWidget(), true);
            panel->NotifyClosed();
            panel->DestroyYourself();
        }
        ResumeLayout();
    }
    // Destroying panels may have taken the group with it, so the handle is checked again. The
    // group is closed only if some panel in it was closed but kept.
    if (anyClosed && PELLOWIsTabGroup(group))
        PELLOWWidgetChangeIsClosed(group, true);
    return true;
}

void PanelManager::RemoveTab(PellowPanel* panel)
{
    if (panel && panel->ObliterateWhenClosed())
        panel->DestroyYourself();
}

void PanelManager::PellowWidgetClosed(PELLOWWidgetRef widget)
{
    if (!widget || m_destroying)
        return;
    PellowWidgetKind kind;
    if (PELLOWWidgetGetKind(widget, &kind) != kPellowOK)
        return;
    switch (kind) {
    case PellowWidgetKind::Palette:
    case PellowWidgetKind::Toolbar: {
        PanelRef panel = GetPanelFromPellowPalette(widget);
        if (!panel)
            return;
        PELLOWWidgetRef selected = nullptr;
        PELLOWWidgetRef group = ParentGroup(widget);
        // Only the selected tab is told here that it closed; the tabs behind it, and toolbars
        // outside a group, skip the notification. Destruction below does not depend on selection.
        if (group && PELLOWTabGroupGetSelectedItem(group, &selected) == kPellowOK && selected == widget)
            panel->NotifyClosed();
        if (panel->ObliterateWhenClosed())
            panel->DestroyYourself();
        break;
    }
    case PellowWidgetKind::TabGroup: PellowTabGroupClosed(widget); break;
    case PellowWidgetKind::TabPane:
        // Containers are walked down to their groups, and PellowTabGroupClosed calls back into
        // this method for each palette. The recursion ends there, as the palette case does not
        // descend.
        for (PELLOWWidgetRef group : Children(widget))
            PellowTabGroupClosed(group);
        break;
    case PellowWidgetKind::Dock:
        for (PELLOWWidgetRef pane : Children(widget))
            if (PELLOWIsTabPane(pane))
                for (PELLOWWidgetRef group : Children(pane))
                    PellowTabGroupClosed(group);
        break;
    default: break;
    }
}

void PanelManager::PellowTabGroupClosed(PELLOWWidgetRef group)
{
    if (!PELLOWIsTabGroup(group))
        return;
    // Must come before the loop, which can destroy panels and so remove the tabs this state
    // describes.
    CreateTabGroupContainerStateInfo(group, true, false);
    for (PELLOWWidgetRef palette : Children(group))
        PellowWidgetClosed(palette);
}

// ---- host events

std::int32_t PanelManager::HostEventHandler(PELLOWFourCC code, void*, void* userData, PELLOWDictionaryRef dictionary)
{
    // The widgets the manager connected outlive it at the end (the
    // workspace destroys them after the manager): their events then reach
    // no manager.
    if (!userData || userData != InstanceSlot().get())
        return kPellowNotHandled;
    // The host calls this as a plain callback, so no exception may leave it. Throws such as those
    // from ConnectAddedWidget become the return value 1.
    try {
        return static_cast<PanelManager*>(userData)->HandleHostEvent(code, dictionary);
    } catch (...) {
        return 1;
    }
}

void PanelManager::ConnectAddedWidget(PELLOWWidgetRef widget)
{
    PELLOWHostEventTargetRef target = nullptr;
    if (PELLOWWidgetGetHostEventTarget(widget, &target) != kPellowOK || !target)
        ThrowPanelHostError("an added widget has no host event target");
    if (PELLOWHostEventInstallHandler(target, this, &HostEventHandler,
                                      static_cast<std::int32_t>(std::size(kAddedWidgetCodes)), kAddedWidgetCodes) != kPellowOK)
        ThrowPanelHostError("the panel manager's handler could not be installed on an added widget");
}

std::int32_t PanelManager::CloseDockTabs(PELLOWWidgetRef dock)
{
    // The dock's own tabs close one by one; a tab that refuses (its save
    // prompt cancelled) stops the close, and the dock stays.
    std::vector<PanelRef> tabs;
    // The tabs are gathered before any is closed, since closing changes the tree being walked.
    // Items without a registered panel are passed over.
    for (PELLOWWidgetRef pane : Children(dock))
        for (PELLOWWidgetRef group : Children(pane))
            for (PELLOWWidgetRef item : Children(group))
                if (PanelRef panel = GetPanelFromPellowPalette(item))
                    tabs.push_back(panel);
    // An empty dock has no tab to ask, so its close is left to the host's default handling.
    if (Children(dock).empty())
        return kPellowNotHandled;
    // Stops at the first refusal; tabs closed before it stay closed. With three tabs where the
    // second refuses, the first is gone and the third is not asked.
    for (const PanelRef& tab : tabs)
        if (!PellowWorkspaceUtil::CloseTab(PellowWorkspace::Get(), tab.get()))
            return kPellowRefused;
    return kPellowHandled;
}

std::int32_t PanelManager::HandleHostEvent(PELLOWFourCC code, PELLOWDictionaryRef dictionary)
{
    PELLOWWidgetRef widget = nullptr;
    // The affected widget travels in the event's dictionary. It stays null when there is no
    // dictionary, hence the checks before use below.
    if (dictionary)
        PELLOWDictionaryGetView(dictionary, PellowFourCC("diro"), &widget);
    switch (code) {
    case PellowFourCC("dck+"):
    case PellowFourCC("tgc+"):
    case PellowFourCC("tbg+"):
        if (widget)
            ConnectAddedWidget(widget);
        // Additions and closings are merely observed: not handled lets the host carry on. A dock
        // close, through CloseDockTabs, is the one event whose answer can claim or refuse it.
        return kPellowNotHandled;
    case PellowFourCC("ddcl"):
        if (PELLOWIsDock(widget))
            return CloseDockTabs(widget);
        return kPellowNotHandled;
    case PellowFourCC("pldc"):
    case PellowFourCC("plt-"):
    case PellowFourCC("wedi"):
        if (widget)
            PellowWidgetClosed(widget);
        return kPellowNotHandled;
    default: return kPellowNotHandled;
    }
}

// ---- other

ContainerState& PanelManager::GetOrMakeSavedContainerState()
{
    // Made on first request, so a null m_savedState elsewhere means no saved arrangement. The
    // reference is valid until m_savedState is reset or replaced.
    if (!m_savedState)
        m_savedState = std::make_unique<ContainerState>();
    return *m_savedState;
}

void PanelManager::UpdateIconsOnThemeChanged()
{
    for (const PanelRef& panel : m_panels)
        panel->CreateIcon(panel->GetID(), panel->GetHostWidget());
}

} // namespace pellowhost
