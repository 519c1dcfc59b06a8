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
    // The painter is not owned and must outlive the drawbot.
    explicit QtDrawbot(QPainter* painter) : m_painter(painter) {}
    void DrawPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, const PixelRect& source,
                    int32_t destX, int32_t destY) override;
    void DrawImage(const BufferImage& image, int32_t x, int32_t y) override;

private:
    QPainter* m_painter;
};

// Images over QImage.
class QtDrawSupplier : public DrawSupplier {
public:
    BufferImageP NewBufferImage(int32_t width, int32_t height, int32_t rowBytes, int layout, uint8_t* data,
                                DataDeleter deleter) override;
};

// The QImage of a buffer image made by QtDrawSupplier (null for others).
const QImage* ImageOf(const BufferImage& image);

} // namespace nubraui::drawbot
