/*
 * Shows motion presets and their folders as a one-column tree with selection, inline renaming, and
 * drag and drop. Rows are MotionPresetsTreeNode objects; what the user does to them is passed to
 * the controller given to InitTree, which carries out moves and renames. Adding a row sorts the
 * tree, then selects and reveals the new row. A drag keeps its rows in m_dragged, and the drop
 * handler reads them from there rather than from the drag data. Two flags guard against re-entry:
 * m_dropping blocks a new drag during a move, and selectionNoticesHeld mutes selection notices
 * while a context menu is handled.
 */
#include "MotionPresets/MotionPresetsTree.h"

#include <algorithm>

#include "Dialogs/ItemTree.h"
#include "nubraui/ui/SubView.h"
#include "Utility/PathUtilities.h"
#include "Utility/StringUtilities.h"

namespace tarvel {

namespace {

using nubraui::ui::PointF;
using nubraui::ui::RectF;

// Gives 0 when the row has no icon, so callers can add the result to offsets without a check. It
// measures the in-tree icon, not the drag image.
float IconWidth(const MotionPresetsTreeNode& row)
{
    const nubraui::drawbot::BufferImageP icon = MotionPresetsTree::GetIconForRow(&row, false);
    return icon ? static_cast<float>(icon->Width()) : 0.0f;
}

}  // namespace

const std::u16string sCustomDataType = u"kDrag_MotionPresetTree";
bool sRegisteredCustomType = false;

// Both the start of a drag and the drop handler get the type name through this call, so the two
// sides compare the same string. The drop handler runs it on every event.
std::string RegisterPresetsDragType()
{
    sRegisteredCustomType = true;
    return nubraui::controls::RegisterCustomDataType(sCustomDataType);
}

MotionPresetsNameField::MotionPresetsNameField()
{
    SetCancelOnEscape(true);
}

// Returns true when the text has been dealt with here, which happens just for a non-empty name
// that fails the filename check. Empty and valid texts return false and are left to the caller.
bool MotionPresetsNameField::SetValueOverride(const std::u16string& text)
{
    if (text.empty() || SketchUtilities::IsValidFilename(CString(text)))
        return false;
    // The field on screen shows the text it had again.
    SetText(GetText());
    return true;
}

MotionPresetsTree::MotionPresetsTree() : UI_MultiColumnTree_Kesto(kAllowChildren, kRowHeight)
{
    AddColumn(200);
    // The tree supplies its own edit field, through GetEditControl and GetEditControlValue.
    m_cellEditControlProvider = this;
}

std::shared_ptr<nubraui::controls::UI_InteractiveControlView> MotionPresetsTree::GetEditControl(Row* row, uint32_t)
{
    if (!row)
        return nullptr;
    auto field = std::make_shared<MotionPresetsNameField>();
    field->SetText(GetMotionPresetsRowPtr(row)->displayName.Str());
    field->SetSelection(0, -1);
    return field;
}

std::u16string MotionPresetsTree::GetEditControlValue(nubraui::controls::UI_InteractiveControlView* node)
{
    return node ? node->GetText() : std::u16string();
}

// An open edit is ended while the object is still whole. Once the base destructor runs, virtual
// calls no longer reach this class's overrides, and the tree is its own edit control provider.
MotionPresetsTree::~MotionPresetsTree()
{
    EndEditCellOfRow();
}

void MotionPresetsTree::InitTree(MotionPresetsTreeController* controller)
{
    // Set before SetWidth below, because GetMaxWidth returns 0 without a controller. The tree does
    // not delete the controller, and the other methods test the pointer before using it.
    m_controller = controller;
    SetWantsKeyboardFocus(true);
    SetRowSortingFunction(&MotionPresetsTree::OnRowIsLessSortingRequest);
    SetCellSortDataFunction(&MotionPresetsTree::OnCellSortDataRequest);
    SetSelectionChangedCallback([this] {
        if (m_controller && !selectionNoticesHeld)
            m_controller->SelectionChangedHandler();
    });
    SetRowsDraggedCallback([this](const nubraui::ui::MouseEvent& mouse) { OnSelectedRowsBeingDragged(mouse); });
    SetDropSupportCallback(
        [this](int action, nubraui::controls::DropSupportData* data) { return OnDropSupport(action, data); });
    SetWidth();
}

// Top-level rows keep the fixed order of their sortCode; deeper rows sort by name without regard
// to case. Only the left row's level is tested, which suffices when siblings are compared. Equal
// names give false both ways, as a strict ordering needs. A row's level must therefore be set
// before the tree is sorted.
bool MotionPresetsTree::OnRowIsLessSortingRequest(Row* a, Row* b)
{
    const MotionPresetsTreeNode* left = GetMotionPresetsRowPtr(a);
    const MotionPresetsTreeNode* right = GetMotionPresetsRowPtr(b);
    if (left->level == 0)
        return left->sortCode < right->sortCode;
    CString x = left->displayName;
    CString y = right->displayName;
    return CompareIntlStrings(x.MakeLower().Str().c_str(), y.MakeLower().Str().c_str()) < 0;
}

std::u16string MotionPresetsTree::OnCellSortDataRequest(Row* row, uint32_t)
{
    return row ? GetMotionPresetsRowPtr(row)->displayName.Str() : std::u16string();
}

void MotionPresetsTree::SortTree()
{
    UI_MultiColumnTree_Kesto::SortTree();
    // Rows opened, added or moved show at their new places.
    LayoutRows();
}

// Width needed by the widest row that is currently opened; rows inside closed folders do not
// count. Without a font from the controller, the tree's own cell measurement is used. For example,
// with a kIndent of 10, a level 2 row with a 100 wide name and a 16 wide icon needs 20 + 20 + 100
// + 16 = 156.
float MotionPresetsTree::GetMaxWidth() const
{
    if (!m_controller)
        return 0;
    const std::optional<nubraui::controls::TextFont> font = m_controller->GetFont();
    float widest = 0;
    for (Row* shown : GetOpenedRows()) {
        const MotionPresetsTreeNode* row = GetMotionPresetsRowPtr(shown);
        const float name = font ? nubraui::controls::MeasureText(row->displayName.Str(), *font).width
                                : MeasureCellString(nullptr, row->displayName.Str());
        widest = std::max(widest, row->level * kIndent + 20 + name + IconWidth(*row));
    }
    return widest;
}

// The column fills the view less one indent, but grows past it when a row needs more. With no
// top-level rows or no positive width, the column keeps the width it had.
void MotionPresetsTree::SetWidth()
{
    const float width = std::max(UI_GetLocalRectF().width - kIndent, GetMaxWidth());
    if (width > 0 && !GetTopLevelRows().empty())
        SetColumnWidth(0, width);
}

void MotionPresetsTree::UI_SizeChanged()
{
    UI_MultiColumnTree_Kesto::UI_SizeChanged();
    SetWidth();
}

void MotionPresetsTree::SetFilter(const CString& text)
{
    m_filter = text;
    // The filter is kept in lower case, so text compared with it has to be lowered too.
    m_filter.MakeLower();
}

// Fails without touching the tree or the out pointer when the parent is null or belongs to another
// tree. On success the new row is owned through its parent, and the out pointer is a plain pointer
// that does not keep it alive.
bool MotionPresetsTree::AddFolder(MotionPresetsTreeNode* parent, const CString& name, MotionPresetsTreeNode** added)
{
    if (!parent || parent->GetTree() != this)
        return false;
    auto row = std::make_shared<MotionPresetsTreeNode>(name, true);
    row->fileName = name;
    row->readOnly = false;
    // Must be set before SortTree, since the sort chooses between sortCode and name by level.
    row->level = parent->level + 1;
    parent->AppendChildRow(row);
    CloseRow(row.get());
    SortTree();
    SelectAndRevealRow(row.get(), false);
    if (added)
        *added = row.get();
    return true;
}

// Works as AddFolder does, with the same parent check and order of steps, but the shown name and
// the file name are given separately and may differ.
bool MotionPresetsTree::AddPreset(MotionPresetsTreeNode* parent, const CString& displayName, const CString& fileName,
                                  MotionPresetsTreeNode** added)
{
    if (!parent || parent->GetTree() != this)
        return false;
    auto row = std::make_shared<MotionPresetsTreeNode>(displayName, false);
    row->fileName = fileName;
    row->readOnly = false;
    row->level = parent->level + 1;
    parent->AppendChildRow(row);
    SortTree();
    SelectAndRevealRow(row.get(), false);
    if (added)
        *added = row.get();
    return true;
}

void MotionPresetsTree::RemoveRow(MotionPresetsTreeNode* row, bool throughParent)
{
    if (!row)
        return;
    // An edit must not stay open on a row that is about to go.
    if (GetEditRow() == row || (GetEditRow() && GetEditRow()->GetParentRow() == row))
        EndEditCellOfRow();
    if (throughParent && row->GetParentRow()) {
        // Deselected while it is still in the tree, so that the selection does not keep a row that
        // has been removed.
        SelectRow(row, false, false);
        // The parent may hold the last reference, so the row must not be used after this call. The
        // opened list holds plain pointers and has to be rebuilt before the layout.
        GetMotionPresetsRowPtr(row->GetParentRow())->RemoveChild(row);
        ComputeOpenedRowsList();
        LayoutRows();
        // The tree never stays without a selection.
        if (GetSelectedRows().empty() && !GetTopLevelRows().empty())
            SelectRow(GetTopLevelRows().front().get(), true, true);
        return;
    }
    SelectRow(row, false, false);
    UI_MultiColumnTree::RemoveRow(row);
}

// Looks a row up by the display names along its path, starting at the top level. Slashes at either
// end are ignored: "/User/Bounce/" is trimmed to "User/Bounce" and split into "User" and "Bounce".
// An empty path, or one with a part that has no match, gives null.
MotionPresetsTreeNode* MotionPresetsTree::FindRowByPath(const CString& path) const
{
    CString trimmed = path;
    trimmed.Trim(u'/');
    if (trimmed.IsEmpty())
        return nullptr;
    std::vector<CString> parts;
    int start = 0;
    for (;;) {
        const int slash = trimmed.Find(u'/', start);
        parts.push_back(slash < 0 ? trimmed.Mid(start) : trimmed.Mid(start, slash - start));
        if (slash < 0)
            break;
        start = slash + 1;
    }
    MotionPresetsTreeNode* row = nullptr;
    for (const auto& top : GetTopLevelRows())
        if (GetMotionPresetsRowPtr(top.get())->displayName == parts[0]) {
            row = GetMotionPresetsRowPtr(top.get());
            break;
        }
    // The loop stops as soon as a part is not found, since row is then null.
    for (size_t i = 1; row && i < parts.size(); ++i)
        row = row->FindChildByDisplayName(parts[i]);
    return row;
}

// Compares the path with top-level rows only; FindRowByPath is the method that goes down the tree.
bool MotionPresetsTree::SelectRowByFullPath(const CString& path)
{
    for (const auto& top : GetTopLevelRows())
        if (GetMotionPresetsRowPtr(top.get())->GetFullPath() == path) {
            SelectRow(top.get(), true, true);
            return true;
        }
    return false;
}

// Position among the opened rows, counted from 0. A row that is not in that list, such as one
// inside a closed folder, gives the length of the list, which is not a valid index.
unsigned MotionPresetsTree::GetVisibleRowIndex(const Row* row) const
{
    const std::vector<Row*>& shown = GetOpenedRows();
    const auto at = std::find(shown.begin(), shown.end(), row);
    return static_cast<unsigned>(at - shown.begin());
}

// Counts the descendants at every depth but not the row itself. A folder with two children, one of
// which has three of its own, gives 2 + 3 = 5. Null gives 0.
size_t CountAllChildren(const nubraui::controls::UI_MultiColumnTreeRow* row)
{
    size_t count = 0;
    if (row)
        for (const auto& child : row->GetChildRows())
            count += 1 + CountAllChildren(child.get());
    return count;
}

// Appends the descendants depth first, each parent ahead of its children. The row itself is left
// out, so GetAllRows adds it before the call.
void FlattenRowIntoList(nubraui::controls::UI_MultiColumnTreeRow* row, std::vector<MotionPresetsTreeNode*>& rows)
{
    if (!row)
        return;
    for (const auto& child : row->GetChildRows()) {
        rows.push_back(GetMotionPresetsRowPtr(child.get()));
        FlattenRowIntoList(child.get(), rows);
    }
}

void MotionPresetsTree::GetAllRows(std::vector<MotionPresetsTreeNode*>& rows) const
{
    for (const auto& top : GetTopLevelRows()) {
        rows.push_back(GetMotionPresetsRowPtr(top.get()));
        FlattenRowIntoList(top.get(), rows);
    }
}

size_t MotionPresetsTree::CountAllRows() const
{
    size_t count = 0;
    for (const auto& top : GetTopLevelRows())
        count += 1 + CountAllChildren(top.get());
    return count;
}

std::vector<MotionPresetsTreeNode*> MotionPresetsTree::GetSelectedItems() const
{
    std::vector<MotionPresetsTreeNode*> rows;
    for (Row* row : GetSelectedRows())
        rows.push_back(GetMotionPresetsRowPtr(row));
    return rows;
}

MotionPresetsTreeNode* MotionPresetsTree::GetFirstSelectedItem() const
{
    const std::vector<Row*> rows = GetSelectedRows();
    return rows.empty() ? nullptr : GetMotionPresetsRowPtr(rows.front());
}

// Gives null for an empty selection and also when several rows are selected, unlike
// GetFirstSelectedItem.
MotionPresetsTreeNode* MotionPresetsTree::GetSingleSelectedItem() const
{
    const std::vector<Row*> rows = GetSelectedRows();
    return rows.size() == 1 ? GetMotionPresetsRowPtr(rows.front()) : nullptr;
}

void MotionPresetsTree::SelectAndRevealRow(MotionPresetsTreeNode* row, bool force)
{
    if (!row)
        return;
    SelectRow(row, true, true);
    RevealRow(row, force);
}

// Opens the ancestors, then rebuilds the opened list and the layout, then scrolls. The order
// matters: the row's index and cell rectangle can be used only once its ancestors are open and the
// list is current. With force, the position is computed from the index even if the cell already
// has a rectangle.
void MotionPresetsTree::RevealRow(MotionPresetsTreeNode* row, bool force)
{
    if (!row)
        return;
    for (Row* parent = row->GetParentRow(); parent; parent = parent->GetParentRow())
        OpenRow(parent);
    ComputeOpenedRowsList();
    LayoutRows();
    RectF rect = row->GetCellRect(0);
    if (rect.height <= 0 || force) {
        // Each row takes its height plus one pixel of spacing, after one pixel at the top. With a
        // row height of 20, the row at index 3 starts at 3 * 21 + 1 = 64.
        rect.y = static_cast<float>(GetVisibleRowIndex(row)) * (GetRowHeight() + 1) + 1;
        rect.height = GetRowHeight();
    }
    // The scroll view moves no further than it takes to show the row whole.
    nubraui::ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor();
    if (!scroll)
        return;
    const RectF viewed = GetViewedContentRectF();
    // Worked example: the view starts at 100 and is 200 high, and a 20 high row starts at 290. Its
    // bottom, 310, lies past 300, so the view moves to 310 - 200 = 110.
    nubraui::ui::PointF to = scroll->GetScrollPosition();
    if (rect.y < viewed.y)
        to.y = rect.y;
    else if (rect.y + rect.height > viewed.y + viewed.height)
        to.y = rect.y + rect.height - viewed.height;
    if (to.y != scroll->GetScrollPosition().y)
        scroll->ScrollTo(to);
}

void MotionPresetsTree::RevealSelectedRow(bool force)
{
    RevealRow(GetFirstSelectedItem(), force);
}

// Reduces a selection to the rows that can be moved as units. Read-only and top-level rows are
// dropped, and so is a row with a selected ancestor, because it travels with that ancestor:
// selecting a folder and a preset inside it keeps just the folder. Ancestors are judged by their
// selected state in the tree, not by whether they are in the list passed in.
std::vector<MotionPresetsTreeNode*> MotionPresetsTree::PruneSelectedRows(
    const std::vector<MotionPresetsTreeNode*>& rows) const
{
    std::vector<MotionPresetsTreeNode*> kept;
    for (MotionPresetsTreeNode* row : rows) {
        if (row->readOnly || row->level <= 0)
            continue;
        bool ancestorSelected = false;
        for (Row* parent = row->GetParentRowReal(); parent && !ancestorSelected; parent = parent->GetParentRow())
            ancestorSelected = parent->IsSelected() && parent->GetTree() == this;
        if (!ancestorSelected)
            kept.push_back(row);
    }
    return kept;
}

void MotionPresetsTree::EditNameInRow(MotionPresetsTreeNode* row)
{
    if (GetEditRow() || !row)
        return;
    // Opens the ancestors and lays the row out first, so the edit starts on a cell that is on
    // screen.
    RevealRow(row, false);
    EditCellOfRow(row, 0);
}

bool MotionPresetsTree::OnSelectedRowsBeingDragged(const nubraui::ui::MouseEvent& mouse)
{
    // While a drop is being carried out the controller is moving the rows in m_dragged, so the
    // list must not be cleared and refilled.
    if (m_dropping)
        return false;
    m_dragged.clear();
    for (MotionPresetsTreeNode* row : PruneSelectedRows(GetSelectedItems()))
        m_dragged.push_back(row->shared_from_this());
    if (m_dragged.empty())
        return true;
    std::unique_ptr<nubraui::controls::OutgoingDrag> drag = nubraui::controls::OS_SendData(mouse);
    if (!drag)
        return true;
    const std::string payload = DragPayload();
    drag->PutAsBytes(RegisterPresetsDragType(), std::vector<uint8_t>(payload.begin(), payload.end()));
    if (nubraui::drawbot::BufferImageP icon = GetIconForRow(GetMotionPresetsRowPtr(m_dragged.front().get()), true))
        drag->SetDragImage(icon, {0, 0});
    drag->DoDragAndDrop(nubraui::controls::kDropOperationMove);
    return true;
}

// One line per dragged row with its visible index: rows at 2 and 5 give "Row 2", then "Row 5",
// each ending in a newline. The drop handler checks only the type of the data and takes the rows
// from m_dragged.
std::string MotionPresetsTree::DragPayload() const
{
    std::string payload;
    for (const auto& row : m_dragged)
        payload += "Row " + std::to_string(GetVisibleRowIndex(row.get())) + "\n";
    return payload;
}

// The plain pointers stay valid as long as m_dragged holds the rows, which is until the next drag
// starts.
std::vector<MotionPresetsTreeNode*> MotionPresetsTree::GetDraggedRows() const
{
    std::vector<MotionPresetsTreeNode*> rows;
    for (const auto& row : m_dragged)
        rows.push_back(GetMotionPresetsRowPtr(row.get()));
    return rows;
}

MotionPresetsTreeNode* MotionPresetsTree::GetDropHighlightRow() const
{
    return m_dropHighlight ? GetMotionPresetsRowPtr(m_dropHighlight.get()) : nullptr;
}

// Walks from the target up to the top level and refuses if a dragged row is met on the way, so a
// folder cannot be moved into itself or into one of its own descendants.
bool MotionPresetsTree::AllowDropRow(const MotionPresetsTreeNode* target) const
{
    if (!target || target->readOnly)
        return false;
    for (const Row* up = target; up; up = up->GetParentRow())
        for (const auto& dragged : m_dragged)
            if (dragged.get() == up)
                return false;
    return true;
}

MotionPresetsTreeNode* MotionPresetsTree::FindRowAt(PointF point) const
{
    for (Row* row : GetOpenedRows()) {
        const RectF r = row->GetCellRect(0);
        if (r.width <= 0 || r.height <= 0)
            continue;
        auto holds = [&r](float x, float y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; };
        // The second test, two pixels lower, catches a point in the gap between two rows and gives
        // it to the row below. If the next row starts at 22, a point at 21 is tested again at 23
        // and hits it. Rows are tried in order, so a point inside a row stays with that row.
        if (holds(point.x, point.y) || holds(point.x, point.y + 2))
            return GetMotionPresetsRowPtr(row);
    }
    return nullptr;
}

// Turns the row under the pointer into the folder that would receive the drop. Empty space and
// read-only rows lead to the user presets node, a preset leads to its parent, and a writable
// folder stands for itself. The result can be null, which AllowDropRow refuses.
MotionPresetsTreeNode* MotionPresetsTree::DropTargetFor(MotionPresetsTreeNode* row) const
{
    if (!row || row->readOnly)
        return m_controller ? m_controller->GetUserPresetsNode() : nullptr;
    if (!row->folder)
        return GetMotionPresetsRowPtr(row->GetParentRowReal());
    return row;
}

// Returns true in every case; whether the drop is possible is told through data->accept and
// data->dropOperation. Data of another type is turned down before the target or the highlight is
// touched.
bool MotionPresetsTree::OnDropSupport(int action, nubraui::controls::DropSupportData* data)
{
    const std::string type = RegisterPresetsDragType();
    if (!data || !data->dragData || !data->dragData->HasType(type)) {
        if (data)
            data->accept = false;
        return true;
    }
    MotionPresetsTreeNode* target = DropTargetFor(FindRowAt(GetLocalDragPoint(*data)));
    const bool allowed = AllowDropRow(target);
    data->dropOperation = allowed ? nubraui::controls::kDropOperationMove : nubraui::controls::kDropOperationNone;
    data->accept = allowed;
    // When the target is refused, the highlight falls back to the user presets node, though the
    // drop itself stays disallowed.
    MotionPresetsTreeNode* highlight = allowed ? target : (m_controller ? m_controller->GetUserPresetsNode() : nullptr);
    if (action == nubraui::controls::kDropDropped) {
        if (allowed && m_controller) {
            // The earlier value is put back rather than false, so a nested call does not lift the
            // block of an outer one.
            const bool dropping = m_dropping;
            m_dropping = true;
            m_controller->MoveItemsIntoFolder(target, GetDraggedRows(), true);
            m_dropping = dropping;
        }
        // The move may have changed the rows, so the pointer found before it is dropped instead of
        // being used below.
        highlight = nullptr;
        ShowDragFeedback(false);
    } else if (action == nubraui::controls::kDropLeft) {
        ShowDragFeedback(false);
    } else if (action == nubraui::controls::kDropEntered || action == nubraui::controls::kDropDraggedOver) {
        ShowDragFeedback(allowed);
    }
    Row* shown = highlight;
    // Redraws only when the highlighted row changes, since drag-over events can come in for the
    // same row again and again.
    if (shown != m_dropHighlight.get()) {
        m_dropHighlight = shown ? shown->shared_from_this() : nullptr;
        Redraw();
    }
    return true;
}

const char* MotionPresetsTree::IconNameForRow(const MotionPresetsTreeNode& row, bool forDrag)
{
    // The closed icon is used only for a folder that has something to open. An empty folder shows
    // the open icon even though AddFolder has closed it.
    if (row.folder)
        return row.HasChild() && !row.IsOpen() ? "Folder" : "FolderOpen";
    if (forDrag)
        return "tweenpreset_drag";
    return row.readOnly ? "TweenPresetDefault" : "TweenPresetCustom";
}

nubraui::drawbot::BufferImageP MotionPresetsTree::GetMyIcon(const std::string& name, kestopro::IconSize size)
{
    return controls::GetTreeIcon(name, size);
}

nubraui::drawbot::BufferImageP MotionPresetsTree::GetIconForRow(const MotionPresetsTreeNode* row, bool forDrag)
{
    if (!row)
        return nullptr;
    return GetMyIcon(IconNameForRow(*row, forDrag), IconSizeForRow(*row, forDrag));
}

kestopro::IconSize MotionPresetsTree::IconSizeForRow(const MotionPresetsTreeNode& row, bool forDrag)
{
    // Only the drag image of a preset uses kIconNone; folders keep the small size while dragged as
    // well.
    return forDrag && !row.folder ? kestopro::kIconNone : kestopro::kIconSm;
}

void MotionPresetsTree::DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& base, uint32_t column, const RectF& rect)
{
    if (column != 0 || rect.width <= 0)
        return;
    MotionPresetsTreeNode& row = *GetMotionPresetsRowPtr(&base);
    if (m_dropHighlight.get() == &base)
        DrawDragHiliteRect(drawbot, rect);
    nubraui::drawbot::BufferImageP icon = GetIconForRow(&row, false);
    RectF text = rect;
    if (icon) {
        // The spare height is used as the margin both above and to the left of the icon, so the
        // icon sits on the bottom edge of the cell. With a 20 high cell and a 16 by 16 icon the
        // inset is 4, and the text starts 20 further right. An icon taller than the cell gets no
        // inset.
        const float inset = std::max(0.0f, rect.height - static_cast<float>(icon->Height()));
        drawbot.DrawImageWithOpacity(*icon, rect.x + inset, rect.y + inset, 1.0f);
        text.x += static_cast<float>(icon->Width()) + inset;
        text.width -= static_cast<float>(icon->Width()) + inset;
    }
    DrawCellString(drawbot, text, row.displayName.Str());
}

