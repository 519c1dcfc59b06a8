/*
 * Plays sounds by summing the running channels into one 44.1 kHz stereo stream, and does the
 * sample conversion and MPEG header arithmetic that goes with sound data. A channel enters through
 * AddSound, which decodes compressed data up front and takes a reference; the output then pulls
 * frames through Source into Render, which marks finished channels done. Stopping a channel also
 * just sets a flag, and Sweep later drops the flagged channels with their references. The channel
 * list is guarded by m_lock, which a thread must not take twice, so functions that lock it must
 * not be called while it is held.
 */
#include "playerengine/AuthorSound.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace soundformat {

int RateOfIndex(int index)
{
    static constexpr int kRates[4] = {5512, 11025, 22050, 44100};
    // The mask keeps the lookup inside the table by wrapping: index 5 reads entry 1, 11025.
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
    // Both exceptions are needed: bad_alloc when memory runs out, length_error when the size is
    // beyond what a vector can hold.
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
    // Gives up this record's share; the bytes live on while another sound or a channel's copy
    // still holds them.
    samples.reset();
}

uint64_t CAuthorSound::SizeBytes() const
{
    if (Compressed())
        return dataLen;
    // Widened to 64 bits before multiplying, since 32-bit sample counts times a block of up to 4
    // bytes can pass 4 GB.
    return uint64_t{nSamples} * static_cast<uint64_t>(BytesPerBlock());
}

// ----- Channels and the mix --------------------------------------------------

namespace {

// The played part of a channel in 44 kHz samples: from the in point to the
// out point, both clamped to the sound's length.
void PlayedPart(const CAuthorSoundChannel& channel, int64_t& in, int64_t& out)
{
    const int64_t length = static_cast<int64_t>(channel.Sound().GetDuration44());
    // The out point is settled first and then bounds the in point, so the part is never negative.
    // With a length of 1000, an in point of 1200 and an out point of 5000 both become 1000, an
    // empty part.
    out = std::min<int64_t>(length, std::max<int32_t>(channel.outPoint44, 0));
    in = std::min<int64_t>(out, std::max<int32_t>(channel.inPoint44, 0));
}

// The envelope's level (0..32768) of one side at a position.
int EnvelopeLevel(const SoundEnvelope& envelope, int64_t at, int side)
{
    const int n = envelope.Count();
    // No points means full volume, 32768 being unity gain.
    if (n == 0)
        return 32768;
    auto level = [&](int i) { return side == 0 ? envelope.points[i].level0 : envelope.points[i].level1; };
    if (at <= envelope.points[0].mark44)
        return level(0);
    // Finds the first point at or after the position and interpolates from the one before it. With
    // level 0 at mark 0 and 32768 at mark 100, position 25 gives 8192. Before the first point and
    // after the last the level is held.
    for (int i = 1; i < n; ++i) {
        const int64_t a = envelope.points[i - 1].mark44, b = envelope.points[i].mark44;
        if (at <= b) {
            if (b <= a)
                return level(i);
            return static_cast<int>(level(i - 1) + (int64_t{level(i)} - level(i - 1)) * (at - a) / (b - a));
        }
    }
    return level(n - 1);
}

// One stereo frame of a sound at a sample index of its own rate.
void ReadFrame(const CAuthorSound& sound, const std::vector<int16_t>* decoded, int64_t index, int& left, int& right)
{
    // Silence is the answer for whatever cannot be read: an index outside the sound, a buffer
    // shorter than the sample count claims, or compressed data that was not decoded.
    left = right = 0;
    if (index < 0 || index >= sound.nSamples)
        return;
    const int channels = sound.NChannels();
    // Decoded samples take precedence over the stored bytes, which for a compressed sound are not
    // samples.
    if (decoded) {
        const size_t at = static_cast<size_t>(index) * static_cast<size_t>(channels);
        if (at + static_cast<size_t>(channels) > decoded->size())
            return;
        left = (*decoded)[at];
        right = channels == 2 ? (*decoded)[at + 1] : left;
        return;
    }
    const uint8_t* data = sound.Data();
    if (!data || sound.Compressed())
        return;
    const size_t block = static_cast<size_t>(sound.BytesPerBlock());
    const size_t at = static_cast<size_t>(index) * block;
    if (at + block > sound.samples->Size())
        return;
    auto sample = [&](size_t offset) -> int {
        if (sound.Is16Bit())
            return static_cast<int16_t>(static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8)));
        // Unsigned 8-bit samples are centred on 128 and scaled to the 16-bit range: 128 becomes 0,
        // 0 becomes -32768 and 255 becomes 32512.
        return (static_cast<int>(data[offset]) - 128) << 8;
    };
    left = sample(at);
    right = channels == 2 ? sample(at + (sound.Is16Bit() ? 2 : 1)) : left;
}

} // namespace

