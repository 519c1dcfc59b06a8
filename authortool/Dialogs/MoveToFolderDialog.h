// Move to Folder (Library > Move to..., and the folder link of the symbol
// dialogs): the library's folders in the dialogs' library tree (the trash
// never shown), a new folder's name, or the library root. OK remembers the
// destination kind, checks the choice and moves the items as one step; a
// model without items only records the destination for its owner. Layout:
// the resource "MoveToFolder".
#pragma once

#include <memory>
#include <vector>

#include "Dialogs/DialogLibraryTree.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "Library/LibraryItem.h"
#include "ui/UI_TarvelControls_Kesto/OverlayWindow.h"

class CLibraryItem;

namespace tarvel::model {

class MoveToFolderModel : public DialogModel {
public:
    enum Destination : int { kLibraryRoot = 0, kNewFolder = 1, kExistingFolder = 2 };
    // The items to move (may be null: the destination is only recorded)
    // and the folder a new folder goes into.
    MoveToFolderModel(CSketchDoc* document, const TLibraryItemID& parent, const TVectorOfLibraryItems* items);
    // The destination kind last accepted (the preference), default the
    // library root.
    void Initialize() override;
    // The items grow by the contents of the folders among them; the
    // library is copied for the name checks, a free "untitled folder N"
    // proposed unless a name was typed, and fresh folder copies made for
    // the tree. Run again before each further dialog on a kept model.
    void TransferDataFromDoc();
    // Remembers the destination kind (also when the check fails), checks
    // the choice and moves the items.
    bool ValidateAndApply() override;

    int m_destination = kLibraryRoot;
    CString m_newName;
    TLibraryItemID m_parentID = kNoParentID;  // where a new folder goes
    CLibraryItem* m_chosen = nullptr;          // the existing folder chosen
    TVectorOfLibraryItems m_items;
    TVectorOfLibraryItems m_snapshot;
    // What the tree lists: copies of the library's folders.
    TVectorOfLibraryItems m_folderCopies;
    std::vector<std::unique_ptr<CLibraryItem>> m_ownedCopies;
    CLibraryItem* m_resultFolder = nullptr;    // after OK: the folder moved into (null: the library root)
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class MoveToFolderDialog : public TarvelIlskDialog, public controls::DialogLibraryItemTreeContainer {
public:
    explicit MoveToFolderDialog(model::MoveToFolderModel* model);
    ~MoveToFolderDialog() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    // The tree has the keyboard focus when an existing folder is the
    // remembered destination.
    void ChangeInitialFocus() override;
    // A click chooses the folder; a double click chooses it and acts as OK.
    void HandleSingleClick(CLibraryItem* item) override;
    void HandleDoubleClick(CLibraryItem* item) override;

private:
    void InitializeTree();
    void UpdateControls();
    void Choose(int destination);

    model::MoveToFolderModel* m_model;
    nubraui::controls::UI_ViewP m_treeView;
    controls::DialogLibraryTreeView* m_tree = nullptr;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_root;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_new;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_existing;
    nubraui::controls::UI_TextEditP m_name;
    // The wash over the tree while no existing folder is the destination;
    // it lives in the tree's parent until the dialog goes.
    std::shared_ptr<UI_OverlaySubView_Kesto> m_overlay;
};

// Runs Move to Folder for the items of the document, a new folder going
// into `parent`; the folder they went into after OK (null for the library
// root or after Cancel), and whether OK closed it in `moved`.
CLibraryItem* DoMoveToFolderDialog(CSketchDoc* doc, const TLibraryItemID& parent, const TVectorOfLibraryItems& items,
                                   bool* moved = nullptr);

} // namespace tarvel::dialogs
