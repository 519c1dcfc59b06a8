#include "sedrin/Encoder.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace sedrin {

namespace {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

EncodeOutcome Failure(int error, std::string message)
{
    EncodeOutcome outcome;
    outcome.error = error;
    outcome.message = std::move(message);
    return outcome;
}

class Encoding {
public:
    Encoding(const EncodeRequest& request, const EncodeProgress& progress) : m_request(request), m_progress(progress) {}
    EncodeOutcome Run();

private:
    EncodeOutcome OpenSource();
    EncodeOutcome OpenOutput();
    // Encodes `frame` (null: drains the encoder) and writes its packets.
    bool Write(AVFrame* frame);
    // Takes a decoded frame: scaled and written once for each output frame
    // time it covers.
    bool Take(const AVFrame* decoded);

    const EncodeRequest& m_request;
    const EncodeProgress& m_progress;
    double m_rate = 0;
    std::unique_ptr<AVFormatContext, InputCloser> m_input;
    int m_videoIndex = -1;
    std::unique_ptr<AVCodecContext, CodecFreer> m_decoder;
    std::unique_ptr<AVFormatContext, OutputCloser> m_output;
    AVStream* m_stream = nullptr;
    std::unique_ptr<AVCodecContext, CodecFreer> m_encoder;
    std::unique_ptr<SwsContext, ScaleFreer> m_scale;
    std::unique_ptr<AVFrame, FrameFreer> m_picture;
    std::unique_ptr<AVPacket, PacketFreer> m_packet;
    int64_t m_nextIndex = 0;
    double m_duration = 0;
    bool m_cancelled = false;
    std::string m_fault;
};

EncodeOutcome Encoding::OpenSource()
{
    AVFormatContext* input = nullptr;
    AVDictionary* options = nullptr;
    // Local files only: a source never makes the demuxers open a network
    // address or another file it names.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&input, m_request.source.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return Failure(kEncodeFailed, m_request.source + " cannot be read: " + AvError(opened));
    m_input.reset(input);
    if (const int found = avformat_find_stream_info(input, nullptr); found < 0)
        return Failure(kEncodeFailed, m_request.source + " cannot be read: " + AvError(found));
    const AVCodec* decoderCodec = nullptr;
    m_videoIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &decoderCodec, 0);
    if (m_videoIndex < 0 || !decoderCodec)
        return Failure(kEncodeNoVideo, m_request.source + " holds no video that can be decoded");
    m_decoder.reset(avcodec_alloc_context3(decoderCodec));
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), input->streams[m_videoIndex]->codecpar) < 0 ||
        avcodec_open2(m_decoder.get(), decoderCodec, nullptr) < 0)
        return Failure(kEncodeNoVideo, m_request.source + ": its video decoder cannot be opened");
    if (input->duration > 0)
        m_duration = static_cast<double>(input->duration) / AV_TIME_BASE;
    return Failure(kEncodeOK, {});
}

EncodeOutcome Encoding::OpenOutput()
{
    const Preset& preset = m_request.preset;
    const AVCodec* codec = avcodec_find_encoder_by_name(preset.codec.c_str());
    const AVOutputFormat* format = av_guess_format(preset.container.c_str(), nullptr, nullptr);
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO || !format)
        return Failure(kEncodeNoEncoder, "this machine cannot encode " + preset.codec + " into " + preset.container);
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, format, nullptr, m_request.destination.c_str()) < 0 || !output)
        return Failure(kEncodeFailed, "the output cannot be set up");
    m_output.reset(output);
    m_encoder.reset(avcodec_alloc_context3(codec));
    if (!m_encoder)
        return Failure(kEncodeFailed, "out of memory");
    // The rate as a fraction: whole rates exactly, others to a thousandth.
    const AVRational rate = std::floor(m_rate) == m_rate ? AVRational{static_cast<int>(m_rate), 1}
                                                         : AVRational{static_cast<int>(std::lround(m_rate * 1000)), 1000};
    AVCodecContext* encoder = m_encoder.get();
    encoder->width = preset.width;
    encoder->height = preset.height;
    encoder->time_base = av_inv_q(rate);
    encoder->framerate = rate;
    encoder->bit_rate = static_cast<int64_t>(preset.bitRateKbps) * 1000;
    encoder->gop_size = std::max(1, static_cast<int>(std::lround(m_rate * 2)));
    encoder->max_b_frames = 0;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->sample_aspect_ratio = AVRational{1, 1};
    if (format->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (preset.codec == "libx264") {
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "profile", "main", 0);
    }
    const int opened = avcodec_open2(encoder, codec, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // An encoder that refuses the rate (H.263 takes a few) says so.
        if (opened == AVERROR(EINVAL))
            return Failure(kEncodeBadFrameRate, preset.codec + " does not take the frame rate or size asked for");
        return Failure(kEncodeNoEncoder, preset.codec + " cannot be opened: " + AvError(opened));
    }
    m_stream = avformat_new_stream(output, nullptr);
    if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, encoder) < 0)
        return Failure(kEncodeFailed, "the output stream cannot be set up");
    m_stream->time_base = encoder->time_base;
    m_stream->avg_frame_rate = rate;
    if (const int io = avio_open(&output->pb, m_request.destination.c_str(), AVIO_FLAG_WRITE); io < 0)
        return Failure(kEncodeFailed, m_request.destination + " cannot be written: " + AvError(io));
    if (const int header = avformat_write_header(output, nullptr); header < 0)
        return Failure(kEncodeFailed, m_request.destination + " cannot be written: " + AvError(header));
    m_picture.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_picture || !m_packet)
        return Failure(kEncodeFailed, "out of memory");
    m_picture->format = AV_PIX_FMT_YUV420P;
    m_picture->width = preset.width;
    m_picture->height = preset.height;
    if (av_frame_get_buffer(m_picture.get(), 0) < 0)
        return Failure(kEncodeFailed, "out of memory");
    return Failure(kEncodeOK, {});
}

