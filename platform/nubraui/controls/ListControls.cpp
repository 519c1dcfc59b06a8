/*
 * Lays out, draws and drives list boxes, a popup that opens such a list, and the number and search
 * fields. A list box keeps the top of each item in content coordinates; Relayout fills these, and
 * drawing and hit testing search them after adding the scroll position. Mouse input goes through
 * ItemAt to UserSelect, which changes the selection and then runs the callback, while selection by
 * code runs none. The popup reads its value from the first selected item and hands showing and
 * hiding to one presenter shared by all popups. Changes to items must be followed by Relayout, or
 * the stored tops no longer match the items.
 */
#include "nubraui/controls/ListControls.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace nubraui::controls {

namespace {

// Turns position and size into the four edges that drawbot takes: {10, 20, 30, 40} becomes {10,
// 20, 40, 60}.
drawbot::RectT<float> ListEdges(const RectF& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

PopupListPresenter& ListPresenter()
{
    // Built on first use and shared by every popup list box; it is empty until SetPresenter runs,
    // so callers test it before the call.
    static PopupListPresenter presenter;
    return presenter;
}

// In pixels; TextPointsOfPixels turns it into the size for DrawText, while baselines are worked
// out from the pixel value.
constexpr float kListTextSize = 12;

} // namespace

// ----- UI_ListBoxItem

UI_ListBoxItem::UI_ListBoxItem(bool withCheckbox)
    : m_label(std::make_shared<UI_StaticText>()), m_checkbox(withCheckbox)
{
}

void UI_ListBoxItem::InitLabel(std::u16string text)
{
    m_label->SetText(std::move(text));
}

// Draws at the origin, since the list has already translated to the item's place; of m_rect just
// the width and height count here. The background fills the whole item before the label goes on
// top.
void UI_ListBoxItem::DrawItem(drawbot::Drawbot& drawbot, int)
{
    const RectF rect{0, 0, m_rect.width, m_rect.height};
    drawbot::ColorRGBA back = ui::GetColor(m_background ? *m_background : ui::kListBackground);
    drawbot::ColorRGBA ink = m_labelColor ? *m_labelColor : ui::GetColor(ui::kListText);
    // An explicit label colour switches the highlight off altogether, background included, so such
    // an item looks the same highlighted or not.
    if (m_highlighted && !m_labelColor) {
        back = {0, 0, 0.8f, 1};
        ink = ui::GetColor(ui::kListHighlightText);
    }
    drawbot.FillRect(ListEdges(rect), back);
    // DrawText is given a baseline, so 0.35 of the text size is added to the middle to centre the
    // text by eye: a height of 20 gives 10 + 4.2 = 14.2.
    if (m_label->IsVisible() && !m_label->GetText().empty())
        drawbot.DrawText(m_label->GetText().c_str(), 6, rect.height / 2 + kListTextSize * 0.35f,
                         TextPointsOfPixels(kListTextSize), ink);
}

// ----- UI_ListBox

UI_ListBox::UI_ListBox(bool horizontal, bool useCheckboxes, bool, bool wrapItems)
    : m_horizontal(horizontal), m_wrap(horizontal && wrapItems), m_useCheckboxes(useCheckboxes)
{
    m_wantsFocus = true;
}

void UI_ListBox::AppendItem(UI_ListBoxItemP item)
{
    AppendItemSet({std::move(item)});
}

// Null entries are skipped. The list shares ownership of the items, and each item gets a plain
// pointer back to the list, which the remove methods clear again.
void UI_ListBox::AppendItemSet(const std::vector<UI_ListBoxItemP>& items)
{
    // Taken before the items go in: the tops below this index stay valid, so Relayout starts at
    // the first new item.
    const size_t from = m_items.size();
    m_items.reserve(m_items.size() + items.size());
    for (const UI_ListBoxItemP& item : items) {
        if (!item)
            continue;
        item->m_list = this;
        m_items.push_back(item);
    }
    Relayout(from);
    Redraw();
}

void UI_ListBox::RemoveItem(size_t index)
{
    if (index >= m_items.size())
        return;
    // Cleared before the erase, as the caller may still hold the item and erasing may drop the
    // last reference to it.
    m_items[index]->m_list = nullptr;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    Relayout(index);
    Redraw();
}

void UI_ListBox::RemoveAllItems()
{
    for (const UI_ListBoxItemP& item : m_items)
        item->m_list = nullptr;
    m_items.clear();
    Relayout(0);
    // With no content left, any other position would be past its end.
    m_scroll = 0;
    Redraw();
}

// Recomputes the item positions and the content height. A vertical list trusts the tops before
// `from` and continues from there; a horizontal one ignores `from` and starts over, as one item's
// size can shift every row after it. Heights 10, 20 and 30 give tops 0, 10 and 30 and a content
// height of 60.
void UI_ListBox::Relayout(size_t from)
{
    m_tops.resize(m_items.size());
    m_lefts.assign(m_items.size(), 0);
    if (m_horizontal) {
        // Rows of items side by side, the next row under the highest item.
        const float width = GetFrame().width;
        // Kept so that FollowWidth can tell whether the rows still fit the frame.
        m_laidOutWidth = width;
        float left = 0, top = 0, rowHeight = 0;
        for (size_t i = 0; i < m_items.size(); ++i) {
            const RectF& rect = m_items[i]->m_rect;
            // With a width of 100, items of 60 and 60 wrap (120 > 100), while 40 and 60 fit
            // exactly and stay together. The test for left > 0 lets an item wider than the list
            // stay at the start of its row instead of leaving an empty row above it.
            if (m_wrap && left > 0 && left + rect.width > width) {
                left = 0;
                top += rowHeight;
                rowHeight = 0;
            }
            m_lefts[i] = left;
            m_tops[i] = top;
            left += rect.width;
            rowHeight = std::max(rowHeight, rect.height);
        }
        // The last row is still open when the loop ends, so its height is added here.
        m_contentHeight = top + rowHeight;
        return;
    }
    // After the last item was removed, `from` equals the new count: the loop below does nothing
    // and just the content height is renewed.
    float top = from == 0 || from > m_tops.size() ? 0 : m_tops[from - 1] + m_items[from - 1]->m_rect.height;
    for (size_t i = from; i < m_items.size(); ++i) {
        m_tops[i] = top;
        top += m_items[i]->m_rect.height;
    }
    m_contentHeight = m_items.empty() ? 0 : m_tops.back() + m_items.back()->m_rect.height;
}

// Called before positions are read, as a frame change alone does not lay out the rows. Without
// wrapping no position depends on the width. The cast is there because const readers call this;
// Relayout changes mutable layout fields alone.
void UI_ListBox::FollowWidth() const
{
    if (m_wrap && GetFrame().width != m_laidOutWidth)
        const_cast<UI_ListBox*>(this)->Relayout(0);
}

// In content coordinates, so the scroll position is not taken off. A vertical list reports its own
// width rather than the item's; an index past the end gives an empty rectangle.
RectF UI_ListBox::GetItemRect(size_t index) const
{
    if (index >= m_items.size())
        return {};
    FollowWidth();
    if (m_horizontal)
        return {m_lefts[index], m_tops[index], m_items[index]->m_rect.width, m_items[index]->m_rect.height};
    return {0, m_tops[index], GetFrame().width, m_items[index]->m_rect.height};
}

void UI_ListBox::SetItemHeight(size_t index, float height)
{
    if (index >= m_items.size() || m_items[index]->m_rect.height == height)
        return;
    // A negative height counts as 0. Such an item takes no room, and ItemAt cannot find it.
    m_items[index]->m_rect.height = std::max(0.0f, height);
    Relayout(index);
    Redraw();
}

// Runs no callback; UserSelect does that for the user's clicks. With `exclusive` the others are
// deselected even when this item is being deselected or cannot be selected.
void UI_ListBox::SelectItem(size_t index, bool select, bool exclusive)
{
    if (index >= m_items.size())
        return;
    if (exclusive) {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (i != index)
                m_items[i]->m_selected = false;
        }
    }
    m_items[index]->m_selected = select && m_items[index]->m_selectable;
    Redraw();
}

