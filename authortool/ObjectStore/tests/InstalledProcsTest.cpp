// What the object tree asks of the libraries above it (the media importers
// and exporters, the publish settings, the script parser, the application
// document's model, the folder binding's reader and clipboard documents)
// goes through procedures the application installs; with
// none installed each call fails cleanly, and an installed one is handed the
// tree's own arguments.
#include "ObjectStore/tests/TestDocumentModel.h"

#include <gtest/gtest.h>

#include "ASCompilerShared/ScriptParser.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FolderBindingProcs.h"
#include "ObjectStore/LibraryFileProcs.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicSwf.h"
#include "wadrel/QELTError.h"

namespace {

// What the installed procedures were handed. They are plain function pointers made from lambdas
// without captures, so they can report only through globals like this one.
struct Seen
{
    CDocumentModel* doc = nullptr;
    CMediaElem* item = nullptr;
    CString path;
    // Also carries the number of objects in the clipboard test, which has no quality to record.
    int quality = 0;
    int type = 0;
    // Player version times ten plus script version, so 8 and 2 are kept as 82.
    int versions = 0;
    int calls = 0;
    wadr::CXKSFile* file = nullptr;
};
Seen g_seen;
// The record the fake readers return by address. It is global because LoadFromXKS passes that same
// pointer back and the tests compare it after the call.
xqelt::QELTError g_record;

// Never read through: the procedures only hand the address on.
wadr::CXKSFile* SomeFile()
{
    // The address is the same on each call, so a test can compare what a reader received with a
    // second call of this function.
    return reinterpret_cast<wadr::CXKSFile*>(&g_seen);
}

// The procedures are installed for the whole process, so they are cleared before each test as well
// as after it. A test then sees only what it installs itself.
class InstalledProcs : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        // An empty set replaces the earlier one as a whole, which removes each procedure a
        // previous test filled in.
        libraryfiles::SetProcs({});
        SetSwfPathProc(nullptr);
        scriptparser::SetParseProc(nullptr);
        SetModelOfDocumentProc(nullptr);
        folderbinding::SetProcs({});
        g_seen = Seen();
        g_record = xqelt::QELTError();
    }
};

TEST_F(InstalledProcs, WithoutThemEveryCallFailsAndChangesNothing)
{
    TestDocumentModel doc;
    // The document counts as saved, so GetSwfPath gets as far as the missing procedure and does
    // not stop at the empty path.
    doc.path = u"/tmp/saved.ksa";
    // A marker value: a failed import has to leave the caller's name as it was.
    CString name(u"kept");
    EXPECT_FALSE(libraryfiles::ImportForXKS(&doc, CString(u"/tmp/a.png"), name));
    EXPECT_EQ(name, CString(u"kept"));
    EXPECT_FALSE(libraryfiles::ExportFromLibrary(nullptr, CString(u"/tmp/a.png"), -1));
    EXPECT_FALSE(libraryfiles::ImportPNGIntoItem(CString(u"/tmp/a.png"), nullptr));
    CString swf(u"old");
    GetSwfPath(&doc, swf);
    // Unlike the import's name, the path is emptied on failure, so a stale path is not mistaken
    // for an answer.
    EXPECT_TRUE(swf.IsEmpty());
    CString text(u"x = 1;");
    AsNode* root = nullptr;
    EXPECT_FALSE(scriptparser::ParseScript(kActionFrame, text, 0, 0, 8, 2, &root));
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(ModelOfDocument(static_cast<CSketchDoc*>(nullptr)), nullptr);
}

