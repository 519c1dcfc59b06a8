// Starting another program without a shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace utility {

// Starts `program` with `arguments` (its name comes first by itself) as a
// process of its own, never through a shell; with `searchPath` a bare name
// is looked up in PATH. The process is reaped in the background when it
// ends, so none is left as a zombie. False when it could not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool searchPath);
// The same; `ended` runs on a thread of its own once the process has ended
// and was reaped.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool searchPath,
                  std::function<void()> ended);

// The words of a command line or parameter text: blanks separate them,
// single and double quotes group (a backslash escapes inside double quotes
// and outside quotes); nothing is expanded. Empty for a text of blanks only
// or with a quote left open.
std::vector<std::string> SplitCommandLine(const std::string& text);

// An application folder (Name.app, or any folder): its program is the file
// inside it named like the folder without ".app", its version the first
// line of the file "version" beside that program.
std::string ApplicationFolderProgram(const std::string& folder);
bool ApplicationFolderVersion(const std::string& folder, std::string& version);

// Runs `program` (a path, never looked up in PATH) with `arguments`, never
// through a shell, and waits for it. A program still running after
// `timeoutSeconds` is stopped with the processes it started (`timedOut`
// set). The exit status, or -1 when it could not be started, was stopped
// or ended by a signal.
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments, int timeoutSeconds,
                      bool* timedOut = nullptr);

} // namespace utility
