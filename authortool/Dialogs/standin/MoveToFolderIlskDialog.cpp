/*
 * Lets the user pick a destination for library items and hands the choice to the controller
 * functions that check it and make the move. The model works with two sets of items: a snapshot of
 * the library's own items, and copies of its folders that the tree displays. A click delivers a
 * copy, which is translated by ID into the snapshot's item before it becomes the choice.
 * Destination changes go through Choose, which keeps the model, the radio buttons and the name
 * field in step.
 */
#include "Dialogs/standin/MoveToFolderIlskDialog.h"

#include <algorithm>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "Dialogs/SketchControllerApply.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/DocPageReference.h"
#include "Library/LibraryController.h"
#include "Utility/CStringZ.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

MoveToFolderModel::MoveToFolderModel(CSketchDoc* document, const TVectorOfLibraryItems& items,
                                     const TLibraryItemID& proposed)
    : DialogModel(document), m_items(items)
{
    CLibraryController* controller = document ? LibraryOf(*document).GetLibraryController() : nullptr;
    // Without a controller the snapshot stays empty; no folder is then found and the destination
    // falls to kNewFolder.
    if (controller)
        m_snapshot = controller->GetItems();
    sketch_controller::FillVectorOfLibraryItems(document, 1, 0, m_folderCopies, m_ownedCopies);
    CLibraryItem* folder = m_snapshot.GetItemWithID(proposed);
    // The proposed ID may match nothing, an item that cannot hold others, or a folder in the
    // trash. In each case m_chosen stays null and the dialog opens with no folder selected.
    const bool usable = folder && folder->CanBeParent() && !sketch_controller::LiesInTrash(folder, m_snapshot);
    m_chosen = usable ? folder : nullptr;
    bool anyFolder = false;
    for (CLibraryItem* item : m_snapshot)
        anyFolder |= item->CanBeParent() && !sketch_controller::LiesInTrash(item, m_snapshot);
    // Depends on whether the library has a usable folder at all, not on the proposed one, so
    // kExistingFolder can go together with a null m_chosen.
    m_destination = anyFolder ? kExistingFolder : kNewFolder;
    // A free name for a new folder at the top level.
    for (int n = 1; n < 10000; ++n) {
        CStringZ name;
        name.ReplaceInString("$$$/IDS_UNTITLED_FOLDER=untitled folder @0", n);
        CString candidate = name;
        if (TVectorOfLibraryItems::NewNameIsOK(candidate, kNoParentID, m_snapshot, false, nullptr)) {
            m_newName = candidate;
            break;
        }
    }
}

bool MoveToFolderModel::ValidateAndApply()
{
    if (!m_document || !sketch_controller::ValidateMoveToFolderChanges(this))
        return false;
    // A cancelled move keeps the dialog open without a message, while a failed one leaves the
    // switch and reports the failure first.
    switch (sketch_controller::ApplyMoveToFolderChanges(m_document, this)) {
    case sketch_controller::MoveResult::kMoved:
        return true;
    case sketch_controller::MoveResult::kCancelled:
        return false;
    case sketch_controller::MoveResult::kFailed:
        break;
    }
    sketch_controller::ShowApplyFailed();
    return false;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

MoveToFolderIlskDialog::MoveToFolderIlskDialog(model::MoveToFolderModel* model) : TarvelIlskDialog(model), m_model(model)
{
}

MoveToFolderIlskDialog::~MoveToFolderIlskDialog() = default;

void MoveToFolderIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::LibraryTreeAdapterFactory;
}