void CAuthorSoundChannel::Release()
{
    // A new channel starts at a count of 0, so if its creator takes no reference, the one from
    // AddSound is the last and Sweep deletes the channel.
    if (--m_refs <= 0)
        delete this;
}

int64_t CAuthorSoundChannel::SamplesPlayed() const
{
    CAuthorSoundMix::theSoundMix()->Time();
    return m_samplesPlayed;
}

int64_t CAuthorSoundChannel::ElapsedFrames() const
{
    // Whole passes over the sound, rounded down; a sound of no samples answers 0 instead of
    // dividing by zero.
    const int64_t played = SamplesPlayed();
    return m_sound.nSamples ? played / m_sound.nSamples : 0;
}

bool CAuthorSoundChannel::IsPlaying() const
{
    if (!m_started || m_stopped)
        return false;
    // What the output has played so far counts.
    CAuthorSoundMix::theSoundMix()->Time();
    return !m_done && !m_stopped;
}

void CAuthorSoundChannel::Stop()
{
    // Sets the flag and nothing more: Render skips the channel from then on, and the mix keeps its
    // reference until the next Sweep.
    m_stopped = true;
}

bool CAuthorSoundChannel::SoundCompare(const CAuthorSound* sound) const
{
    // Compares the shared buffer's address, not its contents. Sounds without samples match
    // nothing, so FreeSound leaves a silent stream channel running.
    return sound && m_sound.samples && m_sound.samples == sound->samples && m_sound.format == sound->format &&
           m_sound.nSamples == sound->nSamples;
}

int64_t (*CAuthorSoundMix::s_clockMs)() = [] {
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
};

// Adapter that lets the output pull from the mix. It holds a plain pointer back, so it must not be
// used after the mix is gone.
class CAuthorSoundMix::Source : public nubraui::audio::Source
{
public:
    explicit Source(CAuthorSoundMix* mix) : m_mix(mix) {}
    void Render(int16_t* out, int frames) override { m_mix->Render(out, frames); }

private:
    CAuthorSoundMix* m_mix;
};

CAuthorSoundMix::CAuthorSoundMix() : m_source(std::make_unique<Source>(this)) {}

CAuthorSoundMix::~CAuthorSoundMix()
{
    // The output is stopped and destroyed before the channels are released, because it may still
    // be pulling frames from them through Render.
    if (m_output)
        m_output->Stop();
    m_output.reset();
    for (CAuthorSoundChannel* channel : m_channels)
        channel->Release();
}

CAuthorSoundMix* CAuthorSoundMix::theSoundMix()
{
    static CAuthorSoundMix mix;
    return &mix;
}

void CAuthorSoundMix::EnsureOutput()
{
    // Opened on first use. The lambda looks up s_clockMs at each call, so a clock replaced later
    // is still picked up.
    if (!m_output)
        m_output = nubraui::audio::OpenOutput(m_source.get(), [] { return s_clockMs(); });
}

void CAuthorSoundMix::SetOutput(std::unique_ptr<nubraui::audio::Output> output)
{
    // The old output is stopped before the new one starts, so that two outputs don't pull from the
    // same source.
    if (m_output)
        m_output->Stop();
    m_output = std::move(output);
    if (m_output)
        m_output->Start(m_source.get());
}

nubraui::audio::Output* CAuthorSoundMix::GetOutput()
{
    EnsureOutput();
    return m_output.get();
}

int64_t CAuthorSoundMix::Time()
{
    EnsureOutput();
    return m_output->ElapsedMs();
}

