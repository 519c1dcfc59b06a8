// The least list and tree control of dialogs, until the item tree of the
// dialog framework lands: nodes with labels and children, a tree view that
// lists them (children indented below their parent), a selection, a
// controller and the container that hears single and double clicks.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nubraui/controls/Controls.h"

namespace nubraui::drawbot {
class Drawbot;
}

namespace tarvel::controls {

// A node of the tree. Its children are not owned: whoever builds the nodes
// deletes them.
class ItemTreeNode {
public:
    virtual ~ItemTreeNode() = default;
    virtual std::u16string GetLabel(unsigned column) const { return {}; }
    bool HasChildren() const { return !m_children.empty(); }
    const std::vector<ItemTreeNode*>& GetChildren() const { return m_children; }
    void AddChild(ItemTreeNode* child);
    ItemTreeNode* GetParent() const { return m_parent; }
    void ClearChildren() { m_children.clear(); }

private:
    std::vector<ItemTreeNode*> m_children;
    ItemTreeNode* m_parent = nullptr;
};

class ItemTreeContainer {
public:
    virtual ~ItemTreeContainer() = default;
    virtual void HandleSingleClick(ItemTreeNode*) {}
    virtual void HandleDoubleClick(ItemTreeNode*, unsigned column) {}
};

class ItemTreeController {
public:
    explicit ItemTreeController(ItemTreeContainer* container) : m_container(container) {}
    ItemTreeContainer* GetContainer() const { return m_container; }

private:
    ItemTreeContainer* m_container;
};

class ItemTree : public nubraui::controls::UI_View {
public:
    static constexpr float kRowHeight = 20;
    static constexpr float kCellFontSize = 11;
    static constexpr float kIndent = 14;

    ItemTree() { m_wantsFocus = true; }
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
    bool IsItemOpen(const ItemTreeNode* item) const;
    void SetItemOpen(ItemTreeNode* item, bool open);
    void ToggleItemExpand(ItemTreeNode* item) { SetItemOpen(item, !IsItemOpen(item)); }

private:
    void AddRows(ItemTreeNode* item, int depth);
    void RebuildRows();
    std::vector<const ItemTreeNode*> m_closed;

    ItemTreeController* m_controller = nullptr;
    std::vector<ItemTreeNode*> m_top;
    std::vector<std::pair<ItemTreeNode*, int>> m_rows;
    ItemTreeNode* m_selected = nullptr;
    float m_columnWidth = 0;
    bool m_gridHorizontal = true;
    bool m_gridVertical = true;
};
using ItemTreeP = std::shared_ptr<ItemTree>;

} // namespace tarvel::controls
