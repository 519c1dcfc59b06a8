// Measures a video for the playback component: its size, duration, frame
// rate, codecs and cue points, into a cue points model, without a window.
#pragma once

#include "ImportExport/CuePointsModel.h"

namespace tarvel::dialogs {

// Reads the model's local content path (libavformat for the streams, the
// FLV script tag for the metadata and cue points; the read cue points are
// merged with the waiting ones): 1 when the file was read, else 0 with the
// model's unknowns kept. An address other than a local file is not read.
int DoFLVLoadDimDialog(CuePointsModel& model);

} // namespace tarvel::dialogs
