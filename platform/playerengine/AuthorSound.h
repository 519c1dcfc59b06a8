// The sound records of the authoring tool: a sound (format code, samples),
// the channels that play sounds, the mix that holds the playing channels,
// the decompressors of compressed sounds, sample conversion and MPEG audio
// frame headers.
//
// The format code is 16 bits: bit 0 stereo, bit 1 16-bit samples, bits 2-3
// the rate index (0 = 5.5 kHz, 1 = 11 kHz, 2 = 22 kHz, 3 = 44 kHz), bits 4-7
// the compression of the stored data (0 none, 0x10 ADPCM, 0x20 MP3, 0x50 and
// 0x60 Nellymoser). Uncompressed 8-bit samples are unsigned, 16-bit samples
// signed little-endian; stereo samples are interleaved, left first.
//
// The mix plays its channels through the desktop's audio output; without a
// device a channel plays silently for the length of its sound (or until
// stopped), on the clock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "nubraui/audio/Audio.h"

#include "playerengine/Sound.h"

namespace soundformat {
constexpr uint16_t kStereo = 0x01;
constexpr uint16_t k16Bit = 0x02;
constexpr uint16_t kRateMask = 0x0C;
constexpr uint16_t kCompressionMask = 0xF0;
constexpr uint16_t kADPCM = 0x10;
constexpr uint16_t kMP3 = 0x20;
constexpr uint16_t kNellymoser8k = 0x50;
constexpr uint16_t kNellymoser = 0x60;
// The rate of a rate index 0-3 in samples per second.
int RateOfIndex(int index);
// The rate index of a rate (5512, 11025, 22050, 44100); -1 for others.
int IndexOfRate(int rate);
}  // namespace soundformat

