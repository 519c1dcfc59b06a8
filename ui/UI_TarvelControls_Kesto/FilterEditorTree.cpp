/*
 * Lays out, draws and routes input for a tree whose rows can have their own heights and whose
 * cells can hold live controls. A layout runs the base tree's pass and then hangs the
 * control-holding cell views in the content view; drawing paints those controls over the finished
 * rows, and mouse events are translated into the pressed cell's coordinates until release.
 * Decisions about values, disabled names and reordering go to the owner through a plain pointer
 * that is checked before each use, so the tree still works with no owner. Column 0 is treated as
 * the name and column 1 as the value.
 */
#include "ui/UI_TarvelControls_Kesto/FilterEditorTree.h"

#include <algorithm>
#include <set>

#include "nubraui/ui/Theme.h"
#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"

namespace nubraui::controls {

namespace {
// Gives null both for a null row and for a row of another type, so callers need just one check
// before using custom heights.
FilterEditor_MultiColumnTreeRow* AsFilterRow(UI_MultiColumnTreeRow* row)
{
    return dynamic_cast<FilterEditor_MultiColumnTreeRow*>(row);
}

// Tells a cell with live controls from one shown as text; a missing view and a view without
// children both count as text.
bool HoldsControls(const UI_ViewP& cell)
{
    return cell && !cell->GetChildren().empty();
}

// The right and bottom edges are excluded, so a point on the border of two touching cells belongs
// to one of them: with x 10 and width 20, 10 is inside and 30 is not.
bool InCell(const RectF& r, PointF p)
{
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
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
    // An unchanged height reports success without a relayout, even when one was asked for.
    if (height == filterRow->GetCustomRowHeight())
        return true;
    // The limit itself is refused: 18 fails, 18.5 is taken.
    if (height <= kMinCustomRowHeight)
        return false;
    filterRow->SetCustomRowHeight(height);
    // A caller changing several rows can pass false and lay out once at the end; until then the
    // cell rectangles still follow the old heights.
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

// Does not lay out the rows again; the caller has to do that for the default height to show.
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

// A null row, a row of another type and a row without its own height all fall back to the tree's
// default.
float FilterEditor_MultiColumnTree::GetRowHeight(UI_MultiColumnTreeRow* row) const
{
    if (HasCustomRowHeight(row))
        return GetCustomRowHeight(row);
    return UI_MultiColumnTree::GetRowHeight();
}

void FilterEditor_MultiColumnTree::LayoutRows()
{
    ++m_layouts;
    // The base pass must come first, because adopting the cells copies the rectangles it computes
    // into the cell views' frames.
    UI_MultiColumnTree_Kesto::LayoutRows();
    AdoptCellViews();
}

// Rebuilds the adopted list from the current rows in two passes: first it collects, frames and
// attaches the cells that hold controls, then it detaches earlier ones that were not met again.
// Running it repeatedly is harmless, since attached cells just get their frame refreshed.
void FilterEditor_MultiColumnTree::AdoptCellViews()
{
    UI_View* content = GetContentView();
    if (!content)
        return;
    std::set<const UI_View*> inTree;
    std::vector<UI_ViewP> adopted;
    for (size_t i = 0, n = CountRows(false); i < n; ++i) {
        UI_MultiColumnTreeRow* row = GetRow(i);
        for (uint32_t column = 0; row && column < GetNumberOfColumns(); ++column) {
            UI_ViewP cell = row->PeekCellView(column);
            // The insert also filters duplicates: a view met a second time keeps the frame of its
            // first cell.
            if (!HoldsControls(cell) || !inTree.insert(cell.get()).second)
                continue;
            cell->SetFrame(row->GetCellRect(column));
            if (!cell->GetParentView())
                content->AppendChild(cell);
            // A cell that already hangs under some other parent is left there and not recorded, so
            // this tree will not detach it later.
            if (cell->GetParentView() == content)
                adopted.push_back(cell);
        }
    }
    // Covers rows that have gone and cells whose controls have gone. The parent check avoids
    // removing a view that has since been moved elsewhere.
    for (const UI_ViewP& cell : m_adoptedCells)
        if (!inTree.count(cell.get()) && cell->GetParentView() == content)
            content->RemoveChild(cell.get());
    m_adoptedCells = std::move(adopted);
    // Drops the mouse capture when the pressed cell left the tree, so later moves and the release
    // are not sent to a detached view.
    if (m_pressedCell && !inTree.count(m_pressedCell.get()))
        m_pressedCell.reset();
}

void FilterEditor_MultiColumnTree::UI_Draw(drawbot::Drawbot& drawbot)
{
    // The base tree paints first so that the controls end up on top of row backgrounds and
    // selection. Adopting afterwards refreshes the frames before the children are drawn.
    UI_MultiColumnTree_Kesto::UI_Draw(drawbot);
    AdoptCellViews();
    const RectF viewed = GetViewedContentRectF();
    for (UI_MultiColumnTreeRow* row : GetOpenedRows())
        for (uint32_t column = 0; column < GetNumberOfColumns(); ++column) {
            const UI_ViewP cell = row->PeekCellView(column);
            const RectF rect = row->GetCellRect(column);
            // Skips cells without controls, without area or wholly above or below the view. With
            // the view starting at y 100, a row covering 80 to 100 is skipped, as it only touches
            // the edge.
            if (!HoldsControls(cell) || rect.width <= 0 || rect.height <= 0 || rect.y + rect.height <= viewed.y ||
                rect.y >= viewed.y + viewed.height)
                continue;
            drawbot.SaveState();
            // The clip takes left, top, right and bottom edges, not a width and height. It is set
            // before the translation because the cell rectangle is in content coordinates, while
            // the children draw relative to their cell.
            drawbot.ClipToRect({rect.x, rect.y, rect.x + rect.width, rect.y + rect.height});
            drawbot.Translate(rect.x, rect.y);
            cell->DrawChildren(drawbot);
            drawbot.RestoreState();
        }
}

UI_View* FilterEditor_MultiColumnTree::ControlCellAt(PointF point, UI_MultiColumnTreeRow** rowOut)
{
    for (UI_MultiColumnTreeRow* row : GetOpenedRows())
        for (uint32_t column = 0; column < GetNumberOfColumns(); ++column) {
            const UI_ViewP cell = row->PeekCellView(column);
            const RectF rect = row->GetCellRect(column);
            if (!HoldsControls(cell) || !InCell(rect, point))
                continue;
            // Empty space beside a control inside its cell counts as no control, so the press goes
            // to the tree as an ordinary row click. The row output is left untouched on a null
            // result, so callers must initialise it.
            if (!cell->ChildAt({point.x - rect.x, point.y - rect.y}))
                return nullptr;
            if (rowOut)
                *rowOut = row;
            return cell.get();
        }
    return nullptr;
}

drawbot::BufferImageP FilterEditor_MultiColumnTree::DragReorderGetImageForRow(UI_MultiColumnTreeRow*)
{
    drawbot::DrawSupplier* supplier = drawbot::GetDrawSupplier();
    if (!supplier || !kestopro::GetAppResourceManager())
        return nullptr;
    const char* name = GetViewScaleFactor() < 1.5 ? "Cur_Fist_11_11" : "Cur_x2_Fist_22_22";
    const auto icon = kestopro::IconProvider::Get().GetIcon(name, kestopro::IconOptions(kestopro::kIconNone));
    if (!icon || icon->bytes.empty())
        return nullptr;
    return supplier->DecodeImage(icon->bytes.data(), icon->bytes.size());
}

bool FilterEditor_MultiColumnTree::UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key)
{
    auto* view = dynamic_cast<ui::UI_SubView*>(node);
    // Only presses move the focus, and only when the node itself has it. Keys that do not advance
    // the focus fall through to the base tree.
    if (focusMode && view && view->UI_HasKeyboardFocus() && key.GetAction() == ui::KeyboardEvent::kPress &&
        ui::UI_DoAdvanceKeyboardFocus(node, key))
        return true;
    return UI_MultiColumnTree_Kesto::UI_DoKeyboardEvent(node, key);
}

// A press picks the control cell under the pointer and holds it in m_pressedCell; until the
// release, events go to that cell even when the pointer has left it. Without a pressed cell, a
// move goes to the control under it, and whatever finds no control goes to the base tree.
bool FilterEditor_MultiColumnTree::UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse)
{
    const int action = mouse.GetAction();
    UI_View* cell = m_pressedCell.get();
    UI_MultiColumnTreeRow* row = nullptr;
    if (action == ui::MouseEvent::kPress) {
        // Refreshes frames and parents before the hit test, since the frame is used below to
        // translate the position.
        AdoptCellViews();
        cell = ControlCellAt(mouse.GetPosition(), &row);
        m_pressedCell = cell ? cell->shared_from_this() : nullptr;
        // A press on a control selects its row too, as a press beside it
        // would; the row's control then takes the press.
        if (cell && row && !mouse.IsContextMenuClick() && !row->IsSelected()) {
            const UI_ViewP keep = m_pressedCell;
            SelectRow(row, true, true);
            cell = keep.get();
        }
    } else if (!cell && action == ui::MouseEvent::kMove) {
        cell = ControlCellAt(mouse.GetPosition());
    }
    if (!cell)
        return UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, mouse);
    // Handling the event may change the rows and reset m_pressedCell, so this reference keeps the
    // cell alive through the dispatch.
    const UI_ViewP keep = cell->shared_from_this();
    const RectF frame = cell->GetFrame();
    // The position becomes relative to the cell: a point at 170, 50 over a cell framed at 160, 42
    // arrives as 10, 8. The wheel values are not constructor arguments and have to be copied
    // separately.
    ui::MouseEvent moved(action, mouse.GetButton(), mouse.GetClickCount(),
                         {mouse.GetPosition().x - frame.x, mouse.GetPosition().y - frame.y}, mouse.GetModifiers(),
                         mouse.GetPlatformEvent());
    moved.SetWheelDelta(mouse.GetWheelDelta());
    moved.SetHorizontalWheel(mouse.IsHorizontalWheel());
    const bool handled = keep->DispatchMouseToChild(moved);
    if (action == ui::MouseEvent::kRelease)
        m_pressedCell.reset();
    Redraw();
    // Events other than moves count as handled once a control cell has them, so a press or release
    // is not processed a second time as a row click.
    return handled || action != ui::MouseEvent::kMove;
}

