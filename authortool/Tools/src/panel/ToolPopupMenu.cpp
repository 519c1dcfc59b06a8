#include "Tools/src/panel/ToolPopupMenu.h"

#include <utility>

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
    if (ThePresenter())
        ThePresenter()(*this, globalAt);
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
