// Test helpers: a drawing surface that records what is drawn, a picture
// source that records the icons asked for, and a renderer context that
// records the paths it is given.
#pragma once

#include <string>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "Renderer/Draw.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "nubraui/drawbot/Drawbot.h"

namespace tarvel::testing {

struct DrawCall {
    enum Kind { kFill, kLine, kRect, kText, kImage, kPixels } kind;
    nubraui::drawbot::RectT<float> rect;   // lines: x1, y1, x2, y2
    nubraui::drawbot::ColorRGBA color;
    float width = 0;
    std::u16string text;
    float tx = 0;   // translation when drawn
    float ty = 0;
};

class RecordingDrawbot : public nubraui::drawbot::Drawbot {
public:
    explicit RecordingDrawbot(double scale = 1.0) : m_scale(scale) {}
    void DrawPixels(const uint8_t*, int32_t, int32_t, int32_t, const nubraui::drawbot::PixelRect& source, int32_t x,
                    int32_t y) override;
    void DrawImage(const nubraui::drawbot::BufferImage&, int32_t, int32_t) override {}
    void FillRect(const nubraui::drawbot::RectT<float>& r, const nubraui::drawbot::ColorRGBA& c) override;
    void StrokeLine(float x1, float y1, float x2, float y2, const nubraui::drawbot::ColorRGBA& c, float w) override;
    void StrokeRect(const nubraui::drawbot::RectT<float>& r, const nubraui::drawbot::ColorRGBA& c, float w) override;
    void DrawText(const char16_t* text, float x, float y, float size, const nubraui::drawbot::ColorRGBA& c) override;
    void DrawEncodedImage(const uint8_t*, size_t, double, const nubraui::drawbot::RectT<float>& r, float a) override;
    void SaveState() override { m_stack.push_back({m_tx, m_ty}); }
    void RestoreState() override;
    void Translate(float dx, float dy) override { m_tx += dx; m_ty += dy; }
    double GetScaleFactor() const override { return m_scale; }
    void SetAntialias(bool on) override { antialiasCalls.push_back(on); }
    void ClipToRect(const nubraui::drawbot::RectT<float>& r) override { clips.push_back(r); }

    std::vector<DrawCall> calls;
    std::vector<bool> antialiasCalls;
    // Every clip rectangle asked for, untranslated.
    std::vector<nubraui::drawbot::RectT<float>> clips;
    std::vector<DrawCall> Of(DrawCall::Kind kind) const;

private:
    void Add(DrawCall call);
    double m_scale;
    float m_tx = 0;
    float m_ty = 0;
    std::vector<std::pair<float, float>> m_stack;
};

struct IconRequest {
    std::string name;
    kestopro::IconSize size;
    kestopro::IconState state;
    unsigned scale;
    int fileType;
};

// Installs itself as the picture source while it lives; every request
// answers a picture of the request's name.
class IconRecorder {
public:
    IconRecorder();
    ~IconRecorder();
    std::vector<IconRequest> requests;
    const IconRequest& Last() const { return requests.back(); }

private:
    IconSource m_previous;
};

// A renderer context without a renderer that keeps every stroked path.
class RecordingDraw : public CDraw {
public:
    struct Stroke {
        std::vector<SPOINT> points;
        std::vector<int> controls;
        SHAPE_LINE line;
    };
    void DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill) override;
    std::vector<Stroke> strokes;
    int fills = 0;
};

// A stroke record of a kind and thickness, opaque black.
SHAPE_LINE MakeLine(uint8_t kind, int16_t thickness, int16_t p1 = 0, int16_t p2 = 0);

// Types into a popup's text field as the keyboard does: the field's text
// is selected first, a space comes as its key press; then Return when
// `commit` is set.
void TypeIntoPopup(KestoPreviewPopup& popup, const std::u16string& text, bool commit);
// A key press with no modifier on the popup (Return, Escape, the arrows).
void PressKeyOnPopup(KestoPreviewPopup& popup, int16_t keyCode);

// Fills a font popup as the font manager does: the font list, the row
// size, the entries ("---" separators with id 0, the others from
// `firstId` up), the size.
template <class Popup>
void FillFontPopup(Popup& popup, const std::vector<std::u16string>& names, uint32_t firstId = 100)
{
    popup.ClearFontInfo();
    uint32_t id = firstId;
    for (const std::u16string& name : names) {
        const bool separator = name == u"---";
        popup.AddFontInfo(CFontInfo::GetFontInfoInstance(separator ? 0 : id++, separator ? CString() : CString(name),
                                                         popup.IsStylePopup()));
    }
    popup.UpdateItemHeight();
    id = firstId;
    for (const std::u16string& name : names)
        popup.AddString(CString(name), name == u"---" ? 0 : id++);
    popup.AddItemsDone();
    popup.SetupState();
}

} // namespace tarvel::testing
