#include "ImportExport/FLVLoadDim.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "ImportExport/FlvMetadata.h"
#include "ImportExport/XmpCuePoints.h"
#include "Utility/VideoContentPathUtils.h"
#include "revozodod/NumberText.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace tarvel::dialogs {

namespace {

using Clock = std::chrono::steady_clock;

CString NumberText(double value)
{
    return CString(revozodod::utility::NumberToString(value, 0, 6, 0, 32));
}

// Where a content path's video is read: a local file, or an address of a
// scheme that is read through the network, with the protocols it may use.
struct Source {
    std::string file;
    std::string address;
    const char* protocols = nullptr;
    bool tls = false;
};

// The local file a content path names; empty for any other address.
std::string LocalFile(const CuePointsModel& model)
{
    std::string path = model.m_absoluteContentPath.ToUtf8();
    constexpr std::string_view kScheme = "file://";
    if (path.compare(0, kScheme.size(), kScheme) == 0)
        path.erase(0, kScheme.size());
    return !path.empty() && path[0] == '/' ? path : std::string();
}

Source SourceOf(const CuePointsModel& model)
{
    Source source;
    if (model.m_contentPathKind == VideoContentPathUtils::kLocal) {
        source.file = LocalFile(model);
        return source;
    }
    if (model.m_contentPathKind != VideoContentPathUtils::kRemote)
        return source;
    // Each scheme over the protocols below it, and no other: an address
    // that redirects elsewhere (a file, another scheme) reads nothing.
    static constexpr struct {
        std::string_view scheme;
        const char* protocols;
        bool tls;
    } kSchemes[] = {
        {"http", "http,tcp", false},
        {"https", "https,tls,tcp", true},
        {"rtmp", "rtmp,tcp", false},
    };
    std::string address = model.m_absoluteContentPath.ToUtf8();
    const size_t colon = address.find("://");
    if (colon == std::string::npos)
        return source;
    // Blanks and control characters would change the request the address
    // makes; such an address is not read.
    if (std::any_of(address.begin(), address.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
        return source;
    std::transform(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon), address.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& known : kSchemes)
        if (std::string_view(address).substr(0, colon) == known.scheme) {
            source.address = address;
            source.protocols = known.protocols;
            source.tls = known.tls;
        }
    return source;
}

// The streams' size, duration and rate of an opened video into the model,
// and its XMP packet (of a QuickTime or MP4 file) into `xmp` when it has
// one; false when its streams do not read.
bool TakeStreams(AVFormatContext* format, CuePointsModel& model, std::string& xmp)
{
    if (avformat_find_stream_info(format, nullptr) < 0)
        return false;
    if (const AVDictionaryEntry* packet = av_dict_get(format->metadata, "xmp", nullptr, 0); packet && packet->value)
        xmp.assign(packet->value, strnlen(packet->value, kXmpMaxPacket + 1));
    if (format->duration > 0)
        model.m_duration = NumberText(static_cast<double>(format->duration) / AV_TIME_BASE);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (stream->codecpar->width > 0 && stream->codecpar->height > 0) {
            model.m_width = stream->codecpar->width;
            model.m_height = stream->codecpar->height;
        }
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) {
            const double fps = av_q2d(rate);
            if (std::isfinite(fps) && fps > 0 && fps < 1000)
                model.m_videoFrameRate = NumberText(fps);
        }
        break;
    }
    return true;
}

bool ReadStreams(const std::string& file, CuePointsModel& model, std::string& xmp)
{
    // Only the local file itself: no other protocol, so a file naming
    // further files or addresses (a playlist, a concatenation) reads none.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "export_xmp", "1", 0);
    AVFormatContext* format = nullptr;
    const std::string url = "file:" + file;
    const int opened = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return false;
    const bool result = TakeStreams(format, model, xmp);
    avformat_close_input(&format);
    return result;
}

void Fill(CString& field, const CString& value)
{
    if (field.IsEmpty())
        field = value;
}

