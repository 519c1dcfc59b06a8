// The stand-in player on what movies place besides shapes: bitmap fills,
// masks, static text and text fields in embedded fonts, and buttons that
// follow the mouse; damaged definitions are left out, never read past.
#include "TestMovie/standin/FramePlayer.h"
#include "TestMovie/tests/TestPlayers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes the bits and bytes of a small movie.
class ContentSwfWriter {
public:
    // Writes the low n bits of value, highest bit first, filling each byte from its top. On a
    // fresh writer, Bits(5, 3) adds the byte 0xA0 and leaves m_bit at 3, so the next call goes on
    // in the same byte.
    void Bits(std::uint32_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            // m_bit 0 means that the last byte is full or that there is none, so a zero byte is
            // added before a bit is set in it. The bits that are not set later stay 0, which is
            // why padding needs no work.
            if (m_bit == 0)
                m_bytes.push_back(0);
            if ((value >> i) & 1)
                m_bytes.back() |= static_cast<std::uint8_t>(0x80 >> m_bit);
            m_bit = (m_bit + 1) % 8;
        }
    }
    // Masks a negative value to its two's complement in n bits: -1 in 10 bits is written as 0x3FF.
    // n must stay below 32, as the shift by 32 is undefined, and the value must fit in n signed
    // bits or it reads back as another number.
    void SBits(std::int32_t value, int n) { Bits(static_cast<std::uint32_t>(value) & ((1u << n) - 1), n); }
    // Ends the current byte. Its unused low bits are already 0, so forgetting the position is
    // enough, and a second call in a row changes nothing.
    void Align() { m_bit = 0; }
    // Starts on a byte boundary whatever bits came before, and keeps the low eight bits of the
    // value.
    void U8(int value)
    {
        Align();
        m_bytes.push_back(static_cast<std::uint8_t>(value));
    }
    // Low byte first, the order of whole numbers in an SWF file: 1000 becomes E8 03. The bit
    // fields above go highest bit first instead.
    void U16(int value)
    {
        U8(value & 0xFF);
        U8((value >> 8) & 0xFF);
    }
    // The zero byte ends the string for the reader, so a text with a zero inside it would end
    // there. The cast to unsigned char keeps characters above 127 from becoming negative.
    void Text(const std::string& text)
    {
        for (char c : text)
            U8(static_cast<unsigned char>(c));
        U8(0);
    }
    void Append(const std::vector<std::uint8_t>& bytes)
    {
        Align();
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    // The order is both x values, then both y values, unlike RectangleRecords, which takes corner
    // by corner. Five bits give the width of the four fields, here 16, so the coordinates must lie
    // between -32768 and 32767. The 69 bits are padded to nine bytes.
    void Rect(int x0, int x1, int y0, int y1)
    {
        Align();
        Bits(16, 5);
        for (int v : {x0, x1, y0, y1})
            SBits(v, 16);
        Align();
    }
    // Scale (fixed 16.16 when not 1) and translation in twips.
    void Matrix(double scale, int tx, int ty)
    {
        Align();
        if (scale != 1) {
            Bits(1, 1);
            // 31 is the largest width that the five-bit field can state. It leaves room for a
            // scale below 16384; the largest one in these tests, 400, is 400 * 65536 = 26214400.
            Bits(31, 5);
            SBits(static_cast<std::int32_t>(scale * 65536), 31);
            SBits(static_cast<std::int32_t>(scale * 65536), 31);
        } else {
            Bits(0, 1);
        }
        // No rotation or skew. The translation follows without a flag of its own, as it is part of
        // every matrix.
        Bits(0, 1);
        Bits(16, 5);
        SBits(tx, 16);
        SBits(ty, 16);
        Align();
    }
    void IdentityColourTransform()
    {
        Align();
        // Two clear flags say that neither added nor multiplied terms follow. The width field
        // still has to be there, so the whole transform is the single byte 0x04.
        Bits(0, 2);
        Bits(1, 4);
        Align();
    }
    // Shape records of a rectangle filled with style 1 (as fill 0 for glyphs).
    void RectangleRecords(int x0, int y0, int x1, int y1, int fillBits, bool asGlyph)
    {
        Align();
        // The widths of the fill and line style indices. With a line width of 0 no line index is
        // written anywhere in the records.
        Bits(static_cast<std::uint32_t>(fillBits), 4);
        Bits(0, 4);
        // A 0 bit starts a style change record, and its five flags say which fields follow. 0x05
        // sets the flags for fill 1 and the move, 0x03 those for fill 0 and the move. The fields
        // have to follow in the order move, then style index.
        Bits(0, 1);
        Bits(asGlyph ? 0x03 : 0x05, 5);  // move, and fill 0 or fill 1
        Bits(16, 5);
        SBits(x0, 16);
        SBits(y0, 16);
        Bits(1, static_cast<int>(fillBits));
        // The four edges are offsets from the point reached so far: right, down, left and up. They
        // add up to zero, so the outline closes at (x0, y0). Each offset must fit in 16 signed
        // bits.
        for (auto [dx, dy] : {std::pair{x1 - x0, 0}, {0, y1 - y0}, {x0 - x1, 0}, {0, y0 - y1}}) {
            // Two set bits mean a straight edge. The width is stored less two, so 14 stands for 16
            // bits, and the next bit says that both dx and dy follow, even where one of them is 0.
            Bits(0x3, 2);
            Bits(14, 4);  // 16 bits
            Bits(1, 1);
            SBits(dx, 16);
            SBits(dy, 16);
        }
        // Six zero bits, a style change record without any flag, end the shape.
        Bits(0, 6);
        Align();
    }
    // Hands over the bytes and ends the use of this writer: m_bit is not reset, so further bits
    // could refer to a last byte that is gone.
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    // When m_bit is not 0, the last byte here is partly filled and must stay the last until Align
    // is called. U8 and Append call it before they add whole bytes.
    std::vector<std::uint8_t> m_bytes;
    // The number of bits used in the last byte, 0 to 7.
    int m_bit = 0;
};

