#include "sedrin/tests/SourceVideo.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace sedrintest {

bool WriteSourceVideo(const std::string& path, int width, int height, int frames, int rate)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("mpeg4");
    AVFormatContext* output = nullptr;
    if (!codec || avformat_alloc_output_context2(&output, nullptr, "mp4", path.c_str()) < 0)
        return false;
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = width;
    encoder->height = height;
    encoder->time_base = AVRational{1, rate};
    encoder->framerate = AVRational{rate, 1};
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->bit_rate = 400000;
    encoder->gop_size = 10;
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(encoder, codec, nullptr) >= 0;
    AVStream* stream = ok ? avformat_new_stream(output, nullptr) : nullptr;
    ok = stream && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
    if (ok) {
        stream->time_base = encoder->time_base;
        ok = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, nullptr) >= 0;
    }
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    const auto drain = [&]() {
        while (avcodec_receive_packet(encoder, packet) >= 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(output, packet) < 0)
                ok = false;
        }
    };
    for (int i = 0; ok && i < frames; ++i) {
        ok = av_frame_make_writable(frame) >= 0;
        for (int y = 0; ok && y < height; ++y)
            std::memset(frame->data[0] + y * frame->linesize[0], 16 + (i * 200 / frames), width);
        for (int y = 0; ok && y < height / 2; ++y) {
            std::memset(frame->data[1] + y * frame->linesize[1], 128, width / 2);
            std::memset(frame->data[2] + y * frame->linesize[2], 64 + i * 4 % 128, width / 2);
        }
        frame->pts = i;
        ok = ok && avcodec_send_frame(encoder, frame) >= 0;
        drain();
    }
    if (ok) {
        avcodec_send_frame(encoder, nullptr);
        drain();
        ok = av_write_trailer(output) >= 0;
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    if (output->pb)
        avio_closep(&output->pb);
    avformat_free_context(output);
    return ok;
}

VideoFacts ReadVideoFacts(const std::string& path)
{
    VideoFacts facts;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
        return facts;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVStream* stream = input->streams[index];
            facts.read = true;
            facts.container = input->iformat->name;
            facts.codec = avcodec_get_name(stream->codecpar->codec_id);
            facts.width = stream->codecpar->width;
            facts.height = stream->codecpar->height;
            facts.frameRate = av_q2d(stream->avg_frame_rate);
            AVPacket* packet = av_packet_alloc();
            while (av_read_frame(input, packet) >= 0) {
                if (packet->stream_index == index)
                    ++facts.frames;
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
    }
    avformat_close_input(&input);
    return facts;
}

} // namespace sedrintest
