// The choice between storing an imported bitmap lossless or as JPEG data:
// the bitmap is encoded as the movie's two bitmap tags, the JPEG tag at
// quality 80 and the lossless tag, and the smaller one wins.
//
// The JPEG tag is encoded whole (on the calling thread). The lossless tag's
// zlib stream is measured while it is made, in row bands compressed side by
// side on worker threads, each band primed with the 32 KB of data before
// it, and the measure stops as soon as it passes the JPEG tag's size. A
// single band (small bitmaps) measures the stream exactly; more bands may
// differ from it by a few bytes each.
#pragma once

#include <cstddef>

struct SBitmap;

namespace bitmapcompression {

struct TagSizes {
    size_t jpeg = 0;       // the whole JPEG tag, header included
    size_t lossless = 0;   // the lossless tag, or more than `jpeg` when the measure stopped
    bool losslessComplete = false;
};

// The tag sizes of the bitmap (32-bit or indexed, with pixels); `bands`
// 0 lets the size of the bitmap and the processor count choose.
TagSizes MeasureTags(SBitmap& bitmap, int bands = 0);

// True when the lossless tag is strictly smaller than the JPEG tag.
bool LosslessIsSmaller(SBitmap& bitmap);

} // namespace bitmapcompression
