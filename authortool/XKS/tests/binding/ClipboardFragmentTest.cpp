// Fragment documents and the clipboard utilities: what a fragment holds,
// what reading one refuses, saving a copy, and objects, layers and library
// items copied from one document and pasted into another (compared by
// their canonical text), with the undo of a paste and the fallback of a
// copy too large for memory.
#include "XKSBindingTestSupport.h"
#include "XKSBindingTestDoc.h"

#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItemRef.h"
#include "Library/LibraryDocumentState.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/PicFont.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSoundCreator.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/ClipContext.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Utility/MasterHandlers.h"
#include "XKS/InMemoryPKGFileSystem.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "XmlCodeView/UCFPackagingUtils.h"
#include "History/Undo.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace xksbind {
namespace {

namespace stdfs = std::filesystem;

// The folder is shared by name and not emptied, so files of an earlier run may still lie in it.
// The temporary path object lives until the whole expression is done, which keeps its c_str valid
// while the string is built.
std::string Folder(const char* name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const std::string path = std::string(root ? root : stdfs::temp_directory_path().c_str()) + "/clip-" + name;
    stdfs::create_directories(path);
    return path;
}

void WriteBytes(const std::string& path, const char* data, uint64_t length)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(length));
}

// The same settings in every document of these tests.
void Settings(CSketchDoc& doc)
{
    // The rate is 16.16 fixed point: 24 * 65536 = 1572864, which the first test finds written as
    // frameRate="24".
    doc.SetFrameRate(static_cast<int32_t>(24 * 65536));
    // Bounds count 20 units to the pixel, the two x limits before the two y limits: 550 * 20 =
    // 11000 comes out as width="550".
    doc.SetPaperBounds(SRECT{0, 550 * 20, 0, 400 * 20});
}

// A document with one scene, one layer "Layer 1" and one keyframe.
CPicFrame* EmptyScene(CSketchDoc& doc)
{
    Settings(doc);
    CDocumentPage* scene = AddScene(&doc, u"Scene 1");
    return AddFrame(AddLayer(scene, u"Layer 1", 0), 1);
}

CMediaBits* AddPhoto(CSketchDoc& doc, const char* folder, int side)
{
    auto* photo = new CMediaBits;
    photo->SetLabel(u"photo");
    photo->CreateBits(&doc, nullptr, true);
    photo->bitmap.Create(SBitmapCore::format32, side, side, nullptr);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The unsigned product wraps modulo 2^32 and the OR forces full alpha, so the pixels
            // vary but stay opaque: x=1, y=0 gives 0x9E3779B1 and then 0xFF3779B1; x=0, y=1 gives
            // 0xFF009E37.
            const uint32_t pixel = 0xFF000000u | static_cast<uint32_t>(x * 2654435761u + y * 40503u);
            // Rows are stepped by rowBytes, not by side * 4, since a row may be padded. memcpy
            // avoids writing a 32-bit value through a byte pointer.
            std::memcpy(photo->bitmap.bits + y * photo->bitmap.rowBytes + x * 4, &pixel, 4);
        }
    // The frame uses the same 20 units to the pixel as the paper, so a side of 128 gives 2560.
    photo->bitmap.frame = SRECT{0, side * 20, 0, side * 20};
    // The folder has to exist before the item can carry its ID, and the ID is set before Add so
    // that the item enters the library at its final path.
    photo->SetParentIDDirect(xksdoc::BuildFolders(&doc, CString::FromUtf8(folder))->GetID());
    GetLibraryController(&doc)->Add(photo);
    return photo;
}

CMediaSound* AddBeep(CSketchDoc& doc)
{
    auto* beep = new CMediaSound;
    beep->SetLabel(u"beep");
    beep->Create(&doc, true);
    beep->sound.format = 0x0F;
    beep->sound.nSamples = 100;
    // SizeBytes takes no arguments and goes by the sound's own fields, so format and nSamples must
    // be set before the buffer is sized.
    beep->sound.samples = CSampleBuffer::Create(beep->sound.SizeBytes());
    beep->sound.dataLen = static_cast<uint32_t>(beep->sound.SizeBytes());
    // The bytes wrap at 256: index 36 gives 252 and index 37 gives 259, stored as 3.
    for (size_t i = 0; i < beep->sound.samples->Size(); ++i)
        beep->sound.samples->Data()[i] = static_cast<uint8_t>(i * 7);
    beep->SetParentIDDirect(xksdoc::BuildFolders(&doc, CString(u"sounds"))->GetID());
    GetLibraryController(&doc)->Add(beep);
    return beep;
}

// The source of the copies: a symbol "art/Star" holding a triangle, and a
// bitmap "pics/photo"; an instance of each lies on the keyframe, moved.
struct Source
{
    // The document comes first and outlives the use of the pointers below, which point into it and
    // are not deleted here.
    TestDoc doc;
    CPicFrame* frame = nullptr;
    CDocumentPage* star = nullptr;
    CMediaBits* photo = nullptr;

    // The side sets how heavy the copy is: 2 needs 16 bytes of pixels, 128 needs 65536, which the
    // test of the size limit relies on.
    explicit Source(int side = 2)
    {
        frame = EmptyScene(doc);
        star = xksdoc::MakeSymbol(&doc, CString(u"art/Star"), CDocumentPage::kGraphic, nullptr);
        // The drawing lies on the symbol's first keyframe itself, hence the cast of that node to a
        // shape. The three edges run (0,0), (1000,0), (500,1000) and back to (0,0); each starts
        // where the previous one ended, so the outline is closed.
        SetShape(static_cast<CPicShape*>(star->GetContent()->GetLayerFromIndex(0)->GetFirstChild()),
                 {Solid(0xFFFFFF00)}, {}, {{0, 0, 1000, 0, 1, 0, 0}, {1000, 0, 500, 1000, 1, 0, 0},
                                             {500, 1000, 0, 0, 1, 0, 0}});
        photo = AddPhoto(doc, "pics", side);
        auto* instance = new CPicSymbol;
        instance->Attach(star);
        MATRIX m;
        // Starting from the identity leaves tx and ty as the sole change, a shift of 20 pixels
        // right and 10 up at 20 units to the pixel.
        MatrixIdentity(&m);
        m.tx = 400;
        m.ty = -200;
        instance->SetMatrix(&m);
        // The instance is added before the bitmap, and Objects() hands them out in that order.
        frame->AddChild(instance, CPicObj::kLast);
        auto* shown = new CPicBitmap;
        shown->SetBits(photo);
        frame->AddChild(shown, CPicObj::kLast);
    }

