// The sound compressors: the ADPCM stream layout and its round trip through
// the ADPCM decoder, Nellymoser blocks, and the MP3 compressor's choice of
// channels and rate with frames the MPEG header reader accepts.
#include "SoundCompressors/SoundCompressors.h"

#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

CAuthorSound Layout(uint16_t format)
{
    // Init runs before the format is set, so every field other than `format` keeps its initial
    // value. In the format word bit 0 means stereo, bit 1 means 16-bit, bits 2 and 3 give the rate
    // and the high nibble the compression. 0x0E is thus 44 kHz, 16-bit, mono, uncompressed.
    CAuthorSound sound;
    sound.Init();
    sound.format = format;
    return sound;
}

std::vector<int16_t> Sine(int frames, int channels, double hz, int rate)
{
    // Samples are interleaved by frame. Each channel runs one radian ahead of the one before, so
    // swapped or merged channels would not look alike. The peak of 12000 stays well inside 16
    // bits.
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
    // `bit` is advanced by `count`, so successive calls walk through the stream field by field.
    // From bit 0 of a byte 0xA0, three bits give 5 and leave `bit` at 3. The caller keeps the
    // range inside `bytes`. The result is unsigned, so 16-bit samples are cast to int16_t before
    // comparison.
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
    // One frame more than a block of 4096, so that a second block header must appear. After the
    // first two values the signal is flat.
    std::vector<int16_t> samples(4097, 100);
    samples[0] = 1000;
    samples[1] = 1000 + 20000;   // beyond the step of index 63 from frame 0
    comp.Compress(samples.data(), 4097);
    comp.Flush();
    // This comes to 16426 bits, which round up to 2054 bytes and leave 6 bits of padding.
    const size_t bits = 2 + 22 + 4095 * 4 + 22;
    ASSERT_EQ(comp.Output().size(), (bits + 7) / 8);
    EXPECT_EQ(comp.ByteCount(), static_cast<int>(comp.Output().size()));
    size_t at = 0;
    // The two leading bits hold the code width less 2, here 4 - 2. They occur once per stream, not
    // once per block.
    EXPECT_EQ(BitsAt(comp.Output(), at, 2), 2u);
    EXPECT_EQ(BitsAt(comp.Output(), at, 16), 1000u);
    // The index is chosen from the distance to the next frame. A jump of 20000 asks for more than
    // the 6-bit field can hold, so it stops at 63 although the step table has 89 entries.
    EXPECT_EQ(BitsAt(comp.Output(), at, 6), 63u);
    // Skips to bit 16404, where the second block opens with frame 4096 stored raw.
    at = 2 + 22 + 4095 * 4;
    EXPECT_EQ(static_cast<int16_t>(BitsAt(comp.Output(), at, 16)), 100);
    EXPECT_EQ(BitsAt(comp.Output(), at, 6), 0u);   // no next frame: distance 0
    EXPECT_EQ(BitsAt(comp.Output(), at, static_cast<int>(comp.Output().size() * 8 - at)), 0u);

    // Stereo: left sample and index, then right; 8-bit input widened.
    const CAuthorSound stereo8 = Layout(0x05);
    CSoundComp wide(&stereo8, 2);
    // Two frames of left 0x80 and right 0x00. Unsigned 8-bit samples are centred on 128, so
    // widening gives (128 - 128) * 256 = 0 and (0 - 128) * 256 = -32768.
    const uint8_t bytes[4] = {0x80, 0x00, 0x80, 0x00};
    wide.Compress(bytes, 2);
    wide.Flush();
    at = 0;
    EXPECT_EQ(BitsAt(wide.Output(), at, 2), 0u);
    EXPECT_EQ(static_cast<int16_t>(BitsAt(wide.Output(), at, 16)), 0);
    // The left channel does not change between the two frames, so its distance is 0 and the
    // smallest step is chosen.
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
        // The record now describes the compressed bytes: high nibble 1 marks ADPCM while the low
        // bits keep the 22 kHz 16-bit mono layout the decoder must reproduce. The sample count is
        // set as well, because padding bits make the byte count alone inexact.
        sound.format = 0x1A;
        sound.nSamples = 6000;
        sound.dataLen = static_cast<uint32_t>(comp.Output().size());
        sound.samples = CSampleBuffer::Create(comp.Output().size());
        std::copy(comp.Output().begin(), comp.Output().end(), sound.samples->Data());
        std::unique_ptr<CAuthorDecompressor> decoder = CreateAuthorDecompressor(soundformat::kADPCM);
        ASSERT_TRUE(decoder && decoder->Setup(&sound, true));
        std::vector<int16_t> decoded(6000);
        EXPECT_EQ(decoder->Decompress(decoded.data(), 6000), 6000);
        // Sums absolute differences, so errors of opposite sign cannot cancel out. The mean per
        // sample may reach 3000 for 2 bits, 800 for 3 and 300 for 4 or 5, against a peak of 12000.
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
    // 300 samples fill one block of 256 and leave 44 for Flush to pad, hence two blocks of 64
    // bytes.
    const std::vector<int16_t> samples = Sine(300, 1, 440, 22050);
    ASSERT_TRUE(comp.Compress(samples.data(), 300));
    ASSERT_TRUE(comp.Flush());
    EXPECT_EQ(comp.Output().size(), 128u);
    // A rate the encoder does not take: nothing is made.
    const CAuthorSound slow = Layout(0x62);
    // Construction reports no error for the refused rate; the caller learns of it from the first
    // Compress.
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
    // The lowest bit rate folds the stereo source to mono and quarters its rate, the middle one
    // only halves the rate, and from 80000 up the source's layout is kept. The format word must
    // agree: 0x06 is 11 kHz 16-bit mono, 0x0B is 22 kHz 16-bit stereo.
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
        // The output has to begin directly with a frame header, whose four bytes must repeat the
        // rate and channels announced by the constructor.
        ASSERT_TRUE(header.Parse(comp.Output().data(), 4));
        EXPECT_EQ(header.sampleRate, c.rate);
        EXPECT_EQ(header.channels, c.channels);
    }
    // To mono: one channel whatever the bit rate.
    CAuthorSound out;
    CMp3Comp mono(&out, &source, 10, 0, true);
    // A failed choice would report 0 channels, so this also shows that a format was found.
    EXPECT_EQ(mono.ChosenChannels(), 1);
    EXPECT_EQ(out.format & 1, 0);
    // No eligible format (a 5.5 kHz source): format 0.
    const CAuthorSound slow = Layout(0x02);
    CMp3Comp none(&out, &slow, 5, 9, false);
    // `out` still held the mono result, so the constructor must overwrite the record on failure
    // too.
    EXPECT_EQ(out.format, 0);
    // Even an empty input is refused, since no encoder was opened.
    EXPECT_FALSE(none.Compress(slow.Data(), 0));
}

