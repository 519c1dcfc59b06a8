/*
 * Adds check boxes, widest-label layout and its own click handling to the toolkit's list box. A
 * click of button 1 is matched to a row, passed to ItemRequestsSelectionChange, and then tested
 * against the row's check box. Drawing and hit testing both take the box from GetCheckboxRect, so
 * what is seen and what reacts stay together. The selection callback runs before the check box
 * callback when one click causes both.
 */
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

#include <algorithm>

namespace tarvel {

using ListBoxRect = nubraui::controls::RectF;

ListBoxRect UI_KestoListBoxItem::GetCheckboxRect() const
{
    if (!HasCheckbox())
        return {};
    const ListBoxRect rect = GetLocalRect();
    // Centred on the row's height: in a row 18 high the box starts at 18 / 2 - 6 = 3 and ends at
    // 15. The label starts at 24, six units after the box's right edge.
    return {6, rect.height / 2 - 6, 12, 12};
}

void UI_KestoListBoxItem::DrawItem(nubraui::drawbot::Drawbot& drawbot, int theme)
{
    if (!HasCheckbox()) {
        UI_ListBoxItem::DrawItem(drawbot, theme);
        return;
    }
    // The label moves right of the box: drawn by hand, as the toolkit does.
    const ListBoxRect rect = GetLocalRect();
    nubraui::drawbot::ColorRGBA back = nubraui::ui::GetColor(nubraui::ui::kListBackground);
    nubraui::drawbot::ColorRGBA ink = nubraui::ui::GetColor(nubraui::ui::kListText);
    if (IsHighlighted() || IsSelected()) {
        back = {0, 0, 0.8f, 1};
        ink = nubraui::ui::GetColor(nubraui::ui::kListHighlightText);
    }
    drawbot.FillRect({0, 0, rect.width, rect.height}, back);
    const ListBoxRect box = GetCheckboxRect();
    // The outline is drawn half a unit inside the box so that a line one unit wide stays within
    // it. For a box at 6, 3 the corners are 6.5, 3.5 and 17.5, 14.5.
    drawbot.StrokeRect({box.x + 0.5f, box.y + 0.5f, box.x + box.width - 0.5f, box.y + box.height - 0.5f}, ink, 1);
    if (m_checked) {
        drawbot.StrokeLine(box.x + 2, box.y + 6, box.x + 4.5f, box.y + 9, ink, 1.5f);
        drawbot.StrokeLine(box.x + 4.5f, box.y + 9, box.x + 10, box.y + 2.5f, ink, 1.5f);
    }
    const std::u16string text = GetLabelText();
    if (!text.empty())
        drawbot.DrawText(text.c_str(), GetLabelLeft(), rect.height / 2 + 12 * 0.35f,
                         nubraui::controls::TextPointsOfPixels(12), ink);
}

UI_KestoListBox::UI_KestoListBox(bool multipleSelection, bool useCheckboxes)
    : UI_ListBox(false, useCheckboxes), m_multiple(multipleSelection)
{
}

UI_KestoListBox::UI_KestoListBox(bool horizontal, bool useCheckboxes, bool wrapItems)
    : UI_ListBox(horizontal, useCheckboxes, false, wrapItems), m_multiple(false)
{
}

UI_KestoListBox::~UI_KestoListBox() = default;

UI_KestoListBoxItemP UI_KestoListBox::CreateKestoListBoxItem(const std::u16string& text, bool hasCheckbox,
                                                             bool toggleOnRowClick)
{
    auto item = std::make_shared<UI_KestoListBoxItem>(hasCheckbox, toggleOnRowClick);
    item->SetLocalRect({0, 0, GetFrame().width, m_rowHeight});
    item->InitLabel(text);
    return item;
}

float UI_KestoListBox::AutoLayoutItems()
{
    // The list's own width is the lower limit, so short labels still give rows that fill the list.
    float widest = GetFrame().width;
    for (size_t i = 0; i < GetItemCount(); ++i) {
        nubraui::controls::UI_ListBoxItem* item = GetItem(i);
        const auto* kesto = dynamic_cast<UI_KestoListBoxItem*>(item);
        const float left = kesto ? kesto->GetLabelLeft() : 6.0f;
        widest = std::max(widest, left + nubraui::controls::MeasureText(item->GetLabelText(), 12).width);
    }
    // A second pass is needed because the widest label is not known until the first has measured
    // them all.
    for (size_t i = 0; i < GetItemCount(); ++i) {
        nubraui::controls::UI_ListBoxItem* item = GetItem(i);
        ListBoxRect rect = item->GetLocalRect();
        rect.width = widest;
        item->SetLocalRect(rect);
    }
    Redraw();
    return widest;
}

void UI_KestoListBox::ItemRequestsSelectionChange(UI_KestoListBoxItem* item, unsigned flags, bool)
{
    for (size_t i = 0; i < GetItemCount(); ++i) {
        if (GetItem(i) != item)
            continue;
        if (m_multiple) {
            SelectItem(i, true, false);
        } else {
            SelectItem(i, true, true);
            ListBoxRect rect = GetItemRect(i);
            // A strip one unit wide stands for the row, so a long label does not pull the view
            // sideways towards its right end.
            rect.width = 1;
            ScrollRectIntoView(rect);
        }
        if (IsItemSelected(i))
            m_lastSelected = static_cast<long>(i);
        if (m_changed)
            m_changed(flags);
        return;
    }
}

bool UI_KestoListBox::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    const int action = mouse.GetAction();
    if (!IsEnabled() || mouse.GetButton() != 1 ||
        (action != nubraui::ui::MouseEvent::kPress && action != nubraui::ui::MouseEvent::kRelease))
        return UI_ListBox::UI_DoMouseEvent(node, mouse);
    const long index = ItemAt(mouse.GetPosition());
    auto* item = index < 0 ? nullptr : dynamic_cast<UI_KestoListBoxItem*>(GetItem(static_cast<size_t>(index)));
    if (!item)
        return UI_ListBox::UI_DoMouseEvent(node, mouse);
    // One of the two actions does the work. The other still returns true below, so the base class
    // does not handle half of the click.
    const bool selects = IsSelectableOnMouseUp() ? action == nubraui::ui::MouseEvent::kRelease
                                                 : action == nubraui::ui::MouseEvent::kPress;
    if (selects && item->IsSelectable())
        ItemRequestsSelectionChange(item, 0, false);
    // The box toggles with the selecting action: the press, or the release
    // when the list selects on it.
    if (selects && item->HasCheckbox()) {
        const ListBoxRect row = GetItemRect(static_cast<size_t>(index));
        // Turns the mouse's height into one inside the row. With the list scrolled by 20, a mouse
        // at 40 is at 60 in the content; in a row that starts at 54 that is 6, which lies within
        // the box's 3 to 15.
        const nubraui::ui::PointF at{mouse.GetPosition().x, mouse.GetPosition().y + GetScrollPosition() - row.y};
        const ListBoxRect box = item->GetCheckboxRect();
        const bool onBox = at.x >= box.x && at.x < box.x + box.width && at.y >= box.y && at.y < box.y + box.height;
        if (onBox || item->TogglesOnRowClick()) {
            item->ToggleCheckboxState();
            Redraw();
            if (m_checked)
                m_checked(static_cast<size_t>(index));
        }
    }
    return true;
}

} // namespace tarvel
