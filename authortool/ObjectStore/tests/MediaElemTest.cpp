// The media item base: numbers and stream names, the binary record, loading
// by use count with its failure reports, flushing, names, the trash and the
// end of an item.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Components/SwcCache.h"
#include "AppFramework/SymDependCache.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "RecordBytes.h"
#include "Utility/TraceHost.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace mediaelemtest {

using recordtest::Bytes;
using recordtest::Hex;

// A media item whose content is a byte string.
class TextMedia : public CMediaElem
{
public:
    // An empty string counts as loaded content; the item is unloaded just when the optional holds
    // nothing.
    bool Loaded() const override { return content.has_value(); }
    // Counting the calls lets a test tell content that was never let go from content that was
    // freed and then read again.
    void FreeContents() override
    {
        content.reset();
        ++frees;
    }
    // One routine serves both directions, as the archive decides. An item without content stores
    // an empty string, so it comes back as loaded with empty content and not as unloaded.
    void SerializeContent(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << CString(content.value_or(std::u16string()));
            return;
        }
        CString text;
        ar >> text;
        content = text.Str();
    }

    std::optional<std::u16string> content;
    int frees = 0;
};

// Storage whose reads fail the way a test asks.
class FailingStorage : public CMediaStorage
{
public:
    // kMemoryOnce fails the first read with a memory exception and lets later ones through,
    // kMemoryAlways fails each read that way, and kDamaged fails each read with an archive
    // exception.
    enum Mode { kMemoryOnce, kMemoryAlways, kDamaged };
    explicit FailingStorage(Mode mode) : m_mode(mode) {}
    void ReadMedia(CDocumentModel* doc, CMediaElem* item) override
    {
        // Counted before anything is thrown, so failed attempts show up too. The test for the
        // first read below needs the count to be 1 by then.
        ++reads;
        if (m_mode == kDamaged)
            AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
        if (m_mode == kMemoryAlways || reads == 1)
            AfxThrowMemoryException();
        // Reached in kMemoryOnce mode from the second read on, so the base class must hold the
        // streams the test wants to load.
        CMediaStorage::ReadMedia(doc, item);
    }
    int reads = 0;

private:
    Mode m_mode;
};

// Collects trace output for as long as the object lives. The host keeps a plain pointer to it, so
// the destructor must put the former handler back before the object goes.
class TraceLines : public kestoprocore::trace::TraceHandler
{
public:
    TraceLines() { m_previous = kestoprocore::trace::InstallMasterTraceHandler(this); }
    ~TraceLines() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    void HandleAppendString(const std::u16string& t) override { text += t; }
    // Counts line ends and not calls: a message appended in several pieces is one line, and text
    // that lacks its line end is not counted.
    int Lines() const
    {
        int count = 0;
        for (char16_t c : text)
            count += c == u'\n';
        return count;
    }
    std::u16string text;

private:
    kestoprocore::trace::TraceHandler* m_previous = nullptr;
};

// Gives each test its own document and a fixed clock. Items made with NewItem belong to the
// fixture, which deletes them after the test.
class MediaElemTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    // Stream names contain the clock's value, so a fixed clock makes them predictable: number 12
    // gives "M 12 1349782443".
    void SetUp() override { CMediaElem::s_clock = [] { return int64_t{1349782443}; }; }
    void TearDown() override
    {
        // The items go while the document and its media state still exist; the state is dropped at
        // the end of this method.
        for (TextMedia* item : m_items)
            delete item;
        // The clock and the two settings below are static and would otherwise carry over into the
        // next test of the process.
        CMediaElem::s_clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
        CMediaElem::s_UseSingleAlert = false;
        CMediaElem::s_OutOfMemoryCount = 0;
        ForgetMediaDocument(&doc);
    }
    // The label is set before Create, which puts the item into the document's name-sorted list. A
    // test that calls Destroy on such an item must also take it out of m_items, or TearDown would
    // delete it a second time.
    TextMedia* NewItem(const char16_t* label, CSketchDoc* owner)
    {
        auto* item = new TextMedia;
        item->SetLabel(label);
        item->Create(owner, true);
        m_items.push_back(item);
        return item;
    }
    // Stores an item's content in the document as a load would find it.
    void Store(TextMedia* item, const std::u16string& text)
    {
        // The content has to be in place for the write, because SerializeContent stores an empty
        // string when there is none.
        item->content = text;
        MediaDocument::WriteMedia(&doc, item);
        // Dropped directly and not through FreeContents, so the item is unloaded while its count
        // of frees stays as it was.
        item->content.reset();
    }

    CSketchDoc doc;
    std::vector<TextMedia*> m_items;
};

