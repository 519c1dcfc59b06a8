// A drawing into pixels that keeps the font glyphs handed over with each
// chunk of text, for the tests of text drawn with the font's own forms.
#pragma once

#include <cstdint>
#include <vector>

#include "Renderer/Draw.h"

class GlyphRecordingDraw : public CDrawBits
{
public:
    using CDrawBits::CDrawBits;
    bool DrawTextChunk(int count, SPOINT* origin, unsigned short* codes, SPOINT* advances,
                       const DrawTextStyle* style) override
    {
        for (int i = 0; i < count; ++i)
            drawn.push_back(style && style->glyphIds ? style->glyphIds[i] : 0);
        return CDrawBits::DrawTextChunk(count, origin, codes, advances, style);
    }
    // The glyph handed over for each character (0 where its own code is drawn).
    std::vector<uint32_t> drawn;
};
