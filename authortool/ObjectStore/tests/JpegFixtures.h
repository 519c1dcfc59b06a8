// JPEG files made for tests by libjpeg: baseline or progressive, RGB,
// greyscale or CMYK, with an optional APP13 block and density.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace jpegfixture {

enum class Kind { rgb, progressive, grey, cmyk };

struct Options
{
    Kind kind = Kind::rgb;
    int width = 8;
    int height = 4;
    uint8_t densityUnit = 1;
    uint16_t density = 72;
    std::vector<uint8_t> app13;  // written as an APP13 marker when not empty
};

// Every pixel (r, g, b) = (200, 100, 50); CMYK pixels (c, m, y, k) =
// (200, 100, 50, 255).
inline std::vector<uint8_t> Make(const Options& options)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(options.width);
    cinfo.image_height = static_cast<JDIMENSION>(options.height);
    int components = 3;
    switch (options.kind) {
    case Kind::grey:
        components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case Kind::cmyk:
        components = 4;
        cinfo.in_color_space = JCS_CMYK;
        break;
    default:
        cinfo.in_color_space = JCS_RGB;
        break;
    }
    cinfo.input_components = components;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (options.kind == Kind::progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.density_unit = options.densityUnit;
    cinfo.X_density = options.density;
    cinfo.Y_density = options.density;
    jpeg_start_compress(&cinfo, TRUE);
    if (!options.app13.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 13, options.app13.data(), static_cast<unsigned>(options.app13.size()));
    std::vector<uint8_t> row(static_cast<size_t>(options.width * components));
    for (int x = 0; x < options.width; ++x) {
        uint8_t* p = row.data() + x * components;
        if (components == 1) {
            p[0] = 120;
        } else {
            p[0] = 200;
            p[1] = 100;
            p[2] = 50;
            if (components == 4)
                p[3] = 255;
        }
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// An APP13 block: a text, then a resource "8BIM" 0x03ED of 16 bytes whose
// first four are the resolution in 16.16.
inline std::vector<uint8_t> App13Resolution(uint32_t dpi)
{
    const std::string text = "Photoshop 3.0";
    std::vector<uint8_t> block(text.begin(), text.end());
    block.push_back(0);
    const uint8_t resource[] = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 0x10};
    block.insert(block.end(), resource, resource + sizeof resource);
    const uint32_t fixed = dpi << 16;
    for (int shift = 24; shift >= 0; shift -= 8)
        block.push_back(static_cast<uint8_t>(fixed >> shift));
    for (int i = 0; i < 12; ++i)
        block.push_back(0);
    return block;
}

}  // namespace jpegfixture