void MoveToFolderIlskDialog::InitControls()
{
    m_treeView = GetNode<UI_View>("UI_FOLDER_TREE");
    // Null when the layout's node is not a library tree; the radio buttons and the name field then
    // work without it. m_tree is a plain pointer into the node that m_treeView holds.
    m_tree = dynamic_cast<controls::DialogLibraryTreeView*>(m_treeView.get());
    m_existing = GetNode<UI_RadioButton>("UI_EXISTING_FOLDER");
    m_new = GetNode<UI_RadioButton>("UI_NEW_FOLDER");
    m_root = GetNode<UI_RadioButton>("UI_LIBRARY_ROOT");
    m_name = GetNode<UI_TextEdit>("UI_FOLDER_NAME");
    if (m_name)
        utils::SetStringValue(*m_name, m_model->m_newName);
    if (m_tree) {
        // Copies of the folders (the trash left out by the tree), each
        // under its own folder.
        m_tree->ShowLibraryItems(this, m_model->m_folderCopies);
        if (m_model->m_chosen)
            for (CLibraryItem* copy : m_model->m_folderCopies)
                if (copy->GetID() == m_model->m_chosen->GetID())
                    m_tree->SelectAndRevealLibraryItem(copy);
    }
    // Comes last, when the controls have been looked up, so that they show the destination the
    // model chose.
    Choose(m_model->m_destination);
}

void MoveToFolderIlskDialog::ConnectControls()
{
    using Model = model::MoveToFolderModel;
    if (m_existing)
        m_existing->NotifyWhenChanged([this](UI_ControlChangedMessage*) { Choose(Model::kExistingFolder); });
    if (m_new)
        m_new->NotifyWhenChanged([this](UI_ControlChangedMessage*) { Choose(Model::kNewFolder); });
    if (m_root)
        m_root->NotifyWhenChanged([this](UI_ControlChangedMessage*) { Choose(Model::kLibraryRoot); });
    if (m_name)
        m_name->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->m_newName); });
}

// A null item clears the chosen folder. The destination becomes the existing folder in either
// case, so a click in the tree also moves the radio buttons.
void MoveToFolderIlskDialog::HandleSingleClick(CLibraryItem* item)
{
    // The library's own folder for the copy the tree shows.
    m_model->m_chosen = item ? m_model->m_snapshot.GetItemWithID(item->GetID()) : nullptr;
    Choose(model::MoveToFolderModel::kExistingFolder);
}

void MoveToFolderIlskDialog::HandleDoubleClick(CLibraryItem* item)
{
    // A folder opens or closes; it stays the choice.
    if (m_tree && item)
        m_tree->ToggleLibraryItemExpand(item);
    HandleSingleClick(item);
}

// The three buttons are set from one value, so exactly one is on. m_chosen and m_newName are left
// alone: switching to the top level and back keeps the folder picked before.
void MoveToFolderIlskDialog::Choose(int destination)
{
    using Model = model::MoveToFolderModel;
    m_model->m_destination = destination;
    if (m_existing)
        m_existing->SetValue(destination == Model::kExistingFolder ? 1 : 0);
    if (m_new)
        m_new->SetValue(destination == Model::kNewFolder ? 1 : 0);
    if (m_root)
        m_root->SetValue(destination == Model::kLibraryRoot ? 1 : 0);
    if (m_name)
        m_name->SetEnabled(destination == Model::kNewFolder);
}

CLibraryItem* DoMoveToFolderIlskDialog(CSketchDoc* doc, const TLibraryItemID& proposed, const TVectorOfLibraryItems& items,
                                       bool* moved)
{
    // Cleared before the early return, so a null document or an empty item list also reports that
    // nothing was moved.
    if (moved)
        *moved = false;
    if (!doc || items.empty())
        return nullptr;
    auto model = std::make_unique<model::MoveToFolderModel>(doc, items, proposed);
    auto dialog = std::make_unique<MoveToFolderIlskDialog>(model.get());
    dialog->Launch(u"MoveToFolder", u"", nullptr);
    const bool ok = dialog->GetResponse() == 1;
    // Read while the model still exists. Null can mean either the top level or no move, and
    // `moved` tells the two apart.
    CLibraryItem* folder = ok ? model->m_resultFolder : nullptr;
    if (moved)
        *moved = ok;
    // The dialog goes first because it holds a raw pointer to the model.
    dialog.reset();
    model.reset();
    return folder;
}

} // namespace tarvel::dialogs