TEST_F(MediaElemTest, CreateNumbersTheItemAndNamesItsStream)
{
    // Create takes the counter's value and moves it on, so 12 becomes the item's number and 13 is
    // left for the next one.
    GetMediaDocumentState(&doc)->nextMediaNumber = 12;
    TextMedia* item = NewItem(u"tree.png", &doc);
    EXPECT_EQ(item->mediaNumber, 12);
    EXPECT_EQ(item->streamName, CString(u"M 12 1349782443"));
    EXPECT_EQ(item->streamName.GetLength(), 15);
    EXPECT_EQ(GetMediaDocumentState(&doc)->nextMediaNumber, 13);
    EXPECT_EQ(MediaDocument::GetFirstMedia(&doc), item);
    EXPECT_TRUE(item->contentModified);
    EXPECT_TRUE(item->xksContentModified);

    // An item created without a document has no counter to draw from and gets number 1.
    TextMedia loose;
    loose.Create(nullptr, false);
    EXPECT_EQ(loose.mediaNumber, 1);

    // A preset name is used once, cut to 31 characters.
    CMediaElem::s_presetStreamName = u"M 1 1234567890 abcdefghijklmnopqrstuvwxyz";
    // The 15 characters of "M 1 1234567890 " leave room for 16 letters, a to p, which makes 31.
    // The preset is static and goes to the next item created, so nothing may be created between
    // setting it and this call.
    TextMedia* preset = NewItem(u"b", &doc);
    EXPECT_EQ(preset->streamName, CString(u"M 1 1234567890 abcdefghijklmnop"));
    EXPECT_TRUE(CMediaElem::s_presetStreamName.IsEmpty());
    // The document keeps its media sorted by name: "b" goes first.
    EXPECT_EQ(MediaDocument::GetFirstMedia(&doc), preset);
    EXPECT_EQ(preset->nextMedia, item);
    EXPECT_EQ(item->prevMedia, preset);
}

// A new item's stream name names its working file and its data file in the
// document folder: it is never one another item keeps its content under,
// nor one whose data file the next save deletes (an item gone to the trash
// or destroyed queued it), whatever the letter case.
TEST_F(MediaElemTest, CreateTakesNoStreamNameInUseOrWhoseDataTheNextSaveDeletes)
{
    struct Case {
        const char* what;
        std::vector<const char16_t*> queued;  // data files the next save deletes
        std::vector<const char16_t*> used;    // stream names of other items
        const char16_t* expected;
    };
    // A taken name raises the time part by one until the name is free. In the last row 1349782443
    // is queued, 1349782444 is used and 1349782445 is queued, which leaves 1349782446. The
    // lower-case "m" and upper-case "DAT" must still match.
    const Case cases[] = {
        {"a free name", {}, {}, u"M 30 1349782443"},
        {"queued for deletion", {u"m 31 1349782443.DAT"}, {}, u"M 31 1349782444"},
        {"used by another item", {}, {u"M 32 1349782443"}, u"M 32 1349782444"},
        {"the next names too", {u"M 33 1349782443.dat", u"M 33 1349782445.dat"}, {u"m 33 1349782444"},
         u"M 33 1349782446"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char16_t* name : c.queued)
            doc.DeleteXKSAssetsOnNextSave(true, name, nullptr, nullptr);
        // The name made by Create is replaced afterwards, which puts the other item exactly on the
        // name the new one would choose.
        for (const char16_t* name : c.used)
            NewItem(u"other", &doc)->streamName = name;
        // Set after the other items exist, since creating them also takes numbers. The row's index
        // gives the number, so row 3 gets 33 as its names expect; the loop must go by reference
        // for this pointer difference to work.
        GetMediaDocumentState(&doc)->nextMediaNumber = static_cast<uint16_t>(30 + (&c - cases));
        TextMedia* item = NewItem(u"new", &doc);
        EXPECT_EQ(item->streamName.ToUtf8(), CString(c.expected).ToUtf8());
        // The same call with false takes the entry back out, so one row's queue does not reach
        // into the next.
        for (const char16_t* name : c.queued)
            doc.DeleteXKSAssetsOnNextSave(false, name, nullptr, nullptr);
    }
}

