/*
 * Encodes captured frames one by one into a movie file. Open builds the chain of container,
 * encoder and colour converter; WriteFrame pads a frame, converts it and sends it to the encoder;
 * Drain moves finished packets into the file; and Close flushes the rest and writes the trailer.
 * All library objects live in State, whose existence is what counts as open. A failure in Open
 * drops the state at once, while one in WriteFrame leaves it for the caller to close.
 */
#include "VideoCapture/CaptureVideoWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace capture {

struct VideoWriter::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::int32_t width = 0, height = 0;          // of the captured frames
    std::int32_t codedWidth = 0, codedHeight = 0;  // even
    std::vector<std::uint32_t> padded;            // the frame on even sides
    bool headerWritten = false;

    // Also runs on a half-built state: members not yet made are null, which the library's free
    // functions accept. The file handle is closed first because avformat_free_context does not do
    // so; that call does free the stream.
    ~State()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

VideoWriter::VideoWriter() = default;

VideoWriter::~VideoWriter()
{
    // Finishes the file for a caller that never called Close, though the result is then lost.
    Close();
}

bool VideoWriter::IsOpen() const
{
    return m_state != nullptr;
}

// Returns false so that callers can return it directly. It destroys the state, so a reference into
// it, such as `s` in Open, must not be used afterwards.
bool VideoWriter::Fail(const std::string& why)
{
    m_error = why;
    m_state.reset();
    return false;
}

bool VideoWriter::Open(const std::string& path, std::int32_t width, std::int32_t height, std::int32_t frameRate)
{
    m_state.reset();
    m_frames = 0;
    m_error.clear();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return Fail("The video's frame size is out of range.");
    frameRate = std::clamp<std::int32_t>(frameRate, 1, 120);
    auto state = std::make_unique<State>();
    State& s = *state;
    // Stored before anything is allocated, so that Fail can release whatever exists by then. `s`
    // stays valid, since moving the pointer does not move the object.
    m_state = std::move(state);
    s.width = width;
    s.height = height;
    // The encoder's 4:2:0 format halves the colour planes both ways, so both sides must be even:
    // 101 becomes 102 and 100 stays 100.
    s.codedWidth = (width + 1) & ~1;
    s.codedHeight = (height + 1) & ~1;
    if (avformat_alloc_output_context2(&s.format, nullptr, "mov", path.c_str()) < 0 || !s.format)
        return Fail("The QuickTime writer is not available.");
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder)
        return Fail("The MPEG-4 video encoder is not available.");
    s.stream = avformat_new_stream(s.format, nullptr);
    s.codec = avcodec_alloc_context3(encoder);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.stream || !s.codec || !s.frame || !s.packet)
        return Fail("Out of memory.");
    s.codec->width = s.codedWidth;
    s.codec->height = s.codedHeight;
    s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, which lets WriteFrame use the frame number as the timestamp.
    s.codec->time_base = AVRational{1, frameRate};
    s.codec->framerate = AVRational{frameRate, 1};
    s.codec->gop_size = 12;
    // A quarter of a bit per pixel: 640 by 480 at 24 frames gives 1843200 bits a second.
    s.codec->bit_rate = std::int64_t(s.codedWidth) * s.codedHeight * frameRate / 4;
    s.codec->codec_tag = 0;
    // Has to be set before the encoder is opened. Such containers keep the codec's header once for
    // the file instead of in the stream.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s.codec, encoder, nullptr) < 0)
        return Fail("The MPEG-4 video encoder could not be opened.");
    if (avcodec_parameters_from_context(s.stream->codecpar, s.codec) < 0)
        return Fail("The video stream could not be described.");
    // Only a request: writing the header may change the stream's time base, which is why Drain
    // rescales each packet.
    s.stream->time_base = s.codec->time_base;
    s.stream->avg_frame_rate = s.codec->framerate;
    s.frame->format = s.codec->pix_fmt;
    s.frame->width = s.codedWidth;
    s.frame->height = s.codedHeight;
    if (av_frame_get_buffer(s.frame, 0) < 0)
        return Fail("Out of memory.");
    // BGRA is how 0xAARRGGBB words lie in memory on a little-endian machine. Both sizes are equal,
    // so only the colours are converted.
    s.scaler = sws_getContext(s.codedWidth, s.codedHeight, AV_PIX_FMT_BGRA, s.codedWidth, s.codedHeight,
                              AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler)
        return Fail("The colour converter could not be made.");
    s.padded.assign(static_cast<std::size_t>(s.codedWidth) * static_cast<std::size_t>(s.codedHeight), 0);
    // Opened only after the encoder is ready, so the failures above leave an existing file
    // untouched.
    if (avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail("The video file could not be created: " + path);
    if (avformat_write_header(s.format, nullptr) < 0)
        return Fail("The video file's header could not be written.");
    s.headerWritten = true;
    return true;
}

// Takes packets until the encoder asks for more input or, when flushing, reports its end. The
// encoder may hold frames back, so a call that writes nothing is still a success.
bool VideoWriter::Drain(bool flushing)
{
    State& s = *m_state;
    for (;;) {
        const int got = avcodec_receive_packet(s.codec, s.packet);
        if (got == AVERROR(EAGAIN) || (flushing && got == AVERROR_EOF))
            return true;
        if (got < 0)
            return false;
        av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
        s.packet->stream_index = s.stream->index;
        const int written = av_interleaved_write_frame(s.format, s.packet);
        av_packet_unref(s.packet);
        if (written < 0)
            return false;
    }
}

bool VideoWriter::WriteFrame(const std::uint32_t* pixels, std::int32_t rowBytes)
{
    // Only the row size can be checked here; the caller must supply as many rows as the height
    // given to Open.
    if (!m_state || !pixels || rowBytes < m_state->width * 4)
        return false;
    State& s = *m_state;
    // The frame on even sides, its last row and column repeated.
    for (std::int32_t y = 0; y < s.codedHeight; ++y) {
        // With a height of 5 and a coded height of 6, row 5 is copied from row 4.
        const std::int32_t from = std::min(y, s.height - 1);
        const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(pixels) +
                                                                 static_cast<std::size_t>(from) * rowBytes);
        std::uint32_t* out = s.padded.data() + static_cast<std::size_t>(y) * s.codedWidth;
        std::memcpy(out, row, static_cast<std::size_t>(s.width) * 4);
        if (s.codedWidth > s.width)
            out[s.width] = out[s.width - 1];
    }
    // The encoder may still refer to the buffer of the frame sent before; in that case this
    // provides a fresh one to draw into.
    if (av_frame_make_writable(s.frame) < 0)
        return false;
    const std::uint8_t* source[1] = {reinterpret_cast<const std::uint8_t*>(s.padded.data())};
    const int sourceStride[1] = {s.codedWidth * 4};
    sws_scale(s.scaler, source, sourceStride, 0, s.codedHeight, s.frame->data, s.frame->linesize);
    s.frame->pts = m_frames;
    if (avcodec_send_frame(s.codec, s.frame) < 0 || !Drain(false))
        return false;
    ++m_frames;
    return true;
}

bool VideoWriter::Close()
{
    if (!m_state)
        return false;
    State& s = *m_state;
    bool ok = s.headerWritten;
    if (ok) {
        // A null frame tells the encoder that no more will come, so that Drain can collect what it
        // held back.
        ok = avcodec_send_frame(s.codec, nullptr) >= 0 && Drain(true);
        // The trailer is attempted even after a failed flush, which is why `ok` stands last in the
        // condition.
        ok = av_write_trailer(s.format) >= 0 && ok;
    }
    m_state.reset();
    return ok;
}

} // namespace capture
