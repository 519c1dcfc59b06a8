/*
 * Checks packing, extraction and in-memory reading on real files below a scratch folder, where
 * each test works in a subfolder of its own. Input archives come from the packer under test or
 * straight from minizip through MakeZip, and PatchDeclaredSize then turns a sound one into one
 * whose headers lie about its size. Results are compared with the bytes on disk and, for packing,
 * with the external `unzip` program, which must be on the path. A helper that fails an EXPECT or
 * ASSERT marks the running test as failed but does not end it.
 */
#include "minizip/ZipArchive.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <zip.h>

#include "revozodod/Errors.h"

namespace {

namespace fs = std::filesystem;
using revozodod::filesupport::Dir;
using revozodod::filesupport::File;

// KESTO_TEST_ROOT, when set, wins over the test framework's own temporary folder.
fs::path Scratch()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    // TempDir returns a temporary string; it lives until the end of this full expression, so its
    // c_str is still valid while the path copies it.
    return fs::path(root ? root : ::testing::TempDir().c_str());
}

// Makes the parent folders first, because ofstream creates none. The stream closes on return, so
// the bytes are on disk before the caller opens the file.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A missing file reads as an empty string, the same as an empty one, so tests for absence ask
// fs::exists instead.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The path's bytes are taken as UTF-8 and turned into the UTF-16 that File and Dir are built from.
std::u16string U16(const fs::path& path)
{
    return CString::FromUtf8(path.string()).Str();
}

// The name goes to minizip unchanged, so it may hold backslashes or ".." parts, or end in "/" to
// stand for a folder.
struct Entry {
    std::string name;
    std::string content;
};

// An archive written by minizip itself, each entry dated 2021-06-15 10:20:30
// local time.
fs::path MakeZip(const fs::path& path, const std::vector<Entry>& entries)
{
    fs::create_directories(path.parent_path());
    zipFile zip = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        // The order is second, minute, hour, day, month, year. Months count from 0, so 5 is June,
        // while the year is written in full, unlike in std::tm.
        info.tmz_date = {30, 20, 10, 15, 5, 2021};
        EXPECT_EQ(zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6),
                  ZIP_OK);
        // An entry without content is still opened and closed, which leaves a zero-byte entry in
        // the archive.
        if (!e.content.empty()) {
            EXPECT_EQ(zipWriteInFileInZip(zip, e.content.data(), static_cast<unsigned>(e.content.size())), ZIP_OK);
        }
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // zipClose writes the central directory, and readers find the entries through it.
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return path;
}

