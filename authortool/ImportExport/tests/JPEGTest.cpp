/*
 * Checks JPEG import and export from both ends. The import tests feed built or damaged files to
 * ImportJPEG and look at the library item, the placed instance and the alerts; the export tests
 * write a picture and read its header back with libjpeg rather than with the code being tested.
 * Scratch names are reused between cases, so a test that expects no file has to delete the old one
 * first.
 */
#include "ImageExport/JPEGExport.h"
#include "ImportExport/JPEGImport.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <memory>

#include "AppFramework/SketchDocStage.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ImportExport/LibraryFiles.h"
#include "playerengine/BitBuffer.h"

namespace {

using namespace importtest;

// The defaults stand for a header that could not be read. unit starts at -1 because 0 is a real
// JFIF unit, meaning that the densities give only an aspect ratio.
struct JpegHeader {
    int width = 0;
    int height = 0;
    int unit = -1;
    int xDensity = 0;
    int yDensity = 0;
    bool progressive = false;
};

// The header of a JPEG file as libjpeg reads it.
JpegHeader ReadJpegHeader(const std::string& path)
{
    JpegHeader header;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A missing file yields the defaults, so a width of 0 tells a test that nothing was written.
    if (!file)
        return header;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr error{};
    // The standard error manager ends the process on a fatal error, so this helper suits only
    // files expected to have a readable header.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    // Reading the header is enough for all the fields, the progressive flag included; no scanlines
    // are decoded.
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        header.width = static_cast<int>(cinfo.image_width);
        header.height = static_cast<int>(cinfo.image_height);
        header.unit = cinfo.density_unit;
        header.xDensity = cinfo.X_density;
        header.yDensity = cinfo.Y_density;
        header.progressive = cinfo.progressive_mode;
    }
    jpeg_destroy_decompress(&cinfo);
    // libjpeg leaves the FILE open when it is destroyed, so closing it is up to this function.
    std::fclose(file);
    return header;
}

TEST(JPEGImport, TheItemKeepsTheFilesBytesAndItsInstanceTheDensity)
{
    struct Case {
        int unit, x, y;
        int32_t xScale, yScale;
    };
    // Scales are 16.16 fixed point, 72 divided by the density per inch: 72 / 96 = 0.75 = 0xC000.
    // In the third case the x density of 4 leaves y unscaled too, although 300 alone would shrink
    // it. Unit 2 is per centimetre: 50 x 2.54 = 127 per inch, and 72 x 65536 / 127 gives 37154
    // after truncation.
    const Case cases[] = {
        {1, 72, 96, 0x10000, 0xC000},   // 1.0 x 0.75
        {1, 72, 72, 0x10000, 0x10000},  // nothing to scale
        {1, 4, 300, 0x10000, 0x10000},  // a density below 5
        {0, 1, 2, 0x10000, 0x10000},    // an aspect ratio only
        {2, 50, 50, static_cast<int32_t>(4718592.0 / 127.0), static_cast<int32_t>(4718592.0 / 127.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " " + std::to_string(c.x) + "x" + std::to_string(c.y));
        // A new document for each case keeps the count of bitmaps at exactly one.
        ImportDocument d;
        const std::vector<uint8_t> bytes = JpegBytes(16, 8, c.unit, c.x, c.y);
        const CString path = WriteScratchFile("photo.jpg", bytes);
        CPicBitmap* placed = nullptr;
        ASSERT_TRUE(ImportJPEG(path, d.frame, nullptr, &placed, true, false));
        ASSERT_EQ(d.Bitmaps().size(), 1u);
        CMediaBits* item = d.Bitmaps()[0];
        // The length is asserted before the bytes are compared, because it sets the range read
        // from jpegData.
        ASSERT_EQ(item->jpegDataLength, static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(std::vector<uint8_t>(item->jpegData.get(), item->jpegData.get() + item->jpegDataLength), bytes);
        // The frame is measured in twips, 20 to a pixel, so 16 pixels make 320. The density
        // affects only the instance's matrix, not the item.
        EXPECT_EQ(item->bitmap.frame.xmax, 16 * 20);
        EXPECT_EQ(item->GetLabel(), CString(u"photo.jpg"));
        ASSERT_NE(placed, nullptr);
        MATRIX m;
        placed->GetMatrix(&m);
        EXPECT_EQ(m.a, c.xScale);
        EXPECT_EQ(m.d, c.yScale);
        EXPECT_TRUE(placed->IsSelected());
    }
}

TEST(JPEGImport, FilesWithoutAnImageAreRefusedOrReported)
{
    ImportDocument d;
    // No JPEG at all, an empty file, and a header cut short: false.
    const std::vector<uint8_t> good = JpegBytes(8, 8, 1, 72, 72);
    // Twenty bytes take in the start marker (2) and the whole JFIF segment (18), so the cut falls
    // before any frame header and no size can be found.
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{'n', 'o'}, std::vector<uint8_t>{}, std::vector<uint8_t>(good.begin(), good.begin() + 20)}) {
        const CString path = WriteScratchFile("bad.jpg", bytes);
        EXPECT_FALSE(IsValidJPEG(path));
        EXPECT_FALSE(ImportJPEG(path, d.frame, nullptr, nullptr, true, true));
    }
    // A frame header of width 0 is no image libjpeg reads.
    std::vector<uint8_t> zero = good;
    // FF C0 opens the baseline frame header. After the marker come the length (2 bytes), precision
    // (1), height (2) and width (2), which puts the width at offsets 7 and 8, high byte first.
    for (size_t i = 0; i + 8 < zero.size(); ++i)
        if (zero[i] == 0xFF && zero[i + 1] == 0xC0) {
            zero[i + 7] = 0;
            zero[i + 8] = 0;
            break;
        }
    EXPECT_FALSE(IsValidJPEG(WriteScratchFile("zero.jpg", zero)));
    // A good header whose image cannot be decoded into a bitmap (wider than
    // a bitmap may be): the message, true, nothing placed.
    std::vector<uint8_t> wide = good;
    for (size_t i = 0; i + 8 < wide.size(); ++i)
        if (wide[i] == 0xFF && wide[i + 1] == 0xC0) {
            // 40000 is split into 156 and 64 (156 x 256 + 64). The rest of the file stays as it
            // was, so only the width is at odds with the picture.
            wide[i + 7] = 40000 >> 8;
            wide[i + 8] = 40000 & 0xFF;
            break;
        }
    const CString widePath = WriteScratchFile("wide.jpg", wide);
    // This must hold for the test to mean anything: the header passes, so the failure below comes
    // from making the bitmap.
    ASSERT_TRUE(IsValidJPEG(widePath));
    // Created only now, so that the log holds just the alerts of the import that follows.
    AlertLog log;
    EXPECT_TRUE(ImportJPEG(widePath, d.frame, nullptr, nullptr, true, true));
    ASSERT_EQ(log.alerts.size(), 1u);
    EXPECT_EQ(log.alerts[0].text, "Bitmap has invalid dimensions");
    EXPECT_TRUE(d.Bitmaps().empty());
    EXPECT_EQ(d.frame->GetFirstChild(), nullptr);
    // The check form answers the header test.
    EXPECT_TRUE(ImportJPEG(WriteScratchFile("good.jpg", good), nullptr, nullptr, nullptr, false, true));
}

