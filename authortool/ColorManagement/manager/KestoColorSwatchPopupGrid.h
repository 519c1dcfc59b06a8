// The colour swatch popup's grid: the grid of the document's swatches,
// columns in portions of 7 (it keeps its 21 columns when a scroll bar
// widens it for 14 rows or more). A press or a drag over a cell makes it
// the active swatch without touching the application's colour: the popup
// hears of it (a drag as a live change, a press as the final one) and
// decides.
#pragma once

#include "ColorManagement/manager/SwatchGridControl.h"

namespace tarvel {

class KestoColorSwatchPopupGrid : public SwatchGridControl {
public:
    KestoColorSwatchPopupGrid();
    void OnLButtonDown(int cell, nubraui::controls::PointF point) override;
    void OnLButtonMove(int cell, nubraui::controls::PointF point) override;

private:
    // The cell is the active swatch now (0: none).
    void ShowActive(int cell);
};

}  // namespace tarvel