// Pairs a save version with the schema byte that starts the record and with the form in which the
// stream name follows it.
struct SchemaCase
{
    int version;
    uint8_t schema;
    const char* streamNameBytes;  // count byte and the name as stored
};

TEST_F(MediaElemTest, RecordSchemaFollowsTheSaveVersionAndRoundTrips)
{
    // Version 6 writes one byte for each character of "M 7"; from version 7 on a character takes
    // two bytes, low byte first. The count byte holds characters, so it is 3 in both forms.
    const SchemaCase cases[] = {
        {6, 5, "03 4d 20 37"},
        {7, 6, "03 4d 00 20 00 37 00"},
        {10, 7, "03 4d 00 20 00 37 00"},
        {11, 7, "03 4d 00 20 00 37 00"},
        {130, 7, "03 4d 00 20 00 37 00"},
    };
    for (const SchemaCase& c : cases) {
        SCOPED_TRACE(c.version);
        TextMedia item;
        item.streamName = u"M 7";
        // The letter outside ASCII has to survive the one-byte form of version 6 as well as the
        // two-byte form.
        item.SetLabel(u"Bild\u00e4.png");
        item.mediaNumber = 7;
        item.SetFullPathName(u"pics/Bild\u00e4.png", false);
        item.SetModTime(CTime(int64_t{1349782443}), false);
        // A value other than 0, so that the checks below can see storing reset it. The item that
        // reads gets the same start value for the same reason.
        item.openedPathBase = 1;
        const Bytes bytes = recordtest::Store(c.version, [&](CArchive& ar) { item.Serialize(ar); });
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], c.schema);
        const Bytes name = Hex(c.streamNameBytes);
        // The name starts at byte 1, right after the schema. For version 6 these are bytes 1 to 4:
        // the count and three characters.
        EXPECT_EQ(Bytes(bytes.begin() + 1, bytes.begin() + 1 + static_cast<long>(name.size())), name);
        EXPECT_EQ(item.openedPathBase, 0);

        TextMedia read;
        read.openedPathBase = 1;
        // Load answers 0 when the record was read, or else the cause of the archive exception,
        // which the test of damaged records relies on.
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }), 0);
        EXPECT_EQ(read.streamName, CString(u"M 7"));
        EXPECT_EQ(read.GetLabel(), CString(u"Bild\u00e4.png"));
        EXPECT_EQ(read.mediaNumber, 7);
        EXPECT_EQ(read.GetSourcePath(), CString(u"pics/Bild\u00e4.png"));
        EXPECT_EQ(read.GetModTime().GetTime(), 1349782443);
        // The identity is part of the record, so the item read back is the same library item and
        // not a new one, at schema 5 already.
        EXPECT_EQ(read.GetID(), item.GetID());
        EXPECT_EQ(read.openedPathBase, 0);
    }
}

