// The built-in SWF dump through the hosted compiler: the movie's tags and the
// classes, methods and instructions of its bytecode, as the compiler's own
// readers see them, written to a text file.
#pragma once

#include <string>

namespace selftest {

// Dumps the movie at `swfPath` into `dumpPath` (full paths, UTF-8) on a
// compiler link of its own; false when the compiler does not start or the
// dump fails (an existing dump file is then left as it was).
bool DumpSwfThroughCompiler(const std::string& swfPath, const std::string& dumpPath);

}  // namespace selftest
