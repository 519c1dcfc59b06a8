#include "Dialogs/standin/ItemTree.h"

#include "nubraui/drawbot/Drawbot.h"

#include <algorithm>

namespace tarvel::controls {

void ItemTreeNode::AddChild(ItemTreeNode* child)
{
    if (!child)
        return;
    child->m_parent = this;
    m_children.push_back(child);
}

void ItemTree::InitTree(ItemTreeController* controller, bool, bool, bool, bool, bool, int)
{
    m_controller = controller;
}

void ItemTree::SetGridLines(bool horizontal, bool vertical)
{
    m_gridHorizontal = horizontal;
    m_gridVertical = vertical;
    UI_Invalidate();
}

void ItemTree::Empty()
{
    m_top.clear();
    m_rows.clear();
    m_closed.clear();
    m_selected = nullptr;
    UI_Invalidate();
}

void ItemTree::AddRows(ItemTreeNode* item, int depth)
{
    m_rows.emplace_back(item, depth);
    if (!IsItemOpen(item))
        return;
    for (ItemTreeNode* child : item->GetChildren())
        AddRows(child, depth + 1);
}

void ItemTree::RebuildRows()
{
    m_rows.clear();
    for (ItemTreeNode* top : m_top)
        AddRows(top, 0);
    UI_Invalidate();
}

bool ItemTree::IsItemOpen(const ItemTreeNode* item) const
{
    return std::find(m_closed.begin(), m_closed.end(), item) == m_closed.end();
}

void ItemTree::SetItemOpen(ItemTreeNode* item, bool open)
{
    if (!item || open == IsItemOpen(item))
        return;
    if (open)
        m_closed.erase(std::find(m_closed.begin(), m_closed.end(), item));
    else
        m_closed.push_back(item);
    RebuildRows();
}

void ItemTree::AddOneItem(ItemTreeNode* item, ItemTreeNode* parent)
{
    if (!item)
        return;
    if (parent && std::find(parent->GetChildren().begin(), parent->GetChildren().end(), item) ==
                      parent->GetChildren().end())
        parent->AddChild(item);
    if (!parent)
        m_top.push_back(item);
    RebuildRows();
}

void ItemTree::SetColumnWidth(unsigned column, float width)
{
    if (column == 0)
        m_columnWidth = width;
    UI_Invalidate();
}

float ItemTree::GetColumnWidth(unsigned column) const
{
    return column == 0 ? m_columnWidth : 0;
}

void ItemTree::SelectAndRevealRow(ItemTreeNode* item)
{
    m_selected = item;
    bool opened = false;
    for (ItemTreeNode* above = item ? item->GetParent() : nullptr; above; above = above->GetParent())
        if (!IsItemOpen(above)) {
            m_closed.erase(std::find(m_closed.begin(), m_closed.end(), above));
            opened = true;
        }
    if (opened)
        RebuildRows();
    UI_Invalidate();
}

std::pair<float, float> ItemTree::MeasureCellString(nubraui::drawbot::Drawbot*, const std::u16string& text)
{
    const nubraui::controls::SizeF size = nubraui::controls::MeasureText(text, kCellFontSize);
    return {std::max(0.0f, size.width), size.height};
}

void ItemTree::UI_UserClickedRow(size_t row, int clickCount)
{
    if (row >= m_rows.size() || !IsEnabled())
        return;
    ItemTreeNode* item = m_rows[row].first;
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

bool ItemTree::UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() != nubraui::ui::MouseEvent::kPress || event.GetButton() != 1)
        return false;
    const float y = event.GetPosition().y;
    if (y < 0)
        return false;
    UI_UserClickedRow(static_cast<size_t>(y / kRowHeight), event.GetClickCount());
    return true;
}

void ItemTree::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const auto frame = GetFrame();
    drawbot.FillRect({0, 0, frame.width, frame.height}, {1, 1, 1, 1});
    float y = 0;
    for (const auto& [item, depth] : m_rows) {
        if (item == m_selected)
            drawbot.FillRect({0, y, frame.width, y + kRowHeight}, {0.24f, 0.47f, 0.85f, 1});
        const nubraui::drawbot::ColorRGBA ink =
            item == m_selected ? nubraui::drawbot::ColorRGBA{1, 1, 1, 1} : nubraui::drawbot::ColorRGBA{0, 0, 0, 1};
        const std::u16string label = item->GetLabel(0);
        drawbot.DrawText(label.c_str(), 5 + kIndent * static_cast<float>(depth), y + kRowHeight - 6, kCellFontSize, ink);
        y += kRowHeight;
    }
    drawbot.StrokeLine(frame.width - 0.5f, 0, frame.width - 0.5f, frame.height, {0.6f, 0.6f, 0.6f, 1}, 1);
}

nubraui::controls::SizeF ItemTree::GetPreferredSize() const
{
    const auto frame = GetFrame();
    return {std::max(frame.width, m_columnWidth), std::max(frame.height, kRowHeight * static_cast<float>(m_rows.size()))};
}

} // namespace tarvel::controls
