// The models and the dialogs of PresetDialogs.h.
#pragma once

#include <memory>
#include <vector>

#include "Dialogs/ItemTree.h"
#include "Dialogs/PresetDialogs.h"
#include "Dialogs/TarvelIlskForms.h"

namespace tarvel::model {

// A preset of the list: its current name and its place among the names
// given to the dialog.
class PresetItem : public controls::ItemTreeNode {
public:
    PresetItem(CString label, int index) : m_label(std::move(label)), m_index(index) {}
    std::u16string GetLabel(unsigned) const override { return m_label.Str(); }
    CString m_label;
    int m_index;
};

class PresetEditIlskDialogModel : public DialogModel {
public:
    // Empties both output lists and lists one item per given name.
    PresetEditIlskDialogModel(const std::vector<CString>& names, std::vector<CString>& newNames,
                              std::vector<CString>& deleted);
    ~PresetEditIlskDialogModel() override;

    void Initialize() override;
    // False (nothing changes) for no preset item, a name the validator
    // refuses, or a name another item shows (told to the user).
    bool RenameSelection(controls::ItemTreeNode* node, const CString& name);
    // Takes the items out; each one's given name goes to the deleted list
    // at once.
    void DoDelete(const std::vector<controls::ItemTreeNode*>& nodes);
    // The new names: every given name, a renamed item's at its place; left
    // empty when no item was renamed.
    bool ValidateAndApply() override;

    const std::vector<controls::ItemTreeNode*>& Items() const { return m_items; }

private:
    void AddPresetItem(const CString& name, int index);

    std::vector<controls::ItemTreeNode*> m_items;
    const std::vector<CString>* m_names;
    std::vector<CString>* m_newNames;
    std::vector<CString>* m_deleted;
};

// The name of a new preset, checked as a preset name on OK.
class PresetNameIlskDialogModel : public TextEditModel {
public:
    using TextEditModel::TextEditModel;
    bool ValidateAndApply() override;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class PresetNameIlskDialog : public TextEditDialog {
public:
    using TextEditDialog::TextEditDialog;
    // A default name starts wholly selected.
    void InitControls() override;
};

class PresetEditIlskDialog : public TarvelIlskDialog, public controls::ItemTreeContainer {
public:
    explicit PresetEditIlskDialog(model::PresetEditIlskDialogModel* model);
    ~PresetEditIlskDialog() override;

    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    // Refills the list and selects the node's row; without a node focuses
    // the list and selects its first row, or disables Delete when it is
    // empty.
    void InitializeTree(controls::ItemTreeNode* node);
    void HandleEditItem(controls::ItemTreeNode* node, const CString& text, unsigned column) override;
    void HandleSingleClick(controls::ItemTreeNode*) override {}
    void HandleDoubleClick(controls::ItemTreeNode*, unsigned) override {}
    void OnDeleteButton();

private:
    model::PresetEditIlskDialogModel* m_model;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::unique_ptr<controls::ItemTreeController> m_treeController;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_delete;
};

} // namespace tarvel::dialogs
