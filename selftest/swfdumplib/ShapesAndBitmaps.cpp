// Shapes, morph shapes and bitmaps.
#include "selftest/swfdumplib/CInputScript.h"

#include "selftest/swfdumplib/SwfDump.h"

#include <algorithm>
#include <climits>
#include <string>
#include <zlib.h>

namespace swfdumplib {

namespace {

// Collects hex text and hands it to dumpstr in large pieces.
class HexWriter {
public:
    // The extra 256 bytes leave room for the piece that crosses the threshold, so the buffer
    // rarely has to grow.
    explicit HexWriter(FILE* out) : out_(out) { buffer_.reserve(kFlushAt + 256); }
    // Whatever is still buffered comes out here, so a writer must go out of scope before its user
    // writes to the same file directly, or the text would appear out of order.
    ~HexWriter() { Flush(); }
    void Text(const char* s) { buffer_ += s; MaybeFlush(); }
    void Byte(uint8_t b, bool blank)
    {
        static const char kHexLower[] = "0123456789abcdef";
        buffer_ += kHexLower[b >> 4];
        buffer_ += kHexLower[b & 15];
        if (blank) buffer_ += ' ';
        MaybeFlush();
    }
    void Flush()
    {
        // The explicit length fits an int because the buffer is emptied as soon as it reaches 64
        // KB.
        if (!buffer_.empty()) dumpstr(out_, "%.*s", static_cast<int>(buffer_.size()), buffer_.data());
        buffer_.clear();
    }

private:
    static constexpr size_t kFlushAt = 64 * 1024;
    void MaybeFlush() { if (buffer_.size() >= kFlushAt) Flush(); }
    // Borrowed from the caller; the writer never closes it.
    FILE* out_;
    std::string buffer_;
};

} // namespace

// The styles are printed in both modes, the shape records only in full mode. hasAlpha says whether
// colours are stored with an alpha byte and is handed on to the records, which can bring new
// styles.
void CInputScript::ParseDefineShape(char* indent, bool hasAlpha)
{
    ++shapeCount;
    dumpxmlstr(output, "<tagDefineShape id=\"%u\">\n", unsigned(ReadU16()));
    SRECT bounds;
    // Read only to step over the bounds; the values are not printed.
    GetRect(&bounds);
    ParseShapeStyle(indent, hasAlpha, false);
    ResetBits();
    const unsigned bits = ReadU8();
    // The high four bits are the width of fill indices and the low four that of line indices: 0x21
    // means 2 bits and 1 bit. ParseShapeRecord depends on both being set before the first record.
    fillBits = bits >> 4;
    lineBits = bits & 15;
    if (optFullTagData) PrintShapeRecords(indent, hasAlpha, true);
    dumpxmlstr(output, "</tagDefineShape>\n");
}

void CInputScript::DoParseDefineShape4(char* indent, bool hasFlagsByte)
{
    ++shapeCount;
    dumpxmlstr(output, "<tagDefineShape id=\"%u\">\n", unsigned(ReadU16()));
    SRECT bounds;
    GetRect(&bounds);
    // A second rectangle, the edge bounds, follows the shape bounds; both are read only to get
    // past them.
    GetRect(&bounds);
    if (hasFlagsByte) ReadU8();
    // ParseShapeRecord consults this when a record brings new styles in mid-shape, which then use
    // the extended line format too. It must be cleared below, or later shapes of the older kinds
    // would be misread.
    extendedShapeStyles = true;
    ParseShapeStyle(indent, true, true);
    ResetBits();
    const unsigned bits = ReadU8();
    fillBits = bits >> 4;
    lineBits = bits & 15;
    if (optFullTagData) PrintShapeRecords(indent, true, true);
    extendedShapeStyles = false;
    dumpxmlstr(output, "</tagDefineShape>\n");
}

// Records until the end record. The records of a shape lie within its tag, so
// a damaged shape stops at the tag's end rather than reading its neighbours.
void CInputScript::PrintShapeRecords(char* indent, bool hasAlpha, bool boundedByTag)
{
    // The pen starts at the origin and is passed by reference, because edge records store only
    // distances from the previous point.
    int32_t x = 0, y = 0;
    while (!ParseShapeRecord(indent, x, y, hasAlpha)) {
        // Being at tagEnd is not enough to stop: bits of the last byte may still be waiting and
        // can hold the end record.
        if (boundedByTag && (position > tagEnd || (position == tagEnd && bitCount == 0))) break;
    }
}

void CInputScript::PrintStyleGradient(char* indent, bool hasAlpha, unsigned type, bool inLineStyle)
{
    // The matrix is stored ahead of the colours but printed after them, so it is kept until the
    // end.
    MATRIX m;
    GetMatrix(&m);
    const unsigned header = ReadU8();
    // The low four bits of the header are the colour count and the high four the flags: 0x42 means
    // two colours and flags 4. Inside a line style the flags attribute shows the fill type
    // instead.
    dumpxmlstr(output, "<fillGradient colorCount=\"%u\" flags=\"%u\">\n", header & 0x0f,
               inLineStyle ? type : header >> 4);
    for (unsigned j = 0; j < (header & 0x0f); ++j) {
        const int ratio = ReadU8();
        const uint32_t color = GetColor(hasAlpha);
        dumpxmlstr(output, "<gradientColor%d position=\"%d\" color=\"0x%08x\"/>\n", int(j), ratio, color);
    }
    // Only type 0x13 stores a focal point, and it follows the last colour.
    if (type == 0x13) {
        // One 16-bit value, shown in two ways: 0x0080 prints as 128 in a line style, but as 0.5 in
        // a fill, where it is divided by 256.
        const uint16_t focal = ReadU16();
        if (inLineStyle)
            dumpxmlstr(output, "<focalGradient ratio=\"%d\" />\n", int(int16_t(focal)));
        else
            dumpxmlstr(output, "<focalGradient focalPoint=\"%f\" />\n", focal / 256.0);
    }
    PrintMatrix(m, indent);
    dumpxmlstr(output, "</fillGradient>\n");
}

// Serves both fill styles and filled line styles. Bit 0x10 marks gradients and bit 0x40 bitmaps;
// any other type is read as a solid colour.
void CInputScript::PrintStyleFill(char* indent, bool hasAlpha, unsigned type, bool inLineStyle)
{
    if (type & 0x10) {
        PrintStyleGradient(indent, hasAlpha, type, inLineStyle);
    } else if (type & 0x40) {
        dumpxmlstr(output, "<fillBitmap id=\"0x%04x\">\n", unsigned(ReadU16()));
        MATRIX m;
        GetMatrix(&m);
        PrintMatrix(m, indent);
        dumpxmlstr(output, "</fillBitmap>\n");
    } else {
        dumpxmlstr(output, "<fillSolid color=\"0x%06x\"/>\n", GetColor(hasAlpha));
    }
}

void CInputScript::ParseShapeStyle(char* indent, bool hasAlpha, bool extendedLineStyles)
{
    unsigned fills = ReadU8();
    // 255 is an escape: the real count follows in 16 bits, so bytes ff 2c 01 mean 300.
    if (fills == 255) fills = ReadU16();
    if (fills) {
        dumpxmlstr(output, "<FillStyles count=\"%u\">\n", fills);
        for (unsigned i = 1; i <= fills && InTag(); ++i) {
            const unsigned type = ReadU8();
            dumpxmlstr(output, "<FillStyle%d fillStyleType=\"0x%02x\">\n", int(i), type);
            PrintStyleFill(indent, hasAlpha, type, false);
            dumpxmlstr(output, "</FillStyle%d>\n", int(i));
        }
        dumpxmlstr(output, "</FillStyles>\n");
    }
    // The line count is stored even when there are no fill styles, so it is read in either case.
    unsigned lines = ReadU8();
    if (lines == 255) lines = ReadU16();
    if (!lines) return;
    dumpxmlstr(output, "<LineStyles count=\"%u\">\n", lines);
    for (unsigned i = 1; i <= lines && InTag(); ++i) {
        dumpxmlstr(output, "\t<LineStyle%d width=\"%u\">\n", int(i), unsigned(ReadU16()));
        if (!extendedLineStyles) {
            dumpxmlstr(output, "<fillSolid color=\"0x%06x\"/>\n", GetColor(hasAlpha));
        } else {
            const unsigned flags = ReadU8();
            // The second flag byte is consumed but not shown.
            ReadU8();
            // Bit 0x20 marks a mitred join, the only kind that stores a limit.
            if (flags & 0x20) dumpxmlstr(output, "<miterLimit value=\"%u\"/>\n", unsigned(ReadU16()));
            // A line has either a full fill style or a plain colour, never both. Here the colour
            // is read with alpha whatever hasAlpha says, since extended line styles store RGBA.
            if (flags & 0x08) {
                PrintStyleFill(indent, hasAlpha, ReadU8(), true);
            } else {
                dumpxmlstr(output, "<fillSolid color=\"0x%06x\"/>\n", GetColor(1));
            }
        }
        dumpxmlstr(output, "</LineStyle%d>\n", int(i));
    }
    dumpxmlstr(output, "</LineStyles>\n");
}

// Returns true only for the end record. The first bit separates edges from style changes, and a
// style change with all five flags clear is the end mark.
bool CInputScript::ParseShapeRecord(char* indent, int32_t& x, int32_t& y, bool hasAlpha)
{
    dumpstr(output, "<shapeRecord>\n");
    if (ReadBits(1) == 0) {
        const unsigned flags = ReadBits(5);
        if (flags == 0) {
            dumpstr(output, "\tEnd of shape.");
            dumpstr(output, "</shapeRecord>\n");
            return true;
        }
        if (flags & 0x01) {
            const int moveBits = static_cast<int>(ReadBits(5));
            // A move is an absolute position and replaces x and y, whereas the edges below add to
            // them.
            x = ReadSignedBits(moveBits);
            y = ReadSignedBits(moveBits);
            // Coordinates are in twentieths of a pixel, so 200 prints as 10.
            dumpstr(output, "\n\tmoveto: (%g,%g)\n", x / 20.0, y / 20.0);
        }
        if (flags & 0x02)
            dumpstr(output, "\tFillStyle0: %d (%d bits)\n", int(ReadBits(fillBits)), fillBits);
        if (flags & 0x04)
            dumpstr(output, "\tFillStyle1: %d (%d bits)\n", int(ReadBits(fillBits)), fillBits);
        if (flags & 0x08) dumpstr(output, "\tLineStyle: %d\n", int(ReadBits(lineBits)));
        // New styles come last in the record. The indices above still use the old bit widths, and
        // the widths read here apply from the next record on, so the order must stay.
        if (flags & 0x10) {
            dumpstr(output, "\tFound more Style info\n");
            ParseShapeStyle(indent, hasAlpha, extendedShapeStyles);
            ResetBits();
            const unsigned bits = ReadU8();
            fillBits = bits >> 4;
            lineBits = bits & 15;
        }
        dumpstr(output, "</shapeRecord>\n");
        return false;
    }
    const bool straight = ReadBits(1);
    // Widths are stored less two: 0 means 2 bits, 15 means 17.
    const int n = static_cast<int>(ReadBits(4)) + 2;
    if (straight) {
        // A set bit announces both distances. Otherwise one more bit tells vertical (1) from
        // horizontal (0), and only that distance is stored.
        if (ReadBits(1)) {
            x += ReadSignedBits(n);
            y += ReadSignedBits(n);
            dumpstr(output, "\tlineto: (%g,%g).\n", x / 20.0, y / 20.0);
        } else if (ReadBits(1)) {
            y += ReadSignedBits(n);
            dumpstr(output, "\tvlineto: (%g,%g).\n", x / 20.0, y / 20.0);
        } else {
            x += ReadSignedBits(n);
            dumpstr(output, "\thlineto: (%g,%g).\n", x / 20.0, y / 20.0);
        }
    } else {
        // The first pair leads from the current point to the control point, the second from there
        // to the end point. Both are added to x and y, so the pen finishes on the curve's end.
        x += ReadSignedBits(n);
        y += ReadSignedBits(n);
        dumpstr(output, "\tcurveto: (%g,%g)", x / 20.0, y / 20.0);
        x += ReadSignedBits(n);
        y += ReadSignedBits(n);
        dumpstr(output, "(%g,%g)\n", x / 20.0, y / 20.0);
    }
    dumpstr(output, "</shapeRecord>\n");
    return false;
}

// Each style holds a start and an end value, and the two outlines follow one another. Styles are
// mostly stepped over by size; only focal ratios and the outlines are printed.
void CInputScript::ParseDefineMorphShape(char* indent, int variant)
{
    dumpxmlstr(output, "<tagDefineMorphShape id=\"%u\">\n", unsigned(ReadU16()));
    if (optFullTagData) {
        SRECT bounds;
        GetRect(&bounds);
        GetRect(&bounds);
        if (variant == 84) ReadU8();
        const uint32_t offset = ReadU32();
        // The offset counts from just after its own field and should lead to the end outline.
        const uint64_t endEdges = position + offset;
        unsigned fills = ReadU8();
        if (fills == 255) fills = ReadU16();
        for (unsigned i = 0; i < fills && InTag(); ++i) {
            const unsigned type = ReadU8();
            if (type & 0x10) {
                MATRIX m;
                GetMatrix(&m);
                GetMatrix(&m);
                const unsigned gradients = ReadU8();
                // Each gradient entry is 10 bytes: a ratio byte and an RGBA colour, once for the
                // start and once for the end.
                position += 10u * gradients;
                if (type == 0x13) {
                    const int start = int16_t(ReadU16());
                    const int end = int16_t(ReadU16());
                    dumpstr(output, "\tfocal ratio: %d, %d\n", start, end);
                }
            } else if (type & 0x40) {
                position += 2;
                MATRIX m;
                GetMatrix(&m);
                GetMatrix(&m);
            } else {
                // A solid fill is two RGBA colours, 2 * 4 bytes.
                position += 8;
            }
        }
        unsigned lines = ReadU8();
        if (lines == 255) lines = ReadU16();
        const uint64_t lineSize = variant == 84 ? 13 : 12;
        position += uint64_t(lines) * lineSize;
        ResetBits();
        unsigned bits = ReadU8();
        fillBits = bits >> 4;
        lineBits = bits & 15;
        dumpstr(output, "\n\t--- StartShape ---");
        PrintShapeRecords(indent, true, true);
        // The end outline is read only if the start outline stopped exactly where the offset
        // points. It has its own byte of index widths.
        if (position == endEdges) {
            bits = ReadU8();
            fillBits = bits >> 4;
            lineBits = bits & 15;
            dumpstr(output, "\t--- EndShape ---");
            PrintShapeRecords(indent, true, true);
        } else {
            dumpstr(output, "Bad offset to end shape\n");
        }
    }
    dumpxmlstr(output, "</tagDefineMorphShape>\n");
}

// Prints the undecoded bytes from position to the end of the tag, or of the data if that comes
// first, sixteen to a line.
void CInputScript::S_DumpImageGuts(char* indent)
{
    dumpstr(output, "<![CDATA[\n");
    dumpstr(output, "      ");
    dumpstr(output, "%s----- dumping image details -----", indent);
    const uint64_t end = std::min<uint64_t>(tagEnd, data.size());
    {
        // The inner block makes the writer flush before the closing mark is written directly to
        // the same file.
        HexWriter hex(output);
        for (uint64_t k = 0; position < end; ++k) {
            // Also true for the first byte, so each line, the first included, starts with its own
            // break and indent.
            if (k % 16 == 0) {
                hex.Text("\n      ");
                hex.Text(indent);
            }
            hex.Byte(ReadU8(), true);
        }
    }
    dumpstr(output, "\n]]>\n");
}

void CInputScript::ParseDefineBitsLosslessGuts(char* indent, bool hasAlpha)
{
    // Leaves before reading anything, so position stays at the format byte.
    if (!optImageData) return;
    dumpstr(output, "<![CDATA[\n");
    const unsigned format = ReadU8();
    const unsigned width = ReadU16();
    const unsigned height = ReadU16();
    // Formats up to 3 use a colour table whose size is stored less one, so the byte 255 means 256
    // entries.
    const int tableSize = format <= 3 ? int(ReadU8()) + 1 : 0;
    dumpstr(output, "%sformat %-3u width %u height %u colorTableSize %d\n", indent, format, width, height, tableSize);

    const uint64_t end = std::min<uint64_t>(tagEnd, data.size());
    // Clamped so that the length computed below cannot wrap when the header already ran past the
    // end.
    const uint64_t start = std::min(position, end);
    // Zero initialisation leaves the allocator fields null, which makes zlib use its own
    // allocator.
    z_stream zs{};
    zs.next_in = data.data() + start;
    zs.avail_in = static_cast<uInt>(std::min<uint64_t>(end - start, UINT_MAX));
    if (inflateInit(&zs) != Z_OK) {
        std::fprintf(output, "Zlib  error : %s\n", zs.msg ? zs.msg : zError(Z_STREAM_ERROR));
        dumpstr(output, "\n]]>\n");
        return;
    }
    // A colour-table error is a detail; a pixel error goes straight to the output.
    const auto fail = [&](bool colorTable, int ret) {
        // Reads the message before inflateEnd releases the stream. The lambda also closes the
        // CDATA section, so callers must return at once.
        const char* message = zs.msg ? zs.msg : zError(ret);
        if (colorTable)
            dumpstr(output, "Zlib cmap error : %s\n", message);
        else
            std::fprintf(output, "Zlib  error : %s\n", message);
        inflateEnd(&zs);
        dumpstr(output, "\n]]>\n");
    };
    if (format <= 3) {
        dumpstr(output, "\ncolor table:\n");
        const unsigned entrySize = hasAlpha ? 4 : 3;
        for (int i = 0; i < tableSize; ++i) {
            uint8_t entry[4] = {0, 0, 0, 0};
            zs.next_out = entry;
            zs.avail_out = entrySize;
            // The table and the pixels share one compressed stream. Limiting the output to one
            // entry leaves the rest for the pixel loop. Z_BUF_ERROR only means no progress was
            // possible, and the entry then keeps its zeros.
            const int ret = inflate(&zs, Z_NO_FLUSH);
            if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
                fail(true, ret);
                return;
            }
            dumpstr(output, "R:%02x G:%02x B:%02x A:%02x \n", entry[0], entry[1], entry[2],
                    hasAlpha ? entry[3] : 0xffu);
        }
        dumpstr(output, "\n");
    }
    uint64_t rowLength = 0;
    // Widened to 64 bits so that neither the row length nor its product with the height can
    // overflow.
    const uint64_t w = width;
    switch (format) {
    // Rows are padded to whole 32-bit words. At one bit per pixel, width 33 needs two words, 8
    // bytes; the cases below do the same for 2, 4, 8 and 16 bits.
    case 0: rowLength = 4 * ((w + 31) / 32); break;
    case 1: rowLength = 4 * ((w + 15) / 16); break;
    case 2: rowLength = 4 * ((w + 7) / 8); break;
    case 3: rowLength = 4 * ((w + 3) / 4); break;
    case 4: rowLength = 4 * ((2 * w + 3) / 4); break;
    case 5:
    case 6: rowLength = 4 * w; break;
    // An unknown format gives a total of 0, so the loop is skipped and no rows are printed.
    default: rowLength = 0; break;
    }
    // Up to 17 GB by the header; the buffer only grows with what really inflates.
    const uint64_t total = rowLength * height;
    std::vector<uint8_t> pixels;
    uint64_t produced = 0;
    int ret = Z_OK;
    while (produced < total) {
        // Grows only when full: first to 64 KB, then by doubling, and never beyond the total.
        if (pixels.size() == produced)
            pixels.resize(std::min<uint64_t>(total, std::max<uint64_t>(produced * 2, 64 * 1024)));
        const uint64_t room = std::min<uint64_t>(pixels.size() - produced, UINT_MAX);
        // Taken afresh on each pass, because resizing can move the buffer.
        zs.next_out = pixels.data() + produced;
        zs.avail_out = static_cast<uInt>(room);
        ret = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        if (ret != Z_OK) break;
        // The input is used up and there is still room, so another call would gain nothing. The
        // result stays Z_OK, and a truncated image is printed as far as it goes.
        if (zs.avail_in == 0 && zs.avail_out > 0) break;
    }
    if (ret == Z_OK && produced == total && total > 0) {
        // The stream must end within the image: more pixel data is an error.
        uint8_t extra;
        zs.next_out = &extra;
        zs.avail_out = 1;
        const int more = inflate(&zs, Z_NO_FLUSH);
        // One extra byte came out, so the stream holds more than the image. Z_BUF_ERROR with a
        // full image serves as the mark for that in the next test.
        if (more == Z_OK && zs.avail_out == 0) ret = Z_BUF_ERROR;
        else if (more != Z_OK && more != Z_STREAM_END && more != Z_BUF_ERROR) ret = more;
    }
    // A stream that merely ran short is tolerated: Z_BUF_ERROR counts as a failure only once the
    // image is complete.
    if (ret != Z_OK && ret != Z_STREAM_END && !(ret == Z_BUF_ERROR && produced < total)) {
        fail(false, ret);
        return;
    }
    inflateEnd(&zs);
    dumpstr(output, "\n\nimage data:\n");
    if (rowLength > 0) {
        // Rows the stream did not reach are not printed.
        const uint64_t rows = std::min<uint64_t>(height, (produced + rowLength - 1) / rowLength);
        // The row count was rounded up, so a partial last row is filled with zeros: 20 bytes at
        // row length 8 give 3 rows and 4 added bytes. It also drops the unused tail of the buffer.
        pixels.resize(rows * rowLength, 0);
        HexWriter hex(output);
        for (uint64_t r = 0; r < rows; ++r) {
            for (uint64_t k = 0; k < rowLength; ++k) hex.Byte(pixels[r * rowLength + k], false);
            hex.Text("\n");
        }
    }
    dumpstr(output, "\n]]>\n");
}

} // namespace swfdumplib