    // The pointers are borrowed: the objects remain children of the keyframe, so a copy must not
    // take them over or delete them.
    TVectorOfPicObj Objects() const
    {
        TVectorOfPicObj objects;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            objects.AddFast(child);
        return objects;
    }
};

// The library paths outside the trash.
std::vector<std::string> LibraryPaths(CSketchDoc& doc)
{
    std::vector<CLibraryItem*> items;
    // With this mask folders are listed beside the items in them (a beep gives "sounds" and
    // "sounds/beep"), while a font item is not: the font test expects just "type" for "type/Body".
    doc.BuildLibraryItemList(items, 1 | 2 | 4);
    std::vector<std::string> paths;
    for (CLibraryItem* item : items) {
        CString path;
        item->GetLibraryPath(path);
        paths.push_back(path.ToUtf8());
    }
    // Pasting may add the items in another order than the source did; sorting makes the lists
    // comparable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The canonical text without the swatch lines (an opened document gets the
// default swatches).
std::string WithoutSwatches(CSketchDoc& doc)
{
    std::string out;
    std::istringstream lines(XKSDocumentDump(&doc));
    // rfind with position 0 tests just the start of the line, so a line that merely contains one
    // of these words further on is kept.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("colours ", 0) != 0 && line.rfind("special fills ", 0) != 0)
            out += line + "\n";
    return out;
}

// The canonical text up to the library.
std::string ScenesOf(CSketchDoc& doc)
{
    const std::string dump = XKSDocumentDump(&doc);
    // npos is the largest size_t, so a heading that is absent never wins the minimum. If "\nmedia
    // " stands at 900 and the others are missing, the first 901 characters are returned, including
    // the newline that ends the last scene line.
    const size_t library = std::min({dump.find("\nfolder "), dump.find("\nsymbol "), dump.find("\nmedia ")});
    return library == std::string::npos ? dump : dump.substr(0, library + 1);
}

// Owns the array that a copy function hands out and frees it with delete[]. Pass it by reference
// or take Vector(): two copies of the struct would free the same array.
struct Bytes
{
    const char* data = nullptr;
    uint64_t length = 0;
    ~Bytes() { delete[] data; }
    std::vector<unsigned char> Vector() const
    {
        return std::vector<unsigned char>(data, data + length);
    }
};

// Pastes the bytes onto the keyframe as one undoable edit.
bool PasteOnto(CSketchDoc& doc, CPicFrame* frame, const std::vector<unsigned char>& bytes)
{
    CDocumentPage* scene = doc.GetFirstPage();
    TransactionBlock block(scene);
    // The transaction opens before the read, because reading already adds library items. Those and
    // the objects placed below then fall into one step, and a single Undo takes both back.
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(103));
    TVectorOfPicObj objects;
    // A failed read still runs through to EndTransaction, so the document is not left with an open
    // edit; the result is handed on afterwards.
    const bool read =
        XKSClipboardUtilities::ReadObjectsFromClipboard(&doc, nullptr, kNoParentID, bytes, objects, false);
    // Reading delivers the objects without a parent. Adding them to the keyframe is the caller's
    // part, and kLast keeps the order in which they were copied.
    for (CPicObj* object : objects)
        frame->AddChild(object, CPicObj::kLast);
    block.EndTransaction();
    return read;
}

TEST(ClipboardFragment, AFragmentWithNothingInItStillHoldsTheDocumentAndOneSceneLayerAndFrame)
{
    TestDoc source;
    Settings(source);
    Bytes bytes;
    // All three lists are empty, so the scene, layer and frame found further down come from the
    // writer and not from the source, which has no scene.
    ASSERT_TRUE(source.WriteXKSClipboardDocument(kClipboardInMemoryPackage, TVectorOfPicObj(),
                                                 TVectorOfLibraryFolders(), TVectorOfLibraryItemRefs(), bytes.data,
                                                 bytes.length, false, -1));
    ASSERT_NE(bytes.data, nullptr);
    ASSERT_GT(bytes.length, 0u);

    // An independent reader sees a sound package with the document in it.
    const std::string package = Folder("empty") + "/fragment.ksa";
    WriteBytes(package, bytes.data, bytes.length);
    // The exit status of unzip's test mode is 0 when the entries' checksums hold. The quotes keep
    // a path with spaces in one piece for the shell.
    EXPECT_EQ(std::system(("unzip -tq '" + package + "' >/dev/null").c_str()), 0);
    CString main;
    ASSERT_TRUE(UCFPackagingUtils::ExtractFileFromPackageToString(CString::FromUtf8(package.c_str()),
                                                                  CString(u"DOMDocument.xml"), main));
    EXPECT_GE(main.Find(u"frameRate=\"24\""), 0) << main.ToUtf8();
    EXPECT_GE(main.Find(u"width=\"550\""), 0);

    TestDoc target;
    // The document that receives the content is the second argument; the one the method is called
    // on may be another, as here.
    ASSERT_TRUE(source.ReadXKSClipboardDocument(kClipboardInMemoryPackage, &target, bytes.data, bytes.length));
    CDocumentPage* scene = target.GetFirstPage();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetName().ToUtf8(), "Scene 1");
    EXPECT_EQ(scene->GetNextPage(), nullptr);
    CPicPage* content = scene->GetContent();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->GetNumLayers(), 1);
    CPicLayer* layer = content->GetLayerFromIndex(0);
    EXPECT_EQ(layer->GetName().ToUtf8(), "Layer 1");
    CPicFrame* frame = layer->GetFirstChild() ? layer->GetFirstChild()->GetCPicFramePtr() : nullptr;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDuration(), 1);
    EXPECT_EQ(frame->GetFirstChild(), nullptr);
    // One keyframe of duration 1, with no object on it and no keyframe after it.
    EXPECT_EQ(frame->GetNext(), nullptr);
}

