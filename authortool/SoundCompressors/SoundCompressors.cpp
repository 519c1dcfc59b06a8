/*
 * Turns PCM samples into three kinds of compressed data: ADPCM coded right here, Nellymoser
 * through libavcodec and MP3 through LAME. Each compressor accepts 8-bit or 16-bit samples over
 * repeated Compress calls, widens the 8-bit ones and appends its bytes to m_output. Flush comes
 * after the last samples, because bits, a part block or frames inside the library may still be
 * held back. The two library-backed compressors set up their encoder in the constructor; without
 * one, Compress and Flush return false. The MP3 compressor also picks the output format and can
 * copy its bytes into an EventSoundCache, whose exceptions do not stop the compression.
 */
#include "SoundCompressors/SoundCompressors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <lame/lame.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"

namespace {

// 8-bit unsigned samples widened to 16 bits: (v - 128) x 256.
void Widen(const uint8_t* from, int16_t* to, size_t count)
{
    // Shifting up and flipping the top bit equals subtracting 128 first: 0x80 becomes 0, 0x00
    // becomes -32,768 and 0xFF becomes 0x7F00, which is 32,512.
    for (size_t i = 0; i < count; ++i)
        to[i] = static_cast<int16_t>(static_cast<uint16_t>((from[i] << 8) ^ 0x8000));
}

// Index adjustments by code size (2 to 5), indexed by the code without its
// sign bit.
const int kIndex2[] = {-1, 2};
const int kIndex3[] = {-1, -1, 2, 4};
const int kIndex4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
const int kIndex5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
// Selected with the code size minus 2. The constructor's clamp to 2 to 5 bits is what keeps that
// index inside the four tables.
const int* const kIndexTables[] = {kIndex2, kIndex3, kIndex4, kIndex5};

}  // namespace

// ----- ADPCM -------------------------------------------------------------------------

const int CSoundComp::kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// A null sound counts as 16-bit mono, since both flags need a sound to become true.
CSoundComp::CSoundComp(const CAuthorSound* sound, int bitsPerSample)
    : m_stereo(sound && sound->Stereo()),
      m_is8Bit(sound && !sound->Is16Bit()),
      m_bitsPerSample(std::clamp(bitsPerSample, 2, 5))
{
}

void CSoundComp::Compress(const void* samples, int frames)
{
    if (!samples || frames <= 0)
        return;
    if (!m_is8Bit) {
        Compress16(static_cast<const int16_t*>(samples), frames);
        return;
    }
    const int channels = m_stereo ? 2 : 1;
    // The buffer holds 4,096 values, so a stereo chunk is 2,048 whole frames and no left and right
    // pair is split between chunks.
    const int chunkFrames = 4096 / channels;
    int16_t wide[4096];
    const auto* bytes = static_cast<const uint8_t*>(samples);
    for (int done = 0; done < frames;) {
        const int count = std::min(chunkFrames, frames - done);
        Widen(bytes + static_cast<size_t>(done) * channels, wide, static_cast<size_t>(count) * channels);
        Compress16(wide, count);
        done += count;
    }
}

