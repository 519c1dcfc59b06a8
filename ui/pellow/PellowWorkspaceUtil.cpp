#include "ui/pellow/PellowWorkspaceUtil.h"

#include "shell/App.h"
#include "orrin/Commands.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPlatformMenuHelper.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/WidgetQueries_p.h"

namespace pellowhost::PellowWorkspaceUtil {

using namespace detail;

namespace {

bool Holds(PellowPanel* panel, nubraui::ui::UI_SubView* leaf)
{
    for (nubraui::ui::UI_SubView* node = leaf; node; node = node->UI_GetParent())
        if (node == panel)
            return true;
    return false;
}

} // namespace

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
    if (PellowPanel* focused = GetFocusedTabPanel())
        focused->SetKeepsFocus(false);
    if (!panel)
        return;
    if (activateWindow) {
        panel->UI_GainKeyboardFocus(3);
    } else if (!Holds(panel, nubraui::ui::UI_SubView::UI_GetKeyboardFocus()) && !panel->UI_HasKeyboardFocus()) {
        panel->UI_GainKeyboardFocus(3);
    }
    if (selectAndShow) {
        PELLOWWidgetRef host = panel->GetHostWidget();
        if (PELLOWWidgetRef group = ParentGroup(host))
            PELLOWTabGroupChangeSelectedItem(group, host);
        if (host && (panel->IsDocumentTab() || IsVisible(host)))
            PELLOWWidgetShow(host);
    }
}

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

bool UpdatePanelFocus()
{
    PELLOWWidgetRef widget = nullptr;
    if (PellowPanel* panel = GetFocusedTabPanel())
        widget = ParentGroup(panel->GetHostWidget());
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
    if (!workspace || !panel)
        return true;
    const PanelRef keep = panel->weak_from_this().lock();
    return panel->CloseAsTab();
}

void ToggleTabState(PellowWorkspace* workspace, ITabType type)
{
    PanelManager& manager = PanelManager::Instance();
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
    // Adding a tab of a type needs the document tabs, which are not panels
    // yet.
    (void)workspace;
}

bool TabIsShown(PellowWorkspace*, ITabType type)
{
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

void CloseStartPage(PellowWorkspace* workspace)
{
    if (PanelRef page = PanelManager::Instance().FindFirstTabOfType(kStartPageTab))
        CloseTab(workspace, page.get());
}

bool SelectNextTab()
{
    SelectTab(true);
    return true;
}

bool SelectPrevTab()
{
    SelectTab(false);
    return true;
}

void SelectTab(bool forward)
{
    auto* app = dynamic_cast<kestopro::App*>(orrin::app::AppBase::GetAppBase());
    PellowPanel* active = app ? app->GetActiveDocumentPanel() : nullptr;
    PELLOWWidgetRef host = active ? active->GetHostWidget() : nullptr;
    PELLOWWidgetRef group = ParentGroup(host);
    if (!group)
        return;
    std::vector<PELLOWWidgetRef> open;
    for (PELLOWWidgetRef item : Children(group))
        if (!IsClosed(item))
            open.push_back(item);
    const auto at = std::find(open.begin(), open.end(), host);
    if (at == open.end() || open.size() < 2)
        return;
    const std::size_t index = static_cast<std::size_t>(at - open.begin());
    const std::size_t next = forward ? (index + 1) % open.size() : (index + open.size() - 1) % open.size();
    PELLOWTabGroupChangeSelectedItem(group, open[next]);
    if (PanelRef panel = PanelManager::Instance().GetPanelFromPellowPalette(open[next]))
        SetFocusedTabPanel(panel.get(), true, false);
}

void SetCurrentWorkspace(const std::u16string& name)
{
    unsigned command = 0;
    if (PanelManager* manager = PanelManager::PeekInstance())
        if (PellowPlatformMenuHelperBase* helper = manager->GetMenuHelper())
            helper->WorkspaceCmdForName(name, command);
    orrin::uisupport::CommandRouter::Get().HandleCommand(static_cast<std::int32_t>(command));
}

} // namespace pellowhost::PellowWorkspaceUtil
