// Sound records, sample conversion, MPEG frame headers, channels on the
// silent mix and the decompressors.
#include "playerengine/AuthorSound.h"

#include <gtest/gtest.h>

#include <lame/lame.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Format codes are read bitwise: the lowest bit is stereo, the next 16-bit samples, the next two
// the index of the rate, and the bits above them the compression. 0x1A is 1 10 1 0: compressed,
// rate index 2 (22050), 16-bit, mono.
TEST(SoundTests, FormatCodeAnswers)
{
    struct Case
    {
        uint16_t format;
        int rate;
        int channels;
        int bits;
        bool compressed;
        uint32_t samples;
        uint32_t dataLen;
        // Uncompressed, the size is samples times channels times bytes per sample, as in 1000 * 2
        // * 2 = 4000. Compressed, it is dataLen, whatever the sample count.
        uint64_t size;
        // The length counted in 44.1 kHz samples: 10 samples at 11025 become 40, and 1000 at 5512
        // become 8000.
        uint64_t duration44;
    };
    const Case cases[] = {
        {0x0F, 44100, 2, 16, false, 1000, 0, 4000, 1000},
        {0x00, 5512, 1, 8, false, 1000, 0, 1000, 8000},
        {0x06, 11025, 1, 16, false, 10, 0, 20, 40},
        {0x2F, 44100, 2, 16, true, 1152, 417, 417, 1152},
        {0x1A, 22050, 1, 16, true, 100, 33, 33, 200},
        // The size of a large count does not wrap.
        {0x0F, 44100, 2, 16, false, 0xFFFFFFFFu, 0, 0xFFFFFFFFull * 4, 0xFFFFFFFFull},
    };
    for (const Case& c : cases) {
        // The trace prints the code in decimal, so 0x2F shows as 47.
        SCOPED_TRACE(c.format);
        CAuthorSound sound;
        sound.format = c.format;
        sound.nSamples = c.samples;
        sound.dataLen = c.dataLen;
        EXPECT_EQ(sound.Rate(), c.rate);
        EXPECT_EQ(sound.NChannels(), c.channels);
        EXPECT_EQ(sound.BitsPerSample(), c.bits);
        EXPECT_EQ(sound.Compressed(), c.compressed);
        EXPECT_EQ(sound.SizeBytes(), c.size);
        EXPECT_EQ(sound.GetDuration44(), c.duration44);
    }
    EXPECT_EQ(soundformat::IndexOfRate(22050), 2);
    // A rate without a format code gives -1, so callers must check before using the result as an
    // index.
    EXPECT_EQ(soundformat::IndexOfRate(48000), -1);
}

TEST(SoundTests, ConvertSoundChangesRateChannelsAndBits)
{
    // 44 kHz 16-bit stereo to 11 kHz 8-bit mono: four blocks average into one.
    std::vector<int16_t> stereo = {1000, 3000, 1000, 3000, 1000, 3000, 1000, 3000,
                                   -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768};
    // The last argument counts blocks at 44.1 kHz, not blocks of the source format. Here 8 of them
    // become 2 blocks at 11 kHz, one byte each, written over the start of the same buffer.
    ConvertSound(0x0F, 0x04, stereo.data(), 8);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stereo.data());
    // Left and right average to 2000, whose high byte is 7. 8-bit samples are unsigned round 128,
    // so 135 is expected; the lowest 16-bit value gives -128 + 128 = 0.
    EXPECT_EQ(bytes[0], (2000 >> 8) + 128);
    EXPECT_EQ(bytes[1], 0);

    // 5.5 kHz 8-bit mono to 11 kHz 16-bit stereo: each block repeats.
    uint8_t buffer[16] = {128, 255};
    // 16 blocks at 44.1 kHz are 2 source bytes and 4 output blocks of 4 bytes, so the result fills
    // the 16-byte buffer exactly. Conversion is in place, so a caller must allow for the larger of
    // the two forms.
    ConvertSound(0x00, 0x07, buffer, 16);
    int16_t out[8];
    std::memcpy(out, buffer, sizeof out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0);
    // The second source byte gives out[4] to out[7], two blocks of two channels: 255 - 128 = 127,
    // moved to the high byte.
    EXPECT_EQ(out[4], 127 << 8);
    EXPECT_EQ(out[7], 127 << 8);

    // The same format, or nothing to convert, leaves the bytes alone.
    uint8_t same[4] = {1, 2, 3, 4};
    // 0x2F and 0x0F differ only in their compression bits; rate, channels and sample width agree,
    // so there is nothing to convert.
    ConvertSound(0x2F, 0x0F, same, 4);
    ConvertSound(0x0F, 0x00, same, 0);
    EXPECT_EQ(same[0], 1);
    EXPECT_EQ(same[3], 4);
}