// Codes the samples in blocks of 4,096 frames. A block opens with a raw sample and a step index
// for each channel; the other frames are stored as sign and magnitude codes of the difference from
// a running prediction. Prediction, step index and frame count live in members, so a block can
// continue from one call to the next.
void CSoundComp::Compress16(const int16_t* samples, int frames)
{
    const int channels = m_stereo ? 2 : 1;
    // The code size goes out once, ahead of the first block: 4-bit codes write the value 2. The
    // frame count is still zero only before the first frame.
    if (m_frameCount == 0)
        Put(static_cast<uint32_t>(m_bitsPerSample - 2), 2);
    const int* indexTable = kIndexTables[m_bitsPerSample - 2];
    for (int f = 0; f < frames; ++f) {
        ++m_frameCount;
        const int16_t* frame = samples + static_cast<size_t>(f) * channels;
        // True for frames 1, 4,097, 8,193 and so on. The count is raised before this test, so the
        // very first frame opens a block.
        if (m_frameCount % 4096 == 1) {
            for (int c = 0; c < channels; ++c) {
                const int s = frame[c];
                // The next frame's sample of the channel (the same sample
                // when this frame is the last one given).
                const int next = f + 1 < frames ? frame[channels + c] : s;
                const int distance = std::abs(next - s);
                // The index has six bits, so the search stops at 63, whose step is 3,024, and
                // larger jumps start from there. A distance of 100 takes index 28, the first step
                // not below it (107).
                int index = 63;
                for (int j = 0; j < 64; ++j)
                    if (kStepTable[j] >= distance) {
                        index = j;
                        break;
                    }
                Put(static_cast<uint16_t>(s), 16);
                Put(static_cast<uint32_t>(index), 6);
                // Restarting the prediction from the raw sample makes a block decodable without
                // the codes before it and ends any error carried over.
                m_predicted[c] = s;
                m_stepIndex[c] = index;
            }
            continue;
        }
        for (int c = 0; c < channels; ++c) {
            // The difference is taken from the reconstructed value, not from the previous input
            // sample. That is the value a decoder has, so coding errors are corrected by later
            // codes instead of adding up.
            int diff = frame[c] - m_predicted[c];
            const bool negative = diff < 0;
            int magnitude = negative ? -diff : diff;
            int step = kStepTable[m_stepIndex[c]];
            int mask = 1 << (m_bitsPerSample - 2);
            int code = 0;
            int delta = 0;
            // Each magnitude bit tests the step, then half of it, and so on. With 4 bits, a step
            // of 16 and a difference of 30: 30 takes 16, 14 takes 8 and 6 takes 4, giving code 7
            // and a delta of 28.
            while (mask) {
                if (magnitude >= step) {
                    code |= mask;
                    delta += step;
                    magnitude -= step;
                }
                step >>= 1;
                mask >>= 1;
            }
            // The step left after the halvings is always added, which centres the result: in the
            // example 2 more make the delta 30. A decoder has to add the same amount to stay in
            // step.
            delta += step;
            m_predicted[c] = std::clamp(negative ? m_predicted[c] - delta : m_predicted[c] + delta, -32768, 32767);
            // Large codes raise the step index and small ones lower it, within the 89 steps. The
            // lookup needs the bare magnitude, so the sign bit is joined only in the next
            // statement: -30 in the example is written as 15.
            m_stepIndex[c] = std::clamp(m_stepIndex[c] + indexTable[code], 0, 88);
            Put(static_cast<uint32_t>(code | (negative ? 1 << (m_bitsPerSample - 1) : 0)), m_bitsPerSample);
        }
    }
}

// Appends the low count bits of value, most significant first, and drops higher bits, so negative
// samples can be passed in. The largest count used is 16; after WriteBits at most 7 bits remain,
// so the 32-bit buffer has room.
void CSoundComp::Put(uint32_t value, int count)
{
    if (m_bitCount + count > 32)
        WriteBits();
    m_bitBuffer = (m_bitBuffer << count) | (value & ((1u << count) - 1));
    m_bitCount += count;
}

// Moves whole bytes out, oldest bits first, and leaves up to 7 bits waiting. Bits already written
// stay in the buffer above the count; the mask keeps them out of later bytes.
void CSoundComp::WriteBits()
{
    while (m_bitCount >= 8) {
        m_output.push_back(static_cast<uint8_t>((m_bitBuffer >> (m_bitCount - 8)) & 0xFF));
        m_bitCount -= 8;
        ++m_byteCount;
    }
}

// The last part byte is filled with zero bits on the right: the three bits 101 become 0xA0.
// WriteBits has to run first so that fewer than 8 bits remain for the shift. A second call adds
// nothing.
void CSoundComp::Flush()
{
    WriteBits();
    if (m_bitCount > 0) {
        m_output.push_back(static_cast<uint8_t>((m_bitBuffer << (8 - m_bitCount)) & 0xFF));
        ++m_byteCount;
        m_bitCount = 0;
    }
}

// ----- Nellymoser -----------------------------------------------------------------------

