// Helpers shared by the reading handler's source files.
#pragma once

#include <string>

namespace wadr {
class CXKSFile;
}

namespace xksread {

// Keeps the user interface alive during long reads (nothing to do headless).
inline void Spin() {}

// "Could not load scene into memory..." in the trace: once per run, or
// every time.
void TraceDamagedOnce();
void TraceDamaged();

// The whole of a file of the document's binary folder; false when it cannot
// be read. A file that is not in the document reads as no bytes.
bool ReadBinaryFromPackage(wadr::CXKSFile* file, const char* path, std::string& out);

// The shape scratch of a read, made with the document handler.
void AcquireShapeData();
void ReleaseShapeData();

}  // namespace xksread
