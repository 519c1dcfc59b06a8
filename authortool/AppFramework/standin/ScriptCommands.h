// Stand-in for what the stage view's commands and the code editor need of
// the script host until it exists: running a script file, or a script's
// text, as a command. No host is installed here, so no script runs; a test
// installs a runner in the host's place. The script host replaces this
// header's content; callers keep including it.
#pragma once

#include <functional>
#include <utility>

#include "mivrel/String.h"

namespace JSInterp {

// Runs the script file `file` (a full path) and gives its result text;
// with `asStep` the run is an undoable step of its own. True when it ran.
using CommandRunner = std::function<bool(const CString& file, CString* result, bool asStep)>;

inline CommandRunner& CommandRunnerSlot()
{
    static CommandRunner runner;
    return runner;
}

// A host is there to run scripts.
inline bool CanRunCommand()
{
    return static_cast<bool>(CommandRunnerSlot());
}

// False, with `result` untouched, without a host.
inline bool RunCommand(const CString& file, CString* result, bool asStep)
{
    CString ignored;
    const CommandRunner& runner = CommandRunnerSlot();
    return runner && runner(file, result ? result : &ignored, asStep);
}

// Installs the runner (empty: none) and answers the one it replaces.
inline CommandRunner SetCommandRunner(CommandRunner runner)
{
    return std::exchange(CommandRunnerSlot(), std::move(runner));
}

// Runs a script's text, named `fileName` in its messages; with `asStep`
// the document edits of the run are one undoable step. True when it ran.
using TextRunner = std::function<bool(const CString& script, const CString& fileName, CString* result, bool asStep)>;

inline TextRunner& TextRunnerSlot()
{
    static TextRunner runner;
    return runner;
}

inline bool CanRunScriptText()
{
    return static_cast<bool>(TextRunnerSlot());
}

inline bool RunCommand(const CString& script, const CString& fileName, CString* result, bool asStep)
{
    CString ignored;
    const TextRunner& runner = TextRunnerSlot();
    return runner && runner(script, fileName, result ? result : &ignored, asStep);
}

inline TextRunner SetTextRunner(TextRunner runner)
{
    return std::exchange(TextRunnerSlot(), std::move(runner));
}

} // namespace JSInterp
