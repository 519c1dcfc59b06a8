// The Window menu's panel commands: each toggles its panel and is checked
// while the panel is shown. "Window.HidePanels" hides every panel at once
// and brings back exactly those that showed; it is checked while they are
// hidden.
#pragma once

#include <cstdint>
#include <map>

#include "orrin/Commands.h"
#include "ui/pellow/PanelFactory.h"

namespace pellowhost {

class PellowWorkspace;

class WindowPanelCommands : public orrin::uisupport::CommandAttachment {
public:
    // Looks the commands up by name in the command registry; names it does
    // not know are left out.
    explicit WindowPanelCommands(PellowWorkspace* workspace);

    bool DoHandleCommand(std::int32_t id) override;
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText) override;

    // The panel a command id toggles, or -1.
    ITabType PanelForCommand(std::int32_t id) const;
    // The command names and their panels.
    struct Entry {
        const char* command;
        ITabType panel;
    };
    static const Entry* GetEntries(std::size_t& count);

    // The application's window disables the items of panels that have no
    // class of their own (they would open as empty stand-ins) unless one
    // is on screen to be hidden; off by default, where the stand-ins serve.
    static void SetStandInPanelsDisabled(bool disabled);

private:
    PellowWorkspace* m_workspace;
    std::map<std::int32_t, ITabType> m_panels;
    std::int32_t m_hidePanels = 0;
};

} // namespace pellowhost
