// The pixel record of bitmaps (little-endian):
//   u8 version (3 written), u8 format, u16 row bytes (recomputed on reading),
//   u16 width, u16 height, i32 x4 frame (xmin, xmax, ymin, ymax),
//   u8 has transparency (version 3 on),
//   indexed formats: u16 colour count (at most 256), then the entries: from
//     version 3 on four bytes alpha, red, green, blue; before three u16 whose
//     high bytes are red, green, blue (alpha 255),
//   u8 compressed (version 2 on; version 1 always, version 0 never),
//   pixels in stored order (SBitmapSwapBits): height x row bytes bytes, raw,
//     or deflated at level 1 as chunks of a u16 count and at most 2048 bytes,
//     ended by a u16 0.
#include "playerengine/Bitmap.h"

#include <zlib.h>

#include <cstring>

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

using Result = SBitmap::RecordResult;

// Writes integers by shifting out bytes, so the stored order is little-endian on any host. Each
// method passes on the stream's answer, which lets callers chain them with && and stop at the
// first refusal.
class RecordWriter
{
public:
    explicit RecordWriter(SBitmapRecordIO& io) : m_io(io) {}
    bool U8(uint8_t v) { return m_io.Write(&v, 1); }
    bool U16(uint16_t v)
    {
        const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        return m_io.Write(b, 2);
    }
    bool I32(int32_t v)
    {
        // Shifting the unsigned form gives negative frame edges a fixed byte pattern: -20 is
        // written as EC FF FF FF.
        const auto u = static_cast<uint32_t>(v);
        const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                              static_cast<uint8_t>(u >> 24)};
        return m_io.Write(b, 4);
    }
    // A count of 0 never reaches the stream, so a bitmap without pixels may pass its null pointer.
    bool Bytes(const void* p, size_t n) { return n == 0 || m_io.Write(p, n); }

private:
    SBitmapRecordIO& m_io;
};

// The counterpart of RecordWriter. U16 and I32 set their target only once all its bytes have
// arrived, so after a false it keeps its earlier value.
class RecordReader
{
public:
    explicit RecordReader(SBitmapRecordIO& io) : m_io(io) {}
    bool U8(uint8_t& v) { return m_io.Read(&v, 1); }
    bool U16(uint16_t& v)
    {
        uint8_t b[2];
        if (!m_io.Read(b, 2))
            return false;
        v = static_cast<uint16_t>(b[0] | b[1] << 8);
        return true;
    }
    bool I32(int32_t& v)
    {
        uint8_t b[4];
        if (!m_io.Read(b, 4))
            return false;
        v = static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
        return true;
    }
    bool Bytes(void* p, size_t n) { return n == 0 || m_io.Read(p, n); }

private:
    SBitmapRecordIO& m_io;
};

// Deflates the pixels at level 1 into chunks ended by a zero count.
Result WriteCompressed(RecordWriter& out, const uint8_t* pixels, int64_t size)
{
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        return Result::zlibMemory;
    z.next_in = const_cast<Bytef*>(pixels);
    z.avail_in = static_cast<uInt>(size);
    Result result = Result::ok;
    uint8_t chunk[SBitmap::kChunkSize];
    for (;;) {
        z.next_out = chunk;
        z.avail_out = sizeof(chunk);
        // All input is handed over at the start, so every call asks to finish. Z_OK then means
        // that the chunk filled up before the stream ended, and the loop goes round again with an
        // empty one.
        const int rc = deflate(&z, Z_FINISH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            result = rc == Z_MEM_ERROR ? Result::zlibMemory : Result::zlibError;
            break;
        }
        const auto produced = static_cast<uint16_t>(sizeof(chunk) - z.avail_out);
        // A chunk of 0 bytes must not be written, because a count of 0 tells the reader that the
        // pixels are over.
        if (produced > 0 && (!out.U16(produced) || !out.Bytes(chunk, produced))) {
            result = Result::writeFailed;
            break;
        }
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_BUF_ERROR && produced == 0) {
            result = Result::zlibError;
            break;
        }
    }
    deflateEnd(&z);
    if (result == Result::ok && !out.U16(0))
        result = Result::writeFailed;
    return result;
}