// Rewrites the uncompressed size that the first entry's local header and
// the central directory record.
void PatchDeclaredSize(const fs::path& path, uint32_t size)
{
    // Only the declared size changes. The checksum, the compressed size and the data stay, so
    // inflating still yields the original content and the mismatch has to be noticed by the
    // reader.
    std::string bytes = ReadFile(path);
    const size_t local = bytes.find(std::string("PK\x03\x04", 4));
    const size_t central = bytes.find(std::string("PK\x01\x02", 4));
    // An ASSERT returns from the function it stands in, which therefore has to return void.
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    for (int i = 0; i < 4; ++i) {
        // The field is little-endian, 22 bytes into the local header and 24 into the central
        // record. A size of 50 becomes the bytes 32 00 00 00 in hex.
        bytes[local + 22 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        bytes[central + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    WriteFile(path, bytes);
}

// What Debian's unzip lists of an archive: its entry names in order.
std::vector<std::string> ListedByUnzip(const fs::path& archive)
{
    // The listing is written beside the archive, for example out.zip.names, and is the second
    // regular file that the packing test expects to find there.
    const fs::path listing = archive.string() + ".names";
    // The single quotes let the path hold spaces; it must not hold a single quote itself.
    const std::string command = "unzip -Z1 '" + archive.string() + "' > '" + listing.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> names;
    std::ifstream in(listing);
    for (std::string line; std::getline(in, line);)
        names.push_back(line);
    return names;
}

// The three sources cover a nested file, a file large enough to compress well, and an empty file
// in a sibling folder.
TEST(ZipArchive, EntryNamesAreRelativeToTheBaseFolderAndUnzipTestsTheArchive)
{
    const fs::path root = Scratch() / "names";
    WriteFile(root / "a" / "b" / "c.txt", "see");
    WriteFile(root / "a" / "d.txt", std::string(20000, 'd'));
    WriteFile(root / "x" / "e.txt", "");
    const std::vector<File> files = {File(U16(root / "a" / "b" / "c.txt")), File(U16(root / "a" / "d.txt")),
                                     File(U16(root / "x" / "e.txt"))};
    struct Case {
        const char* label;
        std::string base;  // empty: no base folder
        std::vector<std::string> names;
    };
    // With base /a, a/b/c.txt becomes b/c.txt, while x/e.txt lies outside and keeps only e.txt. A
    // slash at the end of the base must not change the names.
    const Case cases[] = {
        {"base /a", (root / "a").string(), {"b/c.txt", "d.txt", "e.txt"}},
        {"base /a/", (root / "a").string() + "/", {"b/c.txt", "d.txt", "e.txt"}},
        {"base /x", (root / "x").string(), {"c.txt", "d.txt", "e.txt"}},
        {"no base", "", {"c.txt", "d.txt", "e.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each round packs to the same path, so the rounds after the first also replace an archive
        // that exists.
        const fs::path archive = root / "out.zip";
        const Dir base(CString::FromUtf8(c.base).Str());
        // `base` is built in each round, but for an empty string the packer gets null, which is
        // how it is told that there is no base folder.
        ASSERT_TRUE(CZipArchive::Zip(files, File(U16(archive)), c.base.empty() ? nullptr : &base));
        EXPECT_EQ(ListedByUnzip(archive), c.names);
        // The -t option makes unzip inflate each entry and compare its checksum.
        EXPECT_EQ(std::system(("unzip -tqq '" + archive.string() + "'").c_str()), 0);
        CZipFile zip(CString::FromUtf8(archive.string()));
        std::string bytes;
        ASSERT_TRUE(zip.UnzipToUTF8String(CString::FromUtf8(c.names[1]), bytes));
        EXPECT_EQ(bytes, std::string(20000, 'd'));
        // Nothing is left beside the archive.
        int files = 0;
        // This iterator does not descend, so the source files in a, b and x are not counted.
        for (const auto& item : fs::directory_iterator(root))
            files += item.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 2) << "the archive and unzip's listing";
    }
}

TEST(ZipArchive, ListingGivesNamesAndDeclaredSizesUpToACap)
{
    const fs::path root = Scratch() / "listing";
    WriteFile(root / "in" / "a.xml", "aaaa");
    WriteFile(root / "in" / "sub" / "b.xml", std::string(3000, 'b'));
    const std::vector<File> files = {File(U16(root / "in" / "a.xml")), File(U16(root / "in" / "sub" / "b.xml"))};
    const Dir base(U16(root / "in"));
    const File archive(U16(root / "out.zip"));
    ASSERT_TRUE(CZipArchive::Zip(files, archive, &base));
    std::vector<CZipArchive::ListedEntry> entries;
    // A cap equal to the number of entries is still allowed; below, a cap of 1 for the same two
    // entries is refused.
    ASSERT_TRUE(CZipArchive::ListEntries(archive, entries, 2));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a.xml");
    EXPECT_EQ(entries[0].size, 4u);
    EXPECT_EQ(entries[1].name, "sub/b.xml");
    EXPECT_EQ(entries[1].size, 3000u);
    // More entries than the cap, no archive, or no zip: nothing listed.
    EXPECT_FALSE(CZipArchive::ListEntries(archive, entries, 1));
    // `entries` held two items from the successful call, so finding it empty shows that a failing
    // call clears it.
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(CZipArchive::ListEntries(File(U16(root / "none.zip")), entries, 9));
    // The file starts with a local header signature but has no central directory, so a look at the
    // first bytes alone would accept it.
    WriteFile(root / "bad.zip", "PK\x03\x04 but nothing more");
    EXPECT_FALSE(CZipArchive::ListEntries(File(U16(root / "bad.zip")), entries, 9));
    EXPECT_TRUE(entries.empty());
}

TEST(ZipArchive, AFailedZipKeepsTheArchiveThatWasThere)
{
    const fs::path root = Scratch() / "keep";
    const fs::path archive = MakeZip(root / "old.zip", {{"old.txt", "old"}});
    const std::string before = ReadFile(archive);
    // A source that cannot be read raises the file layer's error.
    EXPECT_THROW(CZipArchive::Zip({File(U16(root / "missing.txt"))}, File(U16(archive)), nullptr),
                 revozodod::filesupport::FileError);
    EXPECT_EQ(ReadFile(archive), before);
    // An archive that cannot be created answers false.
    WriteFile(root / "source.txt", "text");
    // The folders no/such do not exist, and packing must neither create them nor leave a part of
    // them behind.
    EXPECT_FALSE(CZipArchive::Zip({File(U16(root / "source.txt"))}, File(U16(root / "no" / "such" / "a.zip")), nullptr));
    EXPECT_FALSE(fs::exists(root / "no"));
}

TEST(ZipArchive, UnzipKeepsFoldersAndDatesAndReadsBackslashesAsFolders)
{
    const fs::path root = Scratch() / "unzip";
    // The first name uses backslashes and must end up as two folders and a file; "empty/" must
    // give a folder with nothing in it.
    const fs::path archive =
        MakeZip(root / "in.zip", {{"dir\\sub\\f.txt", "backslashed"}, {"empty/", ""}, {"top.txt", "top"}});
    const fs::path out = root / "out";
    bool everyEntry = false;
    ASSERT_TRUE(CZipArchive::Unzip(File(U16(archive)), Dir(U16(out)), &everyEntry));
    EXPECT_TRUE(everyEntry);
    EXPECT_EQ(ReadFile(out / "dir" / "sub" / "f.txt"), "backslashed");
    EXPECT_TRUE(fs::is_directory(out / "empty"));
    EXPECT_EQ(ReadFile(out / "top.txt"), "top");

    // This is the date MakeZip stamps on its entries, here in std::tm terms: the year counts from
    // 1900, so 121 is 2021.
    std::tm date{};
    date.tm_year = 121;
    date.tm_mon = 5;
    date.tm_mday = 15;
    date.tm_hour = 10;
    date.tm_min = 20;
    date.tm_sec = 30;
    // With -1, mktime works out by itself whether summer time applied on that date, as a local zip
    // date does not record it.
    date.tm_isdst = -1;
    struct stat st {};
    ASSERT_EQ(::stat((out / "dir" / "sub" / "f.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, std::mktime(&date));

    // An archive that cannot be opened answers false, whereas an entry that fails answers true and
    // is reported through `everyEntry`.
    EXPECT_FALSE(CZipArchive::Unzip(File(U16(root / "missing.zip")), Dir(U16(out))));
    WriteFile(root / "not.zip", "this is no archive");
    EXPECT_FALSE(CZipArchive::Unzip(File(U16(root / "not.zip")), Dir(U16(out))));
}

TEST(ZipArchive, UnzipWritesNothingOutsideItsDestination)
{
    // Each name would create a file called "e" somewhere: "../e" in deep, "link/e" in elsewhere.
    // One search for that file name therefore covers the relative cases.
    const char* const hostile[] = {"../e", "/e", "a/../../e", "a\\..\\..\\e", "link/e"};
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        const fs::path root = Scratch() / "slip";
        // The rounds share one root, and creating the link would fail if the one from the round
        // before were still there.
        fs::remove_all(root);
        const fs::path out = root / "deep" / "out";
        fs::create_directories(out);
        fs::create_directories(root / "elsewhere");
        fs::create_directory_symlink(root / "elsewhere", out / "link");
        const fs::path archive = MakeZip(root / "in.zip", {{"first.txt", "1"}, {name, "escaped"}, {"after.txt", "2"}});
        // Starts out true, so that the false expected below must have been written by Unzip.
        bool everyEntry = true;
        ASSERT_TRUE(CZipArchive::Unzip(File(U16(archive)), Dir(U16(out)), &everyEntry));
        EXPECT_FALSE(everyEntry);
        EXPECT_EQ(ReadFile(out / "first.txt"), "1");
        EXPECT_FALSE(fs::exists(out / "after.txt")) << "a refused entry stops the extraction";
        // The recursive iterator does not follow folder links by default, but elsewhere lies below
        // root itself and is visited directly.
        for (const auto& item : fs::recursive_directory_iterator(root))
            EXPECT_NE(item.path().filename(), "e") << item.path();
        // The absolute name would land outside root, where the search above cannot see it.
        EXPECT_FALSE(fs::exists("/e"));
    }
    // A link already standing at a target is not written through.
    const fs::path root = Scratch() / "target-link";
    const fs::path out = root / "out";
    fs::create_directories(out);
    WriteFile(root / "precious.txt", "keep");
    fs::create_symlink(root / "precious.txt", out / "f.txt");
    const fs::path archive = MakeZip(root / "in.zip", {{"f.txt", "overwritten"}});
    EXPECT_THROW(CZipArchive::Unzip(File(U16(archive)), Dir(U16(out))), revozodod::filesupport::FileError);
    EXPECT_EQ(ReadFile(root / "precious.txt"), "keep");
}

TEST(ZipArchive, DamagedEntriesAreRemovedAndStopTheExtraction)
{
    const fs::path root = Scratch() / "damaged";
    const fs::path archive = MakeZip(root / "in.zip", {{"a.txt", "hello world"}, {"b.txt", "b"}});
    // Only the first entry is patched. It holds 11 bytes but now declares 3, so extraction stops
    // after "hel", which does not match the stored checksum.
    PatchDeclaredSize(archive, 3);
    const fs::path out = root / "out";
    bool everyEntry = true;
    ASSERT_TRUE(CZipArchive::Unzip(File(U16(archive)), Dir(U16(out)), &everyEntry));
    EXPECT_FALSE(everyEntry);
    EXPECT_FALSE(fs::exists(out / "a.txt")) << "its data does not match its checksum";
    EXPECT_FALSE(fs::exists(out / "b.txt"));
}

TEST(ZipFile, OpensOneArchiveAtATime)
{
    const fs::path root = Scratch() / "open";
    const CString first = CString::FromUtf8(MakeZip(root / "first.zip", {{"one.txt", "1"}}).string());
    const CString second = CString::FromUtf8(MakeZip(root / "second.zip", {{"two.txt", "2"}}).string());
    CZipFile zip(first);
    ASSERT_TRUE(zip.IsOpen());
    std::string text;
    EXPECT_TRUE(zip.UnzipToUTF8String(u"one.txt", text));
    ASSERT_TRUE(zip.Open(second));
    EXPECT_EQ(zip.GetPath(), second);
    EXPECT_FALSE(zip.UnzipToUTF8String(u"one.txt", text)) << "the first archive is closed";
    EXPECT_TRUE(zip.UnzipToUTF8String(u"two.txt", text));
    EXPECT_EQ(text, "2");

    WriteFile(root / "not.zip", "PK but no archive");
    // The list ends with a folder, which must be refused like a missing file. The first failing
    // Open already closes second.zip, so the later ones start closed.
    for (const fs::path& bad : {root / "missing.zip", root / "not.zip", root})
        EXPECT_FALSE(zip.Open(CString::FromUtf8(bad.string()))) << bad;
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_TRUE(zip.GetPath().IsEmpty());
    EXPECT_FALSE(zip.UnzipToUTF8String(u"two.txt", text));
}

TEST(ZipFile, ReadsEntriesByTheirExactName)
{
    const fs::path root = Scratch() / "read";
    // The name has 304 characters. The lookup with its first 255 at the end must fail, which
    // catches a comparison that cuts names off.
    const std::string long_name = std::string(300, 'n') + ".txt";
    const CString path = CString::FromUtf8(
        MakeZip(root / "in.zip",
                {{"catalog.xml", "<a>\xC3\xA9</a>"}, {"empty.txt", ""}, {long_name, "long"}, {"bin", std::string("\0\1\2", 3)}})
            .string());
    CZipFile zip(path);
    // The start values are neither null nor 0, so the checks after the failing call prove that
    // both outputs were reset.
    unsigned char* data = reinterpret_cast<unsigned char*>(1);
    unsigned int size = 7;
    EXPECT_FALSE(zip.UnzipToBuffer(u"Catalog.xml", data, size)) << "letter case counts";
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(zip.UnzipToBuffer(u"empty.txt", data, size));
    EXPECT_EQ(size, 0u);
    // For the empty entry `data` may be null, which delete[] accepts.
    delete[] data;
    ASSERT_TRUE(zip.UnzipToBuffer(u"bin", data, size));
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, "\0\1\2", 3), 0);
    delete[] data;
    CString text;
    // The stored bytes C3 A9 must come back as the single character U+00E9.
    ASSERT_TRUE(zip.UnzipToString(u"catalog.xml", text));
    EXPECT_EQ(text, CString(u"<a>\u00e9</a>"));
    std::string bytes;
    ASSERT_TRUE(zip.UnzipToUTF8String(CString::FromUtf8(long_name), bytes));
    EXPECT_EQ(bytes, "long");
    EXPECT_FALSE(zip.UnzipToUTF8String(CString::FromUtf8(long_name.substr(0, 255)), bytes));
}

TEST(ZipFile, AnEntryThatDeclaresMoreOrLessThanItHoldsFails)
{
    const fs::path root = Scratch() / "sizes";
    struct Case {
        const char* label;
        uint32_t declared;
    };
    // The entry holds 11 bytes: declaring 50 makes the data run out early, and declaring 3 leaves
    // data over.
    const Case cases[] = {{"shorter than declared", 50}, {"longer than declared", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path archive = MakeZip(root / "in.zip", {{"a.txt", "hello world"}});
        PatchDeclaredSize(archive, c.declared);
        CZipFile zip(CString::FromUtf8(archive.string()));
        std::string bytes;
        EXPECT_FALSE(zip.UnzipToUTF8String(u"a.txt", bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(ZipFile, AnEntryDeclaringNearlyFourGigabytesIsRefusedBeforeAnythingIsAllocated)
{
    const fs::path archive = MakeZip(Scratch() / "huge" / "in.zip", {{"huge.bin", "small"}});
    // 0xFFFFFFFE is the largest value that still counts as a plain size, because 0xFFFFFFFF in
    // this field points to a ZIP64 extra record.
    PatchDeclaredSize(archive, 0xFFFFFFFEu);
    // In a child with 512 MiB of address space: an allocation of the
    // declared size would end it.
    auto readInSmallSpace = [&archive] {
        // The limit holds for the whole process from here on, which is why this runs in the child
        // that EXPECT_EXIT starts.
        const struct rlimit limit = {512u << 20, 512u << 20};
        ::setrlimit(RLIMIT_AS, &limit);
        CZipFile zip(CString::FromUtf8(archive.string()));
        unsigned char* data = nullptr;
        unsigned int size = 0;
        const bool read = zip.UnzipToBuffer(u"huge.bin", data, size);
        // _Exit ends the child at once without running destructors, and its exit code is the only
        // result the parent sees.
        std::_Exit(!read && !data && size == 0 ? 0 : 1);
    };
    EXPECT_EXIT(readInSmallSpace(), ::testing::ExitedWithCode(0), "");
}

TEST(ZipFile, PathBuffersHoldTheWholePath)
{
    // Each accented letter takes two bytes in UTF-8, and the space must stay as it is, without
    // escaping.
    const CString path(u"/tmp/\u00e9t\u00e9/a b.zip");
    char* buffer = ConvertCStringPathToCharBuffer(path);
    EXPECT_STREQ(buffer, "/tmp/\xC3\xA9t\xC3\xA9/a b.zip");
    delete[] buffer;
}

}  // namespace
