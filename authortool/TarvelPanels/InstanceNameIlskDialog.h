// The instance name prompt: one text field with OK and Cancel. OK stays
// disabled while the field is empty and is refused for a name that is no
// identifier of the script language (or is one of its keywords or
// functions) or longer than 64 characters. Layout: the resource
// "InstanceName".
#pragma once

#include <memory>

#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

namespace nubraui::controls {
class UI_TextButton;
class UI_TextEdit;
}

namespace tarvel::model {

class InstanceNameIlskDialogModel : public DialogModel {
public:
    explicit InstanceNameIlskDialogModel(CString* result) : m_result(result) {}
    // The name starts as the caller's string.
    void Initialize() override;
    // Shows why a name is refused; an accepted one goes into the caller's
    // string.
    bool ValidateAndApply() override;

    static constexpr int kMaxChars = 64;
    CString* m_result;
    CString m_name;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class InstanceNameIlskDialog : public TarvelIlskDialog {
public:
    explicit InstanceNameIlskDialog(model::InstanceNameIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;
    // A refused name gives the field the focus back.
    void HandleOkButton(bool validated) override;
    int GetButtonLayout() override { return 1; }

private:
    void OnInstanceNameChanged();

    std::shared_ptr<nubraui::controls::UI_TextEdit> m_name;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_ok;
    model::InstanceNameIlskDialogModel* m_model;
};

// 1 when accepted (`name` then holds the name), 2 otherwise (`name` kept).
int DoInstanceNameIlskDialog(CString& name);

} // namespace tarvel::dialogs