TEST_F(InstalledProcs, WithoutTheFolderBindingNothingIsReadCopiedOrGathered)
{
    TestDocumentModel doc;
    // A symbol left for later stays so, with no reason of damage.
    CDocumentPage page(&doc);
    page.SetToDelayLoadFromXKS("Symbol 1.xml");
    ASSERT_TRUE(page.IsDelayLoad());
    // An open file is given, so the missing reader is the only reason left for the failure.
    const xqelt::QELTError* failed = page.LoadFromXKS(&doc, SomeFile());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->m_severity, 3);
    EXPECT_TRUE(page.IsDelayLoad());
    EXPECT_TRUE(page.GetDamageReason().IsEmpty());
    EXPECT_EQ(page.GetIncludeHref(), CString(u"Symbol 1.xml"));

    TVectorOfPicObj objects;
    // Markers again: a failed copy must leave both the pointer and the count untouched.
    const char* bytes = "kept";
    uint64_t count = 4;
    EXPECT_FALSE(folderbinding::CopyObjectsToClipboard(&doc, objects, bytes, count));
    EXPECT_STREQ(bytes, "kept");
    EXPECT_EQ(count, 4u);
    EXPECT_FALSE(folderbinding::ReadObjectsFromClipboard(&doc, &page, kNoParentID, {1, 2, 3}, objects, false));
    EXPECT_TRUE(objects.empty());
    std::vector<CPicLayer*> layers;
    folderbinding::GetLayersFromClipboardDoc(&doc, nullptr, layers);
    EXPECT_TRUE(layers.empty());
    std::vector<CPicFrame*> frames;
    folderbinding::GetFramesFromLayer(&doc, nullptr, nullptr, frames);
    EXPECT_TRUE(frames.empty());
    // Returns nothing and fills nothing, so the check is simply that the call comes back with null
    // arguments and no procedure.
    folderbinding::GetFrameItemReferences(&doc, nullptr, nullptr);
    std::vector<CLibraryItem*> folders;
    std::vector<CLibraryItem*> items;
    folderbinding::CollectLibraryContent(&doc, {}, folders, items);
    EXPECT_TRUE(folders.empty());
    EXPECT_TRUE(items.empty());
}

// The reader is handed the page's document, the open file and the page's
// file name; its record leaves the symbol for later with the reason, its
// success takes the mark off. A reader handed to the call wins over the
// installed one.
TEST_F(InstalledProcs, TheInstalledReaderReadsTheSymbolLeftForLater)
{
    folderbinding::Procs procs;
    procs.readSymbolFile = +[](CDocumentModel* doc, wadr::CXKSFile* file, const CString& href) -> xqelt::QELTError* {
        g_seen.doc = doc;
        g_seen.file = file;
        g_seen.path = href;
        ++g_seen.calls;
        // The test switches the outcome through the record: with a message the reader fails, and
        // with a null message it succeeds.
        return g_record.m_message ? &g_record : nullptr;
    };
    folderbinding::SetProcs(procs);
    TestDocumentModel doc;
    CDocumentPage page(&doc);
    page.SetToDelayLoadFromXKS("Ball.xml");
    g_record.m_severity = 3;
    g_record.m_message = "the element was not closed";
    // The caller gets the reader's own record, not a copy, hence the comparison of addresses.
    EXPECT_EQ(page.LoadFromXKS(&doc, SomeFile()), &g_record);
    EXPECT_EQ(g_seen.doc, &doc);
    EXPECT_EQ(g_seen.file, SomeFile());
    EXPECT_EQ(g_seen.path, CString(u"Ball.xml"));
    EXPECT_TRUE(page.IsDelayLoad());
    // The reason is built from the library folder, the page's file name and the record's message.
    EXPECT_EQ(page.GetDamageReason(), CString(u"LIBRARY/Ball.xml: the element was not closed"));

    // A fresh record has no message, so the next read succeeds and takes the mark off.
    g_record = xqelt::QELTError();
    EXPECT_EQ(page.LoadFromXKS(&doc, SomeFile()), nullptr);
    EXPECT_FALSE(page.IsDelayLoad());
    EXPECT_EQ(g_seen.calls, 2);

    // The page has to be marked again, since the successful read above cleared it.
    page.SetToDelayLoadFromXKS("Ball.xml");
    EXPECT_EQ(page.LoadFromXKS(&doc, SomeFile(), +[](CDocumentModel*, wadr::CXKSFile*, const CString&) {
        return static_cast<xqelt::QELTError*>(nullptr);
    }),
              nullptr);
    EXPECT_FALSE(page.IsDelayLoad());
    // Still 2, which shows that the installed reader was passed over for the one handed to the
    // call.
    EXPECT_EQ(g_seen.calls, 2);
    // Without an open file nothing is asked.
    page.SetToDelayLoadFromXKS("Ball.xml");
    EXPECT_NE(page.LoadFromXKS(&doc, nullptr), nullptr);
    EXPECT_TRUE(page.IsDelayLoad());
    EXPECT_EQ(g_seen.calls, 2);
}

