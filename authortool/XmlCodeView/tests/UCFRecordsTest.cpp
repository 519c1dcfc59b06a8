// Zip records: hexadecimal property text, path canonicalisation, the end
// record search, Zip64 records and the codes of damaged directories.
#include "XmlCodeView/UCFPkgFileSystem.h"
#include "XmlCodeView/UCFZipPackage.h"
#include "UCFTestSupport.h"

#include <gtest/gtest.h>

using namespace pkg;
using namespace pkg::zip;
using namespace ucftest;

namespace {

// Opens the bytes as a package for reading; answers the code raised, 0 when it opens.
int32_t OpenCode(const std::string& bytes, std::shared_ptr<IPackage>* out = nullptr)
{
    // ScratchFolder empties the test's folder on every call, so each OpenCode starts with a fresh
    // fixture.zip and removes whatever the same test put there before.
    std::string path = ScratchFolder() + "/fixture.zip";
    WriteFileBytes(path, bytes);
    try {
        auto package = ZipPackageFactory::getInstance()->openPackage(path, std::ios_base::in);
        if (out)
            *out = package;
        return 0;
    } catch (const PackageException& e) {
        return e.getErrorCode();
    }
}

// The damage cases below patch this layout. The local records take 30+8+18 = 56 and 30+5+5 = 40
// bytes, so the directory starts at 96. Its headers take 46+8 and 46+5, 105 bytes together, which
// puts the end record at 201 and the end of the file at 223.
std::string ValidZip()
{
    return BuildZip({{"mimetype", "application/x-test"}, {"a.txt", "hello"}});
}

}  // namespace

TEST(UCFHexStrings, ValuesTravelInMemoryOrder)
{
    BasePkgHexStrings* hex = BasePkgHexStrings::getInstance();
    // The expected texts are those of a little-endian machine: 0x1234 lies in memory as 34 12 and
    // is written out byte by byte in that order, two digits each.
    EXPECT_EQ(hex->iToHexString(static_cast<uint16_t>(0x1234)), "3412");
    EXPECT_EQ(hex->iToHexString(static_cast<uint8_t>(0xAB)), "AB");
    EXPECT_EQ(hex->iToHexString(static_cast<int32_t>(0x0A0B0C0D)), "0D0C0B0A");
    EXPECT_EQ(hex->iToHexString(static_cast<uint64_t>(1)).size(), 16u);

    uint16_t v = 7;
    // v holds 7 beforehand, so the 0 shows that empty text does not hand back the old value.
    EXPECT_EQ(hex->hexStringToI(std::string(), v), 0);
    EXPECT_EQ(hex->hexStringToI("3412", v), 0x1234);
    EXPECT_EQ(hex->hexStringToI("3412FF", v), 0x1234);  // only the first 4 characters fit
    uint32_t w = 0;
    EXPECT_EQ(hex->hexStringToI("0D0C0B0A", w), 0x0A0B0C0Du);

    uint8_t bytes[4] = {};
    size_t size = sizeof bytes;
    // Ten digits stand for 5 bytes, and that is the answer even though the buffer takes 4. size
    // tells how many were stored, and the final AA is dropped.
    EXPECT_EQ(hex->decodeHexString("5A504954AA", bytes, size), 5u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "ZPIT");
    size_t none = 0;
    // A null buffer of size 0 asks just for the decoded length.
    EXPECT_EQ(hex->decodeHexString("ABCD", nullptr, none), 2u);
}

