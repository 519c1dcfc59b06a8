// The drawing document's media order and bitmap fills, source path fix-ups,
// library look-ups, scene moves, fragment containers and folder document
// paths.
#include "AppFramework/SketchDoc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/MediaDocument.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/ColorList.h"
#include "Geometry/ShapeStyle.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"
#include "XKS/InMemoryPKGFileSystem.h"
#include "XKS/WadrelClient.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"

namespace {

namespace fs = std::filesystem;
namespace dm = ksadocmodel::messaging;

// Walks the chain itself, from GetFirstMedia along nextMedia, so the names come back in stored
// order and a test can tell a sorted list from an unsorted one.
std::vector<std::u16string> MediaNames(CSketchDoc& doc)
{
    std::vector<std::u16string> names;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(&doc); item; item = item->nextMedia)
        names.push_back(item->GetLabel().Str());
    return names;
}

// A bitmap item named `name`, linked at the end of the media list without
// sorting it.
CMediaBits* AppendBitmap(CSketchDoc& doc, const char16_t* name)
{
    auto* item = new CMediaBits;
    item->SetLabel(name);
    item->Create(&doc, false);
    MediaDocument::AddMedia(&doc, item, nullptr);
    // The media list and the library controller are separate collections. The item goes into both,
    // so that library look-ups can find it as well as the media walk.
    if (CLibraryController* controller = doc.GetLibraryController())
        controller->Add(item);
    return item;
}

// Counts the view invalidations sent through one broadcaster. A test declares it as a local while
// the document is a fixture member, so the listener is gone before the document is.
struct Redraws : orrin::messaging::Listener<const InvalidateViewMessage&>
{
    explicit Redraws(orrin::messaging::Broadcaster<const InvalidateViewMessage&>& b) { ListenTo(b); }
    void ListenToMessage(const InvalidateViewMessage&) override { ++count; }
    int count = 0;
};

// Counts media list messages. The broadcaster comes from a free function and not from a document,
// so the listener takes itself off in its destructor; otherwise the broadcaster could be left
// holding a dead object.
struct MediaListChanges : dm::ConstListener<dm::DocumentMediaListChangedMessage>
{
    MediaListChanges() { ListenTo(dm::GetDocumentMediaListChangeMessageBroadcaster()); }
    ~MediaListChanges() override { StopListeningTo(dm::GetDocumentMediaListChangeMessageBroadcaster()); }
    void ListenToMessage(const dm::DocumentMediaListChangedMessage&) override { ++count; }
    int count = 0;
};

// Gives each test its own new document with a clear modified flag. The document is destroyed with
// the fixture, after the locals of the test body.
class SketchDocListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectStoreClassInit();
        // A fatal assertion in SetUp keeps the test body from running, so no test works on a
        // document that failed to open.
        ASSERT_TRUE(doc.OnNewDocument());
        // Cleared last, so that a later IsModified() check reports what the test did and not the
        // set-up.
        doc.SetModifiedFlag(false);
    }
    CSketchDoc doc;
};

