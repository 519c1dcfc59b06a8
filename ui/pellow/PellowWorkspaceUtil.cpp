/*
 * Carries out the application's requests about panels and tabs by pairing two sides: the panel
 * manager, which finds, builds and shows panels, and the framework's widget calls, which select,
 * show and create the host widgets those panels sit in. GetHostWidget leads from a panel to its
 * widget, and ParentGroup from there to the tab group in which it is selected. No state is kept
 * here: focus, visibility and tab order are read afresh on each call. AddTab needs its steps in
 * order: widget, panel, adoption, initialisation, then selection.
 */
#include "ui/pellow/PellowWorkspaceUtil.h"

#include "Application/Application.h"
#include "orrin/Commands.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPlatformMenuHelper.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowTopLevelWindow.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/WidgetQueries_p.h"

namespace pellowhost::PellowWorkspaceUtil {

using namespace detail;

namespace {

// The climb starts at the leaf itself, so a panel that has the focus directly counts as holding
// it; a null leaf gives false.
bool Holds(PellowPanel* panel, nubraui::ui::UI_SubView* leaf)
{
    for (nubraui::ui::UI_SubView* node = leaf; node; node = node->UI_GetParent())
        if (node == panel)
            return true;
    return false;
}

} // namespace

// The climb stops at the nearest panel, so with one panel inside another the inner one is
// returned.
PellowPanel* GetFocusedTabPanel()
{
    for (nubraui::ui::UI_SubView* node = nubraui::ui::UI_SubView::UI_GetKeyboardFocus(); node;
         node = node->UI_GetParent())
        if (auto* panel = dynamic_cast<PellowPanel*>(node))
            return panel;
    return nullptr;
}

void SetFocusedTabPanel(PellowPanel* panel, bool selectAndShow, bool activateWindow)
{
    // This comes before the null check, so a call with a null panel still makes the focused panel
    // give up its flag.
    if (PellowPanel* focused = GetFocusedTabPanel())
        focused->SetKeepsFocus(false);
    if (!panel)
        return;
    // Without activateWindow the focus is taken only when it lies outside the panel; otherwise a
    // child control being typed in would lose it to the panel.
    if (activateWindow) {
        panel->UI_GainKeyboardFocus(3);
    } else if (!Holds(panel, nubraui::ui::UI_SubView::UI_GetKeyboardFocus()) && !panel->UI_HasKeyboardFocus()) {
        panel->UI_GainKeyboardFocus(3);
    }
    if (selectAndShow) {
        PELLOWWidgetRef host = panel->GetHostWidget();
        if (PELLOWWidgetRef group = ParentGroup(host))
            PELLOWTabGroupChangeSelectedItem(group, host);
        // A document tab is shown in any case, while a hidden palette stays hidden; BringToFront
        // shows both.
        if (host && (panel->IsDocumentTab() || IsVisible(host)))
            PELLOWWidgetShow(host);
    }
    kestopro::Application* app = kestopro::Application::Get();
    PellowWorkspace* workspace = PellowWorkspace::Get();
    if (app && app->GetLaunchMode() == kestopro::kLaunchModeSilkTest && workspace && workspace->GetMainTopLevelWindow())
        workspace->GetMainTopLevelWindow()->SetTitle(u"Kesto");
}

// Selects and shows the panel without asking for the keyboard focus and without the visibility
// test of SetFocusedTabPanel.
void BringToFront(PellowPanel* panel)
{
    if (!panel)
        return;
    PELLOWWidgetRef host = panel->GetHostWidget();
    if (PELLOWWidgetRef group = ParentGroup(host))
        PELLOWTabGroupChangeSelectedItem(group, host);
    if (host)
        PELLOWWidgetShow(host);
}

// Passes the toolkit's focus on to the framework: the tab group around the focused panel gets the
// framework's focus. The result is true even when no widget was found.
bool UpdatePanelFocus()
{
    PELLOWWidgetRef widget = nullptr;
    if (PellowPanel* panel = GetFocusedTabPanel())
        widget = ParentGroup(panel->GetHostWidget());
    // Reached when no panel has the focus and also when the focused panel's widget has no tab
    // group as its direct parent.
    if (!widget)
        PELLOWGetWorkspaceTarget(&widget);
    PELLOWFocusSpecifier focus;
    if (widget && PELLOWWidgetCreateFocusSpecifier(widget, 1, &focus) == kPellowOK)
        PELLOWSetKeyboardFocus(focus);
    return true;
}

void ClearPanelFocus(bool)
{
    PELLOWFocusSpecifier focus;
    if (PELLOWGetKeyboardFocus(&focus) == kPellowOK && focus.widget)
        PELLOWWorkspaceInvalidateUI();
}

bool CloseTab(PellowWorkspace* workspace, PellowPanel* panel)
{
    // Nothing to close counts as closed, since false is kept for a refusal.
    if (!workspace || !panel)
        return true;
    // Closing can drop the other references to the panel, so this one keeps it alive until
    // CloseAsTab has returned. Going through the weak pointer gives null, not an exception, for a
    // panel no shared pointer owns.
    const PanelRef keep = panel->weak_from_this().lock();
    return panel->CloseAsTab();
}

void ToggleTabState(PellowWorkspace* workspace, ITabType type)
{
    PanelManager& manager = PanelManager::Instance();
    // While all panels are hidden a shown one comes back with the rest
    // rather than closing unseen.
    if (manager.IsAllPanelsHidden()) {
        manager.ToggleAllPanels();
        // If the panel came back with the rest, the request is met; if it was hidden on its own
        // account, the normal toggle below goes on to show it.
        if (type < kFirstTabType ? manager.IsPanelShown(type) : manager.IsAnyPanelShownOfType(type))
            return;
    }
    if (type < kFirstTabType) {
        manager.ToggleInspector(type, false);
        return;
    }
    if (type == kFirstTabType)
        return;
    if (PanelRef tab = manager.FindFirstTabOfType(type)) {
        if (manager.IsPanelShown(tab))
            manager.ShowPanel(tab, PanelManager::kHide, false);
        else
            manager.ShowPanel(tab, PanelManager::kShow, true);
    }
    // A document tab comes with its document, which the application opens
    // in it: none is made from the type alone.
    (void)workspace;
}

bool TabIsShown(PellowWorkspace*, ITabType type)
{
    // Asks about the whole type, while ToggleTabState acts on the first tab only; the workspace
    // argument is not used.
    return PanelManager::Instance().IsAnyPanelShownOfType(type);
}

PanelRef FindFirstTabOfType(PellowWorkspace*, ITabType type)
{
    return PanelManager::Instance().FindFirstTabOfType(type);
}

PanelRef GetLastTouchedTabPanel(PellowWorkspace*, ITabType type)
{
    return PanelManager::Instance().GetLastTouchedTabPanel(type);
}

void ToggleAllPanelsVisibility()
{
    PanelManager::Instance().ToggleAllPanels();
}

std::uint32_t GetScreenMode()
{
    std::uint32_t mode = 0;
    // A failed query reads as mode 0.
    return PELLOWGetScreenMode(&mode) == kPellowOK ? mode : 0;
}

void SetScreenMode(std::uint32_t mode)
{
    if (GetScreenMode() != mode)
        PELLOWChangeScreenMode(mode);
}

void FindAllTabsOfType(PellowWorkspace*, ITabType type, std::vector<PanelRef>& out)
{
    PanelManager::Instance().FindAllTabsOfType(type, out);
}

namespace {

// The widget itself may be the dock. A failed kind query merely moves the climb one level up, but
// a failed parent query ends it with null.
PELLOWWidgetRef DockAbove(PELLOWWidgetRef widget)
{
    while (widget) {
        PellowWidgetKind kind;
        if (PELLOWWidgetGetKind(widget, &kind) == kPellowOK && kind == PellowWidgetKind::Dock)
            return widget;
        PELLOWWidgetRef parent = nullptr;
        if (PELLOWWidgetGetParent(widget, &parent) != kPellowOK)
            return nullptr;
        widget = parent;
    }
    return nullptr;
}

PELLOWWidgetRef ParentOf(PELLOWWidgetRef widget)
{
    PELLOWWidgetRef parent = nullptr;
    if (!widget || PELLOWWidgetGetParent(widget, &parent) != kPellowOK)
        return nullptr;
    return parent;
}

// The tab pane of the docked script tab lying furthest left, or null.
PELLOWWidgetRef LeftmostScriptPane()
{
    std::vector<PanelRef> scripts;
    PanelManager::Instance().FindAllTabsOfType(kScriptTab, scripts);
    PELLOWWidgetRef best = nullptr;
    int bestLeft = 0;
    for (const PanelRef& script : scripts) {
        if (!script || script->IsFloating())
            continue;
        // Two levels up from the host: first its tab group, then the pane around that. A null at
        // either step comes out as a null pane and the script is skipped.
        PELLOWWidgetRef pane = ParentOf(ParentGroup(script->GetHostWidget()));
        PELLOWRect bounds;
        if (!pane || PELLOWWidgetGetBounds(pane, &bounds) != kPellowOK)
            continue;
        const int left = static_cast<int>(bounds.x);
        // Left edges are compared as whole numbers, and the strict comparison keeps the first of
        // equals: with 300, 120 and 120 the second script's pane wins.
        if (!best || left < bestLeft) {
            best = pane;
            bestLeft = left;
        }
    }
    return best;
}

} // namespace

PanelRef AddTab(PellowWorkspace* workspace, ITabType type, PELLOWWidgetRef targetView, bool useTargetAsGroup)
{
    PELLOWWidgetRef host = nullptr;
    PELLOWWidgetRef group = nullptr;
    if (type == kStartPageTab) {
        // The start page borrows the framework's own welcome screen widget, which is why the
        // failure path further down does not destroy it.
        if (PELLOWWorkspaceGetWelcomeScreen(&host) != kPellowOK)
            return nullptr;
    } else {
        bool preferredSize = false;
        if (useTargetAsGroup) {
            group = targetView;
        } else if (targetView) {
            PELLOWWidgetRef dock = DockAbove(targetView);
            std::int32_t anchor = 0;
            // In a floating window the new tab joins the first group of the first pane, whichever
            // view was passed, and a dock without a pane gets one. If no group turns up, the
            // target itself serves as the group.
            if (dock && PELLOWDockGetAnchor(dock, &anchor) == kPellowOK && anchor == kPellowAnchorFloating) {
                std::vector<PELLOWWidgetRef> panes = Children(dock);
                PELLOWWidgetRef pane = panes.empty() ? nullptr : panes.front();
                if (!pane)
                    PELLOWTabPaneCreate(dock, nullptr, 1, &pane);
                std::vector<PELLOWWidgetRef> groups = Children(pane);
                group = groups.empty() ? targetView : groups.front();
            } else {
                group = targetView;
                // Only a target inside a dock that is not floating asks for the document area's
                // size.
                preferredSize = dock != nullptr;
            }
        } else {
            PELLOWWidgetRef container = workspace ? workspace->GetApplicationContainer() : nullptr;
            PELLOWWidgetRef dock = nullptr, pane = nullptr;
            // Each call needs the widget made by the one before: dock, pane, group. The neighbour
            // passed for the pane is null when no script tab is docked.
            if (!container || PELLOWApplicationContainerGetDocumentDock(container, &dock) != kPellowOK ||
                PELLOWTabPaneCreate(dock, LeftmostScriptPane(), 1, &pane) != kPellowOK ||
                PELLOWTabGroupCreate(pane, 0, &group) != kPellowOK)
                return nullptr;
            preferredSize = true;
        }
        // Without a group the document floats in a window of its own.
        if ((!group && !useTargetAsGroup) || PELLOWDocumentCreate(group, 0, &host) != kPellowOK)
            return nullptr;
        for (std::int32_t label = 0; label < 3; ++label)
            PELLOWWidgetChangeLabel(host, label, u"");
        PELLOWRect area;
        if (preferredSize && PELLOWGetDocumentArea(&area) == kPellowOK)
            PELLOWDocumentChangePreferredUnconstrainedSize(host, PELLOWSize{area.width, area.height});
        // Put off until idle, so the start page is not closed in the middle of building this tab.
        // The workspace is looked up again then, as it may be gone; CloseTab accepts null.
        kestopro::Application::AddIdleTask([] { CloseStartPage(PellowWorkspace::Get()); });
    }
    PanelRef panel = PanelManager::Instance().ConstructTabPanel(type, host);
    if (!panel) {
        // No empty tab stays behind.
        if (type != kStartPageTab)
            PELLOWWidgetDestroy(host);
        return nullptr;
    }
    // The panel must have its host widget before Initialize runs.
    panel->AdoptHostWidget(host);
    panel->Initialize();
    if (type != kStartPageTab) {
        const PELLOWSize minimum = panel->GetMinSize(), maximum = panel->GetMaxSize();
        // A range is set only where the maximum exceeds the minimum: 200 to 800 is passed on,
        // while 200 to 0 leaves the width alone.
        if (maximum.width > minimum.width)
            PELLOWDocumentChangeWidthRange(host, minimum.width, maximum.width);
        if (maximum.height > minimum.height)
            PELLOWDocumentChangeHeightRange(host, minimum.height, maximum.height);
    }
    if (group)
        PELLOWTabGroupChangeSelectedItem(group, host);
    return panel;
}

void CloseStartPage(PellowWorkspace* workspace)
{
    // The reference taken here holds the page while CloseTab works on the raw pointer.
    if (PanelRef page = PanelManager::Instance().FindFirstTabOfType(kStartPageTab))
        CloseTab(workspace, page.get());
}

bool SelectNextTab()
{
    // The true returned does not tell whether the tab changed; CanSelectOtherTab answers that
    // beforehand.
    SelectTab(true);
    return true;
}

bool SelectPrevTab()
{
    SelectTab(false);
    return true;
}

namespace {

// The open items of the tab group of the active document's tab, and that
// tab's widget; none without an active document tab.
std::vector<PELLOWWidgetRef> OpenItemsBesideActiveTab(PELLOWWidgetRef& host)
{
    auto* app = dynamic_cast<kestopro::Application*>(orrin::app::AppBase::GetAppBase());
    PellowPanel* active = app ? app->GetActiveDocumentPanel() : nullptr;
    // A null host needs no check of its own: ParentGroup and Children pass it through as an empty
    // list.
    host = active ? active->GetHostWidget() : nullptr;
    std::vector<PELLOWWidgetRef> open;
    // Closed tabs can remain children of the group, so they are left out here to keep SelectTab
    // from landing on one.
    for (PELLOWWidgetRef item : Children(ParentGroup(host)))
        if (!IsClosed(item))
            open.push_back(item);
    return open;
}

} // namespace

bool CanSelectOtherTab()
{
    PELLOWWidgetRef host = nullptr;
    // The list includes the active tab when it is open, hence more than one.
    return OpenItemsBesideActiveTab(host).size() > 1;
}

void SelectTab(bool forward)
{
    PELLOWWidgetRef host = nullptr;
    const std::vector<PELLOWWidgetRef> open = OpenItemsBesideActiveTab(host);
    PELLOWWidgetRef group = ParentGroup(host);
    const auto at = std::find(open.begin(), open.end(), host);
    // The active tab is missing from the list when there is none or when it is itself closed.
    if (at == open.end() || open.size() < 2)
        return;
    const std::size_t index = static_cast<std::size_t>(at - open.begin());
    // Wraps at both ends. With three tabs, forward from index 2 gives 3 % 3 = 0, and back from
    // index 0 gives (0 + 3 - 1) % 3 = 2; adding the size first keeps the unsigned value from going
    // below zero.
    const std::size_t next = forward ? (index + 1) % open.size() : (index + open.size() - 1) % open.size();
    PELLOWTabGroupChangeSelectedItem(group, open[next]);
    // Selecting the widget does not by itself move the toolkit's focus to the panel, so that
    // follows as a second step.
    if (PanelRef panel = PanelManager::Instance().GetPanelFromPellowPalette(open[next]))
        SetFocusedTabPanel(panel.get(), true, false);
}

void SetCurrentWorkspace(const std::u16string& name)
{
    // Stays 0 when there is no panel manager or menu helper, and is dispatched all the same.
    unsigned command = 0;
    if (PanelManager* manager = PanelManager::PeekInstance())
        if (PellowPlatformMenuHelperBase* helper = manager->GetMenuHelper())
            helper->WorkspaceCmdForName(name, command);
    orrin::uisupport::CommandRouter::Get().HandleCommand(static_cast<std::int32_t>(command));
}

} // namespace pellowhost::PellowWorkspaceUtil
