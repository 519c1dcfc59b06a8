/*
 * Runs a colour picker whose container owns one model and whose square, slider, chip, number
 * fields and hex field show it. A user's change becomes a candidate copy of that model with one
 * part altered; ModelUpdate finds the difference, applies it, refreshes the other controls and
 * runs the callbacks if the colour changed. Drags go through a capture, which clamps positions to
 * the image and can restore the starting marker. The views keep their own copy of the colour in
 * both RGB and HSB, and must sit inside a container before they can report coordinates.
 */
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"

#include "Utility/CStringZ.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Errors.h"

#include <boost/numeric/conversion/cast.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace kestopro {

using namespace nubraui::controls;

namespace {

int32_t RoundToInt(double v)
{
    // Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int32_t>(std::floor(v + 0.5));
}

std::u16string Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

// ----- ColorPickerModel

ColorRGBA ColorPickerModel::GetColorRGB() const
{
    // The model's doubles are narrowed to float, so ModelUpdate treats colours that differ by less
    // than float precision as the same. numeric_cast throws when a component lies outside the
    // range of float. Alpha is fixed at 1.
    return {boost::numeric_cast<float>(red), boost::numeric_cast<float>(green), boost::numeric_cast<float>(blue),
            1.0f};
}

// ----- the views

ColorPickerViewBase::ColorPickerViewBase(int width, int height, float frameOffset)
    : m_width(width), m_height(height), m_frameOffset(frameOffset), m_imageExtent(static_cast<float>(height - 1))
{
    m_wantsFocus = false;
    // width x height x 4 must fit 32 bits, or the fills would overrun a
    // short buffer.
    if (width > 0 && height > 0) {
        // Widened to 64 bits before multiplying, so the test sees the true size: 40000 by 40000
        // gives 6,400,000,000 bytes, and the buffer stays empty.
        const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
        if (bytes <= UINT32_MAX)
            m_pixels.assign(static_cast<size_t>(bytes), 0);
    }
}

namespace {

// The order of the fields is the order of the bytes in memory. This type and the next are both
// four bytes, the size that Put copies.
struct PixelARGB {
    uint8_t a, r, g, b;
};
struct PixelBGRA {
    uint8_t b, g, r, a;
};

uint8_t ToByte(double v)
{
    // Clamped before the cast, since converting a float outside 0..255 to a byte is undefined.
    // 127.5 becomes 128, and a gradient that ends slightly below 0 still gives 0.
    return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

template <class Pixel> void Put(uint8_t* at, uint8_t r, uint8_t g, uint8_t b)
{
    Pixel p{};
    p.a = 255;
    p.r = r;
    p.g = g;
    p.b = b;
    // Copied as bytes, so the destination needs no alignment and the pixel type alone decides the
    // layout.
    std::memcpy(at, &p, 4);
}

template <class Pixel> void PutHSB(uint8_t* at, double h, double s, double b)
{
    // A colour without saturation is a grey whatever its hue, so the hue is replaced by 0 before
    // converting.
    const ColorRGBA c = HSBToRGB(s == 0 ? 0 : h, s, b);
    Put<Pixel>(at, ToByte(c.red * 255.0f), ToByte(c.green * 255.0f), ToByte(c.blue * 255.0f));
}

[[noreturn]] void ThrowInvalidTypeConversion()
{
    throw revozodod::Exception("$$$/revozodod/utility/Error/InvalidTypeConversion=Invalid type conversion.");
}

// The first picker container among a view's parents.
UI_ColorPickerControlsContainer_Kesto& FindPickerContainer(const UI_View& view)
{
    for (UI_View* node = view.GetParentView(); node; node = node->GetParentView())
        if (auto* container = dynamic_cast<UI_ColorPickerControlsContainer_Kesto*>(node))
            return *container;
    ThrowInvalidTypeConversion();
}

ColorRGBA FrameColor(bool disabled)
{
    ColorRGBA color = nubraui::ui::GetColor(nubraui::ui::kPopupFrameColor);
    if (disabled)
        color.alpha *= 0.25f;
    return color;
}

// A pen of width 2 along the rectangle (x, y, w, h), as four filled sides
// (the pixels it covers are the same on every surface).
void DrawPickerFrame(nubraui::drawbot::Drawbot& drawbot, float x, float y, float w, float h, bool disabled)
{
    const ColorRGBA color = FrameColor(disabled);
    const float half = 1;
    const float outerL = x - half, outerT = y - half, outerR = x + w + half, outerB = y + h + half;
    const float innerL = x + half, innerT = y + half, innerR = x + w - half, innerB = y + h - half;
    // The upper and lower sides take the full width and the other two fit between them. No corner
    // is filled twice, which would show as a darker spot when the disabled colour is partly
    // transparent.
    drawbot.FillRect({outerL, outerT, outerR, innerT}, color);
    drawbot.FillRect({outerL, innerB, outerR, outerB}, color);
    drawbot.FillRect({outerL, innerT, innerL, innerB}, color);
    drawbot.FillRect({innerR, innerT, outerR, innerB}, color);
}

// The pixel buffer of a view as an image (the view keeps the pixels).
class ViewBufferImage : public nubraui::drawbot::BufferImage {
public:
    // Borrows the pointer for one draw: the view's pixel vector must neither be resized nor
    // destroyed while this image is in use.
    ViewBufferImage(const uint8_t* data, int32_t width, int32_t height) : m_data(data), m_width(width), m_height(height)
    {
    }
    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    int32_t RowBytes() const override { return m_width * 4; }
    const uint8_t* Data() const override { return m_data; }

private:
    const uint8_t* m_data;
    int32_t m_width;
    int32_t m_height;
};

} // namespace

// The vertical side lies at x and the tip at x + size, so a negative size turns the triangle to
// the left. With size 5 at x = 1 the corners are (1, y - 5), (1, y + 5) and (6, y).
void DrawTriangle(nubraui::drawbot::Drawbot& drawbot, float x, float y, float size, bool disabled)
{
    const ColorRGBA color = FrameColor(disabled);
    constexpr float kWidth = 1.75f;
    drawbot.StrokeLine(x, y - size, x, y + size, color, kWidth);
    drawbot.StrokeLine(x, y + size, x + size, y, color, kWidth);
    drawbot.StrokeLine(x + size, y, x, y - size, color, kWidth);
}

UI_ColorPickerControlsContainer_Kesto& ColorPickerViewBase::FindContainer() const
{
    return FindPickerContainer(*this);
}

bool ColorPickerViewBase::SurfaceIsARGB()
{
    // The surface holds a pixel as one 32-bit word with alpha in the top byte. A big-endian
    // machine stores that byte first, a little-endian one stores blue first.
    return std::endian::native == std::endian::big;
}

void ColorPickerViewBase::DrawBuffer(nubraui::drawbot::Drawbot& drawbot) const
{
    if (!HasImage())
        return;
    // Wraps the pixels for this call. A disabled view is drawn at a quarter of its opacity, so the
    // buffer need not be refilled when the state changes.
    const ViewBufferImage image(m_pixels.data(), m_width, m_height);
    const auto at = static_cast<int32_t>(m_frameOffset);
    drawbot.DrawImageWithOpacity(image, at, at, IsEnabled() ? 1.0f : 0.25f);
}

void ColorPickerViewBase::DrawFrame(nubraui::drawbot::Drawbot& drawbot) const
{
    // For an image 256 wide at offset 2 the rectangle starts at 1 and is 258 wide. Its two-unit
    // pen then covers 0..2 and 258..260, just outside the image.
    DrawPickerFrame(drawbot, m_frameOffset - 1, m_frameOffset - 1, static_cast<float>(m_width) + 2,
                    static_cast<float>(m_height) + 2, !IsEnabled());
}

// Starts a drag when button 1 is pressed on the view itself, not on another node. The capture
// comes as a factory, so it is built for an accepted press and for nothing else.
bool ColorPickerViewBase::BeginCaptureOnPress(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event,
                                              const std::function<nubraui::ui::InputCaptureP()>& capture)
{
    if (node != this || !event.IsButton(1) || event.GetAction() != nubraui::ui::MouseEvent::kPress)
        return false;
    nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(capture());
    return true;
}

void ColorPickerViewBase::StoreRGB(const ColorRGBA& c)
{
    // Hue, saturation and brightness come from the colour as given, while the stored components
    // are clamped: a red of 1.2 is held as 1.
    const ColorHSB hsb = RGBToHSB(c);
    m_hue = hsb.hue;
    m_saturation = hsb.saturation;
    m_brightness = hsb.brightness;
    m_red = std::clamp(static_cast<double>(c.red), 0.0, 1.0);
    m_green = std::clamp(static_cast<double>(c.green), 0.0, 1.0);
    m_blue = std::clamp(static_cast<double>(c.blue), 0.0, 1.0);
}

// Stores the hue as given even for a grey, and uses 0 just for the conversion. Dragging saturation
// to 0 and back therefore returns to the same hue.
void ColorPickerViewBase::StoreHSB(double h, double s, double b, bool)
{
    const ColorRGBA rgb = HSBToRGB(s == 0 ? 0 : h, s, b);
    m_hue = h;
    m_saturation = s;
    m_brightness = b;
    m_red = rgb.red;
    m_green = rgb.green;
    m_blue = rgb.blue;
}

ColorPickerSquareView::ColorPickerSquareView(int width, int height)
    : ColorPickerViewBase(width, height, 2), m_marker{0, static_cast<float>(height - 1)}
{
    // No gradient coefficient takes this value in normal use, so the first comparison fails and
    // the first draw fills the buffer.
    std::fill(std::begin(m_rgbGradientCache), std::end(m_rgbGradientCache), -1000.0);
    std::fill(std::begin(m_hsbGradientCache), std::end(m_hsbGradientCache), -1000.0);
}

// Describes the square as a plane per component: a start value, a step per column and a step per
// row for red, green and blue in turn. In red mode with an extent of 255, red is constant, green
// falls from 255 at the top by 1 per row, and blue rises from 0 at the left by 1 per column.
template <class Pixel> bool ColorPickerSquareView::UpdateOffscreenRGBT()
{
    const double d = 255.0 / m_imageExtent;
    double v[9] = {255, 0, -d, 255, 0, -d, 0, d, 0};
    // The fixed component is rounded to a whole byte, so a change too small to alter a pixel
    // leaves the coefficients equal and spares a refill.
    switch (m_mode) {
    case kPickerGreen: v[3] = RoundToInt(255 * m_green); v[4] = v[5] = 0; break;
    case kPickerBlue:
        v[0] = 0; v[1] = d; v[2] = 0;
        v[6] = RoundToInt(255 * m_blue); v[7] = v[8] = 0;
        break;
    default: v[0] = RoundToInt(255 * m_red); v[1] = v[2] = 0; break; // red
    }
    // Both gradients share one pixel buffer. Spoiling the other cache forces a refill on the way
    // back; without it, returning to the same hue would leave the RGB picture on display.
    m_hsbGradientCache[0] = -1000;
    const bool same = std::equal(std::begin(v), std::end(v), std::begin(m_rgbGradientCache));
    std::copy(std::begin(v), std::end(v), std::begin(m_rgbGradientCache));
    // The coefficients decide the whole picture, so equal ones mean the pixels are already right.
    // Moving the marker changes none of them, which keeps a drag inside the square cheap.
    if (same || !HasImage())
        return false;
    uint8_t* at = m_pixels.data();
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x, at += 4)
            Put<Pixel>(at, ToByte(v[0] + x * v[1] + y * v[2]), ToByte(v[3] + x * v[4] + y * v[5]),
                       ToByte(v[6] + x * v[7] + y * v[8]));
    return true;
}

// The same scheme with hue, saturation and brightness as the planes. In hue mode saturation grows
// to the right and brightness falls downwards; in the other two modes hue runs across 0..360, and
// the component that is not fixed falls from 1 at the top to 0 at the bottom.
template <class Pixel> bool ColorPickerSquareView::UpdateOffscreenHSBT()
{
    // The counterpart of the reset in UpdateOffscreenRGBT: the buffer is about to hold HSB pixels,
    // so the RGB cache no longer describes it.
    m_rgbGradientCache[0] = -1000;
    const double c = m_imageExtent;
    double v[9] = {0, 360 / c, 0, 0, 0, 0, 1, 0, -1 / c};
    switch (m_mode) {
    case kPickerSaturation: v[3] = m_saturation; break;
    case kPickerBrightness: v[3] = 1; v[5] = -1 / c; v[6] = m_brightness; v[8] = 0; break;
    default: v[0] = m_hue; v[1] = 0; v[4] = 1 / c; break; // hue
    }
    const bool same = std::equal(std::begin(v), std::end(v), std::begin(m_hsbGradientCache));
    std::copy(std::begin(v), std::end(v), std::begin(m_hsbGradientCache));
    if (same || !HasImage())
        return false;
    uint8_t* at = m_pixels.data();
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x, at += 4)
            PutHSB<Pixel>(at, v[0] + x * v[1] + y * v[2], v[3] + x * v[4] + y * v[5], v[6] + x * v[7] + y * v[8]);
    return true;
}

