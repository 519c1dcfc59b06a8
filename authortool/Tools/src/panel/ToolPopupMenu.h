// The pop-up menu of a tool group: one row per tool of the group (its icon
// and name, the selected one marked), opened at the group button. A choice,
// or a close without one (tool index -1), is reported once.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "nubraui/ui/SubView.h"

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

class ToolPopupMenu {
public:
    static constexpr float kRowHeight = 22;

    using ChangeCallback = std::function<void(const ToolPopupMenuChangedMessage&)>;
    explicit ToolPopupMenu(ChangeCallback callback);

    void AddButtons(std::vector<ToolPopupMenuButton> rows);
    const std::vector<ToolPopupMenuButton>& GetRows() const { return m_rows; }
    float GetHeight() const { return kRowHeight * static_cast<float>(m_rows.size()); }

    // Opens the menu at a rectangle in global coordinates through the
    // installed presenter (none: the menu stays open until closed).
    void DoPopup(const nubraui::ui::RectF& globalAt);
    bool IsOpen() const { return m_open; }
    // The row chosen (-1: none); reports once and closes.
    void Close(int toolIndex);

    // Shows a menu on screen; it calls Close when the user chose or left.
    using Presenter = std::function<void(ToolPopupMenu& menu, const nubraui::ui::RectF& globalAt)>;
    static Presenter SetPresenter(Presenter presenter);

private:
    ChangeCallback m_callback;
    std::vector<ToolPopupMenuButton> m_rows;
    bool m_open = false;
    bool m_reported = false;
};

} // namespace kestoauth
