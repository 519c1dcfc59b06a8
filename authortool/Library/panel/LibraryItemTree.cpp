/*
 * Keeps a multi-column tree of rows in step with a document's library items through two maps, one
 * from row to item and one from item to row, which are filled and emptied together. InitTree must
 * run first, because it fetches the column ids that cell text, editing and sorting compare
 * against. Items then come in through AddLibraryItems, which applies the filter and puts a
 * folder's row in place before its children, while ordering is a separate step, SortTree. User
 * actions go out to the controller, or to LibraryItemModel for cell edits. The rest finds, decodes
 * and draws row icons, with custom images cached per item until a message reports a change.
 */
#include "Library/panel/LibraryItemTree.h"

#include "AppFramework/SketchDocLibrary.h"
#include "Library/LibraryController.h"
#include "Library/panel/LibraryItemModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaBitsPreview.h"
#include "ObjectStore/SwfPage.h"
#include "ImportExport/PNGImport.h"
#include "playerengine/Bitmap.h"
#include "Utility/Localizer.h"
#include "Utility/StringUtilities.h"
#include "AppResources/Icons.h"
#include "AppResources/LibraryItemIcons.h"
#include "ui/UI_TarvelControls_Kesto/PathBar.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <utility>

namespace tarvel {

namespace {

using nubraui::controls::UI_MultiColumnTreeHeaderRow;

// The order matters: InitTree pairs entry i with the i-th column id of its own list, so a column
// added or moved here must change there too.
const char* const kColumnTitleKeys[5] = {
    "$$$/LibraryPanel/HeaderColumn/Name/title=Name",
    "$$$/LibraryPanel/HeaderColumn/Linkage/title=AS Linkage",
    "$$$/LibraryPanel/HeaderColumn/UseCount/title=Use Count",
    "$$$/LibraryPanel/HeaderColumn/DateModified/title=Date Modified",
    "$$$/LibraryPanel/HeaderColumn/Type/title=Type",
};

// The decimal number a text starts with (after blanks); 0 for none.
long long LeadingNumber(const CString& text)
{
    int i = 0;
    while (i < text.GetLength() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.GetLength() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    // Once value reaches 10^12, further digits are read but dropped. The result stays below 10^13,
    // so OnSortIsRowLess can subtract two of them without overflow. "12 uses" gives 12.
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (value < 1'000'000'000'000LL)
            value = value * 10 + (text[i] - u'0');
    return negative ? -value : value;
}

// Whether a key event is Command with a letter (the typed letter, or the
// control character Qt reports for it).
bool IsCommandLetter(const nubraui::ui::KeyboardEvent& key, char16_t letter)
{
    // The modifiers must equal Command exactly, so Command with Shift and the letter does not
    // match.
    if (key.GetModifiers() != nubraui::ui::kModCommand)
        return false;
    const char16_t c = key.GetCharacter();
    // The letter must be passed in lower case. For u'c' the accepted characters are 'c', 'C' and
    // the control character 3.
    return c == letter || c == letter - u'a' + u'A' || c == letter - u'a' + 1;
}

} // namespace

LibraryItemTree::LibraryItemTree() : UI_MultiColumnTree_Kesto(1, 18.0f)
{
    // Pairs with RemoveListener in the destructor. Without that the broadcaster would go on
    // calling a destroyed tree.
    kestopro::messaging::GetUserPropertiesCustomIconModifiedMessageBroadcaster().AddListener(*this);
}

LibraryItemTree::~LibraryItemTree()
{
    kestopro::messaging::GetUserPropertiesCustomIconModifiedMessageBroadcaster().RemoveListener(*this);
    m_customImages.clear();
    m_itemToRow.clear();
    m_rowToItem.clear();
}

void LibraryItemTree::InitTree(LibraryItemTreeController* controller)
{
    m_controller = controller;
    // Adds only the columns still missing, so a second call does not add them again.
    while (GetNumberOfColumns() < kColumnCount)
        AddColumn(GetNumberOfColumns() == 0 ? kFirstColumnWidth : 100);
    if (UI_MultiColumnTreeHeaderRow* header = CreateHeaderRow()) {
        // The ids are read by position, which is right only while the columns stand in their first
        // order. Later code compares ids, not positions, because columns can be moved.
        m_nameColumn = header->GetColumnAt(0);
        m_linkageColumn = header->GetColumnAt(1);
        m_useCountColumn = header->GetColumnAt(2);
        m_dateColumn = header->GetColumnAt(3);
        m_typeColumn = header->GetColumnAt(4);
        const uint32_t ids[5] = {m_nameColumn, m_linkageColumn, m_useCountColumn, m_dateColumn, m_typeColumn};
        for (int i = 0; i < 5; ++i)
            header->SetColumnTitle(ids[i], LoadLocalizedText(kColumnTitleKeys[i]));
        header->SetColumnWidth(m_nameColumn, kFirstColumnWidth);
        header->SetSortColumn(m_nameColumn);
        header->SetSortDirectionAscending(true);
    }
    SetWantsKeyboardFocus(true);
    SetSelectionChangedCallback([this] { NotifyOfSelectionChanged(); });
    // Rows coming into view or leaving it keep their folders' stored open
    // state in step (through the virtual call, for derived trees).
    SetRowVisibilityChangedCallback([this](Row* row, bool) { OnRowVisibilityChanged(row); });
}

// Restores saved column order, widths and sort choice. It does not call SortTree itself, so a
// caller that needs the rows put in the new order must do so.
void LibraryItemTree::InitTreeState(const uint32_t ids[6], const float widths[6], uint32_t sortColumn, bool ascending)
{
    UI_MultiColumnTreeHeaderRow* header = GetHeaderRow();
    if (!header)
        return;
    // Walks backwards because each column is moved to the front. With ids A, B, C the moves are C,
    // then B, then A, which leaves A B C. An id the header does not know is passed over together
    // with its width.
    for (int i = 5; i >= 0; --i) {
        if (!header->HasColumn(ids[i]))
            continue;
        header->MoveColumn(ids[i], 0);
        header->SetColumnWidth(ids[i], widths[i]);
    }
    header->SetSortColumn(sortColumn);
    header->SetSortDirectionAscending(ascending);
}

void LibraryItemTree::SetFilter(const char16_t* filter)
{
    // Null clears the filter. Rows already in the tree are not checked again; the text is applied
    // as items are added, so a new filter needs the tree emptied and filled anew.
    m_filter = filter ? CString(filter) : CString();
    m_filter.MakeLower();
}

void LibraryItemTree::SetFocus(int reason)
{
    m_focusReason = reason;
    if (nubraui::ui::SubViewPeer* peer = UI_GetPeer())
        peer->PeerGainKeyboardFocus();
}

void LibraryItemTree::EmptyTree()
{
    // The edit is ended while its row still exists.
    if (GetEditRow())
        EndEditCellOfRow();
    RemoveAllRows();
    m_rowCount = 0;
    m_rowToItem.clear();
    m_itemToRow.clear();
    // The sort cache holds plain pointers. Left as they are, they could match a later row created
    // at the same address and give it the wrong item.
    m_sortRowA = m_sortRowB = nullptr;
    m_sortItemA = m_sortItemB = nullptr;
}

// Maps folder ids to folder items so that a child can find its parent whatever the list order. The
// entry for "no parent" holds null, and if two folders share an id the later one wins.
void LibraryItemTree::BuildParentMap(const TVectorOfLibraryItems& items, ParentMap& parents)
{
    parents[ParentKey(kNoParentID)] = nullptr;
    for (CLibraryItem* item : items)
        if (item && item->CanBeParent())
            parents[ParentKey(item->GetID())] = item;
}

void LibraryItemTree::AddLibraryItems(TVectorOfLibraryItems& items)
{
    ParentMap parents;
    // The whole list is mapped before the first row is made, since a child may come before its
    // folder. Layout waits until the end and so runs once.
    BuildParentMap(items, parents);
    for (CLibraryItem* item : items) {
        bool skipped = false;
        AddOneLibraryItem(item, parents, skipped);
    }
    LayoutRows();
}

// Returns the new row, or null when none was made. The skipped flag tells a null caused by the
// trash from the other causes: with the trash, everything below is left out as well, while a child
// whose folder was merely filtered out still gets a row, at the top level.
LibraryItemTree::Row* LibraryItemTree::AddOneLibraryItem(CLibraryItem* item, ParentMap& parents, bool& skipped)
{
    if (!item)
        return nullptr;
    if (item->GetDocument() != m_doc)
        m_doc = item->GetDocument();
    const TLibraryItemID& parentId = item->GetParentID();
    // The flag travels back through the recursion, so an item deep inside a trashed folder is
    // dropped too.
    if (parentId == kTrashFolderID) {
        skipped = true;
        return nullptr;
    }
    // An item that names itself as parent has no place in the tree and is left out.
    if (parentId == item->GetID())
        return nullptr;
    // A drawing object's artwork page is no item of its own.
    if (auto* page = item->IsLibraryDocumentPage() ? dynamic_cast<CDocumentPage*>(item) : nullptr;
        page && !page->IsListedInLibrary())
        return nullptr;
    CLibraryItem* parentItem = nullptr;
    Row* parentRow = nullptr;
    if (parentId != kNoParentID) {
        auto found = parents.find(ParentKey(parentId));
        parentItem = found == parents.end() ? nullptr : found->second;
        // Null here means either that the folder has no row yet, or that the parent id is not in
        // the map. In the second case parentItem is null too, and the item goes to the top level.
        parentRow = GetTreeRow(parentItem);
    }
    skipped = false;
    // Adds the missing folder first, and through recursion that folder's own parents. Suppose A
    // lies in B and B in A. Adding A removes B from the map and recurses into B, which removes A
    // and recurses into A. That inner call no longer finds B, so A gets a top-level row and B goes
    // below it.
    if (parentItem && !parentRow) {
        // Guards a folder cycle: the chain is followed once per item.
        parents.erase(ParentKey(parentId));
        parentRow = AddOneLibraryItem(parentItem, parents, skipped);
        // The entry is put back so that later items in the same folder still find it.
        parents[ParentKey(parentId)] = parentItem;
    }
    if (skipped)
        return nullptr;
    // Checked after the recursion, because the recursion may have added this very item in a cycle.
    // It also covers a folder already added for an earlier child, and an item listed twice.
    if (m_itemToRow.count(item))
        return nullptr;
    // Matches the filter anywhere in the name, ignoring case. With the filter "btn", the item
    // "btn_ok" in folder "Art" passes while "Art" does not, so "btn_ok" appears at the top level.
    if (!m_filter.IsEmpty()) {
        CString name;
        item->GetNameForLibrary(name);
        name.MakeLower();
        if (name.Find(m_filter.GetString()) < 0)
            return nullptr;
    }
    auto row = std::make_shared<Row>();
    // Items that cannot be parents count as open, so an open row alone does not mean an open
    // folder. IconOfRow allows for this.
    const bool open = !item->CanBeParent() || item->IsExpanded();
    if (parentRow)
        parentRow->AppendChildRow(row);
    else
        AppendRow(row);
    if (open)
        OpenRow(row.get());
    RowsChanged();
    // Both maps hold a shared pointer to the row but a plain pointer to the item. The tree does
    // not own the items, so they must outlive their entries here.
    m_rowToItem[row.get()] = {row, item};
    m_itemToRow[item] = row;
    ++m_rowCount;
    return row.get();
}

// Does the bookkeeping only, for a row the caller places in the tree itself. The count goes up
// with every call, so a pair should be recorded once.
void LibraryItemTree::RecordRow(const RowP& row, CLibraryItem* item)
{
    if (!row || !item)
        return;
    m_rowToItem[row.get()] = {row, item};
    m_itemToRow[item] = row;
    ++m_rowCount;
}

void LibraryItemTree::ItemChanged(CLibraryItem* item)
{
    InvalidateRow(GetTreeRow(item));
}

void LibraryItemTree::SortTree()
{
    // Starts with an empty cache, so the comparisons cannot pick up an item remembered from an
    // earlier sort.
    m_sortRowA = m_sortRowB = nullptr;
    m_sortItemA = m_sortItemB = nullptr;
    SortRows([this](Row* a, Row* b) { return OnSortIsRowLess(a, b); });
    LayoutRows();
}

CLibraryItem* LibraryItemTree::GetLibraryItem(const Row* row) const
{
    auto found = m_rowToItem.find(row);
    return found == m_rowToItem.end() ? nullptr : found->second.second;
}

// Gives null for a null item and for one without a row, such as an item the filter left out.
// Callers use that result to pass over such items.
LibraryItemTree::Row* LibraryItemTree::GetTreeRow(const CLibraryItem* item) const
{
    if (!item)
        return nullptr;
    auto found = m_itemToRow.find(item);
    return found == m_itemToRow.end() ? nullptr : found->second.get();
}

// Null unless exactly one row is selected; two selected rows give null just as none does.
CLibraryItem* LibraryItemTree::GetSingleSelectedItem() const
{
    const std::vector<Row*> rows = GetSelectedRows();
    return rows.size() == 1 ? GetLibraryItem(rows.front()) : nullptr;
}

void LibraryItemTree::GetSelectedItems(TVectorOfLibraryItems& out) const
{
    out.clear();
    for (Row* row : GetSelectedRows())
        if (CLibraryItem* item = GetLibraryItem(row))
            out.push_back(item);
}

void LibraryItemTree::SelectAndRevealRow(Row* row)
{
    if (!row)
        return;
    // Revealing may open folders and so move rows, which is why layout runs before the scroll
    // position is worked out.
    RevealRow(row);
    LayoutRows();
    ScrollRowIntoView(row);
    SelectRow(row, true, true);
}

void LibraryItemTree::SelectItems(const TVectorOfLibraryItems& items, bool scrollToFirst, bool quiet)
{
    // While this is set, NotifyOfSelectionChanged does not call the controller. It covers only
    // notifications raised before the flag is cleared at the end of this method.
    m_selectingQuietly = quiet;
    Row* first = nullptr;
    for (CLibraryItem* item : items)
        if (Row* row = GetTreeRow(item)) {
            SelectRow(row, true, false);
            if (!first)
                first = row;
        }
    if (scrollToFirst && first)
        ScrollRowIntoView(first);
    m_selectingQuietly = false;
}

void LibraryItemTree::RevealItems(const TVectorOfLibraryItems& items)
{
    for (CLibraryItem* item : items)
        if (Row* row = GetTreeRow(item))
            RevealRow(row);
    LayoutRows();
}

void LibraryItemTree::ToggleItemExpand(CLibraryItem* item)
{
    Row* row = GetTreeRow(item);
    if (!row)
        return;
    if (row->IsOpen())
        CloseRow(row);
    else
        OpenRow(row);
    LayoutRows();
}

void LibraryItemTree::ExpandCollapseAllFolders(bool expand)
{
    if (expand)
        OpenAllRows();
    else
        CloseAllRows();
    LayoutRows();
}

// The argument picks the question: true asks whether some row is open, false whether some row is
// closed.
bool LibraryItemTree::AnyFoldersExpandCollapse(bool expanded) const
{
    return expanded ? AnyRowsOpen() : AnyRowsClosed();
}

bool LibraryItemTree::ItemHasChild(CLibraryItem* item) const
{
    if (!item || !item->CanBeParent())
        return false;
    // Counts rows, not library contents, so a folder whose items were all filtered out reports no
    // child.
    const Row* row = GetTreeRow(item);
    return row && row->HasChild();
}

void LibraryItemTree::StartNameEdit(CLibraryItem* item)
{
    UI_MultiColumnTreeHeaderRow* header = GetHeaderRow();
    Row* row = GetTreeRow(item);
    if (!header || !row)
        return;
    // The edit call wants a position, not an id, and the name column may have been moved. A
    // negative position means the header does not have it.
    const int32_t position = header->GetIndexOfColumn(m_nameColumn);
    if (position >= 0)
        EditCellOfRow(row, static_cast<uint32_t>(position));
}

// ---------------------------------------------------------------------------
// Cells

void LibraryItemTree::GetCellTextForColumn(CLibraryItem* item, uint32_t columnId, CString& out)
{
    out.Empty();
    // Id 0 stands for no column. As the text was emptied first, a null item or an unknown id gives
    // a blank cell.
    if (!item || columnId == 0)
        return;
    if (columnId == m_nameColumn)
        item->GetNameForLibrary(out);
    else if (columnId == m_typeColumn)
        item->GetKindForLibrary(out, false);
    else if (columnId == m_useCountColumn)
        LibraryItemModel::GetUseCountForLibraryItem(item, out);
    else if (columnId == m_linkageColumn)
        LibraryItemModel::GetLinkageForLibraryItem(item, out);
    else if (columnId == m_dateColumn)
        LibraryItemModel::GetModDateForLibraryItem(item, out);
}

std::u16string LibraryItemTree::GetCellTextForColumn(CLibraryItem* item, uint32_t columnId)
{
    CString text;
    GetCellTextForColumn(item, columnId, text);
    return text.Str();
}

std::u16string LibraryItemTree::GetCellString(Row* row, uint32_t position)
{
    UI_MultiColumnTreeHeaderRow* header = GetHeaderRow();
    if (!header)
        return {};
    return GetCellTextForColumn(GetLibraryItem(row), header->GetColumnAt(position));
}

bool LibraryItemTree::IsCellEditable(Row* row, uint32_t position)
{
    UI_MultiColumnTreeHeaderRow* header = GetHeaderRow();
    if (!header)
        return false;
    const uint32_t id = header->GetColumnAt(position);
    // Folders allow only their name to be edited; other items allow name and linkage.
    CLibraryItem* item = GetLibraryItem(row);
    if (item && item->CanBeParent())
        return id == m_nameColumn;
    return id == m_nameColumn || id == m_linkageColumn;
}

int32_t LibraryItemTree::GetNameCellIndex()
{
    UI_MultiColumnTreeHeaderRow* header = GetHeaderRow();
    if (!header)
        return 0;
    // A missing name column gives a negative index, which is raised to 0, the same answer as
    // without a header.
    return std::max(header->GetIndexOfColumn(m_nameColumn), 0);
}

void LibraryItemTree::ResortKeepingSelection()
{
    // Remembers the item rather than a scroll position, because sorting moves the row. With
    // several rows selected there is no single one to follow, so the view is not scrolled.
    CLibraryItem* selected = GetSingleSelectedItem();
    SortTree();
    if (selected)
        ScrollRowIntoView(GetTreeRow(selected));
}

// Stores an edited cell. A name edit returns true whatever the rename gave; otherwise the result
// says whether the cell now shows exactly the text that was typed, so a linkage stored in another
// form returns false.
bool LibraryItemTree::SetCellString(Row* row, uint32_t position, const std::u16string& text)
{
    UI_MultiColumnTreeHeaderRow* header = GetHeaderRow();
    CLibraryItem* item = GetLibraryItem(row);
    if (!item || !header)
        return GetCellString(row, position) == text;
    const uint32_t id = header->GetColumnAt(position);
    if (id == m_nameColumn) {
        const int result = LibraryItemModel::SetLibraryItemName(m_doc, item, CString(text));
        // Sorting again is needed only if the name really changed and the rows are ordered by
        // name.
        if (result == LibraryItemModel::kRenamed && header->GetSortColumn() == m_nameColumn)
            ResortKeepingSelection();
        return true;
    }
    if (id == m_linkageColumn) {
        LibraryItemModel::SetLinkageForLibraryItem(item, CString(text));
        if (header->GetSortColumn() == m_linkageColumn)
            ResortKeepingSelection();
        return GetCellString(row, position) == text;
    }
    return GetCellString(row, position) == text;
}

// Looks a row up in the pair remembered from the last comparison before searching the map, since a
// sort tends to compare the same row several times in a row. The second argument only picks which
// slot is tried first. A null row never matches an empty slot.
CLibraryItem* LibraryItemTree::SortItemOf(Row* row, bool second)
{
    Row* const first = second ? m_sortRowB : m_sortRowA;
    Row* const other = second ? m_sortRowA : m_sortRowB;
    if (row == first && row)
        return second ? m_sortItemB : m_sortItemA;
    if (row == other && row)
        return second ? m_sortItemA : m_sortItemB;
    return GetLibraryItem(row);
}

bool LibraryItemTree::OnSortIsRowLess(Row* a, Row* b)
{
    CLibraryItem* itemA = SortItemOf(a, false);
    CLibraryItem* itemB = SortItemOf(b, true);
    // The pair is stored only after both lookups, because b may still be found in the slot for a.
    // After comparing (r1, r2), a comparison of (r2, r3) takes r2 from the second slot.
    m_sortRowA = a;
    m_sortItemA = itemA;
    m_sortRowB = b;
    m_sortItemB = itemB;

    // Without a header the order falls back to name, ascending.
    uint32_t column = m_nameColumn;
    bool ascending = true;
    if (UI_MultiColumnTreeHeaderRow* header = GetHeaderRow()) {
        column = header->GetSortColumn();
        ascending = header->IsSortDirectionAscending();
    }
    long long d = 0;
    if (column == m_dateColumn) {
        const CTime ta = itemA ? itemA->GetModDateForLibrary() : CTime();
        const CTime tb = itemB ? itemB->GetModDateForLibrary() : CTime();
        d = ta < tb ? -1 : (tb < ta ? 1 : 0);
    } else {
        GetCellTextForColumn(itemA, column, m_sortTextA);
        GetCellTextForColumn(itemB, column, m_sortTextB);
        // Compared as numbers, so 9 comes before 10: 9 - 10 is negative.
        if (column == m_useCountColumn)
            d = LeadingNumber(m_sortTextA) - LeadingNumber(m_sortTextB);
        else
            d = NaturalOrderStringCompare(m_sortTextA, m_sortTextB);
    }
    // Both directions use a strict test, so equal rows are never less than one another. Merely
    // negating the ascending result would break that rule, which sorting relies on.
    return ascending ? d < 0 : d > 0;
}

// ---------------------------------------------------------------------------
// Notifications

void LibraryItemTree::NotifyOfSelectionChanged()
{
    if (m_controller && !m_selectingQuietly)
        m_controller->SelectionChangedHandler();
}

void LibraryItemTree::NotifyOfRowDoubleClicked(Row* row, nubraui::ui::PointF point, uint8_t, int)
{
    const int32_t cell = FindTextCellAt(row, point);
    // The sign is tested before the cast to unsigned. When no editable text cell was hit, the
    // double click goes to the controller instead.
    if (cell >= 0 && static_cast<uint32_t>(cell) < GetNumberOfColumns() &&
        IsCellEditable(row, static_cast<uint32_t>(cell))) {
        EditCellOfRow(row, static_cast<uint32_t>(cell));
        return;
    }
    if (m_controller)
        m_controller->DoubleClickHandler(GetLibraryItem(row));
}

bool LibraryItemTree::NotifyOfRowContextMenu(Row*, nubraui::ui::PointF point)
{
    // Runs before the handler, so the menu is built for the selection as it stands after the
    // click.
    SelectBeforeContextMenu(point);
    return m_controller ? m_controller->ContextMenuHandler(point, *this) : false;
}

void LibraryItemTree::NotifyOfRowOpenChanged(Row* row, bool open)
{
    if (m_controller)
        m_controller->ItemExpandedHandler(GetLibraryItem(row), open);
}

void LibraryItemTree::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    UI_MultiColumnTree_Kesto::UI_Draw(drawbot);
    // Drawn after the base class, so the overlay lies on top of the rows.
    if (m_overlay)
        m_overlay(drawbot);
}

void LibraryItemTree::OnRowVisibilityChanged(Row* row)
{
    if (!row)
        return;
    // A row coming into view or leaving it reflects its parent's state, so the parent is the one
    // checked. If a folder is stored as collapsed but its row is open, the controller is told to
    // expand it; when both agree nothing is sent.
    Row* parent = row->GetParentRow();
    if (CLibraryItem* parentItem = parent ? GetLibraryItem(parent) : nullptr)
        if ((parentItem->IsExpanded() != 0) != parent->IsOpen())
            NotifyOfRowOpenChanged(parent, parent->IsOpen());
}

std::u16string LibraryItemTree::UI_GetToolTipAt(nubraui::ui::PointF point) const
{
    // The full path is shown only under a filter, when items may stand at the top level, away from
    // their folders.
    if (!FilterIsActive() || !m_doc)
        return {};
    CLibraryItem* item = GetLibraryItem(FindRowAt(point));
    if (!item)
        return {};
    CString path;
    LibraryOf(*m_doc).GetItemPath(item, path);
    return path.Str();
}

bool LibraryItemTree::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key)
{
    using nubraui::ui::KeyboardEvent;
    // While a cell is being edited the shortcuts are off, so keys such as Backspace reach the base
    // class and do not delete library items.
    if (key.GetAction() == KeyboardEvent::kPress && m_controller && !GetEditRow()) {
        struct Shortcut {
            char16_t letter;
            void (LibraryItemTreeController::*handler)();
        };
        static const Shortcut kShortcuts[] = {
            {u'x', &LibraryItemTreeController::HandleEditCut},
            {u'c', &LibraryItemTreeController::HandleEditCopy},
            {u'v', &LibraryItemTreeController::HandleEditPaste},
            {u'z', &LibraryItemTreeController::HandleEditUndo},
            {u'y', &LibraryItemTreeController::HandleEditRedo},
            {u'f', &LibraryItemTreeController::SetFocusToSearchBox},
        };
        for (const Shortcut& shortcut : kShortcuts)
            if (IsCommandLetter(key, shortcut.letter)) {
                (m_controller->*shortcut.handler)();
                // Returning true ends handling here; the base class does not see the key.
                return true;
            }
        // Deleting requires that no modifier is held.
        if (key.GetModifiers() == 0 &&
            (key.GetKeyCode() == nubraui::ui::kKeyBackspace || key.GetKeyCode() == nubraui::ui::kKeyForwardDelete)) {
            m_controller->DeleteSelectedRowItems();
            return true;
        }
    }
    return UI_MultiColumnTree_Kesto::UI_DoKeyboardEvent(node, key);
}

