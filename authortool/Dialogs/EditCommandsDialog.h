// The saved commands' dialogs: Edit Commands lists the commands of the
// Commands menu and renames or deletes the one selected (layout
// "EditCommands"; every change is made on disk at once, so OK and Cancel
// do the same); Save as Command asks for a command's name, for a new
// command or a rename, and answers the name and the command file's path
// (layout "HistorySaveAsCmd").
#pragma once

#include <memory>

#include "Dialogs/ItemTree.h"
#include "Dialogs/SavedCommands.h"
#include "Dialogs/TarvelIlskDialog.h"

namespace kestopro {
class Application;
}

namespace nubraui::controls {
class UI_TextButton;
class UI_TextEdit;
} // namespace nubraui::controls

namespace tarvel::dialogs {

class EditCommandsDialog : public TarvelIlskDialog, public controls::ItemTreeContainer {
public:
    explicit EditCommandsDialog(model::EditCommandsModel* model);
    ~EditCommandsDialog() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;

    // A click (single or double) only selects.
    void HandleSingleClick(controls::ItemTreeNode* node) override { UpdateSelection(node); }
    void HandleDoubleClick(controls::ItemTreeNode* node, unsigned) override { UpdateSelection(node); }
    void UpdateSelection(controls::ItemTreeNode* node) override;
    using controls::ItemTreeContainer::UpdateSelection;

private:
    void FillTree();
    void UpdateButtons();
    void OnRenameButton();
    void OnDeleteButton();

    model::EditCommandsModel* m_model;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::unique_ptr<controls::ItemTreeController> m_controller;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_rename;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_delete;
};

class HistorySaveAsCmdDlg : public TarvelIlskDialog {
public:
    explicit HistorySaveAsCmdDlg(model::HistorySaveAsCmdDlgModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;
    // A refused name gives the field the focus back.
    void HandleOkButton(bool validated) override;

private:
    void OnCommandNameChanged();

    model::HistorySaveAsCmdDlgModel* m_model;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_name;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_ok;
};

// Runs Edit Commands on the Commands menu's commands.
void DoEditCommandsDialog();
// Runs Save as Command titled by `titleKey` with `name` proposed: on
// return `name` and `path` hold the trimmed name and its command file, both
// empty when cancelled. In a rename, `renamed` is the command's own name.
void DoHistorySaveAsCmdDlg(const char* titleKey, CString& name, CString& path, const CString& renamed = CString());
// Commands > Manage Saved Commands... opens Edit Commands while the menu
// lists saved commands.
void InstallEditCommandsDialog(kestopro::Application& app);

} // namespace tarvel::dialogs
