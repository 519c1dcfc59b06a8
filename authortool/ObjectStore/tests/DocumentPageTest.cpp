// Document pages: kinds, names, marks, preview reduction, creation, and the
// lifetime of their content (load on first use, keep, flush, free), with a
// page whose stored content cannot be read.
#include <gtest/gtest.h>

#include <functional>

#include "TimelineFixture.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "mivrel/Exceptions.h"

namespace document_page_tests {

// The rows pin an order of precedence. The two flags and the definition change the answer only for
// type 2; there a definition wins over both flags, and the Plyx flag wins over the sprite flag.
// Rows of types 0 and 1 set them too, to show that they are ignored.
TEST(DocumentPageKind, KindTextAndIconFollowTypeAndFlags)
{
    const struct
    {
        int type;
        bool plyx;
        bool sprite;
        bool component;  // a definition with definition XML and icon 5
        const char* kind;
        int icon;
        // GetWantType() follows the type alone: 16 for type 4, 2 for the other types in the table.
        int want;
    } cases[] = {
        {0, false, false, false, "Graphic", 1, 2},
        {1, false, false, false, "Button", 3, 2},
        {2, false, false, false, "Movie Clip", 4, 2},
        {2, true, false, false, "Plyx Component", 14, 2},
        {2, false, true, false, "Sprite", 15, 2},
        {2, true, true, false, "Plyx Component", 14, 2},
        {3, false, false, false, "Graphic", 1, 2},
        {4, false, false, false, "Screen", 1, 16},
        {1, true, true, false, "Button", 3, 2},
        {2, true, true, true, "Component", 21, 2},
        {0, false, false, true, "Graphic", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CDocumentPage page;
        page.SetSymbolType(c.type);
        page.SetIsPlyxComponent(c.plyx);
        page.SetIsSpriteSubclass(c.sprite);
        if (c.component) {
            page.GetPropertySymbol().m_xmlProps = u"<componentPackage/>";
            // The component row expects library icon 21 for this stored 5, so the library index is
            // not the stored number itself.
            page.GetPropertySymbol().m_customIconID = 5;
        }
        CString plain;
        page.GetKindForLibrary(plain, true);
        EXPECT_EQ(plain, CString(c.kind));
        CString localised;
        page.GetKindForLibrary(localised, false);
        EXPECT_EQ(localised, CString(c.kind));  // the default texts of the keys
        EXPECT_EQ(page.GetBitmapIndexForLibrary(), c.icon);
        EXPECT_EQ(page.GetWantType(), c.want);
    }
}

// Scenes and symbols are counted apart: the symbol is created third and is still "Symbol 1". A
// scene keeps symbol number 0, which is what tells the two apart in the tests below.
TEST(DocumentPageKind, NewScenesAndSymbolsAreNumberedAndNamed)
{
    CSketchDoc doc;
    CDocumentPage scene1, scene2, symbol1;
    scene1.CreateEmpty(&doc, false);
    scene2.CreateEmpty(&doc, false);
    symbol1.CreateEmpty(&doc, true);
    EXPECT_EQ(scene1.GetName(), CString(u"Scene 1"));
    EXPECT_EQ(scene2.GetName(), CString(u"Scene 2"));
    EXPECT_EQ(symbol1.GetName(), CString(u"Symbol 1"));
    EXPECT_EQ(scene1.GetSymbolNumber(), 0u);
    EXPECT_EQ(symbol1.GetSymbolNumber(), 1u);
    // Only the first four characters are compared, because more text follows the letter and number
    // in a stream name.
    EXPECT_EQ(scene2.GetStreamName().Left(4), CString(u"P 2 "));
    EXPECT_EQ(symbol1.GetStreamName().Left(4), CString(u"S 1 "));
    // CreateEmpty() leaves one reference and the modified mark but no content; Create(), tested
    // next, also builds the layer.
    EXPECT_EQ(scene1.GetRefCount(), 1);
    EXPECT_TRUE(scene1.IsModified());
    EXPECT_EQ(scene1.GetContent(), nullptr);
}

TEST(DocumentPageKind, CreateGivesOneLayerWithOneKeyframe)
{
    CSketchDoc doc;
    CDocumentPage scene;
    scene.Create(&doc, false);
    ASSERT_NE(scene.GetContent(), nullptr);
    EXPECT_EQ(scene.GetContent()->GetNumLayers(), 1);
    CPicLayer* layer = scene.GetContent()->GetLayerFromIndex(0);
    EXPECT_EQ(layer->GetName(), CString(u"Layer 1"));
    EXPECT_TRUE(layer->IsCurrent());
    EXPECT_EQ(layer->GetNumFrames(), 1);
    EXPECT_FALSE(scene.IsPlayable());
    // Of the three answers only IsPlayable() changes with the length. The added frames hold no
    // objects, so the page still counts as empty.
    layer->InsertFrames(0, 4);
    EXPECT_TRUE(scene.IsPlayable());
    EXPECT_FALSE(scene.IsMultiFrame());
    EXPECT_TRUE(scene.IsEmpty());
}

// A page built from the document alone has no symbol number and so is a scene, with library type
// -1. CreateEmpty() with true makes a symbol, whose own type is then reported.
TEST(DocumentPageKind, LibraryItemSeesSceneOrSymbol)
{
    CSketchDoc doc;
    CDocumentPage scene(&doc);
    EXPECT_TRUE(scene.IsScenePage());
    EXPECT_EQ(scene.GetLibrarySymbolType(), -1);
    EXPECT_EQ(scene.GetDocument(), &doc);
    CDocumentPage symbol;
    symbol.CreateEmpty(&doc, true);
    symbol.SetSymbolType(CDocumentPage::kButton);
    EXPECT_FALSE(symbol.IsScenePage());
    EXPECT_EQ(symbol.GetLibrarySymbolType(), CDocumentPage::kButton);
    EXPECT_EQ(symbol.GetDocument(), &doc);
    EXPECT_TRUE(symbol.IsLibraryDocumentPage());
}

// The pages come from new and are not deleted here: Destroy() is the last call on each, and no
// page pointer is dereferenced after it.
TEST(DocumentPageKind, DestroyUnlinksThePageFromItsList)
{
    CSketchDoc doc;
    auto* first = new CDocumentPage(&doc);
    auto* second = new CDocumentPage(&doc);
    auto* third = new CDocumentPage(&doc);
    // Both directions of the list are linked by hand, so a Destroy() that repaired only one side
    // would show in the checks below.
    first->SetNextPage(second);
    second->SetPrevPage(first);
    second->SetNextPage(third);
    third->SetPrevPage(second);
    doc.SetFirstPage(first);
    second->Create(&doc, false);
    second->Destroy();
    EXPECT_EQ(first->GetNextPage(), third);
    EXPECT_EQ(third->GetPrevPage(), first);
    EXPECT_TRUE(doc.IsModified());
    // Removing the head must also move the document's first page on, to the third page here and to
    // null once that goes too.
    first->Destroy();
    EXPECT_EQ(doc.GetFirstPage(), third);
    EXPECT_EQ(third->GetPrevPage(), nullptr);
    third->Destroy();
    EXPECT_EQ(doc.GetFirstPage(), nullptr);
}

// A symbol page deleted while instances of it stand in another page (a
// document deletes its pages in list order) leaves none of them holding it:
// deleting the other page later reads nothing freed.
TEST(DocumentPageKind, APageDeletedBeforeItsInstancesLeavesNoneHoldingIt)
{
    CSketchDoc doc;
    // Pages stay loaded without references, so the raw frame and instance pointers taken below
    // stay valid until their page is deleted.
    doc.SetKeepPagesLoaded(true);
    auto* shown = new CDocumentPage(&doc);
    shown->Create(&doc, true);
    auto* placing = new CDocumentPage(&doc);
    placing->Create(&doc, true);
    CPicFrame* key = placing->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    // Two instances put the links between instances of one page to use; with a single one both
    // links could be null from the start.
    CPicSymbol* instances[2] = {new CPicSymbol(false), new CPicSymbol(false)};
    for (CPicSymbol* instance : instances) {
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(shown);
        ASSERT_EQ(instance->GetLibraryPage(), shown);
    }
    delete shown;
    // This has to run before the placing page is deleted, because the instances are children of
    // its frame.
    for (CPicSymbol* instance : instances) {
        EXPECT_EQ(instance->GetLibraryPage(), nullptr);
        EXPECT_EQ(instance->m_nextInstance, nullptr);
        EXPECT_EQ(instance->m_prevInstance, nullptr);
    }
    delete placing;
}

TEST(DocumentPageKind, SameNameChangesNothing)
{
    CSketchDoc doc;
    CDocumentPage page(&doc);
    page.SetLabel(u"Hero");
    EXPECT_TRUE(page.IsModified());
    // The first SetLabel() set the page's mark, so both marks are cleared to let the second call
    // show its own effect.
    page.SetModified(false);
    doc.SetModifiedFlag(false, false);
    page.SetLabel(u"Hero");
    EXPECT_FALSE(page.IsModified());
    EXPECT_FALSE(doc.IsModified());
    // The comparison is case-sensitive: "hero" is a new name for "Hero".
    page.SetLabel(u"hero");
    EXPECT_TRUE(page.IsModified());
}

TEST(DocumentPageKind, ViewMarksStartAtTheirDefaults)
{
    CDocumentPage page;
    // The views serve only as keys. No object lives at these addresses, so the mark functions must
    // not dereference the view.
    auto* one = reinterpret_cast<CSketchView*>(uintptr_t{0x10});
    auto* two = reinterpret_cast<CSketchView*>(uintptr_t{0x20});
    EXPECT_EQ(page.GetFrameMarkStart(one), -2);
    EXPECT_EQ(page.GetFrameMarkEnd(one), 2);
    page.SetFrameMarkEnd(one, 9);
    EXPECT_EQ(page.GetFrameMarkEnd(two), 2);
    EXPECT_EQ(page.GetFrameMarkEnd(one), 9);
}

// Widths are in twentieths of a pixel. The first halving starts at 1,000 pixels (20000 gives level
// 1, 19999 gives 0), but a further one needs more than 1,000. Halving drops the remainder: 2,001
// becomes 1,000 and stops at level 1, while 2,002 becomes 1,001 and goes on to level 2.
TEST(DocumentPageKind, PreviewReductionLevels)
{
    const struct
    {
        int width;
        int height;
        int level;
    } cases[] = {
        {25000, 100, 1},    // 1,250 pixels
        {900, 30000, 1},    // the width alone drives the count
        {100000, 100, 3},   // 5,000, then 2,500, then 1,250 pixels
        {19999, 19999, 0},
        {20000, 10, 1},
        {40020, 10, 1},     // 2,001 pixels: one round
        {40040, 10, 2},     // 2,002 pixels, then 1,001
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const SRECT bounds{0, c.width, 0, c.height};
        EXPECT_EQ(CDocumentPage::PreviewReductionLevel(bounds), c.level);
    }
}

// ---------------------------------------------------------------------------
// Content lifetime

// A document whose page storage is a table of page contents, counted.
class StoringDocument : public CSketchDoc
{
public:
    // The read is counted before it can fail, so failed attempts show in the count. failReads is
    // how many of the coming reads fail; failure has to throw, or the base class would still fill
    // the page.
    void ReadPage(CDocumentPage* page) override
    {
        ++reads;
        if (failReads > 0) {
            --failReads;
            failure();
        }
        CSketchDoc::ReadPage(page);
    }
    void WritePage(CDocumentPage* page) override
    {
        ++writes;
        CSketchDoc::WritePage(page);
    }
    // A sweep is counted but not passed to the base class, so it frees no page behind a test's
    // back.
    void FlushPages() override { ++sweeps; }

    int reads = 0;
    int writes = 0;
    int sweeps = 0;
    int failReads = 0;
    std::function<void()> failure = [] { AfxThrowArchiveException(CArchiveException::badIndex); };
};

class PageLifetimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The error mark is static and outlives a test, so it is reset on both sides to keep one
        // test's failure out of the next.
        CDocumentPage::g_lastAddRefErr = 0;
        // A number other than 0 makes this page a symbol; scenes follow a rule of their own when
        // content is dropped.
        symbol.SetSymbolNumber(1);
    }
    void TearDown() override { CDocumentPage::g_lastAddRefErr = 0; }

