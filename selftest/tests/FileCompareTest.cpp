#include "selftest/harness/FileCompare.h"

#include "minizip/ZipArchive.h"

#include "selftest/tests/HarnessTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace KestoUnitTests;
namespace fs = std::filesystem;
using namespace harnesstest;
using ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage;

namespace {

// The example document as a folder (its document file inside) and as a
// package of the same contents.
struct Documents {
    fs::path folder, package;
};

Documents MakeDocuments(const fs::path& root)
{
    Documents d;
    fs::create_directories(root / "folder");
    fs::copy(fs::path(KESTO_TREE) / "examples" / "Bitmap", root / "folder" / "Bitmap", fs::copy_options::recursive);
    d.folder = root / "folder" / "Bitmap" / "Bitmap.xks";
    std::vector<File> files;
    Write(root / "staging" / "mimetype", "application/vnd.kesto.xks");
    files.push_back(F(root / "staging" / "mimetype"));
    for (const auto& item : fs::recursive_directory_iterator(root / "folder" / "Bitmap"))
        if (item.is_regular_file() && item.path().extension() != ".xks")
            files.push_back(F(item.path()));
    d.package = root / "pkg" / "Bitmap.xks";
    fs::create_directories(d.package.parent_path());
    const Dir base(revozodod::utility::UTF8to16((root / "folder" / "Bitmap").string()));
    EXPECT_TRUE(CZipArchive::Zip({files.begin() + 1, files.end()}, F(root / "pkg" / "body.zip"), &base));
    fs::remove(root / "pkg" / "body.zip");
    // The mimetype first, the rest under their paths in the folder.
    std::vector<File> all = files;
    const Dir staging(revozodod::utility::UTF8to16((root / "staging").string()));
    fs::copy(root / "staging" / "mimetype", root / "folder" / "Bitmap" / "mimetype");
    all[0] = F(root / "folder" / "Bitmap" / "mimetype");
    EXPECT_TRUE(CZipArchive::Zip(all, F(d.package), &base));
    fs::remove(root / "folder" / "Bitmap" / "mimetype");
    return d;
}

const PlayerTargetAutoUpdatedMessage kNoChange;

} // namespace

TEST(FileCompareTest, APackageAndAFolderOfTheSameDocumentCompareEqualEveryWay)
{
    const fs::path root = Scratch("four");
    const Documents d = MakeDocuments(root);
    nubraunittesting::TestContext context;
    OKStringDiffVector none;
    struct Row {
        fs::path orig, copy;
        bool origFolder, copyFolder;
    };
    const Row rows[] = {{d.package, d.package, false, false},
                        {d.package, d.folder, false, true},
                        {d.folder, d.package, true, false},
                        {d.folder, d.folder, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.orig.string() + " / " + row.copy.string());
        EXPECT_EQ(FailureOf([&] {
                      AssertKSAFileContentsEqual(context, F(row.orig), F(row.copy), 0, kNoChange, row.origFolder,
                                                 row.copyFolder, none);
                  }),
                  "no failure");
        EXPECT_FALSE(fs::exists(root / "pkg" / "BitmapContents"));
    }
    // A stale scratch folder goes before unpacking.
    Write(root / "pkg" / "BitmapContents" / "stale.txt", "old");
    EXPECT_EQ(FailureOf([&] { AssertKSAFileContentsEqual(context, F(d.package), F(d.folder), 0, kNoChange, false, true, none); }),
              "no failure");
    EXPECT_FALSE(fs::exists(root / "pkg" / "BitmapContents"));
}

