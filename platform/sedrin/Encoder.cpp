/*
 * Re-encodes the picture, and the sound where possible, of one local media file into a new file
 * through FFmpeg's libraries. An Encoding object serves one run: it opens the source, sets up the
 * output, then passes packets to the decoders, whose frames go through scaling or resampling to
 * the encoders and on to the muxer. Pictures are laid on a constant frame grid counted by
 * m_nextIndex, while sound gathers in a queue that is cut into encoder frames. Sound that cannot
 * be decoded or encoded is usually given up with a notice, whereas a failure of the picture ends
 * the run.
 */
#include "sedrin/Encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace sedrin {

namespace {

// The FFmpeg functions that take a pointer's address set that pointer to null; here this is the
// by-value parameter, which is harmless because unique_ptr keeps track of its own copy.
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
struct ResampleFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoFreer {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        // The I/O context is set once the file has been opened, so an output given up earlier has
        // none. It is closed first because freeing the format context does not close it.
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

// Also builds the success result of the setup steps, with kEncodeOK and an empty message.
EncodeOutcome Failure(int error, std::string message)
{
    EncodeOutcome outcome;
    outcome.error = error;
    outcome.message = std::move(message);
    return outcome;
}

// The largest XMP packet carried over.
constexpr size_t kMaxXmpPacket = 4u << 20;

// The most significant byte goes first: 300 in two bytes is 01 2C. A value too big for the width
// silently loses its high bytes, so callers choose a width that fits.
void PutBigEndian(std::string& out, uint64_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The script tag "onXMPData" whose "liveXML" is `xmp`, with the tag size
// that follows every FLV tag.
std::string XmpDataTag(const std::string& xmp)
{
    std::string body;
    body.push_back(2);  // a string: the handler's name
    // The length must match the name that follows, 9 characters for "onXMPData"; the same holds
    // for the 7 of "liveXML" below.
    PutBigEndian(body, 9, 2);
    body += "onXMPData";
    body.push_back(8);  // an array of one named value
    PutBigEndian(body, 1, 4);
    // The name inside the array has a two-byte length but no type byte before it, unlike the
    // handler's name above.
    PutBigEndian(body, 7, 2);
    body += "liveXML";
    // The short form has a two-byte length and so ends at 65535 bytes; a packet of 65536 needs the
    // long form with its four-byte length.
    if (xmp.size() <= 0xFFFF) {
        body.push_back(2);
        PutBigEndian(body, xmp.size(), 2);
    } else {
        body.push_back(12);  // a long string
        PutBigEndian(body, xmp.size(), 4);
    }
    body += xmp;
    // An empty name (length 00 00) and the end mark 09 close the array. The explicit count of 3 is
    // needed because the literal begins with zero bytes.
    body += std::string("\0\0\x09", 3);
    std::string tag;
    tag.push_back(18);
    // This size counts the body without the 11-byte tag header. Three bytes reach just under 16
    // MiB, and kMaxXmpPacket keeps the body far below that.
    PutBigEndian(tag, body.size(), 3);
    tag.append(7, '\0');  // time 0, stream 0
    tag += body;
    // The trailing size does include the header (1 type byte, 3 size bytes, 7 zeros): a body of
    // 100 bytes gives 111.
    PutBigEndian(tag, 11 + body.size(), 4);
    return tag;
}

// Puts the XMP data tag into the FLV file at `path` after its first tag
// when that is a script tag (the metadata the muxer wrote), else before
// every tag; the file is written anew beside it and then takes its place.
bool AddXmpDataTag(const std::string& path, const std::string& xmp)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The header (9 bytes) and the size of no tag before the first.
    constexpr size_t kFirstTag = 13;
    // A file that could not be opened or read leaves bytes empty and ends here too.
    if (bytes.size() < kFirstTag || bytes.compare(0, 3, "FLV") != 0)
        return false;
    size_t at = kFirstTag;
    if (bytes.size() >= kFirstTag + 11 && static_cast<uint8_t>(bytes[kFirstTag]) == 18) {
        const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<uint8_t>(bytes[i])); };
        // The tag's body length, big-endian after the type byte. A length of 300 puts the
        // insertion point at 13 + 11 + 300 + 4 = 328, just behind the tag's trailing size.
        const size_t length = byte(kFirstTag + 1) << 16 | byte(kFirstTag + 2) << 8 | byte(kFirstTag + 3);
        // A length that runs past the end of the file is not followed; the new tag then goes
        // before the first one.
        if (kFirstTag + 11 + length + 4 <= bytes.size())
            at = kFirstTag + 11 + length + 4;
    }
    bytes.insert(at, XmpDataTag(xmp));
    // Being in the same directory, the new file can take the old one's place by a rename, without
    // another copy.
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing pushes the buffered bytes out, so that a full disk shows here, before the
        // finished file is replaced. The block then closes the stream ahead of the rename.
        if (!out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(part, path, error);
    if (error)
        std::filesystem::remove(part, error);
    return !error;
}

// Good for one Run: counters, the notice and the sound's placement are not set back. The request
// and the progress are held by reference and must outlive the object.
class Encoding {
public:
    Encoding(const EncodeRequest& request, const EncodeProgress& progress) : m_request(request), m_progress(progress) {}
    // The layout is a plain C structure that may own memory; the other resources free themselves
    // through their deleters.
    ~Encoding() { av_channel_layout_uninit(&m_resampleLayout); }
    Encoding(const Encoding&) = delete;
    Encoding& operator=(const Encoding&) = delete;
    EncodeOutcome Run();

private:
    EncodeOutcome OpenSource();
    EncodeOutcome OpenOutput();
    // The source's first sound stream and its decoder; none when it has no
    // sound or the sound cannot be decoded (a notice says so).
    void OpenSourceAudio();
    // The output's sound stream and encoder, chosen by the container; the
    // sound is dropped with a notice when this machine has no encoder.
    void OpenOutputAudio(const AVOutputFormat* format);
    void DropAudio(const std::string& why);
    // Whether the source's sound stream gives decoded sound near its start,
    // read through an input of its own.
    bool SoundDecodes() const;
    // Encodes `frame` (null: drains the encoder) and writes its packets.
    bool Write(AVCodecContext* encoder, AVStream* stream, AVFrame* frame);
    bool Write(AVFrame* frame) { return Write(m_encoder.get(), m_stream, frame); }
    // Decodes a sound packet (null: drains the decoder) and passes its
    // samples on; damaged sound is skipped and counted.
    bool DecodeAudio(const AVPacket* packet);
    // Resamples a decoded sound frame into the queue (null: flushes the
    // resampler) and encodes every whole encoder frame queued; at the end
    // (`last`) the rest too, padded with silence if the encoder needs it.
    bool TakeAudio(const AVFrame* decoded, bool last);
    // Takes a decoded frame: scaled and written once for each output frame
    // time it covers.
    bool Take(const AVFrame* decoded);