void UI_ListBox::DeselectAllItems()
{
    for (const UI_ListBoxItemP& item : m_items)
        item->m_selected = false;
    Redraw();
}

// Callers cast the -1 to size_t for GetItem, where it becomes the largest index and gives null.
long UI_ListBox::GetFirstSelected() const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->m_selected)
            return static_cast<long>(i);
    }
    return -1;
}

// An index outside the list leaves the present highlight alone instead of clearing it.
void UI_ListBox::HighlightItem(size_t index)
{
    if (index >= m_items.size())
        return;
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->m_highlighted = i == index;
    Redraw();
}

void UI_ListBox::SetItemHighlighted(size_t index, bool highlighted)
{
    if (index >= m_items.size())
        return;
    m_items[index]->m_highlighted = highlighted;
    Redraw();
}

// Moves the scroll position no further than needed. In a view of 100 at position 0, a rectangle at
// 150 with a height of 20 gives 170 - 100 = 70, its bottom on the view's bottom edge.
void UI_ListBox::ScrollRectIntoView(const RectF& rect)
{
    const float height = GetFrame().height;
    if (height <= 0)
        return;
    if (rect.y < m_scroll)
        m_scroll = rect.y;
    else if (rect.y + rect.height > m_scroll + height)
        m_scroll = rect.y + rect.height - height;
    // The inner max keeps the upper bound at 0 or more when the content is shorter than the view;
    // std::clamp needs its bounds in order.
    m_scroll = std::clamp(m_scroll, 0.0f, std::max(0.0f, m_contentHeight - height));
    Redraw();
}