TEST(FileCompareTest, DocumentDifferencesFail)
{
    const fs::path root = Scratch("differ");
    const Documents d = MakeDocuments(root);
    fs::create_directories(root / "copy");
    fs::copy(root / "folder" / "Bitmap", root / "copy" / "Bitmap", fs::copy_options::recursive);
    const fs::path copy = root / "copy" / "Bitmap" / "Bitmap.xks";
    const fs::path bin = root / "copy" / "Bitmap" / "bin";
    nubraunittesting::TestContext context;
    OKStringDiffVector none;
    auto compare = [&] {
        return FailureOf(
            [&] { AssertKSAFileContentsEqual(context, F(d.folder), F(copy), 0, kNoChange, true, true, none); });
    };
    struct Row {
        const char* what;
        std::function<void()> change, undo;
        const char* failure;
    };
    const Row rows[] = {
        {"an extra file at the end", [&] { Write(root / "copy" / "Bitmap" / "zzz.txt", "x"); },
         [&] { fs::remove(root / "copy" / "Bitmap" / "zzz.txt"); }, "origIterAtEnd && copyIterAtEnd : "},
        {"an extra file on the way", [&] { Write(root / "copy" / "Bitmap" / "META-INF" / "a.txt", "x"); },
         [&] { fs::remove(root / "copy" / "Bitmap" / "META-INF" / "a.txt"); }, "origRelPath == copyRelPath : Unmatched files from "},
        {"a data file renamed", [&] { fs::rename(bin / "M 1 0.dat", bin / "M 9 9.dat"); },
         [&] { fs::rename(bin / "M 9 9.dat", bin / "M 1 0.dat"); }, nullptr},
        {"a data file more", [&] { fs::copy(bin / "M 1 0.dat", bin / "M 2 0.dat"); },
         [&] { fs::remove(bin / "M 2 0.dat"); }, "origDatFiles.size() == copyDatFiles.size() : DAT file list size mismatch."},
        {"a data file changed", [&] { Write(bin / "M 1 0.dat", "changed"); },
         [&] { fs::copy(root / "folder" / "Bitmap" / "bin" / "M 1 0.dat", bin / "M 1 0.dat", fs::copy_options::overwrite_existing); },
         "file1.Size() == file2.Size() : Comparing files "},
        {"the entry listing names other data and document files",
         [&] {
             const fs::path listing = root / "copy" / "Bitmap" / "META-INF" / "contents.txt";
             std::string text = Read(listing);
             for (auto [from, to] : {std::pair<std::string, std::string>{"M 1 0.dat", "M 1 77.dat"},
                                     {"Bitmap.xks", "Other.xks"}}) {
                 const std::size_t at = text.find(from);
                 ASSERT_NE(at, std::string::npos) << text;
                 text.replace(at, from.size(), to);
             }
             Write(listing, text);
         },
         [&] { fs::copy(root / "folder" / "Bitmap" / "META-INF" / "contents.txt", root / "copy" / "Bitmap" / "META-INF" / "contents.txt", fs::copy_options::overwrite_existing); },
         nullptr},
        {"the entry listing names another file",
         [&] {
             const fs::path listing = root / "copy" / "Bitmap" / "META-INF" / "contents.txt";
             Write(listing, Read(listing) + "LIBRARY/extra.png\n");
         },
         [&] { fs::copy(root / "folder" / "Bitmap" / "META-INF" / "contents.txt", root / "copy" / "Bitmap" / "META-INF" / "contents.txt", fs::copy_options::overwrite_existing); },
         "file1.Size() == file2.Size() : Comparing files "},
        {"a text line changed", [&] { Write(root / "copy" / "Bitmap" / "META-INF" / "contents.txt", "other"); },
         [&] { fs::copy(root / "folder" / "Bitmap" / "META-INF" / "contents.txt", root / "copy" / "Bitmap" / "META-INF" / "contents.txt", fs::copy_options::overwrite_existing); },
         "file1.Size() == file2.Size() : Comparing files "},
    };
    for (const Row& row : rows) {
        row.change();
        const std::string failure = compare();
        if (row.failure)
            EXPECT_EQ(failure.rfind(row.failure, 0), 0u) << row.what << ": " << failure;
        else
            EXPECT_EQ(failure, "no failure") << row.what;
        row.undo();
        EXPECT_EQ(compare(), "no failure") << "after " << row.what;
    }
    // The copy's data files count when the reference has none.
    fs::remove(root / "folder" / "Bitmap" / "bin" / "M 1 0.dat");
    EXPECT_EQ(compare().rfind("origDatFiles.size() == copyDatFiles.size()", 0), 0u);
}

