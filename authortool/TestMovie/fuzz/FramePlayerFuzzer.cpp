// Feeds arbitrary bytes to the stand-in player's movie reader, draws the
// stage of what reads into a small bitmap and moves and presses the mouse
// over it (buttons change state and the frame is built again).
#include "TestMovie/standin/FramePlayer.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

KESTO_FUZZ_TARGET(kesto_testmovie_frameplayer_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    FramePlayer::MovieInfo info;
    if (!FramePlayer::ReadMovie(data, size, info))
        return 0;
    if (info.width < 0 || info.height < 0 || info.width > 16384 || info.height > 16384 ||
        (info.background >> 24) != 0xFF)
        std::abort();
    constexpr std::int32_t kSide = 64;
    std::vector<std::uint32_t> pixels(kSide * kSide, 0);
    FramePlayer::DrawFrame(info, pixels.data(), kSide, kSide, kSide * 4);
    for (int step = 0; step < 16; ++step) {
        FramePlayer::TrackMouse(info, (step * 37) % kSide, (step * 23) % kSide, kSide, kSide, step % 3 == 0);
        FramePlayer::DrawFrame(info, pixels.data(), kSide, kSide, kSide * 4);
    }
    for (std::uint32_t pixel : pixels)
        if ((pixel >> 24) != 0xFF)
            std::abort();  // the stage is opaque
    return 0;
}
