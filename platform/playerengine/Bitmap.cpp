#include "playerengine/Bitmap.h"

#include <cstdlib>
#include <cstring>

int SBitmapBitsPerPixel(int format)
{
    switch (format) {
    case SBitmapCore::format1:
        return 1;
    case SBitmapCore::format2:
        return 2;
    case SBitmapCore::format4:
        return 4;
    case SBitmapCore::format8:
        return 8;
    case SBitmapCore::format32:
        return 32;
    default:
        return 0;
    }
}

int32_t SBitmapCalcRowbytes(int format, int32_t width)
{
    const int bpp = SBitmapBitsPerPixel(format);
    if (bpp == 0 || width <= 0)
        return 0;
    const int64_t bits = static_cast<int64_t>(width) * bpp;
    return static_cast<int32_t>(((bits + 31) / 32) * 4);
}

uint32_t SBitmapCore::GetRGBPixel(int32_t x, int32_t y) const
{
    if (!bits || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const uint8_t* row = bits + static_cast<int64_t>(y) * rowBytes;
    if (format == format32)
        return reinterpret_cast<const uint32_t*>(row)[x];
    const int bpp = SBitmapBitsPerPixel(format);
    if (bpp == 0 || !colorTable)
        return 0;
    const int64_t bit = static_cast<int64_t>(x) * bpp;
    const int shift = 8 - bpp - static_cast<int>(bit & 7);
    const unsigned index = (row[bit >> 3] >> shift) & ((1u << bpp) - 1);
    if (static_cast<int32_t>(index) >= colorTable->n)
        return 0;
    const SRGB c = colorTable->colors[index];
    const uint32_t a = c.rgb.alpha;
    auto pm = [a](uint32_t v) { return (v * (a + 1)) >> 8; };
    return a << 24 | pm(c.rgb.red) << 16 | pm(c.rgb.green) << 8 | pm(c.rgb.blue);
}

SBitmap::~SBitmap()
{
    SBitmap::Free();
}

bool SBitmap::Create(int fmt, int32_t w, int32_t h, const SColorTable* table)
{
    Free();
    const int32_t rb = SBitmapCalcRowbytes(fmt, w);
    if (rb == 0 || h <= 0 || w > 32767 || h > 32767)
        return false;
    auto* pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(rb), static_cast<size_t>(h)));
    if (!pixels)
        return false;
    SColorTable* ct = nullptr;
    if (fmt != format32) {
        ct = static_cast<SColorTable*>(std::calloc(1, sizeof(SColorTable)));
        if (!ct) {
            std::free(pixels);
            return false;
        }
        if (table)
            std::memcpy(ct, table, sizeof(SColorTable));
    }
    format = fmt;
    width = w;
    height = h;
    rowBytes = rb;
    bits = pixels;
    colorTable = ct;
    bitsNotOwned = false;
    RectSet(0, 0, w, h, &frame);
    return true;
}

void SBitmap::Free()
{
    if (!bitsNotOwned) {
        std::free(bits);
        std::free(colorTable);
    }
    bits = nullptr;
    colorTable = nullptr;
    bitsNotOwned = false;
}
