// The least list and tree control of dialogs, which the dialogs written
// before the item tree (Dialogs/ItemTree.h) still show: the items of
// Dialogs/ItemTreeNode.h listed (children indented below their parent), a
// selection, and the container hearing single and double clicks and keys.
// A file uses either this header or the item tree's, never both.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Dialogs/ItemTreeNode.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/Drawbot.h"

namespace nubraui::drawbot {
class Drawbot;
}

namespace tarvel::controls {

class ListItemTree : public nubraui::controls::UI_View {
public:
    static constexpr float kRowHeight = 20;
    static constexpr float kCellFontSize = 11;
    static constexpr float kIndent = 14;

    ListItemTree() { m_wantsFocus = true; }
    void InitTree(ItemTreeController* controller, bool, bool, bool, bool, bool, int);
    void SetGridLines(bool horizontal, bool vertical);
    bool HasGridLines() const { return m_gridHorizontal || m_gridVertical; }
    void Empty();
    // Adds the node (and its children) as a top-level row, or below parent.
    void AddOneItem(ItemTreeNode* item, ItemTreeNode* parent);
    // Keeps the order the rows were added in (no sort column is set).
    void Sort() {}
    void SetColumnWidth(unsigned column, float width);
    float GetColumnWidth(unsigned column) const;
    // The rows in display order with their depth.
    const std::vector<std::pair<ItemTreeNode*, int>>& GetRows() const { return m_rows; }
    void SelectAndRevealRow(ItemTreeNode* item);
    ItemTreeNode* GetSelectedItem() const { return m_selected; }
    // The size of a text in the cell font (width, height), width never
    // below 0; the drawing context may be null.
    static std::pair<float, float> MeasureCellString(nubraui::drawbot::Drawbot* drawbot, const std::u16string& text);

    // The user clicked a row: it is selected, then the container hears.
    void UI_UserClickedRow(size_t row, int clickCount);
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    nubraui::controls::SizeF GetPreferredSize() const override;

    // Rows with children show them while open (the default); a closed
    // row's children are left out of the rows. Selecting and revealing a
    // row opens the rows above it.
    // Cell drawing: the callback draws a row's cell (its text) over the
    // row's background in the rectangle given; without one the label is
    // drawn.
    using DrawCellCallback =
        std::function<void(nubraui::drawbot::Drawbot&, ItemTreeNode*, unsigned column, const nubraui::drawbot::RectT<float>&)>;
    void SetDrawCellOfRowCallback(DrawCellCallback callback) { m_drawCell = std::move(callback); }
    // Told of every row that became visible (every row the tree lists).
    using RowVisibilityCallback = std::function<void(ItemTreeNode*)>;
    void SetRowVisibilityChangedCallback(RowVisibilityCallback callback);
    bool IsRowVisible(const ItemTreeNode* item) const;
    // A cell's text, in the ink of an enabled or a disabled row.
    void DrawCellString(nubraui::drawbot::Drawbot& drawbot, ItemTreeNode* item, const std::u16string& text,
                        const nubraui::drawbot::RectT<float>& rect) const;
    void DrawDisabledCellString(nubraui::drawbot::Drawbot& drawbot, ItemTreeNode* item, const std::u16string& text,
                                const nubraui::drawbot::RectT<float>& rect) const;

    // Cell check boxes: a box kept for a row's first cell, drawn by the
    // tree as a 14 by 14 box at the cell's left edge; a click on it
    // toggles it (its change handler hears) unless it is disabled.
    static constexpr float kCheckBoxSize = 14;
    void SetCellCheckBox(ItemTreeNode* item, std::shared_ptr<nubraui::controls::UI_Checkbox> box);
    std::shared_ptr<nubraui::controls::UI_Checkbox> GetCellCheckBox(const ItemTreeNode* item) const;
    // The row of a cell check box, or null.
    ItemTreeNode* GetItemNodeFromCheckBox(const nubraui::controls::UI_Checkbox* box) const;
    // The rect of a row's first cell (left, top, right, bottom), empty when
    // the row is not listed.
    nubraui::drawbot::RectT<float> GetCellRect(const ItemTreeNode* item) const;

    // The rows the tree has opened (listed), in display order, and walks
    // through them; null past either end.
    std::vector<ItemTreeNode*> GetOpenedRows() const;
    ItemTreeNode* GetNextOpenedRow(const ItemTreeNode* item) const;
    ItemTreeNode* GetPreviousOpenedRow(const ItemTreeNode* item) const;
    // Selects a row as the single selection; with `notify` the container
    // hears of it as of a click.
    void SelectRow(ItemTreeNode* item, bool notify);
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;

    bool IsItemOpen(const ItemTreeNode* item) const;
    void SetItemOpen(ItemTreeNode* item, bool open);
    void ToggleItemExpand(ItemTreeNode* item) { SetItemOpen(item, !IsItemOpen(item)); }

private:
    void AddRows(ItemTreeNode* item, int depth);
    void RebuildRows();
    std::vector<const ItemTreeNode*> m_closed;
    DrawCellCallback m_drawCell;
    RowVisibilityCallback m_rowVisible;
    std::map<const ItemTreeNode*, std::shared_ptr<nubraui::controls::UI_Checkbox>> m_checkBoxes;

    ItemTreeController* m_controller = nullptr;
    std::vector<ItemTreeNode*> m_top;
    std::vector<std::pair<ItemTreeNode*, int>> m_rows;
    ItemTreeNode* m_selected = nullptr;
    float m_columnWidth = 0;
    bool m_gridHorizontal = true;
    bool m_gridVertical = true;
};
using ItemTree = ListItemTree;
using ItemTreeP = std::shared_ptr<ListItemTree>;

} // namespace tarvel::controls