// Takes a point in view coordinates. Points outside the frame are refused first, as adding the
// scroll position could otherwise land them on an item that is scrolled out of sight.
long UI_ListBox::ItemAt(PointF point) const
{
    if (point.x < 0 || point.x >= GetFrame().width || point.y < 0 || point.y >= GetFrame().height)
        return -1;
    const float y = point.y + m_scroll;
    if (m_horizontal) {
        FollowWidth();
        // Tops repeat along a row and left edges start over in each, so every item is tested
        // instead of searching by height.
        for (size_t i = 0; i < m_items.size(); ++i) {
            const RectF& rect = m_items[i]->m_rect;
            if (point.x >= m_lefts[i] && point.x < m_lefts[i] + rect.width && y >= m_tops[i] &&
                y < m_tops[i] + rect.height)
                return static_cast<long>(i);
        }
        return -1;
    }
    // Finds the last item whose top is not below y. With tops 0, 10 and 30, y = 10 gives the item
    // at index 1, so a shared edge belongs to the lower item.
    auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    if (it == m_tops.begin())
        return -1;
    const size_t index = static_cast<size_t>(it - m_tops.begin()) - 1;
    // The last item has none after it to end it, so its own height decides; below it the list is
    // empty.
    return y < m_tops[index] + m_items[index]->m_rect.height ? static_cast<long>(index) : -1;
}

void UI_ListBox::UI_Draw(drawbot::Drawbot& drawbot)
{
    const RectF frame = GetFrame();
    drawbot.FillRect({0, 0, frame.width, frame.height}, ui::GetColor(ui::kListBackground));
    if (m_horizontal) {
        FollowWidth();
        drawbot.SaveState();
        drawbot.ClipToRect({0, 0, frame.width, frame.height});
        // Start values that leave first < last false when no item is drawn.
        size_t first = m_items.size(), last = 0;
        for (size_t i = 0; i < m_items.size(); ++i) {
            UI_ListBoxItem& item = *m_items[i];
            if (m_tops[i] + item.m_rect.height <= m_scroll || m_tops[i] >= m_scroll + frame.height)
                continue;
            // Records the span from the first to the last drawn item; in a row of unequal heights
            // it may include a shorter one that was skipped.
            first = std::min(first, i);
            last = i + 1;
            drawbot.SaveState();
            drawbot.Translate(m_lefts[i], m_tops[i] - m_scroll);
            item.DrawItem(drawbot, 0);
            drawbot.RestoreState();
        }
        drawbot.RestoreState();
        m_drawn = first < last ? std::pair<size_t, size_t>{first, last - first} : std::pair<size_t, size_t>{0, 0};
        return;
    }
    // The item that holds the scroll position comes first, even if partly hidden: tops 0, 10 and
    // 30 at position 12 start with index 1, drawn at -2 and cut by the clip.
    auto first = std::upper_bound(m_tops.begin(), m_tops.end(), m_scroll);
    size_t index = first == m_tops.begin() ? 0 : static_cast<size_t>(first - m_tops.begin()) - 1;
    const size_t start = index;
    drawbot.SaveState();
    drawbot.ClipToRect({0, 0, frame.width, frame.height});
    // Tops rise, so the first item at or below the bottom edge ends the drawing.
    for (; index < m_items.size() && m_tops[index] < m_scroll + frame.height; ++index) {
        UI_ListBoxItem& item = *m_items[index];
        drawbot.SaveState();
        drawbot.Translate(0, m_tops[index] - m_scroll);
        // DrawItem fills the item's own width, so it must follow the list's width; a horizontal
        // list leaves the width to the item.
        item.m_rect.width = frame.width;
        item.DrawItem(drawbot, 0);
        drawbot.RestoreState();
    }
    drawbot.RestoreState();
    m_drawn = {start, index - start};
}

