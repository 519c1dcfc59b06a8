// The stdio and in-memory file systems the library reaches packages through.
#include "XKS/InMemoryPKGFileSystem.h"
#include "XKS/SampleFileSystem.h"
#include "XKSTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

using namespace xkstest;

namespace {

using FilePtr = std::unique_ptr<xqelt::IQELTFile>;

TEST(TempFileNames, CarryTheProcessIdAndDifferFromOneToTheNext)
{
    int32_t pid = 0;
    uint16_t counter = 0, key = 0;
    // The three values go in as zeros and are filled by reference, which is why key is checked for
    // a nonzero value at the end. The same variables then feed both name calls.
    SeedTempFileNames(pid, counter, key);
    std::string first = MakeTempFileName(pid, counter, key);
    std::string second = MakeTempFileName(pid, counter, key);
    // regex_match needs the whole string to fit: "ucf", then at least nine uppercase hex digits.
    // The open-ended {5,} lets a large process id widen the name, while the last four digits have
    // a fixed width.
    std::regex form("ucf[0-9A-F]{5,}[0-9A-F]{4}");
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_TRUE(std::regex_match(second, form)) << second;
    EXPECT_NE(first, second);
    EXPECT_NE(key, 0);
}

TEST(SampleFileSystem, TemporaryFilesAreMadeReopenedAndDeleted)
{
    Sample_QELTFileSystem fs(ScratchFolder("tmp"));
    FilePtr file(fs.createTempFile());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getMode(), xqelt::kQELTOpenReadWrite);
    EXPECT_EQ(file->getCapabilities(), 31);
    ASSERT_TRUE(file->write("hello", 5));
    // Copied into a std::string because the name is still needed after the file is closed, for
    // reopening and for deleting.
    std::string name = file->getName();
    EXPECT_TRUE(file->close());
    EXPECT_FALSE(file->write("x", 1));  // closed
    // A temporary file can be reopened for reading only. The file exists at this point, as the
    // next open shows, so the null comes from the mode.
    EXPECT_EQ(fs.reopenTempFileByName(name.c_str(), xqelt::kQELTOpenWrite), nullptr);
    FilePtr again(fs.reopenTempFileByName(name.c_str(), xqelt::kQELTOpenRead));
    ASSERT_NE(again, nullptr);
    char buffer[8];
    int got = 0;
    // Eight bytes are asked for and five exist. A short read still succeeds, and got tells how
    // many bytes of the buffer are valid.
    ASSERT_TRUE(again->read(buffer, sizeof buffer, got));
    EXPECT_EQ(std::string(buffer, got), "hello");
    int64_t position = 0;
    EXPECT_TRUE(again->tell(position));
    EXPECT_EQ(position, 5);
    // The reader is released before the delete, since some platforms, Windows among them, refuse
    // to delete a file that is still open.
    again.reset();
    EXPECT_TRUE(fs.deleteTempFileByName(name.c_str()));
    // On disk a second delete reports false because the file is gone. The in-memory file system
    // answers true in the same situation.
    EXPECT_FALSE(fs.deleteTempFileByName(name.c_str()));
}

TEST(SampleFileSystem, WithoutATemporaryFolderMakesNoTemporaryFile)
{
    Sample_QELTFileSystem fs("");
    EXPECT_EQ(fs.createTempFile(), nullptr);
    EXPECT_EQ(fs.openFile("x", static_cast<xqelt::QELT_OpenMode>(7)), nullptr);
}

TEST(InMemoryFileSystem, TheMainFileAnswersEveryNameAndModeOneEmptiesIt)
{
    InMemoryPKG_QELTFileSystem fs;
    FilePtr a(fs.openFile("kestoMemoryFile.ksa", xqelt::kQELTOpenWrite));
    ASSERT_TRUE(a->write("0123456789", 10));
    // Another name reaches the same bytes, and reading starts at the beginning although a has just
    // written ten bytes.
    FilePtr b(fs.openFile("other name", xqelt::kQELTOpenRead));
    char buffer[16];
    int got = 0;
    ASSERT_TRUE(b->read(buffer, 10, got));
    EXPECT_EQ(std::string(buffer, got), "0123456789");
    // Capacity is the room allocated and size is the content: ten bytes written still reserve
    // 32768.
    EXPECT_EQ(fs.mainFile().capacity(), 32768u);
    EXPECT_EQ(fs.mainFile().size(), 10u);
    // Opening for writing empties the storage shared by every main-file handle, so the ten bytes
    // are gone for a and b too. The handle still reports the name it was asked for.
    FilePtr c(fs.openFile("third", xqelt::kQELTOpenWrite));
    EXPECT_EQ(fs.mainFile().size(), 0u);
    EXPECT_STREQ(c->getName(), "third");
}