void MotionPresetsTree::NotifyOfRowDoubleClicked(Row* base, PointF point, uint8_t modifiers, int)
{
    if (!base)
        return;
    MotionPresetsTreeNode* row = GetMotionPresetsRowPtr(base);
    const RectF cell = row->GetCellRect(0);
    // Only a click to the right of the icon on a writable row below the top level is offered to
    // the controller. If it returns true, the folder is not toggled; any other double click on a
    // folder opens or closes it.
    if (row->level > 0 && !row->readOnly && point.x > cell.x + IconWidth(*row) + 3 && m_controller &&
        m_controller->DoubleClickHandler(row, point, modifiers))
        return;
    if (!row->folder)
        return;
    if (row->IsOpen())
        CloseRow(row);
    else if (row->HasChild())
        OpenRow(row);
    LayoutRows();
}

// The selection is changed before the controller is asked, so the menu applies to the clicked row.
// A row that is already selected leaves a multiple selection as it is. A click outside the rows
// passes a null row on.
bool MotionPresetsTree::NotifyOfRowContextMenu(Row* base, PointF point)
{
    // While the flag is set, the callback from InitTree skips the controller. Notices are dropped,
    // not queued, so the controller is not told of this selection change by that route. Restoring
    // the old value keeps nested calls correct.
    const bool held = selectionNoticesHeld;
    selectionNoticesHeld = true;
    // Shift adds the row to the selection; without it the row is selected
    // alone.
    if (base && !base->IsSelected())
        SelectRow(base, true, !nubraui::ui::IsKeyDown(nubraui::ui::kKeyShift));
    const bool handled = m_controller && m_controller->ContextMenuHandler(point, base ? GetMotionPresetsRowPtr(base) : nullptr);
    selectionNoticesHeld = held;
    return handled;
}

