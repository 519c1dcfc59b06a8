// A player library of our own until a player engine is hosted: it reads a
// movie with the project's SWF reader and shows its first frame: the
// background colour and the shapes placed on it, by depth, with their
// matrices and colour transforms, solid, linear and radial fills and
// outlines, and sprites at their first frame (no bitmaps, clip depths, text,
// scripts or sound); playing steps through the frames at the movie's rate,
// looping unless told not to. Only its entry table and the host
// callbacks join it to the views, so a player engine can replace it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "TestMovie/standin/PlayerInstance.h"

class CSwf;

namespace FramePlayer {

// Makes it the library PlayerHosting creates players from.
void Install();

// What a loaded movie gave: the stage in pixels and its background colour
// (0xAARRGGBB); false when the bytes are no movie.
struct MovieFrame;
struct MovieInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t background = 0xFFFFFFFF;
    std::int32_t frameCount = 0;
    std::int32_t frameRate = 12;  // whole frames a second
    std::int32_t currentFrame = 0;
    std::shared_ptr<const MovieFrame> frame;  // the current frame's shapes
    // What the view shows: the zoom rectangle in stage twips (width 0: none),
    // else the whole stage fitted (scale mode 0) or at 100 percent (3),
    // centred; `pixelScale` bitmap pixels per view unit.
    double zoomX = 0, zoomY = 0, zoomWidth = 0, zoomHeight = 0;
    int scaleMode = 0;
    double pixelScale = 1;
    std::shared_ptr<const CSwf> movie;        // what was read
};
bool ReadMovie(const std::uint8_t* bytes, std::size_t length, MovieInfo& info);
// Shows another frame (kept within the movie's frames): the display list is
// played from the start to it.
void GoToFrame(MovieInfo& info, std::int32_t frame);
// Scales the zoom rectangle (the stage when there is none) about its centre
// by factor / 65536.
void Zoom(MovieInfo& info, std::int32_t factor);
// Draws the movie's first frame into 32-bit premultiplied pixels (0xAARRGGBB
// words) covering the stage.
void DrawFrame(const MovieInfo& movie, std::uint32_t* pixels, std::int32_t width, std::int32_t height,
               std::int32_t rowBytes);

// Most edges a movie's first frame may hold; more are left out.
constexpr std::size_t kMaxEdges = 200000;

// The largest movie file read.
constexpr std::size_t kMaxMovieBytes = std::size_t(64) << 20;

} // namespace FramePlayer
