/*
 * Combines a path field, a target tree and two mode buttons into one dialog control, with a single
 * model behind them. The model writes each path it builds straight into m_path. A single click or
 * a mode change therefore has the model build the path, rebuilds the rows if names were given,
 * copies m_path to the field and the dialog's control map, and runs the item's scripts last. Text
 * typed into the field takes a shorter way: on commit it goes to the control map alone.
 */
#include "Dialogs/TargetNavigationControl.h"

#include <algorithm>

#include "Utility/Localizer.h"
#include "revozodod/UTF.h"
#include "xmlToUI/RuntimeDialog.h"
#include "xmlToUI/RuntimeDialogItem.h"

namespace tarvel::controls {

using namespace nubraui::controls;
using model::CTargetRec;
using model::TargetItem;
using model::TellTargetIlskDialogModel;

void CTargetNavigationControl::Install()
{
    TargetListView::SetMaker(
        [](CRuntimeDialogItem* item) -> std::shared_ptr<TargetListView> {
            return std::make_shared<CTargetNavigationControl>(item);
        });
}

CTargetNavigationControl::CTargetNavigationControl(CRuntimeDialogItem* item) : m_item(item)
{
    // A null item is accepted: the control gets no node ID, the model gets no document, and Store
    // and RunScripts do nothing.
    if (item)
        SetNodeID(revozodod::utility::UTF16to8(item->GetId().Str()));
    CRuntimeDialog* dialog = item ? item->GetDialog() : nullptr;
    m_model = std::make_unique<TellTargetIlskDialogModel>(m_path, dialog ? dialog->GetDocument() : nullptr);

    // A single-line field (the toolkit's flag 2 would hide the text).
    m_pathField = std::make_shared<UI_TextEdit>(0u);
    m_pathField->SetNodeID("UI_TextEdit");
    m_pathField->SetVisible(true);
    // A notification without a message counts as a commit, so the typed text is stored.
    m_pathField->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
        PathEditControlChanged(message ? message->kind : kChangeCommitted);
    });

    m_tree = std::make_shared<ItemTree>();
    m_controller = std::make_unique<dialogs::TargetTreeController>(this, m_tree.get());
    m_controller->InitializePngIcon();
    m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);

    BuildTree();
    // Called for its effect, not its result: the model keeps the calling path, and later relative
    // paths are worked out against it.
    m_model->GetPathForCallingObj();
    m_tree->SetVisible(true);

    m_relative = std::make_shared<UI_RadioButton>(
        LoadLocalizedText("$$$/Telltarget/RadioButton/Relative=Relative"));
    m_relative->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnRelativeModeChanged(); });
    m_relative->SetVisible(true);
    m_absolute = std::make_shared<UI_RadioButton>(
        LoadLocalizedText("$$$/Telltarget/RadioButton/Absolute=Absolute"));
    m_absolute->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnAbsoluteModeChanged(); });
    m_absolute->SetVisible(true);
    for (UI_View* part : {static_cast<UI_View*>(m_pathField.get()), static_cast<UI_View*>(m_tree.get()),
                          static_cast<UI_View*>(m_relative.get()), static_cast<UI_View*>(m_absolute.get())})
        part->SetWantsKeyboardFocus(true);
}

// GetParts hands out shared pointers, so the tree may outlive this control. Its controller is
// therefore detached before being destroyed.
CTargetNavigationControl::~CTargetNavigationControl()
{
    // The tree forgets the items before the model deletes them.
    if (m_tree) {
        m_tree->EmptyTree();
        m_tree->InitTree(nullptr, false, false, false, false, false, 0);
    }
    m_controller.reset();
    m_model.reset();
}

// The tree is emptied before ClearItems because its rows refer to items which that call deletes.
void CTargetNavigationControl::BuildTree()
{
    m_tree->EmptyTree();
    m_model->ClearItems();
    PopulateTree(&m_model->GetRootRecord(), nullptr, 0);
    CloseItemWithChildren();
    m_tree->SortTree();
    // Read only after the rows are added, since adding them can widen the model's column.
    m_tree->SetColumnWidth(0, m_model->m_treeWidth);
    // The selected row and the model agree from the start: the root's path.
    if (!m_model->GetItems().empty()) {
        SelectRowOf(m_model->GetItems().front());
        // SelectRowOf keeps the selection handlers quiet, so the model has to be told of the root
        // separately.
        m_model->UpdateSelectedItem(m_model->GetItems().front());
    }
}

std::vector<UI_ViewP> CTargetNavigationControl::GetParts() const
{
    return {m_pathField, m_tree, m_relative, m_absolute};
}

void CTargetNavigationControl::Store(const CString& value)
{
    if (m_item && m_item->GetDialog())
        m_item->GetDialog()->UpdateControlMap(m_item->GetId(), value);
}

void CTargetNavigationControl::RunScripts(std::initializer_list<const CString*> scripts)
{
    CRuntimeDialog* dialog = m_item ? m_item->GetDialog() : nullptr;
    if (!dialog)
        return;
    // Copies: a script may end the dialog and this control with it.
    std::vector<CString> texts;
    for (const CString* script : scripts)
        texts.push_back(*script);
    for (const CString& text : texts)
        dialog->ExecuteJS(text.GetString());
}

// Selects a row without treating it as a user's click: while m_selecting is set, UpdateSelection
// and HandleSingleClick return at once, so no path is built and no script runs. An item without a
// row changes nothing.
void CTargetNavigationControl::SelectRowOf(ItemTreeNode* item)
{
    if (ItemTree::Row* row = m_tree ? m_tree->GetRow(item) : nullptr) {
        m_selecting = true;
        m_tree->SelectRow(row, true, true);
        m_selecting = false;
    }
}