// ---------------------------------------------------------------------------
// Icons and cell drawing

int LibraryItemTree::GetIconIndexForLibraryItem(CLibraryItem* item, bool hasChildren, bool isOpen)
{
    if (!item)
        return -1;
    // A folder with child rows gets 7 when closed and 8 when open; one without gets 9, open or
    // not.
    if (item->CanBeParent())
        return hasChildren ? 7 + (isOpen ? 1 : 0) : 9;
    return item->GetBitmapIndexForLibrary();
}

// Finds a custom icon by name: a media item lying directly in an FCustomIcons folder that shares
// the item's parent. For an item "Knob", an image "knob" there matches. Null if any step finds
// nothing.
CMediaBits* GetCustomIconFromFolder(CLibraryItem* item)
{
    CSketchDoc* doc = item ? item->GetDocument() : nullptr;
    CLibraryController* controller = doc ? LibraryOf(*doc).GetLibraryController() : nullptr;
    if (!controller || item->GetBitmapIndexForLibrary() != 16)
        return nullptr;
    TVectorOfLibraryItems folders;
    controller->BuildFolderList(folders);
    const CLibraryItem* iconFolder = nullptr;
    for (CLibraryItem* folder : folders) {
        CString name;
        folder->GetNameForLibrary(name);
        if (folder->GetParentID() == item->GetParentID() && TVectorOfLibraryItems::NamesMatch(name, u"FCustomIcons"))
            iconFolder = folder;  // the last such folder wins
    }
    if (!iconFolder)
        return nullptr;
    CString component;
    item->GetNameForLibrary(component);
    std::vector<CLibraryItem*> media;
    LibraryOf(*doc).BuildLibraryItemList(media, 4);
    for (CLibraryItem* candidate : media) {
        if (candidate->GetParentID() != iconFolder->GetID())
            continue;
        CString name;
        candidate->GetNameForLibrary(name);
        // A matching name is not enough: a candidate that is not media bits is passed over and the
        // search goes on.
        if (name.CompareNoCase(component.GetString()) != 0)
            continue;
        auto* element = dynamic_cast<CMediaElem*>(candidate);
        if (element && element->IsMediaBits())
            return static_cast<CMediaBits*>(element);
    }
    return nullptr;
}

