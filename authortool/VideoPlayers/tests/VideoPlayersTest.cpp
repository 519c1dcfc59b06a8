#include "VideoPlayers/VideoPlayers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "VideoPlayers/tests/VideoFixtures.h"

namespace {

using namespace videotest;

// The RGB pixel at (x, y) of a 3-byte image.
uint32_t RgbAt(const uint8_t* image, int rowBytes, int x, int y)
{
    const uint8_t* p = image + y * rowBytes + x * 3;
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

TEST(BlockedCodec, BlocksOfA100By70Frame)
{
    BlockedCodec codec;
    ASSERT_TRUE(codec.SetupCodec(100, 70, 100 * 70 * 3, 64, 64));
    ASSERT_EQ(codec.Columns(), 2);
    ASSERT_EQ(codec.Rows(), 2);
    const long sizes[4][2] = {{64, 64}, {36, 64}, {64, 6}, {36, 6}};
    for (int i = 0; i < 4; ++i) {
        const BlockedCodec::Block* block = codec.BlockAt(i / 2, i % 2);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->width, sizes[i][0]) << i;
        EXPECT_EQ(block->height, sizes[i][1]) << i;
        EXPECT_FALSE(block->pixels);
    }
    // The first block of the data is the bottom-left one; its first line is
    // its bottom line.
    Bytes first = BlockPixels(64, 64, 255, 0, 0);
    for (int x = 0; x < 64; ++x)
        first[static_cast<size_t>(x) * 3] = 255; // bottom line: blue added
    const Bytes packet = ScreenPacket(100, 70, 64, {first, {}, {}, BlockPixels(36, 6, 0, 255, 0)});
    EXPECT_EQ(codec.UnpackMessage(packet.data(), packet.size()), 2);
    std::vector<uint8_t> image(100 * 70 * 3, 0);
    EXPECT_EQ(codec.PushFrame(image.data(), 300), 2);
    EXPECT_EQ(RgbAt(image.data(), 300, 0, 69), 0xFF00FFu); // bottom line of the bottom-left block
    EXPECT_EQ(RgbAt(image.data(), 300, 63, 6), 0xFF0000u); // top line of it
    EXPECT_EQ(RgbAt(image.data(), 300, 64, 69), 0u);       // the right block sent nothing
    EXPECT_EQ(RgbAt(image.data(), 300, 99, 0), 0x00FF00u); // top-right block
    EXPECT_EQ(RgbAt(image.data(), 300, 63, 5), 0u);

    // A frame of unchanged blocks reads none and keeps the pixels.
    const Bytes same = ScreenPacket(100, 70, 64, {{}, {}, {}, {}});
    EXPECT_EQ(codec.UnpackMessage(same.data(), same.size()), 0);
    EXPECT_TRUE(codec.BlockAt(0, 0)->pixels);
    // The same geometry keeps the blocks; another starts over.
    EXPECT_TRUE(codec.SetupCodec(100, 70, 100 * 70 * 3, 64, 64));
    EXPECT_TRUE(codec.BlockAt(0, 0)->pixels);
    EXPECT_TRUE(codec.SetupCodec(100, 70, 100 * 70 * 3, 32, 64));
    EXPECT_FALSE(codec.BlockAt(0, 0)->pixels);
}

TEST(BlockedCodec, DamagedFramesFail)
{
    BlockedCodec codec;
    ASSERT_TRUE(codec.SetupCodec(32, 32, 32 * 32 * 3, 32, 32));
    const Bytes good = ScreenPacket(32, 32, 32, {BlockPixels(32, 32, 1, 2, 3)});
    // Cut short inside the block's data, inside its size, and before it.
    for (size_t cut : {good.size() - 1, size_t{6}, size_t{5}})
        EXPECT_EQ(codec.UnpackMessage(good.data(), cut), -1) << cut;
    // Data that does not inflate.
    Bytes garbage = {0x13, 0x10, 32, 0x10, 32, 0x00, 0x04, 0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_EQ(codec.UnpackMessage(garbage.data(), garbage.size()), -1);
    // Data that inflates to fewer lines than the block has draws those only.
    const Bytes shortBlock = ScreenPacket(32, 32, 32, {BlockPixels(32, 2, 9, 9, 9)});
    EXPECT_EQ(codec.UnpackMessage(shortBlock.data(), shortBlock.size()), 1);
    std::vector<uint8_t> image(32 * 32 * 3, 0);
    EXPECT_EQ(codec.PushFrame(image.data(), 96), 1);
    EXPECT_EQ(RgbAt(image.data(), 96, 0, 31), 0x090909u);
    EXPECT_EQ(RgbAt(image.data(), 96, 0, 29), 0u);
}

// Screen-video frames of 32 by 32 whose one block has the frame's number as
// its colour, so the image tells which packet was drawn last.
std::vector<Packet> NumberedFrames(int count, const std::vector<int>& keys, const std::vector<int>& empty)
{
    std::vector<Packet> packets(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (std::find(empty.begin(), empty.end(), i) != empty.end())
            continue;
        packets[static_cast<size_t>(i)].data =
            ScreenPacket(32, 32, 32, {BlockPixels(32, 32, static_cast<uint8_t>(i), 0, 0)});
        packets[static_cast<size_t>(i)].key = std::find(keys.begin(), keys.end(), i) != keys.end();
    }
    return packets;
}

int ShownFrame(CVideoPlayers::BasePlayer& player)
{
    int size = 0;
    const uint8_t* image = player.Frame(size);
    return image ? image[0] : -1;
}

TEST(VideoPlayers, GoToDecodesFromTheNearestKeyFrame)
{
    auto player = MakePlayer(3, 32, 32, NumberedFrames(120, {0, 90}, {5}));
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->GoTo(4)); // frames 0 to 4
    EXPECT_EQ(player->DecodedCount(), 5);
    EXPECT_EQ(ShownFrame(*player), 4);
    EXPECT_FALSE(player->GoTo(4)); // repeated: nothing done
    EXPECT_EQ(player->DecodedCount(), 5);
    EXPECT_TRUE(player->GoTo(5)); // no packet of its own: frame 4 stands
    EXPECT_EQ(player->DecodedCount(), 5);
    EXPECT_TRUE(player->GoTo(6)); // in order: one packet
    EXPECT_EQ(player->DecodedCount(), 6);
    EXPECT_EQ(ShownFrame(*player), 6);
    EXPECT_TRUE(player->GoTo(100)); // a jump: 90 to 100
    EXPECT_EQ(player->DecodedCount(), 6 + 11);
    EXPECT_EQ(ShownFrame(*player), 100);
    EXPECT_EQ(player->LastRequested(), 100);
    EXPECT_EQ(player->LastDecoded(), 100);
    EXPECT_TRUE(player->GoTo(1000)); // past the end: the last frame
    EXPECT_EQ(ShownFrame(*player), 119);
    EXPECT_EQ(player->PixelSize(), 3);
    EXPECT_EQ(player->Rowbytes(), 96);
    int count = 1;
    EXPECT_EQ(player->Samples(count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(VideoPlayers, WithoutAKeyFrameBeforeTheTarget)
{
    // The first key frame is frame 3: asked for frame 1, it alone is shown.
    auto late = MakePlayer(3, 32, 32, NumberedFrames(10, {3}, {}));
    EXPECT_TRUE(late->GoTo(1));
    EXPECT_EQ(late->DecodedCount(), 1);
    EXPECT_EQ(ShownFrame(*late), 3);
    // No key frame at all: the image is black.
    auto none = MakePlayer(3, 32, 32, NumberedFrames(10, {}, {}));
    EXPECT_TRUE(none->GoTo(7));
    EXPECT_EQ(none->DecodedCount(), 0);
    int size = 0;
    const uint8_t* image = none->Frame(size);
    ASSERT_EQ(size, 32 * 32 * 3);
    EXPECT_EQ(std::count(image, image + size, 0), size);
}

TEST(VideoPlayers, ScreenFramesOfAnotherSizeFail)
{
    std::vector<Packet> packets = NumberedFrames(2, {0, 1}, {});
    packets[1].data = ScreenPacket(48, 32, 16, {});
    auto player = MakePlayer(3, 32, 32, packets);
    EXPECT_TRUE(player->GoTo(0));
    EXPECT_FALSE(player->GoTo(1));
    EXPECT_EQ(ShownFrame(*player), 0); // what was decoded before stays
}

TEST(VideoPlayers, CodecsWithoutPlayers)
{
    for (int codec : {0, 1, 6, 255})
        EXPECT_FALSE(MakePlayer(codec, 32, 32, {})) << codec;
    // An item beyond the bitmap limits gets a player without a decoder.
    auto huge = MakePlayer(2, 40000, 16, {});
    ASSERT_TRUE(huge);
    EXPECT_FALSE(huge->GoTo(0));
    int size = 1;
    EXPECT_EQ(huge->Frame(size), nullptr);
}

TEST(VideoPlayers, H263FramesDecodeInOrder)
{
    const uint32_t colours[3] = {0xE02020, 0x20E020, 0x2020E0};
    std::vector<Packet> packets = H263Packets(64, 48, 30, 10, [&](int i) { return colours[(i / 10) % 3]; });
    ASSERT_EQ(packets.size(), 30u);
    ASSERT_TRUE(packets[0].key);
    auto player = MakePlayer(2, 64, 48, packets);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->PixelSize(), 3);
    EXPECT_EQ(player->Rowbytes(), 64 * 3);
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24)
                return false;
        }
        return true;
    };
    int size = 0;
    for (int frame : {0, 1, 15, 29}) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(player->GoTo(frame));
        const uint8_t* image = player->Frame(size);
        ASSERT_EQ(size, 64 * 48 * 3);
        EXPECT_TRUE(near(RgbAt(image, 64 * 3, 32, 24), colours[(frame / 10) % 3])) << std::hex << RgbAt(image, 192, 32, 24);
    }
    // The jump to 15 decoded 10 to 15, the one to 29 decoded 20 to 29.
    EXPECT_EQ(player->DecodedCount(), 1 + 1 + 6 + 10);

    // Frames of another size than the item's are clipped to it.
    auto small = MakePlayer(2, 32, 24, H263Packets(64, 48, 1, 1, [](int) { return 0xE02020u; }));
    EXPECT_TRUE(small->GoTo(0));
    EXPECT_EQ(small->Frame(size) != nullptr, true);
    EXPECT_EQ(size, 32 * 24 * 3);
    auto large = MakePlayer(2, 64, 48, H263Packets(32, 24, 1, 1, [](int) { return 0xE02020u; }));
    EXPECT_TRUE(large->GoTo(0));
    const uint8_t* image = large->Frame(size);
    EXPECT_TRUE(near(RgbAt(image, 64 * 3, 10, 10), 0xE02020u));
    EXPECT_EQ(RgbAt(image, 64 * 3, 40, 30), 0u);
}

