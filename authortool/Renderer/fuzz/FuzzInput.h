// The byte reader and the pixel check the renderer's fuzz targets share.
#pragma once

#include "Geometry/Path.h"
#include "playerengine/BitBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace renderfuzz {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool More() const { return pos < size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    uint32_t Long() { return Word() | static_cast<uint32_t>(Word()) << 16; }
    // Mostly on the buffer (twips at 20 per pixel), sometimes anywhere.
    SCOORD Coord()
    {
        const uint8_t b = Byte();
        if (b < 200)
            return static_cast<SCOORD>(b) * 3 - 60;
        if (b < 250)
            return static_cast<SCOORD>(static_cast<int16_t>(Word()));
        return static_cast<SCOORD>(Long());
    }
};

// Every pixel must be valid premultiplied colour: no channel above alpha.
inline void Check(const CBitBuffer& bits)
{
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t p = bits.Pixel(x, y);
            const uint32_t a = p >> 24;
            if (((p >> 16) & 255) > a || ((p >> 8) & 255) > a || (p & 255) > a) {
                std::fprintf(stderr, "pixel (%d, %d) is 0x%08x: a channel above alpha\n", x, y, p);
                std::abort();
            }
        }
}

} // namespace renderfuzz
