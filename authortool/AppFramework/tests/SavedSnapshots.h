// What a saved document holds, for comparing two saves: the files of a
// folder and the entries of a package with their bytes, and the first
// difference of two byte strings for failure messages.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "XmlCodeView/UCFZipPackage.h"

namespace savedsnapshots {

namespace fs = std::filesystem;

inline std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file below the folder with its bytes. The symbol dependency cache
// holds the moment it was written (after its four-byte version, eight 16-bit
// fields), which it compares with the document's own time when it is read:
// those bytes are left out.
inline std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        std::string bytes = FileBytes(entry.path());
        if (name == "bin/SymDepend.cache" && bytes.size() >= 20)
            bytes.replace(4, 16, 16, '\0');
        out[name] = bytes;
    }
    return out;
}

// Bytes as text, with those that are not printable as \xNN.
inline std::string Printable(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\n' || (u >= 0x20 && u < 0x7F)) {
            out += c;
        } else {
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return out;
}

// Where two byte strings first differ, for failure messages.
inline std::string FirstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const size_t from = i >= 60 ? i - 60 : 0;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i) + ":\n  " + Printable(a.substr(from, 160)) + "\n  " + Printable(b.substr(from, 160));
}

inline void ExpectSameFiles(const std::map<std::string, std::string>& want, const std::map<std::string, std::string>& got)
{
    for (const auto& [name, bytes] : want) {
        SCOPED_TRACE(name);
        auto it = got.find(name);
        ASSERT_NE(it, got.end()) << "missing";
        EXPECT_TRUE(it->second == bytes) << FirstDifference(bytes, it->second);
    }
    for (const auto& [name, bytes] : got)
        EXPECT_TRUE(want.count(name)) << "new file " << name;
}

// The entries of a package in the order of its central directory: name,
// stamp, method, CRC-32 and sizes, then the content. The symbol dependency
// cache's moment of writing is left out (with the CRC-32 and compressed size
// it changes), as in Snapshot; without `stamps` the entries' dates too
// (packages written at different moments).
inline std::vector<std::pair<std::string, std::string>> PackageSnapshot(const fs::path& path, bool stamps = true)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::shared_ptr<pkg::IPackage> package;
    try {
        package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(path.string(), std::ios_base::in);
    } catch (const std::exception& e) {
        ADD_FAILURE() << path << ": " << e.what();
        return out;
    }
    for (const auto& header : static_cast<pkg::zip::ZipPackage*>(package.get())->getCentralDir()->entries()) {
        const std::string name = header->getName();
        std::string content;
        if (name.empty() || name.back() != '/') {
            auto in = package->getFile(name, true)->open(std::ios_base::in | std::ios_base::binary);
            char buffer[16384];
            for (;;) {
                in->read(buffer, sizeof buffer);
                if (in->gcount() <= 0)
                    break;
                content.append(buffer, static_cast<size_t>(in->gcount()));
            }
        }
        const bool cache = name == "bin/SymDepend.cache" && content.size() >= 20;
        if (cache)
            content.replace(4, 16, 16, '\0');
        std::ostringstream record;
        if (stamps)
            record << "stamp " << header->dosDate() << ' ' << header->dosTime() << ' ';
        record << "method " << header->method()
               << " size " << header->fUncompressedSize;
        if (!cache)
            record << " crc " << header->crc() << " stored " << header->fCompressedSize;
        record << '\n' << content;
        out.emplace_back(name, record.str());
    }
    package->close();
    return out;
}

inline void ExpectSamePackage(const std::vector<std::pair<std::string, std::string>>& want,
                       const std::vector<std::pair<std::string, std::string>>& got)
{
    std::vector<std::string> wantNames, gotNames;
    for (const auto& entry : want)
        wantNames.push_back(entry.first);
    for (const auto& entry : got)
        gotNames.push_back(entry.first);
    ASSERT_EQ(gotNames, wantNames) << "entries and their order";
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].first);
        EXPECT_TRUE(got[i].second == want[i].second) << FirstDifference(want[i].second, got[i].second);
    }
}

}  // namespace savedsnapshots
