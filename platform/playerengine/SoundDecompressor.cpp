// The decompressors of compressed sounds, over libavcodec's decoders.
#include "playerengine/AuthorSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Pull-style decoder: Decompress asks for samples, Feed sends the decoder one packet at a time,
// and Receive turns the decoded frames into 16-bit samples queued in m_pending. Setup must succeed
// before samples come. The sound's bytes are read in place through m_data, so the sound has to
// outlive the decoding.
class AvDecompressor final : public CAuthorDecompressor
{
public:
    explicit AvDecompressor(int compressFormat) : m_compressFormat(compressFormat) {}
    ~AvDecompressor() override { Close(); }

    bool Setup(const CAuthorSound* sound, bool /*reset*/) override
    {
        // A second Setup on the same object starts over, so what the previous stream allocated is
        // freed first.
        Close();
        if (!sound || !sound->Data() || sound->CompressFormat() != m_compressFormat)
            return false;
        m_data = sound->Data();
        // The smaller of the stated size and the storage's size, so that reads end inside the
        // storage even when the two disagree.
        m_size = static_cast<size_t>(std::min<uint64_t>(sound->SizeBytes(), sound->samples->Size()));
        m_channels = sound->NChannels();
        m_at = 0;
        m_pending.clear();
        m_flushed = false;

        AVCodecID id = AV_CODEC_ID_NONE;
        switch (m_compressFormat) {
        case soundformat::kADPCM: id = AV_CODEC_ID_ADPCM_SWF; break;
        case soundformat::kMP3: id = AV_CODEC_ID_MP3; break;
        case soundformat::kNellymoser8k:
        case soundformat::kNellymoser: id = AV_CODEC_ID_NELLYMOSER; break;
        default: return false;
        }
        const AVCodec* codec = avcodec_find_decoder(id);
        if (!codec)
            return false;
        m_context = avcodec_alloc_context3(codec);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!m_context || !m_packet || !m_frame) {
            Close();
            return false;
        }
        // The 8k kind fixes its own rate, whatever rate the sound states. Rate and channel layout
        // have to be in the context before avcodec_open2.
        m_context->sample_rate = m_compressFormat == soundformat::kNellymoser8k ? 8000 : sound->Rate();
        av_channel_layout_default(&m_context->ch_layout, m_channels);
        if (avcodec_open2(m_context, codec, nullptr) < 0) {
            Close();
            return false;
        }
        // MP3 data is cut into frames by the parser; the other formats go to the decoder in plain
        // chunks.
        if (id == AV_CODEC_ID_MP3)
            m_parser = av_parser_init(AV_CODEC_ID_MP3);
        return true;
    }

    // `count` is in sample frames, so `out` must hold count * m_channels values. The result is the
    // number of frames decoded, and the rest of `out` is silence: with count 100 in stereo and 150
    // values left at the end, it returns 75 and zeroes the last 50 values.
    int Decompress(int16_t* out, int count) override
    {
        if (!out || count <= 0)
            return 0;
        const size_t wanted = static_cast<size_t>(count) * static_cast<size_t>(m_channels);
        // One Feed may yield no samples, or more than needed, so it repeats until enough are
        // queued; the surplus waits in m_pending for the next call.
        while (m_pending.size() < wanted && m_context && Feed()) {
        }
        const size_t got = std::min(wanted, m_pending.size());
        std::copy(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(got), out);
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(got));
        std::fill(out + got, out + wanted, int16_t{0});
        return static_cast<int>(got / static_cast<size_t>(m_channels));
    }