    RecordingAlerts alerts;
    StoringDocument doc;
    // Declared after the document, so it is destroyed first, while the document it points to still
    // exists.
    CDocumentPage symbol{&doc};
};

TEST_F(PageLifetimeTest, FirstReferenceLoadsAndThePageStaysLoadedWhileTheDocumentKeepsIt)
{
    symbol.AddRef();
    EXPECT_EQ(doc.reads, 1);
    ASSERT_NE(symbol.GetContent(), nullptr);
    symbol.AddRef();
    EXPECT_EQ(doc.reads, 1);
    symbol.Release();
    symbol.Release();
    EXPECT_NE(symbol.GetContent(), nullptr);
}

TEST_F(PageLifetimeTest, LastReleaseDuringASweepWritesAModifiedPageAndFreesIt)
{
    symbol.AddRef();
    symbol.SetModified(true);
    // Once the document stops keeping pages, the last Release() drops the content. The write has
    // to come first or the edit would be lost, and the next AddRef() must read again.
    doc.SetKeepPagesLoaded(false);
    symbol.Release();
    EXPECT_EQ(doc.writes, 1);
    EXPECT_EQ(symbol.GetContent(), nullptr);
    symbol.AddRef();
    EXPECT_EQ(doc.reads, 2);
    EXPECT_NE(symbol.GetContent(), nullptr);
}

