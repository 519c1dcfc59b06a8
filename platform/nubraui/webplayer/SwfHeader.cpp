/*
 * Checks a SWF movie held in memory and reads its stage size, frame rate and frame count.
 * ReadSwfHeader takes the declared length from the first 8 bytes, makes a body of just that size
 * and fills it by plain copy, zlib or LZMA, as the first letter says. Bits then reads the stage
 * rectangle at the body's start; rate and count follow at the next whole byte. A failed check ends
 * in Refused, whose result stays invalid and carries the reason.
 */
#include "SwfHeader.h"

#include <lzma.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace webplayer {

namespace {

// Lowest byte first, whatever the machine's own order: D2 04 00 00 gives 1234.
std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// The body after the 8-byte header, decompressed; false when the stream is
// damaged or ends early.
bool Inflate(const std::uint8_t* in, std::size_t size, std::vector<std::uint8_t>& out)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // The output must be full. Z_BUF_ERROR with no room left means the stream holds more than the
    // header declares, which is accepted; with room left, the input ended early.
    const bool ok = (result == Z_STREAM_END || (result == Z_BUF_ERROR && stream.avail_out == 0)) && stream.avail_out == 0;
    inflateEnd(&stream);
    return ok;
}

// LZMA bodies: 4 bytes of compressed length, 5 of properties, then the raw
// stream.
bool Unlzma(const std::uint8_t* in, std::size_t size, std::vector<std::uint8_t>& out)
{
    if (size < 9)
        return false;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, in + 4, 5) != LZMA_OK)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    const bool started = lzma_raw_decoder(&stream, filters) == LZMA_OK;
    // lzma_properties_decode allocated the options, with malloc since no allocator was given, so
    // they are freed here whether or not the decoder started.
    free(filters[0].options);
    if (!started)
        return false;
    stream.next_in = in + 9;
    stream.avail_in = size - 9;
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK && stream.avail_out > 0 && stream.avail_in > 0)
        result = lzma_code(&stream, LZMA_RUN);
    // All input is in and output is still missing: LZMA_FINISH says that no more comes, so the
    // decoder hands out what it still holds.
    if (result == LZMA_OK && stream.avail_out > 0)
        result = lzma_code(&stream, LZMA_FINISH);
    const bool ok = stream.avail_out == 0 && (result == LZMA_OK || result == LZMA_STREAM_END);
    lzma_end(&stream);
    return ok;
}

struct Bits {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t bit = 0;
    bool failed = false;
    std::uint32_t Read(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (bit / 8 >= size) {
                failed = true;
                return 0;
            }
            value = (value << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1);
            ++bit;
        }
        return value;
    }
    std::int32_t ReadSigned(int count)
    {
        const std::uint32_t value = Read(count);
        // Extends the sign bit upwards: five bits 11110 read as 30, bit 16 is set, and the result
        // is -2. The count comes from a 5-bit field, so it is at most 31 and the shifts stay in
        // range.
        if (count > 0 && (value & (1u << (count - 1))))
            return static_cast<std::int32_t>(value | ~((1u << count) - 1));
        return static_cast<std::int32_t>(value);
    }
};

SwfHeader Refused(const char* why)
{
    SwfHeader header;
    header.problem = why;
    return header;
}

} // namespace

SwfHeader ReadSwfHeader(const std::uint8_t* bytes, std::size_t length)
{
    if (!bytes || length < 8)
        return Refused("The file is too short to be a SWF movie.");
    const char signature = static_cast<char>(bytes[0]);
    if ((signature != 'F' && signature != 'C' && signature != 'Z') || bytes[1] != 'W' || bytes[2] != 'S')
        return Refused("The file is no SWF movie.");
    const std::uint32_t declared = Le32(bytes + 4);
    // The smallest body is 5 bytes: one for a rectangle with zero-bit edges, two for the rate, two
    // for the count.
    if (declared < 8 + 5)
        return Refused("The movie's header gives a length too short for a movie.");
    if (declared > kMaxMovieBytes)
        return Refused("The movie is too large to play.");
    std::vector<std::uint8_t> body(declared - 8);
    if (signature == 'F') {
        if (length < declared)
            return Refused("The movie is shorter than its header says: it is cut or damaged.");
        std::memcpy(body.data(), bytes + 8, body.size());
    } else if (signature == 'C') {
        if (!Inflate(bytes + 8, length - 8, body))
            return Refused("The movie's compressed data is damaged or cut.");
    } else if (!Unlzma(bytes + 8, length - 8, body)) {
        return Refused("The movie's compressed data is damaged or cut.");
    }
    Bits bits{body.data(), body.size()};
    const int n = static_cast<int>(bits.Read(5));
    const std::int32_t xmin = bits.ReadSigned(n), xmax = bits.ReadSigned(n);
    const std::int32_t ymin = bits.ReadSigned(n), ymax = bits.ReadSigned(n);
    // Rounds up to a whole byte: with 15-bit edges, 5 + 4 * 15 = 65 bits are read and the rate
    // starts at byte 9.
    const std::size_t at = (bits.bit + 7) / 8;
    if (bits.failed || at + 4 > body.size())
        return Refused("The movie's header is damaged.");
    SwfHeader header;
    header.version = bytes[3];
    // Edges are in twentieths of a pixel: 0 to 11000 gives 550.
    const std::int64_t width = (std::int64_t(xmax) - xmin) / 20, height = (std::int64_t(ymax) - ymin) / 20;
    if (width < 0 || height < 0 || width > 16384 || height > 16384)
        return Refused("The movie's stage size is damaged.");
    header.width = static_cast<std::int32_t>(width);
    header.height = static_cast<std::int32_t>(height);
    // Fixed point with the fraction first: bytes 80 18 give 24 + 128 / 256 = 24.5.
    header.frameRate = body[at + 1] + body[at] / 256.0;
    header.frameCount = body[at + 2] | (body[at + 3] << 8);
    header.valid = true;
    return header;
}

} // namespace webplayer
