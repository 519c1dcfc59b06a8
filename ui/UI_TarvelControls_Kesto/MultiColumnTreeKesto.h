// The application's multi-column tree, that most tree lists of the panels
// and dialogs derive from: the first column indented by level, cell text in
// the tree font and colours, in-place editing of one cell at a time (its
// own text field, or an editor from a provider), F2 and Return, hit tests,
// open state kept across rebuilds, and reordering of rows by drag and drop
// with an insertion line and scrolling near the edges.
//
// A reorder drag carries the dragged row's serial (8 bytes, see
// UI_MultiColumnTreeRow::GetSerial): the drop resolves it among the tree's
// own rows, so bytes from another tree or another program reorder nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/controls/MultiColumnTree.h"

namespace nubraui::controls {

// Supplies the in-place editors of a tree's cells and reads their values.
class CellEditControlProvider {
public:
    virtual ~CellEditControlProvider() = default;
    // The editor of a cell, filled with its value; null refuses the edit.
    virtual std::shared_ptr<UI_InteractiveControlView> GetEditControl(UI_MultiColumnTreeRow* row, uint32_t column) = 0;
    virtual std::u16string GetEditControlValue(UI_InteractiveControlView* node) = 0;
};

class UI_MultiColumnTree_Kesto : public UI_MultiColumnTree {
public:
    UI_MultiColumnTree_Kesto(uint32_t flags, float rowHeight);
    ~UI_MultiColumnTree_Kesto() override;

    // ----- Hooks, with their defaults.
    virtual bool AllowDrop(DropSupportData* data, UI_MultiColumnTreeRow* target);
    virtual void DropReorderItem(UI_MultiColumnTreeRow*, UI_MultiColumnTreeRow*) {}
    virtual drawbot::BufferImageP DragReorderGetImageForRow(UI_MultiColumnTreeRow*) { return nullptr; }
    virtual int32_t GetNameCellIndex() { return -1; }
    virtual bool IsCellEditable(UI_MultiColumnTreeRow*, uint32_t) { return false; }
    virtual std::u16string GetCellString(UI_MultiColumnTreeRow*, uint32_t) { return {}; }
    virtual bool SetCellString(UI_MultiColumnTreeRow*, uint32_t, const std::u16string&) { return true; }
    virtual RectF GetCellTextRect(UI_MultiColumnTreeRow* row, uint32_t column);

    // ----- Layout and geometry.
    void LayoutRows() override;
    // Rows are found in content coordinates.
    UI_MultiColumnTreeRow* FindRowAt(PointF point) const;
    UI_MultiColumnTreeRow* FindRowForContextMenu(PointF point) const;
    int32_t FindTextCellAt(UI_MultiColumnTreeRow* row, PointF point);
    PointF GetLocalDragPoint(const DropSupportData& data) const;
    void RevealRow(UI_MultiColumnTreeRow* row);
    void InvalidateRow(UI_MultiColumnTreeRow* row);
    int32_t RowToIndex(const UI_MultiColumnTreeRow* row) const;

    // ----- Cell text in the tree font (11 points).
    void DrawCellString(drawbot::Drawbot& drawbot, const RectF& cell, const std::u16string& text);
    void DrawDisabledCellString(drawbot::Drawbot& drawbot, const RectF& cell, const std::u16string& text);
    float MeasureCellString(drawbot::Drawbot* drawbot, const std::u16string& text) const;
    static constexpr float kCellFontPoints = 11;

    // ----- In-place editing.
    void EditCellOfRow(UI_MultiColumnTreeRow* row, uint32_t column);
    void EndEditCellOfRow();
    void InstallNotifyEnterKeyPressedFunction(std::shared_ptr<std::function<void()>> callback)
    {
        m_enterCallback = std::move(callback);
    }
    UI_InteractiveControlView* GetCellEditor() const { return m_cellEditor.get(); }
    UI_MultiColumnTreeRow* GetEditRow() const { return m_editRow.get(); }
    uint32_t GetEditColumn() const { return m_editColumn; }
    // Public settings of the client (see the tree's description).
    bool m_editInCellView = false;
    CellEditControlProvider* m_cellEditControlProvider = nullptr;

