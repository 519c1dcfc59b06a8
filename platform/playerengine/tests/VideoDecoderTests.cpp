// Frame sizes from Spark picture headers and VP6 key frame headers.
#include "playerengine/VideoDecoders.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Bits most significant first, the last byte padded with zeros.
std::vector<uint8_t> Bits(std::initializer_list<std::pair<unsigned, int>> fields)
{
    std::vector<uint8_t> out;
    int used = 8;
    for (const auto& [value, count] : fields) {
        for (int i = count - 1; i >= 0; --i) {
            if (used == 8) {
                out.push_back(0);
                used = 0;
            }
            out.back() = static_cast<uint8_t>(out.back() | (((value >> i) & 1u) << (7 - used)));
            ++used;
        }
    }
    return out;
}

TEST(VideoDecoderTests, SparkPictureHeadersGiveTheFrameSize)
{
    struct Case
    {
        std::vector<uint8_t> data;
        bool ok;
        int width, height;
    };
    const Case cases[] = {
        {Bits({{1, 17}, {0, 5}, {7, 8}, {0, 3}, {200, 8}, {150, 8}}), true, 200, 150},
        {Bits({{1, 17}, {1, 5}, {0, 8}, {1, 3}, {1280, 16}, {720, 16}}), true, 1280, 720},
        {Bits({{1, 17}, {0, 5}, {0, 8}, {2, 3}}), true, 352, 288},
        {Bits({{1, 17}, {0, 5}, {0, 8}, {3, 3}}), true, 176, 144},
        {Bits({{1, 17}, {0, 5}, {0, 8}, {4, 3}}), true, 128, 96},
        {Bits({{1, 17}, {0, 5}, {0, 8}, {5, 3}}), true, 320, 240},
        {Bits({{1, 17}, {0, 5}, {0, 8}, {6, 3}}), true, 160, 120},
        {Bits({{1, 17}, {0, 5}, {0, 8}, {7, 3}}), false, 0, 0},      // reserved size
        {Bits({{3, 17}, {0, 5}, {0, 8}, {5, 3}}), false, 0, 0},      // no start code
        {Bits({{1, 17}, {2, 5}, {0, 8}, {5, 3}}), false, 0, 0},      // unknown version
        {Bits({{1, 17}, {0, 5}, {0, 8}, {1, 3}, {1280, 16}}), false, 0, 0},   // cut short
        {{}, false, 0, 0},
    };
    VideoDecompressor* decoder = DecompressOpen(256, 256);
    for (const Case& c : cases) {
        int width = -1;
        int height = -1;
        EXPECT_EQ(DecompressGetFrameAttributes(decoder, c.data.data(), c.data.size(), width, height), c.ok);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    DecompressClose(decoder);
}

TEST(VideoDecoderTests, VP6KeyFrameHeadersGiveTheCodedSize)
{
    struct Case
    {
        std::vector<uint8_t> data;
        bool ok;
        int width, height;
    };
    const Case cases[] = {
        // Key frame, profile 3: the size follows at once (rows, columns).
        {{0x00, 0x46, 15, 20, 15, 20}, true, 320, 240},
        // Profile 0 (or separate partitions): a two-byte offset first.
        {{0x00, 0x40, 0x12, 0x34, 9, 11, 9, 11}, true, 176, 144},
        {{0x01, 0x46, 0x12, 0x34, 2, 3}, true, 48, 32},
        {{0x80, 0x46, 15, 20}, false, 0, 0},    // inter frame: no size
        {{0x00, 0x40, 0x12, 0x34, 9}, false, 0, 0},
        {{0x00, 0x46, 0, 20}, false, 0, 0},
        {{0x00}, false, 0, 0},
    };
    VideoDecompressor* decoder = DecompressVP6Open();
    for (const Case& c : cases) {
        int width = -1;
        int height = -1;
        EXPECT_EQ(DecompressVP6GetFrameAttributes(decoder, c.data.data(), c.data.size(), width, height), c.ok);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    DecompressVP6Close(decoder);
}

}  // namespace
