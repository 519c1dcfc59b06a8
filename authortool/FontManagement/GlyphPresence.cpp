#include "FontManagement/GlyphPresence.h"

#include "ObjectStore/TextStyle.h"

#include <cstdio>
#include <new>

namespace {

constexpr float kNoAdvance = 0.25f;

void Report(const char* text)
{
    std::puts(text);
}

}  // namespace

FontaroHasGlyphID::FontaroHasGlyphID(const CTextStyle* style)
{
    if (!style)
        return;
    FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance();
    if (!manager)
        return;
    const FRFontRef font = manager->LookupFont(style->GetRealFontName(true, true, true));
    if (font)
        Build(font, style->NeedsVerticalLayout());
}

FontaroHasGlyphID::FontaroHasGlyphID(const FRFontRef& font, bool vertical)
{
    if (font)
        Build(font, vertical);
}

void FontaroHasGlyphID::Build(const FRFontRef& font, bool vertical)
{
    static const std::array<float, 6> identity{1, 0, 0, 1, 0, 0};
    m_missingGlyph = font->GetNotdefGlyphID();
    m_primary = fontaro::FontInstance::New(font, identity, vertical,
                                           fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingUTF16));
    FontaroFontManagerBase* manager = FontaroFontManagerBase::PeekInstance();
    const FREncodingRef own = manager ? manager->GetFontEncoding(font)
                                      : fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingFontBuiltIn);
    if (own)
        m_secondary = fontaro::FontInstance::New(font, identity, vertical, own);
}

bool FontaroHasGlyphID::HasGlyphID(const char16_t* characters, size_t count) const
{
    if (!m_primary || !characters || count == 0)
        return false;
    try {
        uint32_t glyph = 0;
        const size_t taken = m_primary->GetGlyphID(reinterpret_cast<const uint8_t*>(characters), 2 * count, glyph);
        return taken > 0 && glyph != m_missingGlyph;
    } catch (const std::bad_alloc&) {
        Report("GetAdvance failed unused param");
    } catch (...) {
        Report("GetAdvance failed dots");
    }
    return false;
}

float FontaroHasGlyphID::GetAdvance(const char16_t* characters, size_t count, bool useSecondary) const
{
    if (!m_primary || !characters || count == 0)
        return kNoAdvance;
    try {
        const auto* bytes = reinterpret_cast<const uint8_t*>(characters);
        uint32_t glyph = 0;
        if (m_primary->GetGlyphID(bytes, 2 * count, glyph) == 0)
            return kNoAdvance;
        if (glyph != m_missingGlyph)
            return m_primary->GetWidth(glyph);
        if (!useSecondary || !m_secondary)
            return kNoAdvance;
        if (m_secondary->GetGlyphID(bytes, 2 * count, glyph) == 0 || glyph == m_missingGlyph)
            return kNoAdvance;
        return m_secondary->GetWidth(glyph);
    } catch (const std::bad_alloc&) {
        Report("GetAdvance failed unused param");
    } catch (...) {
        Report("GetAdvance failed dots");
    }
    return kNoAdvance;
}

void TokenList::CalcTokenList(const CString& text)
{
    const std::u16string s = text.Str();
    size_t at = 0;
    while (at < s.size()) {
        const size_t space = s.find(u' ', at);
        const size_t end = space == std::u16string::npos ? s.size() : space;
        if (end > at) {
            CString token(s.substr(at, end - at));
            m_tokens.push_back(std::move(token));
        }
        at = end + 1;
    }
}
