// A grid of equal cells that wraps to the control's width and scrolls
// vertically: the grid control, the scroll view it fills and the inner view
// that holds the items (borrowed untyped pointers) and their layout. A
// subclass draws the cells and reacts to clicks; items may be reordered by
// dragging a cell onto another. Item indexes are 1-based; 0 is no item.
//
// The grid draws its scroll view and inner view itself and hands them the
// mouse (one peer on screen).
#pragma once

#include <memory>
#include <vector>

#include "nubraui/controls/Controls.h"

namespace nubraui::controls {

// A view showing part of its one child, the content, from a scroll
// position; the content's frame is the content rectangle. The wheel
// scrolls it vertically.
class UI_ScrollView : public UI_View {
public:
    void SetContent(UI_ViewP content);
    UI_View* GetContent() const { return m_content.get(); }
    // The content's frame; the scroll position is kept within it.
    void SetContentRect(const RectF& rect);
    // The part of the content shown: the scroll position and the view's size.
    RectF GetViewedContentRect() const;
    PointF GetScrollPosition() const { return m_position; }
    void ScrollTo(PointF position);
    // Scrolls the least that shows the content rectangle.
    void ScrollIntoView(const RectF& rect, bool = true);

    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& event) override;

private:
    UI_ViewP m_content;
    PointF m_position;
};

class UI_GridControl;

class UI_GridControlInnerView : public UI_ControlView {
public:
    UI_GridControlInnerView(UI_GridControl* owner, int cellWidth, int cellHeight, bool reorderByDrag);
    ~UI_GridControlInnerView() override;

    virtual bool DrawGrid(drawbot::Drawbot& drawbot, const RectF& rect);
    virtual bool RecalcGridInfo();
    virtual bool WrapCols(const RectF& rect);
    // Takes the item out of `from` and puts it in at `to` (both 1-based);
    // false when either is out of range.
    bool MoveItem(int from, int to);
    // The item under a point of this view (0 for none).
    int IndexAt(PointF point) const;
    RectF CellRect(int index) const;

    void UI_Draw(drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& event) override;

    // The mouse of a reorder drag: the dragged item follows the mouse from
    // cell to cell; the grid hears of a new order when the drag ends.
    class GridInputCapture : public ui::InputCapture {
    public:
        GridInputCapture(UI_GridControlInnerView* inner, const ui::MouseEvent& press);
        void Begin() override;
        void End() override;
        bool DoMouseEvent(const ui::MouseEvent& event) override;
        int GetStartIndex() const { return m_start; }
        int GetCurrentIndex() const { return m_current; }

    private:
        UI_GridControlInnerView* m_inner;
        int m_start = 0;
        int m_current = 0;
        bool m_released = false;
        ui::MouseEvent m_release;
    };

private:
    friend class UI_GridControl;
    // A point in the coordinates of the view that gets the mouse on screen
    // (the first one up with a peer, else the grid) in this view's.
    PointF FromMouseView(PointF point) const;

    UI_GridControl* m_owner;
    UI_ScrollView* m_scroll = nullptr;
    std::vector<void*> m_items;
    int m_cellWidth;
    int m_cellHeight;
    int m_rows = 0;
    int m_cols = 0;
    int m_colsInPortion = 1;
    bool m_reorder;
};

class UI_GridControl : public UI_InteractiveControlView {
public:
    UI_GridControl(int cellWidth, int cellHeight, bool reorderByDrag);
    ~UI_GridControl() override;

    virtual bool RecalcGridInfo();
    virtual void DrawCell(drawbot::Drawbot& drawbot, const RectF& cell, int index) = 0;
    // Clicks and moves over the grid: the item under the mouse (0 for none)
    // and the point in the grid's visible coordinates.
    virtual void OnLButtonDown(int, PointF) {}
    virtual void OnRButtonDown(int, PointF) {}
    virtual void OnLButtonMove(int, PointF) {}
    virtual void GridOrderChanged() {}

    // The grid borrows the items; it never frees them.
    bool AddItem(void* item);
    bool RemoveAllItems();
    // Sizes not above 0 are refused.
    bool SetCellWidth(int width);
    bool SetCellHeight(int height);
    // Columns come in whole portions of this many (when more fit).
    void SetColumnInPortion(int columns);
    int GetNumItems() const;
    int GetNumRows() const;
    int GetNumCols() const;
    void* GetCellData(int index) const;
    int GetViewWidth() const;
    // The item under a point; `inContent`: the point is in the visible
    // part's coordinates and the scroll position is added.
    int GetCellIndexFromPoint(PointF point, bool inContent) const;
    // A cell's rectangle in the inner view (width 0 for no item).
    RectF GetCellRect(int index) const;

    UI_GridControlInnerView* GetInnerView() const { return m_inner.get(); }
    UI_ScrollView* GetScrollView() const { return m_scroll.get(); }

    void UI_SizeChanged() override;
    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(drawbot::Drawbot& drawbot) override { DrawChildren(drawbot); }
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& event) override;

private:
    std::shared_ptr<UI_GridControlInnerView> m_inner;
    std::shared_ptr<UI_ScrollView> m_scroll;
};

} // namespace nubraui::controls
