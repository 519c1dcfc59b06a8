/*
 * Draws and hit-tests a small point picker whose grid counts its cells from 1, with 0 for no cell,
 * while the control's value counts from 0, with -1 for none. SetValue and GetValue convert between
 * the two, and the mouse handler stores cell numbers directly. The selected and the hovered cell
 * live in the grid, which reads them back in DrawCell, so a change to either is followed by a
 * redraw of the grid.
 */
#include "ui/UI_TarvelControls_Kesto/RegistrationControl.h"

#include "nubraui/drawbot/Drawbot.h"

#include <algorithm>

namespace tarvel {

namespace {

float RegistrationAlpha(const nubraui::controls::UI_View& view)
{
    return (view.GetStateFlags() & nubraui::controls::kStateDisabled) != 0 ? 0.5f : 1.0f;
}

} // namespace

void RegistrationGridControl::DrawCell(nubraui::drawbot::Drawbot& drawbot, const nubraui::controls::RectF& rect,
                                       int cell)
{
    // A disabled grid is one whose control is disabled.
    const nubraui::controls::UI_View* owner = GetParentView() ? GetParentView() : this;
    // Either view being disabled dims the cell, since the lower alpha wins: 0.5 against 1 gives
    // 0.5.
    const float alpha = std::min(RegistrationAlpha(*this), RegistrationAlpha(*owner));
    drawbot.SaveState();
    drawbot.SetAntialias(false);
    const float g = cell == m_hoverCell ? 0.5f : 0.0f;
    // The selected cell is filled black and the others white; hovering only turns the frame from
    // black to grey, so both states can show on one cell.
    const float b = cell == m_selectedCell ? 0.0f : 1.0f;
    // Two units are left free on each side, so a cell of 8 by 8 at 0, 0 gets a square from 2, 2 to
    // 6, 6.
    const nubraui::drawbot::RectT<float> square{rect.x + 2, rect.y + 2, rect.x + 2 + (rect.width - 4),
                                                rect.y + 2 + (rect.height - 4)};
    drawbot.FillRect(square, {b, b, b, alpha});
    drawbot.StrokeRect(square, {g, g, g, alpha}, 1);
    drawbot.RestoreState();
}

UI_RegistrationControl_Kesto::UI_RegistrationControl_Kesto() : m_grid(std::make_shared<RegistrationGridControl>())
{
    AppendChild(m_grid);
    m_grid->SetVisible(true);
    m_grid->SetFrame({0, 0, 24, 24});
    for (int i = 0; i < 9; ++i)
        m_grid->AddItem(nullptr);
    SetFrame({0, 0, 24, 24});
}

void UI_RegistrationControl_Kesto::SetValue(int value)
{
    if (value < -1 || value > 8)
        return;
    // Point 4 becomes cell 5, the centre; -1 becomes cell 0, which matches no square, so none is
    // drawn as selected.
    m_grid->SetSelectedCell(value + 1);
    m_grid->Redraw();
}

int UI_RegistrationControl_Kesto::GetValue() const
{
    return m_grid->GetSelectedCell() - 1;
}

void UI_RegistrationControl_Kesto::UI_SizeChanged()
{
    UI_InteractiveControlView::UI_SizeChanged();
    if (m_grid)
        m_grid->SetFrame({0, 0, 24, 24});
}

void UI_RegistrationControl_Kesto::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    drawbot.SaveState();
    drawbot.SetAntialias(false);
    const float alpha = RegistrationAlpha(*this);
    // The outline runs through the centres of the outer cells, at 4 and 20 of 24, and is drawn
    // before the children so that the squares cover it. Its fixed coordinates rely on the grid
    // staying at 24 by 24.
    drawbot.StrokeRect({4, 4, 20, 20}, {0.5f, 0.5f, 0.5f, alpha}, 1);
    DrawChildren(drawbot);
    drawbot.RestoreState();
}

bool UI_RegistrationControl_Kesto::UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse)
{
    // The hover is cleared for whatever event arrives, so after a press or release no cell stays
    // highlighted until the next move.
    m_grid->SetHoverCell(-1);
    m_grid->Redraw();
    const nubraui::controls::RectF frame = m_grid->GetFrame();
    const nubraui::ui::PointF inGrid{mouse.GetPosition().x - frame.x, mouse.GetPosition().y - frame.y};
    const int cell = m_grid->GetCellIndexFromPoint(inGrid, false);
    if (mouse.GetAction() == nubraui::ui::MouseEvent::kMove) {
        if (cell == m_grid->GetHoverCell())
            return false;
        m_grid->SetHoverCell(cell);
        m_grid->Redraw();
        ContinueInteractiveChange(mouse.GetModifiers());
    } else if (mouse.GetAction() == nubraui::ui::MouseEvent::kPress ||
               mouse.GetAction() == nubraui::ui::MouseEvent::kRelease) {
        // A press outside every cell keeps the stored point (the grid's
        // "no cell" is no point to store).
        if (cell == 0)
            return false;
        m_grid->SetSelectedCell(cell);
        m_grid->Redraw();
        FinishInteractiveChange();
    }
    return false;
}

} // namespace tarvel
