#include "playerengine/BitBuffer.h"

#include <cstdlib>
#include <cstring>

CBitBuffer::~CBitBuffer()
{
    std::free(bits_);
}

bool CBitBuffer::CreateBits(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    if (static_cast<int64_t>(width) * height > kMaxPixels || lockCount_ > 0)
        return false;
    const int32_t rowBytes = (width * 4 + 15) & ~15;
    const size_t size = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    void* bits = std::aligned_alloc(16, size);
    if (!bits)
        return false;
    std::memset(bits, 0, size);
    std::free(bits_);
    bits_ = static_cast<uint8_t*>(bits);
    width_ = width;
    height_ = height;
    rowBytes_ = rowBytes;
    return true;
}

bool CBitBuffer::FreeBits()
{
    if (lockCount_ > 0)
        return false;
    std::free(bits_);
    bits_ = nullptr;
    width_ = height_ = rowBytes_ = 0;
    return true;
}

uint8_t* CBitBuffer::LockBits()
{
    ++lockCount_;
    return bits_;
}

void CBitBuffer::UnlockBits()
{
    if (lockCount_ > 0)
        --lockCount_;
}
