/*
 * Shows a tree of nodes as a flat list of rows. The top-level nodes and the set of closed nodes
 * are the source; RebuildRows derives the row list from them, and drawing, hit testing and row
 * walking all read that list, so a change of structure must end in a rebuild. Clicks and keys go
 * through the controller to its container, after the tree has updated its own selection. The tree
 * refers to nodes by raw pointer and does not delete them, so they must stay alive until Empty is
 * called.
 */
#include "Dialogs/standin/ItemTree.h"

#include "nubraui/drawbot/Drawbot.h"

#include <algorithm>

namespace tarvel::controls {

// Only the controller is used. It is not owned, and it is asked for its container anew at each
// event, so it has to outlive the last one.
void ListItemTree::InitTree(ItemTreeController* controller, bool, bool, bool, bool, bool, int)
{
    m_controller = controller;
}

void ListItemTree::SetGridLines(bool horizontal, bool vertical)
{
    m_gridHorizontal = horizontal;
    m_gridVertical = vertical;
    UI_Invalidate();
}

// Check boxes and closed states are keyed by node address, so they go too; otherwise a new node at
// a reused address would inherit them. The controller, callbacks and column width stay.
void ListItemTree::Empty()
{
    m_checkBoxes.clear();
    m_top.clear();
    m_rows.clear();
    m_closed.clear();
    m_selected = nullptr;
    UI_Invalidate();
}

// Lists a parent before its children, depth first. With A open and its child B closed, the rows
// are A at depth 0 and B at depth 1, and B's children are left out.
void ListItemTree::AddRows(ItemTreeNode* item, int depth)
{
    m_rows.emplace_back(item, depth);
    if (!IsItemOpen(item))
        return;
    for (ItemTreeNode* child : item->GetChildren())
        AddRows(child, depth + 1);
}

void ListItemTree::RebuildRows()
{
    m_rows.clear();
    for (ItemTreeNode* top : m_top)
        AddRows(top, 0);
    if (m_rowVisible) {
        // The callback may open, close or add items, which rebuilds m_rows, so the loop walks a
        // copy. Such a change reports the rows again from inside the callback, which therefore has
        // to settle and not change the tree every time.
        const auto rows = m_rows;
        for (const auto& [item, depth] : rows)
            m_rowVisible(item);
    }
    UI_Invalidate();
}

// Rows already listed are reported at once, so the callback can be set before or after the tree is
// filled. An empty callback ends the reports.
void ListItemTree::SetRowVisibilityChangedCallback(RowVisibilityCallback callback)
{
    m_rowVisible = std::move(callback);
    if (m_rowVisible) {
        const auto rows = m_rows;
        for (const auto& [item, depth] : rows)
            m_rowVisible(item);
    }
}

// Visible means listed, with no closed row above it; scrolling plays no part.
bool ListItemTree::IsRowVisible(const ItemTreeNode* item) const
{
    for (const auto& [row, depth] : m_rows)
        if (row == item)
            return true;
    return false;
}

void ListItemTree::DrawCellString(nubraui::drawbot::Drawbot& drawbot, ItemTreeNode* item, const std::u16string& text,
                              const nubraui::drawbot::RectT<float>& rect) const
{
    // White ink is for the blue bar that UI_Draw puts behind the selected row.
    const nubraui::drawbot::ColorRGBA ink =
        item == m_selected ? nubraui::drawbot::ColorRGBA{1, 1, 1, 1} : nubraui::drawbot::ColorRGBA{0, 0, 0, 1};
    drawbot.DrawText(text.c_str(), rect.left + 5, rect.bottom - 6, kCellFontSize, ink);
}

void ListItemTree::DrawDisabledCellString(nubraui::drawbot::Drawbot& drawbot, ItemTreeNode*, const std::u16string& text,
                                      const nubraui::drawbot::RectT<float>& rect) const
{
    drawbot.DrawText(text.c_str(), rect.left + 5, rect.bottom - 6, kCellFontSize, {0.55f, 0.55f, 0.55f, 1});
}

// A null box takes the item's box away. The item need not be listed: the box is kept while its row
// is hidden and drawn again when the row returns.
void ListItemTree::SetCellCheckBox(ItemTreeNode* item, std::shared_ptr<nubraui::controls::UI_Checkbox> box)
{
    if (!item)
        return;
    if (box)
        m_checkBoxes[item] = std::move(box);
    else
        m_checkBoxes.erase(item);
    UI_Invalidate();
}

std::shared_ptr<nubraui::controls::UI_Checkbox> ListItemTree::GetCellCheckBox(const ItemTreeNode* item) const
{
    auto it = m_checkBoxes.find(item);
    return it == m_checkBoxes.end() ? nullptr : it->second;
}

ItemTreeNode* ListItemTree::GetItemNodeFromCheckBox(const nubraui::controls::UI_Checkbox* box) const
{
    if (!box)
        return nullptr;
    for (const auto& [item, cell] : m_checkBoxes)
        if (cell.get() == box)
            return const_cast<ItemTreeNode*>(item);
    // Reached when the box belongs to no row. The const_cast above is sound because
    // SetCellCheckBox takes its nodes as non-const.
    return nullptr;
}

nubraui::drawbot::RectT<float> ListItemTree::GetCellRect(const ItemTreeNode* item) const
{
    float y = 0;
    for (const auto& [row, depth] : m_rows) {
        if (row == item) {
            // The left edge is the indent alone, as the two fives cancel. The third row at depth 1
            // gives left 14, top 40 and bottom 60. The right edge is never less than the left, so
            // a deep indent cannot give a negative width.
            const float left = 5 + kIndent * static_cast<float>(depth) - 5;
            return {left, y, std::max(left, std::max(GetFrame().width, m_columnWidth)), y + kRowHeight};
        }
        y += kRowHeight;
    }
    return {0, 0, 0, 0};
}

std::vector<ItemTreeNode*> ListItemTree::GetOpenedRows() const
{
    std::vector<ItemTreeNode*> rows;
    for (const auto& [row, depth] : m_rows)
        rows.push_back(row);
    return rows;
}

ItemTreeNode* ListItemTree::GetNextOpenedRow(const ItemTreeNode* item) const
{
    // Written as i + 1 < size so that an empty list does not wrap below zero. The last row and an
    // unlisted item both give null.
    for (size_t i = 0; i + 1 < m_rows.size(); ++i)
        if (m_rows[i].first == item)
            return m_rows[i + 1].first;
    return nullptr;
}

ItemTreeNode* ListItemTree::GetPreviousOpenedRow(const ItemTreeNode* item) const
{
    for (size_t i = 1; i < m_rows.size(); ++i)
        if (m_rows[i].first == item)
            return m_rows[i - 1].first;
    return nullptr;
}

// The selection is in place before the container hears of it. A null item clears the selection and
// is not reported.
void ListItemTree::SelectRow(ItemTreeNode* item, bool notify)
{
    SelectAndRevealRow(item);
    ItemTreeContainer* container = m_controller ? m_controller->GetContainer() : nullptr;
    if (notify && container && item)
        container->HandleSingleClick(item);
}

bool ListItemTree::UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent& key)
{
    ItemTreeContainer* container = m_controller ? m_controller->GetContainer() : nullptr;
    return container && IsEnabled() && container->HandleKeyboardEvent(key);
}

