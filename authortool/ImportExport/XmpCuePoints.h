// The cue points an XMP packet of a video file holds: the markers of its
// tracks (the dynamic media markers) that carry a cue point type, "Event" or
// "Navigation", with their names, parameters and start times counted in the
// frame rate of their track ("f1000" when the track names none). Outside
// bytes: the packet is capped in size, element count and nesting, and one
// that is not well-formed, or reaches a cap, reads no cue points.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "ImportExport/CuePointsModel.h"

namespace tarvel {

// The largest packet read, the most cue points and parameters of one kept.
constexpr size_t kXmpMaxPacket = 4u << 20;
constexpr size_t kXmpMaxCuePoints = 4096;
constexpr size_t kXmpMaxCueParameters = 256;

// False (and `out` left empty) for a packet that does not read; true
// otherwise, with the cue points in time order (none when it has none).
bool ReadXmpCuePoints(std::string_view packet, std::vector<CuePoint>& out);

} // namespace tarvel