// What the video's streams, its FLV metadata tag and its XMP packet told,
// into the model: true when any of them was read.
bool TakeMetadata(CuePointsModel& model, bool streams, FlvMetadataResult read, const FlvMetadata& metadata,
                  std::string xmp)
{
    // Cue points of the XMP packet (an MP4 file's, or an FLV file's data
    // tag) stand for the file's own.
    if (xmp.empty() && (streams || read == FlvMetadataResult::kRead))
        xmp = metadata.xmp;
    std::vector<CuePoint> xmpCuePoints;
    if (!xmp.empty())
        ReadXmpCuePoints(xmp, xmpCuePoints);
    if (!xmpCuePoints.empty()) {
        model.m_xmpCuePoints = true;
        model.m_cuePointXML = CuePointText(xmpCuePoints);
        model.ParseCuePointXML();
    }
    if (read == FlvMetadataResult::kRead) {
        Fill(model.m_duration, metadata.duration);
        Fill(model.m_videoFrameRate, metadata.frameRate);
        Fill(model.m_videoCodecID, metadata.videoCodecID);
        Fill(model.m_audioCodecID, metadata.audioCodecID);
        Fill(model.m_avcProfile, metadata.avcProfile);
        Fill(model.m_avcLevel, metadata.avcLevel);
        if (model.m_width < 0) {
            double width = 0, height = 0;
            if (revozodod::utility::StringToNumber(metadata.width.Str(), width) &&
                revozodod::utility::StringToNumber(metadata.height.Str(), height) && width >= 1 && height >= 1 &&
                width < 65536 && height < 65536) {
                model.m_width = static_cast<int32_t>(width);
                model.m_height = static_cast<int32_t>(height);
            }
        }
        if (!metadata.cuePoints.empty() && !model.m_xmpCuePoints) {
            model.m_cuePointXML = CuePointText(metadata.cuePoints);
            model.ParseCuePointXML();
        }
    }
    if (!streams && read != FlvMetadataResult::kRead)
        return false;
    // Waiting cue points are merged even when the video holds none.
    model.MergeCuePoints();
    return true;
}

// What measuring a content path came to.
enum class Measured {
    kRead,
    kNotFound,   // a missing file; an address that refused, did not answer in time or has no such video
    kUnreadable, // there, but no video that reads
    kNotRead,    // neither a local file nor an address of a scheme read
};

Measured MeasureFile(const std::string& file, CuePointsModel& model)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(file), error))
        return Measured::kNotFound;
    std::string xmp;
    const bool streams = ReadStreams(file, model, xmp);
    FlvMetadata metadata;
    const FlvMetadataResult read = ReadFlvMetadataFile(file, metadata);
    return TakeMetadata(model, streams, read, metadata, std::move(xmp)) ? Measured::kRead : Measured::kUnreadable;
}

// The end of an address's reading: its time is up or nobody waits for it.
struct Deadline {
    Clock::time_point end;
    const std::atomic<bool>* cancelled = nullptr;
    bool reached = false;
};

int Interrupted(void* opaque)
{
    auto& deadline = *static_cast<Deadline*>(opaque);
    if ((deadline.cancelled && deadline.cancelled->load()) || Clock::now() >= deadline.end)
        deadline.reached = true;
    return deadline.reached ? 1 : 0;
}

// The address's bytes as the demuxer reads them; what it reads from the
// beginning on, in order, is kept for the FLV metadata reader.
struct Recorder {
    AVIOContext* source = nullptr;
    std::vector<uint8_t> prefix;
    int64_t position = 0;
    bool ended = false;

    void Keep(const uint8_t* data, size_t size)
    {
        if (position == static_cast<int64_t>(prefix.size()) && prefix.size() < kFlvMaxPrefix)
            prefix.insert(prefix.end(), data, data + std::min(size, kFlvMaxPrefix - prefix.size()));
        position += static_cast<int64_t>(size);
    }
    int Read(uint8_t* buffer, int size)
    {
        const int got = avio_read_partial(source, buffer, size);
        if (got == 0 || got == AVERROR_EOF) {
            ended = true;
            return AVERROR_EOF;
        }
        if (got > 0)
            Keep(buffer, static_cast<size_t>(got));
        return got;
    }
};

int RecordedRead(void* opaque, uint8_t* buffer, int size)
{
    return static_cast<Recorder*>(opaque)->Read(buffer, size);
}

int64_t RecordedSeek(void* opaque, int64_t offset, int whence)
{
    auto& recorder = *static_cast<Recorder*>(opaque);
    if (whence & AVSEEK_SIZE)
        return avio_size(recorder.source);
    const int64_t at = avio_seek(recorder.source, offset, whence & ~AVSEEK_FORCE);
    if (at >= 0) {
        recorder.position = at;
        recorder.ended = false;
    }
    return at;
}

// The demuxers a video at an address is read with (the content path's
// kinds: FLV and F4V, MP4 and M4V); none that opens further addresses.
constexpr const char* kAddressFormats = "flv,live_flv,mov,mp4";

