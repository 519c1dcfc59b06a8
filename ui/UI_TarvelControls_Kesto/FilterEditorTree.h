// The filter section's tree: filters as top-level rows with their settings
// below, rows with their own heights, scrolling a row into view, a value
// column kept as wide as the tree allows, and reordering of filter rows by
// drag and drop on behalf of the section that owns the tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"

namespace nubraui::controls {

class FilterEditor_MultiColumnTree;

// What the tree asks of the section that owns it.
class FilterEditorTreeOwner {
public:
    virtual ~FilterEditorTreeOwner() = default;
    // The selection changed: buttons and menu items follow it.
    virtual void EnableFilterPlacardControls() = 0;
    // A filter row was dropped onto `target` (null: past the last row).
    virtual void MoveFilter(UI_MultiColumnTreeRow* dragged, UI_MultiColumnTreeRow* target) = 0;
    // Runs the reorder drag as one edit.
    virtual void ReorderFilters(FilterEditor_MultiColumnTree& tree, const std::u16string& dragType,
                                const ui::MouseEvent& mouse) = 0;
    // The value column shown as text, for fronts that draw the tree's cells
    // themselves: whether a row's value is typed in place, the typed text
    // taken (false: refused), and a double click on a value that is not
    // typed (a switch or a list steps on; true when it was handled).
    virtual bool IsValueCellEditable(UI_MultiColumnTreeRow*) { return false; }
    virtual bool SetValueCellString(UI_MultiColumnTreeRow*, const std::u16string&) { return false; }
    virtual bool ActivateValueCell(UI_MultiColumnTreeRow*) { return false; }
    // A row's disclosure triangle was clicked (or its arrow key pressed).
    virtual void HandleRowDisclosureChange(UI_MultiColumnTreeRow*, bool) {}
    // Whether a row's name is drawn in the disabled colour.
    virtual bool IsRowNameDisabled(UI_MultiColumnTreeRow*) { return false; }
};

class FilterEditor_MultiColumnTreeRow : public UI_MultiColumnTreeRow {
public:
    virtual float GetCustomRowHeight() const { return m_customHeight; }
    virtual void SetCustomRowHeight(float height)
    {
        m_customHeight = height;
        m_hasCustomHeight = true;
    }
    virtual bool HasCustomRowHeight() const { return m_hasCustomHeight; }
    virtual void ClearCustomRowHeight()
    {
        m_customHeight = 0;
        m_hasCustomHeight = false;
    }

private:
    float m_customHeight = 0;
    bool m_hasCustomHeight = false;
};

class FilterEditor_MultiColumnTree : public UI_MultiColumnTree_Kesto {
public:
    static constexpr float kMinCustomRowHeight = 18;
    static constexpr float kValueColumnRightSpace = 18;
    static constexpr float kMinValueColumnWidth = 90;
    static constexpr const char16_t* kDragType = u"KSA/DragFilterType";

    FilterEditor_MultiColumnTree(uint32_t flags, float rowHeight);
    ~FilterEditor_MultiColumnTree() override;

    // A height of 18 or less is refused (false) and the row keeps its own.
    virtual bool SetCustomRowHeight(UI_MultiColumnTreeRow* row, float height, bool relayout);
    virtual float GetCustomRowHeight(UI_MultiColumnTreeRow* row) const;
    virtual bool HasCustomRowHeight(UI_MultiColumnTreeRow* row) const;
    virtual void ClearCustomRowHeight(UI_MultiColumnTreeRow* row);
    // With a row, its custom height; without, the tree's default height.
    virtual void SetRowHeight(float height, UI_MultiColumnTreeRow* row);
    virtual float GetRowHeight(UI_MultiColumnTreeRow* row) const;
    virtual void ScrollRowIntoView(UI_MultiColumnTreeRow* row, bool force);
    // Relayout; with a row, scrolls to it and selects it when nothing is.
    void ForceLayoutTree(UI_MultiColumnTreeRow* row);
    void ResizeValueColumnToFit(const RectF& rect);
    // Refits the value column to the tree's new width.
    void UI_SizeChanged() override;
    void NotifyOfColumnResized(uint32_t column, float width);

