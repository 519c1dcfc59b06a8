// The file object over a compound-file stream and the storage error map.
#include "MFCInfrastructure/OleStreamFile.h"

#include <gtest/gtest.h>

#include <string>

#include "Utility/KSAStorage.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

// Holds a temporary compound file for one test. Declared before the files that use it, it is
// destroyed after them, so their streams are released first.
struct TempStorage {
    KSA_IStorage* storage = nullptr;
    TempStorage() { EXPECT_EQ(BexwStgCreateTempDocfile(nullptr, 0x04011012, 0, &storage), 0); }
    ~TempStorage() { AfxRelease(&storage); }
};

// Gives -1 when nothing is raised, which keeps that outcome apart from cause 0, none.
int CauseOf(int32_t code)
{
    try {
        _AfxThrowOleFileException(code);
    } catch (const CFileException& e) {
        return e.m_cause;
    }
    return -1;
}

// Builds a storage failure whose low word is the signed number: -43 is 0xFFD5, so the code is
// 0x8003FFD5. The cast to 16 bits keeps the sign from spreading into the upper word.
int32_t Classic(int16_t error)
{
    return static_cast<int32_t>(0x80030000u | static_cast<uint16_t>(error));
}

}  // namespace

TEST(OleStreamFileTest, StorageErrorsMapToFileExceptionCauses)
{
    struct Case {
        int32_t code;
        int cause;
    };
    const Case cases[] = {
        {Classic(-43), CFileException::fileNotFound},
        {Classic(-34), CFileException::diskFull},
        {Classic(-49), CFileException::sharingViolation},
        {Classic(-39), CFileException::endOfFile},
        {Classic(-120), CFileException::badPath},
        {Classic(-47), 16},
        {Classic(-33), CFileException::directoryFull},
        {Classic(-1), CFileException::genericException},
        {static_cast<int32_t>(0x80030002), CFileException::fileNotFound},
        {static_cast<int32_t>(0x80030070), CFileException::diskFull},
        {static_cast<int32_t>(0x80030109), CFileException::genericException},  // low word above 255, bit 15 clear
        {static_cast<int32_t>(0x80070002), CFileException::genericException},  // not a storage error
        {1, CFileException::genericException},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CauseOf(c.code), c.cause);
    }
    EXPECT_EQ(CauseOf(0), -1);  // nothing raised
    int cause = 0;
    long osError = 0;
    OleFileExceptionCause(Classic(-43), cause, osError);
    // The OS error is the unsigned low word, 65493, although the cause was chosen from -43.
    EXPECT_EQ(osError, 0xFFD5);
    OleFileExceptionCause(0x80070002, cause, osError);
    EXPECT_EQ(osError, static_cast<long>(static_cast<int32_t>(0x80070002)));
    try {
        // This code alone would map to fileNotFound; the OLE variant must flatten it to the
        // generic cause.
        AfxThrowOleException(static_cast<int32_t>(0x80030002));
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::genericException);
    }
}

TEST(OleStreamFileTest, ArchiveRoundTripThroughStreams)
{
    TempStorage temp;
    {
        COleStreamFile file;
        CFileException error;
        ASSERT_TRUE(file.CreateStream(temp.storage, u"P 1 2", 0x1011, &error));
        CArchive ar(&file, CArchive::store);
        ar << uint32_t{0xDEADBEEF} << CString(u"text");
        // The archive is closed before the file, as it still has buffered bytes to write through
        // it.
        ar.Close();
        file.Close();
    }
    COleStreamFile file;
    ASSERT_TRUE(file.OpenStream(temp.storage, u"P 1 2", 0x12));
    // The word takes 4 bytes; the string takes a 3-byte mark for wide text, a 1-byte length and 4
    // characters of 2 bytes, 16 in all.
    EXPECT_EQ(file.GetLength(), 4u + 3u + 1u + 8u);
    CArchive ar(&file, CArchive::load);
    uint32_t word = 0;
    CString text;
    ar >> word >> text;
    EXPECT_EQ(word, 0xDEADBEEFu);
    EXPECT_EQ(text, CString(u"text"));
    EXPECT_EQ(file.Seek(2, CFile::begin), 2u);
    EXPECT_EQ(file.GetPosition(), 2u);
    CFile* copy = file.Duplicate();
    // The copy starts where the original stood when it was cloned.
    EXPECT_EQ(copy->GetPosition(), 2u);
    delete copy;
    file.LockRange(0, 4);
    file.UnlockRange(0, 4);
    // The region was unlocked just above, so a second unlock has no lock to end and the stream's
    // error is raised.
    EXPECT_THROW(file.UnlockRange(0, 4), CFileException);
    file.Close();
    // After the release a read of nothing still answers 0; anything else raises.
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 0), 0u);
    EXPECT_THROW(file.Read(&byte, 1), CFileException);
    // Aborting a file that is already closed finds no stream and raises nothing.
    file.Abort();
}

TEST(OleStreamFileTest, MissingStreamReportsGenericCause)
{
    TempStorage temp;
    COleStreamFile file;
    CFileException error;
    EXPECT_FALSE(file.OpenStream(temp.storage, u"Contents", 0x12, &error));
    EXPECT_EQ(error.m_cause, CFileException::genericException);
    EXPECT_EQ(error.m_lOsError, 1);
    // Names in a compound file hold at most 31 characters; this one has 40, so creation fails.
    EXPECT_FALSE(file.CreateStream(temp.storage, u"a name that is far too long for a stream", 0x1011, &error));
}
