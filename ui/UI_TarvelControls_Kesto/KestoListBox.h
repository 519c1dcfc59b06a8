// The application's list box: single selection that scrolls the chosen row
// into view vertically only, items whose row click toggles their check box,
// and a layout that widens every item to the widest label.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "nubraui/controls/ListControls.h"

namespace tarvel {

class UI_KestoListBoxItem : public nubraui::controls::UI_ListBoxItem {
public:
    UI_KestoListBoxItem(bool hasCheckbox, bool toggleOnRowClick)
        : UI_ListBoxItem(hasCheckbox), m_toggleOnRowClick(toggleOnRowClick)
    {
    }
    bool TogglesOnRowClick() const { return m_toggleOnRowClick; }
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool checked) { m_checked = checked; }
    void ToggleCheckboxState() { m_checked = !m_checked; }
    // Where the item's check box lies, in the item's coordinates (empty
    // without one).
    nubraui::controls::RectF GetCheckboxRect() const;
    // The left edge of the label: after the check box when there is one.
    float GetLabelLeft() const { return HasCheckbox() ? 24.0f : 6.0f; }
    void DrawItem(nubraui::drawbot::Drawbot& drawbot, int theme) override;

private:
    bool m_toggleOnRowClick;
    bool m_checked = false;
};
using UI_KestoListBoxItemP = std::shared_ptr<UI_KestoListBoxItem>;

class UI_KestoListBox : public nubraui::controls::UI_ListBox {
public:
    static constexpr float kDefaultRowHeight = 18;

    explicit UI_KestoListBox(bool multipleSelection = false, bool useCheckboxes = false);
    // The layouts' list box: single selection, its items down the list or
    // side by side, wrapped into rows where asked.
    UI_KestoListBox(bool horizontal, bool useCheckboxes, bool wrapItems);
    ~UI_KestoListBox() override;
    // Called once the list is in its dialog; the list scrolls itself, so
    // nothing is left to set up.
    void Init() {}

    // No child shows a tool tip of its own.
    bool UI_DisplaysToolTipForChild(const nubraui::controls::UI_View*) const { return false; }
    bool IsMultipleSelection() const { return m_multiple; }
    float GetRowHeight() const { return m_rowHeight; }
    void SetRowHeight(float height) { m_rowHeight = height; }

    // An item as wide as the list and one row high, not yet added.
    UI_KestoListBoxItemP CreateKestoListBoxItem(const std::u16string& text, bool hasCheckbox, bool toggleOnRowClick);
    // Lays the items out and widens every one to the widest label; answers
    // that width.
    float AutoLayoutItems();
    // An item asks to be selected. Single selection: it becomes the one
    // selected item, its row scrolls into view (its left edge only), the
    // last selected index is its index and the selection callback runs.
    // Multiple selection: it is added to the selection.
    void ItemRequestsSelectionChange(UI_KestoListBoxItem* item, unsigned flags, bool extend);
    long GetLastSelectedIndex() const { return m_lastSelected; }
    void SetSelectionChangedCallback(std::function<void(unsigned flags)> callback) { m_changed = std::move(callback); }
    // Runs after a click turned an item's check box, with the item's index
    // (the box already shows its new state).
    void SetCheckboxChangedCallback(std::function<void(size_t index)> callback) { m_checked = std::move(callback); }

    // A click of button 1 on a row selects it, and toggles the check box of
    // an item that toggles on row clicks; a click on the box itself always
    // toggles it. Both happen on the press, or on the release when the list
    // selects on mouse up.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;

private:
    bool m_multiple;
    float m_rowHeight = kDefaultRowHeight;
    long m_lastSelected = -1;
    std::function<void(unsigned)> m_changed;
    std::function<void(size_t)> m_checked;
};
using UI_KestoListBoxP = std::shared_ptr<UI_KestoListBox>;

} // namespace tarvel
