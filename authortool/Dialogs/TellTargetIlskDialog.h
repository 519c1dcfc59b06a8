// Insert Target Path: the document's targets in a tree, the path from the
// object whose script is written to the one picked (relative, or absolute
// from the root) in a field the user may edit, and the two mode buttons.
// Picking an unnamed target asks for its name first. Layout "TellTarget".
#pragma once

#include <memory>

#include "Dialogs/ItemTree.h"
#include "Dialogs/TargetModel.h"
#include "Dialogs/TarvelIlskDialog.h"

class CSketchDoc;
class CSketchView;

namespace nubraui::controls {
class UI_RadioButton;
class UI_TextEdit;
} // namespace nubraui::controls

namespace tarvel::dialogs {

class TellTargetIlskDialog : public TarvelIlskDialog, public controls::ItemTreeContainer {
public:
    explicit TellTargetIlskDialog(model::TellTargetIlskDialogModel* model);
    ~TellTargetIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;

    void HandleSingleClick(controls::ItemTreeNode* node) override;
    void HandleDoubleClick(controls::ItemTreeNode* node, unsigned) override { UpdateSelection(node); }
    void UpdateSelection(controls::ItemTreeNode* node) override;
    using controls::ItemTreeContainer::UpdateSelection;

private:
    void UpdateButtons();
    void OnRelativeModeChanged();
    void OnAbsoluteModeChanged();
    void OnEditChanged();

    model::TellTargetIlskDialogModel* m_model;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::unique_ptr<TargetTreeController> m_controller;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_path;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_relative;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_absolute;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_dotNotation;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_slashNotation;
    bool m_reselecting = false;
};

// 1 when closed with OK (`path` then holds the path), 2 otherwise. On the
// document's stage view; without a document, the active one.
int DoTellTargetIlskDialog(CString& path, CSketchDoc* document);

} // namespace tarvel::dialogs
