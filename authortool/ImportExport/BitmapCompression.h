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
//
// Both trials can also run while a decoder is still filling the bitmap's
// rows from the top (FillAndMeasure): each trial reads a row once it is
// final, so the encoding keeps pace with the decoding instead of following
// it. The sizes are the same as for the finished bitmap.
//
// Two savings leave every size as it is: while the JPEG trial runs, the
// bands wait whenever their output together is past the JPEG output so far
// (a photo's lossless stream is mostly not needed to its end), and a band
// whose input and 32 KB before it repeat the band before it takes that
// band's size instead of compressing the same bytes again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

struct SBitmap;

namespace bitmapcompression {

struct TagSizes {
    size_t jpeg = 0;       // the whole JPEG tag, header included
    size_t lossless = 0;   // the lossless tag, or more than `jpeg` when the measure stopped
    bool losslessComplete = false;
};

// How far the rows of a bitmap being filled are final: rows become final
// from the top, one after another. Shared between the filler and the
// trials' threads.
class RowProgress
{
public:
    // `rows` in all; waiting threads wake at most every `rows` / 128.
    explicit RowProgress(int32_t rows);

    // Rows [0, rows) are final. False once the trials have stopped and
    // need no more rows: the filler may give up.
    bool Ready(int32_t rows);
    // The filler failed: no further row comes.
    void Fail();
    // The trials stop: waiting threads wake, the filler is told.
    void Stop();
    // Waits until `rows` rows are final; false when the filler failed or
    // the trials stopped.
    bool WaitFor(int32_t rows);

private:
    int32_t m_rows = 0;
    int32_t m_batch = 1;
    // Rows final so far; -1 once the filling ended without its rows.
    std::atomic<int32_t> m_ready{0};
};

// Fills a bitmap's rows from the top, telling `progress` of each final row;
// false when it failed. It may set the bitmap's transparency flag, which is
// read only once it has returned.
using RowFiller = std::function<bool(RowProgress& progress)>;

// The tag sizes of the bitmap (32-bit or indexed, with pixels); `bands`
// 0 lets the size of the bitmap and the processor count choose. The
// lossless size counts only when it is at most the JPEG tag's: a measure
// past it is stopped (`losslessComplete` false) however far it ran.
// `shortcuts` false measures the plain way: every band compressed and none
// held back by the JPEG trial (same sizes, more work).
TagSizes MeasureTags(SBitmap& bitmap, int bands = 0, bool shortcuts = true);

// Fills the bitmap (its geometry and pixel memory made, its rows not yet)
// through `fill` and measures both tags of the result. With more than one
// band the filler runs on a worker thread while the trials read its rows
// as they become final; otherwise it runs first, on the calling thread.
// False when the filler failed (`sizes` then mean nothing).
bool FillAndMeasure(SBitmap& bitmap, const RowFiller& fill, TagSizes& sizes, int bands = 0,
                    bool shortcuts = true);

// True when the lossless tag is strictly smaller than the JPEG tag.
bool LosslessIsSmaller(const TagSizes& sizes);
bool LosslessIsSmaller(SBitmap& bitmap);

} // namespace bitmapcompression
