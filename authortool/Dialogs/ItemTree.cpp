/*
 * Shows items owned by the host as rows of a multi-column tree and turns what the user does to the
 * rows back into calls about items. Two maps, row to item and item to row, are filled together as
 * rows are added and cleared together; lookups, drawing and reports go through them. Selection
 * changes, double clicks and committed edits pass from the tree to the controller and on to its
 * container, so InitTree must have given the tree a controller first. A flag silences selection
 * reports while the tree is emptied or destroyed. With a header row, layout moves the opened rows
 * down by its height, and hit tests and drawing use the moved rectangles.
 */
#include "Dialogs/ItemTree.h"

#include <algorithm>

#include "nubraui/ui/Theme.h"
#include "AppResources/Icons.h"

namespace tarvel::controls {

nubraui::drawbot::BufferImageP GetTreeIcon(const std::string& name, kestopro::IconSize size)
{
    if (name.empty())
        return nullptr;
    // Keyed by name and size, so one name in two sizes takes two entries. Entries are never
    // removed: an image stays in memory until the program ends. The map has no lock, so calls have
    // to come from one thread at a time.
    static std::map<std::pair<std::string, int>, nubraui::drawbot::BufferImageP> decoded;
    const std::pair<std::string, int> key(name, static_cast<int>(size));
    auto found = decoded.find(key);
    if (found != decoded.end())
        return found->second;
    nubraui::drawbot::BufferImageP image;
    // A failure in the icon lookup or in decoding must not reach the drawing code that asks for
    // icons, so any exception ends as a null image.
    try {
        kestopro::IconOptions options(size, kestopro::kIconNormal);
        options.SetState(kestopro::kIconNormal);
        auto icon = kestopro::IconProvider::Get().GetIcon(name, options);
        nubraui::drawbot::DrawSupplier* supplier = nubraui::drawbot::GetDrawSupplier();
        if (icon && supplier && !icon->bytes.empty())
            image = supplier->DecodeImage(icon->bytes.data(), icon->bytes.size());
    } catch (...) {
        // No icon: the row is shown without one.
        image = nullptr;
    }
    // Only what could be read is kept, so an icon found later still shows.
    if (image)
        decoded[key] = image;
    return image;
}


using nubraui::controls::PointF;
using nubraui::controls::RectF;
using nubraui::controls::UI_MultiColumnTree;
using nubraui::controls::UI_MultiColumnTreeRowP;

// ---------------------------------------------------------------------------
// Items, containers and controllers

void ItemTreeNode::AddChild(ItemTreeNode* child)
{
    // Links both ways but touches no tree: a child added to an item that already has its row
    // appears only after AddOneItem or a rebuild.
    if (!child)
        return;
    child->m_parent = this;
    m_children.push_back(child);
}

// With multiple selections the container gets the whole list, even an empty one. Otherwise it
// hears of exactly one selected item, so clearing the selection in single mode tells it nothing.
void ItemTreeController::SelectionChangedHandler(std::vector<ItemTreeNode*>& selected)
{
    if (!m_container)
        return;
    if (m_multipleSelections)
        m_container->UpdateSelection(selected);
    else if (selected.size() == 1)
        m_container->HandleSingleClick(selected.front());
}

// The column reaches the container only in single mode; with multiple selections a double click
// arrives as a plain selection update.
void ItemTreeController::DoubleClickHandler(std::vector<ItemTreeNode*>& selected, unsigned column)
{
    if (!m_container)
        return;
    if (m_multipleSelections)
        m_container->UpdateSelection(selected);
    else if (selected.size() == 1)
        m_container->HandleDoubleClick(selected.front(), column);
}

void ItemTreeController::EditItemHandler(ItemTreeNode* item, const CString& text, unsigned column)
{
    if (m_container)
        m_container->HandleEditItem(item, text, column);
}

bool ItemTreeController::KeyboardEventHandler(const nubraui::ui::KeyboardEvent& key)
{
    // False without a container, which lets ItemTree::UI_DoKeyboardEvent pass the key on to the
    // base tree.
    return m_container && m_container->HandleKeyboardEvent(key);
}

// ---------------------------------------------------------------------------
// The tree

ItemTree::ItemTree() : UI_MultiColumnTree_Kesto(UI_MultiColumnTree::kAllowChildren, kRowHeight)
{
    // The lambda holds the bare `this`, so the destructor has to take it out again.
    SetSelectionChangedCallback([this] { NotifyOfSelectionChanged(); });
}

ItemTree::~ItemTree()
{
    // The base class is destroyed after this class's members are gone. The flag and the removed
    // callback keep a selection change during that time from reaching maps that no longer exist.
    m_clearing = true;
    SetSelectionChangedCallback(nullptr);
    m_rowToItem.clear();
    m_itemToRow.clear();
}

// The multiple-selection choice goes to both the controller, which decides how selections are
// reported, and the tree, which decides what a press with modifier keys does. The tree's own
// setter later changes only the second.
void ItemTree::InitTree(ItemTreeController* controller, bool wantsKeyboardFocus, bool supportInlineEdit,
                        bool supportNoneSelected, bool supportMultipleSelections, bool drawGridLines, unsigned)
{
    m_controller = controller;
    if (m_controller)
        m_controller->SetSupportMultipleSelections(supportMultipleSelections);
    // Column 0 has to exist because labels, check boxes and sorting use it. Testing for it lets a
    // repeated call reset its width instead of adding another column.
    if (GetNumberOfColumns() == 0)
        AddColumn(150);
    else
        SetColumnWidth(0, 150);
    SetWantsKeyboardFocus(wantsKeyboardFocus);
    m_supportInlineEdit = supportInlineEdit;
    m_supportNoneSelected = supportNoneSelected;
    m_supportMultipleSelections = supportMultipleSelections;
    SetDrawGridLines(drawGridLines, drawGridLines);
    SetRowsDraggedCallback(
        [this](const nubraui::ui::MouseEvent& mouse) { DoDragReorderDragAndDrop(kDragSceneDataType, mouse); });
    SetDropSupportCallback([this](int action, nubraui::controls::DropSupportData* data) {
        return DragReorderSupport(action, data);
    });
}

void ItemTree::SetDrawGridLines(bool horizontal, bool vertical)
{
    m_gridHorizontal = horizontal;
    m_gridVertical = vertical;
    Redraw();
}

void ItemTree::SetNumberOfColumns(uint32_t count)
{
    while (GetNumberOfColumns() < count)
        AddColumn(150);
    LayoutRows();
}

// Adds the item's row and then, recursively, the rows of its children. It does no layout, so
// callers run LayoutRows once after the whole batch.
void ItemTree::AddRowFor(ItemTreeNode* item, ItemTreeNode* parent)
{
    if (!item)
        return;
    auto row = std::make_shared<Row>();
    Row* parentRow = parent ? GetRow(parent) : nullptr;
    // The child is attached through the parent row rather than through the tree, hence the
    // separate RowsChanged. The parent is opened with each child it gets, so a newly built tree
    // shows expanded.
    if (parentRow) {
        parentRow->AppendChildRow(row);
        RowsChanged();
        OpenRow(parentRow);
    } else {
        AppendRow(row);
    }
    // Both entries must exist before the children are added, since each child finds its parent's
    // row through GetRow. An item added twice has two rows that both lead to it, while GetRow
    // gives the later one.
    m_rowToItem[row.get()] = {row, item};
    m_itemToRow[item] = row;
    if (item->HasChildren())
        for (ItemTreeNode* child : item->GetChildren())
            AddRowFor(child, item);
}

void ItemTree::AddOneItem(ItemTreeNode* item, ItemTreeNode* parent)
{
    AddRowFor(item, parent);
    LayoutRows();
}

void ItemTree::AddItems(std::vector<ItemTreeNode*>& items, ItemTreeNode* parent)
{
    for (ItemTreeNode* item : items)
        AddRowFor(item, parent);
    LayoutRows();
}

void ItemTree::EmptyTree()
{
    // The flag covers the end of editing as well as the removal. Editing ends while the maps are
    // still filled, so a text committed at that moment finds its item in SetCellString. The maps'
    // shared pointers also keep the rows alive until RemoveAllRows is done.
    m_clearing = true;
    EndEditCellOfRow();
    RemoveAllRows();
    m_rowToItem.clear();
    m_itemToRow.clear();
    m_clearing = false;
    LayoutRows();
}

// The pointer is borrowed from the map and is good until the tree is emptied or destroyed.
ItemTree::Row* ItemTree::GetRow(ItemTreeNode* item) const
{
    auto it = m_itemToRow.find(item);
    return it == m_itemToRow.end() ? nullptr : it->second.get();
}

ItemTree::Row* ItemTree::GetTopLevelRow(unsigned index) const
{
    const auto& top = GetTopLevelRows();
    return index < top.size() ? top[index].get() : nullptr;
}

ItemTreeNode* ItemTree::GetItemTreeNode(const Row* row) const
{
    // A null row is never a key, so it gives null like any row without an item; callers rely on
    // this and pass rows unchecked.
    auto it = m_rowToItem.find(row);
    return it == m_rowToItem.end() ? nullptr : it->second.second;
}

void ItemTree::GetSelectedItems(std::vector<ItemTreeNode*>& items) const
{
    // Earlier contents are replaced. Selected rows without an item are skipped, so the list can be
    // shorter than GetSelCount says.
    items.clear();
    for (Row* row : GetSelectedRows())
        if (ItemTreeNode* item = GetItemTreeNode(row))
            items.push_back(item);
}

ItemTreeNode* ItemTree::GetSingleSelectedItem() const
{
    const auto rows = GetSelectedRows();
    return rows.size() == 1 ? GetItemTreeNode(rows.front()) : nullptr;
}

void ItemTree::SelectAndRevealRow(ItemTreeNode* item)
{
    Row* row = GetRow(item);
    if (!row)
        return;
    // Revealing opens the rows above, and the layout then gives the newly shown rows their places
    // before the row is selected.
    RevealRow(row);
    LayoutRows();
    SelectRow(row, true, true);
}

std::vector<ItemTreeNode*> ItemTree::GetOpenedItems() const
{
    std::vector<ItemTreeNode*> items;
    for (Row* row : GetOpenedRows())
        if (ItemTreeNode* item = GetItemTreeNode(row))
            items.push_back(item);
    return items;
}

bool ItemTree::IsRowVisible(ItemTreeNode* item) const
{
    Row* row = GetRow(item);
    if (!row)
        return false;
    const auto& opened = GetOpenedRows();
    return std::find(opened.begin(), opened.end(), row) != opened.end();
}

ItemTreeNode* ItemTree::GetNextOpenedRow(ItemTreeNode* item) const
{
    Row* row = GetRow(item);
    const auto& opened = GetOpenedRows();
    // An item without a row counts as not found, so one test covers it and a row under a closed
    // parent. With A, B, C opened, B gives C and C gives null.
    auto it = row ? std::find(opened.begin(), opened.end(), row) : opened.end();
    if (it == opened.end() || it + 1 == opened.end())
        return nullptr;
    return GetItemTreeNode(*(it + 1));
}

ItemTreeNode* ItemTree::GetPreviousOpenedRow(ItemTreeNode* item) const
{
    Row* row = GetRow(item);
    const auto& opened = GetOpenedRows();
    // The same search in the other direction: with A, B, C opened, B gives A and A gives null.
    auto it = row ? std::find(opened.begin(), opened.end(), row) : opened.end();
    if (it == opened.end() || it == opened.begin())
        return nullptr;
    return GetItemTreeNode(*(it - 1));
}

void ItemTree::SetCellCheckBox(ItemTreeNode* item, std::shared_ptr<nubraui::controls::UI_Checkbox> box)
{
    Row* row = GetRow(item);
    if (!row)
        return;
    const nubraui::controls::UI_ViewP cell = row->GetCellView(0);
    // The old box goes first, so replacing one does not leave two in the cell. The local shared
    // pointer keeps it alive through its removal.
    if (auto old = CheckBoxOfRow(row))
        cell->RemoveChild(old.get());
    if (box) {
        // Before the first layout the cell has no height, so the standard row height stands in:
        // (18 - 14) / 2 puts the box 2 below the cell's top. In a row lower than the box the
        // offset stops at 0.
        const float height = row->GetCellRect(0).height > 0 ? row->GetCellRect(0).height : kRowHeight;
        box->SetFrame({2, std::max(0.0f, (height - kCheckBoxSize) / 2), kCheckBoxSize, kCheckBoxSize});
        box->SetVisible(true);
        cell->AppendChild(std::move(box));
    }
    Redraw();
}

std::shared_ptr<nubraui::controls::UI_Checkbox> ItemTree::CheckBoxOfRow(const Row* row) const
{
    // Peeks at the cell view and accepts that there is none, as this runs for rows that never got
    // a box, also while drawing.
    const nubraui::controls::UI_ViewP cell = row ? row->PeekCellView(0) : nullptr;
    if (!cell)
        return nullptr;
    for (const nubraui::controls::UI_ViewP& child : cell->GetChildren())
        if (auto box = std::dynamic_pointer_cast<nubraui::controls::UI_Checkbox>(child))
            return box;
    return nullptr;
}

std::shared_ptr<nubraui::controls::UI_Checkbox> ItemTree::GetCellCheckBox(ItemTreeNode* item) const
{
    return CheckBoxOfRow(GetRow(item));
}

// Walks through all rows and compares cell views, so the cost grows with the tree. The box must be
// a direct child of the cell view.
ItemTreeNode* ItemTree::GetItemNodeFromCheckBox(const nubraui::controls::UI_Checkbox* box) const
{
    const nubraui::controls::UI_View* cell = box ? box->GetParentView() : nullptr;
    if (!cell)
        return nullptr;
    for (const auto& [row, entry] : m_rowToItem)
        if (row->PeekCellView(0).get() == cell)
            return entry.second;
    return nullptr;
}

// The same place as the frame set in SetCellCheckBox, but in content coordinates: a cell at x 0, y
// 38 and 18 high gives a square at 2, 40. Drawing and the press test share it, so a change here
// has to be made in that frame too.
RectF ItemTree::CheckBoxRect(const Row& row) const
{
    const RectF cell = row.GetCellRect(0);
    return {cell.x + 2, cell.y + std::max(0.0f, (cell.height - kCheckBoxSize) / 2), kCheckBoxSize, kCheckBoxSize};
}

void ItemTree::DrawCheckBox(nubraui::drawbot::Drawbot& drawbot, const Row& row, const nubraui::controls::UI_Checkbox& box)
{
    const RectF r = CheckBoxRect(row);
    const nubraui::drawbot::RectT<float> square{r.x, r.y, r.x + r.width, r.y + r.height};
    // Greyed when either the box or the whole tree is disabled.
    const bool enabled = box.IsEnabled() && IsEnabled();
    drawbot.FillRect(square, {1, 1, 1, 1});
    drawbot.StrokeRect(square, enabled ? nubraui::drawbot::ColorRGBA{0.3f, 0.3f, 0.3f, 1}
                                       : nubraui::drawbot::ColorRGBA{0.7f, 0.7f, 0.7f, 1},
                       1);
    // Only the value 1 draws the tick; any other value leaves the square empty.
    if (box.GetValue() != 1)
        return;
    const nubraui::drawbot::ColorRGBA tick =
        enabled ? nubraui::drawbot::ColorRGBA{0.1f, 0.1f, 0.1f, 1} : nubraui::drawbot::ColorRGBA{0.6f, 0.6f, 0.6f, 1};
    // Two strokes, down from (3, 7) to (6, 11) and up to (11, 3), measured from the square's
    // corner. They are fixed for a square of 14 and do not follow kCheckBoxSize.
    drawbot.StrokeLine(r.x + 3, r.y + 7, r.x + 6, r.y + 11, tick, 2);
    drawbot.StrokeLine(r.x + 6, r.y + 11, r.x + 11, r.y + 3, tick, 2);
}

void ItemTree::NotifyOfSelectionChanged()
{
    if (!m_controller || m_clearing)
        return;
    // The list lives only for this call, so a container that needs the selection later has to copy
    // it.
    std::vector<ItemTreeNode*> selected;
    GetSelectedItems(selected);
    m_controller->SelectionChangedHandler(selected);
}

void ItemTree::EditItem(Row* row, unsigned column, bool scrollIntoView)
{
    if (!row)
        return;
    if (scrollIntoView) {
        const float visible = GetScrollViewRectF().width;
        const ItemTreeNode* item = GetItemTreeNode(row);
        const float labelWidth = item ? MeasureCellString(nullptr, item->GetLabel(0)) : 0;
        // Leaves 10 beyond the label's end. A label 250 wide in a visible width of 200 gives 260 -
        // 200 = 60 as the new left edge; one 100 wide gives 0.
        const float left = labelWidth + 10 > visible ? labelWidth + 10 - visible : 0;
        ScrollRowIntoView(row);
        // The offset is the present left edge minus the wanted one, so it is read after
        // ScrollRowIntoView, which may have moved the view.
        OffsetScroll(GetViewedContentRectF().x - left, 0);
    }
    EditCellOfRow(row, column);
}

nubraui::drawbot::BufferImageP ItemTree::GetPngForTreeItem(Row* row, unsigned column) const
{
    if (!m_controller)
        return nullptr;
    // The controller is asked even for a row without an item and then gets null, as it does from
    // DragReorderGetImageForRow, so its answer must cope with that.
    return m_controller->GetPngForTreeItem(GetItemTreeNode(row), column);
}

std::u16string ItemTree::OnCellSortDataRequest(Row* row, uint32_t column)
{
    ItemTreeNode* item = GetItemTreeNode(row);
    // A row without an item sorts as an empty text, before all labelled rows. A subclass can
    // return another sort text here without touching the comparison.
    return item ? item->GetLabel(column) : std::u16string();
}

bool ItemTree::OnSortIsRowLess(Row* a, Row* b)
{
    const CString first(OnCellSortDataRequest(a, 0).c_str());
    const CString second(OnCellSortDataRequest(b, 0).c_str());
    // Strictly less: "apple" and "Apple" come out as neither before the other, which an ordering
    // needs for equal rows.
    return first.CompareNoCase(second) < 0;
}

void ItemTree::SortTree()
{
    // A header row without a sort column keeps the host's order.
    if (const auto* header = GetHeaderRow(); header && header->GetSortColumn() == 0)
        return;
    // Sorts through the virtual comparison, so a subclass sets the order there. A tree without any
    // header row is sorted too.
    SortRows([this](Row* a, Row* b) { return OnSortIsRowLess(a, b); });
    LayoutRows();
}

bool ItemTree::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key)
{
    // The container has the first say: a key it takes, even an arrow key, never reaches the tree's
    // own navigation.
    if (m_controller && m_controller->KeyboardEventHandler(key))
        return true;
    return UI_MultiColumnTree_Kesto::UI_DoKeyboardEvent(node, key);
}

