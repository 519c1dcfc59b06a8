// Helpers of the compiler's tests: bytes as readable hex text ("96 03
// 00"), for comparing written blocks with the bytes the format gives,
// files in the case's scratch folder, and a compile context that keeps its
// reports.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ASCompiler/shared/AsCompiler.h"
#include "ASCompiler/shared/AsScan.h"
#include "ASCompiler/shared/AsStream.h"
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

// A compile context that keeps a copy of every report it accepts.
class ReportingContext : public AsCompiler {
public:
    ReportingContext() : AsCompiler(nullptr, nullptr, 1) {}

    // The settings a parse of the given kind takes (the parse itself finds
    // nothing), then `text` as the scanner's only stream.
    void Setup(ACTIONTYPE type, int playerVersion, int asVersion, unsigned flags, const char16_t* text)
    {
        AsNode* root = nullptr;
        ParseString(type, u"", (flags & ~kAsParseModeMask) | 1, &root, playerVersion, asVersion);
        reports.clear();
        m_text = text;
        GetScanner()->ClearStreamStack();
        GetScanner()->PushStream(new AsStrStream(m_text.c_str(), u"script", 1, 0));
    }

    using AsCompiler::ReportError;
    void ReportError(AsError* error) override
    {
        AsCompiler::ReportError(error);
        reports.push_back(*error);
    }

    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const AsError& report : reports)
            ids.push_back(report.GetID());
        return ids;
    }

    std::vector<AsError> reports;

private:
    std::u16string m_text;
};

} // namespace asctest
