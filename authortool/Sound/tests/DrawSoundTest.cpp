// The waveform drawing on the raster drawbot: silent and full-scale columns,
// the chosen channel of a stereo sound, 8-bit values, looping, compressed
// sounds (decoded for the drawing) and a sound without samples.
#include "Sound/DrawSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SoundCompressors/SoundCompressors.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "playerengine/AuthorSound.h"

namespace {

using nubraui::drawbot::RasterDrawbot;

constexpr uint32_t kPaper = 0xFFFFFFFFu;
constexpr uint32_t kInk = 0xFF000000u;

class TextRecordingDrawbot : public RasterDrawbot {
public:
    using RasterDrawbot::RasterDrawbot;
    void DrawText(const char16_t* text, float x, float y, float size, const nubraui::drawbot::ColorRGBA& c) override
    {
        texts.emplace_back(text);
        RasterDrawbot::DrawText(text, x, y, size, c);
    }
    std::vector<std::u16string> texts;
};

// A 44.1 kHz uncompressed sound of the given values (8-bit values are
// stored as bytes), `channels` interleaved.
CAuthorSound Pcm(const std::vector<int>& values, int channels, bool wide)
{
    CAuthorSound sound;
    sound.Init();
    sound.format = static_cast<uint16_t>(soundformat::kRateMask | (wide ? soundformat::k16Bit : 0) |
                                         (channels == 2 ? soundformat::kStereo : 0));
    sound.nSamples = static_cast<uint32_t>(values.size() / static_cast<size_t>(channels));
    sound.samples = CSampleBuffer::Create(values.size() * (wide ? 2 : 1));
    uint8_t* p = sound.samples->Data();
    for (int v : values) {
        if (wide) {
            *p++ = static_cast<uint8_t>(v & 0xFF);
            *p++ = static_cast<uint8_t>((v >> 8) & 0xFF);
        } else {
            *p++ = static_cast<uint8_t>(v);
        }
    }
    return sound;
}

// The inked rows of column x: first and last (-1, -1 when none).
std::pair<int, int> InkedRows(const RasterDrawbot& bot, int x, int height)
{
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y)
        if (bot.Pixel(x, y) == kInk) {
            if (first < 0)
                first = y;
            last = y;
        }
    return {first, last};
}

void Draw(RasterDrawbot& bot, const CAuthorSound& sound, signed char firstChannel, int spp, int start, int in,
          int out, int loops, int scaleShift, float width = 40, float height = 20)
{
    tarvel::DrawSound(&bot, 0, firstChannel, &sound, {0, 0, width, height}, spp, start, in, out, loops, scaleShift);
}

TEST(DrawSound, ColumnsRunFromTheMinimumToTheMaximum)
{
    // 16-bit mono in blocks of 100 frames: silence, full scale up then
    // down, a quarter up only, full scale down only; each block starts with
    // a silent frame, which the column before it also reads (a window takes
    // in both its ends). 20 rows: the centre is row 10.
    std::vector<int> values;
    for (int v : {0, 32767, 8192, -32768})
        for (int i = 0; i < 100; ++i)
            values.push_back(i == 0 ? 0 : v == 32767 ? (i < 50 ? 32767 : -32768) : v);
    const CAuthorSound sound = Pcm(values, 1, true);
    struct Case {
        int column;
        int scaleShift;
        std::pair<int, int> rows;
    };
    const Case cases[] = {
        {0, 0, {10, 10}},   // silence: one pixel at the centre
        {1, 0, {0, 19}},    // full scale both ways: the whole height
        {2, 0, {7, 10}},    // a quarter up, down to the centre
        {3, 0, {10, 19}},   // full scale down reaches the bottom edge
        {1, 1, {4, 15}},    // each scale step halves the amplitude
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " shift " << c.scaleShift);
        RasterDrawbot bot(40, 20, kPaper);
        Draw(bot, sound, 1, 100, 0, 0, 0, 0, c.scaleShift);
        EXPECT_EQ(InkedRows(bot, c.column, 20), c.rows);
        EXPECT_EQ(bot.CountPixels(kInk, {4, 0, 36, 20}), 0) << "four columns: the sound ends";
    }
}

