// Measures a video for the playback component: its size, duration, frame
// rate, codecs and cue points, into a cue points model, without a window.
#pragma once

#include <string>
#include <vector>

#include "ImportExport/CuePointsModel.h"

namespace tarvel::dialogs {

// Reads the model's local content path (libavformat for the streams, the
// FLV script tag for the metadata and cue points, and the cue points of an
// XMP packet (an MP4 file's, or an FLV file's "onXMPData" tag), which then stand for the FLV tag's and set the model's XMP
// flag; the read cue points are merged with the waiting ones): 1 when the file was read, else 0 with the
// model's unknowns kept. An address other than a local file is not read.
int DoFLVLoadDimDialog(CuePointsModel& model);

// What the measuring movie would tell its host of the model's content
// path, as the player passes a movie's calls (UTF-8 request texts): for a
// file read, "isReady" with its size and metadata and, when it has cue
// points, "onCuepoints" ("onCuepointsXMP" for those of its XMP packet); "onError" with "NetStream.Play.StreamNotFound"
// for a missing file and "NetStream.Play.FileStructureInvalid" for one
// that does not read. Nothing for an address other than a local file.
std::vector<std::string> MeasuringReplies(const CuePointsModel& model);

// The cue points of a local video file (its FLV metadata tag, or its XMP
// packet, which stands for them) as a "Video Cue Points" parameter value
// shows them: "[{name,time,kind},...]", or the "None" text without any
// (also for a file that does not read). The file is read once for each
// size and modification time it has.
std::u16string CuePointListOfFile(const CString& path);

} // namespace tarvel::dialogs
