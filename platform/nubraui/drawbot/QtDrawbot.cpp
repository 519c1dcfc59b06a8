/*
 * Carries out Drawbot's drawing calls on a QPainter and makes buffer images backed by QImage. Each
 * drawing call does nothing without a painter, and the queries then return a fallback. Methods
 * that change the pen, brush, font or opacity do so between save and restore, so their settings do
 * not leak into later calls, whereas clip, transform and antialiasing changes stay until the
 * caller's RestoreState. Images made by QtDrawSupplier are recognised through ImageOf and drawn
 * directly; other BufferImages are wrapped for the length of the call.
 */
#include "nubraui/drawbot/QtDrawbot.h"
#include "nubraui/drawbot/EncodedImage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <QImage>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace nubraui::drawbot {

namespace {

// Owns a caller's pixel buffer and shows it as a QImage without copying. The buffer is freed
// through the deleter, once, when the last shared pointer to the image goes.
class QtBufferImage : public BufferImage {
public:
    QtBufferImage(int32_t width, int32_t height, int32_t rowBytes, uint8_t* data, DataDeleter deleter)
        : m_data(data), m_deleter(std::move(deleter)),
          m_image(data, width, height, rowBytes, QImage::Format_ARGB32_Premultiplied)
    {
    }
    ~QtBufferImage() override
    {
        // Dropped before the deleter runs, so that the QImage does not refer to memory already
        // freed.
        m_image = QImage();
        if (m_deleter)
            m_deleter(m_data);
    }
    int32_t Width() const override { return m_image.width(); }
    int32_t Height() const override { return m_image.height(); }
    int32_t RowBytes() const override { return static_cast<int32_t>(m_image.bytesPerLine()); }
    const uint8_t* Data() const override { return m_data; }
    // A copy of this QImage still points at the same buffer, so it must not outlive this object
    // unless it is detached first.
    const QImage& Image() const { return m_image; }

private:
    uint8_t* m_data;
    DataDeleter m_deleter;
    QImage m_image;
};

} // namespace

void QtDrawbot::DrawPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                           const PixelRect& source, int32_t destX, int32_t destY)
{
    if (!m_painter || !pixels || width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0)
        return;
    QImage wrapped(pixels, width, height, rowBytes, QImage::Format_ARGB32_Premultiplied);
    const QPainter::CompositionMode mode = m_painter->compositionMode();
    // Source mode overwrites the destination, alpha included, where the usual mode would blend.
    // The earlier mode is put back at the end.
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    if (m_pixelScale == 1.0) {
        m_painter->drawImage(QPoint(destX, destY), wrapped, QRect(source.x, source.y, source.width, source.height));
    } else {
        // Destination and size are turned from pixels into points, while the source rectangle
        // stays in image pixels. At a scale of 2, destX 30 becomes 15 points and 40 source pixels
        // cover 20 points.
        wrapped.setDevicePixelRatio(m_pixelScale);
        m_painter->drawImage(QPointF(destX / m_pixelScale, destY / m_pixelScale), wrapped,
                             QRectF(source.x, source.y, source.width, source.height));
    }
    m_painter->setCompositionMode(mode);
}

void QtDrawbot::DrawImage(const BufferImage& image, int32_t x, int32_t y)
{
    if (!m_painter)
        return;
    if (const QImage* q = ImageOf(image)) {
        m_painter->drawImage(QPoint(x, y), *q);
        return;
    }
    // Wraps the foreign image's own memory, which has to stay valid just until drawImage returns.
    const QImage wrapped(image.Data(), image.Width(), image.Height(), image.RowBytes(),
                         QImage::Format_ARGB32_Premultiplied);
    m_painter->drawImage(QPoint(x, y), wrapped);
}

namespace {

QColor ToQColor(const ColorRGBA& c)
{
    return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
}

} // namespace

void QtDrawbot::FillRect(const RectT<float>& rect, const ColorRGBA& color)
{
    // Built from two corner points, a QRectF is exactly right - left wide, which fits the
    // exclusive right and bottom edges of RectT.
    if (m_painter)
        m_painter->fillRect(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)), ToQColor(color));
}

void QtDrawbot::StrokeLine(float x1, float y1, float x2, float y2, const ColorRGBA& color, float width)
{
    if (!m_painter)
        return;
    QPen pen(ToQColor(color));
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    m_painter->save();
    m_painter->setPen(pen);
    m_painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
    m_painter->restore();
}