TEST(FileCompareTest, APackageEntryOutsideItsFolderIsRefused)
{
    const fs::path root = Scratch("slip");
    const Documents d = MakeDocuments(root);
    Write(root / "evil" / "DOMDocument.xml", "<DOMDocument/>");
    const fs::path package = root / "pkg" / "Evil.xks";
    // An entry named "../x": written by hand, as no archiver of ours names one so.
    {
        std::vector<File> files = {F(root / "evil" / "DOMDocument.xml")};
        const Dir base(revozodod::utility::UTF8to16((root / "evil").string()));
        ASSERT_TRUE(CZipArchive::Zip(files, F(package), &base));
        std::string bytes;
        {
            std::ifstream in(package, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // "DOMDocument.xml" (15 bytes) becomes "../x" padded with "/" parts of the same length.
        for (std::size_t at = bytes.find("DOMDocument.xml"); at != std::string::npos; at = bytes.find("DOMDocument.xml"))
            bytes.replace(at, 15, "./././././../x");
        std::ofstream(package, std::ios::binary) << bytes;
    }
    nubraunittesting::TestContext context;
    OKStringDiffVector none;
    const std::string failure = FailureOf(
        [&] { AssertKSAFileContentsEqual(context, F(package), F(d.folder), 0, kNoChange, false, true, none); });
    EXPECT_NE(failure.find(": cannot unpack "), std::string::npos) << failure;
    EXPECT_FALSE(fs::exists(root / "pkg" / "x"));
}

TEST(FileCompareTest, BinaryFilesInBlocks)
{
    const fs::path root = Scratch("binary");
    const std::string block(1024, 'a');
    struct Row {
        std::string a, b;
        const char* failure;
    };
    const Row rows[] = {
        {block, block, nullptr},
        {block + "z", block + "z", nullptr},
        {block + "z", block + "y", "memcmp(data1, data2, lastBitLeft) == 0 : "},
        {"b" + block.substr(1) + "z", block + "z", "memcmp(data1, data2, bufferSize) == 0 : "},
        {block, block + "z", "file1.Size() == file2.Size() : "},
        {"", "", nullptr},
    };
    for (const Row& row : rows) {
        Write(root / "a", row.a);
        Write(root / "b", row.b);
        const std::string failure = FailureOf([&] { AssertBinaryFileContentsEqual(F(root / "a"), F(root / "b"), "H: "); });
        if (row.failure)
            EXPECT_EQ(failure.rfind(std::string(row.failure) + "H: Comparing files ", 0), 0u) << failure;
        else
            EXPECT_EQ(failure, "no failure");
    }
    EXPECT_EQ(FailureOf([&] { AssertBinaryFileContentsEqual(F(root / "none"), F(root / "b"), ""); }).rfind("file1.Exists()", 0), 0u);
    OKStringDiffVector none;
    EXPECT_EQ(FailureOf([&] { AssertTextFileContentsEqual(F(root / "a"), F(root / "none"), "", none); }).rfind("file2.Exists()", 0), 0u);
}

TEST(FileCompareTest, RemovingElements)
{
    struct Row {
        std::string text;
        const char* name;
        std::size_t result;
        std::string after;
    };
    const std::size_t npos = std::string::npos;
    const Row rows[] = {
        {"<a>\n    <qt x=\"1\"/>\r\n  <b/>\n", "qt", 4, "<a>\n  <b/>\n"},
        {"<a>\n\t<qt>\n<i/>\n</qt>  \n<b/>", "qt", 4, "<a>\n<b/>"},
        {"<a><qtFileName>x</qtFileName></a>", "qt", npos, "<a><qtFileName>x</qtFileName></a>"},
        {"<a><qt>open</a>", "qt", npos, "<a><qt>open</a>"},
        {"<a><qt", "qt", npos, "<a><qt"},
        {"<qt/><qt/>", "qt", 0, "<qt/>"},
    };
    for (const Row& row : rows) {
        std::string text = row.text;
        EXPECT_EQ(_RemoveTag(text, row.name, 0), row.result) << row.text;
        EXPECT_EQ(text, row.after) << row.text;
    }
    EXPECT_EQ(_FindTag("<qtFileName/><qt>", "qt", 0), 13u);
}

TEST(FileCompareTest, PublishSettingsKeepWhatTheReferenceHas)
{
    const fs::path root = Scratch("settings");
    fs::copy(fs::path(KESTO_TREE) / "examples" / "Shapes", root / "orig", fs::copy_options::recursive);
    fs::copy(fs::path(KESTO_TREE) / "examples" / "Shapes", root / "copy", fs::copy_options::recursive);
    std::string text;
    {
        std::ifstream in(root / "copy" / "PublishSettings.xml", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The reference without the element, the copy with it.
    std::string without = text;
    ASSERT_NE(_RemoveTag(without, "EnableTelemetry", 0), std::string::npos);
    Write(root / "orig" / "PublishSettings.xml", without);
    nubraunittesting::TestContext context;
    OKStringDiffVector none;
    auto compare = [&](const PlayerTargetAutoUpdatedMessage& message) {
        return FailureOf([&] {
            AssertKSAFileContentsEqual(context, F(root / "orig" / "Shapes.xks"), F(root / "copy" / "Shapes.xks"), 0,
                                       message, true, true, none);
        });
    };
    // Only the copy has it: removed before comparing.
    EXPECT_EQ(compare(kNoChange), "no failure");
    // The reference has it too, with another value: compared.
    std::string other = text;
    const std::size_t t = other.find("<EnableTelemetry>") + 17;
    other.replace(t, 1, other[t] == '0' ? "1" : "0");
    Write(root / "orig" / "PublishSettings.xml", other);
    EXPECT_NE(compare(kNoChange).find("Diffing PublishSettings.xml for "), std::string::npos);
    // A player version moved while the copy was made.
    Write(root / "orig" / "PublishSettings.xml", text);
    const std::size_t v = text.find("<Version>") + 9;
    const std::string version = text.substr(v, text.find('<', v) - v);
    std::string moved = text;
    moved.replace(v, version.size(), "99");
    Write(root / "copy" / "PublishSettings.xml", moved);
    EXPECT_NE(compare(kNoChange).find("Diffing PublishSettings.xml"), std::string::npos);
    const PlayerTargetAutoUpdatedMessage change(nullptr, CString(u"Default"), std::stoi(version), 3, CString(u""), 99, 3,
                                                CString(u""));
    EXPECT_EQ(compare(change), "no failure") << "the line must read \"    <Version>\": " << text.substr(v - 13, 30);
}

TEST(FileCompareTest, SymbolCachesCompareByName)
{
    const fs::path root = Scratch("cache");
    auto write = [&](const char* name, const std::string& bytes) {
        Write(root / name / "bin" / "SymDepend.cache", bytes);
        return F(root / name / "bin" / "SymDepend.cache");
    };
    const std::string origBytes = CSymDependCache::Serialize({"a", "b", "c"}, {{1, 2}, {0}, {}});
    const File orig = write("orig", origBytes);
    struct Row {
        const char* what;
        std::string copyBytes;
        const char* failure;
    };
    const Row rows[] = {
        {"other orders", CSymDependCache::Serialize({"c", "b", "a"}, {{}, {2}, {1, 0}}), nullptr},
        {"a reference more", CSymDependCache::Serialize({"a", "b", "c"}, {{1, 2}, {0, 2}, {}}),
         "myList->size() == otherList->size() : Diffing "},
        {"another reference", CSymDependCache::Serialize({"a", "b", "c"}, {{1, 2}, {1}, {}}),
         "static_cast<const CLibraryTestItem*>(*myListIter)->GetNameForTest() == "
         "static_cast<const CLibraryTestItem*>(*otherListIter)->GetNameForTest() : Diffing "},
        {"another name", CSymDependCache::Serialize({"0", "b", "c"}, {{1, 2}, {0}, {}}),
         "myIter->first == otherIter->first : Diffing "},
        {"an item more", CSymDependCache::Serialize({"a", "b", "c", "d"}, {{1, 2}, {0}, {}, {}}),
         "m_libItemMap.size() == other.m_libItemMap.size() : Diffing "},
        // Damaged before the names, and after them, inside the references.
        {"damaged", "damaged", "m_libItemMap.size() == other.m_libItemMap.size() : Diffing "},
        {"cut short", origBytes.substr(0, origBytes.size() - 1), "m_map.size() == other.m_map.size() : Diffing "},
        {"empty", "", "m_libItemMap.size() == other.m_libItemMap.size() : Diffing "},
    };
    for (const Row& row : rows) {
        const File copy = write("copy", row.copyBytes);
        const std::string failure = FailureOf([&] { AssertSymDependCacheFileContentsEqual(orig, copy); });
        if (row.failure)
            EXPECT_EQ(failure.rfind(row.failure + revozodod::utility::UTF16to8(orig.FullPath()) + " and " +
                                                   revozodod::utility::UTF16to8(copy.FullPath()), 0), 0u)
                << row.what << ": " << failure;
        else
            EXPECT_EQ(failure, "no failure") << row.what;
    }
    // Two caches that both fail to read do not match: cut inside the
    // references, a name has no list; damaged alike before the names,
    // nothing differs but neither was read.
    const File cut = write("cut", origBytes.substr(0, origBytes.size() - 1));
    EXPECT_EQ(FailureOf([&] { AssertSymDependCacheFileContentsEqual(cut, write("copy", origBytes.substr(0, origBytes.size() - 1))); })
                  .rfind("myIter2 != m_map.end() : Diffing ", 0),
              0u);
    const File bad = write("bad", "damaged");
    EXPECT_EQ(FailureOf([&] { AssertSymDependCacheFileContentsEqual(bad, write("copy", "damaged")); })
                  .rfind("origRead && copyRead : Diffing ", 0),
              0u);
    // A document folder that is not there is not opened.
    const File nowhere = F(root / "nowhere" / "bin" / "SymDepend.cache");
    EXPECT_EQ(FailureOf([&] { AssertSymDependCacheFileContentsEqual(orig, nowhere); })
                  .rfind("!CWadrel::OpenXKSCustom(reinterpret_cast<const char*>(UTF16to8(copyFile.Parent().Parent()."
                         "FullPath()).c_str()), wadrel_open_read_only, copyXKSHandle, pXKSFactory) : Diffing ",
                         0),
              0u);
    EXPECT_EQ(FailureOf([&] { AssertSymDependCacheFileContentsEqual(nowhere, orig); })
                  .rfind("!CWadrel::OpenXKSCustom(reinterpret_cast<const char*>(UTF16to8(origFile.Parent().Parent()."
                         "FullPath()).c_str()), wadrel_open_read_only, origXKSHandle, pXKSFactory) : Diffing ",
                         0),
              0u);
}