TEST(DrawSound, ProbesReadTheChosenChannelEveryTenthOfTheWindow)
{
    // Stereo 16-bit, 100 frames: the first channel loud everywhere, the
    // second silent but for one frame.
    auto stereo = [](int spikeFrame, int spike) {
        std::vector<int> values;
        for (int i = 0; i < 100; ++i) {
            values.push_back(20000);
            values.push_back(i == spikeFrame ? spike : 0);
        }
        return Pcm(values, 2, true);
    };
    struct Case {
        const char* name;
        int spikeFrame;
        signed char firstChannel;
        int min, max;
    };
    const Case cases[] = {
        {"first channel", 40, 1, 0, 20000},
        {"second channel, on a probed frame", 40, 0, -5000, 0},
        {"second channel, between probes", 45, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CAuthorSound sound = stereo(c.spikeFrame, -5000);
        int min = 1, max = 1;
        tarvel::GetSampleMinMax(&sound, c.firstChannel, 50, 100, &min, &max);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
    }
    // A window past the last frame writes nothing; one across the end reads
    // what is there.
    const CAuthorSound sound = stereo(99, 9000);
    int min = 7, max = 7;
    tarvel::GetSampleMinMax(&sound, 0, 200, 10, &min, &max);
    EXPECT_EQ(min, 7);
    EXPECT_EQ(max, 7);
    tarvel::GetSampleMinMax(&sound, 0, 99, 10, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 9000);
}

TEST(DrawSound, EightBitValuesAreUnsignedAroundTheCentre)
{
    // 0x80 is silence, 0x00 the lowest value, 0xFF the highest.
    std::vector<int> values;
    for (int v : {0x80, 0x00, 0xFF}) {
        values.push_back(0x80);
        values.insert(values.end(), 49, v);
    }
    const CAuthorSound sound = Pcm(values, 1, false);
    RasterDrawbot bot(40, 20, kPaper);
    Draw(bot, sound, 1, 50, 0, 0, 0, 0, 0);
    EXPECT_EQ(InkedRows(bot, 0, 20), std::make_pair(10, 10));
    EXPECT_EQ(InkedRows(bot, 1, 20), std::make_pair(10, 19));
    EXPECT_EQ(InkedRows(bot, 2, 20), std::make_pair(0, 10));
}

TEST(DrawSound, LoopsRepeatTheLoopedPartAfterTheFirstPlay)
{
    // 2,000 frames: silence, then a loop of 1,000 frames whose first half is
    // loud. Three loops at 100 frames a column: the lead-in, the loop, then
    // the loop twice more.
    std::vector<int> values(2000, 0);
    for (int i = 1000; i < 1500; ++i)
        values[static_cast<size_t>(i)] = 30000;
    const CAuthorSound sound = Pcm(values, 1, true);
    RasterDrawbot bot(60, 20, kPaper);
    Draw(bot, sound, 1, 100, 0, 1000, 2000, 3, 0, 60);
    std::string seen;
    for (int x = 0; x < 60; ++x) {
        const auto rows = InkedRows(bot, x, 20);
        seen += rows.first < 0 ? ' ' : rows.first < 10 ? '#' : '.';
    }
    // A window takes in the frames at both its ends: the last lead-in
    // column reaches the loop's first frame.
    EXPECT_EQ(seen, std::string(9, '.') + "######....." + "#####....." + "#####....." + std::string(20, ' '));
    // Started past the out point, the drawing starts as far into the loop:
    // 2,200 is 200 frames into its second pass.
    RasterDrawbot late(60, 20, kPaper);
    Draw(late, sound, 1, 100, 2200, 1000, 2000, 2, 0, 60);
    seen.clear();
    for (int x = 0; x < 10; ++x) {
        const auto rows = InkedRows(late, x, 20);
        seen += rows.first < 0 ? ' ' : rows.first < 10 ? '#' : '.';
    }
    EXPECT_EQ(seen, "###.....  ");
}

// A mono 22 kHz ADPCM sound of a 317 Hz tone, and the same samples decoded
// into an uncompressed sound.
std::pair<CAuthorSound, CAuthorSound> AdpcmAndDecoded(int frames)
{
    CAuthorSound sound;
    sound.Init();
    sound.format = 0x0A;
    std::vector<int16_t> tone(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        tone[static_cast<size_t>(i)] = static_cast<int16_t>(20000 * std::sin(2 * M_PI * 317 * i / 22050.0));
    CSoundComp comp(&sound, 4);
    comp.Compress(tone.data(), frames);
    comp.Flush();
    sound.format = 0x1A;
    sound.nSamples = static_cast<uint32_t>(frames);
    sound.dataLen = static_cast<uint32_t>(comp.Output().size());
    sound.samples = CSampleBuffer::Create(comp.Output().size());
    std::copy(comp.Output().begin(), comp.Output().end(), sound.samples->Data());

    CAuthorSound decoded;
    decoded.Init();
    decoded.format = 0x0A;
    decoded.nSamples = static_cast<uint32_t>(frames);
    decoded.samples = CSampleBuffer::Create(static_cast<size_t>(frames) * 2);
    std::unique_ptr<CAuthorDecompressor> decoder = CreateAuthorDecompressor(soundformat::kADPCM);
    EXPECT_TRUE(decoder && decoder->Setup(&sound, true));
    decoder->Decompress(reinterpret_cast<int16_t*>(decoded.samples->Data()), frames);
    return {sound, decoded};
}

TEST(DrawSound, ACompressedSoundDrawsAsItsDecodedSamples)
{
    const auto [adpcm, pcm] = AdpcmAndDecoded(20000);
    struct Case {
        const char* name;
        int spp, start, in, out, loops;
    };
    const Case cases[] = {
        {"the whole sound", 1000, 0, 0, 0, 0},
        {"from the middle", 500, 20000, 0, 0, 0},
        {"looped", 800, 0, 8000, 30000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterDrawbot compressed(80, 30, kPaper), plain(80, 30, kPaper);
        Draw(compressed, adpcm, 1, c.spp, c.start, c.in, c.out, c.loops, 0, 80, 30);
        Draw(plain, pcm, 1, c.spp, c.start, c.in, c.out, c.loops, 0, 80, 30);
        EXPECT_GT(compressed.CountPixels(kInk), 40 * 10) << "forty columns or more, most of the height";
        EXPECT_EQ(compressed.CountPixels(kInk), plain.CountPixels(kInk));
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(InkedRows(compressed, x, 30), InkedRows(plain, x, 30)) << "column " << x;
    }
    int min = 0, max = 0, pmin = 0, pmax = 0;
    tarvel::GetSampleMinMaxC(&adpcm, 1, 5000, 300, &min, &max);
    tarvel::GetSampleMinMax(&pcm, 1, 5000, 300, &pmin, &pmax);
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(pmin, pmax));
    EXPECT_LT(min, -10000);
    EXPECT_GT(max, 10000);
    // A window of one frame is not decoded: every column is the centre pixel.
    min = max = 5;
    tarvel::GetSampleMinMaxC(&adpcm, 1, 5000, 1, &min, &max);
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(5, 5));
    RasterDrawbot bot(40, 20, kPaper);
    Draw(bot, adpcm, 1, 2, 0, 0, 0, 0, 0);
    EXPECT_EQ(bot.CountPixels(kInk), 40);
    EXPECT_EQ(bot.CountPixels(kInk, {0, 10, 40, 1}), 40);
}

TEST(DrawSound, ASoundWithoutSamplesSaysSoAndDrawsNoWave)
{
    CAuthorSound sound;
    sound.Init();
    sound.format = soundformat::k16Bit | soundformat::kRateMask;
    sound.nSamples = 1000;
    TextRecordingDrawbot bot(200, 20, kPaper);
    Draw(bot, sound, 1, 10, 0, 0, 0, 0, 0, 200);
    ASSERT_EQ(bot.texts.size(), 1u);
    EXPECT_EQ(bot.texts[0], u"Sound not loaded");
    EXPECT_EQ(bot.CountPixels(kInk), 0);
    tarvel::DrawSound(&bot, 0, 1, nullptr, {0, 0, 200, 20}, 10, 0, 0, 0, 0, 0);
    EXPECT_EQ(bot.texts.size(), 1u) << "no sound: nothing";
}

TEST(DrawSound, ColourReferencesHoldRedInTheLowByte)
{
    const nubraui::drawbot::ColorRGBA blueish = tarvel::ColourOfReference(0xFF9C9C);
    EXPECT_FLOAT_EQ(blueish.red, 0x9C / 255.0f);
    EXPECT_FLOAT_EQ(blueish.blue, 1.0f);
    EXPECT_EQ(tarvel::ColourReference(blueish), 0xFF9C9Cu);
    EXPECT_EQ(tarvel::ColourReference({0.5f, 0.999f, 0, 1}), 0x00FE7Fu) << "each channel truncated";
}

TEST(DrawSound, AnItemIsDrawnFromItsDecodedCopyWhenThatHoldsSamples)
{
    CAuthorSound stored, cache;
    stored.Init();
    cache.Init();
    EXPECT_EQ(&tarvel::SoundForDrawing(cache, stored), &stored) << "no copy: the stored sound (not loaded)";
    cache.samples = CSampleBuffer::Create(10);
    EXPECT_EQ(&tarvel::SoundForDrawing(cache, stored), &stored) << "a copy of no samples";
    cache.nSamples = 5;
    EXPECT_EQ(&tarvel::SoundForDrawing(cache, stored), &cache);
}

} // namespace