// Adds one tag, its header and then its body. It serves the movie's main list of tags and also the
// list inside a sprite, since both have the same form.
void AddContentTag(std::vector<std::uint8_t>& movie, int code, const std::vector<std::uint8_t>& body)
{
    const auto push16 = [&](unsigned v) {
        movie.push_back(static_cast<std::uint8_t>(v & 0xFF));
        movie.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // A short header packs the code and a length up to 62 into 16 bits: code 9 with three bytes is
    // 9 * 64 + 3 = 0x0243, written 43 02. The length 63 is kept as the sign that a 32-bit length
    // follows, so a body of exactly 63 bytes takes the long form.
    if (body.size() < 63) {
        push16(static_cast<unsigned>(code << 6) | static_cast<unsigned>(body.size()));
    } else {
        push16(static_cast<unsigned>(code << 6) | 63u);
        push16(static_cast<unsigned>(body.size() & 0xFFFF));
        push16(static_cast<unsigned>(body.size() >> 16));
    }
    movie.insert(movie.end(), body.begin(), body.end());
}

// A movie of 100 by 100 pixels on white, of `frames` frames (the tags
// holding the ShowFrame of all but the last), holding `tags`.
std::vector<std::uint8_t> ContentMovie(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& tags, int frames = 1)
{
    ContentSwfWriter header;
    header.Rect(0, 2000, 0, 2000);
    // The frame rate is a fixed-point number with its fraction in the low byte, so this is 12
    // frames a second.
    header.U16(12 << 8);
    // The count is written as given and not derived from the tags. A caller who asks for more
    // frames has to put the matching ShowFrame tags into `tags`.
    header.U16(frames);
    // The signature of an uncompressed movie, version 8, and four bytes for the file length, which
    // is known only after all tags are in.
    std::vector<std::uint8_t> movie = {'F', 'W', 'S', 8, 0, 0, 0, 0};
    const std::vector<std::uint8_t> frame = header.Take();
    movie.insert(movie.end(), frame.begin(), frame.end());
    // The background colour. The tests depend on it being white: a pixel that no shape covers is
    // expected to be 0xFFFFFFFF.
    AddContentTag(movie, 9, {0xFF, 0xFF, 0xFF});
    for (const auto& [code, body] : tags)
        AddContentTag(movie, code, body);
    AddContentTag(movie, 1, {});
    AddContentTag(movie, 0, {});
    const auto length = static_cast<std::uint32_t>(movie.size());
    // Fills in the length, low byte first. It counts the whole file including these eight bytes of
    // header.
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return movie;
}

// A rectangle shape of one colour (with alpha) or of a bitmap fill.
std::vector<std::uint8_t> ContentRectangle(int id, int x0, int y0, int x1, int y1, std::uint32_t argb, int bitmapId = 0,
                                           double bitmapScale = 1, int bitmapFill = 0x41)
{
    // Builds the body of a tag 32. Coordinates are in twips, 20 to a pixel, so 400 to 1200 covers
    // the pixels 20 to 60.
    ContentSwfWriter w;
    w.U16(id);
    w.Rect(x0, x1, y0, y1);
    w.U8(1);
    // Bitmap id 0 means a solid fill; with any other id `argb` is not used. The bitmap's matrix
    // starts at the rectangle's corner and its scale is in twips for a bitmap pixel, so 400 makes
    // each one 20 pixels wide.
    if (bitmapId) {
        w.U8(bitmapFill);
        w.U16(bitmapId);
        w.Matrix(bitmapScale, x0, y0);
    } else {
        w.U8(0);
        // The file wants red, green, blue, alpha while the value has alpha on top, hence the order
        // of the shifts: 0xFF123456 becomes 12 34 56 FF.
        for (int shift : {16, 8, 0, 24})
            w.U8(static_cast<int>((argb >> shift) & 0xFF));
    }
    // No line styles. The count has to be there all the same, as the shape records start right
    // after it.
    w.U8(0);
    w.RectangleRecords(x0, y0, x1, y1, 1, false);
    return w.Take();
}

std::vector<std::uint8_t> ContentPlace(int depth, int id, int tx = 0, int ty = 0, int clipDepth = 0)
{
    ContentSwfWriter w;
    // The flags say which fields follow: 0x02 the character id, 0x04 the matrix, 0x40 the clip
    // depth. A clip depth of 0 leaves its flag and its field out, which makes an ordinary
    // placement and not a mask.
    w.U8(0x06 | (clipDepth ? 0x40 : 0));
    w.U16(depth);
    w.U16(id);
    w.Matrix(1, tx, ty);
    if (clipDepth)
        w.U16(clipDepth);
    return w.Take();
}

// A lossless bitmap of 2 by 2 pixels: red, green / blue, white; `alpha`
// gives the tag with alpha, `mapped` the colour-mapped format.
std::vector<std::uint8_t> ContentBitmap(int id, bool mapped, bool alpha)
{
    // The uncompressed data. The mapped form is a table of four colours followed by the rows of
    // indices; the other form holds four bytes for each pixel, alpha first. `alpha` changes just
    // the table entries, because the 32-bit form has the fourth byte in both tags.
    std::vector<std::uint8_t> raw;
    const std::uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    if (mapped) {
        for (std::uint32_t c : colours) {
            for (int shift : {16, 8, 0})
                raw.push_back(static_cast<std::uint8_t>(c >> shift));
            if (alpha)
                raw.push_back(0xFF);
        }
        // Rows of two indices padded to four bytes.
        for (std::uint8_t index : {0, 1, 0, 0, 2, 3, 0, 0})
            raw.push_back(index);
    } else {
        for (std::uint32_t c : colours)
            for (int shift : {24, 16, 8, 0})
                raw.push_back(static_cast<std::uint8_t>(c >> shift));
    }
    // compressBound gives the largest size the result can have. compress then sets packedLength to
    // the real one, and the buffer is cut to it so that no unused bytes end up in the tag.
    uLongf packedLength = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedLength);
    // EXPECT and not ASSERT, because a fatal GoogleTest check returns without a value and so
    // cannot stand in a function that returns one.
    EXPECT_EQ(compress(packed.data(), &packedLength, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    packed.resize(packedLength);
    ContentSwfWriter w;
    // The header has fixed places that the test of damaged bitmaps overwrites: the id in bytes 0
    // and 1, the format in byte 2, the width in 3 and 4, the height in 5 and 6. The mapped format
    // adds the number of colours less one, so 3 stands for four.
    w.U16(id);
    w.U8(mapped ? 3 : 5);
    w.U16(2);
    w.U16(2);
    if (mapped)
        w.U8(3);
    w.Append(packed);
    return w.Take();
}

std::vector<std::uint32_t> DrawContent(const FramePlayer::MovieInfo& info, int side = 100)
{
    // The pixels start at 0, a value that no test expects, so a pixel the player leaves untouched
    // fails its check instead of passing for white. The default side gives one pixel for each
    // pixel of the movie.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side, 0);
    FramePlayer::DrawFrame(info, pixels.data(), side, side, side * 4);
    return pixels;
}

TEST(FramePlayerContentTest, ABitmapFillShowsItsPixelsInEveryLosslessForm)
{
    struct Case {
        const char* name;
        int code;
        bool mapped;
    };
    for (const Case& c : {Case{"32-bit", 20, false}, Case{"32-bit with alpha", 36, false}, Case{"mapped", 20, true},
                          Case{"mapped with alpha", 36, true}}) {
        SCOPED_TRACE(c.name);
        // The 2 by 2 bitmap at 20 pixels a bitmap pixel, over (20, 20) to (60, 60).
        const auto movie = ContentMovie({{c.code, ContentBitmap(1, c.mapped, c.code == 36)},
                                         {32, ContentRectangle(2, 400, 400, 1200, 1200, 0, 1, 400)},
                                         {26, ContentPlace(1, 2)}});
        FramePlayer::MovieInfo info;
        ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
        const auto pixels = DrawContent(info);
        auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 100 + x]; };
        // The four probes fall into different bitmap pixels. For (55, 25), (55 - 20) / 20 is 1.75
        // and (25 - 20) / 20 is 0.25, so it is column 1 of row 0, the green one.
        EXPECT_EQ(at(25, 25), 0xFFFF0000u);
        EXPECT_EQ(at(55, 25), 0xFF00FF00u);
        EXPECT_EQ(at(25, 55), 0xFF0000FFu);
        EXPECT_EQ(at(45, 45), 0xFFFFFFFFu);
        EXPECT_EQ(at(10, 10), 0xFFFFFFFFu) << "outside the shape";
    }
}