// Records what a compressor files in the cache.
class RecordingSoundCache : public EventSoundCache {
public:
    const CString& StartEventSound(const CAuthorSound*, int format, unsigned int count, int, int) override
    {
        ++started;
        key = CString(u"key");
        keyParts = {format, static_cast<int>(count)};
        // Returned by reference, so the key lives in a member rather than in a local.
        return key;
    }
    void AddDataToEventSound(const CString& hash, int, unsigned int, int, int, const unsigned char* data,
                             unsigned int length) override
    {
        // Throws before recording anything, standing in for a cache that cannot store more.
        if (failAdds)
            throw std::runtime_error("full");
        EXPECT_EQ(hash, key);
        // Bytes of all calls are joined in order, so the test can compare contents without
        // depending on how the compressor splits them.
        bytes.insert(bytes.end(), data, data + length);
    }
    void FinishEventSound(const CString&, int, unsigned int, int, int) override { ++finished; }
    void CancelEventSound(const CString&, int, unsigned int, int, int) override { ++cancelled; }
    CString key;
    std::vector<int> keyParts;
    std::vector<uint8_t> bytes;
    int started = 0, finished = 0, cancelled = 0;
    bool failAdds = false;
};

TEST(SoundCompressorsTest, AnAttachedCacheGetsEveryByteAndIsFinishedOrCancelled)
{
    const CAuthorSound source = Layout(0x0F);   // 44 kHz 16-bit stereo
    const std::vector<int16_t> samples = Sine(20000, 2, 440, 44100);
    {
        // Finished: the words handed over first, then the same bytes as the
        // output.
        RecordingSoundCache cache;
        CAuthorSound out;
        CMp3Comp comp(&out, &source, 7, 0, false);
        comp.AttachSwfTagCache(&cache, &source, 0x2E, 20000, 3, 13);
        ASSERT_TRUE(comp.SwfTagCacheAttached());
        EXPECT_EQ(cache.keyParts, (std::vector<int>{0x2E, 20000}));
        const unsigned char words[2] = {1, 2};
        // These bytes go to the entry only. That is why `expected` starts with 1, 2 while the
        // compressor's output does not.
        comp.AddToSwfTagCache(words, 2);
        ASSERT_TRUE(comp.Compress(samples.data(), 20000));
        ASSERT_TRUE(comp.Flush());
        // Detaching comes after Flush; otherwise the frames Flush produces would miss the entry.
        comp.DetachSwfTagCache(false);
        EXPECT_FALSE(comp.SwfTagCacheAttached());
        std::vector<uint8_t> expected{1, 2};
        expected.insert(expected.end(), comp.Output().begin(), comp.Output().end());
        EXPECT_EQ(cache.bytes, expected);
        EXPECT_EQ(cache.finished, 1);
        EXPECT_EQ(cache.cancelled, 0);
    }
    {
        // Nothing for a count of 0; a compressor gone while attached cancels;
        // a cache that fails to take bytes is let go, the output whole.
        RecordingSoundCache cache;
        CAuthorSound out;
        {
            CMp3Comp comp(&out, &source, 7, 0, false);
            comp.AttachSwfTagCache(&cache, &source, 0x2E, 0, 3, 13);
            EXPECT_FALSE(comp.SwfTagCacheAttached());
            // The refused attach leaves the compressor usable, and this second one starts an
            // entry. Leaving the scope without a detach must cancel it, giving one start and one
            // cancel.
            comp.AttachSwfTagCache(&cache, &source, 0x2E, 20000, 3, 13);
        }
        EXPECT_EQ(cache.started, 1);
        EXPECT_EQ(cache.cancelled, 1);
        cache.failAdds = true;
        CMp3Comp comp(&out, &source, 7, 0, false);
        comp.AttachSwfTagCache(&cache, &source, 0x2E, 20000, 3, 13);
        ASSERT_TRUE(comp.Compress(samples.data(), 20000));
        ASSERT_TRUE(comp.Flush());
        EXPECT_FALSE(comp.SwfTagCacheAttached());
        // The cache is shared with the block above, so the count goes from 1 to 2. `comp` is still
        // alive here, so the second cancel comes from the failed add and not from the destructor.
        EXPECT_EQ(cache.cancelled, 2);
        EXPECT_GT(comp.Output().size(), 1000u);
    }
}