Measured MeasureAddress(const Source& source, CuePointsModel& model, const std::atomic<bool>* cancelled)
{
    static std::once_flag network;
    std::call_once(network, [] {
        avformat_network_init();
        // What does not answer is reported by the error the call gives.
        av_log_set_level(AV_LOG_QUIET);
    });
    Deadline deadline{Clock::now() + kAddressMeasuringTime, cancelled};
    const AVIOInterruptCB interrupt{&Interrupted, &deadline};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", source.protocols, 0);
    // A secure address proves who answers.
    if (source.tls)
        av_dict_set(&options, "tls_verify", "1", 0);
    Recorder recorder;
    const int opened = avio_open2(&recorder.source, source.address.c_str(), AVIO_FLAG_READ, &interrupt, &options);
    av_dict_free(&options);
    if (opened < 0 || !recorder.source)
        return Measured::kNotFound;

    constexpr int kBufferSize = 32 * 1024;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    AVIOContext* reader =
        buffer ? avio_alloc_context(buffer, kBufferSize, 0, &recorder, &RecordedRead, nullptr, &RecordedSeek) : nullptr;
    if (!reader) {
        av_free(buffer);
        avio_closep(&recorder.source);
        return Measured::kUnreadable;
    }
    reader->seekable = recorder.source->seekable;
    bool streams = false;
    std::string xmp;
    if (AVFormatContext* format = avformat_alloc_context()) {
        format->pb = reader;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->interrupt_callback = interrupt;
        AVDictionary* formatOptions = nullptr;
        av_dict_set(&formatOptions, "format_whitelist", kAddressFormats, 0);
        av_dict_set(&formatOptions, "protocol_whitelist", source.protocols, 0);
        av_dict_set(&formatOptions, "export_xmp", "1", 0);
        // A format that does not open frees the context.
        if (avformat_open_input(&format, source.address.c_str(), nullptr, &formatOptions) >= 0) {
            streams = TakeStreams(format, model, xmp);
            avformat_close_input(&format);
        }
        av_dict_free(&formatOptions);
    }
    // The demuxer may have stopped inside a long first tag: the rest of the
    // tags the metadata reader looks at is read on.
    FlvMetadata metadata;
    FlvMetadataResult read = ReadFlvMetadata(recorder.prefix.data(), recorder.prefix.size(), metadata);
    std::vector<uint8_t> chunk(64 * 1024);
    while (read == FlvMetadataResult::kDamaged && !recorder.ended && !deadline.reached &&
           recorder.position == static_cast<int64_t>(recorder.prefix.size()) &&
           recorder.prefix.size() < kFlvMaxPrefix) {
        if (recorder.Read(chunk.data(), static_cast<int>(chunk.size())) < 0)
            break;
        read = ReadFlvMetadata(recorder.prefix.data(), recorder.prefix.size(), metadata);
    }
    av_freep(&reader->buffer);
    avio_context_free(&reader);
    avio_closep(&recorder.source);
    if (TakeMetadata(model, streams, read, metadata, std::move(xmp)))
        return Measured::kRead;
    // An address that stopped answering is not there for the player either.
    return deadline.reached ? Measured::kNotFound : Measured::kUnreadable;
}

Measured Measure(CuePointsModel& model, const std::atomic<bool>* cancelled)
{
    const Source source = SourceOf(model);
    if (!source.file.empty())
        return MeasureFile(source.file, model);
    if (!source.address.empty())
        return MeasureAddress(source, model, cancelled);
    return Measured::kNotRead;
}

} // namespace

int DoFLVLoadDimDialog(CuePointsModel& model)
{
    return Measure(model, nullptr) == Measured::kRead ? 1 : 0;
}

namespace {

// One call of the measuring movie with its one string argument.
std::string ReplyCall(const char* name, const CString& argument)
{
    return std::string("<invoke name=\"") + name + "\" returntype=\"xml\"><arguments>" +
           CuePointsModel::GetExternalInterfaceXML(ValueInfo::kValueTypeString, argument.Str().c_str()).ToUtf8() +
           "</arguments></invoke>";
}

// An element of a message, its text escaped.
CString MessageElement(const char16_t* name, const CString& text)
{
    CString escaped = CuePointsModel::GetExternalInterfaceXML(ValueInfo::kValueTypeString, text.Str().c_str());
    // "<string>" ... "</string>" around the escaped text.
    const std::u16string_view view = escaped.View();
    const std::u16string_view inner = view.size() >= 17 ? view.substr(8, view.size() - 17) : std::u16string_view();
    return CString(std::u16string(u"<") + name + u">" + std::u16string(inner) + u"</" + name + u">");
}

CString DecimalText(int32_t value)
{
    return CString::FromUtf8(std::to_string(value));
}

} // namespace

