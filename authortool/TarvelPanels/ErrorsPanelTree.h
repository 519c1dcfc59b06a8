// The list of the Compiler Errors panel: two columns, Location and
// Description, a row per compiler message. It owns the entries, keeps them
// in their order of arrival (shown or not), rebuilds its rows when the
// error and warning filters change, keeps a row selected when there is
// one, sizes its columns to the texts and turns keys, double clicks and
// right clicks into the controller's commands. Rows hold no text: cells
// are drawn from the row's entry.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"

namespace kestoauth {

class ErrorInfo;
class ErrorsPanelController;

class ErrorsPanelTree : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    using Row = nubraui::controls::UI_MultiColumnTreeRow;
    static constexpr float kMinLocationWidth = 198;
    // The width the cells' tooltips wrap at.
    static constexpr float kToolTipWidth = 400;
    static constexpr float kMinDescriptionWidth = 300;

    ErrorsPanelTree();
    ~ErrorsPanelTree() override;

    void InitTree();
    bool IsInitialized() const { return m_initialized; }
    void SetController(ErrorsPanelController* controller) { m_controller = controller; }

    // A row for the entry; a new message (not `refilter`) joins the list of
    // all messages, which then owns it.
    Row* AppendError(ErrorInfo* entry, bool refilter);
    void ClearAll();
    void ShowErrors(bool showErrors, bool showWarnings) { Refilter(showErrors, showWarnings); }
    void ShowWarnings(bool showErrors, bool showWarnings) { Refilter(showErrors, showWarnings); }
    // Lays the rows out, shows `row`, and selects it (or the first message)
    // when nothing is selected.
    void UpdateTree(Row* row);
    Row* SelectFirstRow();

    ErrorInfo* GetInfoOfRow(const Row* row) const;
    Row* GetRowOfInfo(const ErrorInfo* entry) const;
    const std::vector<ErrorInfo*>& GetAllErrors() const { return m_allErrors; }
    size_t CountShownRows() const { return m_infoByRow.size(); }
    Row* GetFirstSelectedRow() const;
    Row* GetLastSelectedRow() const;
    bool IsFirstRowSelected() const;
    bool IsLastRowSelected() const;
    // The opened row before and after (null at the ends).
    Row* GetPreviousOpenedRow(const Row* row) const;
    Row* GetNextOpenedRow(const Row* row) const;

    void SetColumnWidths(const nubraui::ui::RectF& rect, bool fitExactly);
    float MeasureLocationText(nubraui::drawbot::Drawbot* drawbot) const;
    uint32_t GetLocationColumn() const { return m_locationColumn; }
    uint32_t GetDescriptionColumn() const { return m_descriptionColumn; }

    // A message line: "**Error** location<TAB>description" (or
    // "**Warning** ...") with the prefix, "location<TAB>description"
    // without; empty for no entry.
    static std::u16string FormatErrorString(const ErrorInfo* entry, bool withPrefix);
    // Each selected (or each shown) row's line and a line feed.
    std::u16string GetSelectedRowText(bool withPrefix) const;
    std::u16string GetAllRowText(bool withPrefix) const;

    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    void UI_SizeChanged() override;
    void NotifyOfRowDoubleClicked(Row* row, nubraui::ui::PointF point, uint8_t modifiers, int count) override;
    bool NotifyOfRowContextMenu(Row* row, nubraui::ui::PointF point) override;
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                  const nubraui::ui::RectF& rect) override;
    std::u16string GetCellString(Row* row, uint32_t column) override;

private:
    void Refilter(bool showErrors, bool showWarnings);
    void OnRowSelectionChanged();
    // A row coming into view gets its cells' tooltips.
    void OnRowVisibilityChanged(Row* row);
    std::u16string CellText(const Row* row, uint32_t position) const;

    ErrorsPanelController* m_controller = nullptr;
    uint32_t m_locationColumn = 0;
    uint32_t m_descriptionColumn = 1;
    std::map<const Row*, ErrorInfo*> m_infoByRow;
    std::map<const ErrorInfo*, Row*> m_rowByInfo;
    std::vector<ErrorInfo*> m_allErrors;
    bool m_initialized = false;
};

} // namespace kestoauth