void QtDrawbot::StrokeRect(const RectT<float>& rect, const ColorRGBA& color, float width)
{
    if (!m_painter)
        return;
    QPen pen(ToQColor(color));
    pen.setWidthF(width);
    // Mitred joins give square corners; Qt's default bevel would cut them off. The outline is
    // centred on the edges, so half of the width falls outside the rectangle.
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter->save();
    m_painter->setPen(pen);
    // Without this, drawRect would also fill the inside with whatever brush the painter holds.
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)));
    m_painter->restore();
}

void QtDrawbot::FillRoundRect(const RectT<float>& rect, float radius, const ColorRGBA& color)
{
    if (!m_painter)
        return;
    m_painter->save();
    // No pen, or the painter's current one would add an outline that makes the shape larger than
    // the rectangle.
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(ToQColor(color));
    m_painter->drawRoundedRect(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)), radius, radius);
    m_painter->restore();
}

void QtDrawbot::StrokeRoundRect(const RectT<float>& rect, float radius, const ColorRGBA& color, float width)
{
    if (!m_painter)
        return;
    QPen pen(ToQColor(color));
    pen.setWidthF(width);
    m_painter->save();
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRoundedRect(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)), radius, radius);
    m_painter->restore();
}

void QtDrawbot::StrokeEllipse(const RectT<float>& rect, const ColorRGBA& color, float width)
{
    if (!m_painter)
        return;
    QPen pen(ToQColor(color));
    pen.setWidthF(width);
    m_painter->save();
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawEllipse(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)));
    m_painter->restore();
}

void QtDrawbot::SetAntialias(bool on)
{
    // The hint is part of the state the painter saves, which is why RestoreState undoes it.
    if (m_painter)
        m_painter->setRenderHint(QPainter::Antialiasing, on);
}

void QtDrawbot::DrawEncodedImage(const uint8_t* bytes, size_t size, double scale, const RectT<float>& rect,
                                 float alpha)
{
    if (!m_painter || !bytes || size == 0)
        return;
    // The bytes are decoded anew at each call; no result is kept between paints.
    const QImage image = ReadEncodedImage(bytes, size);
    if (image.isNull())
        return;
    // A scale of 0 or less counts as 1. A picture 32 pixels wide made for scale 2 is 16 points
    // wide, and in a rectangle from 10 to 50 it starts at 10 + (40 - 16) / 2 = 22. One larger than
    // the rectangle hangs over equally on both sides, as nothing clips it here.
    const double s = scale > 0 ? scale : 1.0;
    const double w = image.width() / s;
    const double h = image.height() / s;
    const double x = rect.left + (rect.right - rect.left - w) / 2;
    const double y = rect.top + (rect.bottom - rect.top - h) / 2;
    m_painter->save();
    // Multiplied with the painter's opacity, so a fade already set by the caller still applies.
    m_painter->setOpacity(m_painter->opacity() * alpha);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter->drawImage(QRectF(x, y, w, h), image);
    m_painter->restore();
}

namespace {
void DrawTextInFace(QPainter* painter, const char16_t* text, float x, float y, float size, const ColorRGBA& color,
                    bool italic)
{
    if (!painter || !text)
        return;
    painter->save();
    // Starts from the painter's font, so its family and weight carry over. A size of 0 or less
    // becomes 9 points, since Qt does not accept such a point size.
    QFont font = painter->font();
    font.setPointSizeF(size > 0 ? size : 9.0);
    // Set in both cases, so upright text stays upright even when the painter's own font is italic.
    font.setItalic(italic);
    painter->setFont(font);
    painter->setPen(ToQColor(color));
    painter->drawText(QPointF(x, y), QString::fromUtf16(text));
    painter->restore();
}
} // namespace

void QtDrawbot::DrawText(const char16_t* text, float x, float y, float size, const ColorRGBA& color)
{
    DrawTextInFace(m_painter, text, x, y, size, color, false);
}

void QtDrawbot::DrawItalicText(const char16_t* text, float x, float y, float size, const ColorRGBA& color)
{
    DrawTextInFace(m_painter, text, x, y, size, color, true);
}