void FilterEditor_MultiColumnTree::ScrollRowIntoView(UI_MultiColumnTreeRow* row, bool force)
{
    if (!row)
        return;
    RectF rect = row->GetCellRect(0);
    // A row not laid out yet has an empty rectangle, so its place is worked out by summing the
    // opened rows before it, each with a gap of 1. After rows of 20 and 30, the third starts at 21
    // + 31 = 52. An open row with a custom child adds nothing to the sum.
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
    // The row change is announced before the layout, and the layout precedes scrolling, which
    // reads the cell rectangles.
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
    // The value column gets what the name column and the right margin leave: 400 wide with a 150
    // name column gives 400 - 150 - 18 = 232. At 200 wide only 32 would remain, so the minimum of
    // 90 applies.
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
    // Reacting to the name column alone means that the width set on column 1 by the fit cannot
    // start another fit.
    if (column == 0)
        ResizeValueColumnToFit(UI_GetLocalRectF());
}

void FilterEditor_MultiColumnTree::InitForSelectionChange()
{
    // The owner is looked up when the callback runs, so this may be called before or after
    // InitForDragDrop.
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
    // Settings rows have a parent and cannot be reordered; the first selected row decides for the
    // whole selection.
    if (selected.empty() || selected.front()->GetParentRow() || !m_owner)
        return false;
    m_owner->ReorderFilters(*this, kDragType, mouse);
    return true;
}

