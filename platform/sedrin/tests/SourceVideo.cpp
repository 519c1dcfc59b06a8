/*
 * Makes small MP4 files with known content and reads back the facts that tests compare. The writer
 * encodes pictures and sound side by side, passing packets from both through one interleaving
 * muxer, and a shared ok flag stops further work after a failure while the clean-up at the end
 * still runs. The reader opens a file afresh, takes stream facts from the headers and counts
 * packets by reading to the end. Two further helpers build an XMP text and append it to a finished
 * file as a box of its own, so they are used after the video has been written.
 */
#include "sedrin/tests/SourceVideo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace sedrintest {

bool WriteSourceVideo(const std::string& path, int width, int height, int frames, int rate, Sound sound)
{
    constexpr int kSoundRate = 48000;
    constexpr int kSoundFrame = 1024;
    const AVCodec* codec = avcodec_find_encoder_by_name("mpeg4");
    AVFormatContext* output = nullptr;
    // Without the mpeg4 encoder or the mp4 muxer nothing is written and the answer is false.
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
    // MP4 keeps codec headers once in the track description rather than in the packets. The flag
    // must be set before the encoder is opened, since opening produces the header data that is
    // then copied to the stream.
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(encoder, codec, nullptr) >= 0;
    AVStream* stream = ok ? avformat_new_stream(output, nullptr) : nullptr;
    ok = stream && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
    // The sound: encoded by libavcodec's AAC encoder, or noise packets
    // under an AAC stream's header.
    AVCodecContext* soundEncoder = nullptr;
    AVStream* soundStream = nullptr;
    if (ok && sound != Sound::kNone) {
        soundStream = avformat_new_stream(output, nullptr);
        ok = soundStream != nullptr;
        if (ok && sound != Sound::kDamaged) {
            const AVCodec* aac = avcodec_find_encoder_by_name("aac");
            soundEncoder = aac ? avcodec_alloc_context3(aac) : nullptr;
            ok = soundEncoder != nullptr;
            if (ok) {
                soundEncoder->sample_rate = kSoundRate;
                soundEncoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
                soundEncoder->bit_rate = 128000;
                soundEncoder->time_base = AVRational{1, kSoundRate};
                soundEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
                av_channel_layout_default(&soundEncoder->ch_layout, 2);
                ok = avcodec_open2(soundEncoder, aac, nullptr) >= 0 &&
                     avcodec_parameters_from_context(soundStream->codecpar, soundEncoder) >= 0;
            }
        } else if (ok) {
            // No encoder is opened for damaged sound, so the stream is described by hand. The
            // extra data is allocated with libavutil's allocator and zeroed padding because the
            // stream's parameters own it and free it with the format context.
            AVCodecParameters* parameters = soundStream->codecpar;
            parameters->codec_type = AVMEDIA_TYPE_AUDIO;
            parameters->codec_id = AV_CODEC_ID_AAC;
            parameters->sample_rate = kSoundRate;
            parameters->frame_size = kSoundFrame;
            av_channel_layout_default(&parameters->ch_layout, 2);
            // AAC-LC, 48 kHz, two channels.
            parameters->extradata = static_cast<uint8_t*>(av_mallocz(2 + AV_INPUT_BUFFER_PADDING_SIZE));
            ok = parameters->extradata != nullptr;
            if (ok) {
                parameters->extradata[0] = 0x11;
                parameters->extradata[1] = 0x90;
                parameters->extradata_size = 2;
            }
        }
        if (ok)
            soundStream->time_base = AVRational{1, kSoundRate};
    }
    if (ok) {
        stream->time_base = encoder->time_base;
        // Writing the header may replace a stream's time base with the muxer's own choice. The
        // drains therefore rescale to the value found in the stream when a packet is written, not
        // to the one requested here.
        ok = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, nullptr) >= 0;
    }
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    const auto drain = [&]() {
        // Receiving fails both when the encoder wants more input and when it has been flushed to
        // its end, so the same loop serves after each frame and after the final flush. The muxer
        // takes over the packet's data, leaving the packet blank for reuse.
        while (avcodec_receive_packet(encoder, packet) >= 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(output, packet) < 0)
                ok = false;
        }
    };
    AVFrame* samples = av_frame_alloc();
    // Positions count samples: late sound starts at 24000, half a second at 48 kHz.
    int64_t soundAt = sound == Sound::kLateTone ? kSoundRate / 2 : 0;
    // Widening before the multiplication avoids a 32-bit overflow for long videos. For example, 50
    // frames at 25 per second give 96000 samples.
    const int64_t soundEnd = static_cast<int64_t>(frames) * kSoundRate / rate;
    uint32_t noise = 12345;
    const auto drainSound = [&]() {
        while (avcodec_receive_packet(soundEncoder, packet) >= 0) {
            av_packet_rescale_ts(packet, soundEncoder->time_base, soundStream->time_base);
            packet->stream_index = soundStream->index;
            if (av_interleaved_write_frame(output, packet) < 0)
                ok = false;
        }
    };
    // The sound up to `until` samples.
    const auto writeSound = [&](int64_t until) {
        // Sound goes out in whole blocks of 1024 samples, so the last one may run past the end:
        // for 48000 samples, 47 blocks cover 48128. Without a sound stream the loop does nothing.
        // The position advances on the continue path as well.
        for (; ok && soundStream && soundAt < std::min(until, soundEnd); soundAt += kSoundFrame) {
            if (sound == Sound::kDamaged) {
                std::vector<uint8_t> bytes(200);
                for (uint8_t& byte : bytes) {
                    // The seed is fixed and unsigned arithmetic wraps, so the noise is the same on
                    // every run. The top byte is taken because the low bits of such a generator
                    // repeat quickly.
                    noise = noise * 1103515245u + 12345u;
                    byte = static_cast<uint8_t>(noise >> 24);
                }
                ok = av_new_packet(packet, static_cast<int>(bytes.size())) >= 0;
                if (!ok)
                    break;
                std::memcpy(packet->data, bytes.data(), bytes.size());
                packet->pts = packet->dts = soundAt;
                packet->duration = kSoundFrame;
                packet->stream_index = soundStream->index;
                ok = av_interleaved_write_frame(output, packet) >= 0;
                continue;
            }
            // Unreferencing the frame below clears its format, sample count and layout, so these
            // must be set again before each buffer is allocated.
            samples->format = AV_SAMPLE_FMT_FLTP;
            samples->sample_rate = kSoundRate;
            samples->nb_samples = kSoundFrame;
            av_channel_layout_default(&samples->ch_layout, 2);
            ok = av_frame_get_buffer(samples, 0) >= 0;
            for (int c = 0; ok && c < 2; ++c) {
                float* data = reinterpret_cast<float*>(samples->data[c]);
                // The phase comes from the absolute sample position, so the sine continues across
                // blocks without a jump.
                for (int k = 0; k < kSoundFrame; ++k)
                    data[k] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(soundAt + k) / kSoundRate));
            }
            samples->pts = soundAt;
            ok = ok && avcodec_send_frame(soundEncoder, samples) >= 0;
            av_frame_unref(samples);
            drainSound();
        }
    };
    for (int i = 0; ok && i < frames; ++i) {
        // Sound is written up to the end of picture i before that picture, which keeps the two
        // streams close together for the interleaver. At 25 frames per second the first call
        // reaches sample 1920 and writes the blocks at 0 and 1024.
        writeSound(static_cast<int64_t>(i + 1) * kSoundRate / rate);
        // The encoder may still hold a reference to the previous picture, which must not change
        // under it.
        ok = av_frame_make_writable(frame) >= 0;
        // Rows are filled one by one because a row's stride may exceed the width. With 10 frames
        // the luma runs 16, 36 and so on up to 196.
        for (int y = 0; ok && y < height; ++y)
            std::memset(frame->data[0] + y * frame->linesize[0], 16 + (i * 200 / frames), width);
        // The chroma planes have half the width and height. The third plane steps by 4 from 64 and
        // wraps after 32 frames, so neighbouring pictures differ even when the luma step rounds to
        // nothing.
        for (int y = 0; ok && y < height / 2; ++y) {
            std::memset(frame->data[1] + y * frame->linesize[1], 128, width / 2);
            std::memset(frame->data[2] + y * frame->linesize[2], 64 + i * 4 % 128, width / 2);
        }
        frame->pts = i;
        ok = ok && avcodec_send_frame(encoder, frame) >= 0;
        drain();
    }
    if (ok) {
        // A null frame flushes the encoder. Both encoders must be emptied before the trailer,
        // which writes the index of all packets.
        avcodec_send_frame(encoder, nullptr);
        drain();
        writeSound(soundEnd);
        if (soundEncoder) {
            avcodec_send_frame(soundEncoder, nullptr);
            drainSound();
        }
        ok = ok && av_write_trailer(output) >= 0;
    }
    av_frame_free(&samples);
    avcodec_free_context(&soundEncoder);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    // The file handle is still null if setup failed before opening it. Freeing the format context
    // does not close it, so it is closed first.
    if (output->pb)
        avio_closep(&output->pb);
    avformat_free_context(output);
    return ok;
}

