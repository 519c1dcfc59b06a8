// Binary records of library items, folders, linkage and source records with
// their schema tables, and the XKS values of identity and linkage handed to
// the format library's item record.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Library/LibraryItemSourceInfo.h"
#include "Library/LibraryXKS.h"
#include "XKS/XKSAttributeRecords.h"
#include "Library/LibraryDocumentState.h"
#include "LibraryTestSupport.h"
#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocVersions.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "ObjectStore/PersistentData.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "AppFramework/SketchDocModel.h"

namespace {

// Runs `write` against a storing archive over a memory file and returns the bytes it produced.
// With a null `doc` the archive carries no document, so the writer has no save version to go by.
template <class F>
std::vector<uint8_t> Store(CSketchDoc* doc, F write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = doc ? &DocumentOf(*doc) : nullptr;
        write(ar);
        // Closing comes before the length is taken below, so that bytes still buffered in the
        // archive are counted.
        ar.Close();
    }
    const size_t length = static_cast<size_t>(file.GetLength());
    // Detaching hands the buffer to this function, which copies it and then has to free it.
    uint8_t* data = file.Detach();
    std::vector<uint8_t> bytes(data, data + length);
    std::free(data);
    return bytes;
}

// Reads with `read` and answers whether every byte was consumed.
template <class F>
bool Load(std::vector<uint8_t> bytes, F read, CSketchDoc* doc = nullptr)
{
    // The bytes are taken by value because the file works directly on the buffer, which has to
    // stay alive and writable until `read` is done.
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = doc ? &DocumentOf(*doc) : nullptr;
    read(ar);
    uint8_t extra;
    // One more byte is asked for: getting none means the reader stopped exactly at the end,
    // getting one means it left data behind.
    return ar.Read(&extra, 1) == 0;
}

// Answers the cause of the archive exception that loading the item ends in, or -1 when it loads
// without one. Other kinds of exception pass through to the test.
int ArchiveCause(const std::vector<uint8_t>& bytes, CLibraryItem& item)
{
    try {
        // Whether bytes were left over is not looked at here; a test that cares calls Load itself.
        Load(bytes, [&](CArchive& ar) { item.Serialize(ar); });
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

void FillLinkage(CLinkageProps& l)
{
    // The type is set before the flags because a change of type clears them, as
    // SettersAndFallBacks checks below.
    l.SetLinkageType(CLinkageProps::kExported);
    l.SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    l.SetIdentifier(CString(u"HeroId"));
    l.SetClassname(CString(u"game.Hero"));
    l.SetBaseClassname(CString(u"game.Actor"));
    l.SetImportType(3);
    l.SetURL(CString(u"lib.swf"), false);
    l.GetSourceInfo()->SetFilePath(CString(u"../shared/other.ksa"));
    l.GetSourceInfo()->SetLibraryPath(CString(u"Folder/Hero"));
    l.GetSourceInfo()->SetID(TLibraryItemID(11, 12));
    l.GetSourceInfo()->SetAutoUpdate(1);
    l.GetSourceInfo()->SetModTime(CTime(int64_t(1234567)));
}

// One save version with the schemas it must produce and the linkage fields that survive it. The
// linkage and the item record number their schemas separately: version 7 gives linkage schema 5
// inside item schema 6.
struct VersionCase
{
    int version;
    int linkageSchema;
    bool hasClassName;
    bool hasBaseAndImport;
    int itemSchema;
};

class LinkageRecordTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(LinkageRecordTest, RoundTripsTheFieldsOfItsSchema)
{
    const VersionCase c = GetParam();
    EXPECT_EQ(CLinkageProps::SchemaForVersion(c.version), c.linkageSchema);
    HeldDocument doc = MakeHeldDocument();
    // The version has to be set before storing: the linkage has no document of its own here, so
    // the writer can learn the version only from the document on the archive.
    VersionsOf(*doc).SetKsaVersionForSaveAs(c.version);
    CLinkageProps written;
    FillLinkage(written);
    const auto bytes = Store(doc.get(), [&](CArchive& ar) { written.Serialize(ar); });
    ASSERT_FALSE(bytes.empty());
    // The linkage schema is a single leading byte, unlike the item's, which is a four-byte
    // integer.
    EXPECT_EQ(bytes[0], c.linkageSchema);

    CLinkageProps read;
    // No document is given for reading: the schema in the record alone decides which fields
    // follow, and the answer proves that none was skipped or read twice.
    EXPECT_TRUE(Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }));
    EXPECT_EQ(read.GetLinkageType(), CLinkageProps::kExported);
    EXPECT_EQ(read.GetExportType(), written.GetExportType());
    EXPECT_EQ(Utf8(read.GetIdentifier()), "HeroId");
    EXPECT_EQ(Utf8(read.GetURL()), "lib.swf");
    // A field that the schema lacks reads back as empty or 0 rather than failing. Saved as version
    // 6, the class name, base class and import type are all lost; as version 7, the class name is
    // kept.
    EXPECT_EQ(Utf8(read.GetClassname()), c.hasClassName ? "game.Hero" : "");
    EXPECT_EQ(Utf8(read.GetBaseClassname()), c.hasBaseAndImport ? "game.Actor" : "");
    EXPECT_EQ(read.GetImportType(), c.hasBaseAndImport ? 3 : 0);
    const CLibraryItemSourceInfo* source = read.GetSourceInfo();
    // The source record is expected whole at all of the versions in the table, so these checks
    // have no condition.
    EXPECT_EQ(Utf8(source->GetFilePath()), "../shared/other.ksa");
    EXPECT_EQ(Utf8(source->GetLibraryPath()), "Folder/Hero");
    EXPECT_EQ(source->GetID(), TLibraryItemID(11, 12));
    EXPECT_EQ(source->GetAutoUpdate(), 1);
    EXPECT_EQ(source->GetModTime().GetTime(), 1234567);
}