// A block of sample memory shared by the sound records that use it.
class CSampleBuffer
{
public:
    // A zeroed buffer of `size` bytes; null when the memory is not there.
    static std::shared_ptr<CSampleBuffer> Create(size_t size);
    uint8_t* Data() { return m_bytes.data(); }
    const uint8_t* Data() const { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

// A sound: its format code, its sample count (at its own rate), the length
// of its stored data in bytes and its samples.
class CAuthorSound
{
public:
    void Init();

    uint16_t format = 0;
    uint32_t nSamples = 0;
    uint32_t dataLen = 0;
    std::shared_ptr<CSampleBuffer> samples;

    int RateIndex() const { return (format & soundformat::kRateMask) >> 2; }
    int Rate() const { return soundformat::RateOfIndex(RateIndex()); }
    // The shift that takes a sample count at this rate to 44 kHz.
    int RateShift() const { return 3 - RateIndex(); }
    bool Stereo() const { return (format & soundformat::kStereo) != 0; }
    int NChannels() const { return Stereo() ? 2 : 1; }
    bool Is16Bit() const { return (format & soundformat::k16Bit) != 0; }
    int BitsPerSample() const { return Is16Bit() ? 16 : 8; }
    // Bytes of one sample of every channel, uncompressed.
    int BytesPerBlock() const { return NChannels() * (Is16Bit() ? 2 : 1); }
    int CompressFormat() const { return format & soundformat::kCompressionMask; }
    bool Compressed() const { return CompressFormat() != 0; }
    // The bytes of the samples: the data length of compressed sounds, the
    // sample count times the block size otherwise.
    uint64_t SizeBytes() const;
    // The length in samples at 44 kHz.
    uint64_t GetDuration44() const { return uint64_t{nSamples} << RateShift(); }
    uint8_t* Data() const { return samples ? samples->Data() : nullptr; }
    bool Loaded() const { return samples != nullptr; }
};

// A channel plays one sound. Reference counted: the last Release deletes it.
class CAuthorSoundChannel
{
public:
    // Called once for every whole sound played by a channel that has one;
    // false ends the channel. The mix calls it on its output's thread.
    using StreamProc = bool (*)(CAuthorSoundChannel* channel);

    CAuthorSoundChannel() = default;
    CAuthorSoundChannel(const CAuthorSoundChannel&) = delete;
    CAuthorSoundChannel& operator=(const CAuthorSoundChannel&) = delete;

    void AddRef() { ++m_refs; }
    void Release();
    int RefCount() const { return m_refs; }

    void SetSound(const CAuthorSound& sound) { m_sound = sound; }
    const CAuthorSound& Sound() const { return m_sound; }
    // The played part, in 44 kHz samples; the out point is clamped to the
    // sound's length.
    int32_t inPoint44 = 0;
    int32_t outPoint44 = INT32_MAX;
    // What a keyframe's settings give the channel: the volume envelope, the
    // repeat count (32767 loops) and the sync flags (0 event, 1 start, 2 stop).
    SoundEnvelope envelope{};
    int32_t loops = 1;
    int syncFlags = 0;

    // Channels tagged with an owner go together (CAuthorSoundMix::RemoveTagged).
    void Tag(const void* owner) { m_tag = owner; }
    const void* GetTag() const { return m_tag; }
    // A channel with a stream procedure plays its sound (usually one without
    // samples: silence of a frame's length) over and over, calling the
    // procedure after each time, until the procedure answers false or the
    // channel is stopped. The reference pointer is the procedure's.
    void SetStreamProc(StreamProc proc) { m_streamProc = proc; }
    void SetRefPtr(void* ref) { m_refPtr = ref; }
    void* GetRefPtr() const { return m_refPtr; }
    // Samples played at the sound's own rate; a stream channel's elapsed
    // frames are that count over its sound's length.
    void SetSamplesPlayed(int64_t samples) { m_samplesPlayed = samples; }
    int64_t SamplesPlayed() const;
    int64_t ElapsedFrames() const;

    // Playing from the time the mix took it until stopped or done.
    bool IsPlaying() const;
    void Stop();
    // Whether the channel plays this sound (the same samples).
    bool SoundCompare(const CAuthorSound* sound) const;

private:
    friend class CAuthorSoundMix;
    ~CAuthorSoundChannel() = default;
    int m_refs = 0;
    CAuthorSound m_sound;
    bool m_started = false;
    std::atomic<bool> m_stopped = false;
    std::atomic<bool> m_done = false;
    const void* m_tag = nullptr;
    StreamProc m_streamProc = nullptr;
    void* m_refPtr = nullptr;
    std::atomic<int64_t> m_samplesPlayed = 0;
    // Where the mix is (the played part as it was when the mix took the
    // channel): 44 kHz samples into the played part, the loops
    // still to play and the samples since the start (for the envelope).
    int64_t m_position44 = 0;
    int64_t m_in44 = 0;
    int64_t m_out44 = 0;
    int32_t m_loopsLeft = 1;
    int64_t m_elapsed44 = 0;
    // A compressed sound's samples, decoded when the mix takes the channel.
    std::shared_ptr<std::vector<int16_t>> m_decoded;
};

// The mix of playing channels, one for the program. It renders them as
// 44.1 kHz 16-bit stereo into the audio output (nubraui::audio), a null
// output on the clock when there is no device. Channels are added and
// removed on the main thread; the output renders on its own.
class CAuthorSoundMix
{
public:
    CAuthorSoundMix();
    ~CAuthorSoundMix();
    static CAuthorSoundMix* theSoundMix();
    // The millisecond clock a null output runs on (replaceable by tests).
    static int64_t (*s_clockMs)();

    // Starts playing the channel; the mix holds a reference until the
    // channel is done, stopped or its sound freed.
    void AddSound(CAuthorSoundChannel* channel, int priority);
    // Stops every channel that plays these samples.
    void FreeSound(const CAuthorSound* sound);
    // Stops every channel.
    void RemoveAll();
    // Stops every channel tagged with the owner.
    void RemoveTagged(const void* owner);
    // Forgets channels that are done.
    void Sweep();
    size_t PlayingCount();
    // The milliseconds of sound the output has played: the clock of
    // playback.
    int64_t Time();
    // The format code the mix renders (playback asks 15: 44 kHz 16-bit
    // stereo, the only one rendered).
    void SetFormat(int format) { m_format = format; }
    int MixFormat() const { return m_format; }
    // Replaces the output (tests install a null output with an observer);
    // null opens the default one again on next use.
    void SetOutput(std::unique_ptr<nubraui::audio::Output> output);
    nubraui::audio::Output* GetOutput();
    // Renders `frames` stereo frames of the playing channels (the output's
    // pull).
    void Render(int16_t* out, int frames);

private:
    class Source;
    void EnsureOutput();
    std::unique_ptr<Source> m_source;
    std::unique_ptr<nubraui::audio::Output> m_output;
    std::mutex m_lock;
    std::vector<CAuthorSoundChannel*> m_channels;
    int m_format = 15;
};

// Decompresses a compressed sound into 16-bit samples of the sound's rate
// and channels.
class CAuthorDecompressor
{
public:
    virtual ~CAuthorDecompressor() = default;
    // Starts at the beginning of the sound; false when it cannot be read.
    virtual bool Setup(const CAuthorSound* sound, bool reset) = 0;
    // Writes `count` blocks (16-bit, the sound's channels) into `out`; past
    // the end of the data the blocks are silent. Answers the blocks that
    // came from the data.
    virtual int Decompress(int16_t* out, int count) = 0;
};

// A decompressor for ADPCM, MP3 or Nellymoser; null for other formats.
std::unique_ptr<CAuthorDecompressor> CreateAuthorDecompressor(int compressFormat);

// Converts the samples of `n44` samples at 44 kHz in `buffer` from one
// uncompressed format to another (rate, channels, bits), in place. The
// buffer holds the larger of the two sizes. Compression bits are ignored.
void ConvertSound(uint16_t fromFormat, uint16_t toFormat, void* buffer, int n44);

// An MPEG audio frame header.
class CMpegHeader
{
public:
    // Reads the four header bytes; false when they are no frame header.
    bool Parse(const uint8_t* bytes, size_t size);

    int version = 0;       // 1 for MPEG 1, 2 for MPEG 2, 25 for MPEG 2.5
    int layer = 0;         // 1-3
    int bitRate = 0;       // kbit/s
    int sampleRate = 0;    // Hz
    int channels = 0;
    bool padding = false;
    // The frame's length in bytes, header included.
    int FrameLength() const;
    int SamplesPerFrame() const;
};
