/*
 * Ties list rows to compiler messages through two maps, one from row to entry and one back, while
 * a separate vector holds every message whether or not it has a row. New messages enter through
 * AppendError, and a filter change drops the rows and both maps and builds them again from the
 * vector. Drawing, tooltips, copied text and measuring read an entry through the maps, so rows and
 * maps must be emptied together. Column widths are set only after InitTree has run. Navigation,
 * clearing and the context menu are passed to the controller, and a selection change updates its
 * toolbar.
 */
#include "TarvelPanels/ErrorsPanelTree.h"

#include <algorithm>

#include "TarvelPanels/ErrorInfo.h"
#include "TarvelPanels/ErrorsPanel.h"
#include "TarvelPanels/ErrorsToolbar.h"
#include "Utility/Localizer.h"
#include "nubraui/clipboard/Clipboard.h"

namespace kestoauth {

using nubraui::controls::UI_MultiColumnTreeRow;
using nubraui::ui::KeyboardEvent;

namespace {

// The vertical scroll bar beside the rows when they do not fit.
constexpr float kScrollBarWidth = 15;

} // namespace

ErrorsPanelTree::ErrorsPanelTree() : UI_MultiColumnTree_Kesto(0, 18.0f) {}

ErrorsPanelTree::~ErrorsPanelTree()
{
    // The entries are held by raw pointer, so they are freed here and not by the members' own
    // destructors.
    ClearAll();
    m_controller = nullptr;
}

void ErrorsPanelTree::InitTree()
{
    // Adds just the columns that are lacking, so a second call does not add more. The first one
    // added is Location, the next Description.
    while (GetNumberOfColumns() < 2)
        AddColumn(GetNumberOfColumns() == 0 ? kMinLocationWidth : kMinDescriptionWidth);
    if (nubraui::controls::UI_MultiColumnTreeHeaderRow* header = GetHeaderRow() ? GetHeaderRow() : CreateHeaderRow()) {
        // The header's own ids are kept, since widths, titles and cell lookups name a column by id
        // and not by its place.
        m_locationColumn = header->GetColumnAt(0);
        m_descriptionColumn = header->GetColumnAt(1);
        header->SetColumnTitle(m_locationColumn, LoadLocalizedText("$$$/IDS_LOCATION=Location"));
        header->SetColumnTitle(m_descriptionColumn, LoadLocalizedText("$$$/IDS_DESCRIPTION=Description"));
        header->SetColumnWidth(m_locationColumn, kMinLocationWidth);
        header->SetColumnWidth(m_descriptionColumn, kMinDescriptionWidth);
    }
    SetWantsKeyboardFocus(true);
    SetSelectionChangedCallback([this] { OnRowSelectionChanged(); });
    SetRowVisibilityChangedCallback([this](UI_MultiColumnTreeRow* row, bool shown) {
        if (shown)
            OnRowVisibilityChanged(row);
    });
    // From here on SetColumnWidths takes effect; a size change that comes earlier leaves the
    // columns alone.
    m_initialized = true;
}

void ErrorsPanelTree::OnRowVisibilityChanged(UI_MultiColumnTreeRow* row)
{
    // Each cell tells its whole text, however narrow its column.
    const ErrorInfo* entry = row ? GetInfoOfRow(row) : nullptr;
    if (!entry || !GetHeaderRow())
        return;
    // Cells go by the column's place, the header by its id.
    const int32_t location = GetHeaderRow()->GetIndexOfColumn(m_locationColumn);
    // A negative index means the header has no such column, and its tooltip is then skipped.
    const int32_t description = GetHeaderRow()->GetIndexOfColumn(m_descriptionColumn);
    if (location >= 0)
        row->SetCellToolTip(static_cast<uint32_t>(location), entry->location, kToolTipWidth);
    if (description >= 0)
        row->SetCellToolTip(static_cast<uint32_t>(description), entry->description, kToolTipWidth);
}

UI_MultiColumnTreeRow* ErrorsPanelTree::AppendError(ErrorInfo* entry, bool refilter)
{
    if (!entry)
        return nullptr;
    auto row = std::make_shared<UI_MultiColumnTreeRow>();
    AppendRow(row);
    // The maps hold plain pointers and do not keep the row alive, so code that removes rows must
    // clear the maps too.
    m_infoByRow[row.get()] = entry;
    m_rowByInfo[entry] = row.get();
    // During a refilter the entry is already in the vector. Adding it again would make ClearAll
    // delete it twice, and would change the vector while Refilter is looping over it.
    if (!refilter)
        m_allErrors.push_back(entry);
    return row.get();
}

void ErrorsPanelTree::ClearAll()
{
    for (ErrorInfo* entry : m_allErrors)
        delete entry;
    m_allErrors.clear();
    // The maps are emptied before the rows go, so a lookup made during the removal finds null and
    // not a deleted entry.
    m_infoByRow.clear();
    m_rowByInfo.clear();
    RemoveAllRows();
}

void ErrorsPanelTree::Refilter(bool showErrors, bool showWarnings)
{
    m_infoByRow.clear();
    m_rowByInfo.clear();
    RemoveAllRows();
    // Hidden entries stay in the vector and can come back later. With errors on and warnings off,
    // a warning gets no row here but is not deleted.
    for (ErrorInfo* entry : m_allErrors)
        if (entry && (entry->isWarning ? showWarnings : showErrors))
            AppendError(entry, true);
    UpdateTree(nullptr);
}

void ErrorsPanelTree::UpdateTree(Row* row)
{
    LayoutRows();
    if (row)
        RevealRow(row);
    // An existing selection is left as it is, so a message that arrives while the user is on
    // another row does not move it.
    if (GetSelectedRows().empty()) {
        if (row)
            SelectRow(row, true, true);
        else
            SelectFirstRow();
    }
}

UI_MultiColumnTreeRow* ErrorsPanelTree::SelectFirstRow()
{
    if (m_allErrors.empty() || !m_allErrors.front())
        return nullptr;
    Row* row = GetRowOfInfo(m_allErrors.front());
    if (row)
        SelectRow(row, true, true);
    return row;
}

ErrorInfo* ErrorsPanelTree::GetInfoOfRow(const Row* row) const
{
    const auto found = m_infoByRow.find(row);
    return found == m_infoByRow.end() ? nullptr : found->second;
}

UI_MultiColumnTreeRow* ErrorsPanelTree::GetRowOfInfo(const ErrorInfo* entry) const
{
    const auto found = m_rowByInfo.find(entry);
    return found == m_rowByInfo.end() ? nullptr : found->second;
}

UI_MultiColumnTreeRow* ErrorsPanelTree::GetFirstSelectedRow() const
{
    // Goes by place in the list, so the topmost selected row is found whatever order the rows were
    // selected in.
    for (size_t i = 0; i < CountRows(false); ++i)
        if (GetRow(i)->IsSelected())
            return GetRow(i);
    return nullptr;
}

UI_MultiColumnTreeRow* ErrorsPanelTree::GetLastSelectedRow() const
{
    // The index is tested and then lowered: three rows are visited as 2, 1, 0, and an empty list
    // ends at once without the unsigned index wrapping.
    for (size_t i = CountRows(false); i-- > 0;)
        if (GetRow(i)->IsSelected())
            return GetRow(i);
    return nullptr;
}

bool ErrorsPanelTree::IsFirstRowSelected() const
{
    // In an empty list both sides are null and the answer is true, which turns the toolbar's
    // previous button off. The last-row test does the same for the next button.
    const Row* first = CountRows(false) > 0 ? GetRow(0) : nullptr;
    return first == GetFirstSelectedRow();
}

bool ErrorsPanelTree::IsLastRowSelected() const
{
    const size_t count = CountRows(false);
    const Row* last = count > 0 ? GetRow(count - 1) : nullptr;
    return last == GetLastSelectedRow();
}

UI_MultiColumnTreeRow* ErrorsPanelTree::GetPreviousOpenedRow(const Row* row) const
{
    const std::vector<Row*>& rows = GetOpenedRows();
    const auto at = std::find(rows.begin(), rows.end(), row);
    // A row that is not among the opened ones also gives null. The tests come first because
    // stepping back from the beginning is not allowed.
    return at == rows.end() || at == rows.begin() ? nullptr : *(at - 1);
}

UI_MultiColumnTreeRow* ErrorsPanelTree::GetNextOpenedRow(const Row* row) const
{
    const std::vector<Row*>& rows = GetOpenedRows();
    const auto at = std::find(rows.begin(), rows.end(), row);
    return at == rows.end() || at + 1 == rows.end() ? nullptr : *(at + 1);
}

float ErrorsPanelTree::MeasureLocationText(nubraui::drawbot::Drawbot* drawbot) const
{
    float widest = kMinLocationWidth;
    // Only rows that pass the filter are measured, so a long location in a hidden message does not
    // widen the column.
    for (const auto& [row, entry] : m_infoByRow)
        if (entry)
            widest = std::max(widest, MeasureCellString(drawbot, entry->location));
    return widest;
}

void ErrorsPanelTree::SetColumnWidths(const nubraui::ui::RectF& rect, bool fitExactly)
{
    float width = rect.width;
    // An empty rectangle is replaced by the tree's own width.
    if (rect.width <= 0 || rect.height <= 0)
        width = UI_GetLocalRectF().width;
    if (!m_initialized)
        return;
    const float scrollBar = GetContentHeight() > GetScrollViewRectF().height ? kScrollBarWidth : 0;
    const float location = MeasureLocationText(nullptr) + 6;
    // With a width of 800, a location column of 204 (198 + 6) and a scroll bar of 15, the
    // description gets 800 - 204 - 2 - 15 - 11 = 568. At a width of 400 it would get 168, which is
    // raised to 300 unless an exact fit is asked for.
    float description = width - location - 2 - scrollBar - 11;
    if (!fitExactly)
        description = std::max(description, kMinDescriptionWidth);
    // In an exact fit a narrow panel can make the remainder negative, so it stops at zero.
    description = std::max(description, 0.0f);
    if (nubraui::controls::UI_MultiColumnTreeHeaderRow* header = GetHeaderRow()) {
        header->SetColumnWidth(m_locationColumn, location);
        header->SetColumnWidth(m_descriptionColumn, description);
    }
    LayoutRows();
}

void ErrorsPanelTree::UI_SizeChanged()
{
    UI_MultiColumnTree_Kesto::UI_SizeChanged();
    SetColumnWidths(UI_GetLocalRectF(), false);
}

std::u16string ErrorsPanelTree::FormatErrorString(const ErrorInfo* entry, bool withPrefix)
{
    if (!entry)
        return {};
    const char* key = !withPrefix          ? "$$$/IDS_ERRORLIST_LINE=@0\t@1"
                      : entry->isWarning ? "$$$/IDS_ERRORLIST_WARNING_LINE=**Warning** @0\t@1"
                                         : "$$$/IDS_ERRORLIST_ERROR_LINE=**Error** @0\t@1";
    // The slots match the placeholders: @0 is the location, @1 the description, and the other
    // eight pointers are null.
    const std::u16string* values[10] = {&entry->location, &entry->description};
    return ReplacePlaceholders(LoadLocalizedText(key), values);
}

std::u16string ErrorsPanelTree::GetSelectedRowText(bool withPrefix) const
{
    std::u16string text;
    for (const Row* row : GetSelectedRows())
        if (const ErrorInfo* entry = GetInfoOfRow(row))
            text += FormatErrorString(entry, withPrefix) + u"\n";
    return text;
}

std::u16string ErrorsPanelTree::GetAllRowText(bool withPrefix) const
{
    std::u16string text;
    for (size_t i = 0; i < CountRows(false); ++i)
        if (const ErrorInfo* entry = GetInfoOfRow(GetRow(i)))
            text += FormatErrorString(entry, withPrefix) + u"\n";
    return text;
}

std::u16string ErrorsPanelTree::CellText(const Row* row, uint32_t position) const
{
    const ErrorInfo* entry = GetInfoOfRow(row);
    if (!entry || !GetHeaderRow())
        return {};
    // Turns the cell's place into a column id before comparing, so the text follows its column if
    // the order changes.
    const uint32_t column = GetHeaderRow()->GetColumnAt(position);
    if (column == m_locationColumn)
        return entry->location;
    if (column == m_descriptionColumn)
        return entry->description;
    return {};
}

std::u16string ErrorsPanelTree::GetCellString(Row* row, uint32_t column)
{
    return CellText(row, column);
}

void ErrorsPanelTree::DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                               const nubraui::ui::RectF& rect)
{
    const std::u16string text = CellText(&row, column);
    if (!text.empty())
        DrawCellString(drawbot, rect, text);
}

