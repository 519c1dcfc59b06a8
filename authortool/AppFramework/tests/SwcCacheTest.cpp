// The document's cache of component files and its binary record.
#include "AppFramework/SwcCache.h"

#include <string>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

std::string Store(CSwcCache* cache)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        if (cache)
            cache->Serialize(ar);
        else
            CSwcCache::WriteEmptyRecord(ar);
        ar.Close();
    }
    return std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetLength()));
}

// -1 when the record loads, else the archive exception's cause.
int Load(const std::string& bytes, CSwcCache& into)
{
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    try {
        into.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

CSwc* MakeSwc(const char16_t* hash, std::vector<uint8_t> bytes, std::vector<CString> names)
{
    auto* swc = new CSwc;
    swc->SetHash(CString(hash));
    swc->SetBytes(std::move(bytes));
    swc->SetDefinitions(names);
    return swc;
}

}  // namespace

TEST(SwcCache, TheDocumentMakesAnEmptyCacheOnFirstUse)
{
    CSketchDoc doc(0);
    EXPECT_EQ(doc.GetSwcCacheIfAny(), nullptr);
    CSwcCache* cache = doc.GetSwcCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(doc.GetSwcCache(), cache);
    EXPECT_EQ(cache->GetCount(), 0u);
    // Without a cache and with an empty one the record is the byte 0 and
    // the count 0.
    const std::string empty("\0\0\0\0\0", 5);
    EXPECT_EQ(Store(nullptr), empty);
    EXPECT_EQ(Store(cache), empty);
}

TEST(SwcCache, OnlyUsedFilesAreWrittenAndReadBackWithTheirClassNames)
{
    CSwcCache cache;
    CSwc* unused = cache.AddSwcToCache(u"b-hash", MakeSwc(u"b-hash", {9}, {}));
    CSwc* used = cache.AddSwcToCache(u"a-hash", MakeSwc(u"a-hash", {1, 2, 3}, {CString(u"pkg.Button"), CString(u"pkg.List")}));
    // A second file under a known hash gives way to the cached one.
    EXPECT_EQ(cache.AddSwcToCache(u"a-hash", MakeSwc(u"a-hash", {7}, {})), used);
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(Store(&cache), std::string("\0\0\0\0\0", 5));  // nothing used

    int user = 0;
    auto* item = reinterpret_cast<CLibraryItem*>(&user);
    cache.AddReference(u"a-hash", item);
    cache.AddReference(u"missing", item);
    cache.ResolvePendingReferences();
    EXPECT_TRUE(used->GetUsedForExport());
    EXPECT_FALSE(unused->GetUsedForExport());
    const std::string bytes = Store(&cache);

    CSwcCache read;
    ASSERT_EQ(Load(bytes, read), -1);
    ASSERT_EQ(read.GetCount(), 1u);
    CSwc* back = read.GetSwcForHash(u"a-hash");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetBytes(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(back->HasDefinition(u"pkg.List"));
    EXPECT_FALSE(back->HasDefinition(u"pkg.Grid"));
    EXPECT_EQ(read.GetSwcForHash(u"b-hash"), nullptr);

    // A full write starts with no users.
    cache.RemoveAllReferences();
    EXPECT_TRUE(cache.IsRebuildingReferences());
    EXPECT_FALSE(used->GetUsedForExport());
    Store(&cache);
    EXPECT_FALSE(cache.IsRebuildingReferences());
}

TEST(SwcCache, DamagedRecordsRaiseTheArchiveException)
{
    CSwcCache cache;
    int user = 0;
    CSwc* swc = cache.AddSwcToCache(u"h", MakeSwc(u"h", {1, 2}, {CString(u"A")}));
    swc->AddReference(reinterpret_cast<CLibraryItem*>(&user));
    const std::string good = Store(&cache);
    // Layout: cache schema, count, then the file: schema, hash, byte count.
    ASSERT_GT(good.size(), 6u);

    struct Case
    {
        const char* what;
        std::string bytes;
        int cause;
    };
    std::string newer = good;
    newer[5] = 3;  // the file's schema
    std::string manyFiles = good;
    manyFiles[1] = '\xff';
    manyFiles[4] = '\x7f';
    const Case cases[] = {
        {"a newer file schema", newer, CArchiveException::endOfFile},
        {"more files than bytes", manyFiles, CArchiveException::badIndex},
        {"cut inside the file", good.substr(0, good.size() - 3), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        CSwcCache into;
        EXPECT_EQ(Load(c.bytes, into), c.cause) << c.what;
    }
}
