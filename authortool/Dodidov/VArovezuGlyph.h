// The glyph path of the distance-field support: the curves of one character
// of a text style at 1024 points (20480 twips to the em), as the outline
// delivers them.
#pragma once

#include <vector>

#include "FontManagement/GlyphOutline.h"

class CTextStyle;

class VArovezuGlyph : public CGlyphOutline
{
public:
    void AddCurve(CURVE* curve) override { curves.push_back(*curve); }
    // The character's curves in the style at 1024 points (appended).
    void FillInCurves(const CTextStyle* style, unsigned charCode);

    std::vector<CURVE> curves;
};
