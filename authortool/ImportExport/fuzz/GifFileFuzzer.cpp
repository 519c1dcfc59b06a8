// Reads the input as a GIF file's bytes into a bitmap.
#include "ImportExport/GifFileReader.h"

#include <cstddef>
#include <cstdint>

#include "playerengine/Bitmap.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_GifFileReader_fuzzer)(const uint8_t* data, size_t size)
{
    SBitmap bitmap;
    gifcodec::DecodeGIF(data, size, bitmap);
    return 0;
}