void MotionPresetsTree::UI_FocusChanged(bool focused)
{
    UI_MultiColumnTree_Kesto::UI_FocusChanged(focused);
    if (m_controller)
        m_controller->FocusChangedHandler(focused);
}

bool MotionPresetsTree::IsCellEditable(Row* row, uint32_t column)
{
    return column == 0 && row && GetMotionPresetsRowPtr(row)->IsDeletable();
}

std::u16string MotionPresetsTree::GetCellString(Row* row, uint32_t)
{
    return row ? GetMotionPresetsRowPtr(row)->displayName.Str() : std::u16string();
}

// An unchanged name ends the edit and goes no further. A new name is handed to the controller and
// is not written to the row here.
bool MotionPresetsTree::SetCellString(Row* base, uint32_t, const std::u16string& text)
{
    MotionPresetsTreeNode* row = GetMotionPresetsRowPtr(base);
    // The edit ends first: the controller may rebuild the rows.
    EndEditCellOfRow();
    if (row && CString(text) != row->displayName && m_controller)
        m_controller->FinishEditNameInRow(row, CString(text));
    return true;
}

// Moves the text area past the icon and a gap of 3, the same offset that the double-click test
// uses. The width is kept from going negative in a narrow column.
RectF MotionPresetsTree::GetCellTextRect(Row* row, uint32_t column)
{
    RectF rect = UI_MultiColumnTree_Kesto::GetCellTextRect(row, column);
    if (row && column == 0) {
        const float shift = IconWidth(*GetMotionPresetsRowPtr(row)) + 3;
        rect.x += shift;
        rect.width = std::max(0.0f, rect.width - shift);
    }
    return rect;
}

}  // namespace tarvel