// Inflates chunks into the pixels until they are full or the stream ends,
// then drops the chunks that remain up to the zero count. Pixels the stream
// does not reach stay cleared. The reader may raise (an archive past its
// end): the inflate state is released on every way out.
Result ReadCompressed(RecordReader& in, uint8_t* pixels, int64_t size)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return Result::zlibMemory;
    struct InflateEnd {
        z_stream& z;
        ~InflateEnd() { inflateEnd(&z); }
    } end{z};
    z.next_out = pixels;
    z.avail_out = static_cast<uInt>(size);
    // Without pixels to fill, the chunks are still read and dropped, so that the stream ends up
    // just behind the record and whatever follows can be read.
    bool expanding = pixels != nullptr && size > 0;
    Result result = Result::ok;
    uint8_t chunk[SBitmap::kChunkSize];
    for (;;) {
        uint16_t count = 0;
        if (!in.U16(count)) {
            result = Result::truncated;
            break;
        }
        if (count == 0)
            break;
        // The check has to come before the read: a count of 2049 would run past the chunk buffer.
        if (count > SBitmap::kChunkSize) {
            result = Result::damaged;
            break;
        }
        if (!in.Bytes(chunk, count)) {
            result = Result::truncated;
            break;
        }
        if (!expanding)
            continue;
        z.next_in = chunk;
        z.avail_in = count;
        // next_out and avail_out carry on from chunk to chunk. While room is left, inflate uses up
        // its whole input, so the chunk buffer can be refilled in the next round.
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END || z.avail_out == 0) {
            expanding = false;
        } else if (rc == Z_MEM_ERROR) {
            result = Result::zlibMemory;
            break;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            result = Result::zlibError;
            break;
        }
    }
    return result;
}

} // namespace

SBitmap::RecordResult SBitmap::WriteRecord(SBitmapRecordIO& io, bool raw)
{
    RecordWriter out(io);
    const int64_t size = bits ? PixelBytes() : 0;
    const bool indexed = IsIndexed();
    // The row bytes keep only their low 16 bits: 20000 pixels of 32 bits take 80000 bytes, stored
    // as 14464. Readers must therefore not rely on this field.
    bool ok = out.U8(3) && out.U8(static_cast<uint8_t>(format)) && out.U16(static_cast<uint16_t>(rowBytes))
              && out.U16(static_cast<uint16_t>(width)) && out.U16(static_cast<uint16_t>(height)) && out.I32(frame.xmin)
              && out.I32(frame.xmax) && out.I32(frame.ymin) && out.I32(frame.ymax) && out.U8(transparent ? 1 : 0);
    if (ok && indexed) {
        const int32_t n = colorTable ? std::clamp(colorTable->n, 0, 256) : 0;
        ok = out.U16(static_cast<uint16_t>(n));
        for (int32_t i = 0; ok && i < n; ++i) {
            const SRGB c = colorTable->colors[i];
            const uint8_t entry[4] = {c.rgb.alpha, c.rgb.red, c.rgb.green, c.rgb.blue};
            ok = out.Bytes(entry, 4);
        }
    }
    if (ok)
        ok = out.U8(raw ? 0 : 1);
    if (!ok)
        return Result::writeFailed;
    // The pixels are turned into stored order in place, without a copy, and turned back below. The
    // result is held in a variable until then, so that a write answered with false still gets its
    // swap back.
    SBitmapSwapBits(this);
    Result result = Result::ok;
    if (raw)
        result = out.Bytes(bits, static_cast<size_t>(size)) ? Result::ok : Result::writeFailed;
    else
        result = WriteCompressed(out, bits, size);
    SBitmapSwapBits(this);
    return result;
}

