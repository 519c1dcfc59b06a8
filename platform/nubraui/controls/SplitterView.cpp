#include "nubraui/controls/SplitterView.h"

#include <algorithm>
#include <cmath>

namespace nubraui::controls {

UI_SplitterView::UI_SplitterView(int direction, float percentage, float dividerThickness)
    : m_direction(direction), m_percentage(std::clamp(percentage, 0.0f, 1.0f)),
      m_divider(std::max(0.0f, dividerThickness))
{
}

void UI_SplitterView::SetSplitPercentage(float percentage)
{
    m_percentage = std::clamp(percentage, 0.0f, 1.0f);
    LayoutPanes();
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
    return std::clamp(std::round(m_percentage * length - m_divider), 0.0f, most);
}

void UI_SplitterView::SetFirstPaneLength(float length)
{
    const float total = GetLength();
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
    for (size_t i = 0; i < children.size() && i < 2; ++i)
        children[i]->SetFrame(GetPaneRect(static_cast<int>(i)));
    Changed();
}

} // namespace nubraui::controls
