// The application's main window as kestopro shows it: the toolkit's dialogs,
// the panels and their classes, the document tabs, the panel host, the
// window's own commands, movie windows and the start page, set up in the
// order the program needs and taken down in the reverse one. The program
// and the tests that drive the whole window build it the same way.
#pragma once

#include <memory>
#include <string>

#include "nubraui/controls/Dialog.h"

class QObject;
class VrexDebugHost;

namespace nubraui {
class QtFront;
}
namespace pellowhost {
class PanelHostFront;
}
namespace kestoauth {
class ErrorsPanelController;
class OutputPanelTraceHandler;
}

namespace kestopro {

class App;
class ColorPickerCommand;
class DebuggerHost;
class InteractiveHandlers;
namespace swfviewer {
class StartPageFront;
class TestMovieWindows;
}

class ApplicationWindow {
public:
    struct Options {
        // Message boxes, the application's questions and progress windows
        // on screen (a test keeps the default handlers, which answer for it).
        bool interactive = true;
        // File > Open and Save As show the toolkit's file dialogs.
        bool fileDialogs = true;
        // Playback sounds go to the desktop's audio device.
        bool audio = true;
        // File > New... runs the New Document dialog; off, it makes an
        // ActionScript 3.0 drawing at once (tests that need one).
        bool newDocumentDialog = true;
    };

    // Installs what must be there before the application is initialised.
    ApplicationWindow(App& app, nubraui::QtFront& front, const Options& options);
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    // Once the application is initialised: the tabs, the panels and the
    // rest of the window. Throws what the panel host throws.
    void Open();
    // Before the application terminates nothing needs to be done; after
    // it, Close takes the window's parts down (the destructor does it too).
    void Close();

    // The last line written for the Output panel, as the window's status
    // line shows it.
    std::u16string GetStatusLine() const;
    pellowhost::PanelHostFront* GetPanels() const { return m_panels.get(); }
    // The windows of the movies open in Test Movie tabs.
    swfviewer::TestMovieWindows* GetMovieWindows() const { return m_movies.get(); }

private:
    void InstallForcedViewActivation();
    class StatusLineTrace;

    App& m_app;
    nubraui::QtFront& m_front;
    Options m_options;
    std::unique_ptr<InteractiveHandlers> m_handlers;
    // What opens the document tabs and answers for them, which the
    // program's start-up makes.
    std::unique_ptr<QObject> m_tabs;
    std::unique_ptr<pellowhost::PanelHostFront> m_panels;
    std::unique_ptr<ColorPickerCommand> m_colorPicker;
    std::unique_ptr<swfviewer::TestMovieWindows> m_movies;
    std::unique_ptr<swfviewer::StartPageFront> m_startPage;
    std::unique_ptr<kestoauth::OutputPanelTraceHandler> m_outputTrace;
    std::unique_ptr<kestoauth::ErrorsPanelController> m_errors;
    std::unique_ptr<StatusLineTrace> m_statusLine;
    std::unique_ptr<DebuggerHost> m_debuggerHost;
    VrexDebugHost* m_previousDebuggerHost = nullptr;
    bool m_open = false;
    // The dialog presenter the window's replaced, put back by Close (once).
    nubraui::controls::UI_Dialog::Presenter* m_dialogPresenterBefore = nullptr;
    std::u16string m_applicationNameBefore;
    bool m_dialogPresenterInstalled = false;
};

} // namespace kestopro
