/*
 * Turns text into keyboard events for the font preview popup and records what is drawn, which
 * icons are asked for and which paths are stroked. The overridden draw methods pack their
 * arguments into a DrawCall and hand it to Add, which stamps the current translation on it and
 * appends it to one list in drawing order; Of filters that list by kind. IconRecorder replaces the
 * picture source from its construction to its destruction.
 */
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include <memory>

namespace tarvel::testing {

void PressKeyOnPopup(KestoPreviewPopup& popup, int16_t keyCode)
{
    popup.UI_DoKeyboardEvent(&popup, nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kPress, 0, keyCode, false));
}

void TypeIntoPopup(KestoPreviewPopup& popup, const std::u16string& text, bool commit)
{
    using nubraui::ui::KeyboardEvent;
    popup.SetValueSelection(0, -1);
    for (char16_t c : text) {
        if (c == u' ')
            popup.UI_DoKeyboardEvent(&popup, KeyboardEvent(KeyboardEvent::kPress, u' ', nubraui::ui::kKeySpace, true));
        else
            popup.UI_DoKeyboardEvent(&popup, KeyboardEvent(KeyboardEvent::kChar, c, 0, true));
    }
    if (commit)
        PressKeyOnPopup(popup, nubraui::ui::kKeyReturn);
}

void RecordingDrawbot::Add(DrawCall call)
{
    // The rectangle stays as the caller gave it; the translation is kept beside it, so a test adds
    // tx and ty itself to get the place on the surface.
    call.tx = m_tx;
    call.ty = m_ty;
    calls.push_back(std::move(call));
}

void RecordingDrawbot::RestoreState()
{
    // A restore without a matching save leaves the translation as it is, since back() on an empty
    // vector is undefined.
    if (m_stack.empty())
        return;
    m_tx = m_stack.back().first;
    m_ty = m_stack.back().second;
    m_stack.pop_back();
}

void RecordingDrawbot::DrawPixels(const uint8_t*, int32_t, int32_t, int32_t, const nubraui::drawbot::PixelRect& s,
                                  int32_t x, int32_t y)
{
    // The rectangle is the destination: the source's width and height laid off from (x, y),
    // without the scale factor.
    Add({DrawCall::kPixels,
         {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + s.width), static_cast<float>(y + s.height)},
         {}});
}

void RecordingDrawbot::FillRect(const nubraui::drawbot::RectT<float>& r, const nubraui::drawbot::ColorRGBA& c)
{
    Add({DrawCall::kFill, r, c});
}

void RecordingDrawbot::StrokeLine(float x1, float y1, float x2, float y2, const nubraui::drawbot::ColorRGBA& c,
                                  float w)
{
    Add({DrawCall::kLine, {x1, y1, x2, y2}, c, w});
}

void RecordingDrawbot::StrokeRect(const nubraui::drawbot::RectT<float>& r, const nubraui::drawbot::ColorRGBA& c,
                                  float w)
{
    Add({DrawCall::kRect, r, c, w});
}

void RecordingDrawbot::DrawText(const char16_t* text, float x, float y, float, const nubraui::drawbot::ColorRGBA& c)
{
    // Text is not measured, so its rectangle is the bare origin with no width or height.
    Add({DrawCall::kText, {x, y, x, y}, c, 0, text});
}

void RecordingDrawbot::DrawEncodedImage(const uint8_t*, size_t, double, const nubraui::drawbot::RectT<float>& r,
                                        float a)
{
    // The opacity is kept as the alpha of a white colour.
    Add({DrawCall::kImage, r, {1, 1, 1, a}});
}

std::vector<DrawCall> RecordingDrawbot::Of(DrawCall::Kind kind) const
{
    std::vector<DrawCall> out;
    for (const DrawCall& call : calls) {
        if (call.kind == kind)
            out.push_back(call);
    }
    return out;
}

IconRecorder::IconRecorder()
{
    // The lambda holds `this`, so the recorder must stay in place while installed. Nested
    // recorders must end in reverse order for the destructor to put back the right source.
    m_previous = SetIconSource([this](const std::string& name, const kestopro::IconOptions& options) {
        requests.push_back({name, options.GetSize(), options.GetState(), options.GetScaleFactor(),
                            options.GetFileType()});
        auto picture = std::make_shared<nubraui::controls::UI_Picture>();
        picture->name = name;
        picture->bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
        return UI_PictureP(picture);
    });
}

IconRecorder::~IconRecorder()
{
    SetIconSource(std::move(m_previous));
}

void RecordingDraw::DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL*)
{
    // A path with both a line and a fill counts as a stroke and leaves `fills` alone.
    if (!line) {
        ++fills;
        return;
    }
    Stroke stroke;
    stroke.line = *line;
    for (int i = 0; i < path->nPoints; ++i) {
        stroke.points.push_back(path->points[i].pt);
        stroke.controls.push_back(path->points[i].isControl);
    }
    strokes.push_back(std::move(stroke));
}

SHAPE_LINE MakeLine(uint8_t kind, int16_t thickness, int16_t p1, int16_t p2)
{
    SHAPE_LINE line{};
    ShapeEmptyLine(&line);
    line.style = kind;
    line.thickness = thickness;
    line.param1 = p1;
    line.param2 = p2;
    line.fill.color.rgb.alpha = 255;
    return line;
}

} // namespace tarvel::testing
