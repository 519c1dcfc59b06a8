// The built-in SWF dumper: turns one SWF movie into an XML-shaped text that
// lists the movie tag by tag. The same entry point serves the test harness and
// the command-line tool.
#pragma once

#include <cstdio>

namespace swfdumplib {

// Runs one dump as the command line asks: options, input file, optional output
// file (standard output otherwise). argv[0] is ignored. Returns 0 after a dump
// was attempted (also when it failed) and -1 when no input file was named.
int SwfDump(int argc, char const** argv);

// Prints the usage text to the standard error stream.
void usage();

// printf-style writers of the dump. dumpxmlstr always writes (the element
// skeleton); dumpstr writes details and is silent under the brief option.
// Both return 1.
int dumpstr(FILE* out, char const* format, ...) __attribute__((format(printf, 2, 3)));
int dumpxmlstr(FILE* out, char const* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace swfdumplib
