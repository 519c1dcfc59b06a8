// Move to Folder (Library > Move to...), until the library dialogs land: the
// library's folders in the dialogs' library tree (the trash never shown),
// a new folder's name,
// or the library's top level. OK checks the choice and moves the items as
// one step. Layout: the resource "MoveToFolder".
#pragma once

#include <memory>
#include <vector>

#include "Dialogs/DialogLibraryTree.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "Library/LibraryItem.h"

class CLibraryItem;

namespace tarvel::model {

class MoveToFolderModel : public DialogModel {
public:
    enum Destination : int { kLibraryRoot = 0, kNewFolder = 1, kExistingFolder = 2 };
    // The items to move and the folder proposed (the first selected item's
    // folder); the snapshot is the document's library as it is now.
    MoveToFolderModel(CSketchDoc* document, const TVectorOfLibraryItems& items, const TLibraryItemID& proposed);
    bool ValidateAndApply() override;

    int m_destination = kExistingFolder;
    CString m_newName;
    TLibraryItemID m_parentID = kNoParentID;  // where a new folder goes
    CLibraryItem* m_chosen = nullptr;          // the existing folder chosen
    TVectorOfLibraryItems m_items;
    TVectorOfLibraryItems m_snapshot;
    // What the tree lists: copies of the library's folders.
    TVectorOfLibraryItems m_folderCopies;
    std::vector<std::unique_ptr<CLibraryItem>> m_ownedCopies;
    CLibraryItem* m_resultFolder = nullptr;    // after OK: the folder moved into (null: the top level)
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class MoveToFolderIlskDialog : public TarvelIlskDialog, public controls::DialogLibraryItemTreeContainer {
public:
    explicit MoveToFolderIlskDialog(model::MoveToFolderModel* model);
    ~MoveToFolderIlskDialog() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void HandleSingleClick(CLibraryItem* item) override;
    void HandleDoubleClick(CLibraryItem* item) override;

private:
    void Choose(int destination);

    model::MoveToFolderModel* m_model;
    // The library's folders (the tree keeps its own copy of the list).
    nubraui::controls::UI_ViewP m_treeView;
    controls::DialogLibraryTreeView* m_tree = nullptr;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_existing;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_new;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_root;
    nubraui::controls::UI_TextEditP m_name;
};

// Runs Move to Folder for the items of the document; the folder they went
// into after OK (null for the top level or after Cancel), and whether OK
// moved them in `moved`.
CLibraryItem* DoMoveToFolderIlskDialog(CSketchDoc* doc, const TLibraryItemID& proposed, const TVectorOfLibraryItems& items,
                                       bool* moved = nullptr);

} // namespace tarvel::dialogs
