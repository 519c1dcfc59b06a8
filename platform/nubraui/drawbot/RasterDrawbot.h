// A drawbot over pixels of its own, free of Qt: what headless code and tests
// draw sub-views into (rulers, overlays) and read back pixel by pixel.
//
// Pixels are premultiplied 0xAARRGGBB words, row 0 at the top. Shapes are
// aliased: a rectangle covers the pixels whose centres lie inside it; a
// line of width 1 covers the pixels from its start point's pixel to its end
// point's pixel, both included. Text is written in a fixed face of 5 by 7
// pixel glyphs (digits, '-', '.', '+', ':' and '%'; other characters
// advance without ink) 6 pixels apart whatever the size, sitting on the
// baseline.
#pragma once

#include <cstdint>
#include <vector>

#include "nubraui/drawbot/Drawbot.h"

namespace nubraui::drawbot {

// A straight colour as a premultiplied 0xAARRGGBB word.
uint32_t PremultipliedARGB(const ColorRGBA& color);

class RasterDrawbot : public Drawbot {
public:
    // A surface of width by height pixels, all `fill`.
    RasterDrawbot(int32_t width, int32_t height, uint32_t fill = 0);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // The pixel at (x, y); 0 outside the surface.
    uint32_t Pixel(int32_t x, int32_t y) const;
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    // How many pixels of the rectangle (clipped to the surface; the whole
    // surface without one) are exactly `argb`.
    int CountPixels(uint32_t argb) const;
    int CountPixels(uint32_t argb, const PixelRect& rect) const;

    void DrawPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, const PixelRect& source,
                    int32_t destX, int32_t destY) override;
    void DrawImage(const BufferImage& image, int32_t x, int32_t y) override;
    void FillRect(const RectT<float>& rect, const ColorRGBA& color) override;
    void StrokeLine(float x0, float y0, float x1, float y1, const ColorRGBA& color, float width) override;
    void DrawText(const char16_t* text, float x, float y, float size, const ColorRGBA& color) override;
    float TextWidth(const char16_t* text, float size) override;
    void ClipToRect(const RectT<float>& rect) override;
    void SaveState() override;
    void RestoreState() override;
    void Translate(float dx, float dy) override;
    void Rotate(float degrees) override;
    // The clip in the current points (exact under translations).
    RectT<float> GetClipBounds() const override;
    // The fixed face: ascent 7, descent 2 at every size.
    FontMetrics GetFontMetrics(float size) override;
    void DrawImageWithOpacity(const BufferImage& image, float x, float y, float opacity) override;
    void FillRoundRect(const RectT<float>& rect, float radius, const ColorRGBA& color) override;
    void StrokeRoundRect(const RectT<float>& rect, float radius, const ColorRGBA& color, float width) override;
    // The pixels whose centres lie within half the pen's width of the
    // ellipse (measured along its radius), each blended once.
    void StrokeEllipse(const RectT<float>& bounds, const ColorRGBA& color, float width) override;

private:
    struct State {
        // Device = (a x + c y + tx, b x + d y + ty).
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        // Device clip, left and top included.
        int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    };
    void Map(double x, double y, double& dx, double& dy) const;
    // Blends one device pixel when it lies in the clip.
    void Plot(int32_t x, int32_t y, uint32_t premultiplied);
    // The device pixel under a user-space point.
    void PlotUser(double x, double y, uint32_t premultiplied);

    int32_t m_width;
    int32_t m_height;
    std::vector<uint32_t> m_pixels;
    State m_state;
    std::vector<State> m_saved;
};

} // namespace nubraui::drawbot
