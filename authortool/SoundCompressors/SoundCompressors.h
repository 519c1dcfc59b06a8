// The sound compressors of movie and FLV output. Each lives for one sound or
// one block of a stream: construct, Compress one or more times, Flush once.
// Output goes to the compressor's byte buffer.
//
// CSoundComp: ADPCM, 2 to 5 bits per code, blocks of 4096 sample frames,
// each starting with the raw sample and a step index per channel.
// CNellyMoserComp: 64 bytes per 256 mono 16-bit samples.
// CMp3Comp: MP3; the constructor chooses the output channels and rate for a
// bit rate and writes the resulting format into the output sound record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "playerengine/AuthorSound.h"

class CSoundComp
{
public:
    // The layout of `sound` (channels, 8 or 16 bits) is compressed with
    // codes of `bitsPerSample` bits (2 to 5).
    CSoundComp(const CAuthorSound* sound, int bitsPerSample);
    virtual ~CSoundComp() = default;

    // Compresses `frames` sample frames of the sound's layout.
    void Compress(const void* samples, int frames);
    void Flush();

    const std::vector<uint8_t>& Output() const { return m_output; }
    int ByteCount() const { return m_byteCount; }

    static const int kStepTable[89];

private:
    void Compress16(const int16_t* samples, int frames);
    void Put(uint32_t value, int count);
    void WriteBits();

    bool m_stereo;
    bool m_is8Bit;
    int m_bitsPerSample;
    int m_frameCount = 0;
    int m_predicted[2] = {0, 0};
    int m_stepIndex[2] = {0, 0};
    int m_byteCount = 0;
    uint32_t m_bitBuffer = 0;
    int m_bitCount = 0;
    std::vector<uint8_t> m_output;
};

class CNellyMoserComp
{
public:
    // `format` gives the rate; the input is mono.
    explicit CNellyMoserComp(const CAuthorSound* format);
    ~CNellyMoserComp();
    CNellyMoserComp(const CNellyMoserComp&) = delete;
    CNellyMoserComp& operator=(const CNellyMoserComp&) = delete;

    // False when the encoder could not be made (a rate it does not take).
    bool Compress(const void* samples, int count);
    // Encodes the partial block padded with silence.
    bool Flush();
    const std::vector<uint8_t>& Output() const { return m_output; }

private:
    bool EncodeBlock();
    struct Encoder;
    std::unique_ptr<Encoder> m_encoder;
    bool m_is8Bit = false;
    std::vector<int16_t> m_block;
    std::vector<uint8_t> m_output;
};

// Where an MP3 compressor also files the bytes it makes: the movie writer's
// cache of event sounds, so that a later publish of the same samples alike
// copies them. An entry is started for a key of the sound, its format word,
// sample count, settings word and bit-rate code, receives the bytes in
// order, and is finished or cancelled.
class EventSoundCache
{
public:
    virtual ~EventSoundCache() = default;
    virtual const CString& StartEventSound(const CAuthorSound* sound, int format, unsigned int sampleCount,
                                           int maxFormat, int compressBits) = 0;
    virtual void AddDataToEventSound(const CString& hash, int format, unsigned int sampleCount, int maxFormat,
                                     int compressBits, const unsigned char* data, unsigned int length) = 0;
    virtual void FinishEventSound(const CString& hash, int format, unsigned int sampleCount, int maxFormat,
                                  int compressBits) = 0;
    virtual void CancelEventSound(const CString& hash, int format, unsigned int sampleCount, int maxFormat,
                                  int compressBits) = 0;
};

class CMp3Comp
{
public:
    // Bit rates of indexes 0 to 11, in bits per second.
    static const int kBitRates[12];

    // Opens the encoder for `source` at the bit rate of `bitRateIndex`;
    // `quality` 0 (fast), 4 or 9 (best). On success `outFormat` holds the
    // source's record with the chosen rate, channels and 16-bit samples;
    // on failure its format is 0.
    CMp3Comp(CAuthorSound* outFormat, const CAuthorSound* source, int bitRateIndex, int quality, bool toMono);
    ~CMp3Comp();
    CMp3Comp(const CMp3Comp&) = delete;
    CMp3Comp& operator=(const CMp3Comp&) = delete;

    // Compresses `frames` frames. With a progress indicator current, it is
    // shown; 8-bit input is widened and encoded in pieces of 4096 samples,
    // the indicator following and its cancel raising CUserCanceledException.
    bool Compress(const void* samples, int frames);
    bool Flush();
    const std::vector<uint8_t>& Output() const { return m_output; }

    // From now on every byte made also goes to an entry of `cache` started
    // for the key parts; nothing for a null cache or a count of 0. A cache
    // that fails to take bytes is let go (its entry cancelled); the bytes
    // still reach the output.
    void AttachSwfTagCache(EventSoundCache* cache, const CAuthorSound* sound, int format, unsigned int sampleCount,
                           int settings, int bitRateCode);
    // Finishes the entry, or cancels it; the cache is let go. A compressor
    // destroyed while attached cancels.
    void DetachSwfTagCache(bool cancel);
    // Hands bytes to the attached entry only (the movie writer's words before
    // the frames).
    void AddToSwfTagCache(const unsigned char* data, unsigned int length);
    bool SwfTagCacheAttached() const { return m_cache != nullptr; }
    // The chosen output (0 channels when no format could be chosen).
    int ChosenRate() const { return m_rate; }
    int ChosenBitRate() const { return m_bitRate; }
    int ChosenChannels() const { return m_channels; }
    // The samples the decoded sound starts late by.
    int EncoderDelay() const { return m_delay; }

private:
    struct Encoder;
    std::unique_ptr<Encoder> m_encoder;
    bool m_is8Bit = false;
    int m_sourceChannels = 1;
    int m_rate = 0;
    int m_bitRate = 0;
    int m_channels = 0;
    int m_delay = 0;
    bool m_failed = true;
    std::vector<uint8_t> m_output;
    // Appends encoder output to the buffer and to the attached cache entry.
    void WriteBits(const unsigned char* data, int length);
    bool EncodePiece(const int16_t* pcm, int count, std::vector<unsigned char>& out);
    EventSoundCache* m_cache = nullptr;
    CString m_cacheKey;
    int m_cacheFormat = 0;
    unsigned int m_cacheCount = 0;
    int m_cacheSettings = 0;
    int m_cacheBitRate = 0;
};
