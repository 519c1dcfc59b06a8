// The application's colour picker: a value object (ColorPickerModel), the
// container that holds the mode radio group, the six component fields, the
// hexadecimal field, the colour square, the colour slider and the colour
// chip, and funnels every user change through ModelUpdate.
//
// The square and slider draw their gradients from pixel buffers of their
// own and follow the mouse with drag captures; the chip shows the new colour
// above the initial one. All three report positions to their container.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/controls/ColorControls.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/drawbot/ColorRGBA.h"

namespace kestopro {

using nubraui::drawbot::ColorRGBA;
using nubraui::controls::PointF;

// The component the slider shows; 0..2 are HSB modes, 3..5 RGB modes.
enum CorvaneColorPickerMode : int32_t {
    kPickerHue = 0,
    kPickerSaturation = 1,
    kPickerBrightness = 2,
    kPickerRed = 3,
    kPickerGreen = 4,
    kPickerBlue = 5,
};

class ColorPickerModel {
public:
    virtual ~ColorPickerModel() = default;

    CorvaneColorPickerMode GetMode() const { return mode; }
    // Red, green and blue in single precision, alpha 1. A component beyond
    // the single-precision range raises boost::numeric::positive_overflow
    // (above) or negative_overflow (below).
    ColorRGBA GetColorRGB() const;
    void SetSquareViewCoords(PointF p) { squareCoords = p; }
    void SetSliderViewCoords(PointF p) { sliderCoords = p; }
    void SetChipViewCoords(PointF p) { chipCoords = p; }

    CorvaneColorPickerMode mode = kPickerHue;
    double red = 0, green = 0, blue = 0;
    double hue = 0, saturation = 0, brightness = 0;
    PointF squareCoords{0, 255};
    PointF sliderCoords{0, 255};
    PointF chipCoords{0, 80};
    ColorRGBA initialColor{0, 0, 0, 1};
    std::u16string hexString = u"000000";
    double rgbScale = 255;
};

// Where the children go, in the container's content coordinates. The
// defaults are the Colour panel's. The square must be square and the
// slider's image as high as the square.
struct ColorPickerLayout {
    float squareX = 1, squareY = 6, squareWidth = 110, squareHeight = 110;
    float sliderX = 116, sliderY = 0, sliderWidth = 8, sliderHeight = 110;
    float fieldsX = 141, fieldsY = 4, rowSpacing = 18, radioWidth = 32, fieldWidth = 34;
    float hexX = 54, hexY = 122, hexWidth = 52, hexHeight = 16;
    float chipX = 1, chipY = 170, chipWidth = 196, chipHeight = 40;
};

class UI_ColorPickerControlsContainer_Kesto;

// The size of the slider's marker triangles.
inline constexpr float kTriSize = 4;

// A triangle outline in the frame colour (a quarter opaque when disabled):
// from (x, y - size) to (x, y + size) to (x + size, y), closed.
void DrawTriangle(nubraui::drawbot::Drawbot& drawbot, float x, float y, float size, bool disabled);

// The state the square and slider views share: a mode, the colour in both
// spaces and the image size. Changes the views make over a drag are
// interactive changes of the view.
class ColorPickerViewBase : public nubraui::controls::UI_InteractiveControlView {
public:
    ColorPickerViewBase(int width, int height, float frameOffset);
    CorvaneColorPickerMode GetMode() const { return m_mode; }
    float GetOffset() const { return m_frameOffset; }
    int GetImageWidth() const { return m_width; }
    int GetImageHeight() const { return m_height; }
    float GetImageExtent() const { return m_imageExtent; }
    double GetRed() const { return m_red; }
    double GetGreen() const { return m_green; }
    double GetBlue() const { return m_blue; }
    double GetHue() const { return m_hue; }
    double GetSaturation() const { return m_saturation; }
    double GetBrightness() const { return m_brightness; }

    // The pixel buffer: rows top to bottom, 4 bytes a pixel, no padding.
    // An image whose byte size does not fit 32 bits (or a size below 1) is
    // refused: the view then has no buffer and fills nothing.
    bool HasImage() const { return !m_pixels.empty(); }
    const uint8_t* GetPixels() const { return m_pixels.data(); }