void QtDrawbot::ClipToRect(const RectT<float>& rect)
{
    // Intersecting can only narrow the clip; Qt's default operation would replace it and could let
    // drawing escape a clip set earlier.
    if (m_painter)
        m_painter->setClipRect(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)), Qt::IntersectClip);
}

void QtDrawbot::SaveState()
{
    // Saves the painter's whole state, including clip, transform, opacity and hints. Each call
    // needs its RestoreState, as the other methods here push and pop on the same stack.
    if (m_painter)
        m_painter->save();
}

void QtDrawbot::RestoreState()
{
    if (m_painter)
        m_painter->restore();
}

void QtDrawbot::Translate(float dx, float dy)
{
    if (m_painter)
        m_painter->translate(dx, dy);
}

void QtDrawbot::Rotate(float degrees)
{
    // Turns about the current origin, so order matters: Translate first and then Rotate pivots on
    // the translated point.
    if (m_painter)
        m_painter->rotate(degrees);
}

float QtDrawbot::TextWidth(const char16_t* text, float size)
{
    if (!m_painter || !text)
        return 0.0f;
    QFont font = m_painter->font();
    // The same 9 point fallback as in drawing, so text with a size of 0 or less is measured at the
    // size it is drawn.
    font.setPointSizeF(size > 0 ? size : 9.0);
    return static_cast<float>(QFontMetricsF(font).horizontalAdvance(QString::fromUtf16(text)));
}

BufferImageP QtDrawSupplier::NewBufferImage(int32_t width, int32_t height, int32_t rowBytes, int layout,
                                            uint8_t* data, DataDeleter deleter)
{
    // A row needs 4 bytes per pixel, so a width of 100 asks for rowBytes of at least 400. The
    // product is taken in 64 bits because a large width times 4 would overflow 32.
    if (layout != kLayoutPremultipliedARGB32 || !data || width <= 0 || height <= 0 ||
        int64_t{rowBytes} < int64_t{width} * 4) {
        // The buffer is taken over even when it is refused: the deleter runs here, so a caller
        // that gets null must not free the data again.
        if (deleter)
            deleter(data);
        return nullptr;
    }
    return std::make_shared<QtBufferImage>(width, height, rowBytes, data, std::move(deleter));
}

BufferImageP QtDrawSupplier::DecodeImage(const uint8_t* bytes, size_t size)
{
    const QImage read = ReadEncodedImage(bytes, size);
    if (read.isNull())
        return nullptr;
    const QImage pixels = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto rowBytes = static_cast<int32_t>(pixels.bytesPerLine());
    const auto total = static_cast<size_t>(rowBytes) * static_cast<size_t>(pixels.height());
    // The pixels are copied because `pixels` releases its own memory on return, while the new
    // image needs a buffer it can free itself. The lambda's delete[] matches this new[].
    auto* data = new uint8_t[total];
    std::memcpy(data, pixels.constBits(), total);
    return NewBufferImage(pixels.width(), pixels.height(), rowBytes, kLayoutPremultipliedARGB32, data,
                          [](uint8_t* d) { delete[] d; });
}

const QImage* ImageOf(const BufferImage& image)
{
    // Null for other kinds of BufferImage. The pointer is borrowed from `image` and is good only
    // as long as that lives.
    if (const auto* q = dynamic_cast<const QtBufferImage*>(&image))
        return &q->Image();
    return nullptr;
}

namespace {

QPainterPath ToQPath(const Path& path)
{
    QPainterPath out;
    // The same rule as the base class's fill: a figure inside another leaves a hole.
    out.setFillRule(Qt::OddEvenFill);
    for (const Path::Piece& p : path.Pieces()) {
        switch (p.kind) {
        case Path::Kind::kMove:
            out.moveTo(p.a, p.b);
            break;
        case Path::Kind::kLine:
            out.lineTo(p.a, p.b);
            break;
        case Path::Kind::kRect:
            out.addRect(QRectF(QPointF(p.a, p.b), QPointF(p.c, p.d)));
            break;
        case Path::Kind::kArc: {
            const QRectF box(p.a - p.c, p.b - p.c, 2 * p.c, 2 * p.c);
            // Moves to the start of the arc first; arcTo alone would draw a line there from the
            // current position.
            out.arcMoveTo(box, p.d);
            // Qt takes a start and a sweep, not an end angle: an arc from 30 to 120 degrees passes
            // 90. Both sides count angles counter-clockwise, so no sign changes.
            out.arcTo(box, p.d, p.e - p.d);
            break;
        }
        }
    }
    return out;
}

QFont FontAt(QPainter* painter, float size)
{
    QFont font = painter->font();
    font.setPointSizeF(size > 0 ? size : 9.0);
    return font;
}

} // namespace

