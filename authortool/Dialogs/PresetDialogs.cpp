/*
 * Lets the user name a preset, or rename and delete presets in a list. The edit model owns one
 * item per given name, and the tree's rows only point at those items, so rows have to be emptied
 * before items are deleted. Renames stay in the items until ValidateAndApply writes them out,
 * while deletions reach the caller's list at once. Each Do function keeps its model on the stack
 * around the dialog, so the model outlives it.
 */
#include "Dialogs/PresetIlskDialogModels.h"

#include <algorithm>

#include "Alerts/Alerts.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"

namespace tarvel::model {

// Keeps pointers to all three vectors, which must outlive the model. The names must not be the
// same vector as an output, since the outputs are cleared before the names are read.
PresetEditIlskDialogModel::PresetEditIlskDialogModel(const std::vector<CString>& names,
                                                     std::vector<CString>& newNames, std::vector<CString>& deleted)
    : m_names(&names), m_newNames(&newNames), m_deleted(&deleted)
{
    m_newNames->clear();
    m_deleted->clear();
    Initialize();
}

PresetEditIlskDialogModel::~PresetEditIlskDialogModel()
{
    for (controls::ItemTreeNode* item : m_items)
        delete item;
}

void PresetEditIlskDialogModel::Initialize()
{
    for (size_t i = 0; i < m_names->size(); ++i)
        AddPresetItem((*m_names)[i], static_cast<int>(i));
}

void PresetEditIlskDialogModel::AddPresetItem(const CString& name, int index)
{
    // The only place that fills m_items, which is why other methods may static_cast its entries to
    // PresetItem.
    m_items.push_back(new PresetItem(name, index));
}

bool PresetEditIlskDialogModel::RenameSelection(controls::ItemTreeNode* node, const CString& name)
{
    auto* item = dynamic_cast<PresetItem*>(node);
    if (!item || !sketch_controller::ValidatePresetName(name))
        return false;
    // The item itself is skipped, so keeping its own name is accepted. A deleted preset's name is
    // free again, because its item has left m_items.
    for (controls::ItemTreeNode* other : m_items)
        if (other != item && static_cast<PresetItem*>(other)->m_label == name) {
            alerts::ShowCaution("$$$/IDS_RENAME_DUPLICATE_MSG=A preset with this name already exists.",
                                alertstyle::kOk);
            return false;
        }
    item->m_label = name;
    return true;
}

void PresetEditIlskDialogModel::DoDelete(const std::vector<controls::ItemTreeNode*>& nodes)
{
    for (controls::ItemTreeNode* node : nodes) {
        auto* item = dynamic_cast<PresetItem*>(node);
        auto it = std::find(m_items.begin(), m_items.end(), node);
        if (!item || it == m_items.end())
            continue;
        // Taken out of the list before the delete, so m_items holds no pointer to a destroyed
        // item.
        m_items.erase(it);
        // The given name is reported, not the label: a preset renamed from A to B and then deleted
        // is listed as A, the name the caller knows.
        if (item->m_index >= 0 && static_cast<size_t>(item->m_index) < m_names->size())
            m_deleted->push_back((*m_names)[static_cast<size_t>(item->m_index)]);
        delete item;
    }
}

// Works from the given names, so places match the caller's list. With {A, B, C}, B renamed to D
// and C deleted, the result is {A, D, C}, and C is found in the deleted list. A name changed and
// changed back counts as not renamed.
bool PresetEditIlskDialogModel::ValidateAndApply()
{
    *m_newNames = *m_names;
    bool renamed = false;
    for (controls::ItemTreeNode* node : m_items) {
        auto* item = static_cast<PresetItem*>(node);
        // A negative index would become a huge unsigned value and fail the bounds test below.
        const auto at = static_cast<size_t>(item->m_index);
        if (at < m_newNames->size() && item->m_label != (*m_names)[at]) {
            (*m_newNames)[at] = item->m_label;
            renamed = true;
        }
    }
    if (!renamed)
        m_newNames->clear();
    return true;
}

bool PresetNameIlskDialogModel::ValidateAndApply()
{
    return sketch_controller::ValidatePresetName(m_text);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

void PresetNameIlskDialog::InitControls()
{
    TextEditDialog::InitControls();
    // Reads m_textEdit only after the base class has set up its controls; the range 0 to -1 covers
    // the whole text, so typing replaces the default name.
    if (m_textEdit && m_model && !m_model->m_text.IsEmpty())
        m_textEdit->SetSelection(0, -1);
}

PresetEditIlskDialog::PresetEditIlskDialog(model::PresetEditIlskDialogModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
}

PresetEditIlskDialog::~PresetEditIlskDialog()
{
    // The rows go before the items they show.
    if (m_tree)
        m_tree->EmptyTree();
}

void PresetEditIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::TreeAdapterFactory;
}

void PresetEditIlskDialog::InitControls()
{
    // Fetched before InitializeTree, which disables this button when the list is empty.
    m_delete = GetNode<nubraui::controls::UI_TextButton>("UI_DELETE");
    m_tree = GetNode<controls::ItemTree>("UI_ITEM_TREE");
    if (m_tree) {
        // The tree gets a raw pointer to the controller, so the controller must exist before
        // InitTree and is kept as a member.
        m_treeController = std::make_unique<controls::ItemTreeController>(this);
        m_treeController->SetSupportMultipleSelections(true);
        m_tree->InitTree(m_treeController.get(), true, true, false, true, false, 0);
        const float width = m_tree->GetFrame().width - 10;
        if (width > 0)
            m_tree->SetColumnWidth(0, width);
    }
    InitializeTree(nullptr);
}

void PresetEditIlskDialog::ConnectControls()
{
    if (m_delete)
        m_delete->NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage*) { OnDeleteButton(); });
}

