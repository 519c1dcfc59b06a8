// The panel host in the running application: the framework's presenter on
// the main window, the workspace started over the window's rectangle and
// shown, the panels' flyout menus as popup menus, and the panels' icons
// read for the tabs.
#pragma once

#include <QIcon>

#include <map>
#include <memory>

class QMainWindow;

namespace kestopro {
class Application;
}

namespace kestopro {
struct Icon;
}

namespace nubraui::pellow {
class QtPellowPresenter;
}

namespace pellowhost {

class PellowWorkspace;

class PanelHostFront {
public:
    // Has the application make its workspace (InitWorkspace) and starts it;
    // raises PanelHostError when the framework cannot start.
    PanelHostFront(kestopro::Application& app, QMainWindow* window);
    PanelHostFront(const PanelHostFront&) = delete;
    PanelHostFront& operator=(const PanelHostFront&) = delete;
    // Ends the presenter; the workspace (and the framework) goes with the
    // application.
    ~PanelHostFront();

    PellowWorkspace& GetWorkspace() const { return *m_workspace; }
    nubraui::pellow::QtPellowPresenter& GetPresenter() const { return *m_presenter; }

private:
    std::unique_ptr<nubraui::pellow::QtPellowPresenter> m_presenter;
    PellowWorkspace* m_workspace = nullptr;
    // Each icon file is decoded once.
    std::map<std::shared_ptr<const kestopro::Icon>, QIcon> m_icons;
};

} // namespace pellowhost
