// Reads untrusted bytes as a GIF stream image by image into one bitmap, as
// the GIF import does. Damaged streams raise the not-supported exception;
// nothing may crash or claim memory beyond the bitmap limits, and every
// image painted stays within the bitmap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ImportExport/GifReader.h"
#include "mivrel/Exceptions.h"
#include "playerengine/Bitmap.h"
#include "testing/FuzzTarget.h"

namespace {

// The reader over the fuzzer's bytes instead of a file.
class MemoryGifReader : public GifReader {
public:
    MemoryGifReader(const uint8_t* data, size_t size, SBitmap* bitmap)
        : GifReader(nullptr, bitmap), m_data(data), m_size(size)
    {
    }
    bool ReadOK(void* buffer, size_t length) override
    {
        if (m_size - m_position < length)
            return false;
        std::memcpy(buffer, m_data + m_position, length);
        m_position += length;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

} // namespace

KESTO_FUZZ_TARGET(kesto_GifReader_fuzzer)(const uint8_t* data, size_t size)
{
    SBitmap bitmap;
    try {
        MemoryGifReader reader(data, size, &bitmap);
        if (!reader.ReadHeader())
            return 0;
        for (int images = 0; images < 64 && reader.ReadImage(); ++images)
            if (!bitmap.bits || bitmap.format != SBitmapCore::format8 || bitmap.width < 1 || bitmap.height < 1)
                __builtin_trap();
    } catch (const CException&) {
    }
    return 0;
}
