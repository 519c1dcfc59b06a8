#include "ImportExport/FLVLoadDim.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "ImportExport/FlvMetadata.h"
#include "ImportExport/XmpCuePoints.h"
#include "Utility/VideoContentPathUtils.h"
#include "revozodod/NumberText.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace tarvel::dialogs {

namespace {

CString NumberText(double value)
{
    return CString(revozodod::utility::NumberToString(value, 0, 6, 0, 32));
}

// The local file a content path names; empty for any other address.
std::string LocalFile(const CuePointsModel& model)
{
    if (model.m_contentPathKind != VideoContentPathUtils::kLocal)
        return std::string();
    std::string path = model.m_absoluteContentPath.ToUtf8();
    constexpr std::string_view kScheme = "file://";
    if (path.compare(0, kScheme.size(), kScheme) == 0)
        path.erase(0, kScheme.size());
    return !path.empty() && path[0] == '/' ? path : std::string();
}

// The streams' size, duration and rate into the model, and the file's XMP
// packet (of a QuickTime or MP4 file) into `xmp` when it has one.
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
    bool result = false;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        result = true;
        if (const AVDictionaryEntry* packet = av_dict_get(format->metadata, "xmp", nullptr, 0);
            packet && packet->value)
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
    }
    avformat_close_input(&format);
    return result;
}

void Fill(CString& field, const CString& value)
{
    if (field.IsEmpty())
        field = value;
}

} // namespace

int DoFLVLoadDimDialog(CuePointsModel& model)
{
    const std::string file = LocalFile(model);
    if (file.empty())
        return 0;
    std::string xmp;
    const bool streams = ReadStreams(file, model, xmp);
    FlvMetadata metadata;
    const FlvMetadataResult read = ReadFlvMetadataFile(file, metadata);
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
        return 0;
    // Waiting cue points are merged even when the video holds none.
    model.MergeCuePoints();
    return 1;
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

std::vector<std::string> MeasuringReplies(const CuePointsModel& model)
{
    const std::string file = LocalFile(model);
    if (file.empty())
        return {};
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(file), error))
        return {ReplyCall("onError", CString(u"<status>NetStream.Play.StreamNotFound</status>"))};
    CuePointsModel measured;
    measured.m_contentPathKind = model.m_contentPathKind;
    measured.m_absoluteContentPath = model.m_absoluteContentPath;
    measured.m_contentPath = model.m_contentPath;
    if (DoFLVLoadDimDialog(measured) != 1)
        return {ReplyCall("onError", CString(u"<status>NetStream.Play.FileStructureInvalid</status>"))};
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
