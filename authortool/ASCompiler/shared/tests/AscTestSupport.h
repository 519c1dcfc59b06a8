// Helpers of the compiler's tests: bytes as readable hex text ("96 03
// 00"), for comparing written blocks with the bytes the format gives, and
// files in the case's scratch folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "XMLParser/LibXML2ParseHandler.h"
#include "mivrel/String.h"

namespace asctest {

inline std::string Hex(const unsigned char* bytes, long long count)
{
    std::string out;
    for (long long i = 0; i < count; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        if (i)
            out += ' ';
        out += b;
    }
    return out;
}

inline std::string Hex(const std::string& bytes)
{
    return Hex(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<long long>(bytes.size()));
}

// Error-text files are read with the application's XML parser.
inline void UseXmlParser()
{
    kestopro::InitParserFactory();
}

// The case's own scratch folder.
inline std::filesystem::path Scratch()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string());
}

// Writes the bytes to a file of the scratch folder and gives its path.
inline CString WriteFile(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = Scratch() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return CString::FromUtf8(path.string());
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace asctest
