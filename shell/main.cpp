// kestopro: starts the application on the Qt front, runs the command line
// or the event loop, and shuts down in order.
#include "nubraui/QtFront.h"
#include "nubraui/audio/QtAudio.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/dialogs/QtFileDialogs.h"
#include "Dialogs/Alerts.h"
#include "Dialogs/TarvelProgressDialog.h"
#include "Dialogs/standin/PresetShapeIlskDialogs.h"
#include "Dialogs/standin/MoveGuideIlskDialog.h"
#include "shell/AlertHandlers.h"
#include "shell/App.h"
#include "shell/CommandLine.h"
#include "shell/ExitGuard.h"
#include "shell/PublishCommand.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "Tools/src/panel/ToolsPanel.h"
#include "Tools/src/ToolCommands.h"
#include "ui/UI_TarvelControls_Kesto/ColorPickerDialog.h"
#include "ui/swfviewer/front/StartPageFront.h"
#include "ui/swfviewer/front/TestMovieWindows.h"
#include "Utility/MasterHandlers.h"
#include "revozodod/UTF.h"
#include "Timeline/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "Timeline/TimelineCaptures.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "Library/panel/LibraryPanel.h"
#include "TarvelDialogs/SymbolPropertiesDialog.h"
#include "Dialogs/standin/SymbolInstanceDialogs.h"
#include "nubraui/controls/QtMultiColumnTree.h"

#include <QApplication>
#include <QMainWindow>
#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// SIGINT and SIGTERM ask the application to quit in order: the handler
// only writes a byte to a pipe that the event loop watches.
int s_signalPipe[2] = {-1, -1};

void OnQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(s_signalPipe[1], &byte, 1);
}

