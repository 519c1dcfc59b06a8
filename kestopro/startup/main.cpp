// kestopro: starts the application on the Qt front, runs the command line
// or the event loop, and shuts down in order.
#include "Java/JavaVMSupport.h"
#include "nubraui/QtFront.h"
#include "shell/App.h"
#include "shell/CommandLine.h"
#include "shell/ExitGuard.h"
#include "shell/PublishCommand.h"
#include "shell/window/ApplicationWindow.h"
#include "selftest/harness/KestoUnitTests.h"
#include "UnitTests/UnitTestSuites.h"
#include "Utility/MasterHandlers.h"

#include <QApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// SIGINT and SIGTERM end the session: the handler only writes a byte to a
// pipe that the event loops watch.
int s_signalPipe[2] = {-1, -1};
bool s_endOfSession = false;

void OnQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(s_signalPipe[1], &byte, 1);
}

std::unique_ptr<QSocketNotifier> WatchQuitSignals(nubraui::QtFront& front)
{
    if (pipe(s_signalPipe) != 0)
        return nullptr;
    for (int fd : s_signalPipe)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto notifier = std::make_unique<QSocketNotifier>(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [&front] {
        char bytes[16];
        while (read(s_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        // Nobody may be there to answer a question: the session ends now,
        // from whatever window or message is up (every event loop, modal
        // ones too, returns; none starts again). The documents close once
        // the loops are left.
        s_endOfSession = true;
        QCoreApplication::exit(0);
        front.ExitEventLoop();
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
    // The environment of the hosted Java runtime, set before any thread runs.
    JavaVMSupport::initJavaEnvValues();
    // Publishing from the command line needs no display: it runs before the
    // toolkit starts (with the built-in tests' console command).
    if (kestopro::IsPublishCommand(argc, argv)) {
        KestoUnitTests::Initialize();
        const int status = kestopro::RunPublishCommandLine(argc, argv, std::cerr);
        KestoUnitTests::Terminate();
        return status;
    }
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
    // A test run answers every question itself.
    const bool unitTests = arguments.size() >= 2 && arguments[1].rfind(u"UnitTest", 0) == 0;
    const bool interactive =
        !unitTests && std::find(arguments.begin(), arguments.end(), u"--quit-after-load") == arguments.end();

    nubraui::QtFront front;
    kestopro::App app(stamp);
    app.SetUIFront(&front);
    // Message boxes and the application's questions for interactive runs;
    // --quit-after-load keeps the default handlers.
    kestopro::ApplicationWindow::Options options;
    options.interactive = interactive;
    kestopro::ApplicationWindow window(app, front, options);
    // The built-in tests: registered at every start, run by "UnitTest".
    KestoUnitTests::InstallBuiltInSuites();
    app.GetInitApplicationHooks().Register("UnitTests", [] { KestoUnitTests::Initialize(); });
    app.GetTerminationHooks().Register("UnitTests", [] { KestoUnitTests::Terminate(); });
    app.SetUnitTestRunner([](const std::vector<std::u16string>& a) {
        const bool failed = KestoUnitTests::Execute(a);
        // The count of failures stays the last line of standard error: what
        // the toolkit would report after it (the web engine starting late
        // on a busy machine, say) goes unsaid.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return failed ? 1 : 0;
    });
    // A test seam: with KESTO_REPORT_PLUGIN_HOST set, the plug-in host's
    // start and end and the debugger's shut-down step go to standard error.
    if (const char* report = std::getenv("KESTO_REPORT_PLUGIN_HOST"); report && *report) {
        app.SetPlugInHostReport([](const std::string& line) { std::cerr << "plug-in host: " << line << "\n"; });
        app.GetTerminationHooks().Register("Debugger", [] { std::cerr << "plug-in host: Debugger step\n"; });
    }

    try {
        app.Initialize();
        window.Open();
    } catch (const std::exception& e) {
        std::cerr << "kestopro: start-up failed: " << e.what() << "\n";
        return 1;
    }
    const std::unique_ptr<QSocketNotifier> quitSignals = WatchQuitSignals(front);
    appInitTime = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());

    if (arguments.size() > 1)
        app.ProcessCommandLineParamsAndRunEventLoop(arguments);
    else
        app.RunEventLoop();
    if (s_endOfSession)
        app.CloseDocumentsForEndOfSession();
    app.TerminateApplication();
    window.Close();
    return app.GetExitStatus();
}
