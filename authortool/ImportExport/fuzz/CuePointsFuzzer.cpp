// Hands untrusted bytes, as a video file, to the reading of a video's
// frame size, duration and frame rate for the playback component: any
// file must give numbers or the unknowns, and read nothing but itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ImportExport/standin/CuePointsModel.h"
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
    model.SetContentPath(CString::FromUtf8(name));
    tarvel::dialogs::DoFLVLoadDimDialog(model);
    unlink(name);
    // Known sizes are positive.
    if (model.m_width == 0 || model.m_height == 0 || (model.m_width < 0) != (model.m_height < 0))
        __builtin_trap();
    return 0;
}
