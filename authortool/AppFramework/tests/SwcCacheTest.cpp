// The document's cache of component files and its binary record.
#include "Components/SwcCache.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "Utility/Hashing.h"
#include "XKS/XKSNullHandler.h"
#include "wadrel/QELTError.h"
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

CString HashOf(const std::vector<uint8_t>& bytes)
{
    return SketchUtilities::MD5HashData(bytes.data(), static_cast<unsigned long>(bytes.size()));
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
    // Read back under the hash of its bytes, not the one the record claims.
    EXPECT_EQ(read.GetSwcForHash(u"a-hash"), nullptr);
    CSwc* back = read.GetSwcForHash(HashOf({1, 2, 3}));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetBytes(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(back->HasDefinition(u"pkg.List"));
    EXPECT_FALSE(back->HasDefinition(u"pkg.Grid"));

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

TEST(SwcCache, ARecordCannotTakeAnotherFilesPlace)
{
    // A document whose second record claims the first's hash with other
    // bytes, and a record without bytes claiming a hash: each file stands
    // under what its bytes are, the byteless one is dropped, and two records
    // of equal bytes keep the first.
    int user = 0;
    auto* item = reinterpret_cast<CLibraryItem*>(&user);
    const CString real = HashOf({1, 2, 3});
    CSwcCache written;
    written.AddSwcToCache(u"x", MakeSwc(real.GetString(), {1, 2, 3}, {CString(u"A")}))->AddReference(item);
    written.AddSwcToCache(u"y", MakeSwc(real.GetString(), {6, 6}, {CString(u"B")}))->AddReference(item);
    written.AddSwcToCache(u"z", MakeSwc(u"claimed", {}, {CString(u"C")}))->AddReference(item);
    written.AddSwcToCache(u"w", MakeSwc(u"other", {1, 2, 3}, {CString(u"D")}))->AddReference(item);
    CSwcCache read;
    ASSERT_EQ(Load(Store(&written), read), -1);
    EXPECT_EQ(read.GetCount(), 2u);
    ASSERT_NE(read.GetSwcForHash(real), nullptr);
    EXPECT_TRUE(read.GetSwcForHash(real)->HasDefinition(u"D")) << "the first in hash order of the written map";
    EXPECT_NE(read.GetSwcForHash(HashOf({6, 6})), nullptr);
    EXPECT_EQ(read.GetSwcForHash(u"claimed"), nullptr);
}

TEST(SwcCache, FilesAreReadByContentAndTheirPathIsRememberedWhileTheyStand)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kesto-swccache-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return CString::FromUtf8((dir / name).string());
    };
    const CString a = write("a.swc", "PK\x03\x04same");
    const CString b = write("b.swc", "PK\x03\x04same");
    CSwcCache cache;
    CSwc* first = cache.GetSwcForPath(a, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.GetSwcForPath(b, true), first) << "equal bytes by two paths: one file";
    EXPECT_EQ(cache.GetCount(), 1u);
    EXPECT_EQ(cache.GetSwcForPath(a, false), first);
    // Changed in place: the memory no longer answers for the path.
    write("a.swc", "PK\x03\x04something else");
    EXPECT_EQ(cache.GetSwcForPath(a, false), nullptr);
    CSwc* changed = cache.GetSwcForPath(a, true);
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed, first);
    EXPECT_EQ(cache.GetCount(), 2u);

    // Names: "/" and "." made safe, a file there never replaced.
    CString name(u"a/b.c");
    CSwcCache::SwapInValidChars(name);
    EXPECT_EQ(name, CString(u"a_b-c"));
    EXPECT_EQ(CSwcCache::CopySwc(nullptr), nullptr);
    std::unique_ptr<CSwc> copy(CSwcCache::CopySwc(first));
    EXPECT_EQ(copy->GetBytes(), first->GetBytes());
    EXPECT_EQ(copy->GetHash(), first->GetHash());
    EXPECT_FALSE(copy->GetUsedForExport());
    std::filesystem::remove_all(dir);
}


namespace {

// The calls of the document folder's writer that the list makes, one line
// each; `failAt` makes the call of that number answer an error.
class SwcListRecorder : public wadr::CXKSNullHandler
{
public:
    QELTErrorPtr startProperty(wadr::CXKSPropertyType type) override
    {
        return Note("property " + std::to_string(static_cast<int>(type)));
    }
    QELTErrorPtr endProperty(wadr::CXKSPropertyType type) override
    {
        return Note("end " + std::to_string(static_cast<int>(type)));
    }
    QELTErrorPtr startSwc(CStr hash, CStr href) override
    {
        return Note(std::string("swc ") + (hash ? hash : "") + " " + (href ? href : ""));
    }
    QELTErrorPtr addClassDefinition(CStr name) override { return Note(std::string("class ") + (name ? name : "")); }
    QELTErrorPtr endSwc() override { return Note("end swc"); }