TEST(FramePlayerContentTest, ATiledBitmapFillRepeatsAndAClippedOneStretchesItsEdge)
{
    // The bitmap at 10 pixels a bitmap pixel over a 60-pixel square.
    for (auto [fill, expected] : {std::pair{0x40, 0xFFFF0000u}, std::pair{0x41, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(fill);
        const auto movie = ContentMovie({{36, ContentBitmap(1, false, true)},
                                         {32, ContentRectangle(2, 0, 0, 1200, 1200, 0, 1, 200, fill)},
                                         {26, ContentPlace(1, 2)}});
        FramePlayer::MovieInfo info;
        ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
        const auto pixels = DrawContent(info);
        // 45 / 10 is 4.5, so the probe lies in column 4 and row 4 of a bitmap that has two of
        // each. Repeating gives 4 mod 2 = 0, the red pixel; holding the edge gives column 1 and
        // row 1, the white one.
        EXPECT_EQ(pixels[45 * 100 + 45], expected) << "the fifth bitmap pixel down and across";
    }
}

TEST(FramePlayerContentTest, DamagedOrOversizedBitmapsAreLeftOutAndTheRestDrawn)
{
    std::vector<std::uint8_t> truncated = ContentBitmap(1, false, true);
    // A zlib stream ends with a four-byte checksum, so this takes away just the checksum and
    // leaves the packed pixels whole. The bitmap still has to be refused.
    truncated.resize(truncated.size() - 4);
    std::vector<std::uint8_t> oversized = ContentBitmap(1, false, true);
    oversized[3] = 0x00, oversized[4] = 0x20;  // 8,192 pixels wide
    oversized[5] = 0x00, oversized[6] = 0x20;
    std::vector<std::uint8_t> badFormat = ContentBitmap(1, false, true);
    // The two formats used in these tests are 3 and 5.
    badFormat[2] = 7;
    for (const auto& [name, bitmap] :
         {std::pair{"truncated", truncated}, {"oversized", oversized}, {"unknown format", badFormat}}) {
        SCOPED_TRACE(name);
        const auto movie = ContentMovie({{36, bitmap},
                                         {32, ContentRectangle(2, 400, 400, 1200, 1200, 0, 1, 400)},
                                         {32, ContentRectangle(3, 0, 0, 200, 200, 0xFF123456u)},
                                         {26, ContentPlace(1, 2)},
                                         {26, ContentPlace(2, 3)}});
        FramePlayer::MovieInfo info;
        // A bad bitmap does not fail the whole movie: reading succeeds, the shape filled with it
        // leaves the background white, and the plain rectangle, which comes later in the file, is
        // still drawn.
        ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
        const auto pixels = DrawContent(info);
        EXPECT_EQ(pixels[25 * 100 + 25], 0xFFFFFFFFu);
        EXPECT_EQ(pixels[5 * 100 + 5], 0xFF123456u);
    }
}

// A 16 by 16 JPEG of #2060C0.
const std::vector<std::uint8_t> kContentJpeg = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
    0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x01, 0x01, 0x02, 0x02, 0x02,
    0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04, 0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05,
    0x06, 0x06, 0x06, 0x07, 0x09, 0x08, 0x06, 0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0b, 0x08, 0x09, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x06, 0x08, 0x0b, 0x0c, 0x0b, 0x0a, 0x0c, 0x09, 0x0a, 0x0a, 0x0a, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0a, 0x07, 0x06, 0x07, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03, 0x01, 0x11, 0x00,
    0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4, 0x00, 0x15, 0x01, 0x01,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xff, 0xc4,
    0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0x97, 0xd7, 0x62, 0x5f,
    0x00, 0x00, 0x1f, 0xff, 0xd9,
};

TEST(FramePlayerContentTest, JpegBitmapsShowInEveryFormWithTheirAlpha)
{
    std::vector<std::uint8_t> withId = {1, 0};
    // Takes the head by value, so the caller's vector stays as it was and `withId` can start
    // several tags.
    auto bytes = [&](std::vector<std::uint8_t> head, const std::vector<std::uint8_t>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Half transparent: 128 for every pixel, compressed.
    std::vector<std::uint8_t> plane(16 * 16, 128);
    uLongf packedLength = compressBound(static_cast<uLong>(plane.size()));
    std::vector<std::uint8_t> packed(packedLength);
    ASSERT_EQ(compress(packed.data(), &packedLength, plane.data(), static_cast<uLong>(plane.size())), Z_OK);
    packed.resize(packedLength);
    // The offset of the alpha data is the length of the JPEG before it. The upper two of its four
    // bytes are written as 0, so the JPEG has to stay below 65536 bytes.
    const auto offset = static_cast<std::uint32_t>(kContentJpeg.size());
    const std::vector<std::uint8_t> jpeg3 = bytes(
        bytes(bytes(withId, {std::uint8_t(offset), std::uint8_t(offset >> 8), 0, 0}), kContentJpeg), packed);
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::vector<std::uint8_t>>> tags;
        bool drawn;
        std::uint32_t colour;
    };
    // With the alpha plane the colour is taken as already multiplied by its
    // alpha (each channel at most 128 here) and drawn over white.
    const std::uint32_t opaque = 0xFF2060C0u, half = 0xFF9FDFFFu;
    std::vector<std::uint8_t> truncated = bytes(withId, kContentJpeg);
    truncated.resize(truncated.size() / 2);
    std::vector<std::uint8_t> badAlpha = jpeg3;
    // Three bytes off the end leave the alpha stream's checksum incomplete, while the JPEG in
    // front of it stays whole. The bitmap is expected to vanish, not to be drawn opaque.
    badAlpha.resize(badAlpha.size() - 3);
    // Tag 6 takes its tables from tag 8. Here the same complete JPEG is drawn when a tag 8 comes
    // first, even one that holds just a start and an end marker, and is left out when there is
    // none.
    const Case cases[] = {
        {"JPEG2", {{21, bytes(withId, kContentJpeg)}}, true, opaque},
        {"JPEG2 after a false start", {{21, bytes(bytes(withId, {0xFF, 0xD9, 0xFF, 0xD8}), kContentJpeg)}}, true, opaque},
        {"JPEG3 with alpha", {{35, jpeg3}}, true, half},
        {"with the movie's tables", {{8, {0xFF, 0xD8, 0xFF, 0xD9}}, {6, bytes(withId, kContentJpeg)}}, true, opaque},
        {"without the movie's tables", {{6, bytes(withId, kContentJpeg)}}, false, 0},
        {"truncated", {{21, truncated}}, false, 0},
        {"damaged alpha", {{35, badAlpha}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tags = c.tags;
        // At 50 twips, or 2.5 pixels, for each bitmap pixel, the 16 pixels cover 40, exactly the
        // rectangle's side. The probe at (40, 40) is its middle.
        tags.push_back({32, ContentRectangle(2, 400, 400, 1200, 1200, 0, 1, 50)});
        tags.push_back({26, ContentPlace(1, 2)});
        const auto movie = ContentMovie(tags);
        FramePlayer::MovieInfo info;
        ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
        const std::uint32_t got = DrawContent(info)[40 * 100 + 40];
        if (!c.drawn) {
            EXPECT_EQ(got, 0xFFFFFFFFu);
            continue;
        }
        // Each channel is compared by itself with a little room, as JPEG does not keep colours
        // exactly and the blending rounds.
        for (int shift : {24, 16, 8, 0})
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.colour >> shift) & 0xFF), 6) << shift;
    }
}

