// The toolkit's multi-column tree, free of Qt: rows with a rectangle and an
// optional view per column, children, an open state, a selection with a
// selected cell, a row layout that stacks the opened rows, drawing through
// overridable hooks, and the drag and drop notifications.
//
// The tree is the content of a scroll view (UI_ScrollView; the Qt front's
// QtScrollView): its own coordinates are content coordinates. The "tree
// coordinates" of drag positions are those of the scroll view's visible
// area (its top left corner is 0, 0). Without a scroll view the tree's own
// rectangle is the visible area.
//
// Rows are indexed in two ways: among all rows, depth first in order
// (GetRow, CountRows(false)), and among the opened rows, those whose
// ancestors are all open, in display order (GetOpenedRows).
//
// Drag and drop: a custom data type is a MIME type of the system's drag
// (RegisterCustomDataType). An outgoing drag comes from the installed drag
// factory (the Qt front installs one on QDrag); the front hands incoming
// drags to HandleDropSupport with one of the drop actions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/Drawbot.h"

namespace nubraui::controls {

class UI_MultiColumnTree;
class UI_MultiColumnTreeHeaderRow;
class UI_MultiColumnTreeRow;
using UI_MultiColumnTreeRowP = std::shared_ptr<UI_MultiColumnTreeRow>;

class UI_MultiColumnTreeRow : public std::enable_shared_from_this<UI_MultiColumnTreeRow> {
public:
    UI_MultiColumnTreeRow();
    virtual ~UI_MultiColumnTreeRow() = default;
    UI_MultiColumnTreeRow(const UI_MultiColumnTreeRow&) = delete;
    UI_MultiColumnTreeRow& operator=(const UI_MultiColumnTreeRow&) = delete;

    // A number no other row of the process has had; drags name rows by it.
    uint64_t GetSerial() const { return m_serial; }

    // ----- Cells: a rectangle (content coordinates) and a text per column.
    RectF GetCellRect(uint32_t column) const;
    void SetCellRect(uint32_t column, const RectF& rect);
    const std::u16string& GetCellText(uint32_t column) const;
    void SetCellText(uint32_t column, std::u16string text);
    // A view of the cell, made on first use, that editors may be put into.
    UI_ViewP GetCellView(uint32_t column);
    // The cell's view if one was made, else null (nothing is made).
    UI_ViewP PeekCellView(uint32_t column) const;
    // The tooltip of a cell (empty: none) and the width it wraps at (0: its
    // lines as they are).
    void SetCellToolTip(uint32_t column, std::u16string text, float width = 0);
    const std::u16string& GetCellToolTip(uint32_t column) const;
    float GetCellToolTipWidth(uint32_t column) const;

    // ----- Hierarchy.
    UI_MultiColumnTreeRow* GetParentRow() const { return m_parent; }
    const std::vector<UI_MultiColumnTreeRowP>& GetChildRows() const { return m_children; }
    bool HasChild() const { return !m_children.empty(); }
    void AppendChildRow(UI_MultiColumnTreeRowP child);
    void InsertChildRow(size_t index, UI_MultiColumnTreeRowP child);
    void RemoveChildRow(const UI_MultiColumnTreeRow* child);
    UI_MultiColumnTree* GetTree() const { return m_tree; }

