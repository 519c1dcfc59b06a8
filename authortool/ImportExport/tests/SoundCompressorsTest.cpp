// The sound compressors: the ADPCM stream layout and its round trip through
// the ADPCM decoder, Nellymoser blocks, and the MP3 compressor's choice of
// channels and rate with frames the MPEG header reader accepts.
#include "ImportExport/SoundCompressors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

CAuthorSound Layout(uint16_t format)
{
    CAuthorSound sound;
    sound.Init();
    sound.format = format;
    return sound;
}

std::vector<int16_t> Sine(int frames, int channels, double hz, int rate)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / rate + c));
    return out;
}

// Reads `count` bits most significant first from `bit` on.
unsigned BitsAt(const std::vector<uint8_t>& bytes, size_t& bit, int count)
{
    unsigned value = 0;
    for (int i = 0; i < count; ++i, ++bit)
        value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    return value;
}

TEST(SoundCompressorsTest, AdpcmStreamLayout)
{
    // 4-bit mono, 4097 frames: 2 header bits, 16 + 6 bits for frame 0, 4095
    // codes of 4 bits, 16 + 6 bits for frame 4096; the last byte padded.
    const CAuthorSound mono = Layout(0x0E);
    CSoundComp comp(&mono, 4);
    std::vector<int16_t> samples(4097, 100);
    samples[0] = 1000;
    samples[1] = 1000 + 20000;   // beyond the step of index 63 from frame 0
    comp.Compress(samples.data(), 4097);
    comp.Flush();
    const size_t bits = 2 + 22 + 4095 * 4 + 22;
    ASSERT_EQ(comp.Output().size(), (bits + 7) / 8);
    EXPECT_EQ(comp.ByteCount(), static_cast<int>(comp.Output().size()));
    size_t at = 0;
    EXPECT_EQ(BitsAt(comp.Output(), at, 2), 2u);
    EXPECT_EQ(BitsAt(comp.Output(), at, 16), 1000u);
    EXPECT_EQ(BitsAt(comp.Output(), at, 6), 63u);
    at = 2 + 22 + 4095 * 4;
    EXPECT_EQ(static_cast<int16_t>(BitsAt(comp.Output(), at, 16)), 100);
    EXPECT_EQ(BitsAt(comp.Output(), at, 6), 0u);   // no next frame: distance 0
    EXPECT_EQ(BitsAt(comp.Output(), at, static_cast<int>(comp.Output().size() * 8 - at)), 0u);

    // Stereo: left sample and index, then right; 8-bit input widened.
    const CAuthorSound stereo8 = Layout(0x05);
    CSoundComp wide(&stereo8, 2);
    const uint8_t bytes[4] = {0x80, 0x00, 0x80, 0x00};
    wide.Compress(bytes, 2);
    wide.Flush();
    at = 0;
    EXPECT_EQ(BitsAt(wide.Output(), at, 2), 0u);
    EXPECT_EQ(static_cast<int16_t>(BitsAt(wide.Output(), at, 16)), 0);
    EXPECT_EQ(BitsAt(wide.Output(), at, 6), 0u);
    EXPECT_EQ(static_cast<int16_t>(BitsAt(wide.Output(), at, 16)), -32768);
}

TEST(SoundCompressorsTest, AdpcmRoundTripsThroughTheDecoder)
{
    for (int bits = 2; bits <= 5; ++bits) {
        SCOPED_TRACE(bits);
        CAuthorSound sound = Layout(0x0A);   // 22 kHz 16-bit mono
        const std::vector<int16_t> samples = Sine(6000, 1, 440, 22050);
        CSoundComp comp(&sound, bits);
        comp.Compress(samples.data(), 6000);
        comp.Flush();
        sound.format = 0x1A;
        sound.nSamples = 6000;
        sound.dataLen = static_cast<uint32_t>(comp.Output().size());
        sound.samples = CSampleBuffer::Create(comp.Output().size());
        std::copy(comp.Output().begin(), comp.Output().end(), sound.samples->Data());
        std::unique_ptr<CAuthorDecompressor> decoder = CreateAuthorDecompressor(soundformat::kADPCM);
        ASSERT_TRUE(decoder && decoder->Setup(&sound, true));
        std::vector<int16_t> decoded(6000);
        EXPECT_EQ(decoder->Decompress(decoded.data(), 6000), 6000);
        double error = 0;
        for (size_t i = 0; i < decoded.size(); ++i)
            error += std::abs(decoded[i] - samples[i]);
        // More bits, closer samples.
        EXPECT_LT(error / 6000, bits == 2 ? 3000 : bits == 3 ? 800 : 300);
    }
}

TEST(SoundCompressorsTest, NellymoserWritesSixtyFourBytesPerBlock)
{
    const CAuthorSound format = Layout(0x6A);
    CNellyMoserComp comp(&format);
    const std::vector<int16_t> samples = Sine(300, 1, 440, 22050);
    ASSERT_TRUE(comp.Compress(samples.data(), 300));
    ASSERT_TRUE(comp.Flush());
    EXPECT_EQ(comp.Output().size(), 128u);
    // A rate the encoder does not take: nothing is made.
    const CAuthorSound slow = Layout(0x62);
    CNellyMoserComp refused(&slow);
    EXPECT_FALSE(refused.Compress(samples.data(), 300));
}

TEST(SoundCompressorsTest, Mp3ChoosesChannelsAndRateForTheBitRate)
{
    const CAuthorSound source = Layout(0x0F);   // 44 kHz 16-bit stereo
    struct Case
    {
        int index;
        int channels, rate, bitRate;
        uint16_t format;
    };
    const Case cases[] = {
        {1, 1, 11025, 16000, 0x06},
        {7, 2, 22050, 64000, 0x0B},
        {8, 2, 44100, 80000, 0x0F},
        {10, 2, 44100, 128000, 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CAuthorSound out;
        CMp3Comp comp(&out, &source, c.index, 9, false);
        EXPECT_EQ(comp.ChosenChannels(), c.channels);
        EXPECT_EQ(comp.ChosenRate(), c.rate);
        EXPECT_EQ(comp.ChosenBitRate(), c.bitRate);
        EXPECT_EQ(out.format, c.format);
        const std::vector<int16_t> samples = Sine(44100, 2, 440, 44100);
        ASSERT_TRUE(comp.Compress(samples.data(), 44100));
        ASSERT_TRUE(comp.Flush());
        ASSERT_GT(comp.Output().size(), 4u);
        CMpegHeader header;
        ASSERT_TRUE(header.Parse(comp.Output().data(), 4));
        EXPECT_EQ(header.sampleRate, c.rate);
        EXPECT_EQ(header.channels, c.channels);
    }
    // To mono: one channel whatever the bit rate.
    CAuthorSound out;
    CMp3Comp mono(&out, &source, 10, 0, true);
    EXPECT_EQ(mono.ChosenChannels(), 1);
    EXPECT_EQ(out.format & 1, 0);
    // No eligible format (a 5.5 kHz source): format 0.
    const CAuthorSound slow = Layout(0x02);
    CMp3Comp none(&out, &slow, 5, 9, false);
    EXPECT_EQ(out.format, 0);
    EXPECT_FALSE(none.Compress(slow.Data(), 0));
}

}  // namespace
