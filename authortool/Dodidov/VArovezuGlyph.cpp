#include "Dodidov/VArovezuGlyph.h"

#include "ObjectStore/TextStyle.h"

void VArovezuGlyph::FillInCurves(const CTextStyle* style, unsigned charCode)
{
    if (style) {
        CTextStyle copy = *style;
        copy.size = 20480;
        SetStyle(&copy);
        context.vertical = style->NeedsVerticalLayout();
    }
    GetOutline(uint16_t(charCode));
}