    const EncodeRequest& m_request;
    const EncodeProgress& m_progress;
    // Output frames per second, set and checked at the start of Run before anything divides or
    // multiplies by it.
    double m_rate = 0;
    std::unique_ptr<AVFormatContext, InputCloser> m_input;
    int m_videoIndex = -1;
    std::unique_ptr<AVCodecContext, CodecFreer> m_decoder;
    std::unique_ptr<AVFormatContext, OutputCloser> m_output;
    // Owned by m_output, as is m_audioStream: neither is freed here, and neither may be used once
    // m_output is reset.
    AVStream* m_stream = nullptr;
    std::unique_ptr<AVCodecContext, CodecFreer> m_encoder;
    std::unique_ptr<SwsContext, ScaleFreer> m_scale;
    std::unique_ptr<AVFrame, FrameFreer> m_picture;
    std::unique_ptr<AVPacket, PacketFreer> m_packet;
    // The index of the next output frame. It is also that frame's time stamp, since the encoder's
    // time base is one frame, and the count of frames written so far.
    int64_t m_nextIndex = 0;
    // Length of the source in seconds; 0 when unknown, which keeps the reported progress at 0.
    double m_duration = 0;

    // At -1 there is no sound to handle; the packet loop and the final draining in Run go by this.
    int m_audioIndex = -1;
    std::unique_ptr<AVCodecContext, CodecFreer> m_audioDecoder;
    AVStream* m_audioStream = nullptr;
    std::unique_ptr<AVCodecContext, CodecFreer> m_audioEncoder;
    std::unique_ptr<SwrContext, ResampleFreer> m_resample;
    // What the resampler was set up for: a frame of another kind sets it up anew.
    int m_resampleRate = 0;
    int m_resampleFormat = -1;
    AVChannelLayout m_resampleLayout{};
    std::unique_ptr<AVAudioFifo, FifoFreer> m_fifo;
    std::unique_ptr<AVFrame, FrameFreer> m_sound;
    std::unique_ptr<AVFrame, FrameFreer> m_decodedSound;
    // Samples per channel handed to the sound encoder at a time.
    int m_soundFrameSize = 0;
    // Added to the time stamps of sound packets, counted in samples of the encoder's rate.
    int64_t m_audioShift = 0;
    // Samples per channel sent to the encoder, silence included; it doubles as the next sound
    // frame's time stamp.
    int64_t m_samplesWritten = 0;
    // Counts refused packets and skipped frames. It never stops the run, and a value above 0 only
    // brings a notice at the end.
    int m_damagedSound = 0;
    // Where the sound starts against the picture, in output samples, taken
    // from the first decoded sound frame: silence goes before sound that
    // starts later, and sound from before the picture is cut.
    bool m_soundPlaced = false;
    int64_t m_soundLead = 0;
    std::string m_notice;
    // Tells a stop asked for by the progress from a fault, as Take returns false for both.
    bool m_cancelled = false;
    std::string m_fault;
    // The source's XMP packet (its markers and cue points); empty without.
    std::string m_xmp;
};

EncodeOutcome Encoding::OpenSource()
{
    AVFormatContext* input = nullptr;
    AVDictionary* options = nullptr;
    // Local files only: a source never makes the demuxers open a network
    // address or another file it names.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // Asks the demuxer to put the XMP packet into the metadata read below. A demuxer that does not
    // know the option leaves it in the dictionary, which is not an error.
    av_dict_set(&options, "export_xmp", "1", 0);
    const int opened = avformat_open_input(&input, m_request.source.c_str(), nullptr, &options);
    // The call leaves the options it did not use in the dictionary, so it has to be freed on
    // success and on failure.
    av_dict_free(&options);
    if (opened < 0)
        return Failure(kEncodeFailed, m_request.source + " cannot be read: " + AvError(opened));
    // Ownership passes here, after success; a failed open has already freed its context.
    m_input.reset(input);
    if (const AVDictionaryEntry* xmp = av_dict_get(input->metadata, "xmp", nullptr, 0); xmp && xmp->value) {
        // Looking one byte past the limit is enough to tell an oversized packet from one that just
        // fits. An oversized one is left out whole, since cut XML would be of no use.
        const size_t length = strnlen(xmp->value, kMaxXmpPacket + 1);
        if (length <= kMaxXmpPacket)
            m_xmp.assign(xmp->value, length);
    }
    if (const int found = avformat_find_stream_info(input, nullptr); found < 0)
        return Failure(kEncodeFailed, m_request.source + " cannot be read: " + AvError(found));
    const AVCodec* decoderCodec = nullptr;
    // Asking for the decoder as well makes the choice favour a stream that can be decoded, not
    // merely one that exists.
    m_videoIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &decoderCodec, 0);
    if (m_videoIndex < 0 || !decoderCodec)
        return Failure(kEncodeNoVideo, m_request.source + " holds no video that can be decoded");
    m_decoder.reset(avcodec_alloc_context3(decoderCodec));
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), input->streams[m_videoIndex]->codecpar) < 0 ||
        avcodec_open2(m_decoder.get(), decoderCodec, nullptr) < 0)
        return Failure(kEncodeNoVideo, m_request.source + ": its video decoder cannot be opened");
    // The duration is in microseconds, so 90,000,000 is 90 seconds. An unknown one is negative and
    // leaves m_duration at 0.
    if (input->duration > 0)
        m_duration = static_cast<double>(input->duration) / AV_TIME_BASE;
    // Returns nothing because missing or unusable sound does not fail the source; it is recorded
    // by DropAudio.
    OpenSourceAudio();
    return Failure(kEncodeOK, {});
}