void CAuthorSoundMix::AddSound(CAuthorSoundChannel* channel, int /*priority*/)
{
    if (!channel)
        return;
    // Bring the output up to now first, so that the channel starts with
    // what is rendered next.
    Time();
    std::shared_ptr<std::vector<int16_t>> decoded;
    const CAuthorSound& sound = channel->Sound();
    // Decoding happens before m_lock is taken, so a long sound doesn't hold up Render. If the
    // decoder can't be had, refuses the sound or runs out of memory, the channel still plays for
    // its full length, but silent.
    if (sound.Compressed() && sound.Loaded()) {
        if (std::unique_ptr<CAuthorDecompressor> decoder = CreateAuthorDecompressor(sound.CompressFormat());
            decoder && decoder->Setup(&sound, true)) {
            try {
                decoded = std::make_shared<std::vector<int16_t>>(static_cast<size_t>(sound.nSamples) *
                                                                 static_cast<size_t>(sound.NChannels()));
                decoder->Decompress(decoded->data(), static_cast<int>(sound.nSamples));
            } catch (const std::bad_alloc&) {
                decoded.reset();
            }
        }
    }
    // Sweep takes m_lock itself, so it has to run before the lock below.
    Sweep();
    std::lock_guard<std::mutex> hold(m_lock);
    channel->m_started = true;
    channel->m_stopped = false;
    channel->m_done = false;
    channel->m_position44 = 0;
    channel->m_elapsed44 = 0;
    // A loop count of 0 or less still plays once.
    channel->m_loopsLeft = std::max(channel->loops, 1);
    // The part is fixed here; changing the channel's in or out point later has no effect on this
    // playing.
    PlayedPart(*channel, channel->m_in44, channel->m_out44);
    channel->m_decoded = std::move(decoded);
    // The list holds raw pointers, and this reference is what keeps the channel alive until Sweep
    // or the destructor gives it back.
    channel->AddRef();
    m_channels.push_back(channel);
}

void CAuthorSoundMix::Render(int16_t* out, int frames)
{
    // Sums are kept in 32 bits so that loud channels can exceed the 16-bit range until the final
    // clamp.
    std::vector<int32_t> sum(static_cast<size_t>(frames) * 2, 0);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (CAuthorSoundChannel* channel : m_channels) {
            if (channel->m_stopped || channel->m_done)
                continue;
            const CAuthorSound& sound = channel->m_sound;
            if (channel->m_streamProc) {
                // Silence of the sound's length, then the procedure, over
                // and over.
                const int64_t length = sound.nSamples;
                // Output frames per sample of the sound: at 22 kHz the shift is 1, so every second
                // frame counts one sample.
                const int64_t unit = int64_t{1} << sound.RateShift();
                for (int i = 0; i < frames && length > 0; ++i) {
                    if (++channel->m_position44 < unit)
                        continue;
                    channel->m_position44 = 0;
                    const int64_t played = ++channel->m_samplesPlayed;
                    // The procedure runs with m_lock held, so it must not call mix functions that
                    // lock, such as AddSound or Sweep; answering false or calling Stop ends the
                    // channel. With a length of 1000 it is called at 1000, 2000 and so on. A sound
                    // of no samples never gets here and its channel lasts until stopped.
                    if (played % length == 0 && !channel->m_streamProc(channel)) {
                        channel->m_done = true;
                        break;
                    }
                }
                continue;
            }
            const int64_t in = channel->m_in44;
            const int64_t part = channel->m_out44 - in;
            const int shift = sound.RateShift();
            const std::vector<int16_t>* decoded = channel->m_decoded.get();
            for (int i = 0; i < frames; ++i) {
                if (channel->m_position44 >= part) {
                    // Reached at the end of each pass. With 2 loops the first end leaves 1 and
                    // starts over, the second leaves 0 and finishes. An empty part finishes at
                    // once whatever the count, since it would otherwise never advance.
                    if (--channel->m_loopsLeft <= 0 || part <= 0) {
                        channel->m_done = true;
                        break;
                    }
                    channel->m_position44 = 0;
                }
                int l = 0, r = 0;
                // Lower rates are raised by repetition: at 11 kHz the shift is 2, so positions 0
                // to 3 read the same frame.
                ReadFrame(sound, decoded, (in + channel->m_position44) >> shift, l, r);
                if (channel->envelope.Count() > 0) {
                    // The shift by 15 divides by 32768, so level 16384 halves the sample. The
                    // envelope follows the time since the start, not the position, so it runs on
                    // across loops.
                    l = static_cast<int>(int64_t{l} * EnvelopeLevel(channel->envelope, channel->m_elapsed44, 0) >> 15);
                    r = static_cast<int>(int64_t{r} * EnvelopeLevel(channel->envelope, channel->m_elapsed44, 1) >> 15);
                }
                sum[2 * static_cast<size_t>(i)] += l;
                sum[2 * static_cast<size_t>(i) + 1] += r;
                ++channel->m_position44;
                ++channel->m_elapsed44;
                ++channel->m_samplesPlayed;
            }
        }
    }
    // Clamping keeps overloads from wrapping round: 30000 plus 10000 becomes 32767, not a negative
    // sample.
    for (size_t i = 0; i < sum.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], INT16_MIN, INT16_MAX));
}

