// Hands untrusted bytes, as a video file, to the measuring of a video for
// the playback component (frame size, duration, frame rate, metadata and
// cue points): any file must give numbers or the unknowns, and read
// nothing but itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "ImportExport/FLVLoadDim.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_CuePoints_fuzzer)(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    char name[] = "/tmp/kesto-cuepoints-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    close(fd);
    tarvel::CuePointsModel model;
    model.SetWantDimensions(true);
    model.SetContentPath(CString::FromUtf8(name).Str().c_str());
    tarvel::dialogs::DoFLVLoadDimDialog(model);
    unlink(name);
    // Known sizes are positive.
    if (model.m_width == 0 || model.m_height == 0 || (model.m_width < 0) != (model.m_height < 0))
        __builtin_trap();
    // What was read goes into a parameter value and back whole.
    ValueInfo value;
    model.GetValue(value);
    std::vector<tarvel::CuePoint> back;
    tarvel::CuePointsModel::AddCuePoints(value, back);
    if (back.size() != model.m_cuePoints.size() || !model.m_cuePointXML.IsEmpty())
        __builtin_trap();
    return 0;
}
