// List boxes, the popup whose open state is a list box, and the number and
// search fields, free of Qt.
//
// A list box holds items stacked top to bottom, each as high as its frame;
// it has a selection (the user's or code's), a highlight per item, and a
// scroll position that ScrollRectIntoView moves. It draws only the rows
// within its height from the scroll position.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"

namespace nubraui::controls {

class UI_ListBox;

// One entry: a label (a static text the item draws unless hidden), the
// selected and highlighted states and an optional background colour (a
// theme colour number).
class UI_ListBoxItem {
public:
    explicit UI_ListBoxItem(bool withCheckbox = false);
    virtual ~UI_ListBoxItem() = default;
    UI_ListBoxItem(const UI_ListBoxItem&) = delete;
    UI_ListBoxItem& operator=(const UI_ListBoxItem&) = delete;

    // The label's text, kept in a static text.
    void InitLabel(std::u16string text);
    std::u16string GetLabelText() const { return m_label->GetText(); }
    UI_StaticText& GetLabel() { return *m_label; }
    void SetLabelTextColor(const drawbot::ColorRGBA& color) { m_labelColor = color; }
    const std::optional<drawbot::ColorRGBA>& GetLabelTextColor() const { return m_labelColor; }

    // The item's rectangle (its height counts in the list; the list places it).
    RectF GetLocalRect() const { return m_rect; }
    void SetLocalRect(const RectF& rect) { m_rect = rect; }
    bool IsSelected() const { return m_selected; }
    bool IsHighlighted() const { return m_highlighted; }
    void SetHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool IsSelectable() const { return m_selectable; }
    void SetSelectable(bool selectable) { m_selectable = selectable; }
    void SetBackgroundColor(std::optional<int> theme) { m_background = theme; }
    const std::optional<int>& GetBackgroundColor() const { return m_background; }
    bool HasCheckbox() const { return m_checkbox; }
    UI_ListBox* GetListBox() const { return m_list; }

    // Draws the item in its rectangle (origin at the item's top left):
    // the background, then the label in the theme's list text colour.
    virtual void DrawItem(drawbot::Drawbot& drawbot, int theme);

private:
    friend class UI_ListBox;
    std::shared_ptr<UI_StaticText> m_label;
    std::optional<drawbot::ColorRGBA> m_labelColor;
    RectF m_rect;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_selectable = true;
    bool m_checkbox;
    std::optional<int> m_background;
    UI_ListBox* m_list = nullptr;
};
using UI_ListBoxItemP = std::shared_ptr<UI_ListBoxItem>;

// Items run down the list one under another, each as wide as the list;
// a horizontal list puts them side by side at their own widths, and with
// wrapping starts a new row where the next item would pass the list's
// right edge.
class UI_ListBox : public UI_View {
public:
    UI_ListBox(bool horizontal = false, bool useCheckboxes = false, bool = false, bool wrapItems = false);
    bool IsHorizontal() const { return m_horizontal; }
    bool WrapsItems() const { return m_wrap; }
    bool UsesCheckboxes() const { return m_useCheckboxes; }

    void AppendItem(UI_ListBoxItemP item);
    // Appends many items at once (the rows are laid out once).
    void AppendItemSet(const std::vector<UI_ListBoxItemP>& items);
    void RemoveItem(size_t index);
    void RemoveAllItems();
    size_t GetItemCount() const { return m_items.size(); }
    UI_ListBoxItem* GetItem(size_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }
    // The item's rectangle in the list's content coordinates.
    RectF GetItemRect(size_t index) const;
    // An item's height; the items after it move (an index outside the
    // list changes nothing).
    void SetItemHeight(size_t index, float height);
    float GetContentHeight() const { return m_contentHeight; }

    // Selects (or deselects) an item; `exclusive` deselects the others.
    // Unselectable items are never selected. The selected callback runs
    // after a change by the user only.
    void SelectItem(size_t index, bool select, bool exclusive);
    void DeselectAllItems();
    bool IsItemSelected(size_t index) const { return index < m_items.size() && m_items[index]->m_selected; }
    // The first selected index, -1 for none.
    long GetFirstSelected() const;
    // The one highlighted item (the others lose their highlight).
    void HighlightItem(size_t index);
    void SetItemHighlighted(size_t index, bool highlighted);
    void SetItemSelectedCallback(std::function<void()> callback) { m_selected = std::move(callback); }
    // Runs after the user released the mouse on an item.
    void SetItemClickedCallback(std::function<void()> callback) { m_clicked = std::move(callback); }
    // A press selects at once, or on its release when this is on.
    void SetSelectableOnMouseUp(bool onUp) { m_onMouseUp = onUp; }
    bool IsSelectableOnMouseUp() const { return m_onMouseUp; }
    void SetAllowsNoSelection(bool allows) { m_allowsNone = allows; }
    bool AllowsNoSelection() const { return m_allowsNone; }
    void SetDeselectAllOnEmptyClick(bool deselect) { m_deselectOnEmpty = deselect; }
    bool DeselectsAllOnEmptyClick() const { return m_deselectOnEmpty; }

    // Scrolling: the first content row shown.
    float GetScrollPosition() const { return m_scroll; }
    void ScrollRectIntoView(const RectF& rect);
    // The item under a point of the view, -1 for none.
    long ItemAt(PointF point) const;
    // The rows drawn last (first index, count).
    std::pair<size_t, size_t> GetDrawnRows() const { return m_drawn; }