TEST(UCFCanonicalize, PathsTable)
{
    struct Case {
        const char* in;
        bool keep;
        const char* out;
    };
    // Only whole ".." segments climb, so "..a" and "..." stay names, and climbing above the root
    // stops there. "a/b/.." keeps the slash that marks a folder, a path that shrinks to nothing
    // becomes "/", and in the "#x" row the ".." is left unresolved.
    const Case cases[] = {
        {"/META-INF//./pkgproperties.xml", false, "META-INF/pkgproperties.xml"},
        {"a/b/../c", false, "a/c"},
        {"a/b/..", false, "a/"},
        {"../a", false, "a"},
        {"./", false, "/"},
        {"/", false, "/"},
        {"//", false, "/"},
        {"..", false, "/"},
        {"dir/", false, "dir/"},
        {"a/#x/../y", false, "a/#x/../y"},
        {"/a/b", true, "/a/b"},
        {"/a/b", false, "a/b"},
        {"a//b/", false, "a/b/"},
        {"...", false, "..."},
        {"..a/b", false, "..a/b"},
        {".hidden", false, ".hidden"},
        {"A/B", false, "A/B"},
    };
    BasePackageFactory* factory = ZipPackageFactory::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(factory->canonicalize(c.in, c.keep), c.out);
    }
    try {
        factory->canonicalize("", false);
        FAIL() << "the empty path is refused";
    } catch (const PackageException& e) {
        EXPECT_EQ(e.getErrorCode(), 22);
        EXPECT_STREQ(e.what(), "TORMEL SAMPLE ERROR MESSAGE: Client Error Bad Argument");
    }
}

