/*
 * Lists the saved commands and lets the user rename or delete the chosen one. The tree shows
 * command items owned by the model; a click sets the model's selection, and the buttons act on
 * that selection through sketch_controller. After a successful change Refill builds the list again
 * and brings the buttons up to date. The install function ties the dialog to its menu command.
 */
#include "Dialogs/standin/ManageSavedCommandsIlskDialog.h"

#include "Dialogs/CustomControlAdapters.h"
#include "nubraui/controls/Controls.h"
#include "shell/App.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;

ManageSavedCommandsIlskDialog::ManageSavedCommandsIlskDialog(model::EditCommandsModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
}

ManageSavedCommandsIlskDialog::~ManageSavedCommandsIlskDialog() = default;

void ManageSavedCommandsIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::TreeAdapterFactory;
}

void ManageSavedCommandsIlskDialog::InitControls()
{
    m_tree = GetNode<controls::ItemTree>("UI_ITEM_TREE");
    m_rename = GetNode<UI_TextButton>("UI_RENAME");
    m_delete = GetNode<UI_TextButton>("UI_DELETE");
    if (m_tree) {
        // The dialog is the controller's container, so clicks in the tree arrive in
        // HandleSingleClick.
        m_controller = std::make_unique<controls::ItemTreeController>(this);
        m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
        m_tree->SetDrawGridLines(false, false);
    }
    Refill(CString());
}

void ManageSavedCommandsIlskDialog::ConnectControls()
{
    if (m_rename)
        m_rename->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            // The conditional yields a copy of the name, so it remains valid while Refill replaces
            // the items it came from.
            if (sketch_controller::RenameCommandItem(m_model))
                Refill(m_model->m_selected ? m_model->m_selected->name : CString());
        });
    if (m_delete)
        m_delete->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (sketch_controller::DeleteCommandItem(m_model))
                Refill(CString());
        });
}

void ManageSavedCommandsIlskDialog::HandleSingleClick(controls::ItemTreeNode* node)
{
    // The cast holds because Refill puts nothing but the model's command items into the tree.
    m_model->m_selected = static_cast<model::CommandItem*>(node);
    UpdateButtons();
}

void ManageSavedCommandsIlskDialog::Refill(const CString& name)
{
    // The tree has raw pointers to the model's items, so it is emptied before the vector is filled
    // again.
    if (m_tree)
        m_tree->EmptyTree();
    sketch_controller::FillVectorOfCommandItems(m_model);
    if (m_tree) {
        for (const auto& command : m_model->m_commands)
            m_tree->AddOneItem(command.get(), nullptr);
        m_tree->LayoutRows();
        // A renamed command stays chosen (ids follow the menu's order of
        // titles, so the name finds it).
        for (const auto& command : m_model->m_commands)
            if (!name.IsEmpty() && command->name == name) {
                // An empty name selects nothing here. If several commands share the name, the last
                // one ends up selected.
                m_model->m_selected = command.get();
                m_tree->SelectAndRevealRow(command.get());
            }
    }
    UpdateButtons();
}

void ManageSavedCommandsIlskDialog::UpdateButtons()
{
    const bool chosen = m_model->m_selected != nullptr;
    if (m_rename)
        m_rename->SetEnabled(chosen);
    if (m_delete)
        m_delete->SetEnabled(chosen);
}

int DoManageSavedCommandsDialog()
{
    auto model = std::make_unique<model::EditCommandsModel>();
    auto dialog = std::make_unique<ManageSavedCommandsIlskDialog>(model.get());
    dialog->Launch(u"ManageSavedCommands", u"", "$$$/ManageSavedCommands/Title=Manage Saved Commands");
    const int response = dialog->GetResponse();
    // The dialog uses the model by raw pointer and is destroyed before it. The menu refresh that
    // follows runs whatever the response was.
    dialog.reset();
    // The menu shows what the dialog left.
    if (kestopro::App* app = kestopro::App::GetApp())
        app->RefreshCommandsMenu();
    return response;
}

void InstallManageSavedCommandsDialog(kestopro::App& app)
{
    auto bind = [&app] {
        const std::int32_t id = app.CommandID("Commands.ManageSavedCommands");
        // An id of 0 means the command is not known yet, and the hook below tries again later. The
        // handler test keeps that second run from registering twice.
        if (!id || app.GetCommandHandler().HasCommandHandler(id))
            return;
        app.GetCommandHandler().RegisterCommandFunctions(
            id,
            [](std::int32_t) {
                DoManageSavedCommandsDialog();
                return true;
            },
            [&app](orrin::uisupport::EnablementParms& parms) {
                // The menu entry is available only while there is a saved command to manage.
                parms.enabled = !app.GetSavedCommands().empty();
                return true;
            });
    };
    // Tried at once for commands that already exist, then again from the hook. The hook keeps a
    // reference to the app, which must outlive it.
    bind();
    app.GetInitializationHooks().Register("RegisterApplicationCommands", bind);
}

} // namespace tarvel::dialogs
