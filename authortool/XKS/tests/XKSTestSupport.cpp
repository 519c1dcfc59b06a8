/*
 * Gives the tests an empty folder of their own on disk and moves whole files, assets and reserved
 * entries in and out of an open document as strings. The asset and reserved readers open a library
 * stream, take ownership of it and drain it through one shared loop. Library errors become test
 * failures at the spot, but they do not stop the calling test, which goes on with whatever the
 * helper returned. The helpers keep no state between calls; the document passed in must stay open
 * throughout.
 */
#include "XKSTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace xkstest {

namespace stdfs = std::filesystem;

std::string ScratchFolder(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    // The division binds tighter than the conditional, so the extra folder name is added to the
    // system's temporary folder and not to a root given by the environment. An empty variable
    // counts as unset.
    stdfs::path base = root && *root ? stdfs::path(root) : stdfs::temp_directory_path() / "kesto_xks_tests";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    // Parameterised tests have slashes in their names, which would nest folders: "A/B.C/0" becomes
    // "A_B.C_0".
    for (char& c : test)
        if (c == '/')
            c = '_';
    stdfs::path folder = base / test / name;
    std::error_code ec;
    // The error code overload keeps quiet when there is nothing to remove; create_directories
    // throws if the folder cannot be made.
    stdfs::remove_all(folder, ec);
    stdfs::create_directories(folder);
    return folder.string();
}

std::string ReadDiskFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look alike to the caller.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteDiskFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteAsset(wadr::CXKSFile& file, const std::string& path, const std::string& bytes,
                wadr::CXKS_FolderPathRoot root)
{
    xqelt::IQELTOutputStream* out = nullptr;
    xqelt::QELTError* error = file.openWriteAsset(path.c_str(), out, nullptr, true, wadr::kCompressionDeflated, root,
                                                  nullptr, false);
    // The message is built just on failure, when error is not null, so reading m_message here is
    // sound. ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(error, nullptr) << path << ": " << (error->m_message ? error->m_message : "");
    ASSERT_NE(out, nullptr);
    // Two writes, so streams that keep a cursor are exercised.
    size_t half = bytes.size() / 2;
    // 5 bytes go out as 2 and 3, a single byte as 0 and 1.
    EXPECT_EQ(out->writeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), half), half);
    EXPECT_EQ(out->writeBytes(reinterpret_cast<const uint8_t*>(bytes.data()) + half, bytes.size() - half),
              bytes.size() - half);
    delete out;
}

std::string ReadStream(xqelt::IQELTInputStream& stream)
{
    std::string content;
    uint8_t buffer[777];
    for (;;) {
        size_t got = stream.readBytes(buffer, sizeof buffer);
        if (got == 0)
            break;
        content.append(reinterpret_cast<const char*>(buffer), got);
    }
    return content;
}

std::string ReadAsset(wadr::CXKSFile& file, const std::string& path, wadr::CXKS_FolderPathRoot root)
{
    xqelt::IQELTInputStream* in = nullptr;
    xqelt::QELTError* error = file.openReadAsset(path.c_str(), in, root);
    EXPECT_EQ(error, nullptr) << path;
    // ASSERT needs a void function, so failure is recorded by EXPECT and a marker text is
    // returned, which also makes the caller's comparison fail.
    if (error || !in)
        return "<unreadable>";
    std::unique_ptr<xqelt::IQELTInputStream> owned(in);
    return ReadStream(*in);
}

void WriteReserved(wadr::CXKSFile& file, wadr::CXKS_Reserved_Files kind, const std::string& bytes)
{
    xqelt::IQELTOutputStream* out = nullptr;
    ASSERT_EQ(file.openWriteReserved(kind, out, wadr::kCompressionDeflated, nullptr), nullptr);
    EXPECT_EQ(out->writeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), bytes.size());
    delete out;
}

std::string ReadReserved(wadr::CXKSFile& file, wadr::CXKS_Reserved_Files kind)
{
    xqelt::IQELTInputStream* in = nullptr;
    xqelt::QELTError* error = file.openReadReserved(kind, in);
    EXPECT_EQ(error, nullptr);
    if (error || !in)
        return "<unreadable>";
    std::unique_ptr<xqelt::IQELTInputStream> owned(in);
    return ReadStream(*in);
}

std::vector<std::string> List(wadr::CXKSFile& file, wadr::CXKS_FolderPathRoot root)
{
    std::vector<std::string> paths;
    wadr::IKSItem* item = nullptr;
    for (;;) {
        wadr::IKSItem* next = nullptr;
        EXPECT_EQ(file.nextFolderItem(item, next, root), nullptr);
        // The cap ends a walk that never finishes after 1001 paths.
        if (!next || paths.size() > 1000)
            break;
        paths.push_back(next->getPath());
        item = next;
    }
    return paths;
}

}  // namespace xkstest