bool ItemTree::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    // Releases, moves and context-menu clicks skip all the special cases below and go to the base
    // tree unchanged.
    if (mouse.GetAction() == nubraui::ui::MouseEvent::kPress && !mouse.IsContextMenuClick()) {
        const PointF p = mouse.GetPosition();
        // The header row (at the top of the visible part) is no row;
        // without an empty selection a press where no row is changes
        // nothing.
        if (p.y < GetViewedContentRectF().y + HeaderHeight())
            return true;
        Row* pressed = RowAtHeight(p.y);
        if (!m_supportNoneSelected && !pressed)
            return true;
        // A press on a row's check box toggles the box and leaves the
        // selection alone.
        if (pressed && mouse.GetButton() == 1) {
            if (auto box = CheckBoxOfRow(pressed)) {
                const RectF r = CheckBoxRect(*pressed);
                // The target is 2 wider than the box on both sides: a box at x 2 takes presses
                // from 0 up to 18. It spans the row's full height, whose lower end RowAtHeight has
                // already checked. A disabled box swallows the press as well.
                if (p.x >= r.x - 2 && p.x < r.x + r.width + 2 && p.y >= pressed->GetCellRect(0).y) {
                    if (IsEnabled() && box->IsEnabled())
                        box->Toggle();
                    Redraw();
                    return true;
                }
            }
        }
        bool handled;
        // The base tree would extend the selection on a modifier key, so in single mode it gets a
        // copy of the event without modifiers. The row-press callback further down still hears the
        // real ones.
        if (!m_supportMultipleSelections && mouse.GetModifiers() != 0) {
            const nubraui::ui::MouseEvent plain(mouse.GetAction(), mouse.GetButton(), mouse.GetClickCount(), p, 0,
                                                mouse.GetPlatformEvent());
            handled = UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, plain);
        } else {
            handled = UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, mouse);
        }
        // The press is told once the row is selected.
        if (pressed && mouse.GetButton() == 1 && mouse.GetClickCount() <= 1 && m_rowPress) {
            // Called through a copy, so the callback may replace or clear m_rowPress without
            // destroying itself while it runs. The second press of a double click is not told
            // here.
            RowPressCallback callback = m_rowPress;
            callback(pressed, p, mouse.GetModifiers(), ColumnAtPoint(pressed, p));
        }
        return handled;
    }
    return UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, mouse);
}