bool FileImageProvider::IsDecodableImage(const std::vector<uint8_t>& bytes)
{
    // Reading the size is tried first, so data without a usable width is rejected before a full
    // decode.
    if (bytes.empty() || nubraui_kesto::controls::EncodedImageSize(bytes, 1).width <= 0)
        return false;
    SBitmap pixels;
    return DecodeImage(bytes, pixels);
}

// Decodes through the PNG importer into a scratch object, then copies the pixels into a 32-bit
// bitmap whatever format was read. The caller's bitmap is untouched if decoding fails, but is
// already freed if creating the new one fails.
bool FileImageProvider::DecodeImage(const std::vector<uint8_t>& bytes, SBitmap& pixels)
{
    CMediaBits scratch;
    // Already lossless: the icon is only read, no storage is chosen.
    scratch.compressionKind = CMediaBits::kLossless;
    if (bytes.empty() ||
        !ImportPNG(CString(), nullptr, &scratch, false, nullptr, false, bytes.data(), bytes.size(), false))
        return false;
    const SBitmap& read = scratch.bitmap;
    pixels.Free();
    if (!pixels.Create(SBitmapCore::format32, read.width, read.height, nullptr))
        return false;
    pixels.transparent = read.transparent;
    for (int32_t y = 0; y < read.height; ++y) {
        // Rows are stepped by rowBytes, which may exceed the width in bytes. The 64-bit product
        // keeps a large image from overflowing the offset.
        auto* row = reinterpret_cast<uint32_t*>(pixels.bits + static_cast<int64_t>(y) * pixels.rowBytes);
        for (int32_t x = 0; x < read.width; ++x)
            row[x] = read.GetRGBPixel(x, y);
    }
    return true;
}

