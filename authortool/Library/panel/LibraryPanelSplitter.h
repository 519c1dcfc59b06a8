// The splitter between a Library panel's preview pane and its tree: the
// preview keeps its height in pixels when the panel grows or shrinks, the
// tree takes up the change.
#pragma once

#include "nubraui/controls/SplitterView.h"

namespace tarvel {

class UI_SplitterView_Kesto : public nubraui::controls::UI_SplitterView {
public:
    static constexpr float kDividerThickness = 6.0f;
    UI_SplitterView_Kesto() : UI_SplitterView(0, 0.5f, kDividerThickness) {}
    void UI_SizeChanged() override;

private:
    float m_dividerThickness = kDividerThickness;
    float m_lastLength = 0;
};

} // namespace tarvel
