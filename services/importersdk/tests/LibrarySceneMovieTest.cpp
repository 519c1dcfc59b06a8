// The library, scene and movie modules: items found by name without regard
// to case and never in the trash, names made of untrusted bytes, folders
// that go with their last item, scenes by index, and the document's stage
// settings.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "AppFramework/MediaDocument.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicShape.h"
#include "services/importersdk/tests/SdkFixture.h"

namespace {

using sdktest::SdkDocument;
using sdktest::Stranger;

// Library handles point to records, not to the items themselves. The cast checks nothing, so it
// may be used only on handles the library module gave out.
ZNXLibraryItemId* Record(void* handle)
{
    return static_cast<ZNXLibraryItemId*>(handle);
}

// Gives the names in the controller's order, or an empty list when there are no folders at all. A
// folder is left out only if its direct parent is the trash.
std::vector<std::string> FolderNames(CSketchDoc& doc)
{
    std::vector<std::string> names;
    if (TVectorOfLibraryItems* folders = doc.GetLibraryController()->GetFolders())
        for (CLibraryItem* folder : *folders)
            if (folder->GetParentID() != kTrashFolderID) {
                CString name;
                folder->GetNameForLibrary(name);
                names.push_back(name.ToUtf8());
            }
    return names;
}

TEST(LibraryModule, ItemsAreFoundByNameWithoutRegardToCaseAndNeverInTheTrash)
{
    SdkDocument doc;
    ZNXLibraryModule* lib = doc.library;
    ASSERT_NE(lib, nullptr);
    void* item = nullptr;
    ASSERT_EQ(lib->CreateItem(item, "Star", ZNXLibraryModule::kZNXMovieClip, nullptr), 0);
    EXPECT_EQ(Record(item)->page->GetSymbolType(), CDocumentPage::kMovieClip);
    void* found = nullptr;
    ASSERT_EQ(lib->SelectItem(found, "sTAR"), 0);
    EXPECT_EQ(Record(found)->page, Record(item)->page);
    // Each lookup gives a new record, so two handles for one item differ. Compare the page or
    // folder inside the records, never the handles.
    EXPECT_NE(found, item) << "a record of its own";
    void* trashed = nullptr;
    ASSERT_EQ(lib->CreateItem(trashed, "Gone", ZNXLibraryModule::kZNXButton, nullptr), 0);
    EXPECT_EQ(Record(trashed)->page->GetSymbolType(), CDocumentPage::kButton);
    // Moves the button to the trash by its parent id alone; the item still exists, and the lookup
    // has to pass over it.
    Record(trashed)->page->SetParentIDDirect(kTrashFolderID);
    // A recognisable value is put in first to show that a failed lookup leaves the caller's handle
    // as it was.
    void* none = Stranger();
    EXPECT_EQ(lib->SelectItem(none, "Gone"), 8);
    EXPECT_EQ(none, Stranger());
    void* graphic = nullptr;
    // Neither a null name nor an unknown behavior is an error when creating: 7 falls back to a
    // graphic symbol. A null name is refused only when looking an item up.
    ASSERT_EQ(lib->CreateItem(graphic, nullptr, static_cast<ZNXLibraryModule::ZNXItemBehavior>(7), nullptr), 0);
    EXPECT_EQ(Record(graphic)->page->GetSymbolType(), CDocumentPage::kGraphic);
    EXPECT_EQ(lib->SelectItemInFolder(found, nullptr, nullptr), 9);
    EXPECT_EQ(lib->SelectItemInFolder(found, item, "Star"), 5) << "a symbol is no folder";
    // A null folder stands for the top level of the library, so "Star" is found there.
    EXPECT_EQ(lib->SelectItemInFolder(found, nullptr, "Star"), 0);
}

TEST(LibraryModule, NamesFromPlugInsAreCheckedAndSlashesBecomeHyphens)
{
    SdkDocument doc;
    void* item = nullptr;
    ASSERT_EQ(doc.library->CreateItem(item, "a/b", ZNXLibraryModule::kZNXMovieClip, nullptr), 0);
    EXPECT_EQ(Record(item)->page->GetName().ToUtf8(), "a-b");
    // The byte FF can never occur in UTF-8, so it is replaced by U+FFFD instead of failing the
    // call. The backslash becomes a hyphen just as the slash does.
    ASSERT_EQ(doc.library->CreateItem(item, "c\\d\xFF", ZNXLibraryModule::kZNXMovieClip, nullptr), 0);
    EXPECT_EQ(Record(item)->page->GetName().Str(), u"c-d\uFFFD");
    ASSERT_EQ(doc.library->CreateItemUC(item, u"a-b", ZNXLibraryModule::kZNXMovieClip, nullptr), 0);
    EXPECT_EQ(Record(item)->page->GetName().ToUtf8(), "a-b") << "a name already taken is set all the same";
}

// The tree is A holding B holding "Only", with "Keep" empty beside A. It shows both that removal
// climbs through several levels and that it stops at folders the item was never in.
TEST(LibraryModule, RemovingTheLastItemTakesItsEmptyFoldersAway)
{
    SdkDocument doc;
    ZNXLibraryModule* lib = doc.library;
    void* a = nullptr;
    void* b = nullptr;
    void* keep = nullptr;
    ASSERT_EQ(lib->CreateFolder(a, "A", nullptr), 0);
    ASSERT_EQ(lib->CreateFolder(b, "B", a), 0);
    ASSERT_EQ(lib->CreateFolder(keep, "Keep", nullptr), 0);
    EXPECT_EQ(lib->CreateFolder(keep, "Bad", Stranger()), 5);
    void* item = nullptr;
    ASSERT_EQ(lib->CreateItem(item, "Only", ZNXLibraryModule::kZNXMovieClip, b), 0);
    EXPECT_EQ(Record(item)->page->GetParentID(), Record(b)->id);
    void* folder = nullptr;
    // Finds B by name in any letter case although it lies inside A. The record is a new one, but
    // it points to the same folder.
    ASSERT_EQ(lib->SelectFolder(folder, "b"), 0);
    EXPECT_EQ(Record(folder)->folder, Record(b)->folder);
    EXPECT_EQ(lib->MoveItemToFolder(item, Stranger()), 5);
    EXPECT_EQ(lib->MoveItemToFolder(b, nullptr), 5) << "a folder is not moved";
    EXPECT_EQ(lib->RemoveItem(nullptr), 9);
    // RemoveItem takes items only. A null handle gives 9, a folder's record 5, and folder A stays
    // in place.
    EXPECT_EQ(lib->RemoveItem(a), 5);
    ASSERT_EQ(lib->RemoveItem(item), 0);
    // Removing "Only" empties B, and B's going then empties A, so both disappear. "Keep" was empty
    // all along and remains, because only the folders above the removed item are looked at.
    EXPECT_EQ(FolderNames(doc.s.d.doc), std::vector<std::string>{"Keep"});
    // The handle may still be passed in after its item has gone: the module must answer 5 and not
    // follow the old pointers.
    EXPECT_EQ(lib->RemoveItem(item), 5) << "its record stands for nothing now";
    EXPECT_EQ(lib->CreateFolder(folder, "C", b), 5) << "nor do the records of the folders that went";
}

// A bitmap item at the top of the library.
CMediaBits* AddBitmapItem(CSketchDoc& doc, const char16_t* name)
{
    auto* item = new CMediaBits;
    item->SetLabel(name);
    item->Create(&doc, false);
    // The bitmap is entered both in the document's media and with the library controller, which is
    // where the lookups in the test below find it.
    MediaDocument::AddMedia(&doc, item, nullptr);
    doc.GetLibraryController()->Add(item);
    return item;
}

TEST(LibraryModule, BitmapItemsAreNoSymbolsAndTheirRecordsStandForNothingToMove)
{
    SdkDocument doc;
    CMediaBits* photo = AddBitmapItem(doc.s.d.doc, u"Photo");
    void* item = Stranger();
    // SelectItem looks among symbols only and gives 8. SelectItemInFolder also finds other kinds
    // of item, and again without regard to letter case.
    EXPECT_EQ(doc.library->SelectItem(item, "Photo"), 8);
    ASSERT_EQ(doc.library->SelectItemInFolder(item, nullptr, "photo"), 0);
    // A record of a bitmap has neither page nor folder, so code that takes a record must test both
    // before use. Moving and removing work through them and therefore refuse this one.
    EXPECT_EQ(Record(item)->page, nullptr);
    EXPECT_EQ(Record(item)->folder, nullptr);
    EXPECT_EQ(doc.library->MoveItemToFolder(item, nullptr), 5);
    EXPECT_EQ(doc.library->RemoveItem(item), 5);
    // The item itself fills shapes; without smoothing it is a bitmap fill
    // of the kind that draws without it.
    ZNXShapeModule::ZNXFillStyle* fill = doc.shapes->InitFillStyle();
    photo->allowSmoothing = false;
    // The fill takes the bitmap item itself as its handle, not the library record found above.
    EXPECT_EQ(fill->SetBitmapFill(photo, ZNXRect{0, 0, 100, 100}, true), 0);
    ZNXShapeModule::ZNXShapeDescription* d = doc.shapes->InitShapeDescription();
    ZNXShapeModule::ZNXLineStyle* line = doc.shapes->InitLineStyle();
    d->SetBounds(ZNXRect{0, 0, 100, 100});
    void* shape = nullptr;
    ASSERT_EQ(doc.shapes->CreateShape(shape, doc.frame, ZNXShapeModule::kZNXAfterLast, d, line, fill), 0);
    // Stops the test if there is no fill, since the checks below read fills[0].
    ASSERT_EQ(static_cast<CPicShape*>(shape)->shape.nFills, 1);
    EXPECT_EQ(static_cast<CPicShape*>(shape)->shape.fills[0].style, 0x42);
    EXPECT_EQ(static_cast<CPicShape*>(shape)->shape.fills[0].media, photo);
    doc.shapes->DestroyShapeDescription(d);
    doc.shapes->DestroyLineStyle(line);
    doc.shapes->DestroyFillStyle(fill);
}

// Here a null handle and an unknown one both give 8, where other library calls tell them apart as
// 9 and 5.
TEST(LibraryModule, NineSliceScalingTakesSymbolsOnly)
{
    SdkDocument doc;
    ZNXRect rect{10, 20, 30, 40};
    EXPECT_EQ(doc.library->SetScale9(nullptr, true, rect), 8);
    EXPECT_EQ(doc.library->SetScale9(Stranger(), true, rect), 8);
    void* item = nullptr;
    ASSERT_EQ(doc.library->CreateItem(item, "Nine", ZNXLibraryModule::kZNXMovieClip, nullptr), 0);
    ASSERT_EQ(doc.library->SetScale9(item, true, rect), 0);
    SRECT stored{};
    Record(item)->page->GetScale9Rect(stored);
    // The rectangle is given as left, top, right, bottom, and the vectors list it by axis: {10,
    // 20, 30, 40} must be stored as x from 10 to 30 and y from 20 to 40. Mixing up the two orders
    // would give 10 to 20.
    EXPECT_EQ((std::vector<int>{stored.xmin, stored.xmax, stored.ymin, stored.ymax}),
              (std::vector<int>{10, 30, 20, 40}));
}

TEST(LibraryModule, WithoutAStageViewNothingIsMade)
{
    SdkDocument doc;
    // Takes the view away from an otherwise complete document. Creating gives 4, and so does a
    // lookup, which thus reports the missing view before the missing item.
    ZNXKestoApplication::GetInstance()->SetView(nullptr);
    void* item = nullptr;
    EXPECT_EQ(doc.library->CreateItem(item, "X", ZNXLibraryModule::kZNXMovieClip, nullptr), 4);
    EXPECT_EQ(doc.library->SelectItem(item, "X"), 4);
}

TEST(SceneModule, ScenesAreCountedAndFoundByIndexAndANewOneIsLast)
{
    SdkDocument doc;
    doc.s.AddScene(u"Two");
    CDocumentPage* third = doc.s.AddScene(u"Three");
    unsigned short count = 0;
    ASSERT_EQ(doc.scenes->GetNumberOfScenes(count), 0);
    // The fixture's own scene comes first, so "Two" and "Three" have indices 1 and 2, and 3 is
    // past the end.
    EXPECT_EQ(count, 3);
    void* scene = nullptr;
    ASSERT_EQ(doc.scenes->GetSceneByIndex(scene, 2), 0);
    EXPECT_EQ(scene, static_cast<void*>(third));
    EXPECT_EQ(doc.scenes->GetSceneByIndex(scene, 3), 7);
    EXPECT_EQ(doc.scenes->SetSceneName(Stranger(), "x"), 5);
    EXPECT_EQ(doc.scenes->SetSceneName(nullptr, "x"), 9);
    ASSERT_EQ(doc.scenes->SetSceneName(third, "Drei"), 0);
    EXPECT_EQ(third->GetName().ToUtf8(), "Drei");

    void* made = nullptr;
    ASSERT_EQ(doc.scenes->CreateScene(made), 0);
    doc.s.made.push_back(static_cast<CDocumentPage*>(made));
    EXPECT_EQ(third->GetNextPage(), static_cast<CDocumentPage*>(made));
    // Creating a scene moves the view to it at once. SetCurrentScene, in contrast, only notes the
    // final page, so the view stays on the new scene below.
    EXPECT_EQ(doc.s.view.GetPage(), static_cast<CDocumentPage*>(made));
    ASSERT_EQ(doc.scenes->SetCurrentScene(third), 0);
    EXPECT_EQ(ZNXKestoApplication::GetInstance()->GetFinalDocPage(), third);
    EXPECT_EQ(doc.s.view.GetPage(), static_cast<CDocumentPage*>(made)) << "the view changes when the import returns";
}

TEST(MovieModule, StageSettingsAndTheTarget)
{
    SdkDocument doc;
    struct Rate {
        int32_t stored;
        unsigned long read;
    };
    // The document stores the rate with 16 fractional bits and the module reads it as the nearest
    // whole number: 0xC8000 / 65536 is 12.5 and reads as 13, 12.4 reads as 12, and 0x180000 is
    // exactly 24.
    for (const Rate r : {Rate{0xC8000, 13}, Rate{static_cast<int32_t>(12.4 * 65536), 12}, Rate{0x180000, 24}}) {
        doc.s.d.doc.SetFrameRate(r.stored);
        unsigned long rate = 0;
        ASSERT_EQ(doc.movie->GetFrameRate(rate), 0);
        EXPECT_EQ(rate, r.read) << r.stored;
    }
    ASSERT_EQ(doc.movie->SetFrameRate(24), 0);
    EXPECT_EQ(doc.s.d.doc.GetFrameRate(), 0x180000);
    // The last value has 20 in its low 32 bits, so cutting it down to 32 bits before the range
    // check would hide how large it is.
    for (unsigned long bad : {0ul, 19ul, 163841ul, 0x100000014ul})
        EXPECT_EQ(doc.movie->SetMovieSize(bad, 8000), 9) << bad;
    EXPECT_EQ(doc.movie->SetMovieSize(11000, 0), 9);
    // 0x10018 shifted up by 16 bits and cut to 32 bits would become 0x180000, a plain 24, so the
    // range has to be checked before the conversion.
    for (unsigned long bad : {0ul, 121ul, 0x10018ul})
        EXPECT_EQ(doc.movie->SetFrameRate(bad), 9) << bad;
    EXPECT_EQ(doc.s.d.doc.GetFrameRate(), 0x180000) << "unchanged";
    ASSERT_EQ(doc.movie->SetMovieSize(11000, 8000), 0);
    unsigned long width = 0, height = 0;
    ASSERT_EQ(doc.movie->GetMovieSize(width, height), 0);
    EXPECT_EQ(width, 11000u);
    EXPECT_EQ(height, 8000u);
    ASSERT_EQ(doc.movie->SetBackgroundColor(ZNXColor{1, 2, 3, 255}), 0);
    // Red and blue are given different values, so swapped channels would show.
    EXPECT_EQ(doc.s.d.doc.GetBackgroundColor().rgb.red, 1);
    EXPECT_EQ(doc.s.d.doc.GetBackgroundColor().rgb.blue, 3);

    ZNXPlugInTarget target{};
    ASSERT_EQ(doc.movie->GetPlugInTarget(target), 0);
    EXPECT_EQ(target.frame, static_cast<void*>(doc.frame));
    EXPECT_EQ(target.page, static_cast<void*>(&doc.s.d.scene));
    EXPECT_TRUE(target.showUI);
    // Without a current frame there is no target to report. The call gives 4 and leaves the
    // caller's struct alone, as the page put in beforehand shows.
    ZNXKestoApplication::GetInstance()->SetFrame(nullptr);
    ZNXPlugInTarget untouched{};
    untouched.page = Stranger();
    EXPECT_EQ(doc.movie->GetPlugInTarget(untouched), 4);
    EXPECT_EQ(untouched.page, Stranger());
    // The rate 12 is within range, so the 3 comes from the missing document page. It comes last
    // because the calls above need that page.
    ZNXKestoApplication::GetInstance()->SetDocPage(nullptr);
    EXPECT_EQ(doc.movie->SetFrameRate(12), 3);
}

} // namespace
