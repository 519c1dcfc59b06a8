#include "Utility/FCollections.h"

#include <unicode/uchar.h>

namespace {
char16_t LowerUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    UChar32 l = u_tolower(c);
    return l <= 0xFFFF ? char16_t(l) : c;
}
}  // namespace

unsigned FHashString(const char16_t* text, std::size_t length, bool caseSensitive)
{
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i) {
        char16_t c = caseSensitive ? text[i] : LowerUnit(text[i]);
        std::int32_t sh = static_cast<std::int32_t>(h);
        h = (h << 4) ^ static_cast<std::uint32_t>(sh >> 28) ^ c;
    }
    return h;
}

bool FEqualStrings(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb, bool caseSensitive)
{
    if (na != nb)
        return false;
    for (std::size_t i = 0; i < na; ++i) {
        if (a[i] == b[i])
            continue;
        if (caseSensitive || LowerUnit(a[i]) != LowerUnit(b[i]))
            return false;
    }
    return true;
}
