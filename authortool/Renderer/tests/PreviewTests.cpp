// Fill and bitmap previews drawn through a drawbot that keeps what it is
// given, and images made through a supplier that wraps pixels.
#include <gtest/gtest.h>

#include <vector>

#include "DrawTestSupport.h"
#include "Renderer/tarvel/Previews.h"
#include "playerengine/Bitmap.h"

namespace {

using namespace drawtest;
using namespace nubraui::drawbot;

// A surface of premultiplied pixels.
class MemoryDrawbot : public Drawbot
{
public:
    // The surface starts out magenta, a colour no test paints, so a pixel that still holds it was
    // not drawn on.
    MemoryDrawbot(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xffff00ffu) {}
    void DrawPixels(const uint8_t* src, int32_t w, int32_t h, int32_t rowBytes, const PixelRect& source,
                    int32_t destX, int32_t destY) override
    {
        for (int32_t y = 0; y < source.height; ++y)
            for (int32_t x = 0; x < source.width; ++x) {
                const int32_t tx = destX + x, ty = destY + y;
                // The target may reach past the surface on any side; pixels that fall outside are
                // skipped, not wrapped into the next row.
                if (tx < 0 || ty < 0 || tx >= width || ty >= height)
                    continue;
                // Rows are stepped in bytes and columns in pixels: with source.y 2, y 1 and
                // rowBytes 160 the row starts at byte 480, and source.x + x then counts whole
                // pixels. The value replaces the old one without blending.
                pixels[static_cast<size_t>(ty) * width + tx] =
                    reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(source.y + y) * rowBytes)[source.x + x];
            }
    }
    void DrawImage(const BufferImage&, int32_t, int32_t) override {}
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int width, height;
    std::vector<uint32_t> pixels;
};

TEST(Previews, TransparentColourShowsWhiteWithTheGreyGrid)
{
    // The size matches the preview rectangle below, 5 to 35 both ways.
    tarvel::CSpecialFillData data(30, 30);
    ASSERT_NE(data.draw, nullptr);
    MemoryDrawbot bot(40, 40);
    SHAPE_FILL clear = Solid(0x00000000u);
    tarvel::DrawFancyFill(&bot, tarvel::RectF{5, 5, 35, 35}, clear, &data);
    // Spacing 10: lines at 6, 16 and 26 from the preview's edge.
    EXPECT_EQ(bot.At(5 + 2, 5 + 2), kWhite);
    EXPECT_EQ(bot.At(5 + 11, 5 + 12), kWhite);
    for (int at : {6, 16, 26}) {
        // Each sample sits 3 pixels along its line, clear of the first crossing line at 6, so a
        // missing line of one direction can't be hidden by the other.
        const uint32_t vertical = bot.At(5 + at, 5 + 3), horizontal = bot.At(5 + 3, 5 + at);
        EXPECT_EQ(vertical, 0xffc0c0c0u) << at;
        EXPECT_EQ(horizontal, 0xffc0c0c0u) << at;
    }
    EXPECT_EQ(bot.At(2, 2), 0xffff00ffu);   // outside the preview
    // An opaque colour covers the grid.
    SHAPE_FILL red = Solid(kRed);
    // The same data and surface are used again, so the red has to cover the grid left by the first
    // call; the pixel checked next was grey.
    tarvel::DrawFancyFill(&bot, tarvel::RectF{5, 5, 35, 35}, red, &data);
    EXPECT_EQ(bot.At(5 + 6, 5 + 3), kRed);
    // Without data nothing is drawn.
    MemoryDrawbot untouched(4, 4);
    tarvel::DrawFancyFill(&untouched, tarvel::RectF{0, 0, 4, 4}, red, nullptr);
    EXPECT_EQ(untouched.At(1, 1), 0xffff00ffu);
}

// Wraps pixels, as the toolkit's supplier does.
class PlainImage : public BufferImage
{
public:
    PlainImage(int32_t w, int32_t h, int32_t rb, uint8_t* d, DataDeleter del)
        : w_(w), h_(h), rb_(rb), d_(d), del_(std::move(del))
    {
    }
    // The image owns its pixels through the deleter it was given, which runs once the last shared
    // pointer to the image is gone.
    ~PlainImage() override { del_(d_); }
    int32_t Width() const override { return w_; }
    int32_t Height() const override { return h_; }
    int32_t RowBytes() const override { return rb_; }
    const uint8_t* Data() const override { return d_; }

private:
    int32_t w_, h_, rb_;
    uint8_t* d_;
    DataDeleter del_;
};

class PlainSupplier : public DrawSupplier
{
public:
    BufferImageP NewBufferImage(int32_t w, int32_t h, int32_t rb, int layout, uint8_t* d, DataDeleter del) override
    {
        EXPECT_EQ(layout, kLayoutPremultipliedARGB32);
        return std::make_shared<PlainImage>(w, h, rb, d, std::move(del));
    }
};

TEST(Previews, BitmapsBecomeImagesAndGreyImagesAverageTheirChannels)
{
    PlainSupplier supplier;
    // The supplier is a local object set for the whole program, so the end of the test takes it
    // back.
    SetDrawSupplier(&supplier);
    SBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(SBitmapCore::format32, 4, 4, nullptr));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(bitmap.bits + y * bitmap.rowBytes)[x] = 0xff30c090u;
    SRGB white;
    white.all = kWhite;
    BufferImageP colour = tarvel::NewImageFromSBitmap(&bitmap, white, 0, true, tarvel::RectF{0, 0, 8, 8}, false);
    BufferImageP grey = tarvel::NewImageFromSBitmap(&bitmap, white, 0, true, tarvel::RectF{0, 0, 8, 8}, true);
    ASSERT_TRUE(colour);
    ASSERT_TRUE(grey);
    // Row 4, pixel 4 is the middle of the 8 by 8 rectangle, away from the edges of the enlarged
    // bitmap.
    const uint32_t c = reinterpret_cast<const uint32_t*>(colour->Data() + 4 * colour->RowBytes())[4];
    const uint32_t g = reinterpret_cast<const uint32_t*>(grey->Data() + 4 * grey->RowBytes())[4];
    EXPECT_LE(Distance(c, 0xff30c090u), 2);
    EXPECT_EQ(R(g), G(g));
    EXPECT_EQ(G(g), B(g));
    // (48 + 192 + 144) / 3 = 128. A grey weighted by brightness would come to about 143 and fail,
    // so this pins the plain average.
    EXPECT_NEAR(R(g), (0x30 + 0xc0 + 0x90) / 3, 2);
    // A bitmap that was never created has no pixels: no image comes back, and DrawBitmap returns
    // false.
    SBitmap empty;
    EXPECT_FALSE(tarvel::NewImageFromSBitmap(&empty, white, 0, true, tarvel::RectF{0, 0, 8, 8}, false));
    MemoryDrawbot bot(8, 8);
    EXPECT_FALSE(tarvel::DrawBitmap(&bot, tarvel::RectF{0, 0, 8, 8}, &empty, white, 0, true));
    EXPECT_TRUE(tarvel::DrawBitmap(&bot, tarvel::RectF{0, 0, 8, 8}, &bitmap, white, 1, true));
    EXPECT_LE(Distance(bot.At(3, 3), 0xff30c090u), 2);
    SetDrawSupplier(nullptr);
}

} // namespace
