/*
 * Measures a local video file with libavformat and writes the findings into the model it is given.
 * Duration comes from the container, frame size and rate from the first video stream. A property
 * without a usable value keeps what the model already held, so its unknowns survive.
 */
#include "ImportExport/standin/CuePointsModel.h"

#include <cmath>
#include <string>

#include "revozodod/NumberText.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace tarvel::dialogs {

namespace {

CString NumberText(double value)
{
    return CString(revozodod::utility::NumberToString(value, 0, 3, 0, 32));
}

} // namespace

int DoFLVLoadDimDialog(CuePointsModel& model)
{
    if (model.ContentPath().IsEmpty())
        return 0;
    // Only the local file itself: no other protocol, so a file naming
    // further files or addresses (a playlist, a concatenation) reads none.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* format = nullptr;
    // The prefix makes a path with a colon in it still open as a file.
    const std::string url = "file:" + model.ContentPath().ToUtf8();
    const int opened = avformat_open_input(&format, url.c_str(), nullptr, &options);
    // Opening leaves unused options behind, so they are freed before the failure return too.
    av_dict_free(&options);
    if (opened < 0)
        return 0;
    int result = 0;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        result = 1;
        // Duration counts microseconds: 2500000 becomes 2.5 seconds. An unknown duration is
        // negative and is skipped.
        if (format->duration > 0)
            model.m_duration = NumberText(static_cast<double>(format->duration) / AV_TIME_BASE);
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* stream = format->streams[i];
            if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
                continue;
            // Width and height are set together or not at all, so one is never known without the
            // other.
            if (model.WantsDimensions() && stream->codecpar->width > 0 && stream->codecpar->height > 0) {
                model.m_width = stream->codecpar->width;
                model.m_height = stream->codecpar->height;
            }
            // Without a positive average the stream's base rate is used; 30000/1001 gives about
            // 29.97.
            const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0) {
                const double fps = av_q2d(rate);
                if (std::isfinite(fps) && fps > 0 && fps < 1000)
                    model.m_frameRate = NumberText(fps);
            }
            break;
        }
    }
    avformat_close_input(&format);
    return result;
}

} // namespace tarvel::dialogs
