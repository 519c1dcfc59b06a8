/*
 * Fills a dialog's tree with library items and passes clicks on a single selected row to the
 * dialog's container. ShowLibraryItems drives it: it empties the tree, attaches a new controller,
 * turns a copy of the item list into nested rows and sorts them. Alongside the rows, the tree
 * keeps a map from symbol pages to the references shown for them and a pointer to the marked row;
 * both belong to the current rows and are cleared with them.
 */
#include "Library/panel/DialogLibraryItemTree.h"

#include <algorithm>

#include "Dialogs/DocPageReference.h"
#include "ObjectStore/DocumentPage.h"

namespace tarvel::controls {

DialogLibraryItemTreeController::DialogLibraryItemTreeController(DialogLibraryItemTreeContainer* container,
                                                                 LibraryItemTree* tree)
    : LibraryItemTreeController(tree), m_container(container), m_tree(dynamic_cast<DialogLibraryItemTree*>(tree))
{
}

// An empty or multiple selection is not reported. If the tree was of another class, the cast in
// the constructor left m_tree null and both handlers do nothing.
void DialogLibraryItemTreeController::SelectionChangedHandler()
{
    if (m_container && m_tree && m_tree->GetSelCount() == 1)
        m_container->HandleSingleClick(m_tree->GetSingleSelectedItem());
}

void DialogLibraryItemTreeController::DoubleClickHandler(CLibraryItem*)
{
    if (m_container && m_tree && m_tree->GetSelCount() == 1)
        m_container->HandleDoubleClick(m_tree->GetSingleSelectedItem());
}

DialogLibraryItemTree::DialogLibraryItemTree() = default;

DialogLibraryItemTree::~DialogLibraryItemTree()
{
    EmptyTree();
    m_pageReferences.clear();
    m_saveSelectionRow.reset();
}

void DialogLibraryItemTree::Install()
{
    DialogLibraryTreeView::SetMaker([] { return std::make_shared<DialogLibraryItemTree>(); });
}

void DialogLibraryItemTree::InitTree(LibraryItemTreeController* controller)
{
    SetController(controller);
    // ShowLibraryItems calls this for each new list on the same tree, so the column is added only
    // the first time.
    if (GetNumberOfColumns() == 0)
        AddColumn(20);
    FitColumn();
    SetWantsKeyboardFocus(true);
    SetSelectionChangedCallback([this] { NotifyOfSelectionChanged(); });
    SetRowVisibilityChangedCallback([this](Row* row, bool) { OnRowVisibilityChanged(row); });
}

// Each pass removes one top-level item, with AddOneLibraryItem taking its descendants, or else one
// direct child of the trash. When neither is left, the loop stops, even if items remain whose
// parent got no row; without that break they would keep it running forever.
void DialogLibraryItemTree::AddLibraryItems(TVectorOfLibraryItems& items)
{
    while (!items.empty()) {
        if (CLibraryItem* item = items.PopItemWithParentId(kNoParentID)) {
            if (!(item->GetID() == kTrashFolderID))
                AddOneLibraryItem(item, items, nullptr);
            continue;
        }
        // The trash and what lies in it are never shown.
        if (!items.PopItemWithParentId(kTrashFolderID))
            break;
    }
    LayoutRows();
}

DialogLibraryItemTree::Row* DialogLibraryItemTree::AddOneLibraryItem(CLibraryItem* item, TVectorOfLibraryItems& items,
                                                                     Row* parentRow)
{
    if (!item)
        return nullptr;
    const bool parent = item->CanBeParent();
    auto row = std::make_shared<Row>();
    if (parentRow)
        parentRow->AppendChildRow(row);
    else
        AppendRow(row);
    RowsChanged();
    RecordRow(row, item);
    if (item->GetWantType() == 2)
        if (auto* reference = dynamic_cast<CDocPageReference*>(item))
            m_pageReferences[reference->GetPage()] = reference;
    if (!parent) {
        OpenRow(row.get());
        return row.get();
    }
    bool any = false;
    // A child leaves the vector before its own children are looked for, so no item is added twice
    // and the recursion ends even if parent ids form a loop.
    while (CLibraryItem* child = items.PopItemWithParentId(item->GetID())) {
        AddOneLibraryItem(child, items, row.get());
        any = true;
    }
    // Only a folder that received a child row is closed here.
    if (any)
        CloseRow(row.get());
    return row.get();
}

DialogLibraryItemTree::Row* DialogLibraryItemTree::GetTreeRow(const CLibraryItem* item) const
{
    if (item && item->GetWantType() == 2 && item->IsLibraryDocumentPage()) {
        // Rows are recorded under the reference, not the page, so a page is translated first; one
        // without a shown reference is looked up as null.
        auto found = m_pageReferences.find(static_cast<const CDocumentPage*>(item));
        return LibraryItemTree::GetTreeRow(found == m_pageReferences.end() ? nullptr : found->second);
    }
    return LibraryItemTree::GetTreeRow(item);
}

bool DialogLibraryItemTree::FitColumn()
{
    if (GetNumberOfColumns() == 0)
        return false;
    // A frame 200 wide gives a column of 180; below 40 the column stays at 20.
    const float width = std::max(GetFrame().width - 20, 20.0f);
    if (width == GetColumnWidth(0))
        return false;
    SetColumnWidth(0, width);
    return true;
}

void DialogLibraryItemTree::LayoutRows()
{
    FitColumn();
    LibraryItemTree::LayoutRows();
}

void DialogLibraryItemTree::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    // Catches a frame resized since the last layout. Rows are laid out again only if the width
    // changed, not on every draw.
    if (FitColumn())
        LibraryItemTree::LayoutRows();
    LibraryItemTree::UI_Draw(drawbot);
}

