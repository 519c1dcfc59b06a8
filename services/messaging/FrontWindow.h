// Bringing a running program to the front of the desktop: the processes
// whose program is a given file (/proc/<pid>/exe), the top-level window one
// of them shows (the window manager's list of its clients, by each
// window's _NET_WM_PID on this machine), and the window manager asked to
// activate it (_NET_ACTIVE_WINDOW). The X protocol library (libxcb) is
// loaded the first time it is needed: the messaging library links nothing
// beyond the C library and POSIX threads, and a process that has neither
// that library nor an X display is told so.
#pragma once

#include <sys/types.h>

#include <vector>

namespace QvObjects::HarrowbyUtils::FrontWindow {

// What a request to bring a program to the front came to.
enum Answer {
    kActivated,     // the window manager was asked to activate the window
    kNotRunning,    // no process of this user runs the program
    kNoWindow,      // none of its processes shows a top-level window there
    kNoDisplay,     // the session has no X display (or the library is missing)
    kNoActivation,  // no window manager there takes activation requests
};

// The processes that run the program at `path` (after links), lowest id first.
std::vector<pid_t> processesRunning(const char* path);

// Asks the window manager to activate the topmost top-level window of
// one of `processes`.
Answer activateWindowOf(const std::vector<pid_t>& processes);

} // namespace QvObjects::HarrowbyUtils::FrontWindow
