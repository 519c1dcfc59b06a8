// Whether a debug session holds the debugger: the workspace commands (New,
// Reset and Delete Workspace and the switcher's items) are off meanwhile.
// The debugger, which stands above the panel host, installs the question as
// the program starts (Debugger/DebuggerInstall.cpp, linked into every
// program that links the host); without it no session runs.
#pragma once

namespace pellowhost {

using DebugSessionQuery = bool (*)();

// Installs the question (null: none); returns the previous one.
DebugSessionQuery SetDebugSessionQuery(DebugSessionQuery query);
// The installed question's answer; false without one.
bool IsDebugSessionRunning();

} // namespace pellowhost