TEST(ClipboardFragment, ReadingRefusesMissingDamagedAndForeignBytes)
{
    Source source;
    Bytes bytes;
    ASSERT_TRUE(XKSClipboardUtilities::CopyObjectsToClipboard(&source.doc, source.Objects(), bytes.data,
                                                              bytes.length));

    // No bytes: nothing opened, nothing read.
    TestDoc target;
    // Zero length, a null pointer with a length, and a null target are refused one by one, with
    // the other arguments valid where that is possible, so that no refusal hides another.
    EXPECT_FALSE(source.doc.ReadXKSClipboardDocument(kClipboardInMemoryPackage, &target, bytes.data, 0));
    EXPECT_FALSE(source.doc.ReadXKSClipboardDocument(kClipboardInMemoryPackage, &target, nullptr, 10));
    EXPECT_FALSE(source.doc.ReadXKSClipboardDocument(kClipboardInMemoryPackage, nullptr, bytes.data, bytes.length));
    EXPECT_EQ(target.GetFirstPage(), nullptr);

    // Damaged packages read nothing usable and crash nothing.
    for (uint64_t cut : {uint64_t(4), bytes.length / 2, bytes.length - 1}) {
        TestDoc damaged;
        std::vector<char> head(bytes.data, bytes.data + cut);
        // The result is left unchecked on purpose: the direct read just has to survive the damage.
        // The paste below is what must report false and deliver no object.
        damaged.ReadXKSClipboardDocument(kClipboardInMemoryPackage, &damaged, head.data(), head.size());
        TVectorOfPicObj objects;
        std::vector<unsigned char> v(head.begin(), head.end());
        TestDoc into;
        EmptyScene(into);
        EXPECT_FALSE(XKSClipboardUtilities::ReadObjectsFromClipboard(&into, nullptr, kNoParentID, v, objects, false));
        EXPECT_TRUE(objects.empty());
    }

    // The bytes of a path: only the configuration folder's own temporary
    // package is ever opened; a valid package anywhere else is refused.
    const std::string elsewhere = Folder("foreign") + "/TMPkesto12xks.ksa";
    WriteBytes(elsewhere, bytes.data, bytes.length);
    TestDoc foreign;
    // With 0 in place of the in-memory format the bytes are taken as a path. This file holds a
    // valid package, so its place alone is the reason for the refusal.
    EXPECT_FALSE(source.doc.ReadXKSClipboardDocument(0, &foreign, elsewhere.data(), elsewhere.size()));
    EXPECT_EQ(foreign.GetFirstPage(), nullptr);
    // This path begins with the accepted one and then climbs away from it, so comparing just the
    // beginning would not be enough.
    const std::string climbing = CSketchDoc::GetXKSTemporaryFilePath().ToUtf8() + "/../../x";
    EXPECT_FALSE(source.doc.ReadXKSClipboardDocument(0, &foreign, climbing.data(), climbing.size()));
}

TEST(ClipboardFragment, APageInTheTrashIsNotWrittenAsAPageDocument)
{
    Source source;
    CDocumentPage* scene = source.doc.GetFirstPage();
    Bytes bytes;
    // The same call succeeds while the page is outside the trash, which shows that the refusal
    // below is due to the trash and not to the arguments.
    ASSERT_TRUE(source.doc.WriteXKSDocumentPageDocument(scene, TVectorOfLibraryFolders(), TVectorOfLibraryItemRefs(),
                                                        bytes.data, bytes.length));
    Bytes trashed;
    scene->SetParentIDDirect(kTrashFolderID);
    EXPECT_FALSE(source.doc.WriteXKSDocumentPageDocument(scene, TVectorOfLibraryFolders(),
                                                         TVectorOfLibraryItemRefs(), trashed.data, trashed.length));
    // A refused write leaves the out values as they were, so the caller has nothing to free.
    EXPECT_EQ(trashed.data, nullptr);
    EXPECT_EQ(trashed.length, 0u);
    // The page goes back to its place first; the next refusal then rests on the null page alone.
    scene->SetParentIDDirect(kNoParentID);
    EXPECT_FALSE(source.doc.WriteXKSDocumentPageDocument(nullptr, TVectorOfLibraryFolders(),
                                                         TVectorOfLibraryItemRefs(), trashed.data, trashed.length));
}

TEST(ClipboardFragment, SavingACopyKeepsThePathAndTheModifiedState)
{
    // Both states are tried, since a save that always set or always cleared the flag would pass
    // with one of them.
    for (bool modified : {true, false}) {
        Source source;
        source.doc.SetModifiedFlag(modified, false);
        const CString before = source.doc.GetPathName();
        const std::string copy = Folder("copy") + (modified ? "/modified.ksa" : "/clean.ksa");
        // The folder is not emptied between runs, and a copy left from an earlier one would
        // satisfy the file check below. Removing a file that is not there is no error.
        stdfs::remove(copy);
        ASSERT_TRUE(source.doc.WriteXKSForSaveAsCopy(CString::FromUtf8(copy.c_str()).GetString())) << modified;
        EXPECT_TRUE(stdfs::is_regular_file(copy));
        EXPECT_EQ(source.doc.IsModified(), modified);
        EXPECT_EQ(source.doc.GetPathName().ToUtf8(), before.ToUtf8());

        TestDoc read;
        ASSERT_TRUE(OpenTestDocument(read, copy, false));
        // The copy is compared through a fresh document, so the test sees what was written and not
        // what is still in memory.
        EXPECT_EQ(WithoutSwatches(read), WithoutSwatches(source.doc));
    }
}

TEST(ClipboardPaste, ObjectsArriveEqualWithTheLibraryContentTheyUseAndUndoTakesItAllAway)
{
    Source source;
    Bytes bytes;
    ASSERT_TRUE(XKSClipboardUtilities::CopyObjectsToClipboard(&source.doc, source.Objects(), bytes.data,
                                                              bytes.length));

    // Kept with the test output (a seed of the paste fuzz target).
    WriteBytes(Folder("paste") + "/objects.ksa", bytes.data, bytes.length);

    TestDoc target;
    CPicFrame* frame = EmptyScene(target);
    // Both snapshots are taken before the paste: scene text and library are undone by the same
    // step but checked separately.
    const std::string scenesBefore = ScenesOf(target);
    const std::vector<std::string> libraryBefore = LibraryPaths(target);

    ASSERT_TRUE(PasteOnto(target, frame, bytes.Vector()));
    // The target began with the same settings, scene and layer, so after the paste the whole text
    // must match, library included.
    EXPECT_EQ(XKSDocumentDump(&target), XKSDocumentDump(&source.doc));
    // The paste context is a global pointer that exists during a paste; left set, it would reach
    // into the next operation.
    EXPECT_EQ(theClipContext, nullptr);

    // A second paste reuses the items it finds at the same paths.
    ASSERT_TRUE(PasteOnto(target, frame, bytes.Vector()));
    EXPECT_EQ(LibraryPaths(target), LibraryPaths(source.doc));
    // The first Undo takes back the second paste, the next one the first, since PasteOnto makes
    // one step per call.
    target.GetFirstPage()->Undo();

    target.GetFirstPage()->Undo();
    EXPECT_EQ(ScenesOf(target), scenesBefore);
    EXPECT_EQ(LibraryPaths(target), libraryBefore);
}

