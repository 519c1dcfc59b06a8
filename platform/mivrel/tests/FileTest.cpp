/*
 * Checks file access on disk through CFile and in memory through CMemFile, covering position,
 * length, status and the ways calls fail. The disk tests share a fixture that gives each of them
 * an empty directory, so none depends on files left by another. The memory tests need no directory
 * and concentrate on who owns the buffer and when it may grow. Calls that return a success flag
 * are checked for false, and calls without one are expected to throw.
 */
#include "mivrel/File.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "mivrel/Exceptions.h"

namespace {

// SetUp runs before each test and clears the directory first, so leftovers from an earlier run
// cannot affect a result. The files of the last test stay on disk.
class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable replaces the system's temporary directory as root. Tests running at the
        // same time need different roots, since each clears the same subdirectory.
        const char* root = std::getenv("KESTO_TEST_ROOT");
        m_dir = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) / "mivrel_file";
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    CString PathOf(const char* name) const { return CString::FromUtf8((m_dir / name).string()); }

    std::filesystem::path m_dir;
};

TEST_F(FileTest, WriteReadSeekAndStatus)
{
    // The name is given as UTF-8 bytes and expected back as UTF-16, with GetFileTitle dropping the
    // extension.
    CString path = PathOf("n\xC3\xA4me.bin");
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        file.Write("hello world", 11);
        EXPECT_EQ(file.GetLength(), 11u);
        EXPECT_EQ(file.GetFileName(), u"n\u00e4me.bin");
        EXPECT_EQ(file.GetFileTitle(), u"n\u00e4me");
        file.Close();
        EXPECT_FALSE(file.IsOpen());
    }
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeReadWrite | CFile::shareDenyWrite));
    char buf[16] = {};
    EXPECT_EQ(file.Seek(6, CFile::begin), 6u);
    // Five of the eleven bytes remain after offset 6, so fewer than the 16 requested are returned.
    // The zeroed buffer supplies the terminator that EXPECT_STREQ needs.
    EXPECT_EQ(file.Read(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "world");
    // Reading at the end of the file returns 0 and does not throw.
    EXPECT_EQ(file.Read(buf, 4), 0u);
    // Five back from the end at 11 is 6, and one back from there is 5.
    EXPECT_EQ(file.Seek(-5, CFile::end), 6u);
    EXPECT_EQ(file.Seek(-1, CFile::current), 5u);
    EXPECT_THROW(file.Seek(-10, CFile::begin), CFileException);
    // Cutting the file to "hello" sets the size of 5 that the status and reopening checks below
    // rely on.
    file.SetLength(5);
    EXPECT_EQ(file.GetLength(), 5u);
    {
        // A duplicate shares the open file and its position.
        std::unique_ptr<CFile> twin(file.Duplicate());
        EXPECT_EQ(twin->Seek(1, CFile::begin), 1u);
        EXPECT_EQ(file.GetPosition(), 1u);
        file.LockRange(0, 2);
        file.UnlockRange(0, 2);
    }
    CFileStatus status;
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_size, 5u);
    // The time depends on the run, so it is only checked to be set.
    EXPECT_GT(status.m_mtime.GetTime(), 0);
    file.Close();

    // The static form takes a path and needs no open file.
    ASSERT_TRUE(CFile::GetStatus(path, status));
    EXPECT_EQ(status.m_size, 5u);
    EXPECT_EQ(status.m_szFullName, path);
    EXPECT_EQ(status.m_attribute & CFile::directory, 0);

    // Opening to write without modeCreate keeps the content.
    ASSERT_TRUE(file.Open(path, CFile::modeWrite));
    EXPECT_EQ(file.GetLength(), 5u);
    file.Close();
    // modeCreate alone would empty an existing file; modeNoTruncate keeps its five bytes.
    ASSERT_TRUE(file.Open(path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate));
    EXPECT_EQ(file.GetLength(), 5u);
    file.Close();
}

