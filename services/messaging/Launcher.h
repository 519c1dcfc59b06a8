// Starting a registered application: the program at its registered path
// is spawned with a fixed argument vector (never through a shell), and the
// launch parameters travel to it as the body of a message, held for it by
// a marker endpoint while it starts.
#pragma once

#include "services/messaging/FrontWindow.h"
#include "services/messaging/Runtime.h"

#include <functional>

namespace QvObjects::HarrowbyUtils {

class Launcher {
public:
    enum Focus { kFront = 0, kBackground = 1 };
    // How bringToFront finds the program: by its path (the only search).
    enum SearchHint { kByApplicationPath = 3 };
    static constexpr long kMaxSpecifier = 256;
    static constexpr long kMaxParameters = 65536;
    // Seconds a marker waits for the started process to take its
    // parameters.
    static constexpr int kHandOffSeconds = 20;

    // Spawns `path` with -specifier SPECIFIER -nostartupscreen [-instance
    // I]; the parameters, when given, wait for the new process under its
    // id. `processId` receives the new process's id (0 on failure).
    // A path beginning "https://" is an address: it is opened, followed by
    // "?sender=" and this application's name, with the desktop's handler
    // for addresses, as one argument (no process id).
    static bool launch(const SoString& specifier, const SoString& path, const SoString* launchParameters,
                       Focus focus, unsigned long* processId);
    // What opens an address: the desktop's handler unless set (tests set
    // their own; an empty function restores the handler).
    using AddressOpener = std::function<bool(const SoString& address)>;
    static void setAddressOpener(AddressOpener opener);
    // Brings the running program at `path` to the front: the window
    // manager of the session's X display is asked to activate the topmost
    // top-level window of a process running it. False when that could not
    // be asked (nothing happens; `answer` says why), and for a hint other
    // than kByApplicationPath (`answer` untouched).
    static bool bringToFront(const SoString& path, int hint, FrontWindow::Answer* answer = nullptr);
    static bool isProcessRunning(unsigned long processId);
    // Waits until every hand-off of this process has ended (a launcher
    // about to exit keeps the parameters for what it started).
    static void waitForHandOffs();
};

// The file `path` names after links are followed, or `path` unchanged.
SoString resolveAlias(const SoString& path);
bool fileExists(const SoString& path);

} // namespace QvObjects::HarrowbyUtils