// What the reader's record says is printed with the symbol's file, each
// time the symbol is read: also a record without text (the reader stopped
// at an element it could not take, as a second read of a damaged symbol
// does).
TEST_F(InstalledProcs, AFailedReadOfASymbolIsReportedWithWhatStoppedIt)
{
    folderbinding::Procs procs;
    procs.readSymbolFile = +[](CDocumentModel*, wadr::CXKSFile*, const CString&) -> xqelt::QELTError* {
        // Returns the record even when it holds no text, so a non-null pointer alone has to count
        // as a failure.
        return &g_record;
    };
    folderbinding::SetProcs(procs);
    struct Case {
        int64_t severity;
        const char* message;
        const char* printed;
    };
    // A null and an empty message both fall back to the stock sentence, and severity 0 prints as a
    // warning. A message that already begins with the symbol's file is printed as it is, so the
    // file name does not appear twice.
    const Case cases[] = {
        {0, nullptr, "XKS Writer - Warning - LIBRARY/Ball.xml: the reading stopped before its end\n\n"},
        {xqelt::kQELTSeverityWarning, "", "XKS Writer - Warning - LIBRARY/Ball.xml: the reading stopped before its end\n\n"},
        {xqelt::kQELTSeverityError, nullptr, "XKS Writer - Error - LIBRARY/Ball.xml: the reading stopped before its end\n\n"},
        {xqelt::kQELTSeverityError, "LIBRARY/Ball.xml line 2: expected '>'",
         "XKS Writer - Error - LIBRARY/Ball.xml line 2: expected '>'\n\n"},
        {xqelt::kQELTSeverityWarning, "an odd name", "XKS Writer - Warning - LIBRARY/Ball.xml: an odd name\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        TestDocumentModel doc;
        CDocumentPage page(&doc);
        page.SetToDelayLoadFromXKS("Ball.xml");
        g_record = xqelt::QELTError(xqelt::kQELTErrorImport, 1, c.severity, c.message);
        // The capture surrounds the load alone, so the comparison covers exactly what one read
        // prints, including the two line ends.
        testing::internal::CaptureStdout();
        EXPECT_EQ(page.LoadFromXKS(&doc, SomeFile()), &g_record);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_TRUE(page.IsDelayLoad());
        // The reason is filled even for records without text, so a damaged symbol can be told from
        // one that is merely waiting to be read.
        EXPECT_FALSE(page.GetDamageReason().IsEmpty());
    }
}

TEST_F(InstalledProcs, TheClipboardProceduresAreHandedTheTreesArguments)
{
    folderbinding::Procs procs;
    procs.copyObjectsToClipboard = +[](CDocumentModel* doc, const TVectorOfPicObj& objects, const char*& bytes,
                                       uint64_t& count) {
        g_seen.doc = doc;
        g_seen.quality = static_cast<int>(objects.size());
        // A string literal, so the pointer handed out stays valid after the procedure returns.
        bytes = "copied";
        count = 6;
        ++g_seen.calls;
        return true;
    };
    procs.collectLibraryContent = +[](CDocumentModel* doc, const std::vector<CPicObj*>& objects,
                                      std::vector<CLibraryItem*>&, std::vector<CLibraryItem*>&) {
        g_seen.doc = doc;
        g_seen.quality = static_cast<int>(objects.size());
        ++g_seen.calls;
    };
    // Only two of the procedures are filled in; the others stay null, and the last check of this
    // test depends on that.
    folderbinding::SetProcs(procs);
    TestDocumentModel doc;
    TVectorOfPicObj objects;
    const char* bytes = nullptr;
    uint64_t count = 0;
    EXPECT_TRUE(folderbinding::CopyObjectsToClipboard(&doc, objects, bytes, count));
    EXPECT_EQ(g_seen.doc, &doc);
    EXPECT_STREQ(bytes, "copied");
    EXPECT_EQ(count, 6u);
    std::vector<CLibraryItem*> folders;
    std::vector<CLibraryItem*> items;
    // The two null entries are only counted by the procedure, which shows that the tree passes the
    // list on without looking into it.
    folderbinding::CollectLibraryContent(&doc, {nullptr, nullptr}, folders, items);
    EXPECT_EQ(g_seen.quality, 2);
    // The ones left out still fail.
    EXPECT_FALSE(folderbinding::ReadObjectsFromClipboard(&doc, nullptr, kNoParentID, {}, objects, false));
    // Two calls, one for the copy and one for the collecting; the failed read reached no
    // procedure.
    EXPECT_EQ(g_seen.calls, 2);
}

TEST_F(InstalledProcs, InstalledOnesAreHandedTheTreesArguments)
{
    libraryfiles::Procs procs;
    procs.importForXKS = +[](CDocumentModel* doc, const CString& path, CString& itemName) {
        g_seen.doc = doc;
        g_seen.path = path;
        ++g_seen.calls;
        itemName = u"Imported";
        return true;
    };
    procs.exportFromLibrary = +[](CMediaElem* item, const CString& path, int quality) {
        g_seen.item = item;
        g_seen.path = path;
        g_seen.quality = quality;
        ++g_seen.calls;
        // Answers false on purpose: the recorded path and quality then prove that the refusal came
        // from the procedure and not from its absence.
        return false;
    };
    libraryfiles::SetProcs(procs);
    TestDocumentModel doc;
    CString name;
    EXPECT_TRUE(libraryfiles::ImportForXKS(&doc, CString(u"/tmp/in.wav"), name));
    EXPECT_EQ(g_seen.doc, &doc);
    EXPECT_EQ(g_seen.path, CString(u"/tmp/in.wav"));
    EXPECT_EQ(name, CString(u"Imported"));
    // An answer of the procedure is the tree's answer; an absent one fails.
    EXPECT_FALSE(libraryfiles::ExportFromLibrary(nullptr, CString(u"/tmp/out.png"), 80));
    EXPECT_EQ(g_seen.path, CString(u"/tmp/out.png"));
    EXPECT_EQ(g_seen.quality, 80);
    EXPECT_FALSE(libraryfiles::ImportPNGIntoItem(CString(u"/tmp/out.png"), nullptr));
    // The import into an item has no procedure here, so it fails without adding to the count.
    EXPECT_EQ(g_seen.calls, 2);
}

TEST_F(InstalledProcs, TheMoviePathIsAskedOnlyForASavedDocument)
{
    SetSwfPathProc(+[](CDocumentModel* doc, CString& out) {
        g_seen.doc = doc;
        ++g_seen.calls;
        out = u"/tmp/saved.swf";
    });
    TestDocumentModel doc;
    CString swf(u"old");
    GetSwfPath(&doc, swf);
    // The unsaved document has an empty path, so the output is emptied and the installed procedure
    // is not asked. A null document is stopped in the same way.
    EXPECT_TRUE(swf.IsEmpty());
    GetSwfPath(nullptr, swf);
    EXPECT_EQ(g_seen.calls, 0);
    doc.path = u"/tmp/saved.ksa";
    GetSwfPath(&doc, swf);
    EXPECT_EQ(swf, CString(u"/tmp/saved.swf"));
    EXPECT_EQ(g_seen.doc, &doc);
    EXPECT_EQ(g_seen.calls, 1);
}

TEST_F(InstalledProcs, TheParserAndTheModelConversionAreTheInstalledOnes)
{
    scriptparser::SetParseProc(+[](ACTIONTYPE type, CString& text, unsigned long compileFlags, unsigned parseFlags,
                                   int playerVersion, int asVersion, AsNode** root) {
        *root = nullptr;
        ++g_seen.calls;
        g_seen.path = text;
        g_seen.type = static_cast<int>(type);
        g_seen.versions = playerVersion * 10 + asVersion;
        // True only when both flag words arrive unchanged and in their own positions; the later
        // call with zeros gets false.
        return compileFlags == 0x201 && parseFlags == 0x200001;
    });
    CString text(u"stop();");
    AsNode* root = nullptr;
    EXPECT_TRUE(scriptparser::ParseScript(kActionButton, text, 0x201, 0x200001, 8, 2, &root));
    EXPECT_EQ(g_seen.path, CString(u"stop();"));
    EXPECT_EQ(g_seen.type, static_cast<int>(kActionButton));
    EXPECT_EQ(g_seen.versions, 82);
    EXPECT_FALSE(scriptparser::ParseScript(kActionButton, text, 0, 0, 8, 2, &root));

    // Static, so that the lambda without captures can name it and its address stays valid for as
    // long as the procedure is installed.
    static TestDocumentModel model;
    SetModelOfDocumentProc(+[](CSketchDoc*) -> CDocumentModel* { return &model; });
    // Only the address is handed on: no application document is made here.
    auto* document = reinterpret_cast<CSketchDoc*>(&g_seen);
    EXPECT_EQ(ModelOfDocument(document), &model);
    // The const overload has to reach the same procedure and give the same model.
    EXPECT_EQ(ModelOfDocument(static_cast<const CSketchDoc*>(document)), &model);
    // A null document gives a null model even though the installed procedure would return one, so
    // the check comes before the procedure is called.
    EXPECT_EQ(ModelOfDocument(static_cast<CSketchDoc*>(nullptr)), nullptr);
}

}  // namespace
