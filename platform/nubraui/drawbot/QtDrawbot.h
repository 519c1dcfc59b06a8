// The drawing surface and images of the toolkit over Qt: a drawbot paints
// through a QPainter, and buffer images wrap their pixels in a QImage of
// premultiplied ARGB32 without converting them.
#pragma once

#include "nubraui/drawbot/Drawbot.h"

class QImage;
class QPainter;

namespace nubraui::drawbot {

class QtDrawbot : public Drawbot {
public:
    // The painter is not owned and must outlive the drawbot. `pixelScale`
    // is the surface's pixels per point: pixel buffers handed to
    // DrawPixels are in those pixels (a buffer made at the screen's
    // density lands pixel for pixel), positions too.
    explicit QtDrawbot(QPainter* painter, double pixelScale = 1.0)
        : m_painter(painter), m_pixelScale(pixelScale > 0 ? pixelScale : 1.0)
    {
    }
    void DrawPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, const PixelRect& source,
                    int32_t destX, int32_t destY) override;
    void DrawImage(const BufferImage& image, int32_t x, int32_t y) override;
    void FillRect(const RectT<float>& rect, const ColorRGBA& color) override;
    void StrokeLine(float x1, float y1, float x2, float y2, const ColorRGBA& color, float width) override;
    void DrawText(const char16_t* text, float x, float y, float size, const ColorRGBA& color) override;
    void DrawItalicText(const char16_t* text, float x, float y, float size, const ColorRGBA& color) override;
    void ClipToRect(const RectT<float>& rect) override;
    void SaveState() override;
    void RestoreState() override;
    void Translate(float dx, float dy) override;
    void Rotate(float degrees) override;
    // The advance of DrawText's text in the painter's font at that size.
    float TextWidth(const char16_t* text, float size) override;
    void StrokeRect(const RectT<float>& rect, const ColorRGBA& color, float width) override;
    void SetAntialias(bool on) override;
    void DrawEncodedImage(const uint8_t* bytes, size_t size, double scale, const RectT<float>& rect,
                          float alpha) override;
    double GetScaleFactor() const override { return m_pixelScale; }
    void FillPath(const Path& path, const ColorRGBA& color) override;
    void StrokePath(const Path& path, const Pen& pen) override;
    void ClipToPath(const Path& path) override;
    RectT<float> GetClipBounds() const override;
    FontMetrics GetFontMetrics(float size) override;
    void DrawTextInWidth(const char16_t* text, float x, float y, float size, const ColorRGBA& color,
                         float maxWidth) override;
    void DrawImageWithOpacity(const BufferImage& image, float x, float y, float opacity) override;
    void FillRoundRect(const RectT<float>& rect, float radius, const ColorRGBA& color) override;
    void StrokeRoundRect(const RectT<float>& rect, float radius, const ColorRGBA& color, float width) override;
    void StrokeEllipse(const RectT<float>& rect, const ColorRGBA& color, float width) override;

private:
    QPainter* m_painter;
    double m_pixelScale;
};

// Images over QImage.
class QtDrawSupplier : public DrawSupplier {
public:
    BufferImageP NewBufferImage(int32_t width, int32_t height, int32_t rowBytes, int layout, uint8_t* data,
                                DataDeleter deleter) override;
    BufferImageP DecodeImage(const uint8_t* bytes, size_t size) override;
};

// The QImage of a buffer image made by QtDrawSupplier (null for others).
const QImage* ImageOf(const BufferImage& image);

} // namespace nubraui::drawbot
