/*
 * Checks that a file put into a document's library turns into the right items, that a library
 * bitmap goes back out to disk, and that temporary files vanish with their holder. Test bytes are
 * built in memory, written to a scratch file and imported into a new document, whose bitmaps,
 * symbols and alerts are then inspected. An import works through a page of its own, so the symbol
 * tests count symbols before and after: the page may end in the trash or stay as a movie clip. The
 * export test feeds its result back through the PNG importer to prove the pixels survived.
 */
#include "ImportExport/LibraryFiles.h"

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"

#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/MediaBits.h"
#include "ImportExport/PNGImport.h"
#include "ObjectStore/MediaSound.h"

namespace {

using namespace importtest;

// The three readable files have different widths (5, 7 and 3), so a width check also proves that
// the bitmap came from this case's file.
TEST(LibraryFiles, ImageFilesBecomeItemsNamedAfterThem)
{
    const std::vector<std::array<uint8_t, 3>> colours = {{255, 0, 0}, {0, 0, 255}};
    std::vector<uint8_t> gif = GifHeader(3, 2, colours);
    GifImage(gif, 0, 0, 3, 2, {0, 1, 0, 1, 0, 1}, 2);
    GifTrailer(gif);
    PngSpec png;
    png.width = 5;
    png.height = 4;
    png.colorType = 2;
    // Colour type 2 has three samples a pixel, hence 5 * 4 * 3 = 60 values.
    png.samples.assign(5 * 4 * 3, 90);
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        bool imported;
        int width;
    };
    // d.png has the right extension but no PNG bytes, so the name alone must not be enough. e.wav
    // stops after its first four bytes.
    const Case cases[] = {
        {"a.png", PngBytes(png), true, 5},
        {"b.jpg", JpegBytes(7, 3, 1, 72, 72), true, 7},
        {"c.gif", gif, true, 3},
        {"d.png", {'n', 'o', 'p', 'e'}, false, 0},
        {"e.wav", {'R', 'I', 'F', 'F'}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new document for each case keeps the counts exact: one bitmap after a success, no
        // media at all after a refusal.
        ImportDocument d;
        CString name;
        EXPECT_EQ(DoFileImportToLibraryForXKS(d.doc, WriteScratchFile(c.file, c.bytes), name), c.imported);
        if (!c.imported) {
            EXPECT_TRUE(d.Media().empty()) << "nothing joins the library";
            continue;
        }
        EXPECT_EQ(name, CString::FromUtf8(c.file));
        ASSERT_EQ(d.Bitmaps().size(), 1u);
        EXPECT_EQ(d.Bitmaps()[0]->GetLabel(), name);
        EXPECT_EQ(d.Bitmaps()[0]->bitmap.width, c.width);
    }
    CString name;
    // The PNG here is a readable one, so the refusal can only come from the null document.
    EXPECT_FALSE(DoFileImportToLibraryForXKS(nullptr, WriteScratchFile("a.png", PngBytes(png)), name));
}

TEST(LibraryFiles, BitmapsAreWrittenAsTheExtensionNames)
{
    ImportDocument d;
    PngSpec png;
    png.width = 6;
    png.height = 2;
    png.colorType = 6;
    // Pixels 0 to 5 fill the first row with alpha 255 and pixels 6 to 11 the second with alpha 0.
    // The read-back below relies on this split.
    for (int i = 0; i < 12; ++i)
        png.samples.insert(png.samples.end(), {200, 100, 50, static_cast<uint16_t>(i < 6 ? 255 : 0)});
    CString name;
    ASSERT_TRUE(DoFileImportToLibraryForXKS(d.doc, WriteScratchFile("src.png", PngBytes(png)), name));
    CMediaBits* item = d.Bitmaps().at(0);
    struct Case {
        const char* file;
        bool written;
    };
    // The extension picks the format whatever its case, so out.PNG is written like out.png. The
    // spelling out.jpeg is refused although out.jpg works.
    for (const Case& c : {Case{"out.png", true}, Case{"out.PNG", true}, Case{"out.jpg", true},
                          Case{"out.gif", false}, Case{"out.jpeg", false}}) {
        SCOPED_TRACE(c.file);
        const std::string path = ScratchPath(c.file);
        EXPECT_EQ(DoFileExportFromLibrary(item, CString::FromUtf8(path), -1), c.written);
        // A refused export must leave nothing behind: reading the path has to give no bytes, not
        // just a false return.
        EXPECT_EQ(!ReadFile(path).empty(), c.written);
    }
    // The PNG reads back at the item's size with its transparency.
    CMediaBits back;
    back.compressionKind = CMediaBits::kLossless;
    const std::vector<uint8_t> bytes = ReadFile(ScratchPath("out.png"));
    ASSERT_TRUE(ImportPNG(CString(), nullptr, &back, false, nullptr, false, bytes.data(), bytes.size(), true));
    EXPECT_EQ(back.bitmap.width, 6);
    // The top byte of a pixel is its alpha. (0, 1) lies in the transparent second row, (0, 0) in
    // the opaque first one.
    EXPECT_EQ(back.bitmap.GetRGBPixel(0, 1) >> 24, 0u);
    EXPECT_EQ(back.bitmap.GetRGBPixel(0, 0) >> 24, 255u);
    // A sound is no bitmap.
    auto* sound = new CMediaSound;
    sound->CreateSound(d.doc, nullptr);
    EXPECT_FALSE(DoFileExportFromLibrary(sound, CString::FromUtf8(ScratchPath("s.png")), -1));
    EXPECT_FALSE(DoFileExportFromLibrary(nullptr, CString::FromUtf8(ScratchPath("n.png")), -1));
}

// The symbols of the document outside the trash, and all of them.
struct SymbolCount {
    int live = 0;
    int all = 0;
};

// Walks the document's chain of symbols once. A page whose parent is the trash folder counts in
// `all` but not in `live`, so moving a symbol to the trash lowers `live` by one and leaves `all`
// as it was.
SymbolCount CountSymbols(CSketchDoc* doc)
{
    SymbolCount count;
    for (CDocumentPage* page = doc->GetFirstSymbol(); page; page = page->GetNextPage()) {
        ++count.all;
        if (!(page->GetParentID() == kTrashFolderID))
            ++count.live;
    }
    return count;
}

TEST(LibraryFiles, TheImportPageGoesWhenItHoldsOnlyTheItemsInstance)
{
    ImportDocument d;
    // Counted before the import, because the checks compare differences and so do not depend on
    // what symbols a new document starts with.
    const SymbolCount before = CountSymbols(d.doc);
    PngSpec png;
    png.width = 3;
    png.height = 3;
    png.colorType = 2;
    png.samples.assign(3 * 3 * 3, 10);
    AlertLog alerts;
    CString name;
    ASSERT_TRUE(DoFileImportToLibraryForXKS(d.doc, WriteScratchFile("one.png", PngBytes(png)), name));
    EXPECT_EQ(name, CString(u"one.png"));
    EXPECT_TRUE(alerts.alerts.empty());
    ASSERT_EQ(d.Bitmaps().size(), 1u);
    EXPECT_FALSE(d.Bitmaps()[0]->GetParentID() == kTrashFolderID) << "the item stays in the library";
    const SymbolCount after = CountSymbols(d.doc);
    EXPECT_EQ(after.live, before.live) << "no new symbol";
    // Together the two counts tell a trashed page from one that was never made: `live` is
    // unchanged while `all` grows by one.
    EXPECT_EQ(after.all, before.all + 1) << "the page went to the trash";
}

// An animated GIF fills several frames of the page: the page stays as a
// movie clip (named after the file unless an item already is).
TEST(LibraryFiles, AnImportOfSeveralFramesIsKeptAsAClip)
{
    ImportDocument d;
    const SymbolCount before = CountSymbols(d.doc);
    const std::vector<std::array<uint8_t, 3>> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    std::vector<uint8_t> gif = GifHeader(4, 4, colours, 3);
    // Each frame is 16 pixels of one palette index, 0, 1 and 2 in turn, so the three images are
    // solid red, green and blue.
    for (int i = 0; i < 3; ++i) {
        GifControl(gif, 10, -1, 1);
        GifImage(gif, 0, 0, 4, 4, std::vector<uint8_t>(16, static_cast<uint8_t>(i)), 2);
    }
    GifTrailer(gif);
    AlertLog alerts;
    CString name;
    ASSERT_TRUE(DoFileImportToLibraryForXKS(d.doc, WriteScratchFile("moving.gif", gif), name));
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(d.Bitmaps().size(), 3u);
    const SymbolCount after = CountSymbols(d.doc);
    ASSERT_EQ(after.live, before.live + 1);
    CDocumentPage* kept = nullptr;
    // Keeps the last symbol outside the trash. The name and type checks that follow show it to be
    // the clip the import added.
    for (CDocumentPage* page = d.doc->GetFirstSymbol(); page; page = page->GetNextPage())
        if (!(page->GetParentID() == kTrashFolderID))
            kept = page;
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->IsMultiFrame());
    EXPECT_EQ(kept->GetSymbolType(), CDocumentPage::kMovieClip);
    EXPECT_FALSE(kept->IsTemporary());
    // The labels are compared in the order Bitmaps() gives them, which is not the order of import:
    // the first image carries the file's name yet stands last.
    std::vector<std::string> bitmaps;
    for (CMediaBits* bitmap : d.Bitmaps())
        bitmaps.push_back(bitmap->GetLabel().ToUtf8());
    // The first image took the file's name, so the clip keeps its own.
    EXPECT_EQ(bitmaps, (std::vector<std::string>{"Bitmap 2", "Bitmap 3", "moving.gif"}));
    EXPECT_EQ(name.ToUtf8(), "moving.gif");
    EXPECT_EQ(kept->GetName().ToUtf8(), "Symbol 1");
}

