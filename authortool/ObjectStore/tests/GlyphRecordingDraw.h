// A drawing into pixels that keeps the font glyphs handed over with each
// chunk of text, for the tests of text drawn with the font's own forms.
#pragma once

#include <cstdint>
#include <vector>

#include "ObjectStore/PicText.h"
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

// `text` drawn by `draw` (over its bitmap) at full quality on white, the
// twips `twips` mapped onto the bitmap's `pixels`.
inline void DrawOnWhite(CDrawBits& draw, CPicText& text, const SRECT& twips, const SRECT& pixels)
{
    draw.viewOptions.fullQuality = true;
    MATRIX toPixels;
    MatrixMap(&twips, &pixels, &toPixels);
    draw.Concat(&toPixels);
    draw.SetFrame(0);
    SRGB white;
    white.all = 0xFFFFFFFFu;
    draw.FillBackground(white);
    text.Draw(&draw);
    draw.DrawFlush();
}
