// The grid-fitting set-up of one glyph rendering: device pixels per unit of
// the field, and the stretch and sub-pixel shift that put stem spacing and
// heights on whole pixels (or thirds of a pixel) with zone edges at a fixed
// place inside their pixels.
#include "Dodidov/source/ADF.h"

#include <cmath>

namespace {

float RoundThirds(float v) { return std::trunc(3 * v + 0.5f) / 3; }

// The shift that puts an edge at 0.495 of its pixel (or of its third).
float EdgeShift(float edge, bool thirds)
{
    float d = 0.495f - (edge - std::floor(edge));
    if (d <= -0.5f)
        d += 1;
    else if (d > 0.5f)
        d -= 1;
    if (thirds) {
        if (d < -1.0f / 6)
            d += 1.0f / 3;
        else if (d >= 1.0f / 6)
            d -= 1.0f / 3;
    }
    return d;
}

}  // namespace

void ADFRenderSetup(ADFSystem, const ADFGlyph* adf, const ADFRenderAttrs* attrs, ADFTypesetAttrs* typeset)
{
    if (!adf || !attrs || !typeset)
        return;
    const ADFGlyphHeader* h = ADFHeader(adf);
    const float ppem = float(attrs->dpi) * attrs->pointSize / 72.0f;
    const float em = h->emScaled != 0 ? h->emScaled : 1.0f;
    const float ux = ppem * attrs->scaleX / em, uy = ppem * attrs->scaleY / em;
    float fx = ux, fy = uy, dx = 0, dy = 0;
    if (attrs->rotation == 0 && attrs->gridFitType != 0) {
        const bool thirdsX = attrs->gridFitType == 2 && attrs->pixelLayout >= 0 && attrs->pixelLayout <= 2;
        const bool thirdsY = attrs->gridFitType == 2 && (attrs->pixelLayout == 3 || attrs->pixelLayout == 4);
        const bool haveX = h->zoneFlags & 1, haveY = h->zoneFlags & 2;
        const float xSize = haveX ? h->zoneXSize * h->emScaled : 0;
        const float xPosition = haveX ? h->zoneXPosition * h->emScaled + h->offsetX : 0;
        const float ySize = haveY ? h->zoneYSize * h->emScaled : 0;
        const float yPosition = haveY ? h->zoneYPosition * h->emScaled + h->offsetY : 0;
        if (xSize != 0) {
            const float w = xSize * ux;
            const float fitted = thirdsX ? RoundThirds(w) : std::trunc(w + 0.5f);
            if (fitted != 0)
                fx = fitted / w * ux;
        }
        if (ySize != 0) {
            const float height = ySize * uy;
            const float fitted = thirdsY ? RoundThirds(height) : std::trunc(height + 0.8f);
            if (fitted != 0)
                fy = fitted / height * uy;
        }
        const float ox = attrs->x - h->offsetX * fx, oy = attrs->y - h->offsetY * fy;
        if (haveX)
            dx = EdgeShift(fx * xPosition + ox, thirdsX);
        if (haveY)
            dy = EdgeShift(fy * yPosition + oy, thirdsY);
    }
    typeset->scaleX = ux * h->scale;
    typeset->scaleY = uy * h->scale;
    typeset->fittedScaleX = fx * h->scale;
    typeset->fittedScaleY = fy * h->scale;
    typeset->xShift = dx;
    typeset->yShift = dy;
}
