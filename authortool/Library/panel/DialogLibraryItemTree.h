// The library tree of dialogs: the Library panel's tree reduced to one
// column of names with one selection, no saved panel state, no drag and
// drop, no context menu and no editing; the document's folders with their
// items (the trash left out), a folder with items starting closed; a dot on
// the item the dialog started from. Its controller reports a single
// selected item's clicks to the dialog.
#pragma once

#include <map>
#include <memory>

#include "Dialogs/DialogLibraryTree.h"
#include "Library/panel/LibraryItemTree.h"

class CDocumentPage;

namespace tarvel::controls {

class DialogLibraryItemTree;

class DialogLibraryItemTreeController : public LibraryItemTreeController {
public:
    // `tree` null when the tree is of another kind.
    DialogLibraryItemTreeController(DialogLibraryItemTreeContainer* container, LibraryItemTree* tree);
    void SelectionChangedHandler() override;
    // The single selected item goes to the container, not the one given.
    void DoubleClickHandler(CLibraryItem* item) override;

private:
    DialogLibraryItemTreeContainer* m_container;
    DialogLibraryItemTree* m_tree;
};

class DialogLibraryItemTree : public LibraryItemTree, public DialogLibraryTreeView {
public:
    DialogLibraryItemTree();
    ~DialogLibraryItemTree() override;
    // Dialogs' library trees are made of this class from now on.
    static void Install();

    // One column of names, single selection, the focus wanted.
    void InitTree(LibraryItemTreeController* controller) override;
    void InitTreeState(const uint32_t[6], const float[6], uint32_t, bool) override {}
    // Adds the items whose folder chain reaches the top level, each folder
    // followed by its items, consuming the vector; items in the trash are
    // dropped, those whose folder never gets a row stay in it.
    void AddLibraryItems(TVectorOfLibraryItems& items) override;
    using LibraryItemTree::AddOneLibraryItem;
    Row* AddOneLibraryItem(CLibraryItem* item, TVectorOfLibraryItems& items, Row* parentRow);
    // A symbol page's row is that of the reference shown for it.
    Row* GetTreeRow(const CLibraryItem* item) const override;
    std::u16string GetCellTextForColumn(CLibraryItem* item, uint32_t column) override;
    std::u16string GetCellString(Row* row, uint32_t position) override;
    // Rows in name order, letter case ignored.
    bool OnSortIsRowLess(Row* a, Row* b) override;
    void SetSavedSelectionItem(CLibraryItem* item) override;
    // The name column takes the tree's width less 20.
    void LayoutRows() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    // Modifier keys never add to the selection.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;

    void ShowLibraryItems(DialogLibraryItemTreeContainer* container, const TVectorOfLibraryItems& items) override;
    void EmptyLibraryTree() override;
    void SelectAndRevealLibraryItem(CLibraryItem* item) override { SelectAndRevealItem(item); }
    CLibraryItem* GetSelectedLibraryItem() const override { return GetSingleSelectedItem(); }
    void ToggleLibraryItemExpand(CLibraryItem* item) override { ToggleItemExpand(item); }
    nubraui::controls::UI_ViewP GetTreeView() override { return shared_from_this(); }

    // The row the dot marks (null: none).
    Row* GetSavedSelectionRow() const { return m_saveSelectionRow.get(); }

private:
    // True when the column's width changed.
    bool FitColumn();

    std::unique_ptr<DialogLibraryItemTreeController> m_ownController;
    // The page references shown, by the page they stand for.
    std::map<const CDocumentPage*, CLibraryItem*> m_pageReferences;
};

} // namespace tarvel::controls
