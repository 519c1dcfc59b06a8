// A player library of our own until a player engine is hosted: it reads a
// movie with the project's SWF reader and shows its stage: the movie's
// background colour over the whole bitmap. It runs no frames, scripts or
// sound and draws no shapes yet. Only its entry table and the host
// callbacks join it to the views, so a player engine can replace it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "TestMovie/standin/PlayerInstance.h"

namespace FramePlayer {

// Makes it the library PlayerHosting creates players from.
void Install();

// What a loaded movie gave: the stage in pixels and its background colour
// (0xAARRGGBB); false when the bytes are no movie.
struct MovieInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t background = 0xFFFFFFFF;
};
bool ReadMovie(const std::uint8_t* bytes, std::size_t length, MovieInfo& info);

// The largest movie file read.
constexpr std::size_t kMaxMovieBytes = std::size_t(64) << 20;

} // namespace FramePlayer
