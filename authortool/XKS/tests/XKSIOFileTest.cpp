// The media and cache file object over plain files and document files.
#include "XKS/MemContainer.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSIOFile.h"
#include "XKSTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace xkstest;

namespace {

// Widens one char to one UTF-16 unit without decoding UTF-8, so it suits ASCII paths; a two-byte
// character would come out as two wrong units.
std::u16string U16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

TEST(XksIoFile, NothingOpenReadsNothingAndWritesNothing)
{
    CXksIoFile file(CXksIoFile::kXksIoPlainFile);
    char buffer[4];
    EXPECT_FALSE(file.Write("ab", 2));
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    // Position 0 would be valid even in an empty file, so the refusal here comes from there being
    // no open file.
    EXPECT_FALSE(file.SetPos(0));
}

TEST(XksIoFile, PlainFilesAreWrittenBesideAndReplacedOnClose)
{
    std::string path = ScratchFolder("io") + "/sub/cache.bin";
    {
        CXksIoFile file(CXksIoFile::kXksIoPlainFile);
        // The folder "sub" is not made by the test: opening for writing has to create the missing
        // parent folders.
        ASSERT_TRUE(file.Open(U16(path).c_str(), CXksIoFile::kXksIoWrite, nullptr, 0, nullptr));
        EXPECT_TRUE(file.Write("old", 3));
    }
    // No Close was called. Leaving the block destroyed the object, and the destructor alone must
    // have put the finished file in place.
    EXPECT_EQ(ReadDiskFile(path), "old");
    CXksIoFile file(CXksIoFile::kXksIoPlainFile);
    ASSERT_TRUE(file.Open(U16(path).c_str(), CXksIoFile::kXksIoWrite, nullptr, 0, nullptr));
    EXPECT_TRUE(file.Write("newer", 5));
    EXPECT_EQ(ReadDiskFile(path), "old");  // the old file stays until the new one is complete
    file.Close();
    EXPECT_EQ(ReadDiskFile(path), "newer");
    // One object serves several files in turn, provided Close comes between two Opens.
    ASSERT_TRUE(file.Open(U16(path).c_str(), CXksIoFile::kXksIoRead, nullptr, 0, nullptr));
    EXPECT_EQ(file.GetSize(), 5u);
    char buffer[8];
    EXPECT_TRUE(file.SetPos(2));
    // "newer" has 5 bytes and the position is 2, so a request for 8 bytes yields the remaining 3;
    // a short read is no failure.
    EXPECT_EQ(file.Read(buffer, 8), 3u);
    file.Close();
    EXPECT_TRUE(file.Delete(U16(path).c_str(), nullptr, 0));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(XksIoFile, DocumentFilesGoThroughTheLibrary)
{
    wadr::CXKSFile* document = nullptr;
    ASSERT_EQ(wadr::CWadrel::OpenXKSCustom("io/doc", wadr::kContainerNew, document, wadr::getMemContainerFactory(),
                                           nullptr, nullptr),
              nullptr);
    CXksIoFile file(CXksIoFile::kXksIoDocumentFile);
    // A failed Open must leave the object usable, because the next line opens another name with
    // it.
    EXPECT_FALSE(file.Open(u"absent.dat", CXksIoFile::kXksIoRead, document, 1, nullptr));
    ASSERT_TRUE(file.Open(u"M 1.dat", CXksIoFile::kXksIoWrite, document, 1, nullptr));
    EXPECT_TRUE(file.Write("payload", 7));
    file.Close();
    ASSERT_TRUE(file.Open(u"M 1.dat", CXksIoFile::kXksIoRead, document, 1, nullptr));
    EXPECT_EQ(file.GetSize(), 7u);
    char buffer[16];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 7u);
    EXPECT_EQ(std::string(buffer, 7), "payload");
    file.Close();
    // A name that climbs out of its folder is refused at Open, even for writing, where a missing
    // file is otherwise no obstacle.
    EXPECT_FALSE(file.Open(u"../escape.dat", CXksIoFile::kXksIoWrite, document, 1, nullptr));
    EXPECT_TRUE(file.Delete(u"M 1.dat", document, 1));
    // The entry went with the first Delete, so the second finds nothing and reports false.
    EXPECT_FALSE(file.Delete(u"M 1.dat", document, 1));
    EXPECT_EQ(wadr::CWadrel::CloseXKS(document, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
