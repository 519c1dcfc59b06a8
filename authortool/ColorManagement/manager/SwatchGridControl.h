// The active document's swatches as a grid of square cells: a click picks
// a swatch for the focus of the colour manager; in panel mode (the Swatches
// panel) a click beside the swatches adds the current colour and a click
// with the modifier (flag 4) deletes the swatch clicked. Each cell holds a
// colour definition of one of the document's swatch lists, so the grid is
// filled again after every change to them.
#pragma once

#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/SwatchGridView.h"

class CColorList;

class SwatchGridControl : public tarvel::SwatchGridView {
public:
    SwatchGridControl();
    ~SwatchGridControl() override;

    // The cell size from the view width: 21 columns, or 21 for every 231
    // pixels from 462 on.
    void RecalSwatchSize();
    // The active document's solid colours, gradients and (outside panel
    // mode) bitmap fills; no cells without one.
    void PopulateSwatches();
    void PopulateSwatches(CColorList* list, bool clearFirst) override;
    // Deletes the swatch of cell *index of the active document (never the
    // last one the grid shows); *index counts down through the lists shown.
    void DeleteSwatches(int* index);
    bool SetActiveSwatch(int index, bool setColor) override;
    int GetActiveSwatch() const override { return m_activeSwatch; }
    TarvelColorDef GetColorFromLocation(nubraui::controls::PointF point, bool* found) const;

    bool RecalcGridInfo() override;
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, const nubraui::controls::RectF& rect, int index) override;
    void OnLButtonDown(int index, nubraui::controls::PointF point) override;
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, uint8_t modifiers) override;

    static constexpr int kCursorPaintBucket = 1205;
    static constexpr int kCursorEyedropper = 14710;
    static constexpr int kCursorScissors = 15813;
    static constexpr uint8_t kDeleteModifier = 4;

    int m_activeSwatch = -1;
    bool m_panelMode = false;
};