void ItemTree::NotifyOfRowOpenChanged(Row* row, bool open)
{
    if (m_rowOpenChanged) {
        // A copy for the same reason as in the press handler: the callback may set another one.
        RowOpenChangedCallback callback = m_rowOpenChanged;
        callback(row, open);
    }
}

// Uses the same slot as SetRowPressCallback, so whichever is set last wins. An empty callback
// clears the slot instead of being wrapped, because calling an empty std::function throws.
void ItemTree::SetRowPressedCallback(RowPressedCallback callback)
{
    if (!callback) {
        SetRowPressCallback({});
        return;
    }
    SetRowPressCallback([this, callback](Row* row, PointF, uint8_t, unsigned column) {
        callback(GetItemTreeNode(row), column);
    });
}

// Looks at x only. Spans include their left edge and not their right: with cells 150 wide from 0,
// x 149 is column 0 and x 150 is column 1. A point right of the last column also gives 0.
unsigned ItemTree::ColumnAtPoint(Row* row, PointF point) const
{
    unsigned column = 0;
    if (!row)
        return column;
    for (uint32_t c = 0; c < GetNumberOfColumns(); ++c) {
        const RectF r = row->GetCellRect(c);
        if (point.x >= r.x && point.x < r.x + r.width)
            column = c;
    }
    return column;
}

