// Measures a video for the playback component: its size, duration, frame
// rate, codecs and cue points, into a cue points model, without a window.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ImportExport/CuePointsModel.h"

namespace tarvel::dialogs {

// The longest the measuring of a video at an address takes, opening and
// reading together; an address that has not answered by then counts as
// one that is not there.
constexpr std::chrono::milliseconds kAddressMeasuringTime{2000};

// Reads the video of the model's content path: a local file, or an
// "http", "https" or "rtmp" address (through that protocol alone, within
// kAddressMeasuringTime). libavformat reads the streams, the FLV script tag
// gives the metadata and cue points, and the cue points of an XMP packet
// (an MP4 file's, or an FLV file's "onXMPData" tag) stand for the FLV
// tag's and set the model's XMP flag; the read cue points are merged with
// the waiting ones. 1 when the video was read, else 0 with the model's
// unknowns kept. Any other content path is not read.
int DoFLVLoadDimDialog(CuePointsModel& model);

// What the measuring movie would tell its host of the model's content
// path, as the player passes a movie's calls (UTF-8 request texts): for a
// video read, "isReady" with its size and metadata and, when it has cue
// points, "onCuepoints" ("onCuepointsXMP" for those of its XMP packet);
// "onError" with "NetStream.Play.StreamNotFound" for a missing file or an
// address that refused, did not answer in time or has no such video, and
// "NetStream.Play.FileStructureInvalid" for a video that does not read.
// Nothing for a content path that is not read. Setting `cancelled` stops
// the reading of an address at its next step.
std::vector<std::string> MeasuringReplies(const CuePointsModel& model,
                                          const std::atomic<bool>* cancelled = nullptr);

// The measuring movie's calls for a content path, made while the wait
// shows: a local file's at once, an address's on a thread of its own.
// Dropping it stops the reading of an address at its next step; the
// thread ends on its own.
class MeasuringCalls
{
public:
    explicit MeasuringCalls(const CuePointsModel& model);
    ~MeasuringCalls();
    MeasuringCalls(const MeasuringCalls&) = delete;
    MeasuringCalls& operator=(const MeasuringCalls&) = delete;

    // The calls once the reading has finished, the first time it is asked;
    // false before and after.
    bool Take(std::vector<std::string>& calls);
    // Waits at most `bound` for the reading to finish; whether it has.
    bool WaitFinished(std::chrono::milliseconds bound) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The cue points of a local video file (its FLV metadata tag, or its XMP
// packet, which stands for them) as a "Video Cue Points" parameter value
// shows them: "[{name,time,kind},...]", or the "None" text without any
// (also for a file that does not read). The file is read once for each
// size and modification time it has.
std::u16string CuePointListOfFile(const CString& path);

} // namespace tarvel::dialogs
