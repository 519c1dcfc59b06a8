/*
 * Runs the instance name prompt as a modal exchange between a dialog and its model. Each change of
 * the field is copied into the model and decides whether OK is enabled; accepting validates the
 * model's copy and only then writes the caller's string.
 */
#include "TarvelPanels/InstanceNameIlskDialog.h"

#include <string>

#include "Dialogs/SketchControllerValidators.h"
#include "TarvelPanels/InstanceNames.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

void InstanceNameIlskDialogModel::Initialize()
{
    m_name = m_result ? *m_result : CString();
}

bool InstanceNameIlskDialogModel::ValidateAndApply()
{
    // Both checks come before the write, so a refusal leaves the caller's string as it was. The
    // first check lets an empty name through; the disabled OK button is what holds that back.
    std::u16string message;
    if (!ValidInstanceName(m_name, message)) {
        SketchUtilities::DisplayMessageBox(message.c_str(), alertstyle::kOk, false);
        return false;
    }
    if (!sketch_controller::ValidateMaxChars(m_name, kMaxChars))
        return false;
    if (m_result)
        *m_result = m_name;
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void InstanceNameIlskDialog::InitControls()
{
    // The field starts as the layout has it: empty, as the caller's name.
    m_name = GetNode<UI_TextEdit>("UI_EDIT_INSTANCE_NAME");
    m_ok = GetNode<UI_TextButton>("UI_OK");
}

void InstanceNameIlskDialog::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnInstanceNameChanged(); });
    if (m_ok)
        m_ok->SetEnabled(false);
}

void InstanceNameIlskDialog::OnInstanceNameChanged()
{
    utils::GetStringValue(*m_name, m_model->m_name);
    if (m_ok)
        m_ok->SetEnabled(!m_model->m_name.IsEmpty());
}

void InstanceNameIlskDialog::HandleOkButton(bool validated)
{
    if (!validated && m_name)
        m_name->UI_GainKeyboardFocus(3);
}

int DoInstanceNameIlskDialog(CString& name)
{
    // The dialog keeps a raw pointer to the model, so the model is created first and outlives it.
    auto model = std::make_unique<model::InstanceNameIlskDialogModel>(&name);
    model->Initialize();
    auto dialog = std::make_unique<InstanceNameIlskDialog>(model.get());
    dialog->Launch(u"InstanceName", u"", nullptr);
    // The response has to be read before the dialog is destroyed.
    const bool accepted = dialog->GetResponse() == 1;
    dialog.reset();
    return accepted ? 1 : 2;
}

} // namespace tarvel::dialogs
