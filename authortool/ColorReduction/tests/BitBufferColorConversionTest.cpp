#include "ColorReduction/BitBufferColorConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"

namespace {

using namespace BitBufferColorConversion;

SRGB Colour(uint32_t value)
{
    SRGB c;
    c.all = value;
    return c;
}

// A 32-bit buffer whose pixel i (row-major) is colours[i % n].
void Fill(CBitBuffer& buffer, int width, int height, const std::vector<uint32_t>& colours)
{
    ASSERT_TRUE(buffer.CreateBits(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            buffer.Row(y)[x] = colours[static_cast<size_t>(y * width + x) % colours.size()];
}

uint32_t IndexedColour(const CBitBuffer& buffer, int x, int y)
{
    return buffer.ColorTable()->colors[buffer.Row8(y)[x]].all;
}

TEST(BitBufferColorConversion, FewColoursConvertLosslesslyInAscendingOrder)
{
    CBitBuffer buffer;
    Fill(buffer, 5, 3, {0xFF00FF00, 0xFF0000FF, 0xFFFF0000, 0x00000000});
    ASSERT_TRUE(ConvertBitBuffer(buffer, 8, Colour(0xFFFFFFFF), kDitherNone));
    EXPECT_EQ(buffer.depth(), 8);
    ASSERT_NE(buffer.ColorTable(), nullptr);
    ASSERT_EQ(buffer.ColorTable()->n, 4);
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
    EXPECT_EQ(IndexedColour(buffer, 0, 0), 0x807F0000u);
    EXPECT_EQ(IndexedColour(buffer, 1, 0), 0x00000000u);
    EXPECT_EQ(IndexedColour(buffer, 2, 0), 0xFF102030u);
}

TEST(BitBufferColorConversion, MedianCutKeepsTheKeyColourAndAtMost255Entries)
{
    CBitBuffer buffer;
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 1000; ++i)
        colours.push_back(0xFF000000 | (i * 2654435761u & 0xFFFFFF));
    const uint32_t key = colours[500];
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
    for (int dither : {kDitherNone, kDitherFloydSteinberg, kDitherBexley}) {
        SCOPED_TRACE(dither);
        CBitBuffer buffer;
        ASSERT_TRUE(buffer.CreateBits(400, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 400; ++x) {
                const uint32_t v = static_cast<uint32_t>(x * 255 / 399);
                buffer.Row(y)[x] = 0xFF000000 | v << 16 | static_cast<uint32_t>(x % 256) << 8 | (v ^ 0x55);
            }
        ASSERT_TRUE(ConvertBitBuffer(buffer, 8, Colour(0), dither));
        double sum = 0;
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
    table.colors[2].all = 0x0000E000;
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
    ASSERT_TRUE(target.CreateBits(2, 2, 8, &table));
    EXPECT_FALSE(ConvertBitBuffer(source, target, kDitherNone));
    ASSERT_TRUE(target.CreateBits(3, 2, 8, &table));
    ASSERT_TRUE(ConvertBitBuffer(source, target, kDitherNone));
    EXPECT_EQ(target.Row8(0)[0], 1);
    EXPECT_EQ(target.Row8(0)[1], 0);
    EXPECT_EQ(source.depth(), 32);
}

// The indexes and palette of a converted copy of `pixels`.
std::vector<uint8_t> Converted(int width, int height, const std::vector<uint32_t>& pixels, int dither,
                               unsigned processors)
{
    CBitBuffer buffer;
    EXPECT_TRUE(buffer.CreateBits(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            buffer.Row(y)[x] = pixels[static_cast<size_t>(y) * width + x];
    EXPECT_TRUE(ConvertBitBuffer(buffer, 8, Colour(0xFF000000u), dither, processors));
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y)
        out.insert(out.end(), buffer.Row8(y), buffer.Row8(y) + width);
    const SColorTable* table = buffer.ColorTable();
    for (int i = 0; i < 256; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(table->colors[i].all >> shift));
    return out;
}

// Random opaque and half-transparent pixels of many more than 255 colours:
// the bands and the row-interleaved dither give the same bytes for every
// processor count above one, and every count gives the same bytes each
// run; the plain mapping is the same for every count.
TEST(BitBufferColorConversion, TheResultDoesNotDependOnTheProcessorCount)
{
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const auto& [width, height] : {std::pair{61, 37}, {1, 9}, {40, 1}, {7, 200}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        for (uint32_t& p : pixels) {
            const uint32_t alpha = next() % 3 == 0 ? 0x80u : 0xFFu;
            const uint32_t rgb = next() & 0xFFFFFF;
            // Premultiplied: no channel above alpha.
            const auto c = [&](int shift) { return (((rgb >> shift) & 0xFF) * alpha / 255) << shift; };
            p = alpha << 24 | c(16) | c(8) | c(0);
        }
        for (int dither : {kDitherNone, kDitherFloydSteinberg}) {
            SCOPED_TRACE(dither);
            const std::vector<uint8_t> two = Converted(width, height, pixels, dither, 2);
            for (unsigned processors : {1u, 2u, 3u, 4u, 5u, 8u, 16u}) {
                SCOPED_TRACE(processors);
                const std::vector<uint8_t> first = Converted(width, height, pixels, dither, processors);
                EXPECT_EQ(first, Converted(width, height, pixels, dither, processors)) << "run to run";
                if (processors > 1 || dither == kDitherNone)
                    EXPECT_EQ(first, two);
            }
        }
    }
}

// Pictures made of runs of one colour, as sprite sheets are: with few
// colours every pixel keeps its colour exactly, in every dither form and on
// any number of processors; with many, a pixel's index depends on its
// colour alone, so the same pixels in another order give the same palette
// and the same index for each.
TEST(BitBufferColorConversion, RunsOfOneColourMapLikeSinglePixels)
{
    uint32_t seed = 777;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    constexpr int kWidth = 97, kHeight = 41;
    for (int colours : {120, 900}) {
        SCOPED_TRACE(colours);
        std::vector<uint32_t> palette;
        for (int i = 0; i < colours; ++i)
            palette.push_back(0xFF000000u | (next() & 0xFFFFFF));
        std::vector<uint32_t> pixels;
        while (pixels.size() < static_cast<size_t>(kWidth) * kHeight)
            pixels.insert(pixels.end(), 1 + next() % 30, palette[next() % palette.size()]);
        pixels.resize(static_cast<size_t>(kWidth) * kHeight);
        const size_t count = pixels.size();
        if (colours < 255) {
            for (int dither : {kDitherNone, kDitherFloydSteinberg, kDitherBexley})
                for (unsigned processors : {1u, 4u}) {
                    const std::vector<uint8_t> out = Converted(kWidth, kHeight, pixels, dither, processors);
                    for (size_t i = 0; i < count; ++i) {
                        uint32_t entry = 0;
                        for (int b = 0; b < 4; ++b)
                            entry |= static_cast<uint32_t>(out[count + out[i] * 4u + b]) << (8 * b);
                        ASSERT_EQ(entry, pixels[i]) << dither << " " << processors << " at " << i;
                    }
                }
            continue;
        }
        // Every pixel moved: the order reversed.
        const std::vector<uint32_t> reversed(pixels.rbegin(), pixels.rend());
        const std::vector<uint8_t> out = Converted(kWidth, kHeight, pixels, kDitherNone, 4);
        const std::vector<uint8_t> back = Converted(kWidth, kHeight, reversed, kDitherNone, 4);
        EXPECT_TRUE(std::equal(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(),
                               back.begin() + static_cast<std::ptrdiff_t>(count)))
            << "the palette";
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(out[i], back[count - 1 - i]) << i;
    }
}

// One processor diffuses the classic way; the interleaved rows give a
// picture of the same average.
TEST(BitBufferColorConversion, BothDitherFormsKeepTheAverage)
{
    const int width = 64, height = 16;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // 256 greys plus a few colours to force the median cut.
            const uint32_t grey = static_cast<uint32_t>((x * 4 + y) & 0xFF);
            pixels.push_back(0xFF000000u | grey << 16 | grey << 8 | ((grey + static_cast<uint32_t>(y)) & 0xFF));
        }
    for (unsigned processors : {1u, 4u}) {
        SCOPED_TRACE(processors);
        CBitBuffer buffer;
        ASSERT_TRUE(buffer.CreateBits(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                buffer.Row(y)[x] = pixels[static_cast<size_t>(y) * width + x];
        ASSERT_TRUE(ConvertBitBuffer(buffer, 8, Colour(0), kDitherFloydSteinberg, processors));
        double before = 0, after = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                before += (pixels[static_cast<size_t>(y) * width + x] >> 16) & 0xFF;
                after += (IndexedColour(buffer, x, y) >> 16) & 0xFF;
            }
        EXPECT_NEAR(after / (width * height), before / (width * height), 1.0);
    }
}

}  // namespace
