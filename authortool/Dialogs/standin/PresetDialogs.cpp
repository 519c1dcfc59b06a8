/*
 * Asks for preset names and lets the user rename or delete presets in a list. The edits gather in
 * a PresetEditModel and touch no preset file; on OK the caller receives the deletions and renames
 * to carry out. The list dialog rebuilds its rows from the model after each successful change. A
 * runner set in the shared PresetDialogRunners takes the place of the matching prompt, message or
 * dialog.
 */
#include "Dialogs/standin/PresetDialogs.h"

#include <algorithm>

#include "Dialogs/GenericPromptIlskDialog.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/ItemTree.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "XML/FilterPresets.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/ContextMenuPresenter.h"

namespace tarvel::presetdialogs {

// One shared instance, built on the first call and returned by reference, so a runner set through
// it stays in force for later calls.
PresetDialogRunners& GetPresetDialogRunners()
{
    static PresetDialogRunners runners;
    return runners;
}

CString DoPresetNameIlskDialog(const CString& lastName)
{
    PresetDialogRunners& runners = GetPresetDialogRunners();
    CStringZ prompt;
    prompt.LoadString("$$$/PresetName/Name=Preset name:");
    CString name = lastName;
    // A refused name is asked again, a few times at most.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The refused name is passed back in as the next starting text, so the user can correct it
        // instead of typing it again.
        name = runners.prompt ? runners.prompt(prompt, name) : dialogs::DoGenericPromptIlskDialog(prompt, name);
        // An empty name ends the loop unchecked and is handed back as it is. Ten refusals also end
        // in an empty string, so callers take empty to mean no name.
        if (name.IsEmpty() || CPresetManager::IsValidPresetTitle(name))
            return name;
        CStringZ refusal;
        refusal.LoadString("$$$/IDS_INVALID_PRESET_NAME=A preset name cannot contain \"/\" or \"\\\".");
        if (runners.refused)
            runners.refused(refusal);
        else
            SketchUtilities::DisplayMessageBox(refusal.GetString(), 0, false);
    }
    return CString();
}

PresetEditModel::PresetEditModel(const std::vector<CString>& names)
{
    // Rows are held by pointer, so a Row* kept by the dialog or by a rename record stays valid
    // when other rows are erased.
    for (const CString& name : names)
        m_rows.push_back(std::make_unique<Row>(name));
}

bool PresetEditModel::Rename(Row* row, const CString& name)
{
    if (!row || !CPresetManager::IsValidPresetTitle(name))
        return false;
    // An unchanged name succeeds without a record, so the caller gets no rename from a name to
    // itself.
    if (name == row->name)
        return true;
    for (const auto& other : m_rows)
        if (other.get() != row && other->name == name)
            return false;
    // Each step is recorded from the name current at that time: A to B and then B to C gives two
    // pairs, which have to be carried out in this order.
    m_renames.push_back({row, row->name, name});
    row->name = name;
    return true;
}

// Returns the row to select next: the one that followed, the last one when the end was deleted, or
// null when none is left or the row is not in the list.
PresetEditModel::Row* PresetEditModel::Delete(Row* row)
{
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [row](const auto& r) { return r.get() == row; });
    if (it == m_rows.end())
        return nullptr;
    // Its file goes under the name it had; its renames are never made.
    m_deleted.push_back(row->original);
    // For a preset A renamed to B and then deleted, the result lists A as deleted and has no A to
    // B pair.
    std::erase_if(m_renames, [row](const Rename_& r) { return r.row == row; });
    it = m_rows.erase(it);
    if (it != m_rows.end())
        return it->get();
    return m_rows.empty() ? nullptr : m_rows.back().get();
}

// oldNames[i] goes with newNames[i]. Deletions have to be carried out before the renames, because
// a row may take the name of one already deleted: delete A, then rename B to A.
void PresetEditModel::GetResult(std::vector<CString>& deleted, std::vector<CString>& oldNames,
                                std::vector<CString>& newNames) const
{
    deleted = m_deleted;
    oldNames.clear();
    newNames.clear();
    for (const Rename_& rename : m_renames) {
        oldNames.push_back(rename.from);
        newNames.push_back(rename.to);
    }
}

namespace {

using nubraui::controls::UI_ControlChangedMessage;
using nubraui::controls::UI_TextButton;

// A preset's row in the list: the name it shows now.
struct PresetListRow : public controls::ItemTreeNode {
    explicit PresetListRow(PresetEditModel::Row* row) : row(row) {}
    std::u16string GetLabel(unsigned) const override { return row->name.Str(); }
    PresetEditModel::Row* row;
};

// Shows the model's rows and tracks the chosen one. Its buttons and clicks change the model alone,
// so closing without OK leaves nothing to undo.
class PresetEditIlskDialog : public dialogs::TarvelIlskDialog, public controls::ItemTreeContainer {
public:
    explicit PresetEditIlskDialog(PresetEditModel* model) : TarvelIlskDialog(model), m_model(model) {}

