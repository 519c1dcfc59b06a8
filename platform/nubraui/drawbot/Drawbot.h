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
#include <vector>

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

// A path of straight and circular pieces in the surface's points: move-to
// and line-to build open or closed figures (a fill closes them), rectangles
// and arcs are figures of their own. Angles are degrees, counter-clockwise
// from the positive x axis as seen on the screen (y downwards).
class Path {
public:
    enum class Kind { kMove, kLine, kRect, kArc };
    struct Piece {
        Kind kind;
        float a, b, c, d, e;   // move/line: x, y; rect: left, top, right, bottom; arc: cx, cy, r, start, end
    };
    void MoveTo(float x, float y) { m_pieces.push_back({Kind::kMove, x, y, 0, 0, 0}); }
    void LineTo(float x, float y) { m_pieces.push_back({Kind::kLine, x, y, 0, 0, 0}); }
    void AddRect(const RectT<float>& r) { m_pieces.push_back({Kind::kRect, r.left, r.top, r.right, r.bottom, 0}); }
    void AddArc(float cx, float cy, float radius, float startDegrees, float endDegrees)
    {
        m_pieces.push_back({Kind::kArc, cx, cy, radius, startDegrees, endDegrees});
    }
    bool IsEmpty() const { return m_pieces.empty(); }
    const std::vector<Piece>& Pieces() const { return m_pieces; }
    // The smallest rectangle around every piece (arcs as their whole circle).
    RectT<float> Bounds() const;

private:
    std::vector<Piece> m_pieces;
};

// A pen: colour, width in points and an optional dash pattern of
// alternating ink and gap lengths in points (empty: solid).
struct Pen {
    ColorRGBA color;
    float width = 1.0f;
    std::vector<float> dashes;
};

// The ascent and descent of the interface font at a size, in points.
struct FontMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
};

class DrawSupplier;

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
    // The same text in the italic face of that font; a surface without
    // one draws it upright.
    virtual void DrawItalicText(const char16_t* text, float x, float y, float size, const ColorRGBA& color)
    {
        DrawText(text, x, y, size, color);
    }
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

    // ----- Rounded shapes (trees' drop feedback). A rectangle with corners
    // rounded to `radius`, filled and outlined. The defaults draw square
    // corners.
    virtual void FillRoundRect(const RectT<float>& r, float, const ColorRGBA& color) { FillRect(r, color); }
    virtual void StrokeRoundRect(const RectT<float>& r, float, const ColorRGBA& color, float width)
    {
        StrokeRect(r, color, width);
    }
    // The outline of the ellipse inside a rectangle (left, top, right,
    // bottom) in a pen `width` points wide; by default a polygon of 48
    // straight lines.
    virtual void StrokeEllipse(const RectT<float>& bounds, const ColorRGBA& color, float width);

    // ----- Paths, pens, fonts, clip bounds and the drawing setting.
    // Fills a path (figures closed, the even-odd rule).
    virtual void FillPath(const Path& path, const ColorRGBA& color);
    // Strokes a path with a pen (each figure open unless it is a rectangle
    // or a whole circle).
    virtual void StrokePath(const Path& path, const Pen& pen);
    // Narrows the drawing to a path's bounds until the matching RestoreState.
    virtual void ClipToPath(const Path& path) { ClipToRect(path.Bounds()); }
    // The part of the surface drawing can reach now (the clip), as left,
    // top, right, bottom in the current points; huge when unclipped.
    virtual RectT<float> GetClipBounds() const { return {-1e9f, -1e9f, 1e9f, 1e9f}; }
    // The interface font's ascent and descent at `size` points.
    virtual FontMetrics GetFontMetrics(float size) { return {size * 0.8f, size * 0.2f}; }
    // Text as DrawText, cut where it would pass `maxWidth` points.
    virtual void DrawTextInWidth(const char16_t* text, float x, float y, float size, const ColorRGBA& color,
                                 float maxWidth)
    {
        if (maxWidth <= 0)
            return;
        SaveState();
        ClipToRect({x, y - size * 2, x + maxWidth, y + size});
        DrawText(text, x, y, size, color);
        RestoreState();
    }
    // Draws an image with its top left corner at (x, y) at `opacity` (0 to 1).
    virtual void DrawImageWithOpacity(const BufferImage& image, float x, float y, float opacity)
    {
        if (opacity > 0)
            DrawImage(image, static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
    // One integer setting of the surface that drawing code reads, changes
    // while it paints and restores (0 by default).
    virtual int GetDrawSetting() const { return m_drawSetting; }
    virtual void SetDrawSetting(int value) { m_drawSetting = value; }
    // The supplier this surface draws with: the application's unless one
    // was given to the surface.
    virtual DrawSupplier* GetSupplier() const;
    void SetSupplier(DrawSupplier* supplier) { m_supplier = supplier; }

private:
    DrawSupplier* m_supplier = nullptr;
    int m_drawSetting = 0;
};

// Makes images: wraps a pixel buffer in the given layout without converting
// it; the image frees the buffer with `deleter`. Null for a layout it does
// not know or a bad size.
class DrawSupplier {
public:
    virtual ~DrawSupplier() = default;
    virtual BufferImageP NewBufferImage(int32_t width, int32_t height, int32_t rowBytes, int layout, uint8_t* data,
                                        DataDeleter deleter) = 0;
    // A picture read from encoded bytes (PNG or JPEG) as a premultiplied
    // ARGB32 image; null when the bytes hold no picture or the supplier
    // reads none.
    virtual BufferImageP DecodeImage(const uint8_t* /*bytes*/, size_t /*size*/) { return nullptr; }
    // The supplier's flag: cells of tables and grids are drawn with
    // one-pixel highlight and shadow edges (raised) when set, flat when clear.
    bool GetRaisedCells() const { return m_raisedCells; }
    void SetRaisedCells(bool raised) { m_raisedCells = raised; }

private:
    bool m_raisedCells = false;
};

// Whether the surface's supplier draws raised cells (false without one).
bool SupplierDrawsRaisedCells(const Drawbot& drawbot);

// The application's supplier (installed by the toolkit front; null until then).
DrawSupplier* GetDrawSupplier();
void SetDrawSupplier(DrawSupplier* supplier);

} // namespace nubraui::drawbot
