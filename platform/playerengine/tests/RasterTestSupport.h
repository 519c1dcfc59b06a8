// Pixel images for the raster and renderer tests: expected images built
// from first principles, comparison with a tolerance, and PNG output into
// the test's scratch folder (KESTO_TEST_ROOT): every comparison writes the
// painted buffer as <name>.png and, on a mismatch, the expected image as
// <name>-expected.png.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playerengine/BitBuffer.h"

namespace rastertest {

// Premultiplied ARGB pixels, row by row.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int32_t w, int32_t h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    uint32_t& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Image FromBuffer(const CBitBuffer& bits);
// Fills every pixel of a buffer with a value.
void FillBuffer(CBitBuffer& bits, uint32_t value);

// The scratch folder's path of a file name.
std::string ScratchPath(const std::string& name);
// Writes straight RGBA 8-bit PNG; false on failure.
bool WritePng(const Image& image, const std::string& path);

// Compares the buffer with the expected image, every channel within
// `tolerance`. Writes <name>.png, and <name>-expected.png on a mismatch;
// reports up to ten mismatching pixels. True when they match.
bool ExpectImage(const CBitBuffer& actual, const Image& expected, int tolerance, const std::string& name);
// Writes the buffer as <name>.png (for tests that check sums or regions).
void WriteBuffer(const CBitBuffer& bits, const std::string& name);

// Channels of a premultiplied pixel.
inline int A(uint32_t p) { return static_cast<int>(p >> 24); }
inline int R(uint32_t p) { return static_cast<int>((p >> 16) & 255); }
inline int G(uint32_t p) { return static_cast<int>((p >> 8) & 255); }
inline int B(uint32_t p) { return static_cast<int>(p & 255); }
inline uint32_t Argb(int a, int r, int g, int b)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}
// The largest channel difference.
int Distance(uint32_t p, uint32_t q);
// s OVER d with coverage `cover` (0..1) of s, in doubles, rounded.
uint32_t OverCovered(uint32_t s, uint32_t d, double cover);

} // namespace rastertest
