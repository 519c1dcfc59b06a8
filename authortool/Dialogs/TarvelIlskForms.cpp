#include "Dialogs/TarvelIlskForms.h"

#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;

void TextEditDialog::InitControls()
{
    m_textEdit = GetNode<UI_TextEdit>("UI_INPUT_TEXT");
    if (!m_textEdit)
        return;
    utils::SetStringValue(*m_textEdit, m_model ? m_model->m_text : CString());
    m_textEdit->SetSelection(0, 0);
}

void TextEditDialog::ConnectControls()
{
    if (m_textEdit)
        m_textEdit->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnTextEditChanged(message); });
}

void TextEditDialog::OnTextEditChanged(UI_ControlChangedMessage*)
{
    if (m_model)
        utils::GetStringValue(*m_textEdit, m_model->m_text);
}

void TextEditDialog::HandleOkButton(bool validated)
{
    if (validated || !m_textEdit)
        return;
    m_textEdit->SetSelection(0, -1);
    m_textEdit->UI_GainKeyboardFocus(2);
}

void ExpandableOptionDialog::InitControls()
{
    m_triangle = GetNode<UI_DisclosureTriangleButton>("UI_TRIANGLE");
    if (!IsExpandable())
        if (m_triangle)
            utils::ShowCtrl(*m_triangle, false);
}

void ExpandableOptionDialog::ConnectControls()
{
    if (!m_triangle)
        return;
    m_triangle->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
        if (m_model)
            m_model->UpdateExpandState(utils::GetDisclosureValue(*m_triangle) == 1);
    });
}

void ExpandableOptionDialog::InitExpandState(corvane::sheet_ptr sheet)
{
    if (sheet && m_model && !m_model->m_expanded) {
        sheet->set("is_expanded", false);
        sheet->update();
    }
    RunRootBehavior();
}

void TabGroupManager::InitControls()
{
    auto* dialog = dynamic_cast<TarvelIlskDialog*>(this);
    if (!dialog)
        return;
    m_tabContainer = dialog->GetNode<UI_TabContainer>("UI_TAB_GROUP");
    if (!m_tabContainer)
        return;
    m_tabContainer->SetWantsKeyboardFocus(false);
    m_tabContainer->SetFocusedTabView(0);
}

void TabGroupManager::ConnectControls()
{
    if (!dynamic_cast<TarvelIlskDialog*>(this) || !m_tabContainer)
        return;
    m_tabContainer->SetTabClickHandler(
        [this](UI_TabContainerP container, unsigned long index) { return HandleTabClicked(container, index); });
}

} // namespace tarvel::dialogs
