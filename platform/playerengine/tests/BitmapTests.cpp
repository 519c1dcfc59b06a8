// The bitmap buffer: creation limits, the stored pixel order, alpha repair
// and the pixel record in both of its carriers (binary archive, plain byte
// stream).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "playerengine/Bitmap.h"

namespace BitmapTests {

using Bytes = std::vector<uint8_t>;

// Keeps only the hex digits, so the records below can be grouped with spaces as their fields fall.
// Each pair of digits makes one byte in the order written, which puts a little-endian u16 of 4
// down as "0400". An odd last digit is dropped.
Bytes Hex(const std::string& hex)
{
    Bytes bytes;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A byte stream over a vector; reading past the end answers false.
class VectorIO : public SBitmapRecordIO
{
public:
    Bytes bytes;
    size_t pos = 0;
    bool Read(void* buffer, size_t count) override
    {
        // Compares by subtraction because pos + count could wrap for a huge count. pos moves only
        // after this check has passed, so it stays within the vector and the difference cannot go
        // below zero.
        if (bytes.size() - pos < count)
            return false;
        std::memcpy(buffer, bytes.data() + pos, count);
        pos += count;
        return true;
    }
    // Appends at the end and leaves pos alone, so a record just written can be read back from its
    // start through the same object.
    bool Write(const void* buffer, size_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), p, p + count);
        return true;
    }
};

// Serializes the bitmap into memory and answers the record's bytes; raw asks for uncompressed
// pixels. The archive is closed, and its scope left, before the file's data is looked at, because
// an archive may still hold buffered bytes until then.
Bytes StoreRecord(SBitmap& bm, bool raw)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        bm.Serialize(ar, raw);
        ar.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// Reads a record through an archive; answers the archive position after it,
// or -cause when the archive exception was raised.
int64_t LoadRecord(SBitmap& bm, Bytes bytes)
{
    // bytes is the function's own copy, so the caller's record is untouched and the buffer
    // outlives both the file and the archive that read from it.
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    try {
        bm.Serialize(ar, false);
        uint8_t rest[64];
        // The record's end is found from what is left over: the archive may have read ahead, so
        // the file's own position would not tell. This holds for up to 64 trailing bytes; with one
        // byte left, the answer is the size less one.
        const size_t trailing = ar.Read(rest, sizeof(rest));
        return static_cast<int64_t>(bytes.size() - trailing);
    } catch (CArchiveException& e) {
        return -e.m_cause;
    }
}

// Fills a 32-bit bitmap with varied premultiplied pixels: red, green and blue are each derived
// from the alpha and never exceed it. At (1, 1) alpha is 7 + 3 = 10, red 10 * 1 / 3 = 3, green 5
// and blue 10, giving 0x0a03050a.
void FillGradient(SBitmap& bm)
{
    for (int32_t y = 0; y < bm.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bm.bits + static_cast<int64_t>(y) * bm.rowBytes);
        for (int32_t x = 0; x < bm.width; ++x) {
            const uint32_t a = static_cast<uint32_t>((x * 7 + y * 3) & 0xff);
            row[x] = a << 24 | (a * (x & 3) / 3) << 16 | (a / 2) << 8 | (a * (y & 1));
        }
    }
}

// Gives a reference, so the tests both set and read pixels through it. It is for 32-bit bitmaps
// only, with alpha in the top byte of the value, and does not check x or y.
uint32_t& Pixel(SBitmap& bm, int x, int y)
{
    return reinterpret_cast<uint32_t*>(bm.bits + static_cast<int64_t>(y) * bm.rowBytes)[x];
}