    bool IsOpen() const { return m_open; }
    bool IsSelected() const { return m_selected; }
    // A view shown below an open row (an inline panel), and its height.
    bool HasCustomChild() const { return m_customChildHeight > 0; }
    float GetCustomChildHeight() const { return m_customChildHeight; }
    void SetCustomChildHeight(float height) { m_customChildHeight = height; }

private:
    friend class UI_MultiColumnTree;
    void AttachTo(UI_MultiColumnTree* tree);
    uint64_t m_serial;
    UI_MultiColumnTree* m_tree = nullptr;
    UI_MultiColumnTreeRow* m_parent = nullptr;
    std::vector<UI_MultiColumnTreeRowP> m_children;
    std::vector<RectF> m_rects;
    std::vector<std::u16string> m_texts;
    std::vector<UI_ViewP> m_cellViews;
    std::vector<std::pair<std::u16string, float>> m_toolTips;
    float m_customChildHeight = 0;
    bool m_open = false;
    bool m_selected = false;
    // Among the opened rows at the last index, and as last reported to the
    // row visibility callback.
    bool m_shownNow = false;
    bool m_shownReported = false;
};

// ----- Drag and drop.
enum DropAction : int { kDropEntered = 1, kDropDraggedOver = 2, kDropLeft = 3, kDropDropped = 4 };
enum DropOperation : int { kDropOperationNone = 0, kDropOperationCopy = 1, kDropOperationMove = 4 };

// The MIME type under which a custom data type travels.
std::string RegisterCustomDataType(const std::u16string& name);
bool IsCustomDataTypeRegistered(const std::u16string& name);

// What an incoming drag carries.
class DragData {
public:
    virtual ~DragData() = default;
    virtual bool HasType(const std::string& mimeType) const = 0;
    // The bytes stored under a type; none when the drag has no such type.
    virtual std::optional<std::vector<uint8_t>> GetBytes(const std::string& mimeType) const = 0;
};

// A drag in memory: the bytes by type.
class MemoryDragData : public DragData {
public:
    void Put(std::string mimeType, std::vector<uint8_t> bytes);
    bool HasType(const std::string& mimeType) const override;
    std::optional<std::vector<uint8_t>> GetBytes(const std::string& mimeType) const override;

private:
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_entries;
};

struct DropSupportData {
    PointF position;                  // tree coordinates
    const DragData* dragData = nullptr;
    int dropOperation = kDropOperationNone;   // the handler's answer
    bool accept = false;                      // the handler's answer
};

// An outgoing drag, made from the mouse event that starts it.
class OutgoingDrag {
public:
    virtual ~OutgoingDrag() = default;
    virtual void PutAsBytes(const std::string& mimeType, const std::vector<uint8_t>& bytes) = 0;
    virtual void SetDragImage(const drawbot::BufferImageP& image, PointF offset) = 0;
    // Runs the drag until the user drops or cancels; the operation done.
    virtual int DoDragAndDrop(int allowedOperations) = 0;
};
using DragFactory = std::function<std::unique_ptr<OutgoingDrag>(const ui::MouseEvent&)>;
// Installs the factory (empty: no drags) and answers the one it replaces.
DragFactory SetDragFactory(DragFactory factory);
// A drag from a mouse event, or null without a factory.
std::unique_ptr<OutgoingDrag> OS_SendData(const ui::MouseEvent& event);

class UI_MultiColumnTree : public UI_View {
public:
    enum Flags : uint32_t {
        kAllowChildren = 1,        // rows may have children (indented)
        kSwallowCharacters = 2,    // typed characters stop at the tree
    };
    UI_MultiColumnTree(uint32_t flags, float rowHeight);
    ~UI_MultiColumnTree() override;

    uint32_t GetFlags() const { return m_flags; }
    float GetRowHeight() const { return m_rowHeight; }
    // The height of every row from the next layout on.
    void SetRowHeight(float height)
    {
        m_rowHeight = height > 0 ? height : 1;
        LayoutRows();
    }
    bool GetAllowChildren() const { return (m_flags & kAllowChildren) != 0; }
    // A list whose rows never have children keeps no room for a level left
    // of its first column (from the next layout on).
    void SetAllowChildren(bool allow)
    {
        m_flags = allow ? (m_flags | kAllowChildren) : (m_flags & ~static_cast<uint32_t>(kAllowChildren));
        LayoutRows();
    }
    bool GetSwallowsCharacters() const { return (m_flags & kSwallowCharacters) != 0; }

    // ----- Columns.
    void AddColumn(float width);
    uint32_t GetNumberOfColumns() const { return static_cast<uint32_t>(m_columns.size()); }
    float GetColumnWidth(uint32_t column) const;
    void SetColumnWidth(uint32_t column, float width);

    // ----- Rows.
    void AppendRow(UI_MultiColumnTreeRowP row);
    void InsertRow(size_t index, UI_MultiColumnTreeRowP row);
    void RemoveRow(const UI_MultiColumnTreeRow* row);
    void RemoveAllRows();
    const std::vector<UI_MultiColumnTreeRowP>& GetTopLevelRows() const { return m_top; }
    // Rows among all rows, depth first; `openedOnly` counts the opened ones.
    size_t CountRows(bool openedOnly) const;
    UI_MultiColumnTreeRow* GetRow(size_t index) const;
    // The opened rows in display order (as of the last change).
    const std::vector<UI_MultiColumnTreeRow*>& GetOpenedRows() const;
    // The opened row and the column whose cell holds a point of the
    // content; false when no cell does.
    bool FindCellAt(PointF point, UI_MultiColumnTreeRow*& row, uint32_t& column) const;
    void OpenRow(UI_MultiColumnTreeRow* row);
    void CloseRow(UI_MultiColumnTreeRow* row);
    bool IsRowOpen(const UI_MultiColumnTreeRow* row) const { return row && row->m_open; }
    // The rows changed in shape (children added or removed elsewhere).
    void RowsChanged();

