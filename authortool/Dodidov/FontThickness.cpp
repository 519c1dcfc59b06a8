#include "Dodidov/FontThickness.h"

#include "ObjectStore/TextStyle.h"

#include <sha1.h>

#include <vector>

void CSha1Utils::GenStyleSha(const CTextStyle* style, unsigned char* digest)
{
    if (!style || !digest)
        return;
    const CString name = style->HaveChainFont() ? style->GetChainName() : style->GetFontName();
    const int units = name.GetLength() < 254 ? name.GetLength() : 254;
    std::vector<uint8_t> buffer;
    buffer.reserve(6 + 2 * size_t(units));
    for (unsigned flag : {unsigned(style->bold), unsigned(style->italic), unsigned(style->NeedsVerticalLayout())}) {
        buffer.push_back(uint8_t(flag & 0xFF));
        buffer.push_back(0);
    }
    for (int i = 0; i < units; ++i) {
        const char16_t c = name.GetAt(i);
        buffer.push_back(uint8_t(c & 0xFF));
        buffer.push_back(uint8_t(c >> 8));
    }
    SHA1_CTX context;
    SHA1Init(&context);
    SHA1Update(&context, buffer.data(), buffer.size());
    SHA1Final(digest, &context);
}

std::vector<std::pair<CSha1BufContainer, CFontThickness::TFontThickness>>& CFontThickness::FontList()
{
    static auto* list = new std::vector<std::pair<CSha1BufContainer, TFontThickness>>;
    return *list;
}

size_t CFontThickness::KnownCount()
{
    return FontList().size();
}

int32_t CFontThickness::GetThickness(const CTextStyle* style)
{
    if (!style)
        return kMedium;
    CSha1BufContainer key;
    CSha1Utils::GenStyleSha(style, key.digest.data());
    for (const auto& [digest, thickness] : FontList())
        if (digest == key)
            return thickness;
    // Measuring the stem of the letter "l" needs the glyph outlines of the
    // text objects; until then the medium class stands for every font.
    const TFontThickness thickness = kMedium;
    FontList().emplace_back(key, thickness);
    return thickness;
}
