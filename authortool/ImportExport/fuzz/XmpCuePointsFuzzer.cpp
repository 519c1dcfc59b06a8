// Hands untrusted bytes, as a video file's XMP packet, to the reader of its
// cue points: any bytes give cue points within the caps, or none.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ImportExport/FlvMetadata.h"
#include "ImportExport/XmpCuePoints.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_XmpCuePoints_fuzzer)(const uint8_t* data, size_t size)
{
    std::vector<tarvel::CuePoint> points;
    const bool read = tarvel::ReadXmpCuePoints(std::string_view(reinterpret_cast<const char*>(data), size), points);
    if (points.size() > tarvel::kXmpMaxCuePoints || (!read && !points.empty()))
        __builtin_trap();
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].type > 1 || points[i].parameters.size() > tarvel::kXmpMaxCueParameters ||
            (i > 0 && points[i].time < points[i - 1].time))
            __builtin_trap();
    (void)tarvel::CuePointText(points);
    return 0;
}