bool ListItemTree::IsItemOpen(const ItemTreeNode* item) const
{
    // Closed items are the ones recorded, so an item the tree has not seen before counts as open.
    return std::find(m_closed.begin(), m_closed.end(), item) == m_closed.end();
}

void ListItemTree::SetItemOpen(ItemTreeNode* item, bool open)
{
    // Leaving when nothing changes also guarantees that the find below succeeds, since erasing the
    // end iterator would be undefined.
    if (!item || open == IsItemOpen(item))
        return;
    if (open)
        m_closed.erase(std::find(m_closed.begin(), m_closed.end(), item));
    else
        m_closed.push_back(item);
    RebuildRows();
}

void ListItemTree::AddOneItem(ItemTreeNode* item, ItemTreeNode* parent)
{
    if (!item)
        return;
    // A child already linked to its parent is not added twice, so prepared subtrees can be passed
    // in. Top-level items are not checked and should be added once.
    if (parent && std::find(parent->GetChildren().begin(), parent->GetChildren().end(), item) ==
                      parent->GetChildren().end())
        parent->AddChild(item);
    if (!parent)
        m_top.push_back(item);
    // Every add rebuilds the whole list, so the visibility callback hears of the earlier rows
    // again.
    RebuildRows();
}

void ListItemTree::SetColumnWidth(unsigned column, float width)
{
    if (column == 0)
        m_columnWidth = width;
    UI_Invalidate();
}

float ListItemTree::GetColumnWidth(unsigned column) const
{
    return column == 0 ? m_columnWidth : 0;
}

void ListItemTree::SelectAndRevealRow(ItemTreeNode* item)
{
    m_selected = item;
    bool opened = false;
    // Each closed ancestor is opened directly instead of through SetItemOpen, so that one rebuild
    // serves them all. A null item just clears the selection.
    for (ItemTreeNode* above = item ? item->GetParent() : nullptr; above; above = above->GetParent())
        if (!IsItemOpen(above)) {
            m_closed.erase(std::find(m_closed.begin(), m_closed.end(), above));
            opened = true;
        }
    if (opened)
        RebuildRows();
    UI_Invalidate();
}

std::pair<float, float> ListItemTree::MeasureCellString(nubraui::drawbot::Drawbot*, const std::u16string& text)
{
    const nubraui::controls::SizeF size = nubraui::controls::MeasureText(text, kCellFontSize);
    return {std::max(0.0f, size.width), size.height};
}

