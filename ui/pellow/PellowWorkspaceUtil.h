// The functions by which the application finds, focuses, shows, toggles and
// closes panels and tabs by panel id or tab type.
#pragma once

#include "ui/pellow/PanelFactory.h"

#include <functional>
#include <string>
#include <vector>

namespace pellowhost {

class PellowWorkspace;

namespace PellowWorkspaceUtil {

// The first panel at or above the toolkit's keyboard focus, or null.
PellowPanel* GetFocusedTabPanel();
// Moves the keyboard focus to the panel (the panel that held it loses its
// keeps-focus flag); with selectAndShow its host widget is selected in its
// group and shown (a palette only when it is visible already).
void SetFocusedTabPanel(PellowPanel* panel, bool selectAndShow, bool activateWindow);
void BringToFront(PellowPanel* panel);
bool UpdatePanelFocus();
void ClearPanelFocus(bool flag);
// Closes a panel or tab: false when it refused (a document tab whose save
// prompt was cancelled), true otherwise.
bool CloseTab(PellowWorkspace* workspace, PellowPanel* panel);
// Panel ids toggle their panel; 1024 does nothing; tab types show or hide
// their first tab.
void ToggleTabState(PellowWorkspace* workspace, ITabType type);
bool TabIsShown(PellowWorkspace* workspace, ITabType type);
PanelRef FindFirstTabOfType(PellowWorkspace* workspace, ITabType type);
PanelRef GetLastTouchedTabPanel(PellowWorkspace* workspace, ITabType type);
void ToggleAllPanelsVisibility();
std::uint32_t GetScreenMode();
void SetScreenMode(std::uint32_t mode);
void FindAllTabsOfType(PellowWorkspace* workspace, ITabType type, std::vector<PanelRef>& out);
// Closes the first start page tab, if any.
void CloseStartPage(PellowWorkspace* workspace);
// The next (or previous) open tab of the active document's tab group takes
// the focus; without an active document nothing happens. True.
bool SelectNextTab();
bool SelectPrevTab();
void SelectTab(bool forward);
// Whether Next and Previous Document have another tab to go to: the active
// document's tab group holds another open tab.
bool CanSelectOtherTab();
// Dispatches the workspace menu's command of the name through the command
// chain, as if the user chose it (command 0 for a name the menu lacks).
void SetCurrentWorkspace(const std::u16string& name);

// A new document-area tab of the type: on the welcome screen (the start
// page), in the target view taken as tab group, in the group of the target
// view's dock, or in a new pane of the document dock (beside the leftmost
// docked script tab). The panel is built by the factory and initialised;
// the caller finishes it. Adding any tab but the start page closes the
// start page at the next idle pass. Null when the factory builds none.
PanelRef AddTab(PellowWorkspace* workspace, ITabType type, PELLOWWidgetRef targetView, bool useTargetAsGroup);

// The start page's tab type.
constexpr ITabType kStartPageTab = 1028;

} // namespace PellowWorkspaceUtil

} // namespace pellowhost
