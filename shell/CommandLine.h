// The command line as main receives it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kestopro {

// The application's name and version ("Kesto Pro 0.1").
std::string ApplicationNameAndVersion();
// What "--help" prints: every option the program takes.
std::string UsageText();

// "--help" or "--version" anywhere on the command line: prints the usage or
// the version to `out` and returns 0; -1 when neither is given.
int RunInformationOptions(int argc, const char* const* argv, std::ostream& out);

// Whether the command line or the environment names a display for the
// window: a "-platform" option, QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY.
bool HasDisplayFor(int argc, const char* const* argv);
// What a run without a display says before it exits with status 1.
std::string NoDisplayText();

// Every argument from UTF-8 to UTF-16, the program first.
std::vector<std::u16string> ArgumentsFromCommandLine(int argc, const char* const* argv);

// A first argument after the program that is a number of seconds is the
// launch time stamp: the launch began that long before `now` (seconds
// since the epoch). It is removed when the launch time it gives is
// positive, and returned; otherwise 0 is returned and the list is left as
// it is. Only an argument that is wholly a number counts, so a document
// whose name begins with a digit is not taken for a stamp.
double TakeLaunchTimeStamp(std::vector<std::u16string>& arguments, double now);

} // namespace kestopro
