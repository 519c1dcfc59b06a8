// What an FLV file tells of itself in its first "onMetaData" script tag:
// size, duration, frame rate, codecs, AVC profile and level, and the cue
// points written by the encoder; and the XMP packet of its first
// "onXMPData" tag. Outside bytes: the tag read is capped in
// size, nesting and cue point count, and damage ends the reading with an
// error, never past the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ImportExport/CuePointsModel.h"

namespace tarvel {

struct FlvMetadata {
    // Numbers as they stand in the tag, as number texts; empty when absent.
    CString width;
    CString height;
    CString duration;
    CString frameRate;
    CString videoCodecID;
    CString audioCodecID;
    CString avcProfile;
    CString avcLevel;
    // In the order of the tag; times in milliseconds.
    std::vector<CuePoint> cuePoints;
    // The "liveXML" text of an "onXMPData" tag among the first tags; empty without one.
    std::string xmp;
};

enum class FlvMetadataResult {
    kRead,        // an "onMetaData" tag was read (damage after it ends the reading)
    kNoMetadata,  // an FLV file without one among its first tags
    kNotFlv,      // no FLV header
    kDamaged,     // a tag or value runs past its data, or a cap was reached
};

// The largest script tag and the most cue points read.
constexpr uint32_t kFlvMaxScriptTag = 1u << 20;
constexpr size_t kFlvMaxCuePoints = 4096;
// The most of a file's beginning read for them: the header and the first tags.
constexpr size_t kFlvMaxPrefix = 4u << 20;

FlvMetadataResult ReadFlvMetadata(const uint8_t* data, size_t size, FlvMetadata& out);
// Reads at most the file's header and first tags; kNotFlv when it cannot be opened.
FlvMetadataResult ReadFlvMetadataFile(const std::string& path, FlvMetadata& out);

// The cue points as the text of a "Video Cue Points" parameter.
CString CuePointText(const std::vector<CuePoint>& points);

} // namespace tarvel