// Modes 0 to 2 are hue, saturation and brightness, and those above are red, green and blue. The
// pixel layout is not part of the cached coefficients, so a change of argb alone does not refill
// the buffer.
bool ColorPickerSquareView::FillBuffer(bool argb)
{
    bool filled;
    if (m_mode > 2)
        filled = argb ? UpdateOffscreenRGBT<PixelARGB>() : UpdateOffscreenRGBT<PixelBGRA>();
    else
        filled = argb ? UpdateOffscreenHSBT<PixelARGB>() : UpdateOffscreenHSBT<PixelBGRA>();
    if (filled)
        ++m_fillCount;
    return filled;
}

void ColorPickerSquareView::SetColorRGB(const ColorRGBA& c)
{
    StoreRGB(c);
    ComputeXYFromColor();
    Redraw();
}

void ColorPickerSquareView::SetColorHSB(double h, double s, double b)
{
    StoreHSB(h, s, b, false);
    ComputeXYFromColor();
    Redraw();
}

void ColorPickerSquareView::SetMode(CorvaneColorPickerMode m)
{
    // The axes mean something else in a new mode, so the marker is computed again from the
    // unchanged colour. The pixels wait for the next draw.
    m_mode = m;
    ComputeXYFromColor();
    Redraw();
}

// The reverse of the container's SetSquareViewCoords: it works on a 0..255 scale, then scales to
// the image. In hue mode with extent 255, saturation 0.4 and brightness 0.8 give the marker (102,
// 51), since y counts down from full brightness.
void ColorPickerSquareView::ComputeXYFromColor()
{
    double a = 0, b = 0;
    switch (m_mode) {
    case kPickerHue: a = 255 * m_saturation; b = 255 - 255 * m_brightness; break;
    case kPickerSaturation: a = 255 * m_hue / 360; b = 255 - 255 * m_brightness; break;
    case kPickerBrightness: a = 255 * m_hue / 360; b = 255 - 255 * m_saturation; break;
    case kPickerRed: a = 255 * m_blue; b = 255 - 255 * m_green; break;
    case kPickerGreen: a = 255 * m_blue; b = 255 - 255 * m_red; break;
    case kPickerBlue: a = 255 * m_red; b = 255 - 255 * m_green; break;
    }
    const float x = static_cast<float>(a) * m_imageExtent / 255;
    const float y = static_cast<float>(b) * m_imageExtent / 255;
    m_marker = {std::clamp(x, 0.0f, 255.0f), std::clamp(y, 0.0f, 255.0f)};
}

