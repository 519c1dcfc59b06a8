// Clicks on the rows of an item tree, as the user makes them: presses of
// the primary button on a row's label, found by its column-0 text.
#pragma once

#include <string>

#include "Dialogs/ItemTree.h"

namespace itemtreetest {

// The item of the opened row labelled `label`, or null.
inline tarvel::controls::ItemTreeNode* ItemLabelled(const tarvel::controls::ItemTree& tree, const std::u16string& label)
{
    for (nubraui::controls::UI_MultiColumnTreeRow* row : tree.GetOpenedRows())
        if (tarvel::controls::ItemTreeNode* item = tree.GetItemTreeNode(row); item && item->GetLabel(0) == label)
            return item;
    return nullptr;
}

// The point on the item's label (content coordinates), past a cell check box.
inline nubraui::controls::PointF LabelPoint(const tarvel::controls::ItemTree& tree, tarvel::controls::ItemTreeNode* item)
{
    const tarvel::controls::ItemTree::Row* row = tree.GetRow(item);
    const nubraui::controls::RectF cell = row ? row->GetCellRect(0) : nubraui::controls::RectF{};
    return {cell.x + tarvel::controls::ItemTree::kCheckBoxSize + 12, cell.y + cell.height / 2};
}

// A press (clicks 1) or a double click (a press, then a press with clicks 2)
// on the item's label; false when no opened row has the item.
inline bool ClickItem(tarvel::controls::ItemTree& tree, tarvel::controls::ItemTreeNode* item, int clicks = 1)
{
    if (!item || !tree.GetRow(item))
        return false;
    const nubraui::controls::PointF at = LabelPoint(tree, item);
    for (int n = 1; n <= clicks; ++n) {
        tree.UI_DoMouseEvent(&tree, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, n, at, 0));
        tree.UI_DoMouseEvent(&tree, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, n, at, 0));
    }
    return true;
}

inline bool ClickLabel(tarvel::controls::ItemTree& tree, const std::u16string& label, int clicks = 1)
{
    return ClickItem(tree, ItemLabelled(tree, label), clicks);
}

} // namespace itemtreetest
