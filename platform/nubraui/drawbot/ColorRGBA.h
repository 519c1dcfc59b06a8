// The toolkit's colour: four floats red, green, blue and alpha, each from 0
// to 1. Header-only and free of Qt, so that model code can take and hand
// back toolkit colours without linking the toolkit.
#pragma once

namespace nubraui::drawbot {

struct ColorRGBA {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
};

} // namespace nubraui::drawbot
