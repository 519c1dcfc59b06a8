// CCmdUI: the record through which a class-library command handler answers
// for a command's menu item (enabled, checked, text).
#pragma once

#include <cstdint>
#include <string>

class CCmdUI {
public:
    explicit CCmdUI(std::uint32_t id, std::u16string text = {}) : m_nID(id), m_text(std::move(text)) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool enabled = true) { m_enabled = enabled; }
    virtual void SetCheck(int check = 1) { m_checked = check != 0; }
    virtual void SetText(const std::u16string& text) { m_text = text; }

    bool IsEnabled() const { return m_enabled; }
    bool IsChecked() const { return m_checked; }
    const std::u16string& GetText() const { return m_text; }

    std::uint32_t m_nID;

private:
    bool m_enabled = false;
    bool m_checked = false;
    std::u16string m_text;
};