TEST_P(LinkageRecordTest, ItemRecordCarriesIdentityAndLinkage)
{
    const VersionCase c = GetParam();
    LibraryDoc t;
    VersionsOf(t.doc).SetKsaVersionForSaveAs(c.version);
    CLibraryFolder* folder = t.AddFolder("F");
    TestItem* item = t.AddItem("Hero", folder);
    item->SetExpanded(1);
    FillLinkage(*item->GetLinkageProps());
    const auto bytes = Store(&t.doc, [&](CArchive& ar) { item->Serialize(ar); });
    // The item schema is stored low byte first, so its first byte is enough to compare small
    // values such as 5 and 6.
    EXPECT_EQ(bytes[0], c.itemSchema);

    TestItem read(u"copy");
    EXPECT_TRUE(Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }));
    EXPECT_EQ(read.GetID(), item->GetID());
    // The parent is stored as an identifier, not as a pointer, so it can be compared although this
    // copy belongs to no folder.
    EXPECT_EQ(read.GetParentID(), folder->GetID());
    EXPECT_EQ(read.IsExpanded(), 1);
    EXPECT_EQ(Utf8(read.Linkage().GetIdentifier()), "HeroId");
    EXPECT_EQ(read.Linkage().GetExportType(), item->Linkage().GetExportType());
}

// Version 6 writes linkage schema 3 in item schema 5, version 7 writes 5 in 6, and 8 and 130 both
// write 7 in 6: a later version goes on using the newest schema.
INSTANTIATE_TEST_SUITE_P(Versions, LinkageRecordTest,
    ::testing::Values(VersionCase{6, 3, false, false, 5}, VersionCase{7, 5, true, false, 6},
        VersionCase{8, 7, true, true, 6}, VersionCase{130, 7, true, true, 6}),
    [](const auto& info) { return "Version" + std::to_string(info.param.version); });

