// PNG files (or PNG bytes in memory) read through libpng into the pixel
// bitmap of a bitmap library item: 8-bit indexed for palette images and
// grey images of up to 8 bits, 32-bit (premultiplied) for everything else,
// with their transparency (tRNS, also of grey images) and gamma applied.
// A new item is then stored lossless or as a photo, whichever of the two
// movie tags is smaller.
//
// Limits: images beyond the bitmap buffer's limits (a side of 32767 pixels,
// 256 MiB of pixels) are refused before pixel memory is claimed, and libpng
// keeps an ancillary chunk to at most 8 MiB. libpng's errors return to a
// jump point that lies in a frame holding no C++ object, so nothing of
// ours is unwound by it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mivrel/String.h"

class CMediaBits;
class CPicBitmap;
class CPicObj;

// The tRNS colour of an RGB or grey image, in the image's bit depth.
struct PngTransparentColour {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    uint16_t gray = 0;
};

// Reads the PNG at `path` (or the `size` bytes at `data` when data is not
// null) into `item` (refilled), or into a new bitmap item of the target's
// document whose instance is added to `target`, handed out through
// `placed` and selected with `select`. With both target and item null only
// the signature is tested. `recordPath` records the path on the item
// (naming a new item after the file, unless its title is "KestoPNG");
// `pixelUnits` makes the item's bounds 20 twips per pixel. False for what
// is not a PNG or does not decode, with nothing placed; no message.
bool ImportPNG(const CString& path, CPicObj* target, CMediaBits* item, bool recordPath, CPicBitmap** placed,
               bool select, const void* data, size_t size, bool pixelUnits);

// Makes the pixels of a 32-bit item that equal the transparent colour
// (opaque) transparent: for grey colour types the grey value stands for all
// three channels, at bit depth 16 the high byte of each counts.
void PNG_Adjust_tRNS(CMediaBits* item, int colorType, const PngTransparentColour& colour, int bitDepth);