TEST_F(SketchDocListsTest, MediaSortByNameAndRefreshTheBitmapFills)
{
    MediaListChanges changes;
    // Refresh is switched off before the first bitmap goes in, so the whole batch counts as one
    // held-back change.
    doc.EnableLibraryRefresh(false);
    CMediaBits* b = AppendBitmap(doc, u"b");
    AppendBitmap(doc, u"A");
    CMediaBits* c = AppendBitmap(doc, u"c");
    // The one bitmap that differs from the others. It shows up further down as fill style 0x42
    // where the smoothed one has 0x40.
    c->allowSmoothing = false;
    EXPECT_EQ(MediaNames(doc), (std::vector<std::u16string>{u"b", u"A", u"c"}));

    // Held back: sorted, but nothing told and the document left alone.
    doc.UpdateMedia();
    EXPECT_EQ(MediaNames(doc), (std::vector<std::u16string>{u"A", u"b", u"c"}));
    EXPECT_TRUE(doc.IsLibraryRefreshPending());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(changes.count, 0);

    // Enabling refresh catches up once and clears the pending mark.
    doc.EnableLibraryRefresh(true);
    EXPECT_FALSE(doc.IsLibraryRefreshPending());
    EXPECT_TRUE(doc.IsModified());
    // One message for the whole catch-up, not one for each of the three bitmaps.
    EXPECT_EQ(changes.count, 1);
    ASSERT_NE(doc.GetBitmapFillList(), nullptr);
    ASSERT_EQ(doc.GetBitmapFillList()->GetOwnCount(), 3);
    // Fills follow the sorted media, so index 0 belongs to "A" although "b" was added first.
    const SHAPE_FILL& first = doc.GetBitmapFillList()->OwnAt(0)->fill;
    EXPECT_EQ(first.style, 0x40);
    EXPECT_EQ(first.color.all, 0xFFFF0000u);
    // Equal a and d with b at zero: the bitmap is scaled alike in both directions and not skewed.
    EXPECT_EQ(first.matrix.a, 0x140000);
    EXPECT_EQ(first.matrix.d, 0x140000);
    EXPECT_EQ(first.matrix.b, 0);
    EXPECT_EQ(first.matrix.tx, 0);
    EXPECT_EQ(doc.GetBitmapFillList()->OwnAt(2)->fill.media, c);
    EXPECT_EQ(doc.GetBitmapFillList()->OwnAt(2)->fill.style, 0x42);  // not smoothed

    // A bitmap in the trash gives no fill; the list is rebuilt, not grown.
    b->SetParentIDDirect(kTrashFolderID);
    doc.BuildBitmapFillList();
    // With "b" gone the list is "A", "c", so the fill for c moves from index 2 to index 1. A build
    // that appended to the old list would give five entries here.
    ASSERT_EQ(doc.GetBitmapFillList()->GetOwnCount(), 2);
    EXPECT_EQ(doc.GetBitmapFillList()->OwnAt(1)->fill.media, c);
}

TEST_F(SketchDocListsTest, MediaPathsFollowTheDocument)
{
    CMediaBits* absolute = AppendBitmap(doc, u"a");
    absolute->SetSourcePath(CString(u"/work/art/a.png"));
    CMediaBits* relative = AppendBitmap(doc, u"b");
    relative->SetSourcePath(CString(u"../art/b.png"));
    CMediaBits* trashed = AppendBitmap(doc, u"c");
    trashed->SetSourcePath(CString(u"/work/art/c.png"));
    // Trashed items are passed over. The path is absolute already, so it is the second pass that
    // proves this: an item that took part would come out as ../../art/c.png.
    trashed->SetParentIDDirect(kTrashFolderID);

    // Saving elsewhere: first made absolute against the old path...
    doc.FixMediaPaths(CString(u"/work/docs/old.xks"), false);
    EXPECT_EQ(absolute->GetSourcePath(), CString(u"/work/art/a.png"));
    // Resolved from the folder of old.xks: /work/docs plus ../art/b.png gives /work/art/b.png.
    EXPECT_EQ(relative->GetSourcePath(), CString(u"/work/art/b.png"));
    // ...then relative to the new one.
    doc.FixMediaPaths(CString(u"/work/new/place/doc.xks"), true);
    // From /work/new/place two steps up lead to /work, and art/a.png follows from there.
    EXPECT_EQ(absolute->GetSourcePath(), CString(u"../../art/a.png"));
    EXPECT_EQ(relative->GetSourcePath(), CString(u"../../art/b.png"));
    EXPECT_EQ(trashed->GetSourcePath(), CString(u"/work/art/c.png"));
    // Without a base nothing changes.
    doc.FixMediaPaths(CString(), false);
    EXPECT_EQ(relative->GetSourcePath(), CString(u"../../art/b.png"));
}

// The second argument of LibraryGetHandle is a mask of item kinds, where 4 takes in bitmaps and 2
// does not. The third limits the search to one parent folder, and null means no such limit, though
// trashed items still stay hidden. Names match without regard to case.
TEST_F(SketchDocListsTest, LibraryLookUpByNameKindAndFolder)
{
    CMediaBits* photo = AppendBitmap(doc, u"Photo");
    CMediaBits* trashed = AppendBitmap(doc, u"Old");
    trashed->SetParentIDDirect(kTrashFolderID);

    EXPECT_EQ(doc.LibraryGetHandle(CString(u"PHOTO"), 4, nullptr), photo);
    EXPECT_EQ(doc.LibraryGetHandle(CString(u"photo"), 2, nullptr), nullptr);  // not a symbol
    EXPECT_EQ(doc.LibraryGetHandle(CString(u"old"), 4, nullptr), nullptr);    // in the trash
    const TLibraryItemID elsewhere = kTrashFolderID;
    // Name and kind both match here, so the folder alone rules the item out.
    EXPECT_EQ(doc.LibraryGetHandle(CString(u"photo"), 4, &elsewhere), nullptr);
    EXPECT_EQ(doc.LibraryGetHandle(CString(u"photo"), 4, &photo->GetParentID()), photo);
    // The wide mask leaves the name as the only reason for finding nothing.
    EXPECT_EQ(doc.LibraryGetHandle(CString(u"missing"), 0xFF, nullptr), nullptr);

    std::vector<CLibraryItem*> sorted;
    doc.BuildSortedLibraryItemList(sorted, 4);
    EXPECT_EQ(sorted, std::vector<CLibraryItem*>{photo});
}