// Turns the sound off for the rest of the run and keeps the reason for the caller. m_audioStream
// is left as it is, which lets OpenOutput notice that a stream was already added to the container
// and can no longer be filled.
void Encoding::DropAudio(const std::string& why)
{
    m_audioIndex = -1;
    m_audioDecoder.reset();
    m_audioEncoder.reset();
    m_notice = why;
}

// Takes the first sound stream, whatever its codec; when that one cannot be decoded, no other is
// tried. m_audioIndex has to be set before SoundDecodes, which reads it.
void Encoding::OpenSourceAudio()
{
    for (unsigned i = 0; i < m_input->nb_streams; ++i)
        if (m_input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            m_audioIndex = static_cast<int>(i);
            break;
        }
    if (m_audioIndex < 0)
        return;
    const AVCodecParameters* parameters = m_input->streams[m_audioIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return DropAudio("the source's sound (" + std::string(avcodec_get_name(parameters->codec_id)) +
                         ") cannot be decoded and is left out");
    m_audioDecoder.reset(avcodec_alloc_context3(codec));
    if (!m_audioDecoder || avcodec_parameters_to_context(m_audioDecoder.get(), parameters) < 0 ||
        avcodec_open2(m_audioDecoder.get(), codec, nullptr) < 0)
        return DropAudio("the source's sound decoder cannot be opened; the sound is left out");
    m_decodedSound.reset(av_frame_alloc());
    if (!m_decodedSound)
        return DropAudio("out of memory for the sound; it is left out");
    // A sound stream is only declared in the output once its sound is seen
    // to decode: a stream with nothing in it makes the file one that the
    // embedded video import refuses.
    if (!SoundDecodes())
        return DropAudio("the source's sound could not be decoded; the file has no sound");
}

// Reading through m_input would use up packets that the main loop needs, so the file is opened a
// second time, with the same protocol limit.
bool Encoding::SoundDecodes() const
{
    AVFormatContext* opened = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int result = avformat_open_input(&opened, m_request.source.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0)
        return false;
    std::unique_ptr<AVFormatContext, InputCloser> input(opened);
    // The index was found in the first opening, so it is checked against the streams of this one
    // before use.
    if (avformat_find_stream_info(opened, nullptr) < 0 || m_audioIndex >= static_cast<int>(opened->nb_streams))
        return false;
    const AVCodecParameters* parameters = opened->streams[m_audioIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    // A missing codec gives a null decoder, which the joint check below catches along with failed
    // allocations.
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!decoder || !packet || !frame || avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return false;
    // The first sound frames that decode within a few hundred packets.
    int soundPackets = 0;
    // The search ends after 5000 packets of any kind or 200 of sound, whichever comes first, so a
    // long file without usable sound is not read to its end.
    for (int packets = 0; packets < 5000 && soundPackets < 200; ++packets) {
        if (av_read_frame(opened, packet.get()) < 0)
            break;
        // Kept in a variable because av_packet_unref resets the packet's stream index before the
        // loop below asks for it.
        const bool sound = packet->stream_index == m_audioIndex;
        if (sound) {
            ++soundPackets;
            avcodec_send_packet(decoder.get(), packet.get());
        }
        av_packet_unref(packet.get());
        while (sound && avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            // The lower bounds are those of TakeAudio: a frame it would skip as damage must not
            // count as proof of sound.
            const bool usable = frame->nb_samples > 0 && frame->sample_rate >= 4000 && frame->ch_layout.nb_channels >= 1;
            av_frame_unref(frame.get());
            if (usable)
                return true;
        }
    }
    return false;
}

// Chooses the codec, sample rate and channels and opens the encoder before adding a stream to the
// container, so that giving up on any of these still leaves a valid output with the picture alone.
void Encoding::OpenOutputAudio(const AVOutputFormat* format)
{
    if (m_audioIndex < 0)
        return;
    const bool flv = m_request.preset.container == "flv";
    // MP3 first in FLV (the players' usual sound), then what else FLV holds.
    // AAC last: the embedded video import takes MP3, ADPCM and Nellymoser
    // from an FLV, not AAC.
    static const char* const kFlv[] = {"libmp3lame", "adpcm_swf", "nellymoser", "aac"};
    static const char* const kMp4[] = {"aac"};
    const AVCodec* codec = nullptr;
    for (const char* name : flv ? std::vector<const char*>(std::begin(kFlv), std::end(kFlv))
                                : std::vector<const char*>(std::begin(kMp4), std::end(kMp4))) {
        const AVCodec* found = avcodec_find_encoder_by_name(name);
        // A result of 1 means that the container holds the codec; 0 for no and a negative value
        // for unknown both pass on to the next name.
        if (found && found->type == AVMEDIA_TYPE_AUDIO && avformat_query_codec(format, found->id, FF_COMPLIANCE_NORMAL) == 1) {
            codec = found;
            break;
        }
    }
    if (!codec)
        return DropAudio(std::string("this machine has no sound encoder for ") + (flv ? "FLV" : "MP4") +
                         "; the sound is left out");
    // FLV marks other sound than AAC with 44.1, 22.05 or 11.025 kHz; AAC
    // keeps the source's rate where the encoder takes it.
    std::vector<int> rates;
    // With AAC or MP4 the source's own rate leads the list, so 48000 stays 48000 where the encoder
    // takes it. MP3 in FLV starts from 44100 whatever the source has.
    if (!flv || codec->id == AV_CODEC_ID_AAC)
        rates.push_back(m_audioDecoder->sample_rate);
    for (int rate : {44100, 22050, 11025, 48000, 32000, 24000, 16000})
        if (!flv || codec->id == AV_CODEC_ID_AAC || rate == 44100 || rate == 22050 || rate == 11025)
            rates.push_back(rate);
    int sampleRate = 0;
    for (int rate : rates) {
        if (rate <= 0)
            continue;
        // An encoder without a list takes any rate; otherwise the list is walked up to its closing
        // 0.
        bool taken = !codec->supported_samplerates;
        for (const int* r = codec->supported_samplerates; r && *r; ++r)
            taken = taken || *r == rate;
        if (taken) {
            sampleRate = rate;
            break;
        }
    }
    // Mono stays mono and more than two channels become stereo; a count of 0 is raised to 1 so
    // that a layout can be made.
    const int channels = std::clamp(m_audioDecoder->ch_layout.nb_channels, 1, 2);
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    // The list ends with an entry of no channels. When none matches, the encoder's first layout is
    // used and the resampler converts to it.
    if (codec->ch_layouts) {
        bool taken = false;
        for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l)
            taken = taken || av_channel_layout_compare(l, &layout) == 0;
        if (!taken) {
            av_channel_layout_uninit(&layout);
            av_channel_layout_copy(&layout, &codec->ch_layouts[0]);
        }
    }
    if (sampleRate == 0)
        return DropAudio(std::string(codec->name) + " takes no sample rate the container holds; the sound is left out");
    m_audioEncoder.reset(avcodec_alloc_context3(codec));
    if (!m_audioEncoder)
        return DropAudio("out of memory for the sound; it is left out");
    AVCodecContext* encoder = m_audioEncoder.get();
    encoder->sample_rate = sampleRate;
    // One tick is one sample, so the sample count serves directly as time stamp.
    encoder->time_base = AVRational{1, sampleRate};
    av_channel_layout_copy(&encoder->ch_layout, &layout);
    av_channel_layout_uninit(&layout);
    // The encoder's first listed format is taken whatever the source delivers, because the
    // resampler converts to it.
    encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // A preset without a sound bit rate gets 96 kbit/s, that is 96000. For the other codecs the
    // encoder's default stands.
    if (codec->id == AV_CODEC_ID_MP3 || codec->id == AV_CODEC_ID_AAC)
        encoder->bit_rate =
            static_cast<int64_t>(m_request.preset.audioBitRateKbps > 0 ? m_request.preset.audioBitRateKbps : 96) * 1000;
    // Such a container keeps the codec's setup data in its header, not in the packets; the flag
    // has effect only when set before the encoder is opened.
    if (format->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int opened = avcodec_open2(encoder, codec, nullptr); opened < 0)
        return DropAudio(std::string(codec->name) + " cannot be opened (" + AvError(opened) + "); the sound is left out");
    m_audioStream = avformat_new_stream(m_output.get(), nullptr);
    if (!m_audioStream || avcodec_parameters_from_context(m_audioStream->codecpar, encoder) < 0) {
        m_audioStream = nullptr;
        return DropAudio("the sound stream cannot be set up; the sound is left out");
    }
    m_audioStream->time_base = encoder->time_base;
    // A frame size of 0 means that the encoder takes any number of samples, so 1024 is used as the
    // unit.
    m_soundFrameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    // The encoder's packets begin before 0 by its delay. FLV keeps no
    // edit list, so that would push the whole file's times, video too, off
    // the frame grid: the delay's samples play from 0 instead (the sound
    // then lags the picture by under 30 ms).
    if (flv)
        m_audioShift = encoder->initial_padding;
    // Room for four frames is a starting size; writing to the queue enlarges it when needed.
    m_fifo.reset(av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, m_soundFrameSize * 4));
    m_sound.reset(av_frame_alloc());
    if (!m_fifo || !m_sound)
        return DropAudio("out of memory for the sound; it is left out");
    // Format, sample count and layout decide how much memory av_frame_get_buffer reserves, so they
    // are set first.
    m_sound->format = encoder->sample_fmt;
    m_sound->sample_rate = encoder->sample_rate;
    m_sound->nb_samples = m_soundFrameSize;
    av_channel_layout_copy(&m_sound->ch_layout, &encoder->ch_layout);
    if (av_frame_get_buffer(m_sound.get(), 0) < 0)
        return DropAudio("out of memory for the sound; it is left out");
}

