// The library's streams: the handles it hands out with its stream tables,
// and the streams it reads and writes through (the program's streams reached
// through their tables, and the package library's entry streams).
#pragma once

#include "wadrel/WadrelLibrary_p.h"
#include "wadrel/WadrelTables.h"

#include <memory>

namespace pkg {
class IPkgStream;
}

namespace wadrel::lib {

// The tables handed out with input and output stream handles.
const WadrelWord* InputStreamTable();
const WadrelWord* OutputStreamTable();

// A handle for the input stream table; takes the stream.
void* MakeInputHandle(std::unique_ptr<InStream> stream);
void* MakeOutputHandle(std::unique_ptr<OutStream> stream);

// An object of the program with the table that comes with it.
struct TableObject {
    void* object = nullptr;
    const WadrelWord* table = nullptr;
    // Entry n when the table has it (word 0 counts the entries that follow).
    WadrelWord entry(int n) const;
    // Gives the object back through entry 1 (its delete entry), once.
    void release();
};

// A program input stream (with its entry) read through their tables.
std::unique_ptr<InStream> MakeTableInStream(TableObject stream, TableObject owner);
std::unique_ptr<OutStream> MakeTableOutStream(TableObject stream, TableObject owner);

std::unique_ptr<InStream> MakePackageInStream(std::shared_ptr<pkg::IPkgStream> stream);
std::unique_ptr<OutStream> MakePackageOutStream(std::shared_ptr<pkg::IPkgStream> stream);

// Reads a whole stream, at most `limit` bytes; false when there was more.
bool ReadAll(InStream& in, std::string& out, size_t limit);

}  // namespace wadrel::lib
