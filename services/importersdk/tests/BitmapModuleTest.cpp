// The bitmap module: items read from image files or filled row by row,
// sizes checked before pixel memory, rows bounded by the item, colour
// tables, settings, the size a bitmap takes in a movie and pixel effects.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "services/importersdk/tests/SdkFixture.h"

namespace {

using sdktest::SdkDocument;
using sdktest::Stranger;

// A handle from the module is the address of a CObject, so it goes back through CObject before the
// step down to CMediaBits. The cast checks nothing: give it item handles only, not the handle of
// an instance or Stranger().
CMediaBits* Item(void* handle)
{
    return static_cast<CMediaBits*>(static_cast<CObject*>(handle));
}

// The table starts zeroed, so entries past the count hold no stray colours. The count is narrowed
// to an unsigned char and the array is filled without a bound check, so keep the lists short.
ZNXColorTable Table(std::initializer_list<ZNXColor> colours)
{
    ZNXColorTable table{};
    table.count = static_cast<unsigned char>(colours.size());
    int i = 0;
    for (const ZNXColor& c : colours)
        table.colors[i++] = c;
    return table;
}

// Walks an item from refused creation through editing to reading back. The codes used all through
// these tests show here: 9 for a null handle or a value out of range, 5 for a handle of the wrong
// kind, 13 for an indexed item given no colour table.
TEST(BitmapModule, ItemsAreMadeOfTheirDepthAndEveryRowLiesInsideThem)
{
    SdkDocument doc;
    ZNXBitmapModule* bm = doc.bitmaps;
    ASSERT_NE(bm, nullptr);
    // The handle starts as a known non-null pointer, so a failed call that wrote anything to it,
    // null included, would show.
    void* media = Stranger();
    EXPECT_EQ(bm->CreateMediaBits(media, nullptr, ZNXBitmapModule::kZNX8BitIndexed, 4, 4, nullptr), 13);
    EXPECT_EQ(media, Stranger());
    // Sizes the bitmap limits refuse, before any pixel memory.
    const unsigned long sizes[][2] = {{0, 4}, {4, 0}, {32768, 1}, {1, 32768}, {20000, 20000}, {~0ul, ~0ul}};
    // 32768 on either side is refused even when the other side is 1. 20000 by 20000 has both sides
    // below that, yet its 400 million pixels would need 1.6 billion bytes, so the product is
    // bounded as well. The pair of ~0ul would become -1 if it were narrowed to a signed int before
    // the check.
    for (const auto& size : sizes)
        EXPECT_EQ(bm->CreateMediaBits(media, nullptr, ZNXBitmapModule::kZNX32Bit, size[0], size[1], nullptr), 9)
            << size[0] << " x " << size[1];
    EXPECT_EQ(bm->CreateMediaBits(media, Stranger(), ZNXBitmapModule::kZNX32Bit, 4, 4, nullptr), 5);

    ASSERT_EQ(bm->CreateMediaBits(media, nullptr, static_cast<ZNXBitmapModule::_colorDepth>(5), 10, 4, nullptr), 0);
    ZNXBitmapModule::MediaBitsInfo info{};
    ASSERT_EQ(bm->GetMediaBitsInfo(media, info), 0);
    EXPECT_EQ(info.format, 5) << "another depth is 32-bit";
    EXPECT_EQ(info.width, 10u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_FALSE(info.hasColorTable);
    ZNXRect bounds{};
    ASSERT_EQ(bm->GetMediaBitsBoundingRect(media, bounds), 0);
    // The rectangle starts at the origin, so its right and bottom are the width and height in
    // pixels.
    EXPECT_EQ((std::vector<long>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
              (std::vector<long>{0, 0, 10, 4}));
    ASSERT_EQ(bm->BeginEditMediaBits(media), 0);
    unsigned char* row = nullptr;
    // GetScanLine hands out a pointer into the item's own pixels, so the memset writes the picture
    // itself. It fills rowBytes, the full distance between rows, and so also proves that the last
    // row lies whole inside the item.
    for (unsigned long y = 0; y < 4; ++y) {
        EXPECT_EQ(bm->GetScanLine(media, y, row), 0) << y;
        std::memset(row, 0xFF, info.rowBytes);
    }
    // Row 4 is the first one past the end of a four-row item, and ~0ul would pass as row -1 in a
    // signed comparison. Both must be refused before a pointer is formed.
    EXPECT_EQ(bm->GetScanLine(media, 4, row), 9);
    EXPECT_EQ(bm->GetScanLine(media, ~0ul, row), 9);
    // Ten pixels of four bytes each, one full row.
    unsigned char argb[40] = {};
    EXPECT_EQ(bm->GetARGBScanLine(media, 4, argb), 9);
    EXPECT_EQ(bm->GetARGBScanLine(media, 0, nullptr), 9);
    EXPECT_EQ(bm->EndEditMediaBits(media, ZNXBitmapModule::kZNXOpaque, ZNXColor{}), 0);
    ASSERT_EQ(bm->GetARGBScanLine(media, 3, argb), 0);
    // The tenth pixel starts at byte 9 * 4 = 36. It was filled with 0xFF, so alpha and the three
    // colours all read 255.
    EXPECT_EQ((std::vector<int>{argb[36], argb[37], argb[38], argb[39]}), (std::vector<int>{255, 255, 255, 255}));

    // The frame is a live object of another class, so a handle must be checked for its kind and
    // not just for being known. Null is told apart from the wrong kind: 9 against 5.
    for (void* bad : {static_cast<void*>(nullptr), Stranger(), static_cast<void*>(doc.frame)}) {
        const int expected = bad ? 5 : 9;
        EXPECT_EQ(bm->GetMediaBitsInfo(bad, info), expected);
        EXPECT_EQ(bm->GetScanLine(bad, 0, row), expected);
        EXPECT_EQ(bm->LockMediaBits(bad), expected);
        EXPECT_EQ(bm->EndEditMediaBits(bad, ZNXBitmapModule::kZNXOpaque, ZNXColor{}), expected);
    }
}

// A 16-bit item has its own row layout only while it is being edited. EndEditMediaBits turns it
// into 32-bit pixels, and the colours read through GetARGBScanLine must be the same before and
// after.
TEST(BitmapModule, SixteenBitRowsReadBackWidenedAndBecomeThirtyTwoBitPixels)
{
    SdkDocument doc;
    ZNXBitmapModule* bm = doc.bitmaps;
    void* media = nullptr;
    ASSERT_EQ(bm->CreateMediaBits(media, nullptr, ZNXBitmapModule::kZNX16Bit, 3, 2, nullptr), 0);
    ZNXBitmapModule::MediaBitsInfo info{};
    ASSERT_EQ(bm->GetMediaBitsInfo(media, info), 0);
    EXPECT_EQ(info.format, 4);
    // Three pixels of two bytes make 6, and rows are padded to a multiple of four: 8.
    EXPECT_EQ(info.rowBytes, 8u);
    ASSERT_EQ(bm->BeginEditMediaBits(media), 0);
    unsigned char* row = nullptr;
    ASSERT_EQ(bm->GetScanLine(media, 1, row), 0);
    // Red 31, green 12, blue 0; then 1, 0, 31.
    const unsigned pixels[] = {(31u << 10) | (12u << 5), (1u << 10) | 31u, 0};
    // Each pixel is stored high byte first. The first one is 31 * 1024 + 12 * 32 = 32128, or
    // 0x7D80, so the row begins 0x7D, 0x80.
    for (int x = 0; x < 3; ++x) {
        row[2 * x] = static_cast<unsigned char>(pixels[x] >> 8);
        row[2 * x + 1] = static_cast<unsigned char>(pixels[x]);
    }
    unsigned char argb[12] = {};
    // Five bits widen to eight by a shift of three with the low bits set, while zero stays zero:
    // 12 gives 12 * 8 + 7 = 103, 1 gives 15 and 31 gives 255. Alpha reads 255 although the top bit
    // of these pixels is clear.
    ASSERT_EQ(bm->GetARGBScanLine(media, 1, argb), 0);
    const std::vector<int> expected{255, 255, 103, 0, 255, 15, 0, 255, 255, 0, 0, 0};
    EXPECT_EQ(std::vector<int>(argb, argb + 12), expected);
    ASSERT_EQ(bm->EndEditMediaBits(media, ZNXBitmapModule::kZNXAlphaGuess, ZNXColor{}), 0);
    ASSERT_EQ(bm->GetMediaBitsInfo(media, info), 0);
    EXPECT_EQ(info.format, 5) << "the item keeps 32-bit pixels";
    // Cleared so that the second read can't pass on bytes left by the first.
    std::memset(argb, 0, sizeof argb);
    ASSERT_EQ(bm->GetARGBScanLine(media, 1, argb), 0);
    EXPECT_EQ(std::vector<int>(argb, argb + 12), expected);
    // Made again at 16 bits and then at 32, the item keeps no 16-bit rows.
    ASSERT_EQ(bm->RecreateMediaBits(media, ZNXBitmapModule::kZNX16Bit, 2, 2, nullptr), 0);
    ASSERT_EQ(bm->GetMediaBitsInfo(media, info), 0);
    EXPECT_EQ(info.format, 4);
    // The same item goes back to 32 bits and to its first width. A 16-bit buffer left from the
    // step before would make the format read 4.
    ASSERT_EQ(bm->RecreateMediaBits(media, ZNXBitmapModule::kZNX32Bit, 3, 2, nullptr), 0);
    ASSERT_EQ(bm->GetMediaBitsInfo(media, info), 0);
    EXPECT_EQ(info.format, 5);
}

// The two flags are worked out from the colours in the table. Black and white alone set both, a
// middle grey keeps only the grey flag, and a red entry clears both.
TEST(BitmapModule, ColourTablesAreJudgedGreyAndBlackAndWhite)
{
    SdkDocument doc;
    ZNXBitmapModule* bm = doc.bitmaps;
    const ZNXColor black{0, 0, 0, 255}, white{255, 255, 255, 255}, grey{128, 128, 128, 255}, red{255, 0, 0, 255};
    const struct {
        ZNXColorTable table;
        bool grey;
        bool blackAndWhite;
    } cases[] = {
        {Table({black, white}), true, true},
        {Table({black, white, grey}), true, false},
        {Table({black, red}), false, false},
    };
    for (const auto& c : cases) {
        void* media = nullptr;
        ASSERT_EQ(bm->CreateMediaBits(media, nullptr, ZNXBitmapModule::kZNX8BitIndexed, 2, 2, &c.table), 0);
        ZNXBitmapModule::MediaBitsInfo info{};
        ASSERT_EQ(bm->GetMediaBitsInfo(media, info), 0);
        EXPECT_EQ(info.format, 3);
        EXPECT_TRUE(info.hasColorTable);
        EXPECT_EQ(info.isGrayTable, c.grey) << int{c.table.count};
        EXPECT_EQ(info.isBlackAndWhiteTable, c.blackAndWhite) << int{c.table.count};
    }
    // Indexed pixels read through their table.
    const ZNXColorTable table = Table({black, red});
    void* media = nullptr;
    ASSERT_EQ(bm->CreateMediaBits(media, nullptr, ZNXBitmapModule::kZNX8BitIndexed, 2, 1, &table), 0);
    ASSERT_EQ(bm->BeginEditMediaBits(media), 0);
    unsigned char* row = nullptr;
    ASSERT_EQ(bm->GetScanLine(media, 0, row), 0);
    // The table has two entries, so index 1 is red and index 200 lies far past its end. Looking
    // that one up must not read beyond the table.
    row[0] = 1;
    row[1] = 200; // past the table: no colour
    ASSERT_EQ(bm->EndEditMediaBits(media, ZNXBitmapModule::kZNXOpaque, ZNXColor{}), 0);
    unsigned char argb[8] = {};
    ASSERT_EQ(bm->GetARGBScanLine(media, 0, argb), 0);
    EXPECT_EQ(std::vector<int>(argb, argb + 4), (std::vector<int>{255, 255, 0, 0}));
    // Byte 5 is the red of the second pixel, which would be 255 if the bad index had been taken as
    // the last entry.
    EXPECT_EQ(argb[5], 0);
}

// First the setting stored on an item, then the size that the same kinds and qualities give for
// raw pixels.
TEST(BitmapModule, CompressionSettingsAndTheSizeOfTheMoviesTag)
{
    SdkDocument doc;
    ZNXBitmapModule* bm = doc.bitmaps;
    void* media = nullptr;
    ASSERT_EQ(bm->CreateMediaBits(media, nullptr, ZNXBitmapModule::kZNX32Bit, 8, 8, nullptr), 0);
    // Quality ends at 100 and kind 3 is not one the setter takes. Both are refused before anything
    // is stored.
    EXPECT_EQ(bm->SetMediaBitsExportCompression(media, 1, 101), 9);
    EXPECT_EQ(bm->SetMediaBitsExportCompression(media, 3, 50), 9);
    // Switched on by hand first, so that the setter's clearing of it can be seen.
    Item(media)->useDeblocking = true;
    ASSERT_EQ(bm->SetMediaBitsExportCompression(media, 1, 50), 0);
    EXPECT_EQ(Item(media)->compressionKind, CMediaBits::kLossless);
    // The quality is stored even though kind 1 is lossless.
    EXPECT_EQ(Item(media)->quality, 50);
    EXPECT_FALSE(Item(media)->useDeblocking);
    EXPECT_EQ(bm->SetMediaBitsExportCompression(Stranger(), 1, 50), 5);

    // A noisy 32 x 32 picture, rows 128 bytes apart.
    std::vector<uint32_t> pixels(32 * 32);
    uint32_t seed = 7;
    // A fixed seed gives the same noise on each run, so the sizes compared below are repeatable.
    // Unsigned arithmetic wraps by definition. The shift keeps the upper 24 bits for the colour,
    // and alpha is forced to opaque.
    for (uint32_t& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        p = 0xFF000000u | (seed >> 8);
    }
    auto* bytes = reinterpret_cast<unsigned char*>(pixels.data());
    unsigned long atDefault = 0, at80 = 0, at10 = 0, lossless = 0;
    // Rows are 32 pixels * 4 bytes = 128 bytes apart. The two arguments before the result are the
    // kind and the quality, and kind 0 with quality 0 leaves the choice to the module.
    ASSERT_EQ(bm->TestCompressionSettings(bytes, 128, 32, 32, 0, 0, atDefault), 0);
    ASSERT_EQ(bm->TestCompressionSettings(bytes, 128, 32, 32, 2, 80, at80), 0);
    ASSERT_EQ(bm->TestCompressionSettings(bytes, 128, 32, 32, 2, 10, at10), 0);
    ASSERT_EQ(bm->TestCompressionSettings(bytes, 128, 32, 32, 1, 0, lossless), 0);
    EXPECT_EQ(atDefault, at80) << "no preference and no document setting: quality 80";
    EXPECT_LT(at10, at80);
    // The raw picture is 4096 bytes, so the limit here is a quarter of that. A flat picture would
    // come out far below it.
    EXPECT_GT(lossless, 32u * 32u) << "noise does not shrink";
    // Rows given shorter than the bitmap's are copied as far as they go.
    unsigned long shortRows = 0;
    EXPECT_EQ(bm->TestCompressionSettings(bytes, 64, 16, 32, 1, 0, shortRows), 0);
    unsigned long size = 0;
    EXPECT_EQ(bm->TestCompressionSettings(nullptr, 128, 32, 32, 1, 0, size), 9);
    EXPECT_EQ(bm->TestCompressionSettings(bytes, 128, 32, 32, 2, 101, size), 9);
    EXPECT_EQ(bm->TestCompressionSettings(bytes, 128, 40000, 32, 2, 50, size), 9);
    // This row distance times 32 rows doesn't fit in an unsigned long, so the product can't be
    // trusted for a bound. The call must refuse it rather than read past the 4096 bytes that are
    // there.
    EXPECT_EQ(bm->TestCompressionSettings(bytes, ~0ul / 2, 32, 32, 2, 50, size), 9);
}

// Follows one PNG by three roads: into an item alone, into an item placed on a frame in one call,
// and as an instance made from an item that exists already.
TEST(BitmapModule, FilesAreReadIntoItemsAndOntoTheStage)
{
    SdkDocument doc;
    ZNXBitmapModule* bm = doc.bitmaps;
    importtest::PngSpec image;
    image.width = 3;
    image.height = 2;
    // Colour type 2 in PNG is plain red, green and blue, so 3 * 2 pixels take 18 samples.
    image.colorType = 2;
    image.samples = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 9, 9, 9};
    const CString png = importtest::WriteScratchFile("sdk.png", importtest::PngBytes(image));
    const std::string path = png.ToUtf8();
    const std::string missing = importtest::ScratchPath("none.png");

    void* media = Stranger();
    // A file that isn't there gives 11 and leaves the handle as it was. A file that is there but
    // can't be read as the format asked for gives 12 and sets the handle to null. Callers
    // therefore can't rely on the old handle after a failure.
    EXPECT_EQ(bm->LoadMediaBitsFromFile(media, missing.c_str(), ZNXBitmapModule::kZNXPNG), 11);
    EXPECT_EQ(media, Stranger()) << "untouched";
    EXPECT_EQ(bm->LoadMediaBitsFromFile(media, path.c_str(), static_cast<ZNXBitmapModule::_fileFormat>(3)), 12);
    EXPECT_EQ(media, nullptr);
    EXPECT_EQ(bm->LoadMediaBitsFromFile(media, path.c_str(), ZNXBitmapModule::kZNXJPEG), 12) << "not a JPEG";
    EXPECT_EQ(media, nullptr);
    EXPECT_EQ(bm->LoadMediaBitsFromFile(media, nullptr, ZNXBitmapModule::kZNXPNG), 9);
    ASSERT_EQ(bm->LoadMediaBitsFromFile(media, path.c_str(), ZNXBitmapModule::kZNXPNG), 0);
    ZNXBitmapModule::MediaBitsInfo info{};
    ASSERT_EQ(bm->GetMediaBitsInfo(media, info), 0);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);

    void* placed = nullptr;
    ASSERT_EQ(bm->LoadBitmapFromFile(placed, doc.frame, path.c_str(), ZNXBitmapModule::kZNXPNG, true), 0);
    // The handle of a placed bitmap is a CPicObj address, unlike an item's, and the new object
    // becomes the frame's first child.
    EXPECT_EQ(static_cast<CPicObj*>(placed), doc.frame->GetFirstChild());
    EXPECT_EQ(bm->LoadBitmapFromFile(placed, Stranger(), path.c_str(), ZNXBitmapModule::kZNXPNG, true), 5);
    EXPECT_EQ(bm->LoadBitmapFromFile(placed, doc.frame, missing.c_str(), ZNXBitmapModule::kZNXPNG, true), 11);

    void* instance = nullptr;
    ASSERT_EQ(bm->CreateBitmap(instance, media, doc.frame), 0);
    EXPECT_EQ(static_cast<CPicBitmap*>(static_cast<CPicObj*>(instance))->GetBits(), Item(media));
    // An instance isn't accepted where an item is wanted. The failed call must also leave the
    // handle alone, since the lines below go on using it.
    EXPECT_EQ(bm->CreateBitmap(instance, instance, doc.frame), 5);
    // An instance stands for its item in the item's settings.
    ASSERT_EQ(bm->SetMediaBitsLabelUC(instance, u"two\r\nlines"), 0);
    // The carriage return and line feed become one space together, not two.
    EXPECT_EQ(Item(media)->GetLabel().ToUtf8(), "two lines");
    ASSERT_EQ(bm->SetMediaBitsSmoothing(instance, false), 0);
    EXPECT_FALSE(Item(media)->allowSmoothing);
}

// The effect is asked for through an instance, but it changes the pixels of the item behind it, so
// the result is read back from the item.
TEST(BitmapModule, MakeTransparentCutsLightPixelsAway)
{
    SdkDocument doc;
    ZNXBitmapModule* bm = doc.bitmaps;
    for (const unsigned char value : {255, 0}) {
        void* media = nullptr;
        ASSERT_EQ(bm->CreateMediaBits(media, nullptr, ZNXBitmapModule::kZNX32Bit, 2, 2, nullptr), 0);
        ASSERT_EQ(bm->BeginEditMediaBits(media), 0);
        for (unsigned long y = 0; y < 2; ++y) {
            unsigned char* row = nullptr;
            ASSERT_EQ(bm->GetScanLine(media, y, row), 0);
            for (int x = 0; x < 2; ++x) {
                // Multiplying by 0x010101 repeats the value in all three colour bytes: 255 gives
                // 0xFFFFFFFF and 0 gives 0xFF000000. The pixel is copied with memcpy because the
                // row is a plain byte pointer.
                const uint32_t pixel = 0xFF000000u | (uint32_t{value} * 0x010101u);
                std::memcpy(row + 4 * x, &pixel, 4);
            }
        }
        ASSERT_EQ(bm->EndEditMediaBits(media, ZNXBitmapModule::kZNXOpaque, ZNXColor{}), 0);
        void* instance = nullptr;
        ASSERT_EQ(bm->CreateBitmap(instance, media, doc.frame), 0);
        EXPECT_EQ(bm->MakeTransparent(media), 5) << "an instance, not an item";
        ASSERT_EQ(bm->MakeTransparent(instance), 0);
        unsigned char argb[8] = {};
        // The effect must reach the last row too. A white pixel loses its colour as well as its
        // alpha, so all eight bytes are zero.
        ASSERT_EQ(bm->GetARGBScanLine(media, 1, argb), 0);
        if (value == 255)
            EXPECT_EQ(std::vector<int>(argb, argb + 8), std::vector<int>(8, 0)) << "white goes";
        else
            EXPECT_EQ(std::vector<int>(argb, argb + 8), (std::vector<int>{255, 0, 0, 0, 255, 0, 0, 0}))
                << "black stays";
    }
}

} // namespace
