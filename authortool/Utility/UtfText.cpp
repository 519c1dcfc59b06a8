/*
 * Converts between UTF-8 and UTF-16 without ever failing: whatever is malformed becomes U+FFFD, so
 * the output is well formed in both directions. The functions keep no state, and NUL passes
 * through as an ordinary character. Malformed input does not survive a round trip.
 */
#include "Utility/UtfText_p.h"

namespace kesto::utility_internal {

std::u16string Utf8ToUtf16(std::string_view in)
{
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    const size_t n = in.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xF4) {
            // Lead bytes C0 and C1 could only begin overlong forms and those above F4 only values
            // beyond U+10FFFF; they and stray continuation bytes keep the defaults, one U+FFFD for
            // one byte.
            size_t need = c < 0xE0 ? 2 : (c < 0xF0 ? 3 : 4);
            char32_t v = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            size_t k = 1;
            for (; k < need && i + k < n; ++k) {
                unsigned char cc = static_cast<unsigned char>(in[i + k]);
                if ((cc & 0xC0) != 0x80)
                    break;
                v = (v << 6) | (cc & 0x3F);
            }
            if (k == need) {
                // Two-byte forms need no overlong test, as the lead byte starts at C2.
                bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
                bool bad = overlong || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF);
                cp = bad ? 0xFFFD : v;
                len = need;
            } else {
                // The byte that broke the sequence is read again: E2 82 41 gives U+FFFD and then
                // "A".
                len = k;  // consume the broken prefix as one replacement character
            }
        }
        i += len;
        if (cp >= 0x10000) {
            // Example: U+1F600 leaves F600; its upper ten bits give D83D and its lower ten DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            // Joins a high and a low surrogate, the reverse of the split above; the extra ++i
            // skips the low one.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form and comes out as EF BF BD.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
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

}  // namespace kesto::utility_internal