TEST(JPEGExport, TheDensityIsTheResolutionRoundedByWayOfPixelsPerTwip)
{
    // Resolutions are 16.16 pixels per inch: 0x480000 is 72. Zero and negative values fall back to
    // 96. 72.6 rounds up to 73, yet 150.5 gives 150, which plain rounding of halves upwards would
    // not.
    const std::pair<int32_t, int> cases[] = {
        {0x480000, 72}, {0, 96}, {-5, 96}, {static_cast<int32_t>(72.6 * 65536), 73}, {static_cast<int32_t>(150.5 * 65536), 150},
    };
    for (const auto& [resolution, density] : cases) {
        SCOPED_TRACE(resolution);
        // The value is checked twice, once from the function itself and once in the file, to show
        // that the exporter really uses it.
        EXPECT_EQ(JPEGExport::JfifDensity(resolution), density);
        CBitBuffer buffer;
        ASSERT_TRUE(buffer.CreateBits(4, 3));
        JPEGExport exporter;
        exporter.resolution = resolution;
        const std::string path = ScratchPath("density.jpg");
        ASSERT_TRUE(exporter.ExportFromBitBuffer(&buffer, CString::FromUtf8(path)));
        const JpegHeader header = ReadJpegHeader(path);
        EXPECT_EQ(header.unit, 1);
        EXPECT_EQ(header.xDensity, density);
        EXPECT_EQ(header.yDensity, density);
        EXPECT_EQ(header.width, 4);
    }
}