TEST(BitmapBuffer, CreateLimitsAndTables)
{
    struct Case {
        int format;
        int32_t width, height;
        bool made;
        int32_t rowBytes;
    };
    // Rows are padded to whole 4-byte units: 33 pixels of 1 bit need 5 bytes and take 8. The 8192
    // x 8192 case is exactly 32768 * 8192 = 256 MiB and still passes. A bitmap refused for its
    // size keeps the row length computed, while a bad format or an empty side leaves 0.
    const Case cases[] = {
        {SBitmapCore::format1, 33, 2, true, 8},       {SBitmapCore::format2, 17, 1, true, 8},
        {SBitmapCore::format4, 9, 1, true, 8},        {SBitmapCore::format8, 5, 1, true, 8},
        {SBitmapCore::format32, 3, 3, true, 12},      {4, 10, 10, false, 0},
        {SBitmapCore::format32, 0, 10, false, 0},     {SBitmapCore::format32, 8192, 8192, true, 32768},
        {SBitmapCore::format32, 8192, 8193, false, 32768},  // one row beyond 256 MiB
        {SBitmapCore::format8, 32768, 1, false, 32768},     // a side beyond 32767
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height);
        SBitmap bm;
        EXPECT_EQ(bm.Create(c.format, c.width, c.height, nullptr), c.made);
        EXPECT_EQ(bm.bits != nullptr, c.made);
        EXPECT_EQ(bm.rowBytes, c.rowBytes);
        // The width test keeps the byte-by-byte scan off the 256 MiB bitmap.
        if (c.made && c.width < 100) {
            for (int64_t i = 0; i < bm.PixelBytes(); ++i)
                ASSERT_EQ(bm.bits[i], 0) << "new pixels are cleared";
            // Indexed formats get a colour table even when none is passed in; the 32-bit format
            // has none.
            EXPECT_EQ(bm.colorTable != nullptr, c.format != SBitmapCore::format32);
        }
    }

    SColorTable table{};
    table.n = 2;
    table.colors[0].all = 0xff102030;
    table.colors[1].all = 0x80ffffff;
    table.colors[2].all = 0x00000000;   // beyond the count: not looked at
    SBitmap bm;
    // The transparent flag comes from the table's alphas: entry 1 has 0x80, so the bitmap counts
    // as transparent.
    ASSERT_TRUE(bm.Create(SBitmapCore::format8, 4, 4, &table));
    EXPECT_TRUE(bm.transparent);
    EXPECT_EQ(bm.colorTable->n, 2);
    table.colors[1].all = 0xffffffff;
    // Creating again over an existing bitmap works the flag out anew. Both counted colours are
    // opaque now, so the alpha of 0 in entry 2 would show here if it were looked at.
    ASSERT_TRUE(bm.Create(SBitmapCore::format8, 4, 4, &table));
    EXPECT_FALSE(bm.transparent);
    EXPECT_EQ(bm.frame.xmin, 0);
    EXPECT_EQ(bm.frame.xmax, 4);
}

TEST(BitmapBuffer, IndexPixelsAndStoredOrder)
{
    SBitmap bm;
    ASSERT_TRUE(bm.Create(SBitmapCore::format2, 8, 1, nullptr));
    bm.bits[0] = 0b00011011;   // indices 0, 1, 2, 3 from the top bits
    bm.bits[1] = 0b11000000;
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(bm.GetIndexPixel(x, 0), (x < 4 ? x : 3));
    // Column 8 is just past the width, and a pixel outside answers 0 instead of reading on.
    EXPECT_EQ(bm.GetIndexPixel(8, 0), 0);

    SBitmap rgb;
    ASSERT_TRUE(rgb.Create(SBitmapCore::format32, 2, 1, nullptr));
    Pixel(rgb, 0, 0) = 0x80402010;
    Pixel(rgb, 1, 0) = 0xff000001;
    EXPECT_EQ(rgb.GetIndexPixel(0, 0), 0);
    // Swaps in place between the pixel value in memory and the order of the record, alpha first.
    // On a little-endian machine 0x80402010 lies as 10 20 40 80 and becomes 80 40 20 10. The swap
    // is its own inverse, so the second call restores the values.
    SBitmapSwapBits(&rgb);
    EXPECT_EQ(Bytes(rgb.bits, rgb.bits + 8), Hex("80 40 20 10 ff 00 00 01")) << "alpha, red, green, blue";
    SBitmapSwapBits(&rgb);
    EXPECT_EQ(Pixel(rgb, 0, 0), 0x80402010u);
    EXPECT_EQ(Pixel(rgb, 1, 0), 0xff000001u);
}

