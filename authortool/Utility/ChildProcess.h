// Starting another program without a shell.
#pragma once

#include <string>
#include <vector>

namespace utility {

// Starts `program` with `arguments` (its name comes first by itself) as a
// process of its own, never through a shell; with `searchPath` a bare name
// is looked up in PATH. The process is reaped in the background when it
// ends, so none is left as a zombie. False when it could not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool searchPath);

// Runs `program` (a path, never looked up in PATH) with `arguments`, never
// through a shell, and waits for it. A program still running after
// `timeoutSeconds` is stopped with the processes it started (`timedOut`
// set). The exit status, or -1 when it could not be started, was stopped
// or ended by a signal.
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments, int timeoutSeconds,
                      bool* timedOut = nullptr);

} // namespace utility