// A click on an unselectable item changes nothing and runs no callback. A click on empty space
// clears the selection when both flags allow it. The callback runs after the change, also when the
// item was already selected.
void UI_ListBox::UserSelect(long index)
{
    if (index < 0) {
        if (m_deselectOnEmpty && m_allowsNone) {
            DeselectAllItems();
            if (m_selected)
                m_selected();
        }
        return;
    }
    if (!m_items[static_cast<size_t>(index)]->m_selectable)
        return;
    SelectItem(static_cast<size_t>(index), true, true);
    if (m_selected)
        m_selected();
}

bool UI_ListBox::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    if (!IsEnabled())
        return false;
    const long index = ItemAt(mouse.GetPosition());
    switch (mouse.GetAction()) {
    case ui::MouseEvent::kPress:
        m_pressed = index;
        if (!m_onMouseUp)
            UserSelect(index);
        return true;
    case ui::MouseEvent::kRelease:
        if (m_onMouseUp)
            UserSelect(index);
        // Comes after the selection, so a popup that closes on this callback closes with the new
        // item selected.
        if (index >= 0 && m_clicked)
            m_clicked();
        m_pressed = -1;
        return true;
    case ui::MouseEvent::kWheel: {
        const float height = GetFrame().height;
        // A delta of 120 moves the content by 1 * 3 * 16 = 48, towards the top when positive, held
        // to the same bounds as in ScrollRectIntoView.
        m_scroll = std::clamp(m_scroll - static_cast<float>(mouse.GetWheelDelta()) / 120.0f * 3 * 16, 0.0f,
                              std::max(0.0f, m_contentHeight - height));
        Redraw();
        return true;
    }
    default:
        return false;
    }
}

// ----- UI_PopupListBox

UI_PopupListBox::UI_PopupListBox(int listWidth, int listMaxHeight)
    : UI_Popup(0, false), m_list(std::make_shared<UI_ListBox>()), m_listWidth(listWidth),
      m_listMaxHeight(listMaxHeight)
{
    m_list->SetFrame({0, 0, static_cast<float>(std::max(1, listWidth)), 100});
    // A release on an item closes the open list, even when the item is unselectable, since the
    // clicked callback does not depend on the selection.
    m_list->SetItemClickedCallback([this] {
        if (IsPopupShowing())
            PopupWindowClosing(false);
    });
}

void UI_PopupListBox::SetListSize(float width, float height)
{
    // A maximum of 0 or less means no limit; with 200, a height of 350 becomes 200.
    const float h = m_listMaxHeight > 0 ? std::min(height, static_cast<float>(m_listMaxHeight)) : height;
    m_list->SetFrame({0, 0, width, h});
}

// The value is stored and marked known before the message goes out, so whoever receives it reads
// the new state. Without a selected item the value is -1.
void UI_PopupListBox::PopupSelChanged()
{
    const long first = m_list->GetFirstSelected();
    SetValue(static_cast<double>(first));
    SetValueKnown();
    SendValueChanged();
    Redraw();
}

void UI_PopupListBox::RefreshCollapsedItem(bool)
{
    // Without a selected item GetItem gives null, and the field's text stays as it is.
    if (GetPopupType() == 1)
        if (const UI_ListBoxItem* item = m_list->GetItem(static_cast<size_t>(m_list->GetFirstSelected())))
            if (item->GetLabelText() != GetValueString()) {
                // The entry shown whole, selected: typing replaces it.
                SetValueString(item->GetLabelText());
                SetValueSelection(0, -1);
            }
    Redraw();
}

// Text in the field wins, then the selected entry's label. An en dash marks an unknown value, and
// a known value without a selected entry draws nothing.
void UI_PopupListBox::FillCollapsedItemSpace(drawbot::Drawbot& drawbot, const RectF& rect)
{
    std::u16string text;
    if (GetPopupType() != 0 && !GetValueString().empty())
        text = GetValueString();
    else if (!IsValueUnknown()) {
        if (const UI_ListBoxItem* item = m_list->GetItem(static_cast<size_t>(m_list->GetFirstSelected())))
            text = item->GetLabelText();
    } else {
        text = u"\u2013";
    }
    if (!text.empty())
        drawbot.DrawText(text.c_str(), rect.x + 6, rect.y + rect.height / 2 + kListTextSize * 0.35f,
                         TextPointsOfPixels(kListTextSize),
                         ui::GetColor(IsEnabled() ? ui::kListText : ui::kPopupFrameColor));
}

