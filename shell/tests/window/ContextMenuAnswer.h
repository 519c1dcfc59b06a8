/*
 * Installs itself as the current context menu presenter on construction and puts the earlier one
 * back on destruction, so overlapping instances must end in reverse order.
 */
#pragma once
// Answers every context menu the window shows with one item, while it lives.

#include <cstdint>

#include "nubraui/ui/ContextMenuPresenter.h"

namespace kestotest {

class ContextMenuAnswer : public nubraui::ui::ContextMenuPresenter {
public:
    explicit ContextMenuAnswer(std::int32_t item) : m_item(item)
    {
        // Has to be read before the next call replaces it.
        m_previous = nubraui::ui::GetContextMenuPresenter();
        nubraui::ui::SetContextMenuPresenter(this);
    }
    ~ContextMenuAnswer() override { nubraui::ui::SetContextMenuPresenter(m_previous); }
    // A copy's destructor would restore the earlier presenter too soon.
    ContextMenuAnswer(const ContextMenuAnswer&) = delete;
    ContextMenuAnswer& operator=(const ContextMenuAnswer&) = delete;
    std::int32_t Present(const orrin::uisupport::Menu&, nubraui::ui::UI_Node*, nubraui::ui::PointF) override
    {
        return m_item;
    }

private:
    std::int32_t m_item;
    nubraui::ui::ContextMenuPresenter* m_previous = nullptr;
};

} // namespace kestotest