    void InitCustomControlMap(dialogs::CustomControlMap& map) override
    {
        map["placeholder"] = custom_controls::TreeAdapterFactory;
    }

    void InitControls() override
    {
        m_rename = GetNode<UI_TextButton>("UI_RENAME");
        m_delete = GetNode<UI_TextButton>("UI_DELETE");
        m_list = GetNode<controls::ItemTree>("UI_ITEM_TREE");
        if (m_list) {
            m_listController = std::make_unique<controls::ItemTreeController>(this);
            m_list->InitTree(m_listController.get(), true, false, false, false, false, 0);
            m_list->SetDrawGridLines(false, false);
            m_list->UI_GainKeyboardFocus();
        }
        Fill(m_model->Rows().empty() ? nullptr : m_model->Rows().front().get());
    }

    void ConnectControls() override
    {
        if (m_rename)
            m_rename->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnRename(); });
        if (m_delete)
            m_delete->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnDelete(); });
    }

    void HandleSingleClick(controls::ItemTreeNode* node) override { Choose(RowOf(node)); }
    void HandleDoubleClick(controls::ItemTreeNode* node, unsigned) override
    {
        Choose(RowOf(node));
        OnRename();
    }

private:
    static PresetEditModel::Row* RowOf(controls::ItemTreeNode* node)
    {
        // The cast holds because Fill adds nothing but PresetListRow nodes; a null node stays null
        // and means no choice.
        auto* listed = static_cast<PresetListRow*>(node);
        return listed ? listed->row : nullptr;
    }

    void Fill(PresetEditModel::Row* select)
    {
        if (m_list) {
            // The tree is emptied before the row objects are destroyed, since it was given plain
            // pointers to them.
            m_list->EmptyTree();
            m_listRows.clear();
            float widest = 0;
            PresetListRow* selected = nullptr;
            for (const auto& row : m_model->Rows()) {
                m_listRows.push_back(std::make_unique<PresetListRow>(row.get()));
                m_list->AddOneItem(m_listRows.back().get(), nullptr);
                if (row.get() == select)
                    selected = m_listRows.back().get();
                widest = std::max(widest, m_list->MeasureCellString(nullptr, row->name.Str()));
            }
            // 40 is added to the widest name, with 220 as the least width: a widest name of 150
            // gives 220, one of 200 gives 240.
            m_list->SetColumnWidth(0, std::max(widest + 40, 220.0f));
            if (selected)
                m_list->SelectAndRevealRow(selected);
        }
        // Runs without a list too, since it replaces m_chosen and enables or disables the buttons.
        Choose(select);
    }

    void Choose(PresetEditModel::Row* row)
    {
        m_chosen = row;
        if (m_rename)
            m_rename->SetEnabled(row != nullptr);
        if (m_delete)
            m_delete->SetEnabled(row != nullptr);
    }

    void OnRename()
    {
        if (!m_chosen)
            return;
        const CString name = DoPresetNameIlskDialog(m_chosen->name);
        if (name.IsEmpty())
            return;
        // The prompt has already turned away invalid names, so a refusal here means that another
        // row has the name.
        if (!m_model->Rename(m_chosen, name)) {
            nubraui::ui::UI_Beep();
            return;
        }
        Fill(m_chosen);
    }

    void OnDelete()
    {
        if (m_chosen)
            Fill(m_model->Delete(m_chosen));
    }

    PresetEditModel* m_model;
    PresetEditModel::Row* m_chosen = nullptr;
    std::shared_ptr<controls::ItemTree> m_list;
    std::unique_ptr<controls::ItemTreeController> m_listController;
    std::vector<std::unique_ptr<PresetListRow>> m_listRows;
    std::shared_ptr<UI_TextButton> m_rename;
    std::shared_ptr<UI_TextButton> m_delete;
};

} // namespace

// Returns 1 for OK and 2 for another response; the three output lists are filled on 1 and left as
// they were otherwise. A runner for `edit` replaces all of this, and its return value is passed on
// unchanged.
int DoPresetEditIlskDialog(const std::vector<CString>& names, std::vector<CString>& deleted,
                           std::vector<CString>& oldNames, std::vector<CString>& newNames)
{
    PresetDialogRunners& runners = GetPresetDialogRunners();
    if (runners.edit)
        return runners.edit(names, deleted, oldNames, newNames);
    PresetEditModel model(names);
    auto dialog = std::make_unique<PresetEditIlskDialog>(&model);
    dialog->Launch(u"PresetEdit", u"", nullptr);
    const int answer = dialog->GetResponse() == 1 ? 1 : 2;
    dialog.reset();
    if (answer == 1)
        model.GetResult(deleted, oldNames, newNames);
    return answer;
}

} // namespace tarvel::presetdialogs