    // ----- Selection and open state.
    void SelectBeforeContextMenu(PointF point);
    void GetOpenRowStatus(std::vector<bool>& status) const;
    void SetOpenRowStatus(const std::vector<bool>& status);
    // Mirrors a move of the row at `from` to before `to`; indices outside
    // the vector change nothing.
    static void UpdateOpenRowStatusRowMoved(std::vector<bool>& status, size_t from, size_t to);
    static void UpdateOpenRowStatusRowRemoved(std::vector<bool>& status, size_t index);
    void OpenAllRows();
    void CloseAllRows();
    void OpenSingleRow(UI_MultiColumnTreeRow* row);
    void CloseSingleRow(UI_MultiColumnTreeRow* row);
    bool AnyRowsOpen() const;
    bool AnyRowsClosed() const;

    // ----- Drag reordering.
    void DoDragReorderDragAndDrop(const std::u16string& dragType, const ui::MouseEvent& mouse);
    bool DragReorderSupport(int action, DropSupportData* data);
    void DrawDragReorderFeedback(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow* row, const RectF& rowRect);
    void DrawDragHiliteRect(drawbot::Drawbot& drawbot, const RectF& rect);
    void DrawSaveSelectionDot(drawbot::Drawbot& drawbot, PointF point);
    bool UI_DoTimerNotify(int id) override;
    void HandleAutoScrollDrag(PointF point);
    // The row a reorder payload names among this tree's rows, or null.
    UI_MultiColumnTreeRow* ResolveReorderPayload(const std::vector<uint8_t>& bytes) const;
    static std::vector<uint8_t> ReorderPayloadOf(const UI_MultiColumnTreeRow& row);
    const std::string& GetDragReorderMimeType() const { return m_dragReorderMime; }
    UI_MultiColumnTreeRow* GetDropTargetRow() const { return m_dropTargetRow.get(); }
    bool IsReorderFeedbackVisible() const { return m_reorderFeedbackVisible; }
    bool IsAutoScrollTimerRunning() const { return m_autoScrollTimerRunning; }
    int GetAutoScrollTimerID() const { return m_autoScrollTimerID; }

    bool UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;
    // Rows draw their selection, an open or closed triangle before a row
    // with children, their cells' text and the reorder feedback.
    void DrawRow(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, const RectF& rowRect) override;
    void DrawCell(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, uint32_t column, const RectF& rect) override;

    // The save-selection row that subclasses mark; the tree only holds it.
    UI_MultiColumnTreeRowP m_saveSelectionRow;

    // Key codes the tree acts on.
    static constexpr int16_t kKeyF2 = 0x78;

protected:
    void CalcCell0Rects();
    void DrawDragInsertionLine(drawbot::Drawbot& drawbot, PointF point);
    void NotifyEditCellOfRowChanged(UI_ControlChangedMessage* message);

private:
    void CloseEditor();
    UI_MultiColumnTreeRowP SharedRow(UI_MultiColumnTreeRow* row) const;

    std::shared_ptr<std::function<void()>> m_enterCallback;
    UI_MultiColumnTreeRowP m_dropTargetRow;
    std::u16string m_dragReorderType;
    std::string m_dragReorderMime;
    bool m_dragTypeRegistered = false;
    std::shared_ptr<UI_InteractiveControlView> m_cellEditor;
    UI_MultiColumnTreeRowP m_editRow;
    uint32_t m_editColumn = 0;
    UI_View* m_editorParent = nullptr;
    bool m_inEditNotification = false;
    bool m_reorderFeedbackVisible = false;
    bool m_autoScrollTimerRunning = false;
    PointF m_lastDragPoint;
    int m_autoScrollTimerID;
};

} // namespace nubraui::controls
