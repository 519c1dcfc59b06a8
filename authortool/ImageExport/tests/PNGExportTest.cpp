/*
 * Exports pages, bit buffers and a library item to scratch files, then reads them back and
 * compares header fields and pixels. The simplified reader converts every image to RGBA, which
 * hides how it was stored, so ReadPngFile takes the colour type and the tRNS chunk from the raw
 * bytes first. The pngcheck and PIL checks are extras that do not fail a test when the tool gives
 * no answer. Drawing coordinates are twentieths of a pixel, so 800 units make 40 pixels.
 */
#include "ImageExport/PNGExport.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "AppFramework/SketchDocStage.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "playerengine/BitBuffer.h"

namespace {

using namespace importtest;

// A PNG file as libpng's simplified reader gives it: the header's colour
// type, whether a tRNS chunk is there, and straight RGBA pixels.
struct ReadPng {
    bool ok = false;
    int width = 0;
    int height = 0;
    int colorType = -1;
    bool hasTRNS = false;
    std::vector<uint8_t> rgba;
    // Packs the bytes R, G, B, A as 0xAARRGGBB so that results compare directly with the colour
    // constants: FF 00 00 80 becomes 0x80FF0000. The position must lie inside the image, and the
    // read must have succeeded.
    uint32_t Pixel(int x, int y) const
    {
        const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
        return static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
    }
};

ReadPng ReadPngFile(const std::string& path)
{
    ReadPng read;
    const std::vector<uint8_t> bytes = ReadFile(path);
    // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes. A file that is absent reads
    // as empty and returns here with ok still false.
    if (bytes.size() < 33)
        return read;
    // The signature takes 8 bytes, the chunk's length and type 8, width and height 8 and the bit
    // depth 1, which puts the colour type at offset 25.
    read.colorType = bytes[25];
    // The chunks after the header.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
                                bytes[at + 3];
        if (std::memcmp(bytes.data() + at + 4, "tRNS", 4) == 0)
            read.hasTRNS = true;
        // A chunk's length counts its data alone; the length field, type and checksum add 12. IHDR
        // with 13 data bytes thus leads from 8 to 33.
        at += 12 + length;
    }
    png_image image;
    // The simplified reader requires a cleared structure with its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return read;
    // Beginning the read fills in the file's own format, so the wanted one is set afterwards, and
    // before PNG_IMAGE_SIZE, which computes the buffer from it.
    image.format = PNG_FORMAT_RGBA;
    read.width = static_cast<int>(image.width);
    read.height = static_cast<int>(image.height);
    read.rgba.resize(PNG_IMAGE_SIZE(image));
    // The output keeps its alpha, so no background colour is needed, and a stride of 0 means rows
    // without padding, as Pixel expects.
    read.ok = png_image_finish_read(&image, nullptr, read.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return read;
}

bool PngCheckPasses(const std::string& path)
{
    // Without the tool installed the check counts as passed.
    if (std::system("command -v pngcheck >/dev/null 2>&1") != 0)
        return true;
    return std::system(("pngcheck -q '" + path + "' >/dev/null 2>&1").c_str()) == 0;
}

TEST(PNGExport, TheDepthFormatDecidesTheColourType)
{
    struct Case {
        int depth;
        uint8_t backgroundAlpha;
        int colorType;
        bool trns;
        uint32_t corner;  // an empty stage pixel
    };
    // Only the 32-bit image leaves the empty stage transparent; the other depths paint the
    // background. A palette image gets a tRNS chunk only when the background is not opaque.
    const Case cases[] = {
        {PNGExport::kDepth32, 255, 6, false, 0x00000000},
        {PNGExport::kDepth24, 255, 2, false, 0xFF3366CC},
        {PNGExport::kDepth8, 255, 3, false, 0xFF3366CC},
        {PNGExport::kDepth8, 128, 3, true, 0x80000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + std::to_string(c.backgroundAlpha));
        ImportDocument d;
        SRGB background;
        background.all = 0xFF3366CC;
        StageOf(*d.doc).SetBackgroundColor(background);
        picshapetest::AddFilledRect(d.frame, SRECT{0, 400, 0, 400}, 0xFFFF0000u);
        const std::string path = ScratchPath("depth.png");
        PNGExport exporter;
        exporter.Setup(CString::FromUtf8(path), d.doc, false);
        // The bounds cover 40 by 40 pixels and the red square the top left 20 by 20, so (5, 5)
        // falls on the square and (35, 35) on empty stage.
        exporter.exportBounds = SRECT{0, 800, 0, 800};
        exporter.width = exporter.height = 40;
        exporter.depthFormat = c.depth;
        // The stage colour set above is opaque, so the translucent case switches to the exporter's
        // own background, whose alpha 0x80 is 128.
        if (c.backgroundAlpha < 255) {
            exporter.backgroundType = 1;
            exporter.background.all = 0x803366CC;
        }
        ASSERT_TRUE(exporter.ExportImage(d.scene, 0, false));
        EXPECT_TRUE(PngCheckPasses(path));
        const ReadPng read = ReadPngFile(path);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.colorType, c.colorType);
        EXPECT_EQ(read.hasTRNS, c.trns);
        EXPECT_EQ(read.width, 40);
        EXPECT_EQ(read.Pixel(5, 5), 0xFFFF0000u) << "the red square";
        // For a corner that is not opaque only the alpha is compared; the zero colour bytes in
        // those table rows are not an expectation.
        if (c.corner >> 24 != 255)
            EXPECT_EQ(read.Pixel(35, 35) >> 24, c.corner >> 24) << "the background's alpha";
        else
            EXPECT_EQ(read.Pixel(35, 35), c.corner);
        if (c.depth == PNGExport::kDepth32) {
            const std::string pil = DescribeWithPil(path, "5,5 35,35");
            if (!pil.empty()) {
                EXPECT_NE(pil.find("PNG RGBA 40x40"), std::string::npos) << pil;
                EXPECT_NE(pil.find("5,5 255 0 0 255"), std::string::npos) << pil;
                EXPECT_NE(pil.find("35,35 0 0 0 0"), std::string::npos) << pil;
            }
        }
    }
}

