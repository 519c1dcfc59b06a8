#include "revozodod/Base64.h"

#include <cstring>

namespace revozodod {

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::string EncodeBase64(const std::uint8_t* data, std::size_t size)
{
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < size; i += 3) {
        const unsigned n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kBase64[n >> 18];
        out += kBase64[(n >> 12) & 63];
        out += kBase64[(n >> 6) & 63];
        out += kBase64[n & 63];
    }
    if (i + 1 == size) {
        const unsigned n = data[i] << 16;
        out += kBase64[n >> 18];
        out += kBase64[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == size) {
        const unsigned n = (data[i] << 16) | (data[i + 1] << 8);
        out += kBase64[n >> 18];
        out += kBase64[(n >> 12) & 63];
        out += kBase64[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string EncodeBase64(std::string_view bytes)
{
    return EncodeBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string EncodeBase64(const std::vector<std::uint8_t>& bytes)
{
    return EncodeBase64(bytes.data(), bytes.size());
}

bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out)
{
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            digits += c;
    if (digits.size() % 4 != 0)
        return false;
    out.clear();
    out.reserve(digits.size() / 4 * 3);
    for (std::size_t i = 0; i < digits.size(); i += 4) {
        unsigned n = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = digits[i + k];
            unsigned v;
            if (c == '=') {
                // Padding only in the last group, only in its last two places,
                // and nothing but padding after it.
                if (i + 4 != digits.size() || k < 2)
                    return false;
                ++padding;
                v = 0;
            } else {
                if (padding)
                    return false;
                const char* p = std::strchr(kBase64, c);
                if (!p || c == '\0')
                    return false;
                v = static_cast<unsigned>(p - kBase64);
            }
            n = (n << 6) | v;
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (padding < 2)
            out.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
        if (padding < 1)
            out.push_back(static_cast<std::uint8_t>(n & 0xFF));
    }
    return true;
}

} // namespace revozodod
