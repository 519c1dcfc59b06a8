// The linkage dialog of one library item until its own exists: whether the
// item is exported for script, under which identifier (the class name in a
// script version 3 document), and whether it is exported in the first frame,
// on the layout "LinkageProperties". OK checks the name against the other
// items' linkage (a taken or empty name is reported and the dialog stays) and
// makes the change one "Linkage Properties" step (ApplyLinkageChanges).
#pragma once

#include "Dialogs/LinkagePropertiesModel.h"
#include "Dialogs/TarvelIlskDialog.h"

class CLibraryItem;

namespace tarvel::model {

// The few values this dialog shows, over the item's whole linkage.
class LinkageDialogModel : public LinkagePropertiesModel {
public:
    LinkageDialogModel(CSketchDoc* document, CLibraryItem* item);
    bool ValidateAndApply() override;

    CString m_name;
    bool m_exportForScript = false;
    bool m_exportInFirstFrame = true;

private:
    bool NamesClassName() const;
    // What the dialog opened with: OK without a change leaves the linkage
    // alone (an imported item's too).
    CString m_openedName;
    bool m_openedExportForScript = false;
    bool m_openedExportInFirstFrame = true;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class LinkagePropertiesIlskDialog : public TarvelIlskDialog {
public:
    explicit LinkagePropertiesIlskDialog(model::LinkageDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::LinkageDialogModel* m_model;
    nubraui::controls::UI_TextEditP m_name;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_exportForScript;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_exportInFirstFrame;
};

// 1 when it closed with OK.
int DoLinkagePropertiesDialog(CSketchDoc* document, CLibraryItem* item);

} // namespace tarvel::dialogs