void ItemTree::UI_SizeChanged()
{
    UI_MultiColumnTree_Kesto::UI_SizeChanged();
    if (m_sizeChanged) {
        std::function<void()> callback = m_sizeChanged;
        callback();
    }
}

ItemTree::Row* ItemTree::RowAtHeight(float y) const
{
    for (Row* row : GetOpenedRows()) {
        const RectF r = row->GetCellRect(0);
        // One more than the row height, so a press on the grid line under a row still belongs to
        // it: a row at 20 with height 18 takes 20 up to 39. The rectangles already include the
        // shift below the header.
        if (y >= r.y && y < r.y + GetRowHeight() + 1)
            return row;
    }
    return nullptr;
}

void ItemTree::NotifyOfRowDoubleClicked(Row* row, PointF point, uint8_t, int)
{
    if (!row)
        return;
    // The column whose span holds the point (the row's cells side by side).
    const uint32_t column = ColumnAtPoint(row, point);
    // Inline editing takes the double click for itself; the controller hears of it only when
    // editing is off.
    if (m_supportInlineEdit) {
        EditItem(row, column, false);
        return;
    }
    if (!m_controller)
        return;
    std::vector<ItemTreeNode*> selected;
    GetSelectedItems(selected);
    m_controller->DoubleClickHandler(selected, column);
}

