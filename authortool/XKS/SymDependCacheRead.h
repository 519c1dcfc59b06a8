// Reading the symbol dependency cache "bin/SymDepend.cache" of a document: for
// each library item, the symbols that refer to it. The file (little-endian):
// version (int32, 103; newer versions keep this layout), the time of writing
// as eight uint16 (year, month, day of week, day, hour, minute, second,
// milliseconds; local time), the entry count N, N names (int16 length L,
// then L bytes: the UTF-8 library path and a zero byte), the marker 44478,
// then per entry a count C and C int32 positions in the name list.
//
// Every count and length is bounded by the bytes the file has left: a
// damaged cache reads as empty and asks for a rebuild. Names and positions
// that do not resolve to items of the document are passed over.
#pragma once

#include "mivrel/String.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CLibraryItem;

namespace wadr {
class CXKSFile;
}

struct SymDependCacheContent {
    std::map<CLibraryItem*, std::vector<CLibraryItem*>> dependencies;
    bool rebuildNeeded = true;
    bool outOfDate = false;
};

inline constexpr int32_t kSymDependCacheVersion = 103;
inline constexpr uint32_t kSymDependCacheMarker = 44478;
inline constexpr const char16_t* kSymDependCacheName = u"SymDepend.cache";

// Reads the cache bytes; true when read completely. `documentPath` is the
// document folder or package, `folder` tells which (for the time test).
bool ReadSymDependCacheBytes(const std::string& bytes, const CString& documentPath, bool folder,
                             const std::map<CString, CLibraryItem*>& itemsByPath, SymDependCacheContent& out);
// Reads "SymDepend.cache" of the open document.
bool ReadSymDependCacheFromXKS(wadr::CXKSFile* file, const CString& documentPath, bool folder,
                               const std::map<CString, CLibraryItem*>& itemsByPath, SymDependCacheContent& out);

// Whether the document's main file changed outside the program since the
// cache was written: its modification time is before the stamp (seconds
// since 1970) or more than 120 seconds after it. A main file that does not
// exist counts as current.
bool SymDependCacheOutOfDate(int64_t stampSeconds, int32_t stampMilliseconds, const CString& documentPath,
                             bool folder);
