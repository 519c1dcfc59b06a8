/*
 * Runs two modal questions, each with a model that holds the answer and a dialog that copies
 * control changes into it as they happen. Go to Line returns a line number or -1. The run-or-open
 * question starts from the stored preferences, may be skipped because of them, and writes them
 * back only after a confirmed answer.
 */
#include "Dialogs/ScriptFileDialogs.h"

#include <cmath>
#include <climits>

#include "Dialogs/NumberFieldFactories.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/ListControls.h"

namespace tarvel::model {

namespace {

constexpr const char16_t* kSettings = u"Settings";
constexpr const char16_t* kRunAsCommand = u"RunJSKSAsCommand";
constexpr const char16_t* kDontPrompt = u"DontPromptForJSKSOpen";

} // namespace

bool GotoLineIlskDialogModel::ValidateAndApply()
{
    // Both ends are allowed: with 120 lines, 1 and 120 pass while 0 and 121 are refused.
    return sketch_controller::ValidateMinMaxInteger(m_line, 1, m_lineCount);
}

void OpenJSKSModel::Initialize()
{
    using kestoprocore::KSPreferences;
    // The last argument is the value used when the preference has not been stored yet.
    m_runAsCommand = KSPreferences::GetProfileBool(kSettings, kRunAsCommand, true);
    m_dontPrompt = KSPreferences::GetProfileBool(kSettings, kDontPrompt, false);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void GotoLineIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    AddNumberFieldFactories(map);
}

void GotoLineIlskDialog::InitControls()
{
    m_number = GetNode<UI_NumberEdit>("UI_INPUT_NUMBER");
    if (!m_number)
        return;
    m_number->SetDecimalPlaces(0);
    m_number->SetNumber(m_model->m_line);
    // Selects the whole text so that typing replaces the number. It must follow SetNumber, because
    // the selection length comes from the text then shown.
    m_number->SetSelection(0, static_cast<int>(m_number->GetText().size()));
    m_number->UI_GainKeyboardFocus(3);
}

void GotoLineIlskDialog::ConnectControls()
{
    if (m_number)
        m_number->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnLineChanged(); });
}

void GotoLineIlskDialog::OnLineChanged()
{
    // Truncated toward zero; a number past the int range is out of range
    // either way.
    const double value = std::trunc(m_number->GetNumber());
    if (std::isnan(value))
        m_model->m_line = 0;
    else if (value >= static_cast<double>(INT_MAX))
        m_model->m_line = INT_MAX;
    else if (value <= static_cast<double>(INT_MIN))
        m_model->m_line = INT_MIN;
    else
        m_model->m_line = static_cast<int>(value);
}

void GotoLineIlskDialog::HandleOkButton(bool validated)
{
    if (!validated && m_number)
        m_number->UI_GainKeyboardFocus(3);
}

int DoGotoLineIlskDialog(int lineCount)
{
    auto model = std::make_unique<model::GotoLineIlskDialogModel>(lineCount);
    model->Initialize();
    auto dialog = std::make_unique<GotoLineIlskDialog>(model.get());
    dialog->Launch(u"GotoLine", u"", nullptr);
    // Response 1 is an accepted OK. Accepted lines start at 1, so -1 cannot be mistaken for one.
    const int line = dialog->GetResponse() == 1 ? model->m_line : -1;
    dialog.reset();
    return line;
}

void OpenJSKSDialog::InitControls()
{
    if (m_model->m_dontPrompt)
        return;
    m_run = GetNode<UI_RadioButton>("UI_RUN_AS_COMMAND_RADIO");
    m_open = GetNode<UI_RadioButton>("UI_OPEN_TO_EDIT_RADIO");
    m_dontShow = GetNode<UI_Checkbox>("UI_DONTSHOWAGAIN_CHECK");
    UpdateControls();
}

// Both radio buttons are set from the one flag, so exactly one of them is on after every call.
void OpenJSKSDialog::UpdateControls()
{
    if (m_run)
        m_run->SetValue(m_model->m_runAsCommand ? 1 : 0);
    if (m_open)
        m_open->SetValue(m_model->m_runAsCommand ? 0 : 1);
    if (m_dontShow)
        m_dontShow->SetValue(m_model->m_dontPrompt ? 1 : 0);
}

void OpenJSKSDialog::ConnectControls()
{
    if (m_run)
        m_run->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->m_runAsCommand = true;
            UpdateControls();
        });
    if (m_open)
        m_open->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->m_runAsCommand = false;
            UpdateControls();
        });
    // The tick changes only the model here; AskUserShouldRunJSKS stores it once the dialog is
    // confirmed.
    if (m_dontShow)
        m_dontShow->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_dontPrompt = m_dontShow->GetValue() == 1; });
}

std::u16string OpenJSKSDialog::ResolveVariable(std::u16string name)
{
    if (name != u"OPEN_JSKS_PROMPT")
        return {};
    CStringZ text;
    // The file's name takes the place of @0 in the localised question.
    text.ReplaceInString("$$$/Dialog/OpenJSKS/OpenToEditOrRunCommand=Would you like to open @0 in a text editor or "
                         "run it as a command?",
                         CString(m_model->m_file.GetName()));
    return text.Str();
}

void AskUserShouldRunJSKS(const revozodod::filesupport::File& file, bool& runAsCommand, bool& cancelled)
{
    using kestoprocore::KSPreferences;
    auto model = std::make_unique<model::OpenJSKSModel>(file);
    model->Initialize();
    // Both results are set before the first return, so a caller whose user chose not to be asked
    // gets the stored answer and no cancel.
    cancelled = false;
    runAsCommand = model->m_runAsCommand;
    if (model->m_dontPrompt)
        return;
    auto dialog = std::make_unique<OpenJSKSDialog>(model.get());
    dialog->Launch(u"OpenJSKS", u"", nullptr);
    // Leaves before the preferences are written, so a cancelled dialog also drops a tick in the
    // don't-ask box.
    if (dialog->GetResponse() == 0) {
        cancelled = true;
        return;
    }
    runAsCommand = model->m_runAsCommand;
    // These names must stay equal to the constants that OpenJSKSModel::Initialize reads, or the
    // answer would not be found next time.
    KSPreferences::WriteProfileBool(u"Settings", u"RunJSKSAsCommand", model->m_runAsCommand);
    KSPreferences::WriteProfileBool(u"Settings", u"DontPromptForJSKSOpen", model->m_dontPrompt);
}

} // namespace tarvel::dialogs
