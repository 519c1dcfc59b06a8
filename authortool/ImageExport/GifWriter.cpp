/*
 * Encodes 8-bit palette frames as a GIF stream through giflib and builds adaptive palettes for
 * them from pixel counts. The header comes first and copies the colour table; then the loop count,
 * then images or frames, and the end call writes the trailer. Bytes leave giflib through a
 * callback into the stream, and the first failed write sets a flag that blocks further library
 * output and makes the end call return false. The animation writers keep the last frame in a
 * buffer of their own, so that they can write just a changed or visible rectangle, or lengthen the
 * last delay when nothing changed.
 */
#include "ImageExport/GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

// ----- GifStreamFile ------------------------------------------------------------------------

void GifStreamFile::SetPos(int64_t position)
{
    m_file->Seek(position, CFile::begin);
}

int64_t GifStreamFile::GetPos()
{
    return static_cast<int64_t>(m_file->GetPosition());
}

// The exception ends here as a plain false, because the call comes from inside giflib's C code,
// which works with return codes.
bool GifStreamFile::Write(const void* data, size_t length)
{
    try {
        m_file->Write(data, length);
        return true;
    } catch (const CException&) {
        return false;
    }
}

// ----- GifWriter ------------------------------------------------------------------------------

namespace {

// Smallest bit depth whose power of two holds the colours, kept within 2 to 8: 5 colours give 3
// bits (8 entries), 64 give 6, 65 give 7, and an empty table still gives 2.
int BitsForColours(int count)
{
    int bits = 2;
    while (bits < 8 && (1 << bits) < count)
        ++bits;
    return bits;
}

// The rows of an image in the order the stream holds them: straight down,
// or the four interlace passes.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(std::max(height, 0)));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // First row and step of each pass. For a height of 10 the order is 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9; giflib writes lines as they come, so the caller has to send them in this
    // order.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    return rows;
}

} // namespace

GifWriter::GifWriter(GifStream* stream) : m_stream(stream) {}

GifWriter::~GifWriter()
{
    if (m_gif) {
        // Freed without a trailer: the stream was not ended.
        int error = 0;
        // Set before the close, so that Output refuses the trailer byte giflib tries to write and
        // nothing more reaches the stream.
        m_failed = true;
        EGifCloseFile(m_gif, &error);
    }
    if (m_source)
        m_source->UnlockBits();
}

// The write callback of giflib, which finds the writer through UserData. A return shorter than the
// length makes the library call fail with GIF_ERROR, and the encoding methods turn that into
// m_failed.
int GifWriter::Output(GifFileType* gif, const uint8_t* data, int length)
{
    auto* writer = static_cast<GifWriter*>(gif->UserData);
    if (!writer || length < 0)
        return 0;
    // After EncodeEnd's trailer, or on a write error, nothing more goes out.
    if (writer->m_failed || !writer->m_stream->Write(data, static_cast<size_t>(length))) {
        writer->m_failed = true;
        return 0;
    }
    return length;
}

// Opens the stream and writes the screen size and global palette from the buffer. The buffer stays
// locked as the image source until EncodeEnd, the first animation frame or the destructor lets go
// of it, so it has to live that long. False for a buffer that is not 8-bit or when a stream is
// already open.
bool GifWriter::EncodeHeader(CBitBuffer* buffer, bool interlaced, int backgroundIndex, bool extensions)
{
    if (!buffer || !buffer->BitsValid() || buffer->depth() != 8 || m_gif)
        return false;
    m_source = buffer;
    m_source->LockBits();
    m_interlaced = interlaced;
    m_width = buffer->width();
    m_height = buffer->height();
    const SColorTable* table = buffer->ColorTable();
    const int count = table ? std::clamp(table->n, 0, 256) : 0;
    m_bits = BitsForColours(count);
    int error = 0;
    m_gif = EGifOpen(this, Output, &error);
    if (!m_gif) {
        m_failed = true;
        return false;
    }
    // Chosen before the screen descriptor, since giflib writes the version signature together with
    // it.
    EGifSetGifVersion(m_gif, extensions);
    // giflib makes colour maps only in power-of-two sizes, so the table is padded: 5 colours fill
    // 8 entries, the last three black.
    ColorMapObject* map = GifMakeMapObject(1 << m_bits, nullptr);
    if (!map)
        AfxThrowMemoryException();
    for (int i = 0; i < (1 << m_bits); ++i) {
        GifColorType& c = map->Colors[i];
        c.Red = c.Green = c.Blue = 0;
        if (i < count) {
            c.Red = table->colors[i].rgb.red;
            c.Green = table->colors[i].rgb.green;
            c.Blue = table->colors[i].rgb.blue;
        }
    }
    const int result = EGifPutScreenDesc(m_gif, m_width, m_height, m_bits, std::clamp(backgroundIndex, 0, 255), map);
    GifFreeMapObject(map);
    if (result == GIF_ERROR)
        m_failed = true;
    return !m_failed;
}

