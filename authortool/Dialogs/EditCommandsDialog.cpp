#include "Dialogs/EditCommandsDialog.h"

#include "Dialogs/CustomControlAdapters.h"
#include "nubraui/controls/Controls.h"
#include "Application/Application.h"
#include "Application/CommandBinding.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

constexpr float kNameColumnWidth = 260;

} // namespace

EditCommandsDialog::EditCommandsDialog(model::EditCommandsModel* model) : TarvelIlskDialog(model), m_model(model) {}

EditCommandsDialog::~EditCommandsDialog()
{
    // The tree may outlive the dialog in the layout's views: it forgets the
    // controller and the items first.
    if (m_tree) {
        m_tree->EmptyTree();
        m_tree->InitTree(nullptr, true, false, false, false, false, 0);
    }
}

void EditCommandsDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::TreeAdapterFactory;
}

void EditCommandsDialog::InitControls()
{
    m_tree = GetNode<controls::ItemTree>("UI_ITEM_TREE");
    if (m_tree) {
        m_controller = std::make_unique<controls::ItemTreeController>(this);
        m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
        FillTree();
    }
    m_rename = GetNode<UI_TextButton>("UI_RENAME");
    m_delete = GetNode<UI_TextButton>("UI_DELETE");
    UpdateButtons();
}

void EditCommandsDialog::FillTree()
{
    if (!m_tree || !m_model)
        return;
    m_tree->EmptyTree();
    for (const auto& command : m_model->m_commands)
        m_tree->AddOneItem(command.get(), nullptr);
    m_tree->SortTree();
    m_tree->UI_GainKeyboardFocus(3);
    m_tree->SetColumnWidth(0, kNameColumnWidth);
}

void EditCommandsDialog::ConnectControls()
{
    if (m_rename)
        m_rename->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnRenameButton(); });
    if (m_delete)
        m_delete->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnDeleteButton(); });
}

void EditCommandsDialog::UpdateButtons()
{
    const bool chosen = m_tree && m_tree->CountRows(false) > 0 && m_model && m_model->m_selected;
    if (m_rename)
        utils::EnableCtrl(*m_rename, chosen);
    if (m_delete)
        utils::EnableCtrl(*m_delete, chosen);
}

void EditCommandsDialog::UpdateSelection(controls::ItemTreeNode* node)
{
    if (m_model)
        m_model->m_selected = dynamic_cast<model::CommandItem*>(node);
    UpdateButtons();
}

void EditCommandsDialog::OnRenameButton()
{
    if (!sketch_controller::RenameCommandItem(m_model))
        return;
    m_model->Initialize();
    FillTree();
    UpdateSelection(nullptr);
}

void EditCommandsDialog::OnDeleteButton()
{
    if (!sketch_controller::DeleteCommandItem(m_model))
        return;
    m_model->Initialize();
    FillTree();
    UpdateSelection(nullptr);
}

void HistorySaveAsCmdDlg::InitControls()
{
    m_name = GetNode<UI_TextEdit>("UI_CMDNAME");
    m_ok = GetNode<UI_TextButton>("UI_OK");
    // OK waits for an edit, even with a name proposed.
    if (m_ok)
        m_ok->SetEnabled(false);
    if (m_name)
        utils::SetStringValue(*m_name, m_model->m_name);
}

void HistorySaveAsCmdDlg::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnCommandNameChanged(); });
}

void HistorySaveAsCmdDlg::OnCommandNameChanged()
{
    utils::GetStringValue(*m_name, m_model->m_name);
    if (m_ok)
        m_ok->SetEnabled(!m_model->m_name.IsEmpty());
}

void HistorySaveAsCmdDlg::HandleOkButton(bool validated)
{
    if (!validated && m_name)
        m_name->UI_GainKeyboardFocus(3);
}

void DoEditCommandsDialog()
{
    auto model = std::make_unique<model::EditCommandsModel>();
    model->Initialize();
    auto dialog = std::make_unique<EditCommandsDialog>(model.get());
    dialog->Launch(u"EditCommands", u"", nullptr);
    dialog.reset();
}

void DoHistorySaveAsCmdDlg(const char* titleKey, CString& name, CString& path, const CString& renamed)
{
    auto model = std::make_unique<model::HistorySaveAsCmdDlgModel>();
    model->m_renamed = renamed;
    model->m_name = name;
    model->m_path = path;
    model->m_titleKey = titleKey;
    auto dialog = std::make_unique<HistorySaveAsCmdDlg>(model.get());
    dialog->Launch(u"HistorySaveAsCmd", u"", titleKey);
    if (dialog->GetResponse() == 0) {
        model->m_name = CString();
        model->m_path = CString();
    }
    name = model->m_name;
    path = model->m_path;
}

void InstallEditCommandsDialog(kestopro::Application& app)
{
    kestopro::BindCommandWhenKnown(
        app, "Commands.ManageSavedCommands",
        [](std::int32_t) {
            DoEditCommandsDialog();
            return true;
        },
        [&app](orrin::uisupport::EnablementParms& parms) {
            parms.enabled = !app.GetSavedCommands().empty();
            return true;
        });
}

} // namespace tarvel::dialogs
