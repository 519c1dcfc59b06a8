// The generic prompt: a prompt text above a text field that may be
// pre-filled; answers the entered text when accepted, else the empty text.
// Its layout is the resource "GenericPrompt".
#pragma once

#include "Dialogs/TarvelIlskForms.h"

namespace tarvel::model {

class GenericPromptIlskDialogModel : public TextEditModel {
public:
    GenericPromptIlskDialogModel(CString prompt, CString defaultText)
        : TextEditModel(std::move(defaultText)), m_prompt(std::move(prompt))
    {
    }
    CString m_prompt;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class GenericPromptIlskDialog : public TextEditDialog {
public:
    explicit GenericPromptIlskDialog(model::GenericPromptIlskDialogModel* model) : TextEditDialog(model), m_model(model) {}
    void InitControls() override;

protected:
    std::shared_ptr<nubraui::controls::UI_StaticText> m_prompt;
    model::GenericPromptIlskDialogModel* m_model;
};

CString DoGenericPromptIlskDialog(CString prompt, CString defaultText);

} // namespace tarvel::dialogs
