// Bitmaps of the player engine: the pixel core (SBitmapCore) and the bitmap
// of media items and bitmap fills (SBitmap), in the least form the renderer
// needs; the media items build on it.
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
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

struct SColorTable {
    int32_t n;            // entries in use
    SRGB colors[256];
};

// Bytes per row of a format and width (whole 32-bit words); 0 for an
// unknown format or a width of 0 or less.
int32_t SBitmapCalcRowbytes(int format, int32_t width);
// Bits per pixel of a format; 0 for an unknown one.
int SBitmapBitsPerPixel(int format);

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
};

struct SBitmap : SBitmapCore {
    SRECT frame{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};

    SBitmap() = default;
    virtual ~SBitmap();
    SBitmap(const SBitmap&) = delete;
    SBitmap& operator=(const SBitmap&) = delete;

    // Makes zeroed pixels of a format and size, with a copy of the colour
    // table for indexed formats (null: an empty table); the frame becomes
    // (0, width, 0, height). False, the bitmap left empty, for an unknown
    // format, a size of 0 or less or above 32767, or when memory runs out.
    bool Create(int format, int32_t width, int32_t height, const SColorTable* table);
    // Frees the pixels and the colour table (when owned).
    virtual void Free();
};
