/*
 * Builds a one-frame SWF movie in memory around a single bitmap. The pixels are sampled,
 * compressed and stored as character 1; a rectangular shape, character 2, is filled with them and
 * placed on the stage. Bits packs the fields that are not byte-sized, while U16, U32 and Tag write
 * the byte-aligned parts. The tags are collected in their own buffer first, then appended to the
 * header, whose length field is filled in last. An empty vector means there were no usable pixels
 * or that compression failed.
 */
#include "Library/panel/BitmapPreviewMovie.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "ObjectStore/MediaBits.h"

namespace librarypanel {

namespace {

// This limit also keeps the shape encodable: 1024 pixels are 20480 twips, which take 16 signed
// bits, and StraightEdge can write at most 17.
constexpr int kMostSide = 1024;
constexpr int kTwips = 20;

// Bits, most significant first, as SWF records pack them.
class Bits {
public:
    // Bits of the value above count are dropped. PutSigned relies on this for negative numbers:
    // -20 in 6 bits goes out as 101100, its two's complement cut to length.
    void Put(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = static_cast<std::uint8_t>(m_byte << 1 | ((value >> i) & 1));
            if (++m_used == 8)
                Flush();
        }
    }
    void PutSigned(std::int32_t value, int count) { Put(static_cast<std::uint32_t>(value), count); }
    void Align()
    {
        if (m_used > 0) {
            // The bits gathered so far move to the top of the byte and zeros fill the rest: 101
            // becomes 10100000.
            m_byte = static_cast<std::uint8_t>(m_byte << (8 - m_used));
            Flush();
        }
    }
    // Pads the last byte before handing out the buffer, so writing must be finished by then. A
    // second call finds nothing to pad, which is why callers can take begin() and end() from
    // separate calls.
    std::vector<std::uint8_t>& Bytes()
    {
        Align();
        return m_bytes;
    }

private:
    void Flush()
    {
        m_bytes.push_back(m_byte);
        m_byte = 0;
        m_used = 0;
    }
    std::vector<std::uint8_t> m_bytes;
    std::uint8_t m_byte = 0;
    int m_used = 0;
};

// Bits a signed value needs.
int SignedBits(std::int32_t value)
{
    // -(value + 1) avoids overflow on the lowest int32 and gives negatives their exact width. The
    // count starts at 1 for the sign: 0 and -1 need 1 bit, 20480 needs 15 + 1 = 16.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value < 0 ? -(value + 1) : value);
    int bits = 1;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

void PutRect(Bits& bits, std::int32_t width, std::int32_t height)
{
    // One width serves all four fields, so the larger side decides it. The order is left, right,
    // top, bottom, with left and top at 0.
    const int n = std::max(SignedBits(width), SignedBits(height));
    bits.Put(static_cast<std::uint32_t>(n), 5);
    bits.PutSigned(0, n);
    bits.PutSigned(width, n);
    bits.PutSigned(0, n);
    bits.PutSigned(height, n);
    bits.Align();
}

void U16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

void U32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i) & 0xFF));
}

void Tag(std::vector<std::uint8_t>& out, unsigned code, const std::vector<std::uint8_t>& body)
{
    // Short bodies keep their length in the low 6 bits of the header: code 9 with 3 bytes is 9 <<
    // 6 | 3 = 0x0243, stored as 43 02. The value 0x3F announces a separate 32-bit length, so a
    // body of exactly 63 bytes already needs the long form.
    if (body.size() < 0x3F) {
        U16(out, code << 6 | static_cast<unsigned>(body.size()));
    } else {
        U16(out, code << 6 | 0x3F);
        U32(out, static_cast<std::uint32_t>(body.size()));
    }
    out.insert(out.end(), body.begin(), body.end());
}

// Handles horizontal or vertical edges only; when dx is not 0, dy is ignored.
void StraightEdge(Bits& bits, std::int32_t dx, std::int32_t dy)
{
    const bool vertical = dx == 0;
    const int n = std::max(2, SignedBits(vertical ? dy : dx));
    bits.Put(1, 1);  // edge
    bits.Put(1, 1);  // straight
    // The width is stored less 2 in 4 bits, hence the minimum of 2 above and a maximum of 17.
    bits.Put(static_cast<std::uint32_t>(n - 2), 4);
    bits.Put(0, 1);  // not general
    bits.Put(vertical ? 1 : 0, 1);
    bits.PutSigned(vertical ? dy : dx, n);
}

} // namespace