TEST(LibraryItemRecordTest, OlderAndNewerSchemas)
{
    // Schema 1: the schema and a one-integer parent; the identifier made at
    // construction stays.
    TestItem old(u"old");
    // Taken before loading, to show that a record without an identifier does not replace it.
    const TLibraryItemID made = old.GetID();
    // Integers are stored low byte first: 01000000 is schema 1 and 07000000 is 7. The single
    // parent integer fills both halves of the identifier, giving {7, 7}.
    EXPECT_TRUE(Load(Bytes("01000000 07000000"), [&](CArchive& ar) { old.Serialize(ar); }));
    EXPECT_EQ(old.GetParentID(), TLibraryItemID(7, 7));
    EXPECT_EQ(old.GetID(), made);

    // Schema 3: one-integer parent and identifier, then the expanded value.
    TestItem three(u"three");
    EXPECT_TRUE(Load(Bytes("03000000 07000000 09000000 01000000"), [&](CArchive& ar) { three.Serialize(ar); }));
    EXPECT_EQ(three.GetID(), TLibraryItemID(9, 9));
    EXPECT_EQ(three.IsExpanded(), 1);

    // Schema 7 is newer than any known: the linkage is read, then the
    // archive exception of cause 3.
    TestItem newer(u"newer");
    const auto bytes = Bytes(
        "07000000"
        "01000000 3b9a5350 39000000"  // parent 50539a3b-00000039
        "01000000 02000000 03000000"  // identifier {2, 3}
        "05000000"                    // expanded
        "00 01000000 02 6162 00");    // linkage schema 0: exported, "ab", no URL
    // The refusal comes after the known fields have been read, and the item keeps them; the checks
    // that follow depend on that.
    EXPECT_EQ(ArchiveCause(bytes, newer), 3);
    EXPECT_EQ(newer.GetParentID(), TLibraryItemID(0x50539a3b, 0x39));
    EXPECT_EQ(newer.GetID(), TLibraryItemID(2, 3));
    EXPECT_EQ(Utf8(newer.Linkage().GetIdentifier()), "ab");
    // Linkage schema 0 stores no export flags, so an exported item is taken to be exported in the
    // first frame.
    EXPECT_EQ(newer.Linkage().GetExportType(), CLinkageProps::kExportInFirstFrame);

    // An identifier form of version 0 ends the form and keeps the identifier.
    TestItem keep(u"keep");
    const TLibraryItemID kept = keep.GetID();
    // After schema 4 both the parent and the identifier are forms of version 0 with no integers
    // behind them, so the next integer, 2, is already the expanded value.
    EXPECT_EQ(ArchiveCause(Bytes("04000000 00000000 00000000 02000000"), keep), -1);
    EXPECT_EQ(keep.IsExpanded(), 2);
    EXPECT_EQ(keep.GetID(), kept);

    // Damaged records end in the archive exception.
    for (const char* hex : {"", "06", "06000000 01000000", "05000000 01000000 00000000 00000000 01000000"}) {
        // The inputs end before the schema, inside it, after the version of the parent's form, and
        // after the version of the identifier's form. The trace names the one that failed.
        SCOPED_TRACE(hex);
        TestItem damaged(u"d");
        EXPECT_NE(ArchiveCause(Bytes(hex), damaged), -1);
    }
}

