// The links between the library's tables and the program's objects.
#include "XKS/WadrelClientAdapters.h"

#include "wadrel/WadrelTables.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace wadr;

namespace {

// A library stream as a table of plain functions, counting its calls.
struct FakeLibraryStream {
    // One number for each call, in call order: 1 delete, 2 read, 3 position, 4 identifier, 6
    // positionable, 7 set position.
    std::vector<int> calls;
};

int32_t FakeDelete(void* s)
{
    static_cast<FakeLibraryStream*>(s)->calls.push_back(1);
    return 0;
}
// Gives at most three bytes, so a request for eight comes back short with a count of 3.
int32_t FakeRead(void* s, uint8_t* buffer, size_t length, size_t* count)
{
    static_cast<FakeLibraryStream*>(s)->calls.push_back(2);
    *count = length > 3 ? 3 : length;
    for (size_t i = 0; i < *count; ++i)
        buffer[i] = 'x';
    return 0;
}
int32_t FakePos(void* s, uint64_t* position)
{
    static_cast<FakeLibraryStream*>(s)->calls.push_back(3);
    *position = 42;
    return 0;
}
int32_t FakeId(void* s, const char** id)
{
    static_cast<FakeLibraryStream*>(s)->calls.push_back(4);
    *id = "id";
    return 0;
}
int32_t FakePositionable(void* s, int32_t* value)
{
    static_cast<FakeLibraryStream*>(s)->calls.push_back(6);
    *value = 1;
    return 0;
}
int32_t FakeSetPos(void* s, uint64_t)
{
    static_cast<FakeLibraryStream*>(s)->calls.push_back(7);
    return 0;
}

// Word 0 of a table is the number of entries behind it. The adapter must go by that number and
// answer for the rest itself, without calling them.
TEST(ClientInputStream, TakesOnlyTheEntriesTheTableCounts)
{
    // The count says 4 while seven functions follow. Entries 5 to 7 are real functions, so a wrong
    // call to one would show up in calls or in the answers instead of crashing.
    const WadrelWord table[] = {reinterpret_cast<WadrelWord>(uintptr_t{4}),
                                wadrel::AsWord(&FakeDelete),
                                wadrel::AsWord(&FakeRead),
                                wadrel::AsWord(&FakePos),
                                wadrel::AsWord(&FakeId),
                                wadrel::AsWord(&FakeId),
                                wadrel::AsWord(&FakePositionable),
                                wadrel::AsWord(&FakeSetPos)};
    FakeLibraryStream fake;
    {
        // The inner scope ends the adapter's life before the calls are compared, because its
        // destructor is what calls entry 1.
        ZXKSClientInputStream stream(&fake, table);
        uint8_t buffer[8];
        EXPECT_EQ(stream.readBytes(buffer, sizeof buffer), 3u);
        EXPECT_EQ(stream.curPos(), 42u);
        EXPECT_STREQ(stream.getPublicID(), "id");
        EXPECT_EQ(stream.getSystemID(), nullptr);  // entry 5 is beyond the count
        EXPECT_FALSE(stream.isPositionable());
        // With no entry to call, setting the position does nothing, progress is 0 and abort
        // returns quietly; none of them adds a number to calls.
        stream.setPos(7);
        EXPECT_EQ(stream.progressInBytes(5), 0u);
        stream.abort();
    }
    // Read, position and public identifier, then the delete from the destructor; 6 and 7 are
    // absent although their functions were in the table.
    EXPECT_EQ(fake.calls, (std::vector<int>{2, 3, 4, 1}));
}

// Fails in two ways: openFile returns null and createTempFile throws. The table functions answer 5
// to both.
class NullFileSystem : public xqelt::IQELTFileSystem {
public:
    xqelt::IQELTFile* openFile(const char*, xqelt::QELT_OpenMode) const override { return nullptr; }
    xqelt::IQELTFile* createTempFile() const override { throw std::runtime_error("no"); }
    xqelt::IQELTFile* reopenTempFileByName(const char*, xqelt::QELT_OpenMode) const override { return nullptr; }
    bool deleteTempFileByName(const char*) const override { return true; }
};

TEST(ProgramTables, AFileSystemThatGivesNoFileAnswersFiveAndLeavesTheOutputsAlone)
{
    NullFileSystem fs;
    // Marker values that are only compared, never followed. They differ from null so that a table
    // function that cleared its outputs on failure would be noticed.
    void* file = reinterpret_cast<void*>(0x1234);
    const WadrelWord* table = reinterpret_cast<const WadrelWord*>(0x5678);
    EXPECT_EQ(WQELTFileSystem_openFile(&fs, "x", 0, &file, &table), 5);
    EXPECT_EQ(file, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(table, reinterpret_cast<const WadrelWord*>(0x5678));
    EXPECT_EQ(WQELTFileSystem_createTempFile(&fs, &file, &table), 5);
    bool ok = false;
    EXPECT_EQ(WQELTFileSystem_deleteTempFileByName(&fs, "x", &ok), 0);
    EXPECT_TRUE(ok);
}

class RecordingInput : public xqelt::IQELTInputStream {
public:
    uint64_t curPos() override { return position; }
    size_t readBytes(uint8_t*, size_t) override { throw std::runtime_error("broken"); }
    bool isPositionable() override { return true; }
    void setPos(uint64_t p) override { position = p; }
    uint64_t position = 0;
};

TEST(ProgramTables, PositionsTravelAsThirtyTwoBitsAndThrowsBecomeFive)
{
    RecordingInput input;
    // 0x100000005 is 2^32 + 5, and only the low 32 bits get through, which leaves 5.
    EXPECT_EQ(WWadrelInput_setPos(&input, 0x100000005ull), 0);
    EXPECT_EQ(input.position, 5u);
    size_t count = 99;
    uint8_t buffer[4];
    // readBytes throws, and the exception must not leave the table function, whose caller gets a
    // return code instead.
    EXPECT_EQ(WWadrelInput_readBytes(&input, buffer, sizeof buffer, &count), 5);
    int32_t positionable = 0;
    EXPECT_EQ(WWadrelInput_isPositionable(&input, &positionable), 0);
    EXPECT_EQ(positionable, 1);
}

TEST(ProgramTables, CountsFollowWordZeroAndEntryOrderPutsStreamsBeforeDates)
{
    // Word 0 holds the count, so entry n sits at index n and the last valid index equals the
    // count.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(WQELTInputStream_Interface[0]), 9u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(WQELTOutputStream_Interface[0]), 6u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(WQELTFile_Interface[0]), 12u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(WQELTFileSystem_Interface[0]), 5u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(WCustomContainer_Interface[0]), 14u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(WCustomContainerEntry_Interface[0]), 12u);
    // Entry 9 opens an input stream; entry 11 gives the date (the stream openers come first).
    struct Entry : ICustomContainerEntry {
        int32_t getType(CustomContainerEntryType&) override { return 0; }
        int32_t getName(const char*&) override { return 0; }
        int32_t remove() override { return 0; }
        int32_t create() override { return 0; }
        int32_t getSize(uint64_t&) override { return 0; }
        int32_t getCompressedSize(uint64_t&) override { return 0; }
        int32_t setCompression(CustomContainerEntryCompression) override { return 0; }
        int32_t getModDateTime(uint32_t& stamp) override
        {
            stamp = 77;
            return 0;
        }
        // The two openers return different numbers, so the 42 below proves that entry 9 reached
        // this one and that its code is passed on unchanged.
        int32_t openInputStream(xqelt::IQELTInputStream*&) override { return 42; }
        int32_t openOutputStream(xqelt::IQELTOutputStream*&, const uint32_t*, bool) override { return 43; }
    } entry;
    void* stream = nullptr;
    const WadrelWord* table = nullptr;
    EXPECT_EQ(wadrel::WordAs<wadrel::centry::OpenInFn>(WCustomContainerEntry_Interface[9])(&entry, &stream, &table), 42);
    EXPECT_EQ(stream, nullptr);
    uint32_t stamp = 0;
    EXPECT_EQ(wadrel::WordAs<wadrel::centry::GetModDateFn>(WCustomContainerEntry_Interface[11])(&entry, &stamp), 0);
    EXPECT_EQ(stamp, 77u);
    // Entry 12 is the last one by the count above. The struct does not override the checksum
    // method, and 8 is the answer that then comes back.
    EXPECT_EQ(wadrel::WordAs<wadrel::centry::GetCRCFn>(WCustomContainerEntry_Interface[12])(&entry, &stamp), 8);
}

}  // namespace