std::vector<std::uint8_t> BitmapPreviewMovie(const CMediaBits& item)
{
    const SBitmapCore& bitmap = item.bitmap;
    if (!bitmap.bits || bitmap.width <= 0 || bitmap.height <= 0 || bitmap.PixelBytes() <= 0)
        return {};
    const double scale = std::min(1.0, static_cast<double>(kMostSide) / std::max(bitmap.width, bitmap.height));
    // The lower bound of 1 keeps very thin bitmaps visible: 4096 x 2 gets scale 0.25, and its
    // height of 0.5 would otherwise be cut to 0.
    const int width = std::max(1, static_cast<int>(bitmap.width * scale));
    const int height = std::max(1, static_cast<int>(bitmap.height * scale));

    // Premultiplied alpha, red, green, blue per pixel, compressed.
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Takes one source pixel per target pixel without averaging; the clamp keeps rounding in
        // the division from stepping past the last row.
        const int sy = std::min(bitmap.height - 1, static_cast<int>(y / scale));
        for (int x = 0; x < width; ++x) {
            const int sx = std::min(bitmap.width - 1, static_cast<int>(x / scale));
            const std::uint32_t argb = bitmap.GetRGBPixel(sx, sy);
            for (int shift : {24, 16, 8, 0})
                pixels.push_back(static_cast<std::uint8_t>(argb >> shift & 0xFF));
        }
    }
    // packedSize goes in as the buffer's capacity and comes back as the bytes written, so the
    // buffer is cut to it afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(pixels.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, pixels.data(), static_cast<uLong>(pixels.size()), 6) != Z_OK)
        return {};
    packed.resize(packedSize);

    const std::int32_t w = width * kTwips, h = height * kTwips;
    std::vector<std::uint8_t> tags;
    // From SWF 8 on this tag has to be the first, and the header below declares version 10.
    Tag(tags, 69, {0, 0, 0, 0});        // file attributes: nothing special
    Tag(tags, 9, {0xFF, 0xFF, 0xFF});   // white background
    {
        std::vector<std::uint8_t> body;
        // Character id 1, which the shape's fill refers to. The shape has id 2, which the
        // placement refers to, so these tags must stay in this order.
        U16(body, 1);
        body.push_back(5);  // 32-bit pixels
        U16(body, static_cast<unsigned>(width));
        U16(body, static_cast<unsigned>(height));
        body.insert(body.end(), packed.begin(), packed.end());
        Tag(tags, 36, body);  // the bitmap with alpha
    }
    {
        std::vector<std::uint8_t> body;
        U16(body, 2);
        Bits bounds;
        PutRect(bounds, w, h);
        body.insert(body.end(), bounds.Bytes().begin(), bounds.Bytes().end());
        body.push_back(1);     // one fill style:
        // Both values clip the bitmap instead of repeating it; 0x43 also turns smoothing off.
        body.push_back(item.allowSmoothing ? 0x41 : 0x43);  // the clipped bitmap
        U16(body, 1);
        Bits matrix;           // pixels to twips
        // A 16.16 fixed-point factor of 20, since a bitmap fill counts one pixel as one twip
        // unless scaled. It takes 22 signed bits, which fits the 5-bit width field.
        constexpr std::int32_t kScale = kTwips << 16;
        const int n = SignedBits(kScale);
        matrix.Put(1, 1);
        matrix.Put(static_cast<std::uint32_t>(n), 5);
        matrix.PutSigned(kScale, n);
        matrix.PutSigned(kScale, n);
        matrix.Put(0, 1);  // no rotation
        matrix.Put(0, 5);  // no translation
        body.insert(body.end(), matrix.Bytes().begin(), matrix.Bytes().end());
        body.push_back(0);     // no line styles
        Bits shape;
        // Style indexes in this shape are therefore 1 bit wide, the width used for the fill index
        // after the move.
        shape.Put(1, 4);       // fill bits
        shape.Put(0, 4);       // line bits
        shape.Put(0, 1);       // a style change:
        shape.Put(0, 1);       // no new styles
        shape.Put(0, 1);       // no line style
        shape.Put(0, 1);       // no fill style 1
        shape.Put(1, 1);       // fill style 0
        shape.Put(1, 1);       // move to
        shape.Put(1, 5);
        shape.PutSigned(0, 1);
        shape.PutSigned(0, 1);
        shape.Put(1, 1);       // fill style 0 is the bitmap
        // Right, down, left and up by the full size, ending at the starting corner so that the
        // outline is closed.
        StraightEdge(shape, w, 0);
        StraightEdge(shape, 0, h);
        StraightEdge(shape, -w, 0);
        StraightEdge(shape, 0, -h);
        shape.Put(0, 6);       // end
        body.insert(body.end(), shape.Bytes().begin(), shape.Bytes().end());
        Tag(tags, 2, body);
    }
    {
        std::vector<std::uint8_t> body{0x02};  // a character
        U16(body, 1);                          // depth
        U16(body, 2);
        Tag(tags, 26, body);
    }
    // Shows the frame with what was placed so far, then ends the movie.
    Tag(tags, 1, {});
    Tag(tags, 0, {});

    // The four zero bytes hold the place of the file length.
    std::vector<std::uint8_t> movie{'F', 'W', 'S', 10, 0, 0, 0, 0};
    Bits frame;
    PutRect(frame, w, h);
    movie.insert(movie.end(), frame.Bytes().begin(), frame.Bytes().end());
    // The rate is 8.8 fixed point, stored low byte first as 00 18; the next field is the frame
    // count.
    U16(movie, 24 << 8);  // 24 frames a second
    U16(movie, 1);
    movie.insert(movie.end(), tags.begin(), tags.end());
    // The length covers the whole file, the 8 bytes at its start included, so it is known only
    // now.
    const std::uint32_t length = static_cast<std::uint32_t>(movie.size());
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = static_cast<std::uint8_t>(length >> (8 * i) & 0xFF);
    return movie;
}

} // namespace librarypanel
