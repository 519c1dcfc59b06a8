// Publishing from the command line: `kestopro --publish DOC [OUT.swf]`
// opens DOC as File > Open does, exports it as a SWF movie with the
// settings of its current publish profile, and writes OUT (by default
// beside DOC, named after it with ".swf"). It needs no display: the
// Output-panel lines and the messages go to standard error.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kestopro {

// Whether the command line (the program first) asks for publishing.
bool IsPublishCommand(int argc, const char* const* argv);

// The default output of a document path: its folder, its name without the
// extension, ".swf".
std::string DefaultPublishOutput(const std::string& documentPath);

// Runs the command with the arguments after "--publish"; the exit status:
// 0 published, 1 the document could not be opened or exported, 2 wrong use.
int RunPublishCommand(const std::vector<std::string>& arguments, std::ostream& err);
// The same with the arguments that follow "--publish" on the command line.
int RunPublishCommandLine(int argc, const char* const* argv, std::ostream& err);

} // namespace kestopro
