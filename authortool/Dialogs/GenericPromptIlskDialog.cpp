/*
 * Asks for one line of text and returns it; the dialog only borrows the model that carries prompt
 * and answer.
 */
#include "Dialogs/GenericPromptIlskDialog.h"

namespace tarvel::dialogs {

void GenericPromptIlskDialog::InitControls()
{
    TextEditDialog::InitControls();
    m_prompt = GetNode<nubraui::controls::UI_StaticText>("ID_PROMPT");
    if (m_prompt) {
        m_prompt->SetMultiLine(true);
        m_prompt->SetText(m_model->m_prompt.Str());
    }
    // Selects the whole pre-filled text, so typing replaces it.
    if (m_textEdit && !m_model->m_text.IsEmpty())
        m_textEdit->SetSelection(0, -1);
}

CString DoGenericPromptIlskDialog(CString prompt, CString defaultText)
{
    auto model = std::make_unique<model::GenericPromptIlskDialogModel>(std::move(prompt), std::move(defaultText));
    auto dialog = std::make_unique<GenericPromptIlskDialog>(model.get());
    dialog->Launch(u"GenericPrompt", u"", nullptr);
    // Copied out before the model goes. An accepted empty text looks the same as a cancelled
    // prompt.
    CString result = dialog->GetResponse() == 1 ? model->m_text : CString();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return result;
}

} // namespace tarvel::dialogs
