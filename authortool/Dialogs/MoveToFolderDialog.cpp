#include "Dialogs/MoveToFolderDialog.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/DocPageReference.h"
#include "Dialogs/SketchControllerApply.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Library/LibraryController.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

namespace {

constexpr const char16_t* kMoveSettings = u"Settings";
constexpr const char16_t* kMoveOptionKey = u"Move To Option";

} // namespace

MoveToFolderModel::MoveToFolderModel(CSketchDoc* document, const TLibraryItemID& parent,
                                     const TVectorOfLibraryItems* items)
    : DialogModel(document), m_parentID(parent)
{
    Initialize();
    if (items)
        m_items = *items;
    TransferDataFromDoc();
}

void MoveToFolderModel::Initialize()
{
    const int option = kestoprocore::KSPreferences::GetProfileInt(kMoveSettings, kMoveOptionKey, kLibraryRoot);
    m_destination = option >= kLibraryRoot && option <= kExistingFolder ? option : kLibraryRoot;
}

void MoveToFolderModel::TransferDataFromDoc()
{
    CLibraryController* controller = m_document ? LibraryOf(*m_document).GetLibraryController() : nullptr;
    if (!controller)
        return;
    // A moved folder takes its contents along: a folder among them is no
    // destination either.
    if (!m_items.empty())
        controller->BuildInclusiveList(m_items);
    m_snapshot = controller->GetItems();
    if (m_newName.IsEmpty())
        CLibraryController::GenerateUniqueFolderName(m_newName, m_parentID, m_snapshot);
    // The chosen folder is looked up again in the fresh copy of the library.
    const TLibraryItemID chosen = m_chosen ? m_chosen->GetID() : kNullItemID;
    m_chosen = chosen == kNullItemID ? nullptr : m_snapshot.GetItemWithID(chosen);
    sketch_controller::FillVectorOfLibraryItems(m_document, 1, 0, m_folderCopies, m_ownedCopies);
}

bool MoveToFolderModel::ValidateAndApply()
{
    kestoprocore::KSPreferences::WriteProfileInt(kMoveSettings, kMoveOptionKey, m_destination);
    if (!m_document || !sketch_controller::ValidateMoveToFolderChanges(this))
        return false;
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
using Model = model::MoveToFolderModel;

MoveToFolderDialog::MoveToFolderDialog(Model* model) : TarvelIlskDialog(model), m_model(model) {}

MoveToFolderDialog::~MoveToFolderDialog()
{
    // The overlay belongs to the tree's parent, which may have let go of it.
    if (!m_overlay)
        return;
    if (nubraui::controls::UI_View* parent = m_overlay->GetParentView())
        parent->RemoveChild(m_overlay.get());
    m_overlay.reset();
}

void MoveToFolderDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::LibraryTreeAdapterFactory;
}

void MoveToFolderDialog::InitControls()
{
    m_root = GetNode<UI_RadioButton>("UI_LIBRARY_ROOT");
    m_new = GetNode<UI_RadioButton>("UI_NEW_FOLDER");
    m_existing = GetNode<UI_RadioButton>("UI_EXISTING_FOLDER");
    m_name = GetNode<UI_TextEdit>("UI_FOLDER_NAME");
    m_treeView = GetNode<UI_View>("UI_TREE");
    m_tree = dynamic_cast<controls::DialogLibraryTreeView*>(m_treeView.get());
    InitializeTree();
    UpdateControls();
    if (m_name)
        utils::SetStringValue(*m_name, m_model->m_newName);
}

void MoveToFolderDialog::InitializeTree()
{
    if (!m_tree)
        return;
    // Copies of the folders (the trash left out by the tree), each under
    // its own folder.
    m_tree->ShowLibraryItems(this, m_model->m_folderCopies);
    if (m_model->m_chosen)
        for (CLibraryItem* copy : m_model->m_folderCopies)
            if (copy->GetID() == m_model->m_chosen->GetID())
                m_tree->SelectAndRevealLibraryItem(copy);
    // The tree has taken these; a kept model's next run lists the fresh
    // copies it makes then, not these as well (the model still owns them).
    m_model->m_folderCopies.clear();
    // A wash over the tree, without an enabler: it only shows the tree
    // unavailable while another destination is chosen.
    if (nubraui::controls::UI_View* parent = m_treeView->GetParentView()) {
        m_overlay = std::make_shared<UI_OverlaySubView_Kesto>(nullptr, m_treeView.get());
        m_overlay->SetFrame(m_treeView->GetFrame());
        parent->AppendChild(m_overlay);
    }
}

void MoveToFolderDialog::UpdateControls()
{
    const int destination = m_model->m_destination;
    if (m_root)
        m_root->SetValue(destination == Model::kLibraryRoot ? 1 : 0);
    if (m_new)
        m_new->SetValue(destination == Model::kNewFolder ? 1 : 0);
    if (m_existing)
        m_existing->SetValue(destination == Model::kExistingFolder ? 1 : 0);
    if (m_name)
        m_name->SetEnabled(destination == Model::kNewFolder);
    // The folders are picked only for an existing folder.
    if (m_treeView)
        m_treeView->SetEnabled(destination == Model::kExistingFolder);
    if (m_overlay) {
        m_overlay->SetVisible(destination != Model::kExistingFolder);
        m_overlay->UI_Invalidate();
    }
}

void MoveToFolderDialog::ConnectControls()
{
    if (m_root)
        m_root->NotifyWhenChanged([this](UI_ControlChangedMessage*) { Choose(Model::kLibraryRoot); });
    if (m_new)
        m_new->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            Choose(Model::kNewFolder);
            if (m_name)
                m_name->UI_GainKeyboardFocus(3);
        });
    if (m_existing)
        m_existing->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            Choose(Model::kExistingFolder);
            if (m_treeView)
                m_treeView->UI_GainKeyboardFocus(3);
        });
    if (m_name)
        m_name->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->m_newName); });
}

void MoveToFolderDialog::ChangeInitialFocus()
{
    if (m_model->m_destination == Model::kExistingFolder && m_treeView)
        m_treeView->UI_GainKeyboardFocus(3);
}

void MoveToFolderDialog::HandleSingleClick(CLibraryItem* item)
{
    // The library's own folder for the copy the tree shows; picking a
    // folder makes an existing folder the destination.
    m_model->m_chosen = item ? m_model->m_snapshot.GetItemWithID(item->GetID()) : nullptr;
    Choose(Model::kExistingFolder);
}

void MoveToFolderDialog::HandleDoubleClick(CLibraryItem* item)
{
    HandleSingleClick(item);
    if (m_model->m_chosen)
        TriggerCloseCallback();
}

void MoveToFolderDialog::Choose(int destination)
{
    m_model->m_destination = destination;
    UpdateControls();
}

CLibraryItem* DoMoveToFolderDialog(CSketchDoc* doc, const TLibraryItemID& parent, const TVectorOfLibraryItems& items,
                                   bool* moved)
{
    if (moved)
        *moved = false;
    if (!doc || items.empty())
        return nullptr;
    auto model = std::make_unique<Model>(doc, parent, &items);
    auto dialog = std::make_unique<MoveToFolderDialog>(model.get());
    dialog->Launch(u"MoveToFolder", u"", nullptr);
    const bool ok = dialog->GetResponse() == 1;
    CLibraryItem* folder = ok ? model->m_resultFolder : nullptr;
    if (moved)
        *moved = ok;
    dialog.reset();
    model.reset();
    return folder;
}

} // namespace tarvel::dialogs
