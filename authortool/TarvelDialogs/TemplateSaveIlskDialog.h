// File > Save as Template...: saves the drawing document, under a name the
// user gives, into a category sub-folder of the user's "Templates"
// configuration folder, with a description, after its SWF history was
// cleared (a warning says so first). The New Document dialog lists the
// template afterwards. The save is a save-as: the document's tab then
// refers to the template file. Layout "TemplateSave".
#pragma once

#include <memory>

#include "Dialogs/TarvelIlskDialog.h"
#include "TemplateFolders/TemplateFolderInfo.h"
#include "mivrel/String.h"

class CSketchDoc;

namespace nubraui::controls {
class UI_Popup;
class UI_TextEdit;
} // namespace nubraui::controls

namespace tarvel {
class TemplatePreview;
}

namespace tarvel::model {

class TemplateSaveIlskDialogModel : public DialogModel {
public:
    // The document must be open in a document tab.
    explicit TemplateSaveIlskDialogModel(CSketchDoc* document);
    ~TemplateSaveIlskDialogModel() override;

    // The category list and the document's stored description.
    void Initialize() override;
    // The checks, then the save; false keeps the dialog open.
    bool ValidateAndApply() override;
    // Name and category checks, and the replace question for an existing
    // template; errorField names the failing field.
    virtual bool ValidateNames();
    // Trims the text in place; 1 to 249 characters without any of
    // "./\[]:;=,*?<>|". A refusal shows its message when asked.
    static bool IsValidFilename(CString& text, bool showMessage);
    // The file the save writes for the current name and category: a
    // binary document as <category>/<name>.ksa, a document folder as
    // <category>/<name>/<name>.xks, below the user's templates folder
    // (made when missing). Empty, with the flag set, when that folder is
    // not there and cannot be made.
    CString TemplateFilePath(bool create, bool* missedUserFolder = nullptr) const;
    // The templates folder the name and category are read back from.
    static CString TemplatesRoot();

    std::unique_ptr<TemplateFolderInfo> templateFolders;
    CString templateName;
    CString description;
    CString category;
    CString templatesFolderName;
    int32_t errorField = 0;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class TemplateSaveIlskDialog : public TarvelIlskDialog {
public:
    explicit TemplateSaveIlskDialog(model::TemplateSaveIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model)
    {
    }
    ~TemplateSaveIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    // Cancel before OK.
    int GetButtonLayout() override { return 1; }
    void HandleOkButton(bool ok) override;
    virtual void SetupControls();

    TemplatePreview* GetPreview() const { return m_preview.get(); }

private:
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_name, m_description;
    std::shared_ptr<nubraui::controls::UI_Popup> m_category;
    std::shared_ptr<TemplatePreview> m_preview;
    model::TemplateSaveIlskDialogModel* m_model;
};

// The SWF-history warning, then the dialog; OK saved the template.
void DoTemplateSaveIlskDialog(CSketchDoc* document);

} // namespace tarvel::dialogs
