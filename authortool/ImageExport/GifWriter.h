// GIF streams (single images and animations) written from 8-bit indexed
// bit buffers: the header with the global colour table, graphic control
// extensions, the looping extension, images with LZW-compressed pixels
// (compressed by the GIF library, giflib) and the trailer. An animation
// frame is compared with the previous one: only the changed rectangle is
// written, and an unchanged frame lengthens the previous frame's delay in
// place.
//
// GCalcPalette computes an adaptive palette of up to 255 colours from the
// pixels of many rendered frames.
//
// All 16-bit values are little-endian; delays are hundredths of a second.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

class CFile;
struct GifFileType;

// Where a GIF stream goes.
class GifStream {
public:
    virtual void SetPos(int64_t position) = 0;
    virtual int64_t GetPos() = 0;
    // False when the bytes could not be written.
    virtual bool Write(const void* data, size_t length) = 0;
    virtual ~GifStream() = default;
};

// A GIF stream over a class-library file (not owned). Write errors of the
// file are caught and answered as false.
class GifStreamFile : public GifStream {
public:
    explicit GifStreamFile(CFile* file) : m_file(file) {}
    void SetPos(int64_t position) override;
    int64_t GetPos() override;
    bool Write(const void* data, size_t length) override;

private:
    CFile* m_file;
};

class GifWriter {
public:
    explicit GifWriter(GifStream* stream);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // The header ("GIF89a" with `extensions`, else "GIF87a"), the logical
    // screen of the buffer's size and the global colour table (2, 4, ... 256
    // entries for the buffer's colour count, the rest black). The buffer
    // becomes the source of compression and must live until EncodeEnd.
    bool EncodeHeader(CBitBuffer* buffer, bool interlaced, int backgroundIndex, bool extensions);
    // The NETSCAPE looping extension: nothing for 1 (play once), else the
    // repeat value count - 1 (0 for 0 or less: forever, as given).
    void EncodeLoopCount(int count);
    // A graphic control extension; a negative index declares none.
    void EncodeControl(int transparentIndex, int delay, int disposal);
    // The source's rectangle as one image.
    void EncodeImage(int left, int top, int width, int height);
    // The trailer; the stream is complete.
    bool EncodeEnd();

    // One animation frame each: the first writes the whole frame, later
    // ones the changed rectangle (opaque: disposal 1, unchanged pixels as
    // the transparent index; transparent: disposal 2, the rectangle of the
    // non-transparent pixels). A buffer without pixels is ignored.
    void WriteOpaqueFrame(CBitBuffer* buffer, int delay);
    void WriteTransparentFrame(CBitBuffer* buffer, int delay);

    // Whether every write reached the stream.
    bool Good() const { return !m_failed; }
    int BitsPerPixel() const { return m_bits; }

    // The transparent index of the frame writers; -1 none.
    int transparentIndex = -1;

private:
    static int Output(GifFileType* gif, const uint8_t* data, int length);
    void FirstFrame(CBitBuffer* buffer, int delay, int disposal);
    void LengthenDelay(int delay);
    void CopyIntoPrevious(const CBitBuffer& buffer);

    GifStream* m_stream;
    GifFileType* m_gif = nullptr;
    CBitBuffer* m_source = nullptr;
    int m_bits = 8;
    bool m_interlaced = false;
    int m_width = 0;
    int m_height = 0;
    int m_lastDelay = 0;
    int64_t m_delayPosition = -1;
    CBitBuffer m_previous;
    bool m_failed = false;
};

// The adaptive palette: colours gathered into 4096 buckets (4 bits of each
// channel), then the most used buckets of the colour cube's 64 blocks and
// of all buckets.
class GCalcPalette {
public:
    GCalcPalette();
    ~GCalcPalette();
    GCalcPalette(const GCalcPalette&) = delete;
    GCalcPalette& operator=(const GCalcPalette&) = delete;

    // Adds the pixels of the rectangle (pixel coordinates, right and bottom
    // exclusive; nothing for an empty rectangle): 32-bit colours, or with
    // `indexed` the entries of `table` that 8-bit pixels name.
    void AddPixels(CBitBuffer* buffer, const SRECT& rect, bool indexed, const SColorTable* table);
    // Fills `table` with up to `count` colours, stopping at the first empty
    // bucket; without buckets, the standard colours.
    void CalcPalette(SColorTable* table, int count);

    struct Bucket {
        uint32_t colour = 0;  // 24-bit
        uint32_t count = 0;
        uint16_t key = 0;     // the bucket's index
        bool used = false;
    };
    // The sort order: larger counts first, equal counts by bucket index.
    static bool CompareColorEntry(const Bucket& a, const Bucket& b);

private:
    std::unique_ptr<Bucket[]> m_buckets;
};