TEST_F(PageLifetimeTest, ReadOnlyAndFolderFormatDocumentsKeepModifiedContent)
{
    symbol.AddRef();
    symbol.SetModified(true);
    doc.SetKeepPagesLoaded(false);
    doc.SetReadOnly(true);
    // Nothing can be written to a read-only document, so freeing the content here would lose the
    // edit.
    symbol.Release();
    EXPECT_NE(symbol.GetContent(), nullptr);
    EXPECT_EQ(doc.writes, 0);

    doc.SetReadOnly(false);
    doc.SetFolderFormat(true);
    // The page is still modified and loaded, so this pair only runs the last-release decision
    // again, now for the folder format.
    symbol.AddRef();
    symbol.Release();
    EXPECT_NE(symbol.GetContent(), nullptr);

    // A scene of a folder-format document is never dropped.
    CDocumentPage scene(&doc);
    scene.AddRef();
    scene.Release();
    EXPECT_NE(scene.GetContent(), nullptr);
}

TEST_F(PageLifetimeTest, UnreadableStreamIsReportedAndNeverWrittenOver)
{
    doc.failReads = 1;
    symbol.AddRef();
    // An archive exception gets no second try: only one read was set to fail, so a retry would
    // have filled the page.
    EXPECT_EQ(symbol.GetContent(), nullptr);
    EXPECT_TRUE(symbol.IsContentDamaged());
    EXPECT_FALSE(symbol.CanWriteContent());
    EXPECT_EQ(CDocumentPage::g_lastAddRefErr, 1);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"damaged file"), std::u16string::npos);

    // No edit can start on it, so nothing can be saved in its place.
    EXPECT_THROW(symbol.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kUndefined)),
        CMemoryException);
    // A refused start must not leave the depth raised, or the page would seem to be inside an edit
    // for good.
    EXPECT_EQ(symbol.GetTransactionDepth(), 0);

    // Content put there by other means is not written into the stream.
    symbol.SetContent(new CPicPage);
    symbol.SetModified(true);
    doc.SetKeepPagesLoaded(false);
    symbol.Release();
    EXPECT_EQ(doc.writes, 0);
    EXPECT_NE(symbol.GetContent(), nullptr);
    EXPECT_FALSE(symbol.CanWriteContent());

    // A later successful read clears the mark.
    symbol.FreeContents();
    // With the content gone AddRef() has to read again, and the single planned failure is already
    // used up.
    symbol.AddRef();
    EXPECT_FALSE(symbol.IsContentDamaged());
    EXPECT_TRUE(symbol.CanWriteContent());
}