nubraui::drawbot::BufferImageP ItemTree::DragReorderGetImageForRow(Row*)
{
    // Asked without an item, so the same image is dragged whichever row is taken.
    return m_controller ? m_controller->GetPngForTreeItem(nullptr, 0) : nullptr;
}

std::u16string ItemTree::GetCellString(Row* row, uint32_t column)
{
    ItemTreeNode* item = GetItemTreeNode(row);
    return item ? item->GetLabel(column) : std::u16string();
}

bool ItemTree::SetCellString(Row* row, uint32_t column, const std::u16string& text)
{
    ItemTreeNode* item = GetItemTreeNode(row);
    // The tree keeps no copy of the text. Unless the container puts it into the item's label,
    // GetCellString returns the old label again.
    if (m_controller && item)
        m_controller->EditItemHandler(item, CString(text.c_str()), column);
    return true;
}

// Gives the in-place editor's text area. For a column-0 cell at x 0, 150 wide, with an icon 16
// wide and a check box, the steps add 19, 18 and 3: x becomes 40 and the width 110.
RectF ItemTree::GetCellTextRect(Row* row, uint32_t column)
{
    if (!row)
        return {};
    RectF rect = row->GetCellRect(column);
    // The column-0 icon makes room in every column.
    if (auto icon = GetPngForTreeItem(row, 0)) {
        const float shift = static_cast<float>(icon->Width()) + 3;
        rect.x += shift;
        rect.width -= shift;
    }
    if (column == 0 && CheckBoxOfRow(row)) {
        rect.x += kCheckBoxSize + 4;
        rect.width -= kCheckBoxSize + 4;
    }
    rect.x += 3;
    rect.width -= 3;
    return rect;
}

