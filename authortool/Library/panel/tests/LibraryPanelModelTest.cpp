// The panel's item operations on the example documents: the count text, the
// context menu kinds, new folders undone and redone, symbol behaviour steps,
// editing, and the item list that puts orphans at the top level.
#include "Library/panel/LibraryPanelModel.h"
#include "Library/panel/UpdateMediaIlskDialog.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "Utility/TraceHost.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShape.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeLeak.h"
#include "playerengine/Bitmap.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "shell/App.h"
#include "AppResources/LibraryItemIcons.h"
#include "AppResources/ResourceManager.h"
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocLibrary.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/UpdateListObj.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// Library names are converted to UTF-8 here so that a test can compare them with plain literals.
// Named, the library listings and the failure messages all go through this one conversion.
std::string PanelModelName(const CLibraryItem* item)
{
    CString name;
    item->GetNameForLibrary(name);
    return name.ToUtf8();
}

// Walks from the current undo step along m_older to the end of the chain, so a document with
// nothing to undo gives 0. The walk starts at the current step, so an undone step no longer
// counts: with three steps and one Undo the result is 2. Tests take the number before an operation
// and compare it with that number plus the steps they expect.
int PanelModelSteps(const CSketchDoc& doc)
{
    int count = 0;
    for (CUndoTransaction* t = HistoryOf(doc).GetCurrentUndo(); t; t = t->m_older)
        ++count;
    return count;
}

// GoogleTest builds a new fixture for each test, so media and bitmap are opened afresh and a test
// may edit, save or trash what they hold without touching the next one. The static helpers take
// their document as a parameter, because many tests work on further documents of their own; the
// others are tied to the fixture's pair.
class LibraryPanelModelTest : public ::testing::Test {
protected:
    // The members below are already set when this body runs, so the references can be used. EXPECT
    // is needed here because a fatal ASSERT returns from its function, which GoogleTest does not
    // allow in a constructor. A failed open is therefore recorded and the test body still starts,
    // which is one reason the tests check the items they look up.
    LibraryPanelModelTest()
    {
        EXPECT_TRUE(DocumentOf(media).OnOpenDocument(Example("Media").GetString()));
        EXPECT_TRUE(DocumentOf(bitmap).OnOpenDocument(Example("Bitmap").GetString()));
    }
    // The folder and the file share the name: Example("Media") gives Media/Media.xks below
    // KESTO_EXAMPLES_DIR.
    static CString Example(const char* name)
    {
        return CString::FromUtf8((fs::path(KESTO_EXAMPLES_DIR) / name / (std::string(name) + ".xks")).string());
    }
    // Takes the first item of that name in the controller's order, or null. Names repeat across
    // folders, so a test that cares about the parent has to check it itself. The update tests also
    // depend on this list leaving out the trash: a replaced symbol or bitmap lies there under the
    // same name as its replacement.
    static CLibraryItem* Named(CSketchDoc& doc, const char* name)
    {
        for (CLibraryItem* item : LibraryOf(doc).GetLibraryController()->GetItems())
            if (PanelModelName(item) == name)
                return item;
        return nullptr;
    }
    // A movie clip of `bitmap` made from the symbol `from` of the document
    // saved at `file` (`media` saved there): empty until it is updated.
    CDocumentPage* LinkedSymbol(const char16_t* name, const char16_t* from, const fs::path& file)
    {
        return LinkedSymbol(bitmap, media, name, from, file);
    }
    // The same in `doc`, made from a symbol of `source` saved at `file`.
    static CDocumentPage* LinkedSymbol(CSketchDoc& doc, CSketchDoc& source, const char16_t* name,
                                       const char16_t* from, const fs::path& file)
    {
        // The link consists of the file, the name in the source's library and the source item's
        // identifier. The identifier is read from the open source document, so an item called
        // `from` must exist there before this call. The file may come later: several tests link
        // first and save the source afterwards, just before the update.
        CDocumentPage* symbol = NewMovieClip(doc, name);
        CLibraryItemSourceInfo* info = symbol->GetLinkageProps()->GetSourceInfo();
        info->SetFilePath(CString::FromUtf8(file.string()));
        info->SetLibraryPath(CString(from));
        info->SetID(Named(source, CString(from).ToUtf8().c_str())->GetID());
        return symbol;
    }
    // A movie clip of `doc` named `name` showing `item` on its timeline.
    static void SymbolShowing(CSketchDoc& doc, const char16_t* name, CMediaElem* item)
    {
        CPicObj* placed = item->MakePicObj();
        // A fatal assertion leaves this helper alone, not the test that called it. The caller then
        // goes on without the clip, and a later lookup or count is what stops it.
        ASSERT_TRUE(placed);
        // Relies on a freshly made movie clip having a layer 0 with a frame 0, which the Create
        // call in NewMovieClip has to provide. The instance is appended as the last child, so it
        // lies after anything already on the frame.
        NewMovieClip(doc, name)->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(placed, CPicObj::kLast);
    }
    // An empty movie clip of `doc` named `name`.
    static CDocumentPage* NewMovieClip(CSketchDoc& doc, const char16_t* name)
    {
        // The page is created, named and typed before AddSymbol hands it to the document, so the
        // library receives a finished symbol. Nothing here deletes it afterwards; the returned
        // pointer is for the test to look at, not to own.
        auto* symbol = new CDocumentPage(&doc);
        symbol->Create(&doc, true);
        symbol->SetLabel(name);
        symbol->SetSymbolType(CDocumentPage::kMovieClip);
        doc.AddSymbol(symbol, nullptr, true);
        return symbol;
    }
    // A box filled with `bits` on the first frame of `page`: drawn into the
    // frame, or a drawing object on it.
    static void DrawFilledBox(CDocumentPage* page, CMediaBits* bits, bool intoFrame)
    {
        // A frame is itself a shape, so both variants end in the same merge: `object` is either
        // the frame, whose own drawing receives the box, or a new shape placed on it. The tests
        // run both because the fill then lives at different depths of the timeline.
        CPicFrame* frame = page->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
        CPicShape* object = frame;
        if (!intoFrame) {
            object = new CPicShape(false);
            frame->AddChild(object, CPicObj::kLast);
        }
        // The box is built in a temporary shape and merged into the target in one go, so whatever
        // the target already holds is combined with it rather than overwritten.
        SHAPE temp;
        ShapeInit(&temp, nullptr);
        PATH path;
        PathInit(&path);
        const SRECT r{0, 400, 0, 400};
        PathMakeRect(&path, &r);
        ShapeAddPath(&temp, &path, 0, 0, 0);
        // Value initialisation zeroes the members that are not set below, so the search for an
        // equal fill does not compare leftover stack contents.
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillBitmap;
        // The bitmap is named twice: `media` is the library item and `bits` points at the pixel
        // data inside that item. The item is what BitmapFills reads back, so the tests tell two
        // copies of one bitmap apart by address, not by content.
        fill.media = bits;
        fill.bits = &bits->bitmap;
        fill.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
        // The fill has to be entered in the shape's own table first, since the path is given the
        // result of that lookup and not the fill itself.
        ShapePathFill(&temp, ShapeFindFill(&temp, &fill), 1);
        ShapeMerge(&temp, &object->shape, 3);
        // Frees what ShapeInit and PathInit set up. This comes after the merge, which still reads
        // the temporary shape; a return added in between would have to free both as well.
        ShapeFree(&temp);
        PathFree(&path);
    }
    // The media of the bitmap fills on the timeline of `page`, however deep.
    static std::vector<const void*> BitmapFills(CDocumentPage* page)
    {
        std::vector<const void*> media;
        // A std::function, because the lambda has to call itself. Children are visited before the
        // object itself, so fills deep in the timeline come first in the result. The order is the
        // same for the same timeline, which is what lets the tests compare whole vectors.
        const std::function<void(CPicObj*)> visit = [&](CPicObj* object) {
            for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
                visit(child);
            if (!object->IsPicShape())
                return;
            const SHAPE& s = static_cast<CPicShape*>(object)->shape;
            // Gives one entry for each bitmap fill in the shape's table, not for each area painted
            // with it. A shape with two bitmap fills adds two entries, one with plain colours adds
            // none.
            for (uint16_t i = 0; i < s.nFills; ++i)
                if (s.fills[i].style & SHAPE_FILL::fillBitmapBit)
                    media.push_back(s.fills[i].media);
        };
        // A null page or one without content gives an empty vector, so a test expecting one
        // particular bitmap fails on the comparison instead of crashing.
        if (page && page->GetContent())
            visit(page->GetContent());
        return media;
    }
    // What the bitmap instances of each symbol of `doc` show, the symbols in
    // the trash among them.
    static std::vector<std::pair<const CDocumentPage*, const void*>> BitmapInstances(CSketchDoc& doc)
    {
        std::vector<std::pair<const CDocumentPage*, const void*>> found;
        // Walks the document's chain of symbols rather than the library's item list, because the
        // chain still holds the pages in the trash. The pairs come in chain order and then
        // timeline order, so two results taken at different times can be compared directly.
        for (CDocumentPage* page = doc.GetFirstSymbol(); page; page = page->GetNextPage()) {
            // The page is held while its timeline is read and released afterwards. The tests put
            // the same bracket round the pages and media of a reopened document before looking at
            // what those hold.
            page->AddRef();
            const std::function<void(CPicObj*)> visit = [&](CPicObj* object) {
                for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
                    visit(child);
                if (auto* instance = dynamic_cast<CPicBitmap*>(object))
                    found.emplace_back(page, instance->GetBits());
            };
            if (page->GetContent())
                visit(page->GetContent());
            page->Release();
        }
        return found;
    }
    // A file's time and bytes.
    static std::pair<fs::file_time_type, std::string> SourceFileState(const fs::path& file)
    {
        // Binary mode keeps the bytes untranslated. The time is returned with them so that a
        // rewrite with identical contents is noticed too, which comparing the bytes alone would
        // miss.
        std::ifstream in(file, std::ios::binary);
        return {fs::last_write_time(file), std::string(std::istreambuf_iterator<char>(in), {})};
    }
    // An empty folder of its own under the temporary folder.
    static fs::path ScratchFolder(const std::string& name)
    {
        // The process identifier keeps test processes that run side by side out of each other's
        // folder. Removing the folder first clears what an earlier run with the same identifier
        // left, for instance after a failed assertion returned before the clean-up at the end of a
        // test.
        const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        return folder;
    }
    // An example document of the test's own.
    static HeldDocument Opened(const char* name)
    {
        // The document is returned even when opening fails, as the failure is only recorded. The
        // caller notices when it looks for the items it needs.
        HeldDocument doc = MakeHeldDocument();
        EXPECT_TRUE(DocumentOf(*doc).OnOpenDocument(Example(name).GetString()));
        return doc;
    }
    // The source of an update: `bitmap` with a movie clip "Picture" showing
    // its "Bitmap 1" (answered).
    CMediaBits* PictureSource()
    {
        // Null when the item is missing or is no bitmap, and then no clip is made either, so a
        // caller that asserts on the result has checked both. Call it once per test: a second call
        // would add another clip with the same name.
        auto* used = dynamic_cast<CMediaBits*>(Named(bitmap, "Bitmap 1"));
        if (used)
            SymbolShowing(bitmap, u"Picture", used);
        return used;
    }
    // The objects of a symbol's timeline, however deep.
    static int TimelineObjects(CLibraryItem* item)
    {
        // The content object counts itself, so content without children gives 1, and an object
        // whose one child has one child of its own gives 3. An item that is no page, or a page
        // without content, gives -1, which keeps "nothing there" apart from "empty".
        auto* page = dynamic_cast<CDocumentPage*>(item);
        const std::function<int(CPicObj*)> count = [&count](CPicObj* object) {
            int n = 1;
            for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
                n += count(child);
            return n;
        };
        return page && page->GetContent() ? count(page->GetContent()) : -1;
    }
    // Members are initialised in the order they are declared, so the holders must stay above the
    // references bound to their documents. The holders keep both documents alive for as long as
    // the fixture exists.
    HeldDocument heldMedia = MakeHeldDocument();
    HeldDocument heldBitmap = MakeHeldDocument();
    CSketchDoc& media = *heldMedia;
    CSketchDoc& bitmap = *heldBitmap;
};