TEST_F(FileTest, FailuresNameTheirCause)
{
    CFile file;
    CFileException error;
    // Open reports failure by returning false and filling in the exception object. The constructor
    // further down has no return value and throws.
    EXPECT_FALSE(file.Open(PathOf("missing"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_strFileName, PathOf("missing"));
    // modeCreate makes the file but not its parent directory, so the missing parent gives the same
    // cause as a missing file.
    EXPECT_FALSE(file.Open(PathOf("missing/deeper"), CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // The path exists but is a directory, which is reported as denied access.
    EXPECT_FALSE(file.Open(CString::FromUtf8(m_dir.string()), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    EXPECT_FALSE(file.Open(u"", CFile::modeRead, &error));
    try {
        CFile opened(PathOf("missing"), CFile::modeRead);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
    char c;
    // None of the Open calls above succeeded, so the file is closed and reading from it throws.
    EXPECT_THROW(file.Read(&c, 1), CFileException);
    EXPECT_THROW(CFile::Remove(PathOf("missing")), CFileException);
    EXPECT_THROW(CFile::Rename(PathOf("missing"), PathOf("other")), CFileException);
    CFileStatus status;
    EXPECT_FALSE(CFile::GetStatus(PathOf("missing"), status));
}

TEST_F(FileTest, RenameAndRemove)
{
    {
        // The block ends before the rename so that the destructor has closed the file by then.
        CFile file(PathOf("a"), CFile::modeCreate | CFile::modeWrite);
        file.Write("x", 1);
    }
    CFile::Rename(PathOf("a"), PathOf("b"));
    CFileStatus status;
    EXPECT_FALSE(CFile::GetStatus(PathOf("a"), status));
    EXPECT_TRUE(CFile::GetStatus(PathOf("b"), status));
    CFile::Remove(PathOf("b"));
    EXPECT_FALSE(CFile::GetStatus(PathOf("b"), status));
}

TEST(MemFileTest, GrowsSeeksAndDetaches)
{
    CMemFile file(4);
    file.Write("abcdef", 6);
    EXPECT_EQ(file.GetLength(), 6u);
    EXPECT_EQ(file.GetPosition(), 6u);
    // Position 10 lies past the six bytes written. One byte there makes the length 11 and leaves
    // bytes 6 to 9 as the gap.
    file.Seek(10, CFile::begin);
    file.Write("z", 1);
    ASSERT_EQ(file.GetLength(), 11u);
    EXPECT_EQ(std::memcmp(file.GetData(), "abcdef\0\0\0\0z", 11), 0) << "a gap is filled with zeros";
    file.SeekToBegin();
    char buf[4] = {};
    EXPECT_EQ(file.Read(buf, 3), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);
    // The position was 3 after the read and is pulled back to the new end at 2.
    file.SetLength(2);
    EXPECT_EQ(file.GetLength(), 2u);
    EXPECT_EQ(file.GetPosition(), 2u);
    CFileStatus status;
    EXPECT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_size, 2u);

    // Detach hands the buffer to the caller, who releases it with std::free. The file is then
    // empty but can be written again.
    uint8_t* data = file.Detach();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[1], 'b');
    std::free(data);
    EXPECT_EQ(file.GetLength(), 0u);
    file.Write("q", 1);
    EXPECT_EQ(file.GetLength(), 1u);
    EXPECT_THROW(file.Open(u"x", CFile::modeRead), CNotSupportedException);
}

TEST(MemFileTest, FixedBufferRefusesToGrow)
{
    uint8_t buffer[4] = {1, 2, 3, 4};
    // Without a growth step the file works directly in the caller's array, and all four bytes
    // count as content from the start.
    CMemFile file(buffer, sizeof buffer);
    EXPECT_EQ(file.GetLength(), 4u);
    file.Seek(2, CFile::begin);
    file.Write("xy", 2);
    EXPECT_EQ(buffer[3], 'y');
    // The position is at the end, so this write needs a fifth byte. It throws and leaves the
    // length at 4.
    EXPECT_THROW(file.Write("z", 1), CMemoryException);
    EXPECT_EQ(file.GetLength(), 4u);
}

TEST(MemFileTest, GrowableAttachedBufferIsTakenOver)
{
    // The buffer must come from malloc because the file takes it over and may reallocate it. The
    // test therefore does not free it.
    auto* buffer = static_cast<uint8_t*>(std::malloc(2));
    buffer[0] = 'a';
    buffer[1] = 'b';
    CMemFile file;
    file.Attach(buffer, 2, 16);
    // Without this the write would begin at offset 0 and replace "ab". From offset 2, six more
    // bytes give a length of 8.
    file.SeekToEnd();
    file.Write("cdefgh", 6);
    EXPECT_EQ(file.GetLength(), 8u);
    EXPECT_EQ(std::memcmp(file.GetData(), "abcdefgh", 8), 0);
}

} // namespace