// Draws from y 0 and knows nothing of scrolling; the caller moves the drawing to where the header
// belongs. It takes any multi-column tree, not just an ItemTree.
void DrawTreeHeader(UI_MultiColumnTree& tree, nubraui::drawbot::Drawbot& drawbot, float right, const TreeHeaderLook& look)
{
    nubraui::controls::UI_MultiColumnTreeHeaderRow* header = tree.GetHeaderRow();
    if (!header)
        return;
    constexpr float kHeight = ItemTree::kHeaderHeight;
    const nubraui::drawbot::ColorRGBA& line = look.lines;
    drawbot.FillRect({0, 0, right, kHeight}, nubraui::ui::GetColor(nubraui::ui::kRulerBackground));
    const nubraui::drawbot::ColorRGBA text = nubraui::ui::GetColor(nubraui::ui::kListText);
    float x = look.left;
    for (uint32_t i = 0; i < tree.GetNumberOfColumns(); ++i) {
        const float width = tree.GetColumnWidth(i);
        // Widths go by position, titles and the sort column by the id found at that position. An
        // id of 0 stands for no sort column, so it never gets a triangle.
        const uint32_t id = header->GetColumnAt(i);
        const std::u16string title = header->GetColumnTitle(id);
        if (!title.empty())
            drawbot.DrawTextInWidth(title.c_str(), x + 6, kHeight * 0.5f + 4, ItemTree::kCellFontPoints, text,
                                    width - look.titleMargin);
        if (id != 0 && id == header->GetSortColumn() && header->IsSortIndicatorShown() && width > 16) {
            // The sort direction: a small triangle at the column's right.
            const float cx = x + width - 10;
            // Four strokes 7, 5, 3 and 1 long form the triangle. Ascending runs from y 12 up to 9
            // and points up; descending runs from 8 down to 11 and points down.
            const float top = header->IsSortDirectionAscending() ? 12.0f : 8.0f;
            const float step = header->IsSortDirectionAscending() ? -1.0f : 1.0f;
            for (int k = 0; k < 4; ++k)
                drawbot.StrokeLine(cx - 3.5f + k, top + step * k, cx + 3.5f - k, top + step * k, text, 1);
        }
        x += width;
        drawbot.StrokeLine(x - 0.5f, 3, x - 0.5f, kHeight - 3, line, 1);
    }
    drawbot.StrokeLine(0, kHeight - 0.5f, right, kHeight - 0.5f, line, 1);
}