TEST(FramePlayerContentTest, AMaskShowsTheDepthsUpToItsClipDepthOnlyInsideIt)
{
    // Mask: (20, 20) to (60, 60) at depth 1 over depth 2; a full red square at
    // depth 2, a blue strip at depth 3 above the mask's reach.
    const auto movie = ContentMovie({{32, ContentRectangle(1, 400, 400, 1200, 1200, 0xFF000000u)},
                                     {32, ContentRectangle(2, 0, 0, 2000, 2000, 0xFFFF0000u)},
                                     {32, ContentRectangle(3, 0, 1600, 2000, 2000, 0xFF0000FFu)},
                                     {26, ContentPlace(1, 1, 0, 0, 2)},
                                     {26, ContentPlace(2, 2)},
                                     {26, ContentPlace(3, 3)}});
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
    struct Probe {
        int x, y;
        std::uint32_t colour;
        const char* why;
    };
    // Drawing at twice the size as well checks that the mask is scaled with the shapes. The probes
    // are in movie pixels: (40, 90) becomes (80, 180) in a picture 200 pixels wide.
    for (int scale : {1, 2}) {
        const auto pixels = DrawContent(info, 100 * scale);
        for (const Probe& probe : {Probe{40, 40, 0xFFFF0000u, "inside the mask"},
                                   Probe{10, 10, 0xFFFFFFFFu, "outside it"},
                                   Probe{70, 40, 0xFFFFFFFFu, "outside it"},
                                   Probe{40, 90, 0xFF0000FFu, "a depth above the clip depth"}}) {
            SCOPED_TRACE(std::to_string(scale) + ": " + probe.why);
            EXPECT_EQ(pixels[static_cast<std::size_t>(probe.y * scale) * 100 * scale + probe.x * scale], probe.colour);
        }
    }
}

TEST(FramePlayerContentTest, TheThirdPlacementFormPlacesAndMovesAsTheSecondDoes)
{
    // A 20-pixel square placed at (10, 10), then moved by 50 pixels; the move
    // with or without a class name.
    for (bool className : {false, true}) {
        SCOPED_TRACE(className);
        ContentSwfWriter place;
        // This form has two bytes of flags before the depth. The first has the meanings used in
        // ContentPlace.
        place.U8(0x06);
        place.U8(0);
        place.U16(1);
        place.U16(1);
        place.Matrix(1, 200, 200);
        ContentSwfWriter move;
        // 0x01 marks a move of what is already at the depth, and 0x04 a new matrix. No character
        // id follows, so the square stays the one placed before.
        move.U8(0x05);
        // 0x08 in the second byte says that a class name stands between the depth and the rest. A
        // reader that did not skip it would take the letters of the name for the matrix.
        move.U8(className ? 0x08 : 0);
        move.U16(1);
        if (className)
            move.Text("Box");
        // The matrix replaces the earlier one and is not added to it: 1200 twips puts the square
        // at 60 to 80 pixels, where the second probe looks.
        move.Matrix(1, 1200, 1200);
        const auto movie = ContentMovie({{32, ContentRectangle(1, 0, 0, 400, 400, 0xFF3080F0u)},
                                         {70, place.Take()},
                                         {70, move.Take()}});
        FramePlayer::MovieInfo info;
        ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
        const auto pixels = DrawContent(info);
        EXPECT_EQ(pixels[20 * 100 + 20], 0xFFFFFFFFu) << "moved away";
        EXPECT_EQ(pixels[70 * 100 + 70], 0xFF3080F0u) << "moved there";
    }
}