TEST_F(MediaElemTest, OldSchemasReadOnlyTheirFieldsAndBackslashesBecomeSlashes)
{
    // Schema 2 of a multibyte record: stream name, label, number, path.
    const Bytes record = Hex("02  03 4d 20 39  05 61 2e 70 6e 67  09 00  07 61 5c 62 2e 70 6e 67");
    // The bytes in turn: schema 2, three characters "M 9", five characters "a.png", the number 9
    // as two bytes with the low one first, and seven characters "a\b.png".
    TextMedia read;
    // Schema 2 holds no time, so the load has to leave the value the constructor gave.
    const CTime before = read.GetModTime();
    ASSERT_EQ(recordtest::Load(record, [&](CArchive& ar) { read.Serialize(ar); }), 0);
    EXPECT_EQ(read.streamName, CString(u"M 9"));
    EXPECT_EQ(read.GetLabel(), CString(u"a.png"));
    EXPECT_EQ(read.mediaNumber, 9);
    EXPECT_EQ(read.GetSourcePath(), CString(u"a/b.png"));
    EXPECT_EQ(read.GetModTime(), before);
}

TEST_F(MediaElemTest, DamagedStreamNamesAndNewerSchemasAreRefused)
{
    // Each row is a schema byte, the name's character count and the name. Schemas 6 and up use two
    // bytes for a character, schema 5 uses one. The count 20 is hexadecimal, one more than the 31
    // characters a name may have.
    const char* const records[] = {
        "06 03 4d 00 5f 00 31 00",          // an underscore
        "06 00",                            // empty
        "06 20",                            // 32 units
        "05 03 4d 00 31",                   // a zero inside a multibyte name
        "08 03 4d 00 20 00 31 00",          // a schema above the newest
        "07 03 4d 00 2f 00 31 00",          // a slash
    };
    for (const char* hex : records) {
        SCOPED_TRACE(hex);
        TextMedia read;
        EXPECT_EQ(recordtest::Load(Hex(hex), [&](CArchive& ar) { read.Serialize(ar); }),
                  CArchiveException::endOfFile);
    }
}

TEST_F(MediaElemTest, PairedUsesKeepContentWhileTheDocumentKeepsMediaAndAFlushFreesIt)
{
    TextMedia* item = NewItem(u"a", &doc);
    Store(item, u"pixels");
    // The first use finds no content and reads it from storage. The load also clears the modified
    // mark that Create had set.
    item->AddRef();
    ASSERT_TRUE(item->Loaded());
    EXPECT_EQ(*item->content, u"pixels");
    EXPECT_FALSE(item->contentModified);
    item->AddRef();  // already loaded: only counts
    EXPECT_EQ(item->useCount, 2);
    item->Release();
    item->Release();
    // The count is back at 0, but the document keeps its media loaded, so the content waits for a
    // flush.
    EXPECT_TRUE(item->Loaded());

    // Modified content is written back before the flush frees it.
    item->content = u"edited";
    // Assigning the content sets no mark. It is set here to tell the flush that the stored
    // "pixels" is out of date.
    item->contentModified = true;
    MediaDocument::FlushMedia(&doc);
    EXPECT_FALSE(item->Loaded());
    // Brings the content back without AddRef, so no Release has to follow.
    item->PreLoadInstances();
    ASSERT_TRUE(item->Loaded());
    EXPECT_EQ(*item->content, u"edited");

    // Without keep-media-loaded the last release frees.
    GetMediaDocumentState(&doc)->keepMediaLoaded = false;
    // The content is still loaded here, so this use just counts. The release takes the count to 0
    // and, with keeping switched off, frees it.
    item->AddRef();
    item->Release();
    EXPECT_FALSE(item->Loaded());
}

TEST_F(MediaElemTest, AReadOnlyDocumentKeepsModifiedContent)
{
    TextMedia* item = NewItem(u"a", &doc);
    item->content = u"new";
    doc.SetReadOnly(true);
    GetMediaDocumentState(&doc)->keepMediaLoaded = false;
    // Keeping is off and the count returns to 0, which would normally free the content. It has
    // never been stored and a read-only document takes no write, so freeing it would lose it.
    item->AddRef();
    item->Release();
    ASSERT_TRUE(item->Loaded());
    EXPECT_EQ(*item->content, u"new");
    EXPECT_EQ(GetMediaDocumentState(&doc)->storage->streams.count(item->streamName.Str()), 0u);
    // No call at all shows that the content stayed in place and was not freed and loaded again.
    EXPECT_EQ(item->frees, 0);

    // Writable again: the flush writes, then frees.
    doc.SetReadOnly(false);
    item->Flush(false);
    EXPECT_FALSE(item->Loaded());
    EXPECT_TRUE(item->contentStored);
}

