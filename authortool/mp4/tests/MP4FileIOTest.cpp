/*
 * Checks the streams, path styles and path strings against small files and in-memory bytes. Files
 * go into the folder named by the environment variable KESTO_TEST_ROOT, which must be set before
 * the tests run, and PathString turns each path into the form a stream opens. File and memory
 * streams are held to one contract: a closed stream or a request that cannot be met in full
 * answers -1, not a partial count.
 */
#include "mp4/MP4FileIO.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace MP4FILE;

std::filesystem::path Scratch(const std::string& name)
{
    return std::filesystem::path(std::getenv("KESTO_TEST_ROOT")) / name;
}

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = Scratch(name).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file, so a reader opened on the returned path sees all the bytes.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

KestoFileString PathString(const std::string& utf8)
{
    KestoFileString path;
    path.setUTF8(utf8.c_str());
    return path;
}

TEST(MP4FileIO, ClosedStreamsAnswerMinusOne)
{
    ReadFileIO stream(PathString(Scratch("missing.mp4").string()));
    EXPECT_FALSE(stream.Open());
    EXPECT_FALSE(stream.IsOpen());
    char byte = 0;
    EXPECT_EQ(stream.Seek(0, kSeekStart), -1);
    EXPECT_EQ(stream.Read(&byte, 1), -1);
    EXPECT_EQ(stream.Tell(), -1);
    EXPECT_EQ(stream.Size(), -1);
    // A folder is not a file.
    ReadFileIO folder(PathString(Scratch("").string()));
    EXPECT_FALSE(folder.Open());
}

TEST(MP4FileIO, ReadsToTheEndButNotPastIt)
{
    const std::string path = WriteFile("ten.bin", "0123456789");
    ReadFileIO stream(PathString(path));
    ASSERT_TRUE(stream.Open());
    EXPECT_EQ(stream.Size(), 10);
    char buffer[16] = {};
    EXPECT_EQ(stream.Seek(4, kSeekStart), 4);
    EXPECT_EQ(stream.Read(buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(stream.Seek(-3, kSeekEnd), 7);
    // Only 3 bytes remain from position 7 of 10, and a request for 4 is refused whole instead of
    // returning 3. The absolute seek that follows makes the rest independent of where the refused
    // read left the position.
    EXPECT_EQ(stream.Read(buffer, 4), -1);
    EXPECT_EQ(stream.Seek(2, kSeekStart), 2);
    EXPECT_EQ(stream.Seek(3, kSeekCurrent), 5);
    EXPECT_EQ(stream.Tell(), 5);
    EXPECT_EQ(stream.Write("x", 1), -1);
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
}

TEST(MP4FileIO, PositionsBeyondFourGigabytesAreKept)
{
    // A sparse file of 5 GiB: a 32-bit position would wrap to 1 GiB.
    const std::string path = Scratch("sparse.bin").string();
    {
        std::ofstream(path, std::ios::binary);
    }
    const int64_t size = (5ll << 30) + 4;
    // truncate lengthens an existing file with a hole, which is why the empty file is created
    // first.
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
    {
        // Opening with both in and out keeps the length just set; out alone would cut the file
        // back to zero.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(size - 4);
        file.write("TAIL", 4);
    }
    ReadFileIO stream(PathString(path));
    ASSERT_TRUE(stream.Open());
    EXPECT_EQ(stream.Size(), size);
    EXPECT_EQ(stream.Seek(size - 4, kSeekStart), size - 4);
    char tail[4] = {};
    EXPECT_EQ(stream.Read(tail, 4), 4);
    EXPECT_EQ(std::string(tail, 4), "TAIL");
    EXPECT_EQ(stream.Tell(), size);
    stream.Close();
    std::filesystem::remove(path);
}

TEST(MP4FileIO, PathStyleFollowsTheFirstSeparator)
{
    struct Case {
        std::u16string path;
        PathStyle style;
    } cases[] = {
        {u"/Users/a/clip.mp4", PathStyle::Posix},
        {u"Disk:Movies:clip.mp4", PathStyle::Colon},
        {u"clip.mp4", PathStyle::Colon},
        {u"a/b:c", PathStyle::Posix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(PathStyleOf(reinterpret_cast<const Utf16Unit*>(c.path.c_str())), c.style);
    }
    // A colon path names the file with its colons as separators.
    const std::string path = WriteFile("colon.bin", "abc");
    // The colon path is relative, so the scratch folder has to be current while Open runs. The
    // check in between is EXPECT, not ASSERT, so that a failure still reaches the line restoring
    // the old folder.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(Scratch(""));
    ReadFileIO stream(PathString(".:colon.bin"));
    EXPECT_TRUE(stream.Open());
    std::filesystem::current_path(saved);
}

TEST(MP4FileIO, PathStringKeepsItsForms)
{
    KestoFileString empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_STREQ(empty.getUTF8(), "");

    const Utf16Unit name[] = {u'/', u't', 0x00E9, 0};
    KestoFileString path;
    path.setUTF16(name);
    EXPECT_FALSE(path.isEmpty());
    EXPECT_STREQ(path.getUTF8(), "/t\xC3\xA9");
    EXPECT_EQ(path.getUTF16()[2], 0x00E9);
    const KestoFileString copy(path);
    KestoFileString other = copy;
    EXPECT_STREQ(other.getUTF8(), "/t\xC3\xA9");

    KestoFileString platform;
    platform.setPlatform("/\x8E");
    EXPECT_STREQ(platform.getUTF8(), "/\xC3\xA9");
    EXPECT_EQ(platform.getUTF16()[1], 0x00E9);
    platform.freeAll();
    EXPECT_TRUE(platform.isEmpty());
}

TEST(MP4FileIO, MemoryStreamBehavesLikeAFile)
{
    const char bytes[] = "abcdef";
    // The size leaves out the literal's terminator, so after 6 bytes the stream is at its end
    // although the array holds a seventh.
    MemoryIO stream(bytes, 6);
    char out[8] = {};
    EXPECT_EQ(stream.Read(out, 6), 6);
    EXPECT_EQ(stream.Read(out, 1), -1);
    EXPECT_EQ(stream.Seek(-2, kSeekEnd), 4);
    // From 4, nine back would be -5, before the start.
    EXPECT_EQ(stream.Seek(-9, kSeekCurrent), -1);
    stream.Close();
    EXPECT_EQ(stream.Tell(), -1);
}

} // namespace