TEST(FramePlayerContentTest, ASpritePlaysItsOwnFramesFromWhereItWasPlaced)
{
    // A sprite of two frames: a 20-pixel square at (10, 10), then at (60, 10).
    std::vector<std::uint8_t> sprite = {2, 0, 2, 0};  // id 2, two frames
    AddContentTag(sprite, 26, ContentPlace(1, 1, 200, 200));
    AddContentTag(sprite, 1, {});
    {
        ContentSwfWriter move;
        move.U8(0x05);
        move.U16(1);
        move.Matrix(1, 1200, 200);
        AddContentTag(sprite, 26, move.Take());
    }
    AddContentTag(sprite, 1, {});
    // The sprite's list of tags needs its own end tag, apart from the one that ContentMovie writes
    // for the movie.
    AddContentTag(sprite, 0, {});
    // Root: the sprite at depth 1 from frame 0, a second one at depth 2 (60
    // pixels lower) from frame 1; four frames.
    const auto movie = ContentMovie({{32, ContentRectangle(1, 0, 0, 400, 400, 0xFF3080F0u)},
                                     {39, sprite},
                                     {26, ContentPlace(1, 2)},
                                     {1, {}},
                                     {26, ContentPlace(2, 2, 0, 1200)},
                                     {1, {}},
                                     {1, {}}},
                                    4);
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
    ASSERT_EQ(info.frameCount, 4);
    // The first sprite starts with the movie, so it shows its frame 0 at the movie's frames 0 and
    // 2. The second arrives at frame 1 and counts from there: its own frame is 0 at frame 1, 1 at
    // frame 2 and 0 again at frame 3. The two are therefore on opposite sides whenever both show.
    struct Step {
        int frame;
        bool firstLeft, secondLeft;  // the second sprite: false also when right
        bool secondShown;
    };
    for (const Step& step : {Step{0, true, false, false}, Step{1, false, true, true}, Step{2, true, false, true},
                             Step{3, false, true, true}}) {
        SCOPED_TRACE(step.frame);
        FramePlayer::GoToFrame(info, step.frame);
        const auto pixels = DrawContent(info);
        // The probes are the middles of the squares: the first sprite's rows are 10 to 30, and the
        // second's, 60 pixels lower, 70 to 90.
        auto ink = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 100 + x] == 0xFF3080F0u; };
        EXPECT_EQ(ink(20, 20), step.firstLeft);
        EXPECT_EQ(ink(70, 20), !step.firstLeft);
        EXPECT_EQ(ink(20, 80), step.secondShown && step.secondLeft);
        EXPECT_EQ(ink(70, 80), step.secondShown && !step.secondLeft);
    }
}

// A clip of three frames (the square at x 10, 40 and 70 pixels) alone on a
// main timeline of one frame: playing keeps the main timeline on its frame
// and the clip goes through its own, round again after the third; a movie of
// more frames still goes frame by frame, and stops at its end unless it loops.
TEST(FramePlayerContentTest, AClipOnAOneFrameMainTimelinePlaysItsFramesWhileTheMainTimelineStays)
{
    std::vector<std::uint8_t> sprite = {2, 0, 3, 0};  // id 2, three frames
    AddContentTag(sprite, 26, ContentPlace(1, 1, 200, 200));
    AddContentTag(sprite, 1, {});
    for (int x : {800, 1400}) {
        ContentSwfWriter move;
        move.U8(0x05);
        move.U16(1);
        move.Matrix(1, x, 200);
        AddContentTag(sprite, 26, move.Take());
        AddContentTag(sprite, 1, {});
    }
    AddContentTag(sprite, 0, {});
    const auto movie = ContentMovie({{32, ContentRectangle(1, 0, 0, 400, 400, 0xFF3080F0u)},
                                     {39, sprite},
                                     {26, ContentPlace(1, 2)},
                                     {1, {}}},
                                    1);
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
    ASSERT_EQ(info.frameCount, 1);
    // Tells which of the three places, at x 20, 50 and 80, has the square: 0 to 2 for one of them,
    // -1 for none and 9 for more than one, so a square left behind from an earlier frame is
    // noticed. It refers to `info` and so also serves the second movie read into it below.
    auto shownAt = [&] {
        const auto pixels = DrawContent(info);
        int shown = -1;
        for (int i = 0; i < 3; ++i)
            if (pixels[20 * 100 + 20 + 30 * i] == 0xFF3080F0u)
                shown = shown == -1 ? i : 9;
        return shown;
    };
    EXPECT_EQ(shownAt(), 0);
    // The clip was on its frame 0, so the plays give 1 and 2, then 0 as it starts again, then 1.
    for (int step : {1, 2, 0, 1}) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(FramePlayer::PlayFrame(info, false)) << "a movie of one frame never runs out";
        EXPECT_EQ(info.currentFrame, 0);
        EXPECT_EQ(shownAt(), step);
    }
    // The main timeline is on frame 0 already, yet going there is expected to start the clip over:
    // it was on its frame 1 and shows 0 again.
    FramePlayer::GoToFrame(info, 0);
    EXPECT_EQ(shownAt(), 0) << "shown anew";

    const auto two = ContentMovie({{32, ContentRectangle(1, 0, 0, 400, 400, 0xFF3080F0u)},
                                   {39, sprite},
                                   {26, ContentPlace(1, 2)},
                                   {1, {}},
                                   {1, {}}},
                                  2);
    ASSERT_TRUE(FramePlayer::ReadMovie(two.data(), two.size(), info));
    EXPECT_TRUE(FramePlayer::PlayFrame(info, false));
    EXPECT_EQ(info.currentFrame, 1);
    EXPECT_EQ(shownAt(), 1);
    // Without looping, a play at the last frame returns false and leaves the frame as it is. With
    // looping, the next one goes back to frame 0, and the clip shows its own frame 0 and not its
    // third.
    EXPECT_FALSE(FramePlayer::PlayFrame(info, false)) << "the end";
    EXPECT_EQ(info.currentFrame, 1);
    EXPECT_TRUE(FramePlayer::PlayFrame(info, true));
    EXPECT_EQ(info.currentFrame, 0);
    EXPECT_EQ(shownAt(), 0);
}