// Belongs between the header and the first image. The file stores repeats after the first play, so
// 3 plays are stored as 2, while 0 stays 0 for an endless loop. A single play needs no block at
// all.
void GifWriter::EncodeLoopCount(int count)
{
    if (!m_gif || count == 1)
        return;
    const int repeat = count > 0 ? count - 1 : count;
    static const uint8_t kName[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block id 1, then the repeat count with its low byte first.
    const uint8_t loop[3] = {1, static_cast<uint8_t>(repeat & 0xFF), static_cast<uint8_t>((repeat >> 8) & 0xFF)};
    if (EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(m_gif, sizeof kName, kName) == GIF_ERROR ||
        EGifPutExtensionBlock(m_gif, sizeof loop, loop) == GIF_ERROR || EGifPutExtensionTrailer(m_gif) == GIF_ERROR)
        m_failed = true;
}

// Writes the graphic control block that applies to the next image, so it has to come directly
// before EncodeImage. A negative transparent index leaves the transparency flag off.
void GifWriter::EncodeControl(int transparent, int delay, int disposal)
{
    if (!m_gif)
        return;
    // The packed byte holds the disposal from bit 2 up and the transparency flag in bit 0:
    // disposal 2 with transparency gives 9. A delay of 300 is stored as 0x2C, 0x01.
    const uint8_t block[4] = {static_cast<uint8_t>((disposal & 7) << 2 | (transparent >= 0 ? 1 : 0)),
                              static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>((delay >> 8) & 0xFF),
                              static_cast<uint8_t>(transparent >= 0 ? transparent & 0xFF : 0)};
    // 0x21 0xF9 0x04, then the packed byte and the delay.
    const int64_t start = m_stream->GetPos();
    if (EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, sizeof block, block) == GIF_ERROR) {
        m_failed = true;
        return;
    }
    // Three introducer bytes and the packed byte precede the delay. LengthenDelay comes back to
    // this position.
    m_delayPosition = start + 4;
    m_lastDelay = delay;
}

// Writes a rectangle of m_source at the same place on the screen. Positions outside the source
// become index 0, so giflib still receives the full width times height pixels that it expects.
void GifWriter::EncodeImage(int left, int top, int width, int height)
{
    if (!m_gif || !m_source || width < 1 || height < 1)
        return;
    if (EGifPutImageDesc(m_gif, left, top, width, height, m_interlaced, nullptr) == GIF_ERROR) {
        m_failed = true;
        return;
    }
    // The library masks the pixels it is given: each row goes out as a copy.
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    // Keeps indices inside the padded palette: with 3 bits the mask is 7.
    const int mask = (1 << m_bits) - 1;
    for (int y : RowOrder(height, m_interlaced)) {
        const int at = top + y;
        const uint8_t* in = at >= 0 && at < m_source->height() ? m_source->Row8(at) : nullptr;
        for (int x = 0; x < width; ++x) {
            const int column = left + x;
            row[static_cast<size_t>(x)] =
                in && column >= 0 && column < m_source->width() ? static_cast<GifPixelType>(in[column] & mask) : 0;
        }
        if (EGifPutLine(m_gif, row.data(), width) == GIF_ERROR) {
            m_failed = true;
            return;
        }
    }
}