bool HasEncoder(const std::string& name)
{
    return avcodec_find_encoder_by_name(name.c_str()) != nullptr;
}

VideoFacts ReadVideoFacts(const std::string& path)
{
    VideoFacts facts;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
        return facts;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const int sound = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (sound >= 0) {
            const AVStream* stream = input->streams[sound];
            facts.audioCodec = avcodec_get_name(stream->codecpar->codec_id);
            facts.audioSampleRate = stream->codecpar->sample_rate;
            facts.audioChannels = stream->codecpar->ch_layout.nb_channels;
        }
        // The read flag depends on a video stream, so a file with sound alone fills the audio
        // facts and leaves it false.
        if (index >= 0) {
            const AVStream* stream = input->streams[index];
            facts.read = true;
            facts.container = input->iformat->name;
            facts.codec = avcodec_get_name(stream->codecpar->codec_id);
            facts.width = stream->codecpar->width;
            facts.height = stream->codecpar->height;
            facts.frameRate = av_q2d(stream->avg_frame_rate);
        }
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == index)
                ++facts.frames;
            // The greatest packet end is kept, whatever the packet order. A packet at 47104
            // lasting 1024 in units of 1/48000 ends at 48128, about 1.003 seconds.
            if (packet->stream_index == sound && sound >= 0 && packet->pts != AV_NOPTS_VALUE)
                facts.audioSeconds =
                    std::max(facts.audioSeconds, static_cast<double>(packet->pts + packet->duration) *
                                                     av_q2d(input->streams[sound]->time_base));
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&input);
    return facts;
}

