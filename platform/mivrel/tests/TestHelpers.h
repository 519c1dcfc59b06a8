// Byte helpers for archive tests: fixtures are written as hex text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mivrel/Archive.h"
#include "mivrel/File.h"

namespace mivrel_test {

using Bytes = std::vector<uint8_t>;

// "FF fe 01" -> {0xFF, 0xFE, 0x01}; blanks are ignored, and "'text'" stands
// for the ASCII bytes of text.
inline Bytes Hex(const std::string& text)
{
    Bytes out;
    int nibbles = 0;
    uint8_t value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\'') {
            size_t end = text.find('\'', i + 1);
            for (size_t k = i + 1; k < end; ++k)
                out.push_back(static_cast<uint8_t>(text[k]));
            i = end;
            continue;
        }
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            continue;
        value = static_cast<uint8_t>(value << 4 | v);
        if (++nibbles == 2) {
            out.push_back(value);
            nibbles = 0;
            value = 0;
        }
    }
    return out;
}

inline std::string ToHex(const Bytes& bytes, size_t first = 0, size_t count = SIZE_MAX)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = first; i < bytes.size() && i - first < count; ++i) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

inline std::string ToHex(const std::string& hexText)
{
    return ToHex(Hex(hexText));
}

inline Bytes Store(const std::function<void(CArchive&)>& body)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    body(ar);
    ar.Close();
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

inline void Load(const Bytes& bytes, const std::function<void(CArchive&)>& body)
{
    Bytes copy = bytes;
    CMemFile file(copy.data(), copy.size());
    CArchive ar(&file, CArchive::load);
    body(ar);
}

} // namespace mivrel_test
