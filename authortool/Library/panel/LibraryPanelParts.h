// Parts of a Library panel: the splitter between the preview pane and the
// tree (the preview keeps its height in pixels when the panel grows or
// shrinks, the tree takes up the change). The buttons under the tree sit on
// a tarvel::ButtonPlacard.
#pragma once

#include <functional>
#include <utility>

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


// The preview pane of the layout ("LibraryItemPreview"): the panel's item
// preview draws into it and takes its presses (in the pane's coordinates).
class LibraryPreviewView : public nubraui::controls::UI_View {
public:
    using DrawHandler = std::function<void(nubraui::drawbot::Drawbot& drawbot)>;
    using MouseHandler = std::function<bool(const nubraui::ui::MouseEvent& event)>;
    void SetHandlers(DrawHandler draw, MouseHandler mouse)
    {
        m_draw = std::move(draw);
        m_mouse = std::move(mouse);
    }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override
    {
        if (m_draw)
            m_draw(drawbot);
    }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event) override
    {
        return m_mouse && m_mouse(event);
    }

private:
    DrawHandler m_draw;
    MouseHandler m_mouse;
};

} // namespace tarvel