void UI_PopupListBox::UI_Draw(drawbot::Drawbot& drawbot)
{
    const RectF frame = GetFrame();
    const RectF rect{0, 0, frame.width, frame.height};
    drawbot.FillRect(ListEdges(rect), ui::GetColor(ui::kListBackground));
    // The half-unit inset puts the line of width 1 wholly inside the frame.
    drawbot.StrokeRect({0.5f, 0.5f, frame.width - 0.5f, frame.height - 0.5f}, ui::GetColor(ui::kPopupFrameColor), 1);
    drawbot.SaveState();
    // The right 16 units stay free for the arrow, so a long label is cut before it.
    drawbot.ClipToRect({0, 0, std::max(0.0f, frame.width - 16), frame.height});
    FillCollapsedItemSpace(drawbot, {0, 0, std::max(0.0f, frame.width - 16), frame.height});
    drawbot.RestoreState();
    const float ax = frame.width - 9;
    const float ay = frame.height / 2 - 1;
    // Three lines of lengths 6, 4 and 2, one under another, make the arrow that points down.
    for (int i = 0; i < 3; ++i)
        drawbot.StrokeLine(ax - 3 + static_cast<float>(i), ay + static_cast<float>(i), ax + 3 - static_cast<float>(i),
                           ay + static_cast<float>(i), ui::GetColor(ui::kListText), 1);
}

void UI_PopupListBox::DoPopupMenu(int options)
{
    if (IsPopupShowing())
        return;
    UI_Popup::DoPopupMenu(options);
    // The open list is at least as wide as the closed popup. This comes before the presenter,
    // which reads the list's final frame.
    if (m_list->GetFrame().width < GetFrame().width)
        m_list->SetFrame({0, 0, GetFrame().width, m_list->GetFrame().height});
    if (ListPresenter())
        ListPresenter()(*this, true);
}

void UI_PopupListBox::PopupWindowClosing(bool byMouse)
{
    // Several paths lead here, such as the clicked callback and a press on the face; the presenter
    // is told to hide just when the list is showing.
    if (!IsPopupShowing())
        return;
    UI_Popup::PopupWindowClosing(byMouse);
    if (ListPresenter())
        ListPresenter()(*this, false);
}

bool UI_PopupListBox::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    if (!IsEnabled() || mouse.GetAction() != ui::MouseEvent::kPress)
        return false;
    if (IsPopupShowing())
        PopupWindowClosing(true);
    else
        DoPopupMenu(0);
    return true;
}

bool UI_PopupListBox::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    if (GetPopupType() == 0 || !IsEnabled())
        return false;
    std::u16string text = GetValueString();
    const int start = GetValueSelectionStart();
    const int end = GetValueSelectionEnd();
    // Return ends what was typed in the field, Escape gives it up.
    if (key.GetAction() == ui::KeyboardEvent::kPress && IsChangePending()) {
        // Both keys are taken here just while a change is pending; otherwise they fall through and
        // are returned as unhandled.
        if (key.GetKeyCode() == ui::kKeyReturn || key.GetKeyCode() == ui::kKeyPadEnter) {
            FinishInteractiveChange();
            return true;
        }
        if (key.GetKeyCode() == ui::kKeyEscape) {
            CancelInteractiveChange();
            return true;
        }
    }
    // A space comes as a key press only.
    const bool space = key.GetAction() == ui::KeyboardEvent::kPress && key.GetKeyCode() == ui::kKeySpace &&
                       key.GetModifiers() == 0;
    if (space) {
        // A selection to the end (the rest of a completed entry) goes.
        const size_t replaced = end >= start ? static_cast<size_t>(end - start) : std::u16string::npos;
        // The start is held to the text's length because replace throws past the end, and a count
        // of npos reaches the end: "Hello" selected from 2 to -1 becomes "He ".
        text.replace(std::min(static_cast<size_t>(std::max(0, start)), text.size()), replaced, 1, u' ');
        SetValueString(text);
        SetValueSelection(start + 1, start + 1);
        ContinueInteractiveChange(key.GetModifiers());
        return true;
    }
    if (key.GetAction() == ui::KeyboardEvent::kPress && key.GetKeyCode() == ui::kKeyBackspace) {
        // A selection goes as a whole; with just a caret the character before it goes. In "abc" a
        // caret at 2 gives from = 1 and leaves "ac"; a caret at 0 removes nothing.
        const int from = start < end ? start : std::max(0, start - 1);
        text.erase(static_cast<size_t>(from), static_cast<size_t>(end - from));
        SetValueString(text);
        SetValueSelection(from, from);
        ContinueInteractiveChange(key.GetModifiers());
        return true;
    }
    // Control characters come as characters too; they are left to others instead of being put into
    // the text.
    if (key.GetAction() != ui::KeyboardEvent::kChar || key.GetCharacter() < 32)
        return false;
    text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), 1, key.GetCharacter());
    SetValueString(text);
    SetValueSelection(start + 1, start + 1);
    ContinueInteractiveChange(key.GetModifiers());
    return true;
}

