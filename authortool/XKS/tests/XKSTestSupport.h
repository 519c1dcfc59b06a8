// Shared helpers of the binding's tests: scratch folders and whole-file
// reads and writes through an open document.
#pragma once

#include "XKS/WadrelClient.h"

#include <string>
#include <vector>

namespace xkstest {

// An empty folder of its own under the test's scratch root.
std::string ScratchFolder(const std::string& name);

std::string ReadDiskFile(const std::string& path);
void WriteDiskFile(const std::string& path, const std::string& bytes);

// Asset helpers; they fail the running test on a library record.
void WriteAsset(wadr::CXKSFile& file, const std::string& path, const std::string& bytes,
                wadr::CXKS_FolderPathRoot root);
std::string ReadAsset(wadr::CXKSFile& file, const std::string& path, wadr::CXKS_FolderPathRoot root);
void WriteReserved(wadr::CXKSFile& file, wadr::CXKS_Reserved_Files kind, const std::string& bytes);
std::string ReadReserved(wadr::CXKSFile& file, wadr::CXKS_Reserved_Files kind);
std::string ReadStream(xqelt::IQELTInputStream& stream);
// The paths under a root, in the library's walk order.
std::vector<std::string> List(wadr::CXKSFile& file, wadr::CXKS_FolderPathRoot root);

}  // namespace xkstest