std::vector<std::string> MeasuringReplies(const CuePointsModel& model, const std::atomic<bool>* cancelled)
{
    CuePointsModel measured;
    measured.m_contentPathKind = model.m_contentPathKind;
    measured.m_absoluteContentPath = model.m_absoluteContentPath;
    measured.m_contentPath = model.m_contentPath;
    const Measured result = Measure(measured, cancelled);
    // Nobody waits for the calls any more.
    if (cancelled && cancelled->load())
        return {};
    switch (result) {
    case Measured::kNotRead: return {};
    case Measured::kNotFound:
        return {ReplyCall("onError", CString(u"<status>NetStream.Play.StreamNotFound</status>"))};
    case Measured::kUnreadable:
        return {ReplyCall("onError", CString(u"<status>NetStream.Play.FileStructureInvalid</status>"))};
    case Measured::kRead: break;
    }
    CString message;
    if (measured.m_width >= 0 && measured.m_height >= 0) {
        message += MessageElement(u"width", DecimalText(measured.m_width));
        message += MessageElement(u"height", DecimalText(measured.m_height));
    }
    const struct {
        const char16_t* name;
        const CString& value;
    } fields[] = {
        {u"videocodecid", measured.m_videoCodecID}, {u"audiocodecid", measured.m_audioCodecID},
        {u"avcprofile", measured.m_avcProfile},     {u"avclevel", measured.m_avcLevel},
        {u"duration", measured.m_duration},         {u"videoframerate", measured.m_videoFrameRate},
    };
    for (const auto& f : fields)
        if (!f.value.IsEmpty())
            message += MessageElement(f.name, f.value);
    std::vector<std::string> calls{ReplyCall("isReady", message)};
    if (!measured.m_cuePoints.empty())
        calls.push_back(ReplyCall(measured.m_xmpCuePoints ? "onCuepointsXMP" : "onCuepoints",
                                  CuePointText(measured.m_cuePoints)));
    return calls;
}

struct MeasuringCalls::State {
    std::atomic<bool> cancelled{false};
    mutable std::mutex guard;
    mutable std::condition_variable changed;
    bool finished = false;
    bool taken = false;
    std::vector<std::string> calls;

    void Finish(std::vector<std::string> made)
    {
        {
            const std::lock_guard<std::mutex> lock(guard);
            calls = std::move(made);
            finished = true;
        }
        changed.notify_all();
    }
};

MeasuringCalls::MeasuringCalls(const CuePointsModel& model) : m_state(std::make_shared<State>())
{
    if (SourceOf(model).address.empty()) {
        m_state->Finish(MeasuringReplies(model));
        return;
    }
    // The thread holds the state: it ends on its own, also after the wait
    // was dropped.
    CuePointsModel copy;
    copy.m_contentPathKind = model.m_contentPathKind;
    copy.m_absoluteContentPath = model.m_absoluteContentPath;
    copy.m_contentPath = model.m_contentPath;
    std::thread([state = m_state, copy = std::move(copy)] {
        state->Finish(MeasuringReplies(copy, &state->cancelled));
    }).detach();
}

MeasuringCalls::~MeasuringCalls()
{
    m_state->cancelled = true;
}

bool MeasuringCalls::Take(std::vector<std::string>& calls)
{
    const std::lock_guard<std::mutex> lock(m_state->guard);
    if (!m_state->finished || m_state->taken)
        return false;
    m_state->taken = true;
    calls = std::move(m_state->calls);
    return true;
}

bool MeasuringCalls::WaitFinished(std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> lock(m_state->guard);
    return m_state->changed.wait_for(lock, bound, [this] { return m_state->finished; });
}

std::u16string CuePointListOfFile(const CString& path)
{
    struct Read {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        std::u16string list;
    };
    static std::mutex guard;
    static std::map<std::string, Read> known;
    const std::string file = path.ToUtf8();
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    const std::filesystem::file_time_type time = error ? std::filesystem::file_time_type()
                                                       : std::filesystem::last_write_time(file, error);
    ValueInfo value;
    value.SetType(ValueInfo::kValueTypeVideoCuePoints);
    if (path.IsEmpty() || error)
        return value.ToString().Str();
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (const auto found = known.find(file);
            found != known.end() && found->second.size == size && found->second.time == time)
            return found->second.list;
    }
    CuePointsModel model;
    model.SetWantCuepoints(true);
    model.SetContentPath(path.Str().c_str());
    if (DoFLVLoadDimDialog(model) == 1)
        model.GetValue(value);
    const std::u16string list = value.ToString().Str();
    const std::lock_guard<std::mutex> lock(guard);
    // A handful of files at a time: the ones a document shows.
    if (known.size() >= 64)
        known.clear();
    known[file] = Read{size, time, list};
    return list;
}

} // namespace tarvel::dialogs