// Case is ignored and empty text means relative. An unknown word keeps the current mode, but the
// path is still rebuilt.
void CTargetNavigationControl::SetPathType(const CString& type)
{
    if (type.IsEmpty() || type.CompareNoCase(u"relative") == 0)
        m_model->m_mode = TellTargetIlskDialogModel::kRelative;
    else if (type.CompareNoCase(u"absolute") == 0)
        m_model->m_mode = TellTargetIlskDialogModel::kAbsolute;
    // The path of the selected row in the mode (the root's: always named).
    m_model->UpdateTargetPath(false);
    UpdateButtons();
}

void CTargetNavigationControl::UpdateButtons()
{
    if (!m_model)
        return;
    if (m_relative)
        m_relative->SetValue(m_model->m_mode == TellTargetIlskDialogModel::kRelative ? 1 : 0);
    if (m_absolute)
        m_absolute->SetValue(m_model->m_mode == TellTargetIlskDialogModel::kAbsolute ? 1 : 0);
    if (m_pathField)
        m_pathField->SetText(m_path.Str());
    Store(m_path);
}

void CTargetNavigationControl::PopulateTree(CTargetRec* record, TargetItem* parent, int depth)
{
    if (m_model && m_tree)
        model::PopulateTargetTree(*m_model, *m_tree, record, parent, depth);
}

void CTargetNavigationControl::CloseItemWithChildren()
{
    model::CloseTargetRowsWithChildren(*m_model, *m_tree);
}

void CTargetNavigationControl::GetOpenRowStatus(std::vector<bool>& open)
{
    model::GetTargetOpenRowStatus(*m_model, *m_tree, open);
}

// The items themselves survive, so the model's selected item stays valid and is selected again
// through SelectRowOf.
void CTargetNavigationControl::ReSetupTree()
{
    if (!m_model || !m_tree)
        return;
    model::ReSetupTargetTree(*m_model, *m_tree, [this](ItemTreeNode* item) { SelectRowOf(item); });
}

void CTargetNavigationControl::UpdateSelection(ItemTreeNode* node)
{
    if (!m_model || !node || m_selecting)
        return;
    m_model->UpdateSelectedItem(dynamic_cast<TargetItem*>(node));
    if (m_item)
        RunScripts({&m_item->GetOnSetFocus()});
}

void CTargetNavigationControl::HandleSingleClick(ItemTreeNode* node)
{
    if (m_selecting)
        return;
    UpdateSelection(node);
    if (m_model && m_model->m_needRebuild) {
        // The open rows must be recorded first, as the rebuild reads them to reopen the same rows.
        GetOpenRowStatus(m_model->m_openRows);
        ReSetupTree();
    }
    if (m_pathField)
        m_pathField->SetText(m_path.Str());
    Store(m_path);
    if (m_item)
        RunScripts({&m_item->GetOnCommand(), &m_item->GetOnChange()});
}

// Runs only the focus script; the field, the control map and the command and change scripts are
// left to the single click.
void CTargetNavigationControl::HandleDoubleClick(ItemTreeNode* node, unsigned)
{
    UpdateSelection(node);
}

// The commit stores the text before the command script runs, so that script finds the new value in
// the control map. Text still being edited runs the change script without being stored.
void CTargetNavigationControl::PathEditControlChanged(int kind)
{
    if (!m_item || !m_item->GetDialog() || !m_pathField)
        return;
    if (kind == kChangeValue) {
        RunScripts({&m_item->GetOnSetFocus()});
    } else if (kind == kChangeCommitted) {
        // A typed path is kept as typed; the model and the tree stay.
        Store(CString(m_pathField->GetText()));
        RunScripts({&m_item->GetOnCommand()});
    } else if (kind == kChangeEditing) {
        RunScripts({&m_item->GetOnChange()});
    }
}

void CTargetNavigationControl::OnRelativeModeChanged()
{
    m_model->m_mode = TellTargetIlskDialogModel::kRelative;
    m_model->UpdateTargetPath(false);
    ShowGivenNames();
    UpdateButtons();
    if (m_item)
        RunScripts({&m_item->GetOnCommand(), &m_item->GetOnChange()});
}

void CTargetNavigationControl::OnAbsoluteModeChanged()
{
    m_model->m_mode = TellTargetIlskDialogModel::kAbsolute;
    // The mode is set beforehand because the path is built from it. On refusal m_path keeps its
    // earlier text, so the mode returns to relative; the scripts run either way.
    const bool built = m_model->UpdateTargetPath(true);
    ShowGivenNames();
    if (built)
        UpdateButtons();
    else
        m_model->m_mode = TellTargetIlskDialogModel::kRelative;
    if (m_item)
        RunScripts({&m_item->GetOnCommand(), &m_item->GetOnChange()});
}

void CTargetNavigationControl::ShowGivenNames()
{
    // Names given while the path was built show in the rows at once.
    if (m_model && m_model->m_needRebuild) {
        GetOpenRowStatus(m_model->m_openRows);
        ReSetupTree();
    }
}

// Uses only the origin of the rectangle; the layout is always 274 wide and 204 high. With the
// origin at (10, 20) the tree spans y 47 to 197, the buttons start at y 202, and the absolute one
// sits at x 147.
void CTargetNavigationControl::UI_SetLocalRectF(const RectF& rect)
{
    if (!m_pathField || !m_tree || !m_relative || !m_absolute)
        return;
    m_pathField->SetFrame({rect.x, rect.y, 274, 22});
    m_tree->SetFrame({rect.x, rect.y + 27, 274, 150});
    m_relative->SetFrame({rect.x, rect.y + 182, 137, 22});
    m_absolute->SetFrame({rect.x + 137, rect.y + 182, 137, 22});
}

} // namespace tarvel::controls
