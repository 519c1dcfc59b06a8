// The application's panel workspace: starts the panel framework, builds the
// application container that frames the user interface and the required
// panels, opens the workspace once start-up is done, answers the
// framework's workspace-level events, keeps the counter by which panels
// record when they were last touched, and tells listeners when a panel
// gains or loses the focus. Its end shuts the framework down.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <vector>

#include "orrin/Messaging.h"
#include "pellow/Pellow.h"
#include "ui/pellow/WorkspacePaths.h"

namespace kestopro {
class Application;
}

namespace orrin::uisupport {
class Menu;
}

namespace pellowhost {

class PellowPanel;
class WindowPanelCommands;
class PellowWorkspaceSaveCmdAttachment;
class PellowTopLevelWindow;

struct PellowTabPanelFocusChangedMessage {
    PellowPanel* panel = nullptr;
    bool gained = false;
};

class PellowWorkspace {
public:
    // Made by the application (Application::InitWorkspace); null for tests.
    explicit PellowWorkspace(kestopro::Application* app);
    PellowWorkspace(const PellowWorkspace&) = delete;
    PellowWorkspace& operator=(const PellowWorkspace&) = delete;
    // Destroys the panel manager and the application container and
    // terminates the framework.
    ~PellowWorkspace();

    // The one workspace, or null.
    static PellowWorkspace* Get();

    // Starts the framework, makes the application container over `frame`
    // (the main window's rectangle), sets the theme values and loads the
    // first workspace (LoadInitialPanelSet); the workspace stays closed
    // until ShowWorkspace.
    // False when the framework or the container could not be started.
    bool Initialize(const PELLOWRect& frame);
    bool InitializePellowContainers(const PELLOWRect& frame);
    // The current workspace, else "Essentials"; without any workspace file
    // the required panels.
    bool LoadInitialPanelSet();
    void ShowWorkspace();
    // After a theme change: the start page redraws, panels reload their
    // icons, the container takes a fresh application icon and the layout
    // is performed.
    void UpdateOnThemeChanged();
    // The application icon "appIcon" for the current brightness and the
    // main window's scale, 26 by 24 points; without the icon, an image with
    // no icon file.
    PellowImage GetAppIcon() const;
    // The desktop asks the running application to show itself again: the
    // container opens and the window of the active document panel (else
    // the container's) comes back from the desktop's icons.
    void DoHandleReopenEvent();
    // The functions called when the toolkit's theme changes (the first is
    // UpdateOnThemeChanged, from Initialize on).
    void AddThemeChangedFunction(std::shared_ptr<std::function<void()>> function);
    // Drops a function added before (its owner goes away).
    void RemoveThemeChangedFunction(const std::shared_ptr<std::function<void()>>& function);
    // The main top-level window (node id "MainWindow"), made with the
    // workspace; other top-level windows come from CreateTopLevelWindow.
    PellowTopLevelWindow* GetMainTopLevelWindow() const { return m_mainWindow.get(); }
    std::unique_ptr<PellowTopLevelWindow> CreateTopLevelWindow();
    // The workspace items go into Window > Workspaces and its New, Reset
    // and Delete commands get their handler. True.
    bool InitWorkpsaceMenuHelper(std::shared_ptr<orrin::uisupport::Menu> menu);
    PellowWorkspaceSaveCmdAttachment* GetSaveCmdAttachment() const { return m_saveCommands.get(); }

    PELLOWWidgetRef GetApplicationContainer() const { return m_container; }
    std::uint32_t NextTouch() { return ++m_touchCounter; }
    std::uint32_t GetTouchCounter() const { return m_touchCounter; }

    void PanelGainedFocus(PellowPanel* panel);
    void PanelLostFocus(PellowPanel* panel);
    orrin::messaging::Broadcaster<const PellowTabPanelFocusChangedMessage&>& GetFocusBroadcaster()
    {
        return m_focusChanged;
    }

    kestopro::Application* GetApp() const { return m_app; }

    static std::int32_t HostEventHandler(PELLOWFourCC code, void* context, void* userData,
                                         PELLOWDictionaryRef dictionary);
    // Whether the toolkit runs a modal window now (the front installs it;
    // null: never). While it does, the framework is told ('cnpd') that
    // panels may not take the focus.
    static void SetModalQuery(std::function<bool()> query);

private:
    kestopro::Application* m_app;
    PELLOWWidgetRef m_container = nullptr;
    std::vector<std::shared_ptr<std::function<void()>>> m_themeChanged;
    // The container's icon, and the one before it (the presenter may still
    // read it until it hears of the new one).
    std::unique_ptr<PellowImage> m_appIcon;
    std::unique_ptr<PellowImage> m_previousAppIcon;
    std::unique_ptr<PellowTopLevelWindow> m_mainWindow;
    std::uint32_t m_touchCounter = 0;
    bool m_started = false;
    std::unique_ptr<WindowPanelCommands> m_windowCommands;
    std::unique_ptr<PellowWorkspaceSaveCmdAttachment> m_saveCommands;
    bool m_screenModesAttached = false;
    orrin::messaging::Broadcaster<const PellowTabPanelFocusChangedMessage&> m_focusChanged;
};

} // namespace pellowhost
