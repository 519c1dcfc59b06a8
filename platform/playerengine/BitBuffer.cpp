/*
 * Manages the memory of a picture of 32-bit pixels or 8-bit colour indexes, and builds the colour
 * tables that go with the indexed kind. While a lock is outstanding, CreateBits, AdoptBits and
 * FreeBits refuse to replace or free the pixels, so a pointer from LockBits stays valid until its
 * UnlockBits. ColorInverseTable answers nearest-colour queries from an index worked out once in
 * its constructor.
 */
#include "playerengine/BitBuffer.h"

#include <cstdlib>
#include <cstring>

#include "playerengine/Bitmap.h"

CBitBuffer::~CBitBuffer()
{
    std::free(bits_);
}

bool CBitBuffer::CreateBits(int32_t width, int32_t height)
{
    return CreateBits(width, height, 32, nullptr);
}

bool CBitBuffer::CreateBits(int32_t width, int32_t height, int depth, const SColorTable* table)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || (depth != 32 && depth != 8))
        return false;
    if (static_cast<int64_t>(width) * height > kMaxPixels || lockCount_ > 0)
        return false;
    // Rows are padded to 16 bytes: 5 pixels take 32 bytes at depth 32 and 16 at depth 8. This also
    // makes the size a multiple of the alignment, as aligned_alloc expects.
    const int32_t rowBytes = (width * (depth / 8) + 15) & ~15;
    const size_t size = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    void* bits = std::aligned_alloc(16, size);
    // The old pixels are still in place here, so a failed allocation leaves the buffer as it was.
    if (!bits)
        return false;
    std::memset(bits, 0, size);
    std::free(bits_);
    bits_ = static_cast<uint8_t*>(bits);
    width_ = width;
    height_ = height;
    rowBytes_ = rowBytes;
    depth_ = depth;
    alpha_ = false;
    colors_.reset();
    if (depth == 8 || table)
        SetColorTable(table ? *table : SColorTable{});
    return true;
}

bool CBitBuffer::AdoptBits(uint8_t* bits, int32_t rowBytes, int depth, const SColorTable* table)
{
    // The size stays as it is, so the new block must hold height_ rows of rowBytes. On success the
    // buffer owns it and later passes it to std::free; on false it remains the caller's.
    if (lockCount_ > 0 || !bits_ || !bits || (depth != 32 && depth != 8) || rowBytes < width_ * (depth / 8))
        return false;
    std::free(bits_);
    bits_ = bits;
    rowBytes_ = rowBytes;
    depth_ = depth;
    if (depth == 8)
        alpha_ = false;
    if (table || (depth == 8 && !colors_))
        SetColorTable(table ? *table : SColorTable{});
    return true;
}

void CBitBuffer::SetColorTable(const SColorTable& table)
{
    const SColorTable copy = table;  // `table` may be this buffer's own
    if (!colors_)
        colors_ = std::make_unique<SColorTable>();
    *colors_ = copy;
    colors_->n = copy.n < 0 ? 0 : (copy.n > 256 ? 256 : copy.n);
}

bool CBitBuffer::FreeBits()
{
    if (lockCount_ > 0)
        return false;
    std::free(bits_);
    bits_ = nullptr;
    width_ = height_ = rowBytes_ = 0;
    depth_ = 0;
    alpha_ = false;
    colors_.reset();
    return true;
}

uint8_t* CBitBuffer::LockBits()
{
    // Counts even when there are no bits and null is returned, so each call needs its UnlockBits.
    ++lockCount_;
    return bits_;
}

void CBitBuffer::UnlockBits()
{
    if (lockCount_ > 0)
        --lockCount_;
}

void SetStandardColors(SColorTable* table)
{
    if (!table)
        return;
    *table = SColorTable{};
    int n = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                // Blue runs fastest, so a cube colour sits at 36 * r + 6 * g + b.
                SRGB& c = table->colors[n++];
                c.rgb.red = static_cast<uint8_t>(r * 51);
                c.rgb.green = static_cast<uint8_t>(g * 51);
                c.rgb.blue = static_cast<uint8_t>(b * 51);
                c.rgb.alpha = 255;
            }
    for (int grey = 17; grey < 255; grey += 17) {
        // Multiples of 51 are already greys of the cube. The 10 left over bring the table to 226
        // colours.
        if (grey % 51 == 0)
            continue;
        SRGB& c = table->colors[n++];
        c.rgb.red = c.rgb.green = c.rgb.blue = static_cast<uint8_t>(grey);
        c.rgb.alpha = 255;
    }
    table->n = n;
}

ColorInverseTable::ColorInverseTable(const SColorTable& table)
{
    const int count = table.n < 0 ? 0 : (table.n > 256 ? 256 : table.n);
    for (int key = 0; key < 4096; ++key) {
        // The middle of the key's cell.
        const int r = ((key >> 8) & 0xF) * 17;
        const int g = ((key >> 4) & 0xF) * 17;
        const int b = (key & 0xF) * 17;
        int best = 0;
        int bestDistance = 0x7FFFFFFF;
        for (int i = 0; i < count; ++i) {
            const SRGB c = table.colors[i];
            const int dr = c.rgb.red - r, dg = c.rgb.green - g, db = c.rgb.blue - b;
            const int distance = dr * dr + dg * dg + db * db;
            // The strict comparison lets the lowest index win a tie; an empty table maps every key
            // to 0.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        index_[key] = static_cast<uint8_t>(best);
    }
}

int ColorInverseTable::KeyOf(SRGB colour)
{
    // Keeps the top 4 bits of each component and ignores alpha: 0x12, 0x34, 0x56 gives key 0x135.
    // Colours sharing a key get the same answer, so Nearest is approximate within a cell.
    return (colour.rgb.red >> 4) << 8 | (colour.rgb.green >> 4) << 4 | (colour.rgb.blue >> 4);
}

uint8_t ColorInverseTable::Nearest(SRGB colour) const
{
    return index_[KeyOf(colour)];
}