TEST(FramePlayerContentTest, AMorphShapeShowsAtItsPlacementsRatio)
{
    // From a red square over (20, 20) to (40, 40) to a blue one over (20, 20)
    // to (80, 80).
    ContentSwfWriter styles;
    styles.U8(1);
    styles.U8(0);
    // The start colour and then the end colour of the one fill, each as red, green, blue and
    // alpha. A morph shape stores them side by side and not in two lists.
    for (int v : {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF})
        styles.U8(v);
    styles.U8(0);
    styles.RectangleRecords(400, 400, 800, 800, 1, false);
    const std::vector<std::uint8_t> head = styles.Take();
    ContentSwfWriter end;
    // The end outline has the same records in the same order as the start one, so that each edge
    // has its partner to be blended with.
    end.RectangleRecords(400, 400, 1600, 1600, 1, false);
    const std::vector<std::uint8_t> endEdges = end.Take();
    ContentSwfWriter morph;
    morph.U16(1);
    morph.Rect(400, 800, 400, 800);
    morph.Rect(400, 1600, 400, 1600);
    // The offset counts from the byte after its own field to the end outline. Styles and start
    // outline lie between, so it is the length of `head`.
    const auto offset = static_cast<std::uint32_t>(head.size());
    for (int shift : {0, 8, 16, 24})
        morph.U8(static_cast<int>((offset >> shift) & 0xFF));
    morph.Append(head);
    morph.Append(endEdges);
    const std::vector<std::uint8_t> tag = morph.Take();
    struct Case {
        int ratio;
        std::uint32_t at30, at50, at70;
    };
    const std::uint32_t white = 0xFFFFFFFFu;
    // The middle case by hand: 32768 / 65535 is just over a half, so red becomes 127.498, rounded
    // to 0x7F, and blue 127.502, rounded to 0x80. The far edge lies halfway between 40 and 80
    // pixels, at 60, so the probe at 50 is inside and the one at 70 is not.
    for (const Case& c : {Case{0, 0xFFFF0000u, white, white}, Case{32768, 0xFF7F0080u, 0xFF7F0080u, white},
                          Case{65535, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu}}) {
        SCOPED_TRACE(c.ratio);
        ContentSwfWriter place;
        // The flag 0x10 says that a ratio follows the matrix.
        place.U8(0x02 | 0x04 | 0x10);
        place.U16(1);
        place.U16(1);
        place.Matrix(1, 0, 0);
        place.U16(c.ratio);
        const auto movie = ContentMovie({{46, tag}, {26, place.Take()}});
        FramePlayer::MovieInfo info;
        ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
        const auto pixels = DrawContent(info);
        EXPECT_EQ(pixels[30 * 100 + 30], c.at30);
        EXPECT_EQ(pixels[50 * 100 + 50], c.at50);
        EXPECT_EQ(pixels[70 * 100 + 70], c.at70);
    }
    // Cut short, it shows nothing.
    std::vector<std::uint8_t> cut = tag;
    // Half of the end outline is missing while the start one is whole. The placement has no ratio
    // and the probe at (30, 30) lies in the start square, so white there means that the whole
    // shape was dropped.
    cut.resize(cut.size() - endEdges.size() / 2);
    const auto movie = ContentMovie({{46, cut}, {26, ContentPlace(1, 1)}});
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
    EXPECT_EQ(DrawContent(info)[30 * 100 + 30], white);
}

// A font of one glyph, a square for 'A' (em 1024, advance 1024), with layout.
std::vector<std::uint8_t> ContentFont(int id)
{
    ContentSwfWriter glyph;
    // The glyph stands on the baseline at y 0 and reaches up to -1024, as y grows downwards.
    glyph.RectangleRecords(0, -1024, 1024, 0, 1, true);
    const std::vector<std::uint8_t> shape = glyph.Take();
    ContentSwfWriter w;
    w.U16(id);
    // 0x80 says that layout data follows the codes. The flags for wide offsets and wide codes are
    // clear, so each offset takes two bytes and each character code one.
    w.U8(0x80);
    w.U8(0);
    w.U8(1);
    w.U8('F');
    w.U16(1);
    // Offsets count from the start of the offset table. Its two entries take four bytes, so the
    // glyph starts at 4 and the codes right after its outline.
    w.U16(4);                                          // the glyph after the two offsets
    w.U16(4 + static_cast<int>(shape.size()));         // the code table
    w.Append(shape);
    w.U8('A');
    w.U16(1024);                                       // ascent
    w.U16(0);                                          // descent
    w.U16(0);                                          // leading
    w.U16(1024);                                       // advance
    w.Rect(0, 1024, -1024, 0);
    // The number of kerning pairs: none.
    w.U16(0);
    return w.Take();
}

TEST(FramePlayerContentTest, StaticTextDrawsItsGlyphsInTheirColourAtTheirAdvances)
{
    // Two 'A's of 200 twips (10 pixels) at (20, 50) baseline, 300 twips apart.
    ContentSwfWriter text;
    text.U16(2);
    text.Rect(0, 2000, 0, 2000);
    text.Matrix(1, 0, 0);
    // The widths of the fields in each glyph entry below: one bit for the index and ten for the
    // advance, which as a signed number reaches 511.
    text.U8(1);
    text.U8(10);
    // 0x80 marks a text record. The low four bits say that font, colour, x and y follow, and the
    // text height comes with the font.
    text.U8(0x8F);
    text.U16(1);
    for (int v : {0x20, 0x80, 0x40})
        text.U8(v);
    text.U16(400);
    text.U16(1000);
    text.U16(200);
    text.U8(2);
    for (int i = 0; i < 2; ++i) {
        text.Bits(0, 1);
        text.SBits(300, 10);
    }
    text.U8(0);
    const auto movie = ContentMovie({{48, ContentFont(1)}, {11, text.Take()}, {26, ContentPlace(1, 2)}});
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
    const auto pixels = DrawContent(info);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 100 + x]; };
    // The glyphs are 10 pixels high and wide, above the baseline at 50: the first at x 20 to 30,
    // the second from 35 to 45. The font's own advance would put the second at 30 to 40 and ink
    // the probe at 32, so this also checks that the advances in the text are the ones used.
    EXPECT_EQ(at(25, 45), 0xFF208040u) << "the first glyph";
    EXPECT_EQ(at(40, 45), 0xFF208040u) << "the second, one advance on";
    EXPECT_EQ(at(32, 45), 0xFFFFFFFFu) << "between them";
    EXPECT_EQ(at(25, 55), 0xFFFFFFFFu) << "below the baseline";
}