// A paste that brings new library items, undone: the history keeps the
// pasted objects (redo places them again) and deletes them when it lets
// the step go; neither the frame nor anyone else holds them then.
TEST(ClipboardPaste, UndonePastedObjectsBelongToTheHistory)
{
    Source source;
    Bytes bytes;
    ASSERT_TRUE(XKSClipboardUtilities::CopyObjectsToClipboard(&source.doc, source.Objects(), bytes.data,
                                                              bytes.length));
    TestDoc target;
    CPicFrame* frame = EmptyScene(target);
    ASSERT_TRUE(PasteOnto(target, frame, bytes.Vector()));

    // Counts the unlink messages of the pasted objects, which tells whether they still exist
    // without touching pointers that may be gone. It is declared after the document and so is
    // destroyed before it.
    struct Counter : orrin::messaging::Listener<const CPicObj::UnlinkPicObjMessage&>
    {
        int deleted = 0;
        void ListenToMessage(const CPicObj::UnlinkPicObjMessage&) override { ++deleted; }
    } counter;
    int placed = 0;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext(), ++placed)
        counter.ListenTo(child->GetUnlinkBroadcaster());
    // The copy holds a symbol instance and a bitmap; without both the counts below would prove
    // little.
    ASSERT_EQ(placed, 2);

    CDocumentPage* scene = target.GetFirstPage();
    scene->Undo();
    EXPECT_EQ(frame->GetFirstChild(), nullptr);
    scene->Redo();
    int again = 0;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        ++again;
    EXPECT_EQ(again, placed);
    // The objects have to be off the frame when the history is dropped. Were they still placed,
    // the frame would own them and nothing would be deleted.
    scene->Undo();
    // After undo, redo and undo no object has been destroyed: the history moves the same two
    // objects on and off the frame.
    EXPECT_EQ(counter.deleted, 0);
    // Dropping the steps ends the history's ownership, and the count goes from 0 to 2, one message
    // for each object.
    target.FreeTransactions(0);
    EXPECT_EQ(counter.deleted, placed);
}

TEST(ClipboardPaste, AnEmptySelectionCopiesNothingAndLeavesTheOutValuesAlone)
{
    Source source;
    // A marker that is compared but never read through. Bytes cannot serve here, because its
    // destructor would try to free the marker.
    const char* data = reinterpret_cast<const char*>(0x1);
    uint64_t length = 77;
    EXPECT_FALSE(XKSClipboardUtilities::CopyObjectsToClipboard(&source.doc, TVectorOfPicObj(), data, length));
    EXPECT_FALSE(XKSClipboardUtilities::CopyObjectsToClipboard(nullptr, source.Objects(), data, length));
    EXPECT_EQ(data, reinterpret_cast<const char*>(0x1));
    EXPECT_EQ(length, 77u);
    EXPECT_FALSE(XKSClipboardUtilities::CopyLibraryItemsToClipboard(&source.doc, TVectorOfLibraryItems(), false, data,
                                                                    length));
    EXPECT_EQ(length, 77u);
}

TEST(ClipboardPaste, ACopyTooLargeForMemoryGoesThroughTheTemporaryPackage)
{
    // A bitmap of 64 KiB and a memory package that stops at 16 KiB.
    Source source(128);
    // The limit is static and would carry over into other tests; the destructor puts it back even
    // when an ASSERT leaves the test early.
    struct Limit
    {
        Limit() { InMemory_QELTFile::s_sizeLimit = 16384; }
        ~Limit() { InMemory_QELTFile::s_sizeLimit = InMemory_QELTFile::kMaxSize; }
    } limit;

    Bytes memory;
    // The pixels take 128 * 128 * 4 = 65536 bytes and must not pack below 16384, which is why the
    // bitmap holds a varied pattern and not one colour. Copying objects has no way round the limit
    // here: it fails and leaves the out values empty.
    EXPECT_FALSE(XKSClipboardUtilities::CopyObjectsToClipboard(&source.doc, source.Objects(), memory.data,
                                                               memory.length));
    EXPECT_EQ(memory.data, nullptr);

    TVectorOfLibraryItems items;
    items.push_back(source.star);
    items.push_back(source.photo);
    Bytes bytes;
    // The flag is true here, where the calls for smaller copies pass false. The oversized package
    // then goes to the temporary file, and the bytes handed out are that file's path.
    ASSERT_TRUE(
        XKSClipboardUtilities::CopyLibraryItemsToClipboard(&source.doc, items, true, bytes.data, bytes.length));
    const std::string temporary = CSketchDoc::GetXKSTemporaryFilePath().ToUtf8();
    // The length covers the path alone, without a terminating zero, or this comparison would fail.
    ASSERT_EQ(std::string(bytes.data, bytes.length), temporary);
    struct stat info {};
    ASSERT_EQ(::stat(temporary.c_str(), &info), 0);
    // The mask drops the file type bits. 0600 lets the owner read and write and shuts out
    // everybody else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::system(("unzip -tq '" + temporary + "' >/dev/null").c_str()), 0);

    // The path pastes like package bytes.
    TestDoc target;
    CPicFrame* frame = EmptyScene(target);
    // The lowered limit is still in force while pasting, so the package has to be readable from
    // disk without passing through a memory file of that size.
    ASSERT_TRUE(PasteOnto(target, frame, bytes.Vector()));
    EXPECT_EQ(LibraryPaths(target), LibraryPaths(source.doc));
    int placed = 0;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        ++placed;
    EXPECT_EQ(placed, 2);
    const std::string dump = XKSDocumentDump(&target);
    EXPECT_NE(dump.find("media \"pics/photo\" bitmap 128x128"), std::string::npos) << dump;
}