    // Buffers are filled in the drawing surfaces' byte order: their pixels
    // are 32-bit words 0xAARRGGBB, so ARGB bytes on a big-endian machine.
    static bool SurfaceIsARGB();

protected:
    // Draws the filled buffer at (frameOffset, frameOffset), a quarter
    // opaque when disabled.
    void DrawBuffer(nubraui::drawbot::Drawbot& drawbot) const;
    // The frame around the image: a pen of width 2 in the frame colour
    // along (frameOffset - 1, frameOffset - 1, width + 2, height + 2).
    void DrawFrame(nubraui::drawbot::Drawbot& drawbot) const;
    // A primary-button press on the view itself begins `capture`.
    bool BeginCaptureOnPress(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event,
                             const std::function<nubraui::ui::InputCaptureP()>& capture);

    // The enclosing picker container; raises the type-conversion error when
    // there is none.
    UI_ColorPickerControlsContainer_Kesto& FindContainer() const;
    void StoreRGB(const ColorRGBA& c);
    void StoreHSB(double h, double s, double b, bool clampRGB);

    CorvaneColorPickerMode m_mode = kPickerHue;
    double m_red = 0, m_green = 0, m_blue = 0, m_hue = 0, m_saturation = 0, m_brightness = 0;
    int m_width;
    int m_height;
    float m_frameOffset;
    float m_imageExtent;
    std::vector<uint8_t> m_pixels;
};

class ColorPickerSquareView : public ColorPickerViewBase {
public:
    ColorPickerSquareView(int width, int height);
    void SetColorRGB(const ColorRGBA& c);
    void SetColorHSB(double h, double s, double b);
    void SetMode(CorvaneColorPickerMode m);
    PointF GetMarkerPosition() const { return m_marker; }
    // A position in the view (frame offset included) becomes the model's
    // square position.
    void SetSquareViewCoords(PointF point);
    // Fills the buffer for the mode in ARGB or BGRA byte order; answers
    // whether it was refilled (an unchanged gradient is left as it is).
    bool FillBuffer(bool argb);
    // How often the buffer was refilled (tests watch the caches).
    int GetFillCount() const { return m_fillCount; }

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    // Over the image of the enabled view: cursor 21.
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, uint8_t flags) override;

private:
    void ComputeXYFromColor();
    template <class Pixel> bool UpdateOffscreenRGBT();
    template <class Pixel> bool UpdateOffscreenHSBT();
    PointF m_marker;
    double m_rgbGradientCache[9];
    double m_hsbGradientCache[9];
    int m_fillCount = 0;
};

class ColorPickerSliderView : public ColorPickerViewBase {
public:
    ColorPickerSliderView(int width, int height);
    void SetColorRGB(const ColorRGBA& c);
    void SetColorHSB(double h, double s, double b);
    void SetMode(CorvaneColorPickerMode m);
    float GetMarkerPosition() const { return m_marker; }
    void SetSliderViewCoords(PointF point);
    // Fills the bar for the mode in ARGB or BGRA byte order (every time).
    void FillBuffer(bool argb);

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;

private:
    template <class Pixel> void UpdateOffscreenRGBT();
    template <class Pixel> void UpdateOffscreenHSBT();
    void ComputeMarker();
    float m_marker = 0;
};

// Follows a drag in the square (both coordinates) or the slider (y only)
// from the press to the release: positions are clamped to the image and
// reported through the view; arrow keys step the position (10 with Shift,
// 0.1 with Command, else 1); a cancelled drag puts the view back.
class ColorPickerCaptureBase : public nubraui::ui::InputCapture {
public:
    ColorPickerCaptureBase(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& press, bool square);
    void Begin() override;
    void End() override;
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    bool DoKeyboardEvent(const nubraui::ui::KeyboardEvent& event) override;

    PointF GetDragStartMarker() const { return m_dragStartMarker; }
    PointF GetLastPosition() const { return m_lastPosition; }
    bool HasMoved() const { return m_hasMoved; }

protected:
    // The captured view; raises the type-conversion error when the node is
    // not the expected view.
    ColorPickerViewBase& View() const;
    void Report(PointF position);

private:
    bool m_square;
    PointF m_dragStartMarker{0, 255};
    PointF m_lastPosition{0, 0};
    PointF m_previous{0, 0};
    bool m_hasMoved = false;
};

