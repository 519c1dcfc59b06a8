// Which characters a font really has and how wide their glyphs are (for
// embedding fonts and drawing previews), and the words of a text.
#pragma once

#include "FontManagement/FontManagerBase.h"
#include "mivrel/String.h"

#include <vector>

class CTextStyle;

class FontaroHasGlyphID {
public:
    // The font of the style (its real font name, looked up once
    // installation has ended); without one every answer is "no glyph".
    explicit FontaroHasGlyphID(const CTextStyle* style);
    FontaroHasGlyphID(const FRFontRef& font, bool vertical);

    // Whether the font maps the characters (UTF-16, `count` code units) to a
    // real glyph.
    bool HasGlyphID(const char16_t* characters, size_t count) const;
    // The advance of the characters' glyph in ems; with `useSecondary` a
    // character missing from the font's Unicode mapping is tried in the
    // font's own encoding. 0.25 when there is no glyph.
    float GetAdvance(const char16_t* characters, size_t count, bool useSecondary) const;

private:
    void Build(const FRFontRef& font, bool vertical);

    fontaro::FontInstanceRef m_primary;
    uint32_t m_missingGlyph = 0;
    fontaro::FontInstanceRef m_secondary;
};

// The words of a text, split at spaces.
class TokenList {
public:
    void CalcTokenList(const CString& text);
    const std::vector<CString>& Tokens() const { return m_tokens; }

private:
    std::vector<CString> m_tokens;
};
