// GIF files read into 32-bit bitmaps: the first image of the file on its
// logical screen, transparent where the image does not reach or its
// transparent colour index stands.
#pragma once

#include <cstddef>
#include <cstdint>

struct SBitmap;

namespace gifcodec {

// Whether the bytes start like a GIF file ("GIF87a" or "GIF89a").
bool LooksLikeGIF(const uint8_t* data, size_t size);
// Premultiplied 0xAARRGGBB pixels of the first image; false (and `out`
// freed) for damaged files and screens beyond the bitmap buffer's limits,
// before pixel memory is claimed.
bool DecodeGIF(const uint8_t* data, size_t size, SBitmap& out);

}  // namespace gifcodec