TEST(SoundTests, MpegHeaders)
{
    struct Case
    {
        uint8_t bytes[4];
        bool ok;
        int version, layer, bitRate, sampleRate, channels, frameLength;
    };
    // Frame lengths are rounded down: 144 * 128000 / 44100 gives 417, and the padding bit set in
    // 0x92 adds one byte for 418. Versions 2 and 25 use 72 in place of 144, so 72 * 32000 / 22050
    // gives 104. Version 25 stands for MPEG 2.5.
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x00}, true, 1, 3, 128, 44100, 2, 417},
        {{0xFF, 0xFB, 0x92, 0xC0}, true, 1, 3, 128, 44100, 1, 418},
        {{0xFF, 0xF3, 0x40, 0xC0}, true, 2, 3, 32, 22050, 1, 104},
        {{0xFF, 0xE3, 0x10, 0xC0}, true, 25, 3, 8, 11025, 1, 52},
        {{0xFF, 0xFB, 0xF0, 0x00}, false},   // bad bit rate
        {{0xFF, 0xFB, 0x0C, 0x00}, false},   // free format
        {{0xFF, 0xFB, 0x9C, 0x00}, false},   // reserved frequency
        {{0xFF, 0xEB, 0x90, 0x00}, false},   // reserved version
        {{0x00, 0xFB, 0x90, 0x00}, false},
    };
    for (const Case& c : cases) {
        CMpegHeader header;
        ASSERT_EQ(header.Parse(c.bytes, 4), c.ok);
        // Refused rows leave their other columns at zero, and the header's fields are not looked
        // at.
        if (!c.ok)
            continue;
        EXPECT_EQ(header.version, c.version);
        EXPECT_EQ(header.layer, c.layer);
        EXPECT_EQ(header.bitRate, c.bitRate);
        EXPECT_EQ(header.sampleRate, c.sampleRate);
        EXPECT_EQ(header.channels, c.channels);
        EXPECT_EQ(header.FrameLength(), c.frameLength);
    }
    CMpegHeader header;
    // Even a valid header is refused when fewer than its four bytes are there.
    EXPECT_FALSE(header.Parse(cases[0].bytes, 3));
}

// The clock is a plain function pointer, so the lambda set as the clock cannot capture; the time
// it reports has to live outside the test.
int64_t gNowMs = 0;

TEST(SoundTests, ChannelsPlaySilentlyForTheirSoundsLength)
{
    // The clock is static and shared with the other tests, so it is put back at the end.
    auto* const clock = CAuthorSoundMix::s_clockMs;
    CAuthorSoundMix::s_clockMs = [] { return gNowMs; };
    gNowMs = 1000;
    CAuthorSound sound;
    sound.format = 0x02;   // 5.5 kHz mono 16-bit
    sound.nSamples = 5512; // one second
    // SizeBytes works from format and nSamples, so both must be set before the buffer is made.
    sound.samples = CSampleBuffer::Create(sound.SizeBytes());
    ASSERT_TRUE(sound.samples);

    auto* channel = new CAuthorSoundChannel;
    // The test holds its own reference, which keeps the channel alive after the mix drops its own.
    channel->AddRef();
    channel->SetSound(sound);
    EXPECT_FALSE(channel->IsPlaying());   // not yet on the mix
    CAuthorSoundMix* mix = CAuthorSoundMix::theSoundMix();
    mix->AddSound(channel, 10);
    EXPECT_TRUE(channel->IsPlaying());
    EXPECT_TRUE(channel->SoundCompare(&sound));
    CAuthorSound other = sound;
    other.samples = CSampleBuffer::Create(sound.SizeBytes());
    // The copy differs only in its sample buffer, so channels are matched by buffer and not by
    // format or length.
    EXPECT_FALSE(channel->SoundCompare(&other));
    // 5512 samples at 5512 per second last 1000 ms. Started at 1000, the sound still plays at 1999
    // and is over at exactly 2000.
    gNowMs = 1999;
    EXPECT_TRUE(channel->IsPlaying());
    gNowMs = 2000;
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_EQ(mix->PlayingCount(), 0u);
    EXPECT_EQ(channel->RefCount(), 1);   // the mix let go

    // Stopping, and freeing the sound, end playing at once.
    mix->AddSound(channel, 10);
    channel->Stop();
    EXPECT_FALSE(channel->IsPlaying());
    mix->AddSound(channel, 10);
    mix->FreeSound(&sound);
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_EQ(mix->PlayingCount(), 0u);
    mix->AddSound(channel, 10);
    mix->RemoveAll();
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_EQ(mix->PlayingCount(), 0u);
    channel->Release();
    CAuthorSoundMix::s_clockMs = clock;
}

