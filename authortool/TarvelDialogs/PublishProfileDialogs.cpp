/*
 * Models and launch functions for two small dialogs, one that asks for a profile name and one that
 * shows an HTML template's details. Each launch function builds the model, hands the dialog a
 * plain pointer to it and runs the dialog. The name model leaves both the checking and the
 * carrying out of its mode to the controller's functions, while the template model copies its
 * texts at construction and the dialog fills its controls from them.
 */
#include "TarvelDialogs/PublishProfileDialogs.h"

#include "Publish/HtmlTemplates.h"
#include "TarvelDialogs/PublishSettingsController.h"
#include "Utility/PathUtilities.h"
#include "nubraui/controls/Controls.h"

namespace tarvel::model {

DuplicateProfileDialogModel::DuplicateProfileDialogModel(PublishSettingsModel* settings, const CString& name,
                                                         const CString& kind)
    : TextEditModel(name), m_kind(kind), m_settings(settings)
{
}

bool DuplicateProfileDialogModel::ValidateAndApply()
{
    if (!sketch_controller::ValidateDuplicateProfileChanges(this))
        return false;
    sketch_controller::ApplyDuplicateProfileChanges(this);
    return true;
}

HtmlTemplateInfoIlskDialogModel::HtmlTemplateInfoIlskDialogModel(const CHtmlTemplate* htmlTemplate)
    : m_template(htmlTemplate)
{
    // Called from the constructor, this virtual call runs this class's own version, even when a
    // derived class overrides it.
    Initialize();
}

void HtmlTemplateInfoIlskDialogModel::Initialize()
{
    if (!m_template)
        return;
    m_name = m_template->m_title;
    m_description = m_template->m_description;
    m_file = m_template->m_filePath;
    // Works on the model's own copy, so the template keeps its full path.
    GetBaseFileName(m_file);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

HtmlTemplateInfoIlskDialog::~HtmlTemplateInfoIlskDialog()
{
    m_name.reset();
    m_file.reset();
    m_description.reset();
}

void HtmlTemplateInfoIlskDialog::InitControls()
{
    m_name = GetNode<UI_StaticText>("ID_HtmlTemplateInfo_Name");
    m_file = GetNode<UI_StaticText>("ID_HtmlTemplateInfo_File");
    m_description = GetNode<UI_TextEdit>("ID_HtmlTemplateInfo_TemplateDescription");
    // Each control is tested by itself, so a layout lacking one still gets the other texts.
    if (m_name)
        m_name->SetText(m_model->m_name.Str());
    if (m_file)
        m_file->SetText(m_model->m_file.Str());
    if (m_description)
        m_description->SetText(m_model->m_description.Str());
}

int DoDuplicateProfileDialog(model::PublishSettingsModel* settings, const CString& proposed, const CString& kind)
{
    auto model = std::make_unique<model::DuplicateProfileDialogModel>(settings, proposed, kind);
    auto dialog = std::make_unique<DuplicateProfileDialog>(model.get());
    dialog->Launch(kind.Str(), u"", nullptr);
    // Read before the dialog is freed, since the response is asked of the dialog object.
    const int response = dialog->GetResponse();
    model.reset();
    dialog.reset();
    return response;
}

void DoHtmlTemplateInfoIlskDialog(const CHtmlTemplate* htmlTemplate)
{
    auto model = std::make_unique<model::HtmlTemplateInfoIlskDialogModel>(htmlTemplate);
    auto dialog = std::make_unique<HtmlTemplateInfoIlskDialog>(model.get());
    dialog->Launch(u"HtmlTemplateInfo", u"", nullptr);
    model.reset();
    dialog.reset();
}

} // namespace tarvel::dialogs
