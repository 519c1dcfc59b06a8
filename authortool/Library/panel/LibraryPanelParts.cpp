#include "Library/panel/LibraryPanelParts.h"

#include <algorithm>
#include <cmath>

namespace tarvel {

void UI_SplitterView_Kesto::UI_SizeChanged()
{
    // The first pane's height before the change, at the old length.
    const float before = m_lastLength > 0 ? std::clamp(std::round(GetSplitPercentage() * m_lastLength - m_dividerThickness),
                                                       0.0f, std::max(0.0f, m_lastLength - m_dividerThickness))
                                          : 0.0f;
    m_lastLength = GetLength();
    if (before > 0)
        SetFirstPaneLength(before);
    else
        UI_SplitterView::UI_SizeChanged();
}

} // namespace tarvel
