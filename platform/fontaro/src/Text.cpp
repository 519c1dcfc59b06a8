// Text helpers of the engine: UTF conversions, name comparison, Mac OS Roman.
#include "fontaro/src/Fontaro_p.h"

namespace fontaro {

namespace {

// Lower-cases by adding 32, the distance between the two cases in ASCII and Latin-1: 'A' 0x41
// gives 0x61, 0xC4 gives 0xE4. Letters past those ranges, Greek or Cyrillic for instance, come
// back unchanged and so compare with their case.
char16_t Fold(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    // 0xD7 is the multiplication sign; folded, it would equal the division sign 0xF7.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return char16_t(c + 32);
    return c;
}

}  // namespace

// Orders by folded UTF-16 units, not by language rules. When one name begins the other, the
// shorter comes first: "Ab" against "abc" gives -1.
int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = Fold(a[i]), y = Fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Two names fold to equal strings exactly when SameNameNoCase holds for them, as both go through
// Fold.
std::u16string FoldName(std::u16string_view name)
{
    std::u16string out(name);
    for (char16_t& c : out)
        c = Fold(c);
    return out;
}

bool SameNameNoCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::u16string Utf8To16(std::string_view text)
{
    std::u16string out;
    // Enough for any input: no sequence gives more units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Stands for a byte that no branch below takes: a stray continuation byte, or a lead byte
        // too near the end. It gives one U+FFFD and moves on one byte, so the loop ends on any
        // input.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            cp = char32_t(((c & 0x1F) << 6) | (text[i + 1] & 0x3F));
            len = 2;
            // Refuses overlong forms: C1 81 would decode to 0x41. With len back at 1, the byte
            // after a bad lead is read afresh and not swallowed.
            if (cp < 0x80 || (text[i + 1] & 0xC0) != 0x80)
                cp = 0xFFFD, len = 1;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < text.size()) {
            cp = char32_t(((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F));
            len = 3;
            // Surrogates are refused too: ED A0 80 decodes to 0xD800 and comes out as three
            // U+FFFD, one a byte.
            if (cp < 0x800 || (text[i + 1] & 0xC0) != 0x80 || (text[i + 2] & 0xC0) != 0x80 ||
                (cp >= 0xD800 && cp <= 0xDFFF))
                cp = 0xFFFD, len = 1;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < text.size()) {
            cp = char32_t(((c & 0x07) << 18) | ((text[i + 1] & 0x3F) << 12) | ((text[i + 2] & 0x3F) << 6) |
                          (text[i + 3] & 0x3F));
            len = 4;
            // Above 0x10FFFF a surrogate pair could not hold the value.
            if (cp < 0x10000 || cp > 0x10FFFF || (text[i + 1] & 0xC0) != 0x80 || (text[i + 2] & 0xC0) != 0x80 ||
                (text[i + 3] & 0xC0) != 0x80)
                cp = 0xFFFD, len = 1;
        }
        i += len;
        if (cp >= 0x10000) {
            // U+20000 leaves 0x10000, whose upper ten bits give 0xD840 and lower ten 0xDC00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string Utf16To8(std::u16string_view text)
{
    std::string out;
    // A first guess, as a unit can take three bytes.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The pair used two units; without this its low half would be read again as a lone
            // surrogate.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // UTF-8 has no form for a lone surrogate, so converting back does not restore it.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+2019 becomes E2 80 99.
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

char32_t MacRomanToUnicode(uint8_t byte)
{
    static const char16_t kHigh[128] = {
        0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
        0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
        0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
        0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
        0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
        0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
        0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
        0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
        0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
        0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
    };
    // Bytes below 0x80 are ASCII, so the table starts at 0x80.
    return byte < 0x80 ? char32_t(byte) : char32_t(kHigh[byte - 0x80]);
}

}  // namespace fontaro
