// PNG files read back for the export tests by readers of their own: a
// shell command's answer (pngcheck), and python3 PIL's pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pngreadback {

namespace fs = std::filesystem;

inline std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
            out += line;
        pclose(pipe);
    }
    return out;
}

// A PNG file as python3 PIL reads it: its size and its pixels as RGBA,
// composed over white (what a view's white background shows under it).
struct ReadBack {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;   // 0xAARRGGBB, opaque
};

inline ReadBack ReadWithPil(const fs::path& png)
{
    const fs::path raw = png.string() + ".rgba";
    const fs::path script = png.string() + ".py";
    std::ofstream(script) << "from PIL import Image\n"
                             "im = Image.open('" << png.string() << "')\n"
                             "print(im.size[0], im.size[1], im.mode)\n"
                             "bg = Image.new('RGBA', im.size, (255, 255, 255, 255))\n"
                             "bg.alpha_composite(im.convert('RGBA'))\n"
                             "open('" << raw.string() << "', 'wb').write(bg.tobytes())\n";
    ReadBack read;
    const std::string answer = Shell("/usr/bin/python3 '" + script.string() + "'");
    char mode[16] = {};
    if (std::sscanf(answer.c_str(), "%d %d %15s", &read.width, &read.height, mode) != 3 ||
        std::string(mode) != "RGBA") {
        ADD_FAILURE() << "PIL read: " << answer;
        return ReadBack{};
    }
    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != static_cast<size_t>(read.width) * read.height * 4) {
        ADD_FAILURE() << "PIL gave " << bytes.size() << " bytes";
        return ReadBack{};
    }
    for (size_t i = 0; i < bytes.size(); i += 4)
        read.pixels.push_back(0xFF000000u | (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2]);
    return read;
}

} // namespace pngreadback
