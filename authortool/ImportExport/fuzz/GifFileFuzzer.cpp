// Reads the input as a GIF file's bytes into a bitmap.
#include "ImportExport/GifFileReader.h"

#include <cstddef>
#include <cstdint>

#include "playerengine/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SBitmap bitmap;
    gifcodec::DecodeGIF(data, size, bitmap);
    return 0;
}
