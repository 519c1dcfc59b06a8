// Bitmaps of the player engine: the pixel core (SBitmapCore) and the pixel
// buffer of bitmap items, bitmap fills and video frames (SBitmap), with the
// alpha repair of imported images and the pixel record that documents store.
//
// Pixel formats (format codes):
//  - 0, 1, 2, 3: indexed with 1, 2, 4 and 8 bits per pixel, packed from the
//    most significant bits of each byte; each index picks an entry of the
//    colour table (straight ARGB, alpha in the top byte of `all`).
//  - 5: 32 bits per pixel, one uint32_t in native order reading 0xAARRGGBB,
//    premultiplied by alpha (each colour channel at most the alpha).
// Rows are rowBytes apart, row 0 at the top. The frame rectangle gives the
// bitmap's bounds in the unit its owner uses (pixels after Create; media
// items scale it to twips).
//
// Pixel memory is limited: a side of at most kSBitmapMaxSide pixels and at
// most kSBitmapMaxPixelBytes bytes (8192 x 8192 pixels of 32 bits), so that
// a record of a few bytes cannot make the program claim gigabytes. New
// pixel memory is cleared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "playerengine/Geometry.h"

class CArchive;

struct SColorTable {
    int32_t n;            // entries in use
    SRGB colors[256];
};

inline constexpr int32_t kSBitmapMaxSide = 32767;
inline constexpr int64_t kSBitmapMaxPixelBytes = int64_t{256} << 20;

// Bytes per row of a format and width (whole 32-bit words); 0 for an
// unknown format or a width of 0 or less.
int32_t SBitmapCalcRowbytes(int format, int32_t width);
// Bits per pixel of a format; 0 for an unknown one.
int SBitmapBitsPerPixel(int format);
// Whether a format is one of 0 to 3 and 5.
bool SBitmapFormatIsValid(int format);

struct SBitmapCore {
    enum : int { format1 = 0, format2 = 1, format4 = 2, format8 = 3, format32 = 5 };

    int32_t format = 0;
    int32_t width = 1;
    int32_t height = 1;
    int32_t rowBytes = 1;
    SColorTable* colorTable = nullptr;   // owned unless bitsNotOwned
    bool transparent = false;            // has transparency (alpha below 255 somewhere)
    uint8_t* bits = nullptr;             // malloc'ed; owned unless bitsNotOwned
    bool bitsNotOwned = false;
    int32_t lockCount = 0;

    // Counted bracket around access to the pixels.
    void LockBits() { ++lockCount; }
    void UnlockBits()
    {
        if (lockCount > 0)
            --lockCount;
    }
    // The pixel at (x, y) as premultiplied ARGB (indexed colours are
    // premultiplied on the way); 0 outside the bitmap or without pixels.
    uint32_t GetRGBPixel(int32_t x, int32_t y) const;
    // Whether the format is indexed (0 to 3).
    bool IsIndexed() const { return format >= format1 && format <= format8; }
    // The bytes of pixel memory (row bytes times height); 0 when the size
    // is not a valid one.
    int64_t PixelBytes() const;
};

// Converts the pixels between the order they have in memory and the order
// pixel records store: 32-bit pixels as the bytes alpha, red, green, blue;
// indexed pixels as they are. It is its own inverse.
void SBitmapSwapBits(SBitmapCore* bitmap);

// The byte stream a pixel record is read from or written to.
class SBitmapRecordIO
{
public:
    virtual ~SBitmapRecordIO() = default;
    // Reads exactly `count` bytes; false when the stream ends first. A
    // stream may also raise the class library's exceptions instead.
    virtual bool Read(void* buffer, size_t count) = 0;
    virtual bool Write(const void* buffer, size_t count) = 0;
};

struct SBitmap : SBitmapCore {
    // What reading or writing a pixel record came to.
    enum class RecordResult {
        ok,
        truncated,      // the stream ended inside the record
        damaged,        // a format, colour count, chunk or size the record may not hold
        noPixelMemory,  // the pixel memory could not be had
        zlibMemory,     // the zlib stream could not get memory
        zlibError,      // the compressed pixels could not be expanded or made
        writeFailed,    // the stream refused bytes
    };

    // The largest chunk of a compressed pixel stream.
    static constexpr int kChunkSize = 2048;

    SRECT frame{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};

    SBitmap() = default;
    virtual ~SBitmap();
    SBitmap(const SBitmap&) = delete;
    SBitmap& operator=(const SBitmap&) = delete;

    // Sets the format, size and row bytes; for indexed formats a colour
    // table of 256 entries with the count and entries of `table` (none when
    // null), the transparency flag set when an entry in use is not opaque;
    // the frame (0, width, 0, height); then the pixel memory (DoCreate).
    // Answers whether pixels were made: not for an unknown format, a size
    // of 0 or less or beyond the limits, or when memory runs out.
    bool Create(int format, int32_t width, int32_t height, const SColorTable* table);
    // Allocates cleared pixel memory for the format and size.
    virtual void DoCreate();
    // Frees the colour table and the pixels (unless they belong to someone
    // else).
    virtual void Free();

    // The colour index of a pixel of an indexed bitmap; 0 for other formats,
    // outside the bitmap or without pixels.
    int GetIndexPixel(int32_t x, int32_t y) const;

    // Alpha repair of imported images. SetAlpha makes everything opaque.
    // GuessAlpha tells how the alpha channel is used: mode 0 nothing to do,
    // 1 colours premultiplied against `background`, 2 straight colours over
    // black. AdjustAlpha brings the pixels (from row `startRow` on) into the
    // premultiplied form for that mode. CleanUpAlpha does both.
    void SetAlpha();
    void GuessAlpha(int& mode, SRGB& background, bool force) const;
    void AdjustAlpha(int mode, SRGB background, int startRow);
    void CleanUpAlpha();

    // The pixel record. Writing compresses the pixels unless `raw`.
    RecordResult WriteRecord(SBitmapRecordIO& io, bool raw);
    RecordResult ReadRecord(SBitmapRecordIO& io);
    // The record through a binary archive: a damaged record or one whose
    // pixels cannot be expanded raises the archive exception of cause 3
    // (the end of the archive its own), a failed compression or missing
    // memory the memory exception.
    void Serialize(CArchive& ar, bool raw);
};
