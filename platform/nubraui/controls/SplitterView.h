// Two panes with a divider between them: one above the other (direction 0)
// or side by side (1). The split percentage is the first pane's share of
// the splitter's length, divider included; the first two children fill the
// panes whenever the splitter's size changes.
#pragma once

#include "nubraui/controls/Controls.h"

namespace nubraui::controls {

class UI_SplitterView : public UI_View {
public:
    UI_SplitterView(int direction = 0, float percentage = 0.5f, float dividerThickness = 6.0f);

    int GetSplitDirection() const { return m_direction; }
    float GetSplitPercentage() const { return m_percentage; }
    // Kept between 0 and 1.
    void SetSplitPercentage(float percentage);
    float GetDividerThickness() const { return m_divider; }
    // The splitter's length along its direction.
    float GetLength() const;
    // The first pane's length: percentage × length − divider, rounded to a
    // whole pixel, never below 0 nor beyond what the divider leaves.
    float GetFirstPaneLength() const;
    // Sets the percentage that gives the first pane this length.
    void SetFirstPaneLength(float length);
    // The panes (0, 1) and the divider (2) in the splitter's own
    // coordinates.
    ui::RectF GetPaneRect(int pane) const;

    void UI_SizeChanged() override;
    void UI_Draw(drawbot::Drawbot& drawbot) override { DrawChildren(drawbot); }
    bool UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event) override { return DispatchMouseToChild(event); }

protected:
    // Puts the first two children into the panes.
    void LayoutPanes();

private:
    int m_direction;
    float m_percentage;
    float m_divider;
};

} // namespace nubraui::controls
