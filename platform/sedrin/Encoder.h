// One encoding: the video of a source file decoded, scaled to the preset's
// frame size, brought to its frame rate (frames dropped or repeated by
// their times) and encoded with its codec and bit rate into a new FLV or
// MP4 file. The source's first sound stream goes with it, resampled for
// the container's sound encoder: MP3 in FLV where this machine has an MP3
// encoder, else ADPCM, Nellymoser or AAC; AAC in MP4. Sound that cannot be
// decoded or encoded is left out, and the outcome says so. The source's XMP
// packet (its markers and cue points, up to 4 MB) goes into an FLV file as
// an "onXMPData" script tag after the metadata tag.
#pragma once

#include <functional>
#include <string>

#include "sedrin/Presets.h"

namespace sedrin {

// The error numbers an encoding answers with.
enum : int {
    kEncodeOK = 0,
    kEncodeFailed = -1,          // the source could not be read or the output written
    kEncodeCancelled = -2,
    kEncodeNoVideo = -3,         // the source holds no video the decoders read
    kEncodeNoEncoder = -4,       // this machine lacks the preset's encoder or container
    kEncodeBadFrameRate = -1609301516,  // the frame rate asked for cannot be encoded
};

struct EncodeRequest {
    std::string source;
    std::string destination;  // the new file; an existing file is refused
    Preset preset;
    // Replaces the preset's frame rate when above 0.
    double frameRate = 0;
};

struct EncodeOutcome {
    int error = kEncodeFailed;
    std::string message;   // what went wrong, for the log; empty on success
    int framesWritten = 0;
    std::string audioCodec;  // the sound encoder used; empty when the file has no sound
    double audioSeconds = 0; // the sound written
    // On success, what was left out of the file (the sound, or part of it),
    // for the user; empty when everything went in.
    std::string notice;
};

// Called after each decoded frame with the part of the source done (0 to
// 1), and again every 256 output frames while one decoded frame is
// repeated; answering false stops the encoding.
using EncodeProgress = std::function<bool(double done)>;

// Runs the encoding on the calling thread. A failed or stopped encoding
// leaves no output file behind.
EncodeOutcome Encode(const EncodeRequest& request, const EncodeProgress& progress);

} // namespace sedrin