void ColorPickerSquareView::SetSquareViewCoords(PointF point)
{
    UI_ColorPickerControlsContainer_Kesto& container = FindContainer();
    // A fresh copy in which the coordinates alone are changed, as ModelUpdate acts on the first
    // difference it meets. The offset is taken off first, so the model gets image coordinates.
    ColorPickerModel candidate = container.GetConstModel();
    candidate.SetSquareViewCoords({point.x - m_frameOffset, point.y - m_frameOffset});
    container.ModelUpdate(candidate);
}

void ColorPickerSquareView::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const nubraui::ui::RectF local = UI_GetLocalRectF();
    drawbot.SaveState();
    drawbot.ClipToRect({local.x, local.y, local.x + local.width, local.y + local.height});
    const bool disabled = !IsEnabled();
    const float alpha = disabled ? 0.25f : 1.0f;
    // Has to come before DrawBuffer, as the setters do not touch the pixels; it costs little when
    // the gradient is unchanged.
    FillBuffer(SurfaceIsARGB());
    DrawBuffer(drawbot);
    // A dark ring on light colours, a light one on dark colours.
    const float luminance = 0.299f * static_cast<float>(m_red) + 0.587f * static_cast<float>(m_green) +
                            0.114f * static_cast<float>(m_blue);
    // Pure yellow has a luminance of 0.886 and gets the dark ring; pure blue has 0.114 and gets
    // the light one.
    const ColorRGBA ring = luminance >= 0.5f ? ColorRGBA{0, 0, 0, alpha} : ColorRGBA{1, 1, 1, alpha};
    constexpr float kRadius = 5.25f;
    const float cx = m_marker.x + m_frameOffset + 0.5f, cy = m_marker.y + m_frameOffset + 1;
    drawbot.StrokeEllipse({cx - kRadius, cy - kRadius, cx + kRadius, cy + kRadius}, ring, 1);
    DrawFrame(drawbot);
    drawbot.RestoreState();
}

bool ColorPickerSquareView::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    return BeginCaptureOnPress(node, event,
                               [&] { return std::make_shared<ColorPickerSquareCapture>(this, event); });
}

bool ColorPickerSquareView::UI_DoCursor(nubraui::ui::UI_Node* node, PointF point, uint8_t)
{
    if (node != this || !IsEnabled())
        return false;
    const nubraui::ui::RectF r = UI_GetLocalRectF();
    const float o = m_frameOffset;
    const float innerWidth = r.width - 2 * o, innerHeight = r.height - 2 * o;
    if (innerWidth <= 0 || innerHeight <= 0)
        return false;
    // The lower bounds belong to the image and the upper ones do not: in a view of 260 at offset
    // 2, x = 2 is inside and x = 258 is outside. Over the border the result is false.
    if (point.x < r.x + o || point.x >= r.x + o + innerWidth || point.y < r.y + o || point.y >= r.y + o + innerHeight)
        return false;
    nubraui::ui::GetAppResourceManager().SetStandardCursor(21);
    return true;
}

ColorPickerSliderView::ColorPickerSliderView(int width, int height) : ColorPickerViewBase(width, height, 8) {}

void ColorPickerSliderView::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const bool disabled = !IsEnabled();
    // Filled at each draw, without the cache the square has, because the bar's pixels can depend
    // on the whole colour and not on one fixed component.
    FillBuffer(SurfaceIsARGB());
    DrawBuffer(drawbot);
    drawbot.SaveState();
    DrawFrame(drawbot);
    const float y = m_marker + m_frameOffset;
    DrawTriangle(drawbot, 1, y, kTriSize, disabled);
    // The negative size makes this triangle point left, towards the bar. Adding kTriSize to x puts
    // its tip 3 units past the image's right edge.
    DrawTriangle(drawbot, static_cast<float>(m_width) + m_frameOffset + 3 + kTriSize, y, -kTriSize, disabled);
    drawbot.RestoreState();
}

bool ColorPickerSliderView::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    return BeginCaptureOnPress(node, event,
                               [&] { return std::make_shared<ColorPickerSliderCapture>(this, event); });
}

template <class Pixel> void ColorPickerSliderView::UpdateOffscreenRGBT()
{
    uint8_t* at = m_pixels.data();
    for (int y = 0; y < m_height; ++y) {
        const uint8_t own = ToByte(255 - y * 255 / m_imageExtent);
        // The conditional below yields a reference to one of these three variables, so the row's
        // value replaces the mode's own component while the other two keep the current colour.
        // With extent 255, row 51 gets 204.
        uint8_t r = ToByte(255 * m_red), g = ToByte(255 * m_green), b = ToByte(255 * m_blue);
        (m_mode == kPickerRed ? r : m_mode == kPickerGreen ? g : b) = own;
        for (int x = 0; x < m_width; ++x, at += 4)
            Put<Pixel>(at, r, g, b);
    }
}

template <class Pixel> void ColorPickerSliderView::UpdateOffscreenHSBT()
{
    uint8_t* at = m_pixels.data();
    const double e = m_imageExtent;
    for (int y = 0; y < m_height; ++y) {
        double h = m_hue, s = m_saturation, b = m_brightness;
        if (m_mode == kPickerHue) {
            // The hue bar runs from 360 at the top to 0 at the bottom at full saturation and
            // brightness, so it looks the same for any colour, even black. In the other modes the
            // remaining two components come from the current colour.
            h = 360 - y * 360 / e;
            s = b = 1;
        } else if (m_mode == kPickerSaturation) {
            s = 1 - y / e;
        } else {
            b = 1 - y / e;
        }
        for (int x = 0; x < m_width; ++x, at += 4)
            PutHSB<Pixel>(at, h, s, b);
    }
}

