// What the web player reads of a movie before it hands it to the page: the
// header (signature, version, declared length), the stage, the frame rate
// and the frame count, with the whole body decompressed once (zlib or LZMA)
// so that a damaged or cut movie is refused with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace webplayer {

struct SwfHeader {
    bool valid = false;
    std::string problem;  // why the movie is refused, when it is
    int version = 0;
    std::int32_t width = 0;   // pixels
    std::int32_t height = 0;
    double frameRate = 0;
    std::int32_t frameCount = 0;
};

// The largest movie the web player takes (the declared, uncompressed size).
constexpr std::size_t kMaxMovieBytes = std::size_t(256) << 20;

SwfHeader ReadSwfHeader(const std::uint8_t* bytes, std::size_t length);

} // namespace webplayer