TEST(ClipboardPaste, LayersCopiedInOneDocumentPasteIntoAnotherWithTheirSymbols)
{
    // Layer copy and paste work through services that are installed for the whole process, so this
    // comes before CopyLayers, and the end of the test clears them again.
    XKSClipboardUtilities::InstallClipboardDocumentServices();
    Source source;
    CPicPage* from = source.doc.GetFirstPage()->GetContent();
    CFrameSelectionList list;
    list.AddItem(CFrameSelection(from->GetLayerFromIndex(0), 0, 1));
    const char* unused = nullptr;
    unsigned long unusedLength = 0;
    std::vector<int> unusedParents;
    // The out parameters are not used afterwards: the layers wait in LayerClipboardData, from
    // which PasteLayers takes them, being given null for its last arguments.
    ASSERT_TRUE(from->CopyLayers(&list, true, unused, unusedLength, unusedParents));

    TestDoc target;
    CPicFrame* frame = EmptyScene(target);
    CPicPage* into = target.GetFirstPage()->GetContent();
    TVectorOfPicObj pasted;
    {
        TransactionBlock block(target.GetFirstPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(147));
        EXPECT_TRUE(into->PasteLayers(pasted, frame->Layer(), true, nullptr, nullptr, nullptr));
        block.EndTransaction();
    }
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(LibraryPaths(target), LibraryPaths(source.doc));
    // What comes back is the layer itself; its first child is the keyframe, and the instance lies
    // on that.
    CPicFrame* copied = pasted[0]->GetFirstChild()->GetCPicFramePtr();
    ASSERT_NE(copied, nullptr);
    CPicSymbol* instance = copied->GetFirstChild() ? copied->GetFirstChild()->GetCPicSymbolPtr() : nullptr;
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->GetLibraryPage(), nullptr);
    // The instance must use the target's own symbol. A pointer to the source's symbol would dangle
    // as soon as the source document is gone.
    EXPECT_EQ(instance->GetLibraryPage()->GetSketchDoc(), &target);
    // The layer clipboard is static, so it is emptied before the documents of this test go away.
    CPicPage::LayerClipboardData().Clear();
    SetClipboardDocumentServices({});
}


TEST(SymbolDuplicate, ADuplicateKeepsKindLinkageAndFolderButNotTheSourceIdentifier)
{
    XKSClipboardUtilities::InstallClipboardDocumentServices();
    Source source;
    CLinkageProps* linkage = source.star->GetLinkageProps();
    linkage->SetLinkageType(CLinkageProps::kExported);
    linkage->SetIdentifier(CString(u"StarShape"));
    linkage->GetSourceInfo()->SetFilePath(CString(u"shared/stars.ksa"));
    linkage->GetSourceInfo()->SetLibraryPath(CString(u"Star"));
    linkage->GetSourceInfo()->SetAutoUpdate(1);
    // The ID is the one property set here that must not reach the copy; the others are given
    // values so that their transfer can be seen.
    linkage->GetSourceInfo()->SetID(TLibraryItemID(0x1234, 0x56));
    source.star->SetSymbolType(CDocumentPage::kMovieClip);
    source.star->SetScale9(true);

    CLibraryController* controller = GetLibraryController(&source.doc);
    const std::vector<std::string> before = LibraryPaths(source.doc);
    CLibraryItem* item = nullptr;
    {
        TransactionBlock block(source.doc.GetFirstPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(204));
        item = controller->DuplicateItem(source.star);
        block.EndTransaction();
    }
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsLibraryDocumentPage());
    auto* copy = static_cast<CDocumentPage*>(item);
    EXPECT_NE(copy, source.star);
    CString path;
    copy->GetLibraryPath(path);
    // The copy stays in the source's folder and gets " copy" after its name, since two items
    // cannot share one path.
    EXPECT_EQ(path.ToUtf8(), "art/Star copy");
    EXPECT_NE(copy->GetID(), source.star->GetID());
    EXPECT_EQ(copy->GetSymbolType(), int(CDocumentPage::kMovieClip));
    EXPECT_TRUE(copy->GetScale9());
    CLinkageProps* kept = copy->GetLinkageProps();
    EXPECT_EQ(kept->GetLinkageType(), int(CLinkageProps::kExported));
    EXPECT_EQ(kept->GetIdentifier().ToUtf8(), "StarShape");
    EXPECT_EQ(kept->GetSourceInfo()->GetFilePath().ToUtf8(), "shared/stars.ksa");
    EXPECT_EQ(kept->GetSourceInfo()->GetLibraryPath().ToUtf8(), "Star");
    EXPECT_EQ(kept->GetSourceInfo()->GetAutoUpdate(), 1);
    EXPECT_EQ(kept->GetSourceInfo()->GetID(), kNullItemID);
    // The original keeps its ID: the null in the copy must not come from clearing an object that
    // both share.
    EXPECT_EQ(linkage->GetSourceInfo()->GetID(), TLibraryItemID(0x1234, 0x56));

    // The same timeline under the new name.
    const std::string dump = XKSDocumentDump(&source.doc);
    // The closing quote belongs to the search text. Without it "art/Star" would also match the
    // heading of "art/Star copy".
    const size_t original = dump.find("symbol \"art/Star\"");
    const size_t duplicate = dump.find("symbol \"art/Star copy\"");
    ASSERT_NE(original, std::string::npos);
    ASSERT_NE(duplicate, std::string::npos) << dump;
    // Cuts a symbol's text from the end of its heading, which leaves out the differing names, to
    // the next symbol. The last symbol has none after it and ends at the media lines instead,
    // which the photo guarantees.
    const auto body = [&](size_t at) {
        const size_t start = dump.find("\n", at);
        const size_t end = dump.find("\nsymbol ", start + 1);
        return dump.substr(start, (end == std::string::npos ? dump.find("\nmedia ", start) : end) - start);
    };
    EXPECT_EQ(body(duplicate), body(original));

    // The transaction was opened on the first scene, so the scene's own Undo takes the duplicate
    // out of the library.
    source.doc.GetFirstPage()->Undo();
    EXPECT_EQ(LibraryPaths(source.doc), before);
    SetClipboardDocumentServices({});
    SetSymbolDuplicator(nullptr);
}