// Replaces the presenter for every popup; an empty function removes it.
void UI_PopupListBox::SetPresenter(PopupListPresenter presenter)
{
    ListPresenter() = std::move(presenter);
}

// ----- Fields

void UI_NumberEdit::SetNumber(double value)
{
    // NaN compares false and so passes through to the text.
    if (value < m_minimum)
        value = m_minimum;
    char buffer[64];
    if (m_decimalPlaces >= 0)
        std::snprintf(buffer, sizeof buffer, "%.*f", std::min(m_decimalPlaces, 15), value);
    else
        std::snprintf(buffer, sizeof buffer, "%g", value);
    std::u16string text;
    for (const char* c = buffer; *c; ++c)
        text.push_back(static_cast<char16_t>(*c));
    // Trims "2.500" to "2.5" and "3.000" to "3". The letters exclude exponent forms, infinity and
    // NaN, and the point must be present, or the zeros of a whole number such as "100" would be
    // cut.
    if (m_decimalPlaces > 0 && (m_numberFormat & kNumberDropZeros) && text.find(u'.') != std::u16string::npos &&
        text.find_first_of(u"eEnN") == std::u16string::npos) {
        while (text.back() == u'0')
            text.pop_back();
        if (text.back() == u'.')
            text.pop_back();
        // A small negative number rounds to "-0.00", which the trimming leaves as "-0".
        if (text == u"-0")
            text = u"0";
    }
    if (!m_unit.empty())
        text += u" " + m_unit;
    SetText(std::move(text));
}

std::u16string UI_NumberEdit::GetNumberText() const
{
    std::u16string text = GetText();
    const auto trim = [](std::u16string& t) {
        const size_t first = t.find_first_not_of(u' ');
        if (first == std::u16string::npos) {
            t.clear();
            return;
        }
        t = t.substr(first, t.find_last_not_of(u' ') - first + 1);
    };
    trim(text);
    // Text that is nothing but the unit is kept as it stands. "12 mm" with the unit "mm" becomes
    // "12 " and, after the second trim, "12".
    if (!m_unit.empty() && text.size() > m_unit.size() &&
        text.compare(text.size() - m_unit.size(), m_unit.size(), m_unit) == 0) {
        text.resize(text.size() - m_unit.size());
        trim(text);
    }
    return text;
}

double UI_NumberEdit::GetNumber() const
{
    std::string narrow;
    for (char16_t c : GetNumberText()) {
        if (c > 127)
            return 0;
        narrow.push_back(static_cast<char>(c));
    }
    double value = 0;
    // Reads the longest number at the start, whatever the locale: "12abc" gives 12. Text without
    // one, or a number out of range, counts as 0, which the minimum below may still raise.
    const auto [ptr, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (ec != std::errc())
        value = 0;
    return value < m_minimum ? m_minimum : value;
}

// Answers with no picture; subclasses override this to supply one.
void UI_ClearButtonTextEdit::GetClearButtonImage(UI_PictureSupplyMessage* message)
{
    if (message)
        message->SetImage(nullptr);
}

UI_SearchBox::UI_SearchBox(bool incremental, bool alwaysShowClear)
    : m_options(std::make_shared<UI_PicturePopup>()), m_incremental(incremental), m_alwaysClear(alwaysShowClear)
{
    m_options->SetFrame({0, 0, 24, 20});
}

} // namespace nubraui::controls
