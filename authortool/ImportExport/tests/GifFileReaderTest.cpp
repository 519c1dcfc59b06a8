// GIF files read into 32-bit bitmaps: colours from the image's or the
// screen's table, the transparent index and the uncovered screen clear,
// interlaced rows in their places, damaged files refused.
#include "ImportExport/GifFileReader.h"

#include <gtest/gtest.h>
#include <gif_lib.h>

#include <vector>

#include "playerengine/Bitmap.h"

namespace {

// The write callback handed to EGifOpen. UserData is the vector address given there, so the
// encoder's output is appended in memory. The returned count tells the library how much was taken;
// a smaller number than asked counts as a failed write.
int WriteGifFixtureBytes(GifFileType* gif, const GifByteType* data, int count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

// A 4 x 3 screen holding a `w` x `h` image at (left, top) whose pixel (x, y)
// has colour index (x + y) % 3 of red, green, blue; index 2 is transparent
// when asked.
std::vector<uint8_t> GifFixture(int left, int top, int w, int h, bool interlace, bool blueTransparent)
{
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteGifFixtureBytes, &error);
    EXPECT_NE(nullptr, gif);
    if (!gif)
        return bytes;
    // A GIF colour table has a power of two entries, so the three colours are padded to four with
    // a black that no pixel uses.
    const GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Must come before the screen descriptor, which writes the signature. The transparent index
    // travels in an extension that exists only in GIF89a.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 4, 3, 2, 0, map);
    if (blueTransparent) {
        // The extension applies to the image that follows it, so it has to be written before the
        // image descriptor. The other control fields stay zero.
        GraphicsControlBlock control{};
        control.TransparentColor = 2;
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    EGifPutImageDesc(gif, left, top, w, h, interlace, nullptr);
    // Interlaced images are written in pass order.
    std::vector<int> rows;
    if (interlace) {
        // The four interlace passes as first row and step. For h = 3 they give rows 0, 2, 1, the
        // second pass being empty.
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < h; y += step)
                rows.push_back(y);
    } else {
        for (int y = 0; y < h; ++y)
            rows.push_back(y);
    }
    for (int y : rows) {
        std::vector<GifPixelType> line;
        // The colour follows the real row y and not the writing order, so an interlaced fixture
        // decodes to the same picture as a plain one.
        for (int x = 0; x < w; ++x)
            line.push_back(static_cast<GifPixelType>((x + y) % 3));
        EGifPutLine(gif, line.data(), w);
    }
    // Closing writes the trailer, so `bytes` is complete only after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

uint32_t GifPixelAt(const SBitmap& bitmap, int x, int y)
{
    // rowBytes counts bytes, so the row offset is added before the cast; x then counts 32-bit
    // pixels.
    return reinterpret_cast<const uint32_t*>(bitmap.bits + y * bitmap.rowBytes)[x];
}

TEST(GifFileReader, TheFirstImageStandsOnItsScreen)
{
    constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
    struct Case {
        const char* name;
        int left, top, w, h;
        bool interlace, blueTransparent;
    } cases[] = {
        {"the whole screen", 0, 0, 4, 3, false, false},
        {"interlaced", 0, 0, 4, 3, true, false},
        {"blue transparent", 0, 0, 4, 3, false, true},
        {"a smaller image", 1, 1, 2, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = GifFixture(c.left, c.top, c.w, c.h, c.interlace, c.blueTransparent);
        ASSERT_TRUE(gifcodec::LooksLikeGIF(bytes.data(), bytes.size()));
        SBitmap bitmap;
        ASSERT_TRUE(gifcodec::DecodeGIF(bytes.data(), bytes.size(), bitmap));
        EXPECT_EQ(4, bitmap.width);
        EXPECT_EQ(3, bitmap.height);
        bool anyClear = false;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // Image coordinates. With the image at (1, 1), screen pixel (2, 1) is (1, 0),
                // index 1, green, while (0, 0) falls outside and is expected clear.
                const int ix = x - c.left, iy = y - c.top;
                uint32_t expected = 0;
                if (ix >= 0 && iy >= 0 && ix < c.w && iy < c.h) {
                    const int index = (ix + iy) % 3;
                    expected = index == 0 ? kRed : index == 1 ? kGreen : (c.blueTransparent ? 0 : kBlue);
                }
                anyClear = anyClear || expected == 0;
                EXPECT_EQ(expected, GifPixelAt(bitmap, x, y)) << x << ", " << y;
            }
        // The flag has to match the pixels: an image smaller than its screen is transparent even
        // without a transparent index.
        EXPECT_EQ(anyClear, bitmap.transparent);
    }
}

TEST(GifFileReader, DamagedFilesAreRefused)
{
    const std::vector<uint8_t> whole = GifFixture(0, 0, 4, 3, false, false);
    // The signature survives the cut, so the refusal has to come from what is read after it.
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    std::vector<uint8_t> huge = whole;
    // The screen's width and height follow the six signature bytes, two bytes each.
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a 65535 x 65535 screen
    const uint8_t text[] = {'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f'};
    struct Case {
        const char* name;
        const uint8_t* data;
        size_t size;
    } cases[] = {
        {"cut in half", cut.data(), cut.size()},
        {"a screen too large", huge.data(), huge.size()},
        {"not a GIF", text, sizeof text},
        {"nothing", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBitmap bitmap;
        EXPECT_FALSE(gifcodec::DecodeGIF(c.data, c.size, bitmap));
        // A refusal must also leave the bitmap without pixels, whatever stage it came from.
        EXPECT_EQ(nullptr, bitmap.bits);
    }
}

}  // namespace
