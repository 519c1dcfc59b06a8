// A document colour shown in a dialog's colour swatch, and the swatch's
// colour as the document keeps it (each component rounded to a byte).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "playerengine/Geometry.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace tarvel::dialogs {

inline nubraui::drawbot::ColorRGBA SwatchColorOf(const SRGB& colour)
{
    return {colour.rgb.red / 255.0f, colour.rgb.green / 255.0f, colour.rgb.blue / 255.0f, colour.rgb.alpha / 255.0f};
}

inline uint8_t SwatchColorByte(float component)
{
    return static_cast<uint8_t>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

inline SRGB ColorOfSwatch(const KestoColorSwatchButton& swatch)
{
    const nubraui::drawbot::ColorRGBA picked = swatch.GetColor();
    SRGB colour;
    colour.rgb.red = SwatchColorByte(picked.red);
    colour.rgb.green = SwatchColorByte(picked.green);
    colour.rgb.blue = SwatchColorByte(picked.blue);
    colour.rgb.alpha = SwatchColorByte(picked.alpha);
    return colour;
}

} // namespace tarvel::dialogs