TEST_F(MediaElemTest, FailedLoadsDuringOnePageLoadAreReportedOnce)
{
    TraceLines trace;
    TextMedia* item = NewItem(u"broken.png", &doc);
    item->contentModified = false;
    GetMediaDocumentState(&doc)->storage = std::make_unique<FailingStorage>(FailingStorage::kDamaged);
    // Failures are reported between this call and SerializeEpilogue, which together enclose one
    // page load.
    CMediaElem::SerializePrologue();
    item->AddRef();
    item->AddRef();
    CMediaElem::SerializeEpilogue();
    EXPECT_FALSE(item->Loaded());
    // A use counts even when its load failed, so each AddRef still needs its Release.
    EXPECT_EQ(item->useCount, 2);
    EXPECT_EQ(trace.Lines(), 1);
    EXPECT_NE(trace.text.find(u"broken.png"), std::u16string::npos);
    // The mark set during a load must also be cleared when the read throws, or the item would look
    // busy from then on.
    EXPECT_FALSE(item->loading);

    // Outside a page load failures are silent.
    TextMedia* other = NewItem(u"other", &doc);
    other->AddRef();
    EXPECT_EQ(trace.Lines(), 1);
}

TEST_F(MediaElemTest, AMemoryFailureIsRetriedOnceAfterTheDocumentFlushes)
{
    TraceLines trace;
    TextMedia* idle = NewItem(u"idle", &doc);
    Store(idle, u"idle content");
    // Leaves the item loaded with no use, kept just by the document's setting. That makes it what
    // a flush can free.
    idle->AddRef();
    idle->Release();
    ASSERT_TRUE(idle->Loaded());

    TextMedia* item = NewItem(u"big", &doc);
    Store(item, u"big content");
    auto once = std::make_unique<FailingStorage>(FailingStorage::kMemoryOnce);
    // The new storage replaces the old one, so it needs the stored streams for the second read to
    // find "big content".
    once->streams = GetMediaDocumentState(&doc)->storage->streams;
    // The document's state takes over the object, so this plain pointer is good until the storage
    // is replaced again further down.
    FailingStorage* storage = once.get();
    GetMediaDocumentState(&doc)->storage = std::move(once);
    CMediaElem::SerializePrologue();
    item->AddRef();
    // Read 1 threw and led to the flush, read 2 succeeded. A failure that the second attempt mends
    // is not reported.
    EXPECT_EQ(storage->reads, 2);
    ASSERT_TRUE(item->Loaded());
    EXPECT_EQ(*item->content, u"big content");
    EXPECT_FALSE(idle->Loaded());  // swept by the flush
    // The flush has to free unused items in spite of this setting, and the setting must be on
    // again afterwards.
    EXPECT_TRUE(GetMediaDocumentState(&doc)->keepMediaLoaded);
    EXPECT_EQ(trace.Lines(), 0);

    // A second memory failure is reported (during a page load) or counted.
    TextMedia* huge = NewItem(u"huge", &doc);
    // Ends the life of the former storage; the pointer to it must not be used below.
    GetMediaDocumentState(&doc)->storage = std::make_unique<FailingStorage>(FailingStorage::kMemoryAlways);
    huge->AddRef();
    EXPECT_EQ(trace.Lines(), 1);
    CMediaElem::SerializeEpilogue();
    huge->AddRef();  // not loaded: tried again, counted for the next page load
    EXPECT_EQ(CMediaElem::s_OutOfMemoryCount, 1);
    EXPECT_EQ(trace.Lines(), 1);
}