// Adds to the rectangles as they are, so it must run exactly once after each fresh layout; a
// second run would move the rows again.
void ShiftRowsBelowHeader(nubraui::controls::UI_MultiColumnTree& tree, float height)
{
    if (height <= 0)
        return;
    for (nubraui::controls::UI_MultiColumnTreeRow* row : tree.GetOpenedRows())
        for (uint32_t c = 0; c < tree.GetNumberOfColumns(); ++c) {
            RectF rect = row->GetCellRect(c);
            rect.y += height;
            row->SetCellRect(c, rect);
        }
    // The header takes its height of the content: the last row can be
    // scrolled into view.
    if (nubraui::ui::UI_ScrollView* scroll = tree.UI_GetScrollViewAncestor()) {
        // The tree fills at least the visible part, while the scroll view learns the true height.
        // With a header of 20 and 200 visible, rows 300 high give 320 for both; rows 100 high give
        // a tree of 200 and a content of 120.
        const RectF content = tree.GetContentRect();
        const RectF visible = scroll->UI_GetLocalRectF();
        tree.UI_SetSize(std::max(content.width, visible.width), std::max(content.height + height, visible.height));
        scroll->SetContentSize({content.width, content.height + height});
    }
}

void ItemTree::LayoutRows()
{
    // The base layout sets the cells anew from the top, which is what makes the shift after it
    // correct each time.
    UI_MultiColumnTree_Kesto::LayoutRows();
    ShiftRowsBelowHeader(*this, HeaderHeight());
}