// A progress indicator whose cancel button is pressed after `allowed`
// checks.
class Mp3CancellingIndicator : public kestoprocore::ui::ProgressIndicator {
public:
    explicit Mp3CancellingIndicator(int allowed) : m_allowed(allowed) {}
    // Counts the call before comparing: with 3 allowed, checks 1 to 3 return false and the fourth
    // returns true.
    bool CheckCancelButton() override { return ++checks > m_allowed; }
    void ShowWindowNow() override { shown = true; }
    int checks = 0;
    bool shown = false;

private:
    int m_allowed;
};

class Mp3CancellingFactory : public kestoprocore::ui::ProgressIndicatorFactory {
public:
    explicit Mp3CancellingFactory(int allowed) : m_allowed(allowed) {}
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string&,
                                                                                 unsigned) override
    {
        return std::make_shared<Mp3CancellingIndicator>(m_allowed);
    }

private:
    int m_allowed;
};

TEST(SoundCompressorsTest, EightBitMp3InputCanBeCancelledFromTheProgressIndicator)
{
    CAuthorSound source = Layout(0x0D);   // 44 kHz 8-bit stereo
    std::vector<uint8_t> samples(2 * 44100);
    // Swings between about 28 and 228 around 128, the silence level of 8-bit samples.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(128 + 100 * std::sin(i * 0.03));
    // Without an indicator the whole input is encoded.
    {
        CAuthorSound out;
        CMp3Comp comp(&out, &source, 7, 0, false);
        ASSERT_NE(out.format, 0);
        EXPECT_TRUE(comp.Compress(samples.data(), 44100));
        EXPECT_TRUE(comp.Flush());
        EXPECT_GT(comp.Output().size(), 1000u);
    }
    // With one, it is shown and checked after each piece of 4096 samples; a
    // cancel raises the user's cancel and the attached cache entry goes.
    kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<Mp3CancellingFactory>(3));
    {
        std::shared_ptr<kestoprocore::ui::ProgressIndicator> progress =
            kestoprocore::ui::GetProgressIndicator(u"Publishing", kestoprocore::ui::kProgressCancelButton);
        // The counters exist only on the test's own class; a null result would mean the indicator
        // did not come from the factory set above.
        auto* indicator = dynamic_cast<Mp3CancellingIndicator*>(progress.get());
        ASSERT_TRUE(indicator);
        RecordingSoundCache cache;
        {
            // The inner scope destroys the compressor before the cache counters are read, so a
            // cancel made by its destructor is included.
            CAuthorSound out;
            CMp3Comp comp(&out, &source, 7, 0, false);
            comp.AttachSwfTagCache(&cache, &source, 0x2D, 44100, 0, 13);
            EXPECT_THROW(comp.Compress(samples.data(), 44100), CUserCanceledException);
        }
        EXPECT_TRUE(indicator->shown);
        // A piece of 4096 samples is 2048 stereo frames. The full 88200 samples would need 22
        // pieces, so stopping at 4 checks shows that the cancel cut the work short.
        EXPECT_EQ(indicator->checks, 4) << "three pieces of 2048 frames, then the cancel";
        EXPECT_EQ(cache.cancelled, 1);
        EXPECT_EQ(cache.finished, 0);
    }
    // The factory is global state; clearing it keeps later tests free of cancelling indicators.
    kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
}

}  // namespace
