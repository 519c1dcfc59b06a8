#include "ObjectStore/standin/MediaImport.h"

#include <gtest/gtest.h>

#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/MediaBits.h"
#include "ImportExport/PNGImport.h"
#include "ObjectStore/MediaSound.h"

namespace {

using namespace importtest;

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
    png.samples.assign(5 * 4 * 3, 90);
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        bool imported;
        int width;
    };
    const Case cases[] = {
        {"a.png", PngBytes(png), true, 5},
        {"b.jpg", JpegBytes(7, 3, 1, 72, 72), true, 7},
        {"c.gif", gif, true, 3},
        {"d.png", {'n', 'o', 'p', 'e'}, false, 0},
        {"e.wav", {'R', 'I', 'F', 'F'}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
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
    EXPECT_FALSE(DoFileImportToLibraryForXKS(nullptr, WriteScratchFile("a.png", PngBytes(png)), name));
}

TEST(LibraryFiles, BitmapsAreWrittenAsTheExtensionNames)
{
    ImportDocument d;
    PngSpec png;
    png.width = 6;
    png.height = 2;
    png.colorType = 6;
    for (int i = 0; i < 12; ++i)
        png.samples.insert(png.samples.end(), {200, 100, 50, static_cast<uint16_t>(i < 6 ? 255 : 0)});
    CString name;
    ASSERT_TRUE(DoFileImportToLibraryForXKS(d.doc, WriteScratchFile("src.png", PngBytes(png)), name));
    CMediaBits* item = d.Bitmaps().at(0);
    struct Case {
        const char* file;
        bool written;
    };
    for (const Case& c : {Case{"out.png", true}, Case{"out.PNG", true}, Case{"out.jpg", true},
                          Case{"out.gif", false}, Case{"out.jpeg", false}}) {
        SCOPED_TRACE(c.file);
        const std::string path = ScratchPath(c.file);
        EXPECT_EQ(DoFileExportFromLibrary(item, CString::FromUtf8(path), -1), c.written);
        EXPECT_EQ(!ReadFile(path).empty(), c.written);
    }
    // The PNG reads back at the item's size with its transparency.
    CMediaBits back;
    back.compressionKind = CMediaBits::kLossless;
    const std::vector<uint8_t> bytes = ReadFile(ScratchPath("out.png"));
    ASSERT_TRUE(ImportPNG(CString(), nullptr, &back, false, nullptr, false, bytes.data(), bytes.size(), true));
    EXPECT_EQ(back.bitmap.width, 6);
    EXPECT_EQ(back.bitmap.GetRGBPixel(0, 1) >> 24, 0u);
    EXPECT_EQ(back.bitmap.GetRGBPixel(0, 0) >> 24, 255u);
    // A sound is no bitmap.
    auto* sound = new CMediaSound;
    sound->CreateSound(d.doc, nullptr);
    EXPECT_FALSE(DoFileExportFromLibrary(sound, CString::FromUtf8(ScratchPath("s.png")), -1));
    EXPECT_FALSE(DoFileExportFromLibrary(nullptr, CString::FromUtf8(ScratchPath("n.png")), -1));
}

} // namespace
