// The player engine's off-screen bit buffer: a rectangle of 32-bit pixels
// that the rasteriser paints into, or of 8-bit palette indexes that image
// exporters write.
//
// 32-bit pixels are premultiplied ARGB: one uint32_t per pixel in native
// byte order reading 0xAARRGGBB, each colour channel at most the alpha; the
// buffer says whether its alpha counts (HasAlpha: written with transparency)
// or its pixels are opaque. 8-bit pixels are indexes into the buffer's
// colour table (straight colours, alpha in the top byte). Rows are
// rowBytes() apart (a multiple of 16 bytes); row 0 is the top. A new buffer
// is all zero: transparent black, or index 0.
//
// Locking is counted: every LockBits is matched by one UnlockBits. The
// pixels stay where they are while the buffer lives; LockBits only marks
// that someone reads or writes them, so that code which replaces or frees
// the pixels can see the buffer is in use (FreeBits refuses then).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "playerengine/Bitmap.h"

class CBitBuffer
{
public:
    // The largest width or height, and the most pixels in one buffer.
    static constexpr int32_t kMaxSide = 32767;
    static constexpr int64_t kMaxPixels = int64_t{1} << 28;

    CBitBuffer() = default;
    ~CBitBuffer();
    CBitBuffer(const CBitBuffer&) = delete;
    CBitBuffer& operator=(const CBitBuffer&) = delete;

    // Pixel formats (the bitmap codes of SBitmapCore).
    enum : int { kFormat8 = 3, kFormat32 = 5 };

    // Makes 32-bit pixels of the given size (transparent black), replacing
    // any the buffer had, without alpha and without a colour table. False,
    // with the buffer left as it was, for a size of 0 or less, beyond the
    // limits above, when the buffer is locked, or when memory runs out.
    bool CreateBits(int32_t width, int32_t height);
    // The same with a depth of 32 or 8 bits and a copy of `table` (8-bit
    // pixels, index 0, always have one: empty when none is given). False
    // for any other depth.
    bool CreateBits(int32_t width, int32_t height, int depth, const SColorTable* table);
    // Frees the pixels; false (nothing freed) while the buffer is locked.
    bool FreeBits();
    // Replaces the pixels by `bits` (from std::malloc or std::aligned_alloc,
    // owned by the buffer from now on) of the same size at `depth` bits
    // with `rowBytes` per row; 8-bit pixels take a copy of `table`. False
    // (nothing taken) while the buffer is locked or without pixels. The
    // colour table is kept when `table` is null.
    bool AdoptBits(uint8_t* bits, int32_t rowBytes, int depth, const SColorTable* table);

    bool BitsValid() const { return bits_ != nullptr; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t rowBytes() const { return rowBytes_; }
    // 32 or 8 (0 without pixels); the format code.
    int depth() const { return depth_; }
    int format() const { return depth_ == 8 ? kFormat8 : kFormat32; }
    // Whether the 32-bit pixels carry transparency that writers keep.
    bool HasAlpha() const { return alpha_; }
    void SetHasAlpha(bool alpha) { alpha_ = alpha; }
    // The colour table: what 8-bit pixels index, and the palette a 32-bit
    // buffer is to be reduced to; null when a 32-bit buffer has none.
    SColorTable* ColorTable() { return colors_.get(); }
    const SColorTable* ColorTable() const { return colors_.get(); }
    // Replaces the colour table by a copy of `table` (its count clamped to
    // 0..256).
    void SetColorTable(const SColorTable& table);

    // The first byte of the top row (null without pixels); counts the lock.
    uint8_t* LockBits();
    // Releases one lock; an unlock without a lock is ignored.
    void UnlockBits();
    int32_t LockCount() const { return lockCount_; }

    // Direct access for code that holds a lock, and for tests.
    uint32_t* Row(int32_t y) { return reinterpret_cast<uint32_t*>(bits_ + static_cast<size_t>(y) * rowBytes_); }
    const uint32_t* Row(int32_t y) const
    {
        return reinterpret_cast<const uint32_t*>(bits_ + static_cast<size_t>(y) * rowBytes_);
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return Row(y)[x]; }
    uint8_t* Row8(int32_t y) { return bits_ + static_cast<size_t>(y) * rowBytes_; }
    const uint8_t* Row8(int32_t y) const { return bits_ + static_cast<size_t>(y) * rowBytes_; }

private:
    uint8_t* bits_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t rowBytes_ = 0;
    int32_t lockCount_ = 0;
    int depth_ = 0;
    bool alpha_ = false;
    std::unique_ptr<SColorTable> colors_;
};

// The player engine's standard colours: the 216 colours whose channels are
// multiples of 51, then the 10 greys between them (17, 34, 68, ... 238),
// each opaque; 226 entries.
void SetStandardColors(SColorTable* table);

// The nearest-colour lookup of a colour table: for each of the 4096 keys
// (the high four bits of red, green and blue: red << 8 | green << 4 | blue)
// the index of the entry nearest to the key's middle colour (squared
// distance over red, green and blue; the lowest index on ties). Entries
// past the count are not chosen; an empty table gives index 0 everywhere.
class ColorInverseTable
{
public:
    explicit ColorInverseTable(const SColorTable& table);
    uint8_t Nearest(SRGB colour) const;
    static int KeyOf(SRGB colour);

private:
    uint8_t index_[4096];
};