// The order matters: both encoders are opened and both streams added before the file is created
// and its header written. A codec that cannot be opened therefore leaves no file behind, and the
// header describes every stream.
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
    // A preset of no size keeps the source's, made even for 4:2:0 pictures.
    const auto even = [](int side) { return std::clamp(side - side % 2, 16, 4096); };
    // Both sides must be given: a preset with a width but no height takes the source's size for
    // both.
    const bool sourceSize = preset.width <= 0 || preset.height <= 0;
    // A source 853 wide gives 852, one of 10 is raised to 16 and one of 5000 lowered to 4096. A
    // preset's own size is passed on as it is.
    const int width = sourceSize ? even(m_decoder->width) : preset.width;
    const int height = sourceSize ? even(m_decoder->height) : preset.height;
    encoder->width = width;
    encoder->height = height;
    // The inverse of the rate makes one tick one frame: 29.97 becomes 29970/1000 and its time base
    // 1000/29970.
    encoder->time_base = av_inv_q(rate);
    encoder->framerate = rate;
    encoder->bit_rate = static_cast<int64_t>(preset.bitRateKbps) * 1000;
    // A key frame at least about every two seconds: 50 frames at 25 per second.
    encoder->gop_size = std::max(1, static_cast<int>(std::lround(m_rate * 2)));
    // Without B-frames, packets leave the encoder in the order in which they are shown.
    encoder->max_b_frames = 0;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->sample_aspect_ratio = AVRational{1, 1};
    if (format->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    // These options belong to libx264 and are not set for other encoders.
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
    // A wish rather than a setting: writing the header may replace it with the container's own
    // unit, which is why Write rescales each packet.
    m_stream->time_base = encoder->time_base;
    m_stream->avg_frame_rate = rate;
    OpenOutputAudio(format);
    // The sound was dropped after its stream had joined the container, and a stream cannot be
    // taken out again. Going on would declare sound that never comes.
    if (m_audioIndex < 0 && m_audioStream)
        return Failure(kEncodeFailed, "the output's sound stream cannot be set up");
    if (const int io = avio_open(&output->pb, m_request.destination.c_str(), AVIO_FLAG_WRITE); io < 0)
        return Failure(kEncodeFailed, m_request.destination + " cannot be written: " + AvError(io));
    if (const int header = avformat_write_header(output, nullptr); header < 0)
        return Failure(kEncodeFailed, m_request.destination + " cannot be written: " + AvError(header));
    // One picture and one packet serve the whole run and are reused for every frame.
    m_picture.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_picture || !m_packet)
        return Failure(kEncodeFailed, "out of memory");
    m_picture->format = AV_PIX_FMT_YUV420P;
    m_picture->width = width;
    m_picture->height = height;
    if (av_frame_get_buffer(m_picture.get(), 0) < 0)
        return Failure(kEncodeFailed, "out of memory");
    return Failure(kEncodeOK, {});
}

