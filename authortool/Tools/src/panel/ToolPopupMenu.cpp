#include "Tools/src/panel/ToolPopupMenu.h"

#include <utility>

#include "Tools/src/panel/ToolButtons.h"
#include "nubraui/controls/PictureControls.h"

namespace kestoauth {

namespace {

ToolPopupMenu::Presenter& ThePresenter()
{
    static ToolPopupMenu::Presenter presenter;
    return presenter;
}

} // namespace

ToolPopupMenu::ToolPopupMenu(ChangeCallback callback) : m_callback(std::move(callback)) {}

void ToolPopupMenu::AddButtons(std::vector<ToolPopupMenuButton> rows)
{
    for (ToolPopupMenuButton& row : rows)
        m_rows.push_back(std::move(row));
}

void ToolPopupMenu::DoPopup(const nubraui::ui::RectF& globalAt)
{
    m_open = true;
    if (ThePresenter()) {
        ThePresenter()(*this, globalAt);
        return;
    }
    // The toolkit's menu of a picture popup, at the mouse.
    nubraui::controls::UI_PicturePopup popup;
    int chosen = -1;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        popup.AddItem(m_rows[i].tool ? m_rows[i].tool->GetToolTipString() : std::u16string());
        if (m_rows[i].selected)
            popup.SetValue(static_cast<double>(i));
    }
    popup.NotifyWhenChanged([&chosen](nubraui::controls::UI_ControlChangedMessage* message) {
        chosen = static_cast<int>(message->value);
    });
    popup.DoPopupMenu(0);
    if (popup.IsPopupShowing() && chosen < 0)
        return;  // no presenter: the menu stays open until closed
    Close(chosen);
}

void ToolPopupMenu::Close(int toolIndex)
{
    m_open = false;
    if (m_reported)
        return;
    m_reported = true;
    if (toolIndex >= static_cast<int>(m_rows.size()))
        toolIndex = -1;
    if (m_callback)
        m_callback(ToolPopupMenuChangedMessage{toolIndex});
}

ToolPopupMenu::Presenter ToolPopupMenu::SetPresenter(Presenter presenter)
{
    return std::exchange(ThePresenter(), std::move(presenter));
}

} // namespace kestoauth