TEST(BitmapAlpha, GuessAndAdjust)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
        bool force;
        int mode;
        uint32_t background;
    };
    // Mode 0 means nothing to repair, 1 premultiplied colours over a matte, 2 straight colours. In
    // the straight case red 0xff exceeds alpha 0x80, which no premultiplied pixel over black can
    // do. With every pixel transparent there is nothing to judge by, so the mode is 0 unless force
    // is set.
    const Case cases[] = {
        {"opaque", {0xff102030, 0xffffffff}, false, 0, 0},
        // Transparent pixels black, colours within their alpha: premultiplied.
        {"premultiplied", {0x00000000, 0x80404040, 0xff00ff00}, false, 1, 0xff000000},
        // A colour above its alpha over a black background: straight colours.
        {"straight", {0x00000000, 0x80ff4040, 0xff00ff00}, false, 2, 0xff000000},
        // The transparent colour is the matte.
        {"matte", {0x00ffffff, 0x80ffffff}, false, 1, 0xffffffff},
        {"all transparent", {0x00000000, 0x00000000}, false, 0, 0xff000000},
        {"all transparent, forced", {0x00000000, 0x00000000}, true, 1, 0xff000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBitmap bm;
        ASSERT_TRUE(bm.Create(SBitmapCore::format32, static_cast<int32_t>(c.pixels.size()), 1, nullptr));
        for (size_t i = 0; i < c.pixels.size(); ++i)
            Pixel(bm, static_cast<int>(i), 0) = c.pixels[i];
        // Starts at a value that is no mode, so a call that failed to set it would be noticed.
        int mode = -1;
        SRGB background;
        bm.GuessAlpha(mode, background, c.force);
        EXPECT_EQ(mode, c.mode);
        // The background is compared only where a repair is called for; with mode 0 the case's
        // value has no say.
        if (c.mode != 0) {
            EXPECT_EQ(background.all, c.background);
        }
    }

    // Mode 2 premultiplies, raising alpha by one; alpha 0 clears the pixel.
    SBitmap bm;
    ASSERT_TRUE(bm.Create(SBitmapCore::format32, 3, 1, nullptr));
    Pixel(bm, 0, 0) = 0x80ff8000;
    Pixel(bm, 1, 0) = 0x00ffffff;
    Pixel(bm, 2, 0) = 0xff123456;
    SRGB black;
    black.all = 0xff000000;
    // For alpha 0x80 the colours become colour * 128 / 256, rounded down: 255 gives 127 (0x7f) and
    // 128 gives 64 (0x40), while alpha goes up to 0x81. The opaque pixel comes through unchanged.
    bm.AdjustAlpha(2, black, 0);
    EXPECT_EQ(Pixel(bm, 0, 0), 0x817f4000u);
    EXPECT_EQ(Pixel(bm, 1, 0), 0u);
    EXPECT_EQ(Pixel(bm, 2, 0), 0xff123456u);
    EXPECT_TRUE(bm.transparent);

    // Mode 1 takes the matte out; the first row is left when asked to.
    SBitmap matte;
    ASSERT_TRUE(matte.Create(SBitmapCore::format32, 1, 2, nullptr));
    Pixel(matte, 0, 0) = 0x80ffffff;
    Pixel(matte, 0, 1) = 0x80ffffff;
    SRGB white;
    white.all = 0xffffffff;
    // The last argument is the first row to repair, so row 0 keeps its value here and only row 1
    // changes.
    matte.AdjustAlpha(1, white, 1);
    EXPECT_EQ(Pixel(matte, 0, 0), 0x80ffffffu);
    EXPECT_EQ(Pixel(matte, 0, 1), 0x80808080u) << "255 - 127 * 255 / 256 = 129, held at the alpha";
    matte.AdjustAlpha(1, black, 0);
    EXPECT_EQ(Pixel(matte, 0, 0), 0x80ffffffu) << "a black matte changes nothing";

    // Indexed bitmaps repair their table, and only from row 0.
    SColorTable table{};
    table.n = 2;
    table.colors[0].all = 0x00ff0000;
    table.colors[1].all = 0x80ffffff;
    SBitmap indexed;
    ASSERT_TRUE(indexed.Create(SBitmapCore::format8, 2, 2, &table));
    // The table serves the whole bitmap, not a row, so a repair that starts further down must
    // leave it alone. Premultiplying is not repeatable: a second pass over 0x817f7f7f would darken
    // it again.
    indexed.AdjustAlpha(2, black, 1);
    EXPECT_EQ(indexed.colorTable->colors[1].all, 0x80ffffffu);
    indexed.AdjustAlpha(2, black, 0);
    EXPECT_EQ(indexed.colorTable->colors[0].all, 0u);
    EXPECT_EQ(indexed.colorTable->colors[1].all, 0x817f7f7fu);
    // Makes the colours opaque without undoing the premultiplication: 0x7f stays 0x7f and only the
    // alpha becomes 0xff.
    indexed.SetAlpha();
    EXPECT_FALSE(indexed.transparent);
    EXPECT_EQ(indexed.colorTable->colors[1].all, 0xff7f7f7fu);
}