// One frame may yield no packet or several, so packets are fetched until the encoder asks for more
// input (EAGAIN) or, while draining, reports its end. As this empties the encoder every time, the
// next frame can be sent without a retry.
bool Encoding::Write(AVCodecContext* encoder, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame(encoder, frame) < 0) {
        m_fault = encoder == m_encoder.get() ? "the encoder refused a frame" : "the sound encoder refused its samples";
        return false;
    }
    for (;;) {
        const int received = avcodec_receive_packet(encoder, m_packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0) {
            m_fault = "the encoder failed: " + AvError(received);
            return false;
        }
        // The shift is counted in samples, so it is added before the stamps are converted to the
        // stream's unit.
        if (encoder == m_audioEncoder.get() && m_audioShift > 0) {
            if (m_packet->pts != AV_NOPTS_VALUE)
                m_packet->pts += m_audioShift;
            if (m_packet->dts != AV_NOPTS_VALUE)
                m_packet->dts += m_audioShift;
        }
        // Frame 10 at 25 per second becomes 400 in a stream that counts milliseconds.
        av_packet_rescale_ts(m_packet.get(), encoder->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        // Holds packets back as needed to order picture and sound by time. It takes over the
        // packet's data and leaves m_packet blank, so no unref is needed before the next use.
        const int written = av_interleaved_write_frame(m_output.get(), m_packet.get());
        if (written < 0) {
            m_fault = m_request.destination + " cannot be written: " + AvError(written);
            return false;
        }
    }
}

// How many repeated output frames of one decoded frame pass between two
// questions to the progress.
constexpr int64_t kRepeatsPerProgress = 256;

// The part of the source done at a frame's time, 0 to 1: a damaged source's
// stamps may lie before its start, past its length or be no number.
double PartDone(double seconds, double duration)
{
    // An unknown length gives 0. NaN is tested first because std::clamp would hand it through
    // unchanged.
    const double part = duration > 0 ? seconds / duration : 0;
    return std::isnan(part) ? 0 : std::clamp(part, 0.0, 1.0);
}

