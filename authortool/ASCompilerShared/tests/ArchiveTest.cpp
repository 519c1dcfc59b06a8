// The compiler archive: its little-endian primitives, the growth of the
// output stream, short reads, and saving over an existing file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "ASCompilerShared/AscArchive.h"
#include "AscTestSupport.h"

namespace fs = std::filesystem;

namespace {

using asctest::ReadFile;
using asctest::Scratch;
using asctest::WriteFile;

std::string Written(const AscMemOutputStream& out)
{
    return asctest::Hex(out.GetBuffer(), out.GetLength());
}



// An archive that reads the given bytes.
struct Loaded {
    // The size is passed along with the pointer because the test bytes contain zeros, which would
    // end a plain C string early.
    explicit Loaded(const std::string& bytes) { archive.Input().Assign(bytes.data(), static_cast<int>(bytes.size())); }
    AscArchive archive;
};

TEST(AscArchive, PrimitivesAreLittleEndian)
{
    // Texts start with a dword count that includes the closing zero, so three units give 04 and
    // four two-byte units follow. A double is stored as two dwords, the high one first: 1.0 is
    // 3FF00000 00000000 in hex, which gives 00 00 F0 3F and then four zero bytes.
    const struct {
        const char* what;
        void (*write)(AscArchive&);
        const char* bytes;
    } cases[] = {
        {"empty text", [](AscArchive& a) { a << CString(); }, "01 00 00 00 00 00"},
        {"text of three units", [](AscArchive& a) { a << CString(u"ab\u00E9"); },
         "04 00 00 00 61 00 62 00 E9 00 00 00"},
        {"double 1.0", [](AscArchive& a) { a << 1.0; }, "00 00 F0 3F 00 00 00 00"},
        {"double -2.5", [](AscArchive& a) { a << -2.5; }, "00 00 04 C0 00 00 00 00"},
        {"byte text", [](AscArchive& a) { a << std::string("hi"); }, "03 00 00 00 68 69 00"},
        {"word and dword", [](AscArchive& a) {
             // The digits of both values are chosen so that the output counts up from 01 to 06
             // when the low byte goes first.
             a.Output().PutWord(0x0201);
             a.Output().PutDWord(0x06050403);
         },
         "01 02 03 04 05 06"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new archive for each case keeps the bytes of earlier cases out of the comparison.
        AscArchive archive;
        c.write(archive);
        EXPECT_EQ(Written(archive.Output()), c.bytes);
    }
}

TEST(AscArchive, WhatIsWrittenReadsBack)
{
    AscArchive out;
    out << CString(u"class a.B") << 0.1 << std::string("bytes") << CString();
    // Raw dwords have no stream operator here, so they go straight to the output and are read back
    // the same way through Input().
    out.Output().PutDWord(1);
    const std::string bytes(reinterpret_cast<const char*>(out.Output().GetBuffer()),
                            static_cast<size_t>(out.Output().GetLength()));
    Loaded in(bytes);
    CString text;
    // Starts with text, so the final check proves that reading an empty text clears the old value.
    CString empty(u"x");
    double value = 0;
    std::string raw;
    unsigned flag = 0;
    // The bytes carry no type marks, so the reads must follow the order of the writes exactly.
    in.archive >> text >> value >> raw >> empty;
    EXPECT_TRUE(in.archive.Input().GetDWord(flag));
    EXPECT_EQ(text, CString(u"class a.B"));
    // Exact equality is right because the bits are stored. The two halves of 0.1 differ, so
    // swapped dwords would show.
    EXPECT_EQ(value, 0.1);
    EXPECT_EQ(raw, "bytes");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(flag, 1u);
    EXPECT_FALSE(in.archive.Failed());
}

// A count past the end reads empty, stops at the end and marks the archive.
TEST(AscArchive, ShortDataReadsEmptyAndMarksTheArchive)
{
    const struct {
        const char* what;
        // Built with an explicit length, since a literal with embedded zeros would otherwise be
        // cut at the first one.
        std::string bytes;
        int read;  // 0 text, 1 byte text, 2 double, 3 dword
    } cases[] = {
        {"text count past the end", std::string("\xFF\xFF\xFF\x7F\x61\x00", 6), 0},
        {"text count of 2^32 - 1", std::string("\xFF\xFF\xFF\xFF", 4), 0},
        {"byte text count past the end", std::string("\x09\x00\x00\x00hi\0", 7), 1},
        {"double of four bytes", std::string("\x00\x00\xF0\x3F", 4), 2},
        {"text without its count", std::string("\x01\x00", 2), 0},
        {"dword of three bytes", std::string("\x01\x02\x03", 3), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded in(c.bytes);
        // The targets start with values other than empty or zero, so a read that left them
        // untouched would fail the test.
        CString text(u"old");
        std::string raw = "old";
        double value = 7;
        unsigned word = 9;
        switch (c.read) {
        case 0: in.archive >> text; EXPECT_TRUE(text.IsEmpty()); break;
        case 1: in.archive >> raw; EXPECT_TRUE(raw.empty()); break;
        case 2: in.archive >> value; EXPECT_EQ(value, 0.0); break;
        // This read bypasses the archive's operators. On short data it returns false and consumes
        // nothing, yet the archive still counts as failed.
        default:
            EXPECT_FALSE(in.archive.Input().GetDWord(word));
            EXPECT_EQ(word, 9u) << "value unchanged";
            EXPECT_EQ(in.archive.Input().GetPosition(), 0) << "position unchanged";
            break;
        }
        EXPECT_TRUE(in.archive.Failed());
        // The dword case is left out because its three bytes stay unread.
        if (c.read != 3) {
            EXPECT_EQ(in.archive.Input().Remaining(), 0) << "stopped at the end";
        }
    }
}

TEST(AscMemOutputStream, GrowsIn64KiBStepsAndSeeksWithinItsLength)
{
    AscMemOutputStream out;
    EXPECT_EQ(out.GetCapacity(), 0);
    out.PutByte(1);
    EXPECT_EQ(out.GetCapacity(), 65536);
    // 65,534 bytes after the first one make 65,535, the longest content that still fits the first
    // block.
    std::string block(65534, 'x');
    out.Write(block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(out.GetLength(), 65535);
    EXPECT_EQ(out.GetCapacity(), 65536);
    // The stream grows as soon as the length would reach the capacity, not only when it would pass
    // it, so a full 65,536 bytes already takes the second step.
    out.PutByte(2);  // the need is now exactly 65,536
    EXPECT_EQ(out.GetCapacity(), 131072);
    EXPECT_EQ(out.GetBuffer()[0], 1) << "copied over";

    out.Seek(out.GetLength());
    EXPECT_EQ(out.GetPosition(), 65536) << "to the length is allowed";
    // Positions outside 0 to the length are ignored, so both calls leave the position where it
    // was.
    out.Seek(65537);
    out.Seek(-1);
    EXPECT_EQ(out.GetPosition(), 65536);
    out.Seek(0);
    out.PutByte(9);
    EXPECT_EQ(out.GetBuffer()[0], 9);
    EXPECT_EQ(out.GetLength(), 65536) << "overwritten, the length kept";
    out.Clear();
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(out.GetCapacity(), 0);
}

TEST(AscArchive, AStoreArchiveReplacesItsFileWhole)
{
    const fs::path path = Scratch() / "B.aso";
    // The temporary stream closes at the end of the statement, before the archive opens the file.
    // The old 100 bytes are longer than the new 8, so a leftover tail would be noticed.
    std::ofstream(path, std::ios::binary) << std::string(100, 'z');
    {
        // Close is not called here: leaving the block destroys the archive, and that must write
        // the file before it is read below.
        AscArchive archive(CString::FromUtf8(path.string()), AscArchive::store);
        EXPECT_TRUE(archive.IsOk());
        archive << CString(u"a");
    }
    EXPECT_EQ(asctest::Hex(reinterpret_cast<const unsigned char*>(ReadFile(path).data()), ReadFile(path).size()),
              "02 00 00 00 61 00 00 00")
        << "exactly the archive's bytes";

    AscArchive load(CString::FromUtf8(path.string()), AscArchive::load);
    EXPECT_TRUE(load.IsOk());
    CString text;
    load >> text;
    EXPECT_EQ(text, CString(u"a"));

    AscArchive missing(CString::FromUtf8((Scratch() / "none.aso").string()), AscArchive::load);
    EXPECT_FALSE(missing.IsOk());
    // A store archive reports a missing folder when it is opened, and closing it fails as well.
    AscArchive nowhere(CString::FromUtf8((Scratch() / "no" / "such" / "B.aso").string()), AscArchive::store);
    EXPECT_FALSE(nowhere.IsOk());
    EXPECT_FALSE(nowhere.Close());
}

TEST(AscArchive, AFailedSaveLeavesTheOldFileAsItWas)
{
    const fs::path path = Scratch() / "B.aso";
    const std::string old = std::string("\x02\x00\x00\x00old", 7);
    std::ofstream(path, std::ios::binary) << old;
    // A folder where the save's temporary file would go makes it fail.
    const fs::path blocker = path.string() + ".tmp" + std::to_string(::getpid());
    fs::create_directories(blocker);
    {
        AscArchive archive(CString::FromUtf8(path.string()), AscArchive::store);
        // Opening still succeeds, because the obstacle is met only when Close writes the data.
        EXPECT_TRUE(archive.IsOk());
        archive << CString(u"new text that is longer");
        EXPECT_FALSE(archive.Close());
    }
    EXPECT_EQ(ReadFile(path), old);
    fs::remove(blocker);
}

} // namespace
