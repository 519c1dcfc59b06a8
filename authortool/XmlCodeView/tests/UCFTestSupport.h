// Helpers shared by the package library tests: a scratch folder per test,
// small zip files built byte by byte, hex fixtures and file helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ucftest {

// A fresh, empty folder for the running test below KESTO_TEST_ROOT (or the
// system's temporary folder).
std::string ScratchFolder();

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool ProgramAvailable(const char* name);
// Runs a shell command; answers its exit status and fills output with
// standard output and standard error together.
int RunCommand(const std::string& command, std::string* output = nullptr);
std::string ShellQuote(const std::string& text);

// "50 4B 03 04 ..." (white space ignored) to bytes.
std::string FromHex(const std::string& hex);

struct ZipEntrySpec {
    std::string name;
    std::string content;      // the bytes stored (already deflated when method is 8)
    uint16_t method = 0;
    uint32_t crc = 0;         // 0: computed from content for stored entries
    int64_t uncompressed = -1;  // -1: content size
    std::string extra;        // central extra field
};

// A zip file of the given entries, laid out as local header, data, central
// directory and end record, with the given archive comment.
std::string BuildZip(const std::vector<ZipEntrySpec>& entries, const std::string& comment = std::string());

// Raw deflate of bytes (no zlib header), and the CRC-32 of bytes.
std::string RawDeflate(const std::string& bytes);
uint32_t Crc32(const std::string& bytes);

}  // namespace ucftest