    // ----- Layout: every opened row's cells side by side, rows stacked
    // one pixel apart; the content size follows.
    virtual void LayoutRows();
    float GetContentHeight() const { return m_contentHeight; }
    // The rectangle the rows of the tree take (x 0, y 0, all columns, all rows).
    RectF GetContentRect() const;

    // ----- Selection.
    std::vector<UI_MultiColumnTreeRow*> GetSelectedRows() const;
    bool IsSingleRowSelected() const;
    void SelectRow(UI_MultiColumnTreeRow* row, bool select, bool exclusive);
    void DeselectAllRows(bool notify);
    // The selected cell of the selected row (-1 none).
    int GetSelectedCellOfSelectedRow() const { return IsSingleRowSelected() ? m_selectedCell : -1; }
    void SetSelectedCell(int column) { m_selectedCell = column; }
    // A press on a row: Shift or Command add the row (toggling with
    // Command), a plain press on an unselected row selects it alone.
    void SelectRowsLogicallyOnMouseDown(UI_MultiColumnTreeRow* row, uint8_t modifiers);
    // Off: Shift and Command presses select the row alone, as plain ones do.
    void SetSupportMultipleSelections(bool multiple) { m_multipleSelections = multiple; }
    bool GetSupportMultipleSelections() const { return m_multipleSelections; }
    void SetSelectionChangedCallback(std::function<void()> callback) { m_selectionChanged = std::move(callback); }

    // ----- Scrolling (through the scroll view around the tree).
    // The visible part of the content, in content coordinates.
    RectF GetViewedContentRectF() const;
    // The scroll view's rectangle in tree coordinates (0, 0, visible size).
    RectF GetScrollViewRectF() const;
    // The visible horizontal span (start, end) of the content.
    std::pair<float, float> GetHorizontalScrollValue() const;
    // Scrolls by an offset: positive values move the view towards the top
    // and left of the content.
    void OffsetScroll(float dx, float dy);
    // Scrolls up or down the least that shows the (laid out) row whole,
    // below the fixed header.
    void ScrollRowIntoView(UI_MultiColumnTreeRow* row);
    // The height of a header drawn over the top of the visible part, under
    // which the rows scroll (0: none).
    virtual float GetFixedHeaderHeight() const { return 0; }

    // The view editors and other children of the content go into.
    UI_View* GetContentView() const { return m_contentView.get(); }
    // The front that shows child views of the content on screen (the Qt
    // front puts widgets there); told when one is shown and hidden.
    using ChildPresenter = std::function<void(UI_MultiColumnTree& tree, UI_View& child, bool shown)>;
    static void SetChildPresenter(ChildPresenter presenter);
    void PresentChild(UI_View& child, bool shown);
    // A tree whose press on a cell opens the cell's editor there can have
    // the double click that press began reach the tree as a double click
    // on the row (the editor, shown under the second press, keeps none of
    // it); a double click that starts in an open editor stays the editor's.
    void SetDoubleClickPassesNewEditor(bool passes) { m_doubleClickPassesNewEditor = passes; }
    bool GetDoubleClickPassesNewEditor() const { return m_doubleClickPassesNewEditor; }

    // ----- Drawing hooks.
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    // A row; by default its selection background and its cells.
    virtual void DrawRow(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, const RectF& rowRect);
    // A cell; by default its text.
    virtual void DrawCell(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, uint32_t column, const RectF& rect);

    // ----- Input.
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;
    bool UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;
    // The selected rows are being dragged (the mouse moved with the button
    // held after a press on a selected row).
    void SetRowsDraggedCallback(std::function<void(const ui::MouseEvent&)> callback)
    {
        m_rowsDragged = std::move(callback);
    }
    // A drag is over the tree: the handler answers through the data.
    using DropSupportCallback = std::function<bool(int action, DropSupportData* data)>;
    void SetDropSupportCallback(DropSupportCallback callback) { m_dropSupport = std::move(callback); }
    bool HandleDropSupport(int action, DropSupportData* data);
    bool HasDropSupport() const { return static_cast<bool>(m_dropSupport); }

