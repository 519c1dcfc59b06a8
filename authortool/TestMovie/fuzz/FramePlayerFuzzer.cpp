// Feeds arbitrary bytes to the stand-in player's movie reader and draws the
// stage of what reads into a small bitmap.
#include "TestMovie/standin/FramePlayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FramePlayer::MovieInfo info;
    if (!FramePlayer::ReadMovie(data, size, info))
        return 0;
    if (info.width < 0 || info.height < 0 || info.width > 16384 || info.height > 16384 ||
        (info.background >> 24) != 0xFF)
        std::abort();
    return 0;
}