// Turns source frames at arbitrary times into a constant rate by repeating or dropping them.
// Returns false on a stop or a fault, with m_cancelled or m_fault telling which; a dropped frame
// is a success.
bool Encoding::Take(const AVFrame* decoded)
{
    const AVStream* source = m_input->streams[m_videoIndex];
    int64_t stamp = decoded->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE)
        stamp = decoded->pts;
    double seconds = stamp == AV_NOPTS_VALUE ? static_cast<double>(m_nextIndex) / m_rate : stamp * av_q2d(source->time_base);
    // Times count from the start of the picture stream, so a source whose stamps begin at 5
    // seconds still starts at output frame 0.
    if (source->start_time != AV_NOPTS_VALUE)
        seconds -= source->start_time * av_q2d(source->time_base);
    // The output frames up to this frame's time show it; a frame that falls
    // before the next output time is dropped (the first is always kept).
    const int64_t last = std::max<int64_t>(m_nextIndex == 0 ? 0 : -1, std::llround(seconds * m_rate));
    // Asked before the drop test, so that a stop is noticed even while frames are being dropped.
    // An empty progress is skipped.
    if (m_progress && !m_progress(PartDone(seconds, m_duration))) {
        m_cancelled = true;
        return false;
    }
    // At 25 frames per second with m_nextIndex at 10, a frame at 0.2 s gives last = 5 and is
    // dropped; one at 0.48 s gives 12 and is written as frames 10, 11 and 12.
    if (last < m_nextIndex)
        return true;
    if (decoded->width <= 0 || decoded->height <= 0 || decoded->format < 0) {
        m_fault = "a decoded frame has no picture";
        return false;
    }
    // The call either reuses the context it is given or frees it and makes another, so release()
    // must give up ownership first. A source that changes its size or format midway gets a fitting
    // scaler this way.
    m_scale.reset(sws_getCachedContext(m_scale.release(), decoded->width, decoded->height,
                                       static_cast<AVPixelFormat>(decoded->format), m_picture->width,
                                       m_picture->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    // The encoder may still hold a reference to the last picture's memory; this makes a fresh copy
    // in that case, so that scaling does not overwrite a frame still waiting to be encoded.
    if (!m_scale || av_frame_make_writable(m_picture.get()) < 0) {
        m_fault = "the frames cannot be scaled";
        return false;
    }
    sws_scale(m_scale.get(), decoded->data, decoded->linesize, 0, decoded->height, m_picture->data,
              m_picture->linesize);
    // A time stamp far ahead (a damaged source) repeats the frame for every
    // output frame up to it: the progress is asked again every
    // kRepeatsPerProgress frames, so that a stop ends such a run too.
    for (int64_t repeated = 0; m_nextIndex <= last; ++m_nextIndex, ++repeated) {
        // The first round is left out because the question was already asked above for this frame.
        if (repeated > 0 && repeated % kRepeatsPerProgress == 0 && m_progress &&
            !m_progress(PartDone(seconds, m_duration))) {
            m_cancelled = true;
            return false;
        }
        // The scaled picture is shared by all repeats; only its time stamp changes.
        m_picture->pts = m_nextIndex;
        if (!Write(m_picture.get()))
            return false;
    }
    return true;
}

// Returns false only when TakeAudio does, that is, when memory, the encoder or the output fails.
// Decoder errors are counted and the run goes on.
bool Encoding::DecodeAudio(const AVPacket* packet)
{
    const int sent = avcodec_send_packet(m_audioDecoder.get(), packet);
    // A refused packet is no reason to stop: frames the decoder already holds are still fetched
    // below.
    if (sent < 0 && sent != AVERROR_EOF && sent != AVERROR(EAGAIN))
        ++m_damagedSound;
    for (;;) {
        const int received = avcodec_receive_frame(m_audioDecoder.get(), m_decodedSound.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0) {
            ++m_damagedSound;
            return true;
        }
        const bool taken = TakeAudio(m_decodedSound.get(), false);
        // Released before the result is looked at, so that the frame is freed on both ways out.
        av_frame_unref(m_decodedSound.get());
        if (!taken)
            return false;
    }
}

// Works in steps whose order matters: fit the resampler to the frame, place the start of the
// sound, convert into the queue, cut what lies before the picture, then encode whole frames. A
// null frame skips the first two.
bool Encoding::TakeAudio(const AVFrame* decoded, bool last)
{
    AVCodecContext* encoder = m_audioEncoder.get();
    if (decoded) {
        // A frame out of the usual bounds is damage: skipped, never sized
        // into a huge buffer.
        const AVChannelLayout& in = decoded->ch_layout;
        if (decoded->nb_samples <= 0 || decoded->nb_samples > (1 << 16) || decoded->sample_rate < 4000 ||
            decoded->sample_rate > 384000 || in.nb_channels < 1 || in.nb_channels > 64 ||
            av_get_bytes_per_sample(static_cast<AVSampleFormat>(decoded->format)) <= 0 || !decoded->extended_data) {
            ++m_damagedSound;
            return true;
        }
        if (!m_resample || m_resampleRate != decoded->sample_rate || m_resampleFormat != decoded->format ||
            av_channel_layout_compare(&m_resampleLayout, &in) != 0) {
            AVChannelLayout from{};
            // A frame may state a channel count without saying which speakers they are; the usual
            // layout for that count is assumed, so that the resampler can mix.
            if (in.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&from, in.nb_channels);
            else
                av_channel_layout_copy(&from, &in);
            SwrContext* resample = nullptr;
            const bool made = swr_alloc_set_opts2(&resample, &encoder->ch_layout, encoder->sample_fmt,
                                                  encoder->sample_rate, &from,
                                                  static_cast<AVSampleFormat>(decoded->format), decoded->sample_rate,
                                                  0, nullptr) >= 0 &&
                              swr_init(resample) >= 0;
            av_channel_layout_uninit(&from);
            m_resample.reset(resample);
            av_channel_layout_uninit(&m_resampleLayout);
            // Marks the setup as void until it succeeds. No accepted frame has a rate of 0, so
            // after a failure the next frame tries again.
            m_resampleRate = 0;
            if (!made) {
                m_resample.reset();
                ++m_damagedSound;
                return true;
            }
            m_resampleRate = decoded->sample_rate;
            m_resampleFormat = decoded->format;
            // The frame's own layout is stored, not the one assumed above, because the next
            // frame's is compared with it; otherwise unspecified layouts would cause a new setup
            // every time.
            av_channel_layout_copy(&m_resampleLayout, &in);
        }
    }
    // Done once, on the first accepted frame: later sound simply follows on by sample count.
    if (decoded && !m_soundPlaced) {
        m_soundPlaced = true;
        const AVStream* sound = m_input->streams[m_audioIndex];
        const AVStream* picture = m_input->streams[m_videoIndex];
        int64_t stamp = decoded->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE)
            stamp = decoded->pts;
        if (stamp != AV_NOPTS_VALUE) {
            // Both times are in seconds, as the two streams count in units of their own, and sound
            // is measured from the start of the picture.
            double seconds = static_cast<double>(stamp) * av_q2d(sound->time_base);
            if (picture->start_time != AV_NOPTS_VALUE)
                seconds -= static_cast<double>(picture->start_time) * av_q2d(picture->time_base);
            // Ten seconds either way at most: a stamp further off is damage.
            seconds = std::clamp(seconds, -10.0, 10.0);
            // At 44100 Hz, sound that starts 0.5 s late gives 22050 samples of silence; sound that
            // starts 0.1 s early gives -4410, the samples to cut.
            m_soundLead = std::llround(seconds * encoder->sample_rate);
        }
        if (m_soundLead > 0) {
            std::unique_ptr<AVFrame, FrameFreer> silence(av_frame_alloc());
            if (!silence) {
                m_fault = "out of memory";
                return false;
            }
            silence->format = encoder->sample_fmt;
            silence->nb_samples = static_cast<int>(m_soundLead);
            av_channel_layout_copy(&silence->ch_layout, &encoder->ch_layout);
            // Goes into the queue before the first converted samples, which puts the silence ahead
            // of them.
            if (av_frame_get_buffer(silence.get(), 0) < 0 ||
                av_samples_set_silence(silence->extended_data, 0, silence->nb_samples, encoder->ch_layout.nb_channels,
                                       encoder->sample_fmt) < 0 ||
                av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(silence->extended_data),
                                    silence->nb_samples) < silence->nb_samples) {
                m_fault = "out of memory";
                return false;
            }
            // The lead is used up, so the cutting step below has nothing to do.
            m_soundLead = 0;
        }
    }
    // Without a resampler no sound was ever accepted, and there is nothing to flush.
    if (m_resample) {
        // An upper bound that includes samples held back inside the resampler. With no new input
        // it is the size of what remains to be flushed.
        const int room = swr_get_out_samples(m_resample.get(), decoded ? decoded->nb_samples : 0);
        if (room > 0) {
            std::unique_ptr<AVFrame, FrameFreer> converted(av_frame_alloc());
            if (!converted) {
                m_fault = "out of memory";
                return false;
            }
            converted->format = encoder->sample_fmt;
            converted->nb_samples = room;
            av_channel_layout_copy(&converted->ch_layout, &encoder->ch_layout);
            if (av_frame_get_buffer(converted.get(), 0) < 0) {
                m_fault = "out of memory";
                return false;
            }
            // Fewer samples than room may come out, so made, not room, decides how many are
            // queued. A null input flushes the resampler.
            const int made = swr_convert(m_resample.get(), converted->extended_data, room,
                                         decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr,
                                         decoded ? decoded->nb_samples : 0);
            if (made < 0)
                ++m_damagedSound;
            else if (made > 0 &&
                     av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(converted->extended_data), made) < made) {
                m_fault = "out of memory";
                return false;
            }
        }
    }
    if (m_soundLead < 0) {
        // The cut can span several frames: with -4410 and 1152 samples queued, all 1152 go and
        // -3258 remain for the next call.
        const int cut = static_cast<int>(std::min<int64_t>(-m_soundLead, av_audio_fifo_size(m_fifo.get())));
        av_audio_fifo_drain(m_fifo.get(), cut);
        m_soundLead += cut;
    }
    for (;;) {
        const int queued = av_audio_fifo_size(m_fifo.get());
        // Less than a whole frame stays queued for the next call, unless this is the end.
        if (queued == 0 || (queued < m_soundFrameSize && !last))
            return true;
        // The encoder may still refer to the previous frame's samples, which must not be
        // overwritten.
        if (av_frame_make_writable(m_sound.get()) < 0) {
            m_fault = "out of memory";
            return false;
        }
        const int take = std::min(queued, m_soundFrameSize);
        m_sound->nb_samples = m_soundFrameSize;
        av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(m_sound->extended_data), take);
        if (take < m_soundFrameSize) {
            // The last, short frame: as it is where the encoder takes that,
            // else padded with silence.
            if (encoder->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
                m_sound->nb_samples = take;
            else
                av_samples_set_silence(m_sound->extended_data, take, m_soundFrameSize - take,
                                       encoder->ch_layout.nb_channels, encoder->sample_fmt);
        }
        m_sound->pts = m_samplesWritten;
        // Counts what is really sent: a short last frame adds its own length, a padded one the
        // full frame size.
        m_samplesWritten += m_sound->nb_samples;
        const bool written = Write(encoder, m_audioStream, m_sound.get());
        // Set back because av_frame_make_writable sizes and copies by this count; a short value
        // would give the next frame too small a buffer.
        m_sound->nb_samples = m_soundFrameSize;
        if (!written)
            return false;
    }
}