TEST(LibraryItemRecordTest, CurrentRecordBytes)
{
    TestItem item(u"x");
    item.SetID(TLibraryItemID(0x50539a3b, 0x39));
    item.SetParentIDDirect(TLibraryItemID(1, 2));
    // No document is given, and the record takes the newest schemas, the same as for version 8 in
    // the table above.
    const auto bytes = StoreThrough(nullptr, [&](CArchive& ar) { item.Serialize(ar); });
    // Strings start with the bytes ff fe ff and a character count, so fffeff00 is an empty one.
    // The integer 0x50539a3b appears as 3b9a5350, low byte first.
    EXPECT_EQ(Hex(bytes),
        "06000000"                                   // schema
        "01000000" "01000000" "02000000"             // parent {1, 2}
        "01000000" "3b9a5350" "39000000"             // identifier
        "00000000"                                   // expanded
        "07" "00000000" "fffeff00" "fffeff00"        // linkage: schema, type, identifier, URL
        "fffeff00" "00"                              // class name, export flags
        "02000000" "fffeff00" "fffeff00" "00000000"  // source: schema, paths, time
        "00000000" "01000000" "00000000" "ffffffff"  // auto-update, identifier kNullItemID
        "00" "fffeff00"                              // import type, base class
        "00");                                       // no persistent data

    // A record with persistent data: one integer item "a" of 7.
    auto withData = bytes;
    // The last byte of the record says whether persistent data follows; it is switched on before
    // the data is appended.
    withData.back() = 1;
    const auto data = Bytes("01000000 01000000 00 fffeff 01 6100 07000000");
    withData.insert(withData.end(), data.begin(), data.end());
    TestItem read(u"r");
    // The absence of an exception shows that the appended data matches the form the reader
    // expects.
    EXPECT_EQ(ArchiveCause(withData, read), -1);
    ASSERT_NE(read.GetPersistentData(), nullptr);
    // The cast checks the kind of the stored item as well as its name: an item of another class
    // would give null.
    auto* stored = dynamic_cast<CIntegerPersistentData*>(read.GetPersistentData()->GetDataItem(CString(u"a")));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetValue(), 7);

    // An item of a kind no reader knows cannot be skipped: refused.
    auto unknown = withData;
    // The data begins at bytes.size(), and two four-byte integers precede the item's kind, hence
    // the offset of 8. Kind 0, the integer, becomes 2 while the rest stays valid.
    unknown[bytes.size() + 8] = 2;
    TestItem refused(u"u");
    EXPECT_EQ(ArchiveCause(unknown, refused), 3);
}

TEST(LinkageSchemaTest, SchemaTwoAddsFirstFrameAndReadsTheSourceRecord)
{
    CLinkageProps read;
    const auto bytes = Bytes(
        "02 01000000 00 00"           // schema 2, exported, no identifier, no URL
        "01"                          // for script
        "00000000 00 00 00000000"     // source schema 0: paths, time (no auto-update)
        "01000000 05000000 06000000"); // source identifier {5, 6}
    EXPECT_TRUE(Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }));
    // The record holds just the script byte; the first-frame flag has no byte in schema 2 and is
    // added by the reader.
    EXPECT_EQ(read.GetExportType(), CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    EXPECT_EQ(read.GetSourceInfo()->GetID(), TLibraryItemID(5, 6));

    CLinkageProps newer;
    // Schema 8 is one past the 7 written today. The source record below likewise uses 3, one past
    // its current 2.
    EXPECT_THROW(Load(Bytes("08 00000000"), [&](CArchive& ar) { newer.Serialize(ar); }), CArchiveException);
    CLibraryItemSourceInfo source;
    EXPECT_THROW(Load(Bytes("03000000 00 00 00000000"), [&](CArchive& ar) { source.Serialize(ar); }),
        CArchiveException);
}

TEST(LinkageTest, SettersAndFallBacks)
{
    CLinkageProps l;
    l.SetLinkageType(CLinkageProps::kExported);
    // 7 combines the flags for script (1), sharing (2) and first frame (4).
    l.SetExportType(7);
    // Setting the type it already has must leave the flags alone; the change to imported further
    // down must clear them.
    l.SetLinkageType(CLinkageProps::kExported);
    EXPECT_EQ(l.GetExportType(), 7);
    EXPECT_TRUE(l.IsExportedAndShared());
    l.SetLinkageType(CLinkageProps::kImported);
    EXPECT_EQ(l.GetExportType(), 0);
    EXPECT_FALSE(l.IsExportedForAS());

    HeldDocument doc = MakeHeldDocument();
    CLinkageProps foo, bar;
    foo.SetIdentifier(CString(u"Foo"));
    bar.SetClassname(CString(u"Bar"));
    EXPECT_EQ(Utf8(foo.GetClassname()), "");  // no document: no fall-back
    EXPECT_EQ(Utf8(bar.GetIdentifier()), "");
    // The fall-backs depend on the script version of the document, so they begin to work only once
    // a document is set.
    foo.SetDocument(ModelOf(doc.get()));
    bar.SetDocument(ModelOf(doc.get()));
    // Under script version 3 a missing class name is answered by the identifier; under version 2
    // it is the other way round, a missing identifier being answered by the class name. Neither
    // works in both directions at once.
    VersionsOf(*doc).SetASVersionCache(3);
    EXPECT_EQ(Utf8(foo.GetClassname()), "Foo");
    EXPECT_EQ(Utf8(bar.GetIdentifier()), "");
    VersionsOf(*doc).SetASVersionCache(2);
    EXPECT_EQ(Utf8(foo.GetClassname()), "");
    EXPECT_EQ(Utf8(bar.GetIdentifier()), "Bar");

    // Items exported for runtime sharing share the document's URL.
    CLinkageProps one, two;
    for (CLinkageProps* p : {&one, &two}) {
        p->SetDocument(ModelOf(doc.get()));
        p->SetLinkageType(CLinkageProps::kExported);
        p->SetExportType(CLinkageProps::kExportShared);
    }
    // The URL is set through one linkage alone and read through the other, which shows that it is
    // kept with the document they have in common.
    one.SetURL(CString(u"http://example.com/lib.swf"), true);
    EXPECT_EQ(Utf8(two.GetURL()), "http://example.com/lib.swf");
    ForgetLibraryDocument(ModelOf(doc.get()));
}

