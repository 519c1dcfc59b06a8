// The registration point control: nine squares on a 3 by 3 grid of 8 by 8
// cells joined by a square outline. The value is the point: 0 top left to
// 8 bottom right in reading order, -1 none. Moving the mouse reports
// continues, a press or release on a cell selects it and reports the
// finish (change kinds 1 and 2).
#pragma once

#include <memory>

#include "nubraui/controls/GridControl.h"
#include "nubraui/controls/PictureControls.h"

namespace tarvel {

class RegistrationGridControl : public nubraui::controls::UI_GridControl {
public:
    RegistrationGridControl() : UI_GridControl(8, 8, false) {}
    int GetHoverCell() const { return m_hoverCell; }
    void SetHoverCell(int cell) { m_hoverCell = cell; }
    int GetSelectedCell() const { return m_selectedCell; }
    void SetSelectedCell(int cell) { m_selectedCell = cell; }
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, const nubraui::controls::RectF& rect, int cell) override;

private:
    int m_hoverCell = -1;
    int m_selectedCell = 0;
};

class UI_RegistrationControl_Kesto : public nubraui::controls::UI_InteractiveControlView {
public:
    UI_RegistrationControl_Kesto();
    // -1 to 8; other values change nothing. Sends nothing.
    void SetValue(int value);
    int GetValue() const;
    const std::shared_ptr<RegistrationGridControl>& GetGrid() const { return m_grid; }
    void UI_SizeChanged() override;

    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;

private:
    std::shared_ptr<RegistrationGridControl> m_grid;
};

} // namespace tarvel
