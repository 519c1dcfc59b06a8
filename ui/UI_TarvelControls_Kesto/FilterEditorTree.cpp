#include "ui/UI_TarvelControls_Kesto/FilterEditorTree.h"

#include <algorithm>

namespace nubraui::controls {

namespace {
FilterEditor_MultiColumnTreeRow* AsFilterRow(UI_MultiColumnTreeRow* row)
{
    return dynamic_cast<FilterEditor_MultiColumnTreeRow*>(row);
}
} // namespace

FilterEditor_MultiColumnTree::FilterEditor_MultiColumnTree(uint32_t flags, float rowHeight)
    : UI_MultiColumnTree_Kesto(flags, rowHeight)
{
}

FilterEditor_MultiColumnTree::~FilterEditor_MultiColumnTree() = default;

bool FilterEditor_MultiColumnTree::SetCustomRowHeight(UI_MultiColumnTreeRow* row, float height, bool relayout)
{
    FilterEditor_MultiColumnTreeRow* filterRow = AsFilterRow(row);
    if (!filterRow)
        return false;
    if (height == filterRow->GetCustomRowHeight())
        return true;
    if (height <= kMinCustomRowHeight)
        return false;
    filterRow->SetCustomRowHeight(height);
    if (relayout)
        LayoutRows();
    return true;
}

float FilterEditor_MultiColumnTree::GetCustomRowHeight(UI_MultiColumnTreeRow* row) const
{
    FilterEditor_MultiColumnTreeRow* filterRow = AsFilterRow(row);
    return filterRow && filterRow->HasCustomRowHeight() ? filterRow->GetCustomRowHeight() : 0;
}

bool FilterEditor_MultiColumnTree::HasCustomRowHeight(UI_MultiColumnTreeRow* row) const
{
    FilterEditor_MultiColumnTreeRow* filterRow = AsFilterRow(row);
    return filterRow && filterRow->HasCustomRowHeight();
}

void FilterEditor_MultiColumnTree::ClearCustomRowHeight(UI_MultiColumnTreeRow* row)
{
    if (FilterEditor_MultiColumnTreeRow* filterRow = AsFilterRow(row))
        filterRow->ClearCustomRowHeight();
}

void FilterEditor_MultiColumnTree::SetRowHeight(float height, UI_MultiColumnTreeRow* row)
{
    if (row) {
        SetCustomRowHeight(row, height, true);
        return;
    }
    // The base tree's default height is fixed at construction; an equal
    // value changes nothing.
    if (height != UI_MultiColumnTree::GetRowHeight())
        LayoutRows();
}

float FilterEditor_MultiColumnTree::GetRowHeight(UI_MultiColumnTreeRow* row) const
{
    if (HasCustomRowHeight(row))
        return GetCustomRowHeight(row);
    return UI_MultiColumnTree::GetRowHeight();
}

void FilterEditor_MultiColumnTree::LayoutRows()
{
    ++m_layouts;
    UI_MultiColumnTree_Kesto::LayoutRows();
}

void FilterEditor_MultiColumnTree::ScrollRowIntoView(UI_MultiColumnTreeRow* row, bool force)
{
    if (!row)
        return;
    RectF rect = row->GetCellRect(0);
    if (force || rect.width <= 0 || rect.height <= 0) {
        const float h = GetRowHeight(row);
        float y = 0;
        for (UI_MultiColumnTreeRow* shown : GetOpenedRows()) {
            if (shown == row) {
                rect = RectF{1, y, GetNumberOfColumns() ? GetColumnWidth(0) : 0, h};
                break;
            }
            if (!(shown->HasCustomChild() && shown->IsOpen()))
                y += GetRowHeight(shown) + 1;
        }
    }
    m_lastReveal = rect;
    RevealRow(row);
}

void FilterEditor_MultiColumnTree::ForceLayoutTree(UI_MultiColumnTreeRow* row)
{
    RowsChanged();
    LayoutRows();
    if (!row)
        return;
    ScrollRowIntoView(row, false);
    if (GetSelectedRows().empty() && !m_supportNoneSelected)
        SelectRow(row, true, true);
}

void FilterEditor_MultiColumnTree::ResizeValueColumnToFit(const RectF& rect)
{
    if (GetNumberOfColumns() < 2)
        return;
    const float w = std::max(kMinValueColumnWidth, rect.width - GetColumnWidth(0) - kValueColumnRightSpace);
    if (w != GetColumnWidth(1))
        SetColumnWidth(1, w);
}

void FilterEditor_MultiColumnTree::UI_SizeChanged()
{
    UI_MultiColumnTree_Kesto::UI_SizeChanged();
    ResizeValueColumnToFit(UI_GetLocalRectF());
}

void FilterEditor_MultiColumnTree::NotifyOfColumnResized(uint32_t column, float)
{
    if (column == 0)
        ResizeValueColumnToFit(UI_GetLocalRectF());
}

void FilterEditor_MultiColumnTree::InitForSelectionChange()
{
    SetSelectionChangedCallback([this] { OnSelectionChange(); });
}

void FilterEditor_MultiColumnTree::OnSelectionChange()
{
    if (m_owner)
        m_owner->EnableFilterPlacardControls();
}

void FilterEditor_MultiColumnTree::InitForDragDrop(FilterEditorTreeOwner* owner)
{
    m_owner = owner;
    SetRowsDraggedCallback([this](const ui::MouseEvent& mouse) { OnSelectedRowsBeingDragged(mouse); });
    SetDropSupportCallback([this](int action, DropSupportData* data) { return OnDropSupport(action, data); });
}

bool FilterEditor_MultiColumnTree::OnSelectedRowsBeingDragged(const ui::MouseEvent& mouse)
{
    const std::vector<UI_MultiColumnTreeRow*> selected = GetSelectedRows();
    if (selected.empty() || selected.front()->GetParentRow() || !m_owner)
        return false;
    m_owner->ReorderFilters(*this, kDragType, mouse);
    return true;
}

bool FilterEditor_MultiColumnTree::AllowDrop(DropSupportData* data, UI_MultiColumnTreeRow* target)
{
    if (!UI_MultiColumnTree_Kesto::AllowDrop(data, target))
        return false;
    if (m_owner && target && target->GetParentRow()) {
        data->dropOperation = kDropOperationNone;
        return false;
    }
    data->dropOperation = kDropOperationMove;
    return true;
}

bool FilterEditor_MultiColumnTree::IsCellEditable(UI_MultiColumnTreeRow* row, uint32_t column)
{
    return column == 1 && m_owner && row && m_owner->IsValueCellEditable(row);
}

std::u16string FilterEditor_MultiColumnTree::GetCellString(UI_MultiColumnTreeRow* row, uint32_t column)
{
    if (!row)
        return {};
    // The number without its unit.
    std::u16string text = row->GetCellText(column);
    const auto space = text.find(u' ');
    return space == std::u16string::npos ? text : text.substr(0, space);
}

bool FilterEditor_MultiColumnTree::SetCellString(UI_MultiColumnTreeRow* row, uint32_t column,
                                                 const std::u16string& text)
{
    return column == 1 && m_owner && row && m_owner->SetValueCellString(row, text);
}

void FilterEditor_MultiColumnTree::NotifyOfRowDoubleClicked(UI_MultiColumnTreeRow* row, PointF point, uint8_t,
                                                            int)
{
    if (!row || !m_owner || GetNumberOfColumns() < 2 || point.x < row->GetCellRect(1).x)
        return;
    if (m_owner->ActivateValueCell(row))
        return;
    if (IsCellEditable(row, 1))
        EditCellOfRow(row, 1);
}

void FilterEditor_MultiColumnTree::DropReorderItem(UI_MultiColumnTreeRow* dragged, UI_MultiColumnTreeRow* target)
{
    if (m_owner)
        m_owner->MoveFilter(dragged, target);
}

} // namespace nubraui::controls
