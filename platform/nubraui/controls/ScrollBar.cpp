/*
 * Holds a scroll range and turns line and page steps into values kept within it, which go out
 * through UI_UserChangedValue.
 */
#include "nubraui/controls/ScrollBar.h"

#include <algorithm>

namespace nubraui::controls {

void UI_ScrollBar::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
}

void UI_ScrollBar::SetScrollValues(double start, double end)
{
    SetValue(start);
    SetPageSize(end - start);
}

bool UI_ScrollBar::DoScroll(int part)
{
    if (!IsEnabled())
        return false;
    double step = 0;
    switch (part) {
    case kLineUp:
        step = -1;
        break;
    case kLineDown:
        step = 1;
        break;
    case kPageUp:
        step = -std::max(1.0, m_page);
        break;
    case kPageDown:
        step = std::max(1.0, m_page);
        break;
    default:
        return false;
    }
    // The start goes no further than the maximum less the page: with 0 to 100 and a page of 30, a
    // page down from 60 stops at 70, and the next returns false.
    const double top = std::max(m_minimum, m_maximum - m_page);
    const double value = std::clamp(GetValue() + step, m_minimum, top);
    if (value == GetValue())
        return false;
    UI_UserChangedValue(value, kChangeEditing);
    return true;
}

} // namespace nubraui::controls
