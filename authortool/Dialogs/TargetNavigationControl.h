// The target list of XML dialogs (a "targetlist" element): the path field,
// the tree of the document's targets and the relative and absolute
// buttons over the target model and tree controller. The element's value
// in the dialog's control map is the path text.
#pragma once

#include <memory>
#include <vector>

#include "Dialogs/ItemTree.h"
#include "Dialogs/TargetModel.h"
#include "xmlToUI/TargetList.h"

class CRuntimeDialogItem;

namespace tarvel::controls {

class CTargetNavigationControl : public TargetListView, public ItemTreeContainer {
public:
    explicit CTargetNavigationControl(CRuntimeDialogItem* item);
    ~CTargetNavigationControl() override;

    // Installs the maker the runtime dialogs use for target lists.
    static void Install();

    std::vector<nubraui::controls::UI_ViewP> GetParts() const override;
    void SetPathType(const CString& type) override;
    void PlaceParts(const nubraui::controls::RectF& rect) override { UI_SetLocalRectF(rect); }
    void UI_SetLocalRectF(const nubraui::controls::RectF& rect);

    void UpdateButtons();
    // Fills the tree from the model's records (only the root open) and
    // selects the root's row.
    void BuildTree();
    void PopulateTree(model::CTargetRec* record, model::TargetItem* parent, int depth);
    void CloseItemWithChildren();
    void GetOpenRowStatus(std::vector<bool>& open);
    void ReSetupTree();
    // Rebuilds the rows when building a path gave an instance a name.
    void ShowGivenNames();

    void HandleSingleClick(ItemTreeNode* node) override;
    void HandleDoubleClick(ItemTreeNode* node, unsigned column) override;
    void UpdateSelection(ItemTreeNode* node) override;
    void UpdateSelection(std::vector<ItemTreeNode*>&) override {}

    void PathEditControlChanged(int kind);
    void OnRelativeModeChanged();
    void OnAbsoluteModeChanged();

    model::TellTargetIlskDialogModel* GetModel() const { return m_model.get(); }
    const ItemTreeP& GetTree() const { return m_tree; }
    const std::shared_ptr<nubraui::controls::UI_TextEdit>& GetPathField() const { return m_pathField; }
    const std::shared_ptr<nubraui::controls::UI_RadioButton>& GetRelativeButton() const { return m_relative; }
    const std::shared_ptr<nubraui::controls::UI_RadioButton>& GetAbsoluteButton() const { return m_absolute; }
    const CString& GetPath() const { return m_path; }

private:
    void Store(const CString& value);
    void RunScripts(std::initializer_list<const CString* > scripts);
    void SelectRowOf(ItemTreeNode* item);

    CString m_path;
    std::unique_ptr<model::TellTargetIlskDialogModel> m_model;
    ItemTreeP m_tree;
    std::unique_ptr<dialogs::TargetTreeController> m_controller;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_pathField;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_relative;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_absolute;
    CRuntimeDialogItem* m_item;
    // Set while the control itself selects rows: the tree's reports of
    // those selections are not clicks.
    bool m_selecting = false;
};

} // namespace tarvel::controls