TEST(PNGExport, ABitBufferIsWrittenStraightAndLeftAsItWas)
{
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(3, 1));
    // Written straight, the red becomes 128 * 255 / 128 = 255, hence 0x80FF0000 in the file.
    buffer.Row(0)[0] = 0x80800000;  // half-transparent red, premultiplied
    buffer.Row(0)[1] = 0x00000000;
    buffer.Row(0)[2] = 0xFF00FF00;
    buffer.SetHasAlpha(true);
    const std::string path = ScratchPath("buffer.png");
    PNGExport exporter;
    ASSERT_TRUE(exporter.ExportFromBitBuffer(&buffer, CString::FromUtf8(path)));
    const ReadPng read = ReadPngFile(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.colorType, 6);
    EXPECT_EQ(read.Pixel(0, 0), 0x80FF0000u) << "red 255 at alpha 128";
    EXPECT_EQ(read.Pixel(1, 0), 0u);
    EXPECT_EQ(read.Pixel(2, 0), 0xFF00FF00u);
    // The export has to hand the buffer back in its premultiplied form, because the caller goes on
    // using it.
    EXPECT_EQ(buffer.Row(0)[0], 0x80800000u) << "premultiplied again";
    // Without alpha: RGB; a palette buffer: its table.
    buffer.SetHasAlpha(false);
    ASSERT_TRUE(exporter.ExportFromBitBuffer(&buffer, CString::FromUtf8(path)));
    EXPECT_EQ(ReadPngFile(path).colorType, 2);
    SColorTable table{};
    table.n = 2;
    table.colors[0].all = 0xFF0000FF;
    // Table colours are already straight, unlike the 32-bit rows: this entry comes back as it is,
    // where a premultiplied one would be 0x40400000.
    table.colors[1].all = 0x40FF0000;
    CBitBuffer indexed;
    ASSERT_TRUE(indexed.CreateBits(2, 1, 8, &table));
    // Pixel 0 is not set and is expected to be index 0, the opaque blue.
    indexed.Row8(0)[1] = 1;
    ASSERT_TRUE(exporter.ExportFromBitBuffer(&indexed, CString::FromUtf8(path)));
    const ReadPng palette = ReadPngFile(path);
    EXPECT_EQ(palette.colorType, 3);
    EXPECT_TRUE(palette.hasTRNS);
    EXPECT_EQ(palette.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(palette.Pixel(1, 0), 0x40FF0000u);
    // Nothing to write.
    CBitBuffer none;
    // A buffer without bits and an empty path are each refused with false.
    EXPECT_FALSE(exporter.ExportFromBitBuffer(&none, CString::FromUtf8(path)));
    EXPECT_FALSE(exporter.ExportFromBitBuffer(&buffer, CString()));
}

TEST(PNGExport, ASequenceTakesItsSizeFromTheFirstFrame)
{
    ImportDocument d;
    // Content of 301 by 150.5 pixels on three frames.
    d.frame->SetDuration(3);
    picshapetest::AddFilledRect(d.frame, SRECT{0, 6020, 0, 3010}, 0xFF00FF00u);
    CPicBounds bounds;
    d.scene->GetContent()->GetBounds(&bounds, false, false);
    const std::string path = ScratchPath("seq.png");
    PNGExport exporter;
    exporter.Setup(CString::FromUtf8(path), d.doc, false);
    // Width and height are left at 0, so the first frame has to work them out: 6020 / 20 = 301,
    // and 3010 / 20 = 150.5, which loses its half pixel. Later frames reuse the stored size, so
    // the whole sequence matches.
    exporter.exportBounds = bounds.m_rect;
    ASSERT_TRUE(exporter.ExportMovie(false, nullptr));
    EXPECT_EQ(exporter.width, 301);
    EXPECT_EQ(exporter.height, 150);
    for (const char* name : {"seq0001.png", "seq0002.png", "seq0003.png"}) {
        SCOPED_TRACE(name);
        const ReadPng read = ReadPngFile(ScratchPath(name));
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.width, 301);
        EXPECT_EQ(read.height, 150);
        EXPECT_TRUE(PngCheckPasses(ScratchPath(name)));
    }
}

