#include "ColorManagement/manager/KestoColorSwatchPopupGrid.h"

namespace tarvel {

KestoColorSwatchPopupGrid::KestoColorSwatchPopupGrid()
{
    SetColumnInPortion(7);
}

void KestoColorSwatchPopupGrid::ShowActive(int cell)
{
    // Off the cells the active swatch goes too (the popup shows its first
    // colour again).
    if (!SetActiveSwatch(cell, false)) {
        m_activeSwatch = cell;
        Redraw();
    }
}

void KestoColorSwatchPopupGrid::OnLButtonDown(int cell, nubraui::controls::PointF)
{
    ShowActive(cell);
    FinishInteractiveChange();
}

void KestoColorSwatchPopupGrid::OnLButtonMove(int cell, nubraui::controls::PointF)
{
    if (!IsEnabled() || cell == m_activeSwatch)
        return;
    ShowActive(cell);
    ContinueInteractiveChange(0);
}

}  // namespace tarvel
