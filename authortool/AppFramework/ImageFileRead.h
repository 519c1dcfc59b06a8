// Image files read for the library: a JPEG file kept as JPEG data with its
// decoded pixels, a GIF file's first image. Both read the whole file with a
// size limit and check its signature before decoding.
#pragma once

#include <memory>

#include "mivrel/String.h"

class CMediaBits;
struct SBitmap;

namespace imagefile {

// A JPEG file decoded into an item that is not registered anywhere; null
// for a file that does not start like a JPEG, is larger than an item holds,
// or does not decode.
std::unique_ptr<CMediaBits> ReadJpegFileForPlacing(const CString& path);

// A GIF file's first image; false for a file that does not start like a
// GIF, is larger than 256 MiB or does not decode.
bool ReadGifFileForPlacing(const CString& path, SBitmap& pixels);

} // namespace imagefile
