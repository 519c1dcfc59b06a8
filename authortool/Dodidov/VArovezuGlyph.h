// The glyph path of the distance-field support: the curves of one character
// of a text style at 1024 points (20480 twips to the em), as the outline
// delivers them, and the pen commands the distance-field generator reads.
#pragma once

#include <vector>

#include "Dodidov/source/ADF.h"
#include "FontManagement/GlyphOutline.h"

class CTextStyle;

class VArovezuGlyph : public CGlyphOutline
{
public:
    void AddCurve(CURVE* curve) override { curves.push_back(*curve); }
    // The character's curves in the style at 1024 points (appended), always
    // the font's outline: a bitmap text style gives the same curves.
    void FillInCurves(const CTextStyle* style, unsigned charCode);

    // Appends the pen commands of the curves (y flipped to grow upwards): a
    // move wherever a curve does not start at the current point, nothing for
    // a curve that ends where it starts. Returns the number of contours;
    // `bounds` is not read.
    static unsigned GeneratePenCommands(std::vector<CURVE>& curves, std::vector<ADFPenCmd>& cmds, SRECT& bounds);
    // Fills `path` for one character of the style (its previous command
    // block is freed). Returns false when memory runs out (the path is then
    // empty).
    bool GenerateADFPath(ADFPath& path, CTextStyle* style, unsigned charCode);

    std::vector<CURVE> curves;
};