// MovePage puts the first page behind the second argument, and null there means the front of the
// list. A null page, or a page placed behind itself, is refused and the order stays as it was.
TEST_F(SketchDocListsTest, MovingScenes)
{
    CDocumentPage* first = doc.GetFirstPage();
    ASSERT_NE(first, nullptr);
    auto* second = new CDocumentPage(&doc);
    doc.AddPage(second, first);
    EXPECT_FALSE(doc.MovePage(second, second));
    EXPECT_FALSE(doc.MovePage(nullptr, first));
    EXPECT_EQ(doc.GetPageFromIndex(1), second);
    EXPECT_TRUE(doc.MovePage(second, nullptr));
    EXPECT_EQ(doc.GetFirstPage(), second);
    EXPECT_EQ(doc.GetPageFromIndex(1), first);
}

// Keeps a copy of each message, so its fields can be checked after the broadcast has returned.
struct PageDeletions : orrin::messaging::Listener<const DocumentPageDeletedMessage&>
{
    explicit PageDeletions(CSketchDoc& doc) { ListenTo(doc.GetPageDeletedBroadcaster()); }
    void ListenToMessage(const DocumentPageDeletedMessage& message) override { messages.push_back(message); }
    std::vector<DocumentPageDeletedMessage> messages;
};

// Follows m_older back from the current transaction. With no history the loop does not run and the
// count is 0.
int UndoSteps(const CSketchDoc& doc)
{
    int n = 0;
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        ++n;
    return n;
}

TEST_F(SketchDocListsTest, DeletingAScenePutsItInTheTrashAsOneUndoableStep)
{
    CDocumentPage* first = doc.GetFirstPage();
    ASSERT_NE(first, nullptr);
    // The only scene stays.
    doc.DeletePage(first);
    doc.DeletePage(nullptr);
    EXPECT_FALSE(CSketchDoc::IsInTrash(first));
    EXPECT_EQ(doc.GetCurrentUndo(), nullptr);

    auto* second = new CDocumentPage(&doc);
    second->SetLabel(u"Scene 2");
    doc.AddPage(second, first);
    auto* third = new CDocumentPage(&doc);
    third->SetLabel(u"Scene 3");
    doc.AddPage(third, second);
    // The scene about to be deleted is made the current one, to show that deletion leaves no
    // current page behind.
    doc.SetCurrentPage(second);
    // Adding scenes is set-up, so the flag is cleared again and IsModified() below speaks for the
    // deletion alone.
    doc.SetModifiedFlag(false);

    PageDeletions deletions(doc);
    doc.DeletePage(second);
    EXPECT_TRUE(CSketchDoc::IsInTrash(second));
    // Index look-up counts only scenes outside the trash: the second scene still exists, yet index
    // 1 now gives the third.
    EXPECT_EQ(doc.GetPageFromIndex(1), third);
    EXPECT_EQ(doc.GetCurrentPage(), nullptr);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(deletions.messages.size(), 1u);
    EXPECT_EQ(deletions.messages[0].page, second);
    EXPECT_EQ(deletions.messages[0].firstScene, first);
    // The count covers the whole history, so the one step is the deletion and the two AddPage
    // calls recorded none.
    ASSERT_EQ(UndoSteps(doc), 1);
    EXPECT_EQ(doc.GetCurrentUndo()->GetDescriptor().GetEditType(), 262);

    // One undo brings the scene back in its place; redo deletes it again.
    doc.Undo();
    EXPECT_FALSE(CSketchDoc::IsInTrash(second));
    EXPECT_EQ(doc.GetPageFromIndex(1), second);
    EXPECT_EQ(second->GetName(), CString(u"Scene 2"));
    doc.Redo();
    EXPECT_TRUE(CSketchDoc::IsInTrash(second));
    EXPECT_EQ(doc.GetPageFromIndex(1), third);

    // With the middle scene in the trash, the last one still goes, and then
    // the first is the last scene left outside the trash and stays, also
    // when the scene after it is a trashed one.
    doc.DeletePage(third);
    EXPECT_TRUE(CSketchDoc::IsInTrash(third));
    // Compared with the count afterwards, so that a refused deletion is shown to leave no empty
    // step in the history.
    const int steps = UndoSteps(doc);
    doc.DeletePage(first);
    EXPECT_FALSE(CSketchDoc::IsInTrash(first));
    EXPECT_EQ(UndoSteps(doc), steps);
    EXPECT_EQ(doc.GetPageFromIndex(0), first);
    EXPECT_EQ(doc.GetPageFromIndex(1), nullptr);

    // Freeing the history destroys the trashed scenes for good.
    doc.FreeTransactions(0);
    // GetNextPage shows the links themselves, unlike the index look-up that skips the trash. From
    // here on `second` and `third` point to destroyed pages and must not be used.
    EXPECT_EQ(first->GetNextPage(), nullptr);
    EXPECT_EQ(doc.GetFirstPage(), first);
}