// One second of a 440 Hz tone, stereo, 44.1 kHz, as MP3 by LAME.
std::vector<uint8_t> EncodeToneMp3(std::vector<int16_t>& pcm)
{
    constexpr int kRate = 44100;
    pcm.resize(kRate * 2);
    for (int i = 0; i < kRate; ++i) {
        const auto v = static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * 440.0 * i / kRate)));
        pcm[2 * i] = v;
        pcm[2 * i + 1] = v;
    }
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, 128);
    // The tag would be an extra frame at the front that holds no part of the tone.
    lame_set_bWriteVbrTag(lame, 0);
    EXPECT_GE(lame_init_params(lame), 0);
    // Ample room: one second at 128 kbit/s is about 16000 bytes, and this holds 88200.
    std::vector<uint8_t> mp3(kRate * 2);
    int size = lame_encode_buffer_interleaved(lame, pcm.data(), kRate, mp3.data(), static_cast<int>(mp3.size()));
    EXPECT_GE(size, 0);
    // The encoder holds back samples until it has whole frames. The flush writes what is left
    // behind the bytes already there, so its count is added to theirs.
    size += lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
    lame_close(lame);
    mp3.resize(static_cast<size_t>(size));
    return mp3;
}

TEST(SoundTests, MP3DecompressesToTheTone)
{
    std::vector<int16_t> pcm;
    const std::vector<uint8_t> mp3 = EncodeToneMp3(pcm);
    CAuthorSound sound;
    sound.format = 0x2F;
    sound.nSamples = 44100;
    sound.dataLen = static_cast<uint32_t>(mp3.size());
    sound.samples = CSampleBuffer::Create(mp3.size());
    std::memcpy(sound.Data(), mp3.data(), mp3.size());

    std::unique_ptr<CAuthorDecompressor> decoder = CreateAuthorDecompressor(sound.CompressFormat());
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->Setup(&sound, true));
    // 52 steps make 53248 blocks, more than the 44100 + 4096 allowed below, so the loop is sure to
    // run past the end of the sound. Decompress returns the blocks really decoded, which is why
    // got stays smaller.
    std::vector<int16_t> out(2048 * 52);   // whole steps of 1024 stereo blocks
    int got = 0;
    for (size_t at = 0; at < out.size(); at += 2048)
        got += decoder->Decompress(out.data() + at, 1024);
    // The encoder's delay and padding lengthen the sound a little.
    EXPECT_GE(got, 44100);
    EXPECT_LT(got, 44100 + 4096);
    // The tone's energy comes back.
    double in = 0, back = 0;
    // The coding is lossy and shifts the tone in time, so samples cannot be compared one by one.
    // Energy over a stretch away from both ends hardly depends on that shift.
    for (int i = 4000; i < 40000; ++i) {
        in += double(pcm[2 * i]) * pcm[2 * i];
        back += double(out[2 * i]) * out[2 * i];
    }
    EXPECT_GT(back, in * 0.8);
    EXPECT_LT(back, in * 1.2);
    // Past the end the blocks are silent.
    int16_t tail[64];
    // A return of 0 still means the buffer was written: tail starts out uninitialised and must
    // come back as zeros.
    EXPECT_EQ(decoder->Decompress(tail, 32), 0);
    for (int16_t s : tail)
        EXPECT_EQ(s, 0);

    // Other formats, and damaged data, give no decompressor or silence.
    EXPECT_FALSE(CreateAuthorDecompressor(0));
    EXPECT_FALSE(CreateAuthorDecompressor(0x30));
    CAuthorSound junk = sound;
    junk.samples = CSampleBuffer::Create(300);
    junk.dataLen = 300;
    std::memset(junk.Data(), 0xA5, 300);
    // The decoder is set up a second time without being made anew. Setup accepts damaged data;
    // Decompress then only has to return, and its count is not checked.
    ASSERT_TRUE(decoder->Setup(&junk, true));
    std::vector<int16_t> silence(2048);
    decoder->Decompress(silence.data(), 1024);
    EXPECT_FALSE(decoder->Setup(nullptr, true));
}

}  // namespace

namespace {

int64_t gMixTestNowMs = 0;
int gMixTestStreamCalls = 0;

bool CountMixTestStream(CAuthorSoundChannel*)
{
    ++gMixTestStreamCalls;
    // The first four calls answer true and the fifth false, which ends the stream.
    return gMixTestStreamCalls < 5;
}

// A tenth of a second of a 1 kHz tone, 44.1 kHz 16-bit stereo.
CAuthorSound MixTestTone(std::vector<int16_t>& pcm)
{
    CAuthorSound sound;
    sound.format = 0x0F;
    sound.nSamples = 4410;
    sound.samples = CSampleBuffer::Create(sound.SizeBytes());
    pcm.resize(2 * sound.nSamples);
    for (uint32_t i = 0; i < sound.nSamples; ++i) {
        const auto v = static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * 1000.0 * i / 44100.0)));
        pcm[2 * i] = v;
        // The right channel is the left one negated, so swapped channels, or channels merged into
        // one, could not pass for the original.
        pcm[2 * i + 1] = static_cast<int16_t>(-v);
    }
    std::memcpy(sound.samples->Data(), pcm.data(), sound.SizeBytes());
    return sound;
}

} // namespace

