// The symbol dependency cache: entries, references, marking symbols and the
// cache file written and read back through an open document.
#include "AppFramework/SymDependCache.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSIOFile.h"

namespace {

namespace fs = std::filesystem;

// Members are destroyed in reverse order of declaration, so the scene and the symbols go first and
// the document they were created on outlives them.
class SymDependCacheTest : public ::testing::Test
{
protected:
    // The symbols are created with true and the scene with false, which is the difference the
    // tests rely on when they expect the scene to stay out of the cache. Clearing the modified
    // flag matters, because the deletion test later reads that flag to see which symbols were
    // marked.
    void SetUp() override
    {
        ObjectStoreClassInit();
        for (int i = 0; i < 3; ++i) {
            auto* page = new CDocumentPage(&doc);
            page->Create(&doc, true);
            page->SetModified(false);
            symbols.emplace_back(page);
        }
        scene.Create(&doc, false);
    }

    // The temporary path object behind c_str() lives until the end of the return statement, so the
    // pointer is still valid while the string is built from it.
    std::string Folder()
    {
        const char* root = std::getenv("KESTO_TEST_ROOT");
        return std::string(root ? root : fs::temp_directory_path().c_str()) + "/cache";
    }

    CSketchDoc doc;
    std::vector<std::unique_ptr<CDocumentPage>> symbols;
    CDocumentPage scene;
};

TEST_F(SymDependCacheTest, ReferencesOfTheCurrentSymbolOnly)
{
    CSymDependCache cache;
    // No current symbol: nothing recorded in the map.
    cache.AddSymbolReference(symbols[2].get());
    EXPECT_EQ(cache.GetEntryCount(), 0u);

    cache.SetCurrentDocPage(symbols[0].get());
    // Recorded twice on purpose: the list checked below must still name symbols[0] once.
    cache.AddSymbolReference(symbols[2].get());
    cache.AddSymbolReference(symbols[2].get());
    cache.AddSymbolReference(&scene);  // a scene never becomes an entry
    cache.SetCurrentDocPage(symbols[1].get());
    cache.AddSymbolReference(symbols[2].get());
    cache.SetCurrentDocPage(nullptr);
    // The three are the two symbols that were current and the one they refer to. The scene adds
    // none.
    EXPECT_EQ(cache.GetEntryCount(), 3u);
    ASSERT_NE(cache.GetReferences(symbols[2].get()), nullptr);
    // The list of an item holds the symbols that refer to it, not the ones it refers to.
    EXPECT_EQ(*cache.GetReferences(symbols[2].get()),
              (std::vector<CLibraryItem*>{symbols[0].get(), symbols[1].get()}));
    EXPECT_EQ(cache.GetReferences(&scene), nullptr);

    // Deleting the item marks its referrers and drops it everywhere.
    EXPECT_FALSE(cache.DeleteSymbol(symbols[2].get()));
    // SetUp cleared this flag on both symbols, so finding it set here means something marked them
    // since.
    EXPECT_TRUE(symbols[0]->IsModified());
    EXPECT_TRUE(symbols[1]->IsModified());
    EXPECT_EQ(cache.GetReferences(symbols[2].get()), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 2u);
}

TEST_F(SymDependCacheTest, FileReadsBackAndRefusesDamage)
{
    CSymDependCache cache;
    cache.SetCurrentDocPage(symbols[0].get());
    cache.AddSymbolReference(symbols[2].get());
    cache.SetCurrentDocPage(symbols[1].get());
    cache.AddSymbolReference(symbols[2].get());
    cache.SetCurrentDocPage(nullptr);

    const std::string folder = Folder();
    wadr::CXKSFile* file = nullptr;
    // The call returns an error pointer, so null means success. The container stays open for the
    // whole test, as each later read and write of the cache file goes through it.
    ASSERT_EQ(wadr::CWadrel::OpenXKSCustom(folder.c_str(), wadr::kContainerNew, file,
                                           wadr::getExplodedXKSContainerFactory(), "cache.xks", nullptr),
              nullptr);
    ASSERT_TRUE(cache.WriteXKS(file, &doc));
    EXPECT_FALSE(cache.MustRebuild());

    // The file stores names, not pointers. The reader needs this map from library path to item to
    // turn them back into symbols of the open document.
    std::map<CString, CLibraryItem*> byPath;
    for (auto& symbol : symbols) {
        CString path;
        symbol->GetLibraryPath(path);
        byPath[path] = symbol.get();
    }
    CSymDependCache read;
    EXPECT_TRUE(read.ReadXKS(CString::FromUtf8(folder), true, file, byPath));
    EXPECT_EQ(read.GetEntryCount(), 3u);
    ASSERT_NE(read.GetReferences(symbols[2].get()), nullptr);
    EXPECT_EQ(read.GetReferences(symbols[2].get())->size(), 2u);

    // Damaged files: older version, cut short, wrong marker, wild counts.
    CXksIoFile in(CXksIoFile::kXksIoDocumentFile);
    // Keeps the bytes of a valid file, from which the damaged variants below are made by changing
    // a few bytes or cutting the end.
    ASSERT_TRUE(in.Open(CSymDependCache::kFileName, CXksIoFile::kXksIoRead, file, 1, nullptr));
    std::string good(in.GetSize(), '\0');
    ASSERT_EQ(in.Read(good.data(), in.GetSize()), in.GetSize());
    in.Close();
    // Replaces the cache file in the container with the given bytes and reads it into a fresh
    // cache. The writer is closed before the read. Whatever the bytes, a refused read must ask for
    // a rebuild and hold no entries, and an accepted one must not ask. The bytes stay in the
    // container after the call.
    auto withBytes = [&](std::string bytes) {
        CXksIoFile out(CXksIoFile::kXksIoDocumentFile);
        EXPECT_TRUE(out.Open(CSymDependCache::kFileName, CXksIoFile::kXksIoWrite, file, 1, nullptr));
        out.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        out.Close();
        CSymDependCache damaged;
        const bool ok = damaged.ReadXKS(CString::FromUtf8(folder), true, file, byPath);
        EXPECT_EQ(ok, !damaged.MustRebuild());
        if (!ok) {
            EXPECT_EQ(damaged.GetEntryCount(), 0u);
        }
        return ok;
    };
    std::string older = good;
    // The file starts with its version, 103, as a little-endian number, so changing the first byte
    // gives 102 here and 104 below. The lower version is refused and the higher one is accepted.
    older[0] = 102;
    EXPECT_FALSE(withBytes(older));
    std::string newer = good;
    newer[0] = 104;
    EXPECT_TRUE(withBytes(newer));
    // 3 ends inside the four-byte version, 22 inside the entry count at bytes 20 to 23, and the
    // last cut takes one byte off the final list.
    for (size_t cut : {size_t(3), size_t(22), good.size() - 1}) {
        EXPECT_FALSE(withBytes(good.substr(0, cut))) << cut;
    }
    std::string hugeCount = good;
    // Bytes 20 to 23 become FF FF FF 7F, an entry count of 0x7FFFFFFF, the largest a signed 32-bit
    // number can hold.
    hugeCount[20] = hugeCount[21] = hugeCount[22] = '\xFF';
    hugeCount[23] = '\x7F';
    EXPECT_FALSE(withBytes(hugeCount));
    // Positions past the names, or negative, are skipped.
    std::vector<std::string> names;
    // The names go in the order of the symbols, so position 0 in a list means symbols[0], and so
    // on.
    for (auto& symbol : symbols) {
        CString path;
        symbol->GetLibraryPath(path);
        names.push_back(path.ToUtf8());
    }
    // With three names the valid positions are 0 to 2. From the third list 3 and -1 fall away, and
    // 0 and 1 remain.
    const std::string wild = CSymDependCache::Serialize(names, {{}, {}, {0, 3, -1, 1}});
    EXPECT_TRUE(withBytes(wild));
    {
        // The container still holds the bytes of the last withBytes call, so a second cache can
        // read them and show which references survived.
        CSymDependCache read2;
        ASSERT_TRUE(read2.ReadXKS(CString::FromUtf8(folder), true, file, byPath));
        ASSERT_NE(read2.GetReferences(symbols[2].get()), nullptr);
        EXPECT_EQ(*read2.GetReferences(symbols[2].get()),
                  (std::vector<CLibraryItem*>{symbols[0].get(), symbols[1].get()}));
    }
    ASSERT_EQ(wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(SymDependCacheTest, CountsAreBoundedByTheBytesLeft)
{
    std::map<CString, CLibraryItem*> byPath;
    std::vector<std::string> names;
    for (auto& symbol : symbols) {
        CString path;
        symbol->GetLibraryPath(path);
        byPath[path] = symbol.get();
        names.push_back(path.ToUtf8());
    }
    // There is no such folder, hence no main file whose time could be compared with the stamp.
    const CString nowhere(u"/nonexistent/doc");
    const std::string good = CSymDependCache::Serialize(names, {{1, 1}, {}, {0, 1}});
    CSymDependCache cache;
    ASSERT_TRUE(cache.ReadBytes(good, nowhere, true, byPath));
    // A symbol referring twice is listed once; no main file: never out of date.
    EXPECT_EQ(*cache.GetReferences(symbols[0].get()), (std::vector<CLibraryItem*>{symbols[1].get()}));
    EXPECT_FALSE(cache.IsOutOfDate());
    // Every cut of a good file is refused and leaves an empty cache.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_FALSE(cache.ReadBytes(good.substr(0, cut), nowhere, true, byPath)) << cut;
        EXPECT_EQ(cache.GetEntryCount(), 0u);
        EXPECT_TRUE(cache.MustRebuild());
    }
    // A reference count far beyond the bytes left (the first list's count
    // follows the marker).
    std::string wild = good;
    // Counts back from the end: a list takes 4 bytes for its count and 4 for each position, so the
    // three take 12, 4 and 12. The first list's count therefore starts 28 bytes before the end.
    const size_t lists = wild.size() - (4 + 2 * 4) - (4 + 0) - (4 + 2 * 4);
    // Gives a count of 0x3FFFFFFF. At 4 bytes each that is 0xFFFFFFFC bytes, which no longer fits
    // a signed 32-bit number, so a bound computed that way could be fooled.
    wild[lists] = wild[lists + 1] = wild[lists + 2] = '\xFF';
    wild[lists + 3] = '\x3F';
    EXPECT_FALSE(cache.ReadBytes(wild, nowhere, true, byPath));
}

TEST_F(SymDependCacheTest, OutOfDateWhenTheMainFileChangedLater)
{
    const std::string folder = Folder() + "/Doc";
    fs::create_directories(folder);
    // The unnamed stream closes at the end of the statement, so the write time read next is the
    // final one.
    std::ofstream(folder + "/DOMDocument.xml") << "x";
    const auto written = fs::last_write_time(folder + "/DOMDocument.xml");
    // The file clock's epoch may differ from the system clock's, so the time is converted first
    // and then cut to whole seconds.
    const int64_t stamp = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::file_clock::to_sys(written).time_since_epoch())
                              .count();
    CSymDependCache cache;
    // The main file may be 0 to 120 seconds newer than the stamp. At 121 seconds the cache is out
    // of date, and so it is when the file is older than the stamp, even by one second. A missing
    // main file never makes it so.
    EXPECT_FALSE(cache.CheckCacheOutOfDate(stamp, CString::FromUtf8(folder), true));
    EXPECT_FALSE(cache.CheckCacheOutOfDate(stamp - 120, CString::FromUtf8(folder), true));
    EXPECT_TRUE(cache.CheckCacheOutOfDate(stamp - 121, CString::FromUtf8(folder), true));
    EXPECT_TRUE(cache.CheckCacheOutOfDate(stamp + 1, CString::FromUtf8(folder), true));
    EXPECT_FALSE(cache.CheckCacheOutOfDate(stamp + 1, CString::FromUtf8(folder + "/missing"), true));
}

// The same references recorded in any order give the same file: entries in
// the order of their library paths, each one's positions ascending.
TEST_F(SymDependCacheTest, TheFileFollowsLibraryPathsNotTheOrderOfRecording)
{
    // The labels run against the creation order, so sorting by path gives symbols 2, 1, 0 and
    // cannot be mistaken for the order of creation.
    const char16_t* labels[] = {u"c", u"b", u"a"};
    for (int i = 0; i < 3; ++i)
        symbols[i]->SetLabel(labels[i]);
    // (referring symbol, item): "c" and "b" refer to "a", "a" to "c".
    const std::pair<int, int> references[] = {{0, 2}, {1, 2}, {2, 0}};
    const std::string folder = Folder() + "/order";
    wadr::CXKSFile* file = nullptr;
    ASSERT_EQ(wadr::CWadrel::OpenXKSCustom(folder.c_str(), wadr::kContainerNew, file,
                                           wadr::getExplodedXKSContainerFactory(), "order.xks", nullptr),
              nullptr);
    // Positions are a=0, b=1 and c=2. "a" is referred to by "b" and "c", giving {1, 2}; nothing
    // refers to "b"; "c" is referred to by "a", giving {0}.
    const std::string expected = CSymDependCache::Serialize({"a", "b", "c"}, {{1, 2}, {}, {0}});
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards);
        CSymDependCache cache;
        for (int k = 0; k < 3; ++k) {
            // Backwards takes the pairs 2, 1, 0, so both the entries and the referrers of "a" are
            // recorded in the opposite order.
            const auto& [from, to] = references[backwards ? 2 - k : k];
            cache.SetCurrentDocPage(symbols[from].get());
            cache.AddSymbolReference(symbols[to].get());
        }
        cache.SetCurrentDocPage(nullptr);
        ASSERT_TRUE(cache.WriteXKS(file, &doc));
        CXksIoFile in(CXksIoFile::kXksIoDocumentFile);
        ASSERT_TRUE(in.Open(CSymDependCache::kFileName, CXksIoFile::kXksIoRead, file, 1, nullptr));
        std::string bytes(in.GetSize(), '\0');
        ASSERT_EQ(in.Read(bytes.data(), in.GetSize()), in.GetSize());
        in.Close();
        // Bytes 4 to 19 are the time stamp.
        ASSERT_EQ(bytes.size(), expected.size());
        // The stamp depends on when the file was written, so it is left out. The version, the
        // names, the marker and the lists must match byte for byte.
        EXPECT_EQ(bytes.substr(0, 4) + bytes.substr(20), expected.substr(0, 4) + expected.substr(20));
    }
    ASSERT_EQ(wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
