/*
 * Binds menu command names to panels. The name table is resolved once, at construction, into a map
 * from command id to panel, and both the handler and the enabled query look ids up there. Toggling
 * goes through PellowWorkspaceUtil, while the shown state is read back from PanelManager, so this
 * class keeps no panel state of its own. The id that hides all panels is kept apart from the map
 * and tested first.
 */
#include "ui/pellow/WindowPanelCommands.h"

#include "revozodod/UTF.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace pellowhost {

namespace {

const WindowPanelCommands::Entry kEntries[] = {
    {"Window.Timeline", kTimelinePanel},
    {"Window.Tools", kToolsPanel},
    {"Window.Properties", kPropertiesPanel},
    {"Window.Library", kLibraryPanel},
    {"Window.MotionPresets", kMotionPresetsPanel},
    {"Window.Actions", kActionsPanel},
    {"Window.CompilerErrors", kCompilerErrorsPanel},
    {"DebugPanels.DebugConsole", kDebugConsolePanel},
    {"DebugPanels.Variables", kVariablesPanel},
    {"Window.Output", kOutputPanel},
    {"Window.Align", kAlignPanel},
    {"Window.Color", kColorPanel},
    {"Window.Info", kInfoPanel},
    {"Window.Swatches", kSwatchesPanel},
    {"Window.Transform", kTransformPanel},
    {"Window.Components", kComponentsPanel},
    {"Window.History", kHistoryPanel},
    {"Window.Scene", kScenePanel},
    {"Window.FindReplace", kFindReplacePanel},
};

// One setting for the whole process, not one per attachment.
bool s_standInsDisabled = false;

} // namespace

void WindowPanelCommands::SetStandInPanelsDisabled(bool disabled)
{
    s_standInsDisabled = disabled;
}

const WindowPanelCommands::Entry* WindowPanelCommands::GetEntries(std::size_t& count)
{
    count = std::size(kEntries);
    return kEntries;
}

WindowPanelCommands::WindowPanelCommands(PellowWorkspace* workspace) : m_workspace(workspace)
{
    // An id of 0 counts as an unknown name and is skipped, so the map never holds 0.
    for (const Entry& entry : kEntries)
        if (const std::int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(
                revozodod::utility::UTF8to16(entry.command)))
            m_panels.emplace(id, entry.panel);
    m_hidePanels = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Window.HidePanels");
}

ITabType WindowPanelCommands::PanelForCommand(std::int32_t id) const
{
    auto it = m_panels.find(id);
    return it == m_panels.end() ? -1 : it->second;
}

bool WindowPanelCommands::DoHandleCommand(std::int32_t id)
{
    // m_hidePanels is 0 when its name is not registered; without the test for 0, an id of 0 would
    // then match it.
    if (id != 0 && id == m_hidePanels) {
        // Without a manager the command is still claimed but does nothing; a panel command in the
        // same state returns false below.
        if (PanelManager::PeekInstance())
            PellowWorkspaceUtil::ToggleAllPanelsVisibility();
        return true;
    }
    const ITabType panel = PanelForCommand(id);
    if (panel < 0 || !PanelManager::PeekInstance())
        return false;
    PellowWorkspaceUtil::ToggleTabState(m_workspace, panel);
    return true;
}

bool WindowPanelCommands::DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string&)
{
    if (id != 0 && id == m_hidePanels) {
        PanelManager* manager = PanelManager::PeekInstance();
        enabled = manager != nullptr;
        checked = manager && manager->IsAllPanelsHidden();
        return true;
    }
    const ITabType panel = PanelForCommand(id);
    if (panel < 0)
        return false;
    PanelManager* manager = PanelManager::PeekInstance();
    checked = manager && manager->IsPanelShown(panel);
    enabled = manager != nullptr && (!s_standInsDisabled || PanelFactory::HasPanelClass(panel) || checked);
    return true;
}

} // namespace pellowhost
