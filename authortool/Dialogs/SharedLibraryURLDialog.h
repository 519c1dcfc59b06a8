// The runtime shared library address of a document: the one-field dialog
// that edits the URL at which other movies find this document's published
// movie when they import its symbols. It is also the linkage URL of every
// item exported for runtime sharing.
#pragma once

#include "Dialogs/DialogModel.h"
#include "Dialogs/TarvelIlskForms.h"

namespace tarvel::model {

class SharedLibraryURLModel : public TextEditModel {
public:
    explicit SharedLibraryURLModel(CSketchDoc* document);
    void Initialize() override;
    // A changed address is stored in the document and every item exported
    // for runtime sharing; one with control characters is refused.
    bool ValidateAndApply() override;

    CString m_initialURL;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class SharedLibraryURLDialog : public TextEditDialog {
public:
    explicit SharedLibraryURLDialog(model::TextEditModel* model) : TextEditDialog(model) {}
    void OnTextEditChanged(nubraui::controls::UI_ControlChangedMessage* message) override;
    // OK and Cancel change places.
    int GetButtonLayout() override { return 1; }
};

void DoSharedLibraryURLDialog(CSketchDoc* document);

} // namespace tarvel::dialogs