std::unique_ptr<QSocketNotifier> WatchQuitSignals(kestopro::App& app)
{
    if (pipe(s_signalPipe) != 0)
        return nullptr;
    for (int fd : s_signalPipe)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto notifier = std::make_unique<QSocketNotifier>(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [&app] {
        char bytes[16];
        while (read(s_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        nubraui::ApplicationCallHold::RunOrDefer([&app] { app.QuitApp(); });
    });
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return notifier;
}

} // namespace

int main(int argc, char** argv)
{
    // Publishing from the command line needs no display: it runs before the toolkit starts.
    if (kestopro::IsPublishCommand(argc, argv))
        return kestopro::RunPublishCommandLine(argc, argv, std::cerr);
    if (const int status = kestopro::RunInformationOptions(argc, argv, std::cout); status >= 0)
        return status;
    // The toolkit ends the process when it finds no display: say so first.
    if (!kestopro::HasDisplayFor(argc, argv)) {
        std::cerr << kestopro::NoDisplayText();
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    // The toolkit calls exit(1) from inside the event loop when the display
    // goes away: from here until main returns, such an exit ends the process
    // without the static destructors, which would run against main's objects.
    const kestopro::ExitGuard exitGuard;
    // The toolkit takes its own options (such as -platform) off the command line first.
    nubraui::Toolkit toolkit(argc, argv);
    std::vector<std::u16string> arguments = kestopro::ArgumentsFromCommandLine(argc, argv);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const double stamp = kestopro::TakeLaunchTimeStamp(arguments, now);
    const bool interactive =
        std::find(arguments.begin(), arguments.end(), u"--quit-after-load") == arguments.end();

    nubraui::QtFront front;
    kestopro::App app(stamp);
    app.SetUIFront(&front);
    // Message boxes and the application's questions for interactive runs;
    // --quit-after-load keeps the default handlers.
    std::unique_ptr<kestopro::InteractiveHandlers> handlers;
    if (interactive) {
        handlers = std::make_unique<kestopro::InteractiveHandlers>(app);
        // Long operations get their progress windows.
        app.GetInitApplicationHooks().Register("ProgressFactory", [] {
            kestoprocore::ui::SetProgressIndicatorFactory(
                std::make_unique<tarvel::dialogs::TarvelProgressDialogFactory>());
        });
    }
    tarvel::sketch_controller::SetPlatformWindowSource(
        [&front]() -> tarvel::sketch_controller::PlatformWindow { return front.GetMainWindow(); });
    // File > Open and Save As show the toolkit's file dialogs.
    nubraui::dialogs::InstallQtFileDialogs();
    // Playback sounds go to the desktop's audio device when there is one.
    nubraui::audio::InstallQtAudioOutput();
    // Layout dialogs run modally in the toolkit's windows.
    nubraui::controls::InstallQtDialogPresenter();
    // Panels that draw themselves show their layouts' controls as widgets.
    nubraui::controls::InstallQtControlHosts();
    // Alt-clicks with the rectangle and oval tools ask the shape's size first.
    tarvel::dialogs::InstallPresetShapeDialogs();
    tarvel::dialogs::InstallMoveGuideDialog();
    // New Symbol, Convert to Symbol and Duplicate Symbol ask through their
    // dialogs.
    tarvel::dialogs::InstallSymbolDialogs();
    // The Properties panel's symbol name opens the symbol's properties.
    tarvel::dialogs::GetSymbolInstanceDialogRunners().symbolProperties = [](CSketchDoc* doc, CDocumentPage* symbol) {
        tarvel::dialogs::DoSymbolPropertiesDialog(doc, symbol);
    };
    // Timeline views: theme colours, the selection manager, icons.
    tarvel::InstallTrackControlServices();
    // Window > Timeline builds the Timeline panel.
    tarvel::RegisterTimelinePanel();
    // Window > Properties builds the Properties panel. It keeps its type
    // while frames are dragged in the timeline and stays still while the
    // timeline plays.
    tarvel::RegisterPropertiesPanel();
    tarvel::PIManager::SetFrameDragTest([] {
        nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get();
        return nodes && dynamic_cast<tarvel::FrameHitCapture*>(nodes->GetInputCapture()) != nullptr;
    });
    tarvel::PIManager::SetTimelinePlayingTest([](CSketchView* view) {
        const tarvel::TarvelTrackControl* timeline = tarvel::FindTimelineTrackControl();
        return timeline && timeline->GetCurrentView() == view && timeline->InPlayMode();
    });
    // Window > Library builds the Library panel.
    tarvel::RegisterLibraryPanel();
    nubraui::controls::InstallQtDragFactory();

    try {
        app.Initialize();
    } catch (const std::exception& e) {
        std::cerr << "kestopro: start-up failed: " << e.what() << "\n";
        tarvel::sketch_controller::SetPlatformWindowSource(nullptr);
        return 1;
    }
    // A tab per drawing document in the main window.
    DocumentTabHost tabs(app, front.GetMainWindow());
    // The panels around them (Window > Timeline, Tools, ...).
    pellowhost::PanelFactory::RegisterPanelClass(pellowhost::kToolsPanel,
                                                 [](pellowhost::ITabType, std::u16string) { return kestoauth::ToolsPanel::Make(); });
    std::unique_ptr<pellowhost::PanelHostFront> panels;
    try {
        panels = std::make_unique<pellowhost::PanelHostFront>(app, front.GetMainWindow());
    } catch (const std::exception& e) {
        std::cerr << "kestopro: start-up failed: " << e.what() << "\n";
        tarvel::sketch_controller::SetPlatformWindowSource(nullptr);
        return 1;
    }
    // Window > Color Picker...
    kestopro::ColorPickerCommand colorPicker;
    app.GetCommandHandler().AddAttachment(&colorPicker);
    // Window > Tools and the tools' keys choose tools.
    app.GetCommandHandler().AddAttachment(kestopro::ToolCommandAttachment::GetInstance());
    // Movies opened as files play in windows of their own.
    kestopro::swfviewer::TestMovieWindows movies(front.GetMainWindow());
    // The start page over the document tabs while no document is open.
    kestopro::swfviewer::StartPageFront startPage(tabs.GetTabs());
    const std::unique_ptr<QSocketNotifier> quitSignals = WatchQuitSignals(app);
    appInitTime = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());

    if (arguments.size() > 1)
        app.ProcessCommandLineParamsAndRunEventLoop(arguments);
    else
        app.RunEventLoop();
    app.TerminateApplication();
    app.GetCommandHandler().RemoveAttachment(&colorPicker);
    app.GetCommandHandler().RemoveAttachment(kestopro::ToolCommandAttachment::GetInstance());
    panels.reset();
    pellowhost::PanelFactory::RegisterPanelClass(pellowhost::kToolsPanel, nullptr);
    kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
    handlers.reset();
    tarvel::sketch_controller::SetPlatformWindowSource(nullptr);
    return app.GetExitStatus();
}