// Needs no document, so it runs without the fixture and does not depend on the example files.
TEST(LibraryPanelModelText, InfoTexts)
{
    struct Case {
        int count;
        bool search;
        const char* text;
    };
    // The search flag changes more than the last word. A count of 0 reads "0 items found" in a
    // search but "Empty library" otherwise, while 1 takes the singular in both forms and 7 and 12
    // take the plural.
    const Case cases[] = {
        {0, true, "0 items found"}, {1, true, "1 item found"}, {0, false, "Empty library"},
        {1, false, "1 item"},       {7, false, "7 items"},     {12, true, "12 items found"},
    };
    for (const Case& c : cases) {
        CString text;
        LibraryPanelModel::FormatInfoText(c.count, c.search, text);
        EXPECT_EQ(text.ToUtf8(), c.text) << c.count << " " << c.search;
    }
}

TEST_F(LibraryPanelModelTest, ContextMenuKinds)
{
    CLibraryItem* sound = Named(media, "Chime");
    CLibraryItem* sound2 = Named(media, "Click");
    CLibraryItem* symbol = Named(media, "Car");
    CLibraryItem* symbol2 = Named(media, "Star");
    CLibraryItem* image = Named(bitmap, "Bitmap 1");
    ASSERT_TRUE(sound && sound2 && symbol && symbol2 && image);
    // The folders are made for this test, one for the single selection and a second for the pair.
    CLibraryFolder* folder = LibraryPanelModel::MakeNewFolder(&media, kNoParentID);
    CLibraryFolder* folder2 = LibraryPanelModel::MakeNewFolder(&media, kNoParentID);
    ASSERT_TRUE(folder && folder2);
    struct Case {
        TVectorOfLibraryItems items;
        int kind;
    };
    // A selection may mix items of two documents here, such as the image from one and a sound from
    // the other. That works because the choice is made from the items alone, with no document
    // passed in.
    auto list = [](std::initializer_list<CLibraryItem*> items) {
        TVectorOfLibraryItems out;
        out.insert(out.end(), items.begin(), items.end());
        return out;
    };
    // The kind follows from the mixture, not just from the first item. Two sounds give 1140, a
    // bitmap with a sound gives 1139, and a bitmap with a symbol gives 1138, the same as two
    // folders. An empty selection still has a kind of its own, 1186.
    const Case cases[] = {
        {list({folder}), 1136},        {list({folder, folder2}), 1138}, {list({image}), 1135},
        {list({image, sound}), 1139},  {list({image, symbol}), 1138},   {list({}), 1186},
        {list({symbol, symbol2}), 1141}, {list({sound, sound2}), 1140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(LibraryPanelModel::DetermineContextMenuForLibraryItems(c.items), c.kind);
    }
}

TEST_F(LibraryPanelModelTest, NewFoldersAreNamedAndPlacedInTheirOwnStep)
{
    CLibraryFolder* parent = LibraryPanelModel::MakeNewFolder(&media, kNoParentID);
    ASSERT_TRUE(parent);
    EXPECT_EQ(PanelModelName(parent), "untitled folder 1");
    // Taken after the parent was made, so the parent's own step does not count towards the two
    // expected below.
    const int before = PanelModelSteps(media);
    CLibraryFolder* first = LibraryPanelModel::MakeNewFolder(&media, parent->GetID());
    CLibraryFolder* second = LibraryPanelModel::MakeNewFolder(&media, parent->GetID());
    ASSERT_TRUE(first && second);
    // A name has to be free only within its parent. This folder is called "untitled folder 1"
    // although the parent above it already has that name, and the next one beside it moves on to
    // 2.
    EXPECT_EQ(PanelModelName(first), "untitled folder 1");
    EXPECT_EQ(PanelModelName(second), "untitled folder 2");
    EXPECT_EQ(PanelModelSteps(media), before + 2);
    EXPECT_TRUE(DocumentOf(media).IsModified());
    HistoryOf(media).Undo();
    HistoryOf(media).Undo();
    // Checked with the second name, because the parent itself is called "untitled folder 1" and
    // would still be found by the first.
    EXPECT_FALSE(Named(media, "untitled folder 2"));
    HistoryOf(media).Redo();
    HistoryOf(media).Redo();
    for (const char* name : {"untitled folder 1", "untitled folder 2"}) {
        SCOPED_TRACE(name);
        int found = 0;
        // Counted by name and parent together, as Named would stop at the outer folder with the
        // same name. The folders are looked up again instead of through `first` and `second`, so
        // the check holds whether Redo brings back the same objects or makes new ones. Exactly one
        // of each also rules out a doubled entry.
        for (CLibraryItem* item : LibraryOf(media).GetLibraryController()->GetItems())
            if (PanelModelName(item) == name && item->GetParentID() == parent->GetID())
                ++found;
        EXPECT_EQ(found, 1);
    }
    EXPECT_FALSE(Named(media, "?"));
}

TEST_F(LibraryPanelModelTest, SymbolBehaviourStepsSkipSymbolsOfTheTypeAndFolders)
{
    auto* car = dynamic_cast<CDocumentPage*>(Named(media, "Car"));
    auto* star = dynamic_cast<CDocumentPage*>(Named(media, "Star"));
    auto* sign = dynamic_cast<CDocumentPage*>(Named(media, "Sign"));
    ASSERT_TRUE(car && star && sign);
    // Set directly and before the steps are counted, so star already has the target type when the
    // operation meets it.
    star->SetSymbolType(1);
    CLibraryFolder* folder = LibraryPanelModel::MakeNewFolder(&media, kNoParentID);
    const int before = PanelModelSteps(media);
    TVectorOfLibraryItems items;
    // The casts give the list one element type, since the three pages and the folder have
    // different static types.
    for (CLibraryItem* item : {static_cast<CLibraryItem*>(car), static_cast<CLibraryItem*>(star),
                               static_cast<CLibraryItem*>(sign), static_cast<CLibraryItem*>(folder)})
        items.push_back(item);
    LibraryPanelModel::ChangeItemsToSymbolType(&media, items, 1);
    // Of the four items, star already has type 1 and the folder is no symbol, which leaves car and
    // sign: two changes and two steps. A single step for the whole selection, or an empty one for
    // star, would break this count.
    EXPECT_EQ(PanelModelSteps(media), before + 2);
    for (CDocumentPage* page : {car, star, sign})
        EXPECT_EQ(page->GetSymbolType(), 1);
    ASSERT_TRUE(HistoryOf(media).GetCurrentUndo());
    // The newest step has to be the type change itself, with nothing recorded on top of it; 206 is
    // the edit type it carries.
    EXPECT_EQ(HistoryOf(media).GetCurrentUndo()->GetDescriptor().GetEditType(), 206);
    HistoryOf(media).Undo();
    // One Undo takes back one symbol's change. Items are handled in list order, so the newest step
    // belongs to sign, the last symbol in the list.
    EXPECT_NE(sign->GetSymbolType(), 1);
}

TEST_F(LibraryPanelModelTest, EditingAndExpanding)
{
    CLibraryFolder* folder = LibraryPanelModel::MakeNewFolder(&media, kNoParentID);
    // The answer is true for a folder and also for a null item, but false for a symbol.
    EXPECT_TRUE(LibraryPanelModel::EditLibraryItem(folder));
    EXPECT_FALSE(LibraryPanelModel::EditLibraryItem(Named(media, "Car")));
    EXPECT_TRUE(LibraryPanelModel::EditLibraryItem(nullptr));
    // The state is a signed char, so the comparisons below reduce it to zero or non-zero instead
    // of relying on one particular value for "expanded".
    const signed char was = folder->IsExpanded();
    LibraryPanelModel::SetLibraryItemExpand(&media, folder, !was);
    EXPECT_EQ(folder->IsExpanded() != 0, !was);
    // Opening or closing a folder goes into the history like an edit, under type 197, so the Undo
    // below puts the folder back to its earlier state.
    EXPECT_EQ(HistoryOf(media).GetCurrentUndo()->GetDescriptor().GetEditType(), 197);
    HistoryOf(media).Undo();
    EXPECT_EQ(folder->IsExpanded() != 0, was != 0);
}

TEST_F(LibraryPanelModelTest, ItemListPutsOrphansAtTheTopAndMarksTheDocument)
{
    CLibraryItem* car = Named(media, "Car");
    ASSERT_TRUE(car);
    // Written directly into the item, with an identifier that belongs to no folder in this
    // document. That makes Car an orphan without any of the checks or undo steps of a regular
    // move.
    car->SetParentIDDirect(TLibraryItemID(12345, 678));
    // Cleared after the tampering, so that a set flag below can only come from GetLibraryItemList.
    DocumentOf(media).SetModifiedFlag(false);
    TVectorOfLibraryItems list;
    LibraryPanelModel::GetLibraryItemList(&media, list);
    EXPECT_TRUE(list.Contains(car));
    // The repair is written into the item, not just reflected in the returned list. That is why
    // the document counts as modified and why the second call has nothing left to do.
    EXPECT_EQ(car->GetParentID(), kNoParentID);
    EXPECT_TRUE(DocumentOf(media).IsModified());
    // The document's scenes are pages as well, but the list for the panel must leave them out.
    for (CLibraryItem* item : list)
        EXPECT_FALSE(item->IsScenePage()) << PanelModelName(item);
    // Nothing to repair: the document stays as it was.
    DocumentOf(media).SetModifiedFlag(false);
    LibraryPanelModel::GetLibraryItemList(&media, list);
    EXPECT_FALSE(DocumentOf(media).IsModified());
    // A null document must still empty the caller's list, which holds the result of an earlier
    // call at this point.
    LibraryPanelModel::GetLibraryItemList(nullptr, list);
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace tarvel

#include "Library/panel/LibraryItemTree.h"
#include "ObjectStore/MediaBits.h"
#include "AppFramework/MediaDocument.h"

namespace tarvel {
namespace {

// The bitmap is entered in two places: among the document's media by AddMedia and in the library
// by the controller's Add. The parent is set before the latter, so the item arrives in the library
// already lying in its folder. No pixels are given, since the icon test compares addresses only.
CMediaBits* PanelModelBitmap(CSketchDoc& doc, const char16_t* name, const TLibraryItemID& parent)
{
    auto* item = new CMediaBits;
    item->SetLabel(name);
    item->Create(ModelOf(&doc), false);
    MediaDocument::AddMedia(ModelOf(&doc), item, nullptr);
    item->SetParentIDDirect(parent);
    LibraryOf(doc).GetLibraryController()->Add(item);
    return item;
}

TEST_F(LibraryPanelModelTest, ACustomIconsFolderGivesAComponentItsIcon)
{
    auto* car = dynamic_cast<CDocumentPage*>(Named(media, "Car"));
    ASSERT_TRUE(car);
    // The type and the flag are both set before the index is asserted: together they give Car the
    // index 16 and the icon name "Component". The asserts that follow depend on this state.
    car->SetSymbolType(2);
    car->GetPropertySymbol().m_visibleAsComponent = 1;
    ASSERT_EQ(car->GetBitmapIndexForLibrary(), 16);
    EXPECT_STREQ(kestopro::LibraryItemIcons::GetPngNameForLibraryBitmapIndex(car->GetBitmapIndexForLibrary()),
                 "Component");
    // The starting point: as long as there is no folder of the expected name, there is no custom
    // icon, so the later results come from what this test adds.
    EXPECT_EQ(GetCustomIcon(car), nullptr);

    CLibraryFolder* icons = LibraryPanelModel::MakeNewFolder(&media, kNoParentID);
    // This is the folder name the lookup goes by. It is set after creation because MakeNewFolder
    // chooses a name itself.
    icons->SetLibraryItemName(CString(u"fcustomicons"));
    // A sound of the name is passed over; a bitmap of the name in any case is the icon.
    CLibraryItem* chime = Named(media, "Chime");
    // The sound gets the component's exact name and lies in the right folder, so its being a sound
    // is the one thing left that can rule it out.
    chime->SetParentIDDirect(icons->GetID());
    chime->SetLibraryItemName(CString(u"Car"));
    EXPECT_EQ(GetCustomIcon(car), nullptr);
    CMediaBits* bitmapIcon = PanelModelBitmap(media, u"CAR", icons->GetID());
    EXPECT_EQ(GetCustomIcon(car), bitmapIcon);
    // Only beside the component, and only for a component with a custom icon.
    icons->SetParentIDDirect(LibraryPanelModel::MakeNewFolder(&media, kNoParentID)->GetID());
    // Inside another folder, the icons folder no longer lies beside Car, and the bitmap it still
    // holds stops counting.
    EXPECT_EQ(GetCustomIcon(car), nullptr);
    // Moves the folder back to where it was found before, so that the component has a folder
    // bitmap again when its own bitmap is loaded. The first check after the byte table confirms
    // this.
    icons->SetParentIDDirect(kNoParentID);
    // The definition's own bitmap comes before the folder's.
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00,
        0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x0C, 0x81,
        0x34, 0x18, 0x00, 0x00, 0x49, 0xC8, 0x09, 0xF7, 0xF9, 0xAB, 0xB6, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x49,
        0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    EXPECT_EQ(GetCustomIcon(car), bitmapIcon);
    ASSERT_TRUE(car->GetPropertySymbol().LoadCustomIconFromFile(CString(), kPng, sizeof kPng));
    CMediaBits* own = car->GetPropertySymbol().GetCustomIconBits();
    // The width shows that the bytes were really decoded into this bitmap, and was not merely set
    // aside for it.
    EXPECT_EQ(own->bitmap.width, 2);
    EXPECT_EQ(GetCustomIcon(car), own);
    // An icon number of its own comes before both bitmaps. GetCustomIcon then gives null although
    // the loaded bitmap and the folder's are still there, and the index leads to the icon name
    // "ComboBox".
    car->GetPropertySymbol().m_customIconID = 8;
    EXPECT_EQ(GetCustomIcon(car), nullptr);
    EXPECT_STREQ(kestopro::LibraryItemIcons::GetPngNameForLibraryBitmapIndex(car->GetBitmapIndexForLibrary()),
                 "ComboBox");

    // The custom icon message redraws every tree.
    auto tree = std::make_shared<LibraryItemTree>();
    // The tree needs a size before it can have anything to redraw; the 200 reappears as the width
    // of the invalid area at the end.
    tree->UI_SetSize(200, 100);
    tree->UI_UpdateNow();
    // Asserted, not just expected: the area must be empty at this point, otherwise the full width
    // found after the broadcast would prove nothing about the message.
    ASSERT_EQ(tree->UI_GetInvalidRect().width, 0);
    kestopro::messaging::GetUserPropertiesCustomIconModifiedMessageBroadcaster().BroadcastMessage({car});
    EXPECT_EQ(tree->UI_GetInvalidRect().width, 200);
}

} // namespace
} // namespace tarvel

#include <cstdlib>
#include <fstream>

#include "AppResources/Icons.h"

namespace tarvel {
namespace {

TEST_F(LibraryPanelModelTest, ACustomIconFileMustBeASmallDecodablePng)
{
    auto* car = dynamic_cast<CDocumentPage*>(Named(media, "Car"));
    ASSERT_TRUE(car);
    // Car is made a component as in the test above, so that the path set below is consulted for
    // its icon.
    car->SetSymbolType(2);
    car->GetPropertySymbol().m_visibleAsComponent = 1;
    auto tree = std::make_shared<LibraryItemTree>();
    const fs::path root = std::getenv("KESTO_TEST_ROOT");
    const fs::path png = fs::path(KESTO_SOURCE_RESOURCES_DIR) / "png" / "Image_Sm.png";
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // Writes one of the test's files below the root and gives back its full path, so the table
    // below can create each file in the same place where it states what is expected. Truncating
    // replaces a file left by an earlier run.
    auto write = [&](const char* name, const std::vector<uint8_t>& content) {
        std::ofstream out(root / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        return (root / name).string();
    };
    std::vector<uint8_t> big = bytes;
    // Resizing keeps the beginning and fills up with zero bytes, so the file still starts like the
    // good image and its size alone decides. It is one byte longer than the limit, the smallest
    // size that has to be refused.
    big.resize(FileImageProvider::kMaxFileBytes + 1);
    struct Case {
        std::string path;
        bool shown;
    };
    // The good file comes first on purpose, as the refused ones are then tried on a tree that has
    // already shown an icon for this item. The 40 bytes of the cut file take the sample to be at
    // least that long. The last two paths are a folder and a file that this test never writes.
    const Case cases[] = {
        {write("icon.png", bytes), true},
        {write("cut.png", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40)), false},
        {write("text.png", {'h', 'i'}), false},
        {write("big.png", big), false},
        {root.string(), false},
        {(root / "missing.png").string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        car->GetPropertySymbol().m_customIconPath = CString::FromUtf8(c.path);
        // Tree and item stay the same through all cases and the path alone changes. An icon
        // remembered by item instead of by path would carry the first case's image into the later
        // ones and fail there.
        const LibraryItemTree::RowIcon icon = tree->GetIconForLibraryItem(car, false, false);
        if (c.shown) {
            ASSERT_TRUE(icon.icon);
            // The icon hands on the file's bytes unchanged, which makes it possible to recognise
            // the image without decoding it.
            EXPECT_EQ(icon.icon->bytes, bytes);
        } else {
            // The kind's icon (when the resources are found) or none.
            EXPECT_TRUE(!icon.icon || icon.icon->bytes != bytes);
        }
    }
}

} // namespace
} // namespace tarvel

#include "Alerts/tests/AlertTestSupport.h"
#include "AppFramework/SketchDocModel.h"

namespace tarvel {
namespace {

TEST_F(LibraryPanelModelTest, DuplicatesGoThroughTheDialogForSymbolsAndTheControllerOtherwise)
{
    CLibraryItem* car = Named(media, "Car");
    CLibraryFolder* folder = LibraryPanelModel::MakeNewFolder(&media, kNoParentID);
    ASSERT_TRUE(car && folder);
    CString proposed;
    int asked = 0;
    // Stands in for the dialog: it notes the proposed name and gives null, the answer for a
    // cancelled dialog.
    const LibraryPanelModel::DuplicateSymbolDialog cancel = [&](CSketchDoc*, CDocumentPage*, const CString& name) {
        ++asked;
        proposed = name;
        return nullptr;
    };
    DocumentOf(media).SetModifiedFlag(false);
    // A cancelled dialog leaves no trace: no item comes back and the document stays unmodified,
    // although a name had already been worked out for it.
    EXPECT_EQ(LibraryPanelModel::DuplicateItem(&media, car, cancel), nullptr);
    EXPECT_EQ(proposed.ToUtf8(), "Car copy");
    EXPECT_FALSE(DocumentOf(media).IsModified());
    // An answered dialog gives its page and marks the document.
    auto* page = dynamic_cast<CDocumentPage*>(car);
    EXPECT_EQ(LibraryPanelModel::DuplicateItem(
                  &media, car, [page](CSketchDoc*, CDocumentPage*, const CString&) { return page; }),
              car);
    EXPECT_TRUE(DocumentOf(media).IsModified());
    // No dialog duplicates no symbol; the controller copies symbols only,
    // so the dialog is never asked for anything else.
    DocumentOf(media).SetModifiedFlag(false);
    asked = 0;
    EXPECT_EQ(LibraryPanelModel::DuplicateItem(&media, car, {}), nullptr);
    EXPECT_EQ(LibraryPanelModel::DuplicateItem(&media, folder, cancel), nullptr);
    EXPECT_EQ(LibraryPanelModel::DuplicateItem(&media, Named(media, "Chime"), cancel), nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(DocumentOf(media).IsModified());
    // A null item is accepted and gives null, so a caller does not have to check its selection
    // first.
    EXPECT_EQ(LibraryPanelModel::DuplicateItem(&media, nullptr, cancel), nullptr);
}

// The Update dialog run headless: the driver reads what it shows, may
// press in its rows and its update button, then closes it.
struct UpdateDialogRun {
    // The first entry is what the dialog shows on opening. Drivers add an entry after a press, so
    // back() is the last status that was recorded, not necessarily the last one shown.
    std::vector<std::string> statuses;
    // Read after the driver has finished and in the order of the tree's rows. That need not be the
    // order of the list, so tests with several rows have to allow for it where it matters.
    std::vector<uint32_t> states;
    std::function<void(nubraui::controls::UI_Dialog&, controls::ItemTree&)> drive;
    // Counts the times the dialog came up. It is never reset and Run expects it to be 1, so one
    // object serves for one Run.
    int runs = 0;

    static std::string Status(nubraui::controls::UI_Dialog& window)
    {
        // The placeholder separates a dialog without a status line from one whose status is empty.
        auto* text = dynamic_cast<nubraui::controls::UI_StaticText*>(FindViewByID(window, "UI_STATUS_TEXT"));
        return text ? CString(text->GetText()).ToUtf8() : std::string("(none)");
    }
    static void PressUpdate(nubraui::controls::UI_Dialog& window)
    {
        dynamic_cast<nubraui::controls::UI_InteractiveControlView*>(FindViewByID(window, "UI_UPDATE_BUTTON"))
            ->UI_UserChangedValue(1);
    }
    // The dialog over `list` with Update pressed once: the status it shows then.
    static std::string PressUpdateOnce(CSketchDoc* doc, std::vector<CUpdateListObj>& list)
    {
        // The empty text is returned if the dialog never came up, which no expected status
        // matches. The caller's entries are changed by the update: for a symbol, the entry's item
        // is afterwards the page that took its place, and the tests continue with that one.
        UpdateDialogRun run;
        run.drive = [&run](nubraui::controls::UI_Dialog& window, controls::ItemTree&) {
            PressUpdate(window);
            run.statuses.push_back(Status(window));
        };
        run.Run(doc, list);
        return run.statuses.empty() ? std::string() : run.statuses.back();
    }
    void Run(CSketchDoc* doc, std::vector<CUpdateListObj>& list)
    {
        // The dialog takes its resources through the running App, so one has to exist, with a
        // resource manager set, before the dialog is built. It lives until the end of this
        // function and thus longer than the dialog.
        kestopro::App app;
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        // Setting a driver gives back the one before it, which is put back as soon as the dialog
        // returns. This matters because the new one refers to this object and must not be called
        // once it is gone.
        auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([this](nubraui::controls::UI_Dialog& window) {
            ++runs;
            statuses.push_back(Status(window));
            auto* tree = dynamic_cast<controls::ItemTree*>(FindViewByID(window, "UI_ITEM_TREE"));
            ASSERT_TRUE(tree);
            if (drive)
                drive(window, *tree);
            // The states are collected after `drive`, so they show the result of its presses and
            // clicks. Without a driver function they are the states the dialog opened with.
            for (const auto& row : tree->GetTopLevelRows())
                states.push_back(dynamic_cast<model::MediaConstItem*>(tree->GetItemTreeNode(row.get()))->state);
            window.RequestDefault();
        });
        CString status(u"ignored");
        // The dialog walks the caller's list of entries, here the vector's.
        CUpdateList entries;
        // Addresses are passed, not copies, so what the dialog writes into an entry reaches the
        // caller's vector. The vector must not grow or shrink while the dialog runs, as that would
        // move the entries away from under the list.
        for (CUpdateListObj& entry : list)
            entries.AddTail(&entry);
        dialogs::DoUpdateMediaIlskDialog(doc, &entries, status);
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
        EXPECT_EQ(status, CString(u"ignored")) << "the caller's text is only copied";
        EXPECT_EQ(runs, 1);
    }
};

TEST_F(LibraryPanelModelTest, UpdateRunsOverUpdatableItemsOrSaysAllAreUpToDate)
{
    alerttest::BoxDriver boxes;
    CLibraryItem* car = Named(media, "Car");
    CLibraryItem* chime = Named(media, "Chime");
    CLibraryItem* hum = Named(media, "Hum");
    ASSERT_TRUE(car && chime && hum);
    TVectorOfLibraryItems symbols;
    symbols.push_back(car);
    // A symbol without a linked source has nothing to update from, so a selection of Car alone
    // brings up the message box and no dialog.
    LibraryPanelModel::UpdateItems(&media, symbols);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, u"All selected items are up to date.");
    // Created for the second half, since the update dialog needs the resources.
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    std::vector<std::string> shown;
    size_t rows = 0;
    // A driver of its own, because UpdateItems builds the list and opens the dialog itself, while
    // UpdateDialogRun opens the dialog directly.
    auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
        shown.push_back(UpdateDialogRun::Status(window));
        if (auto* tree = dynamic_cast<controls::ItemTree*>(FindViewByID(window, "UI_ITEM_TREE")))
            rows = tree->GetTopLevelRows().size();
        window.RequestDefault();
    });
    TVectorOfLibraryItems mixed;
    for (CLibraryItem* item : {car, chime, hum})
        mixed.push_back(item);
    LibraryPanelModel::UpdateItems(&media, mixed);
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
    // Three items go in and two remain, the sounds; Car is dropped before the dialog opens.
    // Comparing the whole vector also shows that the dialog came up exactly once.
    EXPECT_EQ(shown, std::vector<std::string>{"2 of 2 items need to be updated."});
    EXPECT_EQ(rows, 2u);
}

// The items the library hears of as changed in content (not renamed).
struct ContentChanges : orrin::messaging::Listener<LibraryItemChangedMessage const&> {
    explicit ContentChanges(CSketchDoc& doc) { ListenTo(LibraryOf(doc).GetLibraryController()->m_itemChangedBroadcaster); }
    void ListenToMessage(LibraryItemChangedMessage const& m) override
    {
        // Takes the changes of content alone, so a message that also reports a rename or a
        // redefinition does not count.
        if (m.contentChanged && !m.renamedOrRedefined)
            items.push_back(m.item);
    }
    // Repeats are kept, so the tests can tell an item reported once from one reported twice.
    std::vector<const CLibraryItem*> items;
};

TEST_F(LibraryPanelModelTest, TheUpdateDialogCountsWhatItReadsAgainAndWhatFailed)
{
    using model::MediaConstItem;
    {
        SCOPED_TRACE("an empty list");
        std::vector<CUpdateListObj> none;
        UpdateDialogRun run;
        // Starts as true, so the check below fails if the driver never gets to ask the header.
        bool sortShown = true;
        run.drive = [&](nubraui::controls::UI_Dialog& window, controls::ItemTree& tree) {
            // The titles show no sort direction.
            ASSERT_NE(tree.GetHeaderRow(), nullptr);
            sortShown = tree.GetHeaderRow()->IsSortIndicatorShown();
            UpdateDialogRun::PressUpdate(window);
            run.statuses.push_back(UpdateDialogRun::Status(window));
        };
        run.Run(&media, none);
        EXPECT_FALSE(sortShown);
        // The first text is the one on opening, the second the one after the press. Even with
        // nothing to do, the press changes the wording from what is needed to what was done. The
        // two blanks before "items" are part of the text the dialog shows.
        EXPECT_EQ(run.statuses,
                  (std::vector<std::string>{"0 of 0 items need to be updated.", "0 of 0  items updated."}));
    }
    {
        SCOPED_TRACE("a bitmap whose file is there, a sound whose file is not, a video");
        auto* picture = dynamic_cast<CMediaBits*>(Named(bitmap, "Bitmap 1"));
        ASSERT_TRUE(picture);
        // Points the bitmap at an image of another size, so that the new width proves the file was
        // read.
        picture->SetSourcePath(CString::FromUtf8((fs::path(KESTO_SOURCE_RESOURCES_DIR) / "png" / "Alert_Sm.png").string()));
        const int before = picture->bitmap.width;
        std::vector<CUpdateListObj> list;
        list.emplace_back(picture, true);
        UpdateDialogRun run;
        std::vector<uint32_t> clicked;
        run.drive = [&](nubraui::controls::UI_Dialog& window, controls::ItemTree& tree) {
            UpdateDialogRun::PressUpdate(window);
            run.statuses.push_back(UpdateDialogRun::Status(window));
            // The updated row, clicked: unchecked, then checked again.
            for (int i = 0; i < 2; ++i)
                for (const auto& row : tree.GetTopLevelRows()) {
                    // The click lands four units inside the first column's cell, where the row's
                    // check mark reacts. The rectangle is asked for again on each round instead of
                    // being kept.
                    const nubraui::controls::RectF cell = row->GetCellRect(0);
                    const nubraui::ui::MouseEvent press(nubraui::ui::MouseEvent::kPress, 1, 1,
                                                        {cell.x + 4, cell.y + 4}, 0);
                    tree.UI_DoMouseEvent(&tree, press);
                    clicked.push_back(dynamic_cast<MediaConstItem*>(tree.GetItemTreeNode(row.get()))->state);
                }
            // The two clicks took the row from updated to unchecked and then to checked, so this
            // press updates it a second time. No status is recorded here, which means that back()
            // below is still the text after the first press, while the row states are those after
            // the second.
            UpdateDialogRun::PressUpdate(window);
        };
        run.Run(&bitmap, list);
        EXPECT_EQ(run.statuses.back(), "1 of 1  items updated.");
        EXPECT_EQ(clicked, (std::vector<uint32_t>{MediaConstItem::kNotToUpdate, MediaConstItem::kToUpdate}));
        EXPECT_EQ(run.states, std::vector<uint32_t>{MediaConstItem::kUpdated}) << "and updated again";
        EXPECT_NE(picture->bitmap.width, before) << "the pixels are the file's";
        EXPECT_TRUE(picture->contentModified);
        EXPECT_TRUE(DocumentOf(bitmap).IsModified());
    }
    {
        auto* chime = Named(media, "Chime");
        auto* waves = Named(media, "Waves");
        ASSERT_TRUE(chime && waves);
        std::vector<CUpdateListObj> list;
        list.emplace_back(chime, true);
        // The video is ticked like the sound but is left out of the count. With the sound's file
        // missing, that gives "0 of 1" instead of "0 of 2".
        list.emplace_back(waves, true);
        UpdateDialogRun run;
        std::vector<uint32_t> clicked;
        run.drive = [&](nubraui::controls::UI_Dialog& window, controls::ItemTree& tree) {
            UpdateDialogRun::PressUpdate(window);
            run.statuses.push_back(UpdateDialogRun::Status(window));
            // A failed row cannot be checked again; an unfailed one toggles.
            for (const auto& row : tree.GetTopLevelRows()) {
                auto* item = dynamic_cast<MediaConstItem*>(tree.GetItemTreeNode(row.get()));
                const nubraui::controls::RectF cell = row->GetCellRect(0);
                const nubraui::ui::MouseEvent press(nubraui::ui::MouseEvent::kPress, 1, 1,
                                                    {cell.x + 4, cell.y + 4}, 0);
                tree.UI_DoMouseEvent(&tree, press);
                clicked.push_back(item->state);
            }
        };
        // Must exist before the dialog runs, as it hears only what is sent while it listens.
        ContentChanges changes(media);
        run.Run(&media, list);
        EXPECT_EQ(run.statuses.back(), "0 of 1  items updated.") << "the video is not counted";
        // Each media row is told to the library, the failed sound and the
        // video neither read nor counted too.
        EXPECT_EQ(std::count(changes.items.begin(), changes.items.end(), chime), 1);
        EXPECT_EQ(std::count(changes.items.begin(), changes.items.end(), waves), 1);
        // Sorted because the order of the rows is not what is being tested. The expected pair is
        // written in ascending order of the state values to match.
        std::vector<uint32_t> sorted = clicked;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<uint32_t>{MediaConstItem::kNotToUpdate, MediaConstItem::kFailed}))
            << "the failed sound stays failed, the video's row is unchecked";
    }
    {
        SCOPED_TRACE("the path column: 420 wide, or as wide as the longest path");
        auto* picture = dynamic_cast<CMediaBits*>(Named(bitmap, "Bitmap 1"));
        ASSERT_TRUE(picture);
        struct Case {
            std::string path;
            bool wider;
        };
        // The first path fits into the column's basic width of 420. The second has 305 characters,
        // a slash, 300 letters and an ending of four, and has to widen the column. Neither file is
        // needed: the rows are unticked and Update is not pressed.
        for (const Case& c : {Case{"a.png", false}, Case{"/" + std::string(300, 'x') + ".png", true}}) {
            picture->SetSourcePath(CString::FromUtf8(c.path));
            std::vector<CUpdateListObj> list;
            list.emplace_back(picture, false);
            UpdateDialogRun run;
            // Zero is neither 420 nor more than that, so a driver that never ran fails both cases.
            float width = 0;
            run.drive = [&](nubraui::controls::UI_Dialog&, controls::ItemTree& tree) { width = tree.GetColumnWidth(1); };
            run.Run(&bitmap, list);
            if (c.wider)
                EXPECT_GT(width, 420.f);
            else
                EXPECT_EQ(width, 420.f);
        }
    }
}

// The times a file is opened while a watch on it lives (closes are watched
// too: alike events that follow each other unread are told once).
struct OpenCount {
    // Without IN_NONBLOCK, the read that finds the queue empty would wait for the next event and
    // Take would never return.
    explicit OpenCount(const fs::path& file) : fd(inotify_init1(IN_NONBLOCK))
    {
        // The watch begins here, so create the object after the file has been saved. The opens of
        // that save would otherwise be counted with those of the update.
        if (fd >= 0)
            inotify_add_watch(fd, file.c_str(), IN_OPEN | IN_CLOSE);
    }
    ~OpenCount()
    {
        // Closing the descriptor also ends its watch.
        if (fd >= 0)
            close(fd);
    }
    // A copy would close the same descriptor a second time, so copying is ruled out.
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;
    // Empties the queue, so each call covers the time since the one before and a test can measure
    // one update after another. When nothing is waiting, or the descriptor is invalid, the read
    // fails at once and the result is 0.
    int Take()
    {
        int opens = 0;
        // Aligned because the bytes are read as inotify_event structures in place.
        alignas(inotify_event) char buffer[4096];
        // Events vary in length: a fixed header followed by `len` bytes of name. The step to the
        // next event has to add both, otherwise the loop would land in the middle of a name.
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                opens += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
        return opens;
    }
    int fd;
};

// Symbols made from one symbol of a source document: Update opens that
// document once for all of them and brings each up to date, even the
// second of two that share the source's identifier; symbols of two source
// documents open them in turn; a symbol listed twice is updated once.
TEST_F(LibraryPanelModelTest, TheUpdateDialogOpensASourceDocumentOnceForItsSymbols)
{
    using model::MediaConstItem;
    const fs::path folder = fs::temp_directory_path() / ("library-update-symbols-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path sourceFile = folder / "source.ksa";
    auto* car = dynamic_cast<CDocumentPage*>(Named(media, "Car"));
    ASSERT_TRUE(car);
    // The whole Media document is saved as the source, so Car lies in the file under the
    // identifier that the links below take from the open document.
    ASSERT_TRUE(DocumentOf(media).OnSaveDocument(CString::FromUtf8(sourceFile.string()).GetString()));
    // Made from Car of the source: empty symbols now.
    const auto linked = [&](const char16_t* name, const char16_t* from, const fs::path& file) {
        return LinkedSymbol(name, from, file);
    };
    CDocumentPage* first = linked(u"First", u"Car", sourceFile);
    CDocumentPage* second = linked(u"Second", u"Car", sourceFile);
    CLibraryItem* picture = Named(bitmap, "Bitmap 1");
    ASSERT_TRUE(picture);
    // Drops the undo steps made while setting up, so the history begins with the updates.
    bitmap.FreeTransactions(0);
    const auto layers = [](CLibraryItem* item) { return TimelineObjects(item); };
    const int carLayers = layers(car);
    // Equal counts at the start would make the later checks pass without any update, so the
    // difference is asserted first.
    ASSERT_NE(layers(first), carLayers) << "the fixture's symbols differ from the source's";

    // Created after the save above, so the count starts with the first update.
    OpenCount opens(sourceFile);
    const auto press = [](UpdateDialogRun& run) {
        run.drive = [&run](nubraui::controls::UI_Dialog& window, controls::ItemTree&) {
            UpdateDialogRun::PressUpdate(window);
            run.statuses.push_back(UpdateDialogRun::Status(window));
        };
    };
    // The dialog over `list`, Update pressed: the last status, and the
    // rows' states in `states`.
    const auto update = [&](std::vector<CUpdateListObj>& list, std::vector<uint32_t>* states = nullptr) {
        // Takes the entries by reference, as the updated pages are read from them afterwards.
        UpdateDialogRun run;
        press(run);
        run.Run(&bitmap, list);
        if (states)
            *states = run.states;
        return run.statuses.back();
    };
    int opensForOne = 0;
    {
        SCOPED_TRACE("one symbol");
        std::vector<CUpdateListObj> list{{first, true}};
        EXPECT_EQ(update(list), "1 of 1  items updated.");
        // Bringing in one symbol may open the file more than once. The number found here becomes
        // the unit for the blocks below, so they test how often the document is opened without
        // fixing how many opens one reading takes.
        opensForOne = opens.Take();
        EXPECT_GT(opensForOne, 0) << "the source document was read";
        // The update puts a new page in the symbol's place and names it in the entry. From here on
        // the old pointer means the replaced page, so it has to be exchanged before the next block
        // uses it.
        first = dynamic_cast<CDocumentPage*>(list[0].item);
        ASSERT_TRUE(first);
        EXPECT_EQ(layers(first), carLayers) << "the symbol holds the source's content";
    }
    {
        SCOPED_TRACE("two symbols of one source and a bitmap after them");
        // The bitmap is listed but not ticked. It is missing from the count of two, keeps its
        // unticked state and shows that entries after the symbols are left alone.
        std::vector<CUpdateListObj> list{{first, true}, {second, true}, {picture, false}};
        std::vector<uint32_t> states;
        EXPECT_EQ(update(list, &states), "2 of 2  items updated.");
        EXPECT_EQ(states, (std::vector<uint32_t>{MediaConstItem::kUpdated, MediaConstItem::kUpdated,
                                                 MediaConstItem::kNotToUpdate}));
        EXPECT_EQ(opens.Take(), opensForOne) << "the source document is opened once for both";
        EXPECT_EQ(layers(list[1].item), carLayers);
        EXPECT_EQ(PanelModelName(list[1].item), "Second") << "each keeps its name";
        EXPECT_NE(list[1].item->GetParentID(), kTrashFolderID) << "the entry names the symbol now in the library";
        EXPECT_EQ(list[2].item, picture) << "the entry after the two keeps its item";
        first = dynamic_cast<CDocumentPage*>(list[0].item);
        second = dynamic_cast<CDocumentPage*>(list[1].item);
    }
    {
        SCOPED_TRACE("symbols of two source documents, in turn");
        const fs::path otherFile = folder / "other.ksa";
        ASSERT_TRUE(DocumentOf(media).OnSaveDocument(CString::FromUtf8(otherFile.string()).GetString()));
        CDocumentPage* third = linked(u"Third", u"Car", otherFile);
        // The second file gets its own watch, again after it has been saved.
        OpenCount otherOpens(otherFile);
        // The order is what matters here: source, other, source. One document is kept open for
        // neighbouring symbols only, so the first file is read twice and the second once, which
        // gives twice the unit and one unit.
        std::vector<CUpdateListObj> list{{first, true}, {third, true}, {second, true}};
        EXPECT_EQ(update(list), "3 of 3  items updated.");
        EXPECT_EQ(opens.Take(), 2 * opensForOne) << "the first document again after the other";
        EXPECT_EQ(otherOpens.Take(), opensForOne);
        EXPECT_EQ(layers(list[1].item), carLayers);
        EXPECT_EQ(PanelModelName(list[1].item), "Third");
        first = dynamic_cast<CDocumentPage*>(list[0].item);
        second = dynamic_cast<CDocumentPage*>(list[2].item);
    }
    {
        SCOPED_TRACE("one symbol listed twice");
        // What a run adds to the library: a replaced page and what it used
        // stay in the trash; the second listing adds none.
        struct Run {
            int listed;
            const char* status;
        };
        // Goes through the chain of symbols, which includes those in the trash; the library's list
        // would not show the replaced pages.
        const auto pages = [&] {
            int n = 0;
            for (CDocumentPage* page = bitmap.GetFirstSymbol(); page; page = page->GetNextPage())
                ++n;
            return n;
        };
        std::vector<int> added;
        for (const Run& c : {Run{1, "1 of 1  items updated."}, Run{2, "2 of 2  items updated."}}) {
            SCOPED_TRACE(c.listed);
            const int pagesBefore = pages();
            // Copies of one entry that all name the same symbol. The update has to bring all of
            // them to the new page, even though it makes that page once.
            std::vector<CUpdateListObj> list(c.listed, CUpdateListObj(second, true));
            std::vector<uint32_t> states;
            // The status counts entries, so a symbol listed twice reads "2 of 2", even though the
            // work is done once.
            EXPECT_EQ(update(list, &states), c.status);
            EXPECT_EQ(states, std::vector<uint32_t>(c.listed, MediaConstItem::kUpdated));
            second = dynamic_cast<CDocumentPage*>(list[0].item);
            ASSERT_TRUE(second);
            EXPECT_NE(second->GetParentID(), kTrashFolderID);
            EXPECT_EQ(layers(second), carLayers);
            for (const CUpdateListObj& entry : list)
                EXPECT_EQ(entry.item, second) << "every entry names the one page the update made";
            added.push_back(pages() - pagesBefore);
        }
        ASSERT_EQ(added.size(), 2u);
        EXPECT_GT(added[0], 0);
        // The two runs are compared with each other instead of with a number, since how many pages
        // one update leaves behind is not the point. A second replacement for the second entry
        // would make this count larger.
        EXPECT_EQ(added[1], added[0]) << "listed twice, the symbol is brought up to date once";
    }
    {
        SCOPED_TRACE("one symbol updated again and again");
        // What each update leaves in the history does not grow with the
        // updates before it.
        const auto undoSteps = [&] {
            int n = 0;
            for (CUndoTransaction* t = bitmap.GetCurrentUndo(); t; t = t->m_older)
                ++n;
            return n;
        };
        std::vector<int> steps;
        for (int run = 0; run < 4; ++run) {
            const int before = undoSteps();
            std::vector<CUpdateListObj> list{{second, true}};
            EXPECT_EQ(update(list), "1 of 1  items updated.");
            second = dynamic_cast<CDocumentPage*>(list[0].item);
            ASSERT_TRUE(second);
            EXPECT_EQ(layers(second), carLayers);
            steps.push_back(undoSteps() - before);
        }
        // Compares each run with the first one, so the steps per update may be any number as long
        // as it does not grow.
        EXPECT_EQ(steps, std::vector<int>(steps.size(), steps.front()));
    }
    fs::remove_all(folder);
}

// Undo takes a symbol update back whole: the symbol it replaced comes out of
// the trash under its name and identifier, its instance on the stage uses it
// again, and a save keeps it; Redo brings the update back.
TEST_F(LibraryPanelModelTest, UndoingASymbolUpdateGivesTheLibraryBackAndRedoUpdatesAgain)
{
    const fs::path folder = fs::temp_directory_path() / ("library-update-undo-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path sourceFile = folder / "source.ksa";
    ASSERT_TRUE(DocumentOf(media).OnSaveDocument(CString::FromUtf8(sourceFile.string()).GetString()));
    const int carLayers = TimelineObjects(Named(media, "Car"));
    CDocumentPage* first = LinkedSymbol(u"First", u"Car", sourceFile);
    CPicSymbol* placed = first->MakeInstance();
    ASSERT_TRUE(placed);
    // Puts an instance of the linked symbol on the first scene. It is followed through the whole
    // test, because an update has to move it to the new page and Undo has to move it back.
    bitmap.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(placed, CPicObj::kLast);
    const int firstLayers = TimelineObjects(first);
    ASSERT_NE(firstLayers, carLayers);
    // The symbols of the library (not those in the trash): name, identifier,
    // folder and how much their timelines hold.
    const auto library = [](CSketchDoc& doc) {
        // Describes each symbol in one line with its name, identifier, folder and object count, so
        // that one comparison covers all four. Sorting makes it independent of the chain's order,
        // which may change when symbols go to the trash and come back.
        std::vector<std::string> symbols;
        for (CDocumentPage* page = doc.GetFirstSymbol(); page; page = page->GetNextPage())
            if (page->GetParentID() != kTrashFolderID) {
                const TLibraryItemID id = page->GetID();
                const TLibraryItemID parent = page->GetParentID();
                symbols.push_back(PanelModelName(page) + " " + std::to_string(id.GetTimePart()) + "." +
                                  std::to_string(id.GetCounterPart()) + " in " +
                                  std::to_string(parent.GetTimePart()) + "." +
                                  std::to_string(parent.GetCounterPart()) + ", " +
                                  std::to_string(TimelineObjects(page)) + " objects");
            }
        std::sort(symbols.begin(), symbols.end());
        return symbols;
    };
    const auto update = [&](CDocumentPage* symbol) {
        std::vector<CUpdateListObj> list{{symbol, true}};
        EXPECT_EQ(UpdateDialogRun::PressUpdateOnce(&bitmap, list), "1 of 1  items updated.");
        // Gives back the page that took the symbol's place, so that a second update can be applied
        // to the result of the first.
        return dynamic_cast<CDocumentPage*>(list[0].item);
    };
    // Every step undone (redone); a step that does not go stops the walk.
    const auto walk = [&](bool undo) {
        CSketchDocHistory& history = HistoryOf(bitmap);
        const auto next = [&] { return undo ? history.GetCurrentUndo() : history.GetCurrentRedo(); };
        for (CUndoTransaction* step = next(); step; step = next()) {
            undo ? history.Undo() : history.Redo();
            // If the same step is still next after an Undo or Redo, the history did not move and
            // the loop would never end. It is reported as a failure and the walk stops.
            if (next() == step) {
                ADD_FAILURE() << "a step stays where it was";
                return;
            }
        }
    };
    const auto undoAll = [&] { walk(true); };
    const auto redoAll = [&] { walk(false); };
    struct Case {
        bool sourceID;  // the symbol answers to the source's identifier (imported from it)
        int updates;
    };
    // All cases use the same documents and the same symbol, so the state after one is the start of
    // the next; each ends undone for that reason. The two with the source's identifier come last,
    // as the identifier is not set back.
    for (const Case& c : {Case{false, 1}, Case{false, 2}, Case{true, 1}, Case{true, 2}}) {
        const int updates = c.updates;
        SCOPED_TRACE(std::to_string(updates) + " updates" + (c.sourceID ? ", the source's identifier" : ""));
        if (c.sourceID)
            first->SetID(Named(media, "Car")->GetID());
        // Taken after the identifier may have changed, so it describes the state that Undo has to
        // reach in this very case.
        const std::vector<std::string> before = library(bitmap);
        // Starts the case with an empty history, so that the step count below is the number of
        // updates.
        bitmap.FreeTransactions(0);
        CDocumentPage* made = first;
        // Each update works on the page the last one made. With two updates the symbol goes from
        // the first page to a second and on to a third, and Undo has to lead back through the
        // middle one.
        for (int i = 0; i < updates; ++i)
            made = update(made);
        ASSERT_TRUE(made && made != first);
        // The instance on the stage must already use the newest page, otherwise its return after
        // Undo would show nothing.
        ASSERT_EQ(placed->GetLibraryPage(), made);
        const std::vector<std::string> updated = library(bitmap);
        ASSERT_NE(updated, before);
        EXPECT_EQ(PanelModelSteps(bitmap), updates) << "an update is one step";
        // One Undo per update, then the whole history; each redone.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            if (pass == 0)
                for (int i = 0; i < updates; ++i)
                    HistoryOf(bitmap).Undo();
            else
                undoAll();
            EXPECT_EQ(library(bitmap), before);
            EXPECT_NE(first->GetParentID(), kTrashFolderID) << "the replaced symbol is back in the library";
            // The undone page goes to the trash and is not destroyed. The pointer therefore stays
            // valid for these checks, and Redo can bring back the same page.
            EXPECT_EQ(made->GetParentID(), kTrashFolderID);
            EXPECT_EQ(placed->GetLibraryPage(), first);
            redoAll();
            EXPECT_EQ(library(bitmap), updated);
            EXPECT_EQ(first->GetParentID(), kTrashFolderID);
            EXPECT_EQ(placed->GetLibraryPage(), made);
        }
        // Leaves the document in its undone state, both for the saves below and for the next case.
        undoAll();
        // Saved after the Undo, in both forms, the symbol is there.
        for (const char* name : {"undone.ksa", "undone/undone.xks"}) {
            SCOPED_TRACE(name);
            // The folder names the case, "1" or "2" with an "s" for the source's identifier, so no
            // case opens a file saved by another.
            const fs::path saved = folder / (std::to_string(updates) + (c.sourceID ? "s" : "")) / name;
            fs::create_directories(saved.parent_path());
            ASSERT_TRUE(DocumentOf(bitmap).OnSaveDocument(CString::FromUtf8(saved.string()).GetString()));
            HeldDocument held = MakeHeldDocument();
            ASSERT_TRUE(DocumentOf(*held).OnOpenDocument(CString::FromUtf8(saved.string()).GetString()));
            // Identifiers and folders are part of the comparison, so the reopened library has to
            // match in these as well as in its names.
            EXPECT_EQ(library(*held), before);
            CLibraryItem* reopened = Named(*held, "First");
            ASSERT_TRUE(reopened);
            EXPECT_EQ(TimelineObjects(reopened), firstLayers);
        }
    }
    fs::remove_all(folder);
}

// A symbol whose source uses a bitmap or a frame sound that changed since
// the last update: each update takes the item in again and moves its uses
// onto it, one step whatever the updates before it left in the trash; Undo
// gives the symbol and the item it used back.
TEST_F(LibraryPanelModelTest, ABitmapOrSoundTheSourceSymbolUsesComesAlongInOneStepPerUpdate)
{
    const fs::path folder = fs::temp_directory_path() / ("library-update-media-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    struct Case {
        const char* name;
        bool sound;
    };
    // The documents swap their parts between the cases: Media is the source for the sound and the
    // target for the bitmap. Both are opened anew in each case.
    for (const Case& c : {Case{"bitmap", false}, Case{"sound", true}}) {
        SCOPED_TRACE(c.name);
        // The sound: Media's Play, whose frame 2 plays Click, updates a symbol
        // of Bitmap; the bitmap: a symbol of Bitmap holding Bitmap 1 updates
        // a symbol of Media.
        HeldDocument heldSource = MakeHeldDocument();
        HeldDocument heldTarget = MakeHeldDocument();
        CSketchDoc& source = *heldSource;
        CSketchDoc& target = *heldTarget;
        ASSERT_TRUE(DocumentOf(source).OnOpenDocument(Example(c.sound ? "Media" : "Bitmap").GetString()));
        ASSERT_TRUE(DocumentOf(target).OnOpenDocument(Example(c.sound ? "Bitmap" : "Media").GetString()));
        const char16_t* from = c.sound ? u"Play" : u"Picture";
        CMediaElem* used = dynamic_cast<CMediaElem*>(Named(source, c.sound ? "Click" : "Bitmap 1"));
        ASSERT_TRUE(used);
        // The sound's symbol is already in its document; the one showing the bitmap has to be made
        // first, and before the link, which looks it up by name.
        if (!c.sound)
            SymbolShowing(source, from, used);
        const fs::path sourceFile = folder / (std::string(c.name) + ".ksa");
        CDocumentPage* symbol = LinkedSymbol(target, source, u"Linked", from, sourceFile);
        // The uses of the item named as `used` in the target's library (not
        // in the trash), on pages not in the trash.
        const auto uses = [&] {
            CLibraryItem* item = Named(target, c.sound ? "Click" : "Bitmap 1");
            // A result of -1 means that the library has no such item, while 0 would be an item
            // that nothing uses. The checks after the Undo depend on this difference.
            return item ? item->GetUsageForLibrary() : -1;
        };
        std::vector<int> steps;
        for (int run = 0; run < 4; ++run) {
            SCOPED_TRACE(run);
            // The source item changed since the last update.
            used->SetModDateForLibrary(CTime(used->GetModDateForLibrary().GetTime() + 60));
            ASSERT_TRUE(DocumentOf(source).OnSaveDocument(CString::FromUtf8(sourceFile.string()).GetString()));
            // Read after the save, so a difference found after the update must come from the
            // update.
            const auto saved = SourceFileState(sourceFile);
            // Leaves only this round's steps in the history, so the count taken below is that of a
            // single update.
            target.FreeTransactions(0);
            std::vector<CUpdateListObj> list{{symbol, true}};
            EXPECT_EQ(UpdateDialogRun::PressUpdateOnce(&target, list), "1 of 1  items updated.");
            EXPECT_TRUE(SourceFileState(sourceFile) == saved) << "the update leaves its source file as it was";
            auto* made = dynamic_cast<CDocumentPage*>(list[0].item);
            ASSERT_TRUE(made && made != symbol);
            steps.push_back(PanelModelSteps(target));
            EXPECT_EQ(uses(), 1) << "the symbol's one use of the item";
            // Undone: the symbol before the update is back, with what it used.
            HistoryOf(target).Undo();
            EXPECT_NE(symbol->GetParentID(), kTrashFolderID);
            EXPECT_EQ(made->GetParentID(), kTrashFolderID);
            // The item the first update took in goes with it.
            if (run == 0)
                EXPECT_EQ(uses(), -1) << "the item is no longer in the library";
            else
                EXPECT_EQ(uses(), 1);
            HistoryOf(target).Redo();
            EXPECT_EQ(symbol->GetParentID(), kTrashFolderID);
            EXPECT_NE(made->GetParentID(), kTrashFolderID);
            EXPECT_EQ(uses(), 1);
            // The next round updates the page made in this one; by then copies of the earlier
            // rounds lie in the trash, the situation in which the step count must stay at 1.
            symbol = made;
        }
        EXPECT_EQ(steps, std::vector<int>(steps.size(), 1));
    }
    fs::remove_all(folder);
}

// A shape filled with a bitmap an update takes in again: the update moves
// the fill onto the newer copy, and its Undo moves it back onto the bitmap
// the library keeps; the document saved after the Undo opens with the fill
// on that bitmap. The fill lies in a drawing object or in the frame's own
// drawing.
TEST_F(LibraryPanelModelTest, UndoingAnUpdateGivesBitmapFillsTheirBitmapBack)
{
    for (const bool rawDrawing : {false, true}) {
        SCOPED_TRACE(rawDrawing ? "the frame's drawing" : "a drawing object");
        const fs::path folder = fs::temp_directory_path() / ("library-update-fill-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        HeldDocument heldSource = Opened("Bitmap");
        HeldDocument heldTarget = Opened("Media");
        CSketchDoc& source = *heldSource;
        CSketchDoc& target = *heldTarget;
        auto* used = dynamic_cast<CMediaBits*>(Named(source, "Bitmap 1"));
        ASSERT_TRUE(used);
        SymbolShowing(source, u"Picture", used);
        // The media of the bitmap fills on the main timeline of `doc`.
        const auto fills = [](CSketchDoc& doc) { return BitmapFills(doc.GetFirstPage()); };
        const fs::path sourceFile = folder / "bitmap.ksa";
        CDocumentPage* symbol = LinkedSymbol(target, source, u"Linked", u"Picture", sourceFile);
        // Captures `symbol` by reference, so the second call updates the page that the first call
        // gave. The checks inside are EXPECTs because the lambda returns a value; the caller
        // asserts on it.
        const auto update = [&] {
            // The source bitmap changed since the last update.
            used->SetModDateForLibrary(CTime(used->GetModDateForLibrary().GetTime() + 60));
            EXPECT_TRUE(DocumentOf(source).OnSaveDocument(CString::FromUtf8(sourceFile.string()).GetString()));
            std::vector<CUpdateListObj> list{{symbol, true}};
            EXPECT_EQ(UpdateDialogRun::PressUpdateOnce(&target, list), "1 of 1  items updated.");
            auto* made = dynamic_cast<CDocumentPage*>(list[0].item);
            EXPECT_TRUE(made && made != symbol);
            return made;
        };
        // This update is there to bring the bitmap into the target. The box drawn next can then
        // use the library's own copy, and the second update has something to replace.
        symbol = update();
        ASSERT_TRUE(symbol);
        auto* kept = dynamic_cast<CMediaBits*>(Named(target, "Bitmap 1"));
        ASSERT_TRUE(kept);
        // On the target's main timeline, a box filled with the bitmap: a drawing
        // object, or drawn into the frame.
        DrawFilledBox(target.GetFirstPage(), kept, rawDrawing);
        ASSERT_EQ(fills(target), std::vector<const void*>{kept});
        // From here on the history holds nothing but the second update, so one Undo leads back to
        // the state with the box and the kept bitmap.
        target.FreeTransactions(0);
        CDocumentPage* made = update();
        ASSERT_TRUE(made);
        auto* taken = dynamic_cast<CMediaBits*>(Named(target, "Bitmap 1"));
        // The newer copy is a different item under the same name. Without this check, equal
        // addresses would make the comparisons of the fills meaningless.
        ASSERT_TRUE(taken && taken != kept);
        EXPECT_EQ(fills(target), std::vector<const void*>{taken});
        HistoryOf(target).Undo();
        ASSERT_EQ(dynamic_cast<CMediaBits*>(Named(target, "Bitmap 1")), kept);
        ASSERT_EQ(fills(target), std::vector<const void*>{kept}) << "the fill is on the bitmap the library keeps";
        HistoryOf(target).Redo();
        EXPECT_EQ(fills(target), std::vector<const void*>{taken});
        // Undone once more because the document is to be saved in its undone state, and because an
        // Undo after a Redo has to work as the first one did.
        HistoryOf(target).Undo();
        ASSERT_EQ(fills(target), std::vector<const void*>{kept});
        for (const char* name : {"undone.ksa", "undone/undone.xks"}) {
            SCOPED_TRACE(name);
            const fs::path saved = folder / name;
            fs::create_directories(saved.parent_path());
            ASSERT_TRUE(DocumentOf(target).OnSaveDocument(CString::FromUtf8(saved.string()).GetString()));
            // What the reopened document reports while it opens and its items
            // load.
            struct Trace : kestoprocore::trace::TraceHandler {
                std::u16string text;
                // Installs itself while it is being built and puts the earlier handler back when
                // it goes. `text` is declared above it so that it already exists when the first
                // line may arrive.
                kestoprocore::trace::TraceHandler* previous = kestoprocore::trace::InstallMasterTraceHandler(this);
                ~Trace() override { kestoprocore::trace::InstallMasterTraceHandler(previous); }
                void HandleAppendString(const std::u16string& line) override { text += line; }
                void HandleClear() override { text.clear(); }
            } trace;
            HeldDocument held = MakeHeldDocument();
            ASSERT_TRUE(DocumentOf(*held).OnOpenDocument(CString::FromUtf8(saved.string()).GetString()));
            auto* reopened = dynamic_cast<CMediaBits*>(Named(*held, "Bitmap 1"));
            ASSERT_TRUE(reopened);
            // Compared with the bitmap of the reopened document: the saved fill must lead to the
            // item in its library, not to a copy of its own.
            EXPECT_EQ(fills(*held), std::vector<const void*>{reopened});
            // Every library item of the saved document loads, the sound the
            // update never touched among them.
            auto* click = dynamic_cast<CMediaSound*>(Named(*held, "Click"));
            ASSERT_TRUE(click);
            for (CLibraryItem* item : LibraryOf(*held).GetLibraryController()->GetItems()) {
                auto* media = dynamic_cast<CMediaElem*>(item);
                if (!media)
                    continue;
                SCOPED_TRACE(PanelModelName(item));
                // Each item is held while its data is asked for and released again, so the check
                // works on an item in use and leaves its count as it was.
                media->AddRef();
                EXPECT_TRUE(media->Loaded());
                media->Release();
            }
            click->AddRef();
            EXPECT_TRUE(click->Loaded() && click->sound.SizeBytes() > 0 && click->sound.Data()) << "the sound keeps its samples";
            click->Release();
            // Anything reported while opening or loading fails the test, even if all items were
            // found.
            EXPECT_EQ(CString(trace.text).ToUtf8(), "");
        }
        fs::remove_all(folder);
    }
}

// A bitmap an update brought into a document folder, deleted from the
// library with the symbol that used it and gone with the history: the next
// save deletes its data file. Updated in again, the bitmap takes another
// stream name (its data file's name), and the saved document loads it.
TEST_F(LibraryPanelModelTest, AnUpdateTakesNoStreamNameWhoseDataTheNextSaveDeletes)
{
    const fs::path folder = ScratchFolder("library-update-queued");
    HeldDocument heldTarget = Opened("Shapes");
    CSketchDoc& target = *heldTarget;
    CSketchDoc& source = bitmap;
    CMediaBits* used = PictureSource();
    ASSERT_TRUE(used);
    const fs::path sourceFile = folder / "bitmap.ksa";
    ASSERT_TRUE(DocumentOf(source).OnSaveDocument(CString::FromUtf8(sourceFile.string()).GetString()));
    const fs::path saved = folder / "target" / "target.xks";
    fs::create_directories(saved.parent_path());
    const auto save = [&] { return DocumentOf(target).OnSaveDocument(CString::FromUtf8(saved.string()).GetString()); };
    // The target is saved once before the update, so it already has a folder on disk when the
    // bitmap arrives.
    ASSERT_TRUE(save());
    // Makes a new linked symbol on each call and updates it, so the second call does not depend on
    // the deleted one.
    const auto update = [&](const char16_t* name) -> CMediaBits* {
        std::vector<CUpdateListObj> list{{LinkedSymbol(target, source, name, u"Picture", sourceFile), true}};
        EXPECT_EQ(UpdateDialogRun::PressUpdateOnce(&target, list), "1 of 1  items updated.");
        return dynamic_cast<CMediaBits*>(Named(target, "Bitmap 1"));
    };
    CMediaBits* first = update(u"Linked");
    ASSERT_TRUE(first);
    // A copy of the name, taken while the bitmap still exists, because the item itself will be
    // gone when the name is compared.
    const CString gone = first->streamName;
    ASSERT_TRUE(save());
    ASSERT_TRUE(fs::exists(saved.parent_path() / "bin" / (gone.ToUtf8() + ".dat")));
    CLibraryController* controller = LibraryOf(target).GetLibraryController();
    // The symbol goes first, so that nothing in the library uses the bitmap any more when it is
    // deleted.
    controller->DeleteItem(Named(target, "Linked"));
    controller->DeleteItem(first);
    // Undo could still bring the bitmap back while its steps exist. Dropping them lets it go for
    // good, which the walk over the media below confirms.
    target.FreeTransactions(0);
    for (CMediaElem* media = MediaDocument::GetFirstMedia(&target); media; media = media->nextMedia)
        ASSERT_NE(media->streamName.CompareNoCase(gone), 0) << "the bitmap is gone";
    // The data file is queued here and deleted by the next save, not at once. In between, the name
    // looks free although a deletion is still waiting for it.
    ASSERT_EQ(target.GetAssetsToDelete(), std::vector<CString>{gone + u".dat"});
    CMediaBits* again = update(u"Again");
    ASSERT_TRUE(again);
    // If the new bitmap took the queued name, the next save would write its data and then delete
    // it, or the other way round lose track of which is meant. The comparison ignores case, as did
    // the one above.
    EXPECT_NE(again->streamName.CompareNoCase(gone), 0);
    ASSERT_TRUE(save());
    HeldDocument held = MakeHeldDocument();
    ASSERT_TRUE(DocumentOf(*held).OnOpenDocument(CString::FromUtf8(saved.string()).GetString()));
    auto* reopened = dynamic_cast<CMediaBits*>(Named(*held, "Bitmap 1"));
    ASSERT_TRUE(reopened);
    reopened->AddRef();
    EXPECT_TRUE(reopened->Loaded()) << "the bitmap's data file was kept";
    reopened->Release();
    fs::remove_all(folder);
}

// A source symbol whose timeline fills a box with a bitmap, drawn into its
// frame or as a drawing object: each update brings the bitmap in again and
// the updated symbol's fill shows the copy the library now holds; Undo gives
// the symbol before the update its own; saved and reopened, the fill shows
// the library's bitmap.
TEST_F(LibraryPanelModelTest, AnUpdatedSymbolsBitmapFillShowsTheBitmapTheLibraryHolds)
{
    const fs::path folder = fs::temp_directory_path() / ("library-update-sourcefill-" + std::to_string(getpid()));
    for (const bool intoFrame : {false, true}) {
        SCOPED_TRACE(intoFrame ? "the frame's drawing" : "a drawing object");
        // Both passes use the same folder, so it is emptied at the start of each.
        fs::remove_all(folder);
        fs::create_directories(folder);
        HeldDocument heldSource = Opened("Bitmap");
        HeldDocument heldTarget = Opened("Shapes");
        CSketchDoc& source = *heldSource;
        CSketchDoc& target = *heldTarget;
        auto* used = dynamic_cast<CMediaBits*>(Named(source, "Bitmap 1"));
        ASSERT_TRUE(used);
        CDocumentPage* picture = NewMovieClip(source, u"Picture");
        // The bitmap is used through a fill alone, with no instance of it on the timeline, so the
        // update has to find it through the shape.
        DrawFilledBox(picture, used, intoFrame);
        ASSERT_EQ(BitmapFills(picture), std::vector<const void*>{used});
        const fs::path sourceFile = folder / "bitmap.ksa";
        CDocumentPage* symbol = LinkedSymbol(target, source, u"Linked", u"Picture", sourceFile);
        // Keeps the bitmap the library held after each update, since the name alone cannot tell
        // the copies apart.
        std::vector<CMediaBits*> held;
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            used->SetModDateForLibrary(CTime(used->GetModDateForLibrary().GetTime() + 60));
            ASSERT_TRUE(DocumentOf(source).OnSaveDocument(CString::FromUtf8(sourceFile.string()).GetString()));
            std::vector<CUpdateListObj> list{{symbol, true}};
            ASSERT_EQ(UpdateDialogRun::PressUpdateOnce(&target, list), "1 of 1  items updated.");
            symbol = dynamic_cast<CDocumentPage*>(list[0].item);
            ASSERT_TRUE(symbol);
            auto* bits = dynamic_cast<CMediaBits*>(Named(target, "Bitmap 1"));
            ASSERT_TRUE(bits);
            EXPECT_EQ(BitmapFills(symbol), std::vector<const void*>{bits});
            // The new copy also has to know that a fill uses it, which it does not learn from the
            // fill pointing at it.
            EXPECT_TRUE(bits->IsUsedForFillOrStroke());
            held.push_back(bits);
        }
        // The history was not emptied between the updates, so this takes back the second and
        // leaves the first in place: the symbol and bitmap of the first round return.
        HistoryOf(target).Undo();
        CDocumentPage* back = dynamic_cast<CDocumentPage*>(Named(target, "Linked"));
        ASSERT_TRUE(back && back != symbol);
        EXPECT_EQ(Named(target, "Bitmap 1"), held[0]);
        EXPECT_EQ(BitmapFills(back), std::vector<const void*>{held[0]});
        for (const char* name : {"undone.ksa", "undone/undone.xks"}) {
            SCOPED_TRACE(name);
            const fs::path saved = folder / name;
            fs::create_directories(saved.parent_path());
            ASSERT_TRUE(DocumentOf(target).OnSaveDocument(CString::FromUtf8(saved.string()).GetString()));
            HeldDocument reopened = MakeHeldDocument();
            ASSERT_TRUE(DocumentOf(*reopened).OnOpenDocument(CString::FromUtf8(saved.string()).GetString()));
            auto* bits = dynamic_cast<CMediaBits*>(Named(*reopened, "Bitmap 1"));
            auto* page = dynamic_cast<CDocumentPage*>(Named(*reopened, "Linked"));
            ASSERT_TRUE(bits && page);
            page->AddRef();
            // Reads the fill while the page is held, and expects the bitmap from the reopened
            // library.
            EXPECT_EQ(BitmapFills(page), std::vector<const void*>{bits});
            page->Release();
        }
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace tarvel

namespace tarvel {
namespace {

// A bitmap a linked symbol uses, the symbol updated twice (the copies before
// each update kept in the trash for Undo), deleted from the library with the
// selection: its instances go in the one step of the deletion, which leaves
// no step open and which Undo gives back whole; Redo deletes again, and the
// updates undo after it.
TEST_F(LibraryPanelModelTest, DeletingAnUpdatedBitmapIsOneStepThatUndoGivesBackWhole)
{
    const fs::path folder = ScratchFolder("library-update-delete");
    HeldDocument heldTarget = Opened("Shapes");
    CSketchDoc& target = *heldTarget;
    CSketchDoc& source = bitmap;
    CMediaBits* used = PictureSource();
    ASSERT_TRUE(used);
    const fs::path sourceFile = folder / "bitmap.ksa";
    CDocumentPage* symbol = LinkedSymbol(target, source, u"Linked", u"Picture", sourceFile);
    // Two updates, so that the trash holds an earlier symbol which shows an earlier copy of the
    // bitmap, next to the original one that was empty.
    for (int run = 0; run < 2; ++run) {
        used->SetModDateForLibrary(CTime(used->GetModDateForLibrary().GetTime() + 60));
        ASSERT_TRUE(DocumentOf(source).OnSaveDocument(CString::FromUtf8(sourceFile.string()).GetString()));
        std::vector<CUpdateListObj> list{{symbol, true}};
        ASSERT_EQ(UpdateDialogRun::PressUpdateOnce(&target, list), "1 of 1  items updated.");
        symbol = dynamic_cast<CDocumentPage*>(list[0].item);
        ASSERT_TRUE(symbol);
    }
    const auto shown = [&] { return BitmapInstances(target); };
    auto* bits = dynamic_cast<CMediaBits*>(Named(target, "Bitmap 1"));
    ASSERT_TRUE(bits);
    const auto before = shown();
    const auto inTrash = [](const auto& list) {
        return std::count_if(list.begin(), list.end(),
                             [](const auto& use) { return use.first->GetParentID() == kTrashFolderID; });
    };
    // Without a symbol in the trash that shows a bitmap, the deletion would not meet the situation
    // this test is about.
    ASSERT_GE(inTrash(before), 1) << "a symbol kept in the trash shows a bitmap";
    const int steps = PanelModelSteps(target);
    CLibraryController* controller = LibraryOf(target).GetLibraryController();
    // Clears the selection first, so that the bitmap is the one item the deletion takes.
    controller->SelectAll(false);
    bits->Select(true);
    ASSERT_TRUE(controller->DeleteSelectedItems(true, true));
    // theUndo is the step being recorded. A step left open here would take in whatever is edited
    // next.
    EXPECT_EQ(CUndoTransaction::theUndo, nullptr) << "no step is left open";
    EXPECT_EQ(PanelModelSteps(target), steps + 1);
    EXPECT_EQ(bits->GetParentID(), kTrashFolderID);
    const auto deleted = shown();
    // No symbol shows the bitmap any longer, those in the trash included, because the list is
    // built from the whole chain.
    EXPECT_EQ(std::count_if(deleted.begin(), deleted.end(), [&](const auto& use) { return use.second == bits; }), 0);
    // Runs as Undo, Redo, Undo. It ends with the deletion undone, so that the two updates are next
    // in the history for the loop below.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        HistoryOf(target).Undo();
        EXPECT_EQ(PanelModelSteps(target), steps);
        EXPECT_NE(bits->GetParentID(), kTrashFolderID);
        EXPECT_EQ(shown(), before);
        if (pass == 0) {
            HistoryOf(target).Redo();
            EXPECT_EQ(bits->GetParentID(), kTrashFolderID);
            EXPECT_EQ(shown(), deleted);
        }
    }
    // The updates undo after it, each giving the symbol before it back
    // showing the bitmap before it.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        HistoryOf(target).Undo();
        auto* linked = dynamic_cast<CDocumentPage*>(Named(target, "Linked"));
        auto* shownBits = dynamic_cast<CMediaBits*>(Named(target, "Bitmap 1"));
        ASSERT_TRUE(linked);
        std::vector<const void*> onLinked;
        // Picks the instances on the library's symbol alone; the pages in the trash would add
        // theirs.
        for (const auto& [page, media] : shown())
            if (page == linked)
                onLinked.push_back(media);
        // Before the first update the symbol was empty.
        if (run == 0)
            EXPECT_EQ(onLinked, std::vector<const void*>{shownBits});
        else
            EXPECT_TRUE(onLinked.empty() && !shownBits);
    }
    // The two updates were one step each, so exactly two fewer remain than before the deletion.
    EXPECT_EQ(PanelModelSteps(target), steps - 2);
    fs::remove_all(folder);
}

// A symbol deleted from the library, then the bitmap it shows: the
// symbol kept in the trash loses its instance with the bitmap, and each
// Undo gives back what its deletion took.
TEST_F(LibraryPanelModelTest, DeletingABitmapClearsItsInstanceInASymbolInTheTrashUntilUndone)
{
    HeldDocument held = Opened("Shapes");
    CSketchDoc& doc = *held;
    // The bitmap comes in with a symbol of another document.
    const fs::path folder = ScratchFolder("library-delete-trash");
    ASSERT_TRUE(PictureSource());
    const fs::path sourceFile = folder / "bitmap.ksa";
    ASSERT_TRUE(DocumentOf(bitmap).OnSaveDocument(CString::FromUtf8(sourceFile.string()).GetString()));
    std::vector<CUpdateListObj> list{{LinkedSymbol(doc, bitmap, u"Linked", u"Picture", sourceFile), true}};
    ASSERT_EQ(UpdateDialogRun::PressUpdateOnce(&doc, list), "1 of 1  items updated.");
    auto* symbol = dynamic_cast<CDocumentPage*>(list[0].item);
    auto* bits = dynamic_cast<CMediaBits*>(Named(doc, "Bitmap 1"));
    ASSERT_TRUE(symbol && bits);
    const auto shown = [&] { return BitmapInstances(doc); };
    using Uses = std::vector<std::pair<const CDocumentPage*, const void*>>;
    // Exactly one instance, in the updated symbol. This is the base for the comparisons below, so
    // the example document must not bring bitmap instances of its own.
    ASSERT_EQ(shown(), (Uses{{symbol, bits}}));
    CLibraryController* controller = LibraryOf(doc).GetLibraryController();
    // Deletes by way of the selection and checks each time that no step stays open and that the
    // item went to the trash. The pointer can be used afterwards for that reason.
    const auto remove = [&](CLibraryItem* item) {
        controller->SelectAll(false);
        item->Select(true);
        EXPECT_TRUE(controller->DeleteSelectedItems(true, true));
        EXPECT_EQ(CUndoTransaction::theUndo, nullptr);
        EXPECT_EQ(item->GetParentID(), kTrashFolderID);
    };
    remove(symbol);
    EXPECT_EQ(shown(), (Uses{{symbol, bits}})) << "the symbol in the trash keeps its content";
    // An early, known date, so that a later one can come only from the deletion that follows.
    symbol->SetModDateForLibrary(CTime(1000));
    remove(bits);
    EXPECT_EQ(shown(), Uses{}) << "the instance goes from the symbol in the trash too";
    EXPECT_GT(symbol->GetModDateForLibrary().GetTime(), 1000) << "the symbol's date moves with its edit";
    // The bitmap was deleted last, so it returns first, together with its instance in a symbol
    // that is itself still in the trash. The second Undo then brings back the symbol, with its
    // content unchanged.
    HistoryOf(doc).Undo();
    EXPECT_NE(bits->GetParentID(), kTrashFolderID);
    EXPECT_EQ(symbol->GetParentID(), kTrashFolderID);
    EXPECT_EQ(shown(), (Uses{{symbol, bits}}));
    HistoryOf(doc).Undo();
    EXPECT_NE(symbol->GetParentID(), kTrashFolderID);
    EXPECT_EQ(shown(), (Uses{{symbol, bits}}));
    fs::remove_all(folder);
}

} // namespace
} // namespace tarvel