// A text field over (10, 10) to (90, 40) with a border, in the square font
// at 200 twips, its text `text` (HTML when `html`).
std::vector<std::uint8_t> ContentField(int id, const std::string& text, bool html, bool border, bool wrap = false)
{
    ContentSwfWriter w;
    w.U16(id);
    w.Rect(200, 1800, 200, 800);
    // 0x80 says that there is a text, 0x04 a colour and 0x01 a font; 0x40 and 0x20 turn on
    // wrapping and several lines.
    w.U8(0x80 | (wrap ? 0x40 | 0x20 : 0) | 0x04 | 0x01);
    // 0x01 asks for the embedded font's outlines, 0x02 marks the text as HTML and 0x08 draws the
    // border.
    w.U8((html ? 0x02 : 0) | (border ? 0x08 : 0) | 0x01);
    w.U16(1);
    w.U16(200);
    for (int v : {0x80, 0x20, 0x20, 0xFF})
        w.U8(v);
    // The name of the field's variable stands before its text and has to be written even though
    // the tests do not use it.
    w.Text("");
    w.Text(text);
    return w.Take();
}

TEST(FramePlayerContentTest, ATextFieldShowsItsBorderAndFirstTextLineByLine)
{
    struct Case {
        const char* name;
        std::string text;
        bool html, border;
        std::uint32_t firstGlyph, secondLine, gap;
    };
    // Glyph boxes: the gutter is 2 pixels, each 'A' 10 pixels wide and high.
    const std::uint32_t ink = 0xFF802020u, white = 0xFFFFFFFFu, black = 0xFF000000u;
    // The first glyph fills 12 to 22 both ways and the second line starts at y 22, so the probes
    // at 17 and 27 are the middles of the first glyph of each line. The plain text breaks at its
    // newline although the field's flag for several lines is off, and a character the font lacks
    // draws nothing.
    for (const Case& c : {Case{"plain", "A\nA", false, true, ink, ink, white},
                          Case{"html", "<p>A</p><p>A</p>", true, true, ink, ink, white},
                          Case{"no border", "AA", false, false, ink, white, white},
                          Case{"unknown characters", "?", false, true, white, white, white}}) {
        SCOPED_TRACE(c.name);
        const auto movie = ContentMovie({{48, ContentFont(1)}, {37, ContentField(2, c.text, c.html, c.border)},
                                         {26, ContentPlace(1, 2)}});
        FramePlayer::MovieInfo info;
        ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
        const auto pixels = DrawContent(info);
        auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 100 + x]; };
        EXPECT_EQ(at(17, 17), c.firstGlyph) << "the first line's glyph";
        EXPECT_EQ(at(17, 27), c.secondLine) << "the second line";
        EXPECT_EQ(at(50, 17), c.gap) << "the field's background";
        // The edge lies on the boundary between two rows of pixels, so either row may carry the
        // line.
        EXPECT_EQ(at(50, 9) == black || at(50, 10) == black, c.border) << "its top edge";
    }
}

