// The toolkit's drawing surface and images, as model code sees them: free of
// Qt, so that the renderer and previews hand pixels over without linking the
// toolkit. The toolkit's own classes (QtDrawbot.h) implement them.
//
// Pixels are premultiplied ARGB, one 32-bit word per pixel in native byte
// order reading 0xAARRGGBB, rows `rowBytes` apart, row 0 at the top (the
// layout of the player engine's bit buffers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "nubraui/drawbot/ColorRGBA.h"

namespace nubraui::drawbot {

struct PixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A rectangle of the surface: left and top inclusive, right and bottom
// exclusive.
template <class T>
struct RectT {
    T left = 0;
    T top = 0;
    T right = 0;
    T bottom = 0;
};

// Pixel layouts of buffer images.
enum : int { kLayoutPremultipliedARGB32 = 6 };

// An image over a pixel buffer that it owns through a deleter.
class BufferImage {
public:
    virtual ~BufferImage() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual int32_t RowBytes() const = 0;
    virtual const uint8_t* Data() const = 0;
};
using BufferImageP = std::shared_ptr<BufferImage>;
using DataDeleter = std::function<void(uint8_t*)>;

class Drawbot {
public:
    virtual ~Drawbot() = default;
    // Copies the `source` rectangle of a pixel buffer (width by height
    // pixels) to the surface with its top left corner at (destX, destY),
    // replacing what is there.
    virtual void DrawPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                            const PixelRect& source, int32_t destX, int32_t destY) = 0;
    // Draws an image with its top left corner at (x, y), over what is there.
    virtual void DrawImage(const BufferImage& image, int32_t x, int32_t y) = 0;

    // Shapes and text in the surface's points (colours straight, not
    // premultiplied). A surface that cannot draw them ignores them.
    virtual void FillRect(const RectT<float>&, const ColorRGBA&) {}
    // A straight line `width` points wide.
    virtual void StrokeLine(float, float, float, float, const ColorRGBA&, float) {}
    // Text with its baseline's left end at (x, y), in the toolkit's small
    // interface font of `size` points.
    virtual void DrawText(const char16_t*, float, float, float, const ColorRGBA&) {}
    // Narrows the drawing to a rectangle until the matching RestoreState.
    virtual void ClipToRect(const RectT<float>&) {}
    virtual void SaveState() {}
    virtual void RestoreState() {}
    // Moves the origin by (dx, dy) points until the matching RestoreState.
    virtual void Translate(float, float) {}
    // Screen pixels per point (2 on a high-density screen).
    virtual double GetScaleFactor() const { return 1.0; }
    // Turns the drawing by `degrees` about the origin until the matching
    // RestoreState (negative: counter-clockwise on the screen).
    virtual void Rotate(float) {}
    // The advance of text drawn by DrawText at `size` points (0 for a
    // surface that draws no text).
    virtual float TextWidth(const char16_t*, float) { return 0.0f; }
    // The outline of a rectangle given as left, top, right, bottom (a path
    // through its four corners) in a pen `width` points wide.
    virtual void StrokeRect(const RectT<float>& r, const ColorRGBA& color, float width)
    {
        StrokeLine(r.left, r.top, r.right, r.top, color, width);
        StrokeLine(r.right, r.top, r.right, r.bottom, color, width);
        StrokeLine(r.right, r.bottom, r.left, r.bottom, color, width);
        StrokeLine(r.left, r.bottom, r.left, r.top, color, width);
    }
    // Smoothed edges for what follows, until the matching RestoreState
    // (off: crisp one-unit lines).
    virtual void SetAntialias(bool) {}
    // An encoded picture (PNG or JPEG bytes) made for `scale` screen pixels
    // per point, centred in the rectangle at its own size, at `alpha`.
    virtual void DrawEncodedImage(const uint8_t*, size_t, double, const RectT<float>&, float) {}
    // The outline of the ellipse inside a rectangle (left, top, right,
    // bottom) in a pen `width` points wide; by default a polygon of 48
    // straight lines.
    virtual void StrokeEllipse(const RectT<float>& bounds, const ColorRGBA& color, float width);
    // DrawImage with every pixel's coverage times `opacity` (0 to 1); by
    // default the image is drawn as it is.
    virtual void DrawImageWithOpacity(const BufferImage& image, int32_t x, int32_t y, float) { DrawImage(image, x, y); }
};

// Makes images: wraps a pixel buffer in the given layout without converting
// it; the image frees the buffer with `deleter`. Null for a layout it does
// not know or a bad size.
class DrawSupplier {
public:
    virtual ~DrawSupplier() = default;
    virtual BufferImageP NewBufferImage(int32_t width, int32_t height, int32_t rowBytes, int layout, uint8_t* data,
                                        DataDeleter deleter) = 0;
};

// The application's supplier (installed by the toolkit front; null until then).
DrawSupplier* GetDrawSupplier();
void SetDrawSupplier(DrawSupplier* supplier);

} // namespace nubraui::drawbot