TEST_F(SketchDocListsTest, LibraryFoldersAreMadeAsOneUndoableStep)
{
    CLibraryController* controller = doc.GetLibraryController();
    ASSERT_NE(controller, nullptr);
    CLibraryFolder* folder = doc.MakeLibraryFolder(CString(u"Art"));
    ASSERT_NE(folder, nullptr);
    // The controller keeps folders in its general item list and in a folder list. Undo and redo
    // have to change both together, so each is checked at every stage.
    EXPECT_TRUE(controller->GetItems().Contains(folder));
    EXPECT_TRUE(controller->GetFolders()->Contains(folder));
    EXPECT_EQ(folder->GetDocument(), &doc);
    EXPECT_EQ(folder->GetParentID(), kNoParentID);
    CString path;
    doc.GetItemPath(folder, path);
    // The folder has no parent, so its path is its bare name.
    EXPECT_EQ(path, CString(u"Art"));
    ASSERT_EQ(UndoSteps(doc), 1);

    doc.Undo();
    EXPECT_FALSE(controller->GetItems().Contains(folder));
    EXPECT_FALSE(controller->GetFolders()->Contains(folder));
    doc.Redo();
    // The pointer is the one from before the undo: redo puts the same folder object back, so the
    // history has to keep it alive meanwhile.
    EXPECT_TRUE(controller->GetItems().Contains(folder));
    EXPECT_TRUE(controller->GetFolders()->Contains(folder));
}

// Each open call fills in the file pointer and the matching close sets it back to null, which lets
// one variable serve all the steps. Closing with a null pointer reports false.
TEST_F(SketchDocListsTest, FragmentContainers)
{
    wadr::CXKSFile* file = nullptr;
    EXPECT_FALSE(doc.CloseXKSCustomContainer(file));
    ASSERT_TRUE(doc.OpenXKSCustomContainer(file));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(doc.CloseXKSCustomContainer(file));
    EXPECT_EQ(file, nullptr);

    // Without a file system nothing is opened, and that is no failure.
    EXPECT_TRUE(doc.OpenXKSMemoryFile(nullptr, file));
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(doc.CloseXKSMemoryFile(file));
    // Declared outside the open and close pair, so it is still there to be inspected once the
    // package is closed.
    InMemoryPKG_QELTFileSystem memory;
    ASSERT_TRUE(doc.OpenXKSMemoryFile(&memory, file));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(doc.CloseXKSMemoryFile(file));
    EXPECT_EQ(file, nullptr);
    // The package was written into memory.
    EXPECT_GT(memory.mainFile().size(), 0u);
}