// The mix renders into a null output watched by the test: a tone's samples
// arrive unchanged, tagged channels go together, a stream procedure is
// called once per sound length until it answers false.
TEST(SoundTests, MixRendersChannelsIntoTheOutput)
{
    auto* const clock = CAuthorSoundMix::s_clockMs;
    CAuthorSoundMix::s_clockMs = [] { return gMixTestNowMs; };
    gMixTestNowMs = 100;
    CAuthorSoundMix* mix = CAuthorSoundMix::theSoundMix();
    auto output = std::make_unique<nubraui::audio::NullOutput>([] { return gMixTestNowMs; });
    std::vector<int16_t> heard;
    // The observer writes to heard by reference, so the output must be gone from the mix before
    // heard is destroyed; the SetOutput(nullptr) at the end sees to that. A frame is two samples,
    // left and right.
    output->observer = [&](const int16_t* samples, int frames) { heard.insert(heard.end(), samples, samples + 2 * frames); };
    mix->SetOutput(std::move(output));
    // Mix time starts from the moment the output is set, not from the clock's own zero.
    EXPECT_EQ(mix->Time(), 0);

    std::vector<int16_t> pcm;
    const CAuthorSound tone = MixTestTone(pcm);
    auto* channel = new CAuthorSoundChannel;
    channel->AddRef();
    channel->SetSound(tone);
    mix->AddSound(channel, 10);
    gMixTestNowMs = 300;   // twice the tone's length
    EXPECT_EQ(mix->Time(), 200);
    EXPECT_FALSE(channel->IsPlaying());
    // 200 ms at 44.1 kHz is 8820 frames, the tone's 4410 and as many of silence. The size is an
    // ASSERT because the comparisons below would otherwise read past the end of heard.
    ASSERT_EQ(heard.size(), 2u * 8820);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), heard.begin()));
    EXPECT_TRUE(std::all_of(heard.begin() + pcm.size(), heard.end(), [](int16_t v) { return v == 0; }));

    // Two loops, a tag: removing the tag stops the tagged one only.
    int owner = 0;
    auto* other = new CAuthorSoundChannel;
    other->AddRef();
    other->SetSound(tone);
    // Two loops of 100 ms from 300 would last until 500, so at 350 only the removal by tag can
    // have stopped this channel.
    channel->loops = 2;
    channel->Tag(&owner);
    mix->AddSound(channel, 10);
    mix->AddSound(other, 10);
    gMixTestNowMs = 350;
    EXPECT_TRUE(channel->IsPlaying());
    mix->RemoveTagged(&owner);
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_TRUE(other->IsPlaying());
    gMixTestNowMs = 500;
    EXPECT_FALSE(other->IsPlaying());

    // A silent frame of 1840 samples with a stream procedure.
    CAuthorSound frame;
    frame.format = 0x0F;
    frame.nSamples = 1840;
    auto* sync = new CAuthorSoundChannel;
    sync->AddRef();
    sync->SetSound(frame);
    sync->SetStreamProc(CountMixTestStream);
    // Starting at three sound lengths makes ElapsedFrames begin at 3; each further length played
    // adds one.
    sync->SetSamplesPlayed(3 * 1840);
    gMixTestStreamCalls = 0;
    mix->AddSound(sync, 10);
    EXPECT_EQ(sync->ElapsedFrames(), 3);
    // Two lengths last 83.4 ms, which integer division cuts to 83, so 1 is added to get past the
    // second. 84 ms is about 3704 samples: beyond 2 * 1840 = 3680 and short of a third length.
    gMixTestNowMs = 500 + 1840 * 2 * 1000 / 44100 + 1;
    // Asking for the time brings the mix up to the clock, and the stream procedure is called on
    // the way.
    mix->Time();
    EXPECT_EQ(gMixTestStreamCalls, 2);
    EXPECT_EQ(sync->ElapsedFrames(), 5);
    EXPECT_TRUE(sync->IsPlaying());
    gMixTestNowMs = 2000;
    EXPECT_FALSE(sync->IsPlaying());
    // 1500 ms would hold some 35 lengths, but the false answer on the fifth call ends the channel,
    // so the count stops there.
    EXPECT_EQ(gMixTestStreamCalls, 5);
    EXPECT_EQ(mix->PlayingCount(), 0u);

    channel->Release();
    other->Release();
    sync->Release();
    // Drop the output while the clock it was tested with is still in place and heard still exists.
    mix->SetOutput(nullptr);
    CAuthorSoundMix::s_clockMs = clock;
}