// Lets go of the source and writes the trailer. The result also covers earlier failures, so a
// caller can check here once for the whole stream.
bool GifWriter::EncodeEnd()
{
    if (m_source) {
        m_source->UnlockBits();
        m_source = nullptr;
    }
    if (!m_gif)
        return false;
    int error = 0;
    const int result = EGifCloseFile(m_gif, &error);
    // Closing frees the handle; cleared, it is not closed again by the destructor.
    m_gif = nullptr;
    if (result == GIF_ERROR)
        m_failed = true;
    return !m_failed;
}

void GifWriter::CopyIntoPrevious(const CBitBuffer& buffer)
{
    const int w = std::min(buffer.width(), m_previous.width());
    const int h = std::min(buffer.height(), m_previous.height());
    for (int y = 0; y < h; ++y)
        std::memcpy(m_previous.Row8(y), buffer.Row8(y), static_cast<size_t>(w));
}

// Starts the animation: m_previous is created at the header's size, which the later frames test to
// know that a first frame exists. The whole screen is written, so later frames can be partial.
void GifWriter::FirstFrame(CBitBuffer* buffer, int delay, int disposal)
{
    if (!m_previous.CreateBits(m_width, m_height, 8, buffer->ColorTable()))
        AfxThrowMemoryException();
    CopyIntoPrevious(*buffer);
    if (m_source)
        m_source->UnlockBits();
    // From here EncodeImage reads m_previous, not the caller's buffer, so the frame methods
    // prepare there what is to be written.
    m_source = &m_previous;
    m_source->LockBits();
    EncodeControl(transparentIndex, delay, disposal);
    EncodeImage(0, 0, m_width, m_height);
}

// Makes the last frame stay longer in place of writing an identical one: a frame of delay 8
// followed by two equal ones ends up with 24. The two delay bytes are overwritten in the stream,
// then the position returns to the end so that the next block follows on.
void GifWriter::LengthenDelay(int delay)
{
    if (m_delayPosition < 0)
        return;
    m_lastDelay += delay;
    const uint8_t bytes[2] = {static_cast<uint8_t>(m_lastDelay & 0xFF), static_cast<uint8_t>((m_lastDelay >> 8) & 0xFF)};
    const int64_t here = m_stream->GetPos();
    m_stream->SetPos(m_delayPosition);
    if (!m_stream->Write(bytes, sizeof bytes))
        m_failed = true;
    m_stream->SetPos(here);
}

// Writes the difference to the last frame, with disposal 1, which leaves the earlier picture
// standing beneath it. The difference is built in m_previous itself: changed pixels and
// transparent holes, cut to the box around all changes.
void GifWriter::WriteOpaqueFrame(CBitBuffer* buffer, int delay)
{
    if (!buffer || !buffer->BitsValid() || buffer->depth() != 8 || !m_gif)
        return;
    if (!m_previous.BitsValid()) {
        FirstFrame(buffer, delay, 1);
        return;
    }
    const int w = std::min(buffer->width(), m_previous.width());
    const int h = std::min(buffer->height(), m_previous.height());
    // Start values turned inside out, so that right < left still holds after the loop when no row
    // has changed.
    int left = 32000, right = -32000, top = 32000, bottom = -32000;
    for (int y = 0; y < h; ++y) {
        const uint8_t* now = buffer->Row8(y);
        uint8_t* before = m_previous.Row8(y);
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if (now[x] != before[x]) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0) {
            // Nothing changed in the row: all of it shows what lies below.
            if (transparentIndex >= 0)
                std::memset(before, transparentIndex & 0xFF, static_cast<size_t>(w));
            continue;
        }
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        // Changed runs take the new pixels; unchanged stretches become the
        // transparent index, but where a stretch begins or ends with the
        // colour of the changed pixel next to it, that colour stays, so that
        // runs of one colour stay whole for the compressor.
        int x = 0;
        int lastChanged = -1;  // value of the last changed pixel before the stretch
        // With 1 4 6 1 1 before and 1 6 6 1 1 now, the row becomes T 6 6 T T, T being the
        // transparent index: the second 6 is unchanged but stays, to continue the run. Entries of
        // before are overwritten only up to x, so the comparisons further right still see the old
        // frame.
        while (x < w) {
            if (now[x] != before[x]) {
                before[x] = now[x];
                lastChanged = now[x];
                ++x;
                continue;
            }
            int end = x;
            while (end < w && now[end] == before[end])
                ++end;
            // -1 when the stretch reaches the row's end; then nothing is kept on that side.
            const int nextChanged = end < w ? now[end] : -1;
            int from = x;
            while (from < end && lastChanged >= 0 && now[from] == lastChanged)
                ++from;
            int to = end;
            while (to > from && nextChanged >= 0 && now[to - 1] == nextChanged)
                --to;
            if (transparentIndex >= 0)
                for (int k = from; k < to; ++k)
                    before[k] = static_cast<uint8_t>(transparentIndex);
            x = end;
        }
    }
    if (right < left || bottom < top)
        LengthenDelay(delay);
    else {
        EncodeControl(transparentIndex, delay, 1);
        EncodeImage(left, top, right - left + 1, bottom - top + 1);
    }
    // Comes after EncodeImage, which reads the difference from m_previous. Now the holes are
    // filled with real pixels again, so the next frame is compared with the full picture.
    CopyIntoPrevious(*buffer);
}

