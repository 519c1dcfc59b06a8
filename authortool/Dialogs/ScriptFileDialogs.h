// Two small dialogs of the script tools: Go to Line asks the code editor's
// user for a line number from 1 to the script's line count (layout
// "GotoLine"); run-or-open asks, for a script file (".jsks") that comes
// from outside (a launch argument, a file dropped on the window), whether
// to run it as a command or open it for editing, and can remember the
// answer (layout "OpenJSKS"; the preferences "Settings" /
// "RunJSKSAsCommand" and "DontPromptForJSKSOpen").
#pragma once

#include <memory>
#include <string>

#include "Dialogs/TarvelIlskDialog.h"
#include "revozodod/FileSupport.h"

namespace nubraui::controls {
class UI_Checkbox;
class UI_NumberEdit;
class UI_RadioButton;
} // namespace nubraui::controls

namespace tarvel::model {

class GotoLineIlskDialogModel : public DialogModel {
public:
    explicit GotoLineIlskDialogModel(int lineCount) : m_lineCount(lineCount) {}
    void Initialize() override { m_line = 1; }
    // 1 to the line count; otherwise the range message and false.
    bool ValidateAndApply() override;

    int m_lineCount;
    int m_line = 1;
};

class OpenJSKSModel : public DialogModel {
public:
    explicit OpenJSKSModel(revozodod::filesupport::File file) : m_file(std::move(file)) {}
    // Both choices from the preferences (run: true, ask: true by default).
    void Initialize() override;
    bool ValidateAndApply() override { return true; }

    revozodod::filesupport::File m_file;
    bool m_runAsCommand = true;
    bool m_dontPrompt = false;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class GotoLineIlskDialog : public TarvelIlskDialog {
public:
    explicit GotoLineIlskDialog(model::GotoLineIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    // A refused line gives the field the focus back.
    void HandleOkButton(bool validated) override;

private:
    void OnLineChanged();

    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_number;
    model::GotoLineIlskDialogModel* m_model;
};

class OpenJSKSDialog : public TarvelIlskDialog {
public:
    explicit OpenJSKSDialog(model::OpenJSKSModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;
    // "OPEN_JSKS_PROMPT": the question with the file's name.
    std::u16string ResolveVariable(std::u16string name) override;

private:
    void UpdateControls();

    std::shared_ptr<nubraui::controls::UI_RadioButton> m_run;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_open;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_dontShow;
    model::OpenJSKSModel* m_model;
};

// The line chosen, or -1 when cancelled.
int DoGotoLineIlskDialog(int lineCount);

// Whether to run the script file (true) or open it for editing (false);
// `cancelled` when the user closed the question with Cancel (then neither).
// Without a question when the user asked not to be asked again. Only a
// confirmed answer is stored.
void AskUserShouldRunJSKS(const revozodod::filesupport::File& file, bool& runAsCommand, bool& cancelled);

} // namespace tarvel::dialogs