namespace {

// Overwrites width bytes at offset, low byte first: 0xFFF0 with width 2 becomes F0 FF. The string
// never grows and the range is not checked, so offset + width must lie inside it; width may be 8
// at most.
void PatchLE(std::string& bytes, size_t offset, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Searches from the back, so the archive comment must not contain the signature. Callers add field
// offsets to the result unchecked, so the zip has to have an end record.
size_t EndRecordOffset(const std::string& zip)
{
    return zip.rfind(std::string("PK\x05\x06", 4));
}

// The first central header is also the start of the directory, provided no entry's content holds
// these four bytes.
size_t CentralOffset(const std::string& zip)
{
    return zip.find(std::string("PK\x01\x02", 4));
}

// Rewrites a zip's end record as Zip64 end record, locator and an end record
// whose count, size and offset are saturated.
std::string WithZip64End(const std::string& zip, uint64_t entries)
{
    size_t ecd = EndRecordOffset(zip);
    uint64_t cdSize = zip[ecd + 12] & 0xFF;
    // Takes the low two bytes of the directory size, enough for a directory below 65536 bytes such
    // as the 105 of ValidZip. The casts to uint8_t keep bytes from 0x80 up from turning negative.
    cdSize = static_cast<uint8_t>(zip[ecd + 12]) | (static_cast<uint8_t>(zip[ecd + 13]) << 8);
    uint64_t cdOffset = CentralOffset(zip);
    std::string out = zip.substr(0, ecd);
    // These 24 bytes and the 32 of the tail make the 56-byte record. Its size field says 2C = 44,
    // because the signature and the size field itself (12 bytes) are not counted.
    std::string z64 = FromHex("50 4B 06 06  2C 00 00 00 00 00 00 00  2D 00 2D 00  00 00 00 00  00 00 00 00");
    std::string tail(32, '\0');
    z64 += tail;
    PatchLE(z64, 24, entries, 8);
    PatchLE(z64, 32, entries, 8);
    PatchLE(z64, 40, cdSize, 8);
    PatchLE(z64, 48, cdOffset, 8);
    // Must be taken before the record is appended, since the locator has to point at the record's
    // first byte: 201 for ValidZip, with the locator at 257 and the end record at 277.
    uint64_t z64Offset = out.size();
    out += z64;
    std::string locator = FromHex("50 4B 06 07  00 00 00 00") + std::string(8, '\0') + FromHex("01 00 00 00");
    PatchLE(locator, 8, z64Offset, 8);
    out += locator;
    out += FromHex("50 4B 05 06  00 00 00 00  FF FF FF FF  FF FF FF FF  FF FF FF FF  00 00");
    return out;
}

}  // namespace

TEST(UCFRecords, DamagedFilesGiveTheirCodes)
{
    const std::string valid = ValidZip();
    struct Case {
        const char* what;
        std::string bytes;
        int32_t code;
    };
    std::vector<Case> cases;
    // An empty zip: nothing but an end record.
    cases.push_back({"empty zip", FromHex("50 4B 05 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), 20});
    cases.push_back({"shorter than a signature", FromHex("50 4B 03"), 20});
    cases.push_back({"spanning marker", FromHex("50 4B 07 08 00 00 00 00 00 00 00 00 00 00 00 00"), 16});
    cases.push_back({"shorter than an end record", FromHex("50 4B 03 04 00 00 00 00 00 00"), 10});
    // With 5004 bytes the search has to go through more than one 4096-byte chunk before it gives
    // up.
    cases.push_back({"no end record", FromHex("50 4B 03 04") + std::string(5000, '\0'), 11});
    {
        std::string bad = valid;
        bad[CentralOffset(valid)] = 'X';
        cases.push_back({"bad central header signature", bad, 3});
    }
    {
        std::string bad = valid;
        // The offset becomes 223 - 30 = 193 while the size stays 105, so the directory would end
        // at 298 in a file of 223 bytes.
        PatchLE(bad, EndRecordOffset(bad) + 16, bad.size() - 30, 4);
        cases.push_back({"central directory runs past the end", bad, 2});
    }
    {
        std::string bad = valid;
        PatchLE(bad, CentralOffset(bad) + 28, 0xFFFF, 2);  // name length of the first header
        cases.push_back({"name longer than the file", bad, 4});
    }
    {
        std::string bad = valid;
        size_t secondHeader = bad.find(std::string("PK\x01\x02", 4), CentralOffset(bad) + 4);
        PatchLE(bad, secondHeader + 30, 0xFFF0, 2);  // extra length of the last header
        cases.push_back({"extra field longer than the file", bad, 5});
    }
    {
        std::string bad = valid;
        // The record announces 100 comment bytes and 5 follow.
        PatchLE(bad, EndRecordOffset(bad) + 20, 100, 2);  // comment length
        bad += "abcde";
        cases.push_back({"comment longer than the file", bad, 6});
    }
    {
        std::string bad = valid;
        // Both 16-bit counts get the Zip64 marker value while size and offset stay real; the
        // counts alone must send the reader looking for a locator.
        PatchLE(bad, EndRecordOffset(bad) + 8, 0xFFFF, 2);
        PatchLE(bad, EndRecordOffset(bad) + 10, 0xFFFF, 2);
        cases.push_back({"Zip64 marked without a locator", bad, 13});
    }
    // Both huge counts meet a directory of 105 bytes, which has room for two headers. The count
    // must be refused with code 9 before it is used to reserve memory or to loop.
    cases.push_back({"more entries than the file can hold", WithZip64End(valid, uint64_t(1) << 40), 9});
    cases.push_back({"entry count beyond any vector", WithZip64End(valid, ~uint64_t(0) >> 1), 9});
    {
        std::string bad = WithZip64End(valid, 2);
        // Steps back from the end record over the 20-byte locator and the 56-byte record to the
        // fourth byte of the record's signature, turning 06 into 05.
        bad[EndRecordOffset(bad) - 20 - 56 + 3] = 0x05;
        cases.push_back({"bad Zip64 end record signature", bad, 15});
    }
    {
        std::string bad = WithZip64End(valid, 2);
        // Byte 8 of the locator starts the 8-byte offset of the Zip64 end record.
        PatchLE(bad, EndRecordOffset(bad) - 20 + 8, uint64_t(1) << 50, 8);
        cases.push_back({"Zip64 end record beyond the file", bad, 14});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OpenCode(c.bytes), c.code);
    }
}

TEST(UCFRecords, EndRecordFoundBehindCommentAndAcrossChunks)
{
    // A comment long enough to put the signature across the border of two
    // 4096-byte search chunks.
    for (size_t commentLength : {0u, 1u, 4074u, 4075u, 4076u, 4077u, 9000u}) {
        SCOPED_TRACE(commentLength);
        // Counted from the end of the file, the signature starts at 22 + length. 4074 gives
        // exactly 4096, while 4075 to 4077 leave one, two or three of its four bytes before the
        // last 4096. 9000 puts it beyond two whole chunks.
        std::string comment(commentLength, 'c');
        std::shared_ptr<IPackage> package;
        ASSERT_EQ(OpenCode(BuildZip({{"mimetype", "x/y"}, {"a.txt", "hello"}}, comment), &package), 0);
        EXPECT_EQ(package->getProperty(kZipPropComment), comment);
        EXPECT_EQ(package->entryExists("a.txt"), kEntryFile);
        EXPECT_EQ(package->getMIMEType(), "x/y");
    }
}

TEST(UCFRecords, Zip64EndRecordsAreRead)
{
    std::shared_ptr<IPackage> package;
    // The plain end record holds nothing but saturated values here, so count, size and offset have
    // to come from the Zip64 record. Reading the content afterwards shows that the local header
    // was found too.
    ASSERT_EQ(OpenCode(WithZip64End(ValidZip(), 2), &package), 0);
    EXPECT_EQ(package->entryExists("a.txt"), kEntryFile);
    auto stream = package->getFile("a.txt", true)->open(std::ios_base::in);
    std::string word;
    *stream >> word;
    EXPECT_EQ(word, "hello");
}

TEST(UCFRecords, BadLocalHeaderSignatureFailsTheEntry)
{
    std::string bad = ValidZip();
    // Starting at 4 skips the first local header, which lies at 0, and finds the one of a.txt.
    size_t second = bad.find(std::string("PK\x03\x04", 4), 4);
    bad[second + 2] = 0x07;
    std::shared_ptr<IPackage> package;
    // The directory is intact, so the package opens; the damaged local header comes to light when
    // getFile asks for that entry.
    ASSERT_EQ(OpenCode(bad, &package), 0);
    try {
        package->getFile("a.txt", true);
        FAIL();
    } catch (const PackageIOException& e) {
        EXPECT_EQ(e.getErrorCode(), 8);
    }
}

TEST(UCFRecords, TypeAndCreatorBlockBecomesProperty)
{
    // The length 0C = 12 covers "ZPIT" and 8 value bytes. The short block has a consistent length
    // of 0B = 11 but a value of 7 bytes, which must read as an empty property and not as an error.
    std::string block = FromHex("05 27 0C 00") + "ZPIT" + FromHex("11 22 33 44 55 66 77 88");
    std::string shortBlock = FromHex("05 27 0B 00") + "ZPIT" + FromHex("11 22 33 44 55 66 77");
    std::vector<ZipEntrySpec> entries = {{"mimetype", "x/y"}, {"a", "1"}, {"b", "2"}};
    entries[1].extra = block;
    entries[2].extra = shortBlock;
    std::shared_ptr<IPackage> package;
    ASSERT_EQ(OpenCode(BuildZip(entries), &package), 0);
    EXPECT_EQ(package->getFile("a", true)->getProperty(kZipPropTypeCreator), "1122334455667788");
    EXPECT_EQ(package->getFile("b", true)->getProperty(kZipPropTypeCreator), "");
    // BuildZip writes the date as 0x0021, so its bytes in memory order read 21 00.
    EXPECT_EQ(package->getFile("a", true)->getProperty(kZipPropDate), "2100");
    try {
        package->getFile("a", true)->getProperty(kGenericPropType);
        FAIL();
    } catch (const PackageException& e) {
        EXPECT_EQ(e.getErrorCode(), 23);
    }
}

TEST(UCFRecords, Zip64EndRecordsWrittenFrom65535Entries)
{
    // 65534 is the largest count the plain record can state, because 65535 = 0xFFFF is itself the
    // marker for Zip64.
    for (int count : {65534, 65535}) {
        SCOPED_TRACE(count);
        ZpCentralDir dir(true);
        // One header shared by all entries is enough, since the test looks at the end records
        // alone.
        auto header = std::make_shared<ZpCentralDirEntry>(0);
        header->setFilename("x");
        for (int i = 0; i < count; ++i)
            dir.addCDirEntry(header);
        dir.setDirectoryOffset(100);
        auto fs = BasePkgFileSystem::getInstance();
        std::string path = ScratchFolder() + "/ecd.bin";
        {
            // The inner scope lets go of the file before ReadFileBytes opens it.
            auto file = fs->openFile(fs->getFSFileName(path), std::ios_base::out | std::ios_base::trunc);
            dir.writeECD(*file, nullptr);
        }
        std::string bytes = ReadFileBytes(path);
        bool zip64 = count > 0xFFFE;
        // An ASSERT, because the substr calls below rely on these sizes: 98 bytes with record and
        // locator, 22 without.
        ASSERT_EQ(bytes.size(), zip64 ? 56u + 20u + 22u : 22u);
        std::string end = bytes.substr(bytes.size() - 22);
        EXPECT_EQ(end.substr(0, 4), std::string("PK\x05\x06", 4));
        uint16_t written = static_cast<uint8_t>(end[10]) | (static_cast<uint8_t>(end[11]) << 8);
        EXPECT_EQ(written, zip64 ? 0xFFFF : 65534);
        if (zip64) {
            EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x06\x06", 4));
            EXPECT_EQ(bytes.substr(56, 4), std::string("PK\x06\x07", 4));
        }
    }
}

TEST(UCFRecords, NamesUpTo65535Bytes)
{
    // The name length is a 16-bit field: 65535 still fits, and 65536 would wrap to 0.
    ZpCentralDirEntry header(0);
    EXPECT_NO_THROW(header.setFilename(std::string(65535, 'n')));
    try {
        header.setFilename(std::string(65536, 'n'));
        FAIL();
    } catch (const PackageException& e) {
        EXPECT_EQ(e.getErrorCode(), 22);
    }
}

TEST(UCFRecords, ShortZip64BlockKeepsSaturatedValues)
{
    std::vector<ZipEntrySpec> entries = {{"mimetype", "x/y"}, {"a", "payload"}, {"b", "payload"}};
    // 0xFFFFFFFF says that the real size is in the Zip64 block. Entry b finds 7 there, whereas a
    // has a 4-byte block and must keep the saturated number.
    entries[1].uncompressed = 0xFFFFFFFF;
    entries[1].extra = FromHex("01 00 04 00  11 22 33 44");  // too short for the 8-byte size
    entries[2].uncompressed = 0xFFFFFFFF;
    entries[2].extra = FromHex("01 00 08 00  07 00 00 00 00 00 00 00");
    std::shared_ptr<IPackage> package;
    ASSERT_EQ(OpenCode(BuildZip(entries), &package), 0);
    EXPECT_EQ(package->getFile("a", true)->getSize64(), 0xFFFFFFFFll);
    EXPECT_EQ(package->getFile("b", true)->getSize64(), 7);
}

TEST(UCFRecords, EmptyTypeAndCreatorPropertyDropsTheBlock)
{
    std::vector<ZipEntrySpec> entries = {{"mimetype", "x/y"}, {"a", "1"}, {"b", "2"}};
    entries[1].extra = FromHex("05 27 0C 00") + "ZPIT" + FromHex("11 22 33 44 55 66 77 88") +
                       FromHex("CA FE 02 00 AB CD");  // an unknown block travels as it stands
    entries[2].extra = entries[1].extra;
    // Kept in a variable because a second call to ScratchFolder would delete source.zip.
    std::string folder = ScratchFolder();
    std::string source = folder + "/source.zip";
    WriteFileBytes(source, BuildZip(entries));
    {
        auto package = ZipPackageFactory::getInstance()->openPackage(source, std::ios_base::in);
        package->getFile("a", true)->setProperty(kZipPropTypeCreator, "");
        package->saveAs(folder + "/saved.zip", std::ios_base::out | std::ios_base::trunc);
    }
    std::shared_ptr<IPackage> saved =
        ZipPackageFactory::getInstance()->openPackage(folder + "/saved.zip", std::ios_base::in);
    EXPECT_EQ(saved->getFile("a", true)->getProperty(kZipPropTypeCreator), "");
    EXPECT_EQ(saved->getFile("b", true)->getProperty(kZipPropTypeCreator), "1122334455667788");
    auto a = std::dynamic_pointer_cast<ZipPkgFile>(saved->getFile("a", true));
    auto b = std::dynamic_pointer_cast<ZipPkgFile>(saved->getFile("b", true));
    EXPECT_EQ(a->centralHeader()->fExtra, FromHex("CA FE 02 00 AB CD"));
    // Entry b keeps both blocks, 4+12 and 4+2 bytes, while a is left with the unknown one.
    EXPECT_EQ(b->centralHeader()->extraLength(), 22);
    if (ProgramAvailable("unzip")) {
        std::string output;
        EXPECT_EQ(RunCommand("unzip -t " + ShellQuote(folder + "/saved.zip"), &output), 0) << output;
    }
}
