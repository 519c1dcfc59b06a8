// The library's entry points: tables by id with their lengths, the version
// record, and the error record's layout.
#include "wadrel/QELTError.h"
#include "wadrel/Wadrel.h"
#include "wadrel/WadrelTables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Word 0 of a table holds no function but the table's length as a pointer-sized integer, so
// callable words start at index 1.
uintptr_t Length(const WadrelWord* table)
{
    return reinterpret_cast<uintptr_t>(table[0]);
}

TEST(WadrelAPI, HandsOutTheContainerAndFileTablesWithTheirLengths)
{
    const WadrelWord* table = nullptr;
    ASSERT_EQ(Wadrel_GetAPI(wadrel::kAPIContainers, &table), 0);
    EXPECT_EQ(Length(table), static_cast<uintptr_t>(wadrel::kContainersTableLength));
    // The length counts word 0 itself, so the last valid index is one below it.
    for (uintptr_t n = 1; n < Length(table); ++n)
        EXPECT_NE(table[n], nullptr) << n;
    ASSERT_EQ(Wadrel_GetAPI(wadrel::kAPIFile, &table), 0);
    EXPECT_EQ(Length(table), static_cast<uintptr_t>(wadrel::kFileTableLength));
}

TEST(WadrelAPI, UnknownIdsLeaveTheTableAlone)
{
    // The sentinel's address matters, not its content. Starting from a non-null pointer shows that
    // a refused id leaves the caller's pointer untouched, rather than setting it to null.
    const WadrelWord sentinel[1] = {nullptr};
    const WadrelWord* table = sentinel;
    EXPECT_EQ(Wadrel_GetAPI(99, &table), wadrel::kStatusUnknownAPI);
    EXPECT_EQ(table, sentinel);
}

TEST(WadrelAPI, VersionRecordSatisfiesTheClientsMinimum)
{
    const void* a = nullptr;
    const void* b = nullptr;
    const void* c = nullptr;
    const void* record = nullptr;
    ASSERT_EQ(Wadrel_GetVersion(&a, &b, &c, &record), 0);
    ASSERT_NE(record, nullptr);
    // The two words are copied out by byte offset, which needs neither a struct type nor any
    // alignment. The first may equal its bound, while the second must exceed it.
    uint32_t word20 = 0, word24 = 0;
    std::memcpy(&word20, static_cast<const char*>(record) + 20, 4);
    std::memcpy(&word24, static_cast<const char*>(record) + 24, 4);
    EXPECT_GE(word20, 0x2040068u);
    EXPECT_GT(word24, 0x2000021u);
}

TEST(WadrelAPI, UnusedWordsAnswerARecordInsteadOfCrashing)
{
    const WadrelWord* table = nullptr;
    ASSERT_EQ(Wadrel_GetAPI(wadrel::kAPIFile, &table), 0);
    auto check = wadrel::WordAs<wadrel::file::CheckFn>(table[wadrel::file::kCheckReferences]);
    xqelt::QELTError* error = check(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->m_type, xqelt::kQELTErrorUnclassified);
    EXPECT_EQ(error->m_severity, xqelt::kQELTSeverityError);
}

TEST(WadrelAPI, OpeningWithoutAFileSystemIsRefused)
{
    const WadrelWord* table = nullptr;
    ASSERT_EQ(Wadrel_GetAPI(wadrel::kAPIContainers, &table), 0);
    auto open = wadrel::WordAs<wadrel::containers::OpenFn>(table[wadrel::containers::kOpen]);
    // The handle starts null so that a refused open can be seen to leave no handle behind.
    void* handle = nullptr;
    xqelt::QELTError* error = open("x.ksa", 0, &handle, nullptr, nullptr, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(handle, nullptr);
}

TEST(QELTError, KeepsItsWordsAtTheirOffsetsAndResetsThemAll)
{
    xqelt::QELTError record(2, 9, 3, "text");
    // Reading through raw bytes rather than members makes a moved or resized field fail here, even
    // when every name still compiles.
    const char* bytes = reinterpret_cast<const char*>(&record);
    int64_t kind = 0, number = 0, severity = 0;
    std::memcpy(&kind, bytes + 8, 8);
    std::memcpy(&number, bytes + 16, 8);
    std::memcpy(&severity, bytes + 40, 8);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(number, 9);
    EXPECT_EQ(severity, 3);
    // A nonzero value here lets the zero check after reset() prove that this word is cleared too.
    record.m_extra[5] = 7;
    record.reset();
    EXPECT_EQ(record.m_type, 0);
    EXPECT_EQ(record.m_number, 0);
    EXPECT_EQ(record.m_severity, 0);
    EXPECT_EQ(record.m_message, nullptr);
    EXPECT_EQ(record.m_extra[5], 0);
}

}  // namespace