// Loads an image file, or returns null. Only successes are cached, so a file that appears later
// can still be found, but a cached one is not read again during this provider's life.
std::shared_ptr<const kestopro::Icon> FileImageProvider::GetFileImage(const std::u16string& path)
{
    if (auto found = m_cache.find(path); found != m_cache.end() && found->second)
        return found->second;
    const std::filesystem::path file(CString(path).ToUtf8());
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return nullptr;
    const uintmax_t size = std::filesystem::file_size(file, error);
    // The size is checked before the buffer is allocated, so an empty or oversized file is never
    // read.
    if (error || size == 0 || size > kMaxFileBytes)
        return nullptr;
    auto icon = std::make_shared<kestopro::Icon>();
    icon->fileName = file.string();
    icon->bytes.resize(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened, or is shorter than its reported size, fails the read and is
    // not cached.
    if (!in.read(reinterpret_cast<char*>(icon->bytes.data()), static_cast<std::streamsize>(size)) ||
        !IsDecodableImage(icon->bytes))
        return nullptr;
    m_cache[path] = icon;
    return icon;
}

CMediaBits* GetCustomIcon(CLibraryItem* item)
{
    CPropertySymbol* definition = nullptr;
    if (auto* page = dynamic_cast<CDocumentPage*>(item))
        definition = &page->GetPropertySymbol();
    else if (auto* clip = dynamic_cast<CSwfPage*>(item))
        definition = clip;
    // The definition's own bitmap, once it holds an image.
    if (definition && definition->HasCustomIcon() && definition->GetCustomIconBits()->Loaded())
        return definition->GetCustomIconBits();
    // Also reached when the definition has a custom icon whose image is not loaded yet, and for a
    // null item, which the callee turns into null.
    return GetCustomIconFromFolder(item);
}

nubraui::drawbot::BufferImageP LibraryItemTree::GetCustomImage(CLibraryItem* item) const
{
    if (!item)
        return nullptr;
    // A miss is not stored, so the search is repeated on the next request and an icon added in the
    // meantime is found.
    if (auto found = m_customImages.find(item); found != m_customImages.end() && found->second)
        return found->second;
    CMediaBits* bits = GetCustomIcon(item);
    if (!bits)
        return nullptr;
    SRGB white;
    white.all = 0xFFFFFFFFu;
    nubraui::drawbot::BufferImageP image =
        NewImageFromMediaBits(bits, white, 0, true, kCustomIconSize, kCustomIconSize, false);
    if (image)
        m_customImages[item] = image;
    return image;
}

void LibraryItemTree::ListenToMessage(const kestopro::messaging::UserPropertiesCustomIconModifiedMessage& message)
{
    // Dropping the entry makes the next draw build the image again; without this the old picture
    // would stay.
    m_customImages.erase(message.item);
    UI_Invalidate();
}

LibraryItemTree::RowIcon LibraryItemTree::GetIconForLibraryItem(CLibraryItem* item, bool hasChildren,
                                                                 bool isOpen) const
{
    RowIcon out;
    // The sources are tried in order: custom image, then icon file, then the built-in icon for the
    // item's kind. A failed file falls through to the built-in one.
    if ((out.custom = GetCustomImage(item))) {
        out.width = out.height = static_cast<float>(kCustomIconSize);
        return out;
    }
    // A custom icon file the definition names, read for this request.
    if (auto* page = dynamic_cast<CDocumentPage*>(item)) {
        const CString& path = page->GetPropertySymbol().m_customIconPath;
        if (!path.IsEmpty()) {
            FileImageProvider provider;
            out.icon = provider.GetFileImage(path.Str());
            if (out.icon) {
                const nubraui::controls::SizeF size = nubraui_kesto::controls::EncodedImageSize(out.icon->bytes, 1);
                out.width = size.width;
                out.height = size.height;
                return out;
            }
        }
    }
    const int index = GetIconIndexForLibraryItem(item, hasChildren, isOpen);
    // The switch lies at 1.5: a view scale of 1.25 asks for the single-size image, 1.5 for the
    // double one.
    const int scale = GetViewScaleFactor() >= 1.5 ? 2 : 1;
    out.icon = kestopro::LibraryItemIcons::GetPngForLibraryBitmapIndex(index, nullptr, scale);
    if (!out.icon)
        return out;
    // The provider may fall back to another scale: its file name says.
    out.scale = out.icon->fileName.find("@2x") != std::string::npos ? 2u : 1u;
    const nubraui::controls::SizeF size = nubraui_kesto::controls::EncodedImageSize(out.icon->bytes, out.scale);
    out.width = size.width;
    out.height = size.height;
    // Callers test the icon pointer to decide whether to make room and draw, so an image without a
    // width is reported as no icon.
    if (out.width <= 0)
        out.icon.reset();
    return out;
}

LibraryItemTree::RowIcon LibraryItemTree::IconOfRow(Row& row) const
{
    CLibraryItem* item = GetLibraryItem(&row);
    if (!item)
        return {};
    const bool folder = item->CanBeParent();
    // Both flags are masked with folder, because rows of other items are opened when added and
    // would otherwise pass as open.
    return GetIconForLibraryItem(item, folder && row.HasChild(), folder && row.IsOpen());
}

nubraui::ui::RectF LibraryItemTree::GetCellTextRect(Row* row, uint32_t position)
{
    if (!row)
        return {};
    nubraui::ui::RectF rect = row->GetCellRect(position);
    if (position == 0) {
        const RowIcon icon = IconOfRow(*row);
        if (icon.icon || icon.custom) {
            // Moving x and narrowing by the same amount keeps the right edge in place: x 0 and
            // width 200 with an icon 16 wide give x 16 and width 184.
            rect.x += icon.width;
            rect.width -= icon.width;
        }
    }
    rect.x += 3;
    return rect;
}

void LibraryItemTree::DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                               const nubraui::ui::RectF& rect)
{
    if (rect.width <= 0 || !GetLibraryItem(&row))
        return;
    nubraui::ui::RectF text = rect;
    if (static_cast<int32_t>(column) == GetNameCellIndex()) {
        // The highlight is drawn first, so that the icon and text lie over it.
        if (GetDropTargetRow() == &row)
            DrawDragHiliteRect(drawbot, rect);
        const RowIcon icon = IconOfRow(row);
        if (icon.icon || icon.custom) {
            const float x = rect.x;
            // Aligns the icon with the bottom of the cell: in a cell 18 high, an icon 16 high
            // starts 2 below the top.
            const float y = rect.y + rect.height - icon.height;
            if (m_saveSelectionRow.get() == &row)
                DrawSaveSelectionDot(drawbot, {x, y});
            const float opacity = IsEnabled() ? 1.0f : 0.5f;
            if (icon.custom)
                drawbot.DrawImageWithOpacity(*icon.custom, x, y, opacity);
            else
                drawbot.DrawEncodedImage(icon.icon->bytes.data(), icon.icon->bytes.size(), icon.scale,
                                         {x, y, x + icon.width, y + icon.height}, opacity);
            text.x += icon.width;
            text.width -= icon.width;
        }
    }
    // Only the text is left out for the cell being edited. The test comes after the icon code, so
    // the icon stays visible beside the editor.
    if (GetEditRow() == &row && GetEditColumn() == column)
        return;
    DrawCellString(drawbot, text, GetCellString(&row, column));
}

} // namespace tarvel
