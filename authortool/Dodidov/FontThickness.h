// The style digest that names a text style's font for the distance-field
// caches, and the thickness class of a font.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CTextStyle;

class CSha1Utils {
public:
    // SHA-1 over the bold, italic and vertical-layout flags (each a 16-bit
    // little-endian value) and the first 254 code units of the style's
    // chained font name, else its font name. Size and colour do not count.
    // Does nothing when either pointer is null.
    static void GenStyleSha(const CTextStyle* style, unsigned char* digest);
};

struct CSha1BufContainer {
    std::array<unsigned char, 20> digest{};
    bool operator==(const CSha1BufContainer& other) const { return digest == other.digest; }
};

class CFontThickness {
public:
    enum TFontThickness : int32_t { kThin = 0, kMedium = 1, kThick = 2 };

    // The class of the style's font, worked out once per style digest for
    // the life of the process: the stem of its "l" at 1024 points, measured
    // across the middle of the letter, against the letter's height (thin
    // below 0.11, thick above 0.2).
    static int32_t GetThickness(const CTextStyle* style);
    static TFontThickness Measure(const CTextStyle* style);

    // The digests and classes known so far (it only grows).
    static size_t KnownCount();

private:
    static std::vector<std::pair<CSha1BufContainer, TFontThickness>>& FontList();
};