    std::vector<std::string> calls;
    int failAt = -1;

private:
    QELTErrorPtr Note(std::string call)
    {
        calls.push_back(std::move(call));
        if (static_cast<int>(calls.size()) - 1 != failAt)
            return nullptr;
        error.m_severity = xqelt::kQELTSeverityError;
        return &error;
    }
    xqelt::QELTError error;
};

}  // namespace

// The document's list in the folder form: only used files, in hash order,
// each with its class names; nothing at all when none is used; an empty
// class name ends the names and fails the element, which is still closed;
// an error of the writer ends the list. Every write ends the rebuilding.
TEST(SwcCache, TheFolderListHoldsTheUsedFilesAndTheirClassNames)
{
    int user = 0;
    auto* item = reinterpret_cast<CLibraryItem*>(&user);
    CSwcCache cache;
    CSwc* b = cache.AddSwcToCache(u"b", MakeSwc(u"b", {}, {CString(u"pkg.B")}));
    CSwc* a = cache.AddSwcToCache(u"a", MakeSwc(u"a", {}, {CString(u"pkg.A1"), CString(u"pkg.A2")}));
    cache.AddSwcToCache(u"c", MakeSwc(u"c", {}, {CString(u"pkg.C")}));
    {
        SwcListRecorder none;
        cache.RemoveAllReferences(nullptr);
        EXPECT_TRUE(cache.WriteXKS(&none, nullptr));
        EXPECT_TRUE(none.calls.empty()) << "no file is used";
        EXPECT_FALSE(cache.IsRebuildingReferences());
    }
    a->AddReference(item);
    b->AddReference(item);
    SwcListRecorder list;
    EXPECT_TRUE(cache.WriteXKS(&list, nullptr));
    EXPECT_EQ(list.calls, (std::vector<std::string>{"property 36", "swc a ", "property 5", "class pkg.A1",
                                                    "class pkg.A2", "end 5", "end swc", "swc b ", "property 5",
                                                    "class pkg.B", "end 5", "end swc", "end 36"}));
    EXPECT_FALSE(a->GetBinName().IsEmpty()) << "named on the first write and kept";
    const CString name = a->GetBinName();
    EXPECT_TRUE(cache.WriteXKS(&list, nullptr));
    EXPECT_EQ(a->GetBinName(), name);

    // An empty class name.
    CSwc broken;
    broken.SetHash(CString(u"h"));
    broken.SetDefinitions({CString(u"pkg.First"), CString(), CString(u"pkg.Later")});
    SwcListRecorder element;
    EXPECT_FALSE(broken.WriteXKS(&element, nullptr));
    EXPECT_EQ(element.calls,
              (std::vector<std::string>{"swc h ", "property 5", "class pkg.First", "end 5", "end swc"}));

    // An error answer of the writer (the second file's element) ends it.
    SwcListRecorder failing;
    failing.failAt = 7;
    cache.RemoveAllReferences(nullptr);
    a->AddReference(item);
    b->AddReference(item);
    EXPECT_FALSE(cache.WriteXKS(&failing, nullptr));
    EXPECT_EQ(failing.calls.size(), 8u);
    EXPECT_FALSE(cache.IsRebuildingReferences());

    // A file with bytes cannot be written without a document to hold them.
    CSwc withBytes;
    withBytes.SetHash(CString(u"k"));
    withBytes.SetBytes({1, 2});
    SwcListRecorder unwritten;
    EXPECT_FALSE(withBytes.WriteXKS(&unwritten, nullptr));
    EXPECT_TRUE(unwritten.calls.empty());

    // The component's name is the first user's library name.
    EXPECT_EQ(CSwc().GetComponentName(), CString());
}

// One file written into a folder: named after its hash made safe, counted as
// there when the folder holds its bytes already, never written over another
// file's bytes.
TEST(SwcCache, ASingleFileIsWrittenOnceAndNeverOverAnother)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kesto-swccache-single";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const CString folder = CString::FromUtf8(dir.string());
    EXPECT_FALSE(CSwcCache::WriteOutSingleSwcFile(nullptr, folder));
    std::unique_ptr<CSwc> first(MakeSwc(u"a/b.c", {1, 2, 3}, {}));
    std::unique_ptr<CSwc> other(MakeSwc(u"a/b.c", {4, 5}, {}));
    EXPECT_TRUE(CSwcCache::WriteOutSingleSwcFile(first.get(), folder));
    EXPECT_TRUE(CSwcCache::WriteOutSingleSwcFile(first.get(), folder));
    EXPECT_TRUE(CSwcCache::WriteOutSingleSwcFile(other.get(), folder));
    auto bytes = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes("a_b-c.swc"), std::string("\x01\x02\x03"));
    EXPECT_EQ(bytes("a_b-c_1.swc"), std::string("\x04\x05"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
    std::filesystem::remove_all(dir);
}
