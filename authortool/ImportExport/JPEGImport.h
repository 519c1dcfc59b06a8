// JPEG files imported as bitmap library items that keep the file's bytes
// (publishing uses them unchanged); the item decodes them into its pixels.
//
// The header is read through libjpeg with the player engine's error
// adapter (libjpeg's errors leave by a jump, never through a C++ frame),
// its memory capped; the whole file is read only once the header is good
// and within the item's limit for JPEG data.
#pragma once

#include "mivrel/String.h"

class CMediaBits;
class CPicBitmap;
class CPicObj;

// Whether libjpeg reads a complete image header from the file; false for a
// file that cannot be opened or is damaged.
bool IsValidJPEG(const CString& path);

// Imports the JPEG at `path` into `item` (refilled) or into a new item of
// the target's document whose instance is added to `target`, handed out
// through `placed`, selected with `select` and, unless `noScale`, scaled by
// the file's JFIF density. With both target and item null: IsValidJPEG.
// A file whose image does not decode to pixels shows "Bitmap has invalid
// dimensions" and answers true with nothing changed.
bool ImportJPEG(const CString& path, CPicObj* target, CMediaBits* item, CPicBitmap** placed, bool select,
                bool noScale);

// The scale of an instance of an item with the file's JFIF density, 16.16
// (0x10000 both when no scaling applies).
void JpegDensityScale(int unit, int xDensity, int yDensity, int32_t& xScale, int32_t& yScale);
