// Manage Saved Commands (Commands menu), until the script dialogs land: the
// saved commands in a list, Rename and Delete for the one chosen; the list
// and the Commands menu follow each change. Layout: "ManageSavedCommands".
#pragma once

#include <memory>

#include "Dialogs/ItemTree.h"
#include "Dialogs/SavedCommands.h"
#include "Dialogs/TarvelIlskDialog.h"

namespace kestopro {
class App;
}

namespace tarvel::dialogs {

class ManageSavedCommandsIlskDialog : public TarvelIlskDialog, public controls::ItemTreeContainer {
public:
    explicit ManageSavedCommandsIlskDialog(model::EditCommandsModel* model);
    ~ManageSavedCommandsIlskDialog() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void HandleSingleClick(controls::ItemTreeNode* node) override;

private:
    // Lists the commands again; the row named `name` chosen when there is
    // one.
    void Refill(const CString& name);
    void UpdateButtons();

    model::EditCommandsModel* m_model;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::unique_ptr<controls::ItemTreeController> m_controller;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_rename;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_delete;
};

// Runs the dialog; 1 when it closed with OK.
int DoManageSavedCommandsDialog();
// Commands > Manage Saved Commands... runs it while the menu lists saved
// commands.
void InstallManageSavedCommandsDialog(kestopro::App& app);

} // namespace tarvel::dialogs