void ColorPickerSliderView::FillBuffer(bool argb)
{
    // The fill loops run over width and height without looking at the vector, so an empty buffer
    // must be caught here.
    if (!HasImage())
        return;
    if (m_mode > 2)
        argb ? UpdateOffscreenRGBT<PixelARGB>() : UpdateOffscreenRGBT<PixelBGRA>();
    else
        argb ? UpdateOffscreenHSBT<PixelARGB>() : UpdateOffscreenHSBT<PixelBGRA>();
}

void ColorPickerSliderView::SetColorRGB(const ColorRGBA& c)
{
    StoreRGB(c);
    ComputeMarker();
}

void ColorPickerSliderView::SetColorHSB(double h, double s, double b)
{
    StoreHSB(h, s, b, false);
    ComputeMarker();
}

void ColorPickerSliderView::SetMode(CorvaneColorPickerMode m)
{
    m_mode = m;
    ComputeMarker();
}

// Value 1 sits at the top: a hue of 90 is 0.25 of the range and, with extent 255, puts the marker
// at 191.25. It redraws at the end, so the setters that call it need not.
void ColorPickerSliderView::ComputeMarker()
{
    double v = 0;
    switch (m_mode) {
    case kPickerHue: v = m_hue / 360; break;
    case kPickerSaturation: v = m_saturation; break;
    case kPickerBrightness: v = m_brightness; break;
    case kPickerRed: v = m_red; break;
    case kPickerGreen: v = m_green; break;
    case kPickerBlue: v = m_blue; break;
    }
    m_marker = static_cast<float>(std::clamp(255 - 255 * v, 0.0, 255.0)) * m_imageExtent / 255;
    Redraw();
}

void ColorPickerSliderView::SetSliderViewCoords(PointF point)
{
    UI_ColorPickerControlsContainer_Kesto& container = FindContainer();
    ColorPickerModel candidate = container.GetConstModel();
    // The offset is removed from y alone, because the container ignores x when it turns the point
    // into a component.
    candidate.SetSliderViewCoords({point.x, point.y - m_frameOffset});
    container.ModelUpdate(candidate);
}

void ColorPickerChipView::SetNewColor(const ColorRGBA& c)
{
    m_new = c;
    Redraw();
}

void ColorPickerChipView::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const bool disabled = !IsEnabled();
    // Components outside 0..1 are clamped for display while the stored colour keeps them; the
    // alpha reflects the enabled state, not the colour's own.
    auto shown = [disabled](const ColorRGBA& c) {
        return ColorRGBA{std::clamp(c.red, 0.0f, 1.0f), std::clamp(c.green, 0.0f, 1.0f),
                         std::clamp(c.blue, 0.0f, 1.0f), disabled ? 0.25f : 1.0f};
    };
    const float o = m_frameOffset;
    const auto w = static_cast<float>(m_width);
    const float half = static_cast<float>(m_height) * 0.5f;
    const auto lowerTop = static_cast<float>(m_height / 2) + o;
    drawbot.FillRect({o, o, o + w, o + half}, shown(m_new));
    drawbot.FillRect({o, lowerTop, o + w, lowerTop + half}, shown(m_initial));
    DrawPickerFrame(drawbot, o - 1, o - 1, w + 2, static_cast<float>(m_height) + 2, disabled);
}

// Acts on the press at once, without a capture, and accepts any button. What the point means is
// left to the container's SetChipViewCoords.
bool ColorPickerChipView::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    if (node != this || event.GetAction() != nubraui::ui::MouseEvent::kPress)
        return false;
    UI_ColorPickerControlsContainer_Kesto& container = FindPickerContainer(*this);
    ColorPickerModel candidate = container.GetConstModel();
    const PointF p = event.GetPosition();
    candidate.SetChipViewCoords({p.x - m_frameOffset, p.y - m_frameOffset});
    container.ModelUpdate(candidate);
    return true;
}

// ----- the drag captures

ColorPickerCaptureBase::ColorPickerCaptureBase(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& press,
                                               bool square)
    : InputCapture(node, press), m_square(square), m_previous(press.GetPosition())
{
}

// Checks that the node is the kind of view the capture was made for, which is what makes the
// static casts elsewhere in the captures valid. A null node throws as well, so End tests for it
// first.
ColorPickerViewBase& ColorPickerCaptureBase::View() const
{
    ColorPickerViewBase* view = nullptr;
    if (m_square)
        view = dynamic_cast<ColorPickerSquareView*>(GetNode());
    else
        view = dynamic_cast<ColorPickerSliderView*>(GetNode());
    if (!view)
        ThrowInvalidTypeConversion();
    return *view;
}

ColorPickerSquareView& ColorPickerSquareCapture::GetColorPickerSquareView() const
{
    return static_cast<ColorPickerSquareView&>(View());
}

ColorPickerSliderView& ColorPickerSliderCapture::GetColorPickerSliderView() const
{
    return static_cast<ColorPickerSliderView&>(View());
}

void ColorPickerCaptureBase::Report(PointF position)
{
    ColorPickerViewBase& view = View();
    if (m_square)
        static_cast<ColorPickerSquareView&>(view).SetSquareViewCoords(position);
    else
        static_cast<ColorPickerSliderView&>(view).SetSliderViewCoords(position);
}

void ColorPickerCaptureBase::Begin()
{
    // Remembers where the marker stood, in image coordinates without the offset, so that a
    // cancelled drag can put it back.
    ColorPickerViewBase& view = View();
    if (m_square)
        m_dragStartMarker = static_cast<ColorPickerSquareView&>(view).GetMarkerPosition();
    else
        m_dragStartMarker = {0, static_cast<ColorPickerSliderView&>(view).GetMarkerPosition()};
}

void ColorPickerCaptureBase::End()
{
    // The view may be going away (its capture is cancelled then).
    if (!GetNode())
        return;
    ColorPickerViewBase& view = View();
    if (HasBeenCancelled()) {
        // Without a move the model was not changed and there is nothing to put back. Otherwise the
        // starting point goes through the normal report, so the fields and callbacks follow it
        // back too.
        if (m_hasMoved) {
            const float o = view.GetOffset();
            // The view takes the offset off again: a marker at (100, 50) with offset 2 is reported
            // as (102, 52). The slider removes nothing from x, so nothing is added there.
            Report({m_square ? m_dragStartMarker.x + o : m_dragStartMarker.x, m_dragStartMarker.y + o});
            view.ContinueInteractiveChange(0);
        }
        view.CancelInteractiveChange();
        return;
    }
    view.FinishInteractiveChange();
    view.SendValueChanged();
}

namespace {

// A coordinate clamped to the image of a view (lower bound first).
float ClampToImage(float v, float origin, float size, float offset)
{
    // In a view of 260 at offset 2 the result lies in 2..257, which is pixel 0..255 of the image.
    // If the view is too small for both bounds, the upper one wins.
    return std::min(std::max(v, origin + offset), origin + size - offset - 1);
}

} // namespace