TEST(BitmapRecord, LayoutOfAnIndexedRecord)
{
    SColorTable table{};
    table.n = 2;
    table.colors[0].all = 0xff112233;
    table.colors[1].all = 0x80445566;
    SBitmap bm;
    ASSERT_TRUE(bm.Create(SBitmapCore::format8, 3, 2, &table));
    // Two rows of 4 bytes, each with three pixels and one byte of padding. The length is given
    // because the data itself holds zeros.
    std::memcpy(bm.bits, "\x00\x01\x01\x00\x01\x00\x00\x00", 8);
    bm.frame = {0, 60, 0, 40};
    const Bytes raw = StoreRecord(bm, true);
    // In order: version 3, format 3, row bytes 4, width 3, height 2; the frame as xmin, xmax,
    // ymin, ymax (0x3c is 60, 0x28 is 40); a byte that is 1 for this transparent bitmap; the
    // colour count and the colours, alpha first; then 0 for raw and the rows with their padding.
    EXPECT_EQ(raw, Hex("03 03 0400 0300 0200"
                       "00000000 3c000000 00000000 28000000"
                       "01 0200 ff112233 80445566"
                       "00 00010100 01000000"));

    SBitmap back;
    EXPECT_EQ(LoadRecord(back, raw), static_cast<int64_t>(raw.size()));
    EXPECT_EQ(back.format, SBitmapCore::format8);
    EXPECT_EQ(back.colorTable->n, 2);
    EXPECT_EQ(back.colorTable->colors[1].all, 0x80445566u);
    EXPECT_TRUE(back.transparent);
    EXPECT_EQ(back.frame.xmax, 60);
    EXPECT_EQ(Bytes(back.bits, back.bits + 8), Bytes(bm.bits, bm.bits + 8));
}

TEST(BitmapRecord, CompressedStreamEndsWithZeroAndIsReadToIt)
{
    SBitmap bm;
    ASSERT_TRUE(bm.Create(SBitmapCore::format32, 300, 200, nullptr));
    FillGradient(bm);
    const Bytes record = StoreRecord(bm, false);
    // Guards the fixed offsets used below. A version 3 record without colours has 24 bytes up to
    // the end of the frame, one more byte, then the compression flag at 25 and the first chunk at
    // 26.
    ASSERT_GE(record.size(), 32u);
    EXPECT_EQ(record[25], 1) << "compressed";
    EXPECT_EQ(record[record.size() - 2], 0);
    EXPECT_EQ(record[record.size() - 1], 0);
    // Every chunk holds at most 2048 bytes.
    size_t pos = 26;
    int chunks = 0;
    // Walks the chunks as a reader must: a little-endian u16 length, then that many bytes, until a
    // length of 0. The position must then be the record's end, and more than one chunk shows that
    // the stream really was split.
    for (;;) {
        const unsigned n = record[pos] | record[pos + 1] << 8;
        pos += 2;
        if (n == 0)
            break;
        EXPECT_LE(n, 2048u);
        pos += n;
        ++chunks;
    }
    EXPECT_EQ(pos, record.size());
    EXPECT_GT(chunks, 1);

    SBitmap back;
    EXPECT_EQ(LoadRecord(back, record), static_cast<int64_t>(record.size()));
    ASSERT_EQ(back.PixelBytes(), bm.PixelBytes());
    EXPECT_EQ(std::memcmp(back.bits, bm.bits, static_cast<size_t>(bm.PixelBytes())), 0);

    // A reader whose buffer is full still drops the chunks that follow, up
    // to the ending zero.
    Bytes extra(record.begin(), record.end() - 2);
    // In place of the ending zero come a chunk of three bytes, a chunk of one, a new ending zero
    // and a stray 77. The reader has to skip both chunks and stop before the 77, hence the size
    // less one below.
    for (const char* tail : {"0300 aabbcc", "0100 dd", "0000", "77"})
        for (uint8_t b : Hex(tail))
            extra.push_back(b);
    SBitmap again;
    EXPECT_EQ(LoadRecord(again, extra), static_cast<int64_t>(extra.size() - 1));
    EXPECT_EQ(std::memcmp(again.bits, bm.bits, static_cast<size_t>(bm.PixelBytes())), 0);
}

