/*
 * The split is kept as one fraction, and the pane and divider rectangles are worked out from it on
 * request. A drag turns the mouse position into a first-pane length, SetFirstPaneLength turns that
 * into a fraction, and SetSplitPercentage runs the validator, clamps and lays out. Construction
 * lays nothing out, so children get their frames at the first size change or split set.
 */
#include "nubraui/controls/SplitterView.h"

#include <algorithm>
#include <cmath>

#include "nubraui/drawbot/Drawbot.h"

namespace nubraui::controls {

UI_SplitterView::UI_SplitterView(int direction, float percentage, float dividerThickness)
    : m_direction(direction), m_percentage(std::clamp(percentage, 0.0f, 1.0f)),
      m_divider(std::max(0.0f, dividerThickness))
{
}

void UI_SplitterView::SetSplitPercentage(float percentage)
{
    if (m_validator && GetLength() > 0)
        percentage = m_validator(*this, percentage);
    // NaN compares false with both bounds and would slip through the clamp, so a NaN proposal or
    // validator answer keeps the current split.
    if (std::isnan(percentage))
        percentage = m_percentage;
    m_percentage = std::clamp(percentage, 0.0f, 1.0f);
    LayoutPanes();
}

void UI_SplitterView::UI_Draw(drawbot::Drawbot& drawbot)
{
    for (const UI_ViewP& child : GetChildren()) {
        if (!child->IsVisible() || child->GetViewPeer())
            continue;
        const ui::RectF frame = child->GetFrame();
        // Saving and restoring around each child keeps one child's translation from adding to the
        // next one's.
        drawbot.SaveState();
        drawbot.Translate(frame.x, frame.y);
        child->UI_Draw(drawbot);
        drawbot.RestoreState();
    }
}

bool UI_SplitterView::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event)
{
    const ui::PointF p = event.GetPosition();
    const float along = m_direction == 0 ? p.y : p.x;
    if (m_dragging) {
        if (event.GetAction() == ui::MouseEvent::kMove || event.GetAction() == ui::MouseEvent::kRelease)
            SetFirstPaneLength(along - m_grab);
        // The release position has already been applied above, so the drag ends where the button
        // came up.
        if (event.GetAction() == ui::MouseEvent::kRelease)
            m_dragging = false;
        return true;
    }
    if (event.GetAction() == ui::MouseEvent::kPress && event.IsButton(1) && !event.IsContextMenuClick()) {
        const ui::RectF divider = GetPaneRect(2);
        const float from = m_direction == 0 ? divider.y : divider.x;
        const float length = m_direction == 0 ? divider.height : divider.width;
        if (length > 0 && along >= from && along < from + length) {
            m_dragging = true;
            // With the divider at 94, a press at 96 holds it at 2; a move to 120 then asks for a
            // first pane of 118, so the divider does not jump.
            m_grab = along - from;
            return true;
        }
    }
    return DispatchMouseToChild(event);
}

float UI_SplitterView::GetLength() const
{
    const ui::RectF local = UI_GetLocalRectF();
    return m_direction == 0 ? local.height : local.width;
}

float UI_SplitterView::GetFirstPaneLength() const
{
    const float length = GetLength();
    const float most = std::max(0.0f, length - m_divider);
    // For length 200, divider 6 and split 0.5 this gives 94: the divider covers 94 to 100 and the
    // second pane 100 to 200.
    return std::clamp(std::round(m_percentage * length - m_divider), 0.0f, most);
}

void UI_SplitterView::SetFirstPaneLength(float length)
{
    const float total = GetLength();
    // Adding the divider back inverts GetFirstPaneLength: (94 + 6) / 200 is 0.5 again.
    if (total > 0)
        SetSplitPercentage((std::max(0.0f, length) + m_divider) / total);
}

ui::RectF UI_SplitterView::GetPaneRect(int pane) const
{
    const ui::RectF local = UI_GetLocalRectF();
    const float first = GetFirstPaneLength();
    const float length = GetLength();
    const float from = pane == 0 ? 0 : pane == 2 ? first : std::min(length, first + m_divider);
    const float to = pane == 0 ? first : pane == 2 ? std::min(length, first + m_divider) : length;
    return m_direction == 0 ? ui::RectF{0, from, local.width, to - from} : ui::RectF{from, 0, to - from, local.height};
}

void UI_SplitterView::UI_SizeChanged()
{
    LayoutPanes();
}

void UI_SplitterView::LayoutPanes()
{
    const auto& children = GetChildren();
    // Children after the second keep the frames they have.
    for (size_t i = 0; i < children.size() && i < 2; ++i)
        children[i]->SetFrame(GetPaneRect(static_cast<int>(i)));
    Changed();
}

} // namespace nubraui::controls
