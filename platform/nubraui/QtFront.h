// The user interface front on Qt 6 Widgets: the main window with a menu bar
// built from orrin's menu model, the event loop with idle time, posted calls
// and the shell's timers on Qt's timers.
//
// Menus are filled each time they open: every item asks the shell's command
// chain for its enabled state, check mark and text. Choosing an item posts
// its command id to the chain once the menu has closed; an item that has
// meanwhile become disabled does nothing. An item's shortcut (the shell's
// portable key text) becomes its action's key sequence; the enabled state
// of such actions is also brought up to date at every idle pass, so that a
// shortcut works as soon as its command does.
//
// A QApplication must exist before a QtFront is made (Toolkit makes one).
#pragma once

#include "orrin/AppBase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMainWindow;
class QApplication;

namespace nubraui {

// Owns the toolkit's application object.
class Toolkit {
public:
    Toolkit(int& argc, char** argv);
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;
    ~Toolkit();

private:
    std::unique_ptr<QApplication> m_application;
};

// While one lives, the application's posted calls, idle passes, menu
// commands and quit requests wait (a window that pumps its own events in
// the middle of work holds them); they run once the last hold is gone.
class ApplicationCallHold {
public:
    ApplicationCallHold();
    ~ApplicationCallHold();
    ApplicationCallHold(const ApplicationCallHold&) = delete;
    ApplicationCallHold& operator=(const ApplicationCallHold&) = delete;
    static bool IsHeld();
    // Runs the call now, or when the holds are gone.
    static void RunOrDefer(std::function<void()> call);
};

class QtFront : public orrin::app::UIFront {
public:
    // Installs Qt's timers as the shell's timer backend while it lives, and
    // tells the application when it comes to the front or goes to the back.
    QtFront();
    QtFront(const QtFront&) = delete;
    QtFront& operator=(const QtFront&) = delete;
    ~QtFront() override;

    void ShowMainWindow(const std::u16string& title,
                        const std::vector<std::shared_ptr<orrin::uisupport::Menu>>& menuBar) override;
    void RunEventLoop(orrin::app::AppBase& app) override;
    void Post(std::function<void()> call) override;
    void ExitEventLoop() override;
    // Shows, raises and activates the main window.
    void BringToForeground() override;
    bool DispatchNextEvent(int waitMilliseconds) override;

    // Null until ShowMainWindow.
    QMainWindow* GetMainWindow() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace nubraui