TEST(SceneDuplicate, ADuplicatedSceneHoldsTheSameTimelineAndSharesTheLibrary)
{
    XKSClipboardUtilities::InstallClipboardDocumentServices();
    Source source;
    CDocumentPage* scene = source.doc.GetFirstPage();
    const std::vector<std::string> library = LibraryPaths(source.doc);
    CDocumentPage* copy = CDocumentPage::MakeDuplicate(scene, CString(u"Scene 1 copy"), nullptr, 0);
    ASSERT_NE(copy, nullptr);
    // The duplicate goes directly behind its source in the order of scenes.
    EXPECT_EQ(scene->GetNextPage(), copy);
    EXPECT_EQ(copy->GetName().ToUtf8(), "Scene 1 copy");
    // A scene is no library item, and duplicating it must not copy the symbols and bitmaps it
    // shows: the list stays the same.
    EXPECT_EQ(LibraryPaths(source.doc), library);

    const std::string dump = XKSDocumentDump(&source.doc);
    const size_t first = dump.find("scene \"Scene 1\"");
    const size_t second = dump.find("scene \"Scene 1 copy\"");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos) << dump;
    const size_t firstBody = dump.find('\n', first);
    const size_t secondBody = dump.find('\n', second);
    const size_t end = dump.find("\nfolder ", secondBody);
    // Both pieces start at the newline after their heading and end with a newline: the first just
    // before the second scene's heading, the second just before the library's first folder line,
    // hence the + 1. Names are left out, so the texts must be equal.
    EXPECT_EQ(dump.substr(firstBody, second - firstBody), dump.substr(secondBody, end + 1 - secondBody)) << dump;
    // The instance on the copy uses the document's own symbol.
    CPicFrame* frame = copy->GetContent()->GetLayerFromIndex(0)->GetFirstChild()->GetCPicFramePtr();
    ASSERT_NE(frame, nullptr);
    CPicSymbol* instance = frame->GetFirstChild() ? frame->GetFirstChild()->GetCPicSymbolPtr() : nullptr;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetLibraryPage(), source.star);
    SetClipboardDocumentServices({});
    SetSymbolDuplicator(nullptr);
}


TEST(ClipboardPaste, AKeyframesSoundFollowsThePastedLayerWithItsSettings)
{
    XKSClipboardUtilities::InstallClipboardDocumentServices();
    // Without the sound the target has to receive a new item; with one at the same path the paste
    // must use that one.
    for (bool targetHasIt : {false, true}) {
        SCOPED_TRACE(targetHasIt);
        Source source;
        CMediaSound* beep = AddBeep(source.doc);
        // Sound, sync mode and loops are set before CopyLayers, since the copy takes the keyframe
        // as it is at that moment.
        source.frame->SetSound(beep);
        source.frame->SetSoundSyncMode(1);
        source.frame->SetSoundLoops(3);
        CPicPage* from = source.doc.GetFirstPage()->GetContent();
        CFrameSelectionList list;
        list.AddItem(CFrameSelection(from->GetLayerFromIndex(0), 0, 1));
        const char* unused = nullptr;
        unsigned long unusedLength = 0;
        std::vector<int> unusedParents;
        ASSERT_TRUE(from->CopyLayers(&list, true, unused, unusedLength, unusedParents));

        TestDoc target;
        CPicFrame* frame = EmptyScene(target);
        CMediaSound* own = targetHasIt ? AddBeep(target) : nullptr;
        TVectorOfPicObj pasted;
        {
            TransactionBlock block(target.GetFirstPage());
            block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(147));
            ASSERT_TRUE(target.GetFirstPage()->GetContent()->PasteLayers(pasted, frame->Layer(), true, nullptr,
                                                                         nullptr, nullptr));
            block.EndTransaction();
        }
        ASSERT_EQ(pasted.size(), 1u);
        CPicFrame* copied = pasted[0]->GetFirstChild()->GetCPicFramePtr();
        ASSERT_NE(copied, nullptr);
        CMediaSound* sound = copied->GetSound();
        ASSERT_NE(sound, nullptr);
        // In both rounds the sound has to belong to the target, never to the source, which is
        // destroyed at the end of the round.
        EXPECT_EQ(sound->GetDocument(), &target);
        if (own) {
            EXPECT_EQ(sound, own);
        }
        EXPECT_EQ(copied->GetSoundSyncMode(), 1);
        EXPECT_EQ(copied->GetSoundLoops(), 3);
        CString path;
        sound->GetLibraryPath(path);
        EXPECT_EQ(path.ToUtf8(), "sounds/beep");
        // Cleared inside the loop, so that the second round cannot paste the layers of the first
        // one's source.
        CPicPage::LayerClipboardData().Clear();
    }
    SetClipboardDocumentServices({});
    SetSymbolDuplicator(nullptr);
}

// What each dragged list places: the kinds of the objects, in order.
std::string DragObjectKinds(const TVectorOfPicObj& objects)
{
    std::string kinds;
    for (CPicObj* object : objects) {
        if (!kinds.empty())
            kinds += ",";
        // The first kind that matches wins, and the casts give null for objects of other kinds. A
        // symbol followed by a bitmap reads "symbol,bitmap", an empty list gives an empty string.
        kinds += object->GetCPicSymbolPtr()       ? "symbol"
                 : dynamic_cast<CPicBitmap*>(object) ? "bitmap"
                 : object->GetCPicSoundCreatorPtr()  ? "sound"
                                                     : "other";
    }
    return kinds;
}

TEST(ClipboardPaste, DraggedItemsPlaceOneObjectEachUnlessAnEarlierOneUsesThem)
{
    // The star's keyframe shows the photo.
    Source source;
    auto* inside = new CPicBitmap;
    inside->SetBits(source.photo);
    // The photo now lies inside the star as well, so placing the star already brings the photo
    // along.
    source.star->GetContent()->GetLayerFromIndex(0)->GetFirstChild()->AddChild(inside, CPicObj::kLast);
    CMediaSound* beep = AddBeep(source.doc);
    CLibraryController* controller = GetLibraryController(&source.doc);
    // The photo's parent is the folder "pics"; it is looked up by ID because AddPhoto returns just
    // the bitmap.
    CLibraryItem* photos = controller->FindByID(source.photo->GetParentID());
    ASSERT_NE(photos, nullptr);
    CLibraryItem* scene = source.doc.GetFirstPage();
    struct Case {
        const char* what;
        std::vector<CLibraryItem*> items;
        std::string kinds;       // the objects made
        size_t used;             // the items they use
        bool photosFolderListed; // the bitmap's folder comes along (not when it is
                                 // the dragged bitmap's own)
    };
    // The order decides. With the star first, its use of the photo is known when the photo's turn
    // comes, so there is one object but two used items. With the photo first, it is placed before
    // the star is looked at, and both get an object.
    const std::vector<Case> cases = {
        {"the symbol, then its bitmap", {source.star, source.photo}, "symbol", 2, true},
        {"the bitmap, then the symbol", {source.photo, source.star}, "bitmap,symbol", 2, false},
        {"a sound", {beep}, "sound", 1, false},
        {"a folder is listed, not placed", {photos}, "", 0, true},
        {"a scene places nothing", {scene}, "", 0, false},
        {"none", {}, "", 0, false},
    };
    // The user's selection is the photo; it stays.
    controller->SelectAll(false);
    source.photo->Select(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVectorOfLibraryItems items;
        for (CLibraryItem* item : c.items)
            items.push_back(item);
        TVectorOfLibraryItemRefs refs;
        TVectorOfLibraryFolders folders;
        TVectorOfPicObj objects;
        controller->CreatePicObjListForDragAndDrop(&items, refs, folders, objects);
        EXPECT_EQ(DragObjectKinds(objects), c.kinds);
        EXPECT_EQ(refs.size(), c.used);
        EXPECT_EQ(std::find(folders.begin(), folders.end(), photos) != folders.end(), c.photosFolderListed);
        TVectorOfLibraryItems selected;
        controller->ExtractSelection(selected, false);
        // The call must neither select the dragged items nor drop the user's selection; this is
        // checked after each case, as one slip would show in the next.
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected[0], source.photo);
        // The references and objects were made for the caller, who frees them. The folders are the
        // library's own items and are not deleted.
        for (CLibraryItemRef* ref : refs)
            delete ref;
        for (CPicObj* object : objects)
            delete object;
    }
    // No list: nothing.
    TVectorOfLibraryItemRefs refs;
    TVectorOfLibraryFolders folders;
    TVectorOfPicObj objects;
    controller->CreatePicObjListForDragAndDrop(nullptr, refs, folders, objects);
    EXPECT_TRUE(refs.empty() && folders.empty() && objects.empty());
    EXPECT_EQ(CLibraryController::CreatePicObjForDragAndDrop(nullptr), nullptr);
}

