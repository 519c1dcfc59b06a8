// A pop-up menu presenter for tests: it notes the items of the menu shown
// and the checked one, and answers the item of a given text (nothing when
// the menu has none); installed for its lifetime.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Menus.h"

namespace comppitest {

struct RecordingMenu : nubraui::ui::ContextMenuPresenter {
    explicit RecordingMenu(std::u16string chosen)
        : choose(std::move(chosen)), m_previous(nubraui::ui::GetContextMenuPresenter())
    {
        nubraui::ui::SetContextMenuPresenter(this);
    }
    ~RecordingMenu() override { nubraui::ui::SetContextMenuPresenter(m_previous); }
    RecordingMenu(const RecordingMenu&) = delete;
    RecordingMenu& operator=(const RecordingMenu&) = delete;

    std::int32_t Present(const orrin::uisupport::Menu& menu, nubraui::ui::UI_Node*, nubraui::ui::PointF) override
    {
        std::int32_t chosen = 0;
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            items.push_back(menu.GetItemText(i));
            if (menu.GetItem(i).checked)
                checked = menu.GetItemText(i);
            if (menu.GetItemText(i) == choose)
                chosen = menu.GetItemCommand(i);
        }
        return chosen;
    }
    bool Offered(const std::u16string& text) const
    {
        for (const std::u16string& item : items)
            if (item == text)
                return true;
        return false;
    }

    std::u16string choose;
    std::vector<std::u16string> items;
    std::u16string checked;

private:
    nubraui::ui::ContextMenuPresenter* m_previous;
};

} // namespace comppitest