bool ColorPickerCaptureBase::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    using nubraui::ui::MouseEvent;
    constexpr int kAcknowledged = 5;
    const int action = event.GetAction();
    if (action == kAcknowledged)
        return true;
    if (action != MouseEvent::kRelease && action != MouseEvent::kMove)
        return false;
    const PointF p = event.GetPosition();
    // The slider ignores sideways movement, so a purely horizontal drag sends no report.
    const bool moved = m_square ? (p.x != m_previous.x || p.y != m_previous.y) : p.y != m_previous.y;
    m_previous = p;
    const bool release = action == MouseEvent::kRelease;
    // A click without a move is reported once, on release. After a real drag, a release at the
    // last point adds nothing.
    if (moved || (release && !m_hasMoved)) {
        ColorPickerViewBase& view = View();
        const nubraui::ui::RectF r = view.UI_GetLocalRectF();
        const float o = view.GetOffset();
        // Held inside the image, so a drag beyond the border keeps following along the edge. The
        // slider's x passes through unclamped, as it has no effect on the colour.
        const float y = p.y < r.y + o ? r.y + o : std::min(p.y, r.y + r.height - o - 1);
        const float x = !m_square ? p.x : p.x < r.x + o ? r.x + o : std::min(p.x, r.x + r.width - o - 1);
        m_hasMoved = true;
        m_lastPosition = {x, y};
        Report(m_lastPosition);
        // Sent after Report, when the model already holds the new colour for whoever listens to
        // the drag.
        view.ContinueInteractiveChange(event.GetModifiers());
    }
    return !release;
}

bool ColorPickerCaptureBase::DoKeyboardEvent(const nubraui::ui::KeyboardEvent& event)
{
    using namespace nubraui::ui;
    if (event.GetAction() != KeyboardEvent::kPress)
        return false;
    float dx = 0, dy = 0;
    switch (event.GetKeyCode()) {
    case kKeyLeft: dx = -1; break;
    case kKeyRight: dx = 1; break;
    case kKeyUp: dy = -1; break;
    case kKeyDown: dy = 1; break;
    default: return false;
    }
    // The slider has no horizontal axis, so it leaves the left and right arrows unhandled.
    if (!m_square && dx != 0)
        return false;
    const uint8_t modifiers = event.GetModifiers();
    // Shift wins when Command is held too. The step moves the last reported position, not the
    // pointer, so the 0.1 steps add up instead of being lost.
    const float step = (modifiers & kModShift) ? 10.0f : (modifiers & kModCommand) ? 0.1f : 1.0f;
    ColorPickerViewBase& view = View();
    const RectF r = view.UI_GetLocalRectF();
    const float o = view.GetOffset();
    if (m_square)
        m_lastPosition.x = ClampToImage(m_lastPosition.x + step * dx, r.x, r.width, o);
    m_lastPosition.y = ClampToImage(m_lastPosition.y + step * dy, r.y, r.height, o);
    Report(m_lastPosition);
    return true;
}

bool ColorPickerSquareCapture::DoCursor(PointF point, uint8_t flags)
{
    ColorPickerSquareView& view = GetColorPickerSquareView();
    // Outside the image the view declines, and the same cursor is set here, so it does not change
    // while a drag runs past the edge.
    if (!view.UI_DoCursor(&view, point, flags))
        nubraui::ui::GetAppResourceManager().SetStandardCursor(21);
    return true;
}

// ----- UI_ColorPickerControlsContainer_Kesto

UI_ColorPickerControlsContainer_Kesto::UI_ColorPickerControlsContainer_Kesto(const ColorRGBA& color,
                                                                             CorvaneColorPickerMode mode,
                                                                             double rgbScale, bool keepRgbLimits,
                                                                             const ColorPickerLayout* layout)
    : m_keepRgbLimits(keepRgbLimits)
{
    SetNodeID("UI_ColorPickerControlsContainer_Kesto");
    // Has to be set before InitializeView, which reads the scale to set up the red, green and blue
    // fields.
    m_model.rgbScale = rgbScale;
    const ColorPickerLayout defaults;
    InitializeView(color, mode, layout ? *layout : defaults);
}

void UI_ColorPickerControlsContainer_Kesto::InitRadioButton(UI_RadioGroup& group, const char* key, const char* id,
                                                            float y)
{
    auto button = std::make_shared<UI_RadioButton>(Localized(key));
    button->SetNodeID(id);
    button->SetWantsKeyboardFocus(true);
    button->SetFrame({0, y, 34, 16});
    button->SetVisible(true);
    button->NotifyWhenChanged([this](UI_ControlChangedMessage* m) { RadioButtonChanged(m); });
    group.AddRadioButton(std::move(button));
}

void UI_ColorPickerControlsContainer_Kesto::InitHotTextNumber(const char* id, const ColorPickerLayout& layout,
                                                              float factor)
{
    auto field = std::make_shared<UI_HotTextNumber>(12);
    field->SetNodeID(id);
    field->SetFrame({layout.fieldsX + layout.radioWidth + 5, layout.fieldsY + layout.rowSpacing * factor,
                     layout.fieldWidth, 16});
    field->NotifyWhenChanged([this](UI_ControlChangedMessage* m) { HotTextNumberChanged(m); });
    field->SetWantsKeyboardFocus(true);
    field->SetVisible(true);
    AddToContent(std::move(field));
}

void UI_ColorPickerControlsContainer_Kesto::TypifyHotTextNumber(const char* id, double maximum, std::u16string unit)
{
    if (auto* field = FindChildAs<UI_HotTextNumber>(id)) {
        field->SetMinimum(0);
        field->SetMaximum(maximum);
        field->SetUnitLabel(std::move(unit));
        field->SetNumber(0);
    }
}