struct CNellyMoserComp::Encoder
{
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Samples handed to the encoder so far, padding included. It serves as the timestamp of the
    // next block and as the base of the block count in Flush.
    int64_t samplesIn = 0;
    ~Encoder()
    {
        // These calls accept null pointers, so an Encoder that was only partly allocated can be
        // destroyed as well.
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

CNellyMoserComp::CNellyMoserComp(const CAuthorSound* format)
{
    if (!format)
        return;
    m_is8Bit = !format->Is16Bit();
    // The log level belongs to the whole process, not to this encoder; the static makes the call
    // happen once.
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_NELLYMOSER);
    if (!codec)
        return;
    auto encoder = std::make_unique<Encoder>();
    encoder->context = avcodec_alloc_context3(codec);
    encoder->frame = av_frame_alloc();
    encoder->packet = av_packet_alloc();
    if (!encoder->context || !encoder->frame || !encoder->packet)
        return;
    // The 8 kHz variant has a format code of its own, so its rate comes from that code and not
    // from the rate bits.
    encoder->context->sample_rate = format->CompressFormat() == soundformat::kNellymoser8k ? 8000 : format->Rate();
    encoder->context->sample_fmt = AV_SAMPLE_FMT_FLT;
    // The encoder is set up for one channel, so Compress counts single samples here and not stereo
    // frames.
    av_channel_layout_default(&encoder->context->ch_layout, 1);
    if (avcodec_open2(encoder->context, codec, nullptr) < 0)
        return;
    // Handed over only once the codec is open; each earlier return destroys the local encoder and
    // leaves m_encoder null.
    m_encoder = std::move(encoder);
}

CNellyMoserComp::~CNellyMoserComp() = default;

// Sends one block, which must hold exactly 256 samples, and collects the packets that are ready.
// The codec may hold packets back, so a block need not yield its own bytes at once; Flush fetches
// the rest.
bool CNellyMoserComp::EncodeBlock()
{
    Encoder& e = *m_encoder;
    e.frame->nb_samples = 256;
    e.frame->format = AV_SAMPLE_FMT_FLT;
    av_channel_layout_copy(&e.frame->ch_layout, &e.context->ch_layout);
    e.frame->sample_rate = e.context->sample_rate;
    // Each block gets a new buffer, and the unref after sending gives up only this side's
    // reference, so the encoder may still hold the data.
    if (av_frame_get_buffer(e.frame, 0) < 0)
        return false;
    auto* out = reinterpret_cast<float*>(e.frame->data[0]);
    for (int i = 0; i < 256; ++i)
        out[i] = static_cast<float>(m_block[static_cast<size_t>(i)]) / 32768.0f;
    e.frame->pts = e.samplesIn;
    e.samplesIn += 256;
    const int sent = avcodec_send_frame(e.context, e.frame);
    av_frame_unref(e.frame);
    if (sent < 0)
        return false;
    while (avcodec_receive_packet(e.context, e.packet) >= 0) {
        m_output.insert(m_output.end(), e.packet->data, e.packet->data + e.packet->size);
        av_packet_unref(e.packet);
    }
    m_block.clear();
    return true;
}

bool CNellyMoserComp::Compress(const void* samples, int count)
{
    if (!m_encoder)
        return false;
    if (!samples || count <= 0)
        return true;
    for (int i = 0; i < count; ++i) {
        int16_t value = 0;
        if (m_is8Bit)
            Widen(static_cast<const uint8_t*>(samples) + i, &value, 1);
        else
            value = static_cast<const int16_t*>(samples)[i];
        m_block.push_back(value);
        // Samples wait in m_block across calls until 256 are there, so callers may pass pieces of
        // uneven length.
        if (m_block.size() == 256 && !EncodeBlock())
            return false;
    }
    return true;
}

bool CNellyMoserComp::Flush()
{
    if (!m_encoder)
        return false;
    // Rounded up, and worked out before the padding because EncodeBlock changes both numbers: 512
    // samples sent and 10 waiting make (522 + 255) / 256 = 3 blocks, or 192 bytes.
    const int64_t blocks = (m_encoder->samplesIn + static_cast<int64_t>(m_block.size()) + 255) / 256;
    if (!m_block.empty()) {
        m_block.resize(256, 0);
        if (!EncodeBlock())
            return false;
    }
    Encoder& e = *m_encoder;
    // A null frame tells the encoder that the input has ended, so it releases its delayed packets.
    // No samples can follow it.
    avcodec_send_frame(e.context, nullptr);
    while (avcodec_receive_packet(e.context, e.packet) >= 0) {
        m_output.insert(m_output.end(), e.packet->data, e.packet->data + e.packet->size);
        av_packet_unref(e.packet);
    }
    // 64 bytes for every block of 256 samples given.
    m_output.resize(static_cast<size_t>(blocks) * 64, 0);
    return true;
}

// ----- MP3 ----------------------------------------------------------------------------------

const int CMp3Comp::kBitRates[12] = {8000,  16000, 20000,  24000,  32000,  48000,
                                     56000, 64000, 80000, 112000, 128000, 160000};

struct CMp3Comp::Encoder
{
    // Stays null until lame_init succeeds, hence the test in the destructor.
    lame_global_flags* flags = nullptr;
    ~Encoder()
    {
        if (flags)
            lame_close(flags);
    }
};

namespace {

// A row holds for its channel count from fromKbps up to the next row of that count. The other
// three values are sample rates in Hz.
struct Mp3Row
{
    int channels;
    int fromKbps;
    int lowest;
    int recommended;
    int highest;
};

// The rates the encoder offers per channel count from a bit rate on.
const Mp3Row kMp3Rows[] = {
    {1, 8, 8000, 8000, 11025},     {1, 16, 11025, 16000, 16000}, {1, 24, 16000, 16000, 24000},
    {1, 32, 22050, 22050, 24000},  {1, 48, 22050, 32000, 44100}, {1, 64, 32000, 44100, 48000},
    {2, 20, 11025, 11025, 12000},  {2, 32, 11025, 16000, 16000}, {2, 40, 22050, 22050, 24000},
    {2, 80, 22050, 22050, 32000},  {2, 96, 32000, 32000, 44100}, {2, 112, 32000, 44100, 48000},
    {2, 320, 32000, 48000, 48000},
};
const int kMp3Kbps[] = {8, 16, 18, 20, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 256};
const int kMp3Rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

const Mp3Row* RowFor(int channels, int kbps)
{
    const Mp3Row* found = nullptr;
    // The last match wins, so the rows of a channel count must stay in rising order. Mono at 56
    // finds the row for 48; stereo at 18 finds none.
    for (const Mp3Row& row : kMp3Rows)
        if (row.channels == channels && row.fromKbps <= kbps)
            found = &row;
    return found;
}

}  // namespace

CMp3Comp::CMp3Comp(CAuthorSound* outFormat, const CAuthorSound* source, int bitRateIndex, int quality, bool toMono)
{
    // A format of 0 is how the caller learns of failure: it is replaced only at the very end, when
    // the encoder is ready.
    if (outFormat)
        outFormat->format = 0;
    if (!outFormat || !source || bitRateIndex < 0 || bitRateIndex > 11)
        return;
    m_is8Bit = !source->Is16Bit();
    m_sourceChannels = source->NChannels();
    const int sourceRate = source->Rate();
    const int maxChannels = toMono ? 1 : m_sourceChannels;

    // The offered formats in order, and the choice among the eligible ones.
    bool chosenRecommended = false;
    for (int channels = 1; channels <= m_sourceChannels; ++channels) {
        for (int kbps : kMp3Kbps) {
            if (channels == 1 ? (kbps < 8 || kbps > 128) : (kbps < 20 || kbps > 320))
                continue;
            const Mp3Row* row = RowFor(channels, kbps);
            if (!row)
                continue;
            for (int rate : kMp3Rates) {
                if (rate > sourceRate || rate < row->lowest || rate > row->highest)
                    continue;
                const bool recommended = rate == row->recommended;
                const int bitRate = kbps * 1000;
                // Eligible means within the caller's bit rate and channel limits and at a rate
                // from this list, so 8,000, 16,000 or 48,000 Hz are never chosen.
                const bool eligible = bitRate <= kBitRates[bitRateIndex] && channels <= maxChannels &&
                                      (rate == 5512 || rate == 11025 || rate == 22050 || rate == 44100);
                if (!eligible)
                    continue;
                const bool better = bitRate > m_bitRate || (bitRate == m_bitRate && channels > m_channels);
                // A recommended rate beats the others whatever their bit rate; among equals the
                // higher bit rate wins, then more channels. A mono 44.1 kHz source limited to
                // 48,000 ends at 40,000 and 22,050 Hz: at 48 the recommended rate is 32,000, which
                // is not eligible.
                if (recommended ? (!chosenRecommended || better) : (!chosenRecommended && better)) {
                    m_bitRate = bitRate;
                    m_channels = channels;
                    m_rate = rate;
                    chosenRecommended = chosenRecommended || recommended;
                }
            }
        }
    }
    // Nothing fits, for example, when the source is slower than 11,025 Hz.
    if (m_channels == 0)
        return;
    // Stereo at 80,000 has 22,050 as its recommended rate. A 44.1 kHz source moves up to 44,100 Hz
    // with the bit rate kept; a slower one keeps its rate and drops to 64,000.
    if (!toMono && m_bitRate > 64000 && m_rate == 22050) {
        if (sourceRate < 44100)
            m_bitRate = 64000;
        else
            m_rate = 44100;
    }

    auto encoder = std::make_unique<Encoder>();
    encoder->flags = lame_init();
    if (!encoder->flags)
        return;
    // LAME is given the source's channels and rate, and does the mixing to mono and the resampling
    // itself.
    lame_set_num_channels(encoder->flags, m_sourceChannels);
    lame_set_in_samplerate(encoder->flags, sourceRate);
    lame_set_out_samplerate(encoder->flags, m_rate);
    lame_set_brate(encoder->flags, m_bitRate / 1000);
    lame_set_mode(encoder->flags, m_channels == 1 ? MONO : JOINT_STEREO);
    // LAME counts from 0 for the best quality to 9 for the fastest, so the argument is turned
    // round: 7 becomes 2.
    lame_set_quality(encoder->flags, std::clamp(9 - quality, 0, 9));
    // With the tag on, LAME would add an information frame ahead of the audio.
    lame_set_bWriteVbrTag(encoder->flags, 0);
    if (lame_init_params(encoder->flags) < 0)
        return;
    m_delay = lame_get_encoder_delay(encoder->flags);
    m_encoder = std::move(encoder);
    m_failed = false;

    *outFormat = *source;
    const int code = m_rate == 44100 ? 3 : m_rate == 22050 ? 2 : m_rate == 11025 ? 1 : -1;
    uint16_t format = source->format;
    if (code >= 0)
        format = static_cast<uint16_t>((format & ~soundformat::kRateMask) | (code << 2));
    if (m_channels == 2)
        format |= soundformat::kStereo;
    else
        format &= static_cast<uint16_t>(~(soundformat::kStereo | soundformat::k16Bit));
    // The result is marked 16-bit even for an 8-bit source, since the samples are widened before
    // encoding.
    format |= soundformat::k16Bit;
    outFormat->format = format;
}

// A cache entry still open at this point is cancelled. To keep it, the caller has to detach with
// false first.
CMp3Comp::~CMp3Comp()
{
    DetachSwfTagCache(true);
}

// Encodes count frames into out, a scratch buffer reused between calls. LAME may return 0 bytes
// while it collects a frame, which is no error. A negative result sets m_failed, and from then on
// Compress and Flush refuse.
bool CMp3Comp::EncodePiece(const int16_t* pcm, int count, std::vector<unsigned char>& out)
{
    int made = 0;
    if (m_sourceChannels == 2)
        made = lame_encode_buffer_interleaved(m_encoder->flags, const_cast<short*>(pcm), count, out.data(),
                                              static_cast<int>(out.size()));
    else
        made = lame_encode_buffer(m_encoder->flags, pcm, pcm, count, out.data(), static_cast<int>(out.size()));
    if (made < 0) {
        m_failed = true;
        return false;
    }
    WriteBits(out.data(), made);
    return true;
}

bool CMp3Comp::Compress(const void* samples, int frames)
{
    if (m_failed || !m_encoder)
        return false;
    if (!samples || frames <= 0)
        return true;
    const std::shared_ptr<kestoprocore::ui::ProgressIndicator> progress =
        kestoprocore::ui::ProgressIndicator::GetCurrentInstance();
    if (progress)
        progress->ShowWindowNow();
    constexpr int kStep = 1152;
    // LAME's worst case is 1.25 bytes a sample plus 7,200; the rest is spare room.
    std::vector<unsigned char> out(static_cast<size_t>(kStep) * 5 / 4 + 7200 + 8192);
    if (!m_is8Bit) {
        const auto* pcm = static_cast<const int16_t*>(samples);
        for (int done = 0; done < frames;) {
            const int count = std::min(kStep, frames - done);
            if (!EncodePiece(pcm + static_cast<size_t>(done) * m_sourceChannels, count, out))
                return false;
            done += count;
        }
        return true;
    }
    // 8-bit samples are widened a piece of whole frames at a time; after
    // each piece the indicator shows how far the call is and may cancel.
    const auto* bytes = static_cast<const uint8_t*>(samples);
    const int piece = std::max(1, 4096 / m_sourceChannels);
    std::vector<int16_t> wide(static_cast<size_t>(piece) * m_sourceChannels);
    for (int done = 0; done < frames;) {
        const int count = std::min(piece, frames - done);
        Widen(bytes + static_cast<size_t>(done) * m_sourceChannels, wide.data(),
              static_cast<size_t>(count) * m_sourceChannels);
        // A mono piece of 4,096 frames goes out as three steps of 1,152 and one of 640, because
        // out is sized for a single step.
        for (int at = 0; at < count; at += kStep)
            if (!EncodePiece(wide.data() + static_cast<size_t>(at) * m_sourceChannels, std::min(kStep, count - at),
                             out))
                return false;
        done += count;
        if (progress) {
            progress->SetRelativePos(static_cast<double>(done) / frames);
            // The exception leaves Compress without setting m_failed, and the bytes encoded so far
            // stay in m_output.
            if (progress->CheckCancelButton())
                AfxThrowUserCanceledException();
        }
    }
    return true;
}

void CMp3Comp::WriteBits(const unsigned char* data, int length)
{
    if (length <= 0)
        return;
    AddToSwfTagCache(data, static_cast<unsigned int>(length));
    m_output.insert(m_output.end(), data, data + length);
}

// Only bytes written after this call reach the cache, so it belongs before the first Compress. The
// cache is not owned and must live until it is detached. An entry already open is cancelled first.
void CMp3Comp::AttachSwfTagCache(EventSoundCache* cache, const CAuthorSound* sound, int format,
                                 unsigned int sampleCount, int settings, int bitRateCode)
{
    if (!cache || sampleCount == 0)
        return;
    DetachSwfTagCache(true);
    m_cacheFormat = format;
    m_cacheCount = sampleCount;
    m_cacheSettings = settings;
    m_cacheBitRate = bitRateCode;
    try {
        m_cacheKey = cache->StartEventSound(sound, format, sampleCount, settings, bitRateCode);
        // Set only after the entry has started, so if that throws, the later cache calls do
        // nothing.
        m_cache = cache;
    } catch (const std::exception&) {
        // No copy for later publishes; the compressor works on.
    }
}

void CMp3Comp::AddToSwfTagCache(const unsigned char* data, unsigned int length)
{
    if (!m_cache || length == 0)
        return;
    try {
        m_cache->AddDataToEventSound(m_cacheKey, m_cacheFormat, m_cacheCount, m_cacheSettings, m_cacheBitRate, data,
                                     length);
    } catch (const std::exception&) {
        // The movie keeps its sound; only the copy for later publishes is lost.
        DetachSwfTagCache(true);
    }
}

void CMp3Comp::DetachSwfTagCache(bool cancel)
{
    EventSoundCache* cache = m_cache;
    if (!cache)
        return;
    // Cleared before the cache is called, so a second detach, such as the destructor's, finds
    // nothing to do.
    m_cache = nullptr;
    try {
        if (cancel)
            cache->CancelEventSound(m_cacheKey, m_cacheFormat, m_cacheCount, m_cacheSettings, m_cacheBitRate);
        else
            cache->FinishEventSound(m_cacheKey, m_cacheFormat, m_cacheCount, m_cacheSettings, m_cacheBitRate);
    } catch (const std::exception&) {
        // An entry that could not be finished is cancelled instead. The inner try keeps a second
        // std::exception from escaping, which matters because the destructor comes through here.
        if (!cancel)
            try {
                cache->CancelEventSound(m_cacheKey, m_cacheFormat, m_cacheCount, m_cacheSettings, m_cacheBitRate);
            } catch (const std::exception&) {
            }
    }
}

// Fetches the frames LAME still holds. The cache entry stays open afterwards: finishing it takes a
// separate detach with false.
bool CMp3Comp::Flush()
{
    if (m_failed || !m_encoder)
        return false;
    std::vector<unsigned char> out(8192);
    const int made = lame_encode_flush(m_encoder->flags, out.data(), static_cast<int>(out.size()));
    if (made < 0) {
        m_failed = true;
        return false;
    }
    WriteBits(out.data(), made);
    return true;
}
