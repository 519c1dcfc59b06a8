// The commands that act on the whole workspace: the Workspaces menu's New,
// Reset and Delete and its switcher items (PellowWorkspaceSaveCmdAttachment),
// and View > Screen Mode (ScreenModeCommandAttachment).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "orrin/Commands.h"

namespace pellowhost {

class PellowWorkspace;
class PellowPlatformMenuHelperBase;

class PellowWorkspaceSaveCmdAttachment : public orrin::uisupport::CommandAttachment {
public:
    // Updates the switcher menu at once.
    PellowWorkspaceSaveCmdAttachment(PellowWorkspace* workspace, PellowPlatformMenuHelperBase* menuHelper,
                                     std::int32_t newID, std::int32_t revertID, std::int32_t deleteID);

    bool DoHandleCommand(std::int32_t id) override;
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText) override;
    // Lists the workspaces again, names the Reset item after the current
    // one and enables the three commands in the application's menu.
    void UpdateSwitcherMenu();

private:
    PellowWorkspace* m_workspace;
    PellowPlatformMenuHelperBase* m_menuHelper;
    std::int32_t m_newID;
    std::int32_t m_revertID;
    std::int32_t m_deleteID;
};

class ScreenModeCommandAttachment : public orrin::uisupport::CommandAttachment {
public:
    static ScreenModeCommandAttachment& GetInstance();

    bool DoHandleCommand(std::int32_t id) override;
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText) override;
    // The full-screen notice: true at once when the user asked not to see
    // it again; false when cancelled.
    static bool GoToFullScreen();
    static constexpr const char* kFullScreenTitleKey =
        "$$$/IDS_SCREENMODE_FULLSCREEN_WITHOUTUI_TITLE=Full Screen Mode";

private:
    ScreenModeCommandAttachment() = default;
    // The mode a command sets, -1 for the toggle, -2 for other ids.
    int ModeOf(std::int32_t id) const;
};

} // namespace pellowhost
