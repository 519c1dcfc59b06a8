// Small SWF movies for the web player's tests, written byte by byte: a
// 200 by 200 white stage at 12 frames a second with a square of #CC2222 from
// 50 to 150 pixels, frames with actions of their own, and one that traces
// "frame k" on each of its ten frames and calls fscommand("hello", "world")
// on the first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestotest {

// SWF writing: tags after a header of a 200 by 200 stage at 12 frames a
// second.
inline std::string Tag(int code, const std::string& data)
{
    std::string out;
    if (data.size() < 63) {
        const int header = (code << 6) | static_cast<int>(data.size());
        out += static_cast<char>(header & 0xFF);
        out += static_cast<char>(header >> 8);
    } else {
        const int header = (code << 6) | 63;
        out += static_cast<char>(header & 0xFF);
        out += static_cast<char>(header >> 8);
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((data.size() >> (8 * i)) & 0xFF);
    }
    return out + data;
}

inline std::string Hex(const char* hex)
{
    std::string out;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    return out;
}

inline std::string Movie(int frames, const std::function<std::string(int frame)>& actions)
{
    // RECT 0..4000 twips both ways (15 bits each), rate 12, frame count.
    std::string body = Hex("780001f4000007d000");
    body += std::string("\x00\x0c", 2);
    body += static_cast<char>(frames & 0xFF);
    body += static_cast<char>(frames >> 8);
    body += Tag(9, Hex("ffffff"));
    // A square of #CC2222 from 50 to 150 pixels.
    body += Tag(2, Hex("0100780000fa000003e8000100cc2222001015a0000007b0fa1da7d0ecc1876e0c00"));
    body += Tag(26, Hex("0601000100" "1a3e81f400"));
    for (int frame = 1; frame <= frames; ++frame) {
        const std::string code = actions ? actions(frame) : std::string();
        if (!code.empty())
            body += Tag(12, code + std::string(1, '\0'));
        body += Tag(1, "");
    }
    body += Tag(0, "");
    std::string movie = "FWS";
    movie += static_cast<char>(8);
    const std::uint32_t length = static_cast<std::uint32_t>(8 + body.size());
    for (int i = 0; i < 4; ++i)
        movie += static_cast<char>((length >> (8 * i)) & 0xFF);
    return movie + body;
}

inline std::string Push(const std::string& text)
{
    const std::string data = std::string(1, '\0') + text + std::string(1, '\0');
    return std::string("\x96", 1) + static_cast<char>(data.size() & 0xFF) + static_cast<char>(data.size() >> 8) + data;
}

// trace("frame k"), and on the first frame fscommand("hello", "world").
inline std::string TracingMovie()
{
    return Movie(10, [](int frame) {
        std::string code = Push("frame " + std::to_string(frame)) + "\x26";
        if (frame == 1) {
            const std::string url = std::string("FSCommand:hello") + '\0' + "world" + '\0';
            code += std::string("\x83", 1) + static_cast<char>(url.size()) + '\0' + url;
        }
        return code;
    });
}

} // namespace kestotest