TEST(BitmapRecord, OlderVersions)
{
    // Version 2, format 5, raw: every pixel is made opaque.
    const Bytes v2 = Hex("02 05 0800 0200 0100 00000000 28000000 00000000 14000000"
                         "00 10203040 00000000");
    SBitmap bm;
    ASSERT_EQ(LoadRecord(bm, v2), static_cast<int64_t>(v2.size()));
    // The stored pixel 10 20 30 40 has alpha 0x10, which is replaced by 0xff while the colours
    // stay.
    EXPECT_EQ(Pixel(bm, 0, 0), 0xff203040u);
    EXPECT_EQ(Pixel(bm, 1, 0), 0xff000000u);
    EXPECT_FALSE(bm.transparent);

    // Version 1: colours as three u16 of which the high bytes count; always
    // compressed.
    uLong bound = compressBound(4);
    Bytes deflated(bound);
    const uint8_t pixels[4] = {1, 0, 0, 0};
    ASSERT_EQ(compress2(deflated.data(), &bound, pixels, 4, 1), Z_OK);
    // After the count of 2 each colour is three little-endian u16. The first reads 0xffff, 0x0011,
    // 0x2222, whose high bytes are ff, 00, 22; the second gives 00, ff, 00. Alpha is not stored
    // and becomes 0xff.
    Bytes v1 = Hex("01 03 0400 0200 0100 00000000 28000000 00000000 14000000"
                   "0200 ffff 1100 2222 0000 00ff ff00");
    // The chunk length is a u16, but four deflated bytes stay far below 256, so the high byte can
    // be a plain 0.
    v1.push_back(static_cast<uint8_t>(bound));
    v1.push_back(0);
    v1.insert(v1.end(), deflated.begin(), deflated.begin() + static_cast<long>(bound));
    v1.push_back(0);
    v1.push_back(0);
    SBitmap old;
    ASSERT_EQ(LoadRecord(old, v1), static_cast<int64_t>(v1.size()));
    EXPECT_EQ(old.colorTable->colors[0].all, 0xffff0022u);
    EXPECT_EQ(old.colorTable->colors[1].all, 0xff00ff00u);
    EXPECT_EQ(old.GetIndexPixel(0, 0), 1);
    EXPECT_EQ(old.GetIndexPixel(1, 0), 0);

    // Version 0: raw, no colour entries beyond the count.
    const Bytes v0 = Hex("00 00 0400 0800 0100 00000000 00000000 00000000 00000000 0000 a5000000");
    SBitmap oldest;
    ASSERT_EQ(LoadRecord(oldest, v0), static_cast<int64_t>(v0.size()));
    // 0xa5 is 10100101 in binary, and pixels are taken from the top bit: 1, then 0.
    EXPECT_EQ(oldest.GetIndexPixel(0, 0), 1);
    EXPECT_EQ(oldest.GetIndexPixel(1, 0), 0);
}

