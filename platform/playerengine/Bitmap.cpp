/*
 * Makes the memory of a bitmap, reads pixels out of it and repairs the alpha of imported images.
 * Create records format and size, copies the colour table and then has DoCreate allocate the
 * pixels; it learns of a failure there only from a null bits pointer. Repair takes two steps:
 * GuessAlpha scans the colours and picks a mode and a background, and AdjustAlpha rewrites the
 * colours to suit them. For indexed bitmaps the repair works on the colour table and leaves the
 * indexes alone.
 */
#include "playerengine/Bitmap.h"

#include <algorithm>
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

bool SBitmapFormatIsValid(int format)
{
    return SBitmapBitsPerPixel(format) != 0;
}

int32_t SBitmapCalcRowbytes(int format, int32_t width)
{
    const int bpp = SBitmapBitsPerPixel(format);
    if (bpp == 0 || width <= 0)
        return 0;
    const int64_t bits = static_cast<int64_t>(width) * bpp;
    // Rounds up to whole 32-bit words: 33 pixels of 1 bit give (33 + 31) / 32 = 2 words, so 8
    // bytes.
    const int64_t bytes = ((bits + 31) / 32) * 4;
    return bytes > INT32_MAX ? 0 : static_cast<int32_t>(bytes);
}

int64_t SBitmapCore::PixelBytes() const
{
    if (rowBytes <= 0 || height <= 0)
        return 0;
    return static_cast<int64_t>(rowBytes) * height;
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
    // The leftmost pixel sits in the highest bits: with 4 bits per pixel, x = 0 gives a shift of 4
    // and x = 1 a shift of 0.
    const int shift = 8 - bpp - static_cast<int>(bit & 7);
    const unsigned index = (row[bit >> 3] >> shift) & ((1u << bpp) - 1);
    if (static_cast<int32_t>(index) >= colorTable->n)
        return 0;
    const SRGB c = colorTable->colors[index];
    const uint32_t a = c.rgb.alpha;
    // Multiplying by a + 1 lets a shift replace the division by 255: alpha 255 keeps v exactly,
    // alpha 128 turns 255 into 128, and no result exceeds the alpha.
    auto pm = [a](uint32_t v) { return (v * (a + 1)) >> 8; };
    return a << 24 | pm(c.rgb.red) << 16 | pm(c.rgb.green) << 8 | pm(c.rgb.blue);
}

void SBitmapSwapBits(SBitmapCore* bitmap)
{
    if (!bitmap || !bitmap->bits || bitmap->format != SBitmapCore::format32)
        return;
    const int64_t words = bitmap->PixelBytes() / 4;
    auto* p = reinterpret_cast<uint32_t*>(bitmap->bits);
    for (int64_t i = 0; i < words; ++i)
        p[i] = __builtin_bswap32(p[i]);
}

SBitmap::~SBitmap()
{
    SBitmap::Free();
}

bool SBitmap::Create(int fmt, int32_t w, int32_t h, const SColorTable* table)
{
    // The old pixels go first, so a failed Create leaves the bitmap without pixels but with the
    // new format and size. The table passed in must not be this bitmap's own, which is freed here.
    Free();
    format = fmt;
    width = w;
    height = h;
    rowBytes = SBitmapCalcRowbytes(fmt, w);
    transparent = false;
    if (IsIndexed()) {
        colorTable = static_cast<SColorTable*>(std::calloc(1, sizeof(SColorTable)));
        if (colorTable && table) {
            colorTable->n = std::clamp(table->n, 0, 256);
            std::memcpy(colorTable->colors, table->colors, sizeof(colorTable->colors));
            for (int32_t i = 0; i < colorTable->n; ++i)
                if (colorTable->colors[i].rgb.alpha != 255)
                    transparent = true;
        }
    }
    RectSet(0, 0, w, h, &frame);
    DoCreate();
    if (!bits || (IsIndexed() && !colorTable)) {
        Free();
        return false;
    }
    return true;
}

void SBitmap::DoCreate()
{
    rowBytes = SBitmapCalcRowbytes(format, width);
    // A width of 0 or less shows up here as row bytes of 0. A refusal leaves bits untouched; when
    // Create calls, they are already null.
    if (rowBytes == 0 || height <= 0 || width > kSBitmapMaxSide || height > kSBitmapMaxSide)
        return;
    const int64_t bytes = static_cast<int64_t>(rowBytes) * height;
    if (bytes > kSBitmapMaxPixelBytes)
        return;
    if (!bitsNotOwned)
        std::free(bits);
    bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    bitsNotOwned = false;
}

void SBitmap::Free()
{
    if (!bitsNotOwned)
        std::free(bits);
    std::free(colorTable);
    bits = nullptr;
    colorTable = nullptr;
    bitsNotOwned = false;
}

