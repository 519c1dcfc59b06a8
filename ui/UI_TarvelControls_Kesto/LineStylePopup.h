// Stroke styles shown as drawn samples: the popup of named styles (each
// entry its name followed by a sample stroke), its entries, and the
// preview of the stroke settings dialog (the stroke on a zig-zag with a
// curve, or at four times the size on a straight line). Samples are drawn
// by the program's own renderer into an off-screen bit buffer in twips, so
// dashes, dots and the artistic strokes look as on the stage.
#pragma once

#include <memory>
#include <vector>

#include "Geometry/ShapeStyle.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "CustomControls/PencilItem.h"

class CDraw;

namespace tarvel {

// The sample of an entry of (x, y, w, h) pixels, drawn into `draw` (whose
// matrix maps twips to pixels at `scale` pixels per point): the stroke in
// the text colour, from max(60, textWidth) to 10 pixels before the right
// edge, through the vertical middle. Nothing for a negative thickness.
void DrawLineStyleSample(CDraw& draw, const nubraui::controls::RectF& rect, float textWidth, const SHAPE_LINE& line,
                         const nubraui::drawbot::ColorRGBA& textColor, double scale = 1.0);
// The dialog preview of a (x, y, w, h) pixel area into `draw`: white
// background, then the stroke (zoomed: straight and four times as large).
void DrawLineStylePreview(CDraw& draw, const nubraui::controls::RectF& rect, const SHAPE_LINE& line, bool zoom,
                          double scale = 1.0);

class UI_LineStylePopup_Kesto;

class UI_LineStyleItem_Kesto : public nubraui::controls::UI_ListBoxItem {
public:
    UI_LineStyleItem_Kesto() : UI_ListBoxItem(false) { m_lineStyle = SHAPE_LINE{}; }
    void DrawItem(nubraui::drawbot::Drawbot& drawbot, int theme) override;

    SHAPE_LINE m_lineStyle;
    // The style item this entry shows.
    int m_styleIndex = -1;
};

class UI_LineStylePopup_Kesto : public UI_PopupListBox_Kesto {
public:
    UI_LineStylePopup_Kesto();
    // Adds a style item; with a key also its entry, named by the key's
    // localised text. Each entry stays tied to its style item.
    void AddItem(SHAPE_LINE* line, const char* key, bool flag);
    // The selected entry's stroke; `out` unchanged without one.
    void GetLineStyle(SHAPE_LINE* out) const;
    // Selects the entry of an equal stroke, else PushItem.
    void SetLineStyle(const SHAPE_LINE& line);
    // Kind 0: entry 0; else the first entry of the kind takes the stroke.
    void PushItem(SHAPE_LINE* line, int, bool);
    size_t GetStyleItemCount() const { return m_styleItems.size(); }
    UI_LineStyleItem_Kesto* GetEntry(size_t index) const;

    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    void PopupWindowClosing(bool byMouse) override;
    void FillCollapsedItemSpace(nubraui::drawbot::Drawbot& drawbot, const nubraui::controls::RectF& rect) override;

private:
    void SelectEntry(int entry);
    // The entry showing a style item, -1 for none.
    int EntryOfStyle(size_t style) const;

    std::vector<std::unique_ptr<CPencilItem>> m_styleItems;
};

class UI_LineStylePreview_Kesto : public nubraui::controls::UI_View {
public:
    UI_LineStylePreview_Kesto() { m_lineStyle = SHAPE_LINE{}; }
    void UpdatePreview(const SHAPE_LINE& line, bool zoom);
    const SHAPE_LINE& GetLineStyle() const { return m_lineStyle; }
    bool IsZoomed() const { return m_zoom; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;

private:
    bool m_zoom = false;
    SHAPE_LINE m_lineStyle;
};

} // namespace tarvel