bool AppendXmpPacket(const std::string& path, const std::string& packet)
{
    // A "uuid" box of the XMP kind: its size, "uuid", the kind's 16 bytes.
    static const uint8_t kKind[16] = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                      0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};
    // The size counts the whole box, its own four bytes included, and is stored with the highest
    // byte first. A packet of 100 bytes gives 124, stored as 00 00 00 7C.
    const uint32_t size = static_cast<uint32_t>(8 + sizeof kKind + packet.size());
    std::string box;
    for (int shift = 24; shift >= 0; shift -= 8)
        box.push_back(static_cast<char>(size >> shift));
    box += "uuid";
    box.append(reinterpret_cast<const char*>(kKind), sizeof kKind);
    box += packet;
    // Appending leaves the existing bytes where they are, so the offsets in the movie's index stay
    // right. The flush brings out write errors that buffering would hide from the answer.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(box.data(), static_cast<std::streamsize>(box.size()));
    return static_cast<bool>(out.flush());
}

std::string XmpPacket(const std::string& track, const std::string& markers)
{
    // Both arguments are pasted in unescaped, so they must be well-formed XML and may use the dm
    // and rdf prefixes declared here. The track's properties stand before its markers in the same
    // list item, and empty markers leave an empty sequence.
    return "<?xpacket begin=\"\"?>\n<x:meta xmlns:x=\"urn:example:meta\">"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dm=\"urn:example:dynamic-media/\">"
           "<dm:Tracks><rdf:Bag><rdf:li rdf:parseType=\"Resource\">" +
           track + "<dm:markers><rdf:Seq>" + markers +
           "</rdf:Seq></dm:markers></rdf:li></rdf:Bag></dm:Tracks>"
           "</rdf:Description></rdf:RDF></x:meta>\n<?xpacket end=\"w\"?>";
}

} // namespace sedrintest