void ErrorsPanelTree::OnRowSelectionChanged()
{
    if (!m_controller || !m_controller->GetPanel() || !m_controller->GetToolbar())
        return;
    m_controller->GetToolbar()->EnableGoToPrevButton(!IsFirstRowSelected());
    m_controller->GetToolbar()->EnableGoToNextButton(!IsLastRowSelected());
}

void ErrorsPanelTree::NotifyOfRowDoubleClicked(Row* row, nubraui::ui::PointF, uint8_t, int)
{
    if (m_controller && row)
        m_controller->NavigateToError(row, false);
}

bool ErrorsPanelTree::NotifyOfRowContextMenu(Row* row, nubraui::ui::PointF point)
{
    if (!m_controller)
        return false;
    // A right click on a row that is already selected keeps the whole selection for the menu's
    // commands.
    if (row && !row->IsSelected())
        SelectRow(row, true, true);
    m_controller->DispatchContextMenu(row, point);
    return true;
}

bool ErrorsPanelTree::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const KeyboardEvent& key)
{
    if (key.GetAction() == KeyboardEvent::kPress) {
        const bool command = (key.GetModifiers() & nubraui::ui::kModCommand) != 0;
        const int16_t code = key.GetKeyCode();
        if (command && code == nubraui::ui::kKeyC) {
            const std::u16string text = GetSelectedRowText(false);
            // With nothing to copy the clipboard keeps its content, yet the key still counts as
            // handled.
            if (!text.empty())
                nubraui::clipboard::PutText(text);
            return true;
        }
        if (command && code == nubraui::ui::kKeyA) {
            for (size_t i = 0; i < CountRows(false); ++i)
                SelectRow(GetRow(i), true, false);
            return true;
        }
        // Without a selected row or a controller, the key goes on to the base class.
        if ((code == nubraui::ui::kKeyReturn || code == nubraui::ui::kKeyPadEnter) && GetFirstSelectedRow() &&
            m_controller) {
            m_controller->NavigateToError(GetFirstSelectedRow(), false);
            return true;
        }
        // Either key clears the whole list through the controller, not just the selected rows.
        if (code == nubraui::ui::kKeyBackspace || code == nubraui::ui::kKeyForwardDelete) {
            if (m_controller)
                m_controller->ClearErrors();
            return true;
        }
    }
    return UI_MultiColumnTree_Kesto::UI_DoKeyboardEvent(node, key);
}

} // namespace kestoauth