void CAuthorSoundMix::FreeSound(const CAuthorSound* sound)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (CAuthorSoundChannel* channel : m_channels)
            if (channel->SoundCompare(sound))
                channel->Stop();
    }
    // Outside the block above, because Sweep locks m_lock again.
    Sweep();
}

void CAuthorSoundMix::RemoveAll()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (CAuthorSoundChannel* channel : m_channels)
            channel->Stop();
    }
    Sweep();
}

void CAuthorSoundMix::RemoveTagged(const void* owner)
{
    // Untagged channels carry a null tag, so a null owner would match and stop them all.
    if (!owner)
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (CAuthorSoundChannel* channel : m_channels)
            if (channel->m_tag == owner)
                channel->Stop();
    }
    Sweep();
}

void CAuthorSoundMix::Sweep()
{
    std::vector<CAuthorSoundChannel*> done;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto finished = [&](CAuthorSoundChannel* channel) {
            if (!channel->m_stopped && !channel->m_done)
                return false;
            // Collected while testing, because remove_if leaves unspecified pointers in the tail
            // that erase cuts off. The releases then follow outside the lock.
            done.push_back(channel);
            return true;
        };
        m_channels.erase(std::remove_if(m_channels.begin(), m_channels.end(), finished), m_channels.end());
    }
    for (CAuthorSoundChannel* channel : done)
        channel->Release();
}

size_t CAuthorSoundMix::PlayingCount()
{
    // Brings the output up to now, so that channels which have ended by this moment are flagged
    // before Sweep drops them.
    Time();
    Sweep();
    std::lock_guard<std::mutex> hold(m_lock);
    return m_channels.size();
}

// ----- Conversion ------------------------------------------------------------

void ConvertSound(uint16_t fromFormat, uint16_t toFormat, void* buffer, int n44)
{
    CAuthorSound from;
    // Just rate, channels and bits are kept, so formats that differ in compression alone count as
    // equal and the buffer stays untouched.
    from.format = fromFormat & 0x0F;
    CAuthorSound to;
    to.format = toFormat & 0x0F;
    if (n44 <= 0 || !buffer || from.format == to.format)
        return;
    const int inCount = n44 >> from.RateShift();
    const int outCount = n44 >> to.RateShift();
    if (inCount <= 0 || outCount <= 0)
        return;
    // The conversion works from a copy, since writing larger samples into the same buffer would
    // overwrite input not yet read.
    std::vector<uint8_t> source(static_cast<size_t>(inCount) * static_cast<size_t>(from.BytesPerBlock()));
    std::memcpy(source.data(), buffer, source.size());

    // A sample of the source as a signed 16-bit value.
    auto sampleAt = [&](int block, int channel) -> int {
        // A mono source answers its one channel for both sides, which is how mono becomes stereo.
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
        // From 44 to 11 kHz the shifts are 0 and 2, so each output block averages 4 source blocks
        // and block 2 covers 8 to 11. The other way, output blocks 0 to 3 all repeat source block
        // 0.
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
            // Rounded counts can leave output blocks without a source. Going from 5.5 to 44 kHz
            // with n44 at 10 there is 1 source block, so output blocks 8 and 9 are silent.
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
    // A frame header starts with 11 set bits: the whole first byte and the top three of the
    // second.
    if (!b || size < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return false;
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int rateBits = (b[2] >> 4) & 15;
    const int frequencyBits = (b[2] >> 2) & 3;
    // Reserved version, layer and frequency codes are refused, as are rate codes 0 (free format)
    // and 15 (invalid), which keeps the table lookups below in range. The fields keep their old
    // values on failure.
    if (versionBits == 1 || layerBits == 0 || rateBits == 0 || rateBits == 15 || frequencyBits == 3)
        return false;
    // Traced with the bytes FF FB 90 00: version code 3 gives MPEG 1, layer code 1 gives layer 3,
    // rate code 9 gives 128 kbit/s and frequency code 0 gives 44100 Hz, stereo without padding.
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
    // Until a header has been parsed the sample rate is 0, and the length is then 0 instead of a
    // division by zero.
    if (sampleRate <= 0)
        return 0;
    // Layer 1 counts in slots of 4 bytes, so the division must round down to whole slots before
    // the multiplication, and padding adds 4 bytes.
    if (layer == 1)
        return (12 * bitRate * 1000 / sampleRate + (padding ? 1 : 0)) * 4;
    // For MPEG 1 layer 3 at 128 kbit/s and 44100 Hz this is 144 * 128000 / 44100, rounded down to
    // 417 bytes, or 418 with padding.
    return SamplesPerFrame() / 8 * bitRate * 1000 / sampleRate + (padding ? 1 : 0);
}