// XKS values of identity and linkage.
struct XksCase
{
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    // 0 is no linkage, 1 exported and 2 imported.
    int type;
    unsigned char flags;
    // Whether the item may be exported for script; it is applied to the item written and to the
    // one read back.
    bool allowAS;
    bool sharedUrlIsDocuments;
    // Expected record values.
    bool forAS, forRS, importRS, firstFrame;
    bool hasNames, hasUrl;
    // Expected values read back.
    int typeBack;
    unsigned char flagsBack;
};

class XksLinkageTest : public ::testing::TestWithParam<XksCase>
{
};

TEST_P(XksLinkageTest, RoundTripsThroughTheItemRecord)
{
    const XksCase c = GetParam();
    LibraryDoc t;
    // The document's own shared URL has to be known before the item is written and read, as the
    // ImportedFromOwnUrl case compares against it.
    GetLibraryDocumentState(ModelOf(&t.doc))->sharedLibURL = CString(u"doc.swf");
    TestItem* item = t.AddItem("Hero");
    item->m_allowAS = c.allowAS;
    CLinkageProps& l = *item->GetLinkageProps();
    l.SetLinkageType(c.type);
    l.SetExportType(c.flags);
    l.SetIdentifier(CString(u"HeroId"));
    l.SetClassname(CString(u"game.Hero"));
    l.SetBaseClassname(CString(u"Base"));
    l.SetURL(CString(c.sharedUrlIsDocuments ? u"doc.swf" : u"other.swf"), false);

    wadr::CXKSDOMItem record;
    item->SetLibraryItemIdForXKSItem(record);
    item->SetLinkageForXKSItem(record);
    EXPECT_EQ(std::string(record.m_text1), Utf8(item->GetID().ToString(true)));
    // The four flags stand for export for script, export for sharing, import for sharing and first
    // frame. Flags 5, for instance, are 1 + 4 and set the first and the last.
    EXPECT_EQ(record.m_flag1, c.forAS);
    EXPECT_EQ(record.m_flag2, c.forRS);
    EXPECT_EQ(record.m_flag3, c.importRS);
    EXPECT_EQ(record.m_flag4, c.firstFrame);
    EXPECT_EQ(record.m_text2 != nullptr, c.hasNames);
    EXPECT_EQ(record.m_text5 != nullptr, c.hasUrl);

    // The second item lives in the same document, so that reading sees the same shared URL as
    // writing did. It takes over the first item's identifier.
    TestItem* back = t.AddItem("Back");
    back->m_allowAS = c.allowAS;
    back->GetLibraryItemIdForXKSItem(record);
    back->GetLinkageForXKSItem(record);
    EXPECT_EQ(back->GetID(), item->GetID());
    EXPECT_EQ(back->Linkage().GetLinkageType(), c.typeBack);
    EXPECT_EQ(back->Linkage().GetExportType(), c.flagsBack);
    // ScriptNotAllowed writes its names but no flag, so it reads back without linkage and its
    // names are not compared.
    if (c.hasNames && c.typeBack != 0) {
        EXPECT_EQ(Utf8(back->Linkage().GetIdentifier()), "HeroId");
        EXPECT_EQ(Utf8(back->Linkage().GetClassname()), "game.Hero");
        EXPECT_EQ(Utf8(back->Linkage().GetBaseClassname()), "Base");
    }
    // For an import from the document's own URL the record still holds a URL text, yet the item
    // read back answers with an empty one.
    if (c.type == CLinkageProps::kImported) {
        EXPECT_EQ(Utf8(back->Linkage().GetURL()), c.sharedUrlIsDocuments ? "" : "other.swf");
    }
    libxks::FreeItemTexts(record);
}