// Writes frames with disposal 2, which clears each one's rectangle before the next is drawn.
// Nothing of the earlier frame remains to build on, so the box spans all pixels that are not
// transparent, not just the changed ones. With a negative transparent index that is the whole
// frame.
void GifWriter::WriteTransparentFrame(CBitBuffer* buffer, int delay)
{
    if (!buffer || !buffer->BitsValid() || buffer->depth() != 8 || !m_gif)
        return;
    if (!m_previous.BitsValid()) {
        FirstFrame(buffer, delay, 2);
        return;
    }
    const int w = std::min(buffer->width(), m_previous.width());
    const int h = std::min(buffer->height(), m_previous.height());
    int left = 32000, right = -32000, top = 32000, bottom = -32000;
    bool differs = false;
    for (int y = 0; y < h; ++y) {
        const uint8_t* now = buffer->Row8(y);
        const uint8_t* before = m_previous.Row8(y);
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            differs = differs || now[x] != before[x];
            if (now[x] != transparentIndex) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0) {
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Copied before encoding, unlike in the opaque case, because here EncodeImage writes the
    // frame's own pixels from m_previous.
    CopyIntoPrevious(*buffer);
    if (!differs) {
        LengthenDelay(delay);
        return;
    }
    EncodeControl(transparentIndex, delay, 2);
    // A fully transparent frame still needs an image to carry its delay, and EncodeImage skips an
    // empty rectangle. A corner of at most 2 x 2 transparent pixels serves.
    if (right < left || bottom < top)
        EncodeImage(0, 0, std::min(2, m_width), std::min(2, m_height));
    else
        EncodeImage(left, top, right - left + 1, bottom - top + 1);
}

// ----- GCalcPalette ---------------------------------------------------------------------------

GCalcPalette::GCalcPalette() : m_buckets(new (std::nothrow) Bucket[4096])
{
    if (m_buckets)
        for (int i = 0; i < 4096; ++i)
            m_buckets[i].key = static_cast<uint16_t>(i);
}

GCalcPalette::~GCalcPalette() = default;

// Counts the pixels of the rectangle, clipped to the buffer, with xmax and ymax exclusive. Counts
// add up over calls, so one palette can cover many frames.
void GCalcPalette::AddPixels(CBitBuffer* buffer, const SRECT& rect, bool indexed, const SColorTable* table)
{
    if (RectIsEmpty(&rect) || !m_buckets || !buffer || !buffer->BitsValid())
        return;
    if (indexed && (buffer->depth() != 8 || !table))
        return;
    if (!indexed && buffer->depth() != 32)
        return;
    buffer->LockBits();
    const int x0 = std::max<int>(rect.xmin, 0), x1 = std::min<int>(rect.xmax, buffer->width());
    const int y0 = std::max<int>(rect.ymin, 0), y1 = std::min<int>(rect.ymax, buffer->height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint32_t colour = 0;
            if (indexed)
                colour = table->colors[buffer->Row8(y)[x]].all & 0xFFFFFF;
            else
                colour = buffer->Row(y)[x] & 0xFFFFFF;
            // Blue fills the low four bits, then green, then red: colour 0x12A4F8 goes to key
            // 0x1AF.
            const uint32_t key = ((colour & 0xFF) >> 4) | (((colour >> 8) & 0xFF) >> 4) << 4 |
                                 (((colour >> 16) & 0xFF) >> 4) << 8;
            Bucket& bucket = m_buckets[key];
            if (!bucket.used) {
                bucket.colour = colour;
                bucket.used = true;
            } else if (bucket.colour != colour) {
                // A bucket keeps its exact colour while it has met just one. At a second one it
                // falls back to the shared upper bits: 0x12A4F8 and 0x13A5F1 leave 0x10A0F0,
                // whatever the order of the pixels.
                bucket.colour = colour & 0xF0F0F0;
            }
            ++bucket.count;
        }
    buffer->UnlockBits();
}

bool GCalcPalette::CompareColorEntry(const Bucket& a, const Bucket& b)
{
    if (a.count != b.count)
        return a.count > b.count;
    // Keys are unique, so equal counts still have a fixed order and the same pixels give the same
    // palette, although std::sort is not stable.
    return a.key < b.key;
}

// Fills the table with up to count colours, at most 256, by falling weight. It works on a copy of
// the buckets, so the counts stay as they were and more pixels can be added afterwards.
void GCalcPalette::CalcPalette(SColorTable* table, int count)
{
    if (!table)
        return;
    if (!m_buckets) {
        SetStandardColors(table);
        return;
    }
    std::vector<Bucket> buckets(m_buckets.get(), m_buckets.get() + 4096);
    auto at = [&](int blue, int green, int red) -> Bucket& { return buckets[static_cast<size_t>(blue | green << 4 | red << 8)]; };
    // The most used bucket of each 4 x 4 x 4 block stands for the block.
    for (int bb = 0; bb < 16; bb += 4)
        for (int gb = 0; gb < 16; gb += 4)
            for (int rb = 0; rb < 16; rb += 4) {
                Bucket* best = &at(bb, gb, rb);
                uint64_t sum = 0;
                for (int b = 0; b < 4; ++b)
                    for (int g = 0; g < 4; ++g)
                        for (int r = 0; r < 4; ++r) {
                            Bucket& candidate = at(bb + b, gb + g, rb + r);
                            sum += candidate.count;
                            if (candidate.count > best->count)
                                best = &candidate;
                        }
                // Four times the block's total lifts its representative: counts of 10, 6 and 4
                // become 80, 6 and 4. A colour region with few pixels so gets an entry ahead of
                // further shades of a busy one. The sum is 64-bit and capped, so that it can't
                // wrap round.
                best->count = static_cast<uint32_t>(std::min<uint64_t>(sum * 4, UINT32_MAX));
            }
    std::sort(buckets.begin(), buckets.end(), CompareColorEntry);
    *table = SColorTable{};
    int n = 0;
    for (const Bucket& bucket : buckets) {
        // The sort puts unused buckets last, so the first zero count ends the list and the table
        // may hold fewer colours than asked for.
        if (n >= std::min(count, 256) || bucket.count == 0)
            break;
        // Values from 0xF0 up become 255, so that a white reduced to 0xF0F0F0 comes out as full
        // white; 0xE0 stays 0xE0.
        auto channel = [](uint32_t value) { return static_cast<uint8_t>((value & 0xF0) == 0xF0 ? 255 : value); };
        SRGB& c = table->colors[n++];
        c.rgb.blue = channel(bucket.colour & 0xFF);
        c.rgb.green = channel((bucket.colour >> 8) & 0xFF);
        c.rgb.red = channel((bucket.colour >> 16) & 0xFF);
        c.rgb.alpha = 0;
    }
    table->n = n;
}
