#include "RasterTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <png.h>

namespace rastertest {

Image FromBuffer(const CBitBuffer& bits)
{
    Image img(bits.width(), bits.height());
    for (int32_t y = 0; y < bits.height(); ++y)
        std::copy(bits.Row(y), bits.Row(y) + bits.width(), img.pixels.begin() + static_cast<size_t>(y) * img.width);
    return img;
}

void FillBuffer(CBitBuffer& bits, uint32_t value)
{
    for (int32_t y = 0; y < bits.height(); ++y)
        std::fill(bits.Row(y), bits.Row(y) + bits.width(), value);
}

std::string ScratchPath(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    std::string dir = root && *root ? root : ".";
    return dir + "/" + name;
}

bool WritePng(const Image& image, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            const int a = A(p);
            auto un = [a](int c) { return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a); };
            row[x * 4 + 0] = static_cast<uint8_t>(un(R(p)));
            row[x * 4 + 1] = static_cast<uint8_t>(un(G(p)));
            row[x * 4 + 2] = static_cast<uint8_t>(un(B(p)));
            row[x * 4 + 3] = static_cast<uint8_t>(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

int Distance(uint32_t p, uint32_t q)
{
    return std::max({std::abs(A(p) - A(q)), std::abs(R(p) - R(q)), std::abs(G(p) - G(q)), std::abs(B(p) - B(q))});
}

uint32_t OverCovered(uint32_t s, uint32_t d, double cover)
{
    const double as = A(s) / 255.0 * cover;
    auto ch = [&](int sc, int dc) { return static_cast<int>(std::lround(sc * cover + dc * (1.0 - as))); };
    return Argb(ch(A(s), A(d)), ch(R(s), R(d)), ch(G(s), G(d)), ch(B(s), B(d)));
}

void WriteBuffer(const CBitBuffer& bits, const std::string& name)
{
    EXPECT_TRUE(WritePng(FromBuffer(bits), ScratchPath(name + ".png"))) << name;
}

bool ExpectImage(const CBitBuffer& actual, const Image& expected, int tolerance, const std::string& name)
{
    const Image got = FromBuffer(actual);
    EXPECT_TRUE(WritePng(got, ScratchPath(name + ".png"))) << name;
    if (got.width != expected.width || got.height != expected.height) {
        ADD_FAILURE() << name << ": size " << got.width << "x" << got.height << ", expected " << expected.width << "x"
                      << expected.height;
        return false;
    }
    int bad = 0;
    std::ostringstream report;
    for (int32_t y = 0; y < got.height; ++y) {
        for (int32_t x = 0; x < got.width; ++x) {
            const uint32_t p = got.at(x, y), q = expected.at(x, y);
            if (Distance(p, q) <= tolerance)
                continue;
            if (bad < 10) {
                report << "\n  (" << x << ", " << y << "): 0x" << std::hex << p << ", expected 0x" << q << std::dec;
            }
            ++bad;
        }
    }
    if (bad == 0)
        return true;
    WritePng(expected, ScratchPath(name + "-expected.png"));
    ADD_FAILURE() << name << ": " << bad << " pixels differ by more than " << tolerance << report.str();
    return false;
}

} // namespace rastertest
