// The list and tree control of the dialogs: the items a dialog's model owns
// (ItemTreeNode) shown as rows of the application's multi-column tree, the
// selection, double clicks, in-place edits and keys reported through the
// controller to the container, row icons from the controller, an optional
// header row over the columns and a case-insensitive sort.
//
// The tree never owns or deletes items; the host keeps every shown item
// alive until it has emptied or destroyed the tree. Hosts create the tree
// (or have the layout create it), create a controller with themselves as
// container, call InitTree(controller, true, false, false, false, false, 0),
// adjust the options with the setters, add items, and rebuild with
// EmptyTree followed by new additions.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs/ItemTreeNode.h"
#include "AppResources/Icons.h"
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"

namespace tarvel::controls {

// The drag data type under which the tree's rows are dragged.
inline constexpr char16_t kDragSceneDataType[] = u"KSA/DragSceneType";

// The icon of that name in the small size (or the size given), decoded
// once; null when there is none or no image supplier reads it (the rows'
// icons of the trees).
nubraui::drawbot::BufferImageP GetTreeIcon(const std::string& name, kestopro::IconSize size = kestopro::kIconSm);

class ItemTree : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    using Row = nubraui::controls::UI_MultiColumnTreeRow;
    static constexpr float kRowHeight = 18;
    static constexpr float kHeaderHeight = 20;

    ItemTree();
    ~ItemTree() override;

    void InitTree(ItemTreeController* controller, bool wantsKeyboardFocus, bool supportInlineEdit,
                  bool supportNoneSelected, bool supportMultipleSelections, bool drawGridLines, unsigned initFlags);
    ItemTreeController* GetController() const { return m_controller; }

    // A double click opens the cell's editor (on) or goes to the container
    // (off); on after construction.
    void SetSupportInlineEdit(bool support) { m_supportInlineEdit = support; }
    bool GetSupportInlineEdit() const { return m_supportInlineEdit; }
    // Off: a press where no row is keeps the selection.
    void SetSupportNoneSelected(bool support) { m_supportNoneSelected = support; }
    bool GetSupportNoneSelected() const { return m_supportNoneSelected; }
    // Off: a press with Shift or Command selects the row alone. The
    // controller's flag decides how selections are reported.
    void SetSupportMultipleSelections(bool support) { m_supportMultipleSelections = support; }
    bool GetSupportMultipleSelections() const { return m_supportMultipleSelections; }
    void SetDrawGridLines(bool horizontal, bool vertical);
    bool HasGridLines() const { return m_gridHorizontal || m_gridVertical; }
    // Adds columns (150 wide) until there are `count`; never removes any.
    void SetNumberOfColumns(uint32_t count);

    // Rows for the items (and their children, depth first), under the row
    // of `parent`, or at top level when it is null or has no row. Null items
    // add nothing.
    void AddItems(std::vector<ItemTreeNode*>& items, ItemTreeNode* parent);
    void AddOneItem(ItemTreeNode* item, ItemTreeNode* parent);
    // Removes every row and forgets every item; the selection changes the
    // removal causes are not reported.
    void EmptyTree();

    Row* GetRow(ItemTreeNode* item) const;
    Row* GetTopLevelRow(unsigned index) const;
    ItemTreeNode* GetItemTreeNode(const Row* row) const;

    // The items of the selected rows, in the tree's order.
    void GetSelectedItems(std::vector<ItemTreeNode*>& items) const;
    // The item of the selected row when exactly one row is selected.
    ItemTreeNode* GetSingleSelectedItem() const;
    size_t GetSelCount() const { return GetSelectedRows().size(); }
    // Selects the item's row alone (reported) and opens the rows above it.
    void SelectAndRevealRow(ItemTreeNode* item);

    // Starts in-place editing of a cell. With `scrollIntoView` the row comes
    // into view and, horizontally, the end of a column-0 label wider than
    // the visible area, else the view scrolls fully to the left.
    void EditItem(Row* row, unsigned column, bool scrollIntoView);
    // The controller's icon of the row's cell, or null.
    nubraui::drawbot::BufferImageP GetPngForTreeItem(Row* row, unsigned column) const;
    // The items of the opened rows, in display order.
    std::vector<ItemTreeNode*> GetOpenedItems() const;
    // The item's row is among the opened rows (its ancestors all open).
    bool IsRowVisible(ItemTreeNode* item) const;
    // The items of the opened rows next to the item's, in display order;
    // null past either end or for an item without an opened row.
    ItemTreeNode* GetNextOpenedRow(ItemTreeNode* item) const;
    ItemTreeNode* GetPreviousOpenedRow(ItemTreeNode* item) const;

    // Cell drawing: the callback draws a cell of a row that has an item,
    // in place of the item's icon and label; empty restores those.
    using DrawCellCallback = std::function<void(nubraui::drawbot::Drawbot&, ItemTreeNode*, uint32_t column,
                                                const nubraui::controls::RectF&)>;
    void SetDrawCellOfRowCallback(DrawCellCallback callback) { m_drawCell = std::move(callback); }
    // A press of the first button on a row, after the tree has selected it,
    // told with the row's item and the column under the press (through the
    // row-press callback below, which it replaces).
    using RowPressedCallback = std::function<void(ItemTreeNode*, uint32_t column)>;
    void SetRowPressedCallback(RowPressedCallback callback);