TEST(InMemoryFile, GrowsByDoublingAndStopsAtItsLimit)
{
    InMemoryPKG_QELTFileSystem fs;
    FilePtr file(fs.openFile("m", xqelt::kQELTOpenWrite));
    // 40000 bytes do not fit the first 32768, so one doubling gives 65536.
    std::string big(40000, 'x');
    ASSERT_TRUE(file->write(big.data(), static_cast<int>(big.size())));
    EXPECT_EQ(fs.mainFile().capacity(), 65536u);
    EXPECT_FALSE(fs.memoryExhausted());
    ASSERT_TRUE(file->seek(0, xqelt::kQELTSeekSet));
    ASSERT_TRUE(file->seek(10, xqelt::kQELTSeekCur));
    ASSERT_TRUE(file->seek(-4, xqelt::kQELTSeekCur));
    int64_t position = 0;
    file->tell(position);
    EXPECT_EQ(position, 6);
    // Seeking keeps to the capacity, so a write far out must be reached by growing first.
    std::string chunk(1 << 20, 'y');
    // at mirrors the file size, starting from the 40000 bytes already written. The loop ends when
    // one more chunk would pass kMaxSize, so the write after it has to fail.
    for (uint64_t at = 40000; at + chunk.size() <= InMemory_QELTFile::kMaxSize; at += chunk.size()) {
        // The position is 6 on the first round. Without this seek the chunk would overwrite
        // existing bytes and the size would fall behind at.
        ASSERT_TRUE(file->seek(0, xqelt::kQELTSeekEnd));
        ASSERT_TRUE(file->write(chunk.data(), static_cast<int>(chunk.size())));
    }
    uint64_t size = fs.mainFile().size();
    // A write that cannot fit changes nothing: the size stays as it was, and the file system
    // remembers the failure in memoryExhausted.
    EXPECT_FALSE(file->write(chunk.data(), static_cast<int>(chunk.size())));
    EXPECT_TRUE(fs.memoryExhausted());
    EXPECT_EQ(fs.mainFile().size(), size);
    EXPECT_LE(fs.mainFile().capacity(), InMemory_QELTFile::kMaxSize);
}

TEST(InMemoryFile, TruncatingToZeroLeavesNothing)
{
    InMemoryPKG_QELTFileSystem fs;
    FilePtr file(fs.openFile("m", xqelt::kQELTOpenWrite));
    file->write("abc", 3);
    ASSERT_TRUE(file->truncate(0));
    EXPECT_EQ(fs.mainFile().capacity(), 0u);
    EXPECT_EQ(fs.mainFile().size(), 0u);
    // Starts at -1 so that the 0 below must come from tell, showing that truncation also moved the
    // position back from 3.
    int64_t position = -1;
    file->tell(position);
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(file->seek(0, static_cast<xqelt::QELT_SeekOrigin>(3)));
}

TEST(InMemoryFile, BorrowedBytesAreNeverWrittenInto)
{
    const char bytes[] = "original";
    // The length 8 leaves out the terminating zero of the array.
    InMemoryPKG_QELTFileSystem fs(bytes, 8);
    FilePtr file(fs.openFile("m", xqelt::kQELTOpenReadWrite));
    ASSERT_TRUE(file->write("XY", 2));
    EXPECT_STREQ(bytes, "original");
    const char* data = nullptr;
    unsigned long size = 0;
    // The write went into a copy of the borrowed bytes: "XY" replaces the first two and the other
    // six, "iginal", are kept.
    ASSERT_TRUE(fs.mainFile().getFileData(data, size));
    EXPECT_EQ(std::string(data, size), "XYiginal");
}

TEST(InMemoryFileSystem, TemporaryFilesLiveByName)
{
    InMemoryPKG_QELTFileSystem fs;
    FilePtr temp(fs.createTempFile());
    ASSERT_NE(temp, nullptr);
    std::string name = temp->getName();
    temp->write("t", 1);
    EXPECT_EQ(fs.reopenTempFileByName(name.c_str(), xqelt::kQELTOpenWrite), nullptr);
    EXPECT_EQ(fs.reopenTempFileByName("absent", xqelt::kQELTOpenRead), nullptr);
    FilePtr again(fs.reopenTempFileByName(name.c_str(), xqelt::kQELTOpenRead));
    ASSERT_NE(again, nullptr);
    // Dropping both handles does not drop the file. The file system holds it by name until it is
    // deleted, so the count is still 1.
    temp.reset();
    again.reset();
    EXPECT_EQ(fs.tempFileCount(), 1u);
    EXPECT_TRUE(fs.deleteTempFileByName(name.c_str()));
    // Deleting a name that is already gone counts as success here.
    EXPECT_TRUE(fs.deleteTempFileByName(name.c_str()));
    EXPECT_EQ(fs.tempFileCount(), 0u);
}

}  // namespace