// A folder document should sit in a folder of its own name, and a path that fits comes back
// unchanged. Otherwise the flag decides: false adds a folder named after the file, so
// Folder/Doc.xks becomes Folder/Doc/Doc.xks, and true names the file after its folder, giving
// Folder/Folder.xks.
TEST(SketchDocPaths, FolderDocumentFileNames)
{
    const struct {
        const char16_t* path;
        bool rename;
        const char16_t* fixed;
    } cases[] = {
        {u"/x/Doc/Doc.xks", false, u"/x/Doc/Doc.xks"},
        {u"/x/Doc/Doc.xks", true, u"/x/Doc/Doc.xks"},
        {u"/x/Folder/Doc.xks", false, u"/x/Folder/Doc/Doc.xks"},
        {u"/x/Folder/Doc.xks", true, u"/x/Folder/Folder.xks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.path).ToUtf8());
        EXPECT_EQ(CSketchDoc::FixExplodedXksFilepath(CString(c.path), c.rename), CString(c.fixed));
    }
    // Renaming to the folder's name deletes the old document file.
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const fs::path folder = fs::path(root ? root : fs::temp_directory_path().string()) / "fixpath" / "Folder";
    fs::create_directories(folder);
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the call that deletes it.
    std::ofstream(folder / "Doc.xks") << "x";
    const CString fixed =
        CSketchDoc::FixExplodedXksFilepath(CString::FromUtf8((folder / "Doc.xks").string()), true);
    EXPECT_EQ(fixed, CString::FromUtf8((folder / "Folder.xks").string()));
    EXPECT_FALSE(fs::exists(folder / "Doc.xks"));
}

TEST_F(SketchDocListsTest, GuidesSwitchesAndSwatches)
{
    RecordingStagePlayerManager& stage = RecordStage(doc);
    Redraws redraws(doc.GetInvalidateViewBroadcaster());
    CDocumentPage* scene = doc.GetFirstPage();
    EXPECT_FALSE(doc.HasGuides(scene));
    EXPECT_FALSE(doc.HasGuides(nullptr));
    // Pushed straight into the list, which sends no message, so the single redraw counted below
    // comes from ClearGuides.
    scene->GetContent()->GetGuides().push_back(CGuideLine(true, 2000));
    EXPECT_TRUE(doc.HasGuides(scene));
    doc.ClearGuides(scene);
    EXPECT_FALSE(doc.HasGuides(scene));
    EXPECT_EQ(redraws.count, 1);
    doc.ClearGuides(nullptr);
    EXPECT_EQ(redraws.count, 1);

    doc.SetShowGridOver(true);
    EXPECT_TRUE(doc.GetGridOver());
    // The default passed is the opposite of the expected value, so the check passes only if the
    // setting was really stored. The checks below do the same.
    EXPECT_TRUE(kestoprocore::KSPreferences::GetProfileBool(u"GridGuide", u"Grid Over", false));
    doc.SetShowGridOver(false);
    EXPECT_FALSE(kestoprocore::KSPreferences::GetProfileBool(u"GridGuide", u"Grid Over", true));
    doc.SnapToObjects(false);
    EXPECT_FALSE(doc.GetSnapToObjects());
    EXPECT_FALSE(kestoprocore::KSPreferences::GetProfileBool(u"GridGuide", u"Snap Objects", true));
    // Switched on again, so the stored preference is not left off for later readers.
    doc.SnapToObjects(true);

    doc.SetTabOrderMode(3);
    EXPECT_EQ(stage.m_tabOrderMode, 3);

    // The built-in lists, flagged as not read from the user's file.
    doc.BuildDefaultColorList(1);
    ASSERT_NE(doc.GetColorList(), nullptr);
    ASSERT_NE(doc.GetSpecialFillList(), nullptr);
    EXPECT_EQ(doc.GetColorList()->GetOwnCount(), CColorList::DefaultColorList()->GetOwnCount());
    EXPECT_EQ(doc.GetSpecialFillList()->GetOwnCount(), CColorList::DefaultSpecialFillList()->GetOwnCount());
    EXPECT_EQ(doc.GetColorList()->modified, 0);
    EXPECT_EQ(doc.GetSpecialFillList()->modified, 0);
}

// The user's swatch file holds the colour list and then the special fill
// list as two typed objects: each one read is taken, the built-in lists
// stand in for the rest, and a file that does not read leaves the built-in
// lists alone.
std::vector<uint8_t> SwatchFile(const std::vector<const CColorList*>& lists, size_t cutTo = SIZE_MAX)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        for (const CColorList* list : lists)
            ar.WriteObject(list);
        // The archive is closed before the bytes are copied, so that they hold everything written
        // to it.
        ar.Close();
    }
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
    if (bytes.size() > cutTo)
        bytes.resize(cutTo);
    return bytes;
}