private:
    // Hands the decoder the next packet and collects what it decodes;
    // false when nothing more will come.
    bool Feed()
    {
        if (m_flushed)
            return false;
        bool sent = false;
        while (!sent && m_at < m_size) {
            const size_t left = m_size - m_at;
            if (m_parser) {
                uint8_t* packetData = nullptr;
                int packetSize = 0;
                const int used = av_parser_parse2(m_parser, m_context, &packetData, &packetSize, m_data + m_at,
                                                  static_cast<int>(std::min<size_t>(left, 1 << 16)),
                                                  AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
                // A parser that neither takes bytes nor gives a packet would keep this loop
                // turning forever, so the rest of the data is given up.
                if (used <= 0 && packetSize == 0)
                    m_at = m_size;
                else
                    m_at += static_cast<size_t>(std::max(used, 0));
                // The parser may take bytes without completing a frame; `sent` then stays false
                // and the loop goes on with the next bytes.
                if (packetSize > 0)
                    sent = Send(packetData, packetSize);
            } else {
                // Nellymoser blocks are 64 bytes; ADPCM is one stream.
                const size_t chunk = m_compressFormat == soundformat::kADPCM ? left : std::min<size_t>(left, 64 * 16);
                sent = Send(m_data + m_at, static_cast<int>(std::min<size_t>(chunk, 1 << 24)));
                m_at += std::min<size_t>(chunk, 1 << 24);
            }
        }
        if (!sent) {
            // The data is used up: drain the decoder.
            avcodec_send_packet(m_context, nullptr);
            // The null packet makes the decoder release the frames it still holds. This last round
            // returns true, so Decompress counts those samples before the next Feed ends the
            // stream.
            Receive();
            m_flushed = true;
        }
        return true;
    }

    bool Send(const uint8_t* data, int size)
    {
        if (size <= 0)
            return false;
        // The copy gives the decoder the zeroed padding that libavcodec expects after a packet's
        // data, since its readers may run past the end.
        if (av_new_packet(m_packet, size) < 0)
            return false;
        std::memcpy(m_packet->data, data, static_cast<size_t>(size));
        const int result = avcodec_send_packet(m_context, m_packet);
        av_packet_unref(m_packet);
        if (result >= 0)
            Receive();
        // A damaged packet is skipped; the stream goes on.
        return true;
    }

    void Receive()
    {
        // Frames are taken until the decoder has no more, which leaves it ready to accept the next
        // packet.
        while (avcodec_receive_frame(m_context, m_frame) >= 0) {
            const int channels = std::max(1, m_frame->ch_layout.nb_channels);
            const auto format = static_cast<AVSampleFormat>(m_frame->format);
            const bool planar = av_sample_fmt_is_planar(format) != 0;
            for (int i = 0; i < m_frame->nb_samples; ++i) {
                for (int c = 0; c < m_channels; ++c) {
                    // A mono frame fills both channels of a stereo sound; decoded channels beyond
                    // m_channels are dropped.
                    const int from = std::min(c, channels - 1);
                    const int plane = planar ? from : 0;
                    // Planar frames keep one array a channel; packed ones interleave, so sample 3
                    // of channel 1 in stereo is at 3 * 2 + 1 = 7.
                    const int index = planar ? i : i * channels + from;
                    int value = 0;
                    switch (format) {
                    case AV_SAMPLE_FMT_S16:
                    case AV_SAMPLE_FMT_S16P:
                        value = reinterpret_cast<const int16_t*>(m_frame->extended_data[plane])[index];
                        break;
                    case AV_SAMPLE_FMT_FLT:
                    case AV_SAMPLE_FMT_FLTP: {
                        // Damaged data can decode to NaN: it is silence.
                        const float f = reinterpret_cast<const float*>(m_frame->extended_data[plane])[index];
                        value = std::isnan(f) ? 0 : static_cast<int>(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
                        break;
                    }
                    case AV_SAMPLE_FMT_S32:
                    case AV_SAMPLE_FMT_S32P:
                        value = reinterpret_cast<const int32_t*>(m_frame->extended_data[plane])[index] >> 16;
                        break;
                    default: break;
                    }
                    m_pending.push_back(static_cast<int16_t>(value));
                }
            }
            av_frame_unref(m_frame);
        }
    }

    // May run at any stage, even after a partial Setup: the libav free functions accept null and
    // clear the pointers, and m_parser is cleared by hand. A null m_context then keeps Decompress
    // from feeding.
    void Close()
    {
        if (m_parser)
            av_parser_close(m_parser);
        m_parser = nullptr;
        avcodec_free_context(&m_context);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
    }

    int m_compressFormat;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_at = 0;
    int m_channels = 1;
    bool m_flushed = false;
    // Decoded samples not yet handed out, interleaved by channel.
    std::deque<int16_t> m_pending;
    AVCodecContext* m_context = nullptr;
    AVCodecParserContext* m_parser = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
};

}  // namespace

// Null for a format without a decoder here. The log level is set once, but it holds for libav in
// the whole process.
std::unique_ptr<CAuthorDecompressor> CreateAuthorDecompressor(int compressFormat)
{
    switch (compressFormat) {
    case soundformat::kADPCM:
    case soundformat::kMP3:
    case soundformat::kNellymoser8k:
    case soundformat::kNellymoser: {
        // Damaged data is the caller's to report: the decoders stay quiet.
        static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
        (void)quiet;
        return std::make_unique<AvDecompressor>(compressFormat);
    }
    default: return nullptr;
    }
}
