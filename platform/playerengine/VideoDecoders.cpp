/*
 * Finds a frame's pixel size in the first bytes of its compressed data, by two separate routes:
 * one needs a bit reader because its header fields straddle bytes, the other picks whole bytes.
 * Both zero the outputs before any check, so an early refusal leaves 0 by 0. The decoder comes
 * from an open call and goes back to the matching close; the size calls only test it for null, so
 * frames may be asked about in any order.
 */
#include "playerengine/VideoDecoders.h"

struct VideoDecompressor
{
    int maxWidth = 0;
    int maxHeight = 0;
    bool vp6 = false;
};

namespace {

// Reads bits most significant first; past the end reads fail.
class BitReader
{
public:
    BitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Running out midway does not give back the bits already consumed, so a caller has to stop at
    // the first false. A count above 32 would push the earliest bits out of the value.
    bool Read(int count, unsigned& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_bit >= m_size * 8)
                return false;
            value = (value << 1) | ((m_data[m_bit / 8] >> (7 - m_bit % 8)) & 1u);
            ++m_bit;
        }
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_bit = 0;
};

}  // namespace

VideoDecompressor* DecompressOpen(int maxWidth, int maxHeight)
{
    auto* decoder = new VideoDecompressor;
    decoder->maxWidth = maxWidth;
    decoder->maxHeight = maxHeight;
    return decoder;
}

bool DecompressGetFrameAttributes(VideoDecompressor* decoder, const uint8_t* data, size_t size, int& width,
                                  int& height)
{
    width = height = 0;
    if (!decoder || !data)
        return false;
    BitReader bits(data, size);
    unsigned startCode = 0;
    unsigned version = 0;
    unsigned reference = 0;
    unsigned format = 0;
    // The order of the reads is the layout: 17 + 5 + 8 + 3 = 33 bits, so at least five bytes.
    // Leading bytes 00 00 80 match the start code, its last bit being the top bit of the third
    // byte.
    if (!bits.Read(17, startCode) || startCode != 1 || !bits.Read(5, version) || version > 1 ||
        !bits.Read(8, reference) || !bits.Read(3, format))
        return false;
    static const int kSizes[7][2] = {{0, 0}, {0, 0}, {352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
    unsigned w = 0;
    unsigned h = 0;
    if (format == 0 || format == 1) {
        const int count = format == 0 ? 8 : 16;
        if (!bits.Read(count, w) || !bits.Read(count, h))
            return false;
    } else if (format < 7) {
        w = static_cast<unsigned>(kSizes[format][0]);
        h = static_cast<unsigned>(kSizes[format][1]);
    } else {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return width > 0 && height > 0;
}

void DecompressClose(VideoDecompressor* decoder)
{
    delete decoder;
}

VideoDecompressor* DecompressVP6Open()
{
    auto* decoder = new VideoDecompressor;
    decoder->vp6 = true;
    return decoder;
}

bool DecompressVP6GetFrameAttributes(VideoDecompressor* decoder, const uint8_t* data, size_t size, int& width,
                                     int& height)
{
    width = height = 0;
    if (!decoder || !data || size < 2)
        return false;
    // Byte 0: inter frame (bit 7), quantizer, separate partitions (bit 0).
    if (data[0] & 0x80)
        return false;
    const bool separated = (data[0] & 1) != 0;
    const int profile = (data[1] >> 1) & 3;
    // A partition offset of two bytes precedes the size when the
    // coefficients are separate or the profile is the simple one.
    const size_t at = separated || profile == 0 ? 4 : 2;
    // Both size bytes must lie inside the data: 6 bytes with the offset present, 4 without.
    if (size < at + 2)
        return false;
    const int rows = data[at];
    const int columns = data[at + 1];
    if (rows == 0 || columns == 0)
        return false;
    // Rows 15 and columns 20 give 320 by 240.
    width = columns * 16;
    height = rows * 16;
    return true;
}

void DecompressVP6Close(VideoDecompressor* decoder)
{
    delete decoder;
}
