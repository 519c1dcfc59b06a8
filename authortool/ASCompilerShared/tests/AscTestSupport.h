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

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsScan.h"
#include "ASCompilerShared/AscArchive.h"
#include "ASCompilerShared/AsStream.h"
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

// A node (or scope) held by the test for its lifetime.
template <class T>
class Held {
public:
    explicit Held(T* node) : m_node(node)
    {
        if (node)
            node->AddRef();
    }
    ~Held()
    {
        if (m_node)
            m_node->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return m_node; }
    T* get() const { return m_node; }

private:
    T* m_node;
};

// The child record of a node (presence byte, type id, record).
inline std::string WriteRecord(AsNode* node)
{
    AscArchive archive(AscArchive::store);
    AsNode::SerializeChild(archive, &node);
    const AscMemOutputStream& out = archive.Output();
    return std::string(reinterpret_cast<const char*>(out.GetBuffer()), static_cast<size_t>(out.GetLength()));
}

// The node of a child record with one reference for the caller; null when
// the record was refused (what was read is dropped) or absent. `rest`
// receives the bytes left unread.
inline AsNode* ReadRecord(const std::string& bytes, int* rest = nullptr)
{
    AscArchive archive(AscArchive::load);
    archive.Input().Assign(bytes.data(), static_cast<int>(bytes.size()));
    AsNode* node = nullptr;
    AsNode::SerializeChild(archive, &node);
    if (rest)
        *rest = archive.Input().Remaining();
    if (archive.Failed() && node) {
        node->Release();
        node = nullptr;
    }
    return node;
}

// Record bytes written by hand, for older versions and damaged records.
class RecordBytes {
public:
    RecordBytes& Byte(unsigned value)
    {
        bytes.push_back(static_cast<char>(value & 0xFF));
        return *this;
    }
    RecordBytes& Int(int value)
    {
        const auto v = static_cast<unsigned>(value);
        for (int shift = 0; shift < 32; shift += 8)
            Byte(v >> shift);
        return *this;
    }
    RecordBytes& Text(const std::u16string& text)
    {
        Int(static_cast<int>(text.size()) + 1);
        for (char16_t unit : text)
            Byte(unit).Byte(unit >> 8);
        return Byte(0).Byte(0);
    }
    RecordBytes& Narrow(const std::string& text)
    {
        Int(static_cast<int>(text.size()) + 1);
        bytes += text;
        return Byte(0);
    }
    // A present child of a node type: the record follows.
    RecordBytes& Child(int type) { return Byte(1).Int(type); }
    RecordBytes& Absent() { return Byte(0); }
    // The common framing of a node record.
    RecordBytes& Framing(const std::u16string& typeName = u"", int version = 1, int line = 0)
    {
        return Byte(static_cast<unsigned>(version)).Int(0).Int(0).Int(0).Int(line).Text(typeName);
    }
    RecordBytes& Raw(const std::string& more)
    {
        bytes += more;
        return *this;
    }

    std::string bytes;
};

} // namespace asctest