void UI_ColorPickerControlsContainer_Kesto::InitializeView(const ColorRGBA& color, CorvaneColorPickerMode mode,
                                                           const ColorPickerLayout& layout)
{
    // The index of the last column, so that a square 256 wide maps x = 255 to exactly 1.
    m_squareExtent = layout.squareWidth - 1;

    auto group = std::make_shared<UI_RadioGroup>();
    group->SetNodeID("radio_group");
    group->SetWantsKeyboardFocus(true);
    group->SetFrame({layout.fieldsX, layout.fieldsY + 1, layout.radioWidth, 150});
    group->SetVisible(true);
    struct RadioRow {
        const char* key;
        const char* id;
        float factor;
    };
    // The order must match the values of CorvaneColorPickerMode: the position in the group is cast
    // to a mode and back. The factors are row numbers, and the jump from 2 to 3.5 leaves half a
    // row between the two groups.
    static const RadioRow kRadios[] = {
        {"$$$/nubraui/sharedui/ColorPicker/HueRadioString=H:", "Hue", 0},
        {"$$$/nubraui/sharedui/ColorPicker/SatRadioString=S:", "Saturation", 1},
        {"$$$/nubraui/sharedui/ColorPicker/BriRadioString=B:", "Brightness", 2},
        {"$$$/nubraui/sharedui/ColorPicker/RedRadioString=R:", "Red", 3.5f},
        {"$$$/nubraui/sharedui/ColorPicker/GreenRadioString=G:", "Green", 4.5f},
        {"$$$/nubraui/sharedui/ColorPicker/BlueRadioString=B:", "Blue", 5.5f},
    };
    for (const RadioRow& row : kRadios)
        InitRadioButton(*group, row.key, row.id, layout.rowSpacing * row.factor);
    group->SetSelectedIndex(static_cast<int>(mode));
    AddToContent(group);

    // These ids are the keys by which the setters find the fields and HotTextNumberChanged tells
    // them apart. The row factors repeat those of the radio buttons, so each field lines up with
    // its button.
    InitHotTextNumber("HotText_Hue", layout, 0);
    TypifyHotTextNumber("HotText_Hue", 360, u"\u00B0");
    InitHotTextNumber("HotText_Sat", layout, 1);
    TypifyHotTextNumber("HotText_Sat", 100, u"%");
    InitHotTextNumber("HotText_Bri", layout, 2);
    TypifyHotTextNumber("HotText_Bri", 100, u"%");
    InitHotTextNumber("HotText_Red", layout, 3.5f);
    InitHotTextNumber("HotText_Green", layout, 4.5f);
    InitHotTextNumber("HotText_Blue", layout, 5.5f);
    for (const char* id : {"HotText_Red", "HotText_Green", "HotText_Blue"})
        TypifyHotTextNumber(id, 255, u"");

    // Follows the creation of the fields because it looks them up by id. Unless the limits are
    // kept, it replaces the range of 0..255 set just above with 0..rgbScale.
    SetPixelScale();

    auto hash = std::make_shared<UI_StaticText>(u"#");
    hash->SetFrame({layout.hexX, layout.hexY, 10, layout.hexHeight});
    AddToContent(std::move(hash));

    auto hex = std::make_shared<UI_TextEdit>(0);
    hex->SetNodeID("Hex");
    hex->SetFrame({layout.hexX + 10, layout.hexY, layout.hexWidth, layout.hexHeight});
    hex->NotifyWhenChanged([this](UI_ControlChangedMessage* m) { TextEditChanged(m); });
    hex->SetText(u"000000");
    AddToContent(std::move(hex));

    m_square = std::make_shared<ColorPickerSquareView>(static_cast<int>(layout.squareWidth),
                                                       static_cast<int>(layout.squareHeight));
    m_square->SetNodeID("SquareView");
    const float squareSide = layout.squareWidth + 2 * m_square->GetOffset();
    m_square->SetFrame({layout.squareX, layout.squareY, squareSide, squareSide});
    AddToContent(m_square);

    m_slider = std::make_shared<ColorPickerSliderView>(static_cast<int>(layout.sliderWidth),
                                                       static_cast<int>(layout.sliderHeight));
    m_slider->SetNodeID("SliderView");
    m_slider->SetFrame({layout.sliderX, layout.sliderY, layout.sliderWidth + 2 * m_slider->GetOffset(),
                        layout.squareWidth + 2 * m_slider->GetOffset()});
    AddToContent(m_slider);

    m_chip = std::make_shared<ColorPickerChipView>(static_cast<int>(layout.chipWidth),
                                                   static_cast<int>(layout.chipHeight));
    m_chip->SetNodeID("ChipView");
    m_chip->SetVisible(false);
    m_chip->SetFrame({layout.chipX, layout.chipY, layout.chipWidth, layout.chipHeight});
    AddToContent(m_chip);

    // Needs the square, slider and chip, which SetColor and SetInitColor use without a null test,
    // so it must stay below their creation.
    SetInitColor(color);
    m_model.red = color.red;
    m_model.green = color.green;
    m_model.blue = color.blue;

    // The mode goes through ModelUpdate like a user's choice, which passes it on to both views. No
    // callback can run yet, as none can be installed before the constructor returns.
    ColorPickerModel candidate = m_model;
    candidate.mode = mode;
    ModelUpdate(candidate);
    m_suppressOnce = 1;
}

void UI_ColorPickerControlsContainer_Kesto::InstallColorChangedFunction(ColorChangedFunction callback)
{
    m_colorChangedFunctions.push_back(std::move(callback));
}

void UI_ColorPickerControlsContainer_Kesto::ShowNumber(const char* id, double value)
{
    if (auto* field = FindChildAs<UI_HotTextNumber>(id))
        field->SetNumber(value);
}

void UI_ColorPickerControlsContainer_Kesto::SetRedValue(float r)
{
    m_model.red = r;
    const double shown = r * m_model.rgbScale;
    // The model keeps the exact component and only the shown number is rounded. At scale 255 a red
    // of 0.5 shows 128; at scale 1 it shows 0.5.
    ShowNumber("HotText_Red", m_model.rgbScale >= 100 ? RoundToInt(shown) : shown);
}

void UI_ColorPickerControlsContainer_Kesto::SetGreenValue(float g)
{
    m_model.green = g;
    const double shown = g * m_model.rgbScale;
    ShowNumber("HotText_Green", m_model.rgbScale >= 100 ? RoundToInt(shown) : shown);
}

void UI_ColorPickerControlsContainer_Kesto::SetBlueValue(float b)
{
    m_model.blue = b;
    const double shown = b * m_model.rgbScale;
    ShowNumber("HotText_Blue", m_model.rgbScale >= 100 ? RoundToInt(shown) : shown);
}

void UI_ColorPickerControlsContainer_Kesto::SetHueValue(double h)
{
    // The values 2, 3 and 4 tell the hue, saturation and brightness setters in turn to drop one
    // call; SetSquareViewCoords sets them. The dropped call leaves both model and field alone and
    // returns the flag to 1, so the next one works again.
    if (m_suppressOnce == 2) {
        m_suppressOnce = 1;
        return;
    }
    m_model.hue = h;
    ShowNumber("HotText_Hue", RoundToInt(h));
}

void UI_ColorPickerControlsContainer_Kesto::SetSaturationValue(double s)
{
    if (m_suppressOnce == 3) {
        m_suppressOnce = 1;
        return;
    }
    m_model.saturation = s;
    // The model holds 0..1 and the field shows whole percent: 0.456 appears as 46 while the model
    // keeps 0.456.
    ShowNumber("HotText_Sat", RoundToInt(100 * s));
}

void UI_ColorPickerControlsContainer_Kesto::SetBrightnessValue(double b)
{
    if (m_suppressOnce == 4) {
        m_suppressOnce = 1;
        return;
    }
    m_model.brightness = b;
    ShowNumber("HotText_Bri", RoundToInt(100 * b));
}

void UI_ColorPickerControlsContainer_Kesto::SetHotTextNumber(const char* id, double component, double scale,
                                                             double increment)
{
    auto* field = FindChildAs<UI_HotTextNumber>(id);
    if (!field)
        return;
    // With kept limits, the field's own range stays as it was; decimals, increment and number
    // still follow the scale.
    if (!m_keepRgbLimits) {
        field->SetMinimum(0);
        field->SetMaximum(scale);
    }
    field->SetDecimalPlaces(scale < 100 ? 4 : 0);
    field->SetIncrement(increment);
    field->SetNumber(component * scale);
}

