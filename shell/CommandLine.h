// The command line as main receives it.
#pragma once

#include <string>
#include <vector>

namespace kestopro {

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