    void SetSupportNoneSelected(bool allow) { m_supportNoneSelected = allow; }
    bool GetSupportNoneSelected() const { return m_supportNoneSelected; }
    // With the focus mode on, the tree takes the keyboard focus only when
    // asked for a reason other than 0.
    bool focusMode = false;
    bool UI_TakesKeyboardFocus(int reason) override
    {
        return !(focusMode && reason == 0) && UI_MultiColumnTree_Kesto::UI_TakesKeyboardFocus(reason);
    }
    // With the focus mode on, Tab and Shift+Tab move the keyboard focus on
    // to the next control (the value controls in the rows come after the
    // tree); other keys are the tree's.
    bool UI_TakesTabKey() const override { return focusMode; }
    bool UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;
    // A dragged filter shows the closed hand of the application's icons
    // (twice the size on a high-density screen); none without them.
    drawbot::BufferImageP DragReorderGetImageForRow(UI_MultiColumnTreeRow* row) override;

    void InitForSelectionChange();
    void OnSelectionChange();
    // The owner is a plain back pointer; the tree must not outlive it, and
    // the owner clears it when it goes (DetachOwner).
    void InitForDragDrop(FilterEditorTreeOwner* owner);
    void DetachOwner() { m_owner = nullptr; }
    FilterEditorTreeOwner* GetOwner() const { return m_owner; }
    bool OnSelectedRowsBeingDragged(const ui::MouseEvent& mouse);
    bool OnDropSupport(int action, DropSupportData* data) { return DragReorderSupport(action, data); }

    bool AllowDrop(DropSupportData* data, UI_MultiColumnTreeRow* target) override;
    bool IsCellEditable(UI_MultiColumnTreeRow* row, uint32_t column) override;
    std::u16string GetCellString(UI_MultiColumnTreeRow* row, uint32_t column) override;
    bool SetCellString(UI_MultiColumnTreeRow* row, uint32_t column, const std::u16string& text) override;
    // A double click in the value column types the value in place, or
    // steps a switch or a list on.
    void NotifyOfRowDoubleClicked(UI_MultiColumnTreeRow* row, PointF point, uint8_t modifiers, int clicks) override;
    void DropReorderItem(UI_MultiColumnTreeRow* dragged, UI_MultiColumnTreeRow* target) override;
    // A disabled filter's name: italic, in the tree's disabled text colour
    // (theme colour 283), 6 points in from the cell's left edge, its
    // baseline 4 above the bottom.
    void DrawDisabledName(drawbot::Drawbot& drawbot, const RectF& rect, const std::u16string& text);
    static constexpr int kDisabledNameColor = 283;
    // Tells the owner of an opened or closed row.
    void NotifyOfRowOpenChanged(UI_MultiColumnTreeRow* row, bool open) override;
    // The names of rows the owner calls disabled are drawn disabled; a
    // value cell holding controls draws them, not its text.
    void DrawCell(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, uint32_t column, const RectF& rect) override;

    // The controls a row's cells hold (the cell views' children: the value
    // controls, the eyes of the filter rows) are drawn over the shown rows'
    // cells and take the mouse there, from a press to its release. The
    // cell views hang in the content view while their rows are in the
    // tree, so that a control finds its place on screen (its popups open
    // beside it).
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;
    // The cell view whose control lies under a content point, with its row
    // (null where no control is).
    UI_View* ControlCellAt(PointF point, UI_MultiColumnTreeRow** row = nullptr);

    // The rectangle the last ScrollRowIntoView asked to reveal.
    const RectF& GetLastRevealRect() const { return m_lastReveal; }
    int GetLayoutCount() const { return m_layouts; }
    void LayoutRows() override;

private:
    // Hangs the cell views holding controls of the rows in the tree into
    // the content view, and takes those of rows gone out.
    void AdoptCellViews();

    FilterEditorTreeOwner* m_owner = nullptr;
    std::vector<UI_ViewP> m_adoptedCells;
    UI_ViewP m_pressedCell;
    bool m_supportNoneSelected = false;
    RectF m_lastReveal{0, 0, 0, 0};
    int m_layouts = 0;
};

} // namespace nubraui::controls