TEST_F(MediaElemTest, RenamingToTheSameNameKeepsTheIdentity)
{
    TextMedia* item = NewItem(u"a.png", &doc);
    const TLibraryItemID id = item->GetID();
    item->SetLabel(u"a.png");
    // Setting the name the item already has changes nothing. A different name gives it a new
    // identity, so identities remembered before a rename no longer match.
    EXPECT_EQ(item->GetID(), id);
    item->SetLabel(u"b.png");
    EXPECT_FALSE(item->GetID() == id);
    EXPECT_EQ(item->GetLabel(), CString(u"b.png"));

    // A new source path named after its file.
    item->SetFullPathName(u"/pictures/c.png", true);
    // With true the label becomes the last part of the path; with false the path changes and the
    // label stays.
    EXPECT_EQ(item->GetLabel(), CString(u"c.png"));
    EXPECT_EQ(item->GetSourcePath(), CString(u"/pictures/c.png"));
}

TEST_F(MediaElemTest, TheTrashQueuesAssetsAndLeavingItCancels)
{
    TextMedia* item = NewItem(u"a.png", &doc);
    item->SetCachedXksMediaFilename(u"/tmp/xks/M 1 1349782443.dat");
    item->SetSavedXksLibraryPath(u"Trees/a.png");
    // Both paths are set before the move, because the move queues what the item has at that
    // moment: the bare file name of the data file, and the whole path below the library.
    item->SetParentID(kTrashFolderID);
    EXPECT_EQ(doc.GetAssetsToDelete(), std::vector<CString>{u"M 1 1349782443.dat"});
    EXPECT_EQ(doc.GetItemsToDelete(), std::vector<CString>{u"Trees/a.png"});
    EXPECT_TRUE(doc.IsXKSAssetQueuedForDeletion(u"M 1 1349782443.dat"));
    item->SetParentID(kNoParentID);
    EXPECT_TRUE(doc.GetAssetsToDelete().empty());
    EXPECT_TRUE(doc.GetItemsToDelete().empty());
}

TEST_F(MediaElemTest, DestroyUnlinksTheItemAndTheUndoRestoresTheSourcePath)
{
    TextMedia* first = NewItem(u"a", &doc);
    // Kept out of m_items because the test ends this item itself with Destroy.
    auto* second = new TextMedia;
    second->Create(&doc, true);
    TextMedia* third = NewItem(u"c", &doc);
    second->content = u"x";
    second->Destroy();
    EXPECT_EQ(first->nextMedia, third);
    EXPECT_EQ(third->prevMedia, first);
    EXPECT_TRUE(doc.IsModified());

    first->Destroy();
    // The item has ended, so it leaves the list that TearDown deletes. It was created first and is
    // therefore the first entry.
    m_items.erase(m_items.begin());
    EXPECT_EQ(MediaDocument::GetFirstMedia(&doc), third);

    third->SetFullPathName(u"old.png", false);
    // Takes down the source path when it is made, so it must be made before the change. Apply then
    // puts "old.png" back.
    CMediaElemUndoItem undo(third);
    third->SetFullPathName(u"new.png", false);
    undo.Apply();
    EXPECT_EQ(third->GetSourcePath(), CString(u"old.png"));
}

