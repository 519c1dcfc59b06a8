// Two panes with a divider between them: one above the other (direction 0)
// or side by side (1). The split percentage is the first pane's share of
// the splitter's length, divider included; the first two children fill the
// panes whenever the splitter's size changes.
//
// A press of the primary button on the divider drags it: the divider
// follows the mouse until the release. A split validator, once installed,
// sees every split proposed from then on (a drag's and SetSplitPercentage's
// while the splitter has a length) and answers the split to take.
#pragma once

#include <functional>

#include "nubraui/controls/Controls.h"

namespace nubraui::controls {

class UI_SplitterView : public UI_View {
public:
    UI_SplitterView(int direction = 0, float percentage = 0.5f, float dividerThickness = 6.0f);

    int GetSplitDirection() const { return m_direction; }
    float GetSplitPercentage() const { return m_percentage; }
    // Kept between 0 and 1, after the validator.
    void SetSplitPercentage(float percentage);
    using SplitValidator = std::function<float(const UI_SplitterView& splitter, float proposed)>;
    void SetSplitValidator(SplitValidator validator) { m_validator = std::move(validator); }
    bool HasSplitValidator() const { return static_cast<bool>(m_validator); }
    bool IsDraggingDivider() const { return m_dragging; }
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
    // The panes that are not on screen as widgets of their own.
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    // Presses on the divider drag it; every other event goes to the panes.
    bool UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event) override;

protected:
    // Puts the first two children into the panes.
    void LayoutPanes();

private:
    int m_direction;
    float m_percentage;
    float m_divider;
    SplitValidator m_validator;
    bool m_dragging = false;
    // Where in the divider the drag holds it.
    float m_grab = 0;
};

} // namespace nubraui::controls