void PresetEditIlskDialog::InitializeTree(controls::ItemTreeNode* node)
{
    if (!m_tree)
        return;
    // Rows are rebuilt from the model each time, so renamed, deleted and re-sorted items need no
    // separate updates.
    m_tree->EmptyTree();
    for (controls::ItemTreeNode* item : m_model->Items())
        m_tree->AddOneItem(item, nullptr);
    m_tree->SortTree();
    if (node) {
        m_tree->SelectAndRevealRow(node);
        return;
    }
    m_tree->UI_GainKeyboardFocus();
    if (!m_model->Items().empty())
        m_tree->SelectAndRevealRow(m_model->Items().front());
    else if (m_delete)
        m_delete->SetEnabled(false);
}

void PresetEditIlskDialog::HandleEditItem(controls::ItemTreeNode* node, const CString& text, unsigned)
{
    // Refilled only after an accepted rename, to put the row in its new sorted place; a refused
    // one leaves the rows alone.
    if (m_model->RenameSelection(node, text))
        InitializeTree(node);
}

void PresetEditIlskDialog::OnDeleteButton()
{
    if (!m_tree)
        return;
    // The selection is copied out first, because emptying the tree removes the rows it is read
    // from.
    std::vector<controls::ItemTreeNode*> selected;
    m_tree->GetSelectedItems(selected);
    if (selected.empty())
        return;
    // The rows let go of the items before the items go.
    m_tree->EmptyTree();
    m_model->DoDelete(selected);
    InitializeTree(nullptr);
}

CString DoPresetNameIlskDialog(CString defaultName)
{
    model::PresetNameIlskDialogModel model(std::move(defaultName));
    CString result;
    {
        PresetNameIlskDialog dialog(&model);
        dialog.Launch(u"PresetName", u"", nullptr);
        if (dialog.GetResponse() == 1)
            result = model.m_text;
    }
    return result;
}

int DoPresetEditIlskDialog(const std::vector<CString>& names, std::vector<CString>& newNames,
                           std::vector<CString>& deleted)
{
    model::PresetEditIlskDialogModel model(names, newNames, deleted);
    int answer = 2;
    {
        // The inner block ends the dialog, and with it the rows, before the model deletes the
        // items.
        PresetEditIlskDialog dialog(&model);
        dialog.Launch(u"EditPreset", u"", nullptr);
        if (dialog.GetResponse() == 1)
            answer = 1;
    }
    return answer;
}

} // namespace tarvel::dialogs
