// A player library of our own until a player engine is hosted: it reads a
// movie with the project's SWF reader and shows its frames: the background
// colour and the characters placed on it, by depth, with their matrices and
// colour transforms: shapes with solid, linear and radial fills, bitmap
// fills (lossless and JPEG, with alpha) and outlines; masks (clip depths);
// static text and the first text of text fields in their embedded fonts
// (fields without outlines in an installed font), field borders; buttons in
// their up state, over while the mouse is on their hit area and down while
// it is pressed there; sprites playing their own frames in a loop from
// where they were placed. No scripts, sound or morphs. Playing steps through
// the frames at the movie's rate, looping unless told not to; the host can
// step a playing movie a frame at a time too (QXP_DoPlay). It is a player
// library like any other: its entry point fills the player function table
// and it reaches its host only through the host callbacks. The module
// KestoFramePlayer.so exports the entry point for the programs that link
// this library (they export KestoFramePlayer_Initialize to it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "playerengine/QXAbi.h"

class CSwf;

namespace FramePlayer {

// What a loaded movie gave: the stage in pixels and its background colour
// (0xAARRGGBB); false when the bytes are no movie.
struct MovieFrame;
struct MovieCache;
struct MovieInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t background = 0xFFFFFFFF;
    std::int32_t frameCount = 0;
    std::int32_t frameRate = 12;  // whole frames a second
    std::int32_t currentFrame = 0;
    // Frames played on a movie of a single frame since it was shown there:
    // its main timeline stays while the sprites on it play on.
    std::int32_t heldFrames = 0;
    std::shared_ptr<const MovieFrame> frame;  // the current frame's shapes
    // What the view shows: the zoom rectangle in stage twips (width 0: none),
    // else the whole stage fitted (scale mode 0) or at 100 percent (3),
    // centred; `pixelScale` bitmap pixels per view unit.
    double zoomX = 0, zoomY = 0, zoomWidth = 0, zoomHeight = 0;
    int scaleMode = 0;
    double pixelScale = 1;
    std::shared_ptr<const CSwf> movie;        // what was read
    std::shared_ptr<MovieCache> cache;        // bitmaps and fonts decoded once
    // The button the mouse is on (its path of depths) and its state: 2 over,
    // 4 down; empty when every button is up.
    std::string activeButton;
    int activeState = 0;
    // Cleared: DrawFrame leaves the background as the bitmap holds it (a
    // host that fills it itself, perhaps transparent).
    bool fillBackground = true;
};
bool ReadMovie(const std::uint8_t* bytes, std::size_t length, MovieInfo& info);
// Shows another frame (kept within the movie's frames): the display list is
// played from the start to it.
void GoToFrame(MovieInfo& info, std::int32_t frame);
// One frame of a playing movie: the next one, from the last back to the
// first when looping (false at the end otherwise); a movie of one frame
// stays on it while the sprites it places play their own frames.
bool PlayFrame(MovieInfo& info, bool loop);
// The mouse at (x, y) pixels of a bitmap of width by height, pressed or
// not: the button under it turns over (down while pressed); answers whether
// a button's state changed (the frame is then built again).
bool TrackMouse(MovieInfo& info, double x, double y, std::int32_t width, std::int32_t height, bool pressed);
// Scales the zoom rectangle (the stage when there is none) about its centre
// by factor / 65536.
void Zoom(MovieInfo& info, std::int32_t factor);
// Draws the movie's first frame into 32-bit premultiplied pixels (0xAARRGGBB
// words) covering the stage.
void DrawFrame(const MovieInfo& movie, std::uint32_t* pixels, std::int32_t width, std::int32_t height,
               std::int32_t rowBytes);

// Most edges a movie's first frame may hold; more are left out.
constexpr std::size_t kMaxEdges = 200000;

// Most pixels of one bitmap, and of all the bitmaps of a movie; a bitmap
// beyond either is left out.
constexpr std::int64_t kMaxBitmapPixels = std::int64_t(4096) * 4096;
constexpr std::int64_t kMaxMoviePixels = std::int64_t(64) << 20;

// The largest movie file read.
constexpr std::size_t kMaxMovieBytes = std::size_t(64) << 20;

} // namespace FramePlayer

// The frame player's entry point (ExternalPlayer_Initialize of its module).
extern "C" std::int32_t KestoFramePlayer_Initialize(const QXAFunctionTable* host, QXPFunctionTable* player);