    void UI_Draw(drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;

private:
    void Relayout(size_t from);
    // A horizontal list's rows follow its width: laid out again when the
    // width changed since.
    void FollowWidth() const;
    void UserSelect(long index);

    std::vector<UI_ListBoxItemP> m_items;
    mutable std::vector<float> m_tops;
    mutable std::vector<float> m_lefts;
    mutable float m_laidOutWidth = 0;
    bool m_horizontal;
    bool m_wrap;
    mutable float m_contentHeight = 0;
    float m_scroll = 0;
    std::function<void()> m_selected;
    std::function<void()> m_clicked;
    bool m_onMouseUp = false;
    bool m_allowsNone = true;
    bool m_deselectOnEmpty = true;
    bool m_useCheckboxes;
    long m_pressed = -1;
    std::pair<size_t, size_t> m_drawn{0, 0};
};
using UI_ListBoxP = std::shared_ptr<UI_ListBox>;

class UI_PopupListBox;
// Shows and hides the open list of a popup list box on screen (the Qt
// front installs one; without one the list only counts as showing).
using PopupListPresenter = std::function<void(UI_PopupListBox& popup, bool open)>;

// A popup whose open state is a list box. The two integers are the list's
// width and the most height it takes when open.
class UI_PopupListBox : public UI_Popup {
public:
    UI_PopupListBox(int listWidth, int listMaxHeight);
    const UI_ListBoxP& GetPopupList() const { return m_list; }
    int GetListWidth() const { return m_listWidth; }
    int GetListMaxHeight() const { return m_listMaxHeight; }
    void SetListSize(float width, float height);

    // The list's selection changed: the popup takes the first selected
    // index as its value and sends the value changed message.
    virtual void PopupSelChanged();
    // Redraws the closed popup's face; the text field of a popup with a
    // list (type 1) shows the selected entry's label first, selected (a
    // field left without a selection keeps its text).
    void RefreshCollapsedItem(bool);
    // Draws the text field's text (popup types 1 and 2), else the selected
    // entry's label, on the face (subclasses may draw something else).
    virtual void FillCollapsedItemSpace(drawbot::Drawbot& drawbot, const RectF& rect);

    void DoPopupMenu(int options) override;
    void PopupWindowClosing(bool byMouse) override;
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;
    // Typing into the text field of popup types 1 and 2 reports kind 1.
    bool UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;

    static void SetPresenter(PopupListPresenter presenter);

private:
    UI_ListBoxP m_list;
    int m_listWidth;
    int m_listMaxHeight;
};

// A text field holding a number.
class UI_NumberEdit : public UI_TextEdit {
public:
    explicit UI_NumberEdit(unsigned flags = 0) : UI_TextEdit(flags) {}
    // SetNumber writes this many decimal places (trailing zeros kept); -1,
    // the default, the shortest form of six significant digits.
    void SetDecimalPlaces(int places) { m_decimalPlaces = places; }
    int GetDecimalPlaces() const { return m_decimalPlaces; }
    // How SetNumber writes the decimal places: with kNumberDropZeros they
    // are the most written, trailing zeros (and a bare point) dropped.
    enum NumberFormatFlags : unsigned { kNumberDropZeros = 4 };
    void SetNumberFormatFlags(unsigned flags) { m_numberFormat = flags; }
    unsigned GetNumberFormatFlags() const { return m_numberFormat; }
    // A unit written after the number, separated by a blank (none by
    // default); the number is read with or without it.
    void SetUnitLabel(std::u16string unit) { m_unit = std::move(unit); }
    const std::u16string& GetUnitLabel() const { return m_unit; }
    // The least number the field holds: SetNumber writes a smaller one as
    // the minimum and GetNumber reads one typed as the minimum. None (minus
    // infinity) until set.
    void SetMinimum(double minimum) { m_minimum = minimum; }
    double GetMinimum() const { return m_minimum; }
    void SetNumber(double value);
    // The text read as a number (0 when it is none), at least the minimum.
    double GetNumber() const;
    // The text without the unit label when it ends in it (blanks around
    // the number trimmed), else the text as it stands.
    std::u16string GetNumberText() const;

private:
    int m_decimalPlaces = -1;
    unsigned m_numberFormat = 0;
    std::u16string m_unit;
    double m_minimum = -std::numeric_limits<double>::infinity();
};

// A text field with a button that clears it; the button's picture comes
// from GetClearButtonImage (none by default).
class UI_ClearButtonTextEdit : public UI_TextEdit {
public:
    UI_ClearButtonTextEdit() : UI_TextEdit(0) {}
    virtual void GetClearButtonImage(UI_PictureSupplyMessage* message);
    // The clear button: the field emptied as the user's edit, then a value
    // change of its own.
    void UI_UserClearedText()
    {
        UI_UserEditedText({});
        SendValueChanged();
    }
};

// A search field: the clearing text field with an option popup (a picture
// popup whose face is the magnifying glass). `incremental` reports every
// key; `alwaysShowClear` shows the clear button even while empty.
class UI_SearchBox : public UI_ClearButtonTextEdit {
public:
    UI_SearchBox(bool incremental, bool alwaysShowClear);
    const std::shared_ptr<UI_PicturePopup>& GetOptionPopup() const { return m_options; }
    bool IsIncremental() const { return m_incremental; }
    bool AlwaysShowsClear() const { return m_alwaysClear; }

private:
    std::shared_ptr<UI_PicturePopup> m_options;
    bool m_incremental;
    bool m_alwaysClear;
};

} // namespace nubraui::controls