void ListItemTree::UI_UserClickedRow(size_t row, int clickCount)
{
    if (row >= m_rows.size() || !IsEnabled())
        return;
    ItemTreeNode* item = m_rows[row].first;
    // Selected before the container is called, so its handler can read the new selection. The item
    // is not used after the handler returns, which leaves the handler free to empty the tree.
    m_selected = item;
    UI_Invalidate();
    ItemTreeContainer* container = m_controller ? m_controller->GetContainer() : nullptr;
    if (!container)
        return;
    if (clickCount >= 2)
        container->HandleDoubleClick(item, 0);
    else
        container->HandleSingleClick(item);
}

bool ListItemTree::UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() != nubraui::ui::MouseEvent::kPress || event.GetButton() != 1)
        return false;
    const float y = event.GetPosition().y;
    // Must come before the cast, because converting a negative float to size_t is undefined. A y
    // of 45 gives 45 / 20 = 2.25, hence row 2.
    if (y < 0)
        return false;
    const size_t row = static_cast<size_t>(y / kRowHeight);
    if (row < m_rows.size() && IsEnabled()) {
        if (auto box = GetCellCheckBox(m_rows[row].first)) {
            const auto cell = GetCellRect(m_rows[row].first);
            const float x = event.GetPosition().x;
            // The sensitive strip is 18 wide and covers the drawn square with a small margin: at
            // depth 1 it runs from 14 to 32, the square from 16 to 30. A click there does not
            // select the row, even when the box is disabled. The local shared pointer keeps the
            // box alive if its change handler removes it from the tree.
            if (x >= cell.left && x < cell.left + kCheckBoxSize + 4) {
                if (box->IsEnabled())
                    box->Toggle();
                UI_Invalidate();
                return true;
            }
        }
    }
    UI_UserClickedRow(row, event.GetClickCount());
    return true;
}

void ListItemTree::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const auto frame = GetFrame();
    drawbot.FillRect({0, 0, frame.width, frame.height}, {1, 1, 1, 1});
    float y = 0;
    for (const auto& [item, depth] : m_rows) {
        if (item == m_selected)
            drawbot.FillRect({0, y, frame.width, y + kRowHeight}, {0.24f, 0.47f, 0.85f, 1});
        const nubraui::drawbot::ColorRGBA ink =
            item == m_selected ? nubraui::drawbot::ColorRGBA{1, 1, 1, 1} : nubraui::drawbot::ColorRGBA{0, 0, 0, 1};
        const float left = kIndent * static_cast<float>(depth);
        const nubraui::drawbot::RectT<float> cell{left, y, std::max(frame.width, m_columnWidth), y + kRowHeight};
        if (auto box = GetCellCheckBox(item)) {
            // Centres the box in the row: (20 - 14) / 2 puts it 3 below the row's top.
            const float top = y + std::max(0.0f, (kRowHeight - kCheckBoxSize) / 2);
            const nubraui::drawbot::RectT<float> square{left + 2, top, left + 2 + kCheckBoxSize, top + kCheckBoxSize};
            const bool enabled = box->IsEnabled();
            drawbot.FillRect(square, {1, 1, 1, 1});
            drawbot.StrokeRect(square, enabled ? nubraui::drawbot::ColorRGBA{0.3f, 0.3f, 0.3f, 1}
                                               : nubraui::drawbot::ColorRGBA{0.7f, 0.7f, 0.7f, 1},
                               1);
            if (box->GetValue() == 1) {
                const nubraui::drawbot::ColorRGBA tick =
                    enabled ? nubraui::drawbot::ColorRGBA{0.1f, 0.1f, 0.1f, 1} : nubraui::drawbot::ColorRGBA{0.6f, 0.6f, 0.6f, 1};
                drawbot.StrokeLine(square.left + 3, top + 7, square.left + 6, top + 11, tick, 2);
                drawbot.StrokeLine(square.left + 6, top + 11, square.left + 11, top + 3, tick, 2);
            }
        }
        // The selection bar and check box are already drawn. The cell rectangle includes the box,
        // so a callback has to start its text past left + 16 in rows that have one.
        if (m_drawCell) {
            m_drawCell(drawbot, item, 0, cell);
        } else {
            const std::u16string label = item->GetLabel(0);
            drawbot.DrawText(label.c_str(), left + 5, y + kRowHeight - 6, kCellFontSize, ink);
        }
        y += kRowHeight;
    }
    // Half a unit inside the edge, so the full width of the line falls within the frame.
    drawbot.StrokeLine(frame.width - 0.5f, 0, frame.width - 0.5f, frame.height, {0.6f, 0.6f, 0.6f, 1}, 1);
}

nubraui::controls::SizeF ListItemTree::GetPreferredSize() const
{
    const auto frame = GetFrame();
    // At least the frame's size, so a short list still fills its view: 3 rows need 60, but a frame
    // 200 high gives 200.
    return {std::max(frame.width, m_columnWidth), std::max(frame.height, kRowHeight * static_cast<float>(m_rows.size()))};
}

} // namespace tarvel::controls