int SBitmap::GetIndexPixel(int32_t x, int32_t y) const
{
    if (!bits || !IsIndexed() || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const int bpp = SBitmapBitsPerPixel(format);
    const uint8_t* row = bits + static_cast<int64_t>(y) * rowBytes;
    const int64_t bit = static_cast<int64_t>(x) * bpp;
    // With 2 bits per pixel and x = 5, bit 10 lies in byte 1, and the shift of 8 - 2 - 2 = 4
    // brings down bits 5 and 4.
    const int shift = 8 - bpp - static_cast<int>(bit & 7);
    return (row[bit >> 3] >> shift) & ((1 << bpp) - 1);
}

// ----- Alpha repair -----------------------------------------------------

namespace {

// The colour bytes of a format-5 pixel and of a table entry, in one form.
struct AlphaPixel {
    uint8_t a, r, g, b;
};

AlphaPixel AlphaFromWord(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

uint32_t AlphaToWord(AlphaPixel p)
{
    return uint32_t{p.a} << 24 | uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b;
}

// Applies `fn` to every table entry in use (indexed formats) or every pixel
// from row `startRow` on (format 5) as a word 0xAARRGGBB.
template <class Fn>
void ForEachAlphaWord(SBitmap& bm, int startRow, bool tableToo, Fn fn)
{
    // The table has no rows, so for indexed bitmaps tableToo decides alone and startRow plays no
    // part.
    if (bm.IsIndexed()) {
        if (!tableToo || !bm.colorTable)
            return;
        const int32_t n = std::clamp(bm.colorTable->n, 0, 256);
        for (int32_t i = 0; i < n; ++i)
            bm.colorTable->colors[i].all = fn(bm.colorTable->colors[i].all);
    } else if (bm.format == SBitmapCore::format32 && bm.bits) {
        for (int32_t y = std::max(startRow, 0); y < bm.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(bm.bits + static_cast<int64_t>(y) * bm.rowBytes);
            for (int32_t x = 0; x < bm.width; ++x)
                row[x] = fn(row[x]);
        }
    }
}

} // namespace

void SBitmap::SetAlpha()
{
    transparent = false;
    if (!bits)
        return;
    if (IsIndexed()) {
        if (colorTable)
            for (SRGB& c : colorTable->colors)
                c.rgb.alpha = 255;
    } else if (format == format32) {
        ForEachAlphaWord(*this, 0, false, [](uint32_t v) { return v | 0xff000000u; });
    }
}

void SBitmap::GuessAlpha(int& mode, SRGB& background, bool force) const
{
    mode = 0;
    background.all = 0;
    if (!bits || !SBitmapFormatIsValid(format))
        return;
    bool anyTransparent = false;
    bool premultiplied = true;
    bool allZeroAlpha = true;
    bool colourAboveAlpha = false;
    auto visit = [&](uint32_t word) {
        const AlphaPixel p = AlphaFromWord(word);
        if (p.a == 0) {
            // The colour left under a fully transparent pixel is taken as the background; the last
            // such pixel visited wins, so 0x00ffffff yields opaque white.
            background.all = (word & 0x00ffffffu) | 0xff000000u;
            anyTransparent = true;
        } else {
            allZeroAlpha = false;
            if (p.a != 255)
                anyTransparent = true;
        }
        if (p.a < p.r || p.a < p.g || p.a < p.b) {
            premultiplied = false;
            colourAboveAlpha = true;
        }
    };
    if (IsIndexed()) {
        if (!colorTable)
            return;
        const int32_t n = std::clamp(colorTable->n, 0, 256);
        for (int32_t i = 0; i < n; ++i)
            visit(colorTable->colors[i].all);
    } else {
        for (int32_t y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<int64_t>(y) * rowBytes);
            for (int32_t x = 0; x < width; ++x)
                visit(row[x]);
        }
    }
    // An alpha of 0 everywhere is taken as a channel that carries no information. Mode 0 then
    // makes AdjustAlpha turn the image opaque instead of blank, unless force is set.
    if (!anyTransparent || (allZeroAlpha && !force))
        return;
    // Any colour in the background selects mode 1, even when channels exceed their alpha. Without
    // one, a single word such as 0x80ff0000, red 255 over alpha 128, is enough for mode 2.
    const bool backgroundHasColour = (background.all & 0x00ffffffu) != 0;
    if (backgroundHasColour || premultiplied)
        mode = 1;
    else if (colourAboveAlpha)
        mode = 2;
}

void SBitmap::AdjustAlpha(int mode, SRGB background, int startRow)
{
    if (mode == 0) {
        SetAlpha();
        return;
    }
    if (!bits)
        return;
    transparent = true;
    const bool blackBackground = (background.all & 0x00ffffffu) == 0;
    if (mode == 1 && blackBackground)
        return;
    const AlphaPixel bg = AlphaFromWord(background.all);
    // Only a call that starts at the top converts the colour table, so calls for later rows do not
    // apply the change to it again.
    ForEachAlphaWord(*this, startRow, startRow <= 0, [&](uint32_t word) {
        AlphaPixel p = AlphaFromWord(word);
        if (p.a == 255)
            return word;
        if (p.a == 0)
            return uint32_t{0};
        const int a = p.a;
        if (mode == 2) {
            // Opaque words have returned already, so a is at most 254 and a + 1 fits a byte. Red
            // 255 at alpha 128 becomes red 127 at alpha 129.
            auto mul = [a](uint8_t c) { return static_cast<uint8_t>(std::min(c * a / 256, a + 1)); };
            p.r = mul(p.r);
            p.g = mul(p.g);
            p.b = mul(p.b);
            p.a = static_cast<uint8_t>(a + 1);
        } else {
            auto unmatte = [a](uint8_t c, uint8_t b) {
                // Takes the background's share out of the channel. Over white at alpha 128, a
                // channel of 255 loses 127 * 255 / 256 = 126; the remaining 129 is clamped to 128
                // to stay within the alpha.
                return static_cast<uint8_t>(std::clamp(c - (255 - a) * b / 256, 0, a));
            };
            p.r = unmatte(p.r, bg.r);
            p.g = unmatte(p.g, bg.g);
            p.b = unmatte(p.b, bg.b);
        }
        return AlphaToWord(p);
    });
}

void SBitmap::CleanUpAlpha()
{
    int mode = 0;
    SRGB background;
    GuessAlpha(mode, background, false);
    AdjustAlpha(mode, background, 0);
}