TEST(VideoPlayers, HostilePacketsFail)
{
    struct Case {
        const char* name;
        int codec;
        Bytes packet;
    } cases[] = {
        {"H.263 garbage", 2, Bytes(40, 0x5A)},
        {"VP6 garbage", 4, Bytes(40, 0xA5)},
        {"VP6 one byte", 4, Bytes(1, 0)},
        {"alpha offset past the packet", 5, {0, 0x00, 0x01, 0x00, 1, 2, 3}},
        {"alpha without an offset", 5, {0, 0, 0}},
        {"screen header cut short", 3, {0x13, 0x30, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = MakePlayer(c.codec, 32, 32, {{c.packet, true}});
        ASSERT_TRUE(player);
        EXPECT_FALSE(player->GoTo(0));
    }
    auto vp6 = MakePlayer(4, 30, 20, {});
    EXPECT_EQ(vp6->PixelSize(), 4);
    EXPECT_EQ(vp6->Rowbytes(), 128);
    int size = 0;
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(vp6->Frame(size));
    EXPECT_EQ(size, 128 * 20);
}

TEST(Resampler, RatesChannelsAndWidths)
{
    CVideoPlayers::Resampler up;
    up.inputRate = 22050;
    up.outputRate = 44100;
    std::vector<int16_t> ramp(1000);
    for (int i = 0; i < 1000; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<int16_t>(i * 7 - 3000);
    up.Convert(ramp.data(), 1000, 0);
    ASSERT_EQ(up.outputFrames, 2000);
    const auto* out = reinterpret_cast<const int16_t*>(up.output.get());
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(out[i], ramp[static_cast<size_t>(i / 2)]) << i;
    EXPECT_GE(up.capacity, 4000 + 1024);

    CVideoPlayers::Resampler mono;
    mono.inputRate = mono.outputRate = 44100;
    mono.inputChannels = 2;
    struct Case {
        int16_t left, right, mean;
    } cases[] = {{1000, 3000, 2000}, {-1, 0, -1}, {-32768, 32767, -1}, {100, 100, 100}};
    for (const Case& c : cases) {
        const int16_t in[2] = {c.left, c.right};
        int16_t result = 0;
        EXPECT_EQ(mono.ConvertSample(in, &result), 2);
        EXPECT_EQ(result, c.mean) << c.left << " " << c.right;
    }

    CVideoPlayers::Resampler widths;
    widths.inputBits = 8;
    widths.outputBits = 32;
    const int8_t low = -2;
    int32_t wide = 0;
    EXPECT_EQ(widths.ConvertSample(&low, &wide), 4);
    EXPECT_EQ(wide, -2 << 24);
    widths.outputBits = 24;
    EXPECT_EQ(widths.OutputSampleSize(), 0);
    widths.outputBits = 16;
    widths.outputChannels = 2; // more channels than the input: the last repeated
    int16_t pair[2] = {};
    EXPECT_EQ(widths.ConvertSample(&low, pair), 4);
    EXPECT_EQ(pair[0], -512);
    EXPECT_EQ(pair[1], -512);
}

TEST(Resampler, LeadInKeepsTheLength)
{
    CVideoPlayers::Resampler same;
    same.inputRate = same.outputRate = 11025;
    std::vector<int16_t> input(100);
    for (int i = 0; i < 100; ++i)
        input[static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);
    same.Convert(input.data(), 100, -10);
    ASSERT_EQ(same.outputFrames, 100);
    const auto* out = reinterpret_cast<const int16_t*>(same.output.get());
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(out[i], 1) << i;
    EXPECT_EQ(out[11], 12);
    EXPECT_EQ(out[99], 100);
    // A positive offset skips input frames; the buffer is reused.
    const int64_t capacity = same.capacity;
    same.Convert(input.data(), 100, 30);
    EXPECT_EQ(same.outputFrames, 70);
    EXPECT_EQ(out, reinterpret_cast<const int16_t*>(same.output.get()));
    EXPECT_EQ(same.capacity, capacity);
    EXPECT_EQ(out[0], 31);
    // Nonsense rates convert nothing.
    same.inputRate = 0;
    same.Convert(input.data(), 100, 0);
    EXPECT_EQ(same.outputFrames, 0);
}

} // namespace