TEST(JPEGExport, FramesUpTo8000PixelsAreWritten)
{
    ImportDocument d;
    AlertLog log;
    struct Case {
        int width, height;
        bool written;
    };
    // The limit itself passes, one pixel more on a single side is refused, and sizes below 2 are
    // raised to 2 on each side, so 1 x 0 is written as 2 x 2.
    const Case cases[] = {{8000, 8000, true}, {8001, 10, false}, {1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string path = ScratchPath("frame.jpg");
        // Every case uses the same path. Without the removal, the refused case would find the 8000
        // x 8000 picture of the case before it.
        std::remove(path.c_str());
        JPEGExport exporter;
        exporter.Setup(CString::FromUtf8(path), d.doc, false);
        exporter.width = c.width;
        exporter.height = c.height;
        exporter.quality = 10;
        // The log outlives the single case, so the alerts are emptied before each export to keep
        // the counts below exact.
        log.alerts.clear();
        EXPECT_EQ(exporter.ExportImage(d.scene, 0, false), c.written);
        const JpegHeader header = ReadJpegHeader(path);
        if (c.written) {
            EXPECT_EQ(header.width, std::max(c.width, 2));
            EXPECT_EQ(header.height, std::max(c.height, 2)) << "raised to 2";
            EXPECT_TRUE(log.alerts.empty());
        } else {
            // The width of 0 is the default that ReadJpegHeader returns when there is no file to
            // open.
            EXPECT_EQ(header.width, 0) << "nothing written";
            ASSERT_EQ(log.alerts.size(), 1u);
            EXPECT_EQ(log.alerts[0].text, "The bitmap is too large. The largest bitmap that can be created is "
                                          "8000x8000 pixels.");
        }
    }
}

TEST(JPEGExport, ALibraryBitmapWritesItsOwnBytesOrEncodes)
{
    ImportDocument d;
    const std::vector<uint8_t> bytes = NoiseJpegBytes(40, 30);
    ASSERT_TRUE(ImportJPEG(WriteScratchFile("noise.jpg", bytes), d.frame, nullptr, nullptr, true, true));
    CMediaBits* item = d.Bitmaps().at(0);
    const std::string stored = ScratchPath("stored.jpg");
    // The item kept its JPEG data on import, and -1 asks for that data unchanged. A real quality
    // such as 50 encodes the picture anew, so the bytes then differ while the size stays.
    ASSERT_TRUE(DoFileExportFromLibrary(item, CString::FromUtf8(stored), -1));
    EXPECT_EQ(ReadFile(stored), bytes) << "quality -1 writes the imported bytes";
    const std::string encoded = ScratchPath("encoded.jpg");
    ASSERT_TRUE(DoFileExportFromLibrary(item, CString::FromUtf8(encoded), 50));
    EXPECT_NE(ReadFile(encoded), bytes);
    const JpegHeader header = ReadJpegHeader(encoded);
    EXPECT_EQ(header.width, 40);
    EXPECT_EQ(header.height, 30);
    const std::string pil = DescribeWithPil(encoded);
    if (!pil.empty()) {
        // rfind from position 0 can match only at the start, so this is a prefix test; whatever
        // the description says after the frame count doesn't matter.
        EXPECT_EQ(pil.rfind("JPEG RGB 40x30 frames=1", 0), 0u) << pil;
    }
    // Progressive at quality 100.
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(16, 16));
    JPEGExport progressive(100, false);
    progressive.progressive = true;
    const std::string path = ScratchPath("progressive.jpg");
    ASSERT_TRUE(progressive.ExportFromBitBuffer(&buffer, CString::FromUtf8(path)));
    EXPECT_TRUE(ReadJpegHeader(path).progressive);
    // Into memory: the very bytes of the file, for baseline and
    // progressive pictures.
    for (uint32_t i = 0; i < 16 * 16; ++i)
        buffer.Row(static_cast<int32_t>(i / 16))[i % 16] = 0xFF000000u | (i * 0x010307u);
    // The same exporter object serves both modes, so this also shows that switching progressive
    // back to false takes effect.
    for (const bool isProgressive : {false, true}) {
        SCOPED_TRACE(isProgressive);
        progressive.progressive = isProgressive;
        const std::string file = ScratchPath("memory.jpg");
        ASSERT_TRUE(progressive.ExportFromBitBuffer(&buffer, CString::FromUtf8(file)));
        // The leftover bytes would show up in the comparison if EncodeBitBuffer appended to the
        // vector instead of replacing its contents.
        std::vector<uint8_t> bytes{1, 2, 3};
        ASSERT_TRUE(progressive.EncodeBitBuffer(&buffer, bytes));
        EXPECT_EQ(bytes, ReadFile(file));
    }
    // A buffer with alpha is not taken.
    buffer.SetHasAlpha(true);
    EXPECT_FALSE(progressive.ExportFromBitBuffer(&buffer, CString::FromUtf8(ScratchPath("alpha.jpg"))));
    // It starts with one byte so that the last check proves a refused encode empties the vector,
    // not merely that it leaves it alone.
    std::vector<uint8_t> none{1};
    EXPECT_FALSE(progressive.EncodeBitBuffer(&buffer, none));
    EXPECT_TRUE(none.empty());
}

} // namespace