class ColorPickerSquareCapture : public ColorPickerCaptureBase {
public:
    ColorPickerSquareCapture(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& press)
        : ColorPickerCaptureBase(node, press, true)
    {
    }
    // The view's own cursor, else cursor 21; always handled.
    bool DoCursor(PointF point, uint8_t flags) override;
    virtual ColorPickerSquareView& GetColorPickerSquareView() const;
};

class ColorPickerSliderCapture : public ColorPickerCaptureBase {
public:
    ColorPickerSliderCapture(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& press)
        : ColorPickerCaptureBase(node, press, false)
    {
    }
    virtual ColorPickerSliderView& GetColorPickerSliderView() const;
};

// The new colour above, the initial colour below; a press reports its
// position to the container (the lower half restores the initial colour).
class ColorPickerChipView : public nubraui::controls::UI_View {
public:
    ColorPickerChipView(int width, int height) : m_width(width), m_height(height) {}
    void SetInitialColor(const ColorRGBA& c) { m_initial = c; }
    void SetNewColor(const ColorRGBA& c);
    const ColorRGBA& GetInitialColor() const { return m_initial; }
    const ColorRGBA& GetNewColor() const { return m_new; }
    int GetHeight() const { return m_height; }
    float GetOffset() const { return m_frameOffset; }
    void SetImageSize(int width, int height) { m_width = width; m_height = height; }

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;

private:
    int m_width;
    int m_height;
    float m_frameOffset = 2;
    ColorRGBA m_initial{0, 0, 0, 1};
    ColorRGBA m_new{0, 0, 0, 1};
};

class UI_ColorPickerControlsContainer_Kesto : public nubraui::sharedui::UI_ColorPickerControlsContainer {
public:

    // A null layout takes the Colour panel's.
    UI_ColorPickerControlsContainer_Kesto(const ColorRGBA& color, CorvaneColorPickerMode mode, double rgbScale,
                                          bool keepRgbLimits, const ColorPickerLayout* layout);

    void InstallColorChangedFunction(ColorChangedFunction callback) override;
    const ColorPickerModel& GetConstModel() const { return m_model; }
    ColorRGBA GetColorRGB() const override { return m_model.GetColorRGB(); }

    void SetInitColor(const ColorRGBA& color) override;
    void SetColor(const ColorRGBA& color);
    void SetMode(CorvaneColorPickerMode mode);
    // The single entry of user changes: the first difference of the
    // candidate from the model is applied.
    void ModelUpdate(const ColorPickerModel& candidate);

    // Handlers of the children's changes.
    void RadioButtonChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void HotTextNumberChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void TextEditChanged(nubraui::controls::UI_ControlChangedMessage* message);

    void SetHueValue(double h);
    void SetSaturationValue(double s);
    void SetBrightnessValue(double b);
    void SetRedValue(float r);
    void SetGreenValue(float g);
    void SetBlueValue(float b);
    void SetWebText(const ColorRGBA& color);
    void SetHexString(const std::u16string& text);
    void UpdateTextEntries(int mode, bool fromUser);
    void SetPixelScale();

    ColorPickerSquareView& GetSquareView() const { return *m_square; }
    ColorPickerSliderView& GetSliderView() const { return *m_slider; }
    ColorPickerChipView& GetChipView() const { return *m_chip; }

private:
    void InitializeView(const ColorRGBA& color, CorvaneColorPickerMode mode, const ColorPickerLayout& layout);
    void InitRadioButton(nubraui::controls::UI_RadioGroup& group, const char* key, const char* id, float y);
    void InitHotTextNumber(const char* id, const ColorPickerLayout& layout, float factor);
    void TypifyHotTextNumber(const char* id, double maximum, std::u16string unit);
    void SetHotTextNumber(const char* id, double component, double scale, double increment);
    void SetSquareViewCoords(PointF p);
    void SetSliderViewCoords(PointF p);
    void SetChipViewCoords(PointF p);
    void ShowNumber(const char* id, double value);

    ColorPickerModel m_model;
    std::shared_ptr<ColorPickerSquareView> m_square;
    std::shared_ptr<ColorPickerSliderView> m_slider;
    std::shared_ptr<ColorPickerChipView> m_chip;
    bool m_keepRgbLimits;
    float m_squareExtent = 109;
    std::vector<ColorChangedFunction> m_colorChangedFunctions;
    int m_suppressOnce = 1; // 1 none, 2 hue, 3 saturation, 4 brightness
};

} // namespace kestopro