TEST(LibraryFiles, FilesThatDoNotReadSayWhyAndLeaveNoSymbol)
{
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* said;
    };
    // An AIFF file is not stored in a document folder in its own format:
    // even a readable one fails here. An MPEG-4 file says what it needs.
    std::vector<uint8_t> aiff{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F'};
    const char* reading = "problems reading them";
    // Each file starts like its format and then ends: the PNG has its signature and three stray
    // bytes, the MP3 an empty ID3 tag, the FLV its nine-byte header. The MP4 is a single 16-byte
    // ftyp box, enough to be recognised and given its own message.
    const Case cases[] = {
        {"bad.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3}, reading},
        {"s.aif", aiff, reading},
        {"s.mp3", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}, reading},
        {"v.flv", {'F', 'L', 'V', 1, 5, 0, 0, 0, 9}, reading},
        {"clip.mp4", {0, 0, 0, 16, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0},
         "Encode it into FLV first: File > Import > Import to Library encodes it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ImportDocument d;
        const SymbolCount before = CountSymbols(d.doc);
        AlertLog alerts;
        CString name;
        EXPECT_FALSE(DoFileImportToLibraryForXKS(d.doc, WriteScratchFile(c.file, c.bytes), name));
        ASSERT_FALSE(alerts.alerts.empty());
        // An import may raise more than one alert, so the text is looked for in the last.
        EXPECT_NE(alerts.alerts.back().text.find(c.said), std::string::npos) << alerts.alerts.back().text;
        // Just the live count is compared. A failed import may leave its page or items in the
        // trash, which the loop below allows too.
        EXPECT_EQ(CountSymbols(d.doc).live, before.live);
        for (CMediaElem* item : d.Media())
            EXPECT_TRUE(item->GetParentID() == kTrashFolderID) << "nothing new in the library";
    }
}

TEST(LibraryFiles, TemporaryFilesLiveInAPrivateFolderThatGoesWithThem)
{
    // Declared outside the block so that the folder's path outlives the holders and can be looked
    // up after they are destroyed.
    std::string folder;
    {
        // With the slashes and dots dropped, "p/../ng" becomes "png". Taken as it stands it would
        // lead the path into another folder.
        const CLibraryTemporaryFile holder(CString(u"p/../ng"));
        const std::string path = holder.Path().ToUtf8();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.substr(path.rfind('/')), "/media.png") << "the extension names no folder";
        folder = path.substr(0, path.rfind('/'));
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        // Mode 0700 lets the owner alone list, enter or change the folder.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // The unnamed stream closes at the end of this statement, so the file exists on disk and
        // the holder has a folder with something in it to remove.
        std::ofstream(path) << "x";
        const CLibraryTemporaryFile other(CString(u"png"));
        EXPECT_NE(other.Path(), holder.Path());
    }
    struct stat info {};
    EXPECT_NE(stat(folder.c_str(), &info), 0) << "the folder and its file are gone";
}

} // namespace
