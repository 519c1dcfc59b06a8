#include "playerengine/AuthorSound.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace soundformat {

int RateOfIndex(int index)
{
    static constexpr int kRates[4] = {5512, 11025, 22050, 44100};
    return kRates[index & 3];
}

int IndexOfRate(int rate)
{
    for (int i = 0; i < 4; ++i)
        if (RateOfIndex(i) == rate)
            return i;
    return -1;
}

}  // namespace soundformat

// ----- Samples -------------------------------------------------------------

std::shared_ptr<CSampleBuffer> CSampleBuffer::Create(size_t size)
{
    try {
        auto buffer = std::make_shared<CSampleBuffer>();
        buffer->m_bytes.assign(size, 0);
        return buffer;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

void CAuthorSound::Init()
{
    format = 0;
    nSamples = 0;
    dataLen = 0;
    samples.reset();
}

uint64_t CAuthorSound::SizeBytes() const
{
    if (Compressed())
        return dataLen;
    return uint64_t{nSamples} * static_cast<uint64_t>(BytesPerBlock());
}

// ----- Channels and the mix --------------------------------------------------

void CAuthorSoundChannel::Release()
{
    if (--m_refs <= 0)
        delete this;
}

bool CAuthorSoundChannel::IsPlaying() const
{
    if (!m_started || m_stopped)
        return false;
    const uint64_t length = m_sound.GetDuration44();
    const uint64_t out = std::min<uint64_t>(length, static_cast<uint64_t>(std::max(outPoint44, 0)));
    const uint64_t in = std::min<uint64_t>(out, static_cast<uint64_t>(std::max(inPoint44, 0)));
    const int64_t playedMs = CAuthorSoundMix::s_clockMs() - m_startMs;
    // The played part's length in milliseconds, rounded up.
    const uint64_t partMs = ((out - in) * 1000 + 44099) / 44100;
    return playedMs >= 0 && static_cast<uint64_t>(playedMs) < partMs;
}

void CAuthorSoundChannel::Stop()
{
    m_stopped = true;
}

bool CAuthorSoundChannel::SoundCompare(const CAuthorSound* sound) const
{
    return sound && m_sound.samples && m_sound.samples == sound->samples && m_sound.format == sound->format &&
           m_sound.nSamples == sound->nSamples;
}

int64_t (*CAuthorSoundMix::s_clockMs)() = [] {
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
};

CAuthorSoundMix* CAuthorSoundMix::theSoundMix()
{
    static CAuthorSoundMix mix;
    return &mix;
}

void CAuthorSoundMix::AddSound(CAuthorSoundChannel* channel, int /*priority*/)
{
    if (!channel)
        return;
    Sweep();
    channel->m_started = true;
    channel->m_stopped = false;
    channel->m_startMs = s_clockMs();
    channel->AddRef();
    m_channels.push_back(channel);
}

void CAuthorSoundMix::FreeSound(const CAuthorSound* sound)
{
    for (CAuthorSoundChannel* channel : m_channels)
        if (channel->SoundCompare(sound))
            channel->Stop();
    Sweep();
}

void CAuthorSoundMix::RemoveAll()
{
    for (CAuthorSoundChannel* channel : m_channels)
        channel->Stop();
    Sweep();
}

void CAuthorSoundMix::Sweep()
{
    std::vector<CAuthorSoundChannel*> done;
    auto finished = [&](CAuthorSoundChannel* channel) {
        if (channel->IsPlaying())
            return false;
        done.push_back(channel);
        return true;
    };
    m_channels.erase(std::remove_if(m_channels.begin(), m_channels.end(), finished), m_channels.end());
    for (CAuthorSoundChannel* channel : done)
        channel->Release();
}

size_t CAuthorSoundMix::PlayingCount()
{
    Sweep();
    return m_channels.size();
}

// ----- Conversion ------------------------------------------------------------

void ConvertSound(uint16_t fromFormat, uint16_t toFormat, void* buffer, int n44)
{
    CAuthorSound from;
    from.format = fromFormat & 0x0F;
    CAuthorSound to;
    to.format = toFormat & 0x0F;
    if (n44 <= 0 || !buffer || from.format == to.format)
        return;
    const int inCount = n44 >> from.RateShift();
    const int outCount = n44 >> to.RateShift();
    if (inCount <= 0 || outCount <= 0)
        return;
    std::vector<uint8_t> source(static_cast<size_t>(inCount) * static_cast<size_t>(from.BytesPerBlock()));
    std::memcpy(source.data(), buffer, source.size());

    // A sample of the source as a signed 16-bit value.
    auto sampleAt = [&](int block, int channel) -> int {
        const int c = from.Stereo() ? channel : 0;
        if (from.Is16Bit()) {
            const uint8_t* p = source.data() + (static_cast<size_t>(block) * from.NChannels() + c) * 2;
            return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
        }
        return (static_cast<int>(source[static_cast<size_t>(block) * from.NChannels() + c]) - 128) << 8;
    };
    auto* out = static_cast<uint8_t*>(buffer);
    const int fromShift = from.RateShift();
    const int toShift = to.RateShift();
    for (int i = 0; i < outCount; ++i) {
        // The source blocks this output block covers: several when the rate
        // falls (averaged), one when it rises (repeated).
        int first = 0;
        int span = 1;
        if (fromShift < toShift) {
            span = 1 << (toShift - fromShift);
            first = i * span;
        } else {
            first = i >> (fromShift - toShift);
        }
        for (int channel = 0; channel < to.NChannels(); ++channel) {
            long sum = 0;
            int counted = 0;
            for (int b = first; b < first + span && b < inCount; ++b) {
                if (!to.Stereo() && from.Stereo())
                    sum += (sampleAt(b, 0) + sampleAt(b, 1)) / 2;
                else
                    sum += sampleAt(b, channel);
                ++counted;
            }
            const int value = counted ? static_cast<int>(sum / counted) : 0;
            const size_t at = static_cast<size_t>(i) * to.NChannels() + channel;
            if (to.Is16Bit()) {
                out[at * 2] = static_cast<uint8_t>(value & 0xFF);
                out[at * 2 + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
            } else {
                out[at] = static_cast<uint8_t>((value >> 8) + 128);
            }
        }
    }
}

// ----- MPEG audio frame headers ---------------------------------------------

bool CMpegHeader::Parse(const uint8_t* b, size_t size)
{
    if (!b || size < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return false;
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int rateBits = (b[2] >> 4) & 15;
    const int frequencyBits = (b[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || rateBits == 0 || rateBits == 15 || frequencyBits == 3)
        return false;
    version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    layer = 4 - layerBits;
    static constexpr int kRatesV1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static constexpr int kRatesV2[3][15] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    bitRate = version == 1 ? kRatesV1[layer - 1][rateBits] : kRatesV2[layer - 1][rateBits];
    static constexpr int kFrequencies[3] = {44100, 48000, 32000};
    sampleRate = kFrequencies[frequencyBits] / (version == 1 ? 1 : version == 2 ? 2 : 4);
    padding = (b[2] & 2) != 0;
    channels = ((b[3] >> 6) & 3) == 3 ? 1 : 2;
    return true;
}

int CMpegHeader::SamplesPerFrame() const
{
    if (layer == 1)
        return 384;
    if (layer == 3 && version != 1)
        return 576;
    return 1152;
}

int CMpegHeader::FrameLength() const
{
    if (sampleRate <= 0)
        return 0;
    if (layer == 1)
        return (12 * bitRate * 1000 / sampleRate + (padding ? 1 : 0)) * 4;
    return SamplesPerFrame() / 8 * bitRate * 1000 / sampleRate + (padding ? 1 : 0);
}