void QtDrawbot::FillPath(const Path& path, const ColorRGBA& color)
{
    // Uses just the given colour, not the painter's pen or brush, so no state needs saving; open
    // figures are closed for the fill.
    if (m_painter)
        m_painter->fillPath(ToQPath(path), ToQColor(color));
}

void QtDrawbot::StrokePath(const Path& path, const Pen& pen)
{
    if (!m_painter)
        return;
    QPen qpen(ToQColor(pen.color));
    qpen.setWidthF(pen.width);
    qpen.setCapStyle(Qt::FlatCap);
    if (!pen.dashes.empty()) {
        // Qt counts dashes in pen widths.
        const qreal unit = pen.width > 0 ? pen.width : 1.0;
        QList<qreal> pattern;
        for (float d : pen.dashes)
            pattern.push_back(d / unit);
        // Qt expects an even number of entries, so the last one is repeated: {3} becomes {3, 3}.
        if (pattern.size() % 2)
            pattern.push_back(pattern.back());
        qpen.setDashPattern(pattern);
    }
    m_painter->save();
    m_painter->setPen(qpen);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPath(ToQPath(path));
    m_painter->restore();
}

void QtDrawbot::ClipToPath(const Path& path)
{
    // Clips to the outline itself, where the base class settles for its bounding rectangle.
    if (m_painter)
        m_painter->setClipPath(ToQPath(path), Qt::IntersectClip);
}

RectT<float> QtDrawbot::GetClipBounds() const
{
    if (!m_painter)
        return {};
    QRectF r;
    if (m_painter->hasClipping()) {
        r = m_painter->clipBoundingRect();
    } else if (const QPaintDevice* device = m_painter->device()) {
        // With no clip set, the whole device is reachable, and the inverse transform expresses it
        // in current points: after Translate(10, 0) a device 200 wide runs from -10 to 190.
        r = m_painter->transform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    return {static_cast<float>(r.left()), static_cast<float>(r.top()), static_cast<float>(r.right()),
            static_cast<float>(r.bottom())};
}

FontMetrics QtDrawbot::GetFontMetrics(float size)
{
    if (!m_painter)
        return Drawbot::GetFontMetrics(size);
    const QFontMetricsF metrics(FontAt(m_painter, size));
    return {static_cast<float>(metrics.ascent()), static_cast<float>(metrics.descent())};
}

void QtDrawbot::DrawTextInWidth(const char16_t* text, float x, float y, float size, const ColorRGBA& color,
                                float maxWidth)
{
    if (!m_painter || !text || maxWidth <= 0)
        return;
    const QFont font = FontAt(m_painter, size);
    const QFontMetricsF metrics(font);
    m_painter->save();
    // The clip spans the font's ascent above the baseline to its descent below, and maxWidth
    // across. A glyph that crosses the limit is cut through, with no ellipsis.
    m_painter->setClipRect(QRectF(x, y - metrics.ascent(), maxWidth, metrics.height()), Qt::IntersectClip);
    m_painter->setFont(font);
    m_painter->setPen(ToQColor(color));
    m_painter->drawText(QPointF(x, y), QString::fromUtf16(text));
    m_painter->restore();
}

void QtDrawbot::DrawImageWithOpacity(const BufferImage& image, float x, float y, float opacity)
{
    if (!m_painter || opacity <= 0)
        return;
    m_painter->save();
    // Capped at 1 and multiplied with the painter's opacity: 0.5 on a painter already at 0.5 draws
    // at 0.25. The position keeps its fractions, which the base class cuts off.
    m_painter->setOpacity(m_painter->opacity() * std::min(opacity, 1.0f));
    if (const QImage* q = ImageOf(image)) {
        m_painter->drawImage(QPointF(x, y), *q);
    } else {
        const QImage wrapped(image.Data(), image.Width(), image.Height(), image.RowBytes(),
                             QImage::Format_ARGB32_Premultiplied);
        m_painter->drawImage(QPointF(x, y), wrapped);
    }
    m_painter->restore();
}

} // namespace nubraui::drawbot
