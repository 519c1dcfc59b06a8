// Video frames for the player tests, the fuzz target and the benchmark: a
// frame source over packets in memory, screen-video packets built with zlib
// and H.263 packets encoded by libavcodec.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "VideoPlayers/VideoPlayers.h"

namespace videotest {

using Bytes = std::vector<uint8_t>;

struct Packet {
    Bytes data; // empty: no packet of its own
    bool key = false;
};

class MemoryFrames : public CVideoPlayers::FrameSource
{
public:
    MemoryFrames(int codec, int width, int height, std::vector<Packet> packets)
        : m_codec(codec), m_width(width), m_height(height), m_packets(std::move(packets))
    {
    }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int Codec() const override { return m_codec; }
    int CountFrames() const override { return static_cast<int>(m_packets.size()); }
    bool LinkTo(int frame, const uint8_t** data, int32_t* size, uint32_t* flags) const override
    {
        if (frame < 0 || frame >= CountFrames())
            return false;
        const Packet& p = m_packets[static_cast<size_t>(frame)];
        *data = p.data.empty() ? nullptr : p.data.data();
        *size = static_cast<int32_t>(p.data.size());
        *flags = p.key ? 1u : 0u;
        return true;
    }

private:
    int m_codec, m_width, m_height;
    std::vector<Packet> m_packets;
};

// A screen-video packet: the FLV frame byte, the header, then each block
// (bottom row first) as zlib data of its pixels, or size 0 for none.
inline Bytes ScreenPacket(int width, int height, int blockSide, const std::vector<Bytes>& blocks)
{
    const int code = blockSide / 16 - 1;
    Bytes out = {0x13, static_cast<uint8_t>((code << 4) | (width >> 8)), static_cast<uint8_t>(width),
                 static_cast<uint8_t>((code << 4) | (height >> 8)), static_cast<uint8_t>(height)};
    for (const Bytes& pixels : blocks) {
        if (pixels.empty()) {
            out.push_back(0);
            out.push_back(0);
            continue;
        }
        uLongf size = compressBound(static_cast<uLong>(pixels.size()));
        Bytes packed(size);
        compress(packed.data(), &size, pixels.data(), static_cast<uLong>(pixels.size()));
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.push_back(static_cast<uint8_t>(size));
        out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(size));
    }
    return out;
}

// The pixels of a block of one colour (blue, green, red bytes).
inline Bytes BlockPixels(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    Bytes pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.push_back(blue);
        pixels.push_back(green);
        pixels.push_back(red);
    }
    return pixels;
}

// H.263 packets of `count` frames of the size, a key frame every `keyEvery`;
// `paint` gives each frame's colour as (frame) -> 0xRRGGBB.
inline std::vector<Packet> H263Packets(int width, int height, int count, int keyEvery,
                                       const std::function<uint32_t(int)>& paint)
{
    std::vector<Packet> packets;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FLV1);
    if (!codec)
        return packets;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, 30};
    context->gop_size = keyEvery;
    context->max_b_frames = 0;
    context->bit_rate = 400000;
    // Key frames only where asked, not at every change of colour.
    av_opt_set_int(context->priv_data, "sc_threshold", 1000000000, 0);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return packets;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            packets.push_back({Bytes(packet->data, packet->data + packet->size), (packet->flags & AV_PKT_FLAG_KEY) != 0});
            av_packet_unref(packet);
        }
    };
    for (int i = 0; i < count; ++i) {
        av_frame_make_writable(frame);
        const uint32_t rgb = paint(i);
        const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        const int y = (66 * r + 129 * g + 25 * b + 128) / 256 + 16;
        const int u = (-38 * r - 74 * g + 112 * b + 128) / 256 + 128;
        const int v = (112 * r - 94 * g - 18 * b + 128) / 256 + 128;
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
                frame->data[0][row * frame->linesize[0] + x] = static_cast<uint8_t>(y);
        for (int row = 0; row < height / 2; ++row)
            for (int x = 0; x < width / 2; ++x) {
                frame->data[1][row * frame->linesize[1] + x] = static_cast<uint8_t>(u);
                frame->data[2][row * frame->linesize[2] + x] = static_cast<uint8_t>(v);
            }
        frame->pts = i;
        avcodec_send_frame(context, frame);
        drain();
    }
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return packets;
}

inline std::unique_ptr<CVideoPlayers::BasePlayer> MakePlayer(int codec, int width, int height, std::vector<Packet> packets)
{
    return CVideoPlayers::BasePlayer::CreatePlayer(std::make_unique<MemoryFrames>(codec, width, height, std::move(packets)));
}

} // namespace videotest
