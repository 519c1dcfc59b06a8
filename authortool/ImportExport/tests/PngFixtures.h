// PNG fixtures for tests of every area, through the real PNG exporter and
// importer: pixels written as PNG bytes, and PNG bytes or files read back.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ImageExport/PNGExport.h"
#include "ImportExport/PNGImport.h"
#include "ObjectStore/MediaBits.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"

namespace pngfixture {

// Premultiplied 0xAARRGGBB words, rows `rowBytes` apart, as PNG bytes.
inline std::vector<uint8_t> Encode(const uint32_t* pixels, int32_t width, int32_t height, int32_t rowBytes)
{
    std::vector<uint8_t> out;
    CBitBuffer buffer;
    if (!pixels || !buffer.CreateBits(width, height))
        return out;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(buffer.Row(y), reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * rowBytes,
                    static_cast<size_t>(width) * 4);
    PNGExport::WriteToMemory(buffer, out);
    return out;
}

// A 32-bit bitmap's pixels as PNG bytes.
inline std::vector<uint8_t> Encode(const SBitmapCore& bitmap)
{
    std::vector<uint32_t> words(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
    for (int32_t y = 0; y < bitmap.height; ++y)
        for (int32_t x = 0; x < bitmap.width; ++x)
            words[static_cast<size_t>(y) * bitmap.width + x] = bitmap.GetRGBPixel(x, y);
    return Encode(words.data(), bitmap.width, bitmap.height, bitmap.width * 4);
}

// PNG bytes (or, with none, the file at `path`) read into 32-bit
// premultiplied pixels; false when they do not decode.
inline bool Decode(const std::vector<uint8_t>& bytes, SBitmap& out, const CString& path = CString())
{
    CMediaBits scratch;
    scratch.compressionKind = CMediaBits::kLossless;
    const bool read = bytes.empty() ? ImportPNG(path, nullptr, &scratch, false, nullptr, false, nullptr, 0, true)
                                    : ImportPNG(CString(), nullptr, &scratch, false, nullptr, false, bytes.data(),
                                                bytes.size(), true);
    if (!read)
        return false;
    out.Free();
    if (!out.Create(SBitmapCore::format32, scratch.bitmap.width, scratch.bitmap.height, nullptr))
        return false;
    out.transparent = scratch.bitmap.transparent;
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x)
            reinterpret_cast<uint32_t*>(out.bits + static_cast<int64_t>(y) * out.rowBytes)[x] =
                scratch.bitmap.GetRGBPixel(x, y);
    return true;
}

} // namespace pngfixture
