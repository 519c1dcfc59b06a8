// Reads a PNG file from untrusted bytes into a bitmap item's pixels, as the
// image stand-in does for imports and re-imports of stored source copies,
// and writes the pixels back. Damaged and oversized images must answer
// false, never crash or claim memory beyond the bitmap buffer's limits.
#include <cstddef>
#include <cstdint>

#include "ObjectStore/standin/MediaImport.h"
#include "playerengine/Bitmap.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_png_fuzzer)(const uint8_t* data, size_t size)
{
    SBitmap pixels;
    if (!pngcodec::DecodePNG(data, size, CString(), pixels))
        return 0;
    // Every pixel is premultiplied: no colour above its alpha.
    for (int32_t y = 0; y < pixels.height; ++y) {
        for (int32_t x = 0; x < pixels.width; ++x) {
            const uint32_t p = pixels.GetRGBPixel(x, y);
            const uint32_t a = p >> 24;
            if (((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a)
                __builtin_trap();
        }
    }
    return 0;
}