TEST_F(PageLifetimeTest, OtherFailuresAreRetriedOnceAfterFreeingMemory)
{
    // A memory exception is handled differently from an unreadable stream: the pages are flushed
    // once and the read is repeated, giving one sweep and two reads with no alert.
    doc.failure = [] { AfxThrowMemoryException(); };
    doc.failReads = 1;
    symbol.AddRef();
    EXPECT_EQ(doc.sweeps, 1);
    EXPECT_EQ(doc.reads, 2);
    EXPECT_NE(symbol.GetContent(), nullptr);
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_EQ(CDocumentPage::g_lastAddRefErr, 0);

    CDocumentPage other(&doc);
    other.SetSymbolNumber(2);
    // Both tries fail now. A fresh page is used because a loaded one would not read at all, and
    // the user gets one alert, not one per try.
    doc.failReads = 2;
    other.AddRef();
    EXPECT_EQ(other.GetContent(), nullptr);
    EXPECT_EQ(CDocumentPage::g_lastAddRefErr, 1);
    EXPECT_EQ(alerts.texts.size(), 1u);
}

TEST_F(PageLifetimeTest, AddRefCollectsAPendingUpdateOnlyWhenTheDocumentWantsIt)
{
    symbol.AddRef();
    symbol.SetNeedsUpdate(true);
    doc.SetImmediateUpdates(false);
    // The page is loaded already, so this AddRef() reads nothing; whether it clears the pending
    // update depends on the document's setting alone.
    symbol.AddRef();
    EXPECT_TRUE(symbol.NeedsUpdate());
    doc.SetImmediateUpdates(true);
    symbol.AddRef();
    EXPECT_FALSE(symbol.NeedsUpdate());
}

} // namespace document_page_tests