INSTANTIATE_TEST_SUITE_P(Forms, XksLinkageTest,
    ::testing::Values(
        XksCase{"ExportedForScript", 1, 5, true, false, true, false, false, true, true, false, 1, 5},
        XksCase{"ExportedShared", 1, 2, true, false, false, true, false, false, true, true, 1, 2},
        XksCase{"ScriptNotAllowed", 1, 1, false, false, false, false, false, false, true, false, 0, 0},
        XksCase{"Imported", 2, 0, true, false, false, false, true, false, true, true, 2, 0},
        XksCase{"ImportedFromOwnUrl", 2, 0, true, true, false, false, true, false, true, true, 2, 0},
        XksCase{"NoLinkage", 0, 0, true, false, false, false, false, false, false, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XksRecordTest, ImportAndExportFlagsTogetherReadAsImport)
{
    LibraryDoc t;
    TestItem* item = t.AddItem("x");
    wadr::CXKSDOMItem record;
    // Both flags are set by hand, since no case in the table above produces them together. Import
    // decides the type, while the script flag is still taken over.
    record.m_flag3 = true;
    record.m_flag1 = true;
    item->GetLinkageForXKSItem(record);
    EXPECT_EQ(item->Linkage().GetLinkageType(), CLinkageProps::kImported);
    EXPECT_EQ(item->Linkage().GetExportType(), CLinkageProps::kExportForAS);

    // Identifier texts: absent or empty keep the identifier, a wrong length
    // gives {0, 0}.
    const TLibraryItemID before = item->GetID();
    // The record's identifier text has not been set at this point, which makes this the absent
    // case.
    item->GetLibraryItemIdForXKSItem(record);
    record.m_text1 = "";
    item->GetLibraryItemIdForXKSItem(record);
    EXPECT_EQ(item->GetID(), before);
    // This text has 16 characters, one digit short of the 17 in the full form: eight digits, a
    // hyphen and eight digits.
    record.m_text1 = "50539a3b-0000039";
    item->GetLibraryItemIdForXKSItem(record);
    EXPECT_EQ(item->GetID(), TLibraryItemID());
    // The texts put here are literals and must not be freed, so the pointer is cleared instead of
    // calling FreeItemTexts.
    record.m_text1 = nullptr;
}

TEST(XksRecordTest, SourceRecordPathsAreMadeRelativeToTheDocument)
{
    struct Case
    {
        const char16_t* file;
        const char16_t* document;
        const char* written;  // null: no source fields
    } cases[] = {
        {u"/work/docs/shared.ksa", u"/work/docs/main.ksa", "./shared.ksa"},
        {u"/work/lib/shared.ksa", u"/work/docs/main.ksa", "../lib/shared.ksa"},
        {u"../lib/shared.ksa", u"/work/docs/main.ksa", "../lib/shared.ksa"},
        {u"/work/lib/shared.ksa", u"", "/work/lib/shared.ksa"},
        {u"", u"/work/docs/main.ksa", nullptr},
    };
    // A file beside the document gets "./", one in a neighbouring folder climbs with "../", a path
    // already relative is kept, and without a document path the absolute one stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(CString(c.file)));
        CLibraryItemSourceInfo source;
        source.SetFilePath(CString(c.file));
        source.SetLibraryPath(CString(u"A/B"));
        source.SetAutoUpdate(1);
        wadr::CXKSDOMItem record;
        source.WriteXKS(record, CString(c.document), nullptr);
        // The source's library path was set too, but without a file path neither of the two is
        // written.
        if (!c.written) {
            EXPECT_EQ(record.m_text6, nullptr);
            EXPECT_EQ(record.m_text7, nullptr);
        } else {
            // The test has to stop here on null, because the next line builds a string from the
            // pointer.
            ASSERT_NE(record.m_text6, nullptr);
            EXPECT_EQ(std::string(record.m_text6), c.written);
            EXPECT_EQ(std::string(record.m_text7), "A/B");
            EXPECT_TRUE(record.m_lastFlag);
            CLibraryItemSourceInfo back;
            back.ReadXKS(record);
            // Reading takes the path as written and does not turn it back into an absolute one.
            EXPECT_EQ(Utf8(back.GetFilePath()), c.written);
            EXPECT_EQ(Utf8(back.GetLibraryPath()), "A/B");
            EXPECT_EQ(back.GetAutoUpdate(), 1);
        }
        // The source record itself is unchanged.
        EXPECT_EQ(source.GetFilePath(), CString(c.file));
        libxks::FreeItemTexts(record);
    }
    // A record without a source path leaves the source record as it was.
    CLibraryItemSourceInfo kept;
    kept.SetFilePath(CString(u"x.ksa"));
    kept.ReadXKS(wadr::CXKSDOMItem());
    EXPECT_EQ(Utf8(kept.GetFilePath()), "x.ksa");
}

TEST(FolderRecordTest, FolderListLeavesOutTheTrash)
{
    LibraryDoc t;
    CLibraryFolder* a = t.AddFolder("Alpha");
    CLibraryFolder* b = t.AddFolder("Beta", a);
    CLibraryFolder* c = t.AddFolder("Gone");
    // Moving the folder under the trash's identifier is all that marks it as deleted here; it is
    // still put into the list below.
    c->SetParentIDDirect(kTrashFolderID);
    TVectorOfLibraryFolders folders;
    for (CLibraryFolder* f : {a, b, c}) {
        folders.push_back(f);
    }
    const auto bytes = Store(&t.doc, [&](CArchive& ar) { folders.Serialize(ar); });
    // The second integer is the count. It is 2 although the list holds three folders, so the
    // trashed one is left out of the count as well as of the records.
    EXPECT_EQ(Hex(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12)), "010000000200000004000000");

    TVectorOfLibraryFolders read;
    // The document is passed for reading this time, because the folders made while loading must
    // belong to it.
    EXPECT_TRUE(Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }, &t.doc));
    ASSERT_EQ(read.size(), 2u);
    // Loading creates the folders and the list holds plain pointers to them, so the test takes
    // ownership to have them deleted.
    std::unique_ptr<CLibraryFolder> r0(read[0]), r1(read[1]);
    CString name;
    r1->GetNameForLibrary(name);
    EXPECT_EQ(Utf8(name), "Beta");
    EXPECT_EQ(r1->GetParentID(), a->GetID());
    EXPECT_EQ(r0->GetID(), a->GetID());
    EXPECT_EQ(r0->GetDocument(), &t.doc);
    // The parent is found among the folders of this list by identifier: the answer is the copy
    // just read, not the original Alpha, which has the same identifier.
    EXPECT_EQ(read.GetParent(r1.get()), r0.get());
    CString path;
    read.GetPath(r1.get(), path);
    EXPECT_EQ(Utf8(path), "Alpha/Beta");
    EXPECT_TRUE(read.HasChildren(r0.get()));

    // A damaged count ends at the data's end with the archive exception.
    TVectorOfLibraryFolders damaged;
    // The bytes ffffff7f are the count 2147483647, with a single integer behind it. The reader has
    // to run out of data instead of trusting the count, and must leave the list empty.
    EXPECT_THROW(Load(Bytes("01000000 ffffff7f 04000000"), [&](CArchive& ar) { damaged.Serialize(ar); }),
        CArchiveException);
    EXPECT_TRUE(damaged.empty());
}

}  // namespace