std::u16string DialogLibraryItemTree::GetCellTextForColumn(CLibraryItem* item, uint32_t column)
{
    if (!item || column != 0)
        return {};
    CString name;
    item->GetNameForLibrary(name);
    return name.Str();
}

std::u16string DialogLibraryItemTree::GetCellString(Row* row, uint32_t)
{
    return GetCellTextForColumn(GetLibraryItem(row), 0);
}

bool DialogLibraryItemTree::OnSortIsRowLess(Row* a, Row* b)
{
    const CString first(OnCellSortDataRequest(a, 0));
    const CString second(OnCellSortDataRequest(b, 0));
    // Names that differ only in case compare as equal, so neither row is less than the other, as a
    // sort needs.
    return first.CompareNoCase(second.GetString()) < 0;
}

// A null item leaves the present mark alone, while an item without a row removes it.
void DialogLibraryItemTree::SetSavedSelectionItem(CLibraryItem* item)
{
    if (!item)
        return;
    Row* row = GetTreeRow(item);
    m_saveSelectionRow = row ? row->shared_from_this() : nullptr;
    Redraw();
}

bool DialogLibraryItemTree::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    // A press with modifiers is passed on as the same press without them, so the base tree treats
    // it as a plain click. Context menu clicks and other mouse actions keep theirs.
    if (mouse.GetModifiers() != 0 && mouse.GetAction() == nubraui::ui::MouseEvent::kPress &&
        !mouse.IsContextMenuClick()) {
        const nubraui::ui::MouseEvent plain(mouse.GetAction(), mouse.GetButton(), mouse.GetClickCount(),
                                            mouse.GetPosition(), 0, mouse.GetPlatformEvent());
        return LibraryItemTree::UI_DoMouseEvent(node, plain);
    }
    return LibraryItemTree::UI_DoMouseEvent(node, mouse);
}

void DialogLibraryItemTree::ShowLibraryItems(DialogLibraryItemTreeContainer* container,
                                             const TVectorOfLibraryItems& items)
{
    // The old rows go before the old controller is replaced, and InitTree then points the tree at
    // the new one.
    EmptyLibraryTree();
    m_ownController = std::make_unique<DialogLibraryItemTreeController>(container, this);
    InitTree(m_ownController.get());
    // AddLibraryItems empties the vector it is given, and the caller's list must stay whole.
    TVectorOfLibraryItems copy = items;
    AddLibraryItems(copy);
    SortTree();
}

void DialogLibraryItemTree::EmptyLibraryTree()
{
    EmptyTree();
    // The map holds plain pointers to items of the previous list, and the saved row pointer would
    // keep a removed row alive.
    m_pageReferences.clear();
    m_saveSelectionRow.reset();
}

} // namespace tarvel::controls
