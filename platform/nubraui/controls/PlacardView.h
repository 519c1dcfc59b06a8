// Placard views and content scroll views, free of Qt: a row that places
// its children side by side (each at the width it is added with), and a
// view that shows part of one content view, scrolled within the content
// rectangle (a scroll is a continue step of the view's interactive change;
// the wheel scrolls it).
#pragma once

#include <utility>

#include "nubraui/controls/Controls.h"

namespace nubraui::controls {

class UI_PlacardView : public UI_View {
public:
    UI_PlacardView(int orientation, float, int backgroundColor, float height);
    // Places a child after the others (at its own y) with a width.
    void AddChildWithWidth(UI_ViewP child, float width);
    void AddGap(float width);
    void DeleteChildren();
    float GetRowWidth() const { return m_rowWidth; }
    void SetRowWidth(float width);
    int GetBackgroundColor() const { return m_background; }
    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse) override
    {
        return DispatchMouseToChild(mouse);
    }

private:
    float m_rowWidth = 0;
    int m_background;
};

class UI_ContentScrollView : public UI_InteractiveControlView {
public:
    void SetContent(UI_ViewP content);
    const UI_ViewP& GetContent() const { return m_content; }
    // The content rectangle (its size is what scrolls).
    void SetContentRect(const RectF& rect) { m_contentRect = rect; ScrollTo(m_position); }
    RectF GetContentRect() const { return m_contentRect; }
    PointF GetScrollPosition() const { return m_position; }
    // Scrolls, kept within the content; a change is a continue step of
    // the view's interactive change.
    void ScrollTo(PointF position);
    void ScrollRectIntoView(const RectF& rect);
    // The visible span (start, end) of the content along x.
    std::pair<float, float> GetHorizontalValue() const;
    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;

private:
    UI_ViewP m_content;
    RectF m_contentRect;
    PointF m_position;
};

} // namespace nubraui::controls
