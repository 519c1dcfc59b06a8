// The player engine's off-screen bit buffer: a rectangle of 32-bit pixels
// that the rasteriser paints into.
//
// Pixels are premultiplied ARGB: one uint32_t per pixel in native byte order
// reading 0xAARRGGBB, each colour channel at most the alpha. Rows are
// rowBytes() apart (a multiple of 16 bytes); row 0 is the top. A new buffer
// is transparent black (all zero).
//
// Locking is counted: every LockBits is matched by one UnlockBits. The
// pixels stay where they are while the buffer lives; LockBits only marks
// that someone reads or writes them, so that code which replaces or frees
// the pixels can see the buffer is in use (FreeBits refuses then).
#pragma once

#include <cstddef>
#include <cstdint>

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

    // Makes pixels of the given size (transparent black), replacing any the
    // buffer had. False, with the buffer left as it was, for a size of 0 or
    // less, beyond the limits above, when the buffer is locked, or when
    // memory runs out.
    bool CreateBits(int32_t width, int32_t height);
    // Frees the pixels; false (nothing freed) while the buffer is locked.
    bool FreeBits();

    bool BitsValid() const { return bits_ != nullptr; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t rowBytes() const { return rowBytes_; }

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

private:
    uint8_t* bits_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t rowBytes_ = 0;
    int32_t lockCount_ = 0;
};