void ItemTree::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    UI_MultiColumnTree_Kesto::UI_Draw(drawbot);
    const RectF viewed = GetViewedContentRectF();
    const nubraui::drawbot::ColorRGBA line{0.75f, 0.75f, 0.75f, 1.0f};
    // Lines and header reach the wider of content and view, so they do not stop short when the
    // columns are narrower than the window.
    const float right = std::max(GetContentRect().width, viewed.x + viewed.width);
    if (m_gridHorizontal)
        for (Row* row : GetOpenedRows()) {
            const RectF cell = row->GetCellRect(0);
            const float y = cell.y + cell.height + 0.5f;
            drawbot.StrokeLine(0, y, right, y, line, 1);
        }
    if (m_gridVertical) {
        float x = 0;
        // No line after the last column: three columns of 150 get lines at 149.5 and 299.5.
        // Writing c + 1 also avoids wrapping below zero when there are no columns.
        for (uint32_t c = 0; c + 1 < GetNumberOfColumns(); ++c) {
            x += GetColumnWidth(c);
            drawbot.StrokeLine(x - 0.5f, HeaderHeight(), x - 0.5f, viewed.y + viewed.height, line, 1);
        }
    }
    // The header stays at the top of the visible part, over the rows that
    // scrolled under it.
    drawbot.SaveState();
    // Moved only vertically, so the titles still scroll sideways with their columns. The saved
    // state keeps the shift from affecting later drawing.
    drawbot.Translate(0, viewed.y);
    DrawTreeHeader(*this, drawbot, right);
    drawbot.RestoreState();
}

void ItemTree::DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column, const RectF& rect)
{
    ItemTreeNode* item = GetItemTreeNode(&row);
    if (!item || rect.width <= 0)
        return;
    RectF textRect = rect;
    if (column == 0)
        if (auto box = CheckBoxOfRow(&row)) {
            DrawCheckBox(drawbot, row, *box);
            // A custom callback gets the full cell, not the part right of the box, and runs after
            // the box is drawn, so it must leave that room itself.
            if (!m_drawCell) {
                textRect.x += kCheckBoxSize + 4;
                textRect.width -= kCheckBoxSize + 4;
            }
        }
    if (m_drawCell) {
        m_drawCell(drawbot, item, column, rect);
        return;
    }
    if (auto icon = GetPngForTreeItem(&row, column)) {
        const float iconWidth = static_cast<float>(icon->Width());
        // The icon sits on the cell's bottom edge, so one taller than the row reaches above it.
        // Half opacity marks a disabled tree.
        drawbot.DrawImageWithOpacity(*icon, rect.x + 3, rect.y + rect.height - static_cast<float>(icon->Height()),
                                     IsEnabled() ? 1.0f : 0.5f);
        textRect.x += iconWidth + 3;
        textRect.width -= iconWidth + 3;
    }
    if (IsEnabled())
        DrawCellString(drawbot, textRect, item->GetLabel(column));
    else
        DrawDisabledCellString(drawbot, textRect, item->GetLabel(column));
}

} // namespace tarvel::controls
