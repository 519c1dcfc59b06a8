// A raster surface of two pixels a point that notes each block of pixels
// copied onto it, for tests of drawing on a denser screen.
#pragma once

#include <cstdint>
#include <vector>

#include "nubraui/drawbot/RasterDrawbot.h"

namespace nubraui::drawbot::testing {

class DoubleDensityDrawbot : public RasterDrawbot {
public:
    using RasterDrawbot::RasterDrawbot;
    double GetScaleFactor() const override { return 2; }
    void DrawPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, const PixelRect& source,
                    int32_t destX, int32_t destY) override
    {
        copied.push_back({destX, destY, source.width, source.height});
        RasterDrawbot::DrawPixels(pixels, width, height, rowBytes, source, destX, destY);
    }
    // Where each copy landed and its size, in the surface's pixels.
    std::vector<PixelRect> copied;
};

}  // namespace nubraui::drawbot::testing