SBitmap::RecordResult SBitmap::ReadRecord(SBitmapRecordIO& io)
{
    RecordReader in(io);
    uint8_t version = 0, fmt = 0, hasTransparency = 0;
    uint16_t storedRowBytes = 0, w = 0, h = 0;
    SRECT r{};
    // Everything before the call of Free goes into locals, so a record that breaks off or proves
    // damaged up to there leaves the bitmap as it was.
    if (!in.U8(version) || !in.U8(fmt) || !in.U16(storedRowBytes) || !in.U16(w) || !in.U16(h) || !in.I32(r.xmin)
        || !in.I32(r.xmax) || !in.I32(r.ymin) || !in.I32(r.ymax))
        return Result::truncated;
    if (!SBitmapFormatIsValid(fmt))
        return Result::damaged;
    if (version >= 3 && !in.U8(hasTransparency))
        return Result::truncated;
    SColorTable table{};
    const bool indexed = fmt != format32;
    if (indexed) {
        uint16_t n = 0;
        if (!in.U16(n))
            return Result::truncated;
        if (n > 256)
            return Result::damaged;
        table.n = n;
        for (int i = 0; i < n; ++i) {
            SRGB& c = table.colors[i];
            if (version >= 3) {
                uint8_t e[4];
                if (!in.Bytes(e, 4))
                    return Result::truncated;
                c.rgb.alpha = e[0];
                c.rgb.red = e[1];
                c.rgb.green = e[2];
                c.rgb.blue = e[3];
            } else {
                uint16_t red = 0, green = 0, blue = 0;
                if (!in.U16(red) || !in.U16(green) || !in.U16(blue))
                    return Result::truncated;
                c.rgb.red = static_cast<uint8_t>(red >> 8);
                c.rgb.green = static_cast<uint8_t>(green >> 8);
                c.rgb.blue = static_cast<uint8_t>(blue >> 8);
                c.rgb.alpha = 255;
            }
        }
    }
    uint8_t compressed = version == 0 ? 0 : 1;
    if (version >= 2 && !in.U8(compressed))
        return Result::truncated;

    // An empty bitmap (a side of 0) has no pixels to read; any other size
    // must fit the limits.
    Free();
    const bool empty = w == 0 || h == 0;
    if (!empty) {
        // The limits are tested before Create, which answers only true or false, so that an
        // impossible size is reported as damaged and a failed allocation as noPixelMemory.
        const int64_t bytes = static_cast<int64_t>(SBitmapCalcRowbytes(fmt, w)) * h;
        if (w > kSBitmapMaxSide || h > kSBitmapMaxSide || bytes > kSBitmapMaxPixelBytes)
            return Result::damaged;
        if (!Create(fmt, w, h, indexed ? &table : nullptr))
            return Result::noPixelMemory;
    } else {
        // Create would refuse a side of 0, so the fields are set by hand; bits stays null and the
        // size below comes to 0.
        format = fmt;
        width = w;
        height = h;
        rowBytes = SBitmapCalcRowbytes(fmt, w);
    }
    // Must follow Create, which sets a frame and a transparency flag of its own.
    frame = r;
    if (version >= 3)
        transparent = hasTransparency != 0;
    const int64_t size = bits ? PixelBytes() : 0;
    Result result = Result::ok;
    if (compressed)
        result = ReadCompressed(in, bits, size);
    else if (!in.Bytes(bits, static_cast<size_t>(size)))
        result = Result::truncated;
    // After a failure the bitmap keeps its new size and the pixels that arrived, still in stored
    // order.
    if (result != Result::ok)
        return result;
    SBitmapSwapBits(this);
    // The alpha of 32-bit pixels counts only from version 3 on; older ones become opaque. This has
    // to come after the swap: SetAlpha fills the top byte of the native word, which in stored
    // order on a little-endian machine is blue.
    if (version <= 2 && format == format32)
        SetAlpha();
    return Result::ok;
}

namespace {

// Lets the record code run on an archive. Both methods return true whenever they return, so
// trouble in the archive can reach the record code only as an exception.
class ArchiveRecordIO : public SBitmapRecordIO
{
public:
    explicit ArchiveRecordIO(CArchive& ar) : m_ar(ar) {}
    bool Read(void* buffer, size_t count) override
    {
        m_ar.ReadExact(buffer, count);
        return true;
    }
    bool Write(const void* buffer, size_t count) override
    {
        m_ar.Write(buffer, count);
        return true;
    }

private:
    CArchive& m_ar;
};

} // namespace

void SBitmap::Serialize(CArchive& ar, bool raw)
{
    ArchiveRecordIO io(ar);
    // The raw flag matters only when storing; a record being read tells by its version or its own
    // byte whether it is compressed.
    const Result result = ar.IsStoring() ? WriteRecord(io, raw) : ReadRecord(io);
    switch (result) {
    case Result::ok:
        return;
    case Result::noPixelMemory:
    case Result::zlibMemory:
        // The throw helpers do not return, so these cases need no break.
        AfxThrowMemoryException();
    case Result::zlibError:
        if (ar.IsStoring())
            AfxThrowMemoryException();
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    case Result::truncated:
    case Result::damaged:
    case Result::writeFailed:
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    }
}