TEST(BitmapRecord, DamagedRecordsAreRefused)
{
    // A whole header for one 32-bit pixel, up to and including the byte after the frame, so what a
    // case appends begins with the compression flag. In "01 0108" that is compressed, then a chunk
    // length of 0x0801 = 2049.
    const std::string header32 = "03 05 0400 0100 0100 00000000 14000000 00000000 14000000 00";
    struct Case {
        const char* name;
        std::string hex;
        int64_t result;   // negative: the archive exception's cause
    };
    // Damage of whatever kind is to end in the same archive exception cause, 3. The last case is
    // no damage: a bitmap without pixels reads through to its ending zero, 24 + 2 + 2 = 28 bytes.
    const Case cases[] = {
        {"format 4", "03 04 0400 0100 0100 00000000 00000000 00000000 00000000 00 01 00000000", -3},
        {"format 6", "03 06 0400 0100 0100 00000000 00000000 00000000 00000000 00 01 00000000", -3},
        {"257 colours", "03 03 0400 0100 0100 00000000 00000000 00000000 00000000 00 0101", -3},
        {"chunk of 2049", header32 + " 01 0108", -3},
        {"no ending zero", header32 + " 01", -3},
        {"cut raw pixels", header32 + " 00 ffff", -3},
        {"cut header", "03 05 0400", -3},
        {"65535 x 65535", "03 05 fcff ffff ffff 00000000 00000000 00000000 00000000 00 01 0000", -3},
        {"damaged deflate", header32 + " 01 0400 ffffffff 0000", -3},
        {"0 x 0 is empty", "03 05 0000 0000 0000 00000000 00000000 00000000 00000000 00 01 0000", 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBitmap bm;
        EXPECT_EQ(LoadRecord(bm, Hex(c.hex)), c.result);
    }
}

TEST(BitmapRecord, ShortStreamLeavesClearedPixels)
{
    // A compressed stream that holds only the first pixels of 64 x 64.
    Bytes first(16, 0xab);
    uLong bound = compressBound(static_cast<uLong>(first.size()));
    Bytes deflated(bound);
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 1), Z_OK);
    z.next_in = first.data();
    z.avail_in = static_cast<uInt>(first.size());
    z.next_out = deflated.data();
    z.avail_out = static_cast<uInt>(deflated.size());
    // A sync flush puts out all the input so far but no final block, so the inflater gets 16 good
    // bytes and then runs out of data.
    ASSERT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);   // no end of stream
    const size_t n = deflated.size() - z.avail_out;
    deflateEnd(&z);
    Bytes record = Hex("03 05 0001 4000 4000 00000000 00000000 00000000 00000000 00 01");
    record.push_back(static_cast<uint8_t>(n));
    record.push_back(0);
    record.insert(record.end(), deflated.begin(), deflated.begin() + static_cast<long>(n));
    record.push_back(0);
    record.push_back(0);
    SBitmap bm;
    // A stream that stops early is accepted, unlike damaged deflate data. The 16 bytes cover four
    // pixels, so the zero check starts at x = 4 in the first row.
    ASSERT_EQ(LoadRecord(bm, record), static_cast<int64_t>(record.size()));
    EXPECT_EQ(Pixel(bm, 0, 0), 0xabababab);
    for (int y = 0; y < 64; ++y)
        for (int x = (y == 0 ? 4 : 0); x < 64; ++x)
            ASSERT_EQ(Pixel(bm, x, y), 0u) << x << "," << y;
}

TEST(BitmapRecord, PlainStreamCarrierAnswersInsteadOfRaising)
{
    SBitmap bm;
    ASSERT_TRUE(bm.Create(SBitmapCore::format32, 17, 5, nullptr));
    FillGradient(bm);
    bm.frame = {0, 340, 0, 100};
    VectorIO io;
    ASSERT_EQ(bm.WriteRecord(io, false), SBitmap::RecordResult::ok);
    EXPECT_EQ(io.bytes, StoreRecord(bm, false)) << "the same bytes as the binary form";

    // Reads from the stream just written, whose read position is still 0.
    SBitmap back;
    ASSERT_EQ(back.ReadRecord(io), SBitmap::RecordResult::ok);
    EXPECT_EQ(std::memcmp(back.bits, bm.bits, static_cast<size_t>(bm.PixelBytes())), 0);
    EXPECT_EQ(back.frame.xmax, 340);

    // The cuts leave nothing, part of the header, three bytes of the first chunk (its data starts
    // at 28), and a record that lacks only the second byte of the ending zero. Even that last one
    // is truncated.
    for (size_t cut : {size_t{0}, size_t{5}, size_t{31}, io.bytes.size() - 1}) {
        VectorIO part;
        part.bytes.assign(io.bytes.begin(), io.bytes.begin() + static_cast<long>(cut));
        SBitmap again;
        EXPECT_EQ(again.ReadRecord(part), SBitmap::RecordResult::truncated) << cut;
    }
}

} // namespace BitmapTests
