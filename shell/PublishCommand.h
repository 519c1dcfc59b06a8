// Publishing from the command line: `kestopro --publish DOC [OUT.swf]`
// opens DOC as File > Open does, exports it as a SWF movie with the
// settings of its current publish profile, and writes OUT. Without OUT the
// movie goes where the profile names it (default names off), which must lie
// within the folder the default names go to; with default names, beside
// DOC, named after it with ".swf". The page and the images the profile
// asks for go beside the movie, named after it. It needs no display: the
// Output-panel lines and the messages go to standard error.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "SWFExport/PublishBeside.h"

namespace kestopro {

// Whether the command line (the program first) asks for publishing.
bool IsPublishCommand(int argc, const char* const* argv);

// The answer a headless run gives a message box of these flags: its default
// button, Yes for the questions (Yes/No and Yes/No/Cancel), else OK.
int HeadlessAlertAnswer(unsigned flags);

// Runs the command with the arguments after "--publish"; the exit status:
// 0 published, 1 the document could not be opened or exported (or the
// folder the profile names is missing, or a page or image the profile asks
// for was not written beside the movie), 2 wrong use (also an output that
// would overwrite the document, a profile's movie name outside the folder of
// default names without OUT, or an option other than "--quit-after-load",
// which is ignored). Nothing is written on wrong use.
int RunPublishCommand(const std::vector<std::string>& arguments, std::ostream& err);
// The same with the arguments that follow "--publish" on the command line.
int RunPublishCommandLine(int argc, const char* const* argv, std::ostream& err);

} // namespace kestopro
