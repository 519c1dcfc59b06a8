// The selection written as a document of its own: only the selected
// objects and the lifted drawing parts go, in a package an independent
// reader accepts; the stage keeps its objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "AppFramework/LaunchAndEditList.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/standin/MediaImport.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicShape.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;
namespace fs = std::filesystem;

std::string ExternalTestDir()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    // The text of the temporary path lives until the end of this full expression, which is long
    // enough for the path to be built from it.
    fs::path dir = fs::path(root ? root : fs::temp_directory_path().c_str()) / "launch-edit";
    fs::create_directories(dir);
    return dir.string();
}

// The named member of a package, read by the system's unzip.
std::string ExternalUnzipMember(const std::string& package, const char* member)
{
    std::string out;
    // The quotes let the package's path contain blanks, and unzip's complaints are thrown away. A
    // failed start or a missing member thus ends as an empty string, which the caller has to check
    // for.
    const std::string command = "unzip -p '" + package + "' " + member + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

int ExternalCount(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search goes on one character after each hit. "<DOMShape" counts opening tags alone,
    // since a closing tag has a slash after the bracket.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(SketchViewExternal, TheSelectionIsWrittenAsADocumentOfItsOwn)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({3});
    layer->SetCurrent();
    CPicFrame* frame = layer->FindFrame(0);
    AddFilledRect(frame, SRECT{4000, 5000, 0, 1000}, kRed);
    AddFilledRect(frame, SRECT{6000, 7000, 0, 1000}, kRed);
    // The contour search works in shape units, which are twips shifted left by shapeUnitShift. The
    // point (4500, 500) lies in the first square, so that one is selected and the square at 6000
    // is not.
    SPOINT inside{4500 << shapeUnitShift, 500 << shapeUnitShift};
    ShapeContourSelect(ShapeFindContour(&frame->shape, &inside), 1);
    auto* chosen = new CPicShape;
    frame->AddChild(chosen);
    AddFilledRect(chosen, SRECT{0, 1000, 0, 1000}, kRed);
    chosen->SetObjectBits(CPicShape::kDrawingObject);
    chosen->Select(true, true);
    // This drawing object is not selected and must not turn up in the written document.
    auto* left = new CPicShape;
    frame->AddChild(left);
    AddFilledRect(left, SRECT{2000, 3000, 0, 1000}, kRed);
    left->SetObjectBits(CPicShape::kDrawingObject);
    TestSketchView view;
    view.SetPage(&d.scene);

    // Without a path there is nowhere to write, so null and an empty string are both refused.
    EXPECT_FALSE(view.WriteXKSForLaunchEdit(nullptr));
    EXPECT_FALSE(view.WriteXKSForLaunchEdit(u""));

    const std::string package = ExternalTestDir() + "/Selection.xks";
    // A package left by an earlier run would satisfy the check for existence, so it is removed
    // first.
    fs::remove(package);
    ASSERT_TRUE(view.WriteXKSForLaunchEdit(CString::FromUtf8(package).Str().c_str()));
    ASSERT_TRUE(fs::exists(package));
    // The contents are checked with the system's unzip. Where there is none, the rest of the test
    // is skipped and does not fail.
    if (std::system("command -v unzip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no unzip";
    EXPECT_EQ(0, std::system(("unzip -tq '" + package + "' >/dev/null").c_str()));
    const std::string dom = ExternalUnzipMember(package, "DOMDocument.xml");
    ASSERT_FALSE(dom.empty());
    // The drawing object and the lifted square, in a keyframe three frames
    // long.
    EXPECT_EQ(2, ExternalCount(dom, "<DOMShape")) << dom.substr(0, 2000);
    EXPECT_NE(std::string::npos, dom.find("duration=\"3\"")) << dom.substr(0, 2000);
    // The stage keeps what it had.
    EXPECT_EQ(chosen, frame->GetFirstChild());
    EXPECT_EQ(left, chosen->GetNext());
    ASSERT_NE(nullptr, left->GetNext());
    // The selected square has been lifted out of the frame's own shape and now stands as a floater
    // behind the two drawing objects.
    EXPECT_TRUE(left->GetNext()->IsFloater());
    fs::remove(package);
}

} // namespace

namespace {

// An edited file whose changes and update answers the test scripts.
class ExternalFakeItem : public CLaunchAndEditItem
{
public:
    ExternalFakeItem(void* watched, bool changed, bool updates, int* updatesSeen, int* gone)
        : m_watched(watched), m_changed(changed), m_updates(updates), m_updatesSeen(updatesSeen), m_gone(gone)
    {
    }
    // Counts destructions, which is how the test sees that the list deletes the items it drops.
    ~ExternalFakeItem() override { ++*m_gone; }
    CString GetFilePath() override { return CString(u"/tmp/edited.png"); }
    bool FileModified() override { return m_changed; }
    bool Update() override
    {
        // Counted before the result is returned, so a failing update is seen as well.
        ++*m_updatesSeen;
        return m_updates;
    }
    // Equal to itself alone, so the four items do not count as the same although they share one
    // file path.
    bool Equals(CLaunchAndEditItem* other) override { return other == this; }
    bool References(void* item) override { return item == m_watched; }

private:
    void* m_watched;
    bool m_changed;
    bool m_updates;
    int* m_updatesSeen;
    int* m_gone;
};

TEST(SketchViewExternal, TheEditListChecksItsFilesWhenTheApplicationComesBack)
{
    TestSketchView view;
    EXPECT_EQ(nullptr, view.GetExternalEditList());
    int updates = 0, gone = 0;
    // Just the addresses of these four matter: each gives its item something distinct to refer to.
    int a = 0, b = 0, c = 0, d = 0;
    // Changed and failing, changed and failing (must not be skipped),
    // changed and updating, unchanged.
    EXPECT_TRUE(view.AddToExternalEditList(new ExternalFakeItem(&a, true, false, &updates, &gone)));
    view.AddToExternalEditList(new ExternalFakeItem(&b, true, false, &updates, &gone));
    view.AddToExternalEditList(new ExternalFakeItem(&c, true, true, &updates, &gone));
    view.AddToExternalEditList(new ExternalFakeItem(&d, false, false, &updates, &gone));
    ASSERT_NE(nullptr, view.GetExternalEditList());
    // Losing the focus checks nothing; the files are looked at when the application becomes
    // active.
    view.AppActivated(false);
    EXPECT_EQ(0, updates);
    view.AppActivated(true);
    // Three of the four items report a change, so three updates run. The two that fail are
    // deleted, and the updated one and the unchanged one stay. Two failures stand side by side
    // because removing an entry while walking a list can easily skip the next one.
    EXPECT_EQ(3, updates);
    EXPECT_EQ(2, gone);
    EXPECT_EQ(2u, view.GetExternalEditList()->GetCount());
    // One item per destroyed media item goes.
    view.GetExternalEditList()->DeleteItemReferencing(&d);
    // The item is found through References, by the address of d. The one that remains is the item
    // that updated.
    EXPECT_EQ(3, gone);
    EXPECT_EQ(1u, view.GetExternalEditList()->GetCount());
}

} // namespace

namespace {

CMediaBits* ExternalBitmap(CSketchDoc& doc, const char16_t* name)
{
    auto* item = new CMediaBits;
    // The label doubles as the name of the picture's file in the LIBRARY folder, which is what the
    // reload test relies on.
    item->SetLabel(name);
    item->Create(&doc, false);
    MediaDocument::AddMedia(&doc, item, nullptr);
    if (CLibraryController* controller = doc.GetLibraryController())
        controller->Add(item);
    return item;
}

// Writes a PNG of `width` by 1 pixels of one colour, dated `fromNow`.
void ExternalPng(const fs::path& path, int32_t width, std::chrono::seconds fromNow)
{
    fs::create_directories(path.parent_path());
    // One row of 32-bit pixels, so the row stride is width * 4 bytes. The width is the mark by
    // which the test tells one version of a picture from the next.
    std::vector<uint32_t> pixels(static_cast<size_t>(width), 0xff00ff00u);
    std::vector<uint8_t> png;
    ASSERT_TRUE(pngcodec::EncodePNGToMemory(pixels.data(), width, 1, width * 4, png));
    // The temporary stream is closed by the end of the statement. The date is set after that, as a
    // later write would replace it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    fs::last_write_time(path, fs::file_time_type::clock::now() + fromNow);
}

void ExternalTouch(const fs::path& path, std::chrono::seconds fromNow)
{
    fs::create_directories(path.parent_path());
    // An existing file keeps its contents and just gets a new date. A new one holds a single
    // letter, so it can also serve as a file that is no image.
    if (!fs::exists(path))
        std::ofstream(path) << "x";
    fs::last_write_time(path, fs::file_time_type::clock::now() + fromNow);
}

int32_t ExternalWidth(CMediaBits* item)
{
    // The bitmap is looked at while a reference is held, and the reference is given back
    // afterwards. An item without a loaded bitmap gives -1, which no real picture has as its
    // width.
    item->AddRef();
    const int32_t width = item->Loaded() ? item->bitmap.width : -1;
    item->Release();
    return width;
}

// A changed picture in the LIBRARY folder of a folder document is read back
// into its item once; a name leading out of the folder reads nothing; a file
// that is no image leaves the item as it was.
TEST(SketchViewExternal, ChangedLibraryFilesReloadOnceAndNeverFromOutsideTheFolder)
{
    const fs::path folder = fs::path(ExternalTestDir()) / "LiveDoc";
    fs::remove_all(folder);
    fs::create_directories(folder / "LIBRARY");
    StageDocument d;
    d.doc.SetPathName(CString::FromUtf8((folder / "LiveDoc.xks").string()).Str().c_str(), false);
    CMediaBits* inside = ExternalBitmap(d.doc, u"pic.png");
    // Seen from LIBRARY this name leads to outside.png in the document's folder. A picture 9
    // pixels wide is put exactly there, so following the name would show up as a changed width.
    CMediaBits* escaping = ExternalBitmap(d.doc, u"../outside.png");
    CMediaBits* broken = ExternalBitmap(d.doc, u"broken.png");
    // The dates are staggered: the item is 3600 seconds old, its cached file 3000 and the files in
    // LIBRARY 60. The library files are therefore newer than both, and a reload that does not
    // happen cannot be put down to an old date.
    const auto hourAgo = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count() - 3600;
    // The widths before any reload, in the order inside, escaping, broken, to compare with later.
    std::vector<int32_t> widths;
    for (CMediaBits* item : {inside, escaping, broken}) {
        item->SetModTime(CTime(hourAgo), false);
        const CString& cached = item->GetCachedXksMediaFilename();
        ASSERT_FALSE(cached.IsEmpty());
        ExternalTouch(fs::path(cached.ToUtf8()), std::chrono::seconds(-3000));
        widths.push_back(ExternalWidth(item));
    }
    ExternalPng(folder / "LIBRARY" / "pic.png", 7, std::chrono::seconds(-60));
    ExternalPng(folder / "outside.png", 9, std::chrono::seconds(-60));
    ExternalTouch(folder / "LIBRARY" / "broken.png", std::chrono::seconds(-60));
    TestSketchView view;

    // Not a folder document: the LIBRARY folder is never looked at.
    d.doc.SetOpenedAsXKSFolder(false);
    view.UpdateExternallyModifiedLibraryMedia(&d.doc);
    EXPECT_EQ(ExternalWidth(inside), widths[0]);

    d.doc.SetOpenedAsXKSFolder(true);
    view.UpdateExternallyModifiedLibraryMedia(&d.doc);
    // The 7 pixels come from pic.png, so the file was read back, and the item is marked as
    // changed.
    EXPECT_EQ(ExternalWidth(inside), 7);
    EXPECT_TRUE(inside->contentModified);
    EXPECT_EQ(ExternalWidth(escaping), widths[1]);
    EXPECT_EQ(ExternalWidth(broken), widths[2]);
    // Nothing changed since: the file is not read again.
    ExternalPng(folder / "LIBRARY" / "pic.png", 5, std::chrono::seconds(-60));
    view.UpdateExternallyModifiedLibraryMedia(&d.doc);
    // The file now holds 5 pixels but is again dated a minute ago. The width staying at 7 shows
    // that the date decides and not the contents.
    EXPECT_EQ(ExternalWidth(inside), 7);
    // Saved again later: read again.
    ExternalPng(folder / "LIBRARY" / "pic.png", 5, std::chrono::seconds(5));
    view.UpdateExternallyModifiedLibraryMedia(&d.doc);
    // The date five seconds ahead is clearly later than the reload that has just run, even if
    // dates are compared in whole seconds.
    EXPECT_EQ(ExternalWidth(inside), 5);
    fs::remove_all(folder);
}

} // namespace