void UI_ColorPickerControlsContainer_Kesto::SetPixelScale()
{
    const double s = m_model.rgbScale;
    // A scale of 1 steps by 0.01, 255 by 1 and 32768 by 100. The same limit of 100 decides on four
    // decimals or none in SetHotTextNumber.
    const double increment = s < 100 ? 0.01 : (s < 256 ? 1 : 100);
    const ColorRGBA rgb = m_model.GetColorRGB();
    SetHotTextNumber("HotText_Red", rgb.red, s, increment);
    SetHotTextNumber("HotText_Green", rgb.green, s, increment);
    SetHotTextNumber("HotText_Blue", rgb.blue, s, increment);
}

void UI_ColorPickerControlsContainer_Kesto::SetWebText(const ColorRGBA& color)
{
    // Clamped before rounding, so components outside 0..1 cannot spill into the neighbouring byte.
    // The colour (1, 0.5, 0) gives 255, 128 and 0, hence "ff8000".
    auto byte = [](float c) -> unsigned {
        if (c < 0)
            return 0;
        if (c > 1)
            return 255;
        return static_cast<unsigned>(RoundToInt(c * 255.0));
    };
    const unsigned value = byte(color.red) * 65536 + byte(color.green) * 256 + byte(color.blue);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%06x", value);
    const std::u16string text(buffer, buffer + std::char_traits<char>::length(buffer));
    if (auto* hex = FindChildAs<UI_TextEdit>("Hex")) {
        hex->SetText(text);
        // Recorded in the model too, so committing the digits already on display is no difference
        // for ModelUpdate.
        m_model.hexString = text;
    }
}

void UI_ColorPickerControlsContainer_Kesto::SetHexString(const std::u16string& text)
{
    std::string narrow;
    // Characters outside ASCII become a question mark, which ends the scan. Text without a leading
    // hexadecimal number leaves the colour as it was.
    for (char16_t c : text)
        narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
    unsigned long v = 0;
    if (std::sscanf(narrow.c_str(), "%06lx", &v) != 1)
        return;
    m_model.red = static_cast<float>((v >> 16) & 255) / 255.0f;
    m_model.green = static_cast<float>((v >> 8) & 255) / 255.0f;
    m_model.blue = static_cast<float>(v & 255) / 255.0f;
    // Any mode above 2 would do here: it makes RGB the source. False leaves the hex field as typed
    // and refreshes the red, green and blue fields instead.
    UpdateTextEntries(kPickerRed, false);
}

void UI_ColorPickerControlsContainer_Kesto::UpdateTextEntries(int mode, bool fromUser)
{
    // The mode tells which half of the model is the source. Up to 2, RGB is derived from hue,
    // saturation and brightness, otherwise the reverse. With fromUser the source's own fields are
    // left alone, since the caller or the user has just set them, and the hex text is written.
    if (mode <= 2) {
        const double h = m_model.hue, s = m_model.saturation, b = m_model.brightness;
        const ColorRGBA rgb = HSBToRGB(s == 0 ? 0 : h, s, b);
        SetRedValue(rgb.red);
        SetGreenValue(rgb.green);
        SetBlueValue(rgb.blue);
        if (fromUser) {
            SetWebText(rgb);
        } else {
            SetHueValue(h);
            SetSaturationValue(s);
            SetBrightnessValue(b);
        }
        // The views get the HSB values and not the derived colour, because a grey or black in RGB
        // has lost its hue and the markers would jump.
        m_square->SetColorHSB(h, s, b);
        m_slider->SetColorHSB(h, s, b);
        m_chip->SetNewColor(rgb);
        return;
    }
    const ColorRGBA rgb = m_model.GetColorRGB();
    const ColorHSB hsb = RGBToHSB(rgb);
    SetHueValue(hsb.hue);
    SetSaturationValue(hsb.saturation);
    SetBrightnessValue(hsb.brightness);
    if (fromUser) {
        SetWebText(rgb);
    } else {
        SetRedValue(rgb.red);
        SetGreenValue(rgb.green);
        SetBlueValue(rgb.blue);
    }
    m_square->SetColorRGB(rgb);
    m_slider->SetColorRGB(rgb);
    m_chip->SetNewColor(rgb);
}

void UI_ColorPickerControlsContainer_Kesto::SetColor(const ColorRGBA& color)
{
    // An exact comparison; for an equal colour, fields and views are left untouched. SetColor runs
    // no callbacks itself: that is up to ModelUpdate, when the change came through it.
    if (static_cast<double>(color.red) == m_model.red && static_cast<double>(color.green) == m_model.green &&
        static_cast<double>(color.blue) == m_model.blue)
        return;
    const ColorHSB hsb = RGBToHSB(color);
    SetHueValue(hsb.hue);
    SetSaturationValue(hsb.saturation);
    SetBrightnessValue(hsb.brightness);
    SetWebText(color);
    SetRedValue(color.red);
    SetGreenValue(color.green);
    SetBlueValue(color.blue);
    m_square->SetColorRGB(color);
    m_slider->SetColorRGB(color);
    m_chip->SetNewColor(color);
}

void UI_ColorPickerControlsContainer_Kesto::SetInitColor(const ColorRGBA& color)
{
    SetColor(color);
    // Done even if SetColor returned early, so the present colour can become the one that the chip
    // restores.
    m_chip->SetInitialColor(color);
    m_model.initialColor = color;
}

void UI_ColorPickerControlsContainer_Kesto::SetMode(CorvaneColorPickerMode mode)
{
    // Passes the mode to the two views alone; the caller sets the model's mode.
    m_square->SetMode(mode);
    m_slider->SetMode(mode);
}

void UI_ColorPickerControlsContainer_Kesto::SetSquareViewCoords(PointF p)
{
    const CorvaneColorPickerMode mode = m_square->GetMode();
    // With an extent of 255 the point (102, 51) gives u = 0.4 and v = 0.8, as y runs downwards.
    // The switch must assign the axes as ComputeXYFromColor and the gradients do, or the marker
    // would leave the pointer.
    const float u = p.x / m_squareExtent;
    const float v = (m_squareExtent - p.y) / m_squareExtent;
    switch (mode) {
    case kPickerHue: SetSaturationValue(u); SetBrightnessValue(v); m_suppressOnce = 2; break;
    case kPickerSaturation: SetHueValue(360 * u); SetBrightnessValue(v); m_suppressOnce = 3; break;
    case kPickerBrightness: SetHueValue(360 * u); SetSaturationValue(v); m_suppressOnce = 4; break;
    case kPickerRed: SetBlueValue(u); SetGreenValue(v); break;
    case kPickerGreen: SetBlueValue(u); SetRedValue(v); break;
    case kPickerBlue: SetRedValue(u); SetGreenValue(v); break;
    }
    // The setters above changed two components; this derives the other colour space from them,
    // writes the hex text and moves the markers.
    UpdateTextEntries(mode, true);
}

