// The small dialogs of the Publish Settings dialog: the profile name asked
// for a new, a duplicated or a renamed profile (one text field; the mode
// names the layout and the operation), and the read-only information on an
// HTML template.
#pragma once

#include <memory>

#include "Dialogs/DialogModel.h"
#include "Dialogs/TarvelIlskForms.h"
#include "mivrel/String.h"

class CHtmlTemplate;

namespace tarvel::model {

class PublishSettingsModel;

// The entered name (m_text), the mode ("NewProfile", "DuplicateProfile" or
// "ProfileProperty") and the settings model it belongs to (may be null).
class DuplicateProfileDialogModel : public TextEditModel {
public:
    DuplicateProfileDialogModel(PublishSettingsModel* settings, const CString& name, const CString& kind);
    // The name checks of the settings; an accepted name carries out the
    // mode's operation.
    bool ValidateAndApply() override;
    CString m_kind;
    PublishSettingsModel* m_settings;
};

// A template's title, description and file name (without its folder);
// empty without a template.
class HtmlTemplateInfoIlskDialogModel : public DialogModel {
public:
    explicit HtmlTemplateInfoIlskDialogModel(const CHtmlTemplate* htmlTemplate);
    void Initialize() override;
    bool ValidateAndApply() override { return true; }
    CString m_name;
    CString m_description;
    CString m_file;
    const CHtmlTemplate* m_template;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class DuplicateProfileDialog : public TextEditDialog {
public:
    using TextEditDialog::TextEditDialog;
    ~DuplicateProfileDialog() override = default;
};

class HtmlTemplateInfoIlskDialog : public TarvelIlskDialog {
public:
    explicit HtmlTemplateInfoIlskDialog(model::HtmlTemplateInfoIlskDialogModel* model)
        : TarvelIlskDialog(model), m_model(model)
    {
    }
    ~HtmlTemplateInfoIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override {}

private:
    model::HtmlTemplateInfoIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_name;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_file;
    nubraui::controls::UI_TextEditP m_description;
};

// Runs the profile name dialog of that mode (its layout); the caller tells
// the outcome from the settings model. 1 when it was closed with OK.
int DoDuplicateProfileDialog(model::PublishSettingsModel* model, const CString& proposed, const CString& kind);
void DoHtmlTemplateInfoIlskDialog(const CHtmlTemplate* htmlTemplate);

} // namespace tarvel::dialogs