    // ----- Header row: column ids, titles, display order and the sort.
    // Made once; the tree's columns then each get an id (1, 2, ...), and
    // columns added later get theirs.
    UI_MultiColumnTreeHeaderRow* CreateHeaderRow();
    UI_MultiColumnTreeHeaderRow* GetHeaderRow() const { return m_header.get(); }
    // Whether the user may drag the columns to other places (no unless
    // allowed): the header row, made now or later, follows; `redraw` draws
    // the shown header again.
    void SetAllowColumnMovingByUser(bool allow, bool redraw);
    bool IsColumnMovingByUserAllowed() const { return m_columnMovingByUser; }
    // Orders the child rows of every parent, and the top-level rows, by
    // `less`, keeping the order of rows it finds equal.
    void SortRows(const std::function<bool(UI_MultiColumnTreeRow*, UI_MultiColumnTreeRow*)>& less);
    // The tree's own order: the row sorting function when one is
    // installed; else the cells' sort data in the header's sort column
    // (column 0 without a header), compared code unit by code unit,
    // descending when the header says so; with neither, nothing moves.
    using RowSortingFunction = std::function<bool(UI_MultiColumnTreeRow*, UI_MultiColumnTreeRow*)>;
    using CellSortDataFunction = std::function<std::u16string(UI_MultiColumnTreeRow*, uint32_t column)>;
    void SetRowSortingFunction(RowSortingFunction less) { m_rowSorting = std::move(less); }
    void SetCellSortDataFunction(CellSortDataFunction data) { m_cellSortData = std::move(data); }
    std::u16string GetCellSortData(UI_MultiColumnTreeRow* row, uint32_t column) const;
    void SortTree();
    // Builds the list of opened rows again now (it is otherwise built on
    // the first use after a change).
    void ComputeOpenedRowsList() const
    {
        m_indexDirty = true;
        Reindex();
    }
    // A frame around the visible part of the tree while a drag over it
    // may drop.
    void ShowDragFeedback(bool show);
    bool IsDragFeedbackShown() const { return m_dragFeedback; }
    // User actions on rows, for subclasses: a second (or later) click of
    // the primary button, a context-menu press (the answer: handled; a
    // press where no row is comes with a null row, after the selection
    // was emptied), and
    // a row opened or closed by its triangle or the arrow keys.
    virtual void NotifyOfRowDoubleClicked(UI_MultiColumnTreeRow*, PointF, uint8_t, int) {}
    virtual bool NotifyOfRowContextMenu(UI_MultiColumnTreeRow*, PointF) { return false; }
    virtual void NotifyOfRowOpenChanged(UI_MultiColumnTreeRow*, bool) {}

    // ----- Rows coming into view and leaving it, and the view inline with
    // the horizontal scroll bar.
    // After each layout of the rows, every row that became shown (its
    // ancestors all open; a new row too) or hidden since the layout before
    // is reported once, in display order. Rows taken out are not reported.
    using RowVisibilityCallback = std::function<void(UI_MultiColumnTreeRow* row, bool shown)>;
    void SetRowVisibilityChangedCallback(RowVisibilityCallback callback);
    // A view (a row of buttons) that the scroll view showing the tree puts
    // at the left end of its horizontal scroll bar, the bar then always
    // shown; null takes it away. The front that shows trees is told.
    void SetHorizInlineView(UI_ViewP view);
    const UI_ViewP& GetHorizInlineView() const { return m_inlineView; }
    // A view (a strip of buttons) that the scroll view showing the tree puts
    // in a band of its own along the tree's bottom edge, below the rows: as
    // wide as the rows and as high as the view's preferred height. The
    // view's frame takes kBandOverhang more above and below the band, so
    // that what it draws may reach that far beyond the band's edges. Null
    // takes it away. The front that shows trees is told.
    static constexpr float kBandOverhang = 2;
    void SetBottomBandView(UI_ViewP view);
    const UI_ViewP& GetBottomBandView() const { return m_bandView; }
    using InlineViewPresenter = std::function<void(UI_MultiColumnTree& tree)>;
    static void SetInlineViewPresenter(InlineViewPresenter presenter);
    // Columns (by index) that share the width the others leave in the
    // scroll view showing the tree, at each layout of the rows (none left:
    // they are 0 wide). Without a scroll view they keep their widths.
    void SetAutoResizableColumns(std::vector<uint32_t> columns) { m_autoColumns = std::move(columns); }
    const std::vector<uint32_t>& GetAutoResizableColumns() const { return m_autoColumns; }

private:
    void ReportRowVisibility();