TEST(PNGExport, ALibraryItemIsDrawnAtTheResolution)
{
    ImportDocument d;
    SBitmap pixels;
    ASSERT_TRUE(pixels.Create(SBitmapCore::format32, 72, 36, nullptr));
    for (int32_t y = 0; y < 36; ++y)
        for (int32_t x = 0; x < 72; ++x)
            reinterpret_cast<uint32_t*>(pixels.bits + y * pixels.rowBytes)[x] = 0xFF2040E0;
    auto* item = new CMediaBits;
    item->CreateBits(d.doc, &pixels, true);
    std::unique_ptr<CPicObj> instance(item->MakePicObj());
    const std::string path = ScratchPath("item.png");
    struct Case {
        int32_t resolution;
        int width;
    };
    // Resolution is 16.16 fixed point, so 0x480000 is 72 dots per inch and draws the 72-pixel item
    // one to one. With 0 the item comes out as at 96 dots per inch: 72 * 96 / 72 = 96.
    for (const Case& c : {Case{0, 96}, Case{0x480000, 72}}) {
        SCOPED_TRACE(c.resolution);
        PNGExport exporter;
        exporter.Setup(CString::FromUtf8(path), nullptr, false);
        // There is no document to supply a stage, so the bounds come from the item itself.
        instance->GetExtents(&exporter.exportBounds);
        exporter.resolution = c.resolution;
        ASSERT_TRUE(exporter.ExportFromLibrary(instance.get()));
        const ReadPng read = ReadPngFile(path);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.width, c.width);
        // The centre is sampled to stay clear of edges that scaling may blend.
        EXPECT_EQ(read.Pixel(c.width / 2, read.height / 2), 0xFF2040E0u);
    }
    // Too large a drawing is refused with the message, and nothing written.
    AlertLog log;
    PNGExport huge;
    huge.Setup(CString::FromUtf8(ScratchPath("huge.png")), nullptr, false);
    // At 72 dots per inch this is 8001 pixels wide, one more than kMaxSide allows.
    huge.exportBounds = SRECT{0, 20 * 8001, 0, 200};
    huge.resolution = 0x480000;
    EXPECT_FALSE(huge.ExportFromLibrary(instance.get()));
    EXPECT_EQ(log.alerts.size(), 1u);
    EXPECT_TRUE(ReadFile(ScratchPath("huge.png")).empty());
}

TEST(PNGExport, TheProfileAndTheFreshOptions)
{
    PNGExport exporter;
    exporter.depthFormat = PNGExport::kDepth8;
    exporter.filterType = 7;
    exporter.background.all = 0x7F010203;
    exporter.WriteProfile();
    // The two exporters share nothing but the preference section, so matching values prove that
    // they were stored and read back.
    PNGExport loaded;
    loaded.LoadProfile();
    EXPECT_EQ(loaded.depthFormat, PNGExport::kDepth8);
    EXPECT_EQ(loaded.filterType, 7);
    EXPECT_EQ(loaded.background.all, 0x7F010203u);
    EXPECT_EQ(loaded.ColorDepth(), 8);
    // Alpha 0x7F is below 255, and that is enough for a palette image to need transparency.
    EXPECT_TRUE(loaded.UseAlphaChannel()) << "an 8-bit image with a clear background";
    // The false result does not mean that nothing changed: the size is taken, and the loaded 8-bit
    // depth and background give way to fresh defaults.
    EXPECT_FALSE(loaded.SetOptionsFromFile(CString(), 10, 20));
    EXPECT_EQ(loaded.width, 10);
    EXPECT_EQ(loaded.depthFormat, PNGExport::kDepth32);
    EXPECT_EQ(loaded.resolution, 0x480000);
    EXPECT_EQ(loaded.background.all, 0xFFFFFFFFu);
    EXPECT_EQ(loaded.FileExtension(), CString(u"png"));
    // Filter 7 writes unfiltered rows that still read back.
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(5, 5));
    PNGExport unfiltered;
    unfiltered.filterType = 7;
    const std::string path = ScratchPath("unfiltered.png");
    ASSERT_TRUE(unfiltered.ExportFromBitBuffer(&buffer, CString::FromUtf8(path)));
    // This shows only that the file decodes; the filter bytes of the rows are not inspected.
    EXPECT_TRUE(ReadPngFile(path).ok);
}

} // namespace