void UI_ColorPickerControlsContainer_Kesto::SetSliderViewCoords(PointF p)
{
    const CorvaneColorPickerMode mode = m_slider->GetMode();
    // Uses the square's extent, as the slider's frame also takes its height from the square's
    // width. The top gives 1 and the bottom row 0.
    const float v = (m_squareExtent - p.y) / m_squareExtent;
    switch (mode) {
    case kPickerHue: SetHueValue(360 * v); break;
    case kPickerSaturation: SetSaturationValue(v); break;
    case kPickerBrightness: SetBrightnessValue(v); break;
    case kPickerRed: SetRedValue(v); break;
    case kPickerGreen: SetGreenValue(v); break;
    case kPickerBlue: SetBlueValue(v); break;
    }
    UpdateTextEntries(mode, true);
}

void UI_ColorPickerControlsContainer_Kesto::SetChipViewCoords(PointF p)
{
    // A press below the middle restores the initial colour; one on the upper half, which shows the
    // new colour, or exactly on the middle does nothing.
    if (p.y > static_cast<float>(m_chip->GetHeight() / 2))
        SetInitColor(m_model.initialColor);
}

namespace {

bool SamePoint(PointF a, PointF b)
{
    return a.x == b.x && a.y == b.y;
}

bool SameColor(const ColorRGBA& a, const ColorRGBA& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace

// Applies the first difference it finds, in the order of the tests, and ignores any further one: a
// candidate with a new mode and a new colour changes the mode alone. Callers therefore start from
// a fresh copy and alter one part.
void UI_ColorPickerControlsContainer_Kesto::ModelUpdate(const ColorPickerModel& candidate)
{
    // Taken before the branches, which overwrite the model; the test for the callbacks needs the
    // earlier colour.
    const ColorRGBA old = m_model.GetColorRGB();
    if (candidate.mode != m_model.mode) {
        m_model.mode = candidate.mode;
        SetMode(candidate.mode);
    } else if (candidate.hue != m_model.hue || candidate.saturation != m_model.saturation ||
               candidate.brightness != m_model.brightness) {
        m_model.hue = candidate.hue;
        m_model.saturation = candidate.saturation;
        m_model.brightness = candidate.brightness;
        UpdateTextEntries(0, true);
    } else if (!SameColor(candidate.GetColorRGB(), old)) {
        m_model.red = candidate.red;
        m_model.green = candidate.green;
        m_model.blue = candidate.blue;
        UpdateTextEntries(3, true);
    } else if (!SamePoint(candidate.squareCoords, m_model.squareCoords)) {
        // Stored before it is handled, so the same point reported again is no difference.
        m_model.squareCoords = candidate.squareCoords;
        SetSquareViewCoords(candidate.squareCoords);
    } else if (!SamePoint(candidate.sliderCoords, m_model.sliderCoords)) {
        m_model.sliderCoords = candidate.sliderCoords;
        SetSliderViewCoords(candidate.sliderCoords);
    } else if (!SamePoint(candidate.chipCoords, m_model.chipCoords)) {
        m_model.chipCoords = candidate.chipCoords;
        SetChipViewCoords(candidate.chipCoords);
    } else if (candidate.hexString != m_model.hexString) {
        m_model.hexString = candidate.hexString;
        SetHexString(candidate.hexString);
    } else if (candidate.rgbScale != m_model.rgbScale) {
        m_model.rgbScale = candidate.rgbScale;
        SetPixelScale();
    }
    // Compares the resulting RGB, whatever branch ran. A new mode or scale, or a new hue for a
    // grey, runs no callback.
    if (!SameColor(m_model.GetColorRGB(), old)) {
        // A callback may install another: each runs from a copy of the list.
        const std::vector<ColorChangedFunction> callbacks = m_colorChangedFunctions;
        for (const ColorChangedFunction& callback : callbacks)
            if (callback && *callback)
                (*callback)();
    }
    Redraw();
}

namespace {

template <class T> T& CheckedNode(UI_ControlChangedMessage* message)
{
    // A null message and a control of another type both end in the exception, so the callers may
    // use the reference unchecked.
    auto* node = message ? dynamic_cast<T*>(message->control) : nullptr;
    if (!node)
        throw revozodod::Exception("$$$/revozodod/utility/Error/InvalidTypeConversion=Invalid type conversion.");
    return *node;
}

} // namespace

void UI_ColorPickerControlsContainer_Kesto::RadioButtonChanged(UI_ControlChangedMessage* message)
{
    UI_RadioButton& button = CheckedNode<UI_RadioButton>(message);
    auto* group = dynamic_cast<UI_RadioGroup*>(button.GetParentView());
    const int index = group ? group->IndexOf(&button) : -1;
    // A button outside a radio group, or unknown to its group, has no mode and is ignored.
    if (index < 0)
        return;
    ColorPickerModel candidate = m_model;
    candidate.mode = static_cast<CorvaneColorPickerMode>(index);
    ModelUpdate(candidate);
}

void UI_ColorPickerControlsContainer_Kesto::HotTextNumberChanged(UI_ControlChangedMessage* message)
{
    // Reacts while the number is being edited or scrubbed; other kinds of change are ignored.
    if (!message || message->kind != kChangeEditing)
        return;
    UI_HotTextNumber& field = CheckedNode<UI_HotTextNumber>(message);
    const std::string& id = field.GetNodeID();
    const double value = field.GetNumber();
    ColorPickerModel candidate = m_model;
    // Converts the shown number back to the model's units: 40 percent becomes 0.4, and 51 at scale
    // 255 becomes 0.2. An id that matches none leaves the candidate equal to the model, and the
    // update merely redraws.
    if (id == "HotText_Hue")
        candidate.hue = value;
    else if (id == "HotText_Sat")
        candidate.saturation = value * 0.01;
    else if (id == "HotText_Bri")
        candidate.brightness = value * 0.01;
    else if (id == "HotText_Red")
        candidate.red = value / m_model.rgbScale;
    else if (id == "HotText_Green")
        candidate.green = value / m_model.rgbScale;
    else if (id == "HotText_Blue")
        candidate.blue = value / m_model.rgbScale;
    ModelUpdate(candidate);
}

void UI_ColorPickerControlsContainer_Kesto::TextEditChanged(UI_ControlChangedMessage* message)
{
    if (!message || message->kind != kChangeCommitted)
        return;
    UI_TextEdit& field = CheckedNode<UI_TextEdit>(message);
    const std::u16string typed = field.GetText();
    int caret = std::clamp(field.GetSelectionEnd(), 0, static_cast<int>(typed.size()));
    std::u16string text;
    for (char16_t c : typed)
        if (IsHexDigit(c))
            text.push_back(c);
    // Short input is filled with zeros on the left, so "f80" becomes "000f80", and input without a
    // hexadecimal digit becomes black. Longer input loses what follows the sixth digit.
    if (text.size() < 6)
        text.insert(0, 6 - text.size(), u'0');
    text.resize(6);
    field.SetText(text);
    // Typing "#ff8000" leaves six of seven characters, so a caret at 7 moves back to 6. The limits
    // keep it inside the new text, which has to be set before the selection.
    if (text.size() < typed.size())
        caret = std::max(0, caret - 1);
    caret = std::min(caret, static_cast<int>(text.size()));
    field.SetSelection(caret, caret);
    ColorPickerModel candidate = m_model;
    candidate.hexString = field.GetText();
    ModelUpdate(candidate);
}

} // namespace kestopro