// Symbols store the names and paths of the items they use: renaming or
// moving an item marks exactly the symbols that use it for rewriting, and
// moving it into the trash also drops it from the dependency cache.
TEST_F(MediaElemTest, RenamingOrMovingMarksTheSymbolsThatUseTheItem)
{
    // The edits are plain function pointers, so the lambdas in the table can capture nothing and
    // get the item as an argument.
    struct Case
    {
        const char* what;
        void (*edit)(TextMedia*);
        bool marks;
        bool staysInCache;
    };
    const Case cases[] = {
        {"rename", [](TextMedia* item) { item->SetLabel(u"b.png"); }, true, true},
        {"same name", [](TextMedia* item) { item->SetLabel(u"a.png"); }, false, true},
        {"into a folder", [](TextMedia* item) { item->SetParentID(TLibraryItemID(9, 9)); }, true, true},
        {"into the trash", [](TextMedia* item) { item->SetParentID(kTrashFolderID); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSketchDoc owner;
        auto* item = new TextMedia;
        item->SetLabel(u"a.png");
        item->Create(&owner, true);
        std::unique_ptr<CDocumentPage> symbols[2];
        for (auto& symbol : symbols) {
            symbol = std::make_unique<CDocumentPage>(&owner);
            symbol->Create(&owner, true);
        }
        CSymDependCache* cache = owner.GetSymDependCacheObject();
        // References are noted for the symbol that is current. Symbol 0 gets one to the item;
        // symbol 1 is current without noting any and serves as the counterexample.
        cache->SetCurrentDocPage(symbols[0].get());
        cache->AddSymbolReference(item);
        cache->SetCurrentDocPage(symbols[1].get());
        cache->SetCurrentDocPage(nullptr);
        // Cleared just before the edit, so a mark found afterwards comes from the edit and not
        // from setting up the document.
        for (auto& symbol : symbols)
            symbol->SetModified(false);

        c.edit(item);
        EXPECT_EQ(symbols[0]->IsModified(), c.marks);
        EXPECT_FALSE(symbols[1]->IsModified());
        EXPECT_EQ(cache->GetReferences(item) != nullptr, c.staysInCache);
        // This item is not in m_items, and it has to end while its document still exists.
        item->Destroy();
        ForgetMediaDocument(&owner);
    }
}

// A compiled clip's component file is written only while some item uses
// it: a destroyed item stops counting, and destroying an item never makes a
// cache for a document without one.
TEST_F(MediaElemTest, DestroyDropsTheItemFromItsComponentFile)
{
    // A document's cache is made on demand, while GetSwcCacheIfAny, used at the end of this test,
    // just looks for one.
    CSwcCache* cache = doc.GetSwcCache();
    CSwc* swc = cache->AddSwcToCache(u"c0ffee", new CSwc);
    TextMedia* kept = NewItem(u"kept", &doc);
    auto* destroyed = new TextMedia;
    destroyed->Create(&doc, true);
    for (CMediaElem* item : {static_cast<CMediaElem*>(kept), static_cast<CMediaElem*>(destroyed)}) {
        // Both halves are needed: the key tells the item which component file it uses, and the
        // reference makes that file count the item.
        item->SetSwcKey(u"c0ffee");
        swc->AddReference(item);
    }
    destroyed->Destroy();
    EXPECT_TRUE(swc->GetUsedForExport());
    // With the destroyed item's reference already gone, this removes the last one, so the file is
    // no longer wanted for export.
    swc->RemoveReference(kept);
    EXPECT_FALSE(swc->GetUsedForExport());   // nothing of the destroyed item is left

    CSketchDoc plain;
    auto* item = new TextMedia;
    item->Create(&plain, true);
    // The key gives Destroy a reason to look for a cache, which this document does not have.
    item->SetSwcKey(u"c0ffee");
    item->Destroy();
    EXPECT_EQ(plain.GetSwcCacheIfAny(), nullptr);
    ForgetMediaDocument(&plain);
}

TEST_F(MediaElemTest, LibraryAnswers)
{
    TextMedia item;
    CString kind;
    item.GetKindForLibrary(kind, true);
    EXPECT_EQ(kind, CString(u"Unknown"));
    EXPECT_FALSE(item.IsEditableWithExternalEditor());
    item.SetFullPathName(u"sounds/Loop.FLAC", false);
    // The extension counts without regard to letter case, so "FLAC" is accepted.
    EXPECT_TRUE(item.IsEditableWithKalloway());
    item.SetFullPathName(u"sounds/loop.mov", false);
    EXPECT_FALSE(item.IsEditableWithKalloway());
    EXPECT_FALSE(item.NeedsUpdating());  // no such file
    CString time;
    // A source path is enough for an answer, even though the file does not exist. The item without
    // a path below gets false.
    EXPECT_TRUE(item.GetSourceFileTime(time));
    EXPECT_FALSE(time.IsEmpty());
    TextMedia empty;
    EXPECT_FALSE(empty.GetSourceFileTime(time));
}

}  // namespace mediaelemtest
