// The pop-up menu of a tool group: a window of its own with one row per
// tool of the group (the selected one marked, its icon, name and
// shortcut), placed next to the group button so that it stays on one
// monitor. A choice, or a close without one (tool index -1), is reported
// once: a press or release on a row chooses it; a press or wheel turn
// elsewhere, any key, or the screen closing the window leaves it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "nubraui/controls/ColorSwatch.h"

namespace kestoauth {

class Tool;

struct ToolPopupMenuChangedMessage {
    int toolIndex = -1;
    int GetToolIndex() const { return toolIndex; }
};

struct ToolPopupMenuButton {
    std::shared_ptr<Tool> tool;
    bool selected = false;
};

class ToolPopupMenu : public nubraui::controls::OS_PopupWindow {
public:
    static constexpr float kRowHeight = 22;

    using ChangeCallback = std::function<void(const ToolPopupMenuChangedMessage&)>;
    explicit ToolPopupMenu(ChangeCallback callback);
    ~ToolPopupMenu() override;
    ToolPopupMenu(const ToolPopupMenu&) = delete;
    ToolPopupMenu& operator=(const ToolPopupMenu&) = delete;

    // Adds the rows in order and sizes the window: as wide as the widest
    // name and shortcut plus 70, one row height per row.
    void AddButtons(std::vector<ToolPopupMenuButton> rows);
    const std::vector<ToolPopupMenuButton>& GetRows() const { return m_rows; }
    float GetHeight() const { return kRowHeight * static_cast<float>(m_rows.size()); }

    // Places the window beside a rectangle in global coordinates (the
    // first of twelve placements that fits one monitor; the last when none
    // does) and shows it.
    void DoPopup(const nubraui::ui::RectF& globalAt);
    // The window's global rectangle for an anchor and a window size.
    static nubraui::ui::RectF PlaceBeside(const nubraui::ui::RectF& anchor, float width, float height);
    bool IsOpen() const { return IsShown(); }
    // The row chosen (-1: none); hides the window and reports once.
    void Close(int toolIndex);
    int GetHoveredRow() const { return m_hovered; }

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoPreMouseEvent(nubraui::ui::UI_Node* target, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;
    bool UI_WantsKeyboardFocus() override { return true; }
    // A press on the owning button closes the menu and still reaches it.
    bool PassesClosingPressOn() const override { return true; }
    void ClosedByScreen() override;

private:
    int RowAt(nubraui::ui::PointF local) const;
    void DrawRow(nubraui::drawbot::Drawbot& drawbot, int index);

    ChangeCallback m_callback;
    std::vector<ToolPopupMenuButton> m_rows;
    bool m_closed = false;
    int m_hovered = -1;
};

} // namespace kestoauth