    // Cell check boxes: a box put into the view of a row's first cell, a
    // kCheckBoxSize square at the cell's left edge, centred vertically. The
    // tree draws it (ticked, empty, greyed while disabled) and a press on
    // it toggles an enabled box, which notifies the box's change handler;
    // the cell's text starts right of it. Null takes the row's box away.
    static constexpr float kCheckBoxSize = 14;
    void SetCellCheckBox(ItemTreeNode* item, std::shared_ptr<nubraui::controls::UI_Checkbox> box);
    // The first check box among the views of the item's first cell, or null.
    std::shared_ptr<nubraui::controls::UI_Checkbox> GetCellCheckBox(ItemTreeNode* item) const;
    // The item of the row whose first cell holds the box, or null.
    ItemTreeNode* GetItemNodeFromCheckBox(const nubraui::controls::UI_Checkbox* box) const;

    // Orders every level by column 0, letter case ignored; a tree whose
    // header row names no sort column keeps the order the rows came in.
    void SortTree();

    // ----- The multi-column tree's hooks.
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    void NotifyOfRowDoubleClicked(Row* row, nubraui::controls::PointF point, uint8_t modifiers, int clicks) override;
    // A row opened or closed by its triangle or the arrow keys: the
    // callback (SetRowOpenChangedCallback) hears the row and its new state.
    void NotifyOfRowOpenChanged(Row* row, bool open) override;
    // Rows never move by dropping.
    void DropReorderItem(Row*, Row*) override {}
    nubraui::drawbot::BufferImageP DragReorderGetImageForRow(Row* row) override;
    std::u16string GetCellString(Row* row, uint32_t column) override;
    // A committed edit: the item and the text go to the container; the
    // edit is always accepted.
    bool SetCellString(Row* row, uint32_t column, const std::u16string& text) override;
    nubraui::controls::RectF GetCellTextRect(Row* row, uint32_t column) override;
    void LayoutRows() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                  const nubraui::controls::RectF& rect) override;
    virtual std::u16string OnCellSortDataRequest(Row* row, uint32_t column);
    virtual bool OnSortIsRowLess(Row* a, Row* b);
    nubraui::controls::SizeF GetPreferredSize() const override { return {200, 120}; }

    // The selection changed: the controller hears, unless EmptyTree runs.
    void NotifyOfSelectionChanged();

    // A plain press of the primary button on a row, after the tree has
    // selected it: the row, the point in content coordinates, the
    // modifier keys and the column whose span holds the point.
    using RowPressCallback = std::function<void(Row* row, nubraui::controls::PointF point, uint8_t modifiers,
                                                unsigned column)>;
    void SetRowPressCallback(RowPressCallback callback) { m_rowPress = std::move(callback); }
    using RowOpenChangedCallback = std::function<void(Row* row, bool open)>;
    void SetRowOpenChangedCallback(RowOpenChangedCallback callback) { m_rowOpenChanged = std::move(callback); }
    // The tree's size changed (its frame was set to another size).
    void SetSizeChangedCallback(std::function<void()> callback) { m_sizeChanged = std::move(callback); }
    void UI_SizeChanged() override;
    // The column whose span holds a point of the row (0 left of all).
    unsigned ColumnAtPoint(Row* row, nubraui::controls::PointF point) const;
    // The header row stays at the top while the rows scroll.
    float GetFixedHeaderHeight() const override { return HeaderHeight(); }

private:
    void AddRowFor(ItemTreeNode* item, ItemTreeNode* parent);
    // The opened row at a height of the content, or null.
    Row* RowAtHeight(float y) const;
    float HeaderHeight() const { return GetHeaderRow() ? kHeaderHeight : 0; }
    std::shared_ptr<nubraui::controls::UI_Checkbox> CheckBoxOfRow(const Row* row) const;
    void DrawCheckBox(nubraui::drawbot::Drawbot& drawbot, const Row& row, const nubraui::controls::UI_Checkbox& box);
    // The box's square in content coordinates.
    nubraui::controls::RectF CheckBoxRect(const Row& row) const;
    DrawCellCallback m_drawCell;
    RowPressCallback m_rowPress;
    RowOpenChangedCallback m_rowOpenChanged;
    std::function<void()> m_sizeChanged;

    ItemTreeController* m_controller = nullptr;
    std::map<const Row*, std::pair<nubraui::controls::UI_MultiColumnTreeRowP, ItemTreeNode*>> m_rowToItem;
    std::map<const ItemTreeNode*, nubraui::controls::UI_MultiColumnTreeRowP> m_itemToRow;
    bool m_supportInlineEdit = true;
    bool m_supportNoneSelected = true;
    bool m_supportMultipleSelections = false;
    bool m_gridHorizontal = false;
    bool m_gridVertical = false;
    bool m_clearing = false;
};
using ItemTreeP = std::shared_ptr<ItemTree>;

// How a header row is drawn: where its first column starts (a tree
// scrolled sideways starts left of 0), the room its titles leave at their
// columns' ends, and the colour of its separators.
struct TreeHeaderLook {
    float left = 0;
    float titleMargin = 12;
    nubraui::drawbot::ColorRGBA lines{0.75f, 0.75f, 0.75f, 1.0f};
};
// A tree's header row (GetHeaderRow) at the top of the drawing, `right`
// wide and ItemTree::kHeaderHeight high: the column titles, the sort
// column's triangle and the separators. Nothing without a header row.
void DrawTreeHeader(nubraui::controls::UI_MultiColumnTree& tree, nubraui::drawbot::Drawbot& drawbot, float right,
                    const TreeHeaderLook& look = {});
// Moves the cells of every opened row `height` down, below a header; the
// scrolled content grows by as much.
void ShiftRowsBelowHeader(nubraui::controls::UI_MultiColumnTree& tree, float height);

} // namespace tarvel::controls