    void Reindex() const;
    void SelectionChanged();
    void AttachRow(UI_MultiColumnTreeRow& row);

    uint32_t m_flags;
    float m_rowHeight;
    std::vector<float> m_columns;
    std::vector<UI_MultiColumnTreeRowP> m_top;
    mutable std::vector<UI_MultiColumnTreeRow*> m_all;
    mutable std::vector<UI_MultiColumnTreeRow*> m_opened;
    mutable bool m_indexDirty = true;
    float m_contentHeight = 0;
    int m_selectedCell = -1;
    UI_ViewP m_contentView;
    std::function<void()> m_selectionChanged;
    std::function<void(const ui::MouseEvent&)> m_rowsDragged;
    DropSupportCallback m_dropSupport;
    RowSortingFunction m_rowSorting;
    CellSortDataFunction m_cellSortData;
    bool m_dragFeedback = false;
    UI_MultiColumnTreeRow* m_pressedRow = nullptr;
    PointF m_pressPoint;
    bool m_dragSent = false;
    bool m_doubleClickPassesNewEditor = false;
    bool m_multipleSelections = true;
    bool m_columnMovingByUser = false;
    std::unique_ptr<UI_MultiColumnTreeHeaderRow> m_header;
    RowVisibilityCallback m_rowVisibility;
    UI_ViewP m_inlineView;
    UI_ViewP m_bandView;
    std::vector<uint32_t> m_autoColumns;
};
using UI_MultiColumnTreeP = std::shared_ptr<UI_MultiColumnTree>;

// The header row of a tree: a column id and a title for every column, in
// display order (the tree's column index is the display position), the
// widths through the tree, and the sort column and direction. A shown
// header row is a title row above the rows on screen, as wide as the
// columns, whose column borders the user drags to resize the columns; it
// shows the sort direction on the sort column (none while the sort column
// is 0), and the user cannot move its columns.
class UI_MultiColumnTreeHeaderRow {
public:
    explicit UI_MultiColumnTreeHeaderRow(UI_MultiColumnTree& tree) : m_tree(tree) {}

    uint32_t GetNumberOfColumns() const { return static_cast<uint32_t>(m_columns.size()); }
    // The id at a display position (0 beyond the columns).
    uint32_t GetColumnAt(uint32_t position) const;
    // The display position of an id, -1 for an unknown id.
    int32_t GetIndexOfColumn(uint32_t id) const;
    bool HasColumn(uint32_t id) const { return GetIndexOfColumn(id) >= 0; }
    // Moves a column to a display position; its width goes with it.
    void MoveColumn(uint32_t id, uint32_t position);
    void SetColumnTitle(uint32_t id, std::u16string title);
    std::u16string GetColumnTitle(uint32_t id) const;
    void SetColumnWidth(uint32_t id, float width);
    float GetColumnWidth(uint32_t id) const;

    void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }

    uint32_t GetSortColumn() const { return m_sortColumn; }
    void SetSortColumn(uint32_t id) { m_sortColumn = id; }
    bool IsSortDirectionAscending() const { return m_ascending; }
    void SetSortDirectionAscending(bool ascending) { m_ascending = ascending; }
    // Whether the sort column's direction is drawn in its title (it is
    // unless switched off); the rows are sorted either way.
    void ShowSortIndicator(bool shown) { m_sortIndicatorShown = shown; }
    bool IsSortIndicatorShown() const { return m_sortIndicatorShown; }
    // Whether the user may drag a column title to another position (no
    // unless allowed); MoveColumn works either way.
    void SetAllowUserColumnMove(bool allow) { m_userColumnMove = allow; }
    bool IsUserColumnMoveAllowed() const { return m_userColumnMove; }

private:
    friend class UI_MultiColumnTree;
    void AddColumnId();
    struct Column {
        uint32_t id;
        std::u16string title;
    };
    UI_MultiColumnTree& m_tree;
    std::vector<Column> m_columns;
    uint32_t m_nextId = 1;
    uint32_t m_sortColumn = 0;
    bool m_ascending = true;
    bool m_shown = false;
    bool m_sortIndicatorShown = true;
    bool m_userColumnMove = false;
};

} // namespace nubraui::controls