TEST(FramePlayerContentTest, ATextFieldWrapsAtSpacesWhenItWrapsAndShowsNothingBeyondItself)
{
    // 76 pixels of room: four 'A's, a space, four more do not fit on a line.
    struct Probe {
        int x, y;
        bool ink;
        const char* why;
    };
    struct Case {
        const char* name;
        std::string text;
        bool wrap;
        std::vector<Probe> probes;
    };
    // A line starts at x 12 and has room for seven glyphs, up to 82. In the long word the probe at
    // 77 is in the seventh, and the other three glyphs go down. Without wrapping the same word
    // would reach 112, and it is cut at the field's edge, at 90.
    const Case cases[] = {
        {"wrapping", "AAAA AAAA", true,
         {{47, 17, true, "the first line's last glyph"}, {60, 17, false, "the second word is not on it"},
          {17, 27, true, "but on the next line"}}},
        {"not wrapping", "AAAA AAAA", false, {{60, 17, true, "the second word on the first line"}, {17, 27, false, "no next line"}}},
        {"one long word", "AAAAAAAAAA", true,
         {{77, 17, true, "the word goes on as far as it fits"}, {85, 17, false, "the glyph beyond it goes down"},
          {17, 27, true, "to the next line"}}},
        {"clipped", "AAAAAAAAAA", false,
         {{85, 17, true, "inside the field"}, {95, 17, false, "beyond its right edge"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto movie = ContentMovie({{48, ContentFont(1)}, {37, ContentField(2, c.text, false, false, c.wrap)},
                                         {26, ContentPlace(1, 2)}});
        FramePlayer::MovieInfo info;
        ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
        const auto pixels = DrawContent(info);
        for (const Probe& probe : c.probes)
            EXPECT_EQ(pixels[static_cast<std::size_t>(probe.y) * 100 + probe.x] == 0xFF802020u, probe.ink) << probe.why;
    }
}

TEST(FramePlayerContentTest, AFieldWithoutOutlinesShowsItsTextInAnInstalledFontInsideItself)
{
    // No font at all, and the square font without its outlines in use: both
    // show "Hello" in an installed font of the player's sans serif.
    auto field = [](bool withFont) {
        ContentSwfWriter w;
        w.U16(2);
        w.Rect(200, 1800, 200, 800);
        w.U8(0x80 | 0x04 | (withFont ? 0x01 : 0));
        w.U8(0);
        if (withFont) {
            w.U16(1);
            w.U16(300);
        }
        for (int v : {0x80, 0x20, 0x20, 0xFF})
            w.U8(v);
        w.Text("");
        w.Text("Hello");
        return w.Take();
    };
    for (bool withFont : {false, true}) {
        SCOPED_TRACE(withFont);
        const auto movie =
            ContentMovie({{48, ContentFont(1)}, {37, field(withFont)}, {26, ContentPlace(1, 2)}});
        FramePlayer::MovieInfo info;
        ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
        const auto pixels = DrawContent(info);
        // An installed font's exact shapes are not known here, so the test counts coloured pixels
        // instead of probing single ones: enough of them inside the field and none outside it.
        int inside = 0, outside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (pixels[static_cast<std::size_t>(y) * 100 + x] != 0xFFFFFFFFu)
                    (x >= 10 && x < 90 && y >= 10 && y < 40 ? inside : outside) += 1;
        // The square font has no glyphs for these characters: the ink is the
        // installed font's.
        EXPECT_GT(inside, 20) << "the text's ink";
        EXPECT_EQ(outside, 0);
    }
}

using ContentButtonHost = kestotest::TestPlayerHost;

TEST(FramePlayerContentTest, AMovieThatCannotBePlayedIsReportedAndTheShownOneStays)
{
    // The test writes its files into the directory named by this variable, which has to be set and
    // to exist.
    const char* root = std::getenv("KESTO_TEST_ROOT");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path good = std::filesystem::path(root) / "good.swf";
    const std::filesystem::path damaged = std::filesystem::path(root) / "damaged.swf";
    const auto movie = ContentMovie({{32, ContentRectangle(1, 0, 0, 2000, 2000, 0xFF3080F0u)}, {26, ContentPlace(1, 1)}});
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    // Twelve bytes hold the signature, the length and the first four bytes of the frame's
    // rectangle, so the file ends inside the header. The stream is a temporary that closes its
    // file at the end of the statement, before the player opens it.
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(movie.data()), 12);
    ContentButtonHost host;
    ASSERT_TRUE(host.CreatePlayer(CString())) << "the frame player is this program's own player library";
    std::vector<std::uint32_t> pixels(10 * 10, 0);
    QXBitmap bits;
    // The player draws into this test's own memory, so `pixels` must keep its size and place until
    // the player is deleted. A row is 10 pixels of four bytes.
    bits.bits = pixels.data();
    bits.width = bits.height = 10;
    bits.rowBytes = 40;
    ASSERT_EQ(host.Slot<qxp::SetBitmap>(kQXP_SetBitmap)(host.GetPlayer(), &bits), 0);
    // The bitmap is set before the movie is loaded, and the checks below expect loading alone to
    // have drawn the first frame into it.
    ASSERT_TRUE(host.QXP_LoadMovie(0, good.string().c_str(), false));
    EXPECT_TRUE(host.traced.empty());
    struct Case {
        std::filesystem::path path;
        const char* says;
    };
    for (const Case& c : {Case{damaged, "damaged"}, Case{std::filesystem::path(root) / "missing.swf", "could not be opened"}}) {
        SCOPED_TRACE(c.says);
        // Emptied for each case, so that the single message expected below belongs to this load.
        host.traced.clear();
        EXPECT_FALSE(host.QXP_LoadMovie(0, c.path.string().c_str(), false));
        ASSERT_EQ(host.traced.size(), 1u);
        EXPECT_NE(host.traced[0].find(c.says), std::string::npos) << host.traced[0];
        EXPECT_NE(host.traced[0].find(c.path.string()), std::string::npos);
        // Index 55 is column 5 of row 5. The good movie's square covers the whole picture, so a
        // cleared or redrawn bitmap would show here.
        EXPECT_EQ(pixels[55], 0xFF3080F0u) << "the movie shown before stays";
    }
    host.DeletePlayer();
}

TEST(FramePlayerContentTest, AButtonShowsUpOverAndDownAsTheMouseMovesAndPresses)
{
    // Up red, over green, down blue, each a square (20, 20) to (60, 60); the
    // hit area the same square.
    ContentSwfWriter button;
    button.U16(4);
    // No menu tracking, and an action offset of 0, which says that the button has no actions.
    button.U8(0);
    button.U16(0);
    // Each record names the states it shows in: 0x01 up, 0x02 over, 0x04 down and 0x08 the hit
    // area. The hit area borrows the red square for its outline alone.
    for (auto [state, id] : {std::pair{0x01, 1}, {0x02, 2}, {0x04, 3}, {0x08, 1}}) {
        button.U8(state);
        button.U16(id);
        button.U16(1);
        button.Matrix(1, 0, 0);
        button.IdentityColourTransform();
    }
    // A zero in place of the state flags ends the list of records.
    button.U8(0);
    const auto movie = ContentMovie({{32, ContentRectangle(1, 400, 400, 1200, 1200, 0xFFFF0000u)},
                                     {32, ContentRectangle(2, 400, 400, 1200, 1200, 0xFF00FF00u)},
                                     {32, ContentRectangle(3, 400, 400, 1200, 1200, 0xFF0000FFu)},
                                     {34, button.Take()},
                                     {26, ContentPlace(1, 4)}});
    const char* root = std::getenv("KESTO_TEST_ROOT");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path path = std::filesystem::path(root) / "button.swf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    ContentButtonHost host;
    ASSERT_TRUE(host.CreatePlayer(CString())) << "the frame player is this program's own player library";
    std::vector<std::uint32_t> pixels(100 * 100, 0);
    QXBitmap bits;
    bits.bits = pixels.data();
    bits.width = bits.height = 100;
    bits.rowBytes = 400;
    ASSERT_EQ(host.Slot<qxp::SetBitmap>(kQXP_SetBitmap)(host.GetPlayer(), &bits), 0);
    ASSERT_TRUE(host.QXP_LoadMovie(0, path.string().c_str(), false));
    struct Step {
        int type, x, y;
        std::uint32_t shown;
        const char* why;
    };
    EXPECT_EQ(pixels[40 * 100 + 40], 0xFFFF0000u) << "up";
    // The steps build on each other, as the button's state depends on where the mouse was and
    // whether it was pressed, so their order matters. Type 2 is a move, 0 a press and 1 a release.
    for (const Step& step : {Step{2, 10, 10, 0xFFFF0000u, "moved beside it"}, Step{2, 30, 30, 0xFF00FF00u, "moved on it"},
                             Step{0, 30, 30, 0xFF0000FFu, "pressed"}, Step{2, 50, 50, 0xFF0000FFu, "dragged on it"},
                             Step{1, 50, 50, 0xFF00FF00u, "released"}, Step{2, 80, 80, 0xFFFF0000u, "moved off"},
                             Step{0, 80, 80, 0xFFFF0000u, "pressed beside it"}}) {
        SCOPED_TRACE(step.why);
        QXEvent event;
        event.type = step.type;
        event.value1 = step.x;
        event.value2 = step.y;
        host.Slot<qxp::HandleEvent>(kQXP_HandleEvent)(host.GetPlayer(), &event);
        // The probe stays in the middle of the button while the mouse goes elsewhere. It is read
        // right after the event, so the player has to redraw while handling it.
        EXPECT_EQ(pixels[40 * 100 + 40], step.shown);
    }
    host.DeletePlayer();
}

} // namespace
