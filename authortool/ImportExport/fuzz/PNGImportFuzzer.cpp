// Reads untrusted bytes as a PNG file into a bitmap item, as pasting,
// component icons and the import of files do. Damaged and oversized images
// must answer false, never crash or claim memory beyond the bitmap limits;
// what is read is premultiplied.
#include <cstddef>
#include <cstdint>

#include "ImportExport/PNGImport.h"
#include "ObjectStore/MediaBits.h"
#include "playerengine/Bitmap.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_PNGImport_fuzzer)(const uint8_t* data, size_t size)
{
    CMediaBits item;
    // Lossless already: no compression trial, only the reading.
    item.compressionKind = CMediaBits::kLossless;
    if (!ImportPNG(CString(), nullptr, &item, false, nullptr, false, data, size, true))
        return 0;
    const SBitmap& pixels = item.bitmap;
    if (pixels.format != SBitmapCore::format32)
        return 0;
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
