/*
 * Drives the reduction of 32-bit ARGB buffers to 8 bits with a colour table, in place, against a
 * table the buffer already holds, and from one buffer into another. Fill lays out source pixels in
 * a repeating pattern, and IndexedColour reads a converted pixel back through the table, so checks
 * that use it do not depend on which index a colour received. Checks that compare raw indices
 * supply their own table, which fixes the order of the entries.
 */
#include "SpriteSheets/src/BitBufferColorConversion.h"

#include <gtest/gtest.h>

#include <set>

#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"

namespace {

using namespace BitBufferColorConversion;

// Packs all four channels at once as 0xAARRGGBB, so 0x80400000 has alpha 0x80 and red 0x40.
SRGB Colour(uint32_t value)
{
    SRGB c;
    c.all = value;
    return c;
}

// A 32-bit buffer whose pixel i (row-major) is colours[i % n].
void Fill(CBitBuffer& buffer, int width, int height, const std::vector<uint32_t>& colours)
{
    // A fatal assertion needs a function that returns void; on failure it leaves Fill, not the
    // test that called it.
    ASSERT_TRUE(buffer.CreateBits(width, height));
    // The list must not be empty, since its size is the divisor. With width 5 and four colours,
    // pixel (1, 1) is number 6 and takes colour 6 % 4 = 2.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            buffer.Row(y)[x] = colours[static_cast<size_t>(y * width + x) % colours.size()];
}

// Needs a buffer that is already 8 bits deep, as the table is dereferenced without a check.
uint32_t IndexedColour(const CBitBuffer& buffer, int x, int y)
{
    return buffer.ColorTable()->colors[buffer.Row8(y)[x]].all;
}

TEST(BitBufferColorConversion, FewColoursConvertLosslesslyInAscendingOrder)
{
    CBitBuffer buffer;
    // Four colours over rows of five start each row at a different colour (row 1 at 5 % 4 = 1), so
    // a mixed-up row would show.
    Fill(buffer, 5, 3, {0xFF00FF00, 0xFF0000FF, 0xFFFF0000, 0x00000000});
    ASSERT_TRUE(ConvertBitBuffer(buffer, 8, Colour(0xFFFFFFFF), kDitherNone));
    EXPECT_EQ(buffer.depth(), 8);
    ASSERT_NE(buffer.ColorTable(), nullptr);
    ASSERT_EQ(buffer.ColorTable()->n, 4);
    // The order is that of the whole value as an unsigned number, alpha in the top byte: clear
    // comes first, then blue, green and red. The white key is not among the pixels and adds no
    // entry.
    const uint32_t ascending[4] = {0x00000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buffer.ColorTable()->colors[i].all, ascending[i]) << i;
    const std::vector<uint32_t> pattern = {0xFF00FF00, 0xFF0000FF, 0xFFFF0000, 0x00000000};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(IndexedColour(buffer, x, y), pattern[static_cast<size_t>(y * 5 + x) % 4]) << x << "," << y;
}

TEST(BitBufferColorConversion, PremultipliedPixelsBecomeStraight)
{
    CBitBuffer buffer;
    // Alpha 128 with red 64 is straight red 127; clear and opaque pixels stay.
    Fill(buffer, 3, 1, {0x80400000, 0x00000000, 0xFF102030});
    ASSERT_TRUE(ConvertBitBuffer(buffer, 8, Colour(0), kDitherNone));
    // 64 * 255 / 128 is 127.5, and the expected 0x7F fixes that it goes down, not up.
    EXPECT_EQ(IndexedColour(buffer, 0, 0), 0x807F0000u);
    EXPECT_EQ(IndexedColour(buffer, 1, 0), 0x00000000u);
    EXPECT_EQ(IndexedColour(buffer, 2, 0), 0xFF102030u);
}

TEST(BitBufferColorConversion, MedianCutKeepsTheKeyColourAndAtMost255Entries)
{
    CBitBuffer buffer;
    std::vector<uint32_t> colours;
    // The multiplier is odd, so the low 24 bits differ for each i and the list holds 1000 distinct
    // colours, far more than a table can.
    for (uint32_t i = 0; i < 1000; ++i)
        colours.push_back(0xFF000000 | (i * 2654435761u & 0xFFFFFF));
    const uint32_t key = colours[500];
    // 50 x 40 is 2000 pixels, so each colour occurs twice; pixel 500 lies at x 0, y 10.
    Fill(buffer, 50, 40, colours);
    ASSERT_TRUE(ConvertBitBuffer(buffer, 8, Colour(key), kDitherNone));
    ASSERT_EQ(buffer.ColorTable()->n, 255);
    // Pixel 500 is the key: it keeps an exact entry of its own.
    EXPECT_EQ(IndexedColour(buffer, 0, 10), key);
}

TEST(BitBufferColorConversion, ExactlyTwoHundredFiftyFiveColoursKeepEveryColour)
{
    CBitBuffer buffer;
    std::vector<uint32_t> colours;
    // Red equals i, which alone makes the 255 colours distinct. This is the largest count that
    // must pass without any merging.
    for (uint32_t i = 0; i < 255; ++i)
        colours.push_back(0xFF000000 | i << 16 | (255 - i) << 8 | (i * 7 & 0xFF));
    Fill(buffer, 255, 1, colours);
    ASSERT_TRUE(ConvertBitBuffer(buffer, 8, Colour(0), kDitherNone));
    ASSERT_EQ(buffer.ColorTable()->n, 255);
    for (int x = 0; x < 255; ++x)
        EXPECT_EQ(IndexedColour(buffer, x, 0), colours[static_cast<size_t>(x)]) << x;
}

TEST(BitBufferColorConversion, DitheringKeepsTheAverageOfAGradient)
{
    // 400 distinct greys in a ramp: each dither mode gives indexed pixels
    // whose mean over a row stays near the source's.
    for (int dither : {kDitherNone, kDitherFloydSteinberg, kDitherDamped}) {
        SCOPED_TRACE(dither);
        CBitBuffer buffer;
        ASSERT_TRUE(buffer.CreateBits(400, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 400; ++x) {
                // Red is the ramp, 0 at x 0 and 255 at x 399. Neighbours that share a red differ
                // in green, and columns 256 apart share a green but differ in red, so there are
                // too many colours for a lossless table.
                const uint32_t v = static_cast<uint32_t>(x * 255 / 399);
                buffer.Row(y)[x] = 0xFF000000 | v << 16 | static_cast<uint32_t>(x % 256) << 8 | (v ^ 0x55);
            }
        ASSERT_TRUE(ConvertBitBuffer(buffer, 8, Colour(0), dither));
        double sum = 0;
        // Only red is averaged, in a row with others above it, so error passed down from earlier
        // rows counts too. Integer division puts the source's own mean near 127, well inside the
        // tolerance of 4.
        for (int x = 0; x < 400; ++x)
            sum += (IndexedColour(buffer, x, 4) >> 16) & 0xFF;
        EXPECT_NEAR(sum / 400, 127.5, 4.0);
    }
}

TEST(BitBufferColorConversion, PreciseColourMapsToTheBuffersOwnTable)
{
    CBitBuffer buffer;
    Fill(buffer, 2, 1, {0xFF1F0000, 0xFF00EE0F});
    SColorTable table{};
    table.n = 3;
    table.colors[0].all = 0x000000FF;
    table.colors[1].all = 0x00100000;  // red 0x10: the nearest of 0x1F & 0xF0
    // Masked like the entry above, green 0xEE becomes 0xE0 and blue 0x0F becomes 0, which is this
    // entry.
    table.colors[2].all = 0x0000E000;
    // The table is attached while the pixels are still 32 bits deep, because this conversion maps
    // to it; the count of 3 afterwards shows that no entry was added.
    buffer.SetColorTable(table);
    ASSERT_TRUE(ConvertBitBufferForPreciseColor(buffer, 8, Colour(0), kDitherNone));
    EXPECT_EQ(buffer.Row8(0)[0], 1);
    EXPECT_EQ(buffer.Row8(0)[1], 2);
    EXPECT_EQ(buffer.ColorTable()->n, 3);
}

TEST(BitBufferColorConversion, RefusesWhatItCannotConvert)
{
    CBitBuffer empty;
    EXPECT_FALSE(ConvertBitBuffer(empty, 8, Colour(0), kDitherNone));
    CBitBuffer buffer;
    Fill(buffer, 2, 2, {0xFF112233});
    // A refused depth must leave depth and pixels as they were, so the same buffer can still be
    // converted below.
    EXPECT_FALSE(ConvertBitBuffer(buffer, 4, Colour(0), kDitherNone));
    EXPECT_EQ(buffer.depth(), 32) << "unchanged";
    EXPECT_EQ(buffer.Pixel(1, 1), 0xFF112233u);
    ASSERT_TRUE(ConvertBitBuffer(buffer, 8, Colour(0), kDitherNone));
    EXPECT_FALSE(ConvertBitBuffer(buffer, 8, Colour(0), kDitherNone)) << "already 8 bits";

    // The two-buffer form needs equal sizes and a 32-bit source.
    CBitBuffer source, target;
    Fill(source, 3, 2, {0xFF0000FF, 0xFFFF0000});
    SColorTable table{};
    table.n = 2;
    table.colors[0].all = 0xFFFF0000;
    table.colors[1].all = 0xFF0000FF;
    // Two columns against the source's three: the widths differ, so the call must fail. The second
    // CreateBits gives the target the matching size.
    ASSERT_TRUE(target.CreateBits(2, 2, 8, &table));
    EXPECT_FALSE(ConvertBitBuffer(source, target, kDitherNone));
    ASSERT_TRUE(target.CreateBits(3, 2, 8, &table));
    ASSERT_TRUE(ConvertBitBuffer(source, target, kDitherNone));
    // The first source pixel is blue, which is entry 1 here; an ascending table built from the
    // pixels would have put it at 0.
    EXPECT_EQ(target.Row8(0)[0], 1);
    EXPECT_EQ(target.Row8(0)[1], 0);
    EXPECT_EQ(source.depth(), 32);
}

}  // namespace