// The place where BuildDefaultColorList(0) looks for the user's swatches. The test writes each of
// its cases here in turn and removes the file at the end.
std::string SwatchFilePath()
{
    return (SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + u"Default Swatch Colors.clr")
        .ToUtf8();
}

// Takes the place of the master alert handler while it lives and collects the texts. The
// destructor puts the previous handler back, so nested instances must end in reverse order.
class SwatchAlerts : public kestoprocore::alerts::AlertHandler {
public:
    SwatchAlerts() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~SwatchAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        shown.push_back(text);
        return 1;
    }
    std::vector<std::u16string> shown;

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

TEST(SketchDocLists, TheUsersSwatchFileGivesTheListsItHolds)
{
    ObjectStoreClassInit();
    CColorList colours;
    SRGB red;
    red.all = 0xFFFF0000u;
    colours.AddColor(red, CHSL{0, 240, 120});
    CColorList fills;
    // Two fills against one colour, so lists read in the wrong order would show in the counts.
    fills.AddColor(red, CHSL{0, 240, 120});
    fills.AddColor(red, CHSL{0, 240, 120});
    const int defaultColours = CColorList::DefaultColorList()->GetOwnCount();
    const int defaultFills = CColorList::DefaultSpecialFillList()->GetOwnCount();
    const std::vector<uint8_t> both = SwatchFile({&colours, &fills});
    // The second record a reference back to the first: the archive writes
    // the same list twice so; the bytes a campaign found are the colours
    // alone followed by that reference.
    std::vector<uint8_t> backReference = SwatchFile({&colours});
    backReference.insert(backReference.end(), {0x02, 0x00});
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int colours;
        int fills;
        size_t messages;
    };
    // A damaged file is passed over silently and keeps what was read whole: losing the last three
    // bytes spoils the fills but not the colours before them. Only a second record that leads back
    // to the first raises an alert, and then both lists are the built-in ones, even though the
    // colours could be read.
    const Case cases[] = {
        {"both lists", both, 1, 2, 0},
        {"the colours alone", SwatchFile({&colours}), 1, defaultFills, 0},
        {"the fills cut short", SwatchFile({&colours, &fills}, both.size() - 3), 1, defaultFills, 0},
        {"the colours cut short", SwatchFile({&colours}, 6), defaultColours, defaultFills, 0},
        {"not a list", {0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00, 'C', 'X', 'y', 'z'}, defaultColours, defaultFills, 0},
        {"empty", {}, defaultColours, defaultFills, 0},
        {"the same list twice", SwatchFile({&colours, &colours}), defaultColours, defaultFills, 1},
        {"the fills a reference to the colours", backReference, defaultColours, defaultFills, 1},
    };
    const std::string path = SwatchFilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Truncating drops the previous case's bytes, and the temporary stream closes the file
        // before the document reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
        // Made anew for each case, so the count starts at zero, and outside the document's block,
        // so it also catches an alert raised while the document closes.
        SwatchAlerts alerts;
        {
            CSketchDoc doc;
            doc.BuildDefaultColorList(0);
            ASSERT_NE(doc.GetColorList(), nullptr);
            ASSERT_NE(doc.GetSpecialFillList(), nullptr);
            // The document deletes both lists, so one object in both places would be deleted
            // twice.
            EXPECT_NE(doc.GetColorList(), doc.GetSpecialFillList());
            EXPECT_EQ(doc.GetColorList()->GetOwnCount(), c.colours);
            EXPECT_EQ(doc.GetSpecialFillList()->GetOwnCount(), c.fills);
        }  // closing the document deletes each list once
        EXPECT_EQ(alerts.shown.size(), c.messages);
    }
    std::filesystem::remove(path);
}

// Seeds of the swatch file target: KESTO_SEED_DIR=... --gtest_also_run_disabled_tests.
TEST(SketchDocLists, DISABLED_WriteSwatchFileFuzzSeeds)
{
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    ObjectStoreClassInit();
    auto save = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    save("built-in-lists.clr", SwatchFile({CColorList::DefaultColorList(), CColorList::DefaultSpecialFillList()}));
    CColorList colours;
    SRGB blue;
    blue.all = 0xFF0000FFu;
    // Hue runs over 240 steps here, not 360 degrees: blue at 240 degrees becomes 240 * 240 / 360 =
    // 160, with full saturation at 240 and half lightness at 120.
    colours.AddColor(blue, CHSL{160, 240, 120});
    save("colours-only.clr", SwatchFile({&colours}));
}

}  // namespace
