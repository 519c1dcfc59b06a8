/*
 * Shows the targets of a document as tree rows and turns the picked row into a path that can also
 * be typed by hand. The model holds the mode, the selected item and the path; the click and mode
 * handlers change the model first and then copy its state back into the controls.
 * DoTellTargetIlskDialog creates the model before the dialog and destroys it after, because the
 * dialog and its tree refer to the model and its items by plain pointer.
 */
#include "Dialogs/TellTargetIlskDialog.h"

#include "Dialogs/CustomControlAdapters.h"
#include "Alerts/Alerts.h"
#include "SketchView/SketchView.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;
using model::TellTargetIlskDialogModel;

TellTargetIlskDialog::TellTargetIlskDialog(TellTargetIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model)
{
}

TellTargetIlskDialog::~TellTargetIlskDialog()
{
    // The tree may outlive the dialog in the layout's views: it forgets the
    // controller and the items (the model's) first.
    if (m_tree) {
        // This has to happen in the destructor body: m_controller is destroyed right after it,
        // while a shared tree could still hold the raw pointer given to InitTree.
        m_tree->EmptyTree();
        m_tree->InitTree(nullptr, true, false, false, false, false, 0);
    }
}

void TellTargetIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::TreeAdapterFactory;
}

void TellTargetIlskDialog::InitControls()
{
    m_path = GetNode<UI_TextEdit>("ID_Target_Path");
    m_relative = GetNode<UI_RadioButton>("ID_RelativeMode");
    m_absolute = GetNode<UI_RadioButton>("ID_AbsoluteMode");
    m_dotNotation = GetNode<UI_RadioButton>("ID_DotNotation");
    m_slashNotation = GetNode<UI_RadioButton>("ID_SlashNotation");
    m_tree = GetNode<controls::ItemTree>("UI_TARGET_TREE");
    // Paths always join their parts with ".".
    if (m_dotNotation)
        utils::ShowCtrl(*m_dotNotation, false);
    if (m_slashNotation)
        utils::ShowCtrl(*m_slashNotation, false);
    // Runs before the check for the tree, so the mode and path show even in a layout without one.
    UpdateButtons();
    if (!m_tree)
        return;
    m_controller = std::make_unique<TargetTreeController>(this, m_tree.get());
    m_controller->InitializePngIcon();
    m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
    m_tree->UI_GainKeyboardFocus(3);
    // The tree lets go of its rows before the model clears the items they stand for; only then are
    // both filled again from the root record.
    m_tree->EmptyTree();
    m_model->ClearItems();
    model::PopulateTargetTree(*m_model, *m_tree, &m_model->GetRootRecord(), nullptr, 0);
    model::CloseTargetRowsWithChildren(*m_model, *m_tree);
    m_tree->SortTree();
    m_tree->SetColumnWidth(0, m_model->m_treeWidth);
    // The row is looked up through its item because sorting may have moved it; the model's first
    // item need not be the top row.
    if (!m_model->GetItems().empty())
        m_tree->SelectRow(m_tree->GetRow(m_model->GetItems().front()), true, true);
    // The items exist now: the calling object's place among them.
    m_model->GetPathForCallingObj();
}

void TellTargetIlskDialog::ConnectControls()
{
    if (m_relative)
        m_relative->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnRelativeModeChanged(); });
    if (m_absolute)
        m_absolute->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnAbsoluteModeChanged(); });
    if (m_path)
        m_path->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnEditChanged(); });
}

void TellTargetIlskDialog::UpdateButtons()
{
    if (m_relative)
        utils::CheckCtrl(*m_relative, m_model->m_mode == TellTargetIlskDialogModel::kRelative);
    if (m_absolute)
        utils::CheckCtrl(*m_absolute, m_model->m_mode == TellTargetIlskDialogModel::kAbsolute);
    if (m_path)
        utils::SetStringValue(*m_path, m_model->GetPath());
}

// A null node leaves the earlier selection and path alone, unlike a row that is not a TargetItem,
// which clears them.
void TellTargetIlskDialog::UpdateSelection(controls::ItemTreeNode* node)
{
    if (!node)
        return;
    // A row of another kind: no selection, no path.
    m_model->UpdateSelectedItem(dynamic_cast<model::TargetItem*>(node));
}

void TellTargetIlskDialog::HandleSingleClick(controls::ItemTreeNode* node)
{
    // SelectRow below can lead back here while the rows are being set up again; the flag stops
    // that inner call from starting a second update.
    if (m_reselecting)
        return;
    UpdateSelection(node);
    // A name given on the way shows in the rows, which keep their open
    // state and the selection.
    if (m_model->m_needRebuild && m_tree) {
        // The open rows are recorded before the tree is set up again, since the new rows could no
        // longer tell which were open.
        model::GetTargetOpenRowStatus(*m_model, *m_tree, m_model->m_openRows);
        model::ReSetupTargetTree(*m_model, *m_tree, [this](controls::ItemTreeNode* item) {
            if (controls::ItemTree::Row* row = item ? m_tree->GetRow(item) : nullptr) {
                // The same row again: no new click.
                m_reselecting = true;
                m_tree->SelectRow(row, true, true);
                m_reselecting = false;
            }
        });
    }
    if (m_path)
        utils::SetStringValue(*m_path, m_model->GetPath());
}

void TellTargetIlskDialog::OnRelativeModeChanged()
{
    m_model->m_mode = TellTargetIlskDialogModel::kRelative;
    m_model->UpdateTargetPath(false);
    UpdateButtons();
}

// The mode is switched first and taken back if the model refuses. A refusal sets kAbsolute back to
// kRelative, computes the path again and redraws the buttons, so the one just pressed goes off.
void TellTargetIlskDialog::OnAbsoluteModeChanged()
{
    m_model->m_mode = TellTargetIlskDialogModel::kAbsolute;
    if (m_model->UpdateTargetPath(true)) {
        UpdateButtons();
        return;
    }
    // A path through an unnamed object cannot be absolute: back to
    // relative, and the buttons say so.
    m_model->m_mode = TellTargetIlskDialogModel::kRelative;
    m_model->UpdateTargetPath(false);
    UpdateButtons();
}

// Hands the text to the model as typed and writes nothing back to the field. m_path needs no
// check, as ConnectControls attaches this handler only when the field exists.
void TellTargetIlskDialog::OnEditChanged()
{
    CString typed;
    utils::GetStringValue(*m_path, typed);
    m_model->SetPath(typed);
}

int DoTellTargetIlskDialog(CString& path, CSketchDoc* document)
{
    std::unique_ptr<TellTargetIlskDialogModel> model;
    if (document) {
        model = std::make_unique<TellTargetIlskDialogModel>(path, document);
    } else {
        // With no document given, the active view supplies it; with no active view either, the
        // model gets null for both.
        CSketchView* view = sketch_controller::GetActiveSketchView();
        model = std::make_unique<TellTargetIlskDialogModel>(path, view ? view->GetDocument() : nullptr, view);
    }
    auto dialog = std::make_unique<TellTargetIlskDialog>(model.get());
    dialog->Launch(u"TellTarget", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog goes first: its destructor empties a tree whose items belong to the model.
    dialog.reset();
    model.reset();
    // Every response other than 1 is reported as 2.
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