TEST(ClipboardPaste, ASymbolsOwnBitmapCopiedAfterItPlacesNoSecondObject)
{
    enum Dragged { kSymbolThenBitmap, kBitmapThenSymbol, kSound };
    struct Case {
        const char* what;
        Dragged dragged;
        std::string placed;
    };
    for (const Case& c : {Case{"the symbol, then its bitmap", kSymbolThenBitmap, "symbol"},
                          Case{"the bitmap, then the symbol", kBitmapThenSymbol, "bitmap,symbol"},
                          Case{"a sound", kSound, "sound"}}) {
        SCOPED_TRACE(c.what);
        // The star's keyframe shows the photo.
        Source source;
        // A fresh source for each case, because the paste is judged by what it adds to an empty
        // target.
        auto* inside = new CPicBitmap;
        inside->SetBits(source.photo);
        source.star->GetContent()->GetLayerFromIndex(0)->GetFirstChild()->AddChild(inside, CPicObj::kLast);
        TVectorOfLibraryItems items;
        if (c.dragged == kSound) {
            items.push_back(AddBeep(source.doc));
        } else {
            // The cast gives both branches a common type; pointers to a symbol and to a bitmap
            // have none that the conditional could pick by itself.
            items.push_back(c.dragged == kSymbolThenBitmap ? static_cast<CLibraryItem*>(source.star) : source.photo);
            items.push_back(c.dragged == kSymbolThenBitmap ? static_cast<CLibraryItem*>(source.photo) : source.star);
        }
        Bytes bytes;
        ASSERT_TRUE(
            XKSClipboardUtilities::CopyLibraryItemsToClipboard(&source.doc, items, false, bytes.data, bytes.length));
        TestDoc target;
        CPicFrame* frame = EmptyScene(target);
        ASSERT_TRUE(PasteOnto(target, frame, bytes.Vector()));
        TVectorOfPicObj placed;
        // The objects are collected from the keyframe, so the test judges what was really placed
        // there.
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            placed.push_back(child);
        EXPECT_EQ(DragObjectKinds(placed), c.placed);
        if (c.dragged == kSound) {
            // The folder sorts before its content. The symbol and the bitmap are absent, as
            // neither was copied nor used by the sound.
            EXPECT_EQ(LibraryPaths(target), (std::vector<std::string>{"sounds", "sounds/beep"}));
            CPicSoundCreator* sound = placed.empty() ? nullptr : placed[0]->GetCPicSoundCreatorPtr();
            ASSERT_NE(sound, nullptr);
            ASSERT_NE(sound->GetSound(), nullptr);
            EXPECT_EQ(sound->GetSound()->GetDocument(), &target);
        } else {
            // The number of objects differs with the order of copying, the library content does
            // not.
            EXPECT_EQ(LibraryPaths(target), LibraryPaths(source.doc)) << "both items arrive either way";
        }
    }
}


// A font item copied from the library of one document and pasted into
// another arrives through its placement: the pasted item joins the other
// document's fonts with its style and folder, the placement is bound to it,
// and a second paste binds to the item already there.
TEST(ClipboardPaste, AFontItemCopiedFromTheLibraryPastesIntoAnotherDocument)
{
    TestDoc source;
    EmptyScene(source);
    auto* body = new CFontElem;
    body->CreateQuietly(&source);
    body->SetLabel(u"Body", false);
    CTextStyle style;
    // The current style is read, changed in two places and written back, so the rest of it keeps
    // its values.
    body->GetTextStyle(style);
    style.size = 480;
    style.bold = true;
    body->SetTextStyle(style);
    body->SetEmbedRanges(u"1|2");
    // As with the bitmap, the folder is set before Add so that the item enters the library as
    // "type/Body".
    body->SetParentIDDirect(xksdoc::BuildFolders(&source, CString(u"type"))->GetID());
    GetLibraryController(&source)->Add(body);
    TVectorOfLibraryItems items;
    items.push_back(body);
    Bytes bytes;
    ASSERT_TRUE(
        XKSClipboardUtilities::CopyLibraryItemsToClipboard(&source, items, false, bytes.data, bytes.length));

    TestDoc target;
    EmptyScene(target);
    // Reads without placing: the objects stay with the caller, who looks at them and deletes them.
    // The transaction is still needed, as reading adds the font item to the document.
    auto pasteFonts = [&](TVectorOfPicObj& objects) {
        TransactionBlock block(target.GetFirstPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(103));
        const bool read = XKSClipboardUtilities::ReadObjectsFromClipboard(&target, nullptr, kNoParentID,
                                                                          bytes.Vector(), objects, false);
        block.EndTransaction();
        return read;
    };
    CFontElem* pasted = nullptr;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TVectorOfPicObj objects;
        ASSERT_TRUE(pasteFonts(objects));
        ASSERT_EQ(objects.size(), 1u);
        CPicFont* placement = objects[0]->GetCPicFontPtr();
        ASSERT_NE(placement, nullptr);
        CFontElem* font = placement->GetFont();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetSketchDoc(), &target);
        EXPECT_EQ(target.GetFirstFont(), font);
        EXPECT_EQ(font->GetNextFont(), nullptr) << "one font item, also after the second paste";
        // The first round remembers the item and the second must meet the same pointer; an equal
        // item made anew would not do.
        if (round == 0)
            pasted = font;
        EXPECT_EQ(font, pasted);
        CString path;
        ASSERT_TRUE(font->GetLibraryPath(path));
        EXPECT_EQ(path.ToUtf8(), "type/Body");
        EXPECT_EQ(font->GetTextStyle()->size, 480);
        EXPECT_TRUE(font->GetTextStyle()->bold);
        EXPECT_EQ(font->GetEmbedRanges(), CString(u"1|2"));
        // Deletes the placements alone. The font item belongs to the target's library and has to
        // be there for the second round.
        for (CPicObj* object : objects)
            delete object;
    }
    EXPECT_EQ(LibraryPaths(target), (std::vector<std::string>{"type"}));
    // The source keeps its own item.
    EXPECT_EQ(source.GetFirstFont(), body);
    EXPECT_EQ(body->GetSketchDoc(), &source);
    EXPECT_EQ(theClipContext, nullptr);
}