bool Encoding::Write(AVFrame* frame)
{
    if (avcodec_send_frame(m_encoder.get(), frame) < 0) {
        m_fault = "the encoder refused a frame";
        return false;
    }
    for (;;) {
        const int received = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0) {
            m_fault = "the encoder failed: " + AvError(received);
            return false;
        }
        av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        const int written = av_interleaved_write_frame(m_output.get(), m_packet.get());
        if (written < 0) {
            m_fault = m_request.destination + " cannot be written: " + AvError(written);
            return false;
        }
    }
}

bool Encoding::Take(const AVFrame* decoded)
{
    const AVStream* source = m_input->streams[m_videoIndex];
    int64_t stamp = decoded->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE)
        stamp = decoded->pts;
    double seconds = stamp == AV_NOPTS_VALUE ? static_cast<double>(m_nextIndex) / m_rate : stamp * av_q2d(source->time_base);
    if (source->start_time != AV_NOPTS_VALUE)
        seconds -= source->start_time * av_q2d(source->time_base);
    // The output frames up to this frame's time show it; a frame that falls
    // before the next output time is dropped (the first is always kept).
    const int64_t last = std::max<int64_t>(m_nextIndex == 0 ? 0 : -1, std::llround(seconds * m_rate));
    if (m_progress && !m_progress(m_duration > 0 ? std::min(1.0, seconds / m_duration) : 0)) {
        m_cancelled = true;
        return false;
    }
    if (last < m_nextIndex)
        return true;
    if (decoded->width <= 0 || decoded->height <= 0 || decoded->format < 0) {
        m_fault = "a decoded frame has no picture";
        return false;
    }
    m_scale.reset(sws_getCachedContext(m_scale.release(), decoded->width, decoded->height,
                                       static_cast<AVPixelFormat>(decoded->format), m_picture->width,
                                       m_picture->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!m_scale || av_frame_make_writable(m_picture.get()) < 0) {
        m_fault = "the frames cannot be scaled";
        return false;
    }
    sws_scale(m_scale.get(), decoded->data, decoded->linesize, 0, decoded->height, m_picture->data,
              m_picture->linesize);
    for (; m_nextIndex <= last; ++m_nextIndex) {
        m_picture->pts = m_nextIndex;
        if (!Write(m_picture.get()))
            return false;
    }
    return true;
}

EncodeOutcome Encoding::Run()
{
    m_rate = m_request.frameRate > 0 ? m_request.frameRate : m_request.preset.frameRate;
    if (!(m_rate >= 1 && m_rate <= 120))
        return Failure(kEncodeBadFrameRate, "the frame rate must lie from 1 to 120 frames per second");
    std::error_code error;
    if (std::filesystem::exists(m_request.destination, error) || error)
        return Failure(kEncodeFailed, m_request.destination + " exists already");
    if (EncodeOutcome opened = OpenSource(); opened.error != kEncodeOK)
        return opened;
    if (EncodeOutcome opened = OpenOutput(); opened.error != kEncodeOK) {
        m_output.reset();
        std::filesystem::remove(m_request.destination, error);
        return opened;
    }
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> decoded(av_frame_alloc());
    if (!packet || !decoded)
        return Failure(kEncodeFailed, "out of memory");
    bool ok = true;
    const auto drainDecoder = [&]() {
        for (;;) {
            const int received = avcodec_receive_frame(m_decoder.get(), decoded.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            // A damaged frame is skipped; the rest of the source still counts.
            if (received < 0)
                return true;
            const bool taken = Take(decoded.get());
            av_frame_unref(decoded.get());
            if (!taken)
                return false;
        }
    };
    while (ok) {
        const int read = av_read_frame(m_input.get(), packet.get());
        if (read < 0)
            break;
        if (packet->stream_index == m_videoIndex) {
            avcodec_send_packet(m_decoder.get(), packet.get());
            ok = drainDecoder();
        }
        av_packet_unref(packet.get());
    }
    if (ok) {
        avcodec_send_packet(m_decoder.get(), nullptr);
        ok = drainDecoder();
    }
    if (ok && m_nextIndex == 0) {
        m_fault = m_request.source + " holds no video frame that can be decoded";
        ok = false;
    }
    if (ok)
        ok = Write(nullptr);
    if (ok) {
        if (const int trailer = av_write_trailer(m_output.get()); trailer < 0) {
            m_fault = m_request.destination + " cannot be written: " + AvError(trailer);
            ok = false;
        }
    }
    m_output.reset();
    if (!ok) {
        std::filesystem::remove(m_request.destination, error);
        if (m_cancelled)
            return Failure(kEncodeCancelled, "the encoding was stopped");
        return Failure(m_nextIndex == 0 && m_fault.find("no video") != std::string::npos ? kEncodeNoVideo : kEncodeFailed,
                       m_fault);
    }
    EncodeOutcome outcome;
    outcome.error = kEncodeOK;
    outcome.framesWritten = static_cast<int>(m_nextIndex);
    return outcome;
}

} // namespace

EncodeOutcome Encode(const EncodeRequest& request, const EncodeProgress& progress)
{
    EncodeOutcome outcome = Encoding(request, progress).Run();
    return outcome;
}

} // namespace sedrin