bool FilterEditor_MultiColumnTree::AllowDrop(DropSupportData* data, UI_MultiColumnTreeRow* target)
{
    if (!UI_MultiColumnTree_Kesto::AllowDrop(data, target))
        return false;
    // With an owner, drops are accepted on top-level rows or, with a null target, past the last
    // one; a settings row as target is refused.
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
    // Cuts at the first space, so "12 px" is edited as "12"; text without a space is returned
    // whole.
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
    // Double clicks left of the value column are ignored here, so they never start an edit.
    if (!row || !m_owner || GetNumberOfColumns() < 2 || point.x < row->GetCellRect(1).x)
        return;
    // The owner gets the first chance, to step a switch or list on; in-place typing starts only if
    // it declines.
    if (m_owner->ActivateValueCell(row))
        return;
    if (IsCellEditable(row, 1))
        EditCellOfRow(row, 1);
}

void FilterEditor_MultiColumnTree::DrawCell(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, uint32_t column,
                                            const RectF& rect)
{
    // UI_Draw paints these controls later; drawing the text as well would leave it showing behind
    // them.
    if (column == 1 && HoldsControls(row.PeekCellView(1)))
        return;
    if (column == 0 && rect.width > 0 && m_owner && m_owner->IsRowNameDisabled(&row)) {
        DrawDisabledName(drawbot, rect, row.GetCellText(0));
        return;
    }
    UI_MultiColumnTree_Kesto::DrawCell(drawbot, row, column, rect);
}

void FilterEditor_MultiColumnTree::DrawDisabledName(drawbot::Drawbot& drawbot, const RectF& rect,
                                                    const std::u16string& text)
{
    if (text.empty())
        return;
    drawbot.SaveState();
    // Long names are cut at the cell's edge instead of running into the value column; the saved
    // state is restored so the clip does not affect later cells.
    drawbot.ClipToRect({rect.x, rect.y, rect.x + rect.width, rect.y + rect.height});
    drawbot.DrawItalicText(text.c_str(), rect.x + 6, rect.y + rect.height - 4, kCellFontPoints,
                           ui::GetColor(kDisabledNameColor));
    drawbot.RestoreState();
}

void FilterEditor_MultiColumnTree::NotifyOfRowOpenChanged(UI_MultiColumnTreeRow* row, bool open)
{
    if (m_owner && row)
        m_owner->HandleRowDisclosureChange(row, open);
}

void FilterEditor_MultiColumnTree::DropReorderItem(UI_MultiColumnTreeRow* dragged, UI_MultiColumnTreeRow* target)
{
    // The target may be null, meaning past the last row, and is passed on as it is.
    if (m_owner)
        m_owner->MoveFilter(dragged, target);
}

} // namespace nubraui::controls