// A text whose style names the font item "Body" ("Body*", the item in a
// monospaced face) copied and pasted into another document, and into a new
// symbol of its own document (the road of Convert to Symbol): the item goes
// with it (into the other document once, kept as it is in its own), and the
// pasted text is laid out in the item's face as the copied one is, not in
// the substitute of a font the clipboard's document did not have.
TEST(ClipboardPaste, ATextInAFontItemBringsTheItemAndIsLaidOutInIt)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    TestDoc source;
    CPicFrame* frame = EmptyScene(source);
    auto* body = new CFontElem;
    body->CreateQuietly(&source);
    body->SetLabel(u"Body", false);
    CTextStyle face;
    face.StyleSetFont(u"DejaVuSansMono");
    body->SetTextStyle(face);
    GetLibraryController(&source)->Add(body);
    auto* text = new CPicText(false);
    const std::u16string words = u"Wide Mmmm lilt";
    // A new text already has a glyph entry, whose style index the inserted words take over.
    text->InsertValidWideChars(words.c_str(), int(words.size()), text->glyphs[0].styleIndex);
    CTextStyle shared;
    // The key stands for the name "Body*", not for the face itself, so the text keeps referring to
    // the item and follows it into another document.
    shared.StyleSetFontKey(fonts.Manager()->RegisterFontName(u"Body*"));
    // The style applies to the selection, so all glyphs are selected first.
    text->SetSelection(0, text->nGlyphs);
    text->ApplyStyle(&shared, CTextStyle::kFont, true);
    frame->AddChild(text, CPicObj::kLast);
    // Composed after joining the keyframe, so that the layout takes place within the source
    // document, which holds the item.
    text->Compose(false);
    const auto advances = [&](CPicText& t) {
        std::vector<int> out;
        // Runs over the words and not over all glyphs, because the text may hold a closing glyph
        // beyond the typed characters.
        for (int i = 0; i < int(words.size()); ++i)
            out.push_back(t.glyphs[size_t(i)].advance);
        return out;
    };
    const std::vector<int> copied = advances(*text);
    ASSERT_GT(copied.front(), 0);
    // The words mix wide and narrow letters and spaces. Equal advances show that the monospaced
    // face was really used; with a proportional substitute the comparison further down could pass
    // for the wrong reason.
    ASSERT_EQ(std::count(copied.begin(), copied.end(), copied.front()), std::ptrdiff_t(copied.size()))
        << "one advance for every character of the monospaced face";

    TVectorOfPicObj objects;
    objects.AddFast(text);
    Bytes bytes;
    ASSERT_TRUE(XKSClipboardUtilities::CopyObjectsToClipboard(&source, objects, bytes.data, bytes.length));

    TestDoc other;
    CPicFrame* otherFrame = EmptyScene(other);
    // Made after the copy, so the fragment knows nothing of this symbol.
    CDocumentPage* symbol = xksdoc::MakeSymbol(&source, CString(u"Label"), CDocumentPage::kMovieClip, nullptr);
    struct Case {
        const char* what;
        CSketchDoc* doc;
        CDocumentPage* page;
    };
    // In the other document the item has to be brought along; in the source it is already there
    // and must not be doubled. The page tells the paste which symbol receives the text, null
    // meaning none.
    for (const Case& c : {Case{"another document", &other, nullptr}, Case{"a symbol of its own", &source, symbol}}) {
        SCOPED_TRACE(c.what);
        TVectorOfPicObj pasted;
        {
            CDocumentPage* scene = c.doc->GetFirstPage();
            TransactionBlock block(scene);
            block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(103));
            ASSERT_TRUE(XKSClipboardUtilities::ReadObjectsFromClipboard(c.doc, c.page, kNoParentID, bytes.Vector(),
                                                                          pasted, false));
            ASSERT_EQ(pasted.size(), 1u);
            // The test places the text itself: on the symbol's first keyframe, or on the other
            // document's scene.
            CPicObj* into = c.page ? c.page->GetContent()->GetLayerFromIndex(0)->GetFirstChild() : otherFrame;
            into->AddChild(pasted[0], CPicObj::kLast);
            block.EndTransaction();
        }
        ASSERT_TRUE(pasted[0]->IsPicText());
        auto* read = static_cast<CPicText*>(pasted[0]);
        CFontElem* item = c.doc->GetFirstFont();
        ASSERT_NE(item, nullptr) << "the font item came along";
        EXPECT_EQ(item->GetNextFont(), nullptr) << "one font item";
        EXPECT_EQ(CFontElem::FindFontElem(c.doc, u"Body*"), item);
        // In its own document the text has to bind to the very item it was copied with.
        if (c.doc == &source)
            EXPECT_EQ(item, body);
        EXPECT_EQ(item->GetTextStyle()->GetFontName(), face.GetFontName());
        // The pasted style still names the item, while the item names the face. Had the paste
        // written the face into the text, later changes to the item would pass it by.
        EXPECT_EQ(read->styles[size_t(read->glyphs[0].styleIndex)].GetFontName(), CString(u"Body*"));
        read->Compose(false);
        // The same advances as in the source mean the same face: the name was resolved in the
        // receiving document before the layout.
        EXPECT_EQ(advances(*read), copied);
    }
    EXPECT_EQ(theClipContext, nullptr);
}

}  // namespace
}  // namespace xksbind
