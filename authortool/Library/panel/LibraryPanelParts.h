// Parts of a Library panel: the splitter between the preview pane and the
// tree (the preview keeps its height in pixels when the panel grows or
// shrinks, the tree takes up the change), and the placard that holds the
// buttons under the tree.
#pragma once

#include "nubraui/controls/PlacardView.h"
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

class LibraryPanelPlacard : public nubraui::controls::UI_PlacardView {
public:
    // A row as high as the button strip, in the theme's colour 126.
    explicit LibraryPanelPlacard(float height) : UI_PlacardView(0, 0.0f, 126, height) {}
    // Moves a control from its container to the end of the row, in a slot
    // as wide as the control is.
    void RelocateToPlacard(const std::shared_ptr<nubraui::controls::UI_View>& node);
    // As wide as its buttons (inline with a scroll bar it takes no more).
    nubraui::controls::SizeF GetPreferredSize() const override { return {GetRowWidth(), GetFrame().height}; }
};

} // namespace tarvel