// Once the output is set up, later failures fall through to one place near the end, where the file
// is closed and removed; ok carries the state there.
EncodeOutcome Encoding::Run()
{
    m_rate = m_request.frameRate > 0 ? m_request.frameRate : m_request.preset.frameRate;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(m_rate >= 1 && m_rate <= 120))
        return Failure(kEncodeBadFrameRate, "the frame rate must lie from 1 to 120 frames per second");
    std::error_code error;
    // Refusing an existing file, or one whose state cannot be told, also protects it from the
    // removals below, which delete the destination after a failure.
    if (std::filesystem::exists(m_request.destination, error) || error)
        return Failure(kEncodeFailed, m_request.destination + " exists already");
    if (EncodeOutcome opened = OpenSource(); opened.error != kEncodeOK)
        return opened;
    if (EncodeOutcome opened = OpenOutput(); opened.error != kEncodeOK) {
        // The file is closed before it is removed. Removing one that was never created does no
        // harm, as the error is only stored.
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
        // A read error ends the loop just as the end of the file does, and what was read until
        // then is finished normally.
        const int read = av_read_frame(m_input.get(), packet.get());
        if (read < 0)
            break;
        if (packet->stream_index == m_videoIndex) {
            avcodec_send_packet(m_decoder.get(), packet.get());
            // Fetching all frames after every packet leaves the decoder room for the next one.
            ok = drainDecoder();
        } else if (packet->stream_index == m_audioIndex && m_audioIndex >= 0) {
            ok = DecodeAudio(packet.get());
        }
        av_packet_unref(packet.get());
    }
    if (ok) {
        // The null packet makes the decoder hand out the frames it still holds back for
        // reordering.
        avcodec_send_packet(m_decoder.get(), nullptr);
        ok = drainDecoder();
    }
    if (ok && m_nextIndex == 0) {
        // The words "no video" in this message are looked for below to choose kEncodeNoVideo, so a
        // change of wording has to be made in both places.
        m_fault = m_request.source + " holds no video frame that can be decoded";
        ok = false;
    }
    if (ok)
        ok = Write(nullptr);
    if (ok && m_audioIndex >= 0) {
        // Each stage is emptied into the next: the decoder first, then the resampler and the
        // queue, then the encoder. Another order would lose the end of the sound, and && stops at
        // the first failure.
        ok = DecodeAudio(nullptr) && TakeAudio(nullptr, true) && Write(m_audioEncoder.get(), m_audioStream, nullptr);
        if (ok && m_samplesWritten == 0)
            m_notice = "the source's sound could not be decoded; the file has no sound";
        else if (ok && m_damagedSound > 0)
            m_notice = "damaged parts of the source's sound were left out";
    }
    if (ok) {
        // Comes after both encoders are drained, since no packet may follow the trailer.
        if (const int trailer = av_write_trailer(m_output.get()); trailer < 0) {
            m_fault = m_request.destination + " cannot be written: " + AvError(trailer);
            ok = false;
        }
    }
    // Closes the file, which has to be complete on disk before the XMP tag is put in and closed
    // before it can be removed.
    m_output.reset();
    if (ok && !m_xmp.empty() && m_request.preset.container == "flv" && !AddXmpDataTag(m_request.destination, m_xmp)) {
        m_fault = m_request.destination + " cannot be written";
        ok = false;
    }
    if (!ok) {
        std::filesystem::remove(m_request.destination, error);
        // Checked before the fault, because a stop leaves m_fault empty.
        if (m_cancelled)
            return Failure(kEncodeCancelled, "the encoding was stopped");
        return Failure(m_nextIndex == 0 && m_fault.find("no video") != std::string::npos ? kEncodeNoVideo : kEncodeFailed,
                       m_fault);
    }
    EncodeOutcome outcome;
    outcome.error = kEncodeOK;
    outcome.framesWritten = static_cast<int>(m_nextIndex);
    if (m_audioIndex >= 0 && m_samplesWritten > 0) {
        outcome.audioCodec = m_audioEncoder->codec->name;
        // 441000 samples at 44100 Hz are 10 seconds; leading silence and padding count too, so
        // this can differ from the source's sound.
        outcome.audioSeconds = static_cast<double>(m_samplesWritten) / m_audioEncoder->sample_rate;
    }
    outcome.notice = m_notice;
    return outcome;
}

} // namespace

EncodeOutcome Encode(const EncodeRequest& request, const EncodeProgress& progress)
{
    // The temporary object lives until the end of this statement, so decoders, encoders and
    // buffers are freed before the outcome is returned.
    EncodeOutcome outcome = Encoding(request, progress).Run();
    return outcome;
}

} // namespace sedrin
